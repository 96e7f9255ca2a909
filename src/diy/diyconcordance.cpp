/*
 * Walks the token stream of each node entry, keeps the instances the matcher accepts and fills a
 * line for each from the corpus tables. The walk reads its stream, pair orders and row maps from
 * the cache, so the cache is refreshed before anything else. Scores are set as a line is made,
 * while bonding waits until its entry is done because it compares the windows of many lines.
 * Drawing a sample and summarising work afterwards on the finished vector alone.
 */
#include "diyconcordance.h"
#include "storefields.h"

#include "dataset/column.h"
#include "dataset/tablestore.h"

#include <algorithm>
#include <random>
#include <tuple>

namespace kv::diy {

using kv::dataset::DataSet;
using kv::dataset::RowId;
using kv::dataset::TableStore;

namespace {

constexpr std::uint32_t kNoRow = DataSet::kNoRow;

// Text id in the high half, sentence number in the low half: text 2, sentence 3 gives 2 * 2^32 + 3
// = 8589934595. The casts through quint32 keep a negative sentence number from spreading its sign
// bits over the text id.
quint64 sentencekey(qint32 textid, qint32 sentenceno)
{
    return (quint64(quint32(textid)) << 32) | quint32(sentenceno);
}

// The tie-breaker for both sample orders. Lines of Frequencies and Plots runs leave sentenceid at
// 0, so they fall back to text, then word number in the text.
auto placeof(const DIYLine &l)
{
    return std::tuple(l.textid, l.sentenceid, l.word_number);
}

} // namespace

// ---- the kept orders

bool DIYCorpusCache::Version::matches(const DataSet *t) const
{
    const TableStore *s = t && t->isOpen() ? t->store() : nullptr;
    // Two absent tables count as equal. Otherwise the store must be the same object and both its
    // row and column counters unchanged since of() copied them.
    return s == store && (!s || (s->rowsVersion == rows && s->columnVersion == columns));
}

DIYCorpusCache::Version DIYCorpusCache::Version::of(const DataSet *t)
{
    const TableStore *s = t && t->isOpen() ? t->store() : nullptr;
    return s ? Version{s, s->rowsVersion, s->columnVersion} : Version{};
}

// After this stream() and pairs() have nothing to dereference until the next refresh. The emptied
// versions hold no store, which makes that refresh rebuild both maps.
void DIYCorpusCache::clear()
{
    m_stream.reset();
    m_pairs.reset();
    m_textsVersion = m_sentencesVersion = {};
    m_texts.clear();
    m_sentences.clear();
    m_textcount = 0;
}

void DIYCorpusCache::refresh(const DIYCorpusView &view)
{
    refreshstream(view);
    refreshpairs(view);
    // Without an open table this branch runs on every refresh, but it only empties the map and
    // reads no rows.
    if (!m_textsVersion.matches(view.texts) || m_textsVersion.store == nullptr) {
        m_textsVersion = Version::of(view.texts);
        m_texts.clear();
        m_textcount = 0;
        if (const TableStore *s = m_textsVersion.store) {
            const int id = s->fieldIndex(u"idcorpustexts");
            m_textcount = qint64(s->natural.size());
            for (RowId r : s->natural)
                m_texts.insert(int32at(*s, id, r), r); // the last of duplicate ids, as a key search would not care
        }
    }
    if (!m_sentencesVersion.matches(view.sentences) || m_sentencesVersion.store == nullptr) {
        m_sentencesVersion = Version::of(view.sentences);
        m_sentences.clear();
        if (const TableStore *s = m_sentencesVersion.store) {
            const int text = s->fieldIndex(u"idcorpustexts"), no = s->fieldIndex(u"sentenceno");
            m_sentences.reserve(qsizetype(s->natural.size()));
            for (RowId r : s->natural) {
                const quint64 key = sentencekey(int32at(*s, text, r), int32at(*s, no, r));
                // The first row in natural order wins here, the reverse of the texts above: of two
                // rows for text 4, sentence 7, the later one is ignored.
                if (!m_sentences.contains(key))
                    m_sentences.insert(key, r);
            }
        }
    }
}

void DIYCorpusCache::refreshstream(const DIYCorpusView &view)
{
    // An empty table takes the place of a missing one, so that a stream exists after every refresh
    // and stream() can be dereferenced.
    DataSet empty;
    DataSet &instances = view.instances ? *view.instances : empty;
    if (!m_stream || !m_stream->current(instances))
        m_stream = std::make_unique<DIYTokenStream>(instances);
}

void DIYCorpusCache::refreshpairs(const DIYCorpusView &view)
{
    DataSet empty;
    DataSet &pairs = view.pairs ? *view.pairs : empty;
    DataSet &words = view.words ? *view.words : empty;
    if (!m_pairs || !m_pairs->current(pairs, words))
        m_pairs = std::make_unique<DIYPairIndex>(pairs, words);
}

std::uint32_t DIYCorpusCache::textrow(qint32 textid) const
{
    return m_texts.value(textid, kNoRow);
}

// A number before the first or after the last sentence of a text simply misses; the walk relies on
// that to find out whether a neighbour exists.
std::uint32_t DIYCorpusCache::sentencerow(qint32 textid, qint32 sentenceno) const
{
    return m_sentences.value(sentencekey(textid, sentenceno), kNoRow);
}

// ---- the walk

int diyprogressposition(qint64 walked, qint64 total)
{
    if (total <= 0)
        return 0;
    // 300 of 1000 gives 15. Walking more instances than the total would pass the end of the bar,
    // so 1200 of 1000 gives 50, not 60.
    return int(std::min<qint64>(50, roundhalfeven(double(walked) / double(total) * 50)));
}

DIYWalk diywalk(const DIYQuery &query, const DIYCorpusView &view, DIYCorpusCache &cache, DIYRunKind kind,
                const DIYRunCallbacks &callbacks)
{
    DIYWalk walk;
    // Done before the checks below, so that the cache fits the view even when the run returns no
    // lines.
    cache.refresh(view);
    if (!query.runnable() || !view.instances || !view.instances->isOpen())
        return walk;
    const DIYTokenStream &stream = cache.stream();
    const TableStore &is = *view.instances->store();
    const int wstart = is.fieldIndex(u"word_start"), wend = is.fieldIndex(u"word_end"),
              kstart = is.fieldIndex(u"kwic_start"), kend = is.fieldIndex(u"kwic_end"),
              intext = is.fieldIndex(u"word_number_in_text");
    // May stay null: the cache then holds no text rows either, so each instance is dropped at the
    // kNoRow test before ts is dereferenced. The same holds for ss and the sentence rows.
    const TableStore *ts = view.texts && view.texts->isOpen() ? view.texts->store() : nullptr;
    const int filename = ts ? ts->fieldIndex(u"filename") : -1, category = ts ? ts->fieldIndex(u"textcategory") : -1;
    const TableStore *ss = view.sentences && view.sentences->isOpen() ? view.sentences->store() : nullptr;
    const int sstring = ss ? ss->fieldIndex(u"cb_string") : -1, spara = ss ? ss->fieldIndex(u"paragraphno") : -1,
              sfeature = ss ? ss->fieldIndex(u"paragraphfeature") : -1;

    const bool lines = kind == DIYRunKind::Lines;
    const bool mayask = lines && query.nodetotal > kDIYSampleThreshold;
    const bool bonding = lines && query.nodetotal <= kDIYSetBondingLimit;
    DIYMatcher matcher(query);
    for (std::size_t e = 0; e < query.nodeentries.size() && !walk.stopped; ++e) {
        const Tlexentry &entry = query.nodeentries[e];
        std::vector<DIYCollocationRow> collocations;
        if (lines && entry.lex_freq > 2)
            collocations = computediycollocations(cache.pairs(), entry.lex_id, entry.lex_freq, view.tokens, true);
        const DIYCollocationScores scores(collocations);
        qint64 inentry = 0;
        qint32 lasttext = -1;
        std::uint32_t textrow = kNoRow;
        for (std::uint32_t pos : stream.instancesof(entry.lex_id)) {
            ++walk.walked;
            // The count restarts with each entry. With entries of 30 and 60 instances the first
            // reports nothing and the second reports at its 50th, passing 80 as the walked total.
            if (++inentry % 50 == 0) {
                if ((mayask && callbacks.sampleanswered && !callbacks.sampleanswered()) ||
                    (callbacks.progress && !callbacks.progress(walk.walked))) {
                    // The break leaves this entry, the flag ends the outer loop. Lines found so
                    // far stay in the result, but this entry's bonding is skipped.
                    walk.stopped = true;
                    break;
                }
            }
            const DIYTokenStream::Token &t = stream.at(pos);
            const std::array<qint32, 8> window = stream.window(pos);
            if (!matcher.matches(entry, window, {t.textid, t.sentenceid, t.word_number}))
                continue;
            // Looks the text up again only when it changes from the previous instance.
            if (t.textid != lasttext) {
                lasttext = t.textid;
                textrow = cache.textrow(t.textid);
            }
            if (textrow == kNoRow)
                continue;
            DIYLine line;
            line.textid = t.textid;
            line.filename = textat(*ts, filename, textrow);
            line.entry = int(e);
            // These runs need no sentence, so an instance whose sentence row is missing still
            // gives a line here, while a line run drops it.
            if (!lines) {
                line.word_number = int32at(is, intext, t.row);
                if (kind == DIYRunKind::Frequencies)
                    line.nodestring = matcher.patterntext();
                walk.lines.push_back(std::move(line));
                continue;
            }
            const std::uint32_t srow = cache.sentencerow(t.textid, t.sentenceid);
            if (srow == kNoRow)
                continue;
            line.word_number = t.word_number;
            line.sentenceid = t.sentenceid;
            line.wordid = t.wordid;
            line.lex_id = t.lex_id;
            line.word_start = int32at(is, wstart, t.row);
            line.word_end = int32at(is, wend, t.row);
            line.kwic_start = int32at(is, kstart, t.row);
            line.kwic_end = int32at(is, kend, t.row);
            line.score = scores.linescore(window);
            line.sentence = textat(*ss, sstring, srow);
            line.paragraphno = int32at(*ss, spara, srow);
            line.paragraphfeature = int32at(*ss, sfeature, srow);
            // The key includes the text id, so a neighbour never comes from another text. Without
            // one, its string stays empty and its numbers 0.
            if (const std::uint32_t m1 = cache.sentencerow(t.textid, t.sentenceid - 1); m1 != kNoRow) {
                line.m1_sentence = textat(*ss, sstring, m1);
                line.m1_paragraphno = int32at(*ss, spara, m1);
                line.m1_paragraphfeature = int32at(*ss, sfeature, m1);
            }
            if (const std::uint32_t p1 = cache.sentencerow(t.textid, t.sentenceid + 1); p1 != kNoRow) {
                line.p1_sentence = textat(*ss, sstring, p1);
                line.p1_paragraphno = int32at(*ss, spara, p1);
                line.p1_paragraphfeature = int32at(*ss, sfeature, p1);
            }
            line.category = textat(*ts, category, textrow);
            // Kept for the bonding below, which may read it again after a later entry.
            line.window = window;
            walk.lines.push_back(std::move(line));
        }
        if (bonding && !walk.stopped) {
            // Every line of the run so far with this node's form: phrases that start with the
            // same word ("grand_jury grand") bond with each other, not only within their entry.
            std::vector<std::size_t> rows;
            std::vector<std::array<qint32, 8>> windows;
            for (std::size_t i = 0; i < walk.lines.size(); ++i)
                if (walk.lines[i].lex_id == entry.lex_id) {
                    // rows and windows grow together, so result i belongs to line rows[i]. If
                    // entries 0 and 2 share a form with 3 and 2 lines, the pass after entry 2
                    // takes all five windows and overwrites the first three results.
                    rows.push_back(i);
                    windows.push_back(walk.lines[i].window);
                }
            const std::vector<DIYBonding> b = diysetbonding(windows, callbacks.tick);
            for (std::size_t i = 0; i < b.size(); ++i) {
                DIYLine &l = walk.lines[rows[i]];
                l.bonding = b[i].both;
                l.bonding_left = b[i].left;
                l.bonding_right = b[i].right;
            }
        }
    }
    return walk;
}

void diydrawsample(std::vector<DIYLine> &lines, int n, bool fixed, quint64 seed)
{
    if (fixed) {
        std::stable_sort(lines.begin(), lines.end(), [](const DIYLine &a, const DIYLine &b) {
            return std::tuple_cat(std::tuple(a.wordid), placeof(a)) < std::tuple_cat(std::tuple(b.wordid), placeof(b));
        });
    } else {
        // Keys are handed out in the lines' present order, so repeating a sample takes the same
        // seed and the same incoming order. Any earlier user_rating is overwritten.
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<qint32> key(0, 2147483646);
        for (DIYLine &l : lines)
            l.user_rating = key(random);
        std::stable_sort(lines.begin(), lines.end(), [](const DIYLine &a, const DIYLine &b) {
            return std::tuple_cat(std::tuple(a.user_rating), placeof(a)) <
                   std::tuple_cat(std::tuple(b.user_rating), placeof(b));
        });
    }
    // A negative n keeps all lines, as does an n above their number, yet they are left in the new
    // order. With n = 100, 800 lines become 100 and 80 stay 80.
    if (n >= 0 && lines.size() > std::size_t(n))
        lines.resize(std::size_t(n));
}

DIYSearchTermSummary diylinesummary(const std::vector<DIYLine> &lines, const std::array<QString, 12> &names,
                                    qint64 textcount)
{
    QStringList categories;
    std::vector<qint32> texts;
    categories.reserve(qsizetype(lines.size()));
    texts.reserve(lines.size());
    // Both lists get one item per line, in step and with repeats: a text with three lines appears
    // three times.
    for (const DIYLine &l : lines) {
        categories << l.category;
        texts.push_back(l.textid);
    }
    return diysearchtermsummary(categories, texts, names, textcount);
}

} // namespace kv::diy
