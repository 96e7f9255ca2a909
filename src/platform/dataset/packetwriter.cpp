/*
 * Serialises a table store into one contiguous binary packet: metadata first, then the rows in the
 * order of store.natural. writePacket runs in stages: it builds the metadata in a MetaWriter,
 * measures each column while filling a ColumnWriter for it, allocates the exact size, then writes
 * row by row through a moving pointer. The measuring and writing passes must agree on every
 * length, so both take widths from packetFieldLength and cut text with the same fit helpers. Sizes
 * that the format's counters cannot hold raise DataSetError before the output buffer is allocated.
 */
#include "hugepages.h"
#include "packet.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace kv::dataset {

namespace {

// Appends little-endian numbers to the metadata.
class MetaWriter {
public:
    // Open to the caller, which appends the signature directly and patches the length field once
    // the metadata is complete.
    QByteArray bytes;

    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v)
    {
        uchar b[2];
        qToLittleEndian(v, b);
        bytes.append(reinterpret_cast<const char *>(b), 2);
    }
    void u32(quint32 v)
    {
        uchar b[4];
        qToLittleEndian(v, b);
        bytes.append(reinterpret_cast<const char *>(b), 4);
    }
    // Written as one length byte and then the characters without a terminator. The limit counts
    // bytes, so in a UTF-8 name an accented letter takes two of the 255.
    void name(const QByteArray &n, const QString &what)
    {
        if (n.size() > 255)
            throw DataSetError(QStringLiteral("Cannot write the data packet: %1 is longer than 255 bytes").arg(what));
        u8(quint8(n.size()));
        bytes.append(n);
    }
    // The value goes out exactly as stored. For a varying property valueLength is the width of the
    // length prefix, and that prefix must already stand at the front of p.value.
    void property(const PacketProperty &p, const QString &owner)
    {
        name(p.name, QStringLiteral("a property name of %1").arg(owner));
        u16(p.valueLength);
        u16(p.valueType);
        bytes.append(p.value);
    }
};

// Builds a zero-terminated string property with a two-byte length prefix inside its value: "Text"
// has length 5 and becomes 05 00, the four letters and 00.
PacketProperty textProperty(const char *name, const char *text)
{
    PacketProperty p;
    p.name = name;
    p.valueLength = 2;
    p.valueType = kTypeString | kTypeVarying;
    const quint16 length = quint16(std::strlen(text) + 1); // the zero byte counts
    uchar prefix[2];
    qToLittleEndian(length, prefix);
    p.value = QByteArray(reinterpret_cast<const char *>(prefix), 2) + QByteArray(text, length);
    return p;
}

// Stores the low `width` bytes of `value`, lowest first: 0x0102 in two bytes becomes 02 01. The
// width must not exceed 8, as a shift past the 64 bits of `value` is undefined.
PacketProperty integerProperty(const char *name, quint16 type, quint16 width, quint64 value)
{
    PacketProperty p;
    p.name = name;
    p.valueLength = width;
    p.valueType = type;
    p.value.resize(width);
    for (int i = 0; i < width; ++i)
        p.value[i] = char(value >> (8 * i));
    return p;
}

// Column properties for a column defined in code.
QList<PacketProperty> generatedProperties(const FieldDef &def)
{
    QList<PacketProperty> props;
    if (def.type == FieldType::String || def.type == FieldType::WideString) {
        // A negative size is raised to 0 before the unsigned cast, which would otherwise turn -1
        // into 4294967295.
        const auto width = quint32(std::max(def.size, 0));
        props.append(width <= 0xFFFF ? integerProperty("WIDTH", kTypeUnsigned, 2, width)
                                     : integerProperty("WIDTH", kTypeUnsigned, 4, width));
    }
    // Stays null for types that need no subtype, and then no SUBTYPE property is added. The memo
    // and blob types share one type word in packetTypeWord, so this text is what tells them apart.
    const char *subtype = nullptr;
    switch (def.type) {
    case FieldType::Memo:
        subtype = "Text";
        break;
    case FieldType::WideMemo:
        subtype = "WideText";
        break;
    case FieldType::Blob:
        subtype = "Binary";
        break;
    case FieldType::AutoInc:
        subtype = "Autoinc";
        break;
    case FieldType::String:
        subtype = def.fixedChar ? "FixedChar" : nullptr;
        break;
    default:
        break;
    }
    if (subtype)
        props.append(textProperty("SUBTYPE", subtype));
    return props;
}

// Largest byte count a length prefix of this width can hold. Widths other than 1 and 2 count as
// four bytes, as in putPrefix.
quint64 prefixLimit(int prefix)
{
    return prefix == 1 ? 0xFF : prefix == 2 ? 0xFFFF : 0xFFFFFFFF;
}

// Bytes of a UTF-8 value that fit `limit` without splitting a character.
qsizetype utf8FitLength(QByteArrayView v, quint64 limit)
{
    if (quint64(v.size()) <= limit)
        return v.size();
    qsizetype cut = qsizetype(limit);
    // Steps back while the first byte left out is a continuation byte (10xxxxxx). With a limit of
    // 255 and a three-byte character at 254 to 256, v[255] is a continuation and v[254] is not, so
    // 254 bytes are kept.
    while (cut > 0 && (quint8(v[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// Code units of a UTF-16 value whose bytes fit `limit` without splitting a surrogate pair.
qsizetype utf16FitLength(QStringView v, quint64 limit)
{
    if (quint64(v.size()) * 2 <= limit)
        return v.size();
    // An odd limit rounds down to whole units: 255 bytes hold 127. If units 126 and 127 form a
    // pair, the cut moves to 126 so that neither half is written alone.
    qsizetype cut = qsizetype(limit / 2);
    if (cut > 0 && v.at(cut).isLowSurrogate() && v.at(cut - 1).isHighSurrogate())
        --cut;
    return cut;
}

using Kind = ValueKind;

// What the row loop needs to know of one column, worked out once in the sizing pass. The pointers
// are borrowed from the store, which must stay unchanged while the packet is written.
struct ColumnWriter {
    Kind kind;
    int width = 0;      // bytes of a fixed value, or of a varying value's length prefix
    bool clamp = false; // String and WideString values are cut to what the prefix can count
    bool nulls = false;
    const Column *column = nullptr;
    // Indexed by row id, not by position in store.natural. Null for I32, Bytes and Wide, which are
    // read in other ways.
    const void *data = nullptr;
    std::vector<qint32> batch; // a 32-bit integer column's values of the rows being written
};

// The cast relies on `kind` matching the column's real class, since nothing is checked at run
// time. Bool shares the one-byte storage of U8.
const void *valueArray(const Column *c, Kind kind)
{
    switch (kind) {
    case Kind::I8:
        return static_cast<const NumericColumn<qint8> *>(c)->data();
    case Kind::I16:
        return static_cast<const NumericColumn<qint16> *>(c)->data();
    case Kind::I64:
        return static_cast<const NumericColumn<qint64> *>(c)->data();
    case Kind::U8:
    case Kind::Bool:
        return static_cast<const NumericColumn<quint8> *>(c)->data();
    case Kind::U16:
        return static_cast<const NumericColumn<quint16> *>(c)->data();
    case Kind::F64:
        return static_cast<const NumericColumn<double> *>(c)->data();
    default:
        return nullptr;
    }
}

// The caller must have brought `v` within prefixLimit(width), because the casts drop higher bits:
// 300 in one byte would become 44.
void putPrefix(uchar *p, int width, quint64 v)
{
    switch (width) {
    case 1:
        *p = uchar(v);
        break;
    case 2:
        qToLittleEndian(quint16(v), p);
        break;
    default:
        qToLittleEndian(quint32(v), p);
        break;
    }
}

} // namespace

quint16 packetTypeWord(const FieldDef &def)
{
    switch (def.type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::AutoInc:
        return kTypeSigned;
    case FieldType::UInt8:
    case FieldType::UInt16:
        return kTypeUnsigned;
    case FieldType::Boolean:
        return kTypeBoolean;
    case FieldType::Float:
        return kTypeFloat;
    case FieldType::DateTime:
        return kTypeDateTime;
    case FieldType::String:
        return kTypeString | kTypeVarying;
    case FieldType::WideString:
        return kTypeWideString | kTypeVarying;
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Blob:
        return kTypeBytes | kTypeVarying;
    }
    // Reached only when the type holds a value that no case names.
    return kTypeBytes | kTypeVarying;
}

// For fixed types this is the size of the value, for varying types the width of the length prefix.
// The metadata and the rows both use it, so a change here alters the two together.
quint16 packetFieldLength(const FieldDef &def)
{
    switch (def.type) {
    case FieldType::Int8:
    case FieldType::UInt8:
        return 1;
    case FieldType::Int16:
    case FieldType::UInt16:
    // A Boolean takes two bytes in the packet although its column stores one; the row loop widens
    // it.
    case FieldType::Boolean:
        return 2;
    case FieldType::Int32:
    case FieldType::AutoInc:
        return 4;
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::DateTime:
        return 8;
    case FieldType::String:
    case FieldType::WideString:
        // An explicit prefix width wins over the one derived from the size. Any other number, such
        // as 0, falls through to the size rule, where 254 gives one byte and 255 gives two.
        if (def.prefixWidth == 1 || def.prefixWidth == 2 || def.prefixWidth == 4)
            return def.prefixWidth;
        return def.size < 255 ? 1 : 2;
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Blob:
        return 4;
    }
    return 4;
}

// Throws DataSetError when the columns, rows, names, metadata or a memo or blob value exceed what
// the format can count. A store without rows yields the metadata alone.
QByteArray writePacket(const TableStore &store)
{
    const qsizetype columnCount = store.fields.size();
    // The column count is written as 16 bits and the row count as 32, so larger numbers would be
    // silently cut by the casts below.
    if (columnCount > 0xFFFF)
        throw DataSetError(QStringLiteral("Cannot write the data packet: %1 columns are too many").arg(columnCount));
    if (store.natural.size() > std::numeric_limits<quint32>::max())
        throw DataSetError(QStringLiteral("Cannot write the data packet: too many rows"));
    const std::size_t rowCount = store.natural.size();

    // ---- metadata
    MetaWriter meta;
    meta.bytes.reserve(kPacketHeaderSize + 64 * columnCount);
    meta.bytes.append(reinterpret_cast<const char *>(kPacketSignature), 4);
    meta.u32(1);
    meta.u32(kPacketHeaderSize);
    meta.u16(quint16(columnCount));
    meta.u32(quint32(rowCount));
    meta.u32(store.packetAttributes);
    // Stands at offset 22, after fields of 4 + 4 + 4 + 2 + 4 + 4 bytes. Adding or resizing a field
    // before it means changing the offset used for the patch.
    meta.u16(0); // metadata length, filled in below

    bool hasAutoInc = false;
    for (const FieldDef &def : store.fields) {
        const QString owner = QStringLiteral("the name of column \"%1\"").arg(def.name);
        meta.name(def.name.toUtf8(), owner);
        meta.u16(packetFieldLength(def));
        meta.u16(packetTypeWord(def));
        meta.u16(
            quint16((def.readOnly ? kAttrReadOnly : 0) | (def.required ? kAttrRequired : 0) | def.extraAttributes));
        // Properties held by the definition replace the generated ones as a whole; the two sets
        // are not merged.
        const QList<PacketProperty> props = def.properties.isEmpty() ? generatedProperties(def) : def.properties;
        meta.u16(quint16(props.size()));
        for (const PacketProperty &p : props)
            meta.property(p, QStringLiteral("column \"%1\"").arg(def.name));
        hasAutoInc = hasAutoInc || def.type == FieldType::AutoInc;
    }

    // A copy, so that refreshing the counter leaves the store untouched.
    QList<PacketProperty> packetProps = store.packetProperties;
    if (packetProps.isEmpty()) {
        if (hasAutoInc)
            packetProps.append(integerProperty("AUTOINCVALUE", kTypeSigned, 4, quint32(store.autoIncValue)));
    } else {
        for (PacketProperty &p : packetProps) {
            // The provider flags are masked out for the test only; the rewritten property keeps
            // its full type word.
            const quint16 type = p.valueType & ~kTypeProviderFlags;
            const bool plainInteger =
                (type & (kTypeArray | kTypeVarying)) == 0 &&
                ((type & 0x3F) == kTypeSigned || (type & 0x3F) == kTypeUnsigned) &&
                (p.valueLength == 1 || p.valueLength == 2 || p.valueLength == 4 || p.valueLength == 8);
            // The name is copied into the new property before `p` is overwritten, which keeps its
            // original spelling. Going through qint64 extends the sign, so -1 in eight bytes
            // becomes eight FF bytes.
            if (plainInteger && p.name.compare("AUTOINCVALUE", Qt::CaseInsensitive) == 0)
                p = integerProperty(p.name.constData(), p.valueType, p.valueLength,
                                    quint64(qint64(store.autoIncValue)));
        }
    }
    meta.u16(quint16(packetProps.size()));
    for (const PacketProperty &p : packetProps)
        meta.property(p, QStringLiteral("the packet"));

    if (meta.bytes.size() > 0xFFFF)
        throw DataSetError(QStringLiteral("Cannot write the data packet: its column definitions take %1 bytes, "
                                          "more than the 65535 the format allows")
                               .arg(meta.bytes.size()));
    // The length covers the whole metadata, fixed fields included. The check above makes the
    // narrowing to 16 bits lossless.
    qToLittleEndian(quint16(meta.bytes.size()), meta.bytes.data() + 22);

    // ---- size of the rows, so that the packet is written into one buffer
    std::vector<ColumnWriter> writers(static_cast<std::size_t>(columnCount));
    // Two bits per column, four columns to a byte, rounded up: five columns take 2 bytes.
    const qsizetype flagBytes = (columnCount + 3) / 4;
    qsizetype total = meta.bytes.size() + qsizetype(rowCount) * (1 + flagBytes);
    for (qsizetype c = 0; c < columnCount; ++c) {
        const FieldDef &def = store.fields[c];
        ColumnWriter &w = writers[std::size_t(c)];
        w.kind = kindOf(def.type);
        w.width = packetFieldLength(def);
        w.clamp = def.type == FieldType::String || def.type == FieldType::WideString;
        w.column = store.columns[std::size_t(c)].get();
        w.nulls = w.column->hasNulls();
        w.data = valueArray(w.column, w.kind);
        const quint64 limit = prefixLimit(w.width);

        // Rows that store a value in this column. Fixed-width columns without nulls keep this
        // count and skip the scan over the rows.
        qsizetype present = qsizetype(rowCount);
        if (w.kind == Kind::Bytes || w.kind == Kind::Wide || w.nulls) {
            present = 0;
            qsizetype valueBytes = 0;
            for (RowId r : store.natural) {
                if (w.nulls && w.column->isNull(r))
                    continue;
                ++present;
                if (w.kind == Kind::Bytes) {
                    const QByteArrayView v = static_cast<const BytesColumn *>(w.column)->get(r);
                    // Strings too long for their prefix are cut, but memo and blob values are
                    // refused. Past this check the fit helper returns the full length, which is
                    // what the row loop writes for them.
                    if (!w.clamp && quint64(v.size()) > limit)
                        throw DataSetError(QStringLiteral("Cannot write the data packet: a value of \"%1\" is "
                                                          "larger than 4 GB")
                                               .arg(def.name));
                    valueBytes += utf8FitLength(v, limit);
                } else if (w.kind == Kind::Wide) {
                    const QStringView v = static_cast<const WideColumn *>(w.column)->view(r);
                    if (!w.clamp && quint64(v.size()) * 2 > limit)
                        throw DataSetError(QStringLiteral("Cannot write the data packet: a value of \"%1\" is "
                                                          "larger than 4 GB")
                                               .arg(def.name));
                    valueBytes += 2 * utf16FitLength(v, limit);
                }
            }
            total += valueBytes;
        }
        // Every present value costs its fixed size or its prefix. With a one-byte prefix, the
        // values "ab", null and "xyz" add 5 bytes of text and 2 of prefixes, 7 in all.
        total += present * w.width;
    }

    // The buffer starts with undefined contents, so the code below has to write every byte of it,
    // zeros included.
    QByteArray out(total, Qt::Uninitialized);
    adviseHugePages(out.constData(), std::size_t(total));
    auto *p = reinterpret_cast<uchar *>(out.data());
    std::memcpy(p, meta.bytes.constData(), std::size_t(meta.bytes.size()));
    p += meta.bytes.size();

    // ---- rows: status 0, flag pairs (first column in the low bits), values. The 32-bit integers
    // of a batch of rows are read out first, so that their stored width is decided once a batch.
    constexpr std::size_t kBatch = 4096;
    for (ColumnWriter &w : writers)
        if (w.kind == Kind::I32)
            w.batch.resize(std::min(kBatch, store.natural.size()));
    for (std::size_t i = 0; i < store.natural.size(); ++i) {
        const RowId r = store.natural[i];
        const std::size_t inBatch = i % kBatch;
        // Refills at rows 0, 4096, 8192 and so on, before any column of the row is written.
        if (inBatch == 0)
            for (ColumnWriter &w : writers)
                if (w.kind == Kind::I32)
                    static_cast<const NumericColumn<qint32> *>(w.column)->withValues([&](auto value) {
                        // The last batch may be shorter: 5000 rows are read as 4096 and then 904.
                        const std::size_t n = std::min(kBatch, store.natural.size() - i);
                        for (std::size_t k = 0; k < n; ++k)
                            w.batch[k] = value(store.natural[i + k]);
                    });
        *p++ = 0;
        uchar *flags = p;
        // Null marks are ORed in as the columns are visited, so the bits must start at zero.
        std::memset(flags, 0, std::size_t(flagBytes));
        p += flagBytes;
        for (qsizetype c = 0; c < columnCount; ++c) {
            const ColumnWriter &w = writers[std::size_t(c)];
            if (w.nulls && w.column->isNull(r)) {
                // Column 5 lands in byte 1, shifted left by 2 bits. A null writes nothing after
                // the flags, just as the sizing pass counted nothing for it.
                flags[c >> 2] |= uchar(kFlagNull << ((c & 3) * 2));
                continue;
            }
            switch (w.kind) {
            case Kind::I8:
            case Kind::U8:
                *p++ = static_cast<const quint8 *>(w.data)[r];
                break;
            case Kind::I16:
            case Kind::U16:
                qToLittleEndian(static_cast<const quint16 *>(w.data)[r], p);
                p += 2;
                break;
            case Kind::Bool:
                qToLittleEndian(quint16(static_cast<const quint8 *>(w.data)[r] != 0 ? 1 : 0), p);
                p += 2;
                break;
            case Kind::I32:
                // Indexed by place in the batch, unlike the other kinds, which use the row id.
                qToLittleEndian(quint32(w.batch[inBatch]), p);
                p += 4;
                break;
            case Kind::I64:
                qToLittleEndian(static_cast<const quint64 *>(w.data)[r], p);
                p += 8;
                break;
            case Kind::F64: {
                quint64 bits;
                // The double is copied as raw bits so that the byte order is changed on an
                // integer.
                std::memcpy(&bits, static_cast<const double *>(w.data) + r, 8);
                qToLittleEndian(bits, p);
                p += 8;
                break;
            }
            case Kind::Bytes: {
                const QByteArrayView v = static_cast<const BytesColumn *>(w.column)->get(r);
                // Must give the same length as the sizing pass, which is why the limit again comes
                // from the column's width.
                const qsizetype n = w.clamp ? utf8FitLength(v, prefixLimit(w.width)) : v.size();
                putPrefix(p, w.width, quint64(n));
                p += w.width;
                // An empty view may hold a null pointer, which memcpy must not be given even for
                // zero bytes.
                if (n > 0)
                    std::memcpy(p, v.constData(), std::size_t(n));
                p += n;
                break;
            }
            case Kind::Wide: {
                const QStringView v = static_cast<const WideColumn *>(w.column)->view(r);
                const qsizetype n = w.clamp ? utf16FitLength(v, prefixLimit(w.width)) : v.size();
                // The prefix counts bytes, not code units: 127 units are announced as 254.
                putPrefix(p, w.width, quint64(n) * 2);
                p += w.width;
                qToLittleEndian<quint16>(v.utf16(), n, p);
                p += 2 * n;
                break;
            }
            }
        }
    }
    // The two passes must agree to the byte. Any change to what a column writes needs the matching
    // change in the sizing loop.
    Q_ASSERT(p == reinterpret_cast<uchar *>(out.data()) + out.size());
    return out;
}

} // namespace kv::dataset
