// The table engine against SQLite in memory: packet save and load, a three-field index with
// a descending field, a filter pass, a cloned cursor, key search, and the memory a table holds;
// a text filter against an integer filter, and the memory of small concordance line tables.
// After the benchmarks a summary compares the figures with the targets.

#include "benchsize.h"

#include "dataset/dataset.h"
#include "dataset/packet.h"
#include "dataset/packettext.h"
#include "dataset/tablestore.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace kv::dataset;

namespace {

// ------------------------------------------------------------------ helpers

// A small run keeps every benchmark and its name, on a hundredth of the rows the name says.
const int kShrink = kvbench::sized(1, 100);

// In a small run each benchmark runs once.
benchmark::internal::Benchmark *once(benchmark::internal::Benchmark *b)
{
    // Hands back the pointer it was given, so a registration can go on chaining. A later
    // Iterations call simply sets the count again.
    return kvbench::smallrun() ? b->Iterations(1) : b;
}

// splitmix64: fast, and the same data on every run.
struct Rng {
    // The whole state of the generator. Two generators with the same seed give the same sequence,
    // and paired benchmarks rely on that to do the same work for the table engine and for SQLite.
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive: the remainder by zero is undefined, and a negative n
    // turns into a huge unsigned divisor.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Both ends are included: between(5, 20) is 5 + below(16). Equal ends return that value but
    // still draw one number, so the later sequence moves on by one.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits, as many as a double's significand holds, and divides by 2^53. The
    // result is at least 0 and stays below 1.
    double real() { return double(next() >> 11) / double(1ull << 53); }
};

// Reads the VmRSS line that Linux reports for this process. The figure is in kB, hence the factor
// 1024; atoll skips the blanks after the six characters of "VmRSS:" and stops at the unit. Returns
// -1 when the file or the line is not there.
std::int64_t residentBytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// Freed blocks go back to the system, so that resident memory shows what is really held.
std::int64_t trimmedResidentBytes()
{
    // Without this, memory that earlier benchmarks freed could stay resident, and a new table
    // could fill it without raising the figure. malloc_trim belongs to glibc.
    malloc_trim(0);
    return residentBytes();
}

// Makes the size part of a benchmark name: 10000000 gives "10M", 100000 gives "100k", and 1500
// stays "1500" because it is no whole number of thousands. Registration passes the full size even
// in a small run, which keeps the names the same.
std::string rowsLabel(std::size_t n)
{
    if (n % 1000000 == 0)
        return std::to_string(n / 1000000) + "M";
    if (n % 1000 == 0)
        return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

// A store filled directly, without the cost of a cursor per cell: the benchmarks measure
// the engine's operations, not the making of test data.
std::shared_ptr<TableStore> emptyStore(const QList<FieldDef> &defs, std::size_t rows)
{
    // Sizes each column, marks every row live and numbers natural order 0, 1, 2 and so on. These
    // three must agree on the row count. The cells hold no test data yet: the callers set them by
    // row number afterwards.
    auto st = std::make_shared<TableStore>(defs);
    for (auto &c : st->columns)
        c->resize(rows);
    st->rowState.assign(rows, RowState::Live);
    st->natural.resize(rows);
    std::iota(st->natural.begin(), st->natural.end(), RowId(0));
    return st;
}

// The cast is unchecked. T must be the storage type of the column's field type, such as qint32 for
// Int32 or quint8 for UInt8; another T is undefined behaviour and not an error that shows up.
template <typename T> NumericColumn<T> &num(TableStore &st, int c)
{
    return static_cast<NumericColumn<T> &>(*st.columns[std::size_t(c)]);
}

// For columns of type String or Memo only, whose cells are byte strings. The cast is as unchecked
// as the one in num().
BytesColumn &bytes(TableStore &st, int c)
{
    return static_cast<BytesColumn &>(*st.columns[std::size_t(c)]);
}

// ------------------------------------------------------------------ SQLite anchor

struct Sqlite {
    // Owned by this object and closed in the destructor. Copying is deleted because two owners
    // would close the same connection twice.
    sqlite3 *db = nullptr;
    Sqlite()
    {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open failed");
        // No rollback journal and no waiting for storage, so SQLite's times carry no cost for
        // durability. Work done through this connection cannot be rolled back.
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF");
    }
    // sqlite3_close refuses while a prepared statement is still open and leaves the connection as
    // it is. Users of prepare() therefore have to finalize their statements before the object
    // goes.
    ~Sqlite() { sqlite3_close(db); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    void exec(const std::string &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "?";
            // The message is SQLite's memory: it is copied into msg first and freed before the
            // throw. The error text quotes just the first 60 characters of the SQL, as a CREATE
            // TABLE for the lines shape is very long.
            sqlite3_free(err);
            throw std::runtime_error(sql.substr(0, 60) + ": " + msg);
        }
    }
    // The caller owns the statement and must finalize it. Failure throws, so a returned pointer is
    // ready to bind.
    sqlite3_stmt *prepare(const std::string &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql.substr(0, 60) + ": " + sqlite3_errmsg(db));
        return st;
    }
    // Runs a query and returns the first column of its first row. No row, or a failed step, gives
    // -1, which cannot be mistaken for a count.
    std::int64_t scalar(const std::string &sql)
    {
        sqlite3_stmt *st = prepare(sql);
        std::int64_t v = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
};

// Picks the declared column type, which decides how SQLite stores and compares the values. Integer
// widths and booleans fall to the default, since SQLite has one integer type.
std::string sqlType(FieldType t)
{
    switch (t) {
    case FieldType::Float:
    case FieldType::DateTime:
        return "REAL";
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::WideString:
    case FieldType::WideMemo:
        return "TEXT";
    case FieldType::Blob:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

// Loads the rows of `st` into a new SQLite table `t`: one prepared INSERT, one transaction.
void sqliteLoad(Sqlite &db, const TableStore &st)
{
    // Builds both statements in one pass over the fields. The words shape gives "CREATE TABLE t(c1
    // INTEGER,c2 INTEGER,..." and "INSERT INTO t VALUES(?,?,...". The names go in unquoted, so a
    // field name has to be a plain SQL identifier.
    std::string create = "CREATE TABLE t(", insert = "INSERT INTO t VALUES(";
    for (int c = 0; c < st.fields.size(); ++c) {
        create += (c ? "," : "") + st.fields[c].name.toStdString() + " " + sqlType(st.fields[c].type);
        insert += c ? ",?" : "?";
    }
    db.exec(create + ")");
    sqlite3_stmt *ins = db.prepare(insert + ")");
    // Without a surrounding transaction each INSERT would commit on its own, and the load time
    // would mostly measure commits.
    db.exec("BEGIN");
    const int nc = int(st.columns.size());
    // Rows go in by natural order, so SQLite's own row numbers follow it, starting at 1.
    // bmSqlIxMarking counts on this when it walks from row number 0 upwards.
    for (RowId r : st.natural) {
        for (int c = 0; c < nc; ++c) {
            const Column &col = *st.columns[std::size_t(c)];
            // SQLite numbers its parameters from 1, the columns here count from 0.
            const int p = c + 1;
            if (col.isNull(r)) {
                sqlite3_bind_null(ins, p);
                continue;
            }
            // The column's own type chooses the cast, so each get() reads the width the column
            // really stores. Null cells were dealt with above and do not reach this.
            switch (col.type()) {
            case FieldType::Int8:
                sqlite3_bind_int(ins, p, static_cast<const NumericColumn<qint8> &>(col).get(r));
                break;
            case FieldType::Int16:
                sqlite3_bind_int(ins, p, static_cast<const NumericColumn<qint16> &>(col).get(r));
                break;
            case FieldType::Int32:
            case FieldType::AutoInc:
                sqlite3_bind_int(ins, p, static_cast<const NumericColumn<qint32> &>(col).get(r));
                break;
            case FieldType::Int64:
                sqlite3_bind_int64(ins, p, static_cast<const NumericColumn<qint64> &>(col).get(r));
                break;
            case FieldType::UInt8:
            case FieldType::Boolean:
                sqlite3_bind_int(ins, p, static_cast<const NumericColumn<quint8> &>(col).get(r));
                break;
            case FieldType::UInt16:
                sqlite3_bind_int(ins, p, static_cast<const NumericColumn<quint16> &>(col).get(r));
                break;
            case FieldType::Float:
            case FieldType::DateTime:
                sqlite3_bind_double(ins, p, static_cast<const NumericColumn<double> &>(col).get(r));
                break;
            case FieldType::String:
            case FieldType::Memo: {
                const QByteArrayView b = static_cast<const BytesColumn &>(col).get(r);
                // SQLITE_STATIC means SQLite does not copy the text. The bytes belong to the
                // column, which does not change during the load, so the pointer holds until the
                // step below has stored the row.
                sqlite3_bind_text(ins, p, b.constData(), int(b.size()), SQLITE_STATIC);
                break;
            }
            default:
                // Wide texts and blobs end up here and load as NULL. None of the tables built in
                // these benchmarks has such a field; one that did would need a case of its own
                // before its SQLite figures meant the same.
                sqlite3_bind_null(ins, p);
                break;
            }
        }
        if (sqlite3_step(ins) != SQLITE_DONE)
            throw std::runtime_error(std::string("insert: ") + sqlite3_errmsg(db.db));
        // A reset makes the statement ready for the next row but keeps its bindings. That does no
        // harm, because each row binds every parameter again, nulls included.
        sqlite3_reset(ins);
    }
    db.exec("COMMIT");
    sqlite3_finalize(ins);
}

// ------------------------------------------------------------------ the two table shapes

// One workload: a table shape, its size, and the operations run on it.
struct Workload {
    // Together with the row count this is the identity of a workload: workload() compares both to
    // decide whether the held one can be used again.
    std::string shape; // "words" or "lines"
    std::size_t rows = 0;
    // Field names separated by semicolons. indexDesc names those index fields that sort
    // descending, and sqlIndex has to describe the same order or the two sorts are not comparable.
    QString indexFields, indexDesc;
    std::string sqlIndex; // the same index for SQLite
    QString filter;
    std::string sqlFilter;
    // In the order of indexFields, because keyOf() builds a search key value by value in this
    // order and findKey matches it against the index.
    std::vector<int> keyColumns; // the index fields, as column numbers

    std::shared_ptr<TableStore> source;
    // The saved form of the table, taken once when the workload is built. It is the input of the
    // load and memory benchmarks, and its size is the base of the load throughput.
    QByteArray packet;
    std::unique_ptr<DataSet> table; // cursor on `source`
    std::unique_ptr<Sqlite> sql;    // loaded by the SQLite load benchmark

    std::string label() const { return shape + "/" + rowsLabel(rows); }
};

// The DIY word-instance table: ten 32-bit integers and a byte per word instance.
void buildWords(Workload &w)
{
    QList<FieldDef> defs;
    for (int i = 1; i <= 10; ++i)
        defs << FieldDef(QStringLiteral("c%1").arg(i), FieldType::Int32);
    defs << FieldDef(QStringLiteral("c11"), FieldType::UInt8);
    const std::size_t n = w.rows;
    auto st = emptyStore(defs, n);
    Rng rng(42);
    // c1 an id, c2 a lexical item, c3/c4 uniform 0..999 (the filter keeps about 5%),
    // c5 a small feature value, the rest text, sentence and position numbers.
    for (std::size_t r = 0; r < n; ++r) {
        const RowId id = RowId(r);
        num<qint32>(*st, 0).set(id, qint32(r));
        num<qint32>(*st, 1).set(id, rng.below(50000));
        num<qint32>(*st, 2).set(id, rng.below(1000));
        num<qint32>(*st, 3).set(id, rng.below(1000));
        num<qint32>(*st, 4).set(id, rng.below(100));
        // The three columns that follow mimic text, sentence and position: row 12345 gets text 2,
        // sentence 617 and position 5.
        num<qint32>(*st, 5).set(id, qint32(r / 5000));
        num<qint32>(*st, 6).set(id, qint32(r / 20));
        num<qint32>(*st, 7).set(id, qint32(r % 20));
        num<qint32>(*st, 8).set(id, rng.below(1 << 20));
        num<qint32>(*st, 9).set(id, rng.below(1000000));
        num<quint8>(*st, 10).set(id, quint8(rng.below(256)));
    }
    w.source = std::move(st);
    // c1 is the row number, so adding it as the last field makes every key unique. A key taken
    // from a row therefore matches exactly that row.
    w.indexFields = QStringLiteral("c2;c5;c1");
    w.indexDesc = QStringLiteral("c5");
    w.sqlIndex = "CREATE INDEX ix ON t(c2, c5 DESC, c1)";
    // c3>500 keeps 499 of 1,000 values and c4<100 keeps 100 of 1,000. Together that is 0.499 x
    // 0.1, or 4.99% of the rows: about 49,900 of a million. The SQL below must state the same
    // condition, as bmFilter compares the two counts.
    w.filter = QStringLiteral("c3>500 AND c4<100");
    w.sqlFilter = "SELECT count(*) FROM t WHERE c3>500 AND c4<100";
    // Column numbers count from 0 while the names count from 1: c2, c5 and c1 are columns 1, 4 and
    // 0.
    w.keyColumns = {1, 4, 0};
}

// The concordance line table, with text lengths as real lines have them.
void buildLines(Workload &w)
{
    enum Kind { I8, I16, I32, I64, Real, Text };
    struct Col {
        const char *name;
        Kind kind;
        int width = 0; // WIDTH of a text; 0 = memo
        int minLen = 0, maxLen = 0;
        bool required = false;
    };
    std::vector<Col> cols = {
        {"node_sent", I32},
        {"cb_rank", I32, 0, 0, 0, true},
        {"idcb_corpus_words", I32, 0, 0, 0, true},
        {"cb_word_number", I32},
        {"cb_lexical_item", I32},
        {"cb_word_start", I16},
        {"cb_word_end", I16},
        {"cb_kwic_start", I16},
        {"cb_kwic_end", I16},
        {"cb_word_feature_set", Real},
        {"cb_context_feature_set", Real},
        {"cb_bracket_quote_levels", Real},
        {"cb_additional_feature_set", Real},
        {"cb_word_position_set", Real},
        {"cb_good_for_dictionary", I8},
        {"cb_cohesive_bonds", I8},
        {"cb_conc_set_bonding", I32},
        {"cb_conc_set_bonding_stems", I8},
        {"cb_conc_mwu_rank", I32},
        {"cb_conc_mi_rank", I32},
        {"cb_conc_set_bonding_left", I32},
        {"cb_conc_set_bonding_right", I32},
        {"user_rating", I32, 0, 0, 0, true},
        {"cb_conc_mwu_rank_left", I32},
        {"cb_conc_mwu_rank_right", I32},
        {"cb_left_right", Real},
    };
    static const char *const colSuffix[] = {"word_feature_set", "context_feature_set", "bracket_quote_levels",
                                            "additional_feature_set", "word_position_set"};
    std::vector<std::string> colNames; // `cols` points into it
    // The room for all 5 x 5 names must be there before the first is added. The column list below
    // keeps c_str() pointers into these strings; if the vector grew and moved them, pointers to
    // short names stored inside the string objects would dangle. colNames also has to outlive the
    // last use of cols.
    colNames.reserve(25);
    for (int k = 1; k <= 5; ++k)
        for (const char *s : colSuffix)
            colNames.push_back("col" + std::to_string(k) + "_" + s);
    for (const std::string &nm : colNames)
        cols.push_back({nm.c_str(), I32, 0, 0, 0, true});
    const std::vector<Col> rest = {
        {"cb_corpus_text", I32},
        {"cb_text_length", I32},
        {"cb_categoryid", I8},
        {"citationfield", Text, 6144, 300, 600},
        {"cb_exact_matches", I8},
        {"cb_sentence_number", I32},
        {"cb_paragraph_number", I16},
        {"cb_sentence_position_set", I32},
        {"cb_sentence_feature_set", I32},
        {"cb_sentence_string", Text, 0, 300, 600},
        {"cb_speaker", Text, 45, 5, 20},
        {"m1_paragraph_number", I16},
        {"m1_sentence_position_set", I32},
        {"m1_sentence_feature_set", I32},
        {"m1_sentence_string", Text, 0, 300, 600},
        {"m1_speaker", Text, 45, 5, 20},
        {"p1_paragraph_number", I16},
        {"p1_sentence_position_set", I32},
        {"p1_sentence_feature_set", I32},
        {"p1_sentence_string", Text, 0, 300, 600},
        {"p1_speaker", Text, 45, 5, 20},
        {"CardCaption", Text, 415, 100, 300},
        {"ReversedLeftContext", Text, 185, 60, 180},
        {"RevL2", Text, 185, 60, 180},
        {"RevL3", Text, 185, 60, 180},
        {"RevL4", Text, 185, 60, 180},
        {"R2", Text, 185, 60, 180},
        {"R3", Text, 185, 60, 180},
        {"R4", Text, 185, 60, 180},
        {"NodeString", Text, 45, 0, 0},
        {"TopLineSpeaker", Text, 45, 5, 20},
        {"NodeSpeaker", Text, 45, 5, 20},
        {"NodeAloneSpeaker", Text, 45, 5, 20},
        {"BottomLineSpeaker", Text, 45, 5, 20},
        {"LeftKWIC", Text, 185, 60, 180},
        {"RightKWIC", Text, 185, 60, 180},
        {"Category", Text, 32, 5, 25},
        {"LeftFull", Text, 4096, 300, 600},
        {"RightFull", Text, 4096, 300, 600},
        {"TopLine", Text, 4096, 300, 600},
        {"LineContainingNodeLeft", Text, 4096, 300, 600},
        {"LineContainingNode", Text, 4096, 300, 600},
        {"LineContainingNodeRight", Text, 4096, 300, 600},
        {"BottomLine", Text, 4096, 300, 600},
        {"rowid", I64},
        {"filteredout", I64},
        {"l4colid", I32},
        {"l3colid", I32},
        {"l2colid", I32},
        {"l1colid", I32},
        {"r1colid", I32},
        {"r2colid", I32},
        {"r3colid", I32},
        {"r4colid", I32},
    };
    // The order here fixes the column numbers of the table: 26 columns, then the 25 generated
    // ones, then these 54, which makes 105.
    cols.insert(cols.end(), rest.begin(), rest.end());

    QList<FieldDef> defs;
    for (const Col &c : cols) {
        // Only a text carries a size. A text of width 0 becomes a Memo, one with a width becomes a
        // String of that width.
        FieldType t = FieldType::Int32;
        switch (c.kind) {
        case I8:
            t = FieldType::Int8;
            break;
        case I16:
            t = FieldType::Int16;
            break;
        case I32:
            t = FieldType::Int32;
            break;
        case I64:
            t = FieldType::Int64;
            break;
        case Real:
            t = FieldType::Float;
            break;
        case Text:
            t = c.width ? FieldType::String : FieldType::Memo;
            break;
        }
        defs << FieldDef(QString::fromLatin1(c.name), t, c.kind == Text ? c.width : 0, c.required);
    }

    // Running text to cut the cells from: words of a small vocabulary, some of them not ASCII.
    Rng rng(7);
    std::vector<QByteArray> vocab;
    static const char *const seeds[] = {"the", "of",   "and",   "to",   "in",     "was",    "he",   "that", "it",
                                        "for", "café", "naïve", "über", "façade", "corpus", "line", "word"};
    for (const char *s : seeds)
        vocab.emplace_back(s);
    // Fills up from the 17 fixed words to 5,000 with random lower-case words of 2 to 11 letters.
    // The fixed ones keep the first places, so the accented words are also within the range
    // NodeString draws from.
    while (vocab.size() < 5000) {
        QByteArray wd;
        const int len = rng.between(2, 11);
        for (int i = 0; i < len; ++i)
            wd += char('a' + rng.below(26));
        vocab.push_back(wd);
    }
    // About 8 MB of words with single blanks between them. wordStarts remembers where each word
    // begins, so that a cut can start at a word without searching for one.
    QByteArray pool;
    std::vector<int> wordStarts;
    pool.reserve(8 << 20);
    while (pool.size() < (8 << 20)) {
        wordStarts.push_back(int(pool.size()));
        pool += vocab[std::size_t(rng.below(int(vocab.size())))];
        pool += ' ';
    }
    // Leaves 1,000 bytes at the end that no cut reaches. The longest cut asked for is 600 bytes,
    // and the test of the byte after a cut stays inside the pool as well.
    const int poolLimit = int(pool.size()) - 1000;
    auto cut = [&](int minLen, int maxLen) {
        const int want = rng.between(minLen, maxLen);
        int s = wordStarts[std::size_t(rng.below(int(wordStarts.size() / 2)))];
        s = std::min(s, poolLimit - want);
        int len = want;
        // Looks at the first byte after the cut. If it is a UTF-8 continuation byte (10xxxxxx),
        // the cut would split a character, so it moves back. With "café" stored as 63 61 66 C3 A9,
        // a cut after C3 sees A9, gives up one byte and ends at "caf". A cell may thus be slightly
        // shorter than the minimum.
        while ((quint8(pool[s + len]) & 0xC0) == 0x80) // whole characters only
            --len;
        return QByteArray(pool.constData() + s, len);
    };

    const std::size_t n = w.rows;
    auto st = emptyStore(defs, n);
    // Filled column by column from one generator, so adding, moving or changing a column also
    // changes the random values of the columns after it.
    for (int c = 0; c < int(cols.size()); ++c) {
        const Col &col = cols[std::size_t(c)];
        const std::string name = col.name;
        for (std::size_t r = 0; r < n; ++r) {
            const RowId id = RowId(r);
            switch (col.kind) {
            case I8:
                num<qint8>(*st, c).set(id, qint8(rng.below(100)));
                break;
            case I16:
                num<qint16>(*st, c).set(id, qint16(rng.below(3000)));
                break;
            case I32:
                // Counts the rows from 1, so it is unique. As the last index field it makes every
                // search key match one row only; the other 32-bit columns repeat values from 0 to
                // 999.
                if (name == "cb_rank")
                    num<qint32>(*st, c).set(id, qint32(r + 1));
                else
                    num<qint32>(*st, c).set(id, rng.below(1000));
                break;
            case I64:
                // rowid holds the row number and the other 64-bit column, filteredout, holds 0 in
                // every row.
                num<qint64>(*st, c).set(id, name == "rowid" ? qint64(r) : 0);
                break;
            case Real:
                num<double>(*st, c).set(id, rng.real() * 1e6);
                break;
            case Text:
                // Node words come from the first 2,000 of the vocabulary, so with 100,000 rows
                // each occurs about 50 times. The index then has to compare user_rating and
                // cb_rank too, and does not settle every pair of rows on the first field.
                if (name == "NodeString")
                    bytes(*st, c).set(id, vocab[std::size_t(rng.below(2000))]);
                else
                    bytes(*st, c).set(id, cut(col.minLen, col.maxLen));
                break;
            }
        }
    }
    w.source = std::move(st);
    w.indexFields = QStringLiteral("NodeString;user_rating;cb_rank");
    w.indexDesc = QStringLiteral("user_rating");
    w.sqlIndex = "CREATE INDEX ix ON t(NodeString, user_rating DESC, cb_rank)";
    // Both columns are uniform over 0 to 999, so this keeps the same 4.99% as the filter of the
    // words shape, about 4,990 of 100,000 rows.
    w.filter = QStringLiteral("cb_conc_mi_rank>500 AND user_rating<100");
    w.sqlFilter = "SELECT count(*) FROM t WHERE cb_conc_mi_rank>500 AND user_rating<100";
    w.keyColumns = {w.source->fieldIndex(u"NodeString"), w.source->fieldIndex(u"user_rating"),
                    w.source->fieldIndex(u"cb_rank")};
}

// Only one workload is held at a time: the 10M table and its packet are large.
Workload *g_current = nullptr;

// Returns the held workload when shape and size match and builds it otherwise. `named` is the size
// in the benchmark's name; a small run divides it by 100, so "words/1M" holds 10,000 rows. The
// reference is good until a call asks for a different workload. Benchmarks call this before their
// timed loop, so building is not measured.
Workload &workload(const std::string &shape, std::size_t named)
{
    const std::size_t rows = named / std::size_t(kShrink);
    static std::unique_ptr<Workload> held;
    if (held && held->shape == shape && held->rows == rows)
        return *held;
    // Let go before the new one is built. Otherwise both tables, packets and SQLite copies would
    // be in memory together for a while.
    held.reset();
    g_current = nullptr;
    auto w = std::make_unique<Workload>();
    w->shape = shape;
    w->rows = rows;
    if (shape == "words")
        buildWords(*w);
    else
        buildLines(*w);
    w->table = std::make_unique<DataSet>(QString::fromStdString(shape));
    // The cursor shares the store with `source`; the rows are not built twice. The benchmarks that
    // use this cursor must leave it without index and filter, since the next one gets the same
    // cursor.
    w->table->openStore(w->source);
    w->packet = w->table->data();
    held = std::move(w);
    g_current = held.get();
    return *held;
}

// The SQLite table of the workload; loaded here, untimed, when its load benchmark did not run.
Sqlite &sqliteTable(Workload &w)
{
    if (!w.sql) {
        auto db = std::make_unique<Sqlite>();
        sqliteLoad(*db, *w.source);
        // Handed over only after the load has succeeded. If loading throws, w.sql stays empty and
        // no half-filled table passes for the real one.
        w.sql = std::move(db);
    }
    return *w.sql;
}

// Takes the values of one row as a search key, in the order of `cols`. String cells are stored as
// UTF-8 bytes and are turned into QString, the form in which a caller would give a text key; other
// values go in as they are.
QVariantList keyOf(const TableStore &st, const std::vector<int> &cols, RowId r)
{
    QVariantList key;
    for (int c : cols) {
        QVariant v = st.columns[std::size_t(c)]->value(r);
        if (st.fields[c].type == FieldType::String)
            v = QString::fromUtf8(v.toByteArray());
        key << v;
    }
    return key;
}

// ------------------------------------------------------------------ benchmarks

using benchmark::Counter;

// The counter takes the bytes of a single iteration; the library multiplies by the iterations and
// divides by the time. A 50 MB packet handled in 100 ms per iteration shows 500 MB/s, with a
// megabyte of 1,000,000 bytes.
void setThroughput(benchmark::State &state, double bytesPerIteration)
{
    state.counters["MB/s"] = Counter(bytesPerIteration / 1e6, Counter::kIsIterationInvariantRate);
}

// Times the encoding of the whole table into a packet. The size is kept from the last pass, since
// the throughput can be set only after the loop.
void bmSave(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray p = w.table->data();
        size = p.size();
        benchmark::DoNotOptimize(p.constData());
        state.PauseTiming();
        p = QByteArray(); // freeing is not part of the save
        state.ResumeTiming();
    }
    setThroughput(state, double(size));
    state.counters["packet_MB"] = double(size) / 1e6;
}

// Times only setData. Creating the empty data set, checking the row count and freeing the loaded
// table fall in the paused stretches, as a large table takes noticeable time to free.
void bmLoad(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    std::unique_ptr<DataSet> ds;
    for (auto _ : state) {
        state.PauseTiming();
        ds = std::make_unique<DataSet>();
        state.ResumeTiming();
        ds->setData(w.packet);
        state.PauseTiming();
        if (ds->recordCount() != int(w.rows))
            state.SkipWithError("loaded row count differs");
        ds.reset();
        state.ResumeTiming();
    }
    setThroughput(state, double(w.packet.size()));
}

// Resident memory of a loaded table: before and after loading, with freed blocks trimmed.
void bmMemory(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    for (auto _ : state) {
        // Measured before the packet is copied, so any part of that copy the table goes on holding
        // counts as the table's memory. Measuring after the copy would hide it.
        const std::int64_t before = trimmedResidentBytes();
        // A packet of its own that only the table may keep, as a server's answer is: what the
        // table keeps of it counts, what it lets go does not.
        auto packet = std::make_unique<QByteArray>(w.packet.constData(), w.packet.size());
        DataSet ds;
        ds.setData(*packet);
        packet.reset();
        const std::int64_t after = trimmedResidentBytes();
        const double held = double(after - before);
        state.counters["bytes_per_row"] = held / double(w.rows);
        state.counters["table_MB"] = held / 1e6;
        // The engine's own count beside the resident figure. The difference shows what allocation
        // overhead and memory unknown to the engine add.
        state.counters["engine_bytes_per_row"] = double(ds.memoryBytes()) / double(w.rows);
    }
}

// Times adding the index, making it current and going to its first record. All three are timed
// together, so sorting counts whichever of the calls does it. The index is then removed untimed:
// the next pass has to sort again, and the shared cursor goes back to natural order.
void bmIndex(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    DataSet &ds = *w.table;
    for (auto _ : state) {
        ds.addIndex(QStringLiteral("ix"), w.indexFields, ixNone, w.indexDesc);
        ds.setIndexName(QStringLiteral("ix"));
        ds.first();
        state.PauseTiming();
        ds.setIndexName(QString());
        ds.deleteIndex(QStringLiteral("ix"));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(w.rows);
}

// The record count is inside the timed part because it needs the filter applied to the whole
// table. Switching the filter off again is untimed and leaves the shared cursor as it was found.
void bmFilter(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    DataSet &ds = *w.table;
    int matches = 0;
    for (auto _ : state) {
        ds.setFilter(w.filter);
        ds.setFiltered(true);
        matches = ds.recordCount();
        state.PauseTiming();
        ds.setFiltered(false);
        ds.setFilter(QString());
        state.ResumeTiming();
    }
    state.counters["matches"] = matches;
    // Checks the count only when a SQLite copy already exists. In the registered order the SQLite
    // load comes earlier, so a full run checks it; a run restricted to the filter benchmark has no
    // copy and reports the count unchecked.
    if (w.sql) {
        const std::int64_t expected = w.sql->scalar(w.sqlFilter);
        if (expected != matches)
            state.SkipWithError("filter count differs from SQLite's");
    }
}

// Measures what a second cursor on the same table costs up to the point where it stands on its
// first record. Each clone is destroyed untimed before the next is made.
void bmClone(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    std::unique_ptr<DataSet> clone;
    for (auto _ : state) {
        state.PauseTiming();
        clone = std::make_unique<DataSet>();
        state.ResumeTiming();
        clone->cloneCursor(*w.table);
        clone->first();
        benchmark::DoNotOptimize(clone->recNo());
        state.PauseTiming();
        clone.reset();
        state.ResumeTiming();
    }
}

// Shared by both key searches and by the summary, which divides the time of a pass by it. A small
// run makes 1,000 lookups.
const int kLookups = 100000 / kShrink;

// The fixed seed gives the engine and SQLite the same keys in the same order. Each key is read
// from an existing row, so every lookup must succeed; the same row may be drawn more than once.
std::vector<QVariantList> lookupKeys(const Workload &w)
{
    Rng rng(99);
    std::vector<QVariantList> keys;
    keys.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i)
        keys.push_back(keyOf(*w.source, w.keyColumns, RowId(rng.below(int(w.rows)))));
    return keys;
}

// Builds the index and the keys before the loop, so that only the searches are timed. `found`
// starts again at 0 in each pass and must equal the number of lookups.
void bmFindKey(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    DataSet &ds = *w.table;
    ds.addIndex(QStringLiteral("ix"), w.indexFields, ixNone, w.indexDesc);
    ds.setIndexName(QStringLiteral("ix"));
    ds.first();
    const std::vector<QVariantList> keys = lookupKeys(w);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QVariantList &k : keys)
            found += ds.findKey(k) ? 1 : 0;
    }
    // Removed after the loop and before the result is judged, so the shared cursor goes on without
    // the index even when a key was missed.
    ds.setIndexName(QString());
    ds.deleteIndex(QStringLiteral("ix"));
    if (found != kLookups)
        state.SkipWithError("a key taken from the table was not found");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kLookups);
    // Without kInvert this would be lookups per second; inverted it is seconds per lookup. A pass
    // of 100,000 lookups in 0.2 s shows 2 us.
    state.counters["per_lookup"] = Counter(kLookups, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// Times the creation and filling of SQLite's table. The memory comes from SQLite's own allocation
// count, not from resident memory, so it covers the database and nothing of the test program.
void bmSqlLoad(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    std::int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The old table must go before memory is read. Freed between the two readings, it would be
        // subtracted from the size of the new one.
        w.sql.reset();
        const std::int64_t before = sqlite3_memory_used();
        auto db = std::make_unique<Sqlite>();
        state.ResumeTiming();
        sqliteLoad(*db, *w.source);
        state.PauseTiming();
        held = sqlite3_memory_used() - before;
        // Kept for the later SQLite benchmarks of this workload, which then need no load of their
        // own.
        w.sql = std::move(db);
        state.ResumeTiming();
    }
    setThroughput(state, double(w.packet.size())); // the same rows as the packet carries
    state.counters["bytes_per_row"] = double(held) / double(w.rows);
}

// Dropping the index is untimed but necessary: the next pass creates one under the same name, and
// that fails while the old one exists.
void bmSqlIndex(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    sqliteTable(w);
    for (auto _ : state) {
        w.sql->exec(w.sqlIndex);
        state.PauseTiming();
        w.sql->exec("DROP INDEX ix");
        state.ResumeTiming();
    }
}

// Counts the matches by reading the table through, as the benchmarks that create the index ix drop
// it again. This is the plain pass that the engine's filter is compared with.
void bmSqlFilter(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    sqliteTable(w);
    std::int64_t matches = 0;
    for (auto _ : state)
        matches = w.sql->scalar(w.sqlFilter);
    state.counters["matches"] = double(matches);
}

// The counterpart of bmFindKey: the same keys, the same index, one prepared query that is bound
// and stepped once per key.
void bmSqlFindKey(benchmark::State &state, Workload *(*get)())
{
    Workload &w = *get();
    sqliteTable(w);
    w.sql->exec(w.sqlIndex);
    const std::vector<QVariantList> keys = lookupKeys(w);
    const TableStore &st = *w.source;
    // One equality per key field joined with AND, in index order. For the words shape: "c2=? AND
    // c5=? AND c1=?". SQLite can then find the row through the whole index.
    std::string where;
    for (std::size_t i = 0; i < w.keyColumns.size(); ++i)
        where += (i ? " AND " : "") + st.fields[w.keyColumns[i]].name.toStdString() + "=?";
    // Only whether a row comes back matters here. The lines table has a column named rowid, and
    // for it SQLite reads that column instead of its internal row number.
    sqlite3_stmt *q = w.sql->prepare("SELECT rowid FROM t WHERE " + where);
    // A slot for each part of each key. Text is bound without a copy, so its bytes must stay alive
    // until the step; a temporary would be gone by then.
    std::vector<QByteArray> utf8(keys.size() * w.keyColumns.size());
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            for (int i = 0; i < int(w.keyColumns.size()); ++i) {
                const QVariant &v = keys[k][i];
                if (v.typeId() == QMetaType::QString) {
                    QByteArray &b = utf8[k * w.keyColumns.size() + std::size_t(i)];
                    b = v.toString().toUtf8();
                    sqlite3_bind_text(q, i + 1, b.constData(), int(b.size()), SQLITE_STATIC);
                } else {
                    // Every key field that is not a text is an integer in both shapes, so one
                    // 64-bit binding serves them all.
                    sqlite3_bind_int64(q, i + 1, v.toLongLong());
                }
            }
            if (sqlite3_step(q) == SQLITE_ROW)
                ++found;
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    w.sql->exec("DROP INDEX ix");
    if (found != kLookups)
        state.SkipWithError("a key taken from the table was not found");
    state.counters["per_lookup"] = Counter(kLookups, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// ------------------------------------------------------------------ text filters and small line tables

// One million rows with the same values as an integer and as a text ("w0".."w99"), so that a
// text filter and an integer filter do the same work over the same rows.
struct TextRows {
    std::shared_ptr<TableStore> store;
    // A cursor on `store`, without filter between benchmarks. The SQLite copy is made when a
    // benchmark first needs it and then kept.
    std::unique_ptr<DataSet> table;
    std::unique_ptr<Sqlite> sql;
};

const std::size_t kTextRows = 1000000 / std::size_t(kShrink);

// Built at the first call and held until the program ends, outside the exchange that workload()
// does. In a full run it is first built after the large workloads have been measured.
TextRows &textRows()
{
    static std::unique_ptr<TextRows> held;
    if (held)
        return *held;
    held = std::make_unique<TextRows>();
    auto st = emptyStore(
        {FieldDef(QStringLiteral("i"), FieldType::Int32), FieldDef(QStringLiteral("t"), FieldType::String, 20)},
        kTextRows);
    Rng rng(5);
    for (std::size_t r = 0; r < kTextRows; ++r) {
        // One draw fills both columns, so i is 5 exactly where t is "w5". That makes t<>'w5' and
        // i<>5 keep the same rows, about 99 in 100.
        const int v = rng.below(100);
        num<qint32>(*st, 0).set(RowId(r), v);
        bytes(*st, 1).set(RowId(r), QByteArray("w") + QByteArray::number(v));
    }
    held->store = st;
    held->table = std::make_unique<DataSet>(QStringLiteral("text"));
    held->table->openStore(st);
    return *held;
}

// The text and the integer filter keep the same rows.
void bmFilterOn(benchmark::State &state, const QString &expression, const char *sqlExpression)
{
    TextRows &t = textRows();
    DataSet &ds = *t.table;
    int matches = 0;
    for (auto _ : state) {
        ds.setFilter(expression);
        ds.setFiltered(true);
        matches = ds.recordCount();
        state.PauseTiming();
        ds.setFiltered(false);
        ds.setFilter(QString());
        state.ResumeTiming();
    }
    state.counters["matches"] = matches;
    // Loaded after the timed loop, so the check costs the measured time nothing. The count must
    // agree with SQLite's or the benchmark is marked as failed.
    if (!t.sql) {
        t.sql = std::make_unique<Sqlite>();
        sqliteLoad(*t.sql, *t.store);
    }
    if (t.sql->scalar(std::string("SELECT count(*) FROM t WHERE ") + sqlExpression) != matches)
        state.SkipWithError("filter count differs from SQLite's");
}

// These benchmarks use textRows() and are registered with a null getter. The parameter is unnamed
// because it must not be called; it is there only to fit the common signature.
void bmTextFilter(benchmark::State &state, Workload *(*)())
{
    bmFilterOn(state, QStringLiteral("t<>'w5'"), "t<>'w5'");
}

void bmIntFilter(benchmark::State &state, Workload *(*)())
{
    bmFilterOn(state, QStringLiteral("i<>5"), "i<>5");
}

// Makes sure of the SQLite copy before the loop, so this benchmark also works when it is run
// alone.
void bmSqlTextFilter(benchmark::State &state, Workload *(*)())
{
    TextRows &t = textRows();
    if (!t.sql) {
        t.sql = std::make_unique<Sqlite>();
        sqliteLoad(*t.sql, *t.store);
    }
    std::int64_t matches = 0;
    for (auto _ : state)
        matches = t.sql->scalar("SELECT count(*) FROM t WHERE t<>'w5'");
    state.counters["matches"] = double(matches);
}

// The built-in line layout, as the program loads it into a line table.
QByteArray lineLayoutPacket()
{
    QFile f(QStringLiteral(KV_PACKET_SOURCE_DIR "/94_line_layout.kvp"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the line layout source is missing");
    return textToPacket(QString::fromUtf8(f.readAll()));
}

// A line table of the built-in layout holding `lines` lines, filled through the cursor with
// texts as long as real lines have them. Counts the text it holds.
void fillLines(DataSet &ds, int lines, std::size_t &textBytes)
{
    Rng rng(11);
    TableStore &st = *ds.store();
    for (int n = 0; n < lines; ++n) {
        ds.append();
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const FieldDef &d = st.fields[c];
            Field f = ds.field(c);
            if (d.type == FieldType::String || d.type == FieldType::Memo) {
                // A memo has size 0 and is treated as a wide text. The width then chooses the
                // length: 6144 gives 300 to 600 letters, 415 gives 100 to 300, 185 gives 60 to
                // 180, and 45 gives 5 to 20.
                const int width = d.size ? d.size : 6144;
                const int len = width >= 4096  ? rng.between(300, 600)
                                : width >= 400 ? rng.between(100, 300)
                                : width >= 180 ? rng.between(60, 180)
                                               : rng.between(5, std::min(20, width));
                QByteArray text(len, 'a');
                for (char &ch : text)
                    ch = char('a' + rng.below(26));
                // The letters are plain a to z, so the number of characters is also the number of
                // UTF-8 bytes. The summary subtracts this sum from the table's memory.
                textBytes += std::size_t(len);
                f.setValue(QString::fromLatin1(text));
            } else if (d.type == FieldType::Float) {
                f.setValue(rng.real() * 1e6);
            } else {
                f.setValue(n == 0 ? 1 : rng.below(100));
            }
        }
        ds.post();
    }
}

// Measures a line table from empty data set to the last line. The packet exists before the first
// reading and is not counted. `lines` may be 0: then the figure is the fixed cost of the layout
// alone and the text is 0.
void bmLineTableMemory(benchmark::State &state, int lines)
{
    const QByteArray packet = lineLayoutPacket();
    for (auto _ : state) {
        const std::int64_t before = trimmedResidentBytes();
        DataSet ds;
        ds.setData(packet);
        ds.setLogChanges(false);
        std::size_t text = 0;
        fillLines(ds, lines, text);
        const std::int64_t after = trimmedResidentBytes();
        state.counters["table_MB"] = double(after - before) / 1e6;
        // Reported apart from table_MB so that the summary can show what the table needs beyond
        // its text.
        state.counters["text_MB"] = double(text) / 1e6;
        state.counters["engine_MB"] = double(ds.memoryBytes()) / 1e6;
    }
}

void bmEmptyLineTable(benchmark::State &state, Workload *(*)())
{
    bmLineTableMemory(state, 0);
}
void bmThousandLines(benchmark::State &state, Workload *(*)())
{
    bmLineTableMemory(state, 1000);
}

// ------------------------------------------------------------------ results and summary

struct Result {
    double seconds = 0; // per iteration, wall clock
    std::map<std::string, double> counters;
    bool error = false;
    std::string message;
};

// Filled by the reporter while the benchmarks run and read by both summaries afterwards. The key
// is the name given at registration, without the row count that the library appends for an
// argument.
std::map<std::string, Result> g_results;

// Prints as the console reporter does and also keeps each result for the summaries. Colour is used
// only when the output goes to a terminal.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // With repetitions the library also reports means, medians and the like. They are no
            // measured runs and would spoil the choice of the fastest.
            if (r.run_type != Run::RT_Iteration)
                continue;
            Result res;
            // The library gives the time of all iterations together, in seconds. Dividing by the
            // iterations gives one pass; a run without iterations, as after an error, counts as 0.
            res.seconds = r.iterations ? r.real_accumulated_time / double(r.iterations) : 0;
            for (const auto &[k, c] : r.counters)
                res.counters[k] = c.value;
            res.error = r.error_occurred;
            res.message = r.error_message;
            // With --benchmark_repetitions the fastest repetition counts: the others met interference.
            const auto it = g_results.find(r.run_name.function_name);
            // A result is replaced when there is none yet, when the kept one failed, or when the
            // new one succeeded and was faster. Repetitions of 2.0, 1.8 and 1.9 s keep 1.8, and a
            // later failure does not push out a good result.
            if (it == g_results.end() || it->second.error || (!res.error && res.seconds < it->second.seconds))
                g_results[r.run_name.function_name] = res;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Null for a benchmark that did not run and for one that failed; callers that must tell the two
// apart ask g_results or missing(). The pointer leads into the map and is used only after the runs
// are over.
const Result *result(const std::string &name)
{
    const auto it = g_results.find(name);
    return it == g_results.end() || it->second.error ? nullptr : &it->second;
}

// Why a figure is missing: filtered out, or failed (with the benchmark's message).
std::string missing(const std::string &name)
{
    const auto it = g_results.find(name);
    if (it == g_results.end())
        return "not run";
    return "failed: " + it->second.message;
}

// The format must hold exactly one conversion for a double. Output longer than 63 characters is
// cut off, not written past the buffer.
std::string fmt(const char *f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string timeText(double s)
{
    if (s >= 1)
        return fmt("%.2f s", s);
    if (s >= 1e-3)
        return fmt("%.1f ms", s * 1e3);
    if (s >= 1e-6)
        return fmt("%.1f us", s * 1e6);
    return fmt("%.0f ns", s * 1e9);
}

// Prints one row of the table with fixed column widths. The widths pad but do not cut, so a long
// failure message shifts the columns after it and is still readable in full.
void summaryLine(const std::string &what, const std::string &ours, const std::string &sqlite, const std::string &ratio,
                 const std::string &target, const char *met)
{
    std::printf("%-30s %-14s %-14s %-11s %-22s %s\n", what.c_str(), ours.c_str(), sqlite.c_str(), ratio.c_str(),
                target.c_str(), met);
}

// Turns the kept results into a table, one group of lines per workload and then the text and line
// table figures. A benchmark that was filtered out leaves its verdict blank, while one that ran
// and failed gets "NO".
void printSummary(const std::vector<std::string> &labels)
{
    std::printf("\nSummary (ours vs SQLite = SQLite's time / ours; higher is better)\n");
    summaryLine("workload / measure", "ours", "SQLite", "ours vs SQL", "target", "met");
    summaryLine(std::string(30, '-'), std::string(14, '-'), std::string(14, '-'), std::string(11, '-'),
                std::string(22, '-'), "---");
    auto verdict = [](bool ok) { return ok ? "yes" : "NO"; };
    for (const std::string &l : labels) {
        // A search that may match only at position 0 is a test for the beginning of the name. A
        // workload of which nothing ran is left out completely.
        const bool ran = std::any_of(g_results.begin(), g_results.end(),
                                     [&](const auto &kv) { return kv.first.rfind(l + "/", 0) == 0; });
        if (!ran)
            continue;
        for (const char *what : {"save", "load"}) {
            const std::string name = l + "/" + what;
            if (const Result *r = result(name)) {
                const double mbs = r->counters.at("MB/s");
                summaryLine(l + " " + what, fmt("%.0f MB/s", mbs), "", "", ">= 300 MB/s", verdict(mbs >= 300));
            } else {
                summaryLine(l + " " + what, missing(name), "", "", ">= 300 MB/s", g_results.count(name) ? "NO" : "");
            }
        }
        // Prints one comparison of times. The ratio is SQLite's time divided by ours: 2.0 s
        // against 0.3 s is 6.7x and meets the target of 5. When either side is missing there is no
        // ratio, and the line tells for each side whether it was not run or failed.
        auto versus = [&](const std::string &what, const std::string &ours, const std::string &theirs) {
            const Result *a = result(l + "/" + ours), *b = result(l + "/" + theirs);
            if (!a || !b) {
                // A missing result that still has an entry in the map is one that failed.
                const bool failed =
                    (!a && g_results.count(l + "/" + ours)) || (!b && g_results.count(l + "/" + theirs));
                summaryLine(l + " " + what, a ? timeText(a->seconds) : missing(l + "/" + ours),
                            b ? timeText(b->seconds) : missing(l + "/" + theirs), "", ">= 5x SQLite",
                            failed ? "NO" : "");
                return;
            }
            const double ratio = b->seconds / a->seconds;
            summaryLine(l + " " + what, timeText(a->seconds), timeText(b->seconds), fmt("%.1fx", ratio), ">= 5x SQLite",
                        verdict(ratio >= 5));
        };
        versus("load", "load", "sqlite_load");
        versus("index+sort", "index", "sqlite_index");
        versus("filter", "filter", "sqlite_filter");
        if (const Result *c = result(l + "/clone"))
            summaryLine(l + " clone", timeText(c->seconds), "", "", "", "");
        if (const Result *fk = result(l + "/findkey")) {
            std::string sq, ratio;
            if (const Result *sfk = result(l + "/sqlite_findkey")) {
                // The recorded time is that of a whole pass, hence the division. The ratio needs
                // none, since both sides make the same number of lookups.
                sq = timeText(sfk->seconds / kLookups);
                ratio = fmt("%.1fx", sfk->seconds / fk->seconds);
            }
            summaryLine(l + " findKey, per lookup", timeText(fk->seconds / kLookups), sq, ratio, "", "");
        }
        if (const Result *m = result(l + "/memory")) {
            const double total = m->counters.at("table_MB");
            std::string sq;
            const Result *sload = result(l + "/sqlite_load");
            if (sload && sload->counters.count("bytes_per_row"))
                sq = fmt("%.1f B/row", sload->counters.at("bytes_per_row"));
            // Only the table of ten million word instances has a memory limit; the other workloads
            // show their total without a verdict.
            const bool bound = l == "words/10M";
            summaryLine(l + " memory", fmt("%.1f B/row", m->counters.at("bytes_per_row")), sq, "", "", "");
            summaryLine(l + " memory in total", fmt("%.0f MB", total), "", "", bound ? "< 600 MB" : "",
                        bound ? verdict(total < 600) : "");
        }
    }
    if (const Result *tf = result("text/1M/filter_text")) {
        const Result *inf = result("text/1M/filter_int");
        const Result *sq = result("text/1M/sqlite_filter_text");
        // Here a higher ratio is worse: it tells how many times longer the text filter takes than
        // the integer filter over the same rows. Without the integer result the ratio and the
        // verdict stay blank.
        const double ratio = inf ? tf->seconds / inf->seconds : 0;
        summaryLine("text/1M text filter", timeText(tf->seconds), sq ? timeText(sq->seconds) : "",
                    inf ? fmt("%.1fx int", ratio) : "", "<= 3x the int filter", inf ? verdict(ratio <= 3) : "");
        if (inf)
            summaryLine("text/1M int filter", timeText(inf->seconds), "", "", "", "");
    }
    for (const auto &[name, what, bound] : {std::tuple{"lines/empty/memory", "empty line table", 2.0},
                                            std::tuple{"lines/1000/memory", "1,000 lines, text aside", 10.0}}) {
        if (const Result *m = result(name)) {
            // The text itself is taken off, so the limit applies to what the table adds to it. For
            // the empty table the text is 0 and the whole figure counts.
            const double held = m->counters.at("table_MB") - m->counters.at("text_MB");
            summaryLine(what, fmt("%.1f MB", held), "", "", fmt("< %.0f MB", bound), verdict(held < bound));
        }
    }
    // The text lengths average about 6.3 KB a line: eleven texts of 450 bytes, nine of 120, the
    // caption of 200 and some short ones. Ten million lines make about 63 GB before any numbers
    // are stored.
    std::printf("lines/10M is not run: 105 columns with ~6 KB of text a line come to about 60 GB, "
                "more than this 24 GB machine holds.\n");
}

// Kept indexes and key search: at the end of this file.
void registerIndexBenchmarks();
void printIndexSummary();

} // namespace

int main(int argc, char **argv)
{
    // Takes the library's own options out of argv. What is left over is an argument nobody knows,
    // and the program ends before any table is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Shape and row count stand here for the name, and again inside the getter: a lambda that
    // captures anything cannot become a plain function pointer. The two must be kept the same.
    struct Size {
        std::string shape;
        std::size_t rows;
        Workload *(*get)();
    };
    // The workload getters are plain functions so that each benchmark can be registered with one.
    static const std::vector<Size> sizes = {
        {"words", 1000000, [] { return &workload("words", 1000000); }},
        {"words", 10000000, [] { return &workload("words", 10000000); }},
        {"lines", 100000, [] { return &workload("lines", 100000); }},
    };
    std::vector<std::string> labels;
    // Benchmarks run in the order of registration. Keeping those of one workload together means
    // each large table is built once, and having the SQLite load first gives the later ones its
    // table.
    for (const Size &s : sizes) {
        const std::string l = s.shape + "/" + rowsLabel(s.rows);
        labels.push_back(l);
        auto reg = [&](const std::string &what, void (*fn)(benchmark::State &, Workload * (*)())) {
            // UseRealTime makes wall-clock time decide how many iterations run, the same time the
            // summary reads.
            return once(benchmark::RegisterBenchmark((l + "/" + what).c_str(), fn, s.get)
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime());
        };
        reg("save", bmSave);
        reg("load", bmLoad);
        // One iteration only: a second could be served from memory the first left behind, and the
        // counters would show that last pass.
        reg("memory", bmMemory)->Iterations(1);
        // One load is enough, as it leaves its table in the workload for the SQLite benchmarks
        // that follow.
        reg("sqlite_load", bmSqlLoad)->Iterations(1);
        reg("index", bmIndex);
        reg("sqlite_index", bmSqlIndex);
        reg("filter", bmFilter);
        reg("sqlite_filter", bmSqlFilter);
        reg("clone", bmClone);
        reg("findkey", bmFindKey);
        reg("sqlite_findkey", bmSqlFindKey);
    }
    registerIndexBenchmarks();

    // For benchmarks that bring their own table and belong to no workload; they are registered
    // with a null getter.
    auto own = [](const char *name, void (*fn)(benchmark::State &, Workload * (*)())) {
        return once(benchmark::RegisterBenchmark(name, fn, nullptr)->Unit(benchmark::kMillisecond)->UseRealTime());
    };
    own("text/1M/filter_text", bmTextFilter);
    own("text/1M/filter_int", bmIntFilter);
    own("text/1M/sqlite_filter_text", bmSqlTextFilter);
    own("lines/empty/memory", bmEmptyLineTable)->Iterations(1);
    own("lines/1000/memory", bmThousandLines)->Iterations(1);

    if (kvbench::smallrun())
        std::printf("A small run: each table holds a hundredth of the rows its name says.\n");
    // Must see every run, as the two summaries below read only what it has put into g_results.
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(labels);
    printIndexSummary();
    return 0;
}

// ------------------------------------------------------------------ kept indexes and key search
// A narrow table of `n` rows (id, a random key, user_rating, a word) changed row by row through
// a cursor: appends read back through an index, edits under a filter (the marking of lines),
// deletes through an index, typed key search and a partial Locate; SQLite does the same work.
// The appends and the marking run again after one record was inserted into the middle of
// natural order, and under a filter event in place of the filter expression.

namespace {

// Divided by the same factor as the row counts, so a small run keeps the proportion: 1,000 appends
// to 10,000 rows instead of 100,000 to a million.
const int kIxAppends = 100000 / kShrink;
const int kIxLookups = 100000 / kShrink;

// The fixed seed makes every call with the same n produce the same rows. ixCursor() depends on it:
// its fresh table must match the SQLite copy made from ixTables(). Each user_rating is 1, which is
// what the marking needs to reach every row.
std::shared_ptr<TableStore> ixStore(std::size_t n)
{
    const QList<FieldDef> defs{FieldDef(QStringLiteral("id"), FieldType::Int32),
                               FieldDef(QStringLiteral("k"), FieldType::Int32),
                               FieldDef(QStringLiteral("user_rating"), FieldType::Int32),
                               FieldDef(QStringLiteral("word"), FieldType::String, 20)};
    auto st = emptyStore(defs, n);
    Rng rng(7);
    // Large enough for the longest word, "w49999", and its closing zero.
    char word[16];
    for (std::size_t r = 0; r < n; ++r) {
        const RowId id = RowId(r);
        num<qint32>(*st, 0).set(id, qint32(r));
        num<qint32>(*st, 1).set(id, qint32(rng.below(1 << 30)));
        num<qint32>(*st, 2).set(id, 1);
        const int len = std::snprintf(word, sizeof word, "w%d", rng.below(50000));
        bytes(*st, 3).set(id, QByteArrayView(word, len));
    }
    return st;
}

// The table and its SQLite twin, built once per size and copied for benchmarks that change it.
struct IxTables {
    std::shared_ptr<TableStore> store;
    std::unique_ptr<Sqlite> sql;
};

// Holds one size at a time. A reference from here, or the SQLite twin reached through it, is good
// only until another size is asked for, so a benchmark keeps to one n throughout.
IxTables &ixTables(std::size_t n)
{
    static std::map<std::size_t, IxTables> held;
    IxTables &t = held[n];
    if (!t.store) {
        // Frees the tables of the other size before the new ones are built. It also removes the
        // entry that t refers to, so a fresh entry is made and t is not touched again.
        held.clear();
        IxTables &fresh = held[n];
        fresh.store = ixStore(n);
        return fresh;
    }
    return t;
}

// The shared twin, loaded at the first use. Work that changes rows must take ixSqlCopy() instead,
// or the benchmarks after it would start from altered data.
Sqlite &ixSql(std::size_t n)
{
    IxTables &t = ixTables(n);
    if (!t.sql) {
        t.sql = std::make_unique<Sqlite>();
        sqliteLoad(*t.sql, *t.store);
    }
    return *t.sql;
}

// A fresh SQLite copy of the table, for work that changes it.
std::unique_ptr<Sqlite> ixSqlCopy(std::size_t n)
{
    // The backup copies the database page by page, indexes included. The benchmarks that create
    // ixk on their copy therefore need a twin that does not have it yet. bmSqlIxFindKey adds it to
    // the twin, and for that reason its cases come after them in ixCases().
    Sqlite &src = ixSql(n);
    auto db = std::make_unique<Sqlite>();
    sqlite3_backup *b = sqlite3_backup_init(db->db, "main", src.db, "main");
    // -1 copies the remaining pages in one step, so no loop is needed.
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return db;
}

// Builds a store of its own each time and does not share the one in ixTables(), because the
// appends, edits and deletes would otherwise alter the rows later benchmarks start from.
std::unique_ptr<DataSet> ixCursor(std::size_t n)
{
    auto ds = std::make_unique<DataSet>(QStringLiteral("ix"));
    ds->openStore(ixStore(n)); // the same rows as ixTables(n), made afresh to be changed
    return ds;
}

// How the cursor is set up before the timed work.
enum class IxSetup {
    Plain,
    Inserted, // one record inserted into the middle of natural order first
    Event,    // the filter is a filter event
};

// Inserts one record before the middle record of natural order through a cursor of its own.
void insertIntoMiddle(DataSet &ds, std::size_t n)
{
    DataSet natural(QStringLiteral("natural"));
    natural.cloneCursor(ds);
    natural.setRecNo(int(n / 2));
    // The key 1 << 29 lies in the middle of the random keys from 0 to 2^30 - 1, so the record does
    // not land at an end of the index either. The user_rating of 0 keeps it out of the marking,
    // and no other row has the id -1.
    natural.insertRecord({-1, 1 << 29, 0, QStringLiteral("middle")});
}

// The common body of the three append benchmarks. Each iteration gets a fresh table, prepared
// untimed, and then appends rows one by one, reading each back through the index on k. The setup
// changes only what was done to the table or cursor beforehand, so the three times can be
// compared.
void ixAppendRead(benchmark::State &state, IxSetup setup)
{
    const std::size_t n = std::size_t(state.range(0));
    // The row put into the middle is part of the final count and has to be allowed for in the
    // check at the end.
    const int extra = setup == IxSetup::Inserted ? 1 : 0;
    Rng rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = ixCursor(n);
        ds->setIndexFieldNames(QStringLiteral("k"));
        if (setup == IxSetup::Inserted)
            insertIntoMiddle(*ds, n);
        if (setup == IxSetup::Event) {
            // Keeps every row, as the plain appends show every row.
            ds->setFilterCallback([](DataSet &d) { return d.field(2).asInteger() >= 0; });
            ds->setFiltered(true);
        }
        ds->first();
        Field id = ds->field(0), k = ds->field(1), rating = ds->field(2), word = ds->field(3);
        state.ResumeTiming();
        for (int i = 0; i < kIxAppends; ++i) {
            const qint32 key = qint32(rng.below(1 << 30));
            ds->append();
            id.setInteger(qint32(n) + i);
            k.setInteger(key);
            rating.setInteger(0);
            word.setString(QStringLiteral("new"));
            ds->post();
            // After the post the cursor must stand on the row just appended, at its place in the
            // index. Reading k back proves it is that row, and asking for recNo makes the position
            // in the index part of the measured work.
            if (k.asInteger() != key || ds->recNo() < 1)
                state.SkipWithError("the appended row was not the current one in the index");
        }
        state.PauseTiming();
        // With a million rows, 100,000 appends and the inserted record this must be 1,100,001. In
        // the filter event case it also shows that the event kept every row.
        if (ds->recordCount() != int(n) + kIxAppends + extra)
            state.SkipWithError("rows were lost");
        ds.reset();
        state.ResumeTiming();
    }
}

void bmIxAppendRead(benchmark::State &state)
{
    ixAppendRead(state, IxSetup::Plain);
}

void bmIxAppendReadInserted(benchmark::State &state)
{
    ixAppendRead(state, IxSetup::Inserted);
}

void bmIxAppendReadEvent(benchmark::State &state)
{
    ixAppendRead(state, IxSetup::Event);
}

// The same seed as ixAppendRead gives the same keys in the same order. Each row is inserted and at
// once looked up by its key, the counterpart of reading the current row back.
void bmSqlIxAppendRead(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    Rng rng(11);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = ixSqlCopy(n);
        db->exec("CREATE INDEX ixk ON t(k)");
        sqlite3_stmt *ins = db->prepare("INSERT INTO t VALUES(?,?,?,?)");
        sqlite3_stmt *get = db->prepare("SELECT id FROM t WHERE k=?");
        state.ResumeTiming();
        // One transaction around the whole work, so that SQLite is not charged for a commit per
        // row.
        db->exec("BEGIN");
        for (int i = 0; i < kIxAppends; ++i) {
            const qint32 key = qint32(rng.below(1 << 30));
            sqlite3_bind_int(ins, 1, int(n) + i);
            sqlite3_bind_int(ins, 2, key);
            sqlite3_bind_int(ins, 3, 0);
            sqlite3_bind_text(ins, 4, "new", 3, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            sqlite3_bind_int(get, 1, key);
            if (sqlite3_step(get) != SQLITE_ROW)
                state.SkipWithError("the inserted row was not found");
            sqlite3_reset(get);
        }
        db->exec("COMMIT");
        state.PauseTiming();
        // The statements go before the database, which does not close while one is open.
        sqlite3_finalize(ins);
        sqlite3_finalize(get);
        db.reset();
        state.ResumeTiming();
    }
}

// Every row of the table under the filter user_rating=1 set to 0, one edit at a time: each
// edited row leaves the view and the cursor stands on the next.
void ixMarking(benchmark::State &state, IxSetup setup)
{
    const std::size_t n = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = ixCursor(n);
        if (setup == IxSetup::Inserted)
            insertIntoMiddle(*ds, n); // its user_rating is 0: it is not marked
        if (setup == IxSetup::Event)
            ds->setFilterCallback([](DataSet &d) { return d.field(2).asInteger() == 1; });
        else
            ds->setFilter(QStringLiteral("user_rating=1"));
        ds->setFiltered(true);
        ds->first();
        Field rating = ds->field(2);
        std::size_t edits = 0;
        state.ResumeTiming();
        // There is no step forward in this loop. Setting user_rating to 0 takes the row out of the
        // filter, and the cursor then stands on the following row; an added move would skip every
        // second one.
        while (!ds->eof()) {
            ds->edit();
            rating.setInteger(0);
            ds->post();
            ++edits;
        }
        state.PauseTiming();
        // Each row must have been edited exactly once and none may be left in view. The record of
        // the Inserted setup never was in view, so the expected count is n in every setup.
        if (edits != n || ds->recordCount() != 0)
            state.SkipWithError("the marking did not reach every row");
        ds.reset();
        state.ResumeTiming();
    }
}

void bmIxMarking(benchmark::State &state)
{
    ixMarking(state, IxSetup::Plain);
}

void bmIxMarkingInserted(benchmark::State &state)
{
    ixMarking(state, IxSetup::Inserted);
}

void bmIxMarkingEvent(benchmark::State &state)
{
    ixMarking(state, IxSetup::Event);
}

// A record deleted through the index and another appended, 100k times: deleted rows left in
// natural order must not cost a pass over it at every append.
void bmIxDeleteAppend(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    Rng rng(13);
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = ixCursor(n);
        ds->setIndexFieldNames(QStringLiteral("k"));
        ds->first();
        state.ResumeTiming();
        for (int i = 0; i < kIxAppends; ++i) {
            ds->moveBy(7);
            ds->deleteRecord();
            ds->appendRecord({qint32(n) + i, qint32(rng.below(1 << 30)), 0, QStringLiteral("new")});
        }
        state.PauseTiming();
        // Each pass takes one row away and adds one, so the count must be what it was at the
        // start.
        if (ds->recordCount() != int(n))
            state.SkipWithError("rows were lost");
        ds.reset();
        state.ResumeTiming();
    }
}

void bmSqlIxDeleteAppend(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    Rng rng(13);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = ixSqlCopy(n);
        db->exec("CREATE INDEX ixk ON t(k)");
        // Finds the row seven places further on in key order, as moveBy(7) does in the engine's
        // version. The key it returns is where the next search starts.
        sqlite3_stmt *next = db->prepare("SELECT rowid, k FROM t WHERE k>=? ORDER BY k LIMIT 1 OFFSET 7");
        sqlite3_stmt *del = db->prepare("DELETE FROM t WHERE rowid=?");
        sqlite3_stmt *ins = db->prepare("INSERT INTO t VALUES(?,?,?,?)");
        state.ResumeTiming();
        db->exec("BEGIN");
        std::int64_t at = 0;
        for (int i = 0; i < kIxAppends; ++i) {
            sqlite3_bind_int64(next, 1, at);
            if (sqlite3_step(next) == SQLITE_ROW) {
                const std::int64_t row = sqlite3_column_int64(next, 0);
                at = sqlite3_column_int64(next, 1);
                // Both columns have been read by now. The reset ends the read before the table
                // changes under it.
                sqlite3_reset(next);
                sqlite3_bind_int64(del, 1, row);
                sqlite3_step(del);
                sqlite3_reset(del);
            } else {
                sqlite3_reset(next);
            }
            sqlite3_bind_int(ins, 1, int(n) + i);
            sqlite3_bind_int(ins, 2, rng.below(1 << 30));
            sqlite3_bind_int(ins, 3, 0);
            sqlite3_bind_text(ins, 4, "new", 3, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        db->exec("COMMIT");
        state.PauseTiming();
        sqlite3_finalize(next);
        sqlite3_finalize(del);
        sqlite3_finalize(ins);
        db.reset();
        state.ResumeTiming();
    }
}

void bmSqlIxMarking(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = ixSqlCopy(n);
        // Asks for the next unmarked row after the last one changed. Starting from the last row
        // number spares SQLite a new pass over the rows already marked; 0 lies before the first,
        // since its row numbers begin at 1.
        sqlite3_stmt *first = db->prepare("SELECT rowid FROM t WHERE user_rating=1 AND rowid>? ORDER BY rowid LIMIT 1");
        sqlite3_stmt *mark = db->prepare("UPDATE t SET user_rating=0 WHERE rowid=?");
        std::size_t edits = 0;
        state.ResumeTiming();
        db->exec("BEGIN");
        std::int64_t at = 0;
        for (;;) {
            sqlite3_bind_int64(first, 1, at);
            if (sqlite3_step(first) != SQLITE_ROW)
                break;
            at = sqlite3_column_int64(first, 0);
            sqlite3_reset(first);
            sqlite3_bind_int64(mark, 1, at);
            sqlite3_step(mark);
            sqlite3_reset(mark);
            ++edits;
        }
        // The break leaves the loop before the reset inside it, so the statement is reset here,
        // ahead of the commit.
        sqlite3_reset(first);
        db->exec("COMMIT");
        state.PauseTiming();
        sqlite3_finalize(first);
        sqlite3_finalize(mark);
        if (edits != n)
            state.SkipWithError("the marking did not reach every row");
        db.reset();
        state.ResumeTiming();
    }
}

// Every tenth row in index order deleted through the cursor.
void bmIxDelete(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = ixCursor(n);
        ds->setIndexFieldNames(QStringLiteral("k"));
        ds->first();
        std::size_t deleted = 0;
        state.ResumeTiming();
        while (!ds->eof()) {
            ds->deleteRecord();
            ++deleted;
            // The delete leaves the cursor on the following record, so nine more steps reach the
            // tenth. In index order the deleted ones are 0, 10, 20 and so on.
            ds->moveBy(9);
        }
        state.PauseTiming();
        // Rounds up, because the first row is always deleted: 25 rows lose numbers 0, 10 and 20,
        // and (25 + 9) / 10 is 3.
        if (deleted != (n + 9) / 10 || ds->recordCount() != int(n - deleted))
            state.SkipWithError("not every tenth row was deleted");
        ds.reset();
        state.ResumeTiming();
    }
}

void bmSqlIxDelete(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = ixSqlCopy(n);
        db->exec("CREATE INDEX ixk ON t(k)");
        sqlite3_stmt *walk = db->prepare("SELECT rowid FROM t ORDER BY k");
        sqlite3_stmt *del = db->prepare("DELETE FROM t WHERE rowid=?");
        std::size_t deleted = 0;
        state.ResumeTiming();
        db->exec("BEGIN");
        // The row numbers are collected first and deleted after the walk has ended. Deleting
        // during the walk would change the index it is reading, and the tenth row could be a
        // different one.
        std::vector<std::int64_t> doomed;
        for (std::size_t i = 0; sqlite3_step(walk) == SQLITE_ROW; ++i)
            if (i % 10 == 0)
                doomed.push_back(sqlite3_column_int64(walk, 0));
        sqlite3_reset(walk);
        for (std::int64_t r : doomed) {
            sqlite3_bind_int64(del, 1, r);
            sqlite3_step(del);
            sqlite3_reset(del);
            ++deleted;
        }
        db->exec("COMMIT");
        state.PauseTiming();
        sqlite3_finalize(walk);
        sqlite3_finalize(del);
        if (deleted != (n + 9) / 10)
            state.SkipWithError("not every tenth row was deleted");
        db.reset();
        state.ResumeTiming();
    }
}

// Reads keys from random rows of the shared table, so each of them exists. The seed is fixed, and
// the engine and SQLite search for the same keys in the same order.
std::vector<qint32> ixLookupKeys(std::size_t n)
{
    const TableStore &st = *ixTables(n).store;
    Rng rng(99);
    std::vector<qint32> keys(kIxLookups);
    for (qint32 &k : keys)
        k = static_cast<const NumericColumn<qint32> &>(*st.columns[1]).get(RowId(rng.below(int(n))));
    return keys;
}

// FindKey on the integer key k.
void bmIxFindKey(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    DataSet ds(QStringLiteral("ix"));
    ds.openStore(ixTables(n).store); // read only: shares the rows
    ds.setIndexFieldNames(QStringLiteral("k"));
    ds.first();
    const std::vector<qint32> keys = ixLookupKeys(n);
    // The engine takes its keys as variant lists. They are made before the loop so that the time
    // shows the search and not the making of lists.
    std::vector<QVariantList> asKeys;
    asKeys.reserve(keys.size());
    for (qint32 k : keys)
        asKeys.push_back({k});
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QVariantList &k : asKeys)
            found += ds.findKey(k) ? 1 : 0;
    }
    if (found != kIxLookups)
        state.SkipWithError("a key taken from the table was not found");
}

void bmSqlIxFindKey(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    Sqlite &db = ixSql(n);
    // This goes into the shared twin and stays there. IF NOT EXISTS lets the benchmark run again
    // on the same twin, as with repetitions.
    db.exec("CREATE INDEX IF NOT EXISTS ixk ON t(k)");
    const std::vector<qint32> keys = ixLookupKeys(n);
    sqlite3_stmt *q = db.prepare("SELECT rowid FROM t WHERE k=?");
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (qint32 k : keys) {
            sqlite3_bind_int(q, 1, k);
            if (sqlite3_step(q) == SQLITE_ROW)
                ++found;
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    if (found != kIxLookups)
        state.SkipWithError("a key taken from the table was not found");
}

// A partial, case-insensitive Locate that matches no row: one pass over every row.
void bmIxLocate(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    DataSet ds(QStringLiteral("ix"));
    ds.openStore(ixTables(n).store);
    for (auto _ : state)
        if (ds.locate(QStringLiteral("word"), {QStringLiteral("W5x")}, loPartialKey | loCaseInsensitive))
            state.SkipWithError("a word that no row holds was found");
}

void bmSqlIxLocate(benchmark::State &state)
{
    const std::size_t n = std::size_t(state.range(0));
    Sqlite &db = ixSql(n);
    // LIKE ignores the case of ASCII letters, and the closing % makes it a prefix test, as the two
    // Locate options do. Every word is a "w" followed by digits only, so nothing matches and LIMIT
    // 1 cannot end the pass early.
    sqlite3_stmt *q = db.prepare("SELECT rowid FROM t WHERE word LIKE 'W5x%' LIMIT 1");
    for (auto _ : state) {
        if (sqlite3_step(q) == SQLITE_ROW)
            state.SkipWithError("a word that no row holds was found");
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
}

// One line of the index summary: the benchmark of ours, the SQLite one it is compared with, and
// the functions for both. `rows` is the full size; the registration divides it in a small run.
struct IxCase {
    const char *what;
    const char *ours, *theirs;
    std::int64_t rows;
    void (*fn)(benchmark::State &);
    void (*sqlFn)(benchmark::State &);
    // Must be the name of another case's `ours`, since the summary looks its time up by that name.
    // Null means there is no plain version to compare with.
    const char *plain = nullptr; // the same work without the insert or the filter event
};

const std::vector<IxCase> &ixCases()
{
    // Cases that name the same SQLite benchmark must give it the same function and row count,
    // since only the first of them is registered. The order is also the order of the runs.
    static const std::vector<IxCase> cases = {
        {"append 100k, read via index", "ix/append_read/1M", "ix/sqlite_append_read/1M", 1000000, bmIxAppendRead,
         bmSqlIxAppendRead},
        {"marking 20k under a filter", "ix/marking/20k", "ix/sqlite_marking/20k", 20000, bmIxMarking, bmSqlIxMarking},
        {"marking 1M under a filter", "ix/marking/1M", "ix/sqlite_marking/1M", 1000000, bmIxMarking, bmSqlIxMarking},
        {"append/read after an insert", "ix/append_read_inserted/1M", "ix/sqlite_append_read/1M", 1000000,
         bmIxAppendReadInserted, bmSqlIxAppendRead, "ix/append_read/1M"},
        {"append/read, filter event", "ix/append_read_event/1M", "ix/sqlite_append_read/1M", 1000000,
         bmIxAppendReadEvent, bmSqlIxAppendRead, "ix/append_read/1M"},
        {"marking 1M after an insert", "ix/marking_inserted/1M", "ix/sqlite_marking/1M", 1000000, bmIxMarkingInserted,
         bmSqlIxMarking, "ix/marking/1M"},
        {"marking 1M, filter event", "ix/marking_event/1M", "ix/sqlite_marking/1M", 1000000, bmIxMarkingEvent,
         bmSqlIxMarking, "ix/marking/1M"},
        {"delete+append 100k of 1M", "ix/delete_append/1M", "ix/sqlite_delete_append/1M", 1000000, bmIxDeleteAppend,
         bmSqlIxDeleteAppend},
        {"delete every 10th of 1M", "ix/delete/1M", "ix/sqlite_delete/1M", 1000000, bmIxDelete, bmSqlIxDelete},
        {"partial Locate, 1M rows", "ix/locate/1M", "ix/sqlite_locate/1M", 1000000, bmIxLocate, bmSqlIxLocate},
        {"findKey int 1M, per lookup", "ix/findkey/1M", "ix/sqlite_findkey/1M", 1000000, bmIxFindKey, bmSqlIxFindKey},
        {"findKey int 10M, per lookup", "ix/findkey/10M", "ix/sqlite_findkey/10M", 10000000, bmIxFindKey,
         bmSqlIxFindKey},
    };
    return cases;
}

void registerIndexBenchmarks()
{
    std::set<std::string> registered; // SQLite does the same work for several of ours
    for (const IxCase &c : ixCases()) {
        // Appends, markings and deletes use up the table they work on, and each pass needs a new
        // one, so they run once. Key search and Locate change nothing and may repeat until their
        // time is steady.
        const bool single = std::string(c.ours).find("findkey") == std::string::npos &&
                            std::string(c.ours).find("locate") == std::string::npos;
        for (const auto &[name, fn] : {std::pair{c.ours, c.fn}, std::pair{c.theirs, c.sqlFn}}) {
            if (!registered.insert(name).second)
                continue;
            // The argument reaches the benchmark as state.range(0), and the library adds it to the
            // name it shows: ix/findkey/1M appears as ix/findkey/1M/1000000.
            auto *b = benchmark::RegisterBenchmark(name, fn)
                          ->Arg(c.rows / kShrink)
                          ->Unit(benchmark::kMillisecond)
                          ->UseRealTime();
            if (single)
                b->Iterations(1);
            once(b);
        }
    }
}

// Prints one line per case with both times, their ratio and the target that belongs to the name.
// Cases without a target show their figures and no verdict.
void printIndexSummary()
{
    auto verdict = [](bool ok) { return ok ? "yes" : "NO"; };
    for (const IxCase &c : ixCases()) {
        const std::string arg; // results are kept by function name, without the row count
        const Result *a = result(std::string(c.ours) + arg), *b = result(std::string(c.theirs) + arg);
        // Leaves a case out when neither side has a result and ours was not even tried. If ours
        // failed, its line stays, with the message in place of the time.
        if (!a && !b && !g_results.count(std::string(c.ours) + arg))
            continue;
        const bool perLookup = std::string(c.ours).find("findkey") != std::string::npos;
        // Only the key searches are shown per lookup; the other times are those of the whole job.
        const double div = perLookup ? kIxLookups : 1;
        const std::string ours = a ? timeText(a->seconds / div) : missing(std::string(c.ours) + arg);
        const std::string theirs = b ? timeText(b->seconds / div) : missing(std::string(c.theirs) + arg);
        const double ratio = a && b ? b->seconds / a->seconds : 0;
        const std::string r = a && b ? fmt("%.1fx", ratio) : "";
        std::string target;
        const char *met = "";
        const std::string key = c.ours;
        if (key == "ix/append_read/1M") {
            target = "< 1 s, >= 5x SQLite";
            // Both conditions count: 0.8 s against SQLite's 4.4 s is 5.5x and passes, while 1.2 s
            // fails however slow SQLite is. If either result is missing the verdict is "NO",
            // because the target cannot be shown to be met.
            met = a && b ? verdict(a->seconds < 1 && ratio >= 5) : "NO";
        } else if (key == "ix/marking/20k") {
            target = "< 50 ms";
            met = a ? verdict(a->seconds < 0.05) : "NO";
        } else if (key == "ix/marking/1M") {
            target = "< 2 s";
            met = a ? verdict(a->seconds < 2) : "NO";
        } else if (key == "ix/findkey/10M") {
            target = ">= 3x SQLite";
            met = a && b ? verdict(ratio >= 3) : "NO";
        } else if (key == "ix/delete_append/1M") {
            target = "< 1 s";
            met = a ? verdict(a->seconds < 1) : "NO";
        } else if (c.plain) {
            // The target is relative: the same work after an insert or with a filter event may
            // take at most twice the plain time. substr(3) drops the leading "ix/", which gives
            // "<= 2x of marking/1M".
            const Result *p = result(c.plain);
            target = "<= 2x of " + std::string(c.plain).substr(3);
            met = a && p ? verdict(a->seconds <= 2 * p->seconds) : "NO";
        }
        summaryLine(c.what, ours, theirs, r, target, met);
    }
}

} // namespace
