/*
 * Fetches one server word list as text and passes it to the window on the main thread; the text is
 * the call's return value, so it stays empty, and the window untouched, if the call does not
 * return.
 */
#include "KovarenClientWordlistGetListThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenMainSearchScreenUnit5.h"

GetWordlistGetListThread *thegetwordlistgetlistthread = nullptr;

GetWordlistGetListThread::GetWordlistGetListThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetWordlistGetListThread")
{}

void GetWordlistGetListThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getawordlistL : &TServerMethods1Client::getawordlist;
    wordlistasastring = (proxy.*call)(Kvoversioncode, wordlistid);
}

void GetWordlistGetListThread::handresults()
{
    if (wordlistasastring.isEmpty())
        return;
    synchronize([this] {
        if (Form5)
            Form5->placesavedwordlist(wordlistasastring);
    });
}

void GetWordlistGetListThread::afterservererror()
{
    // The connection is free again, whatever the reset left.
    if (Form5)
        Form5->performinglookup = false;
}
