// The connection's small controls on the main window: the corpus access codes of the
// special-access page, forgetting the stored home-network choice and the web-site button.

#include "checks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientIcons.h"
#include "system/settingsstore.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Works the controls of real main windows by clicking their buttons, then compares the window's
// fields, the memo and the stored settings with what is expected. The window tests build their own
// MainWindowFixture, while the settings file and the server ports are redirected once, in
// initTestCase(), before the first window exists. Dialogs are answered by a DialogScript: the
// expected prompts are queued before the action that opens them, and verifyprompts() checks them
// afterwards. The stored home-network choice outlives a window, so its test removes the key first
// and then follows the value from one start to the next.
const QString kKey = QString::fromLatin1(kv::system::kKovarenKey);
const QString kValue = QString::fromLatin1(kv::system::kTryHomeNetworkValue);

// Binds to port 0 to get a number from the system; the socket closes on return, so nothing listens
// there when the number is used. Returns 0 if listening fails.
quint16 freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// -1: nothing stored; else 0 or 1.
int storedChoice()
{
    bool v = false;
    // readBool() reports whether a value was found and puts it in v. The condition is evaluated
    // before int(v), so v is already filled when it is read.
    return kv::system::SettingsStore().readBool(kKey, kValue, v) ? int(v) : -1;
}

} // namespace

class TestOnlineStatus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void leadingdigits_data();
    void leadingdigits();
    void okTakesCodes_data();
    void okTakesCodes();
    void clearEmptiesMemoOnly();
    void loadFillsMemo_data();
    void loadFillsMemo();
    void homeNetworkRememberedAndCleared();
    void websiteButtonOnEveryPage_data();
    void websiteButtonOnEveryPage();

private:
    // Holds settings.ini and codes.txt, and is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestOnlineStatus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // From here on the stored choice is read and written in the temporary directory.
    kv::system::SettingsStore::setOverrideFile(m_dir.filePath(QStringLiteral("settings.ini")));
    // No server listens here: a connection attempt fails at once instead of leaving the machine.
    const quint16 home = freePort(), offsite = freePort();
    // The first socket is closed before the second is opened, so the system could hand out the
    // same number twice.
    QVERIFY(home && offsite && home != offsite);
    // Home port first, then the off-site one, separated by a comma. It has to be set before a
    // window asks for a port.
    qputenv("KOVAREN_SERVER_PORTS", QByteArray::number(home) + ',' + QByteArray::number(offsite));
}

void TestOnlineStatus::cleanupTestCase()
{
    kv::system::SettingsStore::setOverrideFile({});
}

// The rule is the unbroken run of digits at the very start: "815 staff" gives 815, while " 12"
// gives nothing because a blank comes first.
void TestOnlineStatus::leadingdigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::addRow("digits only") << "4711"
                                 << "4711";
    QTest::addRow("digits then text") << "815 staff"
                                      << "815";
    QTest::addRow("single digit") << "7"
                                  << "7";
    QTest::addRow("letters first") << "a12"
                                   << "";
    QTest::addRow("blank first") << " 12"
                                 << "";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("two codes") << "12,34"
                               << "12";
    // U+0663 is a digit to Unicode, and QChar::isDigit() would accept it; only 0 to 9 may count.
    QTest::addRow("other script digit") << QStringLiteral("\u0663") << "";
}

void TestOnlineStatus::leadingdigits()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QCOMPARE(TForm5::leadingdigits(text), digits);
}

void TestOnlineStatus::okTakesCodes_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("codes");
    QStringList many;
    // Gives 101 to 125; the first twenty, 101 to 120, are what may be taken.
    for (int i = 1; i <= 25; ++i)
        many.append(QString::number(100 + i));
    QStringList first20 = many.mid(0, 20);

    // Each line supplies its leading digits: 4711, then 815 from "815 staff only"; "abc" has none
    // and leaves no empty entry between the commas.
    QTest::addRow("mixed lines") << "4711\n815 staff only\nabc\n"
                                 << "4711,815";
    QTest::addRow("single digit") << "5"
                                  << "5";
    QTest::addRow("25 codes") << many.join(u'\n') << first20.join(u',');
    // Lines without a code do not use up the limit of 20: after "x" and a blank line, 101 to 120
    // are still all taken.
    QTest::addRow("20 codes after skipped lines") << QStringLiteral("x\n\n") + many.join(u'\n') << first20.join(u',');
    QTest::addRow("two on a line") << "12,34"
                                   << "12";
    QTest::addRow("empty memo replaces old codes") << ""
                                                   << "";
}

void TestOnlineStatus::okTakesCodes()
{
    QFETCH(QString, memo);
    QFETCH(QString, codes);
    MainWindowFixture f;
    TForm5 &w = f.window();
    // An old value that must disappear, which shows that the click replaces the codes instead of
    // adding to them.
    w.corpusaccesscodes = QStringLiteral("999");
    w.Memo1->setPlainText(memo);
    w.AdvGlowButton12->click();
    QCOMPARE(w.corpusaccesscodes, codes);
    QCOMPARE(w.Memo1->toPlainText(), memo);
}

// AdvGlowButton22 empties just the memo; the codes taken by the earlier click on AdvGlowButton12
// stay in force.
void TestOnlineStatus::clearEmptiesMemoOnly()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.Memo1->setPlainText(QStringLiteral("4711\n815"));
    w.AdvGlowButton12->click();
    w.AdvGlowButton22->click();
    QVERIFY(w.Memo1->toPlainText().isEmpty());
    QCOMPARE(w.corpusaccesscodes, QStringLiteral("4711,815"));
}

void TestOnlineStatus::loadFillsMemo_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("memo");
    QTest::addRow("text file") << true << "4711\n815 staff";
    // The memo is preset to "kept", so a failed load must leave that text standing.
    QTest::addRow("missing file") << false << "kept";
}

void TestOnlineStatus::loadFillsMemo()
{
    QFETCH(bool, readable);
    QFETCH(QString, memo);
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.Memo1->setPlainText(QStringLiteral("kept"));
    const QString path = m_dir.filePath(readable ? QStringLiteral("codes.txt") : QStringLiteral("gone.txt"));
    if (readable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4711\n815 staff\n");
    }

    kv::ui::DialogScript script;
    // Answers the file dialog in place of a user. The lambda holds references to path and this
    // object, so both have to live until the click below has returned.
    script.expectDialog(QStringLiteral("OpenDialog1"), [&](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        dialog->setDirectory(m_dir.path());
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    });
    // Queued after the file dialog because the message follows the choice of a file that is not
    // there.
    if (!readable)
        script.expectMessage(QStringLiteral("Could not open the file."), kv::ui::Ok);
    w.AdvGlowButton24->click();
    KV_CALL(kvtest::verifyprompts(script));
    // Trimmed because the file ends in a line break that the expected text lacks.
    QCOMPARE(w.Memo1->toPlainText().trimmed(), memo);
    if (!readable) {
        const kv::ui::DialogScript::Prompt p = script.prompts().last();
        QCOMPARE(p.caption, QStringLiteral("Error"));
        QCOMPARE(p.buttons, kv::ui::Buttons(kv::ui::Ok));
    }
}

// Four connection dialogs appear in all, and shownTicked records the box in each: unticked with
// nothing stored, ticked again after the failed attempt, ticked on a fresh start, and unticked
// once the choice is cleared.
void TestOnlineStatus::homeNetworkRememberedAndCleared()
{
    QVERIFY(kv::system::SettingsStore().removeKey(kKey));
    QList<bool> shownTicked;
    const auto tickAndConnect = [&](QDialog *d) {
        auto *form = static_cast<TForm9 *>(d);
        d->show();
        shownTicked.append(form->AdvOfficeCheckBox2->isChecked());
        // Aims at this machine, where neither configured port has a listener, so the attempt
        // fails.
        form->applycommandline({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")});
        form->AdvOfficeCheckBox2->setChecked(true);
        form->AdvOfficeCheckBox3->setChecked(true);
        form->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    };
    // Leaves the dialog without connecting and without touching the box, so it records the choice
    // but does not alter it.
    const auto offline = [&](QDialog *d) {
        d->show();
        shownTicked.append(static_cast<TForm9 *>(d)->AdvOfficeCheckBox2->isChecked());
        static_cast<TForm9 *>(d)->AdvGlowButton1Click();
        return int(TForm9::mrAbort);
    };

    {
        // The inner block destroys the first window and its script before the second start.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), tickAndConnect);
        script.expectMessage(QStringLiteral("Unable to connect to the server."), kv::ui::Ok);
        script.expectDialog(QStringLiteral("Form9"), offline);
        MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
        KV_TRY_VERIFY(Form5->isVisible());
        KV_CALL(kvtest::verifyprompts(script));
    }
    // The choice is kept although the connection attempt itself failed.
    QCOMPARE(storedChoice(), 1);

    // A fresh start reads the choice back; clearing it leaves the next dialog unticked.
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), offline);
    MainWindowFixture f({}, MainWindowFixture::Start::Scripted);
    KV_TRY_VERIFY(Form5->isVisible());
    TForm5 &w = f.window();
    w.ButtonItem13->click();
    QCOMPARE(storedChoice(), -1);
    // Added to the script already in use, whose first expectation was used up by the start.
    script.expectDialog(QStringLiteral("Form9"), offline);
    w.showconnectiondialog();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(shownTicked, (QList<bool>{false, true, true, false}));
}

void TestOnlineStatus::websiteButtonOnEveryPage_data()
{
    QTest::addColumn<QString>("news"); // empty: the window as it starts, never connected
    QTest::addColumn<int>("image");
    QTest::addRow("never connected") << "" << 10;
    QTest::addRow("news alert") << "Maintenance on Friday." << 11;
}

// A news alert must be seen wherever the user is: the button sits beside the main pager's tabs,
// with its picture from the start.
void TestOnlineStatus::websiteButtonOnEveryPage()
{
    QFETCH(QString, news);
    QFETCH(int, image);
    MainWindowFixture f;
    TForm5 &w = f.window();
    if (!news.isEmpty())
        w.setnewsalert(news);
    QPushButton *site = w.AdvGlowButton10;
    // 50 wide; as high as the window's height class makes the corner buttons.
    QCOMPARE(site->width(), 50);
    QCOMPARE(site->height(), w.AdvGlowButton1->height());
    QVERIFY(site->height() == 50 || site->height() == 45);
    QVERIFY(site->text().isEmpty());
    QVERIFY(!site->toolTip().isEmpty());
    // QIcon has no comparison, so both icons are rendered at 32 pixels and compared as images.
    QCOMPARE(site->icon().pixmap(32).toImage(), Form7->GeneralMessageIconImageList1.icon(image).pixmap(32).toImage());
    kv::ui::Pager *pager = w.MainOfficePager;
    int pages = 0;
    for (int i = 0; i < pager->pageCount(); ++i) {
        if (!pager->isTabVisible(i))
            continue;
        // Set anew before each switch, so the pager is not held back by a request state.
        w.allowmaintabchanges = true;
        if (!pager->setActivePageIndex(i))
            continue; // a page that refuses to open offline
        ++pages;
        QVERIFY2(site->isVisible(), qPrintable(pager->tabCaption(i)));
        // Were the button a child of a page, it would vanish with that page.
        QVERIFY(!pager->page(i)->isAncestorOf(site));
        // At the right end of the tab row, clear of the tabs.
        const QRect tabs = pager->tabBar()->tabRect(pager->tabBar()->count() - 1);
        // Both positions are converted to the pager's coordinates, since the button and the tab
        // bar each have their own.
        QVERIFY(site->mapTo(pager, QPoint(0, 0)).x() >= pager->tabBar()->mapTo(pager, tabs.topRight()).x());
    }
    // Guards the loop itself: with every page skipped, none of the checks above would have run.
    QVERIFY(pages >= 5);
}

KV_WINDOW_TEST_MAIN(TestOnlineStatus)
#include "tst_onlinestatus.moc"
