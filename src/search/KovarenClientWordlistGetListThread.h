#pragma once

// Fetches the text of one server word list, to stand in place of DIY box 1.

#include "requestthread.h"

#include <QString>

class GetWordlistGetListThread : public RequestThread {
    Q_OBJECT

public:
    GetWordlistGetListThread();

    qint32 wordlistid = 0;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;

private:
    QString wordlistasastring;
};

extern GetWordlistGetListThread *thegetwordlistgetlistthread;
