// The widget-free rules behind the suggestions, the other-corpora answers, word families and
// the string breakdown.

#include "othercorpora.h"
#include "sentencebreakdown.h"
#include "suggestiontext.h"

#include <QTest>

using namespace kv::search;

namespace {

// Lets the expected lists be written as plain literals. fromUtf8 reads the bytes as UTF-8, so a
// non-ASCII item compares equal to the same text decoded elsewhere.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *i : items)
        list << QString::fromUtf8(i);
    return list;
}

} // namespace

class TestSuggestionText : public QObject {
    Q_OBJECT

private slots:
    void wordAtCursor_data();
    void wordAtCursor();
    void tooLong_data();
    void tooLong();
    void captions();
    void lookupKey();
    void corpusCounts();
    void familyMerge_data();
    void familyMerge();
    void breakdownItems_data();
    void breakdownItems();
    void breakdownLimit();
    void candidates();
};

void TestSuggestionText::wordAtCursor_data()
{
    // p is an index into the QString, thus in UTF-16 units, while inword counts characters from
    // the start of the word. In "the cat sat" the c is at index 4, so p = 5 gives 1 and p = 7
    // gives 3.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("p");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("inword");
    QTest::addRow("inside a word") << "the cat sat" << 5 << "cat" << 1;
    QTest::addRow("end of a word") << "the cat sat" << 7 << "cat" << 3;
    QTest::addRow("just after a blank") << "the cat sat" << 8 << "" << 0;
    // Position 0 takes the word ahead of it, unlike position 8 in the row above, where a blank
    // stands before the cursor and "sat" is not picked up.
    QTest::addRow("cursor at the start") << "the cat" << 0 << "the" << 0;
    QTest::addRow("end of the text") << "jur" << 3 << "jur" << 3;
    QTest::addRow("a lone star") << "of * sat" << 4 << "*" << 1;
    // The four bytes after the blank are one character that QString stores as two units. The text
    // is therefore 5 units long and p = 5 is its end, but the part before the cursor is two
    // characters, so inword is 2 and not 3.
    QTest::addRow("character outside the BMP counts once")
        << QString::fromUtf8("a \xF0\x9D\x90\x80x") << 5 << QString::fromUtf8("\xF0\x9D\x90\x80x") << 2;
}

void TestSuggestionText::wordAtCursor()
{
    QFETCH(QString, text);
    QFETCH(int, p);
    const WordAtCursor w = wordatcursor(text, p);
    QTEST(w.word, "word");
    QTEST(w.positioninword, "inword");
}

void TestSuggestionText::tooLong_data()
{
    // The rows fit one sum: blanks less the dividers, with five or more being too long. "a * b | c
    // d e f" has 7 blanks and 2 dividers, 5 in all, so it is too long; "a b c d e f_g_h_i" has 5
    // blanks and 3 underscores, 2 in all, so it is not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toolong");
    QTest::addRow("six plain words") << "a b c d e f" << true;
    QTest::addRow("stars and bars, still five blanks more") << "a * b | c d e f" << true;
    QTest::addRow("five plain words") << "a b c d e" << false;
    QTest::addRow("nine words, 5 blanks and 3 underscores") << "a b c d e f_g_h_i" << false;
    QTest::addRow("stars and bars count against blanks") << "a * b | c d e" << false;
}

void TestSuggestionText::tooLong()
{
    QFETCH(QString, text);
    QTEST(toolongforsuggestions(text), "toolong");
}

void TestSuggestionText::captions()
{
    QCOMPARE(nofrequencycaption(QStringLiteral("of course ()")), QStringLiteral("of course (>0)"));
    QCOMPARE(nofrequencycaption(QStringLiteral("of course (3)")), QStringLiteral("of course (3)"));
    QCOMPARE(stripfrequencysuffix(QStringLiteral("in spite of (23)")), QStringLiteral("in spite of"));
    // A text that consists of nothing but a frequency keeps it, since stripping would leave no
    // words at all.
    QCOMPARE(stripfrequencysuffix(QStringLiteral("(23)")), QStringLiteral("(23)"));
}

void TestSuggestionText::lookupKey()
{
    // No separator between the cursor and the corpus.
    QCOMPARE(wordlookupkey(QStringLiteral("L:"), 3, QStringLiteral("brown"), QStringLiteral("jur"), 3,
                           QStringLiteral("jur")),
             QStringLiteral("L:3brown:jur:3:jur"));
}

void TestSuggestionText::corpusCounts()
{
    // Lines may end in \r\n or a bare \n. Dropped are the empty line, the one without a name, the
    // one without "=", the fraction 2.5, the x and the value "12=1" with its second "=". A count
    // of 0 is valid, and blanks around the 7 do no harm.
    const QList<CorpusCount> c =
        parsecorpuscounts(QStringLiteral("a=3\r\n\r\n=4\r\nnoequals\r\nb=2.5\r\nc=x\r\nd=0\ne=12=1\r\nf= 7 "));
    QCOMPARE(c.size(), 3);
    // The survivors keep the order of the input, which the checks by index rely on.
    QCOMPARE(c[0].schema, QStringLiteral("a"));
    QCOMPARE(c[0].count, 3);
    QCOMPARE(c[1].schema, QStringLiteral("d"));
    QCOMPARE(c[1].count, 0);
    QCOMPARE(c[2].schema, QStringLiteral("f"));
    QCOMPARE(c[2].count, 7);
}

void TestSuggestionText::familyMerge_data()
{
    // words holds the words already there, one per line; answer holds the family members, parted
    // by blanks. The merged text starts with the former in their own spelling and adds what is new
    // in order of first appearance, so "Run" and the second "Runs" vanish.
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("merged");
    QTest::addRow("members once, whatever their case") << "run\r\nwalk"
                                                       << "Run runs running walked WALK walks ran Runs"
                                                       << "run walk runs running walked walks ran";
    QTest::addRow("nothing new") << "run"
                                 << "RUN"
                                 << "run";
    QTest::addRow("mixed case folds too") << "walk"
                                          << "WaLk walked"
                                          << "walk walked";
    QTest::addRow("letters beyond A to Z") << QStringLiteral("\u00FCber") << QStringLiteral("\u00DCber \u00FCberall")
                                           << QStringLiteral("\u00FCber \u00FCberall");
    // A capital sigma lower-cased by itself becomes the ordinary small sigma, not the final one
    // that ends the first word. Comparing lower-cased texts would thus list the word twice;
    // Unicode case folding brings all three forms together.
    QTest::addRow("final sigma") << QStringLiteral("\u03BB\u03CC\u03B3\u03BF\u03C2")
                                 << QStringLiteral("\u039B\u038C\u0393\u039F\u03A3 \u03BB\u03CC\u03B3\u03BF\u03C5")
                                 << QStringLiteral("\u03BB\u03CC\u03B3\u03BF\u03C2 \u03BB\u03CC\u03B3\u03BF\u03C5");
}

void TestSuggestionText::familyMerge()
{
    QFETCH(QString, words);
    QFETCH(QString, answer);
    QTEST(mergefamilywords(words, answer), "merged");
}

void TestSuggestionText::breakdownItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::addRow("question mark dropped") << "Is it?" << L({"is", "it"});
    QTest::addRow("comma is an item") << "x, y" << L({"x", ",", "y"});
    QTest::addRow("sentence") << "Is it? The jury, said he." << L({"is", "it", "the", "jury", ",", "said", "he"});
    // One closing dot goes, as after "he" in the row above. Of the closing ".." one dot is
    // therefore left and becomes an item, while the ".." between a and b disappears whole.
    QTest::addRow("two dots inside dropped, at the end shortened") << "a .. b .." << L({"a", "b", "."});
    QTest::addRow("every separator") << "a(b)\"c\"-d;e/f"
                                     << L({"a", "(", "b", ")", "\"", "c", "\"", "-", "d", ";", "e", "/", "f"});
    // The T between the two accented capitals becomes t and the capitals stay. The term check
    // folds its tokens the same way, as the ÉCOLE row of its tests shows.
    QTest::addRow("only A to Z folded") << QString::fromUtf8("\xC3\x89T\xC3\x89")
                                        << QStringList{QString::fromUtf8("\xC3\x89t\xC3\x89")};
}

void TestSuggestionText::breakdownItems()
{
    // With -1 as the limit nothing is cut off: the longest row comes back with all 13 items.
    QFETCH(QString, text);
    QTEST(splitbreakdownitems(text, -1), "items");
}

void TestSuggestionText::breakdownLimit()
{
    QStringList words;
    for (int i = 0; i < 250; ++i)
        words << QStringLiteral("w%1").arg(i);
    // 250 words overrun the limit, so the tail is dropped without an error: w0 to w198 remain, 199
    // items.
    const QStringList items = splitbreakdownitems(words.join(u' '), kBreakdownItemLimit);
    QCOMPARE(items.size(), 199);
    QCOMPARE(items.last(), QStringLiteral("w198"));
    // A separator item counts towards the limit too.
    QCOMPARE(splitbreakdownitems(QStringLiteral("a, b"), 2), L({"a", ","}));
}

void TestSuggestionText::candidates()
{
    const QList<BreakdownCandidate> all = breakdowncandidates(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
    QStringList texts;
    for (const BreakdownCandidate &c : all)
        texts << QStringLiteral("%1|%2").arg(c.order).arg(c.text);
    // Each candidate starts with the first word, and ".." stands where one or more words were
    // skipped. The order value is no unique key: "a b .. d" and "a b .. e" share 7, so 15
    // candidates carry the orders 1 to 14.
    QCOMPARE(texts,
             L({"1|a", "2|a b", "3|a .. c", "4|a .. d", "5|a .. e", "6|a b c", "7|a b .. d", "7|a b .. e", "8|a .. c d",
                "9|a .. d e", "10|a b c d", "11|a b c .. e", "12|a .. c d e", "13|a b .. d e", "14|a b c d e"}));
    QVERIFY(!all.first().ismwu);
    QVERIFY(all.at(1).ismwu);
    // A null string marks a slot without a word. With the first slot alone filled, "a" is the one
    // candidate; with three filled there are four: a, a b, a .. c and a b c.
    const QList<BreakdownCandidate> last = breakdowncandidates({QStringLiteral("a"), {}, {}, {}, {}});
    QCOMPARE(last.size(), 1);
    // Words 2 and 3 only: the combinations that need word 4 or 5 are left out.
    QCOMPARE(breakdowncandidates({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), {}, {}}).size(), 4);
}

// No application object is created, so the functions under test have to work without one.
QTEST_APPLESS_MAIN(TestSuggestionText)
#include "tst_suggestiontext.moc"
