#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace kv::dataset {

// Raised by every table operation that fails on its input: an unknown field,
// a damaged packet, a post without a required value, navigation of a closed table.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

enum class FieldType : quint8 {
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    Boolean,
    Float,
    DateTime,
    AutoInc,    // 32-bit signed, given by the table on post
    String,     // 8-bit text held as UTF-8, at most `size` bytes
    WideString, // UTF-16 text, at most `size` bytes (two per character)
    Memo,       // 8-bit text of any length
    WideMemo,   // UTF-16 text of any length
    Blob,       // bytes; often a nested packet
};

bool isTextType(FieldType t);    // String, WideString, Memo, WideMemo
bool isIntegerType(FieldType t); // Int8..UInt16, AutoInc
bool isBytesType(FieldType t);   // String, Memo, Blob: stored as bytes
bool isWideType(FieldType t);    // WideString, WideMemo
QString fieldTypeName(FieldType t);

// How a column holds its values: the engine's typed code switches on this. Bytes is String, Memo
// and Blob; Bool is held in one byte.
enum class ValueKind : quint8 { I8, I16, I32, I64, U8, U16, Bool, F64, Bytes, Wide };
ValueKind kindOf(FieldType t);

// A packet property exactly as stored, so that a loaded packet saves back unchanged.
// `value` holds the bytes after the type word: the fixed value, the length prefix
// and bytes of a varying value, or the element count and elements of an array.
struct PacketProperty {
    QByteArray name;
    quint16 valueLength = 0;
    quint16 valueType = 0;
    QByteArray value;

    bool operator==(const PacketProperty &) const = default;
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Int32;
    int size = 0; // WIDTH in bytes for String and WideString, else 0
    bool required = false;
    bool readOnly = false;
    bool fixedChar = false; // SUBTYPE "FixedChar" on a String

    // Packet details of a loaded column; a column defined in code leaves them
    // empty and the writer derives them from the fields above.
    quint16 extraAttributes = 0;      // attribute bits other than read-only and required
    quint16 prefixWidth = 0;          // length-prefix width of a varying value, 0 = default rule
    QList<PacketProperty> properties; // all column properties in packet order

    FieldDef() = default;
    FieldDef(QString n, FieldType t, int sz = 0, bool req = false)
        : name(std::move(n)), type(t), size(sz), required(req)
    {}
    bool operator==(const FieldDef &) const = default;
};

// The two field kinds most layouts written in code are made of.
inline FieldDef intField(const char *name)
{
    return FieldDef(QString::fromLatin1(name), FieldType::Int32);
}
inline FieldDef stringField(const char *name, int width)
{
    return FieldDef(QString::fromLatin1(name), FieldType::String, width);
}

// Cuts UTF-8 text to at most maxBytes without splitting a character.
QByteArray truncateUtf8(const QByteArray &utf8, int maxBytes);
// Cuts UTF-16 text to at most maxChars code units without splitting a surrogate pair.
QString truncateUtf16(const QString &text, int maxChars);

} // namespace kv::dataset
