#pragma once

// The term check: one server call checks the words of up to two search strings against
// their corpora and turns each half into a checked request, or ends the search with an
// explanation above the box concerned.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class LexiconSeveralLookup4 : public RequestThread {
    Q_OBJECT

public:
    LexiconSeveralLookup4();

    QString theleftdb, therightdb;         // "db:" + corpus schema; right empty without a right half
    QString theleftwords, therightwords;   // the tokens of splitquerywords
    QString theleftstring, therightstring; // the texts as typed
    int theleftdivider = 0, therightdivider = 0;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void finalstep() override;
    void afterservererror() override;

private:
    enum Half { LeftHalf, RightHalf };
    enum class Outcome { UnknownWords, NoSummary, NotFound };
    bool comparecorpuscase() const { return !therightdb.isEmpty() && therightdb != theleftdb; }
    // Runs in a synchronised step.
    void showoutcome(Half half, Outcome outcome, TLastSearchMode state);
    void parsematch(Half half);

    QString leftnodestring, rightnodestring, leftcommand, rightcommand, lefterror, righterror;
    QByteArray leftsuggestions, rightsuggestions;
    bool needtoexit = false;
};

// The holder of the thread between its creation and its start.
extern LexiconSeveralLookup4 *thelexiconseverallookup4;
