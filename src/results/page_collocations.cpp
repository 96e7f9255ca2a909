// The Collocations, Labels and Associates pages: a top bar, then side A and side B, each under
// its header.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"

#include <QGridLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>

using namespace kv::form;

namespace {

// One side of a results page: its header, its view and the grid that stands in for the view in
// the table view (hidden at start).
QWidget *resultSide(const char *name, kv::ui::MiniHtmlLabel *&header, const char *headerName, QWidget *view,
                    kv::ui::StringGrid *&grid, const char *gridName)
{
    QWidget *side = panel(name);
    auto *l = new QVBoxLayout(side);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    header = sideHeader(headerName);
    l->addWidget(header);
    l->addWidget(view, 1);
    grid = stringGrid(gridName);
    grid->hide();
    l->addWidget(grid, 1);
    return side;
}

QWidget *hintView(const QString &hint)
{
    auto *view = new QWidget;
    auto *vl = new QVBoxLayout(view);
    vl->addWidget(hintLabel(hint), 1);
    return view;
}

void sides(QWidget *page, QWidget *bar, QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    pageLayout(page, bar)->addLayout(row, 1);
}

// A side's category groups: the top, second and other categories of its search term, each
// with the term's share of hits (bar) over the corpus-wide share (norm), and the categories
// the term does not occur in. A group's cloud will fill its panel under the header.
QWidget *categoryView(const QString &side, TForm5::CategoryBars &c)
{
    auto name = [&side](QWidget *w, const QString &what) {
        w->setObjectName(side + QStringLiteral("Associates") + what);
    };
    auto groupPanel = [&](const QString &panelName) {
        auto *p = new QFrame;
        name(p, panelName);
        p->setFrameShape(QFrame::StyledPanel);
        p->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(p->objectName()));
        return p;
    };
    auto group = [&](const QString &what, const QString &caption, QPushButton *&categoryButton, QProgressBar *&bar,
                     QSlider *&norm) {
        QFrame *p = groupPanel(what + QStringLiteral("CategoryPanel"));
        auto *pl = new QVBoxLayout(p);
        pl->setContentsMargins(6, 6, 6, 6);
        // The fixed items sit in an inner header, so the panel's own children are its cloud.
        auto *header = new QWidget;
        auto *hl = new QGridLayout(header);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setHorizontalSpacing(6);
        hl->setVerticalSpacing(2);
        categoryButton = new QPushButton(caption);
        name(categoryButton, what + QStringLiteral("CategoryButton"));
        categoryButton->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
        bar = new QProgressBar;
        name(bar, what + QStringLiteral("CategoryBar"));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setToolTip(QStringLiteral("The share of the search term's hits in this group"));
        norm = new QSlider(Qt::Horizontal);
        name(norm, what + QStringLiteral("CategoryNorm"));
        norm->setRange(0, 100);
        norm->setValue(0);
        norm->setFocusPolicy(Qt::NoFocus);
        norm->setAttribute(Qt::WA_TransparentForMouseEvents); // it shows a value; nobody sets it
        norm->setToolTip(QStringLiteral("Norm: the group's share of the whole corpus"));
        auto *normLabel = new QLabel(QStringLiteral("Norm"));
        normLabel->setStyleSheet(QStringLiteral("color: #6B7686;"));
        hl->addWidget(categoryButton, 0, 0);
        hl->addWidget(bar, 0, 1);
        hl->addWidget(normLabel, 1, 0, Qt::AlignRight);
        hl->addWidget(norm, 1, 1);
        hl->setColumnStretch(1, 1);
        pl->addWidget(header);
        pl->addStretch(1);
        return p;
    };

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("AssociatesView%1Panel").arg(side));
    auto *g = new QGridLayout(view);
    g->setContentsMargins(6, 6, 6, 6);
    g->setSpacing(6);
    QPushButton *otherButton = nullptr; // its caption never changes
    g->addWidget(group(QStringLiteral("Top"), QStringLiteral("Top Category"), c.TopCategoryButton, c.TopCategoryBar,
                       c.TopCategoryNorm),
                 0, 0);
    g->addWidget(group(QStringLiteral("Second"), QStringLiteral("Second Category"), c.SecondCategoryButton,
                       c.SecondCategoryBar, c.SecondCategoryNorm),
                 0, 1);
    g->addWidget(group(QStringLiteral("Other"), QStringLiteral("Other Categories"), otherButton, c.OtherCategoryBar,
                       c.OtherCategoryNorm),
                 1, 0);
    QFrame *empty = groupPanel(QStringLiteral("EmptyCategoryPanel"));
    {
        auto *el = new QVBoxLayout(empty);
        el->setContentsMargins(6, 6, 6, 6);
        c.EmptyCategoryButton = new QPushButton(QStringLiteral("Empty Categories (0)"));
        name(c.EmptyCategoryButton, QStringLiteral("EmptyCategoryButton"));
        c.EmptyCategoryButton->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
        c.EmptyCategoryList = new QListWidget;
        name(c.EmptyCategoryList, QStringLiteral("EmptyCategoryList"));
        el->addWidget(c.EmptyCategoryButton);
        el->addWidget(c.EmptyCategoryList, 1);
    }
    g->addWidget(empty, 1, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(0, 1);
    g->setRowStretch(1, 1);
    return view;
}

} // namespace

void Form5ResultsPart::buildCollocationsPage()
{
    CollocationsTab = panel("CollocationsTab");
    CollocationsTopPanel = topBar("CollocationsTopPanel");
    barLayout(CollocationsTopPanel)->addStretch(1);
    sides(CollocationsTab, CollocationsTopPanel,
          resultSide("CollocationsMainLeftPanel", LeftCollocationsHTMLabel5, "LeftCollocationsHTMLabel5",
                     hintView(QStringLiteral("The words that keep company with your search word appear here.")),
                     CollocationsAdvStringGrid1, "CollocationsAdvStringGrid1"),
          CollocationsMainRightPanel =
              resultSide("CollocationsMainRightPanel", RightCollocationsHTMLabel6, "RightCollocationsHTMLabel6",
                         new QWidget, CollocationsAdvStringGrid2, "CollocationsAdvStringGrid2"));
}

void Form5ResultsPart::buildLabelsPage()
{
    TagsTab = panel("TagsTab");
    LabelsTabTopPanel = topBar("LabelsTabTopPanel");
    barLayout(LabelsTabTopPanel)->addStretch(1);
    sides(TagsTab, LabelsTabTopPanel,
          resultSide("TagsMainLeftPanel", LeftTagsHTMLabel7, "LeftTagsHTMLabel7",
                     hintView(QStringLiteral(
                         "The text, section and producer labels your search word is key for appear here.")),
                     TagsAdvStringGrid1, "TagsAdvStringGrid1"),
          TagsMainRightPanel = resultSide("TagsMainRightPanel", RightTagsHTMLabel8, "RightTagsHTMLabel8", new QWidget,
                                          TagsAdvStringGrid2, "TagsAdvStringGrid2"));
}

void Form5ResultsPart::buildAssociatesPage()
{
    AssociatesTab = panel("AssociatesTab");
    AssociatesTabTopPanel = topBar("AssociatesTabTopPanel");
    LoadMoreAssociatesAdvGlowButton10 = button("LoadMoreAssociatesAdvGlowButton10", QStringLiteral("More associates"),
                                               nullptr, QStringLiteral("Load more: Load more Key Associates."));
    LoadMoreAssociatesAdvGlowButton10->setEnabled(false); // until a search is shown
    connect(LoadMoreAssociatesAdvGlowButton10, &QPushButton::clicked, this,
            kv::system::guard("LoadMoreAssociatesAdvGlowButton10Click",
                              [this] { LoadMoreAssociatesAdvGlowButton10Click(); }));
    barLayout(AssociatesTabTopPanel)->addStretch(1);
    barLayout(AssociatesTabTopPanel)->addWidget(LoadMoreAssociatesAdvGlowButton10);
    sides(AssociatesTab, AssociatesTabTopPanel,
          resultSide("AssociatesMainLeftPanel", LeftAssociatesHTMLabel9, "LeftAssociatesHTMLabel9",
                     categoryView(QStringLiteral("Left"), LeftAssociates), AssociatesAdvStringGrid1,
                     "AssociatesAdvStringGrid1"),
          AssociatesMainRightPanel =
              resultSide("AssociatesMainRightPanel", RightAssociatesHTMLabel10, "RightAssociatesHTMLabel10",
                         categoryView(QStringLiteral("Right"), RightAssociates), AssociatesAdvStringGrid2,
                         "AssociatesAdvStringGrid2"));
}
