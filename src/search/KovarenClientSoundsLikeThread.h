#pragma once

// Spelling suggestions for one word from the main corpus and, when asked, how often the word
// occurs in each other corpus.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class SoundsLikeThread : public RequestThread {
    Q_OBJECT

public:
    SoundsLikeThread();

    QString thedb;
    QString theword;
    QString otherdbs;      // the other corpora's schemas, CR LF after each; empty: no counts
    qint32 thedataset = 0; // 1 left or compare box, 2 right box, 5 breakdown box, 0 the menu

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;

private:
    bool m_called = false;
    QByteArray soundslikesuggestions;
    QString othercorpora;
};

extern SoundsLikeThread *thesoundslikethread;
