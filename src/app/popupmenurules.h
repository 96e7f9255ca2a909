#pragma once

// The rules of the shared right-click menu, without a widget: which items and buttons a press
// on a kind of control offers, what the copy memo and its longer text hold, the default file
// name of the save commands, and the texts that the paste and send commands put in a box.
// The window gathers the press and applies the state that comes out.

#include <QString>
#include <QStringList>

#include <array>

namespace kv::shell {

// The menu's items and buttons by number.
enum PopupItem {
    piMemo = 0,
    piExpand = 1,
    piCopyText = 2,
    piCopyMetaObject = 4,
    piCopyPicture = 5,
    piSaveMetaObject = 7,
    piSavePicture = 8,
    piSaveAllMetaObjects = 10,
    piSaveAllPictures = 11,
    piSaveSheet = 12,
    piProbeCorpus = 13,
    piViewHistory = 15,
    piShowInfo = 17,
    piColumns = 18,
    popupitemcount = 19
};
enum PopupButton {
    pbFamilies = 0,
    pbCopy = 1,
    pbSendA = 2,
    pbSendB = 3,
    pbSendLabel = 4,
    pbSendCompare = 5,
    pbPaste = 6
};
constexpr int popupbuttoncount = 7;

// The seven switches of setuppopupmenuitems.
struct PopupSwitches {
    bool text = false, picture = false, sheet = false, all = false, send = false, columns = false, probe = false;
    bool operator==(const PopupSwitches &) const = default;
};

// Where the window stands when the menu opens.
enum class MainPage { Search, Lines, CorpusInfo, Options, TextInfo, Other };
struct PopupContext {
    MainPage page = MainPage::Other;
    bool historypageshown = false; // the Search tab's sub-pager shows the history
    bool llcalcshown = false;      // ... shows the research tools at the log-likelihood calculator
    bool lineinfo = true;          // the press has a line whose card "Show info..." can fetch
};

struct PopupButtonState {
    bool enabled = false;
    int image = -1; // in the icon form's right-click images; -1 none
    QString caption;
    bool operator==(const PopupButtonState &) const = default;
};

struct PopupMenuState {
    std::array<bool, popupitemcount> items{};
    std::array<PopupButtonState, popupbuttoncount> buttons{};
    bool operator==(const PopupMenuState &) const = default;
};

// The menu of a press on a control. memotag: 0 when a longer text is on offer, 1 when not.
PopupMenuState setuppopupmenuitems(const PopupSwitches &switches, int memotag, const PopupContext &context);

// The menu of a search box: the separators 14 and 16 keep their state from the last showing.
// A search box (the two of the words page, the compare box, the breakdown box) has the
// look-up button first: the sounds-like lookup or the other-corpora check, picture 23.
PopupMenuState searchboxpopupmenu(const PopupMenuState &last, bool diymultisearchbox, bool offline,
                                  bool searchbox = false);

// The kinds of control the menu serves, as the switch table tells them apart.
enum class PopupKind {
    None, // not served: no menu
    SuggestionList,
    SmoothPanel,
    Chart,
    Card,
    HtmlLabel,
    LineGridCards,        // a line grid in card view, the mouse in column 1 or beyond
    LineGridCardsClosedB, // the same on side B with its line table closed
    DBGrid,               // every other press on a DB grid
    StringGridHeader,     // a string grid's header row
    LLCalcGrid,           // the log-likelihood calculator's grid
    StringGridTag99,      // a string grid whose cells hold mini-HTML
    StringGrid,
};

struct PopupPress {
    PopupKind kind = PopupKind::None;
    bool linegrid = false;    // DBGrid: one of the two line grids
    int column = 0;           // DBGrid: the column under the mouse
    bool resulttable = false; // string grids: the grid of a result-table page
    bool longertext = false;  // SuggestionList: a longer text was built
};

// The switches and the memo's Tag of a press; a Tag of -1 leaves the memo's Tag as it is.
struct PopupSwitchSet {
    PopupSwitches switches;
    int memotag = -1;
};
PopupSwitchSet popupswitches(const PopupPress &press);

// ---- the copy memo

struct MemoTexts {
    QString memo;
    QString longer; // empty: none on offer
    bool operator==(const MemoTexts &) const = default;
};

// The display fields of a concordance line that the memo reads.
struct LineTexts {
    QString citation, leftkwic, leftfull, node, rightkwic, rightfull;
};

// A KWIC cell (columns 0 to 3 of a line grid; any other gives nothing).
MemoTexts kwiccelltexts(int column, const LineTexts &line, bool sentenceonly);

// A suggestion list: the item under the mouse (the first when none is), and every item when the
// list is short.
MemoTexts suggestionlisttexts(const QStringList &captions, int indexundermouse);

// A card, shown as mini-HTML: its caption in the memo, the filled card as plain text.
MemoTexts cardtexts(const QString &caption, const QString &cardminihtml);

// ---- default file names (lastpopupstring)

enum class NamedControl {
    Other,
    SmoothPanel,
    GraphsChart,
    CorpusChart,
    CompareCorpusChart,
    FrequencyChartA,
    FrequencyChartB,
    CardA,
    CardB,
    TextDetails, // HTMLabel1 and TextInfoAdvStringGrid1
    LinesA,
    LinesB,
    History,
    Metadata,
    DIYWordList,
    CorpusTextList,
    PrimingGrid,
    CollocationsA,
    CollocationsB,
    AssociatesA,
    AssociatesB,
    LabelsA,
    LabelsB,
    FrequencyA,
    FrequencyB,
    ResultTable,
};

struct PopupNames {
    QString leftsearch, leftcorpus, rightsearch, rightcorpus; // the sides' display texts
    QString leftmicol, rightmicol;
    bool hidedualmode = false;
    QString panelcaption;                  // a smooth panel's caption
    QString featurecaption;                // the selected feature of the Graphs tab
    QString corpusname, comparecorpusname; // the corpus name labels
    QString cardtextid, carddb;
    bool diywordsopen = false;
    QString diycorpusname;
    bool textlistopen = false; // the text list and the corpus list are open
    QString textlistcorpus;
    QString collocationstatistic; // the caption chosen in the statistic box
    QString pagehint;             // a result-table page's hint
};

QString popupdefaultname(NamedControl control, const PopupNames &names);

// A name that can stand as a file name: < > : " / \ | ? * . and NUL become a blank; the length
// is kept.
QString safefilename(const QString &name);

// ---- paste and send

// True when the text holds a line break (CR LF, CR or LF).
bool ismultiline(const QString &text);
// The lines of a text; CR LF, CR and LF each end a line, and a break at the end starts none.
QStringList pastelines(const QString &text);
// A text made one line: every line break becomes one blank, then blanks at the ends are removed.
QString pasteasoneline(const QString &text);
// What a send button puts in a box: the selection without the blanks, no-break spaces and
// zero-width spaces at its ends, so that what was copied from a card can be searched.
QString sendtoboxtext(const QString &selection);

} // namespace kv::shell
