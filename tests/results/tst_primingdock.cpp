// The priming dock: which icons a side's priming table shows and with which picture, when the
// icons are rebuilt, hidden and opened, checked on priming tables made up here.

#include "mainwindowfixture.h"
#include "primingdockrules.h"
#include "waits.h"
#include "windowlayout.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/dock.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include <QAbstractButton>
#include <QImage>
#include <QtTest>

#include <set>

using kv::Side;
using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::ui::Dock;

// Fills a side's priming table with made-up rows, has the window update its dock, and compares the
// icons' visibility and rendered pictures with what the rows call for. Data flows from the table
// into the window's priming sets and log-likelihood sets, and from there to the icons. A table is
// read again only while that side's update flag is raised, so tests raise it through rebuild() or
// check who else does. Both sides share one dock, with a separator between side A's icons and side
// B's. Declaring Side as a metatype lets it be a column of test data.
Q_DECLARE_METATYPE(kv::Side)

namespace {

// One record of a priming table. The feature code is also the index into the window's sets, where
// bayes and ll are stored separately.
struct PrimingRow {
    int feature;
    int bayes;
    double ll;
};

// Replaces the whole content of a table, so a test can call it again to swap the evidence. It
// touches neither the update flags nor the dock; rebuild() does that.
void setPrimingTable(DataSet &table, const QList<PrimingRow> &rows)
{
    // The close comes before the new field definitions because the table may still be open from an
    // earlier call in the same test.
    table.close();
    table.fieldDefs() = {FieldDef(QStringLiteral("feature_value"), FieldType::Int32),
                         FieldDef(QStringLiteral("bayes_value"), FieldType::Int32),
                         FieldDef(QStringLiteral("ll"), FieldType::Float)};
    table.createDataSet();
    // Rows are appended in the order given, which matters when a code occurs twice: the later row
    // is the one that counts.
    for (const PrimingRow &r : rows)
        table.appendRecord({r.feature, r.bayes, r.ll});
}

DataSet &primingTable(Side side)
{
    return side == Side::Left ? Form2->PrimingsClientDataSet1 : Form2->PrimingsClientDataSet2;
}

// Gives icons a form that can be compared, as QIcon has no equality operator. Rendering at one
// size and converting to one pixel format means that a difference between two results is a
// difference in the picture.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(72, 72)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Goes through imageOf() like the dock's own icons, so expected and actual pictures are rendered
// the same way.
QImage namedPicture(const QString &name)
{
    return imageOf(Form7->GDIPPictureContainer1.icon(name));
}

// Evidence for the given codes: a table of rows at level 2.
QList<PrimingRow> evidence(const QList<int> &codes)
{
    QList<PrimingRow> rows;
    // The ll differs from code to code, so a value stored under the wrong code would show. Code 4,
    // for example, becomes the row {4, 2, 14.0}.
    for (int code : codes)
        rows.append({code, 2, 10.0 + code});
    return rows;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so no row
// sees the window state, flags or tables left by another.
class TestPrimingDock : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureByEvidence_data();
    void pictureByEvidence();
    void everyNamedPictureIsDrawnAndDistinct();
    void outOfRangeCodesIgnoredLaterRowsWin();
    void secondCallWithoutFlagChangesNothing();
    void sideBHiddenWhileOneSidedOrCompared_data();
    void sideBHiddenWhileOneSidedOrCompared();
    void hiddenOnWorkPagesAndBackAfter_data();
    void hiddenOnWorkPagesAndBackAfter();
    void bothSidesOpenTheSamePage_data();
    void bothSidesOpenTheSamePage();
    void clearedSetsAreRefilled_data();
    void clearedSetsAreRefilled();
    void noLoneLineOnAnyPage_data();
    void noLoneLineOnAnyPage();
    void iconsStayInsideTheDock_data();
    void iconsStayInsideTheDock();

private:
    void rebuild(Side side, const QList<PrimingRow> &rows);
    // Dock index of a side's icon 0. The other icons of the side follow it in page order, so
    // firstIcon(side) + 7 is that side's quotations icon.
    int firstIcon(Side side) const;

    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestPrimingDock::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    TForm5 &w = m_fixture->window();
    // Lets the tests switch the main pages themselves.
    w.allowmaintabchanges = true;
    // Two sides shown and an unfiltered list are the conditions under which side B has icons at
    // all. Without these two settings the checks on the right side would find everything hidden.
    w.hidedualmode = false;
    w.filtermode = lfsUnfilteredNoCheckboxes;
}

void TestPrimingDock::cleanup()
{
    // Both tables are closed whichever side the test filled, so close() also has to accept a table
    // that was not opened. This happens before the fixture is destroyed.
    primingTable(Side::Left).close();
    primingTable(Side::Right).close();
    m_fixture.reset();
}

int TestPrimingDock::firstIcon(Side side) const
{
    // The flagged item is the separator, and side B starts right after it. With 17 icons on side A
    // at 0 to 16 and the separator at 17, side B would begin at 18.
    return side == Side::Left ? 0 : m_fixture->window().AdvSmoothDock1->firstflaggeddockitem() + 1;
}

// Loads the rows and updates the dock in the order the window needs: table first, then the side's
// flag, then the call. With the flag down the update would keep the old icons, and with the table
// filled last it would read the old rows.
void TestPrimingDock::rebuild(Side side, const QList<PrimingRow> &rows)
{
    TForm5 &w = m_fixture->window();
    setPrimingTable(primingTable(side), rows);
    (side == Side::Left ? w.needprimingdockupdateleft : w.needprimingdockupdateright) = true;
    w.updateprimingdock(side, false);
}

void TestPrimingDock::pictureByEvidence_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("picture"); // empty: hidden

    // Takes the picture name as a plain literal to keep the rows short. An empty name stands for
    // an icon that must be hidden.
    auto row = [](const char *tag, int icon, const QList<int> &codes, const char *picture) {
        QTest::newRow(tag) << icon << codes << QString::fromLatin1(picture);
    };
    // An empty table has to hide the icon, not leave it with a default picture.
    row("no evidence", 0, {}, "");
    row("title", 0, {1}, "120_TextTitleUGreen.png");
    row("heading and follows", 1, {2, 3}, "120_Heading2FollowsHeadingGreen_U_Green.png");
    row("heading only", 1, {2}, "120_Heading2_U_Green.png");
    row("follows only", 1, {3}, "120_Heading2FollowsHeadingGreen.png");
    row("text initial and ending", 2, {4, 5}, "120_TextPosition2Arrows_Up_Green_Down_Green.png");
    row("text initial", 2, {4}, "120_TextPosition2Arrows_Up_Green.png");
    row("text ending", 2, {5}, "120_TextPosition2Arrows_Down_Green.png");
    row("first and last paragraph", 3, {6, 7}, "120_TextLinesTopLineGreenBottomLineGreen.png");
    row("first paragraph", 3, {6}, "120_TextLinesTopLineGreen.png");
    row("last paragraph", 3, {7}, "120_TextLinesBottomLineGreen.png");
    row("first and last sentence", 4, {8, 9}, "120_ParagraphPosition_Top_Green_Bottom_Green.png");
    row("first sentence", 4, {8}, "120_ParagraphPosition_TopGreen.png");
    row("last sentence", 4, {9}, "120_ParagraphPosition_Bottom_Green.png");
    // Codes 17 and 18 both count for the left end, 19 and 20 both for the right. One from each end
    // gives the two-sided picture, while two from the same end, as in 17 with 18, look the same as
    // one.
    row("first fifth and last third", 5, {17, 20}, "120_SentencePositionLeftGreenRightGreen.png");
    row("first third and last fifth", 5, {18, 19}, "120_SentencePositionLeftGreenRightGreen.png");
    row("first fifth and third", 5, {17, 18}, "120_SentencePositionLeftGreen.png");
    row("last fifth", 5, {19}, "120_SentencePositionRightGreen.png");
    row("theme", 6, {15}, "120_ThemeRhemePlain_Leaf_Green.png");
    row("rheme", 6, {16}, "120_ThemeRhemePlain_Picture_Green.png");
    // Opposite findings cancel out: with both codes present there is nothing to point to, so the
    // icon is hidden. The same holds for 10 with 11 and for 36 with 37.
    row("theme and rheme", 6, {15, 16}, "");
    row("in quotations", 7, {42}, "Quotations3InQuotes_72.png");
    row("before quotations", 7, {43}, "Quotations3BeforeQuotes_72.png");
    row("after quotations", 7, {44}, "Quotations3AfterQuotes_72.png");
    row("mid-quotation", 7, {45}, "Quotations3BetweenQuotes_72.png");
    // A single quotation code has a picture of its own, but two or more share the general one,
    // whichever codes they are.
    row("two quotation features", 7, {43, 45}, "Quotations_72.png");
    row("four quotation features", 7, {42, 43, 44, 45}, "Quotations_72.png");
    row("simple", 8, {14}, "ComplexityV3SimpleOnly_72.png");
    // Code 14 excludes the other two, so together with 12 or 13 it hides the icon. Codes 12 and 13
    // do go together and have a joint picture.
    row("simple and complex", 8, {14, 12}, "");
    row("simple and projecting", 8, {14, 13}, "");
    row("complex and projecting", 8, {12, 13}, "ComplexityV3ComplexAndProjecting_72.png");
    row("complex", 8, {12}, "ComplexityV3ComplexOnly_72.png");
    row("projecting", 8, {13}, "ComplexityV3ProjectingOnly_72.png");
    row("three modals", 9, {39, 40, 41}, "120_Modals_Heart_Green_Key_Green_Obligation_Green.png");
    row("can and must", 9, {39, 40}, "120_Modals_Key_Green_Obligation_Green.png");
    row("can and will", 9, {39, 41}, "120_Modals_Heart_Green_Key_Green.png");
    row("must and will", 9, {40, 41}, "120_Modals_Heart_Green_Obligation_Green.png");
    row("can", 9, {39}, "120_Modals_Key_Green.png");
    row("must", 9, {40}, "120_Modals_obligation_green.png");
    row("will", 9, {41}, "120_Modals_Heart_Green.png");
    // Code 38 belongs to this page but has no picture, so evidence for it alone leaves the icon
    // hidden. Code 28 does the same on the articles page.
    row("no modals alone", 9, {38}, "");
    row("all voices", 10, {32, 33, 34, 35}, "120_Voice2_activegreenpassivegreenbegreenhavegreen.png");
    row("have", 10, {34}, "120_Voice2_havegreen.png");
    // The codes are given out of numerical order on purpose of the check: the picture depends on
    // which codes are present, not on the order of the rows.
    row("passive and have", 10, {34, 32}, "120_Voice2_passivegreenhavegreen.png");
    row("active and be", 10, {33, 35}, "120_Voice2_activegreenbegreen.png");
    row("is", 11, {11}, "120_XforNot2_YesGreen.png");
    row("is not", 11, {10}, "120_XforNot2_NoGreen.png");
    row("is and is not", 11, {10, 11}, "");
    row("noun", 12, {21}, "PartOfSpeech2n_72.png");
    row("proper noun", 12, {22}, "PartOfSpeech2_NN_72.png");
    row("pronoun", 12, {23}, "PartOfSpeech2pn_72.png");
    row("verb", 12, {24}, "PartOfSpeech2v_72.png");
    row("adjective", 12, {25}, "PartOfSpeech2adj_72.png");
    row("adverb", 12, {26}, "PartOfSpeech2av_72.png");
    row("number", 12, {27}, "PartOfSpeech2number_72.png");
    // As with quotations, one part of speech shows its own picture and a mixture falls back to the
    // general one.
    row("noun and verb", 12, {21, 24}, "PartOfSpeech2_72.png");
    row("three articles", 13, {29, 30, 31}, "DeterminerDefinitePossessiveIndefinite_72.png");
    row("definite and indefinite", 13, {29, 31}, "DeterminerDefiniteAndIndefinite_72.png");
    row("definite and possessive", 13, {29, 30}, "DeterminerDefinitePossessive_72.png");
    row("definite", 13, {29}, "DeterminerDefiniteOnly_72.png");
    row("possessive and indefinite", 13, {30, 31}, "DeterminerPossessiveIndefinite_72.png");
    row("possessive", 13, {30}, "DeterminerPossessive_72.png");
    row("indefinite", 13, {31}, "DeterminerIndefinite_72.png");
    row("no articles alone", 13, {28}, "");
    row("near prepositions", 14, {36}, "120_Preposition2OKGreen.png");
    row("not near prepositions", 14, {37}, "120_Preposition2OKOrange.png");
    row("near and not near", 14, {36, 37}, "");
    // Window codes outrank solo codes of the same sign: 47 changes nothing once 46 is there, nor
    // 49 once 48 is. A solo code still counts beside a window code of the opposite sign, as in 46
    // with 49.
    row("positive and negative windows", 15, {46, 48}, "Meaning5VeryCloudyandVerySunny_72.png");
    row("all four meanings", 15, {46, 47, 48, 49}, "Meaning5VeryCloudyandVerySunny_72.png");
    row("positive windows and solo negative", 15, {46, 49}, "Meaning5CloudyVerySunny_72.png");
    row("positive windows", 15, {46}, "Meaning5VerySunny_72.png");
    row("positive windows and solo positive", 15, {46, 47}, "Meaning5VerySunny_72.png");
    row("negative windows and solo positive", 15, {48, 47}, "Meaning5VeryCloudyandSunny_72.png");
    row("negative windows", 15, {48}, "Meaning5VeryCloudy_72.png");
    row("negative windows and solo negative", 15, {48, 49}, "Meaning5VeryCloudy_72.png");
    row("solo negative", 15, {49}, "Meaning5Cloudy_72.png");
    // With solo codes alone the negative one wins: 49 with 47 gives the same picture as 49 by
    // itself.
    row("solo negative and solo positive", 15, {49, 47}, "Meaning5Cloudy_72.png");
    row("solo positive", 15, {47}, "Meaning5Sunny_72.png");
    row("same form and family", 16, {50, 51}, "120_RepetitionLinkGreenWebGreen.png");
    row("same form", 16, {50}, "120_RepetitionLinkGreen.png");
    row("same family", 16, {51}, "120_RepetitionWebGreen.png");
}

// One page's evidence through a side's table: that page's icon with its picture, or hidden,
// and every other icon of the side hidden (no other page has evidence).
void TestPrimingDock::pictureByEvidence()
{
    QFETCH(int, icon);
    QFETCH(QList<int>, codes);
    QFETCH(QString, picture);
    TForm5 &w = m_fixture->window();
    Dock *dock = w.AdvSmoothDock1;

    // Side A keeps its evidence while side B is tested, so the loop below looks only at the icons
    // of the side just rebuilt.
    for (Side side : {Side::Left, Side::Right}) {
        rebuild(side, evidence(codes));
        const int first = firstIcon(side);
        for (int i = 0; i < kv::results::kPrimingDockIcons; ++i)
            QCOMPARE(dock->itemVisible(first + i), i == icon && !picture.isEmpty());
        if (!picture.isEmpty()) {
            // Checked first so that a misspelt name fails here, and not as a puzzling difference
            // between two images.
            QVERIFY(Form7->GDIPPictureContainer1.contains(picture));
            QCOMPARE(imageOf(dock->itemImage(first + icon)), namedPicture(picture));
        }
        // Asks the rule directly with the sets the update has just filled. A failure here points
        // to the rule or the sets, while a failure above can also come from the dock.
        QCOMPARE(kv::results::primingdockpicture(icon, side == Side::Left ? w.leftprimingset : w.rightprimingset),
                 picture);
    }
}

void TestPrimingDock::everyNamedPictureIsDrawnAndDistinct()
{
    const QStringList names = kv::results::primingdockpicturenames();
    // 17 pages: 1 + 3 + 3 + 3 + 3 + 3 + 2 + 5 + 4 + 7 + 15 + 2 + 8 + 7 + 2 + 7 + 3 pictures.
    QCOMPARE(names.size(), 78);
    // Holds the raw pixels of the pictures seen so far. ARGB32 uses four bytes a pixel and leaves
    // no padding at the line ends, so equal bytes mean equal pictures.
    std::set<QByteArray> images;
    for (const QString &name : names) {
        QVERIFY2(Form7->GDIPPictureContainer1.contains(name), qPrintable(name));
        const QImage image = namedPicture(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // insert() reports false in second when the same pixels are already in the set. QByteArray
        // copies the bytes, so they outlive the image of this pass.
        QVERIFY2(
            images.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes())).second,
            qPrintable(QStringLiteral("%1 looks like another picture").arg(name)));
    }
}

void TestPrimingDock::outOfRangeCodesIgnoredLaterRowsWin()
{
    TForm5 &w = m_fixture->window();
    // Codes 0, 52 and -3 lie outside the valid range and must be skipped, not written past the
    // sets. Code 1 comes twice, with 2 and 5.5 and then with 4 and 7.5, and the second row has to
    // replace both values.
    rebuild(Side::Left, {{0, 4, 9.0}, {52, 4, 9.5}, {1, 2, 5.5}, {50, 3, 1.25}, {1, 4, 7.5}, {-3, 2, 1.0}});

    kv::concordance::PrimingCounts expected;
    expected.leftprimingset[1] = 4;
    expected.leftprimingsetll[1] = 7.5;
    expected.leftprimingset[50] = 3;
    expected.leftprimingsetll[50] = 1.25;
    // Comparing whole sets also shows that the skipped rows left no trace under another code.
    QCOMPARE(w.leftprimingset, expected.leftprimingset);
    QCOMPARE(w.leftprimingsetll, expected.leftprimingsetll);
    for (int i = 0; i < kv::results::kPrimingDockIcons; ++i)
        QCOMPARE(w.AdvSmoothDock1->itemVisible(i), i == 0 || i == 16);
    // The update lowers the flag once it has read the table.
    QVERIFY(!w.needprimingdockupdateleft);
}

void TestPrimingDock::secondCallWithoutFlagChangesNothing()
{
    TForm5 &w = m_fixture->window();
    rebuild(Side::Left, evidence({2, 21}));
    // Copies, not references, so they keep the values from before the second call.
    const auto set = w.leftprimingset;
    const auto setll = w.leftprimingsetll;

    // Had this table been read, icons 0, 1 and 15 would show, and icon 1 would have the picture
    // for code 3 instead of the one for code 2. The checks below can therefore tell the two tables
    // apart.
    setPrimingTable(primingTable(Side::Left), evidence({1, 3, 46}));
    w.updateprimingdock(Side::Left, false);

    QCOMPARE(w.leftprimingset, set);
    QCOMPARE(w.leftprimingsetll, setll);
    for (int i = 0; i < kv::results::kPrimingDockIcons; ++i)
        QCOMPARE(w.AdvSmoothDock1->itemVisible(i), i == 1 || i == 12);
    QCOMPARE(imageOf(w.AdvSmoothDock1->itemImage(1)), namedPicture(QStringLiteral("120_Heading2_U_Green.png")));
}

void TestPrimingDock::sideBHiddenWhileOneSidedOrCompared_data()
{
    QTest::addColumn<bool>("single");
    // The filter state travels as an int and is cast back in the test.
    QTest::addColumn<int>("filter");
    QTest::newRow("one side shown") << true << int(lfsUnfilteredNoCheckboxes);
    QTest::newRow("compare mode") << false << int(lfsComparemode);
}

void TestPrimingDock::sideBHiddenWhileOneSidedOrCompared()
{
    QFETCH(bool, single);
    QFETCH(int, filter);
    TForm5 &w = m_fixture->window();
    Dock *dock = w.AdvSmoothDock1;
    rebuild(Side::Right, evidence({1, 50}));
    const int first = firstIcon(Side::Right);
    // Side B must be showing first, or the hidden icons further down would prove nothing.
    QVERIFY(dock->itemVisible(first) && dock->itemVisible(first + 16));

    w.hidedualmode = single;
    w.filtermode = TLinesFilterState(filter);
    // The table changes while side B is hidden. Codes 1 and 50 belong to icons 0 and 16, code 2 to
    // icon 1, so the final loop shows which table was used.
    setPrimingTable(primingTable(Side::Right), evidence({2}));
    w.updateprimingdock(Side::Right, false);
    for (int i = first; i < dock->itemCount(); ++i)
        QVERIFY(!dock->itemVisible(i));
    // The hidden update must not use up the flag, or the new table would not be read when side B
    // returns.
    QVERIFY(w.needprimingdockupdateright);

    // Back to two sides: the flag left behind rebuilds side B from its current table.
    w.hidedualmode = false;
    w.filtermode = lfsUnfilteredNoCheckboxes;
    w.updateprimingdock(Side::Right, false);
    for (int i = 0; i < kv::results::kPrimingDockIcons; ++i)
        QCOMPARE(dock->itemVisible(first + i), i == 1);
}

void TestPrimingDock::hiddenOnWorkPagesAndBackAfter_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("Search") << QStringLiteral("SearchTab");
    QTest::newRow("Options") << QStringLiteral("OptionsTab");
    QTest::newRow("Progress") << QStringLiteral("ProgressTabAdvOfficePage");
    QTest::newRow("Wait") << QStringLiteral("PleaseWaitTab");
}

void TestPrimingDock::hiddenOnWorkPagesAndBackAfter()
{
    QFETCH(QString, page);
    TForm5 &w = m_fixture->window();
    Dock *dock = w.AdvSmoothDock1;
    // Starts from a page where the dock shows its icons, since the work pages hide them.
    w.MainOfficePager->setActivePage(w.KWICTab);
    rebuild(Side::Left, evidence({4, 5}));
    rebuild(Side::Right, evidence({29}));
    const int right = firstIcon(Side::Right);
    QVERIFY(dock->itemVisible(2) && dock->itemVisible(right + 13));

    QWidget *work = w.findChild<QWidget *>(page);
    QVERIFY(work);
    // No update is called by hand from here on: changing the page has to hide the icons, and
    // changing back has to restore them.
    QVERIFY(w.MainOfficePager->setActivePage(work));
    // Runs over the whole dock, so the separator has to be hidden too.
    for (int i = 0; i < dock->itemCount(); ++i)
        QVERIFY(!dock->itemVisible(i));

    QVERIFY(w.MainOfficePager->setActivePage(w.KWICTab));
    for (int i = 0; i < kv::results::kPrimingDockIcons; ++i) {
        QCOMPARE(dock->itemVisible(i), i == 2);
        QCOMPARE(dock->itemVisible(right + i), i == 13);
    }
    QCOMPARE(imageOf(dock->itemImage(2)),
             namedPicture(QStringLiteral("120_TextPosition2Arrows_Up_Green_Down_Green.png")));
    QCOMPARE(imageOf(dock->itemImage(right + 13)), namedPicture(QStringLiteral("DeterminerDefiniteOnly_72.png")));
}

void TestPrimingDock::bothSidesOpenTheSamePage_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("page");
    // Pages per group: 2, 6, 4, 3, 1, 1.
    QTest::newRow("Title") << 0 << 0 << 0;
    QTest::newRow("Heading") << 1 << 0 << 1;
    // Icons are numbered through the groups in turn. Icon 7 lies past the 2 pages of group 0, so
    // it is page 7 - 2 = 5 of group 1; icon 14 is page 14 - 2 - 6 - 4 = 2 of group 3.
    QTest::newRow("Quotations") << 7 << 1 << 5;
    QTest::newRow("Polarity") << 11 << 2 << 3;
    QTest::newRow("Prepositions") << 14 << 3 << 2;
    QTest::newRow("Meanings") << 15 << 4 << 0;
    QTest::newRow("Repetition") << 16 << 5 << 0;
}

void TestPrimingDock::bothSidesOpenTheSamePage()
{
    QFETCH(int, icon);
    QFETCH(int, group);
    QFETCH(int, page);
    TForm5 &w = m_fixture->window();
    for (Side side : {Side::Left, Side::Right}) {
        // Each side starts away from the target: on another main page and in group 6, which no
        // data row expects. The click alone must then bring about the whole change, also on the
        // second pass.
        w.MainOfficePager->setActivePage(w.KWICTab);
        w.AdvPolyPager1->setActiveIndex(6);
        auto *button = qobject_cast<QAbstractButton *>(w.AdvSmoothDock1->itemWidget(firstIcon(side) + icon));
        QVERIFY(button);
        // click() works on an enabled button whether or not it is visible, so this test needs no
        // evidence in the tables.
        button->click();
        QCOMPARE(w.MainOfficePager->activePage(), w.GraphsTab);
        QCOMPARE(w.AdvPolyPager1->activeIndex(), group);
        auto *pages = w.AdvPolyPager1->page(group)->findChild<kv::ui::PolyPager *>();
        QVERIFY(pages);
        QCOMPARE(pages->activeIndex(), page);
    }
}

void TestPrimingDock::clearedSetsAreRefilled_data()
{
    QTest::addColumn<Side>("side");
    // Both ways of clearing must lead to a refill, so each side is tested with each.
    QTest::addColumn<bool>("viaCounts"); // through ClearFeatureCounts(side, true)
    QTest::newRow("side A, sets") << Side::Left << false;
    QTest::newRow("side B, sets") << Side::Right << false;
    QTest::newRow("side A, counts and sets") << Side::Left << true;
    QTest::newRow("side B, counts and sets") << Side::Right << true;
}

// Zeroed sets would leave the table without LL and Bayes Factor while the icons still show
// the evidence: the next unhidden update fills them again from the same table.
void TestPrimingDock::clearedSetsAreRefilled()
{
    QFETCH(Side, side);
    QFETCH(bool, viaCounts);
    TForm5 &w = m_fixture->window();
    rebuild(side, {{8, 3, 4.5}, {36, 2, 2.25}});
    // References, so that the checks below see the window's sets change as they are cleared and
    // filled again.
    const auto &set = side == Side::Left ? w.leftprimingset : w.rightprimingset;
    const auto &setll = side == Side::Left ? w.leftprimingsetll : w.rightprimingsetll;
    QCOMPARE(set[8], 3);

    if (viaCounts)
        w.ClearFeatureCounts(side, true);
    else
        w.ClearPrimingSets(side);
    QCOMPARE(set[8], 0);
    // The test does not raise the flag itself, so the refill depends on the clearing call having
    // done so.
    w.updateprimingdock(side, false);

    QCOMPARE(set[8], 3);
    QCOMPARE(setll[8], 4.5);
    QCOMPARE(set[36], 2);
    QCOMPARE(setll[36], 2.25);
}

void TestPrimingDock::noLoneLineOnAnyPage_data()
{
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<int>>("right");
    QTest::addColumn<bool>("line"); // on the Lines page
    QTest::newRow("no evidence") << QList<int>{} << QList<int>{} << false;
    QTest::newRow("side A only") << QList<int>{4, 5} << QList<int>{} << false;
    QTest::newRow("side B only") << QList<int>{} << QList<int>{29} << false;
    QTest::newRow("both sides") << QList<int>{4, 5} << QList<int>{29} << true;
}

// The separator divides the two sides' icons: with either side empty it would stand alone,
// a stray line at the bottom of the page.
void TestPrimingDock::noLoneLineOnAnyPage()
{
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, right);
    QFETCH(bool, line);
    TForm5 &w = m_fixture->window();
    Dock *dock = w.AdvSmoothDock1;
    const int separator = dock->firstflaggeddockitem();
    QVERIFY(separator > 0);
    w.MainOfficePager->setActivePage(w.KWICTab);
    rebuild(Side::Left, evidence(left));
    rebuild(Side::Right, evidence(right));

    // Goes through all main pages, including those that hide the dock's icons, where the separator
    // must be gone as well.
    for (int page = 0; page < w.MainOfficePager->pageCount(); ++page) {
        QVERIFY(w.MainOfficePager->setActivePageIndex(page));
        const QString name = w.MainOfficePager->page(page)->objectName();
        bool before = false, after = false;
        // Notes whether any icon is visible on each side of the separator. isVisibleTo() asks
        // about the item within the dock, so the answer does not depend on the dock itself being
        // on screen.
        for (int i = 0; i < dock->itemCount(); ++i)
            if (i != separator && dock->itemWidget(i)->isVisibleTo(dock))
                (i < separator ? before : after) = true;
        const bool shown = dock->itemWidget(separator)->isVisibleTo(dock);
        QVERIFY2(shown == (before && after), qPrintable(name));
        // The dock's own record of the separator must agree with the state of its widget.
        QVERIFY2(dock->itemVisible(separator) == shown, qPrintable(name));
        // The rule above would also hold if nothing were ever shown, so the Lines page is checked
        // against the expected value of the data row.
        if (w.MainOfficePager->page(page) == w.KWICTab)
            QCOMPARE(shown, line);
    }
}

void TestPrimingDock::iconsStayInsideTheDock_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest window") << QSize(800, 600);
    QTest::newRow("1280 x 800") << QSize(1280, 800);
}

// Every icon of both sides shown: each stays whole inside the strip, whatever the window's size.
void TestPrimingDock::iconsStayInsideTheDock()
{
    QFETCH(QSize, size);
    TForm5 &w = m_fixture->window();
    // A maximised window would not take on the size asked for below, so it is set to normal and
    // the change is processed before the frame is measured.
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // The size is the window's outer one; below the smallest, the smallest.
    const QSize frame = w.frameGeometry().size() - w.size();
    const QSize outer = size.expandedTo(w.minimumSize() + frame);
    w.resize(outer - frame);
    KV_TRY_COMPARE(w.frameGeometry().size(), outer);
    w.MainOfficePager->setActivePage(w.KWICTab);
    // One code that gives each page's icon a picture.
    const QList<int> codes = {1, 2, 4, 6, 8, 17, 15, 42, 14, 39, 32, 11, 21, 29, 36, 46, 50};
    rebuild(Side::Left, evidence(codes));
    rebuild(Side::Right, evidence(codes));
    Dock *dock = w.AdvSmoothDock1;
    for (int i = 0; i < dock->itemCount(); ++i)
        QVERIFY(dock->itemVisible(i));

    // The strip takes its height class's height once the window has laid itself out.
    const int height = kv::shell::heightclass(kv::shell::istall(size.height())).dockheight;
    KV_TRY_COMPARE(dock->height(), height);
    // Lets the items settle into the strip's final height before their geometry is read.
    QCoreApplication::processEvents();
    // The dock's position is mapped to the window first, because its own coordinates are relative
    // to its parent.
    QVERIFY(w.rect().contains(QRect(dock->mapTo(&w, QPoint(0, 0)), dock->size())));
    for (int i = 0; i < dock->itemCount(); ++i) {
        QWidget *item = dock->itemWidget(i);
        const QString at = QString::number(i);
        QVERIFY2(item->isVisibleTo(dock), qPrintable(at));
        // An item's geometry is relative to the dock, so it can be compared with the dock's rect
        // directly.
        const QRect g = item->geometry();
        QVERIFY2(dock->rect().contains(g), qPrintable(QStringLiteral("item %1 at %2,%3 %4x%5 in %6x%7")
                                                          .arg(i)
                                                          .arg(g.x())
                                                          .arg(g.y())
                                                          .arg(g.width())
                                                          .arg(g.height())
                                                          .arg(dock->width())
                                                          .arg(dock->height())));
        // Items that are not buttons have no icon size to check. The icon must be strictly smaller
        // than its button, and the test for a width above 0 keeps an icon shrunk to nothing from
        // passing.
        if (auto *button = qobject_cast<QAbstractButton *>(item)) {
            QVERIFY2(button->iconSize().height() < item->height(), qPrintable(at));
            QVERIFY2(button->iconSize().width() < item->width(), qPrintable(at));
            QVERIFY2(button->iconSize().width() > 0, qPrintable(at));
        }
    }
}

KV_WINDOW_TEST_MAIN(TestPrimingDock)
#include "tst_primingdock.moc"
