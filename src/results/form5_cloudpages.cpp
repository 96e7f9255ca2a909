// The redraw of the result pages: requests are gathered by a 10 ms one-shot, then the active
// page alone is cleared and drawn from the hub's tables through the cloud builders.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/minihtml.h"
#include "ui/namedchild.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using kv::Side;
using kv::dataset::DataSet;
using kv::ui::CloudPanel;
using kv::ui::StringGrid;

namespace {

// Draws the active result page and handles the switches that change its look. drawvisiblecloudsgo
// clears the panels and calls the page's drawer, for the right side only while its panel is not
// hidden. The side drawers choose table, font, grid and view, and run the builders inside
// drawpanel; they leave a side alone that still holds labels, so clearing must come first. Filters
// put on a table for one panel are taken off again at the end. The button handlers settle which of
// cloud and table is down, show or hide the grids, and ask for a redraw.
bool isdown(const QAbstractButton *b)
{
    return b && b->isChecked();
}

// A table lacking a field the page reads (an old history file, another layout) leaves only
// that panel empty; the rest of the page is still drawn.
template <typename F> void drawpanel(const char *what, F draw)
{
    try {
        // The builders keep their grid fill in a local optional, so an exception has already ended
        // the fill when it arrives here. Only exceptions derived from std::exception are held
        // back.
        draw();
    } catch (const std::exception &e) {
        qWarning("%s: %s", what, e.what());
    }
}

} // namespace

// The result can be null when no child has the name, so callers check it or pass it to
// countcloudlabels, which accepts null.
CloudPanel *Form5ResultsPart::cloudpanel(const QString &name) const
{
    return kv::ui::findNamedChild<CloudPanel *>(this, name);
}

void Form5ResultsPart::CloudDrawingTimer1Timer()
{
    // The timer is stopped before the drawing, not after it, so a request made while drawing can
    // start it again and is not lost.
    CloudDrawingTimer1->setEnabled(false);
    drawvisiblecloudsgo();
}

void Form5ResultsPart::drawvisiblecloudsgo()
{
    QWidget *page = MainOfficePager->activePage();
    // The page is tested before anything is counted or cleared, so on another page the call
    // changes nothing.
    if (page != CollocationsTab && page != TagsTab && page != AssociatesTab && page != FrequenciesTab &&
        page != GraphsTab && page != CorpusInfoTab)
        return;
    ++drawvisiblecloudsgocount;
    // The side drawers return at once when their panels hold labels. Without this clearing, the
    // old clouds would stay after a change of measure, font or filter.
    clearallcloudpanels();
    // The label and category panels take their places before their clouds are laid out.
    if (page == TagsTab || page == AssociatesTab)
        arrangeresultpanels();
    if (page == CollocationsTab) {
        drawcollocationsside(Side::Left);
        // isHidden tells whether the panel itself was hidden. isVisible would also be false while
        // a parent is not shown, and the right side would then be skipped.
        if (!CollocationsMainRightPanel->isHidden())
            drawcollocationsside(Side::Right);
    } else if (page == TagsTab) {
        drawlabelsside(Side::Left);
        if (!TagsMainRightPanel->isHidden())
            drawlabelsside(Side::Right);
    } else if (page == AssociatesTab) {
        drawassociatesside(Side::Left);
        if (!AssociatesMainRightPanel->isHidden())
            drawassociatesside(Side::Right);
    } else if (page == FrequenciesTab) {
        drawpanel("drawvisiblecloudsgo", [&] { drawfrequencies(); });
    } else if (page == CorpusInfoTab) {
        drawpanel("drawvisiblecloudsgo", [&] { drawcorpusinfochart(); });
    } else if (page == GraphsTab) {
        AdvPolyPager1Change();
    }
}

void Form5ResultsPart::drawcollocationsside(Side side)
{
    const bool right = side == Side::Right;
    CloudPanel *panel =
        cloudpanel(right ? QStringLiteral("CollocationsViewRightPanel") : QStringLiteral("CollocationsViewLeftPanel"));
    // Labels still on the panel mean that this side is drawn already.
    if (!panel || countcloudlabels(panel) != 0)
        return;
    const bool twosided = !CollocationsMainRightPanel->isHidden();
    const int ownlimit = right ? rightmwulimit : leftmwulimit;
    // With the right side hidden, the left one is compared with a fixed 100 instead of the limit
    // of a side that is not shown. The right side is drawn only in a comparison and takes the left
    // limit.
    const int otherlimit = right ? leftmwulimit : (twosided ? rightmwulimit : 100);
    StringGrid *grid = right ? CollocationsAdvStringGrid2 : CollocationsAdvStringGrid1;
    kv::ui::MiniHtmlLabel *header = right ? RightCollocationsHTMLabel6 : LeftCollocationsHTMLabel5;
    const QString &corpus = right ? rightsidecorpusdisplay : leftsidecorpusdisplay;
    const QString &search = right ? rightsidesearchdisplaying : leftsidesearchdisplaying;
    const QString &node = right ? rightsidemicoldisplay : leftsidemicoldisplay;
    // Without the combo box the index is 0, which selects the multi-word list.
    const int measure =
        CollocationStatisticAdvSmoothComboBox1B ? CollocationStatisticAdvSmoothComboBox1B->currentIndex() : 0;
    const bool cloudview = isdown(AdvSmoothToggleButton1);
    const QFont &font = form().CollocationFont;
    auto setheader = [&](const char *prefix, const QString &what) {
        // The prefix must open the FONT tag that is closed here.
        header->setHtml(QString::fromLatin1(prefix) + corpus + QStringLiteral(": <b>") + what +
                        QStringLiteral("</b></FONT>"));
    };
    const char *collocationsfor = "<FONT size=\"12\"> Collocations for ";

    drawpanel("drawvisiblecloudsgo", [&] {
        // The header names the search for the multi-word list and the clusters, but the node for
        // the measures that score single collocates.
        if (measure == 0) {
            setheader(collocationsfor, search);
            BuildMWUCollocationCloud(panel, grid, right ? Form2->MWUListClientDataSet2 : Form2->MWUListClientDataSet1,
                                     12, font, cloudview, ownlimit, otherlimit);
        } else if (measure == 5) {
            setheader("<FONT size=\"12\"> Clusters for ", search);
            DataSet &t = right ? Form2->ClustersClientDataSet2 : Form2->ClustersClientDataSet1;
            // The header is already set at this point, so a closed table still shows what was
            // asked for.
            if (t.isOpen())
                BuildClusterCloud(panel, t, QStringLiteral("cluster"), QStringLiteral("freq"), 12, font, cloudview,
                                  grid);
        } else if (measure == 1) {
            setheader(collocationsfor, node);
            DataSet &t = right ? Form2->DeltapCollocationsClientDataSet2 : Form2->DeltapCollocationsClientDataSet1;
            if (t.isOpen())
                BuildDeltaPCloud(panel, t, 12, font, cloudview, grid, ownlimit, otherlimit);
        } else {
            setheader(collocationsfor, node);
            // Index 2 is MI3 and 3 the T-Score; what is left, such as 4, or -1 when nothing is
            // selected, falls to Dice. The name is both the field read and the order of the rows.
            const QString score = measure == 2   ? QStringLiteral("mi3score")
                                  : measure == 3 ? QStringLiteral("tscore")
                                                 : QStringLiteral("dicescore");
            BuildCollocateCloud(panel,
                                right ? Form2->MiCollocationsClientDataSet2 : Form2->MiCollocationsClientDataSet1,
                                QStringLiteral("lex_form"), score, 12, font, cloudview, grid, ownlimit, otherlimit);
        }
    });
}

void Form5ResultsPart::drawlabelsside(Side side)
{
    const bool right = side == Side::Right;
    const QString prefix = right ? QStringLiteral("Right") : QStringLiteral("Left");
    const char *kinds[] = {"Text", "Section", "Producer", "Meaning"};
    int labels = 0;
    // The labels of the four panels are added up, so one panel with labels is enough to leave the
    // whole side as it is.
    for (const char *kind : kinds)
        labels += countcloudlabels(cloudpanel(prefix + QString::fromLatin1(kind) + QStringLiteral("TagFocalPanel")));
    DataSet &tags = right ? Form2->KeyTagClientDataSet2 : Form2->KeyTagClientDataSet1;
    // A closed or empty key tag table also ends the call for the Meaning panel, although that one
    // reads the semantic table.
    if (labels != 0 || !tags.isOpen() || tags.isEmpty())
        return;
    DataSet &semantic = right ? Form2->SemanticTagsClientDataSet2 : Form2->SemanticTagsClientDataSet1;
    // Mode 0 draws the four panels together and uses the small panel font; the other modes draw
    // one panel in the larger setting's font.
    const QFont &font = thetagsmode == 0 ? form().SmallpanelFont : form().CollocationFont;
    const bool cloudview = isdown(AdvSmoothToggleButton3);
    StringGrid *grid = right ? TagsAdvStringGrid2 : TagsAdvStringGrid1;
    const int total = right ? theconfirmedrightfrequency : theconfirmedleftfrequency;
    auto slider = [&](const char *kind) {
        return kv::ui::findNamedChild<kv::ui::RangeSlider *>(this, prefix + QString::fromLatin1(kind) +
                                                                       QStringLiteral("TagAdvRangeSlider"));
    };
    auto panel = [&](const char *kind) {
        return cloudpanel(prefix + QString::fromLatin1(kind) + QStringLiteral("TagFocalPanel"));
    };
    struct Filtered {
        int mode;
        const char *kind, *filter;
    };
    // The three filters share out the values 0 to 11 without overlap, by the remainder after
    // division by 4: 0 is Text, 1 Section, 2 and 3 Producer. The value 9 leaves 1 and goes to
    // Section.
    const Filtered filtered[] = {
        {1, "Text", "featurevalue=0 OR featurevalue=4 OR featurevalue=8"},
        {2, "Section", "featurevalue=1 OR featurevalue=5 OR featurevalue=9"},
        {3, "Producer",
         "featurevalue=2 OR featurevalue=6 OR featurevalue=10 OR featurevalue=3 OR featurevalue=7 OR featurevalue=11"},
    };
    for (const Filtered &f : filtered) {
        // Mode 2 draws Section alone; mode 4 matches none of the three and leaves only the Meaning
        // panel below.
        if (thetagsmode != 0 && thetagsmode != f.mode)
            continue;
        drawpanel("drawvisiblecloudsgo", [&] {
            tags.setFilter(QString::fromLatin1(f.filter));
            tags.setFiltered(true);
            BuildLabelCloud(panel(f.kind), tags, QStringLiteral("meta_text"), QStringLiteral("ll"), 0, total,
                            slider(f.kind), grid, cloudview, font, 12);
        });
    }
    // This stands outside drawpanel, so the filter comes off even when one of the panels failed.
    tags.setFiltered(false);
    if (thetagsmode == 0 || thetagsmode == 4) {
        const int n = neighbourhoodlinks();
        drawpanel("drawvisiblecloudsgo", [&] {
            // Index and value field carry the same link count: for 2 they are thell2 and ll2. The
            // switch is made inside drawpanel, so a table without that index costs only this
            // panel.
            if (semantic.isOpen())
                semantic.setIndexName(QStringLiteral("thell%1").arg(n));
            BuildLabelCloud(panel("Meaning"), semantic, QStringLiteral("semtagdetails"), QStringLiteral("ll%1").arg(n),
                            n, total, slider("Meaning"), grid, cloudview, font, 12);
        });
    }
    // The widths are set once, after the last panel has added its rows to the shared grid.
    autogrowcloudgrid(grid);
}

int Form5ResultsPart::neighbourhoodlinks() const
{
    // The link count lives in the spin button's Tag; 2 until that button is made.
    const QWidget *spin = kv::ui::findNamedChild<QWidget *>(this, QStringLiteral("LeftMeaningSpinButton1"));
    // An unset property would read as 0, and 0 makes BuildLabelCloud take the fields of the key
    // tag table. isValid tells the two cases apart.
    return spin && spin->property("Tag").isValid() ? spin->property("Tag").toInt() : 2;
}

void Form5ResultsPart::drawassociatesside(Side side)
{
    const bool right = side == Side::Right;
    const QString prefix = right ? QStringLiteral("RightAssociates") : QStringLiteral("LeftAssociates");
    auto panel = [&](const char *group) {
        return cloudpanel(prefix + QString::fromLatin1(group) + QStringLiteral("CategoryPanel"));
    };
    auto button = [&](const char *group) {
        return kv::ui::findNamedChild<QPushButton *>(this, prefix + QString::fromLatin1(group) +
                                                               QStringLiteral("CategoryButton"));
    };
    const char *groups[] = {"Top", "Second", "Other"};
    int labels = 0;
    for (const char *g : groups)
        labels += countcloudlabels(panel(g));
    // As with the labels, one group that still has words keeps the whole side from being drawn
    // again.
    if (labels != 0)
        return;
    DataSet &assoc = right ? Form2->KeyAssocClientDataSet2 : Form2->KeyAssocClientDataSet1;
    const QFont &font = thecategorymode == 0 ? form().SmallpanelFont : form().CollocationFont;
    const bool cloudview = isdown(AdvSmoothToggleButton5);
    StringGrid *grid = right ? AssociatesAdvStringGrid2 : AssociatesAdvStringGrid1;
    // A category id not stored yet is 0, which no category has.
    auto tag = [&](const char *group) {
        const QPushButton *b = button(group);
        return QString::number(b ? b->property("Tag").toInt() : 0);
    };
    // The third filter is what the first two leave over. With Top at 3 and Second at 7 it reads
    // "categoryid <> 3 AND categoryid <> 7", so a row never falls into two groups.
    const QString filters[] = {
        QStringLiteral("categoryid = ") + tag("Top"),
        QStringLiteral("categoryid = ") + tag("Second"),
        QStringLiteral("categoryid <> ") + tag("Top") + QStringLiteral(" AND categoryid <> ") + tag("Second"),
    };
    for (int i = 0; i < 3; ++i) {
        // Mode 0 draws the three groups, modes 1 to 3 just one: mode 2 passes only for i = 1, the
        // second group.
        if (thecategorymode != 0 && thecategorymode != i + 1)
            continue;
        const QPushButton *b = button(groups[i]);
        // A group without hits has no panel, and so no cloud and no rows.
        const CategoryBars &c = right ? RightAssociates : LeftAssociates;
        const QProgressBar *bar = std::array{c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar}[i];
        // A bar at 0 skips its group, while a bar that does not exist does not stop the drawing.
        if (!assoc.isOpen() || (bar && bar->value() <= 0))
            continue;
        drawpanel("drawvisiblecloudsgo", [&] {
            // The filter is off while its text changes, so the table is not filtered by the
            // previous group's text in between.
            assoc.setFiltered(false);
            assoc.setFilter(filters[i]);
            assoc.setFiltered(true);
            BuildCategoryAssociatesCloud(panel(groups[i]), assoc, 12, grid, b ? b->text() : QString(),
                                         QStringLiteral("cb_text_count"), cloudview, font);
        });
    }
    // The table is left unfiltered for its next reader, also after a failed panel.
    if (assoc.isOpen())
        assoc.setFiltered(false);
}

int Form5ResultsPart::countcloudlabels(const QWidget *panel)
{
    // A missing panel counts as 0 labels, so it does not keep the other panels of its side from
    // being drawn.
    return panel ? int(kv::ui::wordLabels(panel).size()) : 0;
}

void Form5ResultsPart::autogrowcloudgrid(StringGrid *grid)
{
    if (!grid)
        return;
    // The widths are changed inside a fill of their own, as the builders' fills ended when they
    // returned.
    kv::ui::StringGridFill fill(grid);
    grid->setShownColumnWidth(0, 1);
    for (int c = 1; c <= 3; ++c)
        grid->growColumn(c);
    if (grid->columnCount() > 3)
        grid->growColumn(4);
    if (grid->columnCount() > 4)
        grid->growColumn(5);
}

void Form5ResultsPart::cloudtablepair(QObject *Sender, QAbstractButton *cloud, QAbstractButton *table,
                                      StringGrid *grid1, StringGrid *grid2, const char *view)
{
    // One of the pair is always down.
    if (Sender == cloud && !cloud->isChecked())
        table->setChecked(true);
    else if (Sender == table && !table->isChecked())
        cloud->setChecked(true);
    // The cloud button alone decides the view, so the pair has to be settled before this line.
    const bool tables = !cloud->isChecked();
    grid1->setVisible(tables);
    grid2->setVisible(tables);
    // The grid stands in for the cloud view, which gives up its room.
    for (const char *side : {"Left", "Right"})
        if (auto *v = kv::ui::findNamedChild<QWidget *>(this, QString::fromLatin1(view) + QStringLiteral("View") +
                                                                  QString::fromLatin1(side) + QStringLiteral("Panel")))
            v->setVisible(!tables);
    // This only asks for a redraw, so several calls in a row end in one drawing.
    drawvisibleclouds();
}

void Form5ResultsPart::AdvSmoothToggleButton1Click(QObject *Sender)
{
    // The last argument starts the names of the view panels: "Collocations" leads to
    // CollocationsViewLeftPanel and CollocationsViewRightPanel.
    cloudtablepair(Sender, AdvSmoothToggleButton1, AdvSmoothToggleButton2, CollocationsAdvStringGrid1,
                   CollocationsAdvStringGrid2, "Collocations");
}

void Form5ResultsPart::AdvSmoothToggleButton3Click(QObject *Sender)
{
    cloudtablepair(Sender, AdvSmoothToggleButton3, AdvSmoothToggleButton4, TagsAdvStringGrid1, TagsAdvStringGrid2,
                   "Tags");
}

void Form5ResultsPart::AdvSmoothToggleButton5Click(QObject *Sender)
{
    cloudtablepair(Sender, AdvSmoothToggleButton5, AdvSmoothToggleButton6, AssociatesAdvStringGrid1,
                   AssociatesAdvStringGrid2, "Associates");
}

void Form5ResultsPart::DefaulttoCloudsRadioItem16ItemCheckChanged(QObject *Sender, bool checked)
{
    // Both items report a change; the one ticked decides.
    if (!checked)
        return;
    const bool clouds = Sender == form().DefaulttoCloudsRadioItem16;
    // The buttons are set first, because the three calls below read the view from them.
    for (QAbstractButton *b : clouds
                                  ? std::array{AdvSmoothToggleButton1, AdvSmoothToggleButton3, AdvSmoothToggleButton5}
                                  : std::array{AdvSmoothToggleButton2, AdvSmoothToggleButton4, AdvSmoothToggleButton6})
        b->setChecked(true);
    // The sender is a menu item and matches no button of a pair, so these calls change no button;
    // they only bring grids and panels into line and ask for the redraw.
    AdvSmoothToggleButton1Click(Sender);
    AdvSmoothToggleButton3Click(Sender);
    AdvSmoothToggleButton5Click(Sender);
}

void Form5ResultsPart::CollocationStatisticAdvSmoothComboBox1BItemSelected()
{
    // The new measure is not passed on, as drawcollocationsside reads it from the combo box when
    // the page is drawn.
    drawvisibleclouds();
}
