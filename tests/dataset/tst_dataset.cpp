// Behaviour of the in-memory table: cursor, edits, text widths, indexes, key search,
// filters, cloned cursors, change log and whole-table operations.

#include "dataset/column.h"
#include "dataset/dataset.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <tuple>
#include <utility>

using namespace kv::dataset;

namespace {

// Replaces the field definitions through the reference that fieldDefs() returns and then opens the
// table from them. The order matters: createDataSet() builds the columns from the definitions in
// place at that moment. Each FieldDef is given as name, type, size and required flag, with the
// last two optional.
void create(DataSet &ds, const QList<FieldDef> &defs)
{
    ds.fieldDefs() = defs;
    ds.createDataSet();
}

// The values of one field in view order, walked with the cursor.
QString column(DataSet &ds, const QString &field = QStringLiteral("id"))
{
    // Reading a whole column moves the cursor, and the walk stops with eof() set and the last
    // record still current. A test that wants to go on from a known place has to reposition
    // afterwards, as deleteMovesOn() does with first().
    QStringList out;
    // The handle is fetched once, outside the loop. It reads whatever record is current at the
    // time of the call, so next() changes what asString() returns. A null comes out as empty text.
    const Field f = ds.fieldByName(field);
    for (ds.first(); !ds.eof(); ds.next())
        out << f.asString();
    return out.join(u' ');
}

// Records are identified by the value of their id field, not by their position. The tests can
// therefore tell "same record" from "same place" after a sort, a filter or a delete.
int currentId(DataSet &ds)
{
    return ds.fieldByName(QStringLiteral("id")).asInteger();
}

// id, a, k, s: ties on every key, nulls in a and s, mixed case in s.
void fillIndexTable(DataSet &ds)
{
    // The values are picked so that each index order has ties to settle. Rows 2 and 5 agree on
    // both a and k, for example, which makes the expected orders depend on ties staying in the
    // order the rows were added.
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("a"), FieldType::Int32},
                {QStringLiteral("k"), FieldType::Int32},
                {QStringLiteral("s"), FieldType::String, 20}});
    // An invalid QVariant stands for a null field value when it is passed to appendRecord().
    const QVariant null;
    ds.appendRecord({1, 2, 5, QStringLiteral("b")});
    ds.appendRecord({2, 1, 7, QStringLiteral("B")});
    ds.appendRecord({3, null, 5, QStringLiteral("a")});
    ds.appendRecord({4, 2, 9, QStringLiteral("A")});
    ds.appendRecord({5, 1, 7, QStringLiteral("b")});
    ds.appendRecord({6, 3, 1, null});
    ds.appendRecord({7, 1, 5, QStringLiteral("B")});
}

void fillSimple(DataSet &ds, int rows)
{
    // The third value is i * 7 % 5, so rows 1 to 5 get v = 2, 4, 1, 3, 0. Sorted by v they run 5 3
    // 1 4 2, which differs from the natural order. Row 6 gives 42 % 5 = 2 and starts the cycle
    // again, so from six rows on v has duplicates.
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("name"), FieldType::String, 20},
                {QStringLiteral("v"), FieldType::Int32}});
    for (int i = 1; i <= rows; ++i)
        ds.appendRecord({i, QStringLiteral("n%1").arg(i), (i * 7) % 5});
}

// A plain C++ copy of one row of the filter table. The expected results come from predicates over
// these structs, so they do not depend on the expression parser or on the columns that are being
// tested.
struct FilterRow {
    int id, filteredout;
    double ds1;
    int featurevalue, categoryid;
    QString corpus;
    int lexClass, cbLexicalItem;
    qint64 idcorpustexts;
    QString textcategory;
    double r;
};

// The rows hold near misses on purpose: "News", "news" and "News " differ by case or a trailing
// space, and 7, 70 and 17 would be confused by a comparison of text prefixes or suffixes.
// featurevalue is id - 1, so it covers 0 to 11 without gaps. Changing a row can make a filter test
// meaningless, which filterExpressions() checks for.
const QList<FilterRow> &filterRows()
{
    static const QList<FilterRow> rows = {
        {1, 0, 0.0, 0, 3, QStringLiteral("O'Brien's texts"), 0, 42, 7, QStringLiteral("News"), 1.5},
        {2, 1, 2.5, 1, 1, QStringLiteral("Main corpus"), 1, 10, 7, QStringLiteral("news"), 2.0},
        {3, 0, -1.0, 2, 3, QStringLiteral("O'Brien"), 2, 42, 3, QStringLiteral("Fiction"), 2.5},
        {4, 1, 0.5, 3, 2, QStringLiteral("Main corpus"), 0, 5, 7, QStringLiteral("News"), -0.5},
        {5, 0, 0.0, 4, 3, QStringLiteral("o'brien's texts"), 1, 41, 2, QStringLiteral("Academic"), 3.0},
        {6, 1, 7.0, 5, 4, QStringLiteral("O'Brien's texts"), 2, 43, 7, QStringLiteral("News "), 0.0},
        {7, 1, 0.001, 6, 3, QStringLiteral("Spoken"), 0, 42, 70, QStringLiteral("News"), 2.49},
        {8, 0, 3.0, 7, 1, QStringLiteral("O'Brien's texts "), 1, 142, 17, QStringLiteral("Fiction"), 10.0},
        {9, 1, 0.0, 8, 0, QStringLiteral(""), 2, 0, 7, QStringLiteral(""), 2.5},
        {10, 0, 12.0, 9, 3, QStringLiteral("Main corpus"), 0, 42, 0, QStringLiteral("News"), -3.25},
        {11, 1, -0.5, 10, 5, QStringLiteral("O'Brien's texts"), 1, 4, 8, QStringLiteral("Spoken"), 1.0},
        {12, 0, 1.0, 11, 2, QStringLiteral("Web"), 2, 24, 7, QStringLiteral("news"), 2.0},
    };
    return rows;
}

void fillFilterTable(DataSet &ds)
{
    // The columns use several storage types, Int16, UInt8, Int32, Int64, Float and both kinds of
    // text, so that the filter comparisons are exercised on each. The definitions are in the same
    // order as the values in the appendRecord() call below, and the two lists have to change
    // together.
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("filteredout"), FieldType::Int16},
                {QStringLiteral("ds1"), FieldType::Float},
                {QStringLiteral("featurevalue"), FieldType::Int32},
                {QStringLiteral("categoryid"), FieldType::Int32},
                {QStringLiteral("corpus_display_name"), FieldType::WideString, 120},
                {QStringLiteral("lex_class"), FieldType::UInt8},
                {QStringLiteral("cb_lexical_item"), FieldType::Int32},
                {QStringLiteral("idcorpustexts"), FieldType::Int64},
                {QStringLiteral("textcategory"), FieldType::String, 30},
                {QStringLiteral("r"), FieldType::Float}});
    for (const FilterRow &x : filterRows())
        ds.appendRecord({x.id, x.filteredout, x.ds1, x.featurevalue, x.categoryid, x.corpus, x.lexClass,
                         x.cbLexicalItem, x.idcorpustexts, x.textcategory, x.r});
}

// Gives the ids of the matching rows in the same space-separated form as column(), so the two
// strings can be compared directly. The rows are visited in natural order, so the result fits a
// dataset without an index.
QString expectedIds(const std::function<bool(const FilterRow &)> &pred)
{
    QStringList out;
    for (const FilterRow &x : filterRows())
        if (pred(x))
            out << QString::number(x.id);
    return out.join(u' ');
}

// Runs the call and returns the message of the DataSetError it raised, or an empty string when it
// raised nothing. Any other exception type passes through and fails the test.
template <typename F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const DataSetError &e) {
        return e.message();
    }
    return {};
}

} // namespace

using RowPredicate = std::function<bool(const FilterRow &)>;
// Qt Test keeps test data in QVariant, so the predicate type has to be known to the meta-type
// system before addColumn<RowPredicate>() and QFETCH can use it. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(RowPredicate)

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the private slots as tests, in the order of declaration. A slot whose name
    // ends in _data is not a test itself but supplies the rows for the slot of the same name
    // without the suffix. The tests keep no state in the class, so they can be run singly or
    // reordered.
    void emptyTable();
    void navigation_data();
    void navigation();
    void bookmarks();
    void editStates();
    void editOutsideEditRaises();
    void requiredFieldOnPost();
    void autoIncOnPost();
    void cancelRestores();
    void deleteMovesOn();
    void insertBeforeCurrent();
    void textWidth_data();
    void textWidth();
    void integerWrites_data();
    void integerWrites();
    void columnsGrow();
    void fieldLookup();
    void fieldTextAndNumber_data();
    void fieldTextAndNumber();
    void checkFieldNames_data();
    void checkFieldNames();
    void indexOrder_data();
    void indexOrder();
    void numericKeyOrder_data();
    void numericKeyOrder();
    void caseFoldIsAsciiOnly_data();
    void caseFoldIsAsciiOnly();
    void keySearch_data();
    void keySearch();
    void keySearchOnPackedWidths_data();
    void keySearchOnPackedWidths();
    void ranges_data();
    void ranges();
    void locate_data();
    void locate();
    void filterExpressions_data();
    void filterExpressions();
    void filterErrors_data();
    void filterErrors();
    void filterSwitch();
    void filterCallback();
    void editLeavesFilter();
    void clonesShareRows();
    void cloneSettings();
    void changeLog();
    void wholeTable();
    void dataRoundTrip();
    void failedLoadKeepsTable_data();
    void failedLoadKeepsTable();
    void copyIndexes();
    void displayControlAndEvents();
    void largeIndexAndFilter();
};

// An open table without rows is at its beginning and its end at once, and its record number is 0,
// while real records count from 1. The four moves must leave that unchanged and must not raise, in
// contrast to a closed table, where wholeTable() expects an exception.
void TestDataSet::emptyTable()
{
    DataSet ds;
    QCOMPARE(ds.state(), DataSetState::Inactive);
    create(ds, {{QStringLiteral("id"), FieldType::Int32}});
    QCOMPARE(ds.state(), DataSetState::Browse);
    QVERIFY(ds.bof());
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.recordCount(), 0);
    ds.first();
    ds.next();
    ds.last();
    ds.prior();
    QVERIFY(ds.bof() && ds.eof());
    QCOMPARE(ds.recNo(), 0);
}

// The rows fix when the two end flags are set. first() sets bof at once, but last() does not set
// eof: that takes a further next() that finds no record. Running off an end leaves the nearest
// record current.
void TestDataSet::navigation_data()
{
    // Steps: f first, l last, n next, p prior, mN moveBy(N), rN setRecNo(N).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addRow("first") << "f" << 1 << true << false;
    QTest::addRow("first next") << "f n" << 2 << false << false;
    QTest::addRow("first prior stays") << "f p" << 1 << true << false;
    QTest::addRow("bof then next") << "f p n" << 2 << false << false;
    // Record 3 is already the last one, so next() cannot move and sets eof instead, with recNo
    // still 3.
    QTest::addRow("last next stays") << "l n" << 3 << false << true;
    QTest::addRow("past the end many times") << "f n n n n n" << 3 << false << true;
    // The next() at the end did not step beyond record 3, so prior() goes to record 2 and clears
    // eof. If eof were a position of its own after the last record, prior() would come back to 3.
    QTest::addRow("eof then prior") << "l n p" << 2 << false << false;
    QTest::addRow("last prior") << "l p" << 2 << false << false;
    QTest::addRow("moveBy forward") << "f m2" << 3 << false << false;
    // From record 1 a move by 9 is cut off at record 3 and sets eof. The row above moves by 2 and
    // lands on record 3 exactly, which leaves eof clear.
    QTest::addRow("moveBy past end") << "f m9" << 3 << false << true;
    QTest::addRow("moveBy past start") << "l m-9" << 1 << true << false;
    QTest::addRow("setRecNo") << "f r2" << 2 << false << false;
}

void TestDataSet::navigation()
{
    QFETCH(QString, steps);
    QFETCH(int, recNo);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    DataSet ds;
    fillSimple(ds, 3);
    // The first character of a step selects the call and the rest is its argument, so "m-9"
    // becomes moveBy(-9) and "r2" becomes setRecNo(2).
    for (const QString &s : steps.split(u' ')) {
        switch (s.at(0).toLatin1()) {
        case 'f':
            ds.first();
            break;
        case 'l':
            ds.last();
            break;
        case 'n':
            ds.next();
            break;
        case 'p':
            ds.prior();
            break;
        case 'm':
            ds.moveBy(s.mid(1).toInt());
            break;
        case 'r':
            ds.setRecNo(s.mid(1).toInt());
            break;
        }
    }
    QCOMPARE(ds.recNo(), recNo);
    QCOMPARE(currentId(ds), recNo); // ids follow natural order
    QCOMPARE(ds.bof(), bof);
    QCOMPARE(ds.eof(), eof);
    QCOMPARE(ds.recordCount(), 3);
}

// A bookmark stands for a record, not for a position in the view. It has to survive a change of
// order, and it has to stop working for good once its record is deleted.
void TestDataSet::bookmarks()
{
    DataSet ds;
    fillSimple(ds, 5);
    ds.setRecNo(3);
    const Bookmark b = ds.bookmark();
    QVERIFY(b.isValid());
    QVERIFY(ds.bookmarkValid(b));
    ds.first();
    ds.gotoBookmark(b);
    QCOMPARE(currentId(ds), 3);

    // Still the same record under another order.
    ds.setIndexFieldNames(QStringLiteral("v"));
    // By v the rows run 5 3 1 4 2, so record 3 is now second in the view. A bookmark that
    // remembered view position 3 would land on id 1 here.
    ds.first();
    ds.gotoBookmark(b);
    QCOMPARE(currentId(ds), 3);

    // The goto before this line left the cursor on record 3, so this deletes exactly the
    // bookmarked record.
    ds.deleteRecord();
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(b));
    // A new record must not take the deleted record's place.
    ds.appendRecord({9, QStringLiteral("new"), 0});
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(b));
}

// Covers both ways into a writable state. append() opens a new record in Insert and edit() opens
// the current one in Edit. post() returns to Browse from either, and after an append it leaves the
// cursor on the new record.
void TestDataSet::editStates()
{
    DataSet ds;
    fillSimple(ds, 2);
    ds.append();
    QCOMPARE(ds.state(), DataSetState::Insert);
    ds.fieldByName(QStringLiteral("id")).setInteger(3);
    ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("n3"));
    ds.post();
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(currentId(ds), 3);
    ds.first();
    ds.edit();
    QCOMPARE(ds.state(), DataSetState::Edit);
    ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("changed"));
    ds.post();
    QCOMPARE(column(ds, QStringLiteral("name")), QStringLiteral("changed n2 n3"));
    QCOMPARE(column(ds), QStringLiteral("1 2 3"));
}

// In Browse state the setters must raise, whether they write a number, write text or clear the
// field. The final comparison makes sure that the refused calls left the stored text as it was.
void TestDataSet::editOutsideEditRaises()
{
    DataSet ds;
    fillSimple(ds, 2);
    ds.first();
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(QStringLiteral("v")).setInteger(4));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.fieldByName(QStringLiteral("name")).clear());
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("n1"));
}

void TestDataSet::requiredFieldOnPost()
{
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32, 0, true}, {QStringLiteral("name"), FieldType::String, 10}});
    ds.append();
    ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("x"));
    // The required id is still null, so the post is refused. The cancel() that follows has to drop
    // the pending record completely, which the record count of 0 confirms.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.post());
    ds.cancel();
    QCOMPARE(ds.recordCount(), 0);
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setInteger(1);
    ds.post();
    QCOMPARE(ds.recordCount(), 1);
}

// The key field is not written by the test. Each post() has to fill it with the next number,
// starting from 1.
void TestDataSet::autoIncOnPost()
{
    DataSet ds;
    create(ds, {{QStringLiteral("key"), FieldType::AutoInc}, {QStringLiteral("name"), FieldType::String, 10}});
    for (const char *n : {"a", "b", "c"}) {
        ds.append();
        ds.fieldByName(QStringLiteral("name")).setString(QString::fromLatin1(n));
        ds.post();
    }
    QCOMPARE(column(ds, QStringLiteral("key")), QStringLiteral("1 2 3"));
    QCOMPARE(column(ds, QStringLiteral("name")), QStringLiteral("a b c"));
}

void TestDataSet::cancelRestores()
{
    DataSet ds;
    fillSimple(ds, 3);
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName(QStringLiteral("name")).setString(QStringLiteral("zz"));
    ds.fieldByName(QStringLiteral("v")).clear();
    // While the record is being edited, reads already return the pending value. That is what makes
    // the check after cancel() meaningful: the value has visibly changed before it is restored.
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("zz"));
    ds.cancel();
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("n2"));
    // Row 2 was filled with 2 * 7 % 5 = 4. The field had been cleared during the edit, so cancel()
    // must bring back a value where there was a null.
    QCOMPARE(ds.fieldByName(QStringLiteral("v")).asInteger(), 4);

    // Cancelling an append differs from cancelling an edit: there is no earlier record to restore,
    // and the pending one has to vanish from the count and from the view.
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setInteger(4);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(column(ds), QStringLiteral("1 2 3"));
}

void TestDataSet::deleteMovesOn()
{
    DataSet ds;
    fillSimple(ds, 4);
    ds.setRecNo(2);
    // Deleting record 2 of 1 2 3 4 makes its successor, id 3, current at the same view position.
    // When the last record is deleted there is no successor, so further down the cursor falls back
    // to the record before it, again id 3.
    ds.deleteRecord();
    QCOMPARE(currentId(ds), 3);
    QCOMPARE(ds.recNo(), 2);
    ds.last();
    ds.deleteRecord();
    QCOMPARE(currentId(ds), 3);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(column(ds), QStringLiteral("1 3"));
    // column() left the cursor at the end, so it is put back on id 1. The first delete then moves
    // on to id 3 and the second removes that one too, which empties the table.
    ds.first();
    ds.deleteRecord();
    ds.deleteRecord();
    QCOMPARE(ds.recordCount(), 0);
    QVERIFY(ds.bof() && ds.eof());
}

// insert() places the new record before the current one in natural order, where append() would put
// it last. Starting from 1 2 3, inserting 8 at record 2 gives 1 8 2 3, and inserting 9 at the
// first record gives 9 1 8 2 3.
void TestDataSet::insertBeforeCurrent()
{
    DataSet ds;
    fillSimple(ds, 3);
    ds.setRecNo(2);
    ds.insert();
    ds.fieldByName(QStringLiteral("id")).setInteger(8);
    ds.post();
    QCOMPARE(currentId(ds), 8);
    ds.first();
    ds.insertRecord({9, QStringLiteral("x"), 0});
    QCOMPARE(currentId(ds), 9);
    QCOMPARE(column(ds), QStringLiteral("9 1 8 2 3"));

    // An empty table has no current record to insert before, and the insert still has to work.
    DataSet empty;
    create(empty, {{QStringLiteral("id"), FieldType::Int32}});
    empty.insertRecord({5});
    QCOMPARE(column(empty), QStringLiteral("5"));
}

// The width of a text field counts bytes for both types: UTF-8 bytes for String, and two bytes for
// each UTF-16 unit for WideString. Text that is too long is cut without an error, and the cut
// falls back to the last whole character that fits.
void TestDataSet::textWidth_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString e = QStringLiteral("\u00e9");         // 2 bytes in UTF-8
    const QString euro = QStringLiteral("\u20ac");      // 3 bytes
    const QString smile = QStringLiteral("\U0001F600"); // 4 bytes, a surrogate pair
    QTest::addRow("ascii fits") << FieldType::String << 5 << "hello"
                                << "hello";
    QTest::addRow("ascii cut") << FieldType::String << 3 << "hello"
                               << "hel";
    // The text takes 4 + 2 = 6 bytes. A plain cut at 5 would keep the first half of the accented
    // letter, so the whole letter has to go and only 4 bytes are used.
    QTest::addRow("2-byte char dropped") << FieldType::String << 5 << QStringLiteral("abcd") + e << "abcd";
    QTest::addRow("2-byte char fits") << FieldType::String << 6 << QStringLiteral("abcd") + e
                                      << QStringLiteral("abcd") + e;
    QTest::addRow("3-byte char, one byte short") << FieldType::String << 4 << QStringLiteral("ab") + euro << "ab";
    QTest::addRow("3-byte char, two bytes short") << FieldType::String << 3 << QStringLiteral("ab") + euro << "ab";
    QTest::addRow("3-byte char fits") << FieldType::String << 5 << QStringLiteral("ab") + euro
                                      << QStringLiteral("ab") + euro;
    QTest::addRow("4-byte char, one byte short") << FieldType::String << 4 << QStringLiteral("a") + smile << "a";
    QTest::addRow("4-byte char, three bytes short") << FieldType::String << 2 << QStringLiteral("a") + smile << "a";
    QTest::addRow("4-byte char fits") << FieldType::String << 5 << QStringLiteral("a") + smile + QStringLiteral("b")
                                      << QStringLiteral("a") + smile;
    // Six bytes hold three UTF-16 units, so "abcd" keeps three letters and not six.
    QTest::addRow("wide cut") << FieldType::WideString << 6 << "abcd"
                              << "abc";
    QTest::addRow("wide keeps non-ascii") << FieldType::WideString << 4 << e + euro + QStringLiteral("x") << e + euro;
    // The text is two letters and a surrogate pair, 4 units or 8 bytes. Width 6 has room for just
    // the first half of the pair, so the pair is dropped whole.
    QTest::addRow("wide pair not split") << FieldType::WideString << 6 << QStringLiteral("ab") + smile << "ab";
    QTest::addRow("wide pair fits") << FieldType::WideString << 8 << QStringLiteral("ab") + smile
                                    << QStringLiteral("ab") + smile;
    QTest::addRow("wide cut after pair") << FieldType::WideString << 6
                                         << QStringLiteral("a") + smile + QStringLiteral("b")
                                         << QStringLiteral("a") + smile;
}

void TestDataSet::textWidth()
{
    QFETCH(FieldType, type);
    QFETCH(int, width);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    DataSet ds;
    create(ds, {{QStringLiteral("t"), type, width}});
    Field t = ds.fieldByName(QStringLiteral("t"));
    // The same text is written in three ways, by setString(), by setValue() and by appendRecord().
    // The loop below expects one result from all of them, so none may skip the cut. The handle t
    // is taken before the first record exists and stays usable throughout.
    ds.append();
    t.setString(input);
    ds.post();
    ds.append();
    t.setValue(input);
    ds.post();
    ds.appendRecord({input});
    for (ds.first(); !ds.eof(); ds.next()) {
        QCOMPARE(t.asString(), expected);
        // For a String field the bytes are the UTF-8 text, so they are compared as well. An
        // incomplete character left at the cut would show up here.
        if (type == FieldType::String)
            QCOMPARE(t.asBytes(), expected.toUtf8());
    }
}

// An integer written through the typed setter reads back as the same integer written as a
// variant, for every field type.
void TestDataSet::integerWrites_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("expected"); // asLargeInt
    // An Int8 field keeps the low 8 bits: 300 - 256 = 44. The value wraps rather than being
    // clamped to 127 or refused.
    QTest::newRow("int8 wraps") << FieldType::Int8 << qint64(300) << qint64(44);
    QTest::newRow("int16") << FieldType::Int16 << qint64(-5) << qint64(-5);
    QTest::newRow("int32") << FieldType::Int32 << qint64(123456) << qint64(123456);
    QTest::newRow("int64") << FieldType::Int64 << (qint64(1) << 40) << (qint64(1) << 40);
    QTest::newRow("uint8") << FieldType::UInt8 << qint64(255) << qint64(255);
    QTest::newRow("uint16") << FieldType::UInt16 << qint64(65535) << qint64(65535);
    QTest::newRow("autoinc") << FieldType::AutoInc << qint64(9) << qint64(9);
    // Any non-zero integer is stored as true in a Boolean field and reads back as 1, so the 7
    // itself is not kept.
    QTest::newRow("boolean") << FieldType::Boolean << qint64(7) << qint64(1);
    QTest::newRow("boolean false") << FieldType::Boolean << qint64(0) << qint64(0);
    QTest::newRow("float") << FieldType::Float << qint64(-12) << qint64(-12);
    // The expected value here is a placeholder. integerWrites() does not compare DateTime fields
    // as integers, just their variant and text forms.
    QTest::newRow("datetime") << FieldType::DateTime << qint64(86400000) << qint64(-1);
    QTest::newRow("string") << FieldType::String << qint64(42) << qint64(42);
    QTest::newRow("wide string") << FieldType::WideString << qint64(-3) << qint64(-3);
}

void TestDataSet::integerWrites()
{
    QFETCH(FieldType, type);
    QFETCH(qint64, value);
    QFETCH(qint64, expected);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("v"), type, 20}});
    // Both handles read the current record, so they serve for the two rows alike. Row 1 is written
    // with setLargeInt() and row 2 with setValue(), and the checks below compare the one against
    // the other.
    Field id = ds.fieldByName(QStringLiteral("id")), v = ds.fieldByName(QStringLiteral("v"));
    ds.append();
    id.setInteger(1);
    v.setLargeInt(value);
    ds.post();
    ds.append();
    id.setInteger(2);
    v.setValue(QVariant(value));
    ds.post();
    ds.first();
    // The results of the first row are copied into locals before next(), because afterwards v
    // reads the second row.
    const QVariant typed = v.value();
    const QString typedText = v.asString();
    const qint64 typedInt = type == FieldType::DateTime ? 0 : v.asLargeInt();
    ds.next();
    QCOMPARE(typed, v.value());
    QCOMPARE(typedText, v.asString());
    if (type != FieldType::DateTime) {
        QCOMPARE(typedInt, v.asLargeInt());
        QCOMPARE(typedInt, expected);
    }
    // setInteger() is a third way to write, and it is tried on the Int32 row alone. It also goes
    // through edit() on an existing record, where the writes above went through append().
    if (type == FieldType::Int32) {
        ds.first();
        ds.edit();
        v.setInteger(-7);
        ds.post();
        QCOMPARE(v.asInteger(), -7);
    }
}

// Column values survive growth one row at a time past the size where the values move to
// storage of their own, and a large jump within it.
void TestDataSet::columnsGrow()
{
    // This test works on the columns directly, without a DataSet around them. n and t refer to the
    // objects that ints and texts own, and the casts rely on makeColumn() returning a
    // NumericColumn<qint32> for Int32 and a BytesColumn for String.
    auto ints = makeColumn(FieldType::Int32);
    auto texts = makeColumn(FieldType::String);
    auto &n = static_cast<NumericColumn<qint32> &>(*ints);
    auto &t = static_cast<BytesColumn &>(*texts);
    // Each stored value is computed from its row number, r * 3 or r as text, so lost() can check a
    // row without keeping a second copy. The largest value, just under 9,000,000, fits easily in
    // 32 bits.
    const auto fill = [&](std::size_t from, std::size_t to, std::size_t step) {
        for (std::size_t r = from; r < to; r += step) {
            n.set(RowId(r), qint32(r * 3));
            t.set(RowId(r), QByteArray::number(qulonglong(r)));
        }
    };
    // The first row that lost its values, or -1.
    const auto lost = [&](std::size_t rows, std::size_t step) -> qint64 {
        for (std::size_t r = 0; r < rows; r += step)
            if (n.get(RowId(r)) != qint32(r * 3) || t.get(RowId(r)) != QByteArray::number(qulonglong(r)))
                return qint64(r);
        return -1;
    };
    ints->resize(262000);
    texts->resize(262000);
    fill(0, 262000, 1);
    // From here the columns grow by a single row at a time. Each new row has to read as null
    // before it is written, and afterwards all 262400 rows are read again, since values could be
    // lost at whichever resize moves them.
    for (std::size_t r = 262000; r < 262400; ++r) {
        ints->resize(r + 1);
        texts->resize(r + 1);
        QVERIFY(ints->isNull(RowId(r)));
        fill(r, r + 1, 1);
    }
    QCOMPARE(lost(262400, 1), qint64(-1));
    // One large jump. The added rows must be null up to the very last, and the rows written before
    // must keep their values. Just every 997th new row is then filled, which touches the whole
    // length without writing millions of texts.
    ints->resize(3000000);
    texts->resize(3000000);
    QVERIFY(ints->isNull(2999999));
    QVERIFY(texts->isNull(262400));
    fill(262400, 3000000, 997);
    QCOMPARE(lost(262400, 1), qint64(-1));
    for (std::size_t r = 262400; r < 3000000; r += 997)
        QCOMPARE(n.get(RowId(r)), qint32(r * 3));
    // Shrinking has to forget the values that are cut off. Row 15 held 45 before, and after the
    // column has grown back to 20 rows it must read as null, while row 9 still holds 9 * 3 = 27.
    ints->resize(10);
    ints->resize(20);
    QVERIFY(ints->isNull(15));
    QCOMPARE(n.get(9), qint32(27));
}

void TestDataSet::fieldLookup()
{
    DataSet ds;
    fillSimple(ds, 1);
    ds.first();
    QCOMPARE(ds.fieldCount(), 3);
    QCOMPARE(ds.fieldNames(), QStringList({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("v")}));
    // Field names are matched without regard to case, but the handle reports the name as it was
    // defined.
    const Field f = ds.fieldByName(QStringLiteral("NaMe"));
    QCOMPARE(f.index(), 1);
    QCOMPARE(f.name(), QStringLiteral("name"));
    QCOMPARE(f.asString(), QStringLiteral("n1"));
    QCOMPARE(ds.field(2).name(), QStringLiteral("v"));
    // The two lookups differ in how they treat an unknown name. findField() returns a handle that
    // is not valid, and fieldByName() raises an error that contains the name.
    QVERIFY(!ds.findField(QStringLiteral("missing")).isValid());
    QVERIFY(ds.findField(QStringLiteral("V")).isValid());
    QVERIFY(errorOf([&] { ds.fieldByName(QStringLiteral("missing")); }).contains(QStringLiteral("missing")));
}

void TestDataSet::fieldTextAndNumber_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addRow("absent field") << "missing"
                                  << "" << 0;
    QTest::addRow("null") << "empty"
                          << "" << 0;
    // The upper-case name is deliberate: the field is defined as "i", so this row also checks that
    // the helpers ignore case.
    QTest::addRow("integer") << "I"
                             << "-42" << -42;
    // The number is rounded, not cut: 2.5 gives 3, while the text keeps the fraction.
    QTest::addRow("real") << "r"
                          << "2.5" << 3;
    // The text is returned with its leading space, and the conversion to a number skips that
    // space.
    QTest::addRow("text") << "s"
                          << " 17" << 17;
}

// The current record's field read by name, as on a card or a menu: what is not there reads as
// empty and 0, never as an error.
void TestDataSet::fieldTextAndNumber()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, number);
    DataSet ds;
    create(ds, {{QStringLiteral("i"), FieldType::Int32},
                {QStringLiteral("r"), FieldType::Float},
                {QStringLiteral("s"), FieldType::String, 10},
                {QStringLiteral("empty"), FieldType::Int32}});
    ds.appendRecord({-42, 2.5, QStringLiteral(" 17"), QVariant()});
    ds.first();
    QCOMPARE(fieldText(ds, field), text);
    QCOMPARE(fieldInteger(ds, field), number);
    QCOMPARE(currentFieldText(ds, field), text);
}

// The names form one list separated by semicolons. The check runs one way: each listed name must
// exist in the table, and the table may have fields that the list does not mention.
void TestDataSet::checkFieldNames_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("missing"); // empty when the check passes
    QTest::addRow("all present") << "id;name;v;extra"
                                 << "";
    QTest::addRow("extra fields in the table") << "id;v"
                                               << "";
    QTest::addRow("one missing") << "id;colour;v"
                                 << "colour";
    QTest::addRow("last missing") << "id;name;v;extra;size"
                                  << "size";
}

void TestDataSet::checkFieldNames()
{
    QFETCH(QString, names);
    QFETCH(QString, missing);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("name"), FieldType::String, 10},
                {QStringLiteral("v"), FieldType::Int32},
                {QStringLiteral("extra"), FieldType::Memo}});
    // The flag catches both kinds of failure. An unexpected error fails inside the handler, where
    // its message can be shown, and an error that should have come but did not is found by the
    // comparison at the end.
    bool raised = false;
    try {
        ds.checkFieldNames(names);
    } catch (const DataSetError &e) {
        raised = true;
        QVERIFY2(!missing.isEmpty(), qPrintable(e.message()));
        QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
    }
    QCOMPARE(raised, !missing.isEmpty());
}

void TestDataSet::indexOrder_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<unsigned>("options");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<QString>("caseInsFields");
    QTest::addColumn<bool>("byFieldNames"); // setIndexFieldNames instead of a named index
    QTest::addColumn<QString>("order");
    // Rows (id: a k s): 1: 2 5 b, 2: 1 7 B, 3: null 5 a, 4: 2 9 A, 5: 1 7 b, 6: 3 1 null, 7: 1 5 B
    QTest::addRow("natural") << "" << 0u << ""
                             << "" << true << "1 2 3 4 5 6 7";
    // Nulls come before all values when ascending, so id 3 leads. Rows with equal keys keep the
    // order they were added in: a = 1 gives 2 5 7 and a = 2 gives 1 4.
    QTest::addRow("int, nulls first, ties stable") << "a" << 0u << ""
                                                   << "" << false << "3 2 5 7 1 4 6";
    // Descending order reverses the keys but not the ties. k = 7 still gives 2 before 5, and k = 5
    // gives 1 3 7.
    QTest::addRow("descending option") << "k" << unsigned(ixDescending) << ""
                                       << "" << false << "4 2 5 1 3 7 6";
    // Direction is set for each field separately. Within k = 5 the second field still ascends from
    // null through 1 to 2, which gives 3 7 1.
    QTest::addRow("first field descending") << "k;a" << 0u << "k"
                                            << "" << false << "4 2 5 3 7 1 6";
    QTest::addRow("second field descending") << "a;k" << 0u << "k"
                                             << "" << false << "3 2 5 7 4 1 6";
    QTest::addRow("descFields case-insensitive names") << "a;k" << 0u << "K"
                                                       << "" << false << "3 2 5 7 4 1 6";
    // Without case folding, text is ordered by character code and capitals precede small letters:
    // null, A (4), B (2 7), a (3), b (1 5).
    QTest::addRow("text ordinal") << "s" << 0u << ""
                                  << "" << false << "6 4 2 7 3 1 5";
    // With folding, a and A become ties and fall back to natural order, 3 before 4. Likewise b and
    // B give 1 2 5 7.
    QTest::addRow("text caseInsFields") << "s" << 0u << ""
                                        << "s" << false << "6 3 4 1 2 5 7";
    QTest::addRow("text case-insensitive option") << "s" << unsigned(ixCaseInsensitive) << ""
                                                  << "" << false << "6 3 4 1 2 5 7";
    QTest::addRow("text case-insensitive then int") << "s;k" << 0u << ""
                                                    << "s" << false << "6 3 4 1 7 2 5";
    QTest::addRow("field names k;a") << "k;a" << 0u << ""
                                     << "" << true << "6 3 7 1 2 5 4";
    QTest::addRow("field names a;k") << "a;k" << 0u << ""
                                     << "" << true << "3 7 2 5 1 4 6";
    QTest::addRow("field names ignore case") << "S" << 0u << ""
                                             << "" << true << "6 4 2 7 3 1 5";
}

void TestDataSet::indexOrder()
{
    QFETCH(QString, fields);
    QFETCH(unsigned, options);
    QFETCH(QString, descFields);
    QFETCH(QString, caseInsFields);
    QFETCH(bool, byFieldNames);
    QFETCH(QString, order);
    DataSet ds;
    fillIndexTable(ds);
    if (byFieldNames) {
        ds.setIndexFieldNames(QStringLiteral("k")); // a different order first, so "" must undo it
        ds.setIndexFieldNames(fields);
    } else {
        // Two indexes are defined so that the name has to pick out the right one. The name is set
        // in another case than it was defined in, which must not matter.
        ds.addIndex(QStringLiteral("byLex"), fields, options, descFields, caseInsFields);
        ds.addIndex(QStringLiteral("other"), QStringLiteral("k"));
        ds.setIndexName(QStringLiteral("BYLEX"));
    }
    QCOMPARE(column(ds), order);
    QCOMPARE(ds.recordCount(), 7);
    if (!byFieldNames) {
        ds.setIndexName(QStringLiteral(""));
        QCOMPARE(column(ds), QStringLiteral("1 2 3 4 5 6 7"));
    }
}

void TestDataSet::numericKeyOrder_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariantList>("values"); // rows 1..6
    QTest::addColumn<bool>("desc");
    QTest::addColumn<QString>("order");
    const QVariant null;
    const auto day = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(12, 0))); };
    // Ascending: null, the minimum, a tie kept in natural order, then upwards.
    const QString asc = QStringLiteral("3 4 2 6 1 5");
    QTest::addRow("int8") << FieldType::Int8 << QVariantList{5, -3, null, -128, 127, -3} << false << asc;
    // The values above 127 matter here. Compared as signed bytes, 200 and 255 would be -56 and -1
    // and would sort before 0. The uint16 row does the same with 60000 and 65535.
    QTest::addRow("uint8") << FieldType::UInt8 << QVariantList{200, 7, null, 0, 255, 7} << false << asc;
    QTest::addRow("int16") << FieldType::Int16 << QVariantList{300, -300, null, -32768, 32767, -300} << false << asc;
    QTest::addRow("uint16") << FieldType::UInt16 << QVariantList{60000, 7, null, 0, 65535, 7} << false << asc;
    QTest::addRow("int32")
        << FieldType::Int32
        << QVariantList{70000, -1, null, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), -1}
        << false << asc;
    // Five thousand million does not fit in 32 bits, and the extremes of the type leave no spare
    // value that a key could use to mark a null.
    QTest::addRow("int64") << FieldType::Int64
                           << QVariantList{Q_INT64_C(5000000000),
                                           Q_INT64_C(-5000000000),
                                           null,
                                           std::numeric_limits<qint64>::min(),
                                           std::numeric_limits<qint64>::max(),
                                           Q_INT64_C(-5000000000)}
                           << false << asc;
    // Neighbours that differ only in the lowest bit, in a column with a null.
    QTest::addRow("int64 neighbours") << FieldType::Int64 << QVariantList{3, 2, null, -1, 4, 2} << false << asc;
    QTest::addRow("float neighbours") << FieldType::Float
                                      << QVariantList{std::nextafter(1.0, 2.0), 1.0, null, -1.0, 2.0, 1.0} << false
                                      << asc;
    QTest::addRow("float") << FieldType::Float << QVariantList{2.5, -0.5, null, -1e300, 1e300, -0.5} << false << asc;
    // Plus and minus zero compare as equal, so rows 1, 2 and 6 are ties in natural order. A key
    // made from the raw bits would separate them and move row 2 away from its place between 1 and
    // 6.
    QTest::addRow("float zero signs") << FieldType::Float << QVariantList{0.0, -0.0, null, -1e-300, 1e-300, 0.0}
                                      << false << "3 4 1 2 6 5";
    QTest::addRow("datetime") << FieldType::DateTime
                              << QVariantList{day(2020, 1, 1), day(1999, 12, 31), null,
                                              day(1700, 1, 1), day(9999, 12, 31), day(1999, 12, 31)}
                              << false << asc;
    QTest::addRow("boolean") << FieldType::Boolean << QVariantList{true, false, null, false, true, false} << false
                             << "3 2 4 6 1 5";
    // Descending, no nulls: the maximum first, ties still in natural order.
    const QString desc = QStringLiteral("5 1 3 2 6 4");
    QTest::addRow("int32 desc")
        << FieldType::Int32
        << QVariantList{70000, -1, 0, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), -1}
        << true << desc;
    QTest::addRow("int64 desc") << FieldType::Int64
                                << QVariantList{Q_INT64_C(5000000000),
                                                Q_INT64_C(-5000000000),
                                                0,
                                                std::numeric_limits<qint64>::min(),
                                                std::numeric_limits<qint64>::max(),
                                                Q_INT64_C(-5000000000)}
                                << true << desc;
    QTest::addRow("float desc") << FieldType::Float << QVariantList{2.5, -0.5, 0.0, -1e300, 1e300, -0.5} << true
                                << desc;
}

void TestDataSet::numericKeyOrder()
{
    QFETCH(FieldType, type);
    QFETCH(QVariantList, values);
    QFETCH(bool, desc);
    QFETCH(QString, order);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("x"), type}});
    for (int i = 0; i < values.size(); ++i)
        ds.appendRecord({i + 1, values[i]});
    // Alone and followed by a second key: ids follow natural order, so both orders agree.
    ds.addIndex(QStringLiteral("x"), QStringLiteral("x"), ixNone, desc ? QStringLiteral("x") : QStringLiteral(""));
    ds.addIndex(QStringLiteral("xid"), QStringLiteral("x;id"), ixNone, desc ? QStringLiteral("x") : QStringLiteral(""));
    ds.setIndexName(QStringLiteral("x"));
    QCOMPARE(column(ds), order);
    ds.setIndexName(QStringLiteral("xid"));
    QCOMPARE(column(ds), order);
}

void TestDataSet::caseFoldIsAsciiOnly_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addRow("string") << FieldType::String;
    QTest::addRow("wide string") << FieldType::WideString;
}

void TestDataSet::caseFoldIsAsciiOnly()
{
    QFETCH(FieldType, type);
    DataSet ds;
    // Row 1 is é and row 2 is É. If they were folded together they would tie and come out as 1 2,
    // so the expected 2 1 shows that they were not. É is lower than é both as a code unit (C9 and
    // E9) and in UTF-8 (C3 89 and C3 A9), so one expected order serves both field types.
    create(ds, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("s"), type, 40}});
    ds.appendRecord({1, QStringLiteral("\u00e9")}); // é
    ds.appendRecord({2, QStringLiteral("\u00c9")}); // É
    ds.appendRecord({3, QStringLiteral("e")});
    ds.appendRecord({4, QStringLiteral("E")});
    ds.appendRecord({5, QStringLiteral("Z")});
    ds.addIndex(QStringLiteral("ci"), QStringLiteral("s"), ixCaseInsensitive);
    ds.setIndexName(QStringLiteral("ci"));
    // e/E fold together and keep natural order; É and é stay apart, ordered by code.
    QCOMPARE(column(ds), QStringLiteral("3 4 5 2 1"));
}

// A key may give fewer values than the index has fields and then matches on the leading ones,
// stopping at the first such row in index order. A failed exact search must leave the cursor where
// it was. For findNearest the found column is not used.
void TestDataSet::keySearch_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariantList>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("id"); // record afterwards; the cursor starts on the last (id 6)
    // Index a;k order: 3(null,5) 7(1,5) 2(1,7) 5(1,7) 1(2,5) 4(2,9) 6(3,1)
    QTest::addRow("findKey full") << "findKey" << QVariantList{1, 7} << true << 2;
    QTest::addRow("findKey partial") << "findKey" << QVariantList{2} << true << 1;
    QTest::addRow("findKey partial first of ties") << "findKey" << QVariantList{1} << true << 7;
    QTest::addRow("findKey missing") << "findKey" << QVariantList{4} << false << 6;
    QTest::addRow("findKey missing second field") << "findKey" << QVariantList{1, 6} << false << 6;
    QTest::addRow("gotoKey") << "gotoKey" << QVariantList{2, 9} << true << 4;
    QTest::addRow("gotoKey missing") << "gotoKey" << QVariantList{2, 8} << false << 6;
    QTest::addRow("findNearest exact") << "findNearest" << QVariantList{1, 7} << true << 2;
    QTest::addRow("findNearest between") << "findNearest" << QVariantList{2, 6} << true << 4;
    // No row has (1,8), so the search goes to the first row after that place. The rows with a = 1
    // end at (1,7), and the next one is (2,5), id 1.
    QTest::addRow("findNearest past a group") << "findNearest" << QVariantList{1, 8} << true << 1;
    QTest::addRow("findNearest partial") << "findNearest" << QVariantList{2} << true << 1;
}

void TestDataSet::keySearch()
{
    QFETCH(QString, op);
    QFETCH(QVariantList, key);
    QFETCH(bool, found);
    QFETCH(int, id);
    DataSet ds;
    fillIndexTable(ds);
    ds.addIndex(QStringLiteral("ak"), QStringLiteral("a;k"));
    ds.setIndexName(QStringLiteral("ak"));
    // The cursor starts on id 6, which none of the successful searches in the table returns. Still
    // being on 6 afterwards therefore means that the search did not move it.
    ds.last();
    QCOMPARE(currentId(ds), 6);
    if (op == QStringLiteral("findKey")) {
        QCOMPARE(ds.findKey(key), found);
    } else if (op == QStringLiteral("gotoKey")) {
        ds.setKey(key);
        QCOMPARE(ds.gotoKey(), found);
    } else {
        ds.findNearest(key);
    }
    QCOMPARE(currentId(ds), id);
}

void TestDataSet::keySearchOnPackedWidths_data()
{
    QTest::addColumn<QVariantList>("values"); // of x in rows 1..n; the row after them is null
    QTest::addColumn<QVariantList>("keys");   // each sought alone and with the id of a row
    QTest::addColumn<QVariant>("wider");      // appended between two rounds of searches
    const qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    // These keys are tried against each set of values. Two do not fit in 32 bits, and 2.5 equals
    // no integer, so a search that squeezed its key into the column's type first would find rows
    // it should not.
    const QVariantList outside{-1, 0, Q_INT64_C(5000000000), Q_INT64_C(-5000000000), 2.5};
    // The key 256 is chosen because its lowest byte is 0, and 0 is stored in row 1. A key cut to
    // the width of the column would wrongly match. The other sets work the same way: 128 cut to a
    // signed byte is -128, and 65536 cut to two bytes is 0.
    QTest::addRow("a byte") << QVariantList{0, 200, 255, 7, 200} << (QVariantList{200, 201, 256} + outside)
                            << QVariant(-70000);
    QTest::addRow("a signed byte") << QVariantList{-128, 5, 127, -1, 5} << (QVariantList{-128, 127, -2, 128} + outside)
                                   << QVariant(300);
    QTest::addRow("two bytes") << QVariantList{300, 65535, 0, 300} << (QVariantList{300, 65535, 65536} + outside)
                               << QVariant(-1);
    QTest::addRow("two bytes, signed") << QVariantList{-32768, 32767, -300, -300}
                                       << (QVariantList{-32768, -300, 32767, 32768, -32769} + outside) << QVariant(hi);
    QTest::addRow("three bytes") << QVariantList{70000, 16777215, 1, 70000}
                                 << (QVariantList{70000, 16777215, 16777216, 69999} + outside) << QVariant(-5);
    QTest::addRow("three bytes, signed") << QVariantList{-8388608, 8388607, -70000, -70000}
                                         << (QVariantList{-8388608, 8388607, -70000, -8388609} + outside)
                                         << QVariant(lo);
    QTest::addRow("four bytes") << QVariantList{lo, hi, 20000000, -1, 20000000}
                                << (QVariantList{lo, hi, 20000000, 19999999} + outside) << QVariant(3);
}

// A 32-bit integer key held at each width, ascending and descending, alone and before a second
// field, is found where an ordinary sort of the values puts it; the same once a row has widened
// the column under the kept indexes.
void TestDataSet::keySearchOnPackedWidths()
{
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, keys);
    QFETCH(QVariant, wider);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("x"), FieldType::Int32}});
    for (int i = 0; i < values.size(); ++i)
        ds.appendRecord({i + 1, values[i]});
    ds.appendRecord({int(values.size()) + 1, QVariant()});
    // The index name is made by joining the two strings, which gives "x", "xx", "x;id" and
    // "x;idx". They stay distinct, and the search below rebuilds the same names to select each
    // index.
    struct Order {
        const char *fields, *desc;
    };
    const Order orders[] = {{"x", ""}, {"x", "x"}, {"x;id", ""}, {"x;id", "x"}};
    // All the indexes exist before the first search and are not added again after the widening
    // row. The second round therefore meets indexes that were built on the narrower values.
    for (const Order &o : orders)
        ds.addIndex(QString::fromLatin1(o.fields) + QString::fromLatin1(o.desc), QString::fromLatin1(o.fields), ixNone,
                    QString::fromLatin1(o.desc));
    // (null first, value, id) in index order: nulls before every value, ties in id order.
    const auto search = [&](const QVariantList &rowValues, const QVariantList &sought) {
        for (const Order &o : orders) {
            const bool desc = *o.desc != 0;
            ds.setIndexName(QString::fromLatin1(o.fields) + QString::fromLatin1(o.desc));
            // The expected order is modelled apart from the dataset as tuples of "has a value",
            // value and id. A null has the value 0 in its tuple, but that is compared only with
            // other nulls, because the first member is tested before it.
            std::vector<std::tuple<bool, qint64, int>> model;
            for (int i = 0; i < rowValues.size(); ++i)
                model.emplace_back(rowValues[i].isValid(), rowValues[i].toLongLong(), i + 1);
            std::sort(model.begin(), model.end(), [&](const auto &a, const auto &b) {
                // If just one of the two rows is null, the direction decides: ascending puts the
                // null row first and descending puts it last. Ties at the end are settled by
                // ascending id in both directions.
                if (std::get<0>(a) != std::get<0>(b))
                    return std::get<0>(a) == desc;
                if (std::get<1>(a) != std::get<1>(b))
                    return desc ? std::get<1>(a) > std::get<1>(b) : std::get<1>(a) < std::get<1>(b);
                return std::get<2>(a) < std::get<2>(b);
            });
            QStringList ids;
            for (const auto &m : model)
                ids << QString::number(std::get<2>(m));
            QCOMPARE(column(ds), ids.join(u' '));
            for (const QVariant &k : sought) {
                // Keys and values are compared as doubles so that 2.5 and the keys beyond 32 bits
                // keep their true place. A double holds each 32-bit integer exactly, so nothing is
                // lost on the values.
                const double key = k.toDouble();
                // The first row at or after the key in index order.
                const auto at = std::find_if(model.begin(), model.end(), [&](const auto &m) {
                    // Ascending, the nulls lie before any key and are passed over. Descending,
                    // they lie after all values, so the first null row is the answer for a key
                    // smaller than all of them.
                    if (!std::get<0>(m))
                        return desc;
                    return desc ? double(std::get<1>(m)) <= key : double(std::get<1>(m)) >= key;
                });
                const bool found = at != model.end() && std::get<0>(*at) && double(std::get<1>(*at)) == key;
                const QString what =
                    QStringLiteral("%1 in %2%3")
                        .arg(k.toString(), QString::fromLatin1(o.fields), desc ? QStringLiteral(" desc") : QString());
                // Starting from the last row gives a known record to compare with: a failed
                // findKey() must still be on it.
                ds.last();
                const int last = currentId(ds);
                QVERIFY2(ds.findKey({k}) == found, qPrintable(what));
                QVERIFY2(currentId(ds) == (found ? std::get<2>(*at) : last), qPrintable(what));
                ds.findNearest({k});
                // findNearest() sets eof exactly when no row lies at or after the key. This can
                // happen only in ascending order, because descending the null row always follows.
                QVERIFY2(ds.eof() == (at == model.end()), qPrintable(what));
                if (at != model.end())
                    QVERIFY2(currentId(ds) == std::get<2>(*at), qPrintable(what));
                if (!found || qstrcmp(o.fields, "x;id") != 0)
                    continue;
                // Each row holding the key, by its id too.
                for (auto m = at; m != model.end() && std::get<0>(*m) && double(std::get<1>(*m)) == key; ++m) {
                    QVERIFY2(ds.findKey({k, std::get<2>(*m)}), qPrintable(what));
                    QVERIFY2(currentId(ds) == std::get<2>(*m), qPrintable(what));
                }
                // The ids start at 1, so a key with id 0 must not be found even though its first
                // value is present. This shows that the second field takes part in the comparison.
                QVERIFY2(!ds.findKey({k, 0}), qPrintable(what));
            }
        }
    };
    // The model's rows have to match the table row for row, since it derives each id from the
    // position in this list. The null row added above is therefore added here too, and the same
    // goes for the widening row further down.
    QVariantList rowValues = values;
    rowValues << QVariant();
    search(rowValues, keys);
    // The check macros inside the lambda return from the lambda alone. Without this test a failure
    // in the first round would not stop the second one.
    if (QTest::currentTestFailed())
        return;
    // The new value does not fit the width that the earlier ones needed. After -70000 joins a
    // column of 0 to 255, for example, the earlier rows must still be found through the indexes
    // that already exist.
    ds.appendRecord({int(rowValues.size()) + 1, wider});
    rowValues << wider;
    search(rowValues, keys + QVariantList{wider});
}

void TestDataSet::ranges_data()
{
    QTest::addColumn<QVariantList>("start");
    QTest::addColumn<QVariantList>("end");
    QTest::addColumn<QString>("ids");
    // Index a;k order: 3(null,5) 7(1,5) 2(1,7) 5(1,7) 1(2,5) 4(2,9) 6(3,1)
    QTest::addRow("one value") << QVariantList{1} << QVariantList{1} << "7 2 5";
    QTest::addRow("leading field span") << QVariantList{1} << QVariantList{2} << "7 2 5 1 4";
    // The bounds compare the fields as one key from left to right, not each field on its own. From
    // (1,7) to (2,5) takes in 2 and 5 at the lower bound and 1 at the upper. Row 7 with (1,5) lies
    // below and row 4 with (2,9) above.
    QTest::addRow("two fields, inclusive ends") << QVariantList{1, 7} << QVariantList{2, 5} << "2 5 1";
    QTest::addRow("nothing inside") << QVariantList{4} << QVariantList{9} << "";
}

void TestDataSet::ranges()
{
    QFETCH(QVariantList, start);
    QFETCH(QVariantList, end);
    QFETCH(QString, ids);
    DataSet ds;
    fillIndexTable(ds);
    ds.addIndex(QStringLiteral("ak"), QStringLiteral("a;k"));
    ds.setIndexName(QStringLiteral("ak"));
    ds.setRange(start, end);
    QVERIFY(ds.hasRange());
    QCOMPARE(column(ds), ids);
    // Splitting an empty string yields a list with one empty entry, so the case without rows has
    // to be counted separately.
    QCOMPARE(ds.recordCount(), ids.isEmpty() ? 0 : int(ids.split(u' ').size()));
    // Cancelling the range brings all seven rows back but keeps the index, as the order in the
    // last check shows.
    ds.cancelRange();
    QVERIFY(!ds.hasRange());
    QCOMPARE(ds.recordCount(), 7);
    QCOMPARE(column(ds), QStringLiteral("3 7 2 5 1 4 6"));
}

void TestDataSet::locate_data()
{
    QTest::addColumn<QString>("index"); // index field names, "" = natural
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<unsigned>("options");
    QTest::addColumn<int>("id"); // 0 = not found
    // Natural: 1 Cherry 4, 2 apple 1, 3 Apricot 2, 4 banana 4, 5 apple 2
    QTest::addRow("exact") << ""
                           << "name" << QVariantList{QStringLiteral("apple")} << 0u << 2;
    QTest::addRow("exact is case-sensitive") << ""
                                             << "name" << QVariantList{QStringLiteral("APPLE")} << 0u << 0;
    QTest::addRow("case-insensitive") << ""
                                      << "name" << QVariantList{QStringLiteral("APPLE")} << unsigned(loCaseInsensitive)
                                      << 2;
    QTest::addRow("no prefix without partial") << ""
                                               << "name" << QVariantList{QStringLiteral("app")} << 0u << 0;
    QTest::addRow("partial") << ""
                             << "name" << QVariantList{QStringLiteral("Apr")} << unsigned(loPartialKey) << 3;
    QTest::addRow("partial case-insensitive")
        << ""
        << "name" << QVariantList{QStringLiteral("AP")} << unsigned(loPartialKey | loCaseInsensitive) << 2;
    QTest::addRow("several fields") << ""
                                    << "name;n" << QVariantList{QStringLiteral("apple"), 2} << 0u << 5;
    QTest::addRow("several fields, names any case") << ""
                                                    << "N;Name" << QVariantList{4, QStringLiteral("banana")} << 0u << 4;
    QTest::addRow("several fields, none") << ""
                                          << "name;n" << QVariantList{QStringLiteral("banana"), 2} << 0u << 0;
    QTest::addRow("integer") << ""
                             << "n" << QVariantList{2} << 0u << 3;
    // The search returns the first match in view order, not in natural order. Sorted by name the
    // capitals come first, so Apricot (3) is met before apple (2), while the same search without
    // an index gives 2.
    QTest::addRow("view order") << "name"
                                << "name" << QVariantList{QStringLiteral("AP")}
                                << unsigned(loPartialKey | loCaseInsensitive) << 3;
}

void TestDataSet::locate()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(unsigned, options);
    QFETCH(int, id);
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("name"), FieldType::String, 20},
                {QStringLiteral("n"), FieldType::Int32}});
    ds.appendRecord({1, QStringLiteral("Cherry"), 4});
    ds.appendRecord({2, QStringLiteral("apple"), 1});
    ds.appendRecord({3, QStringLiteral("Apricot"), 2});
    ds.appendRecord({4, QStringLiteral("banana"), 4});
    ds.appendRecord({5, QStringLiteral("apple"), 2});
    ds.setIndexFieldNames(index);
    // The search has to start from the top whatever the current record is. From the last record,
    // id 5, looking for "apple" must give id 2 and not the "apple" in record 5 itself. If nothing
    // matches, the cursor stays on the record noted in before.
    ds.last();
    const int before = currentId(ds);
    QCOMPARE(ds.locate(fields, values, options), id != 0);
    QCOMPARE(currentId(ds), id != 0 ? id : before);
}

void TestDataSet::filterExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<RowPredicate>("pred");
    // Each row pairs a filter expression with a hand-written C++ predicate that means the same.
    // The name goes through "%s" because addRow() takes a format string.
    auto row = [](const char *name, const char *expr, RowPredicate p) {
        QTest::addRow("%s", name) << QString::fromUtf8(expr) << p;
    };
    using R = const FilterRow &;
    row("filteredout=1", "filteredout=1", [](R x) { return x.filteredout == 1; });
    row("filteredout=0", "filteredout=0", [](R x) { return x.filteredout == 0; });
    row("ds1>0", "ds1>0", [](R x) { return x.ds1 > 0; });
    row("featurevalue 0,4,8", "featurevalue=0 OR featurevalue=4 OR featurevalue=8",
        [](R x) { return x.featurevalue % 4 == 0; });
    row("featurevalue 1,5,9", "featurevalue=1 OR featurevalue=5 OR featurevalue=9",
        [](R x) { return x.featurevalue % 4 == 1; });
    row("featurevalue 2,6,10,3,7,11",
        "featurevalue=2 OR featurevalue=6 OR featurevalue=10 OR featurevalue=3 OR featurevalue=7 OR featurevalue=11",
        [](R x) { return x.featurevalue % 4 >= 2; });
    row("categoryid = 3", "categoryid = 3", [](R x) { return x.categoryid == 3; });
    row("categoryid <> 3", "categoryid <> 3", [](R x) { return x.categoryid != 3; });
    // Inside a quoted text two quotes stand for one. The comparison is exact, so row 5 in small
    // letters and row 8 with a trailing space both count as different and pass this filter.
    row("quoted text with doubled quotes", "corpus_display_name<>'O''Brien''s texts'",
        [](R x) { return x.corpus != QStringLiteral("O'Brien's texts"); });
    row("quoted text equal", "corpus_display_name='O''Brien''s texts'",
        [](R x) { return x.corpus == QStringLiteral("O'Brien's texts"); });
    row("lex_class = 0", "lex_class = 0", [](R x) { return x.lexClass == 0; });
    row("lex_class <> 1", "lex_class <> 1", [](R x) { return x.lexClass != 1; });
    row("lex_class <> 2", "lex_class <> 2", [](R x) { return x.lexClass != 2; });
    row("cb_lexical_item=42", "cb_lexical_item=42", [](R x) { return x.cbLexicalItem == 42; });
    row("idcorpustexts=7", "idcorpustexts=7", [](R x) { return x.idcorpustexts == 7; });
    row("textcategory='News'", "textcategory='News'", [](R x) { return x.textcategory == QStringLiteral("News"); });
    row("AND", "filteredout=0 AND categoryid=3", [](R x) { return x.filteredout == 0 && x.categoryid == 3; });
    row("parentheses", "(featurevalue=1 OR featurevalue=2) AND filteredout=1",
        [](R x) { return (x.featurevalue == 1 || x.featurevalue == 2) && x.filteredout == 1; });
    // Row 2 tells the two groupings apart. It has filteredout = 1 and lex_class = 1, so it passes
    // as written, but would fail if OR were applied first and lex_class = 0 then had to hold for
    // all.
    row("AND binds tighter than OR", "filteredout=1 OR categoryid=3 AND lex_class=0",
        [](R x) { return x.filteredout == 1 || (x.categoryid == 3 && x.lexClass == 0); });
    row("NOT", "not (filteredout=1)", [](R x) { return x.filteredout != 1; });
    row("real <=", "r <= 2.5", [](R x) { return x.r <= 2.5; });
    row("real >=", "r >= 2", [](R x) { return x.r >= 2; });
    row("real <", "r < 0", [](R x) { return x.r < 0; });
    // Row 7 holds exactly 2.49 and must be left out. That works only if the number in the
    // expression is converted to the same double as the literal in the fixture.
    row("real > fraction", "r > 2.49", [](R x) { return x.r > 2.49; });
    row("int range", "featurevalue>=3 and featurevalue<=5",
        [](R x) { return x.featurevalue >= 3 && x.featurevalue <= 5; });
    row("reals with AND", "ds1 >= 0.5 AND r < 2.5", [](R x) { return x.ds1 >= 0.5 && x.r < 2.5; });
    row("names and keywords in any case", "FilteredOut=1 or CATEGORYID=4",
        [](R x) { return x.filteredout == 1 || x.categoryid == 4; });
    row("empty expression", "", [](R) { return true; });
}

void TestDataSet::filterExpressions()
{
    QFETCH(QString, expression);
    QFETCH(RowPredicate, pred);
    const QString expected = expectedIds(pred);
    const int expectedCount = expected.isEmpty() ? 0 : int(expected.split(u' ').size());
    // A filter that passes all rows or none would prove little, so each expression has to split
    // the fixture. The row with the empty expression is exempt, since it is meant to pass
    // everything.
    if (!expression.isEmpty())
        QVERIFY2(expectedCount > 0 && expectedCount < filterRows().size(), "fixture does not tell rows apart");
    DataSet ds;
    fillFilterTable(ds);
    ds.setFilter(expression);
    ds.setFiltered(true);
    QCOMPARE(column(ds), expected);
    QCOMPARE(ds.recordCount(), expectedCount);
}

void TestDataSet::filterErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addRow("unknown field") << "nosuchfield=1";
    QTest::addRow("missing value") << "filteredout=";
    QTest::addRow("dangling AND") << "filteredout=1 AND";
    QTest::addRow("unclosed parenthesis") << "(filteredout=1";
    QTest::addRow("unclosed quote") << "textcategory='News";
    QTest::addRow("no operator") << "filteredout 1";
    QTest::addRow("trailing garbage") << "filteredout=1 )";
}

void TestDataSet::filterErrors()
{
    QFETCH(QString, expression);
    DataSet ds;
    fillFilterTable(ds);
    // The error has to come from setFilter() itself. The filter is not switched on here, so an
    // expression that was parsed only on first use would fail this test.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter(expression));
}

// The expression and the switch are independent. Setting an expression does not filter by itself,
// and switching off keeps the text for later. With the switch on, a new expression takes effect at
// once: 6 rows have filteredout = 1 and 5 have categoryid = 3.
void TestDataSet::filterSwitch()
{
    DataSet ds;
    fillFilterTable(ds);
    ds.setFilter(QStringLiteral("filteredout=1"));
    QCOMPARE(ds.recordCount(), 12); // not filtered yet
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), 6);
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 12);
    QCOMPARE(ds.filter(), QStringLiteral("filteredout=1"));
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), 6);
    ds.setFilter(QStringLiteral("categoryid = 3")); // a new expression applies at once
    QCOMPARE(ds.recordCount(), 5);
}

void TestDataSet::filterCallback()
{
    DataSet ds;
    fillFilterTable(ds);
    // The callback receives a dataset that stands on the row to be judged, so it reads the values
    // through the ordinary field calls.
    ds.setFilterCallback([](DataSet &d) { return d.fieldByName(QStringLiteral("featurevalue")).asInteger() % 2 == 0; });
    ds.setFiltered(true);
    QCOMPARE(column(ds), expectedIds([](const FilterRow &x) { return x.featurevalue % 2 == 0; }));
    // With both set, a row has to pass the callback and the expression. The one switch governs
    // both, so turning it off brings back all 12 rows.
    ds.setFilter(QStringLiteral("filteredout=0"));
    QCOMPARE(column(ds), expectedIds([](const FilterRow &x) { return x.featurevalue % 2 == 0 && x.filteredout == 0; }));
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 12);
}

void TestDataSet::editLeavesFilter()
{
    DataSet ds;
    fillFilterTable(ds);
    ds.setFilter(QStringLiteral("categoryid = 3"));
    ds.setFiltered(true);
    QCOMPARE(column(ds), QStringLiteral("1 3 5 7 10"));
    ds.first();
    ds.edit();
    // Record 1 is in the view because its categoryid is 3. Once the change to 1 is posted it no
    // longer matches, and it has to leave the view without the filter being set again.
    ds.fieldByName(QStringLiteral("categoryid")).setInteger(1);
    ds.post();
    QCOMPARE(ds.recordCount(), 4);
    QCOMPARE(column(ds), QStringLiteral("3 5 7 10"));
    ds.appendRecord({13, 0, 0.0, 0, 5, QStringLiteral("x"), 0, 0, 0, QStringLiteral("x"), 0.0}); // fails the filter
    QCOMPARE(ds.recordCount(), 4);
    ds.setFiltered(false);
    // The rows that failed the filter were hidden, not removed. The 12 original rows and the
    // appended one are all there when it is switched off.
    QCOMPARE(ds.recordCount(), 13);
}

void TestDataSet::clonesShareRows()
{
    DataSet a;
    fillSimple(a, 4); // v: 2 4 1 3
    DataSet b;
    b.cloneCursor(a);
    QVERIFY(b.sharesRowsWith(a));
    QCOMPARE(b.recordCount(), 4);

    // The rows are shared, but each dataset has its own cursor, so moving one does not move the
    // other.
    a.first();
    b.last();
    QCOMPARE(currentId(a), 1);
    QCOMPARE(currentId(b), 4);

    a.appendRecord({5, QStringLiteral("n5"), 0});
    QCOMPARE(b.recordCount(), 5);
    QCOMPARE(column(b), QStringLiteral("1 2 3 4 5"));

    // b's edit reorders a's index view.
    a.setIndexFieldNames(QStringLiteral("v"));
    QCOMPARE(column(a), QStringLiteral("5 3 1 4 2"));
    QCOMPARE(column(b), QStringLiteral("1 2 3 4 5")); // its own order
    QVERIFY(b.locate(QStringLiteral("id"), {3}));
    b.edit();
    // Raising v of record 3 from 1 to 99 moves it from second to last place in a's order by v. The
    // edit went through b, so a has to bring its own index up to date.
    b.fieldByName(QStringLiteral("v")).setInteger(99);
    b.post();
    QCOMPARE(column(a), QStringLiteral("5 1 4 2 3"));
    QVERIFY(a.locate(QStringLiteral("id"), {3}));
    QCOMPARE(a.fieldByName(QStringLiteral("v")).asInteger(), 99);

    a.first(); // id 5
    a.deleteRecord();
    QCOMPARE(b.recordCount(), 4);
    QCOMPARE(column(b), QStringLiteral("1 2 3 4"));

    // Own filters.
    b.setFilter(QStringLiteral("v > 2"));
    b.setFiltered(true);
    QCOMPARE(column(b), QStringLiteral("2 3 4"));
    QCOMPARE(a.recordCount(), 4);

    // A clone of a clone still shares the rows.
    DataSet c;
    // The clone is made from b, which is filtered, yet the row is appended to the common rows.
    // With v = 7 it also passes b's filter, so it appears there as well as in a.
    c.cloneCursor(b);
    QVERIFY(c.sharesRowsWith(a));
    c.appendRecord({6, QStringLiteral("n6"), 7});
    QCOMPARE(a.recordCount(), 5);
    QCOMPARE(column(b), QStringLiteral("2 3 4 6"));
}

void TestDataSet::cloneSettings()
{
    DataSet a;
    fillSimple(a, 5); // v: 2 4 1 3 0
    // Descending by v and limited to v < 4, the values 2 4 1 3 0 give the ids 4 1 3 5. This
    // combination shows at a glance whether a clone took over both the order and the filter.
    a.addIndex(QStringLiteral("byV"), QStringLiteral("v"), ixDescending);
    a.setIndexName(QStringLiteral("byV"));
    a.setFilter(QStringLiteral("v < 4"));
    a.setFiltered(true);
    QCOMPARE(column(a), QStringLiteral("4 1 3 5"));

    DataSet kept;
    // With true as the third argument the clone takes over the index, the filter text and the
    // filter switch. The plain cloneCursor() call further down starts unfiltered and in natural
    // order instead.
    kept.cloneCursor(a, false, true);
    QCOMPARE(kept.indexName().toLower(), QStringLiteral("byv"));
    QCOMPARE(kept.filter(), a.filter());
    QVERIFY(kept.filtered());
    QCOMPARE(column(kept), QStringLiteral("4 1 3 5"));

    DataSet plain;
    plain.cloneCursor(a);
    QVERIFY(!plain.filtered());
    QCOMPARE(column(plain), QStringLiteral("1 2 3 4 5"));

    // Changing the clone's settings leaves the source alone.
    kept.setIndexName(QStringLiteral(""));
    kept.setFiltered(false);
    QCOMPARE(column(a), QStringLiteral("4 1 3 5"));
}

void TestDataSet::changeLog()
{
    DataSet ds;
    fillSimple(ds, 0);
    // A newly created table logs changes without being told to. Appends, edits and deletes each
    // add one to the count, and mergeChangeLog() accepts them and sets it back to 0.
    QVERIFY(ds.logChanges());
    QCOMPARE(ds.changeCount(), 0);
    ds.appendRecord({1, QStringLiteral("a"), 1});
    ds.appendRecord({2, QStringLiteral("b"), 2});
    ds.appendRecord({3, QStringLiteral("c"), 3});
    QCOMPARE(ds.changeCount(), 3);
    ds.mergeChangeLog();
    QCOMPARE(ds.changeCount(), 0);
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("v")).setInteger(10);
    ds.post();
    QCOMPARE(ds.changeCount(), 1);
    ds.last();
    ds.deleteRecord();
    QCOMPARE(ds.changeCount(), 2);
    ds.mergeChangeLog();
    // The log was merged just before, so the count starts from 0. The append, edit and delete that
    // follow must leave it there, although they still change the rows.
    ds.setLogChanges(false);
    QVERIFY(!ds.logChanges());
    ds.appendRecord({4, QStringLiteral("d"), 4});
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("v")).setInteger(11);
    ds.post();
    // The cursor is still on record 1 after the post, so that is the record deleted. Record 3 went
    // earlier, which leaves 2 and 4.
    ds.deleteRecord();
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(column(ds), QStringLiteral("2 4"));
}

void TestDataSet::wholeTable()
{
    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32, 0, true},
                {QStringLiteral("name"), FieldType::WideString, 40},
                {QStringLiteral("note"), FieldType::Memo}});
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.fieldNames(), QStringList({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note")}));
    QCOMPARE(ds.fieldByName(QStringLiteral("name")).size(), 40);
    QVERIFY(ds.fieldByName(QStringLiteral("id")).def().required);
    ds.appendRecord({1, QStringLiteral("x"), QStringLiteral("y")});
    ds.appendRecord({2, QStringLiteral("x"), QStringLiteral("y")});
    // Emptying removes the rows but keeps the table open with its fields, whereas close() further
    // down ends in Inactive, where moving or appending raises.
    ds.emptyDataSet();
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.fieldCount(), 3);
    ds.appendRecord({3, QStringLiteral("z"), QVariant()});
    QCOMPARE(column(ds), QStringLiteral("3"));
    QVERIFY(ds.fieldByName(QStringLiteral("note")).isNull());

    ds.close();
    QVERIFY(!ds.isOpen());
    QCOMPARE(ds.state(), DataSetState::Inactive);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.first());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.next());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.last());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.append());
}

void TestDataSet::failedLoadKeepsTable_data()
{
    QTest::addColumn<QString>("index");      // index definition's fields, "" for none
    QTest::addColumn<QString>("fieldNames"); // sort order by field names, "" for none
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("missing"); // the field the new rows lack, named in the message
    QTest::addRow("a field of the index") << "v;name"
                                          << ""
                                          << ""
                                          << "v";
    QTest::addRow("a field of the sort order") << ""
                                               << "v"
                                               << ""
                                               << "v";
    QTest::addRow("a field of the filter") << ""
                                           << ""
                                           << "v > 1"
                                           << "v";
    // Here the index uses name, which the new rows do have, and only the filter needs v. Checking
    // just the index would let this load through.
    QTest::addRow("the filter's field with an index kept") << "name"
                                                           << ""
                                                           << "v < 5"
                                                           << "v";
}

// Rows that lack a field of the cursor's index or filter are refused before anything changes:
// the table keeps its fields, rows, order, filter, position and clones.
void TestDataSet::failedLoadKeepsTable()
{
    QFETCH(QString, index);
    QFETCH(QString, fieldNames);
    QFETCH(QString, filter);
    QFETCH(QString, missing);

    // The name given to the dataset matters later: the error message has to begin with it.
    DataSet ds(QStringLiteral("Lines"));
    fillSimple(ds, 6);
    if (!index.isEmpty()) {
        ds.addIndex(QStringLiteral("byv"), index, ixDescending);
        ds.setIndexName(QStringLiteral("byv"));
    } else if (!fieldNames.isEmpty()) {
        ds.setIndexFieldNames(fieldNames);
    }
    if (!filter.isEmpty()) {
        ds.setFilter(filter);
        ds.setFiltered(true);
    }
    DataSet clone;
    // The clone keeps the source's settings, so it has the same filter, and the two record counts
    // can be compared at the end. Its order is recorded before the load and checked again after
    // it.
    clone.cloneCursor(ds, false, true);
    ds.next();
    const QString order = column(ds), cloneOrder = column(clone);
    // Reading the two orders moved the cursor to the end. It is put on the second record, away
    // from both ends, so that a cursor reset by the failed load would be noticed.
    ds.first();
    ds.next();
    const int current = currentId(ds);
    const QByteArray before = ds.data();

    DataSet other;
    // These rows have id and name but no v, the field that each test case depends on in its index,
    // sort order or filter.
    create(other, {{QStringLiteral("id"), FieldType::Int32}, {QStringLiteral("name"), FieldType::String, 20}});
    other.appendRecord({1, QStringLiteral("other")});
    const QByteArray lacking = other.data();

    const QString error = errorOf([&] { ds.setData(lacking); });
    QVERIFY2(error.contains(QStringLiteral("'%1'").arg(missing)), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Lines: ")), qPrintable(error));
    QCOMPARE(ds.fieldNames(), QStringList({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("v")}));
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(currentId(ds), current);
    QVERIFY(ds.sharesRowsWith(clone));
    // The whole content is compared as bytes with the copy taken before the load, which covers the
    // fields and rows together.
    QCOMPARE(ds.data(), before);
    QCOMPARE(column(ds), order);
    QCOMPARE(column(clone), cloneOrder);
    ds.appendRecord({7, QStringLiteral("n7"), 3}); // still writable, through the same rows
    QCOMPARE(ds.recordCount(), clone.recordCount());
}

void TestDataSet::dataRoundTrip()
{
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    DataSet src;
    create(src, {{QStringLiteral("id"), FieldType::AutoInc},
                 {QStringLiteral("i8"), FieldType::Int8},
                 {QStringLiteral("i64"), FieldType::Int64},
                 {QStringLiteral("u16"), FieldType::UInt16},
                 {QStringLiteral("flag"), FieldType::Boolean},
                 {QStringLiteral("real"), FieldType::Float},
                 {QStringLiteral("when"), FieldType::DateTime},
                 {QStringLiteral("s"), FieldType::String, 12, true},
                 {QStringLiteral("w"), FieldType::WideString, 20},
                 {QStringLiteral("memo"), FieldType::Memo},
                 {QStringLiteral("wmemo"), FieldType::WideMemo},
                 {QStringLiteral("blob"), FieldType::Blob}});
    const QVariant null;
    // The values look for typical losses on the way: a number beyond 32 bits, the largest UInt16,
    // accented text, a surrogate pair, a long memo and binary data. The byte array is given its
    // length because it starts with a zero byte, which would otherwise end it at once.
    src.appendRecord({null, -5, Q_INT64_C(-9000000000), 65535, true, 2.25, when, QStringLiteral("d\u00e9j\u00e0"),
                      QStringLiteral("\U0001F600x"), QString(QStringLiteral("long ")).repeated(100),
                      QStringLiteral("\u4e2d"), QByteArray("\0\1\2", 3)});
    // The second record is null wherever the test can leave it so. Field s is required and
    // therefore gets a value.
    src.appendRecord({null, null, null, null, null, null, null, QStringLiteral("x"), null, null, null, null});
    src.mergeChangeLog();

    const QByteArray packet = src.data();

    DataSet dst;
    // The target is already open with another field and a row, so setData() has to replace the
    // structure as well as the content. The handler is attached after this first opening, which is
    // why exactly one call is expected.
    create(dst, {{QStringLiteral("other"), FieldType::Int32}});
    dst.appendRecord({1});
    int opened = 0;
    dst.afterOpen = [&](DataSet &) { ++opened; };
    dst.setData(packet);
    QCOMPARE(opened, 1);
    QCOMPARE(dst.fieldNames(), src.fieldNames());
    for (int i = 0; i < src.fieldCount(); ++i) {
        QCOMPARE(dst.field(i).type(), src.field(i).type());
        QCOMPARE(dst.field(i).size(), src.field(i).size());
        QCOMPARE(dst.field(i).def().required, src.field(i).def().required);
    }
    QCOMPARE(dst.recordCount(), 2);
    for (src.first(), dst.first(); !src.eof(); src.next(), dst.next()) {
        for (int i = 0; i < src.fieldCount(); ++i) {
            const Field a = src.field(i), b = dst.field(i);
            QCOMPARE(b.isNull(), a.isNull());
            // Dates are compared as text down to the millisecond, so the check covers the time
            // itself and not other properties of the QDateTime objects.
            if (a.type() == FieldType::DateTime)
                QCOMPARE(b.asDateTime().toString(Qt::ISODateWithMs), a.asDateTime().toString(Qt::ISODateWithMs));
            else
                QCOMPARE(b.value(), a.value());
        }
    }
    dst.first();
    QCOMPARE(dst.fieldByName(QStringLiteral("when")).asDateTime().toString(Qt::ISODateWithMs),
             when.toString(Qt::ISODateWithMs));

    // An empty packet closes the table instead of leaving the old rows in place.
    dst.setData({});
    QVERIFY(!dst.isOpen());
}

void TestDataSet::copyIndexes()
{
    DataSet a;
    fillIndexTable(a);
    a.addIndex(QStringLiteral("byK"), QStringLiteral("k"), ixNone, QStringLiteral("k"));
    a.addIndex(QStringLiteral("byS"), QStringLiteral("s"), ixNone, QStringLiteral(""), QStringLiteral("s"));
    DataSet b;
    fillIndexTable(b);
    // Assigning the definitions is enough: b adds no index of its own and still sorts its own rows
    // by both. The two tables share no rows here. std::as_const selects the read-only overload on
    // the source, while the assignment needs the writable one on b.
    b.indexDefs() = std::as_const(a).indexDefs();
    QCOMPARE(std::as_const(b).indexDefs().size(), 2);
    b.setIndexName(QStringLiteral("byk"));
    QCOMPARE(column(b), QStringLiteral("4 2 5 1 3 7 6"));
    b.setIndexName(QStringLiteral("BYS"));
    QCOMPARE(column(b), QStringLiteral("6 3 4 1 2 5 7"));
}

void TestDataSet::displayControlAndEvents()
{
    DataSet ds;
    int opened = 0, scrolled = 0;
    // The handler is attached before the table is created, so it sees the opening done inside
    // fillIndexTable(). Appending the rows must not fire it again.
    ds.afterOpen = [&](DataSet &) { ++opened; };
    fillIndexTable(ds);
    QCOMPARE(opened, 1);

    // The calls nest. After two disables, one enable is not enough, and the controls come back
    // with the second.
    ds.disableControls();
    ds.disableControls();
    QVERIFY(ds.controlsDisabled());
    ds.enableControls();
    QVERIFY(ds.controlsDisabled());
    ds.enableControls();
    QVERIFY(!ds.controlsDisabled());

    ds.afterScroll = [&](DataSet &) { ++scrolled; };
    ds.first();
    // The checks ask for at least one event, since the test does not fix how many a single move
    // may send. The counter is reset before each action so that an earlier event cannot satisfy a
    // later check.
    QVERIFY(scrolled >= 1);
    scrolled = 0;
    ds.next();
    QVERIFY(scrolled >= 1);
    scrolled = 0;
    QVERIFY(ds.locate(QStringLiteral("id"), {5}));
    QVERIFY(scrolled >= 1);
    // The order is changed before the counter is reset, so an event caused by the sorting is not
    // credited to findKey().
    ds.setIndexFieldNames(QStringLiteral("a;k"));
    scrolled = 0;
    QVERIFY(ds.findKey({2, 9}));
    QVERIFY(scrolled >= 1);
}

void TestDataSet::largeIndexAndFilter()
{
    constexpr int rows = 100000;
    struct Row {
        int a, b, c;
    };
    std::vector<Row> data(rows);
    // The seed is fixed and the generator's sequence is defined by the standard, so each run gets
    // the same rows and a failure can be repeated.
    std::mt19937 gen(20240611);
    // The remainder is cast to int before 10 is subtracted, because the generator's unsigned
    // result would wrap below zero. That gives -10 to 9 for a and b. With c there are 20 * 20 *
    // 100 = 40,000 possible keys for 100,000 rows, so ties are certain.
    for (Row &r : data)
        r = {int(gen() % 20) - 10, int(gen() % 20) - 10, int(gen() % 100)};

    DataSet ds;
    create(ds, {{QStringLiteral("id"), FieldType::Int32},
                {QStringLiteral("a"), FieldType::Int32},
                {QStringLiteral("b"), FieldType::Int32},
                {QStringLiteral("c"), FieldType::Int32}});
    // Logging is switched off before the rows are added, so the 100,000 appends are not recorded
    // as changes.
    ds.setLogChanges(false);
    // The ids start at 0 here and not at 1, so that an id read back is also the index of its
    // source row in data.
    for (int i = 0; i < rows; ++i)
        ds.appendRecord({i, data[i].a, data[i].b, data[i].c});
    QCOMPARE(ds.recordCount(), rows);

    ds.addIndex(QStringLiteral("abc"), QStringLiteral("a;b;c"), ixNone, QStringLiteral("b"));
    ds.setIndexName(QStringLiteral("abc"));
    const Field id = ds.fieldByName(QStringLiteral("id")), a = ds.fieldByName(QStringLiteral("a")),
                b = ds.fieldByName(QStringLiteral("b")), c = ds.fieldByName(QStringLiteral("c"));
    // a up, b down, c up, then natural order (stable).
    auto key = [](int ka, int kb, int kc, int kid) { return std::tuple(ka, -kb, kc, kid); };
    int seen = 0;
    constexpr int lowest = std::numeric_limits<int>::min();
    std::tuple<int, int, int, int> prev{lowest, lowest, lowest, lowest};
    for (ds.first(); !ds.eof(); ds.next()) {
        const int i = id.asInteger();
        QCOMPARE(a.asInteger(), data[i].a);
        const auto cur = key(a.asInteger(), b.asInteger(), c.asInteger(), i);
        // The comparison is strict. Ids are unique, so two different rows cannot be equal, and a
        // row that appeared twice in succession would be reported too. Together with the count in
        // seen, this shows that each row occurs exactly once.
        if (!(prev < cur))
            QFAIL(qPrintable(QStringLiteral("out of order at view row %1 (id %2)").arg(seen).arg(i)));
        prev = cur;
        ++seen;
    }
    QCOMPARE(seen, rows);

    const auto expected = std::count_if(data.begin(), data.end(), [](const Row &r) { return r.a == 3 || r.c >= 50; });
    ds.setFilter(QStringLiteral("a=3 OR c>=50"));
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), int(expected));
    // Changing the order while the filter is on must not change which rows pass, so the count
    // stays the same.
    ds.setIndexName(QStringLiteral(""));
    QCOMPARE(ds.recordCount(), int(expected));
}

// The generated main() sets up a core application without a user interface, which is all these
// tests need. The moc output has to be included below because the class with Q_OBJECT is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
