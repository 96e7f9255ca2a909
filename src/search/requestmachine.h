#pragma once

// The request state machine's transitions as one table. The window gathers the conditions of
// the current state, asks `nextrequest` for the transition, sets the next state and runs the
// action's step.

#include "KovarenGlobalTypesUnit1.h"
#include "side.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv::search {

// What moves the machine: the timer's tick, or the answer of a worker of the current flow.
enum class RequestEvent : std::uint8_t { Tick, TermsChecked, LinesArrived, CardsBuilt };

// What a row asks of the window's conditions; rows of a state are tried in order.
enum class RequestCondition : std::uint8_t {
    Always,
    RequestOut,          // a worker is out: the tick waits
    StepFailed,          // the step of this tick raised
    QueryRejected,       // the words of a box cannot be sent
    NoCommand,           // the term check left this side nothing to fetch
    AlreadyShown,        // the side shows this very request with the lines asked for
    InCache,             // the search history holds the answer
    NoLinesAfterGetMore, // a load-more answer brought no lines
    NoLines,             // the answer has no lines
    GetMore,             // the flow loads more of a side
    GetMoreCollocations,
    GetMoreAssociates,
    // ---- more collocations and associates
    SideSkipped, // the side is not fetched: one-side layout, DIY lines, or all collocations held
};

// The step the window runs for a transition.
enum class RequestAction : std::uint8_t {
    None,
    Wait, // a worker is out; nothing runs
    EndOnError,
    RejectQuery, // says why the words cannot be sent
    CheckTerms,
    FinishSearch, // the results page of what has been shown
    ReuseLines,   // the side keeps its lines
    LinesFromCache,
    RequestLines,
    BuildCards,
    ShowSide, // side A comes next
    ShowSideAndFinish,
    LoadMore,
    ClearClouds,
    EndFlow,
    // ---- more collocations and associates, and the DIY comparison
    MoreResults,           // more collocations or associates of a side
    EndMoreResults,        // their page, at rest
    ReuseLinesForCards,    // side B keeps its lines; its cards are built again
    ShowSideAndCompareDIY, // side B shown, then the DIY corpus's own lines on side A
    // Research launches: the request thread of a multiple search or a word list goes out.
    LaunchMultiSearch,
    LaunchWordlist,
};

// What the window read for the current state; only what that state's rows ask is filled.
struct RequestConditions {
    RequestEvent event = RequestEvent::Tick;
    bool requestout = false;
    bool stepfailed = false;
    bool queryrejected = false;
    bool nocommand = false;
    bool alreadyshown = false;
    bool incache = false;
    bool nolines = false;
    TGetMoreCommand getmore = gmcNotGetMore;
    bool sideskipped = false;
};

struct RequestRow {
    std::optional<TLastSearchMode> state; // none: every state
    RequestCondition condition;
    RequestAction action;
    std::optional<TLastSearchMode> next; // none: the state stays
    RequestEvent event = RequestEvent::Tick;
};

struct RequestTransition {
    RequestAction action;
    TLastSearchMode next;
};

std::span<const RequestRow> requesttable();

// The first row of `state` (or of every state) whose condition holds; a state without one
// stays as it is and runs nothing.
RequestTransition nextrequest(TLastSearchMode state, const RequestConditions &conditions);

// The index in requesttable() of that row, searching from row `from` on; none when no row applies.
std::optional<std::size_t> requestrow(TLastSearchMode state, const RequestConditions &conditions, std::size_t from = 0);

// The side whose box, lines and last request the step of `state` reads; none when it reads no side.
std::optional<kv::Side> requestside(TLastSearchMode state);

// True when a tick row of `state` asks for `condition`: the window reads only those.
bool requestasks(TLastSearchMode state, RequestCondition condition);

// What decides whether more collocations or associates skip a side: a side showing DIY lines
// takes no other search's lists, a hidden side B is not asked for, and a side already holding
// 100 collocations needs no more.
struct MoreResultsSide {
    TLastSearchMode state = lsmDoingNothing0; // 24 to 27
    TResultSource source = rsNeitherDIY;
    int mwulimit = 20; // the side's collocation rows
    bool rightpanelhidden = false;
};
bool moreresultssideskipped(const MoreResultsSide &s);

} // namespace kv::search
