/*
 * Builds damaged variants of a one-record file. The common path, withtable, loads the file, takes
 * the table's bytes out of a blob of the first record, passes them through a maker function and
 * posts the result back into the same blob. What differs between the public functions is the
 * maker, except that changedrecord can also work on the outer record directly. The work is done on
 * data sets local to the call, and the caller gets new bytes.
 */
#include "damagedrecord.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <optional>
#include <utility>

namespace kvtest {

using kv::dataset::DataSet;

namespace {

// The packet without field, or with it as type when one is given.
QByteArray reshaped(const QByteArray &packet, const QString &field, std::optional<kv::dataset::FieldType> type)
{
    DataSet from;
    from.setData(packet);
    DataSet to;
    // Source column numbers that go into the new table. With columns A, B, C and B left out this
    // is 0, 2, so the values of each row stay lined up with the new definitions.
    QList<int> kept;
    const QList<kv::dataset::FieldDef> defs = std::as_const(from).fieldDefs();
    for (int f = 0; f < defs.size(); ++f) {
        // A match with a type keeps its position, with size 20 for text types and 0 for others; a
        // match without one is skipped here and in kept.
        if (defs[f].name != field)
            to.fieldDefs() << defs[f];
        else if (type)
            to.fieldDefs() << kv::dataset::FieldDef(field, *type, kv::dataset::isTextType(*type) ? 20 : 0);
        else
            continue;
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

QByteArray withtable(const QByteArray &file, const QString &blob,
                     const std::function<QByteArray(const QByteArray &)> &make)
{
    DataSet record;
    record.setData(file);
    record.first();
    const QByteArray table = record.fieldByName(blob).asBytes();
    record.edit();
    record.fieldByName(blob).setBytes(make(table));
    record.post();
    return record.data();
}

} // namespace

QByteArray damagedrecord(const QByteArray &file, const QString &blob, const QString &field)
{
    return withtable(file, blob, [&](const QByteArray &table) {
        // An empty field name stores zero bytes, not a table without columns.
        return field.isEmpty() ? QByteArray() : reshaped(table, field, std::nullopt);
    });
}

QByteArray retypedrecord(const QByteArray &file, const QString &blob, const QString &field, kv::dataset::FieldType type)
{
    return withtable(file, blob, [&](const QByteArray &table) { return reshaped(table, field, type); });
}

QByteArray changedrecord(const QByteArray &file, const QString &blob, const std::function<void(DataSet &)> &change)
{
    // Here change starts on the first row; for a table from a blob it must pick its row itself.
    if (blob.isEmpty()) {
        DataSet record;
        record.setData(file);
        record.first();
        change(record);
        return record.data();
    }
    return withtable(file, blob, [&](const QByteArray &table) {
        DataSet t;
        t.setData(table);
        change(t);
        return t.data();
    });
}

} // namespace kvtest
