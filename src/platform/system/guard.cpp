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
    ReportHandler reporter;
    ReportHandler defaultreporter;
};

ReporterSlot &slot()
{
    static auto *s = new ReporterSlot;
    return *s;
}

ReportHandler handlerof(ErrorReporter reporter)
{
    if (!reporter)
        return {};
    return [reporter = std::move(reporter)](const Report &r) { reporter(r.message()); };
}

void report(const char *where, const QString &what, bool told)
{
    const Report r{QString::fromUtf8(where ? where : "?"), what, told};
    ReportHandler reporter;
    {
        QMutexLocker lock(&slot().mutex);
        reporter = slot().reporter ? slot().reporter : slot().defaultreporter;
    }
    if (reporter) {
        try {
            reporter(r);
            return;
        } catch (...) {
            // A failing reporter must not undo the guard; fall back to the log.
        }
    }
    qWarning("%s", qUtf8Printable(r.message()));
}

} // namespace

QString Report::message() const
{
    return where + QStringLiteral(": ") + what;
}

void setErrorReporter(ErrorReporter reporter)
{
    ReportHandler handler = handlerof(std::move(reporter));
    QMutexLocker lock(&slot().mutex);
    slot().reporter = std::move(handler);
}

void setDefaultErrorReporter(ErrorReporter reporter)
{
    setDefaultReportHandler(handlerof(std::move(reporter)));
}

void setDefaultReportHandler(ReportHandler handler)
{
    QMutexLocker lock(&slot().mutex);
    slot().defaultreporter = std::move(handler);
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

void reportcaught(const char *where, const std::exception_ptr &failure)
{
    report(where, exceptionText(failure), false);
}

QString reportfailure(const char *where, const std::exception_ptr &failure)
{
    const QString what = exceptionText(failure);
    report(where, what, true);
    return what;
}

void guarded(const char *where, const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
    } catch (...) {
        report(where, exceptionText(std::current_exception()), false);
    }
}

} // namespace kv::system
