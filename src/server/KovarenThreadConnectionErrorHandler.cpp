#include "KovarenThreadConnectionErrorHandler.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>

namespace {

using kv::remote::SQLConnection;

enum class ResultsPage { Unchanged, Search, Lines, Collocations, Associates };

struct PageOfRequests {
    TLastSearchMode first, last;
    ResultsPage page;
};

// The page that shows each kind of request, so that a failure leaves the user where the request
// began. State 23 is not here: it depends on what was being loaded (below).
constexpr PageOfRequests kPageOfRequests[] = {
    {lsmMainSearchTabLeftStep1Go1, lsmCompareCorpusTabStep3SearchTermChecked46, ResultsPage::Search},
    {lsmHistoryTabMainSearchSendtoLeftStep1Go22, lsmResearchToolsWordlistFrequenciesforCorpusOneGo577,
     ResultsPage::Search},
    {lsmResearchToolsWordlistSearchLeftStep2Collect56, CanDeleteMissingValue45, ResultsPage::Search},
    {lsmZeroResults99, lsmNoMoreResults19, ResultsPage::Lines},
    {lsmResultsTabLoadMoreLeftStep1RequestingConcData15, lsmResultsTabLoadMoreRightStep1RequestingConcData16,
     ResultsPage::Lines},
    {lsm1CollocationsTabGetMoreCollocationsStep1Go31, lsm1CollocationsTabGetMoreCollocationsStep2Collected30,
     ResultsPage::Collocations},
    {lsm1AssocoatesTabGetMoreAssociatesStep1Go32, lsm1AssocoatesTabGetMoreAssociatesStep2Collected33,
     ResultsPage::Associates},
    // Everything else (idle, word-list plots, the DIY steps) leaves the page alone.
};

// State 23 finishes a load-more of side B, by the kind of load-more.
constexpr ResultsPage kPageAfterMoreOnSideB[] = {
    ResultsPage::Unchanged,    // gmcNotGetMore
    ResultsPage::Lines,        // gmcGetMoreConc
    ResultsPage::Collocations, // gmcGetMoreCollocations
    ResultsPage::Associates,   // gmcGetMoreAssociates
};

ResultsPage pageOfRequest(TLastSearchMode state, TGetMoreCommand getmore)
{
    if (state == lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18)
        return getmore <= gmcGetMoreAssociates ? kPageAfterMoreOnSideB[getmore] : ResultsPage::Unchanged;
    for (const PageOfRequests &r : kPageOfRequests)
        if (state >= r.first && state <= r.last)
            return r.page;
    return ResultsPage::Unchanged;
}

QWidget *pageWidget(const TForm5 &w, ResultsPage page)
{
    switch (page) {
    case ResultsPage::Search:
        return w.SearchTab;
    case ResultsPage::Lines:
        return w.KWICTab;
    case ResultsPage::Collocations:
        return w.CollocationsTab;
    case ResultsPage::Associates:
        return w.AssociatesTab;
    case ResultsPage::Unchanged:
        break;
    }
    return nullptr;
}

bool ensureopen(SQLConnection TForm2::*member)
{
    if (!Form2)
        return false;
    SQLConnection &c = Form2->*member;
    if (!c.connected()) {
        try {
            c.setConnected(true);
        } catch (...) {
            // Not reported here: the connection dialog that follows the reset is the message.
            resetserverconnection(1);
        }
    }
    return c.connected();
}

void resetwindow(TForm5 &w, quint8 code)
{
    if (code == 1) {
        w.ConnectionStatus = 5;
        w.performinglookup = false;
    }
    for (QLabel *label : {w.SearchWordsLeftPanelText, w.SearchWordsRightPanelText, w.CompareWordsLeftPanelText,
                          w.CompareWordsRightPanelText})
        if (label)
            label->setText(QStringLiteral(" "));
    w.allowmaintabchanges = true;
    if (QWidget *page = pageWidget(w, pageOfRequest(w.lastsearchbutton, w.isgetmorecommand)); page && w.MainOfficePager)
        w.MainOfficePager->setActivePage(page);
    else if (w.MainOfficePager && w.MainOfficePager->activePage() == w.PleaseWaitTab)
        w.MainOfficePager->setActivePage(w.SearchTab); // the failed request's Wait page would say it goes on
    // Nor do its tips and labels.
    for (QLabel *label : {w.JustaMomentAdvSmoothLabel1, w.SystemWorkingAdvSmoothLabel2})
        if (label)
            label->hide();
    if (w.TipupdateTimer1)
        w.TipupdateTimer1->setEnabled(false);
    w.lastsearchbutton = lsmDoingNothing0;
    ++w.requestgeneration; // answers to the failed flow's requests change nothing now
    w.performingsecondarylookup = false;
    w.performingthirdlookup = false;
    if (w.SearchrequestTimer1)
        w.SearchrequestTimer1->setEnabled(false);
}

} // namespace

bool ensureconnection1open()
{
    return ensureopen(&TForm2::SQLConnection1);
}

bool ensureconnection2open()
{
    return ensureopen(&TForm2::SQLConnection2);
}

bool ensureconnection3open()
{
    return ensureopen(&TForm2::SQLConnection3);
}

void resetserverconnection(quint8 code)
{
    if (Form5)
        resetwindow(*Form5, code);

    if (code == 100) {
        if (Form5)
            Form5->ConnectionStatus = 8;
        if (Form2)
            for (SQLConnection *c : {&Form2->SQLConnection1, &Form2->SQLConnection2, &Form2->SQLConnection3}) {
                try {
                    c->setConnected(false);
                } catch (...) {
                }
            }
        return;
    }

    // Our connections bind no datasets of their own, so there are none to close first.
    // Whatever fails here, the connection ends closed; a request of another family still
    // running on it keeps its own handle and fails or finishes on its own.
    if (Form2)
        for (SQLConnection *c : {&Form2->SQLConnection1, &Form2->SQLConnection2, &Form2->SQLConnection3}) {
            if (!c->connected())
                continue;
            try {
                c->executeDirect(QStringLiteral("set names utf8"));
                c->close();
            } catch (...) {
                try {
                    c->setConnected(false);
                } catch (...) {
                }
            }
        }
    if (Form5 && Form5->AuthenticationTimer1)
        Form5->AuthenticationTimer1->setEnabled(true);
}
