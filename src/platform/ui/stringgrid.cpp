#include "ui/stringgrid.h"

#include "system/guard.h"
#include "ui/minihtml.h"
#include "ui/minihtmltext.h"

#include <QAbstractTableModel>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace kv::ui {

namespace {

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

// Whether the style draws a header's sort flag as an arrow pointing down: more of the arrow's
// pixels lie in the upper half of what it paints. None when the style paints nothing.
std::optional<bool> drawsdownarrow(const QWidget *header, QStyleOptionHeader::SortIndicator flag)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = image.rect();
        option.sortIndicator = flag;
        header->style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &p, header);
    }
    QList<int> counts;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        if (n > 0 || !counts.isEmpty())
            counts.append(n);
    }
    while (!counts.isEmpty() && counts.last() == 0)
        counts.removeLast();
    if (counts.size() < 2)
        return std::nullopt;
    const qsizetype half = counts.size() / 2;
    const int upper = std::accumulate(counts.cbegin(), counts.cbegin() + half, 0);
    const int lower = std::accumulate(counts.cend() - half, counts.cend(), 0);
    if (upper == lower)
        return std::nullopt;
    return upper > lower;
}

// A header whose sections may be merged: each section of a merge draws its part of the whole.
// Its sort arrow points the way the rows run, down for a descending column, whichever of the
// two sort flags the style draws that way (styles and platforms differ).
class StringGridHeader : public QHeaderView {
public:
    explicit StringGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    QHash<int, int> spans; // first column -> count

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->sortIndicator == QStyleOptionHeader::None)
            return;
        const QStyleOptionHeader::SortIndicator down = downflag();
        const QStyleOptionHeader::SortIndicator up =
            down == QStyleOptionHeader::SortUp ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        option->sortIndicator = sortIndicatorOrder() == Qt::DescendingOrder ? down : up;
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            m_probedStyle = nullptr;
        QHeaderView::changeEvent(event);
    }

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

private:
    // The flag this header's style draws pointing down, found once per style.
    QStyleOptionHeader::SortIndicator downflag() const
    {
        if (m_probedStyle != style()) {
            m_probedStyle = style();
            const std::optional<bool> sortup = drawsdownarrow(this, QStyleOptionHeader::SortUp);
            const std::optional<bool> sortdown = drawsdownarrow(this, QStyleOptionHeader::SortDown);
            // A style whose arrows cannot be told apart keeps the header's own choice.
            m_downFlag = sortdown.value_or(false) && !sortup.value_or(false) ? QStyleOptionHeader::SortDown
                                                                             : QStyleOptionHeader::SortUp;
        }
        return m_downFlag;
    }

    mutable const QStyle *m_probedStyle = nullptr;
    mutable QStyleOptionHeader::SortIndicator m_downFlag = QStyleOptionHeader::SortUp;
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

// ---------------------------------------------------------------------------- the model

// The cells column by column, as typed values; the extras of a cell only where set. Rows are
// stored in the order shown: a sort moves them.
class StringGridModel : public QAbstractTableModel {
public:
    struct Extra {
        QBrush brush;
        bool bold = false;
        bool html = false;
        bool readOnly = false;
        int check = -1; // a Qt::CheckState; -1 without a check box
        bool empty() const { return brush.style() == Qt::NoBrush && !bold && !html && !readOnly && check < 0; }
    };

    explicit StringGridModel(StringGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    static quint64 key(int column, int row) { return quint64(quint32(row)) << 32 | quint32(column); }
    const QVariant &value(int column, int row) const
    {
        static const QVariant none;
        if (column < 0 || row < 0 || column >= int(m_cells.size()) || row >= m_rows)
            return none;
        return m_cells[size_t(column)][size_t(row)];
    }
    const Extra *extra(int column, int row) const
    {
        if (m_extras.isEmpty())
            return nullptr;
        auto it = m_extras.constFind(key(column, row));
        return it == m_extras.constEnd() ? nullptr : &*it;
    }
    // The cell's extras, made when missing.
    Extra &extraOf(int column, int row) { return m_extras[key(column, row)]; }
    void dropExtraIfEmpty(int column, int row)
    {
        auto it = m_extras.find(key(column, row));
        if (it != m_extras.end() && it->empty())
            m_extras.erase(it);
    }
    void put(int column, int row, const QVariant &v, bool html);
    void changed(int column, int row);
    void resize(int rows, int columns);
    void insertRow(int row);
    void removeRow(int row);
    void clear();
    void clearCells();
    void numberRows();
    int marker(int row) const { return m_markers.value(row, 0); }
    void setMarker(int row, int marker)
    {
        if (marker)
            m_markers.insert(row, marker);
        else
            m_markers.remove(row);
    }
    QList<quint64> extraKeys() const { return m_extras.keys(); }
    int htmlCellCount() const
    {
        int n = 0;
        for (const Extra &e : m_extras)
            n += e.html ? 1 : 0;
        return n;
    }
    const QHash<int, int> &markers() const { return m_markers; }
    QVariant header(int column) const { return column < m_headers.size() ? m_headers.at(column) : QVariant(); }
    void setHeader(int column, const QVariant &text);
    void setHeaderAlignment(int column, Qt::Alignment a);
    // Tells the views once about the cells changed while the grid was being filled.
    void flush();
    bool dirty() const { return m_dirty; }

private:
    Qt::Alignment cellAlignment(int column, int row) const;
    StringGrid *m_grid;
    int m_rows = 0;
    std::vector<std::vector<QVariant>> m_cells;
    QHash<quint64, Extra> m_extras;
    QHash<int, int> m_markers; // row -> marker
    QList<QVariant> m_headers;
    QHash<int, int> m_headerAlignments;
    bool m_dirty = false;
};

void StringGridModel::put(int column, int row, const QVariant &v, bool html)
{
    m_cells[size_t(column)][size_t(row)] = v;
    const Extra *e = extra(column, row);
    if (html || (e && e->html)) {
        extraOf(column, row).html = html;
        dropExtraIfEmpty(column, row);
    }
    changed(column, row);
}

void StringGridModel::changed(int column, int row)
{
    if (m_grid->filling()) {
        m_dirty = true;
        return;
    }
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void StringGridModel::flush()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (m_rows > 0 && !m_cells.empty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_cells.size()) - 1));
}

void StringGridModel::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    const int oldColumns = int(m_cells.size());
    if (columns < oldColumns) {
        beginRemoveColumns({}, columns, oldColumns - 1);
        m_cells.resize(size_t(columns));
        for (auto it = m_extras.begin(); it != m_extras.end();)
            it = int(it.key() & 0xFFFFFFFFu) >= columns ? m_extras.erase(it) : std::next(it);
        if (m_headers.size() > columns)
            m_headers.resize(columns);
        endRemoveColumns();
    }
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        for (auto &column : m_cells) {
            column.resize(size_t(rows));
            column.shrink_to_fit();
        }
        for (auto it = m_extras.begin(); it != m_extras.end();)
            it = int(it.key() >> 32) >= rows ? m_extras.erase(it) : std::next(it);
        for (auto it = m_markers.begin(); it != m_markers.end();)
            it = it.key() >= rows ? m_markers.erase(it) : std::next(it);
        m_rows = rows;
        endRemoveRows();
    }
    if (columns > oldColumns) {
        beginInsertColumns({}, oldColumns, columns - 1);
        m_cells.resize(size_t(columns));
        for (int c = oldColumns; c < columns; ++c)
            m_cells[size_t(c)].resize(size_t(m_rows));
        endInsertColumns();
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        for (auto &column : m_cells)
            column.resize(size_t(rows));
        m_rows = rows;
        endInsertRows();
    }
}

void StringGridModel::insertRow(int row)
{
    row = std::clamp(row, 0, m_rows);
    beginInsertRows({}, row, row);
    for (auto &column : m_cells)
        column.insert(column.begin() + row, QVariant());
    auto shift = [row](auto &hash, auto rowOf, auto rekey) {
        std::remove_reference_t<decltype(hash)> moved;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            moved.insert(rowOf(it.key()) >= row ? rekey(it.key(), 1) : it.key(), it.value());
        hash.swap(moved);
    };
    shift(
        m_extras, [](quint64 k) { return int(k >> 32); },
        [](quint64 k, int d) { return key(int(k & 0xFFFFFFFFu), int(k >> 32) + d); });
    shift(
        m_markers, [](int k) { return k; }, [](int k, int d) { return k + d; });
    ++m_rows;
    endInsertRows();
}

void StringGridModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows({}, row, row);
    for (auto &column : m_cells)
        column.erase(column.begin() + row);
    QHash<quint64, Extra> extras;
    for (auto it = m_extras.cbegin(); it != m_extras.cend(); ++it) {
        const int r = int(it.key() >> 32), c = int(it.key() & 0xFFFFFFFFu);
        if (r != row)
            extras.insert(key(c, r > row ? r - 1 : r), it.value());
    }
    m_extras.swap(extras);
    QHash<int, int> markers;
    for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
        if (it.key() != row)
            markers.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    m_markers.swap(markers);
    --m_rows;
    endRemoveRows();
}

void StringGridModel::clear()
{
    const int columns = int(m_cells.size());
    beginResetModel();
    m_cells.clear();
    m_cells.resize(size_t(columns));
    m_extras.clear();
    m_markers.clear();
    m_rows = 0;
    m_dirty = false;
    endResetModel();
}

void StringGridModel::clearCells()
{
    for (auto &column : m_cells)
        std::fill(column.begin(), column.end(), QVariant());
    m_extras.clear();
    m_markers.clear();
    const bool headers = !m_headers.isEmpty();
    m_headers.clear();
    m_dirty = true;
    if (!m_grid->filling())
        flush();
    if (headers && !m_cells.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_cells.size()) - 1);
}

void StringGridModel::numberRows()
{
    if (m_cells.empty())
        return;
    auto &first = m_cells[0];
    bool any = false;
    for (int r = 0; r < m_rows; ++r) {
        QVariant &v = first[size_t(r)];
        if (v.typeId() != QMetaType::Int || v.toInt() != r + 1) {
            v = r + 1;
            any = true;
        }
    }
    if (any && !m_grid->filling() && m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, 0));
    else if (any)
        m_dirty = true;
}

void StringGridModel::setHeader(int column, const QVariant &text)
{
    if (column < 0)
        return;
    if (m_headers.size() <= column)
        m_headers.resize(column + 1);
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void StringGridModel::setHeaderAlignment(int column, Qt::Alignment a)
{
    m_headerAlignments.insert(column, int(a));
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment StringGridModel::cellAlignment(int column, int row) const
{
    if (!m_grid->alignment)
        return {};
    const Qt::Alignment a = m_grid->alignment(column, row);
    if (a == Qt::Alignment())
        return {};
    return a & Qt::AlignVertical_Mask ? a : a | Qt::AlignVCenter;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column(), row = index.row();
    const QVariant &v = m_cells[size_t(column)][size_t(row)];
    switch (role) {
    case Qt::DisplayRole: {
        if (const Extra *e = extra(column, row); e && e->html)
            return miniHtmlToPlainText(v.toString());
        if (!isNumber(v))
            return v;
        return m_grid->displayOf(column, row, v);
    }
    case Qt::EditRole:
    case StringGridValueRole:
        return v;
    case Qt::TextAlignmentRole:
        if (const Qt::Alignment a = cellAlignment(column, row); a != Qt::Alignment())
            return int(a);
        return {};
    case Qt::FontRole: {
        const Extra *e = extra(column, row);
        const bool bold = (e && e->bold) || m_grid->isBoldRow(row);
        if (m_grid->cellFont) {
            QFont f = m_grid->font();
            f.setBold(bold);
            m_grid->cellFont(column, row, f);
            return f;
        }
        if (bold) {
            QFont f = m_grid->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    case Qt::CheckStateRole:
        if (const Extra *e = extra(column, row); e && e->check >= 0)
            return e->check;
        return {};
    case Qt::BackgroundRole:
        if (const Extra *e = extra(column, row); e && e->brush.style() != Qt::NoBrush)
            return e->brush;
        return {};
    case StringGridRowMarkerRole:
        return column == 0 && v.isValid() ? QVariant(marker(row)) : QVariant();
    case StringGridHtmlRole:
        if (const Extra *e = extra(column, row); e && e->html)
            return true;
        return {};
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role == Qt::CheckStateRole) {
        const Extra *e = extra(index.column(), index.row());
        if (!e || e->check < 0)
            return false;
        const int state = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        if (e->check == state)
            return true;
        extraOf(index.column(), index.row()).check = state;
        changed(index.column(), index.row());
        if (m_grid->checkBoxChanged)
            m_grid->checkBoxChanged(index.column(), index.row(), state == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole && role != StringGridValueRole)
        return false;
    const Extra *e = extra(index.column(), index.row());
    put(index.column(), index.row(), value, e && e->html);
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                      Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (const Extra *e = extra(index.column(), index.row()); e && e->readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0)
        return {};
    const bool labelled = orientation == Qt::Horizontal && header(section).isValid();
    if (orientation == Qt::Horizontal && section >= columnCount())
        return {};
    if (orientation == Qt::Vertical && section >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return labelled ? header(section) : QVariant(section + 1);
    case Qt::TextAlignmentRole: {
        if (!labelled)
            return int(Qt::AlignVCenter);
        if (const Qt::Alignment a = cellAlignment(section, -1); a != Qt::Alignment())
            return int(a);
        auto it = m_headerAlignments.constFind(section);
        return it == m_headerAlignments.constEnd() ? QVariant() : QVariant(*it);
    }
    default:
        return {};
    }
}

bool StringGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return false;
    if (role == Qt::TextAlignmentRole) {
        setHeaderAlignment(section, Qt::Alignment(value.toInt()));
        return true;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    setHeader(section, value);
    return true;
}

void StringGridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || m_rows < 2)
        return;
    // Keys made once per row and sorted with their rows: the class (number, text, blank, no
    // value), the number, the text folded for the case-blind comparison and the text itself to
    // break ties. The texts are views of the cells' own strings, or of their folded copies
    // where folding changed them.
    struct Key {
        int kind;
        int row;
        double number;
        quint64 head; // the first four units of the folded text, for a quick first comparison
        QStringView folded, text;
    };
    const auto &cells = m_cells[size_t(column)];
    std::vector<Key> keys(static_cast<size_t>(m_rows));
    std::vector<QString> folds;
    folds.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        const QVariant &v = cells[size_t(r)];
        Key &k = keys[size_t(r)];
        k.row = r;
        k.number = 0;
        if (!v.isValid()) {
            k.kind = 3;
            continue;
        }
        if (v.typeId() != QMetaType::QString) {
            const SortKey s = sortKey(v);
            k.kind = s.kind == SortKey::Number ? 0 : 2;
            k.number = s.number;
            if (s.kind == SortKey::Text) {
                // Neither a number nor a text cell: kept as its text.
                folds.push_back(s.text);
                folds.push_back(s.text.toCaseFolded());
                k.kind = 1;
                k.text = folds[folds.size() - 2];
                k.folded = folds.back();
            }
            continue;
        }
        const QString &text = *static_cast<const QString *>(v.constData());
        const QStringView trimmed = QStringView(text).trimmed();
        if (trimmed.isEmpty()) {
            k.kind = 2;
            continue;
        }
        const QChar first = trimmed.front();
        if (first.isDigit() || first == u'-' || first == u'+' || first == u'.') {
            bool ok = false;
            const double n = QLocale::c().toDouble(trimmed, &ok);
            if (ok && std::isfinite(n)) {
                k.kind = 0;
                k.number = n;
                continue;
            }
        }
        k.kind = 1;
        k.text = text;
        QString folded = text.toCaseFolded();
        if (folded.constData() == text.constData()) {
            k.folded = text;
        } else {
            folds.push_back(std::move(folded));
            k.folded = folds.back();
        }
    }
    for (Key &k : keys) {
        k.head = 0;
        if (k.kind != 1)
            continue;
        for (qsizetype i = 0; i < 4; ++i)
            k.head = k.head << 16 | (i < k.folded.size() ? k.folded[i].unicode() : 0u);
    }
    const bool descending = order == Qt::DescendingOrder;
    auto less = [](const Key &a, const Key &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.kind == 0)
            return a.number < b.number;
        if (a.kind == 1) {
            if (a.head != b.head)
                return a.head < b.head;
            const int c = a.folded.compare(b.folded);
            return c != 0 ? c < 0 : a.text.compare(b.text) < 0;
        }
        return false;
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) {
        // Blanks and cells without a value stay at the end, whichever the order.
        if (descending && a.kind < 2 && b.kind < 2)
            return less(b, a);
        return less(a, b);
    });
    std::vector<int> order_(static_cast<size_t>(m_rows));
    for (int i = 0; i < m_rows; ++i)
        order_[size_t(i)] = keys[size_t(i)].row;
    std::vector<int> newRow(static_cast<size_t>(m_rows));
    bool moved = false;
    for (int i = 0; i < m_rows; ++i) {
        newRow[size_t(order_[size_t(i)])] = i;
        moved = moved || order_[size_t(i)] != i;
    }
    if (!moved)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (auto &col : m_cells) {
        std::vector<QVariant> sorted(static_cast<size_t>(m_rows));
        for (int i = 0; i < m_rows; ++i)
            sorted[size_t(i)] = std::move(col[size_t(order_[size_t(i)])]);
        col.swap(sorted);
    }
    if (!m_extras.isEmpty()) {
        QHash<quint64, Extra> extras;
        extras.reserve(m_extras.size());
        for (auto it = m_extras.cbegin(); it != m_extras.cend(); ++it)
            extras.insert(key(int(it.key() & 0xFFFFFFFFu), newRow[size_t(it.key() >> 32)]), it.value());
        m_extras.swap(extras);
    }
    if (!m_markers.isEmpty()) {
        QHash<int, int> markers;
        for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
            markers.insert(newRow[size_t(it.key())], it.value());
        m_markers.swap(markers);
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &i : from)
        to.append(index(newRow[size_t(i.row())], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent), m_model(new StringGridModel(this)), m_delegate(new StringGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    auto *header = new StringGridHeader(this);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
    setWordWrap(false);
    setSortingEnabled(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setMinimumSectionSize(1);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            kv::system::guard("StringGrid.headerClicked", [this](int column) { headerClicked(column); }));
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first, int) {
        if (first == 0 && m_firstColumnWidth > 0)
            setColumnWidth(0, m_firstColumnWidth);
    });
    // Heights fitted to the rows' content are made again when the content or the widths change.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { forgetRowHeights(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { forgetRowHeights(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { forgetRowHeights(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { forgetRowHeights(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { forgetRowHeights(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fittingRows)
            forgetRowHeights();
    });
    setMouseTracking(true);
}

StringGrid::~StringGrid() = default;

int StringGrid::rowCount() const
{
    return m_model->rowCount();
}

int StringGrid::columnCount() const
{
    return m_model->columnCount();
}

void StringGrid::setRowCount(int rows)
{
    m_model->resize(rows, columnCount());
}

void StringGrid::setColumnCount(int columns)
{
    m_model->resize(rowCount(), columns);
}

void StringGrid::insertRow(int row)
{
    m_model->insertRow(row);
}

void StringGrid::removeRow(int row)
{
    m_model->removeRow(row);
}

void StringGrid::setCurrentCell(int row, int column)
{
    setCurrentIndex(m_model->index(row, column));
}

bool StringGrid::reach(int column, int row)
{
    if (row < 0 || column < 0)
        return false;
    if (row >= rowCount() || column >= columnCount())
        m_model->resize(std::max(row + 1, rowCount()), std::max(column + 1, columnCount()));
    return true;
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
    if (reach(column, row))
        m_model->put(column, row, value, false);
}

void StringGrid::setCellHtml(int column, int row, const QString &miniHtml)
{
    if (reach(column, row))
        m_model->put(column, row, miniHtml, true);
}

QVariant StringGrid::cellValue(int column, int row) const
{
    return m_model->value(column, row);
}

QString StringGrid::cellText(int column, int row) const
{
    const QVariant &v = m_model->value(column, row);
    if (!v.isValid())
        return {};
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
    const StringGridModel::Extra *e = m_model->extra(column, row);
    return e && e->html;
}

void StringGrid::setCellBrush(int column, int row, const QBrush &brush)
{
    if (!reach(column, row))
        return;
    if (brush.style() == Qt::NoBrush && !m_model->extra(column, row))
        return;
    m_model->extraOf(column, row).brush = brush;
    m_model->dropExtraIfEmpty(column, row);
    m_model->changed(column, row);
}

Qt::Alignment StringGrid::cellAlignment(int column, int row) const
{
    return Qt::Alignment(m_model->data(m_model->index(row, column), Qt::TextAlignmentRole).toInt());
}

QBrush StringGrid::cellBrush(int column, int row) const
{
    const StringGridModel::Extra *e = m_model->extra(column, row);
    return e ? e->brush : QBrush();
}

void StringGrid::setCellEditable(int column, int row, bool editable)
{
    if (!reach(column, row))
        return;
    if (editable && !m_model->extra(column, row))
        return;
    m_model->extraOf(column, row).readOnly = !editable;
    m_model->dropExtraIfEmpty(column, row);
    m_model->changed(column, row);
}

void StringGrid::setCellCheckBox(int column, int row, bool checked)
{
    if (!reach(column, row))
        return;
    m_model->extraOf(column, row).check = checked ? Qt::Checked : Qt::Unchecked;
    m_model->changed(column, row);
}

bool StringGrid::hasCellCheckBox(int column, int row) const
{
    const StringGridModel::Extra *e = m_model->extra(column, row);
    return e && e->check >= 0;
}

bool StringGrid::cellChecked(int column, int row) const
{
    const StringGridModel::Extra *e = m_model->extra(column, row);
    return e && e->check == Qt::Checked;
}

bool StringGrid::cellEditable(int column, int row) const
{
    return m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable;
}

void StringGrid::setCellBold(int column, int row, bool bold)
{
    if (!reach(column, row))
        return;
    if (!bold && !m_model->extra(column, row))
        return;
    m_model->extraOf(column, row).bold = bold;
    m_model->dropExtraIfEmpty(column, row);
    m_model->changed(column, row);
}

void StringGrid::setRowMarker(int row, int marker)
{
    if (!reach(0, row))
        return;
    m_model->setMarker(row, marker);
    // The rest of the row is drawn anew with or without bold.
    if (!filling())
        viewport()->update();
}

int StringGrid::rowMarker(int row) const
{
    return m_model->marker(row);
}

bool StringGrid::isBoldRow(int row) const
{
    return rowMarker(row) == 1 || (rowBold && rowBold(row));
}

void StringGrid::setHeaders(const QStringList &headers)
{
    if (columnCount() < headers.size())
        setColumnCount(int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        m_model->setHeader(c, headers.at(c));
}

void StringGrid::setHeader(int column, const QString &text)
{
    if (column >= 0 && column < columnCount())
        m_model->setHeader(column, text);
}

QString StringGrid::headerText(int column) const
{
    return m_model->header(column).toString();
}

void StringGrid::setHeaderAlignment(int column, Qt::Alignment shown)
{
    m_model->setHeaderAlignment(column, shown);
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
    m_model->flush();
    if (m_fitPending) {
        m_fitPending = false;
        fitRowHeights();
    }
    setUpdatesEnabled(m_updatesBeforeFill);
}

void StringGrid::clearGrid()
{
    beginFill();
    clearSpans();
    static_cast<StringGridHeader *>(horizontalHeader())->spans.clear();
    m_model->clear();
    clearSortState();
    endFill();
}

void StringGrid::clear()
{
    if (selectionModel())
        selectionModel()->clear();
    m_model->clearCells();
}

void StringGrid::setAutoNumberRows(bool on)
{
    m_autoNumber = on;
    if (on && !filling())
        numberRows();
}

void StringGrid::numberRows()
{
    m_model->numberRows();
}

void StringGrid::sortByColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_model->sort(column, order);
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

std::vector<int> StringGrid::sampleRows(int column) const
{
    // The rows in view (the first page while the grid is out of sight), the rows of bold or
    // mini-HTML cells, which are measured otherwise, and the cells longest as text: numbers by
    // their whole digits and sign, since their decimals come from the column's format.
    constexpr int kLongest = 48;
    const int rows = rowCount();
    std::vector<int> sample;
    if (rows <= 4 * kLongest + 100) {
        sample.resize(size_t(rows));
        std::iota(sample.begin(), sample.end(), 0);
        return sample;
    }
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = std::min(rows - 1, first + std::max(1, viewport()->height() / std::max(1, rowHeight(first))) + 1);
    last = std::min(rows - 1, std::max(last, first + 50));
    for (int r = first; r <= last; ++r)
        sample.push_back(r);
    for (const quint64 k : m_model->extraKeys())
        if (int(k & 0xFFFFFFFFu) == column)
            sample.push_back(int(k >> 32));
    for (auto it = m_model->markers().cbegin(); it != m_model->markers().cend(); ++it)
        sample.push_back(it.key());
    std::vector<std::pair<int, int>> lengths(static_cast<size_t>(rows)); // (length, row)
    for (int r = 0; r < rows; ++r) {
        const QVariant &v = cellValue(column, r);
        int length = 0;
        if (isNumber(v)) {
            const double d = v.toDouble();
            const double a = std::fabs(d);
            length = (a >= 1 && std::isfinite(a) ? int(std::log10(a)) + 1 : 1) + (d < 0 ? 1 : 0) +
                     (isInteger(v) ? 0 : 100); // a fraction is longer than its whole part
        } else if (v.typeId() == QMetaType::QString) {
            length = int(v.toString().size());
        } else if (v.isValid()) {
            length = int(v.toString().size());
        }
        lengths[size_t(r)] = {length, r};
    }
    const auto cut = lengths.begin() + kLongest;
    std::nth_element(lengths.begin(), cut, lengths.end(), std::greater<>());
    for (auto it = lengths.begin(); it != cut; ++it)
        sample.push_back(it->second);
    std::sort(sample.begin(), sample.end());
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    return sample;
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
    QTextDocument doc;
    for (const int r : sampleRows(column)) {
        if (!cellValue(column, r).isValid())
            continue;
        if (columnSpan(r, column) > 1)
            continue; // a merged cell does not size one column
        if (isHtmlCell(column, r)) {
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
        const QString text = cellText(column, r);
        if (text.isEmpty())
            continue;
        const StringGridModel::Extra *e = m_model->extra(column, r);
        const bool bold = (e && e->bold) || isBoldRow(r);
        if (bold) {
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
    m_fitRows = true;
    // Asked during a fill: fitted at its end, once every cell is in, since the end of a fill
    // tells the views of every cell and would leave heights fitted before it to be fitted again.
    if (filling()) {
        m_fitPending = true;
        return;
    }
    // A table of a few thousand rows is fitted at once, unless it holds more mini-HTML cells,
    // a document layout each, than are laid out in a blink; a longer or richer one as its rows
    // come into view, each row once until its cells or the widths change.
    constexpr int kFittedAtOnce = 2000;
    constexpr int kHtmlCellsAtOnce = 500;
    ++m_fitGeneration;
    if (rowCount() <= kFittedAtOnce && m_model->htmlCellCount() <= kHtmlCellsAtOnce)
        fitRows(0, rowCount() - 1);
    else
        fitRowsInView();
}

void StringGrid::forgetRowHeights()
{
    if (!m_fitRows || m_fittingRows)
        return;
    ++m_fitGeneration;
    viewport()->update();
}

void StringGrid::fitRowsInView()
{
    const int rows = rowCount();
    if (!m_fitRows || rows == 0)
        return;
    if (m_rowFitted.size() != size_t(rows))
        m_rowFitted.assign(size_t(rows), 0);
    // Fitting rows changes which rows are in view: again until the rows in view are all fitted.
    for (int pass = 0; pass < 4; ++pass) {
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        if (last < 0) // the rows end above the bottom, or the grid has no height yet
            last = verticalHeader()->length() - verticalHeader()->offset() < viewport()->height()
                       ? rows - 1
                       : std::min(rows - 1, first + 100);
        bool all = true;
        for (int r = first; r <= last && all; ++r)
            all = m_rowFitted[size_t(r)] == m_fitGeneration;
        if (all)
            break;
        fitRows(first, last);
    }
    // The last page too, so that the scroll range reaches the end of the fitted rows.
    int height = 0;
    for (int r = rows - 1; r >= 0 && height < viewport()->height(); --r) {
        fitRows(r, r);
        height += rowHeight(r);
    }
}

void StringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The rows about the target are fitted first, so that the target is where it is put.
    if (m_fitRows && index.isValid() && index.row() < rowCount()) {
        const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->minimumSectionSize()));
        const int around = std::min(page, 200);
        fitRows(std::max(0, index.row() - around), std::min(rowCount() - 1, index.row() + around));
    }
    QTableView::scrollTo(index, hint);
}

void StringGrid::fitRows(int first, int last)
{
    const int columns = columnCount();
    if (first > last || columns == 0)
        return;
    if (m_rowFitted.size() != size_t(rowCount()))
        m_rowFitted.assign(size_t(rowCount()), 0);
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    while (first <= last && m_rowFitted[size_t(first)] == m_fitGeneration)
        ++first;
    if (first > last)
        return;
    m_fittingRows = true;
    // One line of plain text, as the delegate sizes it; only mini-HTML cells and wrapped texts
    // that do not fit on one line are laid out, each distinct one once per width.
    const QFontMetrics fm(font());
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this) + 1;
    const int line = fm.height() + 2 * margin;
    QHash<QString, int> htmlHeights, lineHeights;
    QTextDocument doc;
    for (int r = first; r <= last; ++r) {
        if (m_rowFitted[size_t(r)] == m_fitGeneration)
            continue;
        m_rowFitted[size_t(r)] = m_fitGeneration;
        int height = line;
        for (int c = 0; c < columns; ++c) {
            if (isColumnHidden(c) || columnSpan(r, c) > 1)
                continue;
            if (!cellValue(c, r).isValid())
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
    m_fittingRows = false;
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

void StringGrid::paintEvent(QPaintEvent *event)
{
    if (m_fitRows)
        fitRowsInView();
    QTableView::paintEvent(event);
}

bool StringGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHoverRow(-1);
    return QTableView::viewportEvent(event);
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
    QTableView::enterEvent(event);
    if (mouseEntered)
        mouseEntered();
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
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
    QTableView::mouseMoveEvent(event);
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
