/*
 * Keeps category headers and items as rows of a single QListWidget and tells them apart by a flag
 * stored in each header row. Callers count items only, so itemAt and indexOfItem walk the rows to
 * translate between an item index and a row, and nothing caches the result. Changes in the list
 * reach the outside through two handlers in the constructor, which compare the new state with the
 * last one told and pass on only real differences. An index holds until an insertion above it or
 * clearItems shifts the items.
 */
#include "smoothlistbox.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

enum Role {
    TagRole = Qt::UserRole,
    CategoryRole,
    HeaderRole,
    IconLeftRole,
    LastCheckRole, // the check state last told, to tell a click from other changes
};

class SmoothItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model first, so the icon side has to be set after
    // it. Header rows keep the style's default.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(HeaderRole).toBool())
            return;
        option->decorationPosition =
            index.data(IconLeftRole).toBool() ? QStyleOptionViewItem::Left : QStyleOptionViewItem::Right;
    }
};

bool isHeader(const QListWidgetItem *item)
{
    return item->data(HeaderRole).toBool();
}

} // namespace

SmoothListBox::SmoothListBox(QWidget *parent) : QWidget(parent)
{
    m_list = new QListWidget(this);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setItemDelegate(new SmoothItemDelegate(m_list));
    m_list->setIconSize(QSize(32, 32));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // itemChanged fires for a change of any data, caption or icon included, so only a check state
    // that differs from LastCheckRole counts. Storing the new state fires the signal again from
    // within; that nested call finds both equal and returns, which is why the store comes before
    // the emit. A change made by setItemChecked is stored too, so the next click is compared with
    // the right state.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (isHeader(item) || !(item->flags() & Qt::ItemIsUserCheckable))
            return;
        const bool checked = item->checkState() == Qt::Checked;
        if (item->data(LastCheckRole).toBool() == checked)
            return;
        item->setData(LastCheckRole, checked);
        if (m_settingCheck == 0)
            emit itemCheckClicked(indexOfItem(item), checked);
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const int index = selectedItem();
        if (index == m_lastSelected)
            return;
        m_lastSelected = index;
        emit itemSelectionChanged(index);
    });
}

int SmoothListBox::selectedItem() const
{
    const QList<QListWidgetItem *> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? -1 : indexOfItem(chosen.first());
}

// An index of -1 or past the end finds no item and clears the selection. A change made here is
// signalled just like one made by the user.
void SmoothListBox::setSelectedItem(int index)
{
    if (QListWidgetItem *item = itemAt(index))
        m_list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    else
        m_list->clearSelection();
}

bool SmoothListBox::addCategory(int id, const QString &text)
{
    if (m_categoryIds.contains(id))
        return false;
    auto *header = new QListWidgetItem(text);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setFlags(Qt::ItemIsEnabled);
    // Items carry CategoryRole as well, so a search for a header must also test HeaderRole.
    header->setData(CategoryRole, id);
    header->setData(HeaderRole, true);
    m_list->addItem(header);
    m_categoryIds << id;
    return true;
}

QString SmoothListBox::categoryText(int id) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (isHeader(item) && item->data(CategoryRole).toInt() == id)
            return item->text();
    }
    return {};
}

// Gives the row at which a new item of the category is inserted: the next header's row, or the end
// of the list. With rows H1, a, b, H2, c, the search for H1 stops at row 0, then passes a and b
// and returns 3, so the new item lands just before H2. An id without a header gives the row count,
// which appends.
int SmoothListBox::rowAfterCategory(int id) const
{
    int row = 0;
    for (; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (isHeader(item) && item->data(CategoryRole).toInt() == id)
            break;
    }
    if (row == m_list->count())
        return row;
    for (++row; row < m_list->count() && !isHeader(m_list->item(row)); ++row) {
    }
    return row;
}

int SmoothListBox::addItem(const QString &caption, const QIcon &icon, int categoryId, int tag, bool checked,
                           bool iconOnLeft)
{
    const bool known = m_categoryIds.contains(categoryId);
    // The item gets its flags and data before it joins the list, so none of these calls fires
    // itemChanged and a box ticked from the start is not told as a click.
    auto *item = new QListWidgetItem(icon, caption);
    if (m_checkBoxes) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setData(LastCheckRole, checked);
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    item->setData(TagRole, tag);
    item->setData(CategoryRole, known ? categoryId : NoCategory);
    item->setData(IconLeftRole, iconOnLeft);
    m_list->insertItem(known ? rowAfterCategory(categoryId) : m_list->count(), item);
    // The index follows from the row, not from the order of adding: with a and b under the first
    // header and c under the second, a new item in the first gets 2 and c moves from 2 to 3.
    return indexOfItem(item);
}

int SmoothListBox::itemCount() const
{
    int count = 0;
    for (int row = 0; row < m_list->count(); ++row)
        count += isHeader(m_list->item(row)) ? 0 : 1;
    return count;
}

void SmoothListBox::clearItems()
{
    // Runs backwards because taking a row out moves the later ones up. takeItem gives up
    // ownership, hence the delete.
    for (int row = m_list->count() - 1; row >= 0; --row)
        if (!isHeader(m_list->item(row)))
            delete m_list->takeItem(row);
}

QListWidgetItem *SmoothListBox::itemAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        // The index counts down at item rows only, as the header test cuts the expression short.
        // For index 1 in H1, a, H2, b, row a lowers it to 0 and row b matches.
        if (!isHeader(item) && index-- == 0)
            return item;
    }
    return nullptr;
}

int SmoothListBox::indexOfItem(const QListWidgetItem *item) const
{
    int index = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *at = m_list->item(row);
        if (at == item)
            return isHeader(at) ? -1 : index;
        if (!isHeader(at))
            ++index;
    }
    return -1;
}

QString SmoothListBox::itemCaption(int index) const
{
    const QListWidgetItem *item = itemAt(index);
    return item ? item->text() : QString();
}

int SmoothListBox::itemTag(int index) const
{
    const QListWidgetItem *item = itemAt(index);
    return item ? item->data(TagRole).toInt() : 0;
}

int SmoothListBox::itemCategory(int index) const
{
    const QListWidgetItem *item = itemAt(index);
    return item ? item->data(CategoryRole).toInt() : NoCategory;
}

bool SmoothListBox::itemChecked(int index) const
{
    const QListWidgetItem *item = itemAt(index);
    return item && item->checkState() == Qt::Checked;
}

void SmoothListBox::setItemChecked(int index, bool checked)
{
    QListWidgetItem *item = itemAt(index);
    if (!item)
        return;
    // itemChanged arrives during setCheckState, so the counter needs to be raised just around that
    // call.
    ++m_settingCheck;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    --m_settingCheck;
}

bool SmoothListBox::itemIconOnLeft(int index) const
{
    const QListWidgetItem *item = itemAt(index);
    return item && item->data(IconLeftRole).toBool();
}

void SmoothListBox::beginUpdate()
{
    if (m_updateDepth++ == 0)
        m_list->setUpdatesEnabled(false);
}

void SmoothListBox::endUpdate()
{
    // An endUpdate without a beginUpdate is ignored, so the depth cannot go below zero. With two
    // nested begins, only the second end turns painting back on and lays the rows out again.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        m_list->setUpdatesEnabled(true);
        m_list->doItemsLayout();
    }
}

} // namespace kv::ui
