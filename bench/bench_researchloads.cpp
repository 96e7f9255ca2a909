// Times the two steps of a word-list result in the real main window, offscreen, on the Brown
// corpus: the request's loading step (the answer's packets read into the result tables) and the
// fill of its "Table N" page, for the plots of a list holding "the" (about 70,000 hits) and for
// the corpus word list without a limit. The answers come once, before any timing, from a real
// request to the loopback server serving Brown. Beside each step, an anchor in the same run: the
// packets' bytes read into a plain vector, and the page's cells as plain texts in a bare
// QTableWidget, painted once. Prints the medians of the runs and the target.
//
// bench_researchloads   (needs the Brown corpus the tests use)

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "corpus.h"
#include "onlinewindow.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QMutex>
#include <QTableWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using kv::dataset::DataSet;

const int kRuns = kvbench::sized(7, 1);
constexpr double kBudgetMs = 150;

// The packets of the last answer of one method, as the server sent them.
struct Captured {
    QMutex mutex;
    QList<QByteArray> packets;
};

void capture(kvtest::CorpusServer &server, const QString &method, Captured &into)
{
    kvtest::MethodBehaviour b;
    b.alter = [&into](QVariantList &outputs) {
        QMutexLocker lock(&into.mutex);
        into.packets.clear();
        for (const QVariant &v : std::as_const(outputs))
            if (v.typeId() == QMetaType::QByteArray)
                into.packets << v.toByteArray();
    };
    server.setBehaviour(method, b);
}

volatile unsigned sink = 0; // keeps the anchor's pass from being optimised away

// The anchor of the loading step: the same bytes read into a plain vector and walked once.
double readplain(const QList<QByteArray> &packets)
{
    unsigned sum = 0;
    const double ms = timed([&] {
        for (const QByteArray &p : packets) {
            std::vector<unsigned char> bytes(std::size_t(p.size()));
            std::memcpy(bytes.data(), p.constData(), bytes.size());
            for (unsigned char c : bytes)
                sum += c;
        }
    });
    sink = sum;
    return ms;
}

// The anchor of the page fill: the grid's cells as plain texts in a bare table, painted once.
double plaintable(const kv::ui::StringGrid &grid)
{
    const int rows = grid.rowCount(), columns = grid.columnCount();
    QStringList texts;
    texts.reserve(qsizetype(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            texts << grid.cellText(c, r);
    QTableWidget g;
    g.resize(1400, 700);
    return timed([&] {
        g.setUpdatesEnabled(false);
        g.setColumnCount(columns);
        g.setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                g.setItem(r, c, new QTableWidgetItem(texts.at(qsizetype(r) * columns + c)));
        g.setUpdatesEnabled(true);
        g.show();
        (void)g.grab();
    });
}

struct Workload {
    const char *name;
    TLastSearchMode state;
    QString method;
    bool withtexts; // plots: a second table, of the texts
};

void printrow(const char *step, double ours, double anchor, bool &within)
{
    const bool met = ours < kBudgetMs;
    within = within && met;
    std::printf("  %-26s %9.1f ms %9.1f ms   under %.0f ms: %s\n", step, ours, anchor, kBudgetMs,
                met ? "met" : "NOT met");
}

} // namespace

int bench(int, char **)
{
    if (kvtest::Corpus::brownFolder().isEmpty()) {
        std::fprintf(stderr, "bench_researchloads: the Brown corpus is not installed (scripts/setup.sh)\n");
        return 1;
    }
    loopbackserver(true);
    // Brown is the main corpus (the last listed); the one word list holds "the".
    auto f = std::make_unique<OnlineWindowFixture>([](kvtest::CorpusServer &server) {
        QList<kvtest::CorpusListing> listings = server.listings();
        for (qsizetype i = 0; i < listings.size(); ++i)
            if (listings[i].source == u"brown") {
                listings.append(listings.takeAt(i));
                break;
            }
        server.setListings(listings);
        server.setWordLists({{1, QStringLiteral("Articles"), QString(), QString(), {QStringLiteral("the")}}});
        server.setPlotLimit(0);
    });
    if (!OnlineWindowFixture::online()) {
        std::fprintf(stderr, "bench_researchloads: the window did not come online\n");
        return 1;
    }
    TForm5 &w = f->window();
    TForm2 &hub = f->hub();
    w.resize(1400, 900);
    w.show();
    w.allowmaintabchanges = true;
    w.CheckItem12->setChecked(false); // the corpus word list without a limit
    w.CheckItem13->setChecked(false);
    hub.WordListsClientDataSet.first();

    const Workload workloads[] = {
        {"plots of \"the\"", lsmResearchToolsWordlistPlotsGo, QStringLiteral("getwordlistplots"), true},
        {"corpus word list, no limit", lsmResearchToolsWordlistFrequenciesforCorpusOneGo577,
         QStringLiteral("getwordlistdata"), false},
    };
    std::printf("Word-list results on Brown in the real window (median of %d runs)\n", kRuns);
    std::printf("  %-26s %12s %12s\n", "step", "ours", "anchor");
    bool within = true;
    for (const Workload &load : workloads) {
        // The real request, once: what the server answers and the page's caption and type.
        Captured answer;
        capture(f->server(), load.method, answer);
        kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
        const int pages = results->pageCount();
        w.MainOfficePager->setActivePage(w.SearchTab);
        w.lastsearchbutton = load.state;
        w.startrequestmachine();
        OnlineWindowFixture::waitatrest();
        f->server().clearBehaviours();
        QList<QByteArray> packets;
        {
            QMutexLocker lock(&answer.mutex);
            packets = answer.packets;
        }
        if (results->pageCount() != pages + 1 || packets.size() < (load.withtexts ? 2 : 1)) {
            std::fprintf(stderr, "bench_researchloads: the request for the %s opened no page\n", load.name);
            return 1;
        }
        const QString caption = results->activePage()->property("Hint").toString();
        const int type = load.withtexts ? 20 : 8;
        w.CloseotherresultstabsAdvGlowButton27Click();
        QApplication::processEvents();

        std::vector<double> loading, loadanchor, fill, fillanchor;
        int rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            loading.push_back(timed([&] {
                RequestThread::loadtableresult(hub.KeyWordClientDataSet, packets[0]);
                if (load.withtexts)
                    RequestThread::loadtableresult(hub.KeyMWUClientDataSet, packets[1]);
                else if (hub.KeyMWUClientDataSet.isOpen())
                    hub.KeyMWUClientDataSet.close();
            }));
            rows = hub.KeyWordClientDataSet.recordCount();
            loadanchor.push_back(readplain(packets.mid(0, load.withtexts ? 2 : 1)));
            kv::ui::StringGrid *grid = nullptr;
            fill.push_back(timed([&] {
                w.populateresearchtoolsresultsgrid(type, caption, QString());
                grid = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
                if (grid)
                    grid->repaint();
            }));
            if (!grid) {
                std::fprintf(stderr, "bench_researchloads: the %s page has no table\n", load.name);
                return 1;
            }
            fillanchor.push_back(plaintable(*grid));
            w.CloseotherresultstabsAdvGlowButton27Click();
            QApplication::processEvents();
        }
        std::printf("%s: %d rows\n", load.name, rows);
        printrow("loading step", median(loading), median(loadanchor), within);
        printrow("\"Table N\" page fill", median(fill), median(fillanchor), within);
    }
    std::printf("Every step under %.0f ms: %s\n", kBudgetMs, within ? "met" : "NOT met");
    f.reset();
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
