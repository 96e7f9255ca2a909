#pragma once

// A page list: a vertical list of items on the left, each showing its own page in a stack on
// the right. The list can be made 0 wide, which hides it and leaves only the pages.

#include <QIcon>
#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace kv::ui {

class PolyPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 60;
    static constexpr int IconSize = 48;

    explicit PolyPager(QWidget *parent = nullptr);

    // Adds a list item and an empty page linked to it; the caller fills the page.
    // The first item added becomes the active one without a changed() signal.
    QWidget *addItem(const QString &caption, const QIcon &icon = {}, int tag = 0);

    int itemCount() const;
    QWidget *page(int index) const;
    int indexOfPage(const QWidget *page) const;
    QString itemCaption(int index) const;
    int itemTag(int index) const;

    int activeIndex() const;
    // An index out of range changes nothing.
    void setActiveIndex(int index);

    int listWidth() const { return m_listWidth; }
    void setListWidth(int width);

    // Every list item is this high (ItemHeight unless set); a text-only list may be lower.
    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);

    // Updates held until the matching endUpdate(); calls nest.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    QListWidget *listWidget() const { return m_list; }
    // A pager without items can show a widget of its own here, with its list 0 wide.
    QStackedWidget *stack() const { return m_stack; }

signals:
    // After the active item changed, by a click or by the program.
    void changed(int index);

private:
    void onCurrentRowChanged(int row);

    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    int m_listWidth = 150;
    int m_itemHeight = ItemHeight;
    int m_updateDepth = 0;
    bool m_adding = false;
};

} // namespace kv::ui
