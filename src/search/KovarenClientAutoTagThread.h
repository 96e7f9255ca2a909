#pragma once

// The labels that match the text of the label search box, fetched on the second connection.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class AutoTagThread : public RequestThread {
    Q_OBJECT

public:
    AutoTagThread();

    QString thedb;
    QString thepartstring;
    qint32 thelinklevel = 2;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;
    QString failuresubject() const override;

private:
    bool m_called = false;
    QByteArray autocomplete;
    qint32 matchingid = 0;
};

// The holder of the thread between its creation and its start.
extern AutoTagThread *theautotagthread;
