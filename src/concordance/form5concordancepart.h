#pragma once

// The main window's concordance part: the line grids, their fields, orders and views.

#include "currentcard.h"
#include "featurefilter.h"
#include "form5searchpart.h"

namespace kv::ui {
class StickyPopupMenu;
} // namespace kv::ui

class Form5ConcordancePart : public Form5SearchPart, public kv::concordance::CurrentCardFields {
public:
    using Form5SearchPart::Form5SearchPart;

    // ---- the one- or two-sided layout of the result pages, the side swap (sides)
    void setcomparelayout(bool onesided);
    bool hidedualmode = false;
    // Makes the splitter, swap and filter buttons; run once by the layout after every page.
    void setupsidecontrols();
    void PrimingDockSplitterButtonClick();
    void SwapButtononRightLinesClick();
    // Exchanges every per-side result (true) or copies side A's into side B (false).
    void swapleftrightresults(bool swap);
    // Exchange or copy every row of two tables, whatever their filter.
    static void swapclientdatasets(kv::dataset::DataSet &a, kv::dataset::DataSet &b);
    static void copyclientdataset(kv::dataset::DataSet &a, kv::dataset::DataSet &b);
    QPushButton *KWICViewSplitterButton = nullptr, *CollocationsViewSplitterButton = nullptr,
                *TagsViewSplitterButton = nullptr, *AssociatesViewSplitterButton = nullptr,
                *FrequenciesAdvGlowSplitterButton = nullptr;
    QPushButton *SwapButtononRightLines = nullptr, *FilterAdvGlowButton = nullptr;
    // (sides: end)

    // ---- line marking and the filter states (line filters)
    void setupfiltermenu();
    kv::ui::StickyPopupMenu *FiltersAdvStickyPopupMenu = nullptr;
    void FilterAdvGlowButtonClick();
    void FiltersAdvStickyPopupMenuMenuShow();
    void FiltersAdvStickyPopupMenuMenuHide();
    void FiltersAdvStickyPopupMenuItemClick(int item); // every item's click goes through here
    void FiltersAdvStickyPopupMenuMenuItems0Click();
    void FiltersAdvStickyPopupMenuMenuItems1Click();         // Search Inside...
    void FiltersAdvStickyPopupMenuMenuItems2Click(int item); // Select All / Clear Selection (A)
    void FiltersAdvStickyPopupMenuMenuItems3Click(int item); // the same for side B
    void FiltersAdvStickyPopupMenuMenuItems4Click();
    void FiltersAdvStickyPopupMenuMenuItems5Click();
    void FiltersAdvStickyPopupMenuMenuItems6Click(int item); // the four filter commands
    void FiltersAdvStickyPopupMenuMenuItems10Click();
    void clearleftlineselection();
    void clearrightlineselection();
    void leavecomparemode();
    // Back to unfiltered lines without check boxes; run before every request that replaces lines.
    void clearlinefilters();
    // Sets both mark counts from the rows whose user_rating is 1.
    void recountmarkedlines();
    // Ticks every line of a side, or clears every tick.
    void markalllines(kv::Side side, bool selectall);
    bool linestwosided() const;
    // (line filters: end)

    // ---- the priming-feature line filter (feature filter): the Graphs page's Mark buttons
    kv::concordance::FeatureFilter primingfeaturefilter;
    int collectfeaturefilter();
    // The current row of a line table against primingfeaturefilter.
    bool linepassesfeaturefilter(kv::dataset::DataSet &lines);
    void MarkConcordanceLinesAdvGlowButton11Click(QObject *Sender); // all three Mark buttons
    // (feature filter: end)

    // ---- the lines' filter
    TLinesFilterState filtermode = lfsUnfilteredNoCheckboxes;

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

    // The line views' routines the flow calls.
    // `dataset` is the request's data set number: 1 side A, 2 side B, 3 side B from the compare corpus.
    void preparelinefields(int dataset);
    void RankingMethodAdvSmoothComboBox1CloseUp();
    void RightSideRankingAdvSmoothComboBox2CloseUp();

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
    QLabel *DefaultRankingTextItem8 = nullptr;       // Options, "Default ranking method"
    QPushButton *RankingmethodButtonItem7 = nullptr; // "Set"
    // (line orders: end)

    // ---- line grids (grids, card view, mark count, view options)
    // Binds both line grids to their tables, their card labels, count labels, load-more buttons
    // and the view-options menu; run once by the layout.
    void setuplinegrids();
    void layoutresultgrids();
    // Sizes both card panels for the window and, with two sides shown, for the narrower side.
    void fitcardpanels();
    QWidget *KWICViewLeftPanel = nullptr, *KWICTabRightToolBar = nullptr;
    // Side B of the result pages, hidden in the one-sided layout.
    QWidget *CollocationsMainRightPanel = nullptr, *TagsMainRightPanel = nullptr, *AssociatesMainRightPanel = nullptr;
    QWidget *AdvGridLeftHeaderPanel = nullptr, *AdvGridRightHeaderPanel = nullptr, *AdvGridLeftFooterPanel = nullptr,
            *AdvGridRightFooterPanel = nullptr;
    QLabel *LeftLineCountLabel = nullptr, *RightLineCountLabel = nullptr;
    QPushButton *LeftGridLoadMoreButton = nullptr, *RightGridLoadMoreButton = nullptr;
    class QMenu *ViewOptionsAdvStickyPopupMenu = nullptr;
    QList<class QAction *> ViewOptionsItems; // the menu's 15 items by index, separators included
    // Marked lines of each side, recounted from the rows whose user_rating is 1.
    int leftnumberselected = 0, rightnumberselected = 0;
    int countmarkedlines(kv::Side side);
    bool sideshowscheckboxes(kv::Side side) const;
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

    // ---- the expanded card of the Text Info tab: the current card's fields, filled from a line,
    // from the corpus text list or from the server's wider context (form5_textinfo.cpp)
    // The current card's fields are those of kv::concordance::CurrentCardFields, a base.
    // Draws the expanded card from the fields above.
    void showcurrentcardcontext();
    // "Show info..." of the shared menu: the card of the line the menu was opened on.
    void AdvStickyPopupMenu1MenuItems15Click();
    // Whether "Show info..." opened on sender could fetch a card: online, with server lines on
    // the sender's side (a line grid or card of side A, else side B).
    bool showinfocanact(const QObject *sender) const;
    void ScrollCurrentCardUpButtonClick(QObject *Sender); // both scroll buttons
    kv::ui::MiniHtmlLabel *HTMLabel1 = nullptr;           // the expanded card
    // Binds the scroll buttons, once.
    void connectcurrentcard();
    // "Show details" of the corpus text list: the text from its start, then its details.
    void ShowTextDetailsButtonClick();
    void OpenTextWebsiteAdvGlowButtonClick();
    // The steps of the two Text Info requests: the text's details and metadata onto the
    // Information page from the first record of TextConcClientDataSet1; the card from the
    // wider context in the same table.
    void filltextinformationpage(kv::dataset::DataSet &details);
    void updatecurrentcardfromtextblock(kv::dataset::DataSet &block);
    // Shows the Information page of the Text Info tab.
    void showtextinformationpage();
    // Binds the Text Info tab's controls, once.
    void connecttextinfo();

protected:
    // ---- state only this part's handlers keep
    std::array<int, 8> sentenceposition_filter{};

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    void buildLinesPage();
};
