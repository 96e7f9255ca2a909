// The priming-feature catalogue: the Graphs tab's groups, pages and check items, the dock's
// icons and the two filter lists built from it, and the empty features table.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "primingdockrules.h"

#include "dataset/dataset.h"

#include "system/guard.h"
#include "ui/checklist.h"
#include "ui/dock.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/smoothlistbox.h"
#include "ui/stringgrid.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// ---- The catalogue. A page's code is the Tag of its list item and the category id of its
// entries in the two filter lists. An item's Tag is kind << 8 | code: kind 1 is the feature
// itself, kind 0 with a code its complement, kind 0 with code 0 "none of the page's items
// above", kind 6 with code 0 "neither the page's second nor its third item".

struct CatalogueGroup {
    const char *caption;
    const char *icon;
};

// One page with its check list and chart. The code, not the place in kPages, ties items to it,
// while the place decides where its dock icons stand.
struct CataloguePage {
    int group; // index into kGroups
    int code;
    const char *caption;
    const char *icon;
    // Shown on both sides' dock icons until updateprimingdock puts a picture chosen from the
    // results in its place.
    const char *dockIcon;
};

// One check box. Its page field holds a page code, such as 13 for Part of Speech, unlike
// CataloguePage::group, which is an index.
struct CatalogueItem {
    int page; // page code
    const char *caption;
    const char *icon;
    // Kind and code share one int tag, with 8 bits for the code, and the chart code reads both
    // back with a mask of 255, so each must stay within 0 to 255.
    int kind;
    int code;
};

// The order here is the order of the pager's groups. The Tables group is added behind them, so a
// new entry here also moves kTablesGroup, which is defined in this file and again in
// form5_primingcharts.cpp.
constexpr CatalogueGroup kGroups[] = {
    {"Title/ Heading", "48_CategoryTitleorHeading.png"},
    {"Position", "48_CategoryPosition.png"},
    {"Sentence Type", "48_CategoryComplexityModalityVoicePolarity.png"},
    {"Grammar", "GrammarCategory_48.png"},
    {"Feeling", "Meaning5_48.png"},
    {"Repetition", "48_Repetition.png"},
};

// Within a group, row order is both page order and dock icon order. updateprimingdock hands
// primingdockpicture an icon's position, not its code, so moving a row changes which picture a
// page gets.
constexpr CataloguePage kPages[] = {
    {0, 1, "Title", "48_TextTitle.png", "120_TextTitleUGreen.png"},
    {0, 2, "Heading", "48_Heading2.png", "120_Heading2_U_Green.png"},
    {1, 3, "Text Position", "48_TextPosition2.png", "120_TextPosition2Arrows_Up_Green.png"},
    {1, 4, "Text Position", "48_TextLines.png", "120_TextLinesTopLineGreen.png"},
    {1, 5, "Paragraph Position", "48_ParagraphPosition.png", "120_ParagraphPosition_TopGreen.png"},
    {1, 6, "Sentence Position", "48_SentencePosition.png", "120_SentencePositionLeftGreen.png"},
    {1, 7, "Theme/ Rheme", "48_ThemeRhemePlain.png", "120_ThemeRhemePlain_Leaf_Green.png"},
    {1, 8, "Quotations", "Quotations_48.png", "Quotations_72.png"},
    {2, 9, "Complexity", "ComplexityV3_48.png", "ComplexityV3SimpleOnly_72.png"},
    {2, 10, "Modality", "48_Modals.png", "120_Modals_Heart_Green_Key_Green_Obligation_Green.png"},
    {2, 11, "Voice", "48_Voice2_all_white.png", "120_Voice2_activegreen.png"},
    {2, 12, "Polarity", "48_XforNot2.png", "120_XforNot2_YesGreen.png"},
    {3, 13, "Part of Speech", "PartOfSpeech2_48.png", "PartOfSpeech2_72.png"},
    {3, 14, "Definite/ Indefinite", "Determiner_48.png", "DeterminerDefiniteOnly_72.png"},
    {3, 15, "Prepositions", "48_Preposition2.png", "120_Preposition2OKGreen.png"},
    {4, 16, "Meanings", "Meaning5_48.png", "Meaning5VeryCloudy_72.png"},
    {5, 17, "Repetition", "48_Repetition.png", "120_RepetitionLinkGreen.png"},
};

// Within a page the order matters: a code-0 row sums the rows above it.
constexpr CatalogueItem kItems[] = {
    {1, "Text title", "48_TextTitleUGreen.png", 1, 1},
    {1, "Not a text title", "48_TextTitle_Block_Green.png", 0, 1},
    {2, "Paragraph heading", "48_Heading2_U_Green.png", 1, 2},
    {2, "Follows a heading", "48_Heading2FollowsHeadingGreen.png", 1, 3},
    {2, "Not a heading", "48_Heading2_noheadingnofollow.png", 0, 0},
    {3, "Text Initial", "48_TextPosition2Arrows_Up_Green.png", 1, 4},
    {3, "Text Ending", "48_TextPosition2Arrows_Down_Green.png", 1, 5},
    {3, "Not Text Initial or Text Ending", "48_TextPosition2Arrows_Up_Orange_Down_Orange.png", 0, 0},
    {4, "First Paragraph", "48_TextLinesTopLineGreen.png", 1, 6},
    {4, "Last Paragraph", "48_TextLinesBottomLineGreen.png", 1, 7},
    {4, "Not First or Last Paragraph", "TextLinesBothOrange_48.png", 0, 0},
    {5, "First Sentence", "48_ParagraphPosition_TopGreen.png", 1, 8},
    {5, "Last Sentence", "48_ParagraphPosition_Bottom_Green.png", 1, 9},
    {5, "Not First or Last Sentence", "48_ParagraphPosition_Top_Orange_Bottom_Orange.png", 0, 0},
    {6, "First fifth", "48_SentencePositionLeftGreen.png", 1, 17},
    {6, "First third", "48_SentencePositionLeftGreen.png", 1, 18},
    {6, "Last third", "48_SentencePositionRightGreen.png", 1, 20},
    {6, "Last fifth", "48_SentencePositionRightGreen.png", 1, 19},
    {6, "Not First or Last third", "48_SentencePositionLeftOrangeRightOrange.png", 6, 0},
    {7, "Theme", "48_ThemeRhemePlain_Leaf_Green.png", 1, 15},
    {7, "Rheme", "48_ThemeRhemePlain_Picture_Green.png", 1, 16},
    {8, "In Quotations", "Quotations3InQuotes_48.png", 1, 42},
    {8, "Before Quotations", "Quotations3BeforeQuotes_48.png", 1, 43},
    {8, "After Quotations", "Quotations3AfterQuotes_48.png", 1, 44},
    {8, "Mid-quotation Suspensions", "Quotations3BetweenQuotes_48.png", 1, 45},
    {8, "No Quotations", "Quotations3NoQuotes_48.png", 0, 0},
    {9, "Simple sentence", "ComplexityV3SimpleOnly_48.png", 1, 14},
    {9, "Projecting sentence", "ComplexityV3ProjectingOnly_48.png", 1, 13},
    {9, "Complex sentence", "ComplexityV3ComplexOnly_48.png", 1, 12},
    {10, "will/ would/ shall", "48_Modals_Heart_Green.png", 1, 41},
    {10, "can/ could/ may/ might", "48_Modals_Key_Green.png", 1, 39},
    {10, "must/ should/ need/ ought", "48_Modals_obligation_green.png", 1, 40},
    {10, "No modals", "48_Modals_Heart_Orange_Key_Orange_Obligation_Orange.png", 1, 38},
    {11, "Active Voice/Other", "48_Voice2_activegreen.png", 1, 35},
    {11, "Passive Voice", "48_Voice2_passivegreen.png", 1, 32},
    {11, "Basic be", "48_Voice2_begreen.png", 1, 33},
    {11, "Basic have", "48_Voice2_havegreen.png", 1, 34},
    {12, "Is", "48_XforNot2_YesGreen.png", 1, 11},
    {12, "Is Not", "48_XforNot2_NoGreen.png", 1, 10},
    {13, "Noun", "PartOfSpeech2n_48.png", 1, 21},
    {13, "Proper Noun", "PartOfSpeech2_NN_48.png", 1, 22},
    {13, "Pronoun", "PartOfSpeech2pn_48.png", 1, 23},
    {13, "Number", "PartOfSpeech2number_48.png", 1, 27},
    {13, "Adjective", "PartOfSpeech2adj_48.png", 1, 25},
    {13, "Verb", "PartOfSpeech2v_48.png", 1, 24},
    {13, "Adverb", "PartOfSpeech2av_48.png", 1, 26},
    {13, "Other/ Unknown", "PartOfSpeech2Unknown_48.png", 0, 0},
    {14, "Definite article", "DeterminerDefiniteOnly_48.png", 1, 29},
    {14, "Possessive", "DeterminerPossessive_48.png", 1, 30},
    {14, "Indefinite article", "DeterminerIndefinite_48.png", 1, 31},
    {14, "No articles", "DeterminerNone_48.png", 1, 28},
    {15, "Near Prepositions", "48_Preposition2OKGreen.png", 1, 36},
    {15, "Not Near Prepositions", "48_Preposition2OKOrange.png", 1, 37},
    {16, "Positive windows?", "Meaning5VerySunny_48.png", 1, 46},
    {16, "Solo positive matches", "Meaning5Sunny_48.png", 1, 47},
    {16, "Negative windows?", "Meaning5VeryCloudy_48.png", 1, 48},
    {16, "Solo negative matches", "Meaning5Cloudy_48.png", 1, 49},
    {16, "Neutral/ Unknown", "Meaning5_48.png", 0, 0},
    {17, "Same form", "48_RepetitionLinkGreen.png", 1, 50},
    {17, "Same family", "48_RepetitionWebGreen.png", 1, 51},
    {17, "Not repeated nearby", "48_Repetition.png", 0, 0},
};

constexpr int kTablesGroup = 6; // the last group of AdvPolyPager1: the features table

// The features table's columns; 0 is the narrow fixed column, 4 holds side A's check boxes.
const char *const kPrimingGridHeaders[] = {"",          "Type", "Subtype", "Feature", "",   "Node",
                                           "Set Freq.", "Set%", "All%",    "Norm%",   "LL", "Bayes Factor"};

// Without Form7 the result is an empty icon, so the catalogue can still be built, only without
// pictures.
QIcon picture(const QString &name)
{
    return Form7 ? Form7->GDIPPictureContainer1.icon(name) : QIcon();
}

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// The table's first data row, column "Type": empty means the table must be rebuilt before it is
// shown again. The header is the grid's own header, so that row is row 0.
void markPrimingTableStale(kv::ui::StringGrid *grid)
{
    // cellValue takes column then row, the model index row then column, so both name the same
    // cell. A cell without a value is left alone, since AdvPolyPager1Change reads it as empty
    // already.
    if (grid->rowCount() > 0 && grid->columnCount() > 1 && grid->cellValue(1, 0).isValid())
        grid->model()->setData(grid->model()->index(0, 1), QString());
}

} // namespace

// Puts a second pager inside a new page of AdvPolyPager1 and returns it for the caller to fill. It
// has to stay a direct child of that page: the chart code finds it by searching direct children,
// and addprimingfeaturepage gets the group's number from its parent widget.
kv::ui::PolyPager *Form5ResultsPart::addprimingfeaturegroup(const QString &caption, const QString &icon)
{
    QWidget *page = AdvPolyPager1->addItem(caption, picture(icon));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->setSpacing(0);
    auto *pages = new kv::ui::PolyPager(page);
    pages->setListWidth(150);
    layout->addWidget(pages);
    // A move between inner pages runs the handler that draws a missing chart, so a page gets its
    // chart when it is first shown.
    connect(pages, &kv::ui::PolyPager::changed, this,
            kv::system::guard("AdvPolyPager1Change", [this] { AdvPolyPager1Change(); }));
    return pages;
}

// Adds a page with a check list beside an empty chart view, then two dock icons and a category in
// each filter list. The returned list carries the page code as its tag, which
// addprimingfeatureitem uses as the category id, so the category is there before the first item. A
// page code of -1 makes a page without icons and categories.
kv::ui::CheckList *Form5ResultsPart::addprimingfeaturepage(kv::ui::PolyPager *group, const QString &caption,
                                                           const QString &pageIcon, int pageCode,
                                                           const QString &dockIcon)
{
    QWidget *page = group->addItem(caption, picture(pageIcon), pageCode);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(3, 0, 0, 0);
    layout->setSpacing(0);

    auto *list = new kv::ui::CheckList(page);
    list->setFixedWidth(150);
    list->setTag(pageCode);
    layout->addWidget(list);
    connect(list, &kv::ui::CheckList::itemCheckChanged, this,
            kv::system::guard("GraphTabcheckitem1ItemCheckChanged", [this] { GraphTabcheckitem1ItemCheckChanged(); }));

    // The chart is drawn later, on the page's own background, and takes no mouse work of its own.
    auto *chart = new QChartView(page);
    chart->setInteractive(false);
    chart->setBackgroundBrush(Qt::NoBrush);
    chart->setStyleSheet(QStringLiteral("background: transparent"));
    chart->chart()->setBackgroundVisible(false);
    layout->addWidget(chart, 1);

    if (pageCode != -1) {
        // Side A's icons stay in front of the separator, side B's behind it, each in page order.
        const int groupNumber = AdvPolyPager1->indexOfPage(group->parentWidget()) + 1;
        const int pageNumber = group->itemCount();
        // Group number in the low byte, page number above it, both counted from 1. Theme/ Rheme,
        // the fifth page of the second group, gets 2 + 256 * 5 = 1282. Counting from 1 keeps a
        // real tag above 0, which AdvSmoothDock1ItemClick demands.
        const int tag = groupNumber + 256 * pageNumber;
        // Looked up again for each page, because an icon inserted in front moves the separator one
        // place on.
        int separator = AdvSmoothDock1->firstflaggeddockitem();
        if (separator < 0)
            separator = AdvSmoothDock1->addSeparator();
        AdvSmoothDock1->insertItem(separator, caption, picture(dockIcon), tag, group);
        AdvSmoothDock1->addItem(caption, picture(dockIcon), tag, group);

        MultiSearchPrimingsFilterAdvSmoothListBox1->addCategory(pageCode, caption);
        PrimingFeatureKeywordAdvSmoothListBox1->addCategory(pageCode, caption);
    }
    return list;
}

// Adds one check box and mirrors it in the filter lists. The search filter gets the whole tag, so
// a feature and its complement stay apart there; the keyword list gets only kind 1 items, with the
// bare code. Rheme, kind 1 and code 16, goes in as 272 and as 16, while Not a text title, kind 0
// and code 1, enters only the search filter, as 1. A disabled item stays out of the search filter.
void Form5ResultsPart::addprimingfeatureitem(kv::ui::CheckList *list, const QString &caption, const QString &icon,
                                             bool enabled, int kind, int code)
{
    const QIcon image = picture(icon);
    const int tag = kind << 8 | code;
    // SelectAllFeaturesClick walks this list, so an item deleted from its check list must be taken
    // out here too.
    primingcheckboxlist.append(list->addCheckItem(caption, image, tag, true, enabled));
    if (enabled)
        MultiSearchPrimingsFilterAdvSmoothListBox1->addItem(caption, image, list->tag(), tag, true, true);
    if (kind == 1)
        PrimingFeatureKeywordAdvSmoothListBox1->addItem(caption, image, list->tag(), code, false, false);
}

// Leaves the headers and one blank data row. The blank Type cell in that row is what makes
// AdvPolyPager1Change fill the table when the Tables group is next shown.
void Form5ResultsPart::resetpriminggrid()
{
    kv::ui::StringGrid *grid = priminggrid;
    grid->clear();
    grid->clearSortState();
    grid->setRowCount(0);
    grid->setColumnCount(int(std::size(kPrimingGridHeaders)));
    QStringList headers;
    for (const char *h : kPrimingGridHeaders)
        headers << QString::fromLatin1(h);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setVisible(true);
    grid->horizontalHeader()->setMinimumSectionSize(5);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidth(0, 5);
    grid->setColumnWidth(4, 10);
    grid->setRowCount(1);
}

void Form5ResultsPart::GraphTabcheckitem1ItemCheckChanged()
{
    // While a feature group shows, a changed selection makes the table out of date; while the
    // table itself shows, its own check boxes made the change and it stays as it is.
    const int group = AdvPolyPager1->activeIndex();
    if (group >= 0 && group < kTablesGroup)
        markPrimingTableStale(priminggrid);
}

void Form5ResultsPart::SelectAllFeaturesClick()
{
    for (QListWidgetItem *item : std::as_const(primingcheckboxlist))
        if (item->checkState() != Qt::Checked)
            item->setCheckState(Qt::Checked);
    // Needed on top of the item handler, which leaves the table alone while the Tables group
    // shows. With the cell blanked, the call below refills the table at once; from another group
    // the refill waits for the next visit.
    markPrimingTableStale(priminggrid);
    if (AdvPolyPager1->activeIndex() == kTablesGroup)
        AdvPolyPager1Change();
}

// Builds the Graphs tab from the tables above: groups, their pages, then each page's items, with
// the dock and filter lists filled on the way. Call it once, as nothing here removes earlier
// entries and a second run would add the groups, icons and connections again.
void Form5ResultsPart::buildPrimingCatalogue()
{
    // Every control lays itself out once, at the end, not after each added item.
    AdvSmoothDock1->beginUpdate();
    AdvPolyPager1->beginUpdate();
    PrimingFeatureKeywordAdvSmoothListBox1->beginUpdate();
    MultiSearchPrimingsFilterAdvSmoothListBox1->beginUpdate();
    priminggrid->setUpdatesEnabled(false);

    // The separator divides the two sides, so it goes in before the first page adds its icons.
    if (AdvSmoothDock1->firstflaggeddockitem() < 0)
        AdvSmoothDock1->addSeparator();
    connect(AdvSmoothDock1, &kv::ui::Dock::itemClicked, this,
            kv::system::guard("AdvSmoothDock1ItemClick", [this](int index) { AdvSmoothDock1ItemClick(index); }));

    for (int g = 0; g < int(std::size(kGroups)); ++g) {
        kv::ui::PolyPager *pages = addprimingfeaturegroup(text(kGroups[g].caption), text(kGroups[g].icon));
        pages->beginUpdate();
        for (const CataloguePage &p : kPages) {
            if (p.group != g)
                continue;
            kv::ui::CheckList *list =
                addprimingfeaturepage(pages, text(p.caption), text(p.icon), p.code, text(p.dockIcon));
            list->beginUpdate();
            for (const CatalogueItem &item : kItems)
                if (item.page == p.code)
                    addprimingfeatureitem(list, text(item.caption), text(item.icon), true, item.kind, item.code);
            list->endUpdate();
        }
        pages->endUpdate();
    }

    // Must follow the loop so that its index is kTablesGroup. It gets no feature pages: the list
    // is 0 wide and Primingpanel goes straight into the stack instead of through addItem.
    kv::ui::PolyPager *tables = addprimingfeaturegroup(QStringLiteral("Tables"), QStringLiteral("showtable_48.png"));
    tables->setListWidth(0);
    tables->stack()->addWidget(Primingpanel);
    resetpriminggrid();
    bindpriminggrid();

    priminggrid->setUpdatesEnabled(true);
    MultiSearchPrimingsFilterAdvSmoothListBox1->endUpdate();
    PrimingFeatureKeywordAdvSmoothListBox1->endUpdate();
    AdvPolyPager1->endUpdate();
    AdvSmoothDock1->endUpdate();
}

// Refreshes one side's half of the dock, but only when its flag asks for it; otherwise the icons
// stay as they are. A refresh clears the side's feature sets, reloads them from the side's table
// and picks each icon's picture from the result. A closed or empty table, or one without a needed
// column, leaves the sets cleared, and the pictures follow from that.
void Form5ResultsPart::updateprimingdock(kv::Side side, bool hide)
{
    kv::ui::Dock *dock = AdvSmoothDock1;
    if (!dock || dock->itemCount() < 2)
        return;
    const int separator = dock->firstflaggeddockitem();
    if (separator < 0)
        return;
    const bool left = side == kv::Side::Left;
    // Side A runs up to the separator, side B from just behind it. With the 17 pages above, that
    // is 0 to 16, the separator at 17, then 18 to 34.
    const int first = left ? 0 : separator + 1;
    const int end = left ? separator : dock->itemCount();
    // Side B has no icons while only one side shows or while it holds side A's compared lines.
    if (hide || (!left && (hidedualmode || filtermode == lfsComparemode))) {
        // Hiding also raises the side's flag, so the next call that shows the side works its icons
        // out again instead of stopping at the flag test.
        for (int i = first; i < end; ++i)
            dock->setItemVisible(i, false);
        (left ? needprimingdockupdateleft : needprimingdockupdateright) = true;
        return;
    }
    bool &need = left ? needprimingdockupdateleft : needprimingdockupdateright;
    if (!need)
        return;
    need = false;

    // The flag was just cleared: the plain routine zeroes the sets without raising it again.
    kv::concordance::ClearPrimingSets(*this, side);
    featurearrayset &set = left ? leftprimingset : rightprimingset;
    kv::concordance::primingsetll &setll = left ? leftprimingsetll : rightprimingsetll;
    kv::dataset::DataSet &table = left ? Form2->PrimingsClientDataSet1 : Form2->PrimingsClientDataSet2;
    if (table.isOpen() && !table.isEmpty()) {
        const int feature = table.findField(QStringLiteral("feature_value")).index();
        const int bayes = table.findField(QStringLiteral("bayes_value")).index();
        const int ll = table.findField(QStringLiteral("ll")).index();
        if (feature >= 0 && bayes >= 0 && ll >= 0) {
            for (int row = 0, rows = table.recordCount(); row < rows; ++row) {
                // The feature number is the slot in both sets, so a value outside 1 to
                // kPrimingFeatureCount is skipped rather than written past their ends.
                const int f = table.valueAt(row, feature).toInt();
                if (f < 1 || f > kv::concordance::kPrimingFeatureCount)
                    continue;
                set[std::size_t(f)] = table.valueAt(row, bayes).toInt();
                setll[std::size_t(f)] = table.valueAt(row, ll).toDouble();
            }
        }
    }

    // Stops at the side's end if the dock holds fewer icons than kPrimingDockIcons. An empty name
    // means there is nothing to show: the icon is hidden and its old picture stays unchanged.
    for (int icon = 0; icon < kv::results::kPrimingDockIcons && first + icon < end; ++icon) {
        const QString name = kv::results::primingdockpicture(icon, set);
        if (!name.isEmpty())
            dock->setItemImage(first + icon, picture(name));
        dock->setItemVisible(first + icon, !name.isEmpty());
    }
}

// Undoes the tag packing: 771 is group 3, page 3, so indexes 2 and 2, the Voice page. A tag of 0
// or less, or an item without a pager, is ignored.
void Form5ResultsPart::AdvSmoothDock1ItemClick(int index)
{
    const int tag = AdvSmoothDock1->itemTag(index);
    auto *pages = qobject_cast<kv::ui::PolyPager *>(AdvSmoothDock1->itemObject(index));
    if (tag <= 0 || !pages)
        return;
    AdvPolyPager1->setActiveIndex((tag & 255) - 1);
    pages->setActiveIndex(((tag >> 8) & 255) - 1);
    MainOfficePager->setActivePage(GraphsTab);
}
