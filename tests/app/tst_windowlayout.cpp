// The window layout's arithmetic without a window: the classes, the fits and the places of the
// label and category panels, for a view of 600 x 400 in every mode and count. Expected values are
// worked out by hand from the layout's rules.

#include "windowlayout.h"

#include <QtTest>

using namespace kv::shell;
// Checks the layout functions as plain arithmetic, mostly from tables whose rows hold the input
// and the expected result. For the panel tests, show(), keep() and hidden build the four expected
// places, and describe() turns both sides into text when they differ. The metatype declaration
// lets a FourPanels value be a table column and be fetched again with QFETCH.
Q_DECLARE_METATYPE(FourPanels)

namespace {

PanelPlace show(int x, int y, int w, int h)
{
    return {true, QRect(x, y, w, h), Shown::Show};
}
// Differs from show() only in the state: a zoomed label panel is expected as Keep, a zoomed
// category panel as Show.
PanelPlace keep(int x, int y, int w, int h)
{
    return {true, QRect(x, y, w, h), Shown::Keep};
}
const PanelPlace hidden{false, {}, Shown::Hide};

// Gives the failure message its text: show(36, 48, 240, 160) becomes "+ 36,48 240x160" and hidden
// becomes "-(unplaced) 0,0 0x0".
QString describe(const FourPanels &p)
{
    QStringList out;
    for (const PanelPlace &q : p)
        out << QStringLiteral("%1%2 %3,%4 %5x%6")
                   .arg(QLatin1String(q.shown == Shown::Show   ? "+"
                                      : q.shown == Shown::Hide ? "-"
                                                               : "="))
                   .arg(q.placed ? QString() : QStringLiteral("(unplaced)"))
                   .arg(q.rect.x())
                   .arg(q.rect.y())
                   .arg(q.rect.width())
                   .arg(q.rect.height());
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void classes()
    {
        // Both sides of each edge are tested: 950 is the first width of the wide class and 700 the
        // first height of the tall one.
        QCOMPARE(widthclass(950).cardpanelwidth, 256);
        QCOMPARE(widthclass(950).chartoffsetmultiplier, 1.35);
        QCOMPARE(widthclass(949).cardpanelwidth, 200);
        QCOMPARE(widthclass(949).chartoffsetmultiplier, 1.45);
        QVERIFY(istall(700));
        QVERIFY(!istall(699));
        QCOMPARE(heightclass(true).cornerbuttonheight, 50);
        QCOMPARE(heightclass(false).cornerbuttonheight, 45);
        QCOMPARE(heightclass(true).dockheight, 59);
        QCOMPARE(heightclass(false).dockheight, 45);
        QVERIFY(heightclass(true).tabicons && !heightclass(false).tabicons);
        // The second argument takes the corner button heights checked above, 50 for tall and 45
        // for short; a change is due only when it does not belong to the class in the first.
        QVERIFY(!heightclasschanges(true, 50));
        QVERIFY(heightclasschanges(true, 45));
        QVERIFY(!heightclasschanges(false, 45));
        QVERIFY(heightclasschanges(false, 50));
    }

    // The outer size the classes read: the frame the window system reports, except where it has
    // not yet caught up with the client.
    void outerSize_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("outer");
        QTest::addRow("settled frame") << QRect(0, 19, 1920, 1061) << QRect(0, 0, 1920, 1080) << QSize(1920, 1080);
        QTest::addRow("no frame yet") << QRect(0, 0, 984, 661) << QRect(0, 0, 984, 661) << QSize(984, 661);
        // The client is larger than the reported frame, so that frame's size is out of date. The
        // expected height is the client's 1061 plus the 19 between the two tops, which makes 1080.
        QTest::addRow("maximised client, frame of the normal window")
            << QRect(0, 19, 1920, 1061) << QRect(0, 0, 984, 680) << QSize(1920, 1080);
        // The borders are 2 on the left, right and bottom and 24 on top: 2 + 946 + 2 = 950 and 24
        // + 696 + 2 = 722.
        QTest::addRow("frame on all four sides")
            << QRect(102, 124, 946, 696) << QRect(100, 100, 950, 722) << QSize(950, 722);
    }
    void outerSize()
    {
        QFETCH(QRect, client);
        QFETCH(QRect, frame);
        QFETCH(QSize, outer);
        QCOMPARE(outersize(client, frame), outer);
    }

    void fits_data()
    {
        // The functions under test run here, while the table is filled; fits() only compares the
        // two numbers.
        QTest::addColumn<int>("got");
        QTest::addColumn<int>("expected");
        QTest::addRow("help pop-up, W 600") << helppopupwidth(600) << 600;
        // Above 600 the width is divided by 3 before it is doubled, so the remainder is lost: 601
        // gives 200 * 2 = 400, and 1280 gives 426 * 2 = 852.
        QTest::addRow("help pop-up, W 601") << helppopupwidth(601) << 400;
        QTest::addRow("help pop-up, W 1280") << helppopupwidth(1280) << 852;
        QTest::addRow("tip picture, tip panel 899") << tippicturewidth(899) << 300;
        QTest::addRow("tip picture, tip panel 900") << tippicturewidth(900) << 299;
        QTest::addRow("tip picture, tip panel 450") << tippicturewidth(450) << 150;
        QTest::addRow("search padding, 930") << searchpagepadding(930) << 20;
        // Above 930 the padding is half of what a column of 920 leaves over: (931 - 920) / 2 = 5,
        // and (960 - 920) / 2 = 20.
        QTest::addRow("search padding, 931") << searchpagepadding(931) << 5;
        QTest::addRow("search padding, 960") << searchpagepadding(960) << 20;
        // The splitter comes off first: (1000 - 9) / 2 = 495.5, cut to 495. In the next row 5 - 9
        // is negative and the width stops at 0.
        QTest::addRow("side B, 1000 with a 9-pixel splitter") << sidebwidth(1000, 9) << 495;
        QTest::addRow("side B, narrower than the splitter") << sidebwidth(5, 9) << 0;
        // (951 - 400) / 2 = 275.5 goes to the even 276; cutting it off would give 275.
        QTest::addRow("wait label, halves to even") << waitlabelleft(951, 400) << 276;
        QTest::addRow("tip panel on a small page") << maintippanel(QSize(100, 120)).width() << 0;
    }
    void fits()
    {
        QFETCH(int, got);
        QFETCH(int, expected);
        QCOMPARE(got, expected);
    }

    void labelPanels_data()
    {
        QTest::addColumn<int>("PW");
        QTest::addColumn<int>("PH");
        QTest::addColumn<int>("mode");
        QTest::addColumn<FourPanels>("expected");
        // In 600 x 400 each panel takes 40% of both directions, 240 x 160. The columns start at 36
        // and 324, so 36 stays free on the left and on the right.
        QTest::addRow("all four") << 600 << 400 << 0
                                  << FourPanels{show(36, 48, 240, 160), show(324, 48, 240, 160),
                                                show(36, 216, 240, 160), show(324, 216, 240, 160)};
        // Zoomed, a panel gets the view less 65 in width and 50 in height: 600 - 65 = 535 and 400
        // - 50 = 350.
        const PanelPlace zoomed = keep(10, 25, 535, 350);
        QTest::addRow("text zoomed") << 600 << 400 << 1 << FourPanels{zoomed, hidden, hidden, hidden};
        QTest::addRow("section zoomed") << 600 << 400 << 2 << FourPanels{hidden, zoomed, hidden, hidden};
        QTest::addRow("producer zoomed") << 600 << 400 << 3 << FourPanels{hidden, hidden, zoomed, hidden};
        QTest::addRow("neighbourhood zoomed") << 600 << 400 << 4 << FourPanels{hidden, hidden, hidden, zoomed};
        QTest::addRow("unknown mode: neighbourhood") << 600 << 400 << 9 << FourPanels{hidden, hidden, hidden, zoomed};
        // 50 - 65 and 30 - 50 are both negative, so the size becomes 0 x 0 while the position
        // stays at 10, 25.
        QTest::addRow("view smaller than the margins")
            << 50 << 30 << 1 << FourPanels{keep(10, 25, 0, 0), hidden, hidden, hidden};
    }
    void labelPanels()
    {
        QFETCH(int, PW);
        QFETCH(int, PH);
        QFETCH(int, mode);
        QFETCH(FourPanels, expected);
        const FourPanels got = labelpanels(PW, PH, mode);
        QVERIFY2(got == expected, qPrintable(describe(got) + QStringLiteral(" | expected ") + describe(expected)));
    }

    void categoryPanels_data()
    {
        QTest::addColumn<int>("PW");
        QTest::addColumn<int>("PH");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sideB");
        QTest::addColumn<QList<bool>>("hasdata");
        QTest::addColumn<FourPanels>("expected");
        const QList<bool> all{true, true, true, true};
        // Four: 257 x 140; tops 33, 91, 182, 260; near 10, far 278.
        QTest::addRow("four, side A") << 600 << 400 << 0 << false << all
                                      << FourPanels{show(10, 33, 257, 140), show(278, 91, 257, 140),
                                                    show(10, 182, 257, 140), show(278, 260, 257, 140)};
        // Only the x values swap between near and far; the tops stay with their panels.
        QTest::addRow("four, side B mirrors") << 600 << 400 << 0 << true << all
                                              << FourPanels{show(278, 33, 257, 140), show(10, 91, 257, 140),
                                                            show(278, 182, 257, 140), show(10, 260, 257, 140)};
        // Three: 257 x 160; slots at 48 near, 120 far, 216 near.
        QTest::addRow("three") << 600 << 400 << 0 << false << QList<bool>{true, true, true, false}
                               << FourPanels{show(10, 48, 257, 160), show(278, 120, 257, 160), show(10, 216, 257, 160),
                                             hidden};
        // Panels with data take the slots in order: the second has none, so the third moves up to
        // the slot at 120. On side B the near column is the one at 278.
        QTest::addRow("three, side B") << 600 << 400 << 0 << true << QList<bool>{true, false, true, true}
                                       << FourPanels{show(278, 48, 257, 160), hidden, show(10, 120, 257, 160),
                                                     show(278, 216, 257, 160)};
        // Two: 257 x 240; slots at 32 near, 144 far.
        QTest::addRow("two") << 600 << 400 << 0 << false << QList<bool>{false, true, false, true}
                             << FourPanels{hidden, show(10, 32, 257, 240), hidden, show(278, 144, 257, 240)};
        const PanelPlace alone = show(10, 25, 535, 350);
        QTest::addRow("one: only the empty list") << 600 << 400 << 0 << false << QList<bool>{false, false, false, true}
                                                  << FourPanels{hidden, hidden, hidden, alone};
        // Mode 1 asks for the first panel, which has no data, so nothing is shown; the fourth does
        // not take its place as it does in mode 0.
        QTest::addRow("one: the empty list, mode 1")
            << 600 << 400 << 1 << false << QList<bool>{false, false, false, true}
            << FourPanels{hidden, hidden, hidden, hidden};
        // A zoomed panel is not mirrored: side B gets the same place as side A.
        QTest::addRow("mode 2 zooms the second")
            << 600 << 400 << 2 << true << all << FourPanels{hidden, alone, hidden, hidden};
        QTest::addRow("mode 4 zooms the empty list")
            << 600 << 400 << 4 << false << all << FourPanels{hidden, hidden, hidden, alone};
        QTest::addRow("none") << 600 << 400 << 0 << false << QList<bool>{false, false, false, false}
                              << FourPanels{hidden, hidden, hidden, hidden};
        // A hidden side B is often narrower than its margins: sizes stop at 0.
        QTest::addRow("four in a view smaller than the margins")
            << 60 << 10 << 0 << true << all
            << FourPanels{show(-5, 20, 0, 0), show(10, 0, 0, 0), show(-5, 7, 0, 0), show(10, 0, 0, 0)};
    }
    void categoryPanels()
    {
        QFETCH(int, PW);
        QFETCH(int, PH);
        QFETCH(int, mode);
        QFETCH(bool, sideB);
        QFETCH(QList<bool>, hasdata);
        QFETCH(FourPanels, expected);
        // The flags travel as a list and are unpacked here, so each row must give exactly four, in
        // panel order.
        const FourPanels got = categorypanels(PW, PH, mode, sideB, {hasdata[0], hasdata[1], hasdata[2], hasdata[3]});
        QVERIFY2(got == expected, qPrintable(describe(got) + QStringLiteral(" | expected ") + describe(expected)));
    }
};

// No application object is created, which is enough for arithmetic on rectangles; a test that
// needs widgets could not run under this main.
QTEST_APPLESS_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
