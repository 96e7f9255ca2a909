#include "screenchecks.h"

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

} // namespace kvtest
