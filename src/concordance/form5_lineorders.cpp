// The sort orders of the line views: the two ranking boxes, the key word of their alphabetical
// items, and the default order of the Options page.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "lineorders.h"

#include "dataset/dataset.h"
#include "system/guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

using kv::dataset::DataSet;
namespace lo = kv::concordance;

namespace {

constexpr int kTagRole = Qt::UserRole; // the item's Tag: the key word of an alphabetical item
constexpr int kGraphicWidth = 20;

QString hintof(const QComboBox *box, int item)
{
    return item < 0 ? QString() : box->itemData(item, Qt::ToolTipRole).toString();
}

// The right-hand graphic of an item, inside the item's rectangle in the list.
QRect graphicrect(const QRect &item)
{
    return QRect(item.right() - kGraphicWidth + 1, item.top(), kGraphicWidth, item.height());
}

// The list's own delegate draws the items; this one adds the right-hand graphic to the
// alphabetical items (whose rows `hasgraphic` names).
class GraphicDelegate : public QAbstractItemDelegate {
public:
    GraphicDelegate(QAbstractItemDelegate *inner, std::function<bool(int)> hasgraphic, QObject *parent)
        : QAbstractItemDelegate(parent), m_inner(inner), m_hasgraphic(std::move(hasgraphic))
    {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_inner)
            m_inner->paint(painter, option, index);
        if (!m_hasgraphic(index.row()))
            return;
        const QStyle *style = option.widget ? option.widget->style() : nullptr;
        if (!style)
            return;
        const QRect r = graphicrect(option.rect);
        const int side = std::min(16, std::min(r.width(), r.height()) - 2);
        const QRect icon(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        style->standardIcon(QStyle::SP_BrowserReload, nullptr, option.widget).paint(painter, icon);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = m_inner ? m_inner->sizeHint(option, index) : QSize();
        if (m_hasgraphic(index.row()))
            s.rwidth() += kGraphicWidth;
        return s;
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        return m_inner && m_inner->editorEvent(event, model, option, index);
    }

private:
    QPointer<QAbstractItemDelegate> m_inner;
    std::function<bool(int)> m_hasgraphic;
};

// Clicks on an item's right-hand graphic in the open list go to `click` and neither choose the
// item nor close the list.
class GraphicClicks : public QObject {
public:
    GraphicClicks(QAbstractItemView *view, std::function<bool(int)> hasgraphic, std::function<void(int)> click)
        : QObject(view), m_view(view), m_hasgraphic(std::move(hasgraphic)), m_click(std::move(click))
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
            return false;
        const auto *me = static_cast<QMouseEvent *>(event);
        const QPoint pos = me->position().toPoint();
        const QModelIndex index = m_view->indexAt(pos);
        if (!index.isValid() || !m_hasgraphic(index.row()) || !graphicrect(m_view->visualRect(index)).contains(pos))
            return false;
        if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
            kv::system::guarded("RankingGraphicClick", [&] { m_click(index.row()); });
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<bool(int)> m_hasgraphic;
    std::function<void(int)> m_click;
};

void addgraphic(QComboBox *box, int firstalphabetical, std::function<void(int)> click)
{
    auto hasgraphic = [firstalphabetical](int row) { return row == firstalphabetical || row == firstalphabetical + 1; };
    QAbstractItemView *view = box->view(); // makes the list, whose own filters come first
    view->setItemDelegate(new GraphicDelegate(view->itemDelegate(), hasgraphic, box));
    view->viewport()->installEventFilter(new GraphicClicks(view, hasgraphic, std::move(click)));
}

// Qt closes a box's list before it makes the item chosen there current, so the change of item
// that follows is the user's choice, not a change made on the closed box. The box carries this
// mark from the moment its list hides until the events of that moment are done.
const char *const kClosingOnChoice = "kvListClosingOnChoice";

class ListCloseWatch : public QObject {
public:
    explicit ListCloseWatch(QComboBox *box) : QObject(box), m_box(box)
    {
        box->view()->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            m_box->setProperty(kClosingOnChoice, true);
            QMetaObject::invokeMethod(
                this, [box = m_box] { box->setProperty(kClosingOnChoice, false); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QComboBox *m_box;
};

// The selection helper: an item changed on the closed box that has the focus (arrow keys)
// opens the list; a choice made in the list leaves it closed.
void openlistonchange(QComboBox *box)
{
    if (box->hasFocus() && !box->view()->isVisible() && !box->property(kClosingOnChoice).toBool())
        box->showPopup();
}

// Moves the key word of an alphabetical item on by one: its Tag, caption and hint.
void movekeyword(QComboBox *box, int item, bool rightside)
{
    const int keyword = lo::nextkeyword(box->itemData(item, kTagRole).toInt());
    const QString name = lo::alphabeticalname(rightside, keyword);
    box->setItemData(item, keyword, kTagRole);
    box->setItemText(item, name);
    box->setItemData(item, name, Qt::ToolTipRole);
}

// A line table held still while the user's choice re-sorts it: its controls stop following
// it and a filtered table shows all its rows; release() undoes both in that order's reverse.
class HeldLines {
public:
    explicit HeldLines(DataSet &t) : m_t(t), m_wasfiltered(t.filtered())
    {
        m_t.disableControls();
        try {
            if (m_wasfiltered)
                m_t.setFiltered(false);
        } catch (...) {
            m_t.enableControls();
            throw;
        }
    }
    ~HeldLines()
    {
        // An error on the way leaves the table as the user had it, and is reported by the caller.
        try {
            release();
        } catch (...) {
        }
    }
    HeldLines(const HeldLines &) = delete;
    HeldLines &operator=(const HeldLines &) = delete;
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        struct Enable {
            DataSet &t;
            ~Enable() { t.enableControls(); }
        } enable{m_t};
        if (m_wasfiltered)
            m_t.setFiltered(true);
    }

private:
    DataSet &m_t;
    bool m_wasfiltered;
    bool m_released = false;
};

} // namespace

void Form5ConcordancePart::setuplineorders()
{
    QComboBox *a = RankingMethodAdvSmoothComboBox1, *b = RightSideRankingAdvSmoothComboBox2;
    a->blockSignals(true);
    b->blockSignals(true);
    a->clear();
    b->clear();
    b->addItem(QStringLiteral("Match left side"), 0);
    int i = 0;
    for (const lo::RankingItem &item : lo::rankingitems()) {
        const bool alphabetical = i == lo::kAlphabeticalLeftItem || i == lo::kAlphabeticalRightItem;
        for (QComboBox *box : {a, b}) {
            box->addItem(QString::fromLatin1(item.caption), alphabetical ? 1 : 0);
            box->setItemData(box->count() - 1, QString::fromLatin1(item.hint), Qt::ToolTipRole);
        }
        ++i;
    }
    a->setCurrentIndex(lo::kDefaultRankingItem);
    b->setCurrentIndex(0);
    a->blockSignals(false);
    b->blockSignals(false);

    addgraphic(a, lo::kAlphabeticalLeftItem,
               [this](int item) { RankingMethodAdvSmoothComboBox1GraphicRightClick(item); });
    addgraphic(b, lo::kAlphabeticalLeftItem + 1,
               [this](int item) { RightSideRankingAdvSmoothComboBox2GraphicRightClick(item); });
    new ListCloseWatch(a);
    new ListCloseWatch(b);
    connect(a, &QComboBox::activated, this, kv::system::guard("RankingMethodAdvSmoothComboBox1CloseUp", [this] {
                RankingMethodAdvSmoothComboBox1CloseUp(RankingMethodAdvSmoothComboBox1);
            }));
    connect(b, &QComboBox::activated, this, kv::system::guard("RightSideRankingAdvSmoothComboBox2CloseUp", [this] {
                RightSideRankingAdvSmoothComboBox2CloseUp(RightSideRankingAdvSmoothComboBox2);
            }));
    connect(a, &QComboBox::currentIndexChanged, this,
            kv::system::guard("RankingMethodAdvSmoothComboBox1ItemSelectionChanged",
                              [this](int item) { RankingMethodAdvSmoothComboBox1ItemSelectionChanged(item); }));
    connect(b, &QComboBox::currentIndexChanged, this,
            kv::system::guard("RightSideRankingAdvSmoothComboBox2ItemSelectionChanged",
                              [this](int item) { RightSideRankingAdvSmoothComboBox2ItemSelectionChanged(item); }));

    // The Options page's "Default ranking method": the default order's caption and the button
    // that makes side A's order the default.
    DefaultRankingTextItem8 = new QLabel(QString::fromLatin1(lo::rankingitems()[lo::kDefaultRankingItem].caption));
    DefaultRankingTextItem8->setObjectName(QStringLiteral("DefaultRankingTextItem8"));
    RankingmethodButtonItem7 = new QPushButton(QStringLiteral("Set"));
    RankingmethodButtonItem7->setObjectName(QStringLiteral("RankingmethodButtonItem7"));
    RankingmethodButtonItem7->setEnabled(false); // side A starts on the default order
    connect(RankingmethodButtonItem7, &QPushButton::clicked, this,
            kv::system::guard("RankingmethodButtonItem7ItemButtonClick",
                              [this] { RankingmethodButtonItem7ItemButtonClick(); }));
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("DefaultRankingMethodSection"));
    auto *sl = new QVBoxLayout(section);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("Default ranking method")));
    auto *row = new QHBoxLayout;
    row->addWidget(DefaultRankingTextItem8, 1);
    row->addWidget(RankingmethodButtonItem7);
    sl->addLayout(row);
    auto *group = OptionsTab ? OptionsTab->findChild<QGroupBox *>(QStringLiteral("RankingMethodsGroupBox")) : nullptr;
    if (group && group->layout()) {
        group->layout()->addWidget(section);
    } else {
        section->setParent(this);
        section->hide();
    }
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1CloseUp()
{
    RankingMethodAdvSmoothComboBox1CloseUp(this);
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2CloseUp()
{
    RightSideRankingAdvSmoothComboBox2CloseUp(this);
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1CloseUp(QObject *Sender)
{
    QComboBox *a = RankingMethodAdvSmoothComboBox1;
    const int chosen = a->currentIndex();
    const QString caption = chosen < 0 ? QString() : a->itemText(chosen);
    RankingmethodButtonItem7->setText(QStringLiteral("Change to ") + caption);
    RankingmethodButtonItem7->setEnabled(caption != DefaultRankingTextItem8->text());

    DataSet &left = Form2->LeftLinesClientDataSet1, &right = Form2->RightLinesClientDataSet1;
    const QString hint = hintof(a, chosen);
    std::optional<HeldLines> heldleft, heldright;
    if (Sender == a) {
        heldleft.emplace(left);
        heldright.emplace(right);
    }
    if (Sender && !hint.isEmpty())
        left.setIndexName(hint);
    if (left.isOpen())
        lo::renumberlines(left);
    if (RightSideRankingAdvSmoothComboBox2->currentIndex() == 0 && !hint.isEmpty())
        lo::applylineorder(right, hint);
    if (Sender != a)
        return;
    heldleft->release();
    heldright->release();
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2CloseUp(QObject *Sender)
{
    QComboBox *b = RightSideRankingAdvSmoothComboBox2;
    DataSet &right = Form2->RightLinesClientDataSet1;
    std::optional<HeldLines> held;
    if (Sender == b)
        held.emplace(right);
    const int chosen = b->currentIndex();
    const QString hint = chosen == 0
                             ? hintof(RankingMethodAdvSmoothComboBox1, RankingMethodAdvSmoothComboBox1->currentIndex())
                             : hintof(b, chosen);
    if (!hint.isEmpty())
        right.setIndexName(hint);
    if (right.isOpen()) {
        lo::renumberlines(right);
        if (DBAdvGrid2->model())
            DBAdvGrid2->resizeColumnToContents(0);
    }
    if (held)
        held->release();
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1GraphicRightClick(int itemindex)
{
    if (itemindex != lo::kAlphabeticalLeftItem && itemindex != lo::kAlphabeticalRightItem)
        return;
    movekeyword(RankingMethodAdvSmoothComboBox1, itemindex, itemindex == lo::kAlphabeticalRightItem);
    RankingMethodAdvSmoothComboBox1CloseUp(this);
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2GraphicRightClick(int itemindex)
{
    if (itemindex != lo::kAlphabeticalLeftItem + 1 && itemindex != lo::kAlphabeticalRightItem + 1)
        return;
    movekeyword(RightSideRankingAdvSmoothComboBox2, itemindex, itemindex == lo::kAlphabeticalRightItem + 1);
    RightSideRankingAdvSmoothComboBox2CloseUp(this);
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1GraphicLeftClick(int itemindex)
{
    RankingMethodAdvSmoothComboBox1->setCurrentIndex(itemindex);
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1ItemImageClick(int itemindex)
{
    RankingMethodAdvSmoothComboBox1->setCurrentIndex(itemindex);
    RankingMethodAdvSmoothComboBox1->showPopup();
}

void Form5ConcordancePart::RankingMethodAdvSmoothComboBox1ItemSelectionChanged(int)
{
    openlistonchange(RankingMethodAdvSmoothComboBox1);
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2GraphicLeftClick(int itemindex)
{
    RightSideRankingAdvSmoothComboBox2->setCurrentIndex(itemindex);
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2ItemImageClick(int itemindex)
{
    RightSideRankingAdvSmoothComboBox2->setCurrentIndex(itemindex);
    RightSideRankingAdvSmoothComboBox2->showPopup();
}

void Form5ConcordancePart::RightSideRankingAdvSmoothComboBox2ItemSelectionChanged(int)
{
    openlistonchange(RightSideRankingAdvSmoothComboBox2);
}

void Form5ConcordancePart::RankingmethodButtonItem7ItemButtonClick()
{
    DefaultRankingTextItem8->setText(RankingMethodAdvSmoothComboBox1->currentText());
    // Side A's order is the default now: nothing is left to change to.
    RankingmethodButtonItem7->setEnabled(false);
}

void Form5ConcordancePart::selectrankingmethod(const QString &caption)
{
    QComboBox *a = RankingMethodAdvSmoothComboBox1;
    lo::RankingChoice choice = lo::rankingchoice(caption);
    if (choice.item < 0 || choice.item >= a->count())
        choice = {lo::kDefaultRankingItem, 0};
    if (choice.keyword > 0) {
        const QString name = lo::alphabeticalname(choice.item == lo::kAlphabeticalRightItem, choice.keyword);
        a->setItemData(choice.item, choice.keyword, kTagRole);
        a->setItemText(choice.item, name);
        a->setItemData(choice.item, name, Qt::ToolTipRole);
    }
    a->setCurrentIndex(choice.item);
}
