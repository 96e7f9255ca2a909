#include "diytokeniser.h"

#include <QtTest/QtTest>

#include <algorithm>

using namespace kv::diy;

namespace {

DIYTokeniserSettings defaultsettings()
{
    DIYTokeniserSettings settings;
    settings.keepPunctuation =
        DIYTokeniserSettings::setFromLines(DIYTokeniserSettings::defaultKeepPunctuation().join('\n'));
    settings.sentenceBreakTags =
        DIYTokeniserSettings::setFromLines(DIYTokeniserSettings::defaultSentenceBreakTags().join('\n'));
    return settings;
}

void applyoptions(DIYTokeniserSettings &settings, const QString &options)
{
    const QStringList words = options.split(' ', Qt::SkipEmptyParts);
    settings.skipTags = words.contains("tags");
    settings.processEntities = words.contains("entities");
    settings.singleLineSpace = !words.contains("nosingle");
    settings.paragraphMode = words.contains("mode25") ? 25 : words.contains("mode26") ? 26 : 27;
}

QString countstext(const DIYTextCounts &c)
{
    QStringList letters;
    for (int n = 0; n < 14; ++n) {
        if (c.letterwordcount[n] != 0)
            letters << QStringLiteral("%1:%2").arg(n + 1).arg(c.letterwordcount[n]);
    }
    if (c.letterwordcount15ormore != 0)
        letters << QStringLiteral("15+:%1").arg(c.letterwordcount15ormore);
    return QStringLiteral("tok=%1 words=%2 types=%3 num=%4 punct=%5 len=%6 letters=%7 sent=%8 para=%9")
        .arg(c.subtotal)
        .arg(c.subtotalwords)
        .arg(c.typecount)
        .arg(c.numbersindigits)
        .arg(c.otherpunctuation)
        .arg(c.totalwordlengths)
        .arg(letters.join(','))
        .arg(c.sentencecount)
        .arg(c.paragraphcount);
}

// Every token pairs with each of the (at most) four tokens before it in its sentence; the
// position is that of the second form as seen from the first (1..4 left, 5..8 right).
QStringList pairsof(const QStringList &tokens)
{
    QStringList pairs;
    QList<QStringList> sentence;
    QString current;
    for (const QString &token : tokens) {
        const QStringList fields = token.split(' ');
        if (fields[2] != current) {
            sentence.clear();
            current = fields[2];
        }
        const QString form = fields[0];
        for (int d = 1; d <= 4 && d <= sentence.size(); ++d) {
            const QString before = sentence[sentence.size() - d][0];
            if (before < form)
                pairs << QStringLiteral("%1 %2 %3").arg(before, form).arg(4 + d);
            else
                pairs << QStringLiteral("%1 %2 %3").arg(form, before).arg(5 - d);
        }
        sentence << fields;
    }
    pairs.sort();
    return pairs;
}

struct Run {
    DIYStaging staging;
    WordIdSource ids{42};
    DIYTextResult result;
    std::int32_t base = 100;
    std::int64_t corpus = 1000;
};

} // namespace

class tst_diytokeniser : public QObject {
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

void tst_diytokeniser::tokenise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    // "paragraphno paragraphfeature cb_string"
    QTest::addColumn<QStringList>("sentences");
    // "form class sentence word_start word_end kwic_start kwic_end", sentence counted from 1
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("counts");

    QTest::addRow("Yes.") << "Yes."
                          << ""                       //
                          << QStringList{"1 60 Yes."} //
                          << QStringList{"yes 0 1 1 3 0 4", ". 1 1 4 4 0 4"}
                          << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";

    QTest::addRow("abbreviation keeps its stop, sentence still ends")
        << "Mr. Smith went home."
        << "" << QStringList{"1 20 Mr.", "1 44  Smith went home."}
        << QStringList{"mr. 0 1 1 3 0 3", "smith 0 2 2 6 1 17", "went 0 2 8 11 1 17", "home 0 2 13 16 1 17",
                       ". 1 2 17 17 1 17"}
        << "tok=5 words=4 types=5 num=0 punct=1 len=16 letters=3:1,4:2,5:1 sent=2 para=1";

    QTest::addRow("numbers with commas and points")
        << "1,500.25 units; 1,9; 3.9; a,1; end.5"
        << "" << QStringList{"1 60 1,500.25 units; 1,9; 3.9; a,1; end.5"}
        << QStringList{"1,500.25 2 1 1 8 0 20", "units 0 1 10 14 0 24", "; 1 1 15 15 0 25",  "1,9 2 1 17 19 0 29",
                       "; 1 1 20 20 1 30",      "3.9 2 1 22 24 10 34",  "; 1 1 25 25 15 35", "a,1 0 1 27 29 17 36",
                       "; 1 1 30 30 20 36",     "end 0 1 32 34 22 36",  ". 1 1 35 35 25 36", "5 2 1 36 36 27 36"}
        << "tok=12 words=3 types=9 num=4 punct=5 len=11 letters=3:2,5:1 sent=1 para=1";

    QTest::addRow("page references") << "See pp. 12 and p. 4."
                                     << "" << QStringList{"1 60 See pp. 12 and p. 4."}
                                     << QStringList{"see 0 1 1 3 0 14", "pp 0 1 5 6 0 16",    ". 1 1 7 7 0 17",
                                                    "12 2 1 9 10 0 19", "and 0 1 12 14 1 20", "p 0 1 16 16 5 20",
                                                    ". 1 1 17 17 7 20", "4 2 1 19 19 9 20",   ". 1 1 20 20 12 20"}
                                     << "tok=9 words=4 types=7 num=2 punct=3 len=9 letters=1:1,2:1,3:2 sent=1 para=1";

    QTest::addRow("number after a full stop")
        << "He left. 12 came."
        << "" << QStringList{"1 20 He left.", "1 44  12 came."}
        << QStringList{"he 0 1 1 2 0 8", "left 0 1 4 7 0 8", ". 1 1 8 8 0 8",
                       "12 2 2 2 3 1 9", "came 0 2 5 8 1 9", ". 1 2 9 9 1 9"}
        << "tok=6 words=3 types=5 num=1 punct=2 len=10 letters=2:1,4:2 sent=2 para=1";

    QTest::addRow("contractions and quoting apostrophes")
        << u"can't don\u2019t 'hello'"_qs << "" << QStringList{u"1 60 can't don\u2019t 'hello'"_qs}
        << QStringList{"ca 0 1 1 2 0 13",  "n't 0 1 3 5 0 18",     "do 0 1 7 8 0 19", "n't 0 1 9 11 0 19",
                       "' 1 1 13 13 1 19", "hello 0 1 14 18 3 19", "' 1 1 19 19 7 19"}
        << "tok=7 words=5 types=5 num=0 punct=2 len=15 letters=2:2,3:2,5:1 sent=1 para=1";

    QTest::addRow("curly contractions keep their characters")
        << u"John\u2019s it\u2019ll I'm"_qs << "" << QStringList{u"1 60 John\u2019s it\u2019ll I'm"_qs}
        << QStringList{"john 0 1 1 4 0 14",  "'s 0 1 5 6 0 16",  "it 0 1 8 9 0 16",
                       "'ll 0 1 10 12 0 16", "i 0 1 14 14 1 16", "'m 0 1 15 16 5 16"}
        << "tok=6 words=6 types=6 num=0 punct=0 len=14 letters=1:1,2:3,3:1,4:1 sent=1 para=1";

    QTest::addRow("lone apostrophe is a word")
        << "a ' b"
        << "" << QStringList{"1 60 a ' b"} << QStringList{"a 0 1 1 1 0 5", "' 0 1 3 3 0 5", "b 0 1 5 5 0 5"}
        << "tok=3 words=3 types=3 num=0 punct=0 len=3 letters=1:3 sent=1 para=1";

    const QString fifty = QString("abcdefghij").repeated(5);
    QTest::addRow("50 letters: 45, then the rest as a word")
        << fifty << "" << QStringList{"1 60 " + fifty}
        << QStringList{fifty.left(45) + " 0 1 1 45 0 50", "fghij 0 1 46 50 0 50"}
        << "tok=2 words=2 types=2 num=0 punct=0 len=50 letters=5:1,15+:1 sent=1 para=1";

    const QString fortyfour = QString("abcd").repeated(11);
    const QString wide = QString::fromUcs4(U"\U0001D400bc");
    QTest::addRow("cap moves before a surrogate pair")
        << fortyfour + wide << "" << QStringList{"1 60 " + fortyfour + wide}
        << QStringList{fortyfour + " 0 1 1 44 0 48", wide + " 0 1 45 48 0 48"}
        << "tok=2 words=2 types=2 num=0 punct=0 len=48 letters=4:1,15+:1 sent=1 para=1";

    const QString tagged = "Text<b>bold</b> more</p>Next";
    QTest::addRow("tags skipped") << tagged << "tags" << QStringList{"1 20 Textbold more", "1 44 Next"}
                                  << QStringList{"text 0 1 1 4 0 13", "bold 0 1 5 8 0 13", "more 0 1 10 13 0 13",
                                                 "next 0 2 1 4 0 4"}
                                  << "tok=4 words=4 types=4 num=0 punct=0 len=16 letters=4:4 sent=2 para=1";
    QTest::addRow("tags read as text") << tagged << "" << QStringList{"1 60 Textbbold/b more/pNext"}
                                       << QStringList{"text 0 1 1 4 0 11", "b 0 1 5 5 0 16",    "bold 0 1 6 9 0 17",
                                                      "/ 1 1 10 10 0 18",  "b 0 1 11 11 1 22",  "more 0 1 13 16 5 22",
                                                      "/ 1 1 17 17 6 22",  "p 0 1 18 18 10 22", "next 0 1 19 22 11 22"}
                                       << "tok=9 words=7 types=7 num=0 punct=2 len=19 letters=1:3,4:4 sent=1 para=1";

    const QStringList twoparagraphs{"1 20 One.", "2 56  Two."};
    const QStringList twoparagraphtokens{"one 0 1 1 3 0 4", ". 1 1 4 4 0 4", "two 0 2 2 4 1 5", ". 1 2 5 5 1 5"};
    const QString twoparagraphcounts = "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=2";
    QTest::addRow("CR LF CR LF") << "One.\r\n\r\nTwo."
                                 << "" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    QTest::addRow("three blank lines") << "One.\n\n\n\nTwo."
                                       << "mode25" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    QTest::addRow("blank line in mode 26") << "One.\n\nTwo."
                                           << "mode26" << QStringList{"1 20 One.", "1 44  Two."} << twoparagraphtokens
                                           << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=1";
    QTest::addRow("<p> in mode 26") << "One.<p>Two."
                                    << "tags mode26" << QStringList{"1 20 One.", "2 56 Two."}
                                    << QStringList{"one 0 1 1 3 0 4", ". 1 1 4 4 0 4", "two 0 2 1 3 0 4",
                                                   ". 1 2 4 4 0 4"}
                                    << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=2";
    QTest::addRow("<p> in mode 25 breaks the sentence only")
        << "One.<p>Two."
        << "tags mode25" << QStringList{"1 20 One.", "1 44 Two."}
        << QStringList{"one 0 1 1 3 0 4", ". 1 1 4 4 0 4", "two 0 2 1 3 0 4", ". 1 2 4 4 0 4"}
        << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=1";
    QTest::addRow("blank line at the end")
        << "One.\n\n"
        << "" << QStringList{"1 60 One."} << QStringList{"one 0 1 1 3 0 4", ". 1 1 4 4 0 4"}
        << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";
    QTest::addRow("blank line at the end of paragraph 2")
        << "One.\n\nTwo.\n\n \n"
        << "" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    QTest::addRow("<p> at the end") << "One.<p>"
                                    << "tags" << QStringList{"1 60 One."}
                                    << QStringList{"one 0 1 1 3 0 4", ". 1 1 4 4 0 4"}
                                    << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";

    QTest::addRow("single line space on")
        << "one\ntwo"
        << "" << QStringList{"1 60 one two"} << QStringList{"one 0 1 1 3 0 7", "two 0 1 5 7 0 7"}
        << "tok=2 words=2 types=2 num=0 punct=0 len=6 letters=3:2 sent=1 para=1";
    QTest::addRow("single line space off")
        << "one\ntwo"
        << "nosingle" << QStringList{"1 60 onetwo"} << QStringList{"one 0 1 1 3 0 6", "two 0 1 4 6 0 6"}
        << "tok=2 words=2 types=2 num=0 punct=0 len=6 letters=3:2 sent=1 para=1";

    QTest::addRow("blanks only") << u"  \t \u00a0\n\n\r\n  "_qs << "" << QStringList{} << QStringList{}
                                 << "tok=0 words=0 types=0 num=0 punct=0 len=0 letters= sent=0 para=1";

    QTest::addRow("case folding touches A to Z only")
        << u"\u00c9COLE \u00c9t\u00e9"_qs << "" << QStringList{u"1 60 \u00c9COLE \u00c9t\u00e9"_qs}
        << QStringList{u"\u00c9cole 0 1 1 5 0 9"_qs, u"\u00c9t\u00e9 0 1 7 9 0 9"_qs}
        << "tok=2 words=2 types=2 num=0 punct=0 len=8 letters=3:1,5:1 sent=1 para=1";
    QTest::addRow("lower case outside A to Z starts a sentence")
        << u"A. \u00e9t\u00e9 b. c"_qs << "" << QStringList{"1 20 A.", u"1 44  \u00e9t\u00e9 b. c"_qs}
        << QStringList{"a 0 1 1 1 0 2", ". 1 1 2 2 0 2", u"\u00e9t\u00e9 0 2 2 4 1 9"_qs,
                       "b 0 2 6 6 1 9", ". 1 2 7 7 1 9", "c 0 2 9 9 1 9"}
        << "tok=6 words=4 types=5 num=0 punct=2 len=6 letters=1:3,3:1 sent=2 para=1";

    QTest::addRow("entities processed")
        << "AT&amp;T &#65;&#x42;c x&y; &;"
        << "entities" << QStringList{"1 60 AT&T ABc x&y; &;"}
        << QStringList{"at&t 0 1 1 4 0 15", "ABc 0 1 6 8 0 16", "x&y 0 1 10 12 0 16",
                       "; 1 1 13 13 0 16",  "& 0 1 15 15 1 16", "; 1 1 16 16 6 16"}
        << "tok=6 words=4 types=5 num=0 punct=2 len=11 letters=1:1,3:2,4:1 sent=1 para=1";
    QTest::addRow("entities left alone") << "AT&amp;T"
                                         << "" << QStringList{"1 60 AT&amp;T"}
                                         << QStringList{"AT&amp 0 1 1 6 0 8", "; 1 1 7 7 0 8", "t 0 1 8 8 0 8"}
                                         << "tok=3 words=2 types=3 num=0 punct=1 len=7 letters=1:1,6:1 sent=1 para=1";
}

void tst_diytokeniser::tokenise()
{
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(QStringList, sentences);
    QFETCH(QStringList, tokens);
    QFETCH(QString, counts);

    DIYTokeniserSettings settings = defaultsettings();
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
    std::sort(wordids.begin(), wordids.end());
    QVERIFY(std::adjacent_find(wordids.begin(), wordids.end()) == wordids.end());

    QStringList actualpairs;
    for (const StagedPair &p : run.staging.pairs) {
        QCOMPARE(p.textid, 7);
        actualpairs << QStringLiteral("%1 %2 %3")
                           .arg(run.staging.forms.form(p.form1), run.staging.forms.form(p.form2))
                           .arg(p.col_position);
    }
    actualpairs.sort();
    QCOMPARE(actualpairs, pairsof(tokens));

    QCOMPARE(countstext(run.result.counts), counts);
    QCOMPARE(run.result.counts.textid, 7);
    QCOMPARE(run.result.counts.SBlockSize, 400);
    QCOMPARE(run.base, 100 + int(sentences.size()));
    QCOMPARE(run.corpus, std::int64_t(1000 + tokens.size()));
    QVERIFY(!run.result.stopped);
}

void tst_diytokeniser::pairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");

    QTest::addRow("form paired with itself") << "b a a" << QStringList{"a a 4", "a b 3", "a b 4"};
    QTest::addRow("no pair across a sentence end") << "b. A" << QStringList{". b 4"};
    QTest::addRow("only four back") << "e d c b a" << QStringList{"a b 4", "a c 3", "a d 2", "a e 1", "b c 4",
                                                                  "b d 3", "b e 2", "c d 4", "c e 3", "d e 4"};
    QTest::addRow("second form to the right")
        << "a b c d e f" << QStringList{"a b 5", "a c 6", "a d 7", "a e 8", "b c 5", "b d 6", "b e 7",
                                        "b f 8", "c d 5", "c e 6", "c f 7", "d e 5", "d f 6", "e f 5"};
}

void tst_diytokeniser::pairs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);

    const DIYTokeniserSettings settings = defaultsettings();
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

void tst_diytokeniser::sttr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("types");

    const QString firsthalf = QString("a b ").repeated(200);
    const QString secondhalf = QString("c d e f ").repeated(100);
    QTest::addRow("399 tokens") << QString("x ").repeated(399) << 0 << 0 << 1;
    QTest::addRow("400 tokens") << QString("x ").repeated(400) << 1 << 1 << 1;
    QTest::addRow("799 tokens") << firsthalf + secondhalf.left(secondhalf.size() - 2) << 1 << 2 << 6;
    QTest::addRow("800 tokens") << firsthalf + secondhalf << 2 << 6 << 6;
}

void tst_diytokeniser::sttr()
{
    QFETCH(QString, text);
    QFETCH(int, blocks);
    QFETCH(int, total);
    QFETCH(int, types);

    const DIYTokeniserSettings settings = defaultsettings();
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);
    const DIYTextResult result = tokeniser.tokenisediytext(text, 1, run.base, run.corpus);
    QCOMPARE(result.counts.STTRblocks, blocks);
    QCOMPARE(result.counts.STTRTotal, total);
    QCOMPARE(result.counts.typecount, types);
}

void tst_diytokeniser::settingsSeenPerText()
{
    DIYTokeniserSettings settings = defaultsettings();
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);

    const QString text = "x&amp;y<b>z. Next.";
    const DIYTextResult first = tokeniser.tokenisediytext(text, 1, run.base, run.corpus);
    settings.skipTags = true;
    settings.processEntities = true;
    const DIYTextResult second = tokeniser.tokenisediytext(text, 2, run.base, run.corpus);

    QCOMPARE(first.sentences.size(), std::size_t(2));
    QCOMPARE(first.sentences[0].cb_string, QStringLiteral("x&amp;ybz."));
    QCOMPARE(first.sentences[1].sentenceno, 102);
    QCOMPARE(first.counts.subtotal, 8);
    QCOMPARE(second.sentences.size(), std::size_t(2));
    QCOMPARE(second.sentences[0].cb_string, QStringLiteral("x&yz."));
    QCOMPARE(second.sentences[0].sentenceno, 103);
    QCOMPARE(second.sentences[1].sentenceno, 104);
    QCOMPARE(second.counts.subtotal, 5);
    QCOMPARE(run.base, 104);
    QCOMPARE(run.corpus, std::int64_t(1013));
    QCOMPARE(run.staging.instances.back().textid, 2);
    QCOMPARE(run.staging.instances.back().sentenceid, 104);
    QCOMPARE(run.staging.instances.back().word_number_in_text, 5);
}

void tst_diytokeniser::progressStopsText()
{
    const DIYTokeniserSettings settings = defaultsettings();
    const QString text = QString("a ").repeated(12500);
    Run run;
    DIYTokeniser tokeniser(settings, run.staging, run.ids);

    QList<qsizetype> calls;
    const DIYTextResult whole =
        tokeniser.tokenisediytext(text, 1, run.base, run.corpus, [&](qsizetype at, qsizetype length) {
            calls << at << length;
            return true;
        });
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
    QCOMPARE(part.sentences[0].cb_string.size(), 9999);
}

void tst_diytokeniser::wordIdsUnique()
{
    WordIdSource ids(1);
    std::vector<std::int32_t> drawn(1000000);
    for (auto &id : drawn)
        id = ids.next();
    QVERIFY(!std::is_sorted(drawn.begin(), drawn.end()));
    std::sort(drawn.begin(), drawn.end());
    QVERIFY(drawn.front() >= 0);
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

void tst_diytokeniser::wordIdsExcluded()
{
    WordIdSource reference(9);
    std::vector<std::int32_t> sequence(1000);
    for (auto &id : sequence)
        id = reference.next();

    // A second import with the same stream skips every value the corpus already holds.
    WordIdSource ids(9);
    for (int i = 0; i < 500; i += 2)
        ids.exclude(sequence[i]);
    for (int i = 1; i < 500; i += 2)
        ids.exclude(sequence[i]);
    ids.exclude(sequence[3]);
    for (int i = 500; i < 1000; ++i)
        QCOMPARE(ids.next(), sequence[i]);
}

void tst_diytokeniser::settingsLists()
{
    const QStringList keep = DIYTokeniserSettings::defaultKeepPunctuation();
    const QStringList tags = DIYTokeniserSettings::defaultSentenceBreakTags();
    QCOMPARE(keep.size(), 22);
    QCOMPARE(tags.size(), 21);
    QCOMPARE(DIYTokeniserSettings::setFromLines(keep.join('\n')).size(), 22);
    QCOMPARE(DIYTokeniserSettings::setFromLines(tags.join("\r\n")).size(), 21);
    QVERIFY(tags.contains("<head "));
    QVERIFY(keep.contains("Ibid."));

    const DIYTokeniserSettings defaults;
    QVERIFY(!defaults.skipTags);
    QVERIFY(!defaults.processEntities);
    QCOMPARE(defaults.paragraphMode, 27);
    QVERIFY(defaults.singleLineSpace);

    QCOMPARE(DIYTokeniserSettings::setFromLines("Mr.\r\nDr.\nMr.\r\n\r\nmr.\r"), (QSet<QString>{"Mr.", "Dr.", "mr."}));
}

QTEST_APPLESS_MAIN(tst_diytokeniser)
#include "tst_diytokeniser.moc"
