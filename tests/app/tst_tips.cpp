// The tips on the Wait page through the real window: the rotation's end, every tip's pictures,
// and the control paths tips use to show a control.

#include "checks.h"
#include "mainwindowfixture.h"
#include "tiprules.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/picturepanel.h"
#include "ui/timer.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using kv::dataset::DataSet;

namespace {

int currenttip(DataSet &tips)
{
    return tips.fieldByName(QStringLiteral("idtips")).asInteger();
}

} // namespace

class TestTips : public QObject {
    Q_OBJECT

private slots:
    // With 13 tips the last shows twice (the end is only marked), then the first comes back.
    void rotationShowsTheLastTwice()
    {
        MainWindowFixture f;
        DataSet &tips = f.hub().TipsClientDataSet;
        tips.setLogChanges(false);
        for (tips.first(); tips.recordCount() > 13;)
            tips.deleteRecord();
        QList<int> order;
        for (tips.first(); !tips.eof(); tips.next())
            order << currenttip(tips);
        QCOMPARE(order.size(), 13);
        tips.first();
        QList<int> shown{currenttip(tips)};
        for (int step = 0; step < 14; ++step) {
            f.window().shownexttip();
            shown << currenttip(tips);
        }
        QCOMPARE(shown, order + QList<int>({order.last(), order.first()}));
    }

    // Every one of the 50 tips draws its pictures: each entry names an image, a picture or a
    // control that exists, and none is skipped.
    void everyTipDrawsItsPictures()
    {
        MainWindowFixture f;
        TForm5 &w = f.window();
        DataSet &tips = f.hub().TipsClientDataSet;
        tips.close();
        kv::dataset::loadBuiltinPacket(92, tips);
        QCOMPARE(tips.recordCount(), 50);
        int controls = 0;
        for (tips.first(); !tips.eof(); tips.next()) {
            const QString list = tips.fieldByName(QStringLiteral("imagefilelist")).asString();
            w.DBHTMLabel1GetData();
            const auto &pictures = w.TipPicturePanel->pictures();
            const qsizetype expected = list.startsWith(u'<') ? 1 : list.isEmpty() ? 4 : list.split(u';').size();
            QVERIFY2(
                pictures.size() == expected,
                qPrintable(
                    QStringLiteral("tip %1 \"%2\": %3 pictures").arg(currenttip(tips)).arg(list).arg(pictures.size())));
            for (const auto &p : pictures) {
                QVERIFY2(!p.image.isNull(), qPrintable(list));
                QVERIFY2(QRect(QPoint(0, 0), w.TipPicturePanel->size()).intersects(p.place), qPrintable(list));
            }
            controls += list.startsWith(u'<');
        }
        QVERIFY(controls >= 3);
    }

    // The Wait page shown for the first time with a tip that pictures a control on a page not
    // shown: drawing that control lays the window out, which hands the picture panel its first
    // resize again while that resize is being handed over. Each time the tip was drawn anew, until
    // the stack ran out; which tip came first depended on how long the run had taken.
    void firstWaitPageWithAHiddenControlTip()
    {
        MainWindowFixture f;
        TForm5 &w = f.window();
        QVERIFY(!w.TipPicturePanel->isVisible());
        DataSet &tips = f.hub().TipsClientDataSet;
        tips.close();
        kv::dataset::loadBuiltinPacket(92, tips);
        int before = -1, drawn = -1;
        for (tips.first(); !tips.eof() && drawn < 0; tips.next()) {
            const QString list = tips.fieldByName(QStringLiteral("imagefilelist")).asString();
            auto *box = qobject_cast<QComboBox *>(TForm5::findcomponentbypath(list));
            if (list.startsWith(u'<') && box && !box->isVisible() && before >= 0)
                drawn = currenttip(tips);
            else
                before = currenttip(tips);
        }
        QVERIFY2(drawn >= 0, "no tip pictures a hidden combo box");
        QVERIFY(tips.locate(QStringLiteral("idtips"), {before}));
        w.showwaitpage(); // shows the next tip
        QVERIFY(w.TipPicturePanel->isVisible());
        QCOMPARE(currenttip(tips), drawn);
        QCOMPARE(w.TipPicturePanel->pictures().size(), 1);
        QVERIFY(!w.TipPicturePanel->pictures().first().image.isNull());
        w.TipupdateTimer1->setEnabled(false);
        w.performinglookup = false;
    }

    void controlPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found"); // object name; empty: nothing
        QTest::addRow("form and control") << "<Form5|LeftSideSearchBoxAdvGlowButton1>"
                                          << "LeftSideSearchBoxAdvGlowButton1";
        QTest::addRow("any case") << "<form5|leftsidesearchboxadvglowbutton1>"
                                  << "LeftSideSearchBoxAdvGlowButton1";
        QTest::addRow("unknown names skipped") << "<Nowhere|Form5|Nothing|DBAdvSmoothComboBox1>"
                                               << "DBAdvSmoothComboBox1";
        QTest::addRow("a form alone") << "<Form2>"
                                      << "Form2";
        QTest::addRow("no name matches") << "<Nowhere|Nothing>"
                                         << "";
        QTest::addRow("no brackets") << "Form5|DBAdvSmoothComboBox1"
                                     << "";
        QTest::addRow("closing bracket missing") << "<Form5|DBAdvSmoothComboBox1"
                                                 << "";
    }
    void controlPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, found);
        MainWindowFixture f;
        QObject *o = TForm5::findcomponentbypath(path);
        QCOMPARE(o ? o->objectName() : QString(), found);
    }

    // A control path draws the control's picture centred in the panel: the news button's icon.
    void controlTipIsCentred()
    {
        MainWindowFixture f;
        TForm5 &w = f.window();
        DataSet &tips = f.hub().TipsClientDataSet;
        tips.close();
        kv::dataset::loadBuiltinPacket(92, tips);
        QVERIFY(tips.locate(QStringLiteral("idtips"), {94}));
        w.DBHTMLabel1GetData();
        const auto &pictures = w.TipPicturePanel->pictures();
        QCOMPARE(pictures.size(), 1);
        // Centred at the icon's own size; the panel is counted as at most 300 high.
        const int W = w.TipPicturePanel->width(), H = std::min(300, w.TipPicturePanel->height());
        QCOMPARE(pictures.first().place,
                 QRect(kv::shell::roundhalfeven((W - 32) / 2.0), kv::shell::roundhalfeven((H - 32) / 2.0), 32, 32));
        QCOMPARE(pictures.first().image, w.AdvGlowButton10->icon().pixmap(32, 32).toImage());
    }
};

KV_WINDOW_TEST_MAIN(TestTips)
#include "tst_tips.moc"
