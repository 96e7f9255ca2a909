// The DIY research tools' preparation on the Brown corpus: the packets of each request state and
// the keywords and key keywords against a DIY compare corpus (the second half of Brown), each
// beside an anchor that reads the same rows the plain way in the same run.
//
//   bench_diyresearchtools [BROWN_TEXT_FOLDER]   (default $KOVAREN_BROWN_TEXT_DIR, else ./brown-text)
//
// Targets: the packets of each state < 1 s (state 3 < 3 s); local keywords and key keywords < 1 s.

#include "benchtiming.h"
#include "diybenchcorpus.h"
#include "diyresearchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cmath>
#include <cstdio>

using kv::dataset::DataSet;
using namespace kv::diy;

namespace {

// Texts from..to, each in its genre ("ca" -> "a") as the category.
void build(DIYBenchCorpus &c, const QStringList &names, const QStringList &texts, qsizetype from, qsizetype to)
{
    // Kept in a named local because the builder holds a reference to it, so it must live as long
    // as b.
    const auto settings = kv::diy::DIYTokeniserSettings::defaults();
    // The corpus is always built as a new one: the fresh flag is true and the token count starts
    // at 0, so c must come in empty.
    kv::diy::DIYCorpusBuilder b(c.tables(), nullptr, true, settings, 0, 12345);
    // The range is half open. The category is the second character of the name, since mid(1, 1)
    // skips one character and takes one.
    for (qsizetype i = from; i < to; ++i)
        b.addtext(names[i], texts[i], names[i].mid(1, 1));
    if (!b.index())
        qFatal("the indexing stopped");
    // The token count is read once the builder has finished; the keyness calls in main later use
    // it as the corpus size.
    b.finish();
    c.tokens = b.tokencount();
}

void row(const char *step, double ms, const char *anchor, double anchorMs, const char *target)
{
    std::printf("  %-34s %8.1f ms   %-44s %8.1f ms   target %s\n", step, ms, anchor, anchorMs, target);
    std::fflush(stdout);
}

// Running total of the packet sizes, printed at the end so that the results of the timed work are
// used.
std::size_t packetbytes = 0;

// Asks the table for its packet, so a timing that calls this covers getting the data out of the
// table as well as filling it.
void take(DataSet &t)
{
    packetbytes += std::size_t(t.data().size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KOVAREN_BROWN_TEXT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("brown-text");
    QStringList names, texts;
    if (!readBrown(folder, names, texts)) {
        std::printf("no 500 Brown texts in %s (run bench/brown_to_text.py)\n", qPrintable(folder));
        return 1;
    }
    DIYBenchCorpus brown, compare;
    build(brown, names, texts, 0, names.size());
    // With 500 names this takes texts 250 to 499. They are also in brown, so the compare corpus is
    // a subset of the main one and not a separate half.
    build(compare, names, texts, names.size() / 2, names.size());
    const DIYCorpusTables corpus = brown.tables(), other = compare.tables();
    std::printf("Brown: %lld tokens, %d forms, %d pairs, %d pair instances; compare corpus (second half): %lld "
                "tokens\n\n",
                qlonglong(brown.tokens), brown.words.recordCount(), brown.pairs.recordCount(),
                brown.pairInstances.recordCount(), qlonglong(compare.tokens));

    // The anchor of the word-based packets: every word instance's lex_id and textid read once.
    qint64 sum = 0;
    // Measured once and reused as the anchor of every state except state 3, which reads pairs. The
    // sum is printed at the end, so the loop has a visible result.
    const double scan = timed([&] {
        for (int v = 0, n = brown.instances.recordCount(); v < n; ++v)
            sum += brown.instances.valueAt(v, 0).toLongLong() + brown.instances.valueAt(v, 1).toLongLong();
    });
    const char *scanName = "every word instance's lex_id, textid read";
    // Handed to the longer calculations, so the cost of processing events is part of their
    // figures.
    const DIYTick tick = [] { QCoreApplication::processEvents(); };

    DataSet items, items2, instances, counts, pairs, pairtexts;
    // The rule for keyword lists. States 6 and 7 start from a copy of it, so a change here alters
    // their figures too.
    DIYItemListRule keywordrule;
    keywordrule.minimumfrequency = 2;
    keywordrule.hidepunctuation = keywordrule.hidenumbers = true;
    // Most states refill this same items table, so its rows are those of the latest call. Code
    // further down that needs a certain list has to build it again.
    const double state0 = timed([&] {
        diyitemlist(items, corpus, keywordrule);
        take(items);
    });
    row("state 0: keywords", state0, scanName, scan, "< 1 s");
    const double state2 = timed([&] {
        diyitemlist(items, corpus, {});
        take(items);
    });
    row("state 2: word-list statistics", state2, scanName, scan, "< 1 s");
    const double state8 = timed([&] {
        diyitemlist(items, corpus, {});
        take(items);
        diyitemlist(items2, other, {});
        take(items2);
    });
    row("state 8: two word lists", state8, scanName, scan, "< 1 s");
    // The longest text and the largest category (genre j, learned).
    brown.texts.first();
    // Selecting the text is left out of the timings, but selecting the category is timed as select
    // and added to the rows of states 5 and 7.
    const DIYSelection text = diyselecttext(brown.counts, 1);
    DIYSelection category;
    const double select = timed([&] { category = diyselectcategory(brown.texts, brown.counts, QStringLiteral("j")); });
    // The rule stores a pointer to the selection, so text and category must outlive it. State 5
    // changes only that pointer and keeps the other values.
    DIYItemListRule selected{&text, 0, 1, false, false};
    const double state4 = timed([&] {
        diyitemlist(items, corpus, selected);
        take(items);
    });
    row("state 4/9: one text", state4, scanName, scan, "< 1 s");
    selected.selection = &category;
    const double state5 = timed([&] {
        diyitemlist(items, corpus, selected);
        take(items);
    });
    row("state 5/10: category (80 texts)", state5 + select, scanName, scan, "< 1 s");
    // Keeps the minimum of 2 and the two hide flags of keywordrule, then adds a selection and a
    // separate minimum for it.
    DIYItemListRule keywordselection = keywordrule;
    keywordselection.selection = &text;
    keywordselection.minimumselected = 2;
    const double state6 = timed([&] {
        diyitemlist(items, corpus, keywordselection);
        take(items);
    });
    row("state 6: text keywords", state6, scanName, scan, "< 1 s");
    keywordselection.selection = &category;
    const double state7 = timed([&] {
        diyitemlist(items, corpus, keywordselection);
        take(items);
    });
    row("state 7: category keywords", state7 + select, scanName, scan, "< 1 s");
    const double state1 = timed([&] {
        diykeykeywordlists(items, instances, counts, corpus, true, true, tick);
        take(items);
        take(instances);
        take(counts);
    });
    row("state 1: key keywords", state1, scanName, scan, "< 1 s");
    // The pair instances packet is taken here and again in state 3, so both sides carry that cost
    // and the difference lies in the two lists that diypairlists fills.
    const double pairAnchor = timed([&] {
        for (int v = 0, n = brown.pairs.recordCount(); v < n; ++v)
            sum += brown.pairs.valueAt(v, 4).toLongLong();
        take(brown.pairInstances);
    });
    const double state3 = timed([&] {
        diypairlists(pairs, pairtexts, corpus);
        take(pairs);
        take(pairtexts);
        take(brown.pairInstances);
    });
    row("state 3: pairs", state3, "every pair_id read, pair instances packet", pairAnchor, "< 3 s");
    const double state11 = timed([&] {
        diytextwords(items, corpus, 1);
        take(items);
    });
    row("state 11: one text's tokens", state11, scanName, scan, "< 1 s");

    // Local results: the keywords of the whole corpus and the key keywords of its texts, beside
    // a plain loop over the same rows with a hash lookup of each form.
    diyitemlist(items, corpus, keywordrule);
    DataSet out;
    // State 11 left one text's words in items, so the keyword list was rebuilt just above, outside
    // this timing. Only the calculation is measured.
    const double keywords = timed([&] {
        calculatediykeywords(out, items, compare.words, brown.tokens, compare.tokens, diydefaultkeyness(), tick);
    });
    // Read now because the key keywords below reuse out.
    const int keywordRows = out.recordCount();
    double llsum = 0;
    const double keywordAnchor = timed([&] {
        QHash<QString, qint64> ref;
        for (int v = 0, n = compare.words.recordCount(); v < n; ++v)
            ref.insert(compare.words.valueAt(v, 2).toString(), compare.words.valueAt(v, 3).toLongLong());
        for (int v = 0, n = items.recordCount(); v < n; ++v) {
            // A form that the compare corpus lacks gets the hash's default of 0, so o2 is then 0
            // and the row still counts.
            const double o1 = items.valueAt(v, 1).toDouble(), o2 = double(ref.value(items.valueAt(v, 0).toString()));
            // The frequency expected if both corpora used the form at the same rate. With
            // 1,000,000 and 500,000 tokens, o1 = 30 and o2 = 6, e1 is 1,000,000 * 36 / 1,500,000 =
            // 24, and the row adds 30 * ln(30 / 24), about 6.7.
            const double e1 = double(brown.tokens) * (o1 + o2) / double(brown.tokens + compare.tokens);
            // Only the main corpus's term of the log-likelihood is summed, without the o2 term or
            // the factor 2, so llsum is not a keyness score.
            llsum += o1 * std::log(o1 / e1);
        }
    });
    row("local keywords", keywords, "item list read, each form looked up", keywordAnchor, "< 1 s");
    // All three lists are made again because items holds the keyword list by now, and the
    // calculation reads them together.
    diykeykeywordlists(items, instances, counts, corpus, true, true);
    const double keykeywords = timed([&] {
        calculatediykeykeywords(out, items, instances, counts, compare.words, compare.tokens, 0, diydefaultkeyness(),
                                tick);
    });
    const int keyRows = out.recordCount();
    const double keyAnchor = timed([&] {
        for (int v = 0, n = instances.recordCount(); v < n; ++v)
            sum += instances.valueAt(v, 0).toLongLong() + instances.valueAt(v, 2).toLongLong();
    });
    row("local key keywords", keykeywords, "instances list read once", keyAnchor, "< 1 s");
    std::printf("\n%d keywords, %d key keywords; %zu packet bytes (%lld, %.0f)\n", keywordRows, keyRows, packetbytes,
                qlonglong(sum), llsum);
    // Targets are only printed beside the figures; a slow row does not change the exit code.
    return 0;
}
