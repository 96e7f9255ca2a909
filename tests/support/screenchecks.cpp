#include "screenchecks.h"

#include <QApplication>
#include <QDir>
#include <QSize>

namespace kvtest {

QString squeezedcontrol(const QWidget *page)
{
    for (const QWidget *child : page->findChildren<QWidget *>()) {
        if (!child->isVisible() || child->width() <= 1 || child->objectName().isEmpty())
            continue;
        const QSize need = child->minimumSizeHint();
        if (child->width() < need.width() || child->height() < need.height())
            return QStringLiteral("%1 is %2x%3, needs %4x%5")
                .arg(child->objectName())
                .arg(child->width())
                .arg(child->height())
                .arg(need.width())
                .arg(need.height());
    }
    return {};
}

void keepwindowshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    const QSize size = window->size();
    window->resize(1280, 800);
    QApplication::processEvents();
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    window->resize(size);
    QApplication::processEvents();
}

} // namespace kvtest
