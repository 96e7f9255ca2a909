#pragma once

// The word-list request: lines, frequencies or plots of the server's word lists. It runs like
// the multiple-search request, without the server's refusals: the server turns a list into one
// search command, whose lines come from a second call unless the search history holds them.

#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "researchrequest.h"

#include <QByteArray>
#include <QString>

class GetWordlistConcDataThread : public CommandLinesThread, public kv::search::WordlistFields {
    Q_OBJECT

public:
    GetWordlistConcDataThread();

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;

private:
    void loadlines();
};

extern GetWordlistConcDataThread *thegetwordlistconcdatathread;
