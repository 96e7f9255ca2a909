// The DIY corpus builder on real and generated text: wall time per stage and peak memory of
// three runs, each in a process of its own so that its peak is its own. Every run is done on
// all the processors this process may use, then once more with one tokenising thread as the
// anchor; both print the tables' own size beside the peak.
//
//   bench_diy [BROWN_TEXT_FOLDER [RUNS]]   (folder: default $KOVAREN_BROWN_TEXT_DIR, else ./brown-text;
//                                           runs: the digits of the runs to do, default 123)
//
// 1. the 500 Brown texts as a new corpus; 2. a generated corpus of 10 million tokens;
// 3. one more text added to the Brown corpus, then another.

#include "benchsize.h"
#include "diybenchcorpus.h"
#include "diycorpusbuilder.h"
#include "generatedcorpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <array>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::dataset::DataSet;
using kv::diy::DIYCorpusBuilder;
using kv::diy::DIYTable;

namespace {

// The builder also keeps the word list's clone in step.
struct Corpus : DIYBenchCorpus {
    DataSet clone;
    Corpus() { clone.cloneCursor(words); }
};

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Resident memory now, to tell which stage holds the peak.
double currentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Processor time of this process, so a run on a busy machine can be told from a slow one.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Stages {
public:
    explicit Stages(const char *run) : m_run(run)
    {
        m_total.start();
        m_stage.start();
        m_cpu = cpuSeconds();
    }
    void lap(const char *stage)
    {
        std::printf("  %-34s %8.2f s   memory %.0f MB, peak so far %.0f MB\n", stage,
                    double(m_stage.nsecsElapsed()) / 1e9, currentMegabytes(), peakMegabytes());
        std::fflush(stdout);
        m_stage.restart();
    }
    ~Stages()
    {
        std::printf("  %-34s %8.2f s   processor %.2f s   peak memory %.0f MB\n",
                    (QByteArray(m_run) + " total").constData(), double(m_total.nsecsElapsed()) / 1e9,
                    cpuSeconds() - m_cpu, peakMegabytes());
        std::fflush(stdout);
    }

private:
    const char *m_run;
    QElapsedTimer m_total, m_stage;
    double m_cpu = 0;
};

int g_threads = 1; // tokenising threads of the run under way

double tablesMegabytes(Corpus &c)
{
    std::size_t bytes = 0;
    for (DataSet *t : c.tables().all())
        bytes += t->store()->memoryBytes();
    return double(bytes) / (1024.0 * 1024.0);
}

// When each part of index() began, from its call: the reading (tokenising and merging), then
// the four stages, and its end; in milliseconds.
using StageMarks = std::array<double, 6>;
const char *const kStageNames[] = {"reading", "preparing words", "indexing words", "preparing pairs", "indexing pairs"};

// Imports the texts into the corpus in one run, timing each stage.
void build(Corpus &c, const QStringList &names, const QStringList &texts, bool newcorpus, Stages &stages,
           StageMarks *marks = nullptr)
{
    const auto settings = kv::diy::DIYTokeniserSettings::defaults();
    // Each run draws its token ids from a seed of its own, as the program's runs do.
    DIYCorpusBuilder b(c.tables(), &c.clone, newcorpus, settings, c.tokens,
                       newcorpus ? 12345 : 54321 + std::uint64_t(c.tokens));
    b.setthreadcount(g_threads);
    stages.lap("snapshot and preparation");
    QElapsedTimer clock;
    clock.start();
    for (qsizetype i = 0; i < names.size(); ++i)
        b.addtext(names[i], texts[i], QStringLiteral("DIY"));
    if (!b.collecttexts())
        qFatal("the tokenising stopped");
    stages.lap("tokenising and merging");
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [&](DIYCorpusBuilder::Stage s, qint64) {
        if (marks)
            (*marks)[std::size_t(s) + 1] = double(clock.nsecsElapsed()) / 1e6;
        if (s == DIYCorpusBuilder::Stage::IndexingWords)
            stages.lap("sorting forms");
        else if (s == DIYCorpusBuilder::Stage::PreparingPairs)
            stages.lap("indexing words");
        else if (s == DIYCorpusBuilder::Stage::IndexingPairs)
            stages.lap("sorting pairs");
    };
    if (!b.index(cb))
        qFatal("the indexing stopped");
    if (marks)
        (*marks)[5] = double(clock.nsecsElapsed()) / 1e6;
    stages.lap("indexing pairs");
    b.finish();
    stages.lap("indexes and hand-off");
    c.tokens = b.tokencount();
    std::printf("  %lld tokens, %d forms, %d pairs, %d pair instances; the tables hold %.0f MB\n", qlonglong(c.tokens),
                c.words.recordCount(), c.pairs.recordCount(), c.pairInstances.recordCount(), tablesMegabytes(c));
}

// Stop pressed `after` ms into a part of the run's index() (0 the reading, else the stage
// numbered one less), as the user might press it at any moment: the time from the press until
// index() has returned, every thread of the run ended with it. The press is seen at the run's
// next look-in, so the time holds the wait for it too. `landed` names the part the press was
// seen in; -1 when the run ended without seeing it.
double stopafter(const QStringList &names, const QStringList &texts, int part, double after, int &landed)
{
    Corpus c;
    const auto settings = kv::diy::DIYTokeniserSettings::defaults();
    DIYCorpusBuilder b(c.tables(), &c.clone, true, settings, 0, 12345);
    b.setthreadcount(g_threads);
    QElapsedTimer clock;
    clock.start();
    for (qsizetype i = 0; i < names.size(); ++i)
        b.addtext(names[i], texts[i], QStringLiteral("DIY"));
    double pressed = part == 0 ? after : -1;
    int current = 0;
    landed = -1;
    DIYCorpusBuilder::Callbacks cb;
    cb.stage = [&](DIYCorpusBuilder::Stage s, qint64) {
        current = int(s) + 1;
        if (current == part)
            pressed = double(clock.nsecsElapsed()) / 1e6 + after;
    };
    cb.progress = [&](qint64, qint64) {
        if (pressed < 0 || double(clock.nsecsElapsed()) / 1e6 < pressed)
            return true;
        if (landed < 0)
            landed = current;
        return false;
    };
    const bool completed = b.index(cb);
    const double end = double(clock.nsecsElapsed()) / 1e6;
    if (completed)
        landed = -1;
    b.restore();
    return end - pressed;
}

void runBrown(const QString &folder)
{
    QStringList names, texts;
    if (!readBrown(folder, names, texts)) {
        std::printf("Brown: no 500 texts in %s (run bench/brown_to_text.py)\n", qPrintable(folder));
        return;
    }
    std::printf("Brown corpus, %lld texts as a new corpus, %d threads:\n", qlonglong(names.size()), g_threads);
    StageMarks marks{};
    {
        Corpus c;
        Stages stages("Brown");
        build(c, names, texts, true, stages, &marks);
    }
    // Stop pressed half way through each part of that run (by its times), in a run of its own.
    for (std::size_t s = 0; s < 5; ++s) {
        int landed = -1;
        const double took = stopafter(names, texts, int(s), (marks[s + 1] - marks[s]) / 2, landed);
        if (landed < 0)
            std::printf("  Stop half way through %-16s: the run ended %.1f ms after the press without seeing it\n",
                        kStageNames[s], took);
        else
            std::printf("  Stop half way through %-16s: the run ended %6.1f ms after the press (seen in %s), "
                        "limit 500 ms\n",
                        kStageNames[s], took, kStageNames[landed]);
    }
    // Stop pressed while the workers read: how long until every one of them has ended.
    Corpus c;
    const auto settings = kv::diy::DIYTokeniserSettings::defaults();
    DIYCorpusBuilder b(c.tables(), &c.clone, true, settings, 0, 12345);
    b.setthreadcount(g_threads);
    for (qsizetype i = 0; i < names.size(); ++i)
        b.addtext(names[i], texts[i].repeated(20), QStringLiteral("DIY"));
    QElapsedTimer stop;
    DIYCorpusBuilder::Callbacks cb;
    cb.progress = [&](qint64, qint64) {
        stop.start();
        return false;
    };
    if (!b.collecttexts(cb))
        std::printf("  Stop while tokenising: every thread ended %.1f ms after it\n",
                    double(stop.nsecsElapsed()) / 1e6);
    b.restore();
}

void runGenerated()
{
    QStringList names, texts;
    {
        QElapsedTimer t;
        t.start();
        generate(kvbench::sized<std::int64_t>(10'000'000, 300'000), names, texts);
        std::printf("Generated corpus (made in %.2f s, not counted), %lld texts as a new corpus, %d threads:\n",
                    double(t.nsecsElapsed()) / 1e9, qlonglong(names.size()), g_threads);
    }
    Corpus c;
    Stages stages("10 M tokens");
    build(c, names, texts, true, stages);
}

void runAddOne(const QString &folder)
{
    QStringList names, texts;
    if (!readBrown(folder, names, texts)) {
        std::printf("Add one text: no Brown texts in %s\n", qPrintable(folder));
        return;
    }
    Corpus c;
    {
        Stages quiet("(the Brown corpus first)");
        build(c, names.mid(0, names.size() - 1), texts.mid(0, texts.size() - 1), true, quiet);
    }
    std::printf("One more text added to the Brown corpus, %d threads:\n", g_threads);
    {
        Stages stages("add one text");
        build(c, names.mid(names.size() - 1), texts.mid(texts.size() - 1), false, stages);
    }
    // The first text added puts the pairs on the order added texts search them by; a later one
    // finds them there.
    std::printf("Then another text added (the first one again), %d threads:\n", g_threads);
    Stages stages("add another text");
    build(c, {names[0] + QStringLiteral(" again")}, texts.mid(0, 1), false, stages);
}

bool g_failed = false; // a run's process did not end well

// Runs fn in a child process, so that its peak memory is its own.
void isolated(const std::function<void()> &fn)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        fn();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("  (the run failed)\n");
        g_failed = true;
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KOVAREN_BROWN_TEXT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("brown-text");
    const QByteArray runs = argc > 2 ? QByteArray(argv[2]) : QByteArray("123");
    const int all = QThread::idealThreadCount();
    std::printf("%d processors for this process\n\n", all);
    for (const int threads : {all, 1}) {
        g_threads = threads;
        if (runs.contains('1'))
            isolated([&] { runBrown(folder); });
        if (runs.contains('2'))
            isolated([] { runGenerated(); });
        if (runs.contains('3'))
            isolated([&] { runAddOne(folder); });
        if (all == 1)
            break;
    }
    return g_failed ? 1 : 0;
}
