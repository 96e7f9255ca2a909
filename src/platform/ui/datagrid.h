#pragma once

// A grid bound to a table through the table's item model, with the cell events of a
// data-aware grid: fixed columns that name their fields, a check-box column that writes its
// field, columns filled from a mini-HTML template, and hooks for each cell's alignment,
// colour, border, balloon and display text. The grid follows the table's cursor and moves it.

#include <QAbstractProxyModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

namespace kv::dataset {
class DataSet;
class DataSetModel;
} // namespace kv::dataset

namespace kv::ui {

// The part of text that fits in width pixels, cut with the mark: at its start when keepEnd
// (right-aligned cells keep the end next to what follows), else at its end. The cut moves to a
// blank close by rather than split a word. A text that fits is returned whole; a width too
// small for the mark gives nothing.
QString fitTextToWidth(const QString &text, const QFontMetrics &fm, int width, bool keepEnd, const QString &mark);

struct DataGridColumn {
    QString name;      // the column's own name
    QString fieldName; // the bound field; empty for a column filled from its template
    QString header;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 64;
    bool checkBox = false; // shows the field as a check box: 1 checked, 0 not
    bool picture = false;  // shows the field's bytes as a picture, fitted into the cell
    QColor borderColor{};  // a border drawn inside each cell; none when invalid
    int borderWidth = 0;
};

struct DataGridCellLook {
    QColor background; // invalid: bands, hover and selection as usual
    QColor foreground; // invalid: the palette's text colour
    bool bold = false;
    QPoint offset; // where the content starts inside the cell
};

struct DataGridBorder {
    QColor color; // invalid: the column's own border
    int width = 0;
};

// The grid's columns over a table model: row r is the table's view row r.
class DataGridModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setColumns(const QList<DataGridColumn> &columns);
    const QList<DataGridColumn> &columns() const { return m_columns; }
    void setColumnTemplate(int column, const QString &miniHtml);
    QString columnTemplate(int column) const { return m_templates.value(column); }

    void setSourceModel(QAbstractItemModel *source) override;
    kv::dataset::DataSet *dataSet() const;
    // Field index of a column in the current table, -1 when unbound or missing.
    int fieldIndex(int column) const;
    // The cell's text before the display hook: the field's text, or the filled template.
    QString rawText(int row, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    std::function<QString(int column, int row, const QString &text)> displayText;
    // What a column template's data tag gets from its field's text; unset: the text as it is.
    std::function<QString(const QString &fieldName, const QString &text)> templateValue;
    std::function<Qt::Alignment(int column, int row)> alignment;
    std::function<bool(int column, int row, QString &title, QString &text)> cellBalloon;
    std::function<bool(int column, int row)> canEditCell;
    std::function<void(int column, int row, bool checked)> checkBoxChanged;
    bool balloonsEnabled = true;

private:
    void resolveFields();
    void sourceReset();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QList<DataGridColumn> m_columns;
    QHash<int, QString> m_templates;
    QList<int> m_fieldIndexes;
    mutable QHash<QString, int> m_templateFields;  // lower-case name -> field index
    mutable QHash<QByteArray, QPixmap> m_pictures; // decoded pictures by their bytes
    QList<QMetaObject::Connection> m_sourceConnections;
};

class DataGrid;

// Draws the cells: bands, marks, hover and selection; text cut with the grid's mark where it
// does not fit; mini-HTML cells in html mode; check boxes; borders.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DataGridDelegate(DataGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Heights of mini-HTML cells by text, for the width they were measured at.
    void clearCache();

private:
    int htmlHeight(const QString &text, int width, const QFont &font) const;

    DataGrid *m_grid;
    mutable QHash<QString, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable QFont m_heightsFont;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    DataGridModel *gridModel() const { return m_model; }
    void setColumns(const QList<DataGridColumn> &columns);
    // Binds the grid to a table's model; its cursor and the grid's current row follow each other.
    void setSourceModel(kv::dataset::DataSetModel *model);
    kv::dataset::DataSet *dataSet() const { return m_model->dataSet(); }

    // Cells of template columns are drawn as mini-HTML while html mode is on, else as text.
    void setHtmlMode(bool on);
    bool htmlMode() const { return m_htmlMode; }
    // The mark put where a text had to be cut to fit its cell: at its start in right-aligned
    // cells, at its end in the others.
    void setCutMark(const QString &mark) { m_cutMark = mark; }
    QString cutMark() const { return m_cutMark; }
    void setShowSelection(bool on);
    bool showSelection() const { return m_showSelection; }
    void setBalloonsEnabled(bool on) { m_model->balloonsEnabled = on; }
    bool balloonsEnabled() const { return m_model->balloonsEnabled; }
    void setSelectionColor(const QColor &c) { m_selectionColor = c; }
    QColor selectionColor() const { return m_selectionColor; }
    void setHoverColor(const QColor &c) { m_hoverColor = c; }
    QColor hoverColor() const { return m_hoverColor; }

    // A width of 0 hides the column; the width of a hidden column reads as 0.
    void setShownColumnWidth(int column, int width);
    int shownColumnWidth(int column) const;
    // Fits one column to its widest cell (every row is measured).
    void fitColumn(int column);
    // Fits the rows' heights to their cells. Rows of one line take one height at once; rows
    // with mini-HTML cells are measured as they come into view (an estimate stands for the
    // others until then), so that a long table is laid out in the time of one screenful.
    void fitRowHeights();
    bool rowHeightFitted(int row) const;
    int hoverRow() const { return m_hoverRow; }

    std::function<DataGridCellLook(int column, int row)> cellLook;
    std::function<DataGridBorder(int column, int row)> cellBorder;
    std::function<void()> painted;
    std::function<void()> mouseEntered;
    std::function<void()> doubleClicked;
    // False: the wheel event is taken and nothing scrolls.
    std::function<bool()> wheelAllowed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void followCursor(int row);
    void cursorToRow(const QModelIndex &current);
    bool rowsAreSingleLine() const;
    void fitVisibleRows();
    void fitVisibleRowsLater();

    DataGridModel *m_model;
    DataGridDelegate *m_delegate;
    kv::dataset::DataSetModel *m_source = nullptr;
    QMetaObject::Connection m_cursorConnection;
    bool m_htmlMode = false;
    bool m_showSelection = true;
    bool m_syncing = false;
    QString m_cutMark;
    QColor m_selectionColor = QColor(0x80, 0xDF, 0xFF);
    QColor m_hoverColor = QColor(0xE6, 0xF2, 0xFF);
    int m_hoverRow = -1;
    bool m_measureRowsInView = false; // rows are fitted as they come into view
    std::vector<char> m_rowFitted;    // by row, while rows are fitted as they come into view
    bool m_fitPending = false;
};

} // namespace kv::ui
