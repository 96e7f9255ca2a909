#pragma once

// The main window's search part: the search tab, the search boxes, the request state machine
// and the display of a side's results.

#include "form5serverpart.h"
#include "side.h"

#include <array>

class QSpinBox;
class QTableView;
class KovarenClientCardViewBuilder;

namespace kv::ui {
class DBListBox;
}

namespace kv::search {
class Tsearchboxwords2;
struct MultiSearchControls;
struct MultiSearchReport;
struct DIYMultiSearchBoxes;
} // namespace kv::search

class Form5SearchPart : public Form5ServerPart {
public:
    using Form5ServerPart::Form5ServerPart;

    // ---- fields set at creation
    bool justhadasleepingcorpus = false;
    QString thelastdb;
    QStringList leftsearchtermlist, rightsearchtermlist, tagsearchtermlist;

    // ---- fields set by the one-time set-up
    QString thelastautotagstring, thelastautocompletelookup;
    int leftcurrentsearchterm = -1, rightcurrentsearchterm = -1, tagcurrentsearchterm = -1;
    int languagefilter = 2;
    int defaultresultstab = 1;
    bool leftsidelastchanged = true;
    std::unique_ptr<kv::search::Tsearchboxwords2> leftsearchrequest, rightsearchrequest;
    bool performinglookup = false;
    bool performingsecondarylookup = false, performingthirdlookup = false;
    TLastSearchMode lastsearchbutton = lsmDoingNothing0;
    TGetMoreCommand isgetmorecommand = gmcNotGetMore;

    // ---- search tab
    kv::ui::Pager *SearchWordsorTagsAdvOfficePager1 = nullptr;
    QWidget *SearchWordsOfficePage = nullptr, *HistoryTab = nullptr, *ResearchToolsOfficePage = nullptr;
    kv::ui::AdvEdit *LeftSideSearchBoxAdvEdit = nullptr, *RightSideSearchBoxAdvEdit = nullptr;
    QPushButton *LeftSideSearchBoxAdvGlowButton1 = nullptr;  // "Search"
    QPushButton *RightSideSearchBoxAdvGlowButton1 = nullptr; // "Compare"
    QLabel *SearchWordsLeftPanelText = nullptr, *SearchWordsRightPanelText = nullptr,
           *CompareWordsLeftPanelText = nullptr, *CompareWordsRightPanelText = nullptr;
    QComboBox *DBAdvSmoothComboBox1 = nullptr, *DBAdvSmoothComboBox2 = nullptr;
    kv::ui::Pager *ResearchToolsAdvOfficePager1 = nullptr, *KeyWordToolsAdvOfficePager = nullptr,
                  *DIYTextToolsAdvOfficePager1 = nullptr;
    QWidget *DIYAdvancedSettingsAdvOfficePage1 = nullptr, *MetaDataFiltersAdvOfficePage1 = nullptr;
    QComboBox *MultiSearchCatsDBAdvSmoothComboBox3 = nullptr, *WordlistCategoriesDBAdvSmoothComboBox3 = nullptr,
              *ClustersCategoryFilterDBAdvSmoothComboBox3 = nullptr;
    QPushButton *DIYMultiSendtoRightAdvGlowButton = nullptr, *MultiSearchAdvGlowButton3 = nullptr,
                *WordListConclinesAdvGlowButton4 = nullptr, *WordListConclinesAdvGlowButtonLeft = nullptr,
                *WordlistPlotsAdvGlowButton27 = nullptr, *CopyWordlistforDIYSearchAdvGlowButton33 = nullptr;
    QCheckBox *WordListCategoriesCheckItem8 = nullptr;
    kv::ui::MiniHtmlLabel *HTMLabel2 = nullptr;
    QPushButton *DIYWordListGetWordListStatsAdvGlowButton = nullptr, *DIYGetMIScoresAdvGlowButton = nullptr,
                *DIYWordListGetWordListStatsPerTextAdvGlowButton = nullptr,
                *DIYWordListGetWordListStatsPerCategoryAdvGlowButton = nullptr;
    QTableView *CorpusTextListDBAdvGrid = nullptr; // the corpus text list
    kv::dataset::DataSetModel *CorpusTextListModel = nullptr;
    QPushButton *GetCorpusTextListAdvGlowButton = nullptr, *OpenTextURLButton = nullptr,
                *ShowTextDetailsButton = nullptr;
    kv::ui::SmoothListBox *MultiSearchPrimingsFilterAdvSmoothListBox1 = nullptr,
                          *PrimingFeatureKeywordAdvSmoothListBox1 = nullptr;
    kv::ui::ButtonBar *AdvPolyList10 = nullptr, *AdvPolyList22 = nullptr, *AdvPolyList11 = nullptr,
                      *AdvPolyList12 = nullptr;

    // ---- the Search tab's sub-pages (form5_searchpages.cpp)
    int SearchWordsorTagsAdvOfficePager1Tag = 0; // offline attempts to open a server page: 0, 1, 2
    QWidget *SentenceBreakdownTab = nullptr, *CompareCorpusRightAdvSmoothPanel1 = nullptr, *AdvSmoothPanel75 = nullptr;
    // Offline: true when an attempt to open a page that needs the server may go on to the
    // connection dialog. The research pager's guard shares its counter.
    bool confirmofflinetabchange();
    bool SearchWordsorTagsAdvOfficePager1Changing(int from, int to);
    void SearchWordsorTagsAdvOfficePager1Change();
    void connectsearchpages(); // binds the sub-pager, once

    // ---- typing-time suggestions and the other-corpora lists (form5_suggestions.cpp)
    // Under the left box: words, collocations; under the right box: words, collocations; on the
    // compare page: words, collocations; the other corpora of the words and compare pages.
    kv::ui::SmoothListBox *DBAdvSmoothListBox2 = nullptr, *DBAdvSmoothListBox3 = nullptr,
                          *DBAdvSmoothListBox4 = nullptr, *DBAdvSmoothListBox5 = nullptr,
                          *DBAdvSmoothListBox10 = nullptr, *DBAdvSmoothListBox11 = nullptr,
                          *DBAdvSmoothListBox1 = nullptr, *DBAdvSmoothListBox12 = nullptr;
    QPushButton *MoreSuggestionsAdvGlowButton23 = nullptr;
    // Sender DBAdvSmoothListBox2 asks for more suggestions; any other sender is the timer.
    void KeyPressTimer1Timer(QObject *Sender = nullptr);
    // Every key of the window comes here first; true when it is consumed.
    bool FormKeyDown(QWidget *target, int key);
    void MoreSuggestionsAdvGlowButton23Click();
    // A click on an item of a words or collocations list puts it into its box.
    void suggestionlistclick(kv::ui::SmoothListBox *list, int index);
    // A double-click on an other-corpora item makes that corpus the main corpus.
    void othercorporalistdblclick(kv::ui::SmoothListBox *list, int index);
    void bindsuggestionlists(); // once the pages are built
    // The label box's lookup of the suggestion timer (on the pages that are not search pages).
    void startlabellookup();
    // Typing in or clicking the label box: its lookup waits until typing pauses.
    void AdvEdit1Change();
    QPushButton *AdvGlowButton17 = nullptr; // "Add to filter" of the label filters
    // The chosen label of the label list becomes a ticked label filter (once).
    void AdvGlowButton17Click();
    // "Get Keywords" and "Add to filter" of the label panel; Get Keywords keeps the label id
    // (0: none) it will use.
    void setlabelbuttons(bool enabled, int labelid);
    // The main corpus's schema (without "db:"); empty without a corpus list.
    QString maincorpusschema();

    // ---- sounds-like, word-family and multi-word checks (form5_othercorpora.cpp)
    // Every corpus's count := 0, the list unfiltered; returns the other corpora's schemas, each
    // followed by CR LF.
    QString prepareothercorpora();
    // The counts of an answer ("schema=count" lines) into the corpus list; with a count above 0
    // anywhere, the page's other-corpora list shows those corpora. Returns whether it did.
    bool showothercorporacounts(const QString &answer);
    void launchsoundslike(const QString &word, int dataset, bool withcounts);
    void checkmwuinothercorpora(const QString &text, int side);
    void launchfamilies(const QString &words, QObject *box);
    // The shared menu's first button on the selected text; picture 27 is "Families".
    void menulookup(const QString &selection, int buttonimage, QObject *control);
    // A right-click in a search box: true when it was on the marked word (sounds-like lookup),
    // false when the copy menu is due.
    bool LeftSideSearchBoxAdvEditContextPopup(kv::ui::AdvEdit *box, const QPoint &at);
    bool CompareCorpusAdvEdit2ContextPopup(const QPoint &at);
    void CheckothercorporaLeftbuttonClick();
    void CheckOtherCorporaRightButtonClick();
    void CompareCorpusCheckOtherAdvGlowButton16Click();
    void bindsearchboxmenus(); // once the boxes and the shared menu exist

    // ---- the string breakdown page (form5_sentencebreakdown.cpp)
    kv::ui::AdvEdit *AdvEdit2 = nullptr;
    kv::ui::SmoothListBox *DBAdvSmoothListBox8 = nullptr, *DBAdvSmoothListBox6 = nullptr,
                          *DBAdvSmoothListBox13 = nullptr, *DBAdvSmoothListBox9 = nullptr;
    int DBAdvSmoothListBox13Tag = -1, DBAdvSmoothListBox9Tag = -1; // the last pick of each list
    QLabel *NoSentenceBreakdownSuggestionsLabel = nullptr;
    QPushButton *BreakDownButton = nullptr, *HighlightMWUinsentenceButton = nullptr,
                *SentenceBreakdownOneSearchAdvGlowButton = nullptr,
                *SentenceBreakdownCompareButtonAdvGlowButton = nullptr;
    // What "Highlight" hands to the DIY batch request that scores the string's collocations.
    struct HighlightRequest {
        qint32 diyrequesttype = 0, thetooltype = 0;
        QString thetooldisplay, thedb;
        QByteArray theitemlist; // the item table's packet
    } highlightrequest;
    // Sender BreakDownButton breaks the string down; any other sender starts "Highlight".
    void BreakDownButtonClick(QObject *Sender);
    // The "Break down" buttons beside the search boxes.
    void BreakDownStringButtonClick(QObject *Sender);
    void SelectfirststringbreakdownitemTimer1Timer();
    void DBAdvSmoothListBox8ItemSelected();
    void DBAdvSmoothListBox6ItemSelected();
    // A click on an item of the suggestion lists, or on its check box (which has toggled the
    // check already): the pick rule.
    void sentencebreakdownpick(kv::ui::SmoothListBox *list, int index, bool toggle);
    std::pair<kv::ui::SmoothListBox *, int> lastchecktoggle{nullptr, -1}; // a check box just clicked
    // "Search" and "Compare" of the page.
    void SentenceBreakdownOneSearchAdvGlowButtonClick(bool compare);
    void buildSentenceBreakdownPage(QWidget *page);
    void connectsentencebreakdown();

    // ---- the research tools' pages the shared menu turns to, and their search boxes
    QWidget *MultipleSearchesAdvOfficePager13 = nullptr, *KeyWordToolsAdvOfficePage2 = nullptr,
            *LabelKeyWordsAdvOfficePager11 = nullptr, *DIYLLCalcAdvOfficePage = nullptr;
    kv::ui::AdvEdit *MultiSearchAdvEdit1 = nullptr, *MultiSearchAdvEdit2 = nullptr, *MultiSearchAdvEdit3 = nullptr,
                    *MultiSearchAdvEdit4 = nullptr, *MultisearchAdvEdit5 = nullptr;
    kv::ui::AdvEdit *MultiSearchAdvEdit6 = nullptr; // "Exclude sentences containing:"
    kv::ui::AdvEdit *AdvEdit1 = nullptr;            // the label search box of "Label Keywords"

    // ---- search boxes
    QPushButton *LeftClearTextGlowButton = nullptr, *RightClearTextGlowButton = nullptr;
    // Shown by the term check when a word or combination is not found.
    QPushButton *CheckothercorporaLeftbutton = nullptr, *BreakDownStringButton = nullptr,
                *CheckOtherCorporaRightButton = nullptr, *RightBreakDownStringButton = nullptr,
                *CompareCorpusCheckOtherAdvGlowButton16 = nullptr, *CompareBreakDownStringButton = nullptr;
    // The compare-corpus page: its box, "Compare" and "Clear text".
    kv::ui::AdvEdit *CompareCorpusAdvEdit2 = nullptr;
    QPushButton *CompareCorpusAdvGlowButton16 = nullptr, *CompareCorpusAdvGlowButton17 = nullptr;
    // The DIY search box and its label; made by the DIY page (null until then).
    QLabel *DIYWordListSearchBoxLabel = nullptr;
    kv::ui::AdvEdit *DIYSearchAdvEdit3 = nullptr;
    QPushButton *DIYCorpusConcordanceCompareButtonAdvGlowButton27 = nullptr;
    bool lastmouseclickwasleftside = true;
    int LeftSideSearchBoxAdvEditTag = 0; // counts the "*" divider messages for the tip
    void markunknownwords(const QString &words, kv::ui::AdvEdit *box);
    void hidesearchhelperbuttons();
    // The term check offers "Break down" or "Check other corpora" beside a box.
    void offersearchhelperbutton(QPushButton *button);
    void LeftSideSearchBoxAdvEditChange();
    void LeftSideSearchBoxAdvEditKeyDown(kv::ui::AdvEdit *box, int key);
    void LeftSideSearchBoxAdvEditEnter();
    void RightSideSearchBoxAdvEditEnter();
    void LeftSideSearchBoxAdvEditMouseDown();
    void RightSideSearchBoxAdvEditMouseDown();
    void LeftClearTextGlowButtonClick();
    void RightClearTextGlowButtonClick();
    void CompareCorpusAdvEdit2Change();
    void CompareCorpusAdvGlowButton17Click();
    void connectsearchboxes(); // binds the boxes' and buttons' events, once

    // ---- the request state machine
    bool lastcommandincache = false;
    bool jumptodualscreennext = false;
    QString thelastleftcommand, thelastrightcommand, thelastleftdb, thelastrightdb, thelastlefttype, thelastrighttype,
        thelastleftids, thelastrightids;
    quint8 leftmwulimit = 0, rightmwulimit = 0;
    QString leftsidesearchdisplaying, rightsidesearchdisplaying, leftsidecorpusdisplay, rightsidecorpusdisplay,
        leftsidemicoldisplay, rightsidemicoldisplay;
    QString lastmultisearchorwordlistparams;
    void LeftSideSearchBoxAdvGlowButton1Click();
    void RightSideSearchBoxAdvGlowButton1Click();
    void CompareCorpusAdvGlowButton16Click();
    void SearchrequestTimer1Timer();
    void runsearchstep(); // the step of the current state
    // A launcher's last step: the state is set; enable the machine and run one tick at once.
    void startrequestmachine();
    void showwildcardtip();
    // Search, Compare, the compare page's Compare and the DIY comparison, where they exist.
    void enablesearchbuttons();
    // The steps of the searches: split and term check, concordance request, card build,
    // display of a side, finish, end step, and load more lines. The table in requestmachine.h
    // picks them and the next state; a step is told the state it was picked in.
    void rejectquery(TLastSearchMode from);
    void startsearchtermcheck(TLastSearchMode from);
    void requestconcordancedata(TLastSearchMode from);
    void sendconcordancerequest(kv::Side side, bool incache);
    void startcardbuild(kv::Side side, TLastSearchMode from);
    void displayside(kv::Side side, TLastSearchMode from, bool finish);
    void finishsearch(kv::Side side);
    void endstep(TLastSearchMode from);
    // The Wait page with its labels and a new tip, the tips running; page changes held again.
    void showpleasewaitpage();
    // The same for a request: the busy flag set first.
    void showwaitpage();
    // The end of a wait's page (a WaitState's end, the result displays and the local DIY runs
    // call it; the request machine ends its flows in endrequestonerror): page changes allowed, the Wait or Progress
    // page left for the Search page, the tips stopped, up to `cursors` wait cursors restored. With results, the Search
    // page opens on the results list whatever page showed.
    void endwait(bool results, int cursors = 1);
    // ---- load more lines
    void loadmorelines(kv::Side side);
    // Side B shows lines of the compare corpus (and not of the main one).
    bool rightlinesfromcomparecorpus() const;
    // (load more lines: end)
    // The error path of the machine's requests: the flow ends at rest (state 0, page changes
    // allowed, the Wait page left, both timers off, the search buttons on).
    // Puts the request machine at rest after a failed request; a non-empty 'what' is shown.
    void endrequestonerror(const QString &what = {});
    // The "l:" line of a request, or empty (200 lines, or a corpus that takes no limit).
    QString linelimitinstruction(const QString &db, bool withmessage);
    // Told of every tick: the state found and whether a busy request made it do nothing.
    std::function<void(TLastSearchMode state, bool busy)> searchtickobserver;
    // Puts the focus on a box of the window; a box that cannot take it is left alone.
    static void setfocussafely(QWidget *box);

    // ---- more collocations and associates, and the DIY corpus compared with an online corpus
    void LoadMoreAssociatesAdvGlowButton10Click();
    void LoadMoreCollocationsAdvGlowButtonClick();
    // Asks for a side's longer lists; ends on Collocations or Associates, at rest.
    void loadmoreresults(kv::Side side, TLastSearchMode from);
    void endmoreresults(TLastSearchMode from);
    // Side B of the DIY comparison keeps its lines; its cards come from its history record
    // when it has one, else from the lines on show.
    void reuselinesforcards(TLastSearchMode from);
    // After side B is shown: side A from the DIY corpus, on the Progress page while it runs,
    // then "Lines" when it found matches, else "Search".
    void comparewithdiycorpus(const QString &searchstring, QObject *sender);
    QPushButton *DIYCorpusConcordanceButtonAdvGlowButton27 = nullptr; // "Search" beside the DIY box
    QPushButton *DIYMultiSendtoLeftAdvGlowButton = nullptr;           // the DIY multiple search, side A

    // ---- the search flow: concordance request, card build, display of a side
    QSlider *LimitSetting = nullptr;                    // lines per request; at 200 no limit is sent
    int limitsetting() const;                           // its position as a whole number
    QCheckBox *ScreenoutduplicatesCheckItem2 = nullptr; // "Hide duplicate sentences"
    QLabel *JustaMomentAdvSmoothLabel1 = nullptr, *SystemWorkingAdvSmoothLabel2 = nullptr; // the Wait page
    qint32 theconfirmedleftfrequency = 0, theconfirmedrightfrequency = 0;
    quint32 requestgeneration = 0; // renewed by every launcher and reset; steps of older flows do nothing
    // The side headers: lines, labels, associates, frequencies, collocations.
    kv::ui::MiniHtmlLabel *LeftLinesHTMLabel3 = nullptr, *RightLinesHTMLabel4 = nullptr, *LeftTagsHTMLabel7 = nullptr,
                          *RightTagsHTMLabel8 = nullptr, *LeftAssociatesHTMLabel9 = nullptr,
                          *RightAssociatesHTMLabel10 = nullptr, *LeftFrequenciesHTMLabel1 = nullptr,
                          *RightFrequenciesHTMLabel2 = nullptr, *LeftCollocationsHTMLabel5 = nullptr,
                          *RightCollocationsHTMLabel6 = nullptr;
    // The category bars of each side (the Associates page).
    struct CategoryBars {
        QProgressBar *TopCategoryBar = nullptr, *SecondCategoryBar = nullptr, *OtherCategoryBar = nullptr;
        QSlider *TopCategoryNorm = nullptr, *SecondCategoryNorm = nullptr, *OtherCategoryNorm = nullptr;
        QPushButton *TopCategoryButton = nullptr, *SecondCategoryButton = nullptr;
        QListWidget *EmptyCategoryList = nullptr;
        QPushButton *EmptyCategoryButton = nullptr;
    };
    CategoryBars LeftAssociates, RightAssociates; // controls named Left/RightAssociates<member>
    QPushButton *LoadMoreAssociatesAdvGlowButton10 = nullptr;
    // The category name and corpus-wide share of a category id, per side.
    QString leftcorpuscategoryname(int id);
    QString rightcorpuscategoryname(int id);
    int leftcategoryproportion(int id);
    int rightcategoryproportion(int id);
    // Draws the category bars of a side (false: side A) from its category summary.
    void showcategorybars(kv::Side side);
    // The header of a side (1: A, 2: B) from its display texts, copied to the side's other headers.
    void showsideheader(kv::Side side);
    void shownexttip();
    void clearallcloudpanels();

    // ---- the corpus choice: the corpus box, the compare-corpus box, Swap and the corpus-wide
    // frequencies (form5_corpusselection.cpp)
    QPushButton *SwapButton = nullptr;
    // Runs after the corpus list's current record moved to a new main corpus.
    void corpuschanged();
    // Empties the suggestion and breakdown tables, which belong to the corpus they came from.
    void clearsuggestiondatasets();
    void startprimingfreqsthread(bool main, bool compare);
    // Waits, handling events, while the frequencies are fetched: at most 80 rounds of 500 ms.
    void waitforprimingfreqs();
    void showcomparecorpusdetails();
    void DBAdvSmoothComboBox1CloseUp();
    void DBAdvSmoothComboBox2CloseUp();
    void SwapButtonClick();
    // Binds the two corpus boxes and Swap, once.
    void connectcorpusboxes();
    // The box's items: the display names of the list, its current record kept.
    static void fillcorpusbox(QComboBox *box, kv::dataset::DataSet &list);

    // ---- research requests: multiple searches and word lists (form5_researchrequest.cpp)
    // The Multiple Searches page's options, filters and the buttons its launch enables again.
    QSlider *MultiSearchNodeSelectorAdvTrackBar1 = nullptr; // "Select node:", box 1 to 5
    QCheckBox *MulitpleSearchesUseWildcardsCheckItem9 = nullptr, *includewordfamiliescheckitem11 = nullptr,
              *MultiSearchCheckItem8 = nullptr, *MultipleSearchNoGapsCheckBox1 = nullptr;
    QPushButton *OptimizeNodeAdvGlowButton = nullptr; // enabled: the request keeps the chosen node
    int OptimizeNodeAdvGlowButtonTag = 0;             // the box the server advises as node; 0 none
    QLabel *SomewordsnotmatchingwarningLabel31 = nullptr;
    QRadioButton *MultiSearchNofiltersRadioItem13 = nullptr, *MultiSearchSingleCatfilterRadioItem14 = nullptr,
                 *MultiSearchAdvancedfiltersRadioItem15 = nullptr;
    kv::ui::SmoothListBox *MultiSearchMetadataFilterAdvSmoothListBox1 = nullptr; // the label filters
    QPushButton *MultiSearchAdvGlowButtonLeft = nullptr, *MultiSearchFreqAdvGlowButton3 = nullptr,
                *MultiSearchPlotsAdvGlowButton27 = nullptr;
    // The corpus word list's settings on the Word Lists page.
    QCheckBox *CheckItem12 = nullptr; // "Limit number of results"
    QSlider *WordlistLimitAdvSmoothTrackBar = nullptr;
    QCheckBox *CheckItem13 = nullptr; // "Minimum frequency"
    QSpinBox *SpinEdit1 = nullptr;
    // The DIY multiple search's node, options and saved word list (made by the DIY page).
    QSlider *DIYMultiSearchAdvTrackBar1 = nullptr;
    QCheckBox *DIYUseWildCardsCheckItem9 = nullptr, *DIYMultiOrderedListiCheckItem16 = nullptr,
              *DIYMultiSearchNoGapsCheckBox1 = nullptr;
    QPushButton *DIYMultiOptimizeNodeAdvGlowButton34 = nullptr, *DIYMultiCompareAdvGlowButton = nullptr;
    int DIYMultiOptimizeNodeAdvGlowButton34Tag = 0;
    QLabel *DIYMultiClickAgainLabel33 = nullptr; // "Click button again to skip node optimization"
    QWidget *SavedWordlistforDIYPanel = nullptr;
    QWidget *AdvSmoothPanel96 = nullptr;  // the panel of DIY box 1
    QLabel *SavedWordlistLabel = nullptr; // caption: the list's name; tool tip: its words
    int SavedWordlistLabelTag = 0;        // the DIY box the saved list stands in; 0 none
    // The launch steps of multiple searches (36, 37, 57, 58, 68) and word lists (38 to 43): they
    // fill the request thread into its holder; the launch then starts it.
    void preparemultisearch(TLastSearchMode from);
    // A research request that shows no lines ends here: back on the Search page, at rest.
    void finishresearchrequest();
    // The server refused a multiple search's pattern: say why on the page that sent it.
    void showmultisearchreport(const kv::search::MultiSearchReport &report, bool diy);
    // A multiple search's or word list's command recorded as the side's last request; true when
    // the search history already holds its lines (asked with cachetype).
    bool recordmultisearchrequest(const QString &command, const QString &db, kv::Side side,
                                  const QString &cachetype = QStringLiteral("0"));
    void preparewordlist(TLastSearchMode from);
    void launchmultisearch(TLastSearchMode from);
    void launchwordlist(TLastSearchMode from);
    // The current server word list copied in place of DIY box 1.
    void copywordlistfordiy();
    // Its text has come: the saved list stands in box 1, its words in the label's hint.
    void placesavedwordlist(const QString &words);
    // The DIY multiple search's boxes, saved list and node as the page holds them.
    kv::search::DIYMultiSearchBoxes diymultisearchboxes() const;
    // The text DIY box n searches: the saved word list where it stands, else the box's text.
    QString getmultisearchboxtext(int n) const;
    // The display text of a side and lastmultisearchorwordlistparams for the result shown.
    void buildmultisearchdisplay(bool iswordlist, bool isdiy, bool leftside);
    // The card build's display text, parameters, category and filters for a research or replay state.
    void setresearchcarddisplay(KovarenClientCardViewBuilder &b, kv::Side side, TLastSearchMode state);
    // The category id a category box shows, if any.
    std::optional<int> categoryboxid(const QComboBox *box) const;
    kv::search::MultiSearchControls multisearchcontrols(bool diy) const;
    // A recorded multiple search put back into the page's boxes, options and filters.
    void fillmultisearchpage(const QString &params, int catid, const QString &primingfilters,
                             const QString &advancedfilters);

    // ---- the research tools' option lists and their presets (form5_researchpresets.cpp)
    // Cluster lengths "3 Words" .. "8 Words"; "Exclude punctuation" of the label keywords.
    QCheckBox *CheckItem1 = nullptr, *CheckItem2 = nullptr, *CheckItem3 = nullptr, *CheckItem4 = nullptr,
              *CheckItem5 = nullptr, *CheckItem6 = nullptr, *CheckItem7 = nullptr;
    QSlider *ClusterCountAdvSmoothTrackBar1 = nullptr, *KeyWordsAdvSmoothTrackBar1 = nullptr;
    QRadioButton *RadioItem7 = nullptr, *RadioItem8 = nullptr, *RadioItem16 = nullptr, *RadioItem12 = nullptr;
    QRadioButton *RadioItem9 = nullptr, *RadioItem10 = nullptr, *RadioItem11 = nullptr;
    QLabel *TextItem2 = nullptr; // the row of the category box
    void ClusterButtonBarItem1ElementClick(int index);
    void ButtonBarItem2ElementClick(int index);
    void ButtonBarItem3ElementClick(int index);
    void RadioItem12ItemCheckChanged(bool checked);
    void includewordfamiliescheckitem11ItemCheckChanged(bool checked);
    void bindresearchpresets(); // once the button bars have their elements
    // A category box lists the cloned category table's categories; its choice moves that
    // table to the chosen category.
    void fillcategorybox(QComboBox *box);
    void categoryboxchosen(const QComboBox *box);
    // New category tables have come (start-up data, a corpus change): the category boxes and a
    // shown Corpus Info. page follow them.
    void categoriesloaded();

    // ---- back, forward and home through the search strings (form5_searchstringhistory.cpp)
    QPushButton *AdvGlowButton7 = nullptr, *AdvGlowButton8 = nullptr, *AdvGlowButton18 = nullptr; // back, forward, home
    QPushButton *AdvGlowButton5 = nullptr;  // "Clear text" of the label search box
    QPushButton *AdvGlowButton25 = nullptr; // "Clear text" of the sentence-breakdown box
    int AdvGlowButton7Tag = 0;              // the multiple-search box changed last: 1..6, 0 none
    void AdvGlowButton7Click();
    void AdvGlowButton8Click();
    void AdvGlowButton18Click();
    void AdvGlowButton5Click();
    void AdvGlowButton25Click();
    void connectsearchstringhistory(); // binds the buttons and the multiple-search boxes, once
    // ---- the research-tool launchers (form5_researchlaunch.cpp, page_keywordtools.cpp)
    QPushButton *GetClustersAdvGlowButton3 = nullptr;         // "Get Clusters"
    QPushButton *AdvGlowButton14 = nullptr;                   // "Get Keywords" of the label keywords
    QPushButton *CrossCorpusKeywordsAdvGlowButton3 = nullptr; // "Get Keywords" of the cross-corpus keywords
    QPushButton *AdvGlowButton21 = nullptr;                   // "Get Keywords" of the feature keywords
    QPushButton *GetKeyKeyWordsAdvGlowButton = nullptr;       // "Get Key Keywords"
    QSlider *KeyWordsAdvSmoothTrackBar2 = nullptr, *PrimingKeyWordsAdvSmoothTrackBar1 = nullptr,
            *KeyKeyWordsAdvSmoothTrackBar = nullptr;
    // "Words Only", "Collocations Only", "Words and Collocations" and "Exclude punctuation" of the
    // cross-corpus, feature and key keywords.
    QRadioButton *RadioItem1 = nullptr, *RadioItem17 = nullptr, *RadioItem18 = nullptr;
    QRadioButton *RadioItem13 = nullptr, *RadioItem14 = nullptr, *RadioItem15 = nullptr;
    QRadioButton *RadioItem22 = nullptr, *RadioItem23 = nullptr, *RadioItem24 = nullptr;
    QCheckBox *CheckItem11 = nullptr, *CheckItem8 = nullptr, *CheckItem14 = nullptr;
    QComboBox *KeyKeyWordsCategoriesDBAdvSmoothComboBox = nullptr;
    QWidget *CrossCorpusKeywordsAdvOfficePage = nullptr, *KeyKeyWordsAdvOfficePage = nullptr,
            *FeatureKeywordsAdvOfficePage = nullptr;
    QLabel *CrossCorpusCompareLabel = nullptr;     // names the compare corpus
    QWidget *CorpusSelectionHolderPanel = nullptr; // where the compare-corpus box stands on this page
    // The label search and list, moved between the Keywords and the Filters pages.
    QWidget *AdvSmoothPanel2 = nullptr, *KeyLabelsAdvSmoothPanel = nullptr, *LabelFiltersAdvSmoothPanel = nullptr;
    kv::ui::DBListBox *DBAdvSmoothListBox7 = nullptr;
    QWidget *WordListsAdvOfficePage1 = nullptr;
    QWidget *buildKeywordToolsPage();
    // ---- the Multiple Searches and Filters pages' boxes, options and filter lists
    // (form5_multisearchpage.cpp)
    kv::ui::Pager *MultiSearchFilterAdvOfficePager1 = nullptr; // "Priming Filters", "Label Filters"
    QPushButton *AdvGlowButton4 = nullptr;                     // "Select all" of the priming filters
    QPushButton *AdvGlowButton13 = nullptr;                    // "Select all" of the label filters
    QPushButton *AdvGlowButton16 = nullptr;                    // "Clear all" of the label filters
    QPushButton *AdvGlowButton19 = nullptr;                    // "View": the Filters page
    QPushButton *AdvGlowButton20 = nullptr;                    // "Back" to the Multiple Searches page
    QLabel *PrimingfilterwarningLabel31 = nullptr;
    QWidget *buildFiltersPage();
    QWidget *buildWordListsPage();
    kv::ui::Pager *WordListsAdvOfficePager = nullptr; // "Saved Wordlists", "Corpus Wordlist"
    kv::ui::DBListBox *WordlistsDBAdvSmoothListBox8 = nullptr;
    QPushButton *WordlistFrequenciesAdvGlowButton3 = nullptr, *GetAllWordlistFreqsAdvGlowButton3 = nullptr,
                *GetCorpusWordlistAdvGlowButton26 = nullptr;
    std::array<QPushButton *, 6> MultiSearchClear{}; // MultiSearchClear1 .. MultiSearchClear6
    QPushButton *MultiSearchClearall = nullptr;
    std::array<QLabel *, 5> MultiSearchBoxLabel{}; // MultiSearchBox1Label .. MultiSearchBox5Label
    // True when the boxes may not be searched; the reason is shown.
    bool multisearchboxesinvalid(bool diy);
    void MultiSearchAdvGlowButton3Click(QObject *sender);
    void MultiSearchAdvEdit1Change(int box);
    void MultiSearchClearClick(int box);
    void MultiSearchClearallClick(QObject *sender);
    void MultiSearchNodeSelectorAdvTrackBar1Change();
    void OptimizeNodeAdvGlowButtonClick();
    void MulitpleSearchesUseWildcardsCheckItem9ItemCheckChanged(bool checked);
    void MultiSearchCheckItem8ItemCheckChanged(QCheckBox *item);
    void MultiSearchSingleCatfilterRadioItem14ItemCheckChanged(bool checked);
    void WordListCategoriesCheckItem8ItemCheckChanged(bool checked);
    void CheckItem12ItemCheckChanged();
    void CheckItem13ItemCheckChanged();
    void MultiSearchPrimingsFilterAdvSmoothListBox1ItemCheckClick(int index, bool checked);
    void MultiSearchPrimingsFilterAdvSmoothListBox1MouseDown();
    void WordListConclinesAdvGlowButton4Click(QObject *sender);
    void connectmultisearchpage(); // once the pages exist
    void AdvGlowButton4Click();
    void AdvGlowButton13Click();
    void AdvGlowButton16Click();
    void AdvGlowButton19Click();
    void AdvGlowButton20Click();
    void connectresearchlaunchers(); // once the pages exist
    // Waits while another lookup runs, asking after each second whether to go on waiting; true
    // when the launcher may go on.
    bool waitforotherlookup();
    void GetClustersAdvGlowButton3Click();
    void AdvGlowButton14Click();
    void CrossCorpusKeywordsAdvGlowButton3Click();
    void AdvGlowButton21Click();
    void GetKeyKeyWordsAdvGlowButtonClick();
    void GetCorpusStatisticsAdvGlowButton43Click();
    void GetCorpusTextListAdvGlowButtonClick();
    void CheckItem1ItemCheckChanged();
    void DBAdvSmoothListBox7ItemText(int row, QString &caption, QString &info);
    void DBAdvSmoothListBox7ItemSelectionChanged();
    void PrimingFeatureKeywordAdvSmoothListBox1ItemSelectionChanged();
    void ResearchToolsAdvOfficePager1Change();
    bool ResearchToolsAdvOfficePager1Changing(int from, int to);
    // The label panel and list into the panel of the page shown.
    void movelabellist(QWidget *into);
    // The cross-corpus keywords' compare corpus, as chosen on "Compare with another corpus".
    void showcrosscorpuscompare();

protected:
    // ---- state only this part's handlers keep
    int thelastlanguagefilterlookup = 0;
    QString thelastcommand, thelasttype; // of the last request; thelastdb is public

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    void buildSearchPage();
    void buildSearchWordsPage();
    void buildCompareCorpusPage();
    void buildResearchToolsPage();
};
