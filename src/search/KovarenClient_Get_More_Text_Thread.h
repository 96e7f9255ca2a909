#pragma once

// The sentences around one sentence of a text, for the expanded card; from "Show details"
// (sentence -1) the text's opening, followed by the text's details.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

// "Show details": the card of a text's opening, taken on together with the text's details or
// not at all, so that the Text Info tab never shows one text's opening beside another's details.
struct TextOpening {
    QString db, header;
    qint32 textid = 0;
    qint32 totalsentences = 0;
    qint32 sentenceid = 0; // the opening's first sentence, from the block
    QByteArray block;      // the opening as the server sent it, read whole
};

class GetMoreTextThread : public RequestThread {
    Q_OBJECT

public:
    GetMoreTextThread();

    QString thedb;
    qint32 thesentenceid = 0; // -1: the start of the text ("Show details")
    qint32 thetextid = 0;
    TextOpening opening; // sentence -1: the card it makes, for the details request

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
