// The Search page: the corpus bar, the search boxes and the compare corpus, the research tools
// with the DIY corpus, and the search history.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/buttonbar.h"
#include "ui/datagrid.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using namespace kv::form;

namespace {

// A box's message line: one line high even when it holds a single blank, wrapped when
// a message is longer than the box is wide.
QLabel *message(const char *name)
{
    auto *m = named(new QLabel(QStringLiteral(" ")), name);
    m->setWordWrap(true);
    m->setMinimumHeight(m->fontMetrics().height());
    m->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
    return m;
}

QPushButton *cleartext(const char *name)
{
    auto *b = button(name, QStringLiteral("Clear text"));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// "Check other corpora" and "Break down": the term check shows them under a box.
QHBoxLayout *helpers(QPushButton *&other, const char *otherName, QPushButton *&breakdown, const char *breakdownName,
                     const QString &otherHint)
{
    other = button(otherName, QStringLiteral("Check other corpora"), nullptr, otherHint);
    breakdown = button(breakdownName, QStringLiteral("Break down"));
    other->hide();
    breakdown->hide();
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(other);
    row->addWidget(breakdown);
    row->addStretch(1);
    return row;
}

const QString otherHint = QStringLiteral("Check other corpora: Look this phrase up in the other available corpora.");

// An option list of the research tools: a framed column of items with the list's hint.
QFrame *optionlist(const QString &hint)
{
    auto *f = new QFrame;
    f->setFrameShape(QFrame::StyledPanel);
    f->setToolTip(hint);
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(2);
    return f;
}

QVBoxLayout *optionlayout(QFrame *list)
{
    return static_cast<QVBoxLayout *>(list->layout());
}

void optionsection(QFrame *list, const QString &caption)
{
    auto *l = new QLabel(QStringLiteral("<b>%1</b>").arg(caption));
    optionlayout(list)->addWidget(l);
}

} // namespace

void Form5SearchPart::buildSearchPage()
{
    SearchTab = panel("SearchTab");
    {
        auto *l = pageLayout(SearchTab, nullptr);
        LeftSideSearchBoxAdvEdit = named(new kv::ui::AdvEdit, "LeftSideSearchBoxAdvEdit");
        LeftSideSearchBoxAdvEdit->setPlaceholderText(QStringLiteral("Type a word or phrase (side A)"));
        RightSideSearchBoxAdvEdit = named(new kv::ui::AdvEdit, "RightSideSearchBoxAdvEdit");
        RightSideSearchBoxAdvEdit->setPlaceholderText(QStringLiteral("Compare with (side B)"));
        LeftClearTextGlowButton = cleartext("LeftClearTextGlowButton");
        RightClearTextGlowButton = cleartext("RightClearTextGlowButton");
        DBAdvSmoothComboBox1 = named(new QComboBox, "DBAdvSmoothComboBox1");
        DBAdvSmoothComboBox2 = named(new QComboBox, "DBAdvSmoothComboBox2");
        DBAdvSmoothComboBox1->setMinimumWidth(220);
        DBAdvSmoothComboBox2->setMinimumWidth(220);
        DBAdvSmoothComboBox1->setToolTip(QStringLiteral("Corpus Selection: Choose a corpus for your searches"));
        DBAdvSmoothComboBox2->setToolTip(QStringLiteral("Compare Corpus: Choose a corpus for the comparison"));
        LeftSideSearchBoxAdvGlowButton1 = button("LeftSideSearchBoxAdvGlowButton1", QStringLiteral("Search"));
        RightSideSearchBoxAdvGlowButton1 = button("RightSideSearchBoxAdvGlowButton1", QStringLiteral("Compare"));
        GoOnlineAdvGlowButton = button("GoOnlineAdvGlowButton", QStringLiteral("Go online"), nullptr,
                                       QStringLiteral("Opens the Connect Dialog box"));
        ConnectionSettingsAdvGlowButton =
            button("ConnectionSettingsAdvGlowButton", QStringLiteral("Check Connection"), nullptr,
                   QStringLiteral("Check Connection: Open the dialog box to choose to work offline"));
        CorpusInfoAdvGlowButton11 = button("CorpusInfoAdvGlowButton11", QStringLiteral("Corpus Info"));
        ConnectionSettingsAdvGlowButton->hide(); // shown only online
        CorpusInfoAdvGlowButton11->hide();
        SwapButton = button("SwapButton", QStringLiteral("Swap"), nullptr,
                            QStringLiteral("Swap: Swap the left and right search terms"));
        CurrentCorpusNameLabel = named(new QLabel, "CurrentCorpusNameLabel");
        CurrentCorpusLanguageLabel = named(new QLabel, "CurrentCorpusLanguageLabel");
        SearchWordsLeftPanelText = message("SearchWordsLeftPanelText");
        SearchWordsRightPanelText = message("SearchWordsRightPanelText");
        CompareWordsLeftPanelText = message("CompareWordsLeftPanelText");
        CompareWordsRightPanelText = message("CompareWordsRightPanelText");

        // Above every search page: the corpus chosen, and the connection ("Go online" offline,
        // "Check Connection" online).
        auto *corpus = new QFrame;
        corpus->setObjectName(QStringLiteral("SearchCorpusPanel"));
        {
            auto *cl = new QHBoxLayout(corpus);
            cl->setContentsMargins(12, 6, 12, 6);
            cl->setSpacing(8);
            cl->addWidget(CurrentCorpusNameLabel);
            cl->addSpacing(4);
            cl->addWidget(CurrentCorpusLanguageLabel);
            cl->addStretch(1);
            cl->addWidget(SwapButton);
            cl->addWidget(DBAdvSmoothComboBox1);
            cl->addWidget(CorpusInfoAdvGlowButton11);
            cl->addWidget(GoOnlineAdvGlowButton);
            cl->addWidget(ConnectionSettingsAdvGlowButton);
        }
        l->addWidget(corpus);

        SearchWordsorTagsAdvOfficePager1 = named(new kv::ui::Pager, "SearchWordsorTagsAdvOfficePager1");
        l->addWidget(SearchWordsorTagsAdvOfficePager1, 1);

        buildSearchWordsPage();
        buildCompareCorpusPage();
        form().buildHistoryTab();
        buildResearchToolsPage();
        SearchWordsorTagsAdvOfficePager1->addPage(ResearchToolsOfficePage, QStringLiteral("DIY and Research tools"));
        SearchWordsorTagsAdvOfficePager1->addPage(HistoryTab, QStringLiteral("Search History"));
    }
    connectcorpusboxes();
}

void Form5SearchPart::buildSearchWordsPage()
{
    // The two search boxes: side A with "Search", side B with "Compare". Each has its
    // message line above it and its helper buttons below.
    SearchWordsOfficePage = panel("SearchWordsOfficePage");
    {
        auto *pl = new QVBoxLayout(SearchWordsOfficePage);
        pl->setContentsMargins(12, 8, 12, 8);
        auto *g = new QGridLayout;
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(3);
        g->addWidget(SearchWordsLeftPanelText, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Search:")), 1, 0);
        g->addWidget(LeftSideSearchBoxAdvEdit, 1, 1);
        g->addWidget(LeftClearTextGlowButton, 1, 2);
        g->addWidget(LeftSideSearchBoxAdvGlowButton1, 1, 3);
        g->addLayout(helpers(CheckothercorporaLeftbutton, "CheckothercorporaLeftbutton", BreakDownStringButton,
                             "BreakDownStringButton", otherHint),
                     2, 1, 1, 2);
        g->addWidget(SearchWordsRightPanelText, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Compare:")), 4, 0);
        g->addWidget(RightSideSearchBoxAdvEdit, 4, 1);
        g->addWidget(RightClearTextGlowButton, 4, 2);
        g->addWidget(RightSideSearchBoxAdvGlowButton1, 4, 3);
        g->addLayout(helpers(CheckOtherCorporaRightButton, "CheckOtherCorporaRightButton", RightBreakDownStringButton,
                             "RightBreakDownStringButton", otherHint),
                     5, 1, 1, 2);
        g->setColumnStretch(1, 1);
        pl->addLayout(g);
        pl->addWidget(hintLabel(QStringLiteral(
                          "Type a word or phrase in the search box and press Search to see how it is used.")),
                      1);
    }
    SearchWordsorTagsAdvOfficePager1->addPage(SearchWordsOfficePage, QStringLiteral("Words and phrases"));

    auto *breakdown = panel("SentenceBreakdownTab");
    {
        auto *bl = new QVBoxLayout(breakdown);
        bl->addWidget(hintLabel(QStringLiteral("Paste a sentence to see how its words and phrases are used.")));
    }
    SearchWordsorTagsAdvOfficePager1->addPage(breakdown, QStringLiteral("String Break down"));
}

void Form5SearchPart::buildCompareCorpusPage()
{
    // One query searched in the main corpus and in the compare corpus at once.
    SearchCompareCorpusOfficePage = panel("SearchCompareCorpusOfficePage");
    {
        auto *cl = new QVBoxLayout(SearchCompareCorpusOfficePage);
        cl->setContentsMargins(12, 8, 12, 8);
        auto *names = new QHBoxLayout;
        CurrentCompareCorpusNameLabel = named(new QLabel, "CurrentCompareCorpusNameLabel");
        CurrentCompareCorpusLanguageLabel = named(new QLabel, "CurrentCompareCorpusLanguageLabel");
        names->addWidget(CurrentCompareCorpusNameLabel);
        names->addWidget(CurrentCompareCorpusLanguageLabel);
        names->addStretch(1);
        cl->addLayout(names);

        auto *sides = new QHBoxLayout;
        sides->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(3);
        CompareCorpusAdvEdit2 = named(new kv::ui::AdvEdit, "CompareCorpusAdvEdit2");
        CompareCorpusAdvEdit2->setPlaceholderText(QStringLiteral("Search: Enter a word, collocation or phrase."));
        CompareCorpusAdvGlowButton17 = cleartext("CompareCorpusAdvGlowButton17");
        left->addWidget(CompareWordsLeftPanelText);
        auto *boxRow = new QHBoxLayout;
        boxRow->setSpacing(8);
        boxRow->addWidget(CompareCorpusAdvEdit2, 1);
        boxRow->addWidget(CompareCorpusAdvGlowButton17);
        left->addLayout(boxRow);
        left->addLayout(helpers(CompareCorpusCheckOtherAdvGlowButton16, "CompareCorpusCheckOtherAdvGlowButton16",
                                CompareBreakDownStringButton, "CompareBreakDownStringButton", otherHint));
        left->addStretch(1);
        sides->addLayout(left, 1);

        // The compare corpus and "Compare"; the page change brings the corpus box back here.
        auto *right = panel("CompareCorpusRightAdvSmoothPanel1");
        auto *rl = new QVBoxLayout(right);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(3);
        rl->addWidget(CompareWordsRightPanelText);
        rl->addWidget(DBAdvSmoothComboBox2);
        auto *go = panel("AdvSmoothPanel75");
        auto *gl = new QHBoxLayout(go);
        gl->setContentsMargins(0, 3, 0, 0);
        CompareCorpusAdvGlowButton16 =
            button("CompareCorpusAdvGlowButton16", QStringLiteral("Compare"), nullptr,
                   QStringLiteral("Compare: Look up the word(s) in both corpora and get the results"));
        gl->addWidget(CompareCorpusAdvGlowButton16);
        gl->addStretch(1);
        rl->addWidget(go);
        rl->addStretch(1);
        sides->addWidget(right);
        cl->addLayout(sides);

        CurrentCompareCorpusHTMLStaticText1 = named(new kv::ui::MiniHtmlLabel, "CurrentCompareCorpusHTMLStaticText1");
        cl->addWidget(CurrentCompareCorpusHTMLStaticText1);
        cl->addStretch(1);
    }
    SearchWordsorTagsAdvOfficePager1->addPage(SearchCompareCorpusOfficePage,
                                              QStringLiteral("Compare with another corpus"));
}

void Form5SearchPart::buildResearchToolsPage()
{
    ResearchToolsOfficePage = panel("ResearchToolsOfficePage");
    {
        auto *rl = pageLayout(ResearchToolsOfficePage, nullptr);
        ResearchToolsAdvOfficePager1 = named(new kv::ui::Pager, "ResearchToolsAdvOfficePager1");
        rl->addWidget(ResearchToolsAdvOfficePager1);

        auto *multi = panel("MultipleSearchesAdvOfficePager13");
        MultipleSearchesAdvOfficePager13 = multi;
        {
            auto *ml = new QVBoxLayout(multi);
            // The five boxes, node first, and the exclusions.
            auto *boxes = new QGridLayout;
            boxes->setHorizontalSpacing(8);
            boxes->setVerticalSpacing(3);
            const std::pair<kv::ui::AdvEdit **, const char *> edits[] = {
                {&MultiSearchAdvEdit1, "MultiSearchAdvEdit1"}, {&MultiSearchAdvEdit2, "MultiSearchAdvEdit2"},
                {&MultiSearchAdvEdit3, "MultiSearchAdvEdit3"}, {&MultiSearchAdvEdit4, "MultiSearchAdvEdit4"},
                {&MultisearchAdvEdit5, "MultisearchAdvEdit5"}, {&MultiSearchAdvEdit6, "MultiSearchAdvEdit6"},
            };
            const char *labels[] = {"Node word(s):", "Co-text 1:", "Co-text 2:",
                                    "Co-text 3:",    "Co-text 4:", "Exclude sentences containing:"};
            const char *labelNames[] = {"MultiSearchBox1Label", "MultiSearchBox2Label", "MultiSearchBox3Label",
                                        "MultiSearchBox4Label", "MultiSearchBox5Label", "Label10"};
            for (int i = 0; i < 6; ++i) {
                auto *label = named(new QLabel(QString::fromLatin1(labels[i])), labelNames[i]);
                if (i == 0) {
                    QFont bold = label->font();
                    bold.setBold(true);
                    label->setFont(bold);
                }
                *edits[i].first = named(new kv::ui::AdvEdit, edits[i].second);
                boxes->addWidget(label, i, 0);
                boxes->addWidget(*edits[i].first, i, 1);
            }
            boxes->setColumnStretch(1, 1);
            ml->addLayout(boxes);
            // The node box, the options, the filter and the four requests.
            auto *node = new QHBoxLayout;
            MultiSearchNodeSelectorAdvTrackBar1 =
                named(new QSlider(Qt::Horizontal), "MultiSearchNodeSelectorAdvTrackBar1");
            MultiSearchNodeSelectorAdvTrackBar1->setRange(1, 5);
            MultiSearchNodeSelectorAdvTrackBar1->setPageStep(1);
            MultiSearchNodeSelectorAdvTrackBar1->setValue(1);
            OptimizeNodeAdvGlowButton = button("OptimizeNodeAdvGlowButton", QStringLiteral("Optimize Node"));
            OptimizeNodeAdvGlowButton->setEnabled(false);
            node->addWidget(new QLabel(QStringLiteral("Select node:")));
            node->addWidget(MultiSearchNodeSelectorAdvTrackBar1, 1);
            node->addWidget(OptimizeNodeAdvGlowButton);
            ml->addLayout(node);
            auto *options = new QHBoxLayout;
            MulitpleSearchesUseWildcardsCheckItem9 =
                named(new QCheckBox(QStringLiteral("Use  *  wildcards")), "MulitpleSearchesUseWildcardsCheckItem9");
            MulitpleSearchesUseWildcardsCheckItem9->setChecked(true);
            MulitpleSearchesUseWildcardsCheckItem9->setToolTip(
                QStringLiteral("Use * wildcards: If this box is ticked, * will represent zero or more letters"));
            includewordfamiliescheckitem11 =
                named(new QCheckBox(QStringLiteral("Include word families")), "includewordfamiliescheckitem11");
            includewordfamiliescheckitem11->setToolTip(
                QStringLiteral("Include word families: If this box is ticked the results will include other "
                               "wordforms for each of the search terms."));
            MultiSearchCheckItem8 = named(new QCheckBox(QStringLiteral("Ordered list")), "MultiSearchCheckItem8");
            MultiSearchCheckItem8->setChecked(true);
            MultipleSearchNoGapsCheckBox1 =
                named(new QCheckBox(QStringLiteral("No gaps")), "MultipleSearchNoGapsCheckBox1");
            for (QCheckBox *c : {MulitpleSearchesUseWildcardsCheckItem9, includewordfamiliescheckitem11,
                                 MultiSearchCheckItem8, MultipleSearchNoGapsCheckBox1})
                options->addWidget(c);
            options->addStretch(1);
            ml->addLayout(options);
            auto *filters = new QHBoxLayout;
            MultiSearchNofiltersRadioItem13 =
                named(new QRadioButton(QStringLiteral("No filters")), "MultiSearchNofiltersRadioItem13");
            MultiSearchNofiltersRadioItem13->setChecked(true);
            MultiSearchSingleCatfilterRadioItem14 =
                named(new QRadioButton(QStringLiteral("Single category:")), "MultiSearchSingleCatfilterRadioItem14");
            MultiSearchCatsDBAdvSmoothComboBox3 = named(new QComboBox, "MultiSearchCatsDBAdvSmoothComboBox3");
            MultiSearchAdvancedfiltersRadioItem15 =
                named(new QRadioButton(QStringLiteral("Advanced filter")), "MultiSearchAdvancedfiltersRadioItem15");
            filters->addWidget(MultiSearchNofiltersRadioItem13);
            filters->addWidget(MultiSearchSingleCatfilterRadioItem14);
            filters->addWidget(MultiSearchCatsDBAdvSmoothComboBox3, 1);
            filters->addWidget(MultiSearchAdvancedfiltersRadioItem15);
            ml->addLayout(filters);
            auto *row = new QHBoxLayout;
            MultiSearchAdvGlowButtonLeft =
                button("MultiSearchAdvGlowButtonLeft", QStringLiteral("Cards && Lines (Left Side A)"));
            MultiSearchAdvGlowButton3 =
                button("MultiSearchAdvGlowButton3", QStringLiteral("Cards && Lines (Right Side B)"));
            MultiSearchFreqAdvGlowButton3 = button("MultiSearchFreqAdvGlowButton3", QStringLiteral("Frequencies"));
            MultiSearchPlotsAdvGlowButton27 = button("MultiSearchPlotsAdvGlowButton27", QStringLiteral("Plots"));
            for (QPushButton *b : {MultiSearchAdvGlowButtonLeft, MultiSearchAdvGlowButton3,
                                   MultiSearchFreqAdvGlowButton3, MultiSearchPlotsAdvGlowButton27})
                row->addWidget(b);
            row->addStretch(1);
            ml->addLayout(row);
            SomewordsnotmatchingwarningLabel31 =
                named(new QLabel(QStringLiteral("At least one word must exist in the corpus.")),
                      "SomewordsnotmatchingwarningLabel31");
            SomewordsnotmatchingwarningLabel31->setWordWrap(true);
            SomewordsnotmatchingwarningLabel31->hide();
            ml->addWidget(SomewordsnotmatchingwarningLabel31);
            MultiSearchPrimingsFilterAdvSmoothListBox1 =
                named(new kv::ui::SmoothListBox, "MultiSearchPrimingsFilterAdvSmoothListBox1");
            ml->addWidget(MultiSearchPrimingsFilterAdvSmoothListBox1, 1);
        }
        ResearchToolsAdvOfficePager1->addPage(multi, QStringLiteral("Multiple Searches"));

        auto *lists = panel("WordListsAdvOfficePage");
        {
            auto *wl = new QVBoxLayout(lists);
            HTMLabel2 = named(new kv::ui::MiniHtmlLabel, "HTMLabel2");
            wl->addWidget(HTMLabel2);
            auto *row = new QHBoxLayout;
            WordListCategoriesCheckItem8 =
                named(new QCheckBox(QStringLiteral("Category Filter:")), "WordListCategoriesCheckItem8");
            WordlistCategoriesDBAdvSmoothComboBox3 = named(new QComboBox, "WordlistCategoriesDBAdvSmoothComboBox3");
            row->addWidget(WordListCategoriesCheckItem8);
            row->addWidget(WordlistCategoriesDBAdvSmoothComboBox3, 1);
            wl->addLayout(row);
            // The corpus word list's settings: changed only through the home-network port.
            auto *corpuslist = new QHBoxLayout;
            CheckItem12 = named(new QCheckBox(QStringLiteral("Limit number of results")), "CheckItem12");
            CheckItem12->setChecked(true);
            WordlistLimitAdvSmoothTrackBar = named(new QSlider(Qt::Horizontal), "WordlistLimitAdvSmoothTrackBar");
            WordlistLimitAdvSmoothTrackBar->setRange(2000, 5000);
            WordlistLimitAdvSmoothTrackBar->setValue(2000);
            WordlistLimitAdvSmoothTrackBar->setEnabled(false);
            CheckItem13 = named(new QCheckBox(QStringLiteral("Minimum frequency")), "CheckItem13");
            CheckItem13->setChecked(true);
            SpinEdit1 = named(new QSpinBox, "SpinEdit1");
            SpinEdit1->setRange(1, 1000);
            SpinEdit1->setValue(2);
            SpinEdit1->setEnabled(false);
            SpinEdit1->setMinimumSize(72, 26); // room for the edit field inside the frame
            corpuslist->addWidget(CheckItem12);
            corpuslist->addWidget(WordlistLimitAdvSmoothTrackBar, 1);
            corpuslist->addWidget(CheckItem13);
            corpuslist->addWidget(SpinEdit1);
            wl->addLayout(corpuslist);
            auto *buttons = new QHBoxLayout;
            WordListConclinesAdvGlowButtonLeft =
                button("WordListConclinesAdvGlowButtonLeft", QStringLiteral("Cards && Lines (Left Side A)"));
            WordListConclinesAdvGlowButton4 =
                button("WordListConclinesAdvGlowButton4", QStringLiteral("Cards && Lines (Right Side B)"));
            WordlistPlotsAdvGlowButton27 = button("WordlistPlotsAdvGlowButton27", QStringLiteral("Plots"));
            CopyWordlistforDIYSearchAdvGlowButton33 =
                button("CopyWordlistforDIYSearchAdvGlowButton33", QStringLiteral("Copy Wordlist for DIY Search"));
            for (QPushButton *b : {WordListConclinesAdvGlowButtonLeft, WordListConclinesAdvGlowButton4,
                                   WordlistPlotsAdvGlowButton27, CopyWordlistforDIYSearchAdvGlowButton33})
                buttons->addWidget(b);
            buttons->addStretch(1);
            wl->addLayout(buttons);
            wl->addStretch(1);
        }
        ResearchToolsAdvOfficePager1->addPage(lists, QStringLiteral("Word Lists"));

        auto *keywords = panel("KeyWordToolsAdvOfficePage2");
        KeyWordToolsAdvOfficePage2 = keywords;
        {
            auto *kl = new QVBoxLayout(keywords);
            KeyWordToolsAdvOfficePager = named(new kv::ui::Pager, "KeyWordToolsAdvOfficePager");
            auto *clusters = panel("ClustersAdvOfficePage");
            {
                auto *cl = new QVBoxLayout(clusters);
                AdvPolyList10 = named(new kv::ui::ButtonBar, "AdvPolyList10");
                AdvPolyList11 = named(new kv::ui::ButtonBar, "AdvPolyList11");
                ClustersCategoryFilterDBAdvSmoothComboBox3 =
                    named(new QComboBox, "ClustersCategoryFilterDBAdvSmoothComboBox3");
                RefCorpusClusterMatchSingleCategoryCheckItem9 =
                    named(new QCheckBox(QStringLiteral("Match a single category of the reference corpus")),
                          "RefCorpusClusterMatchSingleCategoryCheckItem9");
                auto *lengths = optionlist(
                    QStringLiteral("Cluster Length: Select the number of words each cluster should contain."));
                optionsection(lengths, QStringLiteral("Cluster Length"));
                auto *lengthrow = new QHBoxLayout;
                QCheckBox **items[] = {&CheckItem1, &CheckItem2, &CheckItem3, &CheckItem4, &CheckItem5, &CheckItem6};
                for (int i = 0; i < 6; ++i) {
                    *items[i] = named(new QCheckBox(QStringLiteral("%1 Words").arg(i + 3)),
                                      qPrintable(QStringLiteral("CheckItem%1").arg(i + 1)));
                    (*items[i])->setChecked(i >= 2);
                    lengthrow->addWidget(*items[i]);
                }
                lengthrow->addStretch(1);
                optionlayout(lengths)->addLayout(lengthrow);
                optionlayout(lengths)->addWidget(AdvPolyList10);
                cl->addWidget(lengths);
                auto *settings = optionlist(
                    QStringLiteral("Cluster Settings: These settings determine whether results are merged for "
                                   "different categories and limit the total number of results to be displayed."));
                ClusterCountAdvSmoothTrackBar1 = named(new QSlider(Qt::Horizontal), "ClusterCountAdvSmoothTrackBar1");
                ClusterCountAdvSmoothTrackBar1->setRange(500, 1000);
                ClusterCountAdvSmoothTrackBar1->setSingleStep(100);
                ClusterCountAdvSmoothTrackBar1->setPageStep(100);
                ClusterCountAdvSmoothTrackBar1->setValue(500);
                optionsection(settings, QStringLiteral("Settings"));
                RadioItem7 = named(new QRadioButton(QStringLiteral("Keep Categories Separate")), "RadioItem7");
                RadioItem8 = named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by category count)")),
                                   "RadioItem8");
                RadioItem16 = named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by frequency)")),
                                    "RadioItem16");
                RadioItem12 = named(new QRadioButton(QStringLiteral("Single Category")), "RadioItem12");
                RadioItem7->setChecked(true);
                for (QRadioButton *r : {RadioItem7, RadioItem8, RadioItem16, RadioItem12})
                    optionlayout(settings)->addWidget(r);
                auto *categoryrow = new QHBoxLayout;
                TextItem2 = named(new QLabel(QStringLiteral("Category:")), "TextItem2");
                TextItem2->setEnabled(false);
                categoryrow->addSpacing(20);
                categoryrow->addWidget(TextItem2);
                categoryrow->addWidget(ClustersCategoryFilterDBAdvSmoothComboBox3, 1);
                optionlayout(settings)->addLayout(categoryrow);
                auto *countrow = new QHBoxLayout;
                countrow->addWidget(new QLabel(QStringLiteral("Maximum number of results")));
                countrow->addWidget(ClusterCountAdvSmoothTrackBar1, 1);
                optionlayout(settings)->addLayout(countrow);
                optionlayout(settings)->addWidget(AdvPolyList11);
                cl->addWidget(settings);
                cl->addWidget(RefCorpusClusterMatchSingleCategoryCheckItem9);
                cl->addStretch(1);
            }
            auto *labelKeywords = panel("LabelKeyWordsAdvOfficePager11");
            LabelKeyWordsAdvOfficePager11 = labelKeywords;
            {
                auto *ll = new QVBoxLayout(labelKeywords);
                // The label search box.
                AdvEdit1 = named(new kv::ui::AdvEdit, "AdvEdit1");
                ll->addWidget(AdvEdit1);
                AdvPolyList12 = named(new kv::ui::ButtonBar, "AdvPolyList12");
                auto *settings = optionlist(
                    QStringLiteral("Label Keywords Settings: These settings determine whether to include both words "
                                   "and collocations, whether to include items containing punctuation and how many "
                                   "results to return."));
                KeyWordsAdvSmoothTrackBar1 = named(new QSlider(Qt::Horizontal), "KeyWordsAdvSmoothTrackBar1");
                KeyWordsAdvSmoothTrackBar1->setRange(200, 1000);
                KeyWordsAdvSmoothTrackBar1->setSingleStep(200);
                KeyWordsAdvSmoothTrackBar1->setPageStep(200);
                KeyWordsAdvSmoothTrackBar1->setValue(200);
                optionsection(settings, QStringLiteral("Settings"));
                RadioItem9 = named(new QRadioButton(QStringLiteral("Words Only")), "RadioItem9");
                RadioItem10 = named(new QRadioButton(QStringLiteral("Collocations Only")), "RadioItem10");
                RadioItem11 = named(new QRadioButton(QStringLiteral("Words and Collocations")), "RadioItem11");
                RadioItem9->setChecked(true);
                for (QRadioButton *r : {RadioItem9, RadioItem10, RadioItem11})
                    optionlayout(settings)->addWidget(r);
                auto *countrow = new QHBoxLayout;
                countrow->addWidget(new QLabel(QStringLiteral("Maximum number of results")));
                countrow->addWidget(KeyWordsAdvSmoothTrackBar1, 1);
                optionlayout(settings)->addLayout(countrow);
                CheckItem7 = named(new QCheckBox(QStringLiteral("Exclude punctuation")), "CheckItem7");
                CheckItem7->setChecked(true);
                optionlayout(settings)->addWidget(CheckItem7);
                optionlayout(settings)->addWidget(AdvPolyList12);
                ll->addWidget(settings);
                ll->addStretch(1);
            }
            auto *featureKeywords = panel("FeatureKeywordsAdvOfficePage");
            {
                auto *fl = new QVBoxLayout(featureKeywords);
                PrimingFeatureKeywordAdvSmoothListBox1 =
                    named(new kv::ui::SmoothListBox, "PrimingFeatureKeywordAdvSmoothListBox1");
                fl->addWidget(PrimingFeatureKeywordAdvSmoothListBox1);
                form().buildnormsbutton(fl);
            }
            KeyWordToolsAdvOfficePager->addPage(clusters, QStringLiteral("Clusters"));
            KeyWordToolsAdvOfficePager->addPage(labelKeywords, QStringLiteral("Label Keywords"));
            KeyWordToolsAdvOfficePager->addPage(featureKeywords, QStringLiteral("Feature Keywords"));
            kl->addWidget(KeyWordToolsAdvOfficePager);
        }
        ResearchToolsAdvOfficePager1->addPage(keywords, QStringLiteral("Keywords"));

        ResearchToolsAdvOfficePager1->addPage(form().buildDIYCorpusPage(), QStringLiteral("DIY Corpus"));

        auto *corpus = panel("CorpusToolsAdvOfficePage");
        {
            auto *tl = new QVBoxLayout(corpus);
            auto *textlist = named(new kv::ui::DataGrid, "CorpusTextListDBAdvGrid");
            CorpusTextListDBAdvGrid = textlist;
            textlist->verticalHeader()->setVisible(false);
            textlist->setSelectionBehavior(QAbstractItemView::SelectRows);
            textlist->setSelectionMode(QAbstractItemView::SingleSelection);
            textlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
            textlist->setAlternatingRowColors(true);
            textlist->setColumns({
                {QStringLiteral("cb_category"), QStringLiteral("cb_category"), QStringLiteral("Category"),
                 Qt::AlignLeft, 120},
                {QStringLiteral("cb_citation"), QStringLiteral("cb_citation"), QStringLiteral("Text"), Qt::AlignLeft,
                 400},
                {QStringLiteral("cb_text_url"), QStringLiteral("cb_text_url"), QStringLiteral("Website"), Qt::AlignLeft,
                 200},
            });
            CorpusTextListModel = new kv::dataset::DataSetModel(this);
            textlist->setSourceModel(CorpusTextListModel);
            tl->addWidget(textlist, 1);
            auto *cl = new QHBoxLayout;
            tl->addLayout(cl);
            GetCorpusTextListAdvGlowButton = button("GetCorpusTextListAdvGlowButton", QStringLiteral("Get Text List"));
            OpenTextURLButton = button("OpenTextURLButton", QStringLiteral("Open website..."));
            QObject::connect(OpenTextURLButton, &QPushButton::clicked, this,
                             kv::system::guard("OpenTextURLButtonClick", [this] { OpenTextURLButtonClick(); }));
            ShowTextDetailsButton = button("ShowTextDetailsButton", QStringLiteral("Show details"));
            GetCorpusStatisticsAdvGlowButton43 =
                button("GetCorpusStatisticsAdvGlowButton43", QStringLiteral("Corpus Statistics"));
            cl->addWidget(GetCorpusStatisticsAdvGlowButton43);
            cl->addWidget(GetCorpusTextListAdvGlowButton);
            cl->addWidget(OpenTextURLButton);
            cl->addWidget(ShowTextDetailsButton);
            cl->addStretch(1);
        }
        ResearchToolsAdvOfficePager1->addPage(corpus, QStringLiteral("Corpus Texts"));

        MetaDataFiltersAdvOfficePage1 = panel("MetaDataFiltersAdvOfficePage1");
        {
            // The label filters of the multiple search, one section per kind of label.
            auto *fl = new QVBoxLayout(MetaDataFiltersAdvOfficePage1);
            MultiSearchMetadataFilterAdvSmoothListBox1 =
                named(new kv::ui::SmoothListBox, "MultiSearchMetadataFilterAdvSmoothListBox1");
            const char *kinds[] = {"Category",           "Text",         "Section", "Producer (text)",
                                   "Producer (section)", "Neighbourhood"};
            for (int id = 0; id < 6; ++id)
                MultiSearchMetadataFilterAdvSmoothListBox1->addCategory(id, QString::fromLatin1(kinds[id]));
            fl->addWidget(new QLabel(QStringLiteral("Label Filters")));
            fl->addWidget(MultiSearchMetadataFilterAdvSmoothListBox1, 1);
        }
        ResearchToolsAdvOfficePager1->addPage(MetaDataFiltersAdvOfficePage1, QStringLiteral("Filters"));

        auto *llcalc = panel("DIYLLCalcAdvOfficePage");
        DIYLLCalcAdvOfficePage = llcalc;
        form().buildllcalcpage(llcalc);
        ResearchToolsAdvOfficePager1->addPage(llcalc, QStringLiteral("LL Calculator"));
    }
}
