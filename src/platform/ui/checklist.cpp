#include "checklist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace kv::ui {

// Reports a change of its checked state to its list, whichever way the state was set:
// the model's setData of a click and setCheckState both end here.
class CheckItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;

    void setData(int role, const QVariant &value) override
    {
        if (role != Qt::CheckStateRole) {
            QListWidgetItem::setData(role, value);
            return;
        }
        const bool before = checkState() == Qt::Checked;
        QListWidgetItem::setData(role, value);
        const bool after = checkState() == Qt::Checked;
        if (before != after)
            if (auto *list = qobject_cast<CheckList *>(listWidget()))
                list->notifyCheckChanged(this, after);
    }
};

namespace {

// The picture goes right of the text, every item is ItemHeight high, and the whole item
// is the check area.
class CheckItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // No width of its own: an item is as wide as the list, and a long caption wraps
        // instead of pushing the picture out of sight.
        return QSize(0, CheckList::ItemHeight);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
        option->decorationSize = QSize(CheckList::IconSize, CheckList::IconSize);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Qt::ItemFlags flags = model->flags(index);
        if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            if (event->type() != QEvent::MouseButtonRelease)
                return true; // only the release toggles
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

CheckList::CheckList(QWidget *parent) : QListWidget(parent)
{
    setIconSize(QSize(IconSize, IconSize));
    setSpacing(0);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(true);
    setItemDelegate(new CheckItemDelegate(this));
}

QListWidgetItem *CheckList::addCheckItem(const QString &caption, const QIcon &icon, int tag, bool checked, bool enabled)
{
    // Dressed before it joins the list, so that its first state is no change.
    auto *item = new CheckItem(icon, caption);
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
    if (enabled)
        flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, tag);
    addItem(item);
    return item;
}

int CheckList::itemTag(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool CheckList::isChecked(const QListWidgetItem *item)
{
    return item && item->checkState() == Qt::Checked;
}

void CheckList::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void CheckList::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        doItemsLayout();
    }
}

} // namespace kv::ui
