/*
 * Runs the loopback test server and checks what it answers over HTTP, and partly what its corpus,
 * tagger and feature functions return directly. Most tests send a JSON call, decode the Base64
 * packets of the answer into tables and compare them with figures worked out here from the raw
 * texts or the indexed sentences. One server is started before the first test and shared; after
 * each test its listings, faults and call log are reset. Tests that need small known texts, or the
 * Brown corpus, build a corpus or server of their own in the test.
 */
#include "KovarenDataSnapClientClasses.h"
#include "concordance.h"
#include "corpusserver.h"
#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "linefeatures.h"
#include "remote/sqlconnection.h"
#include "waits.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::DataSetError;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using namespace kvtest;

namespace {

// What one call brought back. The error tells a closed connection from a timeout when the status
// is 0, and json is an empty object when the body is no JSON object, so looking up "result" or
// "error" then gives an empty value instead of failing.
struct Answer {
    int status = 0; // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QJsonObject json;
};

// Text of every corpus file of the given categories (all when empty), read here without
// the server's own code so that the expected figures are computed independently.
QStringList corpusFiles(const QStringList &categories = {})
{
    // A file's category is the name of the folder it lies in. The iterator promises no order, so
    // callers may count over the texts but not rely on their sequence. A file that cannot be
    // opened is left out, which shows up as a count that is too low.
    QStringList texts;
    QDirIterator it(Corpus::builtinFolder(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!categories.isEmpty() && !categories.contains(QFileInfo(path).dir().dirName()))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(f.readAll());
    }
    return texts;
}

// Adds up the matches over all texts. Matches do not overlap, and none can run from one text into
// the next because each text is searched by itself.
int countMatches(const QStringList &texts, const QRegularExpression &re)
{
    int n = 0;
    for (const QString &t : texts) {
        for (auto it = re.globalMatch(t); it.hasNext(); it.next())
            ++n;
    }
    return n;
}

// A word is a run of letters, with an apostrophe (straight or curly) or hyphen allowed only
// between letters. "o'clock" is one word, "-dash-" gives "dash", and "A4-paper" gives "A" and
// "paper" because the digit breaks the run.
const QRegularExpression kWord(QStringLiteral("\\p{L}+(?:['\\x{2019}-]\\p{L}+)*"));
// Stops, then any closing quotes or brackets, then white space or the end of the string. The
// look-ahead keeps "4.5" whole. textCount() applies it to the gap between two words, where the end
// of the string is the start of the next word.
const QRegularExpression kSentenceEnd(QStringLiteral("[.!?]+[\"')]*(?=\\s|$)"));

// Takes output number i of an answer, counted from 0. A missing result or an index past the end
// gives an empty string and so an empty packet, which the callers read as "no table".
QByteArray packetAt(const QJsonObject &json, int i)
{
    return QByteArray::fromBase64(json.value(QStringLiteral("result")).toArray().at(i).toString().toLatin1());
}

// Query tokens as the client sends them: one per line, CR LF between.
QString tokens(const QString &spaced)
{
    // Runs of blanks count as one divider, so no empty token is sent. "( lamp )" becomes three
    // lines: the bracket, the word and the other bracket.
    return spaced.split(u' ', Qt::SkipEmptyParts).join(QStringLiteral("\r\n"));
}

// Builds the nine inputs of the term check in the order the method expects. The words go in twice,
// once as typed and once split into tokens; both forms come from the same string here, so they
// cannot disagree.
QJsonArray lexiconParams(const QString &leftDb, const QString &rightDb, const QString &leftWords,
                         const QString &rightWords, int leftMode, int rightMode)
{
    return {3301, leftDb, rightDb, leftWords, rightWords, tokens(leftWords), tokens(rightWords), leftMode, rightMode};
}

// A suggestions packet as "phrase=freq" rows; checks the layout on the way.
QStringList suggestionRows(const QByteArray &packet)
{
    // An empty packet means no suggestions and gives no rows, the same as an expected list left
    // empty.
    if (packet.isEmpty())
        return {};
    DataSet table;
    table.setData(packet);
    // A wrong layout is handed back as a row of its own, so that the caller's comparison fails and
    // prints the field names it found.
    if (table.fieldNames() != QStringList{QStringLiteral("phrase"), QStringLiteral("freq")})
        return {QStringLiteral("fields: ") + table.fieldNames().join(u',')};
    QStringList rows;
    for (table.first(); !table.eof(); table.next()) {
        rows << table.fieldByName(QStringLiteral("phrase")).value().toString() + u'=' +
                    table.fieldByName(QStringLiteral("freq")).value().toString();
    }
    return rows;
}

// The corpus list of the start-up data, asked through the program's own client on port.
QByteArray startupcorpora(quint16 port)
{
    kv::remote::SQLConnection sql(QStringLiteral("SQLConnection1"));
    sql.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    sql.setParam(QStringLiteral("Port"), QString::number(port));
    // The client gives up after 300 ms. faultOnOnePort() relies on it: the silent port must fail
    // with "did not answer within 300 ms" and not hold up the run.
    sql.setParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("300"));
    sql.open();
    TServerMethods1Client proxy(sql.dbxConnection());
    QByteArray corpora, p1, c1, p2, c2, lists;
    QString news;
    // All seven outputs have to be passed, but only the corpus list is handed back. A failing call
    // leaves by exception, which faultOnOnePort() catches to tell the kinds of fault apart.
    proxy.getstartupdata2(3301, QString(), true, corpora, p1, c1, p2, c2, lists, news);
    return corpora;
}

} // namespace

// Qt Test runs initTestCase() once, then each slot, with cleanup() after every test and every data
// row. A slot ending in _data supplies the rows of the slot named before it. Since the rows are
// built after initTestCase(), they may ask the shared server's corpus for word ids.
class TestServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tokenise_data();
    void tokenise();
    void splitSentences_data();
    void splitSentences();
    void indexFindsEveryOccurrence();
    void brokenCorpusFolderIsReported();
    void textsRightInTheFolder();
    void brownTextsByGenre();
    void brownSentence_data();
    void brownSentence();
    void brownWords_data();
    void brownWords();
    void brownFolderLayout();
    void brokenBrownFolderIsReported_data();
    void brokenBrownFolderIsReported();
    void brownCorpus();

    void authentication_data();
    void authentication();
    void probePathsAnswer404();
    void echoServer();
    void startupData_data();
    void startupData();
    void startupFrequenciesMatchTheText();
    void corpusFrequencies_data();
    void corpusFrequencies();
    void badCalls_data();
    void badCalls();
    void failureModes_data();
    void failureModes();
    void delayedAnswer();
    void slowAnswerIsAwaited();
    void faultOnOnePort_data();
    void faultOnOnePort();
    void columnDropped();
    void logRecordsNamePortAndInputs();

    void wordIdsFollowFirstAppearance();
    void lexiconCheck_data();
    void lexiconCheck();
    void lexiconCheckErrors_data();
    void lexiconCheckErrors();
    void lexiconCheckReachesTheClient();

    void concordanceLineCounts_data();
    void concordanceLineCounts();
    void concordanceMatchForms_data();
    void concordanceMatchForms();
    void concordancePaging_data();
    void concordancePaging();
    void concordanceLineFields();
    void moreTextSentencesAsTheLinesHaveThem();
    void concordanceLineLayoutIsTheClients();
    void concordancePacketsFollowGetwhat_data();
    void concordancePacketsFollowGetwhat();
    void concordanceTableLayouts();
    void concordanceCategorySummary_data();
    void concordanceCategorySummary();
    void concordanceMoreRows_data();
    void concordanceMoreRows();
    void concordanceCollocationTables();
    void mwuListByRule_data();
    void mwuListByRule();
    void collocatesByRule_data();
    void collocatesByRule();
    void clustersByRule_data();
    void clustersByRule();
    void keyTagsByRule_data();
    void keyTagsByRule();
    void semanticTagsByRule_data();
    void semanticTagsByRule();
    void keyAssociatesByRule_data();
    void keyAssociatesByRule();
    void brownCategories_data();
    void brownCategories();
    void brownResultTables();
    void concordanceErrors_data();
    void concordanceErrors();
    void concordanceSleepingCorpus();
    void concordanceReachesTheClient();

    void tagger_data();
    void tagger();
    void featureSets_data();
    void featureSets();
    void everyFeatureHasALine_data();
    void everyFeatureHasALine();
    void furtherWordsCarryTheirOwnSets();

private:
    // Every one-word line of the built-in corpus, fetched once.
    const QList<QVariantMap> &everyLine();
    // Filled by everyLine() on first use and kept for the rest of the run, so the large request
    // behind it is made once for all the rows of everyFeatureHasALine().
    QList<QVariantMap> m_everyLine;

    // Sends one request and waits for it. Port 0 stands for the shared server's main port; the
    // default credentials are the pair that authentication() expects to be accepted.
    Answer call(const QString &method, const QJsonArray &params, quint16 port = 0,
                const QByteArray &credentials = "kvoread:kv301", const QByteArray &verb = "POST");
    // One concordance request; the eleven packets follow the notice at ordinals 1 to 11.
    Answer concordance(const QString &instructions, int getwhat = 1, const QString &db = QStringLiteral("db:kvosample"),
                       int limitForOthers = 20, const QString &method = QStringLiteral("getallconcordancedata2"),
                       quint16 port = 0)
    {
        // The inputs in the order of the method: the bits of getwhat choose the packets, the
        // instructions choose the lines, and limitForOthers caps the rows of the result tables,
        // not the lines. The lines are capped by an "l:" instruction instead.
        return call(
            method,
            {3301, getwhat, db, instructions, QStringLiteral("\r\n\r\n\r\n\r\n"), QString(), QString(), limitForOthers},
            port);
    }
    // The terms and row limits the result tables are checked with.
    static void resultTables_data();
    // The instruction that finds a word, or words standing together.
    QString termInstruction(const QString &term) const;
    // Gives 0 for a word the corpus lacks, and the text is read as Latin-1, so only plain ASCII
    // words should be passed.
    int id(const char *word) const { return m_server->corpus().wordId(QString::fromLatin1(word)); }
    // The instruction that finds one word. A misspelt word would give "idn:0", an id no word form
    // has, so a test using it would see no lines rather than an error.
    QString idn(const char *word) const
    {
        return QStringLiteral("idn:%1").arg(m_server->corpus().wordId(QString::fromLatin1(word)));
    }

    // The shared server on the built-in corpus. It is declared before the network manager, so the
    // manager and its open connections are destroyed first.
    std::unique_ptr<CorpusServer> m_server;
    // The listings as they were when the server started. Tests copy them, change the copy and set
    // it; cleanup() puts these back.
    QList<CorpusListing> m_defaultListings;
    // One manager for all calls, so connections may be kept alive and used again. failureModes()
    // allows for that when it counts the requests of a dropped connection.
    QNetworkAccessManager m_net;
};

void TestServer::initTestCase()
{
    // A failed check here makes Qt Test skip all the tests, so they can take a running server for
    // granted. The listings are read before any test can alter them.
    m_server = std::make_unique<CorpusServer>();
    QVERIFY(m_server->port() != 0);
    m_defaultListings = m_server->listings();
}

void TestServer::cleanup()
{
    // Runs after failed tests too, so a listing or fault left behind by an early return does not
    // reach the next test. The call log is emptied as well, which is why tests can compare exact
    // numbers of calls.
    m_server->setListings(m_defaultListings);
    m_server->clearBehaviours();
    m_server->clearCalls();
}

Answer TestServer::call(const QString &method, const QJsonArray &params, quint16 port, const QByteArray &credentials,
                        const QByteArray &verb)
{
    // The method name goes into the path between encoded double quotes (%22).
    QUrl url(QStringLiteral("http://127.0.0.1/datasnap/rest/TServerMethods1/%22") + method + QStringLiteral("%22"));
    // A name that starts with a slash is taken as a whole path. probePathsAnswer404() uses this to
    // ask for "/" and "/1" outside the method folder.
    if (method.startsWith(u'/'))
        url = QUrl(QStringLiteral("http://127.0.0.1") + method);
    url.setPort(port ? port : m_server->port());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!credentials.isEmpty())
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson();
    // The JSON body is sent with POST only; the GET probes go out without one.
    QNetworkReply *reply = m_net.sendCustomRequest(request, verb, verb == "POST" ? body : QByteArray());
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still running when the function returns
    // dies with the loop and cannot call into a destroyed object.
    QTimer::singleShot(kvtest::kEventWaitMs, &loop, &QEventLoop::quit);
    // A reply that has finished already will not signal again, and waiting for it would then last
    // until the timer fires.
    if (!reply->isFinished())
        loop.exec();
    Answer a;
    // Without an HTTP answer the attribute is unset and toInt() gives the 0 that Answer documents.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status, error and body are read before abort(), because aborting a reply that is still
    // running changes its error. A reply that did not finish in time is recorded as a timeout
    // here.
    a.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    a.json = QJsonDocument::fromJson(reply->readAll()).object();
    reply->abort();
    // Deletion is left to the event loop, as Qt asks for network replies, since the object may
    // still have events waiting.
    reply->deleteLater();
    return a;
}

void TestServer::tokenise_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("words");
    QTest::addRow("apostrophes and hyphens inside words")
        << "Don't stop at nine o'clock, well-known!"
        << QStringList{QStringLiteral("don't"), QStringLiteral("stop"),    QStringLiteral("at"),
                       QStringLiteral("nine"),  QStringLiteral("o'clock"), QStringLiteral("well-known")};
    QTest::addRow("joiners at the edges are not words")
        << "'quoted' -dash- rock'n"
        << QStringList{QStringLiteral("quoted"), QStringLiteral("dash"), QStringLiteral("rock'n")};
    QTest::addRow("digits and punctuation split")
        << "Route 66, A4-paper" << QStringList{QStringLiteral("route"), QStringLiteral("a"), QStringLiteral("paper")};
    // Folding leaves letters outside A to Z as they are: the capital umlauts stay while the ASCII
    // letters after them become small. The expected words would differ if the whole Unicode case
    // mapping were used.
    QTest::addRow("folds A to Z only") << QString::fromUtf8("ÄRGER Über ZEBRA")
                                       << QStringList{QString::fromUtf8("Ärger"), QString::fromUtf8("Über"),
                                                      QStringLiteral("zebra")};
    QTest::addRow("empty") << "" << QStringList{};
}

void TestServer::tokenise()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, words);
    // The test slot has the same name as the function it tests and hides it inside the class, so
    // the namespace has to be written out. The same holds for splitSentences() and
    // brownSentence().
    QCOMPARE(kvtest::tokenise(sentence), words);
}

void TestServer::splitSentences_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QStringList>("sentences");
    QTest::addRow("three kinds of end") << "One two. Three? Four!"
                                        << QStringList{QStringLiteral("One two."), QStringLiteral("Three?"),
                                                       QStringLiteral("Four!")};
    QTest::addRow("closing quote stays with its sentence")
        << "He said \"stop.\" Then he left."
        << QStringList{QStringLiteral("He said \"stop.\""), QStringLiteral("Then he left.")};
    // The point in "4.5" is followed by a digit, not a blank, so it ends nothing. The rest after
    // the last stop, "Fine", still counts as a sentence although it has no stop of its own.
    QTest::addRow("a point inside a token does not end")
        << "It cost 4.5 pounds. Fine" << QStringList{QStringLiteral("It cost 4.5 pounds."), QStringLiteral("Fine")};
    QTest::addRow("ellipsis") << "Wait... Go." << QStringList{QStringLiteral("Wait..."), QStringLiteral("Go.")};
}

void TestServer::splitSentences()
{
    QFETCH(QString, paragraph);
    QFETCH(QStringList, sentences);
    QCOMPARE(kvtest::splitSentences(paragraph), sentences);
}

void TestServer::indexFindsEveryOccurrence()
{
    const Corpus &corpus = m_server->corpus();
    QCOMPARE(corpus.categories().size(), 3);
    QCOMPARE(corpus.texts().size(), corpusFiles().size());
    // Compares the index with a count made by the pattern above over the raw files, so the
    // server's tokeniser and the test's pattern have to agree on what a word is.
    QCOMPARE(corpus.tokenCount(), countMatches(corpusFiles(), kWord));

    // "The old harbour bridge ...": first sentence of the harbour text, third word.
    int harbourText = 0;
    // Text ids start at 1, so 0 can stand for "not found" and the check after the loop catches a
    // missing text.
    for (const CorpusText &t : corpus.texts()) {
        if (t.title == u"harbour-bridge")
            harbourText = t.id;
    }
    QVERIFY(harbourText);
    // An occurrence is text id, sentence number and word position, the last two counted from 1.
    // The upper-case query shows that the lookup folds case.
    QVERIFY(corpus.occurrences(QStringLiteral("HARBOUR")).contains(Occurrence{harbourText, 1, 3}));

    // The word boundary also holds before a hyphen or apostrophe, so "lighthouse-keeper" would
    // count here while the index keeps it as one other word. The equality needs texts without such
    // forms.
    const QRegularExpression lighthouse(QStringLiteral("\\blighthouse\\b"), QRegularExpression::CaseInsensitiveOption);
    const QList<Occurrence> found = corpus.occurrences(QStringLiteral("lighthouse"));
    QCOMPARE(found.size(), countMatches(corpusFiles(), lighthouse));
    for (const Occurrence &o : found) {
        const CorpusSentence *s = corpus.sentence(o.text, o.sentence);
        QVERIFY(s);
        // Positions count from 1 and the word list from 0, hence the minus one. value() gives an
        // empty string for a bad position, so the comparison fails instead of crashing.
        QCOMPARE(s->words.value(o.position - 1), QStringLiteral("lighthouse"));
    }

    QVERIFY(corpus.occurrences(QStringLiteral("zyzzyva")).isEmpty());
    QCOMPARE(corpus.frequency(QStringLiteral("zyzzyva")), 0);
}

void TestServer::brokenCorpusFolderIsReported()
{
    QTemporaryDir dir;
    // Three stages of a broken folder follow in order: one that does not exist, one that exists
    // but holds no text, and one whose only text has bad bytes.
    QVERIFY_THROWS_EXCEPTION(CorpusError, Corpus::loadFolder(dir.filePath(QStringLiteral("missing"))));
    QVERIFY_THROWS_EXCEPTION(CorpusError, Corpus::loadFolder(dir.path())); // no text
    QDir(dir.path()).mkdir(QStringLiteral("News"));
    QFile bad(dir.filePath(QStringLiteral("News/bad.txt")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The byte E9 opens a three-byte sequence in UTF-8, but a blank follows it, so the text cannot
    // be decoded. In Latin-1 the same byte would be an accented e.
    bad.write("Caf\xE9 au lait.\n");
    bad.close();
    try {
        Corpus::loadFolder(dir.path());
        QFAIL("a text that is not UTF-8 was accepted");
    } catch (const CorpusError &e) {
        // It is not enough that loading fails: the message has to name the file, so that somebody
        // with many texts can find the bad one.
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.txt")));
    }
}

void TestServer::brownSentence_data()
{
    QTest::addColumn<QString>("tagged");
    QTest::addColumn<QString>("plain");
    // The tagged form splits punctuation from the words; the plain form has to put it back. Double
    // backquotes and double apostrophes both turn into a straight quote, the first joined to the
    // word after it and the second to the word before.
    QTest::addRow("quotes, comma and full stop")
        << "\t``/`` Only/rb a/at handful/nn ''/'' ,/, the/at jury/nn said/vbd ./."
        << "\"Only a handful\", the jury said.";
    QTest::addRow("brackets, colon, semicolon and dash")
        << "Costs/nns (/( see/vb above/rb )/) :/: high/jj ;/. low/jj --/-- maybe/rb ?/."
        << "Costs (see above): high; low -- maybe?";
    QTest::addRow("single quotes open and close alike") << "a/at '/' dust/nn '/' period/nn ,/, '/' why/wrb '/' ./."
                                                        << "a 'dust' period, 'why'.";
    // A token may hold a slash itself: "1/2/cd" is the word "1/2" with the tag "cd". Splitting at
    // the first slash would give the word "1".
    QTest::addRow("tag split at the last slash") << "1/2/cd inch/nn"
                                                 << "1/2 inch";
    QTest::addRow("headline tags") << "Merger/nn-hl proposed/vbn-hl ./.-hl"
                                   << "Merger proposed.";
    QTest::addRow("blank line") << " \t "
                                << "";
}

void TestServer::brownSentence()
{
    QFETCH(QString, tagged);
    QFETCH(QString, plain);
    QCOMPARE(kvtest::brownSentence(tagged), plain);
}

// A Brown word is a whole token holding a letter or digit, folded A to Z; its span covers the
// token in the line's text.
void TestServer::brownWords_data()
{
    QTest::addColumn<QString>("tagged");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("tags");
    // A digit is enough to make a word, so "1961", "$4" and "5" count, while the comma, the quotes
    // and the full stop do not. The points inside "u.s." belong to the word. Tags are listed for
    // words only, so both lists have the same length.
    QTest::addRow("numbers and dotted names are words")
        << "In/in 1961/cd the/at U.S./np paid/vbd $4/nns ,/, ''/'' 5/cd ./."
        << QStringList{QStringLiteral("in"),   QStringLiteral("1961"), QStringLiteral("the"), QStringLiteral("u.s."),
                       QStringLiteral("paid"), QStringLiteral("$4"),   QStringLiteral("5")}
        << QStringList{QStringLiteral("in"),  QStringLiteral("cd"),  QStringLiteral("at"), QStringLiteral("np"),
                       QStringLiteral("vbd"), QStringLiteral("nns"), QStringLiteral("cd")};
    QTest::addRow("punctuation and quotes are none")
        << "``/`` Jury's/nn$ mid-1950's/nn --/-- (/( ok/uh )/) ''/''"
        << QStringList{QStringLiteral("jury's"), QStringLiteral("mid-1950's"), QStringLiteral("ok")}
        << QStringList{QStringLiteral("nn$"), QStringLiteral("nn"), QStringLiteral("uh")};
}

void TestServer::brownWords()
{
    QFETCH(QString, tagged);
    QFETCH(QStringList, words);
    QFETCH(QStringList, tags);
    // Words, tags and spans run in parallel: entry i of each describes the same token. The size
    // check has to come before the loop, which indexes the spans by word number.
    const BrownLine line = readBrownLine(tagged);
    QCOMPARE(line.words, words);
    QCOMPARE(line.tags, tags);
    QCOMPARE(line.spans.size(), words.size());
    // Cuts the span out of the untagged text and folds it; it must give the word again. This
    // catches spans shifted by punctuation that the plain text joins to a word.
    for (qsizetype i = 0; i < words.size(); ++i)
        QCOMPARE(foldCase(QStringView(line.text).mid(line.spans[i].start, line.spans[i].length)), words[i]);
}

namespace {

// Creates or overwrites a file; the content is flushed when the QFile goes out of scope. A failed
// check leaves only this helper, so the calling test is marked as failed but carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Three genres in both accepted spellings, "A." and "K:". The genre line repeated after "LIST OF
// TEXTS" and the text entry "A01." belong to the second part of the file. cr01 has no genre in it,
// which brokenBrownFolderIsReported() uses.
const QByteArray kContents = "CONTENTS\n\nA. PRESS: REPORTAGE\nK: FICTION: GENERAL\nL: FICTION: MYSTERY\n\n"
                             "LIST OF TEXTS\n\nA. PRESS: REPORTAGE\n\nA01. A paper\n";

} // namespace

// A folder of plain texts without category folders (the Brown corpus's plain texts) is one
// category named after the folder; category folders beside them come first.
void TestServer::textsRightInTheFolder()
{
    QTemporaryDir tmp;
    // The folder is made inside the temporary one so that its name is known: the category of the
    // loose texts has to be "plain", not the random name of the temporary folder.
    const QDir root(tmp.filePath(QStringLiteral("plain")));
    // The News folder is created at once but stays empty for the first load, where it must not
    // yield a category.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("News"))));
    // Written before ca01.txt, yet expected after it: the order of the texts comes from their
    // names.
    writeFile(root.filePath(QStringLiteral("cb02.txt")), "Second text here.\n");
    writeFile(root.filePath(QStringLiteral("ca01.txt")), "First text. Two sentences.\n\nA new paragraph.\n");
    writeFile(root.filePath(QStringLiteral("notes.md")), "Not a text.\n");

    const Corpus loose = Corpus::loadFolder(root.path());
    QCOMPARE(loose.categories().size(), 1);
    QCOMPARE(loose.categories()[0].name, QStringLiteral("plain"));
    QCOMPARE(loose.texts().size(), 2);
    QCOMPARE(loose.texts()[0].title, QStringLiteral("ca01"));
    QCOMPARE(loose.texts()[0].category, 1);
    // "First text." and "Two sentences." in the first paragraph and "A new paragraph." after the
    // blank line: three sentences in two paragraphs.
    QCOMPARE(loose.texts()[0].sentenceCount, 3);
    QCOMPARE(loose.texts()[0].paragraphCount, 2);
    QCOMPARE(loose.texts()[1].title, QStringLiteral("cb02"));

    // With a text in News the same folder is loaded again. News takes category 1, and the loose
    // texts move from category 1 to 2, so ids from the first load do not hold for the second.
    writeFile(root.filePath(QStringLiteral("News/report.txt")), "A report.\n");
    const Corpus mixed = Corpus::loadFolder(root.path());
    QCOMPARE(mixed.categories().size(), 2);
    QCOMPARE(mixed.categories()[0].name, QStringLiteral("News"));
    QCOMPARE(mixed.categories()[1].name, QStringLiteral("plain"));
    QCOMPARE(mixed.texts()[0].title, QStringLiteral("report"));
    QCOMPARE(mixed.texts()[1].category, 2);
}

void TestServer::brownFolderLayout()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("CONTENTS")), kContents);
    writeFile(dir.filePath(QStringLiteral("README")), "not a text\n");
    // Genre K before A in the folder listing must not matter: categories follow CONTENTS.
    writeFile(dir.filePath(QStringLiteral("ck01")),
              "\n\n\tIt/pps rained/vbd ./.\n\n\n\tShe/pps ran/vbd ./.\nHe/pps sat/vbd ./.\n");
    writeFile(dir.filePath(QStringLiteral("ca02")), "\tB/np ./.\n");
    // The three texts are written in the order ck01, ca02, ca01 and expected back as ca01, ca02,
    // ck01, with ids 1 to 3.
    writeFile(dir.filePath(QStringLiteral("ca01")), "\tA/np said/vbd ./.\n");

    const Corpus corpus = Corpus::loadBrown(dir.path());
    QCOMPARE(corpus.categories().size(), 12); // the service's twelve, with or without texts
    QCOMPARE(corpus.categories()[0].name, QStringLiteral("Press: reportage"));
    QCOMPARE(corpus.categories()[9].name, QStringLiteral("General fiction"));
    QStringList titles;
    for (const CorpusText &t : corpus.texts())
        titles << t.title;
    QCOMPARE(titles, (QStringList{QStringLiteral("ca01"), QStringLiteral("ca02"), QStringLiteral("ck01")}));
    const CorpusText &fiction = corpus.texts()[2];
    // A category id is its place in the list plus one: General fiction stands at index 9 and has
    // id 10.
    QCOMPARE(fiction.category, 10);
    // In ck01 a tab starts a paragraph and each line is a sentence. "She ran." and "He sat." are
    // therefore two sentences of the second paragraph, and the runs of blank lines add nothing.
    QCOMPARE(fiction.paragraphCount, 2);
    QCOMPARE(fiction.sentenceCount, 3);
    QCOMPARE(corpus.sentence(3, 3)->string, QStringLiteral("He sat."));
    QCOMPARE(corpus.sentence(3, 3)->paragraph, 2);
    // Two words in ca01, one in ca02, and three sentences of two words in ck01. The full stops are
    // tokens of the files but no words.
    QCOMPARE(corpus.tokenCount(), 2 + 1 + 6);
}

void TestServer::brokenBrownFolderIsReported_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no CONTENTS file
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("errorPart");
    QTest::addRow("no CONTENTS") << QByteArray() << "ca01" << QByteArray("A/np ./.\n") << "CONTENTS";
    QTest::addRow("CONTENTS without genres")
        << QByteArray("LIST OF TEXTS\nA. x\n") << "ca01" << QByteArray("A/np ./.\n") << "genre";
    QTest::addRow("genre not named") << kContents << "cr01" << QByteArray("A/np ./.\n") << "cr01";
    QTest::addRow("untagged text") << kContents << "ca01" << QByteArray("\tA/np ./.\n\nPlain words here.\n")
                                   << "ca01, line 3";
    QTest::addRow("not UTF-8") << kContents << "ca01" << QByteArray("Caf\xE9/nn ./.\n") << "ca01";
    // A valid tagged line in a file whose name is not of the Brown kind is passed over, which
    // leaves the folder without any text.
    QTest::addRow("no text") << kContents << "notes.txt" << QByteArray("A/np ./.\n") << "no text";
}

void TestServer::brokenBrownFolderIsReported()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, text);
    QFETCH(QString, errorPart);
    QTemporaryDir dir;
    // An empty byte array stands for a folder where CONTENTS is absent, not for an empty file of
    // that name.
    if (!contents.isEmpty())
        writeFile(dir.filePath(QStringLiteral("CONTENTS")), contents);
    writeFile(dir.filePath(fileName), text);
    try {
        Corpus::loadBrown(dir.path());
        QFAIL("a broken Brown folder was accepted");
    } catch (const CorpusError &e) {
        // The whole message is printed on failure, so a changed wording can be seen without a
        // debugger.
        QVERIFY2(QString::fromUtf8(e.what()).contains(errorPart), e.what());
    }
}

// The real Brown corpus, when the setup script has installed it (never part of the repository).
void TestServer::brownCorpus()
{
    // An empty name means no corpus was found, and the test is skipped. A folder that is set but
    // does not hold the corpus is a failure instead, so that a wrong setting does not pass
    // unnoticed.
    const QString folder = Corpus::brownFolder();
    if (folder.isEmpty())
        QSKIP("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    // The server is built inside the try block but needed after it, hence the pointer outside.
    std::unique_ptr<CorpusServer> started;
    try {
        started = std::make_unique<CorpusServer>(Corpus::builtinFolder(), folder);
    } catch (const CorpusError &e) { // a KOVAREN_BROWN_DIR that points at no corpus
        QFAIL(e.what());
    }
    CorpusServer &server = *started;
    const Corpus *brown = server.brownCorpus();
    QVERIFY(brown);

    // Fixed properties of the published corpus: 500 texts, here grouped in the service's twelve
    // categories.
    QCOMPARE(brown->texts().size(), 500);
    QCOMPARE(brown->categories().size(), 12);
    const CorpusText &first = brown->texts().first();
    QCOMPARE(first.title, QStringLiteral("ca01"));
    QCOMPARE(brown->categories()[first.category - 1].name, QStringLiteral("Press: reportage"));
    QCOMPARE(brown->sentence(first.id, 1)->string,
             QStringLiteral("The Fulton County Grand Jury said Friday an investigation of Atlanta's recent primary "
                            "election produced \"no evidence\" that any irregularities took place."));
    // Its own tags stay with the words, for the part of speech of its lines.
    const QStringList tags = wordTags(*brown->sentence(first.id, 1));
    QCOMPARE(tags.mid(0, 5), (QStringList{QStringLiteral("at"), QStringLiteral("np-tl"), QStringLiteral("nn-tl"),
                                          QStringLiteral("jj-tl"), QStringLiteral("nn-tl")}));
    QCOMPARE(tags.size(), brown->sentence(first.id, 1)->words.size());
    // The suffix "-tl" does not change the part of speech: "np-tl" still gives 2, a name, and
    // "jj-tl" gives 5, an adjective.
    QCOMPARE(partOfSpeechCode(tags[1]), 2);
    QCOMPARE(partOfSpeechCode(tags[3]), 5);
    const QList<Occurrence> jury = brown->occurrences(QStringLiteral("jury"));
    // "The Fulton County Grand Jury": the word is the fifth of the first sentence, found under its
    // folded form.
    QVERIFY(jury.contains(Occurrence{first.id, 1, 5}));
    QVERIFY(brown->occurrences(QStringLiteral("smartphone")).isEmpty());
    // A range, not an exact count, because what counts as a word is the loader's choice. It is
    // narrow enough to notice a corpus read in part or read twice.
    QVERIFY2(brown->tokenCount() > 1'000'000 && brown->tokenCount() < 1'200'000,
             qPrintable(QString::number(brown->tokenCount())));

    // Listed first, so the small corpus stays the main one until a test lists Brown last.
    QCOMPARE(server.listings().first().schema, QStringLiteral("brown"));
    QList<CorpusListing> listings = server.listings();
    // Moves the first listing, Brown, to the end and keeps the order of the others. The last
    // listing is the main corpus, so the start-up data now describes Brown.
    std::rotate(listings.begin(), listings.begin() + 1, listings.end());
    server.setListings(listings);
    const Answer a = call(QStringLiteral("getstartupdata2"), {3301, QString(), false}, server.port());
    QCOMPARE(a.status, 200);
    DataSet categories;
    categories.setData(packetAt(a.json, 2));
    QCOMPARE(categories.recordCount(), 12);
    // Each text is in one category, so the twelve token counts must add up to the corpus's own
    // total. A text left out or counted under two categories would break the sum.
    int tokens = 0;
    for (categories.first(); !categories.eof(); categories.next())
        tokens += categories.fieldByName(QStringLiteral("cb_token_count")).value().toInt();
    QCOMPARE(tokens, brown->tokenCount());
}

void TestServer::authentication_data()
{
    QTest::addColumn<QByteArray>("credentials");
    QTest::addColumn<int>("status");
    QTest::addRow("none") << QByteArray() << 401;
    QTest::addRow("wrong password") << QByteArray("kvoread:wrong") << 401;
    QTest::addRow("wrong user") << QByteArray("someone:kv301") << 401;
    QTest::addRow("right") << QByteArray("kvoread:kv301") << 200;
}

void TestServer::authentication()
{
    QFETCH(QByteArray, credentials);
    QFETCH(int, status);
    // The inputs are left empty because echoserver2 takes none; the status therefore depends on
    // the credentials alone.
    QCOMPARE(call(QStringLiteral("echoserver2"), {}, 0, credentials).status, status);
}

void TestServer::probePathsAnswer404()
{
    // Sent with GET and without credentials, so the answer also shows that an unknown path gives
    // 404 before any login is asked for.
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("/1")})
        QCOMPARE(call(path, {}, 0, {}, "GET").status, 404);
}

void TestServer::echoServer()
{
    const Answer a = call(QStringLiteral("echoserver2"), {});
    QCOMPARE(a.status, 200);
    QCOMPARE(a.json.value(QStringLiteral("result")).toArray(),
             (QJsonArray{QStringLiteral("3.30.1"), 10000, 10000000, 10000000, 20}));
}

void TestServer::startupData_data()
{
    // The columns after wordLists are what is expected: the schemas in order, the categories of
    // the second corpus, and the rows of the word list table, where 0 means that the output is
    // empty.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("wordLists");
    QTest::addColumn<QStringList>("corpora");
    QTest::addColumn<int>("secondCategories");
    QTest::addColumn<int>("wordListRows");
    // In both lists kvosample comes last and is the main corpus. The second corpus stays
    // kvofiction even when kvoacademic is unlocked between them, so the second category count is 1
    // in every row.
    const QStringList two{QStringLiteral("kvofiction"), QStringLiteral("kvosample")};
    const QStringList three{QStringLiteral("kvofiction"), QStringLiteral("kvoacademic"), QStringLiteral("kvosample")};
    QTest::addRow("plain, no codes") << "getstartupdata2"
                                     << "" << true << two << 1 << 2;
    QTest::addRow("L form") << "getstartupdata2L"
                            << "" << true << two << 1 << 2;
    QTest::addRow("no word lists wanted") << "getstartupdata2"
                                          << "" << false << two << 1 << 0;
    // Codes are separated by commas; the one that does not fit, 12, is ignored and 4711 unlocks
    // the academic listing.
    QTest::addRow("access code unlocks a corpus") << "getstartupdata2"
                                                  << "12,4711" << true << three << 1 << 2;
    // 471 is the beginning of 4711. It must unlock nothing, so codes have to be compared whole.
    QTest::addRow("unknown code") << "getstartupdata2L"
                                  << "471" << true << two << 1 << 2;
}

void TestServer::startupData()
{
    QFETCH(QString, method);
    QFETCH(QString, codes);
    QFETCH(bool, wordLists);
    QFETCH(QStringList, corpora);
    QFETCH(int, secondCategories);
    QFETCH(int, wordListRows);

    const Answer a = call(method, {3301, codes, wordLists});
    QCOMPARE(a.status, 200);
    const QJsonArray result = a.json.value(QStringLiteral("result")).toArray();
    // Six packets and the news text: corpora, then primings and categories of the main corpus,
    // then the same two for the second corpus, then the word lists. The numbers given to
    // packetAt() below follow this order.
    QCOMPARE(result.size(), 7);
    QVERIFY(!result.at(6).toString().isEmpty()); // news alert

    DataSet list;
    list.setData(packetAt(a.json, 0));
    QCOMPARE(list.fieldNames(), (QStringList{QStringLiteral("corpus_schema"), QStringLiteral("corpus_display_name"),
                                             QStringLiteral("corpus_category"), QStringLiteral("corpus_details"),
                                             QStringLiteral("corpus_language"), QStringLiteral("corpus_status"),
                                             QStringLiteral("corpus_url"), QStringLiteral("grey_out_list"),
                                             QStringLiteral("display_icon"), QStringLiteral("ds1")}));
    QStringList schemas;
    for (list.first(); !list.eof(); list.next()) {
        schemas << list.fieldByName(QStringLiteral("corpus_schema")).value().toString();
        // Decoding the icon shows that the field holds a real image; a broken one gives a null
        // image of width 0.
        QVERIFY(QImage::fromData(list.fieldByName(QStringLiteral("display_icon")).value().toByteArray()).width() > 0);
    }
    QCOMPARE(schemas, corpora);

    DataSet priming, categories, priming2, categories2;
    priming.setData(packetAt(a.json, 1));
    QCOMPARE(priming.fieldNames(),
             (QStringList{QStringLiteral("feature"), QStringLiteral("proportion"), QStringLiteral("freq")}));
    QCOMPARE(priming.recordCount(), 51);
    categories.setData(packetAt(a.json, 2));
    QCOMPARE(categories.fieldNames(),
             (QStringList{QStringLiteral("idcb_text_categories"), QStringLiteral("cb_category"),
                          QStringLiteral("cb_token_count"), QStringLiteral("cb_overall_proportion")}));
    QCOMPARE(categories.recordCount(), 3); // the main corpus holds every category
    priming2.setData(packetAt(a.json, 3));
    QCOMPARE(priming2.recordCount(), 51);
    categories2.setData(packetAt(a.json, 4));
    QCOMPARE(categories2.recordCount(), secondCategories);

    // When no word lists are wanted the output is an empty string, not a packet with zero rows, so
    // it must not be loaded as a table.
    if (wordListRows == 0) {
        QCOMPARE(result.at(5).toString(), QString());
    } else {
        DataSet lists;
        lists.setData(packetAt(a.json, 5));
        QCOMPARE(lists.fieldNames(), (QStringList{QStringLiteral("idword_lists"), QStringLiteral("display_name"),
                                                  QStringLiteral("details"), QStringLiteral("status")}));
        QCOMPARE(lists.recordCount(), wordListRows);
    }
}

void TestServer::startupFrequenciesMatchTheText()
{
    const Answer a = call(QStringLiteral("getstartupdata2"), {3301, QString(), false});
    QCOMPARE(a.status, 200);

    // Categories of the main corpus: token counts and whole-per-cent shares.
    DataSet categories;
    categories.setData(packetAt(a.json, 2));
    // The total comes from the raw files, not from the server's table, so an error shared by all
    // categories would still show.
    const int total = countMatches(corpusFiles(), kWord);
    const QStringList names{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")};
    QCOMPARE(categories.recordCount(), names.size());
    categories.first();
    // Categories are numbered from 1 in the order of their names, and the table has to list them
    // in that order. The loop moves the table and the counter on together.
    for (int i = 0; i < names.size(); ++i, categories.next()) {
        const int tokens = countMatches(corpusFiles({names[i]}), kWord);
        QCOMPARE(categories.fieldByName(QStringLiteral("idcb_text_categories")).value().toInt(), i + 1);
        QCOMPARE(categories.fieldByName(QStringLiteral("cb_category")).value().toString(), names[i]);
        QCOMPARE(categories.fieldByName(QStringLiteral("cb_token_count")).value().toInt(), tokens);
        // qRound() and the service's rounding differ only on an exact half per cent, so this line
        // needs texts whose shares do not fall on one. brownCategories() checks the halves.
        QCOMPARE(categories.fieldByName(QStringLiteral("cb_overall_proportion")).value().toInt(),
                 qRound(100.0 * tokens / total));
    }

    // Priming features of the second corpus (fiction): every word is in a sentence that is
    // negated ("Is Not", 10) or not ("Is", 11), so those two count each word once.
    DataSet priming;
    priming.setData(packetAt(a.json, 3));
    int words = 0;
    int feature = 0;
    // The rows must be numbered 1 to 51 without a gap, since features 10 and 11 are picked by that
    // number.
    for (priming.first(); !priming.eof(); priming.next()) {
        const int k = ++feature;
        QCOMPARE(priming.fieldByName(QStringLiteral("feature")).value().toString(), QString::number(k));
        if (k == 10 || k == 11)
            words += priming.fieldByName(QStringLiteral("freq")).value().toInt();
    }
    QCOMPARE(feature, 51);
    QCOMPARE(words, countMatches(corpusFiles({QStringLiteral("Fiction")}), kWord));
}

void TestServer::corpusFrequencies_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("maincorpus");
    QTest::addColumn<QString>("secondcorpus");
    // Per output, the start-up output it equals (1, 2: main corpus; 3, 4: second corpus), or
    // 0 for an empty packet.
    QTest::addColumn<QList<int>>("sameas");
    // Outputs 1 to 4 of the start-up call serve as the reference: 1 and 2 belong to kvosample, 3
    // and 4 to kvofiction. Asking for the same two corpora in the same order gives the list 1, 2,
    // 3, 4.
    QTest::addRow("both corpora") << "getcorpusfreqs2"
                                  << "db:kvosample"
                                  << "db:kvofiction" << QList<int>{1, 2, 3, 4};
    // With kvofiction in first place its tables, 3 and 4 at start-up, fill the first two outputs,
    // and the empty second name leaves the other two empty.
    QTest::addRow("main corpus only, L form") << "getcorpusfreqs2L"
                                              << "db:kvofiction"
                                              << "" << QList<int>{3, 4, 0, 0};
    QTest::addRow("compare corpus only") << "getcorpusfreqs2"
                                         << ""
                                         << "db:kvosample" << QList<int>{0, 0, 1, 2};
    QTest::addRow("nothing asked") << "getcorpusfreqs2"
                                   << ""
                                   << "" << QList<int>{0, 0, 0, 0};
}

void TestServer::corpusFrequencies()
{
    QFETCH(QString, method);
    QFETCH(QString, maincorpus);
    QFETCH(QString, secondcorpus);
    QFETCH(QList<int>, sameas);
    const Answer startup = call(QStringLiteral("getstartupdata2"), {3301, QString(), false});
    QCOMPARE(startup.status, 200);
    const Answer a = call(method, {3301, maincorpus, secondcorpus});
    QCOMPARE(a.status, 200);
    QCOMPARE(a.json.value(QStringLiteral("result")).toArray().size(), 4);
    // The packets are compared byte by byte, so layout, row order and encoding must match the
    // start-up answer as well as the values.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(packetAt(a.json, i), sameas[i] ? packetAt(startup.json, sameas[i]) : QByteArray());

    // The two corpora cover different texts: their category tables differ.
    DataSet fiction;
    fiction.setData(packetAt(startup.json, 4));
    QCOMPARE(fiction.recordCount(), 1);
    QCOMPARE(currentFieldText(fiction, QStringLiteral("cb_category")), QStringLiteral("Fiction"));

    // The second name is wrong in every row, even where the first is empty. The message must say
    // which input it was, because both take the same kind of name.
    const Answer unknown = call(method, {3301, maincorpus, QStringLiteral("db:nothing")});
    QCOMPARE(unknown.status, 500);
    QCOMPARE(unknown.json.value(QStringLiteral("error")).toString(),
             QStringLiteral("Unknown corpus database \"db:nothing\" (secondcorpus)"));
}

void TestServer::badCalls_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("errorPart");
    QTest::addRow("unknown name") << "getnothing" << QJsonArray{} << "getnothing";
    // Method names are matched with their case, so the name fails when the capitals are missing.
    QTest::addRow("L form in the wrong case")
        << "getwordfamilysuggestionsL" << QJsonArray{3301, QStringLiteral("db:x"), QStringLiteral("a")}
        << "getwordfamilysuggestionsL";
    // Some methods exist in the L form alone; moreTextSentencesAsTheLinesHaveThem() calls this one
    // as getmoresourcetextL.
    QTest::addRow("no plain form") << "getmoresourcetext" << QJsonArray{3301, QStringLiteral("db:x"), 1, 2}
                                   << "getmoresourcetext";
    QTest::addRow("too few parameters") << "getstartupdata2" << QJsonArray{3301, QStringLiteral("")}
                                        << "getstartupdata2";
    // The text "true" is not converted to a Boolean. The error has to name the input, here
    // getwordlists, and not just the method.
    QTest::addRow("string for a Boolean")
        << "getstartupdata2" << QJsonArray{3301, QStringLiteral(""), QStringLiteral("true")} << "getwordlists";
    // A JSON number can carry a fraction; 1.5 must be refused and not cut down to 1.
    QTest::addRow("fraction for an Integer") << "getawordlist" << QJsonArray{3301, 1.5} << "wordlistid";
    QTest::addRow("packet not base64") << "getkeywordsforadataset"
                                       << QJsonArray{3301, QStringLiteral("db:x"), 5, QStringLiteral("@@@")}
                                       << "lexicondataset";
}

void TestServer::badCalls()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(QString, errorPart);
    const Answer a = call(method, params);
    QCOMPARE(a.status, 500);
    QVERIFY2(a.json.value(QStringLiteral("error")).toString().contains(errorPart),
             qPrintable(a.json.value(QStringLiteral("error")).toString()));
}

void TestServer::failureModes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("mode");
    // Two methods of different output shape, each with five modes: the start-up data has packets
    // first and a text last, the term check six texts and then two packets.
    for (const char *method : {"getstartupdata2", "checklexiconforseveralwords4L"}) {
        for (const char *mode : {"exception", "unauthorised", "drop", "damaged", "answer"})
            QTest::addRow("%s, %s", method, mode) << QString::fromLatin1(method) << QString::fromLatin1(mode);
    }
}

void TestServer::failureModes()
{
    QFETCH(QString, method);
    QFETCH(QString, mode);
    // The term check's left half gets suggestions, so that it has a packet to damage.
    const bool lexicon = method.startsWith(u"checklexicon");
    // "lamp lens" is no phrase of the corpus but both words share sentences, so the left half
    // comes back with a packet of suggestions. Without it there would be nothing for the "damaged"
    // mode to damage.
    const QJsonArray params = lexicon ? lexiconParams(QStringLiteral("db:kvosample"), QStringLiteral("db:kvosample"),
                                                      QStringLiteral("lamp lens"), QStringLiteral("lamp"), 1, 0)
                                      : QJsonArray{3301, QString(), true};
    // Where the packet to look at stands in the answer: output 6 of the term check is the left
    // suggestions, output 0 of the start-up data the corpus list.
    const int packetOrdinal = lexicon ? 6 : 0;
    // The length is given because the bytes are no plain text: two control bytes and the six
    // letters of "packet". It is no loadable table, which shows that a fixed answer is passed on
    // unchecked.
    const QByteArray packet("\x01\x02packet", 8);
    // A fixed answer needs one value per output, in order and of the output's type: texts as
    // QString, packets as QByteArray.
    const QVariantList given = lexicon ? QVariantList{QStringLiteral("lamp"),
                                                      QString(),
                                                      QStringLiteral("idn:x"),
                                                      QString(),
                                                      QString(),
                                                      QStringLiteral("lamp"),
                                                      packet,
                                                      QByteArray()}
                                       : QVariantList{QByteArray(), QByteArray(), QByteArray(),          QByteArray(),
                                                      QByteArray(), QByteArray(), QStringLiteral("news")};
    const QString packetText = QString::fromLatin1(packet.toBase64());
    // The same values as they must look in JSON: packets as Base64 text, an empty packet or text
    // as an empty string.
    const QJsonArray givenJson =
        lexicon ? QJsonArray{QStringLiteral("lamp"),
                             QStringLiteral(""),
                             QStringLiteral("idn:x"),
                             QStringLiteral(""),
                             QStringLiteral(""),
                             QStringLiteral("lamp"),
                             packetText,
                             QStringLiteral("")}
                : QJsonArray{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),    QStringLiteral(""),
                             QStringLiteral(""), QStringLiteral(""), QStringLiteral("news")};

    // One behaviour is set per row, so each mode is seen alone; the fields that do not belong to
    // the mode keep a value that has no effect.
    MethodBehaviour b;
    b.exceptionText = mode == u"exception" ? QStringLiteral("Corpus offline for maintenance") : QString();
    b.unauthorised = mode == u"unauthorised";
    b.dropConnection = mode == u"drop";
    b.damagePackets = mode == u"damaged";
    if (mode == u"answer")
        b.answer = given;
    m_server->setBehaviour(method, b);

    const Answer a = call(method, params);
    if (mode == u"exception") {
        QCOMPARE(a.status, 500);
        QCOMPARE(a.json.value(QStringLiteral("error")).toString(), QStringLiteral("Corpus offline for maintenance"));
    } else if (mode == u"unauthorised") {
        QCOMPARE(a.status, 401);
    } else if (mode == u"drop") {
        // A dropped connection leaves no HTTP status at all, so the network error is the thing to
        // check.
        QCOMPARE(a.status, 0);
        QCOMPARE(a.error, QNetworkReply::RemoteHostClosedError);
    } else if (mode == u"damaged") {
        QCOMPARE(a.status, 200);
        DataSet list;
        // The packet has to be there and still fail to load. An empty one would also give no rows,
        // but that would be a normal answer and not damage.
        QVERIFY(!packetAt(a.json, packetOrdinal).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DataSetError, list.setData(packetAt(a.json, packetOrdinal)));
    } else {
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json.value(QStringLiteral("result")).toArray(), givenJson);
    }
    // A dropped keep-alive connection makes the network layer send the request once more.
    if (mode == u"drop")
        QVERIFY(m_server->callCount(method) >= 1);
    else
        QCOMPARE(m_server->callCount(method), 1);

    // Only the configured method misbehaves, and clearing the behaviour restores the answer.
    QCOMPARE(call(QStringLiteral("echoserver2"), {}).status, 200);
    m_server->clearBehaviour(method);
    // The earlier failure must leave nothing behind: the same call with the same inputs works once
    // the behaviour is removed.
    QCOMPARE(call(method, params).status, 200);
}

void TestServer::faultOnOnePort_data()
{
    QTest::addColumn<QString>("mode");
    // The text is the client's own message for the fault, as RemoteError carries it. Only the
    // damaged packet arrives without a transport error and fails later, when it is loaded as a
    // table.
    QTest::addColumn<QString>("error"); // empty: an answer whose packets do not load
    QTest::addRow("500") << "exception"
                         << "Home server failing";
    QTest::addRow("401") << "unauthorised"
                         << "HTTP/1.1 401 Unauthorized";
    QTest::addRow("drop") << "drop"
                          << "closed before the answer was complete";
    QTest::addRow("cut answer") << "cut"
                                << "closed before the answer was complete";
    QTest::addRow("silence") << "silent"
                             << "did not answer within 300 ms";
    QTest::addRow("damaged packet") << "damaged"
                                    << "";
}

// A fault set for one port leaves the same method whole on the server's other ports.
void TestServer::faultOnOnePort()
{
    QFETCH(QString, mode);
    QFETCH(QString, error);
    // The new port belongs to the same server object, so both ports share the corpus, the listings
    // and the call log.
    const quint16 faulty = m_server->openAnotherPort();
    MethodBehaviour b;
    b.exceptionText = mode == u"exception" ? QStringLiteral("Home server failing") : QString();
    b.unauthorised = mode == u"unauthorised";
    b.dropConnection = mode == u"drop";
    b.silent = mode == u"silent";
    b.damagePackets = mode == u"damaged";
    b.cutAnswer = mode == u"cut";
    m_server->setPortBehaviour(faulty, QStringLiteral("getstartupdata2"), b);

    // Counts the rows of the corpus list as the client receives it on a port. Faults leave it as
    // exceptions: RemoteError from the call, DataSetError from loading the packet.
    auto startup = [](quint16 port) {
        DataSet list;
        list.setData(startupcorpora(port));
        return list.recordCount();
    };
    QCOMPARE(startup(m_server->port()), 2);
    try {
        startup(faulty);
        QFAIL("the faulty port answered");
    } catch (const kv::remote::RemoteError &e) {
        // Reaching this with an empty expected text means that the damaged packet was reported as
        // a transport fault, which fails the row.
        QVERIFY2(!error.isEmpty() && e.message().contains(error), qPrintable(e.message()));
    } catch (const kv::dataset::DataSetError &) {
        QVERIFY(error.isEmpty());
    }
    // The healthy port is asked before and after the faulty one. The second time shows that the
    // fault did not spread once it had been met.
    QCOMPARE(startup(m_server->port()), 2);
    // One call before, the faulty one and one after. The faulty call is logged too, even where the
    // client never gets an answer.
    QCOMPARE(m_server->calls().size(), 3);
}

// Every packet of the answer comes without the column asked for, its rows whole.
void TestServer::columnDropped()
{
    MethodBehaviour b;
    // Column 0 is corpus_schema, so after the drop the second column, corpus_display_name, comes
    // first. The two rows must survive.
    b.dropColumn = 0;
    m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    DataSet list;
    list.setData(startupcorpora(m_server->port()));
    QCOMPARE(list.recordCount(), 2);
    QVERIFY(!list.fieldNames().contains(QStringLiteral("corpus_schema")));
    QCOMPARE(list.fieldNames().constFirst(), QStringLiteral("corpus_display_name"));

    // Or the field of that name; a packet without it comes as it is.
    b.dropColumn = -1;
    b.dropField = QStringLiteral("corpus_display_name");
    m_server->setBehaviour(QStringLiteral("getstartupdata2"), b);
    DataSet named;
    named.setData(startupcorpora(m_server->port()));
    QCOMPARE(named.recordCount(), 2);
    QVERIFY(!named.fieldNames().contains(QStringLiteral("corpus_display_name")));
    QCOMPARE(named.fieldNames().constFirst(), QStringLiteral("corpus_schema"));
    m_server->clearBehaviour(QStringLiteral("getstartupdata2"));
}

void TestServer::delayedAnswer()
{
    MethodBehaviour b;
    b.delayMs = 400;
    m_server->setBehaviour(QStringLiteral("echoserver2"), b);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(call(QStringLiteral("echoserver2"), {}).status, 200);
    // Measures from before the request, so the time includes the transfer; only the lower bound is
    // certain and checked.
    QVERIFY(clock.elapsed() >= 400);

    // The delay holds one answer back, not the server.
    b.exceptionText = QStringLiteral("late failure");
    m_server->setBehaviour(QStringLiteral("echoserver2"), b);
    clock.restart();
    const Answer late = call(QStringLiteral("echoserver2"), {});
    QCOMPARE(late.json.value(QStringLiteral("error")).toString(), QStringLiteral("late failure"));
    QVERIFY(clock.elapsed() >= 400);
}

// A loaded machine may take longer than any fixed few seconds over a large answer: the tests'
// client waits for the answer itself (tests/support/waits.h), here for one held back 12 s.
void TestServer::slowAnswerIsAwaited()
{
    MethodBehaviour b;
    // Twelve seconds lies above common fixed waits. call() has to last that long, or the row would
    // end with TimeoutError and status 0.
    b.delayMs = 12000;
    m_server->setBehaviour(QStringLiteral("echoserver2"), b);
    const Answer a = call(QStringLiteral("echoserver2"), {});
    QCOMPARE(a.error, QNetworkReply::NoError);
    QCOMPARE(a.status, 200);
}

void TestServer::logRecordsNamePortAndInputs()
{
    const quint16 second = m_server->openAnotherPort();
    QVERIFY(second != 0 && second != m_server->port());

    call(QStringLiteral("echoserver2"), {});
    call(QStringLiteral("getstartupdata2L"), {3301, QStringLiteral("4711"), true}, second);
    // Raw bytes that are not valid UTF-8. They travel as Base64 and must turn up in the log as
    // they were before encoding.
    const QByteArray packet("\x96\x19\xE0\xBD", 4);
    call(QStringLiteral("getkeywordsforadataset"),
         {3301, QStringLiteral("db:kvosample"), 12, QString::fromLatin1(packet.toBase64())}, second);
    // An unknown method with a wrong password: the call is refused, yet it must be in the log,
    // which makes the expected number 4.
    call(QStringLiteral("nosuchmethod"), {7}, 0, "kvoread:wrong");

    const QList<ServerCall> calls = m_server->calls();
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0].method, QStringLiteral("echoserver2"));
    QCOMPARE(calls[0].port, m_server->port());
    QCOMPARE(calls[0].inputs, QVariantList{});
    QCOMPARE(calls[1].method, QStringLiteral("getstartupdata2L"));
    QCOMPARE(calls[1].port, second);
    QCOMPARE(calls[1].inputs, (QVariantList{3301, QStringLiteral("4711"), true}));
    QCOMPARE(calls[2].inputs, (QVariantList{3301, QStringLiteral("db:kvosample"), 12, packet}));
    // The comparison of the whole list could pass with a text converted to bytes, so the type of
    // the logged packet is checked by itself.
    QCOMPARE(calls[2].inputs[3].typeId(), QMetaType::QByteArray);
    QCOMPARE(calls[3].method, QStringLiteral("nosuchmethod"));
    QCOMPARE(m_server->callCount(QStringLiteral("getstartupdata2L")), 1);
}

void TestServer::wordIdsFollowFirstAppearance()
{
    // The first text opens "Adults who learn a second language often wonder whether they have
    // started too late. It is widely believed that children learn languages ...".
    const Corpus &corpus = m_server->corpus();
    QCOMPARE(corpus.wordId(QStringLiteral("adults")), 1);
    QCOMPARE(corpus.wordId(QStringLiteral("learn")), 3);
    QCOMPARE(corpus.wordId(QStringLiteral("LEARN")), 3);
    QCOMPARE(corpus.wordId(QStringLiteral("language")), 6);
    // "learn" comes back as the twentieth new word would be due and keeps its id 3. Counting only
    // new forms, "children" is 20 and "languages" 21; it does not share the 6 of "language".
    QCOMPARE(corpus.wordId(QStringLiteral("languages")), 21);
    QCOMPARE(corpus.wordId(QStringLiteral("zyzzyva")), 0);

    // One id per word form: the ids are exactly 1..number of forms.
    QSet<QString> forms;
    QSet<int> ids;
    for (const CorpusSentence &s : corpus.sentences()) {
        for (const QString &w : s.words) {
            forms.insert(w);
            ids.insert(corpus.wordId(w));
        }
    }
    // As many ids as forms means that no two forms share one. Together with no 0 and a largest id
    // equal to the number of forms, the ids can only be 1 to that number without gaps.
    QCOMPARE(ids.size(), forms.size());
    QCOMPARE(forms.size(), corpus.typeCount());
    QVERIFY(!ids.contains(0));
    QCOMPARE(*std::max_element(ids.cbegin(), ids.cend()), corpus.typeCount());
}

void TestServer::lexiconCheck_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    // leftnodestring, rightnodestring, leftmatch, rightmatch, lefterror, righterror
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QStringList>("leftSuggestions"); // "phrase=freq" rows
    QTest::addColumn<QStringList>("rightSuggestions");

    const QString plain = QStringLiteral("checklexiconforseveralwords4");
    const QString sample = QStringLiteral("db:kvosample");
    const QString fiction = QStringLiteral("db:kvofiction");
    const QString academic = QStringLiteral("db:kvoacademic");
    const QString crlf = QStringLiteral("\r\n");
    const QStringList none;
    // Hides the member function of the same name within the rows below; both give the word id in
    // the shared server's corpus.
    auto id = [this](const char *word) { return m_server->corpus().wordId(QString::fromLatin1(word)); };

    // The unknown word is returned with its capital, as it was typed, and all other outputs stay
    // empty.
    QTest::addRow("unknown word, as sent")
        << plain << lexiconParams(sample, fiction, QStringLiteral("iPhone"), QStringLiteral(""), 0, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""),       QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral("iPhone"), QStringLiteral("")}
        << none << none;
    // One unknown word is enough to empty the node and the match, although "the" and "lamp" are
    // known. The error lists only the words that failed, one per line.
    QTest::addRow("only the unknown words, in query order")
        << plain << lexiconParams(sample, fiction, QStringLiteral("blorp the zyzzyva lamp"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral("blorp") + crlf + QStringLiteral("zyzzyva"),
                       QStringLiteral("")}
        << none << none;
    // The opening words of the first text have the first ids (see wordIdsFollowFirstAppearance).
    QTest::addRow("one known word") << plain
                                    << lexiconParams(sample, fiction, QStringLiteral("learn"), QStringLiteral(""), 0, 0)
                                    << QStringList{QStringLiteral("learn"), QStringLiteral(""), QStringLiteral("idn:3"),
                                                   QStringLiteral(""),      QStringLiteral(""), QStringLiteral("")}
                                    << none << none;
    QTest::addRow("one word, one id in both listings")
        << plain << lexiconParams(sample, fiction, QStringLiteral("lamp"), QStringLiteral("lamp"), 0, 0)
        << QStringList{QStringLiteral("lamp"), QStringLiteral("lamp"), idn("lamp"), idn("lamp"),
                       QStringLiteral(""),     QStringLiteral("")}
        << none << none;
    // Brackets come as tokens of their own. They are left out before the words are counted, so one
    // word remains and the answer has the one-word form "idn:" even in phrase mode.
    QTest::addRow("one word in brackets")
        << plain << lexiconParams(sample, fiction, QStringLiteral("( lamp )"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral("lamp"), QStringLiteral(""), idn("lamp"),
                       QStringLiteral(""),     QStringLiteral(""), QStringLiteral("")}
        << none << none;
    // The match reads: 4 words, a 0, then the ids in order. "learn a second language" are words 3,
    // 4, 5 and 6 of the corpus, which gives "allinone:4,0,3,4,5,6".
    QTest::addRow("phrase of the text") << plain
                                        << lexiconParams(sample, fiction, QStringLiteral("learn a second language"),
                                                         QStringLiteral(""), 1, 0)
                                        << QStringList{QStringLiteral("learn a second language"),
                                                       QStringLiteral(""),
                                                       QStringLiteral("allinone:4,0,3,4,5,6"),
                                                       QStringLiteral(""),
                                                       QStringLiteral(""),
                                                       QStringLiteral("")}
                                        << none << none;
    QTest::addRow("punctuation in a phrase is left out")
        << plain << lexiconParams(sample, fiction, QStringLiteral("( second , language )"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral("second language"),
                       QStringLiteral(""),
                       QStringLiteral("allinone:2,0,5,6"),
                       QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral("")}
        << none << none;
    // "At the top she wiped the great lens with a soft cloth and lit the lamp." and "Tom had never
    // seen the lamp up close, so Ada showed him how the lens turned and how the light was thrown
    // for miles across the sea." are the only sentences with both words.
    QTest::addRow("words of one sentence, not a phrase")
        << plain << lexiconParams(sample, fiction, QStringLiteral("lamp lens"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
        << QStringList{QStringLiteral("the lamp=2"), QStringLiteral("lamp up=1")} << none;
    // The suggestions have as many words as the query, three here, and all the rows hold its first
    // word, "the". In the same way the two rows for "lamp lens" above are pairs with "lamp". Rows
    // of equal frequency go in ordinal order, and the list stops at ten.
    QTest::addRow("at most ten suggestions, then in ordinal order")
        << plain << lexiconParams(sample, fiction, QStringLiteral("the lamp lens"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
        << QStringList{QStringLiteral("across the sea=1"),   QStringLiteral("and how the=1"),
                       QStringLiteral("and lit the=1"),      QStringLiteral("at the top=1"),
                       QStringLiteral("him how the=1"),      QStringLiteral("how the lens=1"),
                       QStringLiteral("how the light=1"),    QStringLiteral("lit the lamp=1"),
                       QStringLiteral("miles across the=1"), QStringLiteral("never seen the=1")}
        << none;
    // "... whether they have started too late. It is widely believed ..."
    QTest::addRow("no phrase across a sentence end")
        << plain << lexiconParams(sample, fiction, QStringLiteral("late it"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
        << none << none;
    // Both words are known, so there is no error, and no sentence holds both, so there is nothing
    // to suggest: all outputs are empty.
    QTest::addRow("words never in one sentence")
        << plain << lexiconParams(sample, fiction, QStringLiteral("lighthouse sleep"), QStringLiteral(""), 1, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
        << none << none;
    // "The old harbour bridge" is news; the fiction has both words, never in one sentence.
    QTest::addRow("phrase of texts outside the listing")
        << plain << lexiconParams(sample, fiction, QStringLiteral("old harbour"), QStringLiteral("old harbour"), 1, 1)
        << QStringList{QStringLiteral("old harbour"),
                       QStringLiteral(""),
                       QStringLiteral("allinone:2,0,%1,%2").arg(id("old")).arg(id("harbour")),
                       QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral("")}
        << none << none;
    // Divider mode 2 asks for alternatives. The match keeps the divider on a line of its own
    // between the ids, the form the concordance request takes back.
    QTest::addRow("divided by |") << plain
                                  << lexiconParams(sample, fiction, QStringLiteral("lamp | lens"), QStringLiteral(""),
                                                   2, 0)
                                  << QStringList{QStringLiteral("lamp | lens"),
                                                 QStringLiteral(""),
                                                 idn("lamp") + crlf + QStringLiteral("|") + crlf + idn("lens"),
                                                 QStringLiteral(""),
                                                 QStringLiteral(""),
                                                 QStringLiteral("")}
                                  << none << none;
    // The divider is put in between the words of the match when the user left it out, while the
    // node keeps the words as typed.
    QTest::addRow("divided, dividers left out")
        << plain << lexiconParams(sample, fiction, QStringLiteral("lamp lens"), QStringLiteral(""), 2, 0)
        << QStringList{QStringLiteral("lamp lens"),
                       QStringLiteral(""),
                       idn("lamp") + crlf + QStringLiteral("|") + crlf + idn("lens"),
                       QStringLiteral(""),
                       QStringLiteral(""),
                       QStringLiteral("")}
        << none << none;
    // The left half uses mode 3 with "_" and the right half mode 4 with "*". The hyphen is no
    // word, but it stays in the match as a line between its neighbours.
    QTest::addRow("_ and * with punctuation")
        << plain
        << lexiconParams(sample, fiction, QStringLiteral("sea - water _ road"), QStringLiteral("moon * sea"), 3, 4)
        << QStringList{QStringLiteral("sea - water _ road"),
                       QStringLiteral("moon * sea"),
                       idn("sea") + crlf + QStringLiteral("-") + crlf + idn("water") + crlf + QStringLiteral("_") +
                           crlf + idn("road"),
                       idn("moon") + crlf + QStringLiteral("*") + crlf + idn("sea"),
                       QStringLiteral(""),
                       QStringLiteral("")}
        << none << none;
    QTest::addRow("unknown word in a divided query")
        << plain << lexiconParams(sample, fiction, QStringLiteral("lamp | zyzzyva"), QStringLiteral(""), 2, 0)
        << QStringList{QStringLiteral(""), QStringLiteral(""),        QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral("zyzzyva"), QStringLiteral("")}
        << none << none;
    // "sleep" is in the corpus but not in the fiction texts. Each half is checked against its own
    // listing, so the same word matches on the left and is an error on the right.
    QTest::addRow("a word of the left listing only")
        << plain << lexiconParams(academic, fiction, QStringLiteral("sleep"), QStringLiteral("sleep"), 0, 0)
        << QStringList{QStringLiteral("sleep"), QStringLiteral(""), idn("sleep"),
                       QStringLiteral(""),      QStringLiteral(""), QStringLiteral("sleep")}
        << none << none;
    QTest::addRow("L form") << QStringLiteral("checklexiconforseveralwords4L")
                            << lexiconParams(sample, fiction, QStringLiteral("learn a second language"),
                                             QStringLiteral("lamp lens"), 1, 1)
                            << QStringList{QStringLiteral("learn a second language"),
                                           QStringLiteral(""),
                                           QStringLiteral("allinone:4,0,3,4,5,6"),
                                           QStringLiteral(""),
                                           QStringLiteral(""),
                                           QStringLiteral("")}
                            << none << QStringList{QStringLiteral("the lamp=2"), QStringLiteral("lamp up=1")};
    // Neither the unknown database names nor the mode 9 cause an error, because a half without
    // words is skipped before its other inputs are checked.
    QTest::addRow("halves without words are not looked at")
        << plain
        << lexiconParams(QStringLiteral("db:nosuch"), QStringLiteral("db:nosuch"), QStringLiteral(""),
                         QStringLiteral(""), 0, 9)
        << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
        << none << none;
}

void TestServer::lexiconCheck()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(QStringList, strings);
    QFETCH(QStringList, leftSuggestions);
    QFETCH(QStringList, rightSuggestions);

    const Answer a = call(method, params);
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QJsonArray result = a.json.value(QStringLiteral("result")).toArray();
    // Six texts, left and right in turn for node, match and error, and then the two suggestion
    // packets.
    QCOMPARE(result.size(), 8);
    QStringList got;
    for (int i = 0; i < 6; ++i)
        got << result.at(i).toString();
    QCOMPARE(got, strings);
    // An empty packet has to be an empty string and not JSON null, which the text comparison alone
    // could not tell.
    QVERIFY(result.at(6).isString() && result.at(7).isString());
    QCOMPARE(suggestionRows(packetAt(a.json, 6)), leftSuggestions);
    QCOMPARE(suggestionRows(packetAt(a.json, 7)), rightSuggestions);
}

void TestServer::lexiconCheckErrors_data()
{
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QStringList>("errorParts");
    const QString sample = QStringLiteral("db:kvosample");
    // Both halves have a word in the first rows, so both are looked at. The message must carry the
    // name of the input at fault to tell left from right.
    QTest::addRow("unknown left db") << lexiconParams(QStringLiteral("db:nosuch"), sample, QStringLiteral("lamp"),
                                                      QStringLiteral("lamp"), 0, 0)
                                     << QStringList{QStringLiteral("\"db:nosuch\""), QStringLiteral("theleftdb")};
    QTest::addRow("unknown right db") << lexiconParams(sample, QStringLiteral("db:nosuch"), QStringLiteral("lamp"),
                                                       QStringLiteral("lamp"), 0, 0)
                                      << QStringList{QStringLiteral("\"db:nosuch\""), QStringLiteral("therightdb")};
    // The prefix "db:" is part of the name; a bare schema is refused although a corpus of that
    // schema is listed.
    QTest::addRow("schema without db:") << lexiconParams(QStringLiteral("kvosample"), sample, QStringLiteral("lamp"),
                                                         QStringLiteral(""), 0, 0)
                                        << QStringList{QStringLiteral("\"kvosample\""), QStringLiteral("theleftdb")};
    // Modes run from 0 to 4 as used in lexiconCheck_data(); 5 is the first one outside.
    QTest::addRow("divider mode out of range")
        << lexiconParams(sample, sample, QStringLiteral("lamp"), QStringLiteral("lamp"), 0, 5)
        << QStringList{QStringLiteral("therightdivider 5")};
}

void TestServer::lexiconCheckErrors()
{
    QFETCH(QJsonArray, params);
    QFETCH(QStringList, errorParts);
    const Answer a = call(QStringLiteral("checklexiconforseveralwords4"), params);
    QCOMPARE(a.status, 500);
    const QString error = a.json.value(QStringLiteral("error")).toString();
    for (const QString &part : errorParts)
        QVERIFY2(error.contains(part), qPrintable(error));
}

// Through the program's own client, on a port of its own as the home-network port is.
void TestServer::lexiconCheckReachesTheClient()
{
    const quint16 home = m_server->openAnotherPort();
    kv::remote::SQLConnection sql(QStringLiteral("SQLConnection1"));
    sql.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    sql.setParam(QStringLiteral("Port"), QString::number(home));
    sql.open();
    TServerMethods1Client proxy(sql.dbxConnection());

    QString leftNode, rightNode, leftMatch, rightMatch, leftError, rightError;
    QByteArray leftSuggestions, rightSuggestions;
    // Fills the locals above through references, so calling it again overwrites the outputs of the
    // first call.
    auto check = [&] {
        proxy.checklexiconforseveralwords4L(
            3301, QStringLiteral("db:kvosample"), QStringLiteral("db:kvofiction"), QStringLiteral("lamp lens"),
            QStringLiteral("lamp zyzzyva"), tokens(QStringLiteral("lamp lens")), tokens(QStringLiteral("lamp zyzzyva")),
            1, 1, leftNode, rightNode, leftMatch, rightMatch, leftError, rightError, leftSuggestions, rightSuggestions);
    };
    check();
    // The two halves fail differently: the left words are known but form no phrase and get
    // suggestions, the right half has an unknown word and gets an error with an empty packet.
    QCOMPARE((QStringList{leftNode, rightNode, leftMatch, rightMatch, leftError, rightError}),
             (QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                          QStringLiteral(""), QStringLiteral("zyzzyva")}));
    QCOMPARE(suggestionRows(leftSuggestions), (QStringList{QStringLiteral("the lamp=2"), QStringLiteral("lamp up=1")}));
    QCOMPARE(rightSuggestions, QByteArray());
    // The call must be logged under the extra port, which shows that the client used the port
    // parameter and no default.
    QCOMPARE(m_server->calls().last().port, home);

    // A fixed answer replaces all eight outputs, contents the server would never compute included.
    const QByteArray packet("\x01\x02not a packet", 14);
    MethodBehaviour b;
    b.answer = QVariantList{QStringLiteral("lamp"), QString(), QStringLiteral("allinone:x"),
                            QStringLiteral("idn:"), QString(), QStringLiteral("ü"),
                            QByteArray(),           packet};
    m_server->setBehaviour(QStringLiteral("checklexiconforseveralwords4L"), b);
    check();
    QCOMPARE((QStringList{leftNode, rightNode, leftMatch, rightMatch, leftError, rightError}),
             (QStringList{QStringLiteral("lamp"), QStringLiteral(""), QStringLiteral("allinone:x"),
                          QStringLiteral("idn:"), QStringLiteral(""), QStringLiteral("ü")}));
    // The left packet held suggestions after the first call, so an empty value here shows that the
    // proxy clears an output instead of leaving the old content.
    QCOMPARE(leftSuggestions, QByteArray());
    QCOMPARE(rightSuggestions, packet);
}

// ---- The concordance data request

namespace {

// "r:5", then the lines as given: instructions are joined by LF CR.
QString conc(const QStringList &lines)
{
    // The separator is LF CR in this order, not the CR LF that stands between the words of one
    // instruction. The server accepts other breaks too, which concordanceMatchForms() checks.
    return (QStringList{QStringLiteral("r:5")} + lines).join(QStringLiteral("\n\r"));
}

// How often the word (or run of words) stands in the texts, counted on the test's own word pattern.
int textCount(const QString &words, const QStringList &categories = {})
{
    // The wanted words must be in lower case, since the tokens are folded before the comparison
    // and the wanted ones are not.
    const QStringList wanted = words.split(u' ');
    int n = 0;
    for (const QString &text : corpusFiles(categories)) {
        QStringList tokens;
        QList<qsizetype> starts;
        QList<qsizetype> ends;
        for (auto it = kWord.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            tokens << m.captured().toLower();
            // Start and end of each word are kept beside the word, because the text between two
            // neighbours decides later whether a sentence ends there.
            starts << m.capturedStart();
            ends << m.capturedEnd();
        }
        // The window moves on by one word, so overlapping runs are all counted, as the server
        // gives a line for each.
        for (qsizetype i = 0; i + wanted.size() <= tokens.size(); ++i) {
            bool all = tokens.mid(i, wanted.size()) == wanted;
            // A run never crosses a sentence end.
            for (qsizetype k = i; all && k + 1 < i + wanted.size(); ++k)
                all = !kSentenceEnd.match(text.mid(ends[k], starts[k + 1] - ends[k])).hasMatch();
            n += all ? 1 : 0;
        }
    }
    return n;
}

// Turns a packet into one map per row, keyed by field name. An empty packet gives no rows; bytes
// that are no table throw, which fails the test.
QList<QVariantMap> rowsOf(const QByteArray &packet)
{
    QList<QVariantMap> rows;
    if (packet.isEmpty())
        return rows;
    DataSet table;
    table.setData(packet);
    const QStringList names = table.fieldNames();
    for (table.first(); !table.eof(); table.next()) {
        QVariantMap row;
        for (const QString &name : names)
            row.insert(name, table.fieldByName(name).value());
        rows << row;
    }
    return rows;
}

// Reads the layout only. Unlike rowsOf() it loads an empty packet too, so it should be given a
// packet that is known to be there.
QStringList fieldsOf(const QByteArray &packet)
{
    DataSet table;
    table.setData(packet);
    return table.fieldNames();
}

// The node as the line's character positions give it.
QString nodeOf(const QVariantMap &line)
{
    const int start = line.value(QStringLiteral("cb_word_start")).toInt();
    const int end = line.value(QStringLiteral("cb_word_end")).toInt();
    // Start and end count from 1 and both belong to the node. For "dog" with 18 and 20 this takes
    // three characters from index 17.
    return line.value(QStringLiteral("cb_sentence_string")).toString().mid(start - 1, end - start + 1);
}

// A corpus small enough to work every answer out by hand: one text, ids the(1) cat(2) sat(3)
// on(4) mat(5) a(6) dog(7) and(8) down(9).
const char kFixtureText[] = "The cat sat on the mat. The cat sat on the mat. A dog sat. The cat and the dog sat down.\n"
                            "\n"
                            "Cat cat.\n";

// Writes the small text as News/a.txt and starts a server on it; the text is titled "a" in
// category News. A null pointer means the file could not be written, so callers check it first.
std::unique_ptr<CorpusServer> fixtureServer(const QTemporaryDir &dir)
{
    QDir(dir.path()).mkdir(QStringLiteral("News"));
    QFile f(dir.filePath(QStringLiteral("News/a.txt")));
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(kFixtureText);
    // The content must be on disk before the server reads the folder in its constructor.
    f.close();
    return std::make_unique<CorpusServer>(dir.path());
}

// Expected layouts of the ten result tables, numbered as in the answer but one lower, because the
// notice comes first: table 3 here is output 4. Number 0, the lines, is not covered;
// concordanceLineLayoutIsTheClients() compares those with a stored layout.
QStringList concordanceFieldNames(int packet)
{
    QStringList window{QStringLiteral("l4"), QStringLiteral("l3"), QStringLiteral("l2"), QStringLiteral("l1"),
                       QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")};
    QStringList f;
    switch (packet) {
    case 1:
        return {QStringLiteral("feature_value"), QStringLiteral("bayes_value"), QStringLiteral("ll")};
    case 2:
        for (int k = 1; k <= 51; ++k)
            f << QStringLiteral("f%1").arg(k);
        return f;
    case 3:
        return {QStringLiteral("themwu"), QStringLiteral("ll"), QStringLiteral("cb_freq"), QStringLiteral("cb_class")};
    case 4:
        return {QStringLiteral("featurevalue"), QStringLiteral("meta_text"), QStringLiteral("freq"),
                QStringLiteral("ll")};
    case 5:
        f << QStringLiteral("semtagdetails");
        // Seven groups of three columns, for 2 to 8 links: freq2, ll2, Bayes2, freq3 and so on.
        for (int k = 2; k <= 8; ++k)
            f << QStringLiteral("freq%1").arg(k) << QStringLiteral("ll%1").arg(k) << QStringLiteral("Bayes%1").arg(k);
        return f;
    case 6:
        f = QStringList{QStringLiteral("issearchterm"), QStringLiteral("themwu"),          QStringLiteral("cb_freq"),
                        QStringLiteral("text_range"),   QStringLiteral("text_range_note"), QStringLiteral("ll"),
                        QStringLiteral("cb_class")};
        // Twelve category columns whatever the corpus has. With three categories the other nine
        // hold 0.
        for (int k = 1; k <= 12; ++k)
            f << QStringLiteral("category%1").arg(k);
        return f;
    case 7:
        return {QStringLiteral("categoryid"), QStringLiteral("themwu"), QStringLiteral("cb_text_count"),
                QStringLiteral("cb_associate_type")};
    case 8:
        return QStringList{QStringLiteral("lex_form"), QStringLiteral("cb_freq")} + window +
               QStringList{QStringLiteral("tscore"), QStringLiteral("mi3score"), QStringLiteral("dicescore")};
    case 9:
        return QStringList{QStringLiteral("thecollocation"), QStringLiteral("cb_freq")} + window +
               QStringList{QStringLiteral("deltap"), QStringLiteral("islr")};
    case 10:
        return {QStringLiteral("cluster"), QStringLiteral("freq"), QStringLiteral("length"), QStringLiteral("texts"),
                QStringLiteral("categories")};
    }
    return {};
}

} // namespace

void TestServer::concordanceLineCounts_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("schema"); // a listing of every text is added for a name not listed
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<QStringList>("nodes"); // what a line's node may read, case-folded
    QTest::addColumn<int>("lines");

    const QString plain = QStringLiteral("getallconcordancedata2");
    const QString crlf = QStringLiteral("\r\n");
    const QStringList all{QStringLiteral("incdup:y"), QStringLiteral("l:1000")};
    const int the = textCount(QStringLiteral("the"));
    // The rows about the limit of 200 need a word with more occurrences than that, or they would
    // pass without any cut.
    QVERIFY(the > 200);
    QTest::addRow("a word: one line per occurrence")
        << plain << "kvosample" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")} << the;
    QTest::addRow("a rare word") << plain << "kvosample" << QStringList{idn("lighthouse")}
                                 << QStringList{QStringLiteral("lighthouse")}
                                 << textCount(QStringLiteral("lighthouse"));
    QTest::addRow("a phrase") << plain << "kvosample"
                              << QStringList{QStringLiteral("allinone:2,0,%1,%2").arg(id("second")).arg(id("language"))}
                              << QStringList{QStringLiteral("second language")}
                              << textCount(QStringLiteral("second language"));
    QTest::addRow("a phrase of four") << plain << "kvosample"
                                      << QStringList{QStringLiteral("allinone:4,0,%1,%2,%3,%4")
                                                         .arg(id("learn"))
                                                         .arg(id("a"))
                                                         .arg(id("second"))
                                                         .arg(id("language"))}
                                      << QStringList{QStringLiteral("learn a second language")}
                                      << textCount(QStringLiteral("learn a second language"));
    // Two different words cannot stand in one place, so the lines of the alternatives are simply
    // the sum of both counts.
    QTest::addRow("alternatives") << plain << "kvosample"
                                  << QStringList{idn("lamp") + crlf + QStringLiteral("|") + crlf + idn("water")}
                                  << QStringList{QStringLiteral("lamp"), QStringLiteral("water")}
                                  << textCount(QStringLiteral("lamp")) + textCount(QStringLiteral("water"));
    QTest::addRow("a listing's texts only")
        << plain << "kvofiction" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")}
        << textCount(QStringLiteral("the"), {QStringLiteral("Fiction")});
    // Without an "l:" instruction the server stops at 200 lines.
    QTest::addRow("200 lines by default") << plain << "kvosample" << QStringList{idn("the"), QStringLiteral("incdup:y")}
                                          << QStringList{QStringLiteral("the")} << 200;
    QTest::addRow("a limit above 200") << plain << "kvosample"
                                       << QStringList{idn("the"), QStringLiteral("incdup:y"), QStringLiteral("l:250")}
                                       << QStringList{QStringLiteral("the")} << 250;
    // A listing whose schema has a small s as its first or second letter is capped at 200 lines
    // even though 1000 are asked for. The rows after it try the second letter and a capital S,
    // which has no such effect.
    QTest::addRow("special corpus: first letter s")
        << plain << "ssample" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")} << 200;
    QTest::addRow("special corpus: second letter s")
        << plain << "ksample" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")} << 200;
    QTest::addRow("an upper-case S is not special")
        << plain << "Sample" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")} << the;
    QTest::addRow("L form") << "getallconcordancedata2L"
                            << "kvosample" << QStringList{idn("the")} + all << QStringList{QStringLiteral("the")}
                            << the;
}

void TestServer::concordanceLineCounts()
{
    QFETCH(QString, method);
    QFETCH(QString, schema);
    QFETCH(QStringList, instructions);
    QFETCH(QStringList, nodes);
    QFETCH(int, lines);

    QList<CorpusListing> listings = m_defaultListings;
    // Only the made-up schemas need this. The new listing sets nothing but its names and so takes
    // in every text, which is why its uncapped count equals that of kvosample.
    if (std::none_of(listings.cbegin(), listings.cend(), [&](const CorpusListing &l) { return l.schema == schema; })) {
        CorpusListing special;
        special.schema = schema;
        special.displayName = schema;
        listings << special;
        m_server->setListings(listings);
    }
    const Answer a = concordance(conc(instructions), 1, QStringLiteral("db:") + schema, 20, method);
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    QCOMPARE(a.json.value(QStringLiteral("result")).toArray().size(), 12);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 1));
    QCOMPARE(rows.size(), lines);
    int lastSentence = 0;
    int lastWord = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &r = rows[i];
        // simplified() turns a line break inside a phrase into a blank, so a node that runs over
        // two lines of the file still compares equal.
        QVERIFY2(nodes.contains(nodeOf(r).toLower().simplified()), qPrintable(nodeOf(r)));
        QCOMPARE(r.value(QStringLiteral("cb_rank")).toInt(), i + 1);
        // Text, sentence and position order: sentence ids run through the texts in order.
        const int sentence = r.value(QStringLiteral("node_sent")).toInt();
        const int word = r.value(QStringLiteral("idcb_corpus_words")).toInt();
        // The word number runs through the whole corpus, so it must rise strictly within a
        // sentence. Equal values would mean the same place was given twice.
        QVERIFY(sentence > lastSentence || (sentence == lastSentence && word > lastWord));
        lastSentence = sentence;
        lastWord = word;
    }
}

void TestServer::concordanceMatchForms_data()
{
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<QStringList>("lines"); // "sentence:node" in order
    const QString crlf = QStringLiteral("\r\n");
    // The text has five sentences, numbered through both paragraphs. The last, "Cat cat.", gives
    // two lines, and the node keeps its capital in the first of them.
    const QStringList every{QStringLiteral("1:cat"), QStringLiteral("2:cat"), QStringLiteral("4:cat"),
                            QStringLiteral("5:Cat"), QStringLiteral("5:cat")};
    QTest::addRow("a word, duplicates included")
        << QStringList{QStringLiteral("idn:2"), QStringLiteral("incdup:y")} << every;
    // Sentences 1 and 2 are the same, so the second is dropped unless "incdup:y" is sent. Two hits
    // within one sentence are no duplicates: sentence 5 keeps both.
    QTest::addRow("a duplicate sentence gives one line")
        << QStringList{QStringLiteral("idn:2")}
        << QStringList{QStringLiteral("1:cat"), QStringLiteral("4:cat"), QStringLiteral("5:Cat"),
                       QStringLiteral("5:cat")};
    QTest::addRow("a phrase") << QStringList{QStringLiteral("allinone:2,0,2,3"), QStringLiteral("incdup:y")}
                              << QStringList{QStringLiteral("1:cat sat"), QStringLiteral("2:cat sat")};
    // Ids 3 and 2 ask for "sat cat". Both words are in sentence 1 but in the other order, so there
    // is no line, and that is no error.
    QTest::addRow("a phrase needs its words together")
        << QStringList{QStringLiteral("allinone:2,0,3,2")} << QStringList{};
    QTest::addRow("| : any of the words")
        << QStringList{QStringLiteral("idn:2") + crlf + QStringLiteral("|") + crlf + QStringLiteral("idn:7"),
                       QStringLiteral("incdup:y")}
        << QStringList{QStringLiteral("1:cat"), QStringLiteral("2:cat"), QStringLiteral("3:dog"),
                       QStringLiteral("4:cat"), QStringLiteral("4:dog"), QStringLiteral("5:Cat"),
                       QStringLiteral("5:cat")};
    QTest::addRow("| : a place found twice counts once")
        << QStringList{QStringLiteral("idn:7") + crlf + QStringLiteral("|") + crlf + QStringLiteral("idn:7")}
        << QStringList{QStringLiteral("3:dog"), QStringLiteral("4:dog")};
    // The line shows the first word as its node. In sentence 4 "cat and the dog sat" matches over
    // three words, in sentences 1 and 2 "sat" follows directly.
    QTest::addRow("_ : in order, gaps allowed")
        << QStringList{QStringLiteral("idn:2") + crlf + QStringLiteral("_") + crlf + QStringLiteral("idn:3"),
                       QStringLiteral("incdup:y")}
        << QStringList{QStringLiteral("1:cat"), QStringLiteral("2:cat"), QStringLiteral("4:cat")};
    // Sentences 1 and 2 drop out because "sat" comes right after "cat"; only sentence 4 has words
    // between them.
    QTest::addRow("* : at least one word between")
        << QStringList{QStringLiteral("idn:2") + crlf + QStringLiteral("*") + crlf + QStringLiteral("idn:3"),
                       QStringLiteral("incdup:y")}
        << QStringList{QStringLiteral("4:cat")};
    // "down" ends sentence 4 and "Cat" opens sentence 5. They follow each other in the text, but a
    // sentence end divides them.
    QTest::addRow("_ : never across sentences")
        << QStringList{QStringLiteral("idn:9") + crlf + QStringLiteral("_") + crlf + QStringLiteral("idn:2")}
        << QStringList{};
    QTest::addRow("punctuation takes no part")
        << QStringList{QStringLiteral("idn:7") + crlf + QStringLiteral(",") + crlf + QStringLiteral("("),
                       QStringLiteral("incdup:y")}
        << QStringList{QStringLiteral("3:dog"), QStringLiteral("4:dog")};
    // The small corpus has nine word forms. An id past them finds nothing and still answers with
    // status 200.
    QTest::addRow("a word id the corpus lacks") << QStringList{QStringLiteral("idn:99")} << QStringList{};
    // CR, LF and LF CR in one request. They must all divide the instructions, and the divider "|"
    // must still be seen between the two ids.
    QTest::addRow("line breaks of any kind") << QStringList{QStringLiteral("idn:7\r|\nidn:4\n\rincdup:y")}
                                             << QStringList{QStringLiteral("1:on"), QStringLiteral("2:on"),
                                                            QStringLiteral("3:dog"), QStringLiteral("4:dog")};
}

void TestServer::concordanceMatchForms()
{
    QFETCH(QStringList, instructions);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const auto server = fixtureServer(dir);
    QVERIFY(server);
    const Answer a = concordance(conc(instructions), 1, QStringLiteral("db:kvosample"), 20,
                                 QStringLiteral("getallconcordancedata2"), server->port());
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    QStringList got;
    // Joins sentence number and node, so a single comparison checks which lines came, in what
    // order and with which word marked.
    for (const QVariantMap &r : rowsOf(packetAt(a.json, 1)))
        got << r.value(QStringLiteral("node_sent")).toString() + u':' + nodeOf(r);
    QCOMPARE(got, lines);
}

void TestServer::concordancePaging_data()
{
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("limit");
    // Taken from the raw text so that the rows near the end stay right when the corpus grows: an
    // offset six before the end leaves six lines although ten are allowed.
    const int the = textCount(QStringLiteral("the"));
    QTest::addRow("s:2 l:3 gives lines 3 to 5") << 1 << 2 << 3;
    QTest::addRow("further lines take the offset") << 128 << 2 << 3;
    QTest::addRow("the last lines") << 128 << the - 6 << 10;
    QTest::addRow("past the end") << 128 << the + 5 << 10;
    QTest::addRow("no lines wanted") << 1 << 0 << 0;
}

void TestServer::concordancePaging()
{
    QFETCH(int, getwhat);
    QFETCH(int, skip);
    QFETCH(int, limit);
    const QString the = idn("the");
    // All lines in one go as the reference. The limit of 1000 must lie above the count, which the
    // next check confirms.
    const QList<QVariantMap> all =
        rowsOf(packetAt(concordance(conc({the, QStringLiteral("incdup:y"), QStringLiteral("l:1000")})).json, 1));
    QCOMPARE(all.size(), textCount(QStringLiteral("the")));

    const Answer a = concordance(
        conc({the, QStringLiteral("incdup:y"), QStringLiteral("s:%1").arg(skip), QStringLiteral("l:%1").arg(limit)}),
        getwhat);
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QList<QVariantMap> page = rowsOf(packetAt(a.json, 1));
    // What is left after the offset, at least 0 and at most the limit. Five past the end gives -5,
    // which becomes 0 lines.
    QCOMPARE(page.size(), qBound(0, int(all.size()) - skip, limit));
    for (int i = 0; i < page.size(); ++i) {
        // The rank counts through the whole result, not through the page: with an offset of 2 the
        // first line has rank 3.
        QCOMPARE(page[i].value(QStringLiteral("cb_rank")).toInt(), skip + i + 1);
        QCOMPARE(page[i].value(QStringLiteral("idcb_corpus_words")),
                 all[skip + i].value(QStringLiteral("idcb_corpus_words")));
    }
}

// Every field the server fills, for "dog" in "The cat and the dog sat down." (the fourth sentence
// of the fixture, last of its paragraph; words before it: 6 + 6 + 3).
// The sentences of a text shown from a line carry the blanks the line's sentences carry.
void TestServer::moreTextSentencesAsTheLinesHaveThem()
{
    QTemporaryDir dir;
    const auto server = fixtureServer(dir);
    QVERIFY(server);
    const Answer lines = concordance(conc({QStringLiteral("idn:7")}), 1, QStringLiteral("db:kvosample"), 20,
                                     QStringLiteral("getallconcordancedata2"), server->port());
    QCOMPARE(lines.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(lines.json, 1));
    QVERIFY(!rows.isEmpty());
    for (const QVariantMap &line : rows) {
        const int sentence = line.value(QStringLiteral("node_sent")).toInt();
        // Asks for the text around a line by the line's own text id and sentence number, so the
        // two answers describe the same sentence.
        const Answer more = call(QStringLiteral("getmoresourcetextL"),
                                 QJsonArray{3301, QStringLiteral("db:kvosample"),
                                            line.value(QStringLiteral("cb_corpus_text")).toInt(), sentence},
                                 server->port());
        QCOMPARE(more.status, 200);
        const QList<QVariantMap> text = rowsOf(packetAt(more.json, 0));
        QCOMPARE(text.size(), 1);
        // The sentence before, the line's own sentence and the one after. Where there is no
        // neighbour both sides must agree on that too.
        for (const char *field : {"m1_sentence_string", "cb_sentence_string", "p1_sentence_string"}) {
            const QString name = QString::fromLatin1(field);
            QVERIFY2(text[0].value(name) == line.value(name),
                     qPrintable(QStringLiteral("%1 of sentence %2: \"%3\" for \"%4\"")
                                    .arg(name)
                                    .arg(sentence)
                                    .arg(text[0].value(name).toString(), line.value(name).toString())));
        }
    }
}

void TestServer::concordanceLineFields()
{
    QTemporaryDir dir;
    const auto server = fixtureServer(dir);
    QVERIFY(server);
    const Answer a = concordance(conc({QStringLiteral("idn:7")}), 1, QStringLiteral("db:kvosample"), 20,
                                 QStringLiteral("getallconcordancedata2"), server->port());
    QCOMPARE(a.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 1));
    QCOMPARE(rows.size(), 2);
    const QVariantMap &dog = rows[1];
    // "dog" is the fifth word after the 15 words of three sentences, so its number is 20. The l
    // and r ids around it are the, cat, and, the on the left, sat, down on the right, and 0 where
    // the sentence is over.
    const QVariantMap expected{{QStringLiteral("node_sent"), 4},
                               {QStringLiteral("cb_rank"), 2},
                               {QStringLiteral("idcb_corpus_words"), 20},
                               {QStringLiteral("cb_word_number"), 20},
                               {QStringLiteral("cb_lexical_item"), 7},
                               {QStringLiteral("cb_word_start"), 18},
                               {QStringLiteral("cb_word_end"), 20},
                               {QStringLiteral("cb_kwic_start"), 2},
                               {QStringLiteral("cb_kwic_end"), 30},
                               {QStringLiteral("cb_word_position_set"), double(0x10 | 0x20)}, // before "sat"
                               {QStringLiteral("user_rating"), 0},
                               {QStringLiteral("cb_corpus_text"), 1},
                               {QStringLiteral("cb_text_length"), 24},
                               {QStringLiteral("cb_categoryid"), 1},
                               {QStringLiteral("citationfield"), QStringLiteral("a (News)")},
                               {QStringLiteral("cb_exact_matches"), 0},
                               {QStringLiteral("cb_sentence_number"), 4},
                               {QStringLiteral("cb_paragraph_number"), 1},
                               {QStringLiteral("cb_sentence_position_set"), 0x04 | 0x20},
                               {QStringLiteral("cb_sentence_string"), QStringLiteral(" The cat and the dog sat down.")},
                               {QStringLiteral("m1_paragraph_number"), 1},
                               {QStringLiteral("m1_sentence_position_set"), 0x04},
                               {QStringLiteral("m1_sentence_string"), QStringLiteral(" A dog sat.")},
                               {QStringLiteral("p1_paragraph_number"), 2},
                               {QStringLiteral("p1_sentence_position_set"), 0x08 | 0x10 | 0x20},
                               {QStringLiteral("p1_sentence_string"), QStringLiteral("Cat cat.")},
                               {QStringLiteral("col1_word_feature_set"), -1},
                               {QStringLiteral("col1_word_position_set"), -1},
                               {QStringLiteral("col5_bracket_quote_levels"), -1},
                               {QStringLiteral("l4colid"), 1},
                               {QStringLiteral("l3colid"), 2},
                               {QStringLiteral("l2colid"), 8},
                               {QStringLiteral("l1colid"), 1},
                               {QStringLiteral("r1colid"), 3},
                               {QStringLiteral("r2colid"), 9},
                               {QStringLiteral("r3colid"), 0},
                               {QStringLiteral("r4colid"), 0}};
    // Checks the listed fields only and names the one that differs, with the value received.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(dog.value(it.key()) == it.value(), qPrintable(it.key() + u'=' + dog.value(it.key()).toString()));
    // The display fields are the client's to fill.
    for (const char *field : {"CardCaption", "NodeString", "LeftKWIC", "Category", "LineContainingNode", "rowid"})
        QVERIFY2(!dog.value(QString::fromLatin1(field)).isValid(), field);

    // " A dog sat." (after a sentence of its paragraph, so with its blank): nothing two words
    // to the left or right.
    const QVariantMap &first = rows[0];
    // Only one word stands on either side of "dog" here, so the stretch shown is the whole string
    // of 11 characters, its leading blank included.
    QCOMPARE(first.value(QStringLiteral("cb_kwic_start")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("cb_kwic_end")).toInt(), 11);
    QCOMPARE(first.value(QStringLiteral("l2colid")).toInt(), 0);
    QCOMPARE(first.value(QStringLiteral("r2colid")).toInt(), 0);

    // "Cat cat.": the first word in the first third, the second in the last; no next sentence.
    const Answer cat = concordance(conc({QStringLiteral("idn:2")}), 1, QStringLiteral("db:kvosample"), 20,
                                   QStringLiteral("getallconcordancedata2"), server->port());
    // Without "incdup:y" the lines are 1:cat, 4:cat and the two of sentence 5. Skipping two leaves
    // the pair from "Cat cat.".
    const QList<QVariantMap> cats = rowsOf(packetAt(cat.json, 1)).mid(2);
    QCOMPARE(cats.size(), 2);
    // That sentence has no verb, so the bits for theme and rheme stay clear and only the bit for
    // the third is set.
    QCOMPARE(cats[0].value(QStringLiteral("cb_word_position_set")).toInt(), 0x02);
    QCOMPARE(cats[1].value(QStringLiteral("cb_word_position_set")).toInt(), 0x04);
    QCOMPARE(cats[1].value(QStringLiteral("m1_paragraph_number")).toInt(), 1);
    QCOMPARE(cats[1].value(QStringLiteral("p1_sentence_string")), QVariant());
    QCOMPARE(cats[1].value(QStringLiteral("p1_sentence_position_set")), QVariant());

    // A phrase's further words; a sentence that is there twice.
    const Answer phrase =
        concordance(conc({QStringLiteral("allinone:2,0,2,3"), QStringLiteral("incdup:y")}), 1,
                    QStringLiteral("db:kvosample"), 20, QStringLiteral("getallconcordancedata2"), server->port());
    const QVariantMap line = rowsOf(packetAt(phrase.json, 1)).value(0);
    QCOMPARE(nodeOf(line), QStringLiteral("cat sat"));
    // The first sentence of a text has none before it, and the fields for it are null rather than
    // empty or 0.
    QCOMPARE(line.value(QStringLiteral("m1_sentence_string")), QVariant());
    QCOMPARE(line.value(QStringLiteral("m1_paragraph_number")), QVariant());
    // One other sentence has the same wording, so the count is of the copies besides the line's
    // own.
    QCOMPARE(line.value(QStringLiteral("cb_exact_matches")).toInt(), 1);
    QCOMPARE(line.value(QStringLiteral("col1_word_feature_set")).toInt(), 7 << 5); // a verb: no noun phrase
    // Second and third of six words, before and at the verb.
    QCOMPARE(line.value(QStringLiteral("cb_word_position_set")).toInt(), 0x02 | 0x10 | 0x20);
    QCOMPARE(line.value(QStringLiteral("col1_word_position_set")).toInt(), 0x10);
    QCOMPARE(line.value(QStringLiteral("col2_word_feature_set")).toInt(), -1);
    QCOMPARE(line.value(QStringLiteral("l1colid")).toInt(), 1);
    // The words to the right are counted from the end of the phrase: after "cat sat" comes "on",
    // id 4, and not "sat".
    QCOMPARE(line.value(QStringLiteral("r1colid")).toInt(), 4);
}

void TestServer::concordanceLineLayoutIsTheClients()
{
    const Answer a = concordance(conc({idn("lamp")}));
    QCOMPARE(a.status, 200);
    DataSet lines;
    lines.setData(packetAt(a.json, 1));
    DataSet layout;
    // Stored packet 94 carries the layout the client has for the lines; names, order, types and
    // sizes are all taken from it.
    kv::dataset::loadBuiltinPacket(94, layout);
    QCOMPARE(lines.fieldCount(), 105);
    QCOMPARE(lines.fieldNames(), layout.fieldNames());
    // As the real server, it keeps positions and paragraph numbers in 16 bits.
    const QStringList sixteenbits{QStringLiteral("cb_word_start"),       QStringLiteral("cb_word_end"),
                                  QStringLiteral("cb_kwic_start"),       QStringLiteral("cb_kwic_end"),
                                  QStringLiteral("cb_paragraph_number"), QStringLiteral("m1_paragraph_number"),
                                  QStringLiteral("p1_paragraph_number")};
    for (int i = 0; i < layout.fieldCount(); ++i) {
        const FieldDef &want = std::as_const(layout).fieldDefs()[i];
        const FieldDef &got = std::as_const(lines).fieldDefs()[i];
        // The exceptions are narrower than the stored layout. All other fields must have the
        // stored type, and size and required flag must match everywhere.
        const FieldType type = sixteenbits.contains(want.name) ? FieldType::Int16 : want.type;
        QVERIFY2(got.type == type && got.size == want.size && got.required == want.required, qPrintable(want.name));
    }
    QCOMPARE(lines.recordCount(), textCount(QStringLiteral("lamp")));
}

void TestServer::concordancePacketsFollowGetwhat_data()
{
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<QList<int>>("packets"); // non-empty ones: 0 lines, 1 primings, ... 10 clusters
    QTest::addRow("lines only") << 1 << QList<int>{0};
    // 383 is 1 + 2 + 4 + 8 + 16 + 32 + 64 + 256: all the bits used here but 128, which asks for
    // further lines without the tables.
    QTest::addRow("a new search") << 383 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::addRow("further lines") << 128 << QList<int>{0};
    // One bit may fill several packets: 2 gives the primings and their summary, 4 the units and
    // both collocation tables.
    QTest::addRow("primings") << 2 << QList<int>{1, 2};
    QTest::addRow("more collocations") << 4 << QList<int>{3, 8, 9};
    QTest::addRow("key tags") << 8 << QList<int>{4};
    QTest::addRow("semantic tags") << 16 << QList<int>{5};
    QTest::addRow("category summary") << 32 << QList<int>{6};
    QTest::addRow("more associates") << 64 << QList<int>{7};
    QTest::addRow("clusters") << 256 << QList<int>{10};
    QTest::addRow("nothing") << 0 << QList<int>{};
}

void TestServer::concordancePacketsFollowGetwhat()
{
    QFETCH(int, getwhat);
    QFETCH(QList<int>, packets);
    const Answer a = concordance(conc({idn("water")}), getwhat);
    QCOMPARE(a.status, 200);
    const QJsonArray result = a.json.value(QStringLiteral("result")).toArray();
    QCOMPARE(result.size(), 12);
    // The notice is empty in a normal answer; concordanceSleepingCorpus() has the case where it is
    // not.
    QCOMPARE(result.at(0).toString(), QString());
    for (int i = 0; i < 11; ++i) {
        const QByteArray packet = packetAt(a.json, i + 1);
        // The two sides must differ: a packet is either empty or in the expected list. This
        // catches a missing packet and one that was not asked for.
        QVERIFY2(packet.isEmpty() != packets.contains(i), qPrintable(QString::number(i)));
        if (!packet.isEmpty()) {
            DataSet table;
            // Loading throws if the packet is damaged, which is the check here; the contents are
            // left to other tests.
            table.setData(packet);
        }
    }
}

// The result tables' layouts, and "thelimit" capping their rows.
void TestServer::concordanceTableLayouts()
{
    const Answer a = concordance(conc({idn("the")}), 383, QStringLiteral("db:kvosample"), 3);
    QCOMPARE(a.status, 200);
    for (int i = 1; i <= 10; ++i) {
        const QByteArray packet = packetAt(a.json, i + 1);
        QCOMPARE(fieldsOf(packet), concordanceFieldNames(i));
        const auto rows = rowsOf(packet).size();
        // The limit of 3 does not touch the summary, which has one row by its nature.
        if (i == 2) // the priming summary: one row
            QCOMPARE(rows, 1);
        else if (i == 8 || i == 9 || i == 10) // "the" has many collocates and clusters
            QCOMPARE(rows, 3);
        else if (i == 7) // the key associates: the limit holds per category
            QVERIFY(rows <= 3 * 3);
        else
            QVERIFY2(rows <= 3, qPrintable(QString::number(i)));
    }
}

// More collocations and more associates ask for more rows than a search: a word common enough
// fills the collocates' tables and a category's associates from the corpus.
void TestServer::concordanceMoreRows_data()
{
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("packets"); // 7 key associates, 8 MI, 9 Delta P
    QTest::addRow("collocations of a search") << 4 << 20 << QList<int>{8, 9};
    QTest::addRow("more collocations") << 4 << 100 << QList<int>{8, 9};
    QTest::addRow("associates of a search") << 64 << 20 << QList<int>{7};
}

void TestServer::concordanceMoreRows()
{
    QFETCH(int, getwhat);
    QFETCH(int, limit);
    QFETCH(QList<int>, packets);
    const Answer a = concordance(conc({idn("with")}), getwhat, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    for (int i : packets) {
        // Rows per category for the associates, where the limit holds within each category. The
        // other two tables have no category, so all their rows are counted under 0.
        QMap<int, int> perCategory;
        for (const QVariantMap &r : rowsOf(packetAt(a.json, i + 1)))
            ++perCategory[i == 7 ? r.value(QStringLiteral("categoryid")).toInt() : 0];
        // Equality is wanted, not just a bound: the word must be common enough to fill the table
        // to the limit.
        QCOMPARE(*std::max_element(perCategory.cbegin(), perCategory.cend()), limit);
    }
    QVERIFY(rowsOf(packetAt(a.json, 4)).size() <= limit); // the multi-word units: only pairs seen twice
}

// ---- The result tables by their rules, worked out here from the indexed corpus

namespace rules {

// A hit of a run of words in the whole sample listing: its sentence and the node's words.
struct Hit {
    // An index into corpus.sentences() and the first and last word of the node within that
    // sentence. All three count from 0 and last belongs to the node, unlike the positions in the
    // server's answers, which start at 1.
    int sentence = 0;
    int first = 0;
    int last = 0;
};

// Finds the run by comparing words in every sentence, so a hit cannot cross a sentence end.
// Overlapping hits are kept, and the words must be folded by the caller.
QList<Hit> hitsOf(const Corpus &corpus, const QStringList &run)
{
    QList<Hit> hits;
    const QList<CorpusSentence> &sentences = corpus.sentences();
    for (int s = 0; s < sentences.size(); ++s) {
        const QStringList &w = sentences[s].words;
        for (int i = 0; i + run.size() <= w.size(); ++i) {
            if (w.mid(i, run.size()) == run)
                hits.append({s, i, int(i + run.size() - 1)});
        }
    }
    return hits;
}

double xlnx(double o, double e)
{
    // Zero observed adds nothing to the sum, as the limit of x ln x is 0; taking the logarithm of
    // 0 would give NaN instead.
    return o > 0 && e > 0 ? o * std::log(o / e) : 0.0;
}

// a in A against b in B; negative for under-use.
double keyness(double a, double A, double b, double B)
{
    // Expected counts if the word were spread evenly over both parts. With 3 in 10 words against 1
    // in 30, e1 is 1 and e2 is 3, so ll = 2 * (3 ln 3 + ln(1/3)) = 4.39. The rate in the first
    // part is higher, so the sign stays positive.
    const double e1 = A * (a + b) / (A + B);
    const double e2 = B * (a + b) / (A + B);
    const double ll = 2 * (xlnx(a, e1) + xlnx(b, e2));
    return a / A < b / B ? -ll : ll;
}

// A pair seen o times, its parts fx and fy times, among n words.
double pairLl(double o, double fx, double fy, double n)
{
    // The four cells of the two-by-two table: both words, the first alone, the second alone,
    // neither. Each is compared with what chance would give. The result is the same when fx and fy
    // change places, and it turns negative when the pair is rarer than chance.
    const double ll = 2 * (xlnx(o, fx * fy / n) + xlnx(fx - o, fx * (n - fy) / n) + xlnx(fy - o, (n - fx) * fy / n) +
                           xlnx(n - fx - fy + o, (n - fx) * (n - fy) / n));
    return o < fx * fy / n ? -ll : ll;
}

// Level 2, 1, 0 as BIC = ll - ln N reaches 10, 6, 2; else -1.
int level(double ll, double n)
{
    // The threshold grows with the corpus. With 1000 words ln N is 6.9, so an ll of 14 gives 7.1
    // and level 1, and 17 is needed for level 2.
    const double bic = ll - std::log(n);
    return bic >= 10 ? 2 : bic >= 6 ? 1 : bic >= 2 ? 0 : -1;
}

int classBits(double ll, double n)
{
    // Moves the level up by one to index the list: -1 gives 0, then 0, 1 and 2 give 1, 2 and 4,
    // one bit for each level.
    return QList<int>{0, 1, 2, 4}[level(ll, n) + 1];
}

int wholePercent(int part, int whole)
{
    // Halves go to the even neighbour, all else to the nearest: 1 of 40 is 2.5 and gives 2, 3 of
    // 40 is 7.5 and gives 8. The whole must not be 0.
    const double exact = 100.0 * part / whole;
    const double below = std::floor(exact);
    if (exact - below != 0.5)
        return int(std::floor(exact + 0.5));
    return int(below) % 2 == 0 ? int(below) : int(below) + 1;
}

// The words within four of each hit, in its sentence, by place l4 .. r4.
QMap<QString, QList<int>> windowCounts(const Corpus &corpus, const QList<Hit> &hits)
{
    QMap<QString, QList<int>> counts;
    for (const Hit &h : hits) {
        const QStringList &w = corpus.sentences()[h.sentence].words;
        // Four places before the first and four after the last word of the node, so the words of a
        // phrase do not count as their own neighbours.
        const QList<int> places{h.first - 4, h.first - 3, h.first - 2, h.first - 1,
                                h.last + 1,  h.last + 2,  h.last + 3,  h.last + 4};
        for (int k = 0; k < 8; ++k) {
            if (places[k] >= 0 && places[k] < w.size()) {
                QList<int> &c = counts[w[places[k]]];
                // A new entry starts as an empty list; the first resize fills it with eight zeros
                // and later ones change nothing. A word near two hits is counted once for each of
                // them.
                c.resize(8);
                ++c[k];
            }
        }
    }
    return counts;
}

QVariantMap placeCells(const QList<int> &counts, int observed)
{
    static const QStringList names{QStringLiteral("l4"), QStringLiteral("l3"), QStringLiteral("l2"),
                                   QStringLiteral("l1"), QStringLiteral("r1"), QStringLiteral("r2"),
                                   QStringLiteral("r3"), QStringLiteral("r4")};
    QVariantMap cells{{QStringLiteral("cb_freq"), observed}};
    for (int k = 0; k < 8; ++k)
        cells.insert(names[k], wholePercent(counts[k], observed));
    return cells;
}

} // namespace rules

// A ranked table against the rule's rows (by their key): each row as the rule gives it, in
// order of `rank` (best first), as many as the rule has up to `limit`, and none left out that
// ranks above the last one kept.
void compareRanked(const QList<QVariantMap> &rows, const QString &key, const QMap<QString, QVariantMap> &expected,
                   const std::function<double(const QVariantMap &)> &rank, qsizetype limit)
{
    // The number of rows is fixed first: a table may be shorter than the limit only if the rule
    // has no more rows. A failed check leaves just this function, so callers that go on afterwards
    // ask QTest::currentTestFailed().
    QCOMPARE(rows.size(), qMin(limit, expected.size()));
    double last = std::numeric_limits<double>::infinity();
    QSet<QString> kept;
    for (const QVariantMap &row : rows) {
        const QString name = row.value(key).toString();
        QVERIFY2(expected.contains(name), qPrintable(name));
        const QVariantMap want = expected.value(name);
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            if (!row.contains(it.key()))
                continue; // a figure the rule ranks by that the table does not carry
            const QVariant got = row.value(it.key());
            const QString where = name + u' ' + it.key();
            // Computed figures may differ in the last digits because the server may add up in
            // another order, so they are compared within 1e-6. Counts and texts have to match
            // exactly.
            if (it.value().typeId() == QMetaType::Double)
                QVERIFY2(qAbs(got.toDouble() - it.value().toDouble()) < 1e-6,
                         qPrintable(where + u' ' + got.toString() + u' ' + it.value().toString()));
            else if (it.value().isNull())
                QVERIFY2(got.isNull(), qPrintable(where));
            else
                QVERIFY2(got.toString() == it.value().toString(),
                         qPrintable(where + u' ' + got.toString() + u' ' + it.value().toString()));
        }
        // The rank is taken from the rule's row, not from the received one, so the order is
        // checked also where the table lacks the figure it is sorted by. The small margin lets
        // equal ranks follow in either order.
        const double r = rank(want);
        QVERIFY2(r <= last + 1e-9, qPrintable(name));
        last = r;
        kept.insert(name);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Looks at the rows that were cut off: none may outrank the last one kept. Without this a
        // table could be in order and yet have dropped its best row.
        if (!kept.contains(it.key()))
            QVERIFY2(rank(it.value()) <= last + 1e-9, qPrintable(it.key()));
    }
}

void TestServer::resultTables_data()
{
    // Shared by six tests: a word of middling frequency, a common one with the limits 20 and 100,
    // a very common one cut to 3 rows, and a phrase, whose node is longer than one word.
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("limit");
    QTest::addRow("water, a search") << "water" << 20;
    QTest::addRow("with, a search") << "with" << 20;
    QTest::addRow("with, more collocations") << "with" << 100;
    QTest::addRow("the, a few rows") << "the" << 3;
    QTest::addRow("a phrase") << "said that" << 20;
}

QString TestServer::termInstruction(const QString &term) const
{
    const QStringList words = term.split(u' ');
    if (words.size() == 1)
        return QStringLiteral("idn:%1").arg(m_server->corpus().wordId(term));
    QStringList ids;
    for (const QString &w : words)
        ids << QString::number(m_server->corpus().wordId(w));
    // For "said that" this gives "allinone:2,0," and then the two ids with a comma between them. A
    // single word takes the short "idn:" form above.
    return QStringLiteral("allinone:%1,0,%2").arg(words.size()).arg(ids.join(u','));
}

void TestServer::mwuListByRule_data()
{
    resultTables_data();
}

void TestServer::collocatesByRule_data()
{
    resultTables_data();
}

void TestServer::clustersByRule_data()
{
    resultTables_data();
}

void TestServer::keyTagsByRule_data()
{
    resultTables_data();
    QTest::addRow("a word under a heading") << "you" << 20; // both in the choir's "Practice and patience"
}

void TestServer::semanticTagsByRule_data()
{
    resultTables_data();
}

void TestServer::keyAssociatesByRule_data()
{
    resultTables_data();
}

void TestServer::mwuListByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QList<rules::Hit> hits = rules::hitsOf(corpus, term.split(u' '));
    const double n = corpus.tokenCount();
    QMap<QString, int> counts;
    // Keeps which word was added and on which side, because the unit's text alone does not say
    // where the term ends.
    QMap<QString, std::pair<QString, bool>> added; // the other word, whether it comes first
    for (const rules::Hit &h : hits) {
        const QStringList &w = corpus.sentences()[h.sentence].words;
        // A hit at the edge of its sentence has no neighbour on that side. Words of the next
        // sentence are not used.
        if (h.first > 0) {
            ++counts[w[h.first - 1] + u' ' + term];
            added[w[h.first - 1] + u' ' + term] = {w[h.first - 1], true};
        }
        if (h.last + 1 < w.size()) {
            ++counts[term + u' ' + w[h.last + 1]];
            added[term + u' ' + w[h.last + 1]] = {w[h.last + 1], false};
        }
    }
    QMap<QString, QVariantMap> expected;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Units seen once are left out of the table however high they would score.
        if (it.value() < 2)
            continue;
        // The other word's frequency in the whole corpus; the term's own is the number of hits,
        // which also works for a phrase.
        const double other = corpus.frequency(added[it.key()].first);
        const double ll = added[it.key()].second ? rules::pairLl(it.value(), other, hits.size(), n)
                                                 : rules::pairLl(it.value(), hits.size(), other, n);
        expected.insert(it.key(), {{QStringLiteral("cb_freq"), it.value()},
                                   {QStringLiteral("ll"), ll},
                                   {QStringLiteral("cb_class"), rules::classBits(ll, n)}});
    }
    // Guards against a term without any unit, where two empty tables would compare equal.
    QVERIFY(!expected.isEmpty());
    const Answer a = concordance(conc({termInstruction(term)}), 4, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    compareRanked(
        rowsOf(packetAt(a.json, 4)), QStringLiteral("themwu"), expected,
        [](const QVariantMap &r) { return r.value(QStringLiteral("ll")).toDouble(); }, limit);
}

void TestServer::collocatesByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QList<rules::Hit> hits = rules::hitsOf(corpus, term.split(u' '));
    const double n = corpus.tokenCount();
    const double node = hits.size();
    QMap<QString, QVariantMap> mi;
    QMap<QString, QVariantMap> deltaP;
    const QMap<QString, QList<int>> counts = rules::windowCounts(corpus, hits);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The sum over the eight places. It counts sightings, so a word standing in the windows of
        // two hits adds two.
        const int o = std::accumulate(it.value().cbegin(), it.value().cend(), 0);
        if (o < 2)
            continue;
        const double f = corpus.frequency(it.key());
        // Sightings expected by chance if the word were spread evenly: hits times frequency over
        // corpus size. The t-score and the MI3 figure below both measure o against it.
        const double e = node * f / n;
        QVariantMap row = rules::placeCells(it.value(), o);
        row.insert(QStringLiteral("tscore"), (o - e) / std::sqrt(o));
        row.insert(QStringLiteral("mi3score"), std::log2(double(o) * o * o / e));
        row.insert(QStringLiteral("dicescore"), 2.0 * o / (node + f));
        mi.insert(it.key(), row);
        // A pair occurs no more often than either of its words, however the windows overlap.
        const double pair = std::min({double(o), node, f});
        // How much more likely the word is near the node than elsewhere. The next line asks the
        // reverse, the node given the word. The table shows the larger of the two.
        const double forward = pair / node - (f - pair) / (n - node);
        const double backward = pair / f - (node - pair) / (n - f);
        QVERIFY(forward <= 1 && backward <= 1);
        QVariantMap d = rules::placeCells(it.value(), o);
        d.insert(QStringLiteral("deltap"), qMax(forward, backward));
        // 1 when the node predicts the word better than the word predicts the node; equal values
        // give 0.
        d.insert(QStringLiteral("islr"), forward > backward ? 1 : 0);
        deltaP.insert(it.key(), d);
    }
    QVERIFY(!mi.isEmpty());
    const Answer a = concordance(conc({termInstruction(term)}), 4, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    compareRanked(
        rowsOf(packetAt(a.json, 9)), QStringLiteral("lex_form"), mi,
        [](const QVariantMap &r) { return r.value(QStringLiteral("tscore")).toDouble(); }, limit);
    // A failed check inside compareRanked() returns from there only, so the test stops here itself
    // and does not add a second failure on top.
    if (QTest::currentTestFailed())
        return;
    compareRanked(
        rowsOf(packetAt(a.json, 10)), QStringLiteral("thecollocation"), deltaP,
        [](const QVariantMap &r) { return r.value(QStringLiteral("deltap")).toDouble(); }, limit);
}

void TestServer::clustersByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QList<rules::Hit> hits = rules::hitsOf(corpus, term.split(u' '));
    QMap<QString, int> freq;
    QMap<QString, QSet<int>> texts;
    QMap<QString, QSet<int>> categories;
    for (const rules::Hit &h : hits) {
        const CorpusSentence &s = corpus.sentences()[h.sentence];
        for (int length : {3, 4}) {
            // The start runs so that the whole node fits into the run. For a word at place 5 and
            // length 3 the starts are 3, 4 and 5; a node of two words allows one start fewer.
            for (int first = h.last - length + 1; first <= h.first; ++first) {
                if (first < 0 || first + length > s.words.size())
                    continue;
                const QString run = s.words.mid(first, length).join(u' ');
                // Counted once per hit, so a run that holds the term twice is counted from both.
                ++freq[run];
                // Sets, because the table gives the number of different texts and categories and
                // not the sightings in them.
                texts[run].insert(s.text);
                categories[run].insert(corpus.texts()[s.text - 1].category);
            }
        }
    }
    QMap<QString, QVariantMap> expected;
    for (auto it = freq.cbegin(); it != freq.cend(); ++it) {
        if (it.value() >= 2)
            expected.insert(it.key(), {{QStringLiteral("freq"), it.value()},
                                       {QStringLiteral("length"), int(it.key().count(u' ') + 1)},
                                       {QStringLiteral("texts"), int(texts[it.key()].size())},
                                       {QStringLiteral("categories"), int(categories[it.key()].size())}});
    }
    const Answer a = concordance(conc({termInstruction(term)}), 256, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 11));
    // by frequency, then the longer first: one rank
    compareRanked(
        rows, QStringLiteral("cluster"), expected,
        [](const QVariantMap &r) {
            // The length is 3 or 4, so with frequency times ten it can only decide between equal
            // frequencies: 2 and 4 give 24, below the 33 of 3 and 3.
            return r.value(QStringLiteral("freq")).toInt() * 10.0 + r.value(QStringLiteral("length")).toInt();
        },
        limit);
    // The combined rank leaves rows of the same frequency and length equal. Those have to follow
    // in ordinal order, which is checked pair by pair.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QVariantMap &p = rows[i - 1];
        const QVariantMap &r = rows[i];
        if (p.value(QStringLiteral("freq")) == r.value(QStringLiteral("freq")) &&
            p.value(QStringLiteral("length")) == r.value(QStringLiteral("length")))
            QVERIFY(p.value(QStringLiteral("cluster")).toString() < r.value(QStringLiteral("cluster")).toString());
    }
}

void TestServer::keyTagsByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QList<rules::Hit> hits = rules::hitsOf(corpus, term.split(u' '));
    const double n = corpus.tokenCount();
    // Each sentence's labels: its category (0), the heading it stands under (1), its text (2).
    QList<QList<std::pair<int, QString>>> labels(corpus.sentences().size());
    QString heading;
    for (int i = 0; i < corpus.sentences().size(); ++i) {
        const CorpusSentence &s = corpus.sentences()[i];
        const CorpusText &t = corpus.texts()[s.text - 1];
        // A heading holds until the next one or the end of its text; it must not run on into the
        // text that follows.
        if (s.number == 1)
            heading.clear();
        // Bit 0x02 marks a heading. It is taken over before the labels are set, so the heading's
        // own words count as standing under it.
        if (sentencePositionSet(corpus, i) & 0x02)
            heading = s.string.trimmed();
        labels[i] = {{0, corpus.categories()[t.category - 1].name}, {2, t.title}};
        if (!heading.isEmpty())
            labels[i].append({1, heading});
    }
    QMap<std::pair<int, QString>, double> words;
    QMap<std::pair<int, QString>, int> inside;
    for (int i = 0; i < corpus.sentences().size(); ++i) {
        // All words of a sentence go to each of its labels, which gives the size of the part that
        // the label covers.
        for (const auto &l : labels[i])
            words[l] += corpus.sentences()[i].words.size();
    }
    for (const rules::Hit &h : hits) {
        for (const auto &l : labels[h.sentence])
            ++inside[l];
    }
    QMap<QString, QVariantMap> expected;
    for (auto it = inside.cbegin(); it != inside.cend(); ++it) {
        // Hits per word inside the label against the rest of the corpus, so a long text needs more
        // hits than a short one to be key.
        const double ll = rules::keyness(it.value(), words[it.key()], hits.size() - it.value(), n - words[it.key()]);
        const int lv = rules::level(ll, n);
        // Only over-use is kept, and only from level 0 up. A label with fewer hits than expected
        // has a negative ll and is dropped.
        if (ll > 0 && lv >= 0) {
            // The field packs two values: the kind of label modulo 4 and the level times 4. A text
            // title (2) at level 1 gives 6. The checks on this field take it apart in the same
            // way.
            expected.insert(it.key().second, {{QStringLiteral("featurevalue"), it.key().first + 4 * lv},
                                              {QStringLiteral("freq"), it.value()},
                                              {QStringLiteral("ll"), ll}});
        }
    }
    const Answer a = concordance(conc({termInstruction(term)}), 8, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    // Makes sure that this row really has a label of the heading kind, since the other terms might
    // pass without one.
    if (term == u"you") {
        const QVariantMap section = expected.value(QStringLiteral("Practice and patience"));
        QCOMPARE(section.value(QStringLiteral("featurevalue")).toInt() % 4, 1);
    }
    compareRanked(
        rowsOf(packetAt(a.json, 5)), QStringLiteral("meta_text"), expected,
        [](const QVariantMap &r) { return r.value(QStringLiteral("ll")).toDouble(); }, limit);
}

void TestServer::semanticTagsByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QList<rules::Hit> hits = rules::hitsOf(corpus, term.split(u' '));
    const QList<CorpusSentence> &sentences = corpus.sentences();
    // Reduces a tag to its base: a leading "fw-" goes, then all from the first hyphen or plus sign
    // that is not the first character. "np-tl" becomes "np"; a tag that is itself only a sign is
    // kept.
    auto baseTag = [](QString tag) {
        if (tag.startsWith(u"fw-"))
            tag = tag.mid(3);
        const qsizetype stop = tag.indexOf(QRegularExpression(QStringLiteral("(?<=.)[-+]")));
        return stop > 0 ? tag.left(stop) : tag;
    };
    // Words per tag in the three sentences around `index`, less its words first..last.
    auto around = [&](int index, int first, int last) {
        QMap<QString, int> counts;
        for (int i = index - 1; i <= index + 1; ++i) {
            // The neighbours must belong to the same text, so the first and last sentence of a
            // text have a smaller surrounding.
            if (i < 0 || i >= sentences.size() || sentences[i].text != sentences[index].text)
                continue;
            const QStringList tags = wordTags(sentences[i]);
            for (int w = 0; w < tags.size(); ++w) {
                // The words of the node are left out in the middle sentence only, so that the term
                // does not count as its own context.
                if (i != index || w < first || w > last)
                    ++counts[baseTag(tags[w])];
            }
        }
        return counts;
    };
    QMap<QString, QList<int>> inHits; // by links 0..8
    for (const rules::Hit &h : hits) {
        const QMap<QString, int> c = around(h.sentence, h.first, h.last);
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            QList<int> &f = inHits[it.key()];
            f.resize(9);
            // Entry k counts the hits with at least k words of the tag around them. A tag seen
            // three times adds to entries 2 and 3, one seen twenty times to all from 2 to 8, and
            // one seen once to none.
            for (int k = 2; k <= qMin(8, it.value()); ++k)
                ++f[k];
        }
    }
    QMap<QString, QList<int>> inCorpus;
    for (int i = 0; i < sentences.size(); ++i) {
        // The range from 0 to -1 holds no word, so nothing is left out. Each sentence of the
        // corpus serves once as the middle, which gives the figures the hits are measured against.
        const QMap<QString, int> c = around(i, 0, -1);
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            QList<int> &f = inCorpus[it.key()];
            f.resize(9);
            for (int k = 2; k <= qMin(8, it.value()); ++k)
                ++f[k];
        }
    }
    const double m = hits.size();
    const double windows = sentences.size();
    QMap<QString, QVariantMap> expected;
    for (auto it = inHits.cbegin(); it != inHits.cend(); ++it) {
        // Entries fall as k rises, so a 0 at two links means that the whole row would be 0.
        if (it.value()[2] == 0)
            continue;
        QVariantMap row;
        for (int k = 2; k <= 8; ++k) {
            // The units compared are surroundings, not words: hits with k links out of all hits,
            // against sentences with k links out of all sentences.
            const double ll = rules::keyness(it.value()[k], m, inCorpus[it.key()][k], windows);
            static const QStringList words{QStringLiteral("weak evidence"), QStringLiteral("Some evidence"),
                                           QStringLiteral("Strong evidence"), QStringLiteral("Very strong evidence")};
            row.insert(QStringLiteral("freq%1").arg(k), it.value()[k]);
            row.insert(QStringLiteral("ll%1").arg(k), ll);
            // Under-use gets the fixed marked text at any strength. Otherwise the level, from -1
            // to 2, picks one of the four texts, measured on hits and sentences together.
            row.insert(QStringLiteral("Bayes%1").arg(k),
                       ll < 0 ? QStringLiteral("weak evidence,marked") : words[rules::level(ll, m + windows) + 1]);
        }
        expected.insert(it.key(), row);
    }
    const Answer a = concordance(conc({termInstruction(term)}), 16, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 6));
    compareRanked(
        rows, QStringLiteral("semtagdetails"), expected,
        [](const QVariantMap &r) { return r.value(QStringLiteral("ll2")).toDouble(); }, limit);
}

void TestServer::keyAssociatesByRule()
{
    QFETCH(QString, term);
    QFETCH(int, limit);
    const Corpus &corpus = m_server->corpus();
    const QStringList run = term.split(u' ');
    const QList<rules::Hit> hits = rules::hitsOf(corpus, run);
    const double n = corpus.tokenCount();
    // For each category the texts that hold the term. The map is sorted by category id, which is
    // also the order expected of the rows.
    QMap<int, QSet<int>> termTexts;
    for (const rules::Hit &h : hits) {
        const int text = corpus.sentences()[h.sentence].text;
        termTexts[corpus.texts()[text - 1].category].insert(text);
    }
    const Answer a = concordance(conc({termInstruction(term)}), 64, QStringLiteral("db:kvosample"), limit);
    QCOMPARE(a.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 8));
    QList<int> order;
    // Notes a category whenever it changes from one row to the next. If its rows were scattered it
    // would be noted twice, which the count below refuses.
    for (const QVariantMap &r : rows) {
        const int c = r.value(QStringLiteral("categoryid")).toInt();
        if (order.isEmpty() || order.last() != c)
            order << c;
    }
    for (int c : order)
        QVERIFY2(termTexts.contains(c) && order.count(c) == 1, "one run of rows per category, in id order");
    QVERIFY(std::is_sorted(order.cbegin(), order.cend()));

    for (auto cat = termTexts.cbegin(); cat != termTexts.cend(); ++cat) {
        QMap<QString, int> counts;
        QMap<QString, QSet<int>> holding;
        double words = 0;
        for (int text : cat.value()) {
            const CorpusText &t = corpus.texts()[text - 1];
            // The text's full word count is used, the term's own words included, although these
            // are not offered as associates.
            words += t.tokenCount;
            // firstSentence is an index into the list of all sentences, so it is used directly and
            // not less one.
            for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
                for (const QString &w : corpus.sentences()[i].words) {
                    if (!run.contains(w)) {
                        ++counts[w];
                        holding[w].insert(text);
                    }
                }
            }
        }
        QMap<QString, QVariantMap> expected;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // The word's count in the term's texts of this category against all other texts, those
            // of other categories with the term included.
            const double ll = rules::keyness(it.value(), words, corpus.frequency(it.key()) - it.value(), n - words);
            if (ll > 0 && rules::level(ll, n) >= 0)
                expected.insert(it.key(), {{QStringLiteral("cb_text_count"), int(holding[it.key()].size())},
                                           {QStringLiteral("cb_associate_type"), 0},
                                           {QStringLiteral("ll"), ll}});
        }
        QList<QVariantMap> ofCategory;
        for (const QVariantMap &r : rows) {
            if (r.value(QStringLiteral("categoryid")).toInt() == cat.key())
                ofCategory << r;
        }
        // Most texts first, then the higher ll (no ll here comes near 1e6).
        compareRanked(
            ofCategory, QStringLiteral("themwu"), expected,
            [](const QVariantMap &r) {
                return r.value(QStringLiteral("cb_text_count")).toInt() * 1e6 +
                       r.value(QStringLiteral("ll")).toDouble();
            },
            limit);
        // Stops at the first category that fails, before the next one adds messages of its own.
        if (QTest::currentTestFailed())
            return;
    }
}

// Brown's fifteen genres in the service's twelve categories, in the corpus and in the start-up
// category table (words counted, shares whole per cent with halves to even).
void TestServer::brownCategories_data()
{
    QTest::addColumn<QString>("genre");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    // The list is by category id, so "n" stands beside "l": both fall into 11. The three letters
    // m, p and r share 12.
    const QList<std::tuple<const char *, int, const char *>> rows{{"a", 1, "Press: reportage"},
                                                                  {"b", 2, "Press: editorial"},
                                                                  {"c", 3, "Press: reviews"},
                                                                  {"d", 4, "Religion"},
                                                                  {"e", 5, "Skills and hobbies"},
                                                                  {"f", 6, "Popular lore"},
                                                                  {"g", 7, "Belles lettres"},
                                                                  {"h", 8, "Government and miscellaneous"},
                                                                  {"j", 9, "Learned"},
                                                                  {"k", 10, "General fiction"},
                                                                  {"l", 11, "Mystery and adventure"},
                                                                  {"n", 11, "Mystery and adventure"},
                                                                  {"m", 12, "Romance, humour and science fiction"},
                                                                  {"p", 12, "Romance, humour and science fiction"},
                                                                  {"r", 12, "Romance, humour and science fiction"}};
    for (const auto &[genre, id, name] : rows)
        QTest::addRow("%s", genre) << QString::fromLatin1(genre) << id << QString::fromLatin1(name);
}

void TestServer::brownCategories()
{
    QFETCH(QString, genre);
    QFETCH(int, id);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QByteArray contents = "CONTENTS\n\n";
    // The fifteen genre letters; I, O and Q are not among them. Each gets one text, named like
    // "ca01", so each category has at least one word.
    for (const char *g : {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "R"}) {
        contents += QByteArray(g) + ". GENRE " + g + "\n";
        // one word a text, 26 in general fiction: 40 in all, so one word is 2.5 per cent
        const QByteArray words = g == QByteArray("K") ? QByteArray("Word/nn ").repeated(26) : QByteArray("Word/nn ");
        writeFile(dir.filePath(QStringLiteral("c%1%2").arg(QChar(QLatin1Char(*g)).toLower()).arg(QStringLiteral("01"))),
                  "\t" + words + "./.\n");
    }
    writeFile(dir.filePath(QStringLiteral("CONTENTS")), contents + "\nLIST OF TEXTS\n");
    CorpusServer server(Corpus::builtinFolder(), dir.path());
    const Corpus *brown = server.brownCorpus();
    QVERIFY(brown);
    // Finds the text by its title, since its place in the list depends on the order of the loader,
    // which is not the matter here.
    const auto text = std::find_if(brown->texts().cbegin(), brown->texts().cend(), [&](const CorpusText &t) {
        return t.title == QStringLiteral("c") + genre + QStringLiteral("01");
    });
    QVERIFY(text != brown->texts().cend());
    QCOMPARE(text->category, id);
    QCOMPARE(brown->categories()[id - 1].name, name);

    QList<CorpusListing> listings = server.listings();
    // The start-up call describes the last listing as the main corpus, so Brown has to be moved
    // behind the small one.
    std::rotate(listings.begin(), listings.begin() + 1, listings.end()); // Brown the main corpus
    server.setListings(listings);
    const Answer a = call(QStringLiteral("getstartupdata2"), {3301, QString(), false}, server.port());
    QCOMPARE(a.status, 200);
    QMap<int, int> words;
    for (const CorpusText &t : brown->texts())
        words[t.category] += t.tokenCount;
    QCOMPARE(words.size(), 12);
    QCOMPARE(brown->tokenCount(), 40);
    bool found = false;
    for (const QVariantMap &r : rowsOf(packetAt(a.json, 2))) {
        const int c = r.value(QStringLiteral("idcb_text_categories")).toInt();
        QCOMPARE(r.value(QStringLiteral("cb_category")).toString(), brown->categories()[c - 1].name);
        QCOMPARE(r.value(QStringLiteral("cb_token_count")).toInt(), words.value(c));
        // The numbers meet the rounding rule on purpose: 1 of 40 is 2.5 and gives 2, the 3 words
        // of category 12 are 7.5 and give 8, and general fiction has 65.
        QCOMPARE(r.value(QStringLiteral("cb_overall_proportion")).toInt(), rules::wholePercent(words.value(c), 40));
        found = found || (c == id && r.value(QStringLiteral("cb_category")).toString() == name);
    }
    // The loop compares every row with the corpus; this makes sure that the category of this genre
    // was among them.
    QVERIFY(found);
}

// The Brown texts as plain files fall into Brown's twelve categories by the genre letter of their
// names; a lone line that leads into what follows (a colon, or too long for a heading) joins it,
// so that only short headings stay.
void TestServer::brownTextsByGenre()
{
    QTemporaryDir tmp;
    const QDir root(tmp.filePath(QStringLiteral("brown-text")));
    QVERIFY(QDir().mkpath(root.path()));
    // The files are written in the order cn01, cd01, ca01 and must come back sorted by name.
    writeFile(root.filePath(QStringLiteral("cn01.txt")), "They rode west at dawn.\n");
    writeFile(root.filePath(QStringLiteral("cd01.txt")), "The church met. It sang.\n\n"
                                                         "Spirit and community\n\n"
                                                         "Then, with the hymn writer of old, you can say:\n\n"
                                                         "\"Praise be.\" He left.\n\n"
                                                         "A heading far too long for one\n\n"
                                                         "-- His miracles\n\n"
                                                         "Last words here.\n");
    writeFile(root.filePath(QStringLiteral("ca01.txt")), "The jury said it did find evidence.\n");
    QVERIFY(Corpus::holdsBrownTexts(root.path()));

    const Corpus corpus = Corpus::loadBrownTexts(root.path());
    QCOMPARE(corpus.categories().size(), 12);
    const QList<std::pair<QString, QString>> texts{{QStringLiteral("ca01"), QStringLiteral("Press: reportage")},
                                                   {QStringLiteral("cd01"), QStringLiteral("Religion")},
                                                   {QStringLiteral("cn01"), QStringLiteral("Mystery and adventure")}};
    QCOMPARE(corpus.texts().size(), texts.size());
    // The section is the name of the genre itself and may be finer than the category: cn01 is
    // "Adventure" within "Mystery and adventure".
    const QStringList sections{QStringLiteral("Reportage"), QStringLiteral("Religion"), QStringLiteral("Adventure")};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const CorpusText &t = corpus.texts()[i];
        QCOMPARE(t.title, texts[i].first);
        QCOMPARE(corpus.categories()[t.category - 1].name, texts[i].second);
        QCOMPARE(t.section, sections[i]);
    }

    const CorpusText &religion = corpus.texts()[1];
    // The paragraphs are: the opening one, the heading, the line with the colon joined to the
    // quotation, the over-long line joined to "-- His miracles", and the last line.
    QCOMPARE(religion.paragraphCount, 5);
    QCOMPARE(religion.sentenceCount, 9);
    // By sentence: its paragraph, and whether it is a heading.
    const QList<std::pair<int, bool>> expected{{1, false}, {1, false}, {2, true},  {3, false}, {3, false},
                                               {3, false}, {4, false}, {4, false}, {5, false}};
    for (int n = 1; n <= religion.sentenceCount; ++n) {
        const CorpusSentence *s = corpus.sentence(religion.id, n);
        QVERIFY(s);
        QCOMPARE(s->paragraph, expected[n - 1].first);
        QCOMPARE(bool(sentencePositionSet(corpus, religion.firstSentence + n - 1) & 0x02), expected[n - 1].second);
    }
    QCOMPARE(corpus.sentence(religion.id, 3)->string, QStringLiteral("Spirit and community"));
    QCOMPARE(corpus.sentence(religion.id, 4)->string,
             QStringLiteral("Then, with the hymn writer of old, you can say:"));

    // Sentences under no heading stand in their genre's section: here the text labels of "jury",
    // all of whose hits are in ca01 (10 of its 30 words against none of cn01's 90 others; ll =
    // 2 * 10 ln(10 / 2.5)), share one ll; equal ll in ordinal order.
    writeFile(root.filePath(QStringLiteral("ca01.txt")), QByteArray("The jury sat. ").repeated(10) + "\n");
    writeFile(root.filePath(QStringLiteral("cn01.txt")), QByteArray("They rode west. ").repeated(30) + "\n");
    // With cd01 gone two texts remain, of 30 and 90 words, which makes the expected score easy to
    // work out.
    QFile::remove(root.filePath(QStringLiteral("cd01.txt")));
    const Corpus two = Corpus::loadBrownTexts(root.path());
    ConcordanceRequest request;
    request.getwhat = cpKeyTags;
    request.instructions = QStringLiteral("idn:%1").arg(two.wordId(QStringLiteral("jury")));
    request.limitForOthers = 20;
    // Called without a server, so there is no notice in front and the key tags are at index 4, not
    // 5 as in an HTTP answer.
    const QList<QVariantMap> labels = rowsOf(concordancePackets(two, {true, true}, request).at(4));
    // The value is the kind plus four times the level. With 120 words ln N is 4.8 and ll is 27.7,
    // which is far above 10, so the level is 2 and the three kinds give 8, 9 and 10.
    const QList<std::pair<int, QString>> expectedLabels{{0 + 4 * 2, QStringLiteral("Press: reportage")},
                                                        {1 + 4 * 2, QStringLiteral("Reportage")},
                                                        {2 + 4 * 2, QStringLiteral("ca01")}};
    QCOMPARE(labels.size(), expectedLabels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i].value(QStringLiteral("featurevalue")).toInt(), expectedLabels[i].first);
        QCOMPARE(labels[i].value(QStringLiteral("meta_text")).toString(), expectedLabels[i].second);
        QCOMPARE(labels[i].value(QStringLiteral("freq")).toInt(), 10);
        QVERIFY(qAbs(labels[i].value(QStringLiteral("ll")).toDouble() - 20 * std::log(4.0)) < 1e-9);
    }

    // Any other text is refused, and such a folder is not taken for Brown's.
    writeFile(root.filePath(QStringLiteral("notes.txt")), "Not a Brown text.\n");
    QVERIFY(!Corpus::holdsBrownTexts(root.path()));
    QVERIFY_THROWS_EXCEPTION(CorpusError, Corpus::loadBrownTexts(root.path()));
}

// Brown's result tables: "jury" fills every one; its text labels name Brown's categories, its
// producer labels Brown's text ids.
void TestServer::brownResultTables()
{
    const QString folder = Corpus::brownFolder();
    if (folder.isEmpty())
        QSKIP("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    CorpusServer server(Corpus::builtinFolder(), folder);
    const Corpus *brown = server.brownCorpus();
    QVERIFY(brown);
    const QString jury = QStringLiteral("idn:%1").arg(brown->wordId(QStringLiteral("jury")));
    // The six bits ask for all tables but the primings and leave out the lines, so outputs 4 to 11
    // must be filled.
    const Answer j = concordance(conc({jury}), 4 | 8 | 16 | 32 | 64 | 256, QStringLiteral("db:brown"), 20,
                                 QStringLiteral("getallconcordancedata2"), server.port());
    QCOMPARE(j.status, 200);
    for (int packet : {4, 5, 6, 7, 8, 9, 10, 11})
        QVERIFY2(!rowsOf(packetAt(j.json, packet)).isEmpty(), qPrintable(QString::number(packet)));
    QSet<int> kinds;
    for (const QVariantMap &r : rowsOf(packetAt(j.json, 5))) {
        // The remainder by 4 gives the kind of label: 0 a category, 2 a text. Labels of kind 1,
        // headings, are allowed but not checked.
        const int kind = r.value(QStringLiteral("featurevalue")).toInt() % 4;
        const QString label = r.value(QStringLiteral("meta_text")).toString();
        kinds.insert(kind);
        if (kind == 0)
            QVERIFY2(brown->categoryId(label) > 0, qPrintable(label));
        else if (kind == 2)
            QVERIFY2(QRegularExpression(QStringLiteral("^c[a-r]\\d\\d$")).match(label).hasMatch(), qPrintable(label));
    }
    QVERIFY(kinds.contains(0) && kinds.contains(2));

    // The busiest word with every table; the time is printed for the docs' figure.
    QElapsedTimer clock;
    clock.start();
    const Answer the =
        concordance(conc({QStringLiteral("idn:%1").arg(brown->wordId(QStringLiteral("the")))}), 383,
                    QStringLiteral("db:brown"), 20, QStringLiteral("getallconcordancedata2"), server.port());
    QCOMPARE(the.status, 200);
    // The time is information only; no limit is set on it, so a slow machine does not fail the
    // test.
    qInfo("\"the\" on Brown, getwhat 383: %lld ms", clock.elapsed());
}

void TestServer::concordanceCategorySummary_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QStringList>("instructions");
    QTest::addColumn<QString>("term");      // as the text counts it
    QTest::addColumn<QStringList>("words"); // a row of its own each
    QTest::addRow("a word in every category") << "db:kvosample" << QStringList{idn("the")} << "the" << QStringList{};
    QTest::addRow("a word in one listing") << "db:kvofiction" << QStringList{idn("the")} << "the" << QStringList{};
    // Offset and limit choose which lines are shown. The summary has to count all hits all the
    // same.
    QTest::addRow("paging does not change the count")
        << "db:kvosample" << QStringList{idn("water"), QStringLiteral("s:3"), QStringLiteral("l:1")} << "water"
        << QStringList{};
    // A phrase gives one row for itself and then one for each of its words, in the order of the
    // phrase.
    QTest::addRow("a phrase and its words")
        << "db:kvosample" << QStringList{QStringLiteral("allinone:2,0,%1,%2").arg(id("the")).arg(id("water"))}
        << "the water" << QStringList{QStringLiteral("the"), QStringLiteral("water")};
    QTest::addRow("a phrase of three words")
        << "db:kvosample"
        << QStringList{QStringLiteral("allinone:3,0,%1,%2,%3").arg(id("said")).arg(id("that")).arg(id("the"))}
        << "said that the" << QStringList{QStringLiteral("said"), QStringLiteral("that"), QStringLiteral("the")};
}

void TestServer::concordanceCategorySummary()
{
    QFETCH(QString, db);
    QFETCH(QStringList, instructions);
    QFETCH(QString, term);
    QFETCH(QStringList, words);
    const Answer a = concordance(conc(instructions), 32, db);
    QCOMPARE(a.status, 200);
    const QList<QVariantMap> rows = rowsOf(packetAt(a.json, 7));
    QCOMPARE(rows.size(), 1 + words.size());

    const QStringList names{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")};
    // For the fiction listing the other two categories must show 0, although the corpus has texts
    // in them.
    const QStringList listed = db == u"db:kvofiction" ? QStringList{QStringLiteral("Fiction")} : names;
    const Corpus &corpus = m_server->corpus();
    auto listedText = [&](int text) {
        return listed.contains(corpus.categories()[corpus.texts()[text - 1].category - 1].name);
    };
    int texts = 0;
    int listingWords = 0;
    for (const CorpusText &t : corpus.texts()) {
        texts += listedText(t.id) ? 1 : 0;
        listingWords += listedText(t.id) ? t.tokenCount : 0;
    }
    // Counts a word in the listed texts only, since the score of a unit is based on the listing
    // and not on the whole corpus.
    auto frequency = [&](const QString &word) {
        int n = 0;
        for (const Occurrence &o : corpus.occurrences(word))
            n += listedText(o.text) ? 1 : 0;
        return n;
    };
    // Checks one row. A failed comparison returns from the lambda only, so the rows after it are
    // still checked.
    auto check = [&](const QVariantMap &row, const QString &item, int isSearchTerm) {
        QCOMPARE(row.value(QStringLiteral("issearchterm")).toInt(), isSearchTerm);
        QCOMPARE(row.value(QStringLiteral("themwu")).toString(), item);
        const int total = textCount(item, listed);
        QVERIFY(total > 0);
        QCOMPARE(row.value(QStringLiteral("cb_freq")).toInt(), total);
        int sum = 0;
        for (int c = 1; c <= 12; ++c) {
            const int share = row.value(QStringLiteral("category%1").arg(c)).toInt();
            // Columns past the third have no category in this corpus and are expected to be 0.
            const int count = c <= 3 && listed.contains(names[c - 1]) ? textCount(item, {names[c - 1]}) : 0;
            QCOMPARE(share, rules::wholePercent(count, total));
            sum += share;
        }
        // At most three shares are above 0 and each is off by half a point or less, so their sum
        // can miss 100 by no more than one.
        QVERIFY2(qAbs(sum - 100) <= 1, qPrintable(QString::number(sum)));

        QSet<int> holding;
        for (const rules::Hit &h : rules::hitsOf(corpus, item.split(u' '))) {
            const int text = corpus.sentences()[h.sentence].text;
            if (listedText(text))
                holding.insert(text);
        }
        // The share of listed texts that hold the item, rounded like the other shares; the note
        // beside it gives the two plain numbers.
        QCOMPARE(row.value(QStringLiteral("text_range")).toInt(), rules::wholePercent(int(holding.size()), texts));
        QCOMPARE(row.value(QStringLiteral("text_range_note")).toString(),
                 QStringLiteral("in %1 of %2 texts").arg(holding.size()).arg(texts));
        // Only a term of two words standing together is scored, as a multi-word unit.
        const QStringList parts = item.split(u' ');
        if (isSearchTerm && parts.size() == 2) {
            const double ll = rules::pairLl(total, frequency(parts[0]), frequency(parts[1]), listingWords);
            QVERIFY(qAbs(row.value(QStringLiteral("ll")).toDouble() - ll) < 1e-6);
            QCOMPARE(row.value(QStringLiteral("cb_class")).toInt(), rules::classBits(ll, listingWords));
        } else {
            // Single words and longer phrases have null here, not 0, which would read as a real
            // score.
            QVERIFY(row.value(QStringLiteral("ll")).isNull());
            QVERIFY(row.value(QStringLiteral("cb_class")).isNull());
        }
    };
    check(rows[0], term, 1);
    for (int i = 0; i < words.size(); ++i)
        check(rows[i + 1], words[i], 0);
}

// Worked out by hand on the fixture: "cat" at 1:2, 2:2, 4:2, 5:1 and 5:2; "dog" at 3:2 and 4:5.
void TestServer::concordanceCollocationTables()
{
    QTemporaryDir dir;
    const auto server = fixtureServer(dir);
    QVERIFY(server);
    // Asks for units, collocates and clusters of one word, so the two words are tested with one
    // request each.
    auto tables = [&](int wordId) {
        const Answer a =
            concordance(conc({QStringLiteral("idn:%1").arg(wordId)}), 4 | 256, QStringLiteral("db:kvosample"), 20,
                        QStringLiteral("getallconcordancedata2"), server->port());
        return a.json;
    };
    auto rowText = [](const QVariantMap &row, const QStringList &fields) {
        QStringList values;
        for (const QString &f : fields)
            values << row.value(f).toString();
        return values.join(u' ');
    };

    // The node with the word before or after it, seen twice or more.
    const QJsonObject cat = tables(2);
    QStringList mwus;
    for (const QVariantMap &r : rowsOf(packetAt(cat, 4)))
        mwus << rowText(r, {QStringLiteral("themwu"), QStringLiteral("cb_freq")});
    // The table comes ranked by ll. This test is about the counts, so the rows are sorted by their
    // text.
    mwus.sort();
    // "cat cat" stands once in the text but is seen from both of its words, once as the word after
    // and once as the word before, which makes 2. "cat and" is seen once and left out.
    QCOMPARE(mwus,
             (QStringList{QStringLiteral("cat cat 2"), QStringLiteral("cat sat 2"), QStringLiteral("the cat 3")}));

    // Runs of three and four words holding "cat", twice or more: by frequency, longer first.
    QStringList clusters;
    for (const QVariantMap &r : rowsOf(packetAt(cat, 11)))
        clusters << rowText(r, {QStringLiteral("cluster"), QStringLiteral("freq"), QStringLiteral("length"),
                                QStringLiteral("texts"), QStringLiteral("categories")});
    // All four have frequency 2, from the two equal sentences. The longer runs come first and runs
    // of one length go in ordinal order.
    QCOMPARE(clusters, (QStringList{QStringLiteral("cat sat on the 2 4 1 1"), QStringLiteral("the cat sat on 2 4 1 1"),
                                    QStringLiteral("cat sat on 2 3 1 1"), QStringLiteral("the cat sat 2 3 1 1")}));

    // "dog": "sat" twice right after it, "the" four before and just before it; the other words
    // once. Places are per cent of the count.
    const QJsonObject dog = tables(7);
    const QStringList window{QStringLiteral("cb_freq"), QStringLiteral("l4"), QStringLiteral("l3"),
                             QStringLiteral("l2"),      QStringLiteral("l1"), QStringLiteral("r1"),
                             QStringLiteral("r2"),      QStringLiteral("r3"), QStringLiteral("r4")};
    QMap<QString, QString> mi;
    for (const QVariantMap &r : rowsOf(packetAt(dog, 9)))
        mi.insert(r.value(QStringLiteral("lex_form")).toString(), rowText(r, window));
    // "a", "cat", "and" and "down" stand near "dog" once each and are below the minimum of two.
    QCOMPARE(mi.keys(), (QStringList{QStringLiteral("sat"), QStringLiteral("the")}));
    QCOMPARE(mi.value(QStringLiteral("sat")), QStringLiteral("2 0 0 0 0 100 0 0 0"));
    QCOMPARE(mi.value(QStringLiteral("the")), QStringLiteral("2 50 0 0 50 0 0 0 0"));
    // 24 words; "dog" 2, "sat" 4, "the" 6 times. sat: 2/2 - 2/22 against 2/4 - 0/20; the: 2/2 -
    // 4/22 against 2/6 - 0/18: both are better predicted from the node.
    QMap<QString, QString> deltaP;
    for (const QVariantMap &r : rowsOf(packetAt(dog, 10)))
        deltaP.insert(r.value(QStringLiteral("thecollocation")).toString(),
                      rowText(r, window + QStringList{QStringLiteral("islr")}));
    QCOMPARE(deltaP.value(QStringLiteral("sat")), QStringLiteral("2 0 0 0 0 100 0 0 0 1"));
    QCOMPARE(deltaP.value(QStringLiteral("the")), QStringLiteral("2 50 0 0 50 0 0 0 0 1"));
    const QList<QVariantMap> ordered = rowsOf(packetAt(dog, 10));
    QCOMPARE(ordered.value(0).value(QStringLiteral("thecollocation")).toString(), QStringLiteral("sat"));
    // 1 - 2/22 is 0.909 for "sat" and 1 - 4/22 is 0.818 for "the", so "sat" has to come first.
    QVERIFY(qAbs(ordered.value(0).value(QStringLiteral("deltap")).toDouble() - (1.0 - 2.0 / 22)) < 1e-9);
}

void TestServer::concordanceErrors_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<QString>("errorPart");
    const QString lamp = idn("lamp");
    QTest::addRow("unknown db") << "db:nosuch" << conc({lamp}) << "\"db:nosuch\" (thedb)";
    // The duplicate switch alone gives the server nothing to look for, and it must say so instead
    // of sending an empty result.
    QTest::addRow("no word") << "db:kvosample" << conc({QStringLiteral("incdup:y")}) << "no word";
    QTest::addRow("a limit that is no number") << "db:kvosample" << conc({lamp, QStringLiteral("l:many")}) << "l:many";
    QTest::addRow("a negative offset") << "db:kvosample" << conc({lamp, QStringLiteral("s:-1")}) << "s:-1";
    // The instruction announces three ids and brings two; it is refused as a whole and quoted in
    // the message.
    QTest::addRow("allinone with too few ids")
        << "db:kvosample" << conc({QStringLiteral("allinone:3,0,1,2")}) << "allinone:3,0,1,2";
    QTest::addRow("an instruction the server does not know")
        << "db:kvosample" << conc({lamp, QStringLiteral("x:1")}) << "x:1";
}

void TestServer::concordanceErrors()
{
    QFETCH(QString, db);
    QFETCH(QString, instructions);
    QFETCH(QString, errorPart);
    // Asks for all packets, so the error must come before any of them is put together.
    const Answer a = concordance(instructions, 383, db);
    QCOMPARE(a.status, 500);
    const QString error = a.json.value(QStringLiteral("error")).toString();
    QVERIFY2(error.contains(errorPart), qPrintable(error));
}

void TestServer::concordanceSleepingCorpus()
{
    QList<CorpusListing> listings = m_defaultListings;
    // The default listings end with kvosample, which concordance() asks for unless told otherwise.
    listings.last().sleeping = true; // kvosample
    m_server->setListings(listings);
    const Answer a = concordance(conc({idn("lamp")}), 383);
    QCOMPARE(a.status, 200);
    const QJsonArray result = a.json.value(QStringLiteral("result")).toArray();
    QCOMPARE(result.size(), 12);
    // A sleeping corpus is no error: the status is 200, the notice has a text and all eleven
    // packets are empty.
    QVERIFY(!result.at(0).toString().isEmpty());
    for (int i = 1; i < 12; ++i)
        QCOMPARE(result.at(i).toString(), QString());

    // Only that corpus sleeps.
    const Answer other = concordance(conc({idn("lamp")}), 1, QStringLiteral("db:kvofiction"));
    QCOMPARE(other.json.value(QStringLiteral("result")).toArray().at(0).toString(), QString());
    QCOMPARE(rowsOf(packetAt(other.json, 1)).size(), textCount(QStringLiteral("lamp"), {QStringLiteral("Fiction")}));
}

// Through the program's own proxy: the notice and the eleven packets arrive in their places.
void TestServer::concordanceReachesTheClient()
{
    kv::remote::SQLConnection sql(QStringLiteral("SQLConnection1"));
    sql.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    sql.setParam(QStringLiteral("Port"), QString::number(m_server->port()));
    sql.open();
    TServerMethods1Client proxy(sql.dbxConnection());
    // Set to a text first, so that the empty notice below can only come from the proxy.
    QString notice = QStringLiteral("unset");
    QByteArray p[11];
    proxy.getallconcordancedata2L(
        3301, 1 | 32, QStringLiteral("db:kvosample"), conc({idn("water"), QStringLiteral("l:4")}),
        QString::number(id("water")) + QStringLiteral("\r\n\r\n\r\n\r\n"), QStringLiteral("0"), QString(), 20, notice,
        p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10]);
    QCOMPARE(notice, QString());
    QCOMPARE(rowsOf(p[0]).size(), 4);
    // The limit of 4 holds for the lines alone; the summary still counts all occurrences.
    QCOMPARE(rowsOf(p[6]).value(0).value(QStringLiteral("cb_freq")).toInt(), textCount(QStringLiteral("water")));
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10})
        QVERIFY(p[i].isEmpty());
}

// ---- The feature sets of the lines

void TestServer::tagger_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QList<int>>("codes"); // part-of-speech code per word
    // The codes as used in these rows: 0 none of the kinds, 1 noun, 2 name, 3 pronoun, 4 verb, 5
    // adjective, 6 adverb, 7 number. Articles, prepositions and conjunctions have 0.
    QTest::addRow("names inside a sentence, pronouns, past forms")
        << "She met Tom on the rocks." << QList<int>{3, 4, 2, 0, 0, 1};
    // The capital of "Tickets" comes from its place at the start, so it must be a noun and not a
    // name.
    QTest::addRow("a capital that only starts the sentence") << "Tickets are sold early." << QList<int>{1, 4, 4, 5};
    QTest::addRow("verbs after to, modals and subject pronouns")
        << "They walk to town to buy bread and could stay." << QList<int>{3, 4, 0, 1, 0, 4, 1, 0, 4, 4};
    QTest::addRow("adverbs, numbers, adjectives by their endings")
        << "Twelve careful boats slowly drifted." << QList<int>{7, 5, 1, 6, 4};
    QTest::addRow("a name after a quotation, a verb after who, modal need")
        << "\"Go,\" Lena said to those who sing: \"You need not.\"" << QList<int>{4, 2, 4, 0, 0, 3, 4, 3, 4, 0};
    // "work" is known as a verb, but the article before it makes it a noun here.
    QTest::addRow("a listed verb as a noun") << "The work was hard." << QList<int>{0, 1, 4, 5};
    QTest::addRow("contractions") << "It's the boy's hat and he didn't know." << QList<int>{3, 0, 1, 1, 0, 3, 4, 4};
}

void TestServer::tagger()
{
    QFETCH(QString, sentence);
    QFETCH(QList<int>, codes);
    QList<int> got;
    // One tag per word, so a difference in length also shows that sentence and tagger split the
    // words differently.
    for (const QString &tag : tagSentence(sentence))
        got << partOfSpeechCode(tag);
    QCOMPARE(got, codes);
}

namespace {

// Title, a paragraph with quotations and brackets, a heading and a last paragraph.
const char kFeatureText[] = "Choir News\n"
                            "\n"
                            "\"Sing,\" she said, \"and smile.\" He sang (softly) at first. "
                            "The door was opened by a guard.\n"
                            "\n"
                            "A Heading\n"
                            "\n"
                            "They could not have gone. She had a cup because it was cold. Her cups were cold.\n";

} // namespace

void TestServer::featureSets_data()
{
    QTest::addColumn<int>("sentence"); // number in the text
    QTest::addColumn<QString>("word"); // its first occurrence in the sentence; empty: the sentence's sets
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("value");
    // Lets the rows be written on one line with plain literals. The mask picks the bits a row is
    // about; whatever else is set in the same value is ignored.
    const auto row = [](const char *name, int sentence, const char *word, const char *set, int mask, int value) {
        QTest::newRow(name) << sentence << QString::fromLatin1(word) << QString::fromLatin1(set) << mask << value;
    };
    // Sentence position: the first paragraph is the title, a lone line without a stop a heading.
    row("title", 1, "", "position", 0xFF, (0x01 | 0x10 | 0x20));
    // The title counts as a heading, so the next paragraph has 0x40 for "follows a heading", with
    // 0x04 for the first body paragraph and 0x10 for its first sentence.
    row("first body paragraph after the title", 2, "", "position", 0xFF, (0x04 | 0x10 | 0x40));
    row("middle sentence", 3, "", "position", 0xFF, 0x04);
    row("heading", 5, "", "position", 0xFF, (0x02 | 0x10 | 0x20));
    row("last body paragraph after a heading", 6, "", "position", 0xFF, (0x08 | 0x10 | 0x40));
    row("reporting clause", 2, "", "type", 0xFF, 0x10);
    row("negation", 6, "", "type", 0xFF, 0x01);
    row("subordinate clause", 7, "", "type", 0xFF, 0x08);
    row("plain sentence", 4, "", "type", 0xFF, 0);
    // Quotation nibble: 0x01 brackets, 0x02 inside, 0x04 before, 0x08 after a quotation.
    row("inside a quotation", 2, "sing", "bracketQuote", 0x0F, 0x02);
    // Both bits, 0x04 and 0x08, are set because the word stands after one quotation and before
    // another.
    row("between two quotations", 2, "she", "bracketQuote", 0x0F, 0x0C);
    row("second quotation", 2, "smile", "bracketQuote", 0x0F, 0x02);
    row("in brackets", 3, "softly", "bracketQuote", 0x0F, 0x01);
    // In "by a guard" the preposition is two words from "guard" and next to "a". The upper four
    // bits tell the distance, 0x20 for two and 0x10 for one.
    row("preposition two words away", 4, "guard", "bracketQuote", 0xF0, 0x20);
    row("preposition next to it", 4, "a", "bracketQuote", 0xF0, 0x10);
    row("no preposition near", 6, "they", "bracketQuote", 0xF0, 0);
    // Article code (bits 5-7) and part of speech (bits 0-2).
    row("definite article", 4, "door", "word", 0xE0, (1 << 5));
    row("indefinite article", 7, "cup", "word", 0xE0, (2 << 5));
    row("possessive", 8, "cups", "word", 0xE0, (5 << 5));
    row("outside a noun phrase", 7, "she", "word", 0xE0, (7 << 5));
    row("noun", 4, "door", "additional", 0x07, 1);
    row("pronoun", 7, "she", "additional", 0x07, 3);
    row("adverb", 3, "softly", "additional", 0x07, 6);
    row("article is no part of speech", 4, "the", "additional", 0x07, 0);
    // Verb group of the word's clause: modal code in bits 4-7, voice and basic be/have below.
    row("passive", 4, "door", "context", 0xFF, 0x04);
    // The second bit group is empty although "have" is there: it only helps to form the perfect.
    // In "She had a cup" it is the main verb and sets 0x01.
    row("modal could, perfect have", 6, "gone", "context", 0xFF, (2 << 4));
    row("basic have", 7, "cup", "context", 0xFF, 0x01);
    // The sentence has two clauses, and each word takes the verb group of its own: "had" for
    // "cup", "was" for "cold".
    row("basic be in the next clause", 7, "cold", "context", 0xFF, 0x02);
    row("other verb", 3, "sang", "context", 0xFF, 0);
    // Theme before the first verb, rheme from it on.
    row("theme", 3, "he", "position", 0x30, 0x30);
    // 0x10 alone is the rheme, both bits the theme. A sentence without a verb, such as the title,
    // has neither.
    row("rheme", 3, "softly", "position", 0x30, 0x10);
    row("no verb, neither", 1, "choir", "position", 0x30, 0);
    // Feeling and repetition.
    row("a positive word itself", 2, "smile", "additional", 0x38, (0x08 | 0x20));
    // "and" has no feeling of its own but stands beside "smile", so it gets the window bit 0x08
    // without the 0x20 of the word itself.
    row("near a positive word", 2, "and", "additional", 0x38, 0x08);
    row("no feeling", 4, "door", "additional", 0x38, 0);
    row("same form earlier in the text", 8, "cold", "additional", 0xC0, 0x40);
    // "cup" came in the sentence before, so "cups" repeats the family but not the form. The two
    // bits exclude each other in these rows.
    row("same family earlier in the text", 8, "cups", "additional", 0xC0, 0x80);
    row("first time", 7, "cup", "additional", 0xC0, 0);
}

void TestServer::featureSets()
{
    QFETCH(int, sentence);
    QFETCH(QString, word);
    QFETCH(QString, set);
    QFETCH(int, mask);
    QFETCH(int, value);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("News")));
    QFile f(dir.filePath(QStringLiteral("News/a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kFeatureText);
    f.close();
    const Corpus corpus = Corpus::loadFolder(dir.path());
    // Checks the split first. The rows name sentences by number, so one sentence more or less
    // would shift them all.
    QCOMPARE(corpus.sentences().size(), 8);
    const int index = sentence - 1;
    int got = 0;
    if (word.isEmpty()) {
        // Sentence rows know two sets only, position and type; the type is worked out from the
        // sentence alone, the position needs its place in the corpus.
        got = set == u"position" ? sentencePositionSet(corpus, index) : sentenceTypeSet(corpus.sentences()[index]);
    } else {
        const qsizetype at = corpus.sentences()[index].words.indexOf(word);
        // The word must be there in its folded form. Without this check a misspelt row would index
        // the list with -1.
        QVERIFY2(at >= 0, qPrintable(word));
        const WordFeatureSets w = wordFeatureSets(corpus, index)[at];
        got = set == u"position"       ? w.position
              : set == u"bracketQuote" ? w.bracketQuote
              : set == u"word"         ? w.word
              : set == u"context"      ? w.context
                                       : w.additional;
    }
    QCOMPARE(got & mask, value);
}

const QList<QVariantMap> &TestServer::everyLine()
{
    // Built on the first call and then returned as it is. An empty list counts as not yet fetched,
    // so a failed request is tried again by the next caller.
    if (m_everyLine.isEmpty()) {
        // Every word as an alternative: one line per token of the corpus.
        QStringList lines;
        // Ids run from 1 without gaps, so the first id without a word form marks the end of the
        // list.
        for (int id = 1; !m_server->corpus().wordForm(id).isEmpty(); ++id)
            lines << QStringLiteral("idn:%1").arg(id) << QStringLiteral("|");
        // The loop leaves a divider after the last id as well; it is removed so that the
        // instruction does not end with an empty alternative.
        lines.removeLast();
        // Both are needed for one line per token: without the first, repeated sentences drop out,
        // and without the second the answer stops at 200 lines.
        lines << QStringLiteral("incdup:y") << QStringLiteral("l:1000000");
        m_everyLine = rowsOf(packetAt(concordance(conc(lines)).json, 1));
    }
    return m_everyLine;
}

void TestServer::everyFeatureHasALine_data()
{
    // A line has the value when (field >> shift) & mask is one of the values.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("values");
    const QString pos = QStringLiteral("cb_sentence_position_set");
    const QString type = QStringLiteral("cb_sentence_feature_set");
    const QString place = QStringLiteral("cb_word_position_set");
    const QString add = QStringLiteral("cb_additional_feature_set");
    const QString art = QStringLiteral("cb_word_feature_set");
    const QString ctx = QStringLiteral("cb_context_feature_set");
    const QString bq = QStringLiteral("cb_bracket_quote_levels");
    // Nearness to prepositions may be any value but 0 in the upper four bits, so all fifteen are
    // accepted.
    QList<int> nonZero;
    for (int v = 1; v < 16; ++v)
        nonZero << v;
    QTest::addRow("1 text title") << pos << 0 << 0x03 << QList<int>{0x01};
    QTest::addRow("2 paragraph heading") << pos << 0 << 0x03 << QList<int>{1, 2, 3};
    QTest::addRow("3 follows a heading") << pos << 0 << 0x40 << QList<int>{0x40};
    // First paragraph and first sentence must be set and last paragraph clear. The wider mask
    // leaves out texts of a single paragraph, which are first and last at once. The next row does
    // the same for the end.
    QTest::addRow("4 text initial") << pos << 0 << 0x1C << QList<int>{0x14};
    QTest::addRow("5 text ending") << pos << 0 << 0x2C << QList<int>{0x28};
    QTest::addRow("6 first paragraph") << pos << 0 << 0x0C << QList<int>{0x04};
    QTest::addRow("7 last paragraph") << pos << 0 << 0x0C << QList<int>{0x08};
    // The mask holds the bits for first and last. A paragraph of one sentence has both, 0x30, and
    // counts for neither this row nor the next.
    QTest::addRow("8 first sentence") << pos << 0 << 0x30 << QList<int>{0x10};
    QTest::addRow("9 last sentence") << pos << 0 << 0x30 << QList<int>{0x20};
    QTest::addRow("10 is not") << type << 0 << 0x01 << QList<int>{1};
    QTest::addRow("11 is") << type << 0 << 0x01 << QList<int>{0};
    QTest::addRow("12 complex") << type << 0 << 0x08 << QList<int>{0x08};
    QTest::addRow("13 projecting") << type << 0 << 0x10 << QList<int>{0x10};
    QTest::addRow("14 simple") << type << 0 << 0x18 << QList<int>{0};
    QTest::addRow("15 theme") << place << 0 << 0x30 << QList<int>{0x30};
    QTest::addRow("16 rheme") << place << 0 << 0x30 << QList<int>{0x10};
    QTest::addRow("17 first fifth") << place << 0 << 0x01 << QList<int>{1};
    QTest::addRow("18 first third") << place << 0 << 0x02 << QList<int>{2};
    QTest::addRow("19 last fifth") << place << 0 << 0x08 << QList<int>{8};
    QTest::addRow("20 last third") << place << 0 << 0x04 << QList<int>{4};
    // The seven part-of-speech codes become features 21 to 27, so the name adds 20 to the code.
    for (int code = 1; code <= 7; ++code)
        QTest::addRow("%d part of speech %d", 20 + code, code) << add << 0 << 0x07 << QList<int>{code};
    QTest::addRow("28 no articles") << art << 5 << 7 << QList<int>{0};
    QTest::addRow("29 definite article") << art << 5 << 7 << QList<int>{1};
    QTest::addRow("30 possessive") << art << 5 << 7 << QList<int>{5};
    QTest::addRow("31 indefinite article") << art << 5 << 7 << QList<int>{2, 3, 4};
    QTest::addRow("32 passive") << ctx << 0 << 0x04 << QList<int>{0x04};
    QTest::addRow("33 basic be") << ctx << 0 << 0x02 << QList<int>{0x02};
    QTest::addRow("34 basic have") << ctx << 0 << 0x01 << QList<int>{0x01};
    QTest::addRow("35 active voice/other") << ctx << 0 << 0x07 << QList<int>{0};
    QTest::addRow("36 near prepositions") << bq << 4 << 15 << nonZero;
    QTest::addRow("37 not near prepositions") << bq << 4 << 15 << QList<int>{0};
    QTest::addRow("38 no modals") << ctx << 4 << 15 << QList<int>{0};
    QTest::addRow("39 can/could/may/might") << ctx << 4 << 15 << QList<int>{1, 2, 3, 4};
    QTest::addRow("40 must/should/need/ought") << ctx << 4 << 15 << QList<int>{5, 6, 7, 8};
    QTest::addRow("41 will/would/shall") << ctx << 4 << 15 << QList<int>{9, 10, 11};
    // The bracket bit is in the mask as well, so a word inside a quotation and brackets at once
    // does not count here.
    QTest::addRow("42 in quotations") << bq << 0 << 0x03 << QList<int>{0x02};
    QTest::addRow("43 before quotations") << bq << 0 << 15 << QList<int>{4};
    QTest::addRow("44 after quotations") << bq << 0 << 15 << QList<int>{8};
    QTest::addRow("45 mid-quotation suspensions") << bq << 0 << 15 << QList<int>{12};
    // The bit for the word itself is in the mask and must be clear: the word is near a feeling
    // word but is none. The next row asks for both bits.
    QTest::addRow("46 positive window") << add << 0 << 0x28 << QList<int>{0x08};
    QTest::addRow("47 solo positive") << add << 0 << 0x28 << QList<int>{0x28};
    QTest::addRow("48 negative window") << add << 0 << 0x30 << QList<int>{0x10};
    QTest::addRow("49 solo negative") << add << 0 << 0x30 << QList<int>{0x30};
    QTest::addRow("50 same form") << add << 0 << 0x40 << QList<int>{0x40};
    QTest::addRow("51 same family") << add << 0 << 0x80 << QList<int>{0x80};
    // The values that give no feature of their group.
    QTest::addRow("no sentence position") << pos << 0 << 0x7F << QList<int>{0};
    QTest::addRow("no place in the sentence") << place << 0 << 0x3F << QList<int>{0};
    QTest::addRow("no part of speech") << add << 0 << 0x07 << QList<int>{0};
    QTest::addRow("other determiner") << art << 5 << 7 << QList<int>{6};
    QTest::addRow("outside a noun phrase") << art << 5 << 7 << QList<int>{7};
    QTest::addRow("other modal") << ctx << 4 << 15 << QList<int>{12, 13, 14, 15};
    QTest::addRow("no quotation") << bq << 0 << 15 << QList<int>{0};
    QTest::addRow("in brackets") << bq << 0 << 1 << QList<int>{1};
    QTest::addRow("no feeling") << add << 0 << 0x38 << QList<int>{0};
    QTest::addRow("no repetition") << add << 0 << 0xC0 << QList<int>{0};
}

void TestServer::everyFeatureHasALine()
{
    QFETCH(QString, field);
    QFETCH(int, shift);
    QFETCH(int, mask);
    QFETCH(QList<int>, values);
    const QList<QVariantMap> &lines = everyLine();
    // The search below means something only if every token has its line; a cut answer would show
    // here first.
    QCOMPARE(lines.size(), m_server->corpus().tokenCount());
    const bool found = std::any_of(lines.cbegin(), lines.cend(), [&](const QVariantMap &line) {
        // Some of these fields arrive as floating-point numbers, so the value is rounded to an int
        // before its bits are shifted and masked.
        return values.contains((qRound(line.value(field).toDouble()) >> shift) & mask);
    });
    QVERIFY(found);
}

// A phrase's further words carry the sets they have on their own lines; a one-word line and
// the phrase's unused columns have -1 in all five.
void TestServer::furtherWordsCarryTheirOwnSets()
{
    QHash<int, QVariantMap> byToken;
    // The running word number serves as the key, which makes the neighbour of a token simply the
    // next number.
    for (const QVariantMap &line : everyLine())
        byToken.insert(line.value(QStringLiteral("idcb_corpus_words")).toInt(), line);
    const QStringList sets{QStringLiteral("word_feature_set"), QStringLiteral("context_feature_set"),
                           QStringLiteral("bracket_quote_levels"), QStringLiteral("additional_feature_set"),
                           QStringLiteral("word_position_set")};
    // The first word of the corpus stands for the one-word lines: its five further columns must be
    // unused in all five sets.
    const QVariantMap &single = byToken.value(1);
    for (int c = 1; c <= 5; ++c) {
        for (const QString &set : sets)
            QCOMPARE(single.value(QStringLiteral("col%1_").arg(c) + set).toInt(), -1);
    }

    const Answer a =
        concordance(conc({QStringLiteral("allinone:3,0,%1,%2,%3").arg(id("lit")).arg(id("the")).arg(id("lamp"))}));
    const QList<QVariantMap> phrases = rowsOf(packetAt(a.json, 1));
    QVERIFY(!phrases.isEmpty());
    for (const QVariantMap &line : phrases) {
        // The phrase's line carries the number of its first word. "lit the lamp" stands within one
        // sentence, so the other two words have the next two numbers.
        const int token = line.value(QStringLiteral("idcb_corpus_words")).toInt();
        for (const QString &set : sets) {
            QCOMPARE(line.value(QStringLiteral("cb_") + set).toDouble(),
                     byToken.value(token).value(QStringLiteral("cb_") + set).toDouble());
            // Column c belongs to the word c places after the first: col1 to "the", col2 to
            // "lamp". A phrase of three leaves columns 3 to 5 at -1.
            for (int c = 1; c <= 2; ++c) {
                QCOMPARE(line.value(QStringLiteral("col%1_").arg(c) + set).toInt(),
                         qRound(byToken.value(token + c).value(QStringLiteral("cb_") + set).toDouble()));
            }
            for (int c = 3; c <= 5; ++c)
                QCOMPARE(line.value(QStringLiteral("col%1_").arg(c) + set).toInt(), -1);
        }
    }
}

// Starts the tests with a core application and no window system, which gives the event loop that
// the network calls and timers need.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_testserver.moc"
