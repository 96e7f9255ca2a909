#pragma once

// The top-level guard: no exception may escape a slot, a timer handler, a worker thread or
// a synchronised step. What gets here is reported and the program goes on.

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace kv::system {

// One error the guard caught.
struct Report {
    QString where; // a handler's name, or the event and its receiver
    QString what;  // the error's own text
    // The code that caught it tells the user itself, in a message of its own.
    bool told = false;
    // What failed, in the user's words, for work that runs on its own (reportbackground).
    QString failed;
    // The same failure came from the same source before, and the source has not succeeded since:
    // the user has heard of it. A source is a handler, an event to a receiver, or background work.
    bool repeated = false;
    // "<where>: <what>" ("<where>: <failed> <what>"), as the log and the reporters below get it.
    QString message() const;
};

// Receives "<where>: <what>" for every error the guard catches. May be called from any thread.
using ErrorReporter = std::function<void(const QString &message)>;
// As ErrorReporter, with the report's parts.
using ReportHandler = std::function<void(const Report &report)>;

// An empty reporter restores the default.
void setErrorReporter(ErrorReporter reporter);

// The reporter that an empty setErrorReporter() restores. An empty one writes the message with
// qWarning, as the program does; the window tests install one that fails the running test.
void setDefaultErrorReporter(ErrorReporter reporter);
// The same default as a handler of whole reports: the program's, which tells the user.
void setDefaultReportHandler(ReportHandler handler);

// The text of a caught exception, as the guard reports it.
QString exceptionText(const std::exception_ptr &failure);

// Reports a caught exception with `where`, as the guard would.
void reportcaught(const char *where, const std::exception_ptr &failure);

// As reportcaught, for a caller that shows the user the error in a message of its own: gives its
// text back for that message, and the report is marked told.
QString reportfailure(const char *where, const std::exception_ptr &failure);

// For work that runs on its own (a lookup while typing, the frequencies fetched after a corpus
// change): failed says what failed ("The suggestions for "jur" could not be loaded."). Such a
// source fails alike whatever the error's text (another word, another cut answer), so each of its
// failures after the first is a repeat until it succeeds.
void reportbackground(const char *where, const QString &failed, const std::exception_ptr &failure);

// The source `where` ran without failing: its next failure is no repeat. Cheap while nothing
// fails; any thread.
void succeeded(const char *where);
void succeeded(const QString &where);

// True while a source whose name starts with prefix has failed and not succeeded since. Cheap
// while nothing fails.
bool failing(QLatin1StringView prefix = {});

// Runs fn; an exception it throws is reported with `where` (a string literal) and swallowed.
void guarded(const char *where, const std::function<void()> &fn);

// Wraps a callable for connect(): the result calls fn with the signal's arguments (or the
// leading ones fn accepts) inside guarded().
template <typename F> auto guard(const char *where, F fn)
{
    return [ where, fn = std::move(fn) ](auto &&...args) requires std::is_invocable_v<const F &, decltype(args)...>
    {
        guarded(where, [&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace kv::system
