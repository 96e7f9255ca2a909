// Finding text inside lines: the word matcher with wildcards, the dialog's check of a text, and
// a search over a line's fields with several terms.

#include "findinside.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

namespace lc = kv::concordance;

// Table-driven checks of the find-inside functions, from the matching of one pattern up to a
// search with several terms. Qt runs each slot once for every row its _data partner adds, and the
// slot fetches the columns by name, so a column's name and type must agree in both. The
// wildcardOnly slot also joins the layers: a text refused as too wide is run through the real
// search to show that it would match an unrelated line. The slots share no state and don't depend
// on each other's order.
class TestFindInside : public QObject {
    Q_OBJECT

private slots:
    void wordMatch_data();
    void wordMatch();
    void findText_data();
    void findText();
    void wildcardOnly_data();
    void wildcardOnly();
    void lineMatch_data();
    void lineMatch();
    void searchedText();
};

void TestFindInside::wordMatch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("match");
    // Pattern and text go through fromUtf8, so the row with umlauts reaches the matcher intact.
    // The values are streamed in the order of the addColumn calls.
    auto row = [](const char *name, const char *pattern, const char *text, bool wildcards, bool match) {
        QTest::newRow(name) << QString::fromUtf8(pattern) << QString::fromUtf8(text) << wildcards << match;
    };
    row("substring across words", "of the", "most of the time", true, true);
    // The ends of the text count as blanks: "of course" has nothing before "of", yet " of " is
    // found. In "often" the blank after "of" has no counterpart, so the next row fails.
    row("blanks match at either end", " of ", "of course", true, true);
    row("blanks keep words apart", " of ", "often", true, false);
    row("no star: plain substring", "well-known", "a well-known face", true, true);
    // Empty text fails even against an empty pattern, while an empty pattern matches text that
    // isn't empty.
    row("empty text", "", "", true, false);
    row("empty pattern", "", "anything", true, true);
    row("star off: literal star", "ab*", "ab* here", false, true);
    row("star off: no glob", "ab*", "abc", false, false);
    row("prefix", "ab*", "the abc", true, true);
    row("prefix anchored", "ab*", "cab", true, false);
    // The literal part occurs twice in the word here and in "including" below. The occurrence at
    // the word's start has to count, even though another follows.
    row("prefix repeated", "ab*", "abab", true, true);
    row("prefix inside a longer word", "in*", "including", true, true);
    row("suffix", "*ing", "he was singing", true, true);
    row("suffix anchored", "*ing", "ingot", true, false);
    row("star alone", "*", "x", true, true);
    // A lone star still needs a word to stand for, and blanks hold none.
    row("star alone, blank text", "*", "   ", true, false);
    row("middle", "w*d", "a wild wind", true, true);
    row("middle anchored at both ends", "w*d", "windy", true, false);
    row("two stars", "*in*", "the wind", true, true);
    // With a star in the pattern, punctuation is ignored on both sides: "well-*" in the next row
    // acts as "well*".
    row("punctuation left out of text", "well*", "a well-known face", true, true);
    row("punctuation left out of pattern", "well-*", "a well-known face", true, true);
    row("punctuation at the word's end", "*ing", "singing, dancing", true, true);
    // The matcher compares letters exactly, so any lowering must be done before the call.
    row("case is the caller's", "Ab*", "abc", true, false);
    row("non-ASCII letters", "Üb*", "über", true, false);
}

void TestFindInside::wordMatch()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, wildcards);
    QFETCH(bool, match);
    QCOMPARE(lc::wildcardwordmatch(pattern, text, wildcards), match);
}

void TestFindInside::findText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<bool>("accepted");
    // A blank and a star may not meet in one term while wildcards are on. Splitting decides what a
    // term is: "big d*;cat" fails on its first term, "big;d*" has no blank in either.
    QTest::newRow("blank and star, no separator") << u"big d*"_s << true << false << false;
    QTest::newRow("blank and star in one term") << u"big d*;cat"_s << true << true << false;
    QTest::newRow("blank and star in different terms") << u"big;d*"_s << true << true << true;
    QTest::newRow("blank and star in one term, empty terms too") << u";;big d*"_s << true << true << false;
    QTest::newRow("no wildcards") << u"big d*"_s << false << false << true;
    QTest::newRow("no star") << u"big dog"_s << true << false << true;
    QTest::newRow("no blank") << u"d*g"_s << true << false << true;
}

void TestFindInside::findText()
{
    QFETCH(QString, text);
    QFETCH(bool, wildcards);
    QFETCH(bool, separate);
    QFETCH(bool, accepted);
    QCOMPARE(lc::findtextaccepted(text, wildcards, separate), accepted);
}

void TestFindInside::wildcardOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<bool>("matchesall"); // refused: only "*" is left once punctuation is stripped
    QTest::newRow("(.*)") << u"(.*)"_s << true << false << true;
    QTest::newRow(".*.*") << u".*.*"_s << true << false << true;
    // One such term is enough for refusal, since the terms are alternatives and "[*]" alone would
    // let lines without "dog" through.
    QTest::newRow("[*] as a term") << u"dog;[*]"_s << true << true << true;
    QTest::newRow("(.*) as the pattern, separator on, no ;") << u"(.*)"_s << true << true << true;
    QTest::newRow("(.*) without wildcards: looked for as it is") << u"(.*)"_s << false << false << false;
    QTest::newRow("star alone: every line with a word, as typed") << u"*"_s << true << false << false;
    QTest::newRow("a letter left") << u"(d.*)"_s << true << false << false;
    // Stripping leaves nothing here, and without a star that isn't counted as matching everything.
    QTest::newRow("punctuation without a star") << u"(..)"_s << true << false << false;
    QTest::newRow("terms with letters") << u"dog;(c*)"_s << true << true << false;
}

void TestFindInside::wildcardOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, wildcards);
    QFETCH(bool, separate);
    QFETCH(bool, matchesall);
    QCOMPARE(lc::findtextmatchesall(text, wildcards, separate), matchesall);
    // What is refused would indeed have matched a line without the text it names.
    if (matchesall)
        QVERIFY(lc::findinsidematch(lc::preparefindinside(text, separate, false), u"cat"_s, wildcards, false));
}

void TestFindInside::lineMatch_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<bool>("casesensitive");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("either term") << u"dog;cat"_s << true << false << u"a black cat"_s << true;
    QTest::newRow("neither term") << u"dog;cat"_s << true << false << u"a black bird"_s << false;
    // An empty term must be dropped, because as a pattern it would match any line with text and "a
    // black bird" would pass.
    QTest::newRow("empty term ignored") << u"dog;;cat"_s << true << false << u"a black bird"_s << false;
    QTest::newRow("leading empty term ignored") << u";dog"_s << true << false << u"a black bird"_s << false;
    // No terms remain after the split, so the result is no match, unlike a single empty pattern
    // given to the matcher.
    QTest::newRow("only separators match nothing") << u";;"_s << true << false << u"a black bird"_s << false;
    QTest::newRow("separator off: one pattern") << u"dog;cat"_s << false << false << u"a dog;cat line"_s << true;
    QTest::newRow("terms with wildcards") << u"bl*;x*"_s << true << false << u"a black bird"_s << true;
    QTest::newRow("lowered A to Z") << u"BLACK"_s << false << false << u"a Black bird"_s << true;
    QTest::newRow("case-sensitive") << u"BLACK"_s << false << true << u"a Black bird"_s << false;
    // Ü stays as it is when lowered, so it differs from ü even in a search that ignores case.
    QTest::newRow("only ASCII lowered") << u"Über"_s << false << false << u"über alles"_s << false;
}

void TestFindInside::lineMatch()
{
    QFETCH(QString, find);
    QFETCH(bool, separate);
    QFETCH(bool, casesensitive);
    QFETCH(QString, text);
    QFETCH(bool, match);
    // The same case flag goes to the preparation and to the match, so that terms and line are
    // treated alike. Wildcards are on for every row.
    const lc::FindInsideSearch s = lc::preparefindinside(find, separate, casesensitive);
    QCOMPARE(lc::findinsidematch(s, text, true, casesensitive), match);
}

void TestFindInside::searchedText()
{
    // Each field holds a different text, so a result taken from the wrong one shows.
    const lc::FindInsideFields f{u"lk"_s, u"rk"_s, u"lf"_s, u"rf"_s, u"cat"_s, u"cite"_s};
    // The entry for a range and side is at range * 3 + side: range 1, side 2 gives entry 5, "lf
    // rf". Side 2 joins both fields with a blank; ranges 2 and 3 ignore the side.
    const QStringList expected = {u"lk"_s,  u"rk"_s,  u"lk rk"_s, u"lf"_s,   u"rf"_s,   u"lf rf"_s,
                                  u"cat"_s, u"cat"_s, u"cat"_s,   u"cite"_s, u"cite"_s, u"cite"_s};
    QStringList got;
    for (int range = 0; range < 4; ++range)
        for (int side = 0; side < 3; ++side)
            got << lc::findinsidetext(f, range, side);
    QCOMPARE(got, expected);
    // The star has to survive the stripping to work as a wildcard; the apostrophe stays too, but
    // the double quote goes.
    QCOMPARE(lc::stripquerypunctuation(QStringLiteral("a,<>.()[]}{/\\=+#%!?:;-\"b*'")), QStringLiteral("ab*'"));
}

// No application object is created, so these slots can't rely on an event loop.
QTEST_APPLESS_MAIN(TestFindInside)
#include "tst_findinside.moc"
