#pragma once

// The main window's DIY part: the DIY corpus pages, the import sources, the builder's run and
// the word list.

#include "form5resultspart.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kv::diy {
class DIYCorpusCache;
class DIYPairIndex;
struct DIYCorpusTables;
struct DIYCorpusView;
struct DIYLine;
class DIYLexicon;
enum class DIYResearchButton;
struct DIYQuery;
class DIYWordListIndex;
} // namespace kv::diy

class Form5DIYPart : public Form5ResultsPart {
public:
    using Form5ResultsPart::Form5ResultsPart;

    // ---- fields set at creation
    QStringList currentcorpusgreyoutlist, comparecorpusgreyoutlist, diycorpusgreyoutlist, diycomparecorpusgreyoutlist,
        diyprobefilenames, diyprobecards;

    // ---- fields set by the one-time set-up
    QString DIYCorpusDisplayname;
    QString DIYCompareCorpusDisplayname;

    // ---- "Stop Process" of the local runs
    QPushButton *CancelWordlistButton = nullptr; // "Stop Process"
    // A running local loop goes on while this is set; "Stop Process", a cancelled question and
    // closing clear it. Never read from the button, whose enabled state also follows its parents.
    bool processgoeson = false;
    void startprocess(); // arms "Stop Process" for a run
    void stopprocess();  // stops the run at its next item and disables "Stop Process"
    // The Progress page for a local run: the label, the bar at 0 of 50, the tips stopped.
    void showdiyprogresspage(const QString &label);
    // The Progress page for loading or swapping corpora: the label, the bar at 0 of 8 steps,
    // painted at once; page changes held.
    void showdiyloadprogresspage(const QString &label);
    // Holds diyrunning for one run, whatever way the run ends.
    class DIYRunningScope {
    public:
        explicit DIYRunningScope(bool &flag) : m_flag(flag) { m_flag = true; }
        ~DIYRunningScope() { m_flag = false; }
        DIYRunningScope(const DIYRunningScope &) = delete;
        DIYRunningScope &operator=(const DIYRunningScope &) = delete;

    private:
        bool &m_flag;
    };
    // A DIY statistics table's columns: the row numbers, 40 for the text, 30 for the others, then
    // each grown to what it shows.
    static void sizediytablecolumns(kv::ui::StringGrid *grid);

    // The DIY text statistics as a "Table N" page: 1 alone, 2 with the online corpus's statistics
    // rows in KeyWordClientDataSet, 3 with the compare corpus's texts; 0 or less does nothing.
    void dodiystatistics(int comparemode, bool showmttr);
    QPushButton *DIYCorpusFilesShowListAdvGlowButton26 = nullptr; // "Files && Statistics"
    void DIYCorpusFilesShowListAdvGlowButton26Click();

    // ---- the corpus file (src/diy/form5_diycorpusfile.cpp)
    QWidget *SaveLoadDIYCorpusAdvOfficePage = nullptr; // "Corpus Files"
    QPushButton *SaveDIYCorpusAdvGlowButton = nullptr, *OpenDIYCorpusAdvGlowButton = nullptr,
                *AddtoDIYCorpusAdvGlowButton = nullptr, *DIYOpenCompareCorpusAdvGlowButton27 = nullptr,
                *DIYCloseCompareCorpusAdvGlowButton27 = nullptr, *SwapDIYCorporaAdvGlowButton43 = nullptr;
    void SaveDIYCorpusAdvGlowButtonClick();
    QString diycorpusfilefolder; // where the corpus-file dialogs start: the folder last chosen
    // The three open buttons; a ".KvoDIY" file named at start-up comes to opendiycorpusfromfile
    // with "Open DIY Corpus..." as sender.
    void OpenDIYCorpusAdvGlowButtonClick(QObject *Sender);
    void opendiycorpusfromfile(QObject *Sender, const QString &filename);
    bool opendiycorpusfile(const QString &filename, bool replace, bool compare);
    // The swap button 110 pixels right of the left edge of the compare button shown (further
    // when that button is wider).
    void placeswapdiycorporabutton();
    // What each search keeps of a corpus goes once its tables were replaced.
    void forgetdiycorpuscaches();

    // ---- managing the two corpora (src/diy/form5_diycorpusmanagement.cpp)
    void SwapDIYCorporaAdvGlowButton43Click();
    void DIYCloseCompareCorpusAdvGlowButton27Click();
    QPushButton *AdvGlowButton11 = nullptr, *AdvGlowButton15 = nullptr; // ">>" and "<<" over the texts
    QPushButton *DIYfilenameeditAdvGlowButton27 = nullptr, *DIYCategoryEditAdvGlowButton33 = nullptr;
    QLabel *DBText1 = nullptr, *DBText2 = nullptr; // the current text's file name and category
    void binddiytextlabels();                      // once the data hub exists
    bool diytextlabelsbound = false;
    void AdvGlowButton11Click();
    void AdvGlowButton15Click();
    void DIYfilenameeditAdvGlowButton27Click();
    void DIYCategoryEditAdvGlowButton33Click();
    QPushButton *AdvGlowButton26 = nullptr; // clears the DIY search box
    void AdvGlowButton26Click();

    // ---- the DIY corpus's concordance (src/diy/form5_diyconcordance.cpp)
    // Writes the lines of a query from the DIY corpus, or the compare corpus, into side 1 (A) or
    // 2 (B); true when lines came and nothing stopped the run. The single box's two buttons run
    // its query (searchstring, when given, picks the node among its words), any other sender the
    // multiple search's five boxes. A test may stand in for the engine through diyconcordancehook.
    bool diyconcordance(const QString &searchstring, int side, bool usecomparecorpus, QObject *sender);
    std::function<bool(const QString &searchstring, int side, bool usecomparecorpus, QObject *sender)>
        diyconcordancehook;
    // The five boxes, the node slider and the options as a resolved query; the display text comes
    // back in display, and box errors are written on the page.
    kv::diy::DIYQuery resolvediymultisearch(const kv::diy::DIYLexicon &lexicon, bool usecomparecorpus, bool frequencies,
                                            QString &display);
    // A Frequencies or Plots run of the multiple search: the walk on the Progress page and its
    // table; false when it was stopped.
    bool diymultisearchtoolrun(const kv::diy::DIYQuery &query, const kv::diy::DIYCorpusView &view, bool frequencies,
                               const QString &display);
    void DIYCorpusConcordanceButtonAdvGlowButton27Click(QObject *Sender); // "Search", "Compare", Enter
    int askreferencecorpus(); // 0 none, 1 the online corpus, 2 the compare corpus, 3 cancelled
    void DIYSearchAdvEdit3Change();
    void DIYSearchAdvEdit3KeyDown(int key);
    // The multiple search's own controls beside those the search part holds: "Use _ phrases" and
    // the page's message line.
    QCheckBox *UsemixedphrasequeryCheckBox1 = nullptr;
    QLabel *DIYMultiSearchHintLabel = nullptr;
    // "Cards && Lines" to side A or B, Frequencies, Plots, and the local half of "Search and
    // Compare (A&&B)".
    void DIYMultiSendtoLeftAdvGlowButtonClick(QObject *Sender);
    void DIYMultiCompareAdvGlowButtonClick();
    void DIYTextToolsAdvOfficePager1Change();
    // The change of DIY text tools page is always allowed; the buttons that need the server
    // follow the connection on the way.
    void DIYTextToolsAdvOfficePager1Changing(int from, int to);

    // ---- the multiple-search page (src/diy/form5_diymultisearchpage.cpp)
    QWidget *AdvSmoothPanel97 = nullptr, *AdvSmoothPanel98 = nullptr, *AdvSmoothPanel99 = nullptr,
            *AdvSmoothPanel100 = nullptr; // the panels of boxes 2 to 5 (box 1's is the search part's)
    QLabel *DIYMultiSearchLabel1 = nullptr, *DIYMultiSearchLabel2 = nullptr, *DIYMultiSearchLabel3 = nullptr,
           *DIYMultiSearchLabel4 = nullptr, *DIYMultiSearchLabel5 = nullptr;
    QPushButton *AdvGlowButton28 = nullptr, *AdvGlowButton29 = nullptr, *AdvGlowButton30 = nullptr,
                *AdvGlowButton31 = nullptr, *AdvGlowButton32 = nullptr; // clear boxes 1 to 5
    QPushButton *AdvGlowButton35 = nullptr;                             // "Clear all"
    QPushButton *AdvGlowButton39 = nullptr;                             // clears the saved word list
    QPushButton *SavedWordlistforDIYUpAdvGlowButton = nullptr, *SavedWordlistforDIYDownAdvGlowButton = nullptr;
    QPushButton *DIYMultiSearchFrequenciesAdvGlowButton = nullptr, *DIYMultiSearchPlotsAdvGlowButton = nullptr;
    std::array<kv::ui::AdvEdit *, 5> diymultisearchedits() const;
    std::array<QWidget *, 5> diymultisearchpanels() const;
    // The box whose panel holds the saved word list (1 when it has not been placed yet).
    int savedwordlistbox() const;
    void DIYMultiSearchAdvTrackBar1Change();
    void DIYMultiSearchAdvEdit1Change();
    void DIYMultiOptimizeNodeAdvGlowButton34Click();
    void SavedWordlistforDIYUpAdvGlowButtonClick();
    void SavedWordlistforDIYDownAdvGlowButtonClick();
    void movesavedwordlist(int tobox);
    void UsemixedphrasequeryCheckBox1Click();
    // The check of the edits' symbols before a run: true when the run goes on (no symbols, or
    // Yes to searching them as text).
    bool diymultisearchsymbolsaccepted();
    void AdvGlowButton28Click(int box); // AdvGlowButton28Click .. AdvGlowButton32Click: boxes 1 to 5
    void AdvGlowButton35Click();
    void AdvGlowButton39Click();
    void CopyWordlistforDIYSearchAdvGlowButton33Click();
    // A tool run's end: the Frequencies (type 4) or Plots (type 20) table from the run's rows.
    void diymultisearchtooltable(bool frequencies, const std::vector<kv::diy::DIYLine> &rows, const QString &display);
    // A DIY loop is running: other DIY commands and the request machine's steps wait.
    bool diyrunning = false;
    // What the runs on each corpus keep until its tables change.
    std::shared_ptr<kv::diy::DIYCorpusCache> diycorpuscache, diycomparecorpuscache;
    kv::diy::DIYCorpusCache &diycache(bool comparecorpus);
    // The tables of the DIY corpus or of the compare corpus, as the walks read them.
    kv::diy::DIYCorpusView diycorpusview(bool comparecorpus);
    // The pair orders by lex_id1 and lex_id2 and the forms by key, for one node's collocations:
    // made again only when the corpus's tables changed.
    const kv::diy::DIYPairIndex &opendiycollocationcursors(bool comparecorpus);
    // The search buttons' start and end (after stopprocess): the "Progress" page, then the lines
    // or the Search page and one message for a failure.
    void showdiysearchprogress();
    void enddiysearchclick(bool ok, const QString &failure);
    // The word list's forms by key for the single box, while the list is unchanged.
    std::shared_ptr<kv::diy::DIYWordListIndex> diywordlistindex;

    // ---- the DIY collocation pages (src/diy/form5_diycollocationpages.cpp)
    QPushButton *DIYMICollocationsAdvGlowButton27 = nullptr; // "Calculate MI Col."
    QPushButton *DIYLLCollocationsAdvGlowButton26 = nullptr; // "Calculate LL Col."
    // Both buttons: the collocations of the word selected in the DIY word list as a "Table N"
    // page, MI and association scores or the LL evidence rows.
    void DIYMICollocationsAdvGlowButton27Click(QObject *Sender);
    // One row of the LL table, written into the grid's row.
    static void addllevidencerow(kv::ui::StringGrid *grid, int row, const QString &text, qint64 frequency, int level,
                                 double ll);

    // ---- the DIY research tools (src/diy/form5_diyresearchtools.cpp): the ten buttons share one
    // handler; "Get Wordlist Statistics", "Get MI && LL Scores" and the two per-text and
    // per-category statistics buttons are declared with the search part's controls.
    QPushButton *DIYWordListGetKeyWordsAdvGlowButton = nullptr, *DIYWordListGetKeyKeyWordsAdvGlowButton = nullptr,
                *DIYKeyAssociatesAdvGlowButton = nullptr, *DIYWordListGetKeyWordsPerTextAdvGlowButton = nullptr,
                *DIYWordListGetKeyWordsPerCategoryAdvGlowButton = nullptr, *HighlightMWUinTextAdvglowbutton = nullptr;
    void DIYWordListGetKeyWordsAdvGlowButtonClick(QObject *Sender);
    std::optional<kv::diy::DIYResearchButton> diyresearchbutton(QObject *Sender) const;
    // The seven tables of the DIY corpus or of the DIY compare corpus.
    kv::diy::DIYCorpusTables diytables(bool comparecorpus) const;
    // The compare corpus's word list as the second item list, in DIYCorpusWordsClientDataSet2.
    void builddiywordfreqtable();
    // ---- the DIY clusters (src/diy/form5_diyclusters.cpp, page_diyclusters.cpp)
    QPushButton *DIYCalculateClustersAdvGlowButton = nullptr; // "Calculate Clusters" on "Wordlist Tools"
    // The clusters of 2 to 5 tokens around the word selected in the DIY word list.
    void DIYCalculateClustersAdvGlowButtonClick();
    QWidget *DIYClustersAdvOfficePage = nullptr;        // "Clusters"
    std::array<QCheckBox *, 6> DIYClustersCheckItems{}; // DIYClustersCheckItem1 .. 6: "3 Words" .. "8 Words"
    QSpinBox *DIYClustersSpinEdit = nullptr;            // the minimum frequency
    QRadioButton *DIYClustersRadioItem25 = nullptr, *DIYClustersRadioItem26 = nullptr,
                 *DIYClustersRadioItem27 = nullptr;
    QComboBox *RefCorpusCategoriesDBAdvSmoothComboBox3 = nullptr;     // the online corpus's categories
    QPushButton *DIYAllClustersAdvGlowButton = nullptr;               // "Get Clusters"
    QPushButton *DIYTextClustersMatchOnlineAdvGlowButton43 = nullptr; // "Match Clusters with Online Corpus"
    // Both buttons: the clusters of the ticked lengths in the whole corpus, shown here or sent to
    // the server with the matching button.
    void DIYAllClustersAdvGlowButtonClick(QObject *Sender);
    void DIYClusterButtonBarItem1ElementClick(int index);
    void RefCorpusClusterMatchSingleCategoryCheckItem9ItemCheckChanged(bool checked);
    void buildDIYClustersPage();

    // ---- DIY corpora: the builder's run (src/diy/form5_diybuilder.cpp)
    void DIYCreateWordlistfromFileAdvGlowButtonClick(QObject *Sender);
    // Appends one text of the run in progress (its texts row, then the tokeniser); false once
    // "Stop Process" is disabled. The bar shows the run's texts: this is text `index` of `count`.
    bool diyaddtext(const QString &filename, const QString &text, const QString &category, qint64 index = 0,
                    qint64 count = 1);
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
    // The word list's tools that work on the DIY corpus's words are enabled while it has any;
    // those that also ask the server, while it has any and the window is online.
    void enablediywordlisttools();
    void enablediyservertools(bool online);
    bool diycorpushaswords() const;
    // The message under the DIY search box speaks of the corpus it was searched in: a corpus
    // changed by an import, an open or a swap clears it.
    void cleardiysearchboxmessage();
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
    QPushButton *ButtonItem7 = nullptr;                          // "Sentence && Paragraph..." -> Advanced Settings
    QPushButton *DIYAdvancedSettingsBackAdvGlowButton = nullptr; // "Back" to Import Text
    QPlainTextEdit *PlainTextMemoForKeyWords = nullptr;          // pasted text; files are loaded into it too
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
    void AdvStickyPopupMenu1MenuItems13Click(); // "Make probe corpus..." (reads lastpopupsender)
    // A probe card's text from a line's contexts and node; U+200B marks sentence and paragraph ends.
    static QString probecardtext(const QString &leftfull, const QString &node, const QString &rightfull,
                                 bool sentenceonly, const QString &joiner);
    QWidget *DIYTextToolsOfficePage1 = nullptr; // the DIY page of the research tools
    // The DIY multiple search's page and its five boxes.
    QWidget *DIYTextMultiSearchAdvOfficePage1 = nullptr;
    kv::ui::AdvEdit *DIYMultiSearchAdvEdit1 = nullptr, *DIYMultiSearchAdvEdit2 = nullptr,
                    *DIYMultiSearchAdvEdit3 = nullptr, *DIYMultiSearchAdvEdit4 = nullptr,
                    *DIYMultiSearchAdvEdit5 = nullptr;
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

protected:
    // ---- state only this part's handlers keep
    QString diyprobecategory; // the text category of the probe cards waiting for the builder

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    QWidget *buildDIYCorpusPage();
    void buildDIYWordListPage();
    void buildDIYImportPage();
    void buildDIYSettingsPage();
    void buildDIYCorpusFilesPage();
    QWidget *buildDIYMultiSearchPage();
    void buildProgressPage();
};
