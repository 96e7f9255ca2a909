#pragma once

// The grid of every result table that is filled cell by cell: typed cells whose display is
// made by a format hook, rows sorted by value, automatic row numbers, columns fitted to their
// content, merged cells, bold rows, word wrap and mini-HTML cells with anchors.

#include "ui/stringgridroles.h"

#include <QColor>
#include <QItemSelection>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

namespace kv::ui {

// A number written by a format pattern: literal text with "%%" for a per-cent sign and specs
// "%d" (whole number), "%.Nn" (thousands separators, N decimals, 2 without a precision),
// "%.Nf" (N decimals, 2 without a precision), "%g" (shortest) and "%.Ne". A pattern without a
// spec is returned as it is. The separators are the same on every machine.
QString formatNumber(const QString &pattern, double value);

class StringGrid;

// The lines a cell draws along its edges, in one colour; no edges: none drawn.
struct StringGridBorder {
    Qt::Edges edges;
    QColor colour;
};

class StringGridModel;

class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StringGridDelegate(StringGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The looks of the row under the mouse and of the current cell.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintHtml(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    StringGrid *m_grid;
};

// A table view over a cell table of its own: the cells of a column kept side by side as typed
// values, the extras (brushes, bold, mini-HTML, read-only) beside them only where set.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    // ---- shape, as a table widget has it
    int rowCount() const;
    int columnCount() const;
    void setRowCount(int rows);
    void setColumnCount(int columns);
    void insertRow(int row);
    void removeRow(int row);
    void setCurrentCell(int row, int column);
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }

    // ---- cells, addressed (column, row)
    // Integers stay integers (int, qint64), scores doubles, anything else is kept as text.
    void setCell(int column, int row, const QVariant &value);
    void setCellText(int column, int row, const QString &text) { setCell(column, row, text); }
    // A mini-HTML cell: drawn by the mini-HTML renderer, its anchors reported by anchorClicked.
    void setCellHtml(int column, int row, const QString &miniHtml);
    QVariant cellValue(int column, int row) const;
    // The text as shown: numbers through the float-format hook.
    QString cellText(int column, int row) const;
    bool isHtmlCell(int column, int row) const;
    // The alignment a cell is drawn with (the hook's), none when the hook gives none.
    Qt::Alignment cellAlignment(int column, int row) const;
    void setCellBrush(int column, int row, const QBrush &brush);
    QBrush cellBrush(int column, int row) const;
    // Cells can be edited (when the edit triggers allow) unless turned off here.
    void setCellEditable(int column, int row, bool editable);
    bool cellEditable(int column, int row) const;
    void setCellBold(int column, int row, bool bold);
    // A check box in a cell; clicking it changes the state and runs checkBoxChanged.
    void setCellCheckBox(int column, int row, bool checked);
    bool hasCellCheckBox(int column, int row) const;
    bool cellChecked(int column, int row) const;
    // Marker 1 draws the row in bold; the marker moves with its row when rows are sorted.
    void setRowMarker(int row, int marker);
    int rowMarker(int row) const;
    // Marker 1, or the rowBold hook says so.
    bool isBoldRow(int row) const;
    void setHeaders(const QStringList &headers);
    void setHorizontalHeaderLabels(const QStringList &headers) { setHeaders(headers); }
    void setHeader(int column, const QString &text);
    // Empty for a column without a header of its own.
    QString headerText(int column) const;
    // Used when the alignment hook gives none for the header.
    void setHeaderAlignment(int column, Qt::Alignment shown);
    // One header drawn over count columns from column on (count 1 ends it).
    void setHeaderSpan(int column, int count);
    // Shows the listed columns from the left in that order and the others after them in their
    // own; an empty list shows every column in its own place. Cells keep their columns.
    void setColumnOrder(const QList<int> &first);

    // The pattern numbers are shown with when the hook gives none (formatNumber).
    void setDefaultFloatFormat(const QString &pattern);
    QString defaultFloatFormat() const { return m_floatFormat; }
    // The text of a number cell, as the hook and the default make it.
    QString displayOf(int column, int row, const QVariant &value) const;

    // ---- filling: repaint is suspended from the first begin to the last end; the last end
    // numbers the rows when row numbering is on.
    void beginFill();
    void endFill();
    bool filling() const { return m_fillDepth > 0; }
    // Empties cells and headers; keeps the rows' and columns' count, spans and sort state.
    void clear();
    // Empties cells, spans and sort state; keeps the columns' count and the hooks.
    void clearGrid();

    // Selected cells drawn as selected; off while the grid is pictured, the selection then set
    // aside (the selection is empty) and put back when it is turned on again.
    void setShowSelection(bool on);
    bool showSelection() const { return m_showSelection; }

    // ---- row numbers: column 0 of row r holds r + 1 after every fill and sort
    void setAutoNumberRows(bool on);
    bool autoNumberRows() const { return m_autoNumber; }
    void numberRows();

    // ---- sorting by value
    void sortByColumn(int column, Qt::SortOrder order);
    // A header click sorts by its column (the same column again turns the order) while this is
    // on and canSort allows; off at start.
    void setHeaderClickSorts(bool on) { m_headerClickSorts = on; }
    bool headerClickSorts() const { return m_headerClickSorts; }
    void setSortIndicatorShown(bool on);
    bool sortIndicatorShown() const;
    // Forgets the sort column: no indicator until the next sort.
    void clearSortState();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // ---- widths: down to 1 px; 0 hides the column, and a hidden column reads as 0
    void setShownColumnWidth(int column, int width);
    int shownColumnWidth(int column) const;
    // The width of the widest cell of the column, its header included.
    int contentWidth(int column) const;
    void fitColumn(int column);
    // Fitted, but never narrower than it is.
    void growColumn(int column);
    // Widens the last shown column so that the columns fill the grid's width.
    void fillWidth();
    // Row heights to their (wrapped or mini-HTML) content: at once, or for a long table or one
    // of many mini-HTML cells as its rows come into view; asked during a fill, at its end.
    void fitRowHeights();

    // ---- hooks, (column, row) as the cells
    // The format pattern (or plain text) of a number cell; empty keeps the default.
    std::function<QString(int column, int row, double value)> floatFormat;
    std::function<bool(int column)> canSort;
    // Empty alignment: the cell's own. Row -1 is the header.
    std::function<Qt::Alignment(int column, int row)> alignment;
    // Lines drawn over a cell's edges.
    std::function<StringGridBorder(int column, int row)> cellBorder;
    // Run when the mouse comes over the grid.
    std::function<void()> mouseEntered;
    std::function<void(int column, int row, const QString &href)> anchorClicked;
    // Rows drawn in bold besides those of marker 1.
    std::function<bool(int row)> rowBold;
    // A data cell's font, from the cell's own (bold or not).
    std::function<void(int column, int row, QFont &font)> cellFont;
    // A check box's state changed by the user.
    std::function<void(int column, int row, bool checked)> checkBoxChanged;
    // The part of a mini-HTML cell that is drawn and measured; empty hook: all of it. The cell's
    // text for copy and export stays whole.
    std::function<QString(int column, int row, const QString &miniHtml)> displayText;
    // The mini-HTML a cell draws.
    QString shownHtml(int column, int row) const;

    // The anchor of a mini-HTML cell under a point of the viewport, empty when none.
    QString anchorAt(const QPoint &viewportPos) const;

    // ---- looks; an invalid colour draws the cells as any other
    // The row under the mouse: in `normal`, or in `selected` while it is selected. Cells with a
    // brush of their own keep it.
    void setHoverColours(const QColor &normal, const QColor &selected);
    int hoverRow() const { return m_hoverRow; }
    // The current cell of a selection: shaded from `top` to `bottom`, its text in bold.
    void setActiveCellColours(const QColor &top, const QColor &bottom);
    // The width column 0, the numbering column, takes whenever it is made; 0: the default.
    void setFirstColumnWidth(int width);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

public:
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class StringGridModel;
    // Grows the table to hold the cell; false for a negative position.
    bool reach(int column, int row);
    void headerClicked(int column);
    // Word-wrapped and mini-HTML rows get their heights when they come into view.
    void fitRowsInView();
    void fitRows(int first, int last);
    // The rows whose cells measure a column.
    std::vector<int> sampleRows(int column) const;
    void forgetRowHeights();
    void showSortIndicator();

    friend class StringGridDelegate;
    void setHoverRow(int row);
    QColor m_hoverNormal, m_hoverSelected, m_activeTop, m_activeBottom;
    int m_hoverRow = -1;
    int m_firstColumnWidth = 0;
    QString m_floatFormat = QStringLiteral("%g");
    StringGridModel *m_model;
    bool m_fitRows = false;
    bool m_fittingRows = false;
    bool m_fitPending = false; // asked during the fill, fitted at its end
    // The generation each row was last fitted in; a change of cells or widths starts a new one.
    std::vector<unsigned> m_rowFitted;
    unsigned m_fitGeneration = 1;
    int m_fillDepth = 0;
    bool m_updatesBeforeFill = true;
    bool m_autoNumber = false;
    bool m_indicatorShown = false;
    bool m_headerClickSorts = false;
    bool m_overAnchor = false;
    bool m_showSelection = true;
    QItemSelection m_selectionSetAside;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    StringGridDelegate *m_delegate;
};

// Suspends a grid's repaint for a scope.
class StringGridFill {
public:
    explicit StringGridFill(StringGrid *grid) : m_grid(grid) { m_grid->beginFill(); }
    ~StringGridFill() { m_grid->endFill(); }
    StringGridFill(const StringGridFill &) = delete;
    StringGridFill &operator=(const StringGridFill &) = delete;

private:
    StringGrid *m_grid;
};

} // namespace kv::ui
