/*
 * Fetches suggestions in one server call and spreads the answer over the tables behind the
 * suggestion lists. callserver() receives up to four packets and a flag in the thread's members,
 * and handresults() then picks the display method by thedataset. The same packet means a different
 * list for each kind of box, so the packet members can only be read together with thedataset. When
 * an answer cannot be loaded, the lists of that box are closed and the error goes on to the
 * caller.
 */
#include "KovarenClientAutoCompleteThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/pager.h"

#include <QLabel>
#include <QList>
#include <QPushButton>

using kv::dataset::DataSet;

AutoCompleteThread *theautocompletethread = nullptr;

namespace {

// A non-empty answer replaces the table (change log off); an empty one closes it. Every list
// shows a suggestion by its text and count: an answer without them is no list.
void loadorclose(DataSet &table, const QByteArray &packet)
{
    // An empty answer leaves the table closed, so the field check below must be skipped for it.
    RequestThread::loadtableresult(table, packet);
    if (table.isOpen())
        table.checkFieldNames(QStringLiteral("themwu;cb_freq"));
}

} // namespace

AutoCompleteThread::AutoCompleteThread()
    : RequestThread(RequestConnection::SQLConnection2, &TForm5::performingsecondarylookup, "AutoCompleteThread")
{}

void AutoCompleteThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // Both methods take the same arguments, so one call expression serves the two kinds of
    // connection. The last five arguments bring the answer back.
    auto call = lan ? &TServerMethods1Client::getallsuggestionsV3L : &TServerMethods1Client::getallsuggestionsV3;
    (proxy.*call)(Kvoversioncode, thedb, partword, thewholestring, thedataset, whichlanguages, thelimit,
                  partwordcursorposition, wholestringcursorposition, knowntable, knowntype, knownnode, knowncol1,
                  knowncol2, knowncol3, knowncol4, autocomplete, automwu, autostemandother, automeaning,
                  thepartwordexisted);
    // Reached only when the call did not throw, so handresults() can tell an answer from a failed
    // request whose packets are still empty.
    m_called = true;
}

void AutoCompleteThread::afterservererror()
{
    clearbusyflag();
}

QString AutoCompleteThread::failuresubject() const
{
    // With the cursor on no word the part word can be empty, and the message then quotes the whole
    // text.
    return QStringLiteral("The suggestions for \"%1\" could not be loaded.")
        .arg(partword.isEmpty() ? thewholestring : partword);
}

void AutoCompleteThread::handresults()
{
    handcalled(m_called, [this] {
        try {
            if (thedataset == 1)
                showwordsuggestions();
            else if (thedataset == 4)
                showcombinationsuggestions();
            else
                showrightboxsuggestions();
        } catch (...) {
            // Some tables may already hold the new answer while others keep the old one, so all
            // lists of the box are closed before the error is passed on.
            clearsuggestions();
            throw;
        }
    });
}

void AutoCompleteThread::clearsuggestions()
{
    TForm2 &hub = *Form2;
    QList<DataSet *> tables;
    // The sets mirror what the matching display method fills. The word list of combinations
    // belongs to dataset 1 alone, so a failed answer for the right box leaves it as it is.
    if (thedataset == 1)
        tables = {&hub.AutoCompleteClientDataSet, &hub.AutoMWUClientDataSet, &hub.AutoCompleteClientDataSet2,
                  &hub.SimilarMeaningClientDataSet};
    else if (thedataset == 4)
        tables = {&hub.SentenceBreakdownStemsClientDataSet, &hub.SentenceBreakdownOtherClientDataSet};
    else
        tables = {&hub.AutoCompleteClientDataSet, &hub.AutoCompleteClientDataSet2, &hub.SimilarMeaningClientDataSet};
    for (DataSet *t : tables) {
        try {
            t->close();
        } catch (...) {
            // The answer's own failure is the one to tell.
        }
    }
}

void AutoCompleteThread::showwordsuggestions()
{
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    // Closed before the check for a running search, so the old suggestions go away even when the
    // new ones are dropped.
    if (hub.AutoCompleteClientDataSet.isOpen())
        hub.AutoCompleteClientDataSet.close();
    if (w.performinglookup)
        return; // a search started meanwhile: its boxes are no longer what was asked about
    if (!autocomplete.isEmpty()) {
        loadorclose(hub.AutoCompleteClientDataSet, autocomplete);
        // Words are marked only when the server sent a list and also reported the part word as
        // missing. The active page decides which of the two boxes is marked.
        if (!thepartwordexisted) {
            const bool wordspage = w.SearchWordsorTagsAdvOfficePager1->activePage() == w.SearchWordsOfficePage;
            w.markunknownwords(partword, wordspage ? w.LeftSideSearchBoxAdvEdit : w.CompareCorpusAdvEdit2);
        }
    }
    if (hub.AutoMWUClientDataSet.isOpen())
        hub.AutoMWUClientDataSet.close();
    if (!automwu.isEmpty())
        loadorclose(hub.AutoMWUClientDataSet, automwu);
    loadorclose(hub.AutoCompleteClientDataSet2, autostemandother);
    loadorclose(hub.SimilarMeaningClientDataSet, automeaning);
}

void AutoCompleteThread::showrightboxsuggestions()
{
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    if (hub.AutoCompleteClientDataSet.isOpen())
        hub.AutoCompleteClientDataSet.close();
    if (w.performinglookup)
        return;
    // Here the first packet goes to the second suggestion table and the combination packet to the
    // similar meanings; the other two packets are not read.
    loadorclose(hub.AutoCompleteClientDataSet2, autocomplete);
    // For this box an unknown word shows as a packet that opens a table without rows, not through
    // thepartwordexisted. An empty packet marks nothing.
    if (!autocomplete.isEmpty() && hub.AutoCompleteClientDataSet2.isOpen() &&
        hub.AutoCompleteClientDataSet2.recordCount() == 0)
        w.markunknownwords(partword, w.RightSideSearchBoxAdvEdit);
    loadorclose(hub.SimilarMeaningClientDataSet, automwu);
}

void AutoCompleteThread::showcombinationsuggestions()
{
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    // The chosen rows belong to the lists about to be replaced, so both choices are reset and the
    // buttons that act on them are disabled first.
    w.DBAdvSmoothListBox13Tag = -1;
    w.DBAdvSmoothListBox9Tag = -1;
    if (w.SentenceBreakdownOneSearchAdvGlowButton)
        w.SentenceBreakdownOneSearchAdvGlowButton->setEnabled(false);
    if (w.SentenceBreakdownCompareButtonAdvGlowButton)
        w.SentenceBreakdownCompareButtonAdvGlowButton->setEnabled(false);
    hub.SentenceBreakdownOtherClientDataSet.close();
    hub.SentenceBreakdownStemsClientDataSet.close();
    // Stays false when both packets are empty or bring no rows, and the label about missing
    // suggestions is then shown.
    bool any = false;
    if (!autostemandother.isEmpty()) {
        loadorclose(hub.SentenceBreakdownStemsClientDataSet, autostemandother);
        any = hub.SentenceBreakdownStemsClientDataSet.isOpen() && hub.SentenceBreakdownStemsClientDataSet.recordCount();
    }
    if (!automeaning.isEmpty()) {
        loadorclose(hub.SentenceBreakdownOtherClientDataSet, automeaning);
        any = any || (hub.SentenceBreakdownOtherClientDataSet.isOpen() &&
                      hub.SentenceBreakdownOtherClientDataSet.recordCount());
    }
    if (w.NoSentenceBreakdownSuggestionsLabel)
        w.NoSentenceBreakdownSuggestionsLabel->setVisible(!any);
}
