/*
 * Paints the program's pictures at run time with QPainter and keeps them, with a few shared
 * widgets, in one TForm7 object. The constructor publishes itself through Form7, registers the
 * file icons, draws each name from pictureNames into a container, and fills three image lists
 * whose pictures are found by index. For the named pictures the name is the whole description:
 * substrings of it choose the colour, the glyph, the marks and the size. The image lists use
 * tables from index to Glyph instead. Apart from drawing, the form holds a read-only memo whose
 * button switches between a short and an expanded text, with CopyTextMemo1Tag recording which one
 * is showing.
 */
#include "KovarenClientIcons.h"

#include "system/fileassociations.h"
#include "system/guard.h"
#include "ui/fonts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtMath>

#include <cstring>

// Null until a TForm7 is constructed. The constructor points it at the new object, and the
// destructor clears it if it still points there.
TForm7 *Form7 = nullptr;

namespace {

// The accent of a picture follows the colour its name carries, green or orange
// for the feature pictures, blue otherwise.
QColor accentFor(const QString &name)
{
    // The tests run in order and the first hit decides, so a name with both colours comes out
    // orange. Ignoring case lets "48_Modals_obligation_green.png" count as green just as
    // "48_Modals_Key_Green.png" does.
    if (name.contains(QLatin1String("Orange"), Qt::CaseInsensitive))
        return QColor(0xE6, 0x7E, 0x22);
    if (name.contains(QLatin1String("Green"), Qt::CaseInsensitive) || name.contains(QLatin1String("green")))
        return QColor(0x2E, 0x9E, 0x4F);
    // Cloudy is tested before Sunny, so a picture that combines them, such as
    // "Meaning5CloudyVerySunny_72.png", gets the grey accent and not the yellow one.
    if (name.contains(QLatin1String("Cloudy")))
        return QColor(0x6C, 0x7A, 0x89);
    if (name.contains(QLatin1String("Sunny")))
        return QColor(0xF1, 0xB4, 0x0F);
    return QColor(0x2F, 0x6D, 0xB5);
}

// A short glyph for a picture, from the feature family its name belongs to.
QString glyphFor(const QString &name)
{
    // The key is looked for anywhere in the name, with case respected. The glyph is read back with
    // fromUtf8, so its bytes must be UTF-8.
    struct Rule {
        const char *key;
        const char *glyph;
    };
    // The first key found wins, so a specific key has to stand above a shorter one it contains:
    // "XforNot2_No" above "XforNot", the four longer Determiner keys above "Determiner".
    // "48_CategoryTitleorHeading.png" gives "T/H" because CategoryTitle comes before Heading. The
    // underscore in "PartOfSpeech2n_" keeps that key from matching "PartOfSpeech2number_48.png",
    // which goes on to its own rule and gets "#".
    static const Rule rules[] = {
        {"CategoryTitle", "T/H"},
        {"CategoryPosition", "\u2195"},
        {"CategoryComplexity", "Aa"},
        {"TextTitle", "T"},
        {"Heading", "H"},
        {"TextPosition", "\u21C5"},
        {"TextLines", "\u2261"},
        {"ParagraphPosition", "\u00B6"},
        {"SentencePosition", "S"},
        {"ThemeRheme", "TR"},
        {"Quotations", "\u201C\u201D"},
        {"Complexity", "C"},
        {"Modals", "M"},
        {"Voice", "V"},
        {"XforNot2_No", "\u2717"},
        {"XforNot2_Yes", "\u2713"},
        {"XforNot", "\u00B1"},
        {"PartOfSpeech2n_", "n"},
        {"PartOfSpeech2_NN", "NN"},
        {"PartOfSpeech2pn", "pn"},
        {"PartOfSpeech2number", "#"},
        {"PartOfSpeech2adj", "adj"},
        {"PartOfSpeech2v_", "v"},
        {"PartOfSpeech2av", "adv"},
        {"PartOfSpeech2Unknown", "?"},
        {"PartOfSpeech", "PoS"},
        {"Grammar", "G"},
        {"DeterminerDefinite", "the"},
        {"DeterminerPossessive", "his"},
        {"DeterminerIndefinite", "a"},
        {"DeterminerNone", "\u2205"},
        {"Determiner", "D"},
        {"Preposition", "P"},
        {"Meaning5VerySunny", "\u2600"},
        {"Meaning5Sunny", "\u263C"},
        {"Meaning5VeryCloudy", "\u2601"},
        {"Meaning5Cloudy", "\u2601"},
        {"Meaning", "\u263A"},
        {"Repetition", "\u221E"},
        {"showtable", "\u25A6"},
        {"ConnectHomeNetwork", "\u2302"},
        {"ShowCorpusFreq", "%"},
    };
    for (const Rule &r : rules)
        if (name.contains(QLatin1String(r.key)))
            return QString::fromUtf8(r.glyph);
    // A name that no rule matches shows its own first character in upper case; an empty name gives
    // an empty glyph.
    return name.left(1).toUpper();
}

// The combination a dock picture stands for, as short marks under its glyph, so that every
// combination of a page looks different. Tokens are taken in order and used up once matched.
QString marksFor(QString name)
{
    // The token is matched with case respected, and the mark is what is printed for it.
    struct Mark {
        const char *token;
        const char *mark;
    };
    // Longer tokens come before the ones they contain: "TopLine" is used up before "Top" is tried,
    // so a top line gives one "T" and not two. "bligation" lacks its first letter so that it
    // matches both "Obligation" and "obligation". Marks come out in table order, not name order:
    // "Meaning5CloudyVerySunny_72.png" lists the two suns before the cloud.
    static const Mark marks[] = {
        {"FollowsHeading", "\u2193H"},
        {"_U_", "U"},
        {"Up_", "\u2191"},
        {"Down_", "\u2193"},
        {"TopLine", "T"},
        {"BottomLine", "B"},
        {"Top", "T"},
        {"Bottom", "B"},
        {"LeftGreen", "L"},
        {"RightGreen", "R"},
        {"Leaf", "Th"},
        {"Picture", "Rh"},
        {"InQuotes", "in"},
        {"BeforeQuotes", "\u2039"},
        {"AfterQuotes", "\u203A"},
        {"BetweenQuotes", "\u2026"},
        {"ComplexAndProjecting", "C+P"},
        {"SimpleOnly", "S"},
        {"ComplexOnly", "C"},
        {"ProjectingOnly", "P"},
        {"Heart", "w"},
        {"Key", "c"},
        {"bligation", "m"},
        {"activegreen", "A"},
        {"passivegreen", "P"},
        {"begreen", "be"},
        {"havegreen", "hv"},
        {"Indefinite", "a"},
        {"Definite", "the"},
        {"Possessive", "his"},
        {"VeryCloudy", "\u2601\u2601"},
        {"VerySunny", "\u2600\u2600"},
        {"Cloudy", "\u2601"},
        {"Sunny", "\u2600"},
        {"LinkGreen", "="},
        {"WebGreen", "\u223F"},
    };
    QStringList found;
    for (const Mark &m : marks) {
        const QString token = QString::fromLatin1(m.token);
        if (name.contains(token)) {
            found << QString::fromUtf8(m.mark);
            // All occurrences of the token go at once, so a token adds at most one mark. The bar
            // left in their place keeps the text on either side from joining into a new token. The
            // name is a by-value parameter, so the caller's string does not change.
            name.replace(token, QStringLiteral("|"));
        }
    }
    return found.join(u' ');
}

// Draws a rounded tile in the accent colour with a white glyph. Below 72 pixels, or when the name
// yields no marks, the glyph is centred on the whole tile; otherwise it moves up to make room for
// the marks.
QPixmap drawPicture(const QString &name, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentFor(name);
    // The margin keeps the outline, which is centred on the edge of the box, inside the pixmap. At
    // size 120 the margin is 7.2, the box is 105.6 wide and the pen is 3 wide, so 1.5 falls
    // outside the box.
    const qreal m = size * 0.06;
    QRectF box(m, m, size - 2 * m, size - 2 * m);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, accent.lighter(150));
    g.setColorAt(1, accent);
    p.setPen(QPen(accent.darker(130), qMax(1.0, size / 40.0)));
    p.setBrush(g);
    p.drawRoundedRect(box, size * 0.18, size * 0.18);
    const QString glyph = glyphFor(name);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Glyphs of three or more characters get a smaller font so that they fit the width. In a 48
    // pixel picture "T/H" is set at 14 pixels and "H" at 23, fractions being cut off.
    f.setPixelSize(int(size * (glyph.size() > 2 ? 0.3 : 0.48)));
    p.setFont(f);
    p.setPen(Qt::white);
    // The dock's large pictures carry their combination under the glyph.
    const QString marks = size >= 72 ? marksFor(name) : QString();
    if (marks.isEmpty()) {
        p.drawText(box, Qt::AlignCenter, glyph);
        return pm;
    }
    // The box is split 62 to 38 between glyph and marks. At size 120 that is about 65.5 and 40.1
    // pixels, and the marks are set at 24 pixels.
    const QRectF top(box.left(), box.top(), box.width(), box.height() * 0.62);
    const QRectF bottom(box.left(), top.bottom(), box.width(), box.height() - top.height());
    p.drawText(top, Qt::AlignCenter, glyph);
    f.setPixelSize(int(size * 0.2));
    // The painter keeps its own copy of the font, so the new pixel size counts only after the font
    // is set again.
    p.setFont(f);
    p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, marks);
    return pm;
}

// Names the line drawings that drawGlyph can make. A new entry needs a case in its switch, or the
// result is a fully transparent pixmap. The number behind an entry is not the index of its picture
// in a list; the tables in the constructor set that.
enum class Glyph {
    Search,
    Options,
    Lines,
    LinesPlus, // the lines with the current card beside them
    Cards,
    Bars,
    Graph,
    Cloud,
    Tag,
    Links,
    Globe,
    GlobeAlert,
    Info,
    Dot,
    Copy,
    Picture,
    Save,
    Sheet,
    Paste,
    Columns,
    Family,
    SendA,
    SendB,
    SendLabel,
    SendCompare,
    // The line filter menu's commands; the letter names the side.
    CheckboxesShow,
    CheckboxesHide,
    SelectAllA,
    SelectAllB,
    ClearSelectionA,
    ClearSelectionB,
    InvertSelection,
    FilterA,
    FilterB,
    FilterBoth,
    FilterCompare,
    FilterClear
};

// A small box at (x, y), ticked or not.
void drawTickBox(QPainter &p, qreal s, qreal x, qreal y, qreal side, bool ticked)
{
    // Position and side are fractions of the picture size s, so the same numbers serve for
    // pictures of any size.
    p.drawRect(QRectF(s * x, s * y, s * side, s * side));
    if (!ticked)
        return;
    // The tick's corners are fractions of the box's side, so it scales with the box. drawPath also
    // fills with the current brush, so the painter should have none set, as is the case where
    // drawGlyph calls this.
    QPainterPath tick(QPointF(s * (x + side * 0.2), s * (y + side * 0.5)));
    tick.lineTo(s * (x + side * 0.45), s * (y + side * 0.78));
    tick.lineTo(s * (x + side * 0.85), s * (y + side * 0.2));
    p.drawPath(tick);
}

// Two ticked (or empty) boxes, each before a line of text.
void drawTickedLines(QPainter &p, qreal s, bool ticked)
{
    for (int i = 0; i < 2; ++i) {
        // The boxes start at 0.12 and 0.52 of the height. Adding 0.14, half the box side of 0.28,
        // puts each text line level with the middle of its box.
        const qreal y = 0.12 + i * 0.4;
        drawTickBox(p, s, 0.06, y, 0.28, ticked);
        p.drawLine(QPointF(s * 0.44, s * (y + 0.14)), QPointF(s * 0.62, s * (y + 0.14)));
    }
}

// Writes the letter in the lower right part of the picture. It replaces the painter's font and
// pen, so it belongs after the other strokes, which would otherwise take the letter's colour.
void drawSideLetter(QPainter &p, qreal s, const char *letter, const QColor &colour)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Two letters need a smaller font to fit the same half width: at size 32 "AB" is set at 11
    // pixels and "A" at 16.
    f.setPixelSize(int(s * (std::strlen(letter) > 1 ? 0.36 : 0.5)));
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(s * 0.5, s * 0.45, s * 0.5, s * 0.55), Qt::AlignCenter, QString::fromLatin1(letter));
}

// The outline is closed by drawPolygon and takes the painter's current pen and brush. Its neck
// ends at 0.42 of the width, which leaves the lower right, from 0.5 on, for a side letter or a
// cross.
void drawFunnel(QPainter &p, qreal s)
{
    QPolygonF funnel;
    funnel << QPointF(s * 0.05, s * 0.1) << QPointF(s * 0.65, s * 0.1) << QPointF(s * 0.42, s * 0.45)
           << QPointF(s * 0.42, s * 0.85) << QPointF(s * 0.28, s * 0.75) << QPointF(s * 0.28, s * 0.45);
    p.drawPolygon(funnel);
}

// Makes one transparent square picture for one kind. Coordinates are fractions of the size, with y
// growing downwards. The painter lives for this one picture, so a case may change pen, brush or
// font without putting them back.
QPixmap drawGlyph(Glyph kind, int size, const QColor &colour)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The stroke grows with the picture but does not fall below 1.5: at 16 pixels a twelfth would
    // be 1.33, so 1.5 is used, while at 48 it is 4.
    QPen pen(colour, qMax(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Glyph::Search:
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.45, s * 0.45));
        p.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.85, s * 0.85));
        break;
    case Glyph::Options:
        for (int i = 0; i < 8; ++i) {
            // Eight spokes, 45 degrees apart, run from 0.25 to 0.4 of the size. They start just
            // outside the circle of radius 0.22 and so look like the teeth of a wheel.
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(s / 2 + std::cos(a) * s * 0.25, s / 2 + std::sin(a) * s * 0.25),
                       QPointF(s / 2 + std::cos(a) * s * 0.4, s / 2 + std::sin(a) * s * 0.4));
        }
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.22, s * 0.22);
        break;
    case Glyph::Lines:
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(s * 0.15, s * (0.25 + i * 0.17)), QPointF(s * 0.85, s * (0.25 + i * 0.17)));
        break;
    case Glyph::LinesPlus:
        // The third line stops at 0.5 to leave room for the plus sign, whose strokes cross at
        // (0.72, 0.73).
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.15, s * (0.22 + i * 0.17)),
                       QPointF(s * (i < 2 ? 0.85 : 0.5), s * (0.22 + i * 0.17)));
        p.drawLine(QPointF(s * 0.72, s * 0.58), QPointF(s * 0.72, s * 0.88));
        p.drawLine(QPointF(s * 0.57, s * 0.73), QPointF(s * 0.87, s * 0.73));
        break;
    case Glyph::Cards:
        // A card on a stack of them: the caption centred, the text below.
        p.drawRoundedRect(QRectF(s * 0.28, s * 0.12, s * 0.6, s * 0.48), s * 0.06, s * 0.06);
        // The white fill makes the front card cover the part of the back card behind it. It is set
        // after the back card is drawn, so that one stays an outline.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.3, s * 0.6, s * 0.56), s * 0.06, s * 0.06);
        p.drawLine(QPointF(s * 0.32, s * 0.45), QPointF(s * 0.52, s * 0.45));
        p.drawLine(QPointF(s * 0.22, s * 0.6), QPointF(s * 0.62, s * 0.6));
        p.drawLine(QPointF(s * 0.22, s * 0.73), QPointF(s * 0.52, s * 0.73));
        break;
    case Glyph::Bars:
        for (int i = 0; i < 3; ++i) {
            // The bars are 0.3, 0.5 and 0.7 of the size high and share a baseline at 0.85. As y
            // grows downwards, the top of a bar is the baseline minus its height. fillRect takes
            // the colour directly and draws no outline.
            const qreal h = s * (0.3 + 0.2 * i);
            p.fillRect(QRectF(s * (0.15 + i * 0.25), s * 0.85 - h, s * 0.18, h), colour);
        }
        break;
    // The braces give the local path its own scope. Without them the jump to a later case label
    // would cross its initialisation, which C++ does not allow.
    case Glyph::Graph: {
        QPainterPath path(QPointF(s * 0.1, s * 0.8));
        path.lineTo(s * 0.35, s * 0.45);
        path.lineTo(s * 0.55, s * 0.6);
        path.lineTo(s * 0.9, s * 0.2);
        p.drawPath(path);
        break;
    }
    case Glyph::Cloud:
        // The three ellipses overlap and are filled in turn, so each later one hides the outline
        // of the earlier ones where they meet.
        p.setBrush(colour.lighter(160));
        p.drawEllipse(QRectF(s * 0.1, s * 0.4, s * 0.4, s * 0.35));
        p.drawEllipse(QRectF(s * 0.3, s * 0.25, s * 0.45, s * 0.45));
        p.drawEllipse(QRectF(s * 0.5, s * 0.42, s * 0.38, s * 0.33));
        break;
    case Glyph::Tag: {
        QPolygonF poly;
        poly << QPointF(s * 0.15, s * 0.3) << QPointF(s * 0.6, s * 0.3) << QPointF(s * 0.88, s * 0.5)
             << QPointF(s * 0.6, s * 0.7) << QPointF(s * 0.15, s * 0.7);
        p.drawPolygon(poly);
        break;
    }
    case Glyph::Links:
        p.drawEllipse(QRectF(s * 0.1, s * 0.3, s * 0.45, s * 0.4));
        p.drawEllipse(QRectF(s * 0.45, s * 0.3, s * 0.45, s * 0.4));
        break;
    case Glyph::Globe:
    case Glyph::GlobeAlert:
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.85, s * 0.5));
        p.drawEllipse(QRectF(s * 0.35, s * 0.15, s * 0.3, s * 0.7));
        // Both globes share the strokes above. The alert adds a red disc over the upper right
        // edge, drawn last so that it covers the globe's lines, and without a pen so that it has
        // no outline.
        if (kind == Glyph::GlobeAlert) {
            p.setBrush(QColor(0xD9, 0x30, 0x25));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(s * 0.6, s * 0.05, s * 0.35, s * 0.35));
        }
        break;
    case Glyph::Info:
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.7));
        // With the round cap of the pen, a single point shows as a disc as wide as the stroke,
        // here the dot over the stem.
        p.drawPoint(QPointF(s * 0.5, s * 0.32));
        break;
    case Glyph::Dot:
        p.setBrush(colour);
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.2, s * 0.2);
        break;
    case Glyph::Copy:
        p.drawRect(QRectF(s * 0.3, s * 0.1, s * 0.5, s * 0.6));
        // As with the cards, the front sheet must be filled with white after the back one is
        // drawn, so that it hides the overlap.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.15, s * 0.3, s * 0.5, s * 0.6));
        break;
    case Glyph::Picture: {
        p.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.6));
        QPolygonF hill;
        hill << QPointF(s * 0.15, s * 0.75) << QPointF(s * 0.4, s * 0.45) << QPointF(s * 0.6, s * 0.65)
             << QPointF(s * 0.85, s * 0.4);
        p.drawPolyline(hill);
        break;
    }
    case Glyph::Save:
        p.drawRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
        p.drawLine(QPointF(s * 0.3, s * 0.65), QPointF(s * 0.7, s * 0.65));
        break;
    case Glyph::Sheet:
        p.drawRect(QRectF(s * 0.12, s * 0.15, s * 0.76, s * 0.7));
        p.drawLine(QPointF(s * 0.12, s * 0.38), QPointF(s * 0.88, s * 0.38));
        p.drawLine(QPointF(s * 0.12, s * 0.62), QPointF(s * 0.88, s * 0.62));
        p.drawLine(QPointF(s * 0.4, s * 0.15), QPointF(s * 0.4, s * 0.85));
        break;
    case Glyph::Paste:
        p.drawRect(QRectF(s * 0.2, s * 0.18, s * 0.6, s * 0.7));
        p.setBrush(colour);
        p.drawRect(QRectF(s * 0.35, s * 0.1, s * 0.3, s * 0.15));
        break;
    case Glyph::Columns:
        // The columns start at 0.12, 0.39 and 0.66 and are 0.2 wide, which leaves a gap of 0.07
        // between them.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(s * (0.12 + i * 0.27), s * 0.15, s * 0.2, s * 0.7));
        break;
    case Glyph::Family:
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.2, s * 0.72));
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.8, s * 0.72));
        // The lines come first and the filled discs after, so the discs cover the line ends. The
        // fill is set only now because the lines do not need it.
        p.setBrush(colour);
        p.drawEllipse(QPointF(s * 0.5, s * 0.25), s * 0.12, s * 0.12);
        p.drawEllipse(QPointF(s * 0.2, s * 0.75), s * 0.12, s * 0.12);
        p.drawEllipse(QPointF(s * 0.8, s * 0.75), s * 0.12, s * 0.12);
        break;
    case Glyph::SendA:
    case Glyph::SendB:
    case Glyph::SendLabel:
    case Glyph::SendCompare: {
        // An arrow into the box of the side or page the text goes to.
        const char *letter = kind == Glyph::SendA       ? "A"
                             : kind == Glyph::SendB     ? "B"
                             : kind == Glyph::SendLabel ? "L"
                                                        : "C";
        // The arrow keeps to the left 40 percent of the picture. The letter is centred in the
        // remaining 60 percent over the full height, at 0.7 of the size, which is 22 pixels in a
        // picture of 32.
        p.drawLine(QPointF(s * 0.05, s * 0.5), QPointF(s * 0.4, s * 0.5));
        p.drawLine(QPointF(s * 0.28, s * 0.38), QPointF(s * 0.4, s * 0.5));
        p.drawLine(QPointF(s * 0.28, s * 0.62), QPointF(s * 0.4, s * 0.5));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(int(s * 0.7));
        p.setFont(f);
        p.drawText(QRectF(s * 0.4, 0, s * 0.6, s), Qt::AlignCenter, QString::fromLatin1(letter));
        break;
    }
    case Glyph::CheckboxesShow:
        // The boxes sit on the diagonal, from 0.1 to 0.46 and from 0.54 to 0.9, so they do not
        // touch.
        drawTickBox(p, s, 0.1, 0.1, 0.36, true);
        drawTickBox(p, s, 0.54, 0.54, 0.36, false);
        break;
    case Glyph::CheckboxesHide:
        drawTickBox(p, s, 0.1, 0.1, 0.36, true);
        drawTickBox(p, s, 0.54, 0.54, 0.36, false);
        // The pen turns red only after the boxes are drawn, so they keep the normal colour and the
        // stroke lies on top of them.
        p.setPen(QPen(QColor(0xD9, 0x30, 0x25), qMax(1.5, s / 10.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.1, s * 0.9), QPointF(s * 0.9, s * 0.1));
        break;
    case Glyph::SelectAllA:
    case Glyph::SelectAllB:
        drawTickedLines(p, s, true);
        // The letter depends on a single comparison, which is enough because just two kinds reach
        // this case; a third label here would get "B".
        drawSideLetter(p, s, kind == Glyph::SelectAllA ? "A" : "B", colour);
        break;
    case Glyph::ClearSelectionA:
    case Glyph::ClearSelectionB:
        drawTickedLines(p, s, false);
        drawSideLetter(p, s, kind == Glyph::ClearSelectionA ? "A" : "B", colour);
        break;
    case Glyph::InvertSelection:
        drawTickBox(p, s, 0.06, 0.3, 0.36, true);
        drawTickBox(p, s, 0.58, 0.3, 0.36, false);
        // A two-headed arrow under the boxes: each takes the other's state.
        p.drawLine(QPointF(s * 0.2, s * 0.84), QPointF(s * 0.8, s * 0.84));
        p.drawLine(QPointF(s * 0.2, s * 0.84), QPointF(s * 0.3, s * 0.76));
        p.drawLine(QPointF(s * 0.8, s * 0.84), QPointF(s * 0.7, s * 0.76));
        break;
    case Glyph::FilterA:
    case Glyph::FilterB:
    case Glyph::FilterBoth:
    case Glyph::FilterCompare:
        drawFunnel(p, s);
        // The last choice, "C", stands for FilterCompare, the one kind left of the four. "AB" has
        // two letters and so takes the smaller font in drawSideLetter.
        drawSideLetter(p, s,
                       kind == Glyph::FilterA      ? "A"
                       : kind == Glyph::FilterB    ? "B"
                       : kind == Glyph::FilterBoth ? "AB"
                                                   : "C",
                       colour);
        break;
    case Glyph::FilterClear:
        drawFunnel(p, s);
        // The funnel must be drawn before the pen turns red. The cross fills the area from 0.6 to
        // 0.9 across and 0.55 to 0.85 down, where the other filter pictures have their letter.
        p.setPen(QPen(QColor(0xD9, 0x30, 0x25), qMax(1.5, s / 10.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.6, s * 0.55), QPointF(s * 0.9, s * 0.85));
        p.drawLine(QPointF(s * 0.9, s * 0.55), QPointF(s * 0.6, s * 0.85));
        break;
    }
    return pm;
}

// Adds count pictures in index order, so in a list that starts empty the position of a picture
// equals its key in special. Indexes without an entry still get a picture, a dot in a paler
// colour, because leaving them out would shift the ones that follow. A key of count or more is not
// drawn. list.size() serves as the edge of a picture in pixels, not as a number of entries.
void fillImageList(kv::ui::ImageList &list, int count, const QHash<int, Glyph> &special, const QColor &colour)
{
    for (int i = 0; i < count; ++i)
        list.add(
            drawGlyph(special.value(i, Glyph::Dot), list.size(), special.contains(i) ? colour : colour.lighter(140)));
}

} // namespace

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid. A name is both the key under which the picture is stored and the recipe for drawing
// it, so renaming one can change its colour, glyph, marks and size.
const QStringList &TForm7::pictureNames()
{
    // The adjacent literals join into one string that is split at single spaces. Each piece but
    // the last must therefore end in one space: without it two names would merge, and a second
    // space would add an empty name.
    static const QStringList names =
        QStringLiteral(
            "48_CategoryTitleorHeading.png 48_TextTitle.png 120_TextTitleUGreen.png 48_Heading2.png "
            "120_Heading2_U_Green.png 48_CategoryPosition.png 48_TextPosition2.png "
            "120_TextPosition2Arrows_Up_Green.png 48_TextLines.png 120_TextLinesTopLineGreen.png "
            "48_ParagraphPosition.png 120_ParagraphPosition_TopGreen.png 48_SentencePosition.png "
            "120_SentencePositionLeftGreen.png 48_ThemeRhemePlain.png 120_ThemeRhemePlain_Leaf_Green.png "
            "Quotations_48.png Quotations_72.png 48_CategoryComplexityModalityVoicePolarity.png ComplexityV3_48.png "
            "ComplexityV3SimpleOnly_72.png 48_Modals.png 120_Modals_Heart_Green_Key_Green_Obligation_Green.png "
            "48_Voice2_all_white.png 120_Voice2_activegreen.png 48_XforNot2.png 120_XforNot2_YesGreen.png "
            "GrammarCategory_48.png PartOfSpeech2_48.png PartOfSpeech2_72.png Determiner_48.png "
            "DeterminerDefiniteOnly_72.png 48_Preposition2.png 120_Preposition2OKGreen.png Meaning5_48.png "
            "Meaning5VeryCloudy_72.png 48_Repetition.png 120_RepetitionLinkGreen.png showtable_48.png "
            "48_TextTitleUGreen.png 48_TextTitle_Block_Green.png 48_Heading2_U_Green.png "
            "48_Heading2FollowsHeadingGreen.png 48_Heading2_noheadingnofollow.png 48_TextPosition2Arrows_Up_Green.png "
            "48_TextPosition2Arrows_Down_Green.png 48_TextPosition2Arrows_Up_Orange_Down_Orange.png "
            "48_TextLinesTopLineGreen.png 48_TextLinesBottomLineGreen.png TextLinesBothOrange_48.png "
            "48_ParagraphPosition_TopGreen.png 48_ParagraphPosition_Bottom_Green.png "
            "48_ParagraphPosition_Top_Orange_Bottom_Orange.png 48_SentencePositionLeftGreen.png "
            "48_SentencePositionRightGreen.png 48_SentencePositionLeftOrangeRightOrange.png "
            "48_ThemeRhemePlain_Leaf_Green.png 48_ThemeRhemePlain_Picture_Green.png Quotations3InQuotes_48.png "
            "Quotations3BeforeQuotes_48.png Quotations3AfterQuotes_48.png Quotations3BetweenQuotes_48.png "
            "Quotations3NoQuotes_48.png ComplexityV3SimpleOnly_48.png ComplexityV3ProjectingOnly_48.png "
            "ComplexityV3ComplexOnly_48.png 48_Modals_Heart_Green.png 48_Modals_Key_Green.png "
            "48_Modals_obligation_green.png 48_Modals_Heart_Orange_Key_Orange_Obligation_Orange.png "
            "48_Voice2_activegreen.png 48_Voice2_passivegreen.png 48_Voice2_begreen.png 48_Voice2_havegreen.png "
            "48_XforNot2_YesGreen.png 48_XforNot2_NoGreen.png PartOfSpeech2n_48.png PartOfSpeech2_NN_48.png "
            "PartOfSpeech2pn_48.png PartOfSpeech2number_48.png PartOfSpeech2adj_48.png PartOfSpeech2v_48.png "
            "PartOfSpeech2av_48.png PartOfSpeech2Unknown_48.png DeterminerDefiniteOnly_48.png "
            "DeterminerPossessive_48.png DeterminerIndefinite_48.png DeterminerNone_48.png 48_Preposition2OKGreen.png "
            "48_Preposition2OKOrange.png Meaning5VerySunny_48.png Meaning5Sunny_48.png Meaning5VeryCloudy_48.png "
            "Meaning5Cloudy_48.png 48_RepetitionLinkGreen.png 48_RepetitionWebGreen.png ConnectHomeNetwork_256.png "
            "ShowCorpusFreq2_48.png "
            // The dock's pictures of each page's combinations of evidence.
            "120_Heading2FollowsHeadingGreen.png 120_Heading2FollowsHeadingGreen_U_Green.png "
            "120_Modals_Heart_Green.png 120_Modals_Heart_Green_Key_Green.png "
            "120_Modals_Heart_Green_Obligation_Green.png 120_Modals_Key_Green.png "
            "120_Modals_Key_Green_Obligation_Green.png 120_Modals_obligation_green.png "
            "120_ParagraphPosition_Bottom_Green.png 120_ParagraphPosition_Top_Green_Bottom_Green.png "
            "120_Preposition2OKOrange.png 120_RepetitionLinkGreenWebGreen.png 120_RepetitionWebGreen.png "
            "120_SentencePositionLeftGreenRightGreen.png 120_SentencePositionRightGreen.png "
            "120_TextLinesBottomLineGreen.png 120_TextLinesTopLineGreenBottomLineGreen.png "
            "120_TextPosition2Arrows_Down_Green.png 120_TextPosition2Arrows_Up_Green_Down_Green.png "
            "120_ThemeRhemePlain_Picture_Green.png 120_Voice2_activegreenbegreen.png "
            "120_Voice2_activegreenbegreenhavegreen.png 120_Voice2_activegreenhavegreen.png "
            "120_Voice2_activegreenpassivegreen.png 120_Voice2_activegreenpassivegreenbegreen.png "
            "120_Voice2_activegreenpassivegreenbegreenhavegreen.png "
            "120_Voice2_activegreenpassivegreenhavegreen.png 120_Voice2_begreen.png "
            "120_Voice2_begreenhavegreen.png 120_Voice2_havegreen.png 120_Voice2_passivegreen.png "
            "120_Voice2_passivegreenbegreen.png 120_Voice2_passivegreenbegreenhavegreen.png "
            "120_Voice2_passivegreenhavegreen.png 120_XforNot2_NoGreen.png "
            "ComplexityV3ComplexAndProjecting_72.png ComplexityV3ComplexOnly_72.png "
            "ComplexityV3ProjectingOnly_72.png DeterminerDefiniteAndIndefinite_72.png "
            "DeterminerDefinitePossessiveIndefinite_72.png DeterminerDefinitePossessive_72.png "
            "DeterminerIndefinite_72.png DeterminerPossessiveIndefinite_72.png DeterminerPossessive_72.png "
            "Meaning5CloudyVerySunny_72.png Meaning5Cloudy_72.png Meaning5Sunny_72.png "
            "Meaning5VeryCloudyandSunny_72.png Meaning5VeryCloudyandVerySunny_72.png Meaning5VerySunny_72.png "
            "PartOfSpeech2_NN_72.png PartOfSpeech2adj_72.png PartOfSpeech2av_72.png PartOfSpeech2n_72.png "
            "PartOfSpeech2number_72.png PartOfSpeech2pn_72.png PartOfSpeech2v_72.png "
            "Quotations3AfterQuotes_72.png Quotations3BeforeQuotes_72.png Quotations3BetweenQuotes_72.png "
            "Quotations3InQuotes_72.png")
            .split(u' ');
    return names;
}

// Draws the program's own icon from fractions of the size. programFileIcon also uses it, both as
// the picture on its page and as the answer for an index it does not know.
QPixmap TForm7::programIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
    g.setColorAt(1, QColor(0x1B, 0x3F, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    // Concordance lines with the node word lined up in the middle.
    p.setBrush(QColor(255, 255, 255, 170));
    for (int i = 0; i < 5; ++i) {
        // The rows start at 0.20, 0.33, 0.46, 0.59 and 0.72 of the height.
        const qreal y = s * (0.2 + i * 0.13);
        // The left edge steps through 0.12, 0.17 and 0.22, and the width below shrinks by the same
        // amount. The bars therefore all end at 0.44, just short of the middle column at 0.45. The
        // right-hand bars start together at 0.6 and alternate between 0.26 and 0.20 in width.
        const qreal left = s * (0.12 + (i % 3) * 0.05);
        p.drawRoundedRect(QRectF(left, y, s * 0.32 - (left - s * 0.12), s * 0.05), s * 0.02, s * 0.02);
        p.drawRoundedRect(QRectF(s * 0.6, y, s * (0.26 - (i % 2) * 0.06), s * 0.05), s * 0.02, s * 0.02);
    }
    p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    // Reaching from 0.18 to 0.82, the column spans all five rows, the last of which ends at 0.77.
    p.drawRoundedRect(QRectF(s * 0.45, s * 0.18, s * 0.12, s * 0.64), s * 0.03, s * 0.03);
    return pm;
}

// Indexes 1 to 3 choose a label from marks; any other value gives the plain program icon. A new
// label needs both an entry in the array and a higher upper bound here, since marks is read at
// index - 1.
QPixmap TForm7::programFileIcon(int index, int size)
{
    static const char *const marks[] = {"LIST", "CONF", "DIY"};
    if (index < 1 || index > 3)
        return programIcon(size);
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A page with a folded corner, the program's icon on it and the file's kind below.
    QPainterPath page;
    // The outline leaves out the upper right corner by running diagonally from (0.64, 0.04) to
    // (0.84, 0.24). The grey triangle drawn later shares that edge and looks like the fold.
    page.moveTo(s * 0.16, s * 0.04);
    page.lineTo(s * 0.64, s * 0.04);
    page.lineTo(s * 0.84, s * 0.24);
    page.lineTo(s * 0.84, s * 0.96);
    page.lineTo(s * 0.16, s * 0.96);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x8A, 0x96, 0xA3), qMax(1.0, s / 64)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xDD, 0xE3, 0xEA));
    p.drawPolygon(QPolygonF({QPointF(s * 0.64, s * 0.04), QPointF(s * 0.64, s * 0.24), QPointF(s * 0.84, s * 0.24)}));
    // The icon is drawn at the full size and then scaled into a square of 0.44 of it, so at 256
    // pixels it covers about 113.
    p.drawPixmap(QRectF(s * 0.28, s * 0.26, s * 0.44, s * 0.44), programIcon(size), QRectF(0, 0, size, size));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Below 43 pixels the label would come out smaller than 6 pixels, so 6 is the least: at size
    // 32 the product is 4.48.
    f.setPixelSize(qMax(6, int(s * 0.14)));
    p.setFont(f);
    p.setPen(QColor(0x1B, 0x3F, 0x7A));
    p.drawText(QRectF(s * 0.16, s * 0.72, s * 0.68, s * 0.2), Qt::AlignCenter, QString::fromLatin1(marks[index - 1]));
    return pm;
}

TForm7::TForm7(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Form7"));
    // Set before the rest of the constructor runs, so code called from here on already finds the
    // form through Form7, though not yet filled. A second instance would take the pointer over.
    Form7 = this;
    // The desktop shows the program's files with these icons.
    kv::system::setProgramIcons([](int index) { return programFileIcon(index).toImage(); });
    for (const QString &name : pictureNames()) {
        // The size comes from the name, first match first, with 48 as the default:
        // "120_TextTitleUGreen.png" is 120, "Quotations_72.png" is 72 and
        // "ConnectHomeNetwork_256.png" is 256. Pictures of 72 or more are also the ones for which
        // drawPicture looks for marks.
        const int size = name.startsWith(QLatin1String("120_")) ? 120
                         : name.contains(QLatin1String("_72"))  ? 72
                         : name.contains(QLatin1String("_256")) ? 256
                                                                : 48;
        GDIPPictureContainer1.add(name, drawPicture(name, size));
    }
    const QColor blue(0x2F, 0x6D, 0xB5);
    // The numbers are positions that users of the list rely on, so an entry may be added in a gap
    // but not moved. Here 8 and 35 to 39, among others, come out as pale dots.
    fillImageList(GeneralMessageIconImageList1, 40,
                  {{7, Glyph::Search},
                   {9, Glyph::Options},
                   {10, Glyph::Globe},
                   {11, Glyph::GlobeAlert},
                   {12, Glyph::Info},
                   {17, Glyph::LinesPlus},
                   {18, Glyph::Cards},
                   {19, Glyph::Lines},
                   {30, Glyph::Bars},
                   {31, Glyph::Graph},
                   {32, Glyph::Cloud},
                   {33, Glyph::Tag},
                   {34, Glyph::Links}},
                  blue);
    // The shared right-click menu's items and buttons, and the tips' right-click pictures.
    fillImageList(RightClickImageList1, 30,
                  {{0, Glyph::Copy},     {1, Glyph::Copy},   {3, Glyph::Save},       {4, Glyph::Save},
                   {5, Glyph::Sheet},    {6, Glyph::Save},   {7, Glyph::Picture},    {9, Glyph::Copy},
                   {10, Glyph::SendA},   {11, Glyph::SendB}, {12, Glyph::SendLabel}, {13, Glyph::SendCompare},
                   {14, Glyph::Search},  {15, Glyph::Info},  {16, Glyph::Lines},     {17, Glyph::Tag},
                   {18, Glyph::Search},  {19, Glyph::Info},  {21, Glyph::Paste},     {27, Glyph::Family},
                   {28, Glyph::Columns}, {29, Glyph::Links}},
                  blue);
    // The line filter menu's pictures, at the indexes its items name.
    fillImageList(Size32ImageList1, 26,
                  {{0, Glyph::FilterBoth},
                   {1, Glyph::FilterClear},
                   {2, Glyph::FilterCompare},
                   {4, Glyph::InvertSelection},
                   {5, Glyph::CheckboxesShow},
                   {6, Glyph::CheckboxesHide},
                   {8, Glyph::Search},
                   {16, Glyph::FilterA},
                   {17, Glyph::FilterB},
                   {18, Glyph::SelectAllA},
                   {19, Glyph::SelectAllB},
                   {24, Glyph::ClearSelectionA},
                   {25, Glyph::ClearSelectionB}},
                  blue);

    LifeRingSearchTabAdvSmoothListBox3 = kv::shell::searchtabhelp();
    MainTabPagerAdvSmoothListBox = kv::shell::resultpagehelp();
    LifeRingOptionsAdvSmoothListBox2 = kv::shell::optionshelp();
    LifeRingPrimingTabAdvSmoothListBox1 = kv::shell::primingshelp();

    DefaultCollocationFont = kv::ui::tahoma(40);
    DefaultSmallCloudFont = kv::ui::tahoma(21);
    DefaultChartFont = kv::ui::tahoma(11);

    // These widgets are created without a Qt parent and belong to their smart pointers. If one is
    // placed in a parent, it has to leave it before that parent is deleted, or both would delete
    // it.
    FontSizeHelper = std::make_unique<QLabel>(QStringLiteral("Wg"));
    FontSizeHelper->setObjectName(QStringLiteral("FontSizeHelper"));
    CopyTextMemo1 = std::make_unique<QPlainTextEdit>();
    CopyTextMemo1->setObjectName(QStringLiteral("CopyTextMemo1"));
    CopyTextMemo1->setReadOnly(true);
    CopyTextMemo1->setFixedSize(274, 114);
    CopyTextMemo1->setFont(kv::ui::tahoma(12));
    CopyTextMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This has to follow setReadOnly, which replaces the interaction flags itself. The text can
    // then be selected by mouse and keyboard but not edited.
    CopyTextMemo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    {
        // The selection stays visible when the memo does not have the focus.
        QPalette p = CopyTextMemo1->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
        // palette() returned a copy, so the changed colours take effect only when it is handed
        // back.
        CopyTextMemo1->setPalette(p);
    }
    Expandselectionbutton = std::make_unique<QToolButton>();
    Expandselectionbutton->setObjectName(QStringLiteral("Expandselectionbutton"));
    Expandselectionbutton->setText(QStringLiteral("+"));
    Expandselectionbutton->setToolTip(QStringLiteral("Expand selection"));
    // Passing this as the context object ends the connection when the form is destroyed, so the
    // lambda cannot run with a dangling pointer.
    connect(Expandselectionbutton.get(), &QToolButton::clicked, this,
            kv::system::guard("ExpandselectionbuttonClick", [this] { ExpandselectionbuttonClick(); }));
}

void TForm7::setmemotext(const QString &text)
{
    CopyTextMemo1->setPlainText(text);
    // Replacing the text drops any selection, so selecting has to come second. The whole new text
    // is then marked and ready to copy.
    CopyTextMemo1->selectAll();
}

// Switches the memo between two texts. With tag 0 the short text is showing and a click expands
// it; with tag 1 a click brings the short one back. If "node" is showing and memo1expandedtext is
// "the node here", the first click shows the longer text with "-" on the button, and the second
// shows "node" with "+". A click changes nothing when the text to switch to is empty.
void TForm7::ExpandselectionbuttonClick()
{
    if (CopyTextMemo1Tag == 0 && !memo1expandedtext.isEmpty()) {
        Expandselectionbutton->setText(QStringLiteral("-"));
        // The short text is read from the memo itself and must be saved before setmemotext
        // overwrites it, as the way back depends on it.
        closeduptext = CopyTextMemo1->toPlainText();
        CopyTextMemo1Tag = 1;
        setmemotext(memo1expandedtext);
    } else if (CopyTextMemo1Tag == 1 && !closeduptext.isEmpty()) {
        Expandselectionbutton->setText(QStringLiteral("+"));
        CopyTextMemo1Tag = 0;
        setmemotext(closeduptext);
    }
}

TForm7::~TForm7()
{
    // The check matters if another TForm7 has taken over the pointer: destroying the older form
    // must not clear the entry of the newer one.
    if (Form7 == this)
        Form7 = nullptr;
}
