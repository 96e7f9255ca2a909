// The server transport: the connection component, the request on the wire, and every way an
// answer can fail.

#include "ports.h"
#include "fakeserver.h"
#include "remote/dbxconnection.h"
#include "remote/serverports.h"
#include "remote/sqlconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace kv::remote;
using kvtest::FakeServer;
using kvtest::RawCall;
using kvtest::RawReply;

namespace {

const ParameterSpec kSpecs[] = {
    {ParameterDirection::Input, DataType::Int32, "Kvoversioncode"},
    {ParameterDirection::Input, DataType::WideString, "thedb"},
    {ParameterDirection::Input, DataType::Boolean, "flag"},
    {ParameterDirection::Input, DataType::Packet, "dataset"},
    {ParameterDirection::Output, DataType::WideString, "text"},
    {ParameterDirection::Output, DataType::Packet, "packet"},
    {ParameterDirection::Output, DataType::Int32, "count"},
    {ParameterDirection::Output, DataType::Boolean, "exists"},
};


} // namespace

class tst_Remote : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SQLConnection> sql;

    std::unique_ptr<DBXCommand> command()
    {
        auto c = sql->dbxConnection()->createCommand();
        c->setCommandType(QStringLiteral("DataSnap.ServerMethod"));
        c->setText(QStringLiteral("TServerMethods1.probe"));
        c->setParameterSpecs(kSpecs);
        c->prepare();
        c->parameters()[0].value().setInt32(3301);
        c->parameters()[1].value().setWideString(QStringLiteral("db:\u00e9t\u00e9 \"q\""));
        c->parameters()[2].value().setBoolean(true);
        c->parameters()[3].value().setPacket(QByteArray("\x00\x01\xfe", 3));
        return c;
    }

private slots:
    void initTestCase()
    {
        // Read once, at first use: set before anything asks.
        qputenv("KOVAREN_SERVER_PORTS", " 4321 , 1234");
    }

    void init()
    {
        server = std::make_unique<FakeServer>();
        sql = std::make_unique<SQLConnection>(QStringLiteral("SQLConnection1"));
        sql->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        sql->setParam(QStringLiteral("Port"), QString::number(server->port()));
    }
    void cleanup()
    {
        sql.reset();
        server.reset();
    }

    void portOverride()
    {
        QCOMPARE(homePort(), QStringLiteral("4321"));
        QCOMPARE(offsitePort(), QStringLiteral("1234"));
    }

    void settings()
    {
        const SQLConnection c(QStringLiteral("SQLConnection2"));
        QCOMPARE(c.driverName(), QStringLiteral("Datasnap"));
        QVERIFY(!c.loginPrompt());
        QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("http"));
        QCOMPARE(c.param(QStringLiteral("Port")), QStringLiteral("65000"));
        QCOMPARE(c.param(QStringLiteral("BufferKBSize")), QStringLiteral("128"));
        QCOMPARE(c.param(QStringLiteral("ConnectTimeout")), QStringLiteral("10000"));
        QCOMPARE(c.param(QStringLiteral("DSAuthenticationUser")).size(), 7);
        QCOMPARE(c.param(QStringLiteral("DSAuthenticationPassword")).size(), 5);
        QVERIFY(!c.connected());
    }

    void openAndClose()
    {
        sql->open();
        QVERIFY(sql->connected());
        QVERIFY(sql->dbxConnection());
        sql->close();
        QVERIFY(!sql->connected());
        QVERIFY(!sql->dbxConnection());
        sql->close(); // closing a closed connection is harmless
        sql->setConnected(true);
        QVERIFY(sql->connected());
    }

    // An open connection belongs to its host and port: a new one closes it, the same one does not.
    void newEndpointCloses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sameValue");
        QTest::addRow("same port") << "Port" << true;
        QTest::addRow("other port") << "Port" << false;
        QTest::addRow("same host") << "HostName" << true;
        QTest::addRow("other host") << "HostName" << false;
    }
    void newEndpointCloses()
    {
        QFETCH(QString, key);
        QFETCH(bool, sameValue);
        sql->open();
        sql->setParam(key, sameValue ? sql->param(key) : QStringLiteral("1"));
        QCOMPARE(sql->connected(), sameValue);
        sql->setParam(QStringLiteral("ConnectTimeout"), QStringLiteral("500"));
        QCOMPARE(sql->connected(), sameValue);
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("fragment");
        QTest::addRow("nobody listens") << QString::number(closedPort()) << QStringLiteral("Cannot connect");
        QTest::addRow("not a port") << QStringLiteral("80a") << QStringLiteral("not a port number");
        QTest::addRow("port out of range") << QStringLiteral("70000") << QStringLiteral("not a port number");
    }
    void openFails()
    {
        QFETCH(QString, port);
        QFETCH(QString, fragment);
        sql->setParam(QStringLiteral("Port"), port);
        try {
            sql->open();
            QFAIL("opened");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        }
        QVERIFY(!sql->connected());
    }

    void requestOnTheWire()
    {
        server->setHandler([](const RawCall &) {
            return RawReply{200, R"({"result":["\u00fcber",""," -7 ",false]})"};
        });
        sql->open();
        auto c = command();
        // " -7 " is not a number: the answer is refused, so send a good one after checking the request.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->executeUpdate());
        const RawCall call = server->calls().value(0);
        QCOMPARE(call.path, QByteArray("/datasnap/rest/TServerMethods1/%22probe%22"));
        QCOMPARE(call.authorization, "Basic " + QByteArray("kvoread:kv301").toBase64());
        const QJsonArray expected{3301, QStringLiteral("db:\u00e9t\u00e9 \"q\""), true,
                                  QString::fromLatin1(QByteArray("\x00\x01\xfe", 3).toBase64())};
        QCOMPARE(call.inputs, expected);
        QCOMPARE(QJsonDocument::fromJson(call.body).object().keys(), QStringList{QStringLiteral("_parameters")});
    }

    void answerFillsTheOutputs()
    {
        server->setHandler([](const RawCall &) {
            return RawReply{200, R"({"result":["\u00fcber","",-7,false]})"};
        });
        sql->open();
        auto c = command();
        c->parameters()[3].value().setPacket(QByteArray()); // an empty packet travels as ""
        c->executeUpdate();
        QCOMPARE(server->calls().value(0).inputs.at(3), QJsonValue(QString()));
        QCOMPARE(c->parameters()[4].value().getWideString(), QStringLiteral("\u00fcber"));
        QCOMPARE(c->parameters()[5].value().getPacket(), QByteArray());
        QCOMPARE(c->parameters()[6].value().getInt32(), -7);
        QCOMPARE(c->parameters()[7].value().getBoolean(), false);
    }

    void badAnswers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fragment");
        const int answer = RawReply::Answer;
        QTest::addRow("dropped connection") << int(RawReply::Drop) << 200 << QByteArray()
                                            << QStringLiteral("closed before the answer was complete");
        QTest::addRow("not JSON") << answer << 200 << QByteArray("<html>") << QStringLiteral("not valid JSON");
        QTest::addRow("no result list") << answer << 200 << QByteArray(R"({"x":1})")
                                        << QStringLiteral("no \"result\" list");
        QTest::addRow("too few values") << answer << 200 << QByteArray(R"({"result":["a","",1]})")
                                        << QStringLiteral("holds 3 values; 4 were expected");
        QTest::addRow("too many values") << answer << 200 << QByteArray(R"({"result":["a","",1,true,5]})")
                                         << QStringLiteral("holds 5 values; 4 were expected");
        QTest::addRow("number as text") << answer << 200 << QByteArray(R"({"result":["a","","1",true]})")
                                        << QStringLiteral("ordinal 6");
        QTest::addRow("fraction for Integer") << answer << 200 << QByteArray(R"({"result":["a","",1.5,true]})")
                                              << QStringLiteral("ordinal 6");
        QTest::addRow("Integer out of range") << answer << 200
                                              << QByteArray(R"({"result":["a","",2147483648,true]})")
                                              << QStringLiteral("ordinal 6");
        QTest::addRow("damaged packet") << answer << 200 << QByteArray(R"({"result":["a","@@@",1,true]})")
                                        << QStringLiteral("ordinal 5");
        QTest::addRow("500 without message") << answer << 500 << QByteArray("oops")
                                             << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::addRow("404") << answer << 404 << QByteArray() << QStringLiteral("HTTP/1.1 404");
    }
    void badAnswers()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, fragment);
        server->setHandler([=](const RawCall &) { return RawReply{status, body, RawReply::Mode(mode)}; });
        sql->open();
        auto c = command();
        try {
            c->executeUpdate();
            QFAIL("no exception");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        }
    }

    void answerTimeOut()
    {
        server->setHandler([](const RawCall &) { return RawReply{200, {}, RawReply::Hold}; });
        sql->setParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("300"));
        sql->open();
        auto c = command();
        QElapsedTimer t;
        t.start();
        try {
            c->executeUpdate();
            QFAIL("no exception");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("did not answer within 300 ms")), qPrintable(e.message()));
        }
        QVERIFY(t.elapsed() < 5000);
    }

    void serverGoneAfterOpen()
    {
        sql->open();
        auto c = command();
        server.reset();
        try {
            c->executeUpdate();
            QFAIL("no exception");
        } catch (const RemoteError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Cannot connect to the server at 127.0.0.1:")),
                     qPrintable(e.message()));
        }
    }

    void commandChecks()
    {
        sql->open();
        auto c = sql->dbxConnection()->createCommand();
        c->setText(QStringLiteral("TServerMethods1.probe"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->executeUpdate()); // not prepared
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());       // no command type
        c->setCommandType(QStringLiteral("DataSnap.ServerMethod"));
        c->setText(QStringLiteral("probe"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());
        const ParameterSpec outOfOrder[] = {{ParameterDirection::Output, DataType::Int32, "a"},
                                            {ParameterDirection::Input, DataType::Int32, "b"}};
        c->setText(QStringLiteral("TServerMethods1.probe"));
        c->setParameterSpecs(outOfOrder);
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());
        QVERIFY(server->calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Remote)
#include "tst_remote.moc"
