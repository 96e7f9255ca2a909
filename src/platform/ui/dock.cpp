/*
 * Shows a centred row of tool buttons and separator lines that shrinks when the strip gets too
 * small. Changes to the items go through itemsChanged, which first decides which separators show
 * and then, unless an update is being held, runs layoutItems. That sets m_side, the side of one
 * button square, from which the plain and the grown picture sizes are derived. The event filter on
 * the buttons records the hovered one, and a timer moves the picture sizes towards their targets
 * one pixel at a time until all have arrived.
 */
#include "dock.h"

#include <QEvent>
#include <QFrame>
#include <QToolButton>

#include <algorithm>

namespace kv::ui {

namespace {

constexpr int MaxGrowth = 6;   // pixels the hovered picture grows by at the image size
constexpr int ButtonFrame = 6; // the button's border around its picture
constexpr int SeparatorWidth = 3;
constexpr int AnimationInterval = 40;

} // namespace

Dock::Dock(QWidget *parent) : QWidget(parent)
{
    // The height stays at the one sizeHint gives, while the width may be squeezed below the hint;
    // layoutItems then scales the squares down.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    // The index is looked up at click time, because a later insertion in front of this button
    // shifts it.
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
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    item.widget = line;
    return insertEntry(itemCount(), std::move(item));
}

int Dock::insertEntry(int index, Item item)
{
    // An index equal to the count also fails valid() and lands here, which gives the same append.
    if (!valid(index))
        index = itemCount();
    item.widget->setVisible(item.visible);
    m_items.insert(index, std::move(item));
    itemsChanged();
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
    // The cast holds because insertItem gives every item that is not a separator a QToolButton.
    static_cast<QToolButton *>(m_items[index].widget)->setIcon(image);
}

int Dock::itemTag(int index) const
{
    return valid(index) ? m_items[index].tag : 0;
}

QObject *Dock::itemObject(int index) const
{
    // The QPointer turns null when the object is destroyed, so a dead object reads as none.
    return valid(index) ? m_items[index].object.data() : nullptr;
}

bool Dock::itemVisible(int index) const
{
    return valid(index) && m_items[index].visible;
}

void Dock::setItemVisible(int index, bool visible)
{
    // A separator's visibility belongs to showSeparators, which would overwrite a value set here.
    if (!valid(index) || m_items[index].separator || m_items[index].visible == visible)
        return;
    m_items[index].visible = visible;
    m_items[index].widget->setVisible(visible);
    itemsChanged();
}

QWidget *Dock::itemWidget(int index) const
{
    return valid(index) ? m_items[index].widget : nullptr;
}

void Dock::setImageSize(int size)
{
    m_imageSize = qMax(1, size);
    itemsChanged();
}

void Dock::setItemSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    itemsChanged();
}

// Scales the image size by the ratio of the laid-out side to the natural one: at image size 40 the
// natural side is 52, so a side of 26 gives pictures of 20. Before the first layout m_side is 0
// and the result is the floor of 1.
int Dock::itemImageSize() const
{
    return std::max(1, m_side * m_imageSize / naturalSide());
}

int Dock::grownImageSize() const
{
    return std::max(itemImageSize(), m_side * (m_imageSize + MaxGrowth) / naturalSide());
}

QSize Dock::sizeHint() const
{
    // Two shown buttons around a shown separator at the default sizes ask for 52 + 5 + 3 + 5 + 52
    // = 117 pixels.
    int width = 0;
    for (const Item &item : m_items)
        if (item.visible)
            width += (width > 0 ? m_spacing : 0) + (item.separator ? SeparatorWidth : naturalSide());
    return {width, naturalSide()};
}

// The window's own minimum decides how narrow it gets; the pictures shrink to what is left.
QSize Dock::minimumSizeHint() const
{
    return {0, 0};
}

void Dock::setAnimationEnabled(bool on)
{
    m_animationEnabled = on;
    if (on) {
        // The hovered button is tracked even while the animation is off, so growth can begin
        // without a new Enter event.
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
    // A call without a matching beginUpdate is ignored, which keeps the depth from going negative.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        itemsChanged();
    }
}

bool Dock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const int at = indexOfWidget(watched);
        if (at >= 0) {
            // A Leave clears the record only when it comes from the recorded button, so a
            // neighbour's Enter that arrived first is kept.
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

void Dock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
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
    // At the default size a picture goes from 40 to 46 in six ticks, about 240 ms. The timer stops
    // on the tick in which the last pictures reach their targets.
    bool settled = true;
    for (const Item &item : std::as_const(m_items)) {
        if (item.separator)
            continue;
        auto *button = static_cast<QToolButton *>(item.widget);
        const int target = item.widget == m_hovered ? grownImageSize() : itemImageSize();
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

void Dock::fitButton(QToolButton *button) const
{
    const int size = itemImageSize();
    button->setIconSize(QSize(size, size));
}

// Room for the grown picture is kept in every square, so the strip never shifts while it
// animates.
int Dock::naturalSide() const
{
    return m_imageSize + MaxGrowth + ButtonFrame;
}

void Dock::itemsChanged()
{
    // Separators are decided even while updates are held, so itemVisible is up to date for them;
    // only the layout waits for endUpdate.
    showSeparators();
    if (m_updateDepth > 0)
        return;
    layoutItems();
    updateGeometry();
}

// A separator divides shown items; alone, or beside nothing, it would be a stray line.
void Dock::showSeparators()
{
    const int count = itemCount();
    // Walks away from a separator past hidden buttons until it meets a shown one; the next
    // separator or the end of the strip ends the search without one.
    auto shownuntilseparator = [this, count](int from, int step) {
        for (int i = from; i >= 0 && i < count && !m_items[i].separator; i += step)
            if (m_items[i].visible)
                return true;
        return false;
    };
    for (int i = 0; i < count; ++i) {
        Item &item = m_items[i];
        if (!item.separator)
            continue;
        const bool shown = shownuntilseparator(i - 1, -1) && shownuntilseparator(i + 1, 1);
        if (item.visible != shown) {
            item.visible = shown;
            item.widget->setVisible(shown);
        }
    }
}

// The shown items in a centred row: squares at the image size, smaller where the strip is too
// low, and squares and gaps smaller alike where it is too narrow for every shown item.
void Dock::layoutItems()
{
    int buttons = 0, separators = 0;
    for (const Item &item : std::as_const(m_items))
        if (item.visible)
            ++(item.separator ? separators : buttons);
    const int gaps = std::max(0, buttons + separators - 1);
    // Lines keep their width, so squares and gaps share only what is left. Two buttons and a
    // separator in 60 by 52 pixels: full = 2 * 52 + 2 * 5 = 114, scale = 57 / 114 = 0.5, side 26,
    // gap 2, and a total of 59 that fits.
    const int lines = separators * SeparatorWidth;
    const int natural = naturalSide();
    double scale = std::min(1.0, double(height()) / natural);
    if (const int full = buttons * natural + gaps * m_spacing; full > 0)
        scale = std::min(scale, double(std::max(0, width() - lines)) / full);
    // Side and gap are both cut down to whole pixels, so rounding cannot push the row past the
    // strip's width.
    m_side = int(natural * scale);
    const int spacing = int(m_spacing * scale);

    const int total = buttons * m_side + lines + gaps * spacing;
    int x = std::max(0, (width() - total) / 2);
    const int y = std::max(0, (height() - m_side) / 2);
    for (const Item &item : std::as_const(m_items)) {
        if (!item.visible)
            continue;
        const int w = item.separator ? SeparatorWidth : m_side;
        item.widget->setGeometry(x, y, w, m_side);
        x += w + spacing;
    }
    // The side may have changed, so the pictures jump to the plain size for it, and the timer lets
    // the hovered one grow again from there.
    resetGrowth();
    if (m_animationEnabled && m_hovered)
        m_animationTimer.start();
}

} // namespace kv::ui
