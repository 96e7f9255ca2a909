// The main window's preparation of a side's lines: which corpus names the categories, the
// line count of the side, and the node column that grows to the longest node.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QFontMetrics>
#include <QTableView>
#include <QtTest>

using kv::dataset::DataSet;

namespace {

// Leaves `t` open with exactly one category row, indexed by id and positioned on it. The field
// definitions are replaced while the dataset is closed, and createDataSet then builds the table
// from them.
void fillcategories(DataSet &t, int id, const QString &name)
{
    t.close();
    t.fieldDefs() = {{QStringLiteral("idcb_text_categories"), kv::dataset::FieldType::Int32},
                     {QStringLiteral("cb_category"), kv::dataset::FieldType::String, 45}};
    t.createDataSet();
    t.appendRecord({id, name});
    t.setIndexFieldNames(QStringLiteral("idcb_text_categories"));
    t.first();
}

// One line per node, each "The NODE sat.", in category `category`.
void filllines(DataSet &t, const QStringList &nodes, int category)
{
    // Each call loads packet 94 into the dataset again, so a test can refill the same side with a
    // different number of lines.
    kv::dataset::loadBuiltinPacket(94, t);
    int id = 0;
    for (const QString &node : nodes) {
        t.append();
        // Zeroes the required fields first, so that the specific values assigned below overwrite
        // the placeholders and not the other way round.
        for (int f = 0; f < t.fieldCount(); ++f)
            if (t.field(f).def().required)
                t.field(f).setInteger(0);
        t.fieldByName(QStringLiteral("idcb_corpus_words")).setInteger(++id);
        t.fieldByName(QStringLiteral("cb_sentence_string"))
            .setString(QStringLiteral("The ") + node + QStringLiteral(" sat."));
        // Word positions count from 1 and the end is inclusive: "The " takes four characters, so
        // "cat" runs from 5 to 7 (4 + 3).
        t.fieldByName(QStringLiteral("cb_word_start")).setInteger(5);
        t.fieldByName(QStringLiteral("cb_word_end")).setInteger(4 + int(node.size()));
        t.fieldByName(QStringLiteral("cb_categoryid")).setInteger(category);
        t.fieldByName(QStringLiteral("cb_sentence_position_set")).setInteger(0);
        t.post();
    }
}

// Reads the Category text of the first line. filllines sets only the numeric cb_categoryid, so the
// name expected here has to come from preparelinefields.
QString categoryofline(DataSet &t)
{
    t.first();
    return t.fieldByName(QStringLiteral("Category")).asString();
}

} // namespace

class TestLineFieldsWindow : public QObject {
    Q_OBJECT

private slots:
    void categoriesBySide();
    void nodeColumnGrows();
};

void TestLineFieldsWindow::categoriesBySide()
{
    MainWindowFixture f;
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    // Both tables use id 3 under different names, so the resulting text alone shows which table
    // was consulted.
    fillcategories(hub.CategoriesClientDataSet, 3, QStringLiteral("Fiction"));
    fillcategories(hub.CategoriesClientDataSet2, 3, QStringLiteral("Speeches"));

    filllines(hub.RightLinesClientDataSet1, {QStringLiteral("cat"), QStringLiteral("dog")}, 3);
    w.preparelinefields(3);
    QCOMPARE(categoryofline(hub.RightLinesClientDataSet1), QStringLiteral("Speeches"));
    QCOMPARE(w.rightallfeatures[0], 2);

    // Sides 3 and 2 share the right-hand lines. Refilling with one line instead of two also shows
    // that the count is replaced, not kept at 2 or added up.
    filllines(hub.RightLinesClientDataSet1, {QStringLiteral("cat")}, 3);
    w.preparelinefields(2);
    QCOMPARE(categoryofline(hub.RightLinesClientDataSet1), QStringLiteral("Fiction"));
    QCOMPARE(w.rightallfeatures[0], 1);

    // Category 9 is in neither table, and side 1 is expected to show "General". The right count
    // must stay at 1 while the left becomes 3.
    filllines(hub.LeftLinesClientDataSet1, {QStringLiteral("cat"), QStringLiteral("cow"), QStringLiteral("owl")}, 9);
    w.preparelinefields(1);
    QCOMPARE(categoryofline(hub.LeftLinesClientDataSet1), QStringLiteral("General"));
    QCOMPARE(w.leftallfeatures[0], 3);
    QCOMPARE(w.rightallfeatures[0], 1);
}

void TestLineFieldsWindow::nodeColumnGrows()
{
    MainWindowFixture f;
    TForm5 &w = *Form5;
    QTableView *grid = w.DBAdvGrid1;
    QVERIFY(grid && grid->model() && grid->model()->columnCount() > 2);
    const QString longest = QStringLiteral("extraordinarily");
    QFont bold = grid->font();
    // Measured in bold on a copy of the font, which leaves the grid's own font unchanged.
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(longest);

    // Starts far too narrow, so the width check passes only if the column really grew. The longest
    // node sits in the middle, so measuring just the first or last line would not be enough.
    grid->setColumnWidth(2, 10);
    filllines(Form2->LeftLinesClientDataSet1, {QStringLiteral("cat"), longest, QStringLiteral("dog")}, 1);
    w.preparelinefields(1);
    QVERIFY2(grid->columnWidth(2) >= needed, qPrintable(QString::number(grid->columnWidth(2))));

    // The lines from the first pass are still loaded; only the width differs, now three times what
    // the longest node needs.
    grid->setColumnWidth(2, needed * 3);
    w.preparelinefields(1);
    QCOMPARE(grid->columnWidth(2), needed * 3); // never narrowed
}

KV_WINDOW_TEST_MAIN(TestLineFieldsWindow)
#include "tst_linefields_window.moc"
