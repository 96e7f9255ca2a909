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
    ErrorReporter defaultreporter;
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
        reporter = slot().reporter ? slot().reporter : slot().defaultreporter;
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

void setDefaultErrorReporter(ErrorReporter reporter)
{
    QMutexLocker lock(&slot().mutex);
    slot().defaultreporter = std::move(reporter);
}

QString exceptionText(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown exception");
}

QString reportfailure(const char *where, const std::exception_ptr &failure)
{
    const QString what = exceptionText(failure);
    report(where, what);
    return what;
}

void guarded(const char *where, const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
    } catch (...) {
        report(where, exceptionText(std::current_exception()));
    }
}

} // namespace kv::system
