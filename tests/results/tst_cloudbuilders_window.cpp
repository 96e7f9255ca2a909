// The cloud builders on the real window's panels after a real search against the loopback
// server, called with the tables, panels, grids and fonts the result pages give them, in cloud
// view and in table view: every label inside its box and clear of the others, the heaviest at
// the cloud font's size, greys lighter down the list; the grids with their headers and order.
// Set KV_SCREENSHOT_DIR to keep a picture of each panel and grid.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <memory>

using kv::dataset::DataSet;
using kv::results::CloudKind;
using kv::results::CloudRect;
using kv::ui::CloudPanel;
using kv::ui::StringGrid;

namespace {

// The table view shows its grid before the builder fills it, as the page's toggle does.
void showgrid(StringGrid *grid, bool cloudview)
{
    // The grid shows only in table view. Cloud view hides it, so one left showing by an earlier
    // table run does not stay up.
    grid->setVisible(!cloudview);
    if (!cloudview)
        grid->resize(std::max(grid->width(), 900), std::max(grid->height(), 300));
    // Runs the pending show and resize events, so the builder meets the grid at its new size.
    QApplication::processEvents();
}

// Does nothing unless the variable names a folder that exists or can be created. An existing
// picture of the same name is overwritten.
void keep(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Coordinates are relative to the parent, so they compare directly with a box measured from the
// panel's own corner. Right and bottom are left plus width and top plus height: x 10 with width 20
// gives 30, where QRect::right() would give 29.
CloudRect rectof(const QWidget *w)
{
    const QRect g = w->geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// The rules every drawn cloud keeps; labels counted, or -1 after a failure.
int checkcloud(CloudPanel *panel, CloudKind kind, const QFont &font)
{
    // The checks on greys and on the first label's size rely on this list running from the
    // heaviest label down.
    const QList<QLabel *> labels = kv::ui::wordLabels(panel);
    // 12 is the label limit the tests pass to the builders.
    if (labels.size() > 12) {
        qWarning("%d labels", int(labels.size()));
        return -1;
    }
    // The kind must be the one the builder lays out for, as the box differs: clusters and labels
    // start 20 px lower than collocates.
    const CloudRect box = kv::results::cloudBox(kind, panel->fillBorderWidth(), panel->width(), panel->height());
    int lastgrey = -1;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const CloudRect r = rectof(labels[i]);
        // A label may touch the edge of the box; only one pixel beyond it fails.
        if (r.left < box.left || r.top < box.top || r.right > box.right || r.bottom > box.bottom) {
            qWarning() << labels[i]->text() << "stands outside the cloud box";
            return -1;
        }
        // Looking back only at earlier labels tests each pair once. The zero shifts compare the
        // labels where they stand, and the overlap test itself demands the clearance: a gap of 2
        // px above or below still counts as overlapping.
        for (qsizetype j = 0; j < i; ++j)
            if (kv::results::CloudRectsOverlap(rectof(labels[j]), r, 0, 0)) {
                qWarning() << labels[i]->text() << "comes too close to" << labels[j]->text();
                return -1;
            }
        // Red alone serves as the grey level. Equal levels pass, since the first label keeps its
        // black and the second starts from 0 as well.
        const int grey = labels[i]->palette().color(QPalette::WindowText).red();
        if (grey < lastgrey) {
            qWarning() << labels[i]->text() << "is darker than the label before it";
            return -1;
        }
        lastgrey = grey;
    }
    // An empty panel passes with a count of 0, because table view expects just that; the caller
    // decides whether none is acceptable.
    if (!labels.isEmpty() && labels[0]->font().pixelSize() != kv::ui::cloudPixelSize(kv::ui::cloudFontPoints(font))) {
        qWarning("the heaviest label is not at the cloud font's size");
        return -1;
    }
    return int(labels.size());
}

QStringList headers(const StringGrid *g)
{
    QStringList h;
    for (int c = 0; c < g->columnCount(); ++c)
        h << g->headerText(c);
    return h;
}

// Whether a column runs from the highest value down.
bool descending(const StringGrid *g, int column)
{
    // Equal neighbours pass, and so does a grid with fewer than two rows. Text that is not a
    // number reads as 0.
    for (int r = 1; r < g->rowCount(); ++r)
        if (g->cellValue(column, r).toDouble() > g->cellValue(column, r - 1).toDouble())
            return false;
    return true;
}

} // namespace

// One search serves all the tests. They share the window and its data sets, so each test picks its
// own tab and switches off the filters it used.
class TestCloudBuildersWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void collocations_data();
    void collocations();
    void labels();
    void associates();

private:
    // Both accessors dereference the fixture, so they work only between initTestCase and
    // cleanupTestCase.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // Gives null when no child has both this name and this type, which is why callers verify the
    // result before use.
    template <typename T> T *named(const char *name) { return w().findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestCloudBuildersWindow::initTestCase()
{
    startsearched(m_f, QStringLiteral("water"));
}

void TestCloudBuildersWindow::cleanupTestCase()
{
    m_f.reset();
}

void TestCloudBuildersWindow::collocations_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<bool>("cloudview");
    // Six measures in two views make 12 rows. Each table row follows the cloud row of its measure
    // on the same panel, so its demand for no labels also covers any left from the cloud.
    for (const char *m : {"mwu", "deltap", "tscore", "mi3score", "dicescore", "clusters"})
        for (bool cloud : {true, false})
            QTest::addRow("%s %s", m, cloud ? "cloud" : "table") << QString::fromLatin1(m) << cloud;
}

void TestCloudBuildersWindow::collocations()
{
    QFETCH(QString, measure);
    QFETCH(bool, cloudview);
    QVERIFY(w().MainOfficePager->setActivePage(w().CollocationsTab));
    // The page's own redraw is over before the builders are called by hand.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    auto *panel = named<CloudPanel>("CollocationsViewLeftPanel");
    QVERIFY(panel);
    StringGrid *grid = w().CollocationsAdvStringGrid1;
    showgrid(grid, cloudview);
    const QFont font = w().CollocationFont;
    // This default stands for tscore, mi3score and dicescore, which share one builder; the other
    // branches replace it.
    CloudKind kind = CloudKind::Collocates;
    // -1 leaves the order unchecked, as for clusters. An empty header list below likewise skips
    // the header comparison.
    int sortcolumn = -1;
    QStringList wantheaders;
    if (measure == QLatin1String("mwu")) {
        kind = CloudKind::MWUCollocations;
        w().BuildMWUCollocationCloud(panel, grid, hub().MWUListClientDataSet1, 12, font, cloudview, 20, 100);
        sortcolumn = 3;
        wantheaders = {QString(), QStringLiteral("Collocation"), QStringLiteral("Frequency"),
                       QStringLiteral("Log-likelihood"), QStringLiteral("Bayes Factor")};
    } else if (measure == QLatin1String("deltap")) {
        kind = CloudKind::DeltaP;
        w().BuildDeltaPCloud(panel, hub().DeltapCollocationsClientDataSet1, 12, font, cloudview, grid, 20, 100);
        sortcolumn = 11;
    } else if (measure == QLatin1String("clusters")) {
        kind = CloudKind::Clusters;
        QVERIFY(hub().ClustersClientDataSet1.isOpen());
        w().BuildClusterCloud(panel, hub().ClustersClientDataSet1, QStringLiteral("cluster"), QStringLiteral("freq"),
                              12, font, cloudview, grid);
        wantheaders = {QString(),
                       QStringLiteral("Cluster"),
                       QStringLiteral("Length"),
                       QStringLiteral("Frequency"),
                       QStringLiteral("Texts"),
                       QStringLiteral("Categories")};
    } else {
        // The measure's name is itself passed to the builder, so the row names must match what it
        // accepts.
        w().BuildCollocateCloud(panel, hub().MiCollocationsClientDataSet1, QStringLiteral("lex_form"), measure, 12,
                                font, cloudview, grid, 20, 100);
        sortcolumn = measure == QLatin1String("tscore") ? 11 : measure == QLatin1String("mi3score") ? 12 : 13;
    }
    QApplication::processEvents();
    const int drawn = checkcloud(panel, kind, font);
    QVERIFY(drawn >= 0);
    // This runs in both views, so the headers must stand even when cloud view leaves the grid
    // without rows.
    if (!wantheaders.isEmpty())
        QCOMPARE(headers(grid), wantheaders);
    // The loopback corpus repeats few runs of three or four words around "water".
    const int fewest = measure == QLatin1String("clusters") ? 1 : 2;
    if (cloudview) {
        QVERIFY(drawn >= fewest);
        QCOMPARE(grid->rowCount(), 0);
    } else {
        QCOMPARE(drawn, 0);
        QVERIFY(grid->rowCount() >= fewest);
        // The ceiling depends on the measure: 100 rows for mwu and clusters, 20 for the others.
        QVERIFY(grid->rowCount() <=
                (measure == QLatin1String("mwu") || measure == QLatin1String("clusters") ? 100 : 20));
        if (sortcolumn >= 0) {
            // The column the grid reports and the order of the values are checked separately, as
            // either could be right without the other.
            QCOMPARE(grid->sortColumn(), sortcolumn);
            QVERIFY(descending(grid, sortcolumn));
        }
        // The first column numbers the rows from 1.
        QCOMPARE(grid->cellValue(0, 0).toInt(), 1);
    }
    // Side A alone holds 20 collocations: more can be loaded.
    if (measure != QLatin1String("clusters"))
        QVERIFY(w().LoadMoreCollocationsAdvGlowButton->isEnabled());
    // The cast gives both branches a common type, as the two widget pointers do not convert to
    // each other.
    keep(cloudview ? static_cast<QWidget *>(panel) : grid,
         QStringLiteral("collocations-%1-%2")
             .arg(measure, cloudview ? QStringLiteral("cloud") : QStringLiteral("table")));
}

void TestCloudBuildersWindow::labels()
{
    QVERIFY(w().MainOfficePager->setActivePage(w().TagsTab));
    // The page's own redraw is over before the builders are called by hand.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    DataSet &tags = hub().KeyTagClientDataSet1;
    QVERIFY(tags.isOpen() && !tags.isEmpty());
    const QFont font = w().SmallpanelFont; // all four panels shown
    const int total = w().theconfirmedleftfrequency;
    QVERIFY(total > 0);
    struct Focal {
        const char *panel, *slider, *filter;
    };
    // The three filters divide the feature values 0 to 11 without overlap; the last panel takes
    // two groups of three, 2, 6, 10 and 3, 7, 11.
    const Focal focals[] = {
        {"LeftTextTagFocalPanel", "LeftTextTagAdvRangeSlider", "featurevalue=0 OR featurevalue=4 OR featurevalue=8"},
        {"LeftSectionTagFocalPanel", "LeftSectionTagAdvRangeSlider",
         "featurevalue=1 OR featurevalue=5 OR featurevalue=9"},
        {"LeftProducerTagFocalPanel", "LeftProducerTagAdvRangeSlider",
         "featurevalue=2 OR featurevalue=6 OR featurevalue=10 OR featurevalue=3 OR featurevalue=7 OR featurevalue=11"},
    };
    StringGrid *grid = w().TagsAdvStringGrid1;
    for (bool cloudview : {true, false}) {
        showgrid(grid, cloudview);
        // All four builder calls below share this grid, so it is reset once per view. Resetting it
        // inside the loop would drop the rows of the panels before.
        grid->clearGrid();
        grid->setColumnCount(6);
        grid->setRowCount(1);
        grid->setHeaders({QString(), QStringLiteral("Level"), QStringLiteral("Tag"), QStringLiteral("Frequency"),
                          QStringLiteral("LL"), QStringLiteral("Bayes Factor")});
        int drawn = 0;
        for (const Focal &f : focals) {
            auto *panel = named<CloudPanel>(f.panel);
            auto *slider = named<kv::ui::RangeSlider>(f.slider);
            QVERIFY(panel && slider);
            tags.setFilter(QString::fromLatin1(f.filter));
            tags.setFiltered(true);
            w().BuildLabelCloud(panel, tags, QStringLiteral("meta_text"), QStringLiteral("ll"), 0, total, slider, grid,
                                cloudview, font, 12);
            const int n = checkcloud(panel, CloudKind::Labels, font);
            QVERIFY(n >= 0);
            // Only the sum is judged, so a single panel may stay empty if its filter matches
            // nothing.
            drawn += n;
            if (cloudview && n > 0) {
                // isHidden looks at the slider's own state, whereas isVisible would also depend on
                // its parents being shown.
                QVERIFY(!slider->isHidden());
                QVERIFY(slider->leftPosition() <= slider->rightPosition());
                QVERIFY(slider->rightPosition() <= 100);
                QVERIFY(slider->trackLabelFormat().endsWith(QStringLiteral("of %1").arg(total)));
            }
        }
        tags.setFiltered(false);
        DataSet &semantic = hub().SemanticTagsClientDataSet1;
        auto *meaning = named<CloudPanel>("LeftMeaningTagFocalPanel");
        QVERIFY(meaning);
        // The index name thell2, the value field ll2 and the number passed to the builder all come
        // from k, so they stay in step.
        const int k = 2;
        semantic.setIndexName(QStringLiteral("thell%1").arg(k));
        w().BuildLabelCloud(meaning, semantic, QStringLiteral("semtagdetails"), QStringLiteral("ll%1").arg(k), k, total,
                            named<kv::ui::RangeSlider>("LeftMeaningTagAdvRangeSlider"), grid, cloudview, font, 12);
        // These labels are not added to the sum, so an empty panel passes here.
        QVERIFY(checkcloud(meaning, CloudKind::Labels, font) >= 0);
        QApplication::processEvents();
        if (cloudview) {
            QVERIFY(drawn > 0);
            keep(named<QWidget>("TagsViewLeftPanel"), QStringLiteral("labels-cloud"));
        } else {
            QCOMPARE(drawn, 0);
            // The row count already holds from setRowCount(1); the tag text in the next check
            // shows that a builder wrote a row.
            QVERIFY(grid->rowCount() >= 1);
            QVERIFY(!grid->cellValue(2, 0).toString().isEmpty());
            keep(grid, QStringLiteral("labels-table"));
        }
    }
}

void TestCloudBuildersWindow::associates()
{
    QVERIFY(w().MainOfficePager->setActivePage(w().AssociatesTab));
    // The page's own redraw is over before the builders are called by hand.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    DataSet &assoc = hub().KeyAssocClientDataSet1;
    QVERIFY(assoc.isOpen() && !assoc.isEmpty());
    assoc.first();
    // Taking the category from the first record ensures that the filter below matches at least
    // one.
    const int category = assoc.fieldByName(QStringLiteral("categoryid")).asInteger();
    auto *panel = named<CloudPanel>("LeftAssociatesTopCategoryPanel");
    QVERIFY(panel);
    StringGrid *grid = w().AssociatesAdvStringGrid1;
    const QFont font = w().SmallpanelFont;
    for (bool cloudview : {true, false}) {
        showgrid(grid, cloudview);
        grid->clearGrid();
        grid->setColumnCount(4);
        grid->setRowCount(1);
        assoc.setFilter(QStringLiteral("categoryid = %1").arg(category));
        assoc.setFiltered(true);
        w().BuildCategoryAssociatesCloud(panel, assoc, 12, grid, QStringLiteral("Top Category"),
                                         QStringLiteral("cb_text_count"), cloudview, font);
        // Switched off before the checks, since a failing one returns at once and would leave the
        // shared data set filtered.
        assoc.setFiltered(false);
        QApplication::processEvents();
        const int n = checkcloud(panel, CloudKind::CategoryAssociates, font);
        QVERIFY(n >= 0);
        if (cloudview) {
            QVERIFY(n > 0);
            keep(panel, QStringLiteral("associates-cloud"));
        } else {
            // The category caption given to the builder must come back in column 1 of the first
            // row.
            QCOMPARE(grid->cellValue(1, 0).toString(), QStringLiteral("Top Category"));
            QVERIFY(descending(grid, 3));
            keep(grid, QStringLiteral("associates-table"));
        }
    }
}

// The moc include follows because the Q_OBJECT class is declared in this source file and not in a
// header.
KV_WINDOW_TEST_MAIN(TestCloudBuildersWindow)
#include "tst_cloudbuilders_window.moc"
