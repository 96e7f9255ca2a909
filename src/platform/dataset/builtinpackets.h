#pragma once

#include "dataset/dataset.h"

namespace kv::dataset {

// The packets built into the program, by number: 90 empty history, 91 empty user
// settings, 92 tips, 93 DIY corpus file record, 94 line layout, 95 DIY working lines.
QByteArray builtinPacket(int number); // raises for an unknown number

// Loads the packet into the table (its fields and rows) and switches the change log off.
void loadBuiltinPacket(int number, DataSet &table);

} // namespace kv::dataset
