// The connection dialog: its modal results, the server list and the command line, the
// remembered home-network choice, Disconnect, and "Check Connection" while a lookup runs.

#include "checks.h"
#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "KovarenClientGetIPForm.h"
#include "system/settingsstore.h"
#include "system/waiter.h"
#include "ui/dialogs.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kv::remote::SQLConnection;
using kv::ui::DialogScript;

namespace {

// Both helpers below go through this one key and value name, so a read and a write reach the same
// entry.
const QString kKey = QString::fromLatin1(kv::system::kKovarenKey);
const QString kValue = QString::fromLatin1(kv::system::kTryHomeNetworkValue);

// -1: nothing stored; else 0 or 1.
int storedChoice(const QString &ini)
{
    // The variable counts when readBool() reports success. A stored false therefore gives 0, while
    // a missing value gives -1 and cannot be mistaken for "off".
    bool v = false;
    return kv::system::SettingsStore(ini).readBool(kKey, kValue, v) ? int(v) : -1;
}

void store(const QString &ini, int choice)
{
    // QVERIFY returns from this helper, not from its caller: after a failed write the failure is
    // recorded and the calling test runs on.
    kv::system::SettingsStore s(ini);
    // A bool has no third value for "nothing stored", so -1 removes the key.
    if (choice < 0)
        QVERIFY(s.removeKey(kKey));
    else
        QVERIFY(s.writeBool(kKey, kValue, choice == 1));
}

} // namespace

// One main window fixture serves all the tests, while each test makes its own dialog, directly or
// through the window. The dialog takes its layout from the window's ConnectionStatus and writes
// its outcome back there, so init() puts the shared fields and the stored choice back to a known
// state before each test and each data row.
class TestConnectionDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void modalResults_data();
    void modalResults();
    void commandLineSelectsServer_data();
    void commandLineSelectsServer();
    void connectWritesHostIntoEveryConnection();
    void rememberedChoice_data();
    void rememberedChoice();
    void disconnectStaysOpenNotConnected();
    void checkConnectionWhileLookupRuns_data();
    void checkConnectionWhileLookupRuns();
    void layoutShowsEverythingUnclipped();

private:
    // The pointers refer to members of the fixture's hub and are valid until cleanupTestCase()
    // resets the fixture.
    QList<SQLConnection *> connections() const
    {
        TForm2 &hub = m_fixture->hub();
        return {&hub.SQLConnection1, &hub.SQLConnection2, &hub.SQLConnection3};
    }

    // Declared before the fixture, so that the directory holding the settings file is destroyed
    // after it.
    QTemporaryDir m_dir;
    QString m_ini;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestConnectionDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ini = m_dir.filePath(QStringLiteral("settings.ini"));
    // The override has to be in place before the window is built, so that settings read during
    // construction already come from the temporary file.
    kv::system::SettingsStore::setOverrideFile(m_ini);
    m_fixture = std::make_unique<MainWindowFixture>();
}

void TestConnectionDialog::init()
{
    TForm5 &w = m_fixture->window();
    // A row such as "Connect" leaves the timer on. Stopping it keeps a tick from changing the
    // status set here in the middle of the next test.
    w.AuthenticationTimer1->setEnabled(false);
    w.ConnectionStatus = 5;
    w.performinglookup = w.performingsecondarylookup = w.performingthirdlookup = false;
    store(m_ini, -1);
}

void TestConnectionDialog::cleanupTestCase()
{
    // The window goes first, while the override still holds, so that anything it stores on the way
    // out lands in the temporary file.
    m_fixture.reset();
    kv::system::SettingsStore::setOverrideFile({});
}

void TestConnectionDialog::modalResults_data()
{
    QTest::addColumn<QString>("button"); // empty: the close box
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("attemptStarted");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("timerOn");

    QTest::addRow("Connect") << "AdvGlowButton2" << int(TForm9::mrOk) << true << 1 << true;
    QTest::addRow("Work Offline") << "AdvGlowButton1" << int(TForm9::mrAbort) << false << 255 << true;
    // Status 5 and a stopped timer are what init() set, so this row shows that closing the dialog
    // changes neither.
    QTest::addRow("close box") << "" << int(TForm9::mrCancel) << false << 5 << false;
}

void TestConnectionDialog::modalResults()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(bool, attemptStarted);
    QFETCH(int, status);
    QFETCH(bool, timerOn);
    TForm5 &w = m_fixture->window();

    // Stands for "the handler did not run"; the comparison with the expected result then fails.
    int seen = -99;
    DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), [&](QDialog *d) {
        // The handler shows the dialog itself: QDialog turns close() into a rejection when the
        // dialog is visible, and a simulated click needs a visible button too.
        d->show();
        if (button.isEmpty())
            d->close();
        else
            QTest::mouseClick(d->findChild<QPushButton *>(button), Qt::LeftButton);
        // The click is delivered synchronously, so the result is already set here. Returning it
        // hands the same value to the code that asked for the dialog.
        seen = d->result();
        return d->result();
    });
    // The return value tells whether an attempt was started, not whether something changed: "Work
    // Offline" returns false although it sets 255 and starts the timer.
    QCOMPARE(w.showconnectiondialog(), attemptStarted);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(seen, result);
    QCOMPARE(int(w.ConnectionStatus), status);
    QCOMPARE(w.AuthenticationTimer1->enabled(), timerOn);
    QVERIFY(!Form9); // freed after its run
}

void TestConnectionDialog::commandLineSelectsServer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("selectedAfterRetick"); // "Use Default Server" unticked and ticked again

    const QStringList builtin = TForm9::defaultServers();
    // The rows below count from five built-in servers. If that list changes, the failure shows up
    // here and not as a wrong count in each row.
    QCOMPARE(builtin.size(), 5);
    // Ticking the box again selects the first server when there were no arguments and the last
    // list entry when there were some. With "/ip" the host is appended as the sixth entry, so the
    // last entry is the host itself and the selection does not move.
    QTest::addRow("none") << QStringList() << 5 << builtin.first() << builtin.first();
    QTest::addRow("/ip and a host") << QStringList{QStringLiteral("/ip"), QStringLiteral("10.20.30.40")} << 6
                                    << "10.20.30.40"
                                    << "10.20.30.40";
    // A single argument leaves the first server selected at the start, yet it already counts as an
    // argument when the box is ticked again.
    QTest::addRow("a file alone") << QStringList{QStringLiteral("/home/u/a.KvoList")} << 5 << builtin.first()
                                  << builtin.last();
    QTest::addRow("two, not /ip") << QStringList{QStringLiteral("-x"), QStringLiteral("10.20.30.40")} << 5
                                  << builtin.last() << builtin.last();
}

void TestConnectionDialog::commandLineSelectsServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, count);
    QFETCH(QString, selected);
    QFETCH(QString, selectedAfterRetick);

    TForm9 d;
    d.applycommandline(arguments);
    d.show();
    QCOMPARE(d.AdvComboBox1->count(), count);
    QCOMPARE(d.AdvComboBox1->currentText(), selected);
    // The ticked box locks the list, even when the command line has selected an entry other than
    // the default.
    QVERIFY(d.AdvOfficeCheckBox1->isChecked());
    QVERIFY(!d.AdvComboBox1->isEnabled());

    // click() emits clicked as well as toggled, as a user's click does; setChecked() would leave
    // out the first.
    d.AdvOfficeCheckBox1->click();
    QVERIFY(d.AdvComboBox1->isEnabled());
    d.AdvOfficeCheckBox1->click();
    QVERIFY(!d.AdvComboBox1->isEnabled());
    QCOMPARE(d.AdvComboBox1->currentText(), selectedAfterRetick);
}

// An open connection is closed first so that the next attempt opens it on the new host.
void TestConnectionDialog::connectWritesHostIntoEveryConnection()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, so the test needs no fixed port and no outside
    // server.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SQLConnection &first = m_fixture->hub().SQLConnection1;
    first.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    first.setParam(QStringLiteral("Port"), QString::number(server.serverPort()));
    first.open();
    QVERIFY(first.connected());

    TForm9 d;
    d.applycommandline({QStringLiteral("/ip"), QStringLiteral("corpus.example.test")});
    d.show();
    QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
    QCOMPARE(d.result(), int(TForm9::mrOk));
    // Just the first connection was open, but the new host has to reach all three.
    for (SQLConnection *c : connections()) {
        QCOMPARE(c->param(QStringLiteral("HostName")), QStringLiteral("corpus.example.test"));
        QVERIFY2(!c->connected(), qPrintable(c->name()));
    }
}

void TestConnectionDialog::rememberedChoice_data()
{
    QTest::addColumn<int>("before"); // -1 nothing stored
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<int>("after");

    QTest::addRow("remembered, nothing stored") << -1 << true << true << 1;
    QTest::addRow("remembered, turned off") << 1 << true << false << 0;
    // The dialog opens ticked, the test unticks it, and the window uses false for this connection
    // while the stored 1 survives.
    QTest::addRow("not remembered, stored value kept") << 1 << false << false << 1;
    // The expected -1, not 0, shows that nothing was written at all.
    QTest::addRow("not remembered, nothing stored") << -1 << false << true << -1;
}

void TestConnectionDialog::rememberedChoice()
{
    QFETCH(int, before);
    QFETCH(bool, remember);
    QFETCH(bool, choice);
    QFETCH(int, after);
    TForm5 &w = m_fixture->window();
    store(m_ini, before);
    // Starts as the opposite of the choice, so the later comparison passes only if the dialog
    // wrote the field.
    w.tryhomenetwork = !choice;

    {
        // The block destroys this dialog before the stored value is read and the next dialog is
        // built.
        TForm9 d;
        d.show();
        QCOMPARE(d.AdvOfficeCheckBox2->isChecked(), before == 1);
        QVERIFY(d.AdvOfficeCheckBox3->isChecked()); // ticked by default
        // A click toggles, so it is made only when the box differs from the wanted choice: stored
        // 1 and choice false need one click.
        if (d.AdvOfficeCheckBox2->isChecked() != choice)
            d.AdvOfficeCheckBox2->click();
        if (!remember)
            d.AdvOfficeCheckBox3->click();
        QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
    }
    QCOMPARE(w.tryhomenetwork, choice); // used for this connection either way
    QCOMPARE(storedChoice(m_ini), after);

    // As at the next start of the program.
    TForm9 next;
    next.show();
    QCOMPARE(next.AdvOfficeCheckBox2->isChecked(), after == 1);
}

void TestConnectionDialog::disconnectStaysOpenNotConnected()
{
    TForm5 &w = m_fixture->window();
    // Set before the dialog is built, because the status decides which of the two layouts it
    // shows.
    w.ConnectionStatus = 2;
    TForm9 d;
    d.show();
    // Button 3 is Disconnect; 2 is Connect and 1 is Work Offline, as the rows of modalResults()
    // name them.
    QVERIFY(d.AdvGlowButton3->isVisible());
    QVERIFY(!d.AdvGlowButton2->isVisible());
    QVERIFY(d.AdvGlowButton1->isVisible());
    QVERIFY(!d.AdvGlowButton1->isEnabled());
    QVERIFY(!d.AdvComboBox1->isVisible());
    QVERIFY(!d.AdvOfficeCheckBox2->isVisible());

    QTest::mouseClick(d.AdvGlowButton3, Qt::LeftButton);
    // In status 4 a tick of the connection machine does nothing, so no second dialog is opened
    // while this one is still up.
    QCOMPARE(int(w.ConnectionStatus), 4);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), int(TForm9::mrNone));
    QVERIFY(!d.AdvGlowButton3->isVisible());
    QVERIFY(d.AdvGlowButton2->isVisible() && d.AdvGlowButton2->isEnabled());
    QVERIFY(d.AdvGlowButton1->isEnabled());
    // The casts give the braced list one element type, which the loop needs in order to deduce it.
    for (QWidget *c : {static_cast<QWidget *>(d.AdvOfficeCheckBox1), static_cast<QWidget *>(d.AdvComboBox1),
                       static_cast<QWidget *>(d.AdvOfficeCheckBox2), static_cast<QWidget *>(d.AdvOfficeCheckBox3)})
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
    for (SQLConnection *c : connections())
        QVERIFY(!c->connected());
}

void TestConnectionDialog::checkConnectionWhileLookupRuns_data()
{
    QTest::addColumn<int>("clearAt"); // the wait during which the lookup ends; 0 never
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("dialogShown");

    QTest::addRow("No stops") << 0 << QList<int>{kv::ui::No} << false;
    QTest::addRow("Yes, still busy, No") << 0 << QList<int>{kv::ui::Yes, kv::ui::No} << false;
    // The lookup ends during the first wait, but the question still follows. Yes then finds the
    // lookup gone and opens the dialog; in the next row No stops all the same.
    QTest::addRow("lookup ended, Yes") << 1 << QList<int>{kv::ui::Yes} << true;
    QTest::addRow("lookup ended, but No") << 1 << QList<int>{kv::ui::No} << false;
}

void TestConnectionDialog::checkConnectionWhileLookupRuns()
{
    QFETCH(int, clearAt);
    QFETCH(QList<int>, answers);
    QFETCH(bool, dialogShown);
    TForm5 &w = m_fixture->window();
    w.ConnectionStatus = 2;
    w.performinglookup = true;

    // The lookup ends at the clearAt-th wait (0: never).
    kv::system::ImmediateWaiter waiter;
    if (clearAt > 0)
        waiter.atWait(clearAt, [&w] { w.performinglookup = false; });
    // The waiter is a local object behind a global pointer. The pointer is cleared right after the
    // click, before the first check that could leave the function early.
    kv::system::setWaiter(&waiter);
    bool shown = false;
    {
        DialogScript script;
        for (int a : answers)
            script.expectMessage(QStringLiteral("Another lookup is currently being processed.  Try again?"),
                                 kv::ui::Button(a));
        if (dialogShown)
            script.expectDialog(QStringLiteral("Form9"), [&](QDialog *) {
                shown = true;
                // Cancelling starts no attempt, which is why the status is still 2 at the end.
                return int(TForm9::mrCancel);
            });
        w.ConnectionSettingsAdvGlowButtonClick();
        kv::system::setWaiter(nullptr);
        KV_CALL(kvtest::verifyprompts(script));
        const QList<DialogScript::Prompt> prompts = script.prompts();
        // Each row has at least one answer, so there is a first prompt to look at.
        QCOMPARE(prompts.first().defaultButton, kv::ui::No);
        QCOMPARE(prompts.first().type, kv::ui::MsgType::Confirmation);
    }
    QCOMPARE(shown, dialogShown);
    // One second of waiting before each question.
    QCOMPARE(waiter.waits().size(), answers.size());
    for (const auto &wait : waiter.waits())
        QCOMPARE(wait.ms, 1000);
    QCOMPARE(int(w.ConnectionStatus), 2);
}

// Both layouts at 96 dpi: every shown control gets the room it asks for, inside the window.
void TestConnectionDialog::layoutShowsEverythingUnclipped()
{
    TForm5 &w = m_fixture->window();
    // 5 gives the layout for choosing a server, 2 the one with Disconnect.
    for (const int status : {5, 2}) {
        w.ConnectionStatus = quint8(status);
        TForm9 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Kovaren V3.30"));
        QCOMPARE(d.minimumSize(), d.maximumSize()); // not resizable
        const QPixmap shot = d.grab();
        // A pixmap's size is in device pixels, so this equality also requires a device pixel ratio
        // of 1.
        QCOMPARE(shot.size(), d.size());
        // geometry() is relative to the parent, so only direct children can be compared with the
        // dialog's own rectangle. Controls that belong to the other layout are hidden and skipped.
        for (QWidget *c : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!c->isVisible())
                continue;
            QVERIFY2(d.rect().contains(c->geometry()), qPrintable(c->objectName()));
            // A widget without a hint reports -1 by -1, which any size satisfies.
            const QSize need = c->minimumSizeHint();
            QVERIFY2(c->width() >= need.width() && c->height() >= need.height(), qPrintable(c->objectName()));
        }
        // Pictures are written only when the variable names a directory; a failed save then fails
        // the test.
        const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(
                shot.save(QStringLiteral("%1/connectiondialog_%2.png")
                              .arg(dir, status == 2 ? QStringLiteral("connected") : QStringLiteral("notconnected"))));
    }
}

KV_WINDOW_TEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
