// The loopback server's answers to the DIY comparisons, computed from its own corpus: checked
// against counts made here over the corpus's sentences.

#include "corpus.h"
#include "diycompare.h"
#include "researchtools.h"

#include "dataset/dataset.h"

#include <QTest>

using namespace kvtest;
using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Field definitions go in before createDataSet(), and rows after it. A row's values are matched to
// the fields by position, so each row must list them in the order of the field list.
QByteArray packet(const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    DataSet t;
    t.fieldDefs() = fields;
    t.createDataSet();
    for (const QVariantList &r : rows)
        t.appendRecord(r);
    return t.data();
}

// The list holds words and frequencies only. The size of the study corpus is not in it, so the
// tests hand that over as a separate number.
QByteArray wordlist(const QList<std::pair<QString, int>> &words)
{
    QList<QVariantList> rows;
    for (const auto &[w, f] : words)
        rows.append({w, f});
    return packet(
        {{QStringLiteral("lex_form"), FieldType::WideString, 90}, {QStringLiteral("lex_freq"), FieldType::Int32}},
        rows);
}

// Rows of a packet by the value of a text field.
QHash<QString, QVariantMap> rowsby(const QByteArray &p, const QString &key)
{
    QHash<QString, QVariantMap> rows;
    DataSet t;
    t.setData(p);
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap m;
        for (const QString &f : t.fieldNames())
            m.insert(f, t.fieldByName(f).value());
        // insert() replaces an earlier row with the same key, so the size of the result is the
        // number of distinct keys. Numeric keys become text: the row of textid 1 is found under
        // "1".
        rows.insert(t.fieldByName(key).asString(), m);
    }
    return rows;
}

// How often word2 stands 1 to 4 words after word1 within a sentence: counted here.
int together(const Corpus &c, const QString &w1, const QString &w2)
{
    // Each place of word1 looks at the next four words, and the bound on i + k stops it at the
    // sentence's end. The whole && expression is added as 0 or 1. In "a b a b", a with b gives 3:
    // places 0-1, 0-3 and 2-3.
    int n = 0;
    for (const CorpusSentence &s : c.sentences())
        for (int i = 0; i < s.words.size(); ++i)
            for (int k = 1; k <= 4 && i + k < s.words.size(); ++k)
                n += s.words[i] == w1 && s.words[i + k] == w2;
    return n;
}

} // namespace

// QtTest runs initTestCase() before the other slots, which read the corpus, flags and word pair it
// stores and assign none of them. Each slot builds its own input packets, hands them to the
// function under test and reads the answer back through a DataSet.
class TestDIYCompare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keywordsAndStatistics();
    void twoLists();
    void keyKeywords();
    void averageScores();
    void scoreSlices();
    void sentencePairs();
    void clusters();

private:
    std::unique_ptr<Corpus> m_c;
    // One flag per text, all true, so the expected reference figures below can be taken from the
    // whole corpus.
    QList<bool> m_all;
    QStringList m_pair; // two neighbouring words of the corpus
};

void TestDIYCompare::initTestCase()
{
    m_c = std::make_unique<Corpus>(Corpus::loadFolder(Corpus::builtinFolder()));
    // The flags are sized from the loaded corpus, so loading has to come first.
    m_all = QList<bool>(m_c->texts().size(), true);
    // The indexes are not checked here: the built-in corpus must have at least four sentences, the
    // fourth with two words or more. Other slots read up to the sixth sentence.
    const CorpusSentence &s = m_c->sentences()[3];
    m_pair = {s.words[0], s.words[1]};
}

void TestDIYCompare::keywordsAndStatistics()
{
    // The study corpus is given below as 1000 words, not as the 12 counted in this list. "zorblat"
    // is an invented word that the corpus lacks, while "the" is given a share far below its usual
    // one.
    const QByteArray list = wordlist({{QStringLiteral("zorblat"), 9}, {QStringLiteral("the"), 3}});
    const double B = m_c->tokenCount();
    // With true as the last argument, words used less than in the reference are dropped. The call
    // further down passes false and gets both words.
    const auto key = rowsby(diyKeywordPacket(*m_c, m_all, 1000, list, true), QStringLiteral("Word"));
    QCOMPARE(key.size(), 1); // "the" is under-used in the list
    const QVariantMap z = key.value(QStringLiteral("zorblat"));
    QCOMPARE(z.value(QStringLiteral("Study_Freq")).toInt(), 9);
    QCOMPARE(z.value(QStringLiteral("Ref_Freq")).toInt(), 0);
    // 9 in 1000 words is 9 * 1000000 / 1000 = 9000 per million.
    QCOMPARE(z.value(QStringLiteral("Study_Per_Million")).toDouble(), 9000.0);
    // QCOMPARE compares doubles with a small relative tolerance, so the packet need not carry the
    // identical last bits.
    QCOMPARE(z.value(QStringLiteral("LL")).toDouble(), keynessLogLikelihood(9, 1000, 0, B));
    QVERIFY(z.value(QStringLiteral("Bayes")).toString().endsWith(QStringLiteral("evidence in favour")));

    const auto all = rowsby(diyKeywordPacket(*m_c, m_all, 1000, list, false), QStringLiteral("Word"));
    QCOMPARE(all.size(), 2);
    const QVariantMap the = all.value(QStringLiteral("the"));
    QCOMPARE(the.value(QStringLiteral("Ref_Freq")).toInt(), m_c->frequency(QStringLiteral("the")));
    // A negative log-likelihood marks under-use: "the" has 3 in 1000 here, a smaller share than in
    // the corpus.
    QVERIFY(the.value(QStringLiteral("LL")).toDouble() < 0);
}

void TestDIYCompare::twoLists()
{
    // The first packet sets list one against list two, the second the other way round. "the" has
    // 10 in 100 against 30 in 200, that is 10 per cent against 15, and still has its row in the
    // first packet.
    const auto ways = diyTwoListPackets(100, wordlist({{QStringLiteral("ferry"), 5}, {QStringLiteral("the"), 10}}), 200,
                                        wordlist({{QStringLiteral("the"), 30}}));
    const auto one = rowsby(ways[0], QStringLiteral("Word"));
    const auto other = rowsby(ways[1], QStringLiteral("Word"));
    QCOMPARE(one.value(QStringLiteral("the")).value(QStringLiteral("Ref_Freq")).toInt(), 30);
    QCOMPARE(one.value(QStringLiteral("ferry")).value(QStringLiteral("Ref_Freq")).toInt(), 0);
    // Rows come from the packet's own study list. "ferry" is missing from list two, so the reverse
    // direction has "the" alone.
    QCOMPARE(other.size(), 1);
    QCOMPARE(other.value(QStringLiteral("the")).value(QStringLiteral("Ref_Freq")).toInt(), 10);
    // The corpus sizes change places together with the lists: 30 in 200 is now the study side and
    // 10 in 100 the reference.
    QCOMPARE(other.value(QStringLiteral("the")).value(QStringLiteral("LL")).toDouble(),
             keynessLogLikelihood(30, 200, 10, 100));
}

void TestDIYCompare::keyKeywords()
{
    // Three study texts with their sizes in words. They are also the base of the proportion
    // checked below.
    const QByteArray counts =
        packet({{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("subtotal"), FieldType::Int32}},
               {{1, 200}, {2, 300}, {3, 100}});
    const QByteArray lexicon =
        packet({{QStringLiteral("lex_id"), FieldType::Int32}, {QStringLiteral("lex_form"), FieldType::WideString, 90}},
               {{1, QStringLiteral("zorblat")}, {2, QStringLiteral("the")}});
    // Columns are word id, text id and frequency: "zorblat" has 8 in 200 words, 9 in 300 and 1 in
    // 100; "the" has 2 in the 200 words of text 1.
    const QByteArray instances = packet({{QStringLiteral("lex_id"), FieldType::Int32},
                                         {QStringLiteral("textid"), FieldType::Int32},
                                         {QStringLiteral("lex_freq"), FieldType::Int32}},
                                        {{1, 1, 8}, {1, 2, 9}, {1, 3, 1}, {2, 1, 2}});
    const auto rows = rowsby(diyKeyKeywordPacket(*m_c, m_all, counts, lexicon, instances), QStringLiteral("Keyword"));
    // "the" is key in no text, so it gets no row at all.
    QCOMPARE(rows.size(), 1);
    // The single "zorblat" of text 3 is not enough to make it key there, which leaves texts 1 and
    // 2: 2 of 3 texts, or 66.67 per cent.
    QCOMPARE(rows.value(QStringLiteral("zorblat")).value(QStringLiteral("Text_Count")).toInt(), 2);
    QCOMPARE(rows.value(QStringLiteral("zorblat")).value(QStringLiteral("Proportion")).toDouble(), 200.0 / 3);
    const auto texts = rowsby(diyKeyTextsPacket(*m_c, m_all, counts, lexicon, instances), QStringLiteral("textid"));
    // Text 3 has no keyword and must be absent, not listed with a zero.
    QCOMPARE(texts.keys().size(), 2);
    QVERIFY(texts.contains(QStringLiteral("1")) && texts.contains(QStringLiteral("2")));
}

void TestDIYCompare::averageScores()
{
    // The sums and the count start at 0 for both texts. The function adds to whatever stands here,
    // which the two-batch check at the end depends on.
    const QByteArray textlist = packet({{QStringLiteral("idcorpustexts"), FieldType::Int32},
                                        {QStringLiteral("sum_tscore"), FieldType::Float},
                                        {QStringLiteral("sum_mi3score"), FieldType::Float},
                                        {QStringLiteral("sum_dicescore"), FieldType::Float},
                                        {QStringLiteral("sum_deltap"), FieldType::Float},
                                        {QStringLiteral("sum_deltaplrrl"), FieldType::Float},
                                        {QStringLiteral("sum_ll"), FieldType::Float},
                                        {QStringLiteral("count_fullwindow"), FieldType::Int32}},
                                       {{1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0}, {2, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0}});
    const QList<FieldDef> pairfields{{QStringLiteral("lex_form1"), FieldType::WideString, 90},
                                     {QStringLiteral("lex_form2"), FieldType::WideString, 90},
                                     {QStringLiteral("pair_id"), FieldType::Int32}};
    const QList<FieldDef> instfields{{QStringLiteral("pair_id"), FieldType::Int32},
                                     {QStringLiteral("textid"), FieldType::Int32},
                                     {QStringLiteral("col_position"), FieldType::UInt8}};
    const QByteArray pairs = packet(pairfields, {{m_pair[0], m_pair[1], 1}, {QStringLiteral("zorblat"), m_pair[1], 2}});
    // Pair 1 three times in text 1, once in text 2; pair 2, unknown to the corpus, adds nothing.
    const QByteArray instances = packet(instfields, {{1, 1, 1}, {1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 2, 1}});
    // Scores of the pair in the corpus: the amount that one instance of it should add to its
    // text's sums.
    const PairScores s = pairScores(*m_c, m_all, m_pair[0], m_pair[1]);
    QCOMPARE(s.together, together(*m_c, m_pair[0], m_pair[1]));
    // Were the pair never found together, the comparisons of sums below could agree without
    // showing anything.
    QVERIFY(s.together > 0);
    const auto rows =
        rowsby(diyAverageScoresPacket(*m_c, m_all, textlist, pairs, instances), QStringLiteral("idcorpustexts"));
    // Each instance row counts once, whatever its col_position: rows with positions 1, 1 and 2
    // make 3.
    QCOMPARE(rows.value(QStringLiteral("1")).value(QStringLiteral("count_fullwindow")).toInt(), 3);
    QCOMPARE(rows.value(QStringLiteral("2")).value(QStringLiteral("count_fullwindow")).toInt(), 1);
    QCOMPARE(rows.value(QStringLiteral("1")).value(QStringLiteral("sum_ll")).toDouble(), 3 * s.ll);
    QCOMPARE(rows.value(QStringLiteral("2")).value(QStringLiteral("sum_tscore")).toDouble(), s.tscore);

    // Two batches add up to one call with all.
    const QByteArray first =
        diyAverageScoresPacket(*m_c, m_all, textlist, pairs, packet(instfields, {{1, 1, 1}, {1, 2, 1}}));
    // The answer to the first batch is the text list of the second, so the order of the calls
    // matters. Text 1 gets 1 instance and then 2 more, 3 in all as in the single call.
    const QByteArray second =
        diyAverageScoresPacket(*m_c, m_all, first, pairs, packet(instfields, {{1, 1, 1}, {1, 1, 2}, {2, 2, 1}}));
    const auto both = rowsby(second, QStringLiteral("idcorpustexts"));
    QCOMPARE(both.value(QStringLiteral("1")).value(QStringLiteral("count_fullwindow")).toInt(), 3);
    QCOMPARE(both.value(QStringLiteral("1")).value(QStringLiteral("sum_ll")).toDouble(), 3 * s.ll);
}

void TestDIYCompare::scoreSlices()
{
    DataSet t;
    t.setData(scoreRangesPacket(*m_c, m_all));
    QCOMPARE(t.recordCount(), 10);
    // The previous row's six scores, in the order of the field names below. It holds nothing until
    // the first row has been read, hence the test on recNo(), which counts from 1.
    double last[6];
    for (t.first(); !t.eof(); t.next()) {
        QCOMPARE(t.fieldByName(QStringLiteral("cb_slice")).asInteger(), t.recNo());
        int i = 0;
        for (const char *f : {"tscore", "mi3score", "dicescore", "deltap", "deltaplr", "ll"}) {
            const double v = t.fieldByName(QLatin1String(f)).asFloat();
            if (t.recNo() > 1)
                QVERIFY2(v <= last[i], f); // slice 1 the highest
            last[i++] = v;
        }
    }
}

void TestDIYCompare::sentencePairs()
{
    // Two sentences of the corpus, the second numbered on from the first.
    const CorpusSentence &a = m_c->sentences()[3], &b = m_c->sentences()[4];
    // One word per line, with an empty line between the sentences.
    const QString lines =
        a.words.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + b.words.join(QStringLiteral("\r\n"));
    DataSet t;
    t.setData(sentencePairsPacket(*m_c, m_all, QStringLiteral("s"), 7, false, false, lines));
    QVERIFY(t.recordCount() > 0);
    QSet<int> sentences;
    for (t.first(); !t.eof(); t.next()) {
        const int n = t.fieldByName(QStringLiteral("sentencenum")).asInteger();
        const int w1 = t.fieldByName(QStringLiteral("word1num")).asInteger();
        const int w2 = t.fieldByName(QStringLiteral("word2num")).asInteger();
        sentences.insert(n);
        // The second word always follows the first by 1 to 4 places, the same window as in
        // together().
        QVERIFY(w2 > w1 && w2 - w1 <= 4);
        // Numbering starts at the 7 passed in, and another number is looked up in the second
        // sentence. Word numbers start at 1, hence the - 1 on the index.
        const CorpusSentence &s = n == 7 ? a : b;
        QCOMPARE(t.fieldByName(QStringLiteral("word1str")).asString(), s.words[w1 - 1]);
        QCOMPARE(t.fieldByName(QStringLiteral("word2str")).asString(), s.words[w2 - 1]);
    }
    QVERIFY(sentences.contains(7));
    // The one empty line moves the number on once, from 7 to 8, so 9 must not occur.
    QVERIFY(!sentences.contains(9));

    // A sentence cut in two batches with 8 lines carried over gives the pairs of one batch.
    QStringList words;
    // The six sentences are joined without empty lines between them, so they count as one long
    // sentence and the cut falls inside it.
    for (int i = 0; i < 6; ++i)
        words << m_c->sentences()[i].words;
    // Collects pairs as "word1num:word2num". An empty packet means no pairs. A key already in the
    // set fails the test, so pairs inside the overlap must not be sent twice. The check returns
    // from the lambda only; the slot itself runs on.
    auto pairsof = [](const QByteArray &p, QSet<QString> &into) {
        DataSet rows;
        if (p.isEmpty())
            return;
        rows.setData(p);
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString key = rows.fieldByName(QStringLiteral("word1num")).asString() + u':' +
                                rows.fieldByName(QStringLiteral("word2num")).asString();
            QVERIFY2(!into.contains(key), qPrintable(key));
            into.insert(key);
        }
    };
    QSet<QString> whole, cut;
    pairsof(
        sentencePairsPacket(*m_c, m_all, QStringLiteral("whole"), 1, false, false, words.join(QStringLiteral("\r\n"))),
        whole);
    const int at = int(words.size()) / 2;
    // The last flag says that the sentence goes on in a later batch; the flag before it, set in
    // the next call, says that the batch continues an earlier one.
    pairsof(sentencePairsPacket(*m_c, m_all, QStringLiteral("cut"), 1, false, true,
                                words.mid(0, at).join(QStringLiteral("\r\n"))),
            cut);
    // The batch starts again 8 words before the cut, so there must be at least 8 words before it.
    // With a cut after word 30 it begins at word 23. Pairs across the cut, such as 30 and 31, can
    // be found only here.
    pairsof(sentencePairsPacket(*m_c, m_all, QStringLiteral("cut"), 1, true, false,
                                words.mid(at - 8).join(QStringLiteral("\r\n"))),
            cut);
    // Both batches filled one set, so equality shows that no pair is lost at the cut, none is
    // added, and word numbers run on from the first batch.
    QCOMPARE(cut, whole);
}

void TestDIYCompare::clusters()
{
    const CorpusSentence &s = m_c->sentences()[3];
    const QString phrase = s.words.mid(0, 2).join(u' ');
    // Counts the phrase at neighbouring places within one sentence. The bound i + 1 also passes
    // over sentences with fewer than two words.
    int expected = 0;
    for (const CorpusSentence &x : m_c->sentences())
        for (int i = 0; i + 1 < x.words.size(); ++i)
            expected += x.words[i] == s.words[0] && x.words[i + 1] == s.words[1];
    const QByteArray in = packet({{QStringLiteral("clusterstring"), FieldType::String, 255},
                                  {QStringLiteral("cluster_length"), FieldType::Int32},
                                  {QStringLiteral("cluster_freq"), FieldType::Int32}},
                                 {{phrase, 2, 4}});
    const auto rows = rowsby(matchedClustersPacket(*m_c, m_all, 0, 2000, in), QStringLiteral("clusterstring"));
    const QVariantMap r = rows.value(phrase);
    QCOMPARE(r.value(QStringLiteral("cluster_freq")).toInt(), 4);
    // 4 in the 2000 words passed in is 4 * 1000000 / 2000 = 2000 per million.
    QCOMPARE(r.value(QStringLiteral("study_per_million")).toDouble(), 2000.0);
    QCOMPARE(r.value(QStringLiteral("ref_freq")).toInt(), expected);
    // The phrase was taken from the corpus itself, so at least one text must contain it.
    QVERIFY(r.value(QStringLiteral("ref_text_count")).toInt() >= 1);
}

// No application object is created: the slots make direct calls and wait for no events.
QTEST_APPLESS_MAIN(TestDIYCompare)
#include "tst_diycompare.moc"
