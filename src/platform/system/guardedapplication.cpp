#include "guardedapplication.h"

#include "guard.h"

#include <QByteArray>
#include <QEvent>
#include <QMetaEnum>

#include <exception>

namespace kv::system {

namespace {

// "event MouseButtonRelease to QPushButton FilterAdvGlowButton"
QByteArray eventname(QEvent::Type type, const char *receiverclass, const QString &receivername)
{
    const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    QByteArray where = "event " + (key ? QByteArray(key) : QByteArray::number(int(type))) + " to " + receiverclass;
    if (!receivername.isEmpty())
        where += ' ' + receivername.toUtf8();
    return where;
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Taken before delivery: the handler may delete the receiver before it throws.
    const QEvent::Type type = event ? event->type() : QEvent::None;
    const char *receiverclass = receiver ? receiver->metaObject()->className() : "nothing";
    const QString receivername = receiver ? receiver->objectName() : QString();
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        reportcaught(eventname(type, receiverclass, receivername).constData(), std::current_exception());
        return false;
    }
    // A failing repaint or tick is told once, until its event gets through again.
    if (failing(QLatin1StringView("event ")))
        succeeded(eventname(type, receiverclass, receivername).constData());
    return handled;
}

} // namespace kv::system
