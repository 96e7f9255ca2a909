#include "pager.h"

#include "system/guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

// The design's "&&" is one shown ampersand; QTabBar wants every shown ampersand doubled,
// or it takes the next letter as a mnemonic.
QString tabBarText(const QString &caption)
{
    QString shown = caption;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    return shown.replace(u'&', QLatin1String("&&"));
}

// A tab bar whose tabs may carry a background of their own.
class PagerTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    QHash<int, QColor> backgrounds;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (backgrounds.isEmpty()) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter p(this);
        QStyleOptionTabBarBase base;
        base.initFrom(this);
        base.shape = shape();
        base.documentMode = documentMode();
        base.rect = QRect(0, height() - 1, width(), 1);
        p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
        auto draw = [&](int i) {
            if (!isTabVisible(i))
                return;
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            const auto bg = backgrounds.constFind(i);
            if (bg != backgrounds.constEnd())
                p.fillRect(opt.rect.adjusted(2, 2, -2, i == currentIndex() ? 0 : -1), *bg);
            p.drawControl(QStyle::CE_TabBarTabLabel, opt);
        };
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex())
                draw(i);
        if (currentIndex() >= 0)
            draw(currentIndex());
    }
};

// Holds the page stack and answers the layout for it. A QStackedLayout asks every page its
// height for a width, so a window resize re-lays every hidden page (word-wrapped labels
// among them); here only the page shown is asked. Size hints still cover every page: they
// are kept by the pages' layouts and give the window its minimum size.
class PagerStackHolder : public QWidget {
public:
    explicit PagerStackHolder(QStackedWidget *stack, QWidget *parent) : QWidget(parent), m_stack(stack)
    {
        stack->setParent(this);
        connect(stack, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override { return m_stack->sizeHint(); }
    QSize minimumSizeHint() const override { return m_stack->minimumSizeHint(); }
    bool hasHeightForWidth() const override
    {
        const QWidget *page = m_stack->currentWidget();
        return page && page->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        const QWidget *page = m_stack->currentWidget();
        if (!page || !page->hasHeightForWidth())
            return -1;
        return std::max(page->heightForWidth(width), m_stack->minimumSizeHint().height());
    }

protected:
    bool event(QEvent *event) override
    {
        // The stack's hints changed: pass the news on to the pager's layout.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            return true;
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { m_stack->setGeometry(rect()); }

private:
    QStackedWidget *m_stack;
};

} // namespace

Pager::Pager(QWidget *parent) : QWidget(parent)
{
    m_tabs = new PagerTabBar(this);
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    m_stack = new QStackedWidget(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabRow = new QHBoxLayout;
    m_tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabRow->setSpacing(0);
    m_tabRow->addWidget(m_tabs, 1, Qt::AlignBottom);
    layout->addLayout(m_tabRow);
    layout->addWidget(new PagerStackHolder(m_stack, this), 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &Pager::onTabBarChanged);
    connect(m_tabs, &QTabBar::tabCloseRequested, this, &Pager::tabCloseRequested);
}

void Pager::setTabsClosable(bool on)
{
    m_closable = on;
    m_tabs->setTabsClosable(on);
    hideFirstCloseButton();
}

void Pager::hideFirstCloseButton()
{
    if (!m_closable || m_tabs->count() == 0)
        return;
    const auto side =
        QTabBar::ButtonPosition(m_tabs->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, m_tabs));
    if (QWidget *button = m_tabs->tabButton(0, side)) {
        m_tabs->setTabButton(0, side, nullptr);
        button->deleteLater();
    }
}

void Pager::removePage(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    QWidget *gone = page(index);
    {
        QScopedValueRollback guard(m_syncing, true);
        m_stack->removeWidget(gone);
        m_tabs->removeTab(index);
        m_captions.removeAt(index);
        m_icons.removeAt(index);
        auto &backgrounds = static_cast<PagerTabBar *>(m_tabs)->backgrounds;
        QHash<int, QColor> moved;
        for (auto it = backgrounds.cbegin(); it != backgrounds.cend(); ++it)
            if (it.key() != index)
                moved.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
        backgrounds = moved;
    }
    gone->removeEventFilter(this);
    gone->hide();
    gone->deleteLater();
    const bool wasActive = index == m_active;
    if (index < m_active)
        --m_active;
    else if (wasActive)
        m_active = std::min(index, pageCount() - 1);
    if (m_active >= 0)
        m_stack->setCurrentIndex(m_active);
    hideFirstCloseButton();
    syncTabBar();
    if (wasActive)
        emit changed();
}

void Pager::setCornerWidget(QWidget *widget)
{
    if (widget)
        m_tabRow->addWidget(widget, 0, Qt::AlignVCenter);
}

int Pager::addPage(QWidget *page, const QString &caption, const QIcon &icon)
{
    if (!page)
        return -1;
    QScopedValueRollback guard(m_syncing, true);
    const int index = m_stack->addWidget(page);
    m_tabs->insertTab(index, icon, tabBarText(caption));
    m_captions.insert(index, caption);
    m_icons.insert(index, icon);
    page->installEventFilter(this);
    syncTabEnabled(index);
    hideFirstCloseButton();
    if (m_active < 0) {
        m_active = index;
        m_stack->setCurrentIndex(index);
    }
    syncTabBar();
    return index;
}

int Pager::pageCount() const
{
    return m_stack->count();
}

QWidget *Pager::page(int index) const
{
    return m_stack->widget(index);
}

int Pager::indexOf(const QWidget *page) const
{
    return page ? m_stack->indexOf(page) : -1;
}

QWidget *Pager::activePage() const
{
    return page(m_active);
}

bool Pager::setActivePageIndex(int index)
{
    return changeTo(index);
}

bool Pager::setActivePage(QWidget *page)
{
    return changeTo(indexOf(page));
}

void Pager::setChangingHandler(ChangingHandler handler)
{
    m_changing = std::move(handler);
}

void Pager::setTabCaption(int index, const QString &caption)
{
    if (index < 0 || index >= m_captions.size())
        return;
    m_captions[index] = caption;
    if (m_tabs->isTabVisible(index))
        m_tabs->setTabText(index, tabBarText(caption));
}

QString Pager::tabCaption(int index) const
{
    return m_captions.value(index);
}

QWidget *Pager::pageByCaption(const QString &caption) const
{
    const int index = m_captions.indexOf(caption);
    return index < 0 ? nullptr : page(index);
}

void Pager::setTabIcon(int index, const QIcon &icon)
{
    if (index < 0 || index >= m_icons.size())
        return;
    m_icons[index] = icon;
    if (m_tabs->isTabVisible(index))
        m_tabs->setTabIcon(index, icon);
}

void Pager::setTabBackgroundColor(int index, const QColor &color)
{
    static_cast<PagerTabBar *>(m_tabs)->backgrounds.insert(index, color);
    m_tabs->update();
}

void Pager::setTabTextColor(int index, const QColor &color)
{
    m_tabs->setTabTextColor(index, color);
}

void Pager::setTabVisible(int index, bool visible)
{
    // Hiding the current tab makes QTabBar pick another one; the active page stays.
    QScopedValueRollback guard(m_syncing, true);
    m_tabs->setTabVisible(index, visible);
    // A hidden tab that is current is still drawn, clipped at the bar's edge: with no text
    // and no picture nothing of it shows.
    if (index >= 0 && index < m_captions.size()) {
        m_tabs->setTabText(index, visible ? tabBarText(m_captions[index]) : QString());
        m_tabs->setTabIcon(index, visible ? m_icons[index] : QIcon());
    }
    syncTabBar();
}

bool Pager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        if (const int index = m_stack->indexOf(qobject_cast<QWidget *>(watched)); index >= 0)
            syncTabEnabled(index);
    return QWidget::eventFilter(watched, event);
}

void Pager::syncTabEnabled(int index)
{
    // The page's own setting: a disabled pager disables its pages too, not their tabs' settings.
    const bool enabled = page(index)->isEnabledTo(m_stack);
    if (m_tabs->isTabEnabled(index) == enabled)
        return;
    // Disabling the current tab makes QTabBar pick another one; the active page stays.
    QScopedValueRollback guard(m_syncing, true);
    m_tabs->setTabEnabled(index, enabled);
    syncTabBar();
}

bool Pager::isTabVisible(int index) const
{
    return m_tabs->isTabVisible(index);
}

void Pager::onTabBarChanged(int index)
{
    if (m_syncing)
        return;
    // The owner's page-change check runs here; if it fails, the bar shows the page still active.
    kv::system::guarded("PageChange", [&] { changeTo(index); });
    if (m_tabs->currentIndex() != m_active)
        syncTabBar();
}

bool Pager::changeTo(int index)
{
    if (index < 0 || index >= pageCount())
        return false;
    if (index == m_active)
        return true;
    if (m_changing && !m_changing(m_active, index)) {
        syncTabBar(); // a refused click: the tab bar snaps back
        return false;
    }
    m_active = index;
    m_stack->setCurrentIndex(index);
    syncTabBar();
    emit changed();
    return true;
}

void Pager::syncTabBar()
{
    QScopedValueRollback guard(m_syncing, true);
    if (m_tabs->currentIndex() != m_active)
        m_tabs->setCurrentIndex(m_active);
}

} // namespace kv::ui
