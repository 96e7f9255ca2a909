#pragma once

// A page control: a tab bar over a stack of pages. Every change of the active page, a click
// on a tab or a call of the program, first passes the changing handler, which may refuse it.

#include <QIcon>
#include <QWidget>

#include <functional>

class QColor;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;

namespace kv::ui {

class Pager : public QWidget {
    Q_OBJECT
public:
    // Returns false to refuse the change from page 'from' to page 'to'.
    using ChangingHandler = std::function<bool(int from, int to)>;

    explicit Pager(QWidget *parent = nullptr);

    // The pager takes the page over; its object name is its design name. The first page
    // added becomes the active one without asking the handler. Returns the page's index.
    int addPage(QWidget *page, const QString &caption, const QIcon &icon = {});
    int pageCount() const;
    QWidget *page(int index) const;
    int indexOf(const QWidget *page) const;

    int activePageIndex() const { return m_active; }
    QWidget *activePage() const;
    // Return whether the page asked for is active afterwards.
    bool setActivePageIndex(int index);
    bool setActivePage(QWidget *page);

    void setChangingHandler(ChangingHandler handler);

    // Captions as the design stores them: "&&" shows one ampersand and a single '&' shows
    // as itself, never as a keyboard mnemonic.
    void setTabCaption(int index, const QString &caption);
    QString tabCaption(int index) const;
    // The first page with this caption, or null.
    QWidget *pageByCaption(const QString &caption) const;
    void setTabIcon(int index, const QIcon &icon);
    void setTabTextColor(int index, const QColor &color);
    void setTabBackgroundColor(int index, const QColor &color);
    // A hidden tab's page can still be made active by the program.
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;

    QTabBar *tabBar() const { return m_tabs; }
    // Places widget at the right end of the tab row, beside the tabs on every page.
    void setCornerWidget(QWidget *widget);

    // Takes the page and its tab out and frees the page once control is back in the event loop
    // (a click inside it may still be running). When it was active, the page now at its index
    // (or the one before) becomes active, without asking the changing handler.
    void removePage(int index);
    // Close buttons on every tab but the first; a click asks through tabCloseRequested.
    void setTabsClosable(bool on);

signals:
    // After the active page changed.
    void changed();
    // A tab's close button was clicked.
    void tabCloseRequested(int index);

protected:
    // A page's tab follows the page's own enabled setting: a disabled page's tab takes no
    // click, and a page disabled while active stays active. Disabling the whole pager leaves
    // each tab's own setting alone.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTabBarChanged(int index);
    void syncTabEnabled(int index);
    bool changeTo(int index);
    void syncTabBar();
    void hideFirstCloseButton();

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QStringList m_captions;
    QList<QIcon> m_icons;
    ChangingHandler m_changing;
    int m_active = -1;
    bool m_syncing = false; // the pager itself moves the tab bar
    bool m_closable = false;
};

} // namespace kv::ui
