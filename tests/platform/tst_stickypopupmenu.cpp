// The sticky pop-up menu: where it opens near the screen's edges, which clicks close it,
// and that the controls it shows stay their maker's.

#include "ui/picturecontainer.h"
#include "ui/stickypopupmenu.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using kv::ui::StickyPopupMenu;

// The class keeps no state: each test that needs a menu builds its own on the stack.
class TestStickyPopupMenu : public QObject {
    Q_OBJECT

private slots:
    void clampedPosition_data();
    void clampedPosition();
    void opensInsideTheScreen();
    void hidingItemsAndButtons_data();
    void hidingItemsAndButtons();
    void disabledButtonDoesNothing();
    void controlsOutliveTheMenu();
    void ampersandShownAsWritten();
};

void TestStickyPopupMenu::clampedPosition_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("placed");
    // For a menu of 300 by 400 and a margin of 10, the furthest place on this screen is x = 1024 -
    // 300 - 10 = 714 and y = 768 - 400 - 10 = 358.
    const QRect screen(0, 0, 1024, 768);
    QTest::addRow("room enough") << QPoint(100, 100) << screen << QPoint(100, 100);
    QTest::addRow("touching the margin on the right") << QPoint(714, 100) << screen << QPoint(714, 100);
    QTest::addRow("one pixel into the right margin") << QPoint(715, 100) << screen << QPoint(714, 100);
    QTest::addRow("near the bottom edge") << QPoint(100, 700) << screen << QPoint(100, 358);
    QTest::addRow("bottom-right corner") << QPoint(1000, 760) << screen << QPoint(714, 358);
    // The screen's own offset counts: 1024 + 1280 - 300 - 10 = 1994. The y of 500 is below the
    // limit of 614 and stays.
    QTest::addRow("second screen to the right") << QPoint(2000, 500) << QRect(1024, 0, 1280, 1024) << QPoint(1994, 500);
    // The limits here are negative, 200 - 300 - 10 and 300 - 400 - 10, so the screen's top left
    // corner wins and the menu's start stays in view.
    QTest::addRow("screen smaller than the menu") << QPoint(50, 50) << QRect(0, 0, 200, 300) << QPoint(0, 0);
}

void TestStickyPopupMenu::clampedPosition()
{
    QFETCH(QPoint, asked);
    QFETCH(QRect, screen);
    QFETCH(QPoint, placed);
    QCOMPARE(StickyPopupMenu::clampedposition(asked, QSize(300, 400), screen), placed);
}

void TestStickyPopupMenu::opensInsideTheScreen()
{
    StickyPopupMenu menu;
    menu.addButton();
    for (int i = 0; i < 12; ++i)
        menu.addItem(QStringLiteral("Item number %1 with some words").arg(i), -1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Five pixels from the corner lies inside the margin of ten, so the menu must move on both
    // axes.
    const QPoint at = menu.popupat(screen.bottomRight() - QPoint(5, 5));
    QVERIFY(menu.isVisible());
    QCOMPARE(at, menu.pos());
    // QRect::right() is the last pixel inside the rectangle, on both sides of the comparison, so
    // the gap is exactly ten.
    QCOMPARE(menu.frameGeometry().right(), screen.right() - 10);
    QCOMPARE(menu.frameGeometry().bottom(), screen.bottom() - 10);
    menu.hide();
}

void TestStickyPopupMenu::hidingItemsAndButtons_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("hides");
    QTest::addRow("item that hides") << false << true;
    QTest::addRow("item that leaves it to its command") << false << false;
    QTest::addRow("button that hides") << true << true;
    QTest::addRow("button that stays") << true << false;
}

void TestStickyPopupMenu::hidingItemsAndButtons()
{
    QFETCH(bool, button);
    QFETCH(bool, hides);
    // Declared before the menu, which is given its address, so that it is destroyed after it.
    kv::ui::ImageList images(16);
    QPixmap dot(16, 16);
    dot.fill(Qt::blue);
    images.add(dot);
    StickyPopupMenu menu;
    menu.setImages(&images);
    const int b = menu.addButton(hides);
    menu.setButtonImage(b, 0);
    menu.addSplitter();
    const int item = menu.addItem(QStringLiteral("Copy text"), 0, hides);
    QSignalSpy items(&menu, &StickyPopupMenu::itemClicked);
    QSignalSpy buttons(&menu, &StickyPopupMenu::buttonClicked);
    menu.popupat(QPoint(20, 20));
    bool visibleduringcommand = false;
    // Notes whether the menu is still open when the command runs: one that hides must be gone by
    // then, not just afterwards.
    auto command = [&] { visibleduringcommand = menu.isVisible(); };
    connect(&menu, &StickyPopupMenu::itemClicked, this, command);
    connect(&menu, &StickyPopupMenu::buttonClicked, this, command);
    if (button)
        QTest::mouseClick(menu.button(b), Qt::LeftButton);
    else
        QTest::mouseClick(static_cast<QPushButton *>(menu.itemWidget(item)), Qt::LeftButton);
    // Also proves that the command ran at all. Without it, the flag's starting value of false
    // would pass for a menu that hid in time.
    QCOMPARE(items.size(), button ? 0 : 1);
    QCOMPARE(buttons.size(), button ? 1 : 0);
    QCOMPARE(visibleduringcommand, !hides);
    QCOMPARE(menu.isVisible(), !hides);
    QVERIFY(!menu.button(b)->icon().isNull());
}

void TestStickyPopupMenu::disabledButtonDoesNothing()
{
    StickyPopupMenu menu;
    // Made as a button that hides, so a click that got through would also close the menu.
    const int b = menu.addButton(true);
    menu.setButtonEnabled(b, false);
    QSignalSpy buttons(&menu, &StickyPopupMenu::buttonClicked);
    menu.popupat(QPoint(20, 20));
    // Goes through the menu's own method: Qt itself keeps mouse clicks from a disabled widget,
    // which would prove nothing about the menu.
    menu.clickButton(b);
    QCOMPARE(buttons.size(), 0);
    QVERIFY(menu.isVisible());
    menu.hide();
}

void TestStickyPopupMenu::controlsOutliveTheMenu()
{
    // Owned here and declared outside the block, so the menu dies first. Were the control still
    // its child then, Qt would delete it and this pointer would delete it again.
    auto control = std::make_unique<QLabel>(QStringLiteral("memo"));
    {
        StickyPopupMenu menu;
        const int i = menu.addControlItem(control.get(), QStringLiteral("Expand selection"));
        menu.setItemVisible(i, false);
        QVERIFY(!menu.itemVisible(i));
        // The menu has taken the control in as a child widget, even though its item is hidden.
        QCOMPARE(control->window(), &menu);
    }
    QVERIFY(control->parent() == nullptr); // the menu is gone, the control is not
}

void TestStickyPopupMenu::ampersandShownAsWritten()
{
    StickyPopupMenu menu;
    const int item = menu.addItem(QStringLiteral("Filter Both (A&B)"), -1);
    const int b = menu.addButton(true);
    menu.setButtonCaption(b, QStringLiteral("Copy & Paste"));
    // Kept across the caption change below, which must alter this same widget and not replace it.
    auto *shown = static_cast<QPushButton *>(menu.itemWidget(item));
    // Qt would take a lone "&" as a shortcut mark and hide it.
    QCOMPARE(shown->text(), QStringLiteral("Filter Both (A&&B)"));
    // The caption reads back as it was given, without the doubling made for display.
    QCOMPARE(menu.itemCaption(item), QStringLiteral("Filter Both (A&B)"));
    menu.setItemCaption(item, QStringLiteral("A&B"));
    QCOMPARE(shown->text(), QStringLiteral("A&&B"));
    QCOMPARE(menu.button(b)->text(), QStringLiteral("Copy && Paste"));
}

QTEST_MAIN(TestStickyPopupMenu)
#include "tst_stickypopupmenu.moc"
