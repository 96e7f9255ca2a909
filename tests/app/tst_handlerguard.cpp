// No exception leaves a handler of the real main window: a click whose handler throws on a damaged
// line table is reported with the handler's name, one that escapes a slot without a guard is
// reported by the application object, and either way the window goes on.

#include "checks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "linefilters.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/pager.h"
#include "ui/stickypopupmenu.h"

#include <QAbstractButton>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <utility>

using kv::dataset::DataSet;
namespace lc = kv::concordance;

namespace {

const QString kFilteredOut = QStringLiteral("filteredout");

// Two lines in the delivered layout; a damaged table lacks the column that says whether a line
// was filtered out, as a table from an older or broken file may.
void filllines(DataSet &t, bool damaged)
{
    kv::dataset::loadBuiltinPacket(94, t);
    if (damaged) {
        QList<kv::dataset::FieldDef> defs = std::as_const(t).fieldDefs();
        defs.removeIf([](const kv::dataset::FieldDef &d) { return d.name == kFilteredOut; });
        t.close();
        t.fieldDefs() = defs;
        t.createDataSet();
    }
    for (int id = 1; id <= 2; ++id) {
        t.append();
        for (int f = 0; f < t.fieldCount(); ++f)
            if (t.field(f).def().required)
                t.field(f).setInteger(0);
        t.fieldByName(QStringLiteral("idcb_corpus_words")).setInteger(id);
        t.post();
    }
    t.first();
}

} // namespace

class TestHandlerGuard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    void init();
    void cleanup();

    void handlerErrorReported_data();
    void handlerErrorReported();
    void unguardedHandlerReported();

private:
    TForm5 &w() const { return m_fixture->window(); }
    DataSet &left() const { return m_fixture->hub().LeftLinesClientDataSet1; }
    DataSet &right() const { return m_fixture->hub().RightLinesClientDataSet1; }
    // A user's click on a control shown and enabled.
    void click(QWidget *control);
    // "Clear filters" from the filter menu, as a user chooses it.
    void clearfilters();

    std::unique_ptr<MainWindowFixture> m_fixture;
    QStringList m_reports;
};

void TestHandlerGuard::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    w().MainOfficePager->setActivePage(w().KWICTab);
    QVERIFY(w().KWICTab->isVisible());
}

void TestHandlerGuard::init()
{
    m_reports.clear();
    kv::system::setErrorReporter([this](const QString &m) { m_reports << m; });
}

void TestHandlerGuard::cleanup()
{
    kv::system::setErrorReporter({});
    w().FiltersAdvStickyPopupMenu->hide();
    for (DataSet *t : {&left(), &right()})
        t->close();
    w().filtermode = lfsUnfilteredNoCheckboxes;
    w().setcomparelayout(true);
}

void TestHandlerGuard::click(QWidget *control)
{
    QVERIFY(control);
    QVERIFY2(control->isVisible() && control->isEnabled(), qPrintable(control->objectName()));
    QTest::mouseClick(control, Qt::LeftButton);
}

void TestHandlerGuard::clearfilters()
{
    kv::ui::StickyPopupMenu *menu = w().FiltersAdvStickyPopupMenu;
    click(w().FilterAdvGlowButton);
    KV_TRY_VERIFY(menu->isVisible());
    QVERIFY(menu->itemEnabled(lc::fmiClearFilters));
    click(menu->itemWidget(lc::fmiClearFilters));
}

void TestHandlerGuard::handlerErrorReported_data()
{
    QTest::addColumn<QString>("control"); // the button clicked, by its name
    QTest::addColumn<bool>("filtermenu"); // then "Clear filters" in the menu it opens
    QTest::addColumn<int>("filtered");    // the filter state the lines are in
    QTest::addColumn<QString>("report");
    const QString missing = QStringLiteral(": Field 'filteredout' not found");
    QTest::addRow("Load more, side A") << "LeftGridLoadMoreButton" << false << int(lfsLeftfiltered)
                                       << QStringLiteral("LeftCardsLoadMoreButtonClick: LeftLinesClientDataSet1") +
                                              missing;
    QTest::addRow("Load more, side B") << "RightGridLoadMoreButton" << false << int(lfsRightfiltered)
                                       << QStringLiteral("RightCardsLoadMoreButtonClick: RightLinesClientDataSet1") +
                                              missing;
    QTest::addRow("split A | B") << "KWICViewSplitterButton" << false << int(lfsLeftfiltered)
                                 << QStringLiteral("PrimingDockSplitterButtonClick: LeftLinesClientDataSet1") + missing;
    QTest::addRow("Clear filters") << "FilterAdvGlowButton" << true << int(lfsRightfiltered)
                                   << QStringLiteral("FiltersAdvStickyPopupMenuItemClick: RightLinesClientDataSet1") +
                                          missing;
}

void TestHandlerGuard::handlerErrorReported()
{
    QFETCH(QString, control);
    QFETCH(bool, filtermenu);
    QFETCH(int, filtered);
    QFETCH(QString, report);
    for (DataSet *t : {&left(), &right()})
        filllines(*t, true);
    w().tallylinefeatures(kv::Side::Right);
    w().setcomparelayout(false);
    QVERIFY(w().KWICViewRightPanel->isVisible());
    w().filtermode = TLinesFilterState(filtered);
    QCoreApplication::processEvents(); // the line counts follow the tables
    m_reports.clear();

    if (filtermenu)
        KV_CALL(clearfilters());
    else
        KV_CALL(click(w().findChild<QAbstractButton *>(control)));
    QCOMPARE(m_reports, QStringList{report});

    // The window goes on: with sound lines the same state clears.
    m_reports.clear();
    for (DataSet *t : {&left(), &right()})
        filllines(*t, false);
    KV_CALL(clearfilters());
    QCOMPARE(w().filtermode, lfsUnfiltered);
    QCOMPARE(m_reports, QStringList{});
}

void TestHandlerGuard::unguardedHandlerReported()
{
    QObject connection;
    connect(w().FilterAdvGlowButton, &QAbstractButton::clicked, &connection,
            [] { throw std::runtime_error("a handler without a guard failed"); });
    KV_CALL(click(w().FilterAdvGlowButton));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.constFirst().endsWith(QStringLiteral(": a handler without a guard failed")),
             qPrintable(m_reports.constFirst()));
    QVERIFY2(m_reports.constFirst().contains(QStringLiteral("FilterAdvGlowButton")),
             qPrintable(m_reports.constFirst()));

    // The window goes on: its own handler opened the menu, and the menu's items act.
    kv::ui::StickyPopupMenu *menu = w().FiltersAdvStickyPopupMenu;
    KV_TRY_VERIFY(menu->isVisible());
    KV_CALL(click(menu->itemWidget(lc::fmiCheckboxes)));
    QCOMPARE(w().filtermode, lfsUnfiltered);
    QCOMPARE(m_reports.size(), 1);
}

KV_WINDOW_TEST_MAIN(TestHandlerGuard)
#include "tst_handlerguard.moc"
