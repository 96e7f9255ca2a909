// Times one load more of side A in the real main window, offscreen, on the lines of "the" in
// the Brown corpus at a limit of 500: the new lines appended, their fields prepared, the side
// sorted and the history record written, from 500 lines held to 5,000. Beside it, as the
// anchor, the same lines loaded fresh with the same preparing, sorting and writing. Prints the
// median of the runs in milliseconds; the server's own work is done before the clock starts.
//
// bench_loadmore [BROWN_FOLDER]   (default: the Brown corpus the tests use, when installed)

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"
#include "modeltesters.h"

#include "KovarenClientCardViewBuilderUnit1.h"
#include "KovarenClient_Get_All_Conc_Data_Thread.h"
#include "concordance.h"
#include "corpus.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/pager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using kv::dataset::DataSet;

constexpr int kLimit = 500;
const int kMostLines = kvbench::sized(5000, 1000);
const int kRuns = kvbench::sized(3, 1);
constexpr double kBudgetMs = 500;

// The card builder of an extension, as the request machine starts it, run to its answer: it
// sorts the side and writes its lines into the history's current record. False when it failed.
bool buildcards(TForm5 &w, const QString &command, const QString &db)
{
    w.isgetmorecommand = gmcGetMoreConc;
    w.lastsearchbutton = lsmMainSearchTabLeftStep6BuildingCardDisplay11;
    KovarenClientCardViewBuilder &b = createsuspended(thecardviewbuilder);
    b.thedataset = 1;
    b.retrievefromcache = false;
    b.getmore = gmcGetMoreConc;
    b.thecommand = command;
    b.thedb = db;
    startfromholder(thecardviewbuilder);
    // Its error step puts the machine at rest instead.
    while (w.lastsearchbutton == lsmMainSearchTabLeftStep6BuildingCardDisplay11)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return w.lastsearchbutton == lsmResultsTabLoadMoreLeftStep2ConcDataRetrieved17;
}

} // namespace

int bench(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : kvtest::Corpus::brownFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "bench_loadmore: the Brown corpus is not installed (scripts/setup.sh installs it); "
                             "or give its folder\n");
        return 1;
    }
    QElapsedTimer loading;
    loading.start();
    const kvtest::Corpus corpus = kvtest::Corpus::loadBrown(folder);
    const QList<bool> everytext(corpus.texts().size(), true);
    const QString command = QStringLiteral("r:5\n\ridn:%1\n\rincdup:y").arg(corpus.wordId(QStringLiteral("the")));
    const QString db = QStringLiteral("db:brown");
    // What the server answers: `count` lines of "the" after the first `from`.
    auto lines = [&](int from, int count) {
        const QString instructions = command + QStringLiteral("\n\rs:%1\n\rl:%2").arg(from).arg(count);
        return kvtest::concordancePackets(corpus, everytext, {from ? 128 : 1, instructions, 20, false}).value(0);
    };
    std::printf("Brown corpus loaded in %.1f s; \"the\" %d times\n", double(loading.elapsed()) / 1000,
                corpus.frequency(QStringLiteral("the")));

    MainWindowFixture f;
    TForm5 &w = f.window();
    kvtest::untestwindowmodels(w);
    TForm2 &hub = f.hub();
    w.showNormal();
    w.resize(1280, 800);
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.KWICTab);
    w.LimitSetting->setValue(kLimit);
    DataSet &side = hub.LeftLinesClientDataSet1;
    DataSet &more = hub.TextConcClientDataSet1;

    // The search's history record, which every load more writes its lines into.
    DataSet &history = *w.SearchCacheClientDataSet;
    history.append();
    history.fieldByName(QStringLiteral("SearchCommand")).setString(command);
    history.fieldByName(QStringLiteral("SearchDb")).setString(db);
    history.fieldByName(QStringLiteral("SearchLimit")).setInteger(kLimit);
    history.post();

    // The side as a search leaves it: `count` lines loaded, prepared and sorted.
    auto loadfresh = [&](const QByteArray &packet) {
        if (!side.controlsDisabled())
            side.disableControls();
        RequestThread::loadtableresult(side, packet);
        side.setIndexName(QString());
        w.preparelinefields(1);
        return buildcards(w, command, db);
    };

    std::printf("%-10s %-10s %16s %16s %8s\n", "held", "after", "load more ms", "fresh load ms", "< 0.5 s");
    bool within = true, built = true;
    for (int held = kLimit; held < kMostLines; held += kLimit) {
        const QByteArray before = lines(0, held);
        const QByteArray further = lines(held, kLimit);
        const QByteArray after = lines(0, held + kLimit);
        std::vector<double> loadmore, anchor;
        for (int run = 0; run < kRuns; ++run) {
            built = loadfresh(before);
            QApplication::processEvents();
            loadmore.push_back(timed([&] {
                RequestThread::loadtableresult(more, further);
                GetAllConcDataThread::appendfurtherlines(side, more);
                w.preparelinefields(1);
                built = built && buildcards(w, command, db);
            }));
            if (!built) {
                std::fprintf(stderr, "bench_loadmore: the card builder failed\n");
                return 1;
            }
            if (side.recordCount() != held + kLimit) {
                std::fprintf(stderr, "bench_loadmore: %d lines after the load more, not %d\n", side.recordCount(),
                             held + kLimit);
                return 1;
            }
            QApplication::processEvents();
            anchor.push_back(timed([&] { built = loadfresh(after); }));
            if (!built) {
                std::fprintf(stderr, "bench_loadmore: the card builder failed\n");
                return 1;
            }
            QApplication::processEvents();
        }
        const double ms = median(loadmore);
        within = within && ms < kBudgetMs;
        std::printf("%-10d %-10d %16.1f %16.1f %8s\n", held, held + kLimit, ms, median(anchor),
                    ms < kBudgetMs ? "yes" : "NO");
    }
    std::printf("history record: %d lines stored\n",
                history.fieldByName(QStringLiteral("SearchResultsCount")).asInteger());
    std::printf("every load more under 0.5 s: %s\n", within ? "yes" : "NO");
    return kvbench::verdict(within);
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
