#include "guard.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>

namespace kv::system {

namespace {

// The failures told since their source last succeeded. A repeating failure adds nothing, so the
// list holds one entry a failing source and kind; the cap only guards against a flood of kinds.
struct Failures {
    struct Entry {
        QString where;
        QString what; // null: background work, failing alike whatever the text
    };
    QMutex mutex;
    QList<Entry> entries;
    std::atomic<int> count{0};
};

constexpr qsizetype kFailuresKept = 1000;

// Leaked on purpose, as the reporter below.
Failures &failures()
{
    static auto *f = new Failures;
    return *f;
}

// Notes the report's failure; true when it is a repeat.
bool noterepeat(const Report &r)
{
    Failures &f = failures();
    const QString what = r.failed.isEmpty() ? r.what : QString();
    QMutexLocker lock(&f.mutex);
    for (const Failures::Entry &e : std::as_const(f.entries))
        if (e.where == r.where && e.what.isNull() == what.isNull() && e.what == what)
            return true;
    if (f.entries.size() >= kFailuresKept)
        f.entries.removeFirst();
    f.entries.append({r.where, what});
    f.count = int(f.entries.size());
    return false;
}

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

void report(const char *where, const QString &what, bool told, const QString &failed = {})
{
    Report r{QString::fromUtf8(where ? where : "?"), what, told, failed};
    r.repeated = noterepeat(r);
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
    return where + QStringLiteral(": ") + (failed.isEmpty() ? what : failed + u' ' + what);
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

void reportbackground(const char *where, const QString &failed, const std::exception_ptr &failure)
{
    report(where, exceptionText(failure), false, failed);
}

void succeeded(const QString &where)
{
    Failures &f = failures();
    if (f.count.load(std::memory_order_relaxed) == 0)
        return;
    QMutexLocker lock(&f.mutex);
    f.entries.removeIf([&where](const Failures::Entry &e) { return e.where == where; });
    f.count = int(f.entries.size());
}

void succeeded(const char *where)
{
    if (failures().count.load(std::memory_order_relaxed) == 0)
        return;
    succeeded(QString::fromUtf8(where ? where : "?"));
}

bool failing(QLatin1StringView prefix)
{
    Failures &f = failures();
    if (f.count.load(std::memory_order_relaxed) == 0)
        return false;
    QMutexLocker lock(&f.mutex);
    return std::any_of(f.entries.cbegin(), f.entries.cend(),
                       [prefix](const Failures::Entry &e) { return e.where.startsWith(prefix); });
}

void guarded(const char *where, const std::function<void()> &fn)
{
    try {
        if (fn)
            fn();
    } catch (...) {
        report(where, exceptionText(std::current_exception()), false);
        return;
    }
    succeeded(where);
}

} // namespace kv::system
