/*
 * Asks the server which other corpora hold a phrase and shows the answer in the panel texts of the
 * search page. The request must first win performinglookup, the busy flag it shares with other
 * requests; the server call then fills reccountbit, and the last step shows the counts or a
 * message that nothing was found.
 */
#include "KovarenClientCheckMWUThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "system/waiter.h"
#include "ui/pager.h"

#include <QLabel>

CheckMWUThread *thecheckmwuthread = nullptr;

namespace {

const QString kNothingElsewhere = QStringLiteral("No priming summaries in the other corpora");

} // namespace

CheckMWUThread::CheckMWUThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "CheckMWUThread")
{}

bool CheckMWUThread::waitforturn()
{
    // 120 looks have 119 sleeps of 500 ms between them, about 59.5 s; the last look is not
    // followed by a sleep, as nothing would use it.
    for (int look = 1; look <= kLooks; ++look) {
        // Finding the flag clear and taking it is one step: no other request can start between.
        bool taken = false;
        synchronize([&taken] {
            if (Form5 && !Form5->performinglookup) {
                Form5->performinglookup = true;
                taken = true;
            }
        });
        if (taken)
            return true;
        if (look < kLooks)
            kv::system::waiter().sleep(kLookIntervalMs);
    }
    return false; // the flag belongs to the request that still holds it
}

void CheckMWUThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::checkformwuindbsL : &TServerMethods1Client::checkformwuindbs;
    reccountbit = (proxy.*call)(Kvoversioncode, otherdbs, themwu);
    // Reached only when the call has returned; after an exception it stays false, and handresults
    // passes that on to handcalled.
    m_called = true;
}

void CheckMWUThread::afterservererror()
{
    clearbusyflag();
}

void CheckMWUThread::handresults()
{
    handcalled(m_called, [this] {
        TForm5 &w = *Form5;
        if (w.showothercorporacounts(reccountbit))
            return;
        const QString blank = QStringLiteral(" ");
        if (w.SearchWordsorTagsAdvOfficePager1->activePage() == w.SearchWordsOfficePage) {
            const bool left = thedataset == 1;
            (left ? w.SearchWordsLeftPanelText : w.SearchWordsRightPanelText)->setText(kNothingElsewhere);
            (left ? w.SearchWordsRightPanelText : w.SearchWordsLeftPanelText)->setText(blank);
        } else {
            w.CompareWordsLeftPanelText->setText(kNothingElsewhere);
            w.CompareWordsRightPanelText->setText(blank);
        }
    });
}
