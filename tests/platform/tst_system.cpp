/*
 * Checks that guarded calls turn exceptions into reports, that waits and polls go through a waiter
 * that can be replaced, that settings survive a round trip through an INI file and that only web
 * addresses are accepted as links. The error reporter, the waiter and the override file are shared
 * by the whole process, so tests install their own and cleanup() takes them away again. With the
 * immediate waiter a poll of a minute takes no real time, and its recorded waits are compared with
 * the expected list. The settings tests work in temporary folders of their own.
 */
#include "system/guard.h"
#include "system/settingsstore.h"
#include "system/waiter.h"
#include "system/weblinks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using kv::system::ImmediateWaiter;
using kv::system::SettingsStore;

namespace {

// Taken from the program's constants and not typed anew. boolRoundTrip spells out the path that
// they must give in the file.
const QString kKey = QString::fromLatin1(kv::system::kKovarenKey);
const QString kValue = QString::fromLatin1(kv::system::kTryHomeNetworkValue);

// The flag is true in the waits that pollUntil makes. pollHandlesEvents shows that queued calls
// run during them.
QList<ImmediateWaiter::Wait> eventWaits(QList<int> ms)
{
    QList<ImmediateWaiter::Wait> waits;
    for (int m : ms)
        waits.append({m, true});
    return waits;
}

} // namespace

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failure. The
    // reporters and waiters installed refer to locals of a test, so they must not stay in place
    // for the next one.
    void cleanup()
    {
        kv::system::setErrorReporter({});
        kv::system::setWaiter(nullptr);
        SettingsStore::setOverrideFile({});
    }

    // --- guard

    void guardReportsAndSwallows_data()
    {
        // 0 throws nothing, 1 throws a std::runtime_error and 2 throws an int, which has no text
        // to report.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("reports");
        QTest::addRow("no exception") << 0 << QStringList{};
        QTest::addRow("std exception") << 1 << QStringList{QStringLiteral("OK button: disk full")};
        QTest::addRow("anything else") << 2 << QStringList{QStringLiteral("OK button: unknown exception")};
    }

    void guardReportsAndSwallows()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, reports);
        QStringList seen;
        kv::system::setErrorReporter([&](const QString &m) { seen << m; });
        bool ran = false;
        // The body runs before guarded returns. A report is the name given here, a colon and the
        // text of the exception.
        kv::system::guarded("OK button", [&] {
            ran = true;
            if (kind == 1)
                throw std::runtime_error("disk full");
            if (kind == 2)
                throw 3;
        });
        QVERIFY(ran);
        QCOMPARE(seen, reports);
    }

    // A failure caught by a caller of its own is reported as the guard would and its text handed back.
    void reportfailureReportsAndGivesTheText()
    {
        QStringList seen;
        kv::system::setErrorReporter([&](const QString &m) { seen << m; });
        QString text;
        try {
            throw std::runtime_error("disk full");
        } catch (...) {
            // std::current_exception gives the exception only while it is being handled, so the
            // call has to stand inside the catch block.
            text = kv::system::reportfailure("Get Clusters", std::current_exception());
        }
        QCOMPARE(text, QStringLiteral("disk full"));
        QCOMPARE(seen, QStringList{QStringLiteral("Get Clusters: disk full")});
    }

    void defaultReporterWarns()
    {
        // The expected message is announced before the call. It fails the test if the warning does
        // not come with exactly this text.
        QTest::ignoreMessage(QtWarningMsg, "tick: bad state");
        kv::system::guarded("tick", [] { throw std::logic_error("bad state"); });
    }

    // The window tests put a reporter of their own behind the one a test installs for a while.
    void emptyReporterRestoresTheDefault()
    {
        QStringList defaults, own;
        kv::system::setDefaultErrorReporter([&](const QString &m) { defaults << m; });
        // cleanup() does not reset the default reporter, and this one refers to a local list. The
        // scope guard takes it away even when a check below returns early.
        auto restore = qScopeGuard([] { kv::system::setDefaultErrorReporter({}); });
        kv::system::setErrorReporter([&](const QString &m) { own << m; });
        kv::system::guarded("first", [] { throw std::runtime_error("disk full"); });
        // An empty reporter falls back to the default one set above, so the second failure goes to
        // the other list.
        kv::system::setErrorReporter({});
        kv::system::guarded("second", [] { throw std::runtime_error("disk full"); });
        QCOMPARE(own, QStringList{QStringLiteral("first: disk full")});
        QCOMPARE(defaults, QStringList{QStringLiteral("second: disk full")});
    }

    void guardedSlotTakesTheArgumentsItWants()
    {
        QStringList seen;
        kv::system::setErrorReporter([&](const QString &m) { seen << m; });
        QObject sender;
        QString received;
        // The signal carries the new name. This slot takes it, while the next one takes nothing
        // and is connected to the same signal all the same.
        connect(&sender, &QObject::objectNameChanged, this, kv::system::guard("rename", [&](const QString &name) {
            received = name;
            throw std::runtime_error("refused");
        }));
        connect(&sender, &QObject::objectNameChanged, this, kv::system::guard("no arguments", [] { throw 1; }));
        // Both connections are direct, so both slots have run when this returns, in the order of
        // connecting. The exception of the first must not keep the second from running.
        sender.setObjectName("Form5");
        QCOMPARE(received, QString(QStringLiteral("Form5")));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("rename: refused"), QStringLiteral("no arguments: unknown exception")}));
    }

    // --- waiter

    void pollUntil_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("trueAtLook"); // the first look is 0; -1: never
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("waits");
        QTest::addRow("true at once") << 500 << 60000 << 0 << true << QList<int>{};
        // Looks 0, 1 and 2 fail and look 3 succeeds, with a wait between each two: three waits.
        QTest::addRow("true at the third look after the first")
            << 500 << 60000 << 3 << true << QList<int>{500, 500, 500};
        QTest::addRow("never: 120 waits of 500 ms") << 500 << 60000 << -1 << false << QList<int>(120, 500);
        // The last wait is cut to what is left: 250 less 100 less 100 gives 50.
        QTest::addRow("limit not a multiple of the interval") << 100 << 250 << -1 << false << QList<int>{100, 100, 50};
        // A negative limit never ends the poll, so only the condition can.
        QTest::addRow("no limit") << 100 << -1 << 7 << true << QList<int>(7, 100);
        // With no time allowed the condition is still looked at once.
        QTest::addRow("limit 0: one look only") << 100 << 0 << -1 << false << QList<int>{};
    }

    void pollUntil()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, maxMs);
        QFETCH(int, trueAtLook);
        QFETCH(bool, result);
        QFETCH(QList<int>, waits);

        ImmediateWaiter waiter;
        kv::system::setWaiter(&waiter);
        int looks = 0;
        // The count is compared before it is raised, so the first look is number 0 and -1 is never
        // met. The namespace is needed because the bare name finds this slot.
        const bool got = kv::system::pollUntil([&] { return looks++ == trueAtLook; }, intervalMs, maxMs);
        QCOMPARE(got, result);
        QCOMPARE(waiter.waits(), eventWaits(waits));
        qint64 total = 0;
        for (int w : waits)
            total += w;
        QCOMPARE(waiter.elapsed(), total);
    }

    // A step set for the second wait runs once, right after it, whichever kind of wait it is; the
    // immediate waiter only records the waits, so no real time passes.
    void stepRunsAtItsWait()
    {
        ImmediateWaiter waiter;
        kv::system::setWaiter(&waiter);
        QList<int> seenAt;
        // Waits are counted from 1. The step sees two waits recorded, so a wait is entered in the
        // list before its step runs.
        waiter.atWait(2, [&] { seenAt << int(waiter.waits().size()); });
        kv::system::waiter().sleep(1000);
        QVERIFY(seenAt.isEmpty());
        kv::system::waiter().processEventsAndSleep(500);
        kv::system::waiter().sleep(1000);
        QCOMPARE(seenAt, QList<int>{2});
    }

    // A flag cleared by a queued call (as a worker's last step does) ends the poll.
    void pollHandlesEvents()
    {
        ImmediateWaiter waiter;
        kv::system::setWaiter(&waiter);
        bool busy = true;
        // A queued call runs only when events are handled. The first look finds the flag set, the
        // first wait clears it and the second look ends the poll, which leaves one wait.
        QMetaObject::invokeMethod(
            this, [&] { busy = false; }, Qt::QueuedConnection);
        QVERIFY(kv::system::pollUntil([&] { return !busy; }, 500, 60000));
        QCOMPARE(waiter.waits(), eventWaits({500}));
    }

    void realWaiterWaits()
    {
        ImmediateWaiter fake;
        kv::system::setWaiter(&fake);
        QCOMPARE(&kv::system::waiter(), static_cast<kv::system::Waiter *>(&fake));
        // A null waiter brings back the real one, which the timings below need.
        kv::system::setWaiter(nullptr);
        QVERIFY(&kv::system::waiter() != &fake);

        bool handled = false;
        QMetaObject::invokeMethod(
            this, [&] { handled = true; }, Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        // The plain sleep must leave the queued call waiting, and the wait below, which handles
        // events, must run it. The order matters: after the other kind nothing would be left in
        // the queue.
        kv::system::waiter().sleep(20);
        QVERIFY(clock.elapsed() >= 20);
        QVERIFY(!handled);
        clock.restart();
        kv::system::waiter().processEventsAndSleep(30);
        QVERIFY(clock.elapsed() >= 30);
        QVERIFY(handled);
    }

    // --- settings store

    void boolRoundTrip_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("stored");
        QTest::addRow("true") << true << "1";
        QTest::addRow("false") << false << "0";
    }

    void boolRoundTrip()
    {
        QFETCH(bool, value);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("kovaren.ini"));
        {
            SettingsStore store(file);
            QVERIFY(store.writeBool(kKey, kValue, value));
        }
        // Kept as the integer the registry held, under the registry's key and value names.
        QSettings raw(file, QSettings::IniFormat);
        // QSettings separates levels with a slash, so the parts of the registry key become groups
        // and the value name comes last.
        QCOMPARE(raw.value("SOFTWARE/Kovaren/TryHomeNetwork").toString(), stored);

        SettingsStore store(file);
        // Starts as the opposite of what is expected, so a read that left it untouched would be
        // noticed.
        bool out = !value;
        QVERIFY(store.readBool(kKey, kValue, out));
        QCOMPARE(out, value);
    }

    void unreadableValueLeavesOutAlone_data()
    {
        // A null text means that no file is made, which is not the same as an empty one.
        QTest::addColumn<QString>("content");
        QTest::addRow("no file") << QString();
        QTest::addRow("other value only") << "[SOFTWARE]\nKovaren\\Other=1\n";
        QTest::addRow("not an integer") << "[SOFTWARE]\nKovaren\\TryHomeNetwork=maybe\n";
        QTest::addRow("empty") << "[SOFTWARE]\nKovaren\\TryHomeNetwork=\n";
    }

    void unreadableValueLeavesOutAlone()
    {
        QFETCH(QString, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kovaren.ini"));
        if (!content.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        SettingsStore store(file);
        // A failed read must leave the caller's value as it was, so a default put in beforehand
        // holds.
        bool out = true;
        QVERIFY(!store.readBool(kKey, kValue, out));
        QVERIFY(out);
    }

    void removeKeyTakesItsValuesOnly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kovaren.ini"));
        SettingsStore store(file);
        QVERIFY(store.writeBool(kKey, kValue, true));
        QVERIFY(store.writeBool(kKey, QStringLiteral("Other"), true));
        // The same value name under another key, to show that removal goes by the key.
        QVERIFY(store.writeBool(QStringLiteral("SOFTWARE\\Elsewhere"), kValue, true));
        QVERIFY(store.removeKey(kKey));

        // A second store on the same file, so the check does not rest on what the first one holds
        // in memory.
        SettingsStore reread(file);
        bool out = false;
        QVERIFY(!reread.readBool(kKey, kValue, out));
        QVERIFY(!reread.readBool(kKey, QStringLiteral("Other"), out));
        QVERIFY(reread.readBool(QStringLiteral("SOFTWARE\\Elsewhere"), kValue, out));
        QVERIFY(out);
        // Removing a key that is not there is not an error.
        QVERIFY(reread.removeKey(kKey));
    }

    void overrideFileRedirectsDefaultStore()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("redirected.ini"));
        SettingsStore::setOverrideFile(file);
        {
            // Built without a path, so it must go to the override file. The file is then read back
            // through a store that names it outright.
            SettingsStore store;
            QVERIFY(store.writeBool(kKey, kValue, true));
        }
        bool out = false;
        QVERIFY(SettingsStore(file).readBool(kKey, kValue, out));
        QVERIFY(out);
    }

    void unwritableFileIsReported()
    {
        QTemporaryDir dir;
        // An ordinary file stands where the path needs a folder, so the settings file cannot be
        // made, whatever rights the user running the test has.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsStore store(dir.filePath(QStringLiteral("not-a-folder/kovaren.ini")));
        QVERIFY(!store.writeBool(kKey, kValue, true));
    }

    // --- web links: only a web page leaves the program

    void webaddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::addRow("https") << "https://corpora.example.org/kvo?x=1"
                               << "https://corpora.example.org/kvo?x=1";
        // Blanks at the ends are dropped and the one inside is encoded as %20.
        QTest::addRow("http, blanks around") << " http://example.org/a b "
                                             << "http://example.org/a%20b";
        // A leading www is enough to have http put in front. A bare host without it, as in the
        // last row, is refused.
        QTest::addRow("bare www") << "www.example.org/texts"
                                  << "http://www.example.org/texts";
        QTest::addRow("upper-case scheme") << "HTTPS://Example.org"
                                           << "https://example.org";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("file") << "file:///etc/passwd"
                              << "";
        QTest::addRow("program") << "/usr/bin/xterm"
                                 << "";
        QTest::addRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::addRow("mail") << "mailto:a@example.org"
                              << "";
        QTest::addRow("scheme without host") << "http:///etc/passwd"
                                             << "";
        QTest::addRow("bare host") << "example.org"
                                   << "";
    }
    void webaddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const QUrl got = kv::system::webaddress(text);
        // A refusal comes back as an invalid URL and is turned into an empty string here, to match
        // the empty column of the table.
        QCOMPARE(got.isValid() ? QString::fromLatin1(got.toEncoded()) : QString(), url);
    }
};

// Makes a QCoreApplication without a GUI. That is enough for the queued calls and needs no
// display.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
