// The Corpus Info. and Text Info. pages.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"

#include <QPushButton>

using namespace kv::form;

void TForm5::buildCorpusInfoPage()
{
    // ---- Corpus information
    CorpusInfoTab = panel("CorpusInfoTab");
    {
        CorpusInfoTopPanel = topBar("CorpusInfoTopPanel");
        MainCorpusWebsiteLinkButton = button("MainCorpusWebsiteLinkButton", QStringLiteral("Open website..."));
        barLayout(CorpusInfoTopPanel)->addWidget(MainCorpusWebsiteLinkButton);
        barLayout(CorpusInfoTopPanel)->addStretch(1);
        auto *l = pageLayout(CorpusInfoTab, CorpusInfoTopPanel);
        auto *row = new QHBoxLayout;
        CurrentCorpusHTMLStaticText1 = named(new kv::ui::MiniHtmlLabel, "CurrentCorpusHTMLStaticText1");
        l->addWidget(CurrentCorpusHTMLStaticText1);
        AdvSmoothPanel3 = panel("AdvSmoothPanel3");
        CompareCorpusInfoAdvSmoothPanel18 = panel("CompareCorpusInfoAdvSmoothPanel18");
        CurrentCorpusTotalSizeLabel = named(new QLabel, "CurrentCorpusTotalSizeLabel");
        CompareCorpusTotalSizeLabel = named(new QLabel, "CompareCorpusTotalSizeLabel");
        // Placed over the compare panel by the drawing, which shows it with the panel.
        OpenCompareCorpusWebsitelinkButton =
            button("OpenCompareCorpusWebsitelinkButton", QStringLiteral("Open website..."), CorpusInfoTopPanel);
        OpenCompareCorpusWebsitelinkButton->adjustSize();
        OpenCompareCorpusWebsitelinkButton->move(0, (CorpusInfoTopPanel->height() - 28) / 2);
        OpenCompareCorpusWebsitelinkButton->hide();
        const QString hint =
            QStringLiteral("Open the website associated with this corpus (typically an external website)");
        MainCorpusWebsiteLinkButton->setToolTip(hint);
        OpenCompareCorpusWebsitelinkButton->setToolTip(hint);
        QObject::connect(
            MainCorpusWebsiteLinkButton, &QPushButton::clicked, this,
            kv::system::guard("MainCorpusWebsiteLinkButtonClick", [this] { MainCorpusWebsiteLinkButtonClick(); }));
        QObject::connect(OpenCompareCorpusWebsitelinkButton, &QPushButton::clicked, this,
                         kv::system::guard("OpenCompareCorpusWebsitelinkButtonClick",
                                           [this] { OpenCompareCorpusWebsitelinkButtonClick(); }));
        for (auto [w, size] : {std::pair{AdvSmoothPanel3, CurrentCorpusTotalSizeLabel},
                               std::pair{CompareCorpusInfoAdvSmoothPanel18, CompareCorpusTotalSizeLabel}}) {
            auto *pl = new QVBoxLayout(w);
            pl->setContentsMargins(0, 0, 0, 0);
            size->setContentsMargins(8, 4, 8, 4);
            pl->addWidget(size);
            row->addWidget(w, 1);
        }
        CompareCorpusInfoAdvSmoothPanel18->hide();
        l->addLayout(row, 1);
    }
}

void TForm5::buildTextInfoPage()
{
    // ---- Text information
    TextInfoTab = panel("TextInfoTab");
    {
        TextInfoTopPanel = topBar("TextInfoTopPanel");
        ScrollCurrentCardUpButton = button("ScrollCurrentCardUpButton", QStringLiteral("Up"));
        ScrollCurrentCardDownButton = button("ScrollCurrentCardDownButton", QStringLiteral("Down"));
        barLayout(TextInfoTopPanel)->addWidget(ScrollCurrentCardUpButton);
        barLayout(TextInfoTopPanel)->addWidget(ScrollCurrentCardDownButton);
        barLayout(TextInfoTopPanel)->addStretch(1);
        pageLayout(TextInfoTab, TextInfoTopPanel)->addStretch(1);
    }
}
