// The generated proxy against a raw loopback server: every method's inputs on the wire, its
// outputs and result at the right ordinals, command reuse, and the failure paths.

#include "KovarenDataSnapClientClasses.h"
#include "fakeserver.h"
#include "remote/sqlconnection.h"
#include "servermethodcatalogue.h"
#include "servermethodsinvoke.h"
#include "waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

using kv::remote::DataType;
using kv::remote::ParameterDirection;
using kv::remote::RemoteError;
using kvtest::FakeServer;
using kvtest::RawCall;
using kvtest::RawReply;

namespace {

// Distinct values per ordinal, so that a value at the wrong place shows.
QVariant inputValue(DataType t, int k)
{
    // The sign alternates with the ordinal, so both signs cross the wire: k = 1 gives -101 and k =
    // 2 gives 102.
    switch (t) {
    case DataType::Int32:
        return QVariant::fromValue<qint32>(k % 2 ? -(100 + k) : 100 + k);
    case DataType::WideString:
        // The text goes beyond ASCII, and the euro sign beyond Latin-1, so a wrong text encoding
        // on the way to the server changes the value.
        return QStringLiteral("in%1 \u00fc\u20ac").arg(k);
    case DataType::Boolean:
        return k % 2 == 1;
    case DataType::Packet:
        // The explicit length of 4 is needed because the first byte is zero; without it QByteArray
        // would stop there and lose the rest.
        return QByteArray("\x00\xffpk", 4) + QByteArray::number(k);
    }
    return {};
}

QVariant outputValue(DataType t, int k)
{
    // Each value differs from inputValue() at the same ordinal, so an input echoed back as an
    // output shows: at k = 3 the integers are -103 and 7003, and the Booleans true and false.
    switch (t) {
    case DataType::Int32:
        return QVariant::fromValue<qint32>(7000 + k);
    case DataType::WideString:
        return QStringLiteral("out%1 \u00f1").arg(k);
    case DataType::Boolean:
        return k % 2 == 0;
    case DataType::Packet:
        return QByteArray("\x01pkt", 4) + QByteArray::number(k);
    }
    return {};
}

QJsonValue json(DataType t, const QVariant &v)
{
    // JSON has no binary type, so packets travel as base64 text. The server's replies and the
    // expected inputs both go through this function, which keeps the two sides in one form.
    if (t == DataType::Packet)
        return QString::fromLatin1(v.toByteArray().toBase64());
    if (t == DataType::Int32)
        return v.toInt();
    if (t == DataType::Boolean)
        return v.toBool();
    return v.toString();
}

// Answers any catalogued method with outputValue() at each output or result ordinal.
RawReply catalogueAnswer(const RawCall &call)
{
    // The last path segment is the method name between two encoded quotes of three characters
    // each. For echoserver2 the segment has 17 characters, and mid(3, 11) leaves the name.
    QByteArray name = call.path.mid(call.path.lastIndexOf('/') + 1);
    name = name.mid(3, name.size() - 6); // strip %22 ... %22
    const kv::server::ServerMethod *m = kv::server::findServerMethod(QString::fromLatin1(name));
    // A name outside the catalogue becomes a server error, so a misspelt command fails the call
    // instead of getting an empty result.
    if (!m)
        return {500, R"({"error":"no such method"})"};
    QJsonArray result;
    // k runs over all parameters while the array takes only outputs and the return value, so its
    // positions are closed up but its values keep the full ordinal. For getfreqsofwords3, with
    // inputs at 0 to 2, result[0] holds "out3 ñ".
    for (int k = 0; k < int(m->parameters.size()); ++k)
        if (m->parameters[k].direction != ParameterDirection::Input)
            result.append(json(m->parameters[k].type, outputValue(m->parameters[k].type, k)));
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact)};
}

RawReply answer(const QJsonArray &result)
{
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact)};
}

QByteArray pathOf(const char *method)
{
    return QByteArray("/datasnap/rest/TServerMethods1/%22") + method + "%22";
}

// One expected parameter list, a letter per parameter in ordinal order within its direction. An
// empty string means the method has no parameter of that direction.
struct Signature {
    const char *name;
    const char *inputs; // I Integer, S string, B Boolean, O data packet
    const char *outputs;
    const char *result;
};

// The methods the program calls, as the design lists them (an L form has its plain form's list).
const Signature kCalled[] = {
    {"echoserver2", "", "SIIII", ""},
    {"getstartupdata2", "ISB", "OOOOOOS", ""},
    {"getcorpusfreqs2", "ISS", "OOOO", ""},
    {"getcorpusstatistics", "ISSB", "", "O"},
    {"getcorpustextlist", "IS", "", "O"},
    {"getallsuggestionsV3", "ISSSIIIIIIIIIIII", "OOOOB", ""},
    {"gettagsuggestions2", "ISSI", "", "O"},
    {"getsoundslikesuggestionsandotherdb", "ISSS", "OS", ""},
    {"getwordfamilysuggestions", "ISS", "", "S"},
    {"checkformwuindbs", "ISS", "", "S"},
    {"getfreqsofwords3", "ISS", "SOO", ""},
    {"checklexiconforseveralwords4", "ISSSSSSII", "SSSSSSOO", ""},
    {"getallconcordancedata2", "IISSSSSI", "SOOOOOOOOOOO", ""},
    {"getinfofromsentenceid", "ISSI", "OO", ""},
    {"getmoresourcetextL", "ISII", "", "O"},
    {"getmultisearchconcordancedata2", "IIISSSSSSSSSSSSSSSSBBBBB", "SOIII", ""},
    {"getmultisearchplots", "IISSSSSSSSSSSSSSSSBBBBB", "OOIIII", ""},
    {"getkeywords", "ISSSIIIII", "OO", ""},
    {"getprimingkeywords", "ISSII", "OO", ""},
    {"getclusters", "ISSIIB", "", "O"},
    {"getkeywordsforadataset", "ISIO", "", "O"},
    {"getkeykeywordsforadataset", "ISOOO", "", "O"},
    {"gettextlistwherewordiskeyinadataset", "ISOOO", "", "O"},
    {"getaveragemwustatsforadataset2", "ISBOOO", "", "O"},
    {"getmwuforasentence", "ISIBBS", "", "O"},
    {"getcollocationscoreranges", "IS", "", "O"},
    {"getmatchingclustersforadataset", "ISIIO", "", "O"},
    {"getawordlist", "II", "", "S"},
    {"getwordlistdata", "IIISSS", "SO", ""},
    {"getwordlistplots", "IISSS", "OOI", ""},
    {"getwordliststatsforadataset", "ISIO", "", "O"},
    {"getwordliststatsfortwodatasetstogether", "ISIIOO", "OO", ""},
};

// Writes the parameters of one direction as letters, in the form used by Signature. The letter is
// picked by the enum's numeric value, so DataType has to number Int32, WideString, Boolean and
// Packet from 0 in that order.
QString signatureOf(const kv::server::ServerMethod &m, ParameterDirection d)
{
    QString s;
    for (const auto &p : m.parameters)
        if (p.direction == d)
            s += QLatin1Char("ISBO"[int(p.type)]);
    return s;
}

} // namespace

// Each test talks to its own FakeServer over a real loopback connection. A test that needs other
// replies than catalogueAnswer() sets its own handler before making the call.
class TestServerMethodsProxy : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<kv::remote::SQLConnection> sql;

private slots:
    // Qt Test runs this before each test function and each data row, so calls() starts empty every
    // time and counts cover one row only. The server must exist first, because the connection
    // takes its port from it.
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->setHandler(catalogueAnswer);
        sql = std::make_unique<kv::remote::SQLConnection>(QStringLiteral("SQLConnection1"));
        sql->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        sql->setParam(QStringLiteral("Port"), QString::number(server->port()));
        sql->open();
    }
    void cleanup()
    {
        // The client goes before the server, so the connection is taken down while its peer still
        // exists.
        sql.reset();
        server.reset();
    }

    void catalogueMatchesTheDesign()
    {
        const auto methods = kv::server::serverMethods();
        QCOMPARE(int(methods.size()), 141);
        QCOMPARE(QLatin1String(methods.front().name), QLatin1String("echoserver"));
        QCOMPARE(QLatin1String(methods.back().name), QLatin1String("getfreqsofwords2L"));

        QSet<QString> expected;
        for (const Signature &s : kCalled) {
            QStringList names{QString::fromLatin1(s.name)};
            // The long form adds a capital L, except for two methods that take a small l.
            // echoserver2 has no second form here, and getmoresourcetextL is listed under its L
            // name already.
            if (names[0] == u"getwordfamilysuggestions" || names[0] == u"getwordlistplots")
                names << names[0] + u'l';
            else if (names[0] != u"echoserver2" && names[0] != u"getmoresourcetextL")
                names << names[0] + u'L';
            for (const QString &n : names) {
                expected << n;
                const kv::server::ServerMethod *m = kv::server::findServerMethod(n);
                QVERIFY2(m, qPrintable(n));
                QVERIFY2(m->called, qPrintable(n));
                QCOMPARE(signatureOf(*m, ParameterDirection::Input), QLatin1String(s.inputs));
                QCOMPARE(signatureOf(*m, ParameterDirection::Output), QLatin1String(s.outputs));
                QCOMPARE(signatureOf(*m, ParameterDirection::ReturnValue), QLatin1String(s.result));
            }
        }
        // The table's 32 entries give 2 single names and 30 pairs, so 62. A duplicate entry would
        // shrink the set and fail here.
        QCOMPARE(expected.size(), 62);
        QSet<QString> called;
        for (const auto &m : methods)
            if (m.called)
                called << QString::fromLatin1(m.name);
        // Comparing whole sets also catches the opposite error, a catalogue method marked as
        // called that the table does not list.
        QCOMPARE(called, expected);
    }

    void everyMethodCarriesItsParameters_data()
    {
        QTest::addColumn<int>("index");
        const auto methods = kv::server::serverMethods();
        // The row carries the index and uses the method name only as its label, so a failure names
        // the method at once.
        for (int i = 0; i < int(methods.size()); ++i)
            QTest::addRow("%s", methods[i].name) << i;
    }
    // For getfreqsofwords3 the inputs are 100, "in1 ü€" and "in2 ü€", and the expected outputs are
    // the text of ordinal 3 followed by the packets of ordinals 4 and 5.
    void everyMethodCarriesItsParameters()
    {
        QFETCH(int, index);
        const kv::server::ServerMethod &m = kv::server::serverMethods()[index];
        QVariantList inputs, expectedOut;
        for (int k = 0; k < int(m.parameters.size()); ++k) {
            if (m.parameters[k].direction == ParameterDirection::Input)
                inputs << inputValue(m.parameters[k].type, k);
            else
                expectedOut << outputValue(m.parameters[k].type, k);
        }
        TServerMethods1Client proxy(sql->dbxConnection());
        // The proxy's methods have different C++ signatures, so the call goes by name. The
        // returned list holds outputs and return value in ordinal order, which is what expectedOut
        // is compared with.
        const QVariantList out = kv::server::invokeServerMethod(proxy, QString::fromLatin1(m.name), inputs);

        const QList<RawCall> calls = server->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].path, pathOf(m.name));
        QCOMPARE(calls[0].inputs.size(), inputs.size());
        for (int k = 0; k < inputs.size(); ++k) {
            // Using k for both the input and its parameter relies on inputs coming before outputs
            // in every catalogue entry.
            const DataType t = m.parameters[k].type;
            const QJsonValue v = calls[0].inputs[k];
            // The JSON kind is checked before the value, so a number or Boolean sent as text fails
            // with a clear reason.
            switch (t) {
            case DataType::Int32:
                QVERIFY(v.isDouble());
                break;
            case DataType::WideString:
            case DataType::Packet:
                QVERIFY(v.isString());
                break;
            case DataType::Boolean:
                QVERIFY(v.isBool());
                break;
            }
            QCOMPARE(v, json(t, inputs[k]));
        }
        QCOMPARE(out, expectedOut);
    }

    // Calls the typed proxy methods directly with hand-written replies, so it does not depend on
    // the catalogue or on invokeServerMethod() for what it expects.
    void workedNumbering()
    {
        server->setHandler([](const RawCall &call) {
            if (call.path == pathOf("getfreqsofwords3"))
                return answer({QStringLiteral("zyx"), QString::fromLatin1(QByteArray("found").toBase64()),
                               QString::fromLatin1(QByteArray("patterns").toBase64())});
            if (call.path == pathOf("echoserver2"))
                return answer({QStringLiteral("3.30.1"), 10000, 10000000, 9000000, 20});
            // Answers the remaining call, getcorpusstatistics, whose only result is a packet.
            return answer({QString::fromLatin1(QByteArray("stats").toBase64())});
        });
        TServerMethods1Client proxy(sql->dbxConnection());

        // A preset value shows that the call overwrites the variable.
        QString notFound = QStringLiteral("stale");
        QByteArray found, patterns;
        proxy.getfreqsofwords3(3301, QStringLiteral("db:bnc"), QStringLiteral("a,b"), notFound, found, patterns);
        QCOMPARE(notFound, QStringLiteral("zyx"));
        QCOMPARE(found, QByteArray("found"));
        QCOMPARE(patterns, QByteArray("patterns"));

        QString version;
        qint32 files = 0, pairs = 0, headwords = 0, terms = 0;
        proxy.echoserver2(version, files, pairs, headwords, terms);
        QCOMPARE(version, QStringLiteral("3.30.1"));
        QCOMPARE(files, 10000);
        QCOMPARE(pairs, 10000000);
        QCOMPARE(headwords, 9000000);
        QCOMPARE(terms, 20);
        // A method without inputs must send an empty list, with no placeholders for its five
        // outputs.
        QCOMPARE(server->calls().last().inputs.size(), 0);

        QCOMPARE(proxy.getcorpusstatistics(3301, QStringLiteral("a"), QStringLiteral("b"), true), QByteArray("stats"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(server->calls().last().inputs, (QJsonArray{3301, QStringLiteral("a"), QStringLiteral("b"), true}));
    }

    // Names whose suffix or capitals are irregular; the path must carry them letter for letter.
    void commandTexts_data()
    {
        QTest::addColumn<QString>("method");
        for (const char *m : {"getwordlistplotsl", "getallsuggestionsV3", "getmoresourcetextL",
                              "getwordfamilysuggestionsl", "getallsuggestionsV3L"})
            QTest::addRow("%s", m) << QString::fromLatin1(m);
    }
    void commandTexts()
    {
        QFETCH(QString, method);
        const kv::server::ServerMethod *m = kv::server::findServerMethod(method);
        QVERIFY(m);
        QVariantList inputs;
        for (int k = 0; k < int(m->parameters.size()); ++k)
            if (m->parameters[k].direction == ParameterDirection::Input)
                inputs << inputValue(m->parameters[k].type, k);
        TServerMethods1Client proxy(sql->dbxConnection());
        kv::server::invokeServerMethod(proxy, method, inputs);
        QCOMPARE(server->calls().last().path, pathOf(method.toLatin1().constData()));
    }

    // A repeated call reuses the proxy's command, so the count goes 1, 1, 2 for two echoserver2
    // calls and one getawordlist, and 3 with the second proxy.
    void oneCommandPerMethodAndProxy()
    {
        auto connection = sql->dbxConnection();
        {
            TServerMethods1Client proxy(connection);
            QString v;
            qint32 a, b, c, d;
            proxy.echoserver2(v, a, b, c, d);
            proxy.echoserver2(v, a, b, c, d);
            QCOMPARE(connection->commandsCreated(), 1);
            proxy.getawordlist(3301, 4);
            QCOMPARE(connection->commandsCreated(), 2);
        }
        TServerMethods1Client second(connection);
        second.getawordlist(3301, 4);
        QCOMPARE(connection->commandsCreated(), 3); // commands are never shared between proxies
        // Reusing a command still sends a request each time: two, one and one make four calls.
        QCOMPARE(server->calls().size(), 4);
    }

    void freeingTheProxyLeavesTheConnectionOpen()
    {
        auto connection = sql->dbxConnection();
        {
            TServerMethods1Client proxy(connection);
            proxy.getawordlist(3301, 1);
        }
        QVERIFY(sql->connected());
        QCOMPARE(sql->dbxConnection(), connection);
        TServerMethods1Client again(sql->dbxConnection());
        // getawordlist has two inputs, so its return value sits at ordinal 2 and reads "out2 ñ".
        QCOMPARE(again.getawordlist(3301, 2), outputValue(DataType::WideString, 2).toString());
    }

    void nilConnection()
    {
        // init() opened the connection, so it has to be closed first to reach this state.
        sql->close();
        try {
            TServerMethods1Client proxy(sql->dbxConnection());
            QFAIL("a proxy was made on a closed connection");
        } catch (const kv::remote::InvalidOperation &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
        }
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addRow("server exception") << 500 << QByteArray("{\"error\":\"Corpus \\\"db:x\\\" is not available\"}")
                                          << QStringLiteral("Corpus \"db:x\" is not available");
        // A body without an error text, or no body at all, makes the message fall back to the HTTP
        // status line.
        QTest::addRow("refused client") << 401 << QByteArray("{}") << QStringLiteral("HTTP/1.1 401 Unauthorized");
        QTest::addRow("refused client, no body") << 401 << QByteArray() << QStringLiteral("HTTP/1.1 401 Unauthorized");
    }
    void failuresReachTheCaller()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The handler captures by copy because the server keeps it until cleanup(), after this
        // function's locals are gone.
        server->setHandler([=](const RawCall &) { return RawReply{status, body}; });
        TServerMethods1Client proxy(sql->dbxConnection());
        QString notFound = QStringLiteral("stale");
        QByteArray found("stale"), patterns("stale");
        try {
            proxy.getfreqsofwords3(3301, QStringLiteral("db:x"), QStringLiteral("w"), notFound, found, patterns);
            QFAIL("no exception");
        } catch (const RemoteError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
        // Outputs not read are left empty, never stale.
        QVERIFY(notFound.isEmpty());
        QVERIFY(found.isEmpty());
        QVERIFY(patterns.isEmpty());
    }

    void closingTheConnectionDuringACallOnAnotherThread()
    {
        server->setHandler([](const RawCall &call) {
            RawReply r = catalogueAnswer(call);
            // A held reply keeps the worker inside its call until release(), which gives the test
            // time to close the connection.
            r.mode = RawReply::Hold;
            return r;
        });
        std::shared_ptr<kv::remote::DBXConnection> connection = sql->dbxConnection();
        QString version, error;
        qint32 files = 0, pairs = 0, headwords = 0, terms = 0;
        // The worker shares ownership of the connection, so the object outlives sql->close(). The
        // results are captured by reference and must not be read before wait() returns.
        std::unique_ptr<QThread> worker(QThread::create([&, connection] {
            try {
                TServerMethods1Client proxy(connection);
                proxy.echoserver2(version, files, pairs, headwords, terms);
            } catch (const std::exception &e) {
                // An exception must not leave the thread function, so its text is handed to the
                // main thread instead.
                error = QString::fromUtf8(e.what());
            }
        }));
        worker->start();
        // Waits until the request has reached the server; closing earlier could come before the
        // call began.
        KV_TRY_COMPARE(server->calls().size(), 1);
        // Must return while the reply is still held, since release() comes only afterwards. The
        // pending call then finishes normally with its full outputs.
        sql->close();
        QVERIFY(!sql->connected());
        server->release();
        QVERIFY(worker->wait(10000));
        QCOMPARE(error, QString());
        QCOMPARE(version, outputValue(DataType::WideString, 0).toString());
        // version has ordinal 0, so files is 7000 + 1 and terms, the fifth output, is 7000 + 4.
        QCOMPARE(files, 7001);
        QCOMPARE(terms, 7004);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServerMethodsProxy)
#include "tst_servermethodsproxy.moc"
