/*
 * Drives a Pager through real mouse clicks on its tab bar and through its own setters, and checks
 * that both ways obey the same rules. Most tests share a Fixture whose changing handler records
 * each question and answers with a flag, while a signal spy or slot counts the changes that went
 * through. A typical test shows the window, waits until it is exposed, brings the pager to a
 * starting page, clears the record and then compares page, tab bar, questions and signals. The
 * caption and layout tests build a bare Pager instead, as they need no handler.
 */
#include "checks.h"
#include "system/guard.h"
#include "ui/pager.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace kv::ui;

namespace {

// The values double as page indexes, so they must stay in the order in which the fixture adds its
// pages: Search is 0, Options is 3.
enum Page { Search, Lines, Wait, Options };

// A pager shaped like the main one: a hidden "Wait..." page between shown ones, and the
// lock that refuses every change while it is set.
struct Fixture {
    Pager pager;
    // The handler's answer: while this is false, a change that gets as far as the handler is
    // refused.
    bool allowChanges = true;
    // The from and to index of each question put to the handler, refused ones included, in the
    // order asked.
    QList<QPair<int, int>> asked;

    Fixture()
    {
        pager.setObjectName("MainOfficePager");
        for (const auto &[name, caption] : {std::pair{"SearchTab", "Search"},
                                            {"KWICTab", "Lines"},
                                            {"PleaseWaitTab", "Wait..."},
                                            {"OptionsTab", "Options"}}) {
            auto *page = new QWidget;
            page->setObjectName(name);
            pager.addPage(page, QString::fromLatin1(caption));
        }
        pager.setTabVisible(Wait, false);
        // The handler captures this, so it reads the flag at the moment of each question. A test
        // can lock and unlock without installing it again.
        pager.setChangingHandler([this](int from, int to) {
            asked.append({from, to});
            return allowChanges;
        });
        pager.resize(500, 300);
        pager.show();
    }

    // Aims at the middle of the tab's rectangle, so the tab must be visible and the window laid
    // out. The click reports nothing back; callers look at the active page afterwards.
    void click(int index)
    {
        QTabBar *bar = pager.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Shows a page while changes are locked, as a running request does.
    void showLocked(int index)
    {
        // The switch goes through the same handler, so the lock has to be open for it. It also
        // leaves an entry in asked, which a caller may want to clear.
        allowChanges = true;
        QVERIFY(pager.setActivePageIndex(index));
        allowChanges = false;
    }

    // The active page can be read in four places: the pager's index, its page pointer, the inner
    // stack and the tab bar. A change that is refused or half done would leave them disagreeing.
    void verifyActive(int index)
    {
        QCOMPARE(pager.activePageIndex(), index);
        QCOMPARE(pager.activePage(), pager.page(index));
        QCOMPARE(pager.findChild<QStackedWidget *>()->currentIndex(), index);
        QCOMPARE(pager.tabBar()->currentIndex(), index);
    }
};

// A word-wrapped label that counts how often a layout asks its height for a width.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Mutable because heightForWidth is const; a test sets it back to 0 before the stretch it
    // wants to measure.
    mutable int asked = 0;
    int heightForWidth(int width) const override
    {
        ++asked;
        return QLabel::heightForWidth(width);
    }
};

} // namespace

class TestPager : public QObject {
    Q_OBJECT

private slots:
    void lockRefusesEveryChange_data();
    void lockRefusesEveryChange();
    void hiddenTabPageShownByProgram();
    void changedOncePerRealChange();
    void captions_data();
    void captions();
    void resizeLaysOutShownPageOnly();
    void disabledPageDisablesItsTab_data();
    void disabledPageDisablesItsTab();
    void failingChangeCheckKeepsThePage();
};

void TestPager::lockRefusesEveryChange_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::addRow("tab click") << true;
    QTest::addRow("program") << false;
}

void TestPager::lockRefusesEveryChange()
{
    QFETCH(bool, byClick);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.pager));
    f.showLocked(Wait);
    // Drops the pair from Search to Wait that showLocked caused, so that the comparison at the end
    // sees the two tries alone.
    f.asked.clear();
    QSignalSpy changed(&f.pager, &Pager::changed);

    // A click has no result of its own, so success is read from the active page; the setter's own
    // answer is used for the other row.
    auto tryLines = [&] {
        if (byClick) {
            f.click(Lines);
            return f.pager.activePageIndex() == Lines;
        }
        return f.pager.setActivePageIndex(Lines);
    };

    QVERIFY(!tryLines());
    f.verifyActive(Wait); // the tab bar snapped back as well
    QCOMPARE(changed.count(), 0);
    // Snapping back to the waiting page must not bring its hidden tab into view.
    QVERIFY(!f.pager.tabBar()->isTabVisible(Wait));

    f.allowChanges = true;
    QVERIFY(tryLines());
    f.verifyActive(Lines);
    QCOMPARE(changed.count(), 1);
    // Both questions start from Wait, because the refused try left that page active.
    QCOMPARE(f.asked, (QList<QPair<int, int>>{{Wait, Lines}, {Wait, Lines}}));
}

void TestPager::hiddenTabPageShownByProgram()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.pager));
    QVERIFY(!f.pager.isTabVisible(Wait));
    // The page sits deeper than a direct child of the pager; findChild searches the whole tree by
    // object name.
    QVERIFY(f.pager.setActivePage(f.pager.findChild<QWidget *>(QStringLiteral("PleaseWaitTab"))));
    f.verifyActive(Wait);
    QVERIFY(f.pager.page(Wait)->isVisible());

    // Hiding the active page's tab leaves that page active and changes nothing.
    QVERIFY(f.pager.setActivePageIndex(Options));
    f.asked.clear();
    QSignalSpy changed(&f.pager, &Pager::changed);
    // QTabBar by itself moves to another tab when its current one is hidden. The pager has to keep
    // that from turning into a page change.
    f.pager.setTabVisible(Options, false);
    f.verifyActive(Options);
    QCOMPARE(changed.count(), 0);
    QVERIFY(f.asked.isEmpty());
    f.pager.setTabVisible(Options, true);
    f.verifyActive(Options);
    QCOMPARE(changed.count(), 0);
}

void TestPager::changedOncePerRealChange()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.pager));
    f.verifyActive(Search); // the first page added, without asking
    QVERIFY(f.asked.isEmpty());

    QList<int> seen;
    // The slot reads the index while the signal is being delivered, so a signal sent before the
    // change would record the old page.
    connect(&f.pager, &Pager::changed, &f.pager, [&] { seen << f.pager.activePageIndex(); });

    QVERIFY(f.pager.setActivePageIndex(Search)); // already active
    f.click(Search);
    QVERIFY(seen.isEmpty());
    QVERIFY(f.asked.isEmpty());

    f.click(Options);
    QVERIFY(f.pager.setActivePageIndex(Lines));
    // An index out of range and a null page are turned down before the handler is asked: the
    // record below holds no pair for them.
    QVERIFY(!f.pager.setActivePageIndex(99));
    QVERIFY(!f.pager.setActivePage(nullptr));
    QCOMPARE(seen, (QList<int>{Options, Lines})); // emitted after the change, once each
    QCOMPARE(f.asked, (QList<QPair<int, int>>{{Search, Options}, {Options, Lines}}));
}

void TestPager::captions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tabBarText"); // QTabBar shows "&&" as one '&'

    QTest::addRow("doubled ampersand") << "Cards && Lines"
                                       << "Cards && Lines";
    QTest::addRow("doubled in brackets") << "Mark both sides (A&&B)"
                                         << "Mark both sides (A&&B)";
    // The tab bar would take a single ampersand as a shortcut mark, so it is doubled for display,
    // while a pair already written as two stays two.
    QTest::addRow("single ampersand") << "Salt & Pepper"
                                      << "Salt && Pepper";
    QTest::addRow("single before a letter") << "Q&A"
                                            << "Q&&A";
    QTest::addRow("plain") << "Lines +"
                           << "Lines +";
}

void TestPager::captions()
{
    QFETCH(QString, caption);
    QFETCH(QString, tabBarText);

    Pager pager;
    pager.addPage(new QWidget, caption);
    pager.addPage(new QWidget, QStringLiteral("Search"));
    QCOMPARE(pager.tabBar()->tabText(0), tabBarText);
    // With "Q&A" passed on unchanged this would be Alt+A; as "Q&&A" it is empty.
    QVERIFY(QKeySequence::mnemonic(pager.tabBar()->tabText(0)).isEmpty());
    // The caption cannot be worked back from the tab text: "Cards && Lines" and "Salt & Pepper"
    // both show a doubled ampersand there, yet must come back as they were given.
    QCOMPARE(pager.tabCaption(0), caption);
    QCOMPARE(pager.pageByCaption(caption), pager.page(0));

    pager.setTabCaption(1, caption);
    QCOMPARE(pager.tabBar()->tabText(1), tabBarText);
    QCOMPARE(pager.tabCaption(1), caption);
    // Found by the caption as stored, the first of two alike; a caption no longer shown finds none.
    QCOMPARE(pager.pageByCaption(caption), pager.page(0));
    QVERIFY(!pager.pageByCaption(QStringLiteral("Search")));
}

void TestPager::resizeLaysOutShownPageOnly()
{
    Pager pager;
    QList<CountingLabel *> labels;
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *label = new CountingLabel(QStringLiteral("a long text that wraps onto several lines ").repeated(8));
        label->setWordWrap(true);
        layout->addWidget(label);
        labels << label;
        pager.addPage(page, QStringLiteral("Page %1").arg(i));
    }
    pager.resize(400, 300);
    pager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pager));

    for (int shown : {0, 1}) {
        QVERIFY(pager.setActivePageIndex(shown));
        QApplication::processEvents();
        // Reset after the switch has been processed, so that the counts cover the resizes below
        // and not the layout done on showing the page.
        labels[0]->asked = labels[1]->asked = 0;
        for (int width = 300; width <= 600; width += 50) {
            pager.resize(width, 300);
            // Lets each of the seven widths, 300 to 600, be laid out before the next one is set.
            QApplication::processEvents();
        }
        QVERIFY(labels[shown]->asked > 0);
        QCOMPARE(labels[1 - shown]->asked, 0); // the hidden page is not laid out
        // The shown page's wrapped text still tells the pager its height.
        QVERIFY(pager.hasHeightForWidth());
        // The same text needs more lines at 150 than at 600, so the height must grow as the width
        // shrinks.
        QVERIFY(pager.heightForWidth(150) > pager.heightForWidth(600));
    }
}

void TestPager::disabledPageDisablesItsTab_data()
{
    QTest::addColumn<int>("active");
    QTest::addRow("another page active") << int(Search);
    QTest::addRow("the page itself active") << int(Lines);
}

// A disabled page's tab is disabled with it, so a click on it does nothing; the page active
// when it was disabled stays active, and the whole pager's setting leaves each tab's own alone.
void TestPager::disabledPageDisablesItsTab()
{
    QFETCH(int, active);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.pager));
    QVERIFY(f.pager.setActivePageIndex(active));
    f.asked.clear();
    QSignalSpy changed(&f.pager, &Pager::changed);
    QTabBar *bar = f.pager.tabBar();

    // Set on the page itself, with no call to the pager: the tab has to follow the page's own
    // state.
    f.pager.page(Lines)->setEnabled(false);
    QVERIFY(!bar->isTabEnabled(Lines));
    f.verifyActive(active);
    f.click(Lines);
    f.verifyActive(active);
    QVERIFY(f.asked.isEmpty());
    QCOMPARE(changed.count(), 0);

    auto verifyTabsEnabled = [&](bool lines) {
        QCOMPARE(bar->isTabEnabled(Search), true);
        QCOMPARE(bar->isTabEnabled(Lines), lines);
        QCOMPARE(bar->isTabEnabled(Options), true);
    };
    // Disabling the pager makes Qt treat its pages as disabled too. The tabs must go by what was
    // set on each page, so Search and Options stay enabled in both passes and Lines stays
    // disabled.
    for (bool whole : {false, true}) {
        f.pager.setEnabled(whole);
        KV_CALL(verifyTabsEnabled(false));
        f.verifyActive(active);
    }

    f.pager.page(Lines)->setEnabled(true);
    KV_CALL(verifyTabsEnabled(true));
    f.pager.setEnabled(false);
    KV_CALL(verifyTabsEnabled(true));
    f.pager.setEnabled(true);
    f.verifyActive(active);
    QCOMPARE(changed.count(), 0);
    // Going to Options first makes the click on Lines a real change, also in the row where Lines
    // is already active.
    f.click(Options);
    f.click(Lines);
    f.verifyActive(Lines);
}

// A page-change check that fails on a tab click is reported; the page and its tab stay as they were.
void TestPager::failingChangeCheckKeepsThePage()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.pager));
    QStringList reports;
    kv::system::setErrorReporter([&](const QString &message) { reports.append(message); });
    // Runs on an early return from a failed check as well. The reporter refers to the local list,
    // which is declared earlier and so outlives this guard.
    auto restore = qScopeGuard([] { kv::system::setErrorReporter({}); });
    // Takes the place of the fixture's handler. The return type is spelled out because a body that
    // just throws would be deduced as void.
    f.pager.setChangingHandler([](int, int) -> bool { throw std::runtime_error("check failed"); });
    QSignalSpy changed(&f.pager, &Pager::changed);

    f.click(Lines);
    QCOMPARE(reports, QStringList{QStringLiteral("PageChange: check failed")});
    f.verifyActive(Search);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestPager)
#include "tst_pager.moc"
