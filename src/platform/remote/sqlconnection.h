#pragma once

// A connection component to the corpus server: its parameters, and an open/closed state.
// Opening checks that the server's port answers within the connect time-out; every request
// then goes through a DBXConnection taken while the component is open.

#include <QMap>
#include <QString>
#include <memory>

namespace kv::remote {

class DBXConnection;
struct ConnectionSettings;

class SQLConnection {
public:
    explicit SQLConnection(QString name);
    ~SQLConnection();

    const QString &name() const { return m_name; }
    QString driverName() const { return QStringLiteral("Datasnap"); }
    bool loginPrompt() const { return false; }

    // "CommunicationProtocol", "HostName", "Port", "DSAuthenticationUser",
    // "DSAuthenticationPassword", "BufferKBSize", "ConnectTimeout".
    QString param(const QString &key) const { return m_params.value(key); }
    // A new host or port closes an open connection: it would still reach the old endpoint.
    void setParam(const QString &key, const QString &value);
    const QMap<QString, QString> &params() const { return m_params; }

    bool connected() const;
    // Opens with the current host and port; raises std::runtime_error (DataSetError's kin in
    // this layer: RemoteError) when the server cannot be reached within the connect time-out.
    void open();
    // What open() would connect with; raises RemoteError for a port that is not a number.
    ConnectionSettings settings() const;
    // open() in two halves, for a caller that must not block the main thread: connect() checks
    // the port and touches no component, so any thread may run it; adopt() opens the component
    // on the connection it made.
    static std::shared_ptr<DBXConnection> connect(ConnectionSettings settings);
    void adopt(std::shared_ptr<DBXConnection> connection);
    void setConnected(bool on); // true opens, false closes
    void close();               // never raises; a request running on another thread goes on
    // Sends a text through the connection's direct-execution call; the answer is not used.
    void executeDirect(const QString &text);

    // The open connection, shared with the proxies made on it; null while closed. Safe to call
    // on a worker thread while the main thread opens or closes the component.
    std::shared_ptr<DBXConnection> dbxConnection() const;

private:
    QString m_name;
    QMap<QString, QString> m_params;
    std::shared_ptr<DBXConnection> m_connection;
};

} // namespace kv::remote
