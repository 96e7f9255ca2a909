#pragma once

// Every failure of the server transport: a refused or dropped connection, a time-out, an
// HTTP error status, a damaged answer, or the text of an exception raised by the server.

#include <QString>
#include <stdexcept>

namespace kv::remote {

class RemoteError : public std::runtime_error {
public:
    explicit RemoteError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A call made in a state that does not allow it, such as a proxy on a closed connection.
class InvalidOperation : public RemoteError {
public:
    using RemoteError::RemoteError;
};

} // namespace kv::remote
