#pragma once

// A table kept inside a blob field of another table's current record.

#include "dataset.h"

namespace kv::dataset {

// Writes `source` as a packet into `blob`; a closed source leaves the blob untouched.
// The blob's table must be in edit or insert state.
void saveToBlob(DataSet &source, Field blob);

// Closes `target`, then loads it from the blob when the blob holds at least one byte
// (change log off); an empty blob leaves the target closed.
void loadFromBlob(const Field &blob, DataSet &target);

} // namespace kv::dataset
