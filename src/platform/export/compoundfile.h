#pragma once

// A compound file (version 3, 512-byte sectors) holding one stream under the root storage,
// as the Excel 97-2003 workbook format needs it.

#include <QByteArray>
#include <QString>

namespace kv::exporting {

// The stream is padded with zeros to at least 4,096 bytes, so it never goes into the
// mini-stream and the file needs no mini FAT.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

} // namespace kv::exporting
