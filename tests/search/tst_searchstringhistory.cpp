// Back and forward through the search strings: the rules, and the buttons in the real window
// after real searches of the Brown corpus on the loopback server.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "searchstringhistory.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace kv::search;

// Checks stepping through earlier search strings, first as plain functions over a data table and
// then through the buttons of a real window, and finally what the Home button clears. A step takes
// a list, a position that it updates by reference and, going back, the text now in the box; it
// returns the string to show, or nothing. In the window one pair of buttons, AdvGlowButton7 for
// back and AdvGlowButton8 for forward, serves several boxes, and the page shown and the box used
// last decide which one moves. The window tests build their own fixture in m_f.
class TestSearchStringHistory : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void buttonsAfterSearches();
    void labelBoxAndMultipleSearchBoxes();
    void home();
    void homeWithoutCorpusList();
    void cleanup();

private:
    std::unique_ptr<OnlineWindowFixture> m_f;
};

// Destroys the window with its search lists. After a rules() row m_f is still null, and the reset
// does nothing.
void TestSearchStringHistory::cleanup()
{
    m_f.reset();
}

// The rows refer to the list a, b, c set up in rules(), so 0 to 2 are the valid positions. "after"
// is the position the function leaves in its by-reference argument.
void TestSearchStringHistory::rules_data()
{
    QTest::addColumn<QString>("step"); // back, boxback, forward, boxforward
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // "-" when the box stays
    QTest::addColumn<int>("after");
    // The box text equals entry 2, so the step moves on to entry 1 and shows "b".
    QTest::addRow("back from an unedited box") << "back" << 2 << "c"
                                               << "b" << 1;
    // "c2" differs from entry 2, so this step only restores "c" and the position stays 2. A
    // further step back would then reach "b".
    QTest::addRow("back from an edited box") << "back" << 2 << "c2"
                                             << "c" << 2;
    QTest::addRow("back at the first") << "back" << 0 << "a"
                                       << "-" << 0;
    QTest::addRow("back, no position") << "back" << -1 << ""
                                       << "-" << -1;
    // A position outside the list gives nothing and is left as it is, not clamped to the last
    // entry.
    QTest::addRow("back, position past the list") << "back" << 5 << ""
                                                  << "-" << 5;
    // At position 0 there is nothing earlier, so an edited box gets its own entry back. With
    // unedited text, as in the next row, nothing happens.
    QTest::addRow("box back at the first, edited") << "boxback" << 0 << "x"
                                                   << "a" << 0;
    QTest::addRow("box back at the first, unedited") << "boxback" << 0 << "a"
                                                     << "-" << 0;
    // Unlike "back", the box variant does not restore "c" first: the edited text "x" is dropped
    // and the step goes straight from 2 to 1.
    QTest::addRow("box back") << "boxback" << 2 << "x"
                              << "b" << 1;
    QTest::addRow("forward") << "forward" << 0 << "a"
                             << "b" << 1;
    QTest::addRow("forward at the last") << "forward" << 2 << "c"
                                         << "-" << 2;
    QTest::addRow("forward, no position") << "forward" << -1 << ""
                                          << "-" << -1;
    // Here -1 counts as the place before the first entry, so the step lands on 0. Plain "forward"
    // from -1 stays put.
    QTest::addRow("box forward from below the list") << "boxforward" << -1 << ""
                                                     << "a" << 0;
}

void TestSearchStringHistory::rules()
{
    QFETCH(QString, step);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, after);
    const QStringList list{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // An empty optional means that the box keeps its text, which the table writes as "-". Any step
    // name other than "back" and "boxback" goes to historyforward(), whose flag is true for
    // "forward" and false for "boxforward".
    std::optional<QString> got;
    if (step == u"back")
        got = historyback(list, position, text);
    else if (step == u"boxback")
        got = boxhistoryback(list, position, text);
    else
        got = historyforward(list, position, step == u"forward");
    QCOMPARE(got.value_or(QStringLiteral("-")), shown);
    QCOMPARE(position, after);
    // An empty list never moves.
    int p = 0;
    // A separate position is used, so these calls cannot disturb the row's own result.
    QVERIFY(!historyback({}, p, text) && !boxhistoryback({}, p, text) && !historyforward({}, p, false));
}

void TestSearchStringHistory::buttonsAfterSearches()
{
    if (kvtest::Corpus::brownFolder().isEmpty())
        QSKIP("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    // Fills m_f with the window and makes the first search, which is why "jury" heads the list
    // checked below.
    KV_CALL(startsearched(m_f, QStringLiteral("jury"), QStringLiteral("Brown Corpus")));
    TForm5 &w = m_f->window();
    for (const char *query : {"grand jury", "said"}) {
        w.MainOfficePager->setActivePage(w.SearchTab);
        m_f->search(QString::fromLatin1(query));
        OnlineWindowFixture::waitatrest();
    }
    // The strings are kept oldest first, and the position is then on the newest, entry 2.
    QCOMPARE(w.leftsearchtermlist,
             (QStringList{QStringLiteral("jury"), QStringLiteral("grand jury"), QStringLiteral("said")}));
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchWordsOfficePage);
    // Marks the left side as the one changed last, the state in which the clicks below are
    // expected to move the left box.
    w.leftsidelastchanged = true;
    QStringList shown;
    // From position 2 the six clicks give 1, 0, 0, 1, 2, 2. The third and the sixth meet an end of
    // the list and leave the text alone, hence the repeated strings.
    for (QPushButton *b :
         {w.AdvGlowButton7, w.AdvGlowButton7, w.AdvGlowButton7, w.AdvGlowButton8, w.AdvGlowButton8, w.AdvGlowButton8}) {
        b->click();
        shown << w.LeftSideSearchBoxAdvEdit->text();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("grand jury"), QStringLiteral("jury"), QStringLiteral("jury"),
                                 QStringLiteral("grand jury"), QStringLiteral("said"), QStringLiteral("said")}));
    // An edited box goes back to the string it showed first.
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("said the"));
    w.AdvGlowButton7->click();
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QStringLiteral("said"));
    // Restoring the text does not use up a step: the position is still that of "said".
    QCOMPARE(w.leftcurrentsearchterm, 2);

    // The compare page walks side A's list in its own box.
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage);
    // An empty box differs from entry 2, so it counts as edited. The first click brings back
    // "said" and the second moves to "grand jury".
    w.CompareCorpusAdvEdit2->clear();
    w.AdvGlowButton7->click();
    QCOMPARE(w.CompareCorpusAdvEdit2->text(), QStringLiteral("said"));
    w.AdvGlowButton7->click();
    QCOMPARE(w.CompareCorpusAdvEdit2->text(), QStringLiteral("grand jury"));
    QCOMPARE(w.leftcurrentsearchterm, 1);
    // The two pages share the list and the position but not the text, so the left box still shows
    // "said" while the position is already 1.
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QStringLiteral("said"));
}

void TestSearchStringHistory::labelBoxAndMultipleSearchBoxes()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_f->window();
    // Clearing the label box twice with one text keeps it once.
    for (int i = 0; i < 2; ++i) {
        w.AdvEdit1->setText(QStringLiteral("news"));
        // The clear button stores the text before emptying the box, and that is how the label list
        // gets its entries here.
        w.AdvGlowButton5->click();
        QVERIFY(w.AdvEdit1->text().isEmpty());
    }
    w.AdvEdit1->setText(QStringLiteral("poems"));
    w.AdvGlowButton5->click();
    QCOMPARE(w.tagsearchtermlist, (QStringList{QStringLiteral("news"), QStringLiteral("poems")}));
    // The position follows the newest entry, "poems" at index 1.
    QCOMPARE(w.tagcurrentsearchterm, 1);
    QCOMPARE(w.AdvGlowButton5->property("Hint").toString(), QStringLiteral("Clear text|Clear the text in this box|8"));
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.ResearchToolsOfficePage);
    w.ResearchToolsAdvOfficePager1->setActivePage(w.KeyWordToolsAdvOfficePage2);
    w.KeyWordToolsAdvOfficePager->setActivePage(w.LabelKeyWordsAdvOfficePager11);
    // The box was just cleared, so the first click restores entry 1, "poems", and the second moves
    // to entry 0, "news".
    w.AdvGlowButton7->click();
    QCOMPARE(w.AdvEdit1->text(), QStringLiteral("poems"));
    w.AdvGlowButton7->click();
    QCOMPARE(w.AdvEdit1->text(), QStringLiteral("news"));

    // The multiple-search box typed in last, with its own list and its Tag as the position.
    w.ResearchToolsAdvOfficePager1->setActivePage(w.MultipleSearchesAdvOfficePager13);
    kv::ui::AdvEdit *box = w.MultiSearchAdvEdit3;
    box->lookup = {QStringLiteral("bank"), QStringLiteral("river bank"), QStringLiteral("bank of")};
    // The position has to be in place before the clicks: the steps below go from 2 to 1 and back
    // to 2.
    box->setProperty("Tag", 2);
    // Real key events are needed, because typing is what records this box as the target in
    // AdvGlowButton7Tag.
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(w.AdvGlowButton7Tag, 3);
    // The typed "x" is not replaced by "bank of" first. The click follows the box rule and goes
    // straight to entry 1.
    w.AdvGlowButton7->click();
    QCOMPARE(box->text(), QStringLiteral("river bank"));
    QCOMPARE(box->property("Tag").toInt(), 1);
    w.AdvGlowButton8->click();
    QCOMPARE(box->text(), QStringLiteral("bank of"));
    // A Tag that names no box does nothing.
    w.AdvGlowButton7Tag = 7;
    w.AdvGlowButton7->click();
    QCOMPARE(box->text(), QStringLiteral("bank of"));
    // Had the click still reached this box, the position would be 1 and the text "river bank".
    QCOMPARE(box->property("Tag").toInt(), 2);
}

void TestSearchStringHistory::home()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &corpora = m_f->hub().CorporaAvailableClientDataSet;
    // Starts on the first corpus because Home is expected to end on the last one. If the list held
    // a single corpus, the two could not be told apart.
    corpora.first();
    w.DBAdvSmoothComboBox1->setCurrentIndex(0);
    // Runs the corpus change and waits for its lookup to finish, so that it is over before the
    // boxes are filled and Home is clicked.
    w.DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w.performingthirdlookup);
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("ferry"));
    w.RightSideSearchBoxAdvEdit->setText(QStringLiteral("boat"));
    w.CompareCorpusAdvEdit2->setText(QStringLiteral("harbour"));
    w.AdvEdit1->setText(QStringLiteral("news"));
    w.AdvEdit2->setText(QStringLiteral("a string to break down"));
    w.MultiSearchAdvEdit1->setText(QStringLiteral("said"));
    w.MultiSearchCheckItem8->setChecked(true);
    w.MultiSearchNodeSelectorAdvTrackBar1->setValue(3);
    kv::ui::SmoothListBox &primings = *w.MultiSearchPrimingsFilterAdvSmoothListBox1;
    kv::ui::SmoothListBox &labels = *w.MultiSearchMetadataFilterAdvSmoothListBox1;
    primings.addItem(QStringLiteral("a feature"));
    // Both added items get the state opposite to the one Home must leave: this one unticked, the
    // label ticked.
    primings.setItemChecked(primings.itemCount() - 1, false);
    labels.addItem(QStringLiteral("a label"));
    labels.setItemChecked(labels.itemCount() - 1, true);
    w.Memo1->setPlainText(QStringLiteral("CODE-1"));
    // Taken after the memo is filled, so the comparison below shows that emptying the memo leaves
    // the stored codes unchanged.
    const QString codes = w.corpusaccesscodes;
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.HistoryTab);

    w.AdvGlowButton18->click();
    KV_TRY_VERIFY(!w.performingthirdlookup);
    for (kv::ui::AdvEdit *box :
         {w.LeftSideSearchBoxAdvEdit, w.RightSideSearchBoxAdvEdit, w.CompareCorpusAdvEdit2, w.AdvEdit1})
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    // Home stores the label text before clearing its box, just as that box's own clear button
    // does.
    QCOMPARE(w.tagsearchtermlist, QStringList{QStringLiteral("news")});
    // The multiple-search page is cleared, its priming filters all ticked and its label filters
    // all unticked; the breakdown box is not one of the search boxes Home clears.
    QVERIFY(w.MultiSearchAdvEdit1->text().isEmpty());
    QVERIFY(!w.MultiSearchCheckItem8->isChecked());
    QCOMPARE(w.MultiSearchNodeSelectorAdvTrackBar1->value(), 1);
    // The last index is the item added above, whatever the list held before it.
    QVERIFY(primings.itemChecked(primings.itemCount() - 1));
    QVERIFY(!labels.itemChecked(labels.itemCount() - 1));
    QCOMPARE(w.AdvEdit2->text(), QStringLiteral("a string to break down"));
    w.AdvGlowButton25->click();
    QVERIFY(w.AdvEdit2->text().isEmpty());
    QVERIFY(w.Memo1->toPlainText().isEmpty());
    QCOMPARE(w.corpusaccesscodes, codes);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.SearchWordsOfficePage);
    // Moves the data set to its last record to read the expected name, after Home has finished its
    // own work.
    corpora.last();
    const QString last = corpora.fieldByName(QStringLiteral("corpus_display_name")).asString();
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), last);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), last); // the corpus change ran
}

void TestSearchStringHistory::homeWithoutCorpusList()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_f->window();
    // Closed after the window is built, so Home has no last record to go to. It must still clear
    // the boxes and leave the combo box on the item it had.
    m_f->hub().CorporaAvailableClientDataSet.close();
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("ferry"));
    const int shown = w.DBAdvSmoothComboBox1->currentIndex();
    w.AdvGlowButton18->click();
    KV_TRY_VERIFY(!w.performingthirdlookup);
    QVERIFY(w.LeftSideSearchBoxAdvEdit->text().isEmpty());
    QCOMPARE(w.DBAdvSmoothComboBox1->currentIndex(), shown);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), QString()); // the corpus change still ran
}

KV_WINDOW_TEST_MAIN(TestSearchStringHistory)
#include "tst_searchstringhistory.moc"
