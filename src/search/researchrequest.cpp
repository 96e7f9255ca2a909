/*
 * Turns the values of the research controls into request fields, display texts, parameter lines
 * and card filters, and turns the server's refusal codes into messages. The two request builders
 * choose the tool by the search state, then add the filters, the corpus and the line limit, and
 * pass on whether the user must be told about the limit. The two multiple-search displays write
 * their parameter lines in the same order, so a change to one needs the same change in the other.
 * The functions share no state beyond the line-break constant.
 */
#include "researchrequest.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kv::search {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

void appendnumber(QString &field, int n)
{
    // The comma goes in front of every number but the first, so a list never starts or ends with
    // one: 4 and then 9 give "4,9".
    if (!field.isEmpty())
        field += u',';
    field += QString::number(n);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString orderline(bool ordered, bool nogaps)
{
    // Gaps count only in an ordered search: unordered gives 0 whatever nogaps says, ordered gives
    // 1, and ordered without gaps gives 2.
    return !ordered ? QStringLiteral("0") : nogaps ? QStringLiteral("2") : QStringLiteral("1");
}

} // namespace

QString blankstolines(const QString &text)
{
    QString out = text;
    // Blanks are replaced one for one, so two in a row leave an empty line between the words.
    return out.replace(u' ', kCRLF);
}

QString researchinstructions(bool screenoutduplicates)
{
    QString text = QStringLiteral("r:5");
    if (!screenoutduplicates)
        text += QStringLiteral("\n\rincdup:y");
    return text;
}

ResearchLaunch<QString> researchlinelimit(int limitsetting, const QString &corpusstatus)
{
    // This test comes first, so a "Special" corpus at the setting of 200 raises no message: the
    // user loses nothing there.
    if (limitsetting == 200)
        return {};
    // The word may stand anywhere in the status, but its case must match.
    if (corpusstatus.contains(QLatin1String("Special")))
        return {{}, true};
    return {QStringLiteral("l:") + QString::number(limitsetting), false};
}

void setmultisearchboxes(MultiSearchFields &f, const std::array<QString, 5> &boxes, int node)
{
    // The clamp makes sure that exactly one box is the node. The other four then fill the four
    // pointers below and next cannot run past them. With node 3, boxes 1, 2, 4 and 5 go to
    // thecol1s to thecol4s.
    const int n = qBound(1, node, 5);
    QString *others[] = {&f.thecol1s, &f.thecol2s, &f.thecol3s, &f.thecol4s};
    int next = 0;
    for (int i = 1; i <= 5; ++i) {
        const QString text = blankstolines(boxes[size_t(i - 1)]);
        if (i == n)
            f.thenodes = text;
        else
            *others[next++] = text;
    }
}

void setlabelfilters(MultiSearchFields &f, const QList<FilterItem> &labels)
{
    for (const FilterItem &item : labels) {
        if (!item.checked)
            continue;
        switch (item.category) {
        case 0:
            // Category labels have negative tags and the request wants them positive: -12 is sent
            // as 12.
            appendnumber(f.catids, -item.tag);
            break;
        case 1:
            appendnumber(f.textmetaids, item.tag);
            break;
        case 2:
            appendnumber(f.sectionmetaids, item.tag);
            break;
        case 3:
            appendnumber(f.authormetaids, item.tag);
            break;
        case 4:
            appendnumber(f.sectionauthormetaids, item.tag);
            break;
        case 5:
            appendnumber(f.neighbourhoodids, item.tag);
            break;
        default:
            break;
        }
    }
}

QString primingfilterids(const QList<FilterItem> &primings)
{
    // This also holds for an empty list, so a page without priming items sends no filter.
    if (std::all_of(primings.begin(), primings.end(), [](const FilterItem &i) { return i.checked; }))
        return {};
    QStringList lines;
    for (qsizetype start = 0; start < primings.size();) {
        qsizetype end = start;
        // A group is a run of neighbouring items with the same category, so the items of a group
        // must stand together in the list. The first comparison is of an item with itself, so each
        // round moves on by at least one item.
        while (end < primings.size() && primings[end].category == primings[start].category)
            ++end;
        QString ticked, untickedcomplements;
        bool wholegroup = false, anyunticked = false;
        for (qsizetype i = start; i < end; ++i) {
            const FilterItem &item = primings[i];
            if (item.checked) {
                // Tags 1 to 511 are sent as they are. Any other ticked tag only marks the group as
                // wholegroup, which lets the complements of its unticked items in below.
                if (item.tag >= 1 && item.tag <= 511)
                    appendnumber(ticked, item.tag);
                else
                    wholegroup = true;
            } else {
                anyunticked = true;
                // An unticked tag above 256 is kept as its complement, so 300 becomes 44. Unticked
                // tags up to 256 add nothing.
                if (item.tag > 256)
                    appendnumber(untickedcomplements, item.tag - 256);
            }
        }
        // With 0 and 5 ticked and 300 unticked, ticked holds "5" and the complements hold "44", so
        // the line becomes "5,44".
        if (wholegroup && !untickedcomplements.isEmpty())
            ticked += (ticked.isEmpty() ? QString() : QStringLiteral(",")) + untickedcomplements;
        // A fully ticked group restricts nothing and gets no line. A group that collected no
        // number gets none either, so the result holds no empty lines.
        if (anyunticked && !ticked.isEmpty())
            lines << ticked;
        start = end;
    }
    return lines.join(kCRLF);
}

ResearchLaunch<MultiSearchFields> multisearchfields(TLastSearchMode state, const MultiSearchControls &c,
                                                    const ResearchSettings &s)
{
    ResearchLaunch<MultiSearchFields> launch;
    MultiSearchFields &f = launch.fields;
    f.concinstructions = researchinstructions(s.screenoutduplicates);
    // Every state not named here keeps the defaults of the fields, which ask for lines.
    if (state == lsmResearchToolsMultiSearchFrequencies53) {
        f.getjustfrequencies = 1;
        f.thetooltype = 4;
        f.thetooldisplay = QStringLiteral("Frequencies for Multiple Search patterns");
    } else if (state == lsmResearchToolsMultiSearchPlots) {
        f.getjustfrequencies = 5;
        f.thetooltype = 20;
        f.thetooldisplay = QStringLiteral("Plots for Multiple Search patterns");
    }
    // The DIY search sends no families, category filters or exclusions, even when the controls
    // passed in hold some.
    const bool diy = state == lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go;
    // The same clamp as in setmultisearchboxes, so this number always names the box whose text
    // becomes thenodes.
    f.nodeiswordno = quint8(qBound(1, c.node, 5));
    f.getfamilies = !diy && c.families;
    f.overrideoptimization = c.optimizeenabled;
    if (!diy) {
        if (c.filter == MultiSearchFilter::SingleCategory) {
            // Without an id catids stays empty and the request carries no category.
            if (c.categoryid)
                f.catids = QString::number(*c.categoryid);
        } else if (c.filter == MultiSearchFilter::Advanced) {
            setlabelfilters(f, c.labels);
            f.primingfilterids = primingfilterids(c.primings);
        }
        f.theexclusions = blankstolines(c.exclusions);
    }
    f.thedb = QStringLiteral("db:") + s.corpusschema;
    setmultisearchboxes(f, c.boxes, c.node);
    const ResearchLaunch<QString> limit = researchlinelimit(s.limitsetting, s.corpusstatus);
    f.thelimitforconcs = limit.fields;
    launch.tellspecial = limit.tellspecial;
    f.usewildcards = c.wildcards;
    f.isorderedlist = c.ordered;
    f.nogapsallowed = c.nogaps;
    return launch;
}

ResearchLaunch<WordlistFields> wordlistfields(TLastSearchMode state, const WordlistControls &c,
                                              const ResearchSettings &s)
{
    ResearchLaunch<WordlistFields> launch;
    WordlistFields &f = launch.fields;
    f.concinstructions = researchinstructions(s.screenoutduplicates);
    switch (state) {
    case lsmResearchToolsWordlistFrequenciesAllGo59:
        f.getjustfrequencies = 2;
        f.wordlistid = 0;
        f.thetooltype = 11;
        f.thetooldisplay = QStringLiteral("Frequencies for all wordlists");
        break;
    case lsmResearchToolsWordlistFrequenciesforCorpusOneGo577:
        f.wordlistid = -1;
        f.getjustfrequencies = 1;
        f.thetooltype = 8;
        f.thetooldisplay = QStringLiteral("Frequencies for ") + s.corpusdisplayname;
        // In this state catids carries the minimum instead of categories, which is why the
        // category step after the switch leaves this state out.
        f.catids = c.minimumticked ? c.minimumtext : QString();
        // Replaces the duplicates instruction set above. The position is rounded up to a whole
        // number, so 1999.2 is sent as "2000"; unticked, the field is empty.
        f.concinstructions =
            c.limitticked ? QString::number(static_cast<qint64>(std::ceil(c.limitposition))) : QString();
        break;
    case lsmResearchToolsWordlistFrequenciesOneGo57:
        f.wordlistid = c.listid;
        f.getjustfrequencies = 1;
        f.thetooldisplay = QStringLiteral("Frequencies for ") + c.listname;
        // -1 is the corpus's own word list, which has tool type 8 here as in the corpus state
        // above.
        f.thetooltype = c.listid == -1 ? 8 : 5;
        break;
    case lsmResearchToolsWordlistPlotsGo:
        f.wordlistid = c.listid;
        f.getjustfrequencies = 5;
        f.thetooldisplay = QStringLiteral("Plots for ") + c.listname;
        f.thetooltype = 20;
        break;
    default: // lines, side A or B
        f.wordlistid = c.listid;
        break;
    }
    // The tick and the id are both needed, since the box can be ticked while its caption matches
    // no category.
    if (state != lsmResearchToolsWordlistFrequenciesforCorpusOneGo577 && c.categoryticked && c.categoryid)
        f.catids = QString::number(*c.categoryid);
    f.thedb = QStringLiteral("db:") + s.corpusschema;
    // Frequencies and plots fetch no lines, so no limit and no word about one.
    if (f.getjustfrequencies == 0) {
        const ResearchLaunch<QString> limit = researchlinelimit(s.limitsetting, s.corpusstatus);
        f.thelimitforconcs = limit.fields;
        launch.tellspecial = limit.tellspecial;
    }
    return launch;
}

std::optional<int> categoryboxid(const QString &caption, const QStringList &categories, std::optional<int> currentid)
{
    // The caption must equal a category exactly, case included. currentid may itself be empty, so
    // a known caption does not guarantee an id.
    if (!categories.contains(caption))
        return std::nullopt;
    return currentid;
}

ResearchDisplay wordlistdisplay(const QString &displayname)
{
    return {QStringLiteral("Wordlist [") + displayname + u']', displayname};
}

ResearchDisplay multisearchdisplay(const MultiSearchControls &c)
{
    const QString family = c.families ? QStringLiteral("FAMILY:") : QString();
    // Box 1 is named even when it is empty, the others only when they have text. Boxes "big" and
    // "dog" with the exclusion "cat" give "Multisearch {big}+{dog}-{cat}". The family mark goes
    // before box texts, not before exclusions.
    QString display = QStringLiteral("Multisearch {") + family + c.boxes[0] + u'}';
    for (size_t i = 1; i < c.boxes.size(); ++i)
        if (!c.boxes[i].isEmpty())
            display += QStringLiteral("+{") + family + c.boxes[i] + u'}';
    if (!c.exclusions.isEmpty())
        display += QStringLiteral("-{") + c.exclusions + u'}';
    // Empty values keep their place in the list, so the order, node, exclusions, families and
    // wildcards entries always follow the five boxes.
    QStringList lines(c.boxes.begin(), c.boxes.end());
    lines << orderline(c.ordered, c.nogaps) << QString::number(c.node) << c.exclusions << flag(c.families)
          << flag(c.wildcards);
    return {display, lines.join(kCRLF)};
}

QString multisearchboxtext(const DIYMultiSearchBoxes &b, int n)
{
    // Keeps the index below within the array. As n starts at 1, a savedbox of 0 can never match
    // it.
    if (n < 1 || n > 5)
        return {};
    return b.savedbox == n ? b.savedwords : b.boxes[size_t(n - 1)];
}

DIYMultiSearchDisplay multisearchdisplaytext(const DIYMultiSearchBoxes &b, bool usephrases)
{
    // A saved list without a name or without words counts as absent; its box is then shown by its
    // typed text.
    const bool saved = !b.savedcaption.isEmpty() && !b.savedwords.isEmpty();
    DIYMultiSearchDisplay d;
    d.savedbox = saved ? b.savedbox : 0;
    const QString savedpart = QStringLiteral("[") + b.savedcaption + u']';
    d.text = d.savedbox == 1 ? QStringLiteral("Multisearch ") + savedpart
                             : QStringLiteral("Multisearch {") + b.boxes[0] + u'}';
    // savedbox is already set at this point, so the caller learns the list's box even if only box
    // 1 is named.
    if (usephrases)
        return d;
    for (int n = 2; n <= 5; ++n) {
        const QString &text = b.boxes[size_t(n - 1)];
        // The saved list wins over text typed in the same box. Box 1 "big" with the list "Colours"
        // in box 2 gives "Multisearch {big}+[Colours]".
        if (d.savedbox == n)
            d.text += QStringLiteral("+") + savedpart;
        else if (!text.isEmpty())
            d.text += QStringLiteral("+{") + text + u'}';
    }
    return d;
}

ResearchDisplay diymultisearchdisplay(const DIYMultiSearchBoxes &b, int node, bool wildcards, bool ordered, bool nogaps)
{
    const QString display = multisearchdisplaytext(b, false).text;
    QStringList lines;
    for (int n = 1; n <= 5; ++n)
        lines << multisearchboxtext(b, n);
    // The empty exclusions and the families "0" hold the places these values have in
    // multisearchdisplay. The node comes from the argument, not from b.node.
    lines << orderline(ordered, nogaps) << QString::number(node) << QString() << flag(false) << flag(wildcards);
    return {display, lines.join(kCRLF)};
}

CardFilters cardfilters(TLastSearchMode state, const MultiSearchControls &multi, bool wordlistcategoryticked,
                        std::optional<int> wordlistcategoryid)
{
    CardFilters f;
    switch (state) {
    case lsmHistoryTabMultiSearchSendtoLeftStep1Go54:
    case lsmHistoryTabMultiSearchSendToRightStep1Go83:
        if (multi.filter == MultiSearchFilter::SingleCategory) {
            // -1 stands for no category, the same as the default of the field.
            f.thecats = multi.categoryid.value_or(-1);
        } else if (multi.filter == MultiSearchFilter::Advanced) {
            // Labels are recorded when ticked, as lines that advancedfilterline can read back, but
            // primings when unticked. Every line ends in CR LF, the last one too.
            for (const FilterItem &item : multi.labels)
                if (item.checked)
                    f.theadvancedfilters +=
                        QString::number(item.tag) + u'|' + QString::number(item.category) + u'>' + item.caption + kCRLF;
            for (const FilterItem &item : multi.primings)
                if (!item.checked)
                    f.theprimingfilters += QString::number(item.tag) + kCRLF;
        }
        break;
    case lsmHistoryTabWordListSearchSendtoLeftStep1Go58:
    case lsmHistoryTabWordListSearchSendToRightStep1Go77:
    case lsmResearchToolsWordlistSearchLeftStep2Collected588:
    case lsmResearchToolsWordlistSearchRightStep2Collected777:
    case lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved:
        if (wordlistcategoryticked && wordlistcategoryid)
            f.thecats = *wordlistcategoryid;
        break;
    default: // 70, the DIY multiple search: no category, no filters
        break;
    }
    return f;
}

std::optional<FilterItem> advancedfilterline(const QString &line)
{
    // The search starts at position 1, so a line with nothing before its bar is refused.
    // "-12|0>Fiction" gives tag -12, category 0 and "Fiction". Only the first bar and the first
    // arrow after it divide the line, so the caption may hold more of either.
    const qsizetype bar = line.indexOf(u'|', 1);
    const qsizetype arrow = bar < 0 ? -1 : line.indexOf(u'>', bar + 1);
    if (arrow < 0)
        return std::nullopt;
    bool tagok = false, categoryok = false;
    // toInt also reports failure for a number too large for an int, so such a line is refused and
    // not read as 0.
    const int tag = line.left(bar).toInt(&tagok);
    const int category = line.mid(bar + 1, arrow - bar - 1).toInt(&categoryok);
    // Category labels carry negative Tags, so only the category id must not be negative.
    if (!tagok || !categoryok || category < 0)
        return std::nullopt;
    return FilterItem{line.mid(arrow + 1), tag, category, true};
}

QString boxlisttext(const QString &text, unsigned mask)
{
    QList<int> boxes;
    for (int bit = 0; bit < 6; ++bit)
        if (mask & (1u << bit))
            boxes << bit + 1;
    if (boxes.isEmpty())
        return {};
    if (boxes.size() == 1)
        return text + u' ' + QString::number(boxes.front());
    // The plural is made by adding "es", so text must end in a word such as "box". Mask 11 has
    // bits 0, 1 and 3 set and gives "boxes 1, 2 and 4".
    QString out = text + QStringLiteral("es ") + QString::number(boxes.front());
    for (qsizetype i = 1; i < boxes.size(); ++i)
        out += (i + 1 == boxes.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + QString::number(boxes[i]);
    return out;
}

std::optional<int> advisednodebox(int node, int advice)
{
    if (node < 1 || node > 5)
        return std::nullopt;
    // The other boxes are counted with the node box left out, so those before the node are one
    // position late. With node 4, advice 2, 3 and 4 point at boxes 1, 2 and 3, while 5 stays box
    // 5.
    return advice >= 2 && advice <= node ? advice - 1 : advice;
}

std::optional<MultiSearchReport> multisearchreport(int problemlists, int wildcardlists, int changenodeto, int node,
                                                   bool diy)
{
    MultiSearchReport r;
    // Each kind of refusal returns at once, so this order is the order of precedence and a report
    // never mixes two kinds.
    if (problemlists != 0) {
        r.kind = MultiSearchReport::NoMatch;
        if (diy) {
            r.text = boxlisttext(QStringLiteral("Reference corpus has no matches for box"), unsigned(problemlists));
        } else {
            r.text = QStringLiteral("At least one word in each box must exist in the corpus.");
            // Only the lowest five bits stand for boxes. The marks replace the box numbers that
            // the DIY text spells out, and markedboxes stays 0 for DIY.
            r.markedboxes = unsigned(problemlists) & 0x1fu;
        }
        return r;
    }
    if (wildcardlists != 0) {
        r.kind = MultiSearchReport::Wildcards;
        r.text = boxlisttext(diy ? QStringLiteral("Reference corpus had too many wildcard matches for box")
                                 : QStringLiteral("Too many wildcard matches for box"),
                             unsigned(wildcardlists));
        return r;
    }
    // Position 1 is the node itself, so advice of 1 means that nothing should change.
    if (changenodeto != 1) {
        r.kind = MultiSearchReport::Node;
        r.text = QStringLiteral("Shuffling of the node is recommended.");
        // For a node outside 1 to 5 this stays empty, and the report carries its text without a
        // proposed box.
        r.nodebox = advisednodebox(node, changenodeto);
        return r;
    }
    return std::nullopt;
}

} // namespace kv::search
