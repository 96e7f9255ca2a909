// Generates the server-method proxy from its table.
//
//   kv_servermethods_gen <servermethods.tsv> <output folder>
//
// writes KovarenDataSnapClientClasses.h/.cpp (the proxy), servermethodcatalogue.cpp (the table
// as data) and servermethodsinvoke.h/.cpp (a by-name dispatcher the tests use).

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Dir { In, Out, Ret };
enum class Type { Integer, String, Boolean, OleVariant };

struct Param {
    std::string name;
    Type type;
    Dir dir;
};

struct Method {
    std::string name;
    std::string form;
    bool called = false;
    std::vector<Param> params; // inputs, outputs, result
    bool hasResult = false;
    Type resultType = Type::String;
};

[[noreturn]] void fail(const std::string &where, const std::string &what)
{
    throw std::runtime_error(where + ": " + what);
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

Type parseType(const std::string &t, const std::string &where)
{
    if (t == "Integer")
        return Type::Integer;
    if (t == "string")
        return Type::String;
    if (t == "Boolean")
        return Type::Boolean;
    if (t == "OleVariant")
        return Type::OleVariant;
    fail(where, "unknown type \"" + t + "\" (Integer, string, Boolean or OleVariant)");
}

bool isIdentifier(const std::string &s)
{
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum((unsigned char)c) || c == '_'))
            return false;
    return true;
}

void parseList(const std::string &text, Dir dir, Method &m, const std::string &where)
{
    if (trim(text) == "-")
        return;
    for (const std::string &item : split(text, ',')) {
        const std::string entry = trim(item);
        const auto parts = split(entry, ':');
        if (parts.size() != 2 || !isIdentifier(trim(parts[0])))
            fail(where, "\"" + entry + "\" is not name:Type");
        m.params.push_back({trim(parts[0]), parseType(trim(parts[1]), where), dir});
    }
}

std::vector<Method> readTable(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        fail(path, "cannot be read");
    std::vector<Method> out;
    std::set<std::string> seen;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto cols = split(line, '\t');
        if (cols.size() != 6)
            fail(where, "expected 6 tab-separated columns, found " + std::to_string(cols.size()));
        Method m;
        m.name = trim(cols[0]);
        if (!isIdentifier(m.name))
            fail(where, "\"" + m.name + "\" is not a method name");
        if (!seen.insert(m.name).second)
            fail(where, "\"" + m.name + "\" is listed twice");
        m.form = trim(cols[1]);
        if (m.form != "plain" && m.form != "L" && m.form != "base" && m.form != "baseL")
            fail(where, "form \"" + m.form + "\" is not plain, L, base or baseL");
        const std::string called = trim(cols[2]);
        if (called != "yes" && called != "no")
            fail(where, "called must be yes or no");
        m.called = called == "yes";
        parseList(cols[3], Dir::In, m, where);
        const size_t inputs = m.params.size();
        parseList(cols[4], Dir::Out, m, where);
        const std::string result = trim(cols[5]);
        if (result != "-") {
            if (m.params.size() != inputs)
                fail(where, "a method has out parameters or a result, never both");
            m.hasResult = true;
            m.resultType = parseType(result, where);
            if (m.resultType != Type::String && m.resultType != Type::OleVariant)
                fail(where, "a result is a string or an OleVariant");
            m.params.push_back({"Result", m.resultType, Dir::Ret});
        }
        std::set<std::string> names;
        for (const Param &p : m.params)
            if (!names.insert(p.name).second)
                fail(where, "parameter \"" + p.name + "\" appears twice");
        out.push_back(std::move(m));
    }
    if (out.empty())
        fail(path, "lists no method");
    return out;
}

const char *cppType(Type t)
{
    switch (t) {
    case Type::Integer:
        return "qint32";
    case Type::String:
        return "QString";
    case Type::Boolean:
        return "bool";
    case Type::OleVariant:
        return "QByteArray";
    }
    return "";
}

const char *specType(Type t)
{
    switch (t) {
    case Type::Integer:
        return "DataType::Int32";
    case Type::String:
        return "DataType::WideString";
    case Type::Boolean:
        return "DataType::Boolean";
    case Type::OleVariant:
        return "DataType::Packet";
    }
    return "";
}

const char *setter(Type t)
{
    switch (t) {
    case Type::Integer:
        return "setInt32";
    case Type::String:
        return "setWideString";
    case Type::Boolean:
        return "setBoolean";
    case Type::OleVariant:
        return "setPacket";
    }
    return "";
}

const char *getter(Type t)
{
    switch (t) {
    case Type::Integer:
        return "getInt32";
    case Type::String:
        return "getWideString";
    case Type::Boolean:
        return "getBoolean";
    case Type::OleVariant:
        return "getPacket";
    }
    return "";
}

const char *variantGetter(Type t)
{
    switch (t) {
    case Type::Integer:
        return ".toInt()";
    case Type::String:
        return ".toString()";
    case Type::Boolean:
        return ".toBool()";
    case Type::OleVariant:
        return ".toByteArray()";
    }
    return "";
}

bool byReferenceOutput(Type t)
{
    return t == Type::String || t == Type::OleVariant;
}

std::string signature(const Method &m, bool withNames)
{
    std::string s;
    for (const Param &p : m.params) {
        if (p.dir == Dir::Ret)
            continue;
        if (!s.empty())
            s += ", ";
        s += cppType(p.type);
        if (p.dir == Dir::Out)
            s += " &";
        else
            s += " ";
        if (withNames)
            s += p.name;
    }
    return s;
}

std::string returnType(const Method &m)
{
    return m.hasResult ? cppType(m.resultType) : "void";
}

const char *kBanner = "// Generated from src/server/servermethods.tsv by tools/servermethods; do not edit.\n";

void writeFile(const std::string &path, const std::string &text)
{
    // Rewrite only on change, so that a touched table does not rebuild every user of the header.
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::ostringstream buf;
            buf << old.rdbuf();
            if (buf.str() == text)
                return;
        }
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out)
            fail(tmp, "cannot be written");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        fail(path, "cannot be replaced");
}

std::string header(const std::vector<Method> &ms)
{
    std::ostringstream o;
    o << kBanner << R"(#pragma once

// The server-method proxy: one local method per server method of TServerMethods1, with the same
// parameters in the same order. A command per method is made and prepared on its first call and
// kept until the proxy is freed; the connection is shared, never closed here.

#include "remote/dbxconnection.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TServerMethods1Client {
public:
    // Raises kv::remote::InvalidOperation for a null connection.
    explicit TServerMethods1Client(std::shared_ptr<kv::remote::DBXConnection> ADBXConnection);
    TServerMethods1Client(std::shared_ptr<kv::remote::DBXConnection> ADBXConnection, bool AInstanceOwner);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

)";
    for (const Method &m : ms)
        o << "    " << returnType(m) << " " << m.name << "(" << signature(m, true) << ");\n";
    o << R"(
private:
    kv::remote::DBXCommand &command(std::unique_ptr<kv::remote::DBXCommand> &field, int method);

    std::shared_ptr<kv::remote::DBXConnection> FDBXConnection;
    bool FInstanceOwner;
)";
    for (const Method &m : ms)
        o << "    std::unique_ptr<kv::remote::DBXCommand> F" << m.name << "Command;\n";
    o << "};\n";
    return o.str();
}

std::string source(const std::vector<Method> &ms)
{
    std::ostringstream o;
    o << kBanner << R"(#include "KovarenDataSnapClientClasses.h"

#include "servermethodcatalogue.h"

using kv::remote::DBXCommand;

TServerMethods1Client::TServerMethods1Client(std::shared_ptr<kv::remote::DBXConnection> ADBXConnection)
    : TServerMethods1Client(std::move(ADBXConnection), true)
{
}

TServerMethods1Client::TServerMethods1Client(std::shared_ptr<kv::remote::DBXConnection> ADBXConnection,
                                             bool AInstanceOwner)
    : FDBXConnection(std::move(ADBXConnection)), FInstanceOwner(AInstanceOwner)
{
    if (!FDBXConnection)
        throw kv::remote::InvalidOperation(
            QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
}

TServerMethods1Client::~TServerMethods1Client()
{
    // In declaration order; each field is emptied before its command goes.
)";
    for (const Method &m : ms)
        o << "    { auto c = std::move(F" << m.name << "Command); }\n";
    o << R"(}

DBXCommand &TServerMethods1Client::command(std::unique_ptr<DBXCommand> &field, int method)
{
    if (!field) {
        const kv::server::ServerMethod &m = kv::server::serverMethods()[size_t(method)];
        field = FDBXConnection->createCommand();
        field->setCommandType(QStringLiteral("DataSnap.ServerMethod"));
        field->setText(QStringLiteral("TServerMethods1.") + QLatin1String(m.name));
        field->setParameterSpecs(m.parameters);
        field->prepare();
    }
    return *field;
}
)";
    for (size_t i = 0; i < ms.size(); ++i) {
        const Method &m = ms[i];
        o << "\n" << returnType(m) << " TServerMethods1Client::" << m.name << "(" << signature(m, true) << ")\n{\n";
        for (const Param &p : m.params)
            if (p.dir == Dir::Out && byReferenceOutput(p.type))
                o << "    " << p.name << ".clear();\n";
        o << "    DBXCommand &c = command(F" << m.name << "Command, " << i << ");\n";
        for (size_t k = 0; k < m.params.size(); ++k)
            if (m.params[k].dir == Dir::In)
                o << "    c.parameters()[" << k << "].value()." << setter(m.params[k].type) << "(" << m.params[k].name
                  << ");\n";
        o << "    c.executeUpdate();\n";
        for (size_t k = 0; k < m.params.size(); ++k) {
            const Param &p = m.params[k];
            if (p.dir == Dir::Out)
                o << "    " << p.name << " = c.parameters()[" << k << "].value()." << getter(p.type) << "();\n";
            else if (p.dir == Dir::Ret)
                o << "    return c.parameters()[" << k << "].value()." << getter(p.type) << "();\n";
        }
        o << "}\n";
    }
    return o.str();
}

std::string catalogue(const std::vector<Method> &ms)
{
    std::ostringstream o;
    o << kBanner << R"(#include "servermethodcatalogue.h"

#include <array>

namespace kv::server {

namespace {

using kv::remote::DataType;
using kv::remote::ParameterDirection;
using kv::remote::ParameterSpec;

)";
    for (const Method &m : ms) {
        if (m.params.empty())
            continue;
        o << "const ParameterSpec p_" << m.name << "[] = {\n";
        for (const Param &p : m.params) {
            const char *d = p.dir == Dir::In    ? "ParameterDirection::Input"
                            : p.dir == Dir::Out ? "ParameterDirection::Output"
                                                : "ParameterDirection::ReturnValue";
            o << "    {" << d << ", " << specType(p.type) << ", \"" << p.name << "\"},\n";
        }
        o << "};\n";
    }
    o << "\nconst std::array<ServerMethod, " << ms.size() << "> kMethods = {{\n";
    for (const Method &m : ms) {
        const char *f = m.form == "plain"  ? "MethodForm::Plain"
                        : m.form == "L"    ? "MethodForm::L"
                        : m.form == "base" ? "MethodForm::Base"
                                           : "MethodForm::BaseL";
        o << "    {\"" << m.name << "\", " << f << ", " << (m.called ? "true" : "false") << ", ";
        if (m.params.empty())
            o << "{}";
        else
            o << "p_" << m.name;
        o << "},\n";
    }
    o << R"(}};

} // namespace

std::span<const ServerMethod> serverMethods() { return kMethods; }

const ServerMethod *findServerMethod(QStringView name)
{
    for (const ServerMethod &m : kMethods)
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

} // namespace kv::server
)";
    return o.str();
}

std::string invokeHeader()
{
    return std::string(kBanner) + R"(#pragma once

// Calls a proxy method by name: inputs as QVariants (qint32, QString, bool, QByteArray) in
// order; returns the outputs in order, then the result. For tests that walk the whole table.

#include "KovarenDataSnapClientClasses.h"

#include <QVariantList>

namespace kv::server {

QVariantList invokeServerMethod(TServerMethods1Client &proxy, const QString &name, const QVariantList &inputs);

} // namespace kv::server
)";
}

std::string invokeSource(const std::vector<Method> &ms)
{
    std::ostringstream o;
    o << kBanner << R"(#include "servermethodsinvoke.h"

#include "remote/remoteerror.h"

namespace kv::server {

QVariantList invokeServerMethod(TServerMethods1Client &proxy, const QString &name, const QVariantList &in)
{
)";
    for (const Method &m : ms) {
        int inputs = 0;
        for (const Param &p : m.params)
            inputs += p.dir == Dir::In;
        o << "    if (name == QLatin1String(\"" << m.name << "\")) {\n";
        o << "        if (in.size() != " << inputs << ")\n"
          << "            throw kv::remote::RemoteError(QStringLiteral(\"" << m.name << " takes " << inputs
          << " inputs\"));\n";
        std::string args;
        int k = 0;
        for (const Param &p : m.params) {
            if (p.dir == Dir::Out) {
                o << "        " << cppType(p.type) << " " << p.name << "{};\n";
            }
        }
        for (const Param &p : m.params) {
            if (p.dir == Dir::Ret)
                continue;
            if (!args.empty())
                args += ", ";
            if (p.dir == Dir::In)
                args += "in[" + std::to_string(k++) + "]" + variantGetter(p.type);
            else
                args += p.name;
        }
        o << "        QVariantList out;\n";
        if (m.hasResult)
            o << "        const QVariant result = QVariant::fromValue(proxy." << m.name << "(" << args << "));\n";
        else
            o << "        proxy." << m.name << "(" << args << ");\n";
        for (const Param &p : m.params)
            if (p.dir == Dir::Out)
                o << "        out << QVariant::fromValue(" << p.name << ");\n";
        if (m.hasResult)
            o << "        out << result;\n";
        o << "        return out;\n    }\n";
    }
    o << R"(    throw kv::remote::RemoteError(QStringLiteral("No server method \"%1\"").arg(name));
}

} // namespace kv::server
)";
    return o.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: kv_servermethods_gen <servermethods.tsv> <output folder>\n";
        return 2;
    }
    try {
        const std::vector<Method> ms = readTable(argv[1]);
        const std::string dir = argv[2];
        writeFile(dir + "/KovarenDataSnapClientClasses.h", header(ms));
        writeFile(dir + "/KovarenDataSnapClientClasses.cpp", source(ms));
        writeFile(dir + "/servermethodcatalogue.cpp", catalogue(ms));
        writeFile(dir + "/servermethodsinvoke.h", invokeHeader());
        writeFile(dir + "/servermethodsinvoke.cpp", invokeSource(ms));
    } catch (const std::exception &e) {
        std::cerr << "kv_servermethods_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
