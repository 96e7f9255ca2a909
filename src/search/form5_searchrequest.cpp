// The search launchers and the request state machine's tick.

#include "KovarenClientCardViewBuilderUnit1.h"
#include "KovarenClientLexiconSeveralLookupThreadUnit4.h"
#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "KovarenClientWordlistGetConcDataThread.h"
#include "KovarenClient_Get_All_Conc_Data_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "Tsearchboxwords2.h"
#include "categoryranking.h"
#include "querysyntax.h"
#include "requestmachine.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <exception>

using kv::Side;
using kv::dataset::currentFieldText;
using kv::search::checkquerydividers;
using kv::search::dividererrormessage;
using kv::search::isspecialcorpusdb;
using kv::search::splitalternatives;
using kv::search::splitquerywords;
using kv::search::Tsearchboxwords2;
using kv::search::wildcardtipcaption;
using kv::search::wildcardtipdue;
using kv::search::wildcardtiptext;

namespace {

const QString kLookingUp = QStringLiteral("Looking up words in the selected corpus...");
const QString kEnterAWord = QStringLiteral("You need to enter at least one word");

// "db:" + the schema of the table's current corpus ("db:" alone when no corpus is listed).
QString corpusdb(kv::dataset::DataSet &corpora)
{
    return QStringLiteral("db:") + currentFieldText(corpora, QStringLiteral("corpus_schema"));
}

// The layout a flow ends in: two sides when it filled side B. Longer collocation or associate
// lists change neither side's lines, so ticked lines compared with the rest stay on two sides.
bool onesideafter(Form5SearchPart &w)
{
    // After "more collocations" in compare mode the answer is false even if jumptodualscreennext
    // is false, so the two-sided layout stays. The result is passed straight to
    // setcomparelayout(), whose true means one side.
    const bool moreresults = w.isgetmorecommand == gmcGetMoreCollocations || w.isgetmorecommand == gmcGetMoreAssociates;
    return !w.jumptodualscreennext && !(moreresults && w.form().filtermode == lfsComparemode);
}

} // namespace

// Switches on the launch buttons of the search, compare and DIY pages together, whichever of them
// started the flow.
void Form5SearchPart::enablesearchbuttons()
{
    for (QPushButton *b : {LeftSideSearchBoxAdvGlowButton1, RightSideSearchBoxAdvGlowButton1,
                           CompareCorpusAdvGlowButton16, DIYCorpusConcordanceCompareButtonAdvGlowButton27})
        if (b)
            b->setEnabled(true);
}

void Form5SearchPart::showwildcardtip()
{
    // The launchers of all three boxes pass this method as a callback and share one tag, so the
    // tip is not counted per box.
    if (wildcardtipdue(LeftSideSearchBoxAdvEditTag))
        kv::ui::messageBox(wildcardtiptext(), kv::ui::MsgType::Information, kv::ui::Ok, wildcardtipcaption());
}

void Form5SearchPart::setfocussafely(QWidget *box)
{
    // A null or disabled box is passed over and the focus stays where it is.
    if (box && box->isEnabled())
        box->setFocus();
}

// The common start of a flow. The caller must have set lastsearchbutton to the flow's first state,
// because the first tick runs inside this call.
void Form5SearchPart::startrequestmachine()
{
    // Each start gets a number of its own, which tells this flow from the ones before it.
    ++requestgeneration;
    needresizeorredraw = true;
    // Paints at once, so that the launcher's message is on screen before the first step keeps the
    // thread busy.
    repaint();
    SearchrequestTimer1->setEnabled(true);
    // The first step does not wait for the timer's interval; later ones come with its ticks.
    SearchrequestTimer1Timer();
}

// Checks the left box, chooses between a one-sided and a two-sided search, and hands over to the
// request machine. The state and the layout flag must be set before the start.
void Form5SearchPart::LeftSideSearchBoxAdvGlowButton1Click()
{
    // Both buttons stay off until the request machine takes the flow.
    WaitScope wait(form());
    wait.disable({LeftSideSearchBoxAdvGlowButton1, RightSideSearchBoxAdvGlowButton1});
    // Suggestions still waiting for a pause in typing are dropped, as the query is being sent.
    KeyPressTimer1->setEnabled(false);

    // A code above 0 is an error in the query; its message goes to the panel and no flow starts.
    const int code = checkquerydividers(LeftSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        return;
    }
    wait.requestflow();

    QString left, right;
    // A query that holds two alternatives becomes a two-sided search: each box gets one of them,
    // and whatever the right box held is replaced.
    if (splitalternatives(LeftSideSearchBoxAdvEdit->text(), left, right)) {
        LeftSideSearchBoxAdvEdit->setText(left);
        RightSideSearchBoxAdvEdit->setText(right);
        LeftSideSearchBoxAdvEdit->end(false);
        RightSideSearchBoxAdvEdit->end(false);
        // Setting the boxes runs their change handler, which restarts this timer and blanks the
        // panels. So the timer is stopped again, and the messages are set only now.
        KeyPressTimer1->setEnabled(false);
        SearchWordsLeftPanelText->setText(kLookingUp);
        SearchWordsRightPanelText->setText(kLookingUp);
        jumptodualscreennext = true;
        lastsearchbutton = lsmMainSearchTabRightStep1Go2;
    } else {
        SearchWordsLeftPanelText->setText(kLookingUp);
        // The right box is not sent, even if it holds text.
        lastsearchbutton = lsmMainSearchTabLeftStep1Go1;
        jumptodualscreennext = false;
    }
    form().clearlinefilters(); // new lines replace the marked ones
    // Reached only when the query has passed its check; the error return above leaves the scope
    // without it.
    wait.keep();
    startrequestmachine();
}

// Launches a search with both boxes, so each has to pass the divider check. It enters the same
// state as a left query that was split into two alternatives.
void Form5SearchPart::RightSideSearchBoxAdvGlowButton1Click()
{
    WaitScope wait(form());
    wait.disable({LeftSideSearchBoxAdvGlowButton1, RightSideSearchBoxAdvGlowButton1});
    KeyPressTimer1->setEnabled(false);

    // The right box is checked first and its error is written to both panels; an error in the left
    // box appears on the left panel alone.
    int code = checkquerydividers(RightSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsRightPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        return;
    }
    code = checkquerydividers(LeftSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        return;
    }
    wait.requestflow();
    SearchWordsLeftPanelText->setText(kLookingUp);
    SearchWordsRightPanelText->setText(kLookingUp);
    jumptodualscreennext = true;
    lastsearchbutton = lsmMainSearchTabRightStep1Go2;
    form().clearlinefilters(); // new lines replace the marked ones
    wait.keep();
    startrequestmachine();
}

// One query goes to two corpora, so there is one box to check and one button to disable, yet the
// result is always two-sided.
void Form5SearchPart::CompareCorpusAdvGlowButton16Click()
{
    WaitScope wait(form());
    wait.disable({CompareCorpusAdvGlowButton16});
    KeyPressTimer1->setEnabled(false);

    const int code = checkquerydividers(CompareCorpusAdvEdit2->text(), false, false, false);
    if (code > 0) {
        // An error is told on the left panel only; the key and change handlers blank both.
        CompareWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        return;
    }
    wait.requestflow();
    // The counts of an earlier check do not belong to this search.
    DBAdvSmoothListBox12->hide();
    CompareWordsLeftPanelText->setText(kLookingUp);
    CompareWordsRightPanelText->setText(kLookingUp);
    jumptodualscreennext = true;
    lastsearchbutton = lsmCompareCorpusTabStep1Go41;
    form().clearlinefilters(); // new lines replace the marked ones
    wait.keep();
    startrequestmachine();
}

// One tick of the request machine: it waits, or runs one step by runsearchstep(). While a worker
// is out, performinglookup is true and each tick ends early; once it is false again, the next tick
// goes on from the state in lastsearchbutton.
void Form5SearchPart::SearchrequestTimer1Timer()
{
    using kv::search::RequestAction;
    // Kept for the observer, since the step moves lastsearchbutton on.
    const TLastSearchMode before = lastsearchbutton;
    // A DIY run lets events through while it walks; the flow waits for it.
    if (form().diyrunning ||
        kv::search::nextrequest(before, {.requestout = performinglookup}).action == RequestAction::Wait) {
        // The second argument tells the observer whether the tick waited (true) or ran a step
        // (false).
        if (searchtickobserver)
            searchtickobserver(before, true);
        return;
    }
    try {
        runsearchstep();
    } catch (...) {
        // A step that raised would raise again at every tick: the flow ends here, once.
        const std::exception_ptr failure = std::current_exception();
        // Asked for the state now set, not for `before`: runsearchstep() moves on to the next
        // state before it acts, so a step that raised leaves that one behind.
        const kv::search::RequestTransition t = kv::search::nextrequest(lastsearchbutton, {.stepfailed = true});
        if (t.action == RequestAction::EndOnError) {
            kv::system::reportfailure("SearchrequestTimer1", failure); // told by the end below
            // It is not known here which worker the failed step had prepared, so the five holders
            // are all emptied.
            discardholder(thelexiconseverallookup4);
            discardholder(thegetallconcdatathread);
            discardholder(thecardviewbuilder);
            discardholder(thegetmultisearchconcdatathread);
            discardholder(thegetwordlistconcdatathread);
            performinglookup = false; // the tick runs a step only while no request is out
            endrequestonerror(kv::system::exceptionText(failure));
        } else {
            // The failure is reported, but this state does not end the flow for it.
            kv::system::reportcaught("SearchrequestTimer1", failure);
        }
        // Comes last on purpose: endrequestonerror() also sets the state, and the transition's
        // answer has the final word.
        lastsearchbutton = t.next;
    }
    if (searchtickobserver)
        searchtickobserver(before, false);
}

namespace {

// The three texts that identify a request. They are compared with the side's last request and
// looked up in the history, so both uses must build them in the same way.
struct LinesRequestKey {
    QString instructions, db, type;
};

// What a side's concordance request asks for, as the side's last request is kept.
LinesRequestKey linesrequestkey(const TForm5 &w, const Tsearchboxwords2 &r)
{
    LinesRequestKey k;
    // The text is compared as a whole, so a change here, even in the order of \n and \r, would
    // make equal requests look different from those kept before.
    k.instructions = QStringLiteral("r:5\n\r") + r.searchcommand;
    // The duplicates setting is part of the key: after switching it, the same query counts as a
    // new request.
    if (!w.ScreenoutduplicatesCheckItem2->isChecked())
        k.instructions += QStringLiteral("\n\rincdup:y");
    k.db = r.searchboxdb;
    // A negative type becomes an empty text and 0 becomes "0", so the two stay distinct.
    k.type = r.searchtype < 0 ? QString() : QString::number(r.searchtype);
    return k;
}

// The words of every box the state sends, each split as the term check takes them; false for
// the first box whose words cannot be sent.
bool splitboxes(TForm5 &w, TLastSearchMode state, QLabel *&failedpanel, QString &words, int &mode)
{
    // A box takes part in state a or b; a row with a single state names it twice.
    struct Box {
        TLastSearchMode a, b;
        kv::ui::AdvEdit *edit;
        QLabel *panel;
    };
    // The order decides which fault is told: in a two-sided search the right box is tried before
    // the left one.
    const Box boxes[] = {
        {lsmMainSearchTabRightStep1Go2, lsmMainSearchTabRightStep1Go2, w.RightSideSearchBoxAdvEdit,
         w.SearchWordsRightPanelText},
        {lsmMainSearchTabLeftStep1Go1, lsmMainSearchTabRightStep1Go2, w.LeftSideSearchBoxAdvEdit,
         w.SearchWordsLeftPanelText},
        {lsmCompareCorpusTabStep1Go41, lsmCompareCorpusTabStep1Go41, w.CompareCorpusAdvEdit2,
         w.CompareWordsLeftPanelText},
        {lsmDIYCompareWithOnlineCorpusStep1Go, lsmDIYCompareWithOnlineCorpusStep1Go, w.DIYSearchAdvEdit3,
         w.DIYWordListSearchBoxLabel},
    };
    for (const Box &box : boxes) {
        if (state != box.a && state != box.b)
            continue;
        // Cleared for each box, so that after a failure words and mode describe the failed box
        // alone. rejectquery() picks its message from them.
        words.clear();
        mode = 0;
        if (!splitquerywords(box.edit->text(), words, mode)) {
            failedpanel = box.panel;
            return false;
        }
    }
    // Also the answer for a state that sends no box.
    return true;
}

// The side a state's step reads; side A for a state that reads none.
Side sideof(TLastSearchMode state)
{
    return kv::search::requestside(state).value_or(Side::Left);
}

kv::dataset::DataSet &sidelines(Side side)
{
    return side == Side::Right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
}

// The parsed request a state's concordance request sends: the side's own, except that the
// DIY comparison sends the DIY box's words to side B.
const Tsearchboxwords2 &searchrequestof(const TForm5 &w, TLastSearchMode state)
{
    // The DIY box travels as the left query of the term check, see startsearchtermcheck(), so its
    // parsed request is the left one although the lines go to side B.
    if (state == lsmDIYCompareWithOnlineCorpusStep3Request)
        return *w.leftsearchrequest;
    return sideof(state) == Side::Right ? *w.rightsearchrequest : *w.leftsearchrequest;
}

bool morecollocations(TLastSearchMode state)
{
    return state == lsm1CollocationsTabGetMoreCollocationsStep1Go31 ||
           state == lsm1CollocationsTabGetMoreCollocationsStep2Collected30;
}

// Reads what the rows of `state` ask; a cache lookup (it moves the history's cursor) only when
// the answer can still matter.
kv::search::RequestConditions searchconditions(TForm5 &w, TLastSearchMode state)
{
    using kv::search::RequestCondition;
    // Conditions the state does not ask about keep their defaults, which saves the work of finding
    // them out.
    kv::search::RequestConditions c;
    c.requestout = w.performinglookup;
    c.getmore = w.isgetmorecommand;
    const Side side = sideof(state);
    const bool right = side == Side::Right;
    if (kv::search::requestasks(state, RequestCondition::QueryRejected)) {
        QLabel *panel = nullptr;
        QString words;
        int mode = 0;
        // The split serves only as a test here; rejectquery() splits again to get the panel and
        // the words.
        c.queryrejected = !splitboxes(w, state, panel, words, mode);
    }
    // Comes before the cache question, because a skipped side needs no lookup.
    if (kv::search::requestasks(state, RequestCondition::SideSkipped)) {
        c.sideskipped = kv::search::moreresultssideskipped(
            {.state = state,
             .source = w.ResultSource,
             .mwulimit = right ? w.rightmwulimit : w.leftmwulimit,
             .rightpanelhidden = w.CollocationsMainRightPanel && w.CollocationsMainRightPanel->isHidden()});
    }
    if (kv::search::requestasks(state, RequestCondition::NoCommand) ||
        kv::search::requestasks(state, RequestCondition::AlreadyShown)) {
        const Tsearchboxwords2 &r = searchrequestof(w, state);
        c.nocommand = r.searchcommand.isEmpty();
        if (!c.nocommand) {
            // Already satisfied: the side shows this very request with at least the lines asked for.
            const LinesRequestKey k = linesrequestkey(w, r);
            // Database, instructions and type must all agree, and the table must hold more records
            // than the limit: with a limit of 200, 201 records will do and 200 will not.
            c.alreadyshown = k.db == (right ? w.thelastrightdb : w.thelastleftdb) &&
                             k.instructions == (right ? w.thelastrightcommand : w.thelastleftcommand) &&
                             k.type == (right ? w.thelastrighttype : w.thelastlefttype) &&
                             datasetrecordcount(sidelines(side)) >= w.limitsetting() + 1;
            // A request that is shown already is not looked up, so the history's cursor stays
            // where it is.
            if (!c.alreadyshown)
                c.incache = w.searchcachehit(k.instructions, k.db, k.type, false, false);
        }
    } else if (kv::search::requestasks(state, RequestCondition::InCache) && !c.sideskipped) {
        // Any line limit will do: the record is the side's own, whatever the slider says now.
        c.incache = right ? w.searchcachehit(w.thelastrightcommand, w.thelastrightdb, w.thelastrighttype, false, true)
                          : w.searchcachehit(w.thelastleftcommand, w.thelastleftdb, w.thelastlefttype, false, true);
    }
    if (kv::search::requestasks(state, RequestCondition::NoLines)) {
        kv::dataset::DataSet &lines = sidelines(side);
        // For a cached answer the table says nothing, because no request was sent to fill it;
        // hence it never counts as empty. Otherwise a closed table counts like an empty one.
        c.nolines = !w.lastcommandincache && (!lines.isOpen() || lines.isEmpty());
    }
    return c;
}

} // namespace

// Collects the conditions of the present state, asks nextrequest() for the action and the next
// state, and carries out that one action. Decisions belong in the transition table; this switch
// only maps actions to methods.
void Form5SearchPart::runsearchstep()
{
    using kv::search::RequestAction;
    const TLastSearchMode from = lastsearchbutton;
    const kv::search::RequestTransition t = kv::search::nextrequest(from, searchconditions(form(), from));
    // The next state is set first: a worker that a step starts answers the state it waits in.
    lastsearchbutton = t.next;
    // Taken from the state being left, as lastsearchbutton already holds the next one.
    const Side side = sideof(from);
    switch (t.action) {
    case RequestAction::None:
    case RequestAction::Wait:
        break;
    case RequestAction::EndOnError:
        endrequestonerror();
        break;
    case RequestAction::RejectQuery:
        rejectquery(from);
        break;
    case RequestAction::CheckTerms:
        startsearchtermcheck(from);
        break;
    case RequestAction::FinishSearch:
        // After a two-sided search the priming dock is updated for the right side.
        finishsearch(jumptodualscreennext ? Side::Right : Side::Left);
        break;
    case RequestAction::ReuseLines:
        // Called for what it does besides preparing the request: the wait page, the blanked panels
        // and the enabled buttons. The worker it prepares is thrown away unstarted.
        requestconcordancedata(from);
        discardholder(thegetallconcdatathread);
        // showwaitpage() has set this. No worker will clear it, and the ticks would wait for ever.
        performinglookup = false;
        // The repeated search ends on its own results page, whatever came before it.
        isgetmorecommand = gmcNotGetMore;
        break;
    case RequestAction::LinesFromCache:
    case RequestAction::RequestLines:
        // Both actions prepare the same request; the flag then decides whether it is sent or its
        // record is used.
        requestconcordancedata(from);
        sendconcordancerequest(side, t.action == RequestAction::LinesFromCache);
        break;
    case RequestAction::BuildCards:
        startcardbuild(side, from);
        break;
    case RequestAction::ShowSide:
        displayside(side, from, false);
        break;
    case RequestAction::ShowSideAndFinish:
        displayside(side, from, true);
        break;
    case RequestAction::LoadMore:
        loadmorelines(side);
        break;
    case RequestAction::ClearClouds:
        clearallcloudpanels();
        break;
    case RequestAction::EndFlow:
        endstep(from);
        break;
    case RequestAction::LaunchMultiSearch:
        launchmultisearch(from);
        break;
    case RequestAction::LaunchWordlist:
        launchwordlist(from);
        break;
    case RequestAction::MoreResults:
        loadmoreresults(side, from);
        break;
    case RequestAction::EndMoreResults:
        endmoreresults(from);
        break;
    case RequestAction::ReuseLinesForCards:
        reuselinesforcards(from);
        break;
    case RequestAction::ShowSideAndCompareDIY:
        displayside(side, from, false);
        // The online search passes its search node to the comparison; the multiple search has no
        // single node and passes an empty text.
        if (from == lsmDIYCompareWithOnlineCorpusStep7Readyforlocal)
            comparewithdiycorpus(leftsearchrequest->searchnode, DIYCorpusConcordanceButtonAdvGlowButton27);
        else
            comparewithdiycorpus(QString(), DIYMultiSendtoLeftAdvGlowButton);
        break;
    }
}

// Tells the user why the words cannot be sent. It splits the boxes again to learn which one
// failed; if none does, nothing is changed.
void Form5SearchPart::rejectquery(TLastSearchMode from)
{
    QLabel *panel = nullptr;
    QString words;
    int mode = 0;
    if (splitboxes(form(), from, panel, words, mode))
        return;
    // The failed panel stands for its box, and picks the wording, the "Break down" button and the
    // partner panel below.
    const bool compare = panel == CompareWordsLeftPanelText;
    const bool right = panel == SearchWordsRightPanelText;
    if (panel == DIYWordListSearchBoxLabel) {
        // The DIY box has no "Break down" button and no second panel. Editing it enables no
        // button, so "Compare" comes back at once: the user mends the words and clicks again.
        panel->setText(words.isEmpty() ? kEnterAWord
                       : mode == 3     ? QStringLiteral("Clusters must have <9 words")
                                       : QStringLiteral("Only queries with _ can have > 5 words"));
        if (DIYCorpusConcordanceCompareButtonAdvGlowButton27)
            DIYCorpusConcordanceCompareButtonAdvGlowButton27->setEnabled(true);
        return;
    }
    // No words at all outranks the mode and offers no button. In each case the partner panel is
    // blanked at the end, since it may still say that words are being looked up.
    if (words.isEmpty()) {
        panel->setText(kEnterAWord);
    } else if (compare) {
        panel->setText(mode == 3 ? QStringLiteral("Clusters must have fewer than 9 words")
                                 : QStringLiteral("Only queries using _ can have more than 5 words"));
        offersearchhelperbutton(CompareBreakDownStringButton);
    } else if (right) {
        panel->setText(mode == 3 ? QStringLiteral("Clusters must have <9 words")
                                 : QStringLiteral("Only queries with _ can have >5 words"));
        offersearchhelperbutton(RightBreakDownStringButton);
    } else if (mode == 3) {
        panel->setText(QStringLiteral("Clusters must have <9 words"));
    } else {
        panel->setText(QStringLiteral("Only queries with _ can have > 5 words"));
        offersearchhelperbutton(BreakDownStringButton);
    }
    (compare ? CompareWordsRightPanelText
     : right ? SearchWordsLeftPanelText
             : SearchWordsRightPanelText)
        ->setText(QStringLiteral(" "));
}

// Starts the worker that looks up the words. The results of the splits are not checked here:
// searchconditions() is where a failed split turns into a rejected query.
void Form5SearchPart::startsearchtermcheck(TLastSearchMode from)
{
    QString leftwords, rightwords, comparewords;
    int leftmode = 0, rightmode = 0, comparemode = 0;
    if (from == lsmCompareCorpusTabStep1Go41) {
        splitquerywords(CompareCorpusAdvEdit2->text(), comparewords, comparemode);
    } else if (from == lsmDIYCompareWithOnlineCorpusStep1Go) {
        splitquerywords(DIYSearchAdvEdit3->text(), leftwords, leftmode);
    } else {
        splitquerywords(LeftSideSearchBoxAdvEdit->text(), leftwords, leftmode);
        // The right box is split for the two-sided search only; for the others its words stay
        // empty and its divider 0.
        if (from == lsmMainSearchTabRightStep1Go2)
            splitquerywords(RightSideSearchBoxAdvEdit->text(), rightwords, rightmode);
    }

    // Set before the worker starts, so that the ticks wait from the first moment.
    performinglookup = true;
    LexiconSeveralLookup4 &t = createsuspended(thelexiconseverallookup4);
    t.theleftdb = corpusdb(Form2->CorporaAvailableClientDataSet);
    // Each case sets all the right-hand fields, also where there is no right side, so none of them
    // depends on what the object held before.
    switch (from) {
    case lsmMainSearchTabLeftStep1Go1:
        t.therightdb.clear();
        t.theleftstring = LeftSideSearchBoxAdvEdit->text();
        t.therightstring.clear();
        t.theleftwords = leftwords;
        t.therightwords.clear();
        t.theleftdivider = leftmode;
        t.therightdivider = 0;
        break;
    case lsmMainSearchTabRightStep1Go2:
        // Two queries in one corpus, so both sides get the same database. The compare page does
        // the reverse: one query, two databases.
        t.therightdb = t.theleftdb;
        t.theleftstring = LeftSideSearchBoxAdvEdit->text();
        t.therightstring = RightSideSearchBoxAdvEdit->text();
        t.theleftwords = leftwords;
        t.therightwords = rightwords;
        t.theleftdivider = leftmode;
        t.therightdivider = rightmode;
        break;
    case lsmDIYCompareWithOnlineCorpusStep1Go: // the DIY box, looked up in the online corpus
        t.therightdb.clear();
        t.theleftstring = DIYSearchAdvEdit3->text();
        t.therightstring.clear();
        t.theleftwords = leftwords;
        t.therightwords.clear();
        t.theleftdivider = leftmode;
        t.therightdivider = 0;
        break;
    default: // the compare-corpus page: one query, both corpora
        t.therightdb = corpusdb(Form2->CorporaAvailableCloneClientDataSet2);
        t.theleftstring = t.therightstring = CompareCorpusAdvEdit2->text();
        t.theleftwords = t.therightwords = comparewords;
        t.theleftdivider = t.therightdivider = comparemode;
        break;
    }
    // The worker starts only after its last field is set; from then on the fields belong to it.
    startfromholder(thelexiconseverallookup4);
}

int datasetrecordcount(const kv::dataset::DataSet &table)
{
    // A closed table counts as 0 records, so callers need not ask whether a side was ever filled.
    return table.isOpen() ? table.recordCount() : 0;
}

// ---- the concordance request of a side (states 5, 12, 19)

namespace {

void setwaitlabels(Form5SearchPart &w, bool visible)
{
    for (QLabel *l : {w.JustaMomentAdvSmoothLabel1, w.SystemWorkingAdvSmoothLabel2})
        if (l)
            l->setVisible(visible);
}

bool comparepageshown(const Form5SearchPart &w)
{
    // Goes by the page shown at this moment, not by the state that began the flow.
    return w.SearchWordsorTagsAdvOfficePager1->activePage() == w.SearchCompareCorpusOfficePage;
}

} // namespace

// Shows the wait page without claiming that a request is out; showwaitpage() adds that.
void Form5SearchPart::showpleasewaitpage()
{
    setwaitlabels(*this, true);
    shownexttip();
    // True just around the switch. During the wait it is false, so whatever ends the wait has to
    // set it before changing the page.
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(PleaseWaitTab);
    allowmaintabchanges = false;
    // Whoever ends the wait must stop this timer too, as the methods that end a flow do.
    TipupdateTimer1->setEnabled(true);
}

// Use this when a worker follows. A caller that then starts none has to clear performinglookup
// itself, as the cached and reused paths do.
void Form5SearchPart::showwaitpage()
{
    performinglookup = true;
    showpleasewaitpage();
}

// Ends a wait outside the search states. With results the user is taken to the history page;
// without them the page changes only if it is a wait or progress page, so someone working
// elsewhere is not pulled away.
void Form5SearchPart::endwait(bool results, int cursors)
{
    allowmaintabchanges = true;
    QWidget *page = MainOfficePager->activePage();
    if (results || page == PleaseWaitTab || page == ProgressTabAdvOfficePage)
        MainOfficePager->setActivePage(SearchTab);
    setwaitlabels(*this, false);
    if (TipupdateTimer1)
        TipupdateTimer1->setEnabled(false);
    if (results)
        SearchWordsorTagsAdvOfficePager1->setActivePage(HistoryTab);
    // Removes at most `cursors` override cursors and stops when the stack is empty: with 2 asked
    // for and 1 set, one is removed.
    for (; cursors > 0 && QApplication::overrideCursor(); --cursors)
        QApplication::restoreOverrideCursor();
}

// Gives the line limit as an instruction, for example "l:500" for a setting of 500. An empty text
// means that no limit is sent, which is the case for 200 and for the special corpora.
QString Form5SearchPart::linelimitinstruction(const QString &db, bool withmessage)
{
    const int limit = limitsetting();
    if (limit == 200)
        return {};
    if (isspecialcorpusdb(db)) {
        // A new search tells the user that the setting is not followed; loading more lines passes
        // false, so the message does not return each time.
        if (withmessage)
            kv::ui::messageBox(QStringLiteral("Only 200 concordance lines can be retrieved at one time for this "
                                              "corpus.\r\n\r\nOnly 200 lines will be requested."),
                               kv::ui::MsgType::Information, kv::ui::Ok);
        return {};
    }
    return QStringLiteral("l:") + QString::number(limit);
}

// Prepares a side's request and leaves the worker suspended in its holder. The caller must follow
// up: sendconcordancerequest() starts or discards it, and the paths that reuse lines discard it
// themselves. On return performinglookup is true.
void Form5SearchPart::requestconcordancedata(TLastSearchMode from)
{
    const bool right = sideof(from) == Side::Right;
    const Tsearchboxwords2 &r = searchrequestof(form(), from);
    showwaitpage();
    // The wait page has to be painted now, before the preparation goes on.
    repaint();
    for (QLabel *l : {SearchWordsLeftPanelText, SearchWordsRightPanelText, DIYWordListSearchBoxLabel,
                      CompareWordsLeftPanelText, CompareWordsRightPanelText})
        if (l)
            l->setText(QStringLiteral(" "));
    // The launch buttons have been off since the click; from here the machine has the flow and
    // they come back.
    enablesearchbuttons();

    GetAllConcDataThread &t = createsuspended(thegetallconcdatathread);
    const LinesRequestKey key = linesrequestkey(form(), r);
    t.thefeature.clear();
    // An empty starting point asks for the lines from the beginning; loadmorelines() sets one.
    t.thestartingpointforconcs.clear();
    t.concinstructions = key.instructions;
    // The compare page's second corpus is asked for first, as its state would otherwise pass as an
    // ordinary right side (2).
    t.thedataset = from == lsmCompareCorpusTabStep3SearchTermChecked46 ? 3 : right ? 2 : 1;
    t.thedb = key.db;
    t.thelimitforconcs = linelimitinstruction(r.searchboxdb, true);
    t.thecoltype = key.type;
    t.getwhat = r.searchdivider > 1 ? 1 : 383;
    t.thenodeandcolids = r.givelistofids();
    t.thelimitforothers = 20;
}

// Records the prepared request and sends it, or drops it if the answer is in the cache.
// requestconcordancedata() must have been called just before, because the fields are read from the
// worker it left in the holder.
void Form5SearchPart::sendconcordancerequest(Side side, bool incache)
{
    const bool right = side == Side::Right;
    GetAllConcDataThread &t = *thegetallconcdatathread;
    (right ? thelastrightdb : thelastleftdb) = t.thedb;
    (right ? thelastrightcommand : thelastleftcommand) = t.concinstructions;
    (right ? thelastrighttype : thelastlefttype) = t.thecoltype;
    // A second copy, independent of the side: startcardbuild() reads its command and database from
    // here. The side's copy above serves repeated searches and later requests for more.
    thelastcommand = t.concinstructions;
    thelastdb = t.thedb;
    thelasttype = t.thecoltype;
    // A new request ends an earlier "more results", whose tables and page would otherwise still
    // apply.
    isgetmorecommand = gmcNotGetMore;
    lastcommandincache = incache;
    // The fields are copied by now; t must not be used once its holder is discarded.
    if (incache) {
        // No worker is started that could clear this, so the next tick could not go on.
        performinglookup = false;
        discardholder(thegetallconcdatathread);
        return;
    }
    startfromholder(thegetallconcdatathread);
}

// For a side whose lines are already shown but whose cards have to be built. The request is
// prepared just to get its key texts and is never sent.
void Form5SearchPart::reuselinesforcards(TLastSearchMode from)
{
    requestconcordancedata(from);
    // The cards are built for this request, not for whichever request went last.
    GetAllConcDataThread &t = *thegetallconcdatathread;
    thelastcommand = t.concinstructions;
    thelastdb = t.thedb;
    thelasttype = t.thecoltype;
    isgetmorecommand = gmcNotGetMore;
    // Accepts a record with any line limit. The lookup also moves the history's cursor to the
    // record, from which startcardbuild() then reads the display texts.
    lastcommandincache = form().searchcachehit(thelastcommand, thelastdb, thelasttype, false, true);
    discardholder(thegetallconcdatathread);
    // Undoes what the wait page set, since no worker is out.
    performinglookup = false;
}

// ---- load more lines (states 20, 22)

bool Form5SearchPart::rightlinesfromcomparecorpus() const
{
    // Both tests are needed: if the two corpus boxes show the same corpus, the lines count as the
    // main corpus's and the answer is false. The side's database is compared with what the boxes
    // show now.
    return thelastrightdb != corpusdb(Form2->CorporaAvailableClientDataSet) &&
           thelastrightdb == corpusdb(Form2->CorporaAvailableCloneClientDataSet2);
}

// Repeats the side's last command from the first line not yet held. The query box is not read, so
// the new lines fit the shown ones even if its text has changed since.
void Form5SearchPart::loadmorelines(Side side)
{
    const bool right = side == Side::Right;
    const QString &command = right ? thelastrightcommand : thelastleftcommand;
    const QString &db = right ? thelastrightdb : thelastleftdb;
    const QString &type = right ? thelastrighttype : thelastlefttype;
    showwaitpage();
    GetAllConcDataThread &t = createsuspended(thegetallconcdatathread);
    t.getwhat = 128;
    t.thefeature.clear();
    t.thelimitforconcs = linelimitinstruction(db, false);
    const kv::dataset::DataSet &lines = right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
    // The count of lines held is the offset: with 200 lines in the table the request carries
    // "s:200".
    t.thestartingpointforconcs = QStringLiteral("s:") + QString::number(datasetrecordcount(lines));
    t.concinstructions = command;
    // The new lines are named from the categories of the corpus they come from, however many
    // load-mores of either side came before.
    t.thedataset = !right ? 1 : rightlinesfromcomparecorpus() ? 3 : 2;
    t.thedb = db;
    t.thenodeandcolids = right ? thelastrightids : thelastleftids;
    t.thecoltype = type;
    t.thelimitforothers = 20;
    // The shared copy must name this side, as the card builder reads it and the other side may
    // have gone last.
    thelastcommand = t.concinstructions;
    thelastdb = t.thedb;
    thelasttype = t.thecoltype;
    // The added lines come from a new request, so the builder must not look for them in the cache.
    lastcommandincache = false;
    isgetmorecommand = gmcGetMoreConc;
    startfromholder(thegetallconcdatathread);
}

// ---- more collocations (states 24, 25) and more key associates (26, 27)

void Form5SearchPart::LoadMoreCollocationsAdvGlowButtonClick()
{
    // The clouds show at most 12 words, so the page turns to its tables before asking.
    TForm5 &w = form();
    if (w.AdvSmoothToggleButton1 && w.AdvSmoothToggleButton1->isChecked()) {
        // Checking a button from code emits no clicked signal in Qt, so the click handler is
        // called by hand.
        w.AdvSmoothToggleButton2->setChecked(true);
        w.AdvSmoothToggleButton1Click(w.LoadMoreCollocationsAdvGlowButton);
    }
    // The state has to be set before the start, because the first tick reads it within that call.
    lastsearchbutton = lsm1CollocationsTabGetMoreCollocationsStep1Go31;
    startrequestmachine();
}

void Form5SearchPart::LoadMoreAssociatesAdvGlowButton10Click()
{
    lastsearchbutton = lsm1AssocoatesTabGetMoreAssociatesStep1Go32;
    startrequestmachine();
}

// Asks again for a side's last request, this time for a longer list of collocations or associates.
// One state serves each kind, and morecollocations() tells them apart.
void Form5SearchPart::loadmoreresults(Side side, TLastSearchMode from)
{
    const bool right = side == Side::Right;
    const bool collocations = morecollocations(from);
    // Set before the launch: the thread and the card builder keep the other tables by it.
    isgetmorecommand = collocations ? gmcGetMoreCollocations : gmcGetMoreAssociates;
    showwaitpage();
    GetAllConcDataThread &t = createsuspended(thegetallconcdatathread);
    t.getwhat = collocations ? 4 : 64;
    t.thefeature.clear();
    t.concinstructions = right ? thelastrightcommand : thelastleftcommand;
    t.thedataset = right ? 2 : 1;
    t.thedb = right ? thelastrightdb : thelastleftdb;
    t.thenodeandcolids = right ? thelastrightids : thelastleftids;
    t.thecoltype = right ? thelastrighttype : thelastlefttype;
    // A first search asks for 20 of these; here it is 100 collocations or 200 associates.
    t.thelimitforothers = collocations ? 100 : 200;
    // No limit and no starting point for lines: the lines stay as they are, unlike in
    // loadmorelines().
    t.thelimitforconcs.clear();
    t.thestartingpointforconcs.clear();
    thelastcommand = t.concinstructions;
    thelastdb = t.thedb;
    thelasttype = t.thecoltype;
    lastcommandincache = false;
    startfromholder(thegetallconcdatathread);
}

// Ends the flow on the page whose list has grown. isgetmorecommand must still hold the kind of
// request here, as onesideafter() reads it.
void Form5SearchPart::endmoreresults(TLastSearchMode from)
{
    lastsearchbutton = lsmDoingNothing0;
    SearchrequestTimer1->setEnabled(false);
    form().setcomparelayout(onesideafter(*this));
    // Must come before the page change, as the wait page has left it false.
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(morecollocations(from) ? CollocationsTab : AssociatesTab);
    setwaitlabels(*this, false);
    TipupdateTimer1->setEnabled(false);
}

// ---- card build (states 7, 14, and the history replay's 29, 30, 31, 34, 35)

namespace {

// The results of multiple searches and word lists, and their records replayed from the history,
// are shown under a display text and filters of their own.
bool isresearchdisplaystate(TLastSearchMode state)
{
    switch (state) {
    case lsmHistoryTabMultiSearchSendtoLeftStep1Go54:
    case lsmHistoryTabMultiSearchSendToRightStep1Go83:
    case lsmHistoryTabWordListSearchSendtoLeftStep1Go58:
    case lsmHistoryTabWordListSearchSendToRightStep1Go77:
    case lsmResearchToolsWordlistSearchLeftStep2Collected588:
    case lsmResearchToolsWordlistSearchRightStep2Collected777:
    case lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved:
    case lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected:
        return true;
    default:
        return false;
    }
}

} // namespace

// Starts the worker that builds a side's cards from the last request. It takes the command and
// database from the shared copy, but the ids and the type from the side's own, so both must
// describe the same request by now.
void Form5SearchPart::startcardbuild(Side side, TLastSearchMode state)
{
    const bool right = side == Side::Right;
    const bool compare = comparepageshown(*this);
    KovarenClientCardViewBuilder &b = createsuspended(thecardviewbuilder);
    // 3 names the compare page's second corpus, and 2 an ordinary right side.
    b.thedataset = !right ? 1 : compare ? 3 : 2;
    // Tells the builder where the results are: in the history's record, or in what the request has
    // just brought.
    b.retrievefromcache = lastcommandincache;
    b.getmore = isgetmorecommand;
    b.thecommand = thelastcommand;
    b.thedb = thelastdb;
    b.theparams.clear();
    b.thecats = -1;
    b.theprimingfilters.clear();
    b.theadvancedfilters.clear();
    b.thedisplay = compare ? CompareCorpusAdvEdit2->text()
                   : right ? RightSideSearchBoxAdvEdit->text()
                           : LeftSideSearchBoxAdvEdit->text();
    // Comes after the defaults above, which it replaces: these results have no text in a search
    // box.
    if (isresearchdisplaystate(state))
        setresearchcarddisplay(b, side, state);
    const Tsearchboxwords2 &r = right ? *rightsearchrequest : *leftsearchrequest;
    // Offline or with a cached answer, the names come from the history's current record, so the
    // cursor must stand on it. The corpus chosen in the box may be another one by now.
    if (ConnectionStatus == 255 || lastcommandincache) {
        b.thedisplaycorpus = currentFieldText(*form().SearchCacheClientDataSet, QStringLiteral("SearchDisplayCorpus"));
        b.thenodestring = currentFieldText(*form().SearchCacheClientDataSet, QStringLiteral("SearchNodeString"));
    } else {
        // The second corpus applies to side B of the compare page alone; the other sides take
        // their name from the main corpus table.
        kv::dataset::DataSet &corpus =
            compare && right ? Form2->CorporaAvailableCloneClientDataSet2 : Form2->CorporaAvailableClientDataSet;
        b.thedisplaycorpus = currentFieldText(corpus, QStringLiteral("corpus_display_name"));
        b.thenodestring = r.searchnode;
    }
    b.theids = right ? thelastrightids : thelastleftids;
    b.thetype = right ? thelastrighttype : thelastlefttype;
    startfromholder(thecardviewbuilder);
}

// ---- display of a side (states 9, 16, and the history replay's 33, 51, 52, 54)

void Form5SearchPart::displayside(Side side, TLastSearchMode state, bool finish)
{
    // Shows a finished side. Side A is the one that lays out the grids; side B joins that layout,
    // unless the flow ends with it. With finish false a later state goes on.
    const bool right = side == Side::Right;
    if (!right) {
        form().layoutresultgrids();
        form().setcomparelayout(!jumptodualscreennext);
    }
    showsideheader(side);
    const QString &display = right ? rightsidesearchdisplaying : leftsidesearchdisplaying;
    if (comparepageshown(*this)) {
        // The compare page has one query for both corpora, so its term is noted once, with the
        // left side.
        if (!right) {
            leftsearchtermlist << display;
            // Points at the entry just added: after the third term it is 2.
            leftcurrentsearchterm = int(leftsearchtermlist.size()) - 1;
        }
    } else if (state == lsmHistoryTabMultiSearchOrWordlistLeftStep3CardDisplayCompleted80 ||
               state == lsmHistoryTabMultiSearchSendToRightStep3Collected85 ||
               state == lsmHistoryTabWordListSearchSendToRightStep3Collected79) {
        // A word-list or multiple-search display is no search term to go back to.
        (right ? rightsidemicoldisplay : leftsidemicoldisplay).clear();
    } else {
        QStringList &terms = right ? rightsearchtermlist : leftsearchtermlist;
        // A repeated term is added again, and going back starts from the newest entry.
        terms << display;
        (right ? rightcurrentsearchterm : leftcurrentsearchterm) = int(terms.size()) - 1;
    }
    showcategorybars(side);
    if (!finish)
        return;
    if (right) {
        // A replay onto side B ends here, in the two-sided layout it asked for.
        form().setcomparelayout(!jumptodualscreennext);
    }
    finishsearch(side);
}

// The regular end of a search: the results page comes up, the state returns to idle and the timer
// stops, so no further tick runs until the next launch.
void Form5SearchPart::finishsearch(Side side)
{
    allowmaintabchanges = true;
    MainOfficePager->setActivePageIndex(defaultresultstab);
    setwaitlabels(*this, false);
    TipupdateTimer1->setEnabled(false);
    lastsearchbutton = lsmDoingNothing0;
    // Set before the call below, which brings the dock up to date for the finished side.
    form().needprimingdockupdateleft = true;
    form().updateprimingdock(side, false);
    SearchrequestTimer1->setEnabled(false);
}

// Brings the screen back from any point of a flow. A failure can come early, so most widgets are
// tested for null first.
void Form5SearchPart::endrequestonerror(const QString &what)
{
    lastsearchbutton = lsmDoingNothing0;
    for (QLabel *label :
         {SearchWordsLeftPanelText, SearchWordsRightPanelText, CompareWordsLeftPanelText, CompareWordsRightPanelText})
        if (label)
            label->setText(QStringLiteral(" "));
    allowmaintabchanges = true;
    // Only a user on the wait page is moved; one who is on another page stays there.
    if (MainOfficePager && MainOfficePager->activePage() == PleaseWaitTab)
        MainOfficePager->setActivePage(SearchTab);
    setwaitlabels(*this, false);
    // Stopped before the message at the end, so that no tick starts a step while it is shown.
    for (kv::ui::Timer *t : {SearchrequestTimer1, TipupdateTimer1})
        if (t)
            t->setEnabled(false);
    // A line table held off by the request would stay blank in its views.
    if (Form2)
        for (kv::dataset::DataSet *lines : {&Form2->LeftLinesClientDataSet1, &Form2->RightLinesClientDataSet1})
            if (lines->controlsDisabled())
                lines->enableControls();
    // The flow may have failed before requestconcordancedata() switched the buttons back on.
    enablesearchbuttons();
    // Otherwise the user is back on the Search page with no word of why.
    showrequestfailure(what);
}

// ---- end step (states 1, 2, 21, 23)

void Form5SearchPart::endstep(TLastSearchMode state)
{
    // With more lines loaded, the clouds made from the earlier lines no longer fit.
    if (state == lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17 ||
        state == lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18)
        clearallcloudpanels();
    form().setcomparelayout(onesideafter(*this));
    allowmaintabchanges = true;
    // The user returns to the page the request came from; a search or a load of more lines ends on
    // the default results page.
    if (isgetmorecommand == gmcGetMoreCollocations)
        MainOfficePager->setActivePage(CollocationsTab);
    else if (isgetmorecommand == gmcGetMoreAssociates)
        MainOfficePager->setActivePage(AssociatesTab);
    else
        MainOfficePager->setActivePageIndex(defaultresultstab);
    setwaitlabels(*this, false);
    TipupdateTimer1->setEnabled(false);
    // The state is not touched here, since runsearchstep() has already set the one that follows.
    SearchrequestTimer1->setEnabled(false);
    // A search that found nothing never reached the card builder, which resumes the display.
    for (kv::dataset::DataSet *lines : {&Form2->LeftLinesClientDataSet1, &Form2->RightLinesClientDataSet1})
        if (lines->controlsDisabled())
            lines->enableControls();
    // The messages come last, with the layout, the page and the timers settled, because a message
    // box lets events through while it is open.
    if (state == lsmNoMoreResults19) {
        kv::ui::messageBox(ScreenoutduplicatesCheckItem2->isChecked()
                               ? QStringLiteral("You already have all the results available.\r\n\r\nPerhaps you could "
                                                "try another corpus.\r\n\r\nYou can change the setting to show all "
                                                "results even if they are identical on the Ranking Methods menu on "
                                                "the Options page.")
                               : QStringLiteral("You already have all the results available.\r\n\r\nPerhaps you could "
                                                "try another corpus."),
                           kv::ui::MsgType::Information, kv::ui::Ok);
    } else if (state == lsmZeroResults99) {
        // The flag is cleared as it is used, so the next search without hits gets the ordinary
        // message unless it is set again.
        if (justhadasleepingcorpus) {
            justhadasleepingcorpus = false;
            kv::ui::messageBox(
                QStringLiteral("The corpus you have chosen is receiving a high volume of queries.\r\n\r\n"
                               "No concordance lines can be retrieved at this time.\r\n\r\nYou may "
                               "want to try again later."),
                kv::ui::MsgType::Error, kv::ui::Ok);
        } else {
            kv::ui::messageBox(QStringLiteral("Your query returned no results\r\n\r\nZero hits."),
                               kv::ui::MsgType::Information, kv::ui::Ok);
        }
    }
}
