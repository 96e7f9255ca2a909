// A stateful test of the table engine against a plain model: random sequences of the public
// operations on two to five cursors (clones of one table, and tables loaded from its packets),
// while observers, after-scroll and after-open callbacks, filter callbacks, text handlers and an
// item model's slots run operations of their own. A refusal (DataSetError) is allowed and
// counted; after every step the rows, each cursor's view and record and the change count must
// agree with the model.
//
//   fuzz_datasetstate [first-seed [sequences [steps]]]
//
// Without arguments it makes the fixed run of the tests (KV_DATASET_STATE_STEPS steps in all,
// default 30000). A mismatch, a crash or a sanitizer report fails it; it names the seed and step.

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/tablestore.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace kv::dataset;

namespace {

struct Rec {
    int id = 0, k = 0, f = 0;
    QString s;
};

struct Mismatch {
    QString what;
};

constexpr int kSlots = 5;
constexpr int kMaxNested = 6; // operations callbacks may run within one step
constexpr int kMaxDepth = 2;

// A cursor's settings as the model keeps them.
struct Settings {
    QString index; // "", "k" (by field names) or "kd" (the named index, k descending)
    bool kdDefined = false;
    std::optional<std::pair<int, int>> range; // start and end key on k
    QString filterText;                       // "", "f = 1" or "k > 1"
    bool callback = false;                    // filter callback: f = 1
    bool filtered = false;
};

// A record begun or changed through a cursor, not yet posted.
struct Pending {
    bool inserting = false;
    int id = 0;
    std::map<int, QVariant> written; // field -> value
    int beforeId = -1;               // insert: the record it goes before
    int beforePos = -1;              // and that record's natural position then
};

struct Table {
    std::vector<Rec> rows; // natural order, posted values
    int changes = 0;
};

struct Slot;

// Runs operations of the sequence from inside the engine's callbacks.
struct Reenter {
    std::function<void(const char *from)> run;
};

class Watcher : public DataSetObserver {
public:
    explicit Watcher(Reenter &r) : m_reenter(r) {}
    void dataSetReset(DataSet &) override { m_reenter.run("observer reset"); }
    void recordChanged(DataSet &, int) override { m_reenter.run("observer record"); }
    void scrolled(DataSet &) override { m_reenter.run("observer scroll"); }

private:
    Reenter &m_reenter;
};

struct Slot {
    std::unique_ptr<Watcher> watcher; // outlives its cursor, which tells it it goes
    std::unique_ptr<DataSet> ds;
    int generation = 0;
    // model
    std::shared_ptr<Table> table; // null: closed
    Settings settings;
    std::optional<Pending> pending;
};

QString ids(const std::vector<int> &v)
{
    QStringList out;
    for (int i : v)
        out << QString::number(i);
    return out.join(u' ');
}

class Run {
public:
    Run(std::uint64_t seed, int steps) : m_rng(seed), m_steps(steps) {}

    void go();

    std::uint64_t stepsDone = 0, nestedDone = 0;
    std::map<QString, int> refusals;

private:
    // ---- random choices
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    bool chance(int percent) { return below(100) < percent; }

    // ---- the engine side
    void makeSlot(int i);
    void op(int depth);
    void opOn(int i, int which, int depth);
    void reenter(const char *from);
    void refused(const DataSetError &e);
    bool alive(int i, int generation) const { return m_slots[std::size_t(i)].generation == generation; }
    DataSet &ds(int i) { return *m_slots[std::size_t(i)].ds; }

    // ---- the model side
    std::vector<int> order(const Slot &s) const;
    bool shows(const Slot &s, const Rec &r) const;
    int currentId(int i);
    void applyPost(int i);
    void adopt();
    void check(const QString &after);
    // Within a callback it is only noted: the engine's code between may not pass it on.
    void fail(const QString &what)
    {
        if (m_failure.isEmpty())
            m_failure = what;
        if (m_depth == 0)
            throw Mismatch{what};
    }
    QString m_failure;
    void reconcile();
    // The model as it stands, tables copied with their sharing kept.
    struct Saved {
        std::vector<std::shared_ptr<Table>> tables, originals;
        std::vector<Settings> settings;
        std::vector<std::optional<Pending>> pending;
    };
    Saved save() const;
    void restore(const Saved &saved);
    // Reads of the model's own: the callbacks they run do nothing of their own meanwhile.
    struct Quiet {
        Run &run;
        explicit Quiet(Run &r) : run(r) { ++run.m_quiet; }
        ~Quiet() { --run.m_quiet; }
    };
    QVariant cellOf(const Rec &r, int field) const;

    std::mt19937_64 m_rng;
    int m_steps;
    Reenter m_reenter;
    std::vector<Slot> m_slots;
    int m_nextId = 1;
    int m_nestedLeft = 0;
    int m_quiet = 0;
    const bool m_trace = qEnvironmentVariableIsSet("KV_DATASET_STATE_TRACE");
    bool m_refused = false; // in this step: the model takes the engine's word at its end
    int m_depth = 0;
    bool m_nestedRan = false;
    DataSetModel m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_modelSlot = -1;
    std::optional<Bookmark> m_bookmark;
    int m_settingAfterPost = -1; // a cursor whose setting call posts its record first
};

QList<FieldDef> fields()
{
    return {{QStringLiteral("id"), FieldType::Int32},
            {QStringLiteral("k"), FieldType::Int32},
            {QStringLiteral("f"), FieldType::Int16},
            {QStringLiteral("s"), FieldType::String, 8}};
}

void Run::makeSlot(int i)
{
    Slot &s = m_slots[std::size_t(i)];
    if (m_modelSlot == i) {
        m_model.setDataSet(nullptr);
        m_modelSlot = -1;
    }
    {
        // What its going runs (the item model's reset) re-enters no operation: the slot is empty.
        const Quiet quiet(*this);
        s.ds.reset();
    }
    s.watcher = std::make_unique<Watcher>(m_reenter);
    s.ds = std::make_unique<DataSet>(QStringLiteral("c%1").arg(i));
    s.ds->addObserver(s.watcher.get());
    s.ds->afterScroll = [this](DataSet &) { reenter("after scroll"); };
    s.ds->afterOpen = [this](DataSet &) { reenter("after open"); };
    ++s.generation;
    s.table.reset();
    s.settings = Settings();
    s.pending.reset();
}

void Run::refused(const DataSetError &e)
{
    QString m = e.message();
    // The table's name and numbers vary; the kind of refusal does not.
    m.remove(QRegularExpression(QStringLiteral("^c\\d: ")));
    m.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
    ++refusals[m.left(90)];
}

void Run::reenter(const char *)
{
    if (m_quiet > 0 || m_depth >= kMaxDepth || m_nestedLeft <= 0 || !chance(35))
        return;
    --m_nestedLeft;
    m_nestedRan = true;
    ++nestedDone;
    ++m_depth;
    try {
        op(m_depth);
    } catch (const DataSetError &e) {
        refused(e);
        m_refused = true;
    }
    --m_depth;
}

bool Run::shows(const Slot &s, const Rec &r) const
{
    const Settings &t = s.settings;
    if (t.filtered) {
        if (t.filterText == u"f = 1" && r.f != 1)
            return false;
        if (t.filterText == u"k > 1" && r.k <= 1)
            return false;
        if (t.callback && r.f != 1)
            return false;
    }
    if (t.range && !t.index.isEmpty()) {
        const bool desc = t.index == u"kd";
        const auto cmp = [&](int a, int b) { return desc ? (b > a) - (b < a) : (a > b) - (a < b); };
        if (cmp(r.k, t.range->first) < 0 || cmp(r.k, t.range->second) > 0)
            return false;
    }
    return true;
}

std::vector<int> Run::order(const Slot &s) const
{
    std::vector<Rec> rows;
    for (const Rec &r : s.table->rows)
        if (shows(s, r))
            rows.push_back(r);
    if (s.settings.index == u"k")
        std::stable_sort(rows.begin(), rows.end(), [](const Rec &a, const Rec &b) { return a.k < b.k; });
    else if (s.settings.index == u"kd")
        std::stable_sort(rows.begin(), rows.end(), [](const Rec &a, const Rec &b) { return a.k > b.k; });
    std::vector<int> out;
    for (const Rec &r : rows)
        out.push_back(r.id);
    return out;
}

QVariant Run::cellOf(const Rec &r, int field) const
{
    switch (field) {
    case 0:
        return r.id;
    case 1:
        return r.k;
    case 2:
        return r.f;
    default:
        return r.s;
    }
}

// The id of the record a cursor stands on (-1: none), read without moving it.
int Run::currentId(int i)
{
    const Quiet quiet(*this);
    DataSet &c = ds(i);
    if (!c.isOpen())
        return -1;
    const int at = c.viewRowOfCurrent();
    return at < 0 ? -1 : c.valueAt(at, 0).toInt();
}

void Run::applyPost(int i)
{
    Slot &s = m_slots[std::size_t(i)];
    Pending p = *s.pending;
    s.pending.reset();
    if (!s.table)
        return;
    Table &t = *s.table;
    ++t.changes;
    if (!p.inserting) {
        for (Rec &r : t.rows)
            if (r.id == p.id)
                for (const auto &[f, v] : p.written) {
                    if (f == 1)
                        r.k = v.toInt();
                    else if (f == 2)
                        r.f = v.toInt();
                    else if (f == 3)
                        r.s = v.toString();
                }
        return;
    }
    Rec r;
    r.id = p.id;
    r.k = p.written[1].toInt();
    r.f = p.written[2].toInt();
    r.s = p.written[3].toString();
    std::size_t pos = t.rows.size();
    if (p.beforeId >= 0) {
        const auto it = std::find_if(t.rows.begin(), t.rows.end(), [&](const Rec &x) { return x.id == p.beforeId; });
        pos = it != t.rows.end() ? std::size_t(it - t.rows.begin()) : std::min(std::size_t(p.beforePos), t.rows.size());
    }
    t.rows.insert(t.rows.begin() + std::ptrdiff_t(pos), r);
}

Run::Saved Run::save() const
{
    Saved out;
    std::map<const Table *, std::shared_ptr<Table>> copies;
    for (const Slot &s : m_slots) {
        std::shared_ptr<Table> copy;
        if (s.table) {
            auto &c = copies[s.table.get()];
            if (!c)
                c = std::make_shared<Table>(*s.table);
            copy = c;
        }
        out.tables.push_back(copy);
        out.originals.push_back(s.table);
        out.settings.push_back(s.settings);
        out.pending.push_back(s.pending);
    }
    return out;
}

void Run::restore(const Saved &saved)
{
    // Into the tables it held: an operation under way holds them too.
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (saved.originals[i])
            *saved.originals[i] = *saved.tables[i];
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].table = saved.originals[i];
        m_slots[i].settings = saved.settings[i];
        m_slots[i].pending = saved.pending[i];
    }
}

// A record the model holds as begun whose cursor is back in browse was posted: a post that
// tells its observers has committed it (a take-back is followed by the call that makes it).
void Run::reconcile()
{
    for (int i = 0; i < kSlots; ++i) {
        Slot &s = m_slots[std::size_t(i)];
        if (s.pending && s.table && s.ds->isOpen() && s.ds->state() == DataSetState::Browse)
            applyPost(i);
    }
}

// After a refusal the model takes the engine's word for what the refused call left: the posted
// rows (a save holds posted values only), the change count and each cursor's edit.
void Run::adopt()
{
    const Quiet quiet(*this);
    std::vector<std::shared_ptr<Table>> seen;
    for (int i = 0; i < kSlots; ++i) {
        Slot &s = m_slots[std::size_t(i)];
        DataSet &c = *s.ds;
        if (!c.isOpen()) {
            s.table.reset();
            s.pending.reset();
            continue;
        }
        // Cursors on the same rows share one model table.
        std::shared_ptr<Table> table;
        for (int j = 0; j < i && !table; ++j)
            if (m_slots[std::size_t(j)].table && ds(j).sharesRowsWith(c))
                table = m_slots[std::size_t(j)].table;
        if (!table) {
            table = std::make_shared<Table>();
            DataSet copy;
            copy.setData(c.data());
            copy.first();
            for (int n = 0; n < copy.recordCount(); ++n)
                table->rows.push_back({copy.valueAt(n, 0).toInt(), copy.valueAt(n, 1).toInt(),
                                       copy.valueAt(n, 2).toInt(), copy.valueAt(n, 3).toString()});
            table->changes = c.changeCount();
        }
        s.table = table;
        switch (c.state()) {
        case DataSetState::Edit: {
            const int id = c.fieldByName(QStringLiteral("id")).asInteger();
            if (!s.pending || s.pending->inserting || s.pending->id != id)
                s.pending = Pending{false, id, {}, -1, -1};
            for (int f = 1; f < 4; ++f)
                s.pending->written[f] = c.field(f).value();
            break;
        }
        case DataSetState::Insert:
            if (!s.pending || !s.pending->inserting)
                fail(QStringLiteral("cursor %1 inserts a record the model did not begin").arg(i));
            break;
        default:
            s.pending.reset();
        }
    }
}

void Run::check(const QString &after)
{
    const Quiet quiet(*this);
    const auto where = [&](const QString &what) { return QStringLiteral("after %1: %2").arg(after, what); };
    std::vector<const Table *> checked;
    for (int i = 0; i < kSlots; ++i) {
        Slot &s = m_slots[std::size_t(i)];
        DataSet &c = *s.ds;
        if (c.isOpen() != bool(s.table))
            fail(where(QStringLiteral("cursor %1 open %2, model says %3").arg(i).arg(c.isOpen()).arg(bool(s.table))));
        if (!s.table)
            continue;
        const DataSetState want = !s.pending             ? DataSetState::Browse
                                  : s.pending->inserting ? DataSetState::Insert
                                                         : DataSetState::Edit;
        if (c.state() != want)
            fail(where(
                QStringLiteral("cursor %1 in state %2, model says %3").arg(i).arg(int(c.state())).arg(int(want))));
        // The view: index order, range and filter, by posted values.
        std::vector<int> have;
        const int n = c.recordCount();
        for (int r = 0; r < n; ++r)
            have.push_back(c.valueAt(r, 0).toInt());
        const std::vector<int> expect = order(s);
        if (have != expect)
            fail(where(QStringLiteral("cursor %1 shows %2, model %3").arg(i).arg(ids(have), ids(expect))));
        const int at = c.viewRowOfCurrent();
        if ((at < 0) != have.empty() || at >= n)
            fail(where(QStringLiteral("cursor %1 stands at %2 of %3").arg(i).arg(at).arg(n)));
        // A record under edit is the one the cursor shows.
        if (s.pending && !s.pending->inserting) {
            if (at < 0 || have[std::size_t(at)] != s.pending->id)
                fail(where(QStringLiteral("cursor %1 edits %2 but stands on %3")
                               .arg(i)
                               .arg(s.pending->id)
                               .arg(at < 0 ? -1 : have[std::size_t(at)])));
            if (c.fieldByName(QStringLiteral("id")).asInteger() != s.pending->id)
                fail(where(QStringLiteral("cursor %1 reads another record than it edits").arg(i)));
        }
        if (c.changeCount() != s.table->changes)
            fail(where(QStringLiteral("cursor %1 counts %2 changes, model %3")
                           .arg(i)
                           .arg(c.changeCount())
                           .arg(s.table->changes)));
        if (std::find(checked.begin(), checked.end(), s.table.get()) != checked.end())
            continue;
        checked.push_back(s.table.get());
        // The rows in natural order, each cell its posted value or the unposted one of its editor.
        const TableStore &store = *c.store();
        const auto &rows = s.table->rows;
        if (store.natural.size() != rows.size())
            fail(where(QStringLiteral("table of cursor %1 holds %2 rows, model %3")
                           .arg(i)
                           .arg(store.natural.size())
                           .arg(rows.size())));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const RowId row = store.natural[r];
            const Slot *editor = nullptr;
            for (const Slot &o : m_slots)
                if (o.table == s.table && o.pending && !o.pending->inserting && o.pending->id == rows[r].id)
                    editor = &o;
            for (int f = 0; f < 4; ++f) {
                QVariant cell = cellOf(rows[r], f);
                if (editor && editor->pending->written.count(f))
                    cell = editor->pending->written.at(f);
                const QVariant got = store.columns[std::size_t(f)]->value(row);
                if (got.toString() != cell.toString())
                    fail(where(QStringLiteral("record %1 field %2 holds %3, model %4")
                                   .arg(rows[r].id)
                                   .arg(f)
                                   .arg(got.toString(), cell.toString())));
            }
        }
    }
    if (m_modelSlot >= 0) {
        DataSet &c = ds(m_modelSlot);
        const int rows = c.isOpen() ? c.recordCount() : 0;
        if (m_model.dataSet() != &c || m_model.rowCount() != rows)
            fail(where(QStringLiteral("the item model shows %1 rows of cursor %2's %3 (%4)")
                           .arg(m_model.rowCount())
                           .arg(m_modelSlot)
                           .arg(rows)
                           .arg(m_model.dataSet() == &c ? QStringLiteral("its cursor") : QStringLiteral("another"))));
        for (int r = 0; r < std::min(rows, 3); ++r)
            (void)m_model.data(m_model.index(r, 3)); // runs the text handler
    }
}

void Run::op(int depth)
{
    const int i = below(kSlots);
    opOn(i, below(30), depth);
}

// One operation on cursor i. What an operation does before it runs callbacks (a cursor closed,
// opened on other rows, its settings changed, its edit taken back) goes into the model first, so
// that operations run from those callbacks find it there; a post goes in once its cursor is back
// in browse (reconcile). A refusal leaves the model to take the engine's word at the step's end.
void Run::opOn(int i, int which, int depth)
{
    if (m_trace)
        std::fprintf(stderr, "%*sop %d on cursor %d\n", 2 * depth, "", which, i);
    // A setting call posts a record under edit first, and its setting goes in after what that
    // post's observers did: the model, which sets first, cannot order a change of that cursor's
    // settings (or a copy of them) made meanwhile, so none is made.
    const bool setting = (which >= 10 && which <= 15) || which == 20;
    if (setting && i == m_settingAfterPost)
        return;
    reconcile();
    const Saved saved = save();
    const std::uint64_t nestedBefore = nestedDone;
    Slot &s = m_slots[std::size_t(i)];
    const int generation = s.generation;
    DataSet &c = *s.ds;
    const bool open = c.isOpen();
    const int settingBefore = m_settingAfterPost;
    if (which >= 10 && which <= 13 && open && c.state() != DataSetState::Browse)
        m_settingAfterPost = i;
    const auto restoreSetting = qScopeGuard([&] { m_settingAfterPost = settingBefore; });
    const auto fieldsOf = [&](bool all) {
        std::map<int, QVariant> w;
        if (all || chance(60))
            w[1] = below(5);
        if (all || chance(50))
            w[2] = below(2);
        if (all || chance(40))
            w[3] = QStringLiteral("s%1").arg(below(10));
        return w;
    };
    const auto here = [&] { return alive(i, generation); };
    const auto write = [&](const std::map<int, QVariant> &w) {
        for (const auto &[f, v] : w) {
            c.field(f).setValue(v);
            if (!here())
                return;
            s.pending->written[f] = v;
        }
    };
    // Ends a record begun by the operation: posted, taken back or left under edit.
    const auto finish = [&] {
        const int how = below(10);
        if (how < 6) {
            c.post();
            if (here())
                reconcile();
        } else if (how < 8) {
            s.pending.reset();
            c.cancel();
        }
    };
    const auto naturalPos = [&](int id) {
        for (std::size_t r = 0; s.table && r < s.table->rows.size(); ++r)
            if (s.table->rows[r].id == id)
                return int(r);
        return -1;
    };
    const int on = open ? currentId(i) : -1;
    std::vector<int> before;
    if (open)
        before = order(s);
    try {
        switch (which) {
        case 0: { // append or insert, written and ended
            if (!open)
                return;
            const bool inserting = chance(40);
            inserting ? c.insert() : c.append();
            if (!here())
                return;
            // The record it had under edit went in first.
            if (s.pending)
                applyPost(i);
            const int beforeId = inserting ? currentId(i) : -1;
            s.pending = Pending{true, m_nextId++, {}, beforeId, naturalPos(beforeId)};
            std::map<int, QVariant> w = fieldsOf(true);
            w[0] = s.pending->id;
            write(w);
            if (here())
                finish();
            break;
        }
        case 1: { // appendRecord / insertRecord, on a cursor with no record under edit
            if (!open || s.pending)
                return;
            const bool inserting = chance(40);
            const int id = m_nextId++;
            const QVariantList values{id, below(5), below(2), QStringLiteral("s%1").arg(below(10))};
            Pending p{true, id, {}, inserting ? on : -1, inserting ? naturalPos(on) : -1};
            for (int f = 0; f < 4; ++f)
                p.written[f] = values[f];
            s.pending = p;
            inserting ? c.insertRecord(values) : c.appendRecord(values);
            if (here())
                reconcile();
            break;
        }
        case 2: { // edit, written and ended
            if (!open || s.pending)
                return; // edit() of a record under edit does nothing
            c.edit();
            if (!here())
                return;
            if (c.state() == DataSetState::Insert) { // an empty view: edit appends
                s.pending = Pending{true, m_nextId++, {}, -1, -1};
                std::map<int, QVariant> w = fieldsOf(true);
                w[0] = s.pending->id;
                write(w);
            } else {
                s.pending = Pending{false, c.fieldByName(QStringLiteral("id")).asInteger(), {}, -1, -1};
                write(fieldsOf(false));
            }
            if (here())
                finish();
            break;
        }
        case 3:
            if (!open)
                return;
            c.post();
            if (here())
                reconcile();
            break;
        case 4:
            if (!open)
                return;
            s.pending.reset();
            c.cancel();
            break;
        case 5: { // delete
            if (!open)
                return;
            const bool wasInsert = s.pending && s.pending->inserting;
            const int victim = s.pending && !wasInsert ? s.pending->id : on;
            s.pending.reset();
            const std::shared_ptr<Table> table = s.table;
            if (!wasInsert && victim >= 0) {
                // Another cursor's edit of the record goes with it.
                for (Slot &o : m_slots)
                    if (o.table == table && o.pending && !o.pending->inserting && o.pending->id == victim)
                        o.pending.reset();
            }
            // Gone, and counted, before anyone hears of it.
            if (!wasInsert && victim >= 0) {
                auto &rows = table->rows;
                rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const Rec &r) { return r.id == victim; }),
                           rows.end());
                ++table->changes;
            }
            c.deleteRecord();
            break;
        }
        case 6:
        case 7: { // navigation
            if (!open)
                return;
            const int kind = below(6);
            const int n = int(before.size());
            const int pos = int(std::find(before.begin(), before.end(), on) - before.begin());
            const auto at = [&](int p) { return n == 0 ? -1 : before[std::size_t(std::clamp(p, 0, n - 1))]; };
            int expect = -1;
            if (kind == 0) {
                c.first();
                expect = at(0);
            } else if (kind == 1) {
                c.last();
                expect = at(n - 1);
            } else if (kind == 2) {
                c.next();
                expect = at(pos + 1);
            } else if (kind == 3) {
                c.prior();
                expect = at(pos - 1);
            } else if (kind == 4) {
                const int by = below(5) - 2;
                c.moveBy(by);
                expect = at(pos + by);
            } else {
                const int r = below(n + 2);
                c.setRecNo(r);
                expect = at(r - 1);
            }
            const bool hadPending = bool(s.pending);
            if (here())
                reconcile();
            // Where it lands is known when nothing else moved meanwhile.
            if (!hadPending && !m_nestedRan && here() && currentId(i) != expect)
                fail(QStringLiteral("navigation %1 of cursor %2 from %3 of %4 landed on %5, expected %6")
                         .arg(kind)
                         .arg(i)
                         .arg(on)
                         .arg(ids(before))
                         .arg(currentId(i))
                         .arg(expect));
            break;
        }
        case 8: { // key search
            if (!open || (s.settings.index.isEmpty() && chance(80)))
                return;
            const int key = below(6);
            const bool hadPending = bool(s.pending);
            const bool exact = chance(50);
            bool found = true;
            if (exact)
                found = c.findKey({key});
            else
                c.findNearest({key});
            if (here())
                reconcile();
            if (!hadPending && !m_nestedRan && here()) {
                const bool desc = s.settings.index == u"kd";
                int want = -1;
                for (int id : before)
                    for (const Rec &r : s.table->rows)
                        if (r.id == id && want < 0 && (desc ? r.k <= key : r.k >= key))
                            want = id;
                int wantKey = -1;
                for (const Rec &r : s.table->rows)
                    if (r.id == want)
                        wantKey = r.k;
                const bool wantFound = want >= 0 && wantKey == key;
                if (exact && found != wantFound)
                    fail(QStringLiteral("key %1 on cursor %2: found %3, model %4")
                             .arg(key)
                             .arg(i)
                             .arg(found)
                             .arg(wantFound));
                if (found && (exact || want >= 0) && currentId(i) != want)
                    fail(QStringLiteral("key %1 on cursor %2 landed on %3, expected %4")
                             .arg(key)
                             .arg(i)
                             .arg(currentId(i))
                             .arg(want));
            }
            break;
        }
        case 9: { // locate, lookup
            if (!open)
                return;
            const int id = below(m_nextId + 1);
            if (chance(70))
                c.locate(QStringLiteral("id"), {id});
            else
                (void)c.lookup(QStringLiteral("id"), {id}, QStringLiteral("s"));
            if (here())
                reconcile();
            break;
        }
        case 10: // range
            if (!open)
                return;
            if (chance(60)) {
                const int a = below(5), b = below(5);
                s.settings.range = std::pair(a, b);
                c.setRange({a}, {b});
            } else {
                s.settings.range.reset();
                c.cancelRange();
            }
            if (here())
                reconcile();
            break;
        case 11: { // filter text, filtered
            if (chance(50)) {
                static const char *const texts[] = {"", "f = 1", "k > 1"};
                const QString text = QString::fromLatin1(texts[below(3)]);
                s.settings.filterText = text;
                c.setFilter(text);
            } else {
                s.settings.filtered = !s.settings.filtered;
                c.setFiltered(s.settings.filtered);
            }
            if (here())
                reconcile();
            break;
        }
        case 12: { // filter callback
            const bool set = chance(70);
            s.settings.callback = set;
            if (set)
                c.setFilterCallback([this](DataSet &d) {
                    reenter("filter callback");
                    return d.fieldByName(QStringLiteral("f")).asInteger() == 1;
                });
            else
                c.setFilterCallback(nullptr);
            break;
        }
        case 13: { // indexes
            const int kind = below(4);
            if (kind == 0) {
                const QString names = chance(60) ? QStringLiteral("k") : QString();
                s.settings.index = names;
                s.settings.range.reset();
                c.setIndexFieldNames(names);
            } else if (kind == 1) {
                s.settings.kdDefined = true;
                c.addIndex(QStringLiteral("kd"), QStringLiteral("k"), ixDescending);
            } else if (kind == 2) {
                const QString name = chance(70) ? QStringLiteral("kd") : QString();
                s.settings.index = name;
                s.settings.range.reset();
                c.setIndexName(name);
            } else {
                s.settings.kdDefined = false;
                if (s.settings.index == u"kd") {
                    s.settings.index.clear();
                    s.settings.range.reset();
                }
                c.deleteIndex(QStringLiteral("kd"));
            }
            if (here())
                reconcile();
            break;
        }
        case 14:
        case 15: { // clone of another cursor
            const int j = below(kSlots);
            Slot &src = m_slots[std::size_t(j)];
            // A source with a record under edit posts it first, and what that post's observers do
            // comes before the clone in the engine but after it in the model: left to the tests.
            if (j == i || j == m_settingAfterPost || !src.ds->isOpen() || src.ds->state() != DataSetState::Browse)
                return;
            const bool reset = chance(30), keep = chance(50);
            s.pending.reset();
            s.table = src.table;
            s.settings = (!reset && keep) ? src.settings : Settings();
            s.settings.kdDefined = src.settings.kdDefined;
            c.cloneCursor(*src.ds, reset, keep);
            reconcile();
            break;
        }
        case 16: // close
            s.table.reset();
            s.pending.reset();
            c.close();
            break;
        case 17: // destroyed
            makeSlot(i);
            break;
        case 18: { // emptied
            if (!open || !chance(30))
                return;
            const std::shared_ptr<Table> table = s.table;
            table->rows.clear();
            table->changes = 0;
            for (Slot &o : m_slots)
                if (o.table == table)
                    o.pending.reset();
            c.emptyDataSet();
            break;
        }
        case 19: { // saved: the packet holds the posted rows
            if (!open)
                return;
            DataSet copy;
            copy.setData(c.data());
            std::vector<int> got, want;
            for (int r = 0; r < copy.recordCount(); ++r)
                got.push_back(copy.valueAt(r, 0).toInt() * 1000 + copy.valueAt(r, 1).toInt() * 10 +
                              copy.valueAt(r, 2).toInt());
            for (const Rec &r : s.table->rows)
                want.push_back(r.id * 1000 + r.k * 10 + r.f);
            if (got != want && !m_refused)
                fail(QStringLiteral("cursor %1 saved %2, model %3").arg(i).arg(ids(got), ids(want)));
            break;
        }
        case 20: { // loaded from another cursor's packet: a table of its own
            const int j = below(kSlots);
            if (!m_slots[std::size_t(j)].ds->isOpen())
                return;
            const QByteArray packet = ds(j).data();
            auto table = std::make_shared<Table>();
            table->rows = m_slots[std::size_t(j)].table->rows;
            s.pending.reset();
            s.table = table;
            s.settings.range.reset(); // the new rows open without one
            c.setData(packet);
            break;
        }
        case 21: { // rows put into the store in bulk
            if (!open)
                return;
            for (const Slot &o : m_slots)
                if (o.table == s.table && o.pending)
                    return; // written straight into the columns, they would pass under an edit
            TableStore &store = *c.store();
            if (store.running != TableStore::Running::Nothing)
                return; // the rows a caller's function reads are not written under it
            const DataSet::CurrentViews views = c.currentViews();
            const RowId first = RowId(store.physicalRows());
            const int count = 1 + below(3);
            for (auto &col : store.columns)
                col->resize(first + RowId(count));
            store.rowState.resize(first + RowId(count), RowState::Live);
            for (int n = 0; n < count; ++n) {
                const RowId r = first + RowId(n);
                const Rec rec{m_nextId++, below(5), below(2), QStringLiteral("b%1").arg(below(10))};
                store.columns[0]->setValue(r, rec.id);
                store.columns[1]->setValue(r, rec.k);
                store.columns[2]->setValue(r, rec.f);
                store.columns[3]->setValue(r, rec.s);
                store.natural.push_back(r);
                s.table->rows.push_back(rec);
            }
            ++store.rowsVersion;
            for (std::size_t col = 0; col < store.columns.size(); ++col)
                store.touchColumn(int(col));
            std::vector<int> edited;
            if (chance(30))
                edited.push_back(below(4));
            c.takeAppendedRows(views, first, std::size_t(count), edited);
            break;
        }
        case 22: // change log merged
            if (!open)
                return;
            s.table->changes = 0;
            c.mergeChangeLog();
            break;
        case 23: { // controls held off around another operation
            if (!open || depth >= kMaxDepth)
                return;
            const ControlsDisabled quiet(c);
            opOn(below(kSlots), below(30), depth + 1);
            break;
        }
        case 24: // the item model follows another cursor
            m_modelSlot = i;
            m_model.setDataSet(&c);
            if (m_trace)
                std::fprintf(stderr, "  model on %d: open %d rows %d\n", i, c.isOpen(), m_model.rowCount());
            break;
        case 25: // reads through the text handler
            if (!open)
                return;
            if (chance(50))
                c.setTextHandler(3, [this](const Field &f) {
                    reenter("text handler");
                    return f.asString();
                });
            else
                (void)c.displayTextAt(below(std::max(1, c.recordCount())), 3);
            break;
        case 26: // bookmarks
            if (!open)
                return;
            if (chance(50) || !m_bookmark) {
                m_bookmark = c.bookmark();
            } else {
                c.gotoBookmark(*m_bookmark);
                if (here())
                    reconcile();
            }
            break;
        default: { // copies fields of another cursor's record into its own under edit
            if (!open || !s.pending)
                return;
            const int j = below(kSlots);
            const int other = m_slots[std::size_t(j)].generation;
            if (j == i || !ds(j).isOpen() || ds(j).isEmpty())
                return;
            // The id stays the model's: only k, f and s are copied, one by one.
            for (int f = 1; f < 4; ++f) {
                const QVariant v = ds(j).field(f).value();
                if (!here() || !alive(j, other) || !s.pending)
                    return;
                c.field(f).setValue(v);
                if (!here())
                    return;
                s.pending->written[f] = v;
            }
            break;
        }
        }
    } catch (const DataSetError &e) {
        refused(e);
        if (m_trace)
            std::fprintf(stderr, "%*s  refused: %s\n", 2 * depth, "", qPrintable(e.message()));
        // Refused before it began (the rows being read by a caller's function, a closed table):
        // nothing changed, and nothing ran meanwhile. Else the model takes the engine's word.
        const QString m = e.message();
        if (nestedDone == nestedBefore &&
            (m.contains(QStringLiteral("reads its rows")) || m.contains(QStringLiteral("on a closed dataset")))) {
            restore(saved);
        } else {
            m_refused = true;
            // A refused setting leaves the one in force; a refused clone leaves the cursor as it was.
            const bool setter = which >= 10 && which <= 13;
            // A clone closed by its own callbacks went in first: the cursor keeps the clone's settings.
            const bool closedAfter = here() && !c.isOpen() && m.contains(QStringLiteral("on a closed dataset"));
            const bool cloned =
                (which == 14 || which == 15) &&
                (closedAfter ||
                 (here() && c.isOpen() && s.table && std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot &o) {
                      return &o != &s && o.table == s.table && o.ds->isOpen() && o.ds->sharesRowsWith(c);
                  })));
            if (here() && (setter || ((which == 14 || which == 15) && !cloned)))
                s.settings = saved.settings[std::size_t(i)];
        }
    }
}

void Run::go()
{
    m_slots.resize(kSlots);
    m_reenter.run = [this](const char *from) { reenter(from); };
    m_tester =
        std::make_unique<QAbstractItemModelTester>(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject::connect(&m_model, &QAbstractItemModel::modelReset, &m_model, [this] { reenter("item model reset"); });
    for (int i = 0; i < kSlots; ++i)
        makeSlot(i);
    // The table, and two to five cursors on it.
    DataSet &a = ds(0);
    a.fieldDefs() = fields();
    a.createDataSet();
    m_slots[0].table = std::make_shared<Table>();
    for (int n = 0; n < 6; ++n) {
        const Rec r{m_nextId++, below(5), below(2), QStringLiteral("s%1").arg(below(10))};
        a.appendRecord({r.id, r.k, r.f, r.s});
        m_slots[0].table->rows.push_back(r);
        ++m_slots[0].table->changes;
    }
    const int cursors = 2 + below(4);
    for (int i = 1; i < cursors; ++i) {
        ds(i).cloneCursor(a);
        m_slots[std::size_t(i)].table = m_slots[0].table;
    }
    m_model.setDataSet(&ds(below(cursors)));
    for (int i = 0; i < kSlots; ++i)
        if (m_model.dataSet() == &ds(i))
            m_modelSlot = i;
    check(QStringLiteral("set-up"));
    for (int step = 0; step < m_steps; ++step) {
        m_nestedLeft = kMaxNested;
        m_depth = 0;
        const int i = below(kSlots);
        const int which = below(30);
        m_refused = false;
        m_nestedRan = false;
        opOn(i, which, 0);
        reconcile();
        if (!m_failure.isEmpty())
            throw Mismatch{m_failure};
        if (m_refused)
            adopt();
        ++stepsDone;
        check(QStringLiteral("step %1 (operation %2 on cursor %3)").arg(step).arg(which).arg(i));
    }
    m_nestedLeft = 0; // the end runs nothing of its own
    m_model.setDataSet(nullptr);
    for (Slot &s : m_slots)
        s.ds.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::uint64_t firstSeed = 1;
    int sequences = 0, steps = 60;
    if (args.size() > 1)
        firstSeed = args[1].toULongLong();
    if (args.size() > 2)
        sequences = args[2].toInt();
    if (args.size() > 3)
        steps = args[3].toInt();
    if (sequences <= 0) {
        const int total = qEnvironmentVariableIsSet("KV_DATASET_STATE_STEPS")
                              ? qEnvironmentVariableIntValue("KV_DATASET_STATE_STEPS")
                              : 30000;
        sequences = std::max(1, total / steps);
    }
    std::uint64_t stepsDone = 0, nested = 0;
    std::map<QString, int> refusals;
    for (int n = 0; n < sequences; ++n) {
        const std::uint64_t seed = firstSeed + std::uint64_t(n);
        Run run(seed, steps);
        try {
            run.go();
        } catch (const Mismatch &m) {
            std::fprintf(stderr, "dataset state: seed %llu: %s\n", static_cast<unsigned long long>(seed),
                         qPrintable(m.what));
            return 1;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "dataset state: seed %llu: unexpected exception: %s\n",
                         static_cast<unsigned long long>(seed), e.what());
            return 1;
        }
        stepsDone += run.stepsDone;
        nested += run.nestedDone;
        for (const auto &[what, count] : run.refusals)
            refusals[what] += count;
    }
    int refused = 0;
    for (const auto &r : refusals)
        refused += r.second;
    std::printf("dataset state: %d sequences from seed %llu, %llu steps, %llu operations from callbacks, %d refusals\n",
                sequences, static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(stepsDone),
                static_cast<unsigned long long>(nested), refused);
    std::vector<std::pair<int, QString>> kinds;
    for (const auto &[what, count] : refusals)
        kinds.emplace_back(count, what);
    std::sort(kinds.rbegin(), kinds.rend());
    for (std::size_t k = 0; k < kinds.size() && k < 12; ++k)
        std::printf("dataset state:   %6d  %s\n", kinds[k].first, qPrintable(kinds[k].second));
    return 0;
}
