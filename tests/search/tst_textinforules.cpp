// The Text Info tab's rules: the date format, the position bars and the card's highlight.

#include "textinfo.h"

#include <QTest>

using namespace kv::search;

// Checks the plain functions behind the Text Info tab with fixed inputs, with no window or server.
// Most cases are table-driven: a slot ending in _data fills the rows and the slot of the same name
// runs once for each. Functions that may have no result return an empty optional, and the tables
// say for every row whether one is expected. The highlight and the row headings need no table and
// are compared directly.
class TestTextInfoRules : public QObject {
    Q_OBJECT

private slots:
    void dateAdded_data();
    void dateAdded();
    void positions_data();
    void positions();
    void dimensions_data();
    void dimensions();
    void highlight();
    void headers();
};

void TestTextInfoRules::dateAdded_data()
{
    QTest::addColumn<QDateTime>("added");
    QTest::addColumn<QString>("shown");
    QTest::addRow("evening") << QDateTime(QDate(2009, 3, 1), QTime(21, 7, 9)) << "21:07:09 01/03/2009";
    // Hours run from 00 to 23, so midnight is 00 and not 12.
    QTest::addRow("midnight") << QDateTime(QDate(2012, 12, 31), QTime(0, 0, 0)) << "00:00:00 31/12/2012";
    // An invalid date gives an empty text, so the cell stays blank.
    QTest::addRow("none") << QDateTime() << "";
}

void TestTextInfoRules::dateAdded()
{
    QFETCH(QDateTime, added);
    QFETCH(QString, shown);
    // The separator is "/" even where the machine's date separator is another.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(textinfodatetime(added), shown);
    // The default locale is shared by the whole process, so it is put back for the functions that
    // run later.
    QLocale::setDefault(QLocale::c());
}

void TestTextInfoRules::positions_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::addRow("first of ten") << 1 << 10 << true << 90.0 << 90;
    // The position counts down from the end: 100 - 3 * 100 / 8 = 62.5. Halves go to the even
    // neighbour, here 62, while the next row's 87.5 becomes 88.
    QTest::addRow("3 of 8, a half down to even") << 3 << 8 << true << 62.5 << 62;
    QTest::addRow("1 of 8, a half up to even") << 1 << 8 << true << 87.5 << 88;
    // The last sentence of a text is at 0, a real position, unlike the empty result of the two
    // rows below.
    QTest::addRow("last") << 7 << 7 << true << 0.0 << 0;
    QTest::addRow("no count") << 1 << 0 << false << 0.0 << 0;
    QTest::addRow("negative count") << 1 << -3 << false << 0.0 << 0;
}

void TestTextInfoRules::positions()
{
    QFETCH(int, number);
    QFETCH(int, total);
    QFETCH(bool, shown);
    QFETCH(double, value);
    QFETCH(int, rounded);
    const std::optional<double> at = positionfromend(number, total);
    QCOMPARE(at.has_value(), shown);
    // An empty optional must not be read, so rows without a position end here.
    if (!shown)
        return;
    QCOMPARE(*at, value);
    QCOMPARE(roundposition(*at), rounded);
}

void TestTextInfoRules::dimensions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addRow("number") << "12.25" << true << 12.25;
    // Blanks around a number are accepted, but blanks alone are not a number.
    QTest::addRow("negative with blanks") << " -3.5 " << true << -3.5;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("blank") << "  " << false << 0.0;
    QTest::addRow("not a number") << "n/a" << false << 0.0;
}

void TestTextInfoRules::dimensions()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    const std::optional<double> v = dimensionvalue(text);
    QCOMPARE(v.has_value(), number);
    // The value column is a mere filler in the rows that expect no number.
    if (number)
        QCOMPARE(*v, value);
}

void TestTextInfoRules::highlight()
{
    // The line is marked when the two ids agree; with 42 against 41 the text comes back unchanged.
    QCOMPARE(highlightedcardline(QStringLiteral("It rained."), 41, 41),
             QStringLiteral("<FONT bgcolor=\"#80DFFF\">It rained.</FONT>"));
    QCOMPARE(highlightedcardline(QStringLiteral("It rained."), 42, 41), QStringLiteral("It rained."));
}

void TestTextInfoRules::headers()
{
    const QStringList &h = textinforowheaders();
    QCOMPARE(h.size(), 14);
    QCOMPARE(h[1], QStringLiteral("Date/Time Added"));
    // The two poles are joined by the character U+2015, not by a hyphen. The six dimensions begin
    // at row 8, so the third is row 10.
    QCOMPARE(h[8], QString::fromUtf8("Involved\u2015Informational"));
    QCOMPARE(h[10], QStringLiteral("Dimension 3"));
    QCOMPARE(h[13], QString::fromUtf8("Online Informational Elaboration\u2015Less Online Informational Elaboration"));
}

QTEST_APPLESS_MAIN(TestTextInfoRules)
#include "tst_textinforules.moc"
