/*
 * Sends one blocking HTTP POST over a fresh TCP connection and reads until the answer's body is
 * complete. httpPost() connects, writes the request, then gathers bytes until parseHeader() finds
 * the whole header. From there the body ends in one of three ways: by ChunkedDecoder, by
 * Content-Length, or by the server closing the connection. One deadline covers both sending and
 * receiving. Transport failures leave as RemoteError with the socket aborted or destroyed, while
 * the HTTP status is handed back for the caller to judge. Calls share no state.
 */
#include "remote/httppost.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <cstring>

namespace kv::remote {

namespace {

QString endpoint(const ConnectionSettings &s)
{
    return QStringLiteral("%1:%2").arg(s.host).arg(s.port);
}

void connectSocket(QTcpSocket &socket, const ConnectionSettings &s)
{
    if (s.host.isEmpty() || s.port == 0)
        throw RemoteError(QStringLiteral("No server host or port is set (\"%1\")").arg(endpoint(s)));
    // The server is always reached directly; a proxy from the environment must not intervene.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(s.host, s.port);
    if (!socket.waitForConnected(s.connectTimeoutMs)) {
        // The reason is taken from the socket before abort() resets it.
        const QString why = socket.error() == QAbstractSocket::SocketTimeoutError
                                ? QStringLiteral("no answer within %1 ms").arg(s.connectTimeoutMs)
                                : socket.errorString();
        socket.abort();
        throw RemoteError(QStringLiteral("Cannot connect to the server at %1: %2").arg(endpoint(s), why));
    }
}

struct Parsed {
    bool headerDone = false;
    int status = 0;
    QByteArray reason;
    qsizetype bodyStart = 0;
    // -1 means that no length was sent, which differs from 0, a length that completes an empty
    // body at once.
    qsizetype contentLength = -1;
    bool chunked = false;
};

// Parses the status line and headers once they are complete; false while they are not.
bool parseHeader(const QByteArray &buf, Parsed &p, const QString &where)
{
    // Until the blank line has arrived nothing is consumed, so the caller can append more bytes
    // and call again with the same buffer.
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // below.
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    // Stays false when the line does not start with HTTP/1., so one check covers both a foreign
    // protocol and a status that is not a number.
    bool ok = false;
    if (parts.size() >= 2 && parts[0].startsWith("HTTP/1."))
        p.status = parts[1].toInt(&ok);
    if (!ok)
        throw RemoteError(QStringLiteral("The server at %1 sent no HTTP answer (\"%2\")")
                              .arg(where, QString::fromLatin1(statusLine.left(80))));
    // For "HTTP/1.1 404 Not Found" the reason starts at 8 + 3 + 2 = 13, the 2 being the spaces.
    // Cutting from the whole line keeps the spaces inside the reason.
    p.reason = parts.size() > 2 ? statusLine.mid(parts[0].size() + parts[1].size() + 2) : QByteArray();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "content-length") {
            p.contentLength = value.toLongLong(&ok);
            if (!ok || p.contentLength < 0)
                throw RemoteError(QStringLiteral("The server at %1 sent a bad Content-Length").arg(where));
        } else if (key == "transfer-encoding" && value.toLower().contains("chunked")) {
            p.chunked = true;
        }
    }
    // Skips the four bytes of the blank line's CR LF CR LF; what follows in the buffer already
    // belongs to the body.
    p.bodyStart = end + 4;
    p.headerDone = true;
    return true;
}

// A status line and headers longer than this are not an HTTP answer.
constexpr qsizetype kHeaderLimitBytes = 64 * 1024;
// A chunk-size or trailer line longer than this is damage, not a chunk.
constexpr qsizetype kChunkLineLimitBytes = 8 * 1024;

} // namespace

// The state, the partial line and the rest of the current chunk live in members, so the input may
// be cut at any byte between calls. Empty input changes nothing.
ChunkedDecoder::Result ChunkedDecoder::feed(QByteArrayView bytes)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n && m_state != State::Done && m_state != State::Failed) {
        if (m_state == State::Data) {
            // With 10 bytes of the chunk left and 4 in the input, 4 are taken and 6 stay in
            // m_remaining for the next call.
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, n - i));
            m_body.append(bytes.sliced(i, take));
            i += take;
            m_examined += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::DataEnd;
            continue;
        }
        const char *start = bytes.data() + i;
        const void *newline = std::memchr(start, '\n', size_t(n - i));
        // One past the line feed, so the line goes to line() with its end, which line() relies on
        // when it chops the last byte.
        const qsizetype end = newline ? qsizetype(static_cast<const char *>(newline) - bytes.data()) + 1 : n;
        m_line.append(bytes.sliced(i, end - i));
        m_examined += end - i;
        i = end;
        if (!newline) {
            // Bounds what an unfinished line may hold over from call to call.
            if (m_line.size() > kChunkLineLimitBytes) {
                m_state = State::Failed;
                m_failure = Result::Damaged;
            }
            break;
        }
        const Result r = line(m_line);
        // Cleared only after line() returns, because line() works on a view of this buffer.
        m_line.clear();
        if (r == Result::Damaged || r == Result::TooLong) {
            m_state = State::Failed;
            m_failure = r;
        }
    }
    // The failure is remembered, so later calls give the same result without reading their input.
    if (m_state == State::Failed)
        return m_failure;
    return m_state == State::Done ? Result::Done : Result::NeedMore;
}

// One complete line (with its line end) in the size, chunk-end or trailer state.
ChunkedDecoder::Result ChunkedDecoder::line(QByteArrayView text)
{
    text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    switch (m_state) {
    case State::Size: {
        if (const qsizetype semi = text.indexOf(';'); semi >= 0)
            text.truncate(semi); // chunk extensions are ignored
        bool ok = false;
        // Chunk sizes are hexadecimal: "1a;x=y" is cut to "1a" and gives 26.
        const qlonglong size = text.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Result::Damaged;
        // Subtracting from the limit avoids the overflow that adding a huge size to the body
        // length could cause. With a limit of 100 and 90 bytes held, a size of 11 is refused
        // before any of its data is stored.
        if (size > m_limit - m_body.size())
            return Result::TooLong;
        m_remaining = size;
        // A size of zero marks the last chunk, which has no data and no chunk-end line, so the
        // trailer follows directly.
        m_state = size == 0 ? State::Trailer : State::Data;
        return Result::NeedMore;
    }
    case State::DataEnd:
        // The data must be followed by a bare line end; anything else means that the announced
        // size and the data do not match.
        if (!text.isEmpty())
            return Result::Damaged;
        m_state = State::Size;
        return Result::NeedMore;
    case State::Trailer:
        if (text.isEmpty())
            m_state = State::Done; // trailer fields are skipped
        return Result::NeedMore;
    default:
        return Result::Damaged;
    }
}

// Sends nothing: success shows that the port accepts connections, not that an HTTP server answers
// there.
void probeConnect(const ConnectionSettings &settings)
{
    QTcpSocket socket;
    connectSocket(socket, settings);
    socket.abort();
}

HttpAnswer httpPost(const ConnectionSettings &s, const QByteArray &path, const QByteArray &body)
{
    const QString where = endpoint(s);
    QTcpSocket socket;
    connectSocket(socket, s);

    QByteArray request;
    request += "POST " + path + " HTTP/1.1\r\n";
    request += "Host: " + where.toUtf8() + "\r\n";
    request += "Authorization: Basic " + (s.user + u':' + s.password).toUtf8().toBase64() + "\r\n";
    request += "Content-Type: application/json; charset=utf-8\r\n";
    request += "Accept: application/json\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The request asks the server to close afterwards, in keeping with one request per connection.
    // The empty line must come last, as it separates the header from the body.
    request += "Connection: close\r\n\r\n";
    request += body;

    // Started after connecting, so the connect time-out comes on top: with the default settings a
    // call may take about 310 seconds.
    QDeadlineTimer deadline(s.answerTimeoutMs);
    const auto timedOut = [&] {
        socket.abort();
        return RemoteError(
            QStringLiteral("The server at %1 did not answer within %2 ms").arg(where).arg(s.answerTimeoutMs));
    };
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        // Qt takes -1 as a wait without end, so the floor of 1 ms keeps each wait bounded whatever
        // remainingTime() returns.
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError)
                throw timedOut();
            throw RemoteError(QStringLiteral("The connection to the server at %1 failed while sending: %2")
                                  .arg(where, socket.errorString()));
        }
    }

    // The header is gathered first; the body then goes straight to its place, within the limit.
    QByteArray head;
    Parsed p;
    HttpAnswer answer;
    ChunkedDecoder chunks(s.answerLimitBytes);
    const auto refused = [&](const QString &message) {
        socket.abort();
        return RemoteError(message);
    };
    const auto tooLong = [&] {
        return refused(QStringLiteral("The server at %1 sent an answer longer than the limit of %2 bytes")
                           .arg(where)
                           .arg(s.answerLimitBytes));
    };
    for (;;) {
        // Reading comes before the checks for a closed connection and an expired deadline, so
        // bytes that have already arrived still count.
        QByteArray data = socket.readAll();
        if (!p.headerDone) {
            head += data;
            data.clear();
            if (parseHeader(head, p, where)) {
                // A declared length above the limit is refused before the body is read. Chunked
                // coding takes precedence over a length, and the decoder applies the limit itself.
                if (!p.chunked && p.contentLength > s.answerLimitBytes)
                    throw tooLong();
                // The last header read may have brought the start of the body along; it joins the
                // body path below.
                data = head.sliced(p.bodyStart);
                head.clear();
            } else if (head.size() > kHeaderLimitBytes) {
                throw refused(QStringLiteral("The server at %1 sent an answer header longer than %2 bytes")
                                  .arg(where)
                                  .arg(kHeaderLimitBytes));
            }
        }
        if (p.headerDone) {
            if (p.chunked) {
                const ChunkedDecoder::Result r = chunks.feed(data);
                if (r == ChunkedDecoder::Result::Done) {
                    answer.body = chunks.takeBody();
                    break;
                }
                if (r == ChunkedDecoder::Result::TooLong)
                    throw tooLong();
                if (r == ChunkedDecoder::Result::Damaged)
                    throw refused(QStringLiteral("The server at %1 sent a damaged chunked answer").arg(where));
            } else {
                answer.body += data;
                // Bytes beyond the declared length are cut off.
                if (p.contentLength >= 0 && answer.body.size() >= p.contentLength) {
                    answer.body.truncate(p.contentLength);
                    break;
                }
                // Only a body without a declared length can exceed the limit here, since a larger
                // declared length was refused with the header.
                if (answer.body.size() > s.answerLimitBytes)
                    throw tooLong();
            }
        }
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        // A closed socket may still hold unread bytes; then the loop goes round again before it
        // decides that the answer has ended.
        if (closed && socket.bytesAvailable() == 0) {
            // Without a length the answer ends when the server closes the connection.
            if (p.headerDone && !p.chunked && p.contentLength < 0)
                break;
            throw RemoteError(
                QStringLiteral("The connection to the server at %1 closed before the answer was complete").arg(where));
        }
        if (deadline.hasExpired())
            throw timedOut();
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (socket.error() == QAbstractSocket::SocketTimeoutError && deadline.hasExpired())
                throw timedOut();
            // Otherwise the peer closed or failed: loop once more to take what arrived.
            if (socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0 &&
                socket.error() != QAbstractSocket::SocketTimeoutError)
                throw RemoteError(
                    QStringLiteral("The connection to the server at %1 failed: %2").arg(where, socket.errorString()));
        }
    }
    // The answer is complete, so the connection is dropped without waiting for the server to close
    // it.
    socket.abort();
    answer.status = p.status;
    answer.reason = p.reason;
    return answer;
}

} // namespace kv::remote
