// The main window's controls and their arrangement: what the form designer holds.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/datasetmodel.h"
#include "ui/advedit.h"
#include "ui/buttonbar.h"
#include "ui/datagrid.h"
#include "ui/dock.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/smoothlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "formparts.h"

using namespace kv::form;

namespace {


// A side's header over its results: the corpus and the search, written when results are shown.
kv::ui::MiniHtmlLabel *sideHeader(const char *name)
{
    auto *h = named(new kv::ui::MiniHtmlLabel, name);
    h->setMinimumHeight(32);
    h->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return h;
}

// One side of a results page: its header, its view and the grid that stands in for the view in
// the table view (hidden at start).
QWidget *resultSide(const char *name, kv::ui::MiniHtmlLabel *&header, const char *headerName, QWidget *view,
                    QTableWidget *&grid, const char *gridName)
{
    QWidget *side = panel(name);
    auto *l = new QVBoxLayout(side);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    header = sideHeader(headerName);
    l->addWidget(header);
    l->addWidget(view, 1);
    grid = stringGrid(gridName);
    grid->hide();
    l->addWidget(grid, 1);
    return side;
}

} // namespace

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
    MainOfficePager->setCornerWidget(AdvGlowButton10);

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

    // ---- Search
    SearchTab = panel("SearchTab");
    {
        // A box's message line: one line high even when it holds a single blank, wrapped when
        // a message is longer than the box is wide.
        auto message = [](const char *name) {
            auto *m = named(new QLabel(QStringLiteral(" ")), name);
            m->setWordWrap(true);
            m->setMinimumHeight(m->fontMetrics().height());
            m->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
            return m;
        };
        auto cleartext = [](const char *name) {
            auto *b = button(name, QStringLiteral("Clear text"));
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            return b;
        };
        // "Check other corpora" and "Break down": the term check shows them under a box.
        auto helpers = [](QPushButton *&other, const char *otherName, QPushButton *&breakdown,
                          const char *breakdownName, const QString &otherHint) {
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
        };
        const QString otherHint
            = QStringLiteral("Check other corpora: Look this phrase up in the other available corpora.");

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
        LeftSideSearchBoxAdvGlowButton1 = button("LeftSideSearchBoxAdvGlowButton1", QStringLiteral("Search"));
        RightSideSearchBoxAdvGlowButton1 = button("RightSideSearchBoxAdvGlowButton1", QStringLiteral("Compare"));
        GoOnlineAdvGlowButton = button("GoOnlineAdvGlowButton", QStringLiteral("Go online"), nullptr,
                                       QStringLiteral("Opens the Connect Dialog box"));
        ConnectionSettingsAdvGlowButton
            = button("ConnectionSettingsAdvGlowButton", QStringLiteral("Check Connection"), nullptr,
                     QStringLiteral("Check Connection: Open the dialog box to choose to work offline"));
        CorpusInfoAdvGlowButton11 = button("CorpusInfoAdvGlowButton11", QStringLiteral("Corpus Info"));
        ConnectionSettingsAdvGlowButton->hide(); // shown only online
        CorpusInfoAdvGlowButton11->hide();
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
            cl->addWidget(DBAdvSmoothComboBox1);
            cl->addWidget(CorpusInfoAdvGlowButton11);
            cl->addWidget(GoOnlineAdvGlowButton);
            cl->addWidget(ConnectionSettingsAdvGlowButton);
        }
        l->addWidget(corpus);

        SearchWordsorTagsAdvOfficePager1 = named(new kv::ui::Pager, "SearchWordsorTagsAdvOfficePager1");
        l->addWidget(SearchWordsorTagsAdvOfficePager1, 1);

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
            g->addLayout(helpers(CheckOtherCorporaRightButton, "CheckOtherCorporaRightButton",
                                 RightBreakDownStringButton, "RightBreakDownStringButton", otherHint),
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
            CompareCorpusAdvGlowButton16
                = button("CompareCorpusAdvGlowButton16", QStringLiteral("Compare"), nullptr,
                         QStringLiteral("Compare: Look up the word(s) in both corpora and get the results"));
            gl->addWidget(CompareCorpusAdvGlowButton16);
            gl->addStretch(1);
            rl->addWidget(go);
            rl->addStretch(1);
            sides->addWidget(right);
            cl->addLayout(sides);

            CurrentCompareCorpusHTMLStaticText1
                = named(new kv::ui::MiniHtmlLabel, "CurrentCompareCorpusHTMLStaticText1");
            cl->addWidget(CurrentCompareCorpusHTMLStaticText1);
            cl->addStretch(1);
        }
        SearchWordsorTagsAdvOfficePager1->addPage(SearchCompareCorpusOfficePage,
                                                  QStringLiteral("Compare with another corpus"));

        buildHistoryTab();

        ResearchToolsOfficePage = panel("ResearchToolsOfficePage");
        {
            auto *rl = pageLayout(ResearchToolsOfficePage, nullptr);
            ResearchToolsAdvOfficePager1 = named(new kv::ui::Pager, "ResearchToolsAdvOfficePager1");
            rl->addWidget(ResearchToolsAdvOfficePager1);

            auto *multi = panel("MultipleSearchesAdvOfficePage");
            {
                auto *ml = new QVBoxLayout(multi);
                auto *row = new QHBoxLayout;
                MultiSearchCatsDBAdvSmoothComboBox3 = named(new QComboBox, "MultiSearchCatsDBAdvSmoothComboBox3");
                MultiSearchAdvGlowButton3 = button("MultiSearchAdvGlowButton3", QStringLiteral("Cards && Lines (Right Side B)"));
                row->addWidget(new QLabel(QStringLiteral("Category:")));
                row->addWidget(MultiSearchCatsDBAdvSmoothComboBox3, 1);
                row->addWidget(MultiSearchAdvGlowButton3);
                ml->addLayout(row);
                MultiSearchPrimingsFilterAdvSmoothListBox1
                    = named(new kv::ui::SmoothListBox, "MultiSearchPrimingsFilterAdvSmoothListBox1");
                ml->addWidget(MultiSearchPrimingsFilterAdvSmoothListBox1, 1);
            }
            ResearchToolsAdvOfficePager1->addPage(multi, QStringLiteral("Multiple Searches"));

            auto *lists = panel("WordListsAdvOfficePage");
            {
                auto *wl = new QVBoxLayout(lists);
                HTMLabel2 = named(new kv::ui::MiniHtmlLabel, "HTMLabel2");
                wl->addWidget(HTMLabel2);
                auto *row = new QHBoxLayout;
                WordListCategoriesCheckItem8 = named(new QCheckBox(QStringLiteral("Category Filter:")),
                                                     "WordListCategoriesCheckItem8");
                WordlistCategoriesDBAdvSmoothComboBox3
                    = named(new QComboBox, "WordlistCategoriesDBAdvSmoothComboBox3");
                row->addWidget(WordListCategoriesCheckItem8);
                row->addWidget(WordlistCategoriesDBAdvSmoothComboBox3, 1);
                wl->addLayout(row);
                auto *buttons = new QHBoxLayout;
                WordListConclinesAdvGlowButtonLeft = button("WordListConclinesAdvGlowButtonLeft",
                                                            QStringLiteral("Cards && Lines (Left Side A)"));
                WordListConclinesAdvGlowButton4
                    = button("WordListConclinesAdvGlowButton4", QStringLiteral("Cards && Lines (Right Side B)"));
                WordlistPlotsAdvGlowButton27 = button("WordlistPlotsAdvGlowButton27", QStringLiteral("Plots"));
                CopyWordlistforDIYSearchAdvGlowButton33 = button("CopyWordlistforDIYSearchAdvGlowButton33",
                                                                 QStringLiteral("Copy Wordlist for DIY Search"));
                for (QPushButton *b : {WordListConclinesAdvGlowButtonLeft, WordListConclinesAdvGlowButton4,
                                       WordlistPlotsAdvGlowButton27, CopyWordlistforDIYSearchAdvGlowButton33})
                    buttons->addWidget(b);
                buttons->addStretch(1);
                wl->addLayout(buttons);
                wl->addStretch(1);
            }
            ResearchToolsAdvOfficePager1->addPage(lists, QStringLiteral("Word Lists"));

            auto *keywords = panel("KeywordsAdvOfficePage");
            {
                auto *kl = new QVBoxLayout(keywords);
                KeyWordToolsAdvOfficePager = named(new kv::ui::Pager, "KeyWordToolsAdvOfficePager");
                auto *clusters = panel("ClustersAdvOfficePage");
                {
                    auto *cl = new QVBoxLayout(clusters);
                    AdvPolyList10 = named(new kv::ui::ButtonBar, "AdvPolyList10");
                    AdvPolyList11 = named(new kv::ui::ButtonBar, "AdvPolyList11");
                    ClustersCategoryFilterDBAdvSmoothComboBox3
                        = named(new QComboBox, "ClustersCategoryFilterDBAdvSmoothComboBox3");
                    RefCorpusClusterMatchSingleCategoryCheckItem9 = named(
                        new QCheckBox(QStringLiteral("Match a single category of the reference corpus")),
                        "RefCorpusClusterMatchSingleCategoryCheckItem9");
                    cl->addWidget(new QLabel(QStringLiteral("Cluster length:")));
                    cl->addWidget(AdvPolyList10);
                    cl->addWidget(new QLabel(QStringLiteral("Settings:")));
                    cl->addWidget(AdvPolyList11);
                    cl->addWidget(ClustersCategoryFilterDBAdvSmoothComboBox3);
                    cl->addWidget(RefCorpusClusterMatchSingleCategoryCheckItem9);
                    cl->addStretch(1);
                }
                auto *labelKeywords = panel("LabelKeywordsAdvOfficePage");
                {
                    auto *ll = new QVBoxLayout(labelKeywords);
                    AdvPolyList12 = named(new kv::ui::ButtonBar, "AdvPolyList12");
                    ll->addWidget(new QLabel(QStringLiteral("Settings:")));
                    ll->addWidget(AdvPolyList12);
                    ll->addStretch(1);
                }
                auto *featureKeywords = panel("FeatureKeywordsAdvOfficePage");
                {
                    auto *fl = new QVBoxLayout(featureKeywords);
                    PrimingFeatureKeywordAdvSmoothListBox1
                        = named(new kv::ui::SmoothListBox, "PrimingFeatureKeywordAdvSmoothListBox1");
                    fl->addWidget(PrimingFeatureKeywordAdvSmoothListBox1);
                }
                KeyWordToolsAdvOfficePager->addPage(clusters, QStringLiteral("Clusters"));
                KeyWordToolsAdvOfficePager->addPage(labelKeywords, QStringLiteral("Label Keywords"));
                KeyWordToolsAdvOfficePager->addPage(featureKeywords, QStringLiteral("Feature Keywords"));
                kl->addWidget(KeyWordToolsAdvOfficePager);
            }
            ResearchToolsAdvOfficePager1->addPage(keywords, QStringLiteral("Keywords"));

            ResearchToolsAdvOfficePager1->addPage(buildDIYCorpusPage(), QStringLiteral("DIY Corpus"));

            auto *corpus = panel("CorpusToolsAdvOfficePage");
            {
                auto *cl = new QHBoxLayout(corpus);
                GetCorpusTextListAdvGlowButton = button("GetCorpusTextListAdvGlowButton", QStringLiteral("Get Text List"));
                OpenTextURLButton = button("OpenTextURLButton", QStringLiteral("Open website..."));
                ShowTextDetailsButton = button("ShowTextDetailsButton", QStringLiteral("Show details"));
                GetCorpusStatisticsAdvGlowButton43
                    = button("GetCorpusStatisticsAdvGlowButton43", QStringLiteral("Corpus Statistics"));
                cl->addWidget(GetCorpusStatisticsAdvGlowButton43);
                cl->addWidget(GetCorpusTextListAdvGlowButton);
                cl->addWidget(OpenTextURLButton);
                cl->addWidget(ShowTextDetailsButton);
                cl->addStretch(1);
            }
            ResearchToolsAdvOfficePager1->addPage(corpus, QStringLiteral("Corpus Texts"));

            MetaDataFiltersAdvOfficePage1 = panel("MetaDataFiltersAdvOfficePage1");
            ResearchToolsAdvOfficePager1->addPage(MetaDataFiltersAdvOfficePage1, QStringLiteral("Filters"));

            auto *llcalc = panel("LLCalculatorAdvOfficePage");
            {
                auto *cl = new QVBoxLayout(llcalc);
                LLCalcAdvStringGrid1 = stringGrid("LLCalcAdvStringGrid1");
                cl->addWidget(LLCalcAdvStringGrid1);
            }
            ResearchToolsAdvOfficePager1->addPage(llcalc, QStringLiteral("LL Calculator"));
        }
        SearchWordsorTagsAdvOfficePager1->addPage(ResearchToolsOfficePage, QStringLiteral("DIY and Research tools"));
        SearchWordsorTagsAdvOfficePager1->addPage(HistoryTab, QStringLiteral("Search History"));
    }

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
            KWICTabToolbar = topBar("KWICTabToolbar");
            KWICTabToolbar->setFixedHeight(48);
            KWICorCardsAdvGlowButton = button("KWICorCardsAdvGlowButton", QStringLiteral("Display options"), nullptr,
                                              QStringLiteral("Show display options for the Lines Tab"));
            KWICorCardsAdvGlowButton->setCheckable(true);
            RankingMethodAdvSmoothComboBox1 = named(new QComboBox, "RankingMethodAdvSmoothComboBox1");
            RankingMethodAdvSmoothComboBox1->setMinimumWidth(200);
            RankingMethodAdvSmoothComboBox1->setToolTip(QStringLiteral(
                "Concordance Line Sorting Method: Choose from a range of different ways of ordering the lines on "
                "the left-hand side."));
            LeftGridLoadMoreButton = button("LeftGridLoadMoreButton", QStringLiteral("Load more"), nullptr,
                                            QStringLiteral("Load more: Get more concordance line results."));
            barLayout(KWICTabToolbar)->addWidget(FontControlPanel);
            barLayout(KWICTabToolbar)->addWidget(KWICorCardsAdvGlowButton);
            barLayout(KWICTabToolbar)->addWidget(RankingMethodAdvSmoothComboBox1);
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
            KWICTabRightToolBar = topBar("KWICTabRightToolBar");
            KWICTabRightToolBar->setFixedHeight(48);
            RightSideRankingAdvSmoothComboBox2 = named(new QComboBox, "RightSideRankingAdvSmoothComboBox2");
            RightSideRankingAdvSmoothComboBox2->setMinimumWidth(200);
            RightSideRankingAdvSmoothComboBox2->setToolTip(QStringLiteral(
                "Concordance Line Sorting Method: Choose from a range of different ways of ordering the lines on "
                "the right-hand side."));
            RightGridLoadMoreButton = button("RightGridLoadMoreButton", QStringLiteral("Load more"), nullptr,
                                             QStringLiteral("Load more: Get more concordance lines."));
            barLayout(KWICTabRightToolBar)->addWidget(RightSideRankingAdvSmoothComboBox2);
            barLayout(KWICTabRightToolBar)->addWidget(RightGridLoadMoreButton);
            barLayout(KWICTabRightToolBar)->addStretch(1);
            rl->addWidget(KWICTabRightToolBar);
            RightLinesHTMLabel4 = sideHeader("RightLinesHTMLabel4");
            RightLineCountLabel = countLabel("RightLineCountLabel");
            AdvGridRightHeaderPanel
                = sideHeaderPanel("AdvGridRightHeaderPanel", RightLinesHTMLabel4, RightLineCountLabel);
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

    // ---- Graphs
    GraphsTab = panel("GraphsTab");
    {
        GraphTabTopPanel = topBar("GraphTabTopPanel");
        MarkConcordanceLinesLeft = button("MarkConcordanceLinesLeft", QStringLiteral("Mark left lines (A)"));
        MarkConcordanceLinesRight = button("MarkConcordanceLinesRight", QStringLiteral("Mark right lines (B)"));
        MarkConcordanceLinesAdvGlowButton11
            = button("MarkConcordanceLinesAdvGlowButton11", QStringLiteral("Mark both sides (A&&B)"));
        SelectAllFeatures = button("SelectAllFeatures", QStringLiteral("Select all features"), nullptr,
                                   QStringLiteral("Select all features: Select all features again."));
        barLayout(GraphTabTopPanel)->addStretch(1);
        for (QPushButton *b : {SelectAllFeatures, MarkConcordanceLinesLeft, MarkConcordanceLinesRight,
                               MarkConcordanceLinesAdvGlowButton11})
            barLayout(GraphTabTopPanel)->addWidget(b);
        auto *l = pageLayout(GraphsTab, GraphTabTopPanel);
        AdvPolyPager1 = named(new kv::ui::PolyPager, "AdvPolyPager1");
        l->addWidget(AdvPolyPager1, 1);
        Primingpanel = panel("Primingpanel");
        auto *pl = new QVBoxLayout(Primingpanel);
        pl->setContentsMargins(0, 0, 0, 0);
        priminggrid = stringGrid("priminggrid");
        pl->addWidget(priminggrid);
    }

    // ---- Collocations, Labels, Associates: a top bar, then side A and side B, each under its header
    auto hintView = [](const QString &hint) {
        auto *view = new QWidget;
        auto *vl = new QVBoxLayout(view);
        vl->addWidget(hintLabel(hint), 1);
        return view;
    };
    auto sides = [](QWidget *page, QWidget *bar, QWidget *left, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        pageLayout(page, bar)->addLayout(row, 1);
    };

    CollocationsTab = panel("CollocationsTab");
    CollocationsTopPanel = topBar("CollocationsTopPanel");
    barLayout(CollocationsTopPanel)->addStretch(1);
    sides(CollocationsTab, CollocationsTopPanel,
          resultSide("CollocationsMainLeftPanel", LeftCollocationsHTMLabel5, "LeftCollocationsHTMLabel5",
                     hintView(QStringLiteral("The words that keep company with your search word appear here.")),
                     CollocationsAdvStringGrid1, "CollocationsAdvStringGrid1"),
          CollocationsMainRightPanel = resultSide("CollocationsMainRightPanel", RightCollocationsHTMLabel6, "RightCollocationsHTMLabel6",
                     new QWidget, CollocationsAdvStringGrid2, "CollocationsAdvStringGrid2"));

    TagsTab = panel("TagsTab");
    LabelsTabTopPanel = topBar("LabelsTabTopPanel");
    barLayout(LabelsTabTopPanel)->addStretch(1);
    sides(TagsTab, LabelsTabTopPanel,
          resultSide("TagsMainLeftPanel", LeftTagsHTMLabel7, "LeftTagsHTMLabel7",
                     hintView(QStringLiteral(
                         "The text, section and producer labels your search word is key for appear here.")),
                     TagsAdvStringGrid1, "TagsAdvStringGrid1"),
          TagsMainRightPanel = resultSide("TagsMainRightPanel", RightTagsHTMLabel8, "RightTagsHTMLabel8", new QWidget,
                     TagsAdvStringGrid2, "TagsAdvStringGrid2"));

    // A side's category groups: the top, second and other categories of its search term, each
    // with the term's share of hits (bar) over the corpus-wide share (norm), and the categories
    // the term does not occur in. A group's cloud will fill its panel under the header.
    auto categoryView = [](const QString &side, CategoryBars &c) {
        auto name = [&side](QWidget *w, const QString &what) {
            w->setObjectName(side + QStringLiteral("Associates") + what);
        };
        auto groupPanel = [&](const QString &panelName) {
            auto *p = new QFrame;
            name(p, panelName);
            p->setFrameShape(QFrame::StyledPanel);
            p->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(p->objectName()));
            return p;
        };
        auto group = [&](const QString &what, const QString &caption, QPushButton *&categoryButton, QProgressBar *&bar,
                         QSlider *&norm) {
            QFrame *p = groupPanel(what + QStringLiteral("CategoryPanel"));
            auto *pl = new QVBoxLayout(p);
            pl->setContentsMargins(6, 6, 6, 6);
            // The fixed items sit in an inner header, so the panel's own children are its cloud.
            auto *header = new QWidget;
            auto *hl = new QGridLayout(header);
            hl->setContentsMargins(0, 0, 0, 0);
            hl->setHorizontalSpacing(6);
            hl->setVerticalSpacing(2);
            categoryButton = new QPushButton(caption);
            name(categoryButton, what + QStringLiteral("CategoryButton"));
            categoryButton->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
            bar = new QProgressBar;
            name(bar, what + QStringLiteral("CategoryBar"));
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setToolTip(QStringLiteral("The share of the search term's hits in this group"));
            norm = new QSlider(Qt::Horizontal);
            name(norm, what + QStringLiteral("CategoryNorm"));
            norm->setRange(0, 100);
            norm->setValue(0);
            norm->setFocusPolicy(Qt::NoFocus);
            norm->setAttribute(Qt::WA_TransparentForMouseEvents); // it shows a value; nobody sets it
            norm->setToolTip(QStringLiteral("Norm: the group's share of the whole corpus"));
            auto *normLabel = new QLabel(QStringLiteral("Norm"));
            normLabel->setStyleSheet(QStringLiteral("color: #6B7686;"));
            hl->addWidget(categoryButton, 0, 0);
            hl->addWidget(bar, 0, 1);
            hl->addWidget(normLabel, 1, 0, Qt::AlignRight);
            hl->addWidget(norm, 1, 1);
            hl->setColumnStretch(1, 1);
            pl->addWidget(header);
            pl->addStretch(1);
            return p;
        };

        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("AssociatesView%1Panel").arg(side));
        auto *g = new QGridLayout(view);
        g->setContentsMargins(6, 6, 6, 6);
        g->setSpacing(6);
        QPushButton *otherButton = nullptr; // its caption never changes
        g->addWidget(group(QStringLiteral("Top"), QStringLiteral("Top Category"), c.TopCategoryButton, c.TopCategoryBar,
                           c.TopCategoryNorm),
                     0, 0);
        g->addWidget(group(QStringLiteral("Second"), QStringLiteral("Second Category"), c.SecondCategoryButton,
                           c.SecondCategoryBar, c.SecondCategoryNorm),
                     0, 1);
        g->addWidget(group(QStringLiteral("Other"), QStringLiteral("Other Categories"), otherButton, c.OtherCategoryBar,
                           c.OtherCategoryNorm),
                     1, 0);
        QFrame *empty = groupPanel(QStringLiteral("EmptyCategoryPanel"));
        {
            auto *el = new QVBoxLayout(empty);
            el->setContentsMargins(6, 6, 6, 6);
            c.EmptyCategoryButton = new QPushButton(QStringLiteral("Empty Categories (0)"));
            name(c.EmptyCategoryButton, QStringLiteral("EmptyCategoryButton"));
            c.EmptyCategoryButton->setToolTip(QStringLiteral("Zoom: Click to zoom in or out"));
            c.EmptyCategoryList = new QListWidget;
            name(c.EmptyCategoryList, QStringLiteral("EmptyCategoryList"));
            el->addWidget(c.EmptyCategoryButton);
            el->addWidget(c.EmptyCategoryList, 1);
        }
        g->addWidget(empty, 1, 1);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        g->setRowStretch(0, 1);
        g->setRowStretch(1, 1);
        return view;
    };

    AssociatesTab = panel("AssociatesTab");
    AssociatesTabTopPanel = topBar("AssociatesTabTopPanel");
    LoadMoreAssociatesAdvGlowButton10 = button("LoadMoreAssociatesAdvGlowButton10", QStringLiteral("More associates"),
                                               nullptr, QStringLiteral("Load more: Load more Key Associates."));
    LoadMoreAssociatesAdvGlowButton10->setEnabled(false); // until a search is shown
    barLayout(AssociatesTabTopPanel)->addStretch(1);
    barLayout(AssociatesTabTopPanel)->addWidget(LoadMoreAssociatesAdvGlowButton10);
    sides(AssociatesTab, AssociatesTabTopPanel,
          resultSide("AssociatesMainLeftPanel", LeftAssociatesHTMLabel9, "LeftAssociatesHTMLabel9",
                     categoryView(QStringLiteral("Left"), LeftAssociates), AssociatesAdvStringGrid1,
                     "AssociatesAdvStringGrid1"),
          AssociatesMainRightPanel = resultSide("AssociatesMainRightPanel", RightAssociatesHTMLabel10, "RightAssociatesHTMLabel10",
                     categoryView(QStringLiteral("Right"), RightAssociates), AssociatesAdvStringGrid2,
                     "AssociatesAdvStringGrid2"));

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
        for (QWidget *w : {AdvSmoothPanel3, CompareCorpusInfoAdvSmoothPanel18}) {
            auto *pl = new QVBoxLayout(w);
            pl->setContentsMargins(0, 0, 0, 0);
            row->addWidget(w, 1);
        }
        l->addLayout(row, 1);
    }

    // ---- Wait: a rotating tip while the server works
    PleaseWaitTab = panel("PleaseWaitTab");
    {
        PleaseWaitTab->setStyleSheet(QStringLiteral("#PleaseWaitTab { background: white; }"));
        auto *l = pageLayout(PleaseWaitTab, nullptr);
        auto waitLabel = [l](const char *name, const QString &text, int points, bool bold) {
            auto *label = named(new QLabel(text), name);
            QFont f = label->font();
            f.setPointSize(points);
            f.setBold(bold);
            label->setFont(f);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
            label->hide(); // shown while a request runs
            l->addWidget(label);
            return label;
        };
        l->addSpacing(16);
        JustaMomentAdvSmoothLabel1
            = waitLabel("JustaMomentAdvSmoothLabel1", QStringLiteral("Just a moment..."), 22, true);
        SystemWorkingAdvSmoothLabel2 = waitLabel(
            "SystemWorkingAdvSmoothLabel2", QStringLiteral("You should have some results shortly..."), 14, false);
        MainTipPanel = panel("MainTipPanel");
        MainTipPanel->setStyleSheet(QStringLiteral("#MainTipPanel { background: white; }"));
        auto *tl = new QHBoxLayout(MainTipPanel);
        tl->setContentsMargins(24, 24, 24, 24);
        tl->setSpacing(24);
        TipPicturePanel = panel("TipPicturePanel");
        TipPicturePanel->setFixedSize(299, 390);
        new QVBoxLayout(TipPicturePanel);
        DBHTMLabel1 = named(new kv::ui::MiniHtmlLabel, "DBHTMLabel1");
        DBHTMLabel1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        tl->addWidget(TipPicturePanel, 0, Qt::AlignTop);
        tl->addWidget(DBHTMLabel1, 1);
        l->addWidget(MainTipPanel, 1);
    }

    buildOptionsTab();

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

    buildProgressPage();

    const std::pair<QWidget *, const char *> pages[] = {
        {SearchTab, "Search"},           {KWICTab, "Lines"},        {FrequenciesTab, "Frequencies"},
        {GraphsTab, "Graphs"},           {CollocationsTab, "Collocations"}, {TagsTab, "Labels"},
        {AssociatesTab, "Associates"},   {CorpusInfoTab, "Corpus Info."}, {PleaseWaitTab, "Wait..."},
        {OptionsTab, "Options"},         {TextInfoTab, "Text Info."}, {ProgressTabAdvOfficePage, "Progress"},
    };
    for (const auto &[page, caption] : pages)
        MainOfficePager->addPage(page, QString::fromLatin1(caption));
}
