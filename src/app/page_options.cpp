// The Options page: a list of topics, each a page of settings sections. The controls' handlers
// are form5_options.cpp.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "optionlimits.h"

#include "system/guard.h"
#include "ui/polypager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using namespace kv::form;

namespace {

// Builds the widgets of a settings tab: a heading above a pager whose list selects pages of titled
// group boxes. buildOptionsTab creates the pager first, and the four topic builders then fill it
// through the AdvPolyPager2 member, so they cannot run before it exists. Each builder gets a page
// layout from topicpage, fills group boxes by means of the small factories, and keeps the controls
// in members of the form. Starting states are set before signals are connected, so building calls
// none of the form's handlers. Later changes reach those handlers through connections wrapped in
// kv::system::guard.
constexpr int kTopicListWidth = 250;
constexpr int kTopicItemHeight = 36; // the topics have no pictures
// An upper bound, not a fixed width: a narrower viewport still shrinks the sections.
constexpr int kTopicPageWidth = 560;

// The box is created without a parent; adding it to a page's layout gives it one, and with it an
// owner. A box that is never added would leak.
QGroupBox *group(const char *name, const QString &title)
{
    auto *g = named(new QGroupBox(title), name);
    auto *l = new QVBoxLayout(g);
    l->setSpacing(4);
    return g;
}

// The cast is unchecked. It holds only because group() installs a QVBoxLayout on its box, so pass
// nothing here that came from elsewhere or had its layout replaced.
QVBoxLayout *boxof(QGroupBox *g)
{
    return static_cast<QVBoxLayout *>(g->layout());
}

// One topic of the list: its page scrolls when the window is small; the sections stack at
// the top, no wider than they read well. Its tag numbers its help text from 1 (0: none).
QVBoxLayout *topicpage(kv::ui::PolyPager *pager, const QString &caption, int helptag)
{
    // The page takes a new layout on the next line, so it must come from the pager without one.
    QWidget *page = pager->addItem(caption, {}, helptag);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The scroll area resizes the content to its viewport, so the sections follow the window's
    // width until the maximum below stops them. In a viewport 800 wide the content stays at 560
    // and the alignment puts the spare 240 on the right.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setMaximumWidth(kTopicPageWidth);
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(12);
    // The scroll area takes ownership of the content. The content's layout is installed before
    // this call, which a scroll area needs to work out the size of its widget.
    scroll->setWidget(content);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(scroll);
    // Callers get the layout inside the scroll area, not the page's own, so whatever they add
    // scrolls with the rest.
    return l;
}

// Radio items of one group side by side.
QHBoxLayout *radiorow(std::initializer_list<QRadioButton *> items)
{
    // The row has no parent widget yet; the buttons get theirs when the caller adds the row to a
    // group box's layout.
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    for (QRadioButton *r : items)
        row->addWidget(r);
    // The trailing stretch takes the spare width, which keeps the items together on the left
    // instead of spread over the row.
    row->addStretch(1);
    return row;
}

QCheckBox *checkitem(const char *name, const QString &caption, bool checked)
{
    auto *c = named(new QCheckBox(caption), name);
    // Nothing is connected to the new box yet, so this starting state reaches no handler. A later
    // setChecked that changes the state does emit toggled.
    c->setChecked(checked);
    return c;
}

QRadioButton *radioitem(const char *name, const QString &caption, bool checked)
{
    auto *r = named(new QRadioButton(caption), name);
    // Within one radiogroup set exactly one item should be created checked; the exclusive group
    // then keeps it that way when the user chooses another.
    r->setChecked(checked);
    return r;
}

// An exclusive set of radio items; each set is a group of its own whatever its parent.
void radiogroup(QWidget *owner, std::initializer_list<QRadioButton *> items)
{
    // The owner holds the group object only. The buttons still belong to the widget they are laid
    // out in, and being in a group does not affect where they are shown.
    auto *g = new QButtonGroup(owner);
    g->setExclusive(true);
    for (QRadioButton *r : items)
        g->addButton(r);
}

// A caption on the left and its command button on the right.
QHBoxLayout *commandrow(const QString &caption, QPushButton *b)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(caption);
    label->setWordWrap(true);
    // The stretch of 1 gives the caption all width the button does not need, which pushes the
    // button to the right edge.
    row->addWidget(label, 1);
    // A common minimum width lines up short captions such as "Clear" and "Font..." when several
    // rows stand below each other.
    b->setMinimumWidth(72);
    row->addWidget(b);
    return row;
}

// The widget w is the connection's context, so the connection ends when w is destroyed and a
// handler that captures the form is not called after it. The name is what the guard is given to
// identify the handler. Unlike toggled, clicked is not emitted when code calls setChecked.
template <typename F> void onclick(QObject *w, QAbstractButton *b, const char *name, F f)
{
    QObject::connect(b, &QAbstractButton::clicked, w, kv::system::guard(name, std::move(f)));
}

// The signal reports every change of state, made by the user or by code calling setChecked, so
// handlers must cope with both. It is not emitted when the state stays the same. Handlers that
// take no argument simply ignore the new state.
template <typename F> void ontoggle(QObject *w, QAbstractButton *b, const char *name, F f)
{
    QObject::connect(b, &QAbstractButton::toggled, w, kv::system::guard(name, std::move(f)));
}

} // namespace

// Call this once the three font buttons exist, since they are dereferenced at the end. The steps
// are ordered: pager, then topics, then a pass over all pages that closes each one with a stretch.
void Form5SettingsPart::buildOptionsTab()
{
    OptionsTab = panel("OptionsTab");
    auto *pagelayout = pageLayout(OptionsTab, nullptr);
    // No gap between the heading and the pager, so the heading's bottom border meets the topic
    // list directly.
    pagelayout->setSpacing(0);
    auto *title = named(new QLabel(QStringLiteral("Settings")), "OptionsSettingsHeading");
    {
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setContentsMargins(10, 6, 10, 6);
        // The selector matches the label's object name. If the name above changes, this string
        // must change with it, or the gradient and the border are lost without any error.
        title->setStyleSheet(
            QStringLiteral("#OptionsSettingsHeading { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, "
                           "stop:0 #F7F9FC, stop:1 #E3E9F2); border-bottom: 1px solid #C5CEDB; }"));
    }
    pagelayout->addWidget(title);
    AdvPolyPager2 = named(new kv::ui::PolyPager, "AdvPolyPager2");
    AdvPolyPager2->setListWidth(kTopicListWidth);
    AdvPolyPager2->setItemHeight(kTopicItemHeight);
    // The stretch of 1 gives the pager all the height left below the heading.
    pagelayout->addWidget(AdvPolyPager2, 1);

    // The order of these calls is the order in which topics are added to the pager. They must all
    // come before the loop below, which visits only the pages that exist by then; a topic added
    // later would not get its closing stretch.
    buildOptionsSearchTopics();
    buildOptionsTableTopics();
    buildOptionsChartTopics();
    buildOptionsAccessTopics();

    // Sections keep to the top of their page; the line views add one more to "Ranking methods".
    for (int i = 0; i < AdvPolyPager2->itemCount(); ++i)
        if (auto *scroll = AdvPolyPager2->page(i)->findChild<QScrollArea *>())
            static_cast<QVBoxLayout *>(scroll->widget()->layout())->addStretch(1);

    // The three buttons share one handler, which learns from its argument which of them was
    // pressed; the guard name is the same for all three as well.
    for (const auto &[b, hint] : {std::pair{increaseFontSizeButton, "Increase the font size for text on this tab."},
                                  std::pair{DecreaseFontSizeButton, "Decrease the font size for text on this tab."},
                                  std::pair{FontDialogButton, "Change font settings for text on this tab."}}) {
        b->setToolTip(QString::fromLatin1(hint));
        // A plain copy of the pointer for the lambda to capture, because a structured binding such
        // as b cannot be captured before C++20. Each connection holds its own button.
        QToolButton *sender = b;
        connect(b, &QToolButton::clicked, this, kv::system::guard("DecreaseFontSizeButtonClick", [this, sender] {
                    DecreaseFontSizeButtonClick(sender);
                }));
    }
}

// "Search suggestions", "Ranking methods" and "Results".
void Form5SettingsPart::buildOptionsSearchTopics()
{
    // ---- "Search suggestions"
    {
        // The controls below are created without a parent, so each must end up in a layout that
        // reaches this page. The same pattern repeats in every topic block.
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Search suggestions"), 1);
        auto *suggestions = group("SearchSuggestionsGroupBox", QStringLiteral("Similar meaning suggestions"));
        QVBoxLayout *l = boxof(suggestions);
        Similarmeaningcheckitem1 = checkitem("Similarmeaningcheckitem1", QStringLiteral("English (WordNet)"), true);
        Similarmeaningcheckitem2 =
            checkitem("Similarmeaningcheckitem2", QStringLiteral("English Using Stems (WordNet)"), true);
        Similarmeaningcheckitem6 = checkitem("Similarmeaningcheckitem6", QStringLiteral("English (FrameNet)"), true);
        Similarmeaningcheckitem3 = checkitem("Similarmeaningcheckitem3", QStringLiteral("Chinese"), true);
        Similarmeaningcheckitem4 = checkitem("Similarmeaningcheckitem4", QStringLiteral("Chinese Using Stems"), true);
        Similarmeaningcheckitem5 =
            checkitem("Similarmeaningcheckitem5", QStringLiteral("Signposting and Connectors"), true);
        // The order of this list is the order on screen, and it differs from the numbers in the
        // names: item 6 stands third, so that the English sources stay together.
        for (QCheckBox *c : {Similarmeaningcheckitem1, Similarmeaningcheckitem2, Similarmeaningcheckitem6,
                             Similarmeaningcheckitem3, Similarmeaningcheckitem4, Similarmeaningcheckitem5}) {
            l->addWidget(c);
            // All six boxes call the same handler without saying which one changed, so the handler
            // has to look at the boxes themselves.
            ontoggle(this, c, "Similarmeaningcheckitem1ItemCheckChanged",
                     [this] { Similarmeaningcheckitem1ItemCheckChanged(); });
        }
        ButtonItem11 = button("ButtonItem11", QStringLiteral("Clear"));
        l->addLayout(commandrow(QStringLiteral("Clear all"), ButtonItem11));
        onclick(this, ButtonItem11, "ButtonItem11ItemButtonClick", [this] { ButtonItem11ItemButtonClick(); });
        page->addWidget(suggestions);
    }

    // ---- "Ranking methods": the line views put the default order's caption and its button here.
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Ranking methods"), 2);
        // The box is left empty and untitled, and no member keeps a pointer to it, so its object
        // name is the way to find it again. Keep the name when changing this line.
        page->addWidget(group("RankingMethodsGroupBox", QString()));
        auto *exact = group("ExactMatchesGroupBox", QStringLiteral("Exact Matches"));
        ScreenoutduplicatesCheckItem2 =
            checkitem("ScreenoutduplicatesCheckItem2", QStringLiteral("Hide duplicate sentences"), false);
        boxof(exact)->addWidget(ScreenoutduplicatesCheckItem2);
        page->addWidget(exact);
    }

    // ---- "Results"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Results"), 3);
        auto *lines = group("ConcordanceLinesGroupBox", QStringLiteral("Number of lines"));
        QVBoxLayout *l = boxof(lines);
        auto *caption = new QLabel(QStringLiteral("Concordance lines per request:"));
        // The value beside the slider, as wide as the largest one so the slider never moves.
        auto *label = named(new QLabel, "LimitSettingLabel");
        LimitSetting = named(new QSlider(Qt::Horizontal), "LimitSetting");
        // Setting the range lifts the new slider's value from 0 to 200 at once. This happens
        // before valueChanged is connected, so nothing reacts to it.
        LimitSetting->setRange(200, 500);
        LimitSetting->setSingleStep(50);
        LimitSetting->setPageStep(50);
        // The ticks match the steps, so each mark is a value the slider can rest on: 200, 250 and
        // so on up to 500.
        LimitSetting->setTickInterval(50);
        LimitSetting->setTickPosition(QSlider::TicksBelow);
        LimitSetting->setToolTip(QStringLiteral("How many concordance lines each search asks the server for."));
        QSlider *slider = LimitSetting;
        // The fixed locale gives the same digits and grouping on every system, whatever the user's
        // regional settings. The label's width and its text both use this function, so they cannot
        // disagree on the format.
        const auto shown = [](int n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); };
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(shown(slider->maximum())));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Dragging lands on whole steps only.
        QObject::connect(slider, &QSlider::valueChanged, slider, [slider, label, shown](int n) {
            // Rounds to the nearest 50, with halves going up: 224 gives 249 / 50 = 4 and so 200,
            // while 225 gives 250 / 50 = 5 and so 250. Both ends of the range are multiples of 50,
            // so the result never falls outside it.
            const int step = (n + 25) / 50 * 50;
            if (step != n) {
                // This emits valueChanged again with the rounded value, and that nested call
                // writes the label. It ends there because a multiple of 50 rounds to itself. The
                // raw value has already been emitted, so other listeners to this signal can see
                // both, for instance 312 and then 300.
                slider->setValue(step);
                return;
            }
            label->setText(shown(n));
        });
        LimitSetting->setValue(200);
        // The slider already stands at 200 from setRange, so the call above changes nothing and
        // emits nothing. Without this line the label would stay empty until the first move.
        label->setText(shown(LimitSetting->value()));
        l->addWidget(caption);
        auto *sliderrow = new QHBoxLayout;
        sliderrow->addWidget(LimitSetting, 1);
        sliderrow->addWidget(label);
        l->addLayout(sliderrow);
        auto *row = new QHBoxLayout;
        AdvGlowButton2 = button("AdvGlowButton2", QStringLiteral("Slow"), nullptr,
                                QStringLiteral("More lines per search: slower answers."));
        AdvGlowButton6 = button("AdvGlowButton6", QStringLiteral("Fast"), nullptr,
                                QStringLiteral("Fewer lines per search: quicker answers."));
        AdvGlowButton9 = button("AdvGlowButton9", QStringLiteral("Default"));
        for (QPushButton *b : {AdvGlowButton2, AdvGlowButton6, AdvGlowButton9})
            row->addWidget(b);
        row->addStretch(1);
        l->addLayout(row);
        // The three presets leave the choice of value to their handlers; a handler that sets the
        // slider gets the label updated through valueChanged.
        onclick(this, AdvGlowButton2, "AdvGlowButton2Click", [this] { AdvGlowButton2Click(); });
        onclick(this, AdvGlowButton6, "AdvGlowButton6Click", [this] { AdvGlowButton6Click(); });
        onclick(this, AdvGlowButton9, "AdvGlowButton9Click", [this] { AdvGlowButton9Click(); });
        page->addWidget(lines);

        auto *display = group("ConcordanceDisplayGroupBox", QStringLiteral("Concordance display"));
        jumptolinesplus = radioitem("jumptolinesplus", QStringLiteral("Lines +"), true);
        jumptocards = radioitem("jumptocards", QStringLiteral("Cards"), false);
        jumptolines = radioitem("jumptolines", QStringLiteral("Lines"), false);
        // The group is made before the handlers are connected below. From then on one choice makes
        // two calls: going from "Lines +" to "Cards" calls jumptolinesplusItemCheckChanged(false)
        // and jumptocardsItemCheckChanged(true). A handler must therefore test its argument before
        // it acts.
        radiogroup(this, {jumptolinesplus, jumptocards, jumptolines});
        boxof(display)->addLayout(radiorow({jumptolinesplus, jumptocards, jumptolines}));
        ontoggle(this, jumptolinesplus, "jumptolinesplusItemCheckChanged",
                 [this](bool on) { jumptolinesplusItemCheckChanged(on); });
        ontoggle(this, jumptocards, "jumptocardsItemCheckChanged",
                 [this](bool on) { jumptocardsItemCheckChanged(on); });
        ontoggle(this, jumptolines, "jumptolinesItemCheckChanged",
                 [this](bool on) { jumptolinesItemCheckChanged(on); });
        page->addWidget(display);

        auto *details = group("ResultsGroupBox", QStringLiteral("Details"));
        ShowCitationCheckItem = checkitem("ShowCitationCheckItem", QStringLiteral("Show citation"), true);
        ShowFullContextOptionCheckItem =
            checkitem("ShowFullContextOptionCheckItem", QStringLiteral("Show full context"), true);
        ExtraSpaceforPunctCheckItem9 =
            checkitem("ExtraSpaceforPunctCheckItem9", QStringLiteral("Extra space for punctuation"), false);
        GreyoutCheckItem9 = checkitem("GreyoutCheckItem9", QStringLiteral("Use grey for # #"), true);
        for (QCheckBox *c :
             {ShowCitationCheckItem, ShowFullContextOptionCheckItem, ExtraSpaceforPunctCheckItem9, GreyoutCheckItem9})
            boxof(details)->addWidget(c);
        ontoggle(this, ShowCitationCheckItem, "ShowCitationCheckItemItemCheckChanged",
                 [this](bool on) { ShowCitationCheckItemItemCheckChanged(on); });
        ontoggle(this, ShowFullContextOptionCheckItem, "ShowFullContextOptionCheckItemItemCheckChanged",
                 [this](bool on) { ShowFullContextOptionCheckItemItemCheckChanged(on); });
        ontoggle(this, ExtraSpaceforPunctCheckItem9, "ExtraSpaceforPunctCheckItem9ItemCheckChanged",
                 [this](bool on) { ExtraSpaceforPunctCheckItem9ItemCheckChanged(on); });
        page->addWidget(details);
    }
}

// "Tables", "Clouds" and "Collocations".
void Form5SettingsPart::buildOptionsTableTopics()
{
    // ---- "Tables"
    {
        // The help tag 4 is used by "Clouds" too, so both topics lead to the same help text. Tags
        // need not be unique, and they are not positions in the list.
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Tables"), 4);
        auto *lines = group("LinesAndCardsGroupBox", QStringLiteral("Lines and Cards"));
        ButtonItem1 = button("ButtonItem1", QStringLiteral("Font..."));
        boxof(lines)->addLayout(commandrow(QStringLiteral("Font for lines and cards"), ButtonItem1));
        KWICOptionsBandsCheckbox =
            checkitem("KWICOptionsBandsCheckbox", QStringLiteral("Show bands on alternate lines"), true);
        boxof(lines)->addWidget(KWICOptionsBandsCheckbox);
        page->addWidget(lines);

        auto *other = group("TablesGroupBox", QStringLiteral("Other tables"));
        ButtonItem5 = button("ButtonItem5", QStringLiteral("Font..."));
        boxof(other)->addLayout(commandrow(QStringLiteral("Font for other tables"), ButtonItem5));
        ShowBandsonOtherGridsCheckItem9 =
            checkitem("ShowBandsonOtherGridsCheckItem9", QStringLiteral("Show bands on alternate lines"), true);
        ShowArrowIndicatorsCheckItem10 =
            checkitem("ShowArrowIndicatorsCheckItem10", QStringLiteral("Show arrow indicators"), true);
        boxof(other)->addWidget(ShowBandsonOtherGridsCheckItem9);
        boxof(other)->addWidget(ShowArrowIndicatorsCheckItem10);
        page->addWidget(other);

        auto *normalized = group("NormalizedFrequenciesGroupBox", QStringLiteral("Normalized Frequencies"));
        PerthousandRadioItem25 = radioitem("PerthousandRadioItem25", QStringLiteral("Per thousand"), true);
        PermillionRadioItem26 = radioitem("PermillionRadioItem26", QStringLiteral("Per million"), false);
        // Both items sit in one box and start with "Per thousand" checked; the explicit group
        // keeps the pair exclusive.
        radiogroup(this, {PerthousandRadioItem25, PermillionRadioItem26});
        boxof(normalized)->addLayout(radiorow({PerthousandRadioItem25, PermillionRadioItem26}));
        page->addWidget(normalized);
        onclick(this, ButtonItem1, "ButtonItem1ItemButtonClick", [this] { ButtonItem1ItemButtonClick(); });
        onclick(this, ButtonItem5, "ButtonItem5ItemButtonClick", [this] { ButtonItem5ItemButtonClick(); });
        ontoggle(this, KWICOptionsBandsCheckbox, "KWICOptionsBandsCheckboxItemCheckChanged",
                 [this](bool on) { KWICOptionsBandsCheckboxItemCheckChanged(on); });
        ontoggle(this, ShowBandsonOtherGridsCheckItem9, "ShowBandsonOtherGridsCheckItem9ItemCheckChanged",
                 [this](bool on) { ShowBandsonOtherGridsCheckItem9ItemCheckChanged(on); });
    }

    // ---- "Clouds"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Clouds"), 4);
        auto *clouds = group("CloudsGroupBox", QStringLiteral("Clouds"));
        ButtonItem15 = button("ButtonItem15", QStringLiteral("Font..."));
        ButtonItem16 = button("ButtonItem16", QStringLiteral("Font..."));
        boxof(clouds)->addLayout(commandrow(QStringLiteral("Font for large clouds"), ButtonItem15));
        boxof(clouds)->addLayout(commandrow(QStringLiteral("Font for small clouds"), ButtonItem16));
        page->addWidget(clouds);

        auto *size = group("LLCloudSizeGroupBox", QStringLiteral("LL Cloud Size"));
        UseLLStatforLLCloudRadioItem25 =
            radioitem("UseLLStatforLLCloudRadioItem25", QStringLiteral("Use LL statistic"), true);
        RadioItem26 = radioitem("RadioItem26", QStringLiteral("Use frequency"), false);
        // Every pair on this page needs a group of its own, so that a choice here leaves the
        // "Default view" pair alone.
        radiogroup(this, {UseLLStatforLLCloudRadioItem25, RadioItem26});
        boxof(size)->addLayout(radiorow({UseLLStatforLLCloudRadioItem25, RadioItem26}));
        page->addWidget(size);

        auto *view = group("DefaultCloudViewGroupBox", QStringLiteral("Default view"));
        DefaulttoCloudsRadioItem16 = radioitem("DefaulttoCloudsRadioItem16", QStringLiteral("Clouds"), true);
        DefaulttoTablesRadioItem16 = radioitem("DefaulttoTablesRadioItem16", QStringLiteral("Tables"), false);
        radiogroup(this, {DefaulttoCloudsRadioItem16, DefaulttoTablesRadioItem16});
        boxof(view)->addLayout(radiorow({DefaulttoCloudsRadioItem16, DefaulttoTablesRadioItem16}));
        // One handler serves both buttons and is called twice for each switch, once for the button
        // going off and once for the one going on. It gets the button and the new state, so it can
        // ignore the call with false. The lambda captures r by value because r changes with each
        // pass.
        for (QRadioButton *r : {DefaulttoCloudsRadioItem16, DefaulttoTablesRadioItem16})
            ontoggle(this, r, "DefaulttoCloudsRadioItem16ItemCheckChanged",
                     [this, r](bool on) { DefaulttoCloudsRadioItem16ItemCheckChanged(r, on); });
        page->addWidget(view);
        // The handlers' numbers do not follow the buttons' here: ButtonItem15, for large clouds,
        // calls ButtonItem2ItemButtonClick, and ButtonItem16, for small clouds, calls
        // ButtonItem3ItemButtonClick. Go by these two lines when tracing a click.
        onclick(this, ButtonItem15, "ButtonItem2ItemButtonClick", [this] { ButtonItem2ItemButtonClick(); });
        onclick(this, ButtonItem16, "ButtonItem3ItemButtonClick", [this] { ButtonItem3ItemButtonClick(); });
    }

    // ---- "Collocations"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Collocations"), 5);
        auto *collocations = group("CollocationMeasureGroupBox", QStringLiteral("Collocation Measure"));
        RadioItem2 = radioitem("RadioItem2", QStringLiteral("Log-Likelihood"), true);
        RadioItem19 = radioitem("RadioItem19", QStringLiteral("Delta P"), false);
        RadioItem3 = radioitem("RadioItem3", QStringLiteral("MI3"), false);
        RadioItem4 = radioitem("RadioItem4", QStringLiteral("T-Score"), false);
        RadioItem5 = radioitem("RadioItem5", QStringLiteral("Dice"), false);
        RadioItem6 = radioitem("RadioItem6", QStringLiteral("Clusters"), false);
        // This list and the one in the loop below must name the same items. One left out here
        // would not be exclusive with the others; one left out below would be neither shown nor
        // connected.
        radiogroup(this, {RadioItem2, RadioItem19, RadioItem3, RadioItem4, RadioItem5, RadioItem6});
        for (QRadioButton *r : {RadioItem2, RadioItem19, RadioItem3, RadioItem4, RadioItem5, RadioItem6}) {
            boxof(collocations)->addWidget(r);
            // A change of measure makes two calls to the shared handler, one for each button
            // involved. From "Log-Likelihood" to "Dice" they are RadioItem2 with false and
            // RadioItem5 with true.
            ontoggle(this, r, "RadioItem2ItemCheckChanged", [this, r](bool on) { RadioItem2ItemCheckChanged(r, on); });
        }
        page->addWidget(collocations);
    }
}

// "Charts" and "Plots".
void Form5SettingsPart::buildOptionsChartTopics()
{
    // ---- "Charts"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Charts"), 6);
        auto *charts = group("ChartsGroupBox", QStringLiteral("Colours"));
        auto *swatches = new QHBoxLayout;
        swatches->setSpacing(6);
        int n = 1;
        // The loop goes over the addresses of the members, not their values, because it is what
        // assigns them; before it runs the pointers do not yet lead to buttons.
        for (QPushButton **b : {&ChartColor1Button, &ChartColor2Button, &ChartColor3Button, &ChartColor4Button,
                                &ChartColor5Button, &ChartColor6Button}) {
            // Counts from 1, so the names run from ChartColor1Button to ChartColor6Button in step
            // with the list of members. The array lives for one pass only, so the pointer taken
            // from it must not be kept.
            const QByteArray name = "ChartColor" + QByteArray::number(n++) + "Button";
            *b = button(name.constData(), QString());
            (*b)->setFixedSize(36, 24);
            (*b)->setToolTip(QStringLiteral("Choose this chart colour"));
            // A copy of the button's pointer for the lambda, as b itself points at a member and
            // lasts only for this pass. The shared handler tells the six buttons apart by it.
            QPushButton *colourbutton = *b;
            onclick(this, colourbutton, "ChartColor1ButtonClick",
                    [this, colourbutton] { ChartColor1ButtonClick(colourbutton); });
            swatches->addWidget(colourbutton);
        }
        swatches->addStretch(1);
        boxof(charts)->addLayout(swatches);
        page->addWidget(charts);

        auto *font = group("ChartFontGroupBox", QStringLiteral("Chart Font"));
        ButtonItem12 = button("ButtonItem12", QStringLiteral("Font..."));
        boxof(font)->addLayout(commandrow(QStringLiteral("Font for legend and axis labels"), ButtonItem12));
        page->addWidget(font);
        onclick(this, ButtonItem12, "ButtonItem12ItemButtonClick", [this] { ButtonItem12ItemButtonClick(); });

        auto *freq = group("FrequenciesTabGroupBox", QStringLiteral("Frequencies Tab"));
        RadioItem20 = radioitem("RadioItem20", QStringLiteral("Whole Corpus"), true);
        RadioItem21 = radioitem("RadioItem21", QStringLiteral("Categories"), false);
        radiogroup(this, {RadioItem20, RadioItem21});
        boxof(freq)->addLayout(radiorow({RadioItem20, RadioItem21}));
        page->addWidget(freq);

        auto *graphs = group("GraphsTabGroupBox", QStringLiteral("Graphs Tab"));
        GraphsTabShowValuesforWholeCorpusCheckItem9 = checkitem("GraphsTabShowValuesforWholeCorpusCheckItem9",
                                                                QStringLiteral("Show values for whole corpus"), false);
        fixyaxisCheckItem = checkitem("fixyaxisCheckItem", QStringLiteral("Fix Y-Axis maximum at 100%"), true);
        boxof(graphs)->addWidget(GraphsTabShowValuesforWholeCorpusCheckItem9);
        boxof(graphs)->addWidget(fixyaxisCheckItem);
        ChartVertical = radioitem("ChartVertical", QStringLiteral("Vertical"), true);
        ChartHorizontal = radioitem("ChartHorizontal", QStringLiteral("Horizontal"), false);
        // Only the two orientation items are exclusive; the check items above them in the same box
        // switch independently.
        radiogroup(this, {ChartVertical, ChartHorizontal});
        boxof(graphs)->addLayout(radiorow({ChartVertical, ChartHorizontal}));
        page->addWidget(graphs);
    }

    // ---- "Plots"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Plots"), 0);
        auto *plots = group("PlotsGroupBox", QStringLiteral("Plot Settings"));
        auto *form = new QGridLayout;
        BucketCountSpinEdit = named(new QSpinBox, "BucketCountSpinEdit");
        // The arrows move by 5, but unlike the slider for lines this field does not round. A typed
        // 37 stays 37 and the next step up gives 42, so code that reads the value must not expect
        // a multiple of 5.
        BucketCountSpinEdit->setRange(5, 100);
        BucketCountSpinEdit->setSingleStep(5);
        BucketCountSpinEdit->setValue(80);
        PlotLineWidthSpinEdit = named(new QSpinBox, "PlotLineWidthSpinEdit");
        PlotLineWidthSpinEdit->setRange(kMinPlotLineWidth, kMaxPlotLineWidth);
        PlotLineWidthSpinEdit->setSingleStep(2);
        // The spin box clamps this to the range set above, so a minimum raised over 2 would also
        // change the starting width.
        PlotLineWidthSpinEdit->setValue(2);
        for (QSpinBox *spin : {BucketCountSpinEdit, PlotLineWidthSpinEdit})
            spin->setMinimumSize(72, 26); // room for the edit field inside the frame
        form->addWidget(new QLabel(QStringLiteral("Number of buckets")), 0, 0);
        form->addWidget(BucketCountSpinEdit, 0, 1);
        form->addWidget(new QLabel(QStringLiteral("Line width")), 1, 0);
        form->addWidget(PlotLineWidthSpinEdit, 1, 1);
        // The empty third column takes the spare width, which keeps the fields next to their
        // captions.
        form->setColumnStretch(2, 1);
        form->setHorizontalSpacing(12);
        boxof(plots)->addLayout(form);
        page->addWidget(plots);
        // Connected after the starting values are set, so those cause no call. While the user
        // types, the signal comes for each acceptable value on the way: entering 85 in an emptied
        // field reports 8 first, then 85. The handler must therefore bear being called in quick
        // succession.
        connect(BucketCountSpinEdit, &QSpinBox::valueChanged, this,
                kv::system::guard("BucketCountSpinEditChange", [this] { BucketCountSpinEditChange(); }));
        connect(PlotLineWidthSpinEdit, &QSpinBox::valueChanged, this,
                kv::system::guard("PlotLineWidthSpinEditChange", [this] { PlotLineWidthSpinEditChange(); }));

        auto *colourgroup = group("PlotColoursGroupBox", QStringLiteral("Plot Colours"));
        PlotColourSilversRadioItem25 =
            radioitem("PlotColourSilversRadioItem25", QStringLiteral("Silver to Black"), true);
        PlotColourBluesRadioItem26 =
            radioitem("PlotColourBluesRadioItem26", QStringLiteral("Light Blue to Black"), false);
        radiogroup(this, {PlotColourSilversRadioItem25, PlotColourBluesRadioItem26});
        // Makes a small sample bar running from the given colour on the left to black on the
        // right. The name serves twice, as object name and as the style's selector, so the style
        // applies to this bar alone. Both placeholders are filled in a single arg call, so text
        // put in for the first is not searched for the second.
        auto swatch = [](const char *name, const QString &from) {
            QWidget *s = panel(name);
            s->setFixedSize(60, 12);
            s->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 %2, "
                                            "stop:1 #000000); border: 1px solid #8090A0; }")
                                 .arg(QString::fromLatin1(name), from));
            return s;
        };
        PlotGreys = swatch("PlotGreys", QStringLiteral("#C0C0C0"));
        PlotBlues = swatch("PlotBlues", QStringLiteral("#A6CAF0"));
        // Each bar stands in the same grid row as the radio item it illustrates, and the grid
        // lines up both bars whatever the length of the captions.
        auto *colours = new QGridLayout;
        colours->addWidget(PlotColourSilversRadioItem25, 0, 0);
        colours->addWidget(PlotGreys, 0, 1);
        colours->addWidget(PlotColourBluesRadioItem26, 1, 0);
        colours->addWidget(PlotBlues, 1, 1);
        colours->setColumnStretch(2, 1);
        boxof(colourgroup)->addLayout(colours);
        page->addWidget(colourgroup);
    }
}

// "Special Access" and "Load/save settings".
void Form5SettingsPart::buildOptionsAccessTopics()
{
    // ---- "Special Access": its buttons' handlers are connected with the connection's controls.
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Special Access"), 7);
        auto *access = group("SpecialAccessGroupBox", QStringLiteral("Special Access"));
        QVBoxLayout *l = boxof(access);
        Memo1 = named(new QPlainTextEdit, "Memo1");
        // The fixed height keeps the section compact; longer text scrolls inside the field instead
        // of pushing the buttons down.
        Memo1->setFixedHeight(96);
        l->addWidget(Memo1);
        auto *row = new QHBoxLayout;
        AdvGlowButton12 = button("AdvGlowButton12", QStringLiteral("OK"));
        AdvGlowButton22 = button("AdvGlowButton22", QStringLiteral("Clear"));
        AdvGlowButton24 = button("AdvGlowButton24", QStringLiteral("Load..."));
        row->addWidget(AdvGlowButton12);
        row->addWidget(AdvGlowButton22);
        row->addWidget(AdvGlowButton24);
        row->addStretch(1);
        l->addLayout(row);
        page->addWidget(access);
    }

    // ---- "Load/save settings"
    {
        QVBoxLayout *page = topicpage(AdvPolyPager2, QStringLiteral("Load/save settings"), 8);
        auto *files = group("LoadSaveSettingsGroupBox", QStringLiteral("Load/save settings"));
        QVBoxLayout *l = boxof(files);
        ButtonItem8 = button("ButtonItem8", QStringLiteral("Load..."));
        ButtonItem9 = button("ButtonItem9", QStringLiteral("Save..."));
        ButtonItem6 = button("ButtonItem6", QStringLiteral("Reset"), nullptr,
                             QStringLiteral("Every option back to the program's defaults."));
        // The rows appear in the order they are added, not the order in which the buttons were
        // created. The check item thus follows the load and save rows, and the reset row comes
        // last.
        l->addLayout(commandrow(QStringLiteral("Load settings from file"), ButtonItem8));
        l->addLayout(commandrow(QStringLiteral("Save settings to file"), ButtonItem9));
        DIYSettingsImportExportCheckItem16 =
            checkitem("DIYSettingsImportExportCheckItem16", QStringLiteral("Include DIY Corpus Settings"), true);
        l->addWidget(DIYSettingsImportExportCheckItem16);
        l->addLayout(commandrow(QStringLiteral("All options back to their defaults"), ButtonItem6));
        onclick(this, ButtonItem8, "ButtonItem8ItemButtonClick", [this] { ButtonItem8ItemButtonClick(); });
        onclick(this, ButtonItem9, "ButtonItem9ItemButtonClick", [this] { ButtonItem9ItemButtonClick(); });
        onclick(this, ButtonItem6, "ButtonItem6ItemButtonClick", [this] { ButtonItem6ItemButtonClick(); });
        page->addWidget(files);

        // Its handler is connected with the connection's controls.
        auto *registry = group("RegistrySettingsGroupBox", QStringLiteral("Registry settings"));
        ButtonItem10 = button("ButtonItem10", QStringLiteral("Clear"));
        boxof(registry)->addLayout(commandrow(QStringLiteral("Clear Kvo file associations"), ButtonItem10));
        // This button is connected on the spot; ButtonItem13 below gets no connection in this
        // function.
        onclick(this, ButtonItem10, "ButtonItem10ItemButtonClick", [this] { ButtonItem10ItemButtonClick(); });
        ButtonItem13 = button("ButtonItem13", QStringLiteral("Clear"));
        boxof(registry)->addLayout(commandrow(QStringLiteral("Clear \"Home Network\" setting"), ButtonItem13));
        page->addWidget(registry);
    }
}
