/*
 * Counts words, two-word units, longer runs and general figures over chosen texts of a corpus and
 * returns them as table packets. The choice is a list of flags, the flag of a text standing at its
 * id less one, and a flag missing at the end means the text is out. The keyword tables share one
 * path: sentences are counted into hashes, each count is compared with a reference by
 * log-likelihood, and a level from that value decides what is kept. Cluster tables sort all word
 * places so that equal runs become neighbours. The statistics take two calls, one making the rows
 * and one packing them, and both must get the same mttr flag.
 */
#include "researchtools.h"
#include "tablepacket.h"

#include "dataset/dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Number of category columns in the word list. Words in a category outside 1 to 12 still count
// towards the frequency but show in no column.
constexpr int kCategorySlots = 12;

// The base for the per-million rates: all words of the chosen texts, whatever words or limits the
// table itself has.
qint64 listingTokens(const Corpus &corpus, const QList<bool> &inListing)
{
    qint64 tokens = 0;
    for (const CorpusText &t : corpus.texts()) {
        if (inListing.value(t.id - 1))
            tokens += t.tokenCount;
    }
    return tokens;
}

double perMillion(qint64 freq, qint64 tokens)
{
    // 5 hits in 2000 words give 2500. An empty choice of texts gives 0 and no division by zero.
    return tokens > 0 ? 1e6 * double(freq) / double(tokens) : 0.0;
}

// Counts the hits one by one, since the choice of texts differs from call to call. Callers pass
// the word already folded by foldedWords.
int listingFrequency(const Corpus &corpus, const QList<bool> &inListing, const QString &word)
{
    int n = 0;
    for (const Occurrence &o : corpus.occurrences(word))
        n += inListing.value(o.text - 1) ? 1 : 0;
    return n;
}

// The list's distinct words, folded, in list order.
QStringList foldedWords(const QStringList &words)
{
    QStringList out;
    for (const QString &w : words) {
        // Trimming and folding come before the comparison, so entries that differ only in those
        // respects count once. Otherwise listFrequencyPacket would add the same hits twice.
        const QString f = foldCase(w.trimmed());
        if (!f.isEmpty() && !out.contains(f))
            out << f;
    }
    return out;
}

} // namespace

// Narrows a choice of texts and never widens it: flags are only cleared. A category of 0 or less
// means no restriction.
QList<bool> textsOfCategory(const Corpus &corpus, const QList<bool> &inListing, int category)
{
    if (category <= 0)
        return inListing;
    QList<bool> texts = inListing;
    for (const CorpusText &t : corpus.texts()) {
        // Writing needs an index within the list, unlike reading with value(). Texts past its end
        // are out already, so nothing has to be cleared for them.
        if (t.category != category && t.id - 1 < texts.size())
            texts[t.id - 1] = false;
    }
    return texts;
}

// Builds a command with one part per line: the start, the word ids with a "|" line between them,
// then the category. Ids 5 and 9 in category 2 without a start give the lines idn:5, |, idn:9 and
// cat:2.
QString wordListCommand(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words,
                        const QString &start, int category)
{
    const QList<bool> texts = textsOfCategory(corpus, inListing, category);
    QStringList alternatives;
    for (const QString &w : foldedWords(words)) {
        // A word without hits in the chosen texts is left out, so every id in the command finds
        // something. When no word is left the result is a null string, even if a start was given.
        if (listingFrequency(corpus, texts, w) > 0)
            alternatives << QStringLiteral("idn:%1").arg(corpus.wordId(w));
    }
    if (alternatives.isEmpty())
        return QString();
    QStringList lines;
    if (!start.trimmed().isEmpty())
        lines << start.trimmed();
    lines << alternatives.join(QStringLiteral("\n\r|\n\r"));
    if (category > 0)
        lines << QStringLiteral("cat:%1").arg(category);
    return lines.join(QStringLiteral("\n\r"));
}

QByteArray wordFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words)
{
    const qint64 tokens = listingTokens(corpus, inListing);
    QList<std::pair<QString, int>> found;
    for (const QString &w : foldedWords(words)) {
        const int freq = listingFrequency(corpus, inListing, w);
        if (freq > 0)
            found.append({w, freq});
    }
    // Words of equal frequency keep the order of the given list.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QVariantList> rows;
    for (const auto &[word, freq] : found)
        rows.append({word, freq, perMillion(freq, tokens)});
    return packetOf({{QStringLiteral("lex_form"), FieldType::String, 255},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("per_million"), FieldType::Float}},
                    rows);
}

QByteArray listFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<NamedList> &lists)
{
    const qint64 tokens = listingTokens(corpus, inListing);
    QList<QVariantList> rows;
    for (const NamedList &list : lists) {
        int freq = 0;
        for (const QString &w : foldedWords(list.words))
            freq += listingFrequency(corpus, inListing, w);
        // Each list gets its row, in the order given, even when none of its words occur. A word
        // that stands in two lists counts in both.
        rows.append({list.name, freq, perMillion(freq, tokens)});
    }
    return packetOf({{QStringLiteral("display_name"), FieldType::String, 100},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("per_million"), FieldType::Float}},
                    rows);
}

// Counts all words of the chosen texts in one pass, indexed by word id, and then filters, sorts
// and cuts the list before any row is made.
QByteArray corpusWordListPacket(const Corpus &corpus, const QList<bool> &inListing, int limit, int minimum)
{
    struct Count {
        int freq = 0;
        int texts = 0;
        // The text that last raised the texts count. As texts are walked one after another,
        // comparing with it counts each text once without a set per word; text ids start at 1, so
        // 0 means none yet.
        int lastText = 0;
        std::array<int, kCategorySlots + 1> categories{};
    };
    // Word ids run from 1 to typeCount, so place 0 stays unused.
    QList<Count> counts(corpus.typeCount() + 1);
    int textCount = 0;
    for (const CorpusText &t : corpus.texts()) {
        if (!inListing.value(t.id - 1))
            continue;
        ++textCount;
        const bool slot = t.category >= 1 && t.category <= kCategorySlots;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            for (int id : corpus.sentences()[i].ids) {
                Count &c = counts[id];
                ++c.freq;
                if (slot)
                    ++c.categories[size_t(t.category)];
                if (c.lastText != t.id) {
                    c.lastText = t.id;
                    ++c.texts;
                }
            }
        }
    }
    QList<int> ids;
    for (int id = 1; id < counts.size(); ++id) {
        // The test against 0 is needed as well, because a minimum of 0 or less would let in words
        // that the chosen texts do not contain.
        if (counts[id].freq > 0 && counts[id].freq >= minimum)
            ids << id;
    }
    // The forms are fetched once, before the sort, as the comparison would otherwise look them up
    // again and again for equal frequencies.
    QList<QString> forms(counts.size());
    for (int id : std::as_const(ids))
        forms[id] = corpus.wordForm(id);
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        return counts[a].freq != counts[b].freq ? counts[a].freq > counts[b].freq : forms[a] < forms[b];
    });
    // A negative limit means no limit here, while the other tables of this file read it as 0 rows.
    if (limit >= 0 && ids.size() > limit)
        ids.resize(limit);
    const qint64 tokens = listingTokens(corpus, inListing);
    QList<FieldDef> fields{{QStringLiteral("lex_form"), FieldType::String, 255},
                           {QStringLiteral("lex_freq"), FieldType::Int32},
                           {QStringLiteral("per_million"), FieldType::Float}};
    for (int c = 1; c <= kCategorySlots; ++c)
        fields.append({QStringLiteral("category%1").arg(c), FieldType::Int32});
    fields.append({QStringLiteral("text_range"), FieldType::Int32});
    fields.append({QStringLiteral("text_range_note"), FieldType::String, 255});
    QList<QVariantList> rows;
    rows.reserve(ids.size());
    for (int id : std::as_const(ids)) {
        const Count &c = counts[id];
        QVariantList row{forms[id], c.freq, perMillion(c.freq, tokens)};
        // These are shares of the word's own frequency, not of the category's size: 3 of 4 uses in
        // category 2 make 75 per cent there.
        for (int k = 1; k <= kCategorySlots; ++k)
            row << wholePercent(c.categories[size_t(k)], c.freq);
        row << wholePercent(c.texts, textCount) << QStringLiteral("in %1 of %2 texts").arg(c.texts).arg(textCount);
        rows.append(row);
    }
    return packetOf(fields, rows);
}

QList<PlotHit> wordHits(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words)
{
    QList<PlotHit> hits;
    for (const QString &w : foldedWords(words)) {
        for (const Occurrence &o : corpus.occurrences(w)) {
            // Occurrences number sentences within their text and words within their sentence from
            // 1, while a hit uses the zero-based corpus index and word. With firstSentence 10,
            // sentence 3 and position 1 become 12 and 0. Hits are grouped by word in list order,
            // not in text order.
            if (inListing.value(o.text - 1))
                hits.append({corpus.texts()[o.text - 1].firstSentence + o.sentence - 1, o.position - 1});
        }
    }
    return hits;
}

namespace {

// A run of words that occurs at least twice among the places searched. The counts of texts and
// categories are of distinct ones within those places.
struct Cluster {
    QString text;
    int length = 0;
    int freq = 0;
    int texts = 0;
    int categories = 0;
    int category = 0; // kept apart: its category
};

// The clusters among the places given (sentence, first word): the places are sorted once by
// the words that follow them, so that equal runs of every length stand together.
QList<Cluster> clustersAt(const Corpus &corpus, QList<std::pair<int, int>> places, int lengthBits)
{
    // The sort below compares this many words, so it must not be less than the longest run taken
    // out afterwards, or equal runs might not stand together.
    constexpr int kLongest = 8;
    const auto &sentences = corpus.sentences();
    // Reads past the sentence end as id 0, which no word has. A run can therefore never reach into
    // the next sentence, and a shorter rest sorts before a longer one.
    auto idAt = [&](const std::pair<int, int> &p, int k) {
        const QList<int> &ids = sentences[p.first].ids;
        return p.second + k < ids.size() ? ids[p.second + k] : 0; // 0: the sentence has ended
    };
    std::sort(places.begin(), places.end(), [&](const auto &a, const auto &b) {
        for (int k = 0; k < kLongest; ++k) {
            const int x = idAt(a, k);
            const int y = idAt(b, k);
            if (x != y)
                return x < y;
            // Both sentences have ended at the same point, so all further ids would be 0 on either
            // side.
            if (x == 0)
                break;
        }
        // Equal words fall back on the place itself, which gives one definite order.
        return a < b;
    });
    QList<Cluster> found;
    for (int length = 3; length <= kLongest; ++length) {
        // Bit 0 stands for length 3 and bit 5 for length 8, so a value of 5 asks for lengths 3 and
        // 5.
        if (!(lengthBits & (1 << (length - 3))))
            continue;
        for (qsizetype i = 0; i < places.size();) {
            qsizetype j = i + 1;
            // If the last word of the run is missing, the sentence is too short from this place
            // on, and the place is skipped for this length.
            if (idAt(places[i], length - 1) == 0) {
                i = j;
                continue;
            }
            auto same = [&](qsizetype a, qsizetype b) {
                for (int k = 0; k < length; ++k) {
                    if (idAt(places[a], k) != idAt(places[b], k))
                        return false;
                }
                return true;
            };
            // It is enough to look at the following places, because the sort has put all runs with
            // the same first words side by side.
            while (j < places.size() && same(i, j))
                ++j;
            // A run seen once is no cluster. Every starting place counts, so runs may overlap:
            // four equal words in a row hold the same run of three twice.
            if (j - i >= 2) {
                QSet<int> texts;
                QSet<int> categories;
                for (qsizetype k = i; k < j; ++k) {
                    const int text = sentences[places[k].first].text;
                    texts.insert(text);
                    categories.insert(corpus.texts()[text - 1].category);
                }
                QStringList words;
                for (int k = 0; k < length; ++k)
                    words << corpus.wordForm(idAt(places[i], k));
                found.append({words.join(u' '), length, int(j - i), int(texts.size()), int(categories.size()), 0});
            }
            i = j;
        }
    }
    return found;
}

// Lists every word of the chosen texts as a possible start, including those too near the sentence
// end; clustersAt drops them length by length.
QList<std::pair<int, int>> placesIn(const Corpus &corpus, const QList<bool> &texts)
{
    QList<std::pair<int, int>> places;
    for (const CorpusText &t : corpus.texts()) {
        if (!texts.value(t.id - 1))
            continue;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            for (int w = 0; w < corpus.sentences()[i].ids.size(); ++w)
                places.append({i, w});
        }
    }
    return places;
}

} // namespace

QByteArray clustersPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<int> &categories,
                          int lengthBits, int limit, bool merged, bool byFrequency)
{
    QList<bool> texts = inListing;
    // An empty list of categories means all of them. Otherwise the flags of texts in other
    // categories are cleared in a copy.
    if (!categories.isEmpty()) {
        for (const CorpusText &t : corpus.texts()) {
            if (!categories.contains(t.category) && t.id - 1 < texts.size())
                texts[t.id - 1] = false;
        }
    }
    auto usual = [](const Cluster &a, const Cluster &b) {
        if (a.freq != b.freq)
            return a.freq > b.freq;
        return a.length != b.length ? a.length > b.length : a.text < b.text;
    };
    QList<QVariantList> rows;
    // The merged table searches all chosen texts at once, so a run may have its two uses in
    // different categories, and the limit holds for the table as a whole.
    if (merged) {
        QList<Cluster> found = clustersAt(corpus, placesIn(corpus, texts), lengthBits);
        // Without byFrequency the spread over categories comes first and frequency second; with it
        // the two change places. Length and text then settle ties, so the order does not depend on
        // the search.
        std::sort(found.begin(), found.end(), [&](const Cluster &a, const Cluster &b) {
            if (!byFrequency && a.categories != b.categories)
                return a.categories > b.categories;
            if (a.freq != b.freq)
                return a.freq > b.freq;
            if (a.categories != b.categories)
                return a.categories > b.categories;
            return a.length != b.length ? a.length > b.length : a.text < b.text;
        });
        for (const Cluster &c : found.mid(0, qMax(0, limit)))
            rows.append({c.text, c.length, c.freq, c.texts, c.categories});
        return packetOf({{QStringLiteral("cluster"), FieldType::String, 255},
                         {QStringLiteral("length"), FieldType::Int32},
                         {QStringLiteral("freq"), FieldType::Int32},
                         {QStringLiteral("texts"), FieldType::Int32},
                         {QStringLiteral("categories"), FieldType::Int32}},
                        rows);
    }
    // Each category is searched by itself: a run must occur twice within it, and the limit applies
    // to each category anew. Categories not chosen have no places left and give no rows.
    for (const CorpusCategory &category : corpus.categories()) {
        QList<bool> inCategory = textsOfCategory(corpus, texts, category.id);
        QList<Cluster> found = clustersAt(corpus, placesIn(corpus, inCategory), lengthBits);
        std::sort(found.begin(), found.end(), usual);
        for (const Cluster &c : found.mid(0, qMax(0, limit)))
            rows.append({category.name, c.text, c.length, c.freq, c.texts});
    }
    return packetOf({{QStringLiteral("category"), FieldType::String, 100},
                     {QStringLiteral("cluster"), FieldType::String, 255},
                     {QStringLiteral("length"), FieldType::Int32},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("texts"), FieldType::Int32}},
                    rows);
}

// Compares a hits in A words with b hits in B words. The expected counts share out a + b by size,
// and the sign shows the direction: positive when a's share is at least b's, negative when it is
// smaller. For 8 of 10 against 20 of 100 the expected counts are about 2.55 and 25.45, and the
// result is about 8.68.
double keynessLogLikelihood(double a, double A, double b, double B)
{
    // With an empty side or no hits at all there is nothing to compare, and the divisions below
    // would fail; 0 counts as no evidence.
    if (A <= 0 || B <= 0 || a + b <= 0)
        return 0;
    const double e1 = A * (a + b) / (A + B);
    const double e2 = B * (a + b) / (A + B);
    double g = 0;
    // A zero count adds nothing to the sum, whereas taking its logarithm would spoil the result.
    if (a > 0)
        g += a * std::log(a / e1);
    if (b > 0)
        g += b * std::log(b / e2);
    g *= 2;
    return a / A < b / B ? -g : g;
}

// Lowers the log-likelihood by the logarithm of the combined size, so larger corpora need a higher
// value. With ll 20 and a million words in all, 20 - 13.82 leaves 6.18, which is level 1. A result
// of -1 means too little evidence to keep. A + B must be above 0.
int keynessLevel(double ll, double A, double B)
{
    const double bic = ll - std::log(A + B);
    return bic >= 10 ? 2 : bic >= 6 ? 1 : bic >= 2 ? 0 : -1;
}

namespace {

QString evidenceWords(int level)
{
    static const QString words[] = {QStringLiteral("Some evidence"), QStringLiteral("Strong evidence"),
                                    QStringLiteral("Very strong evidence")};
    // The bounds protect the array, but they also make -1 read as the weakest label, so rows below
    // level 0 have to be dropped before this is called.
    return words[qBound(0, level, 2)];
}

// Counts of words (by id) and of two-word units (ids packed) in some sentences.
struct Counts {
    QHash<int, int> words;
    QHash<quint64, int> units;
    // Counts words only, and serves as the base for two-word units too.
    qint64 tokens = 0;
};

// Adds to what c already holds, so one object can gather many sentences. Going sentence by
// sentence keeps units from crossing a sentence end.
void countSentence(const CorpusSentence &s, Counts &c)
{
    c.tokens += s.ids.size();
    for (qsizetype i = 0; i < s.ids.size(); ++i) {
        ++c.words[s.ids[i]];
        if (i + 1 < s.ids.size())
            ++c.units[quint64(s.ids[i]) << 32 | quint64(s.ids[i + 1])];
    }
}

// Undoes the packing in countSentence: upper 32 bits for the first word, lower 32 for the second.
QString unitText(const Corpus &corpus, quint64 unit)
{
    return corpus.wordForm(int(unit >> 32)) + u' ' + corpus.wordForm(int(unit & 0xffffffffu));
}

// The whole count includes the inside count, so the uses outside are the difference of the two.
struct KeyRow {
    QString form;
    int inside = 0;
    int whole = 0;
    double ll = 0;
    int level = 0;
};

// Works for word ids and packed units alike. The callers name the key type themselves, because it
// cannot be deduced from a lambda passed as a std::function.
template <typename Key>
QList<KeyRow> keyRows(const QHash<Key, int> &inside, const QHash<Key, int> &whole, double insideTokens,
                      double outsideTokens, int minimum, const std::function<QString(Key)> &text)
{
    QList<KeyRow> rows;
    // Only forms that occur inside are looked at, so one found only outside never becomes a row.
    for (auto it = inside.cbegin(); it != inside.cend(); ++it) {
        if (it.value() < minimum)
            continue;
        // The reference has to be separate from the inside part, hence the subtraction before the
        // comparison.
        const int all = whole.value(it.key());
        const double ll = keynessLogLikelihood(it.value(), insideTokens, all - it.value(), outsideTokens);
        const int level = keynessLevel(ll, insideTokens, outsideTokens);
        // A form rarer inside than outside has a negative ll and is dropped here along with those
        // of too little evidence.
        if (ll > 0 && level >= 0)
            rows.append({text(it.key()), it.value(), all, ll, level});
    }
    std::sort(rows.begin(), rows.end(),
              [](const KeyRow &a, const KeyRow &b) { return a.ll != b.ll ? a.ll > b.ll : a.form < b.form; });
    return rows;
}

} // namespace

// Compares the sentences marked in inside with the remaining sentences of the same texts. inside
// goes by sentence index in the corpus, inListing by text.
std::array<QByteArray, 2> insideKeywordPackets(const Corpus &corpus, const QList<bool> &inListing,
                                               const QList<bool> &inside, int limit, bool words, bool units)
{
    Counts in;
    Counts all;
    for (qsizetype i = 0; i < corpus.sentences().size(); ++i) {
        const CorpusSentence &s = corpus.sentences()[i];
        if (!inListing.value(s.text - 1))
            continue;
        // A marked sentence is counted in both, but only if its text is chosen. This keeps every
        // inside count within the whole count, so no difference can turn negative.
        countSentence(s, all);
        if (inside.value(i))
            countSentence(s, in);
    }
    const double insideTokens = double(in.tokens);
    const double outsideTokens = double(all.tokens - in.tokens);
    auto packet = [&](const QList<KeyRow> &rows, const QString &label, const QString &wholeName) {
        QList<QVariantList> out;
        for (const KeyRow &r : rows.mid(0, qMax(0, limit))) {
            // The level goes out as a number, with 2, 1 and 0 becoming 8, 4 and 2.
            const int evidence = r.level == 2 ? 8 : r.level == 1 ? 4 : 2;
            out.append({r.form, r.inside, r.whole, insideTokens > 0 ? 1e6 * r.inside / insideTokens : 0.0,
                        outsideTokens > 0 ? 1e6 * (r.whole - r.inside) / outsideTokens : 0.0, r.ll, evidence});
        }
        return packetOf({{label, FieldType::String, 255},
                         {QStringLiteral("freq"), FieldType::Int32},
                         {wholeName, FieldType::Int32},
                         {QStringLiteral("insidepermil"), FieldType::Float},
                         {QStringLiteral("outsidepermil"), FieldType::Float},
                         {QStringLiteral("ll"), FieldType::Float},
                         {QStringLiteral("feature_value"), FieldType::Int32}},
                        out);
    };
    std::array<QByteArray, 2> packets;
    if (words) {
        packets[0] = packet(keyRows<int>(in.words, all.words, insideTokens, outsideTokens, 1,
                                         [&](int id) { return corpus.wordForm(id); }),
                            QStringLiteral("lex_form"), QStringLiteral("lex_freq"));
    }
    if (units) {
        packets[1] = packet(keyRows<quint64>(in.units, all.units, insideTokens, outsideTokens, 2,
                                             [&](quint64 u) { return unitText(corpus, u); }),
                            QStringLiteral("themwu"), QStringLiteral("cb_freq"));
    }
    return packets;
}

// Words and two-word units of the study texts go into a single table, ordered together and cut by
// one limit, so units can push words out of it.
QByteArray crossCorpusKeywordPacket(const Corpus &study, const QList<bool> &studyTexts, const Corpus &reference,
                                    const QList<bool> &referenceTexts, int limit, bool words, bool units)
{
    // Counted by form, so that the two corpora need not share their word ids.
    auto count = [](const Corpus &corpus, const QList<bool> &texts, QHash<QString, int> &forms, qint64 &tokens) {
        Counts c;
        for (const CorpusSentence &s : corpus.sentences()) {
            if (texts.value(s.text - 1))
                countSentence(s, c);
        }
        // The lambda has three results: the total and the word counts go into its reference
        // parameters, the unit counts are returned. Both calls must come before add is used, which
        // reads n1 and n2.
        tokens = c.tokens;
        for (auto it = c.words.cbegin(); it != c.words.cend(); ++it)
            forms.insert(corpus.wordForm(it.key()), it.value());
        QHash<QString, int> unitForms;
        for (auto it = c.units.cbegin(); it != c.units.cend(); ++it)
            unitForms.insert(unitText(corpus, it.key()), it.value());
        return unitForms;
    };
    QHash<QString, int> studyWords;
    QHash<QString, int> referenceWords;
    qint64 n1 = 0;
    qint64 n2 = 0;
    const QHash<QString, int> studyUnits = count(study, studyTexts, studyWords, n1);
    const QHash<QString, int> referenceUnits = count(reference, referenceTexts, referenceWords, n2);
    struct Row {
        QString form;
        int o1;
        int o2;
        double ll;
        int level;
    };
    QList<Row> rows;
    auto add = [&](const QHash<QString, int> &mine, const QHash<QString, int> &theirs, int minimum) {
        for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
            const int o1 = it.value();
            const int o2 = theirs.value(it.key());
            // A form missing from the reference counts as 0 there and can still be key. A form
            // with a larger share in the reference than in the study is left out.
            if (o1 < minimum || double(o2) / double(n2) > double(o1) / double(n1))
                continue;
            const double ll = keynessLogLikelihood(o1, double(n1), o2, double(n2));
            const int level = keynessLevel(ll, double(n1), double(n2));
            if (level >= 0)
                rows.append({it.key(), o1, o2, ll, level});
        }
    };
    // Both sizes are divisors in add and in the rates further down. If either is 0 no rows are
    // made, so the rates need no test of their own.
    if (n1 > 0 && n2 > 0) {
        if (words)
            add(studyWords, referenceWords, 1);
        if (units)
            add(studyUnits, referenceUnits, 2);
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.ll != b.ll ? a.ll > b.ll : a.form < b.form; });
    QList<QVariantList> out;
    for (const Row &r : rows.mid(0, qMax(0, limit))) {
        out.append({r.form, r.o1, 1e6 * r.o1 / double(n1), r.o2, 1e6 * r.o2 / double(n2), r.ll,
                    evidenceWords(r.level) + QStringLiteral(" in favour")});
    }
    return packetOf({{QStringLiteral("Word"), FieldType::String, 255},
                     {QStringLiteral("Study_Freq"), FieldType::Int32},
                     {QStringLiteral("Study_Per_Million"), FieldType::Float},
                     {QStringLiteral("Ref_Freq"), FieldType::Int32},
                     {QStringLiteral("Ref_Per_Million"), FieldType::Float},
                     {QStringLiteral("LL"), FieldType::Float},
                     {QStringLiteral("Bayes"), FieldType::String, 45}},
                    out);
}

// Finds the words that are key in several texts of a category. Each text is tested by itself
// against all the other chosen texts, including those of other categories.
QByteArray keyKeywordPacket(const Corpus &corpus, const QList<bool> &inListing, int category, int limit)
{
    Counts all;
    for (const CorpusSentence &s : corpus.sentences()) {
        if (inListing.value(s.text - 1))
            countSentence(s, all);
    }
    QHash<int, int> keyIn; // word id -> texts where it is key
    int texts = 0;
    for (const CorpusText &t : corpus.texts()) {
        if (t.category != category || !inListing.value(t.id - 1))
            continue;
        // Counts every chosen text of the category, with or without keywords, as the base of the
        // proportion.
        ++texts;
        QHash<int, int> here;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            for (int id : corpus.sentences()[i].ids)
                ++here[id];
        }
        const double n1 = t.tokenCount;
        // The text's own words are taken out of the totals, here and for each single word, so that
        // it is not compared with itself. If it is the only chosen text, n2 is 0 and no word is
        // key.
        const double n2 = double(all.tokens) - n1;
        for (auto it = here.cbegin(); it != here.cend(); ++it) {
            const double o1 = it.value();
            const double o2 = all.words.value(it.key()) - o1;
            if (n1 <= 0 || n2 <= 0 || o2 / n2 > o1 / n1)
                continue;
            const double ll = keynessLogLikelihood(o1, n1, o2, n2);
            // The same measure as in keynessLevel, but a value of exactly 2 is not enough here.
            if (ll - std::log(n1 + n2) > 2)
                ++keyIn[it.key()];
        }
    }
    QList<std::pair<QString, int>> rows;
    for (auto it = keyIn.cbegin(); it != keyIn.cend(); ++it) {
        // A word has to be key in at least two texts. One that is key in 3 of 12 texts gets a
        // proportion of 25.
        if (it.value() >= 2)
            rows.append({corpus.wordForm(it.key()), it.value()});
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<QVariantList> out;
    for (const auto &[word, count] : rows.mid(0, qMax(0, limit)))
        out.append({word, count, texts > 0 ? 100.0 * count / texts : 0.0});
    return packetOf({{QStringLiteral("Keyword"), FieldType::String, 45},
                     {QStringLiteral("Text_Count"), FieldType::Int32},
                     {QStringLiteral("Proportion"), FieldType::Float}},
                    out);
}

namespace {

// Running sums for one row of the statistics. The paragraphs are added by statisticsRows from the
// texts, everything else by addSentence.
struct Figures {
    qint64 words = 0;
    qint64 numbers = 0;
    qint64 punctuation = 0;
    qint64 sentences = 0;
    qint64 paragraphs = 0;
    qint64 letters = 0;
    std::array<qint64, 16> byLength{}; // [1..14], [15] 15 or more
    QList<int> ids;                    // the words in text order, for the type-token ratios
};

void addSentence(const CorpusSentence &s, Figures &f)
{
    // Groups of digits joined by a point or comma are one number, so 1,234.5 counts once.
    static const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)*"));
    ++f.sentences;
    f.words += s.ids.size();
    f.ids << s.ids;
    for (const QString &w : s.words) {
        f.letters += w.size();
        // Lengths above 15 are counted at 15, the last place of the array.
        ++f.byLength[size_t(qMin<qsizetype>(w.size(), 15))];
    }
    // What the words leave: numbers, then punctuation and symbols.
    QString rest = s.string;
    // Each word is replaced by as many spaces as it had characters, so the places of the later
    // spans still fit the text.
    for (const WordSpan &span : s.spans)
        rest.replace(span.start, span.length, QString(span.length, u' '));
    // The iterator works on the text as it was at the start, and the replacements keep its length,
    // so the positions found stay valid while rest changes.
    for (auto it = number.globalMatch(rest); it.hasNext();) {
        const auto m = it.next();
        ++f.numbers;
        // Numbers are blanked before punctuation is counted, otherwise the point in 3.50 would
        // count as a mark.
        rest.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    }
    for (QChar c : std::as_const(rest))
        f.punctuation += c.isPunct() || c.isSymbol() ? 1 : 0;
}

double ratio(qint64 part, qint64 whole)
{
    return whole > 0 ? double(part) / double(whole) : 0.0;
}

// Per cent of distinct words in ids[from, from + length).
double typeTokenRatio(const QList<int> &ids, qsizetype from, qsizetype length)
{
    // The range must lie within ids. Three distinct words among four give 75; an empty range gives
    // 0.
    QSet<int> types;
    for (qsizetype i = from; i < from + length; ++i)
        types.insert(ids[i]);
    return length > 0 ? 100.0 * double(types.size()) / double(length) : 0.0;
}

// Makes one row whose values have to follow the field order of statisticsPacket exactly, with the
// two mttr values present only when asked for.
QList<QVariantList> rowOf(int marker, const QString &name, const Figures &f, bool withMttr)
{
    const auto n = f.ids.size();
    const double ttr = typeTokenRatio(f.ids, 0, n);
    // Only full blocks count: if a block were 1000 words, a text of 2500 would give the mean of
    // two blocks and leave out the last 500. With less than one block the plain ratio is used
    // instead.
    const qsizetype blocks = n / kStatisticsBlock;
    double sttr = ttr;
    if (blocks > 0) {
        double sum = 0;
        for (qsizetype b = 0; b < blocks; ++b)
            sum += typeTokenRatio(f.ids, b * kStatisticsBlock, kStatisticsBlock);
        sttr = sum / double(blocks);
    }
    // The token count takes in numbers and punctuation, while the types and ratios rest on words
    // alone.
    QVariantList row{marker,
                     name,
                     f.words + f.numbers + f.punctuation,
                     qint64(QSet<int>(f.ids.cbegin(), f.ids.cend()).size()),
                     ttr,
                     kStatisticsBlock,
                     sttr};
    if (withMttr) {
        // The mean ratio of every window of a block's length, moved on one word at a time.
        double mttr = ttr;
        if (n >= kStatisticsBlock) {
            // Keeps the count of each word in the window, so that a step costs one removal and one
            // addition and not a fresh count of the block.
            QHash<int, int> inWindow;
            for (qsizetype i = 0; i < kStatisticsBlock; ++i)
                ++inWindow[f.ids[i]];
            double sum = 100.0 * double(inWindow.size()) / kStatisticsBlock;
            for (qsizetype i = kStatisticsBlock; i < n; ++i) {
                // A word whose count falls to 0 must leave the hash, because the hash's size is
                // taken as the number of distinct words.
                if (--inWindow[f.ids[i - kStatisticsBlock]] == 0)
                    inWindow.remove(f.ids[i - kStatisticsBlock]);
                ++inWindow[f.ids[i]];
                sum += 100.0 * double(inWindow.size()) / kStatisticsBlock;
            }
            // The number of windows: a text of exactly one block has one, and each further word
            // adds one more.
            mttr = sum / double(n - kStatisticsBlock + 1);
        }
        row << mttr << 1;
    }
    row << f.sentences << ratio(f.words, f.sentences) << f.paragraphs << ratio(f.words, f.paragraphs) << f.numbers
        << f.punctuation << f.words;
    for (size_t k = 1; k <= 15; ++k)
        row << f.byLength[k];
    row << ratio(f.letters, f.words);
    // A list holding the single row, which the caller's << appends to its own rows.
    return {row};
}

} // namespace

// Gives a row marked 0 for each category in corpus order and then the total, marked 100. A
// category without chosen texts has no row, but the total is always there, with zeros if nothing
// was chosen.
QList<QVariantList> statisticsRows(const Corpus &corpus, const QList<bool> &inListing, const QString &totalName,
                                   bool mttr)
{
    QList<QVariantList> rows;
    Figures total;
    for (const CorpusCategory &category : corpus.categories()) {
        Figures f;
        bool any = false;
        for (const CorpusText &t : corpus.texts()) {
            if (t.category != category.id || !inListing.value(t.id - 1))
                continue;
            any = true;
            f.paragraphs += t.paragraphCount;
            total.paragraphs += t.paragraphCount;
            for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
                addSentence(corpus.sentences()[i], f);
                // The total is fed within the category loop, so its words stand category by
                // category. Its block and window ratios depend on that order, which would change
                // them if the loops were rearranged.
                addSentence(corpus.sentences()[i], total);
            }
        }
        if (any)
            rows << rowOf(0, category.name, f, mttr);
    }
    rows << rowOf(100, totalName, total, mttr);
    return rows;
}

// The fields are listed in the order in which rowOf fills a row. mttr must be the value given to
// statisticsRows, or all columns after sttr would be shifted by two.
QByteArray statisticsPacket(const QList<QVariantList> &rows, bool mttr)
{
    QList<FieldDef> fields{
        {QStringLiteral("rowkind"), FieldType::Int32},     {QStringLiteral("category"), FieldType::String, 100},
        {QStringLiteral("token_count"), FieldType::Int32}, {QStringLiteral("types"), FieldType::Int32},
        {QStringLiteral("ttr"), FieldType::Float},         {QStringLiteral("block_size"), FieldType::Int32},
        {QStringLiteral("sttr"), FieldType::Float}};
    if (mttr) {
        fields.append({QStringLiteral("mttr"), FieldType::Float});
        fields.append({QStringLiteral("mttr_increment"), FieldType::Int32});
    }
    fields.append({QStringLiteral("sentences"), FieldType::Int32});
    fields.append({QStringLiteral("mean_sentence_length"), FieldType::Float});
    fields.append({QStringLiteral("paragraphs"), FieldType::Int32});
    fields.append({QStringLiteral("mean_paragraph_length"), FieldType::Float});
    fields.append({QStringLiteral("numbers_in_digits"), FieldType::Int32});
    fields.append({QStringLiteral("punctuation"), FieldType::Int32});
    fields.append({QStringLiteral("words"), FieldType::Int32});
    for (int k = 1; k <= 14; ++k)
        fields.append({QStringLiteral("letters%1").arg(k), FieldType::Int32});
    fields.append({QStringLiteral("letters15plus"), FieldType::Int32});
    fields.append({QStringLiteral("mean_word_length"), FieldType::Float});
    return packetOf(fields, rows);
}

QByteArray textListPacket(const Corpus &corpus, const QList<bool> &inListing, const QString &url)
{
    QList<QVariantList> rows;
    for (const CorpusText &t : corpus.texts()) {
        if (!inListing.value(t.id - 1))
            continue;
        // The category number is used as a one-based index into the categories, so every chosen
        // text must have one. An empty url leaves the address column empty and does not give a
        // bare title.
        rows.append({url.isEmpty() ? QString() : url + u'/' + t.title, t.id, corpus.categories()[t.category - 1].name,
                     citationOf(corpus, t.id)});
    }
    return packetOf({{QStringLiteral("cb_text_url"), FieldType::String, 255},
                     {QStringLiteral("idcb_corpus_texts"), FieldType::Int32},
                     {QStringLiteral("cb_category"), FieldType::String, 100},
                     {QStringLiteral("cb_citation"), FieldType::String, 255}},
                    rows);
}

} // namespace kvtest
