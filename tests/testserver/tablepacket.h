#pragma once

// One table's data packet, built from its field definitions and rows: how the server's answers
// are made.

#include "dataset/fielddef.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace kvtest {

QByteArray packetOf(QList<kv::dataset::FieldDef> fields, const QList<QVariantList> &rows);

// The packet without its column at index column, rows kept, as a changed or faulty server may
// send it; a packet with fewer columns (or none at all) comes back as it was.
QByteArray packetWithoutColumn(const QByteArray &packet, int column);
// The packet without its field of that name (case-insensitive); one without it comes back as it was.
QByteArray packetWithoutField(const QByteArray &packet, const QString &field);

} // namespace kvtest
