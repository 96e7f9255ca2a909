// The "Search History" page: the list of past searches kept for this run and saved to history files.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "ui/pager.h"

using namespace kv::form;

void TForm5::buildHistoryTab()
{
    HistoryTab = panel("HistoryTab");
    {
        auto *hl = pageLayout(HistoryTab, nullptr);
        SearchHistoryAdvOfficePager2 = named(new kv::ui::Pager, "SearchHistoryAdvOfficePager2");
        hl->addWidget(SearchHistoryAdvOfficePager2);
        MainSearchHistoryAdvOfficePage = panel("MainSearchHistoryAdvOfficePage");
        HistoryTabTopAdvSmoothPanel1 = topBar("HistoryTabTopAdvSmoothPanel1");
        auto *ml = pageLayout(MainSearchHistoryAdvOfficePage, HistoryTabTopAdvSmoothPanel1);
        HistoryTabBackButton = button("HistoryTabBackButton", QStringLiteral("Back to results"));
        HistoryTabBackButton->hide(); // shown when the user comes here from the results
        LoadHistoryAdvGlowButton = button("LoadHistoryAdvGlowButton", QStringLiteral("Load..."));
        barLayout(HistoryTabTopAdvSmoothPanel1)->addWidget(LoadHistoryAdvGlowButton);
        barLayout(HistoryTabTopAdvSmoothPanel1)->addStretch(1);
        barLayout(HistoryTabTopAdvSmoothPanel1)->addWidget(HistoryTabBackButton);
        DBAdvGrid3 = lineGrid("DBAdvGrid3");
        ml->addWidget(DBAdvGrid3, 1);
        SearchHistoryAdvOfficePager2->addPage(MainSearchHistoryAdvOfficePage, QStringLiteral("Search History"));
    }
}
