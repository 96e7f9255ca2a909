#include "dock.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace kv::ui {

namespace {

constexpr int MaxGrowth = 6; // pixels the hovered picture grows by
constexpr int AnimationInterval = 40;

} // namespace

Dock::Dock(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(5);
    m_layout->addStretch(1);
    m_layout->addStretch(1);

    m_animationTimer.setInterval(AnimationInterval);
    connect(&m_animationTimer, &QTimer::timeout, this, &Dock::animationStep);
}

Dock::~Dock() = default;

int Dock::addItem(const QString &caption, const QIcon &image, int tag, QObject *object)
{
    return insertItem(itemCount(), caption, image, tag, object);
}

int Dock::insertItem(int index, const QString &caption, const QIcon &image, int tag, QObject *object)
{
    Item item;
    item.caption = caption;
    item.image = image;
    item.tag = tag;
    item.object = object;
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(image);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, button] {
        const int at = indexOfWidget(button);
        if (at >= 0)
            emit itemClicked(at);
    });
    item.widget = button;
    fitButton(button);
    return insertEntry(index, std::move(item));
}

int Dock::addSeparator()
{
    Item item;
    item.separator = true;
    item.visible = true;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    item.widget = line;
    return insertEntry(itemCount(), std::move(item));
}

int Dock::insertEntry(int index, Item item)
{
    if (!valid(index))
        index = itemCount();
    item.widget->setVisible(item.visible);
    m_layout->insertWidget(index + 1, item.widget); // after the leading stretch
    m_items.insert(index, std::move(item));
    return index;
}

int Dock::firstflaggeddockitem() const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].separator)
            return i;
    return -1;
}

bool Dock::isSeparator(int index) const
{
    return valid(index) && m_items[index].separator;
}

QString Dock::itemCaption(int index) const
{
    return valid(index) ? m_items[index].caption : QString();
}

QIcon Dock::itemImage(int index) const
{
    return valid(index) ? m_items[index].image : QIcon();
}

void Dock::setItemImage(int index, const QIcon &image)
{
    if (!valid(index) || m_items[index].separator)
        return;
    m_items[index].image = image;
    static_cast<QToolButton *>(m_items[index].widget)->setIcon(image);
}

int Dock::itemTag(int index) const
{
    return valid(index) ? m_items[index].tag : 0;
}

QObject *Dock::itemObject(int index) const
{
    return valid(index) ? m_items[index].object.data() : nullptr;
}

bool Dock::itemVisible(int index) const
{
    return valid(index) && m_items[index].visible;
}

void Dock::setItemVisible(int index, bool visible)
{
    if (!valid(index) || m_items[index].visible == visible)
        return;
    m_items[index].visible = visible;
    m_items[index].widget->setVisible(visible);
}

QWidget *Dock::itemWidget(int index) const
{
    return valid(index) ? m_items[index].widget : nullptr;
}

void Dock::setImageSize(int size)
{
    m_imageSize = qMax(1, size);
    resetGrowth();
}

void Dock::setItemSpacing(int spacing)
{
    m_layout->setSpacing(qMax(0, spacing));
}

void Dock::setAnimationEnabled(bool on)
{
    m_animationEnabled = on;
    if (on) {
        if (m_hovered)
            m_animationTimer.start();
    } else {
        m_animationTimer.stop();
        resetGrowth();
    }
}

void Dock::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void Dock::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        updateGeometry();
    }
}

bool Dock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const int at = indexOfWidget(watched);
        if (at >= 0) {
            if (event->type() == QEvent::Enter)
                m_hovered = m_items[at].widget;
            else if (m_hovered == m_items[at].widget)
                m_hovered = nullptr;
            if (m_animationEnabled)
                m_animationTimer.start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

int Dock::indexOfWidget(const QObject *widget) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].widget == widget)
            return i;
    return -1;
}

// One step of every picture towards its target size: grown under the mouse, plain elsewhere.
void Dock::animationStep()
{
    bool settled = true;
    for (const Item &item : std::as_const(m_items)) {
        if (item.separator)
            continue;
        auto *button = static_cast<QToolButton *>(item.widget);
        const int target = m_imageSize + (item.widget == m_hovered ? MaxGrowth : 0);
        const int size = button->iconSize().width();
        if (size == target)
            continue;
        const int next = size + (size < target ? 1 : -1);
        button->setIconSize(QSize(next, next));
        settled = settled && next == target;
    }
    if (settled)
        m_animationTimer.stop();
}

void Dock::resetGrowth()
{
    for (const Item &item : std::as_const(m_items))
        if (!item.separator)
            fitButton(static_cast<QToolButton *>(item.widget));
}

// Room for the grown picture is kept from the start, so the strip never shifts while it animates.
void Dock::fitButton(QToolButton *button) const
{
    button->setIconSize(QSize(m_imageSize, m_imageSize));
    const int side = m_imageSize + MaxGrowth + 6;
    button->setFixedSize(side, side);
}

} // namespace kv::ui
