#include "KovarenClientWordlistGetConcDataThread.h"

#include "KovarenMainSearchScreenUnit5.h"

GetWordlistConcDataThread *thegetwordlistconcdatathread = nullptr;

GetWordlistConcDataThread::GetWordlistConcDataThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetWordlistConcDataThread")
{
    followsgeneration = true;
}

void GetWordlistConcDataThread::callserver(TServerMethods1Client &, bool) {}

void GetWordlistConcDataThread::handresults()
{
    synchronize([this] {
        if (iscurrent())
            Form5->endrequestonerror();
    });
}
