#include "ui/stringgrid.h"

#include "ui/minihtml.h"
#include "ui/minihtmltext.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

#include <cmath>

namespace kv::ui {

namespace {

// Bold set on the cell itself; the row marker makes the whole row bold besides.
constexpr int BoldRole = Qt::UserRole + 0x5103;

const QLocale &separatorsLocale()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::English, QLocale::UnitedStates);
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant &v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// The sort key of a cell: a number, a text, or blank. Texts that read as numbers (cells put in
// as text by older code) sort as numbers.
struct SortKey {
    enum Kind { Number, Text, Blank } kind = Blank;
    double number = 0;
    QString text;
};

SortKey sortKey(const QVariant &v)
{
    SortKey k;
    if (isNumber(v)) {
        k.kind = SortKey::Number;
        k.number = v.toDouble();
        if (std::isnan(k.number))
            k.kind = SortKey::Blank;
        return k;
    }
    k.text = v.toString();
    if (k.text.trimmed().isEmpty())
        return k;
    bool ok = false;
    const double n = QLocale::c().toDouble(k.text.trimmed(), &ok);
    if (ok && std::isfinite(n)) {
        k.kind = SortKey::Number;
        k.number = n;
    } else {
        k.kind = SortKey::Text;
    }
    return k;
}

QTextDocument *layoutHtml(QTextDocument &doc, const QString &miniHtml, int width, const QFont &font)
{
    doc.setDocumentMargin(2);
    doc.setDefaultFont(font);
    doc.setHtml(miniHtmlToQtHtml(miniHtml));
    doc.setTextWidth(std::max(1, width));
    return &doc;
}

// A header whose sections may be merged: each section of a merge draws its part of the whole.
class StringGridHeader : public QHeaderView {
public:
    explicit StringGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    QHash<int, int> spans; // first column -> count

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
            const int first = it.key(), last = it.key() + it.value() - 1;
            if (logicalIndex < first || logicalIndex > last)
                continue;
            const int left = sectionViewportPosition(first);
            const int right = sectionViewportPosition(last) + sectionSize(last);
            painter->save();
            painter->setClipRect(rect);
            QHeaderView::paintSection(painter, QRect(left, rect.top(), right - left, rect.height()), first);
            painter->restore();
            return;
        }
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }
};

int textMargin(const QWidget *w)
{
    return w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    QString out;
    out.reserve(pattern.size() + 16);
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = pattern.at(i);
        if (ch != u'%' || i + 1 >= n) {
            out += ch;
            continue;
        }
        if (pattern.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        int precision = -1;
        if (pattern.at(j) == u'.') {
            precision = 0;
            ++j;
            while (j < n && pattern.at(j).isDigit())
                precision = precision * 10 + pattern.at(j++).digitValue();
        }
        if (j >= n) {
            out += pattern.mid(i);
            break;
        }
        const QChar spec = pattern.at(j).toLower();
        if (!std::isfinite(value)) {
            out += QString::number(value);
        } else if (spec == u'd') {
            const qint64 whole = std::llround(std::nearbyint(value));
            QString digits = QString::number(std::llabs(whole));
            if (precision > digits.size())
                digits = QString(precision - digits.size(), u'0') + digits;
            out += (whole < 0 ? QStringLiteral("-") : QString()) + digits;
        } else if (spec == u'n') {
            out += separatorsLocale().toString(value, 'f', precision < 0 ? 2 : precision);
        } else if (spec == u'f') {
            out += QString::number(value, 'f', precision < 0 ? 2 : precision);
        } else if (spec == u'g') {
            out += QString::number(value, 'g', precision <= 0 ? 15 : precision);
        } else if (spec == u'e') {
            out += QString::number(value, 'e', precision < 0 ? 15 : precision);
        } else {
            out += pattern.mid(i, j - i + 1); // not a spec of ours: kept as written
        }
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------------------- StringGridItem

StringGridItem::StringGridItem() : QTableWidgetItem(ItemType) {}

StringGridItem::StringGridItem(const QVariant &value) : QTableWidgetItem(ItemType)
{
    QTableWidgetItem::setData(Qt::EditRole, value);
}

QTableWidgetItem *StringGridItem::clone() const
{
    auto *item = new StringGridItem;
    *static_cast<QTableWidgetItem *>(item) = *this;
    return item;
}

StringGrid *StringGridItem::grid() const
{
    return qobject_cast<StringGrid *>(tableWidget());
}

bool StringGridItem::position(int &column, int &row) const
{
    StringGrid *g = grid();
    if (!g)
        return false;
    if (m_row == kHeader)
        return false;
    if (g->m_positionsStale)
        g->syncPositions();
    if (m_row < 0 || g->item(m_row, m_column) != this) {
        // Placed by QTableWidget::setItem since the last sync, or a header's item.
        m_row = QTableWidgetItem::row();
        m_column = QTableWidgetItem::column();
        if (m_row < 0)
            m_row = kHeader;
    }
    column = m_column;
    row = m_row;
    return m_row >= 0;
}

QVariant StringGridItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = QTableWidgetItem::data(Qt::EditRole);
        if (QTableWidgetItem::data(StringGridHtmlRole).toBool())
            return miniHtmlToPlainText(v.toString());
        if (!isNumber(v))
            return v;
        int column = -1, row = -1;
        if (StringGrid *g = grid(); g && position(column, row))
            return g->displayOf(column, row, v);
        return isInteger(v) ? QString::number(v.toLongLong()) : QString::number(v.toDouble());
    }
    case StringGridValueRole:
        return QTableWidgetItem::data(Qt::EditRole);
    case Qt::TextAlignmentRole: {
        StringGrid *g = grid();
        int column = -1, row = -1;
        if (g && g->alignment && !position(column, row)) {
            // A column's header item, or no item of the grid at all.
            column = -1;
            for (int c = 0; c < g->columnCount() && column < 0; ++c)
                if (g->horizontalHeaderItem(c) == this)
                    column = c;
        }
        if (g && g->alignment && column >= 0)
            if (const Qt::Alignment a = g->alignment(column, row); a != Qt::Alignment())
                return int(a & Qt::AlignVertical_Mask ? a : a | Qt::AlignVCenter);
        return QTableWidgetItem::data(role);
    }
    case Qt::FontRole: {
        bool bold = QTableWidgetItem::data(BoldRole).toBool();
        int column = -1, row = -1;
        StringGrid *g = grid();
        if (!bold && g && position(column, row))
            bold = g->isBoldRow(row);
        const QVariant own = QTableWidgetItem::data(role);
        if (!bold)
            return own;
        QFont f = own.isValid() ? own.value<QFont>() : (g ? g->font() : QFont());
        f.setBold(true);
        return f;
    }
    default:
        return QTableWidgetItem::data(role);
    }
}

void StringGridItem::setData(int role, const QVariant &value)
{
    if (role == StringGridValueRole)
        role = Qt::EditRole;
    QTableWidgetItem::setData(role, value);
}

bool StringGridItem::operator<(const QTableWidgetItem &other) const
{
    const SortKey a = sortKey(value());
    const SortKey b =
        sortKey(other.data(StringGridValueRole).isValid() ? other.data(StringGridValueRole) : other.data(Qt::EditRole));
    if (a.kind != b.kind) {
        if (a.kind == SortKey::Blank || b.kind == SortKey::Blank) {
            // Blanks stay at the end, whichever way the rows are sorted.
            const StringGrid *g = grid();
            const bool descending = g && g->sortOrder() == Qt::DescendingOrder;
            return (a.kind == SortKey::Blank) == descending;
        }
        return a.kind == SortKey::Number;
    }
    if (a.kind == SortKey::Number)
        return a.number < b.number;
    if (a.kind == SortKey::Text) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.text < b.text;
    }
    return false;
}

// ---------------------------------------------------------------------------- delegate

StringGridDelegate::StringGridDelegate(StringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void StringGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    if (!m_grid->showSelection())
        shown.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (!m_grid->isHtmlCell(index.column(), index.row()))
        QStyledItemDelegate::paint(painter, shown, index);
    else
        paintHtml(painter, shown, index);
    if (!m_grid->cellBorder)
        return;
    const StringGridBorder border = m_grid->cellBorder(index.column(), index.row());
    if (!border.edges)
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QPen(border.colour, 1));
    if (border.edges & Qt::TopEdge)
        painter->drawLine(r.topLeft(), r.topRight());
    if (border.edges & Qt::LeftEdge)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (border.edges & Qt::RightEdge)
        painter->drawLine(r.topRight(), r.bottomRight());
    if (border.edges & Qt::BottomEdge)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

void StringGridDelegate::paintHtml(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QTextDocument doc;
    layoutHtml(doc, m_grid->shownHtml(index.column(), index.row()), opt.rect.width(), opt.font);
    painter->save();
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), opt.rect.size()));
    doc.drawContents(painter);
    painter->restore();
}

QSize StringGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_grid->isHtmlCell(index.column(), index.row()))
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    const int width = m_grid->columnWidth(index.column());
    layoutHtml(doc, m_grid->shownHtml(index.column(), index.row()), width, opt.font);
    return {width, int(std::ceil(doc.size().height()))};
}

void StringGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state & QStyle::State_Selected;
    if (selected && m_grid->m_activeTop.isValid() && index == m_grid->currentIndex()) {
        // The style fills the cell with its brush origin at the cell's top left.
        QLinearGradient shade(0, 0, 0, std::max(1, option->rect.height()));
        shade.setColorAt(0, m_grid->m_activeTop);
        shade.setColorAt(1, m_grid->m_activeBottom);
        option->backgroundBrush = shade;
        // Its own look marks it: no selection fill and no focus frame over the shade.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        option->font.setBold(true);
        return;
    }
    if (index.row() != m_grid->m_hoverRow)
        return;
    if (selected && m_grid->m_hoverSelected.isValid())
        option->palette.setColor(QPalette::Highlight, m_grid->m_hoverSelected);
    else if (!selected && m_grid->m_hoverNormal.isValid() && option->backgroundBrush.style() == Qt::NoBrush)
        option->backgroundBrush = m_grid->m_hoverNormal;
}

// ---------------------------------------------------------------------------- StringGrid

StringGrid::StringGrid(QWidget *parent) : QTableWidget(parent), m_delegate(new StringGridDelegate(this))
{
    setItemPrototype(new StringGridItem);
    setItemDelegate(m_delegate);
    auto *header = new StringGridHeader(this);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
    setWordWrap(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setMinimumSectionSize(1);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &StringGrid::headerClicked);
    QAbstractItemModel *m = model();
    auto stale = [this] { m_positionsStale = true; };
    connect(m, &QAbstractItemModel::rowsInserted, this, stale);
    connect(m, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(m, &QAbstractItemModel::columnsInserted, this, stale);
    connect(m, &QAbstractItemModel::columnsRemoved, this, stale);
    connect(m, &QAbstractItemModel::layoutChanged, this, stale);
    connect(m, &QAbstractItemModel::modelReset, this, stale);
    connect(m, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first, int) {
        if (first == 0 && m_firstColumnWidth > 0)
            setColumnWidth(0, m_firstColumnWidth);
    });
    setMouseTracking(true);
}

StringGrid::~StringGrid() = default;

void StringGrid::syncPositions() const
{
    m_positionsStale = false;
    const int rows = rowCount(), columns = columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (QTableWidgetItem *i = item(r, c); i && i->type() == StringGridItem::ItemType) {
                auto *s = static_cast<StringGridItem *>(i);
                s->m_row = r;
                s->m_column = c;
            }
}

StringGridItem *StringGrid::cellItem(int column, int row)
{
    if (row < 0 || column < 0)
        return nullptr;
    if (row >= rowCount())
        setRowCount(row + 1);
    if (column >= columnCount())
        setColumnCount(column + 1);
    QTableWidgetItem *i = item(row, column);
    if (i && i->type() == StringGridItem::ItemType)
        return static_cast<StringGridItem *>(i);
    auto *s = new StringGridItem;
    if (i) {
        // A plain item put in by other code: its looks are kept.
        *static_cast<QTableWidgetItem *>(s) = *i;
    }
    setItem(row, column, s);
    s->m_row = row;
    s->m_column = column;
    return s;
}

void StringGrid::setShowSelection(bool on)
{
    if (on == m_showSelection)
        return;
    m_showSelection = on;
    // The view draws a selected row's band and its headers' highlight before any delegate, so
    // the selection itself is set aside, without a signal that a handler could take for the
    // user's choice.
    QItemSelectionModel *model = selectionModel();
    const QSignalBlocker blocker(model);
    if (!on) {
        m_selectionSetAside = model->selection();
        model->clearSelection();
    } else {
        model->select(m_selectionSetAside, QItemSelectionModel::Select);
        m_selectionSetAside = {};
    }
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void StringGrid::setCell(int column, int row, const QVariant &value)
{
    if (StringGridItem *s = cellItem(column, row)) {
        s->QTableWidgetItem::setData(StringGridHtmlRole, QVariant());
        s->setData(Qt::EditRole, value);
    }
}

void StringGrid::setCellHtml(int column, int row, const QString &miniHtml)
{
    if (StringGridItem *s = cellItem(column, row)) {
        s->QTableWidgetItem::setData(StringGridHtmlRole, true);
        s->setData(Qt::EditRole, miniHtml);
    }
}

QVariant StringGrid::cellValue(int column, int row) const
{
    const QTableWidgetItem *i = item(row, column);
    if (!i)
        return {};
    return i->type() == StringGridItem::ItemType ? static_cast<const StringGridItem *>(i)->value()
                                                 : i->data(Qt::EditRole);
}

QString StringGrid::cellText(int column, int row) const
{
    const QTableWidgetItem *i = item(row, column);
    if (!i)
        return {};
    if (i->type() != StringGridItem::ItemType)
        return i->text();
    const QVariant v = static_cast<const StringGridItem *>(i)->value();
    if (isHtmlCell(column, row))
        return miniHtmlToPlainText(v.toString());
    return isNumber(v) ? displayOf(column, row, v) : v.toString();
}

QString StringGrid::shownHtml(int column, int row) const
{
    const QString html = cellValue(column, row).toString();
    return displayText ? displayText(column, row, html) : html;
}

bool StringGrid::isHtmlCell(int column, int row) const
{
    const QTableWidgetItem *i = item(row, column);
    return i && i->type() == StringGridItem::ItemType && i->QTableWidgetItem::data(StringGridHtmlRole).toBool();
}

void StringGrid::setCellBrush(int column, int row, const QBrush &brush)
{
    if (StringGridItem *s = cellItem(column, row))
        s->setBackground(brush);
}

void StringGrid::setCellBold(int column, int row, bool bold)
{
    if (StringGridItem *s = cellItem(column, row))
        s->QTableWidgetItem::setData(BoldRole, bold ? QVariant(true) : QVariant());
}

void StringGrid::setRowMarker(int row, int marker)
{
    if (StringGridItem *s = cellItem(0, row)) {
        s->QTableWidgetItem::setData(StringGridRowMarkerRole, marker);
        // The rest of the row is drawn anew with or without bold.
        if (!filling())
            viewport()->update();
    }
}

int StringGrid::rowMarker(int row) const
{
    const QTableWidgetItem *i = item(row, 0);
    return i ? i->QTableWidgetItem::data(StringGridRowMarkerRole).toInt() : 0;
}

bool StringGrid::isBoldRow(int row) const
{
    return rowMarker(row) == 1 || (rowBold && rowBold(row));
}

void StringGrid::setHeaders(const QStringList &headers)
{
    if (columnCount() < headers.size())
        setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
}

void StringGrid::setHeaderSpan(int column, int count)
{
    auto *header = static_cast<StringGridHeader *>(horizontalHeader());
    if (count > 1)
        header->spans.insert(column, count);
    else
        header->spans.remove(column);
    header->viewport()->update();
}

void StringGrid::setColumnOrder(const QList<int> &first)
{
    QHeaderView *h = horizontalHeader();
    int place = 0;
    for (int c : first)
        if (c >= 0 && c < columnCount())
            h->moveSection(h->visualIndex(c), place++);
    for (int c = 0; c < columnCount(); ++c)
        if (!first.contains(c))
            h->moveSection(h->visualIndex(c), place++);
}

void StringGrid::setDefaultFloatFormat(const QString &pattern)
{
    m_floatFormat = pattern;
    viewport()->update();
}

QString StringGrid::displayOf(int column, int row, const QVariant &value) const
{
    if (!isNumber(value))
        return value.toString();
    const double v = value.toDouble();
    QString pattern;
    if (floatFormat)
        pattern = floatFormat(column, row, v);
    if (pattern.isEmpty()) {
        if (isInteger(value))
            return QString::number(value.toLongLong());
        pattern = m_floatFormat;
    }
    return formatNumber(pattern, v);
}

void StringGrid::beginFill()
{
    if (m_fillDepth++ == 0) {
        m_updatesBeforeFill = updatesEnabled();
        setUpdatesEnabled(false);
    }
}

void StringGrid::endFill()
{
    if (m_fillDepth == 0 || --m_fillDepth > 0)
        return;
    if (m_autoNumber)
        numberRows();
    setUpdatesEnabled(m_updatesBeforeFill);
}

void StringGrid::clearGrid()
{
    beginFill();
    const int columns = columnCount();
    clearSpans();
    static_cast<StringGridHeader *>(horizontalHeader())->spans.clear();
    clearContents();
    setRowCount(0);
    setColumnCount(columns);
    clearSortState();
    endFill();
}

void StringGrid::setAutoNumberRows(bool on)
{
    m_autoNumber = on;
    if (on && !filling())
        numberRows();
}

void StringGrid::numberRows()
{
    if (columnCount() == 0)
        return;
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
        StringGridItem *s = cellItem(0, r);
        if (s->value() != QVariant(r + 1))
            s->setData(Qt::EditRole, r + 1);
    }
}

void StringGrid::sortByColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    sortItems(column, order);
    m_positionsStale = true;
    if (m_autoNumber)
        numberRows();
    showSortIndicator();
}

void StringGrid::setSortIndicatorShown(bool on)
{
    m_indicatorShown = on;
    showSortIndicator();
}

bool StringGrid::sortIndicatorShown() const
{
    return m_indicatorShown;
}

void StringGrid::clearSortState()
{
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    showSortIndicator();
}

void StringGrid::showSortIndicator()
{
    QHeaderView *h = horizontalHeader();
    h->setSortIndicatorShown(m_indicatorShown && m_sortColumn >= 0);
    h->setSortIndicator(m_sortColumn, m_sortOrder);
}

void StringGrid::headerClicked(int column)
{
    if (!m_headerClickSorts || (canSort && !canSort(column))) {
        showSortIndicator(); // the header may have turned its arrow by itself
        return;
    }
    const Qt::SortOrder order =
        column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortByColumn(column, order);
}

void StringGrid::setShownColumnWidth(int column, int width)
{
    if (width <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, width);
}

int StringGrid::shownColumnWidth(int column) const
{
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

int StringGrid::contentWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    const QFont base = font();
    QFont boldFont = base;
    boldFont.setBold(true);
    const QFontMetrics fm(base), bm(boldFont);
    // Texts are measured once each; with digits of one width, numbers are measured by their
    // shape ("0,000.00"), so a long column of figures costs a handful of measures.
    const bool tabular = [&] {
        const int zero = fm.horizontalAdvance(u'0'), boldzero = bm.horizontalAdvance(u'0');
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (fm.horizontalAdvance(QChar(d)) != zero || bm.horizontalAdvance(QChar(d)) != boldzero)
                return false;
        return true;
    }();
    QHash<QString, int> measured, measuredBold, measuredHtml;
    auto advance = [&](const QFontMetrics &m, QHash<QString, int> &cache, QString text) {
        if (tabular)
            for (QChar &ch : text)
                if (ch >= u'1' && ch <= u'9')
                    ch = u'0';
        auto it = cache.constFind(text);
        if (it == cache.constEnd())
            it = cache.insert(text, m.horizontalAdvance(text));
        return *it;
    };
    int widest = 0;
    int widestBold = 0;
    const int rows = rowCount();
    QTextDocument doc;
    for (int r = 0; r < rows; ++r) {
        const QTableWidgetItem *i = item(r, column);
        if (!i)
            continue;
        if (columnSpan(r, column) > 1)
            continue; // a merged cell does not size one column
        const bool ours = i->type() == StringGridItem::ItemType;
        if (ours && i->QTableWidgetItem::data(StringGridHtmlRole).toBool()) {
            const QString html = shownHtml(column, r);
            auto it = measuredHtml.constFind(html);
            if (it == measuredHtml.constEnd()) {
                doc.setDefaultFont(base);
                doc.setDocumentMargin(2);
                doc.setHtml(miniHtmlToQtHtml(html));
                it = measuredHtml.insert(html, int(std::ceil(doc.idealWidth())));
            }
            widest = std::max(widest, *it);
            continue;
        }
        const QString text = ours ? cellText(column, r) : i->text();
        if (text.isEmpty())
            continue;
        const QVariant own = i->QTableWidgetItem::data(Qt::FontRole);
        const bool bold = (ours && i->QTableWidgetItem::data(BoldRole).toBool()) || isBoldRow(r);
        if (own.isValid()) {
            QFont f = own.value<QFont>();
            f.setBold(f.bold() || bold);
            widest = std::max(widest, QFontMetrics(f).horizontalAdvance(text));
        } else if (bold) {
            widestBold = std::max(widestBold, advance(bm, measuredBold, text));
        } else {
            widest = std::max(widest, advance(fm, measured, text));
        }
    }
    // The grid line takes one pixel, and text advances are fractions that the whole-pixel
    // measure rounds down: one more pixel keeps the widest text from being cut.
    int width = std::max(widest, widestBold) + 2 * textMargin(this) + 2;
    // A grid fitted while it is out of sight still shows its header later.
    if (const QHeaderView *h = horizontalHeader(); !h->isHidden()) {
        int hint = h->sectionSizeHint(column);
        // Room for the sort arrow, which a sort may put on any column later.
        if ((m_indicatorShown || m_headerClickSorts) && !h->isSortIndicatorShown()) {
            const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            hint += QFontMetrics(h->font()).height() + 3 * margin;
        }
        width = std::max(width, hint);
    }
    return width;
}

void StringGrid::fitColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    setColumnWidth(column, contentWidth(column));
}

void StringGrid::growColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int fitted = contentWidth(column);
    if (fitted > columnWidth(column))
        setColumnWidth(column, fitted);
}

void StringGrid::fillWidth()
{
    int last = -1, total = 0;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c)) {
            last = c;
            total += columnWidth(c);
        }
    const int room = viewport()->width() - total;
    if (last >= 0 && room > 0)
        setColumnWidth(last, columnWidth(last) + room);
}

void StringGrid::fitRowHeights()
{
    const int rows = rowCount(), columns = columnCount();
    if (rows == 0 || columns == 0)
        return;
    // One line of plain text, as the delegate sizes it; only mini-HTML cells and wrapped texts
    // that do not fit on one line are laid out, each distinct one once per width.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QFontMetrics fm(font());
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
    const int line = fm.height() + 2 * margin;
    QHash<QString, int> htmlHeights, lineHeights;
    QTextDocument doc;
    beginFill();
    for (int r = 0; r < rows; ++r) {
        int height = line;
        for (int c = 0; c < columns; ++c) {
            if (isColumnHidden(c) || columnSpan(r, c) > 1)
                continue;
            const QTableWidgetItem *i = item(r, c);
            if (!i)
                continue;
            const int width = columnWidth(c);
            if (isHtmlCell(c, r)) {
                const QString html = shownHtml(c, r);
                const QVariant f = model()->data(model()->index(r, c), Qt::FontRole);
                const QFont cellfont = f.isValid() ? f.value<QFont>() : font();
                // A one-line text in the font of its cell needs no layout: it is as high as
                // any other one-line cell of that font.
                const bool plainline = !html.contains(QLatin1String("size"), Qt::CaseInsensitive) &&
                                       !html.contains(QLatin1String("<br"), Qt::CaseInsensitive) &&
                                       !html.contains(QLatin1String("<p"), Qt::CaseInsensitive);
                if (plainline) {
                    const QString plain = miniHtmlToPlainText(html);
                    if (!plain.contains(u'\n') && QFontMetrics(cellfont).horizontalAdvance(plain) + 8 < width) {
                        const QString key = cellfont.toString();
                        auto it = lineHeights.constFind(key);
                        if (it == lineHeights.constEnd()) {
                            layoutHtml(doc, QStringLiteral("Xg"), width, cellfont);
                            it = lineHeights.insert(key, int(std::ceil(doc.size().height())));
                        }
                        height = std::max(height, *it);
                        continue;
                    }
                }
                const QString key = QString::number(width) + u'|' + html;
                auto it = htmlHeights.constFind(key);
                if (it == htmlHeights.constEnd()) {
                    layoutHtml(doc, html, width, cellfont);
                    it = htmlHeights.insert(key, int(std::ceil(doc.size().height())));
                }
                height = std::max(height, *it);
            } else if (wordWrap()) {
                const QString text = cellText(c, r);
                const int room = width - 2 * textMargin(this);
                if (!text.isEmpty() && fm.horizontalAdvance(text) > room)
                    height = std::max(
                        height,
                        fm.boundingRect(QRect(0, 0, std::max(1, room), 1 << 20), Qt::TextWordWrap, text).height() +
                            2 * margin);
            }
        }
        if (rowHeight(r) != height)
            setRowHeight(r, height);
    }
    endFill();
}

void StringGrid::setHoverColours(const QColor &normal, const QColor &selected)
{
    m_hoverNormal = normal;
    m_hoverSelected = selected;
    viewport()->setMouseTracking(true);
}

void StringGrid::setActiveCellColours(const QColor &top, const QColor &bottom)
{
    m_activeTop = top;
    m_activeBottom = bottom.isValid() ? bottom : top;
}

void StringGrid::setFirstColumnWidth(int width)
{
    m_firstColumnWidth = width;
    if (width > 0 && columnCount() > 0)
        setColumnWidth(0, width);
}

void StringGrid::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    for (int r : {m_hoverRow, row})
        if (r >= 0 && r < rowCount())
            viewport()->update(QRect(0, rowViewportPosition(r), viewport()->width(), rowHeight(r)));
    m_hoverRow = row;
}

bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHoverRow(-1);
    return QTableWidget::viewportEvent(event);
}

QString StringGrid::anchorAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || !isHtmlCell(index.column(), index.row()))
        return {};
    const QRect rect = visualRect(index);
    QTextDocument doc;
    QVariant f = model()->data(index, Qt::FontRole);
    layoutHtml(doc, shownHtml(index.column(), index.row()), rect.width(), f.isValid() ? f.value<QFont>() : font());
    return doc.documentLayout()->anchorAt(QPointF(viewportPos - rect.topLeft()));
}

void StringGrid::enterEvent(QEnterEvent *event)
{
    QTableWidget::enterEvent(event);
    if (mouseEntered)
        mouseEntered();
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !anchorClicked)
        return;
    const QPoint pos = event->position().toPoint();
    const QString href = anchorAt(pos);
    if (href.isEmpty())
        return;
    const QModelIndex index = indexAt(pos);
    anchorClicked(index.column(), index.row(), href);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableWidget::mouseMoveEvent(event);
    if (m_hoverNormal.isValid() || m_hoverSelected.isValid())
        setHoverRow(rowAt(int(event->position().y())));
    const bool overAnchor = !anchorAt(event->position().toPoint()).isEmpty();
    if (overAnchor == m_overAnchor)
        return;
    m_overAnchor = overAnchor;
    if (overAnchor)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

} // namespace kv::ui
