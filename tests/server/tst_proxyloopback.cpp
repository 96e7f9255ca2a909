// The proxy against the loopback corpus server, whose own table of the called methods was
// written independently: every called method must pass its input check and come back whole.

#include "KovarenDataSnapClientClasses.h"
#include "corpusserver.h"
#include "remote/sqlconnection.h"
#include "servermethodcatalogue.h"
#include "servermethodsinvoke.h"

#include <QtTest>

using kv::remote::DataType;
using kv::remote::ParameterDirection;

namespace {

// Sends every catalogue method marked as called through the client proxy to a loopback server and
// checks that inputs and outputs arrive unchanged. sample() derives each value from the
// parameter's position, so exchanged numbers or texts are noticed: at position 2 an Int32 input is
// 3 and an output 502, a text "in2" or "out2". Server and connection are shared by all rows, so
// each row installs its own canned answer before calling. A second test checks how server failures
// surface as RemoteError.
QVariant sample(DataType t, int k, bool output)
{
    switch (t) {
    case DataType::Int32:
        return QVariant::fromValue<qint32>((output ? 500 : 1) + k);
    case DataType::WideString:
        return QStringLiteral("%1%2").arg(output ? u"out" : u"in").arg(k);
    case DataType::Boolean:
        return k % 2 == 0;
    case DataType::Packet:
        return output ? QByteArray("pk") + QByteArray::number(k) : QByteArray();
    }
    return {};
}

} // namespace

class TestProxyLoopback : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<kvtest::CorpusServer> server;
    std::unique_ptr<kv::remote::SQLConnection> sql;

private slots:
    void initTestCase()
    {
        // The server comes first because the connection needs its port.
        server = std::make_unique<kvtest::CorpusServer>();
        sql = std::make_unique<kv::remote::SQLConnection>(QStringLiteral("SQLConnection1"));
        sql->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        sql->setParam(QStringLiteral("Port"), QString::number(server->port()));
        sql->open();
    }
    void cleanupTestCase()
    {
        // The connection goes before the server it is attached to.
        sql.reset();
        server.reset();
    }

    void calledMethods_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &m : kv::server::serverMethods())
            if (m.called)
                QTest::addRow("%s", m.name) << QString::fromLatin1(m.name);
    }
    void calledMethods()
    {
        QFETCH(QString, name);
        const kv::server::ServerMethod *m = kv::server::findServerMethod(name);
        QVariantList inputs, outputs;
        for (int k = 0; k < int(m->parameters.size()); ++k) {
            // Every direction other than Input counts as an output. k runs over both kinds, so the
            // samples are numbered by place in the full parameter list.
            const bool out = m->parameters[k].direction != ParameterDirection::Input;
            (out ? outputs : inputs) << sample(m->parameters[k].type, k, out);
        }
        kvtest::MethodBehaviour canned;
        canned.answer = outputs;
        server->setBehaviour(name, canned);
        // Forgets the calls of earlier rows, so the count of 1 below belongs to this call.
        server->clearCalls();

        TServerMethods1Client proxy(sql->dbxConnection());
        QCOMPARE(kv::server::invokeServerMethod(proxy, name, inputs), outputs);
        QCOMPARE(server->callCount(name), 1);
        // value(0) yields an empty record if nothing was called, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(server->calls().value(0).inputs, inputs);
    }

    void serverErrors_data()
    {
        QTest::addColumn<bool>("unauthorised");
        QTest::addColumn<QString>("exceptionText");
        QTest::addColumn<QString>("message");
        QTest::addRow("exception") << false << QStringLiteral("Lost the database")
                                   << QStringLiteral("Lost the database");
        // No exception text is given here; the message is then the status line of the answer.
        QTest::addRow("401") << true << QString() << QStringLiteral("HTTP/1.1 401 Unauthorized");
    }
    void serverErrors()
    {
        QFETCH(bool, unauthorised);
        QFETCH(QString, exceptionText);
        QFETCH(QString, message);
        kvtest::MethodBehaviour b;
        b.unauthorised = unauthorised;
        b.exceptionText = exceptionText;
        server->setBehaviour(QStringLiteral("echoserver2"), b);
        TServerMethods1Client proxy(sql->dbxConnection());
        QString version;
        qint32 a, c, d, e;
        try {
            // The call has to throw, so the output variables are never read.
            proxy.echoserver2(version, a, c, d, e);
            QFAIL("no exception");
        } catch (const kv::remote::RemoteError &err) {
            QCOMPARE(err.message(), message);
        }
        server->clearBehaviour(QStringLiteral("echoserver2"));
    }
};

QTEST_GUILESS_MAIN(TestProxyLoopback)
#include "tst_proxyloopback.moc"
