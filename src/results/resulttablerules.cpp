/*
 * Holds the display rules of the result tables: number formats, alignment, bold rows, column
 * widths, headers, keyword merging, plot slices and highlight colours. The table rules take a
 * numeric tag for the kind of table and a column counted from 0. Most functions depend on their
 * arguments alone; FeatureNormsList is the exception, as its row calls build up totals that later
 * closing rows read.
 */
#include "resulttablerules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace kv::results {

namespace {

bool among(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

const QString kWhole = QStringLiteral("%.n");
const QString kTwo = QStringLiteral("%.2n");
const QString kTwoPlain = QStringLiteral("%.2f");
const QString kPercent = QStringLiteral("%.f%%");

} // namespace

// An empty result means the cell is not formatted as a number; unlisted tags get that for all
// their columns.
QString resulttablefloatformat(int tag, int column)
{
    // Row numbers, ids and labels are never shown as numbers.
    if (column <= 1)
        return {};
    switch (tag) {
    case 1:
        return column == 2 || column == 3 ? kWhole : column == 4 ? kTwoPlain : QString();
    case 2:
    case 9:
        return column == 2 || column == 4 ? kWhole : column == 3 || column == 5 ? kTwo : QString();
    case 3:
        return kWhole;
    case 4:
        return column == 3 ? kTwoPlain : kWhole;
    case 5:
    case 11:
        return column == 2 ? kWhole : column == 3 ? kTwo : QString();
    case 6:
        return column == 4 ? kTwoPlain : QString(); // 2 and 3 not as numbers
    case 7:
        return column == 5 ? kPercent : QString();
    case 8:
        if (column == 2)
            return kWhole;
        if (column == 3)
            return kTwo;
        return column == 17 ? QString() : QStringLiteral("%.n%%"); // 17: the note
    case 10:
        return column == 2 || column == 4 ? kWhole : QString();
    case 12:
        return column == 2 ? kWhole : column == 3 ? QStringLiteral("%.2f%%") : QString();
    case 15:
        // The whole-number columns line up with statisticsheaders(false): 3 is Token Count, 8
        // Sentences, 12 to 29 run from Numbers in Digits to 15+ Letter Words. A header added or
        // moved there has to be matched here.
        return among(column, {3, 4, 6, 8, 10}) || (column >= 12 && column <= 29) ? kWhole : kTwoPlain;
    case 16:
        return column == 2 ? kWhole : column <= 10 ? kPercent : kTwo;
    case 17:
        return column == 2 ? kWhole : column == 3 ? kTwo : QString();
    case 20:
        return column == 2 ? kWhole : QString();
    case 21:
    case 24:
        return column == 5 || column == 8 ? kTwo : kWhole;
    case 22:
    case 23:
    case 25:
        return column == 4 || column == 8 ? kTwo : kWhole;
    case 30:
    case 94:
    case 95:
        // The same layout with the two MTTR columns, as in statisticsheaders(true): from Sentences
        // on, columns sit two further right, so 12 to 29 becomes 14 to 31, and 9 is Inc.
        return among(column, {3, 4, 6, 9, 10, 12}) || (column >= 14 && column <= 31) ? kWhole : kTwoPlain;
    default:
        return {};
    }
}

bool resulttablerightaligned(int tag, int column, int columncount)
{
    switch (tag) {
    case 20:
        return column == 2;
    case 7:
        return column >= 4;
    case 8:
        // Only this tag uses columncount: its last column is the one not right-aligned.
        return column != columncount - 1;
    case 15:
    case 30:
    case 94:
    case 95:
        return column >= 3;
    default:
        return column != 1;
    }
}

bool resulttablecansort(int tag)
{
    return tag != 3;
}

bool resulttablerowbold(int tag, bool lastrow, int marker)
{
    // These tables also set their last row in bold; elsewhere the marker alone decides.
    if (among(tag, {14, 15, 30}))
        return lastrow || marker == 1;
    return marker == 1;
}

int numbercolumnwidth(int rows)
{
    // The width grows with the digits of the row count: 99 rows give 30, 100 to 999 give 40, 1000
    // and more give 50.
    return rows >= 1000 ? 50 : rows < 100 ? 30 : 40;
}

int keywordnumbercolumnwidth(int rows)
{
    return rows >= 100 ? 40 : 30;
}

// One step of merging two keyword tables: true takes the next word, false the next unit. With both
// exhausted the answer is also false, so the caller has to detect the end itself.
bool takekeyword(double wordll, bool wordsleft, double unitll, bool unitsleft)
{
    // Once one table is exhausted the rest comes from the other.
    if (!unitsleft)
        return wordsleft;
    if (!wordsleft)
        return false;
    // Rounded halves to even; on equal values the unit comes first.
    return std::nearbyint(unitll) < std::nearbyint(wordll);
}

QString keywordevidence(int featurevalue)
{
    // The higher bit wins, so 12, with both bits set, reads as very strong. A value with neither
    // bit, 0 included, falls through to the weakest wording.
    if (featurevalue & 8)
        return QStringLiteral("Very strong evidence");
    if (featurevalue & 4)
        return QStringLiteral("Strong evidence");
    return QStringLiteral("Some evidence");
}

QStringList statisticsheaders(bool mttr)
{
    QStringList h{QStringLiteral("No."),         QStringLiteral("Filename"), QStringLiteral("Category"),
                  QStringLiteral("Token Count"), QStringLiteral("Types"),    QStringLiteral("TTR"),
                  QStringLiteral("Block Size"),  QStringLiteral("STTR")};
    // Inserted in the middle, these two shift the later columns: 31 headers become 33.
    if (mttr)
        h << QStringLiteral("MTTR") << QStringLiteral("Inc.");
    h << QStringLiteral("Sentences") << QStringLiteral("Mean Sentence Length") << QStringLiteral("Paragraphs")
      << QStringLiteral("Mean Paragraph Length") << QStringLiteral("Numbers in Digits") << QStringLiteral("Punctuation")
      << QStringLiteral("Words");
    for (int n = 1; n <= 14; ++n)
        h << QStringLiteral("%1 Letter Words").arg(n);
    h << QStringLiteral("15+ Letter Words") << QStringLiteral("Mean Word Length");
    return h;
}

int plotbucket(qint64 position, qint64 length, int buckets)
{
    if (length <= 0 || position <= 0 || buckets <= 0)
        return 0;
    // The end of the text gives buckets itself, so results run from 0 to buckets inclusive: with
    // length 100 and 10 buckets, position 99 gives 9 and 100 gives 10.
    if (position >= length)
        return buckets;
    // In whole numbers: a quotient of doubles can fall just short of a slice's edge.
    return int(position * buckets / length);
}

qint32 nexthighlightcolour(qint32 colour, bool bluescale, qint32 windowcolour)
{
    static constexpr std::array<qint32, 6> blue{0xF5F0E1, 0xF5D8CA, 0xF0CAA6, 0xFF0000, 0x800000, 0x000000};
    static constexpr std::array<qint32, 3> silver{0xC0C0C0, 0xA4A0A0, 0x000000};
    const qint32 *chain = bluescale ? blue.data() : silver.data();
    const int length = bluescale ? int(blue.size()) : int(silver.size());
    for (int i = 0; i < length; ++i)
        if (chain[i] == colour)
            return chain[std::min(i + 1, length - 1)];
    // The window colour counts as not highlighted and enters the chain at its start; a colour from
    // outside the chain is left alone.
    return colour == windowcolour ? chain[0] : colour;
}

// Call it once per item from the top of the page down: rows with a code feed the totals, and a
// closing row reads what has gathered so far. The totals are not reset here.
FeatureNorm FeatureNormsList::row(int code, int kind, int position, qint64 f, int p, qint64 n)
{
    FeatureNorm out;
    const bool second = position == 2 || position == 3;
    if (code > 0) {
        // An unknown norm still yields numbers, such as 101 for a complement with p at -1, so
        // known has to be checked before they are used.
        out.known = p >= 0;
        out.freq = kind == 0 ? n - f : f;
        out.proportion = kind == 0 ? 100 - p : p;
        m_af += f;
        m_ap += out.proportion;
        m_aknown = m_aknown && out.known;
        if (second) {
            m_bp += out.proportion;
            m_bf += out.freq;
            m_bknown = m_bknown && out.known;
        }
        return out;
    }
    // Kind 0 closes on the whole page, other kinds on positions 2 and 3: with n at 200 and counts
    // of 30 and 20 there, 150 remain.
    out.freq = n - (kind == 0 ? m_af : m_bf);
    out.proportion = 100 - (kind == 0 ? m_ap : m_bp);
    out.known = kind == 0 ? m_aknown : m_bknown;
    return out;
}

} // namespace kv::results
