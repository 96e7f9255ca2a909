// The shared right-click menu: the binding of the window's controls, the mouse, key and
// context-menu handlers that open it, and the commands of its text, paste and history items.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/minihtmltext.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/smoothlistbox.h"
#include "ui/stickypopupmenu.h"

#include "ui/stringgrid.h"
#include "ui/timer.h"
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using kv::dataset::DataSet;
using kv::dataset::fieldText;
using namespace kv::shell;

namespace {

constexpr int kCardColumn = 7; // of the line grids

// Maps the events of one bound control (and of its viewport, header or list) to the handlers.
class PopupMenuBinding : public QObject {
public:
    // The binding is a child of its control, so it is deleted with the control and its event
    // filters go with it. Both casts are settled here once: m_searchbox is null for a control that
    // is no AdvEdit, and m_chart tells whether mouse events are kept from the control.
    PopupMenuBinding(Form5PopupMenuPart &w, QWidget *control)
        : QObject(control), m_w(w), m_control(control), m_searchbox(qobject_cast<kv::ui::AdvEdit *>(control)),
          m_chart(qobject_cast<QChartView *>(control) != nullptr)
    {
        // The class has no Q_OBJECT macro, so findChild can match it only as a plain QObject. It
        // is this name that lets popupmenubound tell a binding from the control's other children,
        // so both strings must stay the same.
        setObjectName(QStringLiteral("PopupMenuBinding"));
    }

    // Two routes lead to the menu. A search box opens it on the ContextMenu event, and every other
    // control on the mouse press itself, which is why the later ContextMenu event of those
    // controls is swallowed. For a control that is not a chart the mouse events return false, so
    // the control still does its own selecting after the handlers have run.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget that really got the event: the control, its viewport, its header or its inner
        // list. Mouse positions are relative to this widget, so spot and pos must travel together
        // through AdvGrid1MouseDown and readpress.
        auto *spot = qobject_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Presses in a search box are left to the box, for its cursor and selection.
            if (m_searchbox || !spot)
                break;
            const auto *e = static_cast<QMouseEvent *>(event);
            const QPoint pos = e->position().toPoint();
            const Qt::MouseButton button = e->button();
            // Qt sends a double click in place of the second press: it is that press too.
            if (event->type() == QEvent::MouseButtonDblClick)
                kv::system::guarded("AdvGrid1DblClick", [&] { m_w.AdvGrid1DblClick(m_control); });
            // On a double click this must run after AdvGrid1DblClick, because AdvGrid1MouseDown
            // lets a left press through only when that call has set lastwasdoubleclick.
            kv::system::guarded("AdvGrid1MouseDown", [&] { m_w.AdvGrid1MouseDown(m_control, button, spot, pos); });
            // A chart's own mouse work (its zoom) stays out of the menu's way.
            return m_chart;
        }
        case QEvent::MouseButtonRelease:
            if (!m_searchbox)
                kv::system::guarded("AdvGrid1MouseUp", [&] { m_w.AdvGrid1MouseUp(m_control); });
            return m_chart;
        case QEvent::KeyPress:
            // Keys are taken from the control itself and not from the viewport or header that
            // share this filter, so one key press is not handled a second time.
            if (watched == m_control && !m_searchbox) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                kv::system::guarded("AdvGrid1KeyDown", [&] { m_w.AdvGrid1KeyDown(m_control, key); });
            }
            break;
        case QEvent::ContextMenu: {
            // The shared menu stands in for every control's own context menu.
            if (!m_searchbox)
                return true;
            // Stays false when the handler leaves before the menu is up. The event then goes on to
            // the box, which can show its own menu.
            bool handled = false;
            const QPoint global = static_cast<QContextMenuEvent *>(event)->globalPos();
            kv::system::guarded("DIYMultiSearchAdvEdit1ContextPopup",
                                [&] { m_w.DIYMultiSearchAdvEdit1ContextPopup(m_control, global, handled); });
            return handled;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A reference, used at every event for as long as the control lives, so the form part has to
    // outlive the controls it binds.
    Form5PopupMenuPart &m_w;
    QWidget *m_control;
    kv::ui::AdvEdit *m_searchbox;
    bool m_chart;
};

// A smooth panel's caption: its "Caption" property, else the text of its first button or label.
QString panelcaption(const QWidget *panel)
{
    const QVariant caption = panel->property("Caption");
    if (caption.isValid())
        return caption.toString();
    for (QObject *child : panel->findChildren<QObject *>()) {
        if (auto *b = qobject_cast<QPushButton *>(child))
            return b->text();
        if (auto *l = qobject_cast<QLabel *>(child))
            return l->text();
    }
    return {};
}

} // namespace

// ---- set-up and binding

void Form5PopupMenuPart::setuppopupmenu()
{
    auto *menu = new kv::ui::StickyPopupMenu(this);
    menu->setObjectName(QStringLiteral("AdvStickyPopupMenu1"));
    AdvStickyPopupMenu1 = menu;
    menu->setImages(&Form7->RightClickImageList1);
    // The buttons are made in the order of the pb constants, since all later calls address them by
    // that number. They must exist before the images and tool tips are set below.
    for (int b = 0; b < popupbuttoncount; ++b)
        menu->addButton(b == pbFamilies || b == pbPaste);
    menu->setButtonImage(pbCopy, 9);
    // The image number follows the distance from pbSendA: pbSendA gets 10 + 0 = 10, the next
    // constant 11, and so on. A constant added between pbSendA and pbSendCompare would shift the
    // images of those after it.
    for (int b = pbSendA; b <= pbSendCompare; ++b)
        menu->setButtonImage(b, 10 + b - pbSendA);
    menu->button(pbCopy)->setToolTip(QStringLiteral("Copy text"));
    menu->button(pbSendA)->setToolTip(QStringLiteral("Search for the selection (side A)"));
    menu->button(pbSendB)->setToolTip(QStringLiteral("Compare with the selection (side B)"));
    menu->button(pbSendLabel)->setToolTip(QStringLiteral("Look the selection up in Label Keywords"));
    menu->button(pbSendCompare)->setToolTip(QStringLiteral("Search for the selection in another corpus"));
    menu->button(pbPaste)->setToolTip(QStringLiteral("Paste"));

    // The memo and the expand button are entries too and have to be added before the table below.
    // Items are later shown, hidden and recognised by number through the pi constants, so moving,
    // adding or dropping an entry here means changing those constants as well.
    menu->addControlItem(Form7->CopyTextMemo1.get());
    menu->addControlItem(Form7->Expandselectionbutton.get(), QStringLiteral("Expand selection"));
    struct Item {
        const char *caption; // null: a splitter
        int image;
        // Handed on to addItem. Among the entries with false, Copy text, Make probe corpus and
        // View Search History hide the menu in their own commands.
        bool hides;
    };
    const Item items[] = {
        {"Copy text", 9, false},
        {nullptr, -1, false},
        {"Copy as MetaObject", 0, false},
        {"Copy as Picture", 1, true},
        {nullptr, -1, false},
        {"Save as MetaObject...", 3, false},
        {"Save as Picture...", 4, true},
        {nullptr, -1, false},
        {"Save all as MetaObjects...", 6, false},
        {"Save all as Pictures...", 7, true},
        {"Save as Sheet...", 5, false},
        {"Make probe corpus...", 29, false},
        {nullptr, -1, false},
        {"View Search History", 14, false},
        {nullptr, -1, false},
        {"Show info...", 15, true},
        {"Show/Hide Columns", 28, true},
    };
    for (const Item &item : items) {
        if (item.caption)
            menu->addItem(QString::fromLatin1(item.caption), item.image, item.hides);
        else
            menu->addSplitter();
    }
    connect(menu, &kv::ui::StickyPopupMenu::itemClicked, this,
            kv::system::guard("AdvStickyPopupMenu1ItemClick", [this](int i) { AdvStickyPopupMenu1ItemClick(i); }));
    connect(menu, &kv::ui::StickyPopupMenu::buttonClicked, this,
            kv::system::guard("AdvStickyPopupMenu1ButtonClick", [this](int b) { AdvStickyPopupMenu1ButtonClick(b); }));

    // Every control that has the menu and exists by now; result tables bind their grids as they come.
    for (const char *name : {"DBAdvSmoothListBox2",
                             "DBAdvSmoothListBox3",
                             "DBAdvSmoothListBox4",
                             "DBAdvSmoothListBox5",
                             "DBAdvSmoothListBox7",
                             "DBAdvSmoothListBox10",
                             "DBAdvSmoothListBox11",
                             "DBAdvSmoothListBox12",
                             "DBAdvGrid1",
                             "DBAdvGrid2",
                             "DBAdvGrid3",
                             "DBAdvGrid4",
                             "CorpusTextListDBAdvGrid",
                             "DIYWordListDBAdvGrid5",
                             "DBHTMLabel2",
                             "DBHTMLabel3",
                             "HTMLabel1",
                             "LeftFrequenciesAdvStringGrid1",
                             "RightFrequenciesAdvStringGrid2",
                             "priminggrid",
                             "CollocationsAdvStringGrid1",
                             "CollocationsAdvStringGrid2",
                             "TagsAdvStringGrid1",
                             "TagsAdvStringGrid2",
                             "AssociatesAdvStringGrid1",
                             "AssociatesAdvStringGrid2",
                             "TextInfoAdvStringGrid1",
                             "LLCalcAdvStringGrid1",
                             "CollocationsViewLeftPanel",
                             "CollocationsViewRightPanel",
                             "LeftTextTagFocalPanel",
                             "LeftSectionTagFocalPanel",
                             "LeftProducerTagFocalPanel",
                             "LeftMeaningTagFocalPanel",
                             "RightTextTagFocalPanel",
                             "RightSectionTagFocalPanel",
                             "RightProducerTagFocalPanel",
                             "RightMeaningTagFocalPanel",
                             "LeftAssociatesTopCategoryPanel",
                             "LeftAssociatesSecondCategoryPanel",
                             "LeftAssociatesOtherCategoryPanel",
                             "RightAssociatesTopCategoryPanel",
                             "RightAssociatesSecondCategoryPanel",
                             "RightAssociatesOtherCategoryPanel",
                             "MultiSearchAdvEdit1",
                             "MultiSearchAdvEdit2",
                             "MultiSearchAdvEdit3",
                             "MultiSearchAdvEdit4",
                             "MultisearchAdvEdit5",
                             "MultiSearchAdvEdit6",
                             "AdvEdit1",
                             "DIYSearchAdvEdit3",
                             "DIYMultiSearchAdvEdit1",
                             "DIYMultiSearchAdvEdit2",
                             "DIYMultiSearchAdvEdit3",
                             "DIYMultiSearchAdvEdit4",
                             "DIYMultiSearchAdvEdit5"})
        if (auto *control = findChild<QWidget *>(QString::fromLatin1(name)))
            bindpopupmenu(control);
    // Charts are found by type and not by name. One that is bound already is skipped by
    // bindpopupmenu, so an overlap with the list above does no harm.
    for (QChartView *chart : findChildren<QChartView *>())
        bindpopupmenu(chart);
}

bool Form5PopupMenuPart::popupmenubound(const QWidget *control)
{
    // Only direct children count. A panel may hold a chart or grid with a binding of its own, and
    // a search through all levels would then take the panel for bound.
    return control && control->findChild<PopupMenuBinding *>(QStringLiteral("PopupMenuBinding"),
                                                             Qt::FindDirectChildrenOnly) != nullptr;
}

// May be called again for the same control, and with null: both end at the first test. Without
// that test a second binding would run each handler twice for one press.
void Form5PopupMenuPart::bindpopupmenu(QWidget *control)
{
    if (!control || popupmenubound(control))
        return;
    auto *binding = new PopupMenuBinding(*this, control);
    control->installEventFilter(binding);
    // Qt delivers the mouse events of a scrolling control to its viewport and the keys to the
    // control itself, so the same binding is installed on both. The smooth list box wraps a list
    // widget, hence the detour through listWidget().
    if (auto *list = qobject_cast<kv::ui::SmoothListBox *>(control)) {
        list->listWidget()->viewport()->installEventFilter(binding);
    } else if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) {
        area->viewport()->installEventFilter(binding);
        // A string grid's header row has a menu of its own.
        if (auto *table = qobject_cast<kv::ui::StringGrid *>(control))
            table->horizontalHeader()->viewport()->installEventFilter(binding);
    }
}

// ---- opening the menu

PopupContext Form5PopupMenuPart::popupcontext() const
{
    PopupContext c;
    const QWidget *page = MainOfficePager->activePage();
    c.page = page == SearchTab       ? MainPage::Search
             : page == KWICTab       ? MainPage::Lines
             : page == CorpusInfoTab ? MainPage::CorpusInfo
             : page == OptionsTab    ? MainPage::Options
             : page == TextInfoTab   ? MainPage::TextInfo
                                     : MainPage::Other;
    const QWidget *sub = SearchWordsorTagsAdvOfficePager1->activePage();
    // Tells which sub-page is turned up in the search pager, whatever main tab is in front; the
    // main tab is given separately by c.page.
    c.historypageshown = sub == HistoryTab;
    // Both levels are tested, because the inner pager keeps its active page while another page of
    // the outer pager is showing.
    c.llcalcshown =
        sub == ResearchToolsOfficePage && ResearchToolsAdvOfficePager1->activePage() == DIYLLCalcAdvOfficePage;
    c.lineinfo = showinfocanact(lastpopupsender);
    return c;
}

// Gathers the names that depend on the state of the windows and not on the pressed control. The
// panel caption, feature caption and page hint come from readpress, and AdvGrid1MouseDown adds
// them before popupdefaultname is called.
PopupNames Form5PopupMenuPart::popupnames() const
{
    PopupNames n;
    n.leftsearch = leftsidesearchdisplaying;
    n.leftcorpus = leftsidecorpusdisplay;
    n.rightsearch = rightsidesearchdisplaying;
    n.rightcorpus = rightsidecorpusdisplay;
    n.leftmicol = leftsidemicoldisplay;
    n.rightmicol = rightsidemicoldisplay;
    n.hidedualmode = hidedualmode;
    n.corpusname = CurrentCorpusNameLabel->text();
    n.comparecorpusname = CurrentCompareCorpusNameLabel->text();
    n.cardtextid = QString::number(CurrentCardTextID);
    n.carddb = CurrentCardDb;
    n.diywordsopen = Form2->DIYCorpusWordsClientDataSet1.isOpen();
    n.diycorpusname = DIYCorpusDisplayname;
    n.textlistopen = Form2->CorpusTextListClientDataSet.isOpen() && Form2->CorporaAvailableClientDataSet.isOpen();
    // Guarded on its own, so that a failing read leaves just this one name empty and the menu can
    // still open.
    if (n.textlistopen)
        kv::system::guarded("popupnames", [&n] {
            n.textlistcorpus = fieldText(Form2->CorporaAvailableClientDataSet, "corpus_display_name");
        });
    // Looked up by name at each press. While there is no such combo box the statistic stays empty.
    if (const auto *statistic = findChild<QComboBox *>(QStringLiteral("CollocationStatisticAdvSmoothComboBox1B")))
        n.collocationstatistic = statistic->currentText();
    return n;
}

// Works out what was pressed and which texts go into the menu's memo. The tests run from the
// special to the general and their order matters: the two card labels come before other labels,
// the line grids and string grids before other table views, and plain frames last, because Qt's
// labels, charts and scroll areas are frames too. A control that matches nothing returns the
// untouched result.
Form5PopupMenuPart::PressResult Form5PopupMenuPart::readpress(QWidget *control, Qt::MouseButton button, QWidget *spot,
                                                              const QPoint &pos)
{
    PressResult r;
    const QString name = control->objectName();

    if (auto *list = qobject_cast<kv::ui::SmoothListBox *>(control)) {
        QStringList captions;
        for (int i = 0; i < list->itemCount(); ++i)
            captions << list->itemCaption(i);
        // Stays -1 for a press outside the inner list's viewport or on blank space below the
        // items.
        int index = -1;
        if (spot == list->listWidget()->viewport())
            if (const QListWidgetItem *item = list->listWidget()->itemAt(pos))
                index = list->indexOfItem(item);
        r.texts = suggestionlisttexts(captions, index);
        r.press.kind = PopupKind::SuggestionList;
        // Must follow suggestionlisttexts: the press tells popupswitches whether there is a longer
        // text to expand to.
        r.press.longertext = !r.texts.longer.isEmpty();
        return r;
    }

    if (auto *list = qobject_cast<kv::ui::DBListBox *>(control)) {
        QStringList captions;
        for (int i = 0; i < list->itemCount(); ++i)
            captions << list->itemText(i);
        // indexAt gives an invalid index for blank space, and the row of that is -1 as well.
        const int index = spot == list->viewport() ? list->indexAt(pos).row() : -1;
        r.texts = suggestionlisttexts(captions, index);
        r.press.kind = PopupKind::SuggestionList;
        r.press.longertext = !r.texts.longer.isEmpty();
        return r;
    }

    if (auto *chart = qobject_cast<QChartView *>(control)) {
        r.press.kind = PopupKind::Chart;
        // The place of the chart decides its name, and the first container that holds it wins. A
        // chart outside all five keeps the default name and still gets the chart menu.
        auto within = [chart](const QWidget *panel) { return panel && panel->isAncestorOf(chart); };
        if (within(GraphsTab)) {
            r.name = NamedControl::GraphsChart;
            // Climbs from the chart to the nearest PolyPager around it and takes the caption of
            // its active item. If there is none, the feature caption stays empty.
            for (QWidget *p = chart->parentWidget(); p; p = p->parentWidget())
                if (auto *group = qobject_cast<kv::ui::PolyPager *>(p)) {
                    r.featurecaption = group->itemCaption(group->activeIndex());
                    break;
                }
        } else if (within(AdvSmoothPanel3)) {
            r.name = NamedControl::CorpusChart;
        } else if (within(CompareCorpusInfoAdvSmoothPanel18)) {
            r.name = NamedControl::CompareCorpusChart;
        } else if (within(FrequenciesMainLeftAdvSmoothPanel)) {
            r.name = NamedControl::FrequencyChartA;
        } else if (within(FrequenciesMainRightAdvSmoothPanel)) {
            r.name = NamedControl::FrequencyChartB;
        }
        return r;
    }

    if (control == DBHTMLabel2 || control == DBHTMLabel3) {
        const bool right = control == DBHTMLabel3;
        DataSet &lines = right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
        r.press.kind = PopupKind::Card;
        r.name = right ? NamedControl::CardB : NamedControl::CardA;
        // With the lines closed there is no current record to read, so the card menu opens with
        // empty texts.
        if (lines.isOpen())
            r.texts =
                cardtexts(fieldText(lines, "CardCaption"), static_cast<kv::ui::MiniHtmlLabel *>(control)->shownHtml());
        return r;
    }

    if (auto *label = qobject_cast<kv::ui::MiniHtmlLabel *>(control)) {
        r.press.kind = PopupKind::HtmlLabel;
        r.name = NamedControl::TextDetails;
        r.texts.memo = kv::ui::miniHtmlToPlainText(label->shownHtml());
        return r;
    }

    if (control == DBAdvGrid1 || control == DBAdvGrid2) {
        auto *grid = static_cast<kv::ui::DataGrid *>(control);
        const bool right = control == DBAdvGrid2;
        DataSet &lines = right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
        r.name = right ? NamedControl::LinesB : NamedControl::LinesA;
        const int column = grid->columnAt(pos.x());
        // A press to the right of the last column is on no cell: stop makes AdvGrid1MouseDown
        // leave without opening a menu.
        if (column < 0) {
            r.stop = true;
            return r;
        }
        const int rows = grid->model()->rowCount();
        // The reads below take the data set's current record and not the pressed row, so the
        // selection has to move first. Below the last row, the last row is taken: with 5 rows, a
        // rowAt of -1 becomes row 4. A left double click needs no move, since its first press went
        // through to the grid and selected the row.
        if (button == Qt::RightButton && rows > 0) {
            int row = grid->rowAt(pos.y());
            if (row < 0 || row >= rows)
                row = rows - 1;
            grid->setCurrentIndex(grid->model()->index(row, column));
        }
        const bool open = lines.isOpen();
        // In cards view column 0 is still treated as an ordinary cell and falls through to the
        // code below. From column 1 on, the card is read from kCardColumn, whichever column was
        // pressed. Side B has a separate kind for closed lines, while side A keeps LineGridCards
        // with empty texts.
        if (cardsview() && column >= 1) {
            r.press.kind = right && !open ? PopupKind::LineGridCardsClosedB : PopupKind::LineGridCards;
            if (open)
                r.texts = cardtexts(fieldText(lines, "CardCaption"),
                                    grid->gridModel()->rawText(lines.viewRowOfCurrent(), kCardColumn));
            return r;
        }
        // The second value is true for the two line grids; the other data grids at the end of this
        // method pass false.
        r.press = {PopupKind::DBGrid, true, column};
        if (open) {
            LineTexts line;
            line.citation = fieldText(lines, "CitationField");
            line.leftkwic = fieldText(lines, "LeftKWIC");
            line.leftfull = fieldText(lines, "LeftFull");
            line.node = fieldText(lines, "NodeString");
            line.rightkwic = fieldText(lines, "RightKWIC");
            line.rightfull = fieldText(lines, "RightFull");
            // The pressed column picks which parts of the line are offered, so all of them are
            // read beforehand.
            r.texts = kwiccelltexts(column, line, sentenceonly());
        }
        return r;
    }

    if (auto *table = qobject_cast<kv::ui::StringGrid *>(control)) {
        const QWidget *page = table->parentWidget();
        // A result table is known by its parent being a page of SearchHistoryAdvOfficePager2, not
        // by its object name. The name table below is then passed over.
        r.press.resulttable = page && SearchHistoryAdvOfficePager2->indexOf(page) >= 0;
        static const QHash<QString, NamedControl> names = {
            {QStringLiteral("LeftFrequenciesAdvStringGrid1"), NamedControl::FrequencyA},
            {QStringLiteral("RightFrequenciesAdvStringGrid2"), NamedControl::FrequencyB},
            {QStringLiteral("priminggrid"), NamedControl::PrimingGrid},
            {QStringLiteral("CollocationsAdvStringGrid1"), NamedControl::CollocationsA},
            {QStringLiteral("CollocationsAdvStringGrid2"), NamedControl::CollocationsB},
            {QStringLiteral("TagsAdvStringGrid1"), NamedControl::LabelsA},
            {QStringLiteral("TagsAdvStringGrid2"), NamedControl::LabelsB},
            {QStringLiteral("AssociatesAdvStringGrid1"), NamedControl::AssociatesA},
            {QStringLiteral("AssociatesAdvStringGrid2"), NamedControl::AssociatesB},
            {QStringLiteral("TextInfoAdvStringGrid1"), NamedControl::TextDetails},
        };
        r.name = r.press.resulttable ? NamedControl::ResultTable : names.value(name, NamedControl::Other);
        if (r.press.resulttable) // the page keeps its caption in its hint
            r.pagehint = page->property("Hint").toString();
        // Here pos is relative to the header, so it must not be used to find a row. The method
        // returns before the cell code, without moving the selection and with an empty memo.
        if (spot == table->horizontalHeader()->viewport()) {
            r.press.kind = PopupKind::StringGridHeader;
            return r;
        }
        const int column = table->columnAt(pos.x());
        const int rows = table->rowCount();
        // Unlike the line grids, this moves the current cell for either button. A press below the
        // last row takes the last row, and one right of the last column keeps the current column,
        // or column 0 when there is none.
        if (rows > 0) {
            int row = table->rowAt(pos.y());
            if (row < 0 || row >= rows)
                row = rows - 1;
            table->setCurrentCell(row, column >= 0 ? column : std::max(table->currentColumn(), 0));
        }
        // The row may have moved although no column was hit; the memo then stays empty. In a table
        // without rows the current row is -1 and nothing is read either.
        if (column >= 0 && table->currentRow() >= 0)
            r.texts.memo = table->model()->index(table->currentRow(), column).data().toString();
        // A table whose "Tag" property is 99 holds mini HTML in its cells, so the memo gets the
        // plain text.
        const bool minihtml = table->property("Tag").toInt() == 99;
        if (minihtml)
            r.texts.memo = kv::ui::miniHtmlToPlainText(r.texts.memo);
        // The LL calculator's kind comes first, so that grid keeps its own menu even when its
        // cells are mini HTML.
        r.press.kind = table == LLCalcAdvStringGrid1 ? PopupKind::LLCalcGrid
                       : minihtml                    ? PopupKind::StringGridTag99
                                                     : PopupKind::StringGrid;
        return r;
    }

    if (auto *view = qobject_cast<QTableView *>(control)) {
        static const QHash<QString, NamedControl> names = {
            {QStringLiteral("DBAdvGrid3"), NamedControl::History},
            {QStringLiteral("DBAdvGrid4"), NamedControl::Metadata},
            {QStringLiteral("DIYWordListDBAdvGrid5"), NamedControl::DIYWordList},
            {QStringLiteral("CorpusTextListDBAdvGrid"), NamedControl::CorpusTextList},
        };
        r.name = names.value(name, NamedControl::Other);
        const int column = view->columnAt(pos.x());
        if (button == Qt::RightButton) {
            // No last-row rule here: a press below the rows leaves the current row alone, and the
            // text is then read from that row in the pressed column.
            const int row = view->rowAt(pos.y());
            if (row >= 0)
                view->setCurrentIndex(view->model()->index(row, std::max(column, 0)));
        }
        const QModelIndex current = view->currentIndex();
        if (column >= 0 && current.isValid())
            r.texts.memo = view->model()->index(current.row(), column).data().toString();
        r.press = {PopupKind::DBGrid, false, column};
        return r;
    }

    if (qobject_cast<QFrame *>(control)) {
        r.press.kind = PopupKind::SmoothPanel;
        r.name = NamedControl::SmoothPanel;
        r.panelcaption = panelcaption(control);
    }
    return r;
}

// Opens the menu for everything but the search boxes, in a fixed order: forget the previous press,
// read the new one, fill the memo, work out the default name, set the items, then show. The later
// steps use what the earlier ones stored.
void Form5PopupMenuPart::AdvGrid1MouseDown(QWidget *Sender, Qt::MouseButton Button, QWidget *spot, const QPoint &pos)
{
    // A left press counts only as the second press of a double click; a single left click just
    // selects.
    if (Button != Qt::RightButton && !(Button == Qt::LeftButton && lastwasdoubleclick))
        return;
    if (AdvStickyPopupMenu1->isVisible())
        AdvStickyPopupMenu1->hide();
    // The flag is used up here, so the next single left press does not open the menu again.
    lastwasdoubleclick = false;
    // Cleared before reading, so a press that ends without a menu leaves no name or expanded text
    // of an earlier one. lastpopupsender does change, even then.
    lastpopupstring.clear();
    lastpopupsender = Sender;
    Form7->Expandselectionbutton->setText(QStringLiteral("+"));
    Form7->memo1expandedtext.clear();

    PressResult r;
    if (qobject_cast<kv::ui::SmoothListBox *>(Sender)) {
        // A list that cannot be read gets no menu.
        bool read = false;
        kv::system::guarded("AdvGrid1MouseDown", [&] {
            r = readpress(Sender, Button, spot, pos);
            read = true;
        });
        if (!read)
            return;
    } else {
        r = readpress(Sender, Button, spot, pos);
    }
    if (r.stop || r.press.kind == PopupKind::None)
        return;

    const PopupSwitchSet set = popupswitches(r.press);
    // A negative memotag means the kind has no tag of its own, and the one from the previous menu
    // stays. It has to be set before setuppopupmenuitems, which reads it.
    if (set.memotag >= 0)
        Form7->CopyTextMemo1Tag = set.memotag;
    Form7->memo1expandedtext = r.texts.longer;
    Form7->setmemotext(r.texts.memo);
    PopupNames names = popupnames();
    names.panelcaption = r.panelcaption;
    names.featurecaption = r.featurecaption;
    names.pagehint = r.pagehint;
    lastpopupstring = popupdefaultname(r.name, names);
    setuppopupmenuitems(set.switches);
    // The position belongs to spot and not to Sender: mapping a viewport or header position
    // through the control itself would open the menu beside the pointer by the width of frame and
    // headers.
    lastpopupposition = AdvStickyPopupMenu1->popupat(spot->mapToGlobal(pos));
}

void Form5PopupMenuPart::setuppopupmenuitems(const PopupSwitches &switches)
{
    // The qualified name is needed: inside the class the plain one finds this method, not the free
    // function that works out the state.
    applypopupmenustate(kv::shell::setuppopupmenuitems(switches, Form7->CopyTextMemo1Tag, popupcontext()));
}

void Form5PopupMenuPart::applypopupmenustate(const PopupMenuState &state)
{
    for (int i = 0; i < popupitemcount; ++i)
        AdvStickyPopupMenu1->setItemVisible(i, state.items[i]);
    for (int b = 0; b < popupbuttoncount; ++b) {
        AdvStickyPopupMenu1->setButtonEnabled(b, state.buttons[b].enabled);
        AdvStickyPopupMenu1->setButtonImage(b, state.buttons[b].image);
        AdvStickyPopupMenu1->setButtonCaption(b, state.buttons[b].caption);
    }
    // Kept for later use: the search box menu is built from the last state, and the families
    // button reads its image from it. Changing items or buttons without going through here would
    // leave this copy out of step.
    popupmenustate = state;
}

void Form5PopupMenuPart::AdvGrid1DblClick(QWidget *)
{
    // Opens nothing itself; the AdvGrid1MouseDown call that follows for the same event does.
    lastwasdoubleclick = true;
}

void Form5PopupMenuPart::AdvGrid1MouseUp(QWidget *Sender)
{
    // Drops a flag that AdvGrid1MouseDown did not use up, as after a double click with the middle
    // button, so a later single left click in an item view does not open the menu.
    if (lastwasdoubleclick && qobject_cast<QAbstractItemView *>(Sender))
        lastwasdoubleclick = false;
}

// Serves the grids that show a data set; string grids hold their own cells and are left out. The
// key is not swallowed, so the grid handles it too, after this method.
void Form5PopupMenuPart::AdvGrid1KeyDown(QWidget *Sender, int Key)
{
    auto *view = qobject_cast<QTableView *>(Sender);
    if (!view || qobject_cast<kv::ui::StringGrid *>(Sender))
        return;
    DataSet *table = nullptr;
    const QString name = Sender->objectName();
    if (Sender == DBAdvGrid1)
        table = &Form2->LeftLinesClientDataSet1;
    else if (Sender == DBAdvGrid2)
        table = &Form2->RightLinesClientDataSet1;
    else if (Sender == DBAdvGrid3)
        table = SearchCacheClientDataSet.get();
    else if (Sender == DIYWordListDBAdvGrid5)
        table = &Form2->DIYWordsCloneClientDataSet1;
    else if (name == u"DBAdvGrid4")
        table = &Form2->GeneralPurposeClientDataSet;
    else if (name == u"CorpusTextListDBAdvGrid")
        table = &Form2->CorpusTextListClientDataSet;
    if (!table)
        return;
    if (Key == Qt::Key_Home) {
        // The data set itself is moved to its first record. A closed one is left alone, and only
        // the repaint follows.
        if (table->isOpen())
            table->first();
        view->viewport()->update();
    } else if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        // update() just schedules the repaint, so it takes place after the grid has handled the
        // arrow key and shows the new current row.
        view->viewport()->update();
    }
}

// The search boxes' counterpart to AdvGrid1MouseDown. It takes a global position, and Handled
// turns true only once the menu is up.
void Form5PopupMenuPart::DIYMultiSearchAdvEdit1ContextPopup(QWidget *Sender, const QPoint &globalpos, bool &Handled)
{
    auto *box = qobject_cast<QLineEdit *>(Sender);
    if (!box)
        return;
    if (AdvStickyPopupMenu1->isVisible())
        AdvStickyPopupMenu1->hide();
    // A selection in the box is preferred to its whole text, as in "red house" with "red" marked:
    // the memo gets "red".
    Form7->setmemotext(box->hasSelectedText() ? box->selectedText() : box->text());
    Form7->CopyTextMemo1Tag = 1;
    // The paste button later pastes into this box.
    lastpopupsender = box;
    const bool diybox = box == DIYMultiSearchAdvEdit1 || box == DIYMultiSearchAdvEdit2 ||
                        box == DIYMultiSearchAdvEdit3 || box == DIYMultiSearchAdvEdit4 || box == DIYMultiSearchAdvEdit5;
    Form7->Expandselectionbutton->setText(QStringLiteral("+"));
    Form7->memo1expandedtext.clear();
    const bool searchbox = box == LeftSideSearchBoxAdvEdit || box == RightSideSearchBoxAdvEdit ||
                           box == CompareCorpusAdvEdit2 || (AdvEdit2 && box == AdvEdit2);
    // Starts from the state last applied and not from an empty one, so the result depends on
    // popupmenustate being current.
    applypopupmenustate(searchboxpopupmenu(popupmenustate, diybox, ConnectionStatus == 255, searchbox));
    lastpopupposition = AdvStickyPopupMenu1->popupat(globalpos);
    Handled = true;
}

// ---- commands

void Form5PopupMenuPart::AdvStickyPopupMenu1ItemClick(int item)
{
    switch (item) {
    case piExpand:
        AdvStickyPopupMenu1MenuItems1Click();
        break;
    case piCopyText:
        AdvStickyPopupMenu2ButtonBar0Click();
        break;
    case piProbeCorpus:
        // The command asks its questions in boxes of its own.
        AdvStickyPopupMenu1->hide();
        AdvStickyPopupMenu1MenuItems13Click();
        break;
    case piViewHistory:
        AdvStickyPopupMenu1MenuItems14Click();
        break;
    case piCopyMetaObject:
        AdvStickyPopupMenu1MenuItems4Click();
        break;
    case piCopyPicture:
        AdvStickyPopupMenu1MenuItems5Click();
        break;
    case piSaveMetaObject:
        AdvStickyPopupMenu1MenuItems7Click();
        break;
    case piSavePicture:
        AdvStickyPopupMenu1MenuItems8Click();
        break;
    case piSaveAllMetaObjects:
        AdvStickyPopupMenu1MenuItems10Click();
        break;
    case piSaveAllPictures:
        AdvStickyPopupMenu1MenuItems11Click();
        break;
    case piSaveSheet:
        AdvStickyPopupMenu1MenuItems12Click();
        break;
    case piColumns:
        AdvStickyPopupMenu1MenuItems17Click();
        break;
    case piShowInfo:
        AdvStickyPopupMenu1MenuItems15Click();
        break;
    default:
        break;
    }
}

void Form5PopupMenuPart::AdvStickyPopupMenu1ButtonClick(int button)
{
    switch (button) {
    case pbCopy:
        // The same command as the Copy text item, so button and item cannot drift apart.
        AdvStickyPopupMenu2ButtonBar0Click();
        break;
    case pbSendA:
        AdvStickyPopupMenu2ButtonBar1Click();
        break;
    case pbSendB:
        AdvStickyPopupMenu2ButtonBar2Click();
        break;
    case pbSendLabel:
        AdvStickyPopupMenu2ButtonBar3Click();
        break;
    case pbSendCompare:
        AdvStickyPopupMenu2ButtonBar4Click();
        break;
    case pbPaste:
        AdvStickyPopupMenu1ButtonBar6Click();
        break;
    case pbFamilies:
        AdvStickyPopupMenu1ButtonBar0Click();
        break;
    default:
        break;
    }
}

void Form5PopupMenuPart::AdvStickyPopupMenu1ButtonBar0Click()
{
    const QString selected = Form7->CopyTextMemo1->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    // Stopped before the test for a running lookup, so the timer is off even when that test ends
    // the command.
    KeyPressTimer1->setEnabled(false);
    if (performinglookup)
        return;
    // The image the button shows is passed as a value: it tells menulookup what the button stands
    // for at the moment, so changing image numbers changes the lookup and not just the look.
    menulookup(selected, popupmenustate.buttons[pbFamilies].image, lastpopupsender);
}

void Form5PopupMenuPart::AdvStickyPopupMenu1MenuItems1Click() {}

void Form5PopupMenuPart::AdvStickyPopupMenu2ButtonBar0Click()
{
    QPlainTextEdit *memo = Form7->CopyTextMemo1.get();
    // Without a selection nothing is copied, the clipboard keeps its content and the menu stays
    // open.
    if (!memo->textCursor().hasSelection())
        return;
    memo->copy();
    AdvStickyPopupMenu1->hide();
}

void Form5PopupMenuPart::AdvStickyPopupMenu2ButtonBar1Click()
{
    sendselectiontobox(pbSendA);
}

void Form5PopupMenuPart::AdvStickyPopupMenu2ButtonBar2Click()
{
    sendselectiontobox(pbSendB);
}

void Form5PopupMenuPart::AdvStickyPopupMenu2ButtonBar3Click()
{
    sendselectiontobox(pbSendLabel);
}

void Form5PopupMenuPart::AdvStickyPopupMenu2ButtonBar4Click()
{
    sendselectiontobox(pbSendCompare);
}

// Brings up the page that holds the target box, then fills the box. The selection is read before
// the menu is hidden and the pages turn. Without a selection nothing happens at all.
void Form5PopupMenuPart::sendselectiontobox(int button)
{
    const QTextCursor cursor = Form7->CopyTextMemo1->textCursor();
    if (!cursor.hasSelection())
        return;
    // A box holds one line.
    QString selection = cursor.selectedText();
    // selectedText() gives Unicode separators in place of line breaks, so a search for "\n" would
    // find nothing. Two lines "one" and "two" become "one two".
    selection.replace(QChar::ParagraphSeparator, u' ').replace(QChar::LineSeparator, u' ');
    AdvStickyPopupMenu1->hide();
    // While page changes are locked the Search tab stays behind; its own pages still turn.
    MainOfficePager->setActivePage(SearchTab);
    kv::ui::Pager *sub = SearchWordsorTagsAdvOfficePager1;
    kv::ui::AdvEdit *box = nullptr;
    // A pager may refuse to turn, so the active page is read back after each setActivePage instead
    // of taking the change for granted.
    bool reached = false;
    switch (button) {
    case pbSendA:
    case pbSendB:
        sub->setActivePage(SearchWordsOfficePage);
        reached = sub->activePage() == SearchWordsOfficePage;
        box = button == pbSendA ? LeftSideSearchBoxAdvEdit : RightSideSearchBoxAdvEdit;
        break;
    case pbSendLabel:
        // Three nested pagers, turned from the outside in; all three must have arrived, or the box
        // would be filled on a page the user cannot see.
        sub->setActivePage(ResearchToolsOfficePage);
        ResearchToolsAdvOfficePager1->setActivePage(KeyWordToolsAdvOfficePage2);
        KeyWordToolsAdvOfficePager->setActivePage(LabelKeyWordsAdvOfficePager11);
        reached = sub->activePage() == ResearchToolsOfficePage &&
                  ResearchToolsAdvOfficePager1->activePage() == KeyWordToolsAdvOfficePage2 &&
                  KeyWordToolsAdvOfficePager->activePage() == LabelKeyWordsAdvOfficePager11;
        box = AdvEdit1;
        break;
    case pbSendCompare:
        sub->setActivePage(SearchCompareCorpusOfficePage);
        reached = sub->activePage() == SearchCompareCorpusOfficePage;
        box = CompareCorpusAdvEdit2;
        break;
    default:
        return;
    }
    // The menu is already closed here, but a box whose page did not come up keeps its old text.
    if (!reached || !box)
        return;
    box->setText(sendtoboxtext(selection));
    setfocussafely(box);
}

// Pastes into the box the menu was last opened on. When that was a grid, label or chart, the cast
// gives null and the command ends.
void Form5PopupMenuPart::AdvStickyPopupMenu1ButtonBar6Click()
{
    auto *box = qobject_cast<QLineEdit *>(lastpopupsender);
    if (!box)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    if (!ismultiline(text)) {
        // A single line goes in at the cursor and replaces just the selection, while the
        // multi-line ways below replace the whole content with setText.
        box->paste();
        return;
    }
    // Filled only when the menu was opened on the first box of a group. In all other boxes the
    // question is skipped and the lines are joined.
    QList<kv::ui::AdvEdit *> five;
    if (box == MultiSearchAdvEdit1)
        five = {MultiSearchAdvEdit1, MultiSearchAdvEdit2, MultiSearchAdvEdit3, MultiSearchAdvEdit4,
                MultisearchAdvEdit5};
    else if (box == DIYMultiSearchAdvEdit1)
        five = {DIYMultiSearchAdvEdit1, DIYMultiSearchAdvEdit2, DIYMultiSearchAdvEdit3, DIYMultiSearchAdvEdit4,
                DIYMultiSearchAdvEdit5};
    if (!five.isEmpty()) {
        using namespace kv::ui;
        const int answer = messageBox(QStringLiteral("Clipboard contains multiple lines of text.\n\r\n\rDo you want to "
                                                     "paste one line into each search box?"),
                                      MsgType::Confirmation, Yes | No | Cancel, {}, No);
        // Cancel changes nothing, Yes spreads the lines, and No goes on to the joined paste into
        // the one box.
        if (answer == Cancel)
            return;
        if (answer == Yes) {
            const QStringList lines = pastelines(text);
            // The shorter of the two counts decides: 3 lines fill the first three boxes and leave
            // the other two as they were, and of 7 lines the last two are dropped.
            for (int i = 0; i < std::min<qsizetype>(five.size(), lines.size()); ++i)
                five[i]->setText(lines[i]);
            return;
        }
    }
    box->setText(pasteasoneline(text));
}

void Form5PopupMenuPart::AdvStickyPopupMenu1MenuItems14Click()
{
    AdvStickyPopupMenu1->hide();
    // Read before the tab changes, as is the page index stored next; afterwards both would
    // describe the Search tab and the way back would be lost.
    const bool onsearchtab = MainOfficePager->activePage() == SearchTab;
    HistoryTabBackButton->setProperty("Tag", MainOfficePager->activePageIndex());
    MainOfficePager->setActivePage(SearchTab);
    // The back button is shown only to a user who came from another main tab. Its "Tag" holds the
    // index of that tab.
    HistoryTabBackButton->setVisible(!onsearchtab);
    SearchWordsorTagsAdvOfficePager1->setActivePage(HistoryTab);
}
