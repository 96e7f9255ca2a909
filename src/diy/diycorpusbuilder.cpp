#include "diycorpusbuilder.h"
#include "diytablerows.h"

#include "dataset/column.h"

#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <bit>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::diy {

using kv::dataset::BytesColumn;
using kv::dataset::Column;
using kv::dataset::DataSet;
using kv::dataset::DataSetError;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::dataset::intField;
using kv::dataset::NumericColumn;
using kv::dataset::RowId;
using kv::dataset::RowState;
using kv::dataset::stringField;
using kv::dataset::TableStore;

namespace {

constexpr RowId kNoRow = DataSet::kNoRow;
constexpr std::size_t kProgressRows = 2000;
// The tokeniser reports every 10,000 characters; the main thread looks in at least this often.
constexpr qsizetype kReportCharacters = 10000;
constexpr auto kWaitTick = std::chrono::milliseconds(20);
// The items a loop does between two look-ins (a power of two).
constexpr std::uint32_t kStepItems = 4096;

// What the workers freed in their own heaps (their sorting space, the texts' sentences), where
// the main thread's tables cannot reuse it, goes back to the system. Its staging is mapped and
// goes back as it is freed.
void releasefreedmemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// ---- cell access that follows the column's type, so a layout read from an older file works too

qint64 getInt(const Column &c, RowId r)
{
    return cellinteger(c, r);
}

void putBytes(Column &c, RowId r, QByteArrayView utf8)
{
    if (kv::dataset::isBytesType(c.type()))
        static_cast<BytesColumn &>(c).set(r, utf8);
    else
        c.setValue(r, QString::fromUtf8(utf8));
}

// An integer column written in the hot loops: straight into the values when it holds 32-bit
// integers or bytes.
class IntSink {
public:
    explicit IntSink(Column *c) : m_column(c)
    {
        if (c && (c->type() == FieldType::Int32 || c->type() == FieldType::AutoInc))
            m_ints = static_cast<NumericColumn<qint32> *>(c);
        else if (c && c->type() == FieldType::UInt8)
            m_bytes = static_cast<NumericColumn<quint8> *>(c)->data();
    }
    void set(RowId r, qint64 v)
    {
        if (m_ints) {
            m_ints->set(r, qint32(v));
        } else if (m_bytes) {
            m_bytes[r] = quint8(v);
            m_column->setNull(r, false);
        } else if (m_column) {
            m_column->setInteger(r, v);
        }
    }

    // The value alone, for a row whose null bit was cleared before; beside other threads writing
    // other rows only when raw(), and then only values fit() made room for.
    void put(RowId r, qint64 v)
    {
        if (m_ints)
            m_ints->put(r, qint32(v));
        else if (m_bytes)
            m_bytes[r] = quint8(v);
        else if (m_column)
            m_column->setInteger(r, v);
    }
    void fit(qint64 lo, qint64 hi)
    {
        if (m_ints)
            m_ints->fit(qint32(lo), qint32(hi));
    }
    bool raw() const { return !m_column || m_ints || m_bytes; }

private:
    Column *m_column;
    NumericColumn<qint32> *m_ints = nullptr;
    quint8 *m_bytes = nullptr;
};

// Rows base .. base + n - 1 of an integer column, read and written as 0 .. n - 1: the column's
// own values where it holds 32-bit integers, else an array of the caller's own.
class IntRows {
public:
    IntRows(Column *c, RowId base, std::size_t n) : m_base(base)
    {
        if (c && (c->type() == FieldType::Int32 || c->type() == FieldType::AutoInc))
            m_column = static_cast<NumericColumn<qint32> *>(c);
        else
            m_own.resize(n);
    }
    std::int32_t get(std::size_t i) const { return m_column ? m_column->get(m_base + RowId(i)) : m_own[i]; }
    // Beside other threads writing other rows once fit() made room for the value.
    void put(std::size_t i, std::int32_t v)
    {
        if (m_column)
            m_column->put(m_base + RowId(i), v);
        else
            m_own[i] = v;
    }
    void fit(std::int32_t lo, std::int32_t hi)
    {
        if (m_column)
            m_column->fit(lo, hi);
    }
    const std::vector<std::int32_t> &own() const { return m_own; }

private:
    NumericColumn<qint32> *m_column = nullptr;
    RowId m_base;
    std::vector<std::int32_t> m_own;
};

std::uint8_t *uint8Values(Column *c, RowId base, std::size_t n, std::vector<std::uint8_t> &own)
{
    if (c && c->type() == FieldType::UInt8)
        return static_cast<NumericColumn<quint8> *>(c)->data() + base;
    own.resize(n);
    return own.data();
}

Column *findColumn(TableStore &s, const char *name)
{
    return findcolumn(s, name);
}

Column &needColumn(DataSet &t, const char *name)
{
    if (Column *c = findColumn(*t.store(), name))
        return *c;
    throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(t.name(), QLatin1String(name)));
}

RowId appendRows(DataSet &t, std::size_t n)
{
    return appendrows(t, n);
}

void touchAll(TableStore &s)
{
    touchallcolumns(s);
}

// Cuts off the rows appended after the table had `physical` rows, `natural` of them live.
void truncaterows(TableStore &s, std::size_t physical, std::size_t natural)
{
    for (auto &c : s.columns)
        c->resize(physical);
    s.rowState.resize(physical);
    s.natural.resize(natural);
    touchAll(s);
}

qint32 largestValue(DataSet &t, const char *name)
{
    return largestvalue(t, name);
}

qint32 nextId(qint32 &largest, const char *what)
{
    if (largest == std::numeric_limits<qint32>::max())
        throw DataSetError(QStringLiteral("No %1 is left for the DIY corpus").arg(QLatin1String(what)));
    return ++largest;
}

// A text value cut to its field's byte size at a character boundary.
void putText(Column &c, const FieldDef &def, RowId r, const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (def.type == FieldType::String && def.size > 0)
        utf8 = kv::dataset::truncateUtf8(utf8, def.size);
    putBytes(c, r, utf8);
}

} // namespace

QString diyfieldkeeps(const FieldDef &def, const QString &value)
{
    if (def.size <= 0)
        return value;
    if (def.type == FieldType::String) {
        const QByteArray utf8 = value.toUtf8();
        return utf8.size() <= def.size ? value : QString::fromUtf8(kv::dataset::truncateUtf8(utf8, def.size));
    }
    if (def.type == FieldType::WideString)
        return kv::dataset::truncateUtf16(value, def.size / 2);
    return value;
}

QString diycutnamesmessage(const std::vector<DIYCutName> &cut)
{
    auto label = [](const DIYCutName &c) {
        return c.field == QLatin1String("textcategory") ? QStringLiteral("category") : QStringLiteral("file name");
    };
    if (cut.empty())
        return {};
    if (cut.size() == 1)
        return QStringLiteral("The %1 \"%2\" is too long for the DIY corpus and has been shortened to \"%3\".")
            .arg(label(cut.front()), cut.front().value, cut.front().kept);
    constexpr std::size_t kListed = 10;
    QString text =
        QStringLiteral("%1 names are too long for the DIY corpus and have been shortened:\r").arg(cut.size());
    for (std::size_t i = 0; i < std::min(cut.size(), kListed); ++i) {
        QString name = label(cut[i]);
        name[0] = name[0].toUpper();
        text += QStringLiteral("\r%1 \"%2\" is now \"%3\"").arg(name, cut[i].value, cut[i].kept);
    }
    if (cut.size() > kListed)
        text += QStringLiteral("\r... and %1 more.").arg(cut.size() - kListed);
    return text;
}

namespace {

// Reads a text cell's bytes; `keep` holds a converted value when the column is not UTF-8.
std::string_view textView(const Column &c, RowId r, std::deque<QByteArray> &keep)
{
    if (kv::dataset::isBytesType(c.type())) {
        const QByteArrayView v = static_cast<const BytesColumn &>(c).get(r);
        return {v.data(), std::size_t(v.size())};
    }
    keep.push_back(c.value(r).toString().toUtf8());
    return {keep.back().constData(), std::size_t(keep.back().size())};
}

void noIndex(DataSet &t)
{
    t.clearIndexDefs();
    t.setIndexFieldNames(QString());
}

void ensureIndex(DataSet &t, const char *name, const char *fields)
{
    const QString n = QLatin1String(name), f = QLatin1String(fields);
    // A damaged layout without the index's fields is left unordered rather than failing.
    try {
        t.checkFieldNames(f);
    } catch (const DataSetError &) {
        noIndex(t);
        return;
    }
    const bool have = std::any_of(
        std::as_const(t).indexDefs().begin(), std::as_const(t).indexDefs().end(), [&](const kv::dataset::IndexDef &d) {
            return d.name.compare(n, Qt::CaseInsensitive) == 0 && d.fields == f && d.options == kv::dataset::ixNone &&
                   d.descFields.isEmpty() && d.caseInsFields.isEmpty();
        });
    if (!have)
        t.addIndex(n, f);
    t.setIndexName(n);
}

// The pairs on the order added texts search them by, and on no other index.
bool onpairorder(const DataSet &pairs)
{
    const auto &defs = pairs.indexDefs();
    if (defs.size() != 1 || pairs.indexName().compare(u"lexpairs", Qt::CaseInsensitive) != 0)
        return false;
    const kv::dataset::IndexDef &d = defs.front();
    return d.name.compare(u"lexpairs", Qt::CaseInsensitive) == 0 && d.fields == u"lex_form1;lex_form2" &&
           d.options == kv::dataset::ixNone && d.descFields.isEmpty() && d.caseInsFields.isEmpty();
}

// Re-selects each cursor's own order, so that its views see the rows written in bulk.
void reselect(DataSet &c)
{
    if (!c.indexName().isEmpty())
        c.setIndexName(c.indexName());
    else
        c.setIndexFieldNames(c.indexFieldNames());
}

// Moves every cursor of one store onto another.
void repoint(const std::shared_ptr<TableStore> &from, const std::shared_ptr<TableStore> &to)
{
    const auto cursors = from->cursors;
    for (DataSet *c : cursors)
        c->openStore(to);
}

} // namespace

// ---------------------------------------------------------------- layouts and shared routines

QList<FieldDef> diytablelayout(DIYTable table)
{
    QList<FieldDef> f;
    switch (table) {
    case DIYTable::Texts:
        f << intField("idcorpustexts") << stringField("filename", 200)
          << FieldDef(QStringLiteral("corpustext"), FieldType::Memo) << stringField("textcategory", 45);
        break;
    case DIYTable::Sentences:
        f << intField("idcorpustexts") << intField("paragraphno") << intField("sentenceno")
          << FieldDef(QStringLiteral("cb_string"), FieldType::Memo)
          << FieldDef(QStringLiteral("paragraphfeature"), FieldType::UInt8) << stringField("cb_speaker", 20);
        break;
    case DIYTable::Words:
        f << intField("rownumber") << intField("lex_id") << stringField("lex_form", kDIYFormFieldBytes)
          << intField("lex_freq") << FieldDef(QStringLiteral("lex_class"), FieldType::UInt16);
        break;
    case DIYTable::WordInstances:
        for (const char *n : {"lex_id", "textid", "sentenceid", "word_number", "wordid", "word_start", "word_end",
                              "kwic_start", "kwic_end", "word_number_in_text"})
            f << intField(n);
        f << FieldDef(QStringLiteral("quote_and_position"), FieldType::UInt8);
        break;
    case DIYTable::Pairs:
        f << intField("lex_id1") << intField("lex_id2") << stringField("lex_form1", kDIYFormFieldBytes)
          << stringField("lex_form2", kDIYFormFieldBytes) << intField("pair_id");
        for (int k = 1; k <= 8; ++k)
            f << FieldDef(QStringLiteral("freq%1").arg(k), FieldType::Int32);
        break;
    case DIYTable::PairInstances:
        f << intField("pair_id") << intField("textid") << FieldDef(QStringLiteral("col_position"), FieldType::UInt8);
        break;
    case DIYTable::SubTotalCounts:
        for (const char *n : {"textid", "subtotal", "subtotalwords", "typecount", "SBlockSize", "STTRblocks",
                              "STTRTotal", "sentencecount", "paragraphcount"})
            f << intField(n);
        for (int k = 1; k <= 14; ++k)
            f << FieldDef(QStringLiteral("letterwordcount%1").arg(k), FieldType::Int32);
        for (const char *n : {"letterwordcount15ormore", "numbersindigits", "otherpunctuation", "totalwordlengths"})
            f << intField(n);
        break;
    }
    return f;
}

void setdiystandardindexes(const DIYCorpusTables &t, DataSet *wordsClone)
{
    if (t.pairs && t.pairs->isOpen())
        noIndex(*t.pairs);
    if (t.instances && t.instances->isOpen())
        ensureIndex(*t.instances, "bylexid", "lex_id;textid");
    if (t.words && t.words->isOpen()) {
        ensureIndex(*t.words, "bylexform", "lex_form");
        if (wordsClone) {
            wordsClone->cloneCursor(*t.words, true);
            wordsClone->setIndexName(QStringLiteral("bylexform"));
            wordsClone->setLogChanges(false);
        }
    }
    if (t.sentences && t.sentences->isOpen())
        ensureIndex(*t.sentences, "bysentid", "idcorpustexts;sentenceno");
    if (t.texts && t.texts->isOpen())
        t.texts->setIndexFieldNames(QStringLiteral("idcorpustexts"));
    if (t.counts && t.counts->isOpen())
        t.counts->setIndexFieldNames(QStringLiteral("textid"));
    for (DataSet *d : t.all())
        if (d)
            d->setLogChanges(false);
}

DIYCategorySlots diycategorysubtotals(DataSet &texts, DataSet &counts)
{
    DIYCategorySlots result;
    if (!counts.isOpen() || !texts.isOpen())
        return result;
    TableStore &cs = *counts.store();
    const Column *ct = findColumn(cs, "textid"), *st = findColumn(cs, "subtotal");
    const int idField = texts.store()->fieldIndex(u"idcorpustexts");
    const int catField = texts.store()->fieldIndex(u"textcategory");
    if (!ct || !st || idField < 0 || catField < 0)
        return result;
    QHash<qint64, qint64> subtotal;
    for (RowId r : cs.natural)
        if (!ct->isNull(r) && !subtotal.contains(getInt(*ct, r)))
            subtotal.insert(getInt(*ct, r), getInt(*st, r));

    int limit = 12; // slots 0 .. limit - 1 take new names; then slot 11 becomes "Other"
    for (int v = 0, n = texts.recordCount(); v < n; ++v) {
        const QVariant id = texts.valueAt(v, idField);
        const auto found = subtotal.constFind(id.toLongLong());
        if (!id.isValid() || found == subtotal.cend())
            continue;
        const QString category = texts.valueAt(v, catField).toString();
        int k = 0;
        for (; k < limit; ++k) {
            if (result.names[std::size_t(k)] == category)
                break;
            if (result.names[std::size_t(k)].isEmpty()) {
                result.names[std::size_t(k)] = category;
                break;
            }
        }
        if (k == 12) {
            result.names[11] = QStringLiteral("Other");
            limit = 11;
        }
        k = std::min(k, 11);
        result.tokens[std::size_t(k)] += qint32(found.value());
    }
    return result;
}

// ---------------------------------------------------------------- the builder

struct DIYCorpusBuilder::TableState {
    DataSet *table = nullptr;
    DIYTable kind = DIYTable::Texts;
    std::shared_ptr<TableStore> store; // the rows before the run
    std::shared_ptr<TableStore> fresh; // a new corpus: the rows the run writes
    QList<FieldDef> fields;            // the layout before the run
    std::size_t physicalRows = 0, naturalRows = 0;
    DataSet::CurrentViews views; // added texts: the views that take the new rows in place
};

// One text on its way through a worker: its own forms, tokens and pairs, numbered from the
// text's start until it is merged in corpus order.
struct DIYCorpusBuilder::TextJob {
    std::int32_t textid = 0;
    DIYTokeniserSettings settings;
    QString text;
    DIYStaging staging;
    DIYTextResult result;
    std::int32_t sentences = 0;
    std::int64_t tokens = 0;
    std::exception_ptr error;
    std::vector<std::uint32_t> formMap; // the text's form numbers in the run's pool
    std::atomic<qsizetype> position{0}; // how far the worker has read
    bool finished = false;              // under m_jobMutex
};

// Counts a loop's items, looking in every kStepItems of them. A pace that does not count only
// looks in (a loop that others count for, or one whose items are not the part's units).
class DIYCorpusBuilder::Pace {
public:
    explicit Pace(DIYCorpusBuilder &builder, bool counts = true) : m_builder(builder), m_counts(counts) {}
    void operator()()
    {
        if (++m_items == kStepItems) {
            m_items = 0;
            m_builder.step(m_counts ? qint64(kStepItems) : 0);
        }
    }

private:
    DIYCorpusBuilder &m_builder;
    bool m_counts;
    std::uint32_t m_items = 0;
};

void DIYCorpusBuilder::beginpart(std::optional<Stage> stage, qint64 total)
{
    m_partTotal = std::max<qint64>(total, 0);
    m_partDone = 0;
    m_partFixed = !stage;
    m_reportEvery = std::max<qint64>(qint64(kProgressRows), m_partTotal / 256);
    m_nextReport = m_reportEvery;
    if (stage && m_callbacks && m_callbacks->stage)
        m_callbacks->stage(*stage, m_partTotal);
    report();
    if (m_cancel.load(std::memory_order_relaxed))
        throw Stopped{};
}

void DIYCorpusBuilder::step(qint64 items)
{
    const qint64 done = items ? m_partDone.fetch_add(items, std::memory_order_relaxed) + items
                              : m_partDone.load(std::memory_order_relaxed);
    if (std::this_thread::get_id() == m_thread && done >= m_nextReport) {
        m_nextReport = done + m_reportEvery;
        report();
    }
    if (m_cancel.load(std::memory_order_relaxed))
        throw Stopped{};
}

// On the builder's thread only; a stop it is told of is seen by every thread's next step().
void DIYCorpusBuilder::report()
{
    if (!m_callbacks || !m_callbacks->progress || m_cancel.load(std::memory_order_relaxed))
        return;
    const qint64 done = m_partFixed ? m_partTotal : std::min(m_partDone.load(std::memory_order_relaxed), m_partTotal);
    if (!m_callbacks->progress(done, m_partTotal))
        m_cancel = true;
}

void DIYCorpusBuilder::parallelfor(std::size_t count, const std::function<void(std::size_t)> &fn)
{
    diyparallelfor(m_pool.get(), count, fn, [this] { report(); });
    if (m_cancel.load(std::memory_order_relaxed))
        throw Stopped{};
}

void DIYCorpusBuilder::aside(const std::function<void()> &fn)
{
    diyrunaside(m_pool.get(), fn, [this] { report(); });
    if (m_cancel.load(std::memory_order_relaxed))
        throw Stopped{};
}

DIYCorpusBuilder::DIYCorpusBuilder(const DIYCorpusTables &tables, DataSet *wordsClone, bool newCorpus,
                                   const DIYTokeniserSettings &settings, std::int64_t tokenCount, std::uint64_t seed)
    : m_tables(tables), m_clone(wordsClone), m_new(newCorpus), m_tokenCount(tokenCount),
      m_snapshotTokenCount(tokenCount), m_ids(seed), m_settings(settings), m_thread(std::this_thread::get_id())
{
    for (DataSet *t : m_tables.all())
        if (!t || !t->isOpen())
            throw DataSetError(QStringLiteral("The DIY corpus table %1 is not open").arg(t ? t->name() : QString()));
    takesnapshot();
    try {
        if (m_new)
            preparenew();
        else
            prepareadd();
    } catch (...) {
        restore();
        throw;
    }
    if (!m_new)
        for (TableState &state : m_states)
            state.views = state.table->currentViews();
}

DIYCorpusBuilder::~DIYCorpusBuilder()
{
    stopjobs();
}

void DIYCorpusBuilder::setthreadcount(int threads)
{
    if (!m_pool)
        m_pool = std::make_unique<QThreadPool>();
    m_pool->setMaxThreadCount(std::max(1, threads));
}

void DIYCorpusBuilder::runjob(TextJob &job)
{
    try {
        if (!m_cancel.load(std::memory_order_relaxed)) {
            // The token ids are drawn in corpus order when the text is merged.
            WordIdSource unused = WordIdSource::placeholder();
            DIYTokeniser tokeniser(job.settings, job.staging, unused);
            job.result = tokeniser.tokenisediytext(job.text, job.textid, job.sentences, job.tokens,
                                                   [this, &job](qsizetype position, qsizetype) {
                                                       job.position = position;
                                                       m_jobDone.notify_all();
                                                       return !m_cancel.load(std::memory_order_relaxed);
                                                   });
            // The run's form numbers follow the order the workers finish in: only the forms'
            // ranks reach the tables.
            const FormPool &local = job.staging.forms;
            job.formMap.resize(local.size());
            {
                std::lock_guard lock(m_formMutex);
                for (std::uint32_t f = 0; f < local.size(); ++f)
                    job.formMap[f] = m_staging.forms.intern(local.form(f));
            }
            job.staging.forms = FormPool();
        }
    } catch (...) {
        job.error = std::current_exception();
    }
    job.text = QString();
    {
        std::lock_guard lock(m_jobMutex);
        ++m_jobsDone;
        job.finished = true;
    }
    m_jobDone.notify_all();
}

// Every worker sees the flag within 10,000 characters of its text; texts not yet started are
// dropped.
void DIYCorpusBuilder::stopjobs()
{
    m_cancel = true;
    if (m_pool) {
        m_pool->clear();
        m_pool->waitForDone();
    }
}

void DIYCorpusBuilder::takesnapshot()
{
    const std::array<DIYTable, 7> kinds{DIYTable::Texts,         DIYTable::Sentences, DIYTable::Words,
                                        DIYTable::WordInstances, DIYTable::Pairs,     DIYTable::PairInstances,
                                        DIYTable::SubTotalCounts};
    const auto all = m_tables.all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        TableState s;
        s.table = all[i];
        s.kind = kinds[i];
        s.store = all[i]->sharedStore();
        s.fields = s.store->fields;
        s.physicalRows = s.store->physicalRows();
        s.naturalRows = s.store->natural.size();
        m_states.push_back(std::move(s));
    }
}

void DIYCorpusBuilder::preparenew()
{
    m_tokenCount = 0;
    m_extendedCounts = true;
    m_tables.texts->setIndexFieldNames(QString());
    m_tables.counts->setIndexFieldNames(QString());
    for (DataSet *t : {m_tables.words, m_clone, m_tables.pairs, m_tables.instances, m_tables.sentences})
        if (t && t->isOpen())
            noIndex(*t);
    // The old rows stay untouched for the snapshot: the run writes fresh tables of the
    // current layouts, and every cursor follows them.
    for (TableState &s : m_states) {
        s.fresh = std::make_shared<TableStore>(diytablelayout(s.kind));
        repoint(s.store, s.fresh);
        s.table->setLogChanges(false);
    }
}

void DIYCorpusBuilder::widenformfields(DataSet &table, std::initializer_list<const char *> names)
{
    TableStore &s = *table.store();
    bool widened = false;
    for (const char *name : names) {
        const int i = s.fieldIndex(QString::fromLatin1(name));
        if (i < 0)
            continue;
        FieldDef &d = s.fields[i];
        if (d.type != FieldType::String || d.size >= kDIYFormFieldBytes)
            continue;
        d.size = kDIYFormFieldBytes;
        // A loaded column carries its width as a property too.
        for (kv::dataset::PacketProperty &p : d.properties) {
            if (p.name.compare("WIDTH", Qt::CaseInsensitive) != 0 || p.value.size() != p.valueLength ||
                (p.valueLength != 2 && p.valueLength != 4))
                continue;
            for (int b = 0; b < p.valueLength; ++b)
                p.value[b] = char((kDIYFormFieldBytes >> (8 * b)) & 0xFF);
        }
        if (d.prefixWidth == 1 && kDIYFormFieldBytes > 255)
            d.prefixWidth = 2;
        widened = true;
    }
    if (widened)
        repoint(table.sharedStore(), table.sharedStore());
}

void DIYCorpusBuilder::prepareadd()
{
    m_tables.texts->setIndexFieldNames(QString());
    m_tables.counts->setIndexFieldNames(QString());
    m_extendedCounts = m_tables.counts->store()->fieldIndex(u"subtotalwords") >= 0;
    widenformfields(*m_tables.words, {"lex_form"});
    widenformfields(*m_tables.pairs, {"lex_form1", "lex_form2"});
    // Added texts find the corpus's pairs by key. Ordered now, before the run's rows are appended,
    // the view takes the new pairs in place instead of being sorted again at the end.
    if (!onpairorder(*m_tables.pairs)) {
        m_tables.pairs->clearIndexDefs();
        ensureIndex(*m_tables.pairs, "lexpairs", "lex_form1;lex_form2");
    }
    m_maxPairId = largestValue(*m_tables.pairs, "pair_id");
    m_maxLexId = largestValue(*m_tables.words, "lex_id");
    m_maxTextId = largestValue(*m_tables.texts, "idcorpustexts");
    m_sentenceBase = largestValue(*m_tables.sentences, "sentenceno");
}

// The next `count` token ids. Added texts never take one the corpus holds: the ids drawn are
// looked up in one pass over the corpus's, and any taken are drawn again, which gives the same
// ids as leaving the corpus's out of the draw, at the cost of the new tokens only.
std::vector<std::int32_t> DIYCorpusBuilder::drawwordids(std::size_t count)
{
    std::vector<std::int32_t> ids(count);
    for (std::int32_t &id : ids)
        id = m_ids.next();
    const TableStore &is = *m_tables.instances->store();
    const Column *w = m_new ? nullptr : findColumn(*m_tables.instances->store(), "wordid");
    if (!w || is.natural.empty())
        return ids;
    std::vector<std::int32_t> check = ids;
    // Most of the corpus's ids are turned away by one bit of a small filter of the ids drawn.
    constexpr std::uint32_t kFilterBits = 1u << 20;
    auto slot = [](std::int32_t v) { return (std::uint32_t(v) * 0x9E3779B1u) >> 12; };
    std::vector<bool> filter;
    while (!check.empty()) {
        std::sort(check.begin(), check.end());
        filter.assign(kFilterBits, false);
        for (std::int32_t v : check)
            filter[slot(v)] = true;
        std::vector<std::int32_t> taken;
        Pace pace(*this);
        for (RowId r : is.natural) {
            pace();
            if (w->isNull(r))
                continue;
            const auto v = std::int32_t(getInt(*w, r));
            if (filter[slot(v)] && std::binary_search(check.begin(), check.end(), v))
                taken.push_back(v);
        }
        if (taken.empty())
            break;
        std::sort(taken.begin(), taken.end());
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&](std::int32_t v) { return std::binary_search(taken.begin(), taken.end(), v); }),
                  ids.end());
        check.clear();
        // The same seed as the corpus's own run draws its ids again: then the corpus's ids are
        // left out of the draw instead.
        if (taken.size() > 64 && taken.size() > count / 16) {
            for (RowId r : is.natural)
                if (!w->isNull(r))
                    m_ids.exclude(std::int32_t(getInt(*w, r)));
            while (ids.size() < count)
                ids.push_back(m_ids.next());
            break;
        }
        while (ids.size() < count) {
            ids.push_back(m_ids.next());
            check.push_back(ids.back());
        }
    }
    return ids;
}

// A text that fails here leaves nothing behind, so a source may retry it or go on.
bool DIYCorpusBuilder::addtext(const QString &filename, const QString &text, const QString &category,
                               const DIYTokeniser::Progress &progress)
{
    if (m_cancel)
        return false;
    // A layout the text's rows cannot be written to fails now, not when the texts are merged.
    needColumn(*m_tables.sentences, "sentenceno");
    DataSet &texts = *m_tables.texts;
    TableStore &s = *texts.store();
    const std::size_t physical = s.physicalRows(), natural = s.natural.size();
    const qint32 maxTextId = m_maxTextId;
    auto job = std::make_unique<TextJob>();
    try {
        job->textid = nextId(m_maxTextId, "text id");
        const RowId r = appendRows(texts, 1);
        needColumn(texts, "idcorpustexts").setInteger(r, job->textid);
        for (const auto &[name, value] :
             {std::pair{"filename", &filename}, std::pair{"corpustext", &text}, std::pair{"textcategory", &category}}) {
            const int i = s.fieldIndex(QString::fromLatin1(name));
            if (i >= 0)
                putText(*s.columns[std::size_t(i)], s.fields[i], r, *value);
        }
        // A name that does not fit is kept in part; the user is told once per name.
        for (const auto &[name, value] : {std::pair{"filename", &filename}, std::pair{"textcategory", &category}}) {
            const int i = s.fieldIndex(QString::fromLatin1(name));
            if (i < 0)
                continue;
            const QString kept = diyfieldkeeps(s.fields[i], *value);
            if (kept.size() == value->size())
                continue;
            const bool known = std::any_of(m_cutNames.cbegin(), m_cutNames.cend(), [&](const DIYCutName &c) {
                return c.field == QLatin1String(name) && c.value == *value;
            });
            if (!known)
                m_cutNames.push_back({QString::fromLatin1(name), *value, kept});
        }
    } catch (...) {
        truncaterows(s, physical, natural);
        m_maxTextId = maxTextId;
        throw;
    }
    job->settings = m_settings;
    job->text = text;
    TextJob *queued = job.get();
    m_jobs.push_back(std::move(job));
    if (!m_pool)
        setthreadcount(QThread::idealThreadCount());
    m_pool->start([this, queued] { runjob(*queued); });
    if (!progress)
        return true;
    // A text long enough to be reported on is handed over once a worker has read into it, so
    // that the bar moves within it; the other workers go on meanwhile.
    const qsizetype length = text.size();
    qsizetype position = 0;
    std::unique_lock lock(m_jobMutex);
    for (;;) {
        const bool waitMore = length >= kReportCharacters && !queued->finished && queued->position == 0;
        if (waitMore)
            m_jobDone.wait_for(lock, kWaitTick);
        position = queued->position;
        lock.unlock();
        if (!progress(position, length)) {
            stopjobs();
            return false;
        }
        if (!waitMore || position > 0)
            return true;
        lock.lock();
    }
}

bool DIYCorpusBuilder::collecttexts(const Callbacks &callbacks)
{
    if (m_cancel)
        return false;
    m_thread = std::this_thread::get_id();
    const std::size_t total = m_jobs.size();
    {
        using Clock = std::chrono::steady_clock;
        auto shown = Clock::now();
        std::unique_lock lock(m_jobMutex);
        while (m_jobsDone < total) {
            m_jobDone.wait_for(lock, kWaitTick);
            if (!callbacks.progress || m_jobsDone >= total || Clock::now() - shown < kWaitTick)
                continue;
            const std::size_t done = m_jobsDone;
            lock.unlock();
            const bool goOn = callbacks.progress(qint64(done), qint64(total));
            shown = Clock::now();
            if (!goOn) {
                stopjobs();
                return false;
            }
            lock.lock();
        }
        m_jobsDone = 0;
    }
    const Callbacks *outer = m_callbacks;
    m_callbacks = &callbacks;
    try {
        mergetexts();
    } catch (const Stopped &) {
        m_callbacks = outer;
        return false;
    }
    m_callbacks = outer;
    return true;
}

// The texts in corpus order: forms into the run's pool, sentences and tokens numbered on from
// the ones before, token ids drawn, and every text's staging appended to the run's.
void DIYCorpusBuilder::mergetexts()
{
    std::deque<std::unique_ptr<TextJob>> jobs;
    jobs.swap(m_jobs);
    for (const auto &job : jobs)
        if (job->error)
            std::rethrow_exception(job->error);
    const std::size_t n = jobs.size();
    if (n == 0)
        return;
    beginpart(std::nullopt, qint64(n));

    std::vector<std::int32_t> sentenceBase(n);
    std::size_t sentenceRows = 0, instances = 0;
    for (std::size_t t = 0; t < n; ++t) {
        TextJob &job = *jobs[t];
        sentenceBase[t] = m_sentenceBase;
        m_sentenceBase += job.sentences;
        m_tokenCount += job.tokens;
        m_runWords += job.result.counts.subtotalwords + job.result.counts.numbersindigits;
        sentenceRows += job.result.sentences.size();
        instances += job.staging.instances.size();
    }

    // Each text's numbers are put right on the workers.
    parallelfor(n, [&](std::size_t t) {
        TextJob &job = *jobs[t];
        const std::vector<std::uint32_t> &map = job.formMap;
        const std::int32_t base = sentenceBase[t];
        Pace pace(*this);
        for (StagedInstance &i : job.staging.instances) {
            i.form = map[i.form];
            i.sentenceid += base;
            pace();
        }
        for (StagedPair &p : job.staging.pairs) {
            p.form1 = map[p.form1];
            p.form2 = map[p.form2];
            pace();
        }
        for (DIYSentenceRow &row : job.result.sentences)
            row.sentenceno += base;
    });

    // Each text's tokens and pairs stay where the worker put them, in corpus order.
    DataSet &sentences = *m_tables.sentences;
    TableStore &ss = *sentences.store();
    RowId sentenceRow = appendRows(sentences, sentenceRows);
    IntSink textId(findColumn(ss, "idcorpustexts")), paragraph(findColumn(ss, "paragraphno")),
        number(&needColumn(sentences, "sentenceno")), feature(findColumn(ss, "paragraphfeature"));
    const int stringField = ss.fieldIndex(u"cb_string");
    DataSet &counts = *m_tables.counts;
    TableStore &cs = *counts.store();
    RowId countRow = appendRows(counts, n);
    std::vector<Column *> countCols;
    for (const char *name : {"textid", "subtotal", "subtotalwords", "typecount", "SBlockSize", "STTRblocks",
                             "STTRTotal", "sentencecount", "paragraphcount"})
        countCols.push_back(findColumn(cs, name));
    for (int k = 1; k <= 14; ++k)
        countCols.push_back(findColumn(cs, QStringLiteral("letterwordcount%1").arg(k).toLatin1().constData()));
    for (const char *name : {"letterwordcount15ormore", "numbersindigits", "otherpunctuation", "totalwordlengths"})
        countCols.push_back(findColumn(cs, name));

    const std::vector<std::int32_t> wordIds = drawwordids(instances);
    auto nextWordId = wordIds.begin();
    Pace pace(*this);
    for (std::size_t t = 0; t < n; ++t) {
        TextJob &job = *jobs[t];
        for (StagedInstance &i : job.staging.instances) {
            i.wordid = *nextWordId++;
            pace();
        }
        m_instances.push_back(std::move(job.staging.instances));
        m_pairs.push_back(std::move(job.staging.pairs));
        m_pairTexts.push_back(job.textid);

        for (const DIYSentenceRow &row : job.result.sentences) {
            const RowId r = sentenceRow++;
            textId.set(r, row.idcorpustexts);
            paragraph.set(r, row.paragraphno);
            number.set(r, row.sentenceno);
            feature.set(r, row.paragraphfeature);
            if (stringField >= 0)
                putBytes(*ss.columns[std::size_t(stringField)], r, row.cb_string.toUtf8());
            pace();
        }

        const DIYTextCounts &c = job.result.counts;
        std::vector<qint64> values{job.textid,   c.subtotal,  c.subtotalwords, c.typecount,     c.SBlockSize,
                                   c.STTRblocks, c.STTRTotal, c.sentencecount, c.paragraphcount};
        for (std::int32_t v : c.letterwordcount)
            values.push_back(v);
        for (std::int32_t v : {c.letterwordcount15ormore, c.numbersindigits, c.otherpunctuation, c.totalwordlengths})
            values.push_back(v);
        const RowId r = countRow++;
        // Older layouts keep only the text id and its token count.
        const std::size_t written = m_extendedCounts ? values.size() : 2;
        for (std::size_t k = 0; k < written; ++k)
            if (countCols[k])
                countCols[k]->setInteger(r, values[k]);
        jobs[t].reset();
    }
}

bool DIYCorpusBuilder::index(const Callbacks &callbacks)
{
    if (!collecttexts(callbacks))
        return false;
    m_tables.counts->setIndexFieldNames(QStringLiteral("textid"));
    std::vector<std::uint32_t> rank;
    std::vector<std::int32_t> lexIds;
    m_callbacks = &callbacks;
    try {
        indexwords(rank, lexIds);
        indexpairs(rank, lexIds);
    } catch (const Stopped &) {
        m_callbacks = nullptr;
        return false;
    }
    m_callbacks = nullptr;
    return true;
}

void DIYCorpusBuilder::indexwords(std::vector<std::uint32_t> &rank, std::vector<std::int32_t> &lexIds)
{
    const FormPool &forms = m_staging.forms;
    const std::size_t nf = forms.size();
    std::size_t staged = 0;
    for (const auto &text : m_instances)
        staged += text.size();
    // The sort's comparisons (about n log n of them) and the instances counted.
    const qint64 comparisons = qint64(nf) * std::max(1, int(std::bit_width(nf)));
    beginpart(Stage::PreparingWords, comparisons + qint64(staged));

    // The forms in code-unit order: a form's rank is its place in that order.
    std::vector<std::uint32_t> order(nf);
    std::iota(order.begin(), order.end(), 0u);
    {
        Pace pace(*this);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            pace();
            return kv::dataset::compareWide(forms.form(a), forms.form(b), false) < 0;
        });
    }
    m_partDone = std::max(m_partDone.load(), comparisons);
    rank.assign(nf, 0);
    for (std::size_t i = 0; i < nf; ++i)
        rank[order[i]] = std::uint32_t(i);
    std::vector<std::uint64_t> start(nf + 1, 0);
    std::vector<std::uint16_t> firstClass(nf, 0);
    {
        Pace pace(*this);
        for (const auto &text : m_instances)
            for (const StagedInstance &s : text) {
                const std::uint32_t k = rank[s.form];
                if (start[k + 1]++ == 0)
                    firstClass[k] = s.lex_class;
                pace();
            }
    }
    // The lexicon's rows (the corpus's read, the run's forms found and written), then the
    // instances.
    beginpart(Stage::IndexingWords,
              (m_new ? 0 : qint64(m_tables.words->store()->natural.size())) + 2 * qint64(nf) + qint64(staged));

    // ---- the lexicon: one row per form, new forms after the largest id
    DataSet &words = *m_tables.words;
    TableStore &ws = *words.store();
    Column &lexIdCol = needColumn(words, "lex_id");
    Column &formCol = needColumn(words, "lex_form");
    Column *freqCol = findColumn(ws, "lex_freq");
    Column *classCol = findColumn(ws, "lex_class");
    std::deque<QByteArray> keep;
    std::unordered_map<std::string_view, RowId> existing;
    Pace pace(*this);
    if (!m_new) {
        existing.reserve(ws.natural.size());
        for (RowId r : ws.natural) {
            if (!formCol.isNull(r))
                existing.emplace(textView(formCol, r, keep), r);
            pace();
        }
    }
    std::vector<QByteArray> utf8(nf);
    std::vector<RowId> foundRow(nf, kNoRow);
    std::size_t newForms = 0;
    for (std::size_t k = 0; k < nf; ++k) {
        pace();
        if (start[k + 1] == 0)
            continue;
        utf8[k] = forms.form(order[k]).toUtf8();
        if (!m_new) {
            const auto it = existing.find(std::string_view(utf8[k].constData(), std::size_t(utf8[k].size())));
            if (it != existing.end())
                foundRow[k] = it->second;
        }
        if (foundRow[k] == kNoRow)
            ++newForms;
    }
    lexIds.assign(nf, 0);
    RowId next = appendRows(words, newForms);
    for (std::size_t k = 0; k < nf; ++k) {
        pace();
        const std::uint64_t count = start[k + 1];
        if (count == 0)
            continue;
        RowId row = foundRow[k];
        if (row != kNoRow) {
            if (freqCol) {
                m_wordUndo.emplace_back(row, freqCol->value(row));
                freqCol->setInteger(row, getInt(*freqCol, row) + qint64(count));
            }
            lexIds[order[k]] = qint32(getInt(lexIdCol, row));
        } else {
            row = next++;
            const qint32 id = nextId(m_maxLexId, "word id");
            lexIdCol.setInteger(row, id);
            putBytes(formCol, row, utf8[k]);
            if (freqCol)
                freqCol->setInteger(row, qint64(count));
            if (classCol)
                classCol->setInteger(row, firstClass[k]);
            lexIds[order[k]] = id;
        }
    }
    touchAll(ws);
    m_formUtf8.resize(nf);
    for (std::size_t k = 0; k < nf; ++k)
        m_formUtf8[order[k]] = std::move(utf8[k]);

    // ---- word instances, grouped by form in the forms' order, each group in text order
    for (std::size_t k = 0; k < nf; ++k)
        start[k + 1] += start[k];
    DataSet &instances = *m_tables.instances;
    TableStore &is = *instances.store();
    const RowId base = appendRows(instances, staged);
    const std::array<Column *, 10> cols{&needColumn(instances, "lex_id"), findColumn(is, "textid"),
                                        findColumn(is, "sentenceid"),     findColumn(is, "word_number"),
                                        findColumn(is, "wordid"),         findColumn(is, "word_start"),
                                        findColumn(is, "word_end"),       findColumn(is, "kwic_start"),
                                        findColumn(is, "kwic_end"),       findColumn(is, "word_number_in_text")};
    std::array<std::optional<IntSink>, 10> sinks;
    bool together = true;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c])
            cols[c]->setNullRange(base, staged, false);
        sinks[c].emplace(cols[c]);
        together = together && sinks[c]->raw();
    }
    auto field = [&](std::size_t c, const StagedInstance &s) -> qint64 {
        switch (c) {
        case 0:
            return lexIds[s.form];
        case 1:
            return s.textid;
        case 2:
            return s.sentenceid;
        case 3:
            return s.word_number;
        case 4:
            return s.wordid;
        case 5:
            return s.word_start;
        case 6:
            return s.word_end;
        case 7:
            return s.kwic_start;
        case 8:
            return s.kwic_end;
        default:
            return s.word_number_in_text;
        }
    };
    // A batch of texts at a time, each instance's row found once on this thread (which counts
    // them), then each column written on a thread of its own; the batch's staging goes after it.
    std::vector<RowId> rowOf;
    const std::size_t batch = std::max(staged / 16, kProgressRows);
    for (std::size_t t = 0; t < m_instances.size();) {
        const std::size_t from = t;
        std::size_t count = 0;
        while (t < m_instances.size() && (t == from || count + m_instances[t].size() <= batch))
            count += m_instances[t++].size();
        rowOf.resize(count);
        std::size_t i = 0;
        for (std::size_t u = from; u < t; ++u)
            for (const StagedInstance &s : m_instances[u]) {
                rowOf[i++] = base + RowId(start[rank[s.form]]++);
                pace();
            }
        auto writeColumn = [&](std::size_t c) {
            if (!cols[c])
                return;
            IntSink &sink = *sinks[c];
            Pace looks(*this, false);
            std::size_t j = 0;
            for (std::size_t u = from; u < t; ++u)
                for (const StagedInstance &s : m_instances[u]) {
                    sink.put(rowOf[j++], field(c, s));
                    looks();
                }
        };
        if (together) {
            parallelfor(cols.size(), writeColumn);
        } else {
            for (std::size_t c = 0; c < cols.size(); ++c)
                writeColumn(c);
        }
        for (std::size_t u = from; u < t; ++u)
            StagedInstances().swap(m_instances[u]);
    }
    touchAll(is);
    m_instances.clear();
}

void diyparallelfor(QThreadPool *pool, std::size_t count, const std::function<void(std::size_t)> &fn,
                    const std::function<void()> &idle)
{
    if (count == 0)
        return;
    std::atomic<std::size_t> nextItem{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (std::size_t i; (i = nextItem++) < count;) {
            try {
                fn(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
                nextItem = count;
            }
        }
    };
    const int helpers = pool ? std::min<int>(pool->maxThreadCount(), int(std::min<std::size_t>(count, 1024))) - 1 : 0;
    for (int h = 0; h < helpers; ++h)
        pool->start(work);
    work();
    if (pool)
        while (!pool->waitForDone(int(kWaitTick.count())))
            if (idle && !failed)
                idle();
    if (failure)
        std::rethrow_exception(failure);
}

void diyrunaside(QThreadPool *pool, const std::function<void()> &fn, const std::function<void()> &idle)
{
    if (!pool || !idle) {
        fn();
        if (idle)
            idle();
        return;
    }
    // The task is shared, so that it outlives this call however the worker's side ends.
    auto task = std::make_shared<std::packaged_task<void()>>(fn);
    std::future<void> done = task->get_future();
    pool->start([task] { (*task)(); });
    try {
        do
            idle();
        while (done.wait_for(kWaitTick) != std::future_status::ready);
    } catch (...) {
        done.wait(); // fn works on the caller's data
        throw;
    }
    done.get();
}

void DIYCorpusBuilder::indexpairs(const std::vector<std::uint32_t> &rank, const std::vector<std::int32_t> &lexIds)
{
    std::size_t n = 0;
    for (const auto &text : m_pairs)
        n += text.size();
    const std::size_t nf = m_staging.forms.size();
    // Three passes over the instances: counted by first form, placed, sorted in their runs.
    beginpart(Stage::PreparingPairs, 3 * qint64(n));

    // The pair instances go straight into their table, sorted by first form, then second form,
    // each pair's instances in text order: a counting sort on the first form's rank moves each
    // instance once, then every first form's run is sorted by the second form on the workers.
    // Until the pairs are numbered, an instance's pair id holds its second form's rank.
    DataSet &pairInstances = *m_tables.pairInstances;
    TableStore &pis = *pairInstances.store();
    Column &instPairCol = needColumn(pairInstances, "pair_id");
    Column *instTextCol = findColumn(pis, "textid"), *instPositionCol = findColumn(pis, "col_position");
    const RowId base = appendRows(pairInstances, n);
    for (Column *c : {&instPairCol, instTextCol, instPositionCol})
        if (c)
            c->setNullRange(base, n, false);
    std::vector<std::uint8_t> ownPosition;
    IntRows second(&instPairCol, base, n), textOf(instTextCol, base, n);
    std::uint8_t *positionOf = uint8Values(instPositionCol, base, n, ownPosition);
    // Room for every value the runs below write side by side: ranks first, text ids.
    second.fit(0, std::int32_t(std::max<std::size_t>(nf, 1) - 1));
    if (!m_pairTexts.empty()) {
        const auto [lo, hi] = std::minmax_element(m_pairTexts.begin(), m_pairTexts.end());
        textOf.fit(*lo, *hi);
    }

    std::vector<std::uint32_t> formOf(nf);
    for (std::size_t f = 0; f < nf; ++f)
        formOf[rank[f]] = std::uint32_t(f);
    std::vector<std::size_t> runStart(nf + 1, 0);
    {
        Pace pace(*this);
        for (const auto &text : m_pairs)
            for (const StagedPair &p : text) {
                ++runStart[rank[p.form1] + 1];
                pace();
            }
        for (std::size_t k = 0; k < nf; ++k)
            runStart[k + 1] += runStart[k];
        std::vector<std::size_t> next(runStart.begin(), runStart.end() - 1);
        for (std::size_t t = 0; t < m_pairs.size(); ++t) {
            StagedPairs &text = m_pairs[t];
            const std::int32_t textid = m_pairTexts[t];
            for (const StagedPair &p : text) {
                pace();
                if (p.col_position < 1 || p.col_position > 8)
                    throw DataSetError(
                        QStringLiteral("A word pair has the position %1, outside 1 to 8").arg(p.col_position));
                const std::size_t at = next[rank[p.form1]]++;
                second.put(at, std::int32_t(rank[p.form2]));
                textOf.put(at, textid);
                positionOf[at] = p.col_position;
            }
            StagedPairs().swap(text);
        }
    }
    m_pairs.clear();
    m_pairTexts.clear();
    parallelfor(nf, [&](std::size_t k) {
        const std::size_t first = runStart[k], size = runStart[k + 1] - first;
        if (size < 2) {
            step(qint64(size));
            return;
        }
        struct Instance {
            std::int32_t second, textid;
            std::uint8_t position;
        };
        // A long run looks in as it goes; the instances count once, as they are put back.
        Pace looks(*this, false), pace(*this);
        std::vector<Instance> run(size);
        for (std::size_t i = 0; i < size; ++i) {
            run[i] = Instance{second.get(first + i), textOf.get(first + i), positionOf[first + i]};
            looks();
        }
        if (size < 4 * nf) {
            std::stable_sort(run.begin(), run.end(), [&looks](const Instance &x, const Instance &y) {
                looks();
                return x.second < y.second;
            });
        } else {
            // A run of a frequent form: a counting sort on the second form's rank.
            std::vector<std::size_t> at(nf + 1, 0);
            for (const Instance &i : run)
                ++at[std::size_t(i.second) + 1];
            for (std::size_t f = 0; f < nf; ++f)
                at[f + 1] += at[f];
            std::vector<Instance> sorted(size);
            for (const Instance &i : run) {
                sorted[at[std::size_t(i.second)]++] = i;
                looks();
            }
            run.swap(sorted);
        }
        for (std::size_t i = 0; i < size; ++i) {
            second.put(first + i, run[i].second);
            textOf.put(first + i, run[i].textid);
            positionOf[first + i] = run[i].position;
            pace();
        }
        step(qint64(size % kStepItems));
    });
    // The instances counted into their pairs, then the new pairs' forms written.
    beginpart(Stage::IndexingPairs, 2 * qint64(n));
    Pace looks(*this, false);

    DataSet &pairs = *m_tables.pairs;
    TableStore &ps = *pairs.store();
    Column &form1Col = needColumn(pairs, "lex_form1");
    Column &form2Col = needColumn(pairs, "lex_form2");
    Column &pairIdCol = needColumn(pairs, "pair_id");
    Column *lexId1Col = findColumn(ps, "lex_id1"), *lexId2Col = findColumn(ps, "lex_id2");
    std::array<Column *, 8> freqCols{};
    for (int k = 0; k < 8; ++k)
        freqCols[std::size_t(k)] = findColumn(ps, QStringLiteral("freq%1").arg(k + 1).toLatin1().constData());
    auto startsPair = [&](std::size_t k, std::size_t j) {
        return j == runStart[k] || second.get(j - 1) != second.get(j);
    };

    // Added texts: the run's pairs, keyed by their form ranks, with the corpus's row of each (none
    // for a new pair).
    auto key = [](std::size_t f1, std::int32_t f2) { return (std::uint64_t(f1) << 32) | std::uint32_t(f2); };
    std::unordered_map<std::uint64_t, RowId> existing;
    const bool byKey = !m_new && onpairorder(pairs) && !pairs.filtered() && !pairs.hasRange() &&
                       kv::dataset::isBytesType(form1Col.type()) && kv::dataset::isBytesType(form2Col.type());
    if (byKey) {
        // Each first form's pairs lie together in the view, their second forms in order: two
        // searches find the form's stretch, one search in it each of the run's pairs. Rows with
        // equal forms follow natural order, so the first found is the one a pass would find.
        const auto &text1 = static_cast<const kv::dataset::BytesColumn &>(form1Col);
        const auto &text2 = static_cast<const kv::dataset::BytesColumn &>(form2Col);
        const int size = pairs.recordCount();
        auto firstNotBelow = [&](int lo, int hi, auto below) {
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (below(pairs.rowIdAt(mid)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        };
        for (std::size_t k = 0; k < nf; ++k) {
            if (runStart[k] == runStart[k + 1])
                continue;
            const QByteArrayView form1(m_formUtf8[formOf[k]]);
            auto cmp1 = [&](RowId r) {
                return text1.isNull(r) ? -1 : kv::dataset::compareBytes(text1.get(r), form1, false);
            };
            const int lo = firstNotBelow(0, size, [&](RowId r) { return cmp1(r) < 0; });
            const int hi = firstNotBelow(lo, size, [&](RowId r) { return cmp1(r) <= 0; });
            for (std::size_t j = runStart[k]; j < runStart[k + 1]; ++j) {
                looks();
                if (!startsPair(k, j))
                    continue;
                RowId found = kNoRow;
                if (lo < hi) {
                    const QByteArrayView form2(m_formUtf8[formOf[std::size_t(second.get(j))]]);
                    const int at = firstNotBelow(lo, hi, [&](RowId r) {
                        return text2.isNull(r) || kv::dataset::compareBytes(text2.get(r), form2, false) < 0;
                    });
                    if (at < hi) {
                        const RowId r = pairs.rowIdAt(at);
                        if (!text2.isNull(r) && kv::dataset::compareBytes(text2.get(r), form2, false) == 0)
                            found = r;
                    }
                }
                existing.emplace(key(k, second.get(j)), found);
            }
        }
    } else if (!m_new) {
        // Most of the corpus's pairs of the run's forms are not the run's pairs: a bit of a small
        // filter turns them away before the map is asked.
        constexpr std::uint32_t kFilterBits = 1u << 18;
        auto slot = [](std::uint64_t k) { return std::uint32_t((k * 0x9E3779B97F4A7C15ull) >> 46); };
        std::vector<bool> filter(kFilterBits, false);
        for (std::size_t k = 0; k < nf; ++k)
            for (std::size_t j = runStart[k]; j < runStart[k + 1]; ++j) {
                looks();
                if (startsPair(k, j)) {
                    const std::uint64_t kk = key(k, second.get(j));
                    existing.emplace(kk, kNoRow);
                    filter[slot(kk)] = true;
                }
            }
        std::unordered_map<std::string_view, std::uint32_t> formIds;
        formIds.reserve(nf);
        for (std::size_t f = 0; f < nf; ++f)
            formIds.emplace(std::string_view(m_formUtf8[f].constData(), std::size_t(m_formUtf8[f].size())), rank[f]);
        constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();
        auto rankOf = [&](std::string_view form) {
            const auto it = formIds.find(form);
            return it == formIds.end() ? kAbsent : it->second;
        };
        // The table holds a first form's pairs together, so the last first form looked up
        // decides most rows. A second form's bytes are mostly shared by its rows: its lookup is
        // remembered by where they lie (only for bytes the column holds, which stay put).
        std::string lastForm1;
        std::uint32_t lastRank1 = kAbsent;
        bool haveForm1 = false;
        struct Seen {
            const char *data = nullptr;
            std::size_t size = 0;
            std::uint32_t rank = kAbsent;
            bool valid = false;
        };
        const bool stable2 = kv::dataset::isBytesType(form2Col.type());
        std::vector<Seen> seen2(stable2 ? 4096 : 0);
        std::deque<QByteArray> keep;
        for (RowId r : ps.natural) {
            looks();
            if (form1Col.isNull(r) || form2Col.isNull(r))
                continue;
            const std::string_view form1 = textView(form1Col, r, keep);
            if (!haveForm1 || form1 != lastForm1) {
                lastForm1.assign(form1);
                lastRank1 = rankOf(form1);
                haveForm1 = true;
            }
            if (lastRank1 != kAbsent) {
                const std::string_view form2 = textView(form2Col, r, keep);
                std::uint32_t rank2;
                if (stable2) {
                    Seen &s = seen2[(reinterpret_cast<std::uintptr_t>(form2.data()) >> 3) & 4095];
                    if (!s.valid || s.data != form2.data() || s.size != form2.size())
                        s = Seen{form2.data(), form2.size(), rankOf(form2), true};
                    rank2 = s.rank;
                } else {
                    rank2 = rankOf(form2);
                }
                if (rank2 != kAbsent && filter[slot(key(lastRank1, std::int32_t(rank2)))])
                    if (const auto it = existing.find(key(lastRank1, std::int32_t(rank2)));
                        it != existing.end() && it->second == kNoRow)
                        it->second = r;
            }
            keep.clear();
        }
    }
    auto isNew = [&](std::size_t k, std::size_t j) { return m_new || existing.at(key(k, second.get(j))) == kNoRow; };

    // Each run's new pairs are counted first, so that every run knows its rows and ids before any
    // is written, and the runs can be written side by side.
    // The most instances of one pair bounds every count the runs write.
    std::vector<std::size_t> newBefore(nf + 1, 0), longestPair(nf, 0);
    parallelfor(nf, [&](std::size_t k) {
        std::size_t count = 0, longest = 0;
        Pace checks(*this, false);
        for (std::size_t j = runStart[k], from = j; j < runStart[k + 1]; ++j) {
            checks();
            if (startsPair(k, j)) {
                from = j;
                if (isNew(k, j))
                    ++count;
            }
            longest = std::max(longest, j - from + 1);
        }
        newBefore[k + 1] = count;
        longestPair[k] = longest;
    });
    for (std::size_t k = 0; k < nf; ++k)
        newBefore[k + 1] += newBefore[k];
    const std::size_t newPairs = newBefore[nf];
    if (qint64(m_maxPairId) + qint64(newPairs) > std::numeric_limits<qint32>::max())
        throw DataSetError(QStringLiteral("No pair id is left for the DIY corpus"));
    const qint32 firstPairId = m_maxPairId + 1;
    m_maxPairId += qint32(newPairs);

    // Growing the table copies and clears every column of it, too long to go without a report.
    RowId next = 0;
    aside([&] {
        next = appendRows(pairs, newPairs);
        for (Column *c : {lexId1Col, lexId2Col, &pairIdCol})
            if (c)
                c->setNullRange(next, newPairs, false);
        for (Column *c : freqCols)
            if (c)
                c->setNullRange(next, newPairs, false);
    });
    // After the table grew, so that the sinks write into its values as they now stand.
    IntSink lexId1(lexId1Col), lexId2(lexId2Col), pairIdSink(&pairIdCol);
    std::array<std::optional<IntSink>, 8> freqSinks;
    bool together = lexId1.raw() && lexId2.raw() && pairIdSink.raw();
    for (std::size_t k = 0; k < 8; ++k) {
        freqSinks[k].emplace(freqCols[k]);
        together = together && freqSinks[k]->raw();
    }
    // The corpus's pairs the run counts further: their counts as they were, and a null count
    // made 0, so that the runs below only write values.
    qint64 lowestCount = 0, highestCount = 0;
    std::int32_t lowestPairId = 0;
    if (!m_new)
        for (const auto &[k, row] : existing) {
            looks();
            if (row == kNoRow)
                continue;
            lowestPairId = std::min(lowestPairId, qint32(getInt(pairIdCol, row)));
            std::array<QVariant, 8> old;
            for (std::size_t c = 0; c < 8; ++c)
                if (freqCols[c]) {
                    old[c] = freqCols[c]->value(row);
                    if (freqCols[c]->isNull(row))
                        freqCols[c]->setInteger(row, 0);
                    const qint64 count = getInt(*freqCols[c], row);
                    lowestCount = std::min(lowestCount, count);
                    highestCount = std::max(highestCount, count);
                }
            m_pairUndo.emplace_back(row, std::move(old));
        }
    // Room for every value the runs write side by side, so that no write widens a column.
    if (newPairs > 0) {
        const auto [lowestId, highestId] = std::minmax_element(lexIds.begin(), lexIds.end());
        lexId1.fit(*lowestId, *highestId);
        lexId2.fit(*lowestId, *highestId);
        pairIdSink.fit(firstPairId, m_maxPairId);
    }
    highestCount += qint64(nf == 0 ? 0 : *std::max_element(longestPair.begin(), longestPair.end()));
    // The instances' column widens from ranks to pair ids: every instance of the run moves.
    aside([&] {
        second.fit(lowestPairId, m_maxPairId);
        for (auto &sink : freqSinks)
            sink->fit(lowestCount, std::min<qint64>(highestCount, std::numeric_limits<qint32>::max()));
    });

    std::vector<std::int32_t> newSecond(newPairs); // each new pair's second form's rank
    auto writeRun = [&](std::size_t k) {
        Pace pace(*this);
        const std::int32_t lex1 = lexIds[formOf[k]];
        RowId newRow = next + RowId(newBefore[k]);
        std::array<qint64, 8> counter{};
        RowId row = kNoRow;
        std::int32_t pairId = 0, previous = -1;
        auto postFreqs = [&] {
            if (row != kNoRow)
                for (std::size_t c = 0; c < 8; ++c)
                    freqSinks[c]->put(row, counter[c]);
        };
        for (std::size_t j = runStart[k]; j < runStart[k + 1]; ++j) {
            const std::int32_t r2 = second.get(j);
            if (r2 != previous) {
                postFreqs();
                previous = r2;
                const RowId found = m_new ? kNoRow : existing.at(key(k, r2));
                if (found != kNoRow) {
                    row = found;
                    for (std::size_t c = 0; c < 8; ++c)
                        counter[c] = freqCols[c] ? getInt(*freqCols[c], row) : 0;
                    pairId = qint32(getInt(pairIdCol, row));
                } else {
                    row = newRow++;
                    pairId = firstPairId + qint32(row - next);
                    counter.fill(0);
                    lexId1.put(row, lex1);
                    lexId2.put(row, lexIds[formOf[std::size_t(r2)]]);
                    pairIdSink.put(row, pairId);
                    newSecond[row - next] = r2;
                }
            }
            ++counter[std::size_t(positionOf[j] - 1)];
            second.put(j, pairId);
            pace();
        }
        postFreqs();
    };
    if (together) {
        parallelfor(nf, writeRun);
    } else {
        for (std::size_t k = 0; k < nf; ++k)
            writeRun(k);
    }
    // Where the instances' columns are not of the layout's types, they are written from the
    // run's own arrays.
    auto copyInto = [&](Column *c, const auto &values) {
        if (!c || values.empty())
            return;
        IntSink sink(c);
        for (std::size_t j = 0; j < n; ++j) {
            sink.put(base + RowId(j), values[j]);
            looks();
        }
    };
    copyInto(&instPairCol, second.own());
    copyInto(instTextCol, textOf.own());
    copyInto(instPositionCol, ownPosition);

    // A form's bytes are stored once per column and shared by the later rows.
    std::vector<RowId> stored1(nf, kNoRow), stored2(nf, kNoRow);
    auto putForm = [&](Column &c, std::vector<RowId> &stored, std::uint32_t f, RowId r) {
        if (stored[f] != kNoRow) {
            c.copyCell(stored[f], r);
        } else {
            putBytes(c, r, m_formUtf8[f]);
            stored[f] = r;
        }
    };
    Pace pace(*this);
    for (std::size_t k = 0; k < nf; ++k)
        for (std::size_t i = newBefore[k]; i < newBefore[k + 1]; ++i) {
            const RowId row = next + RowId(i);
            putForm(form1Col, stored1, formOf[k], row);
            putForm(form2Col, stored2, formOf[std::size_t(newSecond[i])], row);
            pace();
        }
    touchAll(ps);
    touchAll(pis);
}

void DIYCorpusBuilder::finish(const std::function<void()> &idle)
{
    auto between = [&idle] {
        if (idle)
            idle();
    };
    // Before the indexes are built; here, where the run can no longer be stopped, because the
    // trim may take a second and cannot be stopped. It runs aside, so that idle goes on.
    diyrunaside(m_pool.get(), releasefreedmemory, idle);
    DataSet &words = *m_tables.words;
    if (m_new) {
        noIndex(*m_tables.pairs);
        ensureIndex(*m_tables.sentences, "bysentid", "idcorpustexts;sentenceno");
        between();
        ensureIndex(*m_tables.instances, "bylexid", "lex_id;textid");
        between();
    } else {
        // The views take the new rows in place; those that use the counts written into rows
        // already there are built again.
        for (TableState &state : m_states) {
            TableStore &ts = *state.table->store();
            std::vector<int> edited;
            if (state.kind == DIYTable::Words || state.kind == DIYTable::Pairs)
                for (int f = 0; f < ts.fields.size(); ++f)
                    if (ts.fields[f].name == u"lex_freq" || ts.fields[f].name.startsWith(u"freq"))
                        edited.push_back(f);
            state.table->takeAppendedRows(state.views, RowId(state.physicalRows),
                                          ts.physicalRows() - state.physicalRows, edited);
            between();
        }
        // Added texts leave the pairs on the order the run searched them by.
        if (!onpairorder(*m_tables.pairs)) {
            m_tables.pairs->clearIndexDefs();
            ensureIndex(*m_tables.pairs, "lexpairs", "lex_form1;lex_form2");
        }
    }
    ensureIndex(words, "bylexform", "lex_form");
    between();
    m_tables.texts->setIndexFieldNames(QStringLiteral("idcorpustexts"));
    m_tables.counts->setIndexFieldNames(QStringLiteral("textid"));
    if (m_new) {
        reselect(*m_tables.pairInstances);
        refreshcursors();
    } else {
        for (DataSet *t : m_tables.all())
            t->setLogChanges(false);
    }
}

// Every other cursor on the corpus's rows (the lexicon's clone among them) sees the new rows.
void DIYCorpusBuilder::refreshcursors()
{
    const auto all = m_tables.all();
    for (DataSet *t : all) {
        const auto cursors = t->store()->cursors;
        for (DataSet *c : cursors)
            if (std::find(all.begin(), all.end(), c) == all.end() && c->isOpen())
                reselect(*c);
        t->setLogChanges(false);
    }
}

void DIYCorpusBuilder::restore()
{
    if (m_restored)
        return;
    m_restored = true;
    stopjobs();
    m_jobs.clear();
    m_tokenCount = m_snapshotTokenCount;
    for (TableState &s : m_states) {
        if (s.fresh) {
            repoint(s.fresh, s.store);
            continue;
        }
        // Added texts only appended rows and counted old ones further: cut the new rows off and
        // put the old counts back.
        TableStore &ts = *s.store;
        truncaterows(ts, s.physicalRows, s.naturalRows);
        if (!(ts.fields == s.fields)) {
            ts.fields = s.fields;
            repoint(s.store, s.store);
        }
    }
    if (!m_new) {
        if (Column *freq = findColumn(*m_tables.words->store(), "lex_freq"))
            for (const auto &[row, value] : m_wordUndo)
                freq->setValue(row, value);
        TableStore &ps = *m_tables.pairs->store();
        for (int k = 0; k < 8; ++k)
            if (Column *c = findColumn(ps, QStringLiteral("freq%1").arg(k + 1).toLatin1().constData()))
                for (const auto &[row, values] : m_pairUndo)
                    c->setValue(row, values[std::size_t(k)]);
    }
    m_wordUndo.clear();
    m_pairUndo.clear();
    setdiystandardindexes(m_tables, m_clone);
    reselect(*m_tables.pairInstances);
    refreshcursors();
}

int diyimportposition(qint64 text, qint64 texts, qint64 position, qint64 length)
{
    if (texts <= 0)
        return 0;
    text = std::clamp<qint64>(text, 0, texts);
    if (length <= 0 || text == texts) {
        position = 0;
        length = 1;
    }
    position = std::clamp<qint64>(position, 0, length);
    // (text + position / length) / texts * 50 in whole numbers, halves to the even neighbour.
    const qint64 num = (text * length + position) * 50, den = texts * length;
    qint64 q = num / den;
    const qint64 r = num % den;
    if (2 * r > den || (2 * r == den && q % 2 == 1))
        ++q;
    return int(q);
}

} // namespace kv::diy
