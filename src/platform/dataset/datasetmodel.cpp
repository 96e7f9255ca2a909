#include "datasetmodel.h"

namespace kv::dataset {

namespace {

int currentViewRow(const DataSet *ds)
{
    return ds && ds->isOpen() ? ds->viewRowOfCurrent() : -1;
}

} // namespace

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel()
{
    // The table outlives many views; it must not call back into this one.
    if (m_ds)
        m_ds->removeObserver(this);
}

void DataSetModel::setDataSet(DataSet *ds)
{
    if (ds == m_ds)
        return;
    // Read before the reset begins: a count may run a filter callback, and what that does (it may
    // destroy the table) must not land inside the reset.
    const bool open = ds && ds->isOpen();
    const int rows = open ? ds->recordCount() : 0;
    const int columns = open ? ds->fieldCount() : 0;
    beginResetModel();
    if (m_ds)
        m_ds->removeObserver(this);
    m_ds = ds;
    if (m_ds)
        m_ds->addObserver(this);
    m_rows = rows;
    m_columns = columns;
    endResetModel();
    emit currentRowChanged(currentViewRow(m_ds));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Views call this while painting: a failing text handler must not take the program down.
    try {
        if (role == Qt::DisplayRole)
            return m_ds->displayTextAt(index.row(), index.column());
        return m_ds->valueAt(index.row(), index.column());
    } catch (const std::exception &e) {
        qWarning("DataSetModel: %s", e.what());
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
        if (!m_ds || !m_ds->isOpen() || section < 0 || section >= m_columns)
            return {};
        return m_ds->field(section).name();
    }
    return QAbstractTableModel::headerData(section, o, role);
}

void DataSetModel::dataSetReset(DataSet &ds)
{
    // Read before the reset begins (see setDataSet); what the read ran may have given this model
    // another table.
    const bool open = ds.isOpen();
    const int rows = open ? ds.recordCount() : 0;
    const int columns = open ? ds.fieldCount() : 0;
    if (m_ds != &ds)
        return;
    beginResetModel();
    m_rows = rows;
    m_columns = columns;
    endResetModel();
    // A slot on the reset may have destroyed the table (we were told, and forgot it).
    if (m_ds != &ds)
        return;
    // A reorder or a reload moves the current record to another row without a scroll.
    emit currentRowChanged(currentViewRow(&ds));
}

void DataSetModel::recordChanged(DataSet &ds, int viewRow)
{
    // A change that also moved rows in or out of view cannot be told as one row.
    if (!ds.isOpen() || ds.recordCount() != m_rows || ds.fieldCount() != m_columns || viewRow < 0 ||
        viewRow >= m_rows) {
        dataSetReset(ds);
        return;
    }
    if (m_columns > 0)
        emit dataChanged(index(viewRow, 0), index(viewRow, m_columns - 1));
}

void DataSetModel::scrolled(DataSet &ds)
{
    emit currentRowChanged(currentViewRow(&ds));
}

void DataSetModel::dataSetDestroyed(DataSet &ds)
{
    if (&ds != m_ds)
        return;
    beginResetModel();
    m_ds = nullptr; // no removeObserver: the table is being destroyed
    m_rows = 0;
    m_columns = 0;
    endResetModel();
    emit currentRowChanged(-1);
}

} // namespace kv::dataset
