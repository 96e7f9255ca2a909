// The window lays itself out through the real window: the width and height classes at their
// edges, a hand-made setting kept within a class, the closing window's fit, the help pop-up's
// width, the Wait page's tip and the label panels.

#include "checks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowlayout.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/dock.h"
#include "ui/htmlpopup.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/picturepanel.h"
#include "ui/timer.h"

#include <QPushButton>
#include <QTabBar>
#include <QtTest>

namespace {

void resizeto(TForm5 &w, int width, int height)
{
    // The program starts maximized; a size of its own needs the normal state.
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // The layout reads the outer size, frame included.
    const QSize frame = w.frameGeometry().size() - w.size();
    w.resize(width - frame.width(), height - frame.height());
    QCoreApplication::processEvents();
    QCOMPARE(w.frameGeometry().size(), QSize(width, height));
}

} // namespace

class TestWindowResize : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> m_f;
    TForm5 &w() { return m_f->window(); }

private slots:
    void init() { m_f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_f.reset(); }

    void classesAtTheirEdges()
    {
        QVERIFY(w().hidedualmode); // one side: the card panel has its class's width
        KV_CALL(resizeto(w(), 950, 700));
        QCOMPARE(w().AdvSmoothPanel41->width(), 256);
        QCOMPARE(w().chartoffsetmultiplier, 1.35);
        QCOMPARE(w().AdvGlowButton1->height(), 50);
        QCOMPARE(w().AdvGlowButton10->height(), 50);
        QCOMPARE(w().AdvSmoothDock1->height(), 59);
        QCOMPARE(w().AdvSmoothDock1->imageSize(), 50);
        QCOMPARE(w().MainOfficePager->tabBar()->iconSize(), QSize(32, 32));

        KV_CALL(resizeto(w(), 949, 699));
        QCOMPARE(w().AdvSmoothPanel41->width(), 200);
        QCOMPARE(w().chartoffsetmultiplier, 1.45);
        QCOMPARE(w().AdvGlowButton1->height(), 45);
        QCOMPARE(w().AdvSmoothDock1->height(), 45);
        QCOMPARE(w().AdvSmoothDock1->imageSize(), 40);
        QCOMPARE(w().MainOfficePager->tabBar()->iconSize(), QSize(0, 0)); // tabs without pictures
    }

    // Two sides share the Lines page equally, also when side B came while the page was hidden
    // (a search shows the Wait page meanwhile).
    void twoSidesShareTheLinesPage()
    {
        KV_CALL(resizeto(w(), 1280, 800));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().PleaseWaitTab));
        w().rightallfeatures[0] = 10; // side B has lines to show
        w().setcomparelayout(false);
        QVERIFY(w().MainOfficePager->setActivePage(w().KWICTab));
        QVERIFY(!w().KWICViewRightPanel->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(w().KWICViewRightPanel->width() - w().KWICViewLeftPanel->width()) <= 1,
                                 kvtest::kEventWaitMs);
    }

    void handMadeSettingSurvivesWithinTheClass()
    {
        KV_CALL(resizeto(w(), 1000, 750));
        w().AdvSmoothDock1->setFixedHeight(70);
        KV_CALL(resizeto(w(), 1100, 800));
        QCOMPARE(w().AdvSmoothDock1->height(), 70);
        KV_CALL(resizeto(w(), 1100, 650));
        QCOMPARE(w().AdvSmoothDock1->height(), 45);
    }

    // Closing, a resize fits only the search pages: no class changes, no redraw.
    void closingFitsOnlyTheSearchPages()
    {
        KV_CALL(resizeto(w(), 1000, 750));
        w().CloudDrawingTimer1->setEnabled(false);
        const int popup = w().HTMLPopup1->width();
        w().applicationisclosing = true;
        w().resize(800, 620);
        QCoreApplication::processEvents();
        const bool redraw = w().CloudDrawingTimer1->enabled();
        const int button = w().AdvGlowButton1->height();
        w().applicationisclosing = false;
        QVERIFY(!redraw);
        QCOMPARE(button, 50);
        QCOMPARE(w().HTMLPopup1->width(), popup);
        QVERIFY(w().needresizeorredraw); // the next resize, not closing, lays out in full
    }

    // With the flag clear the visible page is drawn again and nothing is laid out.
    void flagClearOnlyRedraws()
    {
        KV_CALL(resizeto(w(), 1000, 750));
        w().CloudDrawingTimer1->setEnabled(false);
        w().HTMLPopup1->setFixedWidth(123);
        QVERIFY(!w().needresizeorredraw);
        w().relayout();
        QVERIFY(w().CloudDrawingTimer1->enabled());
        QCOMPARE(w().HTMLPopup1->width(), 123);
        w().needresizeorredraw = true;
        w().relayout();
        QCOMPARE(w().HTMLPopup1->width(), 666);
    }

    void helpPopupAndTipFollowTheWindow()
    {
        KV_CALL(resizeto(w(), 1280, 800));
        QCOMPARE(w().HTMLPopup1->width(), 852);
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().PleaseWaitTab));
        QCoreApplication::processEvents();
        const QSize page = w().PleaseWaitTab->size();
        QCOMPARE(w().MainTipPanel->geometry(), QRect(75, 100, page.width() - 150, page.height() - 150));
        QCOMPARE(w().TipPicturePanel->width(), kv::shell::tippicturewidth(page.width() - 150));
        KV_CALL(resizeto(w(), 900, 640));
        QCOMPARE(w().HTMLPopup1->width(), 600);
        QCOMPARE(w().MainTipPanel->width(), w().PleaseWaitTab->width() - 150);
        QCOMPARE(w().TipPicturePanel->width(), kv::shell::tippicturewidth(w().MainTipPanel->width()));
    }

    // The Wait page with a tip of four pictures, at two window sizes; pictures kept when asked.
    void waitPageAtTwoSizes()
    {
        kv::dataset::DataSet &tips = m_f->hub().TipsClientDataSet;
        tips.close();
        kv::dataset::loadBuiltinPacket(92, tips);
        QVERIFY(tips.locate(QStringLiteral("idtips"), {59}));
        w().DBHTMLabel1->refresh();
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().PleaseWaitTab));
        for (const QSize size : {QSize(1280, 800), QSize(900, 640)}) {
            KV_CALL(resizeto(w(), size.width(), size.height()));
            QCOMPARE(w().TipPicturePanel->pictures().size(), 4);
            const QRect tip = w().MainTipPanel->geometry();
            QVERIFY(QRect(QPoint(0, 0), w().PleaseWaitTab->size()).contains(tip));
            QVERIFY(tip.contains(w().DBHTMLabel1->geometry().translated(tip.topLeft())));
            if (const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !dir.isEmpty())
                QVERIFY(
                    w().grab().save(dir + QStringLiteral("/wait_page_%1x%2.png").arg(size.width()).arg(size.height())));
        }
    }

    // The controls the layout fits by name: those later steps build stand on this list, and each
    // step that builds one takes it off (tst_popupmenu keeps the same names for the menu).
    void layoutNamesExistOrWait()
    {
        auto list = [](std::initializer_list<const char *> names) {
            QStringList out;
            for (const char *n : names)
                out << QString::fromLatin1(n);
            return out;
        };
        const QStringList notbuilt =
            list({"SearchTabTopButtonsPanel", "AdvSmoothPanel18", "AdvSmoothPanel19", "AdvSmoothPanel20",
                  "AdvSmoothPanel21", "AdvSmoothPanel22", "AdvSmoothPanel38", "AdvSmoothPanel68", "AdvSmoothPanel97",
                  "AdvSmoothPanel98", "AdvSmoothPanel99", "AdvSmoothPanel100", "AdvPolyList13", "AdvPolyList21",
                  "AdvPolyList15", "SearchTabRemainingSpacePanel", "ProcessingTabAdvSmoothPanel101"});
        const QStringList named =
            notbuilt + list({"AdvSmoothPanel96", "KWICViewSplitter", "CheckothercorporaLeftbutton",
                             "BreakDownStringButton", "CheckOtherCorporaRightButton", "RightBreakDownStringButton",
                             "CompareCorpusCheckOtherAdvGlowButton16", "CompareBreakDownStringButton",
                             "CloseotherresultstabsAdvGlowButton27"});
        for (const QString &name : named) {
            const bool there = w().findChild<QWidget *>(name) != nullptr;
            QVERIFY2(there != notbuilt.contains(name),
                     qPrintable(name + (there ? QStringLiteral(" is built: take it off the list")
                                              : QStringLiteral(" is missing"))));
        }
    }

    void labelPanelsFillTheirView()
    {
        KV_CALL(resizeto(w(), 1200, 800));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().TagsTab));
        QCoreApplication::processEvents();
        w().needresizeorredraw = true;
        w().relayout();
        auto *view = w().findChild<QWidget *>(QStringLiteral("TagsViewLeftPanel"));
        QVERIFY(view);
        const kv::shell::FourPanels places = kv::shell::labelpanels(view->width(), view->height(), 0);
        int i = 0;
        for (const char *name : {"LeftTextTagFocalPanel", "LeftSectionTagFocalPanel", "LeftProducerTagFocalPanel",
                                 "LeftMeaningTagFocalPanel"}) {
            auto *panel = w().findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(panel);
            QCOMPARE(panel->geometry(), places[std::size_t(i++)].rect);
            QVERIFY(!panel->isHidden());
        }
    }
};

QTEST_MAIN(TestWindowResize)
#include "tst_windowresize.moc"
