#pragma once

#include <QObject>

namespace kv::dataset {

class DataSet;

// Binds one table to the controls that show it; a control follows whatever table
// its data source names.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(const QString &name, DataSet *ds = nullptr, QObject *parent = nullptr)
        : QObject(parent), m_ds(ds)
    {
        setObjectName(name);
    }
    DataSet *dataSet() const { return m_ds; }
    void setDataSet(DataSet *ds)
    {
        if (ds == m_ds)
            return;
        m_ds = ds;
        emit dataSetChanged();
    }

signals:
    void dataSetChanged();

private:
    DataSet *m_ds;
};

} // namespace kv::dataset
