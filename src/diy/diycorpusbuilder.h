#pragma once

// The corpus builder: a new DIY corpus, or texts added to the current one. Each text is
// tokenised on a worker thread into a staging area of its own; the texts are then numbered and
// merged in corpus order, so the tables are the same whatever the number of threads. Indexing
// sorts interned form numbers once and writes the lexicon, word instances, pairs and pair
// instances in bulk. What the tables held before the run is kept, so that a stopped or failed
// run puts them back exactly.

#include "diytokeniser.h"

#include "dataset/dataset.h"
#include "dataset/tablestore.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QThreadPool;

namespace kv::diy {

// The seven tables of one DIY corpus.
struct DIYCorpusTables {
    kv::dataset::DataSet *texts = nullptr;
    kv::dataset::DataSet *sentences = nullptr;
    kv::dataset::DataSet *words = nullptr;
    kv::dataset::DataSet *instances = nullptr;
    kv::dataset::DataSet *pairs = nullptr;
    kv::dataset::DataSet *pairInstances = nullptr;
    kv::dataset::DataSet *counts = nullptr;

    std::array<kv::dataset::DataSet *, 7> all() const
    {
        return {texts, sentences, words, instances, pairs, pairInstances, counts};
    }
};

enum class DIYTable { Texts, Sentences, Words, WordInstances, Pairs, PairInstances, SubTotalCounts };

// A token has at most 45 characters; in UTF-8 that is up to 180 bytes, so the form fields are
// that wide and a long form is never cut (older files with 45-byte fields still load).
constexpr int kDIYFormFieldBytes = 180;

// fn(0) .. fn(count - 1) on the pool's threads (none: this thread alone) and this thread, the
// items taken in turn. The first failure stops the items not yet started and is thrown here once
// every thread has finished, so that a failure on a worker ends the run as one on this thread.
// While this thread waits for the others, idle (when given) is called about every 20 ms.
void diyparallelfor(QThreadPool *pool, std::size_t count, const std::function<void(std::size_t)> &fn,
                    const std::function<void()> &idle = {});

// fn() on one of the pool's threads while this thread calls idle: once at the start, then about
// every 20 ms until fn has returned, so that a long step that cannot report keeps the window
// painting. fn's failure is thrown here. Without a pool or an idle, fn runs on this thread.
void diyrunaside(QThreadPool *pool, const std::function<void()> &fn, const std::function<void()> &idle);

// The design-time layout of a DIY corpus table.
QList<kv::dataset::FieldDef> diytablelayout(DIYTable table);

// The standard index set after the corpus's data was replaced: words "bylexform", word
// instances "bylexid", sentences "bysentid", texts by "idcorpustexts", counts by "textid",
// pairs without index, and (when given) a fresh clone of the lexicon on "bylexform".
void setdiystandardindexes(const DIYCorpusTables &tables, kv::dataset::DataSet *wordsClone);

// Up to twelve text categories with their token counts (slot k of the design is index k - 1);
// a slot is free while its name is empty.
struct DIYCategorySlots {
    std::array<QString, 12> names;
    std::array<qint32, 12> tokens{};
};
// Sums the texts' token counts per category, in the texts table's order; a thirteenth
// category makes slot 12 "Other" for it and every later one.
DIYCategorySlots diycategorysubtotals(kv::dataset::DataSet &texts, kv::dataset::DataSet &counts);

// What a text field keeps of a value: all of it, or the start that fits the field's size.
QString diyfieldkeeps(const kv::dataset::FieldDef &def, const QString &value);

// A file name or category that was longer than its field, and what the field kept.
struct DIYCutName {
    QString field; // "filename" or "textcategory"
    QString value, kept;
};
// Tells the user which names were shortened; empty when none was.
QString diycutnamesmessage(const std::vector<DIYCutName> &cut);

class DIYCorpusBuilder {
public:
    enum class Stage { PreparingWords, IndexingWords, PreparingPairs, IndexingPairs };
    struct Callbacks {
        // A stage begins; its progress goes from 0 to total.
        std::function<void(Stage, qint64 total)> stage;
        // Called on the builder's thread as each stage goes on (at its start, then at least every
        // 1/256 of it, and about every 20 ms while it waits for its workers); false stops the run,
        // every worker with it, within a few thousand items.
        std::function<bool(qint64 done, qint64 total)> progress;
    };

    // Takes the snapshot, then prepares the tables for the mode: a new corpus starts from empty
    // tables, an added one continues after the largest ids present. tokenCount is the corpus's
    // current token count; seed draws the token ids.
    DIYCorpusBuilder(const DIYCorpusTables &tables, kv::dataset::DataSet *wordsClone, bool newCorpus,
                     const DIYTokeniserSettings &settings, std::int64_t tokenCount, std::uint64_t seed);
    ~DIYCorpusBuilder();
    DIYCorpusBuilder(const DIYCorpusBuilder &) = delete;
    DIYCorpusBuilder &operator=(const DIYCorpusBuilder &) = delete;

    // Appends the text's row (id = largest + 1) and hands the text to a worker thread, which
    // tokenises it with the settings as they are now; its sentences and counts row follow when
    // the texts are collected. False when the progress callback (asked once, on this thread)
    // stopped the run.
    bool addtext(const QString &filename, const QString &text, const QString &category,
                 const DIYTokeniser::Progress &progress = {});

    // Waits for the texts' tokenising, with progress(texts done, texts) about every 20 ms,
    // then numbers their sentences, tokens and pairs in corpus order and writes the sentences
    // and counts rows. False when stopped: every worker ends within a few milliseconds. A text
    // that failed throws its error here. index() collects first when this was not called.
    bool collecttexts(const Callbacks &callbacks = {});

    // Indexes the staged tokens and pairs; false when stopped (the tables are then only fit to be
    // restored).
    bool index(const Callbacks &callbacks = {});

    // Worker threads for tokenising (default: the processors this process may use).
    void setthreadcount(int threads);
    // The indexes a completed run leaves (new corpus: the standard set; added texts: the run's).
    // The run can no longer be stopped; idle (when given) is called between its steps and while
    // its longest runs aside.
    void finish(const std::function<void()> &idle = {});
    // Puts the seven tables back as they were before the run, with the standard index set.
    void restore();

    bool newcorpus() const { return m_new; }
    bool extendedcounts() const { return m_extendedCounts; }
    std::int64_t tokencount() const { return m_tokenCount; }
    std::int64_t snapshottokencount() const { return m_snapshotTokenCount; }
    // The tokens of the run's texts that are words or numbers, not punctuation (collected texts).
    std::int64_t runwordcount() const { return m_runWords; }
    DIYStaging &staging() { return m_staging; }
    // The texts' names and categories that were too long for their fields, each once.
    const std::vector<DIYCutName> &cutnames() const { return m_cutNames; }

private:
    struct TableState;
    struct TextJob;
    struct Stopped {};
    class Pace;
    void runjob(TextJob &job);
    void stopjobs();
    void mergetexts();
    std::vector<std::int32_t> drawwordids(std::size_t count);
    void parallelfor(std::size_t count, const std::function<void(std::size_t)> &fn);
    // A step of whole tables (growing one, widening a column) on the pool while this thread reports.
    void aside(const std::function<void()> &fn);
    // The look-ins of the run: a part of it begins with its total (a stage is told to the
    // callbacks, the merging is not); step() counts a loop's items on any thread, reports on
    // the builder's thread and throws Stopped once the run is stopped.
    void beginpart(std::optional<Stage> stage, qint64 total);
    void step(qint64 items);
    void report();
    void takesnapshot();
    void prepareadd();
    void preparenew();
    void widenformfields(kv::dataset::DataSet &table, std::initializer_list<const char *> names);
    void indexwords(std::vector<std::uint32_t> &rank, std::vector<std::int32_t> &lexIds);
    void indexpairs(const std::vector<std::uint32_t> &rank, const std::vector<std::int32_t> &lexIds);
    void refreshcursors();

    DIYCorpusTables m_tables;
    kv::dataset::DataSet *m_clone;
    bool m_new;
    bool m_extendedCounts = true;
    bool m_restored = false;
    std::int64_t m_tokenCount, m_snapshotTokenCount;
    std::int64_t m_runWords = 0;
    std::int32_t m_maxTextId = 0, m_sentenceBase = 0, m_maxLexId = 0, m_maxPairId = 0;
    std::vector<TableState> m_states;
    // Old values of the lexicon and pair rows that an added run counts further.
    std::vector<std::pair<kv::dataset::RowId, QVariant>> m_wordUndo;
    std::vector<std::pair<kv::dataset::RowId, std::array<QVariant, 8>>> m_pairUndo;
    std::vector<QByteArray> m_formUtf8; // each staged form in UTF-8, by form number
    DIYStaging m_staging;               // the run's forms
    // The merged texts' tokens and pairs, one vector a text, in corpus order.
    std::vector<StagedInstances> m_instances;
    std::vector<StagedPairs> m_pairs;
    std::vector<std::int32_t> m_pairTexts; // the text id of each of m_pairs
    WordIdSource m_ids;
    const DIYTokeniserSettings &m_settings;
    // The texts handed to the workers and not yet merged, in corpus order.
    std::deque<std::unique_ptr<TextJob>> m_jobs;
    std::unique_ptr<QThreadPool> m_pool;
    std::mutex m_jobMutex;
    std::mutex m_formMutex; // the run's form pool while workers add to it
    std::condition_variable m_jobDone;
    std::size_t m_jobsDone = 0; // under m_jobMutex
    std::atomic<bool> m_cancel{false};
    std::vector<DIYCutName> m_cutNames;
    // The part of the run under way, for its look-ins.
    const Callbacks *m_callbacks = nullptr;
    std::thread::id m_thread; // the builder's own
    std::atomic<qint64> m_partDone{0};
    qint64 m_partTotal = 0, m_reportEvery = 1, m_nextReport = 0;
    bool m_partFixed = false; // the merging: the bar stays where the reading left it
};

// The import bar's position (of 50) while text `text` (from 0) of a run of `texts` is read up
// to `position` of its `length` characters: the texts before it count whole and this one in
// part, so over many small files the bar runs once from empty to full.
int diyimportposition(qint64 text, qint64 texts, qint64 position, qint64 length);

} // namespace kv::diy
