// The Multiple Searches, Filters and Wordlists pages through the real main window against the
// loopback server: the box checks and the symbol question, the four search buttons and the six
// word-list buttons with the call each makes, the boxes' options and the filter lists.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "requestthread.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QTest>
#include <QWindow>

namespace {

// Keeps the order of server.calls(). As init() clears that record, the result covers what the
// current test function or data row has asked for, and its size tells how many requests a click
// made.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

// Repeats one word n times with single blanks, so words(22) holds 21 blanks, one more than the
// limit of 20 used in TestMultiSearchCheck::boxCheck().
QString words(int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << QStringLiteral("the");
    return w.join(u' ');
}

// Both line buttons and the frequency button ask for this method and differ in input 1; the plot
// button has a method of its own.
const QString kMultiSearch = QStringLiteral("getmultisearchconcordancedata2");

} // namespace

// Each test function, and each row of a data-driven one, gets a fresh window from init(). w()
// dereferences m_f, so it may be used only between init() and the reset in cleanup().
class TestMultiSearchPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxCheckStopsTheSearch_data();
    void boxCheckStopsTheSearch();
    void symbolQuestion_data();
    void symbolQuestion();
    void searchButtons_data();
    void searchButtons();
    void historyPopupLetsTheClickThrough();
    void boxesAndOptions();
    void orderedListGovernsItsOwnPage();
    void primingFilters();
    void labelFilters();
    void wordListButtons_data();
    void wordListButtons();
    void wordListButtonsWithoutLists();
    void corpusWordListSettings();
    void categoryFilterFollowsItsItem();

private:
    TForm5 &w() const { return m_f->window(); }
    std::array<kv::ui::AdvEdit *, 6> boxes() const;
    void showpage(QWidget *page) const;
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestMultiSearchPage::initTestCase()
{
    // QTest runs this once, before the first init(), so the call comes ahead of the first window
    // fixture.
    loopbackserver();
}

void TestMultiSearchPage::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    // Cleared after the window has been built, so that requests made while it starts do not count
    // in callsof().
    m_f->server().clearCalls();
    // Set before the page changes that follow. historyPopupLetsTheClickThrough() sets it again
    // before it returns to this tab after a search.
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
}

void TestMultiSearchPage::cleanup()
{
    // corpusWordListSettings() turns this flag on; it is put back here even if that test stops
    // early at a failed check.
    if (Form5)
        Form5->islanport = false;
    // Needs the fixture to reach the server, so it has to come before the reset.
    m_f->server().clearBehaviours();
    m_f.reset();
}

// Index i holds box i + 1, the order in which the data rows give their texts. Index 5 is the
// exclusions box, and the fifth member is spelt with a small s.
std::array<kv::ui::AdvEdit *, 6> TestMultiSearchPage::boxes() const
{
    return {w().MultiSearchAdvEdit1, w().MultiSearchAdvEdit2, w().MultiSearchAdvEdit3,
            w().MultiSearchAdvEdit4, w().MultisearchAdvEdit5, w().MultiSearchAdvEdit6};
}

// If the page is already active, the key word page is shown first, so that the last call is a real
// page change. The key word page itself cannot be shown anew this way, since the detour would lead
// to the same page.
void TestMultiSearchPage::showpage(QWidget *page) const
{
    // Shown anew, so that the page's rules run.
    if (w().ResearchToolsAdvOfficePager1->activePage() == page)
        w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);
    w().ResearchToolsAdvOfficePager1->setActivePage(page);
}

void TestMultiSearchPage::boxCheckStopsTheSearch_data()
{
    // A row may list fewer than six texts; the test reads them with value(), which gives an empty
    // string for the rest.
    QTest::addColumn<QStringList>("texts"); // boxes 1 to 6
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("message");
    // Box 1 is valid in this row, so the message has to name just the two boxes at fault.
    QTest::addRow("too many words in boxes 2 and 6")
        << QStringList{QStringLiteral("ferry"), words(22), {}, {}, {}, words(23)} << 1
        << QStringLiteral("Too many words in boxes 2 and 6");
    QTest::addRow("too many words in box 3")
        << QStringList{QStringLiteral("ferry"), {}, words(30)} << 1 << QStringLiteral("Too many words in box 3");
    // Unlike symbolQuestion(), this test does not set the wildcards item, so the row runs with the
    // state in which the window starts.
    QTest::addRow("star as the node") << QStringList{QStringLiteral("ferry"), QStringLiteral("*")} << 2
                                      << QStringLiteral("Node cannot be just *.  Use the slider to select a "
                                                        "different box for the node.");
}

void TestMultiSearchPage::boxCheckStopsTheSearch()
{
    QFETCH(QStringList, texts);
    QFETCH(int, node);
    QFETCH(QString, message);
    // All six boxes are written, the empty ones too, so no text from the window's start can affect
    // the check.
    for (int i = 0; i < 6; ++i)
        boxes()[size_t(i)]->setText(texts.value(i));
    w().MultiSearchNodeSelectorAdvTrackBar1->setValue(node);
    showpage(w().MultipleSearchesAdvOfficePager13);
    w().MultiSearchAdvGlowButtonLeft->click();
    // A failed box check is reported in the page's label, not in a message box, so no DialogScript
    // is needed here.
    QCOMPARE(w().SomewordsnotmatchingwarningLabel31->text(), message);
    // isVisibleTo() asks whether the label would show if the page did, which does not depend on
    // the window being on screen.
    QVERIFY(w().SomewordsnotmatchingwarningLabel31->isVisibleTo(w().MultipleSearchesAdvOfficePager13));
    // The click must stop before a search begins: no search button is recorded and no request
    // reaches the server.
    QCOMPARE(w().lastsearchbutton, lsmDoingNothing0);
    QVERIFY(callsof(m_f->server(), kMultiSearch).isEmpty());
    // Editing a box takes the warning away.
    w().MultiSearchAdvEdit1->setText(QStringLiteral("ferries"));
    QVERIFY(w().SomewordsnotmatchingwarningLabel31->isHidden());
}

void TestMultiSearchPage::symbolQuestion_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    // These texts have plain \n breaks, while multisearchsymbolquestion() returns \n\r pairs, as
    // TestMultiSearchCheck::question() shows. The comparison here is with the text as the dialog
    // script records it.
    const QString tail = QStringLiteral("\n\nDo you want to actually search for these symbols in the corpus?");
    const QString withwildcards = QStringLiteral(
        "When using Multiple Search, you can't use .. _ or | like you can on the normal search tab.\n\n");
    const QString withoutwildcards = QStringLiteral(
        "When using Multiple Search, you can't use .. _ * or | like you can on the normal search tab.\nSelect "
        "\"Use wildcards\" if you want to use * for zero or more letters.\n\n");
    // A star in box 6 is asked about even with wildcards on; the same star in one of the other
    // boxes would be an ordinary wildcard.
    QTest::addRow("star in the exclusions, No")
        << QStringList{QStringLiteral("ferry"), {}, {}, {}, {}, QStringLiteral("no*")} << true
        << withwildcards + QStringLiteral("Check box 6") + tail << false;
    // With wildcards off a lone star in the node box passes the box check, so the click gets as
    // far as this question.
    QTest::addRow("star node without wildcards, Yes")
        << QStringList{QStringLiteral("*"), QStringLiteral("ferry")} << false
        << withoutwildcards + QStringLiteral("Check box 1") + tail << true;
    // Two boxes at fault give the plural "boxes 1 and 2", and the first of them must reach the
    // server with its | intact.
    QTest::addRow("dividers in two boxes, Yes")
        << QStringList{QStringLiteral("ferry|boat"), QStringLiteral("the_sea")} << true
        << withwildcards + QStringLiteral("Check boxes 1 and 2") + tail << true;
}

void TestMultiSearchPage::symbolQuestion()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, wildcards);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    for (int i = 0; i < 6; ++i)
        boxes()[size_t(i)]->setText(texts.value(i));
    w().MulitpleSearchesUseWildcardsCheckItem9->setChecked(wildcards);
    showpage(w().MultipleSearchesAdvOfficePager13);
    {
        // The script must exist and know its answer before the click, because the question comes
        // up while the click is being handled. The block ends its life before the wait for the
        // search.
        kv::ui::DialogScript script;
        script.expectMessage(question, yes ? kv::ui::Yes : kv::ui::No);
        w().MultiSearchFreqAdvGlowButton3->click();
        KV_CALL(kvtest::verifyprompts(script));
        // value(0) gives an empty prompt if none was recorded, so a missing question fails the
        // comparison instead of reading out of range.
        QCOMPARE(script.prompts().value(0).text, question);
        // The default is No whichever answer the row gives, so accepting the dialog with the
        // keyboard does not start the search.
        QCOMPARE(script.prompts().value(0).defaultButton, kv::ui::No);
    }
    // After No the page must be as before the click: the buttons stay usable, no search is
    // recorded and nothing is sent.
    if (!yes) {
        for (QPushButton *b :
             {w().MultiSearchAdvGlowButton3, w().MultiSearchFreqAdvGlowButton3, w().MultiSearchPlotsAdvGlowButton27})
            QVERIFY(b->isEnabled());
        QCOMPARE(w().lastsearchbutton, lsmDoingNothing0);
        QVERIFY(callsof(m_f->server(), kMultiSearch).isEmpty());
        return;
    }
    // The request runs on after click() returns, so the server's record is read only once the
    // window is at rest.
    OnlineWindowFixture::waitatrest();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), kMultiSearch);
    QCOMPARE(asked.size(), 1);
    // Input 5 carries the text of box 1. After Yes the symbols go out unchanged, "ferry|boat" for
    // example, and are not stripped or escaped.
    QCOMPARE(asked[0].inputs.value(5).toString(), texts[0]); // searched as typed
}

void TestMultiSearchPage::searchButtons_data()
{
    // The object name, looked up with findChild(). QTest turns the plain character strings in the
    // rows into QString values for this column.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("method");
    // Compared with input 1 of the request: 0 asks for lines and 1 for frequencies.
    QTest::addColumn<int>("justfrequencies"); // -1: the plot method, which has none
    QTest::addColumn<bool>("twosided");
    QTest::addRow("side A lines") << "MultiSearchAdvGlowButtonLeft" << kMultiSearch << 0 << false;
    QTest::addRow("side B lines") << "MultiSearchAdvGlowButton3" << kMultiSearch << 0 << true;
    QTest::addRow("frequencies") << "MultiSearchFreqAdvGlowButton3" << kMultiSearch << 1 << false;
    QTest::addRow("plots") << "MultiSearchPlotsAdvGlowButton27" << QStringLiteral("getmultisearchplots") << -1 << false;
}

void TestMultiSearchPage::searchButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, method);
    QFETCH(int, justfrequencies);
    QFETCH(bool, twosided);
    w().MultiSearchAdvEdit1->setText(QStringLiteral("ferry"));
    w().MultiSearchAdvEdit2->setText(QStringLiteral("the"));
    w().leftfilterfeatures[0] = 1; // side A holds lines: side B may be asked for
    showpage(w().MultipleSearchesAdvOfficePager13);
    // Reset so that the value checked after the click comes from this search.
    w().jumptodualscreennext = false;
    // Counted before the click; a table or plot search has to add one page to this number.
    const int pages = w().SearchHistoryAdvOfficePager2->pageCount();
    auto *b = w().findChild<QPushButton *>(button);
    // The null test comes first, so a wrong button name fails here and is not dereferenced.
    // isVisible() also needs the page to be in front, hence showpage() above.
    QVERIFY(b && b->isVisible() && b->isEnabled());
    b->click();
    OnlineWindowFixture::waitatrest();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), method);
    QCOMPARE(asked.size(), 1);
    if (justfrequencies >= 0)
        QCOMPARE(asked[0].inputs.value(1).toInt(), justfrequencies);
    QCOMPARE(w().jumptodualscreennext, twosided);
    // Frequencies (1) and plots (-1) open a new page in the history pager. Lines (0) fill the data
    // set of side A or side B instead, chosen by twosided.
    if (justfrequencies != 0) { // a result table
        QCOMPARE(w().SearchHistoryAdvOfficePager2->pageCount(), pages + 1);
    } else {
        QVERIFY((twosided ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1).recordCount() >
                0);
    }
    if (justfrequencies == 0) { // the history record holds the page's ten parameter lines
        // An empty value keeps its line: after "ferry" and "the" come three empty lines, then 1,
        // 1, an empty line, 0 and 1, ten in all. Dropping the empty ones would shift the later
        // values.
        const QString params = QStringLiteral("ferry\r\nthe\r\n\r\n\r\n\r\n1\r\n1\r\n\r\n0\r\n1");
        QCOMPARE(w().lastmultisearchorwordlistparams, params);
        kv::dataset::DataSet &history = *w().SearchCacheClientDataSet;
        // A successful locate() also makes the record current, and the display text is then read
        // from that record.
        QVERIFY(history.locate(QStringLiteral("SearchParams"), {params}));
        // The filled boxes appear in braces joined by +, and the empty ones leave no trace.
        QCOMPARE(history.fieldByName(QStringLiteral("SearchDisplay")).asString(),
                 QStringLiteral("Multisearch {ferry}+{the}"));
    }
    // The box keeps what it searched.
    const QCompleter *history = w().MultiSearchAdvEdit1->completer();
    QVERIFY(history);
    // model() returns the abstract base type, and the unchecked cast relies on the box's history
    // being a QStringListModel. One search leaves exactly one entry.
    QCOMPARE(static_cast<const QStringListModel *>(history->model())->stringList(),
             QStringList{QStringLiteral("ferry")});
}

void TestMultiSearchPage::historyPopupLetsTheClickThrough()
{
    showpage(w().MultipleSearchesAdvOfficePager13);
    kv::ui::AdvEdit *box = w().MultiSearchAdvEdit1;
    QPushButton *frequencies = w().MultiSearchFreqAdvGlowButton3;
    box->setText(QStringLiteral("ferry"));
    // This first search is there to put "ferry" in the box's history; without an entry the
    // completer would have nothing to offer later.
    frequencies->click();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(callsof(m_f->server(), kMultiSearch).size(), 1);

    // Typing offers the box's history in its pop-up; a click on a button still acts at once.
    w().allowmaintabchanges = true;
    // The search may have brought another page to the front, so the steps of init() are repeated
    // to get back to the boxes.
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    showpage(w().MultipleSearchesAdvOfficePager13);
    box->clear();
    // Key events and the pop-up depend on focus, which a widget gets only in an active window.
    // Activation can take time, so the focus is awaited before typing.
    w().activateWindow();
    box->setFocus();
    KV_TRY_COMPARE(QApplication::focusWidget(), box);
    // "fe" is the start of the stored "ferry", so the completer has a match to show.
    QTest::keyClicks(box, QStringLiteral("fe"));
    QWidget *popup = box->completer()->popup();
    KV_TRY_VERIFY(popup->isVisible());
    QVERIFY(frequencies->isEnabled());
    // Through the window, as a real click comes, so that the open pop-up sees it first.
    const QPoint at = frequencies->mapTo(&w(), frequencies->rect().center());
    // The click goes to the QWindow, which takes coordinates relative to the window; that is why
    // the button's centre was mapped. Sent straight to the button, it would bypass the pop-up and
    // prove nothing.
    QTest::mouseClick(w().windowHandle(), Qt::LeftButton, {}, at);
    QVERIFY(!popup->isVisible());
    OnlineWindowFixture::waitatrest();
    // The count includes the first search, as the record was not cleared in between. The one click
    // has therefore both closed the pop-up and started a search.
    QCOMPARE(callsof(m_f->server(), kMultiSearch).size(), 2);
}

void TestMultiSearchPage::boxesAndOptions()
{
    showpage(w().MultipleSearchesAdvOfficePager13);
    // The slider relabels the boxes.
    w().MultiSearchNodeSelectorAdvTrackBar1->setValue(3);
    // The same captions that TestMultiSearchCheck::labels() expects for node 3, here read from the
    // labels on the page.
    const QStringList three{QStringLiteral("Co-text 1:"), QStringLiteral("Co-text 2:"), QStringLiteral("Node word(s):"),
                            QStringLiteral("Co-text 3:"), QStringLiteral("Co-text 4:")};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w().MultiSearchBoxLabel[size_t(i)]->text(), three[i]);
        // Index 2 is box 3, the node; its caption alone is bold.
        QCOMPARE(w().MultiSearchBoxLabel[size_t(i)]->font().bold(), i == 2);
    }
    // "Optimize Node" moves the node to the advised box and turns itself off; a box edit too.
    w().OptimizeNodeAdvGlowButtonTag = 5;
    // The button is enabled and its advised box set by hand, which spares a search that would lead
    // to such advice.
    w().OptimizeNodeAdvGlowButton->setEnabled(true);
    w().SomewordsnotmatchingwarningLabel31->show();
    w().OptimizeNodeAdvGlowButton->click();
    QCOMPARE(w().MultiSearchNodeSelectorAdvTrackBar1->value(), 5);
    QVERIFY(!w().OptimizeNodeAdvGlowButton->isEnabled());
    // The warning was shown just before the click, so this proves that taking the advice removes
    // it.
    QVERIFY(w().SomewordsnotmatchingwarningLabel31->isHidden());
    w().OptimizeNodeAdvGlowButton->setEnabled(true);
    // Advice belongs to the texts it was given for, so a change in one box withdraws it. The edit
    // also leaves that box's number, 4, in AdvGlowButton7Tag.
    w().MultiSearchAdvEdit4->setText(QStringLiteral("sea"));
    QVERIFY(!w().OptimizeNodeAdvGlowButton->isEnabled());
    QCOMPARE(w().AdvGlowButton7Tag, 4);

    // Wildcards and word families exclude each other.
    w().includewordfamiliescheckitem11->setChecked(true);
    QVERIFY(!w().MulitpleSearchesUseWildcardsCheckItem9->isChecked());
    // Tried in the other direction too, since each item has to switch the other off.
    w().MulitpleSearchesUseWildcardsCheckItem9->setChecked(true);
    QVERIFY(!w().includewordfamiliescheckitem11->isChecked());

    // "Single category:" enables its box with a category chosen.
    w().MultiSearchSingleCatfilterRadioItem14->setChecked(true);
    QVERIFY(w().MultiSearchCatsDBAdvSmoothComboBox3->isEnabled());
    // An index of -1 would mean that the box is enabled with no category chosen.
    QVERIFY(w().MultiSearchCatsDBAdvSmoothComboBox3->currentIndex() >= 0);

    // One box cleared, then all.
    w().findChild<QPushButton *>(QStringLiteral("MultiSearchClear4"))->click();
    QVERIFY(w().MultiSearchAdvEdit4->text().isEmpty());
    // All boxes are filled first, so that the empty texts afterwards are the work of the button.
    for (kv::ui::AdvEdit *e : boxes())
        e->setText(QStringLiteral("x"));
    w().MultiSearchClearall->click();
    for (kv::ui::AdvEdit *e : boxes())
        QVERIFY(e->text().isEmpty());
    // Clearing all resets the options as well. The node stood at 5 and the single category filter
    // was on, so the slider, the captions and the filter choice really have to change back.
    QVERIFY(!w().MultiSearchCheckItem8->isChecked());
    QVERIFY(w().MultiSearchNofiltersRadioItem13->isChecked());
    QCOMPARE(w().MultiSearchNodeSelectorAdvTrackBar1->value(), 1);
    QCOMPARE(w().MultiSearchBoxLabel[0]->text(), QStringLiteral("Node word(s):"));
}

void TestMultiSearchPage::orderedListGovernsItsOwnPage()
{
    // The DIY box is enabled and ticked by hand, so that it would show if the online item wrongly
    // reached it.
    QCheckBox *diynogaps = w().DIYMultiSearchNoGapsCheckBox1;
    diynogaps->setEnabled(true);
    diynogaps->setChecked(true);
    // Ticked before the ordered-list item goes off, because that item must untick the box as well
    // as disable it.
    w().MultipleSearchNoGapsCheckBox1->setChecked(true);
    w().MultiSearchCheckItem8->setChecked(false);
    QVERIFY(!w().MultipleSearchNoGapsCheckBox1->isEnabled());
    QVERIFY(!w().MultipleSearchNoGapsCheckBox1->isChecked());
    QVERIFY(diynogaps->isEnabled()); // the DIY page's box is not the online item's
    QVERIFY(diynogaps->isChecked());
    w().MultiSearchCheckItem8->setChecked(true);
    // Ticking the item makes the box usable again; whether the earlier tick returns is not
    // asserted.
    QVERIFY(w().MultipleSearchNoGapsCheckBox1->isEnabled());
    // The mirror case: the DIY item disables and unticks its own box and leaves the online one
    // enabled.
    w().DIYMultiOrderedListiCheckItem16->setChecked(false);
    QVERIFY(!diynogaps->isEnabled() && !diynogaps->isChecked());
    QVERIFY(w().MultipleSearchNoGapsCheckBox1->isEnabled());
}

void TestMultiSearchPage::primingFilters()
{
    showpage(w().MultipleSearchesAdvOfficePager13);
    // Besides changing the page, "View" selects the advanced filters option, so the filters about
    // to be edited are the ones in use.
    w().AdvGlowButton19->click(); // "View"
    QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), w().MetaDataFiltersAdvOfficePage1);
    QVERIFY(w().MultiSearchAdvancedfiltersRadioItem15->isChecked());
    kv::ui::SmoothListBox *list = w().MultiSearchPrimingsFilterAdvSmoothListBox1;
    QListWidget *widget = list->listWidget();
    // The items of the first group, unticked one by one as a user clicks them.
    QList<int> group;
    // Takes indexes from 0 as long as the category equals that of the first item. This relies on
    // the items of a group standing next to each other.
    for (int i = 0; i < list->itemCount() && (group.isEmpty() || list->itemCategory(i) == list->itemCategory(group[0]));
         ++i)
        group << i;
    // With a single item the loop below would untick nothing, and the step from allowed to refused
    // would not be tested.
    QVERIFY(group.size() >= 2);
    // Rows of the widget need not match item indexes, so each row is translated with
    // indexOfItem(). Changing the check state raises the widget's own change signal, to which the
    // list has to react.
    auto untick = [&](int index) {
        for (int row = 0; row < widget->count(); ++row)
            if (list->indexOfItem(widget->item(row)) == index)
                widget->item(row)->setCheckState(Qt::Unchecked);
    };
    // Stops one short of the end: in a group of three it unticks the first two, and no warning may
    // appear yet.
    for (qsizetype k = 0; k + 1 < group.size(); ++k)
        untick(group[k]);
    QVERIFY(w().PrimingfilterwarningLabel31->isHidden());
    untick(group.last()); // the last one of the group stays
    // The refused item is ticked again, so the group keeps at least one choice, and the label says
    // why.
    QVERIFY(list->itemChecked(group.last()));
    QVERIFY(!w().PrimingfilterwarningLabel31->isHidden());
    QCOMPARE(w().PrimingfilterwarningLabel31->text(),
             QStringLiteral("At least one item in each group must be selected."));
    // A press anywhere in the list is enough to take the warning away; no release is sent.
    QTest::mousePress(widget->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(w().PrimingfilterwarningLabel31->isHidden());
    w().AdvGlowButton4->click(); // "Select all"
    // Covers the items unticked above and the groups that were not touched.
    for (int i = 0; i < list->itemCount(); ++i)
        QVERIFY(list->itemChecked(i));
    w().AdvGlowButton20->click(); // "Back"
    QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), w().MultipleSearchesAdvOfficePager13);
}

void TestMultiSearchPage::labelFilters()
{
    kv::ui::SmoothListBox *list = w().MultiSearchMetadataFilterAdvSmoothListBox1;
    // Added by hand, so the test does not depend on label data from the server. Indexes 0 and 1
    // are used for these items, so the list has to be empty beforehand.
    list->addItem(QStringLiteral("Fiction"), {}, 0, -3, false);
    list->addItem(QStringLiteral("Poems"), {}, 1, 12, true);
    w().AdvGlowButton13->click(); // "Select all"
    QVERIFY(list->itemChecked(0) && list->itemChecked(1));
    w().AdvGlowButton16->click(); // "Clear all" unticks and removes nothing
    QCOMPARE(list->itemCount(), 2);
    QVERIFY(!list->itemChecked(0) && !list->itemChecked(1));
}

void TestMultiSearchPage::wordListButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("justfrequencies"); // -1: the plot method
    // 0 and -1 are real values of the request, for all lists and for the corpus word list, so the
    // mark for the chosen list has to be a third number.
    QTest::addColumn<int>("listid");          // -2: the chosen list's
    QTest::addColumn<bool>("twosided");
    const QString data = QStringLiteral("getwordlistdata");
    QTest::addRow("side A lines") << "WordListConclinesAdvGlowButtonLeft" << data << 0 << -2 << false;
    QTest::addRow("side B lines") << "WordListConclinesAdvGlowButton4" << data << 0 << -2 << true;
    QTest::addRow("frequencies") << "WordlistFrequenciesAdvGlowButton3" << data << 1 << -2 << false;
    QTest::addRow("plots") << "WordlistPlotsAdvGlowButton27" << QStringLiteral("getwordlistplots") << -1 << -2 << false;
    // 2 in input 1 together with list 0 asks for the frequencies of every list at once, so the
    // chosen list plays no part.
    QTest::addRow("all lists") << "GetAllWordlistFreqsAdvGlowButton3" << data << 2 << 0 << false;
    QTest::addRow("corpus word list") << "GetCorpusWordlistAdvGlowButton26" << data << 1 << -1 << false;
}

void TestMultiSearchPage::wordListButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, method);
    QFETCH(int, justfrequencies);
    QFETCH(int, listid);
    QFETCH(bool, twosided);
    kv::dataset::DataSet &lists = m_f->hub().WordListsClientDataSet;
    // The second list is chosen below, so one record would not be enough.
    QVERIFY(lists.isOpen() && lists.recordCount() > 1);
    w().leftfilterfeatures[0] = 1;
    showpage(w().WordListsAdvOfficePage1);
    w().WordlistsDBAdvSmoothListBox8->setSelectedItem(1);
    // The list box counts from 0 and the data set from 1: item 1 is record 2. Choosing in the box
    // must move the data set too.
    QCOMPARE(lists.recNo(), 2);
    // Read after the selection, because the field belongs to the current record; read earlier it
    // could be the id of another list.
    if (listid == -2)
        listid = lists.fieldByName(QStringLiteral("idword_lists")).asInteger();
    w().jumptodualscreennext = false;
    // The corpus word list button is on the second inner page and the other five on the first.
    // Without this the visibility check below would fail.
    w().WordListsAdvOfficePager->setActivePageIndex(listid == -1 ? 1 : 0);
    auto *b = w().findChild<QPushButton *>(button);
    QVERIFY(b && b->isVisibleTo(w().WordListsAdvOfficePage1) && b->isEnabled());
    b->click();
    OnlineWindowFixture::waitatrest();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), method);
    QCOMPARE(asked.size(), 1);
    // The plot method has no frequency input, so its list id stands one place earlier, at 1
    // instead of 2.
    const int listfield = justfrequencies >= 0 ? 2 : 1;
    if (justfrequencies >= 0)
        QCOMPARE(asked[0].inputs.value(1).toInt(), justfrequencies);
    QCOMPARE(asked[0].inputs.value(listfield).toInt(), listid);
    QCOMPARE(w().jumptodualscreennext, twosided);
    if (listid == -1) { // the limit and the minimum frequency as texts
        // Both values are compared as strings, since that is how the request carries them;
        // corpusWordListSettings() shows the minimum as an empty text when its item is unticked.
        QCOMPARE(asked[0].inputs.value(4).toString(), QStringLiteral("2000"));
        QCOMPARE(asked[0].inputs.value(5).toString(), QStringLiteral("2"));
    }
}

void TestMultiSearchPage::wordListButtonsWithoutLists()
{
    // Without a list to choose, the buttons for one list ask for nothing.
    m_f->hub().WordListsClientDataSet.close();
    showpage(w().WordListsAdvOfficePage1);
    // The buttons for all lists and for the corpus word list are left out, as they do not depend
    // on a chosen list.
    for (QPushButton *b : {w().WordListConclinesAdvGlowButtonLeft, w().WordListConclinesAdvGlowButton4,
                           w().WordlistFrequenciesAdvGlowButton3, w().WordlistPlotsAdvGlowButton27}) {
        // click() does nothing on a disabled button. Enabling it by force makes sure that the
        // handler itself refuses to search.
        b->setEnabled(true);
        b->click();
        QCOMPARE(w().lastsearchbutton, lsmDoingNothing0);
        // A lookup left marked as running would make the window look busy with no answer to end
        // it.
        QVERIFY(!w().performinglookup);
    }
    QVERIFY(callsof(m_f->server(), QStringLiteral("getwordlistdata")).isEmpty());
    QVERIFY(callsof(m_f->server(), QStringLiteral("getwordlistplots")).isEmpty());
}

void TestMultiSearchPage::corpusWordListSettings()
{
    showpage(w().WordListsAdvOfficePage1);
    QVERIFY(!w().WordlistLimitAdvSmoothTrackBar->isEnabled());
    QVERIFY(!w().SpinEdit1->isEnabled());
    // Unticked and then ticked, because setChecked() signals only a change; a single call could
    // leave the rule unrun.
    w().CheckItem12->setChecked(false);
    w().CheckItem12->setChecked(true);
    QVERIFY(!w().WordlistLimitAdvSmoothTrackBar->isEnabled()); // off-site: never
    w().islanport = true;
    // Changing islanport does not by itself run the item's rule, so the item is toggled again to
    // apply the new value.
    w().CheckItem12->setChecked(false);
    QVERIFY(!w().WordlistLimitAdvSmoothTrackBar->isEnabled());
    w().CheckItem12->setChecked(true);
    QVERIFY(w().WordlistLimitAdvSmoothTrackBar->isEnabled());
    // SpinEdit1 is brought up to date when the page is shown, so the page is left and entered
    // again after islanport has changed.
    showpage(w().MultipleSearchesAdvOfficePager13);
    showpage(w().WordListsAdvOfficePage1);
    QVERIFY(w().SpinEdit1->isEnabled());

    // Unticked items send nothing; the values stand for the request all the same.
    w().CheckItem13->setChecked(false);
    QVERIFY(!w().SpinEdit1->isEnabled());
    // Moved away from the 2000 that wordListButtons() sees, so the request must take its value
    // from the slider.
    w().WordlistLimitAdvSmoothTrackBar->setValue(3000);
    w().GetCorpusWordlistAdvGlowButton26->click();
    OnlineWindowFixture::waitatrest();
    // With islanport on, the request goes to this method and not to the getwordlistdata of the
    // off-site tests.
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getwordlistdataL"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].inputs.value(4).toString(), QStringLiteral("3000"));
    // An unticked minimum goes out as an empty text, not as 0. QCOMPARE treats a null and an empty
    // string as equal, so either would pass.
    QCOMPARE(asked[0].inputs.value(5).toString(), QString());
}

void TestMultiSearchPage::categoryFilterFollowsItsItem()
{
    showpage(w().WordListsAdvOfficePage1);
    QCheckBox *item = w().WordListCategoriesCheckItem8;
    QComboBox *box = w().WordlistCategoriesDBAdvSmoothComboBox3;
    // The loop starts with the item off, its state when the window opens, and the last pass proves
    // that it can be turned off again.
    QVERIFY(!item->isChecked());
    kv::dataset::DataSet &lists = m_f->hub().WordListsClientDataSet;
    QVERIFY(lists.isOpen() && lists.recordCount() > 1);
    // Whichever list is chosen, the box is usable only while its item is ticked.
    for (const bool ticked : {false, true, false}) {
        item->setChecked(ticked);
        for (int n = 1; n <= lists.recordCount(); ++n) {
            // With three lists the order is 1, 2, 0. Each pass ends on 0 and the next begins on 1,
            // so the selection changes every time and its handler runs.
            const int list = n % lists.recordCount(); // the first last, so that each choice is a change
            w().WordlistsDBAdvSmoothListBox8->setSelectedItem(list);
            // The item can itself be disabled for a list, and then its tick must not enable the
            // box. The list's index is printed on failure, since the loop hides which one it was.
            QVERIFY2(box->isEnabled() == (ticked && item->isEnabled()), qPrintable(QString::number(list)));
        }
    }
}

KV_WINDOW_TEST_MAIN(TestMultiSearchPage)
#include "tst_multisearchpage.moc"
