#pragma once

// The filter menu of the line views and the marking states of the two line grids, without
// widgets: which items the menu offers and where each command takes the state.

#include "KovarenGlobalTypesUnit1.h"

#include <QString>

#include <array>
#include <optional>

namespace kv::concordance {

inline constexpr int filtermenuitems = 13;

enum FilterMenuItem {
    fmiCheckboxes,
    fmiSearchInside,
    fmiSelectAllA,
    fmiSelectAllB,
    fmiClearSelectionA,
    fmiClearSelectionB,
    fmiInvertA,
    fmiInvertB,
    fmiFilterLeft,
    fmiFilterRight,
    fmiFilterBoth,
    fmiFilterAndCompare,
    fmiClearFilters,
};

// The caption and image an item is made with.
QString filtermenucaption(int item);
int filtermenuimage(int item);

struct FilterMenuOffer {
    std::array<bool, filtermenuitems> enabled{};
    // Item 0 as "Hide checkboxes" (true) or "Show checkboxes" (false); none: left as it was.
    std::optional<bool> hidecheckboxes;
};

// The items offered in a state; counts are the ticked lines of side A and side B.
FilterMenuOffer filtermenuoffer(TLinesFilterState state, bool twosided, int acount, int bcount);

// Item 0's caption and image.
QString checkboxescaption(bool hide);
int checkboxesimage(bool hide);

enum class FilterCommand { Checkboxes, FilterLeft, FilterRight, FilterBoth, FilterAndCompare, ClearFilters, ClearAll };

// The state a command leaves.
TLinesFilterState filtertransition(FilterCommand command, TLinesFilterState state, bool twosided);

// Search Inside, with the side it was restricted to: none when refused.
enum class SearchInsideSides { Both, LeftOnly, RightOnly };
std::optional<TLinesFilterState> searchinsidetransition(TLinesFilterState state, bool twosided,
                                                        SearchInsideSides sides);

// The Mark buttons of the feature filter: left marks side A, otherwise side B.
TLinesFilterState marktransition(TLinesFilterState state, bool left);

} // namespace kv::concordance
