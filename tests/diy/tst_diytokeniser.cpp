/*
 * Texts are run through the tokeniser, and what it stages and returns is compared with expected
 * rows written as strings. Each call puts word instances and pairs into a staging object, returns
 * the sentences and counts, and moves on two counters owned by the caller, so that a second text
 * continues the numbering of the first. The tests cover single texts, two texts in a row and a
 * text stopped halfway. The source of word ids and the parsing of the settings lists are also
 * tested on their own.
 */
#include "diytokeniser.h"
#include "tokenisercases.h"

#include <QtTest/QtTest>

#include <algorithm>

using namespace kv::diy;
using diycases::applyoptions;
using diycases::countstext;
using diycases::pairsof;

namespace {

// What one tokeniser run needs, new for each test case. The counters start at 100 and 1000 instead
// of 0, so numbering that ignored them would show: the first sentence must be 101. The fixed seed
// makes the ids repeatable.
struct Run {
    DIYStaging staging;
    WordIdSource ids{42};
    DIYTextResult result;
    std::int32_t base = 100;
    std::int64_t corpus = 1000;
};

} // namespace

class TestDiyTokeniser : public QObject {
    Q_OBJECT

private slots:
    void tokenise_data();
    void tokenise();
    void pairs_data();
    void pairs();
    void sttr_data();
    void sttr();
    void settingsSeenPerText();
    void progressStopsText();
    void wordIdsUnique();
    void wordIdsExcluded();
    void settingsLists();
};

// The shared case table has to supply the five columns that tokenise() fetches: text, options,
// sentences, tokens and counts.
void TestDiyTokeniser::tokenise_data()
{
    diycases::addtokenisercases();
}

// Checks the numbering rules row by row in the loops, and collects the remaining fields as strings
// to compare with the case as whole lists, so a failure shows the row that differs.
void TestDiyTokeniser::tokenise()
{
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(QStringList, sentences);
    QFETCH(QStringList, tokens);
    QFETCH(QString, counts);

    auto settings = DIYTokeniserSettings::defaults();
    applyoptions(settings, options);
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);
    run.result = tokeniser.tokenisediytext(text, 7, run.base, run.corpus);

    QStringList actualsentences;
    for (std::size_t i = 0; i < run.result.sentences.size(); ++i) {
        const DIYSentenceRow &row = run.result.sentences[i];
        QCOMPARE(row.idcorpustexts, 7);
        QCOMPARE(row.sentenceno, 100 + int(i) + 1);
        actualsentences << QStringLiteral("%1 %2 %3").arg(row.paragraphno).arg(row.paragraphfeature).arg(row.cb_string);
    }
    QCOMPARE(actualsentences, sentences);

    QStringList actualtokens;
    std::int32_t wordnumber = 0, previoussentence = 0;
    std::vector<std::int32_t> wordids;
    for (std::size_t i = 0; i < run.staging.instances.size(); ++i) {
        const StagedInstance &t = run.staging.instances[i];
        QCOMPARE(t.textid, 7);
        QCOMPARE(t.word_number_in_text, int(i) + 1);
        // Recomputes the position within the sentence: it restarts at 1 when the sentence id
        // changes. Sentence ids 101, 101, 102 give 1, 2, 1. The starting value 0 matches no
        // sentence, as ids begin at 101.
        wordnumber = t.sentenceid == previoussentence ? wordnumber + 1 : 1;
        previoussentence = t.sentenceid;
        QCOMPARE(t.word_number, wordnumber);
        wordids.push_back(t.wordid);
        actualtokens << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(run.staging.forms.form(t.form))
                            .arg(t.lex_class)
                            .arg(t.sentenceid - 100)
                            .arg(t.word_start)
                            .arg(t.word_end)
                            .arg(t.kwic_start)
                            .arg(t.kwic_end);
    }
    QCOMPARE(actualtokens, tokens);
    // Sorting brings equal ids together, so adjacent_find reports any repeat. Only the copied ids
    // are sorted; the staged rows keep their order.
    std::sort(wordids.begin(), wordids.end());
    QVERIFY(std::adjacent_find(wordids.begin(), wordids.end()) == wordids.end());

    QStringList actualpairs;
    for (const StagedPair &p : run.staging.pairs) {
        actualpairs << QStringLiteral("%1 %2 %3")
                           .arg(run.staging.forms.form(p.form1), run.staging.forms.form(p.form2))
                           .arg(p.col_position);
    }
    // Sorted so that the order of staging does not matter. The expected pairs are derived from the
    // expected tokens, so the case table need not list them.
    actualpairs.sort();
    QCOMPARE(actualpairs, pairsof(tokens));

    QCOMPARE(countstext(run.result.counts), counts);
    QCOMPARE(run.result.counts.textid, 7);
    QCOMPARE(run.result.counts.SBlockSize, 400);
    // The counters must advance by exactly what the text produced: three sentences and ten tokens
    // would leave 103 and 1010.
    QCOMPARE(run.base, 100 + int(sentences.size()));
    QCOMPARE(run.corpus, std::int64_t(1000 + tokens.size()));
    QVERIFY(!run.result.stopped);
}

// The number is where the second form stands as seen from the first: 4 is directly to the left and
// 1 four words to the left, 5 directly to the right and 8 four words to the right. In "e d c b a",
// e is three words left of b, which gives "b e 2". In the last row a and f are five apart and make
// no pair.
void TestDiyTokeniser::pairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");

    // The last a has the other a directly to its left (4) and b two to its left (3); the first a
    // has b directly to its left (4).
    QTest::addRow("form paired with itself")
        << "b a a" << QStringList{QStringLiteral("a a 4"), QStringLiteral("a b 3"), QStringLiteral("a b 4")};
    QTest::addRow("no pair across a sentence end") << "b. A" << QStringList{QStringLiteral(". b 4")};
    QTest::addRow("only four back") << "e d c b a" << QStringList{QStringLiteral("a b 4"), QStringLiteral("a c 3"),
                                                                  QStringLiteral("a d 2"), QStringLiteral("a e 1"),
                                                                  QStringLiteral("b c 4"), QStringLiteral("b d 3"),
                                                                  QStringLiteral("b e 2"), QStringLiteral("c d 4"),
                                                                  QStringLiteral("c e 3"), QStringLiteral("d e 4")};
    QTest::addRow("second form to the right")
        << "a b c d e f" << QStringList{QStringLiteral("a b 5"), QStringLiteral("a c 6"), QStringLiteral("a d 7"),
                                        QStringLiteral("a e 8"), QStringLiteral("b c 5"), QStringLiteral("b d 6"),
                                        QStringLiteral("b e 7"), QStringLiteral("b f 8"), QStringLiteral("c d 5"),
                                        QStringLiteral("c e 6"), QStringLiteral("c f 7"), QStringLiteral("d e 5"),
                                        QStringLiteral("d f 6"), QStringLiteral("e f 5")};
}

// Pairs are compared as sorted strings, so each expected list in the data must be in string order.
void TestDiyTokeniser::pairs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);

    const auto settings = DIYTokeniserSettings::defaults();
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);
    tokeniser.tokenisediytext(text, 1, run.base, run.corpus);
    QStringList actual;
    for (const StagedPair &p : run.staging.pairs)
        actual << QStringLiteral("%1 %2 %3")
                      .arg(run.staging.forms.form(p.form1), run.staging.forms.form(p.form2))
                      .arg(p.col_position);
    actual.sort();
    QCOMPARE(actual, pairs);
}

void TestDiyTokeniser::sttr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("types");

    // Each half is one block of 400 tokens, 200 times two words and 100 times four, and the halves
    // share no word.
    const QString firsthalf = QString(QStringLiteral("a b ")).repeated(200);
    const QString secondhalf = QString(QStringLiteral("c d e f ")).repeated(100);
    QTest::addRow("399 tokens") << QString(QStringLiteral("x ")).repeated(399) << 0 << 0 << 1;
    QTest::addRow("400 tokens") << QString(QStringLiteral("x ")).repeated(400) << 1 << 1 << 1;
    // Cutting the final "f " leaves 399 tokens in the second half. That block is incomplete and
    // adds nothing to the total, but its words still count as types: 2 + 4 = 6.
    QTest::addRow("799 tokens") << firsthalf + secondhalf.left(secondhalf.size() - 2) << 1 << 2 << 6;
    // The total adds up the types of each full block, counted afresh: 2 + 4 = 6. Carrying the
    // first block's words into the second would give 2 + 6 = 8.
    QTest::addRow("800 tokens") << firsthalf + secondhalf << 2 << 6 << 6;
}

void TestDiyTokeniser::sttr()
{
    QFETCH(QString, text);
    QFETCH(int, blocks);
    QFETCH(int, total);
    QFETCH(int, types);

    const auto settings = DIYTokeniserSettings::defaults();
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);
    const DIYTextResult result = tokeniser.tokenisediytext(text, 1, run.base, run.corpus);
    QCOMPARE(result.counts.STTRblocks, blocks);
    QCOMPARE(result.counts.STTRTotal, total);
    QCOMPARE(result.counts.typecount, types);
}

// One tokeniser is used for two texts, with the settings changed in between through the caller's
// own object. The second call must follow the change without a new tokeniser being made.
void TestDiyTokeniser::settingsSeenPerText()
{
    auto settings = DIYTokeniserSettings::defaults();
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);

    const QString text = QStringLiteral("x&amp;y<b>z. Next.");
    const DIYTextResult first = tokeniser.tokenisediytext(text, 1, run.base, run.corpus);
    settings.skipTags = true;
    settings.processEntities = true;
    const DIYTextResult second = tokeniser.tokenisediytext(text, 2, run.base, run.corpus);

    QCOMPARE(first.sentences.size(), std::size_t(2));
    // With both options off, the entity stays as written and the b of the tag remains as text.
    // With both on, the entity becomes & and the tag disappears with its b.
    QCOMPARE(first.sentences[0].cb_string, QStringLiteral("x&amp;ybz."));
    QCOMPARE(first.sentences[1].sentenceno, 102);
    QCOMPARE(first.counts.subtotal, 8);
    QCOMPARE(second.sentences.size(), std::size_t(2));
    QCOMPARE(second.sentences[0].cb_string, QStringLiteral("x&yz."));
    QCOMPARE(second.sentences[0].sentenceno, 103);
    QCOMPARE(second.sentences[1].sentenceno, 104);
    QCOMPARE(second.counts.subtotal, 5);
    // Two sentences from each text take the base from 100 to 104, and 8 + 5 tokens take the corpus
    // count from 1000 to 1013.
    QCOMPARE(run.base, 104);
    QCOMPARE(run.corpus, std::int64_t(1013));
    QCOMPARE(run.staging.instances.back().textid, 2);
    QCOMPARE(run.staging.instances.back().sentenceid, 104);
    // Unlike the sentence number, the word number in the text starts again with each text, so the
    // last of 5 tokens is number 5.
    QCOMPARE(run.staging.instances.back().word_number_in_text, 5);
}

void TestDiyTokeniser::progressStopsText()
{
    const auto settings = DIYTokeniserSettings::defaults();
    // 12,500 words of two characters each make 25,000 characters.
    const QString text = QString(QStringLiteral("a ")).repeated(12500);
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);

    QList<qsizetype> calls;
    const DIYTextResult whole =
        tokeniser.tokenisediytext(text, 1, run.base, run.corpus, [&](qsizetype at, qsizetype length) {
            calls << at << length;
            return true;
        });
    // Position and length are stored in turn: calls come at 10,000 and 20,000 of 25,000, with none
    // at the end of the text.
    QCOMPARE(calls, (QList<qsizetype>{10000, 25000, 20000, 25000}));
    QVERIFY(!whole.stopped);
    QCOMPARE(whole.counts.subtotal, 12500);

    // Stopped at character 10,000: the 5,000 words before it are kept and the text is closed.
    const DIYTextResult part =
        tokeniser.tokenisediytext(text, 2, run.base, run.corpus, [](qsizetype, qsizetype) { return false; });
    QVERIFY(part.stopped);
    QCOMPARE(part.counts.subtotal, 5000);
    QCOMPARE(part.sentences.size(), std::size_t(1));
    QCOMPARE(int(part.sentences[0].paragraphfeature), 60);
    // 5,000 one-letter words and the 4,999 spaces between them, without a trailing space.
    QCOMPARE(part.sentences[0].cb_string.size(), 9999);
}

// Draws a million ids and checks that they are unique, in range and not simply ascending.
void TestDiyTokeniser::wordIdsUnique()
{
    WordIdSource ids(1);
    std::vector<std::int32_t> drawn(1000000);
    for (auto &id : drawn)
        id = ids.next();
    QVERIFY(!std::is_sorted(drawn.begin(), drawn.end()));
    std::sort(drawn.begin(), drawn.end());
    QVERIFY(drawn.front() >= 0);
    // One less than the largest 32-bit signed value, so that largest value is never drawn here.
    QVERIFY(drawn.back() <= 2147483646);
    QVERIFY(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end());
    // Spread over the whole range, not bunched at one end.
    QVERIFY(drawn.front() < 100000);
    QVERIFY(drawn.back() > 2147483646 - 100000);

    // The seed chooses the order.
    WordIdSource one(1), two(2);
    std::vector<std::int32_t> first(10), second(10);
    for (int i = 0; i < 10; ++i) {
        first[i] = one.next();
        second[i] = two.next();
    }
    QVERIFY(first != second);
}

void TestDiyTokeniser::wordIdsExcluded()
{
    // The same seed gives the same sequence, so this copy tells in advance what the source under
    // test would draw.
    WordIdSource reference(9);
    std::vector<std::int32_t> sequence(1000);
    for (auto &id : sequence)
        id = reference.next();

    // A second import with the same stream skips every value the corpus already holds.
    WordIdSource ids(9);
    // Even places are excluded before odd ones, so the exclusions do not arrive in drawing order.
    for (int i = 0; i < 500; i += 2)
        ids.exclude(sequence[i]);
    for (int i = 1; i < 500; i += 2)
        ids.exclude(sequence[i]);
    // Excluding a value twice must make no difference: the draws below still start at place 500
    // and follow the sequence.
    ids.exclude(sequence[3]);
    for (int i = 500; i < 1000; ++i)
        QCOMPARE(ids.next(), sequence[i]);
}

void TestDiyTokeniser::settingsLists()
{
    const QStringList keep = DIYTokeniserSettings::defaultKeepPunctuation();
    const QStringList tags = DIYTokeniserSettings::defaultSentenceBreakTags();
    QCOMPARE(keep.size(), 22);
    QCOMPARE(tags.size(), 21);
    // Getting the full size back from the set shows that the list has no repeated or blank
    // entries. The two lists are joined with different line endings, so both kinds are read.
    QCOMPARE(DIYTokeniserSettings::setFromLines(keep.join(u'\n')).size(), 22);
    QCOMPARE(DIYTokeniserSettings::setFromLines(tags.join(QStringLiteral("\r\n"))).size(), 21);
    // The trailing space belongs to the entry.
    QVERIFY(tags.contains(QStringLiteral("<head ")));
    QVERIFY(keep.contains(QStringLiteral("Ibid.")));

    const DIYTokeniserSettings defaults;
    QVERIFY(!defaults.skipTags);
    QVERIFY(!defaults.processEntities);
    QCOMPARE(defaults.paragraphMode, 27);
    QVERIFY(defaults.singleLineSpace);

    // Three entries come out of this: the second "Mr." merges with the first, the blank line is
    // dropped, the final carriage return is stripped, and "mr." stays separate because case
    // counts.
    QCOMPARE(DIYTokeniserSettings::setFromLines(QStringLiteral("Mr.\r\nDr.\nMr.\r\n\r\nmr.\r")),
             (QSet<QString>{QStringLiteral("Mr."), QStringLiteral("Dr."), QStringLiteral("mr.")}));
}

// Runs without an application object, so nothing tested here may need one or its event loop.
QTEST_APPLESS_MAIN(TestDiyTokeniser)
#include "tst_diytokeniser.moc"
