/*
 * Runs a remote server method as an HTTP POST with JSON both ways. A command made by the
 * connection must be prepared first: that checks the command type, splits the "Class.method" text
 * and builds the parameter list from the specs. Executing then sends the input parameters as a
 * JSON list and stores the answer's "result" list in the outputs and the result, matched purely by
 * position. Failures found here are thrown: InvalidOperation for a missing connection, RemoteError
 * for the rest.
 */
#include "remote/dbxconnection.h"

#include "remote/httppost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <cmath>
#include <limits>

namespace kv::remote {

namespace {

const QString kServerMethodType = QStringLiteral("DataSnap.ServerMethod");

QString typeName(DataType t)
{
    switch (t) {
    case DataType::Int32:
        return QStringLiteral("Integer");
    case DataType::WideString:
        return QStringLiteral("string");
    case DataType::Boolean:
        return QStringLiteral("Boolean");
    case DataType::Packet:
        return QStringLiteral("data packet");
    }
    return {};
}

// Packets travel as base64 text, since JSON has no binary type; fromJson reverses this.
QJsonValue toJson(const DBXParameter &p)
{
    const DBXWritableValue &v = p.value();
    switch (p.dataType()) {
    case DataType::Int32:
        return v.getInt32();
    case DataType::WideString:
        return v.getWideString();
    case DataType::Boolean:
        return v.getBoolean();
    case DataType::Packet:
        return QString::fromLatin1(v.getPacket().toBase64());
    }
    return {};
}

void fromJson(const QJsonValue &j, DBXParameter &p, const QString &method, int ordinal)
{
    const auto bad = [&] {
        return RemoteError(
            QStringLiteral("The server's answer to %1 holds a wrong value at ordinal %2 (%3 %4 expected)")
                .arg(method)
                .arg(ordinal)
                .arg(typeName(p.dataType()), p.name()));
    };
    DBXWritableValue &v = p.value();
    switch (p.dataType()) {
    case DataType::Int32: {
        // JSON numbers are doubles, so 3.0 is accepted and 3.5 refused. The range is tested before
        // the cast, because converting an out-of-range double to an integer is undefined.
        const double d = j.toDouble(std::nan(""));
        if (!j.isDouble() || d != std::floor(d) || d < std::numeric_limits<qint32>::min() ||
            d > std::numeric_limits<qint32>::max())
            throw bad();
        v.setInt32(qint32(d));
        break;
    }
    case DataType::WideString:
        if (!j.isString())
            throw bad();
        v.setWideString(j.toString());
        break;
    case DataType::Boolean:
        if (!j.isBool())
            throw bad();
        v.setBoolean(j.toBool());
        break;
    case DataType::Packet: {
        if (!j.isString())
            throw bad();
        // Without the abort option the decoder would skip invalid characters and return a damaged
        // packet instead of failing.
        const auto decoded =
            QByteArray::fromBase64Encoding(j.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw bad();
        v.setPacket(*decoded);
        break;
    }
    }
}

} // namespace

// The connection must already be owned by a shared_ptr, or shared_from_this throws. The command
// shares that ownership, so it keeps the connection alive.
std::unique_ptr<DBXCommand> DBXConnection::createCommand()
{
    ++m_commandsCreated;
    return std::make_unique<DBXCommand>(shared_from_this());
}

DBXParameter &DBXParameterList::operator[](int ordinal)
{
    if (ordinal < 0 || ordinal >= count())
        throw RemoteError(
            QStringLiteral("Parameter ordinal %1 is out of range (%2 parameters)").arg(ordinal).arg(count()));
    return m_items[size_t(ordinal)];
}

const DBXParameter &DBXParameterList::operator[](int ordinal) const
{
    // Shares the range check of the other overload, which changes nothing itself.
    return const_cast<DBXParameterList &>(*this)[ordinal];
}

DBXCommand::DBXCommand(std::shared_ptr<const DBXConnection> connection) : m_connection(std::move(connection))
{
    if (!m_connection)
        throw InvalidOperation(QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

void DBXCommand::prepare()
{
    if (m_commandType != kServerMethodType)
        throw RemoteError(QStringLiteral("Unsupported command type \"%1\"").arg(m_commandType));
    const qsizetype dot = m_text.indexOf(u'.');
    // Needs exactly one dot with text on both sides: "A.b" passes, while ".b", "A." and "A.b.c"
    // are refused.
    if (dot <= 0 || dot == m_text.size() - 1 || m_text.indexOf(u'.', dot + 1) >= 0)
        throw RemoteError(QStringLiteral("\"%1\" does not name a server method as Class.method").arg(m_text));
    m_className = m_text.left(dot);
    m_methodName = m_text.mid(dot + 1);
    // Inputs, then outputs, then at most one result: the order the ordinals rely on.
    int stage = 0;
    // The stage may only rise: input, output, input gives 0, 1, 0 and throws at the third.
    // Repeated inputs or outputs are fine, a second result is not.
    for (const ParameterSpec &s : m_specs) {
        const int k = s.direction == ParameterDirection::Input ? 0 : s.direction == ParameterDirection::Output ? 1 : 2;
        if (k < stage || (k == 2 && stage == 2))
            throw RemoteError(
                QStringLiteral("The parameters of %1 are not in the order inputs, outputs, result").arg(m_text));
        stage = k;
    }
    // Preparing again rebuilds the list, so values set earlier are lost and references to the old
    // parameters dangle.
    m_parameters.m_items.clear();
    for (const ParameterSpec &s : m_specs)
        m_parameters.m_items.emplace_back(s);
    m_prepared = true;
}

void DBXCommand::executeUpdate()
{
    if (!m_prepared)
        throw RemoteError(QStringLiteral("The command \"%1\" has not been prepared").arg(m_text));

    QJsonArray inputs;
    int expected = 0;
    for (const DBXParameter &p : m_parameters.m_items) {
        if (p.direction() == ParameterDirection::Input)
            inputs.append(toJson(p));
        else
            ++expected;
    }
    // The method name goes between encoded double quotes: "A.b" gives /datasnap/rest/A/%22b%22.
    const QByteArray path = "/datasnap/rest/" + QUrl::toPercentEncoding(m_className) + "/%22" +
                            QUrl::toPercentEncoding(m_methodName) + "%22";
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), inputs}}).toJson(QJsonDocument::Compact);

    const HttpAnswer answer = httpPost(m_connection->settings(), path, body);

    if (answer.status == 401)
        throw RemoteError(QStringLiteral("HTTP/1.1 401 Unauthorized"));
    QJsonParseError err{};
    // Parsed before the status is judged, because a 500 answer may carry the server's own message
    // in "error". A 500 without one falls through to the plain status line below.
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &err);
    if (answer.status == 500) {
        const QJsonValue message = doc.object().value(QStringLiteral("error"));
        if (err.error == QJsonParseError::NoError && message.isString())
            throw RemoteError(message.toString());
    }
    if (answer.status != 200)
        throw RemoteError(QStringLiteral("HTTP/1.1 %1 %2").arg(answer.status).arg(QString::fromLatin1(answer.reason)));
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw RemoteError(
            QStringLiteral("The server's answer to %1 is not valid JSON: %2").arg(m_text, err.errorString()));
    const QJsonValue result = doc.object().value(QStringLiteral("result"));
    if (!result.isArray())
        throw RemoteError(QStringLiteral("The server's answer to %1 holds no \"result\" list").arg(m_text));
    const QJsonArray values = result.toArray();
    // This check keeps the index next within the list in the loop below.
    if (values.size() != expected)
        throw RemoteError(QStringLiteral("The server's answer to %1 holds %2 values; %3 were expected")
                              .arg(m_text)
                              .arg(values.size())
                              .arg(expected));
    int next = 0;
    // With two inputs, one output and a result, ordinals 2 and 3 take values 0 and 1. A wrong
    // value throws midway, when the outputs before it are already stored.
    for (int ordinal = 0; ordinal < m_parameters.count(); ++ordinal) {
        DBXParameter &p = m_parameters[ordinal];
        if (p.direction() != ParameterDirection::Input)
            fromJson(values[next++], p, m_text, ordinal);
    }
}

} // namespace kv::remote
