// The data hub of the real program: its tables, sort orders, display text and scroll handlers.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/minihtml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Checks the data hub inside a real main window, with a fresh window for each test function. For
// the sort orders, a hand-written key table and twelve tie-rich lines feed both the hub's own
// index and an independent sort, and the two sequences must agree. The scroll tests build small
// data sets, hand them to a hub table with setData and then read which buttons of the window
// became enabled, because loading data or moving to another record runs the handlers. Window state
// that a handler reads therefore has to be set before the data goes in.
struct Key {
    const char *field;
    // Applies to this key alone; one order may mix directions, as the collocation orders do with
    // descending ranks and an ascending word id.
    bool descending;
};

// The orders as the sort-order box names them, written out here from the design so that
// the hub's definitions are checked against an independent sort.
const std::pair<const char *, std::vector<Key>> kOrders[] = {
    {"Random Order", {{"idcb_corpus_words", false}}},
    {"Text Order", {{"node_sent", false}, {"cb_word_number", false}}},
    {"Collocations (Both)", {{"cb_conc_mwu_rank", true}, {"cb_conc_set_bonding", true}, {"idcb_corpus_words", false}}},
    {"Collocations (Left)",
     {{"cb_conc_mwu_rank_left", true},
      {"cb_conc_set_bonding_left", true},
      {"cb_conc_mwu_rank_right", true},
      {"cb_conc_set_bonding_right", true},
      {"idcb_corpus_words", false}}},
    {"Collocations (Right)",
     {{"cb_conc_mwu_rank_right", true},
      {"cb_conc_set_bonding_right", true},
      {"cb_conc_mwu_rank_left", true},
      {"cb_conc_set_bonding_left", true},
      {"idcb_corpus_words", false}}},
    {"Links Across Texts (Both)",
     {{"cb_conc_set_bonding", true}, {"cb_conc_mwu_rank", true}, {"idcb_corpus_words", false}}},
    {"Links Across Texts (Left)",
     {{"cb_conc_set_bonding_left", true},
      {"cb_conc_mwu_rank_left", true},
      {"cb_conc_set_bonding_right", true},
      {"cb_conc_mwu_rank_right", true},
      {"idcb_corpus_words", false}}},
    {"Links Across Texts (Right)",
     {{"cb_conc_set_bonding_right", true},
      {"cb_conc_mwu_rank_right", true},
      {"cb_conc_set_bonding_left", true},
      {"cb_conc_mwu_rank_left", true},
      {"idcb_corpus_words", false}}},
    {"Links Within Texts", {{"cb_cohesive_bonds", true}, {"idcb_corpus_words", false}}},
    {"Dictionary Style", {{"cb_good_for_dictionary", true}, {"idcb_corpus_words", false}}},
    {"Alphabetical L1", {{"ReversedLeftContext", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical R1", {{"RightKWIC", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical L2", {{"RevL2", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical L3", {{"RevL3", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical L4", {{"RevL4", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical R2", {{"R2", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical R3", {{"R3", false}, {"node_sent", false}, {"cb_word_number", false}}},
    {"Alphabetical R4", {{"R4", false}, {"node_sent", false}, {"cb_word_number", false}}},
};

const char *const kIntKeys[] = {"idcb_corpus_words",
                                "node_sent",
                                "cb_word_number",
                                "cb_conc_mwu_rank",
                                "cb_conc_set_bonding",
                                "cb_conc_mwu_rank_left",
                                "cb_conc_set_bonding_left",
                                "cb_conc_mwu_rank_right",
                                "cb_conc_set_bonding_right",
                                "cb_cohesive_bonds",
                                "cb_good_for_dictionary"};
// Must keep eight entries, because fixtureLines loops over exactly eight; an entry's position also
// decides which words its column receives.
const char *const kTextKeys[] = {"ReversedLeftContext", "RightKWIC", "RevL2", "RevL3", "RevL4", "R2", "R3", "R4"};

using Line = QHash<QString, QVariant>;

// Twelve lines with small value ranges, so that every order has ties that later keys break.
QList<Line> fixtureLines()
{
    QList<Line> lines;
    // Chosen to expose a sort that is not by bytes: "Zebra" belongs before "apple" because
    // capitals have lower codes, and the accented word belongs after all the plain ones. The
    // repeated words add ties.
    const char *const words[] = {"apple", "Zebra", "mango", "apple", "bear", "\u00e9t\u00e9", "mango", "cat"};
    for (int i = 0; i < 12; ++i) {
        Line l;
        // Gives each line a different id in scrambled order: i = 0, 1, 2, 3 yield 1000, 959, 918,
        // 987. Ids must stay unique, because lineOrders uses them to recognise lines and many
        // orders end with them as the tie-breaker.
        l[QStringLiteral("idcb_corpus_words")] = 1000 - i * 37 % 11 * 10 - i;
        // Together with the next value this forms a unique pair: one repeats every 4 lines and the
        // other every 5, so a pair returns only after 20 lines and there are 12. Orders that end
        // with these two keys thus have no complete ties.
        l[QStringLiteral("node_sent")] = i % 4;
        l[QStringLiteral("cb_word_number")] = (i * 7) % 5;
        l[QStringLiteral("cb_conc_mwu_rank")] = i % 3;
        l[QStringLiteral("cb_conc_set_bonding")] = (i * 5) % 4;
        l[QStringLiteral("cb_conc_mwu_rank_left")] = i % 2;
        l[QStringLiteral("cb_conc_set_bonding_left")] = (i * 3) % 3;
        l[QStringLiteral("cb_conc_mwu_rank_right")] = (i + 1) % 3;
        l[QStringLiteral("cb_conc_set_bonding_right")] = i % 2;
        l[QStringLiteral("cb_cohesive_bonds")] = (i * 11) % 3;
        l[QStringLiteral("cb_good_for_dictionary")] = i % 2;
        // Each column steps through the words at its own stride, k + 3. For k = 0 the first four
        // lines take words 0, 3, 6 and 1.
        for (int k = 0; k < 8; ++k)
            l[QString::fromLatin1(kTextKeys[k])] = QString::fromUtf8(words[(i * (k + 3)) % 8]);
        lines << l;
    }
    return lines;
}

// Takes the table's layout from built-in packet 94, then adds one record for each line, in list
// order. The lines' keys must be field names of that layout.
void fill(DataSet &t, const QList<Line> &lines)
{
    kv::dataset::loadBuiltinPacket(94, t);
    for (const Line &l : lines) {
        t.append();
        // Required fields get a zero first, so that those the line does not mention still hold a
        // value when the record is posted. Doing this after the copy below would wipe out the sort
        // keys.
        for (int f = 0; f < t.fieldCount(); ++f)
            if (std::as_const(t).fieldDefs()[f].required)
                t.field(f).setInteger(0);
        // The hash yields its entries in no fixed order, which does not matter here because each
        // one sets a different field.
        for (auto it = l.begin(); it != l.end(); ++it)
            t.fieldByName(it.key()).setValue(it.value());
        t.post();
    }
}

} // namespace

class TestDataHub : public QObject {
    Q_OBJECT

private slots:
    void holdsEveryTableByName();
    void lineOrders_data();
    void lineOrders();
    void bothLineTablesCarryTheSameOrders();
    void otherIndexes();
    void utf8DisplayText();
    void wordListScroll_data();
    void wordListScroll();
    void corpusAndTextListScroll();
};

void TestDataHub::holdsEveryTableByName()
{
    MainWindowFixture f;
    // The totals in this test are fixed numbers, so adding or removing a hub table means changing
    // them too.
    QCOMPARE(TForm2::tableCount(), 81);
    const auto tables = f.hub().tables();
    QCOMPARE(tables.size(), 81);
    QSet<QString> names;
    // Looking a table up by its own name must give back the same object. Names that clash would
    // also shrink the set, so its size is checked after the loop.
    for (DataSet *t : tables) {
        QCOMPARE(f.hub().table(t->name()), t);
        names << t->name();
    }
    QCOMPARE(names.size(), 81);
    QCOMPARE(f.hub().table(QStringLiteral("SearchCacheClientDataSet")), nullptr); // the window's own
    // The loop below catches a listed name that matches no table of the hub.
    QCOMPARE(TForm2::utf8DisplayTables().size(), 37);
    for (const QString &n : TForm2::utf8DisplayTables())
        QVERIFY2(f.hub().table(n), qPrintable(n));
    // Despite its name, this source shows the clone and not the words table itself.
    QCOMPARE(f.hub().dataSource(QStringLiteral("DIYCorpusWordsDataSource1"))->dataSet(),
             &f.hub().DIYWordsCloneClientDataSet1);

    // Open from creation with their designed fields; the rest closed.
    QVERIFY(f.hub().EmptyClientDataSet1.isOpen());
    QCOMPARE(f.hub().EmptyClientDataSet1.recordCount(), 0);
    QCOMPARE(f.hub().DIYCorpusWordInstancesClientDataSet1.fieldCount(), 11);
    QCOMPARE(f.hub().DIYCorpusSubTotalCountsClientDataSet1.fieldCount(), 27);
    // The clone is a second view on the same rows, not a copy of them.
    QVERIFY(f.hub().DIYWordsCloneClientDataSet1.sharesRowsWith(f.hub().DIYCorpusWordsClientDataSet1));
    QVERIFY(!f.hub().DIYCorpusWordsClientDataSet1.logChanges());
    QVERIFY(!f.hub().LeftLinesClientDataSet1.isOpen());
    QVERIFY(!f.hub().CorporaAvailableClientDataSet.isOpen());
}

void TestDataHub::lineOrders_data()
{
    // Carries an index into kOrders, so that the test can reach both the order's name and its
    // keys.
    QTest::addColumn<int>("order");
    for (int i = 0; i < int(std::size(kOrders)); ++i)
        QTest::addRow("%s", kOrders[i].first) << i;
}

void TestDataHub::lineOrders()
{
    QFETCH(int, order);
    MainWindowFixture f;
    const QList<Line> lines = fixtureLines();
    DataSet &t = f.hub().LeftLinesClientDataSet1;
    fill(t, lines);

    // Holds positions in the fixture list, 0 to 11, and not ids; the walk through the table is
    // translated into the same form below.
    QList<int> expected(lines.size());
    std::iota(expected.begin(), expected.end(), 0);
    const auto &keys = kOrders[order].second;
    // Every order ends in keys that are unique across the lines, so exactly one sequence is right
    // and the result does not depend on how either sort treats equal rows.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        for (const Key &k : keys) {
            const QVariant &x = lines[a][QString::fromLatin1(k.field)];
            const QVariant &y = lines[b][QString::fromLatin1(k.field)];
            int c;
            if (x.metaType().id() == QMetaType::QString) // ordinal: UTF-8 byte order = code point order
                c = std::clamp(x.toString().toUtf8().compare(y.toString().toUtf8()), -1, 1);
            else
                c = x.toInt() < y.toInt() ? -1 : (x.toInt() > y.toInt() ? 1 : 0);
            // The first key that differs decides. With ranks 2 and 1, c is 1: a descending key
            // puts the 2 first, an ascending one the 1.
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        // Equal lines must compare as not less; answering true here would break the ordering the
        // sort requires.
        return false;
    });

    // Selects the hub's own index by the name the user sees, after the rows are in; the walk below
    // then follows that order.
    t.setIndexName(QString::fromLatin1(kOrders[order].first));
    QList<int> actual;
    for (t.first(); !t.eof(); t.next()) {
        const int id = t.fieldByName(QStringLiteral("idcb_corpus_words")).asInteger();
        // Turns an id back into its line's position. An id that is not in the fixture gives 12,
        // which the expected list never contains, so the comparison fails.
        actual << int(
            std::find_if(lines.begin(), lines.end(),
                         [&](const Line &l) { return l[QStringLiteral("idcb_corpus_words")].toInt() == id; }) -
            lines.begin());
    }
    QCOMPARE(actual, expected);
}

void TestDataHub::bothLineTablesCarryTheSameOrders()
{
    MainWindowFixture f;
    const auto &left = std::as_const(f.hub().LeftLinesClientDataSet1).indexDefs();
    // Must come before the loop, since a failed check leaves the function and so keeps the
    // subscripts in range.
    QCOMPARE(left.size(), 18);
    // lineOrders runs on the left table only; equal definitions extend its result to the right
    // one.
    QCOMPARE(std::as_const(f.hub().RightLinesClientDataSet1).indexDefs(), left);
    // Compares by position, so kOrders has to list the orders in the same sequence as the hub.
    for (int i = 0; i < 18; ++i)
        QCOMPARE(left[i].name, QString::fromLatin1(kOrders[i].first));
}

void TestDataHub::otherIndexes()
{
    MainWindowFixture f;
    DataSet &tags = f.hub().SemanticTagsClientDataSet1;
    QCOMPARE(std::as_const(tags).indexDefs().size(), 7);
    QCOMPARE(std::as_const(f.hub().SemanticTagsClientDataSet2).indexDefs().size(), 7);
    // The table gets a small hand-made layout with the columns ll2 to ll8, seven in number like
    // the indexes, before it is created.
    tags.fieldDefs() = {FieldDef(QStringLiteral("tag"), FieldType::String, 20)};
    for (int n = 2; n <= 8; ++n)
        tags.fieldDefs() << FieldDef(QStringLiteral("ll%1").arg(n), FieldType::Float);
    tags.createDataSet();
    // Only the tag and ll2 receive values. The largest number stands second, so neither insertion
    // order nor an ascending sort could bring it to the top.
    for (double ll : {3.5, 19.25, -1.0, 7.0})
        tags.appendRecord({QStringLiteral("t"), ll});
    tags.setIndexName(QStringLiteral("thell2"));
    tags.first();
    // 19.25 in front shows that the index sorts downwards; ascending order would start with -1.0.
    QCOMPARE(tags.fieldByName(QStringLiteral("ll2")).asFloat(), 19.25);

    // Nothing in this test selects these indexes, so they have to be active from the hub's
    // creation.
    QCOMPARE(f.hub().DIYCorpusWordInstancesClientDataSet1.indexName(), QStringLiteral("bylexid"));
    QCOMPARE(f.hub().DIYCorpusSentencesClientDataSet1.currentIndexFields(),
             QStringList({QStringLiteral("idcorpustexts"), QStringLiteral("sentenceno")}));
    QCOMPARE(f.hub().CategorySummaryClientDataSet1.indexName(), QStringLiteral("termthenalphabetical"));
    QCOMPARE(f.hub().CategoriesClientDataSet.indexFieldNames(), QStringLiteral("idcb_text_categories"));
}

void TestDataHub::utf8DisplayText()
{
    MainWindowFixture f;
    DataSet source;
    source.fieldDefs() = {FieldDef(QStringLiteral("corpus_display_name"), FieldType::String, 60),
                          FieldDef(QStringLiteral("corpus_status"), FieldType::String, 60),
                          FieldDef(QStringLiteral("tokens"), FieldType::Int32)};
    source.createDataSet();
    // Greek, a dash and Japanese in one name would show any byte lost or decoded wrongly on the
    // way to the display text.
    source.appendRecord({QStringLiteral("Ελληνικά – 日本語 corpus"), QStringLiteral("Allow Full Text"), 1234567});
    DataSet &corpora = f.hub().CorporaAvailableClientDataSet;
    corpora.setData(source.data());
    QCOMPARE(corpora.displayTextAt(0, 0), QStringLiteral("Ελληνικά – 日本語 corpus"));
    // Numbers pass through without digit grouping.
    QCOMPARE(corpora.displayTextAt(0, 2), QStringLiteral("1234567"));
    QVERIFY(corpora.textHandler(0));
    QVERIFY(!f.hub().LeftLinesClientDataSet1.textHandler(0)); // line tables do not get it
}

// The rows spell out three rules. The left buttons need a status other than "Frequency only". The
// right button needs left lines as well. Copying needs "Allow copy" spelled exactly so, or "LAN
// copy" on the home network. In the last row "allow copy" therefore fails for copying, even at
// home, while the left and right buttons stay enabled.
void TestDataHub::wordListScroll_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("homeNetwork");
    QTest::addColumn<bool>("leftLines");
    QTest::addColumn<bool>("leftButton");
    QTest::addColumn<bool>("copyButton");
    QTest::addColumn<bool>("rightButton");
    QTest::addRow("frequency only") << "Frequency only" << false << true << false << false << false;
    QTest::addRow("LAN copy off-site") << "LAN copy" << false << true << true << false << true;
    QTest::addRow("LAN copy at home") << "LAN copy" << true << true << true << true << true;
    QTest::addRow("allow copy") << "Allow copy" << false << false << true << true << false;
    QTest::addRow("copy word is case-sensitive") << "allow copy" << true << true << true << false << true;
}

void TestDataHub::wordListScroll()
{
    QFETCH(QString, status);
    QFETCH(bool, homeNetwork);
    QFETCH(bool, leftLines);
    QFETCH(bool, leftButton);
    QFETCH(bool, copyButton);
    QFETCH(bool, rightButton);
    MainWindowFixture f;
    TForm5 &w = f.window();
    // This flag and the line count below must be set before setData, because the handler reads
    // them when the record becomes current.
    w.islanport = homeNetwork;
    w.leftallfeatures[0] = leftLines ? 200 : 0;
    DataSet lists;
    lists.fieldDefs() = {FieldDef(QStringLiteral("idword_lists"), FieldType::Int32),
                         FieldDef(QStringLiteral("display_name"), FieldType::String, 60),
                         FieldDef(QStringLiteral("details"), FieldType::Memo),
                         FieldDef(QStringLiteral("status"), FieldType::String, 60)};
    lists.createDataSet();
    lists.appendRecord({1, QStringLiteral("Academic words"), QStringLiteral("line one<XBR>line two"), status});
    // Loading the data makes its only record current, which is what runs the scroll handler; no
    // separate move is needed.
    f.hub().WordListsClientDataSet.setData(lists.data());

    // Three controls on different pages follow one rule, so all three are compared with the same
    // column.
    QCOMPARE(w.WordListConclinesAdvGlowButtonLeft->isEnabled(), leftButton);
    QCOMPARE(w.WordlistPlotsAdvGlowButton27->isEnabled(), leftButton);
    QCOMPARE(w.WordListCategoriesCheckItem8->isEnabled(), leftButton);
    QCOMPARE(w.CopyWordlistforDIYSearchAdvGlowButton33->isEnabled(), copyButton);
    QCOMPARE(w.WordListConclinesAdvGlowButton4->isEnabled(), rightButton);
    // Checks only the heading built from the display name; the details text that follows it is
    // left open.
    QVERIFY(w.HTMLabel2->html().startsWith(QLatin1String("<FONT size=\"12\"><B>Academic words:</B></FONT><BR>")));
}

void TestDataHub::corpusAndTextListScroll()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.islanport = true;
    DataSet texts;
    texts.fieldDefs() = {FieldDef(QStringLiteral("cb_text_url"), FieldType::String, 200),
                         FieldDef(QStringLiteral("idcb_corpus_texts"), FieldType::Int32)};
    texts.createDataSet();
    // The text without an address comes first, so the list opens on it and one step leads to the
    // text with an address.
    texts.appendRecord({QString(), 5});
    texts.appendRecord({QStringLiteral("https://example.org/text/6"), 6});

    DataSet corpora;
    corpora.fieldDefs() = {FieldDef(QStringLiteral("corpus_schema"), FieldType::String, 45),
                           FieldDef(QStringLiteral("corpus_status"), FieldType::String, 100)};
    corpora.createDataSet();
    corpora.appendRecord({QStringLiteral("news"), QStringLiteral("Open; Allow Full Text")});
    corpora.appendRecord({QStringLiteral("fiction"), QStringLiteral("Open")});
    // Corpora are loaded before the text list, because moving to another corpus closes that list,
    // as the end of this test shows.
    f.hub().CorporaAvailableClientDataSet.setData(corpora.data());
    QVERIFY(w.GetCorpusTextListAdvGlowButton->isEnabled());
    QVERIFY(w.ScrollCurrentCardUpButton->isEnabled());

    DataSet &list = f.hub().CorpusTextListClientDataSet;
    list.setData(texts.data()); // on the text without an address
    QVERIFY(!w.OpenTextURLButton->isEnabled());
    // Details depend only on a text being current, while opening the address also needs an
    // address.
    QVERIFY(w.ShowTextDetailsButton->isEnabled());
    list.next();
    QVERIFY(w.OpenTextURLButton->isEnabled());

    // The list belonged to the previous corpus, so moving on has to close it and disable the
    // buttons that act on a text.
    f.hub().CorporaAvailableClientDataSet.next(); // a corpus without full texts
    QVERIFY(!list.isOpen());
    QVERIFY(!w.GetCorpusTextListAdvGlowButton->isEnabled());
    QVERIFY(!w.ScrollCurrentCardDownButton->isEnabled());
    QVERIFY(!w.OpenTextURLButton->isEnabled());
    QVERIFY(!w.ShowTextDetailsButton->isEnabled());
}

// Supplies the application object the fixture needs; constructed as it is here, the fixture
// refuses to start under a plain QApplication.
KV_WINDOW_TEST_MAIN(TestDataHub)
#include "tst_datahub.moc"
