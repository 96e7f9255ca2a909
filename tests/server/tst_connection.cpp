// The connection state machine through the real main window against the loopback server: which
// port is used, the limits, the start-up data, the corpus choice and every fatal or recoverable end.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenThreadConnectionErrorHandler.h"
#include "corpusserver.h"
#include "remote/sqlconnection.h"
#include "system/settingsstore.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// The rows of homeFaultThenOffsite() carry whole behaviours, and QTest takes such a type as a
// column only when it is a declared metatype. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(kvtest::MethodBehaviour)

namespace {

// The close box: the dialog's Cancel result.
int closebox(QDialog *d)
{
    // QDialog turns a close into reject() only while the dialog is visible, hence the show()
    // first.
    d->show();
    d->close();
    return d->result();
}

// Sets the connection steps' answer time-out before the dialog's answer starts them.
std::function<int(QDialog *)> withanswertimeout(int ms, std::function<int(QDialog *)> answer)
{
    // Both arguments are captured by value because the returned function runs long after this
    // call. Form5 is looked up when the dialog is answered, since the tests write their scripts
    // before they create the window.
    return [ms, answer](QDialog *d) {
        Form5->connectionanswertimeoutms = ms;
        return answer(d);
    };
}

// The splash's showing and hiding, each with the number of prompts asked before it, so that a
// test can tell whether the splash was up when a prompt came.
class SplashLog : public QObject {
public:
    // Keeps a reference, so the script must outlive the log.
    explicit SplashLog(const kv::ui::DialogScript &script) : m_script(script) {}
    // Whether the splash was visible when prompt number 'prompt' (0 = the first) was asked.
    bool visibleAt(qsizetype prompt) const
    {
        // Replays the changes in the order they came, and the last one recorded before the prompt
        // wins. With (1, shown) and (1, hidden), prompt 1 finds the splash gone; with (1, shown)
        // and (2, hidden), prompt 1 finds it still up and prompt 2 does not.
        bool visible = m_initial;
        for (const auto &[asked, shown] : m_changes)
            if (asked <= prompt)
                visible = shown;
        return visible;
    }
    // Guards against an empty success: a splash that never came up would also count as hidden
    // under each prompt. A splash that was already visible when watching began does not count
    // here.
    bool wasShown() const
    {
        return std::any_of(m_changes.cbegin(), m_changes.cend(), [](const auto &c) { return c.second; });
    }
    void watch(QWidget *splash)
    {
        // Events tell only of changes, so the state at the start has to be read once.
        m_initial = splash->isVisible();
        splash->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The prompt count at this moment is the time stamp: a change stamped 1 came after the
        // first prompt was counted and before the second.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            m_changes.append({m_script.prompts().size(), event->type() == QEvent::Show});
        return QObject::eventFilter(watched, event);
    }

private:
    const kv::ui::DialogScript &m_script;
    QList<std::pair<qsizetype, bool>> m_changes;
    bool m_initial = false;
};

// Tells whether the event loop runs during a wait. QWidget::update() merely schedules a repaint,
// so the count rises only if somebody goes on processing events. The filter passes on what it sees
// and does not disturb the widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A corpus with just a schema, a name and a category; the other fields keep the defaults of
// CorpusListing.
kvtest::CorpusListing listing(const QString &schema, const QString &name)
{
    kvtest::CorpusListing l;
    l.schema = schema;
    l.displayName = name;
    l.category = QStringLiteral("Test");
    return l;
}

} // namespace

// Two port numbers serve the whole run, and a test decides what listens on them. The usual order
// is to start the server and set its behaviour, then write the script, then create the window,
// because the fixture starts connecting by itself and asks the scripted prompts on the way. After
// that the test waits for a visible window or a final ConnectionStatus and compares the state.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void portsAndLimits_data();
    void portsAndLimits();
    void homeFaultThenOffsite_data();
    void homeFaultThenOffsite();
    void silentServerKeepsWindowAlive_data();
    void silentServerKeepsWindowAlive();
    void silentServerEndsInDialog_data();
    void silentServerEndsInDialog();
    void closingWhileConnectingEndsProgram_data();
    void closingWhileConnectingEndsProgram();
    void splashHiddenUnderEveryPrompt_data();
    void splashHiddenUnderEveryPrompt();
    void fatalOutcomes_data();
    void fatalOutcomes();
    void recoverableFailures_data();
    void recoverableFailures();
    void corpusChoice_data();
    void corpusChoice();
    void workOffline();
    void limitsKeptOrCapped_data();
    void limitsKeptOrCapped();
    void accessCodesReachNextConnection();
    void newsAlert_data();
    void newsAlert();
    void commandLineFile_data();
    void commandLineFile();
    void ipHostAtStartup();
    void lastCorpusAfterReconnect_data();
    void lastCorpusAfterReconnect();
    void goOnlineThenCloseBoxConnects();
    void closeBoxAtStartupEndsProgram();
    void compareTabFollowsTheCorpusList_data();
    void compareTabFollowsTheCorpusList();

private:
    void startServer(bool home);
    bool serverUsedPort(quint16 port) const;

    quint16 m_home = 0, m_offsite = 0;
    QTemporaryDir m_dir;
    std::unique_ptr<kvtest::CorpusServer> m_server;
};

void TestConnection::initTestCase()
{
    m_home = closedPort();
    m_offsite = closedPort();
    // The ports must differ, because recorded calls are told apart as home or off-site by their
    // port number alone.
    QVERIFY(m_home && m_offsite && m_home != m_offsite);
    // The home port comes first, the off-site port second. The variable has to be set before the
    // first window connects, and the program started by closingWhileConnectingEndsProgram()
    // inherits it too.
    qputenv("KOVAREN_SERVER_PORTS", QByteArray::number(m_home) + ',' + QByteArray::number(m_offsite));
    QVERIFY(m_dir.isValid());
    // Settings go to the temporary directory, so the tests do not depend on those of the user who
    // runs them.
    kv::system::SettingsStore::setOverrideFile(m_dir.filePath(QStringLiteral("settings.ini")));
}

void TestConnection::init()
{
    m_server.reset();
}

void TestConnection::cleanup()
{
    // Frees both ports, also after a failed test. The next test may need them closed, or may
    // listen on the off-site port itself.
    m_server.reset();
}

// Opens the off-site port in any case and the home port on request; without it, an attempt at home
// meets a closed port. A new server starts with no recorded calls and no behaviours, so tests set
// those after this call.
void TestConnection::startServer(bool home)
{
    m_server = std::make_unique<kvtest::CorpusServer>();
    QVERIFY(m_server->openPort(m_offsite));
    if (home)
        QVERIFY(m_server->openPort(m_home));
}

// Goes by recorded method calls. The bare reachability probe is not among them, as the exact call
// list in homeFaultThenOffsite() shows.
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
    // In the order files, pairs or instances, headwords, multi-search terms, which is the order in
    // which portsAndLimits() reads the window's fields.
    QTest::addColumn<QList<qint32>>("limits");
    // Server limits 10000, 10000000, 10000000, 20: home x10/x40/x10/x1, off-site x5/x5/x5/x1.
    const QList<qint32> offsite{50000, 50000000, 50000000, 20};
    // The home port is open here, yet it must stay unused because the dialog did not ask for it.
    QTest::addRow("home unticked") << true << false << "Remote Server: 3.30.1"
                                   << "getstartupdata2" << offsite;
    QTest::addRow("home answering") << true << true << "Local Server: 3.30.1"
                                    << "getstartupdata2L" << QList<qint32>{100000, 400000000, 100000000, 20};
    // The dialog asks for the home port but nothing listens there, so the expected values are
    // those of the off-site port.
    QTest::addRow("home closed") << false << true << "Remote Server: 3.30.1"
                                 << "getstartupdata2" << offsite;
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
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(tryHome));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());

    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    KV_CALL(kvtest::verifyprompts(script));
    // The splash has gone by now, so its text is looked up among those it has shown.
    QVERIFY(Form6->shownTexts.contains(splash));
    QCOMPARE(m_server->callCount(startupMethod), 1);
    // The start-up method tells which port was taken: getstartupdata2L belongs to the home port,
    // getstartupdata2 to the off-site one.
    QCOMPARE(w.islanport, startupMethod.endsWith(u'L'));
    // True in the "home answering" row alone: one row has the port open but not asked for, another
    // asked for but closed.
    QCOMPARE(serverUsedPort(m_home), homeOpen && tryHome);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE((QList<qint32>{w.serversetmaxallowedfiles, w.serversetmaxallowedpairsorinstances,
                            w.serversetmaxallowedheadwords, w.serversetmaxallowedmultisearchterms}),
             limits);
    QVERIFY(!w.GoOnlineAdvGlowButton->isVisibleTo(&w));
    // Online, the DIY tools that ask the server wait only for a DIY corpus with words.
    QVERIFY(!w.diycorpushaswords());
    QVERIFY(!w.DIYGetMIScoresAdvGlowButton->isEnabled());
    QVERIFY(w.DBAdvSmoothComboBox1->isEnabled());
}

void TestConnection::homeFaultThenOffsite_data()
{
    QTest::addColumn<kvtest::MethodBehaviour>("fault");
    kvtest::MethodBehaviour b;
    b.exceptionText = QStringLiteral("Home server failing");
    QTest::addRow("500") << b;
    // Cleared before the next fault is set, so that a row carries one fault and not those of the
    // rows before it.
    b = {};
    b.unauthorised = true;
    QTest::addRow("401") << b;
    b = {};
    b.dropConnection = true;
    QTest::addRow("drop") << b;
    b = {};
    // The version is in order, but the second value is a word where the others are numbers. The
    // answer arrives whole and still has to count as a failure of the home server.
    b.answer = QVariantList{QStringLiteral("3.30.1"), QStringLiteral("ten"), 1, 1, 1};
    QTest::addRow("damaged answer") << b;
    b = {};
    b.silent = true;
    QTest::addRow("silence") << b;
}

// The home port answers the probe but fails the version call: the off-site attempt must reach
// the off-site port, and a refusal at home is not the off-site refusal that ends the program.
void TestConnection::homeFaultThenOffsite()
{
    QFETCH(kvtest::MethodBehaviour, fault);
    startServer(true);
    // Bound to the home port: the same method on the off-site port goes on answering normally,
    // which is what the second attempt relies on.
    m_server->setPortBehaviour(m_home, QStringLiteral("echoserver2"), fault);

    kv::ui::DialogScript script;
    // The client's answer time-out is met only by the silent home port: every other wait is for
    // an answer that comes, so it is far beyond any run; the silent one is ten times the
    // off-site answers' usual time, which it bounds too.
    script.expectDialog(QStringLiteral("Form9"),
                        withanswertimeout(fault.silent ? 15000 : kvtest::kEventWaitMs, connecttoloopback(true)));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QVERIFY(!w.islanport);
    QVERIFY(Form6->shownTexts.contains(QStringLiteral("Remote Server: 3.30.1")));
    QStringList calls;
    for (const kvtest::ServerCall &c : m_server->calls())
        calls << QStringLiteral("%1 %2").arg(c.method,
                                             c.port == m_home ? QStringLiteral("home") : QStringLiteral("off-site"));
    // Comparing the whole list fixes the order and rules out extra calls: one version call at
    // home, no second try there, no start-up data asked of a server that failed, then the two
    // calls off-site.
    QCOMPARE(calls, (QStringList{QStringLiteral("echoserver2 home"), QStringLiteral("echoserver2 off-site"),
                                 QStringLiteral("getstartupdata2 off-site")}));
}

void TestConnection::silentServerKeepsWindowAlive_data()
{
    QTest::addColumn<QString>("method");
    QTest::addRow("version call") << "echoserver2";
    QTest::addRow("start-up data") << "getstartupdata2";
}

// A server that takes a call and never answers: while the program waits for it, the splash
// still paints and closing it ends the program, with no connection message.
void TestConnection::silentServerKeepsWindowAlive()
{
    QFETCH(QString, method);
    startServer(false);
    kvtest::MethodBehaviour silent;
    silent.silent = true;
    m_server->setBehaviour(method, silent);

    kv::ui::DialogScript script;
    // With 30 seconds the answer time-out lies far behind the first ticks of the watch timer, so
    // it is the close that ends the wait.
    script.expectDialog(QStringLiteral("Form9"), withanswertimeout(30000, connecttoloopback(false)));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    PaintCounter splashPaints;
    Form6->installEventFilter(&splashPaints);
    // Runs inside the state machine's wait, if anything runs there at all.
    enum { Calling, Painting, Closed } phase = Calling;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // One recorded call together with status 1 means that the server has the request and the
        // program is still connecting. Without both, the repaint might be seen before or after the
        // wait and prove nothing about it.
        if (phase == Calling && m_server->callCount(method) == 1 && Form5->ConnectionStatus == 1) {
            // Paints from the splash's first showing are dropped, so the next one counted comes
            // from the update() below.
            splashPaints.paints = 0;
            Form6->update();
            phase = Painting;
        } else if (phase == Painting && splashPaints.paints > 0) {
            phase = Closed;
            Form6->close();
        }
    });
    watch.start(10);
    KV_TRY_VERIFY(f.window().applicationisclosing);
    // The program could also have begun to close for another reason; this makes sure that all
    // phases were passed and the close was the test's.
    QCOMPARE(phase, Closed);
    // Closing is flagged before the connection steps have unwound. The timer going off marks their
    // end, and the prompts are compared after that, when no late message can be missed.
    KV_TRY_VERIFY(!f.window().AuthenticationTimer1->enabled());
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(!f.window().isVisible());
}

void TestConnection::silentServerEndsInDialog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("message");
    QTest::addRow("version call") << "echoserver2"
                                  << "Unable to connect to the server.";
    // The two steps fail with different messages: without a version the server counts as
    // unreachable, while a failure after it is a problem with a server that was reached.
    QTest::addRow("start-up data") << "getstartupdata2"
                                   << "There was a problem connecting to the server.";
}

void TestConnection::silentServerEndsInDialog()
{
    QFETCH(QString, method);
    QFETCH(QString, message);
    startServer(false);
    kvtest::MethodBehaviour silent;
    silent.silent = true;
    m_server->setBehaviour(method, silent);

    kv::ui::DialogScript script;
    // Short, because this test has to sit the time-out out.
    script.expectDialog(QStringLiteral("Form9"), withanswertimeout(2000, connecttoloopback(false)));
    script.expectMessage(message, kv::ui::Ok);
    answerworkoffline(script); // the dialog comes back
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    // 255 is the state after working offline, which the second dialog chose; the failed attempt
    // alone does not lead there.
    QCOMPARE(f.window().ConnectionStatus, quint8(255));
    KV_CALL(kvtest::verifyprompts(script));
    // A step that timed out is not repeated behind the user's back.
    QCOMPARE(m_server->callCount(method), 1);
}

void TestConnection::closingWhileConnectingEndsProgram_data()
{
    QTest::addColumn<QString>("silentAt");
    // Not a method of the server: this row is served by a bare listening socket, the other two by
    // a CorpusServer told to keep silent.
    QTest::addRow("reachability probe") << "probe";
    QTest::addRow("version call") << "echoserver2";
    QTest::addRow("start-up data") << "getstartupdata2";
}

// The program as a user runs it, closed from its splash while a silent server holds a
// connection step: it ends at once and cleanly, without waiting for the answer time-out.
void TestConnection::closingWhileConnectingEndsProgram()
{
    QFETCH(QString, silentAt);
    QTcpServer mute; // takes connections and never reads them
    if (silentAt == QLatin1String("probe")) {
        // Takes the off-site port itself, so no CorpusServer is started in this row. The
        // connection is made but no byte ever comes back.
        QVERIFY(mute.listen(QHostAddress::LocalHost, m_offsite));
    } else {
        startServer(false);
        kvtest::MethodBehaviour silent;
        silent.silent = true;
        m_server->setBehaviour(silentAt, silent);
    }

    QProcess program;
    // A copy of the present environment, including the KOVAREN_SERVER_PORTS that initTestCase()
    // has set. The offscreen platform lets the program run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    const QString path = QStringLiteral(KV_CONNECTINGCLOSE_MAIN);
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not built")));
    program.start(path, {});
    QVERIFY(program.waitForStarted(kvtest::kEventWaitMs));
    // The close may be sent only once the program is inside the step under test; sent earlier, it
    // could be taken before the connection began.
    if (silentAt == QLatin1String("probe"))
        KV_TRY_VERIFY(mute.hasPendingConnections());
    else
        KV_TRY_COMPARE(m_server->callCount(silentAt), 1);

    program.write("close\n");
    QByteArray out;
    // The word may arrive in pieces, so the output is gathered. The loop also ends when nothing
    // more comes within the wait or the program has ended, and the check below then fails.
    while (!out.contains("closing") && program.waitForReadyRead(kvtest::kEventWaitMs))
        out += program.readAllStandardOutput();
    QVERIFY2(out.contains("closing"), "the program did not take the close while it waited");
    // Started after the program has confirmed the close, so the time measured leaves out its start
    // and the connection steps.
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(program.waitForFinished(kvtest::kEventWaitMs), "the program did not end");
    const qint64 afterClose = clock.elapsed();
    // A crash would also end the program quickly, so the kind of exit is checked as well as the
    // code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The wait above is long enough to tell a slow end from a hang; this limit is the actual
    // demand for a prompt one.
    QVERIFY2(afterClose < 2000, qPrintable(QStringLiteral("%1 ms after the close").arg(afterClose)));
}

void TestConnection::splashHiddenUnderEveryPrompt_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The texts are the opening words of the messages, enough for expectMessage() to find them.
    // The full wording of the fatal ones is checked in fatalOutcomes().
    QTest::addRow("no server") << "no server"
                               << "Unable to connect to the server.";
    QTest::addRow("start-up data failed") << "start-up data"
                                          << "There was a problem connecting to the server.";
    QTest::addRow("refused version") << "refused"
                                     << "Sorry, but your version of Kvo is out of date.";
    QTest::addRow("no corpora") << "no corpora"
                                << "Unfortunately, all corpora are off-line.";
}

// The splash stays on top of everything: whenever a message or the connection dialog comes,
// the splash has gone, also after a failed attempt that showed it.
void TestConnection::splashHiddenUnderEveryPrompt()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    // A fatal failure offers Close and ends the program. The others offer Ok and bring the
    // connection dialog back, so the script then needs one more answer.
    const bool fatal = failure == QLatin1String("refused") || failure == QLatin1String("no corpora");
    // In the "no server" row nothing is started and both ports stay closed.
    if (failure != QLatin1String("no server"))
        startServer(false);
    if (failure == QLatin1String("start-up data")) {
        kvtest::MethodBehaviour b;
        b.exceptionText = QStringLiteral("Corpus offline");
        m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    } else if (failure == QLatin1String("refused")) {
        kvtest::MethodBehaviour b;
        b.unauthorised = true;
        m_server->setBehaviour(QStringLiteral("echoserver2"), b);
    } else if (failure == QLatin1String("no corpora")) {
        m_server->setListings({});
    }

    kv::ui::DialogScript script;
    SplashLog splash(script);
    script.expectDialog(QStringLiteral("Form9"), [&splash](QDialog *d) {
        // Watching starts inside the dialog's answer: by then the splash object exists, and the
        // attempt that shows it has not begun.
        splash.watch(Form6);
        return connecttoloopback(false)(d);
    });
    script.expectMessage(message, fatal ? kv::ui::Close : kv::ui::Ok);
    if (!fatal)
        answerworkoffline(script); // the dialog again
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    // The two kinds end differently: a fatal one stops at status 6 without showing the main
    // window, the other shows it once the second dialog has chosen to work offline.
    if (fatal)
        KV_TRY_COMPARE(Form5->ConnectionStatus, quint8(6));
    else
        KV_TRY_VERIFY(Form5->isVisible());
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY2(splash.wasShown(), "the attempt never showed the splash");
    // Starts at 1 because prompt 0 is the dialog in whose answer the watching begins, so the log
    // knows nothing about the time before it.
    for (qsizetype k = 1; k < script.prompts().size(); ++k)
        QVERIFY2(!splash.visibleAt(k),
                 qPrintable(QStringLiteral("the splash covered %1").arg(script.prompts()[k].text)));
}

void TestConnection::fatalOutcomes_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    const QString offline = QStringLiteral("Unfortunately, all corpora are off-line.  No data available.");
    QTest::addRow("refused version") << "refused"
                                     << "Sorry, but your version of Kvo is out of date.  You need to upgrade to a "
                                        "newer version of the software.";
    // This row and the next reach the same message by different ways: here the answer's fields are
    // all empty, there the server answers normally with a list of no corpora.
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
        // Keeps the shape of an answer, seven values with the last one a string, but leaves every
        // one of them empty. The call itself succeeds, so it must not be taken for the recoverable
        // start-up data failure.
        b.answer =
            QVariantList{QByteArray(), QByteArray(), QByteArray(), QByteArray(), QByteArray(), QByteArray(), QString()};
        m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    } else {
        m_server->setListings({});
    }

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    script.expectMessage(message, kv::ui::Close);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    // Status 6 is the end after a fatal message, unlike status 4, which
    // closeBoxAtStartupEndsProgram() expects when the user closes the dialog.
    KV_TRY_COMPARE(Form5->ConnectionStatus, quint8(6));
    QVERIFY(f.window().applicationisclosing);
    QVERIFY(!Form5->isVisible());
    KV_CALL(kvtest::verifyprompts(script));
    const QList<kv::ui::DialogScript::Prompt> prompts = script.prompts();
    QCOMPARE(prompts.last().type, kv::ui::MsgType::Error);
    // Close as the only button means that the user has no way to go on.
    QCOMPARE(prompts.last().buttons, kv::ui::Buttons(kv::ui::Close));
}

void TestConnection::recoverableFailures_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("message");
    QTest::addRow("start-up data exception") << true << "There was a problem connecting to the server.";
    // No server is started for this row, so the home attempt and the off-site attempt both meet
    // closed ports before the one message comes.
    QTest::addRow("both ports closed") << false << "Unable to connect to the server.";
}

void TestConnection::recoverableFailures()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, message);
    if (serverUp) {
        startServer(false);
        kvtest::MethodBehaviour b;
        b.exceptionText = QStringLiteral("Corpus offline");
        m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    }

    kv::ui::DialogScript script;
    // The home port is asked for but closed in both rows, so the first row also goes through the
    // step from home to off-site before its start-up data fails.
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(true));
    script.expectMessage(message, kv::ui::Ok);
    answerworkoffline(script); // the dialog comes back
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    QCOMPARE(f.window().ConnectionStatus, quint8(255));
    KV_CALL(kvtest::verifyprompts(script));
    // Prompt 0 is the connection dialog, prompt 1 the message, prompt 2 the dialog that comes
    // back.
    QCOMPARE(script.prompts().at(1).type, kv::ui::MsgType::Error);
}

void TestConnection::corpusChoice_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("compare"); // empty: the compare page is disabled
    // The last corpus in the list becomes the current one and the one before it the corpus to
    // compare with: Alpha, Beta, Gamma give Gamma and Beta.
    QTest::addRow("three corpora") << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                                  QStringLiteral("Gamma")}
                                   << "Gamma"
                                   << "Beta";
    QTest::addRow("one corpus") << QStringList{QStringLiteral("Alpha")} << "Alpha"
                                << "";
    // Both names hold an apostrophe, since the current and the compare corpus are each looked up
    // by name and must come through unchanged.
    QTest::addRow("quote in a name") << QStringList{QStringLiteral("O'Brien"), QStringLiteral("Zed's")} << "Zed's"
                                     << "O'Brien";
}

void TestConnection::corpusChoice()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, compare);
    startServer(false);
    QList<kvtest::CorpusListing> listings;
    // The size of the list so far numbers the schemas, so three names get s0, s1 and s2.
    for (const QString &n : names)
        listings.append(listing(QStringLiteral("s") + QString::number(listings.size()), n));
    m_server->setListings(listings);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), current);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), current);
    QCOMPARE(w.CurrentCorpusLanguageLabel->text(), QStringLiteral("Language: English"));
    // An empty expected name stands for a disabled page; the compare box and label are then left
    // unchecked.
    QCOMPARE(w.SearchCompareCorpusOfficePage->isEnabled(), !compare.isEmpty());
    if (!compare.isEmpty()) {
        QCOMPARE(w.DBAdvSmoothComboBox2->currentText(), compare);
        QCOMPARE(w.CurrentCompareCorpusNameLabel->text(), compare);
    }
}

void TestConnection::workOffline()
{
    // No server is started: choosing to work offline must not need one.
    kv::ui::DialogScript script;
    answerworkoffline(script);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    // The history page is the one in front when working offline.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    QVERIFY(w.GoOnlineAdvGlowButton->isVisibleTo(&w));
    // These four tools ask the server, so they stay disabled offline.
    for (QPushButton *b :
         {w.DIYWordListGetWordListStatsAdvGlowButton, w.DIYGetMIScoresAdvGlowButton,
          w.DIYWordListGetWordListStatsPerTextAdvGlowButton, w.DIYWordListGetWordListStatsPerCategoryAdvGlowButton})
        QVERIFY(!b->isEnabled());
    QVERIFY(!w.firsttimeopening);
}

void TestConnection::limitsKeptOrCapped_data()
{
    QTest::addColumn<QList<qint32>>("answered");
    QTest::addColumn<QList<qint32>>("limits");
    // Off-site factors x5, x5, x5, x1 on the defaults 10000, 10000000, 10000000, 20.
    constexpr qint32 top = 2147483647;
    // A limit of zero means that none was given. The default then stands as it is, without the
    // off-site factor: 10000 and not 50000.
    QTest::addRow("all zero") << QList<qint32>{0, 0, 0, 0} << QList<qint32>{10000, 10000000, 10000000, 20};
    // Each value is judged alone: -1, 0 and -20 fall back to their defaults, while the 1 between
    // them is taken and multiplied to 5.
    QTest::addRow("negative and zero mixed") << QList<qint32>{-1, 1, 0, -20} << QList<qint32>{10000, 5, 10000000, 20};
    // 429496730 x 5 is 2147483650, three above the largest qint32, so it is capped; 500000000 x 5
    // overflows by far more. The last value has factor 1 and reaches the top without a cap.
    QTest::addRow("huge") << QList<qint32>{top, 500000000, 429496730, top} << QList<qint32>{top, top, top, top};
    // 429496729 x 5 is 2147483645, two below the largest qint32, and must come out exactly.
    // Together with the row above, this fixes the cap to the last possible step.
    QTest::addRow("just below the cap") << QList<qint32>{429496729, 1, 1, 1} << QList<qint32>{2147483645, 5, 5, 1};
}

void TestConnection::limitsKeptOrCapped()
{
    QFETCH(QList<qint32>, answered);
    QFETCH(QList<qint32>, limits);
    startServer(false);
    m_server->setLimits(answered[0], answered[1], answered[2], answered[3]);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE((QList<qint32>{w.serversetmaxallowedfiles, w.serversetmaxallowedpairsorinstances,
                            w.serversetmaxallowedheadwords, w.serversetmaxallowedmultisearchterms}),
             limits);
}

void TestConnection::accessCodesReachNextConnection()
{
    startServer(false);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QString locked; // the corpus that code 4711 unlocks
    // The locked corpus is found through its access code, so the test does not depend on its name
    // in the server's own list.
    for (const kvtest::CorpusListing &l : m_server->listings())
        if (l.accessCode == QLatin1String("4711"))
            locked = l.displayName;
    QVERIFY(!locked.isEmpty());
    // Without the code the corpus is not offered at all.
    QCOMPARE(w.DBAdvSmoothComboBox1->findText(locked), -1);

    // One code to a line, and what follows the code on its line is a remark: the second line must
    // be sent as 815.
    w.Memo1->setPlainText(QStringLiteral("4711\n815 staff only\n"));
    w.AdvGlowButton12->click();
    QCOMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 1); // nothing asked on OK

    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    QVERIFY(w.showconnectiondialog());
    // The status was already 2 from the first connection, so the second start-up call is awaited
    // first. Waiting for the status alone could succeed before the new connection had begun.
    KV_TRY_COMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 2);
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    // The corpus box is read below, so the connection steps must have finished and not merely have
    // their answer.
    KV_TRY_VERIFY(!w.AuthenticationTimer1->enabled());

    QStringList sent;
    for (const kvtest::ServerCall &c : m_server->calls())
        if (c.method == QLatin1String("getstartupdata2"))
            sent.append(c.inputs.value(1).toString());
    QCOMPARE(sent, (QStringList{QString(), QStringLiteral("4711,815")}));
    QVERIFY(w.DBAdvSmoothComboBox1->findText(locked) >= 0); // the code unlocked it
}

void TestConnection::newsAlert_data()
{
    QTest::addColumn<QString>("news");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("shown"); // as shown: the CRs become line breaks
    QTest::addColumn<int>("type");
    const QString question = QStringLiteral("Do you want to open the website now?");
    // Pending news gives tag 1, image 11 and a warning; without news it is tag 0, image 10 and
    // plain information. The question about the website follows in both cases.
    QTest::addRow("news") << "Maintenance on Friday." << 1 << 11
                          << QStringLiteral("Maintenance on Friday.\n\n") + question << int(kv::ui::MsgType::Warning);
    QTest::addRow("no news") << "" << 0 << 10
                             << QStringLiteral("There are no news alert messages at this time.\n\n") + question
                             << int(kv::ui::MsgType::Information);
}

void TestConnection::newsAlert()
{
    QFETCH(QString, news);
    QFETCH(int, tag);
    QFETCH(int, image);
    QFETCH(QString, shown);
    QFETCH(int, type);
    startServer(false);
    m_server->setNewsAlert(news);

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE(w.AdvGlowButton10Tag, tag);
    QCOMPARE(w.AdvGlowButton10ImageIndex, image);
    // QIcon has no comparison, so both icons are drawn at 16 pixels and their images compared.
    QCOMPARE(w.AdvGlowButton10->icon().pixmap(16).toImage(),
             Form7->GeneralMessageIconImageList1.icon(image).pixmap(16).toImage());

    // Expected only now, since the message comes with the click and not during the start. The text
    // is the closing question that both rows share, and the answer No keeps a browser from
    // opening.
    script.expectMessage(QStringLiteral("Do you want to open the website now?"), kv::ui::No);
    w.AdvGlowButton10->click();
    KV_CALL(kvtest::verifyprompts(script));
    const kv::ui::DialogScript::Prompt p = script.prompts().last();
    QCOMPARE(p.text, shown);
    QCOMPARE(int(p.type), type);
    QCOMPARE(p.buttons, kv::ui::Buttons(kv::ui::Yes | kv::ui::No));
    QCOMPARE(p.defaultButton, kv::ui::No);
    // Reading the message clears the tag, so the same news no longer counts as unread.
    QCOMPARE(w.AdvGlowButton10Tag, 0);
    QCOMPARE(w.AdvGlowButton10ImageIndex, image); // only new start-up data changes it
}

void TestConnection::commandLineFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("diy");
    QTest::addRow("history list") << "/home/u/words.KvoList" << true << false;
    QTest::addRow("DIY corpus") << "/home/u/mine.KvoDIY" << false << true;
    // The endings are matched with their letter case. A file that differs in it is not opened, and
    // the start goes on to the connection dialog as if no file had been named.
    QTest::addRow("history list, other letter case") << "/home/u/words.kvolist" << false << false;
    QTest::addRow("DIY corpus, other letter case") << "/home/u/mine.KVODIY" << false << false;
}

void TestConnection::commandLineFile()
{
    QFETCH(QString, file);
    QFETCH(bool, history);
    QFETCH(bool, diy);
    const bool opens = history || diy;

    kv::ui::DialogScript script;
    // A file that is recognised takes the place of the connection dialog. An answer scripted for
    // it would then be left over, and verifyprompts() would find it unused.
    if (!opens)
        answerworkoffline(script);
    // The DIY corpus file named here does not exist: the open reports it.
    if (diy)
        script.expectMessage(QStringLiteral("Invalid DIY Corpus file:\n") + file, kv::ui::Ok);
    MainWindowFixture f({file}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    KV_CALL(kvtest::verifyprompts(script));
    // The one prompt is the error message in the DIY row and the dialog in the rows with the other
    // letter case.
    QCOMPARE(script.prompts().size(), history ? 0 : 1); // the dialog only when nothing was opened
    QCOMPARE(w.openedhistoryfiles, history ? QStringList{file} : QStringList());
    // A DIY file leads to the research tools even though its open failed; in the other rows the
    // history page is in front.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), diy ? w.ResearchToolsOfficePage : w.HistoryTab);
    QVERIFY(w.GoOnlineAdvGlowButton->isVisibleTo(&w));
}

void TestConnection::ipHostAtStartup()
{
    startServer(false);
    QString listed;
    int count = 0;
    kv::ui::DialogScript script;
    // The lambda writes to listed and count by reference; both are declared before the window and
    // compared after the start. The list is read before the buttons are touched, so it shows what
    // the command line alone has put there.
    script.expectDialog(QStringLiteral("Form9"), [&](QDialog *d) {
        auto *f = static_cast<TForm9 *>(d);
        d->show();
        listed = f->AdvComboBox1->currentText();
        count = f->AdvComboBox1->count();
        f->AdvOfficeCheckBox2->setChecked(false);
        f->AdvOfficeCheckBox3->setChecked(false);
        f->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    });
    MainWindowFixture f({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(listed, QStringLiteral("127.0.0.1"));
    // The address is added to the built-in servers and replaces none of them.
    QCOMPARE(count, TForm9::defaultServers().size() + 1);
    QCOMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 1);
    // Neither /ip nor the address after it may be taken for the name of a file to open.
    QVERIFY(w.openedhistoryfiles.isEmpty());
    QVERIFY(w.everskippedconnectiondialog);
}

void TestConnection::lastCorpusAfterReconnect_data()
{
    QTest::addColumn<bool>("stillListed");
    QTest::addColumn<QString>("current");
    // Alpha is first in the list, and a fresh connection would choose Gamma, the last. Only a
    // remembered corpus can therefore explain Alpha here, while Gamma in the other row shows the
    // fall back to the usual choice.
    QTest::addRow("still listed") << true << "Alpha";
    QTest::addRow("no longer listed") << false << "Gamma";
}

void TestConnection::lastCorpusAfterReconnect()
{
    QFETCH(bool, stillListed);
    QFETCH(QString, current);
    startServer(false);
    m_server->setListings({listing(QStringLiteral("s0"), QStringLiteral("Alpha")),
                           listing(QStringLiteral("s1"), QStringLiteral("Beta")),
                           listing(QStringLiteral("s2"), QStringLiteral("Gamma"))});

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), QStringLiteral("Gamma"));
    // The corpus is remembered by its schema, not by its shown name: s0 is the schema given to
    // Alpha above.
    w.thelastdb = QStringLiteral("db:s0"); // Alpha was searched last

    // The server keeps running and only its list changes, so the next start-up answer is the first
    // to show that Alpha has gone.
    if (!stillListed)
        m_server->setListings({listing(QStringLiteral("s1"), QStringLiteral("Beta")),
                               listing(QStringLiteral("s2"), QStringLiteral("Gamma"))});
    // Must be in the script before the reset, which brings the dialog up again.
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    resetserverconnection(1); // a request failed
    // The second start-up call is awaited before the status, which could otherwise still be the 2
    // of the first connection.
    KV_TRY_COMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 2);
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    KV_TRY_VERIFY(!w.AuthenticationTimer1->enabled());
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), current);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), current);
}

void TestConnection::goOnlineThenCloseBoxConnects()
{
    startServer(false);
    kv::ui::DialogScript script;
    answerworkoffline(script);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    // The close box enters no address in the dialog, so the host is set on all three connections
    // by hand; otherwise the attempt would go to whatever host they held.
    for (kv::remote::SQLConnection *c : {&Form2->SQLConnection1, &Form2->SQLConnection2, &Form2->SQLConnection3})
        c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));

    // Once the program is running, closing the dialog does not end it as it does at the start: the
    // connection goes ahead with the settings already there.
    script.expectDialog(QStringLiteral("Form9"), closebox);
    w.GoOnlineAdvGlowButton->click();
    // Right after the click the program is only under way: the steps run later from the timer, so
    // status 1 is seen here before the wait for 2.
    QCOMPARE(w.ConnectionStatus, quint8(1));
    QVERIFY(w.AuthenticationTimer1->enabled());
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    QCOMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 1);
    QVERIFY(w.isVisible());
    QVERIFY(!w.applicationisclosing);
    KV_CALL(kvtest::verifyprompts(script));
}

void TestConnection::closeBoxAtStartupEndsProgram()
{
    kv::ui::DialogScript script;
    // The same answer as in goOnlineThenCloseBoxConnects(), but at the start there is no running
    // session to return to, so the program ends. No server is needed, as nothing is asked of one.
    script.expectDialog(QStringLiteral("Form9"), closebox);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(f.window().applicationisclosing);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(!f.window().isVisible());
    QCOMPARE(f.window().ConnectionStatus, quint8(4));
}

void TestConnection::compareTabFollowsTheCorpusList_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("then"); // the list at the next connection
    const QStringList one{QStringLiteral("Alpha")}, two{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    // Both directions are tried, since a page that is disabled must also come back when a second
    // corpus appears.
    QTest::addRow("one corpus, then two") << one << two;
    QTest::addRow("two corpora, then one") << two << one;
}

// "Compare with another corpus" needs a second corpus: without one its tab is disabled and a
// click on it stays on the page shown.
void TestConnection::compareTabFollowsTheCorpusList()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, then);
    auto listings = [](const QStringList &names) {
        QList<kvtest::CorpusListing> out;
        for (const QString &n : names)
            out.append(listing(QStringLiteral("s") + QString::number(out.size()), n));
        return out;
    };
    startServer(false);
    m_server->setListings(listings(first));

    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(2));
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.SearchTab));
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    QTabBar *bar = pager->tabBar();
    const int compare = pager->indexOf(w.SearchCompareCorpusOfficePage);
    // An index of -1 would mean that the page is not in this pager, and the clicks below would
    // miss the tab.
    QVERIFY(compare >= 0);

    // Returns to the word search page before and after the click. From there, staying put and
    // changing page can be told apart, and the second round starts like the first.
    auto verifycomparetab = [&](bool enabled) {
        QCOMPARE(w.SearchCompareCorpusOfficePage->isEnabled(), enabled);
        QCOMPARE(bar->isTabEnabled(compare), enabled);
        QVERIFY(pager->setActivePage(w.SearchWordsOfficePage));
        // A real click, because a QTabBar ignores clicks on a disabled tab; setting the page from
        // code would not go through that check.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(compare).center());
        QCOMPARE(pager->activePage(), enabled ? w.SearchCompareCorpusOfficePage : w.SearchWordsOfficePage);
        QVERIFY(pager->setActivePage(w.SearchWordsOfficePage));
    };
    // The window has just connected, so this checks the first list: false for one corpus, true for
    // two.
    KV_CALL(verifycomparetab(first.size() > 1));

    // The new list takes effect with the next start-up answer, so the window must connect again
    // before the tab is checked a second time.
    m_server->setListings(listings(then));
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback(false));
    resetserverconnection(1);
    KV_TRY_COMPARE(m_server->callCount(QStringLiteral("getstartupdata2")), 2);
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    KV_TRY_VERIFY(!w.AuthenticationTimer1->enabled());
    KV_CALL(kvtest::verifyprompts(script));
    KV_CALL(verifycomparetab(then.size() > 1));
}

// The class declares Q_OBJECT inside a .cpp, so the moc output is included below, after the full
// class is known.
KV_WINDOW_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
