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
#include <QToolButton>

#include <array>
#include <functional>

using namespace kv::form;

namespace {

// One side of a results page: its header, its view and the grid that stands in for the view in
// the table view (hidden at start).
QWidget *resultSide(const char *name, kv::ui::MiniHtmlLabel *&header, const char *headerName, QWidget *view,
                    kv::ui::StringGrid *&grid, const char *gridName)
{
    // The header and the grid go back to the caller through the reference parameters, while the
    // returned panel owns all three widgets through its layout. View and grid have the same
    // stretch in one column, so whichever is shown takes the whole height below the header;
    // showing both would split it.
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

// Puts the two sides in one row below the bar. Equal stretch gives them equal shares of the width,
// and when one side is hidden the other takes the whole row.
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
    // The panel is created without a parent; it gets one when resultSide adds it to the side's
    // layout.
    auto *p = new kv::ui::CloudPanel;
    p->setObjectName(QString::fromLatin1(name));
    p->setPlaceholderText(hint);
    return p;
}

// Runs a routine whenever the watched widget changes size.
class OnResize : public QObject {
public:
    // Being a child of the watched widget, the filter is deleted with it, so callers can create
    // one and drop the pointer. The routine must stay callable for as long as that widget lives.
    OnResize(QWidget *watched, std::function<void()> routine) : QObject(watched), m_routine(std::move(routine))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_routine();
        // Returning false lets the event go on to the widget, which still needs it for its own
        // layout and painting.
        return false;
    }

private:
    std::function<void()> m_routine;
};

// A side's label view: the four label clouds placed freely in it, each with its zoom button
// and range slider on top, so those two are the panel's first children and the words follow.
// `arrange` places them whenever the view changes size; `zoom` holds the four kinds' handlers.
QWidget *labelView(const QString &side, const std::function<void()> &arrange,
                   const std::array<std::function<void(QObject *)>, 4> &zoom)
{
    // The view gets no layout of its own, because a layout would override the positions that the
    // arrange routine gives the panels.
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("TagsView%1Panel").arg(side));
    struct Kind {
        const char *name, *caption, *format, *handler;
    };
    // The order of the rows must match the order of the zoom array, since both are read with the
    // same index: text, section, producer, meaning. Both sides use the same handler names, so the
    // names passed to the guard begin with "Left" on the right side too.
    const Kind kinds[] = {{"Text", "Text", "%d-%d%% of 10000", "LeftTextTagFocalPointClick"},
                          {"Section", "Section", "%d-%d%% of 10000", "LeftSectionTagFocalPointClick"},
                          {"Producer", "Producer", "%d-%d%% of 10000", "LeftProducerTagFocalPointClick"},
                          {"Meaning", "Neighbourhood", "%d-%d%% of 10000 (2 links)", "LeftMeaningTagFocalPointClick"}};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const Kind &k = kinds[i];
        // The side and the kind make the object names, for example "LeftTextTag" followed by
        // "FocalPanel", "FocalPoint" or "AdvRangeSlider". The fourth kind uses "Meaning" in its
        // names but shows "Neighbourhood" as its caption.
        const QString name = side + QString::fromLatin1(k.name) + QStringLiteral("Tag");
        auto *p = new kv::ui::CloudPanel(view);
        p->setObjectName(name + QStringLiteral("FocalPanel"));
        auto *focal = new QPushButton(QString::fromLatin1(k.caption), p);
        focal->setObjectName(name + QStringLiteral("FocalPoint"));
        focal->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
        focal->setFlat(true); // transparent until its kind is zoomed
        focal->setFixedHeight(25);
        // The handler is copied into the connection, as the zoom array belongs to the caller and
        // may be gone by the time of a click. The button passes itself as the sender, which is how
        // one handler can serve both sides. It is also the connection's context, so the captured
        // pointer cannot outlive it.
        QObject::connect(focal, &QPushButton::clicked, focal,
                         kv::system::guard(k.handler, [h = zoom[i], focal] { h(focal); }));
        auto *slider = new kv::ui::RangeSlider(p);
        slider->setObjectName(name + QStringLiteral("AdvRangeSlider"));
        slider->setEnabled(false);
        slider->setTrackLabelFormat(QString::fromLatin1(k.format));
        slider->setFixedHeight(25);
        slider->hide(); // until a cloud sets it
        // One above the other: a narrow panel still shows the slider's whole text. The two
        // keep to the band above the cloud's box, so no word lies under the slider.
        auto *top = new QVBoxLayout(p);
        top->setContentsMargins(4, 0, 4, 0);
        top->setSpacing(0);
        top->addWidget(focal, 0, Qt::AlignLeft);
        top->addWidget(slider);
        // The stretch takes up the remaining height, which keeps the button and the slider at the
        // top edge of the panel.
        top->addStretch(1);
    }
    // Installed once the four panels exist, so a resize seen by this filter always finds them in
    // place.
    new OnResize(view, arrange);
    return view;
}

// Keeps the norm marker's label under the left end of its track, worded by the track's
// position and width (`text` is the window's label rule).
class NormLabel : public QObject {
public:
    // Parented to the track, so it goes when the track goes. The label is held as a plain pointer
    // and must live as long as the track does; categoryView puts both into the same header.
    NormLabel(QSlider *track, QLabel *label, std::function<void(QObject *, int, QString &)> text)
        : QObject(track), m_track(track), m_label(label), m_text(std::move(text))
    {
        track->installEventFilter(this);
        QObject::connect(track, &QSlider::valueChanged, this, [this] { update(); });
        // Sets the first text, since neither signal nor event has fired yet. The track still has
        // its size from before any layout, and the resize event that follows a layout change words
        // the label again.
        update();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The wording depends on the width of the track as well as its value, so a resize needs a
        // new text even when the value stays the same.
        if (event->type() == QEvent::Resize)
            update();
        else if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            m_label->setVisible(!m_track->isHidden());
        return false;
    }

private:
    void update()
    {
        // The rule receives the default word by reference and may replace it; without a rule the
        // label just reads "Norm".
        QString t = QStringLiteral("Norm");
        if (m_text)
            m_text(m_track, m_track->value(), t);
        m_label->setText(t);
    }
    QSlider *m_track;
    QLabel *m_label;
    std::function<void(QObject *, int, QString &)> m_text;
};

// A side's category groups: the top, second and other categories of its search term, each
// with the term's share of hits (bar) over the corpus-wide share (norm) on the same 0-100
// scale, and the categories the term does not occur in. The groups are placed freely in the
// view by `arrange`; `zoom` holds the top, second, other and empty groups' handlers.
QWidget *categoryView(const QString &side, TForm5::CategoryBars &c, const std::function<void()> &arrange,
                      const std::array<std::function<void(QObject *)>, 4> &zoom,
                      const std::function<void(QObject *, int, QString &)> &normtext)
{
    // Builds names such as "LeftAssociatesTopCategoryBar" from the side, the fixed middle part and
    // the item's own part.
    auto name = [&side](QWidget *w, const QString &what) {
        w->setObjectName(side + QStringLiteral("Associates") + what);
    };
    // Indexed by the group number, as is the zoom array: 0 top, 1 second, 2 other, 3 empty. The
    // two must stay in the same order, or a click would be guarded under the name of another
    // handler.
    static const char *const handlers[] = {
        "LeftAssociatesTopCategoryButtonClick", "LeftAssociatesSecondCategoryButtonClick",
        "LeftAssociatesOtherCategoryButtonClick", "LeftAssociatesEmptyCategoryButtonClick"};
    // Captures by reference and is only called while categoryView runs. The connection inside it
    // copies the handler and the button pointer instead, because it outlives this call.
    auto zoombutton = [&](const QString &what, const QString &caption, int group) {
        auto *b = new QPushButton(caption);
        name(b, what + QStringLiteral("CategoryButton"));
        b->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
        b->setFlat(true); // transparent until its group is zoomed
        QObject::connect(b, &QPushButton::clicked, b,
                         kv::system::guard(handlers[group], [h = zoom[std::size_t(group)], b] { h(b); }));
        return b;
    };
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("AssociatesView%1Panel").arg(side));
    // Builds one group with a bar and a norm, and writes the button, bar and norm into the
    // caller's pointers. The results code can then update the widgets through the CategoryBars
    // object without looking them up by name.
    auto group = [&](const QString &what, const QString &caption, int index, QPushButton *&categoryButton,
                     QProgressBar *&bar, QSlider *&norm) {
        // A cloud panel: its inner header is its only fixed child.
        auto *p = new kv::ui::CloudPanel(view);
        name(p, what + QStringLiteral("CategoryPanel"));
        // Only a starting size: the view has no layout, so the panel keeps it until the arrange
        // routine places it.
        p->resize(256, 128);
        auto *pl = new QVBoxLayout(p);
        pl->setContentsMargins(6, 6, 6, 6);
        // The fixed items sit in an inner header, so the panel's own children are its cloud.
        auto *header = new QWidget;
        auto *hl = new QGridLayout(header);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setVerticalSpacing(2);
        categoryButton = zoombutton(what, caption, index);
        bar = new QProgressBar;
        name(bar, what + QStringLiteral("CategoryBar"));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setFixedHeight(16);
        bar->setToolTip(QStringLiteral("The share of the search term's hits in this group"));
        norm = new QSlider(Qt::Horizontal);
        name(norm, what + QStringLiteral("CategoryNorm"));
        norm->setRange(0, 100);
        norm->setValue(0);
        norm->setFixedHeight(20);
        norm->setFocusPolicy(Qt::NoFocus);
        norm->setAttribute(Qt::WA_TransparentForMouseEvents); // it shows a value; nobody sets it
        norm->setToolTip(QStringLiteral("Norm: the group's share of the whole corpus"));
        auto *normLabel = new QLabel;
        name(normLabel, what + QStringLiteral("CategoryNormLabel"));
        normLabel->setTextFormat(Qt::PlainText); // the leading spaces are kept
        normLabel->setStyleSheet(QStringLiteral("color: #6B7686;"));
        // Created after the range and value are set, so the first text already fits them. The norm
        // owns the object, which is why its pointer is not kept.
        new NormLabel(norm, normLabel, normtext);
        // The bar and the norm one above the other, the full width each: one scale for both.
        hl->addWidget(categoryButton, 0, 0, Qt::AlignLeft);
        hl->addWidget(bar, 1, 0);
        hl->addWidget(norm, 2, 0);
        hl->addWidget(normLabel, 3, 0, Qt::AlignLeft);
        pl->addWidget(header);
        pl->addStretch(1);
        return p;
    };

    // The group lambda needs a pointer to write to, but nothing reads this one afterwards. The
    // button itself lives on, owned by the header it is laid out in.
    QPushButton *otherButton = nullptr; // its caption never changes
    group(QStringLiteral("Top"), QStringLiteral("Top Category"), 0, c.TopCategoryButton, c.TopCategoryBar,
          c.TopCategoryNorm);
    group(QStringLiteral("Second"), QStringLiteral("Second Category"), 1, c.SecondCategoryButton, c.SecondCategoryBar,
          c.SecondCategoryNorm);
    group(QStringLiteral("Other"), QStringLiteral("Other Categories"), 2, otherButton, c.OtherCategoryBar,
          c.OtherCategoryNorm);
    // A plain frame and not a cloud panel, because the empty categories are shown in a list widget
    // and there are no words to place.
    auto *empty = new QFrame(view);
    name(empty, QStringLiteral("EmptyCategoryPanel"));
    empty->setFrameShape(QFrame::StyledPanel);
    // The selector names this one frame, so the white background is not passed on to the button
    // and the list inside. The object name must therefore be set before the style sheet is built
    // from it.
    empty->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(empty->objectName()));
    empty->resize(256, 128);
    {
        auto *el = new QVBoxLayout(empty);
        el->setContentsMargins(6, 6, 6, 6);
        // The caption starts with a count of 0. The pointer is kept in the CategoryBars object,
        // unlike that of the "Other" button, so that the caption can be changed.
        c.EmptyCategoryButton = zoombutton(QStringLiteral("Empty"), QStringLiteral("Empty Categories (0)"), 3);
        c.EmptyCategoryList = new QListWidget;
        name(c.EmptyCategoryList, QStringLiteral("EmptyCategoryList"));
        el->addWidget(c.EmptyCategoryButton, 0, Qt::AlignLeft);
        el->addWidget(c.EmptyCategoryList, 1);
    }
    // Comes last so that all four groups exist before the filter can run the arrange routine.
    new OnResize(view, arrange);
    return view;
}

// An arrow button that needs no more room than its arrow.
class ArrowButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Both hints are replaced, so a layout does not reserve the larger room a style would ask for
    // around a tool button.
    QSize minimumSizeHint() const override { return {12, 10}; }
    QSize sizeHint() const override { return {20, 15}; }
};

// A pair of small up and down arrows, 20 px wide, for a count kept by the caller.
QWidget *spinButton(const char *name, const QString &hint, std::function<void()> up, std::function<void()> down)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    w->setToolTip(hint);
    w->setFixedWidth(20);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The up arrow is made first and therefore stands on top. The names follow from the pair's
    // own, for example "LeftMeaningSpinButton1Up" and "LeftMeaningSpinButton1Down".
    for (const bool isup : {true, false}) {
        auto *b = new ArrowButton;
        b->setObjectName(QString::fromLatin1(name) + (isup ? QStringLiteral("Up") : QStringLiteral("Down")));
        b->setArrowType(isup ? Qt::UpArrow : Qt::DownArrow);
        b->setToolTip(hint);
        b->setFixedSize(20, 15); // both arrows fit a top bar
        // The chosen routine is copied into the connection, so the two parameters may go out of
        // scope. The pair keeps no count and has no limits; both are left to the routines.
        QObject::connect(b, &QToolButton::clicked, w, isup ? up : down);
        l->addWidget(b);
    }
    return w;
}

// A page's cloud/table pair, cloud view down; each click runs the page's pair handler.
void cloudtabletoggles(QWidget *bar, QPushButton *&cloud, const char *cloudName, QPushButton *&table,
                       const char *tableName, const char *handlerName, std::function<void(QObject *)> handler)
{
    cloud = button(cloudName, QStringLiteral("Cloud view"), nullptr,
                   QStringLiteral("Cloud view: Show the results in clouds."));
    table = button(tableName, QStringLiteral("Table view"), nullptr,
                   QStringLiteral("Table view: Show the results as a table."));
    // A button group is exclusive by default, so pressing one of the two releases the other, and a
    // click on the pressed one does not release it.
    auto *group = new QButtonGroup(bar);
    for (QPushButton *b : {cloud, table}) {
        b->setCheckable(true);
        group->addButton(b);
        // The clicked signal also comes when the button is already down, so the handler can run
        // without a change of view. The button passed along tells it which view was asked for.
        QObject::connect(b, &QPushButton::clicked, bar, kv::system::guard(handlerName, [handler, b] { handler(b); }));
        barLayout(bar)->addWidget(b);
    }
    // Checking from code sends toggled but not clicked, so no handler runs while the page is still
    // being built. It matches resultSide, which leaves the grid hidden and the view showing.
    cloud->setChecked(true);
}

} // namespace

// Builds the bar from left to right, then the two sides. The member pointers for the headers and
// grids are filled inside resultSide, so they are not valid until sides() has been called.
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
    // The stretch comes first in the bar and pushes the rest to the right edge. The order there is
    // that of the addWidget calls (measure box, "More", view toggles), not that of creation.
    barLayout(CollocationsTopPanel)->addStretch(1);
    CollocationStatisticAdvSmoothComboBox1B = named(new QComboBox, "CollocationStatisticAdvSmoothComboBox1B");
    CollocationStatisticAdvSmoothComboBox1B->addItems({QStringLiteral("Log-Likelihood"), QStringLiteral("Delta P"),
                                                       QStringLiteral("MI3"), QStringLiteral("T-Score"),
                                                       QStringLiteral("Dice"), QStringLiteral("Clusters")});
    CollocationStatisticAdvSmoothComboBox1B->setFixedWidth(200);
    helpHint(CollocationStatisticAdvSmoothComboBox1B,
             QStringLiteral("Collocation measure: Choose from a selection of statistical measures for collocation "
                            "strength; Clusters can also be selected here."),
             QStringLiteral("Collocation Statistics"),
             {QStringLiteral("Two types of collocation statistics are available."), QString(),
              QStringLiteral("1. Asymetrical, position sensitive"),
              QStringLiteral("The Log-likelihood statistic produces a different result depending on which word is "
                             "used as the node."),
              QStringLiteral("The position of the collocate is shown in the cloud and table."), QString(),
              QStringLiteral("2. Symetrical."),
              QStringLiteral("The MI3, T-Score and DICE statistics produce the same result no matter which of the "
                             "two words is used as the node."),
              QStringLiteral("The collocate may occur anywhere in a 4 word window either side of the node.")});
    // Connected after the items are added, because filling an empty combo box selects its first
    // entry and sends this signal. Later on, a selection made from code runs the handler as well
    // as one made by the user.
    connect(CollocationStatisticAdvSmoothComboBox1B, &QComboBox::currentIndexChanged, this,
            kv::system::guard("CollocationStatisticAdvSmoothComboBox1BItemSelected",
                              [this] { CollocationStatisticAdvSmoothComboBox1BItemSelected(); }));
    barLayout(CollocationsTopPanel)->addWidget(CollocationStatisticAdvSmoothComboBox1B);
    barLayout(CollocationsTopPanel)->addWidget(LoadMoreCollocationsAdvGlowButton);
    cloudtabletoggles(CollocationsTopPanel, AdvSmoothToggleButton1, "AdvSmoothToggleButton1", AdvSmoothToggleButton2,
                      "AdvSmoothToggleButton2", "AdvSmoothToggleButton1Click",
                      [this](QObject *sender) { AdvSmoothToggleButton1Click(sender); });
    // C++ leaves open which of the two resultSide calls runs first, so neither may rely on what
    // the other sets. The right side's panel is kept in a member, while the left one can be
    // reached through its object name or its parent. Only the left view gets a placeholder text.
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
    // The routines read the LeftMeaningSpinButton1 member at the time of the click, not now; at
    // this point it has not been assigned yet, as spinButton is still to return.
    LeftMeaningSpinButton1 =
        spinButton("LeftMeaningSpinButton1",
                   QStringLiteral("Increase or decrease the number of links required in the three sentence window for "
                                  "Neighbourhood Labels"),
                   kv::system::guard("LeftMeaningSpinButton1UpClick",
                                     [this] { LeftMeaningSpinButton1UpClick(LeftMeaningSpinButton1); }),
                   kv::system::guard("LeftMeaningSpinButton1DownClick",
                                     [this] { LeftMeaningSpinButton1DownClick(LeftMeaningSpinButton1); }));
    // The starting count of links is kept on the widget as a dynamic property. It agrees with the
    // "(2 links)" in the Neighbourhood slider's first label format, so a change to one calls for
    // the other.
    LeftMeaningSpinButton1->setProperty("Tag", 2);
    barLayout(LabelsTabTopPanel)->addWidget(LeftMeaningSpinButton1);
    // In the order of the kinds table in labelView. Both sides are given the same four handlers,
    // which can tell them apart by the sender.
    const std::array<std::function<void(QObject *)>, 4> zoom = {
        [this](QObject *s) { LeftTextTagFocalPointClick(s); }, [this](QObject *s) { LeftSectionTagFocalPointClick(s); },
        [this](QObject *s) { LeftProducerTagFocalPointClick(s); },
        [this](QObject *s) { LeftMeaningTagFocalPointClick(s); }};
    sides(TagsTab, LabelsTabTopPanel,
          resultSide("TagsMainLeftPanel", LeftTagsHTMLabel7, "LeftTagsHTMLabel7",
                     labelView(
                         QStringLiteral("Left"), [this] { arrangelabelpanels(kv::Side::Left); }, zoom),
                     TagsAdvStringGrid1, "TagsAdvStringGrid1"),
          TagsMainRightPanel =
              resultSide("TagsMainRightPanel", RightTagsHTMLabel8, "RightTagsHTMLabel8",
                         labelView(
                             QStringLiteral("Right"), [this] { arrangelabelpanels(kv::Side::Right); }, zoom),
                         TagsAdvStringGrid2, "TagsAdvStringGrid2"));
    // Must follow sides(), which creates the two grids. Both share one pair of rules that go by
    // column and row alone; the cell's value is not passed on.
    for (kv::ui::StringGrid *g : {TagsAdvStringGrid1, TagsAdvStringGrid2}) {
        g->alignment = [this](int column, int row) { return TagsAdvStringGrid1GetAlignment(column, row); };
        g->floatFormat = [this](int column, int row, double) { return TagsAdvStringGrid1GetFloatFormat(column, row); };
    }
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
    // In the group order of categoryView: top, second, other, empty. Both sides share these
    // handlers.
    const std::array<std::function<void(QObject *)>, 4> zoom = {
        [this](QObject *s) { LeftAssociatesTopCategoryButtonClick(s); },
        [this](QObject *s) { LeftAssociatesSecondCategoryButtonClick(s); },
        [this](QObject *s) { LeftAssociatesOtherCategoryButtonClick(s); },
        [this](QObject *s) { LeftAssociatesEmptyCategoryButtonClick(s); }};
    // One rule words all six norm labels, three on each side; the slider passed in says which one
    // is meant.
    const auto normtext = [this](QObject *s, int position, QString &text) {
        LeftAssociatesTopCategoryNormGetTrackLabelText(s, position, text);
    };
    // Each side hands its own CategoryBars object to categoryView, which fills in the widget
    // pointers. Swapping the two objects would put the left term's values on the right side.
    sides(AssociatesTab, AssociatesTabTopPanel,
          resultSide("AssociatesMainLeftPanel", LeftAssociatesHTMLabel9, "LeftAssociatesHTMLabel9",
                     categoryView(
                         QStringLiteral("Left"), LeftAssociates, [this] { arrangecategorypanels(kv::Side::Left); },
                         zoom, normtext),
                     AssociatesAdvStringGrid1, "AssociatesAdvStringGrid1"),
          AssociatesMainRightPanel =
              resultSide("AssociatesMainRightPanel", RightAssociatesHTMLabel10, "RightAssociatesHTMLabel10",
                         categoryView(
                             QStringLiteral("Right"), RightAssociates,
                             [this] { arrangecategorypanels(kv::Side::Right); }, zoom, normtext),
                         AssociatesAdvStringGrid2, "AssociatesAdvStringGrid2"));
    // The alignment rule is the one the Labels page uses, so changing it affects the tables of
    // both pages; the number format is this page's own.
    for (kv::ui::StringGrid *g : {AssociatesAdvStringGrid1, AssociatesAdvStringGrid2}) {
        g->alignment = [this](int column, int row) { return TagsAdvStringGrid1GetAlignment(column, row); };
        g->floatFormat = [this](int column, int row, double) {
            return AssociatesAdvStringGrid1GetFloatFormat(column, row);
        };
    }
}
