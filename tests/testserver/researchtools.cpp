#include "researchtools.h"

#include "dataset/dataset.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

constexpr int kCategorySlots = 12;

QByteArray packetOf(QList<FieldDef> fields, const QList<QVariantList> &rows)
{
    DataSet table;
    table.fieldDefs() = std::move(fields);
    table.createDataSet();
    table.setLogChanges(false);
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    return table.data();
}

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
    return tokens > 0 ? 1e6 * double(freq) / double(tokens) : 0.0;
}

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
        const QString f = foldCase(w.trimmed());
        if (!f.isEmpty() && !out.contains(f))
            out << f;
    }
    return out;
}

} // namespace

QList<bool> textsOfCategory(const Corpus &corpus, const QList<bool> &inListing, int category)
{
    if (category <= 0)
        return inListing;
    QList<bool> texts = inListing;
    for (const CorpusText &t : corpus.texts()) {
        if (t.category != category && t.id - 1 < texts.size())
            texts[t.id - 1] = false;
    }
    return texts;
}

QString wordListCommand(const Corpus &corpus, const QList<bool> &inListing, const QStringList &words,
                        const QString &start, int category)
{
    const QList<bool> texts = textsOfCategory(corpus, inListing, category);
    QStringList alternatives;
    for (const QString &w : foldedWords(words)) {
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
        rows.append({list.name, freq, perMillion(freq, tokens)});
    }
    return packetOf({{QStringLiteral("display_name"), FieldType::String, 100},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("per_million"), FieldType::Float}},
                    rows);
}

QByteArray corpusWordListPacket(const Corpus &corpus, const QList<bool> &inListing, int limit, int minimum)
{
    struct Count {
        int freq = 0;
        int texts = 0;
        int lastText = 0;
        std::array<int, kCategorySlots + 1> categories{};
    };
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
        if (counts[id].freq > 0 && counts[id].freq >= minimum)
            ids << id;
    }
    QList<QString> forms(counts.size());
    for (int id : std::as_const(ids))
        forms[id] = corpus.wordForm(id);
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        return counts[a].freq != counts[b].freq ? counts[a].freq > counts[b].freq : forms[a] < forms[b];
    });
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
            if (inListing.value(o.text - 1))
                hits.append({corpus.texts()[o.text - 1].firstSentence + o.sentence - 1, o.position - 1});
        }
    }
    return hits;
}

namespace {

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
    constexpr int kLongest = 8;
    const auto &sentences = corpus.sentences();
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
            if (x == 0)
                break;
        }
        return a < b;
    });
    QList<Cluster> found;
    for (int length = 3; length <= kLongest; ++length) {
        if (!(lengthBits & (1 << (length - 3))))
            continue;
        for (qsizetype i = 0; i < places.size();) {
            qsizetype j = i + 1;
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
            while (j < places.size() && same(i, j))
                ++j;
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
    if (merged) {
        QList<Cluster> found = clustersAt(corpus, placesIn(corpus, texts), lengthBits);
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

} // namespace kvtest
