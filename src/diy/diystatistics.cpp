/*
 * Builds the table of corpus statistics: one row per text, then a row of totals. diystatisticsrows
 * joins the texts with their counts by text id, and adds moving-average type-token ratios that
 * diymttr computes from the token instances put in reading order. Sums gathered during the pass
 * over the texts feed the totals row, so it has to be built last. Cells without a meaningful value
 * stay invalid QVariants instead of 0.
 */
#include "diystatistics.h"

#include "storefields.h"

#include <QHash>
#include <algorithm>
#include <tuple>

namespace kv::diy {

using kv::dataset::DataSet;
using kv::dataset::RowId;
using kv::dataset::TableStore;

// Averages distinct forms over window size for every window position, so n tokens give n -
// kMTTRWindow + 1 windows. With a window of 3, the forms 1 2 1 3 give 2/3 and 3/3, hence 5/6.
// Fewer tokens than one window give no value.
std::optional<double> diymttr(const std::vector<qint32> &lexids)
{
    if (lexids.size() < std::size_t(kMTTRWindow))
        return std::nullopt;
    // The window's forms in a running count: each step takes one token out and one in.
    QHash<qint32, int> window;
    for (int i = 0; i < kMTTRWindow; ++i)
        ++window[lexids[std::size_t(i)]];
    double sum = double(window.size()) / kMTTRWindow;
    qint64 windows = 1;
    for (std::size_t i = kMTTRWindow; i < lexids.size(); ++i) {
        const auto old = window.find(lexids[i - kMTTRWindow]);
        // window.size() serves as the number of distinct forms, so a form whose count drops to 0
        // has to leave the hash or it would still be counted.
        if (--old.value() == 0)
            window.erase(old);
        ++window[lexids[i]];
        sum += double(window.size()) / kMTTRWindow;
        ++windows;
    }
    return sum / double(windows);
}

// The one column subtotalwords stands for the whole extended set; the others are not checked.
bool diyhasextendedcounts(DataSet &counts)
{
    return counts.isOpen() && counts.findField(QStringLiteral("subtotalwords")).isValid();
}

// Must agree with the highest index diystatisticsrows writes, s + 30: 30 without the two MTTR
// columns, 32 with them.
int diystatisticscolumns(bool extended, bool mttr)
{
    return extended ? 31 + (mttr ? 2 : 0) : 4;
}

namespace {

// Each text's forms in sentence and word order.
QHash<qint32, std::vector<qint32>> textforms(DataSet &instances)
{
    QHash<qint32, std::vector<qint32>> out;
    if (!instances.isOpen())
        return out;
    const TableStore &s = *instances.store();
    const int lex = s.fieldIndex(u"lex_id"), text = s.fieldIndex(u"textid"), sentence = s.fieldIndex(u"sentenceid"),
              word = s.fieldIndex(u"word_number");
    struct Token {
        qint32 text, sentence, word, lex;
    };
    std::vector<Token> tokens;
    tokens.reserve(s.natural.size());
    for (RowId r : s.natural)
        tokens.push_back({int32at(s, text, r), int32at(s, sentence, r), int32at(s, word, r), int32at(s, lex, r)});
    // The moving window depends on token order, so the order is made explicit here instead of
    // relying on the stored one.
    std::stable_sort(tokens.begin(), tokens.end(), [](const Token &a, const Token &b) {
        return std::tie(a.text, a.sentence, a.word) < std::tie(b.text, b.sentence, b.word);
    });
    for (const Token &t : tokens)
        out[t.text].push_back(t.lex);
    return out;
}

qint64 field(const TableStore &s, const char *name, RowId r)
{
    return integerat(s, s.fieldIndex(QString::fromLatin1(name)), r);
}

} // namespace

// corpus.texts and corpus.counts must not be null, though either may be closed: closed texts give
// no rows at all, closed counts leave only id, name and category in the text rows. instances and
// words may be null.
std::vector<std::vector<QVariant>> diystatisticsrows(const DIYStatisticsCorpus &corpus, bool extended, bool mttr,
                                                     const QString &totallabel)
{
    DataSet &texts = *corpus.texts, &counts = *corpus.counts;
    const int columns = diystatisticscolumns(extended, mttr);
    // The shift of all columns after the standardised ratio, making room for MTTR values in
    // columns 8 and 9.
    const int s = extended && mttr ? 2 : 0;
    std::vector<std::vector<QVariant>> rows;
    if (!texts.isOpen())
        return rows;
    const QHash<qint32, std::vector<qint32>> forms =
        mttr && extended && corpus.instances ? textforms(*corpus.instances) : QHash<qint32, std::vector<qint32>>();

    // The counts row of each text.
    QHash<qint64, RowId> countrow;
    const TableStore *cs = counts.isOpen() ? counts.store() : nullptr;
    if (cs) {
        const int id = cs->fieldIndex(u"textid");
        // If a text id occurs twice in the counts, its first row is the one used.
        for (RowId r : cs->natural)
            if (!countrow.contains(integerat(*cs, id, r)))
                countrow.insert(integerat(*cs, id, r), r);
    }
    const int idField = texts.store()->fieldIndex(u"idcorpustexts");
    const int nameField = texts.store()->fieldIndex(u"filename");
    const int categoryField = texts.store()->fieldIndex(u"textcategory");

    // Sums over the texts: the extended counts, in the order of their columns.
    static const char *const summed[] = {
        "sentencecount",     "paragraphcount",    "numbersindigits",   "otherpunctuation",  "subtotalwords",
        "letterwordcount1",  "letterwordcount2",  "letterwordcount3",  "letterwordcount4",  "letterwordcount5",
        "letterwordcount6",  "letterwordcount7",  "letterwordcount8",  "letterwordcount9",  "letterwordcount10",
        "letterwordcount11", "letterwordcount12", "letterwordcount13", "letterwordcount14", "letterwordcount15ormore",
        "totalwordlengths"};
    qint64 sums[std::size(summed)] = {};
    qint64 tokentotal = 0, sttrtotal = 0, sttrblocks = 0;
    qint64 blocksize = 0;
    double mttrsum = 0;
    qint64 mttrtexts = 0;
    const int textcount = texts.recordCount();

    for (int v = 0; v < textcount; ++v) {
        std::vector<QVariant> row(static_cast<std::size_t>(columns));
        const qint32 id = qint32(texts.valueAt(v, idField).toLongLong());
        row[0] = qint64(id);
        row[1] = texts.valueAt(v, nameField).toString();
        row[2] = texts.valueAt(v, categoryField).toString();
        const auto found = countrow.constFind(id);
        if (found != countrow.cend()) {
            const RowId r = found.value();
            const qint64 subtotal = field(*cs, "subtotal", r);
            tokentotal += subtotal;
            row[3] = subtotal;
            if (extended) {
                for (std::size_t k = 0; k < std::size(summed); ++k)
                    sums[k] += field(*cs, summed[k], r);
                const qint64 types = field(*cs, "typecount", r), block = field(*cs, "SBlockSize", r),
                             blocks = field(*cs, "STTRblocks", r), sttr = field(*cs, "STTRTotal", r);
                sttrtotal += sttr;
                sttrblocks += blocks;
                // blocksize is 0 until a size is seen and turns to -1 once sizes differ, where it
                // stays. Sizes 1000, 1000, 500 end at -1, which leaves the total's block size and
                // ratio empty.
                if (block != blocksize)
                    blocksize = blocksize == 0 ? block : -1;
                row[4] = types;
                if (subtotal > 0)
                    row[5] = double(types) / double(subtotal);
                row[6] = block;
                if (block > 0 && blocks > 0)
                    row[7] = double(sttr) / (double(block) * double(blocks));
                if (s == 2) {
                    const auto tokens = forms.constFind(id);
                    const std::optional<double> m = tokens == forms.cend() ? std::nullopt : diymttr(tokens.value());
                    if (m) {
                        row[8] = *m;
                        mttrsum += *m;
                        ++mttrtexts;
                    }
                    // A 1 or 0 per text, so that the total in this column is the number of texts
                    // that had an MTTR.
                    row[9] = qint64(m ? 1 : 0);
                }
                const qint64 sentences = field(*cs, "sentencecount", r), paragraphs = field(*cs, "paragraphcount", r),
                             words = field(*cs, "subtotalwords", r);
                row[std::size_t(s + 8)] = sentences;
                // With a single sentence the average would only repeat the token count, so the
                // cell stays empty; 120 tokens in 8 sentences give 15.
                if (sentences > 1)
                    row[std::size_t(s + 9)] = double(subtotal) / double(sentences);
                row[std::size_t(s + 10)] = paragraphs;
                if (paragraphs > 1)
                    row[std::size_t(s + 11)] = double(subtotal) / double(paragraphs);
                // Entry 20, the summed word lengths, is left out because it only serves the
                // average in the last column.
                for (int k = 2; k < 20; ++k) // numbers in digits .. 15+ letter words
                    row[std::size_t(s + 10 + k)] = field(*cs, summed[k], r);
                if (words > 0)
                    row[std::size_t(s + 30)] = double(field(*cs, "totalwordlengths", r)) / double(words);
            }
        }
        rows.push_back(std::move(row));
    }

    std::vector<QVariant> total(static_cast<std::size_t>(columns));
    total[1] = totallabel;
    total[3] = tokentotal;
    if (extended) {
        // Types cannot be summed over the texts, since a form found in two texts would count
        // twice; the rows of the corpus word list are counted instead.
        const qint64 types = corpus.words && corpus.words->isOpen() ? corpus.words->recordCount() : 0;
        total[4] = types;
        if (tokentotal > 0)
            total[5] = double(types) / double(tokentotal);
        // Pools the blocks, so longer texts weigh more. With blocks of 1000, sums of 900 over 2
        // blocks and 300 over 1 give 1200 / 3000 = 0.4, not the 0.375 that averaging the two
        // ratios would give.
        if (blocksize > 0 && sttrtotal > 0 && sttrblocks > 0) {
            total[6] = blocksize;
            total[7] = double(sttrtotal) / (double(blocksize) * double(sttrblocks));
        }
        if (s == 2) {
            // Unlike the pooled ratio above, each text with an MTTR weighs the same here, whatever
            // its length.
            if (mttrtexts > 0)
                total[8] = mttrsum / double(mttrtexts);
            total[9] = mttrtexts;
        }
        const qint64 sentences = sums[0], paragraphs = sums[1], words = sums[4];
        // The total needs more sentences than texts: for 10 texts, 10 sentences leave both cells
        // empty and 11 fill them. Paragraphs follow the same rule.
        if (sentences >= textcount + 1) {
            total[std::size_t(s + 8)] = sentences;
            total[std::size_t(s + 9)] = double(tokentotal) / double(sentences);
        }
        if (paragraphs >= textcount + 1) {
            total[std::size_t(s + 10)] = paragraphs;
            total[std::size_t(s + 11)] = double(tokentotal) / double(paragraphs);
        }
        for (int k = 2; k < 20; ++k)
            total[std::size_t(s + 10 + k)] = sums[k];
        if (words > 0)
            total[std::size_t(s + 30)] = double(sums[20]) / double(words);
    }
    rows.push_back(std::move(total));
    return rows;
}

} // namespace kv::diy
