// Ranking of a search term's twelve category shares, and the corpora that take no line limit.

#include "categoryranking.h"

#include <QtTest/QtTest>

using kv::search::CategoryRanking;
using kv::search::isspecialcorpusdb;
using kv::search::rankcategorycounts;

using Values = QList<int>;

// Each _data slot fills a table and the slot of the same name runs once per row. Two slots share
// their names with the free functions under test, so inside the class a plain call would find the
// slot; the bodies call through :: to reach the functions.
class TestCategoryRanking : public QObject {
    Q_OBJECT

private slots:
    void rankcategorycounts_data();
    void rankcategorycounts();
    void isspecialcorpusdb_data();
    void isspecialcorpusdb();
};

namespace {

// The position here is the category id less one, so index 7 is id 8, "Poetry". The rows below
// spell these names out, so a change of order breaks their expected values.
const QStringList kNames = {QStringLiteral("Academic"), QStringLiteral("Fiction"),  QStringLiteral("News"),
                            QStringLiteral("Spoken"),   QStringLiteral("Letters"),  QStringLiteral("Law"),
                            QStringLiteral("Science"),  QStringLiteral("Poetry"),   QStringLiteral("Religion"),
                            QStringLiteral("Sport"),    QStringLiteral("Business"), QStringLiteral("Travel")};

// The names of the categories other than `except` (1-based ids), each with CR LF, in id order.
QString emptyexcept(const QStringList &names, std::initializer_list<int> except)
{
    // A category whose name is empty adds nothing, not even a bare line break. The last name
    // listed has its CR LF too, and with all twelve excepted the result is an empty string.
    QString list;
    for (int id = 1; id <= 12; ++id)
        if (std::find(except.begin(), except.end(), id) == except.end() && !names.at(id - 1).isEmpty())
            list += names.at(id - 1) + QStringLiteral("\r\n");
    return list;
}

} // namespace

void TestCategoryRanking::rankcategorycounts_data()
{
    // The two index columns count from 0, while emptyexcept takes ids from 1: a share at index 2
    // is excepted as id 3. A missing first or second place is expected as index -1, value 0 and an
    // empty name.
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("topindex");
    QTest::addColumn<int>("topvalue");
    QTest::addColumn<QString>("topname");
    QTest::addColumn<int>("secondindex");
    QTest::addColumn<int>("secondvalue");
    QTest::addColumn<QString>("secondname");
    QTest::addColumn<QString>("emptylist");

    const Values zeros(12, 0);
    auto with = [&](std::initializer_list<std::pair<int, int>> set) {
        // Starts from a fresh copy of the zeros, so no row carries over a share set for another.
        Values v = zeros;
        for (auto [index, value] : set)
            v[index] = value;
        return v;
    };

    QTest::addRow("all zero") << zeros << kNames << -1 << 0 << "" << -1 << 0 << "" << emptyexcept(kNames, {});
    QTest::addRow("one non-zero") << with({{7, 9}}) << kNames << 7 << 9 << "Poetry" << -1 << 0 << ""
                                  << emptyexcept(kNames, {8});
    QTest::addRow("equal top shares: lower number wins")
        << with({{2, 40}, {5, 40}}) << kNames << 2 << 40 << "News" << 5 << 40 << "Law" << emptyexcept(kNames, {3, 6});
    QTest::addRow("equal second shares: lower number wins")
        << with({{0, 9}, {1, 5}, {2, 5}}) << kNames << 0 << 9 << "Academic" << 1 << 5 << "Fiction"
        << emptyexcept(kNames, {1, 2, 3});
    QTest::addRow("a larger later share pushes the top down") << with({{0, 4}, {1, 8}}) << kNames << 1 << 8 << "Fiction"
                                                              << 0 << 4 << "Academic" << emptyexcept(kNames, {1, 2});
    // The second place starts at 4 (index 2) and must rise to 6 (index 3); the 5 at index 4 comes
    // later but is smaller and must not replace it.
    QTest::addRow("second climbs past smaller shares")
        << with({{0, 9}, {2, 4}, {3, 6}, {4, 5}}) << kNames << 0 << 9 << "Academic" << 3 << 6 << "Spoken"
        << emptyexcept(kNames, {1, 3, 4, 5});
    QTest::addRow("last two categories") << with({{10, 2}, {11, 3}}) << kNames << 11 << 3 << "Travel" << 10 << 2
                                         << "Business" << emptyexcept(kNames, {11, 12});

    QStringList gaps = kNames;
    gaps[0].clear();
    gaps[4].clear();
    gaps[11].clear();
    QTest::addRow("names that are empty are not listed")
        << with({{3, 1}}) << gaps << 3 << 1 << "Spoken" << -1 << 0 << "" << emptyexcept(gaps, {4});
    // The name is empty here just as it is for a missing place, so the index, 0 or 4 instead of
    // -1, is what tells the two cases apart.
    QTest::addRow("a category without a name can still rank")
        << with({{0, 7}, {4, 2}}) << gaps << 0 << 7 << "" << 4 << 2 << "" << emptyexcept(gaps, {1, 5});
}

void TestCategoryRanking::rankcategorycounts()
{
    QFETCH(Values, values);
    QFETCH(QStringList, names);
    // std::copy does not check the target's size, so a row may hold at most twelve values.
    std::array<int, 12> v{};
    std::copy(values.begin(), values.end(), v.begin());

    // The callback is given ids from 1. QStringList::value returns an empty string for a position
    // outside the list, where at() would assert.
    const CategoryRanking r = ::rankcategorycounts(v, [&](int id) { return names.value(id - 1); });
    QTEST(r.topindex, "topindex");
    QTEST(r.topvalue, "topvalue");
    QTEST(r.topname, "topname");
    QTEST(r.secondindex, "secondindex");
    QTEST(r.secondvalue, "secondvalue");
    QTEST(r.secondname, "secondname");
    QTEST(r.emptylist, "emptylist");
}

void TestCategoryRanking::isspecialcorpusdb_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<bool>("special");
    // Together the rows pin down a lower-case s as the fourth or fifth character, in a string of
    // at least five: "db:asx" passes on its fifth, "db:abs" has its s one too late, and "db:s" is
    // too short.
    QTest::addRow("schema begins with s") << "db:sxx" << true;
    QTest::addRow("s second") << "db:asx" << true;
    QTest::addRow("five characters, s last") << "db:as" << true;
    QTest::addRow("s third") << "db:abs" << false;
    QTest::addRow("upper case S") << "db:S.." << false;
    QTest::addRow("four characters") << "db:s" << false;
    QTest::addRow("empty") << "" << false;
}

void TestCategoryRanking::isspecialcorpusdb()
{
    QFETCH(QString, db);
    QTEST(::isspecialcorpusdb(db), "special");
}

QTEST_APPLESS_MAIN(TestCategoryRanking)
#include "tst_categoryranking.moc"
