/*
 * Builds a pop-up frame with a button bar on top and a column of item rows below, and reports
 * clicks by index. m_buttons runs parallel to the bar's elements and m_items to the rows, and the
 * index returned on adding is the key to both the stored state and the widget. Setters write the
 * stored state and the widget together, so state can be read back while the menu is closed. Clicks
 * pass through clickItem or clickButton, which check that the target is enabled, hide the menu if
 * so marked, and then emit.
 */
#include "stickypopupmenu.h"

#include "buttonbar.h"
#include "fonts.h"
#include "picturecontainer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

constexpr int kEdge = 10; // kept free between the menu and the screen's edges

// Captions are shown as written: an ampersand is a character here, not a shortcut mark.
QString astyped(const QString &caption)
{
    // Works on a copy, so the stored caption keeps its single ampersands: "Cut & Paste" is handed
    // to the button as "Cut && Paste" and drawn as "Cut & Paste".
    return QString(caption).replace(u'&', QLatin1String("&&"));
}

} // namespace

StickyPopupMenu::StickyPopupMenu(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setFont(tahoma(12));
    setObjectName(QStringLiteral("StickyPopupMenu"));
    // In a Qt style sheet the "::" of a namespaced class is written "--", so the first selector
    // must follow the class if it is renamed or moved. The rows are matched by the dynamic
    // properties that addItem and addSplitter set.
    setStyleSheet(
        QStringLiteral("kv--ui--StickyPopupMenu { background: #FAFBFD; border: 1px solid #8A9BB3; }"
                       "QPushButton[menuItem=\"true\"] { text-align: left; padding: 4px 10px 4px 6px; border: none; }"
                       "QPushButton[menuItem=\"true\"]:hover { background: #DDE8F6; }"
                       "QFrame[menuSplitter=\"true\"] { color: #C5CEDB; }"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(2);
    auto *barPanel = new QFrame;
    barPanel->setObjectName(QStringLiteral("StickyPopupMenuButtons"));
    barPanel->setStyleSheet(QStringLiteral("#StickyPopupMenuButtons { background: #E9EEF5; border-radius: 2px; }"));
    auto *bl = new QHBoxLayout(barPanel);
    bl->setContentsMargins(2, 2, 2, 2);
    m_bar = new ButtonBar(barPanel);
    bl->addWidget(m_bar);
    l->addWidget(barPanel);
    m_itemsLayout = new QVBoxLayout;
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(0);
    l->addLayout(m_itemsLayout);
    connect(m_bar, &ButtonBar::elementClicked, this, &StickyPopupMenu::clickButton);
}

StickyPopupMenu::~StickyPopupMenu()
{
    // Runs before the base destructor deletes the child widgets, which would take the controls
    // along with their rows. A control its maker has already freed reads as null here and is
    // skipped.
    for (const Item &item : std::as_const(m_items))
        if (item.control)
            item.control->setParent(nullptr);
}

void StickyPopupMenu::setImages(const ImageList *images)
{
    // The image numbers are kept with each button and item, so a new list can be applied to what
    // was added before it. A null list clears the icons.
    m_images = images;
    for (int i = 0; i < buttonCount(); ++i)
        setButtonImage(i, m_buttons[i].image);
    for (Item &item : m_items)
        if (item.kind == Item::Text)
            static_cast<QPushButton *>(item.widget)->setIcon(image(item.image));
}

QIcon StickyPopupMenu::image(int index) const
{
    return m_images && index >= 0 ? m_images->icon(index) : QIcon();
}

int StickyPopupMenu::addButton(bool hides)
{
    const int index = m_bar->addElement(QString());
    QToolButton *b = m_bar->element(index);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setMinimumSize(26, 24);
    // One entry is added for each bar element, which keeps the bar's index valid for m_buttons
    // too. The image starts as -1, no icon.
    m_buttons << Button{-1, hides};
    return index;
}

void StickyPopupMenu::setButtonEnabled(int index, bool enabled)
{
    if (QToolButton *b = button(index))
        b->setEnabled(enabled);
}

bool StickyPopupMenu::buttonEnabled(int index) const
{
    const QToolButton *b = button(index);
    return b && b->isEnabled();
}

void StickyPopupMenu::setButtonImage(int index, int image)
{
    if (index < 0 || index >= buttonCount())
        return;
    m_buttons[index].image = image;
    // The parameter hides the method of the same name, hence this->image.
    button(index)->setIcon(this->image(image));
}

int StickyPopupMenu::buttonImage(int index) const
{
    return index >= 0 && index < buttonCount() ? m_buttons[index].image : -1;
}

void StickyPopupMenu::setButtonCaption(int index, const QString &caption)
{
    if (QToolButton *b = button(index)) {
        b->setText(astyped(caption));
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

QString StickyPopupMenu::buttonCaption(int index) const
{
    return m_bar->elementText(index);
}

QToolButton *StickyPopupMenu::button(int index) const
{
    return m_bar->element(index);
}

int StickyPopupMenu::addRow(Item item)
{
    m_itemsLayout->addWidget(item.widget);
    // Rows are only ever appended, so an index stays good for the life of the menu; the click
    // handler made in addItem relies on that.
    m_items << item;
    return int(m_items.size()) - 1;
}

// The control is wrapped in a row widget, and the layout makes that row its parent. The item
// therefore keeps both: the row to show, hide and enable, and the control itself for the
// destructor to release. The caption or the stretch takes the spare width, so the control stays at
// the left.
int StickyPopupMenu::addControlItem(QWidget *control, const QString &caption)
{
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(2, 2, 2, 2);
    rl->setSpacing(6);
    rl->addWidget(control);
    if (!caption.isEmpty())
        rl->addWidget(new QLabel(caption), 1);
    else
        rl->addStretch(1);
    return addRow({Item::Control, row, control, caption, -1, false, true});
}

int StickyPopupMenu::addItem(const QString &caption, int image, bool hides)
{
    auto *b = new QPushButton(this->image(image), astyped(caption));
    b->setProperty("menuItem", true);
    b->setFlat(true);
    b->setIconSize(m_itemIconSize);
    b->setCursor(Qt::PointingHandCursor);
    const int index = addRow({Item::Text, b, nullptr, caption, image, hides, true});
    // Connected after addRow because the handler captures the index that addRow returns.
    connect(b, &QPushButton::clicked, this, [this, index] { clickItem(index); });
    return index;
}

int StickyPopupMenu::addSplitter()
{
    auto *line = new QFrame;
    line->setProperty("menuSplitter", true);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setContentsMargins(4, 2, 4, 2);
    return addRow({Item::Splitter, line, nullptr, {}, -1, false, true});
}

void StickyPopupMenu::setItemVisible(int index, bool visible)
{
    if (index < 0 || index >= itemCount())
        return;
    // The flag is stored because the widget's own isVisible() is false whenever the menu is
    // closed. The size is adjusted here only while the menu shows; otherwise popupat does it on
    // the next opening.
    m_items[index].visible = visible;
    m_items[index].widget->setVisible(visible);
    if (isVisible())
        adjustSize();
}

bool StickyPopupMenu::itemVisible(int index) const
{
    return index >= 0 && index < itemCount() && m_items[index].visible;
}

bool StickyPopupMenu::itemHides(int index) const
{
    return index >= 0 && index < itemCount() && m_items[index].hides;
}

QString StickyPopupMenu::itemCaption(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[index].caption : QString();
}

int StickyPopupMenu::itemImage(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[index].image : -1;
}

QWidget *StickyPopupMenu::itemWidget(int index) const
{
    return index >= 0 && index < itemCount() ? m_items[index].widget : nullptr;
}

void StickyPopupMenu::setItemEnabled(int index, bool enabled)
{
    if (index < 0 || index >= itemCount())
        return;
    m_items[index].enabled = enabled;
    m_items[index].widget->setEnabled(enabled);
}

bool StickyPopupMenu::itemEnabled(int index) const
{
    return index >= 0 && index < itemCount() && m_items[index].enabled;
}

void StickyPopupMenu::setItemCaption(int index, const QString &caption)
{
    // Controls and splitters are left alone: their row is not a QPushButton, so the cast below
    // holds for text items only.
    if (index < 0 || index >= itemCount() || m_items[index].kind != Item::Text)
        return;
    m_items[index].caption = caption;
    static_cast<QPushButton *>(m_items[index].widget)->setText(astyped(caption));
}

void StickyPopupMenu::setItemImage(int index, int image)
{
    if (index < 0 || index >= itemCount() || m_items[index].kind != Item::Text)
        return;
    m_items[index].image = image;
    static_cast<QPushButton *>(m_items[index].widget)->setIcon(this->image(image));
}

void StickyPopupMenu::setItemIconSize(const QSize &size)
{
    // Remembered as well as applied, so that items added later get the same size.
    m_itemIconSize = size;
    for (Item &item : m_items)
        if (item.kind == Item::Text)
            static_cast<QPushButton *>(item.widget)->setIconSize(size);
}

void StickyPopupMenu::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    emit menuShown();
}

// Runs for any hiding of the menu, a click outside it included. hide() delivers this event before
// it returns, so for an item that hides, menuHidden comes before itemClicked.
void StickyPopupMenu::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit menuHidden();
}

// QRect::right() and bottom() name the last pixel inside, so 1 is added to get the true edge. On a
// screen 1920 wide from 0, a menu 200 wide asked for at 1800 would end at 2000, beyond the limit
// of 1910, and moves to 1710. The left and top edges have no margin: a position there may touch
// the edge.
QPoint StickyPopupMenu::clampedposition(const QPoint &pos, const QSize &size, const QRect &screen)
{
    QPoint at = pos;
    if (at.x() + size.width() > screen.right() + 1 - kEdge)
        at.setX(screen.right() + 1 - size.width() - kEdge);
    if (at.y() + size.height() > screen.bottom() + 1 - kEdge)
        at.setY(screen.bottom() + 1 - size.height() - kEdge);
    // A menu larger than the screen keeps its top-left corner on it.
    at.setX(std::max(at.x(), screen.left()));
    at.setY(std::max(at.y(), screen.top()));
    return at;
}

QPoint StickyPopupMenu::popupat(const QPoint &pos)
{
    // The size must be settled first, as the clamping below depends on it and items may have
    // changed since the last showing.
    adjustSize();
    // No screen is found when pos lies outside them all; the primary one then serves, and the
    // clamping pulls the menu onto it. With no screen at all, pos is used as given.
    const QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = screen ? clampedposition(pos, size(), screen->geometry()) : pos;
    move(at);
    show();
    return at;
}

void StickyPopupMenu::clickItem(int index)
{
    // The stored flag is tested because a caller can come here directly, without the button that
    // would have swallowed the click.
    if (index < 0 || index >= itemCount() || !m_items[index].enabled)
        return;
    if (m_items[index].hides)
        hide();
    // The emit comes last, after the menu has closed, so a handler that opens a window does not
    // find the pop-up still in front, and no member is used once the handler has run.
    emit itemClicked(index);
}

void StickyPopupMenu::clickButton(int index)
{
    if (index < 0 || index >= buttonCount() || !buttonEnabled(index))
        return;
    if (m_buttons[index].hides)
        hide();
    emit buttonClicked(index);
}

} // namespace kv::ui
