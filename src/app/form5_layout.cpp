// The main window's controls and their arrangement: what the form designer holds. Each page
// has a builder of its own in the folder of the subsystem that owns it.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"
#include "ui/dock.h"
#include "ui/htmlpopup.h"
#include "ui/pager.h"

#include <QToolButton>

using namespace kv::form;

void TForm5::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainClientPanel"));
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    setCentralWidget(central);

    MainOfficePager = named(new kv::ui::Pager(central), "MainOfficePager");
    root->addWidget(MainOfficePager, 1);
    // The web site and its news alert, beside the tabs on every page; its picture comes with
    // the icon form (domainformsetup).
    AdvGlowButton10 = button("AdvGlowButton10", QString(), nullptr, QStringLiteral("Visit the Kovaren web site"));
    AdvGlowButton10->setFixedSize(50, 50);
    AdvGlowButton10->setIconSize(QSize(32, 32));
    // "More information" stands left of it; both keep the right end of the tab row.
    AdvGlowButton1 =
        button("AdvGlowButton1", QString(), nullptr,
               QStringLiteral("More information: Click to show more information about the current screen"));
    AdvGlowButton1->setFixedSize(50, 50);
    AdvGlowButton1->setIconSize(QSize(32, 32));
    MainOfficePager->setCornerWidget(AdvGlowButton1);
    MainOfficePager->setCornerWidget(AdvGlowButton10);
    HTMLPopup1 = named(new kv::ui::HtmlPopup(this), "HTMLPopup1");
    HTMLPopup1->setFixedWidth(656); // (984 div 3) x 2 until the window lays itself out
    connect(AdvGlowButton1, &QPushButton::clicked, this,
            kv::system::guard("AdvGlowButton1Click", [this] { AdvGlowButton1Click(); }));
    connect(HTMLPopup1, &kv::ui::HtmlPopup::anchorClicked, this,
            kv::system::guard("HTMLPopup1AnchorClick", [this](const QString &a) { HTMLPopup1AnchorClick(a); }));

    AdvSmoothDock1 = named(new kv::ui::Dock(central), "AdvSmoothDock1");
    root->addWidget(AdvSmoothDock1);

    // Shared font panel: moves onto the top bar of whichever page is shown.
    FontControlPanel = panel("FontControlPanel");
    {
        auto *l = new QHBoxLayout(FontControlPanel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        increaseFontSizeButton = named(new QToolButton, "increaseFontSizeButton");
        increaseFontSizeButton->setText(QStringLiteral("A+"));
        increaseFontSizeButton->setToolTip(QStringLiteral("Larger text"));
        DecreaseFontSizeButton = named(new QToolButton, "DecreaseFontSizeButton");
        DecreaseFontSizeButton->setText(QStringLiteral("A-"));
        DecreaseFontSizeButton->setToolTip(QStringLiteral("Smaller text"));
        FontDialogButton = named(new QToolButton, "FontDialogButton");
        FontDialogButton->setText(QStringLiteral("Font..."));
        l->addWidget(increaseFontSizeButton);
        l->addWidget(DecreaseFontSizeButton);
        l->addWidget(FontDialogButton);
    }

    buildSearchPage();
    buildLinesPage();
    buildFrequenciesPage();
    buildGraphsPage();
    buildCollocationsPage();
    buildLabelsPage();
    buildAssociatesPage();
    buildCorpusInfoPage();
    buildWaitPage();
    buildOptionsTab();
    buildTextInfoPage();
    buildProgressPage();
    setupsidecontrols(); // the side buttons sit on the pages above

    const std::pair<QWidget *, const char *> pages[] = {
        {SearchTab, "Search"},
        {KWICTab, "Lines"},
        {FrequenciesTab, "Frequencies"},
        {GraphsTab, "Graphs"},
        {CollocationsTab, "Collocations"},
        {TagsTab, "Labels"},
        {AssociatesTab, "Associates"},
        {CorpusInfoTab, "Corpus Info."},
        {PleaseWaitTab, "Wait..."},
        {OptionsTab, "Options"},
        {TextInfoTab, "Text Info."},
        {ProgressTabAdvOfficePage, "Progress"},
    };
    for (const auto &[page, caption] : pages)
        MainOfficePager->addPage(page, QString::fromLatin1(caption));
    setupresultgrids(); // the grids' handlers, once every result grid is in the window
}
