#pragma once

// The top-level guard: no exception may escape a slot, a timer handler, a worker thread or
// a synchronised step. What gets here is reported and the program goes on.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QString;

namespace kv::system {

// Receives "<where>: <what>" for every error the guard catches. May be called from any thread.
using ErrorReporter = std::function<void(const QString &message)>;

// An empty reporter restores the default.
void setErrorReporter(ErrorReporter reporter);

// The reporter that an empty setErrorReporter() restores. An empty one writes the message with
// qWarning, as the program does; the window tests install one that fails the running test.
void setDefaultErrorReporter(ErrorReporter reporter);

// The text of a caught exception, as the guard reports it.
QString exceptionText(const std::exception_ptr &failure);

// Reports a caught exception with `where`, as the guard would, and gives its text back for the
// user's message.
QString reportfailure(const char *where, const std::exception_ptr &failure);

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
