// The launch steps of multiple searches and word lists, and the display fields of their results
// in the card build.

#include "KovarenClientCardViewBuilderUnit1.h"
#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "KovarenClientWordlistGetConcDataThread.h"
#include "KovarenClientWordlistGetListThread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "researchrequest.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using kv::Side;
using kv::dataset::currentFieldText;
using namespace kv::search;

namespace {

// Takes a snapshot of every list entry, ticked or not, so the request can be built without the
// widget. A null list gives an empty result.
QList<FilterItem> filteritems(const kv::ui::SmoothListBox *list)
{
    QList<FilterItem> items;
    if (!list)
        return items;
    for (int i = 0; i < list->itemCount(); ++i)
        items.append({list->itemCaption(i), list->itemTag(i), list->itemCategory(i), list->itemChecked(i)});
    return items;
}

// A null button counts as unticked, so callers need no check of their own.
bool ticked(const QAbstractButton *b)
{
    return b && b->isChecked();
}

// Gathers the settings that multiple searches and word lists share. The corpus texts come from the
// current record of the corpus table, so the wanted corpus has to be selected before a launch. The
// values are positional and have to keep the order of the struct's fields.
ResearchSettings researchsettings(const TForm5 &w)
{
    kv::dataset::DataSet &corpus = Form2->CorporaAvailableClientDataSet;
    return {w.ScreenoutduplicatesCheckItem2->isChecked(), w.limitsetting(),
            currentFieldText(corpus, QStringLiteral("corpus_schema")),
            currentFieldText(corpus, QStringLiteral("corpus_status")),
            currentFieldText(corpus, QStringLiteral("corpus_display_name"))};
}

// Both prepare methods call this last, when the thread's fields are filled but the launch method
// has not yet started it.
void tellspecial(bool tell)
{
    if (tell)
        kv::ui::messageBox(kSpecialCorpusMessage, kv::ui::MsgType::Information, kv::ui::Ok);
}

} // namespace

// Turns a box's choice into a category id, using its text, the captions of the full category table
// and the id under the cloned table's cursor. Gives no value for a null box, no selection or a
// closed category table.
std::optional<int> Form5SearchPart::categoryboxid(const QComboBox *box) const
{
    kv::dataset::DataSet &categories = Form2->CategoriesClientDataSet;
    kv::dataset::DataSet &cloned = Form2->ClonedCategoriesClientDataSet1;
    if (!box || box->currentIndex() < 0 || !categories.isOpen())
        return std::nullopt;
    // Read without moving the category list's cursor.
    QStringList captions;
    const auto field = int(categories.fieldNames().indexOf(QStringLiteral("cb_category")));
    if (field >= 0)
        for (int row = 0; row < categories.recordCount(); ++row)
            captions << categories.valueAt(row, field).toString();
    // Stays empty when the cloned table has no record to read.
    std::optional<int> current;
    if (cloned.isOpen() && !cloned.isEmpty())
        current = cloned.fieldByName(QStringLiteral("idcb_text_categories")).asInteger();
    // The namespace has to be spelled out: inside this class the bare name would find the member
    // function of the same name.
    return kv::search::categoryboxid(box->currentText(), captions, current);
}

// Copies the DIY page into a plain struct, so the box texts and the display are worked out from
// the same data. Missing edits count as empty text and a missing track bar as node 1.
DIYMultiSearchBoxes Form5SearchPart::diymultisearchboxes() const
{
    const TForm5 &w = form();
    DIYMultiSearchBoxes b;
    const kv::ui::AdvEdit *edits[] = {w.DIYMultiSearchAdvEdit1, w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3,
                                      w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5};
    for (size_t i = 0; i < b.boxes.size(); ++i)
        b.boxes[i] = edits[i] ? edits[i]->text() : QString();
    // The label doubles as storage: its caption is the saved list's name and its tooltip holds the
    // words, as placesavedwordlist left them.
    if (SavedWordlistLabel) {
        b.savedcaption = SavedWordlistLabel->text();
        b.savedwords = SavedWordlistLabel->toolTip();
    }
    b.savedbox = SavedWordlistLabelTag;
    b.node = DIYMultiSearchAdvTrackBar1 ? DIYMultiSearchAdvTrackBar1->value() : 1;
    return b;
}

// Takes a box number counted from 1. Going through the snapshot lets the saved word list be taken
// into account, which reading the edit alone would not.
QString Form5SearchPart::getmultisearchboxtext(int n) const
{
    return multisearchboxtext(diymultisearchboxes(), n);
}

// Reads either page into the same struct. The DIY branch returns early, so exclusions, word
// families, filter, category and both filter lists keep their defaults there.
MultiSearchControls Form5SearchPart::multisearchcontrols(bool diy) const
{
    MultiSearchControls c;
    if (diy) {
        // Box numbers run from 1 and array positions from 0: box 5 goes to position 4.
        for (int n = 1; n <= 5; ++n)
            c.boxes[size_t(n - 1)] = getmultisearchboxtext(n);
        c.node = DIYMultiSearchAdvTrackBar1->value();
        c.wildcards = ticked(DIYUseWildCardsCheckItem9);
        c.ordered = ticked(DIYMultiOrderedListiCheckItem16);
        c.nogaps = ticked(DIYMultiSearchNoGapsCheckBox1);
        // The button's enabled state is itself an input; showmultisearchreport enables it after a
        // report about the node.
        c.optimizeenabled = DIYMultiOptimizeNodeAdvGlowButton34->isEnabled();
        return c;
    }
    const kv::ui::AdvEdit *edits[] = {MultiSearchAdvEdit1, MultiSearchAdvEdit2, MultiSearchAdvEdit3,
                                      MultiSearchAdvEdit4, MultisearchAdvEdit5};
    for (size_t i = 0; i < c.boxes.size(); ++i)
        c.boxes[i] = edits[i]->text();
    c.exclusions = MultiSearchAdvEdit6->text();
    c.node = MultiSearchNodeSelectorAdvTrackBar1->value();
    c.families = ticked(includewordfamiliescheckitem11);
    c.wildcards = ticked(MulitpleSearchesUseWildcardsCheckItem9);
    c.ordered = ticked(MultiSearchCheckItem8);
    c.nogaps = ticked(MultipleSearchNoGapsCheckBox1);
    c.optimizeenabled = OptimizeNodeAdvGlowButton->isEnabled();
    // Single category is tested first, then the advanced filters; with neither ticked the search
    // is unfiltered.
    c.filter = ticked(MultiSearchSingleCatfilterRadioItem14)   ? MultiSearchFilter::SingleCategory
               : ticked(MultiSearchAdvancedfiltersRadioItem15) ? MultiSearchFilter::Advanced
                                                               : MultiSearchFilter::None;
    // The category and both filter lists are read whatever filter is chosen, so users of the
    // struct have to look at the filter field first.
    c.categoryid = categoryboxid(MultiSearchCatsDBAdvSmoothComboBox3);
    c.labels = filteritems(MultiSearchMetadataFilterAdvSmoothListBox1);
    c.primings = filteritems(MultiSearchPrimingsFilterAdvSmoothListBox1);
    return c;
}

// ---- multiple searches (states 36, 37, 57, 58 and the DIY boxes' 68)

void Form5SearchPart::preparemultisearch(TLastSearchMode from)
{
    showwaitpage();
    for (QPushButton *b : {DIYMultiCompareAdvGlowButton, MultiSearchAdvGlowButton3, MultiSearchFreqAdvGlowButton3,
                           MultiSearchPlotsAdvGlowButton27})
        if (b)
            b->setEnabled(true);
    // The thread is created without running, so its fields can be filled before it reads them.
    GetMultiSearchConcDataThread &t = createsuspended(thegetmultisearchconcdatathread);
    // Just the DIY compare state reads the DIY boxes; any other state reads the multiple search
    // page.
    const ResearchLaunch<MultiSearchFields> launch = multisearchfields(
        from, multisearchcontrols(from == lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go), researchsettings(form()));
    // Assigning through the base type replaces the request fields alone and leaves the rest of the
    // thread object as it was created.
    static_cast<MultiSearchFields &>(t) = launch.fields;
    tellspecial(launch.tellspecial);
}

// Preparing has to come first, since it creates the thread in the holder and fills its fields.
// Starting it earlier would run a request without them.
void Form5SearchPart::launchmultisearch(TLastSearchMode from)
{
    preparemultisearch(from);
    startfromholder(thegetmultisearchconcdatathread);
}

// Brings the form back to idle after a request: search page in front, wait labels hidden, timers
// stopped and the state flags reset.
void Form5SearchPart::finishresearchrequest()
{
    // Set before the page switch, so that tab changes are already allowed when it happens.
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(SearchTab);
    for (QLabel *l : {JustaMomentAdvSmoothLabel1, SystemWorkingAdvSmoothLabel2})
        if (l)
            l->hide();
    for (kv::ui::Timer *t : {TipupdateTimer1, SearchrequestTimer1})
        if (t)
            t->setEnabled(false);
    lastsearchbutton = lsmDoingNothing0;
    performinglookup = false;
}

// Shows the report's text on the page's own label and marks the boxes it names. A report about the
// node also prepares that page's optimize button.
void Form5SearchPart::showmultisearchreport(const MultiSearchReport &report, bool diy)
{
    QLabel *label = diy ? form().DIYMultiSearchHintLabel : SomewordsnotmatchingwarningLabel31;
    label->setText(report.text);
    label->show();
    kv::ui::AdvEdit *edits[] = {MultiSearchAdvEdit1, MultiSearchAdvEdit2, MultiSearchAdvEdit3, MultiSearchAdvEdit4,
                                MultisearchAdvEdit5};
    // Bit n stands for box n + 1: a value of 5, binary 101, marks the first and third boxes over
    // their whole text.
    for (int n = 0; n < 5; ++n)
        if (report.markedboxes & (1u << n))
            edits[n]->setErrorMarker(0, int(edits[n]->text().size()));
    if (report.kind != MultiSearchReport::Node)
        return;
    if (diy) {
        DIYMultiClickAgainLabel33->show();
        // The tag remembers the suggested box for the button; without a suggestion the earlier tag
        // stays.
        if (report.nodebox)
            DIYMultiOptimizeNodeAdvGlowButton34Tag = *report.nodebox;
        // Unlike the button of the other page, this one is enabled only while the mixed phrase
        // query box is unticked.
        DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(!form().UsemixedphrasequeryCheckBox1->isChecked());
    } else {
        if (report.nodebox)
            OptimizeNodeAdvGlowButtonTag = *report.nodebox;
        OptimizeNodeAdvGlowButton->setEnabled(true);
    }
}

// Records the request as the latest one, both overall and for its side, then tells whether the
// cache already holds it. A side other than Right is recorded as left.
bool Form5SearchPart::recordmultisearchrequest(const QString &command, const QString &db, Side side,
                                               const QString &cachetype)
{
    thelastdb = db;
    isgetmorecommand = gmcNotGetMore;
    thelastcommand = command;
    const bool right = side == Side::Right;
    (right ? thelastrightcommand : thelastleftcommand) = command;
    (right ? thelastrightdb : thelastleftdb) = db;
    (right ? thelastrighttype : thelastlefttype) = QStringLiteral("0");
    (right ? thelastrightids : thelastleftids).clear();
    // The result is kept in the form as well as returned, so later steps can read it without
    // another lookup.
    lastcommandincache = form().searchcachehit(command, db, cachetype, false, false);
    return lastcommandincache;
}

// ---- word lists (states 38 to 43)

void Form5SearchPart::preparewordlist(TLastSearchMode from)
{
    showwaitpage();
    GetWordlistConcDataThread &t = createsuspended(thegetwordlistconcdatathread);
    WordlistControls c;
    kv::dataset::DataSet &lists = Form2->WordListsClientDataSet;
    // Without a current record the list id keeps its default, since there is no field to read.
    if (lists.isOpen() && !lists.isEmpty())
        c.listid = lists.fieldByName(QStringLiteral("idword_lists")).asInteger();
    c.listname = currentFieldText(lists, QStringLiteral("display_name"));
    c.categoryticked = WordListCategoriesCheckItem8->isChecked();
    // Category, limit and minimum are passed along with their tick marks even when unticked,
    // leaving wordlistfields to weigh them.
    c.categoryid = categoryboxid(WordlistCategoriesDBAdvSmoothComboBox3);
    c.limitticked = CheckItem12->isChecked();
    c.limitposition = WordlistLimitAdvSmoothTrackBar->value();
    c.minimumticked = CheckItem13->isChecked();
    c.minimumtext = SpinEdit1->text();
    const ResearchLaunch<WordlistFields> launch = wordlistfields(from, c, researchsettings(form()));
    // As with multiple searches, only the request part of the waiting thread is overwritten.
    static_cast<WordlistFields &>(t) = launch.fields;
    tellspecial(launch.tellspecial);
}

// Same order as launchmultisearch: the fields are filled first, then the thread is started.
void Form5SearchPart::launchwordlist(TLastSearchMode from)
{
    preparewordlist(from);
    startfromholder(thegetwordlistconcdatathread);
}

// Requests the words of the current word list for use in the DIY boxes. Does nothing when the
// table is closed or empty.
void Form5SearchPart::copywordlistfordiy()
{
    kv::dataset::DataSet &lists = Form2->WordListsClientDataSet;
    if (!lists.isOpen() || lists.isEmpty())
        return;
    WaitScope wait(form());
    wait.busy();
    GetWordlistGetListThread &t = wait.thread(thegetwordlistgetlistthread);
    // The id has to be in place before the start below, because the running thread works from it.
    t.wordlistid = lists.fieldByName(QStringLiteral("idword_lists")).asInteger();
    SavedWordlistLabel->setText(currentFieldText(lists, QStringLiteral("display_name")));
    wait.start(thegetwordlistgetlistthread);
}

// Puts the saved words in place of the first DIY box. Empty words change nothing, so a list placed
// earlier stays.
void Form5SearchPart::placesavedwordlist(const QString &words)
{
    if (words.isEmpty())
        return;
    // Moves the panel only when it sits elsewhere, so repeated calls do not add it to the layout
    // again. The target panel needs a layout by then.
    if (SavedWordlistforDIYPanel->parentWidget() != AdvSmoothPanel96) {
        SavedWordlistforDIYPanel->setParent(AdvSmoothPanel96);
        AdvSmoothPanel96->layout()->addWidget(SavedWordlistforDIYPanel);
    }
    // Needed after a move as well, because Qt hides a widget when its parent changes.
    SavedWordlistforDIYPanel->show();
    // Marks box 1 as the one holding the saved list; diymultisearchboxes passes this number on.
    SavedWordlistLabelTag = 1;
    TForm5 &w = form();
    // isHidden reports the widget's own state, whereas isVisible would also be false whenever the
    // page around it is not showing.
    if (!w.DIYMultiSearchAdvEdit1->isHidden())
        w.DIYMultiSearchAdvEdit1->hide();
    for (kv::ui::AdvEdit *e :
         {w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3, w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5})
        if (e->isHidden())
            e->show();
    SavedWordlistLabel->setToolTip(words);
}

// ---- the display of a research result

void Form5SearchPart::buildmultisearchdisplay(bool iswordlist, bool isdiy, bool leftside)
{
    ResearchDisplay d;
    // The word list flag wins over the DIY flag. The display text then goes to the chosen side,
    // while the parameters go to one field that both sides share.
    if (iswordlist) {
        d = wordlistdisplay(currentFieldText(Form2->WordListsClientDataSet, QStringLiteral("display_name")));
    } else if (isdiy) {
        d = diymultisearchdisplay(diymultisearchboxes(), DIYMultiSearchAdvTrackBar1->value(),
                                  ticked(DIYUseWildCardsCheckItem9), ticked(DIYMultiOrderedListiCheckItem16),
                                  ticked(DIYMultiSearchNoGapsCheckBox1));
    } else {
        d = multisearchdisplay(multisearchcontrols(false));
    }
    (leftside ? leftsidesearchdisplaying : rightsidesearchdisplaying) = d.display;
    lastmultisearchorwordlistparams = d.params;
}

// Fills the card builder's display fields. The named states fix by themselves which side's text is
// rebuilt, so the side passed in has to agree with them, or the builder would receive the other
// side's text.
void Form5SearchPart::setresearchcarddisplay(KovarenClientCardViewBuilder &b, Side side, TLastSearchMode state)
{
    const bool right = side == Side::Right;
    switch (state) {
    case lsmHistoryTabMultiSearchSendToRightStep1Go83:
    case lsmResearchToolsWordlistSearchRightStep2Collected777:
    case lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected:
        // For the right-hand word list state the flags are true, false, false: a word list, not
        // DIY, on the right. The plain history state gives three times false.
        buildmultisearchdisplay(state == lsmResearchToolsWordlistSearchRightStep2Collected777,
                                state == lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected, false);
        break;
    case lsmDIYCompareWithOnlineCorpusStep5ConcDataRetrieved:
        rightsidesearchdisplaying = DIYSearchAdvEdit3 ? DIYSearchAdvEdit3->text() : QString();
        break;
    case lsmHistoryTabMultiSearchSendtoLeftStep1Go54:
    case lsmResearchToolsWordlistSearchLeftStep2Collected588:
        buildmultisearchdisplay(state == lsmResearchToolsWordlistSearchLeftStep2Collected588, false, true);
        break;
    default: // a word-list record replayed: shown as it was recorded
        lastmultisearchorwordlistparams =
            currentFieldText(*form().SearchCacheClientDataSet, QStringLiteral("SearchParams"));
        (right ? rightsidesearchdisplaying : leftsidesearchdisplaying) =
            currentFieldText(*form().SearchCacheClientDataSet, QStringLiteral("SearchDisplay"));
        break;
    }
    b.thedisplay = right ? rightsidesearchdisplaying : leftsidesearchdisplaying;
    b.theparams = lastmultisearchorwordlistparams;
    // Filters are taken from the controls as they stand now, on the multiple search page and the
    // word list page; the state is passed so the right ones can be picked.
    const CardFilters f = cardfilters(state, multisearchcontrols(false), WordListCategoriesCheckItem8->isChecked(),
                                      categoryboxid(WordlistCategoriesDBAdvSmoothComboBox3));
    b.thecats = f.thecats;
    b.theprimingfilters = f.theprimingfilters;
    b.theadvancedfilters = f.theadvancedfilters;
}

// ---- a recorded multiple search sent back from the history

void Form5SearchPart::fillmultisearchpage(const QString &params, int catid, const QString &primingfilters,
                                          const QString &advancedfilters)
{
    const QStringList lines = params.split(QStringLiteral("\r\n"));
    // Counts lines from 1. A line beyond the end gives no value and its control keeps its setting,
    // while an empty line that is present clears its box.
    const auto line = [&lines](int n) -> std::optional<QString> {
        return n <= lines.size() ? std::optional<QString>(lines[n - 1]) : std::nullopt;
    };
    kv::ui::AdvEdit *edits[] = {MultiSearchAdvEdit1, MultiSearchAdvEdit2, MultiSearchAdvEdit3, MultiSearchAdvEdit4,
                                MultisearchAdvEdit5};
    for (int n = 1; n <= 5; ++n)
        if (const auto text = line(n))
            edits[n - 1]->setText(*text);
    if (const auto text = line(8))
        MultiSearchAdvEdit6->setText(*text);
    // "1" ticks ordered only, "2" ticks ordered and no gaps, and anything else unticks both.
    if (const auto order = line(6)) {
        MultiSearchCheckItem8->setChecked(*order == QLatin1String("1") || *order == QLatin1String("2"));
        MultipleSearchNoGapsCheckBox1->setChecked(*order == QLatin1String("2"));
    }
    if (const auto node = line(7)) {
        // Text that is not a number gives 0. That, like any value outside 2 to 5, falls back to
        // node 1.
        const int n = node->toInt();
        MultiSearchNodeSelectorAdvTrackBar1->setValue(n >= 2 && n <= 5 ? n : 1);
    }
    if (const auto families = line(9))
        includewordfamiliescheckitem11->setChecked(*families == QLatin1String("1"));
    // Comes after word families, whose tick handler clears the wildcards box; in the opposite
    // order the recorded wildcards setting could be lost.
    if (const auto wildcards = line(10))
        MulitpleSearchesUseWildcardsCheckItem9->setChecked(*wildcards == QLatin1String("1"));

    // A category takes precedence over the other filters. Only the radio button is switched here;
    // the category box is not touched.
    if (catid >= 0) {
        MultiSearchSingleCatfilterRadioItem14->setChecked(true);
        return;
    }
    if (primingfilters.isEmpty() && advancedfilters.isEmpty()) {
        MultiSearchNofiltersRadioItem13->setChecked(true);
        return;
    }
    MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    kv::ui::SmoothListBox &primings = *MultiSearchPrimingsFilterAdvSmoothListBox1;
    kv::ui::SmoothListBox &labels = *MultiSearchMetadataFilterAdvSmoothListBox1;
    // The two lists are recorded in opposite ways: primings start ticked and the record names
    // those to untick, while labels start unticked and the record names those to tick.
    for (int i = 0; i < primings.itemCount(); ++i)
        primings.setItemChecked(i, true);
    for (int i = 0; i < labels.itemCount(); ++i)
        labels.setItemChecked(i, false);
    // With "3" and "7" recorded, the entries tagged 3 and 7 lose their ticks. Text that is not a
    // number becomes -1 and affects only entries with that tag.
    for (const QString &text : primingfilters.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        bool ok = false;
        int tag = text.toInt(&ok);
        if (!ok)
            tag = -1;
        for (int i = 0; i < primings.itemCount(); ++i)
            if (primings.itemTag(i) == tag)
                primings.setItemChecked(i, false);
    }
    for (const QString &text : advancedfilters.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const std::optional<FilterItem> wanted = advancedfilterline(text);
        if (!wanted)
            continue;
        bool found = false;
        // Caption, category and tag all have to match, since a caption alone may occur under
        // several categories. The loop runs on, so each match is ticked.
        for (int i = 0; i < labels.itemCount(); ++i)
            if (labels.itemCaption(i) == wanted->caption && labels.itemCategory(i) == wanted->category &&
                labels.itemTag(i) == wanted->tag) {
                labels.setItemChecked(i, true);
                found = true;
            }
        // A recorded label the list does not hold is added already ticked, so the repeated search
        // keeps that filter.
        if (!found)
            labels.addItem(wanted->caption, {}, wanted->category, wanted->tag, true);
    }
}
