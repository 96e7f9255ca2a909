#pragma once

// The multiple-search request: the boxes of the Multiple Searches page, or the DIY boxes,
// searched together as one pattern in the current corpus.

#include "requestthread.h"
#include "researchrequest.h"

class GetMultiSearchConcDataThread : public RequestThread, public kv::search::MultiSearchFields {
    Q_OBJECT

public:
    GetMultiSearchConcDataThread();

protected:
    // The server's side of the request is not here yet: the flow ends at rest with nothing
    // fetched and nothing said.
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
};

extern GetMultiSearchConcDataThread *thegetmultisearchconcdatathread;
