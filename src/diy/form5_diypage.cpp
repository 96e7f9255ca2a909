// The DIY corpus pages: importing texts, the word list, the tokeniser's settings, and the
// Progress page that long local work shows.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "ui/buttonbar.h"
#include "ui/pager.h"

#include <QProgressBar>

using namespace kv::form;

QWidget *TForm5::buildDIYCorpusPage()
{
    auto *diy = panel("DIYCorpusAdvOfficePage");
    {
        auto *dl = new QVBoxLayout(diy);
        DIYTextToolsAdvOfficePager1 = named(new kv::ui::Pager, "DIYTextToolsAdvOfficePager1");
        auto *import = panel("DIYImportTextAdvOfficePage");
        {
            auto *il = new QVBoxLayout(import);
            il->addWidget(hintLabel(QStringLiteral("Build a DIY corpus from your own text files, "
                                                   "folders or pasted text.")));
        }
        auto *wordList = panel("DIYWordListAdvOfficePage");
        {
            auto *wl = new QVBoxLayout(wordList);
            auto *row = new QHBoxLayout;
            DIYWordListGetWordListStatsAdvGlowButton = button(
                "DIYWordListGetWordListStatsAdvGlowButton", QStringLiteral("Compare with online corpus"));
            DIYWordListGetWordListStatsPerTextAdvGlowButton = button(
                "DIYWordListGetWordListStatsPerTextAdvGlowButton", QStringLiteral("Per text"));
            DIYWordListGetWordListStatsPerCategoryAdvGlowButton = button(
                "DIYWordListGetWordListStatsPerCategoryAdvGlowButton", QStringLiteral("Per category"));
            DIYGetMIScoresAdvGlowButton = button("DIYGetMIScoresAdvGlowButton", QStringLiteral("MI Scores"));
            DIYMultiSendtoRightAdvGlowButton = button("DIYMultiSendtoRightAdvGlowButton",
                                                      QStringLiteral("Cards && Lines (Right Side B)"));
            for (QPushButton *b : {DIYWordListGetWordListStatsAdvGlowButton,
                                   DIYWordListGetWordListStatsPerTextAdvGlowButton,
                                   DIYWordListGetWordListStatsPerCategoryAdvGlowButton,
                                   DIYGetMIScoresAdvGlowButton, DIYMultiSendtoRightAdvGlowButton})
                row->addWidget(b);
            row->addStretch(1);
            wl->addLayout(row);
            AdvPolyList22 = named(new kv::ui::ButtonBar, "AdvPolyList22");
            wl->addWidget(new QLabel(QStringLiteral("Cluster length:")));
            wl->addWidget(AdvPolyList22);
            wl->addStretch(1);
        }
        DIYAdvancedSettingsAdvOfficePage1 = panel("DIYAdvancedSettingsAdvOfficePage1");
        DIYTextToolsAdvOfficePager1->addPage(wordList, QStringLiteral("Word List"));
        DIYTextToolsAdvOfficePager1->addPage(import, QStringLiteral("Import Text"));
        DIYTextToolsAdvOfficePager1->addPage(DIYAdvancedSettingsAdvOfficePage1,
                                             QStringLiteral("Advanced Settings"));
        dl->addWidget(DIYTextToolsAdvOfficePager1);
    }
    return diy;
}

void TForm5::buildProgressPage()
{
    ProgressTabAdvOfficePage = panel("ProgressTabAdvOfficePage");
    {
        auto *l = pageLayout(ProgressTabAdvOfficePage, nullptr);
        l->addStretch(1);
        ProgressTabLabel = named(new QLabel(QStringLiteral("Working...")), "ProgressTabLabel");
        auto *progressLabel = ProgressTabLabel;
        progressLabel->setAlignment(Qt::AlignCenter);
        ProgressTabAdvSmoothProgressBar2 = named(new QProgressBar, "ProgressTabAdvSmoothProgressBar2");
        auto *bar = ProgressTabAdvSmoothProgressBar2;
        CancelWordlistButton = button("CancelWordlistButton", QStringLiteral("Stop Process"));
        l->addWidget(progressLabel);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(bar, 2);
        row->addWidget(CancelWordlistButton);
        row->addStretch(1);
        l->addLayout(row);
        l->addStretch(2);
    }
}
