/*
 * Answers the requests that compare a user's own word tables with a listing of the corpus:
 * keywords, key keywords, key texts, collocation scores and matched clusters. Packets are opened
 * by load(), scored mostly through a ListingCounts built for the request, and sent back by
 * packetOf(), whose row values must follow the order of the field list. The listing comes as one
 * flag per text, found at the text's id minus one. Only the offsets that sentencePairsPacket()
 * keeps per stream outlive a request, so the batches of one stream must arrive in order.
 */
#include "diycompare.h"
#include "tablepacket.h"

#include "researchtools.h"

#include "dataset/dataset.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace kvtest {

namespace {

// How many words to the right of the first word a partner may stand, within the same sentence. The
// counting loops and the expected frequency in scoresOf() both use it, so they change together.
constexpr int kPairWindow = 4;

// A packet sent by the client; raises naming it when it is damaged.
void load(DataSet &table, const QByteArray &packet, const char *what)
{
    // An empty packet is no error: the table stays closed, and callers test isOpen() before they
    // ask for fields.
    if (packet.isEmpty())
        return;
    try {
        table.setData(packet);
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(what) + " is not a table: " + e.what());
    }
}

// A rate that can be compared between corpora of different size: 5 in 2,000,000 tokens gives 2.5.
// Without tokens the rate is 0, not a division by zero.
double perMillion(double freq, double tokens)
{
    return tokens > 0 ? freq * 1e6 / tokens : 0;
}

// The strength comes from the size of ll alone and the ending from its sign, so a word underused
// in the study texts reads "against".
QString bayesWords(double ll, double A, double B)
{
    const int level = keynessLevel(std::abs(ll), A, B);
    // Indexed by the level, so keynessLevel() must not return more than 2 here; below 0 means that
    // the lowest threshold was not reached.
    static const QString words[] = {QStringLiteral("Some evidence"), QStringLiteral("Strong evidence"),
                                    QStringLiteral("Very strong evidence")};
    if (level < 0)
        return QStringLiteral("No evidence");
    return words[level] + (ll >= 0 ? QStringLiteral(" in favour") : QStringLiteral(" against"));
}

// The listing's counts, worked out as a request needs them.
class ListingCounts {
public:
    // Both arguments are kept by reference and must outlive the object. Tokens are summed at once
    // because the scores need the total; word counts wait until they are asked for.
    ListingCounts(const Corpus &corpus, const QList<bool> &inListing) : m_corpus(corpus), m_in(inListing)
    {
        // Text ids start at 1 and the flags at 0. value() gives false past the end, so a text
        // without a flag counts as not listed.
        for (const CorpusText &t : corpus.texts())
            if (inListing.value(t.id - 1))
                m_tokens += t.tokenCount;
    }
    qint64 tokens() const { return m_tokens; }
    int frequency(const QString &word)
    {
        const QString w = foldCase(word);
        auto it = m_freq.constFind(w);
        if (it != m_freq.constEnd())
            return *it;
        int n = 0;
        for (const Occurrence &o : m_corpus.occurrences(w))
            n += m_in.value(o.text - 1) ? 1 : 0;
        // A count of zero is kept too, so a word missing from the listing is searched for only
        // once.
        m_freq.insert(w, n);
        return n;
    }
    // How often word2 follows word1 within the window.
    int together(const QString &word1, const QString &word2)
    {
        const QString w1 = foldCase(word1);
        auto it = m_followers.find(w1);
        // The first question about word1 counts all its followers, so further partners of the same
        // word cost one lookup.
        if (it == m_followers.end()) {
            QHash<QString, int> f;
            for (const Occurrence &o : m_corpus.occurrences(w1)) {
                if (!m_in.value(o.text - 1))
                    continue;
                const CorpusSentence *s = m_corpus.sentence(o.text, o.sentence);
                // position counts from 1, so the word itself is at position - 1 and its k-th
                // follower at position - 1 + k. At position 3 of a 5-word sentence the loop reads
                // indexes 3 and 4 and stops. A sentence that is not found adds nothing.
                for (int k = 1; s && k <= kPairWindow && o.position - 1 + k < s->words.size(); ++k)
                    ++f[s->words[o.position - 1 + k]];
            }
            it = m_followers.insert(w1, f);
        }
        return it->value(foldCase(word2));
    }
    // Counts the pairs asked for in one pass over the listing, so that a batch of many pairs of
    // common words costs one pass and not one per word.
    void countpairs(const QList<std::pair<QString, QString>> &pairs)
    {
        // Holds just the pairs asked for whose two words the corpus knows, each starting at 0.
        QHash<quint64, int> wanted;
        for (const auto &[a, b] : pairs) {
            const int i = m_corpus.wordId(a), j = m_corpus.wordId(b);
            if (i > 0 && j > 0)
                wanted.insert(key(i, j), 0);
        }
        // With no known pair there is nothing to count, and the pass over the sentences is saved.
        if (!wanted.isEmpty())
            for (const CorpusSentence &s : m_corpus.sentences()) {
                if (!m_in.value(s.text - 1))
                    continue;
                for (qsizetype i = 0; i < s.ids.size(); ++i)
                    for (qsizetype k = 1; k <= kPairWindow && i + k < s.ids.size(); ++k) {
                        // find() and not operator[], which would add an entry for every pair of
                        // neighbours in the corpus.
                        auto it = wanted.find(key(s.ids[i], s.ids[i + k]));
                        if (it != wanted.end())
                            ++*it;
                    }
            }
        // Records each pair asked for, with 0 when a word is unknown, so that scores() finds an
        // answer here and does not fall back on the slower together().
        for (const auto &[a, b] : pairs) {
            const int i = m_corpus.wordId(a), j = m_corpus.wordId(b);
            m_counted.insert(foldCase(a) + u' ' + foldCase(b), i > 0 && j > 0 ? wanted.value(key(i, j)) : 0);
        }
    }
    // Uses the count from countpairs() when there is one and otherwise counts through together().
    // For a batch, call countpairs() first; the result is the same either way but the cost is not.
    PairScores scores(const QString &word1, const QString &word2)
    {
        auto counted = m_counted.constFind(foldCase(word1) + u' ' + foldCase(word2));
        if (counted != m_counted.constEnd())
            return scoresOf(*counted, frequency(word1), frequency(word2), double(m_tokens));
        return scoresOf(together(word1, word2), frequency(word1), frequency(word2), double(m_tokens));
    }
    // Works out the scores from four counts: o times together, f1 and f2 for the single words, n
    // tokens in all. It needs no object, so scoreRangesPacket() can use it with tallies of its
    // own.
    static PairScores scoresOf(int o, double f1, double f2, double n)
    {
        PairScores s;
        s.together = o;
        // A pair not seen together keeps its default scores; callers test together and leave such
        // a pair out. This also keeps o out of the square root and the logarithm when it is 0.
        if (o <= 0 || n <= 0)
            return s;
        // The count expected by chance, with four places for the partner. For f1 = 100, f2 = 50
        // and n = 1,000,000 it is 0.02; with o = 4 the tscore is then (4 - 0.02) / 2 = 1.99 and
        // the dicescore 8 / 150 = 0.053.
        const double e = f1 * f2 * kPairWindow / n;
        s.tscore = (o - e) / std::sqrt(double(o));
        s.mi3score = e > 0 ? std::log2(std::pow(double(o), 3) / e) : 0;
        s.dicescore = f1 + f2 > 0 ? 2.0 * o / (f1 + f2) : 0;
        // How much likelier the second word is after the first than elsewhere. With the numbers
        // above: 4 / 100 - 46 / 999,900, about 0.04. deltaplr swaps the words: 4 / 50 - 96 /
        // 999,950, about 0.08.
        s.deltap = (f1 > 0 ? o / f1 : 0) - (n - f1 > 0 ? (f2 - o) / (n - f1) : 0);
        s.deltaplr = (f2 > 0 ? o / f2 : 0) - (n - f2 > 0 ? (f1 - o) / (n - f2) : 0);
        // The four cells of the pair in the listing.
        const double cells[4] = {double(o), std::max(0.0, f1 - o), std::max(0.0, f2 - o),
                                 std::max(0.0, n - f1 - f2 + o)};
        // One occurrence of a word can have several partners in its window, so o may exceed f1 or
        // f2; that is why the cells stop at 0. The totals are summed from the cells so that they
        // agree with them.
        const double rows[2] = {cells[0] + cells[1], cells[2] + cells[3]};
        const double cols[2] = {cells[0] + cells[2], cells[1] + cells[3]};
        double g = 0;
        for (int i = 0; i < 4; ++i) {
            // Cell i lies in row i / 2 and column i % 2: cell 2, the second word without the
            // first, takes rows[1] and cols[0].
            const double expected = rows[i / 2] * cols[i % 2] / n;
            // An empty cell adds nothing to the sum, and its logarithm must not be taken.
            if (cells[i] > 0 && expected > 0)
                g += cells[i] * std::log(cells[i] / expected);
        }
        s.ll = 2 * g;
        return s;
    }

private:
    // Packs the first word's id into the upper 32 bits and the second's into the lower, so the
    // order of the pair matters: (1, 2) and (2, 1) are different keys.
    static quint64 key(int a, int b) { return (quint64(quint32(a)) << 32) | quint32(b); }
    const Corpus &m_corpus;
    const QList<bool> &m_in;
    // Filled by countpairs() alone, under the two folded words joined by a space.
    QHash<QString, int> m_counted;
    qint64 m_tokens = 0;
    QHash<QString, int> m_freq;
    // First word, then follower, then how often; filled by together().
    QHash<QString, QHash<QString, int>> m_followers;
};

struct StudyWord {
    QString form;
    int freq = 0;
};

// Reads the client's lexicon in its own row order. An empty packet gives an empty list.
QList<StudyWord> studyWords(const QByteArray &lexicon, const char *what)
{
    DataSet t;
    load(t, lexicon, what);
    QList<StudyWord> words;
    if (!t.isOpen())
        return words;
    // The fields are looked up once and then read whichever row the table stands on.
    const Field form = t.fieldByName(QStringLiteral("lex_form"));
    const Field freq = t.fieldByName(QStringLiteral("lex_freq"));
    for (t.first(); !t.eof(); t.next())
        words.append({form.asString(), freq.asInteger()});
    return words;
}

// The columns of a comparison answer; comparisonPacket() fills its rows in this order.
const QList<FieldDef> &comparisonFields()
{
    static const QList<FieldDef> fields{
        {QStringLiteral("Word"), FieldType::String, 255},        {QStringLiteral("Study_Freq"), FieldType::Int32},
        {QStringLiteral("Study_Per_Million"), FieldType::Float}, {QStringLiteral("Ref_Freq"), FieldType::Int32},
        {QStringLiteral("Ref_Per_Million"), FieldType::Float},   {QStringLiteral("LL"), FieldType::Float},
        {QStringLiteral("Bayes"), FieldType::String, 45}};
    return fields;
}

struct ComparisonRow {
    QString word;
    int study = 0, ref = 0;
    double ll = 0;
};

// A and B are the token totals of the study and the reference side. The rows are taken by value
// because they are sorted here.
QByteArray comparisonPacket(QList<ComparisonRow> rows, double A, double B)
{
    // Highest ll first, so words with a negative one come last. Equal scores go by word, which
    // keeps the order the same from run to run.
    std::sort(rows.begin(), rows.end(), [](const ComparisonRow &a, const ComparisonRow &b) {
        return a.ll != b.ll ? a.ll > b.ll : a.word < b.word;
    });
    QList<QVariantList> out;
    for (const ComparisonRow &r : rows)
        out.append(
            {r.word, r.study, perMillion(r.study, A), r.ref, perMillion(r.ref, B), r.ll, bayesWords(r.ll, A, B)});
    return packetOf(comparisonFields(), out);
}

// The DIY texts' word counts by text id, in text order.
QList<std::pair<int, int>> textCountsOf(const QByteArray &packet)
{
    DataSet t;
    load(t, packet, "textwordcountsdataset");
    QList<std::pair<int, int>> counts;
    if (!t.isOpen())
        return counts;
    const Field id = t.fieldByName(QStringLiteral("textid"));
    const Field subtotal = t.fieldByName(QStringLiteral("subtotal"));
    for (t.first(); !t.eof(); t.next())
        counts.append({id.asInteger(), subtotal.asInteger()});
    // Pairs compare by text id first, which gives the text order whatever order the client sent.
    std::sort(counts.begin(), counts.end());
    return counts;
}

// For each text: the words (by lex id) key in it, with their ll.
QHash<int, QList<std::pair<int, double>>> keyWordsByText(const Corpus &corpus, const QList<bool> &inListing,
                                                         const QByteArray &textCounts, const QByteArray &lexicon,
                                                         const QByteArray &instances, QHash<int, QString> *forms)
{
    ListingCounts listing(corpus, inListing);
    QHash<int, int> subtotal;
    // The counts come sorted, so for a text id listed twice the larger subtotal is inserted last
    // and stays.
    for (const auto &[id, n] : textCountsOf(textCounts))
        subtotal.insert(id, n);
    DataSet lex, inst;
    load(lex, lexicon, "lexicondataset");
    load(inst, instances, "iteminstancesdataset");
    QHash<int, QString> form;
    if (lex.isOpen()) {
        const Field id = lex.fieldByName(QStringLiteral("lex_id"));
        const Field f = lex.fieldByName(QStringLiteral("lex_form"));
        for (lex.first(); !lex.eof(); lex.next())
            form.insert(id.asInteger(), f.asString());
    }
    QHash<int, QList<std::pair<int, double>>> key;
    if (inst.isOpen()) {
        const Field id = inst.fieldByName(QStringLiteral("lex_id"));
        const Field text = inst.fieldByName(QStringLiteral("textid"));
        const Field freq = inst.fieldByName(QStringLiteral("lex_freq"));
        const double B = double(listing.tokens());
        for (inst.first(); !inst.eof(); inst.next()) {
            // The study side is a single text here, so A is that text's own token count, and 0 for
            // a text the client gave no count for.
            const double A = subtotal.value(text.asInteger());
            const QString w = form.value(id.asInteger());
            // Without a token count or a word form there is nothing to compare, and the row is
            // passed over.
            if (A <= 0 || w.isEmpty())
                continue;
            const double ll = keynessLogLikelihood(freq.asInteger(), A, listing.frequency(w), B);
            // Key means overused in the text and at least at the lowest evidence level. A text
            // without such a word gets no entry at all, which diyKeyTextsPacket() relies on.
            if (ll > 0 && keynessLevel(ll, A, B) >= 0)
                key[text.asInteger()].append({id.asInteger(), ll});
        }
    }
    if (forms)
        *forms = form;
    return key;
}

// Where each stream's last batch cut its sentence: the words of that sentence before the next
// batch's first line.
QMutex streamMutex;
// An entry exists only while a stream has more batches to come. Read and write it under
// streamMutex, as requests may run on different threads.
QHash<QString, int> streamOffsets;

} // namespace

// Compares each word of the client's lexicon with its frequency in the listing. Words that occur
// in the listing alone get no row.
QByteArray diyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, int studyTokens,
                            const QByteArray &lexicon, bool keyOnly)
{
    ListingCounts listing(corpus, inListing);
    const double A = studyTokens, B = double(listing.tokens());
    QList<ComparisonRow> rows;
    for (const StudyWord &w : studyWords(lexicon, "lexicondataset")) {
        const int ref = listing.frequency(w.form);
        const double ll = keynessLogLikelihood(w.freq, A, ref, B);
        // keyOnly leaves out underused words and those below the lowest evidence level; without it
        // each lexicon word is answered.
        if (keyOnly && (ll <= 0 || keynessLevel(ll, A, B) < 0))
            continue;
        rows.append({w.form, w.freq, ref, ll});
    }
    return comparisonPacket(rows, A, B);
}

// The first packet has list one as the study side and list two as the reference, the second the
// other way round. A word gets a row only in the packet where its own list is the study side.
std::array<QByteArray, 2> diyTwoListPackets(int tokens1, const QByteArray &lexicon1, int tokens2,
                                            const QByteArray &lexicon2)
{
    const QList<StudyWord> one = studyWords(lexicon1, "lexicondataset1");
    const QList<StudyWord> two = studyWords(lexicon2, "lexicondataset2");
    auto way = [](const QList<StudyWord> &study, double A, const QList<StudyWord> &ref, double B) {
        QHash<QString, int> refFreq;
        // Reference forms that differ only in case are added up: "The" 5 and "the" 3 count as 8.
        // The study side keeps its rows apart.
        for (const StudyWord &w : ref)
            refFreq[foldCase(w.form)] += w.freq;
        QList<ComparisonRow> rows;
        for (const StudyWord &w : study) {
            const int r = refFreq.value(foldCase(w.form));
            rows.append({w.form, w.freq, r, keynessLogLikelihood(w.freq, A, r, B)});
        }
        return comparisonPacket(rows, A, B);
    };
    return {way(one, tokens1, two, tokens2), way(two, tokens2, one, tokens1)};
}

// Counts for each word the texts in which it is key, and gives their share of all the client's
// texts.
QByteArray diyKeyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textCounts,
                               const QByteArray &lexicon, const QByteArray &instances)
{
    QHash<int, QString> forms;
    const auto key = keyWordsByText(corpus, inListing, textCounts, lexicon, instances, &forms);
    // Every row of the text counts is included, also for a text with no key word, so the
    // proportion is of the whole collection.
    const int texts = int(textCountsOf(textCounts).size());
    QHash<int, int> textCount;
    // Each key instance counts as one text, so the instances must hold a word at most once per
    // text; a repeated row would be counted again.
    for (const auto &words : key)
        for (const auto &[id, ll] : words)
            ++textCount[id];
    struct Row {
        QString word;
        int count;
    };
    QList<Row> rows;
    for (auto it = textCount.cbegin(); it != textCount.cend(); ++it)
        rows.append({forms.value(it.key()), it.value()});
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.count != b.count ? a.count > b.count : a.word < b.word; });
    QList<QVariantList> out;
    // A word key in 3 of 12 texts has the proportion 25.
    for (const Row &r : rows)
        out.append({r.word, r.count, texts > 0 ? r.count * 100.0 / texts : 0.0});
    return packetOf({{QStringLiteral("Keyword"), FieldType::String, 45},
                     {QStringLiteral("Text_Count"), FieldType::Int32},
                     {QStringLiteral("Proportion"), FieldType::Float}},
                    out);
}

// Gives each text the highest ll among its key words, in order of text id. Texts without a key
// word are left out.
QByteArray diyKeyTextsPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textCounts,
                             const QByteArray &lexicon, const QByteArray &instances)
{
    const auto key = keyWordsByText(corpus, inListing, textCounts, lexicon, instances, nullptr);
    QList<QVariantList> out;
    for (const auto &[id, n] : textCountsOf(textCounts)) {
        double best = 0;
        for (const auto &[lexid, ll] : key.value(id))
            best = std::max(best, ll);
        if (key.contains(id))
            out.append({id, best});
    }
    if (out.isEmpty())
        return {}; // key in no text
    return packetOf({{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("ll"), FieldType::Float}}, out);
}

// Adds the scores of the pairs found in each text to the sums in the client's text list and
// returns that same table. It adds to what is there and does not divide, so a table sent again
// with further pairs goes on accumulating.
QByteArray diyAverageScoresPacket(const Corpus &corpus, const QList<bool> &inListing, const QByteArray &textList,
                                  const QByteArray &pairs, const QByteArray &instances)
{
    DataSet texts, pairTable, inst;
    load(texts, textList, "textlistdataset");
    load(pairTable, pairs, "pairlistdataset");
    load(inst, instances, "pairinstancesdataset");
    if (!texts.isOpen())
        return {};
    texts.setLogChanges(false);
    ListingCounts listing(corpus, inListing);
    QHash<int, PairScores> scores;
    if (pairTable.isOpen()) {
        const Field f1 = pairTable.fieldByName(QStringLiteral("lex_form1"));
        const Field f2 = pairTable.fieldByName(QStringLiteral("lex_form2"));
        const Field id = pairTable.fieldByName(QStringLiteral("pair_id"));
        QList<std::pair<QString, QString>> asked;
        // The table is read twice: first to collect the pairs for one counting pass, then to score
        // them from those counts.
        for (pairTable.first(); !pairTable.eof(); pairTable.next())
            asked.append({f1.asString(), f2.asString()});
        listing.countpairs(asked);
        for (pairTable.first(); !pairTable.eof(); pairTable.next())
            scores.insert(id.asInteger(), listing.scores(f1.asString(), f2.asString()));
    }
    QHash<int, std::array<double, 7>> added; // six sums and the count, by text
    if (inst.isOpen()) {
        const Field id = inst.fieldByName(QStringLiteral("pair_id"));
        const Field text = inst.fieldByName(QStringLiteral("textid"));
        for (inst.first(); !inst.eof(); inst.next()) {
            const PairScores s = scores.value(id.asInteger());
            // A pair that does not occur together in the listing adds neither to the sums nor to
            // the count.
            if (s.together <= 0)
                continue;
            std::array<double, 7> &a = added[text.asInteger()];
            // This order must match the column names in sums below, since both are walked by the
            // same index.
            const double v[6] = {s.tscore, s.mi3score, s.dicescore, s.deltap, s.deltaplr, s.ll};
            for (int i = 0; i < 6; ++i)
                a[i] += v[i];
            a[6] += 1;
        }
    }
    static const char *const sums[] = {"sum_tscore", "sum_mi3score",   "sum_dicescore",
                                       "sum_deltap", "sum_deltaplrrl", "sum_ll"};
    const Field id = texts.fieldByName(QStringLiteral("idcorpustexts"));
    for (texts.first(); !texts.eof(); texts.next()) {
        // Texts in which no scored pair occurs keep their row as it came.
        auto it = added.constFind(id.asInteger());
        if (it == added.constEnd())
            continue;
        texts.edit();
        for (int i = 0; i < 6; ++i) {
            Field f = texts.fieldByName(QLatin1String(sums[i]));
            f.setFloat(f.asFloat() + (*it)[i]);
        }
        Field count = texts.fieldByName(QStringLiteral("count_fullwindow"));
        count.setInteger(count.asInteger() + int((*it)[6]));
        texts.post();
    }
    return texts.data();
}

// Gives, for each score, ten steps from the highest values down to the lowest, taken over the
// listing's neighbouring pairs. Each score is ranked by itself, so the values in one row need not
// belong to the same pair.
QByteArray scoreRangesPacket(const Corpus &corpus, const QList<bool> &inListing)
{
    // The neighbouring pairs seen twice or more.
    QHash<quint64, int> together;
    QHash<int, int> freq;
    qint64 tokens = 0;
    for (const CorpusSentence &s : corpus.sentences()) {
        if (!inListing.value(s.text - 1))
            continue;
        tokens += s.ids.size();
        for (qsizetype i = 0; i < s.ids.size(); ++i) {
            ++freq[s.ids[i]];
            // Only the next word in the same sentence counts as a neighbour; no pair runs across a
            // sentence end.
            if (i + 1 < s.ids.size())
                ++together[(quint64(quint32(s.ids[i])) << 32) | quint32(s.ids[i + 1])];
        }
    }
    std::array<QList<double>, 6> values;
    for (auto it = together.cbegin(); it != together.cend(); ++it) {
        if (it.value() < 2)
            continue;
        // Takes the two word ids out of the key again: the first from the upper 32 bits, the
        // second from the lower.
        const PairScores p = ListingCounts::scoresOf(it.value(), freq.value(int(it.key() >> 32)),
                                                     freq.value(int(it.key() & 0xffffffffu)), double(tokens));
        const double v[6] = {p.tscore, p.mi3score, p.dicescore, p.deltap, p.deltaplr, p.ll};
        for (int i = 0; i < 6; ++i)
            values[i].append(v[i]);
    }
    for (QList<double> &v : values)
        std::sort(v.begin(), v.end(), std::greater<double>());
    QList<QVariantList> rows;
    for (int slice = 1; slice <= 10; ++slice) {
        QVariantList row{slice};
        for (const QList<double> &v : values) {
            // The last value within the top slice tenths: of 25 values slice 1 reads index 1 and
            // slice 10 index 24. With fewer than ten values the first slices may hold none: of 5,
            // slice 1 gives -1 and the answer 0.0, as for an empty list.
            const qsizetype at = v.isEmpty() ? -1 : std::min(v.size() - 1, v.size() * slice / 10 - 1);
            row << (at >= 0 ? v[std::max<qsizetype>(at, 0)] : 0.0);
        }
        rows.append(row);
    }
    return packetOf({{QStringLiteral("cb_slice"), FieldType::Int32},
                     {QStringLiteral("tscore"), FieldType::Float},
                     {QStringLiteral("mi3score"), FieldType::Float},
                     {QStringLiteral("dicescore"), FieldType::Float},
                     {QStringLiteral("deltap"), FieldType::Float},
                     {QStringLiteral("deltaplr"), FieldType::Float},
                     {QStringLiteral("ll"), FieldType::Float}},
                    rows);
}

// Scores the word pairs in a batch of running text that has one word per line and an empty line
// between sentences. A long text comes in several batches under one stream name, each follow-on
// repeating the last lines of the one before, so that pairs across the cut are still found.
QByteArray sentencePairsPacket(const Corpus &corpus, const QList<bool> &inListing, const QString &stream,
                               int sentencenum, bool isFollowOn, bool moreToFollow, const QString &lines)
{
    // How many lines a follow-on batch repeats. It decides both the stored offset and which pairs
    // were scored already, so it must agree with what the client sends.
    constexpr int kCarried = 8;
    int offset = 0;
    {
        QMutexLocker lock(&streamMutex);
        // A first batch starts at 0 even if an earlier run under the same name left an offset
        // behind. The lock is released before the scoring, so other streams need not wait for it.
        offset = isFollowOn ? streamOffsets.value(stream) : 0;
    }
    ListingCounts listing(corpus, inListing);
    QList<QVariantList> rows;
    const QStringList all = lines.split(QStringLiteral("\r\n"));
    {
        // Collects the batch's pairs beforehand so that one pass over the corpus counts them all.
        // An empty line ends the search for partners, as pairs stay within a sentence.
        QList<std::pair<QString, QString>> candidates;
        for (int l = 0; l < all.size(); ++l)
            for (int k = 1; k <= kPairWindow && l + k < all.size() && !all[l].isEmpty(); ++k) {
                if (all[l + k].isEmpty())
                    break;
                candidates.append({all[l], all[l + k]});
            }
        listing.countpairs(candidates);
    }
    int sentence = sentencenum;
    QStringList words;
    int firstline = 0; // of the sentence in hand
    int lastcount = 0;
    // Scores the sentence in hand. Only the batch's first sentence can be a continued one, so only
    // there is the offset added and the carried part skipped.
    auto score = [&](bool first) {
        const int start = first ? offset : 0;
        for (int i = 0; i < words.size(); ++i)
            for (int j = i + 1; j < words.size() && j - i <= kPairWindow; ++j) {
                // Both words carried over: the last batch scored this pair.
                if (first && isFollowOn && firstline + j < kCarried)
                    continue;
                const PairScores s = listing.scores(words[i], words[j]);
                if (s.together <= 0)
                    continue;
                // Word numbers count from 1 within the whole sentence: with an offset of 12, the
                // words at indexes 0 and 2 become 13 and 15.
                rows.append({sentence, start + i + 1, start + j + 1, words[i], words[j], s.tscore, s.dicescore,
                             s.mi3score, s.deltap, s.deltaplr, s.ll});
            }
        // Overwritten by each sentence, so that after the loop it tells how far the last one had
        // come.
        lastcount = start + int(words.size());
    };
    bool first = true;
    // Runs one step past the last line, so that a final sentence without an empty line after it is
    // scored too.
    for (int l = 0; l <= all.size(); ++l) {
        if (l == all.size() || all[l].isEmpty()) {
            score(first);
            first = false;
            words.clear();
            ++sentence;
            firstline = l + 1;
            continue;
        }
        words.append(all[l]);
    }
    {
        QMutexLocker lock(&streamMutex);
        if (moreToFollow)
            streamOffsets.insert(stream, lastcount - kCarried);
        else
            streamOffsets.remove(stream);
    }
    if (rows.isEmpty())
        return {};
    return packetOf({{QStringLiteral("sentencenum"), FieldType::Int32},
                     {QStringLiteral("word1num"), FieldType::Int32},
                     {QStringLiteral("word2num"), FieldType::Int32},
                     {QStringLiteral("word1str"), FieldType::String, 45},
                     {QStringLiteral("word2str"), FieldType::String, 45},
                     {QStringLiteral("tscore"), FieldType::Float},
                     {QStringLiteral("dicescore"), FieldType::Float},
                     {QStringLiteral("mi3score"), FieldType::Float},
                     {QStringLiteral("deltap"), FieldType::Float},
                     {QStringLiteral("deltaplr"), FieldType::Float},
                     {QStringLiteral("ll"), FieldType::Float}},
                    rows);
}

// Returns the client's cluster table with four more columns: the study rate and, from the listing,
// the frequency, rate and number of texts.
QByteArray matchedClustersPacket(const Corpus &corpus, const QList<bool> &inListing, int category, int studyTokens,
                                 const QByteArray &clusters)
{
    DataSet in;
    load(in, clusters, "clustersdataset");
    if (!in.isOpen())
        return {};
    QList<bool> texts = inListing;
    // A category above 0 narrows the listing, and with it the token total behind ref_per_million;
    // otherwise the whole listing is the reference.
    if (category > 0)
        texts = textsOfCategory(corpus, inListing, category);
    ListingCounts listing(corpus, texts);
    QList<FieldDef> fields;
    for (int i = 0; i < in.fieldCount(); ++i) {
        FieldDef f = in.field(i).def();
        fields.append({f.name, f.type, f.size});
    }
    fields.append({QStringLiteral("study_per_million"), FieldType::Float});
    fields.append({QStringLiteral("ref_freq"), FieldType::Int32});
    fields.append({QStringLiteral("ref_per_million"), FieldType::Float});
    fields.append({QStringLiteral("ref_text_count"), FieldType::Int32});
    const Field text = in.fieldByName(QStringLiteral("clusterstring"));
    const Field freq = in.fieldByName(QStringLiteral("cluster_freq"));
    QList<QVariantList> rows;
    for (in.first(); !in.eof(); in.next()) {
        // The cluster is split by tokenise() so that it can be compared word by word with a
        // sentence. One that yields no words keeps its row, with zeros for the reference.
        const QStringList words = tokenise(text.asString());
        int found = 0;
        QList<int> where;
        if (!words.isEmpty())
            for (const Occurrence &o : corpus.occurrences(words[0])) {
                if (!texts.value(o.text - 1))
                    continue;
                const CorpusSentence *s = corpus.sentence(o.text, o.sentence);
                // position counts from 1, hence the - 1. Near the end of a sentence mid() returns
                // fewer words, which cannot equal the cluster, so no match runs over the end.
                if (s && s->words.mid(o.position - 1, words.size()) == words) {
                    ++found;
                    // Collects each text once, however many matches it has; its size becomes
                    // ref_text_count.
                    if (!where.contains(o.text))
                        where.append(o.text);
                }
            }
        // The client's own values first, then the four new ones, in the order in which the fields
        // were appended.
        QVariantList row;
        for (int i = 0; i < in.fieldCount(); ++i)
            row << in.field(i).value();
        row << perMillion(freq.asInteger(), studyTokens) << found << perMillion(found, double(listing.tokens()))
            << int(where.size());
        rows.append(row);
    }
    return packetOf(fields, rows);
}

// Scores a single pair. Each call sums the listing's tokens and counts the words anew, so many
// pairs are better scored through one ListingCounts with countpairs().
PairScores pairScores(const Corpus &corpus, const QList<bool> &inListing, const QString &word1, const QString &word2)
{
    ListingCounts listing(corpus, inListing);
    return listing.scores(word1, word2);
}

} // namespace kvtest
