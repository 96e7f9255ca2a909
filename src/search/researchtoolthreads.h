#pragma once

// The research tools that fetch a whole-corpus result without the request state machine:
// clusters, feature keywords, label/cross-corpus/key keywords, corpus statistics and the corpus
// text list. Each makes one call and loads its answer into the hub's tool tables.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

// The course the first four share: one call, the tables loaded, then the last step, which leaves
// out the result page when no call could be made.
class ResearchToolThread : public RequestThread {
    Q_OBJECT

public:
    quint8 thetooltype = 0;
    QString thetooldisplay;

protected:
    explicit ResearchToolThread(const char *debuggingname);

    void callserver(TServerMethods1Client &proxy, bool lan) final;
    void handresults() final;
    void finalstep() override;

    // Worker: the tool's own call.
    virtual void calltool(TServerMethods1Client &proxy, bool lan) = 0;
    // Worker, before the loading step: raises unless the answer reads whole with the fields its
    // result page reads.
    virtual void checkresults() const = 0;
    // Main thread: the loading step.
    virtual void loadresults() = 0;
    // Main thread: the result page.
    virtual void showresults();

    bool m_called = false;
};

class ClustersThread : public ResearchToolThread {
    Q_OBJECT

public:
    ClustersThread();
    QString thedb, thecatids;
    qint32 getwhat = 0, thelimit = 0;
    bool mergecategoryresults = false;

protected:
    void calltool(TServerMethods1Client &proxy, bool lan) override;
    void checkresults() const override;
    void loadresults() override;
    void finalstep() override;

private:
    QByteArray clusters;
};

class PrimingKeyWordsThread : public ResearchToolThread {
    Q_OBJECT

public:
    PrimingKeyWordsThread();
    QString thedb, theidstring;
    qint32 getwhat = 0, thelimit = 0;

protected:
    void calltool(TServerMethods1Client &proxy, bool lan) override;
    void checkresults() const override;
    void loadresults() override;

private:
    QByteArray primingkeywords, primingkeymwus;
};

class TagKeyWordsThread : public ResearchToolThread {
    Q_OBJECT

public:
    TagKeyWordsThread();
    QString thedb, theotherdb, theidstring;
    qint32 getwhat = 0, thelimit = 0, thetagtype = 0, thelinklevel = 0, thecatid = -1;

protected:
    void calltool(TServerMethods1Client &proxy, bool lan) override;
    void checkresults() const override;
    void loadresults() override;

private:
    QByteArray tagkeywords, tagkeymwus;
};

class OnlineCorpusstatisticsThread : public ResearchToolThread {
    Q_OBJECT

public:
    OnlineCorpusstatisticsThread();
    QString thedb1, thedb2;
    bool showmttr = false;

protected:
    void calltool(TServerMethods1Client &proxy, bool lan) override;
    void checkresults() const override;
    void loadresults() override;
    // Type 0 is the DIY statistics compared with the online corpus: no page of its own.
    void showresults() override;

private:
    QByteArray corpusstatistics;
};

class GetTextListThread : public RequestThread {
    Q_OBJECT

public:
    GetTextListThread();
    QString thedb;

protected:
    void beforeconnecting() override;
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;

private:
    QByteArray thecorpustextlist;
};

extern ClustersThread *theclustersthread;
extern PrimingKeyWordsThread *theprimingkeywordsthread;
extern TagKeyWordsThread *thetagkeywordsthread;
extern OnlineCorpusstatisticsThread *theonlinecorpusstatisticsthread;
extern GetTextListThread *thegettextlistthread;

// Worker: raises unless a keyword comparison (the cross-corpus and the DIY keywords) reads whole
// with the fields its grid reads.
void checkkeywordcomparison(const QByteArray &packet, const QString &table);
