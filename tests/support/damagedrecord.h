#pragma once

// A one-record file whose blobs hold tables (a DIY corpus file), damaged in one of them, as a
// faulty program, a partly copied file or an edit by hand may leave it.

#include "dataset/dataset.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace kvtest {

// The file with the table in blob left out (field empty), or with that table lacking field; the
// table's other fields and rows are kept.
QByteArray damagedrecord(const QByteArray &file, const QString &blob, const QString &field = {});

// The file with field of the table in blob stored as type instead, each value converted (null
// where it does not convert).
QByteArray retypedrecord(const QByteArray &file, const QString &blob, const QString &field,
                         kv::dataset::FieldType type);

// The file with the table in blob (or, for an empty blob, the record itself) changed in place.
QByteArray changedrecord(const QByteArray &file, const QString &blob,
                         const std::function<void(kv::dataset::DataSet &)> &change);

} // namespace kvtest
