// The Search tab's sub-pages through the real main window: the offline guard and the shared
// controls that move with the page shown.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Drives the Search tab's pager in a real main window, offline in two tests and online in two, and
// checks which page changes are refused and where shared widgets end up. A refusal is read in two
// ways: setActivePage() returns false and the earlier page stays active. Offline attempts are also
// counted in the window's SearchWordsorTagsAdvOfficePager1Tag, which decides whether the next one
// brings the connection dialog or a question first. Each test builds its own fixture, and
// cleanup() destroys it, so neither pages nor the count carry over.
class TestSearchPages : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void offlineWordsPageAsksEveryThirdTime();
    void offlineToolsAndHistoryAlwaysOpen();
    void compareBoxFollowsThePage();
    void disabledComparePageStaysClosed();

private:
    std::unique_ptr<MainWindowFixture> m_offline;
    std::unique_ptr<OnlineWindowFixture> m_online;
};

namespace {

// Holds just the first part of the message. The sentence asking whether to check the connection
// follows it in the prompt and is tested on its own.
const QString kQuestion = QStringLiteral("Only the Search History, DIY Text Tools and the LL Calculator are "
                                         "available when in offline mode.");

} // namespace

// Qt Test runs this after each test function, failed ones too. One of the two pointers is null by
// then, and resetting a null unique_ptr does nothing.
void TestSearchPages::cleanup()
{
    m_online.reset();
    m_offline.reset();
}

void TestSearchPages::offlineWordsPageAsksEveryThirdTime()
{
    m_offline = std::make_unique<MainWindowFixture>();
    TForm5 &w = m_offline->window();
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    QCOMPARE(w.ConnectionStatus, 255);
    pager->setActivePage(w.HistoryTab);
    QCOMPARE(pager->activePage(), w.HistoryTab);

    // Two attempts: the connection dialog at once, each answered "Work Offline".
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // A new script for each attempt, so that prompts().size() counts the dialogs of this
        // attempt alone.
        kv::ui::DialogScript script;
        answerworkoffline(script);
        QVERIFY(!pager->setActivePage(w.SearchWordsOfficePage));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, attempt);
    }
    // The third asks first; No leaves the page as it was, without the dialog.
    {
        kv::ui::DialogScript script;
        script.expectMessage(kQuestion, kv::ui::No);
        QVERIFY(!pager->setActivePage(w.SearchWordsOfficePage));
        KV_CALL(kvtest::verifyprompts(script));
        // Exactly one prompt proves that No ended the attempt at the question. A connection dialog
        // after it would make two.
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(
            script.prompts().first().text.contains(QStringLiteral("\n\nDo you want to check your connection now?")));
    }
    QCOMPARE(pager->activePage(), w.HistoryTab);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 0);
    // The cycle starts again: the dialog at once.
    {
        kv::ui::DialogScript script;
        answerworkoffline(script);
        QVERIFY(!pager->setActivePage(w.SearchWordsOfficePage));
        KV_CALL(kvtest::verifyprompts(script));
        // The count runs 1, 2, 0, 1 over the four attempts: the question sets it back to 0, so
        // this attempt gives 1 and not 3.
        QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 1);
    }
}

void TestSearchPages::offlineToolsAndHistoryAlwaysOpen()
{
    m_offline = std::make_unique<MainWindowFixture>();
    TForm5 &w = m_offline->window();
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    // Puts the inner pager on the calculator first, so the first round shows that opening the
    // tools page brings up the text tools.
    w.ResearchToolsAdvOfficePager1->setActivePage(w.DIYLLCalcAdvOfficePage);
    // Three rounds match the length of the words page's cycle, where the third attempt behaves
    // differently from the first two.
    for (int round = 0; round < 3; ++round) {
        pager->setActivePage(w.HistoryTab);
        QCOMPARE(pager->activePage(), w.HistoryTab);
        QVERIFY(pager->setActivePage(w.ResearchToolsOfficePage));
        QCOMPARE(w.ResearchToolsAdvOfficePager1->activePage(), w.DIYTextToolsOfficePage1);
    }
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 0); // no attempt counted
    // The font panel leads the calculator's bar, its warning label beside it.
    QWidget *bar = w.findChild<QWidget *>(QStringLiteral("LLCalcTopAdvSmoothPanel"));
    QVERIFY(bar);
    QCOMPARE(w.FontControlPanel->parentWidget(), bar);
    QCOMPARE(w.LLCalcFormatReminderLabel1->parentWidget(), bar);
}

void TestSearchPages::compareBoxFollowsThePage()
{
    m_online = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_online->window();
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    QVERIFY(w.SearchCompareCorpusOfficePage->isEnabled());
    // The second round asks for the page that is already open. The holder must still contain one
    // combo box, so repeating the change adds no second one.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(pager->setActivePage(w.ResearchToolsOfficePage));
        QCOMPARE(w.DBAdvSmoothComboBox2->parentWidget(), w.CorpusSelectionHolderPanel);
        QCOMPARE(w.CorpusSelectionHolderPanel->findChildren<QComboBox *>().size(), 1);
    }
    QVERIFY(pager->setActivePage(w.SearchCompareCorpusOfficePage));
    QWidget *right = w.CompareCorpusRightAdvSmoothPanel1;
    QCOMPARE(w.DBAdvSmoothComboBox2->parentWidget(), right);
    // indexOf() gives -1 for a widget outside the layout, so the three checks below prove both
    // membership and left-to-right order.
    auto *l = qobject_cast<QBoxLayout *>(right->layout());
    QVERIFY(l);
    QCOMPARE(l->indexOf(w.CompareWordsRightPanelText), 0);
    QCOMPARE(l->indexOf(w.DBAdvSmoothComboBox2), 1);
    QCOMPARE(l->indexOf(w.AdvSmoothPanel75), 2);
    // QWidget::setParent() hides the widget it moves, so the box has to be shown again after
    // changing panels.
    QVERIFY(w.DBAdvSmoothComboBox2->isVisible());
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 0);

    // The history page: "Send to the Right" only with counted lines on the left.
    w.leftallfeatures[0] = 0;
    w.leftfilterfeatures[0] = 0;
    // Enabled by hand, so that the disabled state found below can come only from opening the
    // history page.
    w.HistorySendtoRightAdvGlowButton->setEnabled(true);
    QVERIFY(pager->setActivePage(w.HistoryTab));
    QVERIFY(!w.HistorySendtoRightAdvGlowButton->isEnabled());
    QCOMPARE(w.FontControlPanel->parentWidget(), w.HistoryTabTopAdvSmoothPanel1);
    // Leaves the history page so that the next opening is a real page change, which looks at the
    // counts again.
    pager->setActivePage(w.SearchWordsOfficePage);
    // leftallfeatures[0] is still 0, so the 3 here is enough by itself to enable the button.
    w.leftfilterfeatures[0] = 3;
    QVERIFY(pager->setActivePage(w.HistoryTab));
    QVERIFY(w.HistorySendtoRightAdvGlowButton->isEnabled());
    w.leftfilterfeatures[0] = 0;
}

void TestSearchPages::disabledComparePageStaysClosed()
{
    m_online = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_online->window();
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    pager->setActivePage(w.SearchWordsOfficePage);
    w.SearchCompareCorpusOfficePage->setEnabled(false);
    QVERIFY(!pager->setActivePage(w.SearchCompareCorpusOfficePage));
    QCOMPARE(pager->activePage(), w.SearchWordsOfficePage);
    // Nothing but the enabled state changes between the refused and the accepted attempt, which
    // ties the refusal to it.
    w.SearchCompareCorpusOfficePage->setEnabled(true);
    QVERIFY(pager->setActivePage(w.SearchCompareCorpusOfficePage));
}

KV_WINDOW_TEST_MAIN(TestSearchPages)
#include "tst_searchpages.moc"
