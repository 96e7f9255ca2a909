#pragma once

// The concordance data request: the lines of one side and, by a bit set, its other result
// tables, loaded into the side's hub tables; then the request machine moves on to the cards.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class GetAllConcDataThread : public RequestThread {
    Q_OBJECT

public:
    GetAllConcDataThread();

    // Bits of getwhat: 1 lines, 2 primings and summary, 4 multi-word units and collocations,
    // 8 key labels, 16 semantic tags, 32 category summary, 64 key associates, 128 further
    // lines (appended), 256 clusters.
    int getwhat = 0;
    QString thedb;
    QString concinstructions; // lines joined by LF CR, without start and limit
    QString thenodeandcolids;
    QString thecoltype;
    QString thefeature;               // always empty
    QString thelimitforconcs;         // "l:N" or empty
    QString thestartingpointforconcs; // "s:N" or empty
    int thelimitforothers = 20;
    int thedataset = 1; // 1 left; 2 right; 3 right with the compare corpus

    // The instructions as sent: start and limit lines added when present.
    QString instructions() const;

    // Main thread: appends every row of `more` to `lines` (the fields they share), with the
    // display of `lines` held off for the card builder to resume; then the first line is current.
    static void appendfurtherlines(kv::dataset::DataSet &lines, kv::dataset::DataSet &more);

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;
    void afterabandon() override;

private:
    // Worker: reads every packet of the answer once, before any table changes, so that a
    // damaged answer ends the request with the results on screen as they were.
    void readablepackets() const;
    // Main thread: a new search whose answer was never loaded must not count as the side's
    // last request, or asking for it again would be taken as already satisfied.
    void forgetunloadedrequest();
    void loadlines();
    void appendlines();
    void loadothertables();

    QString sleepnotification;
    QByteArray textconc, primings, primingsummaries, mwulist, keytags, semantictags, categorysummary, keyassoc,
        micollocations, deltapcollocations, clusters;
};

extern GetAllConcDataThread *thegetallconcdatathread;
