/*
 * Turns a right-click on some kind of control into plain values: which menu items and buttons are
 * on, which texts the copy memo holds, and which file name a save command proposes. A press goes
 * through popupswitches, whose switches and memo tag have the shape that setuppopupmenuitems takes
 * together with the page context. Search boxes skip that path and get their state from
 * searchboxpopupmenu, which carries two items over from the previous menu. The functions keep no
 * state between calls, so whatever must survive from one menu to the next is passed in. The paste
 * and send helpers at the end are independent string functions.
 */
#include "popupmenurules.h"

#include "suggestiontext.h"
#include "ui/minihtmltext.h"

namespace kv::shell {

namespace {

// An invisible character that can stand inside the full contexts, where kwiccelltexts cuts to a
// single sentence. QChar::isSpace() does not count it as a blank, so isedgeblank has to test for
// it by itself.
const QChar kSentenceMark(0x200B);

bool isbreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Blank, no-break space or zero-width space: what a card or a cell may carry at its ends.
bool isedgeblank(QChar c)
{
    return c.isSpace() || c == kSentenceMark || c == QChar(0xFEFF);
}

} // namespace

// Every item and button starts off, and the switches only turn entries on. The families and paste
// buttons are not touched here, so they stay disabled without an image; searchboxpopupmenu is
// where they are filled.
PopupMenuState setuppopupmenuitems(const PopupSwitches &s, int memotag, const PopupContext &context)
{
    PopupMenuState m;
    auto &items = m.items;
    items[piMemo] = s.text;
    // Only tag 0 offers the expand item. The -1 that popupswitches uses for "leave the Tag" would
    // hide it just as 1 does, so pass the memo's effective tag.
    items[piExpand] = s.text && memotag == 0;
    items[piCopyText] = s.text;
    // Runs over items 4 to 8, including 6, which has no enumerator. It relies on these numbers
    // staying contiguous in PopupItem.
    for (int i = piCopyMetaObject; i <= piSavePicture; ++i)
        items[i] = s.picture;
    items[piSaveSheet] = s.sheet;
    items[piSaveAllMetaObjects] = items[piSaveAllPictures] = s.all;
    items[piColumns] = s.columns;
    items[piProbeCorpus] = s.probe;
    // Item 3 shows only when there is something on both sides of it: copy text before it and a
    // picture or sheet command after it. Item 9 follows the same idea for the "all" commands.
    items[3] = s.text && (s.picture || s.sheet);
    items[9] = (s.text || s.picture) && s.all;
    items[14] = items[piProbeCorpus];
    items[piShowInfo] = context.page == MainPage::Lines && context.lineinfo;
    items[piViewHistory] = !(context.llcalcshown || context.historypageshown || context.page == MainPage::CorpusInfo ||
                             context.page == MainPage::Options || context.page == MainPage::TextInfo);
    // Reads back items set just above, so it must come after both the history and the columns
    // assignments.
    items[16] = items[piViewHistory] || items[piColumns];

    m.buttons[pbCopy] = {s.text, s.text ? 9 : -1, {}};
    const bool send = s.text && s.send;
    // The image follows the button number: pbSendA (2) gives 10 and pbSendCompare (5) gives 13.
    // Reordering PopupButton would shift the pictures here and in searchboxpopupmenu.
    for (int b = pbSendA; b <= pbSendCompare; ++b)
        m.buttons[b] = {send, send ? 10 + b - pbSendA : -1, {}};
    return m;
}

PopupMenuState searchboxpopupmenu(const PopupMenuState &last, bool diymultisearchbox, bool offline, bool searchbox)
{
    PopupMenuState m;
    m.items[piMemo] = m.items[piCopyText] = true;
    m.items[14] = last.items[14];
    m.items[16] = last.items[16];
    // The multi-search box wins when both flags are set. With neither flag the families button
    // keeps its default, disabled and without an image.
    if (diymultisearchbox)
        m.buttons[pbFamilies] = {!offline, 27, QStringLiteral("Families")};
    else if (searchbox)
        m.buttons[pbFamilies] = {true, 23, {}};
    // Gives the same images as setuppopupmenuitems, 9 for copy up to 13 for compare, but enables
    // the buttons whether or not any text is selected.
    for (int b = pbCopy; b <= pbSendCompare; ++b)
        m.buttons[b] = {true, 9 + b - pbCopy, {}};
    m.buttons[pbPaste] = {true, 21, {}};
    return m;
}

// Each row fills PopupSwitches by position, so a new or moved field there silently changes the
// meaning of every row. The second value is the memo tag: 0 offers a longer text, 1 does not, -1
// leaves it alone.
PopupSwitchSet popupswitches(const PopupPress &p)
{
    // text, picture, sheet, all, send, columns, probe
    switch (p.kind) {
    case PopupKind::None:
        return {};
    case PopupKind::SuggestionList:
        return {{true, false, false, false, true, false, false}, p.longertext ? 0 : 1};
    case PopupKind::SmoothPanel:
    case PopupKind::Chart:
        return {{false, true, false, false, false, false, false}, -1};
    case PopupKind::Card:
        return {{true, true, false, true, true, false, false}, 0};
    case PopupKind::HtmlLabel:
        return {{true, true, false, false, true, false, false}, 1};
    case PopupKind::LineGridCards:
        return {{true, true, true, false, true, false, true}, 0};
    case PopupKind::LineGridCardsClosedB:
        return {{false, true, true, false, true, false, true}, 0};
    case PopupKind::DBGrid:
        // Column 0 of a line grid gets tag 1 because kwiccelltexts returns no longer text for the
        // citation; the other columns of a line grid get 0.
        return {{true, true, true, false, true, false, p.linegrid}, p.linegrid && p.column != 0 ? 0 : 1};
    case PopupKind::StringGridHeader:
        return {{false, true, true, false, false, false, false}, 1};
    case PopupKind::LLCalcGrid:
        return {{true, true, true, false, false, false, false}, 1};
    case PopupKind::StringGridTag99:
        return {{true, true, false, false, true, p.resulttable, false}, 1};
    case PopupKind::StringGrid:
        return {{true, true, true, false, true, p.resulttable, false}, 1};
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is left without a row.
    return {};
}

// The memo gets the short cell text and the longer text gets the full context. With sentenceonly
// the context is cut at the sentence mark, and when it holds no mark the whole context is returned
// instead.
MemoTexts kwiccelltexts(int column, const LineTexts &line, bool sentenceonly)
{
    switch (column) {
    case 0:
        return {line.citation, {}};
    case 1: {
        const qsizetype mark = line.leftfull.indexOf(kSentenceMark);
        // A mark at position 0 counts as found, hence >= 0. The text before the mark is dropped
        // and the mark itself stays at the front.
        if (sentenceonly && mark >= 0)
            return {line.leftkwic, kSentenceMark + line.leftfull.mid(mark + 1)};
        return {line.leftkwic, line.leftfull};
    }
    case 2: {
        // One blank each side of the node, however the contexts end.
        QString longer = line.node;
        // Works on copies with the blanks next to the node trimmed. Left "in the ", node "house"
        // and right " of" give "in the house of"; an empty or all-blank side adds neither text nor
        // blank.
        QString left = line.leftkwic, right = line.rightkwic;
        while (!left.isEmpty() && left.back().isSpace())
            left.chop(1);
        qsizetype from = 0;
        while (from < right.size() && right[from].isSpace())
            ++from;
        right = right.mid(from);
        if (!left.isEmpty())
            longer = left + u' ' + longer;
        if (!right.isEmpty())
            longer += u' ' + right;
        return {line.node, longer};
    }
    case 3: {
        const qsizetype mark = line.rightfull.indexOf(kSentenceMark);
        if (sentenceonly && mark >= 0)
            return {line.rightkwic, line.rightfull.left(mark + 1) + kSentenceMark};
        return {line.rightkwic, line.rightfull};
    }
    default:
        return {};
    }
}

MemoTexts suggestionlisttexts(const QStringList &captions, int indexundermouse)
{
    MemoTexts t;
    // Up to ten captions are joined, each ended by CR LF, the last one included. From eleven on
    // the longer text stays empty, which means none is on offer.
    if (captions.size() < 11)
        for (const QString &c : captions)
            t.longer += kv::search::stripfrequencysuffix(c) + QLatin1String("\r\n");
    if (!captions.isEmpty()) {
        // An index outside the list, such as -1, falls back to the first caption; the empty check
        // around it makes that fallback valid.
        const int at = indexundermouse >= 0 && indexundermouse < captions.size() ? indexundermouse : 0;
        t.memo = kv::search::stripfrequencysuffix(captions.at(at));
    }
    return t;
}

MemoTexts cardtexts(const QString &caption, const QString &cardminihtml)
{
    // The card's last <BR> is its bottom margin, not a line of text.
    QString text = kv::ui::miniHtmlToPlainText(cardminihtml);
    // Trims breaks only, so blanks and inner line breaks survive. A card of nothing but breaks
    // ends with from == to and yields an empty longer text.
    qsizetype from = 0, to = text.size();
    while (from < to && isbreak(text[from]))
        ++from;
    while (to > from && isbreak(text[to - 1]))
        --to;
    return {caption, text.mid(from, to - from)};
}

QString popupdefaultname(NamedControl control, const PopupNames &n)
{
    // a and b end inside an open parenthesis that each case must close: search "house" in corpus
    // "Fiction" becomes "house (Fiction" and then "house (Fiction) KWIC". The result is raw text;
    // safefilename is a separate step.
    const QString a = n.leftsearch + QStringLiteral(" (") + n.leftcorpus;
    const QString b = n.rightsearch + QStringLiteral(" (") + n.rightcorpus;
    const QString both = a + QStringLiteral(") AND ") + b;
    // The side argument already contains its corpus and open parenthesis, while the MI branch
    // builds its name from micol and so adds the corpus itself. An unlisted statistic gives an
    // empty name.
    auto collocations = [&n](const QString &side, const QString &micol, const QString &corpus) {
        const QString &s = n.collocationstatistic;
        if (s == u"Log-Likelihood")
            return side + QStringLiteral(") LL Collocations");
        if (s == u"Delta P")
            return side + QStringLiteral(") Delta P Collocations");
        if (s == u"Clusters")
            return side + QStringLiteral(") Clusters");
        if (s == u"MI3" || s == u"T-Score" || s == u"Dice")
            return micol + QStringLiteral(" (") + corpus + QStringLiteral(") MI Collocations");
        return QString();
    };
    switch (control) {
    case NamedControl::Other:
        return {};
    case NamedControl::SmoothPanel:
        return n.panelcaption;
    case NamedControl::GraphsChart:
        // With dual mode hidden only the left side is named; otherwise both searches appear,
        // joined by AND. PrimingGrid makes the same choice.
        return (n.hidedualmode ? a : both) + QStringLiteral(") ") + n.featurecaption + QStringLiteral(" priming chart");
    case NamedControl::CorpusChart:
        return n.corpusname;
    case NamedControl::CompareCorpusChart:
        return n.comparecorpusname;
    case NamedControl::FrequencyChartA:
        return a + QStringLiteral(")  Frequency Chart");
    case NamedControl::FrequencyChartB:
        return b + QStringLiteral(")  Frequency Chart");
    case NamedControl::CardA:
        return a + QStringLiteral(") Cards");
    case NamedControl::CardB:
        return b + QStringLiteral(") Cards");
    case NamedControl::TextDetails:
        return n.cardtextid + QStringLiteral(" (") + n.carddb + QStringLiteral(") Text Details");
    case NamedControl::LinesA:
        return a + QStringLiteral(") KWIC");
    case NamedControl::LinesB:
        return b + QStringLiteral(") KWIC");
    case NamedControl::History:
        return QStringLiteral("Search History List");
    case NamedControl::Metadata:
        return n.cardtextid + QStringLiteral(" (") + n.carddb + QStringLiteral(") Metadata");
    case NamedControl::DIYWordList:
        return n.diywordsopen ? n.diycorpusname + QStringLiteral(" DIY Wordlist") : QString();
    case NamedControl::CorpusTextList:
        return n.textlistopen ? n.textlistcorpus + QStringLiteral(" Text List") : QString();
    case NamedControl::PrimingGrid:
        return (n.hidedualmode ? a : both) + QStringLiteral(") Priming Summary");
    case NamedControl::CollocationsA:
        return collocations(a, n.leftmicol, n.leftcorpus);
    case NamedControl::CollocationsB:
        return collocations(b, n.rightmicol, n.rightcorpus);
    case NamedControl::AssociatesA:
        return a + QStringLiteral(") Associates");
    case NamedControl::AssociatesB:
        return b + QStringLiteral(") Associates");
    case NamedControl::LabelsA:
        return a + QStringLiteral(") Key Labels");
    case NamedControl::LabelsB:
        return b + QStringLiteral(") Key Labels");
    case NamedControl::FrequencyA:
        return a + QStringLiteral(") Frequency");
    case NamedControl::FrequencyB:
        return b + QStringLiteral(") Frequency");
    case NamedControl::ResultTable:
        return n.pagehint;
    }
    return {};
}

QString safefilename(const QString &name)
{
    QString out = name;
    // Replaces characters one for one. NUL is tested apart because a view made from a literal ends
    // at its first NUL. Dots go too, so "a.b" becomes "a b", and an extension must be added after
    // this step, not before.
    for (QChar &c : out)
        if (c == QChar(0) || QStringView(u"<>:\"/\\|?*.").contains(c))
            c = u' ';
    return out;
}

bool ismultiline(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Collects characters until a break and then stores the line, so empty lines in the middle are
// kept: "a\r\n\r\nb\n" gives "a", "" and "b". Empty text gives an empty list.
QStringList pastelines(const QString &text)
{
    QStringList lines;
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!isbreak(c)) {
            line += c;
            continue;
        }
        // Steps over the LF of a CR LF pair; without this the pair would count as two breaks and
        // add an empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        lines << line;
        line.clear();
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Two breaks in a row leave two blanks inside the result, since only the ends are trimmed.
QString pasteasoneline(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!isbreak(c)) {
            out += c;
            continue;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        out += u' ';
    }
    return out.trimmed();
}

// Blanks inside the selection are kept. A selection made only of edge blanks comes out empty, as
// the second loop stops at from.
QString sendtoboxtext(const QString &selection)
{
    qsizetype from = 0, to = selection.size();
    while (from < to && isedgeblank(selection[from]))
        ++from;
    while (to > from && isedgeblank(selection[to - 1]))
        --to;
    return selection.mid(from, to - from);
}

} // namespace kv::shell
