// The DIY concordance's walk on the Brown corpus: the first run after the import (which, as in the
// window, ends by making what every search reuses) and a repeat for each query, beside an anchor
// (a plain scan of the instance table for the node's id) timed in the same run, and the memory
// the kept orders add. Then "Calculate MI Col." on "the" in the
// real window, offscreen, with Brown imported through it: its page filled and painted once; the
// grid's own share (the same values filled into a string grid, sorted and painted) beside a bare
// QTableWidget given the same cells, sorted and painted; and the multiple search's Frequencies and
// Plots of "walk*" through the window beside the walk alone.
//
//   bench_diyconcordance [BROWN_TEXT_FOLDER]   (default $KOVAREN_BROWN_TEXT_DIR, else ./brown-text)
//
// Each query runs to where the window would ask the sample question or fill the lines.
// Then, in a process of its own, the generated corpus of 10 million tokens: a rare word, and a
// word of more than 100,000 instances that the search refuses, beside the same anchor.

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "diybenchcorpus.h"
#include "diyconcordance.h"
#include "diycorpusbuilder.h"
#include "generatedcorpus.h"
#include "mainwindowfixture.h"

#include "dataset/column.h"
#include "dataset/tablestore.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using kv::dataset::DataSet;
using kv::diy::DIYTable;

namespace {

using Corpus = DIYBenchCorpus;

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The anchor: every instance row read once, counting the node's.
qint64 scan(DataSet &instances, qint32 lexid)
{
    const kv::dataset::TableStore &s = *instances.store();
    const auto &c = *s.columns[std::size_t(s.fieldIndex(u"lex_id"))];
    qint64 n = 0;
    for (kv::dataset::RowId r : s.natural) {
        qint64 v = 0;
        n += c.integerAt(r, v) && v == lexid;
    }
    return n;
}

// The generated 10-million-token corpus, built in a child process so that its memory is not
// counted against the Brown runs. The rare word runs to its lines, first after the import and
// again; the refusal is what the search does before it walks anything: the lexicon read, the
// box resolved and its node total found above the limit.
bool runGenerated()
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("  (the generated run failed)\n");
            return false;
        }
        return true;
    }
    Corpus c;
    {
        QStringList names, texts;
        generate(kvbench::sized<std::int64_t>(10'000'000, 300'000), names, texts);
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        kv::diy::DIYCorpusBuilder b(
            {&c.texts, &c.sentences, &c.words, &c.instances, &c.pairs, &c.pairInstances, &c.counts}, nullptr, true,
            settings, 0, 12345);
        for (qsizetype i = 0; i < names.size(); ++i)
            b.addtext(names[i], texts[i], QStringLiteral("DIY"));
        b.index();
        b.finish();
        c.tokens = b.tokencount();
    }
    std::printf("Generated: %lld tokens, %d forms, %d pairs\n", qlonglong(c.tokens), c.words.recordCount(),
                c.pairs.recordCount());
    // The rare word: the first form of 20 instances; the refused one: the most frequent word.
    QString rare, common;
    qint64 commonfreq = 0;
    {
        const kv::dataset::Field form = c.words.fieldByName(QStringLiteral("lex_form"));
        const kv::dataset::Field freq = c.words.fieldByName(QStringLiteral("lex_freq"));
        for (c.words.first(); !c.words.eof(); c.words.next()) {
            if (rare.isEmpty() && freq.asInteger() == 20 && form.asString().front().isLower())
                rare = form.asString();
            if (freq.asInteger() > commonfreq && form.asString().front().isLetter()) {
                commonfreq = freq.asInteger();
                common = form.asString();
            }
        }
    }
    kv::diy::DIYCorpusCache cache;
    // The window makes this at the end of its import, under the import's progress.
    std::printf("  made at the end of the import: %.1f ms\n", milliseconds([&] { cache.refresh(c.view()); }));
    const qint64 limit = kv::diy::kDIYMaxNodeTotal;
    std::printf("  %-16s %10s %10s %10s %8s %8s\n", "query", "first ms", "repeat ms", "anchor ms", "lines", "scanned");
    auto anchor = [&](const QString &word, qint64 &count) {
        const kv::diy::DIYLexicon lexicon(c.words);
        const kv::diy::DIYLexicon::Entry *entry = lexicon.find(word);
        return milliseconds([&] { count = scan(c.instances, entry ? entry->lex_id : 0); });
    };
    {
        auto run = [&] {
            const kv::diy::DIYLexicon lexicon(c.words);
            const kv::diy::DIYQuery query = kv::diy::resolvesinglebox(lexicon, rare, {}, false);
            return kv::diy::diywalk(query, c.view(), cache, kv::diy::DIYRunKind::Lines).lines.size();
        };
        std::size_t lines = 0;
        const double first = milliseconds([&] { lines = run(); });
        const double repeat = milliseconds([&] { lines = run(); });
        qint64 count = 0;
        const double a = anchor(rare, count);
        std::printf("  %-16s %10.1f %10.1f %10.1f %8zu %8lld %s\n", qPrintable(QStringLiteral("rare: ") + rare), first,
                    repeat, a, lines, qlonglong(count), first < 1000 && repeat < 1000 ? "ok" : "SLOW");
    }
    {
        bool refused = false;
        auto run = [&] {
            const kv::diy::DIYLexicon lexicon(c.words);
            const kv::diy::DIYQuery query = kv::diy::resolvesinglebox(lexicon, common, {}, false);
            refused = query.nodetotal > limit && !query.options.usephrases;
        };
        const double first = milliseconds(run);
        const double repeat = milliseconds(run);
        qint64 count = 0;
        const double a = anchor(common, count);
        std::printf("  %-16s %10.1f %10.1f %10.1f %8s %8lld %s\n", qPrintable(QStringLiteral("refused: ") + common),
                    first, repeat, a, refused ? "refused" : "RAN", qlonglong(count),
                    refused && first < 100 && repeat < 100 ? "ok" : "SLOW");
    }
    // Where a first run's time goes: what the cache keeps until the corpus changes.
    std::printf("  first run's share: token stream %.1f ms, pair orders %.1f ms\n",
                milliseconds([&] { const kv::diy::DIYTokenStream stream(c.instances); }),
                milliseconds([&] { const kv::diy::DIYPairIndex pairs(c.pairs, c.words); }));
    std::fflush(stdout);
    _exit(0);
}

// The anchor of the MI page: as many cells in a bare QTableWidget, sorted on one column and
// painted once.
double bareanchor(const kv::ui::StringGrid &shown)
{
    const int rows = shown.rowCount(), columns = shown.columnCount();
    QTableWidget g;
    g.resize(shown.size());
    return timed([&] {
        g.setUpdatesEnabled(false);
        g.setColumnCount(columns);
        g.setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                g.setItem(r, c, new QTableWidgetItem(shown.cellText(c, r)));
        g.sortItems(11, Qt::DescendingOrder);
        g.setUpdatesEnabled(true);
        g.show();
        (void)g.grab();
    });
}

// The grid's share of the MI page: the same values, with the page's number formats, filled into a
// string grid of the same size, sorted on the same column and painted once.
double gridshare(const kv::ui::StringGrid &shown)
{
    const int rows = shown.rowCount(), columns = shown.columnCount();
    kv::ui::StringGrid g;
    g.resize(shown.size());
    g.floatFormat = shown.floatFormat;
    g.alignment = shown.alignment;
    g.setDefaultFloatFormat(shown.defaultFloatFormat());
    return timed([&] {
        {
            kv::ui::StringGridFill fill(&g);
            g.setColumnCount(columns);
            for (int c = 0; c < columns; ++c)
                g.setHeader(c, shown.headerText(c));
            g.setAutoNumberRows(true);
            g.setRowCount(rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 1; c < columns; ++c)
                    g.setCell(c, r, shown.cellValue(c, r));
        }
        g.sortByColumn(11, Qt::DescendingOrder);
        g.show();
        (void)g.grab();
    });
}

// "Calculate MI Col." on "the", with Brown imported through the window's own folder import.
// The multiple search's Frequencies and Plots of "walk*" through the window, from the click to the
// painted page, beside the walk alone over the same corpus (the engine's share).
void multisearchtools(MainWindowFixture &f)
{
    TForm5 &w = f.window();
    w.DIYMultiSearchAdvEdit1->setText(QStringLiteral("walk*"));
    std::printf("  Multiple search \"walk*\" (limit 500 ms each):\n");
    for (QPushButton *button : {w.DIYMultiSearchFrequenciesAdvGlowButton, w.DIYMultiSearchPlotsAdvGlowButton}) {
        const bool frequencies = button == w.DIYMultiSearchFrequenciesAdvGlowButton;
        const double clicked = timed([&] {
            button->click();
            w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>()->repaint();
        });
        const int rows = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>()->rowCount();
        const double anchor = timed([&] {
            const kv::diy::DIYLexicon lexicon(f.hub().DIYCorpusWordsClientDataSet1);
            kv::diy::DIYMultiSearchBoxes boxes;
            boxes.boxes[0] = QStringLiteral("walk*");
            kv::diy::DIYSearchOptions options;
            options.frequencies = frequencies;
            const kv::diy::DIYQuery query = kv::diy::resolvemultisearch(lexicon, boxes, options, false);
            kv::diy::diywalk(query, w.diycorpusview(false), w.diycache(false),
                             frequencies ? kv::diy::DIYRunKind::Frequencies : kv::diy::DIYRunKind::Plots);
        });
        std::printf("    %-11s %8.1f ms, %5d grid rows; anchor (the walk alone) %8.1f ms; %s\n",
                    frequencies ? "Frequencies" : "Plots", clicked, rows, anchor, clicked < 500 ? "ok" : "SLOW");
    }
}

bool micollocations(const QString &folder)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.resize(1400, 900);
    w.show();
    w.DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w.DIYCategoryEdit1->setText(QStringLiteral("DIY"));
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(folder))
        .expectDialog(QStringLiteral("PickDialog1"), [](QDialog *d) {
            d->findChild<QListWidget *>(QStringLiteral("PickDialog1List"))->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
    w.DIYCreateWordlistfromFolderAdvGlowButton->click();
    DataSet &list = f.hub().DIYWordsCloneClientDataSet1;
    if (!list.locate(QStringLiteral("lex_form"), {QStringLiteral("the")})) {
        std::printf("Calculate MI Col.: the import through the window failed\n");
        return false;
    }
    auto click = [&] {
        return timed([&] {
            w.DIYMICollocationsAdvGlowButton27->click();
            w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>()->repaint();
        });
    };
    DataSet &results = f.hub().DIYCollocationResultsClientDataSet1;
    const double first = click(); // the pair orders are read first
    results.emptyDataSet();       // as after a line run: computed again, the orders kept
    const double again = click();
    const double reused = click(); // the same word: the table is shown as it is
    const kv::ui::StringGrid &grid = *w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
    const double anchor = bareanchor(grid);
    const double share = gridshare(grid);
    const bool pass = first < 300 && again < 300 && share < 50;
    std::printf("  Calculate MI Col. on \"the\", %d collocates: first %.1f ms, again %.1f ms, kept table %.1f ms; "
                "limit 300 ms\n  the grid's share (fill, sort, first paint) %.1f ms, limit 50 ms; anchor (bare "
                "QTableWidget, same cells) %.1f ms; %s\n",
                grid.rowCount(), first, again, reused, share, anchor, pass ? "ok" : "SLOW");
    multisearchtools(f);
    return true;
}

} // namespace

int bench(int argc, char **argv)
{
    const bool generated = runGenerated();
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KOVAREN_BROWN_TEXT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("brown-text");
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (!kvbench::enoughbrowntexts(files.size())) {
        std::printf("Brown: no 500 texts in %s (run bench/brown_to_text.py)\n", qPrintable(folder));
        return 0;
    }
    Corpus c;
    {
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        kv::diy::DIYCorpusBuilder b(
            {&c.texts, &c.sentences, &c.words, &c.instances, &c.pairs, &c.pairInstances, &c.counts}, nullptr, true,
            settings, 0, 12345);
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            b.addtext(QFileInfo(f).completeBaseName(), QString::fromUtf8(file.readAll()), QStringLiteral("DIY"));
        }
        b.index();
        b.finish();
        c.tokens = b.tokencount();
    }
    std::printf("Brown: %lld tokens, %d forms, %d pairs\n", qlonglong(c.tokens), c.words.recordCount(),
                c.pairs.recordCount());
    const double before = residentMegabytes();
    kv::diy::DIYCorpusCache cache;
    std::printf("  made at the end of the import: %.1f ms\n", milliseconds([&] { cache.refresh(c.view()); }));
    struct Query {
        const char *text;
        bool multiple;
        double limitfirst, limitrepeat; // ms
    };
    const Query queries[] = {{"jury", false, 1000, 300},
                             {"the", false, 3000, 3000},
                             {"the jury", false, 2000, 2000},
                             {"walk*", true, 500, 500}};
    std::printf("  %-10s %10s %10s %10s %8s %8s\n", "query", "first ms", "repeat ms", "anchor ms", "lines", "scanned");
    for (const Query &q : queries) {
        auto run = [&] {
            const kv::diy::DIYLexicon lexicon(c.words);
            kv::diy::DIYQuery query;
            if (q.multiple) {
                kv::diy::DIYMultiSearchBoxes boxes;
                boxes.boxes[0] = QString::fromLatin1(q.text);
                query = kv::diy::resolvemultisearch(lexicon, boxes, {}, false);
            } else {
                query = kv::diy::resolvesinglebox(lexicon, QString::fromLatin1(q.text), {}, false);
            }
            return kv::diy::diywalk(query, c.view(), cache, kv::diy::DIYRunKind::Lines).lines.size();
        };
        std::size_t lines = 0;
        const double first = milliseconds([&] { lines = run(); });
        const double repeat = milliseconds([&] { lines = run(); });
        // The anchor reads the instances of the first word of the query.
        const QString word = QString::fromLatin1(q.text).split(u' ').first().remove(u'*');
        const kv::diy::DIYLexicon lexicon(c.words);
        const kv::diy::DIYLexicon::Entry *entry = lexicon.find(word);
        qint64 anchorcount = 0;
        const double anchor = milliseconds([&] { anchorcount = scan(c.instances, entry ? entry->lex_id : 0); });
        const bool pass = first < q.limitfirst && repeat < q.limitrepeat;
        std::printf("  %-10s %10.1f %10.1f %10.1f %8zu %8lld %s\n", q.text, first, repeat, anchor, lines,
                    qlonglong(anchorcount), pass ? "ok" : "SLOW");
    }
    std::printf("  extra memory after the runs: %.0f MB (limit 200 MB)\n", residentMegabytes() - before);
    return micollocations(dir.absolutePath()) && generated ? 0 : 1;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
