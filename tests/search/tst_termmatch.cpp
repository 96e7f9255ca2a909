// Reading the term check's match text, and the two-sided queries of the Search button.

#include "querysyntax.h"
#include "termcheck.h"

#include <QtTest/QtTest>

using kv::search::readtermmatch;
using kv::search::splitalternatives;
using kv::search::TermMatch;

using Ids = QList<int>;

// Table-driven checks of two pure text functions: one turns a match answer into table, type and
// ids, the other turns a query holding an upper-case OR or VS into two full queries. Qt Test pairs
// each slot with the slot of the same name plus "_data", runs that one first, then calls the test
// once per row. The rows carry input and expected results, and the test slots fetch them by column
// name, so column names, types and order must stay in step with both.
class TestTermMatch : public QObject {
    Q_OBJECT

private slots:
    void readtermmatch_data();
    void readtermmatch();
    void splitalternatives_data();
    void splitalternatives();
};

void TestTermMatch::readtermmatch_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("allinone");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("type");
    QTest::addColumn<Ids>("ids");

    // An idn answer is expected as table 1 with type -1, its number in the first of five id places
    // and zeros in the rest.
    QTest::addRow("one idn line") << "idn:4711" << true << false << 1 << -1 << Ids{4711, 0, 0, 0, 0};
    // The non-numeric "idn:abc" is passed over, 12 is taken and the later 13 is ignored.
    QTest::addRow("first numeric idn wins")
        << "x:1\r\nidn:abc\r\nidn:12\r\nidn:13" << true << false << 1 << -1 << Ids{12, 0, 0, 0, 0};
    QTest::addRow("idn after other lines, LF only") << "r:5\nidn:9" << true << false << 1 << -1 << Ids{9, 0, 0, 0, 0};
    QTest::addRow("no numeric idn") << "idn:\r\nidn:x1" << false << false << 0 << -1 << Ids{0, 0, 0, 0, 0};
    QTest::addRow("empty") << "" << false << false << 0 << -1 << Ids{0, 0, 0, 0, 0};

    // After "allinone:" come the table, the type, then the ids: here table 3, type 7, ids 11, 12
    // and 13.
    QTest::addRow("allinone table 3 reads three ids")
        << "allinone:3,7,11,12,13" << true << true << 3 << 7 << Ids{11, 12, 13, 0, 0};
    // The table number limits how many ids are read, so 13 is dropped here.
    QTest::addRow("allinone table 2 reads two ids")
        << "allinone:2,7,11,12,13" << true << true << 2 << 7 << Ids{11, 12, 0, 0, 0};
    QTest::addRow("allinone table 5, all ids")
        << "allinone:5,0,1,2,3,4,5" << true << true << 5 << 0 << Ids{1, 2, 3, 4, 5};
    // For table 5 a list of three ids still passes, and the missing places stay 0.
    QTest::addRow("allinone table 5, list shorter")
        << "allinone:5,0,1,2,3" << true << true << 5 << 0 << Ids{1, 2, 3, 0, 0};
    QTest::addRow("allinone on a later line")
        << "r:5\r\nallinone:2,1,8,9" << true << true << 2 << 1 << Ids{8, 9, 0, 0, 0};
    // From here on allinone is expected true although ok is false: the marker was seen, but its
    // numbers could not be read.
    QTest::addRow("allinone too few items") << "allinone:3,7,11" << false << true << 0 << -1 << Ids{0, 0, 0, 0, 0};
    QTest::addRow("allinone not a number") << "allinone:3,x,11,12" << false << true << 0 << -1 << Ids{0, 0, 0, 0, 0};
    QTest::addRow("allinone bad third id") << "allinone:3,7,11,12,z" << false << true << 0 << -1 << Ids{0, 0, 0, 0, 0};
    QTest::addRow("allinone only mid-line") << "x allinone:2,1,8,9" << false << true << 0 << -1 << Ids{0, 0, 0, 0, 0};
}

void TestTermMatch::readtermmatch()
{
    QFETCH(QString, match);
    QFETCH(bool, ok);
    QFETCH(bool, allinone);
    QFETCH(int, table);
    QFETCH(int, type);
    QFETCH(Ids, ids);
    // The leading :: is needed because the plain name would find this class's own slot, which
    // takes no argument.
    const TermMatch m = ::readtermmatch(match);
    QCOMPARE(m.ok, ok);
    QCOMPARE(m.allinone, allinone);
    if (!ok)
        return; // a malformed answer's numbers are never used
    QCOMPARE(m.table, table);
    QCOMPARE(m.type, type);
    // The whole list is compared, so its length must be five as well.
    QCOMPARE(Ids(m.ids.begin(), m.ids.end()), ids);
}

void TestTermMatch::splitalternatives_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");

    // Only the words touching the operator are alternatives: "big" and "large" swap, while "the"
    // and "house" go into both queries.
    QTest::addRow("shared words around") << "the big OR large house" << true << "the big house"
                                         << "the large house";
    QTest::addRow("longer phrase") << "in the end OR beginning of time" << true << "in the end of time"
                                   << "in the beginning of time";
    QTest::addRow("two words") << "big OR large" << true << "big"
                               << "large";
    QTest::addRow("every word before is kept") << "a b c d OR e" << true << "a b c d"
                                               << "a b c e";
    QTest::addRow("versus") << "cats VS dogs" << true << "cats"
                            << "dogs";
    QTest::addRow("lower-case vs is one query") << "a vs b" << false << ""
                                                << "";
    QTest::addRow("lower-case or is one query") << "a or b" << false << ""
                                                << "";
    // OR is the split point even though VS comes first; VS then stays in both queries as an
    // ordinary word.
    QTest::addRow("OR before VS") << "a VS b OR c" << true << "a VS b"
                                  << "a VS c";
    QTest::addRow("two blanks before OR") << "big  OR large" << true << "big"
                                          << "large";
    QTest::addRow("two blanks after OR") << "big OR  large" << true << "big"
                                         << "large";
    // Runs of blanks shrink to single ones in the results.
    QTest::addRow("runs of blanks, shared words") << "the big   OR   large house" << true << "the big house"
                                                  << "the large house";
    QTest::addRow("runs of blanks around VS") << "cats  VS   dogs" << true << "cats"
                                              << "dogs";
}

void TestTermMatch::splitalternatives()
{
    QFETCH(QString, text);
    QFETCH(bool, split);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QString l, r;
    QCOMPARE(::splitalternatives(text, l, r), split);
    // Without a split, the contents of l and r are left unchecked.
    if (split) {
        QCOMPARE(l, left);
        QCOMPARE(r, right);
    }
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestTermMatch)
#include "tst_termmatch.moc"
