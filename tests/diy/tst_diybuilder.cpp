#include "checks.h"
#include "diycorpusbuilder.h"
#include "diytablechecks.h"
#include "tempdir.h"
#include "tokenisercases.h"

#include "dataset/column.h"
#include "mainwindowfixture.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "windowtestmain.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::diy::DIYCorpusBuilder;
using kv::diy::DIYTable;

namespace {

// The seven DIY tables as the data hub starts them, with the lexicon's clone.
struct Corpus {
    DataSet texts{QStringLiteral("texts")}, sentences{QStringLiteral("sentences")}, words{QStringLiteral("words")},
        instances{QStringLiteral("instances")}, pairs{QStringLiteral("pairs")},
        pairInstances{QStringLiteral("pairInstances")}, counts{QStringLiteral("counts")},
        clone{QStringLiteral("clone")};
    std::int64_t tokens = 0;

    Corpus()
    {
        diychecks::createtables({&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts});
        instances.addIndex(QStringLiteral("bylexid"), QStringLiteral("lex_id;textid"));
        instances.setIndexName(QStringLiteral("bylexid"));
        sentences.addIndex(QStringLiteral("bysentid"), QStringLiteral("idcorpustexts;sentenceno"));
        sentences.setIndexName(QStringLiteral("bysentid"));
        clone.cloneCursor(words);
    }
    kv::diy::DIYCorpusTables tables()
    {
        return {&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts};
    }
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const DataSet *t : {&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts})
            out << t->data();
        return out;
    }
    // Builds from the texts, in one run; false when the run was stopped (and restored).
    bool add(const QStringList &names, const QStringList &bodies, bool newcorpus,
             const DIYCorpusBuilder::Callbacks &callbacks = {})
    {
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        DIYCorpusBuilder b(tables(), &clone, newcorpus, settings, tokens, 7);
        for (qsizetype i = 0; i < names.size(); ++i)
            b.addtext(names[i], bodies[i], QStringLiteral("DIY"));
        if (!b.index(callbacks)) {
            b.restore();
            return false;
        }
        b.finish();
        tokens = b.tokencount();
        return true;
    }
};

QVariant at(DataSet &t, int row, const char *field)
{
    return t.valueAt(row, t.fieldByName(QLatin1String(field)).index());
}

// Rows of a table in natural order as field -> value maps, for tables read whole.
QList<QVariantMap> rowsOf(DataSet &t)
{
    const QString keep = t.indexName(), keepFields = t.indexFieldNames();
    t.setIndexFieldNames(QString());
    QList<QVariantMap> out;
    const QStringList names = t.fieldNames();
    for (int r = 0; r < t.recordCount(); ++r) {
        QVariantMap m;
        for (int f = 0; f < names.size(); ++f)
            m.insert(names[f], t.valueAt(r, f));
        out << m;
    }
    if (!keep.isEmpty())
        t.setIndexName(keep);
    else
        t.setIndexFieldNames(keepFields);
    return out;
}

using namespace diychecks;

void checkInvariants(Corpus &c)
{
    diychecks::checkInvariants(c.tables(), c.tokens);
}

// Stops the indexing as soon as it reaches the word pairs.
DIYCorpusBuilder::Callbacks stopAtPairs()
{
    auto atPairs = std::make_shared<bool>(false);
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [atPairs](DIYCorpusBuilder::Stage s, qint64) { *atPairs = s == DIYCorpusBuilder::Stage::IndexingPairs; };
    cb.progress = [atPairs](qint64, qint64) { return !*atPairs; };
    return cb;
}

} // namespace

class TestDiyBuilder : public QObject {
    Q_OBJECT
private slots:
    void yesCorpus();
    void thirdTextContinuesIds();
    void runWordCount_data();
    void runWordCount();
    void selfPairStoredOnce();
    void olderLayoutsInAddMode();
    void stopRestoresTables_data();
    void stopRestoresTables();
    void failedTextLeavesNothing();
    void sameTablesWhateverTheThreads();
    void failureOnAWorkerIsThrownOnce();
    void addedTextsJoinTheViews();
    void stopWhileTokenisingRestores_data();
    void stopWhileTokenisingRestores();
    void progressInEveryStage_data();
    void progressInEveryStage();
    void stopInEveryStage_data();
    void stopInEveryStage();
    void pairTablesGrowWithLookIns_data();
    void pairTablesGrowWithLookIns();
    void categorySubtotals_data();
    void categorySubtotals();
    void hubLayoutsAreTheBuilders();
    void windowCancelKeepsPastedTextAndName();
    void windowFailureRestoresAndReports();
    void windowRunIgnoresDisabledParents_data();
    void windowRunIgnoresDisabledParents();
    void windowBarMovesInEveryStage();
    void windowPaintsWhileFinishingWithStopDisabled();
    void windowClickQueuedAtTheEndStaysOnProgressPage();
    void cleanupTestCase();

private:
    TForm5 &window();
    QList<QByteArray> hubPackets();
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestDiyBuilder::yesCorpus()
{
    Corpus c;
    QVERIFY(c.add({QStringLiteral("yes")}, {QStringLiteral("Yes.")}, true));
    QCOMPARE(c.texts.recordCount(), 1);
    QCOMPARE(at(c.texts, 0, "idcorpustexts").toInt(), 1);
    QCOMPARE(c.sentences.recordCount(), 1);
    QCOMPARE(at(c.sentences, 0, "cb_string").toString(), QStringLiteral("Yes."));
    QCOMPARE(at(c.sentences, 0, "paragraphfeature").toInt(), 60);

    const QList<QVariantMap> words = rowsOf(c.words);
    QCOMPARE(words.size(), 2);
    QCOMPARE(words[0].value(QStringLiteral("lex_form")).toString(), QStringLiteral("."));
    QCOMPARE(words[0].value(QStringLiteral("lex_id")).toInt(), 1);
    QCOMPARE(words[0].value(QStringLiteral("lex_class")).toInt(), 1);
    QCOMPARE(words[1].value(QStringLiteral("lex_form")).toString(), QStringLiteral("yes"));
    QCOMPARE(words[1].value(QStringLiteral("lex_id")).toInt(), 2);
    QCOMPARE(words[1].value(QStringLiteral("lex_class")).toInt(), 0);
    QCOMPARE(words[0].value(QStringLiteral("lex_freq")).toInt(), 1);
    QCOMPARE(words[1].value(QStringLiteral("lex_freq")).toInt(), 1);

    QMap<int, QList<int>> places; // lex_id -> start, end, kwic start, kwic end, word_number
    for (const QVariantMap &i : rowsOf(c.instances))
        places.insert(i.value(QStringLiteral("lex_id")).toInt(),
                      {i.value(QStringLiteral("word_start")).toInt(), i.value(QStringLiteral("word_end")).toInt(),
                       i.value(QStringLiteral("kwic_start")).toInt(), i.value(QStringLiteral("kwic_end")).toInt(),
                       i.value(QStringLiteral("word_number")).toInt()});
    QCOMPARE(places.value(2), QList<int>({1, 3, 0, 4, 1}));
    QCOMPARE(places.value(1), QList<int>({4, 4, 0, 4, 2}));

    const QList<QVariantMap> pairs = rowsOf(c.pairs);
    QCOMPARE(pairs.size(), 1);
    QCOMPARE(pairs[0].value(QStringLiteral("lex_form1")).toString(), QStringLiteral("."));
    QCOMPARE(pairs[0].value(QStringLiteral("lex_form2")).toString(), QStringLiteral("yes"));
    QCOMPARE(pairs[0].value(QStringLiteral("lex_id1")).toInt(), 1);
    QCOMPARE(pairs[0].value(QStringLiteral("lex_id2")).toInt(), 2);
    QCOMPARE(pairs[0].value(QStringLiteral("pair_id")).toInt(), 1);
    for (int k = 1; k <= 8; ++k)
        QCOMPARE(pairs[0].value(QStringLiteral("freq%1").arg(k)).toInt(), k == 4 ? 1 : 0);
    const QList<QVariantMap> pairInstances = rowsOf(c.pairInstances);
    QCOMPARE(pairInstances.size(), 1);
    QCOMPARE(pairInstances[0].value(QStringLiteral("col_position")).toInt(), 4);

    const QVariantMap counts = rowsOf(c.counts).value(0);
    const QList<std::pair<const char *, int>> expected{
        {"subtotal", 2},         {"subtotalwords", 1},    {"typecount", 2},     {"otherpunctuation", 1},
        {"letterwordcount3", 1}, {"totalwordlengths", 3}, {"sentencecount", 1}, {"paragraphcount", 1},
        {"SBlockSize", 400},     {"STTRblocks", 0}};
    for (const auto &[field, value] : expected)
        QVERIFY2(counts.value(QLatin1String(field)).toInt() == value, field);
    QCOMPARE(c.tokens, 2);
    QCOMPARE(c.words.indexName(), QStringLiteral("bylexform"));
    QCOMPARE(c.instances.indexName(), QStringLiteral("bylexid"));
    QCOMPARE(c.sentences.indexName(), QStringLiteral("bysentid"));
    QVERIFY(c.pairs.currentIndexFields().isEmpty());
}

void TestDiyBuilder::runWordCount_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("newcorpus");
    QTest::addColumn<qint64>("words");
    const QString punctuation = QStringLiteral("... !!! ,,, -- ;; ?? () \"\"");
    QTest::addRow("words and punctuation") << QStringList{QStringLiteral("Yes, it is.")} << true << 3LL;
    QTest::addRow("a number") << QStringList{QStringLiteral("1991 !")} << true << 1LL;
    QTest::addRow("punctuation only") << QStringList{punctuation} << true << 0LL;
    QTest::addRow("punctuation only, added") << QStringList{punctuation, QStringLiteral("- -")} << false << 0LL;
    QTest::addRow("one word among punctuation, added")
        << QStringList{punctuation, QStringLiteral("-- a --")} << false << 1LL;
    QTest::addRow("blank") << QStringList{QStringLiteral(" \n ")} << true << 0LL;
}

// The words of a run's texts, the corpus's own not counted: what tells a run of punctuation
// from one worth a corpus.
void TestDiyBuilder::runWordCount()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, newcorpus);
    QFETCH(qint64, words);
    Corpus c;
    QVERIFY(c.add({QStringLiteral("first")}, {QStringLiteral("The first text.")}, true));
    const auto settings = kv::diy::DIYTokeniserSettings::defaults();
    DIYCorpusBuilder b(c.tables(), &c.clone, newcorpus, settings, c.tokens, 7);
    for (qsizetype i = 0; i < texts.size(); ++i)
        b.addtext(QStringLiteral("text%1").arg(i), texts[i], QStringLiteral("DIY"));
    QVERIFY(b.index());
    QCOMPARE(qint64(b.runwordcount()), words);
    b.restore();
}

void TestDiyBuilder::thirdTextContinuesIds()
{
    Corpus c;
    QVERIFY(c.add({QStringLiteral("one"), QStringLiteral("two")},
                  {QStringLiteral("The cat sat."), QStringLiteral("A dog sat.")}, true));
    // Forms in code-unit order: ".", "a", "cat", "dog", "sat", "the".
    const QMap<int, QString> first = formsById(c.words);
    QCOMPARE(first.values(), QStringList({QStringLiteral("."), QStringLiteral("a"), QStringLiteral("cat"),
                                          QStringLiteral("dog"), QStringLiteral("sat"), QStringLiteral("the")}));
    QCOMPARE(first.keys(), QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(maxOf(c.texts, "idcorpustexts"), 2);
    const int pairsBefore = maxOf(c.pairs, "pair_id");
    const int sentencesBefore = maxOf(c.sentences, "sentenceno");

    QVERIFY(c.add({QStringLiteral("three")}, {QStringLiteral("Zebras sat. A cat ran.")}, false));
    QCOMPARE(maxOf(c.texts, "idcorpustexts"), 3);
    QCOMPARE(maxOf(c.sentences, "sentenceno"), sentencesBefore + 2);
    const QMap<int, QString> after = formsById(c.words);
    for (auto it = first.begin(); it != first.end(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // New forms in their order after the largest id: "ran", "zebras".
    QCOMPARE(after.value(7), QStringLiteral("ran"));
    QCOMPARE(after.value(8), QStringLiteral("zebras"));
    QCOMPARE(after.size(), 8);
    const QMap<QString, int> freq = formFrequencies(c.words);
    QCOMPARE(freq.value(QStringLiteral("sat")), 3);
    QCOMPARE(freq.value(QStringLiteral("cat")), 2);
    QCOMPARE(freq.value(QStringLiteral(".")), 4);
    // A pair met before keeps its id and counts on; a new pair takes an id after the largest.
    const QList<QVariantMap> pairs = rowsOf(c.pairs);
    for (const QVariantMap &p : pairs) {
        const QString f1 = p.value(QStringLiteral("lex_form1")).toString(),
                      f2 = p.value(QStringLiteral("lex_form2")).toString();
        if (f1 == QStringLiteral("cat") && f2 == QStringLiteral("sat")) {
            QVERIFY(p.value(QStringLiteral("pair_id")).toInt() <= pairsBefore);
            QCOMPARE(p.value(QStringLiteral("freq5")).toInt(), 1);
        }
        if (f1 == QStringLiteral("sat") && f2 == QStringLiteral("zebras"))
            QVERIFY(p.value(QStringLiteral("pair_id")).toInt() > pairsBefore);
    }
    QCOMPARE(c.pairs.indexName(), QStringLiteral("lexpairs"));
    checkInvariants(c);
}

void TestDiyBuilder::selfPairStoredOnce()
{
    Corpus c;
    QVERIFY(c.add({QStringLiteral("la")}, {QStringLiteral("la la la la la")}, true));
    const QMap<QPair<QString, QString>, QList<int>> pairs = pairCounts(c.pairs);
    QCOMPARE(pairs.size(), 1);
    // Five tokens: four pairs one apart, three two apart, two three apart, one four apart.
    QCOMPARE(pairs.value({QStringLiteral("la"), QStringLiteral("la")}), QList<int>({1, 2, 3, 4, 0, 0, 0, 0}));
    checkInvariants(c);
}

void TestDiyBuilder::olderLayoutsInAddMode()
{
    Corpus c;
    QVERIFY(c.add({QStringLiteral("one")}, {QStringLiteral("Old text.")}, true));
    // A corpus from an older file: short counts, 45-byte forms.
    auto narrow = [](DataSet &t, const QStringList &fields) {
        for (FieldDef &d : t.store()->fields)
            if (fields.contains(d.name))
                d.size = 45;
        t.openStore(t.sharedStore());
    };
    narrow(c.words, {QStringLiteral("lex_form")});
    narrow(c.pairs, {QStringLiteral("lex_form1"), QStringLiteral("lex_form2")});
    c.counts.close();
    c.counts.fieldDefs() = {FieldDef(QStringLiteral("textid"), FieldType::Int32),
                            FieldDef(QStringLiteral("subtotal"), FieldType::Int32)};
    c.counts.createDataSet();
    c.counts.appendRecord({1, 3});

    // Two 30-letter words of two-byte letters that share their first 45 bytes.
    const QString common(22, QChar(0xE9));
    const QString longA = common + QStringLiteral("ééééééééa"), longB = common + QStringLiteral("ééééééééb");
    QVERIFY(longA.toUtf8().size() > 45);
    QVERIFY(c.add({QStringLiteral("two")}, {longA + QStringLiteral(" ") + longB + QStringLiteral(".")}, false));
    const QList<QVariantMap> counts = rowsOf(c.counts);
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[1].size(), 2);
    QCOMPARE(counts[1].value(QStringLiteral("textid")).toInt(), 2);
    QCOMPARE(counts[1].value(QStringLiteral("subtotal")).toInt(), 3);
    const QMap<QString, int> freq = formFrequencies(c.words);
    QCOMPARE(freq.value(longA), 1);
    QCOMPARE(freq.value(longB), 1);
    QVERIFY(pairCounts(c.pairs).contains({longA, longB}));
    QCOMPARE(c.words.fieldByName(QStringLiteral("lex_form")).size(), kv::diy::kDIYFormFieldBytes);
    checkInvariants(c);

    // A stopped run gives the older layout back as it was.
    Corpus d;
    QVERIFY(d.add({QStringLiteral("one")}, {QStringLiteral("Old text.")}, true));
    narrow(d.words, {QStringLiteral("lex_form")});
    const QList<QByteArray> narrowBefore = d.packets();
    QVERIFY(
        !d.add({QStringLiteral("two")}, {(longA + QStringLiteral(" text. ")).repeated(1000)}, false, stopAtPairs()));
    QCOMPARE(d.packets(), narrowBefore);
}

void TestDiyBuilder::stopRestoresTables_data()
{
    QTest::addColumn<bool>("newcorpus");
    QTest::addRow("new corpus") << true;
    QTest::addRow("added texts") << false;
}

void TestDiyBuilder::stopRestoresTables()
{
    QFETCH(bool, newcorpus);
    Corpus c;
    QVERIFY(c.add({QStringLiteral("one"), QStringLiteral("two")},
                  {QStringLiteral("The cat sat on the mat. It sat."), QStringLiteral("A dog sat.\n\nThe dog ran.")},
                  true));
    c.words.setIndexFieldNames(QStringLiteral("lex_freq"));
    const QList<QByteArray> before = c.packets();
    const std::int64_t tokens = c.tokens;
    QStringList names, bodies;
    for (int i = 0; i < 3; ++i) {
        names << QStringLiteral("more%1").arg(i);
        // Enough pairs for the indexer to ask about stopping, and forms old and new.
        bodies << QStringLiteral("The cat sat again and again on a new mat. ").repeated(300);
    }
    QVERIFY(!c.add(names, bodies, newcorpus, stopAtPairs()));
    QCOMPARE(c.packets(), before);
    QCOMPARE(c.tokens, tokens);
    // The standard index set, and the clone follows the lexicon's rows again.
    QCOMPARE(c.words.indexName(), QStringLiteral("bylexform"));
    QCOMPARE(c.instances.indexName(), QStringLiteral("bylexid"));
    QCOMPARE(c.sentences.indexName(), QStringLiteral("bysentid"));
    QCOMPARE(c.texts.indexFieldNames(), QStringLiteral("idcorpustexts"));
    QCOMPARE(c.counts.indexFieldNames(), QStringLiteral("textid"));
    QVERIFY(c.pairs.currentIndexFields().isEmpty());
    QVERIFY(c.clone.sharesRowsWith(c.words));
    QCOMPARE(c.clone.recordCount(), c.words.recordCount());
    QCOMPARE(c.clone.indexName(), QStringLiteral("bylexform"));
    checkInvariants(c);
}

void TestDiyBuilder::failedTextLeavesNothing()
{
    Corpus c;
    QVERIFY(c.add({QStringLiteral("one")}, {QStringLiteral("First text.")}, true));
    const QList<QByteArray> before = c.packets();
    // A sentences table without its sentence numbers fails the text after its texts row.
    c.sentences.clearIndexDefs();
    c.sentences.close();
    c.sentences.fieldDefs() = {FieldDef(QStringLiteral("idcorpustexts"), FieldType::Int32)};
    c.sentences.createDataSet();
    const QByteArray sentencesBefore = c.sentences.data();
    kv::diy::DIYTokeniserSettings settings;
    DIYCorpusBuilder b(c.tables(), &c.clone, false, settings, c.tokens, 1);
    QVERIFY_THROWS_EXCEPTION(kv::dataset::DataSetError,
                             b.addtext(QStringLiteral("two"), QStringLiteral("Second text."), QStringLiteral("DIY")));
    QCOMPARE(c.texts.data(), before[0]);
    QCOMPARE(c.counts.data(), before[6]);
    QVERIFY(b.staging().instances.empty());
    QCOMPARE(b.tokencount(), c.tokens);
    b.restore();
    QCOMPARE(c.sentences.data(), sentencesBefore);
    QCOMPARE(c.words.data(), before[2]);
    QCOMPARE(c.pairs.data(), before[4]);
}

// Texts of every token class, with tags, entities and each paragraph mode (the settings change
// between texts, as the import's questions change them), and enough of them that the workers
// finish out of order.
void buildmixed(Corpus &c, int threads, bool newcorpus, int texts)
{
    struct Text {
        const char *options;
        QString body;
    };
    const QList<Text> kinds{
        {"", QStringLiteral("The cat's 3,000 dogs didn't run. Mr. Smith said: \"Yes!\" (p. 12) \u2013 'quoted' "
                            "words.\n\nA second paragraph, with 1.5 numbers, caf\u00e9, na\u00efve and \U0001F600.")},
        {"tags mode26", QStringLiteral("<p>First tagged paragraph.</p><p>Second <b>bold</b> one</p><h1>Head</h1>"
                                       "<s>A sentence</s> after.")},
        {"entities mode25 nosingle", QStringLiteral("Fish &amp; chips &#233;t&#xE9; &lt;tag&gt; AT&amp;T's.\nNext "
                                                    "line\n\n\nNew paragraph ends here.")},
        {"tags entities", QStringLiteral("<div>Mixed &quot;quotes&quot; and <i>tags</i>.</div>\r\n\r\nTheir "
                                         "book\u2019s cover, we\u2019ve read it.")},
    };
    QStringList vocabulary;
    for (const char *w : {"alpha", "Beta", "gamma", "42", "x-ray", "it's", "we'll", "\u00e9t\u00e9", ",", ";", "(", ")",
                          "zzz",   "ab",   "A",     "i",  "can't", "3.14", "1,000", "\"quoted\""})
        vocabulary << QString::fromUtf8(w);
    vocabulary << QString(60, QLatin1Char('q')); // longer than a token may be

    auto settings = kv::diy::DIYTokeniserSettings::defaults();
    DIYCorpusBuilder b(c.tables(), &c.clone, newcorpus, settings, c.tokens, 99);
    b.setthreadcount(threads);
    for (int t = 0; t < texts; ++t) {
        const Text &kind = kinds[t % kinds.size()];
        diycases::applyoptions(settings, QLatin1String(kind.options));
        QString body = kind.body;
        // Texts of different lengths, some past one block of 400 tokens.
        for (int k = 0, n = (t * 37) % 700; k < n; ++k)
            body += (k % 11 == 10 ? QStringLiteral(". ") : QStringLiteral(" ")) +
                    vocabulary[(k * 7 + t * 3) % vocabulary.size()];
        b.addtext(QStringLiteral("text%1").arg(t), body, QStringLiteral("cat%1").arg(t % 3));
    }
    QVERIFY(b.index());
    b.finish();
    c.tokens = b.tokencount();
}

void TestDiyBuilder::sameTablesWhateverTheThreads()
{
    Corpus one, eight;
    KV_CALL(buildmixed(one, 1, true, 24));
    KV_CALL(buildmixed(eight, 8, true, 24));
    auto compare = [](Corpus &a, Corpus &b) {
        QCOMPARE(a.tokens, b.tokens);
        const auto ta = a.tables().all(), tb = b.tables().all();
        for (std::size_t t = 0; t < ta.size(); ++t) {
            const QList<QVariantMap> ra = rowsOf(*ta[t]), rb = rowsOf(*tb[t]);
            QVERIFY2(!ra.isEmpty(), qPrintable(ta[t]->name()));
            QCOMPARE(ra.size(), rb.size());
            for (qsizetype r = 0; r < ra.size(); ++r)
                for (auto it = ra[r].begin(); it != ra[r].end(); ++it)
                    QVERIFY2(rb[r].value(it.key()) == it.value(),
                             qPrintable(QStringLiteral("%1 row %2 %3").arg(ta[t]->name()).arg(r).arg(it.key())));
            QVERIFY2(ta[t]->data() == tb[t]->data(), qPrintable(ta[t]->name()));
        }
    };
    KV_CALL(compare(one, eight));
    checkInvariants(eight);
    // Texts added to the corpus merge the same way.
    KV_CALL(buildmixed(one, 1, false, 9));
    KV_CALL(buildmixed(eight, 8, false, 9));
    KV_CALL(compare(one, eight));
    checkInvariants(eight);
    // A corpus from an older file with negative ids and counts, and counts the added texts take
    // past a byte: the threads write every value into columns already wide enough for it.
    auto older = [](Corpus &c) {
        auto cell = [](DataSet &t, const char *name) -> kv::dataset::Column & {
            return *t.store()->columns[std::size_t(t.store()->fieldIndex(QString::fromLatin1(name)))];
        };
        const auto &pairRows = c.pairs.store()->natural;
        for (std::size_t i = 0; i < pairRows.size(); i += 3) {
            const kv::dataset::RowId r = pairRows[i];
            qint64 id = 0;
            QVERIFY(cell(c.pairs, "pair_id").integerAt(r, id));
            cell(c.pairs, "pair_id").setInteger(r, -id);
            cell(c.pairs, "freq1").setInteger(r, 250);
            cell(c.pairs, "freq2").setInteger(r, -2);
        }
        const auto &wordRows = c.words.store()->natural;
        for (std::size_t i = 0; i < wordRows.size(); i += 5) {
            qint64 id = 0;
            QVERIFY(cell(c.words, "lex_id").integerAt(wordRows[i], id));
            cell(c.words, "lex_id").setInteger(wordRows[i], -id);
        }
    };
    KV_CALL(older(one));
    KV_CALL(older(eight));
    KV_CALL(buildmixed(one, 1, false, 9));
    KV_CALL(buildmixed(eight, 8, false, 9));
    KV_CALL(compare(one, eight));
}

// Texts added to a corpus go into the views of its tables in place, each view then equal to one
// built afresh; a view ordered by counts that rows already there changed is built again.
// The builder's sorting and writing run on a pool; a failure there (out of memory while a worker
// sorts or a column widens) must end the run with its message, not the program.
void TestDiyBuilder::failureOnAWorkerIsThrownOnce()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (QThreadPool *on : {&pool, static_cast<QThreadPool *>(nullptr)}) {
        std::vector<std::atomic<int>> runs(2000);
        QString message;
        try {
            kv::diy::diyparallelfor(on, runs.size(), [&](std::size_t i) {
                ++runs[i];
                if (i == 700 || i == 900)
                    throw kv::dataset::DataSetError(QStringLiteral("item %1 failed").arg(i));
            });
        } catch (const kv::dataset::DataSetError &e) {
            message = e.message();
        }
        QVERIFY2(message == u"item 700 failed" || message == u"item 900 failed", qPrintable(message));
        // No item ran twice, and the pool is idle again.
        QVERIFY(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int> &n) { return n <= 1; }));
        QCOMPARE(pool.activeThreadCount(), 0);
    }
    std::atomic<std::size_t> sum{0};
    kv::diy::diyparallelfor(&pool, 1000, [&](std::size_t i) { sum += i; });
    QCOMPARE(sum.load(), std::size_t(999 * 1000 / 2));
}

void TestDiyBuilder::addedTextsJoinTheViews()
{
    Corpus c;
    KV_CALL(buildmixed(c, 4, true, 24));
    DataSet byWordId, bySecondForm, byCount, filteredSentences;
    byWordId.cloneCursor(c.instances);
    byWordId.setIndexFieldNames(QStringLiteral("wordid"));
    bySecondForm.cloneCursor(c.pairs);
    bySecondForm.setIndexFieldNames(QStringLiteral("lex_id2;lex_id1"));
    byCount.cloneCursor(c.pairs);
    byCount.setIndexFieldNames(QStringLiteral("freq4;pair_id"));
    filteredSentences.cloneCursor(c.sentences, false, true);
    filteredSentences.setFilter(QStringLiteral("paragraphno > 1"));
    filteredSentences.setFiltered(true);
    const QList<DataSet *> cursors{&c.texts,  &c.sentences, &c.words,  &c.instances,  &c.pairs, &c.pairInstances,
                                   &c.counts, &c.clone,     &byWordId, &bySecondForm, &byCount, &filteredSentences};
    for (DataSet *d : cursors)
        d->first();
    for (int run = 0; run < 2; ++run) {
        const std::uint64_t instancesBuilt = c.instances.viewUpdates().rebuilt;
        const std::uint64_t pairsBuilt = c.pairs.viewUpdates().rebuilt;
        KV_CALL(buildmixed(c, 4, false, 3 + run));
        // The instances' two views took the rows in place; so did the pairs' on a later run,
        // when they were already on the order added texts leave, but for the one by counts.
        QCOMPARE(c.instances.viewUpdates().rebuilt, instancesBuilt);
        if (run == 1)
            QCOMPARE(c.pairs.viewUpdates().rebuilt, pairsBuilt + 1);
        for (DataSet *d : cursors) {
            DataSet fresh;
            fresh.cloneCursor(*d, false, true);
            QCOMPARE(d->recordCount(), fresh.recordCount());
            for (int v = 0; v < fresh.recordCount(); ++v)
                for (int f = 0; f < fresh.fieldCount(); ++f)
                    QVERIFY2(d->valueAt(v, f) == fresh.valueAt(v, f),
                             qPrintable(QStringLiteral("run %1, %2 ordered by %3%4: row %5 field %6")
                                            .arg(run)
                                            .arg(d->name(), d->indexName(), d->indexFieldNames())
                                            .arg(v)
                                            .arg(f)));
        }
    }
    checkInvariants(c);
}

void TestDiyBuilder::stopWhileTokenisingRestores_data()
{
    QTest::addColumn<bool>("newcorpus");
    QTest::addRow("texts added") << false;
    QTest::addRow("a new corpus") << true;
}

// Stop pressed while the workers still read: later texts are refused, the run ends stopped and
// the tables come back as they were.
void TestDiyBuilder::stopWhileTokenisingRestores()
{
    QFETCH(bool, newcorpus);
    Corpus c;
    QVERIFY(c.add({QStringLiteral("one")}, {QStringLiteral("The cat sat on the mat.")}, true));
    const QList<QByteArray> before = c.packets();
    kv::diy::DIYTokeniserSettings settings;
    DIYCorpusBuilder b(c.tables(), &c.clone, newcorpus, settings, c.tokens, 3);
    b.setthreadcount(4);
    QList<bool> taken;
    for (int i = 0; i < 8; ++i)
        taken << b.addtext(QStringLiteral("long%1").arg(i), QStringLiteral("A dog ran far away. ").repeated(2000),
                           QStringLiteral("DIY"), [i](qsizetype, qsizetype) { return i < 3; });
    QCOMPARE(taken, QList<bool>({true, true, true, false, false, false, false, false}));
    QVERIFY(!b.index());
    b.restore();
    QCOMPARE(c.packets(), before);
    QCOMPARE(b.tokencount(), c.tokens);
    checkInvariants(c);
}

namespace {

// Texts of some thousands of forms, so that every part of a run has thousands of items.
QStringList manyforms(int texts, int tokens)
{
    QStringList out;
    for (int t = 0; t < texts; ++t) {
        QString body;
        for (int k = 0; k < tokens; ++k)
            body += u'w' + QString::number((k * 7919 + t * 104729) % 5000, 36) +
                    (k % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" "));
        out << body;
    }
    return out;
}

// A run of many-form texts on one thread (so that the builder's own thread does every item and
// looks in at fixed places), new or added to a corpus of one text.
struct StagedRun {
    Corpus c;
    kv::diy::DIYTokeniserSettings settings; // the builder keeps a reference
    std::unique_ptr<DIYCorpusBuilder> builder;
    QList<QByteArray> before;
    std::int64_t tokens = 0;

    StagedRun(bool newcorpus, int threads)
    {
        if (!c.add({QStringLiteral("first")}, {QStringLiteral("The cat sat on the mat. w1 w2 w3.")}, true))
            qFatal("no first corpus");
        before = c.packets();
        tokens = c.tokens;
        builder = std::make_unique<DIYCorpusBuilder>(c.tables(), &c.clone, newcorpus, settings, c.tokens, 11);
        builder->setthreadcount(threads);
        const QStringList bodies = manyforms(4, 6000);
        for (qsizetype i = 0; i < bodies.size(); ++i)
            builder->addtext(QStringLiteral("many%1").arg(i), bodies[i], QStringLiteral("DIY"));
    }
};

// -1: reading (the texts collected and merged); else a DIYCorpusBuilder::Stage.
const char *const kStageNames[] = {"reading", "preparing words", "indexing words", "preparing pairs", "indexing pairs"};

} // namespace

void TestDiyBuilder::progressInEveryStage_data()
{
    QTest::addColumn<bool>("newcorpus");
    QTest::addRow("a new corpus") << true;
    QTest::addRow("texts added") << false;
}

// Each stage tells its total and then reports its progress: never back, never past the total,
// and on from 0 before the stage ends.
void TestDiyBuilder::progressInEveryStage()
{
    QFETCH(bool, newcorpus);
    StagedRun run(newcorpus, 1);
    int stage = -1;
    QMap<int, qint64> totals;
    QMap<int, QList<qint64>> seen;
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [&](DIYCorpusBuilder::Stage s, qint64 total) {
        stage = int(s);
        totals[stage] = total;
    };
    bool totalsagree = true;
    cb.progress = [&](qint64 done, qint64 total) {
        seen[stage] << done;
        totalsagree = totalsagree && (stage < 0 || total == totals[stage]) && done <= total;
        return true;
    };
    QVERIFY(run.builder->index(cb));
    run.builder->finish();
    QVERIFY(totalsagree);
    QVERIFY(!seen.value(-1).isEmpty());
    for (int s = 0; s < 4; ++s) {
        const QList<qint64> &v = seen.value(s);
        QVERIFY2(v.size() >= 2 && v.last() > 0, kStageNames[s + 1]);
        QVERIFY2(std::is_sorted(v.begin(), v.end()), kStageNames[s + 1]);
    }
}

void TestDiyBuilder::stopInEveryStage_data()
{
    QTest::addColumn<int>("target"); // -1 reading, else a stage
    QTest::addColumn<bool>("newcorpus");
    QTest::addColumn<int>("threads");
    for (int s = -1; s < 4; ++s) {
        for (const bool newcorpus : {true, false})
            QTest::addRow("%s, %s", kStageNames[s + 1], newcorpus ? "a new corpus" : "texts added")
                << s << newcorpus << 1;
        QTest::addRow("%s, four threads", kStageNames[s + 1]) << s << true << 4;
    }
}

// Stop in any stage ends the run as stopped, and the corpus comes back as it was. On one thread
// the stop comes part way through the stage; on four, at its first report.
void TestDiyBuilder::stopInEveryStage()
{
    QFETCH(int, target);
    QFETCH(bool, newcorpus);
    QFETCH(int, threads);
    StagedRun run(newcorpus, threads);
    int stage = -1, reports = 0, stoppedin = -2;
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [&](DIYCorpusBuilder::Stage s, qint64) {
        stage = int(s);
        reports = 0;
    };
    cb.progress = [&](qint64, qint64) {
        if (stage != target || ++reports < (threads == 1 ? 2 : 1))
            return true;
        stoppedin = stage;
        return false;
    };
    QVERIFY(!run.builder->index(cb));
    QCOMPARE(stoppedin, target);
    run.builder->restore();
    QCOMPARE(run.c.packets(), run.before);
    QCOMPARE(run.builder->tokencount(), run.tokens);
    checkInvariants(run.c);
}

void TestDiyBuilder::pairTablesGrowWithLookIns_data()
{
    QTest::addColumn<bool>("newcorpus");
    QTest::addRow("a new corpus") << true;
    QTest::addRow("texts added") << false;
}

// Before the word pairs are counted, their tables grow by the run's rows and their columns widen
// for the run's ids, in steps of the whole table: the callbacks are told while each step runs, so
// the window paints and hears "Stop Process" through them. On one thread the counting looks in
// at fixed places, so the reports before it are the stage's start and those of its steps.
void TestDiyBuilder::pairTablesGrowWithLookIns()
{
    QFETCH(bool, newcorpus);
    StagedRun run(newcorpus, 1);
    bool inpairs = false, counting = false;
    int reports = 0;
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [&](DIYCorpusBuilder::Stage s, qint64) { inpairs = s == DIYCorpusBuilder::Stage::IndexingPairs; };
    cb.progress = [&](qint64 done, qint64) {
        counting = counting || (inpairs && done > 0);
        if (inpairs && !counting)
            ++reports;
        return true;
    };
    QVERIFY(run.builder->index(cb));
    QVERIFY(counting);
    QVERIFY2(reports >= 3, qPrintable(QStringLiteral("%1 reports before the pairs were counted").arg(reports)));
    run.builder->finish();
    run.c.tokens = run.builder->tokencount();
    checkInvariants(run.c);
}

void TestDiyBuilder::categorySubtotals_data()
{
    QTest::addColumn<QStringList>("categories"); // one text per category, each of 10 tokens
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("tokens");
    QStringList thirteen;
    for (int k = 1; k <= 13; ++k)
        thirteen << QStringLiteral("c%1").arg(k);
    QStringList twelvePlusOther = thirteen.mid(0, 11);
    twelvePlusOther << QStringLiteral("Other");
    QList<int> tokens13(12, 10);
    tokens13[11] = 20;
    QTest::addRow("two categories, one repeated")
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""),  QStringLiteral(""),  QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""),  QStringLiteral(""),  QStringLiteral(""), QStringLiteral("")}
        << QList<int>{20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::addRow("thirteen categories") << thirteen << twelvePlusOther << tokens13;
    QTest::addRow("an empty category keeps its slot for the next")
        << QStringList{QStringLiteral(""), QStringLiteral("B"), QStringLiteral("A")}
        << QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""),  QStringLiteral(""),  QStringLiteral(""), QStringLiteral(""),
                       QStringLiteral(""),  QStringLiteral(""),  QStringLiteral(""), QStringLiteral("")}
        << QList<int>{20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestDiyBuilder::categorySubtotals()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, tokens);
    Corpus c;
    for (int i = 0; i < categories.size(); ++i) {
        c.texts.appendRecord({i + 1, QStringLiteral("t"), QString(), categories[i]});
        c.counts.appendRecord({i + 1, 10});
    }
    const kv::diy::DIYCategorySlots found = kv::diy::diycategorysubtotals(c.texts, c.counts);
    QCOMPARE(QStringList(found.names.begin(), found.names.end()), names);
    QCOMPARE(QList<int>(found.tokens.begin(), found.tokens.end()), tokens);
}

// ---- the run in the real window

TForm5 &TestDiyBuilder::window()
{
    if (!m_fixture)
        m_fixture = std::make_unique<MainWindowFixture>();
    return m_fixture->window();
}

QList<QByteArray> TestDiyBuilder::hubPackets()
{
    TForm2 &h = m_fixture->hub();
    QList<QByteArray> out;
    for (DataSet *t :
         {&h.DIYCorpusTextsClientDataSet1, &h.DIYCorpusSentencesClientDataSet1, &h.DIYCorpusWordsClientDataSet1,
          &h.DIYCorpusWordInstancesClientDataSet1, &h.DIYCorpusPairsClientDataSet1,
          &h.DIYCorpusPairInstancesClientDataSet1, &h.DIYCorpusSubTotalCountsClientDataSet1})
        out << t->data();
    return out;
}

// The data hub's seven tables start with the layouts the builder writes into a new corpus.
void TestDiyBuilder::hubLayoutsAreTheBuilders()
{
    window();
    TForm2 &h = m_fixture->hub();
    const std::pair<DataSet *, DIYTable> tables[] = {
        {&h.DIYCorpusTextsClientDataSet1, DIYTable::Texts},
        {&h.DIYCorpusSentencesClientDataSet1, DIYTable::Sentences},
        {&h.DIYCorpusWordsClientDataSet1, DIYTable::Words},
        {&h.DIYCorpusWordInstancesClientDataSet1, DIYTable::WordInstances},
        {&h.DIYCorpusPairsClientDataSet1, DIYTable::Pairs},
        {&h.DIYCorpusPairInstancesClientDataSet1, DIYTable::PairInstances},
        {&h.DIYCorpusSubTotalCountsClientDataSet1, DIYTable::SubTotalCounts}};
    auto describe = [](const QList<FieldDef> &fields) {
        QStringList out;
        for (const FieldDef &f : fields)
            out << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.size);
        return out;
    };
    for (const auto &[table, kind] : tables)
        QCOMPARE(describe(std::as_const(*table).fieldDefs()), describe(kv::diy::diytablelayout(kind)));
}

void TestDiyBuilder::windowCancelKeepsPastedTextAndName()
{
    TForm5 &w = window();
    {
        kv::ui::DialogScript script;
        w.DIYPastedTextFilenameEdit1->setText(QStringLiteral("Notes"));
        w.PlainTextMemoForKeyWords->setPlainText(QStringLiteral("The only text of the corpus."));
        w.DIYMemotoNewWordlistAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w.DIYCorpusDisplayname, QStringLiteral("Notes"));
    w.PlainTextMemoForKeyWords->setPlainText(QStringLiteral("My own pasted text."));
    const QList<QByteArray> before = hubPackets();
    const qint32 tokens = w.DIYWordlistSummaryLabelTag;

    // A file read into the memo, then the encoding check cancelled: the run ends cancelled.
    const kvtest::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Zzz qqq xxx.");
    }
    kv::ui::DialogScript script;
    script
        .expectDialog(
            QStringLiteral("OpenTextFileDialog1"),
            [file](QDialog *d) {
                auto *dialog = static_cast<QFileDialog *>(d);
                dialog->findChild<QComboBox *>(QStringLiteral("OpenTextFileDialog1Encoding"))->setCurrentIndex(1);
                dialog->setDirectory(QFileInfo(file).absolutePath());
                dialog->selectFile(QFileInfo(file).fileName());
                return int(QDialog::Accepted);
            })
        .expectDialog(QStringLiteral("Form4"), [](QDialog *) { return int(QDialog::Rejected); })
        .expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w.DIYAddFilestoWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w.PlainTextMemoForKeyWords->toPlainText(), QStringLiteral("My own pasted text."));
    QCOMPARE(w.DIYCorpusDisplayname, QStringLiteral("Notes"));
    QVERIFY(hubPackets() == before);
    QCOMPARE(w.DIYWordlistSummaryLabelTag, tokens);
    QVERIFY(!w.CancelWordlistButton->isEnabled());
    QVERIFY(w.allowmaintabchanges);
}

void TestDiyBuilder::windowFailureRestoresAndReports()
{
    TForm5 &w = window();
    TForm2 &h = m_fixture->hub();
    {
        kv::ui::DialogScript script;
        w.PlainTextMemoForKeyWords->setPlainText(QStringLiteral("The first text of the corpus."));
        w.DIYMemotoNewWordlistAdvGlowButton->click();
    }
    // A damaged pairs table (no pair ids) fails the added text half-way through its indexing.
    DataSet &pairs = h.DIYCorpusPairsClientDataSet1;
    QList<FieldDef> damaged = std::as_const(pairs).fieldDefs();
    damaged.removeIf([](const FieldDef &d) { return d.name == QLatin1String("pair_id"); });
    pairs.clearIndexDefs();
    pairs.close();
    pairs.fieldDefs() = damaged;
    pairs.createDataSet();
    const QList<QByteArray> before = hubPackets();
    const qint32 tokens = w.DIYWordlistSummaryLabelTag;
    const QString caption = w.DIYWordlistSummaryLabel->text();

    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("The text import failed"), kv::ui::Ok);
    w.PlainTextMemoForKeyWords->setPlainText(QStringLiteral("A second text."));
    w.DIYAddMemotoWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(script.prompts().last().text.contains(QStringLiteral("pair_id")));
    QVERIFY(hubPackets() == before);
    QCOMPARE(w.DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w.DIYWordlistSummaryLabel->text(), caption);
    QVERIFY(!w.CancelWordlistButton->isEnabled());
    QVERIFY(w.allowmaintabchanges);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(!h.DIYCorpusWordsClientDataSet1.controlsDisabled());

    // A new corpus starts from the whole layout again.
    kv::ui::DialogScript again;
    w.DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(again));
    QVERIFY(pairs.findField(QStringLiteral("pair_id")).isValid());
}

void TestDiyBuilder::windowRunIgnoresDisabledParents_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("dialog"); // the dialog whose answer disables the parent
    QTest::addRow("window, from the file dialog") << ""
                                                  << "OpenTextFileDialog1";
    QTest::addRow("window, from the encoding dialog") << ""
                                                      << "Form4";
    QTest::addRow("Progress page, from the file dialog") << "ProgressTabAdvOfficePage"
                                                         << "OpenTextFileDialog1";
    QTest::addRow("Progress page, from the encoding dialog") << "ProgressTabAdvOfficePage"
                                                             << "Form4";
}

// A parent of "Stop Process" disabled while the run goes on (so the button reads as disabled)
// neither stops the run nor cancels it: only the button's own press does.
void TestDiyBuilder::windowRunIgnoresDisabledParents()
{
    QFETCH(QString, parent);
    QFETCH(QString, dialog);
    TForm5 &w = window();
    QWidget *disabled = parent.isEmpty() ? static_cast<QWidget *>(&w) : w.findChild<QWidget *>(parent);
    QVERIFY(disabled);

    // The first text does not read like English, so the encoding check asks about it.
    const kvtest::TempDir dir;
    const std::pair<const char *, const char *> texts[] = {{"one.txt", "Zzz qqq xxx."},
                                                           {"two.txt", "One of the texts of the corpus."}};
    for (const auto &[name, body] : texts) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    kv::ui::DialogScript script;
    script
        .expectDialog(
            QStringLiteral("OpenTextFileDialog1"),
            [&](QDialog *d) {
                auto *files = static_cast<QFileDialog *>(d);
                files->findChild<QComboBox *>(QStringLiteral("OpenTextFileDialog1Encoding"))->setCurrentIndex(1);
                files->setDirectory(dir.path());
                files->selectFile(QStringLiteral("\"one.txt\" \"two.txt\""));
                if (dialog == d->objectName())
                    disabled->setEnabled(false);
                return int(QDialog::Accepted);
            })
        .expectDialog(QStringLiteral("Form4"), [&](QDialog *d) {
            if (dialog == d->objectName())
                disabled->setEnabled(false);
            return int(QDialog::Accepted);
        });
    w.DIYCreateWordlistfromFileAdvGlowButton->click();
    disabled->setEnabled(true);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(m_fixture->hub().DIYCorpusTextsClientDataSet1.recordCount(), 2);
    QCOMPARE(w.DIYWordlistSummaryLabelTag, 12);
    QVERIFY(!w.CancelWordlistButton->isEnabled());
}

// The Progress page's bar leaves 0 under each stage's caption.
void TestDiyBuilder::windowBarMovesInEveryStage()
{
    TForm5 &w = window();
    QMap<QString, int> highest; // by the caption shown
    const QMetaObject::Connection watch =
        connect(w.ProgressTabAdvSmoothProgressBar2, &QProgressBar::valueChanged, this, [&](int value) {
            highest[w.ProgressTabLabel->text()] = std::max(highest[w.ProgressTabLabel->text()], value);
        });
    kv::ui::DialogScript script;
    w.PlainTextMemoForKeyWords->setPlainText(manyforms(1, 30000).constFirst());
    w.DIYMemotoNewWordlistAdvGlowButton->click();
    disconnect(watch);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(w.DIYWordlistSummaryLabelTag > 30000);
    for (const char *caption : {"Preparing to index words...", "Indexing words...", "Preparing to index word pairs...",
                                "Indexing word pairs..."})
        QVERIFY2(highest.value(QString::fromLatin1(caption)) > 0, caption);
}

namespace {

// Tells `pass` of every pass of the event loop: a posted event that posts itself again as it is
// delivered, and a pass delivers only the events posted before it began.
class EventLoopPasses : public QObject {
public:
    explicit EventLoopPasses(std::function<void()> pass) : m_pass(std::move(pass)) { post(); }
    bool event(QEvent *e) override
    {
        if (e->type() != kPass)
            return QObject::event(e);
        m_pass();
        post();
        return true;
    }

private:
    static constexpr QEvent::Type kPass = QEvent::Type(QEvent::User + 71);
    void post() { QCoreApplication::postEvent(this, new QEvent(kPass)); }
    std::function<void()> m_pass;
};

// Calls `disabled` each time the watched widget turns disabled.
class DisableWatch : public QObject {
public:
    DisableWatch(QWidget *widget, std::function<void()> disabled) : m_widget(widget), m_disabled(std::move(disabled))
    {
        widget->installEventFilter(this);
    }
    ~DisableWatch() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_widget && e->type() == QEvent::EnabledChange && !m_widget->isEnabled())
            m_disabled();
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_disabled;
};

// A left click at a point of the window, queued as the window system queues one: it is delivered
// to whatever is there at the next pass of the event loop.
void queueclick(QWidget &window, QPoint at)
{
    QWindow *handle = window.windowHandle();
    QVERIFY(handle);
    const QPointF local(at), global(window.mapToGlobal(at));
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(handle, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

// The window goes on painting while the run is finished, after its last stage; from the moment
// the run can no longer be stopped "Stop Process" is disabled, so a press on it changes nothing,
// and in every stage before that it is enabled.
void TestDiyBuilder::windowPaintsWhileFinishingWithStopDisabled()
{
    TForm5 &w = window();
    const QString finishing = QStringLiteral("Finishing the DIY corpus...");
    w.ProgressTabLabel->setText(QString());
    int stagepasses = 0, finishingpasses = 0, disabledinstages = 0, enabledwhilefinishing = 0;
    {
        EventLoopPasses watch([&] {
            if (w.MainOfficePager->activePage() != w.ProgressTabAdvOfficePage)
                return;
            const bool enabled = w.CancelWordlistButton->isEnabled();
            if (w.ProgressTabLabel->text() != finishing) {
                ++stagepasses;
                disabledinstages += enabled ? 0 : 1;
                return;
            }
            if (finishingpasses++ == 0)
                queueclick(w, w.CancelWordlistButton->mapTo(&w, w.CancelWordlistButton->rect().center()));
            enabledwhilefinishing += enabled ? 1 : 0;
        });
        kv::ui::DialogScript script;
        w.PlainTextMemoForKeyWords->setPlainText(manyforms(1, 30000).constFirst());
        w.DIYMemotoNewWordlistAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(stagepasses > 0);
    QCOMPARE(disabledinstages, 0);
    QVERIFY2(finishingpasses > 1, "the event loop did not run while the corpus was finished");
    QCOMPARE(enabledwhilefinishing, 0);
    QVERIFY(w.DIYWordlistSummaryLabelTag > 30000);
    QCOMPARE(m_fixture->hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
}

// A click the user makes as the run ends, where the page that follows has "Calculate Associates"
// (as it may stand where "Stop Process" was), reaches the Progress page: that button does not
// act on it.
void TestDiyBuilder::windowClickQueuedAtTheEndStaysOnProgressPage()
{
    TForm5 &w = window();
    {
        kv::ui::DialogScript script;
        w.PlainTextMemoForKeyWords->setPlainText(QStringLiteral("A first corpus, so that its tools show."));
        w.DIYMemotoNewWordlistAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Where the word list's tools show after a run.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.ResearchToolsOfficePage);
    w.ResearchToolsAdvOfficePager1->setActivePage(w.DIYTextToolsOfficePage1);
    w.DIYTextToolsAdvOfficePager1->setActivePage(w.DIYTextToolWordListAdvOfficePage);
    QCoreApplication::processEvents();
    QPushButton *associates = w.DIYKeyAssociatesAdvGlowButton;
    QVERIFY(associates->isVisible() && associates->isEnabled());
    const QPoint at = associates->mapTo(&w, associates->rect().center());
    QCOMPARE(w.childAt(at), static_cast<QWidget *>(associates));

    int clicked = 0;
    const QMetaObject::Connection count = connect(associates, &QPushButton::clicked, this, [&] { ++clicked; });
    {
        // The click comes as "Stop Process" stops applying, while the Progress page still shows.
        DisableWatch watch(w.CancelWordlistButton, [&] {
            if (w.MainOfficePager->activePage() == w.ProgressTabAdvOfficePage)
                queueclick(w, at);
        });
        kv::ui::DialogScript script;
        w.PlainTextMemoForKeyWords->setPlainText(manyforms(1, 30000).constFirst());
        w.DIYMemotoNewWordlistAdvGlowButton->click();
        QCoreApplication::processEvents();
        KV_CALL(kvtest::verifyprompts(script));
    }
    disconnect(count);
    QCOMPARE(clicked, 0);
    QVERIFY(w.DIYWordlistSummaryLabelTag > 30000);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QCOMPARE(w.DIYTextToolsAdvOfficePager1->activePage(), w.DIYTextToolWordListAdvOfficePage);
    QCOMPARE(w.childAt(at), static_cast<QWidget *>(associates));
}

void TestDiyBuilder::cleanupTestCase()
{
    m_fixture.reset();
}

KV_WINDOW_TEST_MAIN(TestDiyBuilder)
#include "tst_diybuilder.moc"
