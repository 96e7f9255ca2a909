/*
 * Asks for spelling suggestions and for counts from other corpora in one call, then routes the
 * suggestions by thedataset: 5 fills the breakdown table, 1 the first suggestion table and the
 * other values the second. The suggestions are checked before any table changes, and the display
 * step goes through handcalled. The counts are shown whatever the destination.
 */
#include "KovarenClientSoundsLikeThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QLabel>

SoundsLikeThread *thesoundslikethread = nullptr;

namespace {

const QString kNoSuggestions = QStringLiteral("No suggestions found for this spelling.");

} // namespace

SoundsLikeThread::SoundsLikeThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "SoundsLikeThread")
{}

void SoundsLikeThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getsoundslikesuggestionsandotherdbL
                    : &TServerMethods1Client::getsoundslikesuggestionsandotherdb;
    (proxy.*call)(Kvoversioncode, thedb, theword, otherdbs, soundslikesuggestions, othercorpora);
    m_called = true;
}

void SoundsLikeThread::afterservererror()
{
    // Releases the busy flag named in the constructor, so that a failed call does not leave it
    // set.
    clearbusyflag();
}

void SoundsLikeThread::handresults()
{
    if (m_called && !calledexceptionhandling)
        RequestThread::checkanswer(soundslikesuggestions, QStringLiteral("The suggestions"),
                                   {{"themwu"}, {"cb_freq", true}});
    handcalled(m_called, [this] {
        TForm5 &w = *Form5;
        TForm2 &hub = *Form2;
        const bool wordspage = w.SearchWordsorTagsAdvOfficePager1->activePage() == w.SearchWordsOfficePage;
        if (thedataset == 5) {
            if (!soundslikesuggestions.isEmpty())
                RequestThread::loadtableresult(hub.SentenceBreakdownClientDataSet1, soundslikesuggestions);
        } else {
            // A box's earlier suggestions stay until the answer has been read.
            kv::dataset::DataSet &table =
                thedataset == 1 ? hub.AutoCompleteClientDataSet : hub.AutoCompleteClientDataSet2;
            // For 1 and 2 even an empty answer goes to the load; for 0 it leaves the second
            // table's rows in place.
            if (!soundslikesuggestions.isEmpty() || thedataset == 1 || thedataset == 2)
                RequestThread::loadtableresult(table, soundslikesuggestions);
            // The packet is tested as well as the table: with 0 and an empty answer, the table may
            // still hold an earlier word's rows.
            const bool none = soundslikesuggestions.isEmpty() || !table.isOpen() || table.recordCount() == 0;
            QLabel *panel = thedataset != 1 ? w.SearchWordsRightPanelText
                                            : (wordspage ? w.SearchWordsLeftPanelText : w.CompareWordsLeftPanelText);
            if (none)
                panel->setText(kNoSuggestions);
            else if (thedataset == 1)
                w.DBAdvSmoothListBox2->show();
        }
        if (!othercorpora.isEmpty())
            w.showothercorporacounts(othercorpora);
    });
}
