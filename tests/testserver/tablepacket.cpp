/*
 * Builds data packets from field definitions and rows, and makes reduced copies of existing ones.
 * Removing a column means unpacking the packet, copying the other values and building it again
 * through packetOf; removal by name first finds the column's index.
 */
#include "tablepacket.h"

#include "dataset/dataset.h"

namespace kvtest {

QByteArray packetOf(QList<kv::dataset::FieldDef> fields, const QList<QVariantList> &rows)
{
    kv::dataset::DataSet table;
    // The definitions must be in place before createDataSet(), and each row must then hold its
    // values in the same order.
    table.fieldDefs() = std::move(fields);
    table.createDataSet();
    table.setLogChanges(false);
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    return table.data();
}

QByteArray packetWithoutColumn(const QByteArray &packet, int at)
{
    if (packet.isEmpty())
        return packet;
    kv::dataset::DataSet table;
    table.setData(packet);
    QList<kv::dataset::FieldDef> fields = std::as_const(table).fieldDefs();
    if (at < 0 || at >= fields.size())
        return packet;
    QList<QVariantList> rows;
    for (int r = 0; r < table.recordCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < fields.size(); ++f)
            if (f != at)
                row << table.valueAt(r, f);
        rows << row;
    }
    fields.removeAt(at);
    return packetOf(std::move(fields), rows);
}

QByteArray packetWithoutField(const QByteArray &packet, const QString &field)
{
    if (packet.isEmpty())
        return packet;
    kv::dataset::DataSet table;
    table.setData(packet);
    const QStringList names = table.fieldNames();
    // Only the first field whose name matches is removed.
    for (int at = 0; at < names.size(); ++at)
        if (names[at].compare(field, Qt::CaseInsensitive) == 0)
            return packetWithoutColumn(packet, at);
    return packet;
}

} // namespace kvtest
