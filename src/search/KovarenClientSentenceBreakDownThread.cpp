/*
 * Splits a string into items, asks the server for their frequencies and fills the breakdown's two
 * tables. callserver notes in m_called that the call returned; handresults checks both packets and
 * then gives handcalled the step that loads the patterns, marks the unknown words and loads the
 * words. A string without items makes no call, so m_called stays false and the checks are skipped.
 */
#include "KovarenClientSentenceBreakDownThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "sentencebreakdown.h"

#include "dataset/dataset.h"
#include "ui/timer.h"

SentenceBreakDownThread *thesentencebreakdownthread = nullptr;

SentenceBreakDownThread::SentenceBreakDownThread()
    : RequestThread(RequestConnection::SQLConnection2, &TForm5::performinglookup, "SentenceBreakThread")
{}

void SentenceBreakDownThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    const QStringList items = kv::search::splitbreakdownitems(searchstring, kv::search::kBreakdownItemLimit);
    if (items.isEmpty())
        return; // nothing to send: only the last step runs
    QString lexiconlist;
    // CR LF follows each item, the last one included: the items "a" and "b" are sent as
    // "a\r\nb\r\n".
    for (const QString &item : items)
        lexiconlist += item + QStringLiteral("\r\n");
    auto call = lan ? &TServerMethods1Client::getfreqsofwords3L : &TServerMethods1Client::getfreqsofwords3;
    (proxy.*call)(Kvoversioncode, thedb, lexiconlist, wordsnotfound, sentencebreakdown, foundpatterns);
    // Reached only when the call returns; one that throws leaves the flag false.
    m_called = true;
}

void SentenceBreakDownThread::handresults()
{
    // Both read before the breakdown's lists change.
    if (m_called && !calledexceptionhandling) {
        RequestThread::checkanswer(sentencebreakdown, QStringLiteral("The string's words"),
                                   {{"word_order", true}, {"themwu"}, {"cb_freq", true}});
        RequestThread::checkanswer(foundpatterns, QStringLiteral("The string's patterns"),
                                   {{"themwu"}, {"cb_freq", true}});
    }
    handcalled(m_called, [this] {
        TForm5 &w = *Form5;
        TForm2 &hub = *Form2;
        RequestThread::loadtableresult(hub.BrokenDownPartsFoundClientDataSet1, foundpatterns);
        if (hub.BrokenDownPartsFoundClientDataSet1.isOpen())
            hub.BrokenDownPartsFoundClientDataSet1.setIndexFieldNames(QStringLiteral("themwu"));
        if (!wordsnotfound.isEmpty())
            w.markunknownwords(wordsnotfound, w.AdvEdit2);
        RequestThread::loadtableresult(hub.SentenceBreakdownClientDataSet1, sentencebreakdown);
        // With an empty packet there is no first item to select, so the timer is left alone.
        if (!sentencebreakdown.isEmpty())
            w.SelectfirststringbreakdownitemTimer1->restart();
    });
}
