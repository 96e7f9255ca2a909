#pragma once

// What a person checks first on a laid-out page: every control has the room it asks for.

#include <QSize>
#include <QString>
#include <QWidget>

namespace kvtest {

// The first visible, named control of page smaller than its minimum size hint, described as
// "name is WxH, needs WxH"; empty when every one has room. Controls collapsed to a line are
// skipped: they are not meant to be seen.
QString squeezedcontrol(const QWidget *page);

// The first visible button or drop-down box in bar whose caption (or current item with the box's
// arrow) is wider than its room, described as "name reads W, has W"; empty when all read in full.
QString clippedcaption(const QWidget *bar);

// When KV_SCREENSHOT_DIR names a folder, a picture of the window at a usual size (a narrow test
// window would show its scroll bars instead) as name.png there; the window keeps its own size.
void keepwindowshot(QWidget *window, const QString &name);

} // namespace kvtest
