#pragma once

// The word-list request: lines, frequencies or plots of the server's word lists.

#include "requestthread.h"
#include "researchrequest.h"

class GetWordlistConcDataThread : public RequestThread, public kv::search::WordlistFields {
    Q_OBJECT

public:
    GetWordlistConcDataThread();

protected:
    // The server's side of the request is not here yet: the flow ends at rest with nothing
    // fetched and nothing said.
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
};

extern GetWordlistConcDataThread *thegetwordlistconcdatathread;
