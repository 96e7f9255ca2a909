// The Graphs page: the feature pages of the priming catalogue and the priming table.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "ui/polypager.h"

using namespace kv::form;

// Builds the top bar and the pager below it. The priming grid gets a panel with a layout of its
// own, which is not added to the page's layout here.
void Form5ResultsPart::buildGraphsPage()
{
    // ---- Graphs
    GraphsTab = panel("GraphsTab");
    {
        GraphTabTopPanel = topBar("GraphTabTopPanel");
        MarkConcordanceLinesLeft = button(
            "MarkConcordanceLinesLeft", QStringLiteral("Mark left lines (A)"), nullptr,
            QStringLiteral("Mark left side concordance lines: Mark all the concordance lines on the left side which "
                           "match the selected features"));
        MarkConcordanceLinesRight =
            button("MarkConcordanceLinesRight", QStringLiteral("Mark right lines (B)"), nullptr,
                   QStringLiteral("Mark right side concordance lines: Mark all the concordance lines on the right side "
                                  "which match the selected features"));
        // Qt reads a single ampersand in a button's text as the mark of a shortcut key, so it is
        // doubled to show one.
        MarkConcordanceLinesAdvGlowButton11 = button(
            "MarkConcordanceLinesAdvGlowButton11", QStringLiteral("Mark both sides (A&&B)"), nullptr,
            QStringLiteral("Mark concordance lines: Mark all the concordance lines which match the selected features"));
        SelectAllFeatures = button("SelectAllFeatures", QStringLiteral("Select all features"), nullptr,
                                   QStringLiteral("Select all features: Select all features again."));
        // The stretch goes in first and takes the spare width, which pushes the buttons to the
        // right edge. They are added in a separate loop because their order in the bar differs
        // from the order of creation.
        barLayout(GraphTabTopPanel)->addStretch(1);
        // Right to left: both sides, B, A, then "Select all features".
        for (QPushButton *b : {SelectAllFeatures, MarkConcordanceLinesLeft, MarkConcordanceLinesRight,
                               MarkConcordanceLinesAdvGlowButton11})
            barLayout(GraphTabTopPanel)->addWidget(b);
        auto *l = pageLayout(GraphsTab, GraphTabTopPanel);
        // The pager is made without a parent here and gets one when the page's layout takes it in.
        AdvPolyPager1 = named(new kv::ui::PolyPager, "AdvPolyPager1");
        l->addWidget(AdvPolyPager1, 1);
        Primingpanel = panel("Primingpanel");
        auto *pl = new QVBoxLayout(Primingpanel);
        pl->setContentsMargins(0, 0, 0, 0);
        priminggrid = stringGrid("priminggrid");
        pl->addWidget(priminggrid);
    }
}
