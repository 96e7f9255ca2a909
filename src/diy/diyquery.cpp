/*
 * Turns the text of the search boxes into a query of lexicon ids and finds the word instances that
 * satisfy it. The lexicon is read once from the words table, and the resolvers look words up in it
 * to fill the query's node entries, co-text lists, error text and error masks. The token stream
 * holds the corpus in reading order with an index by lexicon id, so a node's instances come from a
 * binary search and their neighbours from a short walk either side. The last function joins the
 * two: for each node entry it takes the instances, builds an eight-slot window round each and lets
 * one matcher decide. That matcher keeps state between calls, so the order of the entries matters.
 */
#include "diyquery.h"
#include "storefields.h"

#include "dataset/field.h"
#include "dataset/tablestore.h"
#include "querysyntax.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace kv::diy {

using kv::dataset::DataSet;
using kv::search::normalisewordcase;

namespace {

const QString kByLexForm = QStringLiteral("bylexform");

// Blanks become line breaks and the text is cut into lines: two blanks in a row, or one at the
// start, make an empty word, while a break at the very end closes the last line and starts none.
QStringList boxlines(const QString &text)
{
    // "a  b " gives "a", "" and "b": the second blank closes an empty line, and the last one
    // closes "b" without starting another.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u' ' && c != u'\n' && c != u'\r')
            continue;
        out << text.mid(start, i - start);
        // A carriage return with its line feed is one break; taken as two they would add an empty
        // word.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        out << text.mid(start);
    return out;
}

// The node word is matched without regard to case, folding A-Z only.
bool sameaz(const QString &a, const QString &b)
{
    // Equal lengths are required first, so the loop can index both strings by the same position.
    if (a.size() != b.size())
        return false;
    auto fold = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a.at(i)) != fold(b.at(i)))
            return false;
    return true;
}

QString corpusname(bool compare)
{
    return compare ? QStringLiteral("DIY Compare corpus") : QStringLiteral("DIY corpus");
}

// Does not look for duplicates: the caller tests nodekeys first, or the entry's frequency would be
// added to nodetotal twice.
void addplainentry(DIYQuery &q, const DIYLexicon::Entry &e)
{
    Tlexentry t;
    t.lex_form = e.form;
    t.lex_id = e.lex_id;
    t.lex_freq = e.lex_freq;
    q.nodeentries.push_back(t);
    q.nodekeys.insert(e.lex_id, true);
    q.nodetotal += e.lex_freq;
}

} // namespace

// Having node entries is not enough. A single-box query whose node was found but whose co-text
// word was not has an entry and an error text, and must not run.
bool DIYQuery::runnable() const
{
    return errortext.isEmpty() && errormask == 0 && overflowmask == 0 && !nodeentries.empty();
}

// Copies the whole table, so later lookups do not touch it. The table is left on the form index
// with its filter off, which a caller relying on another order or filter must set again.
DIYLexicon::DIYLexicon(DataSet &words)
{
    if (!words.isOpen())
        return; // no corpus: every word is missing
    if (words.indexName().compare(kByLexForm, Qt::CaseInsensitive) != 0) {
        const bool defined =
            std::any_of(std::as_const(words).indexDefs().cbegin(), std::as_const(words).indexDefs().cend(),
                        [](const auto &d) { return d.name.compare(kByLexForm, Qt::CaseInsensitive) == 0; });
        // The index must be defined before it can be selected below; an existing definition is
        // kept.
        if (!defined)
            words.addIndex(kByLexForm, QStringLiteral("lex_form"));
        words.setIndexName(kByLexForm);
    }
    words.setFiltered(false);
    const int form = words.fieldByName(QStringLiteral("lex_form")).index();
    const int id = words.fieldByName(QStringLiteral("lex_id")).index();
    const int freq = words.fieldByName(QStringLiteral("lex_freq")).index();
    const int n = words.recordCount();
    m_entries.reserve(std::size_t(n));
    m_byForm.reserve(n);
    for (int r = 0; r < n; ++r) {
        Entry e{words.valueAt(r, form).toString(), words.valueAt(r, id).toInt(), words.valueAt(r, freq).toInt()};
        // A key search finds the first of equal forms.
        if (!m_byForm.contains(e.form))
            m_byForm.insert(e.form, qsizetype(m_entries.size()));
        // Pushed only after the insert above, because the size read there is this entry's position
        // and the move empties the form that serves as key.
        m_entries.push_back(std::move(e));
    }
}

// The comparison is exact, so callers fold the word with normalisewordcase first. The pointer
// leads into the lexicon's own vector and is good only as long as the lexicon lives; null means
// the form is missing.
const DIYLexicon::Entry *DIYLexicon::find(const QString &form) const
{
    const auto it = m_byForm.constFind(form);
    return it == m_byForm.cend() ? nullptr : &m_entries[std::size_t(*it)];
}

// The pattern must cover the whole form. "w*ing" on "walking": "w" matches, the star first takes
// nothing, then grows over "a", "l" and "k" one mismatch at a time until "ing" fits to the end. An
// empty pattern matches nothing, not even an empty form.
bool fuzzymatch(const QString &form, const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    if (!pattern.contains(u'*'))
        return form == pattern;
    // Greedy walk, going back to the last "*" to let it take one more character on a mismatch.
    qsizetype f = 0, p = 0, star = -1, mark = 0;
    while (f < form.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            star = p++;
            mark = f;
        } else if (p < pattern.size() && pattern.at(p) == form.at(f)) {
            ++p;
            ++f;
        } else if (star >= 0) {
            // Only the latest star is retried: whatever an earlier star could take instead, the
            // later one can take as well.
            p = star + 1;
            f = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over when the form is used up may stand for nothing, so "walk*" matches "walk".
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

// One star in any box puts the whole query in wildcard mode, so boxes without a star are then
// resolved by scanning the lexicon too. Phrases take precedence and switch the mode off.
bool diywildcardmode(const DIYMultiSearchBoxes &boxes, const DIYSearchOptions &options)
{
    if (!options.usewildcards || options.usephrases)
        return false;
    return std::any_of(boxes.boxes.cbegin(), boxes.boxes.cend(), [](const QString &t) { return t.contains(u'*'); });
}

// "strong _ tea" with the node word "tea" gives the words "strong" and "tea", the Underscore
// divider and Q = 2; "strong" then goes into the first co-text list. A divider counts only when it
// stands alone between breaks, and the last one entered wins.
DIYQuery resolvesinglebox(const DIYLexicon &lexicon, const QString &text, const QString &nodeword, bool comparecorpus)
{
    DIYQuery q;
    q.singlebox = true;
    q.comparecorpus = comparecorpus;
    QStringList words;
    for (const QString &token : boxlines(text)) {
        if (token == u"|")
            q.divider = DIYDivider::Bar;
        else if (token == u"_")
            q.divider = DIYDivider::Underscore;
        else if (token == u"*")
            q.divider = DIYDivider::Star;
        else
            words << token;
    }
    if (words.isEmpty()) {
        q.errortext = QStringLiteral("You need to enter at least one word");
        return q;
    }
    // One node and four co-text lists are the most a query can hold; the limit keeps k within the
    // cotext array below. Empty words count towards the five.
    if (words.size() > 5) {
        q.errortext = QStringLiteral("No more than 5 words may be entered.");
        return q;
    }
    // The first word equal to the node word becomes the node; without one, Q stays as it was.
    if (words.size() > 1 && !nodeword.isEmpty()) {
        for (qsizetype i = 0; i < words.size(); ++i)
            if (sameaz(words[i], nodeword)) {
                q.Q = int(i) + 1;
                break;
            }
    }
    // Without a node there is nothing to search, so this failure ends the resolving, unlike a
    // missing co-text word.
    const DIYLexicon::Entry *node = lexicon.find(normalisewordcase(words[q.Q - 1]));
    if (!node) {
        q.errortext = QStringLiteral("Word #%1 not found in %2").arg(q.Q).arg(corpusname(comparecorpus));
        return q;
    }
    addplainentry(q, *node);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i == q.Q - 1)
            continue;
        if (const DIYLexicon::Entry *e = lexicon.find(normalisewordcase(words[i]))) {
            q.cotext[std::size_t(q.k)] = {e->lex_id};
            q.cotextforms[std::size_t(q.k)] = QStringList{e->form};
            ++q.k;
        } else {
            // The loop goes on, and since k advances only for words found, the lists may no longer
            // line up with the typed positions. The error text keeps such a query from running.
            q.errortext = QStringLiteral("Not all words can be found in the %1").arg(corpusname(comparecorpus));
        }
    }
    return q;
}

// Resolves the node box. The result tells whether the query has any node entry, so single words
// that are not found pass silently as long as another is; boxbit is set only when none is left.
bool resolveboxwords(const DIYLexicon &lexicon, DIYQuery &q, const QStringList &words, unsigned boxbit)
{
    if (q.wildcardmode) {
        // A lone star would make the whole lexicon the node, so it is refused before any scan.
        if (words.size() == 1 && words.front() == u"*") {
            q.errormask |= boxbit;
            return false;
        }
        for (const QString &word : words) {
            const QString pattern = normalisewordcase(word);
            // A form that fits two patterns, as "walking" fits both "walk*" and "*ing", is entered
            // once, which keeps nodetotal from counting it twice.
            for (const DIYLexicon::Entry &e : lexicon.entries())
                if (!q.nodekeys.contains(e.lex_id) && fuzzymatch(e.form, pattern))
                    addplainentry(q, e);
        }
    } else {
        // Declared outside the loop on purpose of its effect: after the first phrase, later words
        // without "_" are also built as phrase entries. They carry a phrase_form, which the
        // matcher uses to refuse an instance already taken.
        bool phrases = false;
        for (const QString &word : words) {
            const QString folded = normalisewordcase(word);
            // The search starts at the second character, so a leading "_" alone does not make a
            // phrase.
            if (q.options.usephrases && folded.indexOf(u'_', 1) > 0)
                phrases = true;
            if (!phrases) {
                const DIYLexicon::Entry *e = lexicon.find(folded);
                if (e && !q.nodekeys.contains(e->lex_id))
                    addplainentry(q, *e);
                continue;
            }
            const QStringList parts = folded.split(u'_');
            const DIYLexicon::Entry *first = lexicon.find(normalisewordcase(parts.front()));
            if (!first)
                continue;
            Tlexentry t;
            t.lex_form = first->form;
            t.lex_id = first->lex_id;
            t.lex_freq = first->lex_freq;
            t.phrase_form = folded;
            qint32 frequency = first->lex_freq;
            // The matcher reads -1 in these fields as no further part and 0 as a part that cannot
            // match. A part missing from the lexicon therefore gets 0, and the phrase stays in the
            // query but finds nothing.
            qint32 *rest[4] = {&t.r1, &t.r2, &t.r3, &t.r4};
            // A phrase is its first word and at most four more; parts after the fifth are ignored.
            for (qsizetype i = 1; i < 5; ++i) {
                if (i >= parts.size())
                    break;
                const DIYLexicon::Entry *e = lexicon.find(normalisewordcase(parts[i]));
                *rest[i - 1] = e ? e->lex_id : 0;
                // A phrase cannot occur more often than its rarest word: parts with frequencies
                // 900, 50000 and 1200 add 900 to nodetotal.
                if (e)
                    frequency = std::min(frequency, e->lex_freq);
            }
            q.nodeentries.push_back(t);
            q.nodetotal += frequency;
        }
    }
    if (!q.nodeentries.empty())
        return true;
    q.errormask |= boxbit;
    return false;
}

// Resolves one co-text box. An empty box is no error: its list stays empty, which the matcher
// reads as no condition. When forms is given it grows in step with the list, and boxpatterntext
// relies on a form having the same position as its id.
bool resolveboxlexids(const DIYLexicon &lexicon, DIYQuery &q, const QString &boxtext, unsigned boxbit,
                      std::vector<qint32> &list, QStringList *forms)
{
    if (boxtext.isEmpty())
        return true;
    QSet<qint32> seen(list.cbegin(), list.cend());
    auto add = [&](const DIYLexicon::Entry &e) {
        if (seen.contains(e.lex_id))
            return;
        seen.insert(e.lex_id);
        list.push_back(e.lex_id);
        if (forms)
            *forms << e.form;
    };
    // The id 0 stands for any word. Unlike an empty list it makes the box count towards k, so the
    // star is given a slot of its own.
    if (q.wildcardmode && boxtext == u"*") {
        list.push_back(0);
        if (forms)
            *forms << QStringLiteral("*");
        return true;
    }
    // Tracks matches rather than additions, so a word that add drops as a duplicate still counts
    // as found.
    bool found = false;
    for (const QString &word : boxlines(boxtext)) {
        const QString folded = normalisewordcase(word);
        if (q.wildcardmode) {
            for (const DIYLexicon::Entry &e : lexicon.entries())
                if (fuzzymatch(e.form, folded)) {
                    found = true;
                    add(e);
                }
        } else if (const DIYLexicon::Entry *e = lexicon.find(folded)) {
            found = true;
            add(*e);
        }
    }
    if (!found)
        q.errormask |= boxbit;
    return found;
}

// The node box is resolved first, then the other boxes fill the co-text lists in box order. With
// node 3, boxes 1, 2, 4 and 5 become lists 0 to 3, and cotextbox keeps those numbers so that a
// list's error is reported by its box: box 4 sets bit 3, value 8.
DIYQuery resolvemultisearch(const DIYLexicon &lexicon, const DIYMultiSearchBoxes &boxes,
                            const DIYSearchOptions &options, bool comparecorpus)
{
    DIYQuery q;
    q.singlebox = false;
    q.comparecorpus = comparecorpus;
    q.options = options;
    q.wildcardmode = diywildcardmode(boxes, options);
    q.Q = std::clamp(boxes.node, 1, 5);
    const unsigned nodebit = 1u << (q.Q - 1);
    resolveboxwords(lexicon, q, boxlines(multisearchboxtext(boxes, q.Q)), nodebit);
    // Phrase queries take their neighbouring words from the phrase itself, so the other boxes are
    // not read and k is not raised.
    if (!options.usephrases) {
        std::size_t list = 0;
        for (int box = 1; box <= 5; ++box) {
            if (box == q.Q)
                continue;
            q.cotextbox[list] = box;
            resolveboxlexids(lexicon, q, multisearchboxtext(boxes, box), 1u << (box - 1), q.cotext[list],
                             options.frequencies ? &q.cotextforms[list] : nullptr);
            ++list;
        }
    }
    // k is the number of the last list in use, not how many are in use. With node 1 and only box 4
    // filled, lists 1 and 2 are empty, list 3 is filled and k is 3; the empty ones before it act
    // as wildcards.
    for (int i = 4; i >= 1; --i)
        if (!q.cotext[std::size_t(i - 1)].empty()) {
            q.k = i;
            break;
        }
    if (q.wildcardmode) {
        // The limit applies to each box by itself, so one query can report several boxes at once.
        if (q.nodeentries.size() > std::size_t(kDIYWildcardLimit))
            q.overflowmask |= nodebit;
        for (std::size_t i = 0; i < 4; ++i)
            if (q.cotext[i].size() > std::size_t(kDIYWildcardLimit))
                q.overflowmask |= 1u << (q.cotextbox[i] - 1);
    }
    return q;
}

// A single-box query tells its errors through errortext, so its errormask is not considered here.
bool diyboxerrorsreported(const DIYQuery &q)
{
    return q.overflowmask != 0 || (q.errormask != 0 && !q.singlebox);
}

QString reportboxerrors(const DIYQuery &q, const DIYMultiSearchBoxes &boxes)
{
    const QString corpus = q.comparecorpus ? QStringLiteral("Compare Corpus") : QStringLiteral("DIY Corpus");
    // Too many matches is reported ahead of no matches when both masks are set.
    if (q.overflowmask != 0)
        return boxlisttext(corpus + QStringLiteral(" has too many wildcard matches - box"), q.overflowmask);
    const int node = std::clamp(boxes.node, 1, 5);
    if (boxes.savedbox != node && boxes.boxes[std::size_t(node - 1)] == u"*")
        return QStringLiteral("Node cannot be just *.  Use the slider to select a different box for the node.");
    return boxlisttext(corpus + QStringLiteral(" has no matches for box"), q.errormask);
}

QString formatthousands(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Working from the right keeps the remaining positions valid: 1234567 becomes "1234,567", then
    // "1,234,567". Stopping above 0 keeps a comma from the front of "123".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}

QString diytoomanymatchestext()
{
    return QStringLiteral(
               "There are too many matches for the node word.\r\rThe maximum number of matches permitted is ") +
           formatthousands(kDIYMaxNodeTotal) +
           QStringLiteral("\r\rPlease try to specify your search more precisely.\r\r");
}

// ---- The token stream ----

DIYTokenStream::DIYTokenStream(DataSet &instances)
{
    // A closed table gives an empty stream, which current() then never accepts.
    if (!instances.isOpen())
        return;
    const kv::dataset::TableStore &s = *instances.store();
    m_store = &s;
    // The versions are noted as the rows are copied, so current() can tell later whether the copy
    // still describes the table.
    m_rowsVersion = s.rowsVersion;
    m_columnVersions = s.columnVersion;
    const int lex = s.fieldIndex(u"lex_id"), text = s.fieldIndex(u"textid"), sent = s.fieldIndex(u"sentenceid"),
              num = s.fieldIndex(u"word_number"), wid = s.fieldIndex(u"wordid");
    m_tokens.reserve(s.natural.size());
    for (kv::dataset::RowId r : s.natural)
        m_tokens.push_back(
            {int32at(s, lex, r), int32at(s, text, r), int32at(s, sent, r), int32at(s, num, r), int32at(s, wid, r), r});
    // The row breaks ties between equal positions, so the order is the same on each build.
    const auto streamorder = [](const Token &a, const Token &b) {
        return std::tie(a.textid, a.sentenceid, a.word_number, a.row) <
               std::tie(b.textid, b.sentenceid, b.word_number, b.row);
    };
    // Rows often need no sorting, and this check costs one pass.
    if (!std::is_sorted(m_tokens.begin(), m_tokens.end(), streamorder))
        std::sort(m_tokens.begin(), m_tokens.end(), streamorder);
    // Must follow the sort, since the index holds positions in m_tokens.
    indexbyform();
}

// Positions by (lex_id, textid, row). A sort through the positions would miss the cache on every
// comparison of a large corpus; counting by lex_id instead keeps the stream's own order inside
// each form, which is already text order, so only runs within one text whose rows are out of
// order are sorted, and those are short.
void DIYTokenStream::indexbyform()
{
    const std::size_t n = m_tokens.size();
    m_byLex.resize(n);
    if (n == 0)
        return;
    const auto [lo, hi] = std::minmax_element(m_tokens.cbegin(), m_tokens.cend(),
                                              [](const Token &a, const Token &b) { return a.lex_id < b.lex_id; });
    // The difference of two 32-bit ids may not fit in 32 bits, hence the wider type.
    const qint64 base = lo->lex_id, span = qint64(hi->lex_id) - base + 1;
    // Bounds the memory of the counting table: 1000 tokens allow a span of up to 67536 ids before
    // the plain sort takes over.
    if (span > qint64(2 * n) + 65536) { // ids far sparser than the tokens: a plain sort
        for (std::uint32_t i = 0; i < n; ++i)
            m_byLex[i] = i;
        std::sort(m_byLex.begin(), m_byLex.end(), [this](std::uint32_t a, std::uint32_t b) {
            const Token &x = m_tokens[a], &y = m_tokens[b];
            return std::tie(x.lex_id, x.textid, x.row) < std::tie(y.lex_id, y.textid, y.row);
        });
        return;
    }
    // Counts go one place up so that the running sum turns them into starts. Ids 7, 5, 7 give base
    // 5 and span 3, counts 0, 1, 0, 2 and starts 0, 1, 1, 3: id 7 owns places 1 and 2.
    std::vector<std::uint32_t> start(std::size_t(span) + 1, 0);
    for (const Token &t : m_tokens)
        ++start[std::size_t(t.lex_id - base) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    // A separate copy is advanced while filling, because start must still mark the bounds of each
    // form's run in the pass below.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < n; ++i)
        m_byLex[next[std::size_t(m_tokens[i].lex_id - base)]++] = i;
    const auto byrow = [this](std::uint32_t a, std::uint32_t b) { return m_tokens[a].row < m_tokens[b].row; };
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
        auto run = m_byLex.begin() + start[k];
        const auto end = m_byLex.begin() + start[k + 1];
        while (run != end) {
            const qint32 text = m_tokens[*run].textid;
            auto stop = run + 1;
            while (stop != end && m_tokens[*stop].textid == text)
                ++stop;
            if (!std::is_sorted(run, stop, byrow))
                std::sort(run, stop, byrow);
            run = stop;
        }
    }
}

// The address alone would miss edits made in place, so both versions must agree as well. A closed
// table is never current.
bool DIYTokenStream::current(const DataSet &instances) const
{
    const kv::dataset::TableStore *s = instances.isOpen() ? instances.store() : nullptr;
    return s && s == m_store && s->rowsVersion == m_rowsVersion && s->columnVersion == m_columnVersions;
}

// Works only because m_byLex is ordered by lex_id before anything else. An unknown id gives an
// empty span; the span points into the stream and must not outlive it.
std::span<const std::uint32_t> DIYTokenStream::instancesof(qint32 lexid) const
{
    const auto lo = std::lower_bound(m_byLex.cbegin(), m_byLex.cend(), lexid,
                                     [this](std::uint32_t p, qint32 id) { return m_tokens[p].lex_id < id; });
    const auto hi = std::upper_bound(lo, m_byLex.cend(), lexid,
                                     [this](qint32 id, std::uint32_t p) { return id < m_tokens[p].lex_id; });
    return {lo, hi};
}

// Slots 0 to 3 hold the words four to one before the node, slots 4 to 7 those one to four after
// it. Places go by word_number, not by distance in the stream, so a gap in the numbering or the
// edge of the sentence leaves 0.
std::array<qint32, 8> DIYTokenStream::window(std::uint32_t pos) const
{
    std::array<qint32, 8> win{};
    const Token &node = m_tokens[pos];
    auto same = [&node](const Token &t) { return t.textid == node.textid && t.sentenceid == node.sentenceid; };
    // The index is tested before it is decremented, so a node at position 0 ends the loop at once
    // instead of wrapping round.
    for (std::size_t p = pos; p-- > 0 && same(m_tokens[p]);) {
        const qint64 d = qint64(m_tokens[p].word_number) - node.word_number;
        // Word numbers only fall from here on within the sentence, so nothing further left can be
        // in reach.
        if (d < -4)
            break;
        if (d < 0)
            win[std::size_t(4 + d)] = m_tokens[p].lex_id;
    }
    for (std::size_t p = pos + 1; p < m_tokens.size() && same(m_tokens[p]); ++p) {
        const qint64 d = qint64(m_tokens[p].word_number) - node.word_number;
        if (d > 4)
            break;
        if (d > 0)
            win[std::size_t(3 + d)] = m_tokens[p].lex_id;
    }
    return win;
}

size_t qHash(const DIYInstanceKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.textid, key.sentenceid, key.word_number);
}

// ---- The match decision ----

namespace {

// The slot (0 = L4 ... 7 = R4) that co-text list i (1..4) takes next to a node at Q.
int contiguousslot(int Q, int i)
{
    // Lists from Q on skip the node's own place. With Q = 3, lists 1 to 4 have offsets -2, -1, 1
    // and 2 and take slots 2, 3, 4 and 5.
    const int offset = (i < Q ? i : i + 1) - Q;
    return offset < 0 ? 4 + offset : 3 + offset;
}

} // namespace

DIYMatcher::DIYMatcher(const DIYQuery &query) : m_query(query)
{
    if (query.singlebox) {
        switch (query.divider) {
        case DIYDivider::None:
        case DIYDivider::Underscore:
            m_mode = Mode::Contiguous;
            break;
        case DIYDivider::Star:
            // With four co-text words a Star query is matched without gaps, just as an Underscore
            // query is.
            m_mode = query.k == 4 ? Mode::Contiguous : Mode::OrderedGaps;
            break;
        case DIYDivider::Bar:
            m_mode = Mode::AnyOrder;
            break;
        }
    } else if (query.options.orderedlist) {
        m_mode = query.options.nogaps || query.k == 4 ? Mode::Contiguous : Mode::OrderedGaps;
    } else {
        m_mode = Mode::AnyOrder;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &list = query.cotext[i];
        // An empty list and the list holding only 0 both accept anything.
        m_wildcard[i] = list.empty() || (list.size() == 1 && list.front() == 0);
        // Inserted from the back so that, for an id listed twice, the first position is the one
        // that remains.
        for (std::size_t at = list.size(); at-- > 0;)
            m_positions[i].insert(list[at], int(at));
    }
    m_matchslot.fill(-1);
}

// A wildcard list is true in each slot, even where the window holds 0 because no word stands
// there.
void DIYMatcher::fillmatchtable(const std::array<qint32, 8> &window)
{
    m_window = window;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t slot = 0; slot < 8; ++slot)
            m_table[slot][i] = m_wildcard[i] || m_positions[i].contains(window[slot]);
}

// Tests four lists whatever k is: those past k are empty, hence wildcards, and pass.
bool DIYMatcher::contiguousmatch() const
{
    for (int i = 1; i <= 4; ++i) {
        const int slot = contiguousslot(m_query.Q, i);
        if (!m_table[std::size_t(slot)][std::size_t(i - 1)])
            return false;
        m_matchslot[std::size_t(i - 1)] = slot;
    }
    return true;
}

bool DIYMatcher::orderedmatch() const
{
    // Left of the node the lists before Q, right of it the others, each side in box order.
    int left = -1, right = 3;
    // Taking the nearest fitting slot from the left leaves the most room for later lists, so no
    // backtracking is needed. An empty list below k uses up a slot too: with Q = 1 and lists 1 and
    // 2 empty, list 3 is sought from slot 6.
    for (int i = 1; i <= m_query.k; ++i) {
        int &from = i < m_query.Q ? left : right;
        const int last = i < m_query.Q ? 3 : 7;
        int slot = from + 1;
        while (slot <= last && !m_table[std::size_t(slot)][std::size_t(i - 1)])
            ++slot;
        if (slot > last)
            return false;
        from = slot;
        m_matchslot[std::size_t(i - 1)] = slot;
    }
    return true;
}

// The caller ensures that k is above 0. Simply taking the first fit would not do for several
// lists: if list 1 fits slots 2 and 5 and list 2 only slot 2, list 1 has to give way and move to
// 5.
bool DIYMatcher::matchcotextboxes() const
{
    const int n = m_query.k;
    if (n == 1) {
        for (std::size_t slot = 0; slot < 8; ++slot)
            if (m_table[slot][0]) {
                m_matchslot[0] = int(slot);
                return true;
            }
        return false;
    }
    // Each list in use takes a slot of its own where it matches.
    std::function<bool(int, unsigned)> assign = [&](int list, unsigned used) {
        if (list == n)
            return true;
        for (int slot = 0; slot < 8; ++slot)
            if (!(used & (1u << slot)) && m_table[std::size_t(slot)][std::size_t(list)] &&
                assign(list + 1, used | (1u << slot))) {
                // Written only once the later lists have found their places, so abandoned attempts
                // leave no slots behind.
                m_matchslot[std::size_t(list)] = slot;
                return true;
            }
        return false;
    };
    return assign(0, 0);
}

// Depends on the slots and window of the latest match. The list number counts from 1; a list
// without a slot or without ids gives an empty text, which the display string leaves out.
QString DIYMatcher::boxpatterntext(int list) const
{
    const QStringList &forms = m_query.cotextforms[std::size_t(list - 1)];
    const bool allstars =
        !forms.isEmpty() && std::all_of(forms.cbegin(), forms.cend(), [](const QString &f) { return f == u"*"; });
    if (allstars && m_query.options.nogaps)
        return QStringLiteral("*");
    const std::size_t i = std::size_t(list - 1);
    const int slot = m_matchslot[i];
    if (slot < 0 || m_query.cotext[i].empty())
        return {};
    // A wildcard list names itself; another names the word at the slot that satisfied it.
    const int at = m_wildcard[i] ? 0 : m_positions[i].value(m_window[std::size_t(slot)], -1);
    return at >= 0 && at < forms.size() ? forms[at] : QString();
}

// Puts the node where its box stands: with Q = 2, an ordered query without gaps reads "strong _
// tea". Empty parts are dropped together with their joiner.
QString DIYMatcher::querydisplaystring(const Tlexentry &entry) const
{
    QStringList parts;
    for (int i = 1; i <= 4 && i < m_query.Q; ++i)
        parts << boxpatterntext(i);
    parts << entry.lex_form;
    for (int i = m_query.Q; i <= 4; ++i)
        parts << boxpatterntext(i);
    const QString joiner = !m_query.options.orderedlist ? QStringLiteral(" | ")
                           : m_query.options.nogaps     ? QStringLiteral(" _ ")
                                                        : QStringLiteral(" * ");
    QString out;
    for (const QString &p : std::as_const(parts)) {
        if (p.isEmpty())
            continue;
        if (!out.isEmpty())
            out += joiner;
        out += p;
    }
    return out;
}

// Decides by co-text when k is above 0, otherwise by the entry's phrase parts, otherwise accepts
// the node alone. The pattern text is set only on a match in frequencies mode, so it must be read
// before the next call.
bool DIYMatcher::matches(const Tlexentry &entry, const std::array<qint32, 8> &window, const DIYInstanceKey &key)
{
    const bool frequencies = m_query.options.frequencies;
    if (m_query.k > 0) {
        // Slots from the previous window would otherwise show up in this one's pattern.
        m_matchslot.fill(-1);
        fillmatchtable(window);
        bool ok = false;
        switch (m_mode) {
        case Mode::Contiguous:
            ok = contiguousmatch();
            break;
        case Mode::OrderedGaps:
            ok = orderedmatch();
            break;
        case Mode::AnyOrder:
            ok = matchcotextboxes();
            break;
        }
        if (ok && frequencies)
            m_pattern = querydisplaystring(entry);
        return ok;
    }
    if (entry.r1 != -1) {
        // Slot 4 is the word right after the node, so the phrase's parts must follow one another
        // without a gap.
        if (entry.r1 == 0 || window[4] != entry.r1)
            return false;
        const qint32 rest[3] = {entry.r2, entry.r3, entry.r4};
        for (std::size_t j = 0; j < 3; ++j)
            if (rest[j] != -1 && (rest[j] == 0 || window[5 + j] != rest[j]))
                return false;
        // Frequencies are kept per pattern, so the same instance may count under several phrases
        // and is not marked as taken.
        if (frequencies) {
            m_pattern = entry.phrase_form;
            return true;
        }
        // Without frequencies an instance belongs to the first entry that claims it; later phrases
        // reaching the same place are refused.
        if (m_taken.contains(key))
            return false;
        m_taken.insert(key, true);
        return true;
    }
    if (frequencies) {
        m_pattern = entry.lex_form;
        return true;
    }
    if (m_query.options.usephrases) {
        // A plain entry is accepted even at a taken place, while one built after a phrase gives
        // way. Both mark the place for the entries that follow.
        if (!entry.phrase_form.isEmpty() && m_taken.contains(key))
            return false;
        m_taken.insert(key, true);
    }
    return true;
}

// Results come grouped by node entry, and by text and row within each, not in corpus order
// overall. If progress returns false, the matches found so far are returned.
std::vector<DIYMatch> diymatchinginstances(const DIYQuery &query, const DIYTokenStream &stream,
                                           const std::function<bool(qint64)> &progress)
{
    std::vector<DIYMatch> out;
    DIYMatcher matcher(query);
    qint64 read = 0;
    for (std::size_t e = 0; e < query.nodeentries.size(); ++e) {
        const Tlexentry &entry = query.nodeentries[e];
        for (std::uint32_t pos : stream.instancesof(entry.lex_id)) {
            // The count runs over the instances of all entries together, so progress is called at
            // 50, 100 and so on whatever the number of matches.
            if (++read % 50 == 0 && progress && !progress(read))
                return out;
            const DIYTokenStream::Token &t = stream.at(pos);
            if (matcher.matches(entry, stream.window(pos), {t.textid, t.sentenceid, t.word_number}))
                out.push_back({pos, int(e), query.options.frequencies ? matcher.patterntext() : QString()});
        }
    }
    return out;
}

} // namespace kv::diy
