// The Collocations, Labels and Associates pages: a top bar, then side A and side B, each under
// its header.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"
#include "ui/cloudpanel.h"
#include "ui/rangeslider.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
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

void sides(QWidget *page, QWidget *bar, QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    pageLayout(page, bar)->addLayout(row, 1);
}

// A cloud panel filling a side of the Collocations page.
kv::ui::CloudPanel *collocationsView(const char *name, const QString &hint = {})
{
    auto *p = new kv::ui::CloudPanel;
    p->setObjectName(QString::fromLatin1(name));
    p->setPlaceholderText(hint);
    return p;
}

// Runs a routine whenever the watched widget changes size.
class OnResize : public QObject {
public:
    OnResize(QWidget *watched, std::function<void()> routine) : QObject(watched), m_routine(std::move(routine))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_routine();
        return false;
    }

private:
    std::function<void()> m_routine;
};

// A side's label view: the four label clouds placed freely in it, each with its zoom button
// and range slider on top, so those two are the panel's first children and the words follow.
QWidget *labelView(const QString &side)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("TagsView%1Panel").arg(side));
    struct Kind {
        const char *name, *caption, *format;
    };
    const Kind kinds[] = {{"Text", "Text", "%d-%d%% of 10000"},
                          {"Section", "Section", "%d-%d%% of 10000"},
                          {"Producer", "Producer", "%d-%d%% of 10000"},
                          {"Meaning", "Neighbourhood", "%d-%d%% of 10000 (2 links)"}};
    QList<kv::ui::CloudPanel *> panels;
    for (const Kind &k : kinds) {
        const QString name = side + QString::fromLatin1(k.name) + QStringLiteral("Tag");
        auto *p = new kv::ui::CloudPanel(view);
        p->setObjectName(name + QStringLiteral("FocalPanel"));
        auto *focal = new QPushButton(QString::fromLatin1(k.caption), p);
        focal->setObjectName(name + QStringLiteral("FocalPoint"));
        focal->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
        focal->setFlat(true); // transparent until its kind is zoomed
        focal->setFixedHeight(25);
        auto *slider = new kv::ui::RangeSlider(p);
        slider->setObjectName(name + QStringLiteral("AdvRangeSlider"));
        slider->setEnabled(false);
        slider->setTrackLabelFormat(QString::fromLatin1(k.format));
        slider->setFixedHeight(25);
        slider->hide(); // until a cloud sets it
        auto *top = new QHBoxLayout(p);
        top->setContentsMargins(4, 4, 4, 4);
        top->addWidget(focal, 0, Qt::AlignTop);
        top->addWidget(slider, 1, Qt::AlignTop);
        panels << p;
    }
    // All four shown: each four tenths of the view, in its corner.
    new OnResize(view, [view, panels] {
        const int w = view->width() / 10 * 4, h = view->height() / 10 * 4;
        const int freew = view->width() - w, freeh = view->height() - h;
        const int lefts[2] = {freew / 10, freew * 9 / 10}, tops[2] = {freeh * 2 / 10, freeh * 9 / 10};
        for (int i = 0; i < panels.size(); ++i)
            panels[i]->setGeometry(lefts[i % 2], tops[i / 2], w, h);
    });
    return view;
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
        // A cloud panel: its inner header is its only fixed child.
        auto *p = new kv::ui::CloudPanel;
        name(p, what + QStringLiteral("CategoryPanel"));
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

// A page's cloud/table pair, cloud view down; each click runs the page's pair handler.
void cloudtabletoggles(QWidget *bar, QPushButton *&cloud, const char *cloudName, QPushButton *&table,
                       const char *tableName, const char *handlerName, std::function<void(QObject *)> handler)
{
    cloud = button(cloudName, QStringLiteral("Cloud view"), nullptr,
                   QStringLiteral("Cloud view: Show the results in clouds."));
    table = button(tableName, QStringLiteral("Table view"), nullptr,
                   QStringLiteral("Table view: Show the results as a table."));
    auto *group = new QButtonGroup(bar);
    for (QPushButton *b : {cloud, table}) {
        b->setCheckable(true);
        group->addButton(b);
        QObject::connect(b, &QPushButton::clicked, bar, kv::system::guard(handlerName, [handler, b] { handler(b); }));
        barLayout(bar)->addWidget(b);
    }
    cloud->setChecked(true);
}

} // namespace

void Form5ResultsPart::buildCollocationsPage()
{
    CollocationsTab = panel("CollocationsTab");
    CollocationsTopPanel = topBar("CollocationsTopPanel");
    // Enabled by the collocation builders while a shown side holds fewer than 100.
    LoadMoreCollocationsAdvGlowButton =
        button("LoadMoreCollocationsAdvGlowButton", QStringLiteral("More"), nullptr,
               QStringLiteral("Load more: Load up to 100 collocations into the table."));
    LoadMoreCollocationsAdvGlowButton->setMinimumWidth(50);
    LoadMoreCollocationsAdvGlowButton->setEnabled(false);
    connect(LoadMoreCollocationsAdvGlowButton, &QPushButton::clicked, this,
            kv::system::guard("LoadMoreCollocationsAdvGlowButtonClick",
                              [this] { LoadMoreCollocationsAdvGlowButtonClick(); }));
    barLayout(CollocationsTopPanel)->addStretch(1);
    CollocationStatisticAdvSmoothComboBox1B = named(new QComboBox, "CollocationStatisticAdvSmoothComboBox1B");
    CollocationStatisticAdvSmoothComboBox1B->addItems({QStringLiteral("Log-Likelihood"), QStringLiteral("Delta P"),
                                                       QStringLiteral("MI3"), QStringLiteral("T-Score"),
                                                       QStringLiteral("Dice"), QStringLiteral("Clusters")});
    CollocationStatisticAdvSmoothComboBox1B->setFixedWidth(200);
    CollocationStatisticAdvSmoothComboBox1B->setToolTip(
        QStringLiteral("Collocation measure: Choose from a selection of statistical measures for collocation "
                       "strength; Clusters can also be selected here."));
    connect(CollocationStatisticAdvSmoothComboBox1B, &QComboBox::currentIndexChanged, this,
            kv::system::guard("CollocationStatisticAdvSmoothComboBox1BItemSelected",
                              [this] { CollocationStatisticAdvSmoothComboBox1BItemSelected(); }));
    barLayout(CollocationsTopPanel)->addWidget(CollocationStatisticAdvSmoothComboBox1B);
    barLayout(CollocationsTopPanel)->addWidget(LoadMoreCollocationsAdvGlowButton);
    cloudtabletoggles(CollocationsTopPanel, AdvSmoothToggleButton1, "AdvSmoothToggleButton1", AdvSmoothToggleButton2,
                      "AdvSmoothToggleButton2", "AdvSmoothToggleButton1Click",
                      [this](QObject *sender) { AdvSmoothToggleButton1Click(sender); });
    sides(CollocationsTab, CollocationsTopPanel,
          resultSide("CollocationsMainLeftPanel", LeftCollocationsHTMLabel5, "LeftCollocationsHTMLabel5",
                     collocationsView("CollocationsViewLeftPanel",
                                      QStringLiteral("The words that keep company with your search word appear here.")),
                     CollocationsAdvStringGrid1, "CollocationsAdvStringGrid1"),
          CollocationsMainRightPanel =
              resultSide("CollocationsMainRightPanel", RightCollocationsHTMLabel6, "RightCollocationsHTMLabel6",
                         collocationsView("CollocationsViewRightPanel"), CollocationsAdvStringGrid2,
                         "CollocationsAdvStringGrid2"));
}

void Form5ResultsPart::buildLabelsPage()
{
    TagsTab = panel("TagsTab");
    LabelsTabTopPanel = topBar("LabelsTabTopPanel");
    barLayout(LabelsTabTopPanel)->addStretch(1);
    cloudtabletoggles(LabelsTabTopPanel, AdvSmoothToggleButton3, "AdvSmoothToggleButton3", AdvSmoothToggleButton4,
                      "AdvSmoothToggleButton4", "AdvSmoothToggleButton3Click",
                      [this](QObject *sender) { AdvSmoothToggleButton3Click(sender); });
    sides(TagsTab, LabelsTabTopPanel,
          resultSide("TagsMainLeftPanel", LeftTagsHTMLabel7, "LeftTagsHTMLabel7", labelView(QStringLiteral("Left")),
                     TagsAdvStringGrid1, "TagsAdvStringGrid1"),
          TagsMainRightPanel =
              resultSide("TagsMainRightPanel", RightTagsHTMLabel8, "RightTagsHTMLabel8",
                         labelView(QStringLiteral("Right")), TagsAdvStringGrid2, "TagsAdvStringGrid2"));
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
    cloudtabletoggles(AssociatesTabTopPanel, AdvSmoothToggleButton5, "AdvSmoothToggleButton5", AdvSmoothToggleButton6,
                      "AdvSmoothToggleButton6", "AdvSmoothToggleButton5Click",
                      [this](QObject *sender) { AdvSmoothToggleButton5Click(sender); });
    sides(AssociatesTab, AssociatesTabTopPanel,
          resultSide("AssociatesMainLeftPanel", LeftAssociatesHTMLabel9, "LeftAssociatesHTMLabel9",
                     categoryView(QStringLiteral("Left"), LeftAssociates), AssociatesAdvStringGrid1,
                     "AssociatesAdvStringGrid1"),
          AssociatesMainRightPanel =
              resultSide("AssociatesMainRightPanel", RightAssociatesHTMLabel10, "RightAssociatesHTMLabel10",
                         categoryView(QStringLiteral("Right"), RightAssociates), AssociatesAdvStringGrid2,
                         "AssociatesAdvStringGrid2"));
}
