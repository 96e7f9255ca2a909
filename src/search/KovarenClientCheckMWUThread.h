#pragma once

// In which other corpora a phrase has data, and how much. It waits for the main connection on
// its own thread rather than being refused while a search runs.

#include "requestthread.h"

#include <QString>

class CheckMWUThread : public RequestThread {
    Q_OBJECT

public:
    CheckMWUThread();

    QString themwu;
    QString otherdbs;      // the other corpora's schemas, CR LF after each
    qint32 thedataset = 1; // 1 left box, 2 right box, 3 compare box

    static constexpr int kLookIntervalMs = 500;
    static constexpr int kLooks = 120; // 60 s

protected:
    bool waitforturn() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;

private:
    bool m_called = false;
    QString reccountbit;
};

extern CheckMWUThread *thecheckmwuthread;
