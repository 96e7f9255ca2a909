// The main window's one-time set-up at start-up.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "Tsearchboxwords2.h"
#include "cardtemplates.h"

#include "dataset/builtinpackets.h"
#include "ui/buttonbar.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include "ui/stringgrid.h"
#include <QChartView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QVBoxLayout>

using kv::dataset::DataSet;
using kv::search::Tsearchboxwords2;

namespace {

// Side A's sort orders: caption, the index each selects (its hint), and the key word of the
// alphabetical orders in the Tag.
struct RankingItem {
    const char *caption;
    const char *index;
    int tag;
};
const RankingItem kRankingItems[] = {
    {"Random Order", "Random Order", 0},
    {"Text Order", "Text Order", 0},
    {"Collocations", "Collocations (Both)", 0},
    {"Collocations (L)", "Collocations (Left)", 0},
    {"Collocations (R)", "Collocations (Right)", 0},
    {"Links Across Texts", "Links Across Texts (Both)", 0},
    {"Links Across Texts (L)", "Links Across Texts (Left)", 0},
    {"Links Across Texts (R)", "Links Across Texts (Right)", 0},
    {"Links Within Texts", "Links Within Texts", 0},
    {"Dictionary Style", "Dictionary Style", 0},
    {"Alphabetical L1", "Alphabetical L1", 1},
    {"Alphabetical R1", "Alphabetical R1", 1},
};

} // namespace

void TForm5::loadTips()
{
    DataSet &tips = Form2->TipsClientDataSet;
    if (tips.isOpen())
        return;
    tips.disableControls();
    kv::dataset::loadBuiltinPacket(92, tips);
    tips.setLogChanges(false);
    // Every run shows its own selection of tips, in its own order.
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    for (tips.first(); !tips.eof(); tips.next()) {
        tips.edit();
        tips.fieldByName(QStringLiteral("hintlevel")).setInteger(int(random.bounded(128)));
        tips.post();
    }
    tips.setIndexFieldNames(QStringLiteral("hintlevel"));
    tips.first();
    int topical = 0;
    while (!tips.eof() && tips.recordCount() > 12) {
        if (tips.fieldByName(QStringLiteral("topics")).asString().isEmpty()) {
            tips.next();
        } else if (topical < 10) {
            ++topical;
            tips.next();
        } else {
            // Deleting the last row leaves the cursor on the row before it, which must not be
            // judged again: the walk is over.
            const bool lastrow = tips.recNo() == tips.recordCount();
            tips.deleteRecord();
            if (lastrow)
                break;
        }
    }
    tips.enableControls();
    tips.first();
}

void TForm5::showTip()
{
    DataSet &tips = Form2->TipsClientDataSet;
    if (!tips.isOpen() || tips.isEmpty())
        return;
    // Past the last tip only the end is marked: the last tip stays one more period.
    if (tips.eof())
        tips.first();
    else
        tips.next();
    DBHTMLabel1->refresh();
    DBHTMLabel1GetData();
}

void TForm5::buildButtonBars()
{
    for (kv::ui::ButtonBar *bar : {AdvPolyList10, AdvPolyList22})
        for (const char *e : {"Select all", "Clear all", "4+", "5+", "6+", "7+"})
            bar->addElement(QString::fromLatin1(e));
    AdvPolyList11->addElement(QStringLiteral("Default"));
    AdvPolyList12->addElement(QStringLiteral("Default"));
    bindresearchpresets();
}

void TForm5::domainformsetup()
{
    // 1. Tips
    loadTips();
    DBHTMLabel1->setTemplate(QStringLiteral(
        "<BR><BR><FONT face=\"Tahoma\"><b><FONT size=\"16\"><#heading></FONT></b><BR><HR><BR><FONT size=\"12\">"
        "<#message></FONT></FONT>"));
    DBHTMLabel1->setFieldSource([](const QString &name) {
        DataSet &tips = Form2->TipsClientDataSet;
        if (!tips.isOpen() || tips.isEmpty())
            return QString();
        const auto f = tips.findField(name);
        return f.isValid() ? f.displayText() : QString();
    });
    DBHTMLabel1->refresh();
    DBHTMLabel1GetData();

    // 2.
    DIYCorpusDisplayname = QStringLiteral("user text");
    DIYCompareCorpusDisplayname.clear();

    // 3. Chart views, each filling its panel.
    auto makeChart = [](QChartView *&view, const char *name, QWidget *panel, bool toBack) {
        view = new QChartView(panel);
        view->setObjectName(QString::fromLatin1(name));
        view->setBackgroundBrush(Qt::white);
        view->setRenderHint(QPainter::Antialiasing);
        panel->layout()->addWidget(view);
        if (toBack)
            view->lower();
    };
    makeChart(FreqTabLeftAdvGDIPChartView, "FreqTabLeftAdvGDIPChartView", FrequenciesMainLeftAdvSmoothPanel, true);
    makeChart(FreqTabRightAdvGDIPChartView, "FreqTabRightAdvGDIPChartView", FrequenciesMainRightAdvSmoothPanel, true);
    makeChart(CategoryAdvGDIPChartView, "CategoryAdvGDIPChartView", AdvSmoothPanel3, false);
    makeChart(CompareCategoryAdvGDIPChartView, "CompareCategoryAdvGDIPChartView", CompareCorpusInfoAdvSmoothPanel18,
              false);

    // Tab pictures come from the icon form, which exists from here on.
    const int images[] = {7, 19, 30, 31, 32, 33, 34, -1, -1, 9, -1, -1};
    for (int i = 0; i < MainOfficePager->pageCount() && i < int(std::size(images)); ++i)
        if (images[i] >= 0)
            MainOfficePager->setTabIcon(i, Form7->GeneralMessageIconImageList1.icon(images[i]));
    // No news until a connection brings some.
    AdvGlowButton10->setIcon(Form7->GeneralMessageIconImageList1.icon(AdvGlowButton10ImageIndex));
    AdvGlowButton1->setIcon(Form7->GeneralMessageIconImageList1.icon(12));

    // 4.
    MainOfficePager->setTabVisible(MainOfficePager->indexOf(TextInfoTab), false);
    DIYTextToolsAdvOfficePager1->setTabVisible(DIYTextToolsAdvOfficePager1->indexOf(DIYAdvancedSettingsAdvOfficePage1),
                                               false);
    ResearchToolsAdvOfficePager1->setTabVisible(ResearchToolsAdvOfficePager1->indexOf(MetaDataFiltersAdvOfficePage1),
                                                false);
    // The DIY multiple-search boxes exist for the shared menu; their tab shows once a search
    // runs from them.
    DIYTextToolsAdvOfficePager1->setTabVisible(DIYTextToolsAdvOfficePager1->indexOf(DIYTextMultiSearchAdvOfficePage1),
                                               false);
    // Buttons whose work the program cannot do yet stay out of sight rather than do nothing
    // when pressed: the DIY word list's statistics, its lines from the hidden multiple-search
    // boxes and its cluster presets.
    for (QWidget *b : std::initializer_list<QWidget *>{
             DIYWordListGetWordListStatsAdvGlowButton, DIYGetMIScoresAdvGlowButton,
             DIYWordListGetWordListStatsPerTextAdvGlowButton, DIYWordListGetWordListStatsPerCategoryAdvGlowButton,
             DIYMultiSendtoLeftAdvGlowButton, DIYMultiSendtoRightAdvGlowButton, AdvPolyList22,
             findChild<QLabel *>(QStringLiteral("DIYClusterLengthLabel"))})
        if (b)
            b->setVisible(false);
    ResearchToolsAdvOfficePager1->setActivePageIndex(0);
    MultiSearchCatsDBAdvSmoothComboBox3->setEnabled(false);
    WordlistCategoriesDBAdvSmoothComboBox3->setEnabled(false);
    ClustersCategoryFilterDBAdvSmoothComboBox3->setEnabled(false);

    // 5. Text in 8-bit fields is UTF-8 throughout: the table engine stores it so.

    // 6.
    thelastautotagstring.clear();
    thelastautocompletelookup.clear();
    thelastlanguagefilterlookup = 0;
    allowmaintabchanges = true;
    allownexttabchange = false;
    needprimingdockupdateleft = needprimingdockupdateright = false;
    lastpopupstring.clear();
    leftcurrentsearchterm = rightcurrentsearchterm = tagcurrentsearchterm = -1;

    // 7. The companion grids stay out of sight until a table view asks for them.
    for (kv::ui::StringGrid *g : {CollocationsAdvStringGrid1, CollocationsAdvStringGrid2, TagsAdvStringGrid1,
                                  TagsAdvStringGrid2, AssociatesAdvStringGrid1, AssociatesAdvStringGrid2}) {
        g->setGeometry(1000, g->y(), g->width(), 1);
        g->hide();
    }

    // 8.
    thetagsmode = thecategorymode = 0;
    RankingMethodAdvSmoothComboBox1->clear();
    for (const RankingItem &item : kRankingItems) {
        RankingMethodAdvSmoothComboBox1->addItem(QString::fromLatin1(item.caption), item.tag);
        const int i = RankingMethodAdvSmoothComboBox1->count() - 1;
        RankingMethodAdvSmoothComboBox1->setItemData(i, QString::fromLatin1(item.index), Qt::ToolTipRole);
    }
    RankingMethodAdvSmoothComboBox1->setCurrentIndex(2);
    languagefilter = 2;
    setsimilarmeaningflags();
    hidedualmode = false;
    setcomparelayout(true);
    defaultresultstab = MainOfficePager->indexOf(KWICTab);
    SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);

    // 9.
    for (QWidget *page : {PleaseWaitTab, ProgressTabAdvOfficePage, CorpusInfoTab})
        MainOfficePager->setTabVisible(MainOfficePager->indexOf(page), false);

    // 10. Screen fit.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        QSize size = this->size();
        if (s.width() < 1024)
            size.setWidth(s.width() - 50);
        if (s.height() < 800)
            size.setHeight(s.height() - 50);
        resize(size.boundedTo(s.size()).expandedTo(minimumSize()));
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // 11.
    leftsidelastchanged = true;
    filtermode = lfsUnfilteredNoCheckboxes;
    sentenceposition_filter.fill(0);
    ClearFeatureCounts(kv::Side::Left, true);
    ClearFeatureCounts(kv::Side::Right, true);
    leftsearchrequest = std::make_unique<Tsearchboxwords2>();
    rightsearchrequest = std::make_unique<Tsearchboxwords2>();
    performinglookup = false;

    // 12.
    buildPrimingCatalogue();

    // 13.
    kwicfont = DBAdvGrid1->font();
    Othergridfont = CollocationsAdvStringGrid1->font();
    CollocationFont = Form7->DefaultCollocationFont;
    SmallpanelFont = Form7->DefaultSmallCloudFont;
    ChartFont = Form7->DefaultChartFont;

    // 14.
    RightSideRankingAdvSmoothComboBox2->blockSignals(true);
    RightSideRankingAdvSmoothComboBox2->clear();
    RightSideRankingAdvSmoothComboBox2->addItem(QStringLiteral("Match left side"), 0);
    for (int i = 0; i < RankingMethodAdvSmoothComboBox1->count(); ++i) {
        RightSideRankingAdvSmoothComboBox2->addItem(RankingMethodAdvSmoothComboBox1->itemText(i),
                                                    RankingMethodAdvSmoothComboBox1->itemData(i));
        RightSideRankingAdvSmoothComboBox2->setItemData(
            i + 1, RankingMethodAdvSmoothComboBox1->itemData(i, Qt::ToolTipRole), Qt::ToolTipRole);
    }
    RightSideRankingAdvSmoothComboBox2->blockSignals(false);

    // 15.
    buildButtonBars();

    // 16.
    // Silver on slate: the three companion-table pages stand apart from the others and stay legible.
    for (QWidget *page : {AssociatesTab, CollocationsTab, TagsTab}) {
        MainOfficePager->setTabTextColor(MainOfficePager->indexOf(page), QColor(0xC0, 0xC0, 0xC0));
        MainOfficePager->setTabBackgroundColor(MainOfficePager->indexOf(page), QColor(0x3E, 0x4C, 0x5E));
    }

    // 17.
    KeyWordToolsAdvOfficePager->setActivePageIndex(1);
    DIYTextToolsAdvOfficePager1->setActivePageIndex(1);
    binddiytextlabels();

    // 18. The card template.
    DBHTMLabel2->setTemplate(kv::concordance::cardTemplateT1());
    DBHTMLabel3->setTemplate(DBHTMLabel2->html());
    cardcolumntemplate1 = cardcolumntemplate2 = DBHTMLabel2->html();

    // The suggestion lists follow their tables of the hub, which exists by now.
    bindsuggestionlists();
    // The shared right-click menu, once every control it serves exists.
    setuppopupmenu();
    bindsearchboxmenus();
    connectsentencebreakdown();
}
