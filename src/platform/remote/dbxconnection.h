#pragma once

// The remote-method client: a connection to the corpus server and the commands made on it.
// A command names one server method ("TServerMethods1.<name>"), holds its parameters by
// ordinal (inputs, then outputs, then the function result) and runs it as one blocking HTTP
// request (docs/wire-protocol.md). Nothing here needs an event loop, so worker threads call it.

#include "remote/remoteerror.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace kv::remote {

enum class DataType { Int32, WideString, Boolean, Packet };
enum class ParameterDirection { Input, Output, ReturnValue };

// One declared parameter of a server method.
struct ParameterSpec {
    ParameterDirection direction;
    DataType type;
    const char *name;
};

// Far above the largest packet the server sends (a few megabytes), far below what would
// exhaust memory: a broken or hostile server cannot make the client read without end.
inline constexpr qint64 kAnswerLimitBytes = 256 * 1024 * 1024;

struct ConnectionSettings {
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    int connectTimeoutMs = 10000;
    int answerTimeoutMs = 300000;
    // An answer body longer than this is refused (docs/wire-protocol.md); tests set less.
    qint64 answerLimitBytes = kAnswerLimitBytes;
};

class DBXCommand;

class DBXConnection : public std::enable_shared_from_this<DBXConnection> {
public:
    explicit DBXConnection(ConnectionSettings settings) : m_settings(std::move(settings)) {}

    const ConnectionSettings &settings() const { return m_settings; }
    // The command keeps the connection alive, so closing its component mid-request is harmless.
    std::unique_ptr<DBXCommand> createCommand();
    int commandsCreated() const { return m_commandsCreated.load(); }

private:
    ConnectionSettings m_settings;
    std::atomic<int> m_commandsCreated{0};
};

// A parameter's value: written with the setter of its type, read with the getter of its type.
class DBXWritableValue {
public:
    void setInt32(qint32 v) { m_value = v; }
    void setWideString(const QString &v) { m_value = v; }
    void setBoolean(bool v) { m_value = v; }
    void setPacket(const QByteArray &v) { m_value = v; } // a whole data packet
    qint32 getInt32() const { return m_value.toInt(); }
    QString getWideString() const { return m_value.toString(); }
    bool getBoolean() const { return m_value.toBool(); }
    QByteArray getPacket() const { return m_value.toByteArray(); }
    bool isNull() const { return !m_value.isValid(); }
    void clear() { m_value = QVariant(); }
    const QVariant &variant() const { return m_value; }

private:
    QVariant m_value;
};

class DBXParameter {
public:
    explicit DBXParameter(const ParameterSpec &spec) : m_spec(spec) {}
    ParameterDirection direction() const { return m_spec.direction; }
    DataType dataType() const { return m_spec.type; }
    QString name() const { return QString::fromLatin1(m_spec.name); }
    DBXWritableValue &value() { return m_value; }
    const DBXWritableValue &value() const { return m_value; }

private:
    ParameterSpec m_spec;
    DBXWritableValue m_value;
};

class DBXParameterList {
public:
    int count() const { return int(m_items.size()); }
    DBXParameter &operator[](int ordinal);
    const DBXParameter &operator[](int ordinal) const;

private:
    friend class DBXCommand;
    std::vector<DBXParameter> m_items;
};

class DBXCommand {
public:
    explicit DBXCommand(std::shared_ptr<const DBXConnection> connection);

    const QString &commandType() const { return m_commandType; }
    void setCommandType(const QString &type) { m_commandType = type; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The method's parameters in declaration order; the server's metadata is not asked for.
    void setParameterSpecs(std::span<const ParameterSpec> specs) { m_specs.assign(specs.begin(), specs.end()); }

    // Checks type and text and lays out the parameter list from the declared parameters.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    DBXParameterList &parameters() { return m_parameters; }

    // One request: sends the inputs in order, fills the outputs and the result from the answer.
    void executeUpdate();

    const DBXConnection &connection() const { return *m_connection; }

private:
    std::shared_ptr<const DBXConnection> m_connection;
    QString m_commandType;
    QString m_text;
    QString m_className;
    QString m_methodName;
    std::vector<ParameterSpec> m_specs;
    DBXParameterList m_parameters;
    bool m_prepared = false;
};

} // namespace kv::remote
