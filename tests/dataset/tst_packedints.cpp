// 32-bit integers held at the width their values need: every value written reads back after
// the array widens, in the heap and in a mapping of its own, and a range made room for at
// once never widens again.

#include "dataset/column.h"
#include "dataset/packedints.h"

#include <QtTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

using namespace kv::dataset;

namespace {
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
} // namespace

class TestPackedInts : public QObject {
    Q_OBJECT

private slots:
    void holdsEveryValue_data();
    void holdsEveryValue();
    void fitMakesRoom_data();
    void fitMakesRoom();
    void rangesKeepTheirNeighbours_data();
    void rangesKeepTheirNeighbours();
    void grownRowsReadZero();
    void columnsOfOtherWidths();
};

using Values = QList<std::int32_t>;

// Rows of `first` first, then each later value written over a row spread through the array,
// so that a widening must carry every row before it.
void TestPackedInts::holdsEveryValue_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("isSigned");
    for (int rows : {1000, 700000}) {
        const QByteArray where = rows > 1000 ? " (a mapping)" : " (the heap)";
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(QByteArray(name + where).constData()) << rows;
        };
        row("zeros") << Values{0} << 1 << false;
        row("a byte") << Values{0, 255} << 1 << false;
        row("a small negative") << Values{3, -1} << 1 << true;
        row("past a byte") << Values{0, 255, 256} << 2 << false;
        // 200 and -1 fit no single byte between them.
        row("a negative after a large byte") << Values{200, -1} << 2 << true;
        row("two bytes, unsigned") << Values{1, 65535} << 2 << false;
        row("two bytes, signed") << Values{1, -32768, 32767} << 2 << true;
        row("three bytes") << Values{7, 65536, 16777215} << 3 << false;
        row("three bytes, signed") << Values{7, -8388608, 8388607, -32769} << 3 << true;
        row("past three bytes") << Values{5, 16777216} << 4 << true;
        row("both ends") << Values{kMax, kMin, 0, -1} << 4 << true;
        row("a width at a time") << Values{1, 300, 70000, -70000, 20000000, kMin} << 4 << true;
    }
}

void TestPackedInts::holdsEveryValue()
{
    QFETCH(int, rows);
    QFETCH(Values, values);
    QFETCH(int, width);
    QFETCH(bool, isSigned);
    PackedInts a;
    std::vector<std::int32_t> model(std::size_t(rows), values.front());
    a.resize(model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        a.set(i, model[i]);
    for (qsizetype k = 1; k < values.size(); ++k)
        for (std::size_t i = std::size_t(k); i < model.size(); i += 97) {
            a.set(i, values[k]);
            model[i] = values[k];
        }
    // One more row appended after the last widening.
    a.resize(model.size() + 1);
    a.set(model.size(), values.back());
    model.push_back(values.back());
    QCOMPARE(a.size(), model.size());
    QCOMPARE(a.width(), width);
    QCOMPARE(a.isSigned(), isSigned);
    for (std::size_t i = 0; i < model.size(); ++i)
        if (a.get(i) != model[i])
            QFAIL(qPrintable(QStringLiteral("row %1 reads %2, not %3").arg(i).arg(a.get(i)).arg(model[i])));
    QVERIFY(a.capacityBytes() >= model.size() * std::size_t(width));
    QVERIFY(a.capacity() >= model.size());
}

void TestPackedInts::fitMakesRoom_data()
{
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("width");
    QTest::newRow("ranks") << 0 << 43019 << 2;
    QTest::newRow("pair ids") << 1 << 3934128 << 3;
    QTest::newRow("a negative low end") << -5 << 100 << 1;
    QTest::newRow("an empty range widens nothing") << 10 << -10 << 1;
    QTest::newRow("everything") << kMin << kMax << 4;
}

// Writers that share an array write only what fit() made room for: no value of the range may
// widen the array again, or a writer could carry rows from under another.
void TestPackedInts::fitMakesRoom()
{
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, width);
    PackedInts a;
    a.resize(3);
    a.set(0, 1);
    a.fit(lo, hi);
    QCOMPARE(a.width(), width);
    QCOMPARE(a.get(0), 1);
    if (lo <= hi) {
        a.set(1, lo);
        a.set(2, hi);
        QCOMPARE(a.width(), width);
        QCOMPARE(a.get(1), lo);
        QCOMPARE(a.get(2), hi);
    }
}

void TestPackedInts::rangesKeepTheirNeighbours_data()
{
    QTest::addColumn<Values>("range");
    QTest::addColumn<int>("width");
    QTest::newRow("a byte") << Values{1, 127, 0, -128} << 1;
    QTest::newRow("two bytes") << Values{-1, 300, -32768, 32767} << 2;
    QTest::newRow("three bytes") << Values{-1, 70000, -8388608, 8388607} << 3;
    QTest::newRow("four bytes") << Values{kMin, -1, kMax, 0} << 4;
    QTest::newRow("one value") << Values{-70000} << 3;
}

// A range written between rows written before (as writers side by side do) leaves their bytes
// alone at every width, and reads back whole.
void TestPackedInts::rangesKeepTheirNeighbours()
{
    QFETCH(Values, range);
    QFETCH(int, width);
    PackedInts a;
    a.resize(range.size() + 2);
    a.fit(*std::min_element(range.begin(), range.end()), *std::max_element(range.begin(), range.end()));
    a.fit(-1, -1);
    a.set(0, -1);
    a.set(std::size_t(range.size()) + 1, -1);
    a.setRange(1, range.data(), std::size_t(range.size()));
    QCOMPARE(a.width(), width);
    QCOMPARE(a.get(0), -1);
    for (qsizetype i = 0; i < range.size(); ++i)
        QCOMPARE(a.get(std::size_t(i) + 1), range[i]);
    QCOMPARE(a.get(std::size_t(range.size()) + 1), -1);
}

// Rows added after the array went signed read 0, also over rows cut off before.
void TestPackedInts::grownRowsReadZero()
{
    PackedInts a;
    a.resize(500000);
    for (std::size_t i = 0; i < a.size(); ++i)
        a.set(i, -std::int32_t(i));
    QCOMPARE(a.width(), 3);
    a.resize(10);
    a.resize(600000);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a.get(i) != (i < 10 ? -std::int32_t(i) : 0))
            QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(i).arg(a.get(i))));
}

// A column's cells go to another whatever the widths of the two, and compare by value.
void TestPackedInts::columnsOfOtherWidths()
{
    auto wide = makeColumn(FieldType::Int32), narrow = makeColumn(FieldType::Int32);
    wide->resize(3);
    narrow->resize(3);
    wide->setInteger(0, -70000);
    wide->setInteger(1, 12);
    narrow->setInteger(0, 5);
    narrow->copyCellFrom(*wide, 0, 1);
    narrow->copyCellFrom(*wide, 2, 2); // a null
    QCOMPARE(narrow->value(0), QVariant(5));
    QCOMPARE(narrow->value(1), QVariant(-70000));
    QVERIFY(narrow->isNull(2));
    QCOMPARE(narrow->compareRows(1, 0, false), -1);
    QCOMPARE(narrow->compareRows(2, 1, false), -1); // nulls first
    QCOMPARE(static_cast<NumericColumn<qint32> &>(*narrow).valueWidth(), 3);
    wide->copyCellFrom(*narrow, 0, 1);
    QCOMPARE(wide->value(1), QVariant(5));
    QCOMPARE(wide->compareToValue(0, QVariant(-69999), false), -1);
}

QTEST_GUILESS_MAIN(TestPackedInts)
#include "tst_packedints.moc"
