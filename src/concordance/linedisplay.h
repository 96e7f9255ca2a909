#pragma once

// The text and layout rules of the line grids and cards: what a cell shows under the display
// options, the citation balloon, the mark count and the column arithmetic.

#include <QString>

namespace kv::concordance {

// The node's highlight turned into white text on the white card: every blank followed by
// bgcolor="#80DFFF" becomes a quotation mark, a blank and color="#FFFFFF".
QString hidenodehighlight(const QString &text);

// Thin spaces around quotation marks, left parentheses and asterisks, hair spaces around
// apostrophes and hyphens; quotation marks inside mini-HTML tags are left alone.
QString addthinspaces(const QString &text);

// "Sentence only": the node sentence's part of a full context, cut at the zero-width space
// where the neighbouring sentence was joined. Texts without one are returned unchanged.
QString sentenceonlyleft(const QString &leftfull);
QString sentenceonlyright(const QString &rightfull);

// A context as a reader sees it in the grid: the zero-width joins, drawn as nothing, left out;
// the "/" paragraph marks beside them stay, as the grid shows them. What a sheet writes.
QString readertext(const QString &shown);

// What the citation balloon adds for a line with this many identical sentences (its
// magnitude counts): empty for up to one, else a line of its own.
QString exactmatchesnote(int exactmatches);

// The card column's width in a grid of this width, w being the width of the other shown columns.
int cardcolumnwidth(int gridwidth, int w);
// The width of each context column, so that the node column stands in the middle.
int kwiccontextwidth(int gridwidth, int w8, int w2, int w0);
// The width of each side's card panel: 256 in a window wider than 949, else 200; with two
// sides shown at most two fifths of the narrower side, sidewidth.
int cardpanelwidth(int windowwidth, int sidewidth, bool twosides);

// The count label of a side: "marked/total" while the side shows check boxes, the total
// alone otherwise, nothing while its table is closed.
QString linecounttext(bool open, int marked, int total, bool checkboxes);

} // namespace kv::concordance
