/*
 * Checks the search request object on its own, without an application object or a window. The id
 * rows are copied into the five slots of a request and the joined text is compared exactly. The
 * other tests look at the fields of a fresh object and at those of a filled object after clearing,
 * which differ in one field.
 */
#include "Tsearchboxwords2.h"

#include <QtTest/QtTest>

using kv::search::Tsearchboxwords2;

class TestSearchBoxWords : public QObject {
    Q_OBJECT

private slots:
    void givelistofids_data();
    void givelistofids();
    void newObjectIsEmpty();
    void clearsearchrequest();
};

void TestSearchBoxWords::givelistofids_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("expected");

    // The five slots are joined by four CR LF breaks, and an unset slot gives an empty line: 345
    // is followed by three breaks, and 5 in the full row by none.
    QTest::addRow("two ids") << QList<int>{12, 345, 0, 0, 0} << "12\r\n345\r\n\r\n\r\n";
    QTest::addRow("gap in the middle") << QList<int>{7, 0, 9, 0, 0} << "7\r\n\r\n9\r\n\r\n";
    QTest::addRow("five ids") << QList<int>{1, 2, 3, 4, 5} << "1\r\n2\r\n3\r\n4\r\n5";
    // A first id of zero or less empties the whole text, even though ids 5 and 6 follow.
    QTest::addRow("first id unset") << QList<int>{0, 5, 6, 0, 0} << "";
    QTest::addRow("first id negative") << QList<int>{-3, 5, 0, 0, 0} << "";
}

void TestSearchBoxWords::givelistofids()
{
    QFETCH(QList<int>, ids);
    QFETCH(QString, expected);
    Tsearchboxwords2 request;
    for (int i = 0; i < 5; ++i)
        request.searchboxwordids[i] = ids[i];
    QCOMPARE(request.givelistofids(), expected);
}

void TestSearchBoxWords::newObjectIsEmpty()
{
    const Tsearchboxwords2 request;
    QCOMPARE(request.searchboxwordids, (std::array<int, 5>{}));
    QVERIFY(request.searchboxdb.isEmpty() && request.searchstring.isEmpty());
    QVERIFY(request.searchcommand.isEmpty() && request.searchnode.isEmpty());
    QCOMPARE(request.searchdivider, 0);
    QCOMPARE(request.searchtable, 0);
    QCOMPARE(request.searchtype, 0);
}

void TestSearchBoxWords::clearsearchrequest()
{
    Tsearchboxwords2 request;
    request.searchboxwordids = {4, 5, 6, 7, 8};
    request.searchboxdb = QStringLiteral("db:sample");
    request.searchstring = QStringLiteral("big | large");
    request.searchcommand = QStringLiteral("command");
    request.searchnode = QStringLiteral("big");
    request.searchdivider = 2;
    request.searchtable = 1;
    request.searchtype = 3;

    request.clearsearchrequest();
    QCOMPARE(request.searchboxwordids, (std::array<int, 5>{}));
    QVERIFY(request.searchboxdb.isEmpty() && request.searchstring.isEmpty());
    QVERIFY(request.searchcommand.isEmpty() && request.searchnode.isEmpty());
    QCOMPARE(request.searchdivider, 0);
    QCOMPARE(request.searchtable, 0);
    // Clearing leaves -1 here, while a new object has 0, so the two states must not be compared as
    // equal.
    QCOMPARE(request.searchtype, -1);
    QCOMPARE(request.givelistofids(), QString());
}

QTEST_APPLESS_MAIN(TestSearchBoxWords)
#include "tst_searchboxwords.moc"
