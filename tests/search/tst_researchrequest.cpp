// The fields of multiple-search and word-list requests and of their card build, from the values
// of the research pages' controls.

#include "researchrequest.h"

#include <QtTest/QtTest>

using namespace kv::search;

// Checks the functions that turn control values into request fields, filter texts, history
// displays and search reports. A test fills a controls structure through the item and settings
// helpers, calls one builder and compares the result field by field; where a _data slot exists, Qt
// Test runs the matching slot once for each of its rows. The tests share no state, so their order
// does not matter. The metatype declaration lets a search state travel through a data column.
Q_DECLARE_METATYPE(TLastSearchMode)

namespace {

// The arguments come in a different order from the members filled: item(1, 12, true) is category
// 1, Tag 12. The return relies on the member order caption, tag, category, checked; as tag and
// category are both integers, swapping them in the structure would still compile and quietly mix
// them up.
FilterItem item(int category, int tag, bool checked, const QString &caption = {})
{
    return {caption, tag, category, checked};
}

// The defaults are neutral: a limit of 200 produces no limit text and the status "Open" raises no
// notice. "bnc" comes back in the requests as db:bnc, and "Written Texts" in the caption of the
// corpus word list, so changing either string breaks the expectations of the kinds tests.
ResearchSettings settings(int limit = 200, const QString &status = QStringLiteral("Open"))
{
    return {true, limit, QStringLiteral("bnc"), status, QStringLiteral("Written Texts")};
}

} // namespace

class TestResearchRequest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the data by name: a slot without its exact _data partner would run once with
    // no row, and its QFETCH would fail.
    void boxes_data();
    void boxes();
    void labelFilters();
    void primingGroups_data();
    void primingGroups();
    void lineLimit_data();
    void lineLimit();
    void multiSearchKinds_data();
    void multiSearchKinds();
    void diyMultiSearchSendsNoPageFilters();
    void wordlistKinds_data();
    void wordlistKinds();
    void categoryBoxId();
    void displays();
    void cardFilters();
    void recordedLabelFilters_data();
    void recordedLabelFilters();
    void reportTexts_data();
    void reportTexts();
};

void TestResearchRequest::boxes_data()
{
    QTest::addColumn<int>("node");
    // The chosen box moves into the node field and the other four close up in page order. With
    // node 3 the boxes a, b, big red, d, e give the node "big red" and the co-texts a, b, d, e;
    // with node 5 the node is e and "big red" slides into co-text 3. The space inside a box
    // becomes a line break, one word to a line.
    QTest::addColumn<QStringList>("expected"); // node, then co-text 1 to 4

    QTest::newRow("node 3") << 3
                            << QStringList{QStringLiteral("big\r\nred"), QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("d"), QStringLiteral("e")};
    QTest::newRow("node 1") << 1
                            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("big\r\nred"),
                                           QStringLiteral("d"), QStringLiteral("e")};
    QTest::newRow("node 5") << 5
                            << QStringList{QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("big\r\nred"), QStringLiteral("d")};
}

void TestResearchRequest::boxes()
{
    QFETCH(int, node);
    QFETCH(QStringList, expected);
    MultiSearchControls c;
    c.boxes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("big red"), QStringLiteral("d"),
               QStringLiteral("e")};
    c.node = node;
    c.exclusions = QStringLiteral("x y");
    const MultiSearchFields f = multisearchfields(lsmResearchToolsMultiSearchLeftStep1Go51, c, settings()).fields;
    // The outer parentheses are needed: without them the preprocessor would take the commas in the
    // braces as separators of macro arguments.
    QCOMPARE((QStringList{f.thenodes, f.thecol1s, f.thecol2s, f.thecol3s, f.thecol4s}), expected);
    // The node number goes out as the page counts it, from 1, although the box texts have been
    // rearranged. The cast is there because QCOMPARE wants both sides of one type.
    QCOMPARE(f.nodeiswordno, quint8(node));
    QCOMPARE(f.theexclusions, QStringLiteral("x\r\ny"));
}

void TestResearchRequest::labelFilters()
{
    MultiSearchControls c;
    c.filter = MultiSearchFilter::Advanced;
    // The category number picks the field: 0 for catids, 1 for texts, 2 for sections, 3 for
    // authors, 4 for section authors, 5 for neighbourhoods. The Tag -7 of category 0 is sent as 7.
    // The unticked 30 is left out, 99 in category 6 reaches none of the fields, and 12 and 15 are
    // joined in list order although other items stand between them.
    c.labels = {item(0, -7, true), item(1, 12, true), item(2, 30, false), item(1, 15, true), item(3, 40, true),
                item(4, 41, true), item(5, 42, true), item(6, 99, true),  item(2, 31, true)};
    const MultiSearchFields f = multisearchfields(lsmResearchToolsMultiSearchLeftStep1Go51, c, settings()).fields;
    QCOMPARE(f.catids, QStringLiteral("7"));
    QCOMPARE(f.textmetaids, QStringLiteral("12,15"));
    QCOMPARE(f.sectionmetaids, QStringLiteral("31"));
    QCOMPARE(f.authormetaids, QStringLiteral("40"));
    QCOMPARE(f.sectionauthormetaids, QStringLiteral("41"));
    QCOMPARE(f.neighbourhoodids, QStringLiteral("42"));

    // The single category sends its id and nothing of the lists; no filter sends nothing.
    c.filter = MultiSearchFilter::SingleCategory;
    c.categoryid = 4;
    // The labels from above stay in place and these primings would give "2" under the advanced
    // filter, so the empty fields below come from the filter choice and not from missing input.
    c.primings = {item(1, 1, false), item(1, 2, true)};
    MultiSearchFields single = multisearchfields(lsmResearchToolsMultiSearchLeftStep1Go51, c, settings()).fields;
    QCOMPARE(single.catids, QStringLiteral("4"));
    QVERIFY(single.textmetaids.isEmpty() && single.primingfilterids.isEmpty());
    // A single-category filter with no category chosen sends an empty text, not a zero or -1.
    c.categoryid.reset();
    single = multisearchfields(lsmResearchToolsMultiSearchLeftStep1Go51, c, settings()).fields;
    QVERIFY(single.catids.isEmpty());
    c.filter = MultiSearchFilter::None;
    // The id is set again so that the empty catids can be put down to the filter None alone.
    c.categoryid = 4;
    const MultiSearchFields none = multisearchfields(lsmResearchToolsMultiSearchLeftStep1Go51, c, settings()).fields;
    QVERIFY(none.catids.isEmpty() && none.textmetaids.isEmpty() && none.primingfilterids.isEmpty());
}

void TestResearchRequest::primingGroups_data()
{
    // Each run of items gives at most one line: the ticked Tags joined by commas, and nothing when
    // the whole run is ticked, since it then narrows nothing. Lines are separated by a line break,
    // with none after the last.
    QTest::addColumn<QList<FilterItem>>("items");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all ticked") << QList<FilterItem>{item(1, 1, true), item(1, 2, true), item(2, 3, true)} << QString();
    // Group 1 has an unticked item, so its ticked Tags 1 and 3 are listed; group 2 is fully ticked
    // and adds no line.
    QTest::newRow("one of three unticked")
        << QList<FilterItem>{item(1, 1, true), item(1, 2, false), item(1, 3, true), item(2, 4, true)}
        << QStringLiteral("1,3");
    QTest::newRow("two groups with unticked items, one line each")
        << QList<FilterItem>{item(1, 1, false), item(1, 2, true), item(2, 5, true), item(2, 6, false)}
        << QStringLiteral("2\r\n5");
    // With the whole-group item ticked, the unticked 300 is sent as 300 - 256 = 44 after the
    // ticked 7. The whole-group item, Tag 0, is not listed itself.
    QTest::newRow("a whole-group item takes the unticked complements")
        << QList<FilterItem>{item(1, 0, true), item(1, 7, true), item(1, 300, false)} << QStringLiteral("7,44");
    // Nothing but the whole-group item is ticked here, so the line consists of the complement
    // alone: 257 - 256 = 1.
    QTest::newRow("whole group alone gives its complements")
        << QList<FilterItem>{item(1, 600, true), item(1, 257, false)} << QStringLiteral("1");
    // The same unticked 300 as two rows above, but with no whole-group item ticked it yields no
    // 44.
    QTest::newRow("unticked complements without a whole-group item are dropped")
        << QList<FilterItem>{item(1, 5, true), item(1, 300, false)} << QStringLiteral("5");
    // In group 1 the whole-group item adds no Tag of its own and the unticked 9 is too low to
    // yield a complement, so the text stays empty. It must not leave a blank line before the 4 of
    // group 2.
    QTest::newRow("a group whose text stays empty gives no line")
        << QList<FilterItem>{item(1, 0, true), item(1, 9, false), item(2, 3, false), item(2, 4, true)}
        << QStringLiteral("4");
    // Category 1 occurs in two runs. The first is fully ticked and gives nothing, the second gives
    // 5. Gathering items by id instead would join them into "1,5" and change the number of lines.
    QTest::newRow("groups are runs of one category id")
        << QList<FilterItem>{item(1, 1, true), item(2, 2, false), item(2, 4, true), item(1, 3, false), item(1, 5, true)}
        << QStringLiteral("4\r\n5");
}

void TestResearchRequest::primingGroups()
{
    QFETCH(QList<FilterItem>, items);
    QFETCH(QString, expected);
    QCOMPARE(primingfilterids(items), expected);
}

void TestResearchRequest::lineLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("tellspecial");

    // A limit of 200 sends no text and needs no notice, even for a special corpus. The last row
    // shows that the status is searched for the word and not compared as a whole: "Open, Special"
    // still drops the limit of 500, and tellspecial then reports that it was dropped.
    QTest::newRow("200") << 200 << QStringLiteral("Special") << QString() << false;
    QTest::newRow("500") << 500 << QStringLiteral("Allow Full Text") << QStringLiteral("l:500") << false;
    QTest::newRow("500, special corpus") << 500 << QStringLiteral("Open, Special") << QString() << true;
}

void TestResearchRequest::lineLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    QFETCH(bool, tellspecial);
    // Empty controls are enough, because the limit depends on the settings and the kind of search
    // and not on what was typed.
    const ResearchLaunch<MultiSearchFields> multi =
        multisearchfields(lsmResearchToolsMultiSearchRightStep1Go81, {}, settings(limit, status));
    QCOMPARE(multi.fields.thelimitforconcs, expected);
    QCOMPARE(multi.tellspecial, tellspecial);
    const ResearchLaunch<WordlistFields> lines =
        wordlistfields(lsmResearchToolsWordlistSearchRightStep1Go75, {}, settings(limit, status));
    QCOMPARE(lines.fields.thelimitforconcs, expected);
    QCOMPARE(lines.tellspecial, tellspecial);
    // Word-list frequencies fetch no lines: no limit, and nothing to say about one.
    const ResearchLaunch<WordlistFields> freqs =
        wordlistfields(lsmResearchToolsWordlistFrequenciesOneGo57, {}, settings(limit, status));
    QVERIFY(freqs.fields.thelimitforconcs.isEmpty());
    // This matters in the special row: the limit of 500 is refused for lines there, but a
    // frequency list never asked for it, so the user must not be told.
    QVERIFY(!freqs.tellspecial);
}

void TestResearchRequest::multiSearchKinds_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<int>("justfrequencies");
    QTest::addColumn<int>("tooltype");
    QTest::addColumn<QString>("caption");

    // The kinds that fetch lines carry neither a tool type nor a caption; frequencies and plots
    // carry both. Plots use the pair 5 and 20 here and in the word-list rows alike.
    QTest::newRow("36 lines A") << lsmResearchToolsMultiSearchLeftStep1Go51 << 0 << 0 << QString();
    QTest::newRow("37 lines B") << lsmResearchToolsMultiSearchRightStep1Go81 << 0 << 0 << QString();
    QTest::newRow("57 frequencies") << lsmResearchToolsMultiSearchFrequencies53 << 1 << 4
                                    << QStringLiteral("Frequencies for Multiple Search patterns");
    QTest::newRow("58 plots") << lsmResearchToolsMultiSearchPlots << 5 << 20
                              << QStringLiteral("Plots for Multiple Search patterns");
    QTest::newRow("68 DIY") << lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go << 0 << 0 << QString();
}

void TestResearchRequest::multiSearchKinds()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(int, justfrequencies);
    QFETCH(int, tooltype);
    QFETCH(QString, caption);
    // The limit of 500 is expected in every row, frequencies and plots included. Multiple searches
    // differ in this from word-list frequencies, which send no limit.
    ResearchSettings s = settings(500);
    s.screenoutduplicates = false;
    MultiSearchControls c;
    c.wildcards = false;
    c.ordered = true;
    c.nogaps = true;
    c.optimizeenabled = true;
    const MultiSearchFields f = multisearchfields(state, c, s).fields;
    QCOMPARE(int(f.getjustfrequencies), justfrequencies);
    QCOMPARE(int(f.thetooltype), tooltype);
    QCOMPARE(f.thetooldisplay, caption);
    // Letting duplicates through adds the second instruction; with the setting on, r:5 stands
    // alone, as the word-list rows show. The separator is a line feed followed by a return, the
    // reverse of the order in the box texts, and is compared exactly.
    QCOMPARE(f.concinstructions, QStringLiteral("r:5\n\rincdup:y"));
    QCOMPARE(f.thedb, QStringLiteral("db:bnc"));
    QCOMPARE(f.thelimitforconcs, QStringLiteral("l:500"));
    QVERIFY(f.thestartingpointforconcs.isEmpty());
    // The four switches reach the request whatever the kind of search. Ticking the optimize box is
    // what sets overrideoptimization.
    QVERIFY(!f.usewildcards && f.isorderedlist && f.nogapsallowed && f.overrideoptimization);
}

void TestResearchRequest::diyMultiSearchSendsNoPageFilters()
{
    MultiSearchControls c;
    // Boxes, node and the page's filters are all filled on purpose: the DIY search takes over the
    // first two and must drop the rest. With node 2, "b c" becomes the node on two lines and "a"
    // the first co-text.
    c.boxes = {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
    c.node = 2;
    c.exclusions = QStringLiteral("x");
    c.families = true;
    c.filter = MultiSearchFilter::Advanced;
    c.labels = {item(1, 12, true)};
    c.primings = {item(1, 1, false), item(1, 2, true)};
    const MultiSearchFields f =
        multisearchfields(lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go, c, settings()).fields;
    QCOMPARE(f.thenodes, QStringLiteral("b\r\nc"));
    QCOMPARE(f.thecol1s, QStringLiteral("a"));
    QVERIFY(!f.getfamilies);
    // Families, exclusions and both advanced lists would be sent by an online search with these
    // same controls, so each empty field shows a value being dropped.
    for (const QString &empty : {f.catids, f.textmetaids, f.sectionmetaids, f.authormetaids, f.sectionauthormetaids,
                                 f.neighbourhoodids, f.primingfilterids, f.quotationoptions, f.theexclusions})
        QVERIFY(empty.isEmpty());
}

void TestResearchRequest::wordlistKinds_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<int>("listid");
    QTest::addColumn<int>("justfrequencies");
    QTest::addColumn<int>("wordlistid");
    QTest::addColumn<int>("tooltype");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<QString>("catids");

    const QString rules = QStringLiteral("r:5");
    // The list id 3 is replaced by 0 when all lists are asked for. Category and rule are sent as
    // for a single list.
    QTest::newRow("40 all lists") << lsmResearchToolsWordlistFrequenciesAllGo59 << 3 << 2 << 0 << 11
                                  << QStringLiteral("Frequencies for all wordlists") << rules << QStringLiteral("9");
    // The corpus word list reuses two fields: concinstructions holds the limit, 2000 for a slider
    // position of 1999.4, and catids holds the minimum, 5, in place of the category 9. The
    // position is therefore not rounded to the nearest whole number. The caption names the corpus
    // instead of a list.
    QTest::newRow("42 corpus word list") << lsmResearchToolsWordlistFrequenciesforCorpusOneGo577 << 3 << 1 << -1 << 8
                                         << QStringLiteral("Frequencies for Written Texts") << QStringLiteral("2000")
                                         << QStringLiteral("5");
    QTest::newRow("41 one list") << lsmResearchToolsWordlistFrequenciesOneGo57 << 3 << 1 << 3 << 5
                                 << QStringLiteral("Frequencies for Academic") << rules << QStringLiteral("9");
    // List -1 shares the id and the tool type 8 with the corpus word list but keeps the list's
    // caption, the r:5 rule and the category. The state, not the list id, decides how those fields
    // are used.
    QTest::newRow("41 on list -1") << lsmResearchToolsWordlistFrequenciesOneGo57 << -1 << 1 << -1 << 8
                                   << QStringLiteral("Frequencies for Academic") << rules << QStringLiteral("9");
    QTest::newRow("43 plots") << lsmResearchToolsWordlistPlotsGo << 3 << 5 << 3 << 20
                              << QStringLiteral("Plots for Academic") << rules << QStringLiteral("9");
    QTest::newRow("38 lines A") << lsmResearchToolsWordlistSearchLeftStep1Go55 << 3 << 0 << 3 << 0 << QString() << rules
                                << QStringLiteral("9");
    QTest::newRow("39 lines B") << lsmResearchToolsWordlistSearchRightStep1Go75 << 3 << 0 << 3 << 0 << QString()
                                << rules << QStringLiteral("9");
}

void TestResearchRequest::wordlistKinds()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(int, listid);
    QFETCH(int, justfrequencies);
    QFETCH(int, wordlistid);
    QFETCH(int, tooltype);
    QFETCH(QString, caption);
    QFETCH(QString, instructions);
    QFETCH(QString, catids);
    WordlistControls c;
    c.listid = listid;
    c.listname = QStringLiteral("Academic");
    c.categoryticked = true;
    c.categoryid = 9;
    // The ticks for limit and minimum are not set here; both are on by default, which the corpus
    // word list row depends on.
    c.limitposition = 1999.4;
    c.minimumtext = QStringLiteral("5");
    const WordlistFields f = wordlistfields(state, c, settings()).fields;
    QCOMPARE(int(f.getjustfrequencies), justfrequencies);
    QCOMPARE(f.wordlistid, wordlistid);
    QCOMPARE(int(f.thetooltype), tooltype);
    QCOMPARE(f.thetooldisplay, caption);
    QCOMPARE(f.concinstructions, instructions);
    QCOMPARE(f.catids, catids);
    QCOMPARE(f.thedb, QStringLiteral("db:bnc"));

    // Unticked settings send nothing in their place.
    c.categoryticked = false;
    c.limitticked = false;
    c.minimumticked = false;
    const WordlistFields unticked = wordlistfields(state, c, settings()).fields;
    QVERIFY(unticked.catids.isEmpty());
    // For the corpus word list the field held the limit, so unticking it leaves nothing. In the
    // other kinds it holds the r:5 rule, which no tick governs.
    QCOMPARE(unticked.concinstructions,
             state == lsmResearchToolsWordlistFrequenciesforCorpusOneGo577 ? QString() : QStringLiteral("r:5"));
}

void TestResearchRequest::categoryBoxId()
{
    const QStringList categories{QStringLiteral("Fiction"), QStringLiteral("News")};
    // The id handed in comes back, not the position of the caption in the list, which would be 1
    // for "News". The match is exact, so "news" and an empty box give no id.
    QVERIFY(categoryboxid(QStringLiteral("News"), categories, 12) == 12);
    QVERIFY(!categoryboxid(QStringLiteral("news"), categories, 12));
    QVERIFY(!categoryboxid(QString(), categories, 12));
    // A matching caption is not enough: without an id to return, the result is empty too.
    QVERIFY(!categoryboxid(QStringLiteral("News"), categories, std::nullopt));
}

void TestResearchRequest::displays()
{
    MultiSearchControls c;
    c.boxes = {QStringLiteral("make"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
    ResearchDisplay d = multisearchdisplay(c);
    QCOMPARE(d.display, QStringLiteral("Multisearch {make}"));
    // The parameters are ten lines in fixed order: the five boxes, the order mode, the node, the
    // exclusions, families and wildcards. Empty boxes keep their line, since a reader can find the
    // later values only by position.
    QCOMPARE(d.params, QStringLiteral("make\r\n\r\n\r\n\r\n\r\n1\r\n1\r\n\r\n0\r\n1"));

    c.boxes = {QStringLiteral(""), QStringLiteral("a b"), QStringLiteral(""), QStringLiteral("c"), QStringLiteral("")};
    c.exclusions = QStringLiteral("x");
    c.families = true;
    c.wildcards = false;
    c.nogaps = true;
    c.node = 4;
    d = multisearchdisplay(c);
    // Empty boxes 3 and 5 are left out of the display, but the empty first box still shows as
    // {FAMILY:}. The exclusions follow a minus sign.
    QCOMPARE(d.display, QStringLiteral("Multisearch {FAMILY:}+{FAMILY:a b}+{FAMILY:c}-{x}"));
    // The order mode is 2 here because the words are ordered and no gaps are allowed; ordered
    // alone gives 1, as above.
    QCOMPARE(d.params, QStringLiteral("\r\na b\r\n\r\nc\r\n\r\n2\r\n4\r\nx\r\n1\r\n0"));
    c.ordered = false;
    // Index 5 is the order mode, straight after the five boxes. Without a fixed order it is 0,
    // even though nogaps is still set.
    QCOMPARE(multisearchdisplay(c).params.split(QStringLiteral("\r\n")).value(5), QStringLiteral("0"));

    d = wordlistdisplay(QStringLiteral("Academic"));
    QCOMPARE(d.display, QStringLiteral("Wordlist [Academic]"));
    QCOMPARE(d.params, QStringLiteral("Academic"));

    DIYMultiSearchBoxes b;
    b.boxes = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral(""), QStringLiteral("four"),
               QStringLiteral("")};
    d = diymultisearchdisplay(b, 2, true, true, false);
    QCOMPARE(d.display, QStringLiteral("Multisearch {one}+{two}+{four}"));
    // The lines follow the same layout as for the online search, with the exclusions empty and
    // families 0.
    QCOMPARE(d.params, QStringLiteral("one\r\ntwo\r\n\r\nfour\r\n\r\n1\r\n2\r\n\r\n0\r\n1"));
    // The saved word list stands in its box, under its caption in the display and as its
    // words in the parameters.
    b.savedcaption = QStringLiteral("Academic");
    b.savedwords = QStringLiteral("alpha beta");
    b.savedbox = 3;
    d = diymultisearchdisplay(b, 1, false, false, true);
    QCOMPARE(d.display, QStringLiteral("Multisearch {one}+{two}+[Academic]+{four}"));
    QCOMPARE(d.params, QStringLiteral("one\r\ntwo\r\nalpha beta\r\nfour\r\n\r\n0\r\n1\r\n\r\n0\r\n0"));
    // The saved list now lies over a box with text of its own: "one" disappears from the display
    // and the list's words are returned for that box.
    b.savedbox = 1;
    QCOMPARE(diymultisearchdisplay(b, 1, true, true, false).display,
             QStringLiteral("Multisearch [Academic]+{two}+{four}"));
    QCOMPARE(multisearchboxtext(b, 1), QStringLiteral("alpha beta"));
    QCOMPARE(multisearchboxtext(b, 2), QStringLiteral("two"));
    // There are five boxes, so number 6 must give an empty text and not read past the end.
    QCOMPARE(multisearchboxtext(b, 6), QString());
}

void TestResearchRequest::cardFilters()
{
    MultiSearchControls c;
    c.filter = MultiSearchFilter::Advanced;
    c.categoryid = 4;
    c.labels = {item(0, -7, true, QStringLiteral("Fiction")), item(1, 12, false, QStringLiteral("Poems")),
                item(1, 15, true, QStringLiteral("Letters"))};
    c.primings = {item(1, 1, true), item(1, 2, false), item(2, 300, false)};

    // The last two arguments, a ticked category box and its id 9, belong to word lists. A multiple
    // search must ignore them, hence -1 here and 4, not 9, under the single category.
    CardFilters f = cardfilters(lsmHistoryTabMultiSearchSendToRightStep1Go83, c, true, 9);
    QCOMPARE(f.thecats, -1);
    // Ticked labels are recorded as Tag, category and caption, one line each with a break after
    // the last as well. The Tag keeps its minus sign, -7, where the request sends 7. The unticked
    // "Poems" is missing.
    QCOMPARE(f.theadvancedfilters, QStringLiteral("-7|0>Fiction\r\n15|1>Letters\r\n"));
    // The card records the unticked primings, the opposite of the request, and with their plain
    // Tags: 300 stays 300 and is not reduced to 44.
    QCOMPARE(f.theprimingfilters, QStringLiteral("2\r\n300\r\n"));

    c.filter = MultiSearchFilter::SingleCategory;
    f = cardfilters(lsmHistoryTabMultiSearchSendtoLeftStep1Go54, c, true, 9);
    QCOMPARE(f.thecats, 4);
    QVERIFY(f.theadvancedfilters.isEmpty() && f.theprimingfilters.isEmpty());
    c.categoryid.reset();
    QCOMPARE(cardfilters(lsmHistoryTabMultiSearchSendtoLeftStep1Go54, c, true, 9).thecats, -1);

    // At this point the controls hold a single-category filter without an id, so a 9 can come from
    // nowhere but the last argument. It needs both the tick and an id; lacking either, the result
    // is -1.
    for (TLastSearchMode wordlist :
         {lsmHistoryTabWordListSearchSendtoLeftStep1Go58, lsmHistoryTabWordListSearchSendToRightStep1Go77,
          lsmResearchToolsWordlistSearchLeftStep2Collected588, lsmResearchToolsWordlistSearchRightStep2Collected777,
          lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved}) {
        QCOMPARE(cardfilters(wordlist, c, true, 9).thecats, 9);
        QCOMPARE(cardfilters(wordlist, c, false, 9).thecats, -1);
        QCOMPARE(cardfilters(wordlist, c, true, std::nullopt).thecats, -1);
    }

    c.filter = MultiSearchFilter::Advanced;
    // Labels and primings are still filled and the advanced filter is on again, yet a DIY multiple
    // search records none of them, just as it sends none.
    f = cardfilters(lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, c, true, 9);
    QCOMPARE(f.thecats, -1);
    QVERIFY(f.theadvancedfilters.isEmpty() && f.theprimingfilters.isEmpty());
}

void TestResearchRequest::recordedLabelFilters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("caption");

    // These lines have the form that cardfilters writes, so the two must change together.
    QTest::newRow("text label") << QStringLiteral("15|1>Letters") << true << 15 << 1 << QStringLiteral("Letters");
    QTest::newRow("category label keeps its negative Tag")
        << QStringLiteral("-7|0>Fiction") << true << -7 << 0 << QStringLiteral("Fiction");
    // The line is cut at the first bar and at the first arrow after it; later signs belong to the
    // caption. "3|2>a|b>c" gives Tag 3, category 2 and the caption "a|b>c".
    QTest::newRow("caption with signs") << QStringLiteral("3|2>a|b>c") << true << 3 << 2 << QStringLiteral("a|b>c");
    QTest::newRow("empty caption") << QStringLiteral("3|2>") << true << 3 << 2 << QStringLiteral("");
    QTest::newRow("no bar after the first character")
        << QStringLiteral("|1>x") << false << 0 << 0 << QStringLiteral("");
    QTest::newRow("no arrow") << QStringLiteral("3|1") << false << 0 << 0 << QStringLiteral("");
    QTest::newRow("tag not a number") << QStringLiteral("x|1>y") << false << 0 << 0 << QStringLiteral("");
    QTest::newRow("category not a number") << QStringLiteral("3|a>y") << false << 0 << 0 << QStringLiteral("");
    // A minus sign is accepted in the Tag but not in the category.
    QTest::newRow("negative category") << QStringLiteral("3|-1>y") << false << 0 << 0 << QStringLiteral("");
}

void TestResearchRequest::recordedLabelFilters()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const std::optional<FilterItem> item = advancedfilterline(line);
    QCOMPARE(item.has_value(), valid);
    // An empty optional must not be read, so rejected lines end here; the zeros and empty captions
    // in their rows are placeholders that are never compared.
    if (!valid)
        return;
    QFETCH(int, tag);
    QFETCH(int, category);
    QFETCH(QString, caption);
    QCOMPARE(item->tag, tag);
    QCOMPARE(item->category, category);
    QCOMPARE(item->caption, caption);
    // The recorded line has no tick mark of its own: being recorded already means the label was
    // ticked.
    QVERIFY(item->checked);
}

void TestResearchRequest::reportTexts_data()
{
    // Problems and wildcards are bit masks with box 1 in the lowest bit: 0b1011 stands for boxes
    // 1, 2 and 4, and 4 for box 3 alone.
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("wildcards");
    QTest::addColumn<int>("advice");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("diy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("nodebox"); // 0: none

    // The reports have a rank: missing matches come before wildcards, and wildcards before advice
    // on the node. For an online search the mask of failing boxes is passed on for marking, here 2
    // for box 2.
    QTest::addRow("no match beats wildcards")
        << 2 << 8 << 1 << 3 << false << "At least one word in each box must exist in the corpus." << 2 << 0;
    QTest::addRow("wildcards, three boxes")
        << 0 << 0b1011 << 1 << 3 << false << "Too many wildcard matches for boxes 1, 2 and 4" << 0 << 0;
    QTest::addRow("wildcards, one box") << 0 << 4 << 5 << 3 << false << "Too many wildcard matches for box 3" << 0 << 0;
    // A DIY search names the failing boxes in its text and marks none.
    QTest::addRow("DIY no match") << 4 << 0 << 1 << 1 << true << "Reference corpus has no matches for box 3" << 0 << 0;
    QTest::addRow("DIY no match, two") << 0b10001 << 0 << 1 << 1 << true
                                       << "Reference corpus has no matches for boxes 1 and 5" << 0 << 0;
    QTest::addRow("DIY wildcards") << 0 << 0b110 << 1 << 1 << true
                                   << "Reference corpus had too many wildcard matches for boxes 2 and 3" << 0 << 0;
    // Advice from 2 up counts the co-texts, which skip the node, and has to be turned back into a
    // box number. Advice 4 is co-text 3; with node 3 the co-texts are boxes 1, 2, 4 and 5, so box
    // 4 is meant. With node 5 advice 5 is co-text 4, box 4.
    QTest::addRow("node 3 advice 2") << 0 << 0 << 2 << 3 << false << "Shuffling of the node is recommended." << 0 << 1;
    QTest::addRow("node 3 advice 3") << 0 << 0 << 3 << 3 << false << "Shuffling of the node is recommended." << 0 << 2;
    QTest::addRow("node 3 advice 4") << 0 << 0 << 4 << 3 << false << "Shuffling of the node is recommended." << 0 << 4;
    QTest::addRow("node 3 advice 5") << 0 << 0 << 5 << 3 << true << "Shuffling of the node is recommended." << 0 << 5;
    QTest::addRow("node 1 advice 3") << 0 << 0 << 3 << 1 << false << "Shuffling of the node is recommended." << 0 << 3;
    QTest::addRow("node 5 advice 5") << 0 << 0 << 5 << 5 << false << "Shuffling of the node is recommended." << 0 << 4;
    QTest::addRow("node 2 advice 2") << 0 << 0 << 2 << 2 << false << "Shuffling of the node is recommended." << 0 << 1;
    // Without a node the co-text cannot be placed, so the advice is given with no box.
    QTest::addRow("node 0: no box") << 0 << 0 << 4 << 0 << false << "Shuffling of the node is recommended." << 0 << 0;
    QTest::addRow("taken") << 0 << 0 << 1 << 3 << false << "" << 0 << 0;
}

void TestResearchRequest::reportTexts()
{
    QFETCH(int, problems);
    QFETCH(int, wildcards);
    QFETCH(int, advice);
    QFETCH(int, node);
    QFETCH(bool, diy);
    QFETCH(QString, text);
    QFETCH(int, marked);
    QFETCH(int, nodebox);
    const auto r = kv::search::multisearchreport(problems, wildcards, advice, node, diy);
    // An empty text in the row stands for no report at all, which is the case for advice 1 with
    // both masks zero.
    QCOMPARE(r.has_value(), !text.isEmpty());
    if (!r)
        return;
    QCOMPARE(r->text, text);
    QCOMPARE(int(r->markedboxes), marked);
    QCOMPARE(r->nodebox.value_or(0), nodebox);
}

// No application object is created, so the functions tested here must manage without widgets or an
// event loop. The moc output is included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_APPLESS_MAIN(TestResearchRequest)
#include "tst_researchrequest.moc"
