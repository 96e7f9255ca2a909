// The loopback server's priming norms and a term's priming table and summary, checked against
// the feature sets of the lines it sends, read here by a feature table of the test's own.

#include "corpusserver.h"
#include "dataset/dataset.h"
#include "waits.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cfenv>
#include <cmath>

using kv::dataset::DataSet;
using namespace kvtest;

namespace {

// Must equal the number of rules in featureRules(): the count arrays have one place more than
// this, and feature k is read from rule k - 1.
constexpr int kFeatures = 51;

// Feature k of a line: (field >> shift) & mask is one of the values; fields "cb_..." of a word
// feature are read for the node and, as "colN_...", for each further word present.
struct FeatureRule {
    const char *field; // without its "cb_" or "colN_" prefix
    // The shift comes before the mask, so mask and values are written for the shifted number. With
    // shift 4 and mask 15, a field of 0x35 gives 3.
    int shift;
    int mask;
    QList<int> values;
    bool sentence; // of the sentence: the node's line alone decides
};

// The position in the list is the feature's number, less one. A rule put in the middle would
// renumber all that follow and no longer match the server's tables.
QList<FeatureRule> featureRules()
{
    const char *pos = "sentence_position_set", *type = "sentence_feature_set", *place = "word_position_set",
               *add = "additional_feature_set", *art = "word_feature_set", *ctx = "context_feature_set",
               *bq = "bracket_quote_levels";
    // The values 1 to 15, for "anything but 0" in a field of four bits.
    QList<int> nonZero;
    for (int v = 1; v < 16; ++v)
        nonZero << v;
    // A mask may hold bits that have to be clear. Text initial wants 0x14 under mask 0x1C: first
    // paragraph 0x04 and first sentence 0x10, but not last paragraph 0x08. A field of 0x1C
    // therefore fails it. Rules may also overlap: each title is a heading too.
    QList<FeatureRule> r{
        {pos, 0, 0x03, {0x01}, true},    // 1 title
        {pos, 0, 0x03, {1, 2, 3}, true}, // 2 heading
        {pos, 0, 0x40, {0x40}, true},    // 3 follows a heading
        {pos, 0, 0x1C, {0x14}, true},    // 4 text initial
        {pos, 0, 0x2C, {0x28}, true},    // 5 text ending
        {pos, 0, 0x0C, {0x04}, true},    // 6 first paragraph
        {pos, 0, 0x0C, {0x08}, true},    // 7 last paragraph
        {pos, 0, 0x30, {0x10}, true},    // 8 first sentence
        {pos, 0, 0x30, {0x20}, true},    // 9 last sentence
        {type, 0, 0x01, {1}, true},      // 10 is not
        {type, 0, 0x01, {0}, true},      // 11 is
        {type, 0, 0x08, {0x08}, true},   // 12 complex
        {type, 0, 0x10, {0x10}, true},   // 13 projecting
        {type, 0, 0x18, {0}, true},      // 14 simple
        {place, 0, 0x30, {0x30}, false}, // 15 theme
        {place, 0, 0x30, {0x10}, false}, // 16 rheme
        {place, 0, 0x01, {1}, false},    // 17 first fifth
        {place, 0, 0x02, {2}, false},    // 18 first third
        {place, 0, 0x08, {8}, false},    // 19 last fifth
        {place, 0, 0x04, {4}, false},    // 20 last third
    };
    // Code 0 has no feature of its own, so a word with it counts in none of these seven.
    for (int code = 1; code <= 7; ++code)
        r.append({add, 0, 0x07, {code}, false});                                              // 21..27 parts of speech
    // The top three bits of word_feature_set: 0xA0 >> 5 is 5, which is feature 30. In the four-bit
    // groups further down, some values belong to no rule, for example 12 to 15 in the upper half
    // of context_feature_set.
    r << FeatureRule{art, 5, 7, {0}, false} << FeatureRule{art, 5, 7, {1}, false}             // 28, 29
      << FeatureRule{art, 5, 7, {5}, false} << FeatureRule{art, 5, 7, {2, 3, 4}, false}       // 30, 31
      << FeatureRule{ctx, 0, 0x04, {0x04}, false} << FeatureRule{ctx, 0, 0x02, {0x02}, false} // 32, 33
      << FeatureRule{ctx, 0, 0x01, {0x01}, false} << FeatureRule{ctx, 0, 0x07, {0}, false}    // 34, 35
      << FeatureRule{bq, 4, 15, nonZero, false} << FeatureRule{bq, 4, 15, {0}, false}         // 36, 37
      << FeatureRule{ctx, 4, 15, {0}, false} << FeatureRule{ctx, 4, 15, {1, 2, 3, 4}, false}  // 38, 39
      << FeatureRule{ctx, 4, 15, {5, 6, 7, 8}, false} << FeatureRule{ctx, 4, 15, {9, 10, 11}, false} // 40, 41
      << FeatureRule{bq, 0, 0x03, {0x02}, false} << FeatureRule{bq, 0, 15, {4}, false}               // 42, 43
      << FeatureRule{bq, 0, 15, {8}, false} << FeatureRule{bq, 0, 15, {12}, false}                   // 44, 45
      << FeatureRule{add, 0, 0x28, {0x08}, false} << FeatureRule{add, 0, 0x28, {0x28}, false}        // 46, 47
      << FeatureRule{add, 0, 0x30, {0x10}, false} << FeatureRule{add, 0, 0x30, {0x30}, false}        // 48, 49
      << FeatureRule{add, 0, 0x40, {0x40}, false} << FeatureRule{add, 0, 0x80, {0x80}, false};       // 50, 51
    return r;
}

// Goes through double so that integer and float columns read alike. A field the line lacks reads
// as 0, not as an error.
int fieldOf(const QVariantMap &line, const QString &name)
{
    return int(std::lround(line.value(name).toDouble()));
}

// The node's word is tested first. A sentence feature is then settled; a word feature must also
// hold for each further word of the term. With two words, cb_ and col1_ both have to pass, and a
// negative col2_word_feature_set ends the walk.
bool lineHas(const FeatureRule &rule, const QVariantMap &line)
{
    auto passes = [&](const QString &prefix) {
        return rule.values.contains((fieldOf(line, prefix + QLatin1String(rule.field)) >> rule.shift) & rule.mask);
    };
    if (!passes(QStringLiteral("cb_")))
        return false;
    if (rule.sentence)
        return true;
    for (int c = 1; c <= 4; ++c) {
        const QString prefix = QStringLiteral("col%1_").arg(c);
        // A negative value marks a place without a word. As a missing field would read as 0 and
        // pass for a word, the lines have to carry these columns.
        if (fieldOf(line, prefix + QStringLiteral("word_feature_set")) < 0)
            break;
        if (!passes(prefix))
            return false;
    }
    return true;
}

// [0] the lines, [k] those with feature k.
std::array<qint64, kFeatures + 1> countFeatures(const QList<QVariantMap> &lines)
{
    // Built on the first call and kept, since every line is tested against all the rules.
    static const QList<FeatureRule> rules = featureRules();
    // The braces set every count to 0. Place 0 is the total, so features keep their own numbers as
    // indexes.
    std::array<qint64, kFeatures + 1> counts{};
    counts[0] = lines.size();
    for (const QVariantMap &line : lines) {
        for (int k = 1; k <= kFeatures; ++k)
            counts[std::size_t(k)] += lineHas(rules[k - 1], line) ? 1 : 0;
    }
    return counts;
}

// The whole per cent, halves to even.
int percentHalvesToEven(qint64 part, qint64 whole)
{
    // nearbyint() follows the current rounding mode, so the mode is set first. 1 of 8 is 12.5 and
    // gives 12, 3 of 8 is 37.5 and gives 38. An empty whole gives 0 instead of a division by zero.
    std::fesetround(FE_TONEAREST);
    return whole > 0 ? int(std::nearbyint(100.0 * double(part) / double(whole))) : 0;
}

// The log-likelihood calculator's keyness: a in A against b in B.
double keyness(double a, double A, double b, double B)
{
    // The counts expected if both sides shared one rate. For 20 in 100 against 10 in 100 both are
    // 15, and the result is 2 * (20 ln(20/15) + 10 ln(10/15)), about 3.4. A and B must be above 0.
    const double e1 = A * (a + b) / (A + B), e2 = B * (a + b) / (A + B);
    // A count of 0 adds nothing. Without the test, log(0) times 0 would turn the whole sum into
    // NaN.
    const double g = 2 * ((a > 0 ? a * std::log(a / e1) : 0) + (b > 0 ? b * std::log(b / e2) : 0));
    // The sign tells the direction: negative when a has the smaller share of its side.
    return a / A < b / B ? -g : g;
}

QList<QVariantMap> rowsOf(const QByteArray &packet)
{
    QList<QVariantMap> rows;
    // An absent table arrives as an empty packet and becomes an empty list, which the size checks
    // of the tests then catch.
    if (packet.isEmpty())
        return rows;
    DataSet table;
    table.setData(packet);
    const QStringList names = table.fieldNames();
    // The order of the packet is kept; the tests of the norms and of the priming table compare row
    // by row.
    for (table.first(); !table.eof(); table.next()) {
        QVariantMap row;
        for (const QString &name : names)
            row.insert(name, table.fieldByName(name).value());
        rows << row;
    }
    return rows;
}

// feature text -> (proportion, freq)
QMap<QString, std::pair<int, int>> normOf(const QByteArray &packet)
{
    // Keyed by feature, so two tables compare equal whatever the order of their rows. Repeated
    // features would merge into one entry, so a row count has to be checked through rowsOf().
    QMap<QString, std::pair<int, int>> out;
    for (const QVariantMap &row : rowsOf(packet)) {
        out.insert(row.value(QStringLiteral("feature")).toString(),
                   {row.value(QStringLiteral("proportion")).toInt(), row.value(QStringLiteral("freq")).toInt()});
    }
    return out;
}

} // namespace

// One server serves the whole run, and the slots talk to it over HTTP through call(). QtTest runs
// cleanup() after each test function and data row, so a listing changed by one of them does not
// reach the next.
class TestPrimingTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void normsCountEveryWordOfTheCorpus_data();
    void normsCountEveryWordOfTheCorpus();
    void twoCorporaHaveTheirOwnNorms();
    void aNormTableCanLackOneFeature_data();
    void aNormTableCanLackOneFeature();
    void termTablesFollowTheLinesFeatures_data();
    void termTablesFollowTheLinesFeatures();

private:
    QList<QVariant> call(const QString &method, const QJsonArray &params);
    // Tables travel as Base64 text inside the JSON result. An index beyond the result gives an
    // empty packet, and so no rows.
    QByteArray packet(const QList<QVariant> &result, int i) const
    {
        return QByteArray::fromBase64(result.value(i).toString().toLatin1());
    }
    // Every word of the listing as a one-word line.
    QList<QVariantMap> everyLine(const QString &db);
    QList<QVariantMap> lines(const QString &db, const QString &match, int getwhat, int limit, QList<QVariant> *result);
    int id(const char *word) const { return m_server->corpus().wordId(QString::fromLatin1(word)); }

    std::unique_ptr<CorpusServer> m_server;
    QList<CorpusListing> m_defaultListings;
    // The word lines by corpus name, filled by everyLine() and kept for the run, as several data
    // rows ask for the same corpus.
    QHash<QString, QList<QVariantMap>> m_everyLine;
    // Declared after the server and therefore destroyed before it.
    QNetworkAccessManager m_net;
};

void TestPrimingTables::initTestCase()
{
    m_server = std::make_unique<CorpusServer>();
    // Copied before a test can change the listings; cleanup() puts this copy back.
    m_defaultListings = m_server->listings();
}

void TestPrimingTables::cleanup()
{
    m_server->setListings(m_defaultListings);
}

QList<QVariant> TestPrimingTables::call(const QString &method, const QJsonArray &params)
{
    // The method name stands between encoded quotation marks in the path, and the arguments go in
    // the body as the "_parameters" array.
    QUrl url(QStringLiteral("http://127.0.0.1/datasnap/rest/TServerMethods1/%22") + method + QStringLiteral("%22"));
    url.setPort(m_server->port());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Basic " + QByteArray("kvoread:kv301").toBase64());
    QNetworkReply *reply =
        m_net.post(request, QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson());
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait if no answer comes. The body then does not parse to a result, call() returns
    // an empty list, and the caller's checks fail instead of the run hanging. With the loop as its
    // context, the timer cannot fire on a loop that is gone.
    QTimer::singleShot(kvtest::kEventWaitMs, &loop, &QEventLoop::quit);
    // A reply that has already finished will not send the signal again, so waiting for it would
    // last until the timer.
    if (!reply->isFinished())
        loop.exec();
    const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return json.value(QStringLiteral("result")).toArray().toVariantList();
}

QList<QVariantMap> TestPrimingTables::lines(const QString &db, const QString &match, int getwhat, int limit,
                                            QList<QVariant> *result)
{
    // One instruction per entry. The match may itself contain this separator, as terms of several
    // words do.
    const QString instructions =
        QStringList{QStringLiteral("r:5"), match, QStringLiteral("incdup:y"), QStringLiteral("l:1000000")}.join(
            QStringLiteral("\n\r"));
    const QList<QVariant> r =
        call(QStringLiteral("getallconcordancedata2"),
             {3301, getwhat, db, instructions, QStringLiteral("\r\n\r\n\r\n\r\n"), QString(), QString(), limit});
    // The full result is for callers that also read the priming table at index 2 and the summary
    // at 3; the lines themselves are at 1.
    if (result)
        *result = r;
    return rowsOf(packet(r, 1));
}

QList<QVariantMap> TestPrimingTables::everyLine(const QString &db)
{
    if (!m_everyLine.contains(db)) {
        QStringList ids;
        // Word ids have to run from 1 without a gap, as the first id without a form ends the loop.
        for (int id = 1; !m_server->corpus().wordForm(id).isEmpty(); ++id)
            ids << QStringLiteral("idn:%1").arg(id);
        // All ids are joined as alternatives: for two words, idn:1, then |, then idn:2, each on
        // its own line. Each word of the corpus so becomes a line of its own, and counting lines
        // counts words.
        m_everyLine.insert(db, lines(db, ids.join(QStringLiteral("\n\r|\n\r")), 1, 20, nullptr));
    }
    return m_everyLine.value(db);
}

void TestPrimingTables::normsCountEveryWordOfTheCorpus_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    // Where the norm table stands in the answer: 1 and 3 for the start-up calls, 0 and 2 for a
    // change of corpus, main corpus first.
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("db");
    QTest::addRow("start-up, main corpus")
        << "getstartupdata2" << QJsonArray{3301, QString(), false} << 1 << "db:kvosample";
    QTest::addRow("start-up, second corpus")
        << "getstartupdata2L" << QJsonArray{3301, QString(), false} << 3 << "db:kvofiction";
    QTest::addRow("corpus change, main") << "getcorpusfreqs2"
                                         << QJsonArray{3301, QStringLiteral("db:kvoacademic"), QString()} << 0
                                         << "db:kvoacademic";
    QTest::addRow("corpus change, second")
        << "getcorpusfreqs2" << QJsonArray{3301, QString(), QStringLiteral("db:kvofiction")} << 2 << "db:kvofiction";
}

// Feature k's freq counts the corpus's words that have it, read as one-word lines; its proportion
// is their whole per cent of all the corpus's words.
void TestPrimingTables::normsCountEveryWordOfTheCorpus()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(int, at);
    QFETCH(QString, db);
    const QList<QVariant> result = call(method, params);
    const QList<QVariantMap> rows = rowsOf(packet(result, at));
    // Each feature needs a row, even one that no word has, because the loop takes row k - 1 as
    // feature k.
    QCOMPARE(rows.size(), kFeatures);
    const QList<QVariantMap> words = everyLine(db);
    QVERIFY(!words.isEmpty());
    const auto counts = countFeatures(words);
    for (int k = 1; k <= kFeatures; ++k) {
        const QVariantMap &row = rows[k - 1];
        QCOMPARE(row.value(QStringLiteral("feature")).toString(), QString::number(k));
        QCOMPARE(row.value(QStringLiteral("freq")).toLongLong(), counts[std::size_t(k)]);
        // The norms round halves to even, unlike the term summary checked further down, which
        // rounds them up.
        QCOMPARE(row.value(QStringLiteral("proportion")).toInt(),
                 percentHalvesToEven(counts[std::size_t(k)], counts[0]));
    }
}

// The fiction texts alone read otherwise than the whole corpus.
void TestPrimingTables::twoCorporaHaveTheirOwnNorms()
{
    const QList<QVariant> result = call(QStringLiteral("getstartupdata2"), {3301, QString(), false});
    const auto main = normOf(packet(result, 1));
    const auto second = normOf(packet(result, 3));
    QCOMPARE(main.size(), kFeatures);
    QCOMPARE(second.size(), kFeatures);
    int differ = 0;
    // Compares the proportions only. Frequencies would differ through the sizes of the two corpora
    // alone. Both tables have all 51 features by now, so no lookup falls back to 0.
    for (auto it = main.cbegin(); it != main.cend(); ++it)
        differ += it.value().first != second.value(it.key()).first ? 1 : 0;
    QVERIFY2(differ >= 5, qPrintable(QStringLiteral("%1 proportions differ").arg(differ)));
}

void TestPrimingTables::aNormTableCanLackOneFeature_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<int>("main");
    QTest::addColumn<int>("second");
    QTest::addRow("start-up") << "getstartupdata2" << QJsonArray{3301, QString(), false} << 1 << 3;
    QTest::addRow("corpus change") << "getcorpusfreqs2"
                                   << QJsonArray{3301, QStringLiteral("db:kvosample"), QStringLiteral("db:kvofiction")}
                                   << 0 << 2;
}

// The switch leaves out one row of the listing's table and changes nothing else.
void TestPrimingTables::aNormTableCanLackOneFeature()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(int, main);
    QFETCH(int, second);
    // Taken before the listing is changed, as the measure for both tables afterwards.
    const QList<QVariant> before = call(method, params);
    QList<CorpusListing> listings = m_defaultListings;
    const auto sample =
        std::find_if(listings.begin(), listings.end(), [](const CorpusListing &l) { return l.schema == u"kvosample"; });
    // The iterator is written through next, so the listing must have been found.
    QVERIFY(sample != listings.end());
    // Feature 18 is a number from the middle of the table, so its loss leaves a gap and does not
    // merely shorten the end.
    sample->normWithoutFeature = 18;
    m_server->setListings(listings);
    const QList<QVariant> after = call(method, params);

    auto expected = normOf(packet(before, main));
    QVERIFY(expected.contains(QStringLiteral("18")));
    expected.remove(QStringLiteral("18"));
    const auto got = normOf(packet(after, main));
    QCOMPARE(got, expected);
    // normOf() would hide a repeated row, so the number of rows is checked as well: 50.
    QCOMPARE(rowsOf(packet(after, main)).size(), kFeatures - 1);
    // The switch belongs to one listing, so the second corpus keeps its complete table.
    QCOMPARE(normOf(packet(after, second)), normOf(packet(before, second)));
}

void TestPrimingTables::termTablesFollowTheLinesFeatures_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("match");
    QTest::addColumn<int>("limit");
    // Ids are looked up in the running server's corpus; QtTest calls data functions after
    // initTestCase(), so the server exists by then.
    const int the = id("the"), of = id("of");
    QTest::addRow("a frequent word") << "db:kvosample" << QStringLiteral("idn:%1").arg(the) << 60;
    // A limit of 60 is above the 51 possible rows and cuts nothing; 5 does cut.
    QTest::addRow("rows cut at the limit") << "db:kvosample" << QStringLiteral("idn:%1").arg(the) << 5;
    QTest::addRow("in the fiction texts") << "db:kvofiction" << QStringLiteral("idn:%1").arg(the) << 60;
    QTest::addRow("a rarer word") << "db:kvosample" << QStringLiteral("idn:%1").arg(id("said")) << 60;
    QTest::addRow("words standing together")
        << "db:kvosample" << QStringLiteral("allinone:2,0,%1,%2").arg(of).arg(the) << 60;
    QTest::addRow("two words apart") << "db:kvosample"
                                     << QStringLiteral("idn:%1\n\r_\n\ridn:%2").arg(the).arg(id("was")) << 60;
}

// The summary is the whole per cent of the term's lines with each feature; the priming table has
// a row per feature the lines have: the keyness of their count against the corpus's words with
// it, and its evidence level 4, 3 or 2 from 15.13, 10.83 and 6.63 on.
void TestPrimingTables::termTablesFollowTheLinesFeatures()
{
    QFETCH(QString, db);
    QFETCH(QString, match);
    QFETCH(int, limit);
    QList<QVariant> result;
    // 1 | 2 asks for the lines and the tables in one call, so the counts made here and the
    // server's figures concern the same lines.
    const QList<QVariantMap> found = lines(db, match, 1 | 2, limit, &result);
    QVERIFY(found.size() >= 3);
    const auto counts = countFeatures(found);
    // The reference side: all words of the same corpus, each as a one-word line.
    const auto norm = countFeatures(everyLine(db));

    const QList<QVariantMap> summary = rowsOf(packet(result, 3));
    QCOMPARE(summary.size(), 1);
    // One row with the columns f1 to f51 and nothing else.
    QCOMPARE(summary[0].size(), kFeatures);
    for (int k = 1; k <= kFeatures; ++k) {
        const double share = 100.0 * double(counts[std::size_t(k)]) / double(counts[0]);
        // Halves go up here: 1 line of 8 is 12.5 and gives 13, where the norm tables would give
        // 12.
        QCOMPARE(summary[0].value(QStringLiteral("f%1").arg(k)).toInt(), int(std::floor(share + 0.5)));
    }

    struct Expected {
        int feature;
        double ll;
    };
    QList<Expected> expected;
    for (int k = 1; k <= kFeatures; ++k) {
        const auto a = double(counts[std::size_t(k)]);
        // A feature that none of the lines has gets no row. One absent from the corpus side alone
        // would still be compared, as keyness() accepts a zero count.
        if (a > 0)
            expected.append({k, keyness(a, double(counts[0]), double(norm[std::size_t(k)]), double(norm[0]))});
    }
    // Highest keyness first. The stable sort leaves equal values in the order of their feature
    // numbers, which matters because the rows are compared by position.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected &x, const Expected &y) { return x.ll > y.ll; });
    // Cut only after sorting, so a limit of 5 keeps the five highest values and not features 1 to
    // 5.
    expected = expected.mid(0, limit);
    const QList<QVariantMap> primings = rowsOf(packet(result, 2));
    QCOMPARE(primings.size(), expected.size());
    bool someEvidence = false;
    for (int i = 0; i < primings.size(); ++i) {
        const double ll = expected[i].ll;
        QCOMPARE(primings[i].value(QStringLiteral("feature_value")).toInt(), expected[i].feature);
        // The tolerance is relative for large values and absolute below 1: 0.00025 for 250, but
        // 0.000001 for 0.2. A purely relative one would be too strict near 0.
        QVERIFY2(std::abs(primings[i].value(QStringLiteral("ll")).toDouble() - ll) < 1e-6 * qMax(1.0, std::abs(ll)),
                 qPrintable(QString::number(ll)));
        // Each bound belongs to the higher level: 10.83 gives 3, as does 12. Negative values,
        // features rarer than in the corpus, get 0 however large they are.
        const int level = ll >= 15.13 ? 4 : ll >= 10.83 ? 3 : ll >= 6.63 ? 2 : 0;
        QCOMPARE(primings[i].value(QStringLiteral("bayes_value")).toInt(), level);
        someEvidence = someEvidence || level > 0;
    }
    // Makes sure that the comparison of levels met more than zeros. The data row with the limit of
    // 5 is left out of this check.
    if (limit > 20)
        QVERIFY(someEvidence);
}

// Creates a QCoreApplication without a GUI, which the network access and the event loop in call()
// need.
QTEST_GUILESS_MAIN(TestPrimingTables)
#include "tst_primingtables.moc"
