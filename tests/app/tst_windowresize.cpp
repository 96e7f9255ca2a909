// The window lays itself out through the real window: the width and height classes at their
// edges, a hand-made setting kept within a class, the closing window's fit, the help pop-up's
// width, the Wait page's tip and the label panels.

#include "checks.h"
#include "mainwindowfixture.h"
#include "onlinewindow.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowlayout.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/dock.h"
#include "ui/htmlpopup.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/picturepanel.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTextDocument>
#include <QtTest>

namespace {

void resizeto(TForm5 &w, int width, int height)
{
    // The program starts maximized; a size of its own needs the normal state.
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // The layout reads the outer size, frame included; a size below the smallest gives the smallest.
    const QSize frame = w.frameGeometry().size() - w.size();
    const QSize outer = QSize(width, height).expandedTo(w.minimumSize() + frame);
    w.resize(outer - frame);
    QCoreApplication::processEvents();
    QCOMPARE(w.frameGeometry().size(), outer);
}

// The orders in which the window's size changes reach it.
enum Order { Maximised, Restored, RestoredThenResized, ResizedOnTheLinesPage };

// Hands the window every resize with the size it had before, as Qt does when the window system
// reports two changes that are read together: the widget already has its final size, and the
// one resize event it gets carries the earlier one.
class ResizeCarriesSizeBefore : public QObject {
public:
    explicit ResizeCarriesSizeBefore(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize || m_sending)
            return QObject::eventFilter(watched, event);
        const QSize before = static_cast<QResizeEvent *>(event)->oldSize();
        QResizeEvent stale(before, before);
        QScopedValueRollback sending(m_sending, true);
        QCoreApplication::sendEvent(watched, &stale);
        return true;
    }

private:
    bool m_sending = false;
};

} // namespace

class TestWindowResize : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> m_f;
    TForm5 &w() { return m_f->window(); }

public:
    static void initMain();

private slots:
    void init() { m_f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_f.reset(); }

    // The program starts maximised on a screen of 1920 x 1080: the classes follow the final size,
    // not the size the window had before the window system maximised it.
    void maximisedAtStartUpIsTall()
    {
        QVERIFY(w().isMaximized());
        KV_TRY_VERIFY(w().frameGeometry().height() >= 1000);
        QCoreApplication::processEvents();
        QCOMPARE(w().AdvGlowButton1->height(), 50);
        QCOMPARE(w().AdvGlowButton10->height(), 50);
        QCOMPARE(w().AdvSmoothDock1->height(), 59);
        QCOMPARE(w().MainOfficePager->tabBar()->iconSize(), QSize(32, 32));
        QCOMPARE(w().AdvSmoothPanel41->width(), 256);
    }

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
        KV_TRY_VERIFY(std::abs(w().KWICViewRightPanel->width() - w().KWICViewLeftPanel->width()) <= 1);
    }

    // At the small sizes too, two sides are halves of the Lines page, and each side's bar keeps
    // every control readable and inside the bar (a bar too narrow for one row takes two).
    void twoSidesAreHalves_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(800, 600);
        QTest::newRow("900") << QSize(900, 640);
        QTest::newRow("opening") << QSize(984, 661);
        QTest::newRow("large") << QSize(1920, 1080);
    }
    void twoSidesAreHalves()
    {
        QFETCH(QSize, size);
        KV_CALL(resizeto(w(), size.width(), size.height()));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().KWICTab));
        w().rightallfeatures[0] = 10; // side B has lines to show
        w().setcomparelayout(false);
        QVERIFY(!w().KWICViewRightPanel->isHidden());
        auto *split = w().findChild<QSplitter *>(QStringLiteral("KWICViewSplitter"));
        QVERIFY(split);
        QCoreApplication::processEvents();
        QCOMPARE(w().KWICViewRightPanel->width(), kv::shell::sidebwidth(split->width(), split->handleWidth()));
        QVERIFY(std::abs(w().KWICViewLeftPanel->width() - w().KWICViewRightPanel->width()) <= 1);
        for (QWidget *bar : {w().KWICTabToolbar, w().KWICTabRightToolBar}) {
            QVERIFY2(kvtest::clippedcaption(bar).isEmpty(), qPrintable(kvtest::clippedcaption(bar)));
            for (QWidget *c : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (c->isVisible())
                    QVERIFY2(bar->rect().contains(c->geometry()),
                             qPrintable(c->objectName() + QStringLiteral(" leaves its bar")));
        }
    }

    // With two sides in the Lines + view each side's card wraps its text inside the part of its
    // panel that is seen, beside the card's scroll bar, also at the smallest size.
    void twoCardsWrapInsideTheirView_data() { twoSidesAreHalves_data(); }
    void twoCardsWrapInsideTheirView()
    {
        QFETCH(QSize, size);
        KV_CALL(resizeto(w(), size.width(), size.height()));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().KWICTab));
        if (!w().linesplusview())
            w().ViewOptionsItems[0]->trigger();
        QVERIFY(w().linesplusview());
        w().rightallfeatures[0] = 10; // side B has lines to show
        w().setcomparelayout(false);
        // Long enough to scroll, with a long word and a heading that wraps at the smallest size.
        const QString card = QStringLiteral(
            "<P align=\"center\"><FONT bgcolor=\"#80DFFF\">fire</FONT></P><BR><B>Press: reportage</B><BR>"
            "ca01 (Press: reportage)<HR>...  \"Failure to do this will continue to place a disproportionate "
            "burden\" on Fulton taxpayers. The jury also commented on the Fulton ordinary's court which has been "
            "under fire for its practices in the appointment of appraisers, guardians and administrators and the "
            "awarding of fees and compensation. Wards protected ...");
        for (kv::ui::MiniHtmlLabel *label : {w().DBHTMLabel2, w().DBHTMLabel3})
            label->setHtml(card);
        const QRect window = w().rect();
        auto misfit = [&]() -> QString {
            for (kv::ui::MiniHtmlLabel *label : {w().DBHTMLabel2, w().DBHTMLabel3}) {
                if (!label->isVisible())
                    return label->objectName() + QStringLiteral(" is hidden");
                const QWidget *viewport = label->parentWidget()->parentWidget();
                const auto *scroll = qobject_cast<const QScrollArea *>(viewport->parentWidget());
                if (!scroll || scroll->viewport() != viewport)
                    return label->objectName() + QStringLiteral(" is not in its scroll area");
                const QRect shown(QPoint(0, 0), viewport->size());
                const QRect place(label->mapTo(viewport, QPoint(0, 0)), label->size());
                if (place.left() < shown.left() || place.right() > shown.right())
                    return QStringLiteral("%1 spans x %2..%3, its view %4..%5")
                        .arg(label->objectName())
                        .arg(place.left())
                        .arg(place.right())
                        .arg(shown.left())
                        .arg(shown.right());
                const QRect onWindow(viewport->mapTo(&w(), QPoint(0, 0)), viewport->size());
                if (!window.contains(onWindow))
                    return label->objectName() + QStringLiteral(" leaves the window");
                QTextDocument text;
                text.setDefaultFont(label->font());
                text.setDocumentMargin(0);
                text.setHtml(label->text());
                const int room = label->contentsRect().width();
                text.setTextWidth(room);
                if (text.idealWidth() > room)
                    return QStringLiteral("%1 lays its text out %2 wide in %3")
                        .arg(label->objectName())
                        .arg(text.idealWidth())
                        .arg(room);
            }
            return {};
        };
        KV_TRY_VERIFY2(misfit().isEmpty(), qPrintable(misfit()));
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

    // The controls the layout fits by name are there to be fitted (tst_popupmenu keeps the same
    // names for the menu).
    void layoutNamesExist()
    {
        for (const char *name : {"SearchTabTopButtonsPanel",
                                 "SearchTabRemainingSpacePanel",
                                 "AdvSmoothPanel18",
                                 "AdvSmoothPanel19",
                                 "AdvSmoothPanel20",
                                 "AdvSmoothPanel21",
                                 "AdvSmoothPanel22",
                                 "AdvSmoothPanel38",
                                 "AdvSmoothPanel68",
                                 "AdvPolyList13",
                                 "SectionItem22",
                                 "SectionItem24",
                                 "AdvSmoothPanel96",
                                 "AdvSmoothPanel97",
                                 "AdvSmoothPanel98",
                                 "AdvSmoothPanel99",
                                 "AdvSmoothPanel100",
                                 "KWICViewSplitter",
                                 "CheckothercorporaLeftbutton",
                                 "BreakDownStringButton",
                                 "CheckOtherCorporaRightButton",
                                 "RightBreakDownStringButton",
                                 "CompareCorpusCheckOtherAdvGlowButton16",
                                 "CompareBreakDownStringButton",
                                 "CloseotherresultstabsAdvGlowButton27"})
            QVERIFY2(w().findChild<QWidget *>(QString::fromLatin1(name)), name);
    }

    // A wide Search tab is a centred column 920 wide; a narrower one keeps 20 on each side.
    void searchTabColumn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("960 x 700") << QSize(960, 700);
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
        QTest::newRow("800 x 600") << QSize(800, 600);
    }
    void searchTabColumn()
    {
        QFETCH(QSize, size);
        KV_CALL(resizeto(w(), size.width(), size.height()));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
        auto *body = w().findChild<QWidget *>(QStringLiteral("SearchTabRemainingSpacePanel"));
        QVERIFY(body);
        QWidget *column = w().SearchWordsorTagsAdvOfficePager1;
        QCOMPARE(column->parentWidget(), body);
        const int wide = body->width();
        const int padding = wide > 930 ? (wide - 920) / 2 : 20;
        KV_TRY_COMPARE(column->x(), padding);
        QCOMPARE(wide - column->geometry().right() - 1, padding);
        if (wide > 930)
            QVERIFY2(column->width() == 920 || column->width() == 921, qPrintable(QString::number(column->width())));
        // The search boxes stay within the column.
        QVERIFY(column->rect().contains(w().LeftSideSearchBoxAdvEdit->geometry().translated(
            w().LeftSideSearchBoxAdvEdit->parentWidget()->mapTo(column, QPoint(0, 0)))));
    }

    // The multiple-search page in both height classes, each reached from the other: its box
    // rows, the gaps between them, the row below them, the settings list and its two sections,
    // and the Search tab's top row.
    void multipleSearchPageFollowsTheHeightClass_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("below");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("topbuttons");
        QTest::newRow("tall") << QSize(1280, 800) << QSize(900, 640) << 45 << 5 << 41 << 30 << 3 << 34 << 48;
        QTest::newRow("short") << QSize(900, 640) << QSize(1280, 800) << 40 << 2 << 35 << 28 << 0 << 30 << 42;
        QTest::newRow("short, smallest") << QSize(800, 600) << QSize(1000, 750) << 40 << 2 << 35 << 28 << 0 << 30 << 42;
    }
    void multipleSearchPageFollowsTheHeightClass()
    {
        // The page is reached online.
        m_f.reset();
        OnlineWindowFixture online;
        QVERIFY(OnlineWindowFixture::online());
        auto w = [&online]() -> TForm5 & { return online.window(); };
        QFETCH(QSize, size);
        QFETCH(QSize, before);
        QFETCH(int, row);
        QFETCH(int, gap);
        QFETCH(int, below);
        QFETCH(int, item);
        QFETCH(int, spacing);
        QFETCH(int, section);
        QFETCH(int, topbuttons);
        KV_CALL(resizeto(w(), before.width(), before.height()));
        KV_CALL(resizeto(w(), size.width(), size.height()));
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
        QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage));
        QVERIFY(w().ResearchToolsAdvOfficePager1->setActivePage(w().MultipleSearchesAdvOfficePager13));
        auto find = [&w](const char *name) { return w().findChild<QWidget *>(QString::fromLatin1(name)); };
        QWidget *page = w().MultipleSearchesAdvOfficePager13;
        QWidget *rows[] = {find("AdvSmoothPanel18"), find("AdvSmoothPanel19"), find("AdvSmoothPanel20"),
                           find("AdvSmoothPanel21"), find("AdvSmoothPanel22"), find("AdvSmoothPanel38")};
        QWidget *noderow = find("AdvSmoothPanel68");
        QWidget *settings = find("AdvPolyList13");
        QWidget *top = find("SearchTabTopButtonsPanel");
        for (QWidget *c : {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], noderow, settings, top})
            QVERIFY(c);
        QCoreApplication::processEvents();
        KV_TRY_COMPARE(rows[1]->y() - rows[0]->geometry().bottom() - 1, gap);
        QCOMPARE(rows[0]->y(), gap);
        for (QWidget *r : rows)
            QCOMPARE(r->height(), row);
        QCOMPARE(noderow->height(), below);
        QCOMPARE(top->height(), topbuttons);
        const QList<QWidget *> items = settings->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QVERIFY(items.size() >= 4);
        for (QWidget *i : items) {
            const bool issection = i == find("SectionItem22") || i == find("SectionItem24");
            QCOMPARE(i->height(), issection ? section : item);
        }
        QWidget *wildcards = w().MulitpleSearchesUseWildcardsCheckItem9;
        QCOMPARE(w().includewordfamiliescheckitem11->y() - wildcards->geometry().bottom() - 1, spacing);
        // Every row and the whole list stand within the page.
        const QRect shown = page->rect();
        for (QWidget *c :
             {rows[0], rows[5], noderow, settings, static_cast<QWidget *>(w().MultipleSearchNoGapsCheckBox1),
              static_cast<QWidget *>(w().MultiSearchPlotsAdvGlowButton27)})
            QVERIFY2(shown.contains(QRect(c->mapTo(page, QPoint(0, 0)), c->size())), qPrintable(c->objectName()));
    }

    // The classes and the Search tab's column follow the size the window ends up with, whatever
    // the resize events it was handed on the way said.
    void layoutFollowsTheFinalSize_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("tall");
        QTest::addRow("maximised") << int(Maximised) << true;
        QTest::addRow("restored") << int(Restored) << false;
        QTest::addRow("restored, then 1280 x 800") << int(RestoredThenResized) << true;
        QTest::addRow("restored and 1280 x 800 on the Lines page, then Search") << int(ResizedOnTheLinesPage) << true;
    }
    void layoutFollowsTheFinalSize()
    {
        QFETCH(int, order);
        QFETCH(bool, tall);
        w().allowmaintabchanges = true;
        QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
        // The normal size is short; maximised, the window is tall.
        KV_CALL(resizeto(w(), 900, 640));
        const QSize frame = w().frameGeometry().size() - w().size();
        if (order != Maximised) {
            w().setWindowState(Qt::WindowMaximized);
            KV_TRY_VERIFY(w().frameGeometry().height() >= 1000);
            QCoreApplication::processEvents();
            QCOMPARE(w().AdvGlowButton1->height(), 50);
        }
        if (order == ResizedOnTheLinesPage)
            QVERIFY(w().MainOfficePager->setActivePage(w().KWICTab));

        new ResizeCarriesSizeBefore(&w());
        QSize outer;
        if (order == Maximised) {
            w().setWindowState(Qt::WindowMaximized);
            KV_TRY_VERIFY(w().frameGeometry().height() >= 1000);
            outer = w().frameGeometry().size();
        } else {
            w().setWindowState(Qt::WindowNoState);
            outer = QSize(900, 640);
            KV_TRY_COMPARE(w().frameGeometry().size(), outer);
            if (order != Restored) {
                outer = QSize(1280, 800);
                w().resize(outer - frame);
                KV_TRY_COMPARE(w().frameGeometry().size(), outer);
            }
        }
        QCoreApplication::processEvents();
        if (order == ResizedOnTheLinesPage)
            QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));

        const int corner = tall ? 50 : 45;
        QVERIFY2(w().AdvGlowButton1->height() == corner,
                 qPrintable(
                     QStringLiteral("%1 x %2 laid out in the %3 class")
                         .arg(outer.width())
                         .arg(outer.height())
                         .arg(w().AdvGlowButton1->height() == 50 ? QStringLiteral("tall") : QStringLiteral("short"))));
        QCOMPARE(w().MainOfficePager->tabBar()->iconSize(), tall ? QSize(32, 32) : QSize(0, 0));
        QCOMPARE(w().HTMLPopup1->width(), outer.width() / 3 * 2);
        auto *body = w().findChild<QWidget *>(QStringLiteral("SearchTabRemainingSpacePanel"));
        QVERIFY(body);
        QWidget *column = w().SearchWordsorTagsAdvOfficePager1;
        // A centred column 920 wide, or 20 on each side of a narrower one, once the shown tab has its size.
        auto misfit = [&]() -> QString {
            const int wide = body->width();
            const int padding = wide > 930 ? (wide - 920) / 2 : 20;
            const int right = wide - column->geometry().right() - 1;
            if (column->x() == padding && right == padding)
                return {};
            return QStringLiteral("a body %1 wide holds a column %2 wide at %3")
                .arg(wide)
                .arg(column->width())
                .arg(column->x());
        };
        KV_TRY_VERIFY2(misfit().isEmpty(), qPrintable(misfit()));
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

// A screen large enough for the tall class when the window is maximised.
void TestWindowResize::initMain()
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QT_TESTCASE_SOURCEDIR "/screen1920x1080.json");
}

KV_WINDOW_TEST_MAIN(TestWindowResize)
#include "tst_windowresize.moc"
