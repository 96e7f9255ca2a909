// Every button a user can see and press on the real window, on every page, online after a search,
// offline, and offline with a DIY corpus, reaches a handler when pressed. This proves that a
// handler is connected, not what it does: each control's own tests check that.

#include "checks.h"
#include "mainwindowfixture.h"
#include "onlinewindow.h"
#include "ui/dialogs.h"
#include "windowtestmain.h"

#include "ui/buttonbar.h"
#include "ui/dock.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// QObject::isSignalConnected is protected; its pointer taken through a class that makes it
// public still names QObject's own member.
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};

bool connected(const QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0)
        return false;
    const auto peek = &SignalPeek::isSignalConnected;
    return (object->*peek)(meta->method(index));
}

// A press reaches a handler: through the button's own signals, its action or its menu, or for an
// element of a button bar or dock through the bar's signal.
bool answered(const QAbstractButton *button)
{
    if (const auto *bar = qobject_cast<const kv::ui::ButtonBar *>(button->parentWidget()))
        return connected(bar, "elementClicked(int)");
    if (const auto *dock = qobject_cast<const kv::ui::Dock *>(button->parentWidget()))
        return connected(dock, "itemClicked(int)");
    for (const char *signal : {"clicked(bool)", "pressed()", "released()", "toggled(bool)"})
        if (connected(button, signal))
            return true;
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        if (tool->menu())
            return true;
        if (const QAction *action = tool->defaultAction())
            return connected(action, "triggered(bool)") || connected(action, "toggled(bool)");
    }
    if (const auto *push = qobject_cast<const QPushButton *>(button))
        return push->menu() != nullptr;
    return false;
}

QString describe(const QAbstractButton *button)
{
    QString name = button->objectName();
    if (name.isEmpty() && button->parentWidget())
        name = button->parentWidget()->objectName() + QStringLiteral("/(unnamed)");
    return name + QStringLiteral(" \"") + button->text() + u'"';
}

} // namespace

class TestEveryButtonActs : public QObject {
    Q_OBJECT

private slots:
    void offlineAndWithADIYCorpus();
    void everyShownButtonHasAHandler_data();
    void everyShownButtonHasAHandler();
    void cleanupTestCase();

private:
    TForm5 &w() { return *m_window; }
    // The buttons a user sees and can press now.
    void collect(const QString &where);
    // Shows a page the way a user reaches it: every pager that holds it, outermost first.
    bool showpage(QWidget *page);
    // Shows every page the user may reach (of those reachable says yes to) and collects its
    // buttons; fails when a shown button does nothing.
    void walk(int leastpages, const std::function<bool(QWidget *)> &reachable = {});
    // Offline, the Search tab's pages that need the server ask to connect instead of showing.
    bool reachableoffline(QWidget *page);
    std::unique_ptr<OnlineWindowFixture> m_f;
    TForm5 *m_window = nullptr;
    QMap<QString, QString> m_dead; // button -> where it was seen
};

void TestEveryButtonActs::cleanupTestCase()
{
    m_f.reset();
}

void TestEveryButtonActs::collect(const QString &where)
{
    QCoreApplication::processEvents();
    for (QAbstractButton *b : w().findChildren<QAbstractButton *>()) {
        // Check boxes and radio items keep a choice that other controls read.
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            continue;
        if (!b->isVisible() || !b->isEnabled() || b->window() != &w())
            continue;
        if (!answered(b) && !m_dead.contains(describe(b)))
            m_dead.insert(describe(b), where);
    }
}

bool TestEveryButtonActs::showpage(QWidget *page)
{
    const auto pagers = w().findChildren<kv::ui::Pager *>();
    const auto polypagers = w().findChildren<kv::ui::PolyPager *>();
    QList<std::function<bool()>> steps;
    for (QWidget *p = page; p && p != &w(); p = p->parentWidget()) {
        for (kv::ui::Pager *pager : pagers)
            if (pager->indexOf(p) >= 0)
                steps.prepend([pager, p] { return pager->setActivePage(p); });
        for (kv::ui::PolyPager *pager : polypagers)
            if (const int i = pager->indexOfPage(p); i >= 0)
                steps.prepend([pager, i] {
                    pager->setActiveIndex(i);
                    return pager->activeIndex() == i;
                });
    }
    bool shown = true;
    for (const auto &step : steps)
        shown = step() && shown;
    QCoreApplication::processEvents();
    return shown;
}

bool TestEveryButtonActs::reachableoffline(QWidget *page)
{
    kv::ui::Pager *tabs = w().SearchWordsorTagsAdvOfficePager1;
    kv::ui::Pager *tools = w().ResearchToolsAdvOfficePager1;
    for (QWidget *p = page; p && p != &w(); p = p->parentWidget()) {
        if (tools->indexOf(p) >= 0 && p != w().DIYTextToolsOfficePage1 && p != w().DIYLLCalcAdvOfficePage)
            return false;
        if (tabs->indexOf(p) >= 0)
            return p == w().ResearchToolsOfficePage || p == w().HistoryTab;
    }
    return true;
}

void TestEveryButtonActs::walk(int leastpages, const std::function<bool(QWidget *)> &reachable)
{
    TForm5 &win = w();
    win.allowmaintabchanges = true;
    collect(QStringLiteral("the page shown first"));

    int pages = 0;
    for (kv::ui::Pager *pager : win.findChildren<kv::ui::Pager *>()) {
        for (int i = 0; i < pager->pageCount(); ++i) {
            if (!pager->isTabVisible(i))
                continue;
            QWidget *page = pager->page(i);
            if (reachable && !reachable(page))
                continue;
            const QString where = pager->objectName() + QStringLiteral(" / ") + pager->tabCaption(i);
            // A page the program does not let the user reach now (a locked pager) is left out.
            if (!showpage(page) || !page->isVisible())
                continue;
            ++pages;
            collect(where);
        }
    }
    for (kv::ui::PolyPager *pager : win.findChildren<kv::ui::PolyPager *>()) {
        for (int i = 0; i < pager->itemCount(); ++i) {
            if (reachable && !reachable(pager->page(i)))
                continue;
            if (!showpage(pager->page(i)) || !pager->page(i)->isVisible())
                continue;
            ++pages;
            collect(pager->objectName() + QStringLiteral(" / ") + pager->itemCaption(i));
        }
    }
    QVERIFY2(pages > leastpages, qPrintable(QStringLiteral("only %1 pages shown").arg(pages)));
    QStringList dead;
    for (auto it = m_dead.cbegin(); it != m_dead.cend(); ++it)
        dead << it.key() + QStringLiteral(" on ") + it.value();
    for (const QString &d : dead)
        qWarning("shown, enabled and without a handler: %s", qPrintable(d));
    QVERIFY2(dead.isEmpty(), "a shown button does nothing");
    win.MainOfficePager->setActivePage(win.SearchTab);
}

void TestEveryButtonActs::offlineAndWithADIYCorpus()
{
    MainWindowFixture offline;
    m_window = &offline.window();
    QVERIFY(QTest::qWaitForWindowExposed(&w()));
    const auto offlinepages = [this](QWidget *page) { return reachableoffline(page); };
    m_dead.clear();
    KV_CALL(walk(5, offlinepages));

    // A DIY corpus made from pasted text brings the word list and its tools to the DIY page.
    kv::ui::DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(
        QStringLiteral("The river ran past the mill. The mill stood by the river for years.\n"));
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(offline.hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
    m_dead.clear();
    KV_CALL(walk(5, offlinepages));
    m_window = nullptr;
}

void TestEveryButtonActs::everyShownButtonHasAHandler_data()
{
    QTest::addColumn<QString>("query"); // searched first; empty: the window as the search left it
    QTest::addRow("after a search") << QString();
    // The term check turns a query it cannot search down and may offer help beside the box.
    QTest::addRow("after a query too long to search") << QStringLiteral("one two three four five six");
}

void TestEveryButtonActs::everyShownButtonHasAHandler()
{
    if (!m_f) {
        KV_CALL(startsearched(m_f, QStringLiteral("water")));
        QVERIFY(QTest::qWaitForWindowExposed(&m_f->window()));
    }
    m_window = &m_f->window();
    QFETCH(QString, query);
    m_dead.clear();
    if (!query.isEmpty()) {
        m_f->search(query);
        OnlineWindowFixture::waitatrest();
    }
    KV_CALL(walk(20));
}

KV_WINDOW_TEST_MAIN(TestEveryButtonActs)
#include "tst_everybuttonacts.moc"
