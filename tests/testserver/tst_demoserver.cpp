// The demo server tool: it serves a folder of texts on the two ports it prints, so that the
// program started with those ports finds a corpus on either of them.

#include "corpus.h"
#include "dataset/dataset.h"
#include "remote/httppost.h"
#include "waits.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::remote;

namespace {

// The "result" list of a call, or an empty list when the call failed.
QJsonArray call(quint16 port, const QString &method, const QJsonArray &inputs)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QStringLiteral("kvoread");
    s.password = QStringLiteral("kv301");
    s.answerTimeoutMs = kvtest::kEventWaitMs;
    // The method name goes into the path inside double quotes, written %22 because a raw quote is
    // not allowed in a URL.
    const QByteArray path = "/datasnap/rest/TServerMethods1/%22" + method.toUtf8() + "%22";
    const HttpAnswer answer =
        httpPost(s, path, QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), inputs}}).toJson());
    // Callers can index the empty list without harm: QJsonArray::at() gives an undefined value
    // past the end, which reads as an empty string and makes their comparison fail.
    if (answer.status != 200)
        return {};
    return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("result")).toArray();
}

// QVERIFY leaves the function with a plain return, so a helper that uses it must return void.
void writeText(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Starts the demo server on a folder and reads the two ports it prints; out keeps what it printed.
void startServer(QProcess &server, const QString &folder, QByteArray &out, quint16 &home, quint16 &offsite)
{
    // The ports come back through reference parameters because QVERIFY2 below needs a void
    // function.
    server.start(QStringLiteral(KV_DEMOSERVER), {folder});
    static const QRegularExpression portsLine(QStringLiteral("^KOVAREN_SERVER_PORTS=(\\d+),(\\d+)$"),
                                              QRegularExpression::MultilineOption);
    QRegularExpressionMatch ports;
    // Each try appends what has newly arrived and searches the whole text again, since the line
    // can come in pieces after other output. The inner parentheses keep the commas from splitting
    // the macro's argument. A process that has ended also stops the wait, so a failed start is
    // reported at once instead of after the full time.
    KV_TRY_VERIFY(
        (out += server.readAllStandardOutput(), ports = portsLine.match(QString::fromUtf8(out)), ports.hasMatch()) ||
        server.state() == QProcess::NotRunning);
    // Either way out of the wait leads here; without a match the failure message shows what the
    // server printed on both channels.
    QVERIFY2(ports.hasMatch(), out + server.readAllStandardError());
    home = ports.captured(1).toUShort();
    offsite = ports.captured(2).toUShort();
}

} // namespace

// Every test run starts its own server process, so no state passes from one to the next. The _data
// slots supply the rows for the slot of the same name.
class TestDemoServer : public QObject {
    Q_OBJECT

private slots:
    void servesOnBothPorts_data()
    {
        // The word must occur in the folder served, and db must be the name the server gives that
        // corpus: the built-in folder and a folder of plain texts have different ones.
        QTest::addColumn<bool>("flat");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("word");
        QTest::addRow("the tests' corpus") << false << QStringLiteral("db:kvosample") << QStringLiteral("harbour");
        QTest::addRow("a folder of plain texts") << true << QStringLiteral("db:demo") << QStringLiteral("jury");
    }
    void servesOnBothPorts()
    {
        QFETCH(bool, flat);
        QFETCH(QString, db);
        QFETCH(QString, word);
        // Declared before server, so it is destroyed after it and the folder outlives the process
        // that reads it.
        QTemporaryDir tmp;
        QString folder = kvtest::Corpus::builtinFolder();
        if (flat) {
            folder = tmp.filePath(QStringLiteral("texts"));
            QVERIFY(QDir().mkpath(folder));
            // Not Brown's names: one category of all the texts (servesBrownTextsByGenre has Brown's).
            writeText(folder + QStringLiteral("/verdict.txt"), "The jury said it did find evidence.\n");
            writeText(folder + QStringLiteral("/after.txt"), "Nothing else was said.\n");
        }
        QProcess server;
        QByteArray out;
        quint16 home = 0;
        quint16 offsite = 0;
        startServer(server, folder, out, home, offsite);
        // A failed check in startServer returns only from that function, so the test has to stop
        // here itself. The QProcess destructor then kills a server that is still running.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(out.contains(flat ? "2 texts" : " texts"), out.constData());

        QVERIFY(home != offsite);
        // Both ports get the same calls, so a port that listens but has no corpus behind it fails
        // on the second one.
        for (const quint16 port : {home, offsite}) {
            QCOMPARE(call(port, QStringLiteral("echoserver2"), {}).at(0).toString(), QStringLiteral("3.30.1"));
            const QJsonArray check = call(port, QStringLiteral("checklexiconforseveralwords4L"),
                                          {3301, db, db, word, QString(), word, QString(), 0, 0});
            QCOMPARE(check.at(0).toString(), word);                             // leftnodestring
            QVERIFY2(check.at(2).toString().startsWith(QStringLiteral("idn:")), // leftmatch
                     qPrintable(check.at(2).toString()));
        }
        // Waiting after the kill lets the process end before the objects go out of scope.
        server.kill();
        QVERIFY(server.waitForFinished(kvtest::kEventWaitMs));
    }

    // Brown's texts right in the folder are served in Brown's categories, by the genre letter of
    // their names.
    void servesBrownTextsByGenre()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath(QStringLiteral("brown-text"));
        QVERIFY(QDir().mkpath(folder));
        writeText(folder + QStringLiteral("/ca01.txt"), "The jury said it did find evidence.\n"); // 7 words
        writeText(folder + QStringLiteral("/cb01.txt"), "Nothing else was said.\n");              // 4
        writeText(folder + QStringLiteral("/cl01.txt"), "The detective waited.\n");               // 3
        writeText(folder + QStringLiteral("/cn01.txt"), "They rode west at dawn.\n");             // 5
        QProcess server;
        QByteArray out;
        quint16 home = 0;
        quint16 offsite = 0;
        startServer(server, folder, out, home, offsite);
        if (QTest::currentTestFailed())
            return;

        // Only the offsite port is asked, as servesOnBothPorts already covers the two alike.
        const QJsonArray startup = call(offsite, QStringLiteral("getstartupdata2"), {3301, QString(), false});
        // The third result is the category table, a binary packet sent as base64 text within the
        // JSON.
        kv::dataset::DataSet categories;
        categories.setData(QByteArray::fromBase64(startup.at(2).toString().toLatin1()));
        // id, name, words, whole per cent of the 19 words
        const QList<QVariantList> expected{{1, QStringLiteral("Press: reportage"), 7, 37},
                                           {2, QStringLiteral("Press: editorial"), 4, 21},
                                           {11, QStringLiteral("Mystery and adventure"), 8, 42}};
        // The cl and cn texts fall into one category, so its 3 + 5 words make 8, and 8 of 19 is
        // 42.1, rounded to 42. The other shares are 36.8 and 21.05, sent as 37 and 21.
        QList<QVariantList> rows;
        for (categories.first(); !categories.eof(); categories.next()) {
            rows.append({categories.fieldByName(QStringLiteral("idcb_text_categories")).asInteger(),
                         categories.fieldByName(QStringLiteral("cb_category")).asString(),
                         categories.fieldByName(QStringLiteral("cb_token_count")).asInteger(),
                         categories.fieldByName(QStringLiteral("cb_overall_proportion")).asInteger()});
        }
        // Comparing whole lists also checks the order of the categories and that those without
        // texts are not sent.
        QCOMPARE(rows, expected);
        server.kill();
        QVERIFY(server.waitForFinished(kvtest::kEventWaitMs));
    }

    // The two refusals have different exit codes: 1 for a folder that is not there, 2 for a wrong
    // number of arguments.
    void refusesWhatItCannotServe_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addRow("missing folder") << QStringList{QStringLiteral("/nonexistent/texts")} << 1
                                        << QStringLiteral("Corpus folder not found: /nonexistent/texts");
        QTest::addRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2
                                     << QStringLiteral("Usage: kvdemoserver");
    }
    void refusesWhatItCannotServe()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QProcess server;
        server.start(QStringLiteral(KV_DEMOSERVER), arguments);
        // The tool has to exit by itself here; one that went on serving would fail this wait.
        QVERIFY(server.waitForFinished(kvtest::kEventWaitMs));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), exitCode);
        const QString err = QString::fromUtf8(server.readAllStandardError());
        // Tested with contains, so the tool may print more around the message, such as the rest of
        // the usage text.
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
