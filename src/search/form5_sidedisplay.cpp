// The display of a search's side: its headers, the category bars of the Associates page, and
// the Wait page's tip.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "categoryranking.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/cloudpanel.h"
#include "ui/minihtml.h"
#include "ui/namedchild.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"

#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

using kv::Side;
using kv::dataset::DataSet;
using kv::search::CategoryRanking;
using kv::search::rankcategorycounts;

namespace {

// The cb_category of a category id: the current record when it already has the id, else the
// record found by key (the cursor moves to it). Empty when there is none.
QString corpuscategoryname(DataSet &table, int id)
{
    if (!table.isOpen() || table.isEmpty())
        return {};
    try {
        if (table.fieldByName(QStringLiteral("idcb_text_categories")).asInteger() != id && !table.findKey({id}))
            return {};
        return table.fieldByName(QStringLiteral("cb_category")).asString();
    } catch (const std::exception &) {
        return {};
    }
}

// The corpus-wide share of a category id; -1 when the table is closed, has no such record or
// cannot be searched.
int categoryproportion(DataSet &table, int id)
{
    if (!table.isOpen())
        return -1;
    try {
        if (!table.findKey({id}))
            return -1;
        return table.fieldByName(QStringLiteral("cb_overall_proportion")).asInteger();
    } catch (const std::exception &) {
        return -1;
    }
}

// Bars and norms show per-cent values: a share missing from the corpus table (-1) or sums past
// 100 must not leave a position outside the scale.
int percent(int value)
{
    return std::clamp(value, 0, 100);
}

// A category name is a caption, not a mnemonic.
QString caption(QString name)
{
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void resetgrid(kv::ui::StringGrid *grid, const QStringList &headers)
{
    if (!grid)
        return;
    kv::ui::StringGridFill fill(grid);
    grid->clear();
    grid->clearSpans();
    grid->clearSortState();
    grid->setColumnCount(int(headers.size()));
    grid->setRowCount(1);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setVisible(true);
}

} // namespace

int Form5SearchPart::limitsetting() const
{
    return LimitSetting->value();
}

QString Form5SearchPart::leftcorpuscategoryname(int id)
{
    return corpuscategoryname(Form2->LeftCorpusCategoriesClientDataSet1, id);
}

QString Form5SearchPart::rightcorpuscategoryname(int id)
{
    return corpuscategoryname(Form2->RightCorpusCategoriesClientDataSet2, id);
}

int Form5SearchPart::leftcategoryproportion(int id)
{
    return categoryproportion(Form2->LeftCorpusCategoriesClientDataSet1, id);
}

int Form5SearchPart::rightcategoryproportion(int id)
{
    return categoryproportion(Form2->RightCorpusCategoriesClientDataSet2, id);
}

void Form5SearchPart::showcategorybars(Side side)
{
    const bool right = side == Side::Right;
    CategoryBars &c = right ? RightAssociates : LeftAssociates;
    DataSet &summary = right ? Form2->CategorySummaryClientDataSet2 : Form2->CategorySummaryClientDataSet1;
    const std::array<QProgressBar *, 3> bars = {c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar};
    const std::array<QSlider *, 3> norms = {c.TopCategoryNorm, c.SecondCategoryNorm, c.OtherCategoryNorm};

    c.EmptyCategoryList->clear();
    if (!summary.isOpen()) {
        for (QProgressBar *b : bars)
            b->setValue(0);
    } else if (summary.isEmpty()) {
        for (QProgressBar *b : bars) {
            b->setValue(0);
            b->hide();
        }
        for (QSlider *n : norms) {
            n->setValue(0);
            n->hide();
        }
        const DataSet &associates = right ? Form2->KeyAssocClientDataSet2 : Form2->KeyAssocClientDataSet1;
        if (datasetrecordcount(associates) > 0)
            c.OtherCategoryBar->setValue(100);
    } else {
        for (QProgressBar *b : bars)
            b->show();
        for (QSlider *n : norms)
            n->show();
        // Side B of a compare-corpus search is another corpus, with shares of its own.
        const bool othercorpus =
            right && SearchWordsorTagsAdvOfficePager1->activePage() == SearchCompareCorpusOfficePage;
        // Side B is shown before side A, whose copy is still missing in a first search: then
        // side B's own copy of the same corpus table holds the shares.
        auto proportion = [&](int id) {
            if (!right)
                return leftcategoryproportion(id);
            if (othercorpus)
                return rightcategoryproportion(id);
            const int shared = leftcategoryproportion(id);
            return shared >= 0 ? shared : rightcategoryproportion(id);
        };
        auto name = [&](int id) { return right ? rightcorpuscategoryname(id) : leftcorpuscategoryname(id); };

        int barsum = 0, normsum = 0;
        for (summary.first(); !summary.eof(); summary.next()) {
            if (summary.fieldByName(QStringLiteral("issearchterm")).asInteger() != 1)
                continue;
            std::array<int, 12> values{};
            for (std::size_t k = 0; k < values.size(); ++k)
                values[k] = summary.fieldByName(QStringLiteral("category%1").arg(k + 1)).asInteger();
            const CategoryRanking r = rankcategorycounts(values, name);
            needresizeorredraw = true;

            c.TopCategoryButton->setProperty("Tag", r.topindex + 1);
            c.TopCategoryNorm->setValue(percent(proportion(r.topindex + 1)));
            c.TopCategoryBar->setValue(percent(r.topvalue));
            c.TopCategoryButton->setText(caption(r.topname));
            c.SecondCategoryButton->setProperty("Tag", r.secondindex + 1);
            c.SecondCategoryNorm->setValue(percent(proportion(r.secondindex + 1)));
            c.SecondCategoryBar->setValue(percent(r.secondvalue));
            c.SecondCategoryButton->setText(caption(r.secondname));
            normsum = c.TopCategoryNorm->value() + c.SecondCategoryNorm->value();
            barsum = c.TopCategoryBar->value() + c.SecondCategoryBar->value();
            for (const QString &line : r.emptylist.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                c.EmptyCategoryList->addItem(line);
        }
        c.OtherCategoryBar->setValue(percent(100 - barsum));
        c.OtherCategoryNorm->setValue(percent(100 - normsum));
    }
    c.EmptyCategoryButton->setText(QStringLiteral("Empty Categories (%1)").arg(c.EmptyCategoryList->count()));
}

void Form5SearchPart::showsideheader(Side side)
{
    const bool right = side == Side::Right;
    const QString html = QStringLiteral("<FONT size=\"12\"> ") +
                         (right ? rightsidecorpusdisplay : leftsidecorpusdisplay) + QStringLiteral(": <b>") +
                         (right ? rightsidesearchdisplaying : leftsidesearchdisplaying) + QStringLiteral("</b></FONT>");
    const auto headers =
        right
            ? std::array{RightLinesHTMLabel4, RightTagsHTMLabel8, RightAssociatesHTMLabel10, RightFrequenciesHTMLabel2}
            : std::array{LeftLinesHTMLabel3, LeftTagsHTMLabel7, LeftAssociatesHTMLabel9, LeftFrequenciesHTMLabel1};
    for (kv::ui::MiniHtmlLabel *header : headers)
        header->setHtml(html);
    (right ? RightCollocationsHTMLabel6 : LeftCollocationsHTMLabel5)->setHtml(QString());
}

void Form5SearchPart::shownexttip()
{
    if (Form2->TipsClientDataSet.isOpen())
        form().showTip();
}

void Form5SearchPart::clearallcloudpanels()
{
    // Every feature page's chart first, so each is built again when next shown.
    form().clearprimingcharts();
    // The clouds, in the order they are drawn: collocations, the left label panels, the right
    // ones, the left category panels, the right ones.
    static const char *const clouds[] = {
        "CollocationsViewLeftPanel",        "CollocationsViewRightPanel",      "LeftTextTagFocalPanel",
        "LeftSectionTagFocalPanel",         "LeftProducerTagFocalPanel",       "LeftMeaningTagFocalPanel",
        "RightTextTagFocalPanel",           "RightSectionTagFocalPanel",       "RightProducerTagFocalPanel",
        "RightMeaningTagFocalPanel",        "LeftAssociatesTopCategoryPanel",  "LeftAssociatesSecondCategoryPanel",
        "LeftAssociatesOtherCategoryPanel", "RightAssociatesTopCategoryPanel", "RightAssociatesSecondCategoryPanel",
        "RightAssociatesOtherCategoryPanel"};
    for (const char *name : clouds)
        if (auto *p = kv::ui::findNamedChild<kv::ui::CloudPanel *>(this, QString::fromLatin1(name)))
            kv::ui::ClearCloudPanel(p);
    needresizeorredraw = true;
    // A measure whose table is closed draws nothing: no rows or column headers of another
    // measure or search stay.
    for (kv::ui::StringGrid *g : {form().CollocationsAdvStringGrid1, form().CollocationsAdvStringGrid2})
        if (g) {
            kv::ui::StringGridFill fill(g);
            g->setRowCount(0);
            g->setColumnCount(0);
        }
    const QStringList tags = {QString(),
                              QStringLiteral("Level"),
                              QStringLiteral("Tag"),
                              QStringLiteral("Frequency"),
                              QStringLiteral("LL"),
                              QStringLiteral("Bayes Factor")};
    const QStringList associates = {QString(), QStringLiteral("Category"), QStringLiteral("Associate"),
                                    QStringLiteral("Texts")};
    resetgrid(form().TagsAdvStringGrid1, tags);
    resetgrid(form().TagsAdvStringGrid2, tags);
    resetgrid(form().AssociatesAdvStringGrid1, associates);
    resetgrid(form().AssociatesAdvStringGrid2, associates);
    // The label sliders stay hidden until a cloud gives them a share to show.
    for (const char *side : {"Left", "Right"})
        for (const char *kind : {"Text", "Section", "Producer", "Meaning"})
            if (auto *s = kv::ui::findNamedChild<kv::ui::RangeSlider *>(
                    this,
                    QString::fromLatin1(side) + QString::fromLatin1(kind) + QStringLiteral("TagAdvRangeSlider"))) {
                s->setPositions(0, 0);
                s->setTrackLabelFormat(QString());
                s->hide();
            }
    form().clearfrequencypanels();
    form().resetpriminggrid();
}
