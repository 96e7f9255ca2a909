#pragma once

// A list of check items: each item shows its caption with its picture on the right, and a
// click anywhere on the item toggles it. An item's Tag is kept in Qt::UserRole.

#include <QIcon>
#include <QListWidget>

namespace kv::ui {

class CheckList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 60;
    static constexpr int IconSize = 48;

    explicit CheckList(QWidget *parent = nullptr);

    QListWidgetItem *addCheckItem(const QString &caption, const QIcon &icon = {}, int tag = 0, bool checked = false,
                                  bool enabled = true);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    static int itemTag(const QListWidgetItem *item);
    static bool isChecked(const QListWidgetItem *item);

    // Updates held until the matching endUpdate(); calls nest.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

signals:
    // Only when an item's checked state really changes, by a click or by setCheckState.
    void itemCheckChanged(QListWidgetItem *item, bool checked);

private:
    friend class CheckItem;
    void notifyCheckChanged(QListWidgetItem *item, bool checked) { emit itemCheckChanged(item, checked); }

    int m_tag = 0;
    int m_updateDepth = 0;
};

} // namespace kv::ui
