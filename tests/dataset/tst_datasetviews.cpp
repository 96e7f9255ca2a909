// Views kept up to date through inserts, deletes, edits, cancels, rows put into the store
// directly, emptying and reopening: after random sequences on cursors with an index, filters, a
// range, filter events and plain natural order, every cursor's order and position equal those a
// simple model of the table computes from scratch, whether the cursor was read after each change
// or left unread for many, and a bookmark is good exactly while its record is there and shown.
// A post that fails leaves every view as it was before the edit began.

#include "dataset/dataset.h"
#include "dataset/rowseq.h"
#include "dataset/tablestore.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <tuple>

using namespace kv::dataset;

namespace {

struct Rec {
    int id = 0;
    int k = 0;
    int f = 0;
    QString s; // null when isNull
    bool sNull = true;
};

// s compared as the engine compares a case-insensitive text key: A-Z folded, nulls first.
int compareS(const Rec &a, const Rec &b)
{
    if (a.sNull || b.sNull)
        return int(b.sNull) - int(a.sNull);
    const QByteArray x = a.s.toUtf8().toLower(), y = b.s.toUtf8().toLower();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// What a cursor's filter, filter event or range lets through; changed while the test runs.
struct Settings {
    int param = 0;         // the value its filter or filter event compares with
    bool ranged = false;   // a range on k is set
    std::optional<int> lo; // the range's ends; open when absent
    std::optional<int> hi;
};

// One cursor as the model sees it: which records it shows and in what order.
struct CursorKind {
    QString name;
    std::function<bool(const Rec &, const Settings &)> shows;
    std::function<bool(const Rec &, const Rec &)> before; // empty: natural order
    Settings initial;
};

const QList<CursorKind> &cursorKinds()
{
    static const QList<CursorKind> all = {
        // k ascending, s descending without case, filtered f<>X
        {QStringLiteral("indexed, filtered"),
         [](const Rec &r, const Settings &st) { return r.f != st.param; },
         [](const Rec &a, const Rec &b) {
             if (a.k != b.k)
                 return a.k < b.k;
             return compareS(a, b) > 0;
         },
         {2, false, {}, {}}},
        // k ascending, a range on k
        {QStringLiteral("ranged"),
         [](const Rec &r, const Settings &st) {
             return !st.ranged || ((!st.lo || r.k >= *st.lo) && (!st.hi || r.k <= *st.hi));
         },
         [](const Rec &a, const Rec &b) { return a.k < b.k; },
         {0, true, 2, 4}},
        {QStringLiteral("natural"), [](const Rec &, const Settings &) { return true; }, {}, {}},
        // the marking pattern: natural order under f=X
        {QStringLiteral("filtered"),
         [](const Rec &r, const Settings &st) { return r.f == st.param; },
         {},
         {1, false, {}, {}}},
        // a filter event and an index on s
        {QStringLiteral("filter event"),
         [](const Rec &r, const Settings &st) { return r.k > st.param; },
         [](const Rec &a, const Rec &b) { return compareS(a, b) < 0; },
         {3, false, {}, {}}},
        // marking under a filter event: natural order
        {QStringLiteral("filter event, natural order"),
         [](const Rec &r, const Settings &st) { return (r.k + r.f) % 3 != st.param; },
         {},
         {0, false, {}, {}}},
    };
    return all;
}

// The part of a cursor's set-up the test changes as it runs.
void applySettings(DataSet &ds, int kind, const Settings &st)
{
    switch (kind) {
    case 0:
        ds.setFilter(QStringLiteral("f<>%1").arg(st.param));
        break;
    case 1:
        if (st.ranged)
            ds.setRange(st.lo ? QVariantList{*st.lo} : QVariantList(), st.hi ? QVariantList{*st.hi} : QVariantList());
        else
            ds.cancelRange();
        break;
    case 3:
        ds.setFilter(QStringLiteral("f = %1").arg(st.param));
        break;
    case 4: // a new filter event: every row is asked again
        ds.setFilterCallback([k = st.param](DataSet &d) { return d.fieldByName(QStringLiteral("k")).asInteger() > k; });
        break;
    case 5:
        ds.setFilterCallback([n = st.param](DataSet &d) {
            return (d.fieldByName(QStringLiteral("k")).asInteger() + d.fieldByName(QStringLiteral("f")).asInteger()) %
                       3 !=
                   n;
        });
        break;
    }
}

void setUp(DataSet &ds, int kind, const Settings &st, bool naturalShown)
{
    switch (kind) {
    case 0:
        ds.addIndex(QStringLiteral("byKS"), QStringLiteral("k;s"), ixNone, QStringLiteral("s"), QStringLiteral("s"));
        ds.setIndexName(QStringLiteral("byKS"));
        applySettings(ds, kind, st);
        ds.setFiltered(true);
        break;
    case 1:
        ds.setIndexFieldNames(QStringLiteral("k"));
        applySettings(ds, kind, st);
        break;
    case 2:
        if (!naturalShown) {
            ds.setFilter(QStringLiteral("id > -1")); // every row, in natural order
            ds.setFiltered(true);
        }
        break;
    case 3:
    case 5:
        applySettings(ds, kind, st);
        ds.setFiltered(true);
        break;
    case 4:
        ds.addIndex(QStringLiteral("byS"), QStringLiteral("s"), ixCaseInsensitive);
        ds.setIndexName(QStringLiteral("byS"));
        applySettings(ds, kind, st);
        ds.setFiltered(true);
        break;
    }
}

class Model {
public:
    std::vector<Rec> recs;    // natural order
    std::vector<int> current; // per cursor: the id it stands on, -1 when its view is empty
    std::vector<Settings> settings;
    int generation = 0; // of the rows: a new one when the table is emptied or replaced

    std::vector<int> order(int kind) const
    {
        std::vector<Rec> rows;
        for (const Rec &r : recs)
            if (cursorKinds()[kind].shows(r, settings[std::size_t(kind)]))
                rows.push_back(r);
        if (cursorKinds()[kind].before)
            std::stable_sort(rows.begin(), rows.end(), cursorKinds()[kind].before);
        std::vector<int> ids;
        for (const Rec &r : rows)
            ids.push_back(r.id);
        return ids;
    }
    std::vector<std::vector<int>> orders() const
    {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < cursorKinds().size(); ++i)
            out.push_back(order(i));
        return out;
    }
    int indexOf(int id) const
    {
        for (std::size_t i = 0; i < recs.size(); ++i)
            if (recs[i].id == id)
                return int(i);
        return -1;
    }
    bool shows(int kind, int id) const
    {
        const auto o = order(kind);
        return std::find(o.begin(), o.end(), id) != o.end();
    }
    void toFirst(int kind)
    {
        const auto o = order(kind);
        current[std::size_t(kind)] = o.empty() ? -1 : o.front();
    }
    // After one change: a cursor follows its record; when the record left its view it stays at
    // the same position; the cursor that posted a record stands on it when it shows it.
    void follow(const std::vector<std::vector<int>> &before, int actor, int posted)
    {
        const auto after = orders();
        for (std::size_t c = 0; c < current.size(); ++c) {
            const auto &now = after[c];
            const auto &was = before[c];
            int &cur = current[c];
            if (int(c) == actor && posted >= 0 && std::find(now.begin(), now.end(), posted) != now.end()) {
                cur = posted;
                continue;
            }
            if (cur >= 0 && std::find(now.begin(), now.end(), cur) != now.end())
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

QVariant sValue(const Rec &r)
{
    return r.sNull ? QVariant() : QVariant(r.s);
}

QString describe(const std::vector<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(u' ');
}

// Compares the order and position of every cursor `read` names with the model's, without moving
// any cursor.
bool matches(std::vector<std::unique_ptr<DataSet>> &cursors, const Model &m, const std::vector<bool> &read,
             QString *why)
{
    for (std::size_t c = 0; c < cursors.size(); ++c) {
        if (!read[c])
            continue;
        DataSet &ds = *cursors[c];
        std::vector<int> have;
        for (int i = 0; i < ds.recordCount(); ++i)
            have.push_back(ds.valueAt(i, 0).toInt());
        const std::vector<int> want = m.order(int(c));
        if (have != want) {
            *why = QStringLiteral("%1: order %2, expected %3")
                       .arg(cursorKinds()[int(c)].name, describe(have), describe(want));
            return false;
        }
        const int at = ds.viewRowOfCurrent();
        const int haveCurrent = at < 0 ? -1 : have[std::size_t(at)];
        if (haveCurrent != m.current[c] || ds.recNo() != at + 1) {
            *why = QStringLiteral("%1: stands on %2 (record %3), expected %4")
                       .arg(cursorKinds()[int(c)].name)
                       .arg(haveCurrent)
                       .arg(ds.recNo())
                       .arg(m.current[c]);
            return false;
        }
    }
    return true;
}

QList<FieldDef> tableFields()
{
    return {{QStringLiteral("id"), FieldType::Int32},
            {QStringLiteral("k"), FieldType::Int32},
            {QStringLiteral("f"), FieldType::Int16},
            {QStringLiteral("s"), FieldType::String, 10},
            {QStringLiteral("req"), FieldType::Int32, 0, true}};
}

ViewUpdates &operator+=(ViewUpdates &a, const ViewUpdates &b)
{
    a.inPlace += b.inPlace;
    a.stale += b.stale;
    a.rebuilt += b.rebuilt;
    return a;
}

} // namespace

class TestDataSetViews : public QObject {
    Q_OBJECT

private slots:
    void randomChanges_data();
    void randomChanges();
    void failedPostLeavesViews_data();
    void failedPostLeavesViews();
    void manyRowsKeepOrder();
    void changesKeptInPlace_data();
    void changesKeptInPlace();
    void rowsAddedToTheStoreDirectly();
    void orderedRowsWithATail_data();
    void orderedRowsWithATail();
    void longViewEdges_data();
    void longViewEdges();
};

void TestDataSetViews::randomChanges_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("steps");
    // Without a cursor in natural order, deletes leave natural order to be settled later.
    QTest::addColumn<bool>("naturalShown");
    // Else cursors are read now and then: some lie unread for many changes, and no change is
    // made through a cursor that is not read.
    QTest::addColumn<bool>("readEveryStep");
    // A longer run: KV_VIEWS_RANDOM_STEPS=20000 (the sanitizer step of CI).
    const int steps = qEnvironmentVariableIsSet("KV_VIEWS_RANDOM_STEPS")
                          ? qEnvironmentVariableIntValue("KV_VIEWS_RANDOM_STEPS")
                          : 1000;
    for (bool everyStep : {true, false})
        for (bool shown : {true, false})
            for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
                QTest::addRow("seed %u%s%s", seed, shown ? "" : ", natural order not shown",
                              everyStep ? ", read every step" : ", read now and then")
                    << seed << steps << shown << everyStep;
}

void TestDataSetViews::randomChanges()
{
    QFETCH(unsigned, seed);
    QFETCH(int, steps);
    QFETCH(bool, naturalShown);
    QFETCH(bool, readEveryStep);
    std::mt19937 rng(seed);
    const auto below = [&](int n) { return int(rng() % unsigned(n)); };
    static const QStringList texts{QStringLiteral("a"),  QStringLiteral("B"),  QStringLiteral("b"),
                                   QStringLiteral("Ab"), QStringLiteral("ab"), QStringLiteral("c")};
    const int kinds = int(cursorKinds().size());
    Model m;
    for (const CursorKind &k : cursorKinds())
        m.settings.push_back(k.initial);
    int nextId = 1;
    const auto randomRec = [&] {
        Rec r;
        r.id = nextId++;
        r.k = below(7);
        r.f = below(4);
        r.sNull = below(6) == 0;
        if (!r.sNull)
            r.s = texts[below(texts.size())];
        return r;
    };
    const auto setFields = [&](DataSet &ds, const Rec &r) {
        ds.fieldByName(QStringLiteral("id")).setInteger(r.id);
        ds.fieldByName(QStringLiteral("k")).setInteger(r.k);
        ds.fieldByName(QStringLiteral("f")).setInteger(r.f);
        ds.fieldByName(QStringLiteral("s")).setValue(sValue(r));
        ds.fieldByName(QStringLiteral("req")).setInteger(1);
    };

    std::vector<std::unique_ptr<DataSet>> cursors;
    cursors.push_back(std::make_unique<DataSet>(QStringLiteral("base")));
    cursors[0]->fieldDefs() = tableFields();
    cursors[0]->createDataSet();
    for (int i = 0; i < 12; ++i) {
        const Rec r = randomRec();
        cursors[0]->appendRecord({r.id, r.k, r.f, sValue(r), 1});
        m.recs.push_back(r);
    }
    for (int c = 1; c < kinds; ++c) {
        cursors.push_back(std::make_unique<DataSet>(cursorKinds()[c].name));
        cursors.back()->cloneCursor(*cursors[0]);
    }
    for (int c = 0; c < kinds; ++c) {
        setUp(*cursors[std::size_t(c)], c, m.settings[std::size_t(c)], naturalShown);
        cursors[std::size_t(c)]->first();
        m.current.push_back(-1);
        m.toFirst(c);
    }
    const std::vector<bool> everyCursor(std::size_t(kinds), true);
    QString why;
    QVERIFY2(matches(cursors, m, everyCursor, &why), qPrintable(why));

    // Bookmarks taken so far, with the record each names (-1: none) and the rows it was taken on.
    struct Marked {
        Bookmark b;
        int id;
        int generation;
    };
    std::vector<Marked> marks;
    // The step from which each cursor is read again; until then no change is made through it.
    std::vector<int> unreadUntil(std::size_t(kinds), 0);
    ViewUpdates counted; // of the tables replaced so far

    for (int step = 0; step < steps; ++step) {
        std::vector<int> awake;
        for (int c = 0; c < kinds; ++c)
            if (unreadUntil[std::size_t(c)] <= step)
                awake.push_back(c);
        const int actor = awake.empty() ? below(kinds) : awake[std::size_t(below(int(awake.size())))];
        unreadUntil[std::size_t(actor)] = std::min(unreadUntil[std::size_t(actor)], step);
        DataSet &ds = *cursors[std::size_t(actor)];
        const int cur = m.current[std::size_t(actor)];
        const auto before = m.orders();
        // The cursors read after this step (and during it); the others are left alone.
        std::vector<bool> read(static_cast<std::size_t>(kinds));
        for (int c = 0; c < kinds; ++c)
            read[std::size_t(c)] = unreadUntil[std::size_t(c)] <= step;
        QString what;
        const int op = below(100);
        if (op < 8) { // move
            const int n = ds.recordCount();
            const int to = n == 0 ? 1 : 1 + below(n);
            ds.setRecNo(to);
            const auto o = m.order(actor);
            m.current[std::size_t(actor)] = o.empty() ? -1 : o[std::size_t(std::min<int>(to, int(o.size())) - 1)];
            what = QStringLiteral("move to %1").arg(to);
        } else if (op < 22) { // append
            const Rec r = randomRec();
            ds.appendRecord({r.id, r.k, r.f, sValue(r), 1});
            m.recs.push_back(r);
            m.follow(before, actor, r.id);
            what = QStringLiteral("append %1").arg(r.id);
        } else if (op < 36) { // insert before the current record in natural order
            const Rec r = randomRec();
            ds.insertRecord({r.id, r.k, r.f, sValue(r), 1});
            const int at = cur < 0 ? -1 : m.indexOf(cur);
            if (at < 0)
                m.recs.push_back(r);
            else
                m.recs.insert(m.recs.begin() + at, r);
            m.follow(before, actor, r.id);
            what = QStringLiteral("insert %1").arg(r.id);
        } else if (op < 52) { // edit and post
            if (cur < 0)
                continue;
            Rec &r = m.recs[std::size_t(m.indexOf(cur))];
            ds.edit();
            const int which = below(7);
            if (which & 1) {
                r.k = below(7);
                ds.fieldByName(QStringLiteral("k")).setInteger(r.k);
            }
            if (which & 2) {
                r.f = below(4);
                ds.fieldByName(QStringLiteral("f")).setInteger(r.f);
            }
            if (which & 4) {
                r.sNull = below(6) == 0;
                r.s = r.sNull ? QString() : texts[below(texts.size())];
                ds.fieldByName(QStringLiteral("s")).setValue(sValue(r));
            }
            ds.post();
            m.follow(before, actor, r.id);
            what = QStringLiteral("edit %1").arg(r.id);
        } else if (op < 56) { // edit and cancel
            if (cur < 0)
                continue;
            ds.edit();
            ds.fieldByName(QStringLiteral("k")).setInteger(below(7));
            ds.fieldByName(QStringLiteral("f")).setInteger(below(4));
            ds.cancel();
            what = QStringLiteral("cancel %1").arg(cur);
        } else if (op < 67) { // delete
            if (cur < 0)
                continue;
            ds.deleteRecord();
            m.recs.erase(m.recs.begin() + m.indexOf(cur));
            m.follow(before, actor, -1);
            what = QStringLiteral("delete %1").arg(cur);
        } else if (op < 71) { // a post that fails, while another cursor appends; then cancel
            if (cur < 0)
                continue;
            const int otherKind = awake.size() > 1 ? awake[std::size_t(below(int(awake.size())))] : actor;
            if (otherKind == actor)
                continue;
            ds.edit();
            ds.fieldByName(QStringLiteral("k")).setInteger(below(7));
            ds.fieldByName(QStringLiteral("f")).setInteger(below(4));
            ds.fieldByName(QStringLiteral("req")).clear();
            QVERIFY_THROWS_EXCEPTION(DataSetError, ds.post());
            DataSet &other = *cursors[std::size_t(otherKind)];
            const Rec r = randomRec();
            other.appendRecord({r.id, r.k, r.f, sValue(r), 1});
            m.recs.push_back(r);
            m.follow(before, otherKind, r.id);
            QVERIFY2(matches(cursors, m, read, &why),
                     qPrintable(QStringLiteral("step %1, during a failed post: %2").arg(step).arg(why)));
            ds.cancel();
            what = QStringLiteral("failed post %1").arg(cur);
        } else if (op < 79) { // the cursor's filter, filter event or range changed
            Settings &st = m.settings[std::size_t(actor)];
            switch (actor) {
            case 0:
            case 3:
                st.param = below(4);
                break;
            case 1:
                st.ranged = below(4) != 0;
                st.lo = below(3) == 0 ? std::nullopt : std::optional<int>(below(7));
                st.hi = below(3) == 0 ? std::nullopt : std::optional<int>(below(7));
                if (st.lo && st.hi && *st.lo > *st.hi)
                    std::swap(st.lo, st.hi);
                break;
            case 4:
                st.param = below(7);
                break;
            case 5:
                st.param = below(3);
                break;
            }
            if (actor == 2) {
                const bool toLast = below(2) == 0;
                toLast ? ds.last() : ds.first();
                const auto o = m.order(actor);
                m.current[std::size_t(actor)] = o.empty() ? -1 : (toLast ? o.back() : o.front());
                what = toLast ? QStringLiteral("last") : QStringLiteral("first");
            } else {
                applySettings(ds, actor, st);
                if (actor == 1 && st.ranged)
                    m.toFirst(actor); // a new range starts at its first record
                else
                    m.follow(before, -1, -1);
                what = QStringLiteral("settings %1 %2 %3..%4")
                           .arg(st.param)
                           .arg(st.ranged)
                           .arg(st.lo.value_or(-1))
                           .arg(st.hi.value_or(-1));
            }
        } else if (op < 85) { // a bookmark, some of a record being inserted
            if (below(3) == 0) {
                const Rec r = randomRec();
                const bool inserting = below(2) == 0;
                inserting ? ds.insert() : ds.append();
                setFields(ds, r);
                const Bookmark b = ds.bookmark();
                QVERIFY(b.isValid());
                if (below(2) == 0) {
                    ds.post();
                    const int at = (!inserting || cur < 0) ? -1 : m.indexOf(cur);
                    if (at < 0)
                        m.recs.push_back(r);
                    else
                        m.recs.insert(m.recs.begin() + at, r);
                    m.follow(before, actor, r.id);
                    marks.push_back({b, r.id, m.generation});
                    what = QStringLiteral("bookmark of %1 posted").arg(r.id);
                } else {
                    ds.cancel();
                    marks.push_back({b, -1, m.generation});
                    what = QStringLiteral("bookmark of %1 cancelled").arg(r.id);
                }
            } else {
                const Bookmark b = ds.bookmark();
                QCOMPARE(b.isValid(), cur >= 0);
                marks.push_back({b, cur, m.generation});
                what = QStringLiteral("bookmark of %1").arg(cur);
            }
            if (marks.size() > 10)
                marks.erase(marks.begin() + below(int(marks.size())));
        } else if (op < 95) { // a bookmark checked and gone to
            if (marks.empty())
                continue;
            const Marked &mk = marks[std::size_t(below(int(marks.size())))];
            const bool good =
                mk.id >= 0 && mk.generation == m.generation && m.indexOf(mk.id) >= 0 && m.shows(actor, mk.id);
            QVERIFY2(ds.bookmarkValid(mk.b) == good,
                     qPrintable(QStringLiteral("step %1: %2's bookmark of %3 (rows %4, now %5) is %6")
                                    .arg(step)
                                    .arg(cursorKinds()[actor].name)
                                    .arg(mk.id)
                                    .arg(mk.generation)
                                    .arg(m.generation)
                                    .arg(good ? QStringLiteral("not valid") : QStringLiteral("valid"))));
            if (good) {
                ds.gotoBookmark(mk.b);
                m.current[std::size_t(actor)] = mk.id;
            } else {
                QVERIFY_THROWS_EXCEPTION(DataSetError, ds.gotoBookmark(mk.b));
            }
            what = QStringLiteral("go to bookmark of %1").arg(mk.id);
        } else if (op < 97) { // rows added to the store directly, as a corpus build fills its tables
            TableStore &store = *ds.store();
            // Half the time the views are told of them afterwards, and take them in place.
            const bool told = below(2) == 0;
            const DataSet::CurrentViews current = ds.currentViews();
            const int n = 1 + below(3);
            const std::size_t first = store.physicalRows();
            for (auto &col : store.columns)
                col->resize(first + std::size_t(n));
            store.rowState.resize(first + std::size_t(n), RowState::Live);
            for (int i = 0; i < n; ++i) {
                const Rec r = randomRec();
                const RowId row = RowId(first + std::size_t(i));
                store.columns[0]->setValue(row, r.id);
                store.columns[1]->setValue(row, r.k);
                store.columns[2]->setValue(row, r.f);
                store.columns[3]->setValue(row, sValue(r));
                store.columns[4]->setValue(row, 1);
                store.natural.push_back(row);
                m.recs.push_back(r);
            }
            ++store.rowsVersion;
            for (std::size_t col = 0; col < store.columns.size(); ++col)
                store.touchColumn(int(col));
            // Else the cursors are not told: one on a record keeps it, one whose view was empty
            // takes the first record when it next looks, so it looks now.
            if (told)
                ds.takeAppendedRows(current, RowId(first), std::size_t(n));
            else
                for (int c = 0; c < kinds; ++c)
                    if (m.current[std::size_t(c)] < 0)
                        cursors[std::size_t(c)]->recNo();
            m.follow(before, -1, -1);
            what = QStringLiteral("%1 rows added directly%2")
                       .arg(n)
                       .arg(told ? QStringLiteral(", views told") : QString());
        } else if (op < 99) { // emptied, while another cursor edits
            const int editor = awake.empty() ? actor : awake[std::size_t(below(int(awake.size())))];
            DataSet &e = *cursors[std::size_t(editor)];
            const bool editing = editor != actor && m.current[std::size_t(editor)] >= 0;
            if (editing) {
                e.edit();
                e.fieldByName(QStringLiteral("k")).setInteger(below(7));
            }
            ds.emptyDataSet();
            if (editing) {
                QCOMPARE(e.state(), DataSetState::Browse);
                QVERIFY_THROWS_EXCEPTION(DataSetError, e.fieldByName(QStringLiteral("f")).setInteger(1));
            }
            m.recs.clear();
            ++m.generation;
            m.follow(before, -1, -1);
            what = QStringLiteral("emptied");
        } else { // closed and opened again, empty or with the same rows
            counted += cursors[0]->viewUpdates();
            const bool keepRows = below(2) == 0;
            const QByteArray rows = cursors[0]->data();
            for (auto &c : cursors)
                c->close();
            if (keepRows)
                cursors[0]->setData(rows);
            else
                cursors[0]->createDataSet();
            for (int c = 1; c < kinds; ++c) {
                cursors[std::size_t(c)]->cloneCursor(*cursors[0]);
                setUp(*cursors[std::size_t(c)], c, m.settings[std::size_t(c)], naturalShown);
                cursors[std::size_t(c)]->first();
            }
            if (!keepRows)
                m.recs.clear();
            ++m.generation;
            for (int c = 0; c < kinds; ++c)
                m.toFirst(c);
            what = keepRows ? QStringLiteral("reopened") : QStringLiteral("reopened empty");
        }
        if (readEveryStep) {
            std::fill(read.begin(), read.end(), true);
        } else {
            for (int c = 0; c < kinds; ++c) {
                // A quarter of the reads leave the cursor alone for a long stretch.
                if (read[std::size_t(c)] && below(4) == 0)
                    unreadUntil[std::size_t(c)] = step + 20 + below(150);
            }
        }
        QVERIFY2(
            matches(cursors, m, read, &why),
            qPrintable(QStringLiteral("step %1, %2 by %3: %4").arg(step).arg(what, cursorKinds()[actor].name, why)));
    }
    QVERIFY2(matches(cursors, m, everyCursor, &why), qPrintable(QStringLiteral("at the end: %1").arg(why)));

    counted += cursors[0]->viewUpdates();
    qInfo("view updates: %llu in place, %llu left for a rebuild, %llu rebuilt", qulonglong(counted.inPlace),
          qulonglong(counted.stale), qulonglong(counted.rebuilt));
    // Both ways of keeping a view are taken often. A view left out of date (by rows put into the
    // store directly) is brought up to date before the next change rather than left for its next
    // read, so that where its cursor stands does not depend on that read.
    QVERIFY(counted.inPlace >= std::uint64_t(steps));
    QVERIFY(counted.rebuilt >= std::uint64_t(steps / 10));
    QCOMPARE(counted.stale, std::uint64_t(0));
}

void TestDataSetViews::failedPostLeavesViews_data()
{
    QTest::addColumn<QString>("meanwhile"); // what a clone does while the record is refused
    QTest::addColumn<bool>("fixAndPost");   // else the edit is cancelled
    QTest::addColumn<QString>("indexed");   // the clone's order afterwards, by id
    QTest::addColumn<QString>("filtered");
    for (bool fix : {false, true}) {
        const QString end = fix ? QStringLiteral(", fixed and posted") : QStringLiteral(", cancelled");
        QTest::addRow("nothing%s", qPrintable(end))
            << "nothing" << fix << (fix ? "2 3 4 1" : "1 2 3 4") << (fix ? "2 4" : "1 2 4");
        QTest::addRow("clone appends%s", qPrintable(end))
            << "append" << fix << (fix ? "5 2 3 4 1" : "1 5 2 3 4") << (fix ? "2 4 5" : "1 2 4 5");
        QTest::addRow("clone deletes%s", qPrintable(end))
            << "delete" << fix << (fix ? "2 4 1" : "1 2 4") << (fix ? "2 4" : "1 2 4");
        QTest::addRow("clone edits another%s", qPrintable(end))
            << "edit" << fix << (fix ? "2 4 3 1" : "1 2 4 3") << (fix ? "2 4" : "1 2 4");
    }
}

void TestDataSetViews::failedPostLeavesViews()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, fixAndPost);
    QFETCH(QString, indexed);
    QFETCH(QString, filtered);

    DataSet a(QStringLiteral("a"));
    a.fieldDefs() = tableFields();
    a.createDataSet();
    // id k f
    a.appendRecord({1, 1, 1, QStringLiteral("x"), 1});
    a.appendRecord({2, 2, 1, QStringLiteral("x"), 1});
    a.appendRecord({3, 3, 0, QStringLiteral("x"), 1});
    a.appendRecord({4, 4, 1, QStringLiteral("x"), 1});
    a.setIndexFieldNames(QStringLiteral("k"));
    DataSet byK, marked;
    byK.cloneCursor(a, false, true);
    marked.cloneCursor(a);
    marked.setFilter(QStringLiteral("f = 1"));
    marked.setFiltered(true);
    const auto ids = [](DataSet &ds) {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, 0).toString();
        return out.join(u' ');
    };

    a.first(); // id 1
    a.edit();
    a.fieldByName(QStringLiteral("k")).setInteger(9); // would move it last
    a.fieldByName(QStringLiteral("f")).setInteger(0); // and out of the filter
    a.fieldByName(QStringLiteral("req")).clear();
    QVERIFY_THROWS_EXCEPTION(DataSetError, a.post());
    QCOMPARE(a.state(), DataSetState::Edit);
    QCOMPARE(ids(byK), QStringLiteral("1 2 3 4"));
    QCOMPARE(ids(marked), QStringLiteral("1 2 4"));

    if (meanwhile == QStringLiteral("append")) {
        byK.appendRecord({5, 1, 1, QStringLiteral("x"), 1});
    } else if (meanwhile == QStringLiteral("delete")) {
        QVERIFY(byK.locate(QStringLiteral("id"), {3}));
        byK.deleteRecord();
    } else if (meanwhile == QStringLiteral("edit")) {
        QVERIFY(byK.locate(QStringLiteral("id"), {3}));
        byK.edit();
        byK.fieldByName(QStringLiteral("k")).setInteger(8);
        byK.post();
    }
    // While the record is refused the clones show it where its posted values put it.
    QVERIFY(ids(marked).startsWith(u"1 "));

    if (fixAndPost) {
        a.fieldByName(QStringLiteral("req")).setInteger(1);
        a.post();
    } else {
        a.cancel();
    }
    QCOMPARE(ids(byK), indexed);
    QCOMPARE(ids(marked), filtered);
    QCOMPARE(ids(a), indexed);
    // Every view equals one built afresh.
    DataSet fresh;
    fresh.cloneCursor(a, false, true);
    QCOMPARE(ids(fresh), indexed);
    QVERIFY(byK.locate(QStringLiteral("id"), {1}));
    QCOMPARE(byK.fieldByName(QStringLiteral("k")).asInteger(), fixAndPost ? 9 : 1);
}

void TestDataSetViews::changesKeptInPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("insertFirst"); // a record inserted into the middle of natural order first
    for (const char *change : {"append", "insert", "edit", "delete"})
        for (bool first : {false, true})
            QTest::addRow("%s%s", change, first ? ", after an insert into the middle" : "") << change << first;
}

// A view under a filter event takes each change in place: the event is asked about the changed
// record, not about every row again; ties on the index keep natural order all the while.
void TestDataSetViews::changesKeptInPlace()
{
    QFETCH(QString, change);
    QFETCH(bool, insertFirst);
    constexpr int kRows = 2000, kChanges = 100;
    DataSet base(QStringLiteral("base"));
    base.fieldDefs() = tableFields();
    base.createDataSet();
    for (int id = 1; id <= kRows; ++id)
        base.appendRecord({id, id % 7, id % 3, QStringLiteral("x"), 1});
    int asked = 0;
    DataSet view(QStringLiteral("view"));
    view.cloneCursor(base);
    view.setIndexFieldNames(QStringLiteral("k"));
    view.setFilterCallback([&asked](DataSet &d) {
        ++asked;
        return d.fieldByName(QStringLiteral("f")).asInteger() != 2;
    });
    view.setFiltered(true);
    view.first();
    // The model: natural order as ids, and each record's k and f.
    std::vector<int> natural(kRows);
    std::iota(natural.begin(), natural.end(), 1);
    std::map<int, std::pair<int, int>> kf;
    for (int id = 1; id <= kRows; ++id)
        kf[id] = {id % 7, id % 3};
    int nextId = kRows + 1;
    const auto insertAt = [&](int recNo) {
        base.setRecNo(recNo);
        const int before = base.fieldByName(QStringLiteral("id")).asInteger();
        const int id = nextId++;
        base.insertRecord({id, id % 7, id % 3, QStringLiteral("x"), 1});
        natural.insert(std::find(natural.begin(), natural.end(), before), id);
        kf[id] = {id % 7, id % 3};
    };
    if (insertFirst) {
        insertAt(kRows / 2);
        QVERIFY(view.recordCount() > 0);
    }
    asked = 0;
    std::mt19937 rng(5);
    for (int i = 0; i < kChanges; ++i) {
        if (change == u"append") {
            const int id = nextId++;
            base.appendRecord({id, id % 7, id % 3, QStringLiteral("x"), 1});
            natural.push_back(id);
            kf[id] = {id % 7, id % 3};
        } else if (change == u"insert") {
            insertAt(1 + int(rng() % unsigned(natural.size())));
        } else if (change == u"edit") {
            base.setRecNo(1 + int(rng() % unsigned(natural.size())));
            const int id = base.fieldByName(QStringLiteral("id")).asInteger();
            const std::pair<int, int> now{int(rng() % 7u), int(rng() % 3u)};
            base.edit();
            base.fieldByName(QStringLiteral("k")).setInteger(now.first);
            base.fieldByName(QStringLiteral("f")).setInteger(now.second);
            base.post();
            kf[id] = now;
        } else {
            base.setRecNo(1 + int(rng() % unsigned(natural.size())));
            const int id = base.fieldByName(QStringLiteral("id")).asInteger();
            base.deleteRecord();
            natural.erase(std::find(natural.begin(), natural.end(), id));
        }
        QVERIFY(view.recordCount() > 0); // read after every change
    }
    QVERIFY2(asked <= 2 * kChanges, qPrintable(QStringLiteral("the filter event was asked %1 times").arg(asked)));
    std::vector<int> want;
    for (int id : natural)
        if (kf[id].second != 2)
            want.push_back(id);
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return kf[a].first < kf[b].first; });
    std::vector<int> have;
    for (int i = 0; i < view.recordCount(); ++i)
        have.push_back(view.valueAt(i, 0).toInt());
    QCOMPARE(have, want);
}

// Code that fills a store directly (as a corpus build appends its rows) after a record went
// into the middle of natural order: the new rows follow every other in natural order.
void TestDataSetViews::rowsAddedToTheStoreDirectly()
{
    DataSet base(QStringLiteral("base"));
    base.fieldDefs() = tableFields();
    base.createDataSet();
    for (int id = 1; id <= 4; ++id)
        base.appendRecord({id, 0, 1, QStringLiteral("x"), 1});
    DataSet byK(QStringLiteral("byK"));
    byK.cloneCursor(base);
    byK.setIndexFieldNames(QStringLiteral("k"));
    base.setRecNo(2);
    base.insertRecord({5, 0, 1, QStringLiteral("x"), 1}); // natural order 1 5 2 3 4
    QCOMPARE(byK.recordCount(), 5);

    TableStore &s = *base.store();
    const std::size_t first = s.physicalRows();
    for (auto &c : s.columns)
        c->resize(first + 2);
    s.rowState.resize(first + 2, RowState::Live);
    for (std::size_t i = 0; i < 2; ++i) {
        const RowId r = RowId(first + i);
        s.columns[0]->setValue(r, int(6 + i));
        s.columns[1]->setValue(r, 0);
        s.columns[4]->setValue(r, 1);
        s.natural.push_back(r);
    }
    ++s.rowsVersion;
    for (std::size_t c = 0; c < s.columns.size(); ++c)
        s.touchColumn(int(c));
    QCOMPARE(byK.recordCount(), 7);

    base.appendRecord({8, 0, 1, QStringLiteral("x"), 1});
    base.setRecNo(1);
    base.insertRecord({9, 0, 1, QStringLiteral("x"), 1});
    QStringList ids;
    for (int i = 0; i < byK.recordCount(); ++i)
        ids << byK.valueAt(i, 0).toString();
    QCOMPARE(ids.join(u' '), QStringLiteral("9 1 5 2 3 4 6 7 8"));
}

void TestDataSetViews::orderedRowsWithATail_data()
{
    QTest::addColumn<int>("tail"); // rows in random order after 2,000 in key order
    QTest::addRow("all in order") << 0;
    QTest::addRow("a short tail, merged in") << 40;
    QTest::addRow("a long tail, sorted whole") << 1500;
}

// A view built over rows in key order with others appended after them: the order a stable sort
// gives, equal keys in natural order, whether the view merged the tail in or sorted everything.
void TestDataSetViews::orderedRowsWithATail()
{
    QFETCH(int, tail);
    DataSet ds;
    ds.fieldDefs() = tableFields();
    ds.createDataSet();
    std::mt19937 rng(7);
    std::vector<std::tuple<int, QString, int>> model; // k, s, id in natural order
    for (int id = 0; id < 2000 + tail; ++id) {
        const int k = id < 2000 ? id / 3 : int(rng() % 700u);
        const QString text = QStringLiteral("w%1").arg(k, 4, 10, QLatin1Char('0'));
        ds.appendRecord({id, k, 0, text, 1});
        model.emplace_back(k, text, id);
    }
    for (const QString &fields : {QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("s;k")}) {
        DataSet view;
        view.cloneCursor(ds);
        view.setIndexFieldNames(fields);
        auto expected = model;
        std::stable_sort(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
            return fields == QLatin1String("k") ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        QCOMPARE(view.recordCount(), int(expected.size()));
        for (int i = 0; i < view.recordCount(); ++i)
            QVERIFY2(view.valueAt(i, 0).toInt() == std::get<2>(expected[std::size_t(i)]),
                     qPrintable(QStringLiteral("%1: row %2").arg(fields).arg(i)));
    }
}

// Enough rows that a view is held in many blocks: random keys in, every tenth row out.
void TestDataSetViews::manyRowsKeepOrder()
{
    DataSet ds;
    ds.fieldDefs() = tableFields();
    ds.createDataSet();
    ds.setIndexFieldNames(QStringLiteral("k;id"));
    DataSet marked;
    marked.cloneCursor(ds);
    marked.setFilter(QStringLiteral("f = 1"));
    marked.setFiltered(true);
    DataSet byK; // one integer field: searched by key images
    byK.cloneCursor(ds);
    byK.setIndexFieldNames(QStringLiteral("k"));
    std::mt19937 rng(42);
    std::vector<std::pair<int, int>> model; // (k, id) of live rows
    for (int id = 0; id < 12000; ++id) {
        const int k = int(rng() % 100000u);
        ds.appendRecord({id, k, id % 2, QStringLiteral("x"), 1});
        model.emplace_back(k, id);
    }
    for (int i = 0; i < 1200; ++i) {
        ds.setRecNo(1 + int(rng() % unsigned(ds.recordCount())));
        const int k = ds.fieldByName(QStringLiteral("k")).asInteger(),
                  id = ds.fieldByName(QStringLiteral("id")).asInteger();
        ds.deleteRecord();
        model.erase(std::find(model.begin(), model.end(), std::make_pair(k, id)));
    }
    // Keys moved through the integer index.
    for (int i = 0; i < 3000; ++i) {
        byK.setRecNo(1 + int(rng() % unsigned(byK.recordCount())));
        const int k = byK.fieldByName(QStringLiteral("k")).asInteger(),
                  id = byK.fieldByName(QStringLiteral("id")).asInteger();
        const int to = int(rng() % 100000u);
        byK.edit();
        byK.fieldByName(QStringLiteral("k")).setInteger(to);
        byK.post();
        QCOMPARE(byK.fieldByName(QStringLiteral("id")).asInteger(), id); // the cursor follows its record
        *std::find(model.begin(), model.end(), std::make_pair(k, id)) = std::make_pair(to, id);
    }
    // The rows handed to readers of the store and to a packet are the live ones.
    QCOMPARE(int(ds.store()->natural.size()), int(model.size()));
    DataSet copy;
    copy.setData(ds.data());
    QCOMPARE(copy.recordCount(), int(model.size()));
    // Marking: every filtered row edited out of the filter, walking from the first.
    marked.first();
    int marks = 0;
    while (!marked.isEmpty()) {
        marked.edit();
        marked.fieldByName(QStringLiteral("f")).setInteger(3);
        marked.post();
        ++marks;
        QCOMPARE(marked.recNo(), marked.isEmpty() ? 0 : 1);
    }
    QVERIFY(marks > 5000);
    std::sort(model.begin(), model.end());
    QCOMPARE(ds.recordCount(), int(model.size()));
    for (int i = 0; i < ds.recordCount(); ++i)
        if (ds.valueAt(i, 0).toInt() != model[std::size_t(i)].second)
            QFAIL(qPrintable(QStringLiteral("row %1 holds id %2, expected %3")
                                 .arg(i)
                                 .arg(ds.valueAt(i, 0).toInt())
                                 .arg(model[std::size_t(i)].second)));
    QVERIFY(ds.findKey({model[500].first, model[500].second}));
    QCOMPARE(ds.recNo(), 501);
    // Ties on k keep natural order, which is id order here.
    QCOMPARE(byK.recordCount(), int(model.size()));
    for (int i = 0; i < byK.recordCount(); ++i)
        if (byK.valueAt(i, 0).toInt() != model[std::size_t(i)].second)
            QFAIL(qPrintable(QStringLiteral("by k, row %1 holds id %2, expected %3")
                                 .arg(i)
                                 .arg(byK.valueAt(i, 0).toInt())
                                 .arg(model[std::size_t(i)].second)));
    for (int i : {0, 777, int(model.size()) - 1}) {
        QVERIFY(byK.findKey({model[std::size_t(i)].first}));
        QCOMPARE(byK.fieldByName(QStringLiteral("k")).asInteger(), model[std::size_t(i)].first);
        const auto first = std::find_if(model.begin(), model.end(),
                                        [&](const auto &m) { return m.first == model[std::size_t(i)].first; });
        QCOMPARE(byK.recNo(), int(first - model.begin()) + 1);
    }
    QVERIFY(!byK.findKey({100001}));
    byK.findNearest({100001});
    QVERIFY(byK.eof());
}

namespace {

using Keys = std::vector<std::uint64_t>;

std::uint64_t keyOf(const void *keys, RowId row)
{
    return (*static_cast<const Keys *>(keys))[row];
}

// Empty when the view holds the model's rows in its order and finds each of them where it is.
QString mismatch(const RowSeq &seq, const std::vector<RowId> &model, const Keys &keys)
{
    if (seq.size() != model.size())
        return QStringLiteral("%1 rows, expected %2").arg(seq.size()).arg(model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (seq.at(i) != model[i])
            return QStringLiteral("position %1 holds row %2, expected %3").arg(i).arg(seq.at(i)).arg(model[i]);
        if (seq.imageAt(i) != keys[model[i]])
            return QStringLiteral("position %1 has the image of another row").arg(i);
        const std::size_t found = seq.seek(keys[model[i]], model[i], RowSeq::Seek::RowAtOrAfter);
        if (found != i)
            return QStringLiteral("row %1 at %2 was sought at %3").arg(model[i]).arg(i).arg(found);
    }
    return {};
}

} // namespace

void TestDataSetViews::longViewEdges_data()
{
    QTest::addColumn<int>("order");
    // Half the rows taken in at once and cut into blocks, the rest put in one by one.
    QTest::addColumn<bool>("cutFirst");
    for (bool cutFirst : {false, true}) {
        const char *how = cutFirst ? ", half of them cut at once" : "";
        QTest::addRow("rows put in at the end%s", how) << 0 << cutFirst;
        QTest::addRow("rows put in at the front%s", how) << 1 << cutFirst;
        QTest::addRow("rows put in anywhere, with equal keys%s", how) << 2 << cutFirst;
    }
}

// A view of some hundred blocks built row by row, emptied at the front, the back and over a long
// run in the middle, and filled again: each step keeps order, positions and the key search.
void TestDataSetViews::longViewEdges()
{
    QFETCH(int, order);
    QFETCH(bool, cutFirst);
    constexpr std::size_t n = 150000;
    Keys keys(n);
    std::mt19937 rng(7);
    for (std::size_t r = 0; r < n; ++r)
        keys[r] = order == 0 ? r : order == 1 ? n - r : rng() % (n / 2);
    RowSeq seq;
    seq.setImage(&keyOf, &keys);
    const auto put = [&](RowId r) { seq.insert(seq.seek(keys[r], r, RowSeq::Seek::RowAtOrAfter), r); };
    const auto byKey = [&](RowId a, RowId b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; };
    RowId first = 0;
    if (cutFirst) {
        std::vector<RowId> half(n / 2);
        std::iota(half.begin(), half.end(), RowId(0));
        std::sort(half.begin(), half.end(), byKey);
        seq.assign(std::move(half));
        first = RowId(n / 2);
    }
    for (RowId r = first; r < n; ++r)
        put(r);
    std::vector<RowId> model(n);
    std::iota(model.begin(), model.end(), RowId(0));
    std::sort(model.begin(), model.end(), byKey);
    QCOMPARE(mismatch(seq, model, keys), QString());

    // Every third row taken out where it is sought.
    for (RowId r = 0; r < n; r += 3) {
        const std::size_t p = seq.seek(keys[r], r, RowSeq::Seek::RowAtOrAfter);
        QCOMPARE(seq.at(p), r);
        seq.erase(p);
    }
    std::erase_if(model, [](RowId r) { return r % 3 == 0; });
    QCOMPARE(mismatch(seq, model, keys), QString());

    // Runs taken out at the front, at the back and in the middle, emptying whole blocks.
    std::vector<RowId> out;
    constexpr std::size_t back = std::size_t(-1);
    const auto takeRun = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t p = from == back ? seq.size() - 1 : from;
            out.push_back(seq.at(p));
            seq.erase(p);
        }
    };
    takeRun(0, 3000);
    takeRun(back, 3000);
    takeRun(model.size() / 4, 40000);
    std::vector<RowId> left;
    std::vector<RowId> sortedOut = out;
    std::sort(sortedOut.begin(), sortedOut.end(), byKey);
    std::set_difference(model.begin(), model.end(), sortedOut.begin(), sortedOut.end(), std::back_inserter(left),
                        byKey);
    QCOMPARE(left.size(), model.size() - out.size());
    QCOMPARE(mismatch(seq, left, keys), QString());

    // And put back.
    for (RowId r : out)
        put(r);
    QCOMPARE(mismatch(seq, model, keys), QString());
}

QTEST_GUILESS_MAIN(TestDataSetViews)
#include "tst_datasetviews.moc"
