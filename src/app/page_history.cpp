// The "Search History" page: its tools and the list of past searches. The handlers are
// form5_history.cpp.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include "ui/datagrid.h"
#include "ui/pager.h"

#include <QEvent>

using namespace kv::form;
using kv::dataset::DataSet;

namespace {

// Lists the columns from left to right. Counting from zero, the picture is column 2 and the pin
// column 6, so check the handlers that work by column number whenever a column is added or moved.
QList<kv::ui::DataGridColumn> historycolumns()
{
    using C = kv::ui::DataGridColumn;
    // Made as a variable first because the check box flag is set after the braced values; the
    // picture column below is done the same way.
    C pin{QStringLiteral("UserRanking"), QStringLiteral("UserRanking"), QStringLiteral(" "), Qt::AlignHCenter, 30};
    pin.checkBox = true;
    C picture{QStringLiteral("CorpusImageBlob"), QStringLiteral("CorpusImageBlob"), QStringLiteral(" "),
              Qt::AlignHCenter, 40};
    picture.picture = true;
    return {
        {QStringLiteral("Indicator"), QString(), QString(), Qt::AlignLeft, 12},
        {QStringLiteral("LastViewDateTime"), QStringLiteral("LastViewDateTime"), QStringLiteral("Time"), Qt::AlignLeft,
         120},
        picture,
        {QStringLiteral("SearchDisplayCorpus"), QStringLiteral("SearchDisplayCorpus"), QStringLiteral("Corpus"),
         Qt::AlignLeft, 120},
        {QStringLiteral("SearchDisplay"), QStringLiteral("SearchDisplay"), QStringLiteral("Search"), Qt::AlignLeft,
         200},
        {QStringLiteral("SearchResultsCount"), QStringLiteral("SearchResultsCount"), QStringLiteral("Results"),
         Qt::AlignLeft, 60},
        pin,
    };
}

// The list's columns are fitted again whenever its width changes: at the first showing the
// grid has no width yet, and the free width is shared out only once it is known.
class HistoryGridFit : public QObject {
public:
    // The parent owns the filter; the window is only borrowed and has to outlive it.
    HistoryGridFit(Form5HistoryPart *window, QObject *parent) : QObject(parent), m_window(window) {}
    // A filter runs before the watched widget handles the event. The base class returns false, so
    // the resize still reaches the viewport. A fit that itself changes the viewport's size comes
    // back through here, so the fitting has to settle.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_window->autosizehistorygrid();
        return QObject::eventFilter(watched, event);
    }

private:
    Form5HistoryPart *m_window;
};

} // namespace

// Creates the widgets, then the grid with its model, then connects the buttons. Call it once: a
// second call would overwrite the members with a new set of widgets. HistoryTab gets no parent
// here, so the caller has to place it.
void Form5HistoryPart::buildHistoryTab()
{
    HistoryTab = panel("HistoryTab");
    {
        // With a null bar the pager gets the whole tab; the tool strip goes into the inner page
        // instead.
        auto *hl = pageLayout(HistoryTab, nullptr);
        SearchHistoryAdvOfficePager2 = named(new kv::ui::Pager, "SearchHistoryAdvOfficePager2");
        hl->addWidget(SearchHistoryAdvOfficePager2);
        // Runs while the pager is still without the Search History page, which is added at the end
        // of this block, so pages added during this call would come before it.
        buildresulttablestools(SearchHistoryAdvOfficePager2);
        MainSearchHistoryAdvOfficePage = panel("MainSearchHistoryAdvOfficePage");
        HistoryTabTopAdvSmoothPanel1 = topBar("HistoryTabTopAdvSmoothPanel1");
        auto *ml = pageLayout(MainSearchHistoryAdvOfficePage, HistoryTabTopAdvSmoothPanel1);
        HistoryTabBackButton = button("HistoryTabBackButton", QStringLiteral("Back to results"));
        // A dynamic property, read back by the same spelling of its name.
        HistoryTabBackButton->setProperty("Tag", -1);
        HistoryTabBackButton->hide(); // shown when the user comes here from the results
        LoadHistoryAdvGlowButton = button("LoadHistoryAdvGlowButton", QStringLiteral("Load..."));
        SaveHistoryAdvGlowButton = button("SaveHistoryAdvGlowButton", QStringLiteral("Save all..."));
        AddtoHistoryAdvGlowButton = button("AddtoHistoryAdvGlowButton", QStringLiteral("Add..."));
        HistoryExportPinsAdvGlowButton = button("HistoryExportPinsAdvGlowButton", QStringLiteral("Save all selected"));
        HistorySendtoLeftAdvGlowButton = button("HistorySendtoLeftAdvGlowButton", QStringLiteral("Send to the Left"));
        HistorySendtoRightAdvGlowButton =
            button("HistorySendtoRightAdvGlowButton", QStringLiteral("Send to the Right"));
        HistoryDeleteAdvGlowButton = button("HistoryDeleteAdvGlowButton", QStringLiteral("Delete item"));
        HistoryDeleteNoPinsAdvGlowButton =
            button("HistoryDeleteNoPinsAdvGlowButton", QStringLiteral("Delete all selected"));
        HistoryInvertPinsAdvGlowButton = button("HistoryInvertPinsAdvGlowButton", QStringLiteral("Invert selection"));
        HistoryPinallAdvGlowButton = button("HistoryPinallAdvGlowButton", QStringLiteral("Select all"));
        // The cast in barLayout() is unchecked. It holds because topBar() installs a horizontal
        // layout; a widget from panel() has none and would give null.
        QHBoxLayout *bar = barLayout(HistoryTabTopAdvSmoothPanel1);
        for (QPushButton *b : {LoadHistoryAdvGlowButton, SaveHistoryAdvGlowButton, AddtoHistoryAdvGlowButton,
                               HistoryExportPinsAdvGlowButton})
            bar->addWidget(b);
        // The stretch takes up the free width and so keeps the back button at the right edge when
        // it is shown.
        bar->addStretch(1);
        bar->addWidget(HistoryTabBackButton);

        auto *tools = new QHBoxLayout;
        tools->setContentsMargins(6, 4, 6, 4);
        tools->setSpacing(6);
        for (QPushButton *b :
             {HistorySendtoLeftAdvGlowButton, HistorySendtoRightAdvGlowButton, HistoryDeleteAdvGlowButton,
              HistoryDeleteNoPinsAdvGlowButton, HistoryInvertPinsAdvGlowButton, HistoryPinallAdvGlowButton})
            tools->addWidget(b);
        tools->addStretch(1);
        // The buttons of this second row were made without a parent; adding their layout to the
        // page's layout makes them children of the page.
        ml->addLayout(tools);

        auto *grid = named(new kv::ui::DataGrid, "DBAdvGrid3");
        DBAdvGrid3 = grid;
        grid->verticalHeader()->setVisible(false);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // At most one row is highlighted, so choosing several rows depends on the check box
        // column.
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setAlternatingRowColors(true);
        // Left off so that spare width is not all given to the last column, the pins;
        // autosizehistorygrid() does the fitting.
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->setColumns(historycolumns());
        // Both callbacks hold a bare pointer to the window, which must live as long as the grid
        // can still ask about its cells. The column comes first, then the row.
        grid->gridModel()->canEditCell = [this](int c, int r) { return DBAdvGrid3CanEditCell(c, r); };
        grid->gridModel()->alignment = [this](int c, int r) { return DBAdvGrid3GetAlignment(c, r); };
        // An existing data set is kept, so searches already in it survive the building of the
        // page.
        if (!SearchCacheClientDataSet)
            SearchCacheClientDataSet = std::make_unique<DataSet>(QStringLiteral("SearchCacheClientDataSet"));
        SearchCacheModel = new kv::dataset::DataSetModel(this);
        // The model gets a bare pointer while the member keeps ownership. Replacing the data set
        // later means calling setDataSet() again.
        SearchCacheModel->setDataSet(SearchCacheClientDataSet.get());
        grid->setSourceModel(SearchCacheModel);
        // Watches the viewport rather than the grid because the viewport's width is what the
        // columns can use; it also changes when a scroll bar appears. The grid owns the filter.
        grid->viewport()->installEventFilter(new HistoryGridFit(this, grid));
        ml->addWidget(grid, 1);
        SearchHistoryAdvOfficePager2->addPage(MainSearchHistoryAdvOfficePage, QStringLiteral("Search History"));
    }

    // Naming the window as the connection's context ends the connection when the window is
    // destroyed.
    auto wire = [this](QPushButton *b, const char *where, auto handler) {
        connect(b, &QPushButton::clicked, this, kv::system::guard(where, handler));
    };
    wire(LoadHistoryAdvGlowButton, "LoadHistoryAdvGlowButtonClick", [this] { LoadHistoryAdvGlowButtonClick(); });
    wire(SaveHistoryAdvGlowButton, "SaveHistoryAdvGlowButtonClick", [this] { SaveHistoryAdvGlowButtonClick(); });
    wire(AddtoHistoryAdvGlowButton, "AddtoHistoryAdvGlowButtonClick", [this] { AddtoHistoryAdvGlowButtonClick(); });
    wire(HistoryExportPinsAdvGlowButton, "HistoryExportPinsAdvGlowButtonClick",
         [this] { HistoryExportPinsAdvGlowButtonClick(); });
    wire(HistoryTabBackButton, "HistoryTabBackButtonClick", [this] { HistoryTabBackButtonClick(); });
    // Left and right share one handler, which is told the side by the button passed to it. That is
    // why both carry the same label, and why the argument must match the button being wired.
    wire(HistorySendtoLeftAdvGlowButton, "HistorySendtoLeftAdvGlowButtonClick",
         [this] { HistorySendtoLeftAdvGlowButtonClick(HistorySendtoLeftAdvGlowButton); });
    wire(HistorySendtoRightAdvGlowButton, "HistorySendtoLeftAdvGlowButtonClick",
         [this] { HistorySendtoLeftAdvGlowButtonClick(HistorySendtoRightAdvGlowButton); });
    wire(HistoryDeleteAdvGlowButton, "HistoryDeleteAdvGlowButtonClick", [this] { HistoryDeleteAdvGlowButtonClick(); });
    wire(HistoryDeleteNoPinsAdvGlowButton, "HistoryDeleteNoPinsAdvGlowButtonClick",
         [this] { HistoryDeleteNoPinsAdvGlowButtonClick(); });
    wire(HistoryInvertPinsAdvGlowButton, "HistoryInvertPinsAdvGlowButtonClick",
         [this] { HistoryInvertPinsAdvGlowButtonClick(); });
    wire(HistoryPinallAdvGlowButton, "HistoryPinallAdvGlowButtonClick", [this] { HistoryPinallAdvGlowButtonClick(); });
}
