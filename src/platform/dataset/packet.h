#pragma once

// The binary data packet: header, column descriptors, packet properties, rows.
// docs/data-packet.md describes the layout and the choices made where it is open.

#include "tablestore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <memory>

namespace kv::dataset {

inline constexpr quint8 kPacketSignature[4] = {0x96, 0x19, 0xE0, 0xBD};
inline constexpr int kPacketHeaderSize = 24;

// Type words of a column descriptor or property.
inline constexpr quint16 kTypeSigned = 1, kTypeUnsigned = 2, kTypeBoolean = 3, kTypeFloat = 4, kTypeDateTime = 8,
                         kTypeString = 9, kTypeWideString = 10, kTypeBytes = 11;
inline constexpr quint16 kTypeVarying = 0x40, kTypeArray = 0x80, kTypeProviderFlags = 0x8000;

// Column attribute bits.
inline constexpr quint16 kAttrReadOnly = 2, kAttrRequired = 4;

// Field flag codes (two bits per column, the first column in the low bits of a flag byte).
inline constexpr quint8 kFlagValue = 0, kFlagNull = 1;

// What a packet may make the reader hold in memory: a null cell takes two bits of a packet but
// a whole value slot of a table, so a packet of null rows could otherwise ask for fifty times
// its size and more. A packet whose rows would need more is refused before anything is sized.
inline constexpr std::size_t kLoadExpansion = 40;
inline constexpr std::size_t kLoadAllowance = std::size_t(1) << 20;
inline constexpr std::size_t loadMemoryLimit(std::size_t packetBytes)
{
    return kLoadExpansion * packetBytes + kLoadAllowance;
}

// Reads a packet into new table storage; raises DataSetError naming what is wrong.
// Every length and count is checked against the bytes that remain before it is used.
std::shared_ptr<TableStore> readPacket(QByteArrayView bytes);
// The same; where text makes up most of the packet, the table keeps the packet and its text
// values stay where they lie in it instead of being copied (a large load is mostly text).
std::shared_ptr<TableStore> readPacket(const QByteArray &packet);

// Writes the live rows in natural order, every row with status 0.
QByteArray writePacket(const TableStore &store);

// Column descriptor helpers shared with the text form.
quint16 packetTypeWord(const FieldDef &def);
quint16 packetFieldLength(const FieldDef &def);

} // namespace kv::dataset
