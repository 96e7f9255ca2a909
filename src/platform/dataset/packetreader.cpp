/*
 * Turns the bytes of a data packet into a new TableStore in one forward pass over header, column
 * descriptors, packet properties and rows. MetaReader walks the metadata and readColumn makes a
 * FieldDef of each descriptor; readRows then sizes the columns for the header's row count, fills
 * them through one ColumnReader per column and cuts them to the rows it kept. Input that does not
 * add up ends in damaged(), which throws, so a caller gets a finished table or none. Order
 * matters: counts are held against the bytes left, and the memory the rows need against a limit,
 * before row storage is sized.
 */
#include "hugepages.h"
#include "packet.h"

#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

namespace kv::dataset {

namespace {

// Throws and never returns, so the code after a failed check may rely on what was checked.
[[noreturn]] void damaged(const QString &what)
{
    throw DataSetError(QStringLiteral("Damaged data packet: ") + what);
}

// Values lie at any offset in a packet; qFromLittleEndian reads from unaligned addresses, where a
// plain cast and dereference would not be allowed.
template <typename T> T readLE(const uchar *p)
{
    return qFromLittleEndian<T>(p);
}

// Bounds-checked reading of the metadata; every read names what it was after.
class MetaReader {
public:
    // Positions count from the start of the packet, so `size` is the offset where the metadata
    // ends, header included, and offsets in messages are packet offsets.
    MetaReader(const uchar *begin, qsizetype size, qsizetype pos) : m_begin(begin), m_size(size), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }
    const uchar *here() const { return m_begin + m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }

    // Comparing n with what remains, rather than m_pos + n with the size, keeps a huge n from
    // overflowing the sum. A negative n would move the position back, so it is refused too.
    void need(qsizetype n, const QString &what) const
    {
        if (n < 0 || n > remaining())
            damaged(QStringLiteral("%1 needs %2 bytes at offset %3, but the metadata ends after %4")
                        .arg(what)
                        .arg(n)
                        .arg(m_pos)
                        .arg(remaining()));
    }
    // Checks first and moves after, so the n bytes behind the returned pointer are readable. The
    // pointer leads into the packet itself; nothing is copied.
    const uchar *take(qsizetype n, const QString &what)
    {
        need(n, what);
        const uchar *p = m_begin + m_pos;
        m_pos += n;
        return p;
    }
    quint8 u8(const QString &what) { return *take(1, what); }
    quint16 u16(const QString &what) { return readLE<quint16>(take(2, what)); }
    quint32 u32(const QString &what) { return readLE<quint32>(take(4, what)); }

private:
    const uchar *m_begin;
    qsizetype m_size;
    qsizetype m_pos;
};

// The width must be 1, 2, 4 or 8. Another width gives 0 instead of an error, so callers check it
// beforehand.
quint64 readUnsigned(const uchar *p, int width)
{
    switch (width) {
    case 1:
        return *p;
    case 2:
        return readLE<quint16>(p);
    case 4:
        return readLE<quint32>(p);
    case 8:
        return readLE<quint64>(p);
    }
    return 0;
}

// Reads at the signed type of the given width, so the sign is extended: the single byte 0xFF gives
// -1 here and 255 in readUnsigned.
qint64 readSigned(const uchar *p, int width)
{
    switch (width) {
    case 1:
        return qint8(*p);
    case 2:
        return readLE<qint16>(p);
    case 4:
        return readLE<qint32>(p);
    case 8:
        return readLE<qint64>(p);
    }
    return 0;
}

// With at most four bytes of prefix, a length read through one stays below 2^32.
bool isPrefixWidth(quint32 w)
{
    return w == 1 || w == 2 || w == 4;
}

// One property of a column or of the packet, kept raw.
PacketProperty readProperty(MetaReader &in, const QString &owner)
{
    PacketProperty prop;
    const quint8 nameLength = in.u8(owner + QStringLiteral(": property name length"));
    prop.name = QByteArray(
        reinterpret_cast<const char *>(in.take(nameLength, owner + QStringLiteral(": property name"))), nameLength);
    const QString what = owner + QStringLiteral(": property \"%1\"").arg(QString::fromLatin1(prop.name));
    prop.valueLength = in.u16(what + QStringLiteral(" value length"));
    prop.valueType = in.u16(what + QStringLiteral(" value type"));

    // The type decides how far the value reaches. An array is a 4-byte count and then that many
    // elements of valueLength bytes: 3 elements of 2 bytes take 4 + 6 = 10. For a varying value
    // valueLength is the width of the prefix, which gives the length; otherwise it is the length
    // itself.
    const uchar *start = in.here();
    // The provider flag is masked out only to choose the layout; prop.valueType keeps the word as
    // it was read.
    const quint16 type = prop.valueType & ~kTypeProviderFlags;
    if (type & kTypeArray) {
        const quint32 count = in.u32(what + QStringLiteral(" element count"));
        in.take(qsizetype(count) * prop.valueLength, what + QStringLiteral(" elements"));
    } else if (type & kTypeVarying) {
        if (!isPrefixWidth(prop.valueLength))
            damaged(what + QStringLiteral(" has a length prefix of %1 bytes").arg(prop.valueLength));
        const quint64 length =
            readUnsigned(in.take(prop.valueLength, what + QStringLiteral(" length prefix")), prop.valueLength);
        in.take(qsizetype(length), what + QStringLiteral(" value"));
    } else {
        in.take(prop.valueLength, what + QStringLiteral(" value"));
    }
    // The raw value runs from `start`, so an array keeps its count and a varying value its length
    // prefix. Code that wants the bare value has to skip them, as propertyText does.
    prop.value = QByteArray(reinterpret_cast<const char *>(start), in.here() - start);
    return prop;
}

// The value of a text property (SUBTYPE), up to its first zero byte.
QByteArray propertyText(const PacketProperty &prop)
{
    const quint16 type = prop.valueType & ~kTypeProviderFlags;
    QByteArrayView bytes(prop.value);
    if (type & kTypeArray)
        return {};
    // The prefix is known to be there: readProperty took its valueLength bytes before it stored
    // the value.
    if (type & kTypeVarying)
        bytes = bytes.sliced(prop.valueLength);
    const qsizetype zero = bytes.indexOf('\0');
    return (zero < 0 ? bytes : bytes.first(zero)).toByteArray();
}

// The value of an integer property (WIDTH, AUTOINCVALUE); false when it is not a plain integer.
bool propertyInteger(const PacketProperty &prop, qint64 *out)
{
    const quint16 type = prop.valueType & ~kTypeProviderFlags;
    if ((type & (kTypeArray | kTypeVarying)) != 0)
        return false;
    // The low six bits hold the base type, without the varying and array bits.
    const quint16 base = type & 0x3F;
    const int width = prop.valueLength;
    // A plain value was stored with exactly valueLength bytes, so once the width passes here the
    // reads below stay inside prop.value. On false, *out is left as it was.
    if ((base != kTypeSigned && base != kTypeUnsigned) || !(width == 1 || width == 2 || width == 4 || width == 8))
        return false;
    const auto *p = reinterpret_cast<const uchar *>(prop.value.constData());
    // An unsigned 8-byte value above the qint64 maximum is held at that maximum; a bare conversion
    // would make it negative.
    if (base == kTypeSigned)
        *out = readSigned(p, width);
    else
        *out = qint64(std::min<quint64>(readUnsigned(p, width), quint64(std::numeric_limits<qint64>::max())));
    return true;
}

// The first property of that name wins, whatever its case. The result points into `props`, so it
// holds only while the list is alive and unchanged.
const PacketProperty *findProperty(const QList<PacketProperty> &props, const char *name)
{
    for (const PacketProperty &p : props) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

// Takes one descriptor in its stored order: name, field length, type, attributes, properties.
// `names` carries the lower-cased names of earlier columns from call to call, so "Id" and "ID"
// clash. `index` counts from 0, the messages from 1.
FieldDef readColumn(MetaReader &in, int index, QSet<QString> &names)
{
    QString owner = QStringLiteral("column %1").arg(index + 1);
    const quint8 nameLength = in.u8(owner + QStringLiteral(" name length"));
    const uchar *nameBytes = in.take(nameLength, owner + QStringLiteral(" name"));

    FieldDef def;
    // Stateless makes a sequence cut off at the end of the name an error instead of something kept
    // for a next call. ConvertInitialBom keeps a leading byte order mark as part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    def.name = utf8(QByteArrayView(nameBytes, nameLength));
    if (utf8.hasError())
        damaged(owner + QStringLiteral(" has a name that is not valid UTF-8"));
    if (def.name.isEmpty())
        damaged(owner + QStringLiteral(" has no name"));
    // From here on the messages give the name as well, now that it has been read and decoded.
    owner = QStringLiteral("column %1 (\"%2\")").arg(index + 1).arg(def.name);
    if (names.contains(def.name.toLower()))
        damaged(owner + QStringLiteral(" repeats the name of an earlier column"));
    names.insert(def.name.toLower());

    const quint16 fieldLength = in.u16(owner + QStringLiteral(" field length"));
    const quint16 typeWord = in.u16(owner + QStringLiteral(" type"));
    const quint16 attributes = in.u16(owner + QStringLiteral(" attributes"));
    const quint16 propertyCount = in.u16(owner + QStringLiteral(" property count"));
    // Each property takes at least 5 bytes (name length, value length, value type).
    in.need(qsizetype(propertyCount) * 5, owner + QStringLiteral(" with %1 properties").arg(propertyCount));
    def.properties.reserve(propertyCount);
    for (int i = 0; i < propertyCount; ++i)
        def.properties.append(readProperty(in, owner));

    def.readOnly = attributes & kAttrReadOnly;
    def.required = attributes & kAttrRequired;
    // Attribute bits without a meaning here are kept with the definition, not dropped.
    def.extraAttributes = attributes & ~(kAttrReadOnly | kAttrRequired);

    // Without a SUBTYPE property the text stays empty, no isSubtype test succeeds, and the plain
    // type is chosen below.
    QByteArray subtype;
    if (const PacketProperty *p = findProperty(def.properties, "SUBTYPE"))
        subtype = propertyText(*p);
    const auto isSubtype = [&](const char *s) { return subtype.compare(s, Qt::CaseInsensitive) == 0; };

    // Throws through damaged(), so the statements after a call to it run only when the length was
    // right.
    const auto badLength = [&]() {
        damaged(owner + QStringLiteral(" has field length %1 for type 0x%2").arg(fieldLength).arg(typeWord, 0, 16));
    };
    const quint16 base = typeWord & 0x3F;
    const bool varying = typeWord & kTypeVarying;
    // Only base type and varying bit may be set, and the varying bit must be there for text and
    // bytes and for nothing else: 0x49 (varying string) passes, while 0x09 (string without it) and
    // 0x41 (varying integer) are refused.
    if ((typeWord & ~(0x3F | kTypeVarying)) != 0 ||
        varying != (base == kTypeString || base == kTypeWideString || base == kTypeBytes))
        damaged(owner + QStringLiteral(" has the unsupported type 0x%1").arg(typeWord, 0, 16));

    switch (base) {
    case kTypeSigned:
        switch (fieldLength) {
        case 1:
            def.type = FieldType::Int8;
            break;
        case 2:
            def.type = FieldType::Int16;
            break;
        case 4:
            // The subtype counts only at four bytes; an integer of another width stays a plain one
            // even if it is marked Autoinc.
            def.type = isSubtype("Autoinc") ? FieldType::AutoInc : FieldType::Int32;
            break;
        case 8:
            def.type = FieldType::Int64;
            break;
        default:
            badLength();
        }
        break;
    case kTypeUnsigned:
        switch (fieldLength) {
        case 1:
            def.type = FieldType::UInt8;
            break;
        case 2:
            def.type = FieldType::UInt16;
            break;
        default:
            badLength();
        }
        break;
    case kTypeBoolean:
        // A Boolean takes two bytes in the packet, though its column holds it in one.
        if (fieldLength != 2)
            badLength();
        def.type = FieldType::Boolean;
        break;
    case kTypeFloat:
        if (fieldLength != 8)
            badLength();
        def.type = FieldType::Float;
        break;
    case kTypeDateTime:
        if (fieldLength != 8)
            badLength();
        def.type = FieldType::DateTime;
        break;
    case kTypeString:
    case kTypeWideString:
    case kTypeBytes:
        if (!isPrefixWidth(fieldLength))
            badLength();
        // For varying types the field length is the width of the length prefix before each value,
        // not a limit on the value. The row loop reads prefixes at this width without checking it
        // again.
        def.prefixWidth = fieldLength;
        // Memos and blobs leave the switch before WIDTH is looked at, so their size keeps its
        // default.
        if (base == kTypeBytes) {
            def.type = isSubtype("Text")       ? FieldType::Memo
                       : isSubtype("WideText") ? FieldType::WideMemo
                                               : FieldType::Blob;
            break;
        }
        def.type = base == kTypeString ? FieldType::String : FieldType::WideString;
        def.fixedChar = base == kTypeString && isSubtype("FixedChar");
        if (const PacketProperty *p = findProperty(def.properties, "WIDTH")) {
            qint64 width = 0;
            // def.size is an int, so a WIDTH that is negative, too large for it or not a plain
            // integer is refused rather than cut down.
            if (!propertyInteger(*p, &width) || width < 0 || width > std::numeric_limits<int>::max())
                damaged(owner + QStringLiteral(" has an unreadable WIDTH"));
            def.size = int(width);
        } else {
            // Without a WIDTH the prefix bounds the value.
            def.size = fieldLength == 1 ? 255 : 65535;
        }
        break;
    default:
        damaged(owner + QStringLiteral(" has the unsupported type 0x%1").arg(typeWord, 0, 16));
    }
    return def;
}

using Kind = ValueKind;

// What the row loop needs to write one column, worked out once before the rows so that a cell does
// not go back to its FieldDef. `data` points into the column's own array, so it must be taken
// after the column was sized and not used once it is resized again.
struct ColumnReader {
    Kind kind;
    bool text8 = false; // String or Memo, not Blob
    int prefix = 0;     // length-prefix width of a varying value
    Column *column = nullptr;
    void *data = nullptr;        // value array of a numeric column (32-bit integers are packed: none)
    std::vector<qint32> pending; // 32-bit integers of the rows read since the last batch went in
    bool borrow = false;         // values stay in the packet
};

// 32-bit integers go into their columns a batch of rows at a time, so that the width they are
// stored at is decided once a batch.
constexpr RowId kIntBatch = 4096;

// `first` must be a multiple of kIntBatch, because the row loop files the value of row r in slot r
// % kIntBatch. The buffers are not cleared: the next batch overwrites them from slot 0.
void putPendingInts(std::vector<ColumnReader> &readers, RowId first, std::size_t n)
{
    for (ColumnReader &r : readers)
        if (r.kind == Kind::I32)
            static_cast<NumericColumn<qint32> *>(r.column)->putRange(first, r.pending.data(), n);
}

// The cast is unchecked: T must be the value type the column was made with, which valueArray picks
// by kind.
template <typename T> void *numericData(Column *c)
{
    return static_cast<NumericColumn<T> *>(c)->data();
}

void *valueArray(Column *c, Kind kind)
{
    switch (kind) {
    case Kind::I8:
        return numericData<qint8>(c);
    case Kind::I16:
        return numericData<qint16>(c);
    case Kind::I64:
        return numericData<qint64>(c);
    case Kind::U8:
    case Kind::Bool:
        return numericData<quint8>(c);
    case Kind::U16:
        return numericData<quint16>(c);
    case Kind::F64:
        return numericData<double>(c);
    // These kinds cannot be written through a plain pointer: 32-bit integers go through `pending`,
    // text and bytes through the set methods of their columns.
    default:
        return nullptr;
    }
}

// Bytes per value in a numeric column (a Boolean is held in one byte).
std::size_t storageWidth(Kind kind)
{
    switch (kind) {
    case Kind::I8:
    case Kind::U8:
    case Kind::Bool:
        return 1;
    case Kind::I16:
    case Kind::U16:
        return 2;
    case Kind::I32:
        // The most a packed integer can take; the column may hold it in fewer bytes, so sums made
        // with this are upper bounds.
        return 4;
    case Kind::I64:
    case Kind::F64:
        return 8;
    default:
        return 0;
    }
}

// Bytes of a row's value slot in a column, whatever the value: the value itself for a number,
// its place and length for text and bytes.
std::size_t slotWidth(Kind kind)
{
    switch (kind) {
    case Kind::Bytes:
    case Kind::Wide:
        // On a 64-bit platform 8 + 4 = 12 bytes. The characters are not counted, since the
        // packet's own size already bounds them.
        return sizeof(const char *) + sizeof(std::uint32_t);
    default:
        return storageWidth(kind);
    }
}

} // namespace

namespace {

// With an owner, 8-bit text and blob values stay in the packet, which the columns keep.
std::shared_ptr<TableStore> readRows(QByteArrayView bytes, const QByteArray *owner)
{
    const auto *begin = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    // Must come before the reads below, which use fixed offsets inside these first bytes.
    if (size < kPacketHeaderSize)
        damaged(QStringLiteral("%1 bytes are too few for the %2-byte header").arg(size).arg(kPacketHeaderSize));
    if (std::memcmp(begin, kPacketSignature, 4) != 0)
        damaged(QStringLiteral("the signature is missing"));

    const quint32 headerSize = readLE<quint32>(begin + 8);
    const quint16 columnCount = readLE<quint16>(begin + 12);
    const quint32 rowCount = readLE<quint32>(begin + 14);
    const quint32 packetAttributes = readLE<quint32>(begin + 18);
    const quint16 metadataLength = readLE<quint16>(begin + 22);

    // This check and the next two establish kPacketHeaderSize <= headerSize <= metadataLength <=
    // size. So the descriptors start inside the metadata and the rows inside the packet, and a
    // header longer than the known fields is skipped over.
    if (headerSize < quint32(kPacketHeaderSize))
        damaged(QStringLiteral("the header size is %1, less than %2").arg(headerSize).arg(kPacketHeaderSize));
    if (metadataLength > size)
        damaged(QStringLiteral("the metadata length %1 exceeds the packet's %2 bytes").arg(metadataLength).arg(size));
    if (headerSize > metadataLength)
        damaged(
            QStringLiteral("the header size %1 exceeds the metadata length %2").arg(headerSize).arg(metadataLength));
    if (columnCount == 0 && rowCount != 0)
        damaged(QStringLiteral("%1 rows but no columns").arg(rowCount));

    // ---- metadata: column descriptors and packet properties
    MetaReader meta(begin, metadataLength, headerSize);
    // A descriptor takes at least 9 bytes.
    meta.need(qsizetype(columnCount) * 9, QStringLiteral("%1 column descriptors").arg(columnCount));
    QList<FieldDef> defs;
    defs.reserve(columnCount);
    QSet<QString> names;
    for (int c = 0; c < columnCount; ++c)
        defs.append(readColumn(meta, c, names));

    const quint16 propertyCount = meta.u16(QStringLiteral("the packet property count"));
    meta.need(qsizetype(propertyCount) * 5, QStringLiteral("%1 packet properties").arg(propertyCount));
    QList<PacketProperty> packetProperties;
    packetProperties.reserve(propertyCount);
    for (int i = 0; i < propertyCount; ++i)
        packetProperties.append(readProperty(meta, QStringLiteral("packet")));
    // The metadata must be used up to its last byte, because the rows are read from metadataLength
    // on and not from where the properties ended.
    if (meta.remaining() != 0)
        damaged(QStringLiteral("the metadata length %1 does not match the %2 bytes of header, columns and properties")
                    .arg(metadataLength)
                    .arg(meta.pos()));

    // ---- rows: check the count against what remains before reserving anything for it
    const qsizetype flagBytes = (columnCount + 3) / 4;
    // A row starts with a status byte and two flag bits a column, rounded up to whole bytes. Five
    // columns take (5 + 3) / 4 = 2 flag bytes, so a row is at least 3 bytes long, which is its
    // full length when all five are null.
    const qsizetype minRowBytes = 1 + flagBytes;
    const qsizetype rowBytes = size - metadataLength;
    if (qsizetype(rowCount) * minRowBytes > rowBytes)
        damaged(QStringLiteral("%1 rows cannot fit in the %2 bytes after the metadata").arg(rowCount).arg(rowBytes));

    // What the rows take in memory whatever their values (a slot and a null bit per cell, a
    // state and a place per row), bounded by the packet's size before anything is sized.
    std::uint64_t rowBits = 8 * (sizeof(RowState) + sizeof(RowId));
    for (const FieldDef &def : defs)
        rowBits += 8 * slotWidth(kindOf(def.type)) + 1;
    // Adding 7 before the division rounds the bits up to whole bytes.
    const std::uint64_t needed = (std::uint64_t(rowCount) * rowBits + 7) / 8;
    // For a packet of 10,000 bytes the limit is 40 * 10,000 + 1,048,576 = 1,448,576 bytes.
    if (needed > loadMemoryLimit(std::size_t(size)))
        damaged(QStringLiteral("%1 rows of %2 columns would take %3 MB in memory, more than a packet of %4 bytes "
                               "can hold")
                    .arg(rowCount)
                    .arg(columnCount)
                    .arg(double(needed) / 1048576.0, 0, 'f', 1)
                    .arg(size));

    auto store = std::make_shared<TableStore>(defs);
    store->packetAttributes = packetAttributes;
    store->packetProperties = packetProperties;

    std::vector<ColumnReader> readers(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        ColumnReader &r = readers[std::size_t(c)];
        r.kind = kindOf(defs[c].type);
        r.text8 = r.kind == Kind::Bytes && defs[c].type != FieldType::Blob;
        r.prefix = defs[c].prefixWidth;
        r.column = store->columns[std::size_t(c)].get();
        // Reserve, advise, then resize: the advice helps with the first touch of the pages, so it
        // has to come before anything writes to the new room.
        r.column->reserve(rowCount);
        if (const void *values = valueArray(r.column, r.kind))
            adviseHugePages(values, std::size_t(rowCount) * storageWidth(r.kind));
        // Sized for all rows of the packet, so that `live`, which never passes rowCount, always
        // has a slot. The surplus is cut off after the loop.
        r.column->resize(rowCount);
        // Taken after the last resize before the rows, since the loop writes straight through this
        // pointer.
        r.data = valueArray(r.column, r.kind);
        if (r.kind == Kind::I32)
            r.pending.resize(kIntBatch);
        // Only 8-bit values can stay in the packet; wide text is decoded and copied. The column
        // gets the packet here, before setBorrowed puts a first value in it.
        if (owner && r.kind == Kind::Bytes) {
            r.borrow = true;
            static_cast<BytesColumn *>(r.column)->borrowFrom(*owner);
        }
    }

    const uchar *p = begin + metadataLength;
    const uchar *const end = begin + size;
    const auto truncated = [&](quint32 row, int col) {
        damaged(QStringLiteral("row %1, column %2 (\"%3\"): the value runs past the end of the packet")
                    .arg(row + 1)
                    .arg(col + 1)
                    .arg(defs[col].name));
    };

    // Rows kept so far, and the slot the next one goes to. A skipped row is written like any other
    // but not counted, so the next row overwrites it: with the second of three rows deleted, the
    // rows go to slots 0, 1 and 1, and `live` ends at 2.
    RowId live = 0;
    QVarLengthArray<char16_t, 512> wide;
    for (quint32 row = 0; row < rowCount; ++row) {
        // The check of the row count assumed rows without values; the values of earlier rows may
        // have used up those bytes, so each row is checked again.
        if (end - p < minRowBytes)
            damaged(QStringLiteral("row %1 of %2 is missing").arg(row + 1).arg(rowCount));
        // The status is acted on only after the row's values are read, because the next row can be
        // found only by walking over them.
        const quint8 status = *p;
        const uchar *flags = p + 1;
        p += minRowBytes;

        for (int c = 0; c < columnCount; ++c) {
            ColumnReader &r = readers[std::size_t(c)];
            // Four columns share a flag byte, the first in its low bits. Column index 5 is in byte
            // 1, shifted right by 2, so a byte of 0x04 there gives code 1, a null.
            const int code = (flags[c >> 2] >> ((c & 3) * 2)) & 3;
            if (code != kFlagValue) {
                // Any non-zero code: no value bytes follow.
                // The slot may hold a skipped row's value: clear it.
                if (r.kind == Kind::Bytes)
                    static_cast<BytesColumn *>(r.column)->set(live, QByteArrayView());
                else if (r.kind == Kind::Wide)
                    static_cast<WideColumn *>(r.column)->set(live, QStringView());
                else if (r.kind == Kind::I32)
                    r.pending[live % kIntBatch] = 0;
                else
                    std::memset(static_cast<char *>(r.data) + storageWidth(r.kind) * live, 0, storageWidth(r.kind));
                r.column->setNull(live, true);
                continue;
            }
            switch (r.kind) {
            case Kind::I8:
            case Kind::U8:
                if (end - p < 1)
                    truncated(row, c);
                // Signed and unsigned values share this store: the bits are the same, and the
                // column's type gives them their sign.
                static_cast<quint8 *>(r.data)[live] = *p;
                p += 1;
                break;
            case Kind::I16:
            case Kind::U16:
                if (end - p < 2)
                    truncated(row, c);
                static_cast<quint16 *>(r.data)[live] = readLE<quint16>(p);
                p += 2;
                break;
            case Kind::Bool:
                if (end - p < 2)
                    truncated(row, c);
                // Both bytes are compared before the result is narrowed, so 0x0100 counts as true
                // although its low byte is zero.
                static_cast<quint8 *>(r.data)[live] = readLE<quint16>(p) != 0;
                p += 2;
                break;
            case Kind::I32:
                if (end - p < 4)
                    truncated(row, c);
                // Row 5000 goes to slot 5000 - 4096 = 904 of the second batch.
                r.pending[live % kIntBatch] = qint32(readLE<quint32>(p));
                p += 4;
                break;
            case Kind::I64:
                if (end - p < 8)
                    truncated(row, c);
                static_cast<quint64 *>(r.data)[live] = readLE<quint64>(p);
                p += 8;
                break;
            case Kind::F64: {
                if (end - p < 8)
                    truncated(row, c);
                // The bit pattern is copied as it is, so no value is changed by a conversion.
                const quint64 bits = readLE<quint64>(p);
                std::memcpy(static_cast<double *>(r.data) + live, &bits, 8);
                p += 8;
                break;
            }
            case Kind::Bytes:
            case Kind::Wide: {
                if (end - p < r.prefix)
                    truncated(row, c);
                const quint64 length = readUnsigned(p, r.prefix);
                p += r.prefix;
                // The check above keeps end - p from being negative, so the unsigned comparison
                // holds for any length.
                if (quint64(end - p) < length)
                    truncated(row, c);
                const auto *value = reinterpret_cast<const char *>(p);
                p += length;
                if (r.kind == Kind::Bytes) {
                    qsizetype n = qsizetype(length);
                    // Blobs are not searched, as a zero byte is data there. Five bytes of text
                    // with a zero in third place give n = 2, while p has already passed all five,
                    // so the next value is still found.
                    if (r.text8) {
                        // 8-bit text ends at its first zero byte.
                        if (const void *zero = std::memchr(value, 0, length))
                            n = static_cast<const char *>(zero) - value;
                    }
                    auto *column = static_cast<BytesColumn *>(r.column);
                    if (r.borrow)
                        column->setBorrowed(live, QByteArrayView(value, n));
                    else
                        column->set(live, QByteArrayView(value, n));
                } else {
                    if (length % 2 != 0)
                        damaged(QStringLiteral("row %1, column %2 (\"%3\"): UTF-16 text of odd length %4")
                                    .arg(row + 1)
                                    .arg(c + 1)
                                    .arg(defs[c].name)
                                    .arg(length));
                    // Decoded in a buffer the reader keeps, then copied into the column's blocks.
                    wide.resize(qsizetype(length / 2));
                    // Ends as the count of units before the first zero, or as the whole length
                    // without one. The buffer keeps its full size; only the first n units are
                    // passed on.
                    qsizetype n = 0;
                    for (; n < wide.size(); ++n) {
                        const char16_t unit = readLE<quint16>(reinterpret_cast<const uchar *>(value) + 2 * n);
                        if (unit == 0)
                            break;
                        wide[n] = unit;
                    }
                    static_cast<WideColumn *>(r.column)->set(live, QStringView(wide.constData(), n));
                }
                break;
            }
            }
            // Set for values too, because the slot may still carry the null mark of a skipped row.
            r.column->setNull(live, false);
        }

        // Deleted rows and the original images of modified rows are not part of the table.
        if ((status & 0x08) == 0 && (status & 0x01) == 0 && ++live % kIntBatch == 0)
            putPendingInts(readers, live - kIntBatch, kIntBatch);
    }
    // p cannot be past the end, so a difference means bytes are left over and the row count does
    // not match the data.
    if (p != end)
        damaged(QStringLiteral("%1 bytes follow the last of the %2 rows").arg(end - p).arg(rowCount));
    // The last, partly filled batch: with 10,000 rows kept, two batches of 4096 are in and 1808
    // values from row 8192 on remain. It must go in before the keys are read back below.
    putPendingInts(readers, live - live % kIntBatch, live % kIntBatch);

    // Drops the slots that skipped rows left unused, including one that a skipped last row wrote
    // to.
    for (ColumnReader &r : readers)
        r.column->resize(live);
    if (owner) {
        // Keeping the packet pays when text is most of it; otherwise the text is copied out
        // and the packet let go.
        std::size_t borrowed = 0;
        for (const ColumnReader &r : readers)
            if (r.borrow)
                borrowed += static_cast<const BytesColumn *>(r.column)->borrowedBytes();
        // The choice is made once for all borrowing columns. With a packet of 1000 bytes, 500
        // borrowed bytes keep it and 499 have the text copied out.
        if (borrowed < std::size_t(size) / 2) {
            for (ColumnReader &r : readers)
                if (r.borrow)
                    static_cast<BytesColumn *>(r.column)->stopBorrowing();
        }
    }
    store->rowState.reserve(live);
    adviseHugePages(store->rowState.data(), live * sizeof(RowState));
    store->rowState.assign(live, RowState::Live);
    store->natural.reserve(live);
    adviseHugePages(store->natural.data(), live * sizeof(RowId));
    store->natural.resize(live);
    // Slots were filled in packet order without gaps, so the natural order is simply 0, 1, 2 and
    // so on.
    std::iota(store->natural.begin(), store->natural.end(), RowId(0));

    if (const PacketProperty *prop = findProperty(store->packetProperties, "AUTOINCVALUE")) {
        qint64 next = 0;
        // A property that is not a plain integer is ignored, not treated as damage, and the store
        // keeps its starting value. A number beyond 32 bits is clamped, as the counter has no
        // more.
        if (propertyInteger(*prop, &next))
            store->autoIncValue = std::int32_t(std::clamp<qint64>(next, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    // The next value follows the largest stored key, whatever the property says, so that new
    // rows never repeat a key.
    for (int c = 0; c < columnCount; ++c) {
        if (defs[c].type != FieldType::AutoInc)
            continue;
        const auto *column = static_cast<const NumericColumn<qint32> *>(readers[std::size_t(c)].column);
        for (RowId r = 0; r < live; ++r) {
            const qint32 key = column->get(r);
            // With 10 from the property and keys 3, 12 and 7, the counter ends at 13. A null's
            // slot holds 0 but is no key, so it is passed over. The largest 32-bit key stays as it
            // is, since adding 1 would overflow.
            if (key >= store->autoIncValue && !column->isNull(r))
                store->autoIncValue = key == std::numeric_limits<qint32>::max() ? key : key + 1;
        }
    }
    ++store->rowsVersion;
    return store;
}

} // namespace

// A view does not say who keeps the bytes alive, so no owner is passed and text is copied into the
// columns instead of staying in the packet.
std::shared_ptr<TableStore> readPacket(QByteArrayView bytes)
{
    return readRows(bytes, nullptr);
}

std::shared_ptr<TableStore> readPacket(const QByteArray &packet)
{
    // Raw data (fromRawData, literals) is not owned by the array, and has no capacity: it
    // cannot be kept.
    const bool owned = packet.capacity() > 0;
    return readRows(packet, owned ? &packet : nullptr);
}

} // namespace kv::dataset
