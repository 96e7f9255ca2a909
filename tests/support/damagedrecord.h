#pragma once

// A one-record file whose blobs hold tables (a DIY corpus file), damaged in one of them, as a
// faulty program or a partly copied file may leave it.

#include <QByteArray>
#include <QString>

namespace kvtest {

// The file with the table in blob left out (field empty), or with that table lacking field; the
// table's other fields and rows are kept.
QByteArray damagedrecord(const QByteArray &file, const QString &blob, const QString &field = {});

} // namespace kvtest
