#include "concordance.h"
#include "linefeatures.h"
#include "multisearch.h"
#include "primingmodel.h"
#include "researchtools.h"
#include "tablepacket.h"

#include "dataset/dataset.h"
#include "dataset/packettext.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::DataSetError;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

constexpr int kDefaultLineLimit = 200;
constexpr int kSpecialCorpusLineLimit = 200;
constexpr int kWindow = 4; // words each side of the node for collocates and ids
constexpr int kCategorySlots = 12;

// ---- Reading the instructions

// How a word of a pattern follows the one before it.
enum class Link {
    Next,      // the very next word
    Gap,       // "_": later in the sentence
    SpacedGap, // "*": later, with at least one word between
};

struct Pattern {
    QList<int> ids;    // word ids in query order
    QList<Link> links; // links[k] joins ids[k] and ids[k + 1]
};

struct Instructions {
    QList<Pattern> alternatives;      // "|" parts; a line matches when any of them does
    std::optional<MultiSearch> multi; // the "ms..." lines of a multiple search, in place of the alternatives
    QList<int> categories;            // "cat:": only the texts of these categories give lines; empty: all
    bool includeDuplicates = false;
    int skip = 0;
    int limit = kDefaultLineLimit;
};

bool hasLetterOrDigit(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

int numberOf(const QString &line, qsizetype valueAt, int minimum)
{
    bool ok = false;
    const int value = line.mid(valueAt).trimmed().toInt(&ok);
    if (!ok || value < minimum) {
        throw ConcordanceError(
            QStringLiteral("concinstructions: \"%1\" needs a whole number of at least %2").arg(line).arg(minimum));
    }
    return value;
}

Instructions readInstructions(const QString &text)
{
    // Instructions are joined by LF CR; the term check's match inside them uses CR LF.
    static const QRegularExpression breaks(QStringLiteral("\n\r|\r\n|\n|\r"));
    Instructions in;
    Pattern current;
    Link pending = Link::Next;
    auto addWord = [&](int id) {
        if (!current.ids.isEmpty())
            current.links << pending;
        current.ids << id;
        pending = Link::Next;
    };
    auto closeAlternative = [&] {
        if (!current.ids.isEmpty())
            in.alternatives << current;
        current = Pattern{};
        pending = Link::Next;
    };
    for (const QString &raw : text.split(breaks, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"idn:")) {
            addWord(numberOf(line, 4, 1));
        } else if (line.startsWith(u"allinone:")) {
            const QStringList items = line.mid(9).split(u',');
            bool countOk = false;
            const int count = items.value(0).trimmed().toInt(&countOk);
            if (!countOk || count < 1 || items.size() != count + 2) {
                throw ConcordanceError(
                    QStringLiteral("concinstructions: \"%1\" is not \"allinone:N,type,id1,...,idN\"").arg(line));
            }
            for (qsizetype i = 2; i < items.size(); ++i)
                addWord(numberOf(items[i], 0, 1));
        } else if (line == u"|") {
            closeAlternative();
        } else if (line == u"_") {
            pending = Link::Gap;
        } else if (line == u"*") {
            pending = Link::SpacedGap;
        } else if (line.startsWith(u"r:")) {
            numberOf(line, 2, 0); // the server's ranking choice; the lines keep text order
        } else if (line.startsWith(u"incdup:")) {
            in.includeDuplicates = line.mid(7).trimmed() == u"y";
        } else if (line.startsWith(u"s:")) {
            in.skip = numberOf(line, 2, 0);
        } else if (line.startsWith(u"l:")) {
            in.limit = numberOf(line, 2, 0);
        } else if (line.startsWith(u"cat:")) {
            for (const QString &item : line.mid(4).split(u',', Qt::SkipEmptyParts))
                in.categories << numberOf(item, 0, 1);
        } else if (MultiSearch ms = in.multi.value_or(MultiSearch{}); readMultiSearchLine(line, ms)) {
            in.multi = ms;
        } else if (hasLetterOrDigit(line)) {
            throw ConcordanceError(QStringLiteral("concinstructions: \"%1\" is not an instruction").arg(line));
        }
        // Anything else is a punctuation token of a divided query: it takes no part in matching.
    }
    closeAlternative();
    if (in.multi && in.multi->boxes[in.multi->nodeBox - 1].isEmpty())
        throw ConcordanceError(
            QStringLiteral("concinstructions: the node box %1 has no \"msbox:\" line").arg(in.multi->nodeBox));
    if (in.alternatives.isEmpty() && !in.multi)
        throw ConcordanceError(
            QStringLiteral("concinstructions hold no word to search for (\"idn:\" or \"allinone:\")"));
    return in;
}

// ---- Matching

struct Match {
    int sentence = 0;  // index into Corpus::sentences()
    QList<int> words;  // positions (from 0) of the pattern's words
    int nodeFirst = 0; // the node: the whole run when the words stand together, else the first word
    int nodeLast = 0;
};

// The leftmost way to complete the pattern from its first word at `start`; empty when there is none.
QList<int> completeAt(const QStringList &words, qsizetype start, const QStringList &forms, const QList<Link> &links)
{
    QList<int> at{int(start)};
    qsizetype pos = start;
    for (qsizetype k = 1; k < forms.size(); ++k) {
        qsizetype from = pos + 1;
        qsizetype to = pos + 1;
        switch (links[k - 1]) {
        case Link::Next:
            break;
        case Link::Gap:
            to = words.size() - 1;
            break;
        case Link::SpacedGap:
            from = pos + 2;
            to = words.size() - 1;
            break;
        }
        qsizetype found = -1;
        for (qsizetype q = from; q <= to && q < words.size(); ++q) {
            if (words[q] == forms[k]) {
                found = q;
                break;
            }
        }
        if (found < 0)
            return {};
        at << int(found);
        pos = found;
    }
    return at;
}

// Every match of the query in the listing, in text, sentence and position order; a place where
// two alternatives match counts once.
QList<Match> findMatches(const Corpus &corpus, const QList<bool> &listed, const Instructions &in)
{
    QList<bool> inListing = listed;
    if (!in.categories.isEmpty()) {
        for (const CorpusText &t : corpus.texts()) {
            if (!in.categories.contains(t.category))
                inListing[t.id - 1] = false;
        }
    }
    QList<Match> found;
    if (in.multi) {
        for (const MultiHit &h : findMultiHits(corpus, inListing, *in.multi))
            found.append({h.sentence, h.positions, h.positions.first(), h.positions.first()});
        return found;
    }
    for (const Pattern &p : in.alternatives) {
        QStringList forms;
        for (int id : p.ids)
            forms << corpus.wordForm(id);
        if (forms.contains(QString()))
            continue; // a word the corpus does not have: no match
        const bool together = std::all_of(p.links.cbegin(), p.links.cend(), [](Link l) { return l == Link::Next; });
        for (const Occurrence &o : corpus.occurrences(forms.first())) {
            if (!inListing.value(o.text - 1))
                continue;
            const int index = corpus.texts()[o.text - 1].firstSentence + o.sentence - 1;
            const QList<int> at = completeAt(corpus.sentences()[index].words, o.position - 1, forms, p.links);
            if (at.isEmpty())
                continue;
            found.append({index, at, at.first(), together ? at.last() : at.first()});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Match &a, const Match &b) {
        return a.sentence != b.sentence ? a.sentence < b.sentence : a.words.first() < b.words.first();
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Match &a, const Match &b) {
                                return a.sentence == b.sentence && a.words.first() == b.words.first();
                            }),
                found.end());
    return found;
}

// The query as one text: its words with their dividers, alternatives joined by " | ".
QString queryText(const Corpus &corpus, const Instructions &in)
{
    QStringList parts;
    for (const Pattern &p : in.alternatives) {
        QString text = corpus.wordForm(p.ids.first());
        for (qsizetype k = 1; k < p.ids.size(); ++k) {
            static const QString joins[] = {QStringLiteral(" "), QStringLiteral(" _ "), QStringLiteral(" * ")};
            text += joins[int(p.links[k - 1])] + corpus.wordForm(p.ids[k]);
        }
        parts << text;
    }
    return parts.join(QStringLiteral(" | "));
}

// ---- Figures of the listing

class Listing {
public:
    Listing(const Corpus &corpus, const QList<bool> &inListing) : m_corpus(corpus), m_in(inListing)
    {
        for (const CorpusText &t : corpus.texts()) {
            if (!holds(t.id))
                continue;
            m_tokens += t.tokenCount;
            ++m_texts;
            m_categoryTokens[t.category] += t.tokenCount;
            m_sentences += t.sentenceCount;
        }
        m_whole = m_texts == corpus.texts().size();
    }
    bool holds(int textId) const { return m_in.value(textId - 1); }
    int tokens() const { return m_tokens; }
    int texts() const { return m_texts; }
    int sentences() const { return m_sentences; }
    int categoryTokens(int category) const { return m_categoryTokens.value(category); }
    int frequency(const QString &word) const { return frequency(m_corpus.wordId(word)); }
    int frequency(int id) const
    {
        if (m_whole)
            return m_corpus.frequency(id);
        if (m_frequencies.isEmpty()) {
            m_frequencies.fill(0, m_corpus.typeCount() + 1);
            for (const CorpusSentence &s : m_corpus.sentences()) {
                if (holds(s.text)) {
                    for (int w : s.ids)
                        ++m_frequencies[w];
                }
            }
        }
        return m_frequencies.value(id);
    }

private:
    const Corpus &m_corpus;
    const QList<bool> &m_in;
    bool m_whole = false;
    int m_tokens = 0;
    int m_texts = 0;
    int m_sentences = 0;
    QHash<int, int> m_categoryTokens;
    mutable QList<int> m_frequencies; // by word id, counted on first use
};

template <typename Row, typename Less> QList<Row> topRows(QList<Row> rows, Less less, int limit)
{
    std::stable_sort(rows.begin(), rows.end(), less);
    if (rows.size() > qMax(0, limit))
        rows.resize(qMax(0, limit));
    return rows;
}

// ---- The line table

int shortOf(qsizetype v)
{
    return int(qMin<qsizetype>(v, 32767));
}

class LineWriter {
public:
    LineWriter()
    {
        m_table.setData(lineLayoutPacket());
        m_table.setLogChanges(false);
        const QStringList names = m_table.fieldNames();
        for (int i = 0; i < names.size(); ++i)
            m_fieldAt.insert(names[i], i);
    }
    void begin() { m_row = QVariantList(m_fieldAt.size()); }
    void set(const QString &name, const QVariant &value)
    {
        const auto it = m_fieldAt.constFind(name);
        if (it == m_fieldAt.cend())
            throw DataSetError(QStringLiteral("the line layout has no field %1").arg(name));
        m_row[*it] = value;
    }
    void post() { m_table.appendRecord(m_row); }
    QByteArray data() const { return m_table.data(); }

private:
    DataSet m_table;
    QHash<QString, int> m_fieldAt;
    QVariantList m_row;
};

QByteArray linesPacketOf(const Corpus &corpus, const Listing &listing, const QList<Match> &lines, int firstRank)
{
    LineWriter out;
    if (lines.isEmpty())
        return out.data();

    const QList<CorpusSentence> &sentences = corpus.sentences();
    QList<int> tokensBefore(sentences.size() + 1, 0); // corpus-wide token ids
    for (qsizetype i = 0; i < sentences.size(); ++i)
        tokensBefore[i + 1] = tokensBefore[i] + int(sentences[i].words.size());
    QHash<int, int> sameText; // by the first sentence of a string (CorpusSentence::sameText)
    for (const CorpusSentence &s : sentences) {
        if (listing.holds(s.text))
            ++sameText[s.sameText];
    }

    // A sentence that follows another in its paragraph carries the blank between them at its
    // start, as the server's sentence strings do; positions count it.
    auto leadingblank = [&](int index) { return sentenceHasLeadingBlank(corpus, index); };
    auto shown = [&](int index) { return sentenceStringAsSent(corpus, index); };

    // Lines of one sentence share its sets.
    QHash<int, QList<WordFeatureSets>> wordSets;
    auto setsOf = [&](int index) -> const QList<WordFeatureSets> & {
        auto it = wordSets.find(index);
        if (it == wordSets.end())
            it = wordSets.insert(index, wordFeatureSets(corpus, index));
        return *it;
    };

    auto neighbour = [&](const QString &prefix, int index) {
        const bool present = index >= 0; // the caller passes -1 at the start or end of the text
        out.set(prefix + QStringLiteral("_paragraph_number"),
                present ? QVariant(sentences[index].paragraph) : QVariant());
        out.set(prefix + QStringLiteral("_sentence_position_set"),
                present ? QVariant(sentencePositionSet(corpus, index)) : QVariant());
        out.set(prefix + QStringLiteral("_sentence_feature_set"),
                present ? QVariant(sentenceTypeSet(sentences[index])) : QVariant());
        out.set(prefix + QStringLiteral("_sentence_string"), present ? QVariant(shown(index)) : QVariant());
    };

    int rank = firstRank;
    for (const Match &m : lines) {
        const CorpusSentence &s = sentences[m.sentence];
        const CorpusText &text = corpus.texts()[s.text - 1];
        const QList<WordSpan> &spans = s.spans;
        const qsizetype n = s.words.size();
        out.begin();
        out.set(QStringLiteral("node_sent"), m.sentence + 1);
        out.set(QStringLiteral("cb_rank"), rank++);
        out.set(QStringLiteral("idcb_corpus_words"), tokensBefore[m.sentence] + m.nodeFirst + 1);
        out.set(QStringLiteral("cb_word_number"),
                tokensBefore[m.sentence] - tokensBefore[text.firstSentence] + m.nodeFirst + 1);
        out.set(QStringLiteral("cb_lexical_item"), s.ids[m.nodeFirst]);
        const int blank = leadingblank(m.sentence) ? 1 : 0;
        out.set(QStringLiteral("cb_word_start"), shortOf(blank + spans[m.nodeFirst].start + 1));
        out.set(QStringLiteral("cb_word_end"), shortOf(blank + spans[m.nodeLast].start + spans[m.nodeLast].length));
        const WordSpan &kwicFirst = spans[qMax(0, m.nodeFirst - kWindow)];
        const WordSpan &kwicLast = spans[qMin<qsizetype>(n - 1, m.nodeLast + kWindow)];
        out.set(QStringLiteral("cb_kwic_start"), m.nodeFirst >= kWindow ? shortOf(blank + kwicFirst.start + 1) : 1);
        out.set(QStringLiteral("cb_kwic_end"), m.nodeLast + kWindow < n
                                                   ? shortOf(blank + kwicLast.start + kwicLast.length)
                                                   : shortOf(blank + s.string.size()));
        const QList<WordFeatureSets> &sets = setsOf(m.sentence);
        const WordFeatureSets &node = sets[m.nodeFirst];
        out.set(QStringLiteral("cb_word_feature_set"), double(node.word));
        out.set(QStringLiteral("cb_context_feature_set"), double(node.context));
        out.set(QStringLiteral("cb_bracket_quote_levels"), double(node.bracketQuote));
        out.set(QStringLiteral("cb_additional_feature_set"), double(node.additional));
        out.set(QStringLiteral("cb_word_position_set"), double(node.position));
        out.set(QStringLiteral("user_rating"), 0);
        out.set(QStringLiteral("cb_left_right"), 0.0);
        // The further words of the node; -1 in all five sets where there is none.
        for (int c = 1; c <= 5; ++c) {
            const bool present = c < m.words.size();
            const QString col = QStringLiteral("col%1_").arg(c);
            const WordFeatureSets further = present ? sets[m.words[c]] : WordFeatureSets{-1, -1, -1, -1, -1};
            out.set(col + QStringLiteral("word_feature_set"), further.word);
            out.set(col + QStringLiteral("context_feature_set"), further.context);
            out.set(col + QStringLiteral("bracket_quote_levels"), further.bracketQuote);
            out.set(col + QStringLiteral("additional_feature_set"), further.additional);
            out.set(col + QStringLiteral("word_position_set"), further.position);
        }
        out.set(QStringLiteral("cb_corpus_text"), text.id);
        out.set(QStringLiteral("cb_text_length"), text.tokenCount);
        out.set(QStringLiteral("cb_categoryid"), text.category);
        out.set(QStringLiteral("citationfield"),
                QStringLiteral("%1 (%2)").arg(text.title, corpus.categories()[text.category - 1].name));
        out.set(QStringLiteral("cb_exact_matches"), qMin(127, sameText.value(s.sameText) - 1));
        out.set(QStringLiteral("cb_sentence_number"), s.number);
        out.set(QStringLiteral("cb_paragraph_number"), s.paragraph);
        out.set(QStringLiteral("cb_sentence_position_set"), sentencePositionSet(corpus, m.sentence));
        out.set(QStringLiteral("cb_sentence_feature_set"), sentenceTypeSet(s));
        out.set(QStringLiteral("cb_sentence_string"), shown(m.sentence));
        neighbour(QStringLiteral("m1"), s.number > 1 ? m.sentence - 1 : -1);
        neighbour(QStringLiteral("p1"), s.number < text.sentenceCount ? m.sentence + 1 : -1);
        static const char *const slotNames[] = {"l4colid", "l3colid", "l2colid", "l1colid",
                                                "r1colid", "r2colid", "r3colid", "r4colid"};
        for (int k = 0; k < 2 * kWindow; ++k) {
            const qsizetype at = k < kWindow ? m.nodeFirst - (kWindow - k) : m.nodeLast + (k - kWindow + 1);
            out.set(QString::fromLatin1(slotNames[k]), at >= 0 && at < n ? s.ids[at] : 0);
        }
        out.post();
    }
    return out.data();
}

// ---- The result tables

QString nodeText(const CorpusSentence &s, const Match &m)
{
    return s.words.mid(m.nodeFirst, m.nodeLast - m.nodeFirst + 1).join(u' ');
}

// The four-cell log-likelihood (G2) of a pair seen `together` times, its first part `first`
// times and its second `second` times among `total` words; negative when the pair is seen less
// often than chance gives.
double pairLogLikelihood(double together, double first, double second, double total)
{
    if (total <= 0 || first <= 0 || second <= 0)
        return 0;
    const double cells[2][2] = {{together, first - together}, {second - together, total - first - second + together}};
    const double rowSums[2] = {first, total - first};
    const double columnSums[2] = {second, total - second};
    double g = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const double observed = cells[i][j];
            const double expected = rowSums[i] * columnSums[j] / total;
            if (observed > 0 && expected > 0)
                g += observed * std::log(observed / expected);
        }
    }
    g *= 2;
    return together < first * second / total ? -g : g;
}

// BIC = ll - ln N; 10, 6 and 2 give the levels 2, 1 and 0, anything less -1.
int evidenceLevel(double ll, double total)
{
    const double bic = ll - std::log(qMax(1.0, total));
    return bic >= 10 ? 2 : bic >= 6 ? 1 : bic >= 2 ? 0 : -1;
}

// The evidence bits of the MWU list and the summary: 4 very strong, 2 strong, 1 some.
int evidenceBits(double ll, double total)
{
    static const int bits[] = {0, 1, 2, 4};
    return bits[evidenceLevel(ll, total) + 1];
}

// The evidence words of a neighbourhood: by BIC for over-use; under-use is marked.
QString semanticEvidence(double ll, double total)
{
    if (ll < 0)
        return QStringLiteral("weak evidence,marked");
    switch (evidenceLevel(ll, total)) {
    case 2:
        return QStringLiteral("Very strong evidence");
    case 1:
        return QStringLiteral("Strong evidence");
    case 0:
        return QStringLiteral("Some evidence");
    default:
        return QStringLiteral("weak evidence");
    }
}

// A two-word term standing together: its two words, else none.
std::optional<std::pair<QString, QString>> twoWordTerm(const Corpus &corpus, const Instructions &in)
{
    if (in.alternatives.size() != 1)
        return std::nullopt;
    const Pattern &p = in.alternatives.first();
    if (p.ids.size() != 2 || p.links.first() != Link::Next)
        return std::nullopt;
    return std::pair{corpus.wordForm(p.ids[0]), corpus.wordForm(p.ids[1])};
}

QByteArray categorySummaryOf(const Corpus &corpus, const Listing &listing, const Instructions &in,
                             const QList<Match> &matches)
{
    QList<FieldDef> fields{{QStringLiteral("issearchterm"), FieldType::Int32},
                           {QStringLiteral("themwu"), FieldType::String, 255},
                           {QStringLiteral("cb_freq"), FieldType::Int32},
                           {QStringLiteral("text_range"), FieldType::Int32},
                           {QStringLiteral("text_range_note"), FieldType::String, 255},
                           {QStringLiteral("ll"), FieldType::Float},
                           {QStringLiteral("cb_class"), FieldType::Int32}};
    for (int c = 1; c <= kCategorySlots; ++c)
        fields.append({QStringLiteral("category%1").arg(c), FieldType::Int32});

    // `texts`: the text id of each occurrence
    auto rowOf = [&](int isSearchTerm, const QString &item, const QList<int> &texts, const QVariant &ll,
                     const QVariant &evidence) {
        QSet<int> holding;
        QList<int> perCategory(kCategorySlots + 1, 0);
        for (int text : texts) {
            holding.insert(text);
            const int category = corpus.texts()[text - 1].category;
            if (category >= 1 && category <= kCategorySlots)
                ++perCategory[category];
        }
        const auto freq = int(texts.size());
        const auto range = int(holding.size());
        QVariantList row{isSearchTerm,
                         item,
                         freq,
                         wholePercent(range, listing.texts()),
                         QStringLiteral("in %1 of %2 texts").arg(range).arg(listing.texts()),
                         ll,
                         evidence};
        for (int c = 1; c <= kCategorySlots; ++c)
            row << wholePercent(perCategory[c], freq);
        return row;
    };

    QList<int> termTexts;
    for (const Match &m : matches)
        termTexts << corpus.sentences()[m.sentence].text;
    QVariant ll;
    QVariant evidence;
    if (const auto pair = twoWordTerm(corpus, in)) {
        const double value = pairLogLikelihood(double(matches.size()), listing.frequency(pair->first),
                                               listing.frequency(pair->second), listing.tokens());
        ll = value;
        evidence = evidenceBits(value, listing.tokens());
    }
    QList<QVariantList> rows{rowOf(1, queryText(corpus, in), termTexts, ll, evidence)};

    // A query of several words: a row for each of its words too.
    QStringList words;
    for (const Pattern &p : in.alternatives) {
        for (int id : p.ids) {
            const QString form = corpus.wordForm(id);
            if (!form.isEmpty() && !words.contains(form))
                words << form;
        }
    }
    if (words.size() > 1) {
        for (const QString &word : words) {
            QList<int> texts;
            for (const Occurrence &o : corpus.occurrences(word)) {
                if (listing.holds(o.text))
                    texts << o.text;
            }
            rows << rowOf(0, word, texts, QVariant(), QVariant());
        }
    }
    return packetOf(fields, rows);
}

// A match's features are those of its line: the sentence's and those every word of the node has,
// as the line record gives the node's first word and its further words col1..col4.
QList<QByteArray> primingPacketsOf(const Corpus &corpus, const QList<bool> &inListing, const QList<Match> &matches,
                                   int limit)
{
    const CorpusPrimingBits &bits = corpusPrimingBits(corpus);
    constexpr quint64 sentenceBits = ((quint64(1) << (kLastSentencePrimingFeature + 1)) - 1) & ~quint64(1);
    QList<quint64> occurrences;
    occurrences.reserve(matches.size());
    for (const Match &m : matches) {
        const int start = bits.sentenceStart[m.sentence];
        quint64 line = bits.byToken[start + m.nodeFirst];
        for (qsizetype c = 1; c < qMin<qsizetype>(m.words.size(), 5); ++c)
            line &= bits.byToken[start + m.words[c]] | sentenceBits;
        occurrences << line;
    }
    return primingTermPackets(occurrences, primingNormOf(corpus, inListing), limit);
}

// Key labels: the categories (kind 0), the headings a sentence stands under, else its text's own
// section (kind 1), and the texts (kind 2). A label covers sentences; its ll is that of the hits inside them against
// the hits outside, over their words against the rest of the listing's. Over-use with BIC 2 or more.
QByteArray keyTagsOf(const Corpus &corpus, const Listing &listing, const QList<Match> &matches, int limit)
{
    enum { kText = 0, kSection = 1, kProducer = 2 };
    using Label = std::pair<int, QString>; // kind, name
    const QList<CorpusSentence> &sentences = corpus.sentences();

    // The heading each sentence stands under (a one-sentence paragraph read as a heading).
    QList<QString> sectionOf(sentences.size());
    for (const CorpusText &t : corpus.texts()) {
        if (!listing.holds(t.id))
            continue;
        QString current = t.section;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            const bool alone =
                (i == t.firstSentence || sentences[i - 1].paragraph != sentences[i].paragraph) &&
                (i + 1 == t.firstSentence + t.sentenceCount || sentences[i + 1].paragraph != sentences[i].paragraph);
            if (alone && (sentencePositionSet(corpus, i) & 0x02))
                current = sentences[i].string.trimmed();
            sectionOf[i] = current;
        }
    }
    auto labelsOf = [&](int index) {
        const CorpusText &t = corpus.texts()[sentences[index].text - 1];
        QList<Label> labels{{kText, corpus.categories()[t.category - 1].name}, {kProducer, t.title}};
        if (!sectionOf[index].isEmpty())
            labels.append({kSection, sectionOf[index]});
        return labels;
    };

    std::map<Label, qint64> words;
    for (const CorpusText &t : corpus.texts()) {
        if (!listing.holds(t.id))
            continue;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            for (const Label &l : labelsOf(i))
                words[l] += sentences[i].words.size();
        }
    }
    std::map<Label, int> hits;
    for (const Match &m : matches) {
        for (const Label &l : labelsOf(m.sentence))
            ++hits[l];
    }

    struct Row {
        int featureValue;
        QString name;
        int freq;
        double ll;
    };
    QList<Row> found;
    const double total = listing.tokens();
    const auto all = double(matches.size());
    for (const auto &[label, freq] : hits) {
        const double inside = double(words[label]);
        const double ll = keynessLogLikelihood(freq, inside, all - freq, total - inside);
        const int level = evidenceLevel(ll, total);
        if (ll > 0 && level >= 0)
            found.append({label.first + 4 * level, label.second, freq, ll});
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found, [](const Row &a, const Row &b) { return a.ll != b.ll ? a.ll > b.ll : a.name < b.name; }, limit))
        rows.append({r.featureValue, r.name, r.freq, r.ll});
    return packetOf({{QStringLiteral("featurevalue"), FieldType::Int32},
                     {QStringLiteral("meta_text"), FieldType::String, 255},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("ll"), FieldType::Float}},
                    rows);
}

// Neighbourhood labels: the part-of-speech tags of the three-sentence window around each hit (its
// sentence and the one before and after it in the text; the node's own words left out). A tag
// has n links in a window that holds n or more of its words. freqN counts the hits whose window
// gives the tag N links, llN compares that with the windows around every sentence of the listing.
QByteArray semanticTagsOf(const Corpus &corpus, const Listing &listing, const QList<Match> &matches, int limit)
{
    constexpr int kFirstLinks = 2;
    constexpr int kLastLinks = 8;
    const QList<CorpusSentence> &sentences = corpus.sentences();
    const QStringList &tagNames = corpus.tagNames();
    // Words per tag in the window around a sentence, less the words [skipFirst, skipLast] of it;
    // `touched` lists the tags counted, so that a window costs its words, not the tag set.
    QList<int> counts(tagNames.size(), 0);
    QList<int> touched;
    auto windowCounts = [&](int index, int skipFirst, int skipLast) {
        for (int tag : std::as_const(touched))
            counts[tag] = 0;
        touched.clear();
        const CorpusSentence &s = sentences[index];
        for (int i = index - 1; i <= index + 1; ++i) {
            if (i < 0 || i >= sentences.size() || sentences[i].text != s.text)
                continue;
            const QList<int> &ids = sentences[i].tagIds;
            for (int w = 0; w < ids.size(); ++w) {
                if (i != index || w < skipFirst || w > skipLast) {
                    if (counts[ids[w]]++ == 0)
                        touched << ids[w];
                }
            }
        }
    };
    using Links = std::array<int, kLastLinks + 1>; // by number of links
    QList<Links> inHits(tagNames.size(), Links{});
    QList<bool> hit(tagNames.size(), false); // the tag has 2 links in some hit's window
    for (const Match &m : matches) {
        windowCounts(m.sentence, m.nodeFirst, m.nodeLast);
        for (int tag : std::as_const(touched)) {
            for (int n = kFirstLinks; n <= qMin(counts[tag], kLastLinks); ++n) {
                ++inHits[tag][n];
                hit[tag] = true;
            }
        }
    }
    QList<Links> inListing(tagNames.size(), Links{});
    for (int i = 0; i < sentences.size(); ++i) {
        if (!listing.holds(sentences[i].text))
            continue;
        windowCounts(i, 0, -1);
        for (int tag : std::as_const(touched)) {
            if (!hit[tag])
                continue;
            for (int n = kFirstLinks; n <= qMin(counts[tag], kLastLinks); ++n)
                ++inListing[tag][n];
        }
    }

    QList<FieldDef> fields{{QStringLiteral("semtagdetails"), FieldType::String, 255}};
    for (int n = kFirstLinks; n <= kLastLinks; ++n) {
        fields.append({QStringLiteral("freq%1").arg(n), FieldType::Int32});
        fields.append({QStringLiteral("ll%1").arg(n), FieldType::Float});
        fields.append({QStringLiteral("Bayes%1").arg(n), FieldType::String, 45});
    }
    const auto hitCount = double(matches.size());
    const double windows = listing.sentences();
    struct Row {
        QVariantList values;
        double ll;
    };
    QList<Row> found;
    for (int tag = 0; tag < tagNames.size(); ++tag) {
        if (!hit[tag])
            continue;
        const Links &freqs = inHits[tag];
        Row r{{tagNames[tag]}, 0};
        for (int n = kFirstLinks; n <= kLastLinks; ++n) {
            const int freq = freqs[n];
            const double ll = keynessLogLikelihood(freq, hitCount, inListing[tag][n], windows);
            r.values << freq << ll << semanticEvidence(ll, hitCount + windows);
            if (n == kFirstLinks)
                r.ll = ll;
        }
        found.append(r);
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found,
             [](const Row &a, const Row &b) {
                 return a.ll != b.ll ? a.ll > b.ll : a.values.first().toString() < b.values.first().toString();
             },
             limit))
        rows << r.values;
    return packetOf(fields, rows);
}

// The node with the word before or after it, seen at least twice; its ll is the pair's
// four-cell ll (the node counted as often as it matches), highest first.
QByteArray mwuListOf(const Corpus &corpus, const Listing &listing, const QList<Match> &matches, int limit)
{
    struct Count {
        int freq = 0;
        QString other;       // the added word
        bool before = false; // it stands before the node
    };
    // Counted by numbers first (node, added word, side), each unit's text made once after.
    QHash<QString, int> nodeKeys; // a node of several words -> its key past the word ids
    QStringList nodeTexts;
    QHash<quint64, int> pairs; // (node key, word id, before) -> seen
    for (const Match &m : matches) {
        const CorpusSentence &s = corpus.sentences()[m.sentence];
        quint64 node = quint64(s.ids[m.nodeFirst]);
        if (m.nodeLast > m.nodeFirst) {
            const QString text = nodeText(s, m);
            auto it = nodeKeys.constFind(text);
            if (it == nodeKeys.cend()) {
                it = nodeKeys.insert(text, int(nodeTexts.size()));
                nodeTexts << text;
            }
            node = quint64(corpus.typeCount()) + 1 + quint64(*it);
        }
        if (m.nodeFirst > 0)
            ++pairs[node << 32 | quint64(s.ids[m.nodeFirst - 1]) << 1 | 1];
        if (m.nodeLast + 1 < s.words.size())
            ++pairs[node << 32 | quint64(s.ids[m.nodeLast + 1]) << 1];
    }
    std::map<QString, Count> counts;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const quint64 nodeKey = it.key() >> 32;
        const QString node = nodeKey <= quint64(corpus.typeCount())
                                 ? corpus.wordForm(int(nodeKey))
                                 : nodeTexts[qsizetype(nodeKey) - corpus.typeCount() - 1];
        const QString other = corpus.wordForm(int((it.key() & 0xFFFFFFFFu) >> 1));
        const bool before = it.key() & 1;
        Count &c = counts[before ? other + u' ' + node : node + u' ' + other];
        c.freq += it.value();
        c.other = other;
        c.before = before;
    }
    struct Row {
        QString unit;
        int freq;
        double ll;
    };
    QList<Row> found;
    const auto node = double(matches.size());
    const double total = listing.tokens();
    for (const auto &[unit, c] : counts) {
        if (c.freq < 2)
            continue;
        const double other = listing.frequency(c.other);
        found.append(
            {unit, c.freq,
             c.before ? pairLogLikelihood(c.freq, other, node, total) : pairLogLikelihood(c.freq, node, other, total)});
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found,
             [](const Row &a, const Row &b) {
                 if (a.ll != b.ll)
                     return a.ll > b.ll;
                 return a.freq != b.freq ? a.freq > b.freq : a.unit < b.unit;
             },
             limit))
        rows.append({r.unit, r.ll, r.freq, evidenceBits(r.ll, total)});
    return packetOf({{QStringLiteral("themwu"), FieldType::String, 255},
                     {QStringLiteral("ll"), FieldType::Float},
                     {QStringLiteral("cb_freq"), FieldType::Int32},
                     {QStringLiteral("cb_class"), FieldType::Int32}},
                    rows);
}

// Words up to four places left of the node's first word and right of its last, by place, seen
// at least twice in all.
struct Collocate {
    int id = 0;
    QString word;
    int counts[2 * kWindow] = {}; // l4 l3 l2 l1 r1 r2 r3 r4
    int total() const { return std::accumulate(std::begin(counts), std::end(counts), 0); }
};

QList<Collocate> collocatesOf(const Corpus &corpus, const QList<Match> &matches)
{
    QList<int> slot(corpus.typeCount() + 1, -1); // word id -> its place in `found`
    QList<Collocate> found;
    for (const Match &m : matches) {
        const QList<int> &ids = corpus.sentences()[m.sentence].ids;
        for (int k = 0; k < 2 * kWindow; ++k) {
            const qsizetype at = k < kWindow ? m.nodeFirst - (kWindow - k) : m.nodeLast + (k - kWindow + 1);
            if (at < 0 || at >= ids.size())
                continue;
            int &place = slot[ids[at]];
            if (place < 0) {
                place = int(found.size());
                Collocate c;
                c.id = ids[at];
                found.append(c);
            }
            ++found[place].counts[k];
        }
    }
    QList<Collocate> list;
    for (Collocate &c : found) {
        if (c.total() >= 2) {
            c.word = corpus.wordForm(c.id);
            list << c;
        }
    }
    return list;
}

QList<FieldDef> slotFields()
{
    QList<FieldDef> fields;
    for (const char *name : {"l4", "l3", "l2", "l1", "r1", "r2", "r3", "r4"})
        fields.append({QString::fromLatin1(name), FieldType::Int32});
    return fields;
}

// The word, O and the whole per cent of O at each place.
QVariantList collocateCells(const Collocate &c)
{
    const int observed = c.total();
    QVariantList row{c.word, observed};
    for (int s : c.counts)
        row << wholePercent(s, observed);
    return row;
}

// T-score, MI3 and Dice with O the collocate's count around the node, E = f(node)·f(c)/N.
QByteArray miCollocationsOf(const Listing &listing, const QList<Collocate> &collocates, int matches, int limit)
{
    struct Row {
        const Collocate *c;
        double tscore, mi3, dice;
    };
    QList<Row> found;
    const double node = matches;
    const double total = qMax(1, listing.tokens());
    for (const Collocate &c : collocates) {
        const double observed = c.total();
        const double frequency = listing.frequency(c.id);
        const double expected = qMax(1e-9, node * frequency / total);
        found.append({&c, (observed - expected) / std::sqrt(observed),
                      std::log2(observed * observed * observed / expected), 2 * observed / (node + frequency)});
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found,
             [](const Row &a, const Row &b) {
                 if (a.tscore != b.tscore)
                     return a.tscore > b.tscore;
                 return a.c->word < b.c->word;
             },
             limit))
        rows << (collocateCells(*r.c) << r.tscore << r.mi3 << r.dice);
    QList<FieldDef> fields{{QStringLiteral("lex_form"), FieldType::String, 255},
                           {QStringLiteral("cb_freq"), FieldType::Int32}};
    fields << slotFields();
    fields.append({QStringLiteral("tscore"), FieldType::Float});
    fields.append({QStringLiteral("mi3score"), FieldType::Float});
    fields.append({QStringLiteral("dicescore"), FieldType::Float});
    return packetOf(fields, rows);
}

// Delta P both ways: how far the node predicts the collocate, O/f(node) - (f(c) - O)/(N - f(node)),
// and the collocate the node, O/f(c) - (f(node) - O)/(N - f(c)); the larger one, highest first.
QByteArray deltaPCollocationsOf(const Listing &listing, const QList<Collocate> &collocates, int matches, int limit)
{
    struct Row {
        const Collocate *c;
        double deltaP;
        bool fromNode;
    };
    const double node = qMax(1, matches);
    const double total = listing.tokens();
    QList<Row> found;
    for (const Collocate &c : collocates) {
        const double frequency = qMax(1, listing.frequency(c.id));
        // Windows of nearby hits overlap, so the count in the windows can pass either frequency;
        // the pair cannot occur more often than either word, which keeps Delta P within -1..1.
        const double observed = std::min({double(c.total()), node, frequency});
        const double forward = observed / node - (total > node ? (frequency - observed) / (total - node) : 0.0);
        const double backward =
            observed / frequency - (total > frequency ? (node - observed) / (total - frequency) : 0.0);
        found.append({&c, qMax(forward, backward), forward > backward});
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found,
             [](const Row &a, const Row &b) {
                 return a.deltaP != b.deltaP ? a.deltaP > b.deltaP : a.c->word < b.c->word;
             },
             limit))
        rows << (collocateCells(*r.c) << r.deltaP << (r.fromNode ? 1 : 0));
    QList<FieldDef> fields{{QStringLiteral("thecollocation"), FieldType::String, 255},
                           {QStringLiteral("cb_freq"), FieldType::Int32}};
    fields << slotFields();
    fields.append({QStringLiteral("deltap"), FieldType::Float});
    fields.append({QStringLiteral("islr"), FieldType::Int32});
    return packetOf(fields, rows);
}

// A run of three or four words by their ids (0 after the last).
struct ClusterKey {
    std::array<int, 4> ids{};
    bool operator==(const ClusterKey &) const = default;
};

size_t qHash(const ClusterKey &key, size_t seed = 0)
{
    return qHashRange(key.ids.begin(), key.ids.end(), seed);
}

// Runs of three and four words that hold the whole node, seen at least twice: most frequent
// first, then the longer, then in ordinal order.
QByteArray clustersOf(const Corpus &corpus, const QList<Match> &matches, int limit)
{
    // The matches come in text order and texts in category order, so a new text or category is
    // a change from the last one seen: no set per cluster (there can be hundreds of thousands).
    struct Count {
        int freq = 0;
        int length = 0;
        int texts = 0;
        int categories = 0;
        int lastText = 0;
        int lastCategory = 0;
    };
    QHash<ClusterKey, Count> counts;
    for (const Match &m : matches) {
        const CorpusSentence &s = corpus.sentences()[m.sentence];
        const int category = corpus.texts()[s.text - 1].category;
        const int nodeLength = m.nodeLast - m.nodeFirst + 1;
        for (int length = 3; length <= 4; ++length) {
            for (int before = length - nodeLength; before >= 0; --before) {
                const qsizetype first = m.nodeFirst - before;
                const qsizetype last = first + length - 1;
                if (first < 0 || last >= s.words.size())
                    continue;
                ClusterKey key;
                for (qsizetype q = first; q <= last; ++q)
                    key.ids[q - first] = s.ids[q];
                Count &c = counts[key];
                ++c.freq;
                c.length = length;
                if (c.lastText != s.text) {
                    c.lastText = s.text;
                    ++c.texts;
                }
                if (c.lastCategory != category) {
                    c.lastCategory = category;
                    ++c.categories;
                }
            }
        }
    }
    struct Row {
        QString cluster;
        const Count *c;
    };
    QList<Row> found;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it->freq < 2)
            continue;
        QStringList words;
        for (int id : it.key().ids) {
            if (id)
                words << corpus.wordForm(id);
        }
        found.append({words.join(u' '), &*it});
    }
    QList<QVariantList> rows;
    for (const Row &r : topRows(
             found,
             [](const Row &a, const Row &b) {
                 if (a.c->freq != b.c->freq)
                     return a.c->freq > b.c->freq;
                 return a.c->length != b.c->length ? a.c->length > b.c->length : a.cluster < b.cluster;
             },
             limit)) {
        rows.append({r.cluster, r.c->freq, r.c->length, r.c->texts, r.c->categories});
    }
    return packetOf({{QStringLiteral("cluster"), FieldType::String, 255},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("length"), FieldType::Int32},
                     {QStringLiteral("texts"), FieldType::Int32},
                     {QStringLiteral("categories"), FieldType::Int32}},
                    rows);
}

// Per category, the words key in the term's texts of that category (those holding a hit)
// against the rest of the listing: over-use with BIC 2 or more; the query's own words left out.
// `cb_text_count` is how many of those texts hold the word; most texts first, then the higher
// ll, then ordinal order; at most `limit` rows per category.
QByteArray keyAssociatesOf(const Corpus &corpus, const Listing &listing, const Instructions &in,
                           const QList<Match> &matches, int limit)
{
    QSet<int> queryWords;
    for (const Pattern &p : in.alternatives) {
        for (int id : p.ids)
            queryWords.insert(id);
    }
    std::map<int, QSet<int>> termTexts; // category -> texts holding a hit
    for (const Match &m : matches) {
        const int text = corpus.sentences()[m.sentence].text;
        termTexts[corpus.texts()[text - 1].category].insert(text);
    }
    struct Row {
        int category;
        QString word;
        int texts;
        double ll;
    };
    QList<QVariantList> rows;
    const double total = listing.tokens();
    struct Count {
        int freq = 0;
        int texts = 0;
        int lastText = 0; // texts are read in id order: a new one is a change
    };
    QList<Count> counts(corpus.typeCount() + 1); // by word id
    QList<int> touched;                          // the ids counted in this category
    for (const auto &[category, texts] : termTexts) {
        for (int id : std::as_const(touched))
            counts[id] = {};
        touched.clear();
        double words = 0;
        QList<int> ordered(texts.cbegin(), texts.cend());
        std::sort(ordered.begin(), ordered.end());
        for (int textId : ordered) {
            const CorpusText &t = corpus.texts()[textId - 1];
            words += t.tokenCount;
            for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
                for (int id : corpus.sentences()[i].ids) {
                    if (queryWords.contains(id))
                        continue;
                    Count &c = counts[id];
                    if (c.freq++ == 0)
                        touched << id;
                    if (c.lastText != textId) {
                        c.lastText = textId;
                        ++c.texts;
                    }
                }
            }
        }
        QList<Row> found;
        for (int id : std::as_const(touched)) {
            const Count &c = counts[id];
            const double ll = keynessLogLikelihood(c.freq, words, listing.frequency(id) - c.freq, total - words);
            if (ll > 0 && evidenceLevel(ll, total) >= 0)
                found.append({category, corpus.wordForm(id), c.texts, ll});
        }
        for (const Row &r : topRows(
                 found,
                 [](const Row &a, const Row &b) {
                     if (a.texts != b.texts)
                         return a.texts > b.texts;
                     return a.ll != b.ll ? a.ll > b.ll : a.word < b.word;
                 },
                 limit))
            rows.append({r.category, r.word, r.texts, 0});
    }
    return packetOf({{QStringLiteral("categoryid"), FieldType::Int32},
                     {QStringLiteral("themwu"), FieldType::String, 255},
                     {QStringLiteral("cb_text_count"), FieldType::Int32},
                     {QStringLiteral("cb_associate_type"), FieldType::Int32}},
                    rows);
}

} // namespace

QByteArray lineLayoutPacket()
{
    static QMutex mutex;
    static QByteArray layout;
    QMutexLocker lock(&mutex);
    if (layout.isEmpty()) {
        const QString path = QStringLiteral(KV_TESTSERVER_LINE_LAYOUT);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DataSetError(QStringLiteral("Cannot read the line layout %1: %2").arg(path, file.errorString()));
        try {
            // The server keeps the positions and paragraph numbers in 16 bits, where the
            // client's own layout has 32.
            QString text = QString::fromUtf8(file.readAll());
            for (const char *name : {"cb_word_start", "cb_word_end", "cb_kwic_start", "cb_kwic_end",
                                     "cb_paragraph_number", "m1_paragraph_number", "p1_paragraph_number"}) {
                const QString column = QStringLiteral("column %1 ").arg(QLatin1String(name));
                text.replace(column + QStringLiteral("int32\n"), column + QStringLiteral("int16\n"));
            }
            layout = kv::dataset::textToPacket(text);
        } catch (const DataSetError &e) {
            throw DataSetError(QStringLiteral("%1: %2").arg(path, e.message()));
        }
    }
    return layout;
}

QList<QByteArray> concordancePackets(const Corpus &corpus, const QList<bool> &inListing,
                                     const ConcordanceRequest &request)
{
    const Instructions in = readInstructions(request.instructions);
    const Listing listing(corpus, inListing);
    const QList<Match> matches = findMatches(corpus, inListing, in);
    const int limit = request.limitForOthers;
    const int want = request.getwhat;

    QList<QByteArray> packets(11);
    if (want & (cpLines | cpFurtherLines)) {
        QList<Match> lines;
        QHash<int, int> firstWithText; // a string's first sentence -> first matching sentence holding it
        for (const Match &m : matches) {
            const int text = corpus.sentences()[m.sentence].sameText;
            const int first = firstWithText.value(text, m.sentence);
            if (first == m.sentence)
                firstWithText.insert(text, m.sentence);
            if (in.includeDuplicates || first == m.sentence)
                lines << m;
        }
        const int cap = request.specialCorpus ? qMin(in.limit, kSpecialCorpusLineLimit) : in.limit;
        lines = lines.mid(qMin<qsizetype>(in.skip, lines.size()), cap);
        packets[0] = linesPacketOf(corpus, listing, lines, in.skip + 1);
    }
    if (want & cpPrimings) {
        const QList<QByteArray> primings = primingPacketsOf(corpus, inListing, matches, limit);
        packets[1] = primings[0];
        packets[2] = primings[1];
    }
    if (want & cpCollocations) {
        packets[3] = mwuListOf(corpus, listing, matches, limit);
        const QList<Collocate> collocates = collocatesOf(corpus, matches);
        packets[8] = miCollocationsOf(listing, collocates, int(matches.size()), limit);
        packets[9] = deltaPCollocationsOf(listing, collocates, int(matches.size()), limit);
    }
    if (want & cpKeyTags)
        packets[4] = keyTagsOf(corpus, listing, matches, limit);
    if (want & cpSemanticTags)
        packets[5] = semanticTagsOf(corpus, listing, matches, limit);
    if (want & cpCategorySummary)
        packets[6] = categorySummaryOf(corpus, listing, in, matches);
    if (want & cpKeyAssociates)
        packets[7] = keyAssociatesOf(corpus, listing, in, matches, limit);
    if (want & cpClusters)
        packets[10] = clustersOf(corpus, matches, limit);
    return packets;
}

} // namespace kvtest
