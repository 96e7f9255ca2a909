/*
 * Turns stored line texts and measured widths into what the grids and cards show. The text
 * functions each return a new or unchanged string and keep no state. Both sentence cuts turn on
 * the zero-width space that marks a sentence join, and readertext removes it, so readertext must
 * come after them: without the mark a cut returns its text whole. The width functions are integer
 * arithmetic that never goes below zero.
 */
#include "linedisplay.h"

#include <algorithm>
#include <cstdlib>

namespace kv::concordance {

namespace {

constexpr QChar kThinSpace(0x2009);
constexpr QChar kHairSpace(0x200A);
constexpr QChar kZeroWidthSpace(0x200B);

} // namespace

QString hidenodehighlight(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral(" bgcolor=\"#80DFFF\""), QStringLiteral("\" color=\"#FFFFFF\""));
    return out;
}

QString addthinspaces(const QString &text)
{
    static const QString marks = QStringLiteral("\"(*'-");
    bool any = false;
    for (QChar c : text)
        if (marks.contains(c)) {
            any = true;
            break;
        }
    if (!any)
        return text;

    QString out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    // Starting as a blank keeps a mark at the very start from getting a space before it.
    QChar prev = u' ';
    bool intag = false;
    bool more = n > 1;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const bool nextisblank = i + 1 < n && text[i + 1] == u' ';
        if (ch == u'"' || ch == u'(' || ch == u'*') {
            if (prev != u' ' && !(intag && ch == u'"'))
                out += kThinSpace;
            out += ch;
            if (more && !nextisblank && (!intag || ch != u'"'))
                out += kThinSpace;
        } else if (ch == u'\'' || ch == u'-') {
            if (prev != u' ')
                out += kHairSpace;
            out += ch;
            if (more && !nextisblank)
                out += kHairSpace;
        } else {
            out += ch;
            if (ch == u'<')
                intag = true;
            else if (ch == u'>')
                intag = false;
        }
        prev = ch;
        if (i == n - 2)
            more = false; // the last character never gets a space after it
    }
    return out;
}

QString sentenceonlyleft(const QString &leftfull)
{
    const qsizetype p = leftfull.indexOf(kZeroWidthSpace);
    if (p < 0)
        return leftfull;
    // The result keeps a join mark at its front, and a "/" after the join stays. A second call
    // would find that mark again and add one more blank.
    return kZeroWidthSpace + leftfull.mid(p + 1) + u' ';
}

QString sentenceonlyright(const QString &rightfull)
{
    const qsizetype p = rightfull.indexOf(kZeroWidthSpace);
    if (p < 0)
        return rightfull;
    return rightfull.left(p + 1) + kZeroWidthSpace;
}

QString readertext(const QString &shown)
{
    QString out = shown;
    out.remove(kZeroWidthSpace);
    return out;
}

QString exactmatchesnote(int exactmatches)
{
    // The sign is dropped: -5 and 5 both give "another 5". 100 is still written as a number, 101
    // is not.
    const int n = std::abs(exactmatches);
    if (n > 100)
        return QStringLiteral("\rThere are more than 100 other sentences exactly like this one in the corpus.");
    if (n >= 2)
        return QStringLiteral("\rThere are another %1 sentences exactly like this one in the corpus.").arg(n);
    return {};
}

int cardcolumnwidth(int gridwidth, int w)
{
    return gridwidth <= 500 ? std::max(0, gridwidth - w) : 500;
}

int kwiccontextwidth(int gridwidth, int w8, int w2, int w0)
{
    // Halving drops an odd pixel: 1000 wide with 299 taken leaves 701, so 350 a side.
    const int free = gridwidth - w8 - w2 - w0;
    return free <= 0 ? 0 : free / 2;
}

int cardpanelwidth(int windowwidth, int sidewidth, bool twosides)
{
    // In a window 1200 wide with two sides, a side of 500 gives 200, while a side of 700 would
    // give 280 and is held at 256.
    const int designed = windowwidth > 949 ? 256 : 200;
    // Two sides share the window: the lines beside each card keep room for their context.
    return twosides ? std::clamp(sidewidth * 2 / 5, 0, designed) : designed;
}

QString linecounttext(bool open, int marked, int total, bool checkboxes)
{
    if (!open)
        return {};
    if (!checkboxes)
        return QString::number(total);
    return QString::number(marked) + u'/' + QString::number(total);
}

} // namespace kv::concordance
