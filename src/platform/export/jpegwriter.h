#pragma once

// Pictures as JPEG at the quality the program saves them with; the other settings are the
// image library's defaults.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kv::exporting {

constexpr int kJpegQuality = 80;

// The JPEG bytes, or empty with the reason in *error.
QByteArray jpegBytes(const QImage &image, QString *error);
bool saveJpeg(const QImage &image, const QString &path, QString *error);

} // namespace kv::exporting
