#pragma once

#include "dataset.h"

#include <QAbstractTableModel>

namespace kv::dataset {

// An item model over a table's cursor: one row per visible record in the cursor's order,
// one column per field. Grids bind to it.
class DataSetModel : public QAbstractTableModel, private DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    void dataSetReset(DataSet &) override;
    void recordChanged(DataSet &, int viewRow) override;
    void scrolled(DataSet &) override;
    void dataSetDestroyed(DataSet &) override;

    DataSet *m_ds = nullptr;
    int m_rows = 0, m_columns = 0;
};

} // namespace kv::dataset
