/*
 * Asks the server for labels matching the typed text and shows them in the label table.
 * callserver() stores the packet, and handresults() loads it on the main thread, looks for an
 * exact match and sets the label buttons from what it found.
 */
#include "KovarenClientAutoTagThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

AutoTagThread *theautotagthread = nullptr;

AutoTagThread::AutoTagThread()
    : RequestThread(RequestConnection::SQLConnection2, &TForm5::performingsecondarylookup, "AutoTagThread")
{}

void AutoTagThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::gettagsuggestions2L : &TServerMethods1Client::gettagsuggestions2;
    autocomplete = (proxy.*call)(Kvoversioncode, thedb, thepartstring, thelinklevel);
    m_called = true;
}

void AutoTagThread::afterservererror()
{
    clearbusyflag();
}

QString AutoTagThread::failuresubject() const
{
    return QStringLiteral("The labels matching \"%1\" could not be loaded.").arg(thepartstring);
}

void AutoTagThread::handresults()
{
    if (!m_called || calledexceptionhandling)
        return;
    synchronize([this] {
        // A search running by now makes the answer outdated, so the table and the buttons stay
        // untouched.
        if (!Form5 || !Form2 || Form5->performinglookup)
            return;
        TForm5 &w = *Form5;
        kv::dataset::DataSet &labels = Form2->AutoTagClientDataSet;
        if (autocomplete.isEmpty()) {
            labels.close();
            return;
        }
        RequestThread::loadtableresult(labels, autocomplete);
        if (!labels.isOpen() || labels.recordCount() == 0) {
            w.setlabelbuttons(false, 0);
            return;
        }
        // Without a label equal to the whole text matchingid keeps its initial 0, and the buttons
        // are still enabled because partial matches exist.
        if (labels.locate(QStringLiteral("meta_text"), {thepartstring.toLower()}, kv::dataset::loCaseInsensitive))
            matchingid = labels.fieldByName(QStringLiteral("idcb_metadata")).value().toInt();
        // Each text is kept once. A third new text gets index 2 as the current term, while a
        // repeated one leaves the current index as it was.
        if (!w.tagsearchtermlist.contains(thepartstring)) {
            w.tagsearchtermlist.append(thepartstring);
            w.tagcurrentsearchterm = int(w.tagsearchtermlist.size()) - 1;
        }
        w.setlabelbuttons(true, matchingid);
    });
}
