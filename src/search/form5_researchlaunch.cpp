// The research-tool launchers that start their worker thread directly (clusters, label,
// cross-corpus, feature and key keywords, corpus statistics, the corpus text list), the label
// list they share with the filters, and the research tools' page-change rules.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "researchlaunch.h"
#include "researchtoolthreads.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "system/waiter.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using kv::dataset::currentFieldText;
using kv::dataset::DataSet;
using namespace kv::search;

namespace {

const QString kBusyQuestion = QStringLiteral("Another lookup is currently being processed.  Try again?");

// Reads the table's current row, so the result depends on where the corpora cursor stands at the
// moment of the call.
QString schemadb(DataSet &corpora)
{
    return QStringLiteral("db:") + currentFieldText(corpora, QStringLiteral("corpus_schema"));
}

QString displayname(DataSet &corpora)
{
    return captionname(currentFieldText(corpora, QStringLiteral("corpus_display_name")));
}

// Words is tested first, then collocations; with neither button checked the request covers both.
KeywordKind keywordkind(const QRadioButton *words, const QRadioButton *collocations)
{
    return words->isChecked()          ? KeywordKind::Words
           : collocations->isChecked() ? KeywordKind::Collocations
                                       : KeywordKind::WordsAndCollocations;
}

int roundedposition(const QSlider *bar)
{
    // A QSlider position is already a whole number, so there is nothing left to round.
    return bar->value();
}

// A field of the label list's table at a row, without moving its cursor.
QVariant labelvalue(DataSet &labels, int row, const QString &field)
{
    // An unknown field or a row outside the table gives an empty QVariant, which the callers turn
    // into an empty string or 0.
    const auto index = int(labels.fieldNames().indexOf(field));
    return index >= 0 && row >= 0 && row < labels.recordCount() ? labels.valueAt(row, index) : QVariant();
}

} // namespace

// Returns true at once when no lookup is running. Otherwise it waits a second and then asks, with
// No as the default; Yes tests the flag again and No gives up. The question comes even if the
// lookup ended during that second: Yes then returns true, No still returns false. Callers must
// return on false, before they touch a thread.
bool Form5SearchPart::waitforotherlookup()
{
    bool yes = true;
    while (performinglookup) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        kv::system::waiter().sleep(1000);
        // Each pass takes back the cursor it set, before the question opens. Override cursors are
        // stacked in Qt, so a missing restore would leave the wait cursor on for good.
        QApplication::restoreOverrideCursor();
        yes = kv::ui::messageBox(kBusyQuestion, kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No, {},
                                 kv::ui::No) == kv::ui::Yes;
        if (!yes)
            break;
    }
    return yes && !performinglookup;
}

// ---- clusters

void Form5SearchPart::GetClustersAdvGlowButton3Click()
{
    if (!waitforotherlookup())
        return;
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    // The first checked button wins, and Separate is used when none of the three is checked. All
    // settings are read after the wait, so they are the ones in force when the thread starts.
    const ClusterGrouping grouping = RadioItem8->isChecked()    ? ClusterGrouping::MergeByCategoryCount
                                     : RadioItem16->isChecked() ? ClusterGrouping::MergeByFrequency
                                     : RadioItem12->isChecked() ? ClusterGrouping::SingleCategory
                                                                : ClusterGrouping::Separate;
    // Stays empty for the other groupings, and also when the category box yields no id.
    QString catids;
    if (grouping == ClusterGrouping::SingleCategory)
        if (const std::optional<int> id = categoryboxid(ClustersCategoryFilterDBAdvSmoothComboBox3))
            catids = QString::number(*id);
    // Turns the six boxes and the grouping into the request code, the merge setting and the
    // caption in one place, so the three stay in step.
    const ClusterRequest r = clusterrequest({CheckItem1->isChecked(), CheckItem2->isChecked(), CheckItem3->isChecked(),
                                             CheckItem4->isChecked(), CheckItem5->isChecked(), CheckItem6->isChecked()},
                                            grouping, currentFieldText(corpora, QStringLiteral("corpus_display_name")),
                                            ClustersCategoryFilterDBAdvSmoothComboBox3->currentText());
    WaitScope wait(form());
    wait.researchwait();
    ClustersThread &t = wait.thread(theclustersthread);
    t.thedb = schemadb(corpora);
    t.thecatids = catids;
    t.getwhat = r.getwhat;
    t.mergecategoryresults = r.mergecategoryresults;
    t.thetooldisplay = r.caption;
    t.thelimit = roundedposition(ClusterCountAdvSmoothTrackBar1);
    t.thetooltype = 3;
    // Start comes last in each launcher, because the thread's fields have to be complete before it
    // runs.
    wait.start(theclustersthread);
}

// Looks at all six boxes whichever one changed, so one slot serves them all and the button is
// enabled only while at least one is checked.
void Form5SearchPart::CheckItem1ItemCheckChanged()
{
    bool any = false;
    for (const QCheckBox *c : {CheckItem1, CheckItem2, CheckItem3, CheckItem4, CheckItem5, CheckItem6})
        any = any || c->isChecked();
    GetClustersAdvGlowButton3->setEnabled(any);
}

// ---- label keywords and the label list

void Form5SearchPart::AdvGlowButton14Click()
{
    DataSet &labels = Form2->AutoTagClientDataSet;
    // The list's row is used directly as the table's row number, so the list has to show the
    // records in table order.
    const int row = DBAdvSmoothListBox7->selectedItem();
    if (row < 0 || !labels.isOpen())
        return;
    // The label is read before the wait, so the request keeps the label chosen at the click even
    // if the selection changes meanwhile. The limit, the keyword kind and the corpus are read
    // afterwards.
    const QString meta = labelvalue(labels, row, QStringLiteral("meta_text")).toString();
    const QString id = labelvalue(labels, row, QStringLiteral("idcb_metadata")).toString();
    const int tagtype = labelvalue(labels, row, QStringLiteral("tag_type")).toInt();
    if (!waitforotherlookup())
        return;
    WaitScope wait(form());
    wait.researchwait();
    TagKeyWordsThread &t = wait.thread(thetagkeywordsthread);
    t.thedb = schemadb(Form2->CorporaAvailableClientDataSet);
    // TagKeyWordsThread also serves the cross-corpus and key keywords. Each launcher therefore
    // sets the fields it has no use for: here no second database and category -1.
    t.theotherdb.clear();
    t.thelimit = roundedposition(KeyWordsAdvSmoothTrackBar1);
    // A missing Tag property reads as 0, since an invalid QVariant converts to 0.
    t.thelinklevel = form().LeftMeaningSpinButton1->property("Tag").toInt();
    const KeywordKind kind = keywordkind(RadioItem9, RadioItem10);
    t.getwhat = keywordgetwhat(kind, CheckItem7->isChecked());
    t.thetooldisplay = keywordcaption(kind, meta);
    t.theidstring = id;
    t.thetagtype = tagtype;
    t.thetooltype = 1;
    t.thecatid = -1;
    wait.start(thetagkeywordsthread);
}

// The info text arrives holding the label's type as a number. It is turned into a prefix for the
// caption and then cleared, so the bare number is not shown; text that is no number adds no
// prefix.
void Form5SearchPart::DBAdvSmoothListBox7ItemText(int, QString &caption, QString &info)
{
    bool ok = false;
    const int tagtype = info.toInt(&ok);
    caption = (ok ? labelkindprefix(tagtype) : QString()) + caption;
    info.clear();
}

// A negative row means that nothing is selected. The click handler tests the row again, because it
// uses it to index the table.
void Form5SearchPart::DBAdvSmoothListBox7ItemSelectionChanged()
{
    const bool chosen = DBAdvSmoothListBox7->selectedItem() >= 0;
    AdvGlowButton14->setEnabled(chosen);
    // "Add to filter" of the label filters, where it exists.
    if (auto *add = findChild<QPushButton *>(QStringLiteral("AdvGlowButton17")))
        add->setEnabled(chosen);
}

// ---- cross-corpus keywords

void Form5SearchPart::CrossCorpusKeywordsAdvGlowButton3Click()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    DataSet &compare = Form2->CorporaAvailableCloneClientDataSet2;
    // Tested before the wait, so the user is not asked about a running lookup when there would be
    // nothing to compare.
    if (!compare.isOpen() || compare.isEmpty())
        return; // no corpus to compare against
    if (!waitforotherlookup())
        return;
    WaitScope wait(form());
    wait.researchwait();
    TagKeyWordsThread &t = wait.thread(thetagkeywordsthread);
    t.thedb = schemadb(corpora);
    t.theotherdb = schemadb(compare);
    t.thelimit = roundedposition(KeyWordsAdvSmoothTrackBar2);
    t.thelinklevel = form().LeftMeaningSpinButton1->property("Tag").toInt();
    t.getwhat = keywordgetwhat(keywordkind(RadioItem1, RadioItem17), CheckItem11->isChecked());
    // There is no label here: the second database and tool type 2 set this request apart from the
    // label keywords, which send an id, no second database and type 1.
    t.theidstring.clear();
    t.thetooltype = 2;
    t.thetooldisplay = QStringLiteral("Keywords for ") + displayname(corpora) + QStringLiteral(" compared against ") +
                       displayname(compare);
    t.thecatid = -1;
    wait.start(thetagkeywordsthread);
}

// ---- feature keywords

void Form5SearchPart::AdvGlowButton21Click()
{
    kv::ui::SmoothListBox &features = *PrimingFeatureKeywordAdvSmoothListBox1;
    const int item = features.selectedItem();
    if (item < 0)
        return;
    // Caption and tag are taken together before the wait, so the heading and the id sent to the
    // server belong to the same feature.
    const QString feature = features.itemCaption(item);
    const int tag = features.itemTag(item);
    if (!waitforotherlookup())
        return;
    WaitScope wait(form());
    wait.researchwait();
    PrimingKeyWordsThread &t = wait.thread(theprimingkeywordsthread);
    t.thedb = schemadb(Form2->CorporaAvailableClientDataSet);
    t.thelimit = roundedposition(PrimingKeyWordsAdvSmoothTrackBar1);
    const KeywordKind kind = keywordkind(RadioItem13, RadioItem14);
    t.getwhat = keywordgetwhat(kind, CheckItem8->isChecked());
    t.thetooldisplay = keywordcaption(kind, feature);
    // The item's tag serves as the feature's id and is sent as text.
    t.theidstring = QString::number(tag);
    t.thetooltype = 6;
    wait.start(theprimingkeywordsthread);
}

void Form5SearchPart::PrimingFeatureKeywordAdvSmoothListBox1ItemSelectionChanged()
{
    AdvGlowButton21->setEnabled(PrimingFeatureKeywordAdvSmoothListBox1->selectedItem() >= 0);
}

// ---- key keywords

void Form5SearchPart::GetKeyKeyWordsAdvGlowButtonClick()
{
    DataSet &categories = Form2->ClonedCategoriesClientDataSet1;
    // Only a closed table stops the request; an open but empty one goes on and sends category -1.
    if (!categories.isOpen())
        return;
    if (!waitforotherlookup())
        return;
    WaitScope wait(form());
    wait.researchwait();
    TagKeyWordsThread &t = wait.thread(thetagkeywordsthread);
    t.thedb = schemadb(Form2->CorporaAvailableClientDataSet);
    t.theotherdb.clear();
    t.thelimit = roundedposition(KeyKeyWordsAdvSmoothTrackBar);
    t.thelinklevel = form().LeftMeaningSpinButton1->property("Tag").toInt();
    // The id is read only when there is a row; -1 is also what the label and cross-corpus
    // launchers send, which have no category.
    t.thecatid = categories.isEmpty() ? -1 : categories.fieldByName(QStringLiteral("idcb_text_categories")).asInteger();
    t.getwhat = keywordgetwhat(keywordkind(RadioItem22, RadioItem23), CheckItem14->isChecked());
    t.theidstring.clear();
    t.thetooltype = 12;
    t.thetooldisplay =
        QStringLiteral("Key Keywords for ") + currentFieldText(categories, QStringLiteral("cb_category"));
    wait.start(thetagkeywordsthread);
}

// ---- corpus statistics and the corpus text list: no question, no Wait page

void Form5SearchPart::GetCorpusStatisticsAdvGlowButton43Click()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    // A running lookup ends the click without a word, unlike the keyword launchers, which offer to
    // wait.
    if (!corpora.isOpen() || performinglookup)
        return;
    WaitScope wait(form());
    wait.busy();
    DataSet &compare = Form2->CorporaAvailableCloneClientDataSet2;
    OnlineCorpusstatisticsThread &t = wait.thread(theonlinecorpusstatisticsthread);
    t.thedb1 = schemadb(corpora);
    // The panel's own visible setting, whether or not Corpus Info. is on screen.
    if (!form().CompareCorpusInfoAdvSmoothPanel18->isHidden() && compare.isOpen()) {
        t.thedb2 = schemadb(compare);
        t.thetooldisplay = QStringLiteral("Corpus Statistics for ") + displayname(corpora) + QStringLiteral(" and ") +
                           displayname(compare);
        // The type goes with the number of corpora: 94 for a pair, 95 for one. Type, caption and
        // second database have to change together.
        t.thetooltype = 94;
    } else {
        t.thedb2.clear();
        t.thetooldisplay = QStringLiteral("Corpus Statistics for ") + displayname(corpora);
        t.thetooltype = 95;
    }
    t.showmttr = true;
    wait.start(theonlinecorpusstatisticsthread);
}

// Needs only the main corpus, and like the statistics it returns at once when that table is closed
// or a lookup is running.
void Form5SearchPart::GetCorpusTextListAdvGlowButtonClick()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    if (!corpora.isOpen() || performinglookup)
        return;
    WaitScope wait(form());
    wait.busy();
    GetTextListThread &t = wait.thread(thegettextlistthread);
    t.thedb = schemadb(corpora);
    wait.start(thegettextlistthread);
}

// ---- the research tools' pager

void Form5SearchPart::movelabellist(QWidget *into)
{
    // There is only one label list, shared by two pages, so it moves to the page being shown.
    // Nothing happens if it is there already. A new holder must have a layout, which is used
    // without a test.
    if (!into || AdvSmoothPanel2->parentWidget() == into)
        return;
    QLayout *layout = into->layout();
    layout->addWidget(AdvSmoothPanel2);
    layout->addWidget(DBAdvSmoothListBox7);
    // The stretch can be set only after the list has been added, since Qt looks the widget up in
    // the layout. With it the list takes the spare room and the panel above keeps its own size.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->setStretchFactor(DBAdvSmoothListBox7, 1);
    // Qt hides a widget when its parent changes, so both are shown again.
    AdvSmoothPanel2->show();
    DBAdvSmoothListBox7->show();
}

// Run on each change of page or compare corpus, as the label holds a copy of the name and does not
// follow the table by itself.
void Form5SearchPart::showcrosscorpuscompare()
{
    DataSet &compare = Form2->CorporaAvailableCloneClientDataSet2;
    const bool open = compare.isOpen() && !compare.isEmpty();
    // The label shows rich text, so the name is escaped: a name with < in it would otherwise be
    // taken for markup.
    CrossCorpusCompareLabel->setText(open ? QStringLiteral("<b>%1</b>").arg(displayname(compare).toHtmlEscaped())
                                          : QStringLiteral("no other corpus"));
    // Where the compare-corpus box itself stands here, it names the corpus.
    const bool boxhere = DBAdvSmoothComboBox2->parentWidget() == CorpusSelectionHolderPanel;
    CrossCorpusCompareLabel->setVisible(!boxhere);
    if (auto *where = CorpusSelectionHolderPanel->findChild<QLabel *>(QStringLiteral("CrossCorpusCompareWhereLabel")))
        where->setVisible(!boxhere);
}

void Form5SearchPart::ResearchToolsAdvOfficePager1Change()
{
    QWidget *page = ResearchToolsAdvOfficePager1->activePage();
    TForm5 &w = form();
    // True when the two left-side counts add up to more than 0, so 0 and 2 will do. The multiple
    // search and the word list's lines both depend on it.
    const bool sideAlines = w.leftallfeatures[0] + w.leftfilterfeatures[0] > 0;
    if (page == KeyWordToolsAdvOfficePage2) {
        GetKeyKeyWordsAdvGlowButton->setEnabled(KeyKeyWordsCategoriesDBAdvSmoothComboBox->currentIndex() >= 0);
        // Both this page and the filters page claim the label list on entry, so it is in place
        // whichever was open before.
        movelabellist(KeyLabelsAdvSmoothPanel);
        showcrosscorpuscompare();
    } else if (page == MetaDataFiltersAdvOfficePage1) {
        movelabellist(LabelFiltersAdvSmoothPanel);
    } else if (page == MultipleSearchesAdvOfficePager13) {
        MultiSearchAdvGlowButton3->setEnabled(sideAlines);
    } else if (page == WordListsAdvOfficePage1) {
        // Also needs the left button to be enabled, so a left-side feature alone is not enough
        // here.
        WordListConclinesAdvGlowButton4->setEnabled(sideAlines && WordListConclinesAdvGlowButtonLeft->isEnabled());
        // The corpus word list's settings can be changed through the home-network port only.
        CheckItem12ItemCheckChanged();
        CheckItem13ItemCheckChanged();
    }
}

// Returns whether the pager may switch. With a connection each page opens at once.
bool Form5SearchPart::ResearchToolsAdvOfficePager1Changing(int, int to)
{
    // Offline only the DIY tools and the calculator open; the others go through the question and
    // the connection dialog shared with the Search tab's pages.
    if (ConnectionStatus != 255)
        return true;
    QWidget *target = ResearchToolsAdvOfficePager1->page(to);
    if (target == form().DIYTextToolsOfficePage1 || target == DIYLLCalcAdvOfficePage)
        return true;
    // The connection dialog opens only after a yes to the question, and the page changes only if
    // both succeed.
    return confirmofflinetabchange() && showconnectiondialog();
}

// Meant to run once, as repeated connects would make one click launch twice. The compare box's own
// handler must already be connected by then.
void Form5SearchPart::connectresearchlaunchers()
{
    using kv::system::guard;
    // Gives each button the same guarded call; the name passed along is the one the guard gets for
    // that handler.
    auto onclick = [this](QPushButton *b, const char *where, void (Form5SearchPart::*handler)()) {
        connect(b, &QPushButton::clicked, this, guard(where, [this, handler] { (this->*handler)(); }));
    };
    onclick(GetClustersAdvGlowButton3, "GetClustersAdvGlowButton3Click",
            &Form5SearchPart::GetClustersAdvGlowButton3Click);
    onclick(AdvGlowButton14, "AdvGlowButton14Click", &Form5SearchPart::AdvGlowButton14Click);
    onclick(CrossCorpusKeywordsAdvGlowButton3, "CrossCorpusKeywordsAdvGlowButton3Click",
            &Form5SearchPart::CrossCorpusKeywordsAdvGlowButton3Click);
    onclick(AdvGlowButton21, "AdvGlowButton21Click", &Form5SearchPart::AdvGlowButton21Click);
    onclick(GetKeyKeyWordsAdvGlowButton, "GetKeyKeyWordsAdvGlowButtonClick",
            &Form5SearchPart::GetKeyKeyWordsAdvGlowButtonClick);
    onclick(GetCorpusStatisticsAdvGlowButton43, "GetCorpusStatisticsAdvGlowButton43Click",
            &Form5SearchPart::GetCorpusStatisticsAdvGlowButton43Click);
    onclick(GetCorpusTextListAdvGlowButton, "GetCorpusTextListAdvGlowButtonClick",
            &Form5SearchPart::GetCorpusTextListAdvGlowButtonClick);
    for (QCheckBox *c : {CheckItem1, CheckItem2, CheckItem3, CheckItem4, CheckItem5, CheckItem6})
        connect(c, &QCheckBox::toggled, this,
                guard("CheckItem1ItemCheckChanged", [this] { CheckItem1ItemCheckChanged(); }));
    DBAdvSmoothListBox7->setItemTextHandler(
        [this](int row, QString &caption, QString &info) { DBAdvSmoothListBox7ItemText(row, caption, info); });
    connect(DBAdvSmoothListBox7, &kv::ui::DBListBox::itemSelectionChanged, this,
            guard("DBAdvSmoothListBox7ItemSelectionChanged", [this] { DBAdvSmoothListBox7ItemSelectionChanged(); }));
    connect(PrimingFeatureKeywordAdvSmoothListBox1, &kv::ui::SmoothListBox::itemSelectionChanged, this,
            guard("PrimingFeatureKeywordAdvSmoothListBox1ItemSelectionChanged",
                  [this] { PrimingFeatureKeywordAdvSmoothListBox1ItemSelectionChanged(); }));
    // currentIndexChanged also fires when code changes the index, so the button follows the box
    // when its list is refilled, not just when the user picks a category.
    connect(KeyKeyWordsCategoriesDBAdvSmoothComboBox, &QComboBox::currentIndexChanged, this,
            guard("KeyKeyWordsCategoriesDBAdvSmoothComboBoxChange", [this] {
                categoryboxchosen(KeyKeyWordsCategoriesDBAdvSmoothComboBox);
                GetKeyKeyWordsAdvGlowButton->setEnabled(KeyKeyWordsCategoriesDBAdvSmoothComboBox->currentIndex() >= 0);
            }));
    connect(KeyWordToolsAdvOfficePager, &kv::ui::Pager::changed, this,
            guard("KeyWordToolsAdvOfficePagerChange", [this] { showcrosscorpuscompare(); }));
    // After the compare box's own handler has moved the compare corpus.
    connect(DBAdvSmoothComboBox2, &QComboBox::activated, this,
            guard("showcrosscorpuscompare", [this] { showcrosscorpuscompare(); }));
    connect(ResearchToolsAdvOfficePager1, &kv::ui::Pager::changed, this,
            guard("ResearchToolsAdvOfficePager1Change", [this] { ResearchToolsAdvOfficePager1Change(); }));
    ResearchToolsAdvOfficePager1->setChangingHandler([this](int from, int to) {
        // Starts as false, so if the check is cut short by an exception that the guard absorbs,
        // the pager stays on the current page.
        bool allow = false;
        kv::system::guarded("ResearchToolsAdvOfficePager1Changing",
                            [&] { allow = ResearchToolsAdvOfficePager1Changing(from, to); });
        return allow;
    });
}
