// The sheet writers on a 65,000 x 6 grid: the .xls workbook and the CSV text, each saved to a
// file, beside an anchor that writes the same cells as plain tab-separated UTF-8 through QFile.
// After the benchmarks a summary compares the figures with the target (under 3 s each).

#include "benchsize.h"

#include "export/csvwriter.h"
#include "export/xlswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

using namespace kv::exporting;

namespace {

// With the header row this makes 65,001 rows, which still fits the 65,536 rows an .xls sheet can
// hold. The benchmark names spell out 65000x6 themselves and do not follow this constant.
constexpr int kRows = 65000;
constexpr double kTargetSeconds = 3.0;

// Cells like a line grid's: row number, left context, node, right context, citation, a count.
const Sheet &grid()
{
    // Built by the first call and shared afterwards. main makes that call before the benchmarks
    // start, so no timing includes it.
    static const Sheet sheet = [] {
        Sheet s;
        const char *headers[] = {"#", "Left", "Node", "Right", "Citation", "Frequency"};
        const int widths[] = {40, 300, 90, 300, 80, 60};
        for (int c = 0; c < 6; ++c) {
            SheetColumn col;
            col.header = QString::fromLatin1(headers[c]);
            col.widthPixels = widths[c];
            // Marks the row number and the count as numeric, although their cells are stored as
            // strings like the rest.
            col.numeric = c == 0 || c == 5;
            col.alignment = c == 1 ? Alignment::Right : c == 2 ? Alignment::Centre : Alignment::Left;
            s.columns.append(col);
        }
        // The Greek and Cyrillic words make half of the rows hold text outside Latin-1.
        const QStringList nodes = {QStringLiteral("time"), QStringLiteral("λόγος"), QStringLiteral("слово"),
                                   QStringLiteral("house")};
        s.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            // The left context differs in every row, while the other texts repeat. Row r = 1234
            // gets number 1235, node 1234 % 4 = 2 (the Cyrillic word), 1234 % 977 = 257 on the
            // right, citation "Text 34, 1984" and count 1234.
            s.rows.append({QString::number(r + 1),
                           QStringLiteral("and then, as the evening drew on, line %1 said").arg(r),
                           nodes.at(r % nodes.size()),
                           QStringLiteral("nothing more about it until the morning (%1)").arg(r % 977),
                           QStringLiteral("Text %1, %2").arg(r % 400).arg(1950 + r % 60), QString::number(r % 5000)});
        }
        return s;
    }();
    return sheet;
}

QString target(const char *name)
{
    // One folder for the whole process, removed with its files when the static is destroyed at
    // exit. Each iteration writes to the same path again.
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void bmXls(benchmark::State &state)
{
    const Sheet &sheet = grid();
    const QString path = target("grid.xls");
    for (auto _ : state) {
        QString error;
        // A failed save marks the run as an error, which Collector leaves out, so the summary then
        // shows "not run or failed".
        if (!saveXls(sheet, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

void bmCsv(benchmark::State &state)
{
    const Sheet &sheet = grid();
    const QString path = target("grid.csv");
    for (auto _ : state) {
        QString error;
        if (!saveCsv(sheet, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

// The same cells, tab-separated, straight into a file: the least any writer of them must do.
void bmAnchor(benchmark::State &state)
{
    const Sheet &sheet = grid();
    const QString path = target("grid.tsv");
    for (auto _ : state) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot open the anchor's file");
            // SkipWithError does not leave the loop by itself, and without the break the code
            // would go on to write to a file that is not open.
            break;
        }
        QString line;
        // Row -1 stands for the header line, so the headers pass through the same joining and
        // encoding as the cells.
        for (qsizetype r = -1; r < sheet.rows.size(); ++r) {
            line.clear();
            for (qsizetype c = 0; c < sheet.columns.size(); ++c) {
                if (c > 0)
                    line += u'\t';
                line += r < 0 ? sheet.columns.at(c).header : sheet.cell(r, c);
            }
            line += u'\n';
            f.write(line.toUtf8());
        }
        // Closing inside the loop keeps the flush of QFile's buffer within the timing.
        f.close();
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

// Wall-clock seconds per iteration, keyed by the registered name; filled by Collector and read by
// printSummary.
std::map<std::string, double> g_seconds;

// Stores each figure for the summary, then lets the console reporter print as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // Aggregates, failed runs and runs without iterations are skipped, which also avoids a
            // division by zero. The accumulated time is a total in seconds: 4.5 s over 3
            // iterations stores 1.5. function_name lacks the suffixes for iterations and real
            // time, so the summary's plain names match.
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations)
                g_seconds[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printSummary()
{
    std::printf("\nSummary (anchor: the same cells as tab-separated UTF-8 through QFile)\n");
    std::printf("%-22s %-10s %-10s %-12s %-10s %s\n", "workload", "ours", "anchor", "ours/anchor", "target", "met");
    const auto anchor = g_seconds.find("anchor_tsv/65000x6");
    // These names, and the anchor's above, must equal those registered in main, or the row reads
    // as not run.
    for (const char *name : {"xls/65000x6", "csv/65000x6"}) {
        const auto it = g_seconds.find(name);
        if (it == g_seconds.end()) {
            std::printf("%-22s %s\n", name, "not run or failed");
            continue;
        }
        char ours[32];
        std::snprintf(ours, sizeof ours, "%.3f s", it->second);
        char anchorText[32] = "";
        char ratio[32] = "";
        // If a filter left the anchor out, its two columns stay blank and the target is still
        // checked.
        if (anchor != g_seconds.end()) {
            std::snprintf(anchorText, sizeof anchorText, "%.3f s", anchor->second);
            std::snprintf(ratio, sizeof ratio, "%.1fx", it->second / anchor->second);
        }
        std::printf("%-22s %-10s %-10s %-12s %-10s %s\n", name, ours, anchorText, ratio, "< 3 s",
                    it->second < kTargetSeconds ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    grid(); // built once, outside the timings
    // A fixed iteration count replaces the library's own search for a run length, and real time
    // includes waiting for the disk.
    const auto reg = [](const char *name, void (*fn)(benchmark::State &)) {
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kvbench::sized(3, 1));
    };
    reg("xls/65000x6", bmXls);
    reg("csv/65000x6", bmCsv);
    reg("anchor_tsv/65000x6", bmAnchor);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Must follow the run, which fills g_seconds.
    printSummary();
    return 0;
}
