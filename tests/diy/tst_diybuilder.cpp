#include <QtTest>

class TstDiyBuilder : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TstDiyBuilder)
#include "tst_diybuilder.moc"
