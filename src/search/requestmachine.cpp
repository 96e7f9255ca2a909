/*
 * Decides what a search request does next by looking it up in a constant table. A caller hands
 * nextrequest the current state, a set of flags and the event; requestrow scans kRows from the
 * top, and the first row whose event, state and condition fit supplies the action and the next
 * state. Nothing is run or stored here, so the caller has to perform the action and keep the new
 * state. kSides tells which side a step works on, and moreresultssideskipped uses it to judge
 * whether a side is passed over. Row order in kRows carries meaning.
 */
#include "requestmachine.h"

#include <array>

namespace kv::search {

namespace {

using C = RequestCondition;
using A = RequestAction;
using E = RequestEvent;
// An empty state fits whatever state is current. The two such rows at the head of kRows test
// StepFailed before RequestOut, so a failed step ends the flow even with a worker out, and both
// precede the rows of single states, so no step starts on a tick while either flag is set. The one
// for GetMore on CardsBuilt must stay below the row of
// lsmMainSearchTabLeftStep6BuildingCardDisplay11: above it, side A would move to
// lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, whose rows can start side A's fetch again.
constexpr std::optional<TLastSearchMode> anystate;
// An empty next state makes nextrequest return the state it was given. The Wait row needs this
// because it fits every state: a fixed next state there would lose the flow's place while the
// worker is out.
constexpr std::optional<TLastSearchMode> stays;

// clang-format off
constexpr std::array kRows{
    // A tick never runs a step while a worker is out; a step that raised ends the flow once.
    RequestRow{anystate, C::StepFailed, A::EndOnError, lsmDoingNothing0},
    RequestRow{anystate, C::RequestOut, A::Wait, stays},

    // Split the words and send them to the term check.
    RequestRow{lsmMainSearchTabLeftStep1Go1, C::QueryRejected, A::RejectQuery, lsmDoingNothing0},
    RequestRow{lsmMainSearchTabLeftStep1Go1, C::Always, A::CheckTerms, lsmMainSearchTabLeftStep2CheckSearchTerm3},
    RequestRow{lsmMainSearchTabRightStep1Go2, C::QueryRejected, A::RejectQuery, lsmDoingNothing0},
    RequestRow{lsmMainSearchTabRightStep1Go2, C::Always, A::CheckTerms, lsmMainSearchTabRightStep2CheckSearchTerm4},
    RequestRow{lsmCompareCorpusTabStep1Go41, C::QueryRejected, A::RejectQuery, lsmDoingNothing0},
    RequestRow{lsmCompareCorpusTabStep1Go41, C::Always, A::CheckTerms, lsmCompareCorpusTabStep2CheckSearchTerm44},

    // The concordance request of a side; side B goes on with side A, side A ends the flow.
    RequestRow{lsmMainSearchTabRightStep3SearchTermChecked6, C::NoCommand, A::None, lsmMainSearchTabLeftStep3SearchTermChecked5},
    RequestRow{lsmMainSearchTabRightStep3SearchTermChecked6, C::AlreadyShown, A::ReuseLines, lsmMainSearchTabLeftStep3SearchTermChecked5},
    RequestRow{lsmMainSearchTabRightStep3SearchTermChecked6, C::InCache, A::LinesFromCache, lsmMainSearchTabRightStep5AllConcDataRetrieved10},
    RequestRow{lsmMainSearchTabRightStep3SearchTermChecked6, C::Always, A::RequestLines, lsmMainSearchTabRightStep4RequestingConcData8},
    RequestRow{lsmCompareCorpusTabStep3SearchTermChecked46, C::NoCommand, A::None, lsmMainSearchTabLeftStep3SearchTermChecked5},
    RequestRow{lsmCompareCorpusTabStep3SearchTermChecked46, C::AlreadyShown, A::ReuseLines, lsmMainSearchTabLeftStep3SearchTermChecked5},
    RequestRow{lsmCompareCorpusTabStep3SearchTermChecked46, C::InCache, A::LinesFromCache, lsmMainSearchTabRightStep5AllConcDataRetrieved10},
    RequestRow{lsmCompareCorpusTabStep3SearchTermChecked46, C::Always, A::RequestLines, lsmMainSearchTabRightStep4RequestingConcData8},
    RequestRow{lsmMainSearchTabLeftStep3SearchTermChecked5, C::NoCommand, A::FinishSearch, lsmDoingNothing0},
    RequestRow{lsmMainSearchTabLeftStep3SearchTermChecked5, C::AlreadyShown, A::ReuseLines, lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17},
    RequestRow{lsmMainSearchTabLeftStep3SearchTermChecked5, C::InCache, A::LinesFromCache, lsmMainSearchTabLeftStep5AllConcDataRetrieved9},
    RequestRow{lsmMainSearchTabLeftStep3SearchTermChecked5, C::Always, A::RequestLines, lsmMainSearchTabLeftStep4RequestingConcData7},

    // Card build of the lines that arrived, or of a history record replayed onto a side.
    RequestRow{lsmMainSearchTabRightStep5AllConcDataRetrieved10, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmMainSearchTabRightStep5AllConcDataRetrieved10, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmMainSearchTabRightStep5AllConcDataRetrieved10, C::Always, A::BuildCards, lsmMainSearchTabRightStep6BuildingCardDisplay12},
    RequestRow{lsmMainSearchTabLeftStep5AllConcDataRetrieved9, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmMainSearchTabLeftStep5AllConcDataRetrieved9, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmMainSearchTabLeftStep5AllConcDataRetrieved9, C::Always, A::BuildCards, lsmMainSearchTabLeftStep6BuildingCardDisplay11},
    RequestRow{lsmHistoryTabMainSearchSendToRightStep1Go20, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmHistoryTabMainSearchSendToRightStep1Go20, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmHistoryTabMainSearchSendToRightStep1Go20, C::Always, A::BuildCards, lsmHistoryTabMainSearchSendToRightStep2Build222},
    RequestRow{lsmHistoryTabMultiSearchSendToRightStep1Go83, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmHistoryTabMultiSearchSendToRightStep1Go83, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmHistoryTabMultiSearchSendToRightStep1Go83, C::Always, A::BuildCards, lsmHistoryTabMultiSearchSendToRightStep2Collect84},
    RequestRow{lsmHistoryTabWordListSearchSendToRightStep1Go77, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmHistoryTabWordListSearchSendToRightStep1Go77, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmHistoryTabWordListSearchSendToRightStep1Go77, C::Always, A::BuildCards, lsmHistoryTabWordListSearchSendToRightStep2Collect78},
    RequestRow{lsmHistoryTabMultiSearchSendtoLeftStep1Go54, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmHistoryTabMultiSearchSendtoLeftStep1Go54, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmHistoryTabMultiSearchSendtoLeftStep1Go54, C::Always, A::BuildCards, lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60},
    RequestRow{lsmHistoryTabWordListSearchSendtoLeftStep1Go58, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmHistoryTabWordListSearchSendtoLeftStep1Go58, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmHistoryTabWordListSearchSendtoLeftStep1Go58, C::Always, A::BuildCards, lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60},

    // Display of a built side.
    RequestRow{lsmMainSearchTabLeftStep7CardDisplayCompleted13, C::Always, A::ShowSideAndFinish, lsmDoingNothing0},
    RequestRow{lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80, C::Always, A::ShowSideAndFinish, lsmDoingNothing0},
    RequestRow{lsmMainSearchTabRightStep7CardDisplayCompleted14, C::Always, A::ShowSide, lsmMainSearchTabLeftStep3SearchTermChecked5},
    RequestRow{lsmHistoryTabMultiSearchSendToRightStep3Collected85, C::Always, A::ShowSideAndFinish, lsmDoingNothing0},
    RequestRow{lsmHistoryTabMainSearchSendtoRightStep3Completed224, C::Always, A::ShowSideAndFinish, lsmDoingNothing0},
    RequestRow{lsmHistoryTabWordListSearchSendToRightStep3Collected79, C::Always, A::ShowSideAndFinish, lsmDoingNothing0},

    // Load more lines of a side from where its lines end.
    RequestRow{lsmResultsTabLoadMoreLeftStep1RequestingConcData15, C::InCache, A::LoadMore, lsmMainSearchTabLeftStep4RequestingConcData7},
    RequestRow{lsmResultsTabLoadMoreLeftStep1RequestingConcData15, C::Always, A::None, lsmDoingNothing0},
    RequestRow{lsmResultsTabLoadMoreRightStep1RequestingConcData16, C::InCache, A::LoadMore, lsmMainSearchTabRightStep4RequestingConcData8},
    RequestRow{lsmResultsTabLoadMoreRightStep1RequestingConcData16, C::Always, A::None, lsmDoingNothing0},

    // The end of a flow: its results page, and why there is nothing when there is nothing.
    RequestRow{lsmZeroResults99, C::Always, A::EndFlow, lsmDoingNothing0},
    RequestRow{lsmNoMoreResults19, C::Always, A::EndFlow, lsmDoingNothing0},
    RequestRow{lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17, C::Always, A::EndFlow, lsmDoingNothing0},
    RequestRow{lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, C::GetMoreCollocations, A::ClearClouds, lsm1CollocationsTabGetMoreCollocationsStep2Collected30},
    RequestRow{lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, C::GetMoreAssociates, A::ClearClouds, lsm1AssocoatesTabGetMoreAssociatesStep2Collected33},
    RequestRow{lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, C::Always, A::EndFlow, lsmDoingNothing0},

    // More collocations (24, 25) and more key associates (26, 27): side B first, then side A,
    // each from its own history record.
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep1Go31, C::SideSkipped, A::None, lsm1CollocationsTabGetMoreCollocationsStep2Collected30},
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep1Go31, C::InCache, A::MoreResults, lsmMainSearchTabRightStep4RequestingConcData8},
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep1Go31, C::Always, A::None, lsmDoingNothing0},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep1Go32, C::SideSkipped, A::None, lsm1AssocoatesTabGetMoreAssociatesStep2Collected33},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep1Go32, C::InCache, A::MoreResults, lsmMainSearchTabRightStep4RequestingConcData8},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep1Go32, C::Always, A::None, lsmDoingNothing0},
    // Side A; with nothing to fetch the flow still ends on its page, never on the Wait page.
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep2Collected30, C::SideSkipped, A::EndMoreResults, lsmDoingNothing0},
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep2Collected30, C::InCache, A::MoreResults, lsmMainSearchTabLeftStep4RequestingConcData7},
    RequestRow{lsm1CollocationsTabGetMoreCollocationsStep2Collected30, C::Always, A::EndMoreResults, lsmDoingNothing0},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep2Collected33, C::SideSkipped, A::EndMoreResults, lsmDoingNothing0},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep2Collected33, C::InCache, A::MoreResults, lsmMainSearchTabLeftStep4RequestingConcData7},
    RequestRow{lsm1AssocoatesTabGetMoreAssociatesStep2Collected33, C::Always, A::EndMoreResults, lsmDoingNothing0},

    // The DIY corpus compared with an online corpus: the online lines on side B, then the DIY
    // corpus's own lines on side A.
    RequestRow{lsmDIYCompareWithOnlineCorpusStep1Go, C::QueryRejected, A::RejectQuery, lsmDoingNothing0},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep1Go, C::Always, A::CheckTerms, lsmDIYCompareWithOnlineCorpusStep2Lookup},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep3Request, C::AlreadyShown, A::ReuseLinesForCards, lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep3Request, C::InCache, A::LinesFromCache, lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep3Request, C::Always, A::RequestLines, lsmDIYCompareWithOnlineCorpusStep4RequestingConcData},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep7Readyforlocal, C::Always, A::ShowSideAndCompareDIY, lsmDoingNothing0},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal, C::Always, A::ShowSideAndCompareDIY, lsmDoingNothing0},

    // Card build of the lines a multiple search, a word list or the DIY comparison brought.
    RequestRow{lsmResearchToolsWordlistSearchLeftStep2Collected588, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmResearchToolsWordlistSearchLeftStep2Collected588, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmResearchToolsWordlistSearchLeftStep2Collected588, C::Always, A::BuildCards, lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60},
    RequestRow{lsmResearchToolsWordlistSearchRightStep2Collected777, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmResearchToolsWordlistSearchRightStep2Collected777, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmResearchToolsWordlistSearchRightStep2Collected777, C::Always, A::BuildCards, lsmHistoryTabWordListSearchSendToRightStep2Collect78},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, C::Always, A::BuildCards, lsmDIYCompareWithOnlineCorpusStep6BuildingResults},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, C::NoLinesAfterGetMore, A::None, lsmNoMoreResults19},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, C::NoLines, A::None, lsmZeroResults99},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, C::Always, A::BuildCards, lsmDIYMultiSearchCompareWithOnlineCorpusStep4Building},

    // Research launches: multiple searches (the DIY boxes' one goes on to side B) and word lists.
    RequestRow{lsmResearchToolsMultiSearchLeftStep1Go51, C::Always, A::LaunchMultiSearch, lsmResearchToolsMultiSearchLeftStep2Request52},
    RequestRow{lsmResearchToolsMultiSearchRightStep1Go81, C::Always, A::LaunchMultiSearch, lsmResearchToolsMultiSearchRightStep2Request82},
    RequestRow{lsmResearchToolsMultiSearchFrequencies53, C::Always, A::LaunchMultiSearch, lsmResearchToolsMultiSearchLeftStep2Request52},
    RequestRow{lsmResearchToolsMultiSearchPlots, C::Always, A::LaunchMultiSearch, lsmResearchToolsMultiSearchLeftStep2Request52},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go, C::Always, A::LaunchMultiSearch, lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect},
    RequestRow{lsmResearchToolsWordlistSearchLeftStep1Go55, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchLeftStep2Collect56},
    RequestRow{lsmResearchToolsWordlistSearchRightStep1Go75, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchRightStep2Collect76},
    RequestRow{lsmResearchToolsWordlistFrequenciesAllGo59, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchLeftStep2Collect56},
    RequestRow{lsmResearchToolsWordlistFrequenciesOneGo57, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchLeftStep2Collect56},
    RequestRow{lsmResearchToolsWordlistFrequenciesforCorpusOneGo577, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchLeftStep2Collect56},
    RequestRow{lsmResearchToolsWordlistPlotsGo, C::Always, A::LaunchWordlist, lsmResearchToolsWordlistSearchLeftStep2Collect56},

    // A worker's answer moves on only the state that waits for it.
    RequestRow{lsmMainSearchTabLeftStep2CheckSearchTerm3, C::Always, A::None, lsmMainSearchTabLeftStep3SearchTermChecked5, E::TermsChecked},
    RequestRow{lsmMainSearchTabRightStep2CheckSearchTerm4, C::Always, A::None, lsmMainSearchTabRightStep3SearchTermChecked6, E::TermsChecked},
    RequestRow{lsmCompareCorpusTabStep2CheckSearchTerm44, C::Always, A::None, lsmCompareCorpusTabStep3SearchTermChecked46, E::TermsChecked},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep2Lookup, C::Always, A::None, lsmDIYCompareWithOnlineCorpusStep3Request, E::TermsChecked},
    RequestRow{lsmMainSearchTabRightStep4RequestingConcData8, C::Always, A::None, lsmMainSearchTabRightStep5AllConcDataRetrieved10, E::LinesArrived},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep4RequestingConcData, C::Always, A::None, lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, E::LinesArrived},
    RequestRow{lsmMainSearchTabLeftStep4RequestingConcData7, C::Always, A::None, lsmMainSearchTabLeftStep5AllConcDataRetrieved9, E::LinesArrived},
    // The lines of a multiple search or a word list, for side A or B.
    RequestRow{lsmResearchToolsMultiSearchLeftStep2Request52, C::Always, A::None, lsmHistoryTabMultiSearchSendtoLeftStep1Go54, E::LinesArrived},
    RequestRow{lsmResearchToolsMultiSearchRightStep2Request82, C::Always, A::None, lsmHistoryTabMultiSearchSendToRightStep1Go83, E::LinesArrived},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect, C::Always, A::None, lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, E::LinesArrived},
    RequestRow{lsmResearchToolsWordlistSearchLeftStep2Collect56, C::Always, A::None, lsmResearchToolsWordlistSearchLeftStep2Collected588, E::LinesArrived},
    RequestRow{lsmResearchToolsWordlistSearchRightStep2Collect76, C::Always, A::None, lsmResearchToolsWordlistSearchRightStep2Collected777, E::LinesArrived},
    // Cards of more lines end as a load more of side A, or else of side B.
    RequestRow{lsmMainSearchTabLeftStep6BuildingCardDisplay11, C::GetMore, A::None, lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17, E::CardsBuilt},
    RequestRow{anystate, C::GetMore, A::None, lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, E::CardsBuilt},
    RequestRow{lsmMainSearchTabRightStep6BuildingCardDisplay12, C::Always, A::None, lsmMainSearchTabRightStep7CardDisplayCompleted14, E::CardsBuilt},
    RequestRow{lsmMainSearchTabLeftStep6BuildingCardDisplay11, C::Always, A::None, lsmMainSearchTabLeftStep7CardDisplayCompleted13, E::CardsBuilt},
    RequestRow{lsmHistoryTabWordListSearchSendToRightStep2Collect78, C::Always, A::None, lsmHistoryTabWordListSearchSendToRightStep3Collected79, E::CardsBuilt},
    RequestRow{lsmHistoryTabMultiSearchSendToRightStep2Collect84, C::Always, A::None, lsmHistoryTabMultiSearchSendToRightStep3Collected85, E::CardsBuilt},
    RequestRow{lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60, C::Always, A::None, lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80, E::CardsBuilt},
    RequestRow{lsmHistoryTabMainSearchSendtoLeftStep1Go22, C::Always, A::None, lsmHistoryTabMainSearchSendtoLeftStep2Completed24, E::CardsBuilt},
    RequestRow{lsmHistoryTabMainSearchSendToRightStep2Build222, C::Always, A::None, lsmHistoryTabMainSearchSendtoRightStep3Completed224, E::CardsBuilt},
    RequestRow{lsmDIYCompareWithOnlineCorpusStep6BuildingResults, C::Always, A::None, lsmDIYCompareWithOnlineCorpusStep7Readyforlocal, E::CardsBuilt},
    RequestRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep4Building, C::Always, A::None, lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal, E::CardsBuilt},
};

// The side is held per state and not per row of kRows, since a state may have several rows there
// but works on one side.
struct SideRow {
    TLastSearchMode state;
    kv::Side side;
};

// Covers the states whose rows request, load, build or show the lines of one side. Starting states
// such as lsmMainSearchTabLeftStep1Go1 and states that wait for a worker are absent, and
// requestside gives nullopt for them. A new state with an action such as BuildCards or ShowSide
// needs a row here as well as in kRows. The state's name is no substitute:
// lsmCompareCorpusTabStep3SearchTermChecked46 names no side but works on the right one.
constexpr std::array kSides{
    SideRow{lsmMainSearchTabLeftStep3SearchTermChecked5, kv::Side::Left},
    SideRow{lsmMainSearchTabRightStep3SearchTermChecked6, kv::Side::Right},
    SideRow{lsmCompareCorpusTabStep3SearchTermChecked46, kv::Side::Right},
    SideRow{lsmMainSearchTabLeftStep5AllConcDataRetrieved9, kv::Side::Left},
    SideRow{lsmMainSearchTabRightStep5AllConcDataRetrieved10, kv::Side::Right},
    SideRow{lsmHistoryTabMainSearchSendToRightStep1Go20, kv::Side::Right},
    SideRow{lsmHistoryTabMultiSearchSendToRightStep1Go83, kv::Side::Right},
    SideRow{lsmHistoryTabWordListSearchSendToRightStep1Go77, kv::Side::Right},
    SideRow{lsmHistoryTabMultiSearchSendtoLeftStep1Go54, kv::Side::Left},
    SideRow{lsmHistoryTabWordListSearchSendtoLeftStep1Go58, kv::Side::Left},
    SideRow{lsmMainSearchTabLeftStep7CardDisplayCompleted13, kv::Side::Left},
    SideRow{lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80, kv::Side::Left},
    SideRow{lsmMainSearchTabRightStep7CardDisplayCompleted14, kv::Side::Right},
    SideRow{lsmHistoryTabMultiSearchSendToRightStep3Collected85, kv::Side::Right},
    SideRow{lsmHistoryTabMainSearchSendtoRightStep3Completed224, kv::Side::Right},
    SideRow{lsmHistoryTabWordListSearchSendToRightStep3Collected79, kv::Side::Right},
    SideRow{lsmResultsTabLoadMoreLeftStep1RequestingConcData15, kv::Side::Left},
    SideRow{lsmResultsTabLoadMoreRightStep1RequestingConcData16, kv::Side::Right},
    // More collocations and associates; the research tools' and the DIY comparison's card builds.
    SideRow{lsm1CollocationsTabGetMoreCollocationsStep1Go31, kv::Side::Right},
    SideRow{lsm1AssocoatesTabGetMoreAssociatesStep1Go32, kv::Side::Right},
    SideRow{lsm1CollocationsTabGetMoreCollocationsStep2Collected30, kv::Side::Left},
    SideRow{lsm1AssocoatesTabGetMoreAssociatesStep2Collected33, kv::Side::Left},
    SideRow{lsmResearchToolsWordlistSearchLeftStep2Collected588, kv::Side::Left},
    SideRow{lsmResearchToolsWordlistSearchRightStep2Collected777, kv::Side::Right},
    SideRow{lsmDIYCompareWithOnlineCorpusStep3Request, kv::Side::Right},
    SideRow{lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, kv::Side::Right},
    SideRow{lsmDIYCompareWithOnlineCorpusStep7Readyforlocal, kv::Side::Right},
    SideRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, kv::Side::Right},
    SideRow{lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal, kv::Side::Right},
};
// clang-format on

bool holds(RequestCondition condition, const RequestConditions &c)
{
    // Only the flags in c are read, never the state, so the same condition can guard rows of
    // different states. What a flag leads to is up to the row that names it.
    switch (condition) {
    // Fits whenever the scan gets this far, so it has to be the last row of its state for an
    // event; a row of the same state and event placed below it would never be reached.
    case C::Always:
        return true;
    // Stands only in the Wait row. The rows for a worker's answer don't ask it, so an answer can
    // still move the state on while this flag is set.
    case C::RequestOut:
        return c.requestout;
    // Asked before anything else on a tick, in every state. Its row leads to lsmDoingNothing0,
    // which has no rows of its own, so the flow doesn't go on by itself after EndOnError.
    case C::StepFailed:
        return c.stepfailed;
    // Asked in the first step of the flows that check terms, ahead of CheckTerms, so rejected
    // words are never sent to the term check. The launches of multiple searches and word lists
    // have no such row and ignore the flag.
    case C::QueryRejected:
        return c.queryrejected;
    // Means something different for each side: on side B the step is passed over and the flow goes
    // on to side A, while on side A it ends the search through FinishSearch.
    // lsmDIYCompareWithOnlineCorpusStep3Request has no row for it.
    case C::NoCommand:
        return c.nocommand;
    // Ranks above InCache, so lines already on show win over cached ones. The main and corpus
    // comparison searches then skip the card build, whereas the DIY comparison takes
    // ReuseLinesForCards and goes on to the state that builds cards.
    case C::AlreadyShown:
        return c.alreadyshown;
    // A false flag has two outcomes. In the concordance rows the scan falls through to
    // RequestLines and a worker is asked; in the load-more and more-results rows there is nothing
    // to continue from, so the flow ends or goes to its closing action.
    case C::InCache:
        return c.incache;
    // Its row must stand above the NoLines row of the same state, because NoLines is true here
    // too. With nolines set and a get-more running, the flow ends in lsmNoMoreResults19; with
    // gmcNotGetMore it drops to the next row and ends in lsmZeroResults99. Swapped, the first
    // outcome could not be reached from these states.
    case C::NoLinesAfterGetMore:
        return c.nolines && c.getmore != gmcNotGetMore;
    // Stops the scan before BuildCards, so a card build is not started for an empty result.
    case C::NoLines:
        return c.nolines;
    // True for every kind of get-more, not just collocations and associates. It is asked when
    // cards are built, where it sends the flow to a load-more ending in place of the normal
    // display of the side.
    case C::GetMore:
        return c.getmore != gmcNotGetMore;
    // This and the associates test below are asked only in
    // lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, when side B is done and side A is still
    // to come. Any other kind of get-more falls to the Always row there and ends with EndFlow.
    case C::GetMoreCollocations:
        return c.getmore == gmcGetMoreCollocations;
    case C::GetMoreAssociates:
        return c.getmore == gmcGetMoreAssociates;
    // On side B a skip moves on to side A without an action. On side A it runs EndMoreResults, so
    // the flow closes properly even when both sides were skipped.
    case C::SideSkipped:
        return c.sideskipped;
    }
    // Reached only by a value without a case above. A condition added to the enum but not to this
    // switch is therefore never met, and its rows are silently passed over.
    return false;
}

// The event must match exactly, even for a row that fits any state. This is what keeps ticks and
// worker answers apart: a state such as lsmMainSearchTabLeftStep2CheckSearchTerm3 has a row for
// TermsChecked and none of its own for a tick, so ticks can't push it on before the answer is in.
bool applies(const RequestRow &row, TLastSearchMode state, RequestEvent event)
{
    return row.event == event && (!row.state || *row.state == state);
}

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run. An index
// from requestrow can be used on it directly, as both follow the order of kRows.
std::span<const RequestRow> requesttable()
{
    return kRows;
}

// With no flags set along the way, a search from lsmMainSearchTabRightStep1Go2 runs CheckTerms,
// and TermsChecked brings it to state 6. RequestLines leads to 8, LinesArrived to 10, BuildCards
// to 12 and CardsBuilt to 14. ShowSide then enters lsmMainSearchTabLeftStep3SearchTermChecked5, so
// side A starts with its lines and needs no second term check. The numbers are the endings of the
// state names.
RequestTransition nextrequest(TLastSearchMode state, const RequestConditions &conditions)
{
    // The condition flags and the event come in one structure, so it has to be filled for the
    // event being handled before the call.
    if (const std::optional<std::size_t> i = requestrow(state, conditions))
        return {kRows[*i].action, kRows[*i].next.value_or(state)};
    // No row fits, so nothing moves. This covers the idle state on a tick and an answer that comes
    // at the wrong time: TermsChecked in lsmMainSearchTabLeftStep4RequestingConcData7 changes
    // nothing. The action alone doesn't reveal this case, since many real rows also carry None;
    // requestrow returns nullopt for it.
    return {RequestAction::None, state};
}

// Returns the index and not the row, so a caller can resume the scan behind a hit by passing that
// index plus one as from. A from at or past the end of the table gives nullopt.
std::optional<std::size_t> requestrow(TLastSearchMode state, const RequestConditions &conditions, std::size_t from)
{
    // The first fit wins, and this loop is what gives the row order its force. Moving a row within
    // its state and event can change the outcome even though its content is the same.
    for (std::size_t i = from; i < kRows.size(); ++i)
        if (applies(kRows[i], state, conditions.event) && holds(kRows[i].condition, conditions))
            return i;
    return std::nullopt;
}

// An empty result means that the state is not tied to a side in kSides, and callers must allow for
// it.
std::optional<kv::Side> requestside(TLastSearchMode state)
{
    for (const SideRow &row : kSides)
        if (row.state == state)
            return row.side;
    return std::nullopt;
}

// Asks whether a condition plays a part in a state at all, not whether it holds now. NoCommand
// gives true for lsmMainSearchTabRightStep3SearchTermChecked6 and false for
// lsmDIYCompareWithOnlineCorpusStep3Request. StepFailed and RequestOut give true for every state,
// because their rows fit any.
bool requestasks(TLastSearchMode state, RequestCondition condition)
{
    // Only tick rows count, so GetMore gives false even for
    // lsmMainSearchTabLeftStep6BuildingCardDisplay11, where it is asked on CardsBuilt.
    for (const RequestRow &row : kRows)
        if (applies(row, state, RequestEvent::Tick) && row.condition == condition)
            return true;
    return false;
}

// Works out from the state which side and which kind of results are meant, so the state passed in
// should be one of the four steps that fetch more collocations or associates.
bool moreresultssideskipped(const MoreResultsSide &s)
{
    // A state without a side compares unequal to Right and is therefore handled as the left side.
    const bool right = requestside(s.state) == kv::Side::Right;
    // Only the DIY source of the side in question matters. With rsRightDIY the right side's step
    // is skipped and the left one is not; rsBothDIY skips both.
    const bool diy = s.source == rsBothDIY || s.source == (right ? rsRightDIY : rsLeftDIY);
    const bool collocations = s.state == lsm1CollocationsTabGetMoreCollocationsStep1Go31 ||
                              s.state == lsm1CollocationsTabGetMoreCollocationsStep2Collected30;
    // The limit concerns collocations alone: an mwulimit of 100 skips the side and 99 does not,
    // while associates ignore it. A hidden right panel skips only the right side, so the left side
    // can still fetch its results.
    return diy || (collocations && s.mwulimit >= 100) || (right && s.rightpanelhidden);
}

} // namespace kv::search
