/*
 * Runs the research-tool requests in threads: each sends its parameters to the server, checks the
 * answer, loads it into tables of Form2 and has Form5 show it. ResearchToolThread sets the course
 * for the cluster, keyword and statistics tools, while its subclasses supply the call, the check
 * and the loading. The packets and m_called carry the state from one step to the next, so
 * callserver has to come before handresults and finalstep. The text list follows a shorter course
 * of its own and fills a separate table.
 */
#include "researchtoolthreads.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

#include <QHeaderView>
#include <QTableView>

ClustersThread *theclustersthread = nullptr;
PrimingKeyWordsThread *theprimingkeywordsthread = nullptr;
TagKeyWordsThread *thetagkeywordsthread = nullptr;
OnlineCorpusstatisticsThread *theonlinecorpusstatisticsthread = nullptr;
GetTextListThread *thegettextlistthread = nullptr;

namespace {

void closeifopen(kv::dataset::DataSet &table)
{
    // Callers need not know whether an earlier run left the table open.
    if (table.isOpen())
        table.close();
}

// The fields the keyword grid reads of each table, by name.
void checkkeywords(const QByteArray &words, const QByteArray &units, bool featurevalue)
{
    // Label keywords give a level, feature keywords its words.
    const char *evidence = featurevalue ? "feature_value" : "bayes";
    // The name of the last field and its flag change together: feature_value with the flag set, or
    // bayes without it. Both tables use the same pair.
    RequestThread::checkanswer(words, QStringLiteral("The key words"),
                               {{"lex_form"},
                                {"freq", true},
                                {"lex_freq", true},
                                {"insidepermil", true},
                                {"outsidepermil", true},
                                {"ll", true},
                                {evidence, featurevalue}});
    RequestThread::checkanswer(units, QStringLiteral("The key collocations"),
                               {{"themwu"},
                                {"freq", true},
                                {"cb_freq", true},
                                {"insidepermil", true},
                                {"outsidepermil", true},
                                {"ll", true},
                                {evidence, featurevalue}});
}

} // namespace

void checkkeywordcomparison(const QByteArray &packet, const QString &table)
{
    // The comparison grid reads by position: the word, then frequency and per million in the
    // study and the reference corpus, log-likelihood and the evidence.
    RequestThread::checkanswer(packet, table,
                               {{"Word"},
                                {"Study_Freq", true},
                                {"Study_Per_Million", true},
                                {"Ref_Freq", true},
                                {"Ref_Per_Million", true},
                                {"LL", true},
                                {"Bayes"}});
}

namespace {} // namespace

// ---- the shared course

ResearchToolThread::ResearchToolThread(const char *debuggingname)
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, debuggingname)
{}

void ResearchToolThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // Set before the call, so that it counts as made even when calltool throws.
    m_called = true;
    calltool(proxy, lan);
}

void ResearchToolThread::handresults()
{
    // Without a call, or after a handled exception, the packets hold no answer worth loading and
    // the tables stay as they are.
    if (!m_called || calledexceptionhandling)
        return;
    // The check comes before synchronize, so the answer is examined before any table is touched.
    checkresults();
    // The tables belong to a form, so they are loaded through synchronize. Form2 is tested inside,
    // at the moment it is used.
    synchronize([this] {
        if (Form2)
            loadresults();
    });
}

void ResearchToolThread::showresults()
{
    // The result page takes the wait over.
    endhandedwait(true);
    // Form5 is used without a test here, so callers must make sure that it exists, as both
    // finalstep methods do.
    Form5->populateresearchtoolsresultsgrid(thetooltype, thetooldisplay, QString());
}

void ResearchToolThread::finalstep()
{
    // Without a call (the connection could not be opened) no result page is shown.
    if (m_called && Form5)
        showresults();
    RequestThread::finalstep();
}

// ---- clusters

ClustersThread::ClustersThread() : ResearchToolThread("ClustersThread")
{
    thetooltype = 3;
}

void ClustersThread::calltool(TServerMethods1Client &proxy, bool lan)
{
    // Both variants take the same arguments, so a member pointer chooses between them and the
    // argument list is written only once. The other tools do the same.
    auto call = lan ? &TServerMethods1Client::getclustersL : &TServerMethods1Client::getclusters;
    clusters = (proxy.*call)(Kvoversioncode, thedb, thecatids, getwhat, thelimit, mergecategoryresults);
}

void ClustersThread::checkresults() const
{
    // Merged or per category, a cluster row has these.
    RequestThread::checkanswer(clusters, QStringLiteral("The clusters"),
                               {{"cluster"}, {"length", true}, {"freq", true}, {"texts", true}});
}

void ClustersThread::loadresults()
{
    RequestThread::loadtableresult(Form2->KeyWordClientDataSet, clusters);
    // Clusters fill only the first table. Left open, the second would still offer the collocations
    // of an earlier keyword run beside them.
    closeifopen(Form2->KeyMWUClientDataSet);
}

void ClustersThread::finalstep()
{
    // Takes the place of the shared final step and does not call it; finishresearchrequest closes
    // the request instead. That runs even when no call was made, so a failed connection also ends
    // the request.
    if (m_called && Form5)
        showresults();
    if (Form5)
        Form5->finishresearchrequest();
}

// ---- feature keywords

PrimingKeyWordsThread::PrimingKeyWordsThread() : ResearchToolThread("PrimingKeyWordsThread")
{
    thetooltype = 6;
}

void PrimingKeyWordsThread::calltool(TServerMethods1Client &proxy, bool lan)
{
    // The answer comes back in the last two arguments and not as a return value; checkresults and
    // loadresults read it from there.
    auto call = lan ? &TServerMethods1Client::getprimingkeywordsL : &TServerMethods1Client::getprimingkeywords;
    (proxy.*call)(Kvoversioncode, thedb, theidstring, getwhat, thelimit, primingkeywords, primingkeymwus);
}

void PrimingKeyWordsThread::checkresults() const
{
    // false asks for the bayes field in both tables.
    checkkeywords(primingkeywords, primingkeymwus, false);
}

void PrimingKeyWordsThread::loadresults()
{
    RequestThread::loadtableresult(Form2->KeyWordClientDataSet, primingkeywords);
    RequestThread::loadtableresult(Form2->KeyMWUClientDataSet, primingkeymwus);
}

// ---- label, cross-corpus and key keywords

TagKeyWordsThread::TagKeyWordsThread() : ResearchToolThread("TagKeyWordsThread") {}

void TagKeyWordsThread::calltool(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getkeywordsL : &TServerMethods1Client::getkeywords;
    (proxy.*call)(Kvoversioncode, thedb, theotherdb, theidstring, getwhat, thelimit, thetagtype, thelinklevel, thecatid,
                  tagkeywords, tagkeymwus);
}

void TagKeyWordsThread::checkresults() const
{
    // The constructor leaves thetooltype alone, so it has to be set before the thread runs. It
    // decides how strict the check is: 1 demands the fields of both tables, 2 those of the
    // comparison table, and other types name no fields.
    switch (thetooltype) {
    case 1:
        checkkeywords(tagkeywords, tagkeymwus, true);
        break;
    case 2:
        checkkeywordcomparison(tagkeywords, QStringLiteral("The key words"));
        break;
    default: // shown field by field, as they come
        RequestThread::checkanswer(tagkeywords, QStringLiteral("The key words"));
        break;
    }
}

void TagKeyWordsThread::loadresults()
{
    RequestThread::loadtableresult(Form2->KeyWordClientDataSet, tagkeywords);
    RequestThread::loadtableresult(Form2->KeyMWUClientDataSet, tagkeymwus);
}

// ---- corpus statistics

OnlineCorpusstatisticsThread::OnlineCorpusstatisticsThread() : ResearchToolThread("OnlineCorpusStatisticsThread") {}

void OnlineCorpusstatisticsThread::calltool(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getcorpusstatisticsL : &TServerMethods1Client::getcorpusstatistics;
    // showmttr goes to the server here and to the DIY display in showresults, so it must not
    // change while the request runs.
    corpusstatistics = (proxy.*call)(Kvoversioncode, thedb1, thedb2, showmttr);
}

void OnlineCorpusstatisticsThread::checkresults() const
{
    // The grid's headers are fixed: the fields come in their order, the row kind first.
    RequestThread::checkanswer(corpusstatistics, QStringLiteral("The corpus statistics"),
                               {{"rowkind", true},
                                {"category"},
                                {"token_count", true},
                                {"types", true},
                                {"ttr", true},
                                {"block_size", true},
                                {"sttr", true}});
}

void OnlineCorpusstatisticsThread::loadresults()
{
    RequestThread::loadtableresult(Form2->KeyWordClientDataSet, corpusstatistics);
    // The second table keeps what an earlier run left in it.
    if (Form2->KeyMWUClientDataSet.isOpen())
        Form2->KeyMWUClientDataSet.setLogChanges(false);
}

void OnlineCorpusstatisticsThread::showresults()
{
    // Tool type 0 is shown by the DIY statistics and bypasses the shared showresults, including
    // its endhandedwait call.
    if (thetooltype == 0)
        Form5->dodiystatistics(2, showmttr);
    else
        ResearchToolThread::showresults();
}

// ---- the corpus text list

GetTextListThread::GetTextListThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetTextListThread")
{}

void GetTextListThread::beforeconnecting()
{
    // This is the flag the constructor names to the base class. It is raised before the connection
    // is opened, so the lookup counts as running during that wait too.
    if (Form5)
        Form5->performinglookup = true;
}

void GetTextListThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getcorpustextlistL : &TServerMethods1Client::getcorpustextlist;
    thecorpustextlist = (proxy.*call)(Kvoversioncode, thedb);
}

void GetTextListThread::handresults()
{
    // An empty list leaves the one shown.
    if (thecorpustextlist.isEmpty() || calledexceptionhandling)
        return;
    // Checked before the table is touched, while the list on show is still in place.
    RequestThread::checkanswer(thecorpustextlist, QStringLiteral("The text list"),
                               {{"cb_text_url"}, {"idcb_corpus_texts", true}, {"cb_category"}, {"cb_citation"}});
    synchronize([this] {
        // The update needs both forms, so it is dropped as a whole when either is gone.
        if (!Form2 || !Form5)
            return;
        RequestThread::loadtableresult(Form2->CorpusTextListClientDataSet, thecorpustextlist);
        // The columns are fitted after loading because their widths depend on the new rows.
        if (QTableView *grid = Form5->CorpusTextListDBAdvGrid)
            grid->resizeColumnsToContents();
    });
}
