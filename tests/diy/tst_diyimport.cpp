#include <QtTest>

class TstDiyImport : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TstDiyImport)
#include "tst_diyimport.moc"
