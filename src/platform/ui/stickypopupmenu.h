#pragma once

// A pop-up menu with a row of buttons above a list of items: controls (a memo, a button),
// text items with an image, and splitters. Each item and button is shown, enabled and
// pictured on its own; an item or button that "hides" closes the menu when clicked, the
// others leave closing to the command they run.

#include <QFrame>
#include <QList>
#include <QPointer>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kv::ui {

class ButtonBar;
class ImageList;

class StickyPopupMenu : public QFrame {
    Q_OBJECT
public:
    explicit StickyPopupMenu(QWidget *parent = nullptr);
    // Control items are not the menu's: they go back to having no parent, owned by their maker.
    ~StickyPopupMenu() override;

    // Where item and button images come from; the list must outlive the menu.
    void setImages(const ImageList *images);

    // ---- buttons
    int addButton(bool hides = false);
    int buttonCount() const { return int(m_buttons.size()); }
    void setButtonEnabled(int index, bool enabled);
    bool buttonEnabled(int index) const;
    void setButtonImage(int index, int image); // -1: none
    int buttonImage(int index) const;
    void setButtonCaption(int index, const QString &caption);
    QString buttonCaption(int index) const;
    QToolButton *button(int index) const;

    // ---- items
    // A control shown as an item, with an optional caption beside it.
    int addControlItem(QWidget *control, const QString &caption = {});
    int addItem(const QString &caption, int image, bool hides = false);
    int addSplitter();
    int itemCount() const { return int(m_items.size()); }
    void setItemVisible(int index, bool visible);
    // As set, whether or not the menu is showing.
    bool itemVisible(int index) const;
    bool itemHides(int index) const;
    QString itemCaption(int index) const;
    int itemImage(int index) const;
    QWidget *itemWidget(int index) const;
    // Text items changed while the menu lives; a disabled item ignores clicks.
    void setItemEnabled(int index, bool enabled);
    bool itemEnabled(int index) const;
    void setItemCaption(int index, const QString &caption);
    void setItemImage(int index, int image); // -1: none
    void setItemIconSize(const QSize &size);

    // Shows the menu at pos (screen coordinates), kept 10 pixels inside the right and bottom
    // edges of the screen there; returns where it went.
    QPoint popupat(const QPoint &pos);
    // Where a menu of this size goes when asked for at pos on a screen of this geometry.
    static QPoint clampedposition(const QPoint &pos, const QSize &size, const QRect &screen);

    // As a click by the user: the signal, and the menu closed first when the item hides.
    void clickItem(int index);
    void clickButton(int index);

signals:
    void itemClicked(int index);
    void buttonClicked(int index);
    void menuShown();
    void menuHidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Item {
        enum Kind { Control, Text, Splitter } kind;
        QWidget *widget;           // the row shown
        QPointer<QWidget> control; // its maker may free it first
        QString caption;
        int image = -1;
        bool hides = false;
        bool visible = true;
        bool enabled = true;
    };
    struct Button {
        int image = -1;
        bool hides = false;
    };
    QIcon image(int index) const;
    int addRow(Item item);

    const ImageList *m_images = nullptr;
    QSize m_itemIconSize{16, 16};
    ButtonBar *m_bar = nullptr;
    QVBoxLayout *m_itemsLayout = nullptr;
    QList<Item> m_items;
    QList<Button> m_buttons;
};

} // namespace kv::ui
