#pragma once

// The word-list request: lines, frequencies or plots of the server's word lists. It runs like
// the multiple-search request, without the server's refusals: the server turns a list into one
// search command, whose lines come from a second call unless the search history holds them.

#include "requestthread.h"
#include "researchrequest.h"

#include <QByteArray>
#include <QString>

class GetWordlistConcDataThread : public RequestThread, public kv::search::WordlistFields {
    Q_OBJECT

public:
    GetWordlistConcDataThread();

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;

private:
    void recordlinerequest();
    void loadlines();

    TLastSearchMode m_state = lsmDoingNothing0; // the state the launcher left
    bool m_stale = false;                       // another flow began: nothing more is ours
    bool m_cachehit = false;
    QString formulatedcommand, sleepnotification;
    QByteArray freqdata, textdata, textconc;
    qint32 plotlimit = 0;
};

extern GetWordlistConcDataThread *thegetwordlistconcdatathread;
