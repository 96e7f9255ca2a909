/*
 * Checks the typed words of one or two search halves with a single server call and turns the
 * answer into search requests or an explanation for the user. The call fills a command, an error
 * text and suggestions for each half; which of them are empty decides the outcome. Found halves
 * are parsed on the worker thread and stored in Form5's request objects, while a failed half has
 * its reason shown and the search state set back to idle. Steps that change the form first test
 * iscurrent(), so an answer that arrives after a new flow has begun leaves that flow's requests
 * alone.
 */
#include "KovarenClientLexiconSeveralLookupThreadUnit4.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "Tsearchboxwords2.h"
#include "requestmachine.h"
#include "termcheck.h"

#include "ui/advedit.h"

#include <QLabel>
#include <QPushButton>

#include <stdexcept>

using kv::search::readtermmatch;
using kv::search::TermMatch;
using kv::search::textlines;
using kv::search::Tsearchboxwords2;

LexiconSeveralLookup4 *thelexiconseverallookup4 = nullptr;

namespace {

const QString kCheckSpelling = QStringLiteral("Check spelling or other corpora");
const QString kNoSummary = QStringLiteral("No priming summary available.  Try with |, _ or *");
const QString kNotFound = QStringLiteral("This combination not found");

void settext(QLabel *label, const QString &text)
{
    if (label)
        label->setText(text);
}

void empty(QLabel *label)
{
    settext(label, QStringLiteral(" "));
}

void offer(QPushButton *button)
{
    Form5->offersearchhelperbutton(button);
}

} // namespace

LexiconSeveralLookup4::LexiconSeveralLookup4()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "LexiconSeveralLookup4")
{
    testconnected = false;
    followsgeneration = true;
}

void LexiconSeveralLookup4::callserver(TServerMethods1Client &proxy, bool lan)
{
    // handresults tells the outcomes apart by which of these are empty, so nothing may remain in
    // them from before the call.
    leftnodestring.clear();
    rightnodestring.clear();
    leftcommand.clear();
    rightcommand.clear();
    lefterror.clear();
    righterror.clear();
    leftsuggestions.clear();
    rightsuggestions.clear();
    auto call = lan ? &TServerMethods1Client::checklexiconforseveralwords4L
                    : &TServerMethods1Client::checklexiconforseveralwords4;
    (proxy.*call)(Kvoversioncode, theleftdb, therightdb, theleftstring, therightstring, theleftwords, therightwords,
                  theleftdivider, therightdivider, leftnodestring, rightnodestring, leftcommand, rightcommand,
                  lefterror, righterror, leftsuggestions, rightsuggestions);
}

void LexiconSeveralLookup4::afterservererror()
{
    if (!Form5)
        return;
    Form5->performinglookup = false;
    Form5->lastsearchbutton = lsmDoingNothing0;
    // The user searches again after reconnecting; the buttons must let him.
    Form5->enablesearchbuttons();
    // Makes finalstep enable the search buttons if this flow is still the current one.
    needtoexit = true;
}

void LexiconSeveralLookup4::handresults()
{
    // Without a connection there is no answer to analyse; the connection routine has reset.
    if (calledexceptionhandling)
        return;
    if (!theconnectionok) {
        // The connection routine has reset the flow already; the user may search again.
        needtoexit = true;
        synchronize([] {
            if (Form5)
                Form5->enablesearchbuttons();
        });
        return;
    }
    // The suggestions are read whole before anything of the search changes.
    for (const QByteArray *suggestions : {&leftsuggestions, &rightsuggestions})
        RequestThread::checkanswer(*suggestions, QStringLiteral("The word check's suggestions"));
    // Both requests are emptied before either half is judged, so a half that fails, or one that
    // was not typed, leaves no request of an earlier search behind.
    synchronize([this] {
        if (!iscurrent())
            return;
        Form5->leftsearchrequest->clearsearchrequest();
        Form5->rightsearchrequest->clearsearchrequest();
    });

    // The flag is set on the worker thread even when the flow is no longer current; only the
    // display depends on iscurrent(). parsematch and finalstep read the flag later, so this must
    // come before them.
    auto outcome = [this](Half half, Outcome o) {
        needtoexit = true;
        synchronize([this, half, o] {
            if (iscurrent())
                showoutcome(half, o, Form5->lastsearchbutton);
        });
    };
    // The left half is judged first, and when it has no command the right half's errors are not
    // shown. Within a half, unknown words take precedence over suggestions, and not found is what
    // remains when both are empty.
    if (leftcommand.isEmpty()) {
        if (!lefterror.isEmpty())
            outcome(LeftHalf, Outcome::UnknownWords);
        else if (!leftsuggestions.isEmpty())
            outcome(LeftHalf, Outcome::NoSummary);
        else
            outcome(LeftHalf, Outcome::NotFound);
    } else if (therightstring.isEmpty() || !rightcommand.isEmpty()) {
        // The left request is filled only if no right half was typed or the right one was found
        // too. With a left command, a typed right string, an empty rightcommand and a righterror,
        // the left half is not parsed and the right half's unknown words are reported instead.
        parsematch(LeftHalf);
    } else if (!righterror.isEmpty()) {
        outcome(RightHalf, Outcome::UnknownWords);
    } else if (!rightsuggestions.isEmpty()) {
        outcome(RightHalf, Outcome::NoSummary);
    } else {
        outcome(RightHalf, Outcome::NotFound);
    }
    // This also runs when the left half has failed; parsematch then uses needtoexit to decide
    // whether the right request may be filled.
    if (!rightcommand.isEmpty())
        parsematch(RightHalf);

    synchronize([this] {
        if (!iscurrent())
            return;
        // After a failed half, showoutcome has already set the state to lsmDoingNothing0, so
        // nextrequest starts from idle there and not from the lookup state.
        TLastSearchMode &state = Form5->lastsearchbutton;
        state = kv::search::nextrequest(state, {.event = kv::search::RequestEvent::TermsChecked}).next;
    });
}

void LexiconSeveralLookup4::finalstep()
{
    if (!iscurrent()) {
        RequestThread::finalstep();
        return;
    }
    // Enables the buttons here only for a check that ended without a usable result; after a
    // successful one they are left as they are, because the flow goes on.
    if (needtoexit)
        Form5->enablesearchbuttons();
    Form5->performinglookup = false;
}

// Reads one half's command on the worker thread and stores the parts in that half's request on the
// main thread. An unreadable command throws before anything is stored.
void LexiconSeveralLookup4::parsematch(Half half)
{
    const bool left = half == LeftHalf;
    const QString &match = left ? leftcommand : rightcommand;
    const TermMatch m = readtermmatch(match);
    // A garbled answer says nothing of the corpus: the request fails, rather than telling the
    // user the words were not found. No concordance request is ever sent without a command.
    if (!m.ok)
        throw std::runtime_error(
            QStringLiteral("The server's answer to the word check could not be read: \"%1\"").arg(match).toStdString());
    // False only for an all-in-one match in a check that has already failed; the request is then
    // cleared instead of filled. A match that is not all-in-one is stored even after the other
    // half has failed.
    const bool fill = !(m.allinone && needtoexit);
    synchronize([this, left, m, fill] {
        if (!iscurrent())
            return;
        Tsearchboxwords2 &r = left ? *Form5->leftsearchrequest : *Form5->rightsearchrequest;
        if (!fill) {
            r.clearsearchrequest();
            return;
        }
        r.searchboxwordids = m.ids;
        r.searchtable = m.table;
        r.searchtype = m.type;
        r.searchboxdb = left ? theleftdb : therightdb;
        // An all-in-one match overrides the divider the caller passed: with theleftdivider 3 the
        // left request gets 1, otherwise it keeps 3.
        r.searchdivider = m.allinone ? 1 : (left ? theleftdivider : therightdivider);
        r.searchnode = left ? leftnodestring : rightnodestring;
        r.searchstring = (left ? theleftstring : therightstring).trimmed();
        r.searchcommand = left ? leftcommand : rightcommand;
    });
}

// Picks the labels, the box and the buttons by half, by compare case and by DIY state, then ends
// the search. The caller passes the state in, because the last lines here reset it.
void LexiconSeveralLookup4::showoutcome(Half half, Outcome outcome, TLastSearchMode state)
{
    TForm5 &w = *Form5;
    // True only when both halves have a corpus and the two differ; two strings checked in the same
    // corpus use the panels of the ordinary search page.
    const bool compare = comparecorpuscase();
    const bool diy = state == lsmDIYCompareWithOnlineCorpusStep2Lookup;
    QLabel *leftpanel = compare ? w.CompareWordsLeftPanelText : w.SearchWordsLeftPanelText;
    QLabel *rightpanel = compare ? w.CompareWordsRightPanelText : w.SearchWordsRightPanelText;

    if (half == LeftHalf) {
        if (diy) {
            settext(w.DIYWordListSearchBoxLabel,
                    outcome == Outcome::UnknownWords ? QStringLiteral("Check spelling or use another reference corpus")
                    : outcome == Outcome::NoSummary
                        ? QStringLiteral("No priming summary available in reference corpus.  Try with |, _ or *")
                        : QStringLiteral("This combination not found in the reference corpus."));
            TForm5::setfocussafely(w.DIYSearchAdvEdit3);
        } else {
            kv::ui::AdvEdit *box = compare ? w.CompareCorpusAdvEdit2 : w.LeftSideSearchBoxAdvEdit;
            QPushButton *breakdown = compare ? w.CompareBreakDownStringButton : w.BreakDownStringButton;
            QPushButton *other = compare ? w.CompareCorpusCheckOtherAdvGlowButton16 : w.CheckothercorporaLeftbutton;
            switch (outcome) {
            case Outcome::UnknownWords:
                w.markunknownwords(lefterror, box);
                settext(leftpanel, kCheckSpelling);
                break;
            case Outcome::NoSummary:
                RequestThread::loadtableresult(Form2->AutoMWUClientDataSet, leftsuggestions);
                settext(leftpanel, kNoSummary);
                offer(breakdown);
                break;
            case Outcome::NotFound:
                settext(leftpanel, kNotFound);
                offer(breakdown);
                offer(other);
                break;
            }
            // Overwrites the other half's panel, which could still show the message of an earlier
            // search.
            empty(rightpanel);
            TForm5::setfocussafely(box);
        }
    } else if (compare) {
        switch (outcome) {
        case Outcome::UnknownWords: {
            // Only the first missing word is named, however many lines righterror has; with no
            // lines the general message is used.
            const QStringList missing = textlines(righterror);
            settext(rightpanel, missing.isEmpty() ? QStringLiteral("Not all words exist in this corpus")
                                                  : missing.first() + QStringLiteral(" not found in this corpus"));
            break;
        }
        case Outcome::NoSummary:
            // Not let through with an empty request: the check ends with its reason shown.
            settext(rightpanel, kNoSummary);
            break;
        case Outcome::NotFound:
            settext(rightpanel, kNotFound);
            break;
        }
        empty(leftpanel);
    } else {
        switch (outcome) {
        case Outcome::UnknownWords:
            w.markunknownwords(righterror, w.RightSideSearchBoxAdvEdit);
            // When the whole typed text is unknown, only the spelling hint is given. If "kat sat"
            // was typed and righterror is "kat", the two differ, so the break-down and
            // other-corpora buttons are offered as well.
            if (righterror == therightstring) {
                settext(rightpanel, kCheckSpelling);
            } else {
                settext(rightpanel, kNotFound);
                offer(w.RightBreakDownStringButton);
                offer(w.CheckOtherCorporaRightButton);
            }
            break;
        case Outcome::NoSummary:
            settext(rightpanel, kNoSummary);
            RequestThread::loadtableresult(Form2->AutoCompleteClientDataSet2, rightsuggestions);
            offer(w.RightBreakDownStringButton);
            offer(w.CheckOtherCorporaRightButton);
            break;
        case Outcome::NotFound:
            settext(rightpanel, kNotFound);
            offer(w.RightBreakDownStringButton);
            offer(w.CheckOtherCorporaRightButton);
            break;
        }
        empty(leftpanel);
        TForm5::setfocussafely(w.RightSideSearchBoxAdvEdit);
    }
    // Idle state and busy flag are set in the same step as the message, so the user can start
    // another search as soon as he can read it.
    w.lastsearchbutton = lsmDoingNothing0;
    w.performinglookup = false;
    w.update();
}
