/*
 * Classifies field types and cuts text to a field's width. The predicates and kindOf() sort each
 * FieldType into groups that overlap on purpose: String and Memo are text but stored as bytes,
 * while Blob is bytes without being text. The two truncate functions share one approach: start at
 * the limit and step back until the cut no longer falls inside a character.
 */
#include "fielddef.h"

namespace kv::dataset {

// std::runtime_error holds plain bytes, so the text goes in as UTF-8; message() decodes it the
// same way.
DataSetError::DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::WideMemo;
}

bool isIntegerType(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::UInt8:
    case FieldType::UInt16:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

bool isBytesType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Blob;
}

bool isWideType(FieldType t)
{
    return t == FieldType::WideString || t == FieldType::WideMemo;
}

// Several types share one storage form: AutoInc is held like Int32, and DateTime as a double like
// Float.
ValueKind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
        return ValueKind::I8;
    case FieldType::Int16:
        return ValueKind::I16;
    case FieldType::Int32:
    case FieldType::AutoInc:
        return ValueKind::I32;
    case FieldType::Int64:
        return ValueKind::I64;
    case FieldType::UInt8:
        return ValueKind::U8;
    case FieldType::UInt16:
        return ValueKind::U16;
    case FieldType::Boolean:
        return ValueKind::Bool;
    case FieldType::Float:
    case FieldType::DateTime:
        return ValueKind::F64;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return ValueKind::Bytes;
    case FieldType::WideString:
    case FieldType::WideMemo:
        return ValueKind::Wide;
    }
    // Reached only by a value outside the enum, since the switch lists each type.
    return ValueKind::Bytes;
}

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
        return QStringLiteral("int8");
    case FieldType::Int16:
        return QStringLiteral("int16");
    case FieldType::Int32:
        return QStringLiteral("int32");
    case FieldType::Int64:
        return QStringLiteral("int64");
    case FieldType::UInt8:
        return QStringLiteral("uint8");
    case FieldType::UInt16:
        return QStringLiteral("uint16");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::AutoInc:
        return QStringLiteral("autoinc");
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::WideString:
        return QStringLiteral("widestring");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::WideMemo:
        return QStringLiteral("widememo");
    case FieldType::Blob:
        return QStringLiteral("blob");
    }
    return QStringLiteral("unknown");
}

QByteArray truncateUtf8(const QByteArray &utf8, int maxBytes)
{
    // A negative limit means no limit. Past this test utf8[maxBytes] is a valid index, which the
    // loop below relies on.
    if (maxBytes < 0 || utf8.size() <= maxBytes)
        return utf8;
    int cut = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    // With bytes 61 C3 A9 and a limit of 2, the cut starts at A9, steps back to C3 and leaves just
    // 61.
    return utf8.left(cut);
}

QString truncateUtf16(const QString &text, int maxChars)
{
    if (maxChars < 0 || text.size() <= maxChars)
        return text;
    int cut = maxChars;
    // A pair is two units long, so one step back is enough: a letter and a pair cut to 2 units
    // leave the letter.
    if (cut > 0 && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace kv::dataset
