// Renders every page of the main window offscreen at 96 dpi, the way a person would first see
// it, and checks what a person would check: each page fits the designed window size without
// controls squeezed below their minimum, and the captions are there. Set KV_SCREENSHOT_DIR to
// keep the pictures for a look.

#include "mainwindowfixture.h"
#include "screenchecks.h"
#include "windowtestmain.h"

#include "ui/pager.h"
#include "ui/polypager.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

// Brings up the main window at fixed sizes, page by page, and measures whether the controls have
// room. The tests follow one path: build a fixture, choose size and page, wait for exposure, let
// pending events finish, then grab or measure. That order matters, since sizes read before the
// layout has settled would be stale. Two helpers are shared: one turns a squeezed control into a
// failure, the other saves a picture on request. The splash form gets a shorter check of its own
// size and labels.
class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void pagesRenderWithoutSqueezing_data();
    void pagesRenderWithoutSqueezing();
    void searchSubPagesRender_data();
    void searchSubPagesRender();
    void llCalculatorRendersWithoutSqueezing_data();
    void llCalculatorRendersWithoutSqueezing();
    void optionsTopicsRender();
    void optionsShowTheLineLimit();
    void splashShowsItsTexts();

private:
    static void checkRoom(QWidget *page);
    static void keep(QWidget &w, const QString &name);
};

// Every visible, named control of the page gets at least the room it asks for.
void TestScreens::checkRoom(QWidget *page)
{
    const QString squeezed = kvtest::squeezedcontrol(page);
    // The text is empty when nothing is squeezed and otherwise serves as the failure message.
    // QVERIFY2 returns from this helper only, so the calling test runs on, although it already
    // counts as failed.
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
}

void TestScreens::keep(QWidget &w, const QString &name)
{
    // With the variable unset or empty nothing is written. The result of save() is not looked at
    // and save() creates no folders, so the folder must exist, and a failed save costs the picture
    // but not the test.
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

void TestScreens::pagesRenderWithoutSqueezing_data()
{
    QTest::addColumn<int>("page");
    for (int i = 0; i < 12; ++i)
        QTest::addRow("%d", i) << i;
}

void TestScreens::pagesRenderWithoutSqueezing()
{
    QFETCH(int, page);
    MainWindowFixture f;
    TForm5 &w = f.window();
    // A maximized or full-screen window would not keep the size asked for below, so the state is
    // reset first.
    w.setWindowState(Qt::WindowNoState);
    w.resize(984, 661);
    w.MainOfficePager->setActivePageIndex(page);
    QCOMPARE(w.MainOfficePager->activePageIndex(), page);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Handles the layout and paint events still queued, so that the picture and the measurements
    // see final sizes.
    QApplication::processEvents();

    const QPixmap shot = w.grab();
    // grab() yields device pixels while size() is in logical ones, so this holds only at a device
    // pixel ratio of 1.
    QCOMPARE(shot.size(), w.size());
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // The page number is padded to two digits, so page 3 becomes "page03_..." and the files sort
    // in page order.
    if (!dir.isEmpty())
        shot.save(QStringLiteral("%1/page%2_%3.png")
                      .arg(dir)
                      .arg(page, 2, 10, QLatin1Char('0'))
                      .arg(w.MainOfficePager->page(page)->objectName()));

    checkRoom(w.MainOfficePager->page(page));
    const QStringList captions = {QStringLiteral("Search"),       QStringLiteral("Lines"),
                                  QStringLiteral("Frequencies"),  QStringLiteral("Graphs"),
                                  QStringLiteral("Collocations"), QStringLiteral("Labels"),
                                  QStringLiteral("Associates"),   QStringLiteral("Options")};
    // Only visible tabs are collected: twelve pages are walked, but eight captions are expected,
    // in this order, whichever page is active.
    QStringList shownCaptions;
    for (int i = 0; i < w.MainOfficePager->tabBar()->count(); ++i)
        if (w.MainOfficePager->tabBar()->isTabVisible(i))
            shownCaptions << w.MainOfficePager->tabBar()->tabText(i);
    QCOMPARE(shownCaptions, captions);
}

void TestScreens::searchSubPagesRender_data()
{
    QTest::addColumn<int>("searchPage");
    QTest::addColumn<int>("toolsPage");
    // A toolsPage of -1 means that the research tools are left as they are. The second loop fixes
    // search page 3 and walks its six tools, which makes eleven rows in all.
    for (int i = 0; i < 5; ++i)
        QTest::addRow("search %d", i) << i << -1;
    for (int i = 0; i < 6; ++i)
        QTest::addRow("tools %d", i) << 3 << i;
}

void TestScreens::searchSubPagesRender()
{
    QFETCH(int, searchPage);
    QFETCH(int, toolsPage);
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.setWindowState(Qt::WindowNoState);
    w.resize(984, 661);
    // Offline, the pages that need the server are guarded: they are looked at as online.
    const quint8 status = w.ConnectionStatus;
    w.ConnectionStatus = 2;
    // The setter reports whether the page was really taken, so a refused change fails here and the
    // wrong page is not measured.
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePageIndex(searchPage));
    if (toolsPage >= 0)
        QVERIFY(w.ResearchToolsAdvOfficePager1->setActivePageIndex(toolsPage));
    // Put back before events are processed, so only the page changes above run with the online
    // status.
    w.ConnectionStatus = status;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    keep(w, QStringLiteral("search%1_tools%2").arg(searchPage).arg(toolsPage));
    checkRoom(w.SearchTab);
}

void TestScreens::llCalculatorRendersWithoutSqueezing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("designed") << QSize(984, 661);
    QTest::addRow("narrowest") << QSize(800, 600);
}

// The calculator's bar holds the font buttons too once the research page has been shown.
void TestScreens::llCalculatorRendersWithoutSqueezing()
{
    QFETCH(QSize, size);
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.setWindowState(Qt::WindowNoState);
    w.resize(size);
    // The calculator works offline; the research page's guard is passed as online.
    const quint8 status = w.ConnectionStatus;
    w.ConnectionStatus = 2;
    // The outer page is opened before the calculator inside it.
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.ResearchToolsOfficePage));
    QVERIFY(w.ResearchToolsAdvOfficePager1->setActivePage(w.DIYLLCalcAdvOfficePage));
    w.ConnectionStatus = status;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    // A precondition of the room check: without the font buttons in the bar, the check would
    // measure an easier layout than the user gets.
    QCOMPARE(w.FontControlPanel->parentWidget()->objectName(), QStringLiteral("LLCalcTopAdvSmoothPanel"));
    keep(w, QStringLiteral("llcalc_%1x%2").arg(size.width()).arg(size.height()));
    checkRoom(w.DIYLLCalcAdvOfficePage);
    // The room check looks at visible controls only, so a hidden spin box would pass it unnoticed.
    QVERIFY(w.LLCalcFeaturesAdvSpinEdit1->isVisible());
}

void TestScreens::optionsTopicsRender()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.setWindowState(Qt::WindowNoState);
    w.resize(984, 661);
    // With this flag off the pager refuses the change to the options page.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.OptionsTab);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.AdvPolyPager2->listWidth(), 250);
    for (int i = 0; i < w.AdvPolyPager2->itemCount(); ++i) {
        w.AdvPolyPager2->setActiveIndex(i);
        // Each topic is laid out only once it is shown, so events are handled inside the loop
        // before measuring.
        QApplication::processEvents();
        keep(w, QStringLiteral("options%1").arg(i, 2, 10, QLatin1Char('0')));
        checkRoom(w.AdvPolyPager2->page(i));
    }
}

// The line limit's value is read beside its slider, from the first showing on.
void TestScreens::optionsShowTheLineLimit()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.setWindowState(Qt::WindowNoState);
    w.resize(984, 661);
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.OptionsTab);
    w.AdvPolyPager2->setActiveIndex(2); // "Results"
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    auto *value = w.findChild<QLabel *>(QStringLiteral("LimitSettingLabel"));
    QVERIFY(value);
    QVERIFY(value->isVisible());
    // Read before anything moves the slider, so the label must be filled without waiting for a
    // first change.
    QCOMPARE(value->text(), QStringLiteral("200"));
    // Beside: on the slider's row, to its right, and wide enough for the largest value.
    const QRect slider(w.LimitSetting->mapTo(&w, QPoint(0, 0)), w.LimitSetting->size());
    const QRect label(value->mapTo(&w, QPoint(0, 0)), value->size());
    QVERIFY2(label.left() >= slider.right(),
             qPrintable(QStringLiteral("label at %1, slider to %2").arg(label.left()).arg(slider.right())));
    QVERIFY(label.center().y() >= slider.top() && label.center().y() <= slider.bottom());
    // Uses the label's own font, as "500" is what the "Slow" button shows below.
    QVERIFY(value->width() >= value->fontMetrics().horizontalAdvance(QStringLiteral("500")));
    keep(w, QStringLiteral("options-linelimit"));

    w.AdvGlowButton2->click(); // "Slow"
    QCOMPARE(value->text(), QStringLiteral("500"));
    w.LimitSetting->setValue(260); // a drag lands on whole steps
    // 260 falls back to 250. The slider itself must hold the rounded value, so that code reading
    // it gets the number the user sees.
    QCOMPARE(w.LimitSetting->value(), 250);
    QCOMPARE(value->text(), QStringLiteral("250"));
    w.AdvGlowButton9->click(); // "Default"
    QCOMPARE(value->text(), QStringLiteral("200"));
}

void TestScreens::splashShowsItsTexts()
{
    MainWindowFixture f;
    // The texts are set before showing and measuring, since a label's minimum size hint depends on
    // its text.
    Form6->Label1->setText(QStringLiteral("Loading..."));
    Form6->Label2->setText(QStringLiteral("Preparing main screen..."));
    Form6->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form6));
    QCOMPARE(Form6->size(), QSize(494, 256));
    const QPixmap shot = Form6->grab();
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/splash.png"));
    // A label narrower than its minimum size hint would cut off its text.
    for (QLabel *l : {Form6->Label1, Form6->Label2})
        QVERIFY2(l->width() >= l->minimumSizeHint().width(), qPrintable(l->objectName()));
}

KV_WINDOW_TEST_MAIN(TestScreens)
#include "tst_screens.moc"
