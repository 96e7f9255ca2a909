#pragma once

// The main window's results part: frequencies, graphs, clouds, the priming features and the
// log-likelihood calculator.

#include "form5concordancepart.h"
#include "primingfeatures.h"
#include "primingtablerules.h"
#include "ui/stringgrid.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>

namespace kv::ui {
class CloudPanel;
class RangeSlider;
} // namespace kv::ui

// The per-side priming-feature counts and priming sets are the PrimingCounts fields
// (leftallfeatures, leftfilterfeatures, ..., leftprimingset, leftprimingsetll, ...).
class Form5ResultsPart : public Form5ConcordancePart, public kv::concordance::PrimingCounts {
public:
    using Form5ConcordancePart::Form5ConcordancePart;

    // ---- the priming dock and the clouds of the shown page
    void updateprimingdock(kv::Side side, bool hide);
    void AdvSmoothDock1ItemClick(int index);
    void drawvisibleclouds();

    // ---- the redraw of the result pages (form5_cloudpages.cpp)
    void CloudDrawingTimer1Timer();
    void drawvisiblecloudsgo();
    int countcloudlabels(const QWidget *panel);
    void autogrowcloudgrid(kv::ui::StringGrid *grid);
    void AdvSmoothToggleButton1Click(QObject *Sender);
    void AdvSmoothToggleButton3Click(QObject *Sender);
    void AdvSmoothToggleButton5Click(QObject *Sender);
    void DefaulttoCloudsRadioItem16ItemCheckChanged(QObject *Sender, bool checked);
    void CollocationStatisticAdvSmoothComboBox1BItemSelected();
    QComboBox *CollocationStatisticAdvSmoothComboBox1B = nullptr;
    // The cloud/table pairs of the Collocations (1, 2), Labels (3, 4) and Associates (5, 6) pages.
    QPushButton *AdvSmoothToggleButton1 = nullptr, *AdvSmoothToggleButton2 = nullptr, *AdvSmoothToggleButton3 = nullptr,
                *AdvSmoothToggleButton4 = nullptr, *AdvSmoothToggleButton5 = nullptr, *AdvSmoothToggleButton6 = nullptr;
    // How many redraws have run, so a burst of requests can be seen to cost one.
    int drawvisiblecloudsgocount = 0;

    // ---- the collocation grids' handlers, shared with the other result grids
    // (form5_collocationgrids.cpp); setupresultgrids binds them once every page is built.
    void setupresultgrids();
    QString CollocationsAdvStringGrid1GetFloatFormat(int column, int row) const;
    // The alignment of a result grid, told apart by the grid: priminggrid, the collocation
    // grids, else by the grid's "Tag" property (the research tool's type). Row -1 is the header.
    Qt::Alignment CollocationsAdvStringGrid1GetAlignment(const QObject *Sender, int column, int row) const;
    void bindresultgridalignment(kv::ui::StringGrid *grid);
    // Silver top, left and right lines on the data cells of columns 0 to 3 (the plot tables).
    kv::ui::StringGridBorder CollocationsAdvStringGrid1GetCellBorder(int column, int row) const;
    void LeftFrequenciesAdvStringGrid1MouseEnter(QWidget *grid);
    void bindgridfocus(kv::ui::StringGrid *grid);

    // ---- priming-feature catalogue and table
    kv::ui::PolyPager *addprimingfeaturegroup(const QString &caption, const QString &icon);
    kv::ui::CheckList *addprimingfeaturepage(kv::ui::PolyPager *group, const QString &caption, const QString &pageIcon,
                                             int pageCode, const QString &dockIcon);
    void addprimingfeatureitem(kv::ui::CheckList *list, const QString &caption, const QString &icon, bool enabled,
                               int kind, int code);
    void resetpriminggrid();
    void bindpriminggrid();

    // ---- the features table (form5_primingtable.cpp)
    void fillpriminggrid();
    // Writes one row; values null: the side has nothing to show, only the captions are written.
    void addpriminggridrow(const QString &group, const QString &page, const QString &item, kv::Side side,
                           const kv::results::PrimingTableValues *values);
    bool primingtablehasdata(kv::Side side) const;
    kv::results::PrimingTableSide primingtableside(kv::Side side);
    QString PrimingGridAdvStringGridGetFloatFormat(int column) const;
    void GroupedGridsGetCellColor(int column, int row, QFont &font) const;
    void priminggridCheckBoxChange(int column, int row, bool checked);
    // The corpus norm percentage of a feature in side A's / side B's corpus; -1 when unknown.
    int leftfeaturenormproportion(int code);
    int rightfeaturenormproportion(int code);
    // Every feature's norm in one pass over the side's norm table (entry k for feature k).
    std::array<int, 52> featurenormproportions(kv::Side side);
    void GraphTabcheckitem1ItemCheckChanged();
    void SelectAllFeaturesClick();

    // ---- the feature charts (form5_primingcharts.cpp)
    // The shown feature page's chart, built once while its view is empty; the "Tables" group's
    // table, rebuilt when shown while marked stale.
    void AdvPolyPager1Change();
    // The chart view of a feature page; null for the "Tables" group.
    QChartView *primingchartview(int group, int page) const;
    // Empties every feature page's chart (the redraw's first step).
    void clearprimingcharts();

    // ---- priming-feature counts of the line tables (form5_featurecounts.cpp)
    void ClearPrimingSets(kv::Side side);
    void ClearFeatureCounts(kv::Side side, bool clearsets);
    void tallylinefeatures(kv::Side side);
    void recountfilteredfeatures(kv::Side side);

    // ---- the log-likelihood calculator (form5_llcalc.cpp)
    void buildllcalcpage(QWidget *page);
    void refreshllcalcgrid();
    void LLCalcAdvStringGrid1CellValidate(int column, int row, const QString &text);
    void LLCalcSwapValuesAdvGlowButton1Click();
    QComboBox *LLCalcFocusAdvComboBox1 = nullptr, *LLCalcSigAdvComboBox = nullptr, *LLCalcPerAdvComboBox1 = nullptr;
    QSpinBox *LLCalcFeaturesAdvSpinEdit1 = nullptr;
    QCheckBox *LLCalcShowArrowsCheckBox = nullptr, *LLCalcShowNegCheckBox1 = nullptr;
    QPushButton *LLCalcSwapValuesAdvGlowButton1 = nullptr;
    QLabel *LLCalcFormatReminderLabel1 = nullptr, *morethanonerowLabel24 = nullptr;

    // ---- the six cloud builders (form5_cloudbuilders.cpp): one result table as a cloud on its
    // panel, or as rows of the view's grid
    void BuildMWUCollocationCloud(kv::ui::CloudPanel *panel, kv::ui::StringGrid *grid, kv::dataset::DataSet &table,
                                  int limit, const QFont &cloudfont, bool cloudview, int ownlimit, int otherlimit);
    void BuildDeltaPCloud(kv::ui::CloudPanel *panel, kv::dataset::DataSet &table, int limit, const QFont &cloudfont,
                          bool cloudview, kv::ui::StringGrid *grid, int ownlimit, int otherlimit);
    void BuildCollocateCloud(kv::ui::CloudPanel *panel, kv::dataset::DataSet &table, const QString &wordfield,
                             const QString &scorefield, int limit, const QFont &cloudfont, bool cloudview,
                             kv::ui::StringGrid *grid, int ownlimit, int otherlimit);
    void BuildClusterCloud(kv::ui::CloudPanel *panel, kv::dataset::DataSet &table, const QString &wordfield,
                           const QString &valuefield, int limit, const QFont &cloudfont, bool cloudview,
                           kv::ui::StringGrid *grid);
    void BuildLabelCloud(kv::ui::CloudPanel *panel, kv::dataset::DataSet &table, const QString &wordfield,
                         const QString &valuefield, int neighbourhood, int totalhits, kv::ui::RangeSlider *slider,
                         kv::ui::StringGrid *grid, bool cloudview, const QFont &cloudfont, int limit);
    void BuildCategoryAssociatesCloud(kv::ui::CloudPanel *panel, kv::dataset::DataSet &table, int limit,
                                      kv::ui::StringGrid *grid, const QString &caption, const QString &valuefield,
                                      bool cloudview, const QFont &cloudfont);
    // Enables "Load more" unless the shown sides already hold 100 collocations each.
    void applyloadmorecollocationsrule(int ownlimit, int otherlimit);
    QPushButton *LoadMoreCollocationsAdvGlowButton = nullptr;

    // ---- the Labels and Associates pages' controls (form5_labelpages.cpp)
    void LeftTextTagFocalPointClick(QObject *Sender);
    void LeftSectionTagFocalPointClick(QObject *Sender);
    void LeftProducerTagFocalPointClick(QObject *Sender);
    void LeftMeaningTagFocalPointClick(QObject *Sender);
    void LeftMeaningSpinButton1UpClick(QObject *Sender);
    void LeftMeaningSpinButton1DownClick(QObject *Sender);
    void LeftAssociatesTopCategoryButtonClick(QObject *Sender);
    void LeftAssociatesSecondCategoryButtonClick(QObject *Sender);
    void LeftAssociatesOtherCategoryButtonClick(QObject *Sender);
    void LeftAssociatesEmptyCategoryButtonClick(QObject *Sender);
    void LeftAssociatesTopCategoryNormGetTrackLabelText(QObject *Sender, int position, QString &text);
    Qt::Alignment TagsAdvStringGrid1GetAlignment(int column, int row) const;
    QString TagsAdvStringGrid1GetFloatFormat(int column, int row) const;
    QString AssociatesAdvStringGrid1GetFloatFormat(int column, int row) const;
    // The resize routine's part for these pages: the panels take their places, then the shown
    // page is redrawn.
    void relayoutresultpanels();
    // The label panels of a side by the zoom; the category panels by the zoom and by what each
    // group has to show.
    void arrangelabelpanels(kv::Side side);
    void arrangecategorypanels(kv::Side side);
    void arrangeresultpanels();
    // The neighbourhood link count (2..8) is its "Tag".
    QWidget *LeftMeaningSpinButton1 = nullptr;
    // ---- "Table N" result pages (form5_resulttables.cpp), their fillers (form5_fillers.cpp), the
    // sentence MWU tables (form5_sentencemwu.cpp), the plot (form5_plottable.cpp) and the norms
    // (form5_norms.cpp)
    kv::ui::StringGrid *newresultstable(int type, const QString &caption);
    // One for rows written one by one: a column per header, the rows numbered, no sort
    // indicator, and scroll bars as needed for a table wider or longer than the page.
    kv::ui::StringGrid *newresultstable(int type, const QString &caption, const QStringList &headers);
    void populateresearchtoolsresultsgrid(int thetooltype, const QString &thecaptionstring,
                                          const QString &extradatastring);
    // The fill of one tool type; raises when a table lacks a field it reads.
    void fillresultstable(kv::ui::StringGrid *grid, int thetooltype, const QString &extradatastring);
    void CloseotherresultstabsAdvGlowButton27Click();
    // Frees one result page; the font panel it may carry goes back to the history page first.
    void freeresultpage(int index);
    // Builds the close-all button beside the result pager.
    void buildresulttablestools(kv::ui::Pager *pager);
    bool TagKeyWordsAdvStringGridCanSort(const kv::ui::StringGrid *grid, int column) const;
    bool TagKeyWordsAdvStringGridGetCellColor(const kv::ui::StringGrid *grid, int row) const;
    QString TagKeyWordsAdvStringGridGetFloatFormat(const kv::ui::StringGrid *grid, int column) const;
    void fillclustertable(kv::ui::StringGrid *grid, int type);
    void fillstatisticstable(kv::ui::StringGrid *grid);
    void FillKeyWordsGrid(kv::dataset::DataSet *words, kv::dataset::DataSet *units, int rowlimit,
                          const QString &numberformat, kv::ui::StringGrid *grid, int wordingkind, int growcolumn);
    void FillKeyWordComparisonGrid(kv::dataset::DataSet *table, int rowlimit, int sortcolumn, kv::ui::StringGrid *grid,
                                   const QString &numberformat, bool blankzeros);
    void FillDataSetGrid(kv::dataset::DataSet *table, int rowlimit, int sortcolumn, const QString &numberformat,
                         kv::ui::StringGrid *grid);
    void FillWordListGrid(kv::dataset::DataSet *table, int rowlimit, int growcolumn, const QString &numberformat,
                          kv::ui::StringGrid *grid);
    void FillCorpusTextScoresGrid(kv::dataset::DataSet *table, kv::ui::StringGrid *grid);
    void fillsentencemwugrid(kv::ui::StringGrid *grid);
    void fillsentencepairtable(kv::ui::StringGrid *grid, int type, const QString &pairdata);
    void SentenceMWUAdvGridAnchorClick(kv::ui::StringGrid *grid, int row, int column, const QString &anchor);
    QString SentenceMWUAdvGridGetDisplText(int column, int row, const QString &text) const;
    void fillplottable(kv::ui::StringGrid *grid);
    void AdvGlowButton23Click();
    // Builds "Show Norms for current corpus" into the Feature Keywords page.
    void buildnormsbutton(QBoxLayout *layout);
    void fillfeatureproportiongrid(kv::ui::StringGrid *grid);
    // Freq and proportion of a feature code in the main corpus: 0 and -1 when it has none.
    void featurenormandfreq(int code, qint64 &freq, int &proportion);
    QPushButton *CloseotherresultstabsAdvGlowButton27 = nullptr, *AdvGlowButton23 = nullptr;

    // ---- fields set at creation
    QList<QListWidgetItem *> primingcheckboxlist;

    // ---- fields set by the one-time set-up
    bool needprimingdockupdateleft = false, needprimingdockupdateright = false;
    int thetagsmode = 0, thecategorymode = 0;

    // ---- the log-likelihood calculator
    kv::ui::StringGrid *LLCalcAdvStringGrid1 = nullptr;

    // ---- frequencies, graphs, clouds
    QWidget *FrequenciesMainLeftAdvSmoothPanel = nullptr, *FrequenciesMainRightAdvSmoothPanel = nullptr,
            *AdvSmoothPanel3 = nullptr, *CompareCorpusInfoAdvSmoothPanel18 = nullptr;
    QChartView *FreqTabLeftAdvGDIPChartView = nullptr, *FreqTabRightAdvGDIPChartView = nullptr,
               *CategoryAdvGDIPChartView = nullptr, *CompareCategoryAdvGDIPChartView = nullptr;
    kv::ui::PolyPager *AdvPolyPager1 = nullptr;
    kv::ui::Dock *AdvSmoothDock1 = nullptr;
    QWidget *Primingpanel = nullptr;
    kv::ui::StringGrid *priminggrid = nullptr;
    QPushButton *SelectAllFeatures = nullptr;
    QPushButton *MarkConcordanceLinesLeft = nullptr, *MarkConcordanceLinesRight = nullptr,
                *MarkConcordanceLinesAdvGlowButton11 = nullptr;
    kv::ui::StringGrid *CollocationsAdvStringGrid1 = nullptr, *CollocationsAdvStringGrid2 = nullptr,
                       *TagsAdvStringGrid1 = nullptr, *TagsAdvStringGrid2 = nullptr,
                       *AssociatesAdvStringGrid1 = nullptr, *AssociatesAdvStringGrid2 = nullptr;
    QPushButton *MainCorpusWebsiteLinkButton = nullptr;

    // ---- the Frequencies and Corpus Info. pages (form5_frequencies.cpp, form5_corpusinfo.cpp)
    void FreqTabTablesAdvSmoothToggleButton8Click(QObject *Sender); // all six toggle buttons
    void drawfrequencies();
    void clearfrequencypanels(); // both charts emptied, both grids reset
    Qt::Alignment LeftFrequenciesAdvStringGrid1GetAlignment(int row, int column) const;
    QString LeftFrequenciesAdvStringGrid1GetFloatFormat(int column, int row) const;
    void drawcorpusinfochart();
    QPushButton *FreqTabGraphsAdvSmoothToggleButton7 = nullptr, *FreqTabTablesAdvSmoothToggleButton8 = nullptr,
                *FreqTabWholeCorpusAdvSmoothToggleButton9 = nullptr,
                *FreqTabCategoriesAdvSmoothToggleButton10 = nullptr,
                *FreqTabSearchTermOnlyAdvSmoothToggleButton11 = nullptr,
                *FreqTabComponentsAdvSmoothToggleButton12 = nullptr;
    kv::ui::StringGrid *LeftFrequenciesAdvStringGrid1 = nullptr, *RightFrequenciesAdvStringGrid2 = nullptr;
    QLabel *CurrentCorpusTotalSizeLabel = nullptr, *CompareCorpusTotalSizeLabel = nullptr;
    QPushButton *OpenCompareCorpusWebsitelinkButton = nullptr;
    // The DIY compare corpus's token count (the Tag of its open button).
    qint32 DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
    // The frequency charts' head-room factor; the window's width class sets it.
    double chartoffsetmultiplier = 1.35;

protected:
    // ---- state only this part's handlers keep
    kv::ui::CloudPanel *cloudpanel(const QString &name) const;
    void drawcollocationsside(kv::Side side);
    void drawlabelsside(kv::Side side);
    void drawassociatesside(kv::Side side);
    int neighbourhoodlinks() const;
    void cloudtablepair(QObject *Sender, QAbstractButton *cloud, QAbstractButton *table, kv::ui::StringGrid *grid1,
                        kv::ui::StringGrid *grid2, const char *view);

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    void buildFrequenciesPage();
    void buildGraphsPage();
    void buildCollocationsPage();
    void buildLabelsPage();
    void buildAssociatesPage();
    void buildPrimingCatalogue();
};
