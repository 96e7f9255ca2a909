#pragma once

// The string breakdown: the frequencies of a string's words and of the patterns they make,
// and the words the corpus does not know. It runs on the second connection, under the main
// busy flag; "Break down" stays off until the launcher's wait ends with the thread.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class SentenceBreakDownThread : public RequestThread {
    Q_OBJECT

public:
    SentenceBreakDownThread();

    QString searchstring;
    QString thedb;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;

private:
    bool m_called = false;
    QByteArray sentencebreakdown, foundpatterns;
    QString wordsnotfound;
};

extern SentenceBreakDownThread *thesentencebreakdownthread;
