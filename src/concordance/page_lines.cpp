// The Lines page: the concordance lines of side A and side B, each with its card panel.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "dataset/datasetmodel.h"
#include "ui/datagrid.h"
#include "ui/wrapbarlayout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QSplitter>

using namespace kv::form;

namespace {

// A sort box takes the room of its bar before the bar's stretch does, up to its maximum width.
constexpr int kSortBoxStretch = 100;

// A side's bar: one row of 48 pixels while its tools fit, two rows when half the window is too
// narrow for them, so that the sides stay halves and no caption is cut.
QWidget *sideBar(const char *name)
{
    QWidget *bar = topBar(name);
    const QMargins margins = bar->layout()->contentsMargins();
    const int spacing = bar->layout()->spacing();
    delete bar->layout();
    auto *l = new kv::ui::WrapBarLayout(bar);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    bar->setMinimumHeight(48);
    bar->setMaximumHeight(QWIDGETSIZE_MAX);
    return bar;
}

} // namespace

void Form5ConcordancePart::buildLinesPage()
{
    // ---- Lines: side A on the left, side B (two-sided layout only) on the right. Each side has
    // its toolbar, a header with the title and the line count, the grid with the card panel
    // beside it, and a footer.
    KWICTab = panel("KWICTab");
    {
        auto *l = pageLayout(KWICTab, nullptr);
        auto sideHeaderPanel = [](const char *name, kv::ui::MiniHtmlLabel *title, QLabel *count) {
            QWidget *h = panel(name);
            h->setFixedHeight(32);
            auto *hl = new QHBoxLayout(h);
            hl->setContentsMargins(0, 0, 6, 0);
            hl->addWidget(title, 1);
            hl->addWidget(count);
            return h;
        };
        auto countLabel = [](const char *name) {
            auto *c = named(new QLabel, name);
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            c->setStyleSheet(QStringLiteral("color: #1F4E8C; font-weight: bold;"));
            return c;
        };
        auto footer = [](const char *name) {
            QWidget *f = panel(name);
            f->setFixedHeight(16);
            return f;
        };
        // The card panel beside a grid: the current line as a card, scrolled when taller.
        auto cardPanel = [](const char *name, kv::ui::MiniHtmlLabel *&label, const char *labelName) {
            QWidget *p = panel(name);
            p->setFixedWidth(256);
            auto *cl = new QVBoxLayout(p);
            cl->setContentsMargins(10, 10, 10, 10);
            label = named(new kv::ui::MiniHtmlLabel, labelName);
            label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            label->setAutoFillBackground(true);
            label->setStyleSheet(QStringLiteral("#%1 { background: white; border: 3px outset #D4D0C8; padding: 10px; }")
                                     .arg(label->objectName()));
            label->setAutoSizeHeight(true);
            // The card takes the width of its view, beside the scroll bar, and wraps there: its
            // longest word must not widen it past the view, where its right edge is cut.
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto *holder = new QWidget;
            auto *hl = new QVBoxLayout(holder);
            hl->setContentsMargins(0, 0, 0, 0);
            hl->addWidget(label);
            hl->addStretch(1);
            scroll->setWidget(holder);
            cl->addWidget(scroll);
            return p;
        };
        auto sideBody = [](QWidget *grid, QWidget *cards) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(grid, 1);
            row->addWidget(cards);
            return row;
        };

        KWICViewLeftPanel = panel("KWICViewLeftPanel");
        {
            auto *lv = new QVBoxLayout(KWICViewLeftPanel);
            lv->setContentsMargins(0, 0, 0, 0);
            lv->setSpacing(0);
            KWICTabToolbar = sideBar("KWICTabToolbar");
            KWICorCardsAdvGlowButton = button("KWICorCardsAdvGlowButton", QStringLiteral("Display options"), nullptr,
                                              QStringLiteral("Show display options for the Lines Tab"));
            KWICorCardsAdvGlowButton->setCheckable(true);
            RankingMethodAdvSmoothComboBox1 = named(new QComboBox, "RankingMethodAdvSmoothComboBox1");
            // 200 wide; narrower only while two sides share the window (setcomparelayout).
            RankingMethodAdvSmoothComboBox1->setMinimumWidth(200);
            RankingMethodAdvSmoothComboBox1->setMaximumWidth(200);
            RankingMethodAdvSmoothComboBox1->view()->setMinimumWidth(200);
            RankingMethodAdvSmoothComboBox1->setToolTip(QStringLiteral(
                "Concordance Line Sorting Method: Choose from a range of different ways of ordering the lines on "
                "the left-hand side."));
            LeftGridLoadMoreButton = button("LeftGridLoadMoreButton", QStringLiteral("Load more"), nullptr,
                                            QStringLiteral("Load more: Get more concordance line results."));
            barLayout(KWICTabToolbar)->addWidget(FontControlPanel);
            barLayout(KWICTabToolbar)->addWidget(KWICorCardsAdvGlowButton);
            barLayout(KWICTabToolbar)->addWidget(RankingMethodAdvSmoothComboBox1, kSortBoxStretch);
            barLayout(KWICTabToolbar)->addWidget(LeftGridLoadMoreButton);
            barLayout(KWICTabToolbar)->addStretch(1);
            lv->addWidget(KWICTabToolbar);
            LeftLinesHTMLabel3 = sideHeader("LeftLinesHTMLabel3");
            LeftLineCountLabel = countLabel("LeftLineCountLabel");
            AdvGridLeftHeaderPanel = sideHeaderPanel("AdvGridLeftHeaderPanel", LeftLinesHTMLabel3, LeftLineCountLabel);
            lv->addWidget(AdvGridLeftHeaderPanel);
            DBAdvGrid1 = named(new kv::ui::DataGrid, "DBAdvGrid1");
            AdvSmoothPanel41 = cardPanel("AdvSmoothPanel41", DBHTMLabel2, "DBHTMLabel2");
            lv->addLayout(sideBody(DBAdvGrid1, AdvSmoothPanel41), 1);
            AdvGridLeftFooterPanel = footer("AdvGridLeftFooterPanel");
            lv->addWidget(AdvGridLeftFooterPanel);
        }
        KWICViewRightPanel = panel("KWICViewRightPanel");
        {
            auto *rl = new QVBoxLayout(KWICViewRightPanel);
            rl->setContentsMargins(0, 0, 0, 0);
            rl->setSpacing(0);
            KWICTabRightToolBar = sideBar("KWICTabRightToolBar");
            RightSideRankingAdvSmoothComboBox2 = named(new QComboBox, "RightSideRankingAdvSmoothComboBox2");
            // 200 wide; narrower only while two sides share the window (setcomparelayout).
            RightSideRankingAdvSmoothComboBox2->setMinimumWidth(200);
            RightSideRankingAdvSmoothComboBox2->setMaximumWidth(200);
            RightSideRankingAdvSmoothComboBox2->view()->setMinimumWidth(200);
            RightSideRankingAdvSmoothComboBox2->setToolTip(QStringLiteral(
                "Concordance Line Sorting Method: Choose from a range of different ways of ordering the lines on "
                "the right-hand side."));
            RightGridLoadMoreButton = button("RightGridLoadMoreButton", QStringLiteral("Load more"), nullptr,
                                             QStringLiteral("Load more: Get more concordance lines."));
            barLayout(KWICTabRightToolBar)->addWidget(RightSideRankingAdvSmoothComboBox2, kSortBoxStretch);
            barLayout(KWICTabRightToolBar)->addWidget(RightGridLoadMoreButton);
            barLayout(KWICTabRightToolBar)->addStretch(1);
            rl->addWidget(KWICTabRightToolBar);
            RightLinesHTMLabel4 = sideHeader("RightLinesHTMLabel4");
            RightLineCountLabel = countLabel("RightLineCountLabel");
            AdvGridRightHeaderPanel =
                sideHeaderPanel("AdvGridRightHeaderPanel", RightLinesHTMLabel4, RightLineCountLabel);
            rl->addWidget(AdvGridRightHeaderPanel);
            DBAdvGrid2 = named(new kv::ui::DataGrid, "DBAdvGrid2");
            AdvSmoothPanel29 = cardPanel("AdvSmoothPanel29", DBHTMLabel3, "DBHTMLabel3");
            rl->addLayout(sideBody(DBAdvGrid2, AdvSmoothPanel29), 1);
            AdvGridRightFooterPanel = footer("AdvGridRightFooterPanel");
            rl->addWidget(AdvGridRightFooterPanel);
        }
        LeftLinesModel = new kv::dataset::DataSetModel(this);
        RightLinesModel = new kv::dataset::DataSetModel(this);
        auto *split = new QSplitter(Qt::Horizontal);
        split->setObjectName(QStringLiteral("KWICViewSplitter"));
        split->setChildrenCollapsible(false);
        split->addWidget(KWICViewLeftPanel);
        split->addWidget(KWICViewRightPanel);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 1);
        l->addWidget(split, 1);
        setuplinegrids();
    }
}
