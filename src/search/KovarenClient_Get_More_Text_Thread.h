#pragma once

// The sentences around one sentence of a text, for the expanded card; from "Show details"
// (sentence -1) the text's opening, followed by the text's details.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class GetMoreTextThread : public RequestThread {
    Q_OBJECT

public:
    GetMoreTextThread();

    QString thedb;
    qint32 thesentenceid = 0; // -1: the start of the text ("Show details")
    qint32 thetextid = 0;

protected:
    void beforeconnecting() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;

private:
    QByteArray thetextblock;
    bool m_cardupdated = false;
};

extern GetMoreTextThread *thegetmoretextthread;
