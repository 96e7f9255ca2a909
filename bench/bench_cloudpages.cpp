// Times the redraw of the Collocations, Labels and Associates pages (drawvisiblecloudsgo) in the
// real window, offscreen, after a loopback search of "said" in the Brown corpus, one-sided and
// against "told": with 20 and 100 collocations a side, at 984 x 661 and 1920 x 1080, as clouds
// and as tables, and during a simulated 3-second resize drag (60 resizes a second, each followed
// by the redraw it asks for). Beside each figure, the anchor does comparable plain work in the
// same run: as many plain labels made and placed in a panel without any layout, or a bare
// QTableWidget filled with as many texts. Budget: a redraw under 30 ms, no drag frame over 50 ms.
// Beside the worst drag frame: the pages it touched for the first time. A new window size gets a
// new backing store, and where the allocator hands it fresh pages (after it gave memory back to
// the system) every page faults once on the first paint.
//
// bench_cloudpages   (needs the Brown corpus the tests use)

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "checks.h"
#include "corpus.h"
#include "onlinewindow.h"

#include "system/memory.h"
#include "ui/advedit.h"
#include "ui/cloudpanel.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

const int kRuns = kvbench::sized(15, 1);
constexpr double kRedrawBudget = 30.0;
constexpr double kFrameBudget = 50.0;
const int kDragFrames = kvbench::sized(180, 6); // 3 s at 60 frames a second

struct Page {
    const char *name;
    QStringList panels;
};

QList<Page> pages()
{
    QList<Page> list;
    list.append(
        {"Collocations", {QStringLiteral("CollocationsViewLeftPanel"), QStringLiteral("CollocationsViewRightPanel")}});
    QStringList labels, groups;
    for (const char *side : {"Left", "Right"}) {
        for (const char *kind : {"Text", "Section", "Producer", "Meaning"})
            labels << QString::fromLatin1(side) + QString::fromLatin1(kind) + QStringLiteral("TagFocalPanel");
        for (const char *group : {"Top", "Second", "Other"})
            groups << QString::fromLatin1(side) + QStringLiteral("Associates") + QString::fromLatin1(group) +
                          QStringLiteral("CategoryPanel");
    }
    list.append({"Labels", labels});
    list.append({"Associates", groups});
    return list;
}

// Minor page faults so far: a frame painting into a fresh backing store touches every page of it.
long minorfaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// KV_BENCH_PAGE=0, 1 or 2 times that page alone (when profiling one).
bool chosen(int page)
{
    const QByteArray only = qgetenv("KV_BENCH_PAGE");
    return only.isEmpty() || only.toInt() == page;
}

} // namespace

class BenchCloudPages : public QObject {
    Q_OBJECT

private slots:
    void run();

private:
    TForm5 &w() { return m_f->window(); }
    QWidget *tab(int page) { return page == 0 ? w().CollocationsTab : page == 1 ? w().TagsTab : w().AssociatesTab; }
    QAbstractButton *viewbutton(int page, bool tables);
    kv::ui::StringGrid *grid(int page, bool right);
    // The page shown in the view and drawn once by its own timer.
    void settle(int page, bool tables);
    int wordlabels(int page);
    QSize panelsize(int page);
    double anchorlabels(int count, QSize size);
    double anchortable(int page);
    void measure(const char *sided, int limit);
    void drag(const char *sided, int limit);

    std::unique_ptr<OnlineWindowFixture> m_f;
    bool m_within = true;
};

QAbstractButton *BenchCloudPages::viewbutton(int page, bool tables)
{
    QPushButton *buttons[3][2] = {{w().AdvSmoothToggleButton1, w().AdvSmoothToggleButton2},
                                  {w().AdvSmoothToggleButton3, w().AdvSmoothToggleButton4},
                                  {w().AdvSmoothToggleButton5, w().AdvSmoothToggleButton6}};
    return buttons[page][tables ? 1 : 0];
}

kv::ui::StringGrid *BenchCloudPages::grid(int page, bool right)
{
    kv::ui::StringGrid *grids[3][2] = {{w().CollocationsAdvStringGrid1, w().CollocationsAdvStringGrid2},
                                       {w().TagsAdvStringGrid1, w().TagsAdvStringGrid2},
                                       {w().AssociatesAdvStringGrid1, w().AssociatesAdvStringGrid2}};
    return grids[page][right ? 1 : 0];
}

void BenchCloudPages::settle(int page, bool tables)
{
    w().MainOfficePager->setActivePage(tab(page));
    QAbstractButton *b = viewbutton(page, tables);
    if (!b->isChecked())
        b->click();
    w().drawvisibleclouds();
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), 5000);
    QApplication::processEvents();
}

int BenchCloudPages::wordlabels(int page)
{
    int n = 0;
    for (const QString &p : pages().at(page).panels)
        if (const QWidget *panel = w().findChild<QWidget *>(p))
            n += int(kv::ui::wordLabels(panel).size());
    return n;
}

QSize BenchCloudPages::panelsize(int page)
{
    return w().findChild<QWidget *>(pages().at(page).panels.first())->size();
}

double BenchCloudPages::anchorlabels(int count, QSize size)
{
    QWidget panel(&w());
    panel.setGeometry(QRect(QPoint(0, 0), size));
    panel.show();
    const QFont font = w().CollocationFont;
    return timed([&] {
        for (int i = 0; i < count; ++i) {
            auto *l = new QLabel(QStringLiteral("collocate%1").arg(i), &panel);
            l->setFont(font);
            l->adjustSize();
            l->move((i * 97) % std::max(1, size.width() - 100), (i * 31) % std::max(1, size.height() - 30));
            l->show();
        }
        panel.repaint();
    });
}

double BenchCloudPages::anchortable(int page)
{
    QTableWidget plain(&w());
    plain.setGeometry(grid(page, false)->geometry());
    plain.show();
    return timed([&] {
        for (bool right : {false, true}) {
            const kv::ui::StringGrid *g = grid(page, right);
            if (g->isHidden())
                continue;
            plain.clear();
            plain.setColumnCount(g->columnCount());
            plain.setRowCount(g->rowCount());
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    plain.setItem(r, c, new QTableWidgetItem(g->cellText(c, r)));
            plain.resizeColumnsToContents();
        }
        plain.repaint();
    });
}

void BenchCloudPages::measure(const char *sided, int limit)
{
    for (const QSize size : {QSize(984, 661), QSize(1920, 1080)}) {
        w().resize(size);
        QApplication::processEvents();
        for (int page = 0; page < 3; ++page) {
            if (!chosen(page))
                continue;
            for (bool tables : {false, true}) {
                KV_CALL(settle(page, tables));
                std::vector<double> redraw, frame;
                for (int run = 0; run < kRuns; ++run) {
                    redraw.push_back(timed([&] { w().drawvisiblecloudsgo(); }));
                    frame.push_back(redraw.back() + timed([&] { w().repaint(); }));
                }
                const double worst = *std::max_element(redraw.begin(), redraw.end());
                const int labels = wordlabels(page);
                const int rows = grid(page, false)->rowCount() + grid(page, true)->rowCount();
                std::vector<double> anchor;
                for (int run = 0; run < kvbench::sized(5, 1); ++run)
                    anchor.push_back(tables ? anchortable(page) : anchorlabels(labels, panelsize(page)));
                m_within = m_within && median(redraw) < kRedrawBudget;
                std::printf("%-10s %4d %9s %-13s %-6s %6d %8.1f %8.1f %8.1f %10.1f %5s\n", sided, limit,
                            qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())),
                            pages().at(page).name, tables ? "table" : "cloud", tables ? rows : labels, median(redraw),
                            worst, median(frame), median(anchor), median(redraw) < kRedrawBudget ? "yes" : "NO");
            }
        }
    }
}

void BenchCloudPages::drag(const char *sided, int limit)
{
    for (int page = 0; page < 3; ++page) {
        if (!chosen(page))
            continue;
        for (bool tables : {false, true}) {
            w().resize(984, 661);
            KV_CALL(settle(page, tables));
            std::vector<double> frames, layouts, redraws;
            std::vector<int> early;   // redraws the 10 ms timer ran inside the layout's event pass
            std::vector<long> faults; // pages the frame touched for the first time
            for (int i = 0; i <= kDragFrames; ++i) {
                // Out to 1920 x 1080 and back again.
                const double t = i <= kDragFrames / 2 ? 2.0 * i / kDragFrames : 2.0 - 2.0 * i / kDragFrames;
                const QSize size(984 + int(t * (1920 - 984)), 661 + int(t * (1080 - 661)));
                const int before = w().drawvisiblecloudsgocount;
                const long faulted = minorfaults();
                frames.push_back(timed([&] {
                    layouts.push_back(timed([&] {
                        w().resize(size);
                        QApplication::processEvents(); // the layout the resize asks for
                    }));
                    early.push_back(w().drawvisiblecloudsgocount - before);
                    w().CloudDrawingTimer1->setEnabled(false);
                    // the redraw it asks for, without waiting 10 ms
                    redraws.push_back(timed([&] { w().drawvisiblecloudsgo(); }));
                    w().repaint();
                }));
                faults.push_back(minorfaults() - faulted);
            }
            const auto worst = std::max_element(frames.begin(), frames.end());
            const auto at = std::size_t(worst - frames.begin());
            m_within = m_within && *worst < kFrameBudget;
            std::printf("drag %-10s %4d %-13s %-6s frames %d  median %6.1f ms  max %6.1f ms  %s  (redraw alone: median "
                        "%5.1f, max %5.1f ms; worst frame %d: layout %5.1f, redraw %5.1f ms, %d redraws in its layout, "
                        "%ld new pages; frames with a redraw in the layout: %d)\n",
                        sided, limit, pages().at(page).name, tables ? "table" : "cloud", int(frames.size()),
                        median(frames), *worst, *worst < kFrameBudget ? "yes" : "NO", median(redraws),
                        *std::max_element(redraws.begin(), redraws.end()), int(at), layouts[at], redraws[at], early[at],
                        faults[at], int(std::count_if(early.begin(), early.end(), [](int n) { return n > 0; })));
        }
    }
}

void BenchCloudPages::run()
{
    if (kvtest::Corpus::brownFolder().isEmpty())
        QFAIL("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    startsearched(m_f, QStringLiteral("said"), QStringLiteral("Brown Corpus"));
    if (QTest::currentTestFailed())
        return;
    w().allowmaintabchanges = true;
    w().showNormal();

    std::printf("%-10s %4s %9s %-13s %-6s %6s %8s %8s %8s %10s %5s\n", "sides", "rows", "window", "page", "view",
                "items", "redraw", "max", "+paint", "anchor", "<30ms");
    for (const char *sided : {"one-sided", "two-sided"}) {
        if (QLatin1String(sided) == QLatin1String("two-sided")) {
            w().MainOfficePager->setActivePage(w().SearchTab);
            w().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("said"));
            w().RightSideSearchBoxAdvEdit->setText(QStringLiteral("told"));
            QTest::mouseClick(w().RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
            OnlineWindowFixture::waitatrest();
            w().allowmaintabchanges = true;
        }
        for (int limit : {20, 100}) {
            if (limit == 100) {
                KV_CALL(settle(0, false));
                w().LoadMoreCollocationsAdvGlowButton->click();
                OnlineWindowFixture::waitatrest();
                w().allowmaintabchanges = true;
            }
            KV_CALL(measure(sided, limit));
            KV_CALL(drag(sided, limit));
        }
    }
    std::printf("every redraw under 30 ms and every drag frame under 50 ms: %s\n", m_within ? "yes" : "NO");
    m_f.reset();
}

int main(int argc, char **argv)
{
    // The whole run takes minutes, longer than Qt Test allows a function by default.
    qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    kv::system::keepfreedmemory(); // as the program does
    return kvbench::runwindow(argc, argv, [](int count, char **arguments) {
        BenchCloudPages bench;
        return QTest::qExec(&bench, count, arguments);
    });
}

#include "bench_cloudpages.moc"
