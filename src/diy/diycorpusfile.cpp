/*
 * Moves a DIY corpus between its tables and the one record of a wrapper data set, where each table
 * is a packet in a blob field beside the token count, greyouts and spoken mode. readdiycorpusfile
 * opens and vets the wrapper; then diyreplacecorpus, diyloadcomparecorpus or diymergecorpus load
 * the tables through loadtable and run checkdiycorpustables on them. A merge loads into scratch
 * tables and renumbers ids, so that the appended rows still refer to each other. These functions
 * can raise after tables have changed, so a caller that must be able to go back takes a
 * DIYCorpusSnapshot first.
 */
#include "diycorpusfile.h"

#include "diycorpuscheck.h"
#include "diytablerows.h"

#include "dataset/column.h"

#include <QHash>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kv::diy {

using kv::dataset::BytesColumn;
using kv::dataset::Column;
using kv::dataset::DataSet;
using kv::dataset::DataSetError;
using kv::dataset::FieldDef;
using kv::dataset::RowId;
using kv::dataset::TableStore;

namespace {

// The wrapper's fields that hold a whole table. checkfiletables uses them to tell an empty file
// from a partial one, and diycorpusfilebytes blanks them when it is done.
const char *const kTableFields[] = {"KvoLexicon",   "KvoWordInstances", "KvoTexts",        "KvoSubTotals",
                                    "KvoSentences", "KvoPairs",         "KvoPairInstances"};

QString name(const char *n)
{
    return QString::fromLatin1(n);
}

// Stores are exchanged and rows appended with no index in force. diyreplacecorpus and
// diymergecorpus do not set the indexes again, so that is left to their callers; the other
// operations end with setdiystandardindexes.
void noindex(DataSet &t)
{
    t.clearIndexDefs();
    t.setIndexFieldNames(QString());
}

// Raises instead of returning null, so the copying loops can work with plain references. A
// reference belongs to the store the table has now and must not be used once the table is closed
// or given another one.
Column &needcolumn(DataSet &t, const char *field)
{
    if (Column *c = findcolumn(*t.store(), field))
        return *c;
    throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(t.name(), QLatin1String(field)));
}

// A text cell's bytes; `keep` holds a converted value when the column is not 8-bit text.
std::string_view textbytes(const Column &c, RowId r, std::deque<QByteArray> &keep)
{
    // Null and the empty string give the same empty view, so as keys they count as one form.
    if (c.isNull(r))
        return {};
    if (kv::dataset::isBytesType(c.type())) {
        // Nothing is copied: the view points into the column's own bytes. This is why the merge
        // appends to the form columns only after its look-ups.
        const QByteArrayView v = static_cast<const BytesColumn &>(c).get(r);
        return {v.data(), std::size_t(v.size())};
    }
    // The view points into the element just added, so `keep` has to outlive it. A deque leaves its
    // earlier elements in place as it grows.
    keep.push_back(c.value(r).toString().toUtf8());
    return {keep.back().constData(), std::size_t(keep.back().size())};
}

void addinteger(Column &c, RowId r, qint64 amount)
{
    c.setInteger(r, cellinteger(c, r) + amount);
}

// An integer cell shifted by an offset; a null stays null.
void putshifted(Column &to, RowId r, const Column &from, RowId f, qint64 offset)
{
    if (!from.isNull(f))
        to.setInteger(r, cellinteger(from, f) + offset);
}

// Appends a row to `to` for each row of `from` in `order`: the shifted fields with their offset
// added, the copied fields as they are.
void appendcopies(DataSet &from, DataSet &to, const std::vector<RowId> &order,
                  std::initializer_list<std::pair<const char *, qint64>> shifted,
                  std::initializer_list<const char *> copied)
{
    // The new rows are taken as consecutive from base: with base 40 and three rows they are 40, 41
    // and 42, filled in the sequence of `order`. An id of 2 with an offset of 5 arrives as 7.
    const RowId base = appendrows(to, order.size());
    for (const auto &[field, offset] : shifted) {
        const Column &src = needcolumn(from, field);
        Column &dst = needcolumn(to, field);
        for (std::size_t i = 0; i < order.size(); ++i)
            putshifted(dst, RowId(base + i), src, order[i], offset);
    }
    for (const char *field : copied) {
        const Column &src = needcolumn(from, field);
        Column &dst = needcolumn(to, field);
        for (std::size_t i = 0; i < order.size(); ++i)
            dst.copyCellFrom(src, order[i], RowId(base + i));
    }
}

std::vector<RowId> naturalrows(DataSet &t)
{
    // A copy of the row list, so a loop over it is not disturbed when rows are added to a table.
    const TableStore &s = *t.store();
    return std::vector<RowId>(s.natural.begin(), s.natural.end());
}

QStringList greyoutlines(const QString &text)
{
    QString t = text;
    // The two-character breaks go first, or each would turn into two line ends. One closing break
    // is dropped as the end of the last line, so "a\r\nb\r\n" gives the two entries a and b.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (t.endsWith(u'\n'))
        t.chop(1);
    // Splitting an empty string would give one empty entry instead of an empty list.
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// The rows of `rows` grouped by their key's place in `places` (rows whose key has none are left
// out), each group keeping its rows' order.
std::vector<RowId> grouped(const std::vector<RowId> &rows, const Column &key, const QHash<qint64, qint32> &places,
                           std::size_t groups)
{
    // A counting sort, which keeps equal keys in order. Say key 7 has place 0, key 9 has place 1,
    // and the rows have the keys 9, 7, 9. The counts, stored one slot up, are 0, 1, 2 and add up
    // to the starts 0, 1, 3. The rows then land at 1, 0 and 2, giving 7, 9, 9 with the two nines
    // in their first order.
    std::vector<qint32> place(rows.size(), -1);
    std::vector<std::size_t> start(groups + 1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto it = places.constFind(cellinteger(key, rows[i]));
        // A null key still reads as some integer, which might have a place, so it is ruled out
        // separately.
        if (it != places.cend() && !key.isNull(rows[i])) {
            place[i] = it.value();
            ++start[std::size_t(it.value()) + 1];
        }
    }
    for (std::size_t g = 0; g < groups; ++g)
        start[g + 1] += start[g];
    std::vector<RowId> out(start[groups]);
    // start[g] is now the next free slot of group g and moves on with each row, so afterwards it
    // no longer marks where the group begins.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (place[i] >= 0)
            out[start[std::size_t(place[i])]++] = rows[i];
    return out;
}

struct PairKey {
    // Views only: the columns, or the converted values kept beside them, must outlive the key.
    std::string_view first, second;
    bool operator==(const PairKey &) const = default;
};

struct PairKeyHash {
    std::size_t operator()(const PairKey &k) const
    {
        const std::hash<std::string_view> h;
        // Multiplying one side makes the order count, so the pair (a, b) does not hash like (b, a)
        // as a matter of course.
        return h(k.first) * 1000003u ^ h(k.second);
    }
};

// Closes the scratch tables however the merge ends.
struct ScratchClose {
    // Held by reference, so the table set has to outlive the guard.
    const DIYCorpusTables &scratch;
    ~ScratchClose()
    {
        for (DataSet *t : scratch.all())
            if (t) {
                noindex(*t);
                t->close();
            }
    }
};

// An open table keeps the fields it has, which may differ from the standard layout; a closed one
// gets the standard layout.
QList<FieldDef> layoutof(DataSet &t, DIYTable kind)
{
    return t.isOpen() ? std::as_const(t).fieldDefs() : diytablelayout(kind);
}

// The tables a file that holds a corpus cannot be read without, each with the fields its rows are
// found and ordered by. The pair tables may be left out, and the word instances are brought to
// the current layout as they load.
struct NeededTable {
    const char *blob;
    // Places not filled in are null, and checkfields skips them.
    std::array<const char *, 3> fields;
};
const NeededTable kNeededTables[] = {
    {"KvoTexts", {"idcorpustexts"}},
    {"KvoSentences", {"idcorpustexts", "sentenceno"}},
    {"KvoLexicon", {"lex_id", "lex_form", "lex_freq"}},
    {"KvoWordInstances", {}},
    {"KvoSubTotals", {"textid"}},
};

bool holdstable(DataSet &wrapper, const char *blob)
{
    const Column &c = needcolumn(wrapper, blob);
    // The wrapper is read at its current row. With no row the answer is no for each table, which
    // checkfiletables takes for an empty corpus.
    const RowId r = wrapper.currentRowId();
    std::deque<QByteArray> keep;
    return r != DataSet::kNoRow && !textbytes(c, r, keep).empty();
}

// A file holds a whole corpus or none: one without its texts (or any other needed table) would
// open as a corpus whose words are in no text.
void checkfiletables(DataSet &wrapper)
{
    bool any = false;
    for (const char *f : kTableFields)
        any = any || holdstable(wrapper, f);
    // A file with no table at all passes, and its tables are then created empty. One that holds
    // nothing but KvoPairs goes on to the loop and fails at KvoTexts.
    if (!any)
        return;
    for (const NeededTable &t : kNeededTables)
        if (!holdstable(wrapper, t.blob))
            throw DIYCorpusFileInvalid(std::string("the corpus file has no table ") + t.blob);
}

// A table just read from the file has the fields the corpus's readers find its rows by.
void checkfields(DataSet &table, const char *blob)
{
    // A blob with no entry in the list, such as KvoPairs, passes here and has its fields tested
    // later by checkdiycorpustables.
    for (const NeededTable &t : kNeededTables) {
        if (std::string_view(t.blob) != blob)
            continue;
        for (const char *f : t.fields)
            if (f && !findcolumn(*table.store(), f))
                throw DIYCorpusFileInvalid(std::string(blob) + ": Field '" + f + "' not found");
    }
}

// A table of the file into the target, checked.
void loadtable(DataSet &wrapper, const char *blob, DataSet &target, const QList<FieldDef> *layout,
               const QList<FieldDef> &emptyLayout, const DIYLoadProgress &progress)
{
    loaddiydataset(wrapper, name(blob), target, layout, emptyLayout, progress);
    checkfields(target, blob);
}

} // namespace

// readdiycorpusfile demands these names of a file, so adding one here also turns away files that
// lack it.
QStringList diycorpusfilefields()
{
    return {QStringLiteral("KvoVersion"),    QStringLiteral("KvoLexicon"),   QStringLiteral("KvoWordInstances"),
            QStringLiteral("KvoTokenCount"), QStringLiteral("KvoTexts"),     QStringLiteral("KvoSubTotals"),
            QStringLiteral("KvoSentences"),  QStringLiteral("KvoPairs"),     QStringLiteral("KvoPairInstances"),
            QStringLiteral("Kvogreyouts"),   QStringLiteral("KvoSpokenMode")};
}

QByteArray diycorpusfilebytes(DataSet &wrapper, const QByteArray &emptyRecord, const DIYCorpusTables &tables,
                              const DIYCorpusValues &values)
{
    // Empties and closes the wrapper on each way out, whether the bytes were made or an exception
    // is passing through.
    struct Release {
        DataSet &wrapper;
        ~Release()
        {
            // The packets do not stay in memory twice.
            try {
                if (wrapper.isOpen()) {
                    // A failure between append and post leaves a record unfinished, which has to
                    // go before the posted rows can be walked.
                    dropUnfinishedRecord(wrapper);
                    while (!wrapper.isEmpty()) {
                        wrapper.first();
                        wrapper.edit();
                        for (const char *f : kTableFields)
                            wrapper.fieldByName(name(f)).setBytes({});
                        wrapper.post();
                        wrapper.deleteRecord();
                    }
                }
            } catch (const DataSetError &) {
            }
            // Reached even when the emptying failed. The handler above swallows the error because
            // an exception leaving a destructor ends the program.
            wrapper.close();
        }
    } release{wrapper};
    // The wrapper's fields come from emptyRecord, as none are defined here.
    wrapper.setData(emptyRecord);
    wrapper.setLogChanges(false);
    wrapper.append();
    wrapper.fieldByName(QStringLiteral("KvoVersion")).setString(QStringLiteral("3.30"));
    const std::pair<const char *, DataSet *> blobs[] = {{"KvoLexicon", tables.words},
                                                        {"KvoWordInstances", tables.instances},
                                                        {"KvoTexts", tables.texts},
                                                        {"KvoSubTotals", tables.counts},
                                                        {"KvoSentences", tables.sentences},
                                                        {"KvoPairs", tables.pairs},
                                                        {"KvoPairInstances", tables.pairInstances}};
    for (const auto &[field, table] : blobs) {
        // Comparing with a string_view compares the characters; two bare char pointers would
        // compare addresses.
        if (field == std::string_view("KvoTexts"))
            wrapper.fieldByName(QStringLiteral("KvoTokenCount")).setInteger(values.tokenCount);
        // A table that is null or closed leaves its field unset, which holdstable later reads as a
        // missing table.
        if (table && table->isOpen())
            wrapper.fieldByName(name(field)).setBytes(table->data());
    }
    // greyoutlines splits this text again on reading.
    wrapper.fieldByName(QStringLiteral("Kvogreyouts")).setString(values.greyouts.join(QLatin1String("\r\n")));
    wrapper.fieldByName(QStringLiteral("KvoSpokenMode")).setInteger(values.spokenMode);
    wrapper.post();
    wrapper.mergeChangeLog();
    // The result is built before `release` is destroyed, so the bytes are complete when the
    // wrapper is emptied.
    return wrapper.data();
}

// On success the wrapper stays open for the loaders. On failure it is closed, and a DataSetError
// is turned into DIYCorpusFileInvalid so that callers meet one type for a bad file.
void readdiycorpusfile(DataSet &wrapper, const QByteArray &bytes)
{
    try {
        wrapper.setData(bytes);
        if (!wrapper.isOpen())
            throw DIYCorpusFileInvalid("the file is empty");
        wrapper.setLogChanges(false);
        wrapper.checkFieldNames(diycorpusfilefields().join(u';'));
    } catch (const DataSetError &e) {
        wrapper.close();
        // An exception thrown in one handler is not caught by the next handler of the same try, so
        // each of them closes the wrapper itself.
        throw DIYCorpusFileInvalid(e.what());
    } catch (const DIYCorpusFileInvalid &) {
        wrapper.close();
        throw;
    }
}

// Ends in one of four ways: an empty blob creates an empty table, a null layout takes the packet
// as it is, a packet with all the layout's fields hands over its store, and another packet is
// converted row by row. The target has no index afterwards.
void loaddiydataset(DataSet &wrapper, const QString &field, DataSet &target, const QList<FieldDef> *layout,
                    const QList<FieldDef> &emptyLayout, const DIYLoadProgress &progress)
{
    if (wrapper.isEmpty())
        throw DataSetError(QStringLiteral("The corpus file holds no record"));
    const QByteArray blob = wrapper.fieldByName(field).asBytes();
    // Taken before the target is closed, so an empty blob leaves an open table with the fields it
    // had; emptyLayout serves a target that was closed.
    const QList<FieldDef> current = target.isOpen() ? std::as_const(target).fieldDefs() : emptyLayout;
    kv::dataset::ControlsDisabled off(target);
    noindex(target);
    if (blob.isEmpty()) {
        target.close();
        target.fieldDefs() = current;
        target.createDataSet();
        target.setLogChanges(false);
        return;
    }
    if (!layout) {
        target.setData(blob);
        target.setLogChanges(false);
        return;
    }
    DataSet loaded;
    loaded.setData(blob);
    bool complete = true;
    // Names alone decide: a field of another type still counts as present, and extra fields in the
    // file do no harm. checkdiycorpustables looks at the types once the tables are loaded.
    for (const FieldDef &d : *layout)
        complete = complete && loaded.findField(d.name).isValid();
    if (complete) {
        // The target takes over the loaded store, so no row is copied, and closing `loaded` leaves
        // the store to the target.
        target.openStore(loaded.sharedStore());
        loaded.close();
        target.setLogChanges(false);
        return;
    }
    if (progress.converting)
        progress.converting();
    const QList<FieldDef> to = *layout;
    target.close();
    target.fieldDefs() = to;
    target.createDataSet();
    target.setLogChanges(false);
    const std::vector<RowId> rows = naturalrows(loaded);
    const RowId base = appendrows(target, rows.size());
    TableStore &from = *loaded.store();
    TableStore &into = *target.store();
    // A field is carried over when its position, name and type all agree. If the layout has one
    // field more at its end than the file, the earlier ones are copied and the last keeps what
    // appendrows gave it. A field inserted in the middle would shift the later ones out of line,
    // and they would not be copied.
    for (int i = 0; i < to.size() && i < from.fields.size(); ++i) {
        if (to[i].name.compare(from.fields[i].name, Qt::CaseInsensitive) != 0 || to[i].type != from.fields[i].type)
            continue;
        const Column &src = *from.columns[std::size_t(i)];
        Column &dst = *into.columns[std::size_t(i)];
        for (std::size_t k = 0; k < rows.size(); ++k)
            dst.copyCellFrom(src, rows[k], RowId(base + k));
    }
    // The cells were written straight into the columns, not through edit and post, so the columns
    // are touched once at the end.
    touchallcolumns(into);
    target.first();
}

// With packets set, each open table is kept as serialised bytes, apart from the table itself;
// otherwise its shared store is held, which saves building the bytes. All table pointers must be
// set, as they are used without a test.
DIYCorpusSnapshot::DIYCorpusSnapshot(const DIYCorpusTables &tables, const DIYCorpusValues &values, bool packets)
    : m_values(values)
{
    for (DataSet *t : tables.all()) {
        // The three lists run in step with tables.all(), so each branch adds to both stores and
        // packets, if only an empty entry, and restore can use one index for all.
        m_open.push_back(t->isOpen());
        if (!t->isOpen()) {
            m_stores.push_back(nullptr);
            m_packets.push_back({});
        } else if (packets) {
            m_stores.push_back(nullptr);
            m_packets.push_back(t->data());
        } else {
            m_stores.push_back(t->sharedStore());
            m_packets.push_back({});
        }
    }
}

void DIYCorpusSnapshot::restore(const DIYCorpusTables &tables, DIYCorpusValues &values, DataSet *wordsClone) const
{
    values = m_values;
    // The tables must come in the order they had when the snapshot was taken, since entries are
    // matched by position.
    const auto all = tables.all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        DataSet &t = *all[i];
        // An edit still in progress belongs to the contents about to be replaced, so it is dropped
        // before the store changes.
        kv::dataset::dropUnfinishedRecord(t);
        noindex(t);
        if (!m_open[i])
            t.close();
        else if (m_stores[i])
            t.openStore(m_stores[i]);
        else
            t.setData(m_packets[i]);
        if (t.isOpen())
            t.setLogChanges(false);
    }
    setdiystandardindexes(tables, wordsClone);
}

// Loads straight into the corpus tables, so an exception can leave some of them replaced, while
// `values` is assigned as the last step and keeps its old contents until then.
void diyreplacecorpus(DataSet &wrapper, const DIYCorpusTables &t, DIYCorpusValues &values,
                      const DIYLoadProgress &progress)
{
    checkfiletables(wrapper);
    // Starts as a copy, so whatever is not read from the file keeps its present value.
    DIYCorpusValues read = values;
    read.greyouts = greyoutlines(wrapper.fieldByName(QStringLiteral("Kvogreyouts")).asString());
    read.spokenMode = quint8(wrapper.fieldByName(QStringLiteral("KvoSpokenMode")).asInteger());
    loadtable(wrapper, "KvoLexicon", *t.words, nullptr, layoutof(*t.words, DIYTable::Words), progress);
    progress.at(2);
    // Taken before loading, because it is both the layout the file's instances are brought to and
    // the one used when the file has none.
    const QList<FieldDef> instanceLayout = layoutof(*t.instances, DIYTable::WordInstances);
    loadtable(wrapper, "KvoWordInstances", *t.instances, &instanceLayout, instanceLayout, progress);
    progress.at(3);
    read.tokenCount = wrapper.fieldByName(QStringLiteral("KvoTokenCount")).asInteger();
    loadtable(wrapper, "KvoTexts", *t.texts, nullptr, layoutof(*t.texts, DIYTable::Texts), progress);
    progress.at(4);
    loadtable(wrapper, "KvoSubTotals", *t.counts, nullptr, layoutof(*t.counts, DIYTable::SubTotalCounts), progress);
    progress.at(5);
    loadtable(wrapper, "KvoSentences", *t.sentences, nullptr, layoutof(*t.sentences, DIYTable::Sentences), progress);
    progress.at(6);
    loadtable(wrapper, "KvoPairs", *t.pairs, nullptr, layoutof(*t.pairs, DIYTable::Pairs), progress);
    progress.at(7);
    loadtable(wrapper, "KvoPairInstances", *t.pairInstances, nullptr,
              layoutof(*t.pairInstances, DIYTable::PairInstances), progress);
    // Runs once all tables are in, because it follows ids from one table to another.
    checkdiycorpustables(t, read.tokenCount);
    progress.at(8);
    values = read;
}

// Unlike diyreplacecorpus this writes to `values` as it reads, so after an exception they may be
// partly the file's. It also sets the indexes itself once the check has passed.
void diyloadcomparecorpus(DataSet &wrapper, const DIYCorpusTables &c, DIYCorpusValues &values,
                          const QList<FieldDef> &instanceLayout, const DIYLoadProgress &progress)
{
    checkfiletables(wrapper);
    values.greyouts = greyoutlines(wrapper.fieldByName(QStringLiteral("Kvogreyouts")).asString());
    values.spokenMode = quint8(wrapper.fieldByName(QStringLiteral("KvoSpokenMode")).asInteger());
    loadtable(wrapper, "KvoLexicon", *c.words, nullptr, diytablelayout(DIYTable::Words), progress);
    progress.at(2);
    loadtable(wrapper, "KvoWordInstances", *c.instances, &instanceLayout, instanceLayout, progress);
    progress.at(3);
    values.tokenCount = wrapper.fieldByName(QStringLiteral("KvoTokenCount")).asInteger();
    loadtable(wrapper, "KvoTexts", *c.texts, nullptr, diytablelayout(DIYTable::Texts), progress);
    progress.at(4);
    loadtable(wrapper, "KvoSubTotals", *c.counts, nullptr, diytablelayout(DIYTable::SubTotalCounts), progress);
    loadtable(wrapper, "KvoSentences", *c.sentences, nullptr, diytablelayout(DIYTable::Sentences), progress);
    progress.at(5);
    loadtable(wrapper, "KvoPairs", *c.pairs, nullptr, diytablelayout(DIYTable::Pairs), progress);
    progress.at(8);
    loadtable(wrapper, "KvoPairInstances", *c.pairInstances, nullptr, diytablelayout(DIYTable::PairInstances),
              progress);
    checkdiycorpustables(c, values.tokenCount);
    setdiystandardindexes(c, nullptr);
}

// `t` is the corpus that grows and `s` the scratch set the file is read into. Ids are renumbered
// table by table, and each offset or id map must be ready before the rows that refer to it are
// copied.
void diymergecorpus(DataSet &wrapper, const DIYCorpusTables &t, const DIYCorpusTables &s, DIYCorpusValues &values,
                    const DIYLoadProgress &progress)
{
    checkfiletables(wrapper);
    ScratchClose closeScratch{s};
    for (DataSet *table : t.all())
        noindex(*table);
    // Read before sentences are appended, because instances and sentences must move by the same
    // amount.
    const qint32 sentenceOffset = largestvalue(*t.sentences, "sentenceno");

    // The file's tables are read whole and checked before any of its rows joins the corpus.
    const QList<FieldDef> instanceLayout = layoutof(*t.instances, DIYTable::WordInstances);
    loadtable(wrapper, "KvoTexts", *s.texts, nullptr, diytablelayout(DIYTable::Texts), progress);
    loadtable(wrapper, "KvoLexicon", *s.words, nullptr, diytablelayout(DIYTable::Words), progress);
    progress.at(2);
    loadtable(wrapper, "KvoWordInstances", *s.instances, &instanceLayout, instanceLayout, progress);
    progress.at(3);
    loadtable(wrapper, "KvoSubTotals", *s.counts, nullptr, diytablelayout(DIYTable::SubTotalCounts), progress);
    loadtable(wrapper, "KvoSentences", *s.sentences, nullptr, diytablelayout(DIYTable::Sentences), progress);
    loadtable(wrapper, "KvoPairs", *s.pairs, nullptr, diytablelayout(DIYTable::Pairs), progress);
    loadtable(wrapper, "KvoPairInstances", *s.pairInstances, nullptr, diytablelayout(DIYTable::PairInstances),
              progress);
    const qint64 fileTokens = wrapper.fieldByName(QStringLiteral("KvoTokenCount")).asInteger();
    // Up to here the corpus has lost its indexes but gained no row, so a bad file is refused
    // before the data changes.
    checkdiycorpustables(s, fileTokens);
    progress.at(4);

    // Texts: numbered after the current ones.
    const qint32 textOffset = largestvalue(*t.texts, "idcorpustexts");
    appendcopies(*s.texts, *t.texts, naturalrows(*s.texts), {{"idcorpustexts", textOffset}},
                 {"filename", "corpustext", "textcategory"});
    s.texts->close();

    // Forms: one already present counts further, a new one takes the next id.
    qint32 largestLex = largestvalue(*t.words, "lex_id");
    // Added in 64 bits so that the sum cannot wrap before it is compared with the 32-bit limit at
    // the end.
    const qint64 tokens = qint64(values.tokenCount) + fileTokens;

    // The maps below hold views into these converted values, so `keep` lives as long as they do.
    std::deque<QByteArray> keep;
    Column &curForm = needcolumn(*t.words, "lex_form"), &curId = needcolumn(*t.words, "lex_id"),
           &curFreq = needcolumn(*t.words, "lex_freq");
    std::unordered_map<std::string_view, RowId> forms;
    // emplace keeps the first row when a form occurs twice in the lexicon, so further counts go to
    // that row.
    for (RowId r : t.words->store()->natural)
        forms.emplace(textbytes(curForm, r, keep), r);

    struct NewForm {
        qint32 id;
        RowId fileRow;
    };
    std::vector<NewForm> newForms;
    std::unordered_map<std::string_view, qint32> newFormIds;
    const Column &fileForm = needcolumn(*s.words, "lex_form"), &fileId = needcolumn(*s.words, "lex_id"),
                 &fileFreq = needcolumn(*s.words, "lex_freq");
    const std::vector<RowId> fileWords = naturalrows(*s.words);
    QHash<qint64, qint32> wordPlace; // old lex_id -> its place among the file's forms
    std::vector<qint32> newIdAt(fileWords.size());
    // Say the corpus has "the" with id 4 and frequency 10, its largest id is 50, and the file has
    // "the" as id 1 with frequency 3 and "cat" as id 2. Then "the" rises to 13 and keeps id 4, and
    // "cat" gets 51. newIdAt becomes 4, 51, and wordPlace maps 1 to 0 and 2 to 1.
    for (std::size_t i = 0; i < fileWords.size(); ++i) {
        const RowId r = fileWords[i];
        const std::string_view form = textbytes(fileForm, r, keep);
        qint32 id;
        if (const auto found = forms.find(form); found != forms.end()) {
            addinteger(curFreq, found->second, cellinteger(fileFreq, r));
            id = qint32(cellinteger(curId, found->second));
        } else if (const auto again = newFormIds.find(form); again != newFormIds.end()) {
            id = again->second;
        } else {
            // Tested before the increment, since a signed overflow is undefined behaviour.
            if (largestLex == std::numeric_limits<qint32>::max())
                throw DataSetError(QStringLiteral("No form id is left for the DIY corpus"));
            id = ++largestLex;
            newForms.push_back({id, r});
            newFormIds.emplace(form, id);
        }
        newIdAt[i] = id;
        wordPlace.insert(cellinteger(fileId, r), qint32(i));
    }
    {
        const Column &instLex = needcolumn(*s.instances, "lex_id");
        // Instances are appended in runs, one for each form, in the order of the file's lexicon;
        // within a run they keep the file's order.
        const std::vector<RowId> order = grouped(naturalrows(*s.instances), instLex, wordPlace, fileWords.size());
        const RowId base = appendrows(*t.instances, order.size());
        Column &lex = needcolumn(*t.instances, "lex_id");
        // value() finds an entry for each row here, because grouped left out those without a
        // place. In the example above, old id 2 gives place 1 and so the new id 51.
        for (std::size_t k = 0; k < order.size(); ++k)
            lex.setInteger(RowId(base + k), newIdAt[std::size_t(wordPlace.value(cellinteger(instLex, order[k])))]);
        for (const auto &[field, offset] : {std::pair{"textid", textOffset}, std::pair{"sentenceid", sentenceOffset}}) {
            const Column &src = needcolumn(*s.instances, field);
            Column &dst = needcolumn(*t.instances, field);
            for (std::size_t k = 0; k < order.size(); ++k)
                putshifted(dst, RowId(base + k), src, order[k], offset);
        }
        for (const char *field :
             {"word_number", "wordid", "word_start", "word_end", "kwic_start", "kwic_end", "word_number_in_text"}) {
            const Column &src = needcolumn(*s.instances, field);
            Column &dst = needcolumn(*t.instances, field);
            for (std::size_t k = 0; k < order.size(); ++k)
                dst.copyCellFrom(src, order[k], RowId(base + k));
        }
    }

    // Per-text counts: copied by position as far as both layouts go.
    progress.at(5);
    {
        const std::vector<RowId> rows = naturalrows(*s.counts);
        // The shorter layout sets the limit: with 6 fields in the file and 5 in the corpus,
        // columns 1 to 4 are copied and the file's last one is left out.
        const int n = std::min(s.counts->fieldCount(), t.counts->fieldCount());
        const RowId base = appendrows(*t.counts, rows.size());
        TableStore &from = *s.counts->store(), &into = *t.counts->store();
        const Column &srcId = needcolumn(*s.counts, "textid");
        Column &dstId = needcolumn(*t.counts, "textid");
        for (std::size_t k = 0; k < rows.size(); ++k) {
            putshifted(dstId, RowId(base + k), srcId, rows[k], textOffset);
            // Starts at 1 because column 0 is taken to be textid, already written with its offset.
            // An offset of 0 makes putshifted a plain integer copy that keeps nulls.
            for (int f = 1; f < n; ++f)
                putshifted(*into.columns[std::size_t(f)], RowId(base + k), *from.columns[std::size_t(f)], rows[k], 0);
        }
    }
    s.counts->close();

    progress.at(6);
    // With a sentence offset of 120, the file's sentence 3 becomes 123, and so did the sentenceid
    // of its instances above.
    appendcopies(*s.sentences, *t.sentences, naturalrows(*s.sentences),
                 {{"idcorpustexts", textOffset}, {"sentenceno", sentenceOffset}},
                 {"paragraphno", "cb_string", "paragraphfeature"});
    s.sentences->close();

    // Pairs: a pair already present counts further, a new one takes the next id.
    progress.at(7);
    qint32 largestPair = largestvalue(*t.pairs, "pair_id");
    std::array<Column *, 8> curFreqs{}, fileFreqs{};
    for (int k = 0; k < 8; ++k) {
        // Index 0 holds freq1 and index 7 holds freq8.
        const QByteArray f = QByteArray("freq") + QByteArray::number(k + 1);
        curFreqs[std::size_t(k)] = &needcolumn(*t.pairs, f.constData());
        fileFreqs[std::size_t(k)] = &needcolumn(*s.pairs, f.constData());
    }
    const Column &curForm1 = needcolumn(*t.pairs, "lex_form1"), &curForm2 = needcolumn(*t.pairs, "lex_form2"),
                 &curPairId = needcolumn(*t.pairs, "pair_id");
    std::unordered_map<PairKey, RowId, PairKeyHash> pairs;
    pairs.reserve(t.pairs->store()->natural.size());
    // The key is the ordered pair of forms, so the same two forms the other way round are another
    // pair.
    for (RowId r : t.pairs->store()->natural)
        pairs.emplace(PairKey{textbytes(curForm1, r, keep), textbytes(curForm2, r, keep)}, r);
    const Column &fileForm1 = needcolumn(*s.pairs, "lex_form1"), &fileForm2 = needcolumn(*s.pairs, "lex_form2"),
                 &filePairId = needcolumn(*s.pairs, "pair_id");
    const std::vector<RowId> filePairs = naturalrows(*s.pairs);
    std::vector<qint32> newPairIdAt(filePairs.size());
    std::vector<std::pair<qint32, RowId>> newPairs; // new id, file row
    QHash<qint64, qint32> pairPlace;
    for (std::size_t i = 0; i < filePairs.size(); ++i) {
        const RowId r = filePairs[i];
        const PairKey key{textbytes(fileForm1, r, keep), textbytes(fileForm2, r, keep)};
        // Pairs are matched by their forms, as the ids in the file mean nothing in this corpus. A
        // match adds the eight frequencies to the existing row, and the file's instances then go
        // under that row's id.
        if (const auto found = pairs.find(key); found != pairs.end()) {
            for (std::size_t k = 0; k < 8; ++k)
                addinteger(*curFreqs[k], found->second, cellinteger(*fileFreqs[k], r));
            newPairIdAt[i] = qint32(cellinteger(curPairId, found->second));
        } else {
            if (largestPair == std::numeric_limits<qint32>::max())
                throw DataSetError(QStringLiteral("No pair id is left for the DIY corpus"));
            newPairIdAt[i] = ++largestPair;
            newPairs.emplace_back(largestPair, r);
        }
        pairPlace.insert(cellinteger(filePairId, r), qint32(i));
    }
    {
        const Column &instPair = needcolumn(*s.pairInstances, "pair_id");
        // Same method as for the word instances: group by the pair's place in the file, then write
        // the id the pair has in the merged corpus.
        const std::vector<RowId> order = grouped(naturalrows(*s.pairInstances), instPair, pairPlace, filePairs.size());
        const RowId base = appendrows(*t.pairInstances, order.size());
        Column &pid = needcolumn(*t.pairInstances, "pair_id");
        for (std::size_t k = 0; k < order.size(); ++k)
            pid.setInteger(RowId(base + k), newPairIdAt[std::size_t(pairPlace.value(cellinteger(instPair, order[k])))]);
        const Column &srcText = needcolumn(*s.pairInstances, "textid");
        Column &dstText = needcolumn(*t.pairInstances, "textid");
        const Column &srcPos = needcolumn(*s.pairInstances, "col_position");
        Column &dstPos = needcolumn(*t.pairInstances, "col_position");
        for (std::size_t k = 0; k < order.size(); ++k) {
            putshifted(dstText, RowId(base + k), srcText, order[k], textOffset);
            dstPos.copyCellFrom(srcPos, order[k], RowId(base + k));
        }
    }
    progress.at(8);

    // The new pairs, with their forms' ids (0 when a form is not in the lexicon).
    {
        // Looks a form up by its text, first among the forms already in the corpus, then among
        // those given an id above, so it depends on the lexicon loop having run.
        auto idof = [&](std::string_view f) -> qint32 {
            if (const auto it = forms.find(f); it != forms.end())
                return qint32(cellinteger(curId, it->second));
            const auto it = newFormIds.find(f);
            return it == newFormIds.end() ? 0 : it->second;
        };
        // The `pairs` map is not read from here on: its views point into the form columns that
        // grow now.
        const RowId base = appendrows(*t.pairs, newPairs.size());
        Column &id1 = needcolumn(*t.pairs, "lex_id1"), &id2 = needcolumn(*t.pairs, "lex_id2");
        Column &f1 = needcolumn(*t.pairs, "lex_form1"), &f2 = needcolumn(*t.pairs, "lex_form2");
        Column &pid = needcolumn(*t.pairs, "pair_id");
        for (std::size_t k = 0; k < newPairs.size(); ++k) {
            const RowId to = RowId(base + k), from = newPairs[k].second;
            id1.setInteger(to, idof(textbytes(fileForm1, from, keep)));
            id2.setInteger(to, idof(textbytes(fileForm2, from, keep)));
            f1.copyCellFrom(fileForm1, from, to);
            f2.copyCellFrom(fileForm2, from, to);
            pid.setInteger(to, newPairs[k].first);
            for (std::size_t f = 0; f < 8; ++f)
                curFreqs[f]->copyCellFrom(*fileFreqs[f], from, to);
        }
    }
    // The new forms go in last: the look-ups above read the lexicon's forms in place.
    {
        const RowId base = appendrows(*t.words, newForms.size());
        Column &form = needcolumn(*t.words, "lex_form"), &cls = needcolumn(*t.words, "lex_class");
        const Column &fileClass = needcolumn(*s.words, "lex_class");
        for (std::size_t k = 0; k < newForms.size(); ++k) {
            const RowId to = RowId(base + k), from = newForms[k].fileRow;
            // The id was handed out in the lexicon loop and is already used by the appended
            // instances and pairs, so it is written as it stands, not counted anew.
            curId.setInteger(to, newForms[k].id);
            form.copyCellFrom(fileForm, from, to);
            curFreq.copyCellFrom(fileFreq, from, to);
            cls.copyCellFrom(fileClass, from, to);
        }
    }
    // By now the rows have joined the tables. An exception here leaves `values` as it was but not
    // the tables, so going back takes a snapshot made before the call.
    if (tokens > std::numeric_limits<qint32>::max())
        throw DataSetError(QStringLiteral("The merged DIY corpus would have too many tokens"));
    values.tokenCount = qint32(tokens);
    for (DataSet *table : t.all())
        touchallcolumns(*table->store());
}

// Swaps the two corpora by handing over their stores, so no row is copied. If just one exists it
// moves to the other side.
void diyexchangecorpora(const DIYCorpusTables &diy, const DIYCorpusTables &compare, bool diyexists, bool compareexists,
                        DataSet *wordsClone, const DIYLoadProgress &progress)
{
    if (!diyexists && !compareexists)
        return;
    // The order the tables are handed over in: lexicon, word instances, texts, counts,
    // sentences, pairs, pair instances.
    const std::array<DataSet *, 7> from{diy.words,     diy.instances, diy.texts,        diy.counts,
                                        diy.sentences, diy.pairs,     diy.pairInstances},
        to{compare.words,     compare.instances, compare.texts,        compare.counts,
           compare.sentences, compare.pairs,     compare.pairInstances};
    for (std::size_t i = 0; i < from.size(); ++i) {
        DataSet &a = *from[i], &b = *to[i];
        kv::dataset::dropUnfinishedRecord(a);
        kv::dataset::dropUnfinishedRecord(b);
        noindex(a);
        noindex(b);
        if (diyexists && compareexists) {
            // Both stores are held before either table is reopened, so neither is released halfway
            // through the swap.
            const auto sa = a.sharedStore(), sb = b.sharedStore();
            a.openStore(sb);
            b.openStore(sa);
        } else if (diyexists) {
            // The fields are noted before closing, so that the DIY table can be created again,
            // empty but with the same layout.
            const QList<FieldDef> layout = std::as_const(a).fieldDefs();
            b.openStore(a.sharedStore());
            a.close();
            a.fieldDefs() = layout;
            a.createDataSet();
        } else {
            // The DIY side takes the store, and the compare table is left closed instead of being
            // created empty.
            a.openStore(b.sharedStore());
            b.close();
        }
        // The last table reports no step, so the steps run from 1 to 6.
        if (i < 6)
            progress.at(int(i) + 1);
    }
    // Set once all tables have changed hands, since the loop removed the indexes on both sides.
    // The words clone belongs to the DIY lexicon; the compare side passes none.
    setdiystandardindexes(diy, wordsClone);
    setdiystandardindexes(compare, nullptr);
}

} // namespace kv::diy
