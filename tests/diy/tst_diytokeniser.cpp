#include <QtTest>

class TstDiyTokeniser : public QObject {
    Q_OBJECT
};

QTEST_MAIN(TstDiyTokeniser)
#include "tst_diytokeniser.moc"
