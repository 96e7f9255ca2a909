/*
 * Counts repeated token sequences, called clusters, and fills display tables with them. There are
 * two paths: countwordclusters takes the 2- to 5-grams around each instance of one word, while
 * diyclustercorpus flattens the whole token stream into arrays that countcorpusclusters searches
 * for clusters of 3 to 8. Both work on lexicon ids alone, and the display writers turn ids into
 * text through DIYClusterLexicon only for rows that pass the frequency limit. The long loops
 * report to a progress callback whose false answer ends the work early, so a run marked stopped
 * may hold partial counts.
 */
#include "diyclusters.h"

#include "diyquery.h"
#include "storefields.h"

#include "dataset/tablestore.h"

#include <QSet>

#include <algorithm>
#include <cstring>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::dataset::TableStore;

namespace kv::diy {

namespace {

// Applied only when the display is written; the run itself also keeps the rarer clusters.
constexpr int kWordClusterMinimum = 5;

bool goon(const DIYClusterProgress &progress, int step, qint64 done, qint64 total)
{
    // An empty callback counts as consent; calling it would throw std::bad_function_call.
    return !progress || progress(step, done, total);
}

std::uint64_t mix(std::uint64_t h, qint32 id)
{
    // The result depends on order and can be extended one id at a time, which the corpus count
    // uses to grow its hashes. The cast through 32 bits keeps a negative value such as category -1
    // from filling the upper half before mixing.
    h ^= std::uint64_t(std::uint32_t(id)) + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDULL;
}

std::uint64_t finish(std::uint64_t h)
{
    // The table picks slots by the low bits, so the high bits are folded into them first.
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

// Groups of equal keys in one pass: open addressing over group numbers, keys compared by the
// caller (the tokens themselves, never a string made of them).
class GroupTable {
public:
    explicit GroupTable(std::size_t expected)
    {
        // A power of two, so a mask can replace a modulo, and at least twice the expected groups:
        // 100 gives 256. The table never grows, so no more than `expected` groups may be added;
        // the free slots are what ends a probe in find().
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity <<= 1;
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
    }
    // The group of a key with this hash: an existing one that same() accepts, or a new one
    // (number `fresh`) when none does; the second value says whether it is new.
    template <typename Same> std::pair<std::uint32_t, bool> find(std::uint64_t hash, std::uint32_t fresh, Same same)
    {
        for (std::size_t i = std::size_t(finish(hash)) & m_mask;; i = (i + 1) & m_mask) {
            const std::uint32_t g = m_slots[i];
            if (g == 0) {
                m_slots[i] = fresh + 1;
                return {fresh, true};
            }
            // The hash only chose the starting slot, so different keys can meet here and the
            // caller must compare the real tokens.
            if (same(g - 1))
                return {g - 1, false};
        }
    }

private:
    // Group number plus one; 0 marks a free slot, so group 0 is stored as 1.
    std::vector<std::uint32_t> m_slots;
    std::size_t m_mask = 0;
};

const QString kDisplayIndex = QStringLiteral("bylengththenfreq");

void clusterlayout(DataSet &display, bool corpustool)
{
    // The field order is a contract with the appendRecord calls below, which pass values by
    // position: 5 columns for one word, 10 for the corpus, where the extra fields sit in the
    // middle as well as at the end.
    display.close();
    display.clearIndexDefs();
    QList<FieldDef> &f = display.fieldDefs();
    f.clear();
    // 255 characters of UTF-16.
    f << FieldDef(QStringLiteral("clusterstring"), FieldType::WideString, 510)
      << FieldDef(QStringLiteral("cluster_length"), FieldType::Int32)
      << FieldDef(QStringLiteral("cluster_freq"), FieldType::Int32);
    if (corpustool)
        f << FieldDef(QStringLiteral("study_per_million"), FieldType::Float)
          << FieldDef(QStringLiteral("textcategory"), FieldType::WideString, 90);
    f << FieldDef(QStringLiteral("text_count"), FieldType::Int32)
      << FieldDef(QStringLiteral("category_count"), FieldType::Int32);
    if (corpustool)
        f << FieldDef(QStringLiteral("ref_freq"), FieldType::Int32)
          << FieldDef(QStringLiteral("ref_text_count"), FieldType::Int32)
          << FieldDef(QStringLiteral("ref_per_million"), FieldType::Float);
    display.createDataSet();
    display.setLogChanges(false);
}

} // namespace

// ---------------------------------------------------------------------------- lexicon

DIYClusterLexicon::DIYClusterLexicon(DataSet &words)
{
    // With a closed table the lexicon stays empty: join() then gives empty text and lexclass()
    // gives 0.
    if (!words.isOpen())
        return;
    const TableStore &s = *words.store();
    const int id = s.fieldIndex(u"lex_id"), form = s.fieldIndex(u"lex_form"), cls = s.fieldIndex(u"lex_class");
    m_byId.reserve(qsizetype(s.natural.size()));
    for (kv::dataset::RowId r : s.natural) {
        const qint32 lexid = int32at(s, id, r);
        if (!m_byId.contains(lexid))
            m_byId.insert(lexid, {textat(s, form, r), int(integerat(s, cls, r))});
    }
}

DIYClusterLexicon::Text DIYClusterLexicon::join(std::span<const qint32> lexids) const
{
    Text out;
    for (const qint32 id : lexids) {
        const auto it = m_byId.constFind(id);
        // An unknown id adds neither text nor a space, so the result can show fewer words than the
        // cluster has.
        if (it == m_byId.cend())
            continue;
        if (!out.text.isEmpty())
            out.text += u' ';
        out.text += it->form;
        out.punctuation = out.punctuation || it->lexclass == 1;
        out.number = out.number || it->lexclass == 2;
    }
    return out;
}

int DIYClusterLexicon::lexclass(qint32 lexid) const
{
    const auto it = m_byId.constFind(lexid);
    return it == m_byId.cend() ? 0 : it->lexclass;
}

// ---------------------------------------------------------------------------- one word

int DIYWordCluster::length() const
{
    // Relies on ids filled from the front with 0 after the last: 7 3 9 0 0 gives 3. Slots 0 and 1
    // are not tested, as no key is shorter than 2.
    return lex[2] == 0 ? 2 : lex[3] == 0 ? 3 : lex[4] == 0 ? 4 : 5;
}

DIYWordClusterRun countwordclusters(const DIYTokenStream &stream, qint32 nodeid,
                                    const std::function<QString(qint32)> &textcategory,
                                    const DIYClusterProgress &progress)
{
    DIYWordClusterRun run;
    const std::span<const std::uint32_t> instances = stream.instancesof(nodeid);
    const qint64 total = qint64(instances.size());
    QHash<quint64, std::uint32_t> byhash; // first cluster of a hash; the rest chained
    // Runs parallel to run.clusters: the next cluster with the same hash, or UINT32_MAX at the
    // end.
    std::vector<std::uint32_t> chain;
    std::vector<qint32> lasttext;
    QHash<QString, int> categorynumbers;
    QSet<quint64> categorylinks; // cluster << 32 | category number
    qint32 text = 0;
    int category = -1;
    bool firsttext = true;
    for (qint64 k = 0; k < total; ++k) {
        if (k % 10 == 0 && !goon(progress, 1, k, total)) {
            run.stopped = true;
            return run;
        }
        const std::uint32_t pos = instances[std::size_t(k)];
        const DIYTokenStream::Token &node = stream.at(pos);
        if (firsttext || node.textid != text) {
            firsttext = false;
            text = node.textid;
            const QString name = textcategory ? textcategory(text) : QString();
            // A new name takes the next free number, the map's size before the insert; a known one
            // is written back unchanged. An empty name gets a number too and so counts as a
            // category.
            category = int(categorynumbers.value(name, int(categorynumbers.size())));
            categorynumbers.insert(name, category);
        }
        const std::array<qint32, 8> w = stream.window(pos);
        // Offsets -4 .. +4 at 0 .. 8.
        std::array<qint32, 9> slot{};
        std::copy(w.cbegin(), w.cbegin() + 4, slot.begin());
        slot[4] = node.lex_id;
        std::copy(w.cbegin() + 4, w.cend(), slot.begin() + 5);
        // Each end keeps the node's slot 4 inside the n-gram: for n = 3 the slots are 2-4, 3-5 and
        // 4-6. That makes up to 5 + 4 + 3 + 2 = 14 clusters per instance, and start and end stay
        // within 0 to 8.
        for (int n = 5; n >= 2; --n)
            for (int end = 4; end <= 4 + n - 1; ++end) {
                const int start = end - n + 1;
                DIYWordCluster key;
                bool whole = true;
                // A 0 in the window is a place without a token and rules the n-gram out. With node
                // 7 in 7 3 7, the trigram is counted at the first 7 and skipped at the second,
                // where slot 2 already holds the node.
                for (int i = 0; i < n && whole; ++i)
                    whole = (key.lex[std::size_t(i)] = slot[std::size_t(start + i)]) != 0;
                // An n-gram that holds an earlier instance of the node was counted from there:
                // each occurrence counts once.
                if (!whole || std::find(slot.cbegin() + start, slot.cbegin() + 4, node.lex_id) != slot.cbegin() + 4)
                    continue;
                std::uint64_t h = 0;
                for (const qint32 id : key.lex)
                    h = mix(h, id);
                std::uint32_t at = byhash.value(h, UINT32_MAX);
                while (at != UINT32_MAX && run.clusters[at].lex != key.lex)
                    at = chain[at];
                if (at == UINT32_MAX) {
                    at = std::uint32_t(run.clusters.size());
                    // The old head becomes the successor of the new cluster, so it must be read
                    // before byhash is overwritten.
                    chain.push_back(byhash.value(h, UINT32_MAX));
                    byhash.insert(h, at);
                    run.clusters.push_back(key);
                    lasttext.push_back(0);
                }
                DIYWordCluster &c = run.clusters[at];
                ++c.freq;
                // The node's instances come in text order: a text is new when it differs from the last.
                if (c.freq == 1 || lasttext[at] != text) {
                    ++c.textcount;
                    lasttext[at] = text;
                }
                // Texts of one category need not be neighbours, so comparing with the last one
                // would count a returning category twice; the set remembers each pair.
                if (!categorylinks.contains((quint64(at) << 32) | quint32(category))) {
                    categorylinks.insert((quint64(at) << 32) | quint32(category));
                    ++c.categorycount;
                }
            }
    }
    goon(progress, 1, total, total);
    return run;
}

// ---------------------------------------------------------------------------- the corpus

DIYClusterCorpus diyclustercorpus(const DIYTokenStream &stream, DataSet &texts)
{
    DIYClusterCorpus corpus;
    QHash<qint32, QString> categoryoftext;
    if (texts.isOpen()) {
        const TableStore &s = *texts.store();
        const int id = s.fieldIndex(u"idcorpustexts"), cat = s.fieldIndex(u"textcategory");
        for (kv::dataset::RowId r : s.natural) {
            const qint32 t = int32at(s, id, r);
            if (!categoryoftext.contains(t))
                categoryoftext.insert(t, textat(s, cat, r));
        }
    }
    QHash<QString, int> numbers; // by the name folded
    const std::size_t n = stream.size();
    corpus.lexids.reserve(n);
    qint32 text = 0, sentence = 0;
    int category = -1;
    for (std::size_t p = 0; p < n; ++p) {
        const DIYTokenStream::Token &t = stream.at(std::uint32_t(p));
        // The text is compared as well as the sentence, so a sentence number repeated in the next
        // text still starts a new one; p == 0 covers ids that equal the initial 0.
        if (p == 0 || t.textid != text || t.sentenceid != sentence) {
            if (p == 0 || t.textid != text) {
                const auto it = categoryoftext.constFind(t.textid);
                category = -1;
                if (it != categoryoftext.cend() && !it->isEmpty()) {
                    const QString key = it->toCaseFolded();
                    // Names differing only in case share a number, and the spelling met first in
                    // token order is the one kept.
                    category = numbers.value(key, -1);
                    if (category < 0) {
                        category = int(corpus.categories.size());
                        numbers.insert(key, category);
                        corpus.categories << *it;
                    }
                }
            }
            text = t.textid;
            sentence = t.sentenceid;
            corpus.sentencestart.push_back(std::uint32_t(p));
            corpus.sentencetext.push_back(text);
            corpus.sentencecategory.push_back(category);
        }
        corpus.lexids.push_back(t.lex_id);
    }
    // A closing entry, so sentence s runs from sentencestart[s] up to but not including
    // sentencestart[s + 1], the last one too.
    corpus.sentencestart.push_back(std::uint32_t(n));
    return corpus;
}

DIYCorpusClusterRun countcorpusclusters(const DIYClusterCorpus &corpus, const DIYCorpusClusterOptions &options,
                                        const DIYClusterProgress &progress)
{
    DIYCorpusClusterRun run;
    int longest = 0;
    qint64 ticked = 0;
    for (int i = 0; i < 6; ++i)
        if (options.lengths[std::size_t(i)]) {
            longest = i + 3;
            ++ticked;
        }
    const std::size_t n = corpus.lexids.size();
    const qint32 *ids = corpus.lexids.data();
    const bool separate = options.separate();

    // Step 1: each start that a cluster of 3 or more can have, with its room in the sentence.
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> sentenceof;
    // Indexed by token position, unlike sentenceof and hash, which are indexed by start number.
    std::vector<std::uint8_t> room(n, 0);
    std::vector<std::uint64_t> hash; // of the start's tokens so far
    const qint64 sentences = corpus.sentences();
    for (qint64 s = 0; s < sentences; ++s) {
        if (s % 4 == 0 && !goon(progress, 1, s, sentences)) {
            run.stopped = true;
            return run;
        }
        const std::uint32_t from = corpus.sentencestart[std::size_t(s)], to = corpus.sentencestart[std::size_t(s) + 1];
        // A sentence over tokens 10 to 14 gives starts 10, 11 and 12 with room 5, 4 and 3; one
        // with fewer than three tokens gives none.
        for (std::uint32_t p = from; p + 3 <= to; ++p) {
            room[p] = std::uint8_t(std::min<std::uint32_t>(8, to - p));
            starts.push_back(p);
            // Seeded with two tokens, because the pass for length 3 adds the third.
            hash.push_back(mix(mix(0, ids[p]), ids[p + 1]));
            sentenceof.push_back(std::uint32_t(s));
        }
    }
    if (!goon(progress, 1, sentences, sentences)) {
        run.stopped = true;
        return run;
    }
    if (ticked == 0)
        return run;

    // Step 2: lengths from 3 up. A cluster seen m times has a shorter head seen at least m
    // times, so only the starts whose head reached the minimum go on to the next length.
    std::vector<std::uint32_t> alive(starts.size());
    for (std::size_t i = 0; i < alive.size(); ++i)
        alive[i] = std::uint32_t(i);
    // Sized by the ticked lengths only, which is why `done` below advances just in shown passes.
    // Starts drop out along the way, so `done` can fall short of this until the final report.
    const qint64 totalrows = qint64(starts.size()) * ticked;
    qint64 done = 0, seen = 0;
    // A minimum of 0 or less acts as 1.
    const int minimum = std::max(1, options.minfrequency);
    struct Group {
        std::uint32_t first; // an index into starts
        int count = 0, texts = 0, categories = 0;
        qint32 lasttext = 0;
        int lastcategory = 0;
    };
    // Unticked lengths are passed through as well, since the hashes and the pruning build on the
    // length before.
    for (int length = 3; length <= longest && !alive.empty(); ++length) {
        const bool shown = options.lengths[std::size_t(length - 3)];
        std::vector<Group> groups;
        std::vector<std::uint32_t> groupof(alive.size());
        std::vector<std::uint64_t> categorylinks; // group << 32 | category + 1, merged modes
        // Each start makes at most one group, so this size cannot be exceeded.
        GroupTable table(alive.size());
        for (std::size_t k = 0; k < alive.size(); ++k) {
            if (++seen % 1000 == 0 && !goon(progress, 2, done, totalrows)) {
                run.stopped = true;
                return run;
            }
            done += shown;
            const std::uint32_t i = alive[k];
            const std::uint32_t p = starts[i];
            // Extended in place by the one token this length adds, so each surviving start must
            // come through here once per length.
            hash[i] = mix(hash[i], ids[p + std::uint32_t(length) - 1]);
            const int category = corpus.sentencecategory[sentenceof[i]];
            const qint32 text = corpus.sentencetext[sentenceof[i]];
            // The category goes into a separate value; mixed into hash[i] itself it would be
            // applied again at each later length.
            const std::uint64_t h = separate ? mix(hash[i], category) : hash[i];
            const auto [g, fresh] = table.find(h, std::uint32_t(groups.size()), [&](std::uint32_t other) {
                const std::uint32_t i2 = groups[other].first;
                if (separate && corpus.sentencecategory[sentenceof[i2]] != category)
                    return false;
                // Both starts still have room for this length, so the comparison stays inside
                // their sentences.
                return std::memcmp(ids + starts[i2], ids + p, sizeof(qint32) * std::size_t(length)) == 0;
            });
            if (fresh)
                groups.push_back({i, 0, 0, 0, text, category});
            Group &group = groups[g];
            groupof[k] = g;
            ++group.count;
            // Starts come in text order, so a text is new when it differs from the last.
            if (group.count == 1 || group.lasttext != text) {
                ++group.texts;
                group.lasttext = text;
            }
            // Comparing with the last category only keeps the list short; repeats that slip
            // through, as in categories 0, 1, 0, are removed by the sort and unique below. The + 1
            // stores uncategorised as 0, so it counts as a category of its own.
            if (!separate && (group.count == 1 || group.lastcategory != category)) {
                categorylinks.push_back((std::uint64_t(g) << 32) | std::uint32_t(category + 1));
                group.lastcategory = category;
            }
        }
        if (!separate) {
            std::sort(categorylinks.begin(), categorylinks.end());
            categorylinks.erase(std::unique(categorylinks.begin(), categorylinks.end()), categorylinks.end());
            for (const std::uint64_t link : categorylinks)
                ++groups[std::size_t(link >> 32)].categories;
        }
        if (shown)
            for (const Group &group : groups) {
                if (group.count < minimum)
                    continue;
                DIYCorpusCluster c;
                std::copy_n(ids + starts[group.first], length, c.lex.begin());
                c.length = length;
                c.freq = group.count;
                c.category = separate ? corpus.sentencecategory[sentenceof[group.first]] : -1;
                c.textcount = group.texts;
                c.categorycount = separate ? 0 : group.categories;
                run.clusters.push_back(c);
            }
        std::vector<std::uint32_t> next;
        next.reserve(alive.size() / 2);
        // A start goes on only if its group reached the minimum and its sentence has another
        // token: at length 3, room 3 ends it. This is also what keeps the token read at the next
        // length inside the sentence.
        for (std::size_t k = 0; k < alive.size(); ++k)
            if (groups[groupof[k]].count >= minimum && room[starts[alive[k]]] > length)
                next.push_back(alive[k]);
        alive.swap(next);
    }
    if (!goon(progress, 2, totalrows, totalrows))
        run.stopped = true;
    return run;
}

// ---------------------------------------------------------------------------- display tables

void writewordclusterdisplay(DataSet &display, const DIYWordClusterRun &run, const DIYClusterLexicon &lexicon,
                             int nodeclass, bool hidepunctuation, bool hidenumbers, const DIYClusterProgress &progress)
{
    clusterlayout(display, false);
    const qint64 total = qint64(run.clusters.size());
    for (qint64 k = 0; k < total; ++k) {
        // Breaking off still runs the index lines below, so the rows written so far are shown in
        // order.
        if (k % 1000 == 0 && !goon(progress, 2, k, total))
            break;
        const DIYWordCluster &c = run.clusters[std::size_t(k)];
        if (c.freq < kWordClusterMinimum)
            continue;
        const int length = c.length();
        DIYClusterLexicon::Text text = lexicon.join(std::span<const qint32>(c.lex.data(), std::size_t(length)));
        // Each cluster starts from the node's own class.
        const bool punctuation = nodeclass == 1 || text.punctuation;
        const bool number = nodeclass == 2 || text.number;
        if ((punctuation && hidepunctuation) || (number && hidenumbers))
            continue;
        display.appendRecord({text.text, length, c.freq, c.textcount, c.categorycount});
    }
    display.addIndex(kDisplayIndex,
                     QStringLiteral("cluster_length;cluster_freq;category_count;text_count;clusterstring"),
                     kv::dataset::ixNone, QStringLiteral("cluster_length;cluster_freq;category_count;text_count"));
    display.setIndexName(kDisplayIndex);
}

void writecorpusclusterdisplay(DataSet &display, const DIYCorpusClusterRun &run, const DIYClusterCorpus &corpus,
                               const DIYCorpusClusterOptions &options, const DIYClusterLexicon &lexicon,
                               bool hidepunctuation, bool hidenumbers, const DIYClusterProgress &progress)
{
    clusterlayout(display, true);
    const qint64 total = qint64(run.clusters.size());
    // Merged rows all carry the first category's name; the test is needed because front() requires
    // a non-empty list.
    const QString mergedname = corpus.categories.isEmpty() ? QString() : corpus.categories.front();
    for (qint64 k = 0; k < total; ++k) {
        if (k % 10000 == 0 && !goon(progress, 3, k, total))
            break;
        const DIYCorpusCluster &c = run.clusters[std::size_t(k)];
        // Matters only when these options ask for more than the run was counted with; a lower
        // minimum cannot bring back clusters the count dropped.
        if (c.freq < options.minfrequency)
            continue;
        const DIYClusterLexicon::Text text = lexicon.join(std::span<const qint32>(c.lex.data(), std::size_t(c.length)));
        if ((text.punctuation && hidepunctuation) || (text.number && hidenumbers))
            continue;
        const QString category = !options.separate() ? mergedname
                                 : c.category >= 0   ? corpus.categories.value(c.category)
                                                     : QString();
        // The null values fill study_per_million and the three ref fields, which get no figures
        // here.
        display.appendRecord({text.text, c.length, c.freq, QVariant(), category, c.textcount, c.categorycount,
                              QVariant(), QVariant(), QVariant()});
    }
    switch (options.mode) {
    case DIYClusterMode::MergedByCategoryCount:
        display.addIndex(kDisplayIndex,
                         QStringLiteral("cluster_length;category_count;cluster_freq;text_count;clusterstring"),
                         kv::dataset::ixNone, QStringLiteral("cluster_length;category_count;cluster_freq;text_count"));
        break;
    case DIYClusterMode::MergedByFrequency:
        display.addIndex(kDisplayIndex,
                         QStringLiteral("cluster_length;cluster_freq;category_count;text_count;clusterstring"),
                         kv::dataset::ixNone, QStringLiteral("cluster_length;cluster_freq;category_count;text_count"));
        break;
    case DIYClusterMode::SeparateCategories:
        // Separate counting leaves the category count at 0, so textcategory takes part in the
        // order instead.
        display.addIndex(kDisplayIndex,
                         QStringLiteral("cluster_length;cluster_freq;text_count;textcategory;clusterstring"),
                         kv::dataset::ixNone, QStringLiteral("cluster_length;cluster_freq;text_count"));
        break;
    }
    display.setIndexName(kDisplayIndex);
}

QHash<int, qint64> diycategorytokens(DataSet &texts, DataSet &counts, const DIYClusterCorpus &corpus)
{
    QHash<int, qint64> tokens;
    if (!texts.isOpen() || !counts.isOpen())
        return tokens;
    QHash<QString, int> numbers;
    // Folded the same way as in diyclustercorpus, so the keys returned match the corpus's own
    // category numbers.
    for (int c = 0; c < corpus.categories.size(); ++c)
        numbers.insert(corpus.categories[c].toCaseFolded(), c);
    QHash<qint32, int> categoryoftext;
    {
        const TableStore &s = *texts.store();
        const int id = s.fieldIndex(u"idcorpustexts"), cat = s.fieldIndex(u"textcategory");
        for (kv::dataset::RowId r : s.natural) {
            const QString name = textat(s, cat, r);
            // -1 is a text without a category and is summed under that key; -2 is a category name
            // the corpus does not have, and its tokens are left out below.
            categoryoftext.insert(int32at(s, id, r), name.isEmpty() ? -1 : numbers.value(name.toCaseFolded(), -2));
        }
    }
    const TableStore &s = *counts.store();
    const int id = s.fieldIndex(u"textid"), subtotal = s.fieldIndex(u"subtotal");
    for (kv::dataset::RowId r : s.natural) {
        const auto it = categoryoftext.constFind(int32at(s, id, r));
        if (it != categoryoftext.cend() && *it != -2)
            tokens[*it] += integerat(s, subtotal, r);
    }
    return tokens;
}

QString diyclusterlengthstext(const std::array<bool, 6> &lengths)
{
    QStringList out;
    // Ticks at 0 and 2 give "3, 5"; no tick gives an empty string.
    for (int i = 0; i < 6; ++i)
        if (lengths[std::size_t(i)])
            out << QString::number(i + 3);
    return out.join(QStringLiteral(", "));
}

} // namespace kv::diy
