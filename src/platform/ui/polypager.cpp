/*
 * Pairs the rows of a list with the pages of a stack by index. The list's current row is the only
 * record of the active item: clicks and setActiveIndex both change it, and onCurrentRowChanged
 * then switches the stack and announces the change. addItem must therefore append one row and one
 * page together.
 */
#include "polypager.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace kv::ui {

namespace {

// Every list item is the pager's item height whatever its text measures.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const PolyPager *pager, QObject *parent) : QStyledItemDelegate(parent), m_pager(pager) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // No width of its own: an item is as wide as the list, and a long caption wraps
        // instead of pushing the picture out of sight.
        return QSize(0, m_pager->itemHeight());
    }

private:
    // Asked on each size hint rather than copied, so a new item height counts from the next
    // layout.
    const PolyPager *m_pager;
};

} // namespace

PolyPager::PolyPager(QWidget *parent) : QWidget(parent)
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setIconSize(QSize(IconSize, IconSize));
    m_list->setSpacing(0);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(true);
    // The view does not take ownership of a delegate, so the list is made its parent.
    m_list->setItemDelegate(new FixedHeightDelegate(this, m_list));
    m_list->setFixedWidth(m_listWidth);

    m_stack = new QStackedWidget(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(m_stack, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, &PolyPager::onCurrentRowChanged);
}

QWidget *PolyPager::addItem(const QString &caption, const QIcon &icon, int tag)
{
    // Selecting the first row below runs onCurrentRowChanged at once; the flag keeps changed()
    // from being emitted for it.
    QScopedValueRollback guard(m_adding, true);
    auto *item = new QListWidgetItem(icon, caption);
    item->setData(Qt::UserRole, tag);
    m_list->addItem(item);

    auto *page = new QWidget;
    // The page must be in the stack before the row is selected, as onCurrentRowChanged ignores
    // rows the stack does not have yet.
    m_stack->addWidget(page);
    if (m_list->currentRow() < 0)
        m_list->setCurrentRow(0);
    return page;
}

int PolyPager::itemCount() const
{
    return m_list->count();
}

QWidget *PolyPager::page(int index) const
{
    // Limited by the list's count, not the stack's, since the stack may hold a widget that belongs
    // to no item.
    return index < m_list->count() ? m_stack->widget(index) : nullptr;
}

int PolyPager::indexOfPage(const QWidget *page) const
{
    return m_stack->indexOf(const_cast<QWidget *>(page));
}

QString PolyPager::itemCaption(int index) const
{
    const QListWidgetItem *item = m_list->item(index);
    return item ? item->text() : QString();
}

int PolyPager::itemTag(int index) const
{
    const QListWidgetItem *item = m_list->item(index);
    // 0 stands both for a missing item and for an item added without a tag.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int PolyPager::activeIndex() const
{
    return m_list->currentRow();
}

void PolyPager::setActiveIndex(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    // Selecting the row that is already current emits nothing, so changed() is not repeated.
    m_list->setCurrentRow(index);
}

void PolyPager::setListWidth(int width)
{
    m_listWidth = qMax(0, width);
    m_list->setFixedWidth(m_listWidth);
    m_list->setVisible(m_listWidth > 0);
}

void PolyPager::setItemHeight(int height)
{
    m_itemHeight = qMax(1, height);
    m_list->doItemsLayout(); // items already listed take the new height too
}

void PolyPager::beginUpdate()
{
    // Only the outermost call switches painting off: two begins take the depth to 2, and painting
    // resumes when the second end brings it back to 0.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void PolyPager::endUpdate()
{
    // An end without a begin is ignored, which keeps the depth from going negative.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        updateGeometry();
    }
}

void PolyPager::onCurrentRowChanged(int row)
{
    if (row >= 0 && row < m_stack->count())
        m_stack->setCurrentIndex(row);
    // Emitted after the stack has switched, so a receiver already finds the new page shown.
    if (!m_adding)
        emit changed(row);
}

} // namespace kv::ui
