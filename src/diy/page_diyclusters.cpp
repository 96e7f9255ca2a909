// The "Clusters" page of the DIY text tools: the cluster lengths with their presets, the minimum
// frequency, how categories are counted, the online corpus's category for the matching, and the
// two buttons.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"
#include "ui/buttonbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

using namespace kv::form;

// Builds the page into DIYClustersAdvOfficePage but does not add it to the pager:
// buildDIYCorpusPage does that later, so this has to run before its addPage call for "Clusters".
// The length bar, the category check box and the category list are connected at the end, after
// their start state is set, so building the page triggers none of those handlers.
void Form5DIYPart::buildDIYClustersPage()
{
    DIYClustersAdvOfficePage = panel("DIYClustersAdvOfficePage");
    auto *page = new QHBoxLayout(DIYClustersAdvOfficePage);
    auto *column = new QVBoxLayout;

    auto *lengths = new QVBoxLayout;
    auto *items = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        // A reference to the array slot, so the assignment below fills the member itself. The slot
        // is the length less 3, while the object name counts from 1: i = 0 gives "3 Words" in
        // DIYClustersCheckItem1, and i = 5 gives "8 Words" in DIYClustersCheckItem6.
        QCheckBox *&item = DIYClustersCheckItems[std::size_t(i)];
        item = named(new QCheckBox(QStringLiteral("%1 Words").arg(i + 3)),
                     qPrintable(QStringLiteral("DIYClustersCheckItem%1").arg(i + 1)));
        // Lengths 5 to 8 start checked, 3 and 4 unchecked.
        item->setChecked(i >= 2);
        items->addWidget(item);
    }
    items->addStretch(1);
    lengths->addLayout(items);
    auto *presets = new QHBoxLayout;
    presets->addWidget(named(new QLabel(QStringLiteral("Cluster length:")), "DIYClusterLengthLabel"));
    AdvPolyList22 = named(new kv::ui::ButtonBar, "AdvPolyList22");
    presets->addWidget(AdvPolyList22);
    presets->addStretch(1);
    lengths->addLayout(presets);
    auto *lengthbox = new QGroupBox(QStringLiteral("Cluster Length"));
    lengthbox->setLayout(lengths);
    column->addWidget(lengthbox);

    auto *settings = new QVBoxLayout;
    auto *minimum = new QHBoxLayout;
    DIYClustersSpinEdit = named(new QSpinBox, "DIYClustersSpinEdit");
    // The range comes before the value because a spin box clamps what it is given. Typed numbers
    // are held to 2 to 1000 as well, so a reader of this box gets no 0 or 1.
    DIYClustersSpinEdit->setRange(2, 1000);
    DIYClustersSpinEdit->setValue(5);
    minimum->addWidget(new QLabel(QStringLiteral("Minimum frequency:")));
    minimum->addWidget(DIYClustersSpinEdit);
    minimum->addStretch(1);
    settings->addLayout(minimum);
    DIYClustersRadioItem25 =
        named(new QRadioButton(QStringLiteral("Keep Categories Separate")), "DIYClustersRadioItem25");
    DIYClustersRadioItem26 = named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by category count)")),
                                   "DIYClustersRadioItem26");
    DIYClustersRadioItem27 = named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by frequency)")),
                                   "DIYClustersRadioItem27");
    // Radio buttons exclude one another among siblings. The setLayout call below makes these three
    // children of settingsbox, which keeps them apart from radio buttons in other boxes. One of
    // them has to start checked, or the page would open with no choice made.
    DIYClustersRadioItem25->setChecked(true);
    for (QRadioButton *r : {DIYClustersRadioItem25, DIYClustersRadioItem26, DIYClustersRadioItem27})
        settings->addWidget(r);
    auto *settingsbox = new QGroupBox(QStringLiteral("Settings"));
    settingsbox->setLayout(settings);
    column->addWidget(settingsbox);

    // The matching: one category of the online corpus, or all of it.
    auto *online = new QVBoxLayout;
    RefCorpusClusterMatchSingleCategoryCheckItem9 =
        named(new QCheckBox(QStringLiteral("Online Reference Corpus Category:")),
              "RefCorpusClusterMatchSingleCategoryCheckItem9");
    RefCorpusCategoriesDBAdvSmoothComboBox3 = named(new QComboBox, "RefCorpusCategoriesDBAdvSmoothComboBox3");
    RefCorpusCategoriesDBAdvSmoothComboBox3->setMinimumWidth(220);
    // Matches the unchecked box beside it. That box is not toggled while the page is built, so no
    // handler would set this state.
    RefCorpusCategoriesDBAdvSmoothComboBox3->setEnabled(false);
    auto *category = new QHBoxLayout;
    category->addWidget(RefCorpusClusterMatchSingleCategoryCheckItem9);
    category->addWidget(RefCorpusCategoriesDBAdvSmoothComboBox3, 1);
    online->addLayout(category);
    auto *onlinebox = new QGroupBox(QStringLiteral("Online Corpus"));
    onlinebox->setLayout(online);
    column->addWidget(onlinebox);

    DIYAllClustersAdvGlowButton = button("DIYAllClustersAdvGlowButton", QStringLiteral("Get Clusters"), nullptr,
                                         QStringLiteral("Find the clusters of the DIY corpus"));
    DIYTextClustersMatchOnlineAdvGlowButton43 = button(
        "DIYTextClustersMatchOnlineAdvGlowButton43", QStringLiteral("Match Clusters with Online Corpus"), nullptr,
        QStringLiteral("Find the clusters of the DIY corpus and their frequencies in the online corpus"));
    auto *buttons = new QHBoxLayout;
    // Both buttons lead to one handler, which is told them apart by the pointer passed to it. The
    // lambda copies b, as the loop variable is gone by the time of a click.
    for (QPushButton *b : {DIYAllClustersAdvGlowButton, DIYTextClustersMatchOnlineAdvGlowButton43}) {
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, kv::system::guard("DIYAllClustersAdvGlowButtonClick", [this, b] {
                    DIYAllClustersAdvGlowButtonClick(b);
                }));
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    page->addLayout(column);
    page->addStretch(1);

    connect(AdvPolyList22, &kv::ui::ButtonBar::elementClicked, this,
            kv::system::guard("DIYClusterButtonBarItem1ElementClick",
                              [this](int i) { DIYClusterButtonBarItem1ElementClick(i); }));
    connect(RefCorpusClusterMatchSingleCategoryCheckItem9, &QCheckBox::toggled, this,
            kv::system::guard("RefCorpusClusterMatchSingleCategoryCheckItem9ItemCheckChanged",
                              [this](bool on) { RefCorpusClusterMatchSingleCategoryCheckItem9ItemCheckChanged(on); }));
    // This signal also comes when code changes the index, for instance when the first item goes
    // into an empty list and the index moves from -1 to 0. Code that fills the list therefore
    // reaches categoryboxchosen too, unless it blocks the signals.
    connect(RefCorpusCategoriesDBAdvSmoothComboBox3, &QComboBox::currentIndexChanged, this,
            kv::system::guard("RefCorpusCategoriesDBAdvSmoothComboBox3Change",
                              [this] { categoryboxchosen(RefCorpusCategoriesDBAdvSmoothComboBox3); }));
}
