#pragma once

#include <QFont>

namespace kv::ui {

// A font by family and height in pixels, the way the layouts give their fonts.
inline QFont pixelFont(const QString &family, int pixelHeight)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    return f;
}

// The layouts' own face.
inline QFont tahoma(int pixelHeight)
{
    return pixelFont(QStringLiteral("Tahoma"), pixelHeight);
}

// Makes the Tahoma-compatible face that Debian ships with Wine's fonts known to the program;
// the layouts were drawn against Tahoma's metrics. Without it, the usual substitute serves.
void registerLayoutFonts();

} // namespace kv::ui
