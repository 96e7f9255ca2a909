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

// The off-site port of this test process. The program reads its ports once, so every server
// of the process listens here; the home port stays closed.
inline quint16 loopbackoffsiteport()
{
    static const quint16 port = [] {
        const quint16 home = closedPort();
        quint16 offsite = closedPort();
        while (offsite == home)
            offsite = closedPort();
        qputenv("KOVAREN_SERVER_PORTS", QByteArray::number(home) + ',' + QByteArray::number(offsite));
        return offsite;
    }();
    return port;
}

class OnlineWindowFixture {
public:
    // prepare: sets the server up (listings, behaviours) before the program connects.
    explicit OnlineWindowFixture(const std::function<void(kvtest::CorpusServer &)> &prepare = {})
        : m_server(std::make_unique<kvtest::CorpusServer>())
    {
        if (prepare)
            prepare(*m_server);
        if (!m_server->openPort(loopbackoffsiteport()))
            qWarning("the loopback server could not listen on the off-site port");
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        MainWindowFixture::startinplace({});
        if (!QTest::qWaitFor([] { return Form5 && Form5->isVisible() && Form5->ConnectionStatus == 2; }, 15000))
            qWarning("the main window did not come online within 15 s of start-up");
        m_server->clearCalls();
    }
    ~OnlineWindowFixture()
    {
        if (Form5 && Form5->isVisible())
            Form5->close();
        kv::app::finishProgram();
    }
    OnlineWindowFixture(const OnlineWindowFixture &) = delete;
    OnlineWindowFixture &operator=(const OnlineWindowFixture &) = delete;

    TForm5 &window() const { return *Form5; }
    TForm2 &hub() const { return *Form2; }
    kvtest::CorpusServer &server() const { return *m_server; }

private:
    std::unique_ptr<kvtest::CorpusServer> m_server;
};
