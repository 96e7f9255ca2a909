// The widget-free rules of the result tables: the keyword merge, the plot's buckets and colour
// chains, the sentence MWU scores and the norms table's running sums.

#include "resulttablerules.h"
#include "sentencemwu.h"

#include <QTest>

using namespace kv::results;

namespace {

// The merge's order as letters: W for a word, U for a unit.
QString mergeorder(const QList<double> &words, const QList<double> &units)
{
    QString order;
    qsizetype w = 0, u = 0;
    while (w < words.size() || u < units.size()) {
        const bool wordsleft = w < words.size(), unitsleft = u < units.size();
        const bool word = takekeyword(wordsleft ? words[w] : -1, wordsleft, unitsleft ? units[u] : -1, unitsleft);
        if (word ? !wordsleft : !unitsleft)
            return order + u'!'; // would read past the end of a table
        order += word ? u'W' : u'U';
        ++(word ? w : u);
    }
    return order;
}

// Limits 10, 9, ... 1 for slices 1 to 10 in every measure: 11 is band 0, 5 band 6, 0.5 band 10.
SentenceThresholds steps()
{
    SentenceThresholds x;
    for (int i = 1; i <= 10; ++i)
        for (SliceLimits *l : {&x.tscore, &x.dicescore, &x.mi3score, &x.deltap, &x.deltaplr, &x.ll})
            (*l)[i] = float(11 - i);
    return x;
}

// Words "w1", "w2" ...; every measure `value`, written as QString::number writes it unless the
// LL text is given.
SentencePair pair(int sentence, int w1, int w2, double value, const QString &lltext = {})
{
    SentencePair p;
    p.sentencenum = sentence;
    p.word1num = w1;
    p.word2num = w2;
    p.tscore = p.dicescore = p.mi3score = p.deltap = p.deltaplr = p.ll = value;
    p.text = [=](SentenceText which) {
        switch (which) {
        case SentenceText::Word1:
            return QStringLiteral("w%1").arg(w1);
        case SentenceText::Word2:
            return QStringLiteral("w%1").arg(w2);
        case SentenceText::LL:
            if (!lltext.isEmpty())
                return lltext;
            break;
        default:
            break;
        }
        return QString::number(value);
    };
    return p;
}

} // namespace

class TestResultTableRules : public QObject {
    Q_OBJECT

private slots:
    void keywordmerge_data();
    void keywordmerge();
    void plotbuckets_data();
    void plotbuckets();
    void colourchains_data();
    void colourchains();
    void sentencebands_data();
    void sentencebands();
    void sentences();
    void percentagesroundhalftoeven();
    void pairdatahidden();
    void norms_data();
    void norms();
};

void TestResultTableRules::keywordmerge_data()
{
    QTest::addColumn<QList<double>>("words");
    QTest::addColumn<QList<double>>("units");
    QTest::addColumn<QString>("order");
    QTest::newRow("words all larger") << QList<double>{30, 20} << QList<double>{10, 5} << QStringLiteral("WWUU");
    QTest::newRow("equal rounded: unit first") << QList<double>{10.4} << QList<double>{9.6} << QStringLiteral("UW");
    QTest::newRow("halves to even") << QList<double>{2.5} << QList<double>{2.4} << QStringLiteral("UW");
    QTest::newRow("units negative after the words")
        << QList<double>{5} << QList<double>{-3, -4} << QStringLiteral("WUU");
    QTest::newRow("words negative, no units") << QList<double>{-2, -3} << QList<double>{} << QStringLiteral("WW");
    QTest::newRow("units only") << QList<double>{} << QList<double>{4, 3} << QStringLiteral("UU");
    QTest::newRow("interleaved") << QList<double>{50, 20, -5} << QList<double>{30, -10} << QStringLiteral("WUWWU");
}

void TestResultTableRules::keywordmerge()
{
    QFETCH(QList<double>, words);
    QFETCH(QList<double>, units);
    QFETCH(QString, order);
    QCOMPARE(mergeorder(words, units), order);
}

void TestResultTableRules::plotbuckets_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("buckets");
    QTest::addColumn<int>("bucket");
    QTest::newRow("first word") << qint64(0) << qint64(100) << 80 << 0;
    QTest::newRow("text's end: right border") << qint64(100) << qint64(100) << 80 << 80;
    QTest::newRow("just before the end") << qint64(99) << qint64(100) << 10 << 9;
    QTest::newRow("corpus position 350 of 400") << qint64(350) << qint64(400) << 80 << 70;
    QTest::newRow("past the end") << qint64(150) << qint64(100) << 10 << 10;
    QTest::newRow("before the start") << qint64(-4) << qint64(100) << 10 << 0;
    QTest::newRow("text without length") << qint64(3) << qint64(0) << 10 << 0;
    // Slices worked out by hand: with 100 buckets of a 100-word text, word k is in slice k.
    QTest::newRow("word 29 of 100, 100 buckets") << qint64(29) << qint64(100) << 100 << 29;
    QTest::newRow("word 57 of 100, 100 buckets") << qint64(57) << qint64(100) << 100 << 57;
    QTest::newRow("word 58 of 100, 100 buckets") << qint64(58) << qint64(100) << 100 << 58;
    // 20 slices of 30 words are 1.5 words wide: word 7 is in [6, 7.5), slice 4; word 6 opens it.
    QTest::newRow("word 7 of 30, 20 buckets") << qint64(7) << qint64(30) << 20 << 4;
    QTest::newRow("word 6 of 30, 20 buckets") << qint64(6) << qint64(30) << 20 << 4;
    QTest::newRow("word 5 of 30, 20 buckets") << qint64(5) << qint64(30) << 20 << 3;
    // A corpus of a billion words in 100 slices of ten million.
    QTest::newRow("last word but one of a billion") << qint64(999999999) << qint64(1000000000) << 100 << 99;
    QTest::newRow("word 290,000,000 of a billion") << qint64(290000000) << qint64(1000000000) << 100 << 29;
}

void TestResultTableRules::plotbuckets()
{
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(int, buckets);
    QFETCH(int, bucket);
    QCOMPARE(plotbucket(position, length, buckets), bucket);
}

void TestResultTableRules::colourchains_data()
{
    QTest::addColumn<bool>("blue");
    QTest::addColumn<QList<qint32>>("steps"); // the colour after 1, 2, ... hits
    QTest::newRow("light blue to black") << true << QList<qint32>{0xF5F0E1, 0xF5D8CA, 0xF0CAA6, 0xFF0000,
                                                                  0x800000, 0x000000, 0x000000};
    QTest::newRow("silver to black") << false << QList<qint32>{0xC0C0C0, 0xA4A0A0, 0x000000, 0x000000};
}

void TestResultTableRules::colourchains()
{
    QFETCH(bool, blue);
    QFETCH(QList<qint32>, steps);
    const qint32 window = 0xFFFFFF;
    qint32 c = window;
    for (qsizetype hit = 0; hit < steps.size(); ++hit) {
        c = nexthighlightcolour(c, blue, window);
        QCOMPARE(QString::number(c, 16), QString::number(steps[hit], 16));
    }
    // A colour off the chain stays.
    QCOMPARE(nexthighlightcolour(0x123456, blue, window), 0x123456);
}

void TestResultTableRules::sentencebands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("band");
    QTest::newRow("above slice 1") << 11.0 << 0;
    QTest::newRow("at slice 1's limit") << 10.0 << 1;
    QTest::newRow("middle") << 5.0 << 6;
    QTest::newRow("above no limit") << 0.5 << 10;
}

void TestResultTableRules::sentencebands()
{
    QFETCH(double, value);
    QFETCH(int, band);
    QCOMPARE(thresholdband(value, steps().ll), band);
}

void TestResultTableRules::sentences()
{
    SentenceMWUScorer scorer(steps());
    // Sentence 1, strong: every pair above every slice-1 limit.
    scorer.add(pair(1, 1, 2, 11));
    scorer.add(pair(1, 2, 1, 11));
    // Sentence 2, weak: every pair below every limit.
    scorer.add(pair(2, 1, 2, 0.5));
    scorer.add(pair(2, 2, 1, 0.5));
    // Sentence 3, mixed: word 1 strong in T, D, M and P, no Delta P LR, LL in the middle; word 3
    // has no evidence; the pair 1-3 is further apart.
    SentencePair mixed = pair(3, 1, 3, 11, QStringLiteral("5"));
    mixed.deltaplr = 0.5;
    mixed.ll = 5;
    scorer.add(mixed);
    scorer.add(pair(3, 3, 1, 0.5));
    scorer.finish();

    const QList<SentenceScoreRow> &rows = scorer.rows();
    QCOMPARE(rows.size(), 3);

    QCOMPARE(rows[0].sentencenum, 1);
    QCOMPARE(rows[0].score, 10.0);
    QCOMPARE(rows[0].mipercent, 100);
    QCOMPARE(rows[0].deltappercent, 100);
    QCOMPARE(rows[0].llpercent, 100);
    QCOMPARE(rows[0].shaded,
             QStringLiteral("<FONT bgcolor=\"#FFFFFF\">w1 </FONT><FONT bgcolor=\"#FFFFFF\">w2 </FONT>"));
    QCOMPARE(rows[0].midata, QStringLiteral("10.00\tw1 | w2\t11\t11\t11\r\n"));
    QCOMPARE(rows[0].deltapdata, QStringLiteral("10.00\tw1 * w2\t11\r\n"));
    QCOMPARE(rows[0].lldata, QStringLiteral("10.00\tw1 w2\t11\r\n"));

    QCOMPARE(rows[1].score, 0.0);
    QCOMPARE(rows[1].mipercent, 0);
    QCOMPARE(rows[1].deltappercent, 0);
    QCOMPARE(rows[1].llpercent, 0);
    QCOMPARE(rows[1].shaded,
             QStringLiteral("<FONT bgcolor=\"#B9B9B9\">w1 </FONT><FONT bgcolor=\"#B9B9B9\">w2 </FONT>"));
    QVERIFY(rows[1].midata.isEmpty() && rows[1].deltapdata.isEmpty() && rows[1].lldata.isEmpty());

    // Word 1: bands T, D, M 0, R 10, L 6; word 3: all 10. Means over w = 2: 5, 5, 5, 10, 8.
    QCOMPARE(rows[2].score, 10 - (5 + 5 + 5 + 10 + 8) / 5.0);
    QCOMPARE(rows[2].mipercent, 50);
    QCOMPARE(rows[2].deltappercent, 0);
    QCOMPARE(rows[2].llpercent, 50);
    // RR 255 - 70, GG 255, BB 255 - 42.
    QCOMPARE(rows[2].shaded,
             QStringLiteral("<FONT bgcolor=\"#B9FFD5\">w1 </FONT><FONT bgcolor=\"#B9B9B9\">w3 </FONT>"));
    QCOMPARE(rows[2].midata, QStringLiteral("10.00\tw1 | w3\t11\t11\t11\r\n"));
    QVERIFY(rows[2].deltapdata.isEmpty());
    QCOMPARE(rows[2].lldata, QStringLiteral("4.00\tw1 .. w3\t5\r\n"));
}

void TestResultTableRules::percentagesroundhalftoeven()
{
    // Eight words, three of them without evidence: 62.5 % shows as 62.
    SentenceMWUScorer scorer(steps());
    for (int word = 1; word <= 8; ++word)
        scorer.add(pair(1, word, word == 8 ? 7 : word + 1, word <= 3 ? 0.5 : 11));
    scorer.finish();
    QCOMPARE(scorer.rows().size(), 1);
    QCOMPARE(scorer.rows()[0].mipercent, 62);
}

void TestResultTableRules::pairdatahidden()
{
    const QString cell = QStringLiteral("<A href=\"1\">50</A>10.00\tw1 | w2\t11\t11\t11\r\n");
    QCOMPARE(sentencelinkshown(cell), QStringLiteral("<A href=\"1\">50</A>"));
    QCOMPARE(sentencelinkdata(cell), QStringLiteral("10.00\tw1 | w2\t11\t11\t11\r\n"));
    QCOMPARE(sentencelinkshown(QStringLiteral("plain")), QStringLiteral("plain"));
    QCOMPARE(sentencelinkdata(QStringLiteral("plain")), QString());
}

void TestResultTableRules::norms_data()
{
    QTest::addColumn<QList<int>>("proportions"); // of the list's ordinary items, kind 1; -1: unknown
    QTest::addColumn<int>("closingkind");
    QTest::addColumn<int>("proportion");
    QTest::addColumn<qint64>("freq");
    QTest::addColumn<bool>("known");
    // Frequencies are the proportions times ten, of a corpus of 1000.
    QTest::newRow("none of the items above") << QList<int>{10, 20, 30} << 0 << 40 << qint64(400) << true;
    QTest::newRow("neither the second nor the third") << QList<int>{10, 20, 30} << 6 << 50 << qint64(500) << true;
    QTest::newRow("an item the corpus lacks") << QList<int>{10, -1, 30} << 0 << 0 << qint64(0) << false;
    QTest::newRow("unknown first item, second and third known")
        << QList<int>{-1, 20, 30} << 6 << 50 << qint64(500) << true;
}

void TestResultTableRules::norms()
{
    QFETCH(QList<int>, proportions);
    QFETCH(int, closingkind);
    QFETCH(int, proportion);
    QFETCH(qint64, freq);
    QFETCH(bool, known);
    FeatureNormsList list;
    for (qsizetype i = 0; i < proportions.size(); ++i) {
        const int p = proportions[i];
        const FeatureNorm item = list.row(int(i) + 1, 1, int(i) + 1, p < 0 ? 0 : p * 10, p, 1000);
        QCOMPARE(item.known, p >= 0);
    }
    const FeatureNorm closing = list.row(0, closingkind, int(proportions.size()) + 1, 0, 0, 1000);
    QCOMPARE(closing.known, known);
    if (known) {
        QCOMPARE(closing.proportion, proportion);
        QCOMPARE(closing.freq, freq);
    }
}

QTEST_APPLESS_MAIN(TestResultTableRules)
#include "tst_resulttablerules.moc"
