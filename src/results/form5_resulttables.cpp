// The "Table N" result pages: the page factory, the common entry point of the research tools,
// the cluster and statistics tables built here, the close-all button and the handlers every
// result grid shares, chosen by the grid's Tag.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "resulttablerules.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using kv::dataset::DataSet;
using kv::ui::StringGrid;

namespace {

// Makes the result pages and fills their grids. A request enters at
// populateresearchtoolsresultsgrid, which has newresultstable add a page and fillresultstable pick
// the filler by tool type. The fillers chosen there draw on Form2's KeyWordClientDataSet and
// KeyMWUClientDataSet, so an index set for one table has to be taken off again. The type stays in
// the grid's Tag property, read back here when the sort, bold and format handlers ask the rules.
// Page 0 of the pager is no result page and is kept by each way of closing. When a filler throws,
// the call's pages are removed again.
int gridtag(const StringGrid *grid)
{
    return grid->property("Tag").toInt();
}

} // namespace

// ---------------------------------------------------------------------------- shared handlers

bool Form5ResultsPart::TagKeyWordsAdvStringGridCanSort(const StringGrid *grid, int) const
{
    // The column is ignored: a grid can be sorted by all its columns or by none.
    return kv::results::resulttablecansort(gridtag(grid));
}

bool Form5ResultsPart::TagKeyWordsAdvStringGridGetCellColor(const StringGrid *grid, int row) const
{
    // The rule gets the type, whether this is the last row, and the row's marker, which
    // fillstatisticstable sets.
    return kv::results::resulttablerowbold(gridtag(grid), row == grid->rowCount() - 1, grid->rowMarker(row));
}

QString Form5ResultsPart::TagKeyWordsAdvStringGridGetFloatFormat(const StringGrid *grid, int column) const
{
    return kv::results::resulttablefloatformat(gridtag(grid), column);
}

// ---------------------------------------------------------------------------- pages

void Form5ResultsPart::buildresulttablestools(kv::ui::Pager *pager)
{
    // Meant to run once per pager: a second call would connect the close request twice, and one
    // click on a tab would then free two pages.
    CloseotherresultstabsAdvGlowButton27 =
        kv::form::button("CloseotherresultstabsAdvGlowButton27", QStringLiteral("Close all"), nullptr,
                         QStringLiteral("Close research tool results tabs"));
    pager->setCornerWidget(CloseotherresultstabsAdvGlowButton27);
    pager->setTabsClosable(true);
    connect(CloseotherresultstabsAdvGlowButton27, &QPushButton::clicked, this,
            kv::system::guard("CloseotherresultstabsAdvGlowButton27Click",
                              [this] { CloseotherresultstabsAdvGlowButton27Click(); }));
    // The pager only asks for the close; freeresultpage decides and removes.
    connect(pager, &kv::ui::Pager::tabCloseRequested, this,
            kv::system::guard("SearchHistoryAdvOfficePager2ClosePage", [this](int index) { freeresultpage(index); }));
}

void Form5ResultsPart::freeresultpage(int index)
{
    TForm5 &w = form();
    kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
    QWidget *page = pager->page(index);
    // Page 0 has to stay, as newresultstable takes the size of a new page from it.
    if (!page || index == 0)
        return;
    // The shared font panel may stand on the page's caption panel: it must not go with it.
    if (page->isAncestorOf(w.FontControlPanel))
        w.moveFontControlPanel(w.HistoryTabTopAdvSmoothPanel1);
    pager->removePage(index);
}

void Form5ResultsPart::CloseotherresultstabsAdvGlowButton27Click()
{
    kv::ui::Pager *pager = form().SearchHistoryAdvOfficePager2;
    // The pages behind move down by one each time, so index 1 is the next to go: with four pages,
    // three calls leave page 0.
    while (pager->pageCount() > 1)
        freeresultpage(1);
}

StringGrid *Form5ResultsPart::newresultstable(int type, const QString &caption)
{
    TForm5 &w = form();
    kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
    // The count includes page 0, so ten result pages can stand. At eleven pages in all, the one at
    // index 1 goes before the new one is added.
    if (pager->pageCount() > 10)
        freeresultpage(1);

    // The number lives in the pager's Tag and only counts up: after "Table 3" is closed the next
    // page is still "Table 4".
    const int number = pager->property("Tag").toInt() + 1;
    pager->setProperty("Tag", number);
    auto *page = kv::form::panel("ResultsTableAdvOfficePage");
    // SentenceMWUAdvGridAnchorClick reads this hint from the grid's parent to caption the pair
    // tables, so the grid must stay a direct child of the page.
    page->setProperty("Hint", caption);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The caption panel first: the shell puts its font panel on a page's first component.
    auto *captionpanel = kv::form::panel("ResultsTableCaptionPanel", page);
    captionpanel->setFixedHeight(48);
    captionpanel->setAutoFillBackground(false);
    auto *captionlayout = new QHBoxLayout(captionpanel);
    captionlayout->setContentsMargins(5, 0, 0, 0);
    auto *label = new kv::ui::MiniHtmlLabel(captionpanel);
    label->setObjectName(QStringLiteral("ResultsTableCaptionLabel"));
    label->setHtml(QStringLiteral("<FONT size=\"12\">") + caption + QStringLiteral("</FONT>"));
    label->setToolTip(caption);
    // The caption follows the vertical alignment of the line label when that exists, and is
    // centred otherwise.
    const Qt::Alignment vertical =
        w.LeftLinesHTMLabel3 ? w.LeftLinesHTMLabel3->alignment() & Qt::AlignVertical_Mask : Qt::AlignVCenter;
    label->setAlignment(Qt::AlignLeft | vertical);
    captionlayout->addWidget(label, 1);
    layout->addWidget(captionpanel);

    auto *grid = new StringGrid(page);
    grid->setObjectName(QStringLiteral("ResultsTableAdvStringGrid"));
    // The shared handlers know the kind of table by this value alone. Both tables of tool 77 are
    // made with 9 and so behave as type 9.
    grid->setProperty("Tag", type);
    layout->addWidget(grid, 1);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setFixedHeight(22);
    QFont headerfont = grid->horizontalHeader()->font();
    headerfont.setBold(true);
    grid->horizontalHeader()->setFont(headerfont);
    grid->setDefaultFloatFormat(QStringLiteral("%.2f"));
    grid->setShowGrid(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Scroll bars start off; the overload with headers and fillstatisticstable turn them on as
    // needed.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setAlternatingRowColors(w.ShowBandsonOtherGridsCheckItem9 && w.ShowBandsonOtherGridsCheckItem9->isChecked());
    grid->setFirstColumnWidth(40);
    const QColor selection = TForm5::colourfromvalue(0xFFDF80);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(palette);
    // The row under the mouse as on the line grids, a selected one a shade darker; the current
    // cell stands out in the selection.
    grid->setHoverColours(QColor(0xE6, 0xF2, 0xFF), selection.darker(110));
    grid->setActiveCellColours(TForm5::colourfromvalue(0x9DD8F9), TForm5::colourfromvalue(0x5EC1F1));
    grid->setWordWrap(false);
    grid->setHeaderClickSorts(true);
    grid->setSortIndicatorShown(true);
    // These callbacks hold the bare grid pointer, which is sound because the same grid owns them
    // and they go when it goes.
    grid->canSort = [this, grid](int column) { return TagKeyWordsAdvStringGridCanSort(grid, column); };
    grid->rowBold = [this, grid](int row) { return TagKeyWordsAdvStringGridGetCellColor(grid, row); };
    grid->floatFormat = [this, grid](int column, int, double) {
        return TagKeyWordsAdvStringGridGetFloatFormat(grid, column);
    };
    bindresultgridalignment(grid);
    bindgridfocus(grid);
    w.bindpopupmenu(grid);

    const int index = pager->addPage(page, QStringLiteral("Table ") + QString::number(number));
    pager->tabBar()->setTabToolTip(index, caption);
    w.applyresultstablefonts();
    pager->setActivePage(page);
    // The fillers fit columns to the grid's width before the page was ever laid out.
    page->resize(pager->page(0)->size());
    // Runs the layout at once instead of at the next pass of the event loop, so the grid already
    // has its width when fillsentencemwugrid measures the viewport.
    layout->activate();
    return grid;
}

// For callers that bring their own headers and rows: the grid comes back with no rows, its columns
// named and row numbering on. The fill guard here ends on return, so a caller that writes many
// rows needs one of its own.
StringGrid *Form5ResultsPart::newresultstable(int type, const QString &caption, const QStringList &headers)
{
    StringGrid *grid = newresultstable(type, caption);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setSortIndicatorShown(false);
    grid->setRowCount(0);
    grid->setColumnCount(int(headers.size()));
    grid->setHeaders(headers);
    grid->setAutoNumberRows(true);
    return grid;
}

// ---------------------------------------------------------------------------- entry point

void Form5ResultsPart::populateresearchtoolsresultsgrid(int thetooltype, const QString &thecaptionstring,
                                                        const QString &extradatastring)
{
    TForm5 &w = form();
    TForm2 &hub = *Form2;
    // A guarded pointer, because making the new page can free the one at index 1, and that may be
    // the page now shown.
    const QPointer<QWidget> shownbefore = w.SearchHistoryAdvOfficePager2->activePage();
    // Only the grid's type changes from 77 to 9; fillresultstable still gets 77 and so makes the
    // second table.
    StringGrid *grid = newresultstable(thetooltype == 77 ? 9 : thetooltype, thecaptionstring);
    // The pages of this call are this one and any made after it.
    const QPointer<QWidget> firstpage = grid->parentWidget();
    try {
        fillresultstable(grid, thetooltype, extradatastring);
    } catch (...) {
        // A table without a field its filler reads: no half-filled page stays, and the request
        // ends on its error path with one message.
        const std::exception_ptr failure = std::current_exception();
        kv::system::reportfailure("populateresearchtoolsresultsgrid", failure); // told by the end below
        kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
        // Removal runs from the end, so the index of the first page stays right: with first 4 and
        // six pages, 5 goes and then 4. If that page is already gone, first is -1 and nothing is
        // removed; page 0 is ruled out by the test for more than 0.
        if (const int first = firstpage ? pager->indexOf(firstpage) : -1; first > 0)
            while (pager->pageCount() > first)
                freeresultpage(pager->pageCount() - 1);
        // Null when the page shown before was freed on the way; the choice is then left to the
        // pager.
        if (shownbefore)
            pager->setActivePage(shownbefore);
        // A filler that throws skips its own last lines and can leave its sort index on the table.
        // Each table is guarded by itself, so trouble with one does not keep the other from being
        // reset.
        for (DataSet *table : {&hub.KeyWordClientDataSet, &hub.KeyMWUClientDataSet})
            kv::system::guarded("populateresearchtoolsresultsgrid", [table] {
                table->setIndexFieldNames(QString());
                table->clearIndexDefs();
            });
        // Takes off one override cursor, as Qt keeps them on a stack.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        endrequestonerror(kv::system::exceptionText(failure));
        // The request has ended on its error path, so endwait below must not run as well.
        return;
    }

    endwait(true);
    if (thetooltype == 77) {
        // The first of the two tables comes to the front.
        kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
        // Each new page is activated as it is made, so the second table is in front; with the two
        // at 5 and 6, this goes back to 5.
        pager->setActivePageIndex(pager->activePageIndex() - 1);
    }
}

void Form5ResultsPart::fillresultstable(StringGrid *grid, int thetooltype, const QString &extradatastring)
{
    TForm2 &hub = *Form2;
    // A type not listed leaves the new page with the bare grid from newresultstable.
    switch (thetooltype) {
    case 21:
    case 22:
    case 23:
        fillclustertable(grid, thetooltype);
        break;
    case 20:
        fillplottable(grid);
        break;
    case 14:
        // The index holds only while the filler reads. The table is asked again afterwards whether
        // it is open before the index is taken off.
        if (hub.KeyWordClientDataSet.isOpen())
            hub.KeyWordClientDataSet.setIndexFieldNames(QStringLiteral("idcorpustexts"));
        FillCorpusTextScoresGrid(&hub.KeyWordClientDataSet, grid);
        if (hub.KeyWordClientDataSet.isOpen())
            hub.KeyWordClientDataSet.setIndexFieldNames(QString());
        break;
    case 1:
    case 6:
        // Types 1 and 6 differ only in the sixth argument, 0 or 1.
        FillKeyWordsGrid(&hub.KeyWordClientDataSet, &hub.KeyMWUClientDataSet, 1000, QStringLiteral("%.2f"), grid,
                         thetooltype == 1 ? 0 : 1, -1);
        break;
    case 2:
    case 9:
    case 10:
        // Of these three types, 10 alone passes false at the end.
        FillKeyWordComparisonGrid(&hub.KeyWordClientDataSet, 10000, 7, grid, QStringLiteral("%.2f"), thetooltype != 10);
        break;
    case 77: {
        FillKeyWordComparisonGrid(&hub.KeyWordClientDataSet, 10000, 7, grid, QStringLiteral("%.2f"), true);
        // For type 77 the extra text is the caption of the second table, not data. If this call
        // has to free a page, it takes index 1, while the first table stands further back.
        StringGrid *second = newresultstable(9, extradatastring);
        FillKeyWordComparisonGrid(&hub.KeyMWUClientDataSet, 10000, 7, second, QStringLiteral("%.2f"), true);
        break;
    }
    case 3:
        FillDataSetGrid(&hub.KeyWordClientDataSet, 1000, 0, QStringLiteral("%.0n"), grid);
        break;
    case 4:
        FillDataSetGrid(&hub.KeyWordClientDataSet, 1000, 2, QStringLiteral("%.2n"), grid);
        break;
    case 5:
    case 11:
        FillDataSetGrid(&hub.KeyWordClientDataSet, 1000, 0, QStringLiteral("%.2n"), grid);
        break;
    case 12:
        FillDataSetGrid(&hub.KeyWordClientDataSet, 1000, 2, QStringLiteral("%.2f"), grid);
        break;
    case 7:
        fillfeatureproportiongrid(grid);
        break;
    case 8:
        FillWordListGrid(&hub.KeyWordClientDataSet, -1, -1, QStringLiteral("%.2n"), grid);
        break;
    case 99:
        fillsentencemwugrid(grid);
        break;
    case 96:
    case 97:
    case 98:
        // Without pair data the page stays with an unfilled grid.
        if (!extradatastring.isEmpty())
            fillsentencepairtable(grid, thetooltype, extradatastring);
        break;
    case 94:
    case 95:
        fillstatisticstable(grid);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------- cluster table

void Form5ResultsPart::fillclustertable(StringGrid *grid, int type)
{
    DataSet &table = Form2->KeyWordClientDataSet;
    // A closed or empty table returns before the headers are set.
    if (!table.isOpen() || table.isEmpty())
        return;
    // The same index name is used for all types, so definitions left on the table go first.
    table.clearIndexDefs();
    switch (type) {
    case 21:
        // The numeric keys are named again in the last argument and the text keys are not; all
        // three cases keep this split, so a key added to one list must be weighed for the other.
        table.addIndex(QStringLiteral("bylengththenfreq"),
                       QStringLiteral("cluster_length;cluster_freq;text_count;textcategory;clusterstring"),
                       kv::dataset::ixNone, QStringLiteral("cluster_length;cluster_freq;text_count"));
        break;
    case 22:
        table.addIndex(QStringLiteral("bylengththenfreq"),
                       QStringLiteral("cluster_length;cluster_freq;category_count;text_count;clusterstring"),
                       kv::dataset::ixNone, QStringLiteral("cluster_length;cluster_freq;category_count;text_count"));
        break;
    default:
        // Here the category count comes before the frequency, the other way round from type 22:
        // among clusters of one length, the frequency only parts those with equal category counts.
        table.addIndex(QStringLiteral("bylengththenfreq"),
                       QStringLiteral("cluster_length;category_count;cluster_freq;text_count;clusterstring"),
                       kv::dataset::ixNone, QStringLiteral("cluster_length;category_count;cluster_freq;text_count"));
        break;
    }
    table.setIndexName(QStringLiteral("bylengththenfreq"));

    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setSortIndicatorShown(false);
    grid->setColumnCount(10);
    const bool thousand = form().PerthousandRadioItem25 && form().PerthousandRadioItem25->isChecked();
    // The table holds rates per million, so the divisor turns them into the unit named in the
    // headers: 2500 per million is shown as 2.5 per thousand.
    const double divisor = thousand ? 1000 : 1;
    const QString per = thousand ? QStringLiteral("Per Thousand") : QStringLiteral("Per Million");
    const QString refper = thousand ? QStringLiteral("Ref. Per Thousand") : QStringLiteral("Ref. Per Million");
    // Both lists have ten entries for the ten columns. They differ in columns 2 to 5 only, type 21
    // naming the category and the others counting categories, so columns 6 to 9 can be filled
    // alike.
    if (type == 21)
        grid->setHeaders({QString(), QStringLiteral("Cluster"), QStringLiteral("Category"), QStringLiteral("Length"),
                          QStringLiteral("Freq."), per, QStringLiteral("Texts"), QStringLiteral("Ref. Freq."), refper,
                          QStringLiteral("Ref. Texts")});
    else
        grid->setHeaders({QString(), QStringLiteral("Cluster"), QStringLiteral("Length"), QStringLiteral("Freq."), per,
                          QStringLiteral("Categories"), QStringLiteral("Texts"), QStringLiteral("Ref. Freq."), refper,
                          QStringLiteral("Ref. Texts")});
    grid->setAutoNumberRows(true);

    auto integer = [&](const char *name) { return QVariant(table.fieldByName(QLatin1String(name)).asInteger()); };
    // For the per-million fields only; counts go through integer and are not divided.
    auto number = [&](const char *name) {
        return QVariant(table.fieldByName(QLatin1String(name)).asFloat() / divisor);
    };
    auto text = [&](const char *name) { return QVariant(table.fieldByName(QLatin1String(name)).asString()); };
    int row = 0;
    for (table.first(); !table.eof(); table.next(), ++row) {
        grid->setCell(1, row, text("clusterstring"));
        if (type == 21) {
            grid->setCell(2, row, text("textcategory"));
            grid->setCell(3, row, integer("cluster_length"));
            grid->setCell(4, row, integer("cluster_freq"));
            grid->setCell(5, row, number("study_per_million"));
        } else {
            grid->setCell(2, row, integer("cluster_length"));
            grid->setCell(3, row, integer("cluster_freq"));
            grid->setCell(4, row, number("study_per_million"));
            grid->setCell(5, row, integer("category_count"));
        }
        grid->setCell(6, row, integer("text_count"));
        grid->setCell(7, row, integer("ref_freq"));
        grid->setCell(8, row, number("ref_per_million"));
        grid->setCell(9, row, integer("ref_text_count"));
    }
    // Narrow starting widths are set first, and growColumn then works from them on what the cells
    // hold.
    grid->setShownColumnWidth(1, 40);
    for (int c = 2; c <= 9; ++c)
        grid->setShownColumnWidth(c, 30);
    for (int c = 1; c <= 9; ++c)
        grid->growColumn(c);
    grid->setSortIndicatorShown(true);
    // Takes the index out of use before its definition is dropped, and leaves the table without
    // one for the next tool. If a read above throws, populateresearchtoolsresultsgrid clears the
    // definitions instead.
    table.setIndexName(QString());
    table.clearIndexDefs();
}

// ---------------------------------------------------------------------------- statistics table

void Form5ResultsPart::fillstatisticstable(StringGrid *grid)
{
    DataSet &table = Form2->KeyWordClientDataSet;
    kv::ui::StringGridFill fill(grid);
    const bool open = table.isOpen();
    // The field count picks the header set: 31 fields take the longer test's branch, 30 do not,
    // and neither does a closed table.
    const bool mttr = open && table.fieldCount() > 30;
    const QStringList headers = kv::results::statisticsheaders(mttr);
    grid->clearGrid();
    grid->setColumnCount(int(headers.size()));
    grid->setHeaders(headers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setSortIndicatorShown(false);
    // The headers are already in place, so a closed table shows its column heads and no rows.
    if (!open)
        return;
    const int columns = grid->columnCount();
    const int fields = table.fieldCount();
    int row = 0;
    for (table.first(); !table.eof(); table.next(), ++row) {
        grid->setCell(0, row, row + 1);
        // Field 0 has no column of its own. A value of 100 marks the row with 1, which the bold
        // rule gets through rowMarker.
        grid->setRowMarker(row, table.field(0).asInteger() == 100 ? 1 : 0);
        // A table with more fields than the grid has columns fills the columns there are.
        for (int i = 1; i < fields && i + 1 < columns; ++i) {
            // Field i goes to column i + 1, so field 1 lands in column 2 and column 1 gets no
            // data. With 12 columns the last field shown is 10.
            const kv::dataset::Field f = table.field(i);
            // The value keeps its kind, text, 64-bit whole number or real; a type that is neither
            // text nor integer is read as a real.
            if (kv::dataset::isTextType(f.type()))
                grid->setCell(i + 1, row, f.asString());
            else if (kv::dataset::isIntegerType(f.type()))
                grid->setCell(i + 1, row, f.asLargeInt());
            else
                grid->setCell(i + 1, row, f.asFloat());
        }
    }
    // Column 1 is filled by nothing above, so it is cut to a width of 1.
    grid->setShownColumnWidth(1, 1);
    grid->fitColumn(2);
}
