/*
 * Holds the sort orders of the line tables and applies them. A ranking box caption leads through
 * kItems, or through the alphabetical names, to an index name in kOrders; addlineorderindexes
 * defines those indexes on a table, and applylineorder then selects one and numbers the rows in
 * that order. The indexes must be defined before one is selected by name. Captions, hints and
 * index names are linked by their exact text alone, so renaming one means changing its
 * counterparts.
 */
#include "lineorders.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

namespace kv::concordance {

namespace {

// Each descending list repeats leading keys of its fields; the remaining keys sort ascending and
// settle ties. Ranked orders end on idcb_corpus_words, alphabetical ones on the two Text Order
// keys, so lines with equal context follow the text.
const std::array<LineOrder, 18> kOrders = {{
    {"Random Order", "idcb_corpus_words", ""},
    {"Text Order", "node_sent;cb_word_number", ""},
    {"Collocations (Both)", "cb_conc_mwu_rank;cb_conc_set_bonding;idcb_corpus_words",
     "cb_conc_mwu_rank;cb_conc_set_bonding"},
    {"Collocations (Left)",
     "cb_conc_mwu_rank_left;cb_conc_set_bonding_left;cb_conc_mwu_rank_right;cb_conc_set_bonding_right;"
     "idcb_corpus_words",
     "cb_conc_mwu_rank_left;cb_conc_set_bonding_left;cb_conc_mwu_rank_right;cb_conc_set_bonding_right"},
    {"Collocations (Right)",
     "cb_conc_mwu_rank_right;cb_conc_set_bonding_right;cb_conc_mwu_rank_left;cb_conc_set_bonding_left;"
     "idcb_corpus_words",
     "cb_conc_mwu_rank_right;cb_conc_set_bonding_right;cb_conc_mwu_rank_left;cb_conc_set_bonding_left"},
    {"Links Across Texts (Both)", "cb_conc_set_bonding;cb_conc_mwu_rank;idcb_corpus_words",
     "cb_conc_set_bonding;cb_conc_mwu_rank"},
    {"Links Across Texts (Left)",
     "cb_conc_set_bonding_left;cb_conc_mwu_rank_left;cb_conc_set_bonding_right;cb_conc_mwu_rank_right;"
     "idcb_corpus_words",
     "cb_conc_set_bonding_left;cb_conc_mwu_rank_left;cb_conc_set_bonding_right;cb_conc_mwu_rank_right"},
    {"Links Across Texts (Right)",
     "cb_conc_set_bonding_right;cb_conc_mwu_rank_right;cb_conc_set_bonding_left;cb_conc_mwu_rank_left;"
     "idcb_corpus_words",
     "cb_conc_set_bonding_right;cb_conc_mwu_rank_right;cb_conc_set_bonding_left;cb_conc_mwu_rank_left"},
    {"Links Within Texts", "cb_cohesive_bonds;idcb_corpus_words", "cb_cohesive_bonds"},
    {"Dictionary Style", "cb_good_for_dictionary;idcb_corpus_words", "cb_good_for_dictionary"},
    {"Alphabetical L1", "ReversedLeftContext;node_sent;cb_word_number", ""},
    {"Alphabetical R1", "RightKWIC;node_sent;cb_word_number", ""},
    {"Alphabetical L2", "RevL2;node_sent;cb_word_number", ""},
    {"Alphabetical L3", "RevL3;node_sent;cb_word_number", ""},
    {"Alphabetical L4", "RevL4;node_sent;cb_word_number", ""},
    {"Alphabetical R2", "R2;node_sent;cb_word_number", ""},
    {"Alphabetical R3", "R3;node_sent;cb_word_number", ""},
    {"Alphabetical R4", "R4;node_sent;cb_word_number", ""},
}};

// Each hint must equal a name in kOrders. The position counts too: kDefaultRankingItem,
// kAlphabeticalLeftItem and kAlphabeticalRightItem point at rows 2, 10 and 11.
const std::array<RankingItem, 12> kItems = {{
    {"Random Order", "Random Order"},
    {"Text Order", "Text Order"},
    {"Collocations", "Collocations (Both)"},
    {"Collocations (L)", "Collocations (Left)"},
    {"Collocations (R)", "Collocations (Right)"},
    {"Links Across Texts", "Links Across Texts (Both)"},
    {"Links Across Texts (L)", "Links Across Texts (Left)"},
    {"Links Across Texts (R)", "Links Across Texts (Right)"},
    {"Links Within Texts", "Links Within Texts"},
    {"Dictionary Style", "Dictionary Style"},
    {"Alphabetical L1", "Alphabetical L1"},
    {"Alphabetical R1", "Alphabetical R1"},
}};

} // namespace

const std::array<LineOrder, 18> &lineorders()
{
    return kOrders;
}

void addlineorderindexes(kv::dataset::DataSet &lines)
{
    for (const LineOrder &o : kOrders)
        lines.addIndex(QString::fromLatin1(o.name), QString::fromLatin1(o.fields), kv::dataset::ixNone,
                       QString::fromLatin1(o.descending));
}

const std::array<RankingItem, 12> &rankingitems()
{
    return kItems;
}

int nextkeyword(int keyword)
{
    // Anything outside 1 to 3 restarts at 1, so 4 wraps round and the 0 of a non-alphabetical item
    // starts the cycle.
    return keyword >= 1 && keyword < 4 ? keyword + 1 : 1;
}

// The key word is not checked; only 1 to 4 give a name that kOrders has.
QString alphabeticalname(bool rightside, int keyword)
{
    return QStringLiteral("Alphabetical %1%2").arg(QChar(rightside ? u'R' : u'L')).arg(keyword);
}

RankingChoice rankingchoice(const QString &caption)
{
    // The alphabetical names are tried first because L2 to L4 and R2 to R4 have no row in kItems:
    // "Alphabetical R3" gives item 11 with key word 3.
    for (int k = 1; k <= 4; ++k) {
        if (caption == alphabeticalname(false, k))
            return {kAlphabeticalLeftItem, k};
        if (caption == alphabeticalname(true, k))
            return {kAlphabeticalRightItem, k};
    }
    // Stops before row 10, as the alphabetical rows were covered above. Captions are compared, not
    // hints: "Collocations (L)" gives item 3, while "Collocations (Left)" gives -1.
    for (int i = 0; i < kAlphabeticalLeftItem; ++i)
        if (caption == QLatin1String(kItems[std::size_t(i)].caption))
            return {i, 0};
    return {};
}

void renumberlines(kv::dataset::DataSet &lines)
{
    // Held until the function returns, so it also covers the final move to the first row.
    const kv::dataset::ControlsDisabled held(lines);
    kv::dataset::Field rowid = lines.fieldByName(QStringLiteral("rowid"));
    qint64 n = 0;
    // Walks in index order while writing rowid. No order in kOrders uses rowid as a key, so
    // posting a number does not move the row under the cursor.
    for (lines.first(); !lines.eof(); lines.next()) {
        ++n;
        // A row that already holds its number is left alone: most re-applications change few.
        if (!rowid.isNull() && rowid.asLargeInt() == n)
            continue;
        lines.edit();
        rowid.setLargeInt(n);
        lines.post();
    }
    lines.first();
}

// The index has to be set before numbering, because the numbers follow the table's current order.
// A closed table only gets the index name, and its rows are not numbered here.
void applylineorder(kv::dataset::DataSet &lines, const QString &indexname)
{
    lines.setIndexName(indexname);
    if (lines.isOpen())
        renumberlines(lines);
}

} // namespace kv::concordance
