/*
 * Builds the priming catalogue once into a search window that stands alone, then checks what that
 * put into the feature groups, check lists, dock and filter lists. Further tests change ticks,
 * counts and dock icons and look at the effect on the features table and the update flags. The
 * window is shared and nothing resets it between tests, so a test that changes ticks, the active
 * group or icon visibility has to put them back, because others expect the freshly built state.
 * The last four tests use small widgets of their own and do not depend on the window.
 */
#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "failloudly.h"

#include "ui/checklist.h"
#include "ui/dock.h"
#include "ui/polypager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QAbstractItemModelTester>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <set>

using kv::Side;
using kv::ui::CheckList;
using kv::ui::Dock;
using kv::ui::PolyPager;
using kv::ui::SmoothListBox;

// Lets a Side travel through addColumn and QFETCH, which store values as QVariant. It has to stand
// at global scope, ahead of the first use in a data table.
Q_DECLARE_METATYPE(kv::Side)

namespace {

// Check items per feature page, pages 1 to 17, counted off the catalogue by hand.
const int kItemsPerPage[17] = {2, 3, 3, 3, 3, 5, 2, 5, 3, 4, 4, 2, 8, 4, 2, 5, 3};

// Dock Tags in page order: group number + 256 * page number within the group. The groups
// hold 2, 6, 4, 3, 1 and 1 pages.
const int kDockTags[17] = {1 + 256, 1 + 512, 2 + 256,  2 + 512, 2 + 768, 2 + 1024, 2 + 1280, 2 + 1536, 3 + 256,
                           3 + 512, 3 + 768, 3 + 1024, 4 + 256, 4 + 512, 4 + 768,  5 + 256,  6 + 256};

} // namespace

// Qt Test runs the slots in the order declared here, so the checks of the built catalogue come
// before the tests that alter it.
class TestPrimingCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void groupsAndPages();
    void checkItems();
    void checkItemTags_data();
    void checkItemTags();
    void dockItems();
    void filterLists();
    void resetGivesEmptyTable();
    void checkChangeMarksTableStale_data();
    void checkChangeMarksTableStale();
    void selectAllTicksEverything();
    void clearFeatureCounts_data();
    void clearFeatureCounts();
    void hidingDockSide_data();
    void hidingDockSide();

    void checkListSignalsRealChangesOnly();
    void checkListWholeItemToggles();
    void dockClickReportsCurrentIndex();
    void listBoxKeepsItemsUnderTheirCategory();

private:
    PolyPager *group(int index) const;
    // One list per feature page, in page order across the six groups, so index p belongs to page
    // Tag p + 1.
    QList<CheckList *> checkLists() const;
    QListWidgetItem *itemByCaption(const QString &caption) const;

    UnscriptedPromptsFail m_prompts; // a window without the fixture: a stray prompt still fails at once
    // Members are destroyed in reverse order, so even without cleanupTestCase() the testers would
    // go before the window, and the window before the hub and the icons.
    std::unique_ptr<TForm7> m_icons;
    std::unique_ptr<TForm2> m_hub;
    std::unique_ptr<TForm5> m_window;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// The icons and the hub exist before the window is made. The testers are attached ahead of
// domainformsetup() and remain for the whole run, so later changes, such as those made by
// resetpriminggrid(), are checked for model errors as well. In QtTest mode such an error counts as
// a test failure.
void TestPrimingCatalogue::initTestCase()
{
    m_icons = std::make_unique<TForm7>();
    m_hub = std::make_unique<TForm2>();
    m_window = std::make_unique<TForm5>();
    TForm5 *w = m_window.get();
    // The window alone, without the program around it: no connection state machine.
    w->AuthenticationTimer1->setEnabled(false);
    // The models are watched while the catalogue is built into them.
    for (QAbstractItemModel *model :
         {w->AdvPolyPager1->listWidget()->model(), w->MultiSearchPrimingsFilterAdvSmoothListBox1->listWidget()->model(),
          w->PrimingFeatureKeywordAdvSmoothListBox1->listWidget()->model(), w->priminggrid->model()})
        m_testers.push_back(
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    w->domainformsetup();
}

// Taken down in the reverse order of construction. The testers go first because they observe
// models that belong to the window's widgets.
void TestPrimingCatalogue::cleanupTestCase()
{
    m_testers.clear();
    m_window.reset();
    m_hub.reset();
    m_icons.reset();
}

// Searches direct children only, so it finds the pager placed on the group's page itself and not
// one nested deeper. Gives null for a missing page or a page without a pager.
PolyPager *TestPrimingCatalogue::group(int index) const
{
    QWidget *page = m_window->AdvPolyPager1->page(index);
    return page ? page->findChild<PolyPager *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Stops at six groups because the seventh, "Tables", has no feature pages. The pagers are used
// without a null check, so the six groups must exist; groupsAndPages() checks that first. A page
// lacking a list would put a null into the result.
QList<CheckList *> TestPrimingCatalogue::checkLists() const
{
    QList<CheckList *> lists;
    for (int g = 0; g < 6; ++g)
        for (int p = 0; p < group(g)->itemCount(); ++p)
            lists << group(g)->page(p)->findChild<CheckList *>();
    return lists;
}

// Captions are matched exactly and the first hit in catalogue order wins. Gives null when nothing
// matches, so a misspelt caption makes callers that do not check dereference null.
QListWidgetItem *TestPrimingCatalogue::itemByCaption(const QString &caption) const
{
    for (QListWidgetItem *item : m_window->primingcheckboxlist)
        if (item->text() == caption)
            return item;
    return nullptr;
}

void TestPrimingCatalogue::groupsAndPages()
{
    PolyPager *groups = m_window->AdvPolyPager1;
    QCOMPARE(groups->itemCount(), 7);
    // The positions matter to the other tests, which address groups by index: 1 is "Position" and
    // 6 is "Tables".
    const QStringList captions{QStringLiteral("Title/ Heading"), QStringLiteral("Position"),
                               QStringLiteral("Sentence Type"),  QStringLiteral("Grammar"),
                               QStringLiteral("Feeling"),        QStringLiteral("Repetition"),
                               QStringLiteral("Tables")};
    for (int g = 0; g < 7; ++g)
        QCOMPARE(groups->itemCaption(g), captions[g]);

    // Page Tags run 1 to 17 across the six feature groups, in order.
    QList<int> codes;
    for (int g = 0; g < 6; ++g) {
        // Stops before group(g) is dereferenced in the loop below.
        QVERIFY(group(g));
        for (int p = 0; p < group(g)->itemCount(); ++p)
            codes << group(g)->itemTag(p);
    }
    QList<int> expected;
    for (int c = 1; c <= 17; ++c)
        expected << c;
    QCOMPARE(codes, expected);

    // The two "Text Position" pages are the first two of "Position", each with its own list.
    PolyPager *position = group(1);
    QCOMPARE(position->itemCaption(0), QStringLiteral("Text Position"));
    QCOMPARE(position->itemCaption(1), QStringLiteral("Text Position"));
    // Both pages carry the same caption, so only the widgets themselves can show that they are
    // different pages.
    QVERIFY(position->page(0) != position->page(1));
    CheckList *first = position->page(0)->findChild<CheckList *>();
    CheckList *second = position->page(1)->findChild<CheckList *>();
    // A list carries the Tag of its page. The first group holds pages 1 and 2, so "Position"
    // begins at 3.
    QCOMPARE(first->tag(), 3);
    QCOMPARE(second->tag(), 4);
    QCOMPARE(first->item(0)->text(), QStringLiteral("Text Initial"));
    QCOMPARE(second->item(0)->text(), QStringLiteral("First Paragraph"));

    // "Tables" has no pages; its list is 0 wide and it shows the features table.
    PolyPager *tables = group(6);
    QVERIFY(tables);
    QCOMPARE(tables->itemCount(), 0);
    QCOMPARE(tables->listWidth(), 0);
    // Checks the nesting step by step: the seventh page contains the panel, and the panel contains
    // the table.
    QVERIFY(groups->page(6)->isAncestorOf(m_window->Primingpanel));
    QVERIFY(m_window->Primingpanel->isAncestorOf(m_window->priminggrid));
}

// Goes through the items page by page and compares them, by pointer and order, with the window's
// shared list. Then it checks the Tags: a feature has 1 in the bits above the low byte and its
// code in the low byte, so 307 is feature 51.
void TestPrimingCatalogue::checkItems()
{
    const QList<CheckList *> lists = checkLists();
    QCOMPARE(lists.size(), 17);
    QList<QListWidgetItem *> inPageOrder;
    for (int p = 0; p < 17; ++p) {
        QCOMPARE(lists[p]->tag(), p + 1);
        QCOMPARE(lists[p]->count(), kItemsPerPage[p]);
        for (int i = 0; i < lists[p]->count(); ++i)
            inPageOrder << lists[p]->item(i);
    }
    // The sum of kItemsPerPage: 51 features and 10 items that stand for the remainder of a page or
    // the opposite of a feature.
    QCOMPARE(inPageOrder.size(), 61);
    // The shared list holds the same items, in catalogue order.
    QCOMPARE(m_window->primingcheckboxlist, inPageOrder);

    // A multiset keeps repeats, so a code used twice shows up as a count of 2. With 51 entries and
    // each code from 1 to 51 found exactly once, there can be neither gaps nor strays.
    std::multiset<int> featureCodes;
    for (QListWidgetItem *item : m_window->primingcheckboxlist) {
        QCOMPARE(item->checkState(), Qt::Checked);
        QVERIFY(item->flags() & Qt::ItemIsEnabled);
        QVERIFY2(!item->icon().isNull(), qPrintable(item->text()));
        const int tag = CheckList::itemTag(item);
        if (tag >> 8 == 1)
            featureCodes.insert(tag & 0xFF);
    }
    QCOMPARE(int(featureCodes.size()), 51);
    for (int code = 1; code <= 51; ++code)
        QVERIFY2(featureCodes.count(code) == 1, qPrintable(QString::number(code)));
}

void TestPrimingCatalogue::checkItemTags_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");
    // This Tag and the next share the low byte 1; only the 256 tells the feature from its
    // complement.
    QTest::addRow("complement of a feature") << "Not a text title" << 1;
    QTest::addRow("feature") << "Text title" << 256 + 1;
    QTest::addRow("rest of the page") << "Not a heading" << 0;
    // 1536 is 6 × 256, so the part above the low byte is 6 and not the 1 that marks a feature.
    QTest::addRow("rest after 2nd and 3rd") << "Not First or Last third" << 1536;
    // The caption sounds like a complement, but the Tag makes it a feature with code 38. Only the
    // Tag decides.
    QTest::addRow("feature, not a complement") << "No modals" << 256 + 38;
    QTest::addRow("last feature") << "Same family" << 256 + 51;
}

void TestPrimingCatalogue::checkItemTags()
{
    QFETCH(QString, caption);
    QFETCH(int, tag);
    QListWidgetItem *item = itemByCaption(caption);
    // Has to come before the Tag is read, as the search gives null for an unknown caption.
    QVERIFY(item);
    QCOMPARE(CheckList::itemTag(item), tag);
}

// The dock holds the 17 pages twice, with the separator between them: indexes 0 to 16 are side A,
// 17 is the separator and 18 to 34 are side B. That makes 35 entries, and page i is found at i and
// at 18 + i. The icons start out hidden.
void TestPrimingCatalogue::dockItems()
{
    Dock *dock = m_window->AdvSmoothDock1;
    QCOMPARE(dock->itemCount(), 35);
    QCOMPARE(dock->firstflaggeddockitem(), 17);
    for (int i = 0; i < 17; ++i) {
        for (int at : {i, 18 + i}) {
            QVERIFY2(!dock->isSeparator(at), qPrintable(QString::number(at)));
            QVERIFY2(!dock->itemVisible(at), qPrintable(QString::number(at)));
            QCOMPARE(dock->itemTag(at), kDockTags[i]);
            QVERIFY(!dock->itemImage(at).isNull());
        }
        // Both icons of a page lead to its group's page list.
        const int groupIndex = (kDockTags[i] & 0xFF) - 1;
        // The group number in the low byte counts from 1. For i = 16 the Tag is 262, its low byte
        // 6, and so the icon leads to group index 5, "Repetition".
        QCOMPARE(dock->itemObject(i), group(groupIndex));
        QCOMPARE(dock->itemObject(18 + i), group(groupIndex));
    }
    // The last icon of side A and the first of side B, on either side of the separator.
    QCOMPARE(dock->itemCaption(16), QStringLiteral("Repetition"));
    QCOMPARE(dock->itemCaption(18), QStringLiteral("Title"));
}

void TestPrimingCatalogue::filterLists()
{
    SmoothListBox *filter = m_window->MultiSearchPrimingsFilterAdvSmoothListBox1;
    SmoothListBox *keyword = m_window->PrimingFeatureKeywordAdvSmoothListBox1;
    QCOMPARE(filter->itemCount(), 61);
    QCOMPARE(filter->categoryCount(), 17);
    QCOMPARE(keyword->itemCount(), 51);
    QCOMPARE(keyword->categoryCount(), 17);
    for (int c = 0; c < 17; ++c) {
        // Category ids are the page Tags, so an item's category can be compared with the tag of
        // its check list further down.
        QCOMPARE(filter->categoryId(c), c + 1);
        QCOMPARE(keyword->categoryId(c), c + 1);
    }
    QCOMPARE(filter->categoryText(4), QStringLiteral("Text Position"));

    // The filter list mirrors the check items; the keyword list holds only the features.
    const QList<CheckList *> lists = checkLists();
    // Two separate positions: f moves with each check item, k only with features, because the
    // keyword list skips the other ten.
    int f = 0;
    int k = 0;
    for (CheckList *list : lists) {
        for (int i = 0; i < list->count(); ++i, ++f) {
            const int tag = CheckList::itemTag(list->item(i));
            QCOMPARE(filter->itemCaption(f), list->item(i)->text());
            QCOMPARE(filter->itemTag(f), tag);
            QCOMPARE(filter->itemCategory(f), list->tag());
            QVERIFY(filter->itemChecked(f));
            QVERIFY(filter->itemIconOnLeft(f));
            if (tag >> 8 != 1)
                continue;
            QCOMPARE(keyword->itemCaption(k), list->item(i)->text());
            // The keyword list stores the bare code without the 256: "Same family" is 307 in the
            // filter list and 51 here.
            QCOMPARE(keyword->itemTag(k), tag & 0xFF);
            QCOMPARE(keyword->itemCategory(k), list->tag());
            // The two lists start out opposite: the filter begins with all items ticked, the
            // keyword list with none.
            QVERIFY(!keyword->itemChecked(k));
            ++k;
        }
    }
    // Confirms that the loop walked both lists to their ends and that no entries are left over.
    QCOMPARE(f, 61);
    QCOMPARE(k, 51);
}

// Starts from a table larger than the empty one, so shrinking is tested too. The text in column 2,
// row 3 disappears with its row, but the one in column 1, row 0 lies within the new size and
// vanishes only if the remaining cells are cleared as well.
void TestPrimingCatalogue::resetGivesEmptyTable()
{
    kv::ui::StringGrid *grid = m_window->priminggrid;
    // A table left over from an earlier view, wider and longer than the empty one.
    grid->setColumnCount(14);
    grid->setRowCount(5);
    grid->setCell(2, 3, QStringLiteral("Heading"));
    grid->setCell(1, 0, QStringLiteral("Title/ Heading"));

    m_window->resetpriminggrid();

    QCOMPARE(grid->columnCount(), 12);
    QCOMPARE(grid->rowCount(), 1);
    const QStringList headers{QStringLiteral(""),          QStringLiteral("Type"), QStringLiteral("Subtype"),
                              QStringLiteral("Feature"),   QStringLiteral(""),     QStringLiteral("Node"),
                              QStringLiteral("Set Freq."), QStringLiteral("Set%"), QStringLiteral("All%"),
                              QStringLiteral("Norm%"),     QStringLiteral("LL"),   QStringLiteral("Bayes Factor")};
    for (int c = 0; c < 12; ++c) {
        // Headings are read from the model's horizontal header, so row 0 is an ordinary row here
        // and must be blank.
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        QVERIFY(grid->cellText(c, 0).isEmpty());
    }
    // Columns 0 and 4 are the two without a heading, and they have fixed narrow widths.
    QCOMPARE(grid->columnWidth(0), 5);
    QCOMPARE(grid->columnWidth(4), 10);
}

void TestPrimingCatalogue::checkChangeMarksTableStale_data()
{
    QTest::addColumn<int>("shownGroup");
    QTest::addColumn<bool>("emptied");
    // Changing a tick empties the table while a feature group is showing. While "Tables" itself is
    // showing, the contents stay.
    QTest::addRow("feature group showing") << 1 << true;
    QTest::addRow("first feature group showing") << 0 << true;
    QTest::addRow("table showing") << 6 << false;
}

void TestPrimingCatalogue::checkChangeMarksTableStale()
{
    QFETCH(int, shownGroup);
    QFETCH(bool, emptied);
    TForm5 *w = m_window.get();
    w->resetpriminggrid();
    // Stands in for a filled table: column 1 of row 0 is the cell whose emptiness the checks read.
    w->priminggrid->setCell(1, 0, QStringLiteral("Title/ Heading"));
    w->AdvPolyPager1->setActiveIndex(shownGroup);
    QCOMPARE(w->AdvPolyPager1->activeIndex(), shownGroup);

    QListWidgetItem *theme = itemByCaption(QStringLiteral("Theme"));
    // Changing the item in code takes the same route as a click, through the list's change signal,
    // so no mouse event is needed.
    theme->setCheckState(Qt::Unchecked);
    QCOMPARE(w->priminggrid->cellText(1, 0).isEmpty(), emptied);

    // Ticking it back changes the selection again; on a feature group it stays stale.
    w->priminggrid->setCell(1, 0, QStringLiteral("Title/ Heading"));
    theme->setCheckState(Qt::Checked);
    QCOMPARE(w->priminggrid->cellText(1, 0).isEmpty(), emptied);
    // The theme item is ticked again by now; going back to the first group restores the rest of
    // the shared state.
    w->AdvPolyPager1->setActiveIndex(0);
}

// Shows "Tables" while clicking, where a single changed tick would leave the table alone. The
// button has to tick all items and empty the table regardless.
void TestPrimingCatalogue::selectAllTicksEverything()
{
    TForm5 *w = m_window.get();
    for (const char *caption : {"Theme", "Noun", "Not repeated nearby"})
        itemByCaption(QString::fromLatin1(caption))->setCheckState(Qt::Unchecked);
    // Done after the items were unticked, so that the marker set next can only be removed by the
    // button.
    w->resetpriminggrid();
    w->priminggrid->setCell(1, 0, QStringLiteral("Title/ Heading"));
    w->AdvPolyPager1->setActiveIndex(6);

    w->SelectAllFeatures->click();

    for (QListWidgetItem *item : w->primingcheckboxlist)
        QVERIFY2(item->checkState() == Qt::Checked, qPrintable(item->text()));
    QVERIFY(w->priminggrid->cellText(1, 0).isEmpty());
    w->AdvPolyPager1->setActiveIndex(0);
}

void TestPrimingCatalogue::clearFeatureCounts_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("clearsets");
    QTest::addRow("side A, counts only") << Side::Left << false;
    QTest::addRow("side A with sets") << Side::Left << true;
    QTest::addRow("side B, counts only") << Side::Right << false;
    QTest::addRow("side B with sets") << Side::Right << true;
}

void TestPrimingCatalogue::clearFeatureCounts()
{
    QFETCH(Side, side);
    QFETCH(bool, clearsets);
    TForm5 *w = m_window.get();
    // The order matters for the index arithmetic below: three arrays for side A, then three for
    // side B, each time with the priming set last.
    featurearrayset *arrays[] = {&w->leftallfeatures,  &w->leftfilterfeatures,  &w->leftprimingset,
                                 &w->rightallfeatures, &w->rightfilterfeatures, &w->rightprimingset};
    for (featurearrayset *a : arrays) {
        // No element starts at zero, and the slot for the last feature code, 51, has a value of
        // its own. Clearing that stops one short is therefore noticed, as is an overwritten array
        // on the other side.
        a->fill(7);
        (*a)[51] = 9;
    }

    w->ClearFeatureCounts(side, clearsets);

    const int first = side == Side::Left ? 0 : 3;
    for (int i = 0; i < 6; ++i) {
        // Two arrays of the chosen side are cleared, and the third only with clearsets. Side B
        // with counts only gives first = 3, so indexes 3 and 4 are cleared while 5 keeps its
        // values.
        const bool cleared = i >= first && i < first + 2 + (clearsets ? 1 : 0);
        const featurearrayset &a = *arrays[i];
        const bool allZero = std::all_of(a.begin(), a.end(), [](int v) { return v == 0; });
        QVERIFY2(allZero == cleared, qPrintable(QString::number(i)));
        if (!cleared)
            QCOMPARE(a[51], 9);
    }
}

void TestPrimingCatalogue::hidingDockSide_data()
{
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("hide");
    QTest::addRow("hide side A") << Side::Left << true;
    QTest::addRow("hide side B") << Side::Right << true;
    // With hide false, no icon may disappear and neither update flag may be raised.
    QTest::addRow("side A not hidden") << Side::Left << false;
}

void TestPrimingCatalogue::hidingDockSide()
{
    QFETCH(Side, side);
    QFETCH(bool, hide);
    TForm5 *w = m_window.get();
    Dock *dock = w->AdvSmoothDock1;
    // Icons are hidden after the build, so they are shown first; otherwise a hidden icon would
    // prove nothing.
    for (int i = 0; i < dock->itemCount(); ++i)
        dock->setItemVisible(i, true);
    w->needprimingdockupdateleft = w->needprimingdockupdateright = false;

    w->updateprimingdock(side, hide);

    for (int i = 0; i < dock->itemCount(); ++i) {
        // Index 17 is the separator, which belongs to neither side.
        if (i == 17)
            continue;
        const bool onSide = side == Side::Left ? i < 17 : i > 17;
        // Hiding side A must hide 0 to 16 and leave 18 to 34 showing.
        QCOMPARE(dock->itemVisible(i), !(hide && onSide));
    }
    // Only the side that was actually hidden is marked as needing an update.
    QCOMPARE(w->needprimingdockupdateleft, hide && side == Side::Left);
    QCOMPARE(w->needprimingdockupdateright, hide && side == Side::Right);

    // Puts the icons back to hidden, the state dockItems() expects of the shared window.
    for (int i = 0; i < dock->itemCount(); ++i)
        if (i != 17)
            dock->setItemVisible(i, false);
}

void TestPrimingCatalogue::checkListSignalsRealChangesOnly()
{
    CheckList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy spy(&list, &CheckList::itemCheckChanged);
    QListWidgetItem *a = list.addCheckItem(QStringLiteral("a"), {}, 5, true);
    QListWidgetItem *b = list.addCheckItem(QStringLiteral("b"), {}, 6, false);
    QCOMPARE(spy.count(), 0); // adding is no change
    QCOMPARE(CheckList::itemTag(b), 6);

    // The item is ticked already, and the next two lines alter its text and another role. The
    // model may report these as item changes, but the list must not pass them on as changed ticks.
    a->setCheckState(Qt::Checked);
    a->setText(QStringLiteral("a2"));
    a->setData(Qt::UserRole, 7);
    QCOMPARE(spy.count(), 0);

    b->setCheckState(Qt::Checked);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QListWidgetItem *>(), b);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    // Writes through the model, as an item view's editing does, and must be reported just like a
    // change made on the item.
    list.model()->setData(list.model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<QListWidgetItem *>(), a);
    QCOMPARE(spy.at(1).at(1).toBool(), false);
}

void TestPrimingCatalogue::checkListWholeItemToggles()
{
    CheckList list;
    list.resize(200, 200);
    QListWidgetItem *on = list.addCheckItem(QStringLiteral("on"), {}, 0, false);
    // The last argument adds the item disabled.
    QListWidgetItem *off = list.addCheckItem(QStringLiteral("off"), {}, 0, false, false);
    list.show();
    // Item rectangles and mouse clicks need a list that has been laid out and is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy spy(&list, &CheckList::itemCheckChanged);

    const QRect onRect = list.visualItemRect(on);
    QCOMPARE(onRect.height(), CheckList::ItemHeight);
    // Far right of the item, away from the check box: still toggles, once per click.
    const QPoint farRight(onRect.right() - 5, onRect.center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, farRight);
    QCOMPARE(on->checkState(), Qt::Checked);
    // A click handled by both the check box and the whole-item logic would toggle twice and leave
    // the state as it was; a count of exactly 1 rules that out.
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, farRight);
    QCOMPARE(on->checkState(), Qt::Unchecked);
    QCOMPARE(spy.count(), 2);

    // A disabled item keeps its state.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(off).center());
    QCOMPARE(off->checkState(), Qt::Unchecked);
    QCOMPARE(spy.count(), 2);
}

void TestPrimingCatalogue::dockClickReportsCurrentIndex()
{
    Dock dock;
    dock.addSeparator();
    // Goes in at the separator's index, which is 0 at this point, so the separator moves to 1. The
    // next insertion at 0 pushes both along: early 0, late 1, separator 2.
    dock.insertItem(dock.firstflaggeddockitem(), QStringLiteral("late"), {}, 2);
    dock.insertItem(0, QStringLiteral("early"), {}, 1);
    QCOMPARE(dock.firstflaggeddockitem(), 2);
    // New items start hidden, so the one to be clicked has to be shown first.
    QVERIFY(!dock.itemVisible(0));
    dock.setItemVisible(1, true);
    QSignalSpy spy(&dock, &Dock::itemClicked);
    // The item inserted first has moved from index 0 to 1.
    static_cast<QToolButton *>(dock.itemWidget(1))->click();
    QCOMPARE(spy.count(), 1);
    // The index is the one at the time of the click, not the 0 at which the item was inserted. Its
    // Tag, 2, confirms that it is "late".
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(dock.itemTag(1), 2);
}

// Items are added out of order on purpose. Each must end up below its category's heading, in the
// order added within it, and an item whose category is unknown goes to the end.
void TestPrimingCatalogue::listBoxKeepsItemsUnderTheirCategory()
{
    SmoothListBox box;
    QAbstractItemModelTester tester(box.listWidget()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    box.addCategory(1, QStringLiteral("One"));
    box.addCategory(2, QStringLiteral("Two"));
    // A second category with an id in use is refused and the first is kept, as the count of 2
    // below confirms.
    QVERIFY(!box.addCategory(1, QStringLiteral("Again")));
    box.addItem(QStringLiteral("b1"), {}, 2, 21);
    box.addItem(QStringLiteral("a1"), {}, 1, 11);
    box.addItem(QStringLiteral("a2"), {}, 1, 12, true);
    box.addItem(QStringLiteral("loose"), {}, 9, 90);

    QCOMPARE(box.itemCount(), 4);
    QCOMPARE(box.categoryCount(), 2);
    // Two headings plus four items. The headings take up rows of the widget but are not counted by
    // itemCount() or by the item indexes.
    QCOMPARE(box.listWidget()->count(), 6);
    const QStringList order{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("b1"), QStringLiteral("loose")};
    const QList<int> categories{1, 1, 2, SmoothListBox::NoCategory};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(box.itemCaption(i), order[i]);
        QCOMPARE(box.itemCategory(i), categories[i]);
    }
    QVERIFY(box.itemChecked(1));
    QVERIFY(!box.itemChecked(0));
    // Headers are bold and cannot be picked.
    QListWidgetItem *header = box.listWidget()->item(0);
    QCOMPARE(header->text(), QStringLiteral("One"));
    QVERIFY(header->font().bold());
    QVERIFY(!(header->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(header->flags() & Qt::ItemIsUserCheckable));
}

// Creates the application object that the widgets need and runs the slots. The moc output follows
// because the class is declared in a .cpp file.
QTEST_MAIN(TestPrimingCatalogue)
#include "tst_primingcatalogue.moc"
