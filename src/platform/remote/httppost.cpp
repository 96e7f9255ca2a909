#include "remote/httppost.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace kv::remote {

namespace {

QString endpoint(const ConnectionSettings &s) { return QStringLiteral("%1:%2").arg(s.host).arg(s.port); }

void connectSocket(QTcpSocket &socket, const ConnectionSettings &s)
{
    if (s.host.isEmpty() || s.port == 0)
        throw RemoteError(QStringLiteral("No server host or port is set (\"%1\")").arg(endpoint(s)));
    // The server is always reached directly; a proxy from the environment must not intervene.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(s.host, s.port);
    if (!socket.waitForConnected(s.connectTimeoutMs)) {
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
    qsizetype contentLength = -1;
    bool chunked = false;
};

// Parses the status line and headers once they are complete; false while they are not.
bool parseHeader(const QByteArray &buf, Parsed &p, const QString &where)
{
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    if (parts.size() >= 2 && parts[0].startsWith("HTTP/1."))
        p.status = parts[1].toInt(&ok);
    if (!ok)
        throw RemoteError(QStringLiteral("The server at %1 sent no HTTP answer (\"%2\")")
                              .arg(where, QString::fromLatin1(statusLine.left(80))));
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
    p.bodyStart = end + 4;
    p.headerDone = true;
    return true;
}

// Decodes a chunked body; false while more bytes are needed.
bool decodeChunked(const QByteArray &buf, qsizetype pos, QByteArray &out, const QString &where)
{
    out.clear();
    for (;;) {
        const qsizetype lineEnd = buf.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = buf.mid(pos, lineEnd - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            throw RemoteError(QStringLiteral("The server at %1 sent a damaged chunked answer").arg(where));
        pos = lineEnd + 2;
        if (size == 0)
            return buf.indexOf("\r\n", pos) >= 0; // trailers end with an empty line
        if (buf.size() < pos + size + 2)
            return false;
        out.append(buf.constData() + pos, size);
        pos += size + 2;
    }
}

} // namespace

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
    request += "Connection: close\r\n\r\n";
    request += body;

    QDeadlineTimer deadline(s.answerTimeoutMs);
    const auto timedOut = [&] {
        socket.abort();
        return RemoteError(
            QStringLiteral("The server at %1 did not answer within %2 ms").arg(where).arg(s.answerTimeoutMs));
    };
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError)
                throw timedOut();
            throw RemoteError(QStringLiteral("The connection to the server at %1 failed while sending: %2")
                                  .arg(where, socket.errorString()));
        }
    }

    QByteArray buf;
    Parsed p;
    HttpAnswer answer;
    for (;;) {
        buf += socket.readAll();
        if (!p.headerDone)
            parseHeader(buf, p, where);
        if (p.headerDone) {
            if (p.chunked) {
                if (decodeChunked(buf, p.bodyStart, answer.body, where))
                    break;
            } else if (p.contentLength >= 0 && buf.size() - p.bodyStart >= p.contentLength) {
                answer.body = buf.mid(p.bodyStart, p.contentLength);
                break;
            }
        }
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        if (closed && socket.bytesAvailable() == 0) {
            // Without a length the answer ends when the server closes the connection.
            if (p.headerDone && !p.chunked && p.contentLength < 0) {
                answer.body = buf.mid(p.bodyStart);
                break;
            }
            throw RemoteError(QStringLiteral("The connection to the server at %1 closed before the answer was complete")
                                  .arg(where));
        }
        if (deadline.hasExpired())
            throw timedOut();
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (socket.error() == QAbstractSocket::SocketTimeoutError && deadline.hasExpired())
                throw timedOut();
            // Otherwise the peer closed or failed: loop once more to take what arrived.
            if (socket.state() == QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0
                && socket.error() != QAbstractSocket::SocketTimeoutError)
                throw RemoteError(QStringLiteral("The connection to the server at %1 failed: %2")
                                      .arg(where, socket.errorString()));
        }
    }
    socket.abort();
    answer.status = p.status;
    answer.reason = p.reason;
    return answer;
}

} // namespace kv::remote
