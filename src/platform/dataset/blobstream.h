#pragma once

#include "field.h"

#include <QIODevice>
#include <memory>

namespace kv::dataset {

// A stream over one blob or memo field of the current record. A write stream replaces
// the field's value with what was written when it is closed or destroyed.
std::unique_ptr<QIODevice> createBlobStream(Field field, QIODevice::OpenMode mode);

} // namespace kv::dataset
