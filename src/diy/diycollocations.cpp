/*
 * Turns the pair table of a corpus into scored collocates of one node word, and those into scores
 * for single lines of text. DIYPairIndex sorts the pair rows by either id and holds the lexicon by
 * form; it works on row ids and a pointer into the table's store, so it has to be checked with
 * current() before reuse. computediycollocations reads the node's rows from both orders, turns the
 * second set round so that the node comes first, and scores each row. The rows then go to
 * writediycollocations for the results table, or to DIYCollocationScores, which weighs the eight
 * slots around a node by them.
 */
#include "diycollocations.h"
#include "storefields.h"

#include "dataset/column.h"
#include "dataset/field.h"
#include "dataset/tablestore.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kv::diy {

using kv::dataset::DataSet;
using kv::dataset::RowId;
using kv::dataset::TableStore;

namespace {

// A finite, non-negative score; a negative one is stored as 0.
std::optional<double> keep(double v)
{
    // This test comes first because NaN fails every comparison and would pass through the line
    // below as a score.
    if (!std::isfinite(v))
        return std::nullopt;
    return v < 0 ? 0.0 : v;
}

// The keys must be in rising order and the rows parallel to them. An id not held gives an empty
// span. The span points into the vector, so it lasts only as long as the index that owns it.
std::span<const std::uint32_t> rangeof(const std::vector<qint32> &keys, const std::vector<std::uint32_t> &rows,
                                       qint32 id)
{
    const auto lo = std::lower_bound(keys.cbegin(), keys.cend(), id);
    const auto hi = std::upper_bound(lo, keys.cend(), id);
    return {rows.data() + (lo - keys.cbegin()), std::size_t(hi - lo)};
}

// The slots next to the node, 3 and 4, weigh three times as much as the outer ones.
constexpr std::array<int, 8> kSlotWeight{1, 1, 1, 3, 3, 1, 1, 1};

} // namespace

qint64 roundhalfeven(double v)
{
    const double f = std::floor(v);
    const double d = v - f;
    if (d < 0.5)
        return qint64(f);
    if (d > 0.5)
        return qint64(f) + 1;
    // Only an exact half gets here: 2.5 has the even floor 2 and gives 2, 3.5 has the odd floor 3
    // and gives 4, and -2.5 has the floor -3 and gives -2.
    return std::fmod(f, 2.0) == 0 ? qint64(f) : qint64(f) + 1;
}

LLBayesScore llbayesscore(qint64 O1, qint64 O2, qint64 N1, qint64 N2)
{
    LLBayesScore r;
    // The zero tests stand before the divisions. Leaving here returns ok as false, which callers
    // must tell apart from a valid result of level 0. Equal rates pass.
    if (N1 == 0 || N2 == 0 || double(O2) / double(N2) > double(O1) / double(N1))
        return r;
    bool ok = true;
    // E is the rate expected if both parts behaved alike, so Nk * E is the expected count in each
    // part.
    const double E = double(O1 + O2) / double(N1 + N2);
    auto term = [&ok, E](qint64 O, qint64 Nk) {
        // A count of zero adds nothing, as x log x goes to 0; returning here also avoids the
        // logarithm of 0, and a division by 0 when both counts are zero.
        if (O < 1)
            return 0.0;
        const double arg = double(O) / (double(Nk) * E);
        if (!(arg > 0) || !std::isfinite(arg)) {
            ok = false;
            return 0.0;
        }
        return double(O) * std::log(arg);
    };
    const double t1 = term(O1, N1);
    const double t2 = term(O2, N2);
    r.ll = 2 * (t1 + t2);
    // The evidence is the log-likelihood less the log of the combined size, so a larger corpus
    // needs a higher score. With O1 = 10, O2 = 10, N1 = 100 and N2 = 900, E is 0.02, ll about
    // 20.43 and bic about 13.53, which gives level 3.
    const double bic = r.ll - std::log(double(N1 + N2));
    r.level = bic >= 10 ? 3 : bic >= 6 ? 2 : bic >= 2 ? 1 : 0;
    r.ok = ok;
    return r;
}

std::optional<double> computetscore(double O, double a, double b, double N)
{
    // Guards the division by N and by the square root of O. A pair seen less often than a * b / N
    // gives a negative value, which keep() turns into 0.
    if (O <= 0 || N == 0)
        return std::nullopt;
    return keep((O - a * b / N) / std::sqrt(O));
}

std::optional<double> computemi3score(double O, double a, double b, double N)
{
    const double den = (O + a) * (O + b);
    if (den == 0)
        return std::nullopt;
    const double arg = O * O * O * N / den;
    // An O or N of zero makes the argument 0, whose logarithm is not finite. Arguments between 0
    // and 1 have a negative logarithm and end as 0.
    if (!(arg > 0))
        return std::nullopt;
    return keep(std::log2(arg));
}

std::optional<double> computedicescore(double O, double a, double b)
{
    if (a + b == 0)
        return std::nullopt;
    return keep(2 * O / (a + b));
}

std::optional<double> deltapscore(double O, double a, double b, double N)
{
    const double f1 = O + a;
    if (f1 == 0 || N - f1 == 0)
        return std::nullopt;
    // The collocate's rate near the node less its rate elsewhere: O = 20, a = 80, b = 90 and N =
    // 1000 give 20/100 - 90/900 = 0.1.
    return keep(O / f1 - b / (N - f1));
}

DIYGroup diyslotgroup(int slot)
{
    static constexpr std::array<DIYGroup, 8> groups{LeftGap,    LeftGap,  LeftGap,  LeftNoGap,
                                                    RightNoGap, RightGap, RightGap, RightGap};
    // The slot is not checked, so it must lie in 0..7.
    return groups[std::size_t(slot)];
}

qint64 DIYCollocationRow::total() const
{
    return std::accumulate(freq.cbegin(), freq.cend(), qint64(0));
}

qint64 DIYCollocationRow::groupcount(DIYGroup g) const
{
    switch (g) {
    case LeftGap:
        // Widening the first operand makes the whole sum run in 64 bits.
        return qint64(freq[0]) + freq[1] + freq[2];
    case LeftNoGap:
        return freq[3];
    case RightNoGap:
        return freq[4];
    case RightGap:
        return qint64(freq[5]) + freq[6] + freq[7];
    }
    return 0;
}

// ---- the kept orders

bool DIYPairIndex::Version::matches(const DataSet &t) const
{
    // A closed table counts as a null store, so an index built from a closed table still matches
    // while that table stays closed. The pointers are compared before the versions are read.
    const TableStore *s = t.isOpen() ? t.store() : nullptr;
    return s == store && (!s || (s->rowsVersion == rows && s->columnVersion == columns));
}

DIYPairIndex::DIYPairIndex(DataSet &pairs, DataSet &words)
{
    if (words.isOpen()) {
        const TableStore &w = *words.store();
        m_wordVersion = {&w, w.rowsVersion, w.columnVersion};
        const int form = w.fieldIndex(u"lex_form"), id = w.fieldIndex(u"lex_id"), freq = w.fieldIndex(u"lex_freq"),
                  cls = w.fieldIndex(u"lex_class");
        m_words.reserve(qsizetype(w.natural.size()));
        for (RowId r : w.natural) {
            // When a form occurs in several rows, the first in natural order is kept.
            const QString f = textat(w, form, r);
            if (!m_words.contains(f))
                m_words.insert(
                    f, {qint32(integerat(w, id, r)), qint32(integerat(w, freq, r)), quint8(integerat(w, cls, r))});
        }
    }
    // With the pair table closed, m_pairs stays null and both orders stay empty, but the lexicon
    // above is already filled.
    if (!pairs.isOpen())
        return;
    const TableStore &p = *pairs.store();
    m_pairs = &p;
    m_pairVersion = {&p, p.rowsVersion, p.columnVersion};
    const int id1 = p.fieldIndex(u"lex_id1"), id2 = p.fieldIndex(u"lex_id2");
    const std::size_t n = p.natural.size();
    std::vector<qint32> a(n), b(n);
    std::vector<RowId> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i] = p.natural[i];
        a[i] = qint32(integerat(p, id1, rows[i]));
        b[i] = qint32(integerat(p, id2, rows[i]));
    }
    // Sorts positions rather than the rows themselves, then writes keys and row ids side by side,
    // as rangeof() needs them. The stable sort keeps rows of the same id in natural order, which
    // fixes the order of the collocates later on.
    auto order = [&](const std::vector<qint32> &key, std::vector<qint32> &keys, std::vector<std::uint32_t> &out) {
        std::vector<std::uint32_t> idx(n);
        std::iota(idx.begin(), idx.end(), 0u);
        std::stable_sort(idx.begin(), idx.end(), [&key](std::uint32_t x, std::uint32_t y) { return key[x] < key[y]; });
        keys.resize(n);
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = key[idx[i]];
            out[i] = rows[idx[i]];
        }
    };
    order(a, m_key1, m_rows1);
    order(b, m_key2, m_rows2);
}

bool DIYPairIndex::current(const DataSet &pairs, const DataSet &words) const
{
    return m_pairVersion.matches(pairs) && m_wordVersion.matches(words);
}

std::span<const std::uint32_t> DIYPairIndex::byfirst(qint32 lexid) const
{
    return rangeof(m_key1, m_rows1, lexid);
}

std::span<const std::uint32_t> DIYPairIndex::bysecond(qint32 lexid) const
{
    return rangeof(m_key2, m_rows2, lexid);
}

const DIYPairIndex::Word *DIYPairIndex::word(const QString &form) const
{
    const auto it = m_words.constFind(form);
    // The pointer leads into the index's own hash and must not outlive it.
    return it == m_words.cend() ? nullptr : &it.value();
}

// ---- the computation

std::vector<DIYCollocationRow> computediycollocations(const DIYPairIndex &index, qint32 nodeid, qint64 f1, qint64 N,
                                                      bool llonly, const std::function<bool()> &closing)
{
    std::vector<DIYCollocationRow> out;
    const TableStore *s = index.pairstore();
    if (!s)
        return out;
    const int form1 = s->fieldIndex(u"lex_form1"), form2 = s->fieldIndex(u"lex_form2"),
              pairid = s->fieldIndex(u"pair_id");
    std::array<int, 8> freqf{};
    for (int k = 0; k < 8; ++k)
        freqf[std::size_t(k)] = s->fieldIndex(QStringLiteral("freq%1").arg(k + 1));
    auto counts = [&](RowId r) {
        std::array<qint32, 8> f{};
        for (std::size_t k = 0; k < 8; ++k)
            f[k] = qint32(integerat(*s, freqf[k], r));
        return f;
    };
    auto sum = [](const std::array<qint32, 8> &f) { return std::accumulate(f.cbegin(), f.cend(), qint64(0)); };

    // N1 is the sum of all slot counts in the node's pairs, from both orders, and serves as the
    // size of the node's surroundings in the log-likelihood. Pairs seen once count towards it
    // although they get no row.
    const auto first = index.byfirst(nodeid), second = index.bysecond(nodeid);
    qint64 N1 = 0;
    bool anyrepeated = false;
    for (const auto range : {first, second})
        for (RowId r : range) {
            const qint64 t = sum(counts(r));
            N1 += t;
            anyrepeated = anyrepeated || t > 1;
        }
    // If no pair was seen more than once, addrow would skip them all.
    if (!anyrepeated)
        return out;
    const qint64 N2 = N - N1;

    auto addrow = [&](RowId r, bool mirrored) {
        std::array<qint32, 8> f = counts(r);
        if (sum(f) <= 1)
            return;
        DIYCollocationRow row;
        row.node_form = textat(*s, mirrored ? form2 : form1, r);
        row.col_form = textat(*s, mirrored ? form1 : form2, r);
        // The lookup goes by form, and the collocate's id, frequency and class all come from the
        // lexicon entry. Without its frequency no score can be formed, so the row is dropped.
        const DIYPairIndex::Word *w = index.word(row.col_form);
        if (!w)
            return;
        row.pair_id = qint32(integerat(*s, pairid, r));
        // Here the node is the pair's second word, so left and right change places: a count at
        // slot 3, just before, moves to slot 4, just after.
        if (mirrored)
            std::reverse(f.begin(), f.end());
        row.freq = f;
        row.col_id = w->lex_id;
        row.col_freq = w->lex_freq;
        row.collexclass = w->lex_class;
        const qint64 f2 = row.col_freq;
        for (int g = 0; g < 4; ++g) {
            const qint64 O = row.groupcount(DIYGroup(g));
            // O2 is what remains of the collocate's frequency outside this group. If it would be
            // negative, or either part has no size, the group keeps no score.
            if (f2 - O >= 0 && N1 > 0 && N2 > 0) {
                const LLBayesScore sc = llbayesscore(O, f2 - O, N1, N2);
                // A failed score leaves both ll and bayes empty, while a valid one without
                // evidence stores level 0.
                if (sc.ok) {
                    row.ll[std::size_t(g)] = sc.ll;
                    row.bayes[std::size_t(g)] = quint8(sc.level);
                }
            }
        }
        if (!llonly) {
            const double O = double(row.total());
            const double a = double(f1) - O, b = double(f2) - O, n = double(N);
            if (a >= 0 && b >= 0) {
                row.t_score = computetscore(O, a, b, n);
                row.mi3_score = computemi3score(O, a, b, n);
                row.dice_score = computedicescore(O, a, b);
                row.delta_p = deltapscore(O, a, b, n);
            }
            // The directional scores count only the slots of one side as O, so the node's and the
            // collocate's remaining counts are worked out again for each side.
            const double OL = double(row.groupcount(LeftGap) + row.groupcount(LeftNoGap));
            const double OR = double(row.groupcount(RightNoGap) + row.groupcount(RightGap));
            if (double(f1) - OL >= 0 && double(f2) - OL >= 0)
                row.delta_p_LR = deltapscore(OL, double(f1) - OL, double(f2) - OL, n);
            if (double(f1) - OR >= 0 && double(f2) - OR >= 0)
                row.delta_p_RL = deltapscore(OR, double(f1) - OR, double(f2) - OR, n);
        }
        out.push_back(std::move(row));
    };
    for (RowId r : first) {
        // Stopping returns the rows finished so far, so the caller has to know by itself that the
        // list is incomplete.
        if (closing && closing())
            return out;
        addrow(r, false);
    }
    for (RowId r : second) {
        if (closing && closing())
            return out;
        addrow(r, true);
    }
    return out;
}

QList<kv::dataset::FieldDef> diycollocationlayout()
{
    using kv::dataset::FieldDef;
    using kv::dataset::FieldType;
    auto text = [](const char *n) { return FieldDef(QString::fromLatin1(n), FieldType::String, 45); };
    auto num = [](const char *n, FieldType t) { return FieldDef(QString::fromLatin1(n), t); };
    QList<FieldDef> f{text("node_form"), text("col_form"), num("col_id", FieldType::Int32),
                      num("col_freq", FieldType::Int32), num("pair_id", FieldType::Int32)};
    for (int k = 1; k <= 8; ++k)
        f << FieldDef(QStringLiteral("freq%1").arg(k), FieldType::Int32);
    // ll_left_gap closes this list so that bayes_left_gap follows it directly, and each group's
    // two fields stand together. writediycollocations finds the fields by these names, so both
    // places must change together.
    for (const char *n : {"t_score", "mi3_score", "dice_score", "delta_p", "delta_p_LR", "delta_p_RL", "ll_left_gap"})
        f << num(n, FieldType::Float);
    f << num("bayes_left_gap", FieldType::UInt8) << num("ll_left_nogap", FieldType::Float)
      << num("bayes_left_nogap", FieldType::UInt8) << num("ll_right_nogap", FieldType::Float)
      << num("bayes_right_nogap", FieldType::UInt8) << num("ll_right_gap", FieldType::Float)
      << num("bayes_right_gap", FieldType::UInt8) << num("collexclass", FieldType::UInt8);
    return f;
}

void writediycollocations(DataSet &results, const std::vector<DIYCollocationRow> &rows)
{
    if (!results.isOpen())
        results.createDataSet();
    // The old order and index definitions go before the rows do, since bycolid is added anew once
    // the table is filled.
    results.setIndexName(QString());
    results.setIndexFieldNames(QString());
    results.clearIndexDefs();
    results.emptyDataSet();
    results.setLogChanges(false);
    static const char *const llnames[] = {"ll_left_gap", "ll_left_nogap", "ll_right_nogap", "ll_right_gap"};
    static const char *const bayesnames[] = {"bayes_left_gap", "bayes_left_nogap", "bayes_right_nogap",
                                             "bayes_right_gap"};
    // An empty score is not written at all, which keeps it distinct from a real 0.
    auto put = [&results](const char *name, const std::optional<double> &v) {
        if (v)
            results.fieldByName(QString::fromLatin1(name)).setFloat(*v);
    };
    results.disableControls();
    for (const DIYCollocationRow &row : rows) {
        results.append();
        results.fieldByName(QStringLiteral("node_form")).setString(row.node_form);
        results.fieldByName(QStringLiteral("col_form")).setString(row.col_form);
        results.fieldByName(QStringLiteral("col_id")).setInteger(row.col_id);
        results.fieldByName(QStringLiteral("col_freq")).setInteger(row.col_freq);
        results.fieldByName(QStringLiteral("pair_id")).setInteger(row.pair_id);
        for (int k = 0; k < 8; ++k)
            results.fieldByName(QStringLiteral("freq%1").arg(k + 1)).setInteger(row.freq[std::size_t(k)]);
        put("t_score", row.t_score);
        put("mi3_score", row.mi3_score);
        put("dice_score", row.dice_score);
        put("delta_p", row.delta_p);
        put("delta_p_LR", row.delta_p_LR);
        put("delta_p_RL", row.delta_p_RL);
        for (std::size_t g = 0; g < 4; ++g) {
            put(llnames[g], row.ll[g]);
            if (row.bayes[g])
                results.fieldByName(QString::fromLatin1(bayesnames[g])).setInteger(*row.bayes[g]);
        }
        results.fieldByName(QStringLiteral("collexclass")).setInteger(row.collexclass);
        results.post();
    }
    results.addIndex(QStringLiteral("bycolid"), QStringLiteral("col_id"));
    results.setIndexName(QStringLiteral("bycolid"));
    results.first();
    results.enableControls();
}

// ---- line scores

DIYCollocationScores::DIYCollocationScores(const std::vector<DIYCollocationRow> &rows) : m_rows(rows)
{
    // Only a reference to the rows is kept, so the vector must outlive this object and stay
    // unchanged. A collocate may have a row from each order; the earlier one wins, which is the
    // one where the node is the pair's first word.
    m_byId.reserve(qsizetype(rows.size()));
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
        if (!m_byId.contains(rows[std::size_t(i)].col_id))
            m_byId.insert(rows[std::size_t(i)].col_id, i);
}

double DIYCollocationScores::collocationweight(int weight, qint32 lexid, DIYGroup group) const
{
    const auto it = m_byId.constFind(lexid);
    if (it == m_byId.cend())
        return 0;
    const DIYCollocationRow &row = m_rows[std::size_t(it.value())];
    const auto g = std::size_t(group);
    if (!row.bayes[g] || *row.bayes[g] == 0 || !row.ll[g])
        return 0;
    // The cube root dampens large values: an ll of 27 at weight 3 gives 9, and one of 216 gives
    // only 18.
    return weight * std::cbrt(*row.ll[g]);
}

DIYLineScore DIYCollocationScores::linescore(const std::array<qint32, 8> &window) const
{
    DIYLineScore s;
    double left = 0, right = 0;
    for (int slot = 0; slot < 8; ++slot) {
        const double w =
            collocationweight(kSlotWeight[std::size_t(slot)], window[std::size_t(slot)], diyslotgroup(slot));
        if (w > 0) {
            (slot < 4 ? left : right) += w;
            // Bit k stands for slot k, so a line scoring only at slots 3 and 4 has the mask 8 + 16
            // = 24.
            s.mask |= 1 << slot;
        }
    }
    // The total is rounded from the unrounded sum, so it may differ from left plus right: with 4.5
    // on both sides the total is 3, but each side is 1.5 and rounds to 2.
    s.total = qint32(roundhalfeven((left + right) / 3));
    s.left = qint32(roundhalfeven(left / 3));
    s.right = qint32(roundhalfeven(right / 3));
    return s;
}

} // namespace kv::diy
