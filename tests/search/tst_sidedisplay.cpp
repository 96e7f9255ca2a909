// The display of a search's side in the real window: the category bars of the Associates page
// from the side's category summary, the side headers, and the corpus categories by id.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// Checks how the real main window shows one side of a search, using tables filled in memory
// instead of a server's answers. One window serves the whole run: each test loads the hub's
// category, summary and associates tables through the small loaders, calls a window method such as
// showcategorybars, and reads the widgets or table cursor back. Because widgets keep their state
// between tests, init closes the tables and reopens the words page, and tests plant old values or
// restore what they change. The metatype lets kv::Side travel through a QTest data column.
Q_DECLARE_METATYPE(kv::Side)

using Row = QList<int>; // issearchterm, then category1..12
using Rows = QList<Row>;

namespace {

// Position id - 1 holds the name of category id, so "News" at 2 is category 3. The spelling must
// match kLeftCategories, because emptyexcept builds the expected list texts from here while the
// window takes its names from the corpus table.
const QStringList kNames = {QStringLiteral("Academic"), QStringLiteral("Fiction"),  QStringLiteral("News"),
                            QStringLiteral("Spoken"),   QStringLiteral("Letters"),  QStringLiteral("Law"),
                            QStringLiteral("Science"),  QStringLiteral("Poetry"),   QStringLiteral("Religion"),
                            QStringLiteral("Sport"),    QStringLiteral("Business"), QStringLiteral("Travel")};

// One record of a corpus's category table, in the order in which loadcategories writes its fields.
struct Category {
    int id;
    const char *name;
    // The category's share of the corpus as a percentage: the tests expect the "other" norm to be
    // 100 less the two shown shares.
    int proportion;
};

// Side A's corpus: category 11 is missing, category 12 has a share large enough to overflow a sum.
const QList<Category> kLeftCategories = {{7, "Science", 10}, {1, "Academic", 12}, {3, "News", 20},   {2, "Fiction", 8},
                                         {4, "Spoken", 5},   {5, "Letters", 7},   {6, "Law", 3},     {8, "Poetry", 6},
                                         {9, "Religion", 4}, {10, "Sport", 9},    {12, "Travel", 95}};

// Loads a table the way a server packet arrives: a packet made elsewhere.
void loadpacket(DataSet &target, const QList<FieldDef> &fields, const QList<QVariantList> &records)
{
    // The packet is built in a separate table, so the target gets its fields and records through
    // setData alone and needs no field definitions of its own. The definitions must be in place
    // before createDataSet, and the table created before records are appended.
    DataSet source;
    source.fieldDefs() = fields;
    source.createDataSet();
    for (const QVariantList &r : records)
        source.appendRecord(r);
    target.setData(source.data());
}

void loadcategories(DataSet &table, const QList<Category> &categories)
{
    // Records keep the order of the given list, which is deliberately not sorted by id, so a
    // lookup that takes the id for a record number would fail.
    QList<QVariantList> records;
    for (const Category &c : categories)
        records.append({c.id, QString::fromLatin1(c.name), c.proportion});
    loadpacket(table,
               {FieldDef(QStringLiteral("idcb_text_categories"), FieldType::Int32),
                FieldDef(QStringLiteral("cb_category"), FieldType::String, 100),
                FieldDef(QStringLiteral("cb_overall_proportion"), FieldType::Int32)},
               records);
}

void loadsummary(DataSet &table, const Rows &rows)
{
    // Field order has to match the order in which the values are appended below: flag, word,
    // twelve categories, frequency.
    QList<FieldDef> fields{FieldDef(QStringLiteral("issearchterm"), FieldType::Int32),
                           FieldDef(QStringLiteral("themwu"), FieldType::String, 100)};
    for (int k = 1; k <= 12; ++k)
        fields << FieldDef(QStringLiteral("category%1").arg(k), FieldType::Int32);
    fields << FieldDef(QStringLiteral("cb_freq"), FieldType::Int32);
    QList<QVariantList> records;
    for (const Row &r : rows) {
        // records.size() is read before the record is added, so the words are word0, word1 and so
        // on, distinct for each row.
        QVariantList record{r.at(0), QStringLiteral("word%1").arg(records.size())};
        // Slot 0 of a Row is the flag, so here k is both the slot and the category number.
        for (int k = 1; k <= 12; ++k)
            record << r.at(k);
        // The same frequency for every row, so it cannot favour one row over another.
        record << 100;
        records << record;
    }
    loadpacket(table, fields, records);
}

void loadassociates(DataSet &table, int count)
{
    // Only the number of records matters to the bars' tests; a count of 0 loads a table with the
    // field but no record.
    QList<QVariantList> records;
    for (int i = 0; i < count; ++i)
        records.append(QVariantList{i + 1});
    loadpacket(table, {FieldDef(QStringLiteral("categoryid"), FieldType::Int32)}, records);
}

// A search-term row (or another row) with the given category values (index, value).
Row row(std::initializer_list<std::pair<int, int>> values, int issearchterm = 1)
{
    // Thirteen slots: the flag and twelve categories, all zero unless listed. The given index
    // counts from 0, so {2, 40} sets slot 3, which is category 3, "News".
    Row r(13, 0);
    r[0] = issearchterm;
    for (auto [index, value] : values)
        r[index + 1] = value;
    return r;
}

// The names of categories 1..12 except the given ids and those side A's corpus lacks.
QStringList emptyexcept(std::initializer_list<int> ids)
{
    // Id 11 is skipped because side A's corpus has no name for it. For {1, 3, 7} that leaves 12 -
    // 1 - 3 = 8 names, in rising order of id, which is also the order expected in the list.
    QStringList names;
    for (int id = 1; id <= 12; ++id)
        if (id != 11 && std::find(ids.begin(), ids.end(), id) == ids.end())
            names << kNames.at(id - 1);
    return names;
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// QTest runs the private slots in the order declared, and a slot ending in _data supplies the rows
// for the test of the same name. init runs before each of those rows, not just once per test.
class TestSideDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void categoryBars_data();
    void categoryBars();
    void closedSummaryZeroesTheBarsOnly();
    void sideBSharesComeFromItsCorpus_data();
    void sideBSharesComeFromItsCorpus();
    void sideHeader_data();
    void sideHeader();
    void categoryByIdMovesTheCursor_data();
    void categoryByIdMovesTheCursor();
    void categoryTableClosed();
    void categoryShareUnreadable();
    void nextTip();
    void limitAndDuplicatesAtStart();

private:
    // Both accessors reach through m_fixture, so they are valid only between initTestCase and
    // cleanupTestCase.
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // Sole owner of the window and hub that the tests share.
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestSideDisplay::initTestCase()
{
    // Built once for the whole run, so whatever a test leaves in a widget is still there for the
    // next one.
    m_fixture = std::make_unique<MainWindowFixture>();
    QVERIFY(w().isVisible());
}

void TestSideDisplay::cleanupTestCase()
{
    m_fixture.reset();
}

void TestSideDisplay::init()
{
    // A table left open would feed the next test old rows; categoryTableClosed also relies on
    // finding its tables closed.
    for (DataSet *t : {&hub().CategorySummaryClientDataSet1, &hub().CategorySummaryClientDataSet2,
                       &hub().KeyAssocClientDataSet1, &hub().KeyAssocClientDataSet2,
                       &hub().LeftCorpusCategoriesClientDataSet1, &hub().RightCorpusCategoriesClientDataSet2})
        t->close();
    // Offline, the words page is guarded: it is opened as online.
    const quint8 status = w().ConnectionStatus;
    // The status is raised just for the page change and put back afterwards, so the tests
    // themselves run with the status the window had. The page matters because side B's shares
    // depend on it.
    w().ConnectionStatus = 2;
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage));
    w().ConnectionStatus = status;
}

void TestSideDisplay::categoryBars_data()
{
    // Captions, tags, bars and norms are listed for the top category, then the second; "other" is
    // what remains up to 100. The "shown" column applies to all six bars at once.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("associates");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("topcaption");
    QTest::addColumn<int>("toptag");
    QTest::addColumn<int>("topbar");
    QTest::addColumn<int>("topnorm");
    QTest::addColumn<QString>("secondcaption");
    QTest::addColumn<int>("secondtag");
    QTest::addColumn<int>("secondbar");
    QTest::addColumn<int>("secondnorm");
    QTest::addColumn<int>("otherbar");
    QTest::addColumn<int>("othernorm");
    QTest::addColumn<QStringList>("empty");

    // The other words' row ranks differently and has other empty categories: it must not count.
    const Row otherword = row({{0, 50}, {1, 60}, {10, 5}}, 0);
    // Values 10, 40 and 25 put category 3 first and 7 second. Other is 100 - 40 - 25 = 35, its
    // norm 100 - 20 - 10 = 70. Academic's 10 gets no bar of its own but still keeps it off the
    // empty list.
    QTest::addRow("top and second") << Rows{otherword, row({{0, 10}, {2, 40}, {6, 25}})} << 0 << true << "News" << 3
                                    << 40 << 20 << "Science" << 7 << 25 << 10 << 35 << 70 << emptyexcept({1, 3, 7});
    // With no value above zero there is no top or second category: captions are blank, tags 0, and
    // the other bars take the full 100. All eleven named categories are empty.
    QTest::addRow("all zero") << Rows{row({})} << 0 << true << "" << 0 << 0 << 0 << "" << 0 << 0 << 0 << 100 << 100
                              << emptyexcept({});
    // A single category leaves the second place blank rather than filling it with a category of
    // value zero.
    QTest::addRow("one non-zero") << Rows{row({{3, 60}})} << 0 << true << "Spoken" << 4 << 60 << 5 << "" << 0 << 0 << 0
                                  << 40 << 95 << emptyexcept({4});
    // The pairs are given with the higher number first, so the order expected, 2 before 6, cannot
    // come from the order of the input.
    QTest::addRow("equal shares: lower number on top")
        << Rows{row({{5, 30}, {1, 30}})} << 0 << true << "Fiction" << 2 << 30 << 8 << "Law" << 6 << 30 << 3 << 40 << 89
        << emptyexcept({2, 6});
    // 150 is shown as 100. The remainders would be negative, 100 - 95 - 12 = -7 for the norm, and
    // are expected as 0.
    QTest::addRow("sums past 100 clamp") << Rows{row({{11, 150}, {0, 80}})} << 0 << true << "Travel" << 12 << 100 << 95
                                         << "Academic" << 1 << 80 << 12 << 0 << 0 << emptyexcept({1, 12});
    // Category 11 still ranks first and keeps its tag, but has no name and its absent share counts
    // as 0, not as the -1 the lookup returns; the other norm is therefore 100 - 0 - 5 = 95.
    QTest::addRow("category missing from the corpus") << Rows{row({{10, 30}, {3, 20}})} << 0 << true << "" << 11 << 30
                                                      << 0 << "Spoken" << 4 << 20 << 5 << 50 << 95 << emptyexcept({4});
    // Without summary rows the six bars are hidden but still get values: the other bar is 100 if
    // there are associates and 0 if there are none.
    QTest::addRow("no rows, associates present")
        << Rows{} << 2 << false << "" << 0 << 0 << 0 << "" << 0 << 0 << 0 << 100 << 0 << QStringList();
    QTest::addRow("no rows, no associates")
        << Rows{} << 0 << false << "" << 0 << 0 << 0 << "" << 0 << 0 << 0 << 0 << 0 << QStringList();
}

void TestSideDisplay::categoryBars()
{
    QFETCH(Rows, rows);
    QFETCH(int, associates);
    QFETCH(bool, shown);
    QFETCH(QStringList, empty);

    TForm5::CategoryBars &c = w().LeftAssociates;
    // What an earlier search left behind.
    c.TopCategoryButton->setText(QStringLiteral("Top Category"));
    c.SecondCategoryButton->setText(QStringLiteral("Second Category"));
    // A tag of 0 stands for no category, so a tag found later was set by the call under test.
    for (QPushButton *b : {c.TopCategoryButton, c.SecondCategoryButton})
        b->setProperty("Tag", 0);
    c.EmptyCategoryList->addItem(QStringLiteral("from the last search"));
    loadcategories(hub().LeftCorpusCategoriesClientDataSet1, kLeftCategories);
    loadsummary(hub().CategorySummaryClientDataSet1, rows);
    loadassociates(hub().KeyAssocClientDataSet1, associates);

    // Cleared first, so finding it set afterwards proves that this call asked for the redraw.
    w().needresizeorredraw = false;
    w().showcategorybars(kv::Side::Left);

    // Captions, tags and the redraw flag are checked only when the summary has rows; the bars,
    // norms and empty list are checked in every case.
    if (!rows.isEmpty()) {
        QTEST(c.TopCategoryButton->text(), "topcaption");
        QTEST(c.TopCategoryButton->property("Tag").toInt(), "toptag");
        QTEST(c.SecondCategoryButton->text(), "secondcaption");
        QTEST(c.SecondCategoryButton->property("Tag").toInt(), "secondtag");
        QVERIFY(w().needresizeorredraw);
    }
    QTEST(c.TopCategoryBar->value(), "topbar");
    QTEST(c.TopCategoryNorm->value(), "topnorm");
    QTEST(c.SecondCategoryBar->value(), "secondbar");
    QTEST(c.SecondCategoryNorm->value(), "secondnorm");
    QTEST(c.OtherCategoryBar->value(), "otherbar");
    QTEST(c.OtherCategoryNorm->value(), "othernorm");
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false when
    // a parent page is not on show.
    for (QWidget *v : std::initializer_list<QWidget *>{c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar,
                                                       c.TopCategoryNorm, c.SecondCategoryNorm, c.OtherCategoryNorm})
        QCOMPARE(!v->isHidden(), shown);
    QCOMPARE(items(c.EmptyCategoryList), empty);
    QCOMPARE(c.EmptyCategoryButton->text(), QStringLiteral("Empty Categories (%1)").arg(empty.size()));
}

void TestSideDisplay::closedSummaryZeroesTheBarsOnly()
{
    TForm5::CategoryBars &c = w().LeftAssociates;
    loadcategories(hub().LeftCorpusCategoriesClientDataSet1, kLeftCategories);
    loadsummary(hub().CategorySummaryClientDataSet1, {row({{0, 10}, {2, 40}, {6, 25}})});
    // A first, normal display gives the second call something to keep or clear.
    w().showcategorybars(kv::Side::Left);
    QCOMPARE(c.EmptyCategoryList->count(), 8);

    // A closed table differs from an open one without rows: the bars go to 0 but stay shown, and
    // the norms keep 20, 10 and 70 from the display before. The empty list is cleared and its
    // caption counts 0.
    hub().CategorySummaryClientDataSet1.close();
    w().showcategorybars(kv::Side::Left);
    for (QProgressBar *b : {c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar}) {
        QCOMPARE(b->value(), 0);
        QVERIFY(!b->isHidden());
    }
    QCOMPARE(c.TopCategoryNorm->value(), 20);
    QCOMPARE(c.SecondCategoryNorm->value(), 10);
    QCOMPARE(c.OtherCategoryNorm->value(), 70);
    QCOMPARE(c.EmptyCategoryList->count(), 0);
    QCOMPARE(c.EmptyCategoryButton->text(), QStringLiteral("Empty Categories (0)"));
}

void TestSideDisplay::sideBSharesComeFromItsCorpus_data()
{
    // Only the norms vary between the two rows; names, other bar and empty list are expected to be
    // the same in both.
    QTest::addColumn<bool>("comparecorpus");
    QTest::addColumn<int>("topnorm");
    QTest::addColumn<int>("secondnorm");
    // Side A's corpus: News 20, Science 10. Side B's own corpus: 33 and 44.
    QTest::addRow("same corpus") << false << 20 << 10;
    QTest::addRow("another corpus") << true << 33 << 44;
}

void TestSideDisplay::sideBSharesComeFromItsCorpus()
{
    QFETCH(bool, comparecorpus);
    // Emptied here so that the count at the end shows whether filling side B wrote into side A's
    // list.
    w().LeftAssociates.EmptyCategoryList->clear();
    if (comparecorpus) {
        // Offline, the compare page is guarded: it is opened as online.
        const quint8 status = w().ConnectionStatus;
        w().ConnectionStatus = 2;
        QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchCompareCorpusOfficePage));
        w().ConnectionStatus = status;
    }
    loadcategories(hub().LeftCorpusCategoriesClientDataSet1, kLeftCategories);
    // Names and shares both differ from side A's for the same ids, which shows which table each
    // came from. With only three categories in this corpus, the one left without a value is
    // category 1.
    loadcategories(hub().RightCorpusCategoriesClientDataSet2,
                   {{3, "Nachrichten", 33}, {7, "Wissenschaft", 44}, {1, "Wissenschaftlich", 23}});
    loadsummary(hub().CategorySummaryClientDataSet2, {row({{2, 40}, {6, 25}})});

    w().showcategorybars(kv::Side::Right);
    const TForm5::CategoryBars &c = w().RightAssociates;
    // The names are side B's whichever page the search came from.
    QCOMPARE(c.TopCategoryButton->text(), QStringLiteral("Nachrichten"));
    QCOMPARE(c.SecondCategoryButton->text(), QStringLiteral("Wissenschaft"));
    QCOMPARE(items(c.EmptyCategoryList), QStringList{QStringLiteral("Wissenschaftlich")});
    QTEST(c.TopCategoryNorm->value(), "topnorm");
    QTEST(c.SecondCategoryNorm->value(), "secondnorm");
    QCOMPARE(c.OtherCategoryBar->value(), 35);
    QCOMPARE(w().LeftAssociates.EmptyCategoryList->count(), 0); // side A untouched
}

void TestSideDisplay::sideHeader_data()
{
    QTest::addColumn<kv::Side>("side");
    QTest::addRow("side A") << kv::Side::Left;
    QTest::addRow("side B") << kv::Side::Right;
}

void TestSideDisplay::sideHeader()
{
    QFETCH(kv::Side, side);
    using kv::ui::MiniHtmlLabel;
    // The four labels of a side that carry its header. The collocations label is kept apart
    // because it is expected to be emptied instead.
    const QList<MiniHtmlLabel *> left = {w().LeftLinesHTMLabel3, w().LeftTagsHTMLabel7, w().LeftAssociatesHTMLabel9,
                                         w().LeftFrequenciesHTMLabel1};
    const QList<MiniHtmlLabel *> right = {w().RightLinesHTMLabel4, w().RightTagsHTMLabel8,
                                          w().RightAssociatesHTMLabel10, w().RightFrequenciesHTMLabel2};
    // A known text in all ten labels makes an unwanted write to the other side visible.
    const QString before = QStringLiteral("before");
    for (MiniHtmlLabel *h :
         left + right + QList<MiniHtmlLabel *>{w().LeftCollocationsHTMLabel5, w().RightCollocationsHTMLabel6})
        h->setHtml(before);
    // Both sides get their own texts, so a header built from the wrong side's fields would not
    // match.
    w().leftsidecorpusdisplay = QStringLiteral("Written English");
    w().leftsidesearchdisplaying = QStringLiteral("the big house");
    w().rightsidecorpusdisplay = QStringLiteral("Spoken English");
    w().rightsidesearchdisplaying = QStringLiteral("the large house");

    w().showsideheader(side);

    const QString expected = side == kv::Side::Left
                                 ? QStringLiteral("<FONT size=\"12\"> Written English: <b>the big house</b></FONT>")
                                 : QStringLiteral("<FONT size=\"12\"> Spoken English: <b>the large house</b></FONT>");
    for (MiniHtmlLabel *h : side == kv::Side::Left ? left : right)
        QCOMPARE(h->html(), expected);
    for (MiniHtmlLabel *h : side == kv::Side::Left ? right : left)
        QCOMPARE(h->html(), before);
    QCOMPARE((side == kv::Side::Left ? w().LeftCollocationsHTMLabel5 : w().RightCollocationsHTMLabel6)->html(),
             QString());
    QCOMPARE((side == kv::Side::Left ? w().RightCollocationsHTMLabel6 : w().LeftCollocationsHTMLabel5)->html(), before);
}

void TestSideDisplay::categoryByIdMovesTheCursor_data()
{
    // An empty name marks an id that is not found, which goes with a proportion of -1.
    QTest::addColumn<bool>("rightside");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("proportion");
    QTest::addRow("A: first record") << false << 7 << "Science" << 10;
    QTest::addRow("A: further on") << false << 12 << "Travel" << 95;
    QTest::addRow("A: lower id") << false << 2 << "Fiction" << 8;
    QTest::addRow("A: missing id") << false << 11 << "" << -1;
    QTest::addRow("A: id 0") << false << 0 << "" << -1;
    QTest::addRow("B") << true << 3 << "Nachrichten" << 33;
    QTest::addRow("B: only in A's corpus") << true << 12 << "" << -1;
}

void TestSideDisplay::categoryByIdMovesTheCursor()
{
    QFETCH(bool, rightside);
    QFETCH(int, id);
    QFETCH(QString, name);
    loadcategories(hub().LeftCorpusCategoriesClientDataSet1, kLeftCategories);
    loadcategories(hub().RightCorpusCategoriesClientDataSet2, {{7, "Wissenschaft", 44}, {3, "Nachrichten", 33}});
    DataSet &table = rightside ? hub().RightCorpusCategoriesClientDataSet2 : hub().LeftCorpusCategoriesClientDataSet1;
    // Starting on the last record, id 12 for A and 3 for B, makes the search for 7 or 2 go back to
    // earlier records, while 12 in A and 3 in B are already current.
    table.last();
    const int before = table.fieldByName(QStringLiteral("idcb_text_categories")).asInteger();

    QCOMPARE(rightside ? w().rightcorpuscategoryname(id) : w().leftcorpuscategoryname(id), name);
    const int at = table.fieldByName(QStringLiteral("idcb_text_categories")).asInteger();
    // A hit leaves the cursor on the record found; a miss must leave it where it was, so A stays
    // on 12 when asked for 11 or 0.
    QCOMPARE(at, name.isEmpty() ? before : id);
    QTEST(rightside ? w().rightcategoryproportion(id) : w().leftcategoryproportion(id), "proportion");
    // Asked again, the current record answers.
    QCOMPARE(rightside ? w().rightcorpuscategoryname(id) : w().leftcorpuscategoryname(id), name);
}

void TestSideDisplay::categoryTableClosed()
{
    // The precondition comes from init, which closed the table. Closed tables give the same
    // answers as an id that is not found: an empty name and -1.
    QVERIFY(!hub().LeftCorpusCategoriesClientDataSet1.isOpen());
    QCOMPARE(w().leftcorpuscategoryname(1), QString());
    QCOMPARE(w().leftcategoryproportion(1), -1);
    QCOMPARE(w().rightcorpuscategoryname(1), QString());
    QCOMPARE(w().rightcategoryproportion(1), -1);
}

// A corpus table of another layout: the share cannot be read, the answer is "none".
void TestSideDisplay::categoryShareUnreadable()
{
    // The cb_overall_proportion field is left out while the ids exist, so -1 here comes from the
    // missing field and not from a failed search. The name can still be read.
    for (DataSet *t : {&hub().LeftCorpusCategoriesClientDataSet1, &hub().RightCorpusCategoriesClientDataSet2})
        loadpacket(*t,
                   {FieldDef(QStringLiteral("idcb_text_categories"), FieldType::Int32),
                    FieldDef(QStringLiteral("cb_category"), FieldType::String, 100)},
                   {{7, QStringLiteral("Science")}, {2, QStringLiteral("Fiction")}});
    QCOMPARE(w().leftcategoryproportion(7), -1);
    QCOMPARE(w().leftcategoryproportion(2), -1);
    QCOMPARE(w().rightcategoryproportion(7), -1);
    QCOMPARE(w().leftcorpuscategoryname(7), QStringLiteral("Science"));
}

void TestSideDisplay::nextTip()
{
    DataSet &tips = hub().TipsClientDataSet;
    QVERIFY(tips.isOpen());
    // With more than two tips, record 2 is not the last, so the step forward and the return to the
    // start are tested separately.
    QVERIFY(tips.recordCount() > 2);
    // recNo counts from 1: from the first tip the next is 2, and from the last it is 1.
    tips.first();
    const QString first = w().DBHTMLabel1->text();
    w().shownexttip();
    QCOMPARE(tips.recNo(), 2);
    QVERIFY(w().DBHTMLabel1->text() != first);
    tips.last();
    w().shownexttip();
    QCOMPARE(tips.recNo(), 1); // round again
}

void TestSideDisplay::limitAndDuplicatesAtStart()
{
    // At 200 no line limit is sent; duplicates are fetched unless asked otherwise.
    QCOMPARE(w().limitsetting(), 200);
    QVERIFY(!w().ScreenoutduplicatesCheckItem2->isChecked());
    // A slider value between steps is not used as it stands: 480 counts as 500, and the label
    // shows that same figure.
    w().LimitSetting->setValue(480);
    QCOMPARE(w().limitsetting(), 500);
    const auto *label = w().findChild<QLabel *>(QStringLiteral("LimitSettingLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("500"));
    // The slider stops at 500; a wider one shows the thousands separator.
    w().LimitSetting->setMaximum(1000);
    // Set after the maximum was raised, since a slider cuts a value down to its current maximum.
    w().LimitSetting->setValue(1000);
    QCOMPARE(label->text(), QStringLiteral("1,000"));
    // The window is shared, so the value and the range go back to what the checks above began
    // with.
    w().LimitSetting->setValue(200);
    w().LimitSetting->setMaximum(500);
    QVERIFY(w().JustaMomentAdvSmoothLabel1->isHidden());
    QVERIFY(w().SystemWorkingAdvSmoothLabel2->isHidden());
}

// Supplies the program's main; the moc file is included after it because the class is declared in
// this source file and not in a header.
KV_WINDOW_TEST_MAIN(TestSideDisplay)
#include "tst_sidedisplay.moc"
