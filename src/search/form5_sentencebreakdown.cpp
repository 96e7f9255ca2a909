// The "String Break down" page: a long string taken apart into its words, the combinations of
// a chosen word, suggestions for a chosen combination, and the pick of one or two of them.

#include "KovarenClientSentenceBreakDownThread.h"
#include "KovarenClient_TextKeyWords_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "sentencebreakdown.h"
#include "suggestionlistbinding.h"
#include "suggestiontext.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

const QString kMWU = QStringLiteral("themwu");
const QString kFreq = QStringLiteral("cb_freq");

// Gives -1 when no item is current or the current one is not selected, so callers can test for a
// negative index alone.
int selectedindex(const kv::ui::SmoothListBox *list)
{
    const QListWidgetItem *item = list->listWidget()->currentItem();
    return item && item->isSelected() ? list->indexOfItem(item) : -1;
}

} // namespace

// Serves two buttons: BreakDownButton splits the string into words, and any other sender runs the
// highlight request. Both paths fill in a worker thread's fields first and start it last, so
// nothing may be set on the thread after wait.start.
void Form5SearchPart::BreakDownButtonClick(QObject *Sender)
{
    TForm5 &w = form();
    if (Sender == BreakDownButton) {
        NoSentenceBreakdownSuggestionsLabel->hide();
        // An empty string has nothing to split, and performinglookup keeps a second request from
        // starting while one is under way.
        if (AdvEdit2->text().isEmpty() || performinglookup)
            return;
        WaitScope wait(w);
        wait.disable({BreakDownButton});
        wait.busy();
        SentenceBreakDownThread &t = wait.thread(thesentencebreakdownthread);
        t.thedb = QStringLiteral("db:") + maincorpusschema();
        t.searchstring = AdvEdit2->text();
        wait.start(thesentencebreakdownthread);
        return;
    }

    // "Highlight": the string's items scored against the online corpus by a DIY batch request.
    if (performinglookup)
        return;
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    const QString name = corpora.isOpen() && !corpora.isEmpty()
                             ? currentFieldText(corpora, QStringLiteral("corpus_display_name"))
                             : QString();
    // Reset first so that no value of an earlier request carries over into this one.
    highlightrequest = {};
    highlightrequest.diyrequesttype = 11;
    highlightrequest.thetooltype = 99;
    // Colons in the corpus name become spaces, so "News:2010" is shown as "News 2010". The
    // replacement works on a copy and leaves name unchanged.
    highlightrequest.thetooldisplay =
        QStringLiteral("MWUs in string compared against ") + QString(name).replace(u':', u' ');
    WaitScope wait(w);
    wait.progresspage(QStringLiteral("Getting MWU Scores for String Break Down"));

    // This dataset is reused, so it is closed and its old field definitions are dropped before the
    // three columns of this request are defined.
    DataSet &items = Form2->DIYCorpusWordsClientDataSet2;
    items.close();
    items.fieldDefs().clear();
    items.fieldDefs() << FieldDef(QStringLiteral("sentencenum"), FieldType::Int32)
                      << FieldDef(QStringLiteral("wordnum"), FieldType::Int32)
                      << FieldDef(QStringLiteral("lex_form"), FieldType::WideString, 90); // 45 characters
    items.createDataSet();
    items.setLogChanges(false);
    int wordnum = 0;
    // The items all go into sentence 1 and are numbered from 1 in the order they stand in the
    // string, because wordnum is raised before it is used.
    for (const QString &item : kv::search::splitbreakdownitems(AdvEdit2->text(), -1))
        items.appendRecord({1, ++wordnum, item});
    // Taken while the dataset is still open. The rows travel on in highlightrequest, so the
    // dataset can be closed and stripped of its fields right after.
    highlightrequest.theitemlist = items.data();
    items.close();
    items.fieldDefs().clear();
    highlightrequest.thedb = QStringLiteral("db:") + maincorpusschema();

    wait.busy();
    // The thread gets its own copy of the request's values, while highlightrequest stays behind as
    // a member after this method returns.
    TextKeyWordsThread &t = wait.thread(thetextkeywordsthread);
    t.diyrequesttype = highlightrequest.diyrequesttype;
    t.thetooltype = quint8(highlightrequest.thetooltype);
    t.thetooldisplay = highlightrequest.thetooldisplay;
    t.theitemlist = highlightrequest.theitemlist;
    t.thedb = highlightrequest.thedb;
    wait.start(thetextkeywordsthread);
}

// Sends the text of one of three search boxes to the breakdown page and starts the split at once.
// A sender that is neither the right nor the compare button counts as the left one.
void Form5SearchPart::BreakDownStringButtonClick(QObject *Sender)
{
    hidesearchhelperbuttons();
    kv::ui::AdvEdit *box = LeftSideSearchBoxAdvEdit;
    if (Sender == RightBreakDownStringButton)
        box = RightSideSearchBoxAdvEdit;
    else if (Sender == CompareBreakDownStringButton)
        box = CompareCorpusAdvEdit2;
    QString text = box->text();
    // A divider is replaced together with the spaces around it, so "red | blue" becomes "red blue"
    // with a single space. A sign without a space on both sides, as in "red_blue", is left alone.
    for (const char *divider : {" _ ", " * ", " | "})
        text.replace(QLatin1String(divider), QStringLiteral(" "));
    SearchWordsorTagsAdvOfficePager1->setActivePage(SentenceBreakdownTab);
    AdvEdit2->setText(text);
    // The button is passed as sender to choose the split and not the highlight path. AdvEdit2 must
    // already hold the text, since the handler reads it from there.
    BreakDownButtonClick(BreakDownButton);
}

// Selects the first word, which in turn fills the list of combinations. The timer switches itself
// off first, so one start gives one selection.
void Form5SearchPart::SelectfirststringbreakdownitemTimer1Timer()
{
    SelectfirststringbreakdownitemTimer1->setEnabled(false);
    if (DBAdvSmoothListBox8->itemCount() == 0)
        return;
    QListWidget *list = DBAdvSmoothListBox8->listWidget();
    // Selecting a row that is already selected raises no selection signal, so the handler is
    // called directly in that case. Otherwise setCurrentRow changes the selection and the
    // connected signal runs it.
    if (list->currentRow() == 0 && list->currentItem()->isSelected())
        DBAdvSmoothListBox8ItemSelected();
    else
        list->setCurrentRow(0);
    setfocussafely(DBAdvSmoothListBox8->listWidget());
}

// The dataset behind this list holds one of two things, and the word_order field tells them apart.
// With it, the rows are the words of the string and the pick builds combinations; without it, they
// are spelling suggestions and the pick edits the string.
void Form5SearchPart::DBAdvSmoothListBox8ItemSelected()
{
    NoSentenceBreakdownSuggestionsLabel->hide();
    TForm2 &hub = *Form2;
    DataSet &words = hub.SentenceBreakdownClientDataSet1;
    const int index = selectedindex(DBAdvSmoothListBox8);
    // The index comes from the list and the record count from the dataset, so both are checked
    // before one is used to move the other.
    if (!words.isOpen() || words.isEmpty() || index < 0 || index >= words.recordCount())
        return;
    // List rows count from 0 and records from 1: row 0 is record 1.
    words.setRecNo(index + 1);

    if (!words.findField(QStringLiteral("word_order")).isValid()) {
        // Spelling suggestions for the word selected in the box: the pick replaces it.
        if (!AdvEdit2->hasSelectedText())
            return;
        // Cuts the selected part out and puts the suggestion in its place. With "a tset b" and
        // "tset" selected, from is 2 and the selection is 4 long, so "a " + "test" + " b" gives "a
        // test b".
        const QString text = AdvEdit2->text();
        const int from = AdvEdit2->selectionStart();
        const QString replaced =
            text.left(from) + currentFieldText(words, kMWU) + text.mid(from + AdvEdit2->selectedText().size());
        // Closed only after the suggestion has been read into replaced. With the dataset closed, a
        // further selection in the list stops at the isOpen check above.
        words.close();
        AdvEdit2->setText(replaced);
        // Moves the cursor behind the last character without selecting text, so typing goes on at
        // the end.
        AdvEdit2->end(false);
        setfocussafely(AdvEdit2);
        return;
    }

    DataSet &combinations = hub.BrokenDownSentenceSuggestionsClientDataSet1;
    // Bound controls stay quiet while the rows are replaced one by one, until enableControls at
    // the end of the method.
    combinations.disableControls();
    combinations.emptyDataSet();
    DataSet &clone = hub.ClonedSentenceBreakdownClientDataSet1;
    // The clone has its own cursor, so reading ahead for the following words does not move the
    // record chosen in words.
    clone.cloneCursor(words, false, true);
    clone.setRecNo(words.recNo());
    // w[0] is the chosen word and w[1] to w[4] are the words at the next four places. A place with
    // no word stays an empty string.
    std::array<QString, 5> w;
    w[0] = currentFieldText(clone, kMWU);
    const int base = clone.fieldByName(QStringLiteral("word_order")).asInteger();
    // Only the four places after the word count: a packet out of order or with a place twice
    // never reaches past the fifth word.
    int distance = 0;
    // If the chosen word has order 7, order 8 fills w[1] and order 11 fills w[4]. Order 12 gives a
    // distance of 5, which is not stored and ends the loop. A distance of 0 or less is passed
    // over.
    for (clone.next(); !clone.eof() && distance < 5; clone.next()) {
        distance = clone.fieldByName(QStringLiteral("word_order")).asInteger() - base;
        if (distance >= 1 && distance <= 4)
            w[distance] = currentFieldText(clone, kMWU);
    }
    DataSet &patterns = hub.BrokenDownPartsFoundClientDataSet1;
    for (const kv::search::BreakdownCandidate &c : kv::search::breakdowncandidates(w)) {
        // addsentencebreakdownsuggestion: a word counts 1; a combination its pattern's count.
        int frequency = 1;
        // A combination is looked up by its text among the patterns found. If that dataset is
        // closed or has no such key, the frequency stays 0.
        if (c.ismwu) {
            frequency = 0;
            if (patterns.isOpen() && patterns.findKey({c.text}))
                frequency = patterns.fieldByName(kFreq).asInteger();
        }
        combinations.append();
        combinations.fieldByName(QStringLiteral("TheWordorMWU")).setString(c.text);
        combinations.fieldByName(QStringLiteral("ISMWU")).setBoolean(c.ismwu);
        combinations.fieldByName(QStringLiteral("TheOrder")).setInteger(c.order);
        // A frequency of 0 is not written, so the field stays unset and the list's bar callback
        // can tell "not found" from a real count.
        if (frequency > 0)
            combinations.fieldByName(kFreq).setInteger(frequency);
        combinations.post();
    }
    combinations.enableControls();
}

// A new combination makes the earlier picks void: both pick buttons go dark and the remembered
// checks are dropped. The timer is restarted at each selection, so its delay counts from the
// latest one.
void Form5SearchPart::DBAdvSmoothListBox6ItemSelected()
{
    NoSentenceBreakdownSuggestionsLabel->hide();
    // Item indexes start at 0, so -1 matches no item and stands for no earlier check.
    DBAdvSmoothListBox13Tag = DBAdvSmoothListBox9Tag = -1;
    SentenceBreakdownOneSearchAdvGlowButton->setEnabled(false);
    SentenceBreakdownCompareButtonAdvGlowButton->setEnabled(false);
    if (selectedindex(DBAdvSmoothListBox6) >= 0)
        KeyPressTimer1->restart();
}

// Keeps at most two items checked across both lists and enables the button that fits their number.
// Pass toggle as true when the click has not changed the check box yet, and false when the check
// box has already toggled itself.
void Form5SearchPart::sentencebreakdownpick(kv::ui::SmoothListBox *list, int index, bool toggle)
{
    if (index < 0)
        return;
    if (toggle)
        list->setItemChecked(index, !list->itemChecked(index));
    // Read after the optional toggle, so from here on both kinds of click look the same.
    const bool checked = list->itemChecked(index);
    // Pairs each list with the index of its most recently checked item. At most one of the two
    // tags is set at a time, because the newest check may be in either list.
    const std::pair<kv::ui::SmoothListBox *, int *> lists[] = {{DBAdvSmoothListBox13, &DBAdvSmoothListBox13Tag},
                                                               {DBAdvSmoothListBox9, &DBAdvSmoothListBox9Tag}};
    int count = 0;
    if (!checked) {
        // After an uncheck no item counts as the previous check, so the next item checked stands
        // alone.
        DBAdvSmoothListBox13Tag = DBAdvSmoothListBox9Tag = -1;
        for (const auto &[l, tag] : lists)
            for (int i = 0; i < l->itemCount(); ++i)
                count += l->itemChecked(i) ? 1 : 0;
    } else {
        // The new check and the one made just before it stay; every other is undone.
        count = 1;
        // Say items 2 and then 5 are checked in the first list: 2 matches the tag and stays, count
        // is 2 and the tag becomes 5. Checking item 1 in the second list then keeps 5, undoes 2
        // and leaves count at 2.
        for (const auto &[l, tag] : lists) {
            for (int i = 0; i < l->itemCount(); ++i) {
                if ((l == list && i == index) || !l->itemChecked(i))
                    continue;
                if (i == *tag)
                    ++count;
                else
                    l->setItemChecked(i, false);
            }
        }
        // Must follow the loop above, which still needs the old tags to find the previous check.
        // The other list's tag is cleared so that the new item is the only one remembered.
        for (const auto &[l, tag] : lists)
            *tag = l == list ? index : -1;
    }
    // One checked item allows a plain search and two allow a comparison. With none checked both
    // buttons are off.
    SentenceBreakdownOneSearchAdvGlowButton->setEnabled(count == 1);
    SentenceBreakdownCompareButtonAdvGlowButton->setEnabled(count == 2);
}

// Puts the checked items into the search boxes and runs the matching search. The items are
// gathered in list order, first DBAdvSmoothListBox13 from top to bottom and then
// DBAdvSmoothListBox9, so the left box gets the upper item even if it was checked second.
void Form5SearchPart::SentenceBreakdownOneSearchAdvGlowButtonClick(bool compare)
{
    QStringList checked;
    for (kv::ui::SmoothListBox *l : {DBAdvSmoothListBox13, DBAdvSmoothListBox9})
        for (int i = 0; i < l->itemCount(); ++i)
            if (l->itemChecked(i))
                checked << kv::search::stripfrequencysuffix(l->itemCaption(i));
    // A plain search needs one item and a comparison two. This also guards the at(0) and at(1)
    // calls below.
    if (checked.isEmpty() || (compare && checked.size() < 2))
        return;
    LeftSideSearchBoxAdvEdit->setText(checked.at(0));
    if (compare)
        RightSideSearchBoxAdvEdit->setText(checked.at(1));
    // The boxes are filled before the page is shown and the search started, since the search
    // buttons' handlers are called directly.
    SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);
    if (compare)
        RightSideSearchBoxAdvGlowButton1Click();
    else
        LeftSideSearchBoxAdvGlowButton1Click();
}

// Ties the four lists to their datasets and the page's controls to their handlers. The datasets
// are owned by Form2, so it must exist by the time this runs.
void Form5SearchPart::connectsentencebreakdown()
{
    using B = SuggestionListBinding;
    using kv::system::guard;
    TForm2 &hub = *Form2;
    new B(DBAdvSmoothListBox8, &hub.SentenceBreakdownClientDataSet1, B::withfrequency(kMWU, kFreq, 2));
    auto *combinations =
        new B(DBAdvSmoothListBox6, &hub.BrokenDownSentenceSuggestionsClientDataSet1,
              [](DataSet &t, int row) { return B::fieldtextat(t, row, QStringLiteral("TheWordorMWU")); });
    // An empty frequency gives an invalid QVariant and not 0, which keeps a combination without a
    // known count apart from a counted one.
    combinations->setbar([](DataSet &t, int row) {
        const QString n = B::fieldtextat(t, row, kFreq);
        return n.isEmpty() ? QVariant() : QVariant(n.toInt());
    });
    auto frequency = B::withfrequency(kMWU, kFreq);
    // Builds the same caption as the list below and then passes it through nofrequencycaption. The
    // frequency function is captured by copy, so it outlives this method.
    new B(
        DBAdvSmoothListBox13, &hub.SentenceBreakdownStemsClientDataSet,
        [frequency](DataSet &t, int row) { return kv::search::nofrequencycaption(frequency(t, row)); }, {}, true);
    new B(DBAdvSmoothListBox9, &hub.SentenceBreakdownOtherClientDataSet, frequency, {}, true);

    connect(BreakDownButton, &QPushButton::clicked, this,
            guard("BreakDownButtonClick", [this] { BreakDownButtonClick(BreakDownButton); }));
    connect(HighlightMWUinsentenceButton, &QPushButton::clicked, this,
            guard("BreakDownButtonClick", [this] { BreakDownButtonClick(HighlightMWUinsentenceButton); }));
    // The button is captured by value because the loop variable is gone by the time of a click. It
    // goes on as the sender, which decides whose box is read.
    for (QPushButton *b : {BreakDownStringButton, RightBreakDownStringButton, CompareBreakDownStringButton})
        connect(b, &QPushButton::clicked, this,
                guard("BreakDownStringButtonClick", [this, b] { BreakDownStringButtonClick(b); }));
    SelectfirststringbreakdownitemTimer1->setSingleShot(true);
    SelectfirststringbreakdownitemTimer1->setHandler([this] { SelectfirststringbreakdownitemTimer1Timer(); });
    // A mouse press makes an item current before it selects it: the selection is what counts.
    connect(DBAdvSmoothListBox8->listWidget(), &QListWidget::itemSelectionChanged, this,
            guard("DBAdvSmoothListBox8ItemSelected", [this] { DBAdvSmoothListBox8ItemSelected(); }));
    connect(DBAdvSmoothListBox6->listWidget(), &QListWidget::itemSelectionChanged, this,
            guard("DBAdvSmoothListBox6ItemSelected", [this] { DBAdvSmoothListBox6ItemSelected(); }));
    // A click on the check box toggles it and is then a click on the item too: the item's click
    // toggles only when the check box did not.
    for (kv::ui::SmoothListBox *l : {DBAdvSmoothListBox13, DBAdvSmoothListBox9}) {
        // The check box has changed already, so the pick is told not to toggle. The list and index
        // are noted first for the item click that follows.
        connect(l, &kv::ui::SmoothListBox::itemCheckClicked, this,
                guard("DBAdvSmoothListBox13ItemCheckClick", [this, l](int index, bool) {
                    lastchecktoggle = {l, index};
                    sentencebreakdownpick(l, index, false);
                }));
        connect(l->listWidget(), &QListWidget::itemClicked, this,
                guard("DBAdvSmoothListBox13ItemClick", [this, l](QListWidgetItem *item) {
                    const int index = l->indexOfItem(item);
                    // The note is good for one click. A click on the check box of item 3 stores 3,
                    // and the item click that follows matches it, clears it and does nothing more.
                    // A later click on the item's text finds no note and toggles.
                    const bool toggled = lastchecktoggle == std::make_pair(l, index);
                    lastchecktoggle = {nullptr, -1};
                    if (!toggled)
                        sentencebreakdownpick(l, index, true);
                }));
    }
    connect(SentenceBreakdownOneSearchAdvGlowButton, &QPushButton::clicked, this,
            guard("SentenceBreakdownOneSearchAdvGlowButtonClick",
                  [this] { SentenceBreakdownOneSearchAdvGlowButtonClick(false); }));
    connect(SentenceBreakdownCompareButtonAdvGlowButton, &QPushButton::clicked, this,
            guard("SentenceBreakdownOneSearchAdvGlowButtonClick",
                  [this] { SentenceBreakdownOneSearchAdvGlowButtonClick(true); }));
    // Any edit takes the error marker away, including text set from code, as long as the box
    // raises textChanged for it.
    connect(AdvEdit2, &kv::ui::AdvEdit::textChanged, this,
            guard("AdvEdit2Change", [this] { AdvEdit2->clearErrorMarker(); }));
    // 13 is the Enter key, which does the same as the break down button, with the same checks for
    // empty text and a running lookup.
    connect(AdvEdit2, &kv::ui::AdvEdit::keyDown, this, guard("AdvEdit2KeyDown", [this](int key) {
                if (key == 13)
                    BreakDownButtonClick(BreakDownButton);
            }));
}
