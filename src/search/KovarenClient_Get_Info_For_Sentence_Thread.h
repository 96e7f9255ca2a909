#pragma once

// The details and metadata of the text a sentence comes from, for the Text Info tab.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class InfoforSentenceThread : public RequestThread {
    Q_OBJECT

public:
    InfoforSentenceThread();

    QString thedb;
    QString thesentenceids;
    // Links required in the three-sentence window for neighbourhood labels; -1 from "Show details".
    qint32 thebondlevel = 0;

protected:
    void beforeconnecting() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;

private:
    QByteArray thetextinfo, textmetadata;
};

extern InfoforSentenceThread *theinfoforsentencethread;
