// A stateful test of the table engine against a plain model: random sequences of the public
// operations on two to five cursors (clones of one table, and tables loaded from its packets),
// while observers, after-scroll and after-open callbacks, filter callbacks, text handlers and an
// item model's slots run operations of their own. Those are aimed, more often than not, at what
// the rules of re-entry are about: the observers of a post that a call makes first begin the
// cursor's next edit or close it, a filter callback destroys its own cursor, an observer is
// removed while the others are told. Rows hold nulls and bytes; indexes run on one or two
// fields, descending and without regard to case; filter callbacks may raise, often in the view a
// change of index, range or filter builds on a cursor they filter.
// A refusal (DataSetError) is allowed and counted. Where the rule says what a refused call left
// (refused before it began, a post a filter callback refused, a call refused after its first
// post, an index that cannot be resolved) the model keeps its own word; else it takes the
// engine's. After every step the rows, each cursor's view and record and the change count must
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
#include <numeric>
#include <optional>
#include <random>
#include <vector>

using namespace kv::dataset;

namespace {

struct Rec {
    int id = 0, k = 0, f = 0;
    QVariant s, b; // text and bytes; invalid: null
};

struct Mismatch {
    QString what;
};

constexpr int kSlots = 5;
constexpr int kOps = 31;
constexpr int kMaxNested = 6; // operations callbacks may run within one step
constexpr int kMaxDepth = 2;
const QString kRaised = QStringLiteral("the filter callback raised");

// A cursor's settings as the model keeps them.
struct Settings {
    // "", "k" or "s;k" (by field names), "kd" (named: k descending) or "ci" (named: s without
    // regard to case, then k descending)
    QString index;
    bool kdDefined = false, ciDefined = false;
    std::optional<std::pair<QVariant, QVariant>> range; // start and end key on the index's first field
    QString filterText;                                 // "", "f = 1" or "k > 1"
    bool callback = false;                              // filter callback: f = 1
    bool filtered = false;
};

// A field of an index as the model orders by it.
struct KeyPart {
    int field;
    bool desc, ci;
};

std::vector<KeyPart> keyParts(const QString &index)
{
    if (index == u"k")
        return {{1, false, false}};
    if (index == u"kd")
        return {{1, true, false}};
    if (index == u"s;k")
        return {{3, false, false}, {1, false, false}};
    if (index == u"ci")
        return {{3, false, true}, {1, true, false}};
    return {};
}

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

// Runs operations of the sequence from inside the engine's callbacks, mostly on the cursor
// that runs them (on: null when none).
struct Reenter {
    std::function<void(const char *from, DataSet *on)> run;
    std::function<void(const QString &)> fail;
};

class Watcher : public DataSetObserver {
public:
    explicit Watcher(Reenter &r) : m_reenter(r) {}
    void dataSetReset(DataSet &ds) override { told("observer reset", ds); }
    void recordChanged(DataSet &ds, int) override { told("observer record", ds); }
    void scrolled(DataSet &ds) override { told("observer scroll", ds); }
    bool removed = false;

private:
    void told(const char *from, DataSet &ds)
    {
        if (removed)
            m_reenter.fail(QStringLiteral("an observer removed from %1 was told of it (%2)")
                               .arg(ds.name(), QLatin1StringView(from)));
        else
            m_reenter.run(from, &ds);
    }
    Reenter &m_reenter;
};

struct Slot {
    std::unique_ptr<Watcher> watcher; // outlives its cursor, which tells it it goes
    std::unique_ptr<Watcher> extra;   // a second observer, removed and added by the sequence
    std::unique_ptr<DataSet> ds;
    int generation = 0;
    // model
    std::shared_ptr<Table> table; // null: closed
    Settings settings;
    std::optional<Pending> pending;
    // The record it stands on (-1: none) and where that stood in its view when last placed: a
    // record that leaves the view leaves the cursor at that position.
    int cur = -1, curPos = 0;
    // Its view was empty when rows came: it stands on the first record of its view as it is when
    // the engine next reads it, which the model cannot tell.
    bool unplaced = false;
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
    int opened = 0;            // tables opened afresh, the first too
    int stepsUnopened = 0;     // steps begun with no cursor open
    int settingsTakenBack = 0; // changes of index, range or filter a filter callback refused
    std::map<QString, int> refusals;
    int refusalsChecked = 0; // the model kept its own word: the table is as the rule says
    int adoptedSteps = 0;    // steps whose refusals the model took the engine's word for

private:
    // ---- random choices
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_rng)); }
    bool chance(int percent) { return below(100) < percent; }

    // ---- the engine side
    void makeSlot(int i);
    void opOn(int i, int which, int depth);
    void reenter(const char *from, DataSet *on);
    void refused(const DataSetError &e);
    void applyClone();
    void openTable(bool first);
    void reclone();
    DataSet::FilterCallback filterCallback();
    int randomOp(const char *from);
    QString keyText() { return QStringLiteral("%1%2").arg(QChar(u"aAbBc"[below(5)])).arg(below(4)); }
    QVariant randomText() { return chance(15) ? QVariant() : QVariant(keyText()); }
    QVariant randomBytes()
    {
        if (chance(30))
            return {};
        QByteArray b(1 + below(3), 'x');
        b[0] = char(below(3)); // a zero byte too
        return b;
    }
    bool alive(int i, int generation) const
    {
        const Slot &s = m_slots[std::size_t(i)];
        return s.generation == generation && s.ds;
    }
    DataSet &ds(int i) { return *m_slots[std::size_t(i)].ds; }

    // ---- the model side
    std::vector<int> order(const Slot &s) const;
    bool shows(const Slot &s, const Rec &r) const;
    QVariant cellOf(const Rec &r, int field) const;
    // Of a row's fields and a key's values (only as many as the key has), as the index orders.
    int compareKey(const Rec &r, const QVariantList &key, const std::vector<KeyPart> &parts) const;
    const Rec *rec(const Slot &s, int id) const;
    int currentId(int i);
    // Where each cursor stands once the rows or its settings changed: on its record while its view
    // shows it, else at the position the record held (the last one at most).
    void settle();
    void moveModel(int i, int pos); // to a position of its view, as moveTo clamps it
    void takePlace(int i);          // the engine's word for where it stands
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
        std::vector<std::pair<int, int>> places;
    };
    Saved save() const;
    void restore(const Saved &saved);
    // Operations run from callbacks are held off for a scope.
    struct NoNested {
        Run &run;
        const int left;
        explicit NoNested(Run &r) : run(r), left(std::exchange(r.m_nestedLeft, 0)) {}
        ~NoNested() { run.m_nestedLeft = left; }
    };
    // Reads of the model's own: the callbacks they run do nothing of their own meanwhile.
    struct Quiet {
        Run &run;
        explicit Quiet(Run &r) : run(r) { ++run.m_quiet; }
        ~Quiet() { --run.m_quiet; }
    };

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
    // What the callbacks of an operation under way (at depth) run more often than not: ops on
    // target (-1: the cursor they run for), when they run for `from` (null: any cursor).
    struct Aim {
        int depth;
        const DataSet *from;
        int target;
        std::vector<int> ops;
        int percent = 50;
        bool filterCallbacks = false; // only theirs
    };
    std::vector<Aim> m_aims;
    bool m_keepEdit = false; // an edit begun by an aimed callback stays under edit
    DataSetModel m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_modelSlot = -1;
    std::optional<Bookmark> m_bookmark;
    // The rows it was taken on (the engine's) and the record it names (-1: none).
    std::weak_ptr<TableStore> m_markStore;
    int m_markId = -1;
    // Cursors whose settings the callbacks run meanwhile leave alone: a setting call posts their
    // record first, a clone onto them waits for its source's post, a range awaits a refused index.
    std::vector<int> m_settingAfterPost;
    bool settingAfterPost(int i) const
    {
        return std::find(m_settingAfterPost.begin(), m_settingAfterPost.end(), i) != m_settingAfterPost.end();
    }
    // A clone onto a cursor on other rows goes into the model once the cursor shares the source's
    // rows: the source's post, and what its callbacks do, come first.
    struct Clone {
        int target, source, targetGeneration, sourceGeneration;
        bool reset, keep;
    };
    std::optional<Clone> m_clone;
    // A cursor opening on rows stands on the first record once its observers have heard
    // of the rows, whatever they did: the model places it there when it hears the move, or at the
    // call's end.
    struct Landing {
        int depth, slot, generation;
    };
    std::vector<Landing> m_landings;
    template <typename Call> void opening(int i, const Call &call);
    int m_filtering = 0; // filter callbacks running: asked before a change the model has made
    // Cursors whose filter callbacks or text handlers run: their current record is the row read.
    std::vector<const DataSet *> m_reading;
    bool reading(const DataSet &c) const
    {
        return std::find(m_reading.begin(), m_reading.end(), &c) != m_reading.end();
    }
    bool m_raiseArmed = false;                       // the next filter callback asked raises
    std::vector<std::unique_ptr<Watcher>> m_removed; // observers removed in this step
    DataSet m_copySource{QStringLiteral("source")};  // fields k, f, s and b for copyFieldsFrom
};

QList<FieldDef> fields()
{
    return {{QStringLiteral("id"), FieldType::Int32},
            {QStringLiteral("k"), FieldType::Int32},
            {QStringLiteral("f"), FieldType::Int16},
            {QStringLiteral("s"), FieldType::String, 8},
            {QStringLiteral("b"), FieldType::Blob}};
}
constexpr int kFields = 5;

// The rows of a packet in natural order.
std::vector<Rec> rowsOf(const QByteArray &packet)
{
    DataSet copy;
    copy.setData(packet);
    std::vector<Rec> rows;
    for (int n = 0; n < copy.recordCount(); ++n)
        rows.push_back({copy.valueAt(n, 0).toInt(), copy.valueAt(n, 1).toInt(), copy.valueAt(n, 2).toInt(),
                        copy.valueAt(n, 3), copy.valueAt(n, 4)});
    return rows;
}

bool sameCell(const QVariant &got, const QVariant &want)
{
    if (got.isNull() != want.isNull())
        return false;
    return got.metaType().id() == QMetaType::QByteArray || want.metaType().id() == QMetaType::QByteArray
               ? got.toByteArray() == want.toByteArray()
               : got.toString() == want.toString();
}

QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("null");
    return v.metaType().id() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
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
    // The reset above may have run an operation that put the item model on this cursor.
    if (m_modelSlot == i)
        m_modelSlot = -1;
    s.watcher = std::make_unique<Watcher>(m_reenter);
    s.extra = std::make_unique<Watcher>(m_reenter);
    s.ds = std::make_unique<DataSet>(QStringLiteral("c%1").arg(i));
    s.ds->addObserver(s.watcher.get());
    s.ds->addObserver(s.extra.get());
    s.ds->afterScroll = [this](DataSet &d) { reenter("after scroll", &d); };
    s.ds->afterOpen = [this](DataSet &d) { reenter("after open", &d); };
    ++s.generation;
    s.table.reset();
    s.settings = Settings();
    s.pending.reset();
    s.cur = -1;
    s.curPos = 0;
    s.unplaced = false;
}

// Shows f = 1; it raises when armed to.
DataSet::FilterCallback Run::filterCallback()
{
    return [this](DataSet &d) {
        if (m_raiseArmed && m_quiet == 0) {
            m_raiseArmed = false;
            throw DataSetError(kRaised);
        }
        // Read first: what it runs may destroy the cursor.
        const bool pass = d.fieldByName(QStringLiteral("f")).asInteger() == 1;
        ++m_filtering;
        m_reading.push_back(&d);
        reenter("filter callback", &d);
        m_reading.pop_back();
        --m_filtering;
        return pass;
    };
}

void Run::refused(const DataSetError &e)
{
    QString m = e.message();
    // The table's name and numbers vary; the kind of refusal does not.
    m.remove(QRegularExpression(QStringLiteral("^c\\d: ")));
    m.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
    ++refusals[m.left(90)];
}

// What a callback runs: any operation, or more often one of those that change the ground under
// the call that ran it (an edit begun, the cursor closed or destroyed, an observer removed).
int Run::randomOp(const char *from)
{
    if (!chance(45))
        return below(kOps);
    // A filter callback and a text handler only read: of the changes, they may destroy a cursor.
    static const int observerOps[] = {2, 2, 16, 17, 0, 4, 5, 28, 24, 13};
    static const int readerOps[] = {17, 17, 24, 28, 19, 9};
    const bool reads = QByteArrayView(from) == "filter callback" || QByteArrayView(from) == "text handler";
    return reads ? readerOps[below(std::size(readerOps))] : observerOps[below(std::size(observerOps))];
}

void Run::reenter(const char *from, DataSet *on)
{
    // Quiet, a slot's cursor may be going (its unique_ptr already null): the clone waits.
    if (m_quiet > 0)
        return;
    applyClone();
    if (!m_landings.empty() && m_landings.back().depth == m_depth) {
        const Landing l = m_landings.back();
        const QByteArrayView f(from);
        if (alive(l.slot, l.generation) && ds(l.slot).isOpen() && &ds(l.slot) == on &&
            (f == "observer scroll" || f == "after scroll" || f == "after open")) {
            m_landings.pop_back();
            reconcile(); // the first move posted what an observer began meanwhile
            moveModel(l.slot, 0);
        }
    }
    if (m_depth >= kMaxDepth || m_nestedLeft <= 0)
        return;
    int i = -1, which = -1;
    // An operation under way aims its callbacks at the change its rule is about.
    if (!m_aims.empty() && m_aims.back().depth == m_depth && chance(m_aims.back().percent)) {
        const Aim &aim = m_aims.back();
        if ((!aim.from || aim.from == on) &&
            (!aim.filterCallbacks || QByteArrayView(from) == QByteArrayView("filter callback"))) {
            i = aim.target;
            for (int j = 0; i < 0 && on && j < kSlots; ++j)
                if (m_slots[std::size_t(j)].ds.get() == on)
                    i = j;
            which = aim.ops[std::size_t(below(int(aim.ops.size())))];
            m_keepEdit = which == 2;
        }
    }
    if (i < 0 || which < 0) {
        if (!chance(35))
            return;
        i = below(kSlots);
        for (int j = 0; on && j < kSlots; ++j)
            if (m_slots[std::size_t(j)].ds.get() == on && chance(60))
                i = j;
        which = randomOp(from);
    }
    if (m_trace)
        std::fprintf(stderr, "%*s(%s)\n", 2 * m_depth + 2, "", from);
    --m_nestedLeft;
    m_nestedRan = true;
    ++nestedDone;
    ++m_depth;
    try {
        opOn(i, which, m_depth);
    } catch (const DataSetError &e) {
        refused(e);
        m_refused = true;
    }
    m_keepEdit = false;
    --m_depth;
}

template <typename Call> void Run::opening(int i, const Call &call)
{
    // Its callbacks come at the depth of the operations under way (an operation within held-off
    // controls runs at its caller's).
    const std::size_t at = m_landings.size();
    m_landings.push_back({m_depth, i, m_slots[std::size_t(i)].generation});
    const auto drop = qScopeGuard([&] { m_landings.resize(at); });
    call();
    if (m_landings.size() > at && alive(i, m_landings[at].generation)) {
        reconcile();
        moveModel(i, 0);
    }
}

void Run::applyClone()
{
    if (!m_clone)
        return;
    const Clone c = *m_clone;
    if (!alive(c.target, c.targetGeneration) || !alive(c.source, c.sourceGeneration) ||
        !ds(c.target).sharesRowsWith(ds(c.source)))
        return;
    m_clone.reset();
    Slot &s = m_slots[std::size_t(c.target)];
    const Slot &src = m_slots[std::size_t(c.source)];
    // An edit the cursor had, or that a callback began while the source posted, is taken back.
    s.pending.reset();
    s.table = src.table;
    s.settings = (!c.reset && c.keep) ? src.settings : Settings();
    s.settings.kdDefined = src.settings.kdDefined;
    s.settings.ciDefined = src.settings.ciDefined;
    moveModel(c.target, 0); // it opens on its first record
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
        const std::vector<KeyPart> parts = keyParts(t.index);
        if (compareKey(r, {t.range->first}, parts) < 0 || compareKey(r, {t.range->second}, parts) > 0)
            return false;
    }
    return true;
}

int Run::compareKey(const Rec &r, const QVariantList &key, const std::vector<KeyPart> &parts) const
{
    for (std::size_t n = 0; n < parts.size() && n < std::size_t(key.size()); ++n) {
        const KeyPart &p = parts[n];
        const QVariant a = cellOf(r, p.field), &b = key[qsizetype(n)];
        int c = 0;
        if (a.isNull() || b.isNull()) {
            c = int(b.isNull()) - int(a.isNull()); // nulls first
        } else if (p.field == 3) {
            QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
            if (p.ci) {
                x = x.toLower();
                y = y.toLower();
            }
            c = x < y ? -1 : (y < x ? 1 : 0);
        } else {
            c = (a.toInt() > b.toInt()) - (a.toInt() < b.toInt());
        }
        if (c != 0)
            return p.desc ? -c : c;
    }
    return 0;
}

const Rec *Run::rec(const Slot &s, int id) const
{
    for (const Rec &r : s.table->rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

std::vector<int> Run::order(const Slot &s) const
{
    std::vector<Rec> rows;
    for (const Rec &r : s.table->rows)
        if (shows(s, r))
            rows.push_back(r);
    const std::vector<KeyPart> parts = keyParts(s.settings.index);
    std::stable_sort(rows.begin(), rows.end(), [&](const Rec &a, const Rec &b) {
        QVariantList key;
        for (const KeyPart &p : parts)
            key << cellOf(b, p.field);
        return compareKey(a, key, parts) < 0;
    });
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
    case 3:
        return r.s;
    default:
        return r.b;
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

void Run::settle()
{
    for (Slot &s : m_slots) {
        if (!s.table) {
            s.cur = -1;
            s.curPos = 0;
            continue;
        }
        const std::vector<int> v = order(s);
        const auto it = std::find(v.begin(), v.end(), s.cur);
        if (s.cur >= 0 && it != v.end()) {
            s.curPos = int(it - v.begin());
        } else if (!v.empty()) {
            s.unplaced = s.unplaced || s.cur < 0;
            s.curPos = std::clamp(s.curPos, 0, int(v.size()) - 1);
            s.cur = v[std::size_t(s.curPos)];
        } else {
            s.cur = -1;
            s.curPos = 0;
        }
    }
}

void Run::moveModel(int i, int pos)
{
    Slot &s = m_slots[std::size_t(i)];
    s.unplaced = false;
    s.cur = -1;
    s.curPos = std::max(0, pos);
    if (s.table) {
        const std::vector<int> v = order(s);
        if (!v.empty()) {
            s.curPos = std::min(s.curPos, int(v.size()) - 1);
            s.cur = v[std::size_t(s.curPos)];
        } else {
            s.curPos = 0;
        }
    }
}

void Run::takePlace(int i)
{
    Slot &s = m_slots[std::size_t(i)];
    s.unplaced = false;
    s.cur = -1;
    s.curPos = 0;
    if (!s.table || !s.ds->isOpen())
        return;
    const Quiet quiet(*this);
    const int at = s.ds->viewRowOfCurrent();
    if (at >= 0) {
        s.cur = s.ds->valueAt(at, 0).toInt();
        s.curPos = at;
    }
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
                        r.s = v;
                    else if (f == 4)
                        r.b = v;
                }
        settle();
        return;
    }
    Rec r;
    r.id = p.id;
    r.k = p.written[1].toInt();
    r.f = p.written[2].toInt();
    r.s = p.written[3];
    r.b = p.written[4];
    std::size_t pos = t.rows.size();
    if (p.beforeId >= 0) {
        const auto it = std::find_if(t.rows.begin(), t.rows.end(), [&](const Rec &x) { return x.id == p.beforeId; });
        pos = it != t.rows.end() ? std::size_t(it - t.rows.begin()) : std::min(std::size_t(p.beforePos), t.rows.size());
    }
    t.rows.insert(t.rows.begin() + std::ptrdiff_t(pos), r);
    // The cursor that posted a record stands on it when its view shows it.
    if (shows(s, r)) {
        s.cur = r.id;
        s.unplaced = false;
    }
    settle();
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
        out.places.emplace_back(s.cur, s.curPos);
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
        std::tie(m_slots[i].cur, m_slots[i].curPos) = saved.places[i];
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
            table->rows = rowsOf(c.data());
            table->changes = c.changeCount();
        }
        s.table = table;
        switch (c.state()) {
        case DataSetState::Edit: {
            const int id = c.fieldByName(QStringLiteral("id")).asInteger();
            if (!s.pending || s.pending->inserting || s.pending->id != id)
                s.pending = Pending{false, id, {}, -1, -1};
            for (int f = 1; f < kFields; ++f)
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
    for (int i = 0; i < kSlots; ++i)
        takePlace(i);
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
        if (s.unplaced)
            takePlace(i);
        const int at = c.viewRowOfCurrent();
        if ((at < 0) != have.empty() || at >= n)
            fail(where(QStringLiteral("cursor %1 stands at %2 of %3").arg(i).arg(at).arg(n)));
        else if (const int stands = at < 0 ? -1 : have[std::size_t(at)]; stands != s.cur)
            fail(where(QStringLiteral("cursor %1 stands on %2, model %3").arg(i).arg(stands).arg(s.cur)));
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
            for (int f = 0; f < kFields; ++f) {
                QVariant cell = cellOf(rows[r], f);
                if (editor && editor->pending->written.count(f))
                    cell = editor->pending->written.at(f);
                const QVariant got = store.columns[std::size_t(f)]->value(row);
                if (!sameCell(got, cell))
                    fail(where(QStringLiteral("record %1 field %2 holds %3, model %4")
                                   .arg(rows[r].id)
                                   .arg(f)
                                   .arg(cellText(got), cellText(cell))));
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
    if (setting && settingAfterPost(i))
        return;
    // Opened rows (a clone, a load) whose first view a filter callback refuses leave an item model
    // on the cursor showing none of them: the callbacks raise elsewhere.
    if (which == 14 || which == 15 || which == 20)
        m_raiseArmed = false;
    // A change of index, range or filter on a cursor filtered by a callback: now and then that
    // callback refuses it, in the post the call makes first or in the view built by the change.
    const bool armed = which >= 10 && which <= 13 && m_slots[std::size_t(i)].settings.callback &&
                       m_slots[std::size_t(i)].settings.filtered && chance(60);
    if (armed)
        m_raiseArmed = true;
    bool aimed = false; // the raise is aimed at the view a setter builds (below)
    const auto disarmSetting = qScopeGuard([&] {
        if (armed || aimed)
            m_raiseArmed = false;
    });
    reconcile();
    const Saved saved = save();
    const std::uint64_t nestedBefore = nestedDone;
    Slot &s = m_slots[std::size_t(i)];
    const int generation = s.generation;
    DataSet &c = *s.ds;
    const bool open = c.isOpen();
    // A setter that rebuilds a callback-filtered view in browse: the callback's first answer in
    // the call, from that build, raises now and then (the view it stood in was read quietly).
    const auto aimAtView = [&](bool filteredAfter, bool callbackAfter) {
        if (filteredAfter && callbackAfter && alive(i, generation) && c.isOpen() && c.state() == DataSetState::Browse &&
            chance(50))
            m_raiseArmed = aimed = true;
    };
    const std::size_t settingBefore = m_settingAfterPost.size();
    if (which >= 10 && which <= 13 && open && c.state() != DataSetState::Browse)
        m_settingAfterPost.push_back(i);
    const auto restoreSetting = qScopeGuard([&] { m_settingAfterPost.resize(settingBefore); });
    const auto fieldsOf = [&](bool all) {
        std::map<int, QVariant> w;
        if (all || chance(60))
            w[1] = below(5);
        if (all || chance(50))
            w[2] = below(2);
        if (all || chance(40))
            w[3] = randomText();
        if (all ? chance(70) : chance(30))
            w[4] = randomBytes(); // else an inserted record's stays null
        return w;
    };
    // A post that a filter callback may refuse by raising; refused with nothing run meanwhile,
    // the rule says what it left.
    bool postRefused = false;
    const auto posting = [&](const auto &fn) {
        m_raiseArmed = chance(15);
        const auto disarm = qScopeGuard([&] { m_raiseArmed = false; });
        const std::uint64_t before = nestedDone;
        try {
            fn();
        } catch (const DataSetError &e) {
            postRefused = e.message().contains(kRaised) && nestedDone == before;
            throw;
        }
    };
    bool editedFirst = false; // a record under edit begun by the operation before its call
    std::optional<NoNested> heldOff;
    bool markValid = false;  // the bookmark names a record of the cursor's view, as the model has it
    bool deferred = false;   // a clone that goes into the model once the cursor has the rows
    bool postsFirst = false; // the call made posts a record under edit first
    const auto here = [&] { return alive(i, generation); };
    const auto traceEnd = qScopeGuard([&] {
        if (!m_trace || !here())
            return;
        int at = -1;
        try {
            at = currentId(i);
        } catch (const DataSetError &) {
        }
        std::fprintf(stderr, "%*s  cursor %d on %d, model %d (model rows %s)\n", 2 * depth, "", i, at, s.cur,
                     s.table ? qPrintable(ids(order(s))) : "closed");
    });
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
        if (std::exchange(m_keepEdit, false))
            return;
        const int how = below(10);
        if (how < 6) {
            posting([&] { c.post(); });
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
    // Where it stands; unknown while its own filter callback builds its view (this runs from it).
    int on = -1;
    try {
        on = open ? currentId(i) : -1;
    } catch (const DataSetError &) {
    }
    // A move lands in the model before the call: what its callbacks run finds it there. One that
    // posts a record under edit first lands from where that post and its callbacks left the cursor:
    // the model places it after the call, or takes the engine's word when callbacks ran meanwhile.
    bool postsEdit = open && s.pending;
    std::pair<int, int> placeBefore{s.cur, s.curPos}; // what a refusal the model holds to leaves
    const auto moving = [&](const std::function<void()> &landing, const auto &call) {
        postsFirst = true;
        if (s.unplaced)
            takePlace(i); // as the move reads it first
        if (!postsEdit)
            landing();
        call();
        if (!postsEdit || !here())
            return;
        reconcile();
        if (nestedDone == nestedBefore)
            landing();
        else
            takePlace(i);
    };
    // A setting changed in the model before the call: the cursor keeps its record where the new
    // view shows it, or stands on the first (first: setRange, setFiltered).
    const auto placeAfterSetting = [&](bool first) {
        if (postsEdit)
            return; // the engine's word once the call is done (its post came first)
        if (first)
            moveModel(i, 0);
        else
            settle();
    };
    const auto positionOf = [&](int id) {
        const std::vector<int> v = order(s);
        return int(std::find(v.begin(), v.end(), id) - v.begin());
    };
    // A call that posts the record under edit first: the observers of that post begin the
    // cursor's next edit or close it. Rows taken in bulk: filter callbacks destroy their cursor.
    const std::size_t aimsBefore = m_aims.size();
    const auto restoreAims = qScopeGuard([&] { m_aims.resize(aimsBefore); });
    static const int postingOps[] = {0, 6, 7, 8, 9, 10, 11, 12, 13, 26};
    if (open && s.pending && std::find(std::begin(postingOps), std::end(postingOps), which) != std::end(postingOps))
        m_aims.push_back({depth, &c, i, {2, 2, 2, 16}});
    else if (which == 21)
        m_aims.push_back({depth, nullptr, -1, {17}, 80, true});
    Settings settingsBefore = s.settings; // what a refused setting leaves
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
            const QVariantList values{id, below(5), below(2), randomText(), randomBytes()};
            Pending p{true, id, {}, inserting ? on : -1, inserting ? naturalPos(on) : -1};
            for (int f = 0; f < kFields; ++f)
                p.written[f] = values[f];
            s.pending = p;
            posting([&] { inserting ? c.insertRecord(values) : c.appendRecord(values); });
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
            posting([&] { c.post(); });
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
                settle();
            }
            c.deleteRecord();
            break;
        }
        case 6:
        case 7: { // navigation
            if (!open)
                return;
            const int kind = below(6);
            // From where the model has it: next and prior stop at the ends, as moveTo clamps.
            const auto to = [this, i](int by, bool absolute) {
                return [this, i, by, absolute] {
                    const Slot &t = m_slots[std::size_t(i)];
                    const std::vector<int> v = order(t);
                    const int from = int(std::find(v.begin(), v.end(), t.cur) - v.begin());
                    moveModel(i, absolute ? by : from + by);
                };
            };
            if (kind == 0) {
                moving(to(0, true), [&] { c.first(); });
            } else if (kind == 1) {
                moving([&] { moveModel(i, int(order(s).size()) - 1); }, [&] { c.last(); });
            } else if (kind == 2) {
                moving(to(1, false), [&] { c.next(); });
            } else if (kind == 3) {
                moving(to(-1, false), [&] { c.prior(); });
            } else if (kind == 4) {
                const int by = below(5) - 2;
                moving(to(by, false), [&] { c.moveBy(by); });
            } else {
                const int r = below(int(before.size()) + 2);
                moving(to(r - 1, true), [&] { c.setRecNo(r); });
            }
            if (here())
                reconcile();
            break;
        }
        case 8: { // key search
            if (!open || (s.settings.index.isEmpty() && chance(80)))
                return;
            const std::vector<KeyPart> parts = keyParts(s.settings.index);
            QVariantList key;
            if (!parts.empty() && parts[0].field == 3) {
                key << keyText();
                if (chance(50))
                    key << below(6);
            } else {
                key << below(6);
            }
            const bool hadPending = bool(s.pending);
            const bool exact = chance(50);
            bool found = true;
            // The first record at or after the key, by posted values; an exact search that finds
            // none stays.
            const auto landing = [&] {
                const std::vector<int> v = order(s);
                int p = 0;
                while (p < int(v.size()) && compareKey(*rec(s, v[std::size_t(p)]), key, parts) < 0)
                    ++p;
                const bool match = p < int(v.size()) && compareKey(*rec(s, v[std::size_t(p)]), key, parts) == 0;
                if (!exact || match)
                    moveModel(i, p);
            };
            if (exact && chance(40)) {
                c.setKey(key);
                moving(landing, [&] { found = c.gotoKey(); });
            } else if (exact) {
                moving(landing, [&] { found = c.findKey(key); });
            } else {
                moving(landing, [&] { c.findNearest(key); });
            }
            if (here())
                reconcile();
            if (!hadPending && !m_nestedRan && here()) {
                int want = -1;
                for (int id : before)
                    if (want < 0 && compareKey(*rec(s, id), key, parts) >= 0)
                        want = id;
                const bool wantFound = want >= 0 && compareKey(*rec(s, want), key, parts) == 0;
                const QString keyText = cellText(key[0]) + (key.size() > 1 ? u',' + cellText(key[1]) : QString());
                if (exact && found != wantFound)
                    fail(QStringLiteral("key %1 on cursor %2: found %3, model %4")
                             .arg(keyText)
                             .arg(i)
                             .arg(found)
                             .arg(wantFound));
                if (found && (exact || want >= 0) && currentId(i) != want)
                    fail(QStringLiteral("key %1 on cursor %2 landed on %3, expected %4")
                             .arg(keyText)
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
                moving(
                    [&] {
                        if (const int p = positionOf(id); p < int(order(s).size()))
                            moveModel(i, p);
                    },
                    [&] { c.locate(QStringLiteral("id"), {id}); });
            else // it ends where it was
                moving([] {}, [&] { (void)c.lookup(QStringLiteral("id"), {id}, QStringLiteral("s")); });
            // Run from a caller's function reading a row of this cursor, lookup ends on that row
            // (its bookmark names the row read): the engine's word.
            if (here() && reading(c))
                takePlace(i);
            if (here())
                reconcile();
            break;
        }
        case 10: // range
            if (!open)
                return;
            if (chance(s.settings.range ? 35 : 70)) {
                const std::vector<KeyPart> parts = keyParts(s.settings.index);
                const bool text = !parts.empty() && parts[0].field == 3;
                const QVariant a = text ? QVariant(keyText()) : QVariant(below(5));
                const QVariant b = text ? QVariant(keyText()) : QVariant(a.toInt() + below(3) - 1);
                s.settings.range = std::pair(a, b);
                placeAfterSetting(true);
                aimAtView(s.settings.filtered, s.settings.callback);
                c.setRange({a}, {b});
            } else {
                // Now and then a range on the key of the record it stands on first, so that there
                // is a range to cancel and a record in it to edit (no other cursor edits one).
                const std::vector<KeyPart> parts = keyParts(s.settings.index);
                const bool othersEdit = std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot &o) {
                    return &o != &s && o.table == s.table && o.pending;
                });
                bool ranged = false;
                if (!s.settings.range && !parts.empty() && parts[0].field == 1 && !s.pending && !othersEdit &&
                    c.state() == DataSetState::Browse && !c.isEmpty() && chance(50)) {
                    const QVariant key = c.fieldByName(QStringLiteral("k")).value();
                    s.settings.range = std::pair(key, key);
                    moveModel(i, 0);
                    m_settingAfterPost.push_back(i); // its callbacks leave the cursor's settings alone
                    c.setRange({key}, {key});
                    if (!here())
                        return;
                    reconcile();
                    settingsBefore = s.settings;
                    placeBefore = {s.cur, s.curPos};
                    postsEdit = s.pending.has_value(); // an edit its observers began
                    ranged = true;
                }
                // An edit of the record it stands on first, now and then: cancelRange posts it.
                if (s.settings.range && !s.pending && c.state() == DataSetState::Browse && !c.isEmpty() &&
                    (ranged || chance(60))) {
                    c.edit();
                    if (!here())
                        return;
                    s.pending = Pending{false, c.fieldByName(QStringLiteral("id")).asInteger(), {}, -1, -1};
                    write(fieldsOf(false));
                    if (!here() || !s.pending)
                        return;
                    editedFirst = postsEdit = true;
                    // Quiet, so that the check below knows the call posted it.
                    heldOff.emplace(*this);
                }
                postsFirst = s.settings.range.has_value(); // without a range it does nothing
                s.settings.range.reset();
                placeAfterSetting(false);
                aimAtView(s.settings.filtered, s.settings.callback);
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
                placeAfterSetting(false);
                postsFirst = true;
                aimAtView(s.settings.filtered, s.settings.callback);
                c.setFilter(text);
            } else {
                s.settings.filtered = !s.settings.filtered;
                placeAfterSetting(true);
                postsFirst = true;
                aimAtView(s.settings.filtered, s.settings.callback);
                c.setFiltered(s.settings.filtered);
            }
            if (here())
                reconcile();
            break;
        }
        case 12: { // filter callback
            const bool set = chance(70);
            s.settings.callback = set;
            placeAfterSetting(false);
            postsFirst = true;
            aimAtView(s.settings.filtered, set);
            if (set)
                c.setFilterCallback(filterCallback());
            else
                c.setFilterCallback(nullptr);
            if (here())
                reconcile();
            break;
        }
        case 13: { // indexes
            // A name of no index, or of a field the table lacks, is refused: the index and range
            // in force stay (the setting is restored below).
            int kind = below(5);
            // A named index in force on a callback-filtered cursor: often its definition goes.
            const bool named = s.settings.index == u"kd" || s.settings.index == u"ci";
            if (named && s.settings.callback && chance(40))
                kind = 3;
            if (kind == 4 &&
                (s.settings.index.isEmpty() || s.settings.range || !open || c.state() != DataSetState::Browse))
                kind = 2;
            if (kind == 4) {
                // A range on the index in force first: the refused index leaves both.
                const std::vector<KeyPart> parts = keyParts(s.settings.index);
                const bool text = parts[0].field == 3;
                const QVariant a = text ? QVariant(keyText()) : QVariant(below(3));
                const QVariant b = text ? QVariant(keyText()) : QVariant(a.toInt() + below(2));
                s.settings.range = std::pair(a, b);
                moveModel(i, 0);
                m_settingAfterPost.push_back(i); // its callbacks leave the cursor's settings alone
                c.setRange({a}, {b});
                if (!here())
                    return;
                reconcile();
                settingsBefore = s.settings;
                placeBefore = {s.cur, s.curPos};
                s.settings.index = QStringLiteral("nosuch");
                s.settings.range.reset();
                chance(50) ? c.setIndexName(QStringLiteral("nosuch")) : c.setIndexFieldNames(QStringLiteral("k;zz"));
            } else if (kind == 0) {
                static const char *const names[] = {"k", "k", "s;k", "", "k;zz"};
                const QString n = QString::fromLatin1(names[below(5)]);
                s.settings.index = n;
                s.settings.range.reset();
                placeAfterSetting(false);
                postsFirst = true;
                aimAtView(s.settings.filtered, s.settings.callback);
                c.setIndexFieldNames(n);
            } else if (kind == 1) {
                if (chance(50)) {
                    s.settings.kdDefined = true;
                    c.addIndex(QStringLiteral("kd"), QStringLiteral("k"), ixDescending);
                } else {
                    s.settings.ciDefined = true;
                    if (chance(50))
                        c.addIndex(QStringLiteral("ci"), QStringLiteral("s;k"), ixNone, QStringLiteral("k"),
                                   QStringLiteral("s"));
                    else
                        c.addIndex(QStringLiteral("ci"), QStringLiteral("s;k"), ixCaseInsensitive, QStringLiteral("k"));
                }
            } else if (kind == 2) {
                static const char *const names[] = {"kd", "kd", "ci", "ci", "", "nosuch"};
                const QString name = QString::fromLatin1(names[below(6)]);
                s.settings.index = name;
                s.settings.range.reset();
                placeAfterSetting(false);
                postsFirst = true;
                aimAtView(s.settings.filtered, s.settings.callback);
                c.setIndexName(name);
            } else if (chance(named ? 50 : 80)) {
                const QString name = named && chance(70) ? s.settings.index
                                     : chance(50)        ? QStringLiteral("kd")
                                                         : QStringLiteral("ci");
                (name == u"kd" ? s.settings.kdDefined : s.settings.ciDefined) = false;
                if (s.settings.index == name) {
                    s.settings.index.clear();
                    s.settings.range.reset();
                    placeAfterSetting(false);
                    aimAtView(s.settings.filtered, s.settings.callback);
                }
                c.deleteIndex(name);
            } else {
                s.settings.kdDefined = s.settings.ciDefined = false;
                if (s.settings.index == u"kd" || s.settings.index == u"ci") { // by name: it goes too
                    s.settings.index.clear();
                    s.settings.range.reset();
                    placeAfterSetting(false);
                    aimAtView(s.settings.filtered, s.settings.callback);
                }
                c.clearIndexDefs();
            }
            if (here())
                reconcile();
            break;
        }
        case 14:
        case 15: { // clone of another cursor
            const int j = below(kSlots);
            Slot &src = m_slots[std::size_t(j)];
            if (j == i || settingAfterPost(j) || !src.ds->isOpen())
                return;
            const bool reset = chance(30), keep = chance(50);
            if (!c.isOpen() || !c.sharesRowsWith(*src.ds)) {
                // A source with a record under edit posts it first, and its callbacks act on this
                // cursor as it stands: the clone goes into the model once the cursor has the rows.
                // Meanwhile the cursor is not cloned or loaded again.
                if (m_clone)
                    return;
                deferred = true;
                m_clone = Clone{i, j, generation, src.generation, reset, keep};
                m_settingAfterPost.push_back(i);
                // The source's post: its callbacks begin an edit on the source or on this cursor.
                if (src.pending)
                    m_aims.push_back(chance(50) ? Aim{depth, src.ds.get(), -1, {2, 16}}
                                                : Aim{depth, src.ds.get(), i, {2}});
                opening(i, [&] {
                    c.cloneCursor(*src.ds, reset, keep);
                    applyClone();
                });
                m_clone.reset();
                reconcile();
                break;
            }
            // On the source's rows already: its post could not be told from the clone's.
            if (src.ds->state() != DataSetState::Browse)
                return;
            s.pending.reset();
            s.table = src.table;
            s.settings = (!reset && keep) ? src.settings : Settings();
            s.settings.kdDefined = src.settings.kdDefined;
            s.settings.ciDefined = src.settings.ciDefined;
            moveModel(i, 0);
            opening(i, [&] { c.cloneCursor(*src.ds, reset, keep); });
            reconcile();
            break;
        }
        case 16: // close
            s.table.reset();
            s.pending.reset();
            settle();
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
            settle();
            c.emptyDataSet();
            break;
        }
        case 19: { // saved: the packet holds the posted rows
            if (!open)
                return;
            DataSet copy;
            copy.setData(c.data());
            QStringList got, want;
            for (int r = 0; r < copy.recordCount(); ++r) {
                QStringList cells;
                for (int f = 0; f < kFields; ++f)
                    cells << cellText(copy.valueAt(r, f));
                got << cells.join(u':');
            }
            for (const Rec &r : s.table->rows) {
                QStringList cells;
                for (int f = 0; f < kFields; ++f)
                    cells << cellText(cellOf(r, f));
                want << cells.join(u':');
            }
            if (got != want && !m_refused && m_filtering == 0)
                fail(QStringLiteral("cursor %1 saved %2, model %3").arg(i).arg(got.join(u' '), want.join(u' ')));
            break;
        }
        case 20: { // loaded from another cursor's packet: a table of its own
            const int j = below(kSlots);
            if (!m_slots[std::size_t(j)].ds->isOpen())
                return;
            const QByteArray packet = ds(j).data();
            auto table = std::make_shared<Table>();
            if (m_filtering > 0) {
                // Asked before a change the model has made (a record it holds as deleted), the
                // packet may still hold the rows as they were: the loaded table is what it holds.
                table->rows = rowsOf(packet);
            } else {
                table->rows = m_slots[std::size_t(j)].table->rows;
            }
            s.pending.reset();
            s.table = table;
            s.settings.range.reset(); // the new rows open without one
            moveModel(i, 0);
            opening(i, [&] { c.setData(packet); });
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
                const Rec rec{m_nextId++, below(5), below(2), randomText(), randomBytes()};
                for (int f = 0; f < kFields; ++f)
                    store.columns[std::size_t(f)]->setValue(r, cellOf(rec, f));
                store.natural.push_back(r);
                s.table->rows.push_back(rec);
            }
            settle();
            ++store.rowsVersion;
            for (std::size_t col = 0; col < store.columns.size(); ++col)
                store.touchColumn(int(col));
            std::vector<int> edited;
            if (chance(50))
                edited.push_back(below(kFields));
            // Once begun it raises nothing: a view whose filter callback raised is built when read.
            m_raiseArmed = chance(20);
            const auto disarm = qScopeGuard([&] { m_raiseArmed = false; });
            try {
                c.takeAppendedRows(views, first, std::size_t(count), edited);
            } catch (const DataSetError &e) {
                fail(QStringLiteral("rows taken in bulk by cursor %1 raised: %2").arg(i).arg(e.message()));
            }
            break;
        }
        case 22: // change log merged
            // Not from a filter callback: one asked before a delete counts it would come before the count.
            if (!open || m_filtering > 0)
                return;
            s.table->changes = 0;
            c.mergeChangeLog();
            break;
        case 23: { // controls held off around another operation
            if (!open || depth >= kMaxDepth)
                return;
            const ControlsDisabled quiet(c);
            opOn(below(kSlots), below(kOps), depth + 1);
            break;
        }
        case 24: { // the item model follows another cursor
            // Refused (its filter callback reads the rows), or what its reset ran: it shows what it shows.
            const auto follow = qScopeGuard([&] {
                m_modelSlot = -1;
                for (int j = 0; j < kSlots; ++j)
                    if (m_model.dataSet() && m_model.dataSet() == m_slots[std::size_t(j)].ds.get())
                        m_modelSlot = j;
            });
            m_model.setDataSet(&c);
            // What its reset ran may have destroyed the cursor.
            if (m_trace && here())
                std::fprintf(stderr, "  model on %d: open %d rows %d\n", i, c.isOpen(), m_model.rowCount());
            break;
        }
        case 25: // reads through the text handler
            if (!open)
                return;
            if (chance(50))
                c.setTextHandler(3, [this, on = &c](const Field &f) {
                    // Read first: what it runs may destroy the cursor.
                    const QString text = f.asString();
                    m_reading.push_back(on);
                    reenter("text handler", on);
                    m_reading.pop_back();
                    return text;
                });
            else
                (void)c.displayTextAt(below(std::max(1, c.recordCount())), 3);
            break;
        case 26: // bookmarks
            if (!open)
                return;
            if (chance(50) || !m_bookmark) {
                const Bookmark b = c.bookmark();
                // The record it names: one being inserted by its id, else as the engine reads the
                // current record (the row read, from a caller's function reading rows; where a call
                // that posted first left the cursor, from that call's callbacks).
                int id = -1;
                if (b.isValid() && s.pending && s.pending->inserting) {
                    id = s.pending->id;
                } else if (b.isValid()) {
                    const Quiet quiet(*this);
                    id = c.fieldByName(QStringLiteral("id")).asInteger();
                }
                m_bookmark = b;
                m_markStore = c.sharedStore();
                m_markId = id;
                if (m_trace)
                    std::fprintf(stderr, "%*s  bookmark of %d\n", 2 * depth, "", m_markId);
            } else {
                moving(
                    [&] {
                        // A record of these rows that its view shows.
                        const int p = positionOf(m_markId);
                        markValid = m_markId >= 0 && m_markStore.lock() == c.sharedStore() && p < int(order(s).size());
                        if (markValid)
                            moveModel(i, p);
                        if (m_trace)
                            std::fprintf(stderr, "%*s  to bookmark of %d: %d\n", 2 * depth, "", m_markId, markValid);
                    },
                    [&] { c.gotoBookmark(*m_bookmark); });
                if (here())
                    reconcile();
            }
            break;
        case 27: { // copyFieldsFrom a table of other fields: all but id
            if (!open || !s.pending || m_copySource.isEmpty())
                return;
            m_copySource.setRecNo(1 + below(m_copySource.recordCount()));
            std::map<int, QVariant> w;
            for (int f = 1; f < kFields; ++f)
                w[f] = m_copySource.fieldByName(fields()[f].name).value();
            c.copyFieldsFrom(m_copySource);
            if (!here() || !s.pending)
                return;
            for (const auto &[f, v] : w)
                s.pending->written[f] = v;
            break;
        }
        case 28: // the second observer removed, or one added
            if (s.extra) {
                c.removeObserver(s.extra.get());
                s.extra->removed = true;
                m_removed.push_back(std::move(s.extra));
            } else {
                s.extra = std::make_unique<Watcher>(m_reenter);
                c.addObserver(s.extra.get());
            }
            break;
        default: { // copies fields of another cursor's record into its own under edit
            if (!open || !s.pending)
                return;
            const int j = below(kSlots);
            const int other = m_slots[std::size_t(j)].generation;
            if (j == i || !ds(j).isOpen() || ds(j).isEmpty())
                return;
            // The id stays the model's: the other fields are copied, one by one.
            for (int f = 1; f < kFields; ++f) {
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
        // A call that posts first left no record under edit, unless what ran meanwhile began one.
        if (postsFirst && (saved.pending[std::size_t(i)] || editedFirst) && nestedDone == nestedBefore && here() &&
            c.isOpen() && c.state() != DataSetState::Browse)
            fail(QStringLiteral("operation %1 on cursor %2 left its record under edit").arg(which).arg(i));
        // A setting that posted first: where the post left the cursor is not where the model's
        // post, made under the new setting, did.
        if (which >= 10 && which <= 13 && postsEdit && here())
            takePlace(i);
    } catch (const DataSetError &e) {
        refused(e);
        if (m_trace)
            std::fprintf(stderr, "%*s  refused: %s\n", 2 * depth, "", qPrintable(e.message()));
        if (deferred) {
            applyClone();
            m_clone.reset();
        }
        // Where the rule says what a refused call left, the model keeps its own word and the
        // check holds the engine to it. Else the model takes the engine's word.
        const QString m = e.message();
        const bool quietCall = nestedDone == nestedBefore; // nothing ran meanwhile
        const bool setter = which >= 10 && which <= 13;
        if (quietCall &&
            (m.contains(QStringLiteral("reads its rows")) || m.contains(QStringLiteral("on a closed dataset")) ||
             m.contains(QStringLiteral("another cursor has under edit")))) {
            // Refused before it began: nothing changed.
            restore(saved);
            ++refusalsChecked;
        } else if (postRefused) {
            // The post stored nothing: the record stays under edit (appendRecord takes it back).
            if (which == 1 && here())
                s.pending.reset();
            ++refusalsChecked;
            if (here())
                reconcile(); // a post the call made first stands
        } else if (here() && setter && quietCall && m.contains(kRaised)) {
            // A change of index, range or filter that a filter callback refused, in the post it
            // made first or in the view built by the new setting, changed nothing but that post.
            s.settings = settingsBefore;
            if (!postsEdit)
                std::tie(s.cur, s.curPos) = placeBefore;
            ++refusalsChecked;
            ++settingsTakenBack;
            reconcile(); // a post the call made first stands
            settle();
        } else if (here() && m.contains(QStringLiteral("when its record was posted"))) {
            // The post that the call made first stands, and the edit an observer began then is the
            // cursor's own: the model has both. A setting stays as it was; the model placed the
            // cursor by the post under the new one.
            if (setter)
                s.settings = settingsBefore;
            ++refusalsChecked;
            if (here())
                reconcile(); // a post the call made first stands
            if (setter && here())
                takePlace(i);
        } else if (here() && quietCall &&
                   ((setter && which == 13 && m.contains(QStringLiteral("not found"))) ||
                    m.contains(QStringLiteral("No index currently active")) ||
                    (which == 5 && m.contains(QStringLiteral("on an empty dataset"))) ||
                    (which == 26 && m.contains(QStringLiteral("Record not found"))))) {
            // Refused past a post it made first: an index that cannot be resolved leaves the one
            // in force, and its range; a key search or range wants an index; nothing to delete;
            // a bookmark of a record that is gone. The cursor stays where it stood.
            if (which == 26 && markValid)
                fail(QStringLiteral("cursor %1 refused a bookmark of record %2 it shows").arg(i).arg(m_markId));
            if (setter)
                s.settings = settingsBefore;
            if (!postsEdit)
                std::tie(s.cur, s.curPos) = placeBefore;
            ++refusalsChecked;
            if (here())
                reconcile(); // a post the call made first stands
        } else {
            m_refused = true;
            // A refused setting leaves the one in force; a refused clone leaves the cursor as it was.
            // A clone closed by its own callbacks went in first: the cursor keeps the clone's settings.
            const bool closedAfter = here() && !c.isOpen() &&
                                     (m.contains(QStringLiteral("on a closed dataset")) ||
                                      m.contains(QStringLiteral("closed the table while its rows were opened")));
            const bool cloned =
                (which == 14 || which == 15) &&
                (closedAfter ||
                 (here() && c.isOpen() && s.table && std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot &o) {
                      return &o != &s && o.table == s.table && o.ds->isOpen() && o.ds->sharesRowsWith(c);
                  })));
            if (here() && setter)
                s.settings = settingsBefore;
            else if (here() && (which == 14 || which == 15) && !cloned && !deferred)
                s.settings = saved.settings[std::size_t(i)];
        }
    }
}

// A new table on a cursor of its own and two to five cursors on it: the item model shows one.
// Nothing of the sequence runs meanwhile.
void Run::openTable(bool first)
{
    std::vector<int> seats(kSlots);
    std::iota(seats.begin(), seats.end(), 0);
    if (!first)
        std::shuffle(seats.begin(), seats.end(), m_rng);
    const int a = seats[0];
    makeSlot(a);
    DataSet &t = ds(a);
    t.fieldDefs() = fields();
    t.createDataSet();
    m_slots[std::size_t(a)].table = std::make_shared<Table>();
    for (int n = 0; n < 6; ++n) {
        const Rec r{m_nextId++, below(5), below(2), randomText(), randomBytes()};
        t.appendRecord({r.id, r.k, r.f, r.s, r.b});
        m_slots[std::size_t(a)].table->rows.push_back(r);
        ++m_slots[std::size_t(a)].table->changes;
    }
    const int cursors = 2 + below(4);
    for (int n = 1; n < cursors; ++n) {
        Slot &o = m_slots[std::size_t(seats[std::size_t(n)])];
        o.ds->cloneCursor(t);
        o.table = m_slots[std::size_t(a)].table;
        o.pending.reset();
        o.settings = Settings();
    }
    if (chance(50)) { // a filter callback in force from the start
        const int b = seats[1];
        Settings &s = m_slots[std::size_t(b)].settings;
        s.callback = s.filtered = true;
        ds(b).setFilterCallback(filterCallback());
        ds(b).setFiltered(true);
        // Both named indexes and one of four in force: a change of index rebuilds that view.
        s.kdDefined = s.ciDefined = true;
        ds(b).addIndex(QStringLiteral("kd"), QStringLiteral("k"), ixDescending);
        ds(b).addIndex(QStringLiteral("ci"), QStringLiteral("s;k"), ixCaseInsensitive, QStringLiteral("k"));
        static const char *const indexes[] = {"", "k", "kd", "ci"};
        s.index = QString::fromLatin1(indexes[below(4)]);
        if (s.index == u"k")
            ds(b).setIndexFieldNames(s.index);
        else
            ds(b).setIndexName(s.index);
    }
    if (first || chance(50)) {
        m_model.setDataSet(&ds(seats[std::size_t(below(cursors))]));
        m_modelSlot = -1;
        for (int i = 0; i < kSlots; ++i)
            if (m_model.dataSet() == &ds(i))
                m_modelSlot = i;
    }
    for (int i = 0; i < kSlots; ++i)
        takePlace(i);
    ++opened;
}

// A closed cursor becomes a clone of an open one in browse.
void Run::reclone()
{
    if (!chance(5))
        return;
    const int i = below(kSlots), j = below(kSlots);
    Slot &s = m_slots[std::size_t(i)], &src = m_slots[std::size_t(j)];
    if (s.ds->isOpen() || !src.ds->isOpen() || src.ds->state() != DataSetState::Browse)
        return;
    s.ds->cloneCursor(*src.ds);
    s.table = src.table;
    s.pending.reset();
    s.settings = Settings();
    s.settings.kdDefined = src.settings.kdDefined;
    s.settings.ciDefined = src.settings.ciDefined;
    takePlace(i);
}

void Run::go()
{
    m_slots.resize(kSlots);
    m_reenter.run = [this](const char *from, DataSet *on) { reenter(from, on); };
    m_reenter.fail = [this](const QString &what) { fail(what); };
    m_copySource.fieldDefs() = fields().mid(1);
    m_copySource.createDataSet();
    for (int n = 0; n < 4; ++n)
        m_copySource.appendRecord({below(5), below(2), randomText(), randomBytes()});
    m_tester =
        std::make_unique<QAbstractItemModelTester>(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject::connect(&m_model, &QAbstractItemModel::modelReset, &m_model,
                     [this] { reenter("item model reset", m_model.dataSet()); });
    for (int i = 0; i < kSlots; ++i)
        makeSlot(i);
    openTable(true);
    check(QStringLiteral("set-up"));
    for (int step = 0; step < m_steps; ++step) {
        m_nestedLeft = 0;
        m_depth = 0;
        m_refused = false;
        m_nestedRan = false;
        m_removed.clear();
        // Once every cursor is closed the sequence opens the rows anew; a cursor left alone gets a
        // clone now and then.
        if (std::none_of(m_slots.begin(), m_slots.end(), [](const Slot &o) { return o.ds->isOpen(); }))
            openTable(false);
        else
            reclone();
        if (std::none_of(m_slots.begin(), m_slots.end(), [](const Slot &o) { return o.ds->isOpen(); }))
            ++stepsUnopened;
        if (m_trace)
            std::fprintf(stderr, "step %d\n", step);
        m_nestedLeft = kMaxNested;
        int i = below(kSlots);
        int which = below(kOps);
        // Now and then a change of index, range or filter on a cursor filtered by a callback or
        // with a range.
        if (chance(12)) {
            static const int settingOps[] = {10, 10, 11, 12, 13, 13};
            for (int j = 0; j < kSlots; ++j)
                if ((m_slots[std::size_t(j)].settings.callback || m_slots[std::size_t(j)].settings.range) &&
                    ds(j).isOpen()) {
                    i = j;
                    which = settingOps[below(6)];
                }
        }
        m_raiseArmed = chance(3); // a filter callback raises wherever it is asked
        opOn(i, which, 0);
        m_raiseArmed = false;
        reconcile();
        if (!m_failure.isEmpty())
            throw Mismatch{m_failure};
        if (m_refused) {
            adopt();
            ++adoptedSteps;
        }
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
    std::vector<std::uint64_t> seeds;
    for (int n = 0; n < sequences; ++n)
        seeds.push_back(firstSeed + std::uint64_t(n));
    std::uint64_t stepsDone = 0, nested = 0;
    std::map<QString, int> refusals;
    int checked = 0, adopted = 0, opened = 0, unopened = 0, takenBack = 0;
    for (const std::uint64_t seed : seeds) {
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
        checked += run.refusalsChecked;
        adopted += run.adoptedSteps;
        opened += run.opened;
        unopened += run.stepsUnopened;
        takenBack += run.settingsTakenBack;
        for (const auto &[what, count] : run.refusals)
            refusals[what] += count;
    }
    int refused = 0;
    for (const auto &r : refusals)
        refused += r.second;
    std::printf("dataset state: %d sequences from seed %llu, %llu steps, %llu operations from callbacks, %d refusals "
                "(%d held to the rule; the engine's word taken in %d steps)\n",
                int(seeds.size()), static_cast<unsigned long long>(firstSeed),
                static_cast<unsigned long long>(stepsDone), static_cast<unsigned long long>(nested), refused, checked,
                adopted);
    std::printf("dataset state: %d tables opened (the first of each sequence too), %d steps begun with no cursor open, "
                "%d changes of index, range or filter refused by a filter callback\n",
                opened, unopened, takenBack);
    std::vector<std::pair<int, QString>> kinds;
    for (const auto &[what, count] : refusals)
        kinds.emplace_back(count, what);
    std::sort(kinds.rbegin(), kinds.rend());
    for (std::size_t k = 0; k < kinds.size() && k < 12; ++k)
        std::printf("dataset state:   %6d  %s\n", kinds[k].first, qPrintable(kinds[k].second));
    return 0;
}
