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
    if (table.isOpen())
        table.close();
}

} // namespace

// ---- the shared course

ResearchToolThread::ResearchToolThread(const char *debuggingname)
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, debuggingname)
{}

void ResearchToolThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    m_called = true;
    calltool(proxy, lan);
}

void ResearchToolThread::handresults()
{
    if (!m_called || calledexceptionhandling)
        return;
    synchronize([this] {
        if (Form2)
            loadresults();
    });
}

void ResearchToolThread::showresults()
{
    // The result page takes the wait over.
    endhandedwait(true);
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
    auto call = lan ? &TServerMethods1Client::getclustersL : &TServerMethods1Client::getclusters;
    clusters = (proxy.*call)(Kvoversioncode, thedb, thecatids, getwhat, thelimit, mergecategoryresults);
}

void ClustersThread::loadresults()
{
    RequestThread::loadtableresult(Form2->KeyWordClientDataSet, clusters);
    closeifopen(Form2->KeyMWUClientDataSet);
}

void ClustersThread::finalstep()
{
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
    auto call = lan ? &TServerMethods1Client::getprimingkeywordsL : &TServerMethods1Client::getprimingkeywords;
    (proxy.*call)(Kvoversioncode, thedb, theidstring, getwhat, thelimit, primingkeywords, primingkeymwus);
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
    corpusstatistics = (proxy.*call)(Kvoversioncode, thedb1, thedb2, showmttr);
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
    synchronize([this] {
        if (!Form2 || !Form5)
            return;
        RequestThread::loadtableresult(Form2->CorpusTextListClientDataSet, thecorpustextlist);
        if (QTableView *grid = Form5->CorpusTextListDBAdvGrid)
            grid->resizeColumnsToContents();
    });
}
