// How text and blob columns hold their values: edits give their space back, wide text keeps
// every code unit through edits and packets, and text comparisons order and match as they did.

#include "dataset/column.h"
#include "dataset/dataset.h"
#include "dataset/tablestore.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using namespace kv::dataset;

// Counts the heap blocks asked for, Qt's strings included: a comparison that converts a value
// allocates once per row. glibc only, and not under a sanitizer that intercepts malloc itself.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define KV_COUNT_MALLOC 1
#include <atomic>
extern "C" void *__libc_malloc(std::size_t n);
namespace {
std::atomic<long> g_mallocs{0};
}
extern "C" void *malloc(std::size_t n)
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
#endif

namespace {

void create(DataSet &ds, const QList<FieldDef> &defs)
{
    ds.fieldDefs() = defs;
    ds.createDataSet();
}

QString idsInView(DataSet &ds)
{
    QStringList out;
    const Field f = ds.fieldByName(QStringLiteral("id"));
    for (ds.first(); !ds.eof(); ds.next())
        out << f.asString();
    return out.join(u' ');
}

// A text of `length` characters that differs with `seed`; wide columns get non-ASCII in it.
QString textOf(int seed, int length, bool wide)
{
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s += QChar(char16_t((wide && i % 7 == 0 ? 0x3b1 : 'a') + (seed + i) % 23));
    return s;
}

} // namespace

class TestTextStorage : public QObject {
    Q_OBJECT
private slots:
    void editsReclaimSpace_data();
    void editsReclaimSpace();
    void loadedTextOutlivesPacket_data();
    void loadedTextOutlivesPacket();
    void wideTextRoundTrips_data();
    void wideTextRoundTrips();
    void utf8AgainstUtf16_data();
    void utf8AgainstUtf16();
    void textFilters_data();
    void textFilters();
    void comparisonsDoNotAllocatePerRow_data();
    void comparisonsDoNotAllocatePerRow();
    void caseInsensitiveSearchFoldsAsciiOnly_data();
    void caseInsensitiveSearchFoldsAsciiOnly();
};

void TestTextStorage::editsReclaimSpace_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<bool>("shared"); // every other row shares its neighbour's value
    QTest::addColumn<bool>("cancel"); // each edit is cancelled: the old value is put back
    QTest::addRow("string") << FieldType::String << false << false;
    QTest::addRow("memo") << FieldType::Memo << false << false;
    QTest::addRow("wide string") << FieldType::WideString << false << false;
    QTest::addRow("wide memo") << FieldType::WideMemo << false << false;
    QTest::addRow("string, shared values") << FieldType::String << true << false;
    QTest::addRow("wide string, shared values") << FieldType::WideString << true << false;
    QTest::addRow("string, cancelled edits") << FieldType::String << false << true;
}

void TestTextStorage::editsReclaimSpace()
{
    QFETCH(FieldType, type);
    QFETCH(bool, shared);
    QFETCH(bool, cancel);
    const bool wide = isWideType(type);
    constexpr int kRows = 1000, kLength = 200, kRounds = 20;
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("s"), type, type == FieldType::String || type == FieldType::WideString ? 4000 : 0}});
    QStringList expected;
    for (int r = 0; r < kRows; ++r) {
        expected << textOf(r, kLength, wide);
        ds.appendRecord({r, expected.last()});
    }
    Column &column = *ds.store()->columns[1];
    if (shared) {
        for (int r = 1; r < kRows; r += 2) {
            column.copyCell(RowId(r - 1), RowId(r));
            expected[r] = expected[r - 1];
        }
    }
    const std::size_t filled = ds.memoryBytes();

    Field s = ds.fieldByName(QStringLiteral("s"));
    for (int round = 1; round <= kRounds; ++round) {
        int r = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++r) {
            // Shared rows keep their value so that the shared copy stays live.
            if (shared && r % 2 == 0)
                continue;
            ds.edit();
            const QString value = textOf(r * kRounds + round, kLength, wide);
            s.setString(value);
            if (cancel) {
                ds.cancel();
            } else {
                ds.post();
                expected[r] = value;
            }
        }
        // Without reclaiming, every round would add a copy of every edited value. Reclaimed,
        // the overwritten values never outweigh the live ones, and blocks grow by doubling.
        QVERIFY2(ds.memoryBytes() < 5 * filled, qPrintable(QStringLiteral("round %1: %2 bytes held, %3 when filled")
                                                               .arg(round)
                                                               .arg(ds.memoryBytes())
                                                               .arg(filled)));
    }
    int r = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++r)
        QCOMPARE(s.asString(), expected[r]);
    QCOMPARE(r, kRows);
}

void TestTextStorage::loadedTextOutlivesPacket_data()
{
    QTest::addColumn<QString>("after"); // what happens to the packet or the table after the load
    QTest::addColumn<bool>("raw");      // the packet's bytes are raw data the array does not own
    QTest::addRow("packet dropped") << "drop" << false;
    QTest::addRow("packet written over by its holder") << "overwrite" << false;
    QTest::addRow("raw packet written over") << "overwrite" << true;
    QTest::addRow("rows edited until compacted") << "edit" << false;
    QTest::addRow("table emptied and refilled") << "refill" << false;
}

// A large load keeps the packet and reads text where it lies in it: whatever the packet's
// holder does next, the table's values stay as loaded.
void TestTextStorage::loadedTextOutlivesPacket()
{
    QFETCH(QString, after);
    QFETCH(bool, raw);
    constexpr int kRows = 500;
    QStringList expected;
    QByteArray packet;
    {
        DataSet source;
        create(source, {{QStringLiteral("id"), FieldType::Int32},
                        {QStringLiteral("s"), FieldType::String, 400},
                        {QStringLiteral("m"), FieldType::Memo},
                        {QStringLiteral("b"), FieldType::Blob}});
        for (int r = 0; r < kRows; ++r) {
            expected << textOf(r, 300, false);
            source.appendRecord({r, expected.last(), expected.last().left(50), expected.last().toUtf8()});
        }
        packet = source.data();
    }
    const QStringList loaded = expected;
    std::vector<char> buffer(packet.constBegin(), packet.constEnd());
    DataSet ds;
    if (raw)
        ds.setData(QByteArray::fromRawData(buffer.data(), qsizetype(buffer.size())));
    else
        ds.setData(packet);

    Field s = ds.fieldByName(QStringLiteral("s"));
    if (after == u"drop") {
        packet = QByteArray();
    } else if (after == u"overwrite") {
        if (raw)
            std::fill(buffer.begin(), buffer.end(), 'X');
        else
            std::fill(packet.begin(), packet.end(), 'X');
    } else if (after == u"edit") {
        packet = QByteArray();
        // Every other row changes, over and over, until the column is compacted.
        for (int round = 0; round < 20; ++round) {
            int r = 0;
            for (ds.first(); !ds.eof(); ds.next(), ++r) {
                if (r % 2 == 0)
                    continue;
                ds.edit();
                expected[r] = textOf(round * kRows + r, 300, false);
                s.setString(expected[r]);
                ds.post();
            }
        }
    } else if (after == u"refill") {
        packet = QByteArray();
        ds.emptyDataSet();
        for (int r = 0; r < kRows; ++r)
            ds.appendRecord({r, expected[r], expected[r].left(50), expected[r].toUtf8()});
    }
    int r = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++r) {
        QCOMPARE(s.asString(), expected[r]);
        QCOMPARE(ds.fieldByName(QStringLiteral("m")).asString(), loaded[r].left(50));
        QCOMPARE(ds.fieldByName(QStringLiteral("b")).asBytes(), loaded[r].toUtf8());
    }
    QCOMPARE(r, kRows);
}

void TestTextStorage::wideTextRoundTrips_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("value");
    const QVariant values[] = {
        QVariant(),                   // null
        QVariant(QStringLiteral("")), // empty, not null
        QVariant(QStringLiteral("plain")),
        QVariant(QStringLiteral("caf\u00e9 \u03b1\u03b2\u03b3 \u4e2d\u6587")),
        QVariant(QString::fromUcs4(U"clef \U0001D11E and emoji \U0001F600")), // surrogate pairs
        QVariant(QStringLiteral("odd").repeated(33)),                         // 99 units: an odd count
        QVariant(textOf(3, 5000, true)),                                      // a long text
    };
    const char *names[] = {"null", "empty", "ascii", "bmp", "surrogate pairs", "odd length", "long"};
    for (FieldType t : {FieldType::WideString, FieldType::WideMemo}) {
        for (int i = 0; i < int(std::size(values)); ++i) {
            if (t == FieldType::WideString && i == 6)
                continue; // wider than the field
            QTest::addRow("%s, %s", t == FieldType::WideString ? "wide string" : "wide memo", names[i])
                << t << values[i];
        }
    }
}

void TestTextStorage::wideTextRoundTrips()
{
    QFETCH(FieldType, type);
    QFETCH(QVariant, value);
    const bool null = !value.isValid();
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("w"), type, type == FieldType::WideString ? 510 : 0}});
    // The value sits between rows that are edited over and over, so that the column's
    // storage is compacted around it.
    for (int r = 0; r < 50; ++r)
        ds.appendRecord({r, textOf(r, 100, true)});
    ds.appendRecord({50, value});
    Field w = ds.fieldByName(QStringLiteral("w"));
    for (int round = 0; round < 30; ++round) {
        for (ds.first(); !ds.eof(); ds.next()) {
            if (ds.fieldByName(QStringLiteral("id")).asInteger() == 50)
                continue;
            ds.edit();
            w.setString(textOf(round * 100 + ds.recNo(), 100, true));
            ds.post();
        }
    }
    auto check = [&](DataSet &t, const char *where) {
        QVERIFY2(t.locate(QStringLiteral("id"), {50}), where);
        const Field f = t.fieldByName(QStringLiteral("w"));
        QVERIFY2(f.isNull() == null, where);
        QCOMPARE(f.asString(), value.toString());
        QCOMPARE(f.asString().size(), value.toString().size());
        QCOMPARE(f.value().isValid(), !null);
    };
    check(ds, "after edits of the other rows");
    DataSet copy;
    copy.setData(ds.data());
    check(copy, "after a packet round trip");
    QCOMPARE(copy.data(), ds.data());
}

void TestTextStorage::utf8AgainstUtf16_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("utf16");
    auto row = [](const char *name, QByteArray a, QString b) { QTest::addRow("%s", name) << a << b; };
    row("equal", "abc", QStringLiteral("abc"));
    row("both empty", "", QStringLiteral(""));
    row("prefix", "ab", QStringLiteral("abc"));
    row("longer", "abcd", QStringLiteral("abc"));
    row("case", "ABC", QStringLiteral("abc"));
    row("case of non-ascii", "\xc3\x89", QStringLiteral("\u00e9")); // É, é
    row("latin-1 against ascii", "\xc3\xa9", QStringLiteral("z"));
    row("bmp against supplementary", "\xef\xbf\xbd", QString::fromUcs4(U"\U0001D11E"));
    row("supplementary equal", "\xf0\x9d\x84\x9e", QString::fromUcs4(U"\U0001D11E"));
    row("lone high surrogate", "a?", QStringLiteral("a") + QChar(0xD834));
    row("lone low surrogate before text", "?b", QString(QChar(0xDD1E)) + QStringLiteral("a"));
    row("invalid utf-8", "\xff", QStringLiteral("\u00ff"));
    row("zero byte", QByteArray("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("c"));
    row("mixed case prefix", "Caf\xc3\xa9", QStringLiteral("CAF\u00c9s"));
}

// The comparison the searches use in place of converting the value to UTF-8 first.
void TestTextStorage::utf8AgainstUtf16()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, utf16);
    for (bool ci : {false, true}) {
        const int expected = compareBytes(utf8, utf16.toUtf8(), ci);
        QCOMPARE(compareUtf8ToUtf16(utf8, utf16, ci), expected);
    }
}

void TestTextStorage::textFilters_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("ids");
    // 1 é, 2 É, 3 e, 4 E, 5 z, 6 𝄞, 7 \uFFFD, 8 null, 9 "", 10 é again
    for (FieldType t : {FieldType::String, FieldType::Memo, FieldType::WideString}) {
        const char *tn = t == FieldType::String ? "string" : t == FieldType::Memo ? "memo" : "wide";
        auto row = [&](const char *name, const QString &expr, const char *expected) {
            QTest::addRow("%s: %s", tn, name) << t << expr << QString::fromLatin1(expected);
        };
        row("equal is case-sensitive", QStringLiteral("s='\u00e9'"), "1 10");
        row("not equal keeps nulls", QStringLiteral("s<>'\u00e9'"), "2 3 4 5 6 7 8 9");
        row("upper case", QStringLiteral("s='\u00c9'"), "2");
        row("code order past z", QStringLiteral("s>'z'"), "1 2 6 7 10");
        row("less than", QStringLiteral("s<'e'"), "4 9");
        row("empty text", QStringLiteral("s=''"), "9");
        row("at most", QStringLiteral("s<='E'"), "4 9");
        row("constant first", QStringLiteral("'e'=s"), "3");
        row("field against field", QStringLiteral("s=t"), "3 5 9 10");
        row("field against field, not equal", QStringLiteral("s<>t"), "1 2 4 6 7 8");
        // UTF-8 orders by code point, UTF-16 by code unit: a supplementary character sorts
        // above U+FFFD in one and below it in the other.
        row("supplementary against U+FFFD", QStringLiteral("s>'\ufffd'"), t == FieldType::WideString ? "" : "6");
    }
}

void TestTextStorage::textFilters()
{
    QFETCH(FieldType, type);
    QFETCH(QString, expression);
    QFETCH(QString, ids);
    DataSet ds;
    const int width = type == FieldType::Memo ? 0 : 40;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("s"), type, width},
                {QStringLiteral("t"), type, width}});
    const QVariant values[] = {
        QStringLiteral("\u00e9"), QStringLiteral("\u00c9"),         QStringLiteral("e"),      QStringLiteral("E"),
        QStringLiteral("z"),      QString::fromUcs4(U"\U0001D11E"), QStringLiteral("\ufffd"), QVariant(),
        QStringLiteral(""),       QStringLiteral("\u00e9")};
    const QVariant others[] = {QStringLiteral("x"), QStringLiteral("x"),     QStringLiteral("e"), QStringLiteral("e"),
                               QStringLiteral("z"), QStringLiteral("x"),     QStringLiteral("x"), QStringLiteral("x"),
                               QStringLiteral(""),  QStringLiteral("\u00e9")};
    for (int i = 0; i < 10; ++i)
        ds.appendRecord({i + 1, values[i], others[i]});
    ds.setFilter(expression);
    ds.setFiltered(true);
    QCOMPARE(idsInView(ds), ids);
    // The same rows one at a time, as an edit re-tests them.
    ds.setFiltered(false);
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.post();
    }
    ds.setFiltered(true);
    QCOMPARE(idsInView(ds), ids);
}

void TestTextStorage::comparisonsDoNotAllocatePerRow_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("filter"); // "" = a locate of "W5" on every row instead
    QTest::addColumn<unsigned>("options");
    for (FieldType t : {FieldType::String, FieldType::Memo, FieldType::WideString}) {
        const char *tn = t == FieldType::String ? "string" : t == FieldType::Memo ? "memo" : "wide";
        QTest::addRow("%s: filter =", tn) << t << QStringLiteral("s='w5'") << 0u;
        QTest::addRow("%s: filter <>", tn) << t << QStringLiteral("s<>'w5'") << 0u;
        QTest::addRow("%s: filter <", tn) << t << QStringLiteral("s<'w5'") << 0u;
        QTest::addRow("%s: locate", tn) << t << QString() << 0u;
        QTest::addRow("%s: locate case-insensitive", tn) << t << QString() << unsigned(loCaseInsensitive);
    }
}

// A text filter or a search over many rows costs a few allocations, not one per row.
void TestTextStorage::comparisonsDoNotAllocatePerRow()
{
#ifndef KV_COUNT_MALLOC
    QSKIP("allocations are counted on glibc without a sanitizer");
#else
    QFETCH(FieldType, type);
    QFETCH(QString, filter);
    QFETCH(unsigned, options);
    constexpr int kRows = 5000;
    DataSet ds;
    create(ds,
           {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("s"), type, type == FieldType::Memo ? 0 : 20}});
    for (int r = 0; r < kRows; ++r)
        ds.appendRecord({r, QStringLiteral("w%1").arg(r % 100 + 10)}); // never w5
    ds.appendRecord({kRows, QStringLiteral("w5")});
    const QVariantList key{options & loCaseInsensitive ? QStringLiteral("W5") : QStringLiteral("w5")};
    const QString field = QStringLiteral("s");
    ds.first();
    long before = 0, after = 0;
    if (filter.isEmpty()) {
        before = g_mallocs.load();
        const bool found = ds.locate(field, key, options);
        after = g_mallocs.load();
        QVERIFY(found);
        QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), kRows);
    } else {
        ds.setFilter(filter);
        before = g_mallocs.load();
        ds.setFiltered(true);
        const int count = ds.recordCount();
        after = g_mallocs.load();
        QVERIFY(count > 0);
    }
    QVERIFY2(after - before < kRows / 50,
             qPrintable(QStringLiteral("%1 allocations for %2 rows").arg(after - before).arg(kRows)));
#endif
}

void TestTextStorage::caseInsensitiveSearchFoldsAsciiOnly_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id"); // 0: not found
    // 1 "café", 2 "CAFÉ", 3 "cafÉ", 4 "Zürich"
    for (FieldType t : {FieldType::String, FieldType::WideString}) {
        const char *tn = t == FieldType::String ? "string" : "wide";
        QTest::addRow("%s: ascii folded", tn) << t << QStringLiteral("CAF\u00e9") << 1;
        QTest::addRow("%s: non-ascii not folded", tn) << t << QStringLiteral("caf\u00c9") << 2;
        QTest::addRow("%s: no folding of \u00fc", tn) << t << QStringLiteral("Z\u00dcRICH") << 0;
        QTest::addRow("%s: ascii folded around \u00fc", tn) << t << QStringLiteral("z\u00fcrich") << 4;
    }
}

// Case-insensitive locate and key search fold A-Z only, on 8-bit and wide text alike.
void TestTextStorage::caseInsensitiveSearchFoldsAsciiOnly()
{
    QFETCH(FieldType, type);
    QFETCH(QString, key);
    QFETCH(int, id);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("s"), type, 40}});
    ds.appendRecord({1, QStringLiteral("caf\u00e9")});
    ds.appendRecord({2, QStringLiteral("CAF\u00c9")});
    ds.appendRecord({3, QStringLiteral("caf\u00c9")});
    ds.appendRecord({4, QStringLiteral("Z\u00fcrich")});
    // "cafÉ" (3) folds to the same key as "CAFÉ" (2): the first in natural order is found.
    const int expected = id == 0 ? 0 : id;
    ds.first();
    QCOMPARE(ds.locate(QStringLiteral("s"), {key}, loCaseInsensitive), expected != 0);
    if (expected)
        QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), expected);
    ds.addIndex(QStringLiteral("ci"), QStringLiteral("s"), ixCaseInsensitive);
    ds.setIndexName(QStringLiteral("ci"));
    QCOMPARE(ds.findKey({key}), expected != 0);
    if (expected)
        QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), expected);
}

QTEST_GUILESS_MAIN(TestTextStorage)
#include "tst_textstorage.moc"
