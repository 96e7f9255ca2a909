/*
 * Fetches the word-family members of a box's words and writes the merged list back into that box.
 * The server's answer waits in collecteddata until a synchronised step on the main thread merges
 * it with the words that were sent.
 */
#include "KovarenClientFamilySuggestionsThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "othercorpora.h"

#include "ui/advedit.h"

FamilySuggestionsThread *thefamilysuggestionsthread = nullptr;

FamilySuggestionsThread::FamilySuggestionsThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "FamilySuggestionsThread")
{}

void FamilySuggestionsThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call =
        lan ? &TServerMethods1Client::getwordfamilysuggestionsl : &TServerMethods1Client::getwordfamilysuggestions;
    collecteddata = (proxy.*call)(Kvoversioncode, thedb, thesetofwords);
}

void FamilySuggestionsThread::afterservererror()
{
    if (Form5)
        Form5->performinglookup = false;
}

void FamilySuggestionsThread::handresults()
{
    // With an empty answer or a handled exception the box keeps its text.
    if (collecteddata.isEmpty() || calledexceptionhandling)
        return;
    synchronize([this] {
        if (!Form5)
            return;
        TForm5 &w = *Form5;
        kv::ui::AdvEdit *boxes[] = {w.DIYMultiSearchAdvEdit1, w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3,
                                    w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5};
        // The box number is clamped before it becomes an index: 0 gives the first box, 9 the
        // fifth.
        if (kv::ui::AdvEdit *box = boxes[std::clamp<int>(theeditbox, 1, 5) - 1])
            box->setText(kv::search::mergefamilywords(thesetofwords, collecteddata));
    });
}
