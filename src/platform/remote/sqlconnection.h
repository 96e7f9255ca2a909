#pragma once

#include <QMap>
#include <QString>

namespace kv::remote {

// One connection to the corpus server: its parameters and whether it is open.
// The transport that uses it lives beside it in this layer.
class SQLConnection {
public:
    explicit SQLConnection(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    QString driverName() const { return QStringLiteral("DataSnap"); }
    bool loginPrompt() const { return false; }

    QString param(const QString &key) const { return m_params.value(key); }
    void setParam(const QString &key, const QString &value) { m_params.insert(key, value); }
    const QMap<QString, QString> &params() const { return m_params; }

    bool connected() const { return m_connected; }
    void setConnected(bool on) { m_connected = on; }
    void close() { m_connected = false; }

private:
    QString m_name;
    QMap<QString, QString> m_params;
    bool m_connected = false;
};

} // namespace kv::remote
