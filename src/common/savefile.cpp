/*
 * Writes a byte array into a QSaveFile, directly or through a device from the installed factory,
 * and replaces the target only at commit.
 */
#include "savefile.h"

#include <QSaveFile>

#include <algorithm>

namespace kv {

namespace {
SaveDeviceFactory &deviceFactory()
{
    static SaveDeviceFactory factory;
    return factory;
}
} // namespace

void setSaveDeviceFactory(SaveDeviceFactory factory)
{
    deviceFactory() = std::move(factory);
}

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    const auto fail = [&](const QString &why) {
        // After this a commit can no longer replace the target.
        f.cancelWriting();
        if (error)
            *error = QStringLiteral("Cannot save file \"%1\": %2").arg(path, why);
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    std::unique_ptr<QIODevice> through;
    if (deviceFactory())
        through = deviceFactory()(f);
    QIODevice &out = through ? *through : static_cast<QIODevice &>(f);
    // In pieces, so that every write a large file needs is checked.
    constexpr qsizetype kPiece = qsizetype(64) << 10;
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        // 102400 bytes go as 65536 and then 36864; an empty array skips the loop and commits an
        // empty file.
        const qsizetype n = std::min(kPiece, bytes.size() - at);
        if (out.write(bytes.constData() + at, n) != n)
            return fail(out.errorString());
    }
    // Destroyed before the commit, so that anything it still writes while closing reaches f.
    through.reset();
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

} // namespace kv
