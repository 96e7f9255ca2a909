// A window test that does not end with KV_WINDOW_TEST_MAIN, run by tst_fixtures: under a plain
// QApplication the fixture must refuse to start the window, saying why.

#include "mainwindowfixture.h"

#include <QtTest>

class PlainApplication : public QObject {
    Q_OBJECT

private slots:
    void plainApplication()
    {
        MainWindowFixture f;
        QFAIL("the window started under a plain QApplication");
    }
};

QTEST_MAIN(PlainApplication)
#include "plainapplication_main.moc"
