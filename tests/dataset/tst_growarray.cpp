// The row lists of a table grow in place: the same contents as a vector through appends,
// inserts and removals, across the size where the array becomes a mapping of its own.

#include "dataset/growarray.h"

#include <QtTest>

#include <cstdint>
#include <vector>

using namespace kv::dataset;

class TestGrowArray : public QObject {
    Q_OBJECT

private slots:
    void matchesVector_data();
    void matchesVector();
    void pushOfOwnElementWhileGrowing();
    void grownRowsReadZero_data();
    void grownRowsReadZero();
};

void TestGrowArray::matchesVector_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("small, in the heap") << 1000;
    QTest::newRow("past one mapping size") << 300000; // 1.2 MB of 32-bit values
}

void TestGrowArray::matchesVector()
{
    QFETCH(int, rows);
    GrowArray<std::uint32_t> a;
    std::vector<std::uint32_t> v;
    std::uint64_t seed = 42;
    const auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(seed >> 33);
    };
    for (int i = 0; i < rows; ++i) {
        a.push_back(std::uint32_t(i));
        v.push_back(std::uint32_t(i));
    }
    // Inserts and removals at random places, some at either end.
    for (int i = 0; i < 200; ++i) {
        const std::size_t at = i % 10 == 0 ? 0 : i % 10 == 1 ? v.size() : next() % (v.size() + 1);
        a.insert(a.begin() + at, std::uint32_t(rows + i));
        v.insert(v.begin() + std::ptrdiff_t(at), std::uint32_t(rows + i));
        const std::size_t from = next() % v.size();
        const std::size_t to = std::min(v.size(), from + next() % 3);
        a.erase(a.begin() + from, a.begin() + to);
        v.erase(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to));
    }
    QCOMPARE(a.size(), v.size());
    QVERIFY(std::equal(a.begin(), a.end(), v.begin()));
    QCOMPARE(a.front(), v.front());
    QCOMPARE(a.back(), v.back());

    a.resize(a.size() / 2);
    v.resize(v.size() / 2);
    a.pop_back();
    v.pop_back();
    QVERIFY(std::equal(a.begin(), a.end(), v.begin(), v.end()));

    a.clear();
    a.shrink_to_fit();
    QVERIFY(a.empty());
    QCOMPARE(a.capacity(), std::size_t(0));
    a.assign(3, 7u);
    QCOMPARE(a.size(), std::size_t(3));
    QCOMPARE(a.back(), 7u);
}

// An element of the array itself, appended or inserted just as the array has to move.
void TestGrowArray::pushOfOwnElementWhileGrowing()
{
    GrowArray<std::uint32_t> a;
    a.push_back(5);
    while (a.size() < a.capacity())
        a.push_back(std::uint32_t(a.size()));
    a.push_back(a.front());
    QCOMPARE(a.back(), 5u);
    while (a.size() < a.capacity())
        a.push_back(std::uint32_t(a.size()));
    a.insert(a.begin() + 1, a.front());
    QCOMPARE(a[1], 5u);
    QCOMPARE(a[2], 1u);
}

// Rows a resize adds read as zero: also where the array leaves them unwritten (room never
// written since it was mapped) and where it must write them (room written before a shrink).
void TestGrowArray::grownRowsReadZero_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("reserved");
    QTest::addColumn<int>("grown");
    QTest::newRow("in the heap") << 1000 << 10 << 0 << 2000;
    QTest::newRow("from the heap into a mapping") << 1000 << 10 << 0 << 600000;
    QTest::newRow("reserved first, then grown") << 1000 << 10 << 3000000 << 2000000;
    QTest::newRow("a mapping moved to a larger one") << 400000 << 10 << 0 << 2000000;
    QTest::newRow("over rows written before, in a mapping") << 400000 << 1000 << 0 << 300000;
    QTest::newRow("a mapping emptied") << 400000 << 0 << 0 << 400000;
}

void TestGrowArray::grownRowsReadZero()
{
    QFETCH(int, written);
    QFETCH(int, kept);
    QFETCH(int, reserved);
    QFETCH(int, grown);
    GrowArray<std::uint32_t> a;
    for (int i = 0; i < written; ++i)
        a.push_back(std::uint32_t(i + 1));
    a.resize(std::size_t(kept));
    a.reserve(std::size_t(reserved));
    a.resize(std::size_t(grown));
    const auto expected = [&](int i, std::uint32_t fill) { return i < kept ? std::uint32_t(i + 1) : fill; };
    for (int i = 0; i < grown; ++i)
        if (a[std::size_t(i)] != expected(i, 0))
            QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(i).arg(a[std::size_t(i)])));
    // A fill other than zero is written everywhere; cut back, the rows read zero again.
    a.resize(std::size_t(kept));
    a.resize(std::size_t(grown), 9u);
    for (int i = 0; i < grown; ++i)
        QCOMPARE(a[std::size_t(i)], expected(i, 9u));
    a.resize(std::size_t(kept));
    a.resize(std::size_t(grown));
    for (int i = 0; i < grown; ++i)
        QCOMPARE(a[std::size_t(i)], expected(i, 0u));
}

QTEST_GUILESS_MAIN(TestGrowArray)
#include "tst_growarray.moc"
