// Short sequences of changes on several cursors of one table, checked against a plain model:
// every cursor's order and the record it stands on are the same whether or not anything read
// the cursors between the changes. Bookmarks of records that are gone are invalid, and a table
// emptied or closed under a pending edit leaves nothing half-written behind.

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/tablestore.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace kv::dataset;

namespace {

struct Rec {
    int id = 0, k = 0, f = 0;
};

// One cursor as the model sees it. Letters: N natural order, K index on k, F filter f = 1,
// C filter event f = 1, R index on k with the range 1..2, G index on k and filter f = 1.
struct Kind {
    std::function<bool(const Rec &)> shows;
    bool byK = false;
};

Kind kindOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'K':
        return {[](const Rec &) { return true; }, true};
    case 'F':
    case 'C':
        return {[](const Rec &r) { return r.f == 1; }, false};
    case 'R':
        return {[](const Rec &r) { return r.k >= 1 && r.k <= 2; }, true};
    case 'G':
        return {[](const Rec &r) { return r.f == 1; }, true};
    default:
        return {[](const Rec &) { return true; }, false};
    }
}

void setUp(DataSet &ds, QChar letter)
{
    switch (letter.toLatin1()) {
    case 'K':
        ds.setIndexFieldNames(QStringLiteral("k"));
        break;
    case 'F':
        ds.setFilter(QStringLiteral("f = 1"));
        ds.setFiltered(true);
        break;
    case 'C':
        ds.setFilterCallback([](DataSet &d) { return d.fieldByName(QStringLiteral("f")).asInteger() == 1; });
        ds.setFiltered(true);
        break;
    case 'R':
        ds.setIndexFieldNames(QStringLiteral("k"));
        ds.setRange({1}, {2});
        break;
    case 'G':
        ds.setIndexFieldNames(QStringLiteral("k"));
        ds.setFilter(QStringLiteral("f = 1"));
        ds.setFiltered(true);
        break;
    default:
        break;
    }
}

// The table as a list in natural order, and per cursor the id it stands on (-1: empty view).
// After a change a cursor follows its record; when the record left its view it stands at the
// position the record had (or the new last one); a cursor whose view was empty stands on its
// first record; the cursor that posted a record stands on it when it shows it.
class Model {
public:
    explicit Model(const QString &letters)
    {
        for (QChar l : letters)
            kinds.push_back(kindOf(l));
        current.assign(kinds.size(), -1);
    }
    std::vector<Kind> kinds;
    std::vector<Rec> recs;
    std::vector<int> current;

    std::vector<int> order(std::size_t c) const
    {
        std::vector<Rec> rows;
        for (const Rec &r : recs)
            if (kinds[c].shows(r))
                rows.push_back(r);
        if (kinds[c].byK)
            std::stable_sort(rows.begin(), rows.end(), [](const Rec &a, const Rec &b) { return a.k < b.k; });
        std::vector<int> ids;
        for (const Rec &r : rows)
            ids.push_back(r.id);
        return ids;
    }
    std::vector<std::vector<int>> orders() const
    {
        std::vector<std::vector<int>> out;
        for (std::size_t c = 0; c < kinds.size(); ++c)
            out.push_back(order(c));
        return out;
    }
    int indexOf(int id) const
    {
        for (std::size_t i = 0; i < recs.size(); ++i)
            if (recs[i].id == id)
                return int(i);
        return -1;
    }
    void follow(const std::vector<std::vector<int>> &before, int actor, int posted)
    {
        for (std::size_t c = 0; c < kinds.size(); ++c) {
            const auto now = order(c);
            const auto &was = before[c];
            int &cur = current[c];
            const auto shown = [&](int id) { return std::find(now.begin(), now.end(), id) != now.end(); };
            if (int(c) == actor && posted >= 0 && shown(posted)) {
                cur = posted;
                continue;
            }
            if (cur >= 0 && shown(cur))
                continue;
            int pos = 0;
            if (cur >= 0) {
                const auto it = std::find(was.begin(), was.end(), cur);
                pos = it == was.end() ? 0 : int(it - was.begin());
            }
            cur = now.empty() ? -1 : now[std::size_t(std::min<int>(pos, int(now.size()) - 1))];
        }
    }
};

QString describe(const std::vector<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(u' ');
}

// Every cursor's order and current record, read without moving it.
QString mismatch(std::vector<std::unique_ptr<DataSet>> &cursors, const Model &m)
{
    for (std::size_t c = 0; c < cursors.size(); ++c) {
        DataSet &ds = *cursors[c];
        std::vector<int> have;
        for (int i = 0; i < ds.recordCount(); ++i)
            have.push_back(ds.valueAt(i, 0).toInt());
        const std::vector<int> want = m.order(c);
        if (have != want)
            return QStringLiteral("cursor %1 shows %2, expected %3").arg(c).arg(describe(have), describe(want));
        const int at = ds.viewRowOfCurrent();
        const int on = at < 0 ? -1 : have[std::size_t(at)];
        if (on != m.current[c])
            return QStringLiteral("cursor %1 stands on %2, expected %3").arg(c).arg(on).arg(m.current[c]);
    }
    return {};
}

QList<FieldDef> fields()
{
    return {{QStringLiteral("id"), FieldType::Int32},
            {QStringLiteral("k"), FieldType::Int32},
            {QStringLiteral("f"), FieldType::Int16},
            {QStringLiteral("s"), FieldType::String, 10}};
}

} // namespace

class TestDataSetSequences : public QObject {
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void bookmarksOfGoneRecords_data();
    void bookmarksOfGoneRecords();
    void bookmarkOfPostedInsert();
    void emptiedUnderPendingEdit_data();
    void emptiedUnderPendingEdit();
    void closeCancelsPendingEdit();
    void deletedUnderPendingEdit();
    void insertLandsBeforeItsRecord_data();
    void insertLandsBeforeItsRecord();
    void foundAgainWhileAnotherEdits();
    void changedFromFilterCallback_data();
    void changedFromFilterCallback();
    void changedFromTextHandler_data();
    void changedFromTextHandler();
    void lookupTellsNoScroll();
    void observerChangesTheCursors_data();
    void observerChangesTheCursors();
    void destroyedUnderPendingEdit_data();
    void destroyedUnderPendingEdit();
    void appendedRowsTakenWhileCursorsChange_data();
    void appendedRowsTakenWhileCursorsChange();
    void callbackReplacesItself_data();
    void callbackReplacesItself();
    void callbackDestroysACursor_data();
    void callbackDestroysACursor();
    void definitionsChangedWhileOpen_data();
    void definitionsChangedWhileOpen();
    void observerEditsOnRecordChanged_data();
    void observerEditsOnRecordChanged();
    void cloneKeepsRangeFromTheStart();
    void refusedIndexKeepsTheRange_data();
    void refusedIndexKeepsTheRange();
    void keySearchWhileAnotherEdits_data();
    void keySearchWhileAnotherEdits();
    void observerActsOnTheFirstPost_data();
    void observerActsOnTheFirstPost();
    void refusalNamesTheCall_data();
    void refusalNamesTheCall();
    void refusedChangeTakenBack_data();
    void refusedChangeTakenBack();
    void refusedOpenTakenBack_data();
    void refusedOpenTakenBack();
    void indexRedefinedInForce_data();
    void indexRedefinedInForce();
    void lookupFromTextHandler_data();
    void lookupFromTextHandler();
    void secondEditorOfARecord_data();
    void secondEditorOfARecord();
    void saveWritesPostedValues_data();
    void saveWritesPostedValues();
    void observerRemovedWhileTold_data();
    void observerRemovedWhileTold();
    void filterCallbackSetUnderEdit();
};

void TestDataSetSequences::sequences_data()
{
    // cursors: one letter each (see Kind); cursor 0 creates the table, the others are clones.
    // steps, separated by ",": "<cursor> <op> <args>" with the ops
    //   a id k f   append          i id k f   insert before the current record
    //   e k f      edit and post   d          delete          m n   move to record n
    //   E          empty the table
    //   k n        the cursor's filter (F, G) or filter event (C) made k <> n
    //   D id k f   a row put into the store directly, as a corpus build adds its rows
    // Each sequence runs twice: the cursors read after every step, and read only at the end.
    QTest::addColumn<QString>("cursors");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("readBetween");
    const QString three = QStringLiteral("0 a 1 0 1, 0 a 2 0 1, 0 a 3 0 1");
    const struct {
        const char *name, *cursors;
        QString steps;
    } rows[] = {
        // an insert into the middle, then a delete that leaves natural order in row order
        {"ghost after insert and delete", "NKK", three + QStringLiteral(", 0 m 2, 0 i 4 0 1, 1 m 2, 1 d")},
        {"ghost, deleted through natural order", "NKK",
         three + QStringLiteral(", 0 m 2, 0 i 4 0 1, 2 m 1, 0 m 2, 0 d, 2 e 0 1")},
        {"ghost under a filter", "NFK", three + QStringLiteral(", 0 m 2, 0 i 4 0 1, 2 m 2, 2 d")},
        // a cursor whose record was deleted, then rows come before that place
        {"record deleted, then inserts before it", "NK",
         three + QStringLiteral(", 1 m 2, 0 m 2, 0 d, 0 m 1, 0 i 5 0 1, 0 i 6 0 1")},
        {"record deleted, natural cursor, then insert", "NN",
         three + QStringLiteral(", 1 m 2, 0 m 2, 0 d, 0 m 1, 0 i 5 0 1")},
        {"record filtered out by another's edit, then append before it", "NFK",
         three + QStringLiteral(", 1 m 2, 0 m 2, 0 e 0 2, 2 a 7 -1 1")},
        {"record deleted under a filter event, then insert", "NC",
         three + QStringLiteral(", 1 m 2, 0 m 2, 0 d, 0 m 1, 0 i 5 0 1")},
        {"record deleted under a range, then append", "NR",
         QStringLiteral("0 a 1 1 1, 0 a 2 1 1, 0 a 3 2 1, 1 m 2, 0 m 2, 0 d, 0 a 4 0 1, 0 a 5 1 1")},
        {"empty view gets rows", "NF", QStringLiteral("0 a 1 0 2, 0 a 2 0 1, 0 m 1, 0 i 3 0 1")},
        {"empty view gets rows in order", "NK", QStringLiteral("1 a 1 5 1, 1 d, 0 a 2 5 1, 0 a 3 1 1")},
        // the posting cursor whose own view hides the record it posted
        {"post hidden by own filter", "FN", three + QStringLiteral(", 0 m 2, 0 e 0 2, 1 m 1, 1 i 4 0 1")},
        {"append hidden by own filter", "FN", three + QStringLiteral(", 0 m 2, 0 a 4 0 2, 1 m 1, 1 i 5 0 1")},
        {"post hidden by own filter event", "CN", three + QStringLiteral(", 0 m 2, 0 e 0 2, 1 m 1, 1 i 4 0 1")},
        {"post hidden by own range", "RN",
         QStringLiteral("0 a 1 1 1, 0 a 2 1 1, 0 a 3 2 1, 0 m 2, 0 e 5 1, 1 a 4 0 1, 1 a 6 1 1")},
        {"emptied, then refilled", "NKF", three + QStringLiteral(", 1 m 3, 2 m 2, 0 E, 1 a 5 0 1, 0 a 6 0 1")},
        // after emptying, a record comes before the cursor's, then a new filter hides the cursor's
        {"emptied, refilled, then filtered anew", "NF",
         QStringLiteral("0 a 1 0 1, 0 E, 0 a 2 5 1, 0 m 1, 0 i 3 0 1, 0 a 4 0 1, 1 k 5")},
        // rows put in directly reach a cursor whose view was empty, then a record comes before them
        {"rows put in directly, then an insert under a filter", "NF",
         QStringLiteral("0 a 1 0 2, 0 D 2 0 1, 0 m 1, 0 i 3 0 1")},
        {"rows put in directly, then an insert in natural order", "NN", QStringLiteral("0 D 1 0 1, 0 m 1, 0 i 2 0 1")},
        // ... or a record comes before the cursor's, then a new filter hides the cursor's
        {"rows put in directly, then a new filter", "NG",
         QStringLiteral("0 a 1 5 1, 0 a 2 7 1, 0 a 4 8 1, 1 m 2, 0 D 3 6 1, 1 k 7")},
        {"emptied, refilled, then a new filter event", "NC",
         QStringLiteral("0 a 1 0 1, 0 E, 0 a 2 5 1, 0 m 1, 0 i 3 0 1, 0 a 4 0 1, 1 k 5")},
    };
    for (const auto &r : rows)
        for (bool read : {true, false})
            QTest::addRow("%s, %s", r.name, read ? "read between" : "unread")
                << QString::fromLatin1(r.cursors) << r.steps << read;
}

void TestDataSetSequences::sequences()
{
    QFETCH(QString, cursors);
    QFETCH(QString, steps);
    QFETCH(bool, readBetween);
    Model m(cursors);
    std::vector<std::unique_ptr<DataSet>> ds;
    for (qsizetype c = 0; c < cursors.size(); ++c) {
        ds.push_back(std::make_unique<DataSet>(QStringLiteral("cursor %1").arg(c)));
        if (c == 0) {
            ds[0]->fieldDefs() = fields();
            ds[0]->createDataSet();
        } else {
            ds.back()->cloneCursor(*ds[0]);
        }
    }
    for (qsizetype c = 0; c < cursors.size(); ++c)
        setUp(*ds[std::size_t(c)], cursors[c]);

    for (const QString &step : steps.split(u',')) {
        const QStringList t = step.trimmed().split(u' ');
        const int actor = t[0].toInt();
        DataSet &d = *ds[std::size_t(actor)];
        const int cur = m.current[std::size_t(actor)];
        const auto before = m.orders();
        const QChar op = t[1][0];
        if (op == u'a' || op == u'i') {
            const Rec r{t[2].toInt(), t[3].toInt(), t[4].toInt()};
            if (op == u'a') {
                d.appendRecord({r.id, r.k, r.f});
                m.recs.push_back(r);
            } else {
                d.insertRecord({r.id, r.k, r.f});
                const int at = cur < 0 ? -1 : m.indexOf(cur);
                m.recs.insert(at < 0 ? m.recs.end() : m.recs.begin() + at, r);
            }
            m.follow(before, actor, r.id);
        } else if (op == u'e') {
            QVERIFY(cur >= 0);
            Rec &r = m.recs[std::size_t(m.indexOf(cur))];
            r.k = t[2].toInt();
            r.f = t[3].toInt();
            d.edit();
            d.fieldByName(QStringLiteral("k")).setInteger(r.k);
            d.fieldByName(QStringLiteral("f")).setInteger(r.f);
            d.post();
            m.follow(before, actor, cur);
        } else if (op == u'd') {
            QVERIFY(cur >= 0);
            d.deleteRecord();
            m.recs.erase(m.recs.begin() + m.indexOf(cur));
            m.follow(before, actor, -1);
        } else if (op == u'm') {
            const int to = t[2].toInt();
            d.setRecNo(to);
            const auto o = m.order(std::size_t(actor));
            m.current[std::size_t(actor)] = o.empty() ? -1 : o[std::size_t(std::min<int>(to, int(o.size())) - 1)];
        } else if (op == u'E') {
            d.emptyDataSet();
            m.recs.clear();
            std::fill(m.current.begin(), m.current.end(), -1);
        } else if (op == u'D') {
            const Rec r{t[2].toInt(), t[3].toInt(), t[4].toInt()};
            TableStore &s = *d.store();
            const RowId row = RowId(s.physicalRows());
            for (auto &c : s.columns)
                c->resize(row + 1);
            s.rowState.resize(row + 1, RowState::Live);
            s.columns[0]->setValue(row, r.id);
            s.columns[1]->setValue(row, r.k);
            s.columns[2]->setValue(row, r.f);
            s.natural.push_back(row);
            ++s.rowsVersion;
            for (std::size_t c = 0; c < s.columns.size(); ++c)
                s.touchColumn(int(c));
            m.recs.push_back(r);
            m.follow(before, -1, -1);
        } else if (op == u'k') {
            const int k = t[2].toInt();
            if (cursors[actor] == u'C')
                d.setFilterCallback([k](DataSet &c) { return c.fieldByName(QStringLiteral("k")).asInteger() != k; });
            else
                d.setFilter(QStringLiteral("k <> %1").arg(k));
            m.kinds[std::size_t(actor)].shows = [k](const Rec &r) { return r.k != k; };
            m.follow(before, -1, -1);
        }
        if (readBetween) {
            const QString why = mismatch(ds, m);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("after \"%1\": %2").arg(step.trimmed(), why)));
        }
    }
    const QString why = mismatch(ds, m);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestDataSetSequences::bookmarksOfGoneRecords_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("table emptied, rows added again") << "empty";
    QTest::addRow("table closed and created again") << "recreate";
    QTest::addRow("taken in insert state, cancelled, another appended") << "cancel";
    QTest::addRow("record deleted, rows appended") << "delete";
}

void TestDataSetSequences::bookmarksOfGoneRecords()
{
    QFETCH(QString, change);
    DataSet ds;
    ds.fieldDefs() = fields();
    ds.createDataSet();
    for (int id = 1; id <= 3; ++id)
        ds.appendRecord({id, 0, 1});
    ds.first();
    Bookmark b;
    if (change == u"empty") {
        b = ds.bookmark();
        ds.emptyDataSet();
    } else if (change == u"recreate") {
        b = ds.bookmark();
        ds.close();
        ds.createDataSet();
    } else if (change == u"cancel") {
        ds.append();
        ds.fieldByName(QStringLiteral("id")).setInteger(9);
        b = ds.bookmark();
        QVERIFY(b.isValid());
        ds.cancel();
    } else if (change == u"delete") {
        b = ds.bookmark();
        ds.deleteRecord();
    }
    QVERIFY(!ds.bookmarkValid(b));
    for (int id = 4; id <= 7; ++id)
        ds.appendRecord({id, 0, 1});
    QVERIFY(!ds.bookmarkValid(b));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(b));
}

void TestDataSetSequences::bookmarkOfPostedInsert()
{
    DataSet ds;
    ds.fieldDefs() = fields();
    ds.createDataSet();
    ds.appendRecord({1, 0, 1});
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setInteger(2);
    const Bookmark b = ds.bookmark();
    ds.post();
    ds.appendRecord({3, 0, 1});
    ds.first();
    QVERIFY(ds.bookmarkValid(b));
    ds.gotoBookmark(b);
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
}

void TestDataSetSequences::emptiedUnderPendingEdit_data()
{
    QTest::addColumn<bool>("inserting"); // else editing a record
    QTest::addRow("edit") << false;
    QTest::addRow("insert") << true;
}

// Another cursor empties the table while this one holds a record under edit: the edit is
// cancelled, and writing or posting it touches no row.
void TestDataSetSequences::emptiedUnderPendingEdit()
{
    QFETCH(bool, inserting);
    DataSet a, b;
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 3; ++id)
        a.appendRecord({id, id, 1, QStringLiteral("text %1").arg(id)});
    b.cloneCursor(a);
    a.last();
    if (inserting)
        a.append();
    else
        a.edit();
    a.fieldByName(QStringLiteral("k")).setInteger(7);
    b.emptyDataSet();
    // Written and posted before anything is checked: neither may touch the rows that are gone.
    bool refused = false;
    try {
        a.fieldByName(QStringLiteral("s")).setValue(QStringLiteral("late"));
    } catch (const DataSetError &) {
        refused = true;
    }
    a.post();
    QVERIFY(refused);
    QCOMPARE(a.state(), DataSetState::Browse);
    QCOMPARE(a.recordCount(), 0);
    QCOMPARE(b.recordCount(), 0);
    b.appendRecord({4, 4, 1});
    QCOMPARE(a.recordCount(), 1);
    QCOMPARE(a.fieldByName(QStringLiteral("k")).asInteger(), 4);
    QVERIFY(a.fieldByName(QStringLiteral("s")).isNull());
}

// Closing a cursor under edit takes back what it wrote: its clones never see unposted values.
void TestDataSetSequences::closeCancelsPendingEdit()
{
    DataSet a, b;
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 3; ++id)
        a.appendRecord({id, id, 1});
    b.cloneCursor(a);
    b.setIndexFieldNames(QStringLiteral("k"));
    a.first();
    a.edit();
    a.fieldByName(QStringLiteral("k")).setInteger(9);
    a.close();
    b.first();
    QCOMPARE(b.fieldByName(QStringLiteral("k")).asInteger(), 1);
    QCOMPARE(b.fieldByName(QStringLiteral("id")).asInteger(), 1);
    b.edit();
    b.fieldByName(QStringLiteral("f")).setInteger(2);
    b.post();
    QCOMPARE(b.recordCount(), 3);
    QCOMPARE(b.valueAt(0, 1).toInt(), 1);
}

// A record deleted while another cursor edits it: the edit ends with the record, and posting
// it brings no record back.
void TestDataSetSequences::deletedUnderPendingEdit()
{
    DataSet a, b;
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 3; ++id)
        a.appendRecord({id, id, 1});
    b.cloneCursor(a);
    b.setIndexFieldNames(QStringLiteral("k"));
    a.setRecNo(2);
    b.setRecNo(2);
    b.edit();
    b.fieldByName(QStringLiteral("k")).setInteger(0);
    a.deleteRecord();
    QCOMPARE(b.state(), DataSetState::Browse);
    b.post();
    QCOMPARE(b.recordCount(), 2);
    QCOMPARE(b.valueAt(0, 0).toInt(), 1);
    QCOMPARE(b.valueAt(1, 0).toInt(), 3);
    QCOMPARE(a.recordCount(), 2);
}

void TestDataSetSequences::insertLandsBeforeItsRecord_data()
{
    QTest::addColumn<int>("other");       // the record another cursor deletes meanwhile
    QTest::addColumn<QString>("natural"); // ids in natural order afterwards
    QTest::addRow("a record before it deleted") << 1 << "2 9 3 4";
    QTest::addRow("a record after it deleted") << 4 << "1 2 9 3";
}

// A record inserted before the current one lands before that record, whatever other cursors
// did to natural order between insert() and post().
void TestDataSetSequences::insertLandsBeforeItsRecord()
{
    QFETCH(int, other);
    QFETCH(QString, natural);
    DataSet a, b;
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 4; ++id)
        a.appendRecord({id, 0, 1});
    b.cloneCursor(a);
    a.setRecNo(3);
    a.insert();
    a.fieldByName(QStringLiteral("id")).setInteger(9);
    b.setRecNo(other);
    b.deleteRecord();
    a.post();
    QCOMPARE(a.fieldByName(QStringLiteral("id")).asInteger(), 9);
    QStringList ids;
    for (int i = 0; i < a.recordCount(); ++i)
        ids << a.valueAt(i, 0).toString();
    QCOMPARE(ids.join(u' '), natural);
}

// Rows put into the store directly leave a cursor's view out of date; read while another cursor
// holds an unposted value of an index field, it finds its record again by the posted values.
void TestDataSetSequences::foundAgainWhileAnotherEdits()
{
    DataSet base(QStringLiteral("base"));
    base.fieldDefs() = fields();
    base.createDataSet();
    for (int id = 1; id <= 8; ++id)
        base.appendRecord({id, 0, 1, QString(QChar(u'a' + id))}); // s: b c d e f g h i
    DataSet byS(QStringLiteral("byS"));
    byS.cloneCursor(base);
    byS.setIndexFieldNames(QStringLiteral("s"));
    byS.last();
    QCOMPARE(byS.fieldByName(QStringLiteral("id")).asInteger(), 8);

    TableStore &s = *base.store();
    const RowId r = RowId(s.physicalRows());
    for (auto &c : s.columns)
        c->resize(r + 1);
    s.rowState.resize(r + 1, RowState::Live);
    s.columns[0]->setValue(r, 9);
    s.columns[1]->setValue(r, 0);
    s.columns[2]->setValue(r, 1);
    s.columns[3]->setValue(r, QStringLiteral("c"));
    s.natural.push_back(r);
    ++s.rowsVersion;
    for (std::size_t c = 0; c < s.columns.size(); ++c)
        s.touchColumn(int(c));

    // by s: b c c d e f g h i (ids 1 2 9 3 4 5 6 7 8); the record in the middle, id 4, is given a
    // value that would put it last, unposted
    base.setRecNo(4);
    QCOMPARE(base.fieldByName(QStringLiteral("id")).asInteger(), 4);
    base.edit();
    base.fieldByName(QStringLiteral("s")).setValue(QStringLiteral("z"));
    QCOMPARE(byS.fieldByName(QStringLiteral("id")).asInteger(), 8);
    QCOMPARE(byS.recNo(), 9);
    base.post();
    QCOMPARE(byS.fieldByName(QStringLiteral("id")).asInteger(), 8);
    QCOMPARE(byS.recNo(), 8);
}

namespace {

// The ids a cursor shows, in its order.
QString viewIds(DataSet &ds)
{
    QStringList ids;
    for (int i = 0; i < ds.recordCount(); ++i)
        ids << ds.valueAt(i, 0).toString();
    return ids.join(u' ');
}

// Ids 1..16 with k = id % 3 in natural order (as many rows as fit before the row lists first
// grow), a cursor on them standing on the third record, and a view by k of every row.
const QString kNatural = QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
const QString kByK = QStringLiteral("3 6 9 12 15 1 4 7 10 13 16 2 5 8 11 14");

struct CallbackTable {
    DataSet a{QStringLiteral("a")}, b{QStringLiteral("b")}, view{QStringLiteral("view")};
    CallbackTable()
    {
        a.fieldDefs() = fields();
        a.createDataSet();
        for (int id = 1; id <= 16; ++id)
            a.appendRecord({id, id % 3, 1, QStringLiteral("t%1").arg(id)});
        b.cloneCursor(a);
        b.setRecNo(3);
        view.cloneCursor(a);
        view.setIndexFieldNames(QStringLiteral("k"));
    }
    // Everything the refused change could have touched, as text.
    QString state()
    {
        QStringList out{viewIds(a), viewIds(view)};
        for (DataSet *c : {&a, &b, &view})
            out << QStringLiteral("%1 open %2 state %3 on %4 index %5")
                       .arg(c->name())
                       .arg(c->isOpen())
                       .arg(int(c->state()))
                       .arg(c->isOpen() ? c->fieldByName(QStringLiteral("id")).asInteger() : -1)
                       .arg(c->indexFieldNames());
        return out.join(u'\n');
    }
};

} // namespace

void TestDataSetSequences::changedFromFilterCallback_data()
{
    // change: what the callback tries, through its own cursor or another one on the same rows;
    // during: the view built from every row, or asked about another cursor's append before the
    // view takes it in place.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("during");
    QTest::addColumn<bool>("letThrough"); // the callback does not catch the refusal
    for (const char *change : {"append other", "append own", "delete other", "delete own", "edit other", "empty other",
                               "close other", "index other", "callback own", "count own"})
        for (const char *during : {"build", "update"})
            QTest::addRow("%s, %s", change, during)
                << QString::fromLatin1(change) << QString::fromLatin1(during) << false;
    QTest::addRow("append other, build, let through") << "append other"
                                                      << "build" << true;
    QTest::addRow("delete other, build, let through") << "delete other"
                                                      << "build" << true;
}

// A filter callback that changes its table while the engine walks the rows is refused, saying
// why, and the table and every cursor end as they do on a table whose callback tries nothing.
void TestDataSetSequences::changedFromFilterCallback()
{
    QFETCH(QString, change);
    QFETCH(QString, during);
    QFETCH(bool, letThrough);
    CallbackTable t, ref;
    CallbackTable *on = &t;
    bool armed = false;
    QString refusal;
    const auto act = [&](DataSet &own) {
        DataSet &other = on->b;
        if (change == u"append other")
            other.appendRecord({20, 0, 1});
        else if (change == u"append own")
            own.appendRecord({20, 0, 1});
        else if (change == u"delete other")
            other.deleteRecord();
        else if (change == u"delete own")
            own.deleteRecord();
        else if (change == u"edit other")
            other.edit();
        else if (change == u"empty other")
            other.emptyDataSet();
        else if (change == u"close other")
            other.close();
        else if (change == u"index other")
            other.setIndexFieldNames(QStringLiteral("k"));
        else if (change == u"callback own")
            own.setFilterCallback([](DataSet &) { return false; });
        else if (change == u"count own")
            own.recordCount();
    };
    const auto callback = [&](DataSet &own) {
        if (armed) {
            armed = false;
            try {
                act(own);
            } catch (const DataSetError &e) {
                refusal = e.message();
                if (letThrough)
                    throw;
            }
        }
        return true;
    };
    for (CallbackTable *x : {&t, &ref}) {
        on = x;
        x->view.setFilterCallback(callback);
        x->view.setFiltered(true);
        QCOMPARE(viewIds(x->view), kByK);
        if (during == u"update")
            x->a.appendRecord({17, 0, 1});
        armed = x == &t;
        if (during == u"build") {
            // Set again, the callback is asked about every row.
            if (armed && letThrough)
                QVERIFY_THROWS_EXCEPTION(DataSetError, x->view.setFilterCallback(callback));
            else
                x->view.setFilterCallback(callback);
        } else {
            x->a.appendRecord({18, 1, 1}); // the view takes it in place
        }
        QVERIFY(!armed);
    }
    // Asked about a record before it is posted, the callback finds its view whole: counting it reads.
    if (change == u"count own" && during == u"update")
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    else
        QVERIFY2(refusal.contains(QStringLiteral("filter callback")), qPrintable(refusal));
    QCOMPARE(t.view.recordCount(), t.a.recordCount());
    QCOMPARE(t.state(), ref.state());
}

void TestDataSetSequences::changedFromTextHandler_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("field of the record its cursor edits") << "write own";
    QTest::addRow("append through another cursor") << "append other";
}

// A text handler run for a row out of view reads the table: a change from it is refused, and
// least of all is a field of the record under edit written into the row being shown.
void TestDataSetSequences::changedFromTextHandler()
{
    QFETCH(QString, change);
    CallbackTable t;
    t.a.first();
    t.a.edit();
    QString refusal;
    t.a.setTextHandler(3, [&](const Field &f) {
        try {
            if (change == u"write own")
                t.a.fieldByName(QStringLiteral("k")).setInteger(99);
            else
                t.b.appendRecord({20, 0, 1});
        } catch (const DataSetError &e) {
            refusal = e.message();
        }
        return f.asString();
    });
    QCOMPARE(t.a.displayTextAt(4, 3), QStringLiteral("t5"));
    QVERIFY2(refusal.contains(QStringLiteral("text handler")), qPrintable(refusal));
    t.a.cancel();
    QCOMPARE(viewIds(t.a), kNatural);
    QCOMPARE(viewIds(t.view), kByK);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(t.a.valueAt(i, 1).toInt(), (i + 1) % 3);
}

// A lookup leaves the cursor where it was: nothing is told it moved, so no scroll event runs on
// the record found, nor can one change the table under the lookup.
void TestDataSetSequences::lookupTellsNoScroll()
{
    CallbackTable t;
    t.a.setRecNo(2);
    int scrolled = 0;
    t.a.afterScroll = [&](DataSet &ds) {
        if (scrolled++ == 0)
            ds.deleteRecord(); // the record found
    };
    QCOMPARE(t.a.lookup(QStringLiteral("id"), {5}, QStringLiteral("k")).toInt(), 2);
    QCOMPARE(scrolled, 0);
    QCOMPARE(t.a.fieldByName(QStringLiteral("id")).asInteger(), 2);
    QCOMPARE(viewIds(t.a), kNatural);
}

// An observer told of a change may make or close cursors of the same table (a model that
// clones its table on a reset): every cursor is told once, and the list of cursors the engine
// walks is never changed under it.
void TestDataSetSequences::observerChangesTheCursors_data()
{
    QTest::addColumn<bool>("empty");   // else an edit that leaves the order alone
    QTest::addColumn<bool>("closing"); // else each reset makes a new clone
    QTest::addRow("emptied, clones made") << true << false;
    QTest::addRow("emptied, a cursor closed") << true << true;
    QTest::addRow("edited, clones made") << false << false;
    QTest::addRow("edited, a cursor closed") << false << true;
}

void TestDataSetSequences::observerChangesTheCursors()
{
    QFETCH(bool, empty);
    QFETCH(bool, closing);
    struct Watcher : DataSetObserver {
        std::function<void()> act;
        int told = 0;
        void dataSetReset(DataSet &) override { ++told, act(); }
        void recordChanged(DataSet &, int) override { ++told, act(); }
    };
    DataSet a;
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 3; ++id)
        a.appendRecord({id, id, 1});
    // Enough cursors that the list is full: one more moves it.
    std::vector<std::unique_ptr<DataSet>> cursors;
    for (int i = 0; i < 7; ++i) {
        cursors.push_back(std::make_unique<DataSet>());
        cursors.back()->cloneCursor(a);
    }
    std::vector<std::unique_ptr<DataSet>> made;
    std::vector<Watcher> watchers(cursors.size());
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        watchers[i].act = [&, i] {
            if (closing && i == 0)
                cursors[1]->close();
            if (!closing) {
                made.push_back(std::make_unique<DataSet>());
                made.back()->cloneCursor(a);
            }
        };
        cursors[i]->addObserver(&watchers[i]);
    }
    if (empty) {
        a.emptyDataSet();
    } else {
        a.first();
        a.edit();
        a.fieldByName(QStringLiteral("s")).setValue(QStringLiteral("changed"));
        a.post();
    }
    // The closed cursor was told by its own close, and not again.
    for (std::size_t i = 0; i < cursors.size(); ++i)
        QCOMPARE(watchers[i].told, 1);
    QCOMPARE(made.size(), closing ? 0u : cursors.size());
    QCOMPARE(a.recordCount(), empty ? 0 : 3);
    for (std::size_t i = 0; i < cursors.size(); ++i)
        cursors[i]->removeObserver(&watchers[i]);
}

void TestDataSetSequences::destroyedUnderPendingEdit_data()
{
    QTest::addColumn<bool>("whileBuilt"); // else while another cursor's append is taken in place
    QTest::addRow("while a view is built") << true;
    QTest::addRow("while an append is taken in") << false;
}

// A cursor destroyed with an unposted value, here by another cursor's filter callback (where
// closing it would be refused), takes the value back: the rows, the change log and every view
// hold the posted values only.
void TestDataSetSequences::destroyedUnderPendingEdit()
{
    QFETCH(bool, whileBuilt);
    CallbackTable t;
    auto x = std::make_unique<DataSet>(QStringLiteral("x"));
    x->cloneCursor(t.a);
    bool armed = false;
    const auto callback = [&](DataSet &) {
        if (armed) {
            armed = false;
            x.reset();
        }
        return true;
    };
    t.view.setFilterCallback(callback);
    t.view.setFiltered(true);
    x->setRecNo(5);
    x->edit();
    x->fieldByName(QStringLiteral("k")).setInteger(7); // would move id 5 to the end of the view by k
    const int changes = t.a.changeCount();
    armed = true;
    if (whileBuilt)
        t.view.setFilterCallback(callback); // set again, it is asked about every row
    else
        t.a.appendRecord({17, 2, 1});
    QVERIFY(!x);
    QCOMPARE(t.a.changeCount(), changes + (whileBuilt ? 0 : 1));
    for (DataSet *c : {&t.a, &t.b, &t.view})
        QCOMPARE(c->state(), DataSetState::Browse);
    QCOMPARE(t.a.valueAt(4, 1).toInt(), 2);
    QCOMPARE(viewIds(t.view), whileBuilt ? kByK : kByK + QStringLiteral(" 17"));
    QVERIFY(!t.view.findKey({7}));
    QVERIFY(t.view.findKey({2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("id")).asInteger(), 2);
}

void TestDataSetSequences::appendedRowsTakenWhileCursorsChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addRow("an observer closes a later cursor") << "close";
    QTest::addRow("an observer destroys a later cursor") << "destroy";
    QTest::addRow("a filter callback raises once") << "raise";
    // Its view built afresh at the end, as a written column it filters by asks.
    QTest::addRow("a filter callback destroys its own cursor") << "destroy own";
}

// Rows put into the store in bulk are taken into every view in one call; what callers' functions
// do meanwhile to the cursors does not make the call raise once the rows are taken, and each
// cursor left shows every row.
void TestDataSetSequences::appendedRowsTakenWhileCursorsChange()
{
    QFETCH(QString, change);
    DataSet a(QStringLiteral("a"));
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 6; ++id)
        a.appendRecord({id, id % 3, 1});
    // Told first when the rows are taken, it changes a cursor told after it.
    struct Watcher : DataSetObserver {
        std::function<void()> act;
        void dataSetReset(DataSet &) override
        {
            if (act)
                std::exchange(act, nullptr)();
        }
        void recordChanged(DataSet &, int) override {}
    } watcher;
    // Cursors by k, whose views take the rows in place.
    std::vector<std::unique_ptr<DataSet>> cursors;
    for (int i = 0; i < 4; ++i) {
        cursors.push_back(std::make_unique<DataSet>(QStringLiteral("c%1").arg(i)));
        cursors.back()->cloneCursor(a);
        cursors.back()->setIndexFieldNames(QStringLiteral("k"));
    }
    bool raiseOnce = false, destroyOnce = false;
    cursors[3]->setFilterCallback([&](DataSet &) {
        if (std::exchange(destroyOnce, false))
            cursors[3].reset();
        if (raiseOnce) {
            raiseOnce = false;
            throw DataSetError(QStringLiteral("not now"));
        }
        return true;
    });
    cursors[3]->setFiltered(true);
    cursors[0]->addObserver(&watcher);
    QCOMPARE(viewIds(a), QStringLiteral("1 2 3 4 5 6"));
    for (const auto &c : cursors)
        QCOMPARE(viewIds(*c), QStringLiteral("3 6 1 4 2 5"));

    const DataSet::CurrentViews before = a.currentViews();
    TableStore &s = *a.store();
    const RowId first = RowId(s.physicalRows());
    for (auto &c : s.columns)
        c->resize(first + 2);
    s.rowState.resize(first + 2, RowState::Live);
    for (RowId r = first; r < first + 2; ++r) {
        s.columns[0]->setValue(r, int(r) + 1);
        s.columns[1]->setValue(r, 0);
        s.columns[2]->setValue(r, 1);
        s.natural.push_back(r);
    }
    ++s.rowsVersion;
    for (std::size_t c = 0; c < s.columns.size(); ++c)
        s.touchColumn(int(c));

    if (change == u"close")
        watcher.act = [&] { cursors[2]->close(); };
    else if (change == u"destroy")
        watcher.act = [&] { cursors[2].reset(); };
    else if (change == u"raise")
        raiseOnce = true;
    else
        destroyOnce = true;
    a.takeAppendedRows(before, first, 2, change == u"destroy own" ? std::vector<int>{2} : std::vector<int>{});
    QVERIFY(!raiseOnce && !destroyOnce);
    QCOMPARE(viewIds(a), QStringLiteral("1 2 3 4 5 6 7 8"));
    const QString byK = QStringLiteral("3 6 7 8 1 4 2 5");
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (change == u"destroy own" && i == 3) {
            QVERIFY(!cursors[i]);
            continue;
        }
        if (i == 2 && (change == u"close" || change == u"destroy")) {
            QVERIFY(!cursors[i] || !cursors[i]->isOpen());
            continue;
        }
        QCOMPARE(viewIds(*cursors[i]), byK);
    }
}

void TestDataSetSequences::callbackReplacesItself_data()
{
    QTest::addColumn<QString>("callback");
    QTest::addRow("after scroll") << "scroll";
    QTest::addRow("after open") << "open";
    QTest::addRow("text handler") << "text";
}

// A one-shot callback that clears itself and then reads what it holds: it runs to its end.
void TestDataSetSequences::callbackReplacesItself()
{
    QFETCH(QString, callback);
    DataSet a(QStringLiteral("a"));
    a.fieldDefs() = fields();
    QString seen;
    // More than a std::function holds in place: the callable lives on the heap.
    const QString word = QStringLiteral("kept while it runs");
    int runs = 0;
    if (callback == u"open")
        a.afterOpen = [&seen, &runs, word](DataSet &ds) {
            ds.afterOpen = nullptr;
            ++runs;
            seen = word;
        };
    a.createDataSet();
    a.appendRecord({1, 1, 1, QStringLiteral("one")});
    a.appendRecord({2, 2, 1, QStringLiteral("two")});
    if (callback == u"scroll") {
        a.afterScroll = [&seen, &runs, word](DataSet &ds) {
            ds.afterScroll = nullptr;
            ++runs;
            seen = word;
        };
        a.next();
        a.first();
    } else if (callback == u"text") {
        a.setTextHandler(3, [&seen, &runs, &a, word](const Field &f) {
            a.setTextHandler(3, nullptr);
            ++runs;
            seen = word;
            return f.asString() + QStringLiteral(" shown");
        });
        QCOMPARE(a.fieldByName(QStringLiteral("s")).displayText(), QStringLiteral("two shown"));
        QCOMPARE(a.fieldByName(QStringLiteral("s")).displayText(), QStringLiteral("two"));
    }
    QCOMPARE(runs, 1);
    QCOMPARE(seen, word);
}

void TestDataSetSequences::callbackDestroysACursor_data()
{
    // callback: what destroys a cursor; ownCall: the call that ran it was made on that cursor
    // (it raises), else on another one (its change goes through).
    QTest::addColumn<QString>("callback");
    QTest::addColumn<bool>("ownCall");
    QTest::addColumn<bool>("appended"); // the call appends id 17
    QTest::addRow("after open") << "open" << true << false;
    QTest::addRow("after scroll, on opening") << "scroll" << true << false;
    QTest::addRow("filter callback, its view built") << "build" << true << false;
    QTest::addRow("filter callback, another's append taken in") << "update" << false << true;
    // Asked before the record is committed: the record goes with its cursor.
    QTest::addRow("filter callback, the appending cursor") << "poster" << true << false;
    QTest::addRow("text handler, row out of view") << "text" << true << false;
}

// A callback may destroy the cursor it runs for, or the one whose change it is told of: the
// engine touches it no more, the call made on it raises, and the other cursors and the rows are
// as they would be without it.
void TestDataSetSequences::callbackDestroysACursor()
{
    QFETCH(QString, callback);
    QFETCH(bool, ownCall);
    QFETCH(bool, appended);
    CallbackTable t;
    auto own = std::make_unique<DataSet>(QStringLiteral("own"));
    DataSet *raw = own.get();
    bool armed = false;
    const auto destroy = [&] {
        if (!armed)
            return;
        armed = false;
        own.reset();
    };
    const auto filter = [&](DataSet &) {
        destroy();
        return true;
    };
    if (callback == u"open") {
        own->afterOpen = [&](DataSet &) { destroy(); };
    } else if (callback == u"scroll") {
        own->afterScroll = [&](DataSet &) { destroy(); };
    }
    const auto act = [&] {
        if (callback == u"open" || callback == u"scroll") {
            raw->cloneCursor(t.a);
        } else if (callback == u"build") {
            raw->setFilterCallback(filter);
        } else if (callback == u"update") {
            t.a.appendRecord({17, 2, 1});
        } else if (callback == u"poster") {
            raw->appendRecord({17, 2, 1});
        } else if (callback == u"text") {
            raw->displayTextAt(4, 3);
        }
    };
    if (callback != u"open" && callback != u"scroll") {
        own->cloneCursor(t.a);
        own->setIndexFieldNames(QStringLiteral("k"));
        if (callback == u"build" || callback == u"update") {
            own->setFilterCallback(filter);
            own->setFiltered(true);
        } else if (callback == u"poster") {
            // It reads on after the record's cursor is gone.
            t.view.setFilterCallback([&](DataSet &ds) {
                destroy();
                return ds.fieldByName(QStringLiteral("s")).asString() != u"gone";
            });
            t.view.setFiltered(true);
        } else {
            own->setTextHandler(3, [&](const Field &f) {
                const QString text = f.asString();
                destroy();
                return text;
            });
        }
    }
    armed = true;
    if (ownCall)
        QVERIFY_THROWS_EXCEPTION(DataSetError, act());
    else
        act();
    QVERIFY(!armed);
    QVERIFY(!own);
    const QString more = appended ? QStringLiteral(" 17") : QString();
    QCOMPARE(viewIds(t.a), kNatural + more);
    QCOMPARE(viewIds(t.view), kByK + more);
    QCOMPARE(t.b.fieldByName(QStringLiteral("id")).asInteger(), 3);
    for (DataSet *c : {&t.a, &t.b, &t.view})
        QCOMPARE(c->state(), DataSetState::Browse);
    t.b.appendRecord({18, 0, 1});
    QCOMPARE(t.b.fieldByName(QStringLiteral("id")).asInteger(), 18);
    QCOMPARE(t.view.recordCount(), t.a.recordCount());
}

void TestDataSetSequences::definitionsChangedWhileOpen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::addRow("a field's type, open table") << "field type" << true;
    QTest::addRow("a field's type, closed table") << "field type closed" << false;
    QTest::addRow("index definitions, from a filter callback") << "index from callback" << true;
    QTest::addRow("index definitions, the index in force") << "index in force" << true;
    QTest::addRow("index definitions, no index in force") << "index not in force" << false;
}

// The writable definitions are refused where a change would not reach the rows: the fields of
// an open table (a text written into a number column), the index a filter callback's view is
// ordered by, or the index in force. Read through the const accessor, they are always there.
void TestDataSetSequences::definitionsChangedWhileOpen()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    CallbackTable t;
    t.view.addIndex(QStringLiteral("byK"), QStringLiteral("k"));
    t.view.setIndexName(QStringLiteral("byK"));
    QString refusal;
    const auto attempt = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const DataSetError &e) {
            refusal = e.message();
        }
    };
    if (change == u"field type") {
        attempt([&] { t.a.fieldDefs()[1].type = FieldType::String; });
    } else if (change == u"field type closed") {
        t.b.close();
        attempt([&] { t.b.fieldDefs()[1].type = FieldType::String; });
        QCOMPARE(std::as_const(t.b).fieldDefs()[1].type, FieldType::String);
    } else if (change == u"index from callback") {
        t.view.setIndexName(QString());
        t.view.setIndexFieldNames(QStringLiteral("k"));
        t.view.setFilterCallback([&](DataSet &own) {
            if (refusal.isEmpty())
                attempt([&] { own.indexDefs()[0].fields = QStringLiteral("s"); });
            return true;
        });
        t.view.setFiltered(true);
        t.view.setIndexName(QStringLiteral("byK"));
    } else if (change == u"index in force") {
        attempt([&] { t.view.indexDefs()[0].fields = QStringLiteral("s"); });
    } else {
        attempt([&] { t.a.indexDefs() = std::as_const(t.view).indexDefs(); });
        QCOMPARE(std::as_const(t.a).indexDefs().size(), 1);
    }
    if (refused)
        QVERIFY2(refusal.contains(QStringLiteral("definitions")), qPrintable(refusal));
    else
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(std::as_const(t.a).fieldDefs()[1].type, FieldType::Int32);
    QCOMPARE(std::as_const(t.view).indexDefs()[0].fields, QStringLiteral("k"));
    t.a.first();
    t.a.edit();
    QVERIFY_THROWS_EXCEPTION(DataSetError, t.a.fieldByName(QStringLiteral("k")).setString(QStringLiteral("text")));
    t.a.cancel();
    QCOMPARE(viewIds(t.a), kNatural);
    QCOMPARE(viewIds(t.view), kByK);
    QVERIFY(t.view.findKey({2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("id")).asInteger(), 2);
}

void TestDataSetSequences::observerEditsOnRecordChanged_data()
{
    QTest::addColumn<bool>("appends"); // else it edits
    QTest::addRow("append") << true;
    QTest::addRow("edit") << false;
}

// An observer of the posting cursor that begins its next record when told of the post: the
// other cursors are still told what the post changed, and a filtered one drops the record.
void TestDataSetSequences::observerEditsOnRecordChanged()
{
    QFETCH(bool, appends);
    DataSet a(QStringLiteral("a"));
    a.fieldDefs() = fields();
    a.createDataSet();
    for (int id = 1; id <= 5; ++id)
        a.appendRecord({id, id, 1});
    DataSet shown(QStringLiteral("shown"));
    shown.cloneCursor(a);
    shown.setFilter(QStringLiteral("f = 1"));
    shown.setFiltered(true);
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&shown);
    struct Editor : DataSetObserver {
        std::function<void(DataSet &)> act;
        void dataSetReset(DataSet &) override {}
        void recordChanged(DataSet &ds, int) override
        {
            if (act)
                std::exchange(act, nullptr)(ds);
        }
    } editor;
    editor.act = [&](DataSet &ds) { appends ? ds.append() : ds.edit(); };
    a.addObserver(&editor);
    a.setRecNo(5);
    a.edit();
    a.fieldByName(QStringLiteral("f")).setInteger(0);
    a.post();
    QVERIFY(!editor.act);
    QCOMPARE(a.state(), appends ? DataSetState::Insert : DataSetState::Edit);
    a.cancel();
    QCOMPARE(shown.recordCount(), 4);
    QCOMPARE(model.rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(model.data(model.index(r, 0)).toInt(), r + 1);
    a.removeObserver(&editor);
}

void TestDataSetSequences::refusedIndexKeepsTheRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fields");
    QTest::addRow("unknown index name") << "nothing"
                                        << "";
    QTest::addRow("unknown field name") << ""
                                        << "nofield";
}

// An index that cannot be resolved is refused and changes nothing: the range on the index in
// force stays with it.
void TestDataSetSequences::refusedIndexKeepsTheRange()
{
    QFETCH(QString, name);
    QFETCH(QString, fields);
    CallbackTable t;
    t.view.setRange({1}, {1}); // ids 1 4 7 10 13 16
    const QString before = viewIds(t.view);
    QVERIFY_THROWS_EXCEPTION(DataSetError,
                             name.isEmpty() ? t.view.setIndexFieldNames(fields) : t.view.setIndexName(name));
    QVERIFY(t.view.hasRange());
    QCOMPARE(t.view.indexFieldNames(), QStringLiteral("k"));
    QCOMPARE(viewIds(t.view), before);
}

// A clone that keeps its source's settings has the source's range from the moment it opens:
// its model and its after-open callback see the rows of the range only.
void TestDataSetSequences::cloneKeepsRangeFromTheStart()
{
    CallbackTable t;
    t.view.setRange({1}, {1}); // ids 1 4 7 10 13 16
    DataSet clone(QStringLiteral("clone"));
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&clone);
    bool rangeSeen = false;
    int countSeen = -1;
    clone.afterOpen = [&](DataSet &ds) {
        rangeSeen = ds.hasRange();
        countSeen = ds.recordCount();
    };
    clone.cloneCursor(t.view, false, true);
    QVERIFY(rangeSeen);
    QCOMPARE(countSeen, 6);
    QCOMPARE(viewIds(clone), QStringLiteral("1 4 7 10 13 16"));
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(clone.fieldByName(QStringLiteral("id")).asInteger(), 1);
}

void TestDataSetSequences::keySearchWhileAnotherEdits_data()
{
    // index: the fields searched on; key: the sought key of each record by its id; unposted: the
    // value the other cursor writes into the first index field of id 5, after every other key.
    QTest::addColumn<QString>("index");
    QTest::addColumn<std::function<QVariantList(int)>>("key");
    QTest::addColumn<QVariant>("unposted");
    QTest::addRow("two integer fields") << "k;id" << std::function<QVariantList(int)>([](int id) {
        return QVariantList{id * 10, id};
    }) << QVariant(1000);
    QTest::addRow("one Int64 field") << "big" << std::function<QVariantList(int)>([](int id) {
        return QVariantList{(qint64(1) << 40) + id};
    }) << QVariant(qint64(1) << 41);
    QTest::addRow("a real number on an Int32 field")
        << "k" << std::function<QVariantList(int)>([](int id) { return QVariantList{id * 10.0}; }) << QVariant(1000);
    QTest::addRow("a text field") << "s" << std::function<QVariantList(int)>([](int id) {
        return QVariantList{QStringLiteral("k%1").arg(id * 10)};
    }) << QVariant(QStringLiteral("z"));
}

// Views are ordered by posted values: a key search on one cursor finds records by them while
// another cursor holds an unposted value, and the cursor lands on the record found.
void TestDataSetSequences::keySearchWhileAnotherEdits()
{
    using KeyOf = std::function<QVariantList(int)>;
    QFETCH(QString, index);
    QFETCH(KeyOf, key);
    QFETCH(QVariant, unposted);
    DataSet a(QStringLiteral("a"));
    a.fieldDefs() = {{QStringLiteral("id"), FieldType::Int32},
                     {QStringLiteral("k"), FieldType::Int32},
                     {QStringLiteral("big"), FieldType::Int64},
                     {QStringLiteral("s"), FieldType::String, 10}};
    a.createDataSet();
    for (int id = 1; id <= 6; ++id)
        a.appendRecord({id, id * 10, (qint64(1) << 40) + id, QStringLiteral("k%1").arg(id * 10)});
    DataSet finder(QStringLiteral("finder"));
    finder.cloneCursor(a);
    finder.setIndexFieldNames(index);
    a.setRecNo(5);
    a.edit();
    a.fieldByName(index.section(u';', 0, 0)).setValue(unposted);
    for (int id = 1; id <= 6; ++id) {
        QVERIFY2(finder.findKey(key(id)), qPrintable(QStringLiteral("id %1").arg(id)));
        QCOMPARE(finder.fieldByName(QStringLiteral("id")).asInteger(), id);
        finder.first();
        finder.findNearest(key(id));
        QCOMPARE(finder.fieldByName(QStringLiteral("id")).asInteger(), id);
    }
    QVERIFY(!finder.findKey(QVariantList{unposted}));
    a.cancel();
    for (int id = 1; id <= 6; ++id)
        QVERIFY(finder.findKey(key(id)));
}

void TestDataSetSequences::observerActsOnTheFirstPost_data()
{
    // call: made on a cursor under edit, it posts the record before its own work; act: what an
    // observer of that cursor does when told of the post.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("act");
    for (const char *call : {"append", "insert", "next", "clone"})
        for (const char *act : {"close", "edit"})
            QTest::addRow("%s, the observer %s", call, act == QByteArrayView("close") ? "closes the cursor" : "edits")
                << call << act;
}

// An observer told of the post that a call makes first may close the cursor or begin its next
// edit; the call then refuses to go on, on a closed cursor or over that edit. The post stands,
// and the edit is the cursor's own to post or take back.
void TestDataSetSequences::observerActsOnTheFirstPost()
{
    QFETCH(QString, call);
    QFETCH(QString, act);
    // Made before the table: it outlives it.
    struct Watcher : DataSetObserver {
        std::function<void(DataSet &)> act;
        void dataSetReset(DataSet &ds) override { run(ds); }
        void recordChanged(DataSet &ds, int) override { run(ds); }
        void run(DataSet &ds)
        {
            if (act)
                std::exchange(act, nullptr)(ds);
        }
    } watcher;
    CallbackTable t;
    t.a.addObserver(&watcher);
    t.a.setRecNo(2);
    t.a.edit();
    t.a.fieldByName(QStringLiteral("s")).setString(QStringLiteral("posted"));
    const int changes = t.a.changeCount();
    watcher.act = [&](DataSet &ds) {
        if (act == u"close") {
            ds.close();
        } else {
            ds.edit();
            ds.fieldByName(QStringLiteral("k")).setInteger(7); // would put id 2 last by k
        }
    };
    DataSet clone(QStringLiteral("clone"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, {
        if (call == u"append")
            t.a.append();
        else if (call == u"insert")
            t.a.insert();
        else if (call == u"next")
            t.a.next();
        else
            clone.cloneCursor(t.a);
    });
    QVERIFY(!watcher.act);
    QVERIFY(!clone.isOpen());
    QCOMPARE(t.b.changeCount(), changes + 1);
    QVERIFY(t.view.locate(QStringLiteral("id"), {2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("posted"));
    QCOMPARE(viewIds(t.view), kByK);
    if (act == u"close") {
        QVERIFY(!t.a.isOpen());
        return;
    }
    // The edit the observer began is under way on the record the caller saw, unposted.
    QCOMPARE(t.a.state(), DataSetState::Edit);
    QCOMPARE(t.a.fieldByName(QStringLiteral("id")).asInteger(), 2);
    QVERIFY(!t.view.findKey({7}));
    t.a.cancel();
    QCOMPARE(t.a.fieldByName(QStringLiteral("k")).asInteger(), 2);
    QCOMPARE(t.a.changeCount(), changes + 1);
    t.a.deleteRecord();
    QCOMPARE(viewIds(t.a), QStringLiteral("1 3 4 5 6 7 8 9 10 11 12 13 14 15 16"));
    QCOMPARE(viewIds(t.view), QStringLiteral("3 6 9 12 15 1 4 7 10 13 16 5 8 11 14"));
    QVERIFY(t.view.findKey({2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("id")).asInteger(), 5);
    QCOMPARE(t.a.changeCount(), changes + 2);
}

void TestDataSetSequences::secondEditorOfARecord_data()
{
    QTest::addColumn<bool>("written"); // the first editor has written a field
    QTest::addColumn<int>("otherRecNo");
    QTest::addColumn<bool>("refused");
    QTest::addRow("the same record, a field written") << true << 2 << true;
    QTest::addRow("the same record, nothing written yet") << false << 2 << true;
    QTest::addRow("another record") << true << 3 << false;
}

// A record under edit has one editor: another cursor's edit of it is refused, so that neither a
// post nor a cancel of one can write over the other's values unseen.
void TestDataSetSequences::secondEditorOfARecord()
{
    QFETCH(bool, written);
    QFETCH(int, otherRecNo);
    QFETCH(bool, refused);
    CallbackTable t;
    t.a.setRecNo(2);
    t.a.edit();
    if (written)
        t.a.fieldByName(QStringLiteral("k")).setInteger(5);
    t.b.setRecNo(otherRecNo);
    const int changes = t.a.changeCount();
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(DataSetError, t.b.edit());
        QCOMPARE(t.b.state(), DataSetState::Browse);
        QVERIFY_THROWS_EXCEPTION(DataSetError, t.b.fieldByName(QStringLiteral("k")).setInteger(7));
    } else {
        t.b.edit();
        t.b.fieldByName(QStringLiteral("k")).setInteger(7);
        t.b.post();
    }
    t.a.cancel();
    QCOMPARE(t.a.fieldByName(QStringLiteral("k")).asInteger(), 2);
    QCOMPARE(t.a.changeCount(), changes + (refused ? 0 : 1));
    QCOMPARE(t.b.fieldByName(QStringLiteral("k")).asInteger(), refused ? 2 : 7);
    // Once the first edit is over, the record can be edited again.
    t.b.setRecNo(2);
    t.b.edit();
    t.b.fieldByName(QStringLiteral("k")).setInteger(7);
    t.b.post();
    QCOMPARE(t.a.fieldByName(QStringLiteral("k")).asInteger(), 7);
    QVERIFY(t.view.findKey({7}));
}

void TestDataSetSequences::saveWritesPostedValues_data()
{
    QTest::addColumn<QString>("save");
    QTest::addRow("data") << "data";
    QTest::addRow("file") << "file";
    QTest::addRow("stream") << "stream";
}

// A save of the whole table holds posted values only: another cursor's edit under way, and a
// record being inserted, are not in it, and the edit stays under way.
void TestDataSetSequences::saveWritesPostedValues()
{
    QFETCH(QString, save);
    CallbackTable t;
    t.a.setRecNo(2);
    t.a.edit();
    t.a.fieldByName(QStringLiteral("s")).setString(QStringLiteral("unposted"));
    t.b.append();
    t.b.fieldByName(QStringLiteral("id")).setInteger(17);
    QByteArray packet;
    if (save == u"data") {
        packet = t.view.data();
    } else if (save == u"file") {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.bin"));
        t.view.saveToFile(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        packet = f.readAll();
    } else {
        QBuffer buffer(&packet);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        t.view.saveToStream(buffer);
    }
    DataSet loaded(QStringLiteral("loaded"));
    loaded.setData(packet);
    QCOMPARE(viewIds(loaded), kNatural);
    QVERIFY(loaded.locate(QStringLiteral("id"), {2}));
    QCOMPARE(loaded.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("t2"));
    QCOMPARE(t.a.state(), DataSetState::Edit);
    QCOMPARE(t.a.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("unposted"));
    t.a.post();
    QVERIFY(t.view.locate(QStringLiteral("id"), {2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("unposted"));
}

void TestDataSetSequences::observerRemovedWhileTold_data()
{
    QTest::addColumn<QString>("event");
    QTest::addRow("reset") << "reset";
    QTest::addRow("record changed") << "record";
    QTest::addRow("scrolled") << "scroll";
    QTest::addRow("destroyed") << "destroyed";
}

// An observer that removes another (which may then be deleted) while both are told of one change:
// the removed one is told nothing more, the change going on or not.
void TestDataSetSequences::observerRemovedWhileTold()
{
    QFETCH(QString, event);
    struct Watcher : DataSetObserver {
        std::function<void(DataSet &)> act;
        int toldAfterRemoval = 0;
        bool removed = false;
        void told(DataSet &ds)
        {
            if (removed)
                ++toldAfterRemoval;
            if (act)
                std::exchange(act, nullptr)(ds);
        }
        void dataSetReset(DataSet &ds) override { told(ds); }
        void recordChanged(DataSet &ds, int) override { told(ds); }
        void scrolled(DataSet &ds) override { told(ds); }
        void dataSetDestroyed(DataSet &ds) override { told(ds); }
    } first, second;
    auto t = std::make_unique<CallbackTable>();
    first.act = [&](DataSet &ds) {
        ds.removeObserver(&second);
        second.removed = true;
    };
    t->a.addObserver(&first);
    t->a.addObserver(&second);
    if (event == u"reset") {
        t->a.emptyDataSet();
    } else if (event == u"record") {
        t->a.edit();
        t->a.fieldByName(QStringLiteral("s")).setString(QStringLiteral("changed"));
        t->a.post();
    } else if (event == u"scroll") {
        t->a.next();
    } else {
        t.reset();
    }
    QVERIFY(!first.act);
    QCOMPARE(second.toldAfterRemoval, 0);
    if (t)
        t->a.removeObserver(&first);
}

// A filter callback set on a cursor editing a record that it hides: the record is posted first,
// as with a filter text, and the cursor is never left editing a record it does not stand on.
void TestDataSetSequences::filterCallbackSetUnderEdit()
{
    CallbackTable t;
    t.a.setFiltered(true);
    t.a.setRecNo(2);
    t.a.edit();
    t.a.fieldByName(QStringLiteral("s")).setString(QStringLiteral("posted"));
    t.a.setFilterCallback([](DataSet &ds) { return ds.fieldByName(QStringLiteral("id")).asInteger() != 2; });
    QCOMPARE(t.a.state(), DataSetState::Browse);
    QVERIFY(t.view.locate(QStringLiteral("id"), {2}));
    QCOMPARE(t.view.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("posted"));
    QCOMPARE(t.a.fieldByName(QStringLiteral("id")).asInteger(), 3);
    QCOMPARE(viewIds(t.a), QStringLiteral("1 3 4 5 6 7 8 9 10 11 12 13 14 15 16"));
}

void TestDataSetSequences::refusalNamesTheCall_data()
{
    // call: what the caller does; reason: what the observer did, named by the refusal.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("reason");
    const QString edit = QStringLiteral("an observer began an edit");
    for (const char *call : {"setIndexFieldNames", "setIndexName", "clearIndexDefs", "cancelRange", "appendRecord",
                             "insertRecord", "gotoKey"})
        QTest::addRow("%s, after its post", call) << call << edit;
    // A clone or a load posts a record an observer began on the new rows; a clone posts its
    // source's record first.
    for (const char *call : {"cloneCursor", "setData"})
        QTest::addRow("%s, on the new rows", call) << call << edit;
    QTest::addRow("cloneCursor, its source's post") << "cloneCursor source" << edit;
    for (const char *call : {"cloneCursor", "setData"})
        QTest::addRow("%s, closed while it opens", call)
            << call << QStringLiteral("an observer closed the table while its rows were opened");
}

// A call refused because of what an observer did meanwhile names the call its caller made and the
// reason, not a step of the engine's own.
void TestDataSetSequences::refusalNamesTheCall()
{
    QFETCH(QString, call);
    QFETCH(QString, reason);
    CallbackTable t;
    struct Watcher : DataSetObserver {
        int edits = 0;  // edits it begins, one each time it is told
        int closes = 0; // the same, closing the table
        void dataSetReset(DataSet &ds) override { run(ds); }
        void recordChanged(DataSet &ds, int) override { run(ds); }
        void run(DataSet &ds)
        {
            if (closes > 0 && ds.isOpen()) {
                --closes;
                ds.close();
            }
            if (edits == 0 || !ds.isOpen() || ds.state() != DataSetState::Browse || ds.isEmpty())
                return;
            --edits;
            ds.edit();
            ds.fieldByName(QStringLiteral("s")).setString(QStringLiteral("begun"));
        }
    } watcher;
    t.a.addIndex(QStringLiteral("byK"), QStringLiteral("k"));
    const bool closing = reason.contains(QStringLiteral("closed"));
    const QString called = call.section(u' ', 0, 0);
    DataSet other(QStringLiteral("other"));
    QString message;
    try {
        if (call == u"cloneCursor" || call == u"setData") {
            other.addObserver(&watcher);
            (closing ? watcher.closes : watcher.edits) = closing ? 1 : 2;
            call == u"cloneCursor" ? other.cloneCursor(t.a) : other.setData(t.a.data());
        } else {
            t.a.addObserver(&watcher);
            if (call == u"clearIndexDefs" || call == u"gotoKey")
                t.a.setIndexName(QStringLiteral("byK"));
            if (call == u"cancelRange") {
                t.a.setIndexFieldNames(QStringLiteral("k"));
                t.a.setRange({1}, {2});
            }
            t.a.setKey({2});
            t.a.setRecNo(2);
            t.a.edit();
            t.a.fieldByName(QStringLiteral("s")).setString(QStringLiteral("posted"));
            watcher.edits = 1;
            const QVariantList values{17, 1, 1};
            if (call == u"setIndexName")
                t.a.setIndexName(QStringLiteral("byK"));
            else if (call == u"setIndexFieldNames")
                t.a.setIndexFieldNames(QStringLiteral("k"));
            else if (call == u"clearIndexDefs")
                t.a.clearIndexDefs();
            else if (call == u"cancelRange")
                t.a.cancelRange();
            else if (call == u"appendRecord")
                t.a.appendRecord(values);
            else if (call == u"insertRecord")
                t.a.insertRecord(values);
            else if (call == u"gotoKey")
                t.a.gotoKey();
            else
                other.cloneCursor(t.a);
        }
    } catch (const DataSetError &e) {
        message = e.message();
    }
    QCOMPARE(watcher.edits + watcher.closes, 0);
    QVERIFY2(message.contains(QStringLiteral("Cannot %1: %2").arg(called, reason)), qPrintable(message));
    t.a.removeObserver(&watcher);
    other.removeObserver(&watcher);
}

void TestDataSetSequences::refusedChangeTakenBack_data()
{
    // start: the cursor's settings before the call (filtered by the callback unless said);
    // the callback raises when the view is built by the new setting, or an observer begins an
    // edit when the record the call posts first is posted.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("call");
    QTest::addRow("setIndexFieldNames") << ""
                                        << "setIndexFieldNames";
    QTest::addRow("setIndexName") << ""
                                  << "setIndexName";
    QTest::addRow("setRange") << "k"
                              << "setRange";
    QTest::addRow("cancelRange") << "k range"
                                 << "cancelRange";
    QTest::addRow("setFilter") << ""
                               << "setFilter";
    QTest::addRow("setFiltered") << "unfiltered"
                                 << "setFiltered";
    QTest::addRow("setFilterCallback") << ""
                                       << "setFilterCallback";
    QTest::addRow("clearIndexDefs") << "kd"
                                    << "clearIndexDefs";
    QTest::addRow("deleteIndex") << "kd"
                                 << "deleteIndex";
    QTest::addRow("clearIndexDefs, an edit begun after its post") << "kd edit"
                                                                  << "clearIndexDefs";
    QTest::addRow("deleteIndex, an edit begun after its post") << "kd edit"
                                                               << "deleteIndex";
    QTest::addRow("addIndex redefining the index in force") << "kd"
                                                            << "addIndex";
}

// A change of index, range or filter refused on the way is taken back whole: the settings, the
// view, the record the cursor stands on, and an item model that still agrees with the cursor.
void TestDataSetSequences::refusedChangeTakenBack()
{
    QFETCH(QString, start);
    QFETCH(QString, call);
    DataSet ds(QStringLiteral("t"));
    ds.fieldDefs() = fields();
    ds.createDataSet();
    // By k: 2 4 6 1 3 5; the callback hides id 2.
    for (int id = 1; id <= 6; ++id)
        ds.appendRecord({id, id * 4 % 7, id == 2 ? 0 : 1});
    ds.addIndex(QStringLiteral("kd"), QStringLiteral("k"), ixDescending);
    bool armed = false;
    const auto filterBy = [&armed](bool showAll) {
        return [&armed, showAll](DataSet &d) {
            if (std::exchange(armed, false))
                throw DataSetError(QStringLiteral("not now"));
            return showAll || d.fieldByName(QStringLiteral("f")).asInteger() == 1;
        };
    };
    ds.setFilterCallback(filterBy(false));
    ds.setFiltered(!start.contains(QStringLiteral("unfiltered")));
    if (start.startsWith(u'k'))
        start.startsWith(QStringLiteral("kd")) ? ds.setIndexName(QStringLiteral("kd"))
                                               : ds.setIndexFieldNames(QStringLiteral("k"));
    if (start.contains(QStringLiteral("range")))
        ds.setRange({3}, {6});
    ds.setRecNo(3);
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    struct Watcher : DataSetObserver {
        int edits = 0;
        void dataSetReset(DataSet &ds) override { recordChanged(ds, -1); }
        void recordChanged(DataSet &ds, int) override
        {
            if (edits > 0 && ds.state() == DataSetState::Browse) {
                --edits;
                ds.edit();
            }
        }
    } watcher;
    ds.addObserver(&watcher);
    // The settings, the record it stands on, its view, and the rows the model shows.
    const auto state = [&] {
        return QStringLiteral("index '%1' fields '%2' definitions %3 range %4 filter '%5' filtered %6 | on id %7 recNo "
                              "%8 | view %9 | model rows %10")
            .arg(ds.indexName(), ds.indexFieldNames())
            .arg(std::as_const(ds).indexDefs().size())
            .arg(ds.hasRange())
            .arg(ds.filter())
            .arg(ds.filtered())
            .arg(ds.fieldByName(QStringLiteral("id")).asInteger())
            .arg(ds.recNo())
            .arg(viewIds(ds))
            .arg(model.rowCount());
    };
    const QString before = state();
    const bool edit = start.contains(QStringLiteral("edit"));
    if (edit) {
        ds.edit();
        ds.fieldByName(QStringLiteral("s")).setString(QStringLiteral("posted"));
        watcher.edits = 1;
    } else {
        armed = true;
    }

    if (call == u"setIndexFieldNames")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexFieldNames(QStringLiteral("k")));
    else if (call == u"setIndexName")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexName(QStringLiteral("kd")));
    else if (call == u"setRange")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setRange({4}, {6}));
    else if (call == u"cancelRange")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.cancelRange());
    else if (call == u"setFilter")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter(QStringLiteral("k > 2")));
    else if (call == u"setFiltered")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFiltered(true));
    else if (call == u"setFilterCallback")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilterCallback(filterBy(true)));
    else if (call == u"clearIndexDefs")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.clearIndexDefs());
    else if (call == u"addIndex")
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.addIndex(QStringLiteral("kd"), QStringLiteral("k")));
    else
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.deleteIndex(QStringLiteral("kd")));
    QVERIFY(!armed);
    QCOMPARE(watcher.edits, 0);
    ds.removeObserver(&watcher);

    QCOMPARE(state(), before);
    QCOMPARE(model.rowCount(), ds.recordCount());
    // The post made first stands, and the edit begun is the cursor's own.
    QCOMPARE(ds.state(), edit ? DataSetState::Edit : DataSetState::Browse);
}

void TestDataSetSequences::refusedOpenTakenBack_data()
{
    // call: how the cursor opens the six rows; open: it had two rows of its own before.
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("open");
    for (const char *call : {"cloneCursor", "setData", "loadFromFile", "loadFromStream", "openStore"})
        for (const bool open : {false, true})
            QTest::addRow("%s, %s before", call, open ? "open" : "closed") << QString::fromLatin1(call) << open;
}

// A filter callback that refuses the first view of rows being opened leaves the cursor as it was:
// closed, or on its own rows, and an item model that still agrees with it.
void TestDataSetSequences::refusedOpenTakenBack()
{
    QFETCH(QString, call);
    QFETCH(bool, open);
    bool armed = false;
    const auto filter = [&armed](DataSet &d) {
        if (std::exchange(armed, false))
            throw DataSetError(QStringLiteral("not now"));
        return d.fieldByName(QStringLiteral("f")).asInteger() == 1;
    };
    DataSet source(QStringLiteral("source"));
    source.fieldDefs() = fields();
    source.createDataSet();
    for (int id = 1; id <= 7; ++id)
        source.appendRecord({id, id, id == 7 ? 0 : 1});
    source.setFilterCallback(filter);
    source.setFiltered(true);
    QCOMPARE(source.recordCount(), 6);

    DataSet target(QStringLiteral("target"));
    if (open) {
        target.fieldDefs() = fields();
        target.createDataSet();
        target.appendRecord({10, 1, 1});
        target.appendRecord({11, 2, 1});
    }
    target.setFilterCallback(filter);
    target.setFiltered(true);
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&target);
    const auto state = [&] {
        if (!target.isOpen())
            return QStringLiteral("closed | model rows %1").arg(model.rowCount());
        return QStringLiteral("view %1 | on id %2 | model rows %3")
            .arg(viewIds(target))
            .arg(target.fieldByName(QStringLiteral("id")).asInteger())
            .arg(model.rowCount());
    };
    const QString before = state();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rows.bin"));
    source.saveToFile(path);
    QByteArray packet = source.data();
    QBuffer buffer(&packet);
    QVERIFY(buffer.open(QIODevice::ReadOnly));

    armed = true;
    if (call == u"cloneCursor")
        QVERIFY_THROWS_EXCEPTION(DataSetError, target.cloneCursor(source, false, true));
    else if (call == u"setData")
        QVERIFY_THROWS_EXCEPTION(DataSetError, target.setData(packet));
    else if (call == u"loadFromFile")
        QVERIFY_THROWS_EXCEPTION(DataSetError, target.loadFromFile(path));
    else if (call == u"loadFromStream")
        QVERIFY_THROWS_EXCEPTION(DataSetError, target.loadFromStream(buffer));
    else
        QVERIFY_THROWS_EXCEPTION(DataSetError, target.openStore(source.sharedStore()));
    QVERIFY(!armed);

    QCOMPARE(state(), before);
    QCOMPARE(target.isOpen(), open);
    QCOMPARE(model.rowCount(), target.recordCount());
    // The same call, not refused, opens the rows.
    if (call == u"cloneCursor")
        target.cloneCursor(source, false, true);
    else
        target.setData(packet);
    QCOMPARE(viewIds(target), QStringLiteral("1 2 3 4 5 6"));
    QCOMPARE(model.rowCount(), 6);
}

void TestDataSetSequences::indexRedefinedInForce_data()
{
    QTest::addColumn<QString>("name"); // of the index defined anew
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("resets");
    QTest::addRow("the index in force") << "kd"
                                        << "2 4 6 1 3 5" << 1;
    QTest::addRow("another index") << "other"
                                   << "5 3 1 6 4 2" << 0;
}

// Defining the index in force anew reorders the cursor's view: its observers hear of it, as of
// setIndexName, and the cursor stays on its record.
void TestDataSetSequences::indexRedefinedInForce()
{
    QFETCH(QString, name);
    QFETCH(QString, view);
    QFETCH(int, resets);
    DataSet ds(QStringLiteral("t"));
    ds.fieldDefs() = fields();
    ds.createDataSet();
    // k: 4 1 5 2 6 3
    for (int id = 1; id <= 6; ++id)
        ds.appendRecord({id, id * 4 % 7, 1});
    ds.addIndex(QStringLiteral("kd"), QStringLiteral("k"), ixDescending);
    ds.setIndexName(QStringLiteral("kd"));
    QCOMPARE(viewIds(ds), QStringLiteral("5 3 1 6 4 2"));
    ds.setRecNo(2); // id 3
    DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSet(&ds);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    ds.addIndex(name, QStringLiteral("k"));

    QCOMPARE(viewIds(ds), view);
    QCOMPARE(reset.count(), resets);
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), 3);
    QCOMPARE(model.rowCount(), ds.recordCount());
    QCOMPARE(model.index(0, 0).data().toString(), view.section(u' ', 0, 0));
}

void TestDataSetSequences::lookupFromTextHandler_data()
{
    QTest::addColumn<int>("key"); // the id looked up
    QTest::addColumn<QString>("text");
    QTest::addRow("found") << 5 << "k 6";
    QTest::addRow("not found") << 9 << "k ";
}

// A text handler that displayTextAt runs may look a value up on the same cursor: the search
// starts from the cursor's own record, gives the value of the record found, and leaves the cursor
// where it stood.
void TestDataSetSequences::lookupFromTextHandler()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    DataSet ds(QStringLiteral("t"));
    ds.fieldDefs() = fields();
    ds.createDataSet();
    // k: 4 1 5 2 6 3
    for (int id = 1; id <= 6; ++id)
        ds.appendRecord({id, id * 4 % 7, 1});
    const int s = ds.fieldByName(QStringLiteral("s")).index();
    ds.setTextHandler(s, [&ds, key](const Field &) {
        return QStringLiteral("k %1").arg(ds.lookup(QStringLiteral("id"), {key}, QStringLiteral("k")).toString());
    });
    ds.setRecNo(2);
    const Bookmark before = ds.bookmark();

    QCOMPARE(ds.displayTextAt(3, s), text);

    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.bookmark(), before);
    QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    QVERIFY(!ds.bof() && !ds.eof());
}

QTEST_GUILESS_MAIN(TestDataSetSequences)
#include "tst_datasetsequences.moc"
