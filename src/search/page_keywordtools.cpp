// The "Keywords" page of the research tools: clusters, label keywords, cross-corpus keywords,
// feature keywords and key keywords, each with its options and its launch button.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "ui/advedit.h"
#include "ui/buttonbar.h"
#include "ui/dblistbox.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

using namespace kv::form;

namespace {

// An option list of a tool: a framed column of items with the list's hint.
QFrame *optionlist(const QString &hint)
{
    auto *f = new QFrame;
    f->setFrameShape(QFrame::StyledPanel);
    f->setToolTip(hint);
    f->setMaximumWidth(620); // options read as one column, not spread over a wide window
    // Passing the frame to the constructor installs this layout on it. optionlayout relies on
    // that, and widgets added through it become children of the frame.
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(2);
    return f;
}

// The cast is unchecked, so this may be called only with a frame made by optionlist, whose layout
// is a QVBoxLayout. A frame with a different kind of layout would give undefined behaviour, and
// one without a layout a null pointer.
QVBoxLayout *optionlayout(QFrame *list)
{
    return static_cast<QVBoxLayout *>(list->layout());
}

// The caption is placed inside bold tags and shown as rich text, so a "<" or "&" in it would be
// read as markup.
void optionsection(QFrame *list, const QString &caption)
{
    optionlayout(list)->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(caption)));
}

// "Maximum number of results" with its track bar and the number it stands at.
QSlider *limitrow(QFrame *list, const char *name, int minimum, int maximum, int step)
{
    auto *bar = named(new QSlider(Qt::Horizontal), name);
    bar->setRange(minimum, maximum);
    // Keys and clicks on the groove move by one step, so 500 to 1000 by 100 has six stops.
    // Dragging can still stop between two ticks, so code that reads the value must not take it for
    // a multiple of the step.
    bar->setSingleStep(step);
    bar->setPageStep(step);
    bar->setTickInterval(step);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setValue(minimum);
    // The label gets its first text here because the bar has already been set and the connection
    // is made afterwards; no signal arrives for the starting value.
    auto *value = new QLabel(QString::number(minimum));
    // Room for five digits is kept from the start, so the bar does not change its length when the
    // number grows from 900 to 1000.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label is the context object of the connection, which therefore ends with the label; the
    // captured pointer is not used after that.
    QObject::connect(bar, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Maximum number of results")));
    row->addWidget(bar, 1);
    row->addWidget(value);
    optionlayout(list)->addLayout(row);
    return bar;
}

// The four widgets of one keyword tool, handed back so that the caller can store them in its own
// members. The struct does not own them; as usual in Qt they belong to the parent they get when
// they are laid out.
struct KeywordOptions {
    QRadioButton *words, *collocations, *both;
    QCheckBox *punctuation;
};

// "Words Only" (chosen), "Collocations Only", "Words and Collocations", then "Exclude
// punctuation" (ticked).
KeywordOptions keywordoptions(QFrame *list, const char *words, const char *collocations, const char *both,
                              const char *punctuation)
{
    // The initialisers follow the order of the fields, so a new field has to be added at the same
    // place in both.
    KeywordOptions o{named(new QRadioButton(QStringLiteral("Words Only")), words),
                     named(new QRadioButton(QStringLiteral("Collocations Only")), collocations),
                     named(new QRadioButton(QStringLiteral("Words and Collocations")), both),
                     named(new QCheckBox(QStringLiteral("Exclude punctuation")), punctuation)};
    o.words->setChecked(true);
    o.punctuation->setChecked(true);
    // Adding the three buttons gives them the same parent, the frame, and Qt makes radio buttons
    // with one parent exclude each other. The punctuation box is not added here: each caller adds
    // it after its limit row, so that it stands below the slider.
    for (QWidget *w :
         {static_cast<QWidget *>(o.words), static_cast<QWidget *>(o.collocations), static_cast<QWidget *>(o.both)})
        optionlayout(list)->addWidget(w);
    return o;
}

// A tool page: the options on the left at their natural width, the launch button below them.
QHBoxLayout *launchrow(QPushButton *launch)
{
    // The row has no parent yet; the caller's addLayout takes it over and gives the button its
    // parent. The stretch after the button takes the spare width, so the button is not drawn out.
    auto *row = new QHBoxLayout;
    row->addWidget(launch);
    row->addStretch(1);
    return row;
}

// Shared by the cross-corpus, feature and key keyword tools. The label tool has a text of its own
// that differs in its first words, so a change to the wording has to be made in both places.
const QString kSettingsHint =
    QStringLiteral("Keywords Settings: These settings determine whether to include both words and collocations, "
                   "whether to include items containing punctuation and how many results to return.");

} // namespace

// Builds the five tool pages one after the other, stores their widgets in members and adds the
// pages to an inner pager at the end. The finished page is returned without a place in the outer
// pager; buildResearchToolsPage adds it there. Apart from the limit bars' number labels, nothing
// is connected here.
QWidget *Form5SearchPart::buildKeywordToolsPage()
{
    auto *keywords = panel("KeyWordToolsAdvOfficePage2");
    KeyWordToolsAdvOfficePage2 = keywords;
    auto *kl = new QVBoxLayout(keywords);
    KeyWordToolsAdvOfficePager = named(new kv::ui::Pager, "KeyWordToolsAdvOfficePager");

    // ---- clusters
    auto *clusters = panel("ClustersAdvOfficePage");
    {
        auto *cl = new QVBoxLayout(clusters);
        // The two button bars are made here but placed further down, the first under the cluster
        // lengths and the second under the limit row.
        AdvPolyList10 = named(new kv::ui::ButtonBar, "AdvPolyList10");
        AdvPolyList11 = named(new kv::ui::ButtonBar, "AdvPolyList11");
        ClustersCategoryFilterDBAdvSmoothComboBox3 = named(new QComboBox, "ClustersCategoryFilterDBAdvSmoothComboBox3");
        ClustersCategoryFilterDBAdvSmoothComboBox3->setMinimumWidth(200);
        RefCorpusClusterMatchSingleCategoryCheckItem9 =
            named(new QCheckBox(QStringLiteral("Match a single category of the reference corpus")),
                  "RefCorpusClusterMatchSingleCategoryCheckItem9");
        auto *lengths =
            optionlist(QStringLiteral("Cluster Length: Select the number of words each cluster should contain."));
        optionsection(lengths, QStringLiteral("Cluster Length"));
        auto *lengthrow = new QHBoxLayout;
        // The array holds the addresses of the members, so the loop below sets the members
        // themselves and not copies of them.
        QCheckBox **items[] = {&CheckItem1, &CheckItem2, &CheckItem3, &CheckItem4, &CheckItem5, &CheckItem6};
        // Item i stands for clusters of i + 3 words: CheckItem1 reads "3 Words" and CheckItem6 "8
        // Words". The first two start unticked, so lengths 5 to 8 are chosen at the start.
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
        auto *settings =
            optionlist(QStringLiteral("Cluster Settings: These settings determine whether results are merged for "
                                      "different categories and limit the total number of results to be displayed."));
        optionsection(settings, QStringLiteral("Settings"));
        RadioItem7 = named(new QRadioButton(QStringLiteral("Keep Categories Separate")), "RadioItem7");
        RadioItem8 =
            named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by category count)")), "RadioItem8");
        RadioItem16 =
            named(new QRadioButton(QStringLiteral("Merge Across Categories (sort by frequency)")), "RadioItem16");
        RadioItem12 = named(new QRadioButton(QStringLiteral("Single Category")), "RadioItem12");
        RadioItem7->setChecked(true);
        // All four buttons go into the settings frame, and that shared parent makes them exclude
        // each other. Moving one into a panel of its own would break this unless a QButtonGroup
        // took over.
        for (QRadioButton *r : {RadioItem7, RadioItem8, RadioItem16, RadioItem12})
            optionlayout(settings)->addWidget(r);
        auto *categoryrow = new QHBoxLayout;
        TextItem2 = named(new QLabel(QStringLiteral("Category:")), "TextItem2");
        // The caption starts greyed because "Keep Categories Separate" is the choice at the start,
        // and a category matters to "Single Category".
        TextItem2->setEnabled(false);
        categoryrow->addSpacing(20);
        categoryrow->addWidget(TextItem2);
        categoryrow->addWidget(ClustersCategoryFilterDBAdvSmoothComboBox3, 1);
        optionlayout(settings)->addLayout(categoryrow);
        ClusterCountAdvSmoothTrackBar1 = limitrow(settings, "ClusterCountAdvSmoothTrackBar1", 500, 1000, 100);
        optionlayout(settings)->addWidget(AdvPolyList11);
        cl->addWidget(settings);
        cl->addWidget(RefCorpusClusterMatchSingleCategoryCheckItem9);
        GetClustersAdvGlowButton3 = button("GetClustersAdvGlowButton3", QStringLiteral("Get Clusters"), nullptr,
                                           QStringLiteral("Get Clusters: Find the clusters of the current corpus"));
        cl->addLayout(launchrow(GetClustersAdvGlowButton3));
        cl->addStretch(1);
    }

    // ---- label keywords: the label search and list on the left, the settings on the right
    auto *labelKeywords = panel("LabelKeyWordsAdvOfficePager11");
    LabelKeyWordsAdvOfficePager11 = labelKeywords;
    {
        auto *ll = new QHBoxLayout(labelKeywords);
        KeyLabelsAdvSmoothPanel = panel("KeyLabelsAdvSmoothPanel");
        auto *kp = new QVBoxLayout(KeyLabelsAdvSmoothPanel);
        // Zero margins keep the nested panels flush with the page; with the style's default
        // margins each level would move its content further in than the column beside it.
        kp->setContentsMargins(0, 0, 0, 0);
        AdvSmoothPanel2 = panel("AdvSmoothPanel2");
        {
            auto *sl = new QVBoxLayout(AdvSmoothPanel2);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->addWidget(new QLabel(QStringLiteral("Find a label:")));
            AdvEdit1 = named(new kv::ui::AdvEdit, "AdvEdit1");
            AdvEdit1->setPlaceholderText(QStringLiteral("Type part of a label"));
            AdvGlowButton5 = button("AdvGlowButton5", QStringLiteral("Clear text"));
            AdvGlowButton5->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The hint's short part is what the tip shows.
            AdvGlowButton5->setProperty("Hint", QStringLiteral("Clear text|Clear the text in this box|8"));
            AdvGlowButton5->setToolTip(QStringLiteral("Clear text"));
            auto *boxrow = new QHBoxLayout;
            boxrow->addWidget(AdvEdit1, 1);
            boxrow->addWidget(AdvGlowButton5);
            sl->addLayout(boxrow);
        }
        DBAdvSmoothListBox7 = named(new kv::ui::DBListBox, "DBAdvSmoothListBox7");
        // The caption is put together from two fields, so a label "Science" with a frequency of 42
        // would read "Science (42)". The field names in the template have to agree with the data
        // the list is given.
        DBAdvSmoothListBox7->setCaptionTemplate(QStringLiteral("<#meta_text> (<#meta_freq>)"));
        DBAdvSmoothListBox7->setInfoField(QStringLiteral("tag_type"));
        DBAdvSmoothListBox7->setMinimumSize(260, 180);
        kp->addWidget(AdvSmoothPanel2);
        kp->addWidget(DBAdvSmoothListBox7, 1);
        ll->addWidget(KeyLabelsAdvSmoothPanel, 1);

        auto *right = new QVBoxLayout;
        AdvPolyList12 = named(new kv::ui::ButtonBar, "AdvPolyList12");
        auto *settings = optionlist(QStringLiteral(
            "Label Keywords Settings: These settings determine whether to include both words and collocations, "
            "whether to include items containing punctuation and how many results to return."));
        optionsection(settings, QStringLiteral("Settings"));
        // The names are matched by position: words, collocations, both, punctuation. The
        // assignments below must keep the same pairing, or a member would point to a widget that
        // carries another member's name.
        const KeywordOptions o = keywordoptions(settings, "RadioItem9", "RadioItem10", "RadioItem11", "CheckItem7");
        RadioItem9 = o.words;
        RadioItem10 = o.collocations;
        RadioItem11 = o.both;
        CheckItem7 = o.punctuation;
        // From 200 to 1000 in steps of 200 the bar has five stops. The other keyword tools run
        // from 100 to 500 in steps of 100, which is also five.
        KeyWordsAdvSmoothTrackBar1 = limitrow(settings, "KeyWordsAdvSmoothTrackBar1", 200, 1000, 200);
        optionlayout(settings)->addWidget(CheckItem7);
        optionlayout(settings)->addWidget(AdvPolyList12);
        right->addWidget(settings);
        AdvGlowButton14 = button("AdvGlowButton14", QStringLiteral("Get Keywords"), nullptr,
                                 QStringLiteral("Get Keywords: Find the words that are key for the chosen label"));
        // No label is chosen while the page is being built, so the button starts disabled. Nothing
        // in this function enables it; that is left to the code that follows the choice in the
        // list.
        AdvGlowButton14->setEnabled(false);
        right->addLayout(launchrow(AdvGlowButton14));
        right->addStretch(1);
        // Both halves have stretch 1 and share the width evenly, but the option frame on the right
        // stops growing at 620 pixels.
        ll->addLayout(right, 1);
    }

    // ---- cross-corpus keywords: the main corpus against the compare corpus
    CrossCorpusKeywordsAdvOfficePage = panel("CrossCorpusKeywordsAdvOfficePage");
    {
        auto *xl = new QVBoxLayout(CrossCorpusKeywordsAdvOfficePage);
        CorpusSelectionHolderPanel = panel("CorpusSelectionHolderPanel");
        auto *hl = new QHBoxLayout(CorpusSelectionHolderPanel);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(new QLabel(QStringLiteral("Compared against:")));
        CrossCorpusCompareLabel = named(new QLabel, "CrossCorpusCompareLabel");
        hl->addWidget(CrossCorpusCompareLabel);
        hl->addStretch(1);
        auto *where = named(new QLabel(QStringLiteral("(chosen on \"Compare with another corpus\")")),
                            "CrossCorpusCompareWhereLabel");
        where->setStyleSheet(QStringLiteral("color: #6B7686;"));
        // Position 2 is where the stretch stands, after the caption at 0 and the corpus name at 1.
        // The note is inserted before the stretch and so follows the name directly instead of
        // going to the far right.
        hl->insertWidget(2, where);
        xl->addWidget(CorpusSelectionHolderPanel);
        auto *settings = optionlist(kSettingsHint);
        optionsection(settings, QStringLiteral("Settings"));
        // The numbers in these names do not run on: RadioItem1 is the words button, RadioItem17
        // the collocations button and RadioItem18 the one for both. Go by the position in the
        // call, not by the number.
        const KeywordOptions o = keywordoptions(settings, "RadioItem1", "RadioItem17", "RadioItem18", "CheckItem11");
        RadioItem1 = o.words;
        RadioItem17 = o.collocations;
        RadioItem18 = o.both;
        CheckItem11 = o.punctuation;
        KeyWordsAdvSmoothTrackBar2 = limitrow(settings, "KeyWordsAdvSmoothTrackBar2", 100, 500, 100);
        optionlayout(settings)->addWidget(CheckItem11);
        xl->addWidget(settings);
        CrossCorpusKeywordsAdvGlowButton3 =
            button("CrossCorpusKeywordsAdvGlowButton3", QStringLiteral("Get Keywords"), nullptr,
                   QStringLiteral("Get Keywords: Find the words that are key in the corpus compared against the "
                                  "compare corpus"));
        xl->addLayout(launchrow(CrossCorpusKeywordsAdvGlowButton3));
        xl->addStretch(1);
    }

    // ---- feature keywords
    FeatureKeywordsAdvOfficePage = panel("FeatureKeywordsAdvOfficePage");
    {
        auto *fl = new QHBoxLayout(FeatureKeywordsAdvOfficePage);
        PrimingFeatureKeywordAdvSmoothListBox1 =
            named(new kv::ui::SmoothListBox, "PrimingFeatureKeywordAdvSmoothListBox1");
        // One feature is asked about at a time, so the rows are chosen by selection and carry no
        // boxes to tick.
        PrimingFeatureKeywordAdvSmoothListBox1->setShowCheckBoxes(false);
        PrimingFeatureKeywordAdvSmoothListBox1->setMinimumWidth(260);
        // The list shares the width with the settings until it reaches 520 pixels; from there on
        // the column on the right gets the rest.
        PrimingFeatureKeywordAdvSmoothListBox1->setMaximumWidth(520);
        fl->addWidget(PrimingFeatureKeywordAdvSmoothListBox1, 1);
        auto *right = new QVBoxLayout;
        auto *settings = optionlist(kSettingsHint);
        optionsection(settings, QStringLiteral("Settings"));
        const KeywordOptions o = keywordoptions(settings, "RadioItem13", "RadioItem14", "RadioItem15", "CheckItem8");
        RadioItem13 = o.words;
        RadioItem14 = o.collocations;
        RadioItem15 = o.both;
        CheckItem8 = o.punctuation;
        PrimingKeyWordsAdvSmoothTrackBar1 = limitrow(settings, "PrimingKeyWordsAdvSmoothTrackBar1", 100, 500, 100);
        optionlayout(settings)->addWidget(CheckItem8);
        right->addWidget(settings);
        AdvGlowButton21 = button("AdvGlowButton21", QStringLiteral("Get Keywords"), nullptr,
                                 QStringLiteral("Get Keywords: Find the words that are key for the chosen feature"));
        // Disabled at the start for the same reason as the label tool's button: there is no chosen
        // feature yet.
        AdvGlowButton21->setEnabled(false);
        right->addLayout(launchrow(AdvGlowButton21));
        // The builder is given the column to put its button into and has to run before the next
        // line, since setAlignment finds a widget only when it is already in the layout. Left
        // alignment keeps the button at its natural width.
        form().buildnormsbutton(right);
        right->setAlignment(form().AdvGlowButton23, Qt::AlignLeft);
        right->addStretch(1);
        fl->addLayout(right, 1);
    }

    // ---- key keywords of a category
    KeyKeyWordsAdvOfficePage = panel("KeyKeyWordsAdvOfficePage");
    {
        auto *kk = new QVBoxLayout(KeyKeyWordsAdvOfficePage);
        auto *categoryrow = new QHBoxLayout;
        KeyKeyWordsCategoriesDBAdvSmoothComboBox = named(new QComboBox, "KeyKeyWordsCategoriesDBAdvSmoothComboBox");
        KeyKeyWordsCategoriesDBAdvSmoothComboBox->setMinimumWidth(200);
        categoryrow->addWidget(new QLabel(QStringLiteral("Category:")));
        categoryrow->addWidget(KeyKeyWordsCategoriesDBAdvSmoothComboBox);
        categoryrow->addStretch(1);
        kk->addLayout(categoryrow);
        auto *settings = optionlist(kSettingsHint);
        optionsection(settings, QStringLiteral("Settings"));
        const KeywordOptions o = keywordoptions(settings, "RadioItem22", "RadioItem23", "RadioItem24", "CheckItem14");
        RadioItem22 = o.words;
        RadioItem23 = o.collocations;
        RadioItem24 = o.both;
        CheckItem14 = o.punctuation;
        KeyKeyWordsAdvSmoothTrackBar = limitrow(settings, "KeyKeyWordsAdvSmoothTrackBar", 100, 500, 100);
        optionlayout(settings)->addWidget(CheckItem14);
        kk->addWidget(settings);
        GetKeyKeyWordsAdvGlowButton =
            button("GetKeyKeyWordsAdvGlowButton", QStringLiteral("Get Key Keywords"), nullptr,
                   QStringLiteral("Get Key Keywords: Find the words that are key in many texts of the category"));
        // Starts disabled like the label and feature buttons, while those for clusters and
        // cross-corpus keywords keep the state button() gives them.
        GetKeyKeyWordsAdvGlowButton->setEnabled(false);
        kk->addLayout(launchrow(GetKeyKeyWordsAdvGlowButton));
        kk->addStretch(1);
    }

    // The order of these calls is the order of the tabs, from Clusters at 0 to Key Keywords at 4.
    // Code that picks a tab by its index would have to change along with it.
    KeyWordToolsAdvOfficePager->addPage(clusters, QStringLiteral("Clusters"));
    KeyWordToolsAdvOfficePager->addPage(labelKeywords, QStringLiteral("Label Keywords"));
    KeyWordToolsAdvOfficePager->addPage(CrossCorpusKeywordsAdvOfficePage, QStringLiteral("Cross-corpus Keywords"));
    KeyWordToolsAdvOfficePager->addPage(FeatureKeywordsAdvOfficePage, QStringLiteral("Feature Keywords"));
    KeyWordToolsAdvOfficePager->addPage(KeyKeyWordsAdvOfficePage, QStringLiteral("Key Keywords"));
    kl->addWidget(KeyWordToolsAdvOfficePager);
    return keywords;
}
