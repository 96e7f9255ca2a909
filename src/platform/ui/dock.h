#pragma once

// A horizontal strip of picture items along the bottom of a window. An item carries a caption
// (not shown), a picture, a Tag and an associated object; a separator item divides the strip.
// New items start hidden. While the animation runs, the item under the mouse grows a little.
// The shown items sit centred in the strip at the image size, and smaller where the strip is
// too low or too narrow for them: the strip never asks its window for more width.

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QToolButton;

namespace kv::ui {

class Dock : public QWidget {
    Q_OBJECT
public:
    explicit Dock(QWidget *parent = nullptr);
    ~Dock() override;

    // Return the new item's index.
    int addItem(const QString &caption, const QIcon &image, int tag = 0, QObject *object = nullptr);
    // An index out of range appends.
    int insertItem(int index, const QString &caption, const QIcon &image, int tag = 0, QObject *object = nullptr);
    // A separator shows only while shown items stand on both sides of it; setItemVisible
    // leaves it alone.
    int addSeparator();

    int itemCount() const { return int(m_items.size()); }
    // The index of the first separator, -1 without one.
    int firstflaggeddockitem() const;
    bool isSeparator(int index) const;

    QString itemCaption(int index) const;
    QIcon itemImage(int index) const;
    void setItemImage(int index, const QIcon &image);
    int itemTag(int index) const;
    QObject *itemObject(int index) const;
    bool itemVisible(int index) const;
    void setItemVisible(int index, bool visible);
    QWidget *itemWidget(int index) const;

    int imageSize() const { return m_imageSize; }
    void setImageSize(int size);
    void setItemSpacing(int spacing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool animationEnabled() const { return m_animationEnabled; }
    void setAnimationEnabled(bool on);

    // Updates held until the matching endUpdate(); calls nest.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

signals:
    void itemClicked(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Item {
        QString caption;
        QIcon image;
        int tag = 0;
        QPointer<QObject> object;
        bool visible = false;
        bool separator = false;
        QWidget *widget = nullptr;
    };

    int insertEntry(int index, Item item);
    bool valid(int index) const { return index >= 0 && index < m_items.size(); }
    int indexOfWidget(const QObject *widget) const;
    void animationStep();
    void resetGrowth();
    void fitButton(QToolButton *button) const;
    int itemImageSize() const;
    int grownImageSize() const;
    int naturalSide() const;
    void itemsChanged();
    void showSeparators();
    void layoutItems();

    QList<Item> m_items;
    QTimer m_animationTimer;
    QPointer<QWidget> m_hovered;
    int m_imageSize = 40;
    int m_spacing = 5;
    int m_side = 0;
    int m_updateDepth = 0;
    bool m_animationEnabled = false;
};

} // namespace kv::ui
