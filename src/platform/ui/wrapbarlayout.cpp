/*
 * Keeps the tools on one row while the widths they need fit, and otherwise fills rows from left to
 * right. The height query and the placement start with the same one-row test, so they agree for a
 * given width. Wrapped rows come from one routine that measures and, on request, places; nothing
 * is cached between calls.
 */
#include "ui/wrapbarlayout.h"

#include <QList>
#include <QWidget>

#include <algorithm>

namespace kv::ui {

namespace {

// The least width an item can have without clipping what it shows.
int needwidth(QLayoutItem *item)
{
    // A widget's explicit minimum can lie below its size hint, so the hint is asked for
    // separately. The maximum wins last: minimum 20, hint 60 and maximum 50 give 50.
    int need = item->minimumSize().width();
    if (QWidget *w = item->widget())
        need = std::max(need, w->minimumSizeHint().width());
    return std::min(need, item->maximumSize().width());
}

int itemheight(QLayoutItem *item)
{
    return std::clamp(item->sizeHint().height(), item->minimumSize().height(), item->maximumSize().height());
}

} // namespace

bool WrapBarLayout::fitsonerow(int width) const
{
    const QMargins m = contentsMargins();
    int total = m.left() + m.right(), shown = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->isEmpty())
            continue;
        total += needwidth(item);
        ++shown;
    }
    return total + std::max(0, shown - 1) * spacing() <= width;
}

QSize WrapBarLayout::minimumSize() const
{
    // The box layout's own minimum width spans the whole row and would keep the bar from getting
    // narrow enough to wrap.
    const QMargins m = contentsMargins();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem *item = itemAt(i); !item->isEmpty())
            widest = std::max(widest, needwidth(item));
    return {widest + m.left() + m.right(), QHBoxLayout::minimumSize().height()};
}

int WrapBarLayout::heightForWidth(int width) const
{
    if (fitsonerow(width))
        return QHBoxLayout::sizeHint().height();
    return arrange(QRect(0, 0, width, 0), false);
}

void WrapBarLayout::setGeometry(const QRect &rect)
{
    if (fitsonerow(rect.width())) {
        QHBoxLayout::setGeometry(rect);
        return;
    }
    // Calling QLayout directly records the rectangle but skips the box layout's one-row placement.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapBarLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const int room = std::max(0, rect.width() - m.left() - m.right());
    const int gap = std::max(0, spacing());

    struct Row {
        QList<QLayoutItem *> items;
        int used = 0, height = 0;
    };
    QList<Row> rows(1);
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (item->isEmpty() && !item->spacerItem())
            continue;
        Row *row = &rows.last();
        const int width = item->spacerItem() ? 0 : std::min(needwidth(item), room);
        const int used = row->used + (row->used > 0 && width > 0 ? gap : 0) + width;
        // With room 100 and gap 6, needs of 50 and 40 use 96; a third of 30 would reach 132 and
        // opens a new row.
        if (width > 0 && row->used > 0 && used > room) {
            rows.append(Row{});
            row = &rows.last();
        }
        // Worked out again because row may now be a fresh one, where no gap comes first.
        row->used += (row->used > 0 && width > 0 ? gap : 0) + width;
        row->items.append(item);
        if (width > 0)
            row->height = std::max(row->height, itemheight(item));
    }

    int y = rect.y() + m.top();
    for (const Row &row : rows) {
        if (apply) {
            // What the row leaves over widens its stretching tools up to their widest, then
            // pushes the tools after a spacer to the right end.
            int spare = room - row.used;
            QList<int> widths;
            for (QLayoutItem *item : row.items)
                widths.append(item->spacerItem() ? 0 : std::min(needwidth(item), room));
            for (int i = 0; i < row.items.size() && spare > 0; ++i)
                if (QLayoutItem *item = row.items[i]; !item->spacerItem() && stretch(indexOf(item)) > 0) {
                    // Earlier tools take first: with 50 to spare, a tool 100 wide and at most 120
                    // takes 20 and leaves 30.
                    const int grow = std::min(spare, item->maximumSize().width() - widths[i]);
                    if (grow > 0) {
                        widths[i] += grow;
                        spare -= grow;
                    }
                }
            for (int i = 0; i < row.items.size() && spare > 0; ++i)
                if (row.items[i]->spacerItem()) {
                    widths[i] = spare;
                    spare = 0;
                }
            int x = rect.x() + m.left();
            bool first = true;
            for (int i = 0; i < row.items.size(); ++i) {
                QLayoutItem *item = row.items[i];
                if (item->spacerItem()) {
                    x += widths[i];
                    continue;
                }
                if (!first)
                    x += gap;
                first = false;
                const int h = std::min(itemheight(item), row.height);
                item->setGeometry(QRect(x, y + (row.height - h) / 2, widths[i], h));
                x += widths[i];
            }
        }
        y += row.height + gap;
    }
    // The loop also adds a gap after the last row, which comes off here: margins of 4, two rows of
    // 20 and a gap of 6 give 54.
    return y - gap - rect.y() + m.bottom();
}

} // namespace kv::ui
