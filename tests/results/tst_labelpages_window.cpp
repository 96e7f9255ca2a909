// The Labels and Associates pages' controls in the real window after a loopback search: a zoom
// reaches both sides and builds only its panels in the large cloud font, the link count stays
// within 2..8 and names the neighbourhood index, groups without hits get no panel, and the
// grids show their numbers in the pages' formats.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/cloudpanel.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using kv::ui::CloudPanel;

// Works the label and associates pages of a real window that has searched for "water", then checks
// panels, buttons, grids and data sets. The cases share one window: initTestCase() creates it in
// m_f, init() undoes zooms before each case and cleanupTestCase() frees it. A typical case opens a
// page with show(), notes the redraw counter, clicks a control, waits in redrawn() and counts the
// words in the panels. Slots run in declared order, and the last three replace the search or a
// table without putting it back, so the cases relying on the first search come before them.
class TestLabelPagesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void labelZoom_data();
    void labelZoom();
    void linkCount();
    void labelGridFormats();
    void categoryZoom_data();
    void categoryZoom();
    void groupWithoutHitsHasNoPanel();
    void associatesGridFormats();
    void loadMoreKeepsTheCategoryMode();
    void normLabel_data();
    void normLabel();
    void twoSided();
    void tableWithoutAFieldLeavesOnlyItsPanelsEmpty();
    void emptyKeyLabelTableLeavesTheSideBlank();

private:
    // Usable between initTestCase() and cleanupTestCase(); outside that span m_f is null and isn't
    // checked.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // Gives null for a name that no CloudPanel has, and most callers use the result unchecked, so
    // object names must be spelt exactly.
    CloudPanel *panel(const QString &name) { return w().findChild<CloudPanel *>(name); }
    int labels(const QString &name) { return w().countcloudlabels(panel(name)); }
    // Waits for the redraw a control asked for; false when none came.
    bool redrawn(int before)
    {
        // Both conditions are needed: a higher counter alone could come from an earlier draw while
        // the timer still has another one pending. The caller reads the counter before using the
        // control, so that the draw it causes is counted as new.
        return QTest::qWaitFor(
            [&] { return w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled(); },
            kvtest::kEventWaitMs);
    }
    // Opens a page and waits until no redraw is pending. It doesn't insist that one took place,
    // unlike redrawn(), and it returns false if the pager refuses the page or the wait runs out.
    bool show(QWidget *page)
    {
        if (!w().MainOfficePager->setActivePage(page))
            return false;
        return QTest::qWaitFor([&] { return !w().CloudDrawingTimer1->enabled(); }, kvtest::kEventWaitMs);
    }
    // The fonts of a panel's words are all of one face, which is returned; empty without words.
    QString wordface(const QString &name)
    {
        QString face;
        for (const QLabel *l : kv::ui::wordLabels(panel(name))) {
            // "mixed" equals neither of the two test faces, so a panel with words in both fonts
            // fails the caller's comparison.
            if (!face.isEmpty() && l->font().family() != face)
                return QStringLiteral("mixed");
            face = l->font().family();
        }
        return face;
    }

    // Owns the window and the hub that w() and hub() hand out by reference.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

namespace {

// The position is the kind number used in the tests, and thetagsmode is that number plus 1, so the
// order matters. The texts are parts of widget names; "Meaning" belongs to what the page calls
// Neighbourhood.
const char *const kKinds[] = {"Text", "Section", "Producer", "Meaning"};
// As with the kinds, position plus 1 is thecategorymode. The last group holds a list of categories
// without hits and has no word cloud.
const char *const kGroups[] = {"Top", "Second", "Other", "Empty"};
// Set KV_SCREENSHOT_DIR to keep pictures of the pages.
void keep(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // mkpath() also succeeds for a folder that exists, so later pictures join the earlier ones.
    // The result of save() is ignored: a picture that can't be written doesn't fail the test.
    if (!dir.isEmpty() && QDir().mkpath(dir))
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// These faces needn't be installed, because QFont::family() returns the name that was asked for
// and not the font that is drawn.
const QString kLarge = QStringLiteral("Kv Large Cloud Face"), kSmall = QStringLiteral("Kv Small Cloud Face");

} // namespace

void TestLabelPagesWindow::initTestCase()
{
    startsearched(m_f, QStringLiteral("water"));
    // Faces of their own, so a word tells which of the two cloud fonts it was built with.
    w().CollocationFont = QFont(kLarge, 30);
    w().SmallpanelFont = QFont(kSmall, 14);
}

void TestLabelPagesWindow::cleanupTestCase()
{
    m_f.reset();
}

// A case that failed half-way leaves no zoom or link count to the next.
void TestLabelPagesWindow::init()
{
    // Setting the modes directly bypasses the click handlers, so the buttons and panels have to be
    // brought into line separately below.
    w().thetagsmode = 0;
    w().thecategorymode = 0;
    // The spin button keeps its link count in the Tag property; 2 is the lower limit.
    w().LeftMeaningSpinButton1->setProperty("Tag", 2);
    // Flat means not zoomed. Matching the end of the object name catches the buttons of both sides
    // and of both pages.
    for (QPushButton *b : w().findChildren<QPushButton *>())
        if (b->objectName().endsWith(QLatin1String("TagFocalPoint")) ||
            b->objectName().endsWith(QLatin1String("CategoryButton")))
            b->setFlat(true);
    // Comes after the resets so that the panels are laid out for mode 0.
    w().arrangeresultpanels();
}

void TestLabelPagesWindow::labelZoom_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("haswords"); // the loopback corpus has labels of that kind for the term
    QTest::addRow("Text") << 0 << true;
    QTest::addRow("Section") << 1 << false;
    QTest::addRow("Producer") << 2 << true;
    QTest::addRow("Neighbourhood") << 3 << true;
}

void TestLabelPagesWindow::labelZoom()
{
    QFETCH(int, kind);
    QFETCH(bool, haswords);
    QVERIFY(show(w().TagsTab));
    QCOMPARE(w().thetagsmode, 0);
    // Builds a widget name from its parts: "Left", 0 and "TagFocalPoint" give
    // LeftTextTagFocalPoint.
    auto name = [](const char *side, int k, const char *what) {
        return QString::fromLatin1(side) + QString::fromLatin1(kKinds[k]) + QString::fromLatin1(what);
    };
    int before = w().drawvisiblecloudsgocount;
    w().findChild<QPushButton *>(name("Left", kind, "TagFocalPoint"))->click();
    // 0 is taken by the view of all four panels, so the modes start at 1: Producer, kind 2, gives
    // 3.
    QCOMPARE(w().thetagsmode, kind + 1);
    QVERIFY(redrawn(before));

    const QWidget *view = w().findChild<QWidget *>(QStringLiteral("TagsViewLeftPanel"));
    for (const char *side : {"Left", "Right"})
        for (int k = 0; k < 4; ++k) {
            // Both sides zoom, and only the zoomed kind's buttons are opaque.
            QCOMPARE(w().findChild<QPushButton *>(name(side, k, "TagFocalPoint"))->isFlat(), k != kind);
            // isHidden() tells whether the panel itself was hidden, regardless of its parents. It
            // therefore works for the right side too, whose enclosing panel may not be on screen
            // after a one-sided search.
            QCOMPARE(panel(name(side, k, "TagFocalPanel"))->isHidden(), k != kind);
        }
    // The zoomed panel starts at 10, 25 and is 65 narrower and 50 lower than the view: a view of
    // 465 by 450 gives a panel of 400 by 400.
    QCOMPARE(panel(name("Left", kind, "TagFocalPanel"))->geometry(),
             QRect(10, 25, view->width() - 65, view->height() - 50));
    // Hiding isn't enough: the panels that aren't zoomed must hold no words at all.
    for (int k = 0; k < 4; ++k)
        if (k != kind)
            QCOMPARE(labels(name("Left", k, "TagFocalPanel")), 0);
    // A kind without labels in the corpus, such as Section, isn't required to be empty; it is just
    // not required to have words.
    if (haswords)
        QVERIFY(labels(name("Left", kind, "TagFocalPanel")) > 0);
    // wordface() returns an empty string for a panel without words, so the font can be compared
    // only when there are some.
    if (labels(name("Left", kind, "TagFocalPanel")) > 0)
        QCOMPARE(wordface(name("Left", kind, "TagFocalPanel")), kLarge);
    // A filter left on after drawing would hide rows of the shared key-label table from whatever
    // reads it next.
    QVERIFY(!hub().KeyTagClientDataSet1.filtered());

    // A second click shows all four again, each with the small face, in the two-by-two grid.
    before = w().drawvisiblecloudsgocount;
    w().findChild<QPushButton *>(name("Left", kind, "TagFocalPoint"))->click();
    QCOMPARE(w().thetagsmode, 0);
    QVERIFY(redrawn(before));
    // Dividing before multiplying drops the remainder: a width of 805 gives 80 × 4 = 320, not 322.
    // The order must be kept for the pixel comparison below to hold.
    const int pw = view->width(), ph = view->height(), pwidth = pw / 10 * 4, pheight = ph / 10 * 4;
    // Corners in the order of kKinds: Text and Section on top, Producer and Meaning below. The
    // columns divide first and the rows multiply first. With pw = 805 and pwidth = 320, the left
    // edges are 48 and 432; with ph = 605 and pheight = 240, the tops are 73 and 328.
    const QPoint corners[] = {{(pw - pwidth) / 10, (ph - pheight) * 2 / 10},
                              {(pw - pwidth) / 10 * 9, (ph - pheight) * 2 / 10},
                              {(pw - pwidth) / 10, (ph - pheight) * 9 / 10},
                              {(pw - pwidth) / 10 * 9, (ph - pheight) * 9 / 10}};
    for (int k = 0; k < 4; ++k) {
        QVERIFY(w().findChild<QPushButton *>(name("Right", k, "TagFocalPoint"))->isFlat());
        QCOMPARE(panel(name("Left", k, "TagFocalPanel"))->geometry(), QRect(corners[k], QSize(pwidth, pheight)));
        QVERIFY(!panel(name("Right", k, "TagFocalPanel"))->isHidden());
        if (labels(name("Left", k, "TagFocalPanel")) > 0)
            QCOMPARE(wordface(name("Left", k, "TagFocalPanel")), kSmall);
    }
    // The loop skips the font check for panels without words, so this makes sure that at least one
    // panel was really filled.
    QVERIFY(labels(QStringLiteral("LeftTextTagFocalPanel")) > 0);
    QVERIFY(!hub().KeyTagClientDataSet1.filtered());
}

// Takes the count from 2 to 5 and 8 and back to 2, and tries one click beyond each limit.
void TestLabelPagesWindow::linkCount()
{
    QVERIFY(show(w().TagsTab));
    QWidget *spin = w().LeftMeaningSpinButton1;
    QCOMPARE(spin->width(), 20);
    QCOMPARE(spin->toolTip(), QStringLiteral("Increase or decrease the number of links required in the three "
                                             "sentence window for Neighbourhood Labels"));
    auto *up = spin->findChild<QToolButton *>(QStringLiteral("LeftMeaningSpinButton1Up"));
    auto *down = spin->findChild<QToolButton *>(QStringLiteral("LeftMeaningSpinButton1Down"));
    // Checked before the first click, as findChild() returns null if a button has another name.
    QVERIFY(up && down);
    QCOMPARE(spin->property("Tag").toInt(), 2);

    // At a limit nothing happens: no redraw is even asked for.
    down->click();
    QCOMPARE(spin->property("Tag").toInt(), 2);
    // Read straight after the click, before the event loop runs again, so a started timer couldn't
    // have fired unnoticed.
    QVERIFY(!w().CloudDrawingTimer1->enabled());

    int before = w().drawvisiblecloudsgocount;
    for (int i = 0; i < 3; ++i)
        up->click();
    QCOMPARE(spin->property("Tag").toInt(), 5);
    QVERIFY(redrawn(before));
    // Three quick clicks lead to a single redraw, because the clicks come before the timer gets a
    // chance to fire.
    QCOMPARE(w().drawvisiblecloudsgocount, before + 1);
    // The index name ends in the link count, so a count of 5 must select thell5.
    QCOMPARE(hub().SemanticTagsClientDataSet1.indexName(), QStringLiteral("thell5"));
    auto *slider = w().findChild<kv::ui::RangeSlider *>(QStringLiteral("LeftMeaningTagAdvRangeSlider"));
    // The slider's text is checked only if the cloud has words, since five links may leave none.
    if (labels(QStringLiteral("LeftMeaningTagFocalPanel")) > 0)
        QVERIFY2(slider->trackLabel().endsWith(QStringLiteral("(5 links)")), qPrintable(slider->trackLabel()));

    for (int i = 0; i < 3; ++i)
        up->click();
    QCOMPARE(spin->property("Tag").toInt(), 8);
    // The draw asked for by the last three clicks must be over first; otherwise its timer and its
    // count would be mistaken for effects of the click at the limit.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    before = w().drawvisiblecloudsgocount;
    up->click();
    QCOMPARE(spin->property("Tag").toInt(), 8);
    QVERIFY(!w().CloudDrawingTimer1->enabled());
    QCOMPARE(w().drawvisiblecloudsgocount, before);

    // Six steps from 8 end exactly on the lower limit of 2.
    for (int i = 0; i < 6; ++i)
        down->click();
    QCOMPARE(spin->property("Tag").toInt(), 2);
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    QCOMPARE(hub().SemanticTagsClientDataSet1.indexName(), QStringLiteral("thell2"));
}

void TestLabelPagesWindow::labelGridFormats()
{
    QVERIFY(show(w().TagsTab));
    const int before = w().drawvisiblecloudsgocount;
    // This button shows the tables and AdvSmoothToggleButton3 brings the clouds back.
    w().AdvSmoothToggleButton4->click();
    QVERIFY(redrawn(before));
    kv::ui::StringGrid *grid = w().TagsAdvStringGrid1;
    // Without rows the loop below would check nothing and still pass.
    QVERIFY(grid->rowCount() > 0);
    // The minus sign is allowed because the log-likelihood of an under-used label is negative.
    const QRegularExpression twodecimals(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    // Demands thousands separators: 1,234 matches and 1234 doesn't.
    const QRegularExpression whole(QStringLiteral("^\\d{1,3}(,\\d{3})*$"));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QVERIFY(whole.match(grid->cellText(3, r)).hasMatch());
        const double ll = grid->cellValue(4, r).toDouble();
        // The cell keeps the full number and rounds only its text: a value of 16.9899 must read
        // 16.99. Grid calls take the column first and then the row.
        QCOMPARE(grid->cellText(4, r), QString::number(ll, 'f', 2));
        QVERIFY(twodecimals.match(grid->cellText(4, r)).hasMatch());
        for (int c = 1; c < grid->columnCount(); ++c)
            if (grid->cellValue(c, r).isValid())
                QCOMPARE(bool(grid->cellAlignment(c, r) & Qt::AlignRight), c >= 3);
    }
    w().AdvSmoothToggleButton3->click();
    // The window is shared, so the page goes back to its clouds, and the wait keeps the pending
    // draw out of the next case.
    KV_TRY_VERIFY(labels(QStringLiteral("LeftTextTagFocalPanel")) > 0);
}

void TestLabelPagesWindow::categoryZoom_data()
{
    QTest::addColumn<int>("group");
    for (int g = 0; g < 4; ++g)
        QTest::newRow(kGroups[g]) << g;
}

void TestLabelPagesWindow::categoryZoom()
{
    QFETCH(int, group);
    QVERIFY(show(w().AssociatesTab));
    QCOMPARE(w().thecategorymode, 0);
    auto name = [](const char *side, int g, const char *what) {
        return QString::fromLatin1(side) + QStringLiteral("Associates") + QString::fromLatin1(kGroups[g]) +
               QString::fromLatin1(what);
    };
    // Looked up as a plain QWidget, so the fourth group's panel is found whether or not it is a
    // CloudPanel.
    auto groupwidget = [&](const char *side, int g) {
        return w().findChild<QWidget *>(name(side, g, "CategoryPanel"));
    };
    // The empty-category group, to be zoomed, needs a category to list.
    if (group == 3 && w().LeftAssociates.EmptyCategoryList->count() == 0)
        w().LeftAssociates.EmptyCategoryList->addItem(QStringLiteral("Nowhere"));
    // The first three groups take their number of hits from the progress bar. The fourth counts as
    // filled, because an entry was added above if its list was empty.
    const bool hashits =
        group == 3 || std::array{w().LeftAssociates.TopCategoryBar, w().LeftAssociates.SecondCategoryBar,
                                 w().LeftAssociates.OtherCategoryBar}[std::size_t(group)]
                              ->value() > 0;
    int before = w().drawvisiblecloudsgocount;
    w().findChild<QPushButton *>(name("Left", group, "CategoryButton"))->click();
    QCOMPARE(w().thecategorymode, group + 1);
    QVERIFY(redrawn(before));
    for (int g = 0; g < 4; ++g) {
        for (const char *side : {"Left", "Right"})
            QCOMPARE(w().findChild<QPushButton *>(name(side, g, "CategoryButton"))->isFlat(), g != group);
        // A zoomed group without hits stays hidden as well, so the page may then show no group at
        // all.
        QCOMPARE(groupwidget("Left", g)->isHidden(), g != group || !hashits);
    }
    const QWidget *view = w().findChild<QWidget *>(QStringLiteral("AssociatesViewLeftPanel"));
    if (hashits)
        QCOMPARE(groupwidget("Left", group)->geometry(), QRect(10, 25, view->width() - 65, view->height() - 50));
    // Only the zoomed group's cloud is built; the empty categories have none.
    for (int g = 0; g < 3; ++g)
        if (g != group)
            QCOMPARE(labels(name("Left", g, "CategoryPanel")), 0);
    if (group < 3 && hashits) {
        QVERIFY(labels(name("Left", group, "CategoryPanel")) > 0);
        QCOMPARE(wordface(name("Left", group, "CategoryPanel")), kLarge);
    }
    // As on the label page, drawing must leave the shared associates table unfiltered.
    QVERIFY(!hub().KeyAssocClientDataSet1.filtered());

    before = w().drawvisiblecloudsgocount;
    // The zoom mode is common to both sides, so the right button undoes what the left one started.
    w().findChild<QPushButton *>(name("Right", group, "CategoryButton"))->click(); // either side's button
    QCOMPARE(w().thecategorymode, 0);
    QVERIFY(redrawn(before));
    QVERIFY(w().findChild<QPushButton *>(name("Left", group, "CategoryButton"))->isFlat());
    QVERIFY(labels(QStringLiteral("LeftAssociatesTopCategoryPanel")) > 0);
    QCOMPARE(wordface(QStringLiteral("LeftAssociatesTopCategoryPanel")), kSmall);
}

void TestLabelPagesWindow::groupWithoutHitsHasNoPanel()
{
    QVERIFY(show(w().AssociatesTab));
    QProgressBar *second = w().LeftAssociates.SecondCategoryBar;
    // Kept because the bar belongs to the shared window; later cases need the real value back.
    const int kept = second->value();
    // The layout judges a group by its bar, so 0 here stands in for a search without hits in it.
    second->setValue(0);
    int before = w().drawvisiblecloudsgocount;
    w().relayoutresultpanels();
    QVERIFY(redrawn(before));
    QVERIFY(panel(QStringLiteral("LeftAssociatesSecondCategoryPanel"))->isHidden());
    QCOMPARE(labels(QStringLiteral("LeftAssociatesSecondCategoryPanel")), 0);
    QVERIFY(labels(QStringLiteral("LeftAssociatesTopCategoryPanel")) > 0);
    // The table view has no rows of that group either.
    w().AdvSmoothToggleButton6->click();
    // Waits for the timer as well as for rows, so that the loop doesn't read a grid that is about
    // to be refilled.
    KV_TRY_VERIFY(w().AssociatesAdvStringGrid1->rowCount() > 0 && !w().CloudDrawingTimer1->enabled());
    const QString caption = w().LeftAssociates.SecondCategoryButton->text();
    // Column 1 names the group with the same text as its button, so no row may carry the second
    // group's caption.
    for (int r = 0; r < w().AssociatesAdvStringGrid1->rowCount(); ++r)
        QVERIFY(w().AssociatesAdvStringGrid1->cellValue(1, r).toString() != caption);
    w().AdvSmoothToggleButton5->click();

    second->setValue(kept);
    before = w().drawvisiblecloudsgocount;
    w().relayoutresultpanels();
    QVERIFY(redrawn(before));
    // The panel returns only if the search really had hits in this group; with a kept value of 0
    // it stays hidden.
    QCOMPARE(panel(QStringLiteral("LeftAssociatesSecondCategoryPanel"))->isHidden(), kept <= 0);
}

void TestLabelPagesWindow::associatesGridFormats()
{
    QVERIFY(show(w().AssociatesTab));
    const int before = w().drawvisiblecloudsgocount;
    w().AdvSmoothToggleButton6->click();
    QVERIFY(redrawn(before));
    kv::ui::StringGrid *grid = w().AssociatesAdvStringGrid1;
    QVERIFY(grid->rowCount() > 0);
    const QRegularExpression whole(QStringLiteral("^\\d{1,3}(,\\d{3})*$"));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QVERIFY2(whole.match(grid->cellText(3, r)).hasMatch(), qPrintable(grid->cellText(3, r)));
        // The number in column 3 is right-aligned while column 2 beside it isn't.
        QVERIFY(grid->cellAlignment(3, r) & Qt::AlignRight);
        QVERIFY(!(grid->cellAlignment(2, r) & Qt::AlignRight));
    }
    // A column with no header and no text takes no room from the others.
    for (int c = 0; c < grid->columnCount(); ++c) {
        bool blank = grid->headerText(c).isEmpty();
        // Stops at the first cell with text, since one is enough to show that the column is in
        // use.
        for (int r = 0; blank && r < grid->rowCount(); ++r)
            blank = grid->cellText(c, r).isEmpty();
        // One pixel is accepted as no room; a column with a header is exempt even if its cells are
        // empty.
        if (blank)
            QVERIFY2(grid->shownColumnWidth(c) <= 1,
                     qPrintable(QStringLiteral("empty column %1 is %2 px").arg(c).arg(grid->shownColumnWidth(c))));
    }
    w().AdvSmoothToggleButton5->click();
    KV_TRY_VERIFY(labels(QStringLiteral("LeftAssociatesTopCategoryPanel")) > 0);
}

void TestLabelPagesWindow::loadMoreKeepsTheCategoryMode()
{
    QVERIFY(show(w().AssociatesTab));
    // click() does nothing on a disabled button, and the wait below would then end without a new
    // request.
    QVERIFY(w().LoadMoreAssociatesAdvGlowButton10->isEnabled());
    w().LeftAssociates.TopCategoryButton->click();
    QCOMPARE(w().thecategorymode, 1);
    // Remembers how many requests the server has had, so that the one sent by the button can be
    // told from those of the first search.
    const qsizetype calls = conccalls(m_f->server()).size();
    w().LoadMoreAssociatesAdvGlowButton10->click();
    OnlineWindowFixture::waitatrest();
    const QList<ConcCall> all = conccalls(m_f->server());
    QVERIFY(all.size() > calls);
    QCOMPARE(all.last().getwhat, 64);
    QCOMPARE(all.last().limitforothers, 200);
    // Loading more runs a request and refills the page, yet neither the open page nor the zoom may
    // change.
    QCOMPARE(w().MainOfficePager->activePage(), w().AssociatesTab);
    QCOMPARE(w().thecategorymode, 1);
    QVERIFY(!w().LeftAssociates.TopCategoryButton->isFlat());
    KV_TRY_VERIFY(labels(QStringLiteral("LeftAssociatesTopCategoryPanel")) > 0 && !w().CloudDrawingTimer1->enabled());
    // The new rows are drawn for the zoomed group alone, not for the four-panel view.
    QCOMPARE(labels(QStringLiteral("LeftAssociatesOtherCategoryPanel")), 0);
    // Clicking the zoomed group's button again ends the zoom, so the case leaves mode 0 behind.
    w().LeftAssociates.TopCategoryButton->click();
    QCOMPARE(w().thecategorymode, 0);
}

// The pixel position is 248 × position / 100. At 10 that is 24.8 and the text is moved right by
// ten spaces; at 11 it is 27.3 and the text stays put, so the switch lies between the two.
void TestLabelPagesWindow::normLabel_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    const QString moved = QStringLiteral("          Norm");
    QTest::addRow("0") << 0 << moved;
    QTest::addRow("5") << 5 << moved;
    QTest::addRow("10: 24.8 px") << 10 << moved;
    QTest::addRow("11: 27.3 px") << 11 << QStringLiteral("Norm");
    QTest::addRow("100") << 100 << QStringLiteral("Norm");
}

void TestLabelPagesWindow::normLabel()
{
    QFETCH(int, position);
    // A separate slider of fixed width, so the positions in the row names hold whatever the size
    // of the window.
    QSlider track(Qt::Horizontal);
    track.resize(248, 20);
    QString text;
    // The handler returns its text through the last argument.
    w().LeftAssociatesTopCategoryNormGetTrackLabelText(&track, position, text);
    QTEST(text, "text");
}

// "water" against "said": both sides drawn and zoomed together.
void TestLabelPagesWindow::twoSided()
{
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    w().RightSideSearchBoxAdvEdit->setText(QStringLiteral("said"));
    // As in a first search: side B is shown before side A has its copy of the categories.
    Form2->LeftCorpusCategoriesClientDataSet1.close();
    QTest::mouseClick(w().RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    // The search runs over the loopback connection, so its results can't be read until the window
    // is at rest.
    OnlineWindowFixture::waitatrest();
    for (const char *side : {"Left", "Right"}) {
        const QString name = QString::fromLatin1(side) + QStringLiteral("AssociatesTopCategory");
        // The button's Tag holds the category number from which the expected proportion is worked
        // out.
        const int id = w().findChild<QPushButton *>(name + QStringLiteral("Button"))->property("Tag").toInt();
        // Both sides are compared with leftcategoryproportion(), so the right slider must be
        // correct even though the left copy of the categories was closed before the search.
        QCOMPARE(w().findChild<QSlider *>(name + QStringLiteral("Norm"))->value(), w().leftcategoryproportion(id));
    }
    w().allowmaintabchanges = true;
    QVERIFY(!w().TagsMainRightPanel->isHidden());
    // From here on both cloud fonts have the same face, so wordface() can no longer tell them
    // apart; this case and the later ones count words instead.
    w().CollocationFont = QFont(QStringLiteral("DejaVu Sans"), 30);
    w().SmallpanelFont = QFont(QStringLiteral("DejaVu Sans"), 14);

    QVERIFY(show(w().TagsTab));
    // Adds up the words of the four kinds on one side, or of a single kind if one is named.
    auto words = [&](const char *side, const char *only = nullptr) {
        int n = 0;
        for (const char *k : kKinds)
            if (!only || qstrcmp(k, only) == 0)
                n += labels(QString::fromLatin1(side) + QString::fromLatin1(k) + QStringLiteral("TagFocalPanel"));
        return n;
    };
    KV_TRY_VERIFY(words("Left") > 0 && words("Right") > 0);
    keep(w().TagsTab, QStringLiteral("labels-clouds"));
    int before = w().drawvisiblecloudsgocount;
    w().findChild<QPushButton *>(QStringLiteral("RightMeaningTagFocalPoint"))->click();
    QVERIFY(redrawn(before));
    // Meaning is at position 3 in kKinds, hence mode 4.
    QCOMPARE(w().thetagsmode, 4);
    QVERIFY(words("Left", "Meaning") > 0);
    for (const char *side : {"Left", "Right"}) {
        // Equal totals mean that the other three kinds have no words on this side.
        QCOMPARE(words(side), words(side, "Meaning"));
        QVERIFY(!panel(QString::fromLatin1(side) + QStringLiteral("MeaningTagFocalPanel"))->isHidden());
        QVERIFY(panel(QString::fromLatin1(side) + QStringLiteral("TextTagFocalPanel"))->isHidden());
    }
    keep(w().TagsTab, QStringLiteral("labels-zoomed"));
    w().findChild<QPushButton *>(QStringLiteral("LeftMeaningTagFocalPoint"))->click();
    QCOMPARE(w().thetagsmode, 0);
    // The draw from ending the zoom may still be pending here. redrawn() also waits for the timer
    // to stop, so one draw that serves both clicks is enough.
    before = w().drawvisiblecloudsgocount;
    w().AdvSmoothToggleButton4->click();
    QVERIFY(redrawn(before));
    // The second grid is the table of the right side, filled because this search had two terms.
    QVERIFY(w().TagsAdvStringGrid2->rowCount() > 0);
    keep(w().TagsTab, QStringLiteral("labels-tables"));
    w().AdvSmoothToggleButton3->click();

    QVERIFY(show(w().AssociatesTab));
    KV_TRY_VERIFY(labels(QStringLiteral("LeftAssociatesTopCategoryPanel")) > 0 &&
                  labels(QStringLiteral("RightAssociatesTopCategoryPanel")) > 0);
    keep(w().AssociatesTab, QStringLiteral("associates-clouds"));
    before = w().drawvisiblecloudsgocount;
    w().AdvSmoothToggleButton6->click();
    QVERIFY(redrawn(before));
    QVERIFY(w().AssociatesAdvStringGrid2->rowCount() > 0);
    keep(w().AssociatesTab, QStringLiteral("associates-tables"));
    w().AdvSmoothToggleButton5->click();
    // Leaves no draw pending that could raise the counter in the next case.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
}

// A key-label table of another layout (no "ll"): its three panels stay empty, the
// neighbourhood cloud is still drawn, the filter is off and the program goes on.
void TestLabelPagesWindow::tableWithoutAFieldLeavesOnlyItsPanelsEmpty()
{
    QVERIFY(show(w().TagsTab));
    kv::dataset::DataSet old;
    old.fieldDefs() = {kv::dataset::FieldDef(QStringLiteral("featurevalue"), kv::dataset::FieldType::Int32),
                       kv::dataset::FieldDef(QStringLiteral("meta_text"), kv::dataset::FieldType::String, 100),
                       kv::dataset::FieldDef(QStringLiteral("freq"), kv::dataset::FieldType::Int32)};
    // The fields must be set before the table is created, and the table created before records are
    // added.
    old.createDataSet();
    // One row for each of the three kinds, so the panels stay empty because of the absent field
    // and not for lack of rows.
    for (int kind = 0; kind < 3; ++kind)
        old.appendRecord({kind, QStringLiteral("label%1").arg(kind), 5});
    // Replaces the hub's table for good: init() doesn't restore it, so the case after this one
    // starts with these three rows.
    hub().KeyTagClientDataSet1.setData(old.data());
    const int before = w().drawvisiblecloudsgocount;
    w().drawvisibleclouds();
    QVERIFY(redrawn(before));
    for (const char *k : {"Text", "Section", "Producer"})
        QCOMPARE(labels(QStringLiteral("Left") + QString::fromLatin1(k) + QStringLiteral("TagFocalPanel")), 0);
    // The neighbourhood cloud has its own table, so trouble in the key-label table mustn't stop it
    // from being drawn.
    QVERIFY(labels(QStringLiteral("LeftMeaningTagFocalPanel")) > 0);
    QVERIFY(!hub().KeyTagClientDataSet1.filtered());
}

void TestLabelPagesWindow::emptyKeyLabelTableLeavesTheSideBlank()
{
    QVERIFY(show(w().TagsTab));
    // Shows that the cloud has words beforehand; otherwise finding none at the end would prove
    // nothing.
    KV_TRY_VERIFY(labels(QStringLiteral("LeftMeaningTagFocalPanel")) > 0);
    QVERIFY(hub().SemanticTagsClientDataSet1.isOpen() && !hub().SemanticTagsClientDataSet1.isEmpty());
    // Removes the rows but keeps the table open, which is a different state from a closed table or
    // one with a field absent.
    hub().KeyTagClientDataSet1.emptyDataSet();
    const int before = w().drawvisiblecloudsgocount;
    w().drawvisibleclouds();
    QVERIFY(redrawn(before));
    // Not even the neighbourhood cloud, whose own table still has rows.
    for (const char *k : kKinds)
        QCOMPARE(labels(QStringLiteral("Left") + QString::fromLatin1(k) + QStringLiteral("TagFocalPanel")), 0);
}

// Supplies main() for a test that needs the real window; the moc output follows because the class
// is declared in this .cpp file.
KV_WINDOW_TEST_MAIN(TestLabelPagesWindow)
#include "tst_labelpages_window.moc"
