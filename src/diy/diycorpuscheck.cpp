/*
 * Decides whether a set of corpus tables fits together, and raises DIYCorpusFileInvalid at the
 * first fault it meets. A TableCheck wraps one table and hands out its columns once their type,
 * presence, nulls and signs have passed; an IdPlaces turns an id column into a look-up from id to
 * row place. The order of the checks matters: texts, sentences, lexicon and pairs are indexed
 * before the tables whose ids point into them. Row places also tie word instances to the lexicon,
 * since instances are tallied by place and compared with the stored frequencies. The tables are
 * read here, not changed.
 */
#include "diycorpuscheck.h"

#include "diycorpusfile.h"

#include "dataset/column.h"
#include "dataset/tablestore.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv::diy {

using kv::dataset::Column;
using kv::dataset::DataSet;
using kv::dataset::FieldType;
using kv::dataset::NumericColumn;
using kv::dataset::RowId;
using kv::dataset::TableStore;

namespace {

// Bits to be combined with |. A rule of 0 still has the field's type checked when the field is
// there.
enum Rule : unsigned {
    Needed = 1,     // the readers cannot do without it
    NotNull = 2,    // every row has a value (ids and keys)
    NotNegative = 4 // a count
};

struct FieldRule {
    const char *name;
    FieldType type;
    // Unsigned rather than Rule, because or-ing two Rule values gives an integer that would need a
    // cast back.
    unsigned rules;
};

[[noreturn]] void fail(const char *blob, const std::string &what)
{
    throw DIYCorpusFileInvalid(std::string(blob) + ": " + what);
}

class TableCheck {
public:
    TableCheck(DataSet *t, const char *blob) : m_blob(blob)
    {
        // A null or closed table leaves m_store null, so rows() is 0 and field() returns null even
        // for a Needed field. The pointer is not owned: the table must keep this store for as long
        // as the object is used.
        if (t && t->isOpen())
            m_store = t->store();
    }
    std::size_t rows() const { return m_store ? m_store->natural.size() : 0; }

    // The column when the file has it in the right type; raises for a wrong type, a missing
    // needed field, a null where none may be and a negative count.
    const Column *field(const FieldRule &rule) const
    {
        if (!m_store)
            return nullptr;
        const int i = m_store->fieldIndex(QString::fromLatin1(rule.name));
        if (i < 0) {
            // An absent optional field gives null, the same answer as a closed table, so callers
            // test the pointer before they read through it.
            if (rule.rules & Needed)
                fail(m_blob, std::string("Field '") + rule.name + "' not found");
            return nullptr;
        }
        const FieldType type = m_store->fields[i].type;
        // Text types stand in for one another, while other types must share the wanted type's
        // value kind. eachvalue casts without a check, so a column of another kind must be stopped
        // here.
        const bool fits = kv::dataset::isTextType(rule.type)
                              ? kv::dataset::isTextType(type)
                              : kv::dataset::kindOf(type) == kv::dataset::kindOf(rule.type);
        if (!fits)
            fail(m_blob, std::string("Field '") + rule.name + "' is " + kv::dataset::fieldTypeName(type).toStdString() +
                             ", not " + kv::dataset::fieldTypeName(rule.type).toStdString());
        const Column &c = *m_store->columns[std::size_t(i)];
        // hasNulls is the cheap first test. The live rows are then looked at one by one, so a null
        // in a row outside natural is no fault.
        if ((rule.rules & NotNull) && c.hasNulls())
            for (RowId r : m_store->natural)
                if (c.isNull(r))
                    fail(m_blob, std::string("Field '") + rule.name + "' is empty in a row");
        // The sign is tested for columns of the 32-bit kind, which is what eachvalue<qint32> can
        // read. A null count reads as 0 and passes.
        if ((rule.rules & NotNegative) && kv::dataset::kindOf(type) == kv::dataset::ValueKind::I32)
            eachvalue<qint32>(c, [&](qint32 v) {
                if (v < 0)
                    fail(m_blob,
                         std::string("Field '") + rule.name + "' holds the negative count " + std::to_string(v));
            });
        return &c;
    }

    // Calls f with each live row's value of an integer column of type T; a null cell reads as 0.
    template <typename T, typename F> void eachvalue(const Column &c, F &&f) const
    {
        const auto &col = static_cast<const NumericColumn<T> &>(c);
        const bool nulls = col.hasNulls();
        col.withValues([&](auto reader) {
            // Values come in the order of natural, and callers depend on it: IdPlaces and the
            // frequency check both count places alongside this loop.
            for (RowId r : m_store->natural)
                f(nulls && col.isNull(r) ? T(0) : T(reader(r)));
        });
    }

    const char *blob() const { return m_blob; }
    [[noreturn]] void failure(const std::string &what) const { fail(m_blob, what); }

private:
    TableStore *m_store = nullptr;
    const char *m_blob;
};

// Integer ids to their row's place in their table, each found once: a flat table where the ids
// are close together (as a corpus's are), else a hash.
class IdPlaces {
public:
    // Places count from 0, so -1 cannot be mistaken for a row.
    static constexpr qint32 kNone = -1;

    IdPlaces(const TableCheck &t, const Column *ids, const char *field)
    {
        // Without a column m_flat stays true over an empty m_places, so find answers kNone for
        // whatever id it is given.
        if (!ids)
            return;
        // With the extremes swapped, the first id sets both. In a table without rows they stay
        // swapped, and the n > 0 test below keeps their difference out of the decision.
        qint32 lo = std::numeric_limits<qint32>::max(), hi = std::numeric_limits<qint32>::min();
        t.eachvalue<qint32>(*ids, [&](qint32 v) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        });
        const std::size_t n = t.rows();
        // Three rows with ids from 5 to 9 span 4, within 4 * 3 + 1024 = 1036, so 5 places are made
        // and id 7 sits at index 2. Two rows with ids 1 and 5000 span 4999, above 1032, and go to
        // the hash. The subtraction is done in 64 bits because two 32-bit ids can lie further
        // apart than 32 signed bits hold.
        m_flat = n > 0 && std::uint64_t(qint64(hi) - qint64(lo)) <= 4 * std::uint64_t(n) + 1024;
        m_lo = lo;
        if (m_flat)
            m_places.assign(std::size_t(qint64(hi) - qint64(lo)) + 1, kNone);
        else
            m_hash.reserve(n);
        qint32 place = 0;
        t.eachvalue<qint32>(*ids, [&](qint32 v) {
            bool added;
            if (m_flat) {
                qint32 &p = m_places[std::size_t(qint64(v) - m_lo)];
                added = p == kNone;
                if (added)
                    p = place;
            } else {
                // emplace leaves an existing entry alone and reports false, which marks a repeated
                // id just as an occupied place does in the flat table.
                added = m_hash.emplace(v, place).second;
            }
            if (!added)
                t.failure(std::string("Field '") + field + "' holds the id " + std::to_string(v) + " twice");
            ++place;
        });
    }
    qint32 find(qint32 id) const
    {
        if (m_flat) {
            // The id comes from another table and may lie outside the range the flat table covers,
            // hence the 64-bit difference and the bounds test before indexing.
            const qint64 at = qint64(id) - m_lo;
            return at >= 0 && at < qint64(m_places.size()) ? m_places[std::size_t(at)] : kNone;
        }
        const auto it = m_hash.find(id);
        return it == m_hash.end() ? kNone : it->second;
    }

private:
    bool m_flat = true;
    qint64 m_lo = 0;
    std::vector<qint32> m_places;
    std::unordered_map<qint32, qint32> m_hash;
};

// Every value of `column` (in table `t`) is an id of `target`.
void checkpointsinto(const TableCheck &t, const Column *column, const char *field, const IdPlaces &target,
                     const char *targetName)
{
    if (!column)
        return;
    // A null would be looked up as the id 0, so the callers ask for these columns with NotNull
    // first.
    t.eachvalue<qint32>(*column, [&](qint32 v) {
        if (target.find(v) == IdPlaces::kNone)
            t.failure(std::string("Field '") + field + "' holds " + std::to_string(v) + ", which is in no row of " +
                      targetName);
    });
}

constexpr FieldType I32 = FieldType::Int32, U8 = FieldType::UInt8, U16 = FieldType::UInt16, Text = FieldType::Memo;

} // namespace

void checkdiycorpustables(const DIYCorpusTables &tables, qint64 tokenCount)
{
    // Non-negative frequencies could not sum to a negative count anyway, but testing it first
    // names the real cause before a table is read.
    if (tokenCount < 0)
        throw DIYCorpusFileInvalid("KvoTokenCount: the negative count " + std::to_string(tokenCount));

    const TableCheck texts(tables.texts, "KvoTexts");
    const Column *textId = texts.field({"idcorpustexts", I32, Needed | NotNull});
    // The fields must be there, but their cells may be null.
    for (const char *f : {"filename", "corpustext", "textcategory"})
        texts.field({f, Text, Needed});
    const IdPlaces textPlaces(texts, textId, "idcorpustexts");

    const TableCheck sentences(tables.sentences, "KvoSentences");
    checkpointsinto(sentences, sentences.field({"idcorpustexts", I32, Needed | NotNull}), "idcorpustexts", textPlaces,
                    "KvoTexts");
    sentences.field({"paragraphno", I32, Needed});
    const Column *sentenceNo = sentences.field({"sentenceno", I32, Needed | NotNull});
    sentences.field({"cb_string", Text, Needed});
    sentences.field({"paragraphfeature", U8, 0});
    sentences.field({"cb_speaker", Text, 0});
    const IdPlaces sentencePlaces(sentences, sentenceNo, "sentenceno");

    const TableCheck counts(tables.counts, "KvoSubTotals");
    checkpointsinto(counts, counts.field({"textid", I32, Needed | NotNull}), "textid", textPlaces, "KvoTexts");
    counts.field({"subtotal", I32, Needed | NotNegative});
    // The remaining count fields have no fixed names, so the table's own definitions are walked.
    // Whatever such a field is called, it must hold non-negative integers.
    if (tables.counts && tables.counts->isOpen())
        for (const kv::dataset::FieldDef &d : std::as_const(*tables.counts).fieldDefs()) {
            // field() gets a bare pointer into this array, so it has to live until the call
            // returns.
            const QByteArray n = d.name.toLatin1();
            if (n != "textid" && n != "subtotal")
                counts.field({n.constData(), I32, NotNegative});
        }

    const TableCheck words(tables.words, "KvoLexicon");
    words.field({"rownumber", I32, 0});
    const Column *lexId = words.field({"lex_id", I32, Needed | NotNull});
    words.field({"lex_form", Text, Needed | NotNull});
    const Column *lexFreq = words.field({"lex_freq", I32, Needed | NotNull | NotNegative});
    words.field({"lex_class", U16, Needed});
    const IdPlaces wordPlaces(words, lexId, "lex_id");

    // Each form's frequency is the number of its instances, and the token count their sum.
    const TableCheck instances(tables.instances, "KvoWordInstances");
    const Column *instLex = instances.field({"lex_id", I32, Needed | NotNull});
    checkpointsinto(instances, instances.field({"textid", I32, Needed | NotNull}), "textid", textPlaces, "KvoTexts");
    checkpointsinto(instances, instances.field({"sentenceid", I32, Needed | NotNull}), "sentenceid", sentencePlaces,
                    "KvoSentences");
    for (const char *f : {"word_number", "wordid", "word_start", "word_end", "kwic_start", "kwic_end"})
        instances.field({f, I32, Needed});
    instances.field({"word_number_in_text", I32, 0});
    instances.field({"quote_and_position", U8, 0});
    // Indexed by a form's place in the lexicon, not by its id. With no instances the tallies stay
    // 0, and a form with another frequency then fails below.
    std::vector<qint64> perForm(words.rows(), 0);
    if (instLex)
        instances.eachvalue<qint32>(*instLex, [&](qint32 v) {
            const qint32 place = wordPlaces.find(v);
            if (place == IdPlaces::kNone)
                instances.failure("Field 'lex_id' holds " + std::to_string(v) + ", which is in no row of KvoLexicon");
            ++perForm[std::size_t(place)];
        });
    qint64 sum = 0;
    if (lexFreq) {
        // This walk visits the lexicon in the same order as the one that numbered its places. The
        // form in the third row has place 2 whatever its id, so its lex_freq must equal
        // perForm[2].
        std::size_t place = 0;
        words.eachvalue<qint32>(*lexFreq, [&](qint32 v) {
            if (v != perForm[place])
                words.failure("Field 'lex_freq' holds " + std::to_string(v) + " for a form with " +
                              std::to_string(perForm[place]) + " word instances");
            sum += v;
            ++place;
        });
    }
    // With a closed lexicon the sum is still 0, so a token count other than 0 is refused.
    if (sum != tokenCount)
        throw DIYCorpusFileInvalid("KvoTokenCount: " + std::to_string(tokenCount) +
                                   ", but the lexicon's frequencies sum to " + std::to_string(sum));

    const TableCheck pairs(tables.pairs, "KvoPairs");
    // The two form ids are not looked up in the lexicon: diymergecorpus stores 0 for a pair's form
    // that the lexicon lacks, and such a corpus has to pass when it is read again.
    pairs.field({"lex_id1", I32, Needed});
    pairs.field({"lex_id2", I32, Needed});
    pairs.field({"lex_form1", Text, Needed | NotNull});
    pairs.field({"lex_form2", Text, Needed | NotNull});
    const Column *pairId = pairs.field({"pair_id", I32, Needed | NotNull});
    for (const char *f : {"freq1", "freq2", "freq3", "freq4", "freq5", "freq6", "freq7", "freq8"})
        pairs.field({f, I32, Needed | NotNegative});
    const IdPlaces pairPlaces(pairs, pairId, "pair_id");

    const TableCheck pairInstances(tables.pairInstances, "KvoPairInstances");
    checkpointsinto(pairInstances, pairInstances.field({"pair_id", I32, Needed | NotNull}), "pair_id", pairPlaces,
                    "KvoPairs");
    checkpointsinto(pairInstances, pairInstances.field({"textid", I32, Needed | NotNull}), "textid", textPlaces,
                    "KvoTexts");
    // The position picks one of the pair's eight frequencies.
    if (const Column *position = pairInstances.field({"col_position", U8, Needed | NotNull}))
        pairInstances.eachvalue<quint8>(*position, [&](quint8 v) {
            if (v < 1 || v > 8)
                pairInstances.failure("Field 'col_position' holds " + std::to_string(v) + ", not 1 to 8");
        });
}

} // namespace kv::diy
