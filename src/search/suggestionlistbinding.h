#pragma once

// A list box that shows a table of the data hub, one item per visible record, rebuilt whenever
// the table opens, closes, is filtered or has a record changed.

#include "dataset/dataset.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kv::ui {
class SmoothListBox;
}

class SuggestionListBinding : public QObject, public kv::dataset::DataSetObserver {
public:
    // The caption of a row (a view row of the table).
    using Caption = std::function<QString(kv::dataset::DataSet &, int row)>;
    using Icon = std::function<QIcon(kv::dataset::DataSet &, int row)>;

    // With checks, every item shows a check box.
    SuggestionListBinding(kv::ui::SmoothListBox *list, kv::dataset::DataSet *table, Caption caption, Icon icon = {},
                          bool checks = false);
    ~SuggestionListBinding() override;

    void reload();

    // Each item also shows a bar for this value of its row, against the list's largest; an
    // item whose value is empty shows none.
    using Bar = std::function<QVariant(kv::dataset::DataSet &, int row)>;
    void setbar(Bar bar);

    // The text of a field of a view row; empty for an unknown field or a closed table.
    static QString fieldtextat(kv::dataset::DataSet &table, int row, const QString &field);
    // "<field a> (<field b>)", with `blanks` before the bracket.
    static Caption withfrequency(const QString &text, const QString &frequency, int blanks = 1);

    void dataSetReset(kv::dataset::DataSet &) override { reload(); }
    void recordChanged(kv::dataset::DataSet &, int) override { reload(); }
    void dataSetDestroyed(kv::dataset::DataSet &) override { m_table = nullptr; }

private:
    QPointer<kv::ui::SmoothListBox> m_list;
    kv::dataset::DataSet *m_table;
    Caption m_caption;
    Icon m_icon;
    bool m_checks;
    Bar m_bar;
};
