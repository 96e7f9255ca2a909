// The request state machine's transitions, picked without a window.

#include "requestmachine.h"

#include <QtTest/QtTest>

using kv::search::RequestAction;
using kv::search::RequestConditions;
using SideOrNone = std::optional<kv::Side>;

namespace {
// Short names for the three values the side column can take. An empty optional means that
// requestside() names no side for the state.
struct S {
    static constexpr SideOrNone None{}, Left{kv::Side::Left}, Right{kv::Side::Right};
};
} // namespace

// Test columns are stored by meta type, so a custom type has to be declared here before
// addColumn() and QFETCH can carry it. The macro specialises a Qt template, so it has to stay
// outside any namespace.
Q_DECLARE_METATYPE(RequestConditions)
Q_DECLARE_METATYPE(RequestAction)
Q_DECLARE_METATYPE(SideOrNone)
Q_DECLARE_METATYPE(TLastSearchMode)
Q_DECLARE_METATYPE(TResultSource)

class TestRequestMachine : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its table by the _data suffix: nextrequest_data() runs first, then
    // nextrequest() once for each row it added. Renaming one without the other breaks the pair.
    void nextrequest_data();
    void nextrequest();
    void everyrowmatters();
    void everystepstatemoves();
    void moreresultsskip_data();
    void moreresultsskip();
};

namespace {

// A plain tick: no worker answer arrived and nothing the window read stands out. Cases built on it
// show what a state does by itself.
RequestConditions none()
{
    return {};
}

// This helper and the ones below set one condition and leave the other members at their defaults.
// Designated initialisers have to follow the declaration order of RequestConditions, so reordering
// its members stops these from compiling.
RequestConditions requestout()
{
    return {.requestout = true};
}

RequestConditions stepfailed()
{
    return {.stepfailed = true};
}

RequestConditions rejected()
{
    return {.queryrejected = true};
}

RequestConditions nocommand()
{
    return {.nocommand = true};
}

RequestConditions shown()
{
    return {.alreadyshown = true};
}

RequestConditions incache()
{
    return {.incache = true};
}

// Having no lines means two different things, so the load-more command comes along: with
// gmcNotGetMore a card build turns into zero results, with gmcGetMoreConc into no more results.
RequestConditions nolines(TGetMoreCommand getmore = gmcNotGetMore)
{
    return {.nolines = true, .getmore = getmore};
}

// Inside the body the name means the parameter, which hides the function of the same name.
RequestConditions getmore(TGetMoreCommand getmore)
{
    return {.getmore = getmore};
}

// What the table must pick for one state and what the window read there.
struct Case {
    // Becomes the row's tag in the test output, so it has to tell the cases apart. It owns its
    // text because many names are put together at run time.
    QByteArray name;
    TLastSearchMode state;
    RequestConditions conditions;
    RequestAction action;
    // The state after the transition. A case that expects no move repeats its own state here.
    TLastSearchMode next;
    // What requestside() must give for the starting state, not for the next one. That function
    // sees the state alone, so all cases of one state have to name the same side, whatever their
    // conditions.
    SideOrNone side;
};

// Builds the list afresh on each call, for nextrequest_data() and for everyrowmatters(). Cases
// chain through their states: a left search goes Go1, CheckSearchTerm3, SearchTermChecked5,
// RequestingConcData7, AllConcDataRetrieved9, BuildingCardDisplay11, CardDisplayCompleted13 and
// back to idle. Ticks make some of these moves and worker answers the others, so a changed next
// state usually means the following state's cases need a look too.
std::vector<Case> cases()
{
    std::vector<Case> out;
    using A = RequestAction;
    // Takes the arguments in the order of the members of Case, since the braces below fill them by
    // position.
    auto row = [&out](QByteArray name, TLastSearchMode state, RequestConditions c, RequestAction action,
                      TLastSearchMode next, SideOrNone side) {
        out.push_back({std::move(name), state, c, action, next, side});
    };
    // Puts a name into a pattern by plain text replacement, not printf formatting. The deduced
    // return type drops the reference that replace() gives back, so the caller gets its own copy
    // and not a reference to the dead temporary.
    auto named = [](const char *format, const char *name) { return QByteArray(format).replace("%s", name); };

    // At rest, waiting for a worker, and the states no flow of the tick handles yet.
    row("idle -> idle", lsmDoingNothing0, none(), A::None, lsmDoingNothing0, S::None);
    // A waiting state ignores a plain tick. Its way out is the matching worker answer, tested
    // further down with the events.
    row("left term check out -> stays", lsmMainSearchTabLeftStep2CheckSearchTerm3, none(), A::None,
        lsmMainSearchTabLeftStep2CheckSearchTerm3, S::None);
    row("right lines out -> stays", lsmMainSearchTabRightStep4RequestingConcData8, none(), A::None,
        lsmMainSearchTabRightStep4RequestingConcData8, S::None);
    row("left cards building -> stays", lsmMainSearchTabLeftStep6BuildingCardDisplay11, none(), A::None,
        lsmMainSearchTabLeftStep6BuildingCardDisplay11, S::None);
    row("multiple search lines out -> stays", lsmResearchToolsMultiSearchLeftStep2Request52, none(), A::None,
        lsmResearchToolsMultiSearchLeftStep2Request52, S::None);
    row("DIY multiple search lines out -> stays", lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect, none(), A::None,
        lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect, S::None);

    // A worker out holds every state; a step that raised ends any flow.
    row("left go, request out -> waits", lsmMainSearchTabLeftStep1Go1, requestout(), A::Wait,
        lsmMainSearchTabLeftStep1Go1, S::None);
    // The side is still Left although nothing is done for it, because requestside() does not look
    // at the request that is out.
    row("left terms checked, request out -> waits", lsmMainSearchTabLeftStep3SearchTermChecked5, requestout(), A::Wait,
        lsmMainSearchTabLeftStep3SearchTermChecked5, S::Left);
    // Holding applies to end states too: without the request out, this same state would answer
    // EndFlow and go idle.
    row("zero results, request out -> waits", lsmZeroResults99, requestout(), A::Wait, lsmZeroResults99, S::None);
    // The failed step wins over the state's own move, which here would be to build the right
    // cards. Right is still reported, as the side belongs to the state being left.
    row("right lines arrived, step failed -> idle", lsmMainSearchTabRightStep5AllConcDataRetrieved10, stepfailed(),
        A::EndOnError, lsmDoingNothing0, S::Right);
    row("left cards shown, step failed -> idle", lsmMainSearchTabLeftStep7CardDisplayCompleted13, stepfailed(),
        A::EndOnError, lsmDoingNothing0, S::Left);
    // Even a state that would sit still on a plain tick is ended by a failure, so a flow cannot
    // keep waiting for lines after its step raised.
    row("left lines out, step failed -> idle", lsmMainSearchTabLeftStep4RequestingConcData7, stepfailed(),
        A::EndOnError, lsmDoingNothing0, S::None);

    // Words to the term check.
    row("left go -> left term check", lsmMainSearchTabLeftStep1Go1, none(), A::CheckTerms,
        lsmMainSearchTabLeftStep2CheckSearchTerm3, S::None);
    // Rejected words go straight back to idle, so no term check is started for them. The right,
    // compare and DIY starts follow the same rule.
    row("left go, words rejected -> idle", lsmMainSearchTabLeftStep1Go1, rejected(), A::RejectQuery, lsmDoingNothing0,
        S::None);
    row("right go -> right term check", lsmMainSearchTabRightStep1Go2, none(), A::CheckTerms,
        lsmMainSearchTabRightStep2CheckSearchTerm4, S::None);
    row("right go, words rejected -> idle", lsmMainSearchTabRightStep1Go2, rejected(), A::RejectQuery, lsmDoingNothing0,
        S::None);
    // The compare flow has its own term check and its own checked state, and joins the main
    // right-hand flow only when it asks for lines.
    row("compare go -> compare term check", lsmCompareCorpusTabStep1Go41, none(), A::CheckTerms,
        lsmCompareCorpusTabStep2CheckSearchTerm44, S::None);
    row("compare go, words rejected -> idle", lsmCompareCorpusTabStep1Go41, rejected(), A::RejectQuery,
        lsmDoingNothing0, S::None);

    // The concordance request of a side.
    row("left terms checked -> left lines out", lsmMainSearchTabLeftStep3SearchTermChecked5, none(), A::RequestLines,
        lsmMainSearchTabLeftStep4RequestingConcData7, S::Left);
    // Cached lines skip the waiting state: 5 leads directly to 9, where a plain tick starts the
    // card build, instead of to 7, which needs a worker's answer first.
    row("left terms checked, in cache -> left lines arrived", lsmMainSearchTabLeftStep3SearchTermChecked5, incache(),
        A::LinesFromCache, lsmMainSearchTabLeftStep5AllConcDataRetrieved9, S::Left);
    // Both conditions are set on purpose to fix their order: lines already shown win over lines in
    // the cache. The next state is the load-more end and not the arrived state, so the left cards
    // are not built a second time.
    row("left terms checked, already shown -> load-more end", lsmMainSearchTabLeftStep3SearchTermChecked5,
        RequestConditions{.alreadyshown = true, .incache = true}, A::ReuseLines,
        lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17, S::Left);
    // All three conditions hold here, and the missing command wins over the other two. Left is the
    // last side of a search, so having nothing to ask for it finishes the whole search.
    row("left terms checked, no command -> finish", lsmMainSearchTabLeftStep3SearchTermChecked5,
        RequestConditions{.nocommand = true, .alreadyshown = true, .incache = true}, A::FinishSearch, lsmDoingNothing0,
        S::Left);
    row("right terms checked -> right lines out", lsmMainSearchTabRightStep3SearchTermChecked6, none(), A::RequestLines,
        lsmMainSearchTabRightStep4RequestingConcData8, S::Right);
    row("right terms checked, in cache -> right lines arrived", lsmMainSearchTabRightStep3SearchTermChecked6, incache(),
        A::LinesFromCache, lsmMainSearchTabRightStep5AllConcDataRetrieved10, S::Right);
    // The right side is handled before the left. Reusing its lines therefore leads to the left
    // side's checked state and not to an end, and the left side then makes its own choice between
    // request, cache and reuse.
    row("right terms checked, already shown -> left terms checked", lsmMainSearchTabRightStep3SearchTermChecked6,
        shown(), A::ReuseLines, lsmMainSearchTabLeftStep3SearchTermChecked5, S::Right);
    // Without a command the right side is passed over with no action, and the search goes on with
    // the left. The same condition on the left side gives FinishSearch.
    row("right terms checked, no command -> left terms checked", lsmMainSearchTabRightStep3SearchTermChecked6,
        nocommand(), A::None, lsmMainSearchTabLeftStep3SearchTermChecked5, S::Right);
    // From here the compare flow shares the right side's states: lines out is 8 and lines arrived
    // is 10, the same as after SearchTermChecked6. A change to those states reaches both flows.
    row("compare terms checked -> right lines out", lsmCompareCorpusTabStep3SearchTermChecked46, none(),
        A::RequestLines, lsmMainSearchTabRightStep4RequestingConcData8, S::Right);
    row("compare terms checked, in cache -> right lines arrived", lsmCompareCorpusTabStep3SearchTermChecked46,
        incache(), A::LinesFromCache, lsmMainSearchTabRightStep5AllConcDataRetrieved10, S::Right);
    row("compare terms checked, already shown -> left terms checked", lsmCompareCorpusTabStep3SearchTermChecked46,
        shown(), A::ReuseLines, lsmMainSearchTabLeftStep3SearchTermChecked5, S::Right);
    row("compare terms checked, no command -> left terms checked", lsmCompareCorpusTabStep3SearchTermChecked46,
        nocommand(), A::None, lsmMainSearchTabLeftStep3SearchTermChecked5, S::Right);

    // Card build, or why there is none.
    struct Build {
        const char *name;
        // The state that holds the lines, and the state that waits while the cards are built from
        // them. Two history flows to the left share one building state, so that state does not
        // tell which of them led there.
        TLastSearchMode state, building;
        SideOrNone side;
    };
    // Each entry runs through the lambda below and yields four cases, so these seven give 28. A
    // new flow that ends in a card build needs just an entry here.
    const Build builds[] = {
        {"left lines arrived", lsmMainSearchTabLeftStep5AllConcDataRetrieved9,
         lsmMainSearchTabLeftStep6BuildingCardDisplay11, S::Left},
        {"right lines arrived", lsmMainSearchTabRightStep5AllConcDataRetrieved10,
         lsmMainSearchTabRightStep6BuildingCardDisplay12, S::Right},
        {"history main search to right", lsmHistoryTabMainSearchSendToRightStep1Go20,
         lsmHistoryTabMainSearchSendToRightStep2Build222, S::Right},
        {"history multi search to right", lsmHistoryTabMultiSearchSendToRightStep1Go83,
         lsmHistoryTabMultiSearchSendToRightStep2Collect84, S::Right},
        {"history word list to right", lsmHistoryTabWordListSearchSendToRightStep1Go77,
         lsmHistoryTabWordListSearchSendToRightStep2Collect78, S::Right},
        {"history multi search to left", lsmHistoryTabMultiSearchSendtoLeftStep1Go54,
         lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60, S::Left},
        {"history word list to left", lsmHistoryTabWordListSearchSendtoLeftStep1Go58,
         lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60, S::Left},
    };
    // Kept as a lambda because the research tools' and DIY builds further down have to obey the
    // same four rules.
    auto build = [&](const Build &b) {
        row(named("%s -> cards building", b.name), b.state, none(), A::BuildCards, b.building, b.side);
        // A load-more command alone does not change the choice as long as there are lines. It
        // counts only together with nolines, in the last of the four cases.
        row(named("%s, load more in cache -> cards building", b.name), b.state, getmore(gmcGetMoreConc), A::BuildCards,
            b.building, b.side);
        // No build starts without lines, and the tick itself does nothing but move. The end state
        // it moves to answers the next tick with EndFlow, so the flow takes one more tick to reach
        // idle.
        row(named("%s, no lines -> zero results", b.name), b.state, nolines(), A::None, lsmZeroResults99, b.side);
        row(named("%s, no more lines -> no more results", b.name), b.state, nolines(gmcGetMoreConc), A::None,
            lsmNoMoreResults19, b.side);
    };
    for (const Build &b : builds)
        build(b);

    // Display of a built side.
    row("left cards shown -> finish", lsmMainSearchTabLeftStep7CardDisplayCompleted13, none(), A::ShowSideAndFinish,
        lsmDoingNothing0, S::Left);
    // History cards on the left finish exactly as those of a fresh search do, although they come
    // from a state of their own.
    row("history left cards shown -> finish", lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80, none(),
        A::ShowSideAndFinish, lsmDoingNothing0, S::Left);
    // In a main search the left side is still to come, so the right side is shown without
    // finishing. The history flows to the right, below, have no second side waiting and finish at
    // once.
    row("right cards shown -> left terms checked", lsmMainSearchTabRightStep7CardDisplayCompleted14, none(),
        A::ShowSide, lsmMainSearchTabLeftStep3SearchTermChecked5, S::Right);
    row("history multi search right collected -> finish", lsmHistoryTabMultiSearchSendToRightStep3Collected85, none(),
        A::ShowSideAndFinish, lsmDoingNothing0, S::Right);
    row("history main search right completed -> finish", lsmHistoryTabMainSearchSendtoRightStep3Completed224, none(),
        A::ShowSideAndFinish, lsmDoingNothing0, S::Right);
    row("history word list right collected -> finish", lsmHistoryTabWordListSearchSendToRightStep3Collected79, none(),
        A::ShowSideAndFinish, lsmDoingNothing0, S::Right);

    // Load more lines.
    row("load more left, in cache -> left lines out", lsmResultsTabLoadMoreLeftStep1RequestingConcData15, incache(),
        A::LoadMore, lsmMainSearchTabLeftStep4RequestingConcData7, S::Left);
    // For load more the cache condition is a requirement and not a shortcut: without it nothing is
    // requested and the flow drops to idle. A first search in the same position would send a
    // request instead.
    row("load more left, not in cache -> idle", lsmResultsTabLoadMoreLeftStep1RequestingConcData15, none(), A::None,
        lsmDoingNothing0, S::Left);
    // Joins the states of an ordinary request: from 8 the arriving lines lead to 10 and to the
    // card build. What keeps it apart from a first search is the getmore command read along the
    // way.
    row("load more right, in cache -> right lines out", lsmResultsTabLoadMoreRightStep1RequestingConcData16, incache(),
        A::LoadMore, lsmMainSearchTabRightStep4RequestingConcData8, S::Right);
    row("load more right, not in cache -> idle", lsmResultsTabLoadMoreRightStep1RequestingConcData16, none(), A::None,
        lsmDoingNothing0, S::Right);

    // The end of a flow.
    row("zero results -> idle", lsmZeroResults99, none(), A::EndFlow, lsmDoingNothing0, S::None);
    // Ends just as zero results does. The two stay separate states because they are reached under
    // different commands.
    row("no more results -> idle", lsmNoMoreResults19, none(), A::EndFlow, lsmDoingNothing0, S::None);
    row("load-more left end -> idle", lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17, none(), A::EndFlow,
        lsmDoingNothing0, S::None);
    // The command makes no difference at the left end, since side A is fetched last. At the right
    // end the same command opens side A's turn.
    row("load-more left end, collocations -> idle", lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17,
        getmore(gmcGetMoreCollocations), A::EndFlow, lsmDoingNothing0, S::None);
    row("load-more right end -> idle", lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, getmore(gmcGetMoreConc),
        A::EndFlow, lsmDoingNothing0, S::None);
    // Side B is done, so the clouds are cleared and side A follows: state 18 leads to 30, and 30
    // with its request in the cache sends side A's lines out. Going idle here would leave side A
    // without its additional collocations.
    row("load-more right end, collocations -> collocations collected",
        lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, getmore(gmcGetMoreCollocations), A::ClearClouds,
        lsm1CollocationsTabGetMoreCollocationsStep2Collected30, S::None);
    // The command, not the state, picks the branch: the same end state 18 leads to 33 for
    // associates, to 30 for collocations and to idle for gmcGetMoreConc.
    row("load-more right end, associates -> associates collected", lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18,
        getmore(gmcGetMoreAssociates), A::ClearClouds, lsm1AssocoatesTabGetMoreAssociatesStep2Collected33, S::None);

    // Research launches: each sends its thread out and waits for it; a request out holds them.
    struct Launch {
        const char *name;
        TLastSearchMode state;
        RequestAction action;
        TLastSearchMode waiting;
    };
    // Several launches share one waiting state. Frequencies and plots wait in 52 like multi search
    // A, and four of the word list launches wait in 56 like word list A, so their answers are
    // collected by the same row later.
    const Launch launches[] = {
        {"multi search A", lsmResearchToolsMultiSearchLeftStep1Go51, A::LaunchMultiSearch,
         lsmResearchToolsMultiSearchLeftStep2Request52},
        {"multi search B", lsmResearchToolsMultiSearchRightStep1Go81, A::LaunchMultiSearch,
         lsmResearchToolsMultiSearchRightStep2Request82},
        {"multi search frequencies", lsmResearchToolsMultiSearchFrequencies53, A::LaunchMultiSearch,
         lsmResearchToolsMultiSearchLeftStep2Request52},
        {"multi search plots", lsmResearchToolsMultiSearchPlots, A::LaunchMultiSearch,
         lsmResearchToolsMultiSearchLeftStep2Request52},
        {"DIY multi search", lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go, A::LaunchMultiSearch,
         lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect},
        {"word list A", lsmResearchToolsWordlistSearchLeftStep1Go55, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchLeftStep2Collect56},
        {"word list B", lsmResearchToolsWordlistSearchRightStep1Go75, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchRightStep2Collect76},
        {"all word lists", lsmResearchToolsWordlistFrequenciesAllGo59, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchLeftStep2Collect56},
        {"one word list", lsmResearchToolsWordlistFrequenciesOneGo57, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchLeftStep2Collect56},
        {"corpus word list", lsmResearchToolsWordlistFrequenciesforCorpusOneGo577, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchLeftStep2Collect56},
        {"word list plots", lsmResearchToolsWordlistPlotsGo, A::LaunchWordlist,
         lsmResearchToolsWordlistSearchLeftStep2Collect56},
    };
    for (const Launch &l : launches) {
        row(named("%s -> request out", l.name), l.state, none(), l.action, l.waiting, S::None);
        // Waiting keeps the launch state itself, so the launch is put off and not lost: a later
        // tick without a request out still finds it and sends the thread.
        row(named("%s, request out -> waits", l.name), l.state, requestout(), A::Wait, l.state, S::None);
    }

    // More collocations and associates: side B, then side A, each only from its history record.
    // A skipped side is not fetched even when its history record holds the request.
    const RequestConditions skipped{.sideskipped = true}, skippedcached{.incache = true, .sideskipped = true};
    struct More {
        const char *name;
        // Side B's state comes first in the flow, and side A's is the one reached after it.
        TLastSearchMode sideb, sidea;
    };
    const More mores[] = {{"collocations", lsm1CollocationsTabGetMoreCollocationsStep1Go31,
                           lsm1CollocationsTabGetMoreCollocationsStep2Collected30},
                          {"associates", lsm1AssocoatesTabGetMoreAssociatesStep1Go32,
                           lsm1AssocoatesTabGetMoreAssociatesStep2Collected33}};
    for (const More &m : mores) {
        // Side B joins the normal right-hand request at 8, although the lines asked for belong to
        // collocations or associates.
        row(named("more %s, side B in cache -> right lines out", m.name), m.sideb, incache(), A::MoreResults,
            lsmMainSearchTabRightStep4RequestingConcData8, S::Right);
        // The cache condition is set as well, to prove that skipping wins over fetching. Only side
        // B is left out, so the flow moves on to side A with no action.
        row(named("more %s, side B skipped -> side A", m.name), m.sideb, skippedcached, A::None, m.sidea, S::Right);
        // Missing from the cache is not the same as skipped: here the flow goes idle and side A is
        // not tried.
        row(named("more %s, side B not in cache -> idle", m.name), m.sideb, none(), A::None, lsmDoingNothing0,
            S::Right);
        row(named("more %s, side A in cache -> left lines out", m.name), m.sidea, incache(), A::MoreResults,
            lsmMainSearchTabLeftStep4RequestingConcData7, S::Left);
        // Nothing follows side A, so skipping it ends the flow, and with EndMoreResults rather
        // than the bare move to idle that side B makes when its request is not in the cache.
        row(named("more %s, side A skipped -> ends on its page", m.name), m.sidea, skipped, A::EndMoreResults,
            lsmDoingNothing0, S::Left);
        row(named("more %s, side A skipped, in cache -> ends on its page", m.name), m.sidea, skippedcached,
            A::EndMoreResults, lsmDoingNothing0, S::Left);
        // For side A a missing history record and a skip have the same answer, unlike for side B,
        // where one goes idle and the other passes to side A.
        row(named("more %s, side A not in cache -> ends on its page", m.name), m.sidea, none(), A::EndMoreResults,
            lsmDoingNothing0, S::Left);
        row(named("more %s, side B waiting for a worker -> waits", m.name), m.sideb, requestout(), A::Wait, m.sideb,
            S::Right);
    }

    // The DIY corpus compared with an online corpus: side B online, then the local step.
    row("DIY compare go -> lookup", lsmDIYCompareWithOnlineCorpusStep1Go, none(), A::CheckTerms,
        lsmDIYCompareWithOnlineCorpusStep2Lookup, S::None);
    // The DIY flow runs through states of its own from here on: lookup, request, lines out, lines
    // arrived, building, ready. It does not pass through the main search's right-hand states.
    row("DIY compare go, words rejected -> idle", lsmDIYCompareWithOnlineCorpusStep1Go, rejected(), A::RejectQuery,
        lsmDoingNothing0, S::None);
    row("DIY request -> lines out", lsmDIYCompareWithOnlineCorpusStep3Request, none(), A::RequestLines,
        lsmDIYCompareWithOnlineCorpusStep4RequestingConcData, S::Right);
    row("DIY request, in cache -> lines arrived", lsmDIYCompareWithOnlineCorpusStep3Request, incache(),
        A::LinesFromCache, lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, S::Right);
    // Lines already shown win over the cache here too, but the flow goes to the arrived state and
    // so builds cards again. In the main search, reuse passes the card build by.
    row("DIY request, already shown -> cards again", lsmDIYCompareWithOnlineCorpusStep3Request,
        RequestConditions{.alreadyshown = true, .incache = true}, A::ReuseLinesForCards,
        lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, S::Right);
    // Idle is where the request machine stops. The comparison itself is asked for through the
    // action, so the action has to carry both the display of side B and the local step.
    row("DIY compare ready -> side B shown, local step", lsmDIYCompareWithOnlineCorpusStep7Readyforlocal, none(),
        A::ShowSideAndCompareDIY, lsmDoingNothing0, S::Right);
    row("DIY multiple search ready -> side B shown, local step",
        lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal, none(), A::ShowSideAndCompareDIY, lsmDoingNothing0,
        S::Right);

    // Card builds of the research tools' and the DIY comparison's lines.
    const Build toolbuilds[] = {
        {"word list left collected", lsmResearchToolsWordlistSearchLeftStep2Collected588,
         lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60, S::Left},
        {"word list right collected", lsmResearchToolsWordlistSearchRightStep2Collected777,
         lsmHistoryTabWordListSearchSendToRightStep2Collect78, S::Right},
        {"DIY lines arrived", lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved,
         lsmDIYCompareWithOnlineCorpusStep6BuildingResults, S::Right},
        {"DIY multiple search collected", lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected,
         lsmDIYMultiSearchCompareWithOnlineCorpusStep4Building, S::Right},
    };
    // These states get the same four cases as the main flows, among them zero results and no more
    // results when no lines came.
    for (const Build &b : toolbuilds)
        build(b);

    // A worker's answer moves on only the state that waits for it.
    using E = kv::search::RequestEvent;
    // Conditions for the moment a worker's answer comes in, as opposed to a tick. The last one
    // adds a load-more command, which sends finished cards to a load-more end instead of to the
    // display state.
    const RequestConditions terms{.event = E::TermsChecked}, lines{.event = E::LinesArrived},
        cards{.event = E::CardsBuilt}, morecards{.event = E::CardsBuilt, .getmore = gmcGetMoreConc};
    // An answer moves the state and does no work itself, hence the action None. The next tick then
    // acts in the new state, here by asking for the left side's lines.
    row("left term check, answer arrived -> left terms checked", lsmMainSearchTabLeftStep2CheckSearchTerm3, terms,
        A::None, lsmMainSearchTabLeftStep3SearchTermChecked5, S::None);
    row("right term check, answer arrived -> right terms checked", lsmMainSearchTabRightStep2CheckSearchTerm4, terms,
        A::None, lsmMainSearchTabRightStep3SearchTermChecked6, S::None);
    row("compare term check, answer arrived -> compare terms checked", lsmCompareCorpusTabStep2CheckSearchTerm44, terms,
        A::None, lsmCompareCorpusTabStep3SearchTermChecked46, S::None);
    row("DIY lookup, answer arrived -> DIY request", lsmDIYCompareWithOnlineCorpusStep2Lookup, terms, A::None,
        lsmDIYCompareWithOnlineCorpusStep3Request, S::None);
    row("idle, terms answer arrived -> stays", lsmDoingNothing0, terms, A::None, lsmDoingNothing0, S::None);
    // The kind of answer has to fit as well as the state: a state that waits for lines is not
    // moved by a term check's answer.
    row("left lines out, terms answer arrived -> stays", lsmMainSearchTabLeftStep4RequestingConcData7, terms, A::None,
        lsmMainSearchTabLeftStep4RequestingConcData7, S::None);
    row("left lines out, answer arrived -> left lines arrived", lsmMainSearchTabLeftStep4RequestingConcData7, lines,
        A::None, lsmMainSearchTabLeftStep5AllConcDataRetrieved9, S::None);
    row("right lines out, answer arrived -> right lines arrived", lsmMainSearchTabRightStep4RequestingConcData8, lines,
        A::None, lsmMainSearchTabRightStep5AllConcDataRetrieved10, S::None);
    row("DIY lines out, answer arrived -> DIY lines arrived", lsmDIYCompareWithOnlineCorpusStep4RequestingConcData,
        lines, A::None, lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved, S::None);
    struct Collected {
        const char *name;
        // The collected state is where a card build starts. For the multiple searches on the left
        // and right it is the history tab's Go state, so searches that just ran and those sent
        // from history share one build.
        TLastSearchMode waiting, collected;
    };
    const Collected collected[] = {
        {"multiple search left", lsmResearchToolsMultiSearchLeftStep2Request52,
         lsmHistoryTabMultiSearchSendtoLeftStep1Go54},
        {"multiple search right", lsmResearchToolsMultiSearchRightStep2Request82,
         lsmHistoryTabMultiSearchSendToRightStep1Go83},
        {"DIY multiple search", lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect,
         lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected},
        {"word list left", lsmResearchToolsWordlistSearchLeftStep2Collect56,
         lsmResearchToolsWordlistSearchLeftStep2Collected588},
        {"word list right", lsmResearchToolsWordlistSearchRightStep2Collect76,
         lsmResearchToolsWordlistSearchRightStep2Collected777},
    };
    for (const Collected &c : collected) {
        row(named("%s lines out, answer arrived -> collected", c.name), c.waiting, lines, A::None, c.collected,
            S::None);
        // The counterpart to the case above: with the wrong kind of answer each of these states
        // has to go on waiting.
        row(named("%s lines out, terms answer arrived -> stays", c.name), c.waiting, terms, A::None, c.waiting,
            S::None);
    }
    // On a plain tick this state would drop to idle, as its request is not in the cache. With an
    // event it stays, which shows that the rows for ticks do not answer events.
    row("more collocations, lines answer arrived -> stays", lsm1CollocationsTabGetMoreCollocationsStep1Go31, lines,
        A::None, lsm1CollocationsTabGetMoreCollocationsStep1Go31, S::Right);
    row("left go, lines answer arrived -> stays", lsmMainSearchTabLeftStep1Go1, lines, A::None,
        lsmMainSearchTabLeftStep1Go1, S::None);
    // The same split at the end of a flow: a tick would give EndFlow here, while a late answer
    // leaves the end state for the next tick.
    row("zero results, lines answer arrived -> stays", lsmZeroResults99, lines, A::None, lsmZeroResults99, S::None);

    struct Built {
        const char *name;
        TLastSearchMode building, built;
    };
    // Each building state with its display state, for cards built outside load more. State 60
    // serves several flows, so one entry covers the history multiple search and both word list
    // ways to the left.
    const Built built[] = {
        {"left cards building", lsmMainSearchTabLeftStep6BuildingCardDisplay11,
         lsmMainSearchTabLeftStep7CardDisplayCompleted13},
        {"right cards building", lsmMainSearchTabRightStep6BuildingCardDisplay12,
         lsmMainSearchTabRightStep7CardDisplayCompleted14},
        {"history word list right collect", lsmHistoryTabWordListSearchSendToRightStep2Collect78,
         lsmHistoryTabWordListSearchSendToRightStep3Collected79},
        {"history multi search right collect", lsmHistoryTabMultiSearchSendToRightStep2Collect84,
         lsmHistoryTabMultiSearchSendToRightStep3Collected85},
        {"history left cards building", lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60,
         lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80},
        {"history main search to left", lsmHistoryTabMainSearchSendtoLeftStep1Go22,
         lsmHistoryTabMainSearchSendtoLeftStep2Completed24},
        {"history main search right build", lsmHistoryTabMainSearchSendToRightStep2Build222,
         lsmHistoryTabMainSearchSendtoRightStep3Completed224},
        {"DIY results building", lsmDIYCompareWithOnlineCorpusStep6BuildingResults,
         lsmDIYCompareWithOnlineCorpusStep7Readyforlocal},
        {"DIY multi search building", lsmDIYMultiSearchCompareWithOnlineCorpusStep4Building,
         lsmDIYMultiSearchCompareWithOnlineCorpusStep5Readyforlocal},
    };
    for (const Built &b : built)
        row(named("%s, cards built -> shown", b.name), b.building, cards, A::None, b.built, S::None);
    row("idle, cards built -> stays", lsmDoingNothing0, cards, A::None, lsmDoingNothing0, S::None);
    // Cards are not expected before their build has started. The state holds, and the next tick
    // can still start the build from the lines that arrived.
    row("right lines arrived, cards built -> stays", lsmMainSearchTabRightStep5AllConcDataRetrieved10, cards, A::None,
        lsmMainSearchTabRightStep5AllConcDataRetrieved10, S::Right);
    // With gmcGetMoreConc set, the built cards skip display state 13 and go to load-more end 17,
    // which ends the flow on the next tick.
    row("left cards building, more cards built -> load-more left end", lsmMainSearchTabLeftStep6BuildingCardDisplay11,
        morecards, A::None, lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17, S::None);
    row("right cards building, more cards built -> load-more right end",
        lsmMainSearchTabRightStep6BuildingCardDisplay12, morecards, A::None,
        lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, S::None);
    // The building state is on the left, yet the flow goes to the right end, 18. Keep this in mind
    // before deriving the end from the side.
    row("history left cards building, more cards built -> load-more right end",
        lsmHistoryTabMultiSearchOrWordlistLeftStep2BuildingCardDisplay60, morecards, A::None,
        lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, S::None);
    // Idle is left here, although the same answer without the command keeps it idle. The command
    // is what lets the flow go on: 18 with gmcGetMoreCollocations clears the clouds and continues
    // to side A in 30.
    row("idle, collocation cards built -> load-more right end", lsmDoingNothing0,
        RequestConditions{.event = E::CardsBuilt, .getmore = gmcGetMoreCollocations}, A::None,
        lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18, S::None);
    return out;
}

} // namespace

void TestRequestMachine::nextrequest_data()
{
    // The columns must be declared before the first row, and in the order in which the loop below
    // streams the values. Their names are the variable names that nextrequest() fetches.
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<RequestConditions>("conditions");
    QTest::addColumn<RequestAction>("action");
    QTest::addColumn<TLastSearchMode>("next");
    QTest::addColumn<SideOrNone>("side");
    for (const Case &c : cases())
        QTest::newRow(c.name.constData()) << c.state << c.conditions << c.action << c.next << c.side;
}

void TestRequestMachine::nextrequest()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(RequestConditions, conditions);
    QFETCH(RequestAction, action);
    QFETCH(TLastSearchMode, next);
    QFETCH(SideOrNone, side);

    // Both inputs are passed in, and no state is kept between rows, so the cases can run in any
    // order.
    const kv::search::RequestTransition t = kv::search::nextrequest(state, conditions);
    // Compared as numbers, so that a failure prints both values. The number can be looked up in
    // the enum.
    QCOMPARE(int(t.action), int(action));
    QCOMPARE(int(t.next), int(next));
    // Asked about the starting state, not t.next. A case that moves from the right side to the
    // left therefore still expects Right.
    QVERIFY(kv::search::requestside(state) == side);
}

// Every row of the table decides some case above: a row no case takes is untested or shadowed by
// the rows before it, and a row whose cases the rows after it answer alike can go unnoticed.
void TestRequestMachine::everyrowmatters()
{
    using Answer = std::pair<RequestAction, TLastSearchMode>;
    // The order of the table is its priority: the first row that fits the state and conditions
    // answers. That is why a row can be shadowed, and why this test has to look at positions and
    // not just at contents.
    const std::span<const kv::search::RequestRow> table = kv::search::requesttable();
    // The table's answer when its rows before `from` are left out.
    auto answer = [&table](const Case &c, std::size_t from) {
        // The index counts from the start of the whole table, not from `from`. For the last row
        // the caller passes table.size(), so requestrow() has to accept a start past the end and
        // find nothing.
        const std::optional<std::size_t> i = kv::search::requestrow(c.state, c.conditions, from);
        // Staying put has two forms, and both must come out the same: no row fits at all, or the
        // row that fits leaves its next state empty.
        return i ? Answer{table[*i].action, table[*i].next.value_or(c.state)} : Answer{RequestAction::None, c.state};
    };
    std::vector<bool> taken(table.size()), decides(table.size());
    for (const Case &c : cases()) {
        // No row is a valid outcome: a waiting state on a plain tick can simply have none. Such a
        // case says nothing about any row and is passed over.
        const std::optional<std::size_t> row = kv::search::requestrow(c.state, c.conditions);
        if (!row)
            continue;
        taken[*row] = true;
        // Leaves out the row that answered and every row before it, then compares what the rest
        // say with the expected answer. If the rest gave LinesFromCache where ReuseLines is
        // expected, the row decides; if they gave ReuseLines as well, this case would not miss it.
        // The comparison uses the case's expectation, so read the result together with that of
        // nextrequest().
        if (answer(c, *row + 1) != Answer{c.action, c.next})
            decides[*row] = true;
    }
    // Gathered first and checked once at the end, because a failing QVERIFY2 leaves the function
    // and would report just the first row.
    QStringList faults;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (decides[i])
            continue;
        const kv::search::RequestRow &r = table[i];
        // An empty state in a row means that the row applies to any state. The last part tells the
        // two causes apart: no case reaches the row, or cases reach it but later rows would answer
        // them alike.
        faults << QStringLiteral("row %1 (state %2, condition %3, event %4) %5")
                      .arg(i)
                      .arg(r.state ? QString::number(int(*r.state)) : QStringLiteral("any"))
                      .arg(int(r.condition))
                      .arg(int(r.event))
                      .arg(taken[i] ? QStringLiteral("decides no case") : QStringLiteral("is taken by no case"));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// A tick in a state with a step leaves it; in a waiting, idle or reserved state it changes nothing.
void TestRequestMachine::everystepstatemoves()
{
    // These are the enum's values, not the numbers at the end of the names:
    // lsmMainSearchTabLeftStep2CheckSearchTerm3 waits, while value 3 is listed as a step. If
    // values shift, both sets have to be brought in line.
    const QSet<int> steps{1,  2,  3,  5,  7,  9,  10, 12, 14, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26,
                          27, 29, 30, 31, 33, 34, 35, 45, 47, 51, 52, 54, 61, 63, 65, 67, 70, 72};
    const QSet<int> launches{36, 37, 38, 39, 40, 41, 42, 43, 57, 58, 68}; // the research tools' own rows
    // Walks the values one by one, so a state that appears in neither set is required to wait. An
    // enumerator placed after lsmDIYTextImportCancel is outside the loop until the bound is moved.
    for (int s = 0; s <= lsmDIYTextImportCancel; ++s) {
        if (launches.contains(s))
            continue;
        // The empty braces mean no event and no condition. Moving to idle because nothing is in
        // the cache therefore counts as a step as well.
        const kv::search::RequestTransition t = kv::search::nextrequest(TLastSearchMode(s), {});
        if (steps.contains(s)) {
            // Asks only that the state changes, not where to. The right target is left to the
            // cases of nextrequest().
            QVERIFY2(t.next != s, qPrintable(QStringLiteral("state %1 has no step").arg(s)));
        } else {
            // Checks the action too, since a row could do work and still keep the state, and the
            // work would then repeat on every tick.
            QVERIFY2(t.next == s && t.action == RequestAction::None,
                     qPrintable(QStringLiteral("state %1 should wait").arg(s)));
        }
    }
}

// More collocations or associates never land on a side showing DIY lines, nor on a hidden side B;
// a side already holding 100 collocations is not asked again, but its associates are.
void TestRequestMachine::moreresultsskip_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<TResultSource>("source");
    QTest::addColumn<int>("mwulimit");
    QTest::addColumn<bool>("rightpanelhidden");
    QTest::addColumn<bool>("skipped");
    // The state carries both the kind of result and the side: step 31 and step 32 ask side B, 30
    // and 33 ask side A.
    const TLastSearchMode colB = lsm1CollocationsTabGetMoreCollocationsStep1Go31,
                          colA = lsm1CollocationsTabGetMoreCollocationsStep2Collected30,
                          assB = lsm1AssocoatesTabGetMoreAssociatesStep1Go32,
                          assA = lsm1AssocoatesTabGetMoreAssociatesStep2Collected33;
    QTest::addRow("collocations B, online") << colB << rsNeitherDIY << 20 << false << false;
    QTest::addRow("collocations A, online") << colA << rsNeitherDIY << 20 << false << false;
    // DIY lines block just the side that shows them. With rsRightDIY side B is skipped while side
    // A, in the next row, is still fetched; rsLeftDIY turns this around and rsBothDIY blocks both.
    QTest::addRow("collocations B, DIY on B") << colB << rsRightDIY << 20 << false << true;
    QTest::addRow("collocations A, DIY on B") << colA << rsRightDIY << 20 << false << false;
    QTest::addRow("collocations A, DIY on A") << colA << rsLeftDIY << 20 << false << true;
    QTest::addRow("collocations B, DIY on A") << colB << rsLeftDIY << 20 << false << false;
    QTest::addRow("collocations B, DIY on both") << colB << rsBothDIY << 20 << false << true;
    QTest::addRow("collocations A, DIY on both") << colA << rsBothDIY << 20 << false << true;
    QTest::addRow("associates B, DIY on B") << assB << rsRightDIY << 20 << false << true;
    QTest::addRow("associates A, DIY on A") << assA << rsLeftDIY << 20 << false << true;
    QTest::addRow("associates A, DIY on B") << assA << rsRightDIY << 20 << false << false;
    QTest::addRow("associates B, DIY on both") << assB << rsBothDIY << 20 << false << true;
    // A limit of 100 skips collocations on either side. The associates row below has the same
    // limit and an online source and must still be fetched, so the limit may not be tested before
    // the kind of result.
    QTest::addRow("collocations B, 100 held") << colB << rsNeitherDIY << 100 << false << true;
    QTest::addRow("collocations A, 100 held") << colA << rsNeitherDIY << 100 << false << true;
    QTest::addRow("associates A, 100 collocations held") << assA << rsNeitherDIY << 100 << false << false;
    // A hidden right panel takes out side B for both kinds of result. Side A stays wanted, as the
    // last row shows.
    QTest::addRow("collocations B, one-sided") << colB << rsNeitherDIY << 20 << true << true;
    QTest::addRow("associates B, one-sided") << assB << rsNeitherDIY << 20 << true << true;
    QTest::addRow("associates A, one-sided") << assA << rsNeitherDIY << 20 << true << false;
}

void TestRequestMachine::moreresultsskip()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(TResultSource, source);
    QFETCH(int, mwulimit);
    QFETCH(bool, rightpanelhidden);
    // QTEST fetches the expected value from the skipped column itself, which is why that column
    // has no QFETCH above. The commas between the braces do not split the macro's arguments
    // because the call's parentheses enclose them.
    QTEST(kv::search::moreresultssideskipped(
              {.state = state, .source = source, .mwulimit = mwulimit, .rightpanelhidden = rightpanelhidden}),
          "skipped");
}

// Runs the tests without creating an application object, which is enough because they call plain
// functions and need no event loop. The moc output is included after it because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestRequestMachine)
#include "tst_requestmachine.moc"
