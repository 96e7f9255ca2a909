#include "reportbox.h"

#include "dialogs.h"

#include "system/guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QScopeGuard>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

namespace kv::ui {

namespace {

// A burst (a timer failing at every tick) is told once per kind, and only so many kinds by name.
constexpr qsizetype kShownAtOnce = 5;
// The kinds kept apart while a box is up; any beyond are only counted.
constexpr qsizetype kKeptApart = 100;

struct Waiting {
    QString where, what;
    QString failed; // what failed, when the source says it
};

// Leaked on purpose: a worker thread abandoned at exit may still report after static destruction.
struct Boxes {
    QMutex mutex;
    QList<Waiting> waiting; // distinct, at most kKeptApart
    qsizetype more = 0;     // reports beyond those
    bool queued = false;    // a call of showwaiting is on its way
    bool showing = false;   // GUI thread only: a box is up
};

Boxes &boxes()
{
    static auto *b = new Boxes;
    return *b;
}

// The caption of the button whose handler or event `where` names: "ShowTextDetailsButtonClick",
// "TForm9.AdvGlowButton3Click" or "event MouseButtonRelease to QPushButton SwapButton". Empty
// when no single caption says it.
QString actionname(const QString &where)
{
    QString form, name;
    const QStringList words = where.split(u' ');
    if (words.size() == 5 && words[0] == u"event" && words[2] == u"to") {
        name = words[4];
    } else if (words.size() == 1 && where.endsWith(u"Click")) {
        name = where.chopped(5);
        if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
            form = name.left(dot);
            name = name.mid(dot + 1);
        }
    }
    if (name.isEmpty())
        return {};
    QString found;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button || button->objectName() != name)
            continue;
        if (!form.isEmpty() && QLatin1String(button->window()->metaObject()->className()) != form)
            continue;
        QString caption = button->text();
        caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        caption = caption.trimmed();
        if (caption.isEmpty())
            continue;
        if (!found.isEmpty() && found != caption)
            return {};
        found = caption;
    }
    return found;
}

QString boxtext(QList<Waiting> reports, qsizetype more)
{
    if (reports.size() > kShownAtOnce) {
        more += reports.size() - kShownAtOnce;
        reports.resize(kShownAtOnce);
    }
    if (reports.size() == 1 && more == 0) {
        const Waiting &r = reports.first();
        if (!r.failed.isEmpty())
            return r.failed + QStringLiteral("\n\n") + r.what;
        const QString action = actionname(r.where);
        return (action.isEmpty() ? QStringLiteral("An error occurred.")
                                 : QStringLiteral("\"%1\" could not be completed.").arg(action)) +
               QStringLiteral("\n\n") + r.what;
    }
    QStringList lines{QStringLiteral("%1 errors occurred.\n").arg(reports.size() + more)};
    for (const Waiting &r : reports) {
        if (!r.failed.isEmpty()) {
            lines << r.failed + u' ' + r.what;
            continue;
        }
        const QString action = actionname(r.where);
        lines << (action.isEmpty() ? r.what : QStringLiteral("\"%1\": %2").arg(action, r.what));
    }
    if (more > 0)
        lines << QStringLiteral("... and %1 more.").arg(more);
    return lines.join(u'\n');
}

// GUI thread: shows what waits, one box after another, until nothing does. Called again while
// a box is up (its modal loop runs queued calls), it leaves the reports to the box's loop here.
void showwaiting()
{
    Boxes &b = boxes();
    for (;;) {
        QList<Waiting> reports;
        qsizetype more = 0;
        {
            QMutexLocker lock(&b.mutex);
            b.queued = false;
            if (b.showing)
                return;
            reports = std::exchange(b.waiting, {});
            more = std::exchange(b.more, 0);
        }
        if (reports.isEmpty())
            return;
        b.showing = true;
        const auto shown = qScopeGuard([&b] { b.showing = false; });
        messageBox(boxtext(reports, more), MsgType::Error, Ok);
    }
}

void take(const kv::system::Report &report)
{
    qWarning("%s", qUtf8Printable(report.message()));
    // A failure the user has heard of, and that came again before its source ever succeeded (a
    // handler raising at every tick or repaint, a lookup failing at every word), is only logged.
    if (report.told || report.repeated)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app))
        return;
    Boxes &b = boxes();
    bool queue = false;
    {
        QMutexLocker lock(&b.mutex);
        const bool known = std::any_of(b.waiting.cbegin(), b.waiting.cend(), [&report](const Waiting &w) {
            return w.where == report.where && w.what == report.what;
        });
        if (known)
            return;
        if (b.waiting.size() < kKeptApart)
            b.waiting.append({report.where, report.what, report.failed});
        else
            ++b.more;
        queue = !std::exchange(b.queued, true);
    }
    if (queue)
        QMetaObject::invokeMethod(
            app,
            [] {
                // Not through the guard: a box that cannot be shown must not report itself again.
                try {
                    showwaiting();
                } catch (...) {
                    qWarning("report box: %s", qUtf8Printable(kv::system::exceptionText(std::current_exception())));
                }
            },
            Qt::QueuedConnection);
}

} // namespace

void showreportsinboxes()
{
    kv::system::setDefaultReportHandler(take);
}

} // namespace kv::ui
