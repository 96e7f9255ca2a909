// The Corpus Info. page: the size of the current corpus and, while a compare corpus is being
// chosen, of that corpus, each with its tokens per text category.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "frequencycharts.h"
#include "frequencyrules.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QChartView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using kv::dataset::DataSet;
namespace rules = kv::results;
namespace charts = kv::freqcharts;

namespace {

// Draws the category charts and size labels of the main and the compare corpus.
// drawcorpusinfochart is the entry: it shows and fills the compare half only while the compare
// page is active, else empties and hides it, and redraws the main half either way.
// drawcategorychart walks its table twice, because the unit that scales the bars depends on all
// the counts. The website buttons are enabled only for an open table whose current record has a
// URL.
bool hasurl(DataSet &t)
{
    if (!t.isOpen() || t.isEmpty())
        return false;
    const auto url = t.findField(QStringLiteral("corpus_url"));
    return url.isValid() && !url.asString().isEmpty();
}

// One category chart: the table's tokens per category in units of 1,000 or more; the label
// gets the corpus size. A closed table leaves the chart empty.
void drawcategorychart(QChartView *view, DataSet &t, QLabel *label, double factor, const QFont &font, bool emptylabel)
{
    charts::clearchart(view);
    if (!t.isOpen()) {
        // With emptylabel false the old text stays on the label.
        if (emptylabel)
            label->clear();
        return;
    }
    // The handles follow the table's current record, so one lookup serves both passes.
    const auto count = t.fieldByName(QStringLiteral("cb_token_count"));
    const auto name = t.fieldByName(QStringLiteral("cb_category"));
    qint64 total = 0, largest = 0;
    QList<qint64> counts;
    for (t.first(); !t.eof(); t.next()) {
        const qint64 c = count.asLargeInt();
        total += c;
        largest = std::max(largest, c);
        counts.append(c);
    }
    const qint64 unit = rules::corpuschartunit(counts);
    // A total of 1,234,567 reads as 1.2 million tokens.
    label->setText(kv::ui::formatNumber(QStringLiteral("%.1f million tokens"), double(total) / 1000000.0));
    charts::CorpusChart c;
    // Categories without tokens get no bar, although their zero went into the counts that chose
    // the unit.
    for (t.first(); !t.eof(); t.next())
        if (count.asLargeInt() >= 1) {
            c.categories.append(name.asString());
            c.values.append(double(count.asLargeInt()) / double(unit));
        }
    // The factor leaves room above the longest bar: a largest count of 50,000 with a unit of 1,000
    // and a factor of 1.2 gives a maximum of 60.
    c.maximum = double(largest) / double(unit) * factor;
    c.majorunit = rules::corpuschartmajorunit(largest, unit);
    c.title = kv::ui::formatNumber(QStringLiteral("Tokens in %.0n's"), double(unit));
    charts::ChartStyle style;
    style.font = font;
    charts::drawcorpuschart(view, c, style);
}

} // namespace

void Form5ResultsPart::drawcorpusinfochart()
{
    TForm5 &w = form();
    if (SearchWordsorTagsAdvOfficePager1->activePage() == SearchCompareCorpusOfficePage) {
        QWidget *parent = CompareCorpusInfoAdvSmoothPanel18->parentWidget();
        // Without a parent the panel keeps its present width.
        const int half = parent ? parent->contentsRect().width() / 2 : CompareCorpusInfoAdvSmoothPanel18->width();
        CompareCorpusInfoAdvSmoothPanel18->setFixedWidth(half);
        CompareCorpusInfoAdvSmoothPanel18->show();
        // The compare panel is the right half: the button stands 5 pixels into it.
        QWidget *bar = OpenCompareCorpusWebsitelinkButton->parentWidget();
        // In a bar 1,000 pixels wide with a half of 500, the button lands at x = 505.
        OpenCompareCorpusWebsitelinkButton->move(bar->width() - half + 5, OpenCompareCorpusWebsitelinkButton->y());
        OpenCompareCorpusWebsitelinkButton->raise();
        OpenCompareCorpusWebsitelinkButton->setEnabled(hasurl(Form2->CorporaAvailableCloneClientDataSet2));
        OpenCompareCorpusWebsitelinkButton->show();
        drawcategorychart(CompareCategoryAdvGDIPChartView, Form2->CategoriesClientDataSet2, CompareCorpusTotalSizeLabel,
                          1.1, w.ChartFont, false);
    } else {
        // Emptied as well as hidden, so that no figures of an earlier compare corpus remain in the
        // panel.
        CompareCorpusTotalSizeLabel->clear();
        charts::clearchart(CompareCategoryAdvGDIPChartView);
        CompareCorpusInfoAdvSmoothPanel18->hide();
        OpenCompareCorpusWebsitelinkButton->hide();
    }
    MainCorpusWebsiteLinkButton->setEnabled(hasurl(Form2->CorporaAvailableClientDataSet));
    drawcategorychart(CategoryAdvGDIPChartView, Form2->CategoriesClientDataSet, CurrentCorpusTotalSizeLabel, 1.2,
                      w.ChartFont, true);
}
