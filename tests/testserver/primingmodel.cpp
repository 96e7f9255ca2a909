/*
 * Reduces every word and line to a 64-bit mask of features and derives all counts and tables from
 * those masks. One predicate answers for a single word, a second joins the words of a line, and a
 * third packs the answers. The masks of a whole corpus are built on first use, kept in the corpus
 * object and guarded by a mutex, so callers can ask for them in any order. Per-text counts are
 * summed into a norm, and the norm is the reference against which a term's or a word's share of a
 * feature gets its log-likelihood, evidence level and place in a packet.
 */
#include "primingmodel.h"
#include "researchtools.h"
#include "tablepacket.h"

#include "dataset/dataset.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// True only when all the given bits are set. It is not the opposite of lacks: with set 0x10 and
// bits 0x30 both answer false, so "at least one bit" has to be written as !lacks.
bool has(int set, int bits)
{
    return (set & bits) == bits;
}
bool lacks(int set, int bits)
{
    return (set & bits) == 0;
}

// One lock serves all corpora, so a thread that builds the bits of one corpus holds up callers
// that ask about another. It is taken in corpusPrimingBits, which must therefore not be called
// again from within its own building step.
QMutex bitsMutex;

} // namespace

int primingEvidenceLevel(double ll)
{
    if (ll >= kPrimingVeryStrongEvidence)
        return 4;
    if (ll >= kPrimingStrongEvidence)
        return 3;
    if (ll >= kPrimingSomeEvidence)
        return 2;
    return 0;
}

bool wordHasPrimingFeature(int k, int sentencePosition, int sentenceType, const WordFeatureSets &word)
{
    // Only the low byte of each set counts. An absent word's -1 would turn into 0xFF here and seem
    // to have every bit, which is why lineHasPrimingFeature looks for absent further words before
    // it asks.
    const int sp = sentencePosition & 0xFF, st = sentenceType & 0xFF, place = word.position & 0xFF,
              add = word.additional & 0xFF, ctx = word.context & 0xFF, bq = word.bracketQuote & 0xFF;
    // Several sets hold small numbers beside single flags, and these are cut out once for the
    // cases below. A context of 0x52, for example, gives modal 5 (feature 40) and also has flag
    // 0x02 (feature 33).
    const int article = (word.word >> 5) & 7, partOfSpeech = add & 7, modal = (ctx >> 4) & 15, quote = bq & 15;
    switch (k) {
    case 1:
        return has(sp, 0x01) && lacks(sp, 0x02); // title
    case 2:
        return !lacks(sp, 0x03); // heading (a title is one too)
    case 3:
        return has(sp, 0x40); // follows a heading
    // Features 4 to 9 each ask for one end and refuse the other. A sentence with both paragraph
    // bits 0x04 and 0x08 has none of features 4 to 7, and one with both 0x10 and 0x20 has neither
    // 8 nor 9. Position 0x14 gives 4, 6 and 8 together.
    case 4:
        return has(sp, 0x14) && lacks(sp, 0x08); // text initial
    case 5:
        return has(sp, 0x28) && lacks(sp, 0x04); // text ending
    case 6:
        return has(sp, 0x04) && lacks(sp, 0x08); // first paragraph
    case 7:
        return has(sp, 0x08) && lacks(sp, 0x04); // last paragraph
    case 8:
        return has(sp, 0x10) && lacks(sp, 0x20); // first sentence
    case 9:
        return has(sp, 0x20) && lacks(sp, 0x10); // last sentence
    case 10:
        return has(st, 0x01); // negated
    case 11:
        return lacks(st, 0x01);
    case 12:
        return has(st, 0x08); // complex
    case 13:
        return has(st, 0x10); // projecting
    // Needs both the complex and the projecting bit clear, so it excludes features 12 and 13,
    // while those two can hold at the same time.
    case 14:
        return lacks(st, 0x18); // simple
    // Theme needs both bits and rheme only the lower one, so the two exclude each other, and 0x20
    // alone gives neither.
    case 15:
        return has(place, 0x30); // theme
    case 16:
        return has(place, 0x10) && lacks(place, 0x20); // rheme
    case 17:
        return has(place, 0x01);
    case 18:
        return has(place, 0x02);
    case 19:
        return has(place, 0x08);
    case 20:
        return has(place, 0x04);
    // Seven features share one test: feature 21 stands for value 1 and feature 27 for value 7.
    // Value 0 matches none of them.
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
        return partOfSpeech == k - 20;
    // The article is a three-bit number, compared as a whole and not bit by bit. Values 6 and 7
    // match none of features 28 to 31.
    case 28:
        return article == 0;
    case 29:
        return article == 1;
    case 30:
        return article == 5;
    case 31:
        return article >= 2 && article <= 4;
    case 32:
        return has(ctx, 0x04); // passive
    case 33:
        return has(ctx, 0x02); // basic be
    case 34:
        return has(ctx, 0x01); // basic have
    case 35:
        return lacks(ctx, 0x07);
    case 36:
        return (bq >> 4) != 0; // a preposition near
    case 37:
        return (bq >> 4) == 0;
    // The four modal features split the values 0 to 11 into ranges without overlap; 12 to 15 match
    // none of them.
    case 38:
        return modal == 0;
    case 39:
        return modal >= 1 && modal <= 4;
    case 40:
        return modal >= 5 && modal <= 8;
    case 41:
        return modal >= 9 && modal <= 11;
    // This case looks at the two lowest bits only, whereas the next three compare all four. A
    // quote value of 6 therefore has feature 42 but not 43.
    case 42:
        return has(quote, 0x02) && lacks(quote, 0x01); // in quotations
    case 43:
        return quote == 4;
    case 44:
        return quote == 8;
    case 45:
        return quote == 12;
    // Bit 0x20 decides which of each pair applies to flags 0x08 and 0x10. A value of 0x38 gives
    // features 47 and 49, and 0x20 alone gives none of the four.
    case 46:
        return has(add, 0x08) && lacks(add, 0x20); // positive window
    case 47:
        return has(add, 0x28);
    case 48:
        return has(add, 0x10) && lacks(add, 0x20);
    case 49:
        return has(add, 0x30);
    case 50:
        return has(add, 0x40); // same form earlier
    case 51:
        return has(add, 0x80); // same family earlier
    default:
        return false;
    }
}

// Combines the words of a line by "and", stopping at the first word that fails or is absent. The
// node's first word is taken to be present and is not tested for absence.
bool lineHasPrimingFeature(int k, const LinePrimingValues &line)
{
    if (!wordHasPrimingFeature(k, line.sentencePosition, line.sentenceType, line.words[0]))
        return false;
    // Sentence features are read from the line's own sets and not from the word, so the answer for
    // the first word already holds for the whole line.
    if (k <= kLastSentencePrimingFeature)
        return true;
    for (std::size_t c = 1; c < line.words.size(); ++c) {
        // The further words fill their places from the left, so the first absent one ends the line
        // and later places are not looked at.
        if (line.words[c].word < 0)
            return true;
        if (!wordHasPrimingFeature(k, line.sentencePosition, line.sentenceType, line.words[c]))
            return false;
    }
    return true;
}

quint64 linePrimingFeatures(const LinePrimingValues &line)
{
    quint64 bits = 0;
    for (int k = 1; k <= kPrimingFeatureCount; ++k) {
        // Bit numbers equal feature numbers, which leaves bit 0 clear. The 1 has to be widened
        // before the shift, because features above 31 do not fit in an int.
        if (lineHasPrimingFeature(k, line))
            bits |= quint64(1) << k;
    }
    return bits;
}

// Builds the bits under the lock on the first call and hands out the stored object afterwards. The
// reference is used after the lock is released, so it stays good only while the corpus lives and
// its m_primingBits is not replaced; here it is set only when empty.
const CorpusPrimingBits &corpusPrimingBits(const Corpus &corpus)
{
    QMutexLocker lock(&bitsMutex);
    if (!corpus.m_primingBits) {
        auto made = std::make_shared<CorpusPrimingBits>();
        made->byToken.reserve(corpus.tokenCount());
        made->sentenceStart.reserve(corpus.sentences().size());
        made->byText.resize(corpus.texts().size());
        for (const CorpusText &text : corpus.texts()) {
            // Text ids start at 1 and must not exceed the number of texts, since each one picks
            // its slot directly.
            auto &counts = made->byText[text.id - 1];
            counts.fill(0);
            const QList<QList<WordFeatureSets>> sets = textWordFeatureSets(corpus, text.id);
            for (int i = 0; i < text.sentenceCount; ++i) {
                const int index = text.firstSentence + i;
                // The list grows to fit the sentence's corpus index, so texts have to come in
                // rising order of firstSentence: a smaller index would cut off starts already
                // stored.
                made->sentenceStart.resize(index + 1);
                // Taken before the sentence's words are added, so it is the zero-based place of
                // its first word. Sentences of 3 and 5 words start at 0 and 3, and the next one at
                // 8.
                made->sentenceStart[index] = int(made->byToken.size());
                LinePrimingValues line;
                line.sentencePosition = sentencePositionSet(corpus, index);
                line.sentenceType = sentenceTypeSet(corpus.sentences()[index]);
                // Marks the four further places as absent, so that lineHasPrimingFeature judges
                // the first word alone.
                for (std::size_t c = 1; c < line.words.size(); ++c)
                    line.words[c] = WordFeatureSets{-1, -1, -1, -1, -1};
                // The sets are indexed within the text, not the corpus. They must hold one entry
                // per word in the order of the sentence's ids, because featureKeywordPackets finds
                // a word's bits by adding its position to the sentence start.
                for (const WordFeatureSets &word : sets[i]) {
                    line.words[0] = word;
                    const quint64 bits = linePrimingFeatures(line);
                    made->byToken << bits;
                    ++counts[0];
                    for (int k = 1; k <= kPrimingFeatureCount; ++k)
                        counts[std::size_t(k)] += (bits >> k) & 1;
                }
            }
        }
        // Stored only when complete, so an interrupted build leaves nothing half filled behind.
        corpus.m_primingBits = std::move(made);
    }
    return *corpus.m_primingBits;
}

std::array<int, kPrimingFeatureCount + 1> oneWordLinePrimingCounts(const Corpus &corpus, const QList<int> &tokens)
{
    const CorpusPrimingBits &bits = corpusPrimingBits(corpus);
    std::array<int, kPrimingFeatureCount + 1> counts{};
    for (int token : tokens) {
        // Tokens count from 1, so 1 reads byToken[0]. A number outside the corpus is passed over
        // and not counted as a line either, while a repeated token counts each time.
        if (token < 1 || token > bits.byToken.size())
            continue;
        ++counts[0];
        const quint64 line = bits.byToken[token - 1];
        for (int k = 1; k <= kPrimingFeatureCount; ++k)
            counts[std::size_t(k)] += int((line >> k) & 1);
    }
    return counts;
}

PrimingNorm primingNormOf(const Corpus &corpus, const QList<bool> &inListing)
{
    const CorpusPrimingBits &bits = corpusPrimingBits(corpus);
    PrimingNorm norm{};
    for (const CorpusText &text : corpus.texts()) {
        // A list shorter than the number of texts is allowed: value() gives false past its end,
        // which leaves those texts out. Summing the ready counts per text avoids another walk over
        // the tokens.
        if (!inListing.value(text.id - 1))
            continue;
        const auto &counts = bits.byText[text.id - 1];
        for (std::size_t k = 0; k < norm.size(); ++k)
            norm[k] += counts[k];
    }
    return norm;
}

QByteArray primingNormPacket(const PrimingNorm &norm, int droppedFeature)
{
    QList<QVariantList> rows;
    for (int k = 1; k <= kPrimingFeatureCount; ++k) {
        // Feature numbers start at 1, so the default of 0 drops nothing.
        if (k == droppedFeature)
            continue;
        const qint64 freq = norm[std::size_t(k)];
        rows.append({QString::number(k), wholePercent(freq, norm[0]), int(freq)});
    }
    return packetOf({{QStringLiteral("feature"), FieldType::String, 10},
                     {QStringLiteral("proportion"), FieldType::Int32},
                     {QStringLiteral("freq"), FieldType::Int32}},
                    rows);
}

QList<QByteArray> primingTermPackets(const QList<quint64> &occurrences, const PrimingNorm &norm, int limit)
{
    std::array<int, kPrimingFeatureCount + 1> found{};
    for (const quint64 bits : occurrences) {
        for (int k = 1; k <= kPrimingFeatureCount; ++k)
            found[std::size_t(k)] += int((bits >> k) & 1);
    }
    const auto total = int(occurrences.size());

    struct Row {
        int feature;
        double ll;
    };
    QList<Row> rows;
    for (int k = 1; k <= kPrimingFeatureCount; ++k) {
        const auto at = std::size_t(k);
        // A feature none of the occurrences has gets no row here, though it still appears as 0 in
        // the summary. A feature rarer than in the norm does get one, with a negative ll that
        // sorts it to the end.
        if (found[at] > 0)
            rows.append({k, keynessLogLikelihood(found[at], total, double(norm[at]), double(norm[0]))});
    }
    // The sort is stable and the rows were made in feature order, so equal values keep the lower
    // feature first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.ll > b.ll; });
    if (rows.size() > qMax(0, limit))
        rows.resize(qMax(0, limit));
    QList<QVariantList> table;
    for (const Row &r : rows)
        table.append({r.feature, primingEvidenceLevel(r.ll), r.ll});
    const QByteArray primings = packetOf({{QStringLiteral("feature_value"), FieldType::Int32},
                                          {QStringLiteral("bayes_value"), FieldType::Int32},
                                          {QStringLiteral("ll"), FieldType::Float}},
                                         table);

    QList<FieldDef> summaryFields;
    QVariantList summary;
    // Names and values are appended in the same pass, which keeps the columns and the single row
    // in step. One occurrence in 8 is 12.5 per cent and becomes 13; with no occurrences every
    // column is 0.
    for (int k = 1; k <= kPrimingFeatureCount; ++k) {
        summaryFields.append({QStringLiteral("f%1").arg(k), FieldType::Int32});
        // Halves away from zero.
        summary << (total > 0 ? int(std::floor(100.0 * found[std::size_t(k)] / total + 0.5)) : 0);
    }
    return {primings, packetOf(summaryFields, {summary})};
}

std::array<QByteArray, 2> featureKeywordPackets(const Corpus &corpus, const QList<bool> &inListing, int feature,
                                                int limit, bool words, bool units)
{
    const CorpusPrimingBits &bits = corpusPrimingBits(corpus);
    const PrimingNorm norm = primingNormOf(corpus, inListing);
    // The feature must be 1 to 51, as it also indexes the norm below. Bit 0 is set in no mask.
    const quint64 bit = quint64(1) << feature;
    struct Count {
        int with = 0;
        int all = 0;
    };
    QHash<int, Count> wordCounts;
    QHash<quint64, Count> unitCounts;
    for (qsizetype i = 0; i < corpus.sentences().size(); ++i) {
        const CorpusSentence &s = corpus.sentences()[i];
        if (!inListing.value(s.text - 1))
            continue;
        const int start = bits.sentenceStart[i];
        for (qsizetype w = 0; w < s.ids.size(); ++w) {
            const quint64 here = bits.byToken[start + w];
            Count &c = wordCounts[s.ids[w]];
            ++c.all;
            c.with += (here & bit) ? 1 : 0;
            // Pairs stay within a sentence, so one of n words yields n - 1 units. The first id
            // goes in the upper 32 bits, which keeps the pair (3, 7) apart from (7, 3).
            if (w + 1 < s.ids.size()) {
                // A two-word line has a word feature only when both words have it; the sentence's
                // features are the same in both.
                Count &u = unitCounts[quint64(s.ids[w]) << 32 | quint64(s.ids[w + 1])];
                ++u.all;
                u.with += (here & bits.byToken[start + w + 1] & bit) ? 1 : 0;
            }
        }
    }
    // These word totals are the reference for two-word units as well; no separate norm of units is
    // made.
    const auto withFeature = double(norm[std::size_t(feature)]);
    const auto allWords = double(norm[0]);
    const double without = allWords - withFeature;

    struct Row {
        QString form;
        Count count;
        double ll;
    };
    auto rowsOf = [&](const auto &counts, int minimum, const auto &text) {
        QList<Row> rows;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const Count &c = it.value();
            // Compares the two shares by cross-multiplying, which needs no division. With 3 of 4
            // against a norm of 50 in 100, 300 is more than 200 and the form stays; equal shares
            // are dropped.
            if (c.with < minimum || double(c.with) * allWords <= withFeature * double(c.all))
                continue;
            const double ll = keynessLogLikelihood(c.with, c.all, withFeature, allWords);
            // Besides filtering, this guarantees that the label lookup in packet gets an index of
            // 0 to 2.
            if (primingEvidenceLevel(ll) >= 2)
                rows.append({text(it.key()), c, ll});
        }
        // A hash has no fixed order, so forms with equal ll are ordered by text to give the same
        // table each time.
        std::sort(rows.begin(), rows.end(),
                  [](const Row &a, const Row &b) { return a.ll != b.ll ? a.ll > b.ll : a.form < b.form; });
        return rows.mid(0, qMax(0, limit));
    };
    auto packet = [&](const QList<Row> &rows, const QString &label, const QString &wholeName) {
        static const QString evidence[] = {QStringLiteral("Some evidence"), QStringLiteral("Strong evidence"),
                                           QStringLiteral("Very strong evidence")};
        QList<QVariantList> table;
        for (const Row &r : rows) {
            // Each rate has its own base: with 5 of 20 uses having the feature, 1000 words with it
            // and 4000 without, the columns are 5000 and 3750. An empty base gives 0.
            table.append({r.form, r.count.with, r.count.all, withFeature > 0 ? 1e6 * r.count.with / withFeature : 0.0,
                          without > 0 ? 1e6 * (r.count.all - r.count.with) / without : 0.0, r.ll,
                          evidence[primingEvidenceLevel(r.ll) - 2]});
        }
        return packetOf({{label, FieldType::String, 255},
                         {QStringLiteral("freq"), FieldType::Int32},
                         {wholeName, FieldType::Int32},
                         {QStringLiteral("insidepermil"), FieldType::Float},
                         {QStringLiteral("outsidepermil"), FieldType::Float},
                         {QStringLiteral("ll"), FieldType::Float},
                         {QStringLiteral("bayes"), FieldType::String, 45}},
                        table);
    };
    std::array<QByteArray, 2> packets;
    if (words) {
        packets[0] = packet(rowsOf(wordCounts, 1, [&](int id) { return corpus.wordForm(id); }),
                            QStringLiteral("lex_form"), QStringLiteral("lex_freq"));
    }
    if (units) {
        packets[1] =
            packet(rowsOf(unitCounts, 2,
                          [&](quint64 u) {
                              return corpus.wordForm(int(u >> 32)) + u' ' + corpus.wordForm(int(u & 0xffffffffu));
                          }),
                   QStringLiteral("themwu"), QStringLiteral("cb_freq"));
    }
    return packets;
}

} // namespace kvtest
