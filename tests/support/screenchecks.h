#pragma once

// What a person checks first on a laid-out page: every control has the room it asks for.

#include <QSize>
#include <QString>
#include <QWidget>

namespace kvtest {

// The first visible, named control of page smaller than its minimum size hint, described as
// "name is WxH, needs WxH"; empty when every one has room. Controls collapsed to a line are
// skipped: they are not meant to be seen.
inline QString squeezedcontrol(const QWidget *page)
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
