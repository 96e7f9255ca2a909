#include "guard.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <exception>

namespace kv::system {

namespace {

// Leaked on purpose: worker threads abandoned at exit may still report after static destruction.
struct ReporterSlot {
    QMutex mutex;
    ErrorReporter reporter;
};

ReporterSlot &slot()
{
    static auto *s = new ReporterSlot;
    return *s;
}

void report(const char *where, const QString &what)
{
    const QString message = QString::fromUtf8(where ? where : "?") + QStringLiteral(": ") + what;
    ErrorReporter reporter;
    {
        QMutexLocker lock(&slot().mutex);
        reporter = slot().reporter;
    }
    if (reporter) {
        try {
            reporter(message);
            return;
        } catch (...) {
            // A failing reporter must not undo the guard; fall back to the log.
        }
    }
    qWarning("%s", qUtf8Printable(message));
}

} // namespace

void setErrorReporter(ErrorReporter reporter)
{
    QMutexLocker lock(&slot().mutex);
    slot().reporter = std::move(reporter);
}

void guarded(const char *where, const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
    } catch (const std::exception &e) {
        report(where, QString::fromUtf8(e.what()));
    } catch (...) {
        report(where, QStringLiteral("unknown exception"));
    }
}

} // namespace kv::system
