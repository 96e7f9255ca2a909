#include "tablepacket.h"

#include "dataset/dataset.h"

namespace kvtest {

QByteArray packetOf(QList<kv::dataset::FieldDef> fields, const QList<QVariantList> &rows)
{
    kv::dataset::DataSet table;
    table.fieldDefs() = std::move(fields);
    table.createDataSet();
    table.setLogChanges(false);
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    return table.data();
}

} // namespace kvtest
