/*
 * Builds the mini-HTML of the expanded card from three neighbouring sentences, their paragraph
 * numbers, position flags and speakers. currentcardtext first decides whether the top and bottom
 * sentences run on in the middle one's paragraph, then picks a layout for that pair of answers,
 * with headings in bold and speakers in navy. The sentences, speakers and header must already be
 * escaped markup when they reach it; readcardparagraphsandspeakers and the two header functions do
 * that for their own parts. currentcardscroll works on sentence numbers alone and decides whether
 * the card can move.
 */
#include "currentcard.h"

#include "linefields.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

namespace kv::concordance {

using kv::dataset::fieldInteger;
using kv::dataset::fieldText;

namespace {

const QString kInd = QStringLiteral("<IND x=\"15\">");
const QString kNavy = QStringLiteral("<FONT color=\"clNavy\"><B>");
const QString kNavyEnd = QStringLiteral("</B></FONT>");
const QString kB = QStringLiteral("<B>");
const QString kBEnd = QStringLiteral("</B>");
const QString kBr = QStringLiteral("<BR>");
const QString kEnd = QStringLiteral("</P><BR>");

// The check for a negative position is needed because -1 has every bit set: an absent sentence
// would otherwise pass as a heading.
bool isheading(int position)
{
    return position >= 0 && (position & (spTextTitle | spHeading)) != 0;
}

// For -1, the absent sentence, this is true whatever the flags, so a caller to whom absence
// matters has to test for -1 itself.
bool has(int position, int flags)
{
    return (position & flags) == flags;
}

QString navy(const QString &x)
{
    return kNavy + x + kNavyEnd;
}

// The colon and break come only with a name, so a sentence without a speaker gets no empty line
// above it.
QString spk(const QString &speaker)
{
    return speaker.isEmpty() ? QString() : speaker + QStringLiteral(":<BR>");
}

// The mark before the first sentence of a card: a new paragraph, an indent, or "… " where
// the text goes on above.
QString leadmark(int f)
{
    if (has(f, spFirstInParagraph) && has(f, spFirstParagraph))
        return QStringLiteral("<BR><IND x=\"15\">");
    if (has(f, spFirstInParagraph))
        return kInd;
    return QString(kEllipsis) + QLatin1Char(' ');
}

// The ellipsis shows that the paragraph goes on below the card; a sentence that ends its paragraph
// gets no mark.
QString tailmark(int g)
{
    return has(g, spLastInParagraph) ? QString() : QLatin1Char(' ') + QString(kEllipsis);
}

// The first (last) character a reader sees of a piece of card markup, its tags skipped; null
// when it shows nothing.
QChar firstshown(const QString &t)
{
    // Several tags in a row are skipped one after the other. A "<" that is never closed is not a
    // tag and counts as the character shown.
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'<') {
        const qsizetype close = t.indexOf(u'>', i);
        if (close < 0)
            return t[i];
        i = close + 1;
    }
    return i < t.size() ? t[i] : QChar();
}

QChar lastshown(const QString &t)
{
    qsizetype i = t.size();
    while (i > 0 && t[i - 1] == u'>') {
        const qsizetype open = t.lastIndexOf(u'<', i - 1);
        if (open < 0)
            return t[i - 1];
        i = open;
    }
    return i > 0 ? t[i - 1] : QChar();
}

// Two sentences of one paragraph with one blank between them. The server's sentences bring
// their own blank in front, as a rule, but a text fetched sentence by sentence may not.
QString joinsentences(const QString &a, const QString &b)
{
    // The characters are compared behind the tags because the middle sentence may come wrapped in
    // a FONT tag, which would hide its leading blank. "He left." and "She stayed." get a blank
    // between them; "He left." and " She stayed." are joined as they are.
    const QChar x = lastshown(a), y = firstshown(b);
    // An empty piece gives a null character, so joining with an absent neighbour adds no stray
    // blank.
    if (x.isNull() || y.isNull() || x.isSpace() || y.isSpace())
        return a + b;
    return a + QLatin1Char(' ') + b;
}

} // namespace

QString currentcardtext(const CurrentCardFields &c)
{
    const QString &hdr = c.CurrentCardHeader, &t = c.CurrentCardTopLine, &m = c.CurrentCardMiddleLine,
                  &b = c.CurrentCardBottomLine;
    const int tpos = c.CurrentCardTopLinePositionSet, mpos = c.CurrentCardMiddleLinePositionSet,
              bpos = c.CurrentCardBottomLinePositionSet;
    const int tpn = c.CurrentCardTopLineParagraphNumber, mpn = c.CurrentCardMiddleLineParagraphNumber,
              bpn = c.CurrentCardBottomLineParagraphNumber;
    const QString ts = spk(c.CurrentCardTopLineSpeaker), ns = spk(c.CurrentCardNodeSpeaker),
                  bs = spk(c.CurrentCardBottomLineSpeaker);

    // One speaker field among the three sentences is enough to treat top and bottom as ordinary
    // text. Only without any does isnotspeakerline decide whether a neighbour is itself a line
    // naming the speaker.
    const bool anyspeaker = !c.CurrentCardTopLineSpeaker.isEmpty() || !c.CurrentCardNodeSpeaker.isEmpty() ||
                            !c.CurrentCardBottomLineSpeaker.isEmpty();
    const bool topplain = anyspeaker || isnotspeakerline(t);
    const bool botplain = anyspeaker || isnotspeakerline(b);
    // A neighbour is joined when it shares the middle's paragraph, no heading comes between them
    // and it is not a speaker line. The heading flag is read from the later sentence of each pair,
    // so from the middle here and from the bottom below. With paragraphs 4, 4 and 5, top and
    // middle run together and the bottom starts a line of its own. An absent neighbour counts as
    // joined, so it gets no line either.
    const bool jointop = (tpn == mpn && !has(mpos, spFollowsHeading) && topplain) || tpos == -1;
    const bool joinbot = (bpn == mpn && !has(bpos, spFollowsHeading) && botplain) || bpos == -1;
    const bool mhead = isheading(mpos), thead = isheading(tpos), bhead = isheading(bpos);

    // The opening mark belongs to the first sentence really there, which is the middle one when
    // the top is absent; the closing mark follows the same rule at the bottom. leadtop and tailbot
    // need no such switch, as they are used only where that neighbour is not joined and so cannot
    // be -1.
    const QString lead = leadmark(tpos == -1 ? mpos : tpos);
    const QString leadtop = leadmark(tpos);
    const QString tail = tailmark(bpos == -1 ? mpos : bpos);
    const QString tailbot = tailmark(bpos);
    // The string brings its own break, and the places that use it add another, which leaves an
    // empty line above the marker.
    const QString markerline = kBr + kNavy + b + kNavyEnd; // the bottom speaker marker line
    const QString tm = joinsentences(t, m), mb = joinsentences(m, b), tmb = joinsentences(tm, b);

    // Everything forms one paragraph here, so the middle sentence alone decides whether it is
    // bold.
    if (jointop && joinbot) {
        if (mhead)
            return hdr + navy(ns) + kB + lead + tmb + tail + kBEnd + QStringLiteral("<BR></P><BR>");
        return hdr + navy(ns) + lead + tmb + tail + QStringLiteral("<BR></P><BR>");
    }
    if (jointop) {
        if (mhead) {
            // With two headings in a row the bold stays open across the break and closes after the
            // bottom sentence.
            if (bhead)
                return hdr + navy(ns) + kB + lead + tm + kBr + navy(bs) + kInd + b + tail + kBEnd + kEnd;
            if (botplain)
                return hdr + navy(ns) + kB + lead + tm + kBEnd + kBr + navy(bs) + kInd + b + tail + kEnd;
            // A speaker line at the bottom implies that all speaker fields are empty, so the
            // middle speaker is left out here.
            return hdr + kB + lead + tm + kBEnd + kBr + markerline + tail + kEnd;
        }
        if (bhead)
            return hdr + navy(ns) + lead + tm + kBr + navy(bs) + kB + kInd + b + tail + kBEnd + kEnd;
        if (botplain)
            return hdr + navy(ns) + lead + tm + kBr + navy(bs) + kInd + b + tail + kEnd;
        return hdr + lead + tm + kBr + markerline + tail + kEnd;
    }
    if (joinbot) {
        // The top sentence names the speaker itself, so its own text is set in navy where the
        // speaker field would stand.
        if (!topplain) {
            if (mhead)
                return hdr + navy(t) + kBr + kB + kInd + mb + tail + kBEnd + kEnd;
            return hdr + navy(t) + kBr + kInd + mb + tail + kEnd;
        }
        if (thead && mhead)
            return hdr + navy(ts) + kB + leadtop + t + kBr + navy(ns) + kInd + mb + tail + kBEnd + kEnd;
        if (thead)
            return hdr + navy(ts) + kB + leadtop + t + kBEnd + kBr + navy(ns) + kInd + mb + tail + kEnd;
        if (mhead)
            return hdr + navy(ts) + leadtop + t + kBr + navy(ns) + kB + kInd + mb + tail + kBEnd + kEnd;
        return hdr + navy(ts) + leadtop + t + kBr + navy(ns) + kInd + mb + tail + kEnd;
    }
    const QString top = thead ? navy(ts) + kB + leadtop + t + kBEnd : topplain ? navy(ts) + leadtop + t : navy(t);
    const QString middle = mhead ? kBr + navy(ns) + kB + kInd + m + kBEnd : kBr + navy(ns) + kInd + m;
    const QString bottom = bhead      ? kBr + navy(bs) + kB + b + tailbot + kBEnd
                           : botplain ? kBr + navy(bs) + b + tailbot
                                      : kBr + markerline + tailbot;
    return hdr + top + middle + bottom + kEnd;
}

// The speakers are escaped on reading because currentcardtext puts them into the markup unchanged.
void readcardparagraphsandspeakers(CurrentCardFields &card, kv::dataset::DataSet &row)
{
    card.CurrentCardTopLineParagraphNumber = fieldInteger(row, "m1_paragraph_number");
    card.CurrentCardMiddleLineParagraphNumber = fieldInteger(row, "cb_paragraph_number");
    card.CurrentCardBottomLineParagraphNumber = fieldInteger(row, "p1_paragraph_number");
    card.CurrentCardTopLineSpeaker = escapecardtext(fieldText(row, "m1_speaker"));
    card.CurrentCardNodeSpeaker = card.CurrentCardNodeAloneSpeaker = escapecardtext(fieldText(row, "cb_speaker"));
    card.CurrentCardBottomLineSpeaker = escapecardtext(fieldText(row, "p1_speaker"));
}

// The left-aligned paragraph opened at the end stays open on purpose: the card text that follows
// closes it. A header used without that text would leave the markup unbalanced.
QString currentcardheader(const QString &caption, const QString &category, const QString &citation)
{
    return QStringLiteral("<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B>") + escapecardtext(caption) +
           QStringLiteral("</B></FONT></P><P align=\"left\"><BR><B>") + escapecardtext(category) +
           QStringLiteral("</B><BR>") + escapecardtext(citation) + QStringLiteral("<HR><BR>");
}

QString textdetailsheader(const QString &category, const QString &citation)
{
    return QStringLiteral("<P align=\"center\"></P><P align=\"left\"><BR><B>") + escapecardtext(category) +
           QStringLiteral("</B><BR>") + escapecardtext(citation) + QStringLiteral("<HR><BR>");
}

// The number is that of the middle sentence. At sentence 2 the top already shows sentence 1, so up
// gives 0; at 3 it gives -1. In a text of 10, down gives 1 at sentence 8 and 0 at 9, where the
// bottom already shows the last one.
int currentcardscroll(bool up, int sentencenumber, int totalsentences)
{
    if (up)
        return sentencenumber > 2 ? -1 : 0;
    return sentencenumber < totalsentences - 1 ? 1 : 0;
}

} // namespace kv::concordance
