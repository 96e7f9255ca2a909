/*
 * Drives a table through edits, filters, indexes, navigation and destruction, and checks that the
 * attached item model shows the matching rows and signals each change properly. Data functions
 * supply rows that pair a lambda acting on the table with the expected outcome; the test function
 * then builds a fresh table and model, runs the lambda and compares, so no state passes between
 * rows. The order of setup matters: the table is filled first and then attached, and spies are
 * created after that, so they record only what the tested step causes. An item model tester
 * watches the signals for consistency throughout.
 */
#include "dataset/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kv::dataset;

namespace {

using Op = std::function<void(DataSet &)>;

// Five records whose natural order differs from their key order, so a change of index shows.
void fillFixture(DataSet &ds)
{
    // The definitions must be in place before createDataSet() builds the table from them. Their
    // order is relied on later: column 0 is "id" and column 1 is "name".
    ds.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32),
                      FieldDef(QStringLiteral("name"), FieldType::String, 20)};
    ds.createDataSet();
    // These five appends are also the five changes that refusedByFilterCallback() expects from
    // changeCount().
    ds.appendRecord({3, QStringLiteral("c")});
    ds.appendRecord({1, QStringLiteral("a")});
    ds.appendRecord({5, QStringLiteral("e")});
    ds.appendRecord({2, QStringLiteral("b")});
    ds.appendRecord({4, QStringLiteral("d")});
    // Appending moves the cursor, so it is put back on row 0. The navigation rows count from
    // there: next() twice ends on row 2.
    ds.first();
}

// The member order matters. The tester needs a constructed model, and since members are destroyed
// in reverse, the tester goes first, then the model, and the table it observes last.
struct Fixture {
    DataSet ds;
    DataSetModel model;
    QAbstractItemModelTester tester;

    Fixture() : tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        // The tester is already watching the still empty model here, so the attach below is
        // checked too, as a change from no rows to five.
        fillFixture(ds);
        model.setDataSet(&ds);
    }
};

// Every record's "id" as the model shows it, in row order.
QList<int> modelIds(const QAbstractItemModel &m)
{
    // EditRole gives the stored value and not the display text, so a text handler on the field
    // cannot disturb the comparison. A null cell would read as 0.
    QList<int> ids;
    for (int r = 0; r < m.rowCount(); ++r)
        ids << m.data(m.index(r, 0), Qt::EditRole).toInt();
    return ids;
}

// Reads column 1 whatever field it holds; after a reopen with other fields that need not be
// "name".
QStringList modelNames(const QAbstractItemModel &m)
{
    QStringList names;
    for (int r = 0; r < m.rowCount(); ++r)
        names << m.data(m.index(r, 1), Qt::DisplayRole).toString();
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, and calls a slot with the suffix _data first to fill
// the table of rows for the slot of the same name. A new test has to be declared here to run.
class TestDataSetModel : public QObject {
    Q_OBJECT

private slots:
    void followsTable_data();
    void followsTable();
    void headerAndRoles();
    void editPostChangesOneRow();
    void disabledControlsResetOnce();
    void currentRowFollowsNavigation_data();
    void currentRowFollowsNavigation();
    void detachesFromTable();
    void tableDestroyedFirst();
    void refusedByFilterCallback_data();
    void refusedByFilterCallback();
    void resetSlotEndsTheTable_data();
    void resetSlotEndsTheTable();
};

// The expected ids and names come from columns 0 and 1 in view order, so each row fixes the order
// of the records as well as which of them are visible.
void TestDataSetModel::followsTable_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");

    const QList<int> natural{3, 1, 5, 2, 4};
    const QStringList naturalNames{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("b"),
                                   QStringLiteral("d")};

    QTest::addRow("unchanged") << Op([](DataSet &) {}) << 2 << natural << naturalNames;
    // With no index active a new record goes to the end, so id 6 becomes row 5.
    QTest::addRow("append+post") << Op([](DataSet &ds) {
        ds.append();
        ds.fieldByName(QStringLiteral("id")).setInteger(6);
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("f"));
        ds.post();
    }) << 2 << QList<int>{3, 1, 5, 2, 4, 6}
                                 << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e"),
                                                QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("f")};
    // Record numbers start at 1 while model rows start at 0. Record 2 is id 1 in row 1, so the
    // inserted id 9 takes row 1 and pushes id 1 down to row 2.
    QTest::addRow("insert before the current record") << Op([](DataSet &ds) {
        ds.setRecNo(2);
        ds.insert();
        ds.fieldByName(QStringLiteral("id")).setInteger(9);
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("z"));
        ds.post();
    }) << 2 << QList<int>{3, 9, 1, 5, 2, 4} << QStringList{QStringLiteral("c"), QStringLiteral("z"),
                                                           QStringLiteral("a"), QStringLiteral("e"),
                                                           QStringLiteral("b"), QStringLiteral("d")};
    // Record 3 is id 5, named "e". Only its name changes, so the ids keep their natural order.
    QTest::addRow("edit+post") << Op([](DataSet &ds) {
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("E!"));
        ds.post();
    }) << 2 << natural
                               << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("E!"),
                                              QStringLiteral("b"), QStringLiteral("d")};
    QTest::addRow("edit+cancel") << Op([](DataSet &ds) {
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("E!"));
        ds.cancel();
    }) << 2 << natural << naturalNames;
    QTest::addRow("delete") << Op([](DataSet &ds) {
        ds.setRecNo(3);
        ds.deleteRecord();
    }) << 2 << QList<int>{3, 1, 2, 4}
                            << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("d")};
    QTest::addRow("delete last remaining") << Op([](DataSet &ds) {
        // The loop ends only because each delete leaves the cursor on a remaining record until
        // there is none.
        while (!ds.isEmpty())
            ds.deleteRecord();
    }) << 2 << QList<int>{} << QStringList{};
    QTest::addRow("filter on") << Op([](DataSet &ds) {
        // Setting the filter text and turning filtering on are separate steps. Ids 3, 5 and 4
        // pass, still in natural order.
        ds.setFilter(QStringLiteral("id > 2"));
        ds.setFiltered(true);
    }) << 2 << QList<int>{3, 5, 4}
                               << QStringList{QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("d")};
    QTest::addRow("filter on, then off") << Op([](DataSet &ds) {
        ds.setFilter(QStringLiteral("id > 2"));
        ds.setFiltered(true);
        ds.setFiltered(false);
    }) << 2 << natural << naturalNames;
    QTest::addRow("filter changed while on") << Op([](DataSet &ds) {
        ds.setFilter(QStringLiteral("id > 2"));
        ds.setFiltered(true);
        // A new expression applies at once while filtering is on, with no need to switch it off
        // and on. Ids 1 and 2 were hidden by the first filter, so rows must appear as well as
        // vanish.
        ds.setFilter(QStringLiteral("name = 'a' OR name = 'b'"));
    }) << 2 << QList<int>{1, 2} << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::addRow("edit moves record out of filter") << Op([](DataSet &ds) {
        ds.setFilter(QStringLiteral("id > 2"));
        ds.setFiltered(true);
        // The first visible record is id 3. Setting its id to 0 makes it fail "id > 2", so the
        // post must remove its row from the view though the record is still stored.
        ds.first();
        ds.edit();
        ds.fieldByName(QStringLiteral("id")).setInteger(0);
        ds.post();
    }) << 2 << QList<int>{5, 4} << QStringList{QStringLiteral("e"), QStringLiteral("d")};
    QTest::addRow("index") << Op([](DataSet &ds) {
        // addIndex() only defines the index; the order changes when setIndexName() selects it.
        ds.addIndex(QStringLiteral("byId"), QStringLiteral("id"));
        ds.setIndexName(QStringLiteral("byId"));
    }) << 2 << QList<int>{1, 2, 3, 4, 5}
                           << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d"), QStringLiteral("e")};
    QTest::addRow("descending index") << Op([](DataSet &ds) {
        // The last argument names the key fields to sort downward, which turns 1 to 5 into 5 to 1.
        ds.addIndex(QStringLiteral("byIdDown"), QStringLiteral("id"), ixNone, QStringLiteral("id"));
        ds.setIndexName(QStringLiteral("byIdDown"));
    }) << 2 << QList<int>{5, 4, 3, 2, 1}
                                      << QStringList{QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"),
                                                     QStringLiteral("b"), QStringLiteral("a")};
    // Sorting by name gives the same order as sorting by id, because the fixture pairs "a" with 1
    // up to "e" with 5.
    QTest::addRow("index field names") << Op([](DataSet &ds) { ds.setIndexFieldNames(QStringLiteral("name")); }) << 2
                                       << QList<int>{1, 2, 3, 4, 5}
                                       << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                      QStringLiteral("d"), QStringLiteral("e")};
    QTest::addRow("index, then natural order") << Op([](DataSet &ds) {
        ds.addIndex(QStringLiteral("byId"), QStringLiteral("id"));
        ds.setIndexName(QStringLiteral("byId"));
        ds.setIndexName(QStringLiteral(""));
    }) << 2 << natural << naturalNames;
    QTest::addRow("append under an index") << Op([](DataSet &ds) {
        ds.addIndex(QStringLiteral("byId"), QStringLiteral("id"));
        ds.setIndexName(QStringLiteral("byId"));
        // Under the index the key decides the place: id 0 sorts before 1, so the appended record
        // shows in row 0 and not at the end.
        ds.appendRecord({0, QStringLiteral("_")});
    }) << 2 << QList<int>{0, 1, 2, 3, 4, 5} << QStringList{QStringLiteral("_"), QStringLiteral("a"),
                                                           QStringLiteral("b"), QStringLiteral("c"),
                                                           QStringLiteral("d"), QStringLiteral("e")};
    QTest::addRow("range") << Op([](DataSet &ds) {
        ds.setIndexFieldNames(QStringLiteral("id"));
        // The range applies to the key of the active index, so the index is set first. Both bounds
        // are included: 2 to 4 shows ids 2, 3 and 4.
        ds.setRange({2}, {4});
    }) << 2 << QList<int>{2, 3, 4}
                           << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // Emptying removes the records but keeps the fields, hence two columns and no rows; closing,
    // in the next row, takes the columns away too.
    QTest::addRow("emptyDataSet") << Op([](DataSet &ds) { ds.emptyDataSet(); }) << 2 << QList<int>{} << QStringList{};
    QTest::addRow("close") << Op([](DataSet &ds) { ds.close(); }) << 0 << QList<int>{} << QStringList{};
    QTest::addRow("reopened with other fields") << Op([](DataSet &ds) {
        // The table is closed before its fields are redefined. Column 1 is now "w", so the
        // expected text is "1" and not "x"; a model that kept the old column layout would fail
        // here.
        ds.close();
        ds.fieldDefs() = {FieldDef(QStringLiteral("id"), FieldType::Int32),
                          FieldDef(QStringLiteral("w"), FieldType::Int16),
                          FieldDef(QStringLiteral("name"), FieldType::String, 10)};
        ds.createDataSet();
        ds.appendRecord({7, 1, QStringLiteral("x")});
    }) << 3 << QList<int>{7} << QStringList{QStringLiteral("1")};
}

// Whatever the table does, the model shows exactly its visible records, and the
// attached tester sees a consistent stream of signals.
void TestDataSetModel::followsTable()
{
    QFETCH(Op, op);
    QFETCH(int, columns);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);

    Fixture f;
    op(f.ds);

    QCOMPARE(f.model.columnCount(), columns);
    QCOMPARE(f.model.rowCount(), ids.size());
    // A closed table has no columns, so there are no cells to read and the counts above say it
    // all.
    if (columns > 0) {
        QCOMPARE(modelIds(f.model), ids);
        QCOMPARE(modelNames(f.model), names);
    }
}

void TestDataSetModel::headerAndRoles()
{
    Fixture f;
    QCOMPARE(f.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
    QCOMPARE(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));

    // Display goes through the field's text handler; edit gives the stored value.
    f.ds.setTextHandler(0, [](const Field &fld) { return QStringLiteral("#%1").arg(fld.asInteger()); });
    // Row 2 is id 5 in natural order. The handler set above affects display only, so the same cell
    // gives "#5" for one role and 5 for the other.
    const QModelIndex idx = f.model.index(2, 0);
    QCOMPARE(f.model.data(idx, Qt::DisplayRole).toString(), QStringLiteral("#5"));
    QCOMPARE(f.model.data(idx, Qt::EditRole).toInt(), 5);

    // A null cell: nothing to edit, nothing shown.
    f.ds.appendRecord({QVariant(), QStringLiteral("n")});
    // The new record is row 5. Its null id must come back as an invalid variant and not as 0, so
    // that an editor can tell the two apart, while the name beside it still shows.
    QCOMPARE(f.model.rowCount(), 6);
    QVERIFY(!f.model.data(f.model.index(5, 0), Qt::EditRole).isValid());
    QCOMPARE(f.model.data(f.model.index(5, 1), Qt::DisplayRole).toString(), QStringLiteral("n"));
}

// Posting an edit repaints that row only; the grid keeps its selection and scroll position.
void TestDataSetModel::editPostChangesOneRow()
{
    Fixture f;
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

    // Record 4 is row 3, holding id 2 and name "b".
    f.ds.setRecNo(4);
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("B!"));
    f.ds.post();

    QCOMPARE(reset.count(), 0);
    // The number of signals is left open, since setting the field and posting may each send one.
    // What matters is that the first and last index of each stay on row 3.
    QVERIFY(changed.count() > 0);
    for (const auto &args : changed) {
        QCOMPARE(args.at(0).toModelIndex().row(), 3);
        QCOMPARE(args.at(1).toModelIndex().row(), 3);
    }
    QCOMPARE(f.model.data(f.model.index(3, 1)).toString(), QStringLiteral("B!"));
}

// While controls are disabled (nested) the view hears nothing; the last enable sends one reset.
void TestDataSetModel::disabledControlsResetOnce()
{
    Fixture f;
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);

    // Two disables need two enables; the first enableControls() below must still leave the view
    // silent.
    f.ds.disableControls();
    f.ds.disableControls();
    f.ds.appendRecord({6, QStringLiteral("f")});
    f.ds.appendRecord({7, QStringLiteral("g")});
    // Deletes id 3, which leaves the cursor on id 1. The edit that follows therefore renames "a"
    // to "A!".
    f.ds.first();
    f.ds.deleteRecord();
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("A!"));
    f.ds.post();
    f.ds.setIndexFieldNames(QStringLiteral("id"));
    f.ds.enableControls();
    QCOMPARE(reset.count(), 0);
    // The table now holds 5 + 2 - 1 = 6 records, yet the model must answer 5. Until the reset, a
    // view has to get counts that agree with the signals it has received.
    QCOMPARE(f.model.rowCount(), 5); // still the picture from before
    f.ds.enableControls();

    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into separate macro arguments.
    QCOMPARE(modelIds(f.model), (QList<int>{1, 2, 4, 5, 6, 7}));
    QCOMPARE(modelNames(f.model), (QStringList{QStringLiteral("A!"), QStringLiteral("b"), QStringLiteral("d"),
                                               QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}));
}

// The expected row counts from 0 in the order the table has after the operation. The cursor starts
// on row 0.
void TestDataSetModel::currentRowFollowsNavigation_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("row");

    QTest::addRow("last") << Op([](DataSet &ds) { ds.last(); }) << 4;
    QTest::addRow("last, prior") << Op([](DataSet &ds) {
        ds.last();
        ds.prior();
    }) << 3;
    QTest::addRow("next twice") << Op([](DataSet &ds) {
        ds.next();
        ds.next();
    }) << 2;
    // Going to the last row beforehand makes the return to row 0 a real move, as the cursor
    // already starts there and the test demands a signal.
    QTest::addRow("last, first") << Op([](DataSet &ds) {
        ds.last();
        ds.first();
    }) << 0;
    QTest::addRow("setRecNo") << Op([](DataSet &ds) { ds.setRecNo(4); }) << 3;
    QTest::addRow("moveBy") << Op([](DataSet &ds) { ds.moveBy(2); }) << 2;
    QTest::addRow("locate") << Op([](DataSet &ds) { ds.locate(QStringLiteral("name"), {QStringLiteral("b")}); }) << 3;
    // In id order key 4 is in row 3; in natural order it would be row 4, so the result shows that
    // the row follows the index.
    QTest::addRow("findKey in index order") << Op([](DataSet &ds) {
        ds.setIndexFieldNames(QStringLiteral("id"));
        ds.findKey({4});
    }) << 3;
    QTest::addRow("gotoBookmark") << Op([](DataSet &ds) {
        // The bookmark is taken on row 4 and the cursor moved away, so only a working bookmark
        // brings it back.
        ds.setRecNo(5);
        const Bookmark b = ds.bookmark();
        ds.first();
        ds.gotoBookmark(b);
    }) << 4;
    QTest::addRow("index change keeps the record") << Op([](DataSet &ds) {
        // The cursor stays on the record and not on the row number: id 3 is row 0 in natural order
        // and row 2 in id order.
        ds.setRecNo(1);
        ds.setIndexFieldNames(QStringLiteral("id"));
    }) << 2;
    QTest::addRow("append goes to the new record") << Op([](DataSet &ds) {
        ds.appendRecord({6, QStringLiteral("f")});
    }) << 5;
}

void TestDataSetModel::currentRowFollowsNavigation()
{
    QFETCH(Op, op);
    QFETCH(int, row);

    Fixture f;
    QSignalSpy current(&f.model, &DataSetModel::currentRowChanged);
    op(f.ds);

    // An operation may pass through several rows and signal each of them, so only the last one
    // reported is compared, and it must agree with the table's own answer.
    QVERIFY(current.count() > 0);
    QCOMPARE(current.last().at(0).toInt(), row);
    QCOMPARE(f.ds.viewRowOfCurrent(), row);
}

// A model switched to another table, or destroyed, no longer hears the first table.
void TestDataSetModel::detachesFromTable()
{
    // One table has five rows and the other six, so the row count alone tells which one the model
    // shows.
    DataSet a, b;
    fillFixture(a);
    fillFixture(b);
    b.appendRecord({6, QStringLiteral("f")});

    auto model = std::make_unique<DataSetModel>();
    // The tester is made a child of the model so that it is destroyed along with it, as the model
    // is deleted in the middle of this test.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    model->setDataSet(&a);
    QCOMPARE(model->rowCount(), 5);
    model->setDataSet(&b);
    QCOMPARE(model->rowCount(), 6);

    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy current(model.get(), &DataSetModel::currentRowChanged);
    // Each of these calls would reach the spies or change the row count if the model still
    // listened to the first table.
    a.appendRecord({7, QStringLiteral("g")});
    a.last();
    a.close();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(current.count(), 0);
    QCOMPARE(model->rowCount(), 6);

    // Detaching leaves an empty model and sends one reset. Emptying the second table afterwards
    // must not add another, which the count below checks.
    model->setDataSet(nullptr);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);
    b.emptyDataSet();
    QCOMPARE(reset.count(), 1); // the detach itself

    // Destroyed while observing: the table must not call back into it.
    model->setDataSet(&b);
    model.reset();
    // Appending and closing both notify observers; if the destroyed model were still registered,
    // these calls would reach freed memory.
    b.appendRecord({8, QStringLiteral("h")});
    b.close();
    QVERIFY(!b.isOpen());
}

// The table may go first: the model empties itself and never touches the dead table.
void TestDataSetModel::tableDestroyedFirst()
{
    // Held by pointer so that the table can be destroyed while the model lives on.
    auto ds = std::make_unique<DataSet>();
    fillFixture(*ds);
    // Leaked if the check below fails, so that a dangling table shows as a failure, not a crash.
    auto *model = new DataSetModel;
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    model->setDataSet(ds.get());
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    ds.reset();

    // Nobody called setDataSet(nullptr), so the model has to drop its pointer when told that the
    // table is going. A single reset must cover the whole change to an empty model.
    QVERIFY(model->dataSet() == nullptr);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 0);
    // Reached only when the checks above pass, because a failing one returns from the function.
    // The tester goes too, as a child of the model.
    delete model;
}

void TestDataSetModel::resetSlotEndsTheTable_data()
{
    QTest::addColumn<bool>("byScroll"); // else the slot destroys the table itself
    QTest::addRow("the slot destroys the table") << false;
    QTest::addRow("the slot moves the cursor, its after-scroll destroys it") << true;
}

// A slot on the model's reset may end the table it shows: the model tells of the reset and
// touches the table no more; the last row it reports is none.
void TestDataSetModel::resetSlotEndsTheTable()
{
    QFETCH(bool, byScroll);
    auto ds = std::make_unique<DataSet>();
    fillFixture(*ds);
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(ds.get());
    QSignalSpy rows(&model, &DataSetModel::currentRowChanged);
    // The end of the table resets the model again and so enters the slot a second time. The flag
    // is cleared before anything else happens, so only the first reset acts.
    bool armed = true;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] {
        if (!std::exchange(armed, false))
            return;
        if (!byScroll) {
            ds.reset();
            return;
        }
        // The cursor move runs afterScroll, which destroys the table, and next() then raises. The
        // exception must be caught here, since it may not pass out of a slot through Qt's signal
        // delivery.
        try {
            ds->next();
        } catch (const DataSetError &) {
            // the call on the destroyed table raises; the slot goes on
        }
    });
    // Here the table dies two calls deep: setIndexFieldNames() resets the model, the slot calls
    // next(), and next() runs this handler. Both calls on the table have to notice and raise.
    if (byScroll)
        ds->afterScroll = [&](DataSet &) { ds.reset(); };
    // The call on the table its own observer destroyed raises.
    if (byScroll)
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds->setIndexFieldNames(QStringLiteral("id")));
    else
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds->emptyDataSet());
    // A cleared flag proves that the slot ran, so the test cannot pass merely because no reset
    // came.
    QVERIFY(!armed);
    QVERIFY(!ds);
    QVERIFY(model.dataSet() == nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!rows.isEmpty());
    // The value -1 stands for no current row. A row number from before the destruction must not be
    // the last thing a view hears.
    QCOMPARE(rows.last().at(0).toInt(), -1);
}

// Three ways to store a record named "x", the name the callback refuses. Where the caller began
// the insert or edit itself, the failed post leaves that state open; appendRecord() ends in
// Browse.
void TestDataSetModel::refusedByFilterCallback_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<DataSetState>("after"); // appendRecord takes back the record it began
    QTest::addRow("appendRecord") << Op([](DataSet &ds) {
        ds.appendRecord({6, QStringLiteral("x")});
    }) << DataSetState::Browse;
    QTest::addRow("insert and post") << Op([](DataSet &ds) {
        ds.insert();
        ds.fieldByName(QStringLiteral("id")).setInteger(6);
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("x"));
        ds.post();
    }) << DataSetState::Insert;
    QTest::addRow("edit and post") << Op([](DataSet &ds) {
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("x"));
        ds.post();
    }) << DataSetState::Edit;
}

// A post that another cursor's filter callback refuses by raising stores nothing: the record
// stays under edit, and the table and every model show the rows they showed before.
void TestDataSetModel::refusedByFilterCallback()
{
    QFETCH(Op, op);
    QFETCH(DataSetState, after);
    Fixture f;
    DataSet view;
    // The clone works on the same records as the first table but has its own filter, so a post on
    // one has to be judged by the filter of the other.
    view.cloneCursor(f.ds);
    view.setFilterCallback([](DataSet &ds) {
        // None of the five fixture records is named "x", so the filter hides nothing and raises
        // only when it meets the record being posted.
        if (ds.fieldByName(QStringLiteral("name")).asString() == u"x")
            throw DataSetError(QStringLiteral("no x here"));
        return true;
    });
    view.setFiltered(true);
    DataSetModel viewModel;
    QAbstractItemModelTester tester(&viewModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    viewModel.setDataSet(&view);
    const QStringList names{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("b"),
                            QStringLiteral("d")};

    // The exception starts in the callback of the second cursor but comes out of the call made on
    // the first.
    QVERIFY_THROWS_EXCEPTION(DataSetError, op(f.ds));
    QCOMPARE(f.ds.state(), after);
    // Drops the record still under edit before counting. After appendRecord() the table is already
    // in Browse, and the expected counts are the same.
    f.ds.cancel();
    QCOMPARE(f.ds.recordCount(), 5);
    QCOMPARE(view.recordCount(), 5);
    QCOMPARE(modelNames(f.model), names);
    QCOMPARE(modelNames(viewModel), names);
    // Only the five appends of the fixture count as changes; a refused post must leave no entry
    // behind.
    QCOMPARE(f.ds.changeCount(), 5);
}

// The tests need no window system, so a main function without a GUI application is enough. The
// include below is required because the class with Q_OBJECT is defined in a source file and not in
// a header.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
