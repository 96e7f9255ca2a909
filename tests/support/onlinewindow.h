#pragma once

// The real main window connected to a loopback corpus server through the program's own
// connection dialog (home network unticked, off-site port = the server's).

#include "corpusserver.h"
#include "mainwindowfixture.h"
#include "ports.h"

#include <QTest>

#include <functional>
#include <memory>

// The connection dialog's "Connect" to 127.0.0.1, with or without the home network.
inline std::function<int(QDialog *)> connecttoloopback(bool home = false)
{
    return [home](QDialog *d) {
        auto *f = static_cast<TForm9 *>(d);
        f->applycommandline({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")});
        f->AdvOfficeCheckBox2->setChecked(home);
        f->AdvOfficeCheckBox3->setChecked(false);
        f->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    };
}

// The loopback server of this test process. It listens for the whole run on a port the system
// chose, so that no other process can take it between two tests; the program is told of it
// (the program reads its ports once) and the home port is one nothing listens on.
inline kvtest::CorpusServer &loopbackserver()
{
    static kvtest::CorpusServer *server = nullptr;
    if (!server) {
        server = new kvtest::CorpusServer;
        qputenv("KOVAREN_SERVER_PORTS",
                QByteArray::number(closedPort()) + ',' + QByteArray::number(server->port()));
        // Stopped with the application, while its thread can still be ended in order.
        qAddPostRoutine([] {
            delete server;
            server = nullptr;
        });
    }
    return *server;
}

class OnlineWindowFixture {
public:
    // prepare: sets the server up (listings, behaviours) before the program connects.
    explicit OnlineWindowFixture(const std::function<void(kvtest::CorpusServer &)> &prepare = {})
        : m_server(loopbackserver())
    {
        m_server.reset();
        if (prepare)
            prepare(m_server);
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        MainWindowFixture::startinplace({});
        if (!QTest::qWaitFor([] { return Form5 && Form5->isVisible() && Form5->ConnectionStatus == 2; }, 30000))
            fixturefailed(QStringLiteral("the main window did not come online within 30 s of start-up"));
        m_server.clearCalls();
    }
    ~OnlineWindowFixture()
    {
        if (Form5 && Form5->isVisible())
            Form5->close();
        kv::app::finishProgram();
        m_server.clearBehaviours();
    }
    OnlineWindowFixture(const OnlineWindowFixture &) = delete;
    OnlineWindowFixture &operator=(const OnlineWindowFixture &) = delete;

    // True when the program came online (a test stops at once otherwise).
    static bool online() { return Form5 && Form2 && Form5->ConnectionStatus == 2; }
    TForm5 &window() const { return fixtureobject(Form5, "main window"); }
    TForm2 &hub() const { return fixtureobject(Form2, "data hub"); }
    kvtest::CorpusServer &server() const { return m_server; }

private:
    UnscriptedPromptsFail m_prompts; // from before the start-up to after the end
    kvtest::CorpusServer &m_server;
};
