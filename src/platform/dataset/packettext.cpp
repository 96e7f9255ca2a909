/*
 * Turns a binary table packet into line-based text and such text back into a packet. One direction
 * decodes with readPacket and lets TextWriter walk the resulting TableStore; the other tokenizes
 * the text line by line, lets TextParser fill a TableStore and encodes it with writePacket. Both
 * sides share the same escapes, literals, date epoch and nesting limit, so a change to how
 * something prints needs the matching change in how it is read. Columns come before packet
 * properties and those before rows, an order the writer produces and the parser enforces. Parse
 * errors start without a position and get their line number from the parser's current line.
 */
#include "packettext.h"

#include "packet.h"

#include <QDate>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// docs/packet-text.md describes the text form written and read here.

namespace kv::dataset {

namespace {

// Deeper blobs print as hex; the parser refuses deeper blocks, so both directions agree.
constexpr int kMaxNesting = 8;
// Kept in 64 bits because day counts are multiplied by it: 25 days already make 2160000000, more
// than a 32-bit int holds.
constexpr qint64 kMsPerDay = 86400000;

// Pads to at least the given number of digits and never cuts longer values: 0x1F with four digits
// gives 0x001F. Only the digits are upper-cased, so the prefix keeps its small x.
QString hexDigits(quint64 v, int digits)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString hex4(quint32 v)
{
    return hexDigits(v, 4);
}

// Starts at the last byte, which is the most significant, so bytes 34 12 give 0x1234. The caller
// must make sure that width bytes, at most 8, are readable. The quint8 cast stops a negative char
// from filling the upper bits with ones.
quint64 readUnsignedLE(const char *p, int width)
{
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// Extends the sign of a narrow value by flipping its sign bit and subtracting that bit again. For
// one byte FE: FE xor 80 is 7E, and 7E minus 80 is -2.
qint64 readSignedLE(const char *p, int width)
{
    const quint64 u = readUnsignedLE(p, width);
    if (width == 8)
        return qint64(u);
    const quint64 sign = quint64(1) << (width * 8 - 1);
    return qint64((u ^ sign) - sign);
}

// Writes the lowest byte first and drops bits above width, so range checks belong to the caller. A
// negative number cast to quint64 comes out in two's complement: -2 in two bytes is FE FF.
void appendLE(QByteArray &out, quint64 v, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The widths for which integers have a readable form. Writer and parser both ask here, so a
// property of another width is raw on both sides.
bool isIntWidth(int w)
{
    return w == 1 || w == 2 || w == 4 || w == 8;
}

// Decides whether a name can stand in the text without quotes. The ASCII test is separate because
// isLetterOrNumber also accepts letters such as é.
bool isIdentifier(QStringView s)
{
    if (s.isEmpty() || s.front().isDigit())
        return false;
    for (QChar c : s) {
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_'))))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- values to text

void appendHexEscape(QString &out, uint v, int digits)
{
    // The digit count is fixed because the reader takes exactly that many. Byte 01 followed by the
    // character 2 prints as \x012 and still splits correctly.
    out += digits == 2 ? QStringLiteral("\\x") : QStringLiteral("\\u");
    out += QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Appends nothing and returns false when c has no short escape, so callers can chain it as a
// condition and go on to the next form.
bool appendNamedEscape(QString &out, uint c)
{
    switch (c) {
    case '\\':
        out += QLatin1String("\\\\");
        return true;
    case '"':
        out += QLatin1String("\\\"");
        return true;
    case '\r':
        out += QLatin1String("\\r");
        return true;
    case '\n':
        out += QLatin1String("\\n");
        return true;
    case '\t':
        out += QLatin1String("\\t");
        return true;
    default:
        return false;
    }
}

// Characters kept readable: everything but control characters and the two Unicode
// line breaks, which editors would otherwise turn into real line breaks.
bool printable(uint cp)
{
    return !(cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029);
}

// Length of the valid UTF-8 sequence at i, 0 when the bytes there are not one.
int utf8SequenceAt(const QByteArray &b, qsizetype i, uint &cp)
{
    // The caller guarantees i < b.size(). The lead byte gives the length and the first bits of the
    // code point; min is the smallest code point that really needs that length.
    const quint8 lead = quint8(b[i]);
    int len;
    uint min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid, and the loop below may not read past
    // the end.
    if (i + len > b.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const quint8 c = quint8(b[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below the minimum 0x80), values beyond Unicode
    // and surrogates. QString::fromUtf8 would replace such bytes and the originals would be lost.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Prints valid, printable UTF-8 as readable text and other bytes as \xHH, so readString can
// rebuild the same bytes. Bytes 41 FF become "A\xFF".
QString quoteBytes(const QByteArray &b)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < b.size();) {
        uint cp = 0;
        const int len = utf8SequenceAt(b, i, cp);
        // Moves on by a single byte, so a valid sequence that starts right after a bad byte is
        // still recognised.
        if (len == 0) {
            appendHexEscape(out, quint8(b[i]), 2);
            ++i;
            continue;
        }
        // The branch is empty because the condition itself has already appended the escape.
        if (appendNamedEscape(out, cp)) {
        } else if (printable(cp)) {
            out += QString::fromUtf8(b.constData() + i, len);
        } else {
            for (int k = 0; k < len; ++k)
                appendHexEscape(out, quint8(b[i + k]), 2);
        }
        i += len;
    }
    out += QLatin1Char('"');
    return out;
}

// The UTF-16 counterpart of quoteBytes. It escapes code units, and readString restores them in the
// token's wide text.
QString quoteWide(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const uint u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
        } else if (c.isSurrogate()) {
            appendHexEscape(out, u, 4);
        } else if (appendNamedEscape(out, u)) {
        } else if (printable(u)) {
            out += c;
        } else {
            appendHexEscape(out, u, u < 0x100 ? 2 : 4);
        }
    }
    out += QLatin1Char('"');
    return out;
}

// An empty array gives x"", which readHex turns back into an empty array.
QString hexLiteral(const QByteArray &b)
{
    return QStringLiteral("x\"") + QString::fromLatin1(b.toHex()) + QLatin1Char('"');
}

QString nameText(const QString &name)
{
    return isIdentifier(name) ? name : quoteWide(name);
}
QString nameText(const QByteArray &name)
{
    // The Latin-1 conversion serves the identifier test. A name that passes is pure ASCII, so the
    // converted string has the same bytes; other names are quoted from the original bytes.
    const QString s = QString::fromLatin1(name);
    return isIdentifier(s) ? s : quoteBytes(name);
}

// Shows all 64 bits, so 1.0 would read bits:0x3FF0000000000000. memcpy copies the representation
// without converting the value.
QString doubleBits(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return QStringLiteral("bits:") + hexDigits(bits, 16);
}

// Shortest text that reads back to the same double; NaN keeps its payload as bits.
QString formatDouble(double v)
{
    // NaN must be handled before the other tests, because comparisons with it are false and
    // decimal text would drop its payload. The spellings used below are the ones parseDouble
    // expects.
    if (std::isnan(v))
        return doubleBits(v);
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (v == 0 && std::signbit(v))
        return QStringLiteral("-0"); // QString::number drops the sign
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Day zero for date and time values in both directions: 0 ms is 0001-01-01T00:00:00.
const QDate &epochDate()
{
    static const QDate epoch(1, 1, 1);
    return epoch;
}

// Whole milliseconds from year 1 to 9999 print as ISO date and time; anything else as
// the raw millisecond count so that no time stamp changes on the way through text.
QString formatDateTime(double ms)
{
    // The first millisecond after 9999-12-31; the + 1 includes that last day. Whole numbers below
    // this limit are far under 2^53, so a double holds them exactly.
    const double maxMs = double(epochDate().daysTo(QDate(9999, 12, 31)) + 1) * double(kMsPerDay);
    // The range test is negated as a whole so that NaN, for which both comparisons are false, also
    // lands here. signbit catches -0, which passes ms >= 0 but would come back from an ISO date as
    // plain 0.
    if (!(ms >= 0 && ms < maxMs) || std::floor(ms) != ms || std::signbit(ms))
        return std::isnan(ms) ? doubleBits(ms) : QStringLiteral("ms:") + formatDouble(ms);
    // Splits the count into days, then the rest of the day into time. 90061250 is 1 day plus
    // 3661250 ms, which is 3661 s and 250 ms, so the text is 0001-01-02T01:01:01.250.
    const qint64 total = qint64(ms);
    const QDate date = epochDate().addDays(total / kMsPerDay);
    qint64 rest = total % kMsPerDay;
    const int milli = int(rest % 1000);
    rest /= 1000;
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6")
                      .arg(date.year(), 4, 10, QLatin1Char('0'))
                      .arg(date.month(), 2, 10, QLatin1Char('0'))
                      .arg(date.day(), 2, 10, QLatin1Char('0'))
                      .arg(int(rest / 3600), 2, 10, QLatin1Char('0'))
                      .arg(int(rest / 60 % 60), 2, 10, QLatin1Char('0'))
                      .arg(int(rest % 60), 2, 10, QLatin1Char('0'));
    // The fraction is left out when zero and otherwise has exactly three digits, the only form the
    // pattern in parseDateTime accepts.
    if (milli != 0)
        out += QStringLiteral(".%1").arg(milli, 3, 10, QLatin1Char('0'));
    return out;
}

// The pretty form of a property value, or nothing when its bytes need the raw form.
std::optional<QString> prettyPropertyValue(const PacketProperty &p)
{
    // The low six bits give the kind of value; the array and varying flags are tested separately.
    // What valueLength measures depends on those flags: element size, width of the length prefix,
    // or size of the value.
    const quint16 base = p.valueType & 0x3F;
    const int len = p.valueLength;
    const QByteArray &v = p.value;
    if (p.valueType & kTypeArray) {
        // An array value starts with a 4-byte count, so the size test has to pass before the count
        // is read.
        if ((p.valueType & kTypeVarying) || (base != kTypeSigned && base != kTypeUnsigned) || !isIntWidth(len) ||
            v.size() < 4)
            return std::nullopt;
        const quint64 count = readUnsignedLE(v.constData(), 4);
        // The elements must fill the rest exactly: 3 elements of 2 bytes need 10 bytes in all.
        // Spare or missing bytes would not survive the list form. A 32-bit count times at most 8
        // cannot overflow 64 bits.
        if (quint64(v.size() - 4) != count * quint64(len))
            return std::nullopt;
        QStringList items;
        for (quint64 i = 0; i < count; ++i) {
            const char *e = v.constData() + 4 + i * len;
            // Signed elements print in decimal, unsigned ones in hex at full width, so 10 in two
            // bytes is 0x000A. parseInteger reads both.
            items << (base == kTypeSigned ? QString::number(readSignedLE(e, len))
                                          : hexDigits(readUnsignedLE(e, len), 2 * len));
        }
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (p.valueType & kTypeVarying) {
        // For varying values len is the width of the length prefix, not the length of the data.
        if (len != 1 && len != 2 && len != 4)
            return std::nullopt;
        // A prefix that disagrees with the bytes present would be recomputed by the parser and so
        // change; such values stay raw.
        if (v.size() < len || quint64(v.size() - len) != readUnsignedLE(v.constData(), len))
            return std::nullopt;
        const QByteArray data = v.mid(len);
        // One terminating zero is removed here and added again by parseProperty. Further zeros
        // stay visible: 41 00 00 prints as "A\x00". Without a terminator the value falls through
        // to the raw form.
        if (base == kTypeString && data.endsWith('\0'))
            return quoteBytes(data.chopped(1));
        // Needs whole 16-bit units and a two-byte terminator; an odd size or a missing terminator
        // means raw.
        if (base == kTypeWideString && data.size() >= 2 && data.size() % 2 == 0 && data.endsWith(QByteArray(2, '\0'))) {
            const QByteArray units = data.chopped(2);
            QString s(units.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(char16_t(readUnsignedLE(units.constData() + 2 * i, 2)));
            return quoteWide(s);
        }
        if (base == kTypeBytes)
            return hexLiteral(data);
        return std::nullopt;
    }
    // The parser derives the size of a fixed value from the length, so a mismatch between the two
    // can only be kept in raw form.
    if (v.size() != len)
        return std::nullopt;
    switch (base) {
    case kTypeSigned:
        if (isIntWidth(len))
            return QString::number(readSignedLE(v.constData(), len));
        break;
    case kTypeUnsigned:
        if (isIntWidth(len))
            return QString::number(readUnsignedLE(v.constData(), len));
        break;
    case kTypeBoolean:
        if (len == 1 || len == 2 || len == 4) {
            const quint64 b = readUnsignedLE(v.constData(), len);
            // The parser writes just 0 or 1, so a larger stored number has to stay raw to keep its
            // value.
            if (b <= 1)
                return b ? QStringLiteral("true") : QStringLiteral("false");
        }
        break;
    case kTypeFloat:
        if (len == 8) {
            double d;
            // The bytes in the array need not be aligned for a double, so they are copied out
            // before the byte order is adjusted.
            std::memcpy(&d, v.constData(), 8);
            d = qFromLittleEndian(d);
            if (!std::isnan(d))
                return formatDouble(d);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Type and length are printed even for readable values, because parseProperty needs both to
// rebuild the bytes. All four strings go through a single arg call; chained calls would also
// replace a %2 that happens to be inside a quoted name.
QString propertyText(const PacketProperty &p)
{
    const std::optional<QString> pretty = prettyPropertyValue(p);
    return QStringLiteral("%1 type %2 length %3 = %4")
        .arg(nameText(p.name), hex4(p.valueType), QString::number(p.valueLength),
             pretty ? *pretty : QStringLiteral("raw ") + hexLiteral(p.value));
}

// The cast is unchecked, so T must be the type the column was created with. It follows the field
// type: quint8 for Boolean, double for DateTime, qint32 for AutoInc. setNumeric on the parsing
// side relies on the same pairs.
template <typename T> const NumericColumn<T> &numeric(const Column &c)
{
    return static_cast<const NumericColumn<T> &>(c);
}

// Collects the output in one string. Nested packets are written by the same object through
// recursion between writeStore and writeCell, so their lines land in the right place.
class TextWriter {
public:
    QString text;

    // Writes the sections in the order parseStore demands. depth is 0 for the outer packet and
    // grows by one per nested packet, while indent only affects the look, since the parser skips
    // leading spaces.
    void writeStore(const TableStore &store, int indent, int depth)
    {
        line(indent, QStringLiteral("packet attributes %1").arg(store.packetAttributes));
        for (const FieldDef &def : store.fields) {
            line(indent, columnText(def));
            for (const PacketProperty &p : def.properties)
                line(indent + 4, QStringLiteral("property ") + propertyText(p));
        }
        for (const PacketProperty &p : store.packetProperties)
            line(indent, QStringLiteral("packet property ") + propertyText(p));
        // Follows the row list in natural, not the physical storage; the parser fills that list
        // again in text order.
        for (RowId r : store.natural) {
            line(indent, QStringLiteral("row"));
            for (int c = 0; c < store.fields.size(); ++c)
                writeCell(store, c, r, indent + 4, depth);
        }
    }

private:
    void line(int indent, const QString &s)
    {
        text += QString(indent, QLatin1Char(' '));
        text += s;
        text += QLatin1Char('\n');
    }

    // Settings that are zero or false are left out, so the parser relies on the defaults of a
    // fresh FieldDef for them. The size must stay directly after the type, the one place where
    // parseColumn looks for it.
    static QString columnText(const FieldDef &def)
    {
        QString s = QStringLiteral("column ") + nameText(def.name) + QLatin1Char(' ') + fieldTypeName(def.type);
        if (def.size != 0)
            s += QLatin1Char(' ') + QString::number(def.size);
        if (def.prefixWidth != 0)
            s += QStringLiteral(" prefix ") + QString::number(def.prefixWidth);
        if (def.required)
            s += QStringLiteral(" required");
        if (def.readOnly)
            s += QStringLiteral(" readonly");
        if (def.fixedChar)
            s += QStringLiteral(" fixedchar");
        if (def.extraAttributes != 0)
            s += QStringLiteral(" attributes ") + hex4(def.extraAttributes);
        return s;
    }

    void writeCell(const TableStore &store, int c, RowId r, int indent, int depth)
    {
        const FieldDef &def = store.fields.at(c);
        const Column &col = *store.columns[std::size_t(c)];
        const QString head = nameText(def.name) + QStringLiteral(" = ");
        // Tested before the type so that no stored value is read for a null field.
        if (col.isNull(r)) {
            line(indent, head + QStringLiteral("null"));
            return;
        }
        switch (def.type) {
        case FieldType::Int8:
            line(indent, head + QString::number(numeric<qint8>(col).get(r)));
            return;
        case FieldType::Int16:
            line(indent, head + QString::number(numeric<qint16>(col).get(r)));
            return;
        case FieldType::Int32:
        case FieldType::AutoInc:
            line(indent, head + QString::number(numeric<qint32>(col).get(r)));
            return;
        case FieldType::Int64:
            line(indent, head + QString::number(numeric<qint64>(col).get(r)));
            return;
        case FieldType::UInt8:
            line(indent, head + QString::number(numeric<quint8>(col).get(r)));
            return;
        case FieldType::UInt16:
            line(indent, head + QString::number(numeric<quint16>(col).get(r)));
            return;
        case FieldType::Boolean: {
            line(indent, head + (numeric<quint8>(col).get(r) ? QStringLiteral("true") : QStringLiteral("false")));
            return;
        }
        case FieldType::Float:
            line(indent, head + formatDouble(numeric<double>(col).get(r)));
            return;
        case FieldType::DateTime:
            line(indent, head + formatDateTime(numeric<double>(col).get(r)));
            return;
        case FieldType::String:
        case FieldType::Memo:
            line(indent, head + quoteBytes(static_cast<const BytesColumn &>(col).bytes(r)));
            return;
        case FieldType::WideString:
        case FieldType::WideMemo:
            line(indent, head + quoteWide(static_cast<const WideColumn &>(col).get(r)));
            return;
        case FieldType::Blob: {
            const QByteArray bytes = static_cast<const BytesColumn &>(col).bytes(r);
            // The outer packet has depth 0, so blocks are opened down to depth 8. Blobs found
            // inside that deepest block print as hex without a decoding attempt.
            if (depth < kMaxNesting) {
                if (std::shared_ptr<TableStore> nested = asNestedPacket(bytes)) {
                    line(indent, head + QStringLiteral("packet {"));
                    writeStore(*nested, indent + 4, depth + 1);
                    line(indent, QStringLiteral("}"));
                    return;
                }
            }
            line(indent, head + hexLiteral(bytes));
            return;
        }
        }
    }

    // A blob prints as a nested block only when its bytes are a packet that writes back
    // to exactly the same bytes; anything else stays hex so that nothing is lost.
    static std::shared_ptr<TableStore> asNestedPacket(const QByteArray &bytes)
    {
        // A cheap test that sorts out most ordinary blobs before a full decode, and the size check
        // keeps memcmp within the data.
        if (bytes.size() < kPacketHeaderSize || std::memcmp(bytes.constData(), kPacketSignature, 4) != 0)
            return nullptr;
        try {
            std::shared_ptr<TableStore> store = readPacket(bytes);
            // Encoding again and comparing is what proves that the text form is lossless. A blob
            // that merely starts like a packet makes readPacket throw, which simply means hex.
            if (writePacket(*store) == bytes)
                return store;
        } catch (const std::exception &) {
        }
        return nullptr;
    }
};

// ---------------------------------------------------------------- text to values

struct Token {
    // A string fills both bytes and wide, because the tokenizer does not know which kind of column
    // or property will take it. The consumer picks the form it needs.
    enum Kind { Word, String, Hex, Punct } kind = Word;
    QString text;          // a word or punctuation as written
    QByteArray bytes;      // a string as 8-bit text, or the bytes of a hex literal
    QString wide;          // a string as UTF-16 text
    bool wideOnly = false; // the string holds a \u escape, which 8-bit text cannot take
};

// Carries no position. textToPacket adds the line from the parser's state when it catches the
// error, so that state must still point at the offending line when this is thrown.
struct ParseError {
    QString message;
};

// Being noreturn, it can end functions and branches that would otherwise have to return a value.
[[noreturn]] void fail(const QString &message)
{
    throw ParseError{message};
}

// Accepts both cases and returns -1 for anything else, which callers must test before using the
// result.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Expects i on the first digit and leaves it after the last. The end of the line counts as a bad
// digit, so an escape that is cut short fails and nothing is read out of range.
uint readHexEscape(const QString &s, qsizetype &i, int digits)
{
    uint v = 0;
    for (int k = 0; k < digits; ++k, ++i) {
        const int h = i < s.size() ? hexValue(s.at(i)) : -1;
        if (h < 0)
            fail(QStringLiteral("\\%1 needs exactly %2 hex digits")
                     .arg(digits == 2 ? QLatin1Char('x') : QLatin1Char('u'))
                     .arg(digits));
        v = v * 16 + uint(h);
    }
    return v;
}

// Expects i on the opening quote and leaves it after the closing one. The 8-bit and the wide
// version grow side by side, so each branch has to serve both or mark the token as wideOnly.
Token readString(const QString &s, qsizetype &i)
{
    Token t;
    t.kind = Token::String;
    ++i; // opening quote
    while (true) {
        if (i >= s.size())
            fail(QStringLiteral("unterminated string"));
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            ++i;
            return t;
        }
        // Copies a whole run up to the next quote or backslash. Converting it in one piece keeps
        // surrogate pairs together; converted one by one, the halves would not yield valid UTF-8.
        if (c != QLatin1Char('\\')) {
            qsizetype end = i;
            while (end < s.size() && s.at(end) != QLatin1Char('"') && s.at(end) != QLatin1Char('\\'))
                ++end;
            const QStringView run = QStringView(s).mid(i, end - i);
            t.wide += run;
            t.bytes += run.toUtf8();
            i = end;
            continue;
        }
        // A backslash as the last character of the line has nothing to escape and also means the
        // closing quote is missing.
        if (++i >= s.size())
            fail(QStringLiteral("unterminated string"));
        const QChar e = s.at(i++);
        char plain = 0;
        switch (e.unicode()) {
        case '\\':
            plain = '\\';
            break;
        case '"':
            plain = '"';
            break;
        case 'r':
            plain = '\r';
            break;
        case 'n':
            plain = '\n';
            break;
        case 't':
            plain = '\t';
            break;
        case 'x': {
            // Adds one byte and one code unit of equal value: \xE9 is byte E9 in 8-bit text and é
            // in wide text. A typed é gives the two bytes C3 A9 instead.
            const uint v = readHexEscape(s, i, 2);
            t.bytes += char(v);
            t.wide += QChar(char16_t(v));
            // Continues the outer loop and so skips the code after the switch, which appends the
            // single-character escapes.
            continue;
        }
        case 'u': {
            // Nothing is added to bytes, so wideOnly has to be set; 8-bit consumers test it, as
            // the character would otherwise vanish silently.
            const uint v = readHexEscape(s, i, 4);
            t.wide += QChar(char16_t(v));
            t.wideOnly = true;
            continue;
        }
        default:
            fail(QStringLiteral("unknown escape \\%1 in a string").arg(e));
        }
        t.bytes += plain;
        t.wide += QLatin1Char(plain);
    }
}

// Expects i on the x and leaves it after the closing quote. Digits must follow one another without
// spaces or separators, in pairs, in either case.
Token readHex(const QString &s, qsizetype &i)
{
    Token t;
    t.kind = Token::Hex;
    i += 2; // x"
    const qsizetype start = i;
    while (i < s.size() && s.at(i) != QLatin1Char('"'))
        ++i;
    if (i >= s.size())
        fail(QStringLiteral("unterminated hex bytes"));
    const QStringView digits = QStringView(s).mid(start, i - start);
    ++i;
    if (digits.size() % 2 != 0)
        fail(QStringLiteral("hex bytes need an even number of digits"));
    t.bytes.reserve(digits.size() / 2);
    for (qsizetype k = 0; k < digits.size(); k += 2) {
        const int hi = hexValue(digits[k]), lo = hexValue(digits[k + 1]);
        if (hi < 0 || lo < 0)
            fail(QStringLiteral("'%1' is not a hex digit").arg(hi < 0 ? digits[k] : digits[k + 1]));
        t.bytes += char(hi * 16 + lo);
    }
    return t;
}

// Words run up to a space, a quote or punctuation, so 2024-05-01T13:45:00 and bits:0x1F stay whole
// while a=1 splits into three tokens. A # has no meaning here; comment lines are dropped by
// nextLine.
QList<Token> tokenize(const QString &s)
{
    static const QString punct = QStringLiteral("=[],{}");
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            tokens << readString(s, i);
        } else if (c == QLatin1Char('x') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
            // The x counts as a hex prefix only at the start of a token with a quote right behind
            // it, so a field named x still reads as a word.
            tokens << readHex(s, i);
        } else if (punct.contains(c)) {
            tokens << Token{Token::Punct, QString(c), {}, {}, false};
            ++i;
        } else {
            const qsizetype start = i;
            while (i < s.size() && !s.at(i).isSpace() && s.at(i) != QLatin1Char('"') && !punct.contains(s.at(i)))
                ++i;
            tokens << Token{Token::Word, s.mid(start, i - start), {}, {}, false};
        }
    }
    return tokens;
}

// A cursor over the tokens of one line. References returned by take and peek point into the line's
// own list and are valid as long as the Line lives.
class Line {
public:
    explicit Line(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    // Gives null beyond the last token, so callers can look ahead without checking the length
    // first.
    const Token *peek(int ahead = 0) const
    {
        return m_pos + ahead < m_tokens.size() ? &m_tokens.at(m_pos + ahead) : nullptr;
    }
    // Ignores case and does not match quoted strings, so "null" in quotes is text while a bare
    // null is the keyword.
    bool peekIs(const char *word, int ahead = 0) const
    {
        const Token *t = peek(ahead);
        return t && (t->kind == Token::Word || t->kind == Token::Punct) &&
               t->text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    // The description passed as what begins the error message, so it should read well before
    // "expected".
    const Token &take(const char *what)
    {
        if (atEnd())
            fail(QStringLiteral("%1 expected at the end of the line").arg(QLatin1String(what)));
        return m_tokens.at(m_pos++);
    }
    QString word(const char *what)
    {
        const Token &t = take(what);
        if (t.kind != Token::Word)
            fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        return t.text;
    }
    void expect(const char *word)
    {
        if (!peekIs(word))
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(word)));
        ++m_pos;
    }
    // Catches leftovers after a complete statement. Parsing code has to call it after the last
    // value, or extra tokens would go unnoticed.
    void end()
    {
        if (!atEnd())
            fail(QStringLiteral("unexpected '%1' at the end of the line").arg(describe(m_tokens.at(m_pos))));
    }
    // Strings and hex literals have an empty text, so their kind is named instead.
    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Token::String:
            return QStringLiteral("string");
        case Token::Hex:
            return QStringLiteral("hex bytes");
        default:
            return t.text;
        }
    }

private:
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
};

QString takeName(Line &line, const char *what)
{
    const Token &t = line.take(what);
    if (t.kind == Token::Word)
        return t.text;
    if (t.kind == Token::String)
        return t.wide;
    fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
}

QByteArray takeByteName(Line &line, const char *what)
{
    const Token &t = line.take(what);
    if (t.kind == Token::Word) {
        if (!isIdentifier(t.text))
            fail(QStringLiteral("write the name '%1' in quotes").arg(t.text));
        return t.text.toLatin1();
    }
    if (t.kind == Token::String && !t.wideOnly)
        return t.bytes;
    fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
}

// Integers in decimal, or hex with 0x; the range check is the caller's.
bool parseInteger(const QString &w, qint64 &sv, quint64 &uv, bool &negative)
{
    // Stays false for a word that fits neither form. Requiring a digit first in the decimal case
    // keeps out a second sign, as in --5.
    bool ok = false;
    negative = w.startsWith(QLatin1Char('-'));
    const QStringView body = negative ? QStringView(w).mid(1) : QStringView(w);
    if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        uv = body.mid(2).toULongLong(&ok, 16);
    else if (!body.isEmpty() && body.front().isDigit())
        uv = body.toULongLong(&ok, 10);
    if (!ok)
        return false;
    if (negative) {
        // One more than the largest positive value is allowed, since -9223372036854775808 has no
        // positive counterpart.
        if (uv > quint64(std::numeric_limits<qint64>::max()) + 1)
            return false;
        // Negating in unsigned arithmetic avoids signed overflow for that smallest value.
        sv = qint64(0 - uv);
    } else {
        // Wraps for values above the signed maximum, so callers have to compare uv, not sv, when
        // the number is not negative.
        sv = qint64(uv);
    }
    return true;
}

// Positive numbers are checked through uv: 18446744073709551615 would appear in sv as -1 and pass
// for a small value. max must not be negative, because it is compared as unsigned.
qint64 takeSigned(Line &line, const char *what, qint64 min, qint64 max)
{
    const QString w = line.word(what);
    qint64 sv = 0;
    quint64 uv = 0;
    bool negative = false;
    if (!parseInteger(w, sv, uv, negative) || (!negative && uv > quint64(max)) || (negative && sv < min))
        fail(QStringLiteral("'%1' is not %2 (%3 to %4)").arg(w, QLatin1String(what)).arg(min).arg(max));
    return sv;
}

// uv holds the magnitude, so without the sign test -5 would be taken as 5. -0 is accepted as zero.
quint64 takeUnsigned(Line &line, const char *what, quint64 max)
{
    const QString w = line.word(what);
    qint64 sv = 0;
    quint64 uv = 0;
    bool negative = false;
    if (!parseInteger(w, sv, uv, negative) || (negative && uv != 0) || uv > max)
        fail(QStringLiteral("'%1' is not %2 (0 to %3)").arg(w, QLatin1String(what)).arg(max));
    return uv;
}

// Width 8 is a special case because shifting a 64-bit value by 64 is undefined. Width 2 gives
// 65536 - 1 = 65535.
quint64 maxUnsigned(int width)
{
    return width == 8 ? ~quint64(0) : (quint64(1) << (8 * width)) - 1;
}
// Dropping the top bit leaves the largest positive value: 255 becomes 127 for one byte.
qint64 maxSigned(int width)
{
    return qint64(maxUnsigned(width) >> 1);
}
// Starts from the negated maximum so that width 8 does not overflow; one byte gives -127 - 1 =
// -128.
qint64 minSigned(int width)
{
    return -maxSigned(width) - 1;
}

// Reads what formatDouble writes: decimal numbers, inf, -inf and bit patterns.
double parseDouble(const QString &w)
{
    if (w == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (w == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    if (w.startsWith(QLatin1String("bits:"))) {
        bool ok = false;
        const QStringView digits = QStringView(w).mid(5);
        // Without the 0x prefix ok remains false, so the pattern is refused below.
        const quint64 bits =
            digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? digits.mid(2).toULongLong(&ok, 16) : 0;
        if (!ok)
            fail(QStringLiteral("'%1' is not a bit pattern like bits:0x7FF8000000000000").arg(w));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // The C locale uses a point as decimal sign whatever the system settings are. QString::number
    // writes the same way.
    bool ok = false;
    const double d = QLocale::c().toDouble(w, &ok);
    // The C locale also reads "nan"; a NaN is written with its bits so the payload survives.
    if (!ok || std::isnan(d) || std::isinf(d))
        fail(QStringLiteral("'%1' is not a number").arg(w));
    return d;
}

// The reverse of formatDateTime. The ms: prefix takes any number parseDouble knows, while a bits:
// word is passed on with its prefix because parseDouble expects it.
double parseDateTime(const QString &w)
{
    if (w.startsWith(QLatin1String("ms:")))
        return parseDouble(w.mid(3));
    if (w.startsWith(QLatin1String("bits:")))
        return parseDouble(w);
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{3}))?$"));
    const QRegularExpressionMatch m = iso.match(w);
    // Without a match the date is invalid and the captures are empty, reading as 0, so one test
    // below covers both a wrong pattern and an impossible date.
    const QDate date =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    const int h = m.captured(4).toInt(), min = m.captured(5).toInt(), sec = m.captured(6).toInt();
    // QDate refuses days such as 2024-02-30 and also year 0000, so a date that passes never lies
    // before the epoch.
    if (!date.isValid() || h > 23 || min > 59 || sec > 59)
        fail(QStringLiteral("'%1' is not a date and time like 2024-05-01T13:45:00.250 or ms:123.5").arg(w));
    // Adds up what formatDateTime split: 0001-01-02T01:01:01.250 gives 86400000 + 3661000 + 250 =
    // 90061250. A missing fraction is an empty capture and counts as 0.
    const qint64 ms = epochDate().daysTo(date) * kMsPerDay + ((h * 60 + min) * 60 + sec) * 1000 + m.captured(7).toInt();
    return double(ms);
}

// Writes each code unit with its low byte first on any host. Surrogates pass through unchanged,
// and the terminator is the caller's to add.
QByteArray utf16le(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s)
        appendLE(out, c.unicode(), 2);
    return out;
}

// Reads what propertyText prints, once the leading keyword has been taken. Type and length come
// before the value because they decide how it is read and encoded.
PacketProperty parseProperty(Line &line)
{
    PacketProperty p;
    p.name = takeByteName(line, "a property name");
    line.expect("type");
    p.valueType = quint16(takeUnsigned(line, "a value type", 0xFFFF));
    line.expect("length");
    p.valueLength = quint16(takeUnsigned(line, "a value length", 0xFFFF));
    line.expect("=");
    const int len = p.valueLength;
    const quint16 base = p.valueType & 0x3F;
    // Raw bytes are stored as given, with no check against type or length. This lets values whose
    // bytes contradict their own header pass through the text unchanged.
    if (line.peekIs("raw")) {
        line.take("raw");
        const Token &t = line.take("hex bytes");
        if (t.kind != Token::Hex)
            fail(QStringLiteral("raw needs hex bytes like x\"0A00\""));
        p.value = t.bytes;
        line.end();
        return p;
    }
    // Always throws, so code after a call can count on the width it tested.
    const auto needRaw = [] { fail(QStringLiteral("this value type and length need the raw form: raw x\"...\"")); };
    if (p.valueType & kTypeArray) {
        if ((p.valueType & kTypeVarying) || (base != kTypeSigned && base != kTypeUnsigned) || !isIntWidth(len))
            needRaw();
        line.expect("[");
        QByteArray elems;
        quint32 count = 0;
        // An empty list is allowed and yields a count of zero. A comma is demanded before each
        // element but the first, so a trailing comma fails when the next element is read.
        while (!line.peekIs("]")) {
            if (count > 0)
                line.expect(",");
            if (base == kTypeSigned)
                appendLE(elems, quint64(takeSigned(line, "an array element", minSigned(len), maxSigned(len))), len);
            else
                appendLE(elems, takeUnsigned(line, "an array element", maxUnsigned(len)), len);
            ++count;
        }
        line.expect("]");
        // The count goes in front of the elements but is known only after them, hence the separate
        // buffer. [1, 2] with 2-byte elements becomes 02 00 00 00 01 00 02 00.
        appendLE(p.value, count, 4);
        p.value += elems;
    } else if (p.valueType & kTypeVarying) {
        if (len != 1 && len != 2 && len != 4)
            needRaw();
        const Token &t = line.take("a value");
        QByteArray data;
        // Puts back the terminator the text form leaves out. It counts towards the length: "AB"
        // with a 1-byte prefix becomes 03 41 42 00.
        if (base == kTypeString && t.kind == Token::String && !t.wideOnly)
            data = t.bytes + '\0';
        else if (base == kTypeWideString && t.kind == Token::String)
            data = utf16le(t.wide) + QByteArray(2, '\0');
        else if (base == kTypeBytes && t.kind == Token::Hex)
            data = t.bytes;
        else
            fail(base == kTypeBytes ? QStringLiteral("hex bytes expected")
                                    : QStringLiteral("a quoted string expected"));
        // Since the terminator is included, a 1-byte prefix leaves room for 254 bytes of 8-bit
        // text.
        if (quint64(data.size()) > maxUnsigned(len))
            fail(QStringLiteral("the value is too long for a length prefix of %1 bytes").arg(len));
        appendLE(p.value, quint64(data.size()), len);
        p.value += data;
    } else {
        switch (base) {
        case kTypeSigned:
            if (!isIntWidth(len))
                needRaw();
            appendLE(p.value, quint64(takeSigned(line, "an integer", minSigned(len), maxSigned(len))), len);
            break;
        case kTypeUnsigned:
            if (!isIntWidth(len))
                needRaw();
            appendLE(p.value, takeUnsigned(line, "an unsigned integer", maxUnsigned(len)), len);
            break;
        case kTypeBoolean: {
            if (len != 1 && len != 2 && len != 4)
                needRaw();
            if (!line.peekIs("true") && !line.peekIs("false"))
                fail(QStringLiteral("true or false expected"));
            // The word is examined before take moves past it.
            appendLE(p.value, line.peekIs("true") ? 1 : 0, len);
            line.take("true or false");
            break;
        }
        case kTypeFloat: {
            if (len != 8)
                needRaw();
            double d = parseDouble(line.word("a number"));
            d = qToLittleEndian(d);
            p.value = QByteArray(reinterpret_cast<const char *>(&d), 8);
            break;
        }
        default:
            needRaw();
        }
    }
    line.end();
    return p;
}

// Uses the names from fieldTypeName, so both directions share one spelling. The loop relies on the
// enum running without gaps from 0 to Blob as its last value; a type added after Blob would not be
// found.
FieldType parseFieldType(const QString &w)
{
    for (int i = 0; i <= int(FieldType::Blob); ++i) {
        if (w.compare(fieldTypeName(FieldType(i)), Qt::CaseInsensitive) == 0)
            return FieldType(i);
    }
    fail(QStringLiteral("unknown column type '%1'").arg(w));
}

// Reads what columnText writes. Properties are not part of this line; they follow on lines of
// their own and are attached by parseStore.
FieldDef parseColumn(Line &line)
{
    FieldDef def;
    def.name = takeName(line, "a column name");
    if (def.name.isEmpty())
        fail(QStringLiteral("a column needs a name"));
    def.type = parseFieldType(line.word("a column type"));
    // The size is optional and recognised by its leading digit, so the next word can be an
    // attribute right away.
    if (const Token *t = line.peek(); t && t->kind == Token::Word && !t->text.isEmpty() && t->text.front().isDigit())
        def.size = int(takeUnsigned(line, "a size", 0xFFFF));
    while (!line.atEnd()) {
        const QString w = line.word("a column attribute").toLower();
        if (w == QLatin1String("prefix")) {
            def.prefixWidth = quint16(takeUnsigned(line, "a prefix width", 0xFFFF));
        } else if (w == QLatin1String("required")) {
            def.required = true;
        } else if (w == QLatin1String("readonly")) {
            def.readOnly = true;
        } else if (w == QLatin1String("fixedchar")) {
            def.fixedChar = true;
        } else if (w == QLatin1String("attributes")) {
            // The bits that have their own flags move into those flags and are masked out of the
            // rest, so each is held in one place. A flag already set by a word stays set when its
            // bit is 0.
            const quint16 bits = quint16(takeUnsigned(line, "attribute bits", 0xFFFF));
            def.required = def.required || (bits & kAttrRequired);
            def.readOnly = def.readOnly || (bits & kAttrReadOnly);
            def.extraAttributes = bits & ~(kAttrRequired | kAttrReadOnly);
        } else {
            fail(QStringLiteral("unknown column attribute '%1'").arg(w));
        }
    }
    return def;
}

// Gives nothing unless the property is a single integer whose bytes match its length, so callers
// can treat odd properties as absent.
std::optional<qint64> fixedIntegerValue(const PacketProperty &p)
{
    const quint16 base = p.valueType & 0x3F;
    if ((p.valueType & (kTypeArray | kTypeVarying)) || (base != kTypeSigned && base != kTypeUnsigned) ||
        !isIntWidth(p.valueLength) || p.value.size() != p.valueLength)
        return std::nullopt;
    if (base == kTypeSigned)
        return readSignedLE(p.value.constData(), p.valueLength);
    const quint64 v = readUnsignedLE(p.value.constData(), p.valueLength);
    // Unsigned values above the signed maximum are capped rather than wrapped, so they still count
    // as too large instead of turning negative.
    return qint64(std::min(v, quint64(std::numeric_limits<qint64>::max())));
}

// Keeps the column's own fields in step with properties written out in full, so that the
// table the writer sees matches the one the reader would make from the same packet.
void checkColumnProperties(FieldDef &def)
{
    // This runs again over all properties each time one is added, so repeating it must do no harm:
    // a size taken from WIDTH earlier is simply found equal.
    for (const PacketProperty &p : def.properties) {
        if (p.name == "WIDTH") {
            const std::optional<qint64> width = fixedIntegerValue(p);
            // A width that is unreadable or does not fit an int has no effect on the size; the
            // property itself is kept.
            if (!width || *width < 0 || *width > std::numeric_limits<int>::max())
                continue;
            // Size 0 means none was written, so WIDTH 20 sets it to 20. With a written size of 10
            // the two contradict each other and parsing stops.
            if (def.size == 0)
                def.size = int(*width);
            else if (def.size != *width)
                fail(QStringLiteral("WIDTH %1 differs from the column's size %2").arg(*width).arg(def.size));
        } else if (p.name == "SUBTYPE" && (p.valueType & 0x3F) == kTypeString && p.value.contains("FixedChar")) {
            def.fixedChar = true;
        }
    }
}

// T is deduced from the argument, so the casts at the call sites choose the column class. An
// argument of the wrong type would compile and cast the column to the wrong class.
template <typename T> void setNumeric(Column &c, RowId r, T v)
{
    static_cast<NumericColumn<T> &>(c).set(r, v);
}

// Keeps the lines and one read position that is shared by all nesting levels. A nested parseStore
// goes on where the outer one stopped, and the outer one resumes after the closing brace.
class TextParser {
public:
    explicit TextParser(const QString &text)
    {
        m_lines = text.split(QLatin1Char('\n'));
        // Removes the carriage return that splitting at \n leaves behind in text with \r\n line
        // ends.
        for (QString &l : m_lines) {
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        }
    }

    // Counts from 1 for messages. After the last line the position equals the number of lines, so
    // the result is capped to name a line that exists.
    int lineNumber() const { return int(std::min<qsizetype>(m_current + 1, m_lines.size())); }

    // Parses up to the end of the text, or for a nested packet (depth > 0) up to its '}'.
    std::shared_ptr<TableStore> parseStore(int depth, int openedAt = 0)
    {
        // Changes to Rows at the first row and never back; from then on only rows, field values
        // and a closing brace are accepted.
        enum class Stage { Columns, Rows } stage = Stage::Columns;
        QList<FieldDef> defs;
        // Applies when the text has no 'packet attributes' line.
        quint32 attributes = 3;
        QList<PacketProperty> packetProps;
        // Created late, because its columns are built from defs and the definitions must be
        // complete by then.
        std::shared_ptr<TableStore> store;
        std::optional<RowId> row;
        // One flag per column, cleared for each row, to detect a field that is given twice.
        std::vector<bool> assigned;

        // Runs once per packet: at the first row, or after the loop when there are none.
        const auto openStore = [&] {
            store = std::make_shared<TableStore>(defs);
            store->packetAttributes = attributes;
            store->packetProperties = packetProps;
            // The writer stores the table's next auto-increment value in this property.
            for (const PacketProperty &p : packetProps) {
                if (p.name.compare("AUTOINCVALUE", Qt::CaseInsensitive) == 0) {
                    // Brings the number into 32 bits by clamping, not wrapping. The first property
                    // with this name ends the search even if it holds no usable integer.
                    if (const std::optional<qint64> v = fixedIntegerValue(p))
                        store->autoIncValue = std::int32_t(std::clamp<qint64>(
                            *v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
                    break;
                }
            }
        };
        // Adds the open row to the visible order once it is complete. Does nothing when no row is
        // open, so it can run before the first row and at the end alike.
        const auto finishRow = [&] {
            if (row)
                store->natural.push_back(*row);
            row.reset();
        };

        while (nextLine()) {
            Line line(tokenize(m_lines.at(m_current)));
            if (line.atEnd())
                continue;
            if (line.peekIs("}") && !line.peekIs("=", 1)) {
                line.take("}");
                line.end();
                if (depth == 0)
                    fail(QStringLiteral("'}' without a nested packet to close"));
                break;
            }
            // An = as second token marks a field value. Testing this before the keywords lets
            // columns be named row, column or packet: row = 5 sets a field.
            if (line.peekIs("=", 1)) {
                if (!row)
                    fail(QStringLiteral("a field value belongs in a row; write 'row' first"));
                parseAssignment(line, *store, *row, assigned, depth);
                continue;
            }
            const QString keyword = line.word("a keyword").toLower();
            if (keyword == QLatin1String("row")) {
                line.end();
                if (!store)
                    openStore();
                stage = Stage::Rows;
                // The previous row has to be recorded before the variable is overwritten with the
                // new one.
                finishRow();
                row = store->addPhysicalRow();
                store->rowState[*row] = RowState::Live;
                assigned.assign(std::size_t(defs.size()), false);
            } else if (stage == Stage::Rows) {
                fail(QStringLiteral("'%1' cannot follow the rows").arg(keyword));
            } else if (keyword == QLatin1String("column")) {
                if (!packetProps.isEmpty())
                    fail(QStringLiteral("columns come before the packet properties"));
                FieldDef def = parseColumn(line);
                // Names that differ only in case count as duplicates, so Name and NAME cannot both
                // be columns.
                for (const FieldDef &other : std::as_const(defs)) {
                    if (other.name.compare(def.name, Qt::CaseInsensitive) == 0)
                        fail(QStringLiteral("column '%1' is defined twice").arg(def.name));
                }
                defs << def;
            } else if (keyword == QLatin1String("property")) {
                if (defs.isEmpty() || !packetProps.isEmpty())
                    fail(QStringLiteral("a column property follows its column; "
                                        "write 'packet property' for the packet's own"));
                defs.last().properties << parseProperty(line);
                // Checked at once rather than after the last property, so that an error names the
                // line of the property that caused it.
                checkColumnProperties(defs.last());
            } else if (keyword == QLatin1String("packet")) {
                const QString what = line.word("'attributes' or 'property'").toLower();
                if (what == QLatin1String("attributes")) {
                    attributes = quint32(takeUnsigned(line, "packet attributes", 0xFFFFFFFF));
                    line.end();
                } else if (what == QLatin1String("property")) {
                    packetProps << parseProperty(line);
                } else {
                    fail(QStringLiteral("'packet attributes' or 'packet property' expected"));
                }
            } else {
                fail(QStringLiteral("unknown keyword '%1'").arg(keyword));
            }
        }
        // A closing brace leaves the loop with the position still on its line, so a position past
        // the end means the brace never came. The position goes back to the opening line,
        // converted from 1-based to 0-based, so that the message points there.
        if (depth > 0 && m_current >= m_lines.size()) {
            m_current = openedAt - 1;
            fail(QStringLiteral("the nested packet that starts here is not closed with '}'"));
        }
        // A packet without rows still needs a store that carries its columns and properties.
        if (!store)
            openStore();
        finishRow();
        return store;
    }

    // True while lines remain; moves to the next one.
    bool nextLine()
    {
        ++m_current;
        while (m_current < m_lines.size()) {
            // Only a # at the start of a line, after spaces, makes a comment; elsewhere it belongs
            // to a word or string.
            const QStringView l = QStringView(m_lines.at(m_current)).trimmed();
            if (!l.isEmpty() && !l.startsWith(QLatin1Char('#')))
                return true;
            ++m_current;
        }
        return false;
    }

private:
    // Sets one field of the open row. Fields the text does not mention keep the state
    // addPhysicalRow gave them. For a nested packet this reads on through the following lines up
    // to the closing brace.
    void parseAssignment(Line &line, TableStore &store, RowId row, std::vector<bool> &assigned, int depth)
    {
        const QString name = takeName(line, "a field name");
        line.expect("=");
        const int c = store.fieldIndex(name);
        if (c < 0)
            fail(QStringLiteral("no column named '%1'").arg(name));
        if (assigned[std::size_t(c)])
            fail(QStringLiteral("field '%1' is given twice in this row").arg(name));
        assigned[std::size_t(c)] = true;
        const FieldDef &def = store.fields.at(c);
        Column &col = *store.columns[std::size_t(c)];
        if (line.peekIs("null")) {
            line.take("null");
            line.end();
            col.setNull(row, true);
            return;
        }
        switch (def.type) {
        case FieldType::Int8:
            setNumeric(col, row, qint8(takeSigned(line, "an int8", -128, 127)));
            break;
        case FieldType::Int16:
            setNumeric(col, row, qint16(takeSigned(line, "an int16", -32768, 32767)));
            break;
        case FieldType::Int32:
        case FieldType::AutoInc:
            setNumeric(col, row, qint32(takeSigned(line, "an int32", minSigned(4), maxSigned(4))));
            break;
        case FieldType::Int64:
            setNumeric(col, row, takeSigned(line, "an int64", minSigned(8), maxSigned(8)));
            break;
        case FieldType::UInt8:
            setNumeric(col, row, quint8(takeUnsigned(line, "a uint8", 0xFF)));
            break;
        case FieldType::UInt16:
            setNumeric(col, row, quint16(takeUnsigned(line, "a uint16", 0xFFFF)));
            break;
        case FieldType::Boolean: {
            if (!line.peekIs("true") && !line.peekIs("false"))
                fail(QStringLiteral("true or false expected"));
            // The cast selects the quint8 column that stores booleans; a plain bool would deduce a
            // different column class.
            setNumeric(col, row, quint8(line.peekIs("true")));
            line.take("true or false");
            break;
        }
        case FieldType::Float:
            setNumeric(col, row, parseDouble(line.word("a number")));
            break;
        case FieldType::DateTime:
            setNumeric(col, row, parseDateTime(line.word("a date and time")));
            break;
        case FieldType::String:
        case FieldType::Memo: {
            const Token &t = line.take("a string");
            // Tested first to give a helpful message. Hex literals are accepted as well as quoted
            // text, since both supply bytes.
            if (t.kind == Token::String && t.wideOnly)
                fail(QStringLiteral("\\u escapes belong to wide text; write 8-bit bytes as \\xHH"));
            if (t.kind != Token::String && t.kind != Token::Hex)
                fail(QStringLiteral("a quoted string expected"));
            checkPrefix(def, t.bytes.size());
            static_cast<BytesColumn &>(col).set(row, t.bytes);
            break;
        }
        case FieldType::WideString:
        case FieldType::WideMemo: {
            const Token &t = line.take("a string");
            if (t.kind != Token::String)
                fail(QStringLiteral("a quoted string expected"));
            // The prefix counts bytes, and each UTF-16 unit takes two.
            checkPrefix(def, t.wide.size() * 2);
            static_cast<WideColumn &>(col).set(row, t.wide);
            break;
        }
        case FieldType::Blob: {
            const Token &t = line.take("hex bytes or 'packet {'");
            if (t.kind == Token::Hex) {
                static_cast<BytesColumn &>(col).set(row, t.bytes);
            } else if (t.kind == Token::Word && t.text == QLatin1String("packet")) {
                line.expect("{");
                line.end();
                // The same limit the writer uses: a block inside depth 8 would have depth 9 and is
                // refused.
                if (depth + 1 > kMaxNesting)
                    fail(QStringLiteral("packets nest at most %1 deep").arg(kMaxNesting));
                // Taken before the recursion, which moves the read position to the end of the
                // nested block.
                const int start = lineNumber();
                std::shared_ptr<TableStore> nested = parseStore(depth + 1, start);
                try {
                    // The column holds encoded bytes, not the nested store, so the inner packet is
                    // written out here before the outer one.
                    static_cast<BytesColumn &>(col).set(row, writePacket(*nested));
                } catch (const DataSetError &e) {
                    // Moves the position back to the opening line, since the problem concerns the
                    // whole block and not its last line.
                    m_current = start - 1;
                    fail(QStringLiteral("the nested packet cannot be written: %1").arg(e.message()));
                }
                return;
            } else {
                fail(QStringLiteral("hex bytes like x\"00ff\" or 'packet {' expected"));
            }
            break;
        }
        }
        line.end();
    }

    // With a 1-byte prefix 255 bytes pass and 256 fail; other prefix widths are not checked here.
    // Testing during parsing ties the error to the line of the value, which is no longer known
    // when the packet is written.
    static void checkPrefix(const FieldDef &def, qsizetype bytes)
    {
        const int prefix = packetFieldLength(def);
        if ((prefix == 1 || prefix == 2) && quint64(bytes) > maxUnsigned(prefix))
            fail(QStringLiteral("%1 bytes do not fit a length prefix of %2 bytes").arg(bytes).arg(prefix));
    }

    QStringList m_lines;
    // Zero-based index of the current line, -1 before the first. Error messages depend on it, so
    // code that reports a problem with an earlier line sets it back first.
    int m_current = -1;
};

} // namespace

// Exceptions from readPacket for an undecodable packet pass to the caller as they are.
QString packetToText(const QByteArray &packet)
{
    const std::shared_ptr<TableStore> store = readPacket(packet);
    TextWriter writer;
    writer.writeStore(*store, 0, 0);
    return writer.text;
}

QByteArray textToPacket(const QString &text)
{
    // Declared outside the try block because the handlers ask it for the line where parsing
    // stopped.
    TextParser parser(text);
    std::shared_ptr<TableStore> store;
    try {
        store = parser.parseStore(0);
    } catch (const ParseError &e) {
        throw DataSetError(QStringLiteral("line %1: %2").arg(parser.lineNumber()).arg(e.message));
    } catch (const DataSetError &e) {
        // Table code called during parsing may throw this type itself; wrapping it adds the line
        // number that it lacks.
        throw DataSetError(QStringLiteral("line %1: %2").arg(parser.lineNumber()).arg(e.message()));
    }
    // Stands outside the try block, so errors from encoding the whole table carry no line number,
    // which would only name the last line read.
    return writePacket(*store);
}

} // namespace kv::dataset
