/*
 * Answers the typing-help lookups by counting directly over a Corpus, limited to the texts a
 * TextSelection marks. Single words come from a scan of the whole vocabulary, while phrases start
 * from the occurrences of their first word and are matched inside one sentence. Table results are
 * built by packetOf, and countedPacket first sorts and cuts the rows where a limit applies.
 * Between calls only the table of similar meanings and a compiled separator pattern are kept, so
 * counts are worked out afresh each time.
 */
#include "suggestionmodel.h"
#include "tablepacket.h"

#include "dataset/dataset.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

struct Counted {
    QString text;
    int count = 0;
};

// Most frequent first, then ordinal order; at most limit rows.
QByteArray countedPacket(QList<Counted> items, int limit)
{
    // Ties are broken by text, so the order is fixed even for rows collected from a QHash, whose
    // iteration order can change between runs. Without that, the limit could cut a group of equal
    // counts differently each time.
    std::sort(items.begin(), items.end(), [](const Counted &a, const Counted &b) {
        return a.count != b.count ? a.count > b.count : a.text < b.text;
    });
    QList<QVariantList> rows;
    for (const Counted &c : std::as_const(items)) {
        // A negative limit keeps every row and a limit of 0 keeps none; the packet has both fields
        // either way.
        if (limit >= 0 && rows.size() >= limit)
            break;
        rows.append({c.text, c.count});
    }
    return packetOf({FieldDef(QStringLiteral("themwu"), FieldType::String, 255),
                     FieldDef(QStringLiteral("cb_freq"), FieldType::Int32)},
                    rows);
}

bool selected(const TextSelection &texts, int textId)
{
    // value() gives false for an index outside the list, so a text beyond the end of the selection
    // counts as not selected.
    return texts.value(textId - 1);
}

// The words of the corpus, in order of first appearance, with their counts in the texts.
QList<Counted> wordsOf(const Corpus &corpus, const TextSelection &texts)
{
    QList<Counted> words;
    // Word ids run from 1 to typeCount(), and the words come out in id order. A word found only in
    // unselected texts has count 0 and is left out. Every call counts the whole vocabulary, so
    // callers fetch the list once and loop over it.
    for (int id = 1; id <= corpus.typeCount(); ++id) {
        const QString form = corpus.wordForm(id);
        if (form.isEmpty())
            continue;
        const int n = wordCount(corpus, texts, form);
        if (n > 0)
            words.append({form, n});
    }
    return words;
}

// "word: meaning meaning ..." lines; the words are A to Z folded.
const QHash<QString, QStringList> &similarMeanings()
{
    // The file is read on first use and the table then stays for the life of the process. If the
    // file can't be opened the table stays empty, and lookups simply find no similar meanings.
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        QFile f(QStringLiteral(KV_TESTSERVER_SIMILAR_MEANINGS));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            // A line without a colon, or with one at its very start, has no key and is skipped. If
            // a key comes twice, the later line replaces the earlier one.
            const qsizetype colon = line.indexOf(u':');
            if (line.startsWith(u'#') || colon <= 0)
                continue;
            t.insert(foldCase(line.left(colon).trimmed()), line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts));
        }
        return t;
    }();
    return table;
}

// Whether the words match the sentence from position `at` (0-based); an empty pattern word is
// a gap of one to three words.
bool matchesAt(const QStringList &sentence, qsizetype at, const QStringList &pattern, qsizetype from = 0)
{
    if (from == pattern.size())
        return true;
    // Gap widths are tried shortest first, and the rest of the pattern is matched anew after each.
    // With did, gap, evidence against "the jury said it did find evidence", did matches at 4, a
    // gap of 1 leads to 6, and evidence matches there.
    if (pattern[from].isEmpty()) {
        for (int gap = 1; gap <= 3; ++gap)
            if (at + gap <= sentence.size() && matchesAt(sentence, at + gap, pattern, from + 1))
                return true;
        return false;
    }
    // The bounds check must come first: a gap may end exactly at the sentence's size, where there
    // is no word to read.
    return at < sentence.size() && sentence[at] == pattern[from] && matchesAt(sentence, at + 1, pattern, from + 1);
}

// The phrase's words, A to Z folded, with an empty word for each "..".
QStringList phraseWords(const QString &phrase)
{
    QStringList words;
    // An empty string can stand for the gap because SkipEmptyParts drops the empty pieces that
    // repeated blanks would leave.
    for (const QString &w : phrase.split(u' ', Qt::SkipEmptyParts))
        words << (w == QLatin1String("..") ? QString() : foldCase(w));
    return words;
}

int patternCount(const Corpus &corpus, const TextSelection &texts, const QStringList &pattern)
{
    // The search starts from the occurrences of the first word, so a leading gap gives it nothing
    // to look up. A trailing gap is refused too, and both count 0.
    if (pattern.isEmpty() || pattern.first().isEmpty() || pattern.last().isEmpty())
        return 0;
    int n = 0;
    for (const Occurrence &o : corpus.occurrences(pattern.first())) {
        if (!selected(texts, o.text))
            continue;
        const CorpusSentence *s = corpus.sentence(o.text, o.sentence);
        // Positions count from 1 and matchesAt from 0, hence the - 1. An occurrence of the first
        // word adds at most one, even when several gap widths would fit.
        if (s && matchesAt(s->words, o.position - 1, pattern))
            ++n;
    }
    return n;
}

// Levenshtein distance with a single row of the table kept. After pass i, row[j] is the cost of
// turning the first i characters of a into the first j of b. From "cart" to "cat" it is 1, for the
// one dropped letter.
int editDistance(const QString &a, const QString &b)
{
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[j];
            // row[j] still holds the previous pass's value here, row[j - 1] already holds this
            // pass's, and diagonal is the previous pass's value at j - 1, which is why up is saved
            // before the overwrite.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

} // namespace

int wordCount(const Corpus &corpus, const TextSelection &texts, const QString &word)
{
    int n = 0;
    for (const Occurrence &o : corpus.occurrences(word))
        if (selected(texts, o.text))
            ++n;
    return n;
}

int phraseCount(const Corpus &corpus, const TextSelection &texts, const QString &phrase)
{
    return patternCount(corpus, texts, phraseWords(phrase));
}

QString familyStem(const QString &word)
{
    const QString w = foldCase(word);
    // The list order decides, and only one suffix goes: "walking" gives "walk" and "workers" gives
    // "worker". "sing" stays whole, since one letter would be left. "es" must stand before "s", or
    // it would never be reached.
    for (const char *suffix : {"ing", "ed", "es", "er", "s", "ly"}) {
        const QLatin1String s(suffix);
        if (w.endsWith(s) && w.size() - s.size() >= 3)
            return w.left(w.size() - s.size());
    }
    return w;
}

Suggestions allSuggestions(const Corpus &corpus, const TextSelection &texts, const QString &partword,
                           const QString &wholestring, int dataset, int limit)
{
    Suggestions s;
    // All four tables start as packets with fields but no rows, so a branch that fills only some
    // of them still returns readable tables. For dataset 4 autocomplete and automwu stay like
    // this, and partwordexists stays false.
    const QByteArray none = countedPacket({}, limit);
    s.autocomplete = s.automwu = s.stems = s.meanings = none;
    if (dataset == 4) {
        const QStringList pattern = phraseWords(wholestring);
        if (const int n = patternCount(corpus, texts, pattern); n > 0)
            s.stems = countedPacket({{wholestring, n}}, limit);
        // Longer units from the first word that hold the combination's words in order.
        QStringList plain;
        // The gaps are dropped here because the units below only need the words in order, with
        // anything between them.
        for (const QString &w : pattern)
            if (!w.isEmpty())
                plain << w;
        QHash<QString, int> units;
        if (!plain.isEmpty()) {
            for (const Occurrence &o : corpus.occurrences(plain.first())) {
                if (!selected(texts, o.text))
                    continue;
                const CorpusSentence *sentence = corpus.sentence(o.text, o.sentence);
                if (!sentence)
                    continue;
                for (qsizetype length = 3; length <= 5; ++length) {
                    const QStringList unit = sentence->words.mid(o.position - 1, length);
                    if (unit.size() < length || unit.size() <= plain.size())
                        break;
                    // Greedy in-order matching: at moves on with each word found. For did and
                    // evidence, the unit "did find evidence" takes it to 2, the size of plain, so
                    // the unit counts.
                    qsizetype at = 0;
                    for (const QString &w : unit)
                        if (at < plain.size() && w == plain[at])
                            ++at;
                    if (at == plain.size())
                        ++units[unit.join(u' ')];
                }
            }
        }
        QList<Counted> list;
        for (auto it = units.cbegin(); it != units.cend(); ++it)
            list.append({it.key(), it.value()});
        s.meanings = countedPacket(list, limit);
        return s;
    }

    const QString part = foldCase(partword);
    const QList<Counted> words = wordsOf(corpus, texts);
    QList<Counted> completions, family, meanings;
    const QString stem = familyStem(part);
    const QStringList similar = similarMeanings().value(part);
    for (const Counted &w : words) {
        // The three tests are independent, so one word can land in several tables. An empty part
        // word is a prefix of every word and so completes to all of them.
        if (w.text.startsWith(part))
            completions.append(w);
        if (familyStem(w.text) == stem)
            family.append(w);
        if (similar.contains(w.text))
            meanings.append(w);
    }
    s.partwordexists = !completions.isEmpty();
    s.autocomplete = countedPacket(completions, limit);
    s.stems = countedPacket(family, limit);
    s.meanings = countedPacket(meanings, limit);

    QHash<QString, int> units;
    for (const Occurrence &o : corpus.occurrences(part)) {
        if (!selected(texts, o.text))
            continue;
        const CorpusSentence *sentence = corpus.sentence(o.text, o.sentence);
        if (!sentence)
            continue;
        const qsizetype at = o.position - 1;
        // Each occurrence gives up to two units, one with the left neighbour and one with the
        // right; at a sentence edge that side is missing.
        if (at > 0)
            ++units[sentence->words[at - 1] + u' ' + part];
        if (at + 1 < sentence->words.size())
            ++units[part + u' ' + sentence->words[at + 1]];
    }
    QList<Counted> list;
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        list.append({it.key(), it.value()});
    s.automwu = countedPacket(list, limit);
    return s;
}

QByteArray labelSuggestions(const Corpus &corpus, const TextSelection &texts, const QString &partstring)
{
    const QString part = foldCase(partstring);
    QMap<int, int> categoryWords;
    QList<QVariantList> textRows;
    for (const CorpusText &t : corpus.texts()) {
        if (!selected(texts, t.id))
            continue;
        // Added before the title is tested, so a category's figure covers all its selected texts,
        // not just those whose titles match.
        categoryWords[t.category] += t.tokenCount;
        if (foldCase(t.title).contains(part))
            textRows.append({t.id, t.title, t.tokenCount, 2});
    }
    QList<QVariantList> rows;
    // A category with no selected text has no entry in categoryWords and is left out, even if its
    // name matches.
    for (const CorpusCategory &c : corpus.categories())
        if (categoryWords.contains(c.id) && foldCase(c.name).contains(part))
            rows.append({c.id, c.name, categoryWords.value(c.id), 0});
    rows << textRows;
    return packetOf({FieldDef(QStringLiteral("idcb_metadata"), FieldType::Int32),
                     FieldDef(QStringLiteral("meta_text"), FieldType::String, 255),
                     FieldDef(QStringLiteral("meta_freq"), FieldType::Int32),
                     FieldDef(QStringLiteral("tag_type"), FieldType::Int32)},
                    rows);
}

QByteArray soundsLikePacket(const Corpus &corpus, const TextSelection &texts, const QString &word)
{
    const QString w = foldCase(word);
    struct Near {
        Counted word;
        int distance;
    };
    QList<Near> near;
    for (const Counted &c : wordsOf(corpus, texts)) {
        // Lengths that differ by more than 2 need more than 2 edits, so this skips the costlier
        // distance for words that can't qualify.
        if (c.text == w || std::abs(c.text.size() - w.size()) > 2)
            continue;
        if (const int d = editDistance(c.text, w); d <= 2)
            near.append({c, d});
    }
    std::sort(near.begin(), near.end(), [](const Near &a, const Near &b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.word.count != b.word.count ? a.word.count > b.word.count : a.word.text < b.word.text;
    });
    QList<QVariantList> rows;
    // first() needs a count no larger than the list, hence the min.
    for (const Near &n : std::as_const(near).first(std::min<qsizetype>(near.size(), 10)))
        rows.append({n.word.text, n.word.count});
    return packetOf({FieldDef(QStringLiteral("themwu"), FieldType::String, 255),
                     FieldDef(QStringLiteral("cb_freq"), FieldType::Int32)},
                    rows);
}

QString wordFamily(const Corpus &corpus, const TextSelection &texts, const QString &setofwords)
{
    static const QRegularExpression separators(QStringLiteral("[ \r\n]+"));
    QSet<QString> stems;
    for (const QString &w : setofwords.split(separators, Qt::SkipEmptyParts))
        stems.insert(familyStem(w));
    QStringList members;
    for (const Counted &c : wordsOf(corpus, texts))
        if (stems.contains(familyStem(c.text)))
            members << c.text;
    return members.join(QStringLiteral("\r\n"));
}

WordFrequencies freqsOfWords(const Corpus &corpus, const TextSelection &texts, const QString &lexiconlist)
{
    const QStringList items = lexiconlist.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    WordFrequencies f;
    QStringList notfound;
    QList<QVariantList> found;
    QList<QString> byPlace(items.size()); // the found words by place; empty where none
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Blank items were dropped by the split, so places count only the items that remain.
        const int n = wordCount(corpus, texts, items[i]);
        if (n == 0) {
            notfound << items[i];
            continue;
        }
        found.append({int(i + 1), items[i], n});
        byPlace[i] = items[i];
    }
    f.wordsnotfound = notfound.join(QStringLiteral("\r\n"));
    f.wordsfound = packetOf({FieldDef(QStringLiteral("word_order"), FieldType::Int32),
                             FieldDef(QStringLiteral("themwu"), FieldType::String, 255),
                             FieldDef(QStringLiteral("cb_freq"), FieldType::Int32)},
                            found);

    QMap<QString, int> patterns;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (byPlace[i].isEmpty())
            continue;
        // Each non-empty subset of the four places after W1, in order.
        for (int mask = 1; mask < 16; ++mask) {
            // Bit d - 1 of mask selects the place i + d. Mask 5 selects places 1 and 3 after W1,
            // which gives "W1 W2 .. W4".
            QString text = byPlace[i];
            qsizetype last = i;
            bool complete = true;
            for (int d = 1; d <= 4 && complete; ++d) {
                if (!(mask & (1 << (d - 1))))
                    continue;
                // A selected place past the end, or whose word was not found, drops the whole
                // subset; the masks without that place cover the remaining words.
                if (i + d >= items.size() || byPlace[i + d].isEmpty()) {
                    complete = false;
                    break;
                }
                // At most three places can be skipped in a row, which fits the one to three words
                // that ".." stands for in phraseCount.
                text += (i + d == last + 1 ? QStringLiteral(" ") : QStringLiteral(" .. ")) + byPlace[i + d];
                last = i + d;
            }
            // Repeated items in the list can produce the same text again; it is counted once.
            if (!complete || patterns.contains(text))
                continue;
            patterns.insert(text, phraseCount(corpus, texts, text));
        }
    }
    QList<QVariantList> rows;
    // QMap iterates in key order, so the patterns go out sorted by text, not by count.
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it)
        if (it.value() > 0)
            rows.append({it.key(), it.value()});
    f.patternsfound = packetOf({FieldDef(QStringLiteral("themwu"), FieldType::String, 255),
                                FieldDef(QStringLiteral("cb_freq"), FieldType::Int32)},
                               rows);
    return f;
}

} // namespace kvtest
