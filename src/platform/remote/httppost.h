#pragma once

// A minimal blocking HTTP/1.1 client for the server transport: one POST per TCP connection.
// It uses only waitFor* calls on a socket owned by the calling thread.

#include "remote/dbxconnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <utility>

namespace kv::remote {

struct HttpAnswer {
    int status = 0;
    QByteArray reason;
    QByteArray body;
};

// Decodes a chunked body as its bytes arrive, each byte looked at once, so that an answer in
// many small chunks costs no more than one in a few large ones.
class ChunkedDecoder {
public:
    enum class Result { NeedMore, Done, Damaged, TooLong };

    explicit ChunkedDecoder(qint64 limitBytes) : m_limit(limitBytes) {}
    // Takes the next bytes after the header. Done once the last chunk and the trailers are
    // in; bytes after that are ignored. Damaged and TooLong are final.
    Result feed(QByteArrayView bytes);
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    qint64 bytesExamined() const { return m_examined; }

private:
    Result line(QByteArrayView text);

    enum class State { Size, Data, DataEnd, Trailer, Done, Failed };
    State m_state = State::Size;
    qint64 m_limit;
    qint64 m_remaining = 0; // of the current chunk
    qint64 m_examined = 0;
    QByteArray m_line; // a size, chunk-end or trailer line not yet complete
    QByteArray m_body;
    Result m_failure = Result::Damaged;
};

// Raises RemoteError for a refused or dropped connection, a time-out, a malformed answer or
// one longer than the settings' answer limit; an HTTP error status is returned, not raised.
HttpAnswer httpPost(const ConnectionSettings &settings, const QByteArray &path, const QByteArray &body);

// A TCP connection attempt bounded by the connect time-out; raises RemoteError on failure.
void probeConnect(const ConnectionSettings &settings);

} // namespace kv::remote
