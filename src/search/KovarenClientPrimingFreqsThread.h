#pragma once

// The corpus-wide priming-feature and category frequencies of the main and the compare corpus,
// fetched on the third connection whenever the corpus choice changes.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class PrimingFreqsThread : public RequestThread {
    Q_OBJECT

public:
    PrimingFreqsThread();

    QString thedb;     // "db:" + the main corpus's schema; empty: the main corpus's tables stay
    QString thecompdb; // "db:" + the compare corpus's schema; empty: the compare corpus's tables stay
    // The corpora asked about, by their display names, for the user.
    QString thecorpora;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    QString failuresubject() const override;

private:
    QByteArray theprimingfreqs, thecategories, theprimingfreqs2, thecategories2;
};

// The holder of the thread between its creation and its start.
extern PrimingFreqsThread *theprimingfreqsthread;
