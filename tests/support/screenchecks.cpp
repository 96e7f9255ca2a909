/*
 * Finds controls with too little room by comparing what each needs with what it was given, and
 * saves pictures of windows. Both searches walk all descendants, not just direct children, and
 * stop at the first fault, so an empty string means none was found. They read the current
 * geometry, so the page must be shown and laid out first.
 */
#include "screenchecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSize>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace kvtest {

QString squeezedcontrol(const QWidget *page)
{
    for (const QWidget *child : page->findChildren<QWidget *>()) {
        // isVisible() is false while any ancestor is hidden, so a page that was never shown gives
        // an empty result.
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

QString clippedcaption(const QWidget *bar)
{
    // An exact fit passes: 80 pixels of text in 80 is fine, 81 is reported.
    auto clipped = [](const QWidget *w, int reads, int has) {
        return reads > has ? QStringLiteral("%1 reads %2, has %3").arg(w->objectName()).arg(reads).arg(has) : QString();
    };
    for (const QWidget *child : bar->findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        QString found;
        if (auto *b = qobject_cast<const QAbstractButton *>(child); b && !b->text().isEmpty()) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            // The ampersand marks the shortcut letter and takes no width, so "&Open" is measured
            // as "Open"; text() returns a copy, which leaves the button's caption alone.
            found = clipped(b, b->fontMetrics().horizontalAdvance(b->text().remove(u'&')), room.width());
        } else if (auto *c = qobject_cast<const QComboBox *>(child); c && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = true;
            opt.subControls = QStyle::SC_All;
            opt.currentText = c->currentText();
            // The style's edit field leaves out the arrow and frame, so only the room for the text
            // counts.
            const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            found = clipped(c, c->fontMetrics().horizontalAdvance(c->currentText()), room.width());
        }
        if (!found.isEmpty())
            return found;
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
    // Lets pending resize and layout events run before the picture is taken; the second call below
    // settles the restored size for the caller.
    QApplication::processEvents();
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    window->resize(size);
    QApplication::processEvents();
}

} // namespace kvtest
