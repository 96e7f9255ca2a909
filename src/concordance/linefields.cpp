/*
 * Fills the display, caption and sort-key fields of a line table from each record's sentence, its
 * two neighbours and the node's character range. preparelinefields walks the table without an
 * index, loads a LineSource, lets cutcontexts shorten the surroundings and hands the parts to
 * leftfull, rightfull and buildcardlines, while splitnodecontext makes the caption and keys from
 * the KWIC fields. Results gather in RecordWrites, and a record is edited only when it has no
 * number or a field would change. Order matters: node and KWIC texts are set before the split, and
 * RightKWIC gives way to its key only after it.
 */
#include "linefields.h"
#include "lineorders.h"
#include "primingfeatures.h"

#include "dataset/columnreader.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "dataset/tablestore.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kv::concordance {

using kv::dataset::DataSet;
using kv::dataset::FieldType;
using kv::dataset::RowId;
using kv::dataset::TableStore;

namespace {

const QString kIndent = QStringLiteral("<IND x=\"15\">");
const QString kParagraphIndent = QStringLiteral("<BR><IND x=\"15\">");
const QString kLeadOn = QString(kEllipsis) + QLatin1Char(' ');
const QString kTailOn = QLatin1Char(' ') + QString(kEllipsis);
const QString kBold = QStringLiteral("<B>");
const QString kBoldEnd = QStringLiteral("</B>");
const QString kNavyBold = QStringLiteral("<FONT color=\"clNavy\"><B>");
const QString kNavyBoldEnd = QStringLiteral("</B></FONT>");

bool isHeading(int position)
{
    return (position & (spTextTitle | spHeading)) != 0;
}

// T[a..b], 1-based and inclusive, clamped to the text.
QString mid(const QString &t, int a, int b)
{
    // The clamping lets callers pass ranges that run off either end: a node at position 1 asks for
    // 1..0 on its left and gets an empty string. Positions 2..4 of "abcdef" give "bcd".
    a = std::max(a, 1);
    b = std::min(b, int(t.size()));
    return b < a ? QString() : t.mid(a - 1, b - a + 1);
}

// Removes leading and trailing characters up to U+0020; a no-break space stays.
QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front().unicode() <= 0x20)
        s = s.sliced(1);
    while (!s.isEmpty() && s.back().unicode() <= 0x20)
        s.chop(1);
    return s;
}

bool isSeparator(QChar c)
{
    // Quotes, straight and curly, separate words too, so "don't" fills three of the four slots:
    // don, the apostrophe, t. Tabs and no-break spaces inside a text do not separate.
    switch (c.unicode()) {
    case u' ':
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'"':
    case u'\'':
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case u'(':
    case u'[':
    case u'{':
    case u')':
    case u']':
    case u'}':
    case u'-':
        return true;
    default:
        return false;
    }
}

// Up to four words of a KWIC text, the one nearest the node first; punctuation counts as a
// word. Returns how many were taken. Runs of blanks make no words, so they need no folding.
int takeWords(const QString &kwic, bool leftward, std::array<QString, 4> &words)
{
    // Reads outward from the node. Leftward, "the old," gives the comma first, then "old", then
    // "the", and returns 3. The trim matters because the blank next to the node would otherwise be
    // the first character read.
    const QStringView t = trimBlanks(kwic);
    const int n = int(t.size());
    int k = 0;
    int wordEdge = -1; // the far end of the word being read (exclusive when leftward)
    for (int step = 0; step < n && k < 4; ++step) {
        const int i = leftward ? n - 1 - step : step;
        const QChar c = t[i];
        if (!isSeparator(c)) {
            if (wordEdge < 0)
                wordEdge = leftward ? i + 1 : i;
            // A word is stored only when the separator beyond it is met, so inside a word there is
            // nothing more to do.
            continue;
        }
        if (wordEdge >= 0) {
            words[std::size_t(k++)] =
                (leftward ? t.sliced(i + 1, wordEdge - i - 1) : t.sliced(wordEdge, i - wordEdge)).toString();
            wordEdge = -1;
        }
        // The word just stored may have been the fourth, so the count is tested again before the
        // separator takes a slot of its own.
        if (c != u' ' && k < 4)
            words[std::size_t(k++)] = QString(c);
    }
    // The word at the far end of the text has no separator beyond it and is still open when the
    // loop ends.
    if (wordEdge >= 0 && k < 4)
        words[std::size_t(k++)] = (leftward ? t.first(wordEdge) : t.sliced(wordEdge)).toString();
    // Free slots get a filler so that each key has four parts. Only the returned count tells
    // fillers from words, which is why splitnodecontext checks it before putting a slot in the
    // caption.
    for (int j = k; j < 4; ++j)
        words[std::size_t(j)] = QString(kNbsp);
    return k;
}

QString joinKey(const QString &a, const QString &b, const QString &c, const QString &d)
{
    QString key;
    key.reserve(a.size() + b.size() + c.size() + d.size() + 3);
    key += a;
    key += QLatin1Char(' ');
    key += b;
    key += QLatin1Char(' ');
    key += c;
    key += QLatin1Char(' ');
    key += d;
    return key;
}

// ---- reading the line table by column, without a variant per cell

using IntColumn = kv::dataset::IntColumnReader;
using TextColumn = kv::dataset::TextColumnReader;

// The line layout's fields, looked up once per call.
struct LineColumns {
    // Dereferences the table's store, so preparelinefields returns early for a closed table before
    // building this. The readers are made from pointers into that store and must not be used after
    // it is gone.
    explicit LineColumns(DataSet &lines) : table(lines), store(*lines.store())
    {
        texts.reserve(store.columns.size());
        // One reader for each column, in column order, so a field index is also an index into
        // texts.
        for (const auto &c : store.columns)
            texts.emplace_back(c.get());
    }

    int index(const char *name) const { return store.fieldIndex(QString::fromLatin1(name)); }
    // A display field the preparation writes: the table must have it.
    int required(const char *name) const
    {
        const int i = index(name);
        if (i < 0)
            throw kv::dataset::DataSetError(
                QStringLiteral("%1: the line table has no field '%2'").arg(table.name(), QString::fromLatin1(name)));
        return i;
    }
    IntColumn ints(const char *name) const
    {
        // A source column the table lacks gives a default reader instead of an error; only
        // required() throws.
        const int i = index(name);
        return i < 0 ? IntColumn() : IntColumn(store.columns[std::size_t(i)].get());
    }
    const TextColumn &text(int i) const
    {
        static const TextColumn none;
        return i < 0 ? none : texts[std::size_t(i)];
    }
    // Returns a reference into texts, or to the shared empty reader, so callers may keep it only
    // as long as this object lives.
    const TextColumn &text(const char *name) const { return text(index(name)); }

    DataSet &table;
    const TableStore &store;
    std::vector<TextColumn> texts;
};

// The display fields one record is to get, each cut to its field's size as the table would
// cut it. A record is edited only when one of them differs from what it holds, so preparing
// a table again costs little.
class RecordWrites {
public:
    // preparelinefields sets at most 23 different fields for a record, the rowid being written
    // apart, so the reserved space suffices; clear() in start() keeps it for the next record.
    explicit RecordWrites(const LineColumns &cols) : m_cols(cols) { m_writes.reserve(24); }

    void start(RowId row)
    {
        m_row = row;
        m_writes.clear();
    }
    void set(int field, const QString &value)
    {
        // Cutting happens here and not in apply(), so that text() and changesRecord() already see
        // the final bytes. Otherwise an overlong value would differ from its stored, shortened
        // form on each run and be written again. A size of 0 means no cut.
        QByteArray bytes = value.toUtf8();
        const kv::dataset::FieldDef &def = m_cols.store.fields[field];
        if (def.type == FieldType::String && def.size > 0)
            bytes = kv::dataset::truncateUtf8(bytes, def.size);
        // One entry per field: a later value replaces an earlier one. RightKWIC relies on this,
        // being set first as text and then as key.
        for (Write &w : m_writes)
            if (w.field == field) {
                w.bytes = std::move(bytes);
                return;
            }
        m_writes.push_back({field, std::move(bytes)});
    }
    // The field's text as it will stand once the writes are made.
    QString text(int field) const
    {
        // A pending write wins over the table, so a field set a moment ago can be used before the
        // record is posted.
        for (const Write &w : m_writes)
            if (w.field == field)
                return QString::fromUtf8(w.bytes);
        return m_cols.text(field).at(m_row);
    }
    bool changesRecord() const
    {
        // Compares with the current row given to start(). With no writes pending the answer is
        // false.
        for (const Write &w : m_writes)
            if (!m_cols.text(w.field).holds(m_row, w.bytes))
                return true;
        return false;
    }
    // Needs the record in edit state.
    void apply(DataSet &lines) const
    {
        for (const Write &w : m_writes) {
            kv::dataset::Field f = lines.field(w.field);
            if (w.bytes.isEmpty())
                f.clear(); // an empty display field is null
            else
                f.setBytes(w.bytes);
        }
    }

private:
    struct Write {
        int field;
        QByteArray bytes;
    };
    const LineColumns &m_cols;
    RowId m_row = 0;
    std::vector<Write> m_writes;
};

// Takes the table out of edit state when an error leaves it there.
struct EditGuard {
    DataSet &lines;
    // Runs on the normal way out as well, after post(), not only when an exception passes through.
    ~EditGuard() { kv::dataset::dropUnfinishedRecord(lines); }
};

} // namespace

int nextwordboundary(const QString &text, int position, int step)
{
    // Positions are 1-based, and the result is that of the blank itself. In "one two six",
    // position 6 goes to 4 with step -1 and to 8 with step 1. The walk also stops at 1 and at the
    // last character, and a start outside these comes back unchanged, so no index leaves the text.
    // step must be 1 or -1; with 0 the loop would not end.
    const int n = int(text.size());
    int q = position;
    if (q < n)
        while (q > 1 && q < n && text.at(q - 1) != u' ')
            q += step;
    return q;
}

QString escapecardtext(const QString &text)
{
    QString t;
    t.reserve(text.size());
    // Working one character at a time over the source keeps the ampersands added here from being
    // escaped again. Quotation marks pass unchanged, so the result suits text between tags, not
    // attribute values.
    for (QChar c : text) {
        if (c == u'&')
            t += QLatin1String("&amp;");
        else if (c == u'<')
            t += QLatin1String("&lt;");
        else if (c == u'>')
            t += QLatin1String("&gt;");
        else
            t += c;
    }
    return t;
}

bool isnotspeakerline(const QString &text)
{
    // The blank before "#Speaker:" is part of the pattern, and the closing "#" must be the very
    // last character. An empty text counts as not a speaker line.
    return !(text.size() >= 11 && text.startsWith(QLatin1String(" #Speaker:")) && text.endsWith(u'#'));
}

NodeContextSplit splitnodecontext(const QString &leftkwic, const QString &node, const QString &rightkwic, int bits)
{
    std::array<QString, 4> l, r;
    const int nl = takeWords(leftkwic, true, l);
    const int nr = takeWords(rightkwic, false, r);

    NodeContextSplit s;
    // Each key is the same four words turned so that another one leads. With "over the lazy dog"
    // on the right, rightKwic is that text, r2 is "the lazy dog over" and r3 "lazy dog over the",
    // so sorting by the second word still breaks ties by its neighbours.
    s.reversedLeftContext = joinKey(l[0], l[1], l[2], l[3]);
    s.revL2 = joinKey(l[1], l[2], l[3], l[0]);
    s.revL3 = joinKey(l[2], l[3], l[0], l[1]);
    s.revL4 = joinKey(l[3], l[0], l[1], l[2]);
    s.rightKwic = joinKey(r[0], r[1], r[2], r[3]);
    s.r2 = joinKey(r[1], r[2], r[3], r[0]);
    s.r3 = joinKey(r[2], r[3], r[0], r[1]);
    s.r4 = joinKey(r[3], r[0], r[1], r[2]);

    // Slots in reading order: L4 L3 L2 L1 node R1 R2 R3 R4 at places 0..8.
    int last = -1;
    // Neighbouring places are joined by a blank, skipped ones by dots. Bits 0x28 choose L1 and R2:
    // L1 at place 3 and the node at 4 touch, but R2 stands at 6, which gives "L1 node .. R2".
    auto add = [&s, &last](int place, const QString &word) {
        if (last >= 0)
            s.caption += place - last == 1 ? QStringLiteral(" ") : QStringLiteral(" .. ");
        s.caption += word;
        last = place;
    };
    // The left bits run outside in: 0x01 is L4 and 0x08 is L1. The right ones go on from there,
    // 0x10 for R1 up to 0x80 for R4.
    static constexpr int kLeftBits[4] = {0x08, 0x04, 0x02, 0x01}; // L1..L4
    for (int j = 3; j >= 0; --j)
        if ((bits & kLeftBits[j]) && j < nl)
            add(3 - j, l[std::size_t(j)]);
    add(4, node);
    for (int j = 0; j < 4; ++j)
        if ((bits & (0x10 << j)) && j < nr)
            add(5 + j, r[std::size_t(j)]);
    return s;
}

ContextParts cutcontexts(const LineSource &line)
{
    const QString &s = line.sentence, &m = line.previous, &x = line.next;
    const int ns = int(s.size()), nm = int(m.size()), nx = int(x.size());
    const int ws = line.wordStart, we = line.wordEnd;
    ContextParts p;

    // The text left of the node fits the window here, so what is left over goes to the previous
    // sentence. In the other branch the sentence itself is cut and previous stays empty.
    if (ws < kContextWindow + 1) {
        p.left = mid(s, 1, ws - 1);
        const int room = int(p.left.size()) + nm;
        if (room <= kContextWindow) {
            p.previous = m;
        } else {
            // The surplus is the place where the cut starts, moved back to a blank so that no word
            // is split. For a window of 100, 30 characters left of the node and a previous
            // sentence of 90 make 120, so the cut starts at 20 or at the blank before it. The kept
            // text may therefore run somewhat over the window.
            const int c = nextwordboundary(m, room - kContextWindow, -1);
            if (c <= 1) {
                p.previous = m;
            } else {
                p.previous = QString(kCutMark) + mid(m, c, nm);
                p.cutPrevious = true;
            }
        }
    } else {
        // Position ws - kContextWindow is the first character inside the window. Reaching 1 means
        // nothing would be dropped, so the text stays whole, without a mark.
        const int c = nextwordboundary(s, ws - kContextWindow, -1);
        if (c <= 1) {
            p.left = mid(s, 1, ws - 1);
        } else {
            p.left = QString(kCutMark) + mid(s, c, ws - 1);
            p.cutLeft = true;
        }
    }

    // wordEnd is the node's last character, so ns - we is the length of the text after it.
    if (ns - we <= kContextWindow) {
        p.right = mid(s, we + 1, ns);
        if (int(p.right.size()) + nx <= kContextWindow) {
            p.next = x;
        } else {
            // When the right part fills the window exactly, the start is 0 and comes back as 0: a
            // next sentence of two or more characters then shrinks to the cut mark alone.
            const int c = nextwordboundary(x, kContextWindow - int(p.right.size()), +1);
            // A cut that would drop at most the last character is not made: with 40 characters and
            // a boundary at 39 the sentence stays whole.
            if (c < nx - 1) {
                p.next = mid(x, 1, c) + kCutMark;
                p.cutNext = true;
            } else {
                p.next = x;
            }
        }
    } else {
        // As on the left, next stays empty in this branch, because the node's own sentence already
        // uses up the window.
        const int c = nextwordboundary(s, we + kContextWindow, +1);
        if (c < ns - 1) {
            p.right = mid(s, we + 1, c) + kCutMark;
            p.cutRight = true;
        } else {
            p.right = mid(s, we + 1, ns);
        }
    }
    return p;
}

QString leftfull(const LineSource &line, const ContextParts &parts)
{
    // The join mark is written even when the previous part is empty, so a later cut at the mark
    // finds it. The "/" goes after the mark, on the node sentence's side, and thus survives that
    // cut.
    QString t = parts.previous + kSentenceJoin;
    if (line.previousParagraph != line.paragraph || (line.position & spFollowsHeading))
        t += QLatin1Char('/');
    return t + parts.left;
}

QString rightfull(const LineSource &line, const ContextParts &parts)
{
    // Mirror image of leftfull: the "/" comes before the join mark. The heading flag is read from
    // the next sentence, since it belongs to the later one of a pair.
    QString t = parts.right;
    if (line.nextParagraph != line.paragraph || (line.nextPosition & spFollowsHeading))
        t += QLatin1Char('/');
    return t + kSentenceJoin + parts.next;
}

CardLines buildcardlines(const LineSource &line, const ContextParts &parts, const QString &nodeString)
{
    // Speaker lines inside the text are looked for only when none of the three speaker fields is
    // filled; otherwise both neighbours count as plain text.
    const bool anyspeaker = !line.previousSpeaker.isEmpty() || !line.speaker.isEmpty() || !line.nextSpeaker.isEmpty();
    const bool prevplain = anyspeaker || isnotspeakerline(parts.previous);
    const bool nextplain = anyspeaker || isnotspeakerline(parts.next);
    // The card lines are markup: the corpus text goes in escaped.
    const QString p = escapecardtext(parts.previous), q = escapecardtext(parts.next);
    const int pos = line.position, prevpos = line.previousPosition, nextpos = line.nextPosition;
    const bool nodeheading = isHeading(pos);
    auto spk = [](const QString &speaker) {
        return speaker.isEmpty() ? QString() : escapecardtext(speaker) + QStringLiteral(":<BR>");
    };
    auto bold = [nodeheading](const QString &t) { return nodeheading ? kBold + t + kBoldEnd : t; };

    // hidenodehighlight searches for this bgcolor attribute, with the blank before it, character
    // for character. Changing its spelling or colour here alone would leave the node visible on
    // the white card.
    const QString h = escapecardtext(parts.left) + QStringLiteral("<FONT bgcolor=\"#80DFFF\">") +
                      escapecardtext(nodeString) + QStringLiteral("</FONT>") + escapecardtext(parts.right);

    CardLines c;
    c.nodeSpeaker = spk(line.speaker);
    c.nodeAloneSpeaker = c.nodeSpeaker;

    // A missing previous sentence counts as joined, so the node does not get an empty line above
    // it. A neighbour in another paragraph, a heading before the node or a speaker line keeps the
    // two apart.
    const bool joinprev =
        (line.previousParagraph == line.paragraph && !(pos & spFollowsHeading) && prevplain) || !line.hasPrevious;
    const bool nextjoins = line.nextParagraph == line.paragraph && !(nextpos & spFollowsHeading) && nextplain;

    // The next sentence on a line of its own, `t` its closing mark.
    auto nextline = [&](const QString &t, bool a2) {
        // The order of the tests matters: a heading is bold even if it also reads as a speaker
        // line. For speaker lines a2 decides whether the closing mark stands outside the navy bold
        // or inside it.
        if (isHeading(nextpos))
            return kBold + kIndent + q + t + kBoldEnd;
        if (nextplain)
            return kIndent + q + t;
        return a2 ? QStringLiteral("<BR>") + kNavyBold + q + kNavyBoldEnd + t
                  : QStringLiteral("<BR>") + kNavyBold + q + t + kNavyBoldEnd;
    };

    if (joinprev) {
        // In both A layouts the previous sentence runs on into the node's line. A1 lets the next
        // one follow there too, or has none, while A2 puts it on the bottom line.
        c.layout = nextjoins || !line.hasNext ? CardLayout::A1 : CardLayout::A2;
        // The lead describes the first sentence on the card, which is the node's own when there is
        // no previous one.
        const int f = line.hasPrevious ? prevpos : pos;
        QString lead;
        // A cut text already begins with its cut mark, so it gets neither indent nor ellipsis.
        // Uncut, a sentence that opens its paragraph is indented, and one from the middle gets the
        // ellipsis.
        if (!parts.cutLeft && !parts.cutPrevious)
            lead = (f & spFirstInParagraph) ? ((f & spFirstParagraph) ? kParagraphIndent : kIndent) : kLeadOn;
        // The tail follows the same idea at the other end: the last sentence on the card decides,
        // and the end of a paragraph needs no ellipsis.
        const int g = line.hasNext ? nextpos : pos;
        QString tail = (g & spLastInParagraph) ? QString() : kTailOn;
        c.nodeLeft = bold(lead + p);
        c.node = bold(h);
        if (c.layout == CardLayout::A1) {
            if (parts.cutRight || parts.cutNext)
                tail.clear();
            c.nodeRight = bold(q + tail);
        } else {
            if (parts.cutNext)
                tail.clear();
            // A2 is chosen only when there is a next sentence, so no check is needed here, unlike
            // in B2 below.
            c.bottomLine = nextline(tail, true);
            c.bottomSpeaker = spk(line.nextSpeaker);
        }
        return c;
    }

    // The previous sentence stands on its own top line in both B layouts. B1 runs the next one on
    // after the node; B2 gives it the bottom line if there is one.
    c.layout = nextjoins ? CardLayout::B1 : CardLayout::B2;
    QString leadtop;
    if (!parts.cutPrevious)
        leadtop =
            (prevpos & spFirstInParagraph) ? ((prevpos & spFirstParagraph) ? kParagraphIndent : kIndent) : kLeadOn;
    if (isHeading(prevpos))
        c.topLine = kBold + leadtop + p + kBoldEnd;
    else if (prevplain)
        c.topLine = leadtop + p;
    else
        c.topLine = kNavyBold + p + kNavyBoldEnd;
    c.topSpeaker = spk(line.previousSpeaker);
    // The node starts a line of its own here, so it is indented unless it begins with a cut mark.
    const QString ind = parts.cutLeft ? QString() : kIndent;
    c.node = bold(ind + h);
    if (c.layout == CardLayout::B1) {
        const int g = line.hasNext ? nextpos : pos;
        const QString tail1 = (g & spLastInParagraph) || parts.cutNext ? QString() : kTailOn;
        c.nodeRight = bold(q + tail1);
        // Tells preparelinefields to leave the stored bottom speaker as it is, instead of clearing
        // it with the empty value here.
        c.writesBottomSpeaker = false;
    } else {
        const QString tail2 = (nextpos & spLastInParagraph) || parts.cutNext ? QString() : kTailOn;
        if (line.hasNext)
            c.bottomLine = nextline(tail2, false);
        c.bottomSpeaker = spk(line.nextSpeaker);
    }
    return c;
}

QString categoryname(DataSet &categories, int id)
{
    const QString general = QStringLiteral("General");
    try {
        if (!categories.isOpen() || categories.isEmpty())
            return general;
        // The record the table already stands on is tried first, which spares a search when
        // successive lines share a category. Otherwise findKey must succeed before the name is
        // read; an unknown id falls through to "General".
        if (categories.fieldByName(QStringLiteral("idcb_text_categories")).asInteger() == id ||
            categories.findKey({id}))
            return categories.fieldByName(QStringLiteral("cb_category")).asString();
    } catch (const kv::dataset::DataSetError &) {
        // A categories table in another layout names no category.
    }
    return general;
}

int preparelinefields(DataSet &lines, const std::function<QString(int)> &categoryname)
{
    if (!lines.isOpen())
        return 0;
    // Writing the sort keys under an alphabetical index would move the rows under the cursor.
    if (!lines.indexName().isEmpty() || !lines.indexFieldNames().isEmpty())
        lines.setIndexName(QString());

    // The references taken from cols below point into it, so it must stay alive and unchanged for
    // the whole loop.
    const LineColumns cols(lines);
    const IntColumn wordStart = cols.ints("cb_word_start"), wordEnd = cols.ints("cb_word_end"),
                    kwicStart = cols.ints("cb_kwic_start"), kwicEnd = cols.ints("cb_kwic_end"),
                    leftRight = cols.ints("cb_left_right"), categoryId = cols.ints("cb_categoryid"),
                    paragraph = cols.ints("cb_paragraph_number"), prevParagraph = cols.ints("m1_paragraph_number"),
                    nextParagraph = cols.ints("p1_paragraph_number"), position = cols.ints("cb_sentence_position_set"),
                    prevPosition = cols.ints("m1_sentence_position_set"),
                    nextPosition = cols.ints("p1_sentence_position_set"), rowid = cols.ints("rowid");
    const TextColumn &sentence = cols.text("cb_sentence_string"), &prevSentence = cols.text("m1_sentence_string"),
                     &nextSentence = cols.text("p1_sentence_string"), &speaker = cols.text("cb_speaker"),
                     &prevSpeaker = cols.text("m1_speaker"), &nextSpeaker = cols.text("p1_speaker");

    // All required fields are looked up before the first edit, so a table that lacks one raises
    // its error with no record touched.
    const int fCategory = cols.required("Category"), fNode = cols.required("NodeString"),
              fCaption = cols.required("CardCaption"), fRevL1 = cols.required("ReversedLeftContext"),
              fRevL2 = cols.required("RevL2"), fRevL3 = cols.required("RevL3"), fRevL4 = cols.required("RevL4"),
              fR2 = cols.required("R2"), fR3 = cols.required("R3"), fR4 = cols.required("R4"),
              fLeftKwic = cols.required("LeftKWIC"), fRightKwic = cols.required("RightKWIC"),
              fLeftFull = cols.required("LeftFull"), fRightFull = cols.required("RightFull"),
              fTop = cols.required("TopLine"), fNodeLeft = cols.required("LineContainingNodeLeft"),
              fNodeLine = cols.required("LineContainingNode"), fNodeRight = cols.required("LineContainingNodeRight"),
              fBottom = cols.required("BottomLine"), fTopSpeaker = cols.required("TopLineSpeaker"),
              fNodeSpeaker = cols.required("NodeSpeaker"), fNodeAloneSpeaker = cols.required("NodeAloneSpeaker"),
              fBottomSpeaker = cols.required("BottomLineSpeaker"), fRowid = cols.required("rowid");
    const std::array<int, 13> preparedFields = {fCategory,  fNode,      fCaption,   fRevL1, fLeftKwic,
                                                fRightKwic, fLeftFull,  fRightFull, fTop,   fNodeLeft,
                                                fNodeLine,  fNodeRight, fBottom};
    const std::array<int, 5> cardFields = {fTop, fNodeLeft, fNodeLine, fNodeRight, fBottom};
    auto empty = [&cols](int f, RowId r) { return cols.text(f).isEmpty(r); };

    // Stays in force to the end of the function, including the final move to the first record.
    const kv::dataset::ControlsDisabled suspended(lines);
    RecordWrites writes(cols);
    LineSource src;
    int n = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        ++n;
        const RowId r = lines.currentRowId();
        // A rowid of 0 means not yet numbered. A number already there is kept even if it differs
        // from the running count, but the record is then not skipped.
        const bool numbered = rowid.at(r) != 0;
        bool prepared = rowid.at(r) == n;
        // One empty field is enough to send the record through the steps below, which fill the
        // texts and keys only where they are empty.
        for (int f : preparedFields)
            prepared = prepared && !empty(f, r);
        if (prepared)
            continue;

        src.sentence = sentence.at(r);
        src.previous = prevSentence.at(r);
        src.next = nextSentence.at(r);
        src.wordStart = wordStart.at32(r);
        src.wordEnd = wordEnd.at32(r);
        src.paragraph = paragraph.at32(r);
        src.previousParagraph = prevParagraph.at32(r);
        src.nextParagraph = nextParagraph.at32(r);
        src.position = position.at32(r);
        src.previousPosition = prevPosition.at32(r);
        src.nextPosition = nextPosition.at32(r);
        // A null position set, not a zero one, says that the neighbour is missing; a sentence with
        // no flags still counts as present.
        src.hasPrevious = !prevPosition.isNull(r);
        src.hasNext = !nextPosition.isNull(r);
        src.speaker = speaker.at(r);
        src.previousSpeaker = prevSpeaker.at(r);
        src.nextSpeaker = nextSpeaker.at(r);
        const ContextParts parts = cutcontexts(src);

        writes.start(r);
        // Without a callback each empty category becomes "General".
        if (empty(fCategory, r))
            writes.set(fCategory, categoryname ? categoryname(categoryId.at32(r)) : QStringLiteral("General"));
        if (empty(fNode, r))
            writes.set(fNode, mid(src.sentence, src.wordStart, src.wordEnd));
        if (empty(fLeftKwic, r))
            writes.set(fLeftKwic, mid(src.sentence, kwicStart.at32(r), src.wordStart - 1));
        if (empty(fRightKwic, r))
            writes.set(fRightKwic, mid(src.sentence, src.wordEnd + 1, kwicEnd.at32(r)));
        if (empty(fLeftFull, r))
            writes.set(fLeftFull, leftfull(src, parts));
        if (empty(fRightFull, r))
            writes.set(fRightFull, rightfull(src, parts));

        // The caption and keys come from the fields as they now stand, cut to their sizes.
        if (empty(fCaption, r) || empty(fRevL1, r)) {
            // Only the low byte holds slot choices, four bits for each side. The node and both
            // KWIC texts must be set by now, or the split would work on empty strings.
            const NodeContextSplit split = splitnodecontext(writes.text(fLeftKwic), writes.text(fNode),
                                                            writes.text(fRightKwic), leftRight.at32(r) & 0xFF);
            // The no-break spaces around the caption survive trimBlanks and keep the field from
            // being empty even for an empty node.
            if (empty(fCaption, r))
                writes.set(fCaption, kNbsp + trimBlanks(split.caption).toString() + kNbsp);
            const std::pair<int, const QString *> keys[] = {{fRevL1, &split.reversedLeftContext},
                                                            {fRevL2, &split.revL2},
                                                            {fRevL3, &split.revL3},
                                                            {fRevL4, &split.revL4},
                                                            {fR2, &split.r2},
                                                            {fR3, &split.r3},
                                                            {fR4, &split.r4}};
            // Only blanks at the ends are trimmed. The fillers remain, so a line without left
            // context still gets a key that is not empty and is not split again for its sake.
            for (const auto &[field, key] : keys)
                if (empty(field, r))
                    writes.set(field, trimBlanks(*key).toString());
            writes.set(fRightKwic, split.rightKwic); // from here on the key, not the text
        }

        bool cardsDone = true;
        for (int f : cardFields)
            cardsDone = cardsDone && !empty(f, r);
        if (!cardsDone) {
            // The node text comes from the writes, so the card shows it as cut to its field size.
            const CardLines card = buildcardlines(src, parts, writes.text(fNode));
            // The empty lines are written too, which clears text left from another layout. A1, for
            // one, has no top line, so its card is built anew on each pass and the comparison
            // below decides whether anything is stored.
            writes.set(fTop, card.topLine);
            writes.set(fNodeLeft, card.nodeLeft);
            writes.set(fNodeLine, card.node);
            writes.set(fNodeRight, card.nodeRight);
            writes.set(fBottom, card.bottomLine);
            writes.set(fTopSpeaker, card.topSpeaker);
            writes.set(fNodeSpeaker, card.nodeSpeaker);
            writes.set(fNodeAloneSpeaker, card.nodeAloneSpeaker);
            if (card.writesBottomSpeaker)
                writes.set(fBottomSpeaker, card.bottomSpeaker);
        }

        // A record without a number is edited even if no display field differs, since its rowid
        // must still be written.
        if (numbered && !writes.changesRecord())
            continue;
        // Set up before edit(), so that an error in edit(), apply() or post() finds it in place.
        const EditGuard guard{lines};
        lines.edit();
        if (!numbered)
            lines.field(fRowid).setLargeInt(n);
        writes.apply(lines);
        lines.post();
    }
    // The cursor ends on the first record, not where the caller had it. The returned count
    // includes the records that needed no change.
    lines.first();
    return n;
}

QStringList linefieldsread()
{
    QStringList fields{QStringLiteral("node_sent"),
                       QStringLiteral("cb_word_start"),
                       QStringLiteral("cb_word_end"),
                       QStringLiteral("cb_kwic_start"),
                       QStringLiteral("cb_kwic_end"),
                       QStringLiteral("cb_left_right"),
                       QStringLiteral("cb_categoryid"),
                       QStringLiteral("cb_corpus_text"),
                       QStringLiteral("citationfield"),
                       QStringLiteral("cb_sentence_number"),
                       QStringLiteral("cb_paragraph_number"),
                       QStringLiteral("m1_paragraph_number"),
                       QStringLiteral("p1_paragraph_number"),
                       QStringLiteral("m1_sentence_position_set"),
                       QStringLiteral("p1_sentence_position_set"),
                       QStringLiteral("cb_sentence_string"),
                       QStringLiteral("m1_sentence_string"),
                       QStringLiteral("p1_sentence_string"),
                       QStringLiteral("cb_speaker"),
                       QStringLiteral("m1_speaker"),
                       QStringLiteral("p1_speaker"),
                       QStringLiteral("Category"),
                       QStringLiteral("NodeString"),
                       QStringLiteral("CardCaption"),
                       QStringLiteral("ReversedLeftContext"),
                       QStringLiteral("RevL2"),
                       QStringLiteral("RevL3"),
                       QStringLiteral("RevL4"),
                       QStringLiteral("R2"),
                       QStringLiteral("R3"),
                       QStringLiteral("R4"),
                       QStringLiteral("LeftKWIC"),
                       QStringLiteral("RightKWIC"),
                       QStringLiteral("LeftFull"),
                       QStringLiteral("RightFull"),
                       QStringLiteral("TopLine"),
                       QStringLiteral("LineContainingNodeLeft"),
                       QStringLiteral("LineContainingNode"),
                       QStringLiteral("LineContainingNodeRight"),
                       QStringLiteral("BottomLine"),
                       QStringLiteral("TopLineSpeaker"),
                       QStringLiteral("NodeSpeaker"),
                       QStringLiteral("NodeAloneSpeaker"),
                       QStringLiteral("BottomLineSpeaker"),
                       QStringLiteral("rowid")};
    // The names used by the priming features and the sort orders come from their own tables, so a
    // new feature or order is picked up here by itself. An order holds its fields as one string
    // parted by semicolons.
    QStringList more;
    for (const char *name : kLineFeatureFields)
        more << QString::fromLatin1(name);
    for (const LineOrder &order : lineorders())
        more << QString::fromLatin1(order.fields).split(u';');
    // Each accepted name joins the list being searched, so a field shared by several orders is
    // added once. The comparison is case-sensitive: a name spelled with other capitals would be
    // added as a second one.
    for (const QString &name : std::as_const(more))
        if (!fields.contains(name))
            fields << name;
    return fields;
}

} // namespace kv::concordance
