/*
 * Encodes a picture as JPEG in memory and passes only complete, non-empty bytes on to saveBytes,
 * so a picture that cannot be encoded never gets as far as the file.
 */
#include "jpegwriter.h"

#include "savefile.h"

#include <QBuffer>
#include <QImageWriter>

namespace kv::exporting {

QByteArray jpegBytes(const QImage &image, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to save.");
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return {};
    }
    return bytes;
}

bool saveJpeg(const QImage &image, const QString &path, QString *error)
{
    // The reason goes into a local string first, because error may be null and the final message
    // wraps it with the path.
    QString why;
    const QByteArray bytes = jpegBytes(image, &why);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot save file \"%1\": %2").arg(path, why);
        return false;
    }
    return saveBytes(path, bytes, error);
}

} // namespace kv::exporting
