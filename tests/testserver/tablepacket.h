#pragma once

// One table's data packet, built from its field definitions and rows: how the server's answers
// are made.

#include "dataset/fielddef.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

namespace kvtest {

QByteArray packetOf(QList<kv::dataset::FieldDef> fields, const QList<QVariantList> &rows);

} // namespace kvtest
