#pragma once

// The real main window connected to a loopback corpus server through the program's own
// connection dialog (home network unticked, off-site port = the server's).

#include "corpusserver.h"
#include "mainwindowfixture.h"
#include "ports.h"

#include <functional>
#include <memory>

// The connection dialog's "Connect" to 127.0.0.1, with or without the home network.
std::function<int(QDialog *)> connecttoloopback(bool home = false);

// The loopback server of this test process. It listens for the whole run on a port the system
// chose, so that no other process can take it between two tests; the program is told of it
// (the program reads its ports once) and the home port is one nothing listens on. With brown
// it serves the Brown corpus too, when installed; the first call of the process decides.
kvtest::CorpusServer &loopbackserver(bool brown = false);

// The name the server lists the Brown corpus under; empty when it serves none.
QString browndisplayname(const kvtest::CorpusServer &server);

// One concordance data request the server took, by the fields the tests look at.
struct ConcCall {
    int getwhat = 0;
    QString db, instructions, ids;
    int limitforothers = 0;
};
QList<ConcCall> conccalls(const kvtest::CorpusServer &server);

class OnlineWindowFixture;

// What a wait left behind, each named, so that one look shows all of it: the wait cursor, page
// changes locked, the three busy flags, the Wait or Progress page, the Wait page's labels, the
// tips timer, the request flow, a line grid not painted. Empty when the user can go on as before
// the wait.
QStringList waitleftovers(const TForm5 &w);

// The window online at 1400 x 900 after a search for text has come to rest, with page changes
// allowed: where the result pages' tests start. A failure fails the test (use KV_CALL).
// corpus: the main corpus chosen before the search (its display name); empty keeps the server's.
void startsearched(std::unique_ptr<OnlineWindowFixture> &fixture, const QString &text,
                   const QString &corpus = QString());

// Starts the request machine in state (from the Search page) while the server fails the method
// failing: the error ends the connection, the connection dialog (answered: reconnect) is the
// only prompt, and the request leaves no result page, no busy flag, no Wait page and no timer
// behind. A failure fails the test (use KV_CALL).
void failingrequestshowsonlythedialog(OnlineWindowFixture &fixture, quint8 state, const QString &failing);

class OnlineWindowFixture {
public:
    // prepare: sets the server up (listings, behaviours) before the program connects.
    explicit OnlineWindowFixture(const std::function<void(kvtest::CorpusServer &)> &prepare = {});
    ~OnlineWindowFixture();
    OnlineWindowFixture(const OnlineWindowFixture &) = delete;
    OnlineWindowFixture &operator=(const OnlineWindowFixture &) = delete;

    // True when the program came online (a test stops at once otherwise).
    static bool online() { return Form5 && Form2 && Form5->ConnectionStatus == 2; }
    TForm5 &window() const { return fixtureobject(Form5, "main window"); }
    TForm2 &hub() const { return fixtureobject(Form2, "data hub"); }
    kvtest::CorpusServer &server() const { return m_server; }
    // The script that answers the test's prompts until the fixture ends (see FixturePrompts).
    kv::ui::DialogScript &script() { return m_prompts.script(); }
    // Types the query into side A's box and presses Search, from the Search page.
    void search(const QString &text) const;
    // Waits (at most 30 s, for loaded machines) until the request machine rests (state 0, no lookup, no request
    // thread) and the connection machine has no step to come.
    static void waitatrest();

private:
    FixturePrompts m_prompts; // from before the start-up to after the end
    kvtest::CorpusServer &m_server;
};
