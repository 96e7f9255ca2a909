// The corpus choice: the corpus box and the compare-corpus box, what a change of the main
// corpus renews, Swap, and the launch of the corpus-wide frequency request.

#include "KovarenClientPrimingFreqsThread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "corpusselection.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "system/waiter.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

using kv::dataset::DataSet;
using kv::search::corpusdbname;

namespace {

const QString kSchema = QStringLiteral("corpus_schema");
const QString kName = QStringLiteral("corpus_display_name");

void selectcaption(QComboBox *box, const QString &caption)
{
    // Signals stay blocked while code picks the entry. A caption that is not in the list gives
    // index -1, which leaves the box with nothing selected.
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findText(caption, Qt::MatchExactly));
}

// The keys that move a closed box's selection drop its list down instead, the list's own
// selection moved; End goes to the last item. The choice is made in the list, so the corpus
// never changes behind the user's back.
class DropDownKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QComboBox *>(watched);
        // An open list handles its own keys, and an empty box has no row to go to, so both are
        // left alone.
        if (!box || event->type() != QEvent::KeyPress || box->count() == 0 || box->view()->isVisible())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With nothing selected the row is -1, and both directions then land on row 0: Up gives
        // max(0, -2) and Down gives min(count - 1, 0).
        int row = box->currentIndex();
        switch (key) {
        case Qt::Key_End:
            row = box->count() - 1;
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            row = qMax(0, row - 1);
            break;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            row = qMin(box->count() - 1, row + 1);
            break;
        default:
            return false;
        }
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(row, box->modelColumn()));
        // The key is used up here; passed on, it would make the closed box change its current
        // index itself.
        return true;
    }
};

} // namespace

// Refills the box with the rows the dataset's filter lets through, in dataset order. A closed
// dataset leaves the box empty. The caller picks the entry afterwards, because no signal announces
// the new content.
void Form5SearchPart::fillcorpusbox(QComboBox *box, DataSet &list)
{
    const QSignalBlocker block(box);
    box->clear();
    if (!list.isOpen())
        return;
    // The loop moves the dataset's current record, which other methods read as the chosen corpus.
    // The bookmark brings it back, and the controls are detached so that they do not follow the
    // walk.
    const auto here = list.bookmark();
    const kv::dataset::ControlsDisabled detached(list);
    for (list.first(); !list.eof(); list.next())
        box->addItem(currentFieldText(list, kName));
    if (list.bookmarkValid(here))
        list.gotoBookmark(here);
}

void Form5SearchPart::connectcorpusboxes()
{
    using kv::system::guard;
    // One filter object serves both boxes, since it works on whichever box the event came from.
    // The search part owns it.
    auto *keys = new DropDownKeys(this);
    DBAdvSmoothComboBox1->installEventFilter(keys);
    DBAdvSmoothComboBox2->installEventFilter(keys);
    // A choice in the list (mouse, Enter, wheel) is the close-up.
    connect(DBAdvSmoothComboBox1, &QComboBox::activated, this,
            guard("DBAdvSmoothComboBox1CloseUp", [this] { DBAdvSmoothComboBox1CloseUp(); }));
    connect(DBAdvSmoothComboBox2, &QComboBox::activated, this,
            guard("DBAdvSmoothComboBox2CloseUp", [this] { DBAdvSmoothComboBox2CloseUp(); }));
    connect(SwapButton, &QPushButton::clicked, this, guard("SwapButtonClick", [this] { SwapButtonClick(); }));
}

void Form5SearchPart::clearsuggestiondatasets()
{
    TForm2 &hub = *Form2;
    for (DataSet *t : {&hub.AutoCompleteClientDataSet, &hub.AutoMWUClientDataSet, &hub.AutoCompleteClientDataSet2,
                       &hub.SimilarMeaningClientDataSet, &hub.SentenceBreakdownClientDataSet1})
        if (t->isOpen())
            t->close();
    // This table is emptied and stays open, while the others here are closed.
    if (hub.BrokenDownSentenceSuggestionsClientDataSet1.isOpen())
        hub.BrokenDownSentenceSuggestionsClientDataSet1.emptyDataSet();
    for (DataSet *t : {&hub.SentenceBreakdownOtherClientDataSet, &hub.SentenceBreakdownStemsClientDataSet,
                       &hub.BrokenDownPartsFoundClientDataSet1})
        if (t->isOpen())
            t->close();
    // The string-breakdown box belongs to the breakdown page, which may not have made it.
    for (kv::ui::AdvEdit *box : {LeftSideSearchBoxAdvEdit, RightSideSearchBoxAdvEdit,
                                 findChild<kv::ui::AdvEdit *>(QStringLiteral("AdvEdit2")), CompareCorpusAdvEdit2})
        if (box)
            box->setErrorMarker(box->errorMarkerPosition(), 0);
}

// Renews what depends on the main corpus. The caller must already have moved
// CorporaAvailableClientDataSet to the new corpus, because its name, details and schema are read
// from the current record. The compare list is settled next, and the frequency request goes out
// after both records are in place.
void Form5SearchPart::corpuschanged()
{
    if (ConnectionStatus == 255 || applicationisclosing)
        return;
    clearsuggestiondatasets();
    // The label filters of the multiple-search page were the old corpus's labels.
    if (auto *labels = findChild<kv::ui::SmoothListBox *>(QStringLiteral("MultiSearchMetadataFilterAdvSmoothListBox1")))
        labels->clearItems();

    // Read before the compare box is refilled below, which would lose the caption. While the
    // compare page is disabled there is no choice to keep.
    const QString remembered =
        SearchCompareCorpusOfficePage->isEnabled() ? DBAdvSmoothComboBox2->currentText() : QString();
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    const QString name = currentFieldText(corpora, kName);
    CurrentCorpusNameLabel->setText(name);
    CurrentCorpusLanguageLabel->setText(QStringLiteral("Language: ") +
                                        currentFieldText(corpora, QStringLiteral("corpus_language")));
    CurrentCorpusHTMLStaticText1->setHtml(currentFieldText(corpora, QStringLiteral("corpus_details")));

    DataSet &others = Form2->CorporaAvailableCloneClientDataSet2;
    bool comparechanged = false;
    if (others.isOpen()) {
        // The filter is off while its text is replaced, and the box is refilled only once the new
        // filter is on, so the main corpus is not offered for comparison with itself.
        others.setFiltered(false);
        others.setFilter(kv::search::comparecorpusfilter(name));
        others.setFiltered(true);
        fillcorpusbox(DBAdvSmoothComboBox2, others);
        // locate also moves the current record, which showcomparecorpusdetails and
        // startprimingfreqsthread read. The caption and the record must name the same corpus.
        if (!remembered.isEmpty() && others.locate(kName, {remembered})) {
            selectcaption(DBAdvSmoothComboBox2, remembered);
        } else if (!others.isEmpty()) {
            // The remembered corpus is gone from the list, for example because it has just become
            // the main one, or none was remembered. The last remaining corpus takes its place and
            // counts as changed, so its frequencies are fetched too.
            others.last();
            selectcaption(DBAdvSmoothComboBox2, currentFieldText(others, kName));
            comparechanged = true;
        }
    }
    showcomparecorpusdetails();

    LeftSideSearchBoxAdvGlowButton1->setEnabled(true);
    RightSideSearchBoxAdvGlowButton1->setEnabled(true);
    for (kv::ui::AdvEdit *box : {LeftSideSearchBoxAdvEdit, RightSideSearchBoxAdvEdit, CompareCorpusAdvEdit2})
        box->clearErrorMarker();

    // The main corpus is always asked for here; the compare corpus only if it was replaced above,
    // as a kept one brings no new request.
    startprimingfreqsthread(true, comparechanged);

    // The label suggestions were the old corpus's; "Get Keywords" starts afresh.
    if (auto *keywords = findChild<QPushButton *>(QStringLiteral("AdvGlowButton14")))
        keywords->setProperty("Tag", 0);
    if (Form2->AutoTagClientDataSet.isOpen())
        Form2->AutoTagClientDataSet.close();

    // A research tool's result table on the history page was the old corpus's.
    TForm5 &w = form();
    if (SearchWordsorTagsAdvOfficePager1->activePage() == HistoryTab && w.SearchHistoryAdvOfficePager2 &&
        w.SearchHistoryAdvOfficePager2->activePage() != w.MainSearchHistoryAdvOfficePage)
        SearchWordsorTagsAdvOfficePager1->setActivePage(ResearchToolsOfficePage);
}

// Asks for the frequencies of the main corpus, the compare corpus or both, as the two flags say.
// performingthirdlookup marks a request under way, so that two do not run at once.
void Form5SearchPart::startprimingfreqsthread(bool main, bool compare)
{
    if (performingthirdlookup) {
        // Events are handled during this wait, so the user may choose again meanwhile. The schemas
        // are read after it and therefore belong to the corpora current by then.
        waitforprimingfreqs();
        if (performingthirdlookup)
            return; // the earlier request still runs: this change fetches nothing
    }
    TForm2 &hub = *Form2;
    DataSet &others = hub.CorporaAvailableCloneClientDataSet2;
    // Without a compare corpus (one corpus on the server) nothing is asked of it.
    const QString thedb = main ? corpusdbname(currentFieldText(hub.CorporaAvailableClientDataSet, kSchema)) : QString();
    const QString thecompdb =
        compare && others.isOpen() && !others.isEmpty() ? corpusdbname(currentFieldText(others, kSchema)) : QString();
    // An empty name means that corpus is not asked for. With both empty the flag must stay clear,
    // as no thread would be started for it.
    if (thedb.isEmpty() && thecompdb.isEmpty())
        return;
    // Collects the quoted display names of just the corpora asked for: two of them give "A" and
    // "B" joined by the word and, one stands alone.
    QStringList names;
    if (!thedb.isEmpty())
        names << QStringLiteral("\"%1\"").arg(currentFieldText(hub.CorporaAvailableClientDataSet, kName));
    if (!thecompdb.isEmpty())
        names << QStringLiteral("\"%1\"").arg(currentFieldText(others, kName));
    // The tables in use stay until the thread has read the whole answer.
    performingthirdlookup = true;
    // The request fields are filled between creation and start, so that the thread does not run
    // with half a request.
    PrimingFreqsThread &t = createsuspended(theprimingfreqsthread);
    t.thedb = thedb;
    t.thecompdb = thecompdb;
    t.thecorpora = names.join(QStringLiteral(" and "));
    startfromholder(theprimingfreqsthread);
}

// Waits for the running request while the window goes on handling events. It gives up after 80
// rounds or when the application closes, so the flag can still be set on return and the caller has
// to test it again.
void Form5SearchPart::waitforprimingfreqs()
{
    for (int round = 0; performingthirdlookup && round < 80; ++round) {
        kv::system::waiter().processEventsAndSleep(500);
        if (applicationisclosing)
            return;
    }
}

void Form5SearchPart::showcomparecorpusdetails()
{
    DataSet &others = Form2->CorporaAvailableCloneClientDataSet2;
    // No compare corpus: the controls keep what they show.
    if (!others.isOpen() || others.isEmpty())
        return;
    try {
        // All three fields are read before a label is touched: if a read fails, the labels keep
        // the old corpus's texts together and the failure goes no further.
        const QString name = currentFieldText(others, kName);
        const QString language = currentFieldText(others, QStringLiteral("corpus_language"));
        const QString details = currentFieldText(others, QStringLiteral("corpus_details"));
        CurrentCompareCorpusNameLabel->setText(name);
        CurrentCompareCorpusLanguageLabel->setText(QStringLiteral("Language: ") + language);
        CurrentCompareCorpusHTMLStaticText1->setHtml(details);
    } catch (...) {
    }
}

// The name label holds the corpus in use, so choosing the same one again costs no new request.
// corpuschanged works on the current record and is therefore called only after locate has found
// the caption.
void Form5SearchPart::DBAdvSmoothComboBox1CloseUp()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    const QString caption = DBAdvSmoothComboBox1->currentText();
    if (!corpora.isOpen() || caption == CurrentCorpusNameLabel->text())
        return;
    if (corpora.locate(kName, {caption}))
        corpuschanged();
}

void Form5SearchPart::DBAdvSmoothComboBox2CloseUp()
{
    DataSet &others = Form2->CorporaAvailableCloneClientDataSet2;
    const QString caption = DBAdvSmoothComboBox2->currentText();
    if (!others.isOpen() || caption == CurrentCompareCorpusNameLabel->text())
        return;
    if (!others.locate(kName, {caption}))
        return;
    // The main corpus is untouched by this choice, so only the compare details are renewed and
    // only the compare frequencies are asked for.
    showcomparecorpusdetails();
    startprimingfreqsthread(false, true);
}

// On the compare page the compare corpus becomes the main one; on the other pages the texts of the
// left and right search boxes change places. Both ways end on the search tab.
void Form5SearchPart::SwapButtonClick()
{
    if (SearchWordsorTagsAdvOfficePager1->activePage() == SearchCompareCorpusOfficePage) {
        DataSet &others = Form2->CorporaAvailableCloneClientDataSet2;
        DataSet &corpora = Form2->CorporaAvailableClientDataSet;
        // Offline the choice cannot be renewed, so the corpora stay as they are.
        if (ConnectionStatus != 255 && others.isOpen() && !others.isEmpty() && corpora.isOpen() &&
            corpora.locate(kSchema, {currentFieldText(others, kSchema)})) {
            corpuschanged();
            // corpuschanged renews the compare box but not the main box, whose selection is
            // normally made by the user. Here the change came from code, so the caption is set to
            // match.
            selectcaption(DBAdvSmoothComboBox1, currentFieldText(corpora, kName));
            showcomparecorpusdetails();
        }
    } else {
        const QString left = LeftSideSearchBoxAdvEdit->text();
        LeftSideSearchBoxAdvEdit->setText(RightSideSearchBoxAdvEdit->text());
        RightSideSearchBoxAdvEdit->setText(left);
        if (ConnectionStatus != 255)
            SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);
    }
    MainOfficePager->setActivePage(SearchTab);
}
