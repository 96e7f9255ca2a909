// The connection state machine through the real main window against the loopback server: which
// port is used, the limits, the start-up data, the corpus choice and every fatal or recoverable end.

#include "mainwindowfixture.h"

#include "corpusserver.h"
#include "system/settingsstore.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Drives the real main window through a scripted connection dialog against a corpus server on this
// machine. Two port numbers are picked once and published through an environment variable, home
// first. A test then starts a server on one or both of them if it needs one, sets how that server
// misbehaves, queues the dialog and messages it expects, and only then constructs the fixture,
// because the window connects as it starts. The checks read the window's state, the calls the
// server recorded and the prompts the script captured.
quint16 freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// Returns a handler that plays the user in the connection dialog: it sets the address, ticks or
// clears the home box and presses the connect button. The flag is captured by value because the
// handler runs long after this function has returned.
std::function<int(QDialog *)> connectTo(bool home)
{
    return [home](QDialog *d) {
        // The cast is unchecked, so this handler may only be queued for the dialog named Form9.
        auto *f = static_cast<TForm9 *>(d);
        f->applycommandline({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")});
        f->AdvOfficeCheckBox2->setChecked(home);
        f->AdvOfficeCheckBox3->setChecked(false);
        f->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    };
}

// Sets only schema, display name and category; the other members keep the defaults of
// CorpusListing, which the tests partly rely on, as corpusChoice does for the language.
kvtest::CorpusListing listing(const QString &schema, const QString &name)
{
    kvtest::CorpusListing l;
    l.schema = schema;
    l.displayName = name;
    l.category = QStringLiteral("Test");
    return l;
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void portsAndLimits_data();
    void portsAndLimits();
    void fatalOutcomes_data();
    void fatalOutcomes();
    void recoverableFailures_data();
    void recoverableFailures();
    void corpusChoice_data();
    void corpusChoice();
    void workOffline();

private:
    void startServer(bool home);
    // Needs a started server, since it reads the recorded calls through m_server.
    bool serverUsedPort(quint16 port) const;

    // Non-zero and different from each other once initTestCase has passed; they stay the same for
    // the whole run.
    quint16 m_home = 0, m_offsite = 0;
    QTemporaryDir m_dir;
    // Null unless the running test called startServer; with no server, both published ports are
    // closed.
    std::unique_ptr<kvtest::CorpusServer> m_server;
};

void TestConnection::initTestCase()
{
    m_home = freePort();
    m_offsite = freePort();
    // Each probe socket is closed before the next one opens, so the system could hand out the same
    // number twice. The ports must differ because serverUsedPort tells home from off-site by
    // number alone.
    QVERIFY(m_home && m_offsite && m_home != m_offsite);
    // The home port comes first, then the off-site port. It is set before any window exists, so
    // each test's program start sees it.
    qputenv("KOVAREN_SERVER_PORTS", QByteArray::number(m_home) + ',' + QByteArray::number(m_offsite));
    QVERIFY(m_dir.isValid());
    kv::system::SettingsStore::setOverrideFile(m_dir.filePath(QStringLiteral("settings.ini")));
}

void TestConnection::init()
{
    m_server.reset();
}

// Runs after the test function has returned and its local fixture is gone, so the window is
// destroyed before the server it talked to.
void TestConnection::cleanup()
{
    m_server.reset();
}

// The off-site port is opened in every case and the home port only on request, so a test can offer
// a home port that does not answer.
void TestConnection::startServer(bool home)
{
    m_server = std::make_unique<kvtest::CorpusServer>();
    QVERIFY(m_server->openPort(m_offsite));
    if (home)
        QVERIFY(m_server->openPort(m_home));
}

bool TestConnection::serverUsedPort(quint16 port) const
{
    for (const kvtest::ServerCall &c : m_server->calls())
        if (c.port == port)
            return true;
    return false;
}

void TestConnection::portsAndLimits_data()
{
    QTest::addColumn<bool>("homeOpen");
    QTest::addColumn<bool>("tryHome");
    QTest::addColumn<QString>("splash");
    QTest::addColumn<QString>("startupMethod");
    // The order is files, pairs or instances, headwords, multi-search terms, matching the list
    // that portsAndLimits builds from the window.
    QTest::addColumn<QList<qint32>>("limits");
    // Server limits 10000, 10000000, 10000000, 20: home x10/x40/x10/x1, off-site x5/x5/x5/x1.
    const QList<qint32> offsite{50000, 50000000, 50000000, 20};
    QTest::addRow("home unticked") << true << false << "Remote Server: 3.30.1" << "getstartupdata2" << offsite;
    QTest::addRow("home answering") << true << true << "Local Server: 3.30.1" << "getstartupdata2L"
                                    << QList<qint32>{100000, 400000000, 100000000, 20};
    // The home port is tried but nobody listens there, so the program has to fall back to the
    // off-site port, and its splash text, method and limits all follow.
    QTest::addRow("home closed") << false << true << "Remote Server: 3.30.1" << "getstartupdata2" << offsite;
}

void TestConnection::portsAndLimits()
{
    QFETCH(bool, homeOpen);
    QFETCH(bool, tryHome);
    QFETCH(QString, splash);
    QFETCH(QString, startupMethod);
    QFETCH(QList<qint32>, limits);
    startServer(homeOpen);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connectTo(tryHome));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    QTRY_VERIFY_WITH_TIMEOUT(Form5->isVisible(), 15000);

    TForm5 &w = f.window();
    // Status 2 is where a successful connection ends; the other tests here end at 6 after a fatal
    // outcome and at 255 when offline.
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(u'|')));
    QVERIFY(Form6->shownTexts.contains(splash));
    QCOMPARE(m_server->callCount(startupMethod), 1);
    // The method's trailing L doubles as the expected flag: getstartupdata2L must go with
    // islanport set, getstartupdata2 with it clear.
    QCOMPARE(w.islanport, startupMethod.endsWith(u'L'));
    // Covers both negative cases: in "home unticked" the port is open but must receive no call,
    // and in "home closed" it is tried but cannot receive one.
    QCOMPARE(serverUsedPort(m_home), homeOpen && tryHome);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<qint32>{w.serversetmaxallowedfiles, w.serversetmaxallowedpairsorinstances,
                            w.serversetmaxallowedheadwords, w.serversetmaxallowedmultisearchterms}),
             limits);
    QVERIFY(!w.GoOnlineAdvGlowButton->isVisibleTo(&w));
    QVERIFY(w.DIYGetMIScoresAdvGlowButton->isEnabled());
    QVERIFY(w.DBAdvSmoothComboBox1->isEnabled());
}

// The failure text only selects a branch in fatalOutcomes; a text it does not recognise takes the
// last branch, the one without listings.
void TestConnection::fatalOutcomes_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    const QString offline = QStringLiteral("Unfortunately, all corpora are off-line.  No data available.");
    QTest::addRow("refused version") << "refused"
                                     << "Sorry, but your version of Kvo is out of date.  You need to upgrade to a "
                                        "newer version of the software.";
    QTest::addRow("empty corpus list output") << "empty output" << offline;
    QTest::addRow("corpus list without rows") << "no rows" << offline;
}

void TestConnection::fatalOutcomes()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    startServer(false);
    if (failure == QLatin1String("refused")) {
        kvtest::MethodBehaviour b;
        b.unauthorised = true;
        m_server->setBehaviour(QStringLiteral("echoserver2"), b);
    } else if (failure == QLatin1String("empty output")) {
        kvtest::MethodBehaviour b;
        // The call itself succeeds with its seven outputs present but empty, unlike the last
        // branch, where the server answers normally and merely has no corpora to list.
        b.answer = QVariantList{QByteArray(), QByteArray(), QByteArray(), QByteArray(),
                                QByteArray(), QByteArray(), QString()};
        m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    } else {
        m_server->setListings({});
    }

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connectTo(false));
    script.expectMessage(message, kv::ui::Close);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    // The window must not appear in this test, so the wait is on the status and not on visibility.
    QTRY_COMPARE_WITH_TIMEOUT(Form5->ConnectionStatus, quint8(6), 15000);
    QVERIFY(f.window().applicationisclosing);
    QVERIFY(!Form5->isVisible());
    QVERIFY(script.unmetExpectations().isEmpty());
    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(u'|')));
    const QList<kv::ui::DialogScript::Prompt> prompts = script.prompts();
    // The message comes after the connection dialog, so it is the last prompt; it must be an error
    // that offers Close and nothing else.
    QCOMPARE(prompts.last().type, kv::ui::MsgType::Error);
    QCOMPARE(prompts.last().buttons, kv::ui::Buttons(kv::ui::Close));
}

void TestConnection::recoverableFailures_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("message");
    QTest::addRow("start-up data exception") << true << "There was a problem connecting to the server.";
    QTest::addRow("both ports closed") << false << "Unable to connect to the server.";
}

void TestConnection::recoverableFailures()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, message);
    // Without a server both ports stay closed, which is the second row's failure.
    if (serverUp) {
        startServer(false);
        kvtest::MethodBehaviour b;
        b.exceptionText = QStringLiteral("Corpus offline");
        m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    }

    kv::ui::DialogScript script;
    // The home box is ticked though the home port is closed in both rows, so the off-site attempt
    // is reached by way of a failed home attempt.
    script.expectDialog(QStringLiteral("Form9"), connectTo(true));
    script.expectMessage(message, kv::ui::Ok);
    answerworkoffline(script); // the dialog comes back
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    QTRY_VERIFY_WITH_TIMEOUT(Form5->isVisible(), 15000);
    // Status 255 shows that the program survived the failure and took the offline choice from the
    // second dialog.
    QCOMPARE(f.window().ConnectionStatus, quint8(255));
    QVERIFY(script.unmetExpectations().isEmpty());
    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(u'|')));
    // Prompt 0 is the first connection dialog, so prompt 1 is the error message and the returning
    // dialog follows it.
    QCOMPARE(script.prompts().at(1).type, kv::ui::MsgType::Error);
}

void TestConnection::corpusChoice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("compare"); // empty: the compare page is disabled
    // In each row the last corpus listed becomes current and the one before it the compare corpus:
    // of Alpha, Beta and Gamma, Gamma is current and Beta is compared. A single corpus leaves
    // nothing to compare with.
    QTest::addRow("three corpora") << QStringList{"Alpha", "Beta", "Gamma"} << "Gamma" << "Beta";
    QTest::addRow("one corpus") << QStringList{"Alpha"} << "Alpha" << "";
    QTest::addRow("quote in a name") << QStringList{"O'Brien", "Zed's"} << "Zed's" << "O'Brien";
}

void TestConnection::corpusChoice()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, compare);
    startServer(false);
    QList<kvtest::CorpusListing> listings;
    // The size is read before the append, so the schemas run s0, s1, s2 and stay distinct.
    for (const QString &n : names)
        listings.append(listing(QStringLiteral("s") + QString::number(listings.size()), n));
    m_server->setListings(listings);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connectTo(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    QTRY_VERIFY_WITH_TIMEOUT(Form5->isVisible(), 15000);
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), current);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), current);
    QCOMPARE(w.CurrentCorpusLanguageLabel->text(), QStringLiteral("Language: English"));
    QCOMPARE(w.SearchCompareCorpusOfficePage->isEnabled(), !compare.isEmpty());
    if (!compare.isEmpty()) {
        QCOMPARE(w.DBAdvSmoothComboBox2->currentText(), compare);
        QCOMPARE(w.CurrentCompareCorpusNameLabel->text(), compare);
    }
}

void TestConnection::workOffline()
{
    // No server is started here: choosing to work offline must not need one.
    kv::ui::DialogScript script;
    answerworkoffline(script);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    QTRY_VERIFY_WITH_TIMEOUT(Form5->isVisible(), 15000);
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    QVERIFY(w.GoOnlineAdvGlowButton->isVisibleTo(&w));
    // These buttons need the server; portsAndLimits checks the opposite for one of them after a
    // successful connection.
    for (QPushButton *b : {w.DIYWordListGetWordListStatsAdvGlowButton, w.DIYGetMIScoresAdvGlowButton,
                           w.DIYWordListGetWordListStatsPerTextAdvGlowButton,
                           w.DIYWordListGetWordListStatsPerCategoryAdvGlowButton})
        QVERIFY(!b->isEnabled());
    QVERIFY(!w.firsttimeopening);
}

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
