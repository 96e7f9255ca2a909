#include "damagedrecord.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <utility>

namespace kvtest {

using kv::dataset::DataSet;

namespace {

QByteArray withoutfield(const QByteArray &packet, const QString &field)
{
    DataSet from;
    from.setData(packet);
    DataSet to;
    QList<int> kept;
    const QList<kv::dataset::FieldDef> defs = std::as_const(from).fieldDefs();
    for (int f = 0; f < defs.size(); ++f)
        if (defs[f].name != field) {
            to.fieldDefs() << defs[f];
            kept << f;
        }
    to.createDataSet();
    for (int r = 0; r < from.recordCount(); ++r) {
        QVariantList row;
        for (int f : std::as_const(kept))
            row << from.valueAt(r, f);
        to.appendRecord(row);
    }
    return to.data();
}

} // namespace

QByteArray damagedrecord(const QByteArray &file, const QString &blob, const QString &field)
{
    DataSet record;
    record.setData(file);
    record.first();
    const QByteArray table = record.fieldByName(blob).asBytes();
    record.edit();
    record.fieldByName(blob).setBytes(field.isEmpty() ? QByteArray() : withoutfield(table, field));
    record.post();
    return record.data();
}

} // namespace kvtest
