#include "KovarenClientMultiSearchGetConcDataThread.h"

#include "KovarenMainSearchScreenUnit5.h"

GetMultiSearchConcDataThread *thegetmultisearchconcdatathread = nullptr;

GetMultiSearchConcDataThread::GetMultiSearchConcDataThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetMultiSearchConcDataThread")
{
    followsgeneration = true;
}

void GetMultiSearchConcDataThread::callserver(TServerMethods1Client &, bool) {}

void GetMultiSearchConcDataThread::handresults()
{
    synchronize([this] {
        if (iscurrent())
            Form5->endrequestonerror();
    });
}
