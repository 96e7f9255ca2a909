#pragma once

// A list bound to a table: one item per visible record, in the cursor's order. An item shows a
// caption made from a template whose <#field> tags the record fills as they are, then its info text
// (a field's text); a hook may change both before they are shown. Choosing an item moves the
// table's cursor to its record. A reload of the table leaves no item chosen.

#include <QListView>

#include <functional>

namespace kv::dataset {
class DataSet;
class DataSetModel;
} // namespace kv::dataset

namespace kv::ui {

class DBListBox : public QListView {
    Q_OBJECT
public:
    explicit DBListBox(QWidget *parent = nullptr);

    void setDataSet(kv::dataset::DataSet *ds);
    kv::dataset::DataSet *dataSet() const;
    void setCaptionTemplate(const QString &miniHtml);
    void setInfoField(const QString &field);
    // The row's caption and info text, both changeable, before they are shown.
    using ItemTextHandler = std::function<void(int row, QString &caption, QString &info)>;
    void setItemTextHandler(ItemTextHandler handler);

    // The choice follows the table's current record (off: only the user chooses).
    void setFollowsCursor(bool follows);

    int itemCount() const;
    // As shown: the caption, and the info text after a blank when there is one.
    QString itemText(int row) const;
    int selectedItem() const; // -1: none
    // -1 chooses none.
    void setSelectedItem(int row);

signals:
    // After the choice changed: the chosen row, or -1.
    void itemSelectionChanged(int row);

private:
    void bindSelection();
    void selectionMoved();

    kv::dataset::DataSetModel *m_source = nullptr;
    class CaptionModel *m_captions = nullptr;
    int m_lastSelected = -1;
    bool m_followsCursor = false;
};

} // namespace kv::ui
