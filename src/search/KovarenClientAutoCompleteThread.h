#pragma once

// The typing-time suggestions of a search box or of a word combination of the string
// breakdown, fetched on the second connection.

#include "requestthread.h"

#include <QByteArray>
#include <QString>

class AutoCompleteThread : public RequestThread {
    Q_OBJECT

public:
    AutoCompleteThread();

    QString thedb;
    QString partword;
    QString thewholestring;
    qint32 thedataset = 1; // 1 left or compare box, 2 right box, 4 word combination
    qint32 whichlanguages = 0;
    qint32 thelimit = 5;
    qint32 partwordcursorposition = 0;
    qint32 wholestringcursorposition = 0;
    qint32 knowntable = 0, knownnode = 0, knowntype = 0, knowncol1 = 0, knowncol2 = 0, knowncol3 = 0, knowncol4 = 0;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override;
    void handresults() override;
    void afterservererror() override;
    QString failuresubject() const override;

private:
    // Main thread: the result steps.
    void showwordsuggestions();
    void showrightboxsuggestions();
    void showcombinationsuggestions();
    // The lists of the box asked about, emptied when its answer cannot be read: the earlier
    // word's suggestions must not stand under the new word.
    void clearsuggestions();

    bool m_called = false;
    QByteArray autocomplete, automwu, autostemandother, automeaning;
    bool thepartwordexisted = true;
};

// The holder of the thread between its creation and its start.
extern AutoCompleteThread *theautocompletethread;
