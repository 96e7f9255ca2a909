// The line grids and the card view of both sides, and their display options.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "cardtemplates.h"
#include "linedisplay.h"

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/tablestore.h"
#include "system/guard.h"
#include "ui/datagrid.h"
#include "ui/fonts.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

using kv::Side;
using kv::dataset::DataSet;
using kv::ui::DataGrid;
namespace lines = kv::concordance;

namespace {

// The nine columns of both line grids.
enum LineColumn { colRowid, colLeft, colNode, colRight, colExact, colCategory, colCitation, colCard, colRating };

// Colours as the layouts give them, blue byte first.
QColor bgrcolour(quint32 v)
{
    // The lowest byte is red and the third one blue. 0xF0CAA6 gives red 166, green 202 and blue
    // 240.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

const QColor kMarkedLine = bgrcolour(0xF0CAA6); // sky blue
// 16768896 is 0xFFDF80, so red 128, green 223 and blue 255. The same colour also frames the
// current card, read back through selectionColor.
const QColor kSelection = bgrcolour(16768896);
const QColor kCardBorder = bgrcolour(0xC0C0C0); // silver
const QColor kNode = bgrcolour(0x800000);       // navy

// The cast is not checked at run time. Pass only the two line grids, which are declared as
// QTableView but have to be DataGrid objects.
DataGrid *datagrid(QTableView *grid)
{
    return static_cast<DataGrid *>(grid);
}

QList<kv::ui::DataGridColumn> linecolumns()
{
    using C = kv::ui::DataGridColumn;
    // The card column names no field: its text comes from the column template. The width 0 stands
    // until layoutlinegrid gives the column room.
    C card{QStringLiteral("Card"), QString(), QStringLiteral(" "), Qt::AlignLeft, 0};
    card.borderColor = kCardBorder;
    card.borderWidth = 3;
    C rating{QStringLiteral("rating"), QStringLiteral("user_rating"), QStringLiteral(" "), Qt::AlignLeft, 30};
    rating.checkBox = true;
    // The order has to match LineColumn, since columns are addressed everywhere by those numbers.
    // Exact matches, category and citation keep width 0; their values appear in the balloon of the
    // line number.
    return {
        {QStringLiteral("rowid"), QStringLiteral("rowid"), QStringLiteral(" "), Qt::AlignLeft, 40},
        {QStringLiteral("leftfull"), QStringLiteral("leftfull"), QStringLiteral("Text to the left of node"),
         Qt::AlignRight, 131},
        {QStringLiteral("nodestring"), QStringLiteral("nodestring"), QStringLiteral("Node"), Qt::AlignHCenter, 43},
        {QStringLiteral("rightfull"), QStringLiteral("rightfull"), QStringLiteral("Text to the right of node"),
         Qt::AlignLeft, 137},
        {QStringLiteral("cb_exact_matches"), QStringLiteral("cb_exact_matches"), QStringLiteral("Exact Matches"),
         Qt::AlignLeft, 0},
        {QStringLiteral("Category"), QStringLiteral("Category"), QStringLiteral("Category"), Qt::AlignLeft, 0},
        {QStringLiteral("citationfield"), QStringLiteral("citationfield"), QStringLiteral("Citation"), Qt::AlignLeft,
         0},
        card,
        rating,
    };
}

// Runs a widget's width-dependent layout again when its width changes.
class WidthWatcher : public QObject {
public:
    // The watcher belongs to its parent, so a callback may use the watched widget without owning
    // it.
    WidthWatcher(QObject *parent, std::function<void()> relayout) : QObject(parent), m_relayout(std::move(relayout)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *e = static_cast<QResizeEvent *>(event);
            // Changes of height alone are ignored, as the layouts run from here depend on width.
            if (e->size().width() != e->oldSize().width())
                m_relayout();
        }
        // The event is passed on, so the widget still handles its own resize after the callback
        // has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_relayout;
};

// Widens the line-number column to its longest number; it is never narrowed here. Lines
// copied from the other side keep their numbers, which may need more digits than the side had.
void growrowidcolumn(DataGrid *g)
{
    const DataSet *t = g->dataSet();
    if (!t || !t->isOpen() || g->isColumnHidden(colRowid))
        return;
    // Counts all rows of the table and not only the filtered ones, so that the column does not
    // depend on the filter. An empty table counts as 1 to get at least one digit.
    const qsizetype lines = std::max<qsizetype>(1, t->store()->natural.size());
    const int digits = int(QString::number(lines).size());
    const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
    // The width is measured with nines: 1240 lines have 4 digits and need room for 9999 and the
    // margin.
    const int wanted = g->fontMetrics().horizontalAdvance(QString(digits, u'9')) + margin;
    if (wanted > g->columnWidth(colRowid))
        g->setColumnWidth(colRowid, wanted);
}

// One side's grid laid out for the chosen view.
void layoutlinegrid(Form5ConcordancePart &w, Side side)
{
    const bool right = side == Side::Right;
    DataGrid *g = datagrid(right ? w.DBAdvGrid2 : w.DBAdvGrid1);
    // The frame goes before the width is taken, because the frame width is subtracted from it.
    if (!right && !w.cardsview())
        g->setFrameShape(QFrame::NoFrame);
    // The grid's own width less its frame: a resize watcher runs before the viewport follows.
    const int gridwidth = g->width() - 2 * g->frameWidth();
    const bool checkboxes = w.sideshowscheckboxes(side);
    // An empty template means that setcardviewtemplates has not run yet; the column then keeps the
    // one from setuplinegrids.
    if (const QString &t = right ? w.cardcolumntemplate2 : w.cardcolumntemplate1; !t.isEmpty())
        g->gridModel()->setColumnTemplate(colCard, t);
    // Done ahead of both branches, since each takes the width of this column off the room for the
    // text.
    growrowidcolumn(g);
    // Cards: the three text columns shrink to nothing, and the card gets what the line number and,
    // if shown, the check box leave over.
    if (w.cardsview()) {
        g->setHtmlMode(true);
        for (int c : {colLeft, colNode, colRight})
            g->setShownColumnWidth(c, 0);
        int used = g->shownColumnWidth(colRowid);
        if (checkboxes) {
            g->fitColumn(colRating);
            used += g->shownColumnWidth(colRating);
        } else {
            g->setShownColumnWidth(colRating, 0);
        }
        g->setShownColumnWidth(colCard, lines::cardcolumnwidth(gridwidth, used));
        g->horizontalHeader()->hide();
        // Heights are fitted last because card text wraps by the column width set above.
        g->fitRowHeights();
        return;
    }
    g->setHtmlMode(false);
    g->setShownColumnWidth(colCard, 0);
    // The node column has to have its final width before the context is computed from it.
    g->fitColumn(colNode);
    int w8 = 0;
    if (checkboxes) {
        g->fitColumn(colRating);
        w8 = g->shownColumnWidth(colRating);
    } else {
        // Counted as nothing, so it is not shown either.
        g->setShownColumnWidth(colRating, 0);
    }
    // The width left after check box, node and line number is shared out here. Both sides of the
    // node get the same width, which keeps the node in the middle.
    const int context =
        lines::kwiccontextwidth(gridwidth, w8, g->shownColumnWidth(colNode), g->shownColumnWidth(colRowid));
    // In a very narrow window the computed width can fall to 0 or below; one pixel keeps both
    // columns present.
    g->setShownColumnWidth(colLeft, std::max(context, 1));
    g->setShownColumnWidth(colRight, std::max(context, 1));
    g->horizontalHeader()->show();
    // The widths fill the grid exactly, so an offset left from a wider layout would hide the start
    // of the lines.
    g->horizontalScrollBar()->setValue(0);
    g->fitRowHeights();
}

// Grows the given columns of a result grid to fit their content; never narrows them.
void growcolumns(kv::ui::StringGrid *grid, std::initializer_list<int> columns)
{
    // A grid that has not been created is passed over, so the layout can run early.
    if (!grid)
        return;
    for (int c : columns)
        grid->growColumn(c);
}

} // namespace

// Runs once, after the grids, models, labels and buttons exist. It gives the grids their columns
// and callbacks, ties labels and counts to the tables and builds the view-options menu.
void Form5ConcordancePart::setuplinegrids()
{
    const QFont gridfont = kv::ui::tahoma(11);
    QFont headerfont = gridfont;
    headerfont.setBold(true);
    for (QTableView *view : {DBAdvGrid1, DBAdvGrid2}) {
        DataGrid *g = datagrid(view);
        g->setFont(gridfont);
        // Columns come first, since the template in the next step is set on one of them.
        g->setColumns(linecolumns());
        g->gridModel()->setColumnTemplate(colCard, kv::concordance::cardTemplateT1());
        g->setSourceModel(view == DBAdvGrid1 ? LeftLinesModel : RightLinesModel);
        // With both scroll bars off, no bar takes width away from what layoutlinegrid shares out.
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setAlternatingRowColors(true);
        g->setSelectionColor(kSelection);
        g->setCutMark(QStringLiteral("\u2014"));
        g->setShowGrid(true);
        g->horizontalHeader()->setFont(headerfont);
        g->horizontalHeader()->setFixedHeight(22);
        g->horizontalHeader()->setStretchLastSection(false);
        // Lets the context columns shrink to the one pixel that layoutlinegrid may ask for.
        g->horizontalHeader()->setMinimumSectionSize(1);

        // Both grids use the same handlers in spite of the names. Where the side matters, the
        // captured view tells them apart.
        g->gridModel()->alignment = [this](int c, int r) { return DBAdvGrid1GetAlignment(c, r); };
        g->gridModel()->displayText = [this, view](int c, int r, const QString &v) {
            return DBAdvGrid1GetDisplText(view, c, r, v);
        };
        g->gridModel()->templateValue = &kv::concordance::cardfieldmarkup;
        g->gridModel()->cellBalloon = [this, view](int c, int r, QString &title, QString &text) {
            return DBAdvGrid1CellBalloon(view, c, r, title, text);
        };
        g->gridModel()->canEditCell = [this, view](int c, int r) { return DBAdvGrid1CanEditCell(view, c, r); };
        g->gridModel()->checkBoxChanged = [this, view](int c, int r, bool on) {
            DBAdvGrid1CheckBoxChange(view, c, r, on);
        };
        g->cellLook = [this, view](int c, int r) {
            // The handler sets only what differs for this cell; the rest keeps the defaults of a
            // new look.
            kv::ui::DataGridCellLook look;
            DBAdvGrid1GetCellColor(view, c, r, look.background, look.foreground, look.bold, look.offset);
            return look;
        };
        g->cellBorder = [this, view](int c, int r) {
            kv::ui::DataGridBorder border;
            DBAdvGrid1GetCellBorder(view, c, r, border.color, border.width);
            return border;
        };
        // Each paint also renews the line count, so ticks changed in any way reach the label.
        g->painted = [this, view] { view == DBAdvGrid1 ? DBAdvGrid1Painted() : DBAdvGrid2Painted(); };
        g->mouseEntered = [this, view] { DBAdvGrid1MouseEnter(view); };
        g->doubleClicked = [this] { DBAdvGrid1DblClick(); };
        // The sense is turned round here: the handler answers true when the wheel is to be
        // swallowed.
        g->wheelAllowed = [this, view] { return !DBAdvGrid1MouseWheelDown(view); };
        const Side side = view == DBAdvGrid1 ? Side::Left : Side::Right;
        // The watcher is a child of the grid and is deleted with it. Each grid lays out its own
        // side only, and nothing is laid out while the application closes.
        view->installEventFilter(new WidthWatcher(view, [this, side] {
            if (!applicationisclosing)
                layoutlinegrid(*this, side);
        }));
    }

    // The card panels narrow with the window, and with the sides when two share it.
    for (QObject *watched : std::initializer_list<QObject *>{this, KWICViewLeftPanel, KWICViewRightPanel})
        watched->installEventFilter(new WidthWatcher(watched, [this] {
            // While the application closes, panels may still resize, but their content is no
            // longer worth fitting.
            if (!applicationisclosing)
                fitcardpanels();
        }));

    // The card labels show the current line of their side's table.
    for (kv::ui::MiniHtmlLabel *label : {DBHTMLabel2, DBHTMLabel3}) {
        kv::dataset::DataSetModel *model = label == DBHTMLabel2 ? LeftLinesModel : RightLinesModel;
        label->setFieldSource([this, model](const QString &name) -> QString {
            DataSet *ds = model->dataSet();
            // Without a current line each field of the card comes out empty, so no text of an
            // earlier line stays on show.
            if (!ds || !ds->isOpen() || ds->isEmpty())
                return {};
            // findField is used because a template may name a field that this table lacks; the
            // card then shows nothing in its place.
            const kv::dataset::Field f = ds->findField(name);
            return f.isValid() ? DBHTMLabel2TransformData(kv::concordance::cardfieldmarkup(name, f.displayText()))
                               : QString();
        });
        // Many records change at once in a load or a filter: the card is drawn once after them.
        auto *refresh = new QTimer(label);
        refresh->setSingleShot(true);
        refresh->setInterval(0);
        connect(refresh, &QTimer::timeout, label,
                kv::system::guard("DBHTMLabelRefresh", [label] { label->refresh(); }));
        // Starting a running timer restarts it, so a load that reports hundreds of changes in a
        // row ends in one refresh.
        auto later = [refresh] { refresh->start(); };
        connect(model, &kv::dataset::DataSetModel::currentRowChanged, label, later);
        connect(model, &QAbstractItemModel::modelReset, label, later);
        connect(model, &QAbstractItemModel::dataChanged, label, later);
    }

    // Counts follow the rows, once after a run of changes.
    for (QTableView *view : {DBAdvGrid1, DBAdvGrid2}) {
        DataGrid *g = datagrid(view);
        // Painting renews the count only for a grid on the screen. This timer also does so while
        // another page is in front, for the menu reads the counts too.
        auto *recount = new QTimer(g);
        recount->setSingleShot(true);
        recount->setInterval(0);
        connect(recount, &QTimer::timeout, this, kv::system::guard("DBAdvGridPainted", [this, view] {
                    view == DBAdvGrid1 ? DBAdvGrid1Painted() : DBAdvGrid2Painted();
                }));
        auto counts = [recount] { recount->start(); };
        connect(g->gridModel(), &QAbstractItemModel::modelReset, recount, counts);
        connect(g->gridModel(), &QAbstractItemModel::dataChanged, recount, counts);
    }

    connect(LeftGridLoadMoreButton, &QPushButton::clicked, this,
            kv::system::guard("LeftCardsLoadMoreButtonClick", [this] { LeftCardsLoadMoreButtonClick(); }));
    connect(RightGridLoadMoreButton, &QPushButton::clicked, this,
            kv::system::guard("RightCardsLoadMoreButtonClick", [this] { RightCardsLoadMoreButtonClick(); }));

    // The view-options menu: five radio groups, the first item of each checked.
    ViewOptionsAdvStickyPopupMenu = new QMenu(this);
    ViewOptionsAdvStickyPopupMenu->setObjectName(QStringLiteral("ViewOptionsAdvStickyPopupMenu"));
    // A null caption stands for a separator. Items with the same group number exclude one another.
    struct Item {
        const char *caption;
        int group;
        bool checked;
        void (TForm5::*click)();
    };
    const QString tenblanks(10, u' ');
    // The position in this list is the index used with ViewOptionsItems elsewhere: 2 is Cards, 5
    // Sentence only, 7 Show Citations, 11 Extra spacing on. Adding or moving an entry means
    // changing those numbers as well.
    const Item items[] = {
        {"Lines +", 1, true, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems0Click},
        {"Lines", 1, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems0Click},
        {"Cards", 1, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems0Click},
        {nullptr, 0, false, nullptr},
        {"Wider context", 2, true, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems4Click},
        {"Sentence only", 2, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems4Click},
        {nullptr, 0, false, nullptr},
        {"Show Citations", 3, true, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems7Click},
        {"Hide Citations", 3, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems7Click},
        {nullptr, 0, false, nullptr},
        {"Extra spacing off", 4, true, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems10Click},
        {"Extra spacing on", 4, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems10Click},
        {nullptr, 0, false, nullptr},
        {"Show node word(s)", 5, true, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems10Click},
        {"Hide node word(s)", 5, false, &TForm5::ViewOptionsAdvStickyPopupMenuMenuItems10Click},
    };
    // Indexed by group number 1 to 5. Place 0 belongs to the separators and stays null.
    QActionGroup *groups[6] = {};
    ViewOptionsItems.clear();
    for (int i = 0; i < int(std::size(items)); ++i) {
        const Item &it = items[i];
        if (!it.caption) {
            // Separators are stored too, which keeps the positions of the list and of the menu the
            // same.
            ViewOptionsItems << ViewOptionsAdvStickyPopupMenu->addSeparator();
            continue;
        }
        QString caption = QString::fromLatin1(it.caption);
        if (i == 4 || i == 8)
            caption += tenblanks;
        QAction *a = ViewOptionsAdvStickyPopupMenu->addAction(caption);
        a->setCheckable(true);
        // Presetting a check does not emit triggered, so no handler runs while the menu is being
        // built.
        a->setChecked(it.checked);
        if (!groups[it.group]) {
            groups[it.group] = new QActionGroup(ViewOptionsAdvStickyPopupMenu);
            groups[it.group]->setExclusive(true);
        }
        groups[it.group]->addAction(a);
        // By the time triggered arrives, the group has already unchecked the other items, so the
        // handlers can ask the menu itself what is chosen.
        connect(a, &QAction::triggered, this,
                kv::system::guard("ViewOptionsAdvStickyPopupMenuItemClick",
                                  [this, click = it.click] { (form().*click)(); }));
        ViewOptionsItems << a;
    }
    connect(ViewOptionsAdvStickyPopupMenu, &QMenu::aboutToShow, this,
            kv::system::guard("ViewOptionsAdvStickyPopupMenuMenuShow",
                              [this] { ViewOptionsAdvStickyPopupMenuMenuShow(); }));
    connect(ViewOptionsAdvStickyPopupMenu, &QMenu::aboutToHide, this,
            kv::system::guard("ViewOptionsAdvStickyPopupMenuMenuHide",
                              [this] { ViewOptionsAdvStickyPopupMenuMenuHide(); }));
    connect(KWICorCardsAdvGlowButton, &QPushButton::clicked, this,
            kv::system::guard("KWICorCardsAdvGlowButtonClick", [this] { KWICorCardsAdvGlowButtonClick(); }));
}

// ---- options

bool Form5ConcordancePart::cardsview() const
{
    // value() gives null for a missing index, so before the menu is built the answer is false
    // instead of an access out of range.
    return ViewOptionsItems.value(2) && ViewOptionsItems[2]->isChecked();
}

bool Form5ConcordancePart::linesplusview() const
{
    // Plain Lines has no test of its own: it is the case where both this and cardsview are false.
    return ViewOptionsItems.value(0) && ViewOptionsItems[0]->isChecked();
}

bool Form5ConcordancePart::sentenceonly() const
{
    // False stands for the wider context, the other item of this group.
    return ViewOptionsItems.value(5) && ViewOptionsItems[5]->isChecked();
}

bool Form5ConcordancePart::citationsshown() const
{
    return ViewOptionsItems.value(7) && ViewOptionsItems[7]->isChecked();
}

bool Form5ConcordancePart::extraspacing() const
{
    return ViewOptionsItems.value(11) && ViewOptionsItems[11]->isChecked();
}

bool Form5ConcordancePart::nodewordsshown() const
{
    return ViewOptionsItems.value(13) && ViewOptionsItems[13]->isChecked();
}

bool Form5ConcordancePart::sideshowscheckboxes(Side side) const
{
    // A side has check boxes only while it is unfiltered itself and the mode is not one of those
    // without boxes. With the left side filtered, the right one still has them; with both filtered
    // or in compare mode, neither has.
    if (side == Side::Right)
        return filtermode == lfsUnfiltered || filtermode == lfsLeftfiltered;
    return filtermode == lfsUnfiltered || filtermode == lfsRightfiltered;
}

// ---- layout

void Form5ConcordancePart::layoutresultgrids()
{
    // Brings everything that depends on views, filters or content to its size. Commands call it
    // last, once filtermode and the options have their new values.
    form().autosizehistorygrid();
    growcolumns(form().CollocationsAdvStringGrid1, {1, 4});
    growcolumns(form().CollocationsAdvStringGrid2, {1, 4});
    growcolumns(form().TagsAdvStringGrid1, {4});
    growcolumns(form().TagsAdvStringGrid2, {4});

    // Updates are off so that no half-finished layout is drawn. DBAdvGrid1GetCellColor also looks
    // at this flag and then does not read the ratings.
    DBAdvGrid1->setUpdatesEnabled(false);
    DBAdvGrid2->setUpdatesEnabled(false);
    layoutlinegrid(*this, Side::Left);
    layoutlinegrid(*this, Side::Right);
    DBAdvGrid1->setUpdatesEnabled(true);
    DBAdvGrid2->setUpdatesEnabled(true);
    // Called directly, since the check boxes may have come or gone and the label text depends on
    // that, even if no paint follows.
    DBAdvGrid1Painted();
    DBAdvGrid2Painted();
}

// Gives both card panels one common width.
void Form5ConcordancePart::fitcardpanels()
{
    const bool twosides = !KWICViewRightPanel->isHidden();
    // With two sides the narrower one counts, so that the common width fits in both. A hidden
    // right panel is left out, since its width says nothing.
    const int sidewidth =
        twosides ? std::min(KWICViewLeftPanel->width(), KWICViewRightPanel->width()) : KWICViewLeftPanel->width();
    const int panelwidth = lines::cardpanelwidth(frameGeometry().width(), sidewidth, twosides);
    AdvSmoothPanel41->setFixedWidth(panelwidth);
    AdvSmoothPanel29->setFixedWidth(panelwidth);
}

// ---- cell events

Qt::Alignment Form5ConcordancePart::DBAdvGrid1GetAlignment(int ACol, int) const
{
    // The left context ends at the node, so it is set flush right and the words next to the node
    // line up.
    if (ACol == colLeft)
        return Qt::AlignRight;
    if (ACol == colNode)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

void Form5ConcordancePart::DBAdvGrid1GetCellColor(QTableView *grid, int ACol, int ARow, QColor &ABrush,
                                                  QColor &AFontColor, bool &bold, QPoint &offset)
{
    // Bold and the card's offset shape the measured sizes too, so they hold on every page.
    bold = ACol == colNode;
    // The layout font's bold face is light at this size: navy makes the node stand out as well.
    if (ACol == colNode)
        AFontColor = kNode;
    offset = ACol == colCard ? QPoint(5, 5) : QPoint();
    // The background matters only for a grid that is really being drawn. Measuring calls stop here
    // with bold and offset already set, and are spared the look into the table.
    if (!grid->updatesEnabled() || MainOfficePager->activePage() != KWICTab)
        return;
    DataSet *ds = datagrid(grid)->dataSet();
    // The field index is negative when the table has no rating field; then no line is coloured.
    const int rating = datagrid(grid)->gridModel()->fieldIndex(colRating);
    if (ds && ds->isOpen() && rating >= 0 && ds->valueAt(ARow, rating).toInt() == 1)
        ABrush = kMarkedLine;
}

void Form5ConcordancePart::DBAdvGrid1GetCellBorder(QTableView *grid, int ACol, int ARow, QColor &color, int &width)
{
    // In the other views, and for other columns, colour and width stay as the caller passed them.
    if (ACol != colCard || !cardsview())
        return;
    DataSet *ds = datagrid(grid)->dataSet();
    // The current card gets a frame of 5 in the selection colour instead of the silver one of 3.
    // It stands in for the row selection, which is switched off in the card view.
    if (ds && ds->isOpen() && ds->viewRowOfCurrent() == ARow) {
        color = datagrid(grid)->selectionColor();
        width = 5;
    }
}

bool Form5ConcordancePart::DBAdvGrid1CellBalloon(QTableView *grid, int ACol, int ARow, QString &ATitle, QString &AText)
{
    ATitle.clear();
    AText.clear();
    // Only the line number has a balloon. The texts are cleared first, so a refusal leaves nothing
    // old in them.
    if (ACol != colRowid || ARow < 0)
        return false;
    const kv::ui::DataGridModel *m = datagrid(grid)->gridModel();
    ATitle = m->rawText(ARow, colCategory);
    // The exact-match note follows the citation directly, without a separator added here.
    AText = m->rawText(ARow, colCitation) + lines::exactmatchesnote(m->rawText(ARow, colExact).toInt());
    return true;
}

bool Form5ConcordancePart::DBAdvGrid1CanEditCell(QTableView *, int ACol, int ARow) const
{
    // Everything but the check box is read-only, and header cells, with a negative row, are left
    // out.
    return ACol == colRating && ARow >= 0;
}

void Form5ConcordancePart::DBAdvGrid1CheckBoxChange(QTableView *grid, int, int, bool)
{
    // The count is taken from the rows themselves, so it cannot drift from the ticks.
    grid == DBAdvGrid1 ? DBAdvGrid1Painted() : DBAdvGrid2Painted();
}

// Counts the ticked rows of one side, stores the number for the filter menu and returns it.
int Form5ConcordancePart::countmarkedlines(Side side)
{
    const bool right = side == Side::Right;
    DataGrid *g = datagrid(right ? DBAdvGrid2 : DBAdvGrid1);
    DataSet *ds = g->dataSet();
    const int rating = g->gridModel()->fieldIndex(colRating);
    int n = 0;
    // Rows are read by position, without moving the current record, so this can run in the middle
    // of a paint. recordCount and the rows follow the view, so under a filter only the lines shown
    // are counted. A closed table gives 0.
    if (ds && ds->isOpen() && rating >= 0)
        for (int r = 0, rows = ds->recordCount(); r < rows; ++r)
            n += ds->valueAt(r, rating).toInt() == 1;
    (right ? rightnumberselected : leftnumberselected) = n;
    return n;
}

QString Form5ConcordancePart::DBAdvGrid1GetDisplText(QTableView *, int ACol, int, const QString &Value) const
{
    QString v = Value;
    // Hidden node words are replaced only for display; the table keeps them. In a card just the
    // highlight is hidden, while the node column shows eight blanks.
    if (ACol == colCard && cardsview() && !nodewordsshown())
        v = lines::hidenodehighlight(v);
    else if (ACol == colNode && !nodewordsshown())
        v = QString(8, u' ');
    if (ACol != colLeft && ACol != colRight)
        return v;
    // The sentence cut comes before the spacing, so it works on the plain text. In the wider
    // context the left text gets a blank that keeps it off the node.
    if (sentenceonly())
        v = ACol == colLeft ? lines::sentenceonlyleft(v) : lines::sentenceonlyright(v);
    else if (ACol == colLeft)
        v += u' ';
    return extraspacing() ? lines::addthinspaces(v) : v;
}

void Form5ConcordancePart::DBAdvGrid1DblClick()
{
    lastwasdoubleclick = true;
}

void Form5ConcordancePart::DBAdvGrid1MouseEnter(QTableView *grid)
{
    // The grid under the mouse takes the focus, but not while the application is inactive or a
    // menu is open, as that would draw the input away from where the user is working.
    if (!QApplication::activeWindow() || QApplication::activePopupWidget() || grid->hasFocus())
        return;
    grid->setFocus();
}

bool Form5ConcordancePart::DBAdvGrid1MouseWheelDown(QTableView *grid)
{
    DataSet *ds = datagrid(grid)->dataSet();
    // True swallows the wheel: without an open table there is nothing to scroll.
    return !ds || !ds->isOpen();
}

void Form5ConcordancePart::DBAdvGrid1Painted()
{
    DataSet *ds = datagrid(DBAdvGrid1)->dataSet();
    const bool open = ds && ds->isOpen();
    // The arguments do more than read: countmarkedlines also stores the new count on the way. A
    // closed table is reported as such, with 0 rows.
    const QString text = lines::linecounttext(open, countmarkedlines(Side::Left), open ? ds->recordCount() : 0,
                                              sideshowscheckboxes(Side::Left));
    // This runs from the grid's paint, so the label is touched only when its text differs;
    // otherwise each paint would ask for another update.
    if (LeftLineCountLabel->text() != text)
        LeftLineCountLabel->setText(text);
}

void Form5ConcordancePart::DBAdvGrid2Painted()
{
    DataSet *ds = datagrid(DBAdvGrid2)->dataSet();
    const bool open = ds && ds->isOpen();
    const QString text = lines::linecounttext(open, countmarkedlines(Side::Right), open ? ds->recordCount() : 0,
                                              sideshowscheckboxes(Side::Right));
    if (RightLineCountLabel->text() != text)
        RightLineCountLabel->setText(text);
}

// ---- load more

void Form5ConcordancePart::LeftCardsLoadMoreButtonClick()
{
    // Filters and ticks go first, so that the new lines join a table without a filter. This
    // happens for DIY results too, although they have nothing more to request.
    clearlinefilters();
    if (ResultSource == rsLeftDIY || ResultSource == rsBothDIY)
        return;
    // startrequestmachine takes no argument, so the step to begin with has to be in place before
    // the call.
    lastsearchbutton = lsmResultsTabLoadMoreLeftStep1RequestingConcData15;
    startrequestmachine();
}

void Form5ConcordancePart::RightCardsLoadMoreButtonClick()
{
    // The same order as on the left: reset, leave for DIY lines, then set the step and start.
    clearlinefilters();
    if (ResultSource == rsRightDIY || ResultSource == rsBothDIY)
        return;
    lastsearchbutton = lsmResultsTabLoadMoreRightStep1RequestingConcData16;
    // Set only for the right side, and like the step before the machine starts.
    jumptodualscreennext = true;
    startrequestmachine();
}

// ---- the view-options menu

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuItems0Click()
{
    // Handles all three items of the first group. It goes by what is checked now, so it can also
    // be called without a click.
    const int tab = MainOfficePager->indexOf(KWICTab);
    const bool cards = cardsview();
    if (linesplusview()) {
        MainOfficePager->setTabCaption(tab, QStringLiteral("Lines +"));
        MainOfficePager->setTabIcon(tab, Form7->GeneralMessageIconImageList1.icon(17));
    } else {
        MainOfficePager->setTabCaption(tab, cards ? QStringLiteral("Cards") : QStringLiteral("Lines"));
        MainOfficePager->setTabIcon(tab, Form7->GeneralMessageIconImageList1.icon(cards ? 18 : 19));
    }
    // The card panels under the lines belong to Lines + alone: Cards shows the cards in the grid
    // itself.
    AdvSmoothPanel41->setVisible(linesplusview());
    AdvSmoothPanel29->setVisible(linesplusview());
    // In the card view the frame of the current card marks the line, so the row selection is
    // turned off.
    for (QTableView *g : {DBAdvGrid1, DBAdvGrid2})
        datagrid(g)->setShowSelection(!cards);
    // Runs after the panels were shown or hidden, because that changes the room the grids have.
    layoutresultgrids();
    if (linesplusview()) {
        // The card labels are drawn again only where their panels show.
        DBHTMLabel2->refresh();
        DBHTMLabel3->refresh();
    }
    DBAdvGrid1->viewport()->update();
}

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuItems4Click()
{
    // Templates come first: the heights below are measured with them, and the labels draw from
    // them.
    setcardviewtemplates();
    // Both sides' cards change height with the template.
    if (cardsview()) {
        datagrid(DBAdvGrid1)->fitRowHeights();
        datagrid(DBAdvGrid2)->fitRowHeights();
    }
    for (QTableView *g : {DBAdvGrid1, DBAdvGrid2})
        g->viewport()->update();
    DBHTMLabel2->refresh();
    DBHTMLabel3->refresh();
}

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuItems7Click()
{
    // Balloons carry the citation, so they are switched off along with it.
    for (QTableView *g : {DBAdvGrid1, DBAdvGrid2})
        datagrid(g)->setBalloonsEnabled(!ViewOptionsItems[8]->isChecked());
    // Whether citations show is part of the card template too, so the rest is the same work as for
    // a change of context.
    ViewOptionsAdvStickyPopupMenuMenuItems4Click();
}

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuItems10Click()
{
    // Serves both spacing and node words. Node words change the template; spacing does not, but is
    // applied when values are read, so drawing again is enough.
    setcardviewtemplates();
    DBHTMLabel2->refresh();
    DBHTMLabel3->refresh();
    // The node column and the contexts show the new choice at once.
    for (QTableView *g : {DBAdvGrid1, DBAdvGrid2})
        g->viewport()->update();
}

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuShow()
{
    // As with the filter button, the menu and not the click decides whether the button looks
    // pressed.
    KWICorCardsAdvGlowButton->setChecked(true);
}

void Form5ConcordancePart::ViewOptionsAdvStickyPopupMenuMenuHide()
{
    KWICorCardsAdvGlowButton->setChecked(false);
}

void Form5ConcordancePart::KWICorCardsAdvGlowButtonClick()
{
    // A click that released the button is not to open the menu again.
    if (!KWICorCardsAdvGlowButton->isChecked())
        return;
    const QPoint corner = KWICorCardsAdvGlowButton->mapToGlobal(QPoint(0, 0));
    int x = corner.x();
    const int y = corner.y() + KWICorCardsAdvGlowButton->height();
    const QScreen *screen = KWICorCardsAdvGlowButton->screen();
    const int screenwidth = screen ? screen->geometry().width() : 1024;
    // The size hint is used because a menu that has not been shown has no final width yet.
    const int menuwidth = ViewOptionsAdvStickyPopupMenu->sizeHint().width();
    // On a screen 1366 wide, a menu of 200 at x 1200 would end at 1400, past 1356, so x becomes
    // 1156.
    if (screenwidth - 10 < menuwidth + x)
        x = screenwidth - menuwidth - 10;
    ViewOptionsAdvStickyPopupMenu->popup(QPoint(x, y));
}

QString Form5ConcordancePart::applycardcaptioncolour(const QString &cardtemplate) const
{
    // Hides the node highlight in the template itself; values put in later get the same treatment
    // in DBHTMLabel2TransformData.
    return nodewordsshown() ? cardtemplate : lines::hidenodehighlight(cardtemplate);
}

void Form5ConcordancePart::setcardviewtemplates()
{
    // The first argument asks for the wider context, hence the negation.
    const QString t = applycardcaptioncolour(kv::concordance::cardtemplate(!sentenceonly(), citationsshown()));
    DBHTMLabel2->setTemplate(t);
    // The second label takes its template from the first, so that the cards of both sides look
    // alike.
    DBHTMLabel3->setTemplate(DBHTMLabel2->html());
    // Remembered as well as applied, because layoutlinegrid sets the column template again from
    // these on each layout.
    cardcolumntemplate1 = cardcolumntemplate2 = t;
    datagrid(DBAdvGrid1)->gridModel()->setColumnTemplate(colCard, cardcolumntemplate1);
    datagrid(DBAdvGrid2)->gridModel()->setColumnTemplate(colCard, cardcolumntemplate2);
}

QString Form5ConcordancePart::DBHTMLabel2TransformData(const QString &value) const
{
    // Applied to each field value on its way into a card label. The options are read at that
    // moment, so refreshing the label is enough after a change.
    QString v = extraspacing() ? lines::addthinspaces(value) : value;
    return nodewordsshown() ? v : lines::hidenodehighlight(v);
}

QString Form5ConcordancePart::typographicspacing(const QString &text) const
{
    // Without extra spacing the text comes back unchanged.
    return extraspacing() ? lines::addthinspaces(text) : text;
}
