/*
 * Checks the helpers that judge and split a search query: the divider check and its error text,
 * the timing and wording of the wildcard tip, the splitting into words and the case folding of one
 * word. Most tests are tables: a slot ending in _data fills the rows, and Qt Test runs the slot of
 * the same name once for each. The code from the divider check goes straight into the message
 * function, so a row there fixes both results. The tests share no state and need no window.
 */
#include "querysyntax.h"

#include <QtTest/QtTest>

using kv::search::checkquerydividers;
using kv::search::dividererrormessage;
using kv::search::normalisewordcase;
using kv::search::splitquerywords;
using kv::search::wildcardtipcaption;
using kv::search::wildcardtipdue;
using kv::search::wildcardtiptext;

class TestQuerySyntax : public QObject {
    Q_OBJECT

private slots:
    void checkquerydividers_data();
    void checkquerydividers();
    void dividererrormessageOtherCodes_data();
    void dividererrormessageOtherCodes();
    void wildcardTipEverySecondStarError();
    void wildcardTipText();
    void splitquerywords_data();
    void splitquerywords();
    void normalisewordcase_data();
    void normalisewordcase();
};

// The codes add up: 2 for the bar, 4 for the underscore and 8 for the star, so bar and underscore
// together give 6 and all three 14. Misused dots give 1, which is not added to the others in these
// rows.
void TestQuerySyntax::checkquerydividers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dotsnotallowed");
    QTest::addColumn<bool>("starisawildcard");
    QTest::addColumn<bool>("anydividerisanerror");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QString ok;
    const QString dots = QStringLiteral("Two dots (..) cannot be used in this way");
    const QString bar = QStringLiteral("Divider (|) cannot be used in this way");
    const QString under = QStringLiteral("Divider (_) cannot be used in this way");
    const QString barunder = QStringLiteral("Dividers (| and _) cannot be used together");
    const QString star = QStringLiteral("Divider (*) cannot be used in this way");
    const QString barstar = QStringLiteral("Dividers (| and *) cannot be used together");
    const QString understar = QStringLiteral("Dividers (_ and *) cannot be used together");
    const QString all = QStringLiteral("Dividers (|, _ and *) cannot be used together");

    QTest::addRow("empty") << "" << false << false << false << 0 << ok;
    QTest::addRow("plain words") << "the big house" << false << false << false << 0 << ok;

    QTest::addRow("dots between blanks") << "a .. b" << false << false << false << 0 << ok;
    QTest::addRow("dots twice") << "a .. b .. c" << false << false << false << 1 << dots;
    QTest::addRow("dots touching") << "a..b" << false << false << false << 1 << dots;
    QTest::addRow("dots not allowed") << "a .. b" << true << false << false << 1 << dots;
    // Once the dots are accepted the check ends with 0, so the touching bar and underscore after
    // them go unreported.
    QTest::addRow("dots hide other dividers") << "a .. b|c_d" << false << false << false << 0 << ok;

    QTest::addRow("bar between blanks") << "a | b" << false << false << false << 0 << ok;
    QTest::addRow("bar touching") << "a|b" << false << false << false << 2 << bar;
    // The start or end of the text does not stand in for a blank: a divider needs a real one on
    // both sides.
    QTest::addRow("bar at start") << "| a" << false << false << false << 2 << bar;
    QTest::addRow("bar at end") << "a |" << false << false << false << 2 << bar;
    QTest::addRow("bar forbidden") << "a | b" << false << false << true << 2 << bar;
    QTest::addRow("bar and underscore") << "a | b_c" << false << false << false << 6 << barunder;
    // Mixing is an error of its own. Both dividers are spaced correctly here and the result is
    // still 2 + 4 = 6.
    QTest::addRow("bar and underscore both spaced") << "a | b _ c" << false << false << false << 6 << barunder;
    QTest::addRow("bar and star") << "a | b *" << false << false << false << 10 << barstar;
    // Treating the star as a wildcard does not excuse one that stands apart beside another
    // divider: 2 + 8 = 10.
    QTest::addRow("bar and star, star a wildcard") << "a | b *" << false << true << false << 10 << barstar;
    QTest::addRow("bar, underscore and star") << "a | b_c*" << false << false << false << 14 << all;

    QTest::addRow("underscore between blanks") << "a _ b" << false << false << false << 0 << ok;
    QTest::addRow("underscore touching") << "a_b" << false << false << false << 4 << under;
    QTest::addRow("underscore forbidden") << "a _ b" << false << false << true << 4 << under;
    QTest::addRow("underscore and star") << "a _ b*" << false << false << false << 12 << understar;
    QTest::addRow("underscore and spaced star") << "a _ b * c" << false << true << false << 12 << understar;

    QTest::addRow("star between blanks") << "a * b" << false << false << false << 0 << ok;
    QTest::addRow("star touching") << "a*b" << false << false << false << 8 << star;
    QTest::addRow("star as wildcard") << "a*b" << false << true << false << 0 << ok;
    QTest::addRow("star forbidden") << "a * b" << false << false << true << 8 << star;
    // A wildcard star is not a divider, so it passes even where each divider is forbidden.
    QTest::addRow("wildcard star in forbidding box") << "a*b" << false << true << true << 0 << ok;
}

void TestQuerySyntax::checkquerydividers()
{
    QFETCH(QString, text);
    QFETCH(bool, dotsnotallowed);
    QFETCH(bool, starisawildcard);
    QFETCH(bool, anydividerisanerror);
    QFETCH(int, code);
    QFETCH(QString, message);

    // The leading :: is needed because this slot has the same name as the function and would hide
    // it.
    QCOMPARE(::checkquerydividers(text, dotsnotallowed, starisawildcard, anydividerisanerror), code);
    QCOMPARE(::dividererrormessage(code), message);
}

void TestQuerySyntax::dividererrormessageOtherCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addRow("0") << 0;
    // 3 and 7 would be the dots' 1 added to other dividers. Such sums have no message, and neither
    // do 0, a value above 14 or a negative one.
    QTest::addRow("3") << 3;
    QTest::addRow("7") << 7;
    QTest::addRow("16") << 16;
    QTest::addRow("-1") << -1;
}

void TestQuerySyntax::dividererrormessageOtherCodes()
{
    QFETCH(int, code);
    bool tipcalled = false;
    // The callback is passed to show that a code without a message does not ask for the tip
    // either.
    QCOMPARE(::dividererrormessage(code, [&] { tipcalled = true; }), QString());
    QVERIFY(!tipcalled);
}

void TestQuerySyntax::wildcardTipEverySecondStarError()
{
    // The count is owned by the caller and handed to wildcardtipdue() each time, so it has to
    // outlive the calls.
    int counter = 0;
    QList<int> shownat;
    int call = 0;
    // Captures call by reference, so shownat records the round in which the tip came due.
    const auto showwildcardtip = [&] {
        if (wildcardtipdue(counter))
            shownat << call;
    };
    for (call = 1; call <= 5; ++call) {
        QCOMPARE(::dividererrormessage(8, showwildcardtip), QStringLiteral("Divider (*) cannot be used in this way"));
        // Other errors in between must not move the count.
        ::dividererrormessage(2, showwildcardtip);
    }
    // Five star errors bring the tip at the second and fourth. If the bar error in each round
    // counted too, the count would move by two per round and the tip would come in all five.
    QCOMPARE(shownat, QList<int>({2, 4}));
}

void TestQuerySyntax::wildcardTipText()
{
    QCOMPARE(wildcardtipcaption(), QStringLiteral("Tip: Use of the * symbol on this tab"));
    // The breaks are LF followed by CR, twice, which is the reverse of the usual CR LF. The
    // comparison is exact, so swapping them fails.
    QCOMPARE(wildcardtiptext(),
             QStringLiteral("On this search tab, * represents one or more complete words and must be surrounded by "
                            "spaces.") +
                 QChar(10) + QChar(13) + QChar(10) + QChar(13) +
                 QStringLiteral("If you want to use * as a wildcard to represent zero or more letters, you need to "
                                "use the search boxes on the Multiple Search Tabs."));
}

// The mode is 0 for no token or a single one, 1 for plain words, 2 after a bar, 3 after an
// underscore and 4 after a star.
void TestQuerySyntax::splitquerywords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<int>("dividermode");

    using L = QStringList;
    QTest::addRow("empty") << "" << false << L{} << 0;
    QTest::addRow("blanks only") << "    " << false << L{} << 0;
    QTest::addRow("one word, trimmed") << "  house  " << true << L{QStringLiteral("house")} << 0;
    QTest::addRow("control characters trimmed") << "\thouse\r\n" << true << L{QStringLiteral("house")} << 0;
    QTest::addRow("plain words") << "the big house" << true
                                 << L{QStringLiteral("the"), QStringLiteral("big"), QStringLiteral("house")} << 1;
    QTest::addRow("alternatives") << "big | large" << true << L{QStringLiteral("big"), QStringLiteral("large")} << 2;
    // Hyphens, brackets, quotes and commas split words and are kept as tokens, so this one word
    // becomes three tokens and has mode 1.
    QTest::addRow("hyphen is a token") << "well-known" << true
                                       << L{QStringLiteral("well"), QStringLiteral("-"), QStringLiteral("known")} << 1;
    QTest::addRow("brackets are tokens") << "(house)" << true
                                         << L{QStringLiteral("("), QStringLiteral("house"), QStringLiteral(")")} << 1;
    QTest::addRow("quotes are tokens") << "\"big house\"" << true
                                       << L{QStringLiteral("\""), QStringLiteral("big"), QStringLiteral("house"),
                                            QStringLiteral("\"")}
                                       << 1;
    QTest::addRow("dots dropped") << "a .. b" << true << L{QStringLiteral("a"), QStringLiteral("b")} << 1;
    // The underscore first sets 3, then the star replaces it with 4.
    QTest::addRow("last divider wins") << "a _ b * c" << true
                                       << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << 4;
    // No word follows the star, so it does not replace the bar's mode 2.
    QTest::addRow("trailing divider ignored")
        << "big | large *" << true << L{QStringLiteral("big"), QStringLiteral("large")} << 2;
    // A divider alone succeeds with no tokens, whereas empty or blank text fails.
    QTest::addRow("divider alone") << "|" << true << L{} << 0;
    QTest::addRow("words case-folded") << "NATO London iPhone" << true
                                       << L{QStringLiteral("nato"), QStringLiteral("london"), QStringLiteral("iPhone")}
                                       << 1;
    QTest::addRow("five plain words") << "a b c d e" << true
                                      << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("d"), QStringLiteral("e")}
                                      << 1;
    // Plain words are limited to five. The sixth makes the call fail, but the first five are still
    // handed back.
    QTest::addRow("six plain words") << "a b c d e f" << false
                                     << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d"), QStringLiteral("e")}
                                     << 1;
    QTest::addRow("separator as fifth token")
        << "a b c d ," << true
        << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral(",")}
        << 1;
    // A separator in sixth place also fails, yet it is stored, so six tokens come back where a
    // sixth word would have been dropped.
    QTest::addRow("separator as sixth token")
        << "a b c d e," << false << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e"), QStringLiteral(",")}
        << 1;
    // An underscore raises the limit from five tokens to eight, and the ninth word in the next row
    // is refused.
    QTest::addRow("cluster of eight") << "a _ b c d e f g h" << true
                                      << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                           QStringLiteral("g"), QStringLiteral("h")}
                                      << 3;
    QTest::addRow("cluster of nine") << "a _ b c d e f g h i" << false
                                     << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                                          QStringLiteral("g"), QStringLiteral("h")}
                                     << 3;
    // The text is read from left to right, so an underscore after the fifth word comes too late: f
    // is refused and the mode stays 1.
    QTest::addRow("limit reached before cluster")
        << "a b c d e _ f" << false
        << L{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}
        << 1;
}

void TestQuerySyntax::splitquerywords()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, tokens);
    QFETCH(int, dividermode);

    // Both outputs start with wrong values, so a row passes only if the function sets them,
    // including the rows where it fails and must leave an empty text and mode 0.
    QString words = QStringLiteral("stale");
    int mode = -1;
    QCOMPARE(::splitquerywords(text, words, mode), ok);
    // Tokens are joined by CR LF with none after the last.
    QCOMPARE(words, tokens.join(QStringLiteral("\r\n")));
    QCOMPARE(mode, dividermode);
}

void TestQuerySyntax::normalisewordcase_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("one capital") << "A"
                                 << "a";
    QTest::addRow("all capitals") << "NATO"
                                  << "nato";
    QTest::addRow("capitalised") << "London"
                                 << "london";
    // What follows the first letter decides: "BC" is all capitals, so the whole word is folded.
    QTest::addRow("lower then capitals") << "aBC"
                                         << "abc";
    // "Phone" mixes capitals and small letters, so the word is taken as deliberate spelling and
    // left alone.
    QTest::addRow("mixed after first, lower first") << "iPhone"
                                                    << "iPhone";
    QTest::addRow("mixed after first, capital first") << "McDonald"
                                                      << "McDonald";
    // Only A to Z are folded. "COLE" becomes "cole" while the accented first letter keeps its
    // capital.
    QTest::addRow("accented capital kept") << QStringLiteral("ÉCOLE") << QStringLiteral("École");
    QTest::addRow("non-ASCII capitals kept") << QStringLiteral("ÄÖÜ") << QStringLiteral("ÄÖÜ");
    QTest::addRow("single non-ASCII capital kept") << QStringLiteral("Ä") << QStringLiteral("Ä");
    QTest::addRow("digits and capitals") << "B52"
                                         << "b52";
}

void TestQuerySyntax::normalisewordcase()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(::normalisewordcase(word), expected);
}

// Creates no application object, which is enough for functions that work on text alone.
QTEST_APPLESS_MAIN(TestQuerySyntax)
#include "tst_querysyntax.moc"
