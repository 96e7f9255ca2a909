#pragma once

// The multiple-search request: the boxes of the Multiple Searches page, or the DIY boxes,
// searched together as one pattern in the current corpus. The server first turns the boxes into
// one search command (or refuses them); lines are then fetched for that command like those of a
// normal search, unless the search history already holds them.

#include "requestthread.h"
#include "researchrequest.h"

#include <QByteArray>
#include <QString>

#include <vector>

class GetMultiSearchConcDataThread : public RequestThread, public kv::search::MultiSearchFields {
    Q_OBJECT

public:
    GetMultiSearchConcDataThread();

    // The command as the line request sends it: start and limit lines added when present.
    static QString commandwithlimits(const QString &command, const QString &start, const QString &limit);
    // A side's result tables besides its lines, in the order new lines close them.
    static std::vector<kv::dataset::DataSet *> sideresulttables(bool right);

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
    bool m_reported = false;                    // the server refused the pattern
    bool m_cachehit = false;
    QString formulatedcommand, sleepnotification;
    QByteArray freqdata, textdata, textconc;
    qint32 theproblemlists = 0, thewildcardproblemlists = 0, reorderthenode = 0, plotlimit = 0;
};

extern GetMultiSearchConcDataThread *thegetmultisearchconcdatathread;
