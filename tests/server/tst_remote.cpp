// The server transport: the connection component, the request on the wire, and every way an
// answer can fail.

#include "fakeserver.h"
#include "ports.h"
#include "remote/dbxconnection.h"
#include "remote/httppost.h"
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

// Tests the transport in layers against a scripted loopback server. init() gives every test a new
// FakeServer and SQLConnection; command() then prepares a call whose inputs travel as a JSON
// array, and the answer's "result" list fills the output parameters. Whatever goes wrong on the
// way has to arrive as a RemoteError with a telling message. The framing tests go one layer down
// and call httpPost() directly, and the decoding test feeds ChunkedDecoder without any network.
constexpr qint64 kLimit = 1000; // the answer limit of the framing tests

// Inputs take indexes 0 to 3 and outputs 4 to 7, and prepare() refuses a list with an input after
// an output. The "ordinal" in error messages is this zero-based index: ordinal 6 is "count".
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

class TestRemote : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SQLConnection> sql;

    // Needs an open connection, because dbxConnection() is null while it is closed. Type, text and
    // specs have to be set before prepare(); the values are filled in after it.
    std::unique_ptr<DBXCommand> command()
    {
        auto c = sql->dbxConnection()->createCommand();
        c->setCommandType(QStringLiteral("DataSnap.ServerMethod"));
        c->setText(QStringLiteral("TServerMethods1.probe"));
        c->setParameterSpecs(kSpecs);
        c->prepare();
        c->parameters()[0].value().setInt32(3301);
        // Accented letters and quotation marks, so that both the encoding and the JSON escaping
        // are put to work.
        c->parameters()[1].value().setWideString(QStringLiteral("db:\u00e9t\u00e9 \"q\""));
        c->parameters()[2].value().setBoolean(true);
        // The explicit length keeps the leading zero byte, at which a plain C string would end.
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
        // The connection is destroyed while its server still exists.
        sql.reset();
        server.reset();
    }

    // From " 4321 , 1234" the first number becomes the home port and the second the off-site one,
    // with the blanks around them dropped.
    void portOverride()
    {
        QCOMPARE(homePort(), QStringLiteral("4321"));
        QCOMPARE(offsitePort(), QStringLiteral("1234"));
    }

    void settings()
    {
        // Given no parameters, so these are the defaults. Port is 65000 here even though the
        // override has set the home port to 4321.
        const SQLConnection c(QStringLiteral("SQLConnection2"));
        QCOMPARE(c.driverName(), QStringLiteral("Datasnap"));
        QVERIFY(!c.loginPrompt());
        QCOMPARE(c.param(QStringLiteral("CommunicationProtocol")), QStringLiteral("http"));
        QCOMPARE(c.param(QStringLiteral("Port")), QStringLiteral("65000"));
        QCOMPARE(c.param(QStringLiteral("BufferKBSize")), QStringLiteral("128"));
        QCOMPARE(c.param(QStringLiteral("ConnectTimeout")), QStringLiteral("10000"));
        // Just the lengths of the two credentials are compared.
        QCOMPARE(c.param(QStringLiteral("DSAuthenticationUser")).size(), 7);
        QCOMPARE(c.param(QStringLiteral("DSAuthenticationPassword")).size(), 5);
        QVERIFY(!c.connected());
    }

    // dbxConnection() is non-null exactly while the connection is open, and setConnected(true)
    // opens it just as open() does.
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
        // "1" differs from the current value of either key, so it serves as the other port as well
        // as the other host.
        sql->setParam(key, sameValue ? sql->param(key) : QStringLiteral("1"));
        QCOMPARE(sql->connected(), sameValue);
        // A changed timeout is no new endpoint: an open connection stays open and a closed one
        // stays closed, hence the same expectation again.
        sql->setParam(QStringLiteral("ConnectTimeout"), QStringLiteral("500"));
        QCOMPARE(sql->connected(), sameValue);
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("fragment");
        QTest::addRow("nobody listens") << QString::number(closedPort()) << QStringLiteral("Cannot connect");
        // The whole text has to be a number; reading just the leading 80 would be wrong.
        QTest::addRow("not a port") << QStringLiteral("80a") << QStringLiteral("not a port number");
        // Above 65535, the highest port number.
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
        // A failed open() must not leave the connection half open.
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
        // The method name is wrapped in quotation marks, percent-encoded as %22, while the class
        // name stays bare.
        QCOMPARE(call.path, QByteArray("/datasnap/rest/TServerMethods1/%22probe%22"));
        QCOMPARE(call.authorization, "Basic " + QByteArray("kvoread:kv301").toBase64());
        // Inputs go out in the order of their specs, with native JSON types for number and
        // boolean. The packet is sent as base64: bytes 00 01 fe become "AAH+".
        const QJsonArray expected{3301, QStringLiteral("db:\u00e9t\u00e9 \"q\""), true,
                                  QString::fromLatin1(QByteArray("\x00\x01\xfe", 3).toBase64())};
        QCOMPARE(call.inputs, expected);
        // The body holds the input list and nothing else; the output parameters are not sent.
        QCOMPARE(QJsonDocument::fromJson(call.body).object().keys(), QStringList{QStringLiteral("_parameters")});
    }

    void answerFillsTheOutputs()
    {
        server->setHandler([](const RawCall &) { return RawReply{200, R"({"result":["\u00fcber","",-7,false]})"}; });
        sql->open();
        auto c = command();
        // Replaces the three bytes set by command(). The answer also carries "" for its packet, so
        // the empty case is checked in both directions.
        c->parameters()[3].value().setPacket(QByteArray()); // an empty packet travels as ""
        c->executeUpdate();
        QCOMPARE(server->calls().value(0).inputs.at(3), QJsonValue(QString()));
        QCOMPARE(c->parameters()[4].value().getWideString(), QStringLiteral("\u00fcber"));
        QCOMPARE(c->parameters()[5].value().getPacket(), QByteArray());
        QCOMPARE(c->parameters()[6].value().getInt32(), -7);
        QCOMPARE(c->parameters()[7].value().getBoolean(), false);
    }

    // Each row spoils one thing in an otherwise good answer. The probe has four outputs, so a list
    // is accepted with exactly four values, each of the JSON type its spec asks for.
    void badAnswers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("fragment");
        const int answer = RawReply::Answer;
        // In Drop mode no answer is completed, so the status and the body of this row play no
        // part.
        QTest::addRow("dropped connection")
            << int(RawReply::Drop) << 200 << QByteArray() << QStringLiteral("closed before the answer was complete");
        QTest::addRow("not JSON") << answer << 200 << QByteArray("<html>") << QStringLiteral("not valid JSON");
        QTest::addRow("no result list") << answer << 200 << QByteArray(R"({"x":1})")
                                        << QStringLiteral("no \"result\" list");
        QTest::addRow("too few values") << answer << 200 << QByteArray(R"({"result":["a","",1]})")
                                        << QStringLiteral("holds 3 values; 4 were expected");
        QTest::addRow("too many values") << answer << 200 << QByteArray(R"({"result":["a","",1,true,5]})")
                                         << QStringLiteral("holds 5 values; 4 were expected");
        // The text "1" is not converted for an Int32 output.
        QTest::addRow("number as text") << answer << 200 << QByteArray(R"({"result":["a","","1",true]})")
                                        << QStringLiteral("ordinal 6");
        QTest::addRow("fraction for Integer")
            << answer << 200 << QByteArray(R"({"result":["a","",1.5,true]})") << QStringLiteral("ordinal 6");
        // 2147483648 is one more than the largest 32-bit signed value, so it must be refused and
        // not wrapped to a negative number.
        QTest::addRow("Integer out of range")
            << answer << 200 << QByteArray(R"({"result":["a","",2147483648,true]})") << QStringLiteral("ordinal 6");
        // "@" is outside the base64 alphabet; the text must be rejected, not decoded with those
        // characters skipped.
        QTest::addRow("damaged packet") << answer << 200 << QByteArray(R"({"result":["a","@@@",1,true]})")
                                        << QStringLiteral("ordinal 5");
        // The body carries no message that could be quoted, so the status line becomes the error
        // text.
        QTest::addRow("500 without message")
            << answer << 500 << QByteArray("oops") << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::addRow("404") << answer << 404 << QByteArray() << QStringLiteral("HTTP/1.1 404");
    }
    void badAnswers()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, fragment);
        // Captured by value because the server keeps the handler until cleanup(), when the locals
        // of this function are gone.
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
        // Set before open(), so that the connection starts out with the short limit.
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
        // A loose bound: well above 300 ms to allow for a slow machine, yet low enough to show
        // that the wait does end.
        QVERIFY(t.elapsed() < 5000);
    }

    // However an answer is framed, its body arrives whole, and one longer than the limit is
    // refused with a clear message, also when it announces no length or comes in chunks.
    void framedAnswers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("body");  // expected when taken
        QTest::addColumn<QString>("fragment"); // expected in the error when refused
        // Lacks the blank line that ends a header, so each row can add its own length line first.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        const QByteArray chunkedHead = head + "Transfer-Encoding: chunked\r\n\r\n";
        const QByteArray atLimit(kLimit, 'a');
        const QByteArray overLimit(kLimit + 1, 'b');
        const QString tooLong = QStringLiteral("longer than the limit of %1 bytes").arg(kLimit);
        const auto sized = [&](const QByteArray &body) {
            return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        // Cuts the body into pieces, each led by its size in hexadecimal, and closes with the
        // zero-sized chunk. The 1001 bytes of overLimit in chunks of 7 make 143 chunks, so no
        // single one comes near the limit and their sum has to be watched.
        const auto inChunks = [&](const QByteArray &body, qsizetype chunk) {
            QByteArray out = chunkedHead;
            for (qsizetype i = 0; i < body.size(); i += chunk) {
                const QByteArray part = body.mid(i, chunk);
                out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            }
            return out + "0\r\n\r\n";
        };

        QTest::addRow("length, at the limit") << sized(atLimit) << atLimit << QString();
        QTest::addRow("length, over the limit") << sized(overLimit) << QByteArray() << tooLong;
        // Just 1000 bytes follow the announcement, so the refusal has to come from the header and
        // not from counting what arrives. The number is also too large for a signed 32-bit
        // integer.
        QTest::addRow("length far over the limit, body short")
            << head + "Content-Length: 4000000000\r\n\r\n" + atLimit << QByteArray() << tooLong;
        // With neither a length nor chunks, the end of the connection marks the end of the body.
        QTest::addRow("no length, at the limit") << head + "\r\n" + atLimit << atLimit << QString();
        QTest::addRow("no length, over the limit")
            << head + "\r\n" + QByteArray(50 * kLimit, 'c') << QByteArray() << tooLong;
        QTest::addRow("chunked, at the limit in one-byte chunks") << inChunks(atLimit, 1) << atLimit << QString();
        QTest::addRow("chunked, over the limit in small chunks") << inChunks(overLimit, 7) << QByteArray() << tooLong;
        // The chunk announces 3e9 in hexadecimal, which is 1001, and sends three bytes; the
        // announced size alone must be enough to refuse it.
        QTest::addRow("chunked, one chunk announced over the limit")
            << chunkedHead + QByteArray::number(kLimit + 1, 16) + "\r\nxyz" << QByteArray() << tooLong;
        // What follows the semicolon in a size line and the header lines after the last chunk are
        // dropped, leaving "abc" and "de" joined.
        QTest::addRow("chunked, extensions and trailers")
            << chunkedHead + "3;name=value\r\nabc\r\n2\r\nde\r\n0\r\nExpires: never\r\n\r\n"
            << QByteArray("abcde") << QString();
        // With both headers present the length is ignored; otherwise this two-byte answer would be
        // refused as too long.
        QTest::addRow("chunked and a length: the chunks count")
            << head + "Content-Length: 4000000000\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n"
            << QByteArray("ok") << QString();
        QTest::addRow("chunked, size not a number") << chunkedHead + "zz\r\nabc\r\n0\r\n\r\n"
                                                    << QByteArray() << QStringLiteral("damaged chunked answer");
        // After the two announced bytes a line break is due, but "c" comes instead.
        QTest::addRow("chunked, chunk longer than announced")
            << chunkedHead + "2\r\nabc\r\n0\r\n\r\n"
            << QByteArray() << QStringLiteral("damaged chunked answer");
        // Every character is a valid hexadecimal digit but the line never ends, so its length has
        // to be bounded.
        QTest::addRow("chunked, size line without end")
            << chunkedHead + QByteArray(9000, '1') << QByteArray() << QStringLiteral("damaged chunked answer");
        // The data received so far is well formed; without the zero-sized chunk it still must not
        // pass for a complete answer.
        QTest::addRow("chunked, no last chunk")
            << chunkedHead + "2\r\nok\r\n"
            << QByteArray() << QStringLiteral("closed before the answer was complete");
        // 70000 bytes in one header line exceed the 65536 allowed, and the blank line that ends a
        // header never comes.
        QTest::addRow("header without end") << "HTTP/1.1 200 OK\r\nX: " + QByteArray(70000, 'h') << QByteArray()
                                            << QStringLiteral("header longer than 65536 bytes");
    }
    void framedAnswers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, body);
        QFETCH(QString, fragment);
        server->setHandler([=](const RawCall &) {
            RawReply reply;
            // The raw bytes go out as they stand, so a row controls the header and the framing
            // itself.
            reply.raw = raw;
            return reply;
        });
        ConnectionSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server->port();
        // Lowers the limit to 1000 bytes, so that the rows can cross it with small bodies.
        settings.answerLimitBytes = kLimit;
        try {
            const HttpAnswer answer = httpPost(settings, "/datasnap/rest/TServerMethods1/%22probe%22", "{}");
            // An empty fragment means that the answer should be taken, so getting here with any
            // other row is a failure.
            QVERIFY2(fragment.isEmpty(), "the answer was taken");
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.body, body);
        } catch (const RemoteError &e) {
            // The check for an empty fragment is needed because contains() is true for an empty
            // string, and a row that should succeed would then pass with any error.
            QVERIFY2(!fragment.isEmpty() && e.message().contains(fragment), qPrintable(e.message()));
            // Every refusal also has to name the server by host and port.
            QVERIFY2(e.message().contains(QStringLiteral("127.0.0.1:%1").arg(server->port())), qPrintable(e.message()));
        }
    }

    // A real answer whose chunks are a byte each fills the outputs as the same answer in one piece.
    void chunkedAnswerFillsTheOutputs()
    {
        const QByteArray body = R"({"result":["\u00fcber","AAH+",-7,true]})";
        QByteArray raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Each byte becomes a chunk of six bytes: the size 1, a line break, the byte and another
        // line break. Escapes and the base64 text are thus split across chunks and must be joined
        // before parsing.
        for (const char c : body)
            raw += "1\r\n" + QByteArray(1, c) + "\r\n";
        raw += "0\r\n\r\n";
        server->setHandler([=](const RawCall &) {
            RawReply reply;
            reply.raw = raw;
            return reply;
        });
        sql->open();
        auto c = command();
        c->executeUpdate();
        QCOMPARE(c->parameters()[4].value().getWideString(), QStringLiteral("\u00fcber"));
        // "AAH+" decodes to these three bytes, the reverse of the request test.
        QCOMPARE(c->parameters()[5].value().getPacket(), QByteArray("\x00\x01\xfe", 3));
        QCOMPARE(c->parameters()[6].value().getInt32(), -7);
        QCOMPARE(c->parameters()[7].value().getBoolean(), true);
    }

    // Each byte of a chunked answer is looked at once, however it is cut into reads: a body of
    // many tiny chunks fed in tiny pieces would cost the square of its length otherwise.
    void chunkedDecodingIsLinear_data()
    {
        QTest::addColumn<int>("piece");
        QTest::addRow("one byte per read") << 1;
        QTest::addRow("seven bytes per read") << 7;
        QTest::addRow("a socket buffer per read") << 65536;
    }
    void chunkedDecodingIsLinear()
    {
        QFETCH(int, piece);
        QByteArray body;
        QByteArray encoded;
        for (int i = 0; i < 200000; ++i) {
            // Base 36 gives one character up to 35 ("z") and two from 36 ("10") to 96 ("2o"), so
            // the chunk sizes vary.
            const QByteArray part = QByteArray::number(i % 97, 36); // one or two bytes
            body += part;
            encoded += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        }
        encoded += "0\r\n\r\n";
        // Uses the regular answer limit instead of kLimit, since this body is far longer than 1000
        // bytes.
        ChunkedDecoder decoder(kAnswerLimitBytes);
        ChunkedDecoder::Result result = ChunkedDecoder::Result::NeedMore;
        for (qsizetype i = 0; i < encoded.size(); i += piece) {
            // Any result other than NeedMore while input remains means that the decoder stopped
            // too early or found damage.
            if (result != ChunkedDecoder::Result::NeedMore)
                QFAIL(qPrintable(QStringLiteral("decoding ended before byte %1").arg(i)));
            // The total handed over once this piece is fed; qMin() shortens the last piece when
            // the length is no multiple of the piece size.
            const qsizetype fed = qMin<qsizetype>(i + piece, encoded.size());
            result = decoder.feed(QByteArrayView(encoded).sliced(i, fed - i));
            // Going back to the start of an unfinished chunk on each feed would push the count of
            // examined bytes above those supplied.
            if (decoder.bytesExamined() > fed)
                QFAIL(qPrintable(QStringLiteral("%1 bytes examined for %2 fed").arg(decoder.bytesExamined()).arg(fed)));
        }
        QCOMPARE(result, ChunkedDecoder::Result::Done);
        QCOMPARE(decoder.takeBody(), body);
        // Equality at the end shows that no byte was skipped and none was read twice.
        QCOMPARE(decoder.bytesExamined(), qint64(encoded.size()));
    }

    void serverGoneAfterOpen()
    {
        sql->open();
        auto c = command();
        // The connection object still counts as open, yet the call reports that it cannot connect:
        // the server is reached anew for the request, so an earlier successful open() guarantees
        // nothing.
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
        // The same command object goes through each missing or wrong setting in turn, and every
        // one has to raise a RemoteError.
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->executeUpdate()); // not prepared
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());       // no command type
        c->setCommandType(QStringLiteral("DataSnap.ServerMethod"));
        // The name lacks its class part; "TServerMethods1.probe" is the form that prepare()
        // accepts elsewhere.
        c->setText(QStringLiteral("probe"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());
        // An output ahead of an input breaks the order that kSpecs keeps.
        const ParameterSpec outOfOrder[] = {{ParameterDirection::Output, DataType::Int32, "a"},
                                            {ParameterDirection::Input, DataType::Int32, "b"}};
        c->setText(QStringLiteral("TServerMethods1.probe"));
        c->setParameterSpecs(outOfOrder);
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->prepare());
        // All these refusals happen on the client side: not one request reached the server.
        QVERIFY(server->calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRemote)
#include "tst_remote.moc"
