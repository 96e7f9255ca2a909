#pragma once

// The main window. Its fields, controls and handlers carry their design names; the handlers
// of each subsystem live in that subsystem's folder (form5_*.cpp), the layout in form5_layout.cpp.

#include "KovarenGlobalTypesUnit1.h"

#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;
class QSlider;
class QProgressBar;
class QListWidget;
class QRadioButton;
class QPlainTextEdit;
class Tsearchboxwords2;

class QChartView;

namespace kv::dataset {
class DataSet;
class DataSetModel;
} // namespace kv::dataset

namespace kv::ui {
class Pager;
class PolyPager;
class CheckList;
class SmoothListBox;
class Dock;
class ButtonBar;
class MiniHtmlLabel;
class Timer;
class AdvEdit;
} // namespace kv::ui

class TForm5 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // ---- start-up and shut-down
    void FormCreate();
    void domainformsetup();
    void FormShow();
    void prepareforclosing();
    void FormClose();
    void FormDestroy();
    bool hasBeenShown() const { return m_shown; }
    // Until the connection state machine runs, start-up shows the window through this.
    void showAfterStartup();

    // ---- settings (the built-in defaults until the settings file arrives)
    void loaddefaultusersettings();
    void applyusersettings();
    static QString withtrailingbackslash(const QString &path);
    static QString initialDialogFolder();

    // ---- history
    void resetsearchcache();
    std::unique_ptr<kv::dataset::DataSet> SearchCacheClientDataSet;

    // ---- results pager
    bool MainOfficePagerChanging(int from, int to);
    void MainOfficePagerChange();
    static bool isresultspage(int pageIndex);
    void SearchHistoryAdvOfficePager2Change();
    void moveFontControlPanel(QWidget *topBar);
    void updateprimingdock(int side, bool hide);
    void drawvisibleclouds();

    // ---- priming-feature catalogue and table
    kv::ui::PolyPager *addprimingfeaturegroup(const QString &caption, const QString &icon);
    kv::ui::CheckList *addprimingfeaturepage(kv::ui::PolyPager *group, const QString &caption,
                                             const QString &pageIcon, int pageCode, const QString &dockIcon);
    void addprimingfeatureitem(kv::ui::CheckList *list, const QString &caption, const QString &icon,
                               bool enabled, int kind, int code);
    void resetpriminggrid();
    void GraphTabcheckitem1ItemCheckChanged();
    void SelectAllFeaturesClick();
    void ClearFeatureCounts(int side, bool clearsets);
    void setcomparelayout(bool onesided);
    void refreshllcalcgrid();
    void setsimilarmeaningflags();

    // ---- hub scroll handlers write these controls
    void wordListScrolled(kv::dataset::DataSet &table);
    void corpusScrolled(kv::dataset::DataSet &table);
    void textListScrolled(kv::dataset::DataSet &table);

    // ---- fields set at creation
    quint8 ConnectionStatus = 5;
    bool firsttimeopening = true;
    bool firsttimeconnecting = true;
    bool everskippedconnectiondialog = false;
    bool everpromptedforfileassociations = false;
    bool applicationisclosing = false;
    bool justhadasleepingcorpus = false;
    bool findinsidecasesensitive = false;
    bool findinsidewildcards = true;
    bool findinsideseparate = true;
    qint32 serversetmaxallowedfiles = 10000;
    qint32 serversetmaxallowedpairsorinstances = 10000000;
    qint32 serversetmaxallowedheadwords = 10000000;
    qint32 serversetmaxallowedmultisearchterms = 20;
    TResultSource ResultSource = rsNeitherDIY;
    bool LeftDIYwasCompareDIYCorpus = false;
    bool RightDIYwasCompareDIYCorpus = false;
    double chartoffsetmultiplier = 1.35;
    QString corpusaccesscodes;
    QString thelastdb;
    QStringList currentcorpusgreyoutlist, comparecorpusgreyoutlist, diycorpusgreyoutlist,
        diycomparecorpusgreyoutlist, diyprobefilenames, diyprobecards;
    QStringList leftsearchtermlist, rightsearchtermlist, tagsearchtermlist;
    QFont savedfont, kwicfont, Othergridfont, CollocationFont, SmallpanelFont, ChartFont;
    QList<QListWidgetItem *> primingcheckboxlist;

    // ---- fields set by the one-time set-up
    QString DIYCorpusDisplayname;
    QString DIYCompareCorpusDisplayname;
    QString thelastautotagstring, thelastautocompletelookup;
    int thelastlanguagefilterlookup = 0;
    bool allowmaintabchanges = true;
    bool allownexttabchange = false;
    bool needprimingdockupdateleft = false, needprimingdockupdateright = false;
    QString lastpopupstring;
    int leftcurrentsearchterm = -1, rightcurrentsearchterm = -1, tagcurrentsearchterm = -1;
    int thetagsmode = 0, thecategorymode = 0;
    int languagefilter = 2;
    bool hidedualmode = false;
    int defaultresultstab = 1;
    bool leftsidelastchanged = true;
    TLinesFilterState filtermode = lfsUnfilteredNoCheckboxes;
    std::array<int, 8> sentenceposition_filter{};
    std::unique_ptr<Tsearchboxwords2> leftsearchrequest, rightsearchrequest;
    bool performinglookup = false;
    bool performingsecondarylookup = false, performingthirdlookup = false;
    TLastSearchMode lastsearchbutton = lsmDoingNothing0;
    TGetMoreCommand isgetmorecommand = gmcNotGetMore;
    TSimpleConnectionStatus simpleconnectionstatus = scsDoingNothing;
    bool needresizeorredraw = false;
    bool needcardwidthupdate = false;
    bool islanport = false;
    featurearrayset leftallfeatures{}, leftfilterfeatures{}, rightallfeatures{}, rightfilterfeatures{};
    featurearrayset leftprimingset{}, rightprimingset{};
    QStringList settingsArguments; // the command line as the first showing reads it

    // ---- timers
    kv::ui::Timer *AuthenticationTimer1 = nullptr;
    kv::ui::Timer *KeyPressTimer1 = nullptr;
    kv::ui::Timer *SearchrequestTimer1 = nullptr;
    kv::ui::Timer *TipupdateTimer1 = nullptr;
    kv::ui::Timer *CloudDrawingTimer1 = nullptr;
    kv::ui::Timer *SelectfirststringbreakdownitemTimer1 = nullptr;

    // ---- the results pager and its pages
    kv::ui::Pager *MainOfficePager = nullptr;
    QWidget *SearchTab = nullptr, *KWICTab = nullptr, *FrequenciesTab = nullptr, *GraphsTab = nullptr,
            *CollocationsTab = nullptr, *TagsTab = nullptr, *AssociatesTab = nullptr, *CorpusInfoTab = nullptr,
            *PleaseWaitTab = nullptr, *OptionsTab = nullptr, *TextInfoTab = nullptr,
            *ProgressTabAdvOfficePage = nullptr;
    QWidget *KWICTabToolbar = nullptr, *FrequencyTabTopPanel = nullptr, *GraphTabTopPanel = nullptr,
            *CollocationsTopPanel = nullptr, *LabelsTabTopPanel = nullptr, *AssociatesTabTopPanel = nullptr,
            *CorpusInfoTopPanel = nullptr, *TextInfoTopPanel = nullptr, *HistoryTabTopAdvSmoothPanel1 = nullptr;
    QWidget *FontControlPanel = nullptr;
    QToolButton *increaseFontSizeButton = nullptr, *DecreaseFontSizeButton = nullptr, *FontDialogButton = nullptr;
    QPushButton *AdvGlowButton10 = nullptr; // the site button; Tag 1 while a news alert is up
    int AdvGlowButton10Tag = 0;

    // ---- search tab
    kv::ui::Pager *SearchWordsorTagsAdvOfficePager1 = nullptr;
    QWidget *SearchWordsOfficePage = nullptr, *HistoryTab = nullptr, *ResearchToolsOfficePage = nullptr;
    kv::ui::AdvEdit *LeftSideSearchBoxAdvEdit = nullptr, *RightSideSearchBoxAdvEdit = nullptr;
    QPushButton *LeftSideSearchBoxAdvGlowButton1 = nullptr;  // "Search"
    QPushButton *RightSideSearchBoxAdvGlowButton1 = nullptr; // "Compare"
    QLabel *SearchWordsLeftPanelText = nullptr, *SearchWordsRightPanelText = nullptr,
           *CompareWordsLeftPanelText = nullptr, *CompareWordsRightPanelText = nullptr;
    QComboBox *DBAdvSmoothComboBox1 = nullptr, *DBAdvSmoothComboBox2 = nullptr;
    kv::ui::Pager *SearchHistoryAdvOfficePager2 = nullptr;
    QWidget *MainSearchHistoryAdvOfficePage = nullptr;
    QTableView *DBAdvGrid3 = nullptr;
    QPushButton *HistoryTabBackButton = nullptr, *LoadHistoryAdvGlowButton = nullptr;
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
    QPushButton *GetCorpusTextListAdvGlowButton = nullptr, *OpenTextURLButton = nullptr,
                *ShowTextDetailsButton = nullptr;
    kv::ui::SmoothListBox *MultiSearchPrimingsFilterAdvSmoothListBox1 = nullptr,
                          *PrimingFeatureKeywordAdvSmoothListBox1 = nullptr;
    kv::ui::ButtonBar *AdvPolyList10 = nullptr, *AdvPolyList22 = nullptr, *AdvPolyList11 = nullptr,
                      *AdvPolyList12 = nullptr;
    QTableWidget *LLCalcAdvStringGrid1 = nullptr;
    QPushButton *CancelWordlistButton = nullptr; // "Stop Process"
    // A running local loop goes on while this is set; "Stop Process", a cancelled question and
    // closing clear it. Never read from the button, whose enabled state also follows its parents.
    bool processgoeson = false;
    void startprocess(); // arms "Stop Process" for a run
    void stopprocess();  // stops the run at its next item and disables "Stop Process"

    // ---- lines
    QTableView *DBAdvGrid1 = nullptr, *DBAdvGrid2 = nullptr;
    kv::dataset::DataSetModel *LeftLinesModel = nullptr, *RightLinesModel = nullptr;
    kv::ui::MiniHtmlLabel *DBHTMLabel2 = nullptr, *DBHTMLabel3 = nullptr;
    QString cardcolumntemplate1, cardcolumntemplate2; // column 7 of the two line grids
    QComboBox *RankingMethodAdvSmoothComboBox1 = nullptr, *RightSideRankingAdvSmoothComboBox2 = nullptr;
    QPushButton *KWICorCardsAdvGlowButton = nullptr;
    QWidget *KWICViewRightPanel = nullptr;
    QWidget *AdvSmoothPanel41 = nullptr, *AdvSmoothPanel29 = nullptr;
    QPushButton *ScrollCurrentCardUpButton = nullptr, *ScrollCurrentCardDownButton = nullptr;

    // ---- frequencies, graphs, clouds
    QWidget *FrequenciesMainLeftAdvSmoothPanel = nullptr, *FrequenciesMainRightAdvSmoothPanel = nullptr,
            *AdvSmoothPanel3 = nullptr, *CompareCorpusInfoAdvSmoothPanel18 = nullptr;
    QChartView *FreqTabLeftAdvGDIPChartView = nullptr, *FreqTabRightAdvGDIPChartView = nullptr,
               *CategoryAdvGDIPChartView = nullptr, *CompareCategoryAdvGDIPChartView = nullptr;
    kv::ui::PolyPager *AdvPolyPager1 = nullptr;
    kv::ui::Dock *AdvSmoothDock1 = nullptr;
    QWidget *Primingpanel = nullptr;
    QTableWidget *priminggrid = nullptr;
    QPushButton *SelectAllFeatures = nullptr;
    QPushButton *MarkConcordanceLinesLeft = nullptr, *MarkConcordanceLinesRight = nullptr,
                *MarkConcordanceLinesAdvGlowButton11 = nullptr;
    QTableWidget *CollocationsAdvStringGrid1 = nullptr, *CollocationsAdvStringGrid2 = nullptr,
                 *TagsAdvStringGrid1 = nullptr, *TagsAdvStringGrid2 = nullptr,
                 *AssociatesAdvStringGrid1 = nullptr, *AssociatesAdvStringGrid2 = nullptr;
    QPushButton *MainCorpusWebsiteLinkButton = nullptr;

    // ---- the tip on the Wait page
    QWidget *MainTipPanel = nullptr, *TipPicturePanel = nullptr;
    kv::ui::MiniHtmlLabel *DBHTMLabel1 = nullptr;

    // ---- file dialogs' set-up (the dialogs themselves are made when used)
    QString OpenDialog2InitialDir, OpenDialog3InitialDir;

    // ---- connection dialog
    bool tryhomenetwork = false; // the dialog's home-network choice at its last "Connect"
    QPushButton *GoOnlineAdvGlowButton = nullptr;           // "Go online", shown only offline
    QPushButton *ConnectionSettingsAdvGlowButton = nullptr; // "Check Connection", shown only online
    QPushButton *CorpusInfoAdvGlowButton11 = nullptr, *GetCorpusStatisticsAdvGlowButton43 = nullptr;
    // Shows the dialog; true when a connection attempt has been started.
    bool showconnectiondialog();
    void GoOnlineAdvGlowButtonClick();
    void ConnectionSettingsAdvGlowButtonClick();

    // ---- connection state machine
    void AuthenticationTimer1Timer();
    void createconnectioncontrols(); // connects the controls below, making any the layout has not made
    // Hand-overs of a file named on the command line; they record the path. A history file
    // replaces the history (true when it did, or when the user took the offered new one).
    bool openhistoryfile(const QString &path, bool offernew = false);
    void opendiycorpusfromfile(const QString &path);
    QStringList openedhistoryfiles, openeddiycorpusfiles;
    QString serverversion;
    bool startupdatafailed = false;
    // How long the connection state machine's server calls wait for their answer: a silent
    // server sends the user back to the connection dialog after this.
    static constexpr int kConnectionAnswerTimeoutMs = 60000;
    int connectionanswertimeoutms = kConnectionAnswerTimeoutMs;
    QLabel *CurrentCorpusNameLabel = nullptr, *CurrentCorpusLanguageLabel = nullptr,
           *CurrentCompareCorpusNameLabel = nullptr, *CurrentCompareCorpusLanguageLabel = nullptr;
    kv::ui::MiniHtmlLabel *CurrentCorpusHTMLStaticText1 = nullptr, *CurrentCompareCorpusHTMLStaticText1 = nullptr;
    QWidget *SearchCompareCorpusOfficePage = nullptr;
    bool connectioncontrolsmade = false; // their handlers are connected once
    QString programfolder; // where the program runs from; start-up warns when it is a temporary folder
    QCheckBox *RefCorpusClusterMatchSingleCategoryCheckItem9 = nullptr;

    // ---- online status and access codes
    static QString leadingdigits(const QString &text);
    QString newsalert;
    int AdvGlowButton10ImageIndex = 10;
    class QPlainTextEdit *Memo1 = nullptr;
    QPushButton *AdvGlowButton12 = nullptr, *AdvGlowButton22 = nullptr, *AdvGlowButton24 = nullptr;
    QPushButton *ButtonItem13 = nullptr; // "Clear "Home Network" setting"
    void setnewsalert(const QString &text);
    void AdvGlowButton12Click();
    void AdvGlowButton22Click();
    void AdvGlowButton24Click();
    void loadaccesscodesfile(const QString &path);
    void AdvGlowButton10Click();
    void CorpusInfoAdvGlowButton11Click();
    void ButtonItem13ItemButtonClick();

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
    QString thelastleftcommand, thelastrightcommand, thelastleftdb, thelastrightdb, thelastlefttype,
        thelastrighttype, thelastleftids, thelastrightids;
    QString thelastcommand, thelasttype; // thelastdb is above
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
    void sendconcordancerequest(bool right, bool incache);
    void startcardbuild(bool right, TLastSearchMode from);
    void displayside(bool right, TLastSearchMode from, bool finish);
    void finishsearch(int side);
    void endstep(TLastSearchMode from);
    void loadmorelines(bool right);
    void showwaitpage();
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

    // ---- the search flow: concordance request, card build, display of a side
    QSlider *LimitSetting = nullptr;                 // lines per request; at 200 no limit is sent
    int limitsetting() const;                        // its position as a whole number
    QCheckBox *ScreenoutduplicatesCheckItem2 = nullptr; // "Hide duplicate sentences"
    QLabel *JustaMomentAdvSmoothLabel1 = nullptr, *SystemWorkingAdvSmoothLabel2 = nullptr; // the Wait page
    qint32 theconfirmedleftfrequency = 0, theconfirmedrightfrequency = 0;
    quint32 requestgeneration = 0; // renewed by every launcher and reset; steps of older flows do nothing
    // The side headers: lines, labels, associates, frequencies, collocations.
    kv::ui::MiniHtmlLabel *LeftLinesHTMLabel3 = nullptr, *RightLinesHTMLabel4 = nullptr,
                          *LeftTagsHTMLabel7 = nullptr, *RightTagsHTMLabel8 = nullptr,
                          *LeftAssociatesHTMLabel9 = nullptr, *RightAssociatesHTMLabel10 = nullptr,
                          *LeftFrequenciesHTMLabel1 = nullptr, *RightFrequenciesHTMLabel2 = nullptr,
                          *LeftCollocationsHTMLabel5 = nullptr, *RightCollocationsHTMLabel6 = nullptr;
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
    void showcategorybars(bool rightside);
    // The header of a side (1: A, 2: B) from its display texts, copied to the side's other headers.
    void showsideheader(int side);
    void shownexttip();
    void clearallcloudpanels();
    void layoutresultgrids();
    // The line views' routines the flow calls.
    void preparelinefields(int side);
    void RankingMethodAdvSmoothComboBox1CloseUp();
    void RightSideRankingAdvSmoothComboBox2CloseUp();
    // The search history as the result cache: finds a record and leaves the cursor on it.
    bool searchcachehit(const QString &command, const QString &db, const QString &type, bool ignoretype,
                        bool ignorelimit);

    // ---- line fields (preparing the display fields and sort keys of the lines)
    // The cb_category of a text-category id in the main or the compare corpus's categories;
    // "General" when there is none. Moves that table's cursor to the category.
    QString maincategoryname(int id);
    QString comparecategoryname(int id);
    // (line fields: end)

    // ---- line orders (ranking boxes and sort orders)
    // The ranking boxes' handlers, the items' key words and the default order; the boxes'
    // items are filled and their events wired once by setuplineorders. Sender: the box when the
    // user chose, the window when the program re-applies the order, null when settings apply it.
    void setuplineorders();
    void RankingMethodAdvSmoothComboBox1CloseUp(QObject *Sender);
    void RightSideRankingAdvSmoothComboBox2CloseUp(QObject *Sender);
    void RankingMethodAdvSmoothComboBox1GraphicRightClick(int itemindex);
    void RightSideRankingAdvSmoothComboBox2GraphicRightClick(int itemindex);
    void RankingMethodAdvSmoothComboBox1GraphicLeftClick(int itemindex);
    void RankingMethodAdvSmoothComboBox1ItemImageClick(int itemindex);
    void RankingMethodAdvSmoothComboBox1ItemSelectionChanged(int itemindex);
    void RightSideRankingAdvSmoothComboBox2GraphicLeftClick(int itemindex);
    void RightSideRankingAdvSmoothComboBox2ItemImageClick(int itemindex);
    void RightSideRankingAdvSmoothComboBox2ItemSelectionChanged(int itemindex);
    void RankingmethodButtonItem7ItemButtonClick();
    // Selects side A's item named by a stored caption ("Alphabetical R3" also sets the key word).
    void selectrankingmethod(const QString &caption);
    QLabel *DefaultRankingTextItem8 = nullptr;      // Options, "Default ranking method"
    QPushButton *RankingmethodButtonItem7 = nullptr; // "Set"
    // (line orders: end)

    // ---- line grids (grids, card view, mark count, view options)
    // Binds both line grids to their tables, their card labels, count labels, load-more buttons
    // and the view-options menu; run once by the layout. layoutresultgrids is declared above.
    void setuplinegrids();
    QWidget *KWICViewLeftPanel = nullptr, *KWICTabRightToolBar = nullptr;
    // Side B of the result pages, hidden in the one-sided layout.
    QWidget *CollocationsMainRightPanel = nullptr, *TagsMainRightPanel = nullptr, *AssociatesMainRightPanel = nullptr;
    QWidget *AdvGridLeftHeaderPanel = nullptr, *AdvGridRightHeaderPanel = nullptr,
            *AdvGridLeftFooterPanel = nullptr, *AdvGridRightFooterPanel = nullptr;
    QLabel *LeftLineCountLabel = nullptr, *RightLineCountLabel = nullptr;
    QPushButton *LeftGridLoadMoreButton = nullptr, *RightGridLoadMoreButton = nullptr;
    class QMenu *ViewOptionsAdvStickyPopupMenu = nullptr;
    QList<class QAction *> ViewOptionsItems; // the menu's 15 items by index, separators included
    // Marked lines of each side, recounted from the rows whose user_rating is 1.
    int leftnumberselected = 0, rightnumberselected = 0;
    bool lastwasdoubleclick = false;
    int countmarkedlines(int side);
    bool sideshowscheckboxes(int side) const;
    // The view options as the menu's items hold them.
    bool cardsview() const;
    bool linesplusview() const;
    bool sentenceonly() const;
    bool citationsshown() const;
    bool extraspacing() const;
    bool nodewordsshown() const;
    // The grids' cell events, shared by both grids.
    Qt::Alignment DBAdvGrid1GetAlignment(int ACol, int ARow) const;
    void DBAdvGrid1GetCellColor(QTableView *grid, int ACol, int ARow, QColor &ABrush, QColor &AFontColor, bool &bold,
                                QPoint &offset);
    void DBAdvGrid1GetCellBorder(QTableView *grid, int ACol, int ARow, QColor &color, int &width);
    bool DBAdvGrid1CellBalloon(QTableView *grid, int ACol, int ARow, QString &ATitle, QString &AText);
    bool DBAdvGrid1CanEditCell(QTableView *grid, int ACol, int ARow) const;
    void DBAdvGrid1CheckBoxChange(QTableView *grid, int ACol, int ARow, bool State);
    QString DBAdvGrid1GetDisplText(QTableView *grid, int ACol, int ARow, const QString &Value) const;
    void DBAdvGrid1DblClick();
    void DBAdvGrid1MouseEnter(QTableView *grid);
    bool DBAdvGrid1MouseWheelDown(QTableView *grid); // true: the wheel event is taken
    void DBAdvGrid1Painted();
    void DBAdvGrid2Painted();
    void LeftCardsLoadMoreButtonClick();
    void RightCardsLoadMoreButtonClick();
    // The view-options menu and its button.
    void ViewOptionsAdvStickyPopupMenuMenuItems0Click();
    void ViewOptionsAdvStickyPopupMenuMenuItems4Click();
    void ViewOptionsAdvStickyPopupMenuMenuItems7Click();
    void ViewOptionsAdvStickyPopupMenuMenuItems10Click();
    void ViewOptionsAdvStickyPopupMenuMenuShow();
    void ViewOptionsAdvStickyPopupMenuMenuHide();
    void KWICorCardsAdvGlowButtonClick();
    void setcardviewtemplates();
    QString applycardcaptioncolour(const QString &cardtemplate) const;
    QString DBHTMLabel2TransformData(const QString &value) const;
    QString typographicspacing(const QString &text) const;
    // (line grids: end)

    // ---- DIY corpora: the builder's run (src/diy/form5_diybuilder.cpp)
    void DIYCreateWordlistfromFileAdvGlowButtonClick(QObject *Sender);
    // Appends one text of the run in progress (its texts row, then the tokeniser); false once
    // "Stop Process" is disabled.
    bool diyaddtext(const QString &filename, const QString &text, const QString &category);
    // The probe command's run: a new probe corpus, or the cards merged into the DIY corpus.
    void diymakeprobecorpus(bool merge);
    std::shared_ptr<struct DIYBuilderRun> diybuilderrun; // the run in progress, if any
    quint8 diycorpusspokenmode = 0, diycomparecorpusspokenmode = 0;
    bool diyproberemembershown = false; // the probe command's "Remember!" box came once
    // The category slots of the DIY corpus and of the DIY compare corpus: slot k at index k - 1.
    std::array<QString, 12> DIYCategoryNameList, DIYothercategorynamelist;
    std::array<qint32, 12> DIYCategoryProportions{}, DIYothercategoryproportions{};
    void calcdiycategorysubtotals(bool othercorpus, bool keepposition);
    // (DIY builder: end)

    // ---- DIY corpora: the pages, the import sources and the word list (src/diy/form5_diy*.cpp)
    // Each source returns true when it accepted its input; a cancelled dialog disables
    // "Stop Process" so the run ends in the builder's cancel path.
    bool diyimportfiles(bool newcorpus);
    bool diyimportfolder(bool newcorpus);
    bool diyimportpastedtext(bool newcorpus);
    bool diyimportprobecards(bool newcorpus);
    void sortandfilterdiywordlist(bool hidepunctuation, bool hidenumbers);
    // The Progress page's text and bar (the bar's Tag is its property "Tag").
    QLabel *ProgressTabLabel = nullptr;
    QProgressBar *ProgressTabAdvSmoothProgressBar2 = nullptr;
    // The tokeniser's settings ("Advanced Settings" of the DIY text tools); the settings file
    // reads and writes them.
    QCheckBox *DIYSkipTagsCheckItem = nullptr, *ProcessEntitiesCheckItem9 = nullptr,
              *DIYSingleLineSpaceCheckItem15 = nullptr;
    QRadioButton *DIYParagraphRadioItem25 = nullptr, *DIYParagraphRadioItem26 = nullptr,
                 *DIYParagraphRadioItem27 = nullptr;
    QPlainTextEdit *DIYSentenceBreakMemo2 = nullptr, *DIYTagSentenceBreakMemo3 = nullptr;
    // The DIY text tools' pages and the import controls.
    QWidget *DIYToolImportTextAdvOfficePage = nullptr, *DIYTextToolWordListAdvOfficePage = nullptr;
    QPushButton *DIYCreateWordlistfromFileAdvGlowButton = nullptr, *DIYAddFilestoWordlistAdvGlowButton = nullptr,
                *DIYCreateWordlistfromFolderAdvGlowButton = nullptr, *DIYAddFoldertoWordlistAdvGlowButton = nullptr,
                *DIYMemotoNewWordlistAdvGlowButton = nullptr, *DIYAddMemotoWordlistAdvGlowButton = nullptr;
    QPushButton *ButtonItem7 = nullptr;                         // "Sentence && Paragraph..." -> Advanced Settings
    QPushButton *DIYAdvancedSettingsBackAdvGlowButton = nullptr; // "Back" to Import Text
    QPlainTextEdit *PlainTextMemoForKeyWords = nullptr; // pasted text; files are loaded into it too
    QLineEdit *DIYPastedTextFilenameEdit1 = nullptr, *DIYCategoryEdit1 = nullptr;
    QCheckBox *DIYUseFolderNamesForCategoriesCheckBox1 = nullptr;
    // Shared by the file dialog and the encoding pick: 0 UTF-16LE, 1 UTF-8, 2 BOM else the locale.
    int diyencodingindex = 1;
    // One import's questions: each is asked at most once per import.
    bool diyaskskiptags = false, diyaskentities = false, diycheckencoding = false;
    QString diyimporttext; // the text of the file being read, as the questions see it
    // misread: the file is not valid in the current encoding, so the dialog is shown whatever
    // the text holds.
    void checkdiytextencoding(const QString &filename, bool misread = false);
    void askskipptags();
    void askprocessentities();
    // n zero-padded to the number of digits of linecount.
    static QString probecardnumber(int n, int linecount);
    QObject *lastpopupsender = nullptr; // the control the shared right-click menu was opened on
    QString diyprobecategory;           // the text category of the probe cards waiting for the builder
    void AdvStickyPopupMenu1MenuItems13Click(); // "Make probe corpus..."
    // A probe card's text from a line's contexts and node; U+200B marks sentence and paragraph ends.
    static QString probecardtext(const QString &leftfull, const QString &node, const QString &rightfull,
                                 bool sentenceonly, const QString &joiner);
    QWidget *DIYTextToolsOfficePage1 = nullptr; // the DIY page of the research tools
    // The word list: the summary label (its Tag, the DIY corpus's token count), the two filters and the grid.
    QLabel *DIYWordlistSummaryLabel = nullptr;
    qint32 DIYWordlistSummaryLabelTag = 0;
    QCheckBox *DIYWordListHidePunctuationCheckBox1 = nullptr, *DIYWordListHideDigitsCheckBox1 = nullptr;
    QTableView *DIYWordListDBAdvGrid5 = nullptr;
    kv::dataset::DataSetModel *DIYWordsModel = nullptr;
    void DIYWordListHidePunctuationCheckBox1Click();
    void DIYWordListDBAdvGrid5ClickCell(int ARow, int ACol);
    void DIYWordListDBAdvGrid5MouseEnter();
    void binddiywordlistgrid(); // once the data hub exists
    // (DIY pages: end)

    // ---- the user's files: search history and the history file (src/app/form5_history.cpp)
    QPushButton *SaveHistoryAdvGlowButton = nullptr, *AddtoHistoryAdvGlowButton = nullptr,
                *HistoryExportPinsAdvGlowButton = nullptr, *HistorySendtoLeftAdvGlowButton = nullptr,
                *HistorySendtoRightAdvGlowButton = nullptr, *HistoryDeleteAdvGlowButton = nullptr,
                *HistoryDeleteNoPinsAdvGlowButton = nullptr, *HistoryInvertPinsAdvGlowButton = nullptr,
                *HistoryPinallAdvGlowButton = nullptr;
    kv::dataset::DataSetModel *SearchCacheModel = nullptr; // the list's view of SearchCacheClientDataSet
    QString OpenDialog3FileName = QStringLiteral("Kvo_History.KvoList"); // the history file last chosen
    // The back button's Tag (its property "Tag"): the results page to return to, -1 for none.
    int historybacktag() const;
    void autosizehistorygrid();
    static QString stripdbprefix(const QString &text);
    void locateclonedcategory(int id);
    // Loads a history file into table and checks its fields; false, with table closed, when
    // the file is not one.
    static bool loadhistoryfile(const QString &path, kv::dataset::DataSet &table);
    void LoadHistoryAdvGlowButtonClick();
    void SaveHistoryAdvGlowButtonClick();
    void AddtoHistoryAdvGlowButtonClick();
    void HistoryExportPinsAdvGlowButtonClick();
    void HistoryTabBackButtonClick();
    void HistorySendtoLeftAdvGlowButtonClick(QObject *Sender);
    void HistoryDeleteAdvGlowButtonClick();
    void HistoryDeleteNoPinsAdvGlowButtonClick();
    void HistoryInvertPinsAdvGlowButtonClick();
    void HistoryPinallAdvGlowButtonClick();
    bool DBAdvGrid3CanEditCell(int ACol, int ARow) const;
    Qt::Alignment DBAdvGrid3GetAlignment(int ACol, int ARow) const;
    // (history: end)

    // ---- the user's files: settings, the Options page, fonts (src/app/form5_settings.cpp, form5_options.cpp, form5_fonts.cpp)
    // The settings table's record from the controls; the table is opened empty when it is closed.
    void writeusersettings();
    void getsimilarmeaningflags(); // languagefilter from the six similar-meaning items
    // The settings file named first on the command line, loaded without a word; false when
    // there is none or it cannot be used (the caller then loads the defaults).
    bool loadsettingsargument(const QStringList &args);
    void ButtonItem8ItemButtonClick(); // "Load settings from file"
    void ButtonItem9ItemButtonClick(); // "Save settings to file"
    void ButtonItem6ItemButtonClick(); // "Reset"
    QString OpenDialog2FileName = QStringLiteral("Kvo_UserSettings.KvoConf"); // last chosen; Save starts there
    // Colour values as the settings file holds them: $BBGGRR, negative for system colours.
    static QColor colourfromvalue(qint32 value);
    static qint32 colourvalue(const QColor &colour);
    static constexpr qint32 clWindowText = qint32(0xFF000008);
    static constexpr qint32 clBlack = 0;

    // The Options page: a list of topics, each with its page.
    kv::ui::PolyPager *AdvPolyPager2 = nullptr;
    QCheckBox *Similarmeaningcheckitem1 = nullptr, *Similarmeaningcheckitem2 = nullptr,
              *Similarmeaningcheckitem3 = nullptr, *Similarmeaningcheckitem4 = nullptr,
              *Similarmeaningcheckitem5 = nullptr, *Similarmeaningcheckitem6 = nullptr;
    QPushButton *ButtonItem11 = nullptr; // "Clear all"
    QPushButton *AdvGlowButton2 = nullptr, *AdvGlowButton6 = nullptr, *AdvGlowButton9 = nullptr; // Slow, Fast, Default
    QRadioButton *jumptolinesplus = nullptr, *jumptocards = nullptr, *jumptolines = nullptr;
    QCheckBox *ShowCitationCheckItem = nullptr, *ShowFullContextOptionCheckItem = nullptr,
              *ExtraSpaceforPunctCheckItem9 = nullptr, *GreyoutCheckItem9 = nullptr;
    QPushButton *ButtonItem1 = nullptr, *ButtonItem5 = nullptr, *ButtonItem15 = nullptr, *ButtonItem16 = nullptr,
                *ButtonItem12 = nullptr; // the five "Font..." buttons
    QCheckBox *KWICOptionsBandsCheckbox = nullptr, *ShowBandsonOtherGridsCheckItem9 = nullptr,
              *ShowArrowIndicatorsCheckItem10 = nullptr;
    QRadioButton *PerthousandRadioItem25 = nullptr, *PermillionRadioItem26 = nullptr;
    QRadioButton *UseLLStatforLLCloudRadioItem25 = nullptr, *RadioItem26 = nullptr;
    QRadioButton *DefaulttoCloudsRadioItem16 = nullptr, *DefaulttoTablesRadioItem16 = nullptr;
    // Collocation measure: Log-Likelihood, Delta P, MI3, T-Score, Dice, Clusters.
    QRadioButton *RadioItem2 = nullptr, *RadioItem19 = nullptr, *RadioItem3 = nullptr, *RadioItem4 = nullptr,
                 *RadioItem5 = nullptr, *RadioItem6 = nullptr;
    QPushButton *ChartColor1Button = nullptr, *ChartColor2Button = nullptr, *ChartColor3Button = nullptr,
                *ChartColor4Button = nullptr, *ChartColor5Button = nullptr, *ChartColor6Button = nullptr;
    QRadioButton *RadioItem20 = nullptr, *RadioItem21 = nullptr; // Whole Corpus, Categories
    QCheckBox *GraphsTabShowValuesforWholeCorpusCheckItem9 = nullptr, *fixyaxisCheckItem = nullptr;
    QRadioButton *ChartVertical = nullptr, *ChartHorizontal = nullptr;
    class QSpinBox *BucketCountSpinEdit = nullptr, *PlotLineWidthSpinEdit = nullptr;
    QRadioButton *PlotColourSilversRadioItem25 = nullptr, *PlotColourBluesRadioItem26 = nullptr;
    QWidget *PlotBlues = nullptr, *PlotGreys = nullptr;
    QPushButton *ButtonItem8 = nullptr, *ButtonItem9 = nullptr, *ButtonItem6 = nullptr;
    QCheckBox *DIYSettingsImportExportCheckItem16 = nullptr; // "Include DIY Corpus Settings"
    QList<QPushButton *> chartcolourbuttons() const;
    // A chart colour button's colour: its colour, colour-to and both mirror colours.
    static void setchartbuttoncolour(QPushButton *button, qint32 value);
    static qint32 chartbuttoncolour(const QPushButton *button);
    void Similarmeaningcheckitem1ItemCheckChanged();
    void ButtonItem11ItemButtonClick();
    void AdvGlowButton2Click();
    void AdvGlowButton6Click();
    void AdvGlowButton9Click();
    void jumptolinesplusItemCheckChanged(bool checked);
    void jumptolinesItemCheckChanged(bool checked);
    void jumptocardsItemCheckChanged(bool checked);
    void applydefaultresultsview();
    void ShowCitationCheckItemItemCheckChanged(bool checked);
    void ShowFullContextOptionCheckItemItemCheckChanged(bool checked);
    void ExtraSpaceforPunctCheckItem9ItemCheckChanged(bool checked);
    void KWICOptionsBandsCheckboxItemCheckChanged(bool checked);
    void ShowBandsonOtherGridsCheckItem9ItemCheckChanged(bool checked);
    void RadioItem2ItemCheckChanged(QRadioButton *item, bool checked); // all six measures
    void ChartColor1ButtonClick(QPushButton *Sender);                 // all six colours
    void ButtonItem1ItemButtonClick();
    void ButtonItem5ItemButtonClick();
    void ButtonItem2ItemButtonClick();
    void ButtonItem3ItemButtonClick();
    void ButtonItem12ItemButtonClick();
    void PlotLineWidthSpinEditChange();
    void BucketCountSpinEditChange();

    // Fonts. QFont has no colour: each user font keeps its colour value beside it.
    qint32 kwicfontcolour = clBlack, Othergridfontcolour = clBlack, CollocationFontcolour = clWindowText,
           SmallpanelFontcolour = clWindowText, ChartFontcolour = clWindowText;
    // Five lines, each ended by CR LF: name, character set, size in points, style bits, colour.
    static QString fonttotext(const QFont &font, qint32 colour);
    static void texttofont(const QString &text, QFont &font, qint32 &colour);
    static bool fontsdiffer(const QFont &a, const QFont &b, bool ignorename = false, bool ignorestyle = false,
                            bool ignoresize = false);
    // Sizes in points on the 96-dpi model the fonts are laid out with.
    static int fontpoints(const QFont &font);
    static void setfontpoints(QFont &font, int points);
    // The font dialog for one font; true when confirmed. A cancelled dialog leaves the font.
    bool choosefont(QFont &font);
    void applykwicfonts();
    void applykwicfonttolines();
    void applytablefonts();
    void applyothergridfont();
    void applyresultstablefonts();
    void DecreaseFontSizeButtonClick(QObject *Sender);
    // (settings: end)

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The window's controls: buildLayout (src/app/form5_layout.cpp) calls one builder per page,
    // each in its subsystem's folder (page_*.cpp).
    void buildLayout();
    void buildSearchPage();
    void buildSearchWordsPage();
    void buildCompareCorpusPage();
    void buildResearchToolsPage();
    void buildHistoryTab();
    QWidget *buildDIYCorpusPage();
    void buildDIYWordListPage();
    void buildDIYImportPage();
    void buildDIYSettingsPage();
    void buildLinesPage();
    void buildFrequenciesPage();
    void buildGraphsPage();
    void buildCollocationsPage();
    void buildLabelsPage();
    void buildAssociatesPage();
    void buildCorpusInfoPage();
    void buildWaitPage();
    void buildOptionsTab();
    void buildOptionsSearchTopics();
    void buildOptionsTableTopics();
    void buildOptionsChartTopics();
    void buildOptionsAccessTopics();
    void buildTextInfoPage();
    void buildProgressPage();
    void buildPrimingCatalogue();
    void buildButtonBars();
    void createTimers();
    void loadTips();
    void showTip();

    bool m_shown = false;
    bool m_closed = false;
};

extern TForm5 *Form5;

// The record count of an open table; 0 for a closed one.
int datasetrecordcount(const kv::dataset::DataSet &table);
