// DIY collocations, line scores, set bonding and the search-term summary. Expected values are
// worked out here from the pair and instance tables' rows, by walking every row; the Brown case
// skips without the Brown texts (bench/brown_to_text.py; KOVAREN_BROWN_TEXT_DIR names the folder).

#include "diybondingcheck.h"
#include "diybrowntexts.h"
#include "diycollocations.h"
#include "diycorpusbuilder.h"
#include "diysetbonding.h"
#include "diytablechecks.h"
#include "diytestcorpus.h"

#include <QDir>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

using kv::dataset::DataSet;
using kv::diy::DIYCollocationRow;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// The rows of a node straight from the pair table: its pairs as first id in table order, then as
// second id with the positions turned round; the scores from their definitions.
std::vector<DIYCollocationRow> bruteforce(Corpus &c, qint32 node, qint64 f1)
{
    // Each list holds one column in table order, so index i means the same pair row in all of
    // them; the loops below rely on that.
    const std::vector<qint32> id1 = ints(c.pairs, "lex_id1"), id2 = ints(c.pairs, "lex_id2"),
                              pid = ints(c.pairs, "pair_id");
    const QStringList form1 = strings(c.pairs, "lex_form1"), form2 = strings(c.pairs, "lex_form2");
    // fr[0] to fr[3] hold L4 to L1 and fr[4] to fr[7] hold R1 to R4, the place of the second word
    // seen from the first. The fields are numbered from 1, so freq5 lands in fr[4].
    std::array<std::vector<qint32>, 8> fr;
    for (int k = 0; k < 8; ++k)
        fr[std::size_t(k)] = ints(c.pairs, u"freq%1"_s.arg(k + 1).toLatin1().constData());
    const QStringList wform = strings(c.words, "lex_form");
    const std::vector<qint32> wid = ints(c.words, "lex_id"), wfreq = ints(c.words, "lex_freq");
    // The class is read in the store's natural order and later picked with the same index as wid
    // and wfreq, so the three lists must keep the same row order.
    std::vector<qint32> wclass;
    for (kv::dataset::RowId r : c.words.store()->natural)
        wclass.push_back(
            c.words.store()->columns[std::size_t(c.words.store()->fieldIndex(u"lex_class"))]->value(r).toInt());
    const double N = double(c.tokens);

    // N1 adds up all eight slots of every pair row that holds the node, including the pairs seen
    // once that get no row of their own below.
    double N1 = 0;
    bool repeated = false;
    for (std::size_t i = 0; i < id1.size(); ++i) {
        double t = 0;
        for (int k = 0; k < 8; ++k)
            t += fr[std::size_t(k)][i];
        // The two sides are tested separately, so a pair of the node with itself is added twice,
        // just as it is walked twice when the rows are made.
        for (int side = 0; side < 2; ++side)
            if ((side == 0 ? id1[i] : id2[i]) == node) {
                N1 += t;
                repeated = repeated || t > 1;
            }
    }
    std::vector<DIYCollocationRow> out;
    // Without one pair seen at least twice there is nothing to list, which also covers a node that
    // has no pairs.
    if (!repeated)
        return out;
    // N2 is the rest of the corpus. N1 counts slots rather than tokens and may be larger than N,
    // hence the check on N2 before the likelihood is worked out.
    const double N2 = N - N1;
    // Compares the rate O1 / n1 near the node with O2 / n2 elsewhere. On false, value and level
    // stay untouched and the caller leaves both scores empty.
    auto ll = [](double O1, double O2, double n1, double n2, double &value, int &level) {
        // The test is strict, so equal rates still count and give a value of 0 with level 0.
        if (O2 / n2 > O1 / n1)
            return false;
        // E is the pooled rate. With O1 5, n1 10, O2 5, n2 90 it is 0.1, the value is 2 (5 ln 5 +
        // 5 ln (5/9)) = 10.22, and taking off ln 100 leaves 5.61, which is level 1.
        const double E = (O1 + O2) / (n1 + n2);
        // A count of 0 has to drop its term, since 0 times the logarithm of 0 is not a number and
        // would spoil the sum.
        value = 2 * ((O1 >= 1 ? O1 * std::log(O1 / (n1 * E)) : 0) + (O2 >= 1 ? O2 * std::log(O2 / (n2 * E)) : 0));
        const double bic = value - std::log(n1 + n2);
        // The bounds belong to the higher level: exactly 2, 6 and 10 give levels 1, 2 and 3.
        level = bic >= 10 ? 3 : bic >= 6 ? 2 : bic >= 2 ? 1 : 0;
        return true;
    };
    // The collocate's share of the places with the node, less its share of the places without it,
    // never below 0. O 3, a 5, b 1 and N 108 give 3/8 - 1/100 = 0.365.
    auto deltap = [N](double O, double a, double b) { return std::max(0.0, O / (O + a) - b / (N - (O + a))); };
    // The order of the two passes is part of the expected result: comparerows goes by index, and
    // scoreof takes the first row of a collocate.
    for (int side = 0; side < 2; ++side)
        for (std::size_t i = 0; i < id1.size(); ++i) {
            if ((side == 0 ? id1[i] : id2[i]) != node)
                continue;
            DIYCollocationRow r;
            // Seen from the second word, R1 becomes L1 and L4 becomes R4, so slot k is read from 7
            // - k: a count of 2 in freq5 ends up in freq[3].
            for (int k = 0; k < 8; ++k)
                r.freq[std::size_t(k)] = fr[std::size_t(side == 0 ? k : 7 - k)][i];
            // A pair seen once gets no row, though it has already been counted in N1.
            if (r.total() <= 1)
                continue;
            r.node_form = side == 0 ? form1[qsizetype(i)] : form2[qsizetype(i)];
            r.col_form = side == 0 ? form2[qsizetype(i)] : form1[qsizetype(i)];
            // The collocate is looked up by its form, and the first word row with that form
            // supplies id, frequency and class. Two pair rows with the same collocate form
            // therefore share a col_id and differ in pair_id.
            const qsizetype w = wform.indexOf(r.col_form);
            if (w < 0)
                continue;
            r.pair_id = pid[i];
            r.col_id = wid[std::size_t(w)];
            r.col_freq = wfreq[std::size_t(w)];
            r.collexclass = quint8(wclass[std::size_t(w)]);
            const double f2 = r.col_freq;
            // The slots fall into four groups: L4 to L2, L1, R1, and R2 to R4. Each group gets its
            // own likelihood and evidence level.
            const std::array<double, 4> groups{double(r.freq[0] + r.freq[1] + r.freq[2]), double(r.freq[3]),
                                               double(r.freq[4]), double(r.freq[5] + r.freq[6] + r.freq[7])};
            for (std::size_t g = 0; g < 4; ++g) {
                double value = 0;
                int level = 0;
                // The collocate cannot be in the group more often than it is in the corpus, and
                // both sample sizes are divisors. When a check fails, the likelihood and its level
                // stay empty together, which is not the same as 0.
                if (f2 - groups[g] >= 0 && N1 > 0 && N2 > 0 && ll(groups[g], f2 - groups[g], N1, N2, value, level)) {
                    r.ll[g] = value;
                    r.bayes[g] = quint8(level);
                }
            }
            // O counts the two words together, a the node without the collocate, b the collocate
            // without the node. One node can meet a collocate in two slots: a single "the kilo1
            // the" gives O 2 against f1 1, so a is -1 and the scores in the block below stay
            // empty.
            const double O = double(r.total()), a = double(f1) - O, b = f2 - O;
            if (a >= 0 && b >= 0) {
                r.t_score = std::max(0.0, (O - a * b / N) / std::sqrt(O));
                r.mi3_score = std::max(0.0, std::log2(O * O * O * N / ((O + a) * (O + b))));
                // With a and b both 0 the division has no result, so the Dice score stays empty
                // while the others are set.
                if (a + b > 0)
                    r.dice_score = std::max(0.0, 2 * O / (a + b));
                r.delta_p = deltap(O, a, b);
            }
            // The directed scores count one side of the node only and have their own checks, so
            // they can be present where the overall ones are not: "the kilo1 the" has O 2 but OL 1
            // and OR 1. A side with no hits gives 0, not an empty score.
            const double OL = groups[0] + groups[1], OR = groups[2] + groups[3];
            if (double(f1) - OL >= 0 && f2 - OL >= 0)
                r.delta_p_LR = deltap(OL, double(f1) - OL, f2 - OL);
            if (double(f1) - OR >= 0 && f2 - OR >= 0)
                r.delta_p_RL = deltap(OR, double(f1) - OR, f2 - OR);
            out.push_back(r);
        }
    return out;
}

// Two empty scores are equal, and an empty one never equals 0. The tolerance is relative for
// expected values above 1 and a fixed 1e-9 below that, so that tiny scores are not held to a
// needlessly small margin.
bool same(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) <= 1e-9 * std::max(1.0, std::abs(*b)));
}

// Rows are compared by position, so a wrong order fails too. A failed check leaves only this
// helper; callers have to ask QTest::currentTestFailed() before they go on.
void comparerows(const std::vector<DIYCollocationRow> &got, const std::vector<DIYCollocationRow> &want)
{
    QCOMPARE(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const DIYCollocationRow &g = got[i], &w = want[i];
        const QByteArray where = w.col_form.toUtf8();
        QVERIFY2(g.node_form == w.node_form && g.col_form == w.col_form, where);
        QVERIFY2(g.col_id == w.col_id && g.col_freq == w.col_freq && g.pair_id == w.pair_id, where);
        QVERIFY2(g.freq == w.freq, where);
        QVERIFY2(g.collexclass == w.collexclass, where);
        QVERIFY2(g.bayes == w.bayes, where);
        for (std::size_t k = 0; k < 4; ++k)
            QVERIFY2(same(g.ll[k], w.ll[k]), where);
        QVERIFY2(same(g.t_score, w.t_score) && same(g.mi3_score, w.mi3_score) && same(g.dice_score, w.dice_score),
                 where);
        QVERIFY2(same(g.delta_p, w.delta_p) && same(g.delta_p_LR, w.delta_p_LR) && same(g.delta_p_RL, w.delta_p_RL),
                 where);
    }
}

// Each instance's eight neighbours in its sentence, straight from the instance rows.
std::vector<std::array<qint32, 8>> windowsof(Corpus &c, qint32 node)
{
    const std::vector<qint32> lex = ints(c.instances, "lex_id"), text = ints(c.instances, "textid"),
                              sent = ints(c.instances, "sentenceid"), num = ints(c.instances, "word_number");
    // The sentence is part of the key, so a neighbour across a sentence border is simply not
    // found.
    std::map<std::tuple<int, int, int>, qint32> at;
    for (std::size_t i = 0; i < lex.size(); ++i)
        at.emplace(std::tuple{text[i], sent[i], num[i]}, lex[i]);
    std::vector<std::array<qint32, 8>> out;
    for (std::size_t i = 0; i < lex.size(); ++i) {
        if (lex[i] != node)
            continue;
        // Slots without a neighbour keep 0, which the bonding takes as empty.
        std::array<qint32, 8> w{};
        // Distances -4 to -1 go to slots 0 to 3 and 1 to 4 go to slots 4 to 7; 0 is the node
        // itself and has no slot.
        for (int d = -4; d <= 4; ++d)
            if (d != 0)
                if (const auto it = at.find({text[i], sent[i], num[i] + d}); it != at.end())
                    w[std::size_t(d < 0 ? 4 + d : 3 + d)] = it->second;
        out.push_back(w);
    }
    return out;
}

// A line's three scores from the rule: the first row of a collocate, its evidence in the slot's
// group, weight 3 next to the node and 1 further out.
kv::diy::DIYLineScore scoreof(const std::vector<DIYCollocationRow> &rows, const std::array<qint32, 8> &w)
{
    // Both arrays are indexed by slot, L4 first; group gives the index into ll and bayes that the
    // slot falls under.
    const int weight[] = {1, 1, 1, 3, 3, 1, 1, 1};
    const int group[] = {0, 0, 0, 1, 2, 3, 3, 3};
    double left = 0, right = 0;
    kv::diy::DIYLineScore s;
    for (int slot = 0; slot < 8; ++slot) {
        // Only the first row with this id is looked at, even if a later row of the same collocate
        // has stronger evidence.
        const auto it = std::find_if(rows.cbegin(), rows.cend(),
                                     [&](const DIYCollocationRow &r) { return r.col_id == w[std::size_t(slot)]; });
        // A slot adds nothing and sets no mask bit if its word has no row, the group has no score,
        // or the level is 0.
        if (it == rows.cend() || !it->bayes[std::size_t(group[slot])] || *it->bayes[std::size_t(group[slot])] == 0)
            continue;
        (slot < 4 ? left : right) += weight[slot] * std::cbrt(*it->ll[std::size_t(group[slot])]);
        // Bit 0 stands for L4 and bit 7 for R4.
        s.mask |= 1 << slot;
    }
    // The total is rounded from the unrounded sum, so it need not equal left plus right: sides of
    // 1.4 and 1.4 give 1 and 1 but a total of 3. A lone L1 collocate with a likelihood of 27
    // scores 3 * 3 / 3 = 3.
    s.total = qint32(std::nearbyint((left + right) / 3));
    s.left = qint32(std::nearbyint(left / 3));
    s.right = qint32(std::nearbyint(right / 3));
    return s;
}

// The small corpus the edge cases are read from: "node" and its neighbours, "papa" and "quebec"
// only ever together, and "the" common everywhere but next to "node".
QStringList smallcorpus()
{
    // One sentence a paragraph, so that no pair crosses a sentence.
    QStringList t;
    // "zulu" only follows the node, "alpha" only precedes it, "bravo" and "charlie" stand once on
    // each side, and "once" is there for the pair that is too rare.
    t << u"node zulu.|node zulu.|alpha node.|alpha node.|bravo node charlie.|charlie node bravo.|node once.|"
         u"node the.|node the."_s.split(u'|')
             .join(u"\n\n"_s);
    // The doubled "yankee" makes a pair of a word with itself and puts "xray" in two slots of one
    // sentence.
    t << u"papa quebec.|papa quebec.|papa quebec.|xray yankee yankee."_s.split(u'|').join(u"\n\n"_s);
    QStringList filler;
    // Thirty sentences add 60 "the" away from the node against 2 beside it, and "the" on both
    // sides of each kilo word makes O larger than that word's frequency.
    for (int i = 0; i < 30; ++i)
        filler << u"the kilo%1 the."_s.arg(i % 4);
    t << filler.join(u"\n\n"_s);
    return t;
}

// Gives the first row of that form, or null if there is none. The pointer refers into the vector,
// so the rows must outlive it.
const DIYCollocationRow *rowof(const std::vector<DIYCollocationRow> &rows, const QString &col)
{
    for (const DIYCollocationRow &r : rows)
        if (r.col_form == col)
            return &r;
    return nullptr;
}

} // namespace

using Windows = std::vector<std::array<qint32, 8>>;
using Bondings = std::vector<kv::diy::DIYBonding>;
// The declarations let both types travel through the test data columns. The aliases are needed
// because the comma in the array type would split the macro's argument.
Q_DECLARE_METATYPE(Windows)
Q_DECLARE_METATYPE(Bondings)

class TestDiyCollocations : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then runs its partner once for each row.
    // Tests that need the small corpus build their own, so that a test which edits the tables
    // cannot disturb another.
    void roundhalfeven_data();
    void roundhalfeven();
    void llbayesscore_data();
    void llbayesscore();
    void associationscores();
    void smallcorpusrows_data();
    void smallcorpusrows();
    void edgecases();
    void resultstable();
    void pairindexfollowsthetables();
    void setbonding_data();
    void setbonding();
    void searchtermsummary_data();
    void searchtermsummary();
    void brownjury();
};

void TestDiyCollocations::roundhalfeven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("7.5") << 7.5 << qint64(8);
    QTest::newRow("12.5") << 12.5 << qint64(12);
    QTest::newRow("2.49") << 2.49 << qint64(2);
    QTest::newRow("2.51") << 2.51 << qint64(3);
    // The result is an integer, so rounding up from -0.5 gives a plain 0.
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
}

void TestDiyCollocations::roundhalfeven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(kv::diy::roundhalfeven(value), rounded);
}

void TestDiyCollocations::llbayesscore_data()
{
    QTest::addColumn<qint64>("O1");
    QTest::addColumn<qint64>("O2");
    QTest::addColumn<qint64>("N1");
    QTest::addColumn<qint64>("N2");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("ll");
    QTest::addColumn<int>("level");
    // E = 10 / 1000; only the first term counts.
    QTest::newRow("all near the node") << qint64(10) << qint64(0) << qint64(100) << qint64(900) << true
                                       << 2 * 10 * std::log(10.0) << 3;
    QTest::newRow("same rate") << qint64(1) << qint64(1) << qint64(10) << qint64(10) << true << 0.0 << 0;
    // A rate of 0.1 near the node against 0.5 elsewhere is turned down, and the likelihood and
    // level given here are then not compared.
    QTest::newRow("rarer near the node") << qint64(1) << qint64(5) << qint64(10) << qint64(10) << false << 0.0 << 0;
    QTest::newRow("never near the node") << qint64(0) << qint64(4) << qint64(10) << qint64(90) << false << 0.0 << 0;
    // E = 4 / 40: 2 (3 ln 3 + 1 ln (1/3)) = 4 ln 3 = 4.394, BIC 0.705.
    QTest::newRow("weak") << qint64(3) << qint64(1) << qint64(10) << qint64(30) << true << 4 * std::log(3.0) << 0;
    // E = 6 / 20: 2 (6 ln 2) = 8.318, BIC 5.32: some evidence.
    QTest::newRow("some") << qint64(6) << qint64(0) << qint64(10) << qint64(10) << true << 12 * std::log(2.0) << 1;
    // E = 10 / 20: 2 (10 ln 2) = 13.86, BIC 10.87.
    QTest::newRow("very strong") << qint64(10) << qint64(0) << qint64(10) << qint64(10) << true << 20 * std::log(2.0)
                                 << 3;
    // E = 8 / 20: 2 (8 ln 2) = 11.09, BIC 8.09.
    QTest::newRow("strong") << qint64(8) << qint64(0) << qint64(10) << qint64(10) << true << 16 * std::log(2.0) << 2;
}

void TestDiyCollocations::llbayesscore()
{
    QFETCH(qint64, O1);
    QFETCH(qint64, O2);
    QFETCH(qint64, N1);
    QFETCH(qint64, N2);
    QFETCH(bool, ok);
    QFETCH(double, ll);
    QFETCH(int, level);
    const kv::diy::LLBayesScore s = kv::diy::llbayesscore(O1, O2, N1, N2);
    QCOMPARE(s.ok, ok);
    if (ok) {
        QVERIFY2(std::abs(s.ll - ll) < 1e-9, qPrintable(QString::number(s.ll)));
        QCOMPARE(s.level, level);
    }
}

void TestDiyCollocations::associationscores()
{
    using namespace kv::diy;
    // O 4, a 6, b 2, N 100.
    QCOMPARE(*computetscore(4, 6, 2, 100), (4 - 12.0 / 100) / 2);
    // The cube of O times N over the product of both full frequencies: 6400 / 60.
    QCOMPARE(*computemi3score(4, 6, 2, 100), std::log2(64.0 * 100 / (10 * 6)));
    QCOMPARE(*computedicescore(4, 6, 2), 1.0);
    QCOMPARE(*deltapscore(4, 6, 2, 100), 0.4 - 2.0 / 90);
    // Negative values are kept as 0; impossible ones are left out.
    QCOMPARE(*computetscore(1, 50, 50, 100), 0.0);
    // 1/100 less 50/900 is below 0.
    QCOMPARE(*deltapscore(1, 99, 50, 1000), 0.0);
    // Each of these would divide by zero: a + b is 0, the root of O is 0, O + a is 0, and in the
    // last one N - (O + a) is 0.
    QVERIFY(!computedicescore(3, 0, 0));
    QVERIFY(!computetscore(0, 1, 1, 10));
    QVERIFY(!deltapscore(0, 0, 1, 10));
    QVERIFY(!deltapscore(4, 6, 2, 10));
}

void TestDiyCollocations::smallcorpusrows_data()
{
    QTest::addColumn<QString>("node");
    for (const char *n : {"node", "papa", "quebec", "the", "alpha", "yankee", "once", "kilo1"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestDiyCollocations::smallcorpusrows()
{
    QFETCH(QString, node);
    Corpus c(smallcorpus());
    kv::diy::DIYPairIndex index(c.pairs, c.words);
    const qint32 id = c.idof(node);
    QVERIFY(id > 0);
    for (bool llonly : {false, true}) {
        std::vector<DIYCollocationRow> want = bruteforce(c, id, c.freqof(node));
        // With llonly set, the frequencies, likelihoods and levels must still be there, and the
        // other six scores must be empty rather than 0.
        if (llonly)
            for (DIYCollocationRow &r : want)
                r.t_score = r.mi3_score = r.dice_score = r.delta_p = r.delta_p_LR = r.delta_p_RL = std::nullopt;
        comparerows(kv::diy::computediycollocations(index, id, c.freqof(node), c.tokens, llonly), want);
        // Without this check the second pass would run on after a failure in the helper.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestDiyCollocations::edgecases()
{
    Corpus c(smallcorpus());
    kv::diy::DIYPairIndex index(c.pairs, c.words);
    const auto m = kv::diy::computediycollocations(index, c.idof(u"node"_s), c.freqof(u"node"_s), c.tokens, false);
    // Seen once: no row. Once on each side: a row, counted on both sides of the node.
    QVERIFY(!rowof(m, u"once"_s));
    const DIYCollocationRow *b = rowof(m, u"bravo"_s);
    QVERIFY(b);
    QCOMPARE(b->freq, (std::array<qint32, 8>{0, 0, 0, 1, 1, 0, 0, 0}));
    // "alpha node": the pair is ("alpha", "node") with "node" at R1 of "alpha"; for the node,
    // "alpha" is at L1.
    const DIYCollocationRow *a = rowof(m, u"alpha"_s);
    QVERIFY(a);
    QCOMPARE(a->node_form, u"node"_s);
    QCOMPARE(a->freq, (std::array<qint32, 8>{0, 0, 0, 2, 0, 0, 0, 0}));
    // Only ever to the right: nothing on the left, and no left Delta P.
    const DIYCollocationRow *z = rowof(m, u"zulu"_s);
    QVERIFY(z);
    // No left hits means a rate of 0 near the node, below the rate elsewhere, so the likelihood is
    // left out and not set to 0.
    QVERIFY(!z->ll[kv::diy::LeftGap] && !z->ll[kv::diy::LeftNoGap]);
    QVERIFY(!z->bayes[kv::diy::LeftGap] && !z->bayes[kv::diy::LeftNoGap]);
    QVERIFY(z->ll[kv::diy::RightNoGap]);
    // The score is present and holds 0; the fallback of -1 makes an empty one fail.
    QCOMPARE(z->delta_p_LR.value_or(-1), 0.0);
    // Relatively rarer near "node" than elsewhere: no evidence anywhere.
    const DIYCollocationRow *the = rowof(m, u"the"_s);
    QVERIFY(the);
    // Counting words, 2 of the node's 11 neighbours are "the", against 60 of the other 108 tokens.
    for (std::size_t g = 0; g < 4; ++g)
        QVERIFY(!the->ll[g] && !the->bayes[g]);
    // "papa" and "quebec" only ever together: no Dice score, the other scores are there.
    const auto p = kv::diy::computediycollocations(index, c.idof(u"papa"_s), c.freqof(u"papa"_s), c.tokens, false);
    const DIYCollocationRow *q = rowof(p, u"quebec"_s);
    QVERIFY(q);
    QCOMPARE(q->total(), 3);
    QCOMPARE(q->col_freq, 3);
    // All three occurrences are shared, so a and b are both 0 and Dice has no divisor.
    QVERIFY(!q->dice_score);
    QVERIFY(q->t_score && q->mi3_score && q->delta_p);
    // A node whose pairs all occur once has no rows.
    QVERIFY(kv::diy::computediycollocations(index, c.idof(u"once"_s), 1, c.tokens, false).empty());
    // Closing stops the computation.
    QVERIFY(kv::diy::computediycollocations(index, c.idof(u"node"_s), c.freqof(u"node"_s), c.tokens, false, [] {
                // A callback that returns true at once must lead to an empty result, not to a part
                // of the rows.
                return true;
            }).empty());
}

void TestDiyCollocations::resultstable()
{
    Corpus c(smallcorpus());
    kv::diy::DIYPairIndex index(c.pairs, c.words);
    const auto rows = kv::diy::computediycollocations(index, c.idof(u"node"_s), c.freqof(u"node"_s), c.tokens, false);
    // Makes sure that the comparisons below have something to work on.
    QVERIFY(rows.size() > 3);
    DataSet results(u"results"_s);
    results.fieldDefs() = kv::diy::diycollocationlayout();
    results.createDataSet();
    // An old row and an active old index go in first, to show that writing replaces the contents
    // and the indexes instead of adding to them.
    results.appendRecord({u"old"_s, u"old"_s, 1});
    results.addIndex(u"old"_s, u"col_form"_s);
    results.setIndexName(u"old"_s);
    kv::diy::writediycollocations(results, rows);
    QCOMPARE(results.recordCount(), int(rows.size()));
    QCOMPARE(results.indexName(), u"bycolid"_s);
    QCOMPARE(std::as_const(results).indexDefs().size(), 1);
    std::set<qint32> seen;
    for (const DIYCollocationRow &r : rows) {
        if (!seen.insert(r.col_id).second)
            continue; // a key search finds the first
        // The search needs the index on the collocate id, which the write has left active.
        QVERIFY(results.findKey({r.col_id}));
        QCOMPARE(results.fieldByName(u"col_form"_s).asString(), r.col_form);
        QCOMPARE(results.fieldByName(u"freq4"_s).asInteger(), r.freq[3]);
        // An empty score is stored as null, so that it can be told from a real 0.
        QCOMPARE(results.fieldByName(u"ll_right_nogap"_s).isNull(), !r.ll[kv::diy::RightNoGap]);
        QCOMPARE(results.fieldByName(u"bayes_left_gap"_s).isNull(), !r.bayes[kv::diy::LeftGap]);
        QCOMPARE(results.fieldByName(u"dice_score"_s).isNull(), !r.dice_score);
        if (r.t_score)
            QCOMPARE(results.fieldByName(u"t_score"_s).asFloat(), *r.t_score);
    }
}

void TestDiyCollocations::pairindexfollowsthetables()
{
    Corpus c(smallcorpus());
    kv::diy::DIYPairIndex index(c.pairs, c.words);
    QVERIFY(index.current(c.pairs, c.words));
    c.pairs.first();
    c.pairs.edit();
    c.pairs.fieldByName(u"freq5"_s).setInteger(9);
    c.pairs.post();
    // The index does not follow an edit by itself. It only reports that it is out of date, and a
    // new one has to be built.
    QVERIFY(!index.current(c.pairs, c.words));
    kv::diy::DIYPairIndex again(c.pairs, c.words);
    QVERIFY(again.current(c.pairs, c.words));
    c.words.last();
    c.words.deleteRecord();
    QVERIFY(!again.current(c.pairs, c.words));
    // A data set that was never opened gives an empty index, and the computation then returns no
    // rows instead of failing.
    DataSet closed;
    kv::diy::DIYPairIndex none(closed, closed);
    QVERIFY(none.byfirst(1).empty());
    QVERIFY(kv::diy::computediycollocations(none, 1, 5, 100, false).empty());
}

void TestDiyCollocations::setbonding_data()
{
    QTest::addColumn<Windows>("windows");
    // The three numbers of a bonding are the levels for both sides together, the left and the
    // right, one bonding for each line in the same order.
    QTest::addColumn<Bondings>("bonding");
    QTest::newRow("one line: levels 5, 4, 4") << Windows{{1, 2, 3, 4, 5, 6, 7, 8}} << Bondings{{0, 0, 0}};
    // Two of three share only L1: level 1 tells them apart on both counts and on the left.
    QTest::newRow("shared L1") << Windows{{0, 0, 0, 9, 1, 0, 0, 0}, {0, 0, 0, 9, 2, 0, 0, 0}, {0, 0, 0, 7, 3, 0, 0, 0}}
                               << Bondings{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}};
    // All three lines have 0 in the same seven slots; if 0 counted as a shared word, they would
    // look closely bonded.
    QTest::newRow("empty slots never shared")
        << Windows{{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 3, 0, 0, 0}}
        << Bondings{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Lines 1 and 2 share three slots, each shares L1 with line 3: both links tell the lines
    // apart at levels 3 and 2 and left links at level 2 alone; the higher level is taken.
    QTest::newRow("ties go up") << Windows{{5, 0, 0, 4, 6, 0, 0, 0}, {5, 0, 0, 4, 6, 0, 0, 0}, {0, 0, 0, 4, 1, 0, 0, 0}}
                                << Bondings{{1, 1, 1}, {1, 1, 1}, {0, 0, 0}};
}

void TestDiyCollocations::setbonding()
{
    QFETCH(Windows, windows);
    QFETCH(Bondings, bonding);
    const Bondings got = kv::diy::diysetbonding(windows);
    QCOMPARE(got.size(), bonding.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == bonding[i],
                 qPrintable(u"line %1: %2 %3 %4"_s.arg(i).arg(got[i].both).arg(got[i].left).arg(got[i].right)));
    // The checking function has to agree with the worked-out values as well, since the Brown case
    // uses it as its yardstick.
    QVERIFY(bondingof(windows) == bonding);
}

void TestDiyCollocations::searchtermsummary_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<qint32>>("texts");
    QTest::addColumn<qint64>("textcount");
    QTest::addColumn<QList<qint32>>("percent");
    QTest::addColumn<qint32>("range");
    QTest::addColumn<QString>("note");
    // Two of three lines are 67 %, one is 33 %, and 3 of 40 texts are 7.5 %, which rounds to the
    // even 8.
    QTest::newRow("3 of 40 texts") << QStringList{u"A"_s, u"A"_s, u"B"_s} << QList<qint32>{1, 2, 3} << qint64(40)
                                   << QList<qint32>{67, 33} << 8 << u"3-5 texts"_s;
    // 1 of 8 lines is 12.5 %, 7 of 8 87.5 %; an unknown category counts under the twelfth.
    QTest::newRow("halves to even") << QStringList{u"A"_s, u"Z"_s, u"A"_s, u"A"_s, u"A"_s, u"A"_s, u"A"_s, u"A"_s}
                                    << QList<qint32>{5, 5, 5, 5, 5, 5, 5, 5} << qint64(8)
                                    << QList<qint32>{88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12} << 12 << u"1 text"_s;
    QTest::newRow("two texts") << QStringList{u"B"_s, u"B"_s} << QList<qint32>{1, 2} << qint64(4)
                               << QList<qint32>{0, 100} << 50 << u"2 texts"_s;
    QTest::newRow("eleven texts") << QStringList(11, u"A"_s) << QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
                                  << qint64(11) << QList<qint32>{100} << 100 << u"More than 10 texts"_s;
    // Ten is still inside the 6-10 band, and a text count of 0 gives a range of 0 without a
    // division.
    QTest::newRow("ten texts") << QStringList(10, u"A"_s) << QList<qint32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << qint64(0)
                               << QList<qint32>{100} << 0 << u"6-10 texts"_s;
}

void TestDiyCollocations::searchtermsummary()
{
    QFETCH(QStringList, categories);
    QFETCH(QList<qint32>, texts);
    QFETCH(qint64, textcount);
    QFETCH(QList<qint32>, percent);
    QFETCH(qint32, range);
    QFETCH(QString, note);
    // Only the first two of the twelve names are filled in, so "Z" matches none of them.
    std::array<QString, 12> names{u"A"_s, u"B"_s};
    const std::vector<qint32> ids(texts.cbegin(), texts.cend());
    const kv::diy::DIYSearchTermSummary s = kv::diy::diysearchtermsummary(categories, ids, names, textcount);
    QCOMPARE(s.cb_freq, qint32(categories.size()));
    // The data rows list only the leading categories; the added places are 0, so every other
    // category must be 0 too.
    percent.resize(12);
    QCOMPARE(QList<qint32>(s.category.cbegin(), s.category.cend()), percent);
    QCOMPARE(s.text_range, range);
    QCOMPARE(s.text_range_note, note);
}

void TestDiyCollocations::brownjury()
{
    const QDir dir(brownFolder());
    // Sorting by name keeps the order of the texts the same on every run.
    const QStringList files = dir.entryList({u"*.txt"_s}, QDir::Files, QDir::Name);
    if (files.size() != 500)
        QSKIP("no Brown texts");
    QStringList bodies;
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bodies << QString::fromUtf8(file.readAll());
    }
    Corpus c(bodies);
    kv::diy::DIYPairIndex index(c.pairs, c.words);
    for (const QString &node : {u"jury"_s, u"said"_s}) {
        const qint32 id = c.idof(node);
        QVERIFY(id > 0);
        const auto rows = kv::diy::computediycollocations(index, id, c.freqof(node), c.tokens, false);
        comparerows(rows, bruteforce(c, id, c.freqof(node)));
        if (QTest::currentTestFailed())
            return;
        const kv::diy::DIYCollocationScores scores(rows);
        const Windows windows = windowsof(c, id);
        // There must be one window for each occurrence of the node, which ties the instance table
        // to the frequency in the word table.
        QCOMPARE(qsizetype(windows.size()), qsizetype(c.freqof(node)));
        int scored = 0;
        for (const auto &w : windows) {
            const kv::diy::DIYLineScore want = scoreof(rows, w), got = scores.linescore(w);
            QCOMPARE(got.total, want.total);
            QCOMPARE(got.left, want.left);
            QCOMPARE(got.right, want.right);
            QCOMPARE(got.mask, want.mask);
            scored += got.mask != 0;
        }
        // Scores that are all 0 on both sides would agree as well, so at least one line has to
        // have evidence.
        QVERIFY(scored > 0);
        // Larger sets of lines are left out of the bonding comparison.
        if (windows.size() <= 500)
            QVERIFY(kv::diy::diysetbonding(windows) == bondingof(windows));
    }
}

// The tests run without a GUI application. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDiyCollocations)
#include "tst_diycollocations.moc"
