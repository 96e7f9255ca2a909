/*
 * Checks the binary packet that a table is saved to and loaded from, both in memory and in files,
 * along with the blob fields and blob streams that carry such packets. The helpers at the top put
 * packets together byte by byte, so the reader and the writer are compared with bytes that neither
 * of them produced. Tests with a `_data` slot run once for each row of its table; many of those
 * rows say whether saving the loaded table gives the same bytes back. Global operator new is
 * replaced for the whole program and keeps a running total, which is read before and after a load
 * to see how much it asked for. That total is the one piece of state the tests share, since they
 * build their own tables.
 */
#include "failingsaves.h"
#include "tempdir.h"

#include "dataset/blobstream.h"
#include "dataset/dataset.h"
#include "dataset/nestedpacket.h"
#include "dataset/packet.h"
#include "dataset/tablestore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <utility>

using namespace kv::dataset;

namespace {

// ---- hand-built packets, independent of the writer

QByteArray le16(quint16 v)
{
    // The conversion gives low byte first on a host of either byte order: 300 becomes 2C 01.
    uchar b[2];
    qToLittleEndian(v, b);
    return QByteArray(reinterpret_cast<const char *>(b), 2);
}

// The length 4 is passed along because most small numbers contain zero bytes: 3 is 03 00 00 00,
// and a QByteArray made from the pointer alone would stop at the first zero.
QByteArray le32(quint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    return QByteArray(reinterpret_cast<const char *>(b), 4);
}

// The double's bits are copied into an integer, since the byte order conversion is done on that.
// 1.5 has the bits 3FF8000000000000 and comes out as 00 00 00 00 00 00 F8 3F.
QByteArray leDouble(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    uchar b[8];
    qToLittleEndian(bits, b);
    return QByteArray(reinterpret_cast<const char *>(b), 8);
}

// A property is a name length byte, the name, a 16-bit value length, a 16-bit value type and the
// value. The stated length is a parameter apart from the value, so that a test can claim more
// bytes than it supplies.
QByteArray prop(const QByteArray &name, quint16 valueLength, quint16 valueType, const QByteArray &value)
{
    return char(name.size()) + name + le16(valueLength) + le16(valueType) + value;
}

QByteArray widthProp(quint16 width)
{
    return prop("WIDTH", 2, 2, le16(width));
}

// For text the value length field holds the width of the length prefix, here 2, and not the size
// of the text. The prefix itself counts the closing zero byte: "Text" is written as 05 00, the
// four letters and 00.
QByteArray subtypeProp(const QByteArray &text)
{
    return prop("SUBTYPE", 2, 0x49, le16(quint16(text.size() + 1)) + text + '\0');
}

// A descriptor is a name length byte, the name, four 16-bit numbers (field length, type,
// attributes, property count) and then the properties. "id" without properties takes 1 + 2 + 8 =
// 11 bytes. For text and blob columns the field length is the width of the length prefix in front
// of each value in the rows.
QByteArray column(const QByteArray &name, quint16 fieldLength, quint16 type, const QList<QByteArray> &props = {},
                  quint16 attributes = 0)
{
    QByteArray d =
        char(name.size()) + name + le16(fieldLength) + le16(type) + le16(attributes) + le16(quint16(props.size()));
    for (const QByteArray &p : props)
        d += p;
    return d;
}

// The fields fall at offsets 0 (signature), 4, 8 (header size, 24), 12 (column count), 14 (row
// count), 18 and 22 (metadata length), which makes 24 bytes. Tests that patch or read a header use
// these offsets directly, so a change here has to be carried to them.
QByteArray header(quint16 columns, quint32 rows, quint16 metadataLength)
{
    return QByteArray::fromHex("9619E0BD") + le32(1) + le32(24) + le16(columns) + le32(rows) + le32(3) +
           le16(metadataLength);
}

// The metadata length counts the header too, so it is also the offset of the first row: with the
// single column "id" it is 24 + 11 + 2 = 37. The column count is taken from the list, while the
// row count is whatever the caller claims, true or not. The length has 16 bits, so header and
// metadata together must stay below 65536 bytes.
QByteArray packet(const QList<QByteArray> &columns, quint32 rowCount, const QByteArray &rows,
                  const QList<QByteArray> &packetProps = {})
{
    QByteArray meta;
    for (const QByteArray &c : columns)
        meta += c;
    meta += le16(quint16(packetProps.size()));
    for (const QByteArray &p : packetProps)
        meta += p;
    return header(quint16(columns.size()), rowCount, quint16(24 + meta.size())) + meta + rows;
}

// The rows of a table in natural order, every value as a variant (invalid for null).
QList<QVariantList> tableRows(DataSet &ds)
{
    // The walk uses the table's own cursor and leaves it past the last row. A caller that needs a
    // current record afterwards has to move the cursor first.
    QList<QVariantList> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QVariantList row;
        for (int i = 0; i < ds.fieldCount(); ++i)
            row.append(ds.field(i).value());
        rows.append(row);
    }
    return rows;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers compare
// the result with bytes that are not empty, so a missing file still fails the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// True only if the file opened and took all the bytes. The file is closed when `f` goes out of
// scope, so its contents are on disk before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Bytes asked of the global allocator so far, to see that a refused packet was never sized.
std::atomic<std::size_t> g_allocated{0};
// Deletes subtract nothing, so the difference of two readings is what was requested in between,
// even if it was released again. Only requests through operator new count; memory taken straight
// from malloc does not.
std::size_t allocatedBytes()
{
    return g_allocated.load();
}

} // namespace

// Replaces the allocator for the whole program, which is why it stands outside the unnamed
// namespace. The size is counted before the allocation, so a request that fails counts as well.
// malloc(0) may return null, which would be taken here for lack of memory, hence at least 1 byte
// is asked for.
void *operator new(std::size_t n)
{
    g_allocated += n;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array is counted once and comes from malloc too.
void *operator new[](std::size_t n)
{
    return ::operator new(n);
}
// Blocks come from malloc, so each form of delete has to hand them to free. The array and sized
// forms below are replaced for the same reason: a form left out could pair the block with a
// different allocator.
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
// The size is ignored, as free finds the block by its address.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// A small table saved whole into a blob of the main table.
QByteArray nestedTablePacket()
{
    // One word with a letter outside ASCII and one null number, so that text encoding and null
    // flags are exercised inside the nested packet as well.
    DataSet inner;
    inner.fieldDefs() = {FieldDef(QStringLiteral("word"), FieldType::String, 30),
                         FieldDef(QStringLiteral("freq"), FieldType::Int32)};
    inner.createDataSet();
    inner.appendRecord({QStringLiteral("Wörter"), 12});
    inner.appendRecord({QStringLiteral("dog"), QVariant()});
    return inner.data();
}

// Callers pass their rows by position, so the order is part of the contract: the key is column 0,
// the required `i32` column 3, `nested` column 15 and `fixedtext` column 16. With 17 columns at
// two flag bits each, a row carries 5 flag bytes. A type added here needs a value at the same
// place in the rows of each caller.
void defineEveryType(DataSet &ds)
{
    FieldDef fixed(QStringLiteral("fixedtext"), FieldType::String, 12);
    fixed.fixedChar = true;
    FieldDef key(QStringLiteral("id"), FieldType::AutoInc, 0, true);
    key.readOnly = true;
    ds.fieldDefs() = {key,
                      FieldDef(QStringLiteral("i8"), FieldType::Int8),
                      FieldDef(QStringLiteral("i16"), FieldType::Int16),
                      FieldDef(QStringLiteral("i32"), FieldType::Int32, 0, true),
                      FieldDef(QStringLiteral("i64"), FieldType::Int64),
                      FieldDef(QStringLiteral("u8"), FieldType::UInt8),
                      FieldDef(QStringLiteral("u16"), FieldType::UInt16),
                      FieldDef(QStringLiteral("flag"), FieldType::Boolean),
                      FieldDef(QStringLiteral("real"), FieldType::Float),
                      FieldDef(QStringLiteral("stamp"), FieldType::DateTime),
                      FieldDef(QStringLiteral("text"), FieldType::String, 40),
                      FieldDef(QStringLiteral("longtext"), FieldType::String, 4096),
                      FieldDef(QStringLiteral("wide"), FieldType::WideString, 40),
                      FieldDef(QStringLiteral("memo"), FieldType::Memo),
                      FieldDef(QStringLiteral("widememo"), FieldType::WideMemo),
                      FieldDef(QStringLiteral("nested"), FieldType::Blob),
                      fixed};
}

} // namespace

// Qt Test finds the tests as private slots and pairs a slot with the one of the same name ending
// in `_data`. Renaming one of a pair without the other leaves the test without its rows.
class TestPacket : public QObject {
    Q_OBJECT

private slots:
    void roundTripOfEveryType();
    void savedAfterEditsHasPlainRows();
    void valueEncodings_data();
    void valueEncodings();
    void writerEncodings();
    void flagPairs_data();
    void flagPairs();
    void rowStatuses();
    void nextKeyAfterLargestStored_data();
    void nextKeyAfterLargestStored();
    void nestedPacketRules();
    void blobStream_data();
    void blobStream();
    void blobStreamWhoseRecordLeft_data();
    void blobStreamWhoseRecordLeft();
    void damagedPackets_data();
    void damagedPackets();
    void truncatedAtEveryCut();
    void rowsBeyondWhatTheBytesHold_data();
    void rowsBeyondWhatTheBytesHold();
    void loadedTableHoldsLittleMoreThanItsBytes_data();
    void loadedTableHoldsLittleMoreThanItsBytes();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
};

// Saves a table, loads it, and compares definitions, values and finally the bytes of a second
// save. Further saves then check that the key counter and the nested table come through as well.
void TestPacket::roundTripOfEveryType()
{
    const QByteArray nested = nestedTablePacket();
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 999));
    DataSet ds;
    defineEveryType(ds);
    ds.createDataSet();
    // The first row holds the lower ends of the signed ranges, the upper ends of the unsigned ones
    // and text outside ASCII. The second is null except for the required number and the flag. The
    // third holds the upper signed ends and texts that are empty but not null, which must not come
    // back as nulls.
    const QList<QVariantList> input = {
        {QVariant(), -128, -32768, std::numeric_limits<qint32>::min(), std::numeric_limits<qint64>::min(), 255, 65535,
         true, -1.5e300, stamp, QStringLiteral("Grüße – 😀"), QString(300, QChar(u'ü')), QStringLiteral("日本語 😀"),
         QStringLiteral("line one\nline two ✓"), QStringLiteral("Ωμέγα 😀"), nested, QStringLiteral("abc")},
        {QVariant(), QVariant(), QVariant(), 7, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QVariant(), 127, 32767, std::numeric_limits<qint32>::max(), std::numeric_limits<qint64>::max(), 0, 0,
         QVariant(), 0.1, QDateTime(QDate(1, 1, 1), QTime(0, 0)), QString(QStringLiteral("")),
         QString(QStringLiteral("")), QString(QStringLiteral("")), QString(QStringLiteral("")),
         QString(QStringLiteral("")), QByteArray(""), QString(QStringLiteral(""))},
    };
    for (const QVariantList &row : input)
        ds.appendRecord(row);
    const QByteArray bytes = ds.data();

    DataSet again;
    again.setData(bytes);
    QCOMPARE(std::as_const(again).fieldDefs().size(), std::as_const(ds).fieldDefs().size());
    // std::as_const picks the const overload of fieldDefs(), so the definitions are read without
    // going through the one that the tests assign to.
    for (int i = 0; i < std::as_const(ds).fieldDefs().size(); ++i) {
        const FieldDef &a = std::as_const(ds).fieldDefs()[i], &b = std::as_const(again).fieldDefs()[i];
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.type, a.type);
        QCOMPARE(b.size, a.size);
        QCOMPARE(b.required, a.required);
        QCOMPARE(b.readOnly, a.readOnly);
        QCOMPARE(b.fixedChar, a.fixedChar);
    }
    const QList<QVariantList> rows = tableRows(again);
    QCOMPARE(rows.size(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(rows[r][0].toInt(), r + 1); // the auto-increment key
        // Starts at 1 because the input leaves the key null and the table fills it in.
        for (int c = 1; c < input[r].size(); ++c) {
            const QVariant &want = input[r][c], &got = rows[r][c];
            // Validity is compared first: a null and an empty text both convert to an empty
            // string, so the text comparison below could not tell them apart. That comparison is
            // there because a value may come back in another variant type than the literal it was
            // given as.
            QVERIFY2(want.isValid() == got.isValid(), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            if (want.isValid())
                QVERIFY2(want == got || want.toString() == got.toString(),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(got.toString())));
        }
    }
    // Keys 1 to 3 are taken, so 4 is next. Saving the loaded table must then give the first packet
    // again, byte for byte.
    QCOMPARE(again.store()->autoIncValue, 4);
    QCOMPARE(again.data(), bytes);

    // The next key is carried by the kept packet property through a second save.
    QVariantList extra(input[0].size());
    // Column 3 is the required `i32`; the other values stay invalid variants, so the key is again
    // left for the table to fill in.
    extra[3] = 1;
    again.appendRecord(extra);
    DataSet third;
    third.setData(again.data());
    third.last();
    QCOMPARE(third.fieldByName(QStringLiteral("id")).asInteger(), 4);
    QCOMPARE(third.store()->autoIncValue, 5);

    DataSet inner;
    // The append left the cursor on the new record, whose blob is null. The nested packet is in
    // the first record.
    again.first();
    loadFromBlob(again.fieldByName(QStringLiteral("nested")), inner);
    QVERIFY(inner.isOpen());
    QCOMPARE(tableRows(inner),
             (QList<QVariantList>{{QStringLiteral("Wörter"), 12}, {QStringLiteral("dog"), QVariant()}}));
}

// Changes made with the change log on are merged before the save, and the file must then hold just
// the resulting rows, with nothing left in it of the deleted row or of the value before the edit.
void TestPacket::savedAfterEditsHasPlainRows()
{
    const kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("edited.KvoList"));

    DataSet ds;
    ds.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32),
                      FieldDef(QStringLiteral("n"), FieldType::Int16)};
    ds.createDataSet();
    ds.setLogChanges(true);
    for (int i = 1; i <= 5; ++i)
        ds.appendRecord({i, i * 10});
    // Record numbers count from 1, so this is the row with id 2, and record 4 below is the row
    // with id 4.
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("n")).setInteger(222);
    ds.post();
    ds.setRecNo(4);
    ds.deleteRecord();
    ds.last();
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setInteger(6);
    ds.fieldByName(QStringLiteral("n")).setInteger(60);
    ds.post();
    ds.mergeChangeLog();
    ds.saveToFile(path);

    DataSet loaded;
    loaded.loadFromFile(path);
    QCOMPARE(tableRows(loaded), (QList<QVariantList>{{1, 10}, {2, 222}, {3, 30}, {5, 50}, {6, 60}}));

    // Each row: status, one flag byte, 4 + 2 value bytes.
    const QByteArray bytes = readFile(path);
    // Offsets 22 and 14 are the metadata length and the row count, as laid out in header(). The
    // metadata length is also where the rows begin.
    const int metadata = qFromLittleEndian<quint16>(bytes.constData() + 22);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 14), 5u);
    QCOMPARE(bytes.size(), metadata + 5 * 8);
    // The status is the first byte of each 8-byte row. The fixed step works because no value here
    // is null and both columns have a fixed width; a null would shorten its row and shift the ones
    // after it.
    for (int r = 0; r < 5; ++r)
        QCOMPARE(int(quint8(bytes[metadata + r * 8])), 0);
}

// Each row gives a column descriptor, the bytes of one value in the packet and the variant they
// must read as. Where `canonical` is false the reader accepts a spelling that the writer does not
// use, so the same value is saved in other bytes.
void TestPacket::valueEncodings_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("canonical"); // the writer gives the same bytes back

    const QByteArray floatCol = column("v", 8, 4);
    const QByteArray stampCol = column("v", 8, 8);
    const QByteArray boolCol = column("v", 2, 3);
    const QByteArray textCol = column("v", 1, 0x49, {widthProp(20)});
    const QByteArray wideCol = column("v", 1, 0x4A, {widthProp(40)});
    // 2000-01-01 is day 730119 after 0001-01-01.
    const double noon2000 = 730119.0 * 86400000.0 + 12 * 3600000.0;

    QTest::addRow("double 1.5") << floatCol << QByteArray::fromHex("000000000000F83F") << QVariant(1.5) << true;
    QTest::addRow("double -2") << floatCol << QByteArray::fromHex("00000000000000C0") << QVariant(-2.0) << true;
    // Stamps are doubles counting milliseconds from 0001-01-01, and these bytes are 1.0.
    QTest::addRow("stamp 1 ms after the epoch") << stampCol << QByteArray::fromHex("000000000000F03F")
                                                << QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1))) << true;
    // The sum comes to 63082324800000, far below 2^53, so the double holds it to the millisecond.
    QTest::addRow("stamp 2000-01-01 noon")
        << stampCol << leDouble(noon2000) << QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0))) << true;
    QTest::addRow("boolean 0") << boolCol << QByteArray::fromHex("0000") << QVariant(false) << true;
    QTest::addRow("boolean 1") << boolCol << QByteArray::fromHex("0100") << QVariant(true) << true;
    QTest::addRow("boolean FFFF") << boolCol << QByteArray::fromHex("FFFF") << QVariant(true) << false;
    // Any bit in the two bytes makes the value true. Here only the high byte is set, which a
    // reader that looks at the low byte alone would take for false.
    QTest::addRow("boolean high byte") << boolCol << QByteArray::fromHex("0001") << QVariant(true) << false;
    QTest::addRow("int16 -2") << column("v", 2, 1) << QByteArray::fromHex("FEFF") << QVariant(-2) << true;
    // As a number this is 8000000000000001 in hex, one above the minimum. With a bit set at both
    // ends, a wrong byte order or a lost half would show.
    QTest::addRow("int64") << column("v", 8, 1) << QByteArray::fromHex("0100000000000080")
                           << QVariant(std::numeric_limits<qint64>::min() + 1) << true;
    QTest::addRow("uint16 max") << column("v", 2, 2) << QByteArray::fromHex("FFFF") << QVariant(65535) << true;
    // The prefix counts bytes and not characters: "é" takes two and "x" one, so 3.
    QTest::addRow("utf-8 text") << textCol << QByteArray::fromHex("03C3A978") << QVariant(QStringLiteral("éx")) << true;
    // A length of 1 with a lone zero byte reads as an empty text and not as a null.
    QTest::addRow("one zero byte") << textCol << QByteArray::fromHex("0100") << QVariant(QString(QStringLiteral("")))
                                   << false;
    // The text ends at the first zero byte, though all five bytes belong to the value. The array
    // is given its size, 6, because the literal has a zero in the middle.
    QTest::addRow("text up to zero") << textCol
                                     << QByteArray("\x05"
                                                   "ab\0cd",
                                                   6)
                                     << QVariant(QStringLiteral("ab")) << false;
    // The prefix of wide text counts bytes as well: "é" is one 16-bit unit and the emoji a pair of
    // them, so three units make 6.
    QTest::addRow("utf-16 text") << wideCol << QByteArray::fromHex("06E9003DD800DE") << QVariant(QStringLiteral("é😀"))
                                 << true;
    // The reader takes the prefix width from the field length, here 2. The writer gives memos a
    // 4-byte prefix, as in the next row, so the bytes differ after a save.
    QTest::addRow("memo 2-byte prefix read")
        << column("v", 2, 0x4B, {subtypeProp("Text")}) << QByteArray::fromHex("02006869")
        << QVariant(QStringLiteral("hi")) << false;
    QTest::addRow("memo") << column("v", 4, 0x4B, {subtypeProp("Text")}) << QByteArray::fromHex("020000006869")
                          << QVariant(QStringLiteral("hi")) << true;
    QTest::addRow("wide memo") << column("v", 4, 0x4B, {subtypeProp("WideText")})
                               << QByteArray::fromHex("0400000048006900") << QVariant(QStringLiteral("Hi")) << true;
}

void TestPacket::valueEncodings()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QByteArray, value);
    QFETCH(QVariant, expected);
    QFETCH(bool, canonical);

    // The two zero bytes are the row's status and its one flag byte, which says that the value is
    // present.
    const QByteArray bytes = packet({descriptor}, 1, QByteArray(2, '\0') + value);
    DataSet ds;
    ds.setData(bytes);
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.field(0).value(), expected);
    // Compared in both directions: a row marked as not canonical fails too if the writer gives
    // back the bytes it was loaded from.
    QCOMPARE(ds.data() == bytes, canonical);
}

void TestPacket::writerEncodings()
{
    // Columns made in code: generated properties, prefix widths, value encodings.
    DataSet ds;
    // The writer chooses the field lengths: the 255-wide text gets a 2-byte prefix and a WIDTH
    // property, the memo a 4-byte prefix and the subtype "Text". The stamp below is one day after
    // the epoch, 86400000 ms. The null memo adds no bytes after the text, not even a length.
    ds.fieldDefs() = {
        FieldDef(QStringLiteral("b"), FieldType::Boolean), FieldDef(QStringLiteral("t"), FieldType::DateTime),
        FieldDef(QStringLiteral("s"), FieldType::String, 255), FieldDef(QStringLiteral("m"), FieldType::Memo)};
    ds.createDataSet();
    ds.appendRecord({true, QDateTime(QDate(1, 1, 2), QTime(0, 0)), QStringLiteral("é"), QVariant()});

    const QByteArray expected = packet({column("b", 2, 3), column("t", 8, 8), column("s", 2, 0x49, {widthProp(255)}),
                                        column("m", 4, 0x4B, {subtypeProp("Text")})},
                                       1,
                                       QByteArray::fromHex("00"
                                                           "40"
                                                           "0100") +
                                           leDouble(86400000.0) + QByteArray::fromHex("0200C3A9"));
    // The null memo is the fourth column: flag code 1 in the top bits of the flag byte.
    QCOMPARE(ds.data().toHex(), expected.toHex());
}

// Column i, counted from 0, has its two flag bits in byte i / 4, shifted left by 2 * (i % 4). Code
// 0 means that a value follows; any other code means null, with no bytes in the row. Five columns
// are the fewest that need a second flag byte.
void TestPacket::flagPairs_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QVariantList>("expected");
    QTest::addColumn<bool>("canonical");

    const QVariant n;
    QTest::addRow("all present") << QByteArray::fromHex("0000") << QByteArray::fromHex("0102030405")
                                 << QVariantList{1, 2, 3, 4, 5} << true;
    QTest::addRow("first column in the low bits")
        << QByteArray::fromHex("0100") << QByteArray::fromHex("02030405") << QVariantList{n, 2, 3, 4, 5} << true;
    QTest::addRow("second column") << QByteArray::fromHex("0400") << QByteArray::fromHex("01030405")
                                   << QVariantList{1, n, 3, 4, 5} << true;
    QTest::addRow("fourth column in the top bits")
        << QByteArray::fromHex("4000") << QByteArray::fromHex("01020305") << QVariantList{1, 2, 3, n, 5} << true;
    QTest::addRow("fifth column in the second byte")
        << QByteArray::fromHex("0001") << QByteArray::fromHex("01020304") << QVariantList{1, 2, 3, 4, n} << true;
    // E0 is 11 10 00 00 in bits, so the third column has code 2 and the fourth code 3. The writer
    // marks nulls with code 1 and would save 50 for this row, hence not canonical.
    QTest::addRow("codes 2 and 3 carry no value")
        << QByteArray::fromHex("E000") << QByteArray::fromHex("010205") << QVariantList{1, 2, n, n, 5} << false;
    QTest::addRow("all null") << QByteArray::fromHex("5501") << QByteArray() << QVariantList{n, n, n, n, n} << true;
}

void TestPacket::flagPairs()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, values);
    QFETCH(QVariantList, expected);
    QFETCH(bool, canonical);

    QList<QByteArray> cols;
    // Columns of one byte each, so a value read from the wrong place shows up as a wrong number in
    // this row or the next.
    for (char c = 'a'; c <= 'e'; ++c)
        cols.append(column(QByteArray(1, c), 1, 1));
    // A second row after the first shows that no value bytes were skipped or over-read.
    const QByteArray bytes =
        packet(cols, 2, '\0' + flags + values + QByteArray::fromHex("000000") + "\x09\x08\x07\x06\x05");
    DataSet ds;
    ds.setData(bytes);
    const QList<QVariantList> rows = tableRows(ds);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], expected);
    QCOMPARE(rows[1], (QVariantList{9, 8, 7, 6, 5}));
    QCOMPARE(ds.data() == bytes, canonical);
}

// The next key is the larger of AUTOINCVALUE and the largest stored key plus one. Keys 1, 5, 3
// with a property of 3 give max(3, 6) = 6; without rows the property alone decides.
void TestPacket::nextKeyAfterLargestStored_data()
{
    QTest::addColumn<QList<int>>("keys");  // stored keys, -1 for a null key
    QTest::addColumn<int>("autoIncValue"); // the packet's AUTOINCVALUE; 0: no property
    QTest::addColumn<int>("next");
    QTest::addRow("property above the keys") << QList<int>{1, 2, 3} << 10 << 10;
    QTest::addRow("property at a stored key") << QList<int>{1, 5, 3} << 3 << 6;
    QTest::addRow("property at the largest key") << QList<int>{1, 2, 3} << 3 << 4;
    QTest::addRow("property far below the keys") << QList<int>{7, 9} << 1 << 10;
    QTest::addRow("property negative") << QList<int>{4} << -20 << 5;
    QTest::addRow("no property") << QList<int>{2, 8} << 0 << 9;
    QTest::addRow("null keys ignored") << QList<int>{-1, 2, -1} << 1 << 3;
    QTest::addRow("no rows") << QList<int>{} << 4 << 4;
}

// New rows never repeat a stored key, whatever AUTOINCVALUE a packet carries.
void TestPacket::nextKeyAfterLargestStored()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, autoIncValue);
    QFETCH(int, next);

    const QByteArray idCol = column("id", 4, 1, {subtypeProp("Autoinc")}, 2);
    QByteArray rows;
    // A null key is a row of two bytes, status 0 and flag code 1. Any other is status 0, flags 0
    // and the four bytes of the key.
    for (int k : keys)
        rows += k < 0 ? QByteArray::fromHex("0001") : QByteArray::fromHex("0000") + le32(quint32(k));
    QList<QByteArray> props;
    if (autoIncValue != 0)
        props << prop("AUTOINCVALUE", 4, 1, le32(quint32(autoIncValue)));
    DataSet ds;
    ds.setData(packet({idCol}, quint32(keys.size()), rows, props));
    QCOMPARE(ds.recordCount(), int(keys.size()));
    // Two rows are added to see that the counter also moves on after the first: keys 1, 5, 3 with
    // a property of 3 must give 6 and then 7. The later one is checked first, from the end of the
    // table.
    ds.appendRecord({QVariant()});
    ds.appendRecord({QVariant()});
    ds.last();
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), next + 1);
    ds.prior();
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), next);
}

void TestPacket::rowStatuses()
{
    // Plain, deleted, original of a modified row, modified, inserted.
    const QByteArray rows = QByteArray::fromHex("00"
                                                "00"
                                                "01"
                                                "08"
                                                "00"
                                                "02"
                                                "01"
                                                "00"
                                                "03"
                                                "04"
                                                "00"
                                                "04"
                                                "02"
                                                "00"
                                                "05");
    // Each row is three bytes, status, flags and a one-byte id, and the ids run from 1 to 5, so
    // the ids that remain tell which rows were kept.
    DataSet ds;
    ds.setData(packet({column("id", 1, 1)}, 5, rows));
    QCOMPARE(tableRows(ds), (QList<QVariantList>{{1}, {4}, {5}}));

    // The kept rows are written with status 0 whatever they came in with: id 4 was loaded with
    // status 04 and is saved with 00.
    const QByteArray saved = ds.data();
    QCOMPARE(saved, packet({column("id", 1, 1)}, 3,
                           QByteArray::fromHex("000001"
                                               "000004"
                                               "000005")));
}

void TestPacket::nestedPacketRules()
{
    DataSet holder;
    holder.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32),
                          FieldDef(QStringLiteral("payload"), FieldType::Blob)};
    holder.createDataSet();
    holder.appendRecord({1, QByteArray("keep me")});

    // This table is never created, so it counts as closed. Saving it into a blob must leave the
    // field as it is: the filled payload keeps its bytes, and the payload of a new record stays
    // null.
    DataSet closed;
    holder.first();
    holder.edit();
    saveToBlob(closed, holder.fieldByName(QStringLiteral("payload")));
    holder.post();
    QCOMPARE(holder.fieldByName(QStringLiteral("payload")).asBytes(), QByteArray("keep me"));

    holder.append();
    holder.fieldByName(QStringLiteral("id")).setInteger(2);
    saveToBlob(closed, holder.fieldByName(QStringLiteral("payload")));
    holder.post();
    QVERIFY(holder.fieldByName(QStringLiteral("payload")).isNull());

    // An empty blob closes the target and leaves it closed.
    DataSet target;
    // The target is created first, so that it is open and the closing can be seen. The cursor of
    // `holder` is still on the second record, whose payload is null.
    target.fieldDefs() = {FieldDef(QStringLiteral("x"), FieldType::Int32)};
    target.createDataSet();
    loadFromBlob(holder.fieldByName(QStringLiteral("payload")), target);
    QVERIFY(!target.isOpen());

    // A filled blob opens it with the change log off.
    holder.first();
    holder.edit();
    DataSet source;
    source.fieldDefs() = {FieldDef(QStringLiteral("x"), FieldType::Int32)};
    source.createDataSet();
    source.appendRecord({42});
    saveToBlob(source, holder.fieldByName(QStringLiteral("payload")));
    holder.post();
    // Switched on beforehand, so that the check below shows the load itself turning it off.
    target.setLogChanges(true);
    loadFromBlob(holder.fieldByName(QStringLiteral("payload")), target);
    QVERIFY(target.isOpen());
    QVERIFY(!target.logChanges());
    QCOMPARE(tableRows(target), (QList<QVariantList>{{42}}));
}

// What goes through a stream is the encoded form of the value, the same encoding a packet uses:
// UTF-8 for a memo and UTF-16 with the low byte first for a wide memo. The blob's bytes include a
// zero and an FF, which a detour through text would not preserve.
void TestPacket::blobStream_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("streamBytes");
    QTest::addColumn<QVariant>("fieldValue");

    QTest::addRow("blob") << int(FieldType::Blob) << QByteArray("\x00\x01\xFF", 3)
                          << QVariant(QByteArray("\x00\x01\xFF", 3));
    QTest::addRow("memo as utf-8") << int(FieldType::Memo) << QByteArray("\xC3\xA9t\xC3\xA9")
                                   << QVariant(QStringLiteral("été"));
    QTest::addRow("wide memo as utf-16le")
        << int(FieldType::WideMemo) << QByteArray::fromHex("E9007400E900") << QVariant(QStringLiteral("été"));
}

void TestPacket::blobStream()
{
    QFETCH(int, type);
    QFETCH(QByteArray, streamBytes);
    QFETCH(QVariant, fieldValue);

    DataSet ds;
    ds.fieldDefs() = {FieldDef(QStringLiteral("f"), FieldType(type))};
    ds.createDataSet();
    ds.append();
    {
        // The inner block ends the stream before post(). The bytes reach the field when the stream
        // is closed or destroyed, so posting earlier would store the record without them.
        auto out = createBlobStream(ds.field(0), QIODevice::WriteOnly);
        QCOMPARE(out->write(streamBytes), streamBytes.size());
    } // written back when the stream goes
    ds.post();
    QCOMPARE(ds.field(0).value(), fieldValue);

    auto in = createBlobStream(ds.field(0), QIODevice::ReadOnly);
    QCOMPARE(in->readAll(), streamBytes);
}

// The word picks a branch of the test. "field" is the one not named there: it is what the last
// else handles.
void TestPacket::blobStreamWhoseRecordLeft_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("table closed, stream closed") << "close";
    QTest::addRow("table closed, stream destroyed") << "destroy";
    QTest::addRow("table closed, field written") << "field";
    QTest::addRow("cursor moved to another record") << "move";
}

// A write stream writes into the record it was opened on: with the table closed, or the cursor
// on another record, closing it refuses with a message and no record changes.
void TestPacket::blobStreamWhoseRecordLeft()
{
    QFETCH(QString, change);
    DataSet ds(QStringLiteral("blobs"));
    ds.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32), FieldDef(QStringLiteral("b"), FieldType::Blob)};
    ds.createDataSet();
    ds.appendRecord({1, QByteArray("one")});
    ds.appendRecord({2, QByteArray("two")});
    ds.first();
    ds.edit();
    // A field taken while the table is open and used again after it has closed.
    const Field blob = ds.field(1);
    auto out = createBlobStream(blob, QIODevice::WriteOnly);
    // The bytes stay in the stream for now; what happens to the record between here and the
    // closing is what the test is about.
    out->write("new");
    if (change == u"move") {
        ds.next();
        // The second record is put into edit mode as well, so the refusal below must come from the
        // stream being on another record and not from a table that accepts no writes.
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(DataSetError, out->close());
        ds.post();
        QCOMPARE(ds.field(1).asBytes(), QByteArray("two"));
        ds.first();
        QCOMPARE(ds.field(1).asBytes(), QByteArray("one"));
        return;
    }
    ds.close();
    const QString closedTable = QStringLiteral("blobs: Cannot perform this operation on a closed dataset");
    if (change == u"close") {
        try {
            out->close();
            QFAIL("closed on a closed table");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), closedTable);
        }
    } else if (change == u"destroy") {
        // A destructor cannot pass the error on as an exception, so it comes out as a warning
        // instead. Qt Test also fails the test if an announced message never arrives, which makes
        // this line the check that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Blob stream on field \"b\": ") + closedTable));
        out.reset();
    } else {
        // The write is made through a copy because `blob` is const. The stream is still open and
        // is destroyed when the test returns, so its warning is announced in advance on the next
        // line.
        QVERIFY_THROWS_EXCEPTION(DataSetError, Field(blob).setBytes("late"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Blob stream on field \"b\": ") + closedTable));
    }
}

// Each row pairs one kind of damage with a part of the message it must cause. Most start from the
// valid packet `good`, or from a small one with a single wrong field, so that the reader gets as
// far as the check in question.
void TestPacket::damagedPackets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("complaint");

    const QByteArray idCol = column("id", 4, 1);
    const QByteArray good = packet({idCol}, 1,
                                   QByteArray::fromHex("00"
                                                       "00"
                                                       "2A000000"));
    // Overwrites bytes in a copy of `good`: as many are replaced as are put in, so the size stays
    // the same and later offsets do not move.
    auto patched = [&](int offset, const QByteArray &with) {
        return QByteArray(good).replace(offset, with.size(), with);
    };
    // 24 + 11 + 2 = 37: the header, the descriptor of "id" and the count of packet properties,
    // which is 0.
    const int metadata = 24 + idCol.size() + 2;

    QTest::addRow("empty") << QByteArray() << "header";
    QTest::addRow("bad signature") << patched(0, "\x96\x19\xE0\xBC") << "signature";
    QTest::addRow("not a packet") << QByteArray("PK\x03\x04 this is a zip file, not a table") << "signature";
    QTest::addRow("header size below 24") << patched(8, le32(12)) << "header size";
    QTest::addRow("header size past the metadata") << patched(8, le32(4000)) << "header size";
    QTest::addRow("metadata length past the end") << patched(22, le16(60000)) << "metadata length";
    // A length of 36 cuts through the property count at the end of the metadata, and 38 in the
    // next row claims the first byte of the rows as metadata. Both are refused, since the metadata
    // must end just where its length says.
    QTest::addRow("metadata length too short") << patched(22, le16(quint16(metadata - 1))) << "metadata";
    QTest::addRow("metadata length too long") << patched(22, le16(quint16(metadata + 1))) << "metadata length";
    QTest::addRow("absurd row count") << patched(14, le32(0xFFFFFFFF)) << "rows";
    // Two rows of nulls would take 4 bytes, fewer than the 6 present, so this count is not absurd
    // by size alone. It fails when the second row runs out of bytes, and the message names that
    // row.
    QTest::addRow("row count too high") << patched(14, le32(2)) << "row 2";
    // With a count of 0 the six bytes of the row are left over, and bytes after the last row are
    // an error.
    QTest::addRow("row count too low") << patched(14, le32(0)) << "follow the last";
    QTest::addRow("rows without columns") << packet({}, 3, QByteArray(3, '\0')) << "no columns";
    QTest::addRow("absurd column count") << patched(12, le16(0xFFFF)) << "column";
    // Offset 24 is the name length of the first column, and F0 claims 240 bytes in a packet of 43.
    QTest::addRow("name length past the end") << patched(24, "\xF0") << "name";
    QTest::addRow("empty name") << packet({column("", 4, 1)}, 0, {}) << "no name";
    // "id" and "ID" count as the same name, so letter case does not make two columns distinct.
    QTest::addRow("repeated name") << packet({idCol, column("ID", 1, 1)}, 0, {}) << "repeats";
    QTest::addRow("name not utf-8") << packet({column("\xFF\xFE", 4, 1)}, 0, {}) << "UTF-8";
    QTest::addRow("unknown type") << packet({column("x", 4, 0x17)}, 0, {}) << "type";
    QTest::addRow("array column") << packet({column("x", 4, 0x81)}, 0, {}) << "type";
    QTest::addRow("odd integer width") << packet({column("x", 3, 1)}, 0, {}) << "field length";
    QTest::addRow("text prefix width 3") << packet({column("x", 3, 0x49)}, 0, {}) << "field length";
    // The first 8 bytes of this descriptor are the name with its length and three 16-bit numbers;
    // cutting there drops the property count, and FFFF takes its place.
    QTest::addRow("absurd property count") << packet({column("x", 4, 1).left(8) + le16(0xFFFF)}, 0, {}) << "properties";
    QTest::addRow("property value past the end")
        << packet({column("x", 4, 1, {prop("P", 0xFFFF, 1, "")})}, 0, {}) << "property";
    QTest::addRow("property prefix past the end")
        << packet({column("x", 4, 1, {prop("P", 2, 0x49, le16(0xFFFF))})}, 0, {}) << "property";
    // 0x40000000 elements of 4 bytes are 2^32 bytes, a product that wraps to 0 in 32 bits. The
    // check has to be made in a way that does not overflow.
    QTest::addRow("property array count past the end")
        << packet({column("x", 4, 1, {prop("P", 4, 0x81, le32(0x40000000))})}, 0, {}) << "property";
    QTest::addRow("property prefix width 0")
        << packet({column("x", 4, 1, {prop("P", 0, 0x49, "")})}, 0, {}) << "prefix";
    // The cut to 10 bytes falls within the 12-letter name, before any value.
    QTest::addRow("packet property past the end")
        << packet({idCol}, 0, {}, {prop("AUTOINCVALUE", 4, 1, le32(5)).left(10)}) << "property";
    QTest::addRow("text value past the end") << packet({column("t", 2, 0x49, {widthProp(300)})}, 1,
                                                       QByteArray::fromHex("0000"
                                                                           "2C01") +
                                                           "abc")
                                             << "past the end";
    // The largest length 32 bits can hold: adding it to an offset in 32 bits would wrap, and read
    // as a signed number it is -1.
    QTest::addRow("blob length past the end") << packet({column("b", 4, 0x4B)}, 1,
                                                        QByteArray::fromHex("0000"
                                                                            "FFFFFFFF") +
                                                            "abc")
                                              << "past the end";
    QTest::addRow("fixed value cut short") << good.left(good.size() - 2) << "past the end";
    // A length of 3 bytes is no whole number of 16-bit units, although all three bytes are
    // present.
    QTest::addRow("odd utf-16 length") << packet({column("w", 1, 0x4A, {widthProp(20)})}, 1,
                                                 QByteArray::fromHex("0000"
                                                                     "03414243"))
                                       << "odd";
}

void TestPacket::damagedPackets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, complaint);

    try {
        // Getting past this line is the failure. The part of the message is checked as well as its
        // common start, so a packet refused for some other reason than its own damage does not
        // pass.
        readPacket(bytes);
        QFAIL("the packet loaded");
    } catch (const DataSetError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Damaged data packet: ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(complaint, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

void TestPacket::rowsBeyondWhatTheBytesHold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("complaint");
    // Field length, type and subtype are those of a descriptor; for the text and blob kinds the
    // field length is the width of the prefix. A column kind added to the reader needs a line here
    // to be covered.
    const struct {
        const char *kind;
        quint16 fieldLength, type;
        QByteArray subtype;
        bool nullRowsTooBig; // null rows of many such columns need more than the bytes can hold
    } kinds[] = {
        {"Int8", 1, 1, {}, false},         {"Int16", 2, 1, {}, false},
        {"Int32", 4, 1, {}, false},        {"AutoInc", 4, 1, "Autoinc", false},
        {"Int64", 8, 1, {}, false},        {"UInt8", 1, 2, {}, false},
        {"UInt16", 2, 2, {}, false},       {"Boolean", 2, 3, {}, false},
        {"Float", 8, 4, {}, false},        {"DateTime", 8, 8, {}, false},
        {"String", 1, 0x49, {}, true},     {"WideString", 2, 0x4A, {}, true},
        {"Memo", 4, 0x4B, "Text", true},   {"WideMemo", 4, 0x4B, "WideText", true},
        {"Blob", 4, 0x4B, "Binary", true},
    };
    for (const auto &k : kinds) {
        // The columns get distinct names, c0, c1 and so on, because a repeated name would be
        // refused before the rows are looked at.
        const auto columns = [&](int n) {
            QList<QByteArray> cols;
            for (int i = 0; i < n; ++i)
                cols << column("c" + QByteArray::number(i), k.fieldLength, k.type,
                               k.subtype.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{subtypeProp(k.subtype)});
            return cols;
        };
        // One column, a claim of two thousand million rows and the bytes of two.
        QTest::addRow("%s: a claim far beyond the rows present", k.kind) << packet(columns(1), 0x7FFFFFFF,
                                                                                   QByteArray::fromHex("0001"
                                                                                                       "0001"))
                                                                         << "cannot fit";
        if (!k.nullRowsTooBig)
            continue;
        // 256 columns, every value null: 65 bytes a row in the packet, over 3 KB in a table.
        const int n = 256, rows = 20000;
        // 55 holds the null code for four columns, so 64 such bytes cover all 256. The 20000 rows
        // make 1300000 bytes, while at 3 KB each the table would need some 60 MB.
        const QByteArray row = '\0' + QByteArray(n / 4, '\x55');
        // All the rows claimed are really present, so the row count gives no reason to refuse;
        // only the size of the resulting table does.
        QTest::addRow("%s: null rows that would take far more than their bytes", k.kind)
            << packet(columns(n), rows, row.repeated(rows)) << "would take";
    }
}

// A packet cannot make the reader hold much more than its own size, for any column kind: a
// claim its bytes cannot back is refused with a message, before anything is sized for it.
void TestPacket::rowsBeyondWhatTheBytesHold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, complaint);
    // Read after the packet has been fetched, so that building it does not count. The check at the
    // end allows the packet's size plus 1 MiB: for the null rows about 2.3 MB, far from what their
    // table would take.
    const std::size_t before = allocatedBytes();
    try {
        readPacket(bytes);
        QFAIL("the packet loaded");
    } catch (const DataSetError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Damaged data packet: ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(complaint), qPrintable(e.message()));
    }
    // The descriptors and messages, nothing in proportion to the rows.
    QVERIFY2(allocatedBytes() - before < std::size_t(bytes.size()) + (std::size_t(1) << 20),
             qPrintable(QString::number(allocatedBytes() - before)));
}

void TestPacket::loadedTableHoldsLittleMoreThanItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    const auto columns = [](int n, quint16 fieldLength, quint16 type, const QByteArray &subtype) {
        QList<QByteArray> cols;
        for (int i = 0; i < n; ++i)
            cols << column("c" + QByteArray::number(i), fieldLength, type,
                           subtype.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{subtypeProp(subtype)});
        return cols;
    };
    // One short value in each of many columns: each column's storage starts small.
    const int n = 512;
    // Five bytes for each column, used by the memo and blob rows. The text row has a 1-byte prefix
    // instead and builds its own values of two bytes.
    QByteArray values;
    for (int i = 0; i < n; ++i)
        values += QByteArray::fromHex("0100000061"); // a 4-byte length and "a"
    // The status and 512 / 4 = 128 flag bytes, all zero, so that a value follows for each column.
    const QByteArray one = '\0' + QByteArray(n / 4, '\0');
    QTest::addRow("a short text in each of 512 columns") << packet(columns(n, 1, 0x49, {}), 1,
                                                                   one + QByteArray("\x01"
                                                                                    "a")
                                                                             .repeated(n))
                                                         << 1;
    QTest::addRow("a short memo in each of 512 columns") << packet(columns(n, 4, 0x4B, "Text"), 1, one + values) << 1;
    QTest::addRow("a short blob in each of 512 columns") << packet(columns(n, 4, 0x4B, "Binary"), 1, one + values) << 1;
    // Null rows of the widest numbers still load.
    const QByteArray nullRow = '\0' + QByteArray(64 / 4, '\x55');
    // A row is 17 bytes, the status and 16 flag bytes, and the packet about 680000. 64 doubles
    // alone are 512 bytes a row, so these rows show that the limit does not turn away a plain
    // table with many nulls.
    QTest::addRow("null rows of 64 float columns")
        << packet(columns(64, 8, 4, {}), 40000, nullRow.repeated(40000)) << 40000;
}

void TestPacket::loadedTableHoldsLittleMoreThanItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    const std::shared_ptr<TableStore> store = readPacket(bytes);
    // All the rows must have arrived; otherwise a table that dropped some would meet the limit
    // below too easily.
    QCOMPARE(int(store->natural.size()), rows);
    QVERIFY2(
        store->memoryBytes() <= loadMemoryLimit(std::size_t(bytes.size())),
        qPrintable(QStringLiteral("%1 bytes held for a packet of %2").arg(store->memoryBytes()).arg(bytes.size())));
}

void TestPacket::truncatedAtEveryCut()
{
    DataSet ds;
    defineEveryType(ds);
    ds.createDataSet();
    // The first row has a value in each column but the key, which the table fills in, so the cuts
    // fall inside values of each kind. The second is mostly null, so cuts fall between flags and
    // values too.
    ds.appendRecord({QVariant(), 1, 2, 3, 4, 5, 6, true, 7.5, QDateTime(QDate(2020, 5, 6), QTime(7, 8)),
                     QStringLiteral("text"), QStringLiteral("long"), QStringLiteral("wide"), QStringLiteral("memo"),
                     QStringLiteral("wide memo"), nestedTablePacket(), QStringLiteral("fix")});
    ds.appendRecord({QVariant(), QVariant(), 2, 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    const QByteArray bytes = ds.data();
    // The whole packet has to load, or the refusals below would prove nothing about the cuts.
    readPacket(bytes);
    // Runs from the empty packet to one that lacks just its last byte. Only DataSetError is
    // caught: an exception of another type escapes the loop and fails the test.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        try {
            readPacket(bytes.left(cut));
            QFAIL(qPrintable(QStringLiteral("the packet cut to %1 bytes loaded").arg(cut)));
        } catch (const DataSetError &) {
        }
    }
}

// "device" makes the write numbered `failAt` fail; the other two fail because of the table or the
// target and need no failing device.
void TestPacket::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("failAt"); // the write that fails; 0: no failing device
    QTest::addRow("the first write fails") << "device" << 1;
    QTest::addRow("a later write fails") << "device" << 2;
    QTest::addRow("the last write fails") << "device" << 3;
    QTest::addRow("table cannot be written") << "unwritable" << 0;
    QTest::addRow("target is a folder") << "folder" << 0;
}

// Whatever makes a save fail, the file that was there before must keep its bytes, no stray file
// may remain beside it, and the error must reach the caller.
void TestPacket::failedSaveKeepsOldFile()
{
    QFETCH(QString, failure);
    QFETCH(int, failAt);

    const kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.KvoConf"));
    // The old file holds a valid packet that differs from the new table, so a partial or complete
    // overwrite would show in the comparison.
    const QByteArray old = packet({column("id", 4, 1)}, 1,
                                  QByteArray::fromHex("0000"
                                                      "07000000"));
    QVERIFY(writeFile(path, old));

    DataSet ds;
    ds.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32),
                      FieldDef(QStringLiteral("note"), FieldType::Memo)};
    QString target = path;
    if (failure == QStringLiteral("unwritable")) {
        // A name longer than a descriptor can hold: the packet cannot be made.
        ds.fieldDefs() = {FieldDef(QString(300, QChar(u'n')), FieldType::Int32)};
    } else if (failure == QStringLiteral("folder")) {
        target = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    }
    ds.createDataSet();
    // Large enough to be written in three pieces.
    ds.appendRecord(failure == QStringLiteral("device") ? QVariantList{99, QString(150000, QChar(u'x'))}
                                                        : QVariantList{99});

    // Set up only after the old file has been written, and held in an optional so that the failure
    // can be ended before the last save.
    std::optional<FailingSaves> failing;
    if (failAt > 0)
        failing.emplace(failAt);
    try {
        ds.saveToFile(target);
        QFAIL("the save reported success");
    } catch (const DataSetError &e) {
        // In the "unwritable" case the packet itself cannot be made, so the message is about the
        // table and need not name the file.
        if (failure != QStringLiteral("unwritable"))
            QVERIFY2(e.message().contains(target), qPrintable(e.message()));
        if (failing)
            QVERIFY2(e.message().contains(FailingDevice::failure()), qPrintable(e.message()));
    }
    // Shows two things: the save did get as far as the write meant to fail, and it tried no
    // further write after it.
    if (failing)
        QCOMPARE(failing->writes(), failAt);
    QCOMPARE(readFile(path), old);
    // Only files are listed, so the folder made for the "folder" case does not disturb the
    // comparison, while a leftover temporary file would.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("settings.KvoConf")});
    if (failure == QStringLiteral("folder"))
        QVERIFY(QFileInfo(target).isDir());

    // The same save without the failure replaces the file.
    failing.reset();
    // Only this case can be repeated with success. In the other two the cause, an impossible
    // column name or a folder as target, is still there.
    if (failure == QStringLiteral("device")) {
        ds.saveToFile(path);
        QCOMPARE(readFile(path), ds.data());
    }
}

// Makes a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
