// The Search page: the corpus bar, the search boxes and the compare corpus, the research tools
// with the DIY corpus, and the search history.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "windowlayout.h"

#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/buttonbar.h"
#include "ui/datagrid.h"
#include "ui/dblistbox.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>

using namespace kv::form;

namespace {

// A box's message line: one line high even when it holds a single blank, wrapped when
// a message is longer than the box is wide.
QLabel *message(const char *name)
{
    auto *m = named(new QLabel(QStringLiteral(" ")), name);
    m->setWordWrap(true);
    m->setMinimumHeight(m->fontMetrics().height());
    // With the Ignored policy the text's own width has no say in the layout. A long message wraps
    // within the column it is given instead of widening it and pushing the buttons beside the box
    // outwards.
    m->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
    return m;
}

// Makes the small button that stands beside an edit box. Its size is fixed in both directions, so
// the spare width of the row goes to the box and the button does not grow with it.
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
    // The pointers come in by reference, so these assignments set the caller's members. The name
    // given with each has to be that member's own, as nothing here checks that the two belong
    // together.
    other = button(otherName, QStringLiteral("Check other corpora"), nullptr, otherHint);
    breakdown = button(breakdownName, QStringLiteral("Break down"));
    // An explicit hide outlasts the showing of the parent page, so the buttons stay away until
    // something shows them. Hidden widgets take no room in the layout, and neighbours close up.
    other->hide();
    breakdown->hide();
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(other);
    row->addWidget(breakdown);
    row->addStretch(1);
    return row;
}

// A suggestion list under a box: a few rows high, the column's width.
kv::ui::SmoothListBox *suggestionlist(const char *name, const QString &hint)
{
    // The height may vary only between 96 and 120 pixels. The search page stacks one row of such
    // lists under each of its two boxes, and without an upper limit the lists would take all the
    // spare height.
    auto *l = named(new kv::ui::SmoothListBox, name);
    l->setToolTip(hint);
    l->setMinimumHeight(96);
    l->setMaximumHeight(120);
    return l;
}

// One text for the three places that offer this button: side A, side B and the compare corpus
// page.
const QString otherHint = QStringLiteral("Check other corpora: Look this phrase up in the other available corpora.");

} // namespace

// Makes the widgets that several pages share, then the corpus bar, then the pager with its pages.
// The page builders called near the end place widgets made here, such as the edit boxes and the
// message lines, so they cannot run before this part has set those members.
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
        // The two corpus boxes part ways: the first is laid out in the bar above all search pages,
        // the second is left for buildCompareCorpusPage to place.
        DBAdvSmoothComboBox1 = named(new QComboBox, "DBAdvSmoothComboBox1");
        DBAdvSmoothComboBox2 = named(new QComboBox, "DBAdvSmoothComboBox2");
        DBAdvSmoothComboBox1->setMinimumWidth(170);
        DBAdvSmoothComboBox1->setMaximumWidth(220);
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
        // Two message lines for the search words page and two for the compare page. They are made
        // together here and laid out later, each by the builder of its own page.
        SearchWordsLeftPanelText = message("SearchWordsLeftPanelText");
        SearchWordsRightPanelText = message("SearchWordsRightPanelText");
        CompareWordsLeftPanelText = message("CompareWordsLeftPanelText");
        CompareWordsRightPanelText = message("CompareWordsRightPanelText");

        // Above every search page: the corpus chosen, and the connection ("Go online" offline,
        // "Check Connection" online).
        QWidget *corpus = panel("SearchTabTopButtonsPanel");
        corpus->setFixedHeight(48); // the window's height class sets it
        {
            auto *cl = new QHBoxLayout(corpus);
            cl->setContentsMargins(12, 0, 12, 0);
            cl->setSpacing(6);
            // Back, forward and home through the search strings.
            const std::tuple<QPushButton *&, const char *, QStyle::StandardPixmap, const char *> steps[] = {
                {AdvGlowButton7, "AdvGlowButton7", QStyle::SP_ArrowBack,
                 "Go back: Scroll back through previous search strings"},
                {AdvGlowButton8, "AdvGlowButton8", QStyle::SP_ArrowForward,
                 "Go forward: Scroll forward to later search strings"}};
            // The first element of each tuple is a reference to a member pointer, so assigning to
            // b sets AdvGlowButton7 or AdvGlowButton8 itself. Taking the pointers by value would
            // leave the members unset.
            for (const auto &[b, name, icon, hint] : steps) {
                b = button(name, QString(), nullptr, QString::fromLatin1(hint));
                // The arrow comes from the button's own style, which is why the button has to
                // exist before its icon can be asked for.
                b->setIcon(b->style()->standardIcon(icon));
                b->setFixedWidth(36);
                cl->addWidget(b);
            }
            AdvGlowButton18 =
                button("AdvGlowButton18", QStringLiteral("Home"), nullptr,
                       QStringLiteral("Home: Clear search boxes and go back to Words and phrases search tab"));
            cl->addWidget(AdvGlowButton18);
            cl->addSpacing(4);
            // The corpus's name over its language: the row has to fit the smallest window.
            auto *names = new QVBoxLayout;
            names->setSpacing(0);
            names->addWidget(CurrentCorpusNameLabel);
            names->addWidget(CurrentCorpusLanguageLabel);
            cl->addLayout(names);
            // What is added before this stretch stays at the left edge: the steps, Home and the
            // corpus names. What follows moves to the right edge: Swap, the corpus box and the
            // connection buttons.
            cl->addStretch(1);
            cl->addWidget(SwapButton);
            cl->addWidget(DBAdvSmoothComboBox1);
            cl->addWidget(CorpusInfoAdvGlowButton11);
            cl->addWidget(GoOnlineAdvGlowButton);
            cl->addWidget(ConnectionSettingsAdvGlowButton);
            // Buttons as wide as their captions, not the style's usual least width.
            for (QPushButton *b : {AdvGlowButton18, SwapButton, CorpusInfoAdvGlowButton11, GoOnlineAdvGlowButton,
                                   ConnectionSettingsAdvGlowButton})
                b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
        }
        l->addWidget(corpus);

        // The rest of the tab: padded to a centred column on wide windows. It is fitted from its
        // own width: while another page shows, it gets its new width only when shown again.
        QWidget *body = panel("SearchTabRemainingSpacePanel");
        auto *bl = new QVBoxLayout(body);
        // The side margins of 20 serve until the first resize; then the watcher below replaces
        // them. The top and bottom margins set here are read back and kept.
        bl->setContentsMargins(20, 0, 20, 0);
        bl->setSpacing(0);
        // The watcher is a child of the panel it watches and goes when the panel goes, so the
        // captured pointer stays valid for as long as the watcher can be called.
        body->installEventFilter(new ResizeWatch(body, "SearchTabRemainingSpacePanelResize", [body] {
            if (QLayout *layout = body->layout()) {
                // The padding is worked out from the panel's present width and used on both sides,
                // which keeps the column centred. The margins are read afresh each time, so a top
                // or bottom margin changed elsewhere survives.
                const int padding = kv::shell::searchpagepadding(body->width());
                const QMargins m = layout->contentsMargins();
                layout->setContentsMargins(padding, m.top(), padding, m.bottom());
            }
        }));
        // The pager has to exist before the builders below run, because buildSearchWordsPage and
        // buildCompareCorpusPage add their pages to it themselves.
        SearchWordsorTagsAdvOfficePager1 = named(new kv::ui::Pager, "SearchWordsorTagsAdvOfficePager1");
        bl->addWidget(SearchWordsorTagsAdvOfficePager1);
        l->addWidget(body, 1);

        // The call order decides the order of the tabs: Words and phrases, String Break down,
        // Compare with another corpus, DIY and Research tools, Search History. The research and
        // history pages are built first and added below, so their tabs follow the other three.
        buildSearchWordsPage();
        buildCompareCorpusPage();
        // HistoryTab is added to the pager a few lines further down, so the form has to build it
        // before that point.
        form().buildHistoryTab();
        buildResearchToolsPage();
        SearchWordsorTagsAdvOfficePager1->addPage(ResearchToolsOfficePage, QStringLiteral("DIY and Research tools"));
        SearchWordsorTagsAdvOfficePager1->addPage(HistoryTab, QStringLiteral("Search History"));
    }
    // This comes last, when both corpus boxes and the pages around them exist, so that a
    // connection made here has its widgets to work with.
    connectcorpusboxes();
}

// Adds two pages to the pager: the two search boxes and the string breakdown. It expects
// buildSearchPage to have made the edit boxes, their buttons, the message lines and the pager;
// called on its own it would lay out unset pointers.
void Form5SearchPart::buildSearchWordsPage()
{
    // The two search boxes: side A with "Search", side B with "Compare". Each has its
    // message line above it and its helper buttons below.
    SearchWordsOfficePage = panel("SearchWordsOfficePage");
    {
        auto *pl = new QVBoxLayout(SearchWordsOfficePage);
        pl->setContentsMargins(12, 8, 12, 8);
        // Column 0 holds the caption, 1 the box, 2 "Clear text" and 3 the search button. Side A
        // uses rows 0 to 3 and side B repeats the same rows four further down, so its box is in
        // row 5 as side A's is in row 1.
        auto *g = new QGridLayout;
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(3);
        g->addWidget(SearchWordsLeftPanelText, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Search:")), 1, 0);
        g->addWidget(LeftSideSearchBoxAdvEdit, 1, 1);
        g->addWidget(LeftClearTextGlowButton, 1, 2);
        g->addWidget(LeftSideSearchBoxAdvGlowButton1, 1, 3);
        // The helper row begins under the box and spans two columns, up to the end of "Clear
        // text". Column 3 stays empty in this row.
        g->addLayout(helpers(CheckothercorporaLeftbutton, "CheckothercorporaLeftbutton", BreakDownStringButton,
                             "BreakDownStringButton", otherHint),
                     2, 1, 1, 2);
        // Under each box its words and collocations; the other corpora beside the left ones.
        DBAdvSmoothListBox2 = suggestionlist("DBAdvSmoothListBox2", QStringLiteral("Words: click to use a word"));
        DBAdvSmoothListBox3 =
            suggestionlist("DBAdvSmoothListBox3", QStringLiteral("Collocations: click to use a collocation"));
        DBAdvSmoothListBox4 = suggestionlist("DBAdvSmoothListBox4", QStringLiteral("Words: click to use a word"));
        DBAdvSmoothListBox5 =
            suggestionlist("DBAdvSmoothListBox5", QStringLiteral("Collocations: click to use a collocation"));
        DBAdvSmoothListBox1 = suggestionlist("DBAdvSmoothListBox1",
                                             QStringLiteral("Other corpora: double-click to search in that corpus"));
        // While this list is hidden, the words and the collocations share the width in halves.
        // Once it is shown the three equal stretch factors give each list a third.
        DBAdvSmoothListBox1->hide();
        auto *leftlists = new QHBoxLayout;
        leftlists->addWidget(DBAdvSmoothListBox2, 1);
        leftlists->addWidget(DBAdvSmoothListBox3, 1);
        leftlists->addWidget(DBAdvSmoothListBox1, 1);
        // The lists span columns 1 to 3, so they begin at the left edge of the box and end at the
        // right edge of the search button.
        g->addLayout(leftlists, 3, 1, 1, 3);
        g->addWidget(SearchWordsRightPanelText, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("Compare:")), 5, 0);
        g->addWidget(RightSideSearchBoxAdvEdit, 5, 1);
        g->addWidget(RightClearTextGlowButton, 5, 2);
        g->addWidget(RightSideSearchBoxAdvGlowButton1, 5, 3);
        g->addLayout(helpers(CheckOtherCorporaRightButton, "CheckOtherCorporaRightButton", RightBreakDownStringButton,
                             "RightBreakDownStringButton", otherHint),
                     6, 1, 1, 2);
        auto *rightlists = new QHBoxLayout;
        rightlists->addWidget(DBAdvSmoothListBox4, 1);
        rightlists->addWidget(DBAdvSmoothListBox5, 1);
        g->addLayout(rightlists, 7, 1, 1, 3);
        // Only the box column has a stretch factor. Captions and buttons keep their natural width,
        // and a wider window gives the extra room to the boxes and to the lists under them.
        g->setColumnStretch(1, 1);
        pl->addLayout(g);
        auto *more = new QHBoxLayout;
        MoreSuggestionsAdvGlowButton23 =
            button("MoreSuggestionsAdvGlowButton23", QStringLiteral("More Suggestions"), nullptr,
                   QStringLiteral("More Suggestions: F3 = Show more suggestions for the search terms"));
        MoreSuggestionsAdvGlowButton23->setFocusPolicy(Qt::NoFocus); // the box keeps the focus it asks about
        more->addWidget(MoreSuggestionsAdvGlowButton23);
        more->addStretch(1);
        pl->addLayout(more);
        // The hint takes stretch 1 and with it the spare height of the page. Without that the
        // height would be spread over the grid rows and pull the boxes apart.
        pl->addWidget(hintLabel(QStringLiteral(
                          "Type a word or phrase in the search box and press Search to see how it is used.")),
                      1);
    }
    SearchWordsorTagsAdvOfficePager1->addPage(SearchWordsOfficePage, QStringLiteral("Words and phrases"));

    // The tab is made and stored first, then filled, then added to the pager. The builder takes
    // the page as an argument and installs its layout on it, so it needs a page that has no layout
    // yet.
    SentenceBreakdownTab = panel("SentenceBreakdownTab");
    buildSentenceBreakdownPage(SentenceBreakdownTab);
    SearchWordsorTagsAdvOfficePager1->addPage(SentenceBreakdownTab, QStringLiteral("String Break down"));
}

void Form5SearchPart::buildSentenceBreakdownPage(QWidget *page)
{
    // A string too long to search as it stands, taken apart: its words, the combinations of a
    // chosen word, and suggestions for a chosen combination.
    auto *bl = new QVBoxLayout(page);
    bl->setContentsMargins(12, 8, 12, 8);
    auto *row = new QHBoxLayout;
    AdvEdit2 = named(new kv::ui::AdvEdit, "AdvEdit2");
    AdvEdit2->setToolTip(
        QStringLiteral("String Breakdown: Enter a phrase or string of words to split up into smaller parts."));
    AdvEdit2->setPlaceholderText(QStringLiteral("Enter a phrase or string of words"));
    BreakDownButton = button("BreakDownButton", QStringLiteral("Break down"), nullptr,
                             QStringLiteral("Break down: Split the text into words."));
    HighlightMWUinsentenceButton =
        button("HighlightMWUinsentenceButton", QStringLiteral("Highlight"), nullptr,
               QStringLiteral("Highlight: Use collocations in the online corpus to highlight words in this sentence."));
    row->addWidget(new QLabel(QStringLiteral("String:")));
    row->addWidget(AdvEdit2, 1);
    AdvGlowButton25 = cleartext("AdvGlowButton25");
    AdvGlowButton25->setToolTip(QStringLiteral("Clear text: Clear the text in this box"));
    row->addWidget(AdvGlowButton25);
    row->addWidget(BreakDownButton);
    row->addWidget(HighlightMWUinsentenceButton);
    bl->addLayout(row);

    // Makes one headed list as a column: the heading, an optional extra widget, then the list,
    // which takes the spare height. Heading and list share one hint, so a hint set on the list
    // beforehand is replaced. The column has no parent until the caller adds it to another layout.
    auto column = [](const QString &heading, const QString &hint, QWidget *list, QWidget *extra = nullptr) {
        auto *c = new QVBoxLayout;
        c->setSpacing(3);
        auto *h = new QLabel(QStringLiteral("<b>%1</b>").arg(heading));
        h->setToolTip(hint);
        c->addWidget(h);
        if (extra)
            c->addWidget(extra);
        list->setToolTip(hint);
        c->addWidget(list, 1);
        return c;
    };
    // The numbers do not follow the order on the page: list 8 holds the suggested words, 6 the
    // combinations, 13 the suggestions and 9 the alternative suggestions. From left to right each
    // list continues from what was chosen in the one before it.
    DBAdvSmoothListBox8 = named(new kv::ui::SmoothListBox, "DBAdvSmoothListBox8");
    DBAdvSmoothListBox6 = named(new kv::ui::SmoothListBox, "DBAdvSmoothListBox6");
    DBAdvSmoothListBox13 = named(new kv::ui::SmoothListBox, "DBAdvSmoothListBox13");
    DBAdvSmoothListBox9 = named(new kv::ui::SmoothListBox, "DBAdvSmoothListBox9");
    NoSentenceBreakdownSuggestionsLabel =
        named(new QLabel(QStringLiteral("(No suggestions)")), "NoSentenceBreakdownSuggestionsLabel");
    // The note shares its column with the list of suggestions and takes no room while hidden, so
    // the list then begins straight under its heading.
    NoSentenceBreakdownSuggestionsLabel->hide();
    auto *lists = new QHBoxLayout;
    lists->setSpacing(10);
    lists->addLayout(
        column(QStringLiteral("Suggested words"),
               QStringLiteral("Suggested words: Choose from these words.  The frequency is shown in brackets"),
               DBAdvSmoothListBox8),
        1);
    lists->addLayout(column(QStringLiteral("Word combinations"),
                            QStringLiteral("Word combinations.  Select to look each combination up in the corpus."),
                            DBAdvSmoothListBox6),
                     1);
    // Two lists stacked in the third column, each with half of its height. The three columns
    // themselves have equal stretch, so each of these two lists gets about a sixth of the area.
    auto *suggestions = new QVBoxLayout;
    suggestions->addLayout(column(QStringLiteral("Suggestions"),
                                  QStringLiteral("Suggestions: Choose from these words and collocations.  The "
                                                 "frequency is shown in brackets."),
                                  DBAdvSmoothListBox13, NoSentenceBreakdownSuggestionsLabel),
                           1);
    suggestions->addLayout(column(QStringLiteral("Alternative suggestions"),
                                  QStringLiteral("Alternative suggestions: Choose from these words and collocations.  "
                                                 "The frequency is shown in brackets."),
                                  DBAdvSmoothListBox9),
                           1);
    lists->addLayout(suggestions, 1);
    bl->addLayout(lists, 1);

    auto *go = new QHBoxLayout;
    SentenceBreakdownOneSearchAdvGlowButton =
        button("SentenceBreakdownOneSearchAdvGlowButton", QStringLiteral("Search"), nullptr,
               QStringLiteral("Search: Look up the checked suggestion"));
    SentenceBreakdownCompareButtonAdvGlowButton =
        button("SentenceBreakdownCompareButtonAdvGlowButton", QStringLiteral("Compare"), nullptr,
               QStringLiteral("Compare: Look up the two checked suggestions side by side"));
    // Nothing is checked when the page is built, so both buttons start disabled. By their hints
    // "Search" looks up one checked suggestion and "Compare" needs two, so the two buttons call
    // for different conditions when they are enabled.
    SentenceBreakdownOneSearchAdvGlowButton->setEnabled(false);
    SentenceBreakdownCompareButtonAdvGlowButton->setEnabled(false);
    // Here the stretch comes before the buttons and pushes them to the right edge, under the
    // column of suggestions they act on.
    go->addStretch(1);
    go->addWidget(SentenceBreakdownOneSearchAdvGlowButton);
    go->addWidget(SentenceBreakdownCompareButtonAdvGlowButton);
    bl->addLayout(go);
}

// Expects the compare corpus box and the two compare message lines from buildSearchPage, and the
// pager to add itself to. Everything else on the page is made here.
void Form5SearchPart::buildCompareCorpusPage()
{
    // One query searched in the main corpus and in the compare corpus at once.
    SearchCompareCorpusOfficePage = panel("SearchCompareCorpusOfficePage");
    {
        auto *cl = new QVBoxLayout(SearchCompareCorpusOfficePage);
        cl->setContentsMargins(12, 8, 12, 8);
        auto *names = new QHBoxLayout;
        // Both labels start without text and stand above the two sides, so they head the whole
        // page and not just one of its columns.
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
        // The helper buttons are written to this page's own members, separate from those of the
        // search words page. Both pages exist at the same time, so sharing one pair would leave
        // one of them without its buttons.
        left->addLayout(helpers(CompareCorpusCheckOtherAdvGlowButton16, "CompareCorpusCheckOtherAdvGlowButton16",
                                CompareBreakDownStringButton, "CompareBreakDownStringButton", otherHint));
        DBAdvSmoothListBox10 = suggestionlist("DBAdvSmoothListBox10", QStringLiteral("Words: click to use a word"));
        DBAdvSmoothListBox11 =
            suggestionlist("DBAdvSmoothListBox11", QStringLiteral("Collocations: click to use a collocation"));
        DBAdvSmoothListBox12 = suggestionlist("DBAdvSmoothListBox12",
                                              QStringLiteral("Other corpora: double-click to search in that corpus"));
        // Hidden for the same reason as on the search words page: the list has nothing to show
        // until other corpora have been looked up.
        DBAdvSmoothListBox12->hide();
        auto *lists = new QHBoxLayout;
        lists->addWidget(DBAdvSmoothListBox10, 1);
        lists->addWidget(DBAdvSmoothListBox11, 1);
        lists->addWidget(DBAdvSmoothListBox12, 1);
        left->addLayout(lists);
        left->addStretch(1);
        sides->addLayout(left, 1);

        // The compare corpus and "Compare"; the page change brings the corpus box back here.
        auto *right = panel("CompareCorpusRightAdvSmoothPanel1");
        CompareCorpusRightAdvSmoothPanel1 = right;
        auto *rl = new QVBoxLayout(right);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(3);
        rl->addWidget(CompareWordsRightPanelText);
        // A widget stands in one layout at a time, and adding it to another one moves it there. A
        // page that borrows this box therefore takes it out of this column, and it must be added
        // again to come back.
        rl->addWidget(DBAdvSmoothComboBox2);
        // The button has a panel of its own, kept in a member, so the row can be handled as one
        // piece. The top margin of 3 adds to the column's spacing of 3 and sets the button 6
        // pixels below the corpus box.
        auto *go = panel("AdvSmoothPanel75");
        AdvSmoothPanel75 = go;
        auto *gl = new QHBoxLayout(go);
        gl->setContentsMargins(0, 3, 0, 0);
        CompareCorpusAdvGlowButton16 =
            button("CompareCorpusAdvGlowButton16", QStringLiteral("Compare"), nullptr,
                   QStringLiteral("Compare: Look up the word(s) in both corpora and get the results"));
        gl->addWidget(CompareCorpusAdvGlowButton16);
        gl->addStretch(1);
        rl->addWidget(go);
        rl->addStretch(1);
        // Added without a stretch factor, while the left side has 1: this column keeps its natural
        // width and the search box gets what is left.
        sides->addWidget(right);
        cl->addLayout(sides);

        // This text stands under both columns and so has the full width of the page to wrap in.
        CurrentCompareCorpusHTMLStaticText1 = named(new kv::ui::MiniHtmlLabel, "CurrentCompareCorpusHTMLStaticText1");
        cl->addWidget(CurrentCompareCorpusHTMLStaticText1);
        cl->addStretch(1);
    }
    SearchWordsorTagsAdvOfficePager1->addPage(SearchCompareCorpusOfficePage,
                                              QStringLiteral("Compare with another corpus"));
}

// Builds the seven tabs of the research tools. The multiple search and the corpus texts are laid
// out in this function; the others come from builders of their own, some of them on the form. The
// order of the addPage calls is the order of the tabs, from Multiple Searches at 0 to LL
// Calculator at 6.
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
            // The five boxes, node first, and the exclusions: a row panel each, in a column whose
            // gaps the window's height class sets.
            auto *rows = panel("MultiSearchBoxRowsPanel");
            // At these values the column needs 349 pixels: six rows of 45 make 270, the node row
            // 41, six gaps of 5 make 30, and the margins 8. A change of the gap by one pixel
            // changes the total by six.
            auto *rowsl = new QVBoxLayout(rows);
            rowsl->setContentsMargins(0, 5, 0, 3);
            rowsl->setSpacing(5);
            // Each entry pairs the address of a member with its object name, and the loop fills
            // the member through it. The fifth is written with a small s, in the member and in the
            // name alike, so a search for the widget by name has to use that spelling.
            const std::pair<kv::ui::AdvEdit **, const char *> edits[] = {
                {&MultiSearchAdvEdit1, "MultiSearchAdvEdit1"}, {&MultiSearchAdvEdit2, "MultiSearchAdvEdit2"},
                {&MultiSearchAdvEdit3, "MultiSearchAdvEdit3"}, {&MultiSearchAdvEdit4, "MultiSearchAdvEdit4"},
                {&MultisearchAdvEdit5, "MultisearchAdvEdit5"}, {&MultiSearchAdvEdit6, "MultiSearchAdvEdit6"},
            };
            // The first five captions are those that multisearchboxlabels(1) returns, since the
            // node starts in box 1. Both places have to change together, or the captions would
            // change as soon as the node is moved away and back.
            const char *labels[] = {"Node word(s):", "Co-text 1:", "Co-text 2:",
                                    "Co-text 3:",    "Co-text 4:", "Exclude sentences containing:"};
            const char *labelNames[] = {"MultiSearchBox1Label", "MultiSearchBox2Label", "MultiSearchBox3Label",
                                        "MultiSearchBox4Label", "MultiSearchBox5Label", "Label10"};
            const char *rowNames[] = {"AdvSmoothPanel18", "AdvSmoothPanel19", "AdvSmoothPanel20",
                                      "AdvSmoothPanel21", "AdvSmoothPanel22", "AdvSmoothPanel38"};
            // The labels are collected because their common width is known only after all six
            // captions have been measured. A second pass below then sets it.
            QLabel *rowlabels[6] = {};
            int labelwidth = 0;
            for (int i = 0; i < 6; ++i) {
                auto *label = rowlabels[i] = named(new QLabel(QString::fromLatin1(labels[i])), labelNames[i]);
                // The font is a copy made bold. It is used for measuring in each of the first five
                // rows, even where the label itself stays in normal weight.
                QFont bold = label->font();
                bold.setBold(true);
                if (i == 0)
                    label->setFont(bold);
                // The node moves between the five boxes: room for each of their captions in bold; the
                // exclusions' caption takes two lines.
                if (i < 5)
                    labelwidth = std::max(labelwidth, QFontMetrics(bold).horizontalAdvance(label->text()) + 8);
                else {
                    label->setWordWrap(true);
                    // Half the caption's width plus 24 pixels leaves room for a break that does
                    // not fall in the middle. A caption 200 pixels wide asks for 124; if the
                    // widest bold caption asks for 98, all six labels become 124 wide.
                    labelwidth = std::max(labelwidth, label->fontMetrics().horizontalAdvance(label->text()) / 2 + 24);
                }
                *edits[i].first = named(new kv::ui::AdvEdit, edits[i].second);
                // Only the first five labels are stored, as these can become the node and change
                // their caption. The exclusions keep theirs, so index i here stands for box i + 1
                // with i from 0 to 4.
                if (i < 5) {
                    MultiSearchBoxLabel[size_t(i)] = label;
                    (*edits[i].first)
                        ->setPlaceholderText(QStringLiteral("Alternative words separated by blanks (results will be "
                                                            "merged)"));
                } else {
                    (*edits[i].first)->setPlaceholderText(QStringLiteral("Words whose sentences are left out"));
                }
                // All six boxes have a clear button, the exclusions included. The index starts at
                // 0 and the object name at 1, so MultiSearchClear[0] is the button named
                // MultiSearchClear1.
                MultiSearchClear[size_t(i)] = cleartext(qPrintable(QStringLiteral("MultiSearchClear%1").arg(i + 1)));
                QWidget *row = panel(rowNames[i]);
                // With fixed row heights the spare height of the panel goes to the stretch at the
                // end of the column, and the rows stay together at the top.
                row->setFixedHeight(45);
                auto *hl = new QHBoxLayout(row);
                hl->setContentsMargins(0, 0, 0, 0);
                hl->addWidget(label);
                hl->addWidget(*edits[i].first, 1);
                hl->addWidget(MultiSearchClear[size_t(i)]);
                rowsl->addWidget(row);
            }
            // One width for all labels makes the six boxes begin at the same left edge. It allows
            // for bold text, so the boxes do not move when another caption becomes the node.
            for (QLabel *label : rowlabels)
                label->setFixedWidth(labelwidth);
            MultiSearchClearall = button("MultiSearchClearall", QStringLiteral("Clear all"), nullptr,
                                         QStringLiteral("Clear all: Empty every box and reset the options"));
            // The row below the boxes: the node and "Clear all".
            QWidget *noderow = panel("AdvSmoothPanel68");
            noderow->setFixedHeight(41);
            auto *node = new QHBoxLayout(noderow);
            node->setContentsMargins(0, 0, 0, 0);
            MultiSearchNodeSelectorAdvTrackBar1 =
                named(new QSlider(Qt::Horizontal), "MultiSearchNodeSelectorAdvTrackBar1");
            // The values are box numbers, counted from 1 as in multisearchboxcheck and
            // multisearchboxlabels. Box 6 is out of range because the exclusions cannot be the
            // node.
            MultiSearchNodeSelectorAdvTrackBar1->setRange(1, 5);
            // Qt's default page step is 10, more than the whole range. With that, a click beside
            // the handle would jump from 1 straight to 5.
            MultiSearchNodeSelectorAdvTrackBar1->setPageStep(1);
            MultiSearchNodeSelectorAdvTrackBar1->setValue(1);
            OptimizeNodeAdvGlowButton = button("OptimizeNodeAdvGlowButton", QStringLiteral("Optimize Node"));
            // Starts disabled while the slider beside it can be used at once; nothing in this
            // function enables it.
            OptimizeNodeAdvGlowButton->setEnabled(false);
            MultiSearchNodeSelectorAdvTrackBar1->setTickPosition(QSlider::TicksBelow);
            MultiSearchNodeSelectorAdvTrackBar1->setTickInterval(1);
            MultiSearchNodeSelectorAdvTrackBar1->setMinimumWidth(120);
            MultiSearchNodeSelectorAdvTrackBar1->setMaximumWidth(240);
            node->addWidget(new QLabel(QStringLiteral("Select node:")));
            node->addWidget(MultiSearchNodeSelectorAdvTrackBar1, 1);
            node->addWidget(OptimizeNodeAdvGlowButton);
            node->addStretch(1);
            node->addWidget(MultiSearchClearall);
            rowsl->addWidget(noderow);
            rowsl->addStretch(1);

            // The settings list beside the boxes: the options, "Filters" and "Other Settings",
            // one item a line.
            auto *settings = panel("AdvPolyList13");
            auto *sl = new QVBoxLayout(settings);
            sl->setContentsMargins(8, 5, 0, 0);
            sl->setSpacing(3);
            // Puts one widget on a line of its own, 30 pixels high whatever its kind. Check boxes,
            // captions and combined rows thus follow one rhythm, and a new setting should go
            // through here as well.
            auto item = [sl](QWidget *w) {
                w->setFixedHeight(30);
                sl->addWidget(w);
            };
            // The caption goes through item like any other line. Since item is captured by
            // reference, this helper must not outlive the function.
            auto section = [&item](const char *name, const QString &caption) {
                auto *s = named(new QLabel(caption), name);
                QFont bold = s->font();
                bold.setBold(true);
                s->setFont(bold);
                // Bottom alignment moves the caption towards the settings it introduces and leaves
                // the gap above it, where the previous group ends.
                s->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
                item(s);
            };
            // Puts two widgets side by side in a holder, so that item can treat them as one line.
            // The second one takes the spare width. The holder gets its parent when item adds it
            // to the settings.
            auto pair = [](QWidget *a, QWidget *b) {
                auto *w = new QWidget;
                auto *hl = new QHBoxLayout(w);
                hl->setContentsMargins(0, 0, 0, 0);
                hl->addWidget(a);
                hl->addWidget(b, 1);
                return w;
            };
            MulitpleSearchesUseWildcardsCheckItem9 =
                named(new QCheckBox(QStringLiteral("Use  *  wildcards")), "MulitpleSearchesUseWildcardsCheckItem9");
            // Ticked from the start, so "*" stands for zero or more letters, and
            // multisearchsymbolmask then does not count it as a symbol in the first five boxes.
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
            MultiSearchNofiltersRadioItem13 =
                named(new QRadioButton(QStringLiteral("No filters")), "MultiSearchNofiltersRadioItem13");
            MultiSearchNofiltersRadioItem13->setChecked(true);
            MultiSearchSingleCatfilterRadioItem14 =
                named(new QRadioButton(QStringLiteral("Single category:")), "MultiSearchSingleCatfilterRadioItem14");
            MultiSearchCatsDBAdvSmoothComboBox3 = named(new QComboBox, "MultiSearchCatsDBAdvSmoothComboBox3");
            MultiSearchCatsDBAdvSmoothComboBox3->setMinimumWidth(100);
            MultiSearchAdvancedfiltersRadioItem15 =
                named(new QRadioButton(QStringLiteral("Advanced filter")), "MultiSearchAdvancedfiltersRadioItem15");
            AdvGlowButton19 = button("AdvGlowButton19", QStringLiteral("View"), nullptr,
                                     QStringLiteral("View: Choose the priming and label filters"));
            AdvGlowButton19->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The three filter choices stand on lines of their own, yet exclude each other.
            auto *filterchoice = new QButtonGroup(settings);
            // Qt makes radio buttons exclude each other by themselves only when they have the same
            // parent. Two of these three go into holders made by pair, so without the group each
            // could stay checked beside the others. The group belongs to the settings panel.
            for (QRadioButton *r : {MultiSearchNofiltersRadioItem13, MultiSearchSingleCatfilterRadioItem14,
                                    MultiSearchAdvancedfiltersRadioItem15})
                filterchoice->addButton(r);
            // Nine lines follow, 270 pixels in all; eight gaps of 3 and the top margin of 5 bring
            // the list to 299. That is less than the 349 of the box column beside it, so the boxes
            // decide the height of the row.
            item(MulitpleSearchesUseWildcardsCheckItem9);
            item(includewordfamiliescheckitem11);
            section("SectionItem22", QStringLiteral("Filters"));
            item(MultiSearchNofiltersRadioItem13);
            item(pair(MultiSearchSingleCatfilterRadioItem14, MultiSearchCatsDBAdvSmoothComboBox3));
            item(pair(MultiSearchAdvancedfiltersRadioItem15, AdvGlowButton19));
            section("SectionItem24", QStringLiteral("Other Settings"));
            item(MultiSearchCheckItem8);
            item(MultipleSearchNoGapsCheckBox1);
            // The fixed width leaves all further room to the box column, which has the only
            // stretch factor in the row.
            settings->setFixedWidth(260);

            auto *top = new QHBoxLayout;
            top->setContentsMargins(0, 0, 0, 0);
            top->addWidget(rows, 1);
            // Top alignment keeps the list at its own height. Otherwise it would be stretched to
            // the height of the boxes, and its lines, all of fixed height, would drift apart.
            top->addWidget(settings, 0, Qt::AlignTop);
            ml->addLayout(top);
            auto *row = new QHBoxLayout;
            // In a button's text a single "&" marks the next character as the shortcut; "&&" shows
            // one ampersand.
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
            // Hidden at the start and placed under the buttons, so the boxes and buttons above it
            // stay where they are when the warning appears.
            SomewordsnotmatchingwarningLabel31->hide();
            ml->addWidget(SomewordsnotmatchingwarningLabel31);
            ml->addStretch(1);
        }
        ResearchToolsAdvOfficePager1->addPage(multi, QStringLiteral("Multiple Searches"));

        // The page is built completely before it is added. The builder returns it without a place
        // in a pager, so the tab's position is decided here alone.
        QWidget *lists = buildWordListsPage();
        ResearchToolsAdvOfficePager1->addPage(lists, QStringLiteral("Word Lists"));

        QWidget *keywords = buildKeywordToolsPage();
        ResearchToolsAdvOfficePager1->addPage(keywords, QStringLiteral("Keywords"));

        ResearchToolsAdvOfficePager1->addPage(form().buildDIYCorpusPage(), QStringLiteral("DIY Corpus"));

        auto *corpus = panel("CorpusToolsAdvOfficePage");
        {
            auto *tl = new QVBoxLayout(corpus);
            auto *textlist = named(new kv::ui::DataGrid, "CorpusTextListDBAdvGrid");
            CorpusTextListDBAdvGrid = textlist;
            // The grid is for reading and choosing: no editing, whole rows, one at a time. The
            // buttons for the website and the details speak of one text, so a selection of several
            // rows would leave open which one is meant.
            textlist->verticalHeader()->setVisible(false);
            textlist->setSelectionBehavior(QAbstractItemView::SelectRows);
            textlist->setSelectionMode(QAbstractItemView::SingleSelection);
            textlist->setEditTriggers(QAbstractItemView::NoEditTriggers);
            textlist->setAlternatingRowColors(true);
            // The widths of 120, 400 and 200 add up to 720 pixels, with the largest share for the
            // text's citation.
            textlist->setColumns({
                {QStringLiteral("cb_category"), QStringLiteral("cb_category"), QStringLiteral("Category"),
                 Qt::AlignLeft, 120},
                {QStringLiteral("cb_citation"), QStringLiteral("cb_citation"), QStringLiteral("Text"), Qt::AlignLeft,
                 400},
                {QStringLiteral("cb_text_url"), QStringLiteral("cb_text_url"), QStringLiteral("Website"), Qt::AlignLeft,
                 200},
            });
            // The model's parent is this object and not the grid. It therefore lives as long as
            // the search part does, and other methods can fill it through the member.
            CorpusTextListModel = new kv::dataset::DataSetModel(this);
            textlist->setSourceModel(CorpusTextListModel);
            tl->addWidget(textlist, 1);
            auto *cl = new QHBoxLayout;
            // The button row is attached while it is still empty. Widgets added to it afterwards
            // get their parent through the page's layout in the same way.
            tl->addLayout(cl);
            GetCorpusTextListAdvGlowButton = button("GetCorpusTextListAdvGlowButton", QStringLiteral("Get Text List"));
            OpenTextURLButton = button("OpenTextURLButton", QStringLiteral("Open website..."));
            // With this object as the context, the connection ends when the object does, so the
            // captured pointer is not used after that. The handler is passed through guard under
            // its own name.
            QObject::connect(OpenTextURLButton, &QPushButton::clicked, this,
                             kv::system::guard("OpenTextURLButtonClick", [this] { OpenTextURLButtonClick(); }));
            ShowTextDetailsButton = button("ShowTextDetailsButton", QStringLiteral("Show details"));
            GetCorpusStatisticsAdvGlowButton43 =
                button("GetCorpusStatisticsAdvGlowButton43", QStringLiteral("Corpus Statistics"));
            // The order on the page is set here and differs from the order in which the buttons
            // are made: the statistics come first, then the list, then the two buttons for a
            // single text.
            cl->addWidget(GetCorpusStatisticsAdvGlowButton43);
            cl->addWidget(GetCorpusTextListAdvGlowButton);
            cl->addWidget(OpenTextURLButton);
            cl->addWidget(ShowTextDetailsButton);
            cl->addStretch(1);
        }
        ResearchToolsAdvOfficePager1->addPage(corpus, QStringLiteral("Corpus Texts"));

        // The builder returns the page and leaves it to the caller to store it. The member is set
        // before the page is added, so code that wants to turn to this tab can refer to the page
        // itself and not to its index.
        MetaDataFiltersAdvOfficePage1 = buildFiltersPage();
        ResearchToolsAdvOfficePager1->addPage(MetaDataFiltersAdvOfficePage1, QStringLiteral("Filters"));

        auto *llcalc = panel("DIYLLCalcAdvOfficePage");
        DIYLLCalcAdvOfficePage = llcalc;
        // The page is made and stored here, and the form fills it. It is handed over empty, since
        // the form has to install the layout.
        form().buildllcalcpage(llcalc);
        ResearchToolsAdvOfficePager1->addPage(llcalc, QStringLiteral("LL Calculator"));
    }
}

// Returns the page with an inner pager of two tabs, the priming filters and the label filters.
// "Back" stands above that pager and can thus be reached from both.
QWidget *Form5SearchPart::buildFiltersPage()
{
    // The multiple search's advanced filters: priming features and labels, each on its page.
    auto *page = panel("MetaDataFiltersAdvOfficePage1");
    auto *fl = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    AdvGlowButton20 = button("AdvGlowButton20", QStringLiteral("Back"), nullptr,
                             QStringLiteral("Back: Return to the Multiple Searches page"));
    top->addWidget(AdvGlowButton20);
    top->addStretch(1);
    fl->addLayout(top);
    MultiSearchFilterAdvOfficePager1 = named(new kv::ui::Pager, "MultiSearchFilterAdvOfficePager1");
    fl->addWidget(MultiSearchFilterAdvOfficePager1, 1);

    auto *primings = panel("PrimingFiltersAdvOfficePage");
    {
        auto *pl = new QHBoxLayout(primings);
        MultiSearchPrimingsFilterAdvSmoothListBox1 =
            named(new kv::ui::SmoothListBox, "MultiSearchPrimingsFilterAdvSmoothListBox1");
        MultiSearchPrimingsFilterAdvSmoothListBox1->setMinimumWidth(300);
        // The list grows with the window from 300 to 520 pixels; beyond that the column with the
        // button and the warning gets the rest.
        MultiSearchPrimingsFilterAdvSmoothListBox1->setMaximumWidth(520);
        pl->addWidget(MultiSearchPrimingsFilterAdvSmoothListBox1, 1);
        auto *side = new QVBoxLayout;
        AdvGlowButton4 = button("AdvGlowButton4", QStringLiteral("Select all"), nullptr,
                                QStringLiteral("Select all: Tick every priming filter"));
        PrimingfilterwarningLabel31 =
            named(new QLabel(QStringLiteral("At least one item in each group must be selected.")),
                  "PrimingfilterwarningLabel31");
        PrimingfilterwarningLabel31->setWordWrap(true);
        PrimingfilterwarningLabel31->setStyleSheet(QStringLiteral("color: #B00020;"));
        // The text gives the rule for the priming filters: each group needs at least one ticked
        // item. The label starts hidden and takes no room until it is shown.
        PrimingfilterwarningLabel31->hide();
        side->addWidget(AdvGlowButton4, 0, Qt::AlignLeft);
        side->addWidget(PrimingfilterwarningLabel31);
        side->addStretch(1);
        pl->addLayout(side, 1);
    }
    MultiSearchFilterAdvOfficePager1->addPage(primings, QStringLiteral("Priming Filters"));

    auto *labels = panel("LabelFiltersAdvOfficePage");
    {
        // The chosen labels on the left; the label search and list come into the panel on the right.
        auto *ll = new QHBoxLayout(labels);
        auto *left = new QVBoxLayout;
        MultiSearchMetadataFilterAdvSmoothListBox1 =
            named(new kv::ui::SmoothListBox, "MultiSearchMetadataFilterAdvSmoothListBox1");
        // The position in this array becomes the category's id in the list, from 0 for "Category"
        // to 5 for "Neighbourhood". Items added later refer to these ids, so a new kind belongs at
        // the end; putting it in between would move items under other headings.
        const char *kinds[] = {"Category", "Text", "Section", "Producer (text)", "Producer (section)", "Neighbourhood"};
        for (int id = 0; id < 6; ++id)
            MultiSearchMetadataFilterAdvSmoothListBox1->addCategory(id, QString::fromLatin1(kinds[id]));
        MultiSearchMetadataFilterAdvSmoothListBox1->setMinimumWidth(260);
        left->addWidget(MultiSearchMetadataFilterAdvSmoothListBox1, 1);
        // The layout has an object name as well, which makes it possible to find it by name and
        // add further buttons to the row.
        auto *buttons = named(new QHBoxLayout, "LabelFilterButtonsLayout");
        AdvGlowButton13 = button("AdvGlowButton13", QStringLiteral("Select all"), nullptr,
                                 QStringLiteral("Select all: Tick every label filter"));
        AdvGlowButton16 = button("AdvGlowButton16", QStringLiteral("Clear all"), nullptr,
                                 QStringLiteral("Clear all: Untick every label filter"));
        buttons->addWidget(AdvGlowButton13);
        buttons->addWidget(AdvGlowButton16);
        AdvGlowButton17 = button("AdvGlowButton17", QStringLiteral("Add to filter"), nullptr,
                                 QStringLiteral("Add to filter: Add the chosen label to the label filters"));
        // "Add to filter" needs a chosen label, and none is chosen while the page is being built.
        AdvGlowButton17->setEnabled(false);
        buttons->addWidget(AdvGlowButton17);
        buttons->addStretch(1);
        left->addLayout(buttons);
        ll->addLayout(left, 1);
        LabelFiltersAdvSmoothPanel = panel("LabelFiltersAdvSmoothPanel");
        // The panel has a layout although nothing is in it yet. Widgets brought in later have to
        // be added to this layout to be sized with the panel; merely making them children of it
        // would leave them at their old size.
        auto *lp = new QVBoxLayout(LabelFiltersAdvSmoothPanel);
        lp->setContentsMargins(0, 0, 0, 0);
        ll->addWidget(LabelFiltersAdvSmoothPanel, 1);
    }
    MultiSearchFilterAdvOfficePager1->addPage(labels, QStringLiteral("Label Filters"));
    return page;
}

// Returns the page with an inner pager of two tabs. It stores that page and the controls in
// members, but leaves it to buildResearchToolsPage to add the page as a tab.
QWidget *Form5SearchPart::buildWordListsPage()
{
    // The server's saved word lists on one page, the whole corpus's word list on the other.
    auto *lists = panel("WordListsAdvOfficePage1");
    WordListsAdvOfficePage1 = lists;
    auto *wl = new QVBoxLayout(lists);
    WordListsAdvOfficePager = named(new kv::ui::Pager, "WordListsAdvOfficePager");
    wl->addWidget(WordListsAdvOfficePager, 1);

    auto *saved = panel("SavedWordlistsAdvOfficePage");
    {
        auto *sl = new QHBoxLayout(saved);
        WordlistsDBAdvSmoothListBox8 = named(new kv::ui::DBListBox, "WordlistsDBAdvSmoothListBox8");
        WordlistsDBAdvSmoothListBox8->setCaptionTemplate(QStringLiteral("<#display_name>"));
        WordlistsDBAdvSmoothListBox8->setMinimumWidth(220);
        // The list may be 220 to 360 pixels wide. It is added without a stretch factor, so the
        // panel on its right is the first to grow.
        WordlistsDBAdvSmoothListBox8->setMaximumWidth(360);
        sl->addWidget(WordlistsDBAdvSmoothListBox8);
        auto *rightpanel = panel("SavedWordlistsRightPanel");
        rightpanel->setMaximumWidth(720); // the buttons keep a button's width on a wide window
        auto *right = new QVBoxLayout(rightpanel);
        right->setContentsMargins(0, 0, 0, 0);
        HTMLabel2 = named(new kv::ui::MiniHtmlLabel, "HTMLabel2");
        // The text's area keeps at least 80 pixels, so the category filter and the buttons below
        // do not jump up when the text is short. Top alignment lets a short text begin at the top
        // of that area.
        HTMLabel2->setMinimumHeight(80);
        HTMLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        right->addWidget(HTMLabel2);
        auto *row = new QHBoxLayout;
        WordListCategoriesCheckItem8 =
            named(new QCheckBox(QStringLiteral("Category Filter:")), "WordListCategoriesCheckItem8");
        WordlistCategoriesDBAdvSmoothComboBox3 = named(new QComboBox, "WordlistCategoriesDBAdvSmoothComboBox3");
        WordlistCategoriesDBAdvSmoothComboBox3->setMinimumWidth(180);
        row->addWidget(WordListCategoriesCheckItem8);
        row->addWidget(WordlistCategoriesDBAdvSmoothComboBox3, 1);
        right->addLayout(row);
        // Two columns of three buttons: the two sides of Cards & Lines in the first row,
        // frequencies and plots in the second, and in the third the frequencies for all lists
        // beside the copy for the DIY search.
        auto *buttons = new QGridLayout;
        WordListConclinesAdvGlowButtonLeft =
            button("WordListConclinesAdvGlowButtonLeft", QStringLiteral("Cards && Lines (Left Side A)"));
        WordListConclinesAdvGlowButton4 =
            button("WordListConclinesAdvGlowButton4", QStringLiteral("Cards && Lines (Right Side B)"));
        WordlistFrequenciesAdvGlowButton3 = button("WordlistFrequenciesAdvGlowButton3", QStringLiteral("Frequencies"));
        WordlistPlotsAdvGlowButton27 = button("WordlistPlotsAdvGlowButton27", QStringLiteral("Plots"));
        GetAllWordlistFreqsAdvGlowButton3 =
            button("GetAllWordlistFreqsAdvGlowButton3", QStringLiteral("Frequencies for all Wordlists"));
        CopyWordlistforDIYSearchAdvGlowButton33 =
            button("CopyWordlistforDIYSearchAdvGlowButton33", QStringLiteral("Copy Wordlist for DIY Search"));
        buttons->addWidget(WordListConclinesAdvGlowButtonLeft, 0, 0);
        buttons->addWidget(WordListConclinesAdvGlowButton4, 0, 1);
        buttons->addWidget(WordlistFrequenciesAdvGlowButton3, 1, 0);
        buttons->addWidget(WordlistPlotsAdvGlowButton27, 1, 1);
        buttons->addWidget(GetAllWordlistFreqsAdvGlowButton3, 2, 0);
        buttons->addWidget(CopyWordlistforDIYSearchAdvGlowButton33, 2, 1);
        // The handler is a method of the form, reached through form() at the moment of the click.
        // This object is the context, so the connection goes away with the search part.
        connect(CopyWordlistforDIYSearchAdvGlowButton33, &QPushButton::clicked, this,
                kv::system::guard("CopyWordlistforDIYSearchAdvGlowButton33Click",
                                  [this] { form().CopyWordlistforDIYSearchAdvGlowButton33Click(); }));
        right->addLayout(buttons);
        right->addStretch(1);
        sl->addWidget(rightpanel, 1);
        sl->addStretch(0);
    }
    WordListsAdvOfficePager->addPage(saved, QStringLiteral("Saved Wordlists"));

    auto *corpus = panel("CorpusWordlistAdvOfficePage");
    {
        // The corpus word list's settings: changed only through the home-network port.
        auto *cl = new QVBoxLayout(corpus);
        auto *grid = new QGridLayout;
        CheckItem12 = named(new QCheckBox(QStringLiteral("Limit number of results")), "CheckItem12");
        CheckItem12->setChecked(true);
        WordlistLimitAdvSmoothTrackBar = named(new QSlider(Qt::Horizontal), "WordlistLimitAdvSmoothTrackBar");
        // The bar runs from 2000 to 5000 in steps of 500, which gives seven stops. The range is
        // set before the value, because the default range ends at 99 and would cut 2000 down.
        WordlistLimitAdvSmoothTrackBar->setRange(2000, 5000);
        WordlistLimitAdvSmoothTrackBar->setSingleStep(500);
        WordlistLimitAdvSmoothTrackBar->setPageStep(500);
        WordlistLimitAdvSmoothTrackBar->setValue(2000);
        // Disabled without regard to the ticked box beside it. The bar still holds a value, so
        // reading it gives 2000 until code sets another one.
        WordlistLimitAdvSmoothTrackBar->setEnabled(false);
        WordlistLimitAdvSmoothTrackBar->setMaximumWidth(420);
        // The text repeats the bar's starting value by hand, since the connection below reports
        // changes only. If the start of the range is altered, this number has to follow.
        auto *limit = new QLabel(QStringLiteral("2000"));
        limit->setMinimumWidth(limit->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
        connect(WordlistLimitAdvSmoothTrackBar, &QSlider::valueChanged, limit, [limit](int v) { limit->setNum(v); });
        CheckItem13 = named(new QCheckBox(QStringLiteral("Minimum frequency")), "CheckItem13");
        CheckItem13->setChecked(true);
        SpinEdit1 = named(new QSpinBox, "SpinEdit1");
        SpinEdit1->setRange(1, 1000);
        // A minimum frequency of 2 stands for leaving out words that occur once. The least value
        // that can be set is 1, which would leave out no word that occurs at all.
        SpinEdit1->setValue(2);
        SpinEdit1->setEnabled(false);
        SpinEdit1->setMinimumSize(72, 26); // room for the edit field inside the frame
        grid->addWidget(CheckItem12, 0, 0);
        grid->addWidget(WordlistLimitAdvSmoothTrackBar, 0, 1);
        grid->addWidget(limit, 0, 2);
        grid->addWidget(CheckItem13, 1, 0);
        // Left alignment keeps the spin box at its own width; otherwise it would fill the column,
        // which is as wide as the slider above it.
        grid->addWidget(SpinEdit1, 1, 1, Qt::AlignLeft);
        // Column 3 holds no widget. It takes the spare width, so the tick boxes, the slider and
        // its number stay together at the left.
        grid->setColumnStretch(3, 1);
        cl->addLayout(grid);
        auto *row = new QHBoxLayout;
        GetCorpusWordlistAdvGlowButton26 =
            button("GetCorpusWordlistAdvGlowButton26", QStringLiteral("Get Corpus Wordlist"), nullptr,
                   QStringLiteral("Get Corpus Wordlist: The frequency list of the whole corpus"));
        row->addWidget(GetCorpusWordlistAdvGlowButton26);
        row->addStretch(1);
        cl->addLayout(row);
        cl->addStretch(1);
    }
    // Added second, so the saved lists stay the first tab and this one has index 1.
    WordListsAdvOfficePager->addPage(corpus, QStringLiteral("Corpus Wordlist"));
    return lists;
}
