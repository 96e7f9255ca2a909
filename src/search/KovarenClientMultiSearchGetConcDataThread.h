#pragma once

// The multiple-search request: the boxes of the Multiple Searches page, or the DIY boxes,
// searched together as one pattern in the current corpus. The server first turns the boxes into
// one search command (or refuses them); lines are then fetched for that command like those of a
// normal search, unless the search history already holds them.

#include "requestthread.h"
#include "researchrequest.h"
#include "side.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class TForm5;

// What the multiple-search and word-list requests share: the server turns the request into one
// search command, whose lines come from a second call on the same connection unless the search
// history holds them. Both belong to the flow that launched them.
class CommandLinesThread : public RequestThread {
    Q_OBJECT

public:
    // The command as the line request sends it: start and limit lines added when present.
    static QString commandwithlimits(const QString &command, const QString &start, const QString &limit);
    // A side's line table.
    static kv::dataset::DataSet &linetable(bool right);

protected:
    explicit CommandLinesThread(const char *debuggingname);

    void afterservererror() override;
    // Lines that could not be read leave the side's last request as it was before.
    void afterabandon() override;
    void restorelastrequest();

    // Worker, first: takes the state the launcher left; false when another flow has begun.
    bool takestate();
    // Worker, after the command call: fetches the lines of formulatedcommand for `side`, unless
    // the command is empty (zero hits) or the search history already holds them.
    void fetchlines(TServerMethods1Client &proxy, bool lan, const QString &db, const QString &start,
                    const QString &limit, kv::Side side);
    // Worker: loads frequencies (and plots, mode 5) into the hub's key tables, once the answer
    // has been read whole with the fields its result table (tooltype) reads.
    void loadfrequencies(quint8 mode, quint8 tooltype);
    // Worker, before a line table changes: raises unless the lines read whole with every field
    // the window reads, so that damaged lines leave the ones on screen.
    void checklines() const;
    // Worker: holds off the side's line display and closes the side's tables before new lines.
    void clearside(bool right);
    // Worker, last step of a line request: the request is done; `nextstate` moves the search on.
    void endlines(const std::function<void(TForm5 &)> &nextstate);
    // Main thread: the last step of either request.
    void finishrequest(quint8 mode, quint8 tooltype, const QString &tooldisplay);

    TLastSearchMode m_state = lsmDoingNothing0; // the state the launcher left
    bool m_stale = false;                       // another flow began: nothing more is ours
    bool m_reported = false;                    // the server refused the pattern
    bool m_cachehit = false;
    // The side's last request before this one recorded its command, while its lines may fail.
    struct LastRequest {
        QString command, db, type, ids;
    };
    std::optional<LastRequest> m_before;
    kv::Side m_side = kv::Side::Left;
    QString formulatedcommand, sleepnotification;
    QByteArray freqdata, textdata, textconc;
    qint32 plotlimit = 0;
};

class GetMultiSearchConcDataThread : public CommandLinesThread, public kv::search::MultiSearchFields {
    Q_OBJECT

public:
    GetMultiSearchConcDataThread();

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;

private:
    void loadlines();

    qint32 theproblemlists = 0, thewildcardproblemlists = 0, reorderthenode = 0;
};

extern GetMultiSearchConcDataThread *thegetmultisearchconcdatathread;
