#pragma once

// A list of check items grouped under category headers. A header is a bold row that cannot be
// selected or checked; an item added to a category goes below that category's last row.
// Items are addressed by their index among items only, headers not counted, in display order.

#include <QIcon>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace kv::ui {

class SmoothListBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int NoCategory = -1;

    explicit SmoothListBox(QWidget *parent = nullptr);

    // A second category with an id already in use is ignored; returns whether it was added.
    bool addCategory(int id, const QString &text);
    int categoryCount() const { return int(m_categoryIds.size()); }
    int categoryId(int index) const { return m_categoryIds.value(index, NoCategory); }
    QString categoryText(int id) const;

    // An item of an unknown category goes to the end, under no header. Returns its index.
    int addItem(const QString &caption, const QIcon &icon = {}, int categoryId = NoCategory, int tag = 0,
                bool checked = false, bool iconOnLeft = true);
    int itemCount() const;
    QString itemCaption(int index) const;
    int itemTag(int index) const;
    int itemCategory(int index) const;
    bool itemChecked(int index) const;
    void setItemChecked(int index, bool checked);
    // Removes every item; the category headers stay.
    void clearItems();
    bool itemIconOnLeft(int index) const;

    // Items added later show a check box (the default) or none.
    void setShowCheckBoxes(bool on) { m_checkBoxes = on; }

    // Updates held until the matching endUpdate(); calls nest.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    // The chosen item, -1 for none; -1 chooses none.
    int selectedItem() const;
    void setSelectedItem(int index);

    QListWidget *listWidget() const { return m_list; }
    // The item index of a row of the list widget; -1 for a category heading or no item.
    int indexOfItem(const QListWidgetItem *item) const;

signals:
    // The user ticked or unticked an item (not setItemChecked).
    void itemCheckClicked(int index, bool checked);
    // The chosen item changed: its index, or -1.
    void itemSelectionChanged(int index);

private:
    QListWidgetItem *itemAt(int index) const;
    int rowAfterCategory(int id) const;

    QListWidget *m_list = nullptr;
    QList<int> m_categoryIds;
    int m_updateDepth = 0;
    bool m_checkBoxes = true;
    int m_settingCheck = 0; // setItemChecked at work: no click to tell
    int m_lastSelected = -1;
};

} // namespace kv::ui
