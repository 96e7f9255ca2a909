/*
 * Shows the records of a table as a grid with columns of its own. The proxy model keeps the
 * table's rows, resolves each column to a field index and reads cell values straight from the data
 * set; the delegate asks the model and the grid's hooks for each cell and paints or measures it.
 * The grid ties the view's current row to the table's cursor, with one flag that stops either side
 * from answering its own change. Row heights come from the delegate's size hints, in one step or
 * as rows come into view. Set columns, widths and html mode before calling fitRowHeights, which
 * measures with them.
 */
#include "datagrid.h"

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include "ui/minihtml.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

#include <cmath>

namespace kv::ui {

using kv::dataset::DataSet;
using kv::dataset::DataSetModel;

// ---- DataGridModel

DataGridModel::DataGridModel(QObject *parent) : QAbstractProxyModel(parent) {}

void DataGridModel::setColumns(const QList<DataGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void DataGridModel::setColumnTemplate(int column, const QString &miniHtml)
{
    // A missing entry reads as a null string, which compares equal to an empty one, so contains()
    // is needed for an empty template to be stored the first time.
    if (m_templates.value(column) == miniHtml && m_templates.contains(column))
        return;
    m_templates.insert(column, miniHtml);
    // Without rows, or for a column not set up yet, index() would give invalid corners; the
    // template is stored all the same and used once the column exists.
    if (rowCount() > 0 && column >= 0 && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void DataGridModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Only the connections made here are dropped; otherwise a replaced source would go on
    // resetting this model.
    for (const QMetaObject::Connection &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // The table model tells resets and changed records; anything else is taken as a reset.
        m_sourceConnections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // The reset opens on the source's first signal and closes on its second, so views let
            // go of their indexes before the source changes. Fields are resolved between the two,
            // as a reset may bring other fields.
            beginResetModel();
        }) << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            resolveFields();
            endResetModel();
        }) << connect(source, &QAbstractItemModel::dataChanged, this, &DataGridModel::sourceDataChanged);
        // These four signals take the same parameters, so one list can hold them; layoutChanged
        // has others and is connected on its own.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                            &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            m_sourceConnections << connect(source, signal, this, &DataGridModel::sourceReset);
        m_sourceConnections << connect(source, &QAbstractItemModel::layoutChanged, this, &DataGridModel::sourceReset);
    }
    resolveFields();
    endResetModel();
}

void DataGridModel::sourceReset()
{
    // The source has already changed when these signals arrive, so the reset opens and closes in
    // one go around the new field lookup.
    beginResetModel();
    resolveFields();
    m_pictures.clear();
    endResetModel();
}

void DataGridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // With no columns the right-hand corner would be column -1, an invalid index.
    if (!topLeft.isValid() || !bottomRight.isValid() || m_columns.isEmpty())
        return;
    // The whole row is announced, whatever source columns changed: a template column may use any
    // field, and source column numbers are not grid column numbers.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

DataSet *DataGridModel::dataSet() const
{
    auto *m = qobject_cast<DataSetModel *>(sourceModel());
    return m ? m->dataSet() : nullptr;
}

// Rebuilds m_fieldIndexes in step with m_columns, one entry per column, with -1 for a template
// column, an unknown field or a closed table. The template name cache is emptied too, since its
// indexes belong to the table as it was.
void DataGridModel::resolveFields()
{
    m_fieldIndexes.clear();
    m_templateFields.clear();
    DataSet *ds = dataSet();
    const bool open = ds && ds->isOpen();
    for (const DataGridColumn &c : std::as_const(m_columns)) {
        int at = -1;
        if (open && !c.fieldName.isEmpty())
            if (const kv::dataset::Field f = ds->findField(c.fieldName); f.isValid())
                at = f.index();
        m_fieldIndexes << at;
    }
}

int DataGridModel::fieldIndex(int column) const
{
    return m_fieldIndexes.value(column, -1);
}

// A bound field wins over a template. A column that names a field the table lacks stays empty even
// if a template is set, because templates serve only columns with an empty fieldName.
QString DataGridModel::rawText(int row, int column) const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isOpen() || column < 0 || column >= m_columns.size())
        return {};
    try {
        const int at = fieldIndex(column);
        if (at >= 0)
            return ds->displayTextAt(row, at);
        const auto t = m_templates.constFind(column);
        if (t == m_templates.cend() || !m_columns[column].fieldName.isEmpty())
            return {};
        return expandTemplate(*t, [&](const QString &name) {
            // Tags that differ only in case share one cache entry. Unknown names are stored as -1,
            // so findField runs once per name until resolveFields empties the cache, not once per
            // painted cell.
            const QString key = name.toLower();
            auto it = m_templateFields.constFind(key);
            if (it == m_templateFields.cend()) {
                const kv::dataset::Field f = ds->findField(name);
                it = m_templateFields.insert(key, f.isValid() ? f.index() : -1);
            }
            const QString text = *it >= 0 ? ds->displayTextAt(row, *it) : QString();
            // The hook gets the name as the template spells it, and is called with empty text for
            // an unknown field as well.
            return templateValue ? templateValue(name, text) : text;
        });
    } catch (const std::exception &e) {
        // Views ask while painting: a failing read shows an empty cell.
        qWarning("DataGridModel: %s", e.what());
        return {};
    }
}

QModelIndex DataGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex DataGridModel::parent(const QModelIndex &) const
{
    return {};
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Template columns have no single source cell, so they map to an invalid index. That is why data()
// reads the data set itself instead of going through this mapping.
QModelIndex DataGridModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    const int at = fieldIndex(proxyIndex.column());
    return at < 0 ? QModelIndex() : sourceModel()->index(proxyIndex.row(), at);
}

QModelIndex DataGridModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // Two columns may show the same field; the first one wins. With field indexes 2, -1, 2, source
    // column 2 maps to grid column 0. The -1 entries cannot match, as a valid source column is at
    // least 0.
    const int column = int(m_fieldIndexes.indexOf(sourceIndex.column()));
    return column < 0 ? QModelIndex() : index(sourceIndex.row(), column);
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // The row is checked again because an index may outlive a shrinking of the table.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row(), column = index.column();
    const DataGridColumn &c = m_columns[column];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Check-box and picture columns have no text of their own, but displayText is still asked
        // and may supply some.
        const QString text = c.checkBox || c.picture ? QString() : rawText(row, column);
        return displayText ? displayText(column, row, text) : text;
    }
    case Qt::DecorationRole: {
        DataSet *ds = dataSet();
        const int at = fieldIndex(column);
        if (!c.picture || !ds || !ds->isOpen() || at < 0)
            return {};
        const QByteArray bytes = ds->valueAt(row, at).toByteArray();
        if (bytes.isEmpty())
            return {};
        // Keyed by content, so a picture that many rows share is decoded once. A failed decode is
        // kept as well, as a null pixmap, and is not tried again on each paint.
        auto found = m_pictures.constFind(bytes);
        if (found == m_pictures.constEnd()) {
            QPixmap picture;
            picture.loadFromData(bytes); // bytes that are no picture give an empty one: nothing drawn
            found = m_pictures.insert(bytes, picture);
        }
        return found->isNull() ? QVariant() : QVariant(*found);
    }
    case Qt::CheckStateRole: {
        if (!c.checkBox)
            return {};
        DataSet *ds = dataSet();
        const int at = fieldIndex(column);
        if (!ds || !ds->isOpen() || at < 0)
            return {};
        // Only the value 1 is checked; 0, 2 and anything that does not convert to a number show as
        // unchecked.
        return ds->valueAt(row, at).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
        // The hook replaces the column's alignment rather than adding to it; vertical centring is
        // added in both cases.
        const Qt::Alignment a = alignment ? alignment(column, row) : c.alignment;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole: {
        if (!balloonsEnabled || !cellBalloon)
            return {};
        QString title, text;
        if (!cellBalloon(column, row, title, text) || (title.isEmpty() && text.isEmpty()))
            return {};
        // Escaping must come before the breaks are put in, or the <br> tags would be escaped too.
        // The pair \r\n is replaced first so that it gives one break, not two.
        auto html = [](QString s) {
            s = s.toHtmlEscaped();
            s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            s.replace(u'\r', QLatin1String("<br>"));
            s.replace(u'\n', QLatin1String("<br>"));
            return s;
        };
        // The two-argument arg() fills both places in one pass, so a "%2" inside the title stays
        // as text.
        return QStringLiteral("<p style=\"white-space:pre-wrap\"><b>%1</b><br>%2</p>").arg(html(title), html(text));
    }
    default:
        return {};
    }
}

// Accepts only check-state changes of check-box columns and writes them to the table at once. It
// emits no dataChanged itself: views hear of the new value through the source's signals. False
// means nothing was reported to checkBoxChanged.
bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !m_columns[index.column()].checkBox)
        return false;
    const int row = index.row(), column = index.column();
    if (canEditCell && !canEditCell(column, row))
        return false;
    DataSet *ds = dataSet();
    const int at = fieldIndex(column);
    if (!ds || !ds->isOpen() || at < 0)
        return false;
    // Qt::Checked is 2, while the field stores 1 or 0. A value of 1 is Qt::PartiallyChecked and is
    // written as 0.
    const bool checked = value.toInt() == Qt::Checked;
    // As in a data-aware grid, the edited row becomes the table's current record.
    try {
        // Rows count from 0 and records from 1, so row 4 is record 5. The move must come before
        // edit(), which works on the current record.
        ds->setRecNo(row + 1);
        ds->edit();
        ds->field(at).setInteger(checked ? 1 : 0);
        ds->post();
        // The name is put together only when failing() says there is something to clear; it must
        // match the text given to reportcaught below.
        if (kv::system::failing(QLatin1StringView("DataGrid ")))
            kv::system::succeeded(QStringLiteral("DataGrid ") +
                                  (QObject::parent() ? QObject::parent()->objectName() : QString()));
    } catch (...) {
        // The row change runs the table's after-scroll handlers too.
        const QObject *grid = QObject::parent();
        const QByteArray where = "DataGrid " + (grid ? grid->objectName().toUtf8() : QByteArray());
        kv::system::reportcaught(where.constData(), std::current_exception());
        // The exception may come from setRecNo, before editing began, so the edit is cancelled
        // only if the table is still in it.
        if (ds->state() == kv::dataset::DataSetState::Edit)
            ds->cancel();
        return false;
    }
    // Runs after the record is posted and outside the try block, so an exception from the hook
    // goes to the caller instead of being treated as a failed write.
    if (checkBoxChanged)
        checkBoxChanged(column, row, checked);
    return true;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Asks the same hook as setData, so a cell that may not be edited does not offer its box for
    // clicking either.
    if (m_columns[index.column()].checkBox && (!canEditCell || canEditCell(index.column(), index.row())))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ---- DataGridDelegate

namespace {

// Blank pixels at each side of a text cell. paint and sizeHint both use it: if they differed, a
// column fitted to its text would still cut it.
constexpr int kTextPadding = 3;

} // namespace

// Reserves room for the mark, searches for the longest piece that fits beside it, then moves the
// cut to a word boundary. At 10 pixels a character, "alpha beta gamma" in 100 pixels with the mark
// ".." leaves 80: the end cut keeps "alpha be" and gives "alpha ..", while keepEnd keeps "ta
// gamma" and gives ".. gamma". If not even one character fits, the mark stands alone.
QString fitTextToWidth(const QString &text, const QFontMetrics &fm, int width, bool keepEnd, const QString &mark)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const int room = width - fm.horizontalAdvance(mark);
    if (room <= 0)
        return {};
    // The longest part that fits: widths grow with length, so a binary search finds it.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounded up so that the loop ends: with lo 3 and hi 4, rounding down would give 3 again
        // and lo = mid would change nothing.
        const qsizetype mid = (lo + hi + 1) / 2;
        const QString part = keepEnd ? text.right(mid) : text.left(mid);
        if (fm.horizontalAdvance(part) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Never split a surrogate pair.
    qsizetype n = lo;
    // Dropping the odd half makes the piece shorter, so it still fits.
    if (n > 0 && n < text.size()) {
        if (keepEnd && text[text.size() - n].isLowSurrogate())
            --n;
        else if (!keepEnd && text[n - 1].isHighSurrogate())
            --n;
    }
    // A word cut in two reads badly: the cut moves back to a blank close by, kept next to the mark.
    constexpr qsizetype nearby = 16;
    QString kept = keepEnd ? text.right(n) : text.left(n);
    if (keepEnd) {
        const qsizetype blank = kept.indexOf(u' ');
        // A blank at position 0 is already a word boundary. One further in than 16 characters is
        // ignored, so that a long word is split rather than most of the text lost.
        if (blank > 0 && blank <= nearby)
            kept = kept.mid(blank);
        return mark + kept;
    }
    const qsizetype blank = kept.lastIndexOf(u' ');
    if (blank >= 0 && blank < kept.size() - 1 && kept.size() - 1 - blank <= nearby)
        kept.truncate(blank + 1);
    return kept + mark;
}

namespace {

// Shared by measuring and painting, so both wrap the text by the same rules. The caller owns the
// document. The width is held at 1 or more because a negative text width turns wrapping off.
QTextDocument *layoutHtml(QTextDocument &doc, const QString &text, int width, const QFont &font)
{
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setHtml(miniHtmlToQtHtml(text));
    doc.setTextWidth(std::max(1, width));
    return &doc;
}

// Needs a valid index. The test is for a null template, not an empty one: a column without a
// template reads as null. rowsAreSingleLine applies the same conditions to whole columns, so
// change the two together.
bool isHtmlCell(const DataGrid *grid, const QModelIndex &index)
{
    const DataGridModel *m = grid->gridModel();
    const DataGridColumn &c = m->columns()[index.column()];
    return grid->htmlMode() && c.fieldName.isEmpty() && !c.checkBox && !m->columnTemplate(index.column()).isNull();
}

} // namespace

DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void DataGridDelegate::clearCache()
{
    m_heights.clear();
    m_heightsWidth = -1;
}

// The cache is keyed by text alone and so holds for one width and one font at a time; a change of
// either empties it, as does growing past 50000 entries. Bold cells count as another font.
int DataGridDelegate::htmlHeight(const QString &text, int width, const QFont &font) const
{
    if (width != m_heightsWidth || font != m_heightsFont || m_heights.size() > 50000) {
        m_heights.clear();
        m_heightsWidth = width;
        m_heightsFont = font;
    }
    const auto it = m_heights.constFind(text);
    if (it != m_heights.cend())
        return *it;
    QTextDocument doc;
    layoutHtml(doc, text, width, font);
    // Rounded up, so a fraction of a pixel does not cut the last line.
    const int h = int(std::ceil(doc.size().height()));
    m_heights.insert(text, h);
    return h;
}

// Paints in layers: background over the whole cell, then the content, then the border on top. Each
// layer covers the one before, so the order matters.
void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int row = index.row(), column = index.column();
    const DataGridColumn &col = m_grid->gridModel()->columns()[column];
    const DataGridCellLook look = m_grid->cellLook ? m_grid->cellLook(column, row) : DataGridCellLook{};

    QColor background;
    // The first match wins: selection, the hook's colour, hover, alternate band, base. With
    // showSelection off, a selected row is coloured like any other.
    if (m_grid->showSelection() && (opt.state & QStyle::State_Selected))
        background = m_grid->selectionColor();
    else if (look.background.isValid())
        background = look.background;
    else if (row == m_grid->hoverRow())
        background = m_grid->hoverColor();
    else if (opt.features & QStyleOptionViewItem::Alternate)
        background = opt.palette.color(QPalette::AlternateBase);
    else
        background = opt.palette.color(QPalette::Base);
    painter->fillRect(opt.rect, background);

    QFont font = opt.font;
    if (look.bold)
        font.setBold(true);
    // The offset moves only the left and top edges; the right and bottom ones stay with the cell.
    const QRect content = opt.rect.adjusted(look.offset.x(), look.offset.y(), 0, 0);

    if (col.checkBox) {
        // The style draws the box; the cell's own background is already down.
        QStyleOptionViewItem box = opt;
        box.text.clear();
        box.backgroundBrush = Qt::NoBrush;
        // Without these states the style does not paint its own selection, hover or focus over the
        // background chosen above.
        box.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        box.rect = content;
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &box, painter, w);
    } else if (col.picture) {
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
            const QRect room = content.adjusted(2, 2, -2, -2);
            QSize size = picture.size();
            // For example, a 120 by 80 picture in a room of 60 by 20 is drawn at 30 by 20. In a
            // cell too small to leave any room the size comes out empty and nothing is drawn.
            if (size.width() > room.width() || size.height() > room.height())
                size.scale(room.size(), Qt::KeepAspectRatio); // larger pictures shrink, smaller keep their size
            if (!size.isEmpty()) {
                const QRect target = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, size, room);
                painter->save();
                painter->setRenderHint(QPainter::SmoothPixmapTransform);
                painter->drawPixmap(target, picture);
                painter->restore();
            }
        }
    } else if (isHtmlCell(m_grid, index)) {
        // The horizontal offset counts as a margin on both sides: a rectangle 200 wide with an
        // offset of 5 is laid out at 190. sizeHint takes the same margin off the column width.
        const int width = opt.rect.width() - 2 * look.offset.x();
        QTextDocument doc;
        layoutHtml(doc, opt.text, width, font);
        painter->save();
        // The clip is given in cell coordinates, so it must be set before translate moves the
        // origin to the content.
        painter->setClipRect(opt.rect);
        painter->translate(content.topLeft());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = opt.palette;
        ctx.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Text));
        ctx.clip = QRectF(0, 0, width, content.height());
        doc.documentLayout()->draw(painter, ctx);
        painter->restore();
    } else if (!opt.text.isEmpty()) {
        const QRect textRect = content.adjusted(kTextPadding, 0, -kTextPadding, 0);
        const QFontMetrics fm(font);
        const Qt::Alignment align = opt.displayAlignment;
        // Right-aligned text loses its start instead of its end.
        const bool keepEnd = (align & Qt::AlignRight) != 0;
        QString text = opt.text;
        // The text is drawn on a single line, so breaks become blanks before it is measured and
        // cut.
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(font);
        painter->setPen(look.foreground.isValid() ? look.foreground : opt.palette.color(QPalette::Text));
        painter->drawText(textRect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                          fitTextToWidth(text, fm, textRect.width(), keepEnd, m_grid->cutMark()));
        painter->restore();
    }

    DataGridBorder border = m_grid->cellBorder ? m_grid->cellBorder(column, row) : DataGridBorder{};
    // A hook's border counts only with both a valid colour and a positive width; otherwise the
    // column's border is taken whole, colour and width together.
    if (!border.color.isValid() || border.width <= 0)
        border = {col.borderColor, col.borderWidth};
    if (border.color.isValid() && border.width > 0) {
        const QRect r = opt.rect;
        // At most half the shorter side, so opposite edges do not overlap: a width of 8 in a cell
        // 40 by 10 becomes 5.
        const int w = std::min(border.width, std::min(r.width(), r.height()) / 2);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), w), border.color);
        // QRect::bottom() is the last row inside, hence the + 1: with bottom 19 and width 2 the
        // strip covers rows 18 and 19. The right edge works the same way.
        painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), border.color);
        painter->fillRect(QRect(r.left(), r.top(), w, r.height()), border.color);
        painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), border.color);
    }
}

// The hint must allow for what paint does with the same cell: the bold font, the offset and the
// padding.
QSize DataGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row(), column = index.column();
    const DataGridColumn &col = m_grid->gridModel()->columns()[column];
    const DataGridCellLook look = m_grid->cellLook ? m_grid->cellLook(column, row) : DataGridCellLook{};
    QFont font = option.font;
    if (look.bold)
        font.setBold(true);
    if (col.checkBox) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QSize s = QStyledItemDelegate::sizeHint(opt, index);
        return {s.width() + look.offset.x(), s.height() + look.offset.y()};
    }
    if (isHtmlCell(m_grid, index)) {
        // The height depends on where lines wrap, so the real column width is used. A hidden
        // column asks for nothing and does not raise its row.
        const int cellWidth = m_grid->columnWidth(column);
        if (cellWidth <= 0 || m_grid->isColumnHidden(column))
            return {0, 0};
        const int width = cellWidth - 2 * look.offset.x();
        const QString text = index.data(Qt::DisplayRole).toString();
        return {cellWidth, htmlHeight(text, width, font) + 2 * look.offset.y()};
    }
    const QFontMetrics fm(font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The single-line height, fm.height() + 4, is also worked out in fitRowHeights; keep the two
    // alike.
    return {fm.horizontalAdvance(text) + 2 * kTextPadding + look.offset.x(), fm.height() + 4 + look.offset.y()};
}

// ---- DataGrid

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new DataGridModel(this);
    m_delegate = new DataGridDelegate(this);
    // setModel creates a new selection model, so it must come before the connection to
    // selectionModel() below.
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Without tracking, move events arrive only while a button is down, and the hover row would
    // not follow the pointer.
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Check boxes still work: the delegate handles their clicks itself, without opening an editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // -1 makes resizing to contents look at every row instead of a sample.
    horizontalHeader()->setResizeContentsPrecision(-1);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { cursorToRow(current); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoverRow = -1;
        m_rowFitted.assign(std::size_t(m_model->rowCount()), 0);
        fitVisibleRowsLater();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!m_measureRowsInView)
            return;
        // Rows only lose their mark here; each keeps its old height until it is measured again in
        // view.
        for (int r = from.row(); r <= to.row() && r < int(m_rowFitted.size()); ++r)
            m_rowFitted[std::size_t(r)] = 0;
        fitVisibleRowsLater();
    });
    // Called directly rather than queued, so the rows that a scroll step reveals are measured as
    // part of that step.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitVisibleRows(); });
}

void DataGrid::setColumns(const QList<DataGridColumn> &columns)
{
    // The model goes first: its reset creates the header sections whose widths are then set.
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setShownColumnWidth(i, columns[i].width);
}

void DataGrid::setSourceModel(DataSetModel *model)
{
    disconnect(m_cursorConnection);
    m_source = model;
    m_model->setSourceModel(model);
    if (model) {
        // The signal tells only later moves, so the present record of an open table is fetched
        // once here.
        m_cursorConnection = connect(model, &DataSetModel::currentRowChanged, this, &DataGrid::followCursor);
        if (DataSet *ds = model->dataSet(); ds && ds->isOpen())
            followCursor(ds->viewRowOfCurrent());
    }
}

// Moves the grid to the table's cursor. Setting the current index sends currentRowChanged to
// cursorToRow, which m_syncing makes return at once. A row outside the model, such as -1, clears
// the selection.
void DataGrid::followCursor(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
    } else {
        int column = 0;
        // Picks the first visible column, so that scrollTo has a real cell to bring into view. The
        // search stops at the last column even if that one is hidden.
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex idx = m_model->index(row, column);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

// The other direction: moves the table to the row chosen in the grid. Nothing happens if the table
// is already there, so its scroll handlers do not run for nothing.
void DataGrid::cursorToRow(const QModelIndex &current)
{
    if (m_syncing || !current.isValid())
        return;
    DataSet *ds = dataSet();
    if (!ds || !ds->isOpen() || ds->recNo() == current.row() + 1)
        return;
    // Held while the table moves, so that the cursor signal this causes does not come back through
    // followCursor. Exceptions are caught below so that the flag is released afterwards.
    m_syncing = true;
    // The row change runs the table's after-scroll handlers: a failing one is reported with the
    // grid's name, and the grid stays usable.
    try {
        ds->setRecNo(current.row() + 1);
        if (kv::system::failing(QLatin1StringView("DataGrid ")))
            kv::system::succeeded(QStringLiteral("DataGrid ") + objectName());
    } catch (...) {
        const QByteArray where = "DataGrid " + objectName().toUtf8();
        kv::system::reportcaught(where.constData(), std::current_exception());
    }
    m_syncing = false;
}

void DataGrid::setHtmlMode(bool on)
{
    // Row heights are not touched here; fitRowHeights picks its way of measuring from this mode,
    // so call it after a switch.
    m_htmlMode = on;
    setWordWrap(on);
    viewport()->update();
}

void DataGrid::setShowSelection(bool on)
{
    m_showSelection = on;
    viewport()->update();
}

void DataGrid::setShownColumnWidth(int column, int width)
{
    if (width <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, width);
}

int DataGrid::shownColumnWidth(int column) const
{
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

void DataGrid::fitColumn(int column)
{
    // Shown first, because a hidden mini-HTML column gives a size hint of 0. A visible one gives
    // its present width as the hint, not the width of its text.
    setColumnHidden(column, false);
    resizeColumnToContents(column);
}

bool DataGrid::rowsAreSingleLine() const
{
    if (!m_htmlMode)
        return true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c) && m_model->columns()[c].fieldName.isEmpty() && !m_model->columns()[c].checkBox &&
            !m_model->columnTemplate(c).isNull())
            return false;
    return true;
}

// Chooses between two ways and records the choice in m_measureRowsInView, which the scroll, resize
// and data handlers obey. Call it again after changing column widths or html mode, since neither
// marks rows for measuring.
void DataGrid::fitRowHeights()
{
    m_measureRowsInView = false;
    if (rowsAreSingleLine()) {
        // One line per row: one height for all, without measuring every row.
        int h = 0;
        // The bold font is measured as well, because cellLook may make any cell bold. The hint of
        // row 0 then brings in check boxes and offsets.
        QFont bold = font();
        bold.setBold(true);
        for (const QFont &f : {font(), bold})
            h = std::max(h, QFontMetrics(f).height() + 4);
        if (m_model->rowCount() > 0)
            h = std::max(h, sizeHintForRow(0));
        // The header's own minimum could otherwise hold the rows taller than asked.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(h);
        return;
    }
    // The first row in view stands for the rows not yet measured.
    const int rows = m_model->rowCount();
    m_rowFitted.assign(std::size_t(rows), 0);
    if (rows > 0) {
        // rowAt gives -1 when no row lies at the top of the viewport; the limits keep the estimate
        // on an existing row.
        const int first = std::max(0, rowAt(0));
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(std::max(1, sizeHintForRow(std::min(first, rows - 1))));
    }
    // Must be set before the call below, which returns at once without it.
    m_measureRowsInView = true;
    fitVisibleRows();
}

bool DataGrid::rowHeightFitted(int row) const
{
    // With one height for all, each existing row counts as fitted.
    if (!m_measureRowsInView)
        return row >= 0 && row < m_model->rowCount();
    return row >= 0 && row < int(m_rowFitted.size()) && m_rowFitted[std::size_t(row)];
}

void DataGrid::fitVisibleRows()
{
    // Cleared before the early return; if it stayed set, fitVisibleRowsLater would refuse all
    // later requests.
    m_fitPending = false;
    if (!m_measureRowsInView)
        return;
    const int rows = m_model->rowCount();
    if (int(m_rowFitted.size()) != rows)
        m_rowFitted.assign(std::size_t(rows), 0);
    int r = std::max(0, rowAt(0));
    int y = rows > 0 ? rowViewportPosition(r) : 0;
    // Down to one row past the bottom edge, so that a step of the wheel shows a fitted row.
    const int bottom = viewport()->height();
    // The row that starts at or beyond the bottom is still measured, then the loop ends. In a
    // viewport 100 high with rows of 40 from 0, rows start at 0, 40, 80 and 120, and the fourth is
    // the last one fitted.
    for (bool past = false; r < rows && !past; ++r) {
        past = y >= bottom;
        if (!isRowHidden(r) && !m_rowFitted[std::size_t(r)]) {
            const int h = sizeHintForRow(r);
            if (h > 0 && h != rowHeight(r))
                setRowHeight(r, h);
            m_rowFitted[std::size_t(r)] = 1;
        }
        // Read after setRowHeight, so a row that grew moves the next one down and fewer rows are
        // measured.
        y += rowHeight(r);
    }
}

void DataGrid::fitVisibleRowsLater()
{
    if (!m_measureRowsInView || m_fitPending)
        return;
    // Many changes in a row lead to one queued pass, which runs when control is back in the event
    // loop and the model has finished its change.
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this, [this] { fitVisibleRows(); }, Qt::QueuedConnection);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Only a taller view uncovers more rows.
    if (event->size().height() > event->oldSize().height())
        fitVisibleRows();
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (painted)
        painted();
}

void DataGrid::enterEvent(QEnterEvent *event)
{
    QTableView::enterEvent(event);
    if (mouseEntered)
        mouseEntered();
}

void DataGrid::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    if (m_hoverRow >= 0) {
        m_hoverRow = -1;
        viewport()->update();
    }
}

void DataGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    if (row == m_hoverRow)
        return;
    // Only the strips of the old and the new hover row are repainted. Either may be -1, when the
    // pointer comes from or goes to a place without a row.
    for (int r : {m_hoverRow, row})
        if (r >= 0)
            viewport()->update(QRect(0, rowViewportPosition(r), viewport()->width(), rowHeight(r)));
    m_hoverRow = row;
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // This is the hook, not Qt's signal: the member hides the inherited doubleClicked of the same
    // name.
    if (doubleClicked)
        doubleClicked();
}

void DataGrid::wheelEvent(QWheelEvent *event)
{
    if (wheelAllowed && !wheelAllowed()) {
        // Accepted so that the event does not pass on to a parent widget, which might scroll
        // instead.
        event->accept();
        return;
    }
    QTableView::wheelEvent(event);
}

bool DataGrid::viewportEvent(QEvent *event)
{
    // The cells lie in the viewport, a child widget: moving from them onto a scroll bar leaves the
    // viewport but not the grid, so leaveEvent alone would keep the row lit.
    if (event->type() == QEvent::Leave && m_hoverRow >= 0) {
        m_hoverRow = -1;
        viewport()->update();
    }
    return QTableView::viewportEvent(event);
}

} // namespace kv::ui
