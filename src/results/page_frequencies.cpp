// The Frequencies page: each side's charts under its header.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

using namespace kv::form;

void Form5ResultsPart::buildFrequenciesPage()
{
    // ---- Frequencies
    FrequenciesTab = panel("FrequenciesTab");
    {
        FrequencyTabTopPanel = topBar("FrequencyTabTopPanel");
        barLayout(FrequencyTabTopPanel)->addStretch(1);
        auto *l = pageLayout(FrequenciesTab, FrequencyTabTopPanel);
        auto *row = new QHBoxLayout;
        FrequenciesMainLeftAdvSmoothPanel = panel("FrequenciesMainLeftAdvSmoothPanel");
        FrequenciesMainRightAdvSmoothPanel = panel("FrequenciesMainRightAdvSmoothPanel");
        LeftFrequenciesHTMLabel1 = sideHeader("LeftFrequenciesHTMLabel1");
        RightFrequenciesHTMLabel2 = sideHeader("RightFrequenciesHTMLabel2");
        // The charts join each side under its header.
        for (auto [w, header] : {std::pair{FrequenciesMainLeftAdvSmoothPanel, LeftFrequenciesHTMLabel1},
                                 std::pair{FrequenciesMainRightAdvSmoothPanel, RightFrequenciesHTMLabel2}}) {
            auto *pl = new QVBoxLayout(w);
            pl->setContentsMargins(0, 0, 0, 0);
            pl->setSpacing(0);
            pl->addWidget(header);
            row->addWidget(w, 1);
        }
        l->addLayout(row, 1);
    }
}
