#pragma once

// The DIY corpus compared with an online reference corpus: keywords, key keywords and key
// associates, word-list statistics, average collocation scores of the word pairs, the
// multi-word units of a text and the reference matches of clusters. The launcher hands over
// packets of the DIY tables; the thread works on private tables made from them, cuts the large
// requests into batches, and ends on a "Table N" page.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class QPushButton;

class TextKeyWordsThread : public RequestThread {
    Q_OBJECT

public:
    TextKeyWordsThread();

    qint32 diyrequesttype = 0; // 0, 1, 2, 3, 4, 8 or 11
    QString thedb;
    QByteArray theitemlist, theitemlist2, theinstanceslist, thewordcountlist;
    qint32 totalwordcount = 0, totalrefwordcount = 0;
    qint32 nodeforassociates = 0; // type 1: the node's lex_id (0: key keywords); type 4: the category id
    quint8 thetooltype = 0;
    QString thetooldisplay, thetooldisplay2;

    static const QString incompleteprefix; // "Incomplete results for "

    // Main thread: "Stop Process" is watched from here on, so that a batch loop can ask after
    // every pair without a step on the main thread.
    static void watchstopbutton(QPushButton *button);

protected:
    void beforeconnecting() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    // Worker, before any table changes: raises unless the answer reads whole with the fields
    // its result page reads.
    void checkresults() const;
    void handresults() override;
    void finalstep() override;

private:
    void keyassociates(TServerMethods1Client &proxy, bool lan);
    void averagecollocations(TServerMethods1Client &proxy, bool lan);
    void sentencemwus(TServerMethods1Client &proxy, bool lan);
    // Worker: "Stop Process" was pressed.
    bool stoprequested() const;
    void setprogress(int maximum, int position);
    void setprogressposition(int position);

    QByteArray outkeywords, outkeywords2, mwus;
    bool m_called = false;
};

extern TextKeyWordsThread *thetextkeywordsthread;
