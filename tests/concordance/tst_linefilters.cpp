// The filter menu's offered items and the marking states' transitions, without a window.

#include "linefilters.h"

#include <QtTest>

using namespace kv::concordance;

// QTest keeps table cells by metatype, so the two enums used as column types in the data functions
// below are declared for it.
Q_DECLARE_METATYPE(TLinesFilterState)
Q_DECLARE_METATYPE(FilterCommand)

namespace {

// Either makes offeredItems_data() build the cases for one side and for two; the other two values
// drop the layout that does not fit.
enum Layout { Either, OneSided, TwoSided };

// One row of expectations. The numbers are item positions from 0 to 12 in menu order; withA joins
// the list as soon as side A has a tick, and withB does the same for side B.
struct Offer {
    TLinesFilterState state;
    Layout layout;
    const char *item0; // null: left as it was
    QList<int> always, withA, withB;
};

// Which items each state offers, and those offered only with ticks on side A or side B.
const QList<Offer> kOffers = {
    {lfsUnfilteredNoCheckboxes, Either, "Show checkboxes", {0, 1}, {}, {}},
    {lfsUnfiltered, OneSided, "Hide checkboxes", {0, 1, 2, 4, 6}, {8, 11}, {}},
    {lfsUnfiltered, TwoSided, "Hide checkboxes", {0, 1, 2, 3, 4, 5, 6, 7}, {8}, {9, 10}},
    {lfsLeftfiltered, OneSided, nullptr, {11, 12}, {}, {}},
    {lfsLeftfiltered, TwoSided, "Hide checkboxes", {0, 1, 3, 5, 7, 12}, {}, {9}},
    {lfsLeftFilteredRightNoCheckboxes, OneSided, nullptr, {11, 12}, {}, {}},
    {lfsLeftFilteredRightNoCheckboxes, TwoSided, "Show checkboxes", {0, 1, 12}, {}, {}},
    {lfsRightfiltered, Either, "Hide checkboxes", {0, 1, 2, 4, 6, 12}, {8}, {}},
    {lfsRightfilteredLeftNoCheckboxes, Either, "Show checkboxes", {0, 1, 12}, {}, {}},
    {lfsBothfiltered, Either, nullptr, {12}, {}, {}},
    {lfsComparemode, Either, nullptr, {12}, {}, {}},
};

} // namespace

class TestLineFilters : public QObject {
    Q_OBJECT

private slots:
    void menuItems();
    void offeredItems_data();
    void offeredItems();
    void transitions_data();
    void transitions();
    void searchInsideAndMarks();
};

void TestLineFilters::menuItems()
{
    // Captions are compared exactly, trailing blanks and capitals included. Item 0 starts as "Show
    // Checkboxes  ", while the caption expected for it in kOffers is written "Show checkboxes".
    const QStringList captions = {QStringLiteral("Show Checkboxes  "),      QStringLiteral("Search Inside..."),
                                  QStringLiteral("Select All (A)"),         QStringLiteral("Select All (B)"),
                                  QStringLiteral("Clear Selection (A)"),    QStringLiteral("Clear Selection (B)"),
                                  QStringLiteral("Invert Selection (A)  "), QStringLiteral("Invert Selection (B)  "),
                                  QStringLiteral("Filter Left (A)"),        QStringLiteral("Filter Right (B)"),
                                  QStringLiteral("Filter Both (A&B)"),      QStringLiteral("Filter and Compare       "),
                                  QStringLiteral("Clear Filters")};
    const QList<int> images = {5, 8, 18, 19, 24, 25, 4, 4, 16, 17, 0, 2, 1};
    QCOMPARE(filtermenuitems, 13);
    for (int i = 0; i < filtermenuitems; ++i) {
        QCOMPARE(filtermenucaption(i), captions.at(i));
        QCOMPARE(filtermenuimage(i), images.at(i));
    }
    QCOMPARE(checkboxesimage(false), 5);
    QCOMPARE(checkboxesimage(true), 6);
}

// Each offer grows into six cases per layout, three counts for A times two for B. The five Either
// rows give 12 each and the six others 6 each, 96 cases in all.
void TestLineFilters::offeredItems_data()
{
    QTest::addColumn<TLinesFilterState>("state");
    QTest::addColumn<bool>("twosided");
    QTest::addColumn<int>("acount");
    QTest::addColumn<int>("bcount");
    QTest::addColumn<QString>("item0");
    QTest::addColumn<QList<int>>("enabled");
    for (const Offer &o : kOffers)
        for (const bool two : {false, true}) {
            if ((o.layout == OneSided && two) || (o.layout == TwoSided && !two))
                continue;
            // 1 and 7 must offer the same items: what matters is whether a side has ticks, not how
            // many.
            for (const int a : {0, 1, 7})
                for (const int b : {0, 3}) {
                    QList<int> on = o.always;
                    if (a > 0)
                        on += o.withA;
                    if (b > 0)
                        on += o.withB;
                    // offeredItems() collects positions in rising order, so the joined list must
                    // be sorted as well. For lfsLeftfiltered with two sides and B ticked, {0, 1,
                    // 3, 5, 7, 12} plus {9} becomes {0, 1, 3, 5, 7, 9, 12}.
                    std::sort(on.begin(), on.end());
                    QTest::addRow("state %d %s A%d B%d", int(o.state), two ? "two" : "one", a, b)
                        << o.state << two << a << b << (o.item0 ? QString::fromLatin1(o.item0) : QString()) << on;
                }
        }
}

void TestLineFilters::offeredItems()
{
    QFETCH(TLinesFilterState, state);
    QFETCH(bool, twosided);
    QFETCH(int, acount);
    QFETCH(int, bcount);
    QFETCH(QString, item0);
    QFETCH(QList<int>, enabled);
    const FilterMenuOffer offer = filtermenuoffer(state, twosided, acount, bcount);
    QList<int> on;
    for (int i = 0; i < filtermenuitems; ++i)
        if (offer.enabled[std::size_t(i)])
            on << i;
    QCOMPARE(on, enabled);
    // An unset hidecheckboxes means that item 0 keeps its caption; it maps to an empty string
    // here, just as a null item0 does in the data.
    QCOMPARE(offer.hidecheckboxes ? checkboxescaption(*offer.hidecheckboxes) : QString(), item0);
}

void TestLineFilters::transitions_data()
{
    QTest::addColumn<FilterCommand>("command");
    QTest::addColumn<bool>("twosided");
    QTest::addColumn<QList<int>>("next"); // by state 0..7
    QTest::newRow("check boxes, one side") << FilterCommand::Checkboxes << false << QList<int>{1, 0, 2, 3, 5, 4, 6, 7};
    // With two sides states 2 and 3 swap, whereas with one side they stay as they are.
    QTest::newRow("check boxes, two sides") << FilterCommand::Checkboxes << true << QList<int>{1, 0, 3, 2, 5, 4, 6, 7};
    QTest::newRow("filter left") << FilterCommand::FilterLeft << true << QList<int>{2, 2, 2, 2, 6, 2, 2, 2};
    // Filtering right joins an existing left filter only from state 2, which gives 6. State 3 goes
    // to 4 like the rest, and filter left has its one exception at state 4.
    QTest::newRow("filter right") << FilterCommand::FilterRight << true << QList<int>{4, 4, 6, 4, 4, 4, 4, 4};
    QTest::newRow("filter both") << FilterCommand::FilterBoth << true << QList<int>{6, 6, 6, 6, 6, 6, 6, 6};
    QTest::newRow("compare") << FilterCommand::FilterAndCompare << false << QList<int>{7, 7, 7, 7, 7, 7, 7, 7};
    QTest::newRow("clear filters") << FilterCommand::ClearFilters << false << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("clear all") << FilterCommand::ClearAll << true << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void TestLineFilters::transitions()
{
    QFETCH(FilterCommand, command);
    QFETCH(bool, twosided);
    QFETCH(QList<int>, next);
    for (int s = 0; s < 8; ++s)
        QCOMPARE(int(filtertransition(command, TLinesFilterState(s), twosided)), next.at(s));
}

void TestLineFilters::searchInsideAndMarks()
{
    using S = SearchInsideSides;
    // No transition is turned into -1, which cannot be mistaken for one of the states 0 to 7.
    auto inside = [](int s, bool two, S sides) {
        const auto next = searchinsidetransition(TLinesFilterState(s), two, sides);
        return next ? int(*next) : -1;
    };
    const QList<int> both = {1, 1, 2, 3, 4, 5, -1, -1};
    for (int s = 0; s < 8; ++s)
        QCOMPARE(inside(s, true, S::Both), both.at(s));
    // A search on one side changes the state only where that side calls for it: right turns 3 into
    // 2 and left turns 5 into 4, but right leaves 5 alone.
    QCOMPARE(inside(3, true, S::RightOnly), 2);
    QCOMPARE(inside(5, true, S::LeftOnly), 4);
    QCOMPARE(inside(5, true, S::RightOnly), 5);
    // States 2 and 3 have an answer with two sides but none with one.
    QCOMPARE(inside(2, false, S::Both), -1);
    QCOMPARE(inside(3, false, S::RightOnly), -1);

    // A mark moves state 0 to 1 on either side. Otherwise a left mark changes only 5, to 4, and a
    // right mark only 3, to 2.
    const QList<int> markleft = {1, 1, 2, 3, 4, 4, 6, 7}, markright = {1, 1, 2, 2, 4, 5, 6, 7};
    for (int s = 0; s < 8; ++s) {
        QCOMPARE(int(marktransition(TLinesFilterState(s), true)), markleft.at(s));
        QCOMPARE(int(marktransition(TLinesFilterState(s), false)), markright.at(s));
    }
}

// The functions under test take and return plain values, so no application object is needed.
QTEST_APPLESS_MAIN(TestLineFilters)
#include "tst_linefilters.moc"
