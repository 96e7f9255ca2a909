// Ticking lines, the filter menu and the filter states of the two line grids.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "linefilters.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/stickypopupmenu.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

using kv::Side;
using kv::dataset::DataSet;
namespace lc = kv::concordance;

namespace {

// 1 is a ticked line. The ticks are what the filter commands start from, and filtering moves them
// out of this field.
const QString kRating = QStringLiteral("user_rating");
// Holds the ticks a filter was built from: 1 is a line that was ticked at that moment. The plain
// filters show the lines with 1, and compare mode shows those with 0 on the right.
const QString kFilteredOut = QStringLiteral("filteredout");

DataSet &linetable(Side side)
{
    return side == Side::Right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
}

// Display updates held off while a command walks a side's rows.
class HeldControls {
public:
    // A table that is closed at this point is left alone for the whole life of the object, so
    // callers need not test for it.
    explicit HeldControls(DataSet &t) : m_t(t.isOpen() ? &t : nullptr)
    {
        if (m_t)
            m_t->disableControls();
    }
    ~HeldControls()
    {
        // Goes by the pointer and not by isOpen, so the disable is matched even when the table was
        // closed in between, as leavecomparemode does under clearlinefilters.
        if (m_t)
            m_t->enableControls();
    }
    // A copy would enable the controls a second time for one disable.
    HeldControls(const HeldControls &) = delete;
    HeldControls &operator=(const HeldControls &) = delete;

private:
    DataSet *m_t;
};

// Writes one field of the current row as an edit of its own. Code that changes two fields of a row
// does both between one edit and one post instead.
void setint(DataSet &t, const QString &field, int value)
{
    t.edit();
    t.fieldByName(field).setInteger(value);
    t.post();
}

// Walks every row of the current view and returns to the row that was current, when it is
// still there.
template <typename Fn> void eachrow(DataSet &t, Fn fn)
{
    // The function passed in must leave the current row where it is, since next() goes on from
    // there. Under an active filter only the rows shown are visited.
    const auto current = t.bookmark();
    for (t.first(); !t.eof(); t.next())
        fn();
    if (current.isValid() && t.bookmarkValid(current))
        t.gotoBookmark(current);
}

} // namespace

// isHidden is true only for a panel hidden on purpose, so the answer stays right while another
// page covers the panel. Before the panel exists the answer is false.
bool Form5ConcordancePart::linestwosided() const
{
    return KWICViewRightPanel && !KWICViewRightPanel->isHidden();
}

void Form5ConcordancePart::setupfiltermenu()
{
    FiltersAdvStickyPopupMenu = new kv::ui::StickyPopupMenu(this);
    FiltersAdvStickyPopupMenu->setObjectName(QStringLiteral("FiltersAdvStickyPopupMenu"));
    FiltersAdvStickyPopupMenu->setItemIconSize(QSize(32, 32));
    // Items are added in the order of their numbers, so the index that itemClicked reports can be
    // compared with the fmi constants.
    for (int i = 0; i < lc::filtermenuitems; ++i)
        FiltersAdvStickyPopupMenu->addItem(lc::filtermenucaption(i), lc::filtermenuimage(i), true);
    connect(FiltersAdvStickyPopupMenu, &kv::ui::StickyPopupMenu::itemClicked, this,
            kv::system::guard("FiltersAdvStickyPopupMenuItemClick",
                              [this](int item) { FiltersAdvStickyPopupMenuItemClick(item); }));
    connect(FiltersAdvStickyPopupMenu, &kv::ui::StickyPopupMenu::menuShown, this,
            kv::system::guard("FiltersAdvStickyPopupMenuMenuShow", [this] { FiltersAdvStickyPopupMenuMenuShow(); }));
    connect(FiltersAdvStickyPopupMenu, &kv::ui::StickyPopupMenu::menuHidden, this,
            kv::system::guard("FiltersAdvStickyPopupMenuMenuHide", [this] { FiltersAdvStickyPopupMenuMenuHide(); }));
    connect(FilterAdvGlowButton, &QPushButton::clicked, this,
            kv::system::guard("FilterAdvGlowButtonClick", [this] { FilterAdvGlowButtonClick(); }));
}

// Opens the menu with its items set for the present state. A click toggles the button first, so an
// unchecked button here means that the click released it, and no menu is opened.
void Form5ConcordancePart::FilterAdvGlowButtonClick()
{
    if (!FilterAdvGlowButton->isChecked())
        return;
    kv::ui::StickyPopupMenu *menu = FiltersAdvStickyPopupMenu;
    if (Form7) // the icon form comes after the layout
        menu->setImages(&Form7->Size32ImageList1);
    // What is offered depends on the mode, on whether two sides show and on both tick counts. The
    // commands that change ticks therefore update the counts before they end.
    const lc::FilterMenuOffer offer =
        lc::filtermenuoffer(filtermode, linestwosided(), leftnumberselected, rightnumberselected);
    // When the offer says which way the check box item goes, caption and image follow it. When it
    // does not, the caption of the last time stays and the image is chosen from that caption
    // below.
    if (offer.hidecheckboxes) {
        menu->setItemCaption(lc::fmiCheckboxes, lc::checkboxescaption(*offer.hidecheckboxes));
        menu->setItemImage(lc::fmiCheckboxes, lc::checkboxesimage(*offer.hidecheckboxes));
    }
    for (int i = 0; i < lc::filtermenuitems; ++i) {
        const bool on = offer.enabled[std::size_t(i)];
        menu->setItemEnabled(i, on);
        // Image -1 takes the picture off a disabled item. The check box item is handled apart
        // because its picture changes with its caption.
        if (i != lc::fmiCheckboxes)
            menu->setItemImage(i, on ? lc::filtermenuimage(i) : -1);
        else if (!on)
            menu->setItemImage(i, -1);
        else if (!offer.hidecheckboxes)
            menu->setItemImage(i, lc::checkboxesimage(menu->itemCaption(i) == lc::checkboxescaption(true)));
    }
    // Under the button, kept 10 pixels inside the screen's right edge.
    QPoint at = FilterAdvGlowButton->mapToGlobal(QPoint(0, 0));
    // The captions may have changed since the last opening, so the menu is sized again before its
    // width is used.
    menu->adjustSize();
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const int screenwidth = screen ? screen->geometry().width() : 0;
    // On a screen 1920 wide, a menu of 300 at x 1700 would end at 2000, beyond 1910, and so is
    // moved to x 1610.
    if (screen && at.x() + menu->width() > screenwidth - 10)
        at.setX(screenwidth - menu->width() - 10);
    at.ry() += FilterAdvGlowButton->height();
    menu->popupat(at);
}

// The button follows the menu and not the click, so it is also released when the menu closes in
// some other way.
void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuShow()
{
    FilterAdvGlowButton->setChecked(true);
}

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuHide()
{
    FilterAdvGlowButton->setChecked(false);
}

// Sends each item to its handler. Select and clear of one side share a handler, as do the four
// filter commands, and these get the item number to tell which was meant. Unknown numbers do
// nothing.
void Form5ConcordancePart::FiltersAdvStickyPopupMenuItemClick(int item)
{
    switch (item) {
    case lc::fmiCheckboxes:
        FiltersAdvStickyPopupMenuMenuItems0Click();
        break;
    case lc::fmiSearchInside:
        FiltersAdvStickyPopupMenuMenuItems1Click();
        break;
    case lc::fmiSelectAllA:
    case lc::fmiClearSelectionA:
        FiltersAdvStickyPopupMenuMenuItems2Click(item);
        break;
    case lc::fmiSelectAllB:
    case lc::fmiClearSelectionB:
        FiltersAdvStickyPopupMenuMenuItems3Click(item);
        break;
    case lc::fmiInvertA:
        FiltersAdvStickyPopupMenuMenuItems4Click();
        break;
    case lc::fmiInvertB:
        FiltersAdvStickyPopupMenuMenuItems5Click();
        break;
    case lc::fmiFilterLeft:
    case lc::fmiFilterRight:
    case lc::fmiFilterBoth:
    case lc::fmiFilterAndCompare:
        FiltersAdvStickyPopupMenuMenuItems6Click(item);
        break;
    case lc::fmiClearFilters:
        FiltersAdvStickyPopupMenuMenuItems10Click();
        break;
    default:
        break;
    }
}

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems0Click()
{
    // The old mode is needed after the change: only the step from it to the new mode tells which
    // side has just lost its check boxes.
    const TLinesFilterState s = filtermode;
    filtermode = lc::filtertransition(lc::FilterCommand::Checkboxes, s, linestwosided());
    // Ticks on a side whose check boxes go away are cleared, so no line stays selected without a
    // visible mark. A side that was filtered already had no boxes and is not touched.
    if (s == lfsUnfiltered && filtermode == lfsUnfilteredNoCheckboxes) {
        clearleftlineselection();
        clearrightlineselection();
    } else if (s == lfsLeftfiltered && filtermode == lfsLeftFilteredRightNoCheckboxes) {
        clearrightlineselection();
    } else if (s == lfsRightfiltered && filtermode == lfsRightfilteredLeftNoCheckboxes) {
        clearleftlineselection();
    }
    leftnumberselected = 0;
    rightnumberselected = 0;
    recountmarkedlines();
    layoutresultgrids();
}

namespace {

// Clears the ticks of the rows in the current view; rows hidden by a filter are not visited. Rows
// already at 0 are not written.
void clearmarks(DataSet &t)
{
    if (!t.isOpen())
        return;
    HeldControls held(t);
    eachrow(t, [&t] {
        if (t.fieldByName(kRating).asInteger() != 0)
            setint(t, kRating, 0);
    });
}

} // namespace

void Form5ConcordancePart::clearleftlineselection()
{
    clearmarks(linetable(Side::Left));
}

void Form5ConcordancePart::clearrightlineselection()
{
    clearmarks(linetable(Side::Right));
}

// Ticks or unticks the rows in one side's view, then renews counts and layout. A closed table
// makes it return without either.
void Form5ConcordancePart::markalllines(Side side, bool selectall)
{
    DataSet &t = linetable(side);
    if (!t.isOpen())
        return;
    {
        // The block ends here on purpose: display updates are on again before the recount and the
        // layout.
        HeldControls held(t);
        eachrow(t, [&t, selectall] {
            // Only rows in the opposite state are written: selecting looks for 0 and writes 1,
            // clearing looks for 1 and writes 0.
            if (t.fieldByName(kRating).asInteger() == (selectall ? 0 : 1))
                setint(t, kRating, selectall ? 1 : 0);
        });
    }
    recountmarkedlines();
    layoutresultgrids();
}

// The item number decides the direction: the select item ticks, and the clear item, the only other
// one sent here, unticks.
void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems2Click(int item)
{
    markalllines(Side::Left, item == lc::fmiSelectAllA);
}

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems3Click(int item)
{
    markalllines(Side::Right, item == lc::fmiSelectAllB);
}

namespace {

// Writes each row of the view, since each one changes. A rating other than 0 becomes 0, and 0
// becomes 1.
void invert(DataSet &t)
{
    HeldControls held(t);
    eachrow(t, [&t] { setint(t, kRating, t.fieldByName(kRating).asInteger() != 0 ? 0 : 1); });
}

} // namespace

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems4Click()
{
    if (DataSet &t = linetable(Side::Left); t.isOpen())
        invert(t);
    recountmarkedlines();
    layoutresultgrids();
}

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems5Click()
{
    // The right table can be open while its panel is hidden. Its ticks are then left as they are,
    // because nobody would see the change.
    if (DataSet &t = linetable(Side::Right); t.isOpen() && linestwosided())
        invert(t);
    recountmarkedlines();
    layoutresultgrids();
}

namespace {

// Shows the lines an expression picks; with copyticks the ticks move into filteredout first.
void filterside(DataSet &t, const QString &expression, bool copyticks)
{
    HeldControls held(t);
    // The old filter goes first, so that the walk reaches all rows. Rows it left hidden would keep
    // their old filteredout value and come up wrongly under the new expression.
    t.setFiltered(false);
    t.first();
    if (copyticks)
        for (; !t.eof(); t.next()) {
            const int rating = t.fieldByName(kRating).asInteger();
            // A line that never had a mark holds no value, which no expression picks.
            const kv::dataset::Field moved = t.fieldByName(kFilteredOut);
            // Only a row with 0 in both fields is skipped. A row with 1 in both still needs its
            // rating cleared, and one with no filteredout value needs a real 0. A newly ticked row
            // goes from rating 1 and no value to rating 0 and filteredout 1.
            if (!moved.isNull() && moved.asInteger() == rating && rating == 0)
                continue;
            t.edit();
            t.fieldByName(kFilteredOut).setInteger(rating);
            t.fieldByName(kRating).setInteger(0);
            t.post();
        }
    // The ticks have been moved by now, and the expression reads filteredout only. Going to the
    // first row makes a shown line current.
    t.setFilter(expression);
    t.setFiltered(true);
    t.first();
}

} // namespace

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems6Click(int item)
{
    TForm5 &w = form();
    // Kept because filtermode changes below, while the tests further down ask whether the left
    // side was filtered before this command.
    const TLinesFilterState s = filtermode;
    const bool left = item == lc::fmiFilterLeft, right = item == lc::fmiFilterRight, both = item == lc::fmiFilterBoth,
               compare = item == lc::fmiFilterAndCompare;
    // In compare mode the sides split one set of lines. With 2 of 5 lines ticked, the left shows
    // those 2 and the right the other 3.
    const QString expression = compare ? QStringLiteral("filteredout=0") : QStringLiteral("filteredout=1");
    if (compare) {
        // Side B has to hold the copied lines and the compare layout has to be up before either
        // side is filtered. In compare mode already, this preparation is not repeated.
        if (s != lfsComparemode) {
            swapleftrightresults(false);
            w.needprimingdockupdateright = true;
            w.updateprimingdock(Side::Right, false);
            filtermode = lfsComparemode;
            needresizeorredraw = true;
            setcomparelayout(false);
        }
    } else {
        const auto command = left    ? lc::FilterCommand::FilterLeft
                             : right ? lc::FilterCommand::FilterRight
                                     : lc::FilterCommand::FilterBoth;
        // Plain filters take their next mode from the transition table, worked out from the old
        // mode and the number of sides.
        filtermode = lc::filtertransition(command, s, linestwosided());
    }
    const bool afiltered = s == lfsLeftfiltered || s == lfsLeftFilteredRightNoCheckboxes;
    // A left side that is already filtered is left out: its ratings are 0 by now, and moving them
    // again would overwrite filteredout and lose the selection. Without a tick there is nothing to
    // show, so no filter is set.
    if ((left || both || compare) && !afiltered && linetable(Side::Left).isOpen() && leftnumberselected > 0) {
        filterside(linetable(Side::Left), QStringLiteral("filteredout=1"), true);
        // The feature counts are taken again once the filter is on.
        form().recountfilteredfeatures(Side::Left);
    }
    // Compare needs no tick on the right, because that side shows the lines that were not picked.
    if ((right || both || compare) && linestwosided() && linetable(Side::Right).isOpen() &&
        (rightnumberselected >= 1 || compare)) {
        // Side B copied from an already filtered side A carries its filteredout values.
        filterside(linetable(Side::Right), expression, !(compare && afiltered));
        form().recountfilteredfeatures(Side::Right);
    }
    recountmarkedlines();
    layoutresultgrids();
}

// Takes the filters off and gives the lines their ticks back, ending in the mode that shows check
// boxes on both sides.
void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems10Click()
{
    const TLinesFilterState s = filtermode;
    auto unfilter = [this](Side side) {
        DataSet &t = linetable(side);
        if (!t.isOpen())
            return;
        // The current row is noted while the filter is still on, and the filter is taken off
        // before the walk so that hidden rows are restored too.
        HeldControls held(t);
        const auto current = t.bookmark();
        t.setFiltered(false);
        // The lines that were filtered in are ticked again.
        for (t.first(); !t.eof(); t.next()) {
            // Here filterside is undone: filteredout 1 with rating 0 gives rating 1. filteredout
            // keeps its value, as the next filter run writes it again from the ticks.
            const int moved = t.fieldByName(kFilteredOut).asInteger();
            if (t.fieldByName(kRating).asInteger() != moved)
                setint(t, kRating, moved);
        }
        // Tallied after the filter is off, so the features of all lines count again.
        form().tallylinefeatures(side);
        if (current.isValid() && t.bookmarkValid(current))
            t.gotoBookmark(current);
    };
    // Hiding the other side's check boxes leaves this side filtered: 3 and 5 count too.
    if (s == lfsLeftfiltered || s == lfsLeftFilteredRightNoCheckboxes || s == lfsBothfiltered || s == lfsComparemode)
        unfilter(Side::Left);
    if (s == lfsRightfiltered || s == lfsRightfilteredLeftNoCheckboxes || s == lfsBothfiltered || s == lfsComparemode)
        unfilter(Side::Right);
    // Comes after the unfiltering because it closes the right table.
    if (s == lfsComparemode)
        leavecomparemode();
    filtermode = lfsUnfiltered;
    recountmarkedlines();
    layoutresultgrids();
}

// Drops the copied lines on the right and brings the normal layout back. It does not set
// filtermode; both callers do that afterwards.
void Form5ConcordancePart::leavecomparemode()
{
    if (DataSet &t = linetable(Side::Right); t.isOpen())
        t.close();
    form().ClearFeatureCounts(Side::Right, false);
    setcomparelayout(true);
}

// The full reset: filters and ticks are both dropped and the check boxes go, whereas the menu's
// clear command restores the ticks. Both load-more buttons run it before they ask for lines.
void Form5ConcordancePart::clearlinefilters()
{
    const TLinesFilterState s = filtermode;
    DataSet &left = linetable(Side::Left);
    DataSet &right = linetable(Side::Right);
    {
        // Both sides are held for the whole reset, including the tallies, and are released before
        // the recount.
        HeldControls heldleft(left);
        HeldControls heldright(right);
        auto clearside = [](DataSet &t) {
            // As in the other walks, the filter is lifted first so that hidden rows are cleared as
            // well.
            t.setFiltered(false);
            for (t.first(); !t.eof(); t.next()) {
                // A row that was filtered in gets both fields cleared in one edit. For other rows
                // only a set rating needs a write.
                if (t.fieldByName(kFilteredOut).asInteger() > 0) {
                    t.edit();
                    t.fieldByName(kFilteredOut).setInteger(0);
                    t.fieldByName(kRating).setInteger(0);
                    t.post();
                } else if (t.fieldByName(kRating).asInteger() > 0) {
                    setint(t, kRating, 0);
                }
            }
            t.first();
        };
        if (left.isOpen() && (s == lfsLeftfiltered || s == lfsLeftFilteredRightNoCheckboxes || s == lfsBothfiltered ||
                              s == lfsComparemode))
            clearside(left);
        if (right.isOpen() && (s == lfsRightfiltered || s == lfsRightfilteredLeftNoCheckboxes || s == lfsBothfiltered ||
                               s == lfsComparemode))
            clearside(right);
        // What remains are ticks on sides that were not filtered. In the unfiltered mode both may
        // have them; with one side filtered, only the other can.
        if (s == lfsComparemode) {
            leavecomparemode();
        } else if (s == lfsUnfiltered) {
            clearleftlineselection();
            clearrightlineselection();
        } else if (s == lfsLeftfiltered && right.isOpen()) {
            clearrightlineselection();
        } else if (s == lfsRightfiltered && right.isOpen()) {
            clearleftlineselection();
        }
        // Set before the recount, so whatever redraws the grids from here on finds the mode
        // without check boxes.
        filtermode = lfsUnfilteredNoCheckboxes;
        form().tallylinefeatures(Side::Left);
        form().tallylinefeatures(Side::Right);
    }
    recountmarkedlines();
    if (DBAdvGrid1)
        DBAdvGrid1->viewport()->update();
    if (DBAdvGrid2)
        DBAdvGrid2->viewport()->update();
}

// Takes both counts from the rows of the current views. Commands that edit ratings or change a
// filter call it so that the menu offers the right items.
void Form5ConcordancePart::recountmarkedlines()
{
    countmarkedlines(Side::Left);
    countmarkedlines(Side::Right);
}
