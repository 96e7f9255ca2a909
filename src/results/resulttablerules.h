#pragma once

// The widget-free rules of the "Table N" result pages: display rules chosen by a grid's Tag
// (number formats, alignment, sorting, bold rows), the numbering column's width, the keyword
// merge, the plot's buckets and colour scales, and the norms table's running sums.

#include <QString>
#include <QStringList>

namespace kv::results {

// ---- display rules by Tag (column and row as the grid's cells; row 0 is the first data row)
// The pattern a number cell is shown with. Empty keeps the grid's default: whole numbers plain,
// without separators, and other numbers as the table was filled (the cells "not shown as
// numbers" of the labels, row numbers and ids).
QString resulttablefloatformat(int tag, int column);
bool resulttablerightaligned(int tag, int column, int columncount);
bool resulttablecansort(int tag);
// Whether a data row is drawn in bold, from its row marker and whether it is the last row.
bool resulttablerowbold(int tag, bool lastrow, int marker);

// ---- the fillers
// Width of the numbering column for a grid of that many rows (the header row counted).
int numbercolumnwidth(int rows);
int keywordnumbercolumnwidth(int rows);
// The keyword merge: the next row comes from the words when this says so, else from the units.
// An exhausted table never gives a row.
bool takekeyword(double wordll, bool wordsleft, double unitll, bool unitsleft);
// The wording of a key word from its evidence bits.
QString keywordevidence(int featurevalue);
// The headers of the statistics table, with or without the MTTR pair.
QStringList statisticsheaders(bool mttr);

// ---- the dispersion plot
// The bucket of a hit, 0 to buckets: the last is the right border, which takes the hits at a
// text's very end. A text without length puts every hit in the first bucket.
int plotbucket(qint64 position, qint64 length, int buckets);
// Colour values are $BBGGRR.
constexpr qint32 PlotSilver = 0xC0C0C0;
// The next step of a scale's chain from the grid's window colour; a colour off the chain stays.
qint32 nexthighlightcolour(qint32 colour, bool bluescale, qint32 windowcolour);

// ---- the norms table: one sub-group list's running sums
struct FeatureNorm {
    qint64 freq = 0;
    int proportion = 0;
    bool known = true; // false: the corpus counts lack a feature the row depends on
};

class FeatureNormsList {
public:
    // position: the item's place in its sub-group, from 1. f and p are the feature's counts,
    // p = -1 when the corpus has none for it. n is the corpus size.
    FeatureNorm row(int code, int kind, int position, qint64 f, int p, qint64 n);

private:
    qint64 m_af = 0, m_bf = 0;
    int m_ap = 0, m_bp = 0;
    bool m_aknown = true, m_bknown = true;
};

} // namespace kv::results
