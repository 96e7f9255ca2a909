#include "fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace kv::ui {

void registerLayoutFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Only the regular face: the bold face of that package draws its strokes hardly heavier than
    // the regular one, so bold text (the grids' bold cells) would not stand out; without it the
    // font engine emboldens the regular face.
    const QString file = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(file))
        QFontDatabase::addApplicationFont(file);
}

} // namespace kv::ui
