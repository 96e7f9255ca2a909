// The DIY corpus compared with an online corpus through the real main window against the
// loopback server: what each request type sends, how the large ones are cut into batches, what
// the result tables and pages become, "Stop Process", and a failed batch.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClient_TextKeyWords_Thread.h"
#include "diycompare.h"
#include "requestthread.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <memory>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Runs the comparison of a user's own word data with an online corpus through one thread class,
// whose request type decides the server method, the inputs and the kind of result page. A case
// calls prepare() to open a wait and get the suspended thread, fills in the tables that type
// needs, calls start() to hand the wait to the thread, and waits for the end. Small helpers build
// those tables as serialized packets, and the recorded calls are unpacked again to count what went
// out. Types 3 and 11 are sent in several calls, so their cases look at where the cuts fall, what
// carries over from one call to the next, and what is left after a stop or a failure.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

// Turns rows into the serialized table the thread takes as input. The values of a row are matched
// to the fields by position.
QByteArray packet(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    DataSet t;
    t.fieldDefs() = fields;
    t.createDataSet();
    for (const QVariantList &r : rows)
        t.appendRecord(r);
    return t.data();
}

int rowsof(const QByteArray &p)
{
    // Empty bytes are no table at all, so they count as no rows and are not loaded.
    if (p.isEmpty())
        return 0;
    DataSet t;
    t.setData(p);
    return t.recordCount();
}

// Neighbouring words of the server's corpus, so that the pairs have scores there.
QList<std::pair<QString, QString>> corpuspairs(const kvtest::Corpus &corpus)
{
    QList<std::pair<QString, QString>> pairs;
    for (const kvtest::CorpusSentence &s : corpus.sentences())
        for (qsizetype i = 0; i + 1 < s.words.size() && pairs.size() < 400; ++i)
            pairs.append({s.words[i], s.words[i + 1]});
    return pairs;
}

// The DIY pairs of a type 3 request: `pairs` pairs of `each` instances spread over three texts.
struct PairRequest {
    QByteArray pairs, instances, texts;
};

// Gives pair ids from 1 to `pairs`, each with exactly `each` instance rows, so a test can work out
// the row counts of a batch by multiplying.
PairRequest pairrequest(const kvtest::Corpus &corpus, int pairs, int each)
{
    const auto forms = corpuspairs(corpus);
    QList<QVariantList> p, inst;
    for (int id = 1; id <= pairs; ++id) {
        // There are at most 400 different pairs, so a larger request goes round the list again
        // under new ids. The list must not be empty, as its size is the divisor.
        const auto &[a, b] = forms[(id - 1) % forms.size()];
        p.append({a, b, id});
        for (int k = 0; k < each; ++k)
            inst.append({id, 1 + (id + k) % 3, 1 + k % 4});
    }
    QList<QVariantList> texts;
    // Every sum and the window count start at zero; the server's answers fill them in.
    for (int t = 1; t <= 3; ++t)
        texts.append({t, QStringLiteral("text%1.txt").arg(t), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
    return {packet({{QStringLiteral("lex_form1"), FieldType::WideString, 90},
                    {QStringLiteral("lex_form2"), FieldType::WideString, 90},
                    {QStringLiteral("pair_id"), FieldType::Int32}},
                   p),
            packet({{QStringLiteral("pair_id"), FieldType::Int32},
                    {QStringLiteral("textid"), FieldType::Int32},
                    {QStringLiteral("col_position"), FieldType::UInt8}},
                   inst),
            packet({{QStringLiteral("idcorpustexts"), FieldType::Int32},
                    {QStringLiteral("filename"), FieldType::String, 200},
                    {QStringLiteral("sum_tscore"), FieldType::Float},
                    {QStringLiteral("sum_mi3score"), FieldType::Float},
                    {QStringLiteral("sum_dicescore"), FieldType::Float},
                    {QStringLiteral("sum_deltap"), FieldType::Float},
                    {QStringLiteral("sum_deltaplrrl"), FieldType::Float},
                    {QStringLiteral("sum_ll"), FieldType::Float},
                    {QStringLiteral("count_fullwindow"), FieldType::Int32}},
                   texts)};
}

// The words of a text for type 11: sentences of the given lengths, words of the server's corpus.
QByteArray sentencewords(const kvtest::Corpus &corpus, const QList<int> &lengths)
{
    QStringList pool;
    for (const kvtest::CorpusSentence &s : corpus.sentences())
        pool << s.words;
    QList<QVariantList> rows;
    // Runs on across sentences and wraps at the end of the corpus, while the word number starts
    // again at 1. Lengths 3 and 2 give (1,1), (1,2), (1,3), (2,1), (2,2).
    int at = 0;
    for (int s = 0; s < lengths.size(); ++s)
        for (int w = 1; w <= lengths[s]; ++w)
            rows.append({s + 1, w, pool[at++ % pool.size()]});
    return packet({{QStringLiteral("sentencenum"), FieldType::Int32},
                   {QStringLiteral("wordnum"), FieldType::Int32},
                   {QStringLiteral("lex_form"), FieldType::WideString, 90}},
                  rows);
}

// Builds the word and frequency table that the keyword and word-list requests take.
QByteArray wordlist(const QList<std::pair<QString, int>> &words)
{
    QList<QVariantList> rows;
    for (const auto &[w, f] : words)
        rows.append({w, f});
    return packet(
        {{QStringLiteral("lex_form"), FieldType::WideString, 90}, {QStringLiteral("lex_freq"), FieldType::Int32}},
        rows);
}

// Holds the server's answer to the nth call of a method until released.
struct CallGate {
    // Starts with no permits, so acquire() blocks until the test calls release(). It is shared
    // because the behaviour stored in the server holds its own reference.
    std::shared_ptr<QSemaphore> release = std::make_shared<QSemaphore>(0);
    // Raised on the server's side and read by the test, hence atomic.
    std::shared_ptr<std::atomic<int>> seen = std::make_shared<std::atomic<int>>(0);
    kvtest::MethodBehaviour behaviour(int nth)
    {
        kvtest::MethodBehaviour b;
        // Captures copies of the pointers and not the gate itself, so the behaviour stays usable
        // after the CallGate has gone out of scope.
        b.alter = [release = release, seen = seen, nth](QVariantList &) {
            // Each call is counted but just the nth one waits; earlier and later calls go straight
            // through. Once the test reads nth here, that call has reached the server and its
            // answer is being held.
            if (++*seen == nth)
                release->acquire();
        };
        return b;
    }
};

} // namespace

class TestTextKeyWords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachTypeSendsItsArguments_data();
    void eachTypeSendsItsArguments();
    void sentenceBatches_data();
    void sentenceBatches();
    void pairBatches_data();
    void pairBatches();
    void stopKeepsTheSentBatches();
    void keyAssociates();
    void keyAssociatesOfANodeKeyNowhere();
    void twoWordListsMakeTwoPages();
    void failedBatchLeavesNoPage();

private:
    QString db() const;
    // As a launcher: busy, the Progress page with "Stop Process" for the batch types, the Wait
    // page for the others, page changes held; then the thread from its holder, which takes the
    // wait over.
    TextKeyWordsThread &prepare(int type, int tooltype);
    void start();
    void waitdone();
    std::unique_ptr<OnlineWindowFixture> m_f;
    std::unique_ptr<WaitScope> m_wait; // between prepare() and start()
};

void TestTextKeyWords::initTestCase()
{
    loopbackserver();
}

void TestTextKeyWords::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->server().clearBehaviours();
    m_f->server().clearCalls();
}

void TestTextKeyWords::cleanup()
{
    // Empty after a normal start(). It is still set if a case stopped between prepare() and
    // start(), and then it has to go before the window it was made for.
    m_wait.reset();
    m_f->server().clearBehaviours();
    m_f.reset();
}

QString TestTextKeyWords::db() const
{
    return QStringLiteral("db:") + m_f->server().listings().last().schema;
}

// Returns the suspended thread with the fields common to all types filled in. The caller adds its
// tables and then calls start(); the reference is not for use after that, as the thread is
// running.
TextKeyWordsThread &TestTextKeyWords::prepare(int type, int tooltype)
{
    TForm5 &w = m_f->window();
    m_wait = std::make_unique<WaitScope>(w);
    m_wait->busy();
    // These two types are sent in batches and can be stopped between them; the others make their
    // request without a progress bar.
    if (type == 3 || type == 11)
        m_wait->progresspage(QStringLiteral("Batches of type %1").arg(type));
    else
        m_wait->waitpage();
    TextKeyWordsThread &t = m_wait->thread(thetextkeywordsthread);
    t.diyrequesttype = type;
    t.thetooltype = quint8(tooltype);
    t.thedb = db();
    // This text comes back as the Hint of the result page, which is how the cases recognise their
    // page.
    t.thetooldisplay = QStringLiteral("Table of type %1").arg(type);
    return t;
}

// Needs a prepare() before it. The local scope is dropped straight after the start, so that the
// thread alone decides when the wait ends.
void TestTextKeyWords::start()
{
    m_wait->start(thetextkeywordsthread);
    m_wait.reset();
}

void TestTextKeyWords::waitdone()
{
    // Requires the thread to be gone as well as the flag to be clear, so the pages and tables are
    // not read while the result is still being put in place.
    KV_TRY_VERIFY(RequestThread::count() == 0 && !Form5->performinglookup);
}

void TestTextKeyWords::eachTypeSendsItsArguments_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tooltype");
    QTest::addColumn<QString>("method");
    QTest::addRow("keywords") << 0 << 10 << "getkeywordsforadataset";
    QTest::addRow("key keywords") << 1 << 12 << "getkeykeywordsforadataset";
    QTest::addRow("word-list statistics") << 2 << 9 << "getwordliststatsforadataset";
    QTest::addRow("cluster matches") << 4 << 22 << "getmatchingclustersforadataset";
    QTest::addRow("two word lists") << 8 << 77 << "getwordliststatsfortwodatasetstogether";
}

void TestTextKeyWords::eachTypeSendsItsArguments()
{
    QFETCH(int, type);
    QFETCH(int, tooltype);
    QFETCH(QString, method);
    TForm5 &w = m_f->window();
    // A word the corpus never has, used often: key by any measure, so no table is empty.
    const QByteArray list = wordlist({{QStringLiteral("the"), 40}, {QStringLiteral("zorblat"), 9}});
    const QByteArray list2 = wordlist({{QStringLiteral("the"), 20}, {QStringLiteral("choir"), 7}});
    // The two subtotals, 300 and 200, add up to the total of 500 words set below.
    const QByteArray counts =
        packet({{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("subtotal"), FieldType::Int32}},
               {{1, 300}, {2, 200}});
    const QByteArray instances = packet({{QStringLiteral("lex_id"), FieldType::Int32},
                                         {QStringLiteral("textid"), FieldType::Int32},
                                         {QStringLiteral("lex_freq"), FieldType::Int32}},
                                        {{1, 1, 9}, {1, 2, 4}});
    const QByteArray lexicon =
        packet({{QStringLiteral("lex_id"), FieldType::Int32}, {QStringLiteral("lex_form"), FieldType::WideString, 90}},
               {{1, QStringLiteral("zorblat")}});
    const QByteArray clusters = packet({{QStringLiteral("clusterstring"), FieldType::String, 255},
                                        {QStringLiteral("cluster_length"), FieldType::Int32},
                                        {QStringLiteral("cluster_freq"), FieldType::Int32},
                                        {QStringLiteral("category_count"), FieldType::Int32},
                                        {QStringLiteral("text_count"), FieldType::Int32}},
                                       {{QStringLiteral("of the"), 2, 5, 1, 2}});
    TextKeyWordsThread &t = prepare(type, tooltype);
    t.totalwordcount = 500;
    t.totalrefwordcount = 300;
    // The same thread field holds a different table by type: a lexicon for 1, clusters for 4, a
    // word list for the rest.
    t.theitemlist = type == 1 ? lexicon : type == 4 ? clusters : list;
    // The fields from here on are filled in whatever the type is. The exact comparison of inputs
    // further down shows that a type sends its own and leaves the others out.
    t.theitemlist2 = list2;
    t.thewordcountlist = counts;
    t.theinstanceslist = instances;
    // For type 4 this is the cluster length, and the 2 is expected as an input of the call. For
    // type 1 a zero means no node, so there is a single call and not the pair of calls
    // keyAssociates() expects.
    t.nodeforassociates = type == 4 ? 2 : 0;
    t.thetooldisplay2 = QStringLiteral("the other way");
    const int pages = w.SearchHistoryAdvOfficePager2->pageCount();
    start();
    waitdone();

    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].method, method);
    // All of these calls begin with the same two inputs; what follows depends on the type.
    QVariantList expected{3301, db()};
    switch (type) {
    case 0:
    case 2:
        expected << 500 << list;
        break;
    case 1:
        expected << counts << lexicon << instances;
        break;
    case 4:
        expected << 2 << 500 << clusters;
        break;
    case 8:
        expected << 500 << 300 << list << list2;
        break;
    }
    QCOMPARE(calls[0].inputs, expected);
    QVERIFY(m_f->hub().KeyWordClientDataSet.isOpen());
    // The second result table belongs to type 8, which answers for both directions and so also
    // adds two pages instead of one.
    QCOMPARE(m_f->hub().KeyMWUClientDataSet.isOpen(), type == 8);
    QCOMPARE(w.SearchHistoryAdvOfficePager2->pageCount(), pages + (type == 8 ? 2 : 1));
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(!w.TipupdateTimer1->enabled());
}

// A batch closes at the first sentence end with 200 lines or more and is cut inside a sentence at
// 500. Sentences in one batch have one extra line between them: ten of 20 words make 200 + 9 = 209
// lines.
void TestTextKeyWords::sentenceBatches_data()
{
    QTest::addColumn<QList<int>>("sentences");
    QTest::addColumn<QList<QVariantList>>("batches"); // lines, moretofollow, isfollowon, sentencenum
    // Each follow-on batch has eight lines more than the words still due. Of 1,200 words the first
    // batch takes 500, the second 492 more and the third the last 208, sent as 216 lines.
    QTest::addRow("one sentence of 1,200 words")
        << QList<int>{1200} << QList<QVariantList>{{500, true, false, 1}, {500, true, true, 1}, {216, false, true, 1}};
    QTest::addRow("30 sentences of 20 words")
        << QList<int>(30, 20)
        << QList<QVariantList>{{209, false, false, 1}, {209, false, false, 11}, {209, false, false, 21}};
    // The first batch has 150 words, one line between and 349 words of sentence 2, which makes
    // 500. The remaining 251 words plus eight are 259, enough to close at the sentence end. The
    // rest is 30 + 30 + 5 words with two lines between them, 67.
    QTest::addRow("150, 600, 30, 30, 5") << QList<int>{150, 600, 30, 30, 5}
                                         << QList<QVariantList>{
                                                {500, true, false, 1}, {259, false, true, 2}, {67, false, false, 3}};
    // After 199 words the batch is still open, so the next sentence joins it: 199 + 1 + 1 = 201
    // lines. With 200 words, in the row below, it closes at once.
    QTest::addRow("199, 1, 1") << QList<int>{199, 1, 1}
                               << QList<QVariantList>{{201, false, false, 1}, {1, false, false, 3}};
    QTest::addRow("200, 1") << QList<int>{200, 1} << QList<QVariantList>{{200, false, false, 1}, {1, false, false, 2}};
}

void TestTextKeyWords::sentenceBatches()
{
    QFETCH(QList<int>, sentences);
    QFETCH(QList<QVariantList>, batches);
    TForm5 &w = m_f->window();
    TextKeyWordsThread &t = prepare(11, 99);
    t.theitemlist = sentencewords(m_f->server().corpus(), sentences);
    start();
    waitdone();

    QCOMPARE(m_f->server().callCount(QStringLiteral("getcollocationscoreranges")), 1);
    // The score ranges are fetched once and before any batch.
    QCOMPARE(m_f->server().calls().first().method, QStringLiteral("getcollocationscoreranges"));
    const QList<kvtest::ServerCall> sent = callsof(m_f->server(), QStringLiteral("getmwuforasentence"));
    QList<QVariantList> got;
    for (const kvtest::ServerCall &c : sent) {
        const QString lines = c.inputs[5].toString();
        // Lines are parted by a carriage return and a line feed. A batch of a single word has no
        // break at all and passes by the first half of the condition.
        QVERIFY(!lines.contains(u'\n') || lines.contains(QStringLiteral("\r\n")));
        // Splitting gives one piece more than there are breaks, so this is the line count as long
        // as no break follows the last line. The order matches the batch column: lines, more to
        // follow, follow-on, sentence number.
        got.append({int(lines.split(QStringLiteral("\r\n")).size()), c.inputs[4].toBool(), c.inputs[3].toBool(),
                    c.inputs[2].toInt()});
    }
    QCOMPARE(got, batches);
    // The merged pairs of every batch make the sentence rows of the result page.
    auto *grid = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
    QVERIFY(grid);
    QVERIFY(grid->rowCount() > 0);
    // The bar must end full although the follow-on batches sent some extra lines.
    QCOMPARE(w.ProgressTabAdvSmoothProgressBar2->value(), w.ProgressTabAdvSmoothProgressBar2->maximum());
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Table of type 11"));
}

// A batch closes after 1,000 pairs or once it has 5,000 instances, whichever comes first, and a
// pair is not split. At 7 each, 714 pairs have 4,998 instances, so pair 715 is still taken and
// makes 5,005; two such batches leave 70 of 1,500.
void TestTextKeyWords::pairBatches_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("each");
    QTest::addColumn<QList<int>>("batches");
    QTest::addRow("999 pairs, 4,995 instances") << 999 << 5 << QList<int>{999};
    QTest::addRow("2,500 pairs of 3") << 2500 << 3 << QList<int>{1000, 1000, 500};
    QTest::addRow("1,500 pairs of 7") << 1500 << 7 << QList<int>{715, 715, 70};
}

void TestTextKeyWords::pairBatches()
{
    QFETCH(int, pairs);
    QFETCH(int, each);
    QFETCH(QList<int>, batches);
    TForm5 &w = m_f->window();
    const PairRequest r = pairrequest(m_f->server().corpus(), pairs, each);
    TextKeyWordsThread &t = prepare(3, 14);
    t.theitemlist = r.pairs;
    t.theinstanceslist = r.instances;
    t.thewordcountlist = r.texts;
    start();
    waitdone();

    const QList<kvtest::ServerCall> sent = callsof(m_f->server(), QStringLiteral("getaveragemwustatsforadataset2"));
    QList<int> got;
    for (int i = 0; i < sent.size(); ++i) {
        // Input 4 holds the batch's pairs and input 5 their instances.
        got << rowsof(sent[i].inputs[4].toByteArray());
        QCOMPARE(sent[i].inputs[2].toBool(), i == 0); // isfirstloop
        // The instance count is exactly the pair count times `each`, so every pair travelled with
        // all its instances.
        QCOMPARE(rowsof(sent[i].inputs[5].toByteArray()), got.last() * each);
    }
    QCOMPARE(got, batches);
    // Progress is measured in instances and not in pairs: 2,500 pairs of 3 make a maximum of
    // 7,500.
    QCOMPARE(w.ProgressTabAdvSmoothProgressBar2->maximum(), pairs * each);
    QVERIFY(!w.CancelWordlistButton->isEnabled()); // a complete run
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Table of type 3"));

    // The sums of the batches are those of one call with every pair.
    const kvtest::Corpus &corpus = m_f->server().corpus();
    // Works out the expected table in one go, with every text of the corpus switched on.
    const QByteArray all =
        kvtest::diyAverageScoresPacket(corpus, QList<bool>(corpus.texts().size(), true), r.texts, r.pairs, r.instances);
    DataSet expected, result;
    expected.setData(all);
    // Loaded into a table of its own, so that stepping through it does not move the cursor of the
    // hub's table, which the window uses.
    result.setData(m_f->hub().KeyWordClientDataSet.data());
    QCOMPARE(result.recordCount(), 3);
    // Both tables are walked in step, which relies on the texts coming in the same order in each.
    for (expected.first(), result.first(); !expected.eof(); expected.next(), result.next()) {
        QCOMPARE(result.fieldByName(QStringLiteral("count_fullwindow")).asInteger(),
                 expected.fieldByName(QStringLiteral("count_fullwindow")).asInteger());
        // Without this, two tables full of zeros would agree and prove nothing.
        QVERIFY(result.fieldByName(QStringLiteral("count_fullwindow")).asInteger() > 0);
        // Sums added up in batches round differently from one long sum, so a small relative
        // difference is allowed: about 0.001 for a sum of 1,000. The 1 keeps the limit above zero
        // when the expected sum is zero.
        for (const char *f : {"sum_tscore", "sum_mi3score", "sum_ll"})
            QVERIFY(qAbs(result.fieldByName(QLatin1String(f)).asFloat() -
                         expected.fieldByName(QLatin1String(f)).asFloat()) <
                    1e-6 * (1 + qAbs(expected.fieldByName(QLatin1String(f)).asFloat())));
    }
}

void TestTextKeyWords::stopKeepsTheSentBatches()
{
    TForm5 &w = m_f->window();
    const PairRequest r = pairrequest(m_f->server().corpus(), 2500, 3);
    CallGate gate;
    // Three batches are due, of 1,000, 1,000 and 500 pairs. Holding the second leaves time to
    // press the button while that batch is under way.
    m_f->server().setBehaviour(QStringLiteral("getaveragemwustatsforadataset2"), gate.behaviour(2));
    TextKeyWordsThread &t = prepare(3, 14);
    t.theitemlist = r.pairs;
    t.theinstanceslist = r.instances;
    t.thewordcountlist = r.texts;
    start();
    KV_TRY_VERIFY(*gate.seen == 2);
    // Batch 2 waits: the hub's DIY tables go, "Stop Process" is pressed twice.
    m_f->hub().DIYCorpusPairsClientDataSet1.close();
    m_f->hub().DIYCorpusPairInstancesClientDataSet1.close();
    w.CancelWordlistButton->click();
    // The second press must change nothing: the prefix in the caption still appears once.
    w.CancelWordlistButton->click();
    gate.release->release();
    waitdone();

    const QList<kvtest::ServerCall> sent = callsof(m_f->server(), QStringLiteral("getaveragemwustatsforadataset2"));
    // The batch that was out when the button was pressed is waited for and counted; the third is
    // not sent.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Incomplete results for Table of type 3"));
    DataSet result;
    result.setData(m_f->hub().KeyWordClientDataSet.data());
    int windows = 0;
    for (result.first(); !result.eof(); result.next())
        windows += result.fieldByName(QStringLiteral("count_fullwindow")).asInteger();
    // Two batches' instances, as far as the corpus has their pairs.
    DataSet two;
    // Every call carries the sums so far as input 3, so the second call shows what the first one
    // brought.
    two.setData(sent[1].inputs[3].toByteArray()); // the running sums after batch 1
    int after1 = 0;
    for (two.first(); !two.eof(); two.next())
        after1 += two.fieldByName(QStringLiteral("count_fullwindow")).asInteger();
    QVERIFY(after1 > 0);
    // More windows than after batch 1 means that the held batch's answer was added in. The upper
    // limit is two batches of 1,000 pairs with 3 instances each, 6,000.
    QVERIFY(windows > after1);
    QVERIFY(windows <= 2000 * 3);

    // A caption that already says so is not prefixed again.
    TextKeyWordsThread &again = prepare(3, 14);
    again.theitemlist = r.pairs;
    again.theinstanceslist = r.instances;
    again.thewordcountlist = r.texts;
    again.thetooldisplay = QStringLiteral("Incomplete results for Table of type 3");
    m_f->server().clearBehaviours();
    // A disabled button is the sign to stop that the batch loop looks for, so this run counts as
    // incomplete from its start.
    w.CancelWordlistButton->setEnabled(false); // stopped before the first pair is taken
    start();
    waitdone();
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Incomplete results for Table of type 3"));
}

void TestTextKeyWords::keyAssociates()
{
    // A node that is key in the first text: a word the corpus never has, used often there.
    const QByteArray lexicon =
        packet({{QStringLiteral("lex_id"), FieldType::Int32}, {QStringLiteral("lex_form"), FieldType::WideString, 90}},
               {{1, QStringLiteral("zorblat")},
                {2, QStringLiteral("ferry")},
                {3, QStringLiteral("the")},
                {4, QStringLiteral("quibber")}});
    // The node, id 1, occurs in text 1 alone. The words with ids 3 and 4 occur in both texts, so
    // their rows for text 2 have to be dropped from the second call.
    const QByteArray instances = packet({{QStringLiteral("lex_id"), FieldType::Int32},
                                         {QStringLiteral("textid"), FieldType::Int32},
                                         {QStringLiteral("lex_freq"), FieldType::Int32}},
                                        {{1, 1, 12}, {2, 1, 3}, {3, 1, 20}, {3, 2, 25}, {4, 1, 6}, {4, 2, 9}});
    const QByteArray counts =
        packet({{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("subtotal"), FieldType::Int32}},
               {{1, 200}, {2, 300}});
    TextKeyWordsThread &t = prepare(1, 12);
    t.theitemlist = lexicon;
    t.theinstanceslist = instances;
    t.thewordcountlist = counts;
    // A node other than zero makes the request two calls: first the texts in which the node is
    // key, then the key words of those texts.
    t.nodeforassociates = 1;
    start();
    waitdone();

    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].method, QStringLiteral("gettextlistwherewordiskeyinadataset"));
    QCOMPARE(rowsof(calls[0].inputs[3].toByteArray()), 1); // the node alone
    // Of the six instance rows, just the node's own one goes into the first call.
    QCOMPARE(rowsof(calls[0].inputs[4].toByteArray()), 1);
    QCOMPARE(calls[1].method, QStringLiteral("getkeykeywordsforadataset"));
    // The other words of text 1, each once in the lexicon.
    DataSet lex, inst;
    lex.setData(calls[1].inputs[3].toByteArray());
    inst.setData(calls[1].inputs[4].toByteArray());
    QStringList forms;
    for (lex.first(); !lex.eof(); lex.next())
        forms << lex.fieldByName(QStringLiteral("lex_form")).asString();
    forms.sort();
    // The node itself is left out of the second lexicon, as it would only be found beside itself.
    QCOMPARE(forms, (QStringList{QStringLiteral("ferry"), QStringLiteral("quibber"), QStringLiteral("the")}));
    // Six rows less the node's one and the two of text 2 leave three.
    QCOMPARE(inst.recordCount(), 3);
    for (inst.first(); !inst.eof(); inst.next())
        QCOMPARE(inst.fieldByName(QStringLiteral("textid")).asInteger(), 1);
    // The other nonsense word is key beside the node.
    DataSet &result = m_f->hub().KeyWordClientDataSet;
    QVERIFY(result.isOpen());
    QVERIFY(result.locate(QStringLiteral("Keyword"), {QStringLiteral("quibber")}));
}

void TestTextKeyWords::keyAssociatesOfANodeKeyNowhere()
{
    const QByteArray lexicon =
        packet({{QStringLiteral("lex_id"), FieldType::Int32}, {QStringLiteral("lex_form"), FieldType::WideString, 90}},
               {{3, QStringLiteral("the")}, {2, QStringLiteral("ferry")}});
    // Two occurrences in a text of 200 words are not enough to make "the" key there, so the first
    // call finds no text.
    const QByteArray instances = packet({{QStringLiteral("lex_id"), FieldType::Int32},
                                         {QStringLiteral("textid"), FieldType::Int32},
                                         {QStringLiteral("lex_freq"), FieldType::Int32}},
                                        {{3, 1, 2}, {2, 1, 2}});
    const QByteArray counts =
        packet({{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("subtotal"), FieldType::Int32}},
               {{1, 200}, {2, 300}});
    kv::dataset::DataSet &words = m_f->hub().KeyWordClientDataSet;
    // An open table from before must be closed, or its rows would look like the result of this
    // request.
    words.setData(counts); // what an earlier tool left
    TextKeyWordsThread &t = prepare(1, 12);
    t.theitemlist = lexicon;
    t.theinstanceslist = instances;
    t.thewordcountlist = counts;
    t.nodeforassociates = 3;
    start();
    waitdone();
    // With no text to look in, the second call is left out.
    QCOMPARE(m_f->server().calls().size(), 1);
    QVERIFY(!words.isOpen());
    QVERIFY(!m_f->hub().KeyMWUClientDataSet.isOpen());
}

void TestTextKeyWords::twoWordListsMakeTwoPages()
{
    TForm5 &w = m_f->window();
    TextKeyWordsThread &t = prepare(8, 77);
    // "the" is in both lists and the other words are in one each, so either direction of the
    // comparison has something to show.
    t.theitemlist = wordlist({{QStringLiteral("ferry"), 9}, {QStringLiteral("the"), 30}});
    t.theitemlist2 = wordlist({{QStringLiteral("choir"), 7}, {QStringLiteral("the"), 20}});
    t.totalwordcount = 300;
    t.totalrefwordcount = 200;
    t.thetooldisplay = QStringLiteral("one way");
    t.thetooldisplay2 = QStringLiteral("the other way");
    kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
    const int pages = pager->pageCount();
    start();
    waitdone();
    QCOMPARE(pager->pageCount(), pages + 2);
    // The page in front belongs to the first direction, and the second direction's page is the
    // last in the pager.
    QCOMPARE(pager->activePage()->property("Hint").toString(), QStringLiteral("one way"));
    QCOMPARE(pager->page(pager->pageCount() - 1)->property("Hint").toString(), QStringLiteral("the other way"));
}

void TestTextKeyWords::failedBatchLeavesNoPage()
{
    TForm5 &w = m_f->window();
    const PairRequest r = pairrequest(m_f->server().corpus(), 2500, 3);
    kvtest::MethodBehaviour fail;
    // The counter lives in the stored function and is shared by its copies. The first call passes
    // untouched and the second throws, so the failure comes when there is already a partial
    // result.
    fail.alter = [seen = std::make_shared<std::atomic<int>>(0)](QVariantList &) {
        if (++*seen == 2)
            throw std::runtime_error("the server ran out of room");
    };
    m_f->server().setBehaviour(QStringLiteral("getaveragemwustatsforadataset2"), fail);
    kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
    const int pages = pager->pageCount();
    // Closed beforehand, so that an open table at the end could come only from this run.
    m_f->hub().KeyWordClientDataSet.close();
    TextKeyWordsThread &t = prepare(3, 14);
    t.theitemlist = r.pairs;
    t.theinstanceslist = r.instances;
    t.thewordcountlist = r.texts;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
    start();
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
    OnlineWindowFixture::waitatrest();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().size(), 1); // the dialog alone
    // The failed batch is not sent again after the reconnection, and the third is not sent at all.
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getaveragemwustatsforadataset2")).size(), 2);
    QCOMPARE(pager->pageCount(), pages);
    QVERIFY(!m_f->hub().KeyWordClientDataSet.isOpen()); // the first batch's answer is dropped
    // From here on the wait must be fully undone: the progress page left, the stop button and the
    // tip timer off, page changes allowed again and the busy flag down.
    QVERIFY(w.MainOfficePager->activePage() != w.ProgressTabAdvOfficePage);
    QVERIFY(!w.CancelWordlistButton->isEnabled());
    QVERIFY(!w.TipupdateTimer1->enabled());
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(!w.performinglookup);
}

KV_WINDOW_TEST_MAIN(TestTextKeyWords)
#include "tst_textkeywords.moc"
