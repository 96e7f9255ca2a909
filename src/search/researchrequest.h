#pragma once

// The fields of a multiple-search or word-list request, and the display text and filters the
// card build gets for such a result, made from the values of the research pages' controls.

#include "KovarenGlobalTypesUnit1.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kv::search {

// A check item of a filter list.
struct FilterItem {
    QString caption;
    int tag = 0;
    int category = -1;
    bool checked = false;
};

enum class MultiSearchFilter { None, SingleCategory, Advanced };

// What a multiple-search request sends.
struct MultiSearchFields {
    QString concinstructions;
    quint8 getjustfrequencies = 0; // 0 lines, 1 frequencies, 5 plots
    quint8 thetooltype = 0;
    QString thetooldisplay;
    quint8 nodeiswordno = 1;
    bool getfamilies = false;
    bool overrideoptimization = false;
    QString catids, textmetaids, sectionmetaids, authormetaids, sectionauthormetaids, neighbourhoodids;
    QString primingfilterids; // one group per CR LF line
    QString quotationoptions;
    QString thedb;
    QString thenodes, thecol1s, thecol2s, thecol3s, thecol4s, theexclusions;
    QString thelimitforconcs, thestartingpointforconcs;
    bool usewildcards = false, isorderedlist = false, nogapsallowed = false;
};

// What a word-list request sends.
struct WordlistFields {
    quint8 getjustfrequencies = 0; // 0 lines, 1 one list or the corpus, 2 all lists, 5 plots
    quint8 thetooltype = 0;
    QString thetooldisplay;
    qint32 wordlistid = 0; // -1 the corpus word list, 0 all lists
    QString concinstructions;
    QString catids;
    QString thedb;
    QString thelimitforconcs, thestartingpointforconcs;
};

// What both launches read besides their page.
struct ResearchSettings {
    bool screenoutduplicates = true; // "Hide duplicate sentences"
    int limitsetting = 200;          // lines per request; 200 sends no limit
    QString corpusschema, corpusstatus, corpusdisplayname;
};

// The Multiple Searches page, or the DIY boxes for the DIY multiple search.
struct MultiSearchControls {
    std::array<QString, 5> boxes;
    QString exclusions;
    int node = 1;
    bool families = false, wildcards = true, ordered = true, nogaps = false;
    bool optimizeenabled = false;
    MultiSearchFilter filter = MultiSearchFilter::None;
    std::optional<int> categoryid; // of the single-category box
    QList<FilterItem> labels, primings;
};

struct WordlistControls {
    int listid = 0;
    QString listname;
    bool categoryticked = false;
    std::optional<int> categoryid;
    bool limitticked = true;
    double limitposition = 2000;
    bool minimumticked = true;
    QString minimumtext;
};

template <class Fields> struct ResearchLaunch {
    Fields fields;
    bool tellspecial = false; // the corpus takes no line limit: say so
};

inline const QString kSpecialCorpusMessage =
    QStringLiteral("Only 200 concordance lines can be retrieved at one time for this corpus.\r\n\r\nOnly 200 lines "
                   "will be requested.");

// Every blank becomes CR LF.
QString blankstolines(const QString &text);

// "r:5", and LF CR "incdup:y" when duplicates are kept.
QString researchinstructions(bool screenoutduplicates);

// The "l:" line; empty at 200 lines and for a corpus whose status says "Special" (tellspecial).
ResearchLaunch<QString> researchlinelimit(int limitsetting, const QString &corpusstatus);

// The node box and the other four in box order.
void setmultisearchboxes(MultiSearchFields &f, const std::array<QString, 5> &boxes, int node);

// Ticked label filters by category id: 0 categories (Tag negated), 1 text, 2 section, 3 producer
// of the text, 4 producer of the section, 5 neighbourhood.
void setlabelfilters(MultiSearchFields &f, const QList<FilterItem> &labels);

// The priming filter groups; empty when every item is ticked.
QString primingfilterids(const QList<FilterItem> &primings);

// States 36, 37, 57, 58 (the Multiple Searches page) and 68 (the DIY boxes).
ResearchLaunch<MultiSearchFields> multisearchfields(TLastSearchMode state, const MultiSearchControls &c,
                                                    const ResearchSettings &s);

// States 38 to 43.
ResearchLaunch<WordlistFields> wordlistfields(TLastSearchMode state, const WordlistControls &c,
                                              const ResearchSettings &s);

// The id of a category box: the bound list's current id when the box's caption is one of the
// corpus's categories.
std::optional<int> categoryboxid(const QString &caption, const QStringList &categories, std::optional<int> currentid);

// The display text of a side and the parameter lines of a multiple-search or word-list result.
struct ResearchDisplay {
    QString display, params;
};

ResearchDisplay wordlistdisplay(const QString &displayname);
ResearchDisplay multisearchdisplay(const MultiSearchControls &c);

// The DIY multiple search's five boxes as the page holds them: the edits' texts, the saved word
// list (its name, its words and the box it stands in, 0 none) and the node box (the slider).
struct DIYMultiSearchBoxes {
    std::array<QString, 5> boxes;
    QString savedcaption, savedwords;
    int savedbox = 0;
    int node = 1;
};

// The text a DIY box searches: the saved list's words in its box, else the box's text; nothing
// for a number outside 1 to 5.
QString multisearchboxtext(const DIYMultiSearchBoxes &b, int n);

// A DIY multiple search's display text, and the box the saved list is searched in: its own box
// when it has a name and words, else none. With "_" phrases only box 1 is named.
struct DIYMultiSearchDisplay {
    QString text;
    int savedbox = 0;
};
DIYMultiSearchDisplay multisearchdisplaytext(const DIYMultiSearchBoxes &b, bool usephrases);
ResearchDisplay diymultisearchdisplay(const DIYMultiSearchBoxes &b, int node, bool wildcards, bool ordered,
                                      bool nogaps);

// "Check box" with mask 5 gives "Check boxes 1 and 3" (bit 0 is box 1).
QString boxlisttext(const QString &text, unsigned mask);

// The box the server's node advice points at: the node counts as position 1 and the other boxes,
// in box order, as 2 to 5. None for a node box outside 1 to 5.
std::optional<int> advisednodebox(int node, int advice);

// What a multiple search shows when the server refused its pattern: the first of no match,
// too many wildcard matches and node advice that applies. None when the pattern was taken.
struct MultiSearchReport {
    enum Kind { NoMatch, Wildcards, Node } kind = NoMatch;
    QString text;
    unsigned markedboxes = 0;   // boxes whose whole text is marked as wrong (bit 0 box 1)
    std::optional<int> nodebox; // the box "Optimize Node" proposes
};
std::optional<MultiSearchReport> multisearchreport(int problemlists, int wildcardlists, int changenodeto, int node,
                                                   bool diy);

// The category and filters the card build records with a research result.
struct CardFilters {
    int thecats = -1;
    QString theprimingfilters, theadvancedfilters;
};

CardFilters cardfilters(TLastSearchMode state, const MultiSearchControls &multi, bool wordlistcategoryticked,
                        std::optional<int> wordlistcategoryid);

// A line "Tag|category id>caption" of a recorded multiple search's label filters, as a ticked
// item; none for a line that is not one or names a negative category id.
std::optional<FilterItem> advancedfilterline(const QString &line);

} // namespace kv::search
