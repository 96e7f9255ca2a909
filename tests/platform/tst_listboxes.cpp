// The two lists of the platform layer: the bound list (captions from a record, the choice and
// the table's cursor) and the check list's click and choice signals.

#include "ui/dblistbox.h"
#include "ui/smoothlistbox.h"

#include "dataset/dataset.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Rebuilds the table from rows. Closing it first lets one table be filled twice, the new records
// replacing the old ones, and the cursor is left on the first record, which
// followsTheCursorWhenAsked counts on.
void fill(DataSet &table, const QList<std::pair<QString, int>> &rows)
{
    table.close();
    table.fieldDefs() = {FieldDef(QStringLiteral("meta_text"), FieldType::String, 60),
                         FieldDef(QStringLiteral("meta_freq"), FieldType::Int32),
                         FieldDef(QStringLiteral("kind"), FieldType::Int32)};
    table.createDataSet();
    for (const auto &[text, freq] : rows)
        table.appendRecord({text, freq, freq % 3});
    table.first();
}

} // namespace

class TestListBoxes : public QObject {
    Q_OBJECT

private slots:
    void captionsFromTheRecord();
    void choiceMovesTheCursorAndAReloadForgetsIt();
    void followsTheCursorWhenAsked();
    void checkClicksAndChoice();
};

void TestListBoxes::captionsFromTheRecord()
{
    DataSet table(QStringLiteral("Labels"));
    fill(table, {{QStringLiteral("A <b> & c"), 7}, {QStringLiteral("Poems"), 12}});
    kv::ui::DBListBox list;
    list.setDataSet(&table);
    // Tag names match field names without regard to case: <#META_TEXT> finds meta_text.
    list.setCaptionTemplate(QStringLiteral("<#META_TEXT> (<#meta_freq>)<#nofield>"));
    QCOMPARE(list.itemCount(), 2);
    QCOMPARE(list.itemText(0), QStringLiteral("A <b> & c (7)")); // texts as they are; unknown fields empty
    list.setInfoField(QStringLiteral("kind"));
    // The info field follows the caption after a blank. Row 1 has meta_freq 12, and 12 % 3 is the
    // 0 at the end.
    QCOMPARE(list.itemText(1), QStringLiteral("Poems (12) 0"));
    // The handler gets caption and info apart, before they are joined, and may change both.
    // Clearing info takes the joining blank away too, so row 1 reads "1: Poems (12)" with nothing
    // after it.
    list.setItemTextHandler([](int row, QString &caption, QString &info) {
        caption = QString::number(row) + QStringLiteral(": ") + caption;
        info.clear();
    });
    QCOMPARE(list.itemText(1), QStringLiteral("1: Poems (12)"));
    // The model must give a view the same text as itemText, with the handler's changes in it.
    QCOMPARE(list.model()->data(list.model()->index(1, 0)).toString(), list.itemText(1));
    table.close();
    QCOMPARE(list.itemCount(), 0);
}

void TestListBoxes::choiceMovesTheCursorAndAReloadForgetsIt()
{
    DataSet table(QStringLiteral("Labels"));
    fill(table, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
    kv::ui::DBListBox list;
    list.setDataSet(&table);
    QSignalSpy chosen(&list, &kv::ui::DBListBox::itemSelectionChanged);
    QCOMPARE(list.selectedItem(), -1); // nothing chosen for the user
    list.setSelectedItem(2);
    // Items count from 0 and records from 1, so item 2 is record 3.
    QCOMPARE(table.recNo(), 3);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.last().at(0).toInt(), 2);
    table.first(); // the cursor moving alone leaves the choice
    QCOMPARE(list.selectedItem(), 2);
    // Refilling closes and recreates the same table. The old choice of item 2 has no meaning in
    // the new one-row table, so it falls back to -1, and that change is signalled.
    fill(table, {{QStringLiteral("d"), 4}});
    QCOMPARE(list.selectedItem(), -1);
    QCOMPARE(chosen.last().at(0).toInt(), -1);
    list.setSelectedItem(-1); // already none: nothing to tell
    // Two signals in all: one for choosing item 2, one for the reload.
    QCOMPARE(chosen.size(), 2);
}

void TestListBoxes::followsTheCursorWhenAsked()
{
    DataSet table(QStringLiteral("Lists"));
    fill(table, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    kv::ui::DBListBox list;
    list.setDataSet(&table);
    list.setFollowsCursor(true);
    // Following takes effect at once: the cursor already stands on the first record, so item 0 is
    // chosen without any move.
    QCOMPARE(list.selectedItem(), 0);
    table.next();
    QCOMPARE(list.selectedItem(), 1);
}

void TestListBoxes::checkClicksAndChoice()
{
    kv::ui::SmoothListBox list;
    list.addCategory(1, QStringLiteral("One"));
    list.addItem(QStringLiteral("a"), {}, 1, 10, true);
    list.addItem(QStringLiteral("b"), {}, 1, 11, true);
    QSignalSpy clicks(&list, &kv::ui::SmoothListBox::itemCheckClicked);
    QSignalSpy chosen(&list, &kv::ui::SmoothListBox::itemSelectionChanged);
    list.setItemChecked(0, false); // the program's own change is no click
    QCOMPARE(clicks.size(), 0);
    // The category's heading takes row 0 of the inner widget, which puts "a" at row 1 and "b" at
    // row 2. The signal still carries the list's own index for "b", 1.
    list.listWidget()->item(2)->setCheckState(Qt::Unchecked); // as a click on "b" does
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.last(), (QVariantList{1, false}));
    // QListWidget tells of a new text and a new check state through the same itemChanged signal,
    // so a changed text must not be counted as a click.
    list.listWidget()->item(2)->setText(QStringLiteral("b2")); // no check change
    QCOMPARE(clicks.size(), 1);
    list.setSelectedItem(1);
    QCOMPARE(list.selectedItem(), 1);
    QCOMPARE(chosen.last(), (QVariantList{1}));
    list.setSelectedItem(-1);
    QCOMPARE(chosen.last(), (QVariantList{-1}));

    // A list without check boxes: the user cannot tick its items.
    kv::ui::SmoothListBox plain;
    plain.setShowCheckBoxes(false);
    plain.addItem(QStringLiteral("x"));
    QVERIFY(!plain.itemChecked(0));
    // With no category added there is no heading row, so item 0 is also the widget's row 0.
    QVERIFY(!(plain.listWidget()->item(0)->flags() & Qt::ItemIsUserCheckable));
}

QTEST_MAIN(TestListBoxes)
#include "tst_listboxes.moc"
