#pragma once

// The server methods the program calls, with their parameter lists, as the loopback
// server checks them.

#include <QList>
#include <QString>

namespace kvtest {

enum class ParamType { Integer, String, Boolean, Packet };

struct Param {
    ParamType type;
    QString name;
};

struct ServerMethod {
    QString name;
    QList<Param> inputs;  // declaration order
    QList<Param> outputs; // the out parameters, then the result (named "result") if any
};

// The 62 callable names; null for any other name (names are case-sensitive).
const ServerMethod *findServerMethod(const QString &name);
const QList<ServerMethod> &serverMethods();
QString paramTypeName(ParamType t);

} // namespace kvtest
