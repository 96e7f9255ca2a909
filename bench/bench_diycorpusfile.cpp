// The DIY corpus file, the swap and the text statistics on the Brown corpus, each beside an
// anchor that does the same work the plain way in the same run.
//
//   bench_diycorpusfile [BROWN_TEXT_FOLDER]   (default $KOVAREN_BROWN_TEXT_DIR, else ./brown-text)
//
// Targets: save < 2 s, open < 2 s, merge of the two halves < 8 s, open as compare corpus < 2 s,
// swap < 0.2 s, statistics < 0.3 s without the MTTR and < 1.5 s with it, and a peak memory of
// an open (in a process of its own) under 1.5 GB. The check of the file's values costs at most a
// tenth of the open, on Brown and (in a process of its own) on the generated corpus of 10
// million tokens.

#include "benchtiming.h"
#include "diybenchcorpus.h"
#include "diycorpuscheck.h"
#include "diycorpusfile.h"
#include "diystatistics.h"
#include "generatedcorpus.h"
#include "savefile.h"

#include "dataset/builtinpackets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::dataset::DataSet;

namespace {

// Texts from..to of Brown added to the corpus (a new corpus when it is empty).
void build(DIYBenchCorpus &c, const QStringList &names, const QStringList &texts, qsizetype from, qsizetype to)
{
    const bool fresh = c.texts.recordCount() == 0;
    const auto settings = kv::diy::DIYTokeniserSettings::defaults(); // the builder keeps a reference
    kv::diy::DIYCorpusBuilder b(c.tables(), nullptr, fresh, settings, c.tokens, 12345);
    for (qsizetype i = from; i < to; ++i)
        b.addtext(names[i], texts[i], QStringLiteral("DIY"));
    if (!b.index())
        qFatal("the indexing stopped");
    b.finish();
    c.tokens = b.tokencount();
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void row(const char *step, double ms, const char *anchor, double anchorMs, const char *target)
{
    std::printf("  %-30s %8.0f ms   %-44s %8.0f ms   target %s\n", step, ms, anchor, anchorMs, target);
    std::fflush(stdout);
}

kv::diy::DIYCorpusValues valuesof(const DIYBenchCorpus &c)
{
    return {qint32(c.tokens), {}, 0};
}

QByteArray readfile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The open with the check of the file's values beside the same steps without it (the file read,
// the seven tables loaded and indexed), and the check alone on the opened tables, each the best
// of three: the difference of two opens is lost in their noise on a busy machine. True when the
// check is within a tenth of the open.
bool checkedopen(const char *corpus, const QString &path)
{
    const QByteArray file = readfile(path);
    DataSet wrapper;
    double with = 0, without = 0, check = 0;
    for (int run = 0; run < 3; ++run) {
        DIYBenchCorpus opened;
        kv::diy::DIYCorpusValues values;
        const double w = timed([&] {
            kv::diy::readdiycorpusfile(wrapper, file);
            kv::diy::diyreplacecorpus(wrapper, opened.tables(), values, {});
            kv::diy::setdiystandardindexes(opened.tables(), nullptr);
            wrapper.close();
        });
        const double c = timed([&] { kv::diy::checkdiycorpustables(opened.tables(), values.tokenCount); });
        DIYBenchCorpus plain;
        const double p = timed([&] {
            kv::diy::readdiycorpusfile(wrapper, file);
            const std::pair<const char *, DataSet *> blobs[] = {{"KvoLexicon", &plain.words},
                                                                {"KvoWordInstances", &plain.instances},
                                                                {"KvoTexts", &plain.texts},
                                                                {"KvoSubTotals", &plain.counts},
                                                                {"KvoSentences", &plain.sentences},
                                                                {"KvoPairs", &plain.pairs},
                                                                {"KvoPairInstances", &plain.pairInstances}};
            for (const auto &[blob, table] : blobs) {
                const QList<kv::dataset::FieldDef> layout = std::as_const(*table).fieldDefs();
                kv::diy::loaddiydataset(wrapper, QString::fromLatin1(blob), *table,
                                        table == &plain.instances ? &layout : nullptr, layout, {});
            }
            kv::diy::setdiystandardindexes(plain.tables(), nullptr);
            wrapper.close();
        });
        with = run == 0 ? w : std::min(with, w);
        without = run == 0 ? p : std::min(without, p);
        check = run == 0 ? c : std::min(check, c);
    }
    std::printf("  %-30s %8.0f ms   %-44s %8.0f ms   the check alone %.0f ms = %.1f%% (target <= 10%%)\n",
                (std::string("open with the check, ") + corpus).c_str(), with, "the same open without the check",
                without, check, 100.0 * check / without);
    std::fflush(stdout);
    return check <= without / 10;
}

// The generated corpus of 10 million tokens saved and opened, in a process of its own so that its
// memory is not counted against Brown's. Empty when the run failed, else whether the check is
// within its target.
std::optional<bool> generatedcheckedopen(const QString &path)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            std::printf("  (the generated run failed)\n");
            return std::nullopt;
        }
        return WEXITSTATUS(status) == 0;
    }
    {
        QStringList names, texts;
        generate(kvbench::sized<std::int64_t>(10'000'000, 300'000), names, texts);
        DIYBenchCorpus c;
        build(c, names, texts, 0, names.size());
        std::printf("Generated: %lld tokens, %d forms, %d pairs\n", qlonglong(c.tokens), c.words.recordCount(),
                    c.pairs.recordCount());
        DataSet wrapper;
        if (!kv::saveBytes(
                path, kv::diy::diycorpusfilebytes(wrapper, kv::dataset::builtinPacket(93), c.tables(), valuesof(c)),
                nullptr))
            qFatal("the save failed");
    }
    const bool within = checkedopen("generated", path);
    std::fflush(stdout);
    _exit(within ? 0 : 1);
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
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("brown.KvoDIY")),
                  half = dir.filePath(QStringLiteral("half.KvoDIY"));
    const QByteArray record = kv::dataset::builtinPacket(93);

    auto brown = std::make_unique<DIYBenchCorpus>();
    // All 500 texts, and the halves of 250 (fewer in a small run).
    const qsizetype all = names.size(), halfway = all / 2;
    build(*brown, names, texts, 0, all);
    std::printf("Brown: %lld tokens, %d forms, %d pairs\n\n", qlonglong(brown->tokens), brown->words.recordCount(),
                brown->pairs.recordCount());

    // Save: the file's record through the safe save, beside the seven packets written plainly.
    DataSet wrapper;
    const double save = timed([&] {
        if (!kv::saveBytes(whole, kv::diy::diycorpusfilebytes(wrapper, record, brown->tables(), valuesof(*brown)),
                           nullptr))
            qFatal("the save failed");
    });
    const double saveAnchor = timed([&] {
        QFile f(dir.filePath(QStringLiteral("plain.bin")));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write");
        for (DataSet *t : brown->tables().all())
            f.write(t->data());
    });
    row("save", save, "the seven packets written to one file", saveAnchor, "< 2 s");

    // Open: the file read into a corpus of its own, beside the seven packets loaded plainly.
    std::vector<QByteArray> packets;
    for (DataSet *t : brown->tables().all())
        packets.push_back(t->data());
    auto opened = std::make_unique<DIYBenchCorpus>();
    const double open = timed([&] {
        kv::diy::DIYCorpusValues values;
        kv::diy::readdiycorpusfile(wrapper, readfile(whole));
        kv::diy::diyreplacecorpus(wrapper, opened->tables(), values, {});
        kv::diy::setdiystandardindexes(opened->tables(), nullptr);
        wrapper.close();
    });
    const double openAnchor = timed([&] {
        DataSet t[7];
        for (int i = 0; i < 7; ++i)
            t[i].setData(packets[std::size_t(i)]);
    });
    row("open", open, "the seven packets loaded", openAnchor, "< 2 s");
    bool checkwithin = checkedopen("Brown", whole);

    // Open as the compare corpus.
    DIYBenchCorpus compare;
    for (DataSet *t : compare.tables().all())
        t->close();
    const double compareOpen = timed([&] {
        kv::diy::DIYCorpusValues values;
        kv::diy::readdiycorpusfile(wrapper, readfile(whole));
        kv::diy::diyloadcomparecorpus(wrapper, compare.tables(), values,
                                      kv::diy::diytablelayout(kv::diy::DIYTable::WordInstances), {});
        wrapper.close();
    });
    row("open as compare corpus", compareOpen, "the seven packets loaded", openAnchor, "< 2 s");

    // Swap: the two corpora exchanged, beside the standard index set made once.
    DataSet clone;
    const double swap =
        timed([&] { kv::diy::diyexchangecorpora(opened->tables(), compare.tables(), true, true, &clone, {}); });
    const double swapAnchor = timed([&] { kv::diy::setdiystandardindexes(opened->tables(), &clone); });
    row("swap", swap, "the standard index set on one corpus", swapAnchor, "< 0.2 s");
    opened.reset();

    // Statistics, beside one read of every counts row and of every word-instance row.
    const kv::diy::DIYStatisticsCorpus stats{&brown->texts, &brown->counts, &brown->words, &brown->instances};
    std::size_t cells = 0;
    const double plain =
        timed([&] { cells += kv::diy::diystatisticsrows(stats, true, false, QStringLiteral("Total")).size(); });
    const double withMttr =
        timed([&] { cells += kv::diy::diystatisticsrows(stats, true, true, QStringLiteral("Total")).size(); });
    qint64 read = 0;
    const double readAnchor = timed([&] {
        for (int v = 0, n = brown->instances.recordCount(); v < n; ++v)
            read += brown->instances.valueAt(v, 0).toLongLong();
    });
    row("statistics without MTTR", plain, "every word instance's lex_id read once", readAnchor, "< 0.3 s");
    row("statistics with MTTR", withMttr, "every word instance's lex_id read once", readAnchor, "< 1.5 s");

    // Merge: Brown's second half from a file into its first half, beside the builder adding the
    // same 250 texts.
    auto first = std::make_unique<DIYBenchCorpus>();
    build(*first, names, texts, 0, halfway);
    {
        DIYBenchCorpus second;
        build(second, names, texts, halfway, all);
        if (!kv::saveBytes(half, kv::diy::diycorpusfilebytes(wrapper, record, second.tables(), valuesof(second)),
                           nullptr))
            qFatal("the save failed");
    }
    DIYBenchCorpus scratch;
    const double merge = timed([&] {
        kv::diy::DIYCorpusValues values = valuesof(*first);
        kv::diy::readdiycorpusfile(wrapper, readfile(half));
        const kv::diy::DIYCorpusSnapshot snapshot(first->tables(), values, true);
        kv::diy::diymergecorpus(wrapper, first->tables(), scratch.tables(), values, {});
        kv::diy::setdiystandardindexes(first->tables(), nullptr);
        wrapper.close();
    });
    first = std::make_unique<DIYBenchCorpus>();
    build(*first, names, texts, 0, halfway);
    const double mergeAnchor = timed([&] { build(*first, names, texts, halfway, all); });
    row("merge of the two halves", merge, "the builder adding the same 250 texts", mergeAnchor, "< 8 s");
    first.reset();
    brown.reset();
    std::printf("  (%zu statistics rows, %lld read)\n", cells, qlonglong(read));

    // Peak memory of an open, in a process of its own.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        DIYBenchCorpus c;
        DataSet w;
        kv::diy::DIYCorpusValues values;
        const double ms = timed([&] {
            kv::diy::readdiycorpusfile(w, readfile(whole));
            kv::diy::diyreplacecorpus(w, c.tables(), values, {});
            kv::diy::setdiystandardindexes(c.tables(), nullptr);
            w.close();
        });
        std::printf("  %-30s %8.0f ms   peak memory %.0f MB (target < 1.5 GB)\n", "open in a process of its own", ms,
                    peakMegabytes());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    const std::optional<bool> generated = generatedcheckedopen(dir.filePath(QStringLiteral("generated.KvoDIY")));
    if (!generated)
        return 1;
    return kvbench::verdict(*generated && checkwithin);
}
