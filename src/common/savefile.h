#pragma once

// Writes a file through a temporary one renamed over the target, so that a failed write
// leaves an existing file as it was.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace kv {

// Writes bytes to path; on failure returns false with the reason in *error (when given)
// and the target untouched.
bool saveBytes(const QString &path, const QByteArray &bytes, QString *error);

// For tests: makes the device every save writes through (tables, sheets, pictures), over its
// temporary file, so that a write can be made to fail; an empty function restores the plain
// temporary file.
using SaveDeviceFactory = std::function<std::unique_ptr<QIODevice>(QIODevice &temporaryFile)>;
void setSaveDeviceFactory(SaveDeviceFactory factory);

} // namespace kv
