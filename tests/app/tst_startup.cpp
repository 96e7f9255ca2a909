// Start-up and shut-down of the real program, offscreen.

#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "system/waiter.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <utility>

using kv::dataset::DataSet;

// Starts and closes the whole program under test control and checks what a user would find. Most
// cases build a MainWindowFixture, which starts the program in this process with the given
// arguments, and then read the state of the window, the splash form and the data hub. The two
// cases that depend on how the program ends run a helper program as a child process and judge it
// by its output and exit code. Every case starts its own instance, so only the temporary directory
// is shared between them.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startsOnTheSearchPage();
    void connectingWaitsForTheEventLoop();
    void tipsAreShuffledAndTrimmed();
    void settingsFileArgument_data();
    void settingsFileArgument();
    void closingTwicePreparesOnce();
    void closingWithABlockedWorkerEndsPromptly();
    void workOfflineInTheRealDialogShowsTheWindow();

private:
    // Lives as long as the test object, so a settings file stays on disk while the window started
    // with its path is running.
    QTemporaryDir m_dir;
};

void TestStartup::startsOnTheSearchPage()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // The whole recorded list is compared, so the order counts and so does the repeat: the first
    // text has to appear exactly twice.
    QCOMPARE(Form6->shownTexts,
             QStringList({QStringLiteral("Initializing..."), QStringLiteral("Initializing..."),
                          QStringLiteral("Loading icons..."), QStringLiteral("Preparing main screen...")}));
    QVERIFY(!Form6->isVisible());
    // The splash is already hidden here, yet its labels hold the connection texts, neither of
    // which is in the list above.
    QCOMPARE(Form6->Label1->text(), QStringLiteral("Connecting..."));
    QCOMPARE(Form6->Label2->text(), QStringLiteral("Trying Kvo home network..."));

    QVERIFY(w.isVisible());
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(w.windowTitle(), QStringLiteral("Kovaren V3.30"));
    QCOMPARE(w.minimumSize(), QSize(800, 600));
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(w.allowmaintabchanges);
    // Without a server the program starts offline: history page, server-bound DIY tools off.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    QVERIFY(!w.DIYGetMIScoresAdvGlowButton->isEnabled());
    // The pointer is tested before it is used, and the table has to be open although it holds no
    // record yet.
    QVERIFY(w.SearchCacheClientDataSet && w.SearchCacheClientDataSet->isOpen());
    QCOMPARE(w.SearchCacheClientDataSet->fieldCount(), 34);
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), 0);
    QCOMPARE(f.hub().UserSettings.fieldCount(), 44);
    QCOMPARE(f.hub().UserSettings.recordCount(), 0);
    QCOMPARE(w.RankingMethodAdvSmoothComboBox1->currentIndex(), 2);
    QCOMPARE(w.RightSideRankingAdvSmoothComboBox2->count(), w.RankingMethodAdvSmoothComboBox1->count() + 1);
    QCOMPARE(w.RightSideRankingAdvSmoothComboBox2->itemText(0), QStringLiteral("Match left side"));

    for (QWidget *hidden : {w.TextInfoTab, w.PleaseWaitTab, w.ProgressTabAdvOfficePage, w.CorpusInfoTab})
        QVERIFY2(!w.MainOfficePager->isTabVisible(w.MainOfficePager->indexOf(hidden)),
                 qPrintable(hidden->objectName()));
    QVERIFY(w.DBHTMLabel2->html().contains(QLatin1String("<#CardCaption>")));
    QCOMPARE(w.DBHTMLabel3->html(), w.DBHTMLabel2->html());
    QCOMPARE(w.cardcolumntemplate1, w.DBHTMLabel2->html());
}

namespace {

// A slow machine: every wait that handles events, the splash's repaints among them, takes
// longer than the connection timer's interval.
class SlowStartWaiter : public kv::system::Waiter {
public:
    // Replaces the program-wide waiter for the lifetime of this object. The destructor sets null,
    // not an earlier waiter, so two of these must not overlap.
    SlowStartWaiter() { kv::system::setWaiter(this); }
    ~SlowStartWaiter() override { kv::system::setWaiter(nullptr); }
    // A request for 10 ms takes at least 160 ms, and events are still handled during the wait.
    void processEventsAndSleep(int ms) override { Waiter::processEventsAndSleep(ms + 150); }
};

} // namespace

// The connection state machine's first step comes from the event loop, after the whole
// start-up, however slow the start-up is.
void TestStartup::connectingWaitsForTheEventLoop()
{
    // The dialog handler copies this flag at the moment the dialog opens. A dialog opened from
    // within the start-up would copy false, and the check at the end would fail.
    bool startupDone = false;
    bool dialogAfterStartup = false;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), [&](QDialog *d) {
        dialogAfterStartup = startupDone;
        static_cast<TForm9 *>(d)->AdvGlowButton1Click();
        return int(TForm9::mrAbort);
    });
    // Optional, so that the fixture can be built inside the block that slows the waits and live on
    // after the normal waiter is back. It is declared after the script and so destroyed before it.
    std::optional<MainWindowFixture> f;
    {
        SlowStartWaiter slow;
        f.emplace(QStringList(), MainWindowFixture::Start::Scripted);
    }
    startupDone = true;
    QVERIFY(script.prompts().isEmpty());
    // Nothing since the end of the start-up has handled events, so the status is still 5 and the
    // window hidden. The wait below runs the event loop, which opens the dialog and lets the
    // handler answer it.
    QCOMPARE(Form5->ConnectionStatus, quint8(5));
    QVERIFY(!Form5->isVisible());
    KV_TRY_VERIFY(Form5->isVisible());
    QVERIFY(dialogAfterStartup);
    QCOMPARE(Form5->ConnectionStatus, quint8(255));
}

void TestStartup::tipsAreShuffledAndTrimmed()
{
    DataSet all;
    kv::dataset::loadBuiltinPacket(92, all);
    // The ids of the complete packet, used below to show that the trimmed table holds only tips
    // that came from it.
    QSet<int> packetIds;
    for (all.first(); !all.eof(); all.next())
        packetIds << all.fieldByName(QStringLiteral("idtips")).asInteger();

    QList<QList<int>> runs;
    for (int run = 0; run < 3; ++run) {
        MainWindowFixture f;
        DataSet &tips = f.hub().TipsClientDataSet;
        QCOMPARE(tips.recordCount(), 13);
        int topical = 0;
        QList<int> order;
        for (tips.first(); !tips.eof(); tips.next()) {
            const int id = tips.fieldByName(QStringLiteral("idtips")).asInteger();
            QVERIFY(packetIds.contains(id));
            order << id;
            if (!tips.fieldByName(QStringLiteral("topics")).asString().trimmed().isEmpty())
                ++topical;
        }
        // 10 tips with a topic leave 3 without one among the 13. Blanks alone do not count as a
        // topic.
        QCOMPARE(topical, 10);
        runs << order;
    }
    // 13 tips of 50 in random order: three equal runs would be a broken shuffle.
    QVERIFY(runs[0] != runs[1] || runs[1] != runs[2]);
}

void TestStartup::settingsFileArgument_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("dropField");
    QTest::addColumn<bool>("firstArgumentIp");
    QTest::addColumn<int>("expectedRows");
    QTest::addRow("valid file") << "good.KvoConf" << false << false << 1;
    // The extension is matched with its case, so this file has valid content and is still not
    // loaded.
    QTest::addRow("extension in other case") << "good.kvoconf" << false << false << 0;
    QTest::addRow("a listed field missing") << "short.KvoConf" << true << false << 0;
    // The path is then the second argument, and the same valid file gives no row.
    QTest::addRow("host argument first") << "good.KvoConf" << false << true << 0;
    QTest::addRow("not a packet") << "junk.KvoConf" << false << false << 0;
}

void TestStartup::settingsFileArgument()
{
    QFETCH(QString, fileName);
    QFETCH(bool, dropField);
    QFETCH(bool, firstArgumentIp);
    QFETCH(int, expectedRows);
    const QString path = m_dir.filePath(fileName);
    if (fileName.startsWith(QLatin1String("junk"))) {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a settings file");
    } else {
        DataSet settings;
        kv::dataset::loadBuiltinPacket(91, settings);
        QList<kv::dataset::FieldDef> defs = std::as_const(settings).fieldDefs();
        // Only the definition goes. The record written below does not use this field, so the two
        // kinds of file differ in structure alone.
        if (dropField)
            defs.removeIf([](const auto &d) { return d.name == QLatin1String("chart_font"); });
        for (auto &d : defs)
            d.properties.clear();
        DataSet file;
        file.fieldDefs() = defs;
        file.createDataSet();
        file.append();
        // One record is enough to tell the outcomes apart: the count is 1 when the file was loaded
        // and 0 when it was refused.
        file.fieldByName(QStringLiteral("limit_setting")).setInteger(300);
        file.post();
        file.saveToFile(path);
    }
    const QStringList args = firstArgumentIp ? QStringList{QStringLiteral("/ip"), path} : QStringList{path};
    MainWindowFixture f(args);
    QCOMPARE(f.hub().UserSettings.recordCount(), expectedRows);
    QVERIFY(f.window().isVisible());
}

void TestStartup::closingTwicePreparesOnce()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    DataSet &lines = f.hub().LeftLinesClientDataSet1;
    // Gives the table its fields, so that a line can be appended after the first close.
    kv::dataset::loadBuiltinPacket(94, lines);
    w.close();
    QVERIFY(w.applicationisclosing);
    QVERIFY(!w.CancelWordlistButton->isEnabled());
    // A second close must not run the closing steps again: they would empty the lines.
    lines.append();
    // Required fields need a value before the post; the others stay null.
    for (int i = 0; i < lines.fieldCount(); ++i)
        if (std::as_const(lines).fieldDefs()[i].required)
            lines.field(i).setInteger(0);
    lines.post();
    w.close();
    QCOMPARE(lines.recordCount(), 1);
}

void TestStartup::closingWithABlockedWorkerEndsPromptly()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    const QString path = QStringLiteral(KV_BLOCKEDWORKER_MAIN);
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not built")));
    program.start(path, {});
    QVERIFY(program.waitForStarted(kvtest::kEventWaitMs));
    QByteArray out;
    // Output can arrive in pieces, so it is collected until the word is complete. The loop also
    // ends when no more comes in time or the child has gone, and the check below tells the cases
    // apart.
    while (!out.contains("closing") && program.waitForReadyRead(kvtest::kEventWaitMs))
        out += program.readAllStandardOutput();
    QVERIFY2(out.contains("closing"), "the window never closed");
    QElapsedTimer clock;
    // Started only after the close was reported, so the child's start-up time does not count.
    clock.start();
    QVERIFY2(program.waitForFinished(kvtest::kEventWaitMs), "the program did not end");
    const qint64 afterClose = clock.elapsed();
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!errors.contains("Destroyed while thread") && !errors.contains("abort"), errors.constData());
    // The worker never returns, so ending at all shows the program did not wait for it; the
    // bound is loose because a loaded machine is slow to tear a process down.
    QVERIFY2(afterClose < 10000, qPrintable(QStringLiteral("%1 ms after the close").arg(afterClose)));
}

void TestStartup::workOfflineInTheRealDialogShowsTheWindow()
{
    // During start-up the connection dialog is the only window on screen; closing it must not
    // end the program before the main window shows.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    const QString path = QStringLiteral(KV_OFFLINESTART_MAIN);
    QVERIFY2(QFile::exists(path), qPrintable(path + QStringLiteral(" is not built")));
    program.start(path, {});
    QVERIFY(program.waitForStarted(kvtest::kEventWaitMs));
    QVERIFY2(program.waitForFinished(kvtest::kEventWaitMs), "the program did not end after its window was closed");
    // The exact comparison also fails if the window reports itself shown twice.
    QCOMPARE(program.readAllStandardOutput(), QByteArray("shown\n"));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

KV_WINDOW_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
