#pragma once

// The word-family members of the words of a DIY multiple-search box, added to that box.

#include "requestthread.h"

#include <QString>

class FamilySuggestionsThread : public RequestThread {
    Q_OBJECT

public:
    FamilySuggestionsThread();

    QString thedb;
    QString thesetofwords; // the words, CR LF between them
    quint8 theeditbox = 5; // DIY multiple-search box 1 to 5

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;

private:
    QString collecteddata;
};

extern FamilySuggestionsThread *thefamilysuggestionsthread;
