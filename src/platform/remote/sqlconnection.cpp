#include "remote/sqlconnection.h"

#include "remote/dbxconnection.h"
#include "remote/httppost.h"

#include <mutex>

namespace kv::remote {

namespace {

// Workers take the connection while the main thread may close it: the pointer itself is shared.
std::mutex connectionMutex;

int intParam(const SQLConnection &c, const char *key, int fallback)
{
    bool ok = false;
    const int v = c.param(QString::fromLatin1(key)).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

SQLConnection::SQLConnection(QString name) : m_name(std::move(name))
{
    // The account the corpus server grants to this client.
    m_params = {
        {QStringLiteral("CommunicationProtocol"), QStringLiteral("http")},
        {QStringLiteral("HostName"), QStringLiteral("localhost")},
        {QStringLiteral("Port"), QStringLiteral("65000")},
        {QStringLiteral("DSAuthenticationUser"), QStringLiteral("kvoread")},
        {QStringLiteral("DSAuthenticationPassword"), QStringLiteral("kv301")},
        {QStringLiteral("BufferKBSize"), QStringLiteral("128")},
        {QStringLiteral("ConnectTimeout"), QStringLiteral("10000")},
    };
}

SQLConnection::~SQLConnection() = default;

void SQLConnection::setParam(const QString &key, const QString &value)
{
    if ((key == QLatin1String("HostName") || key == QLatin1String("Port")) && m_params.value(key) != value)
        close();
    m_params.insert(key, value);
}

bool SQLConnection::connected() const
{
    return dbxConnection() != nullptr;
}

std::shared_ptr<DBXConnection> SQLConnection::dbxConnection() const
{
    std::lock_guard lock(connectionMutex);
    return m_connection;
}

ConnectionSettings SQLConnection::settings() const
{
    ConnectionSettings s;
    s.host = param(QStringLiteral("HostName")).trimmed();
    bool ok = false;
    const uint port = param(QStringLiteral("Port")).trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        throw RemoteError(QStringLiteral("%1: \"%2\" is not a port number").arg(m_name, param(QStringLiteral("Port"))));
    s.port = quint16(port);
    s.user = param(QStringLiteral("DSAuthenticationUser"));
    s.password = param(QStringLiteral("DSAuthenticationPassword"));
    s.connectTimeoutMs = intParam(*this, "ConnectTimeout", 10000);
    // Optional; a long server computation is still an answer, so the default is generous.
    s.answerTimeoutMs = intParam(*this, "CommunicationTimeout", 300000);
    return s;
}

std::shared_ptr<DBXConnection> SQLConnection::connect(ConnectionSettings settings)
{
    probeConnect(settings);
    return std::make_shared<DBXConnection>(std::move(settings));
}

void SQLConnection::adopt(std::shared_ptr<DBXConnection> connection)
{
    std::lock_guard lock(connectionMutex);
    m_connection = std::move(connection);
}

void SQLConnection::open()
{
    if (connected())
        return;
    adopt(connect(settings()));
}

void SQLConnection::setConnected(bool on)
{
    if (on)
        open();
    else
        close();
}

void SQLConnection::close()
{
    // Commands made on the connection hold their own reference and finish or fail on their own.
    std::shared_ptr<DBXConnection> dropped;
    std::lock_guard lock(connectionMutex);
    dropped.swap(m_connection);
}

void SQLConnection::executeDirect(const QString &text)
{
    // The HTTP form of the protocol has no direct-execution channel: the text is not sent.
    Q_UNUSED(text);
}

} // namespace kv::remote
