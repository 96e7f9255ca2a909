// The Frequencies page: three toggle pairs, and each side's header over its chart, with the
// side's grid standing in for the chart in table view.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "system/guard.h"

#include <QButtonGroup>

#include <tuple>

using namespace kv::form;

// Creates the buttons, both side panels, headers and grids, stores them in the form's members, and
// nests them as top bar over a row of two equal sides. The widgets must exist before the loop over
// the sides, which copies the member pointers into its tuples.
void Form5ResultsPart::buildFrequenciesPage()
{
    // ---- Frequencies
    FrequenciesTab = panel("FrequenciesTab");
    {
        FrequencyTabTopPanel = topBar("FrequencyTabTopPanel");
        barLayout(FrequencyTabTopPanel)->addStretch(1);
        // The two references are bound to the form's own members, so assigning p.first or p.second
        // below fills the member itself. This works through a const Pair too, since const does not
        // reach through a reference.
        struct Pair {
            QPushButton *&first;
            const char *firstname, *firstcaption, *firsthint;
            QPushButton *&second;
            const char *secondname, *secondcaption, *secondhint;
        };
        // The captions and hints pass through QString::fromLatin1, so text outside Latin-1 would
        // come out garbled.
        const Pair pairs[] = {
            {FreqTabGraphsAdvSmoothToggleButton7, "FreqTabGraphsAdvSmoothToggleButton7", "Chart view",
             "Chart view: Show the results as a graph.", FreqTabTablesAdvSmoothToggleButton8,
             "FreqTabTablesAdvSmoothToggleButton8", "Table view", "Table view: Show the results as a table."},
            {FreqTabWholeCorpusAdvSmoothToggleButton9, "FreqTabWholeCorpusAdvSmoothToggleButton9", "Whole Corpus",
             "Whole Corpus: Show frequencies for the whole corpus.", FreqTabCategoriesAdvSmoothToggleButton10,
             "FreqTabCategoriesAdvSmoothToggleButton10", "By Category",
             "By Category: Show frequencies for each category."},
            {FreqTabSearchTermOnlyAdvSmoothToggleButton11, "FreqTabSearchTermOnlyAdvSmoothToggleButton11",
             "Single item", "Single item: Show frequencies for the current word or phrase only",
             FreqTabComponentsAdvSmoothToggleButton12, "FreqTabComponentsAdvSmoothToggleButton12", "Show components",
             "Show components: Show frequencies for the current word or phrase and for all the individual words in "
             "the phrase."},
        };
        for (const Pair &p : pairs) {
            p.first =
                button(p.firstname, QString::fromLatin1(p.firstcaption), nullptr, QString::fromLatin1(p.firsthint));
            p.second =
                button(p.secondname, QString::fromLatin1(p.secondcaption), nullptr, QString::fromLatin1(p.secondhint));
            // A QButtonGroup is exclusive by default, so checking one button of a pair unchecks
            // the other. Each pair needs a group of its own, or the three choices would cancel one
            // another. The top panel owns the group.
            auto *group = new QButtonGroup(FrequencyTabTopPanel);
            for (QPushButton *b : {p.first, p.second}) {
                b->setCheckable(true);
                group->addButton(b);
                // All six buttons run the same handler, which learns from the captured button
                // which one was clicked. The signal also comes when the button was already
                // checked.
                connect(b, &QPushButton::clicked, this,
                        kv::system::guard("FreqTabTablesAdvSmoothToggleButton8Click",
                                          [this, b] { FreqTabTablesAdvSmoothToggleButton8Click(b); }));
                barLayout(FrequencyTabTopPanel)->addWidget(b);
            }
            // The page starts as chart view, whole corpus and single item, which agrees with the
            // grids being hidden below. setChecked does not emit clicked, so the handler does not
            // run while the page is still being built.
            p.first->setChecked(true);
            barLayout(FrequencyTabTopPanel)->addSpacing(8);
        }
        auto *l = pageLayout(FrequenciesTab, FrequencyTabTopPanel);
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        FrequenciesMainLeftAdvSmoothPanel = panel("FrequenciesMainLeftAdvSmoothPanel");
        FrequenciesMainRightAdvSmoothPanel = panel("FrequenciesMainRightAdvSmoothPanel");
        LeftFrequenciesHTMLabel1 = sideHeader("LeftFrequenciesHTMLabel1");
        RightFrequenciesHTMLabel2 = sideHeader("RightFrequenciesHTMLabel2");
        LeftFrequenciesAdvStringGrid1 = stringGrid("LeftFrequenciesAdvStringGrid1");
        RightFrequenciesAdvStringGrid2 = stringGrid("RightFrequenciesAdvStringGrid2");
        // The charts join each side under its header at set-up; the grid shows in table view only.
        for (auto [w, header, grid] :
             {std::tuple{FrequenciesMainLeftAdvSmoothPanel, LeftFrequenciesHTMLabel1, LeftFrequenciesAdvStringGrid1},
              std::tuple{FrequenciesMainRightAdvSmoothPanel, RightFrequenciesHTMLabel2,
                         RightFrequenciesAdvStringGrid2}}) {
            auto *pl = new QVBoxLayout(w);
            pl->setContentsMargins(0, 0, 0, 0);
            pl->setSpacing(0);
            header->setFixedHeight(32);
            pl->addWidget(header);
            pl->addWidget(grid, 1);
            // A hidden widget takes no room in a layout, so the stretch given to the grid is free
            // until it is shown.
            grid->hide();
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->horizontalHeader()->setMinimumSectionSize(1);
            grid->horizontalHeader()->setFixedHeight(22);
            // Both grids call the same handlers. The row is raised by one on the way, so grid row
            // 0 reaches them as row 1. Mind the argument order: the float format handler takes
            // column then row, the alignment handler row then column.
            grid->floatFormat = [this](int column, int gridrow, double) {
                return LeftFrequenciesAdvStringGrid1GetFloatFormat(column, gridrow + 1);
            };
            grid->alignment = [this](int column, int gridrow) {
                return LeftFrequenciesAdvStringGrid1GetAlignment(gridrow + 1, column);
            };
            row->addWidget(w, 1);
        }
        l->addLayout(row, 1);
    }
}
