// Copy, save and export of views: the pictures of a control, the copy and save commands of the
// right-click menu, the numbered card pictures and the sheets of the grids.

#include "KovarenClientShowHideColumnsUnit8.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "linedisplay.h"
#include "popupmenurules.h"
#include "viewexport.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "export/csvwriter.h"
#include "export/emfdevice.h"
#include "export/jpegwriter.h"
#include "export/xlswriter.h"
#include "savefile.h"
#include "ui/cloudpanel.h"
#include "ui/datagrid.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/stickypopupmenu.h"
#include "ui/stringgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QTableView>

using kv::exporting::EmfDevice;
using kv::viewexport::GridColumn;
using kv::viewexport::SheetFormat;

namespace {

const QString kUnableToSave =
    QStringLiteral("Unable to save file.  Check that a file with the same name is not open in another window.");
// choosesavefile reads the extension out of these captions: the text after the last "*." less one
// closing character. A new filter must therefore end in one pattern and its bracket, as in
// "(*.emf)"; "(*.jpg *.jpeg)" would give "jpeg".
const QString kEmfFilter = QStringLiteral("Enhanced Metafiles (*.emf)");
const QString kJpegFilter = QStringLiteral("JPEG Image Files (*.jpg)");
const QString kXlsFilter = QStringLiteral("Excel 97-2003 Workbooks (*.xls)");
const QString kCsvFilter = QStringLiteral("CSV (Comma delimited) files (*.csv)");

void unabletosave()
{
    kv::ui::messageBox(kUnableToSave, kv::ui::MsgType::Error, kv::ui::Ok);
}

// Word clouds, label and category panels: plain panels named as such.
bool issmoothpanel(const QWidget *w)
{
    // A cloud panel counts whatever it is called. The test below takes plain QWidget objects
    // alone, since a subclass with its own meta-object fails the comparison, and the name must
    // contain "Panel" with that capital. Renaming such a panel can thus take away its copy and
    // save commands.
    if (qobject_cast<const kv::ui::CloudPanel *>(w))
        return true;
    return w->metaObject() == &QWidget::staticMetaObject && w->objectName().contains(QLatin1String("Panel"));
}

bool iscard(const QWidget *w)
{
    // A card is a label that holds a template, so every card is a MiniHtmlLabel too; code that
    // treats the two differently must ask for the card first.
    const auto *label = qobject_cast<const kv::ui::MiniHtmlLabel *>(w);
    return label && label->isTemplate();
}

// A grid's size, narrowed to its columns and rows when they take up far less.
QSize trimmedgridsize(const QTableView *grid)
{
    int columns = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        columns += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
    int rows = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->height() : 0;
    const int rowcount = grid->model() ? grid->model()->rowCount() : 0;
    // The walk stops once the rows fill the grid's height, so a table of many thousand lines costs
    // no more than a screenful. The sum is then too large for the trimming below, which is the
    // right answer for a full grid.
    for (int r = 0; r < rowcount && rows < grid->height(); ++r)
        rows += grid->isRowHidden(r) ? 0 : grid->rowHeight(r);
    QSize size = grid->size();
    // Trimming needs more than 100 pixels to spare. A grid 800 wide with 500 of columns becomes
    // 503, the 3 leaving room for the frame; with 720 of columns it stays 800, as 720 is not below
    // 700. The height follows the same rule.
    if (columns < size.width() - 100)
        size.setWidth(columns + 3);
    if (rows < size.height() - 100)
        size.setHeight(rows + 3);
    return size;
}

// The selection is left out of a grid's picture, line grid or string grid.
class SelectionHidden {
public:
    // At most one of the two casts is acted on, the line grid first. Any other table view leaves
    // both branches untouched, so the guard does nothing for it and the destructor changes nothing
    // either.
    explicit SelectionHidden(QTableView *grid)
        : m_lines(qobject_cast<kv::ui::DataGrid *>(grid)), m_strings(qobject_cast<kv::ui::StringGrid *>(grid))
    {
        if (m_lines) {
            m_was = m_lines->showSelection();
            m_lines->setShowSelection(false);
        } else if (m_strings) {
            m_was = m_strings->showSelection();
            m_strings->setShowSelection(false);
        }
    }
    ~SelectionHidden()
    {
        if (m_lines)
            m_lines->setShowSelection(m_was);
        else if (m_strings)
            m_strings->setShowSelection(m_was);
    }
    // A copy would put the selection back at its own end, while the original still needs it
    // hidden.
    SelectionHidden(const SelectionHidden &) = delete;
    SelectionHidden &operator=(const SelectionHidden &) = delete;

private:
    kv::ui::DataGrid *m_lines;
    kv::ui::StringGrid *m_strings;
    bool m_was = true;
};

// A panel drawn on white, its own fill put back afterwards.
class WhiteGround {
public:
    // Palette and fill flag are taken in the initialisers, before the body changes them, so the
    // destructor has the true earlier state. The widget must outlive the guard.
    explicit WhiteGround(QWidget *w) : m_widget(w), m_palette(w->palette()), m_fill(w->autoFillBackground())
    {
        QPalette p = m_palette;
        p.setColor(QPalette::Window, Qt::white);
        w->setPalette(p);
        // A plain widget may leave its background unpainted; without the fill flag the white set
        // in the palette might never reach the picture.
        w->setAutoFillBackground(true);
    }
    ~WhiteGround()
    {
        m_widget->setPalette(m_palette);
        m_widget->setAutoFillBackground(m_fill);
    }
    WhiteGround(const WhiteGround &) = delete;
    WhiteGround &operator=(const WhiteGround &) = delete;

private:
    QWidget *m_widget;
    QPalette m_palette;
    bool m_fill;
};

void renderinto(QPaintDevice *device, QWidget *control, const QSize &size)
{
    // The region clips the drawing to the given size, which is how a trimmed grid loses its empty
    // right and lower parts. Callers rule out an empty size first, because QWidget::render takes
    // an empty region to mean the whole widget.
    control->render(device, QPoint(), QRegion(0, 0, size.width(), size.height()));
}

// Gives either a non-empty metafile or nothing, so callers test the optional alone and need not
// look at the byte count.
std::optional<QByteArray> metafileof(QWidget *control, const QSize &size)
{
    if (size.isEmpty())
        return std::nullopt;
    EmfDevice device(size);
    renderinto(&device, control, size);
    // The bytes are read after render has returned, when the painting on the device is over.
    const QByteArray bytes = device.bytes();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The grid's columns as they are now: widths, hidden ones and mini-HTML cells.
QList<GridColumn> gridcolumns(const QTableView *grid)
{
    QList<GridColumn> out;
    const auto *datagrid = qobject_cast<const kv::ui::DataGrid *>(grid);
    const int count = grid->model()->columnCount();
    for (int c = 0; c < count; ++c) {
        GridColumn col;
        col.hidden = grid->isColumnHidden(c);
        // A hidden column is recorded with width 0, which is no width to give back;
        // ColumnsRestored therefore sets widths for visible columns alone.
        col.width = col.hidden ? 0 : grid->columnWidth(c);
        if (datagrid && datagrid->htmlMode()) {
            const kv::ui::DataGridModel *m = datagrid->gridModel();
            const kv::ui::DataGridColumn &dc = m->columns().at(c);
            // Mini-HTML is drawn where a column has no field of its own, is no check box and
            // carries a template. Outside the grid's HTML mode the flag stays at its default.
            col.miniHtml = dc.fieldName.isEmpty() && !dc.checkBox && !m->columnTemplate(c).isNull();
        }
        // A line grid draws its plain cells on one line and lays its mini-HTML out in the
        // column's width; other grids wrap as their word-wrap says.
        col.wrap = datagrid ? col.miniHtml : grid->wordWrap();
        out.append(col);
    }
    return out;
}

// Puts a grid's columns back as they were when it was made, whatever happens in between.
class ColumnsRestored {
public:
    // The list is copied, so the guard does not depend on the caller's. It should be made before
    // the first change to the grid's columns, from a list read at that point.
    explicit ColumnsRestored(QTableView *grid, const QList<GridColumn> &columns) : m_grid(grid), m_columns(columns) {}
    ~ColumnsRestored()
    {
        for (int c = 0; c < m_columns.size(); ++c) {
            m_grid->setColumnHidden(c, m_columns[c].hidden);
            if (!m_columns[c].hidden)
                m_grid->setColumnWidth(c, m_columns[c].width);
        }
    }
    ColumnsRestored(const ColumnsRestored &) = delete;
    ColumnsRestored &operator=(const ColumnsRestored &) = delete;

private:
    QTableView *m_grid;
    QList<GridColumn> m_columns;
};

// The file chosen in the save dialog, with the chosen filter's extension when it has none.
bool choosesavefile(QWidget *parent, const QStringList &filters, const QString &file, const QString &title,
                    QString &path, int *filter = nullptr)
{
    // The dialog writes the index of the filter in force here. It serves to look up the extension
    // and is passed on through the optional pointer, which is written only when a file was chosen.
    int chosen = 0;
    kv::ui::FileChoice choice{"SaveDialog1", true, filters, {}, {}, file, &chosen, title};
    if (!kv::ui::chooseFile(parent, choice, path))
        return false;
    const QString pattern = filters.value(chosen);
    const qsizetype dot = pattern.lastIndexOf(QLatin1String("*."));
    const QString extension = pattern.mid(dot + 2).chopped(1); // "(*.xls)" -> "xls"
    path = kv::viewexport::withfilterextension(path, extension);
    if (filter)
        *filter = chosen;
    return true;
}

} // namespace

// The order of the tests picks the treatment: panels are whitened, table views trimmed and
// stripped of their selection, charts and mini-HTML labels drawn at full size. Null, and controls
// such as buttons and combo boxes, give nothing, and the commands built on this then stop without
// a message.
std::optional<QByteArray> Form5Shell::controltometafile(QWidget *control)
{
    if (!control)
        return std::nullopt;
    if (issmoothpanel(control)) {
        // The guard lives until the return value has been built, so the drawing happens on white
        // and the panel's own colours come back straight after.
        WhiteGround white(control);
        return metafileof(control, control->size());
    }
    if (qobject_cast<QChartView *>(control))
        return metafileof(control, control->size());
    if (auto *grid = qobject_cast<QTableView *>(control)) {
        SelectionHidden hidden(grid);
        return metafileof(control, trimmedgridsize(grid));
    }
    if (qobject_cast<kv::ui::MiniHtmlLabel *>(control))
        return metafileof(control, control->size());
    return std::nullopt;
}

// The raster counterpart of controltometafile, also used for the pictures in tips. It accepts more
// kinds of control, namely combo boxes and buttons, and draws a card with a margin and frame that
// the metafile lacks.
std::optional<QImage> Form5Shell::controltobitmap(QWidget *control)
{
    if (!control)
        return std::nullopt;
    auto picture = [control](const QSize &size) -> std::optional<QImage> {
        if (size.isEmpty())
            return std::nullopt;
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so whatever the control does not paint would show
        // as noise without this fill.
        image.fill(Qt::white);
        renderinto(&image, control, size);
        return image;
    };
    if (qobject_cast<QComboBox *>(control))
        return picture(control->size());
    // A button is pictured by its icon, not by its face; one without an icon has no picture.
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        if (button->icon().isNull())
            return std::nullopt;
        return button->icon().pixmap(button->iconSize()).toImage();
    }
    // No screen copy on every platform: the panel is drawn by itself.
    if (issmoothpanel(control) || qobject_cast<QChartView *>(control))
        return picture(control->size());
    if (auto *grid = qobject_cast<QTableView *>(control)) {
        SelectionHidden hidden(grid);
        return picture(trimmedgridsize(grid));
    }
    // This has to come before the plain label test, which a card would pass as well, losing its
    // margin and frame.
    if (iscard(control)) {
        const int w = control->width(), h = control->height();
        // A card of 300 by 200 gives an image of 305 by 210. Drawn from (10, 10) and clipped to
        // 295 by 195, it ends at 305 and 205. DrawChildren without the background flag lets the
        // white fill show through.
        QImage image(w + 5, h + 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The block ends the painter before the image is returned; an image should not be
            // handed on while a painter is still active on it.
            QPainter painter(&image);
            control->render(&painter, QPoint(10, 10), QRegion(0, 0, std::max(0, w - 5), std::max(0, h - 5)),
                            QWidget::DrawChildren);
            painter.setPen(Qt::black);
            // drawRect's outline extends one pixel past the given width and height, hence the
            // minus one: the right and bottom edges fall on the image's last column and row.
            painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
        }
        return image;
    }
    if (qobject_cast<kv::ui::MiniHtmlLabel *>(control))
        return picture(control->size());
    return std::nullopt;
}

std::optional<QByteArray> Form5Shell::controltojpeg(QWidget *control)
{
    // JPEG goes through the bitmap, so trimming, hidden selection and card frame are the same here
    // as in a copied picture. An encoder failure is reported as no picture.
    const std::optional<QImage> bitmap = controltobitmap(control);
    if (!bitmap)
        return std::nullopt;
    QString error;
    const QByteArray jpeg = kv::exporting::jpegBytes(*bitmap, &error);
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

void Form5Shell::copycontrolasmetafile(QWidget *control)
{
    const std::optional<QByteArray> emf = controltometafile(control);
    if (!emf)
        return;
    // The clipboard takes ownership of the mime data in setMimeData, so it must not be deleted or
    // used afterwards.
    QMimeData *mime = kv::exporting::emfMimeData(*emf);
    // Programs that take no metafile get the picture.
    if (const std::optional<QImage> image = controltobitmap(control))
        mime->setImageData(*image);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void Form5Shell::copycontrolasjpeg(QWidget *control)
{
    const std::optional<QByteArray> jpeg = controltojpeg(control);
    if (!jpeg)
        return;
    // The encoded bytes are decoded again, so the pasted picture matches what saving as JPEG would
    // have written, compression included.
    QGuiApplication::clipboard()->setImage(QImage::fromData(*jpeg, "JPG"));
}

namespace {

QWidget *popupwidget(QObject *sender)
{
    // A sender that is no widget, or none at all, becomes null, which the picture functions answer
    // with nothing.
    return qobject_cast<QWidget *>(sender);
}

// The control drawn afresh, so that its picture shows it and not the menu over it.
void repaintcontrol(QWidget *control)
{
    if (control)
        control->repaint();
}

} // namespace

void Form5Shell::closepopupmenu()
{
    if (form().AdvStickyPopupMenu1)
        form().AdvStickyPopupMenu1->hide();
}

void Form5Shell::AdvStickyPopupMenu1MenuItems4Click()
{
    closepopupmenu();
    copycontrolasmetafile(popupwidget(form().lastpopupsender));
}

void Form5Shell::AdvStickyPopupMenu1MenuItems5Click()
{
    closepopupmenu();
    QWidget *control = popupwidget(form().lastpopupsender);
    repaintcontrol(control);
    copycontrolasjpeg(control);
}

void Form5Shell::AdvStickyPopupMenu1MenuItems7Click()
{
    // The metafile is made before the dialog opens, so a control that has none leads to no dialog
    // at all, and in that case the menu stays open too.
    const std::optional<QByteArray> emf = controltometafile(popupwidget(form().lastpopupsender));
    if (!emf)
        return;
    closepopupmenu();
    QString path;
    if (!choosesavefile(this, {kEmfFilter}, kv::shell::safefilename(form().lastpopupstring), {}, path))
        return;
    if (!kv::saveBytes(path, *emf, nullptr))
        unabletosave();
}

void Form5Shell::AdvStickyPopupMenu1MenuItems8Click()
{
    closepopupmenu();
    QWidget *control = popupwidget(form().lastpopupsender);
    repaintcontrol(control);
    // The picture is taken before the dialog, so it shows the control as it was when the command
    // was chosen.
    const std::optional<QByteArray> jpeg = controltojpeg(control);
    if (!jpeg)
        return;
    QString path;
    if (!choosesavefile(this, {kJpegFilter}, kv::shell::safefilename(form().lastpopupstring), {}, path))
        return;
    if (!kv::saveBytes(path, *jpeg, nullptr))
        unabletosave();
}

void Form5Shell::AdvStickyPopupMenu1MenuItems10Click()
{
    saveallcards(false);
}

void Form5Shell::AdvStickyPopupMenu1MenuItems11Click()
{
    saveallcards(true);
}

QProgressBar *Form5Shell::cardoutputprogressbar(QWidget *card)
{
    const bool left = card == form().DBHTMLabel2;
    // A reference to the member pointer, so the bar made below is stored in the form and found
    // again next time. Any card but DBHTMLabel2 counts as the right one.
    QProgressBar *&bar = left ? LeftCardOutputProgressBar1 : RightCardOutputProgressBar2;
    if (!bar) {
        // The card's parent owns the bar, and as its child the bar can lie over the card. Its
        // width is set once, from the parent's width at that moment.
        bar = new QProgressBar(card->parentWidget());
        bar->setObjectName(left ? QStringLiteral("LeftCardOutputProgressBar1")
                                : QStringLiteral("RightCardOutputProgressBar2"));
        bar->setTextVisible(false);
        bar->setGeometry(0, 0, card->parentWidget()->width(), 12);
        bar->hide();
    }
    return bar;
}

// Saves one file per record by moving the table's cursor through all rows and picturing the card
// at each. The side comes from the control the menu was opened on, grid or card; any other sender
// ends it here. True writes JPEG, false metafiles.
void Form5Shell::saveallcards(bool pictures)
{
    TForm5 &w = form();
    QObject *sender = w.lastpopupsender;
    const bool left = sender && (sender == w.DBAdvGrid1 || sender == w.DBHTMLabel2);
    const bool right = sender && (sender == w.DBAdvGrid2 || sender == w.DBHTMLabel3);
    if (!left && !right)
        return;
    kv::dataset::DataSet &table = left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    kv::ui::MiniHtmlLabel *card = left ? w.DBHTMLabel2 : w.DBHTMLabel3;
    QTableView *grid = left ? w.DBAdvGrid1 : w.DBAdvGrid2;
    QProgressBar *bar = cardoutputprogressbar(card);

    closepopupmenu();
    repaintcontrol(popupwidget(sender));
    QString chosen;
    if (!choosesavefile(this, {pictures ? kJpegFilter : kEmfFilter}, kv::shell::safefilename(w.lastpopupstring),
                        QStringLiteral("Save all (+001)"), chosen))
        return;

    // The cursor and the grid's painting come back however the loop ends.
    WaitScope wait(form());
    wait.cursor();
    wait.holdupdates(grid);
    // The loop moves the cursor that the user sees, so the record number is kept and set again in
    // the end handler, provided the table is still open and has that many records.
    const int remembered = table.recNo();
    wait.onend([this, &table, remembered] {
        if (remembered > 0 && table.isOpen() && remembered <= table.recordCount())
            table.setRecNo(remembered);
        for (QProgressBar *b : {LeftCardOutputProgressBar1, RightCardOutputProgressBar2}) {
            if (b && b->isVisible())
                b->hide();
        }
    });
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 turns into a busy
    // indicator.
    bar->setMaximum(std::max(1, table.recordCount()));
    bar->setValue(0);
    bar->show();
    bar->raise();
    int unsaved = 0;
    bool failed = false;
    if (table.isOpen()) {
        table.first();
        int i = 0;
        auto exists = [](const QString &name) { return QFileInfo::exists(name); };
        while (!table.eof()) {
            for (QProgressBar *b : {LeftCardOutputProgressBar1, RightCardOutputProgressBar2}) {
                if (b && b->isVisible())
                    b->setValue(b->value() + 1);
            }
            // The card is filled from the cursor's row before it is pictured, or the file could
            // show the record before.
            card->refresh();
            if (card->parentWidget())
                card->parentWidget()->update();
            const std::optional<QByteArray> picture = pictures ? controltojpeg(card) : controltometafile(card);
            ++i;
            // The counter follows the number in use: if card 4 is given 5, i becomes 5 and the
            // next card asks from 6. Numbers thus rise in the order of the records, and existing
            // files are left alone.
            const int free = kv::viewexport::nextfreenumber(chosen, i, exists);
            if (free < 0) {
                // From here every later card asks from 1001 or above, beyond the last number
                // allowed, and the loop goes on just to count what was not saved.
                i = 1000;
                ++unsaved;
            } else {
                i = free;
                if (picture && !kv::saveBytes(kv::viewexport::numberedfilename(chosen, i), *picture, nullptr)) {
                    failed = true;
                    // One failed write ends the run, as the remaining cards would probably fail
                    // alike; the message waits until cursor and grid are back.
                    break;
                }
            }
            table.next();
        }
    }

    // Ended by hand, so that the record is set back before the card is refreshed below and any
    // message appears with the normal cursor.
    wait.end();
    card->refresh();
    if (failed)
        unabletosave();
    else if (unsaved > 0)
        kv::ui::messageBox(QStringLiteral("%1 card(s) were not saved: every number up to 999 was taken.").arg(unsaved),
                           kv::ui::MsgType::Warning, kv::ui::Ok);
}

void Form5Shell::AdvStickyPopupMenu1MenuItems12Click()
{
    TForm5 &w = form();
    auto *grid = qobject_cast<QTableView *>(w.lastpopupsender);
    // A model is required because gridcolumns and the sheet builder both dereference it.
    if (!grid || !grid->model())
        return;
    WaitScope wait(form());
    wait.holdupdates(grid); // painted again however the export ends
    closepopupmenu();
    QString path;
    int filter = 0;
    if (choosesavefile(this, {kXlsFilter, kCsvFilter}, kv::shell::safefilename(w.lastpopupstring), {}, path, &filter)) {
        // Read before anything alters the grid: the same list shapes the sheet and tells the guard
        // what to restore.
        const QList<GridColumn> columns = gridcolumns(grid);
        ColumnsRestored restored(grid, columns);
        // The sheet is a copy of the model's contents, so the plan and the text clean-up below
        // change the export and not the grid's data.
        kv::exporting::Sheet sheet = kv::viewexport::sheetfrommodel(*grid->model(), columns);
        // The two line grids are exported by a plan that depends on the view in use and on whether
        // citations are shown; other grids go out with the columns as they stand.
        if (grid == w.DBAdvGrid1 || grid == w.DBAdvGrid2) {
            const auto plan = kv::viewexport::linegridsheetplan(w.cardsview(), w.citationsshown());
            kv::viewexport::applylineplan(sheet, plan);
            for (QStringList &row : sheet.rows)
                for (QString &cell : row)
                    cell = kv::concordance::readertext(cell);
            for (int c = 0; c < plan.size() && c < columns.size(); ++c) {
                if (plan[c].hidden || plan[c].width == 0) {
                    grid->setColumnHidden(c, true);
                } else if (plan[c].width > 0) {
                    grid->setColumnHidden(c, false);
                    grid->setColumnWidth(c, plan[c].width);
                }
            }
        }
        bool saved = true;
        QString toobig; // why the workbook cannot hold the sheet
        switch (kv::viewexport::sheetformat(path, filter)) {
        case SheetFormat::Xls: {
            AdvGridExcelIO1Tag = 1;
            // The writer fills in the reason when it refuses the sheet. A failed write to disk
            // leaves it empty, and so does the CSV path, which is how the messages below are told
            // apart.
            const std::optional<QByteArray> bytes = kv::exporting::xlsBytes(sheet, &toobig);
            saved = bytes && kv::saveBytes(path, *bytes, nullptr);
            AdvGridExcelIO1Tag = 0;
            break;
        }
        case SheetFormat::Csv:
            saved = kv::exporting::saveCsv(sheet, path, nullptr);
            break;
        case SheetFormat::None:
            break;
        }
        // A sheet too big for the format is no file in use elsewhere: the writer says why.
        if (!saved && !toobig.isEmpty())
            kv::ui::messageBox(toobig, kv::ui::MsgType::Error, kv::ui::Ok);
        else if (!saved)
            unabletosave();
    }
}

void Form5Shell::AdvStickyPopupMenu1MenuItems17Click()
{
    // Column choice is offered for string grids alone; for any other sender the command does
    // nothing.
    if (auto *grid = qobject_cast<kv::ui::StringGrid *>(form().lastpopupsender))
        showhidecolumns(&form(), grid);
}
