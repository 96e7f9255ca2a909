#pragma once

// A readable text form of a packet, for inspecting files and writing packets by hand.
// docs/packet-text.md describes it. Text -> packet -> text gives the same text, and
// packet -> text -> packet the same bytes.

#include <QByteArray>
#include <QString>

namespace kv::dataset {

QString packetToText(const QByteArray &packet); // raises DataSetError on a damaged packet
QByteArray textToPacket(const QString &text);   // raises DataSetError naming the line

} // namespace kv::dataset
