/*
 * Builds table stores by hand, turns them into binary packets, and checks that the conversion
 * between packet bytes and readable text loses nothing in either direction. The helpers in the
 * unnamed namespace produce the packets: a store is filled cell by cell, written out, and
 * sometimes placed as a blob inside another store. The tests then take one of three paths: packet
 * to text and back, hand-written text to a packet that is read into a store again, or faulty text
 * that must raise an error naming its line. No test keeps state for another, since each builds its
 * own input.
 */
#include "dataset/packet.h"
#include "dataset/packettext.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace kv::dataset;

namespace {

// Table storage filled cell by cell, so the tests control every stored value exactly.
class Builder {
public:
    // The store takes its columns from the definitions, and their order gives the index that the
    // setters below expect as c.
    explicit Builder(QList<FieldDef> defs) : store(std::make_shared<TableStore>(std::move(defs))) {}

    // Adds a row in three steps: get a physical row, mark it live, and append its id to the
    // natural order. The returned id addresses the row in the setters. Cells that are not set
    // afterwards stay null, which the null expectations rely on.
    RowId row()
    {
        const RowId r = store->addPhysicalRow();
        store->rowState[r] = RowState::Live;
        store->natural.push_back(r);
        return r;
    }
    // T is deduced from the value, so the argument must have exactly the column's storage type.
    // That is why callers write qint8(-128) instead of -128: a plain literal would deduce int.
    // Boolean columns take quint8, float and datetime columns take double.
    template <typename T> void set(RowId r, int c, T v)
    {
        // The cast is not checked at run time. A wrong type or column index compiles and then
        // leads to undefined behaviour, not to a test failure.
        static_cast<NumericColumn<T> &>(*store->columns[std::size_t(c)]).set(r, v);
    }
    // Serves string, memo and blob columns alike, as all three keep raw bytes. Text must arrive
    // already encoded.
    void bytes(RowId r, int c, const QByteArray &v)
    {
        static_cast<BytesColumn &>(*store->columns[std::size_t(c)]).set(r, v);
    }
    // Counterpart of bytes() for widestring and widememo columns, which hold UTF-16 text.
    void wide(RowId r, int c, const QString &v)
    {
        static_cast<WideColumn &>(*store->columns[std::size_t(c)]).set(r, v);
    }
    QByteArray packet() const { return writePacket(*store); }

    // Public so that tests can also set packet-level values, such as attributes and properties,
    // that have no setter here.
    std::shared_ptr<TableStore> store;
};

// Takes the type before the length, the order in which the text form prints them, while
// PacketProperty wants the length first. Both are quint16, so swapping them would compile without
// a warning. The value is given as hex and includes any leading element count.
PacketProperty prop(const char *name, quint16 type, quint16 length, const char *hexValue)
{
    return PacketProperty{name, length, type, QByteArray::fromHex(hexValue)};
}

// Gives a double with an exact bit pattern, needed for a NaN whose payload no ordinary literal can
// express. Copying the bytes avoids the aliasing problem of a pointer cast.
double fromBits(quint64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Builds a packet whose blob holds a further packet, so that placing the result in a blob of
// richPacket() gives three packet levels.
QByteArray innerPacket()
{
    Builder innermost({FieldDef(QStringLiteral("z"), FieldType::Float)});
    innermost.set(innermost.row(), 0, 2.5);

    Builder inner({FieldDef(QStringLiteral("k"), FieldType::Int32),
                   FieldDef(QStringLiteral("t"), FieldType::String, 10),
                   FieldDef(QStringLiteral("b"), FieldType::Blob)});
    const RowId r = inner.row();
    inner.set(r, 0, qint32(1));
    inner.bytes(r, 1, "inner");
    inner.bytes(r, 2, innermost.packet());
    return inner.packet();
}

// Every column type, extremes, nulls, escapes, 8-bit and UTF-16 text, nested packets,
// and packet properties in every value form including ones only the raw form can hold.
QByteArray richPacket()
{
    // The setters below address these columns by position, from 0 for id to 16 for "odd name".
    // Inserting a column in the middle would shift every index used after it.
    QList<FieldDef> defs = {
        FieldDef(QStringLiteral("id"), FieldType::AutoInc),
        FieldDef(QStringLiteral("i8"), FieldType::Int8),
        FieldDef(QStringLiteral("i16"), FieldType::Int16),
        FieldDef(QStringLiteral("i32"), FieldType::Int32, 0, true),
        FieldDef(QStringLiteral("i64"), FieldType::Int64),
        FieldDef(QStringLiteral("u8"), FieldType::UInt8),
        FieldDef(QStringLiteral("u16"), FieldType::UInt16),
        FieldDef(QStringLiteral("flag"), FieldType::Boolean),
        FieldDef(QStringLiteral("real"), FieldType::Float),
        FieldDef(QStringLiteral("stamp"), FieldType::DateTime),
        FieldDef(QStringLiteral("name"), FieldType::String, 80),
        FieldDef(QStringLiteral("code"), FieldType::String, 300),
        FieldDef(QStringLiteral("wide"), FieldType::WideString, 60),
        FieldDef(QStringLiteral("note"), FieldType::Memo),
        FieldDef(QStringLiteral("wnote"), FieldType::WideMemo),
        FieldDef(QStringLiteral("data"), FieldType::Blob),
        FieldDef(QStringLiteral("odd name"), FieldType::Int32),
    };
    defs[0].readOnly = true;
    defs[11].fixedChar = true;
    defs[16].extraAttributes = 0x10;
    // The value starts with a one-byte count, 0x0e = 14: six UTF-16 units for the word and one
    // zero unit, two bytes each. The count includes the terminator.
    defs[16].properties = {prop("DISPLAY", 0x004A, 1, "0e5a00e40068006c00650072000000"), // "Zähler" UTF-16 + terminator
                           prop("ODD", 0x0005, 3, "010203")};

    Builder b(defs);
    // Matches the AUTOINCVALUE property below, whose four bytes 07 00 00 00 are 7 in little-endian
    // order.
    b.store->autoIncValue = 7;
    b.store->packetAttributes = 5;
    // Array values begin with a count as well. DEFAULT_ORDER has the four-byte count 2, then 01 80
    // and 02 00, which print as 0x8001 and 0x0002. NEG has count 2, then fb ff ff ff and 06 00 00
    // 00, which print as -5 and 6. BOOL3 is a boolean holding 3, so true or false would lose its
    // value and only the raw form can carry it.
    b.store->packetProperties = {
        prop("AUTOINCVALUE", 0x0001, 4, "07000000"),
        prop("DEFAULT_ORDER", 0x0082, 2, "0200000001800200"),
        prop("NEG", 0x0081, 4, "02000000fbffffff06000000"),
        prop("RATIO", 0x0004, 8, "9a9999999999b93f"),
        prop("ON", 0x0003, 2, "0100"),
        prop("LABEL", 0x0049, 1, "0e6c696e650a627265616b20c3a900"), // "line\nbreak é" + terminator
        prop("BLOBBY", 0x004B, 4, "0200000000ff"),
        prop("RAWTEXT", 0x0049, 1, "03616263"), // no terminator
        prop("PROV", 0x8002, 4, "09000000"),
        prop("BOOL3", 0x0003, 1, "03"),
    };

    // The first row holds the lowest value of each integer column, and negative zero, which
    // compares equal to 0.0 and so is easily lost when printed.
    RowId r = b.row();
    b.set(r, 0, qint32(1));
    b.set(r, 1, qint8(-128));
    b.set(r, 2, qint16(-32768));
    b.set(r, 3, std::numeric_limits<qint32>::min());
    b.set(r, 4, std::numeric_limits<qint64>::min());
    b.set(r, 5, quint8(0));
    b.set(r, 6, quint16(0));
    b.set(r, 7, quint8(0));
    b.set(r, 8, -0.0);
    // Milliseconds counted from 0001-01-01. 739006 whole days make 63850118400 seconds, 13:45:00
    // adds 49500, and the remaining 250 are the milliseconds.
    b.set(r, 9, 63850167900250.0); // 2024-05-01 13:45:00.250
    // The last byte, 0xff, can never occur in UTF-8, so it has to print as a hex escape while the
    // valid sequences before it stay readable.
    b.bytes(r, 10, "quote\" back\\ tab\t cr\r nl\n ctl\x01 del\x7f \xc3\xa9 \xe2\x82\xac\xff");
    b.bytes(r, 11, "ABC");
    // 0xD800 is a high surrogate followed by 0x01 and not by a low one, so it stays unpaired and
    // cannot be shown as a character. The emoji before it is a proper pair and is kept as it is.
    b.wide(r, 12, QStringLiteral("ü€😀") + QChar(0xD800) + QChar(0x01) + QChar(0x2028));
    b.bytes(r, 13, "multi\r\nline memo");
    b.wide(r, 14, QStringLiteral("Ω"));
    b.bytes(r, 15, innerPacket());
    b.set(r, 16, qint32(5));

    // The second row holds the highest integer values together with empty texts and blobs. An
    // empty blob must print as x"" and not as null, which is what the unset cells of the later
    // rows give.
    r = b.row();
    b.set(r, 0, qint32(2));
    b.set(r, 1, qint8(127));
    b.set(r, 2, qint16(32767));
    b.set(r, 3, std::numeric_limits<qint32>::max());
    b.set(r, 4, std::numeric_limits<qint64>::max());
    b.set(r, 5, quint8(255));
    b.set(r, 6, quint16(65535));
    b.set(r, 7, quint8(1));
    b.set(r, 8, fromBits(0x7FF8000000000123ull)); // NaN with a payload
    // Half a millisecond does not fit the three decimals of the calendar form, so this value
    // prints as ms: followed by the number.
    b.set(r, 9, 63850167900250.5);
    b.bytes(r, 10, "");
    b.bytes(r, 11, "");
    b.wide(r, 12, QString());
    b.bytes(r, 13, "");
    b.wide(r, 14, QString());
    b.bytes(r, 15, QByteArray());
    b.set(r, 16, qint32(0));

    r = b.row(); // nothing but the required field
    b.set(r, 3, qint32(0));

    r = b.row();
    b.set(r, 3, qint32(3));
    b.set(r, 8, -std::numeric_limits<double>::infinity());
    // Negative zero falls on the same instant as 0.0 in the next row, but the calendar form would
    // drop its sign. It prints as ms:-0, whereas 0.0 prints as 0001-01-01T00:00:00.
    b.set(r, 9, -0.0);
    // The blob starts with four bytes of the packet signature and goes on with filler. Recognising
    // a packet by its signature alone would take it for a nested one, yet the bytes must survive
    // the round trip.
    QByteArray damaged(reinterpret_cast<const char *>(kPacketSignature), 4);
    damaged += QByteArray(30, '\x11');
    b.bytes(r, 15, damaged);

    r = b.row();
    b.set(r, 3, qint32(4));
    b.set(r, 8, 0.1);
    b.set(r, 9, 0.0);
    // The length is passed explicitly because the data starts with a zero byte, where a C string
    // would end. The literal is split because \x01 followed directly by the b would be read as one
    // longer hex escape.
    b.bytes(r, 15,
            QByteArray("\x00\x01"
                       "binary",
                       8));

    // A packet the reader does not give back byte for byte (text past a zero byte) stays hex.
    Builder lossy({FieldDef(QStringLiteral("t"), FieldType::String, 10)});
    // The explicit length 3 keeps the byte after the zero in the cell.
    lossy.bytes(lossy.row(), 0, QByteArray("a\0b", 3));
    r = b.row();
    b.set(r, 3, qint32(5));
    b.bytes(r, 15, lossy.packet());
    return b.packet();
}

// A packet whose blob holds a packet whose blob holds a packet ... `levels` deep.
QByteArray nestedChain(int levels)
{
    QByteArray bytes;
    // Works from the inside out: the packet numbered `levels` is made first and becomes the child
    // of the next, until level 1 encloses them all. The innermost child is left null, since there
    // are no bytes yet.
    for (int level = levels; level >= 1; --level) {
        Builder b(
            {FieldDef(QStringLiteral("level"), FieldType::Int32), FieldDef(QStringLiteral("child"), FieldType::Blob)});
        const RowId r = b.row();
        b.set(r, 0, qint32(level));
        if (!bytes.isEmpty())
            b.bytes(r, 1, bytes);
        bytes = b.packet();
    }
    return bytes;
}

// Looks for an unsigned two-byte WIDTH property and returns its value, or -1 if there is none. A
// WIDTH of another type or size counts as absent, so the tests also check the form in which it is
// stored.
int propertyWidth(const FieldDef &def)
{
    for (const PacketProperty &p : def.properties) {
        if (p.name == "WIDTH" && p.valueType == kTypeUnsigned && p.valueLength == 2 && p.value.size() == 2)
            return quint8(p.value[0]) | quint8(p.value[1]) << 8;
    }
    return -1;
}

// Returns the text of a varying-length SUBTYPE property without its count and terminator, or an
// empty array if there is none. The mask ignores flag bits above the low six, so type 0x0049 is
// compared as 0x09.
QByteArray propertySubtype(const FieldDef &def)
{
    for (const PacketProperty &p : def.properties) {
        if (p.name == "SUBTYPE" && (p.valueType & 0x3F) == kTypeString && (p.valueType & kTypeVarying)) {
            // Skips the count, which is valueLength bytes wide. With length 2, the value 05 00 54
            // 65 78 74 00 leaves "Text" and its zero byte, and the next line cuts at that zero.
            const QByteArray data = p.value.mid(p.valueLength);
            return data.left(data.indexOf('\0'));
        }
    }
    return {};
}

} // namespace

// Qt Test calls each slot whose name ends in _data before the slot it is named after, once to fill
// the table, and then runs the test for each row. The names pair them, so both must be renamed
// together.
class TestPacketText : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void readableForms_data();
    void readableForms();
    void handWrittenCanonicalText();
    void handWrittenValues();
    void conciseColumns_data();
    void conciseColumns();
    void parseErrors_data();
    void parseErrors();
};

void TestPacketText::roundTrip_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addRow("every type, nulls, escapes, nesting") << richPacket();
    // Eleven levels exceed what is printed as nested blocks, so this row also covers the hex
    // fallback, with further packets inside the hex.
    QTest::addRow("blobs nested deeper than the text nests") << nestedChain(11);
    Builder empty({FieldDef(QStringLiteral("a"), FieldType::WideString, 510)});
    QTest::addRow("columns without rows") << empty.packet();
    QTest::addRow("no columns") << Builder(QList<FieldDef>()).packet();
}

// Compares the bytes first. QCOMPARE leaves the function on a mismatch, so the last line is
// reached only with identical bytes and checks that printing them twice gives the same text.
void TestPacketText::roundTrip()
{
    QFETCH(QByteArray, packet);
    const QString text = packetToText(packet);
    const QByteArray again = textToPacket(text);
    QCOMPARE(again, packet);
    QCOMPARE(packetToText(again), text);
}

// Each row pairs a packet with a fragment its text must contain. Most fragments end in a line
// break or closing quote so that a longer value cannot match by accident: "real = -0" alone would
// also be found in "real = -0.5".
void TestPacketText::readableForms_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("expected");

    const QByteArray rich = richPacket();
    // The name goes in as an argument because addRow() treats its first parameter as a printf
    // format.
    const auto add = [&](const char *name, const QString &line) { QTest::addRow("%s", name) << rich << line; };
    // The raw literal keeps the backslashes, so these are the escapes as they appear in the text
    // and not the characters they stand for.
    add("8-bit escapes, UTF-8 kept, bad byte in hex",
        QStringLiteral(R"(name = "quote\" back\\ tab\t cr\r nl\n ctl\x01 del\x7F é €\xFF")"));
    add("UTF-16 with pair, lone surrogate, controls", QStringLiteral(R"(wide = "ü€😀\uD800\x01\u2028")"));
    add("autoinc column", QStringLiteral("column id autoinc readonly\n"));
    add("fixed char column", QStringLiteral("column code string 300 prefix 2 fixedchar\n"));
    add("quoted name, extra attributes", QStringLiteral("column \"odd name\" int32 attributes 0x0010\n"
                                                        "    property DISPLAY type 0x004A length 1 = \"Zähler\"\n"
                                                        "    property ODD type 0x0005 length 3 = raw x\"010203\"\n"));
    add("null", QStringLiteral("    i8 = null\n"));
    add("negative zero", QStringLiteral("real = -0\n"));
    add("NaN keeps its bits", QStringLiteral("real = bits:0x7FF8000000000123\n"));
    add("shortest double", QStringLiteral("real = 0.1\n"));
    add("infinity", QStringLiteral("real = -inf\n"));
    add("time stamp", QStringLiteral("stamp = 2024-05-01T13:45:00.250\n"));
    add("epoch", QStringLiteral("stamp = 0001-01-01T00:00:00\n"));
    add("fractional time stamp", QStringLiteral("stamp = ms:63850167900250.5\n"));
    add("negative zero time stamp", QStringLiteral("stamp = ms:-0\n"));
    add("empty blob", QStringLiteral("data = x\"\"\n"));
    add("blob that is not a packet", QStringLiteral("data = x\"000162696e617279\"\n"));
    // The nested packet sets no attributes of its own, so the 3 is what an untouched store writes.
    // Its lines are indented eight spaces, four more than the field that holds it.
    add("nested packet", QStringLiteral("    data = packet {\n        packet attributes 3\n        column k int32\n"));
    add("twice nested", QStringLiteral("            b = packet {\n"));
    add("extremes", QStringLiteral("i64 = -9223372036854775808\n"));
    add("unsigned array", QStringLiteral("packet property DEFAULT_ORDER type 0x0082 length 2 = [0x8001, 0x0002]\n"));
    add("signed array", QStringLiteral("packet property NEG type 0x0081 length 4 = [-5, 6]\n"));
    add("float property", QStringLiteral("packet property RATIO type 0x0004 length 8 = 0.1\n"));
    add("boolean property", QStringLiteral("packet property ON type 0x0003 length 2 = true\n"));
    add("text property", QStringLiteral("packet property LABEL type 0x0049 length 1 = \"line\\nbreak é\"\n"));
    add("bytes property", QStringLiteral("packet property BLOBBY type 0x004B length 4 = x\"00ff\"\n"));
    add("unterminated text property",
        QStringLiteral("packet property RAWTEXT type 0x0049 length 1 = raw x\"03616263\"\n"));
    add("provider flags", QStringLiteral("packet property PROV type 0x8002 length 4 = 9\n"));
    add("boolean neither 0 nor 1", QStringLiteral("packet property BOOL3 type 0x0003 length 1 = raw x\"03\"\n"));
    add("packet attributes", QStringLiteral("packet attributes 5\n"));

    // Eight levels print as nested blocks; the ninth level's blob stays hex.
    const QByteArray chain = nestedChain(10);
    // Each level indents by eight more spaces, and a field by four within its row. The outermost
    // child stands at column 4 and the one in the ninth packet at 8 * 8 + 4 = 68, where the tenth
    // packet appears as hex.
    QTest::addRow("depth limit") << chain << QString(8 * 8 + 4, QLatin1Char(' ')) + QStringLiteral("child = x\"96");
}

void TestPacketText::readableForms()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, expected);
    const QString text = packetToText(packet);
    QVERIFY2(text.contains(expected), qPrintable(text));
}

// Goes the opposite way to roundTrip(), from text to packet to text. The text therefore has to
// spell out everything the printer writes, including prefixes and the WIDTH and SUBTYPE properties
// that the parser would add by itself.
void TestPacketText::handWrittenCanonicalText()
{
    // Written out in full, the text is exactly what printing the packet gives back.
    const QString text = QStringLiteral("packet attributes 3\n"
                                        "column id autoinc readonly\n"
                                        "    property SUBTYPE type 0x0049 length 2 = \"Autoinc\"\n"
                                        "column name string 20 prefix 1 required\n"
                                        "    property WIDTH type 0x0002 length 2 = 20\n"
                                        "column \"the note\" widememo prefix 4\n"
                                        "    property SUBTYPE type 0x0049 length 2 = \"WideText\"\n"
                                        "packet property AUTOINCVALUE type 0x0001 length 4 = 3\n"
                                        "row\n"
                                        "    id = 1\n"
                                        "    name = \"first\"\n"
                                        "    \"the note\" = \"wide \\\"text\\\"\"\n"
                                        "row\n"
                                        "    id = 2\n"
                                        "    name = \"\"\n"
                                        "    \"the note\" = null\n");
    const QByteArray packet = textToPacket(text);
    QCOMPARE(packetToText(packet), text);

    const auto store = readPacket(packet);
    QCOMPARE(store->autoIncValue, 3);
    QCOMPARE(store->natural.size(), std::size_t(2));
}

// Checks input that the parser accepts but the printer would write differently, so the result is
// compared through the store's cells and not as text.
void TestPacketText::handWrittenValues()
{
    // Comments, blank lines, fields in any order, CR LF line ends; \x means a byte in
    // 8-bit text and a code unit in UTF-16 text.
    const QString text = QStringLiteral("# a comment\r\n"
                                        "column s string 20\r\n"
                                        "column w widestring 20\r\n"
                                        "column t datetime\r\n"
                                        "\r\n"
                                        "column b blob\r\n"
                                        "row\r\n"
                                        "    b = packet {\r\n"
                                        "        column n int16\r\n"
                                        "        row\r\n"
                                        "            n = -2\r\n"
                                        "    }\r\n"
                                        "    w = \"\\xE9\\u00E9é\"\r\n"
                                        "    s = \"\\xE9é\"\r\n"
                                        "    t = 2024-05-01T13:45:00.250\r\n");
    const auto store = readPacket(textToPacket(text));
    QCOMPARE(store->natural.size(), std::size_t(1));
    const RowId r = store->natural.front();
    // \xE9 puts in the single byte E9, while the literal é is encoded as UTF-8 and adds C3 A9.
    QCOMPARE(static_cast<const BytesColumn &>(*store->columns[0]).bytes(r), QByteArray("\xE9\xC3\xA9"));
    QCOMPARE(static_cast<const WideColumn &>(*store->columns[1]).get(r), QString(3, QChar(0xE9)));
    QCOMPARE(static_cast<const NumericColumn<double> &>(*store->columns[2]).get(r), 63850167900250.0);

    // The nested block was stored as an ordinary blob, whose bytes are a complete packet that can
    // be read on its own.
    const auto nested = readPacket(static_cast<const BytesColumn &>(*store->columns[3]).get(r));
    QCOMPARE(nested->fields.size(), 1);
    QCOMPARE(nested->fields[0].type, FieldType::Int16);
    QCOMPARE(static_cast<const NumericColumn<qint16> &>(*nested->columns[0]).get(nested->natural.front()), qint16(-2));
}

// Shows what a short column line expands to when no properties are written. Expected prefixes of 0
// are not compared, as those columns have no varying length.
void TestPacketText::conciseColumns_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("width");  // the WIDTH property, -1 for none
    QTest::addColumn<int>("prefix"); // field length of a varying column
    QTest::addColumn<QByteArray>("subtype");
    QTest::addColumn<quint16>("attributes");

    QTest::addRow("short text") << "column c string 20" << FieldType::String << 20 << 1 << QByteArray() << quint16(0);
    QTest::addRow("text 200") << "column c string 200" << FieldType::String << 200 << 1 << QByteArray() << quint16(0);
    QTest::addRow("text 255") << "column c string 255" << FieldType::String << 255 << 2 << QByteArray() << quint16(0);
    QTest::addRow("fixed char 387") << "column c string 387 fixedchar" << FieldType::String << 387 << 2
                                    << QByteArray("FixedChar") << quint16(0);
    QTest::addRow("explicit prefix") << "column c string 45 prefix 2" << FieldType::String << 45 << 2 << QByteArray()
                                     << quint16(0);
    // Sizes of wide columns count bytes, two per UTF-16 unit: 45 characters give 90 and 255 give
    // 510.
    QTest::addRow("45 wide characters") << "column c widestring 90" << FieldType::WideString << 90 << 1 << QByteArray()
                                        << quint16(0);
    QTest::addRow("255 wide characters") << "column c widestring 510" << FieldType::WideString << 510 << 2
                                         << QByteArray() << quint16(0);
    QTest::addRow("memo") << "column c memo" << FieldType::Memo << -1 << 4 << QByteArray("Text") << quint16(0);
    QTest::addRow("wide memo") << "column c widememo" << FieldType::WideMemo << -1 << 4 << QByteArray("WideText")
                               << quint16(0);
    QTest::addRow("blob") << "column c blob" << FieldType::Blob << -1 << 4 << QByteArray("Binary") << quint16(0);
    QTest::addRow("auto-increment key") << "column c autoinc readonly" << FieldType::AutoInc << -1 << 0
                                        << QByteArray("Autoinc") << quint16(kAttrReadOnly);
    QTest::addRow("required") << "column c int32 required" << FieldType::Int32 << -1 << 0 << QByteArray()
                              << quint16(kAttrRequired);
    QTest::addRow("byte") << "column c uint8" << FieldType::UInt8 << -1 << 0 << QByteArray() << quint16(0);
}

void TestPacketText::conciseColumns()
{
    QFETCH(QString, line);
    QFETCH(FieldType, type);
    QFETCH(int, width);
    QFETCH(int, prefix);
    QFETCH(QByteArray, subtype);
    QFETCH(quint16, attributes);

    const auto store = readPacket(textToPacket(line + QLatin1Char('\n')));
    QCOMPARE(store->fields.size(), 1);
    const FieldDef &def = store->fields[0];
    QCOMPARE(def.type, type);
    QCOMPARE(propertyWidth(def), width);
    // The size in the definition and the WIDTH property must agree; rows that expect no WIDTH make
    // no claim about the size.
    if (width >= 0)
        QCOMPARE(def.size, width);
    if (prefix > 0)
        QCOMPARE(int(def.prefixWidth), prefix);
    QCOMPARE(propertySubtype(def), subtype);
    // Rebuilds one attribute word from the two flags and the leftover bits, so an unexpected extra
    // bit fails the comparison too.
    QCOMPARE(quint16((def.readOnly ? kAttrReadOnly : 0) | (def.required ? kAttrRequired : 0) | def.extraAttributes),
             attributes);
}

// Each row gives the line on which the error must be reported, counted from 1 and including blank
// lines, as in "unknown type", where the first line is empty.
void TestPacketText::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");

    QTest::addRow("unknown keyword") << "column a int32\ncolumns b int32\n" << 2;
    QTest::addRow("unknown type") << "\ncolumn a int33\n" << 2;
    QTest::addRow("value out of range") << "column a int8\nrow\n    a = 128\n" << 3;
    QTest::addRow("unsigned negative") << "column a uint16\nrow\n    a = -1\n" << 3;
    QTest::addRow("unknown escape") << "column a string 10\nrow\n    a = \"\\q\"\n" << 3;
    QTest::addRow("short hex escape") << "column a string 10\nrow\n    a = \"\\x4\"\n" << 3;
    QTest::addRow("unterminated string") << "column a string 10\nrow\n    a = \"abc\n" << 3;
    QTest::addRow("\\u in 8-bit text") << "column a string 10\nrow\n    a = \"\\u00E9\"\n" << 3;
    QTest::addRow("odd hex digits") << "column a blob\nrow\n    a = x\"abc\"\n" << 3;
    QTest::addRow("not a hex digit") << "column a blob\nrow\n    a = x\"zz\"\n" << 3;
    QTest::addRow("unknown field") << "column a int32\nrow\n    a = 1\n    b = 2\n" << 4;
    // Field names are matched without regard to case, so A repeats a. The same holds for the
    // column defined twice below.
    QTest::addRow("field given twice") << "column a int32\nrow\n    a = 1\n    A = 2\n" << 4;
    QTest::addRow("value before any row") << "column a int32\na = 1\n" << 2;
    QTest::addRow("column after the rows") << "column a int32\nrow\ncolumn b int32\n" << 3;
    QTest::addRow("column defined twice") << "column a int32\ncolumn A int16\n" << 2;
    QTest::addRow("column after the packet properties")
        << "packet property LCID type 0x0001 length 4 = 0\ncolumn a int32\n"
        << 2;
    QTest::addRow("boolean as a number") << "column a boolean\nrow\n    a = 1\n" << 3;
    QTest::addRow("property before any column") << "property WIDTH type 0x0002 length 2 = 5\n" << 1;
    QTest::addRow("WIDTH against size") << "column a string 20\n    property WIDTH type 0x0002 length 2 = 30\n" << 2;
    // A string column of size 20 gets a one-byte prefix, which can count up to 255, so 256
    // characters are one too many for it.
    QTest::addRow("text too long for its prefix")
        << QStringLiteral("column a string 20\nrow\n    a = \"%1\"\n").arg(QString(256, QLatin1Char('x'))) << 3;
    QTest::addRow("bad date") << "column a datetime\nrow\n    a = 2024-02-30T00:00:00\n" << 3;
    QTest::addRow("property value needs raw") << "packet property X type 0x0005 length 2 = 3\n" << 1;
    QTest::addRow("nested packet not closed") << "column b blob\nrow\n    b = packet {\n        column n int16\n" << 3;
    QTest::addRow("error inside nested packet")
        << "column b blob\nrow\n    b = packet {\n        column n int99\n    }\n"
        << 4;
    QTest::addRow("stray brace") << "column a int32\n}\n" << 2;
    QTest::addRow("trailing words") << "column a int32\nrow extra\n" << 2;
    QString deep = QStringLiteral("column b blob\nrow\n");
    // The blocks are never closed. The depth error has to come before the end of the text is
    // reached, otherwise the reported line would differ.
    for (int i = 0; i < 9; ++i)
        deep += QStringLiteral("b = packet {\ncolumn b blob\nrow\n");
    QTest::addRow("nested deeper than eight") << deep << 2 + 8 * 3 + 1;
}

void TestPacketText::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    try {
        textToPacket(text);
        QFAIL("the text was accepted");
    } catch (const DataSetError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("line %1: ").arg(line)), qPrintable(e.message()));
    }
}

// Creates no application object, so the tests here must not depend on an event loop or on anything
// else that needs one.
QTEST_APPLESS_MAIN(TestPacketText)
#include "tst_packettext.moc"
