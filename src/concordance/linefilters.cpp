/*
 * Decides what the filter menu offers and how the two line grids move between filter states. The
 * functions keep nothing between calls: a caller passes in the current TLinesFilterState and gets
 * back an offer, or the state to go to next. The offer and the transitions are separate switches
 * over the same states, so a change to one usually needs a matching change in the other. An empty
 * optional means two different things here: in an offer, the caption of item 0 stays as it is;
 * from searchinsidetransition, the search is refused.
 */
#include "linefilters.h"

#include <initializer_list>

namespace kv::concordance {

namespace {

// One menu entry. Its row in kItems is its FilterMenuItem value, so the rows must stay in the
// order of that enum.
struct ItemDef {
    const char *caption;
    int image;
};

// Captions keep their trailing blanks: they set the width of the menu.
constexpr std::array<ItemDef, filtermenuitems> kItems{{
    {"Show Checkboxes  ", 5},
    {"Search Inside...", 8},
    {"Select All (A)", 18},
    {"Select All (B)", 19},
    {"Clear Selection (A)", 24},
    {"Clear Selection (B)", 25},
    {"Invert Selection (A)  ", 4},
    {"Invert Selection (B)  ", 4},
    {"Filter Left (A)", 16},
    {"Filter Right (B)", 17},
    {"Filter Both (A&B)", 0},
    {"Filter and Compare       ", 2},
    {"Clear Filters", 1},
}};

// Items not listed keep their value, and since `enabled` starts all false, an item no call names
// stays disabled. Passing a count test as `on` makes an item depend on ticked lines.
void enable(FilterMenuOffer &o, std::initializer_list<int> items, bool on = true)
{
    for (int i : items)
        o.enabled[std::size_t(i)] = on;
}

} // namespace

QString filtermenucaption(int item)
{
    // Any index outside 0 to 12 gives an empty caption instead of reading past the table.
    return item >= 0 && item < filtermenuitems ? QString::fromLatin1(kItems[std::size_t(item)].caption) : QString();
}

int filtermenuimage(int item)
{
    return item >= 0 && item < filtermenuitems ? kItems[std::size_t(item)].image : -1;
}

QString checkboxescaption(bool hide)
{
    return hide ? QStringLiteral("Hide checkboxes") : QStringLiteral("Show checkboxes");
}

int checkboxesimage(bool hide)
{
    return hide ? 6 : 5;
}

FilterMenuOffer filtermenuoffer(TLinesFilterState state, bool twosided, int acount, int bcount)
{
    FilterMenuOffer o;
    const bool a = acount >= 1, b = bcount >= 1;
    switch (state) {
    case lfsUnfilteredNoCheckboxes:
        o.hidecheckboxes = false;
        enable(o, {fmiCheckboxes, fmiSearchInside});
        break;
    case lfsUnfiltered:
        o.hidecheckboxes = true;
        // The literals 0 to 7 are fmiCheckboxes to fmiInvertB. With acount 2 and bcount 0, these
        // eight and Filter Left are enabled and nothing else.
        if (twosided) {
            enable(o, {0, 1, 2, 3, 4, 5, 6, 7});
            enable(o, {fmiFilterLeft}, a);
            enable(o, {fmiFilterRight, fmiFilterBoth}, b);
        } else {
            enable(o, {fmiCheckboxes, fmiSearchInside, fmiSelectAllA, fmiClearSelectionA, fmiInvertA});
            enable(o, {fmiFilterLeft, fmiFilterAndCompare}, a);
        }
        break;
    case lfsLeftfiltered:
        if (twosided) {
            o.hidecheckboxes = true;
            enable(o, {fmiCheckboxes, fmiSearchInside, fmiSelectAllB, fmiClearSelectionB, fmiInvertB, fmiClearFilters});
            enable(o, {fmiFilterRight}, b);
        } else {
            // With one side, hidecheckboxes stays empty here, so item 0 keeps its last caption
            // while disabled.
            enable(o, {fmiFilterAndCompare, fmiClearFilters});
        }
        break;
    case lfsLeftFilteredRightNoCheckboxes:
        if (twosided) {
            o.hidecheckboxes = false;
            enable(o, {fmiCheckboxes, fmiSearchInside, fmiClearFilters});
        } else {
            enable(o, {fmiFilterAndCompare, fmiClearFilters});
        }
        break;
    case lfsRightfiltered:
        o.hidecheckboxes = true;
        enable(o, {fmiCheckboxes, fmiSearchInside, fmiSelectAllA, fmiClearSelectionA, fmiInvertA, fmiClearFilters});
        enable(o, {fmiFilterLeft}, a);
        break;
    case lfsRightfilteredLeftNoCheckboxes:
        o.hidecheckboxes = false;
        enable(o, {fmiCheckboxes, fmiSearchInside, fmiClearFilters});
        break;
    case lfsBothfiltered:
    case lfsComparemode:
        enable(o, {fmiClearFilters});
        break;
    }
    return o;
}

// Does not check whether the menu offers the command; a command that does not apply returns the
// state unchanged or its fixed target.
TLinesFilterState filtertransition(FilterCommand command, TLinesFilterState state, bool twosided)
{
    switch (command) {
    case FilterCommand::Checkboxes:
        switch (state) {
        case lfsUnfilteredNoCheckboxes:
            return lfsUnfiltered;
        case lfsUnfiltered:
            return lfsUnfilteredNoCheckboxes;
        case lfsLeftfiltered:
            // Only side B's checkboxes can toggle once side A is filtered, so without a side B the
            // command changes nothing.
            return twosided ? lfsLeftFilteredRightNoCheckboxes : state;
        case lfsLeftFilteredRightNoCheckboxes:
            return twosided ? lfsLeftfiltered : state;
        case lfsRightfiltered:
            return lfsRightfilteredLeftNoCheckboxes;
        case lfsRightfilteredLeftNoCheckboxes:
            return lfsRightfiltered;
        default:
            return state;
        }
    case FilterCommand::FilterLeft:
        // Filtering the second side while the first is filtered gives lfsBothfiltered; from other
        // states the result is the one-sided filter.
        return state == lfsRightfiltered ? lfsBothfiltered : lfsLeftfiltered;
    case FilterCommand::FilterRight:
        return state == lfsLeftfiltered ? lfsBothfiltered : lfsRightfiltered;
    case FilterCommand::FilterBoth:
        return lfsBothfiltered;
    case FilterCommand::FilterAndCompare:
        return lfsComparemode;
    case FilterCommand::ClearFilters:
        // Clearing the filters leaves the checkboxes showing, whereas ClearAll also takes them
        // away.
        return lfsUnfiltered;
    case FilterCommand::ClearAll:
        return lfsUnfilteredNoCheckboxes;
    }
    return state;
}

// Returning the unchanged state means the search goes ahead; only nullopt refuses it.
std::optional<TLinesFilterState> searchinsidetransition(TLinesFilterState state, bool twosided, SearchInsideSides sides)
{
    // With side A filtered and side B hidden there is nothing to search inside.
    if (!twosided && (state == lfsLeftfiltered || state == lfsLeftFilteredRightNoCheckboxes))
        return std::nullopt;
    switch (state) {
    case lfsUnfilteredNoCheckboxes:
        return lfsUnfiltered;
    case lfsLeftFilteredRightNoCheckboxes:
        // Side B's checkboxes come back only when the search was restricted to side B; with Both
        // or LeftOnly they stay hidden.
        return sides == SearchInsideSides::RightOnly ? lfsLeftfiltered : state;
    case lfsRightfilteredLeftNoCheckboxes:
        return sides == SearchInsideSides::LeftOnly ? lfsRightfiltered : state;
    case lfsBothfiltered:
    case lfsComparemode:
        return std::nullopt;
    default:
        return state;
    }
}

// Marking a side whose checkboxes are hidden brings them back, but marking the filtered side
// leaves the state alone: from lfsLeftFilteredRightNoCheckboxes, right gives lfsLeftfiltered and
// left changes nothing.
TLinesFilterState marktransition(TLinesFilterState state, bool left)
{
    switch (state) {
    case lfsUnfilteredNoCheckboxes:
        return lfsUnfiltered;
    case lfsLeftFilteredRightNoCheckboxes:
        return left ? state : lfsLeftfiltered;
    case lfsRightfilteredLeftNoCheckboxes:
        return left ? lfsRightfiltered : state;
    default:
        return state;
    }
}

} // namespace kv::concordance
