#pragma once

// The details and metadata of the text a sentence comes from, for the Text Info tab.

#include "KovarenClient_Get_More_Text_Thread.h"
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
    // "Show details": the text's opening, shown with the details or, when they cannot be read,
    // not at all. Without a block the card is the window's own.
    TextOpening opening;

protected:
    void beforeconnecting() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;

private:
    // Main thread: the opening, the details and the metadata read whole, then all shown.
    void showopening();

    QByteArray thetextinfo, textmetadata;
};

extern InfoforSentenceThread *theinfoforsentencethread;
