/*
 * Keeps a list box in step with a data table. Table notifications run the reload, which gathers
 * captions and icons through functions the caller supplied, compares the captions with those on
 * show and refills the list only when needed. Bar values reach the painting delegate through two
 * item data roles. The list box is the QObject parent, so the binding is destroyed with it at the
 * latest.
 */
#include "suggestionlistbinding.h"

#include "ui/smoothlistbox.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

using kv::dataset::DataSet;

namespace {

constexpr int kBarRole = Qt::UserRole + 40;    // the item's value
constexpr int kBarMaxRole = Qt::UserRole + 41; // the list's largest

// A light bar behind the caption, as long as the item's share of the largest value.
class BarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant value = index.data(kBarRole);
        const double largest = index.data(kBarMaxRole).toDouble();
        // A largest value of 0 or less draws nothing, which also keeps the division below sound.
        if (value.isValid() && largest > 0) {
            QRect bar = option.rect.adjusted(1, 2, -1, -2);
            // A value of 5 against a largest of 20 fills a quarter of the width; the clamp turns
            // negative values into an empty bar.
            bar.setWidth(int(bar.width() * std::clamp(value.toDouble() / largest, 0.0, 1.0)));
            painter->fillRect(bar, QColor(0xCF, 0xE2, 0xF3));
        }
        // Comes after the bar, so that the caption is painted over it.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// Both pointers must be valid here, as neither is tested. The first fill has no bars, because
// those start with setbar.
SuggestionListBinding::SuggestionListBinding(kv::ui::SmoothListBox *list, DataSet *table, Caption caption, Icon icon,
                                             bool checks)
    : QObject(list), m_list(list), m_table(table), m_caption(std::move(caption)), m_icon(std::move(icon)),
      m_checks(checks)
{
    m_list->setShowCheckBoxes(checks);
    // A click on a suggestion leaves the focus, and the selection it may replace, in the box.
    m_list->listWidget()->setFocusPolicy(Qt::NoFocus);
    m_table->addObserver(this);
    reload();
}

SuggestionListBinding::~SuggestionListBinding()
{
    // The pointer is null when the table went first, since dataSetDestroyed clears it; there is
    // then nothing to unregister from.
    if (m_table)
        m_table->removeObserver(this);
}

void SuggestionListBinding::reload()
{
    if (!m_list)
        return;
    QStringList captions;
    QList<QIcon> icons;
    // A closed or destroyed table leaves the captions empty, so the list is emptied below.
    if (m_table && m_table->isOpen()) {
        const int rows = m_table->recordCount();
        for (int row = 0; row < rows; ++row) {
            captions << m_caption(*m_table, row);
            icons << (m_icon ? m_icon(*m_table, row) : QIcon());
        }
    }
    // A table touched without a visible change (a record edited to the same value) leaves the
    // items, and a click or double-click under way on one of them, as they are.
    bool same = captions.size() == m_list->itemCount();
    for (int i = 0; same && i < captions.size(); ++i)
        same = captions[i] == m_list->itemCaption(i);
    // With bars the list is refilled even when the captions match, because a value can change
    // without its caption changing.
    if (same && !m_bar)
        return;
    m_list->beginUpdate();
    m_list->clearItems();
    double largest = 0;
    QList<QVariant> bars;
    // Runs ahead of the filling loop, since each item stores the largest value of the whole list.
    // The table needs no test here: captions exist only if it was open above.
    for (int i = 0; m_bar && i < captions.size(); ++i) {
        bars << m_bar(*m_table, i);
        largest = std::max(largest, bars.last().toDouble());
    }
    for (int i = 0; i < captions.size(); ++i) {
        const int at = m_list->addItem(captions[i], icons[i]);
        QListWidgetItem *item = m_list->listWidget()->item(at);
        if (m_bar) {
            item->setData(kBarRole, bars[i]);
            item->setData(kBarMaxRole, largest);
            item->setToolTip(bars[i].isValid() ? bars[i].toString() : QString());
        }
    }
    m_list->endUpdate();
}

void SuggestionListBinding::setbar(Bar bar)
{
    m_bar = std::move(bar);
    // The view does not take ownership of a delegate, so the list widget is made its parent.
    m_list->listWidget()->setItemDelegate(new BarDelegate(m_list->listWidget()));
    reload();
}

QString SuggestionListBinding::fieldtextat(DataSet &table, int row, const QString &field)
{
    if (!table.isOpen())
        return {};
    const QStringList names = table.fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return table.displayTextAt(row, i);
    return {};
}

SuggestionListBinding::Caption SuggestionListBinding::withfrequency(const QString &text, const QString &frequency,
                                                                    int blanks)
{
    // Captures copies, because the returned function outlives the arguments. Text "of course",
    // frequency "23" and one blank give "of course (23)"; an empty frequency gives "of course ()".
    return [=](DataSet &t, int row) {
        return fieldtextat(t, row, text) + QString(blanks, u' ') + u'(' + fieldtextat(t, row, frequency) + u')';
    };
}
