/*
 * Builds a QtTest data table in which each row holds a text, the options to read it with, and the
 * sentences, tokens and counts expected from it. Everything but the text is written in small
 * string formats that the helpers share: applyoptions reads the options column, countstext writes
 * real counts in the form of the counts column, and pairsof derives the expected pairs from lines
 * like those in the tokens column. A change to one of these formats therefore has to be made in
 * the helper and in every row. Fields are separated by single spaces, so a form may not contain
 * one.
 */
#pragma once

// The tokeniser's table of cases, shared by the tokeniser's own test and the test that runs
// each case through a real import of a small file.

#include "diytokeniser.h"

#include <QtTest/QtTest>

namespace diycases {

using kv::diy::DIYTextCounts;
using kv::diy::DIYTokeniserSettings;

// Options of a case: "tags" skip tags, "entities" process entities, "nosingle" single line
// space off, "mode25"/"mode26" the paragraph mode (else 27).
inline void applyoptions(DIYTokeniserSettings &settings, const QString &options)
{
    // The order of the words is free and an unknown word is ignored, so a misspelt option silently
    // leaves its default. All four settings are assigned on every call, and nothing carries over
    // from an earlier case.
    const QStringList words = options.split(u' ', Qt::SkipEmptyParts);
    settings.skipTags = words.contains(QStringLiteral("tags"));
    settings.processEntities = words.contains(QStringLiteral("entities"));
    settings.singleLineSpace = !words.contains(QStringLiteral("nosingle"));
    // If both modes are given, 25 wins.
    settings.paragraphMode = words.contains(QStringLiteral("mode25"))   ? 25
                             : words.contains(QStringLiteral("mode26")) ? 26
                                                                        : 27;
}

// Gives one line that can be compared with the counts column as a whole, so a failure shows all
// the counts together.
inline QString countstext(const DIYTextCounts &c)
{
    QStringList letters;
    // Slot n counts the words of n + 1 letters, and lengths without words are left out: 2 in slot
    // 2 and 1 in slot 4 give "3:2,5:1".
    for (int n = 0; n < 14; ++n) {
        if (c.letterwordcount[n] != 0)
            letters << QStringLiteral("%1:%2").arg(n + 1).arg(c.letterwordcount[n]);
    }
    if (c.letterwordcount15ormore != 0)
        letters << QStringLiteral("15+:%1").arg(c.letterwordcount15ormore);
    // Each arg fills the lowest place marker left, so the calls have to stay in the order of the
    // text. The joined letters contain no percent sign and cannot disturb the calls after them.
    return QStringLiteral("tok=%1 words=%2 types=%3 num=%4 punct=%5 len=%6 letters=%7 sent=%8 para=%9")
        .arg(c.subtotal)
        .arg(c.subtotalwords)
        .arg(c.typecount)
        .arg(c.numbersindigits)
        .arg(c.otherpunctuation)
        .arg(c.totalwordlengths)
        .arg(letters.join(u','))
        .arg(c.sentencecount)
        .arg(c.paragraphcount);
}

// Every token pairs with each of the (at most) four tokens before it in its sentence; the
// position is that of the second form as seen from the first (1..4 left, 5..8 right).
inline QStringList pairsof(const QStringList &tokens)
{
    QStringList pairs;
    // Holds the tokens already read from the current sentence, so clearing it at a new sentence
    // number keeps pairs from crossing the boundary.
    QList<QStringList> sentence;
    QString current;
    for (const QString &token : tokens) {
        const QStringList fields = token.split(u' ');
        if (fields[2] != current) {
            sentence.clear();
            current = fields[2];
        }
        const QString form = fields[0];
        // d is the distance back, 1 being the token just before. Near the start of a sentence the
        // size ends the loop sooner.
        for (int d = 1; d <= 4 && d <= sentence.size(); ++d) {
            const QString before = sentence[sentence.size() - d][0];
            // The smaller form comes first by code units. In "smith went" the order stays and went
            // is one to the right: "smith went 5". In "yes ." the stop sorts first and yes is one
            // to its left: ". yes 4". Equal forms take the second branch and so give one pair, not
            // two.
            if (before < form)
                pairs << QStringLiteral("%1 %2 %3").arg(before, form).arg(4 + d);
            else
                pairs << QStringLiteral("%1 %2 %3").arg(form, before).arg(5 - d);
        }
        // Added only after the loop, or the token would pair with itself.
        sentence << fields;
    }
    // Sorted so that the result can be compared whatever order the pairs were found in. Repeated
    // pairs stay in the list.
    pairs.sort();
    return pairs;
}

// The columns text, options, sentences, tokens and counts, one row per case.
inline void addtokenisercases()
{
    // Columns have to be declared before the first row, and each row streams its values in this
    // order and with these types. A plain literal is stored as a QString.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    // "paragraphno paragraphfeature cb_string"
    QTest::addColumn<QStringList>("sentences");
    // "form class sentence word_start word_end kwic_start kwic_end", sentence counted from 1
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("counts");

    // Word places count from 1 and include both ends, while kwic_start is 0 at the start of the
    // sentence. The stop counts in tok, types and punct, but len and letters take words only.
    QTest::addRow("Yes.") << "Yes."
                          << ""                                       //
                          << QStringList{QStringLiteral("1 60 Yes.")} //
                          << QStringList{QStringLiteral("yes 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4")}
                          << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";

    // The stop stays inside "mr.", so punct counts only the last one and the word has 3 letters.
    // The blank between the sentences belongs to the second: smith starts at 2, and its kwic_start
    // is 1 to pass over the blank.
    QTest::addRow("abbreviation keeps its stop, sentence still ends")
        << "Mr. Smith went home."
        << "" << QStringList{QStringLiteral("1 20 Mr."), QStringLiteral("1 44  Smith went home.")}
        << QStringList{QStringLiteral("mr. 0 1 1 3 0 3"), QStringLiteral("smith 0 2 2 6 1 17"),
                       QStringLiteral("went 0 2 8 11 1 17"), QStringLiteral("home 0 2 13 16 1 17"),
                       QStringLiteral(". 1 2 17 17 1 17")}
        << "tok=5 words=4 types=5 num=0 punct=1 len=16 letters=3:1,4:2,5:1 sent=2 para=1";

    // A digit after the comma keeps "a,1" whole, but a point needs a digit before it too, so
    // "end.5" splits. This row also shows the kwic range, which reaches four tokens each way: for
    // 3.9 it runs from units at 10 to the end of "end" at 34. With fewer than four tokens left, it
    // stops at the end of the sentence, 36.
    QTest::addRow("numbers with commas and points")
        << "1,500.25 units; 1,9; 3.9; a,1; end.5"
        << "" << QStringList{QStringLiteral("1 60 1,500.25 units; 1,9; 3.9; a,1; end.5")}
        << QStringList{QStringLiteral("1,500.25 2 1 1 8 0 20"), QStringLiteral("units 0 1 10 14 0 24"),
                       QStringLiteral("; 1 1 15 15 0 25"),      QStringLiteral("1,9 2 1 17 19 0 29"),
                       QStringLiteral("; 1 1 20 20 1 30"),      QStringLiteral("3.9 2 1 22 24 10 34"),
                       QStringLiteral("; 1 1 25 25 15 35"),     QStringLiteral("a,1 0 1 27 29 17 36"),
                       QStringLiteral("; 1 1 30 30 20 36"),     QStringLiteral("end 0 1 32 34 22 36"),
                       QStringLiteral(". 1 1 35 35 25 36"),     QStringLiteral("5 2 1 36 36 27 36")}
        << "tok=12 words=3 types=9 num=4 punct=5 len=11 letters=3:2,5:1 sent=1 para=1";

    // Unlike in "mr.", the stop after pp and p is a token of its own, yet it does not end the
    // sentence before a number.
    QTest::addRow("page references")
        << "See pp. 12 and p. 4."
        << "" << QStringList{QStringLiteral("1 60 See pp. 12 and p. 4.")}
        << QStringList{QStringLiteral("see 0 1 1 3 0 14"),   QStringLiteral("pp 0 1 5 6 0 16"),
                       QStringLiteral(". 1 1 7 7 0 17"),     QStringLiteral("12 2 1 9 10 0 19"),
                       QStringLiteral("and 0 1 12 14 1 20"), QStringLiteral("p 0 1 16 16 5 20"),
                       QStringLiteral(". 1 1 17 17 7 20"),   QStringLiteral("4 2 1 19 19 9 20"),
                       QStringLiteral(". 1 1 20 20 12 20")}
        << "tok=9 words=4 types=7 num=2 punct=3 len=9 letters=1:1,2:1,3:2 sent=1 para=1";

    // The counterpart of the page references: after an ordinary word, a stop followed by a number
    // does end the sentence.
    QTest::addRow("number after a full stop")
        << "He left. 12 came."
        << "" << QStringList{QStringLiteral("1 20 He left."), QStringLiteral("1 44  12 came.")}
        << QStringList{QStringLiteral("he 0 1 1 2 0 8"),   QStringLiteral("left 0 1 4 7 0 8"),
                       QStringLiteral(". 1 1 8 8 0 8"),    QStringLiteral("12 2 2 2 3 1 9"),
                       QStringLiteral("came 0 2 5 8 1 9"), QStringLiteral(". 1 2 9 9 1 9")}
        << "tok=6 words=3 types=5 num=1 punct=2 len=10 letters=2:1,4:2 sent=2 para=1";

    // Both n't tokens have the same form, so types is 5 for 7 tokens: the curly apostrophe becomes
    // a straight one in the form. The apostrophes around hello are punctuation, while the one
    // inside n't counts as a letter.
    QTest::addRow("contractions and quoting apostrophes")
        << u"can't don\u2019t 'hello'"_qs << "" << QStringList{u"1 60 can't don\u2019t 'hello'"_qs}
        << QStringList{QStringLiteral("ca 0 1 1 2 0 13"),  QStringLiteral("n't 0 1 3 5 0 18"),
                       QStringLiteral("do 0 1 7 8 0 19"),  QStringLiteral("n't 0 1 9 11 0 19"),
                       QStringLiteral("' 1 1 13 13 1 19"), QStringLiteral("hello 0 1 14 18 3 19"),
                       QStringLiteral("' 1 1 19 19 7 19")}
        << "tok=7 words=5 types=5 num=0 punct=2 len=15 letters=2:2,3:2,5:1 sent=1 para=1";

    // The curly characters are kept in the sentence's text only; the forms 's and 'll have the
    // straight one.
    QTest::addRow("curly contractions keep their characters")
        << u"John\u2019s it\u2019ll I'm"_qs << "" << QStringList{u"1 60 John\u2019s it\u2019ll I'm"_qs}
        << QStringList{QStringLiteral("john 0 1 1 4 0 14"), QStringLiteral("'s 0 1 5 6 0 16"),
                       QStringLiteral("it 0 1 8 9 0 16"),   QStringLiteral("'ll 0 1 10 12 0 16"),
                       QStringLiteral("i 0 1 14 14 1 16"),  QStringLiteral("'m 0 1 15 16 5 16")}
        << "tok=6 words=6 types=6 num=0 punct=0 len=14 letters=1:1,2:3,3:1,4:1 sent=1 para=1";

    // With blanks on both sides the apostrophe has class 0 and counts as a word of one letter,
    // unlike the quoting ones above.
    QTest::addRow("lone apostrophe is a word")
        << "a ' b"
        << "" << QStringList{QStringLiteral("1 60 a ' b")}
        << QStringList{QStringLiteral("a 0 1 1 1 0 5"), QStringLiteral("' 0 1 3 3 0 5"),
                       QStringLiteral("b 0 1 5 5 0 5")}
        << "tok=3 words=3 types=3 num=0 punct=0 len=3 letters=1:3 sent=1 para=1";

    const QString fifty = QString(QStringLiteral("abcdefghij")).repeated(5);
    // A token holds at most 45 code units. The remaining five letters follow at 46 to 50 as a
    // separate word, with no separator between them.
    QTest::addRow("50 letters: 45, then the rest as a word")
        << fifty << "" << QStringList{QStringLiteral("1 60 ") + fifty}
        << QStringList{fifty.left(45) + QStringLiteral(" 0 1 1 45 0 50"), QStringLiteral("fghij 0 1 46 50 0 50")}
        << "tok=2 words=2 types=2 num=0 punct=0 len=50 letters=5:1,15+:1 sent=1 para=1";

    const QString fortyfour = QString(QStringLiteral("abcd")).repeated(11);
    const QString wide = QString::fromUcs4(U"\U0001D400bc");
    // 44 letters and a character of two code units: cutting at 45 would split the pair, so the
    // first token ends at 44. The second has 4 units, the pair and bc, and is counted under 4
    // letters, not 3.
    QTest::addRow("cap moves before a surrogate pair")
        << fortyfour + wide << "" << QStringList{QStringLiteral("1 60 ") + fortyfour + wide}
        << QStringList{fortyfour + QStringLiteral(" 0 1 1 44 0 48"), wide + QStringLiteral(" 0 1 45 48 0 48")}
        << "tok=2 words=2 types=2 num=0 punct=0 len=48 letters=4:1,15+:1 sent=1 para=1";

    // A full token takes nothing more, so the separators that a digit or an entity would keep
    // end it like any other separator.
    const QString letters45 = fifty.left(45), digits45 = QString(QStringLiteral("1234567890")).repeated(5).left(45);
    // The first comma is at 46, just after the 45 letters, and the point at 94, just after digits
    // 49 to 93. Each becomes punctuation and the 5 after it a number, where the shorter "a,1" and
    // "3.9" stay whole.
    QTest::addRow("full token before a comma or point and a digit")
        << letters45 + QStringLiteral(",5 ") + digits45 + QStringLiteral(".5") << ""
        << QStringList{QStringLiteral("1 60 ") + letters45 + QStringLiteral(",5 ") + digits45 + QStringLiteral(".5")}
        << QStringList{letters45 + QStringLiteral(" 0 1 1 45 0 94"), QStringLiteral(", 1 1 46 46 0 95"),
                       QStringLiteral("5 2 1 47 47 0 95"),           digits45 + QStringLiteral(" 2 1 49 93 0 95"),
                       QStringLiteral(". 1 1 94 94 1 95"),           QStringLiteral("5 2 1 95 95 46 95")}
        << "tok=6 words=1 types=5 num=3 punct=2 len=45 letters=15+:1 sent=1 para=1";
    const QString letters42 = fifty.left(42);
    // 42 letters and "&lt" make 45, so the semicolon no longer fits. The entity stays unresolved
    // in the token and in the sentence, although the option is on.
    QTest::addRow("full token before an entity's semicolon")
        << letters42 + QStringLiteral("&lt; x") << "entities"
        << QStringList{QStringLiteral("1 60 ") + letters42 + QStringLiteral("&lt; x")}
        << QStringList{letters42 + QStringLiteral("&lt 0 1 1 45 0 48"), QStringLiteral("; 1 1 46 46 0 48"),
                       QStringLiteral("x 0 1 48 48 0 48")}
        << "tok=3 words=2 types=3 num=0 punct=1 len=46 letters=1:1,15+:1 sent=1 para=1";

    const QString tagged = QStringLiteral("Text<b>bold</b> more</p>Next");
    // A skipped tag still ends the token: the sentence reads "Textbold" but gives text and bold.
    // The closing p tag ends the sentence without a stop, and the paragraph count stays 1.
    QTest::addRow("tags skipped") << tagged << "tags"
                                  << QStringList{QStringLiteral("1 20 Textbold more"), QStringLiteral("1 44 Next")}
                                  << QStringList{QStringLiteral("text 0 1 1 4 0 13"),
                                                 QStringLiteral("bold 0 1 5 8 0 13"),
                                                 QStringLiteral("more 0 1 10 13 0 13"),
                                                 QStringLiteral("next 0 2 1 4 0 4")}
                                  << "tok=4 words=4 types=4 num=0 punct=0 len=16 letters=4:4 sent=2 para=1";
    // The same text without the option: the angle brackets drop out of the sentence but still
    // separate tokens, while tag names and slashes remain as words and punctuation.
    QTest::addRow("tags read as text")
        << tagged << "" << QStringList{QStringLiteral("1 60 Textbbold/b more/pNext")}
        << QStringList{QStringLiteral("text 0 1 1 4 0 11"),   QStringLiteral("b 0 1 5 5 0 16"),
                       QStringLiteral("bold 0 1 6 9 0 17"),   QStringLiteral("/ 1 1 10 10 0 18"),
                       QStringLiteral("b 0 1 11 11 1 22"),    QStringLiteral("more 0 1 13 16 5 22"),
                       QStringLiteral("/ 1 1 17 17 6 22"),    QStringLiteral("p 0 1 18 18 10 22"),
                       QStringLiteral("next 0 1 19 22 11 22")}
        << "tok=9 words=7 types=7 num=0 punct=2 len=19 letters=1:3,4:4 sent=1 para=1";

    // Shared by the rows whose blank lines should all come to the same result. The second sentence
    // keeps a single blank in front, whatever line breaks stood there, so two starts at 2.
    const QStringList twoparagraphs{QStringLiteral("1 20 One."), QStringLiteral("2 56  Two.")};
    const QStringList twoparagraphtokens{QStringLiteral("one 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4"),
                                         QStringLiteral("two 0 2 2 4 1 5"), QStringLiteral(". 1 2 5 5 1 5")};
    const QString twoparagraphcounts =
        QStringLiteral("tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=2");
    // Each CR LF is one line break, so two of them make one blank line and one new paragraph.
    QTest::addRow("CR LF CR LF") << "One.\r\n\r\nTwo."
                                 << "" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    // Several blank lines in a row open one paragraph, not one each.
    QTest::addRow("three blank lines") << "One.\n\n\n\nTwo."
                                       << "mode25" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    // Only the paragraph count and the second sentence's first two numbers differ from the rows
    // above; the tokens are the same because the stop ends the sentence anyway.
    QTest::addRow("blank line in mode 26")
        << "One.\n\nTwo."
        << "mode26" << QStringList{QStringLiteral("1 20 One."), QStringLiteral("1 44  Two.")} << twoparagraphtokens
        << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=1";
    // The tag leaves no blank behind, so two starts at 1 here and not at 2 as after a blank line.
    QTest::addRow("<p> in mode 26") << "One.<p>Two."
                                    << "tags mode26"
                                    << QStringList{QStringLiteral("1 20 One."), QStringLiteral("2 56 Two.")}
                                    << QStringList{QStringLiteral("one 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4"),
                                                   QStringLiteral("two 0 2 1 3 0 4"), QStringLiteral(". 1 2 4 4 0 4")}
                                    << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=2";
    // The same text in the other mode: the tokens are equal, but the second sentence stays in
    // paragraph 1.
    QTest::addRow("<p> in mode 25 breaks the sentence only")
        << "One.<p>Two."
        << "tags mode25" << QStringList{QStringLiteral("1 20 One."), QStringLiteral("1 44 Two.")}
        << QStringList{QStringLiteral("one 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4"),
                       QStringLiteral("two 0 2 1 3 0 4"), QStringLiteral(". 1 2 4 4 0 4")}
        << "tok=4 words=2 types=3 num=0 punct=2 len=6 letters=3:2 sent=2 para=1";
    // A break with nothing after it opens no paragraph and leaves no empty sentence, and the
    // sentence's text ends at the stop.
    QTest::addRow("blank line at the end")
        << "One.\n\n"
        << "" << QStringList{QStringLiteral("1 60 One.")}
        << QStringList{QStringLiteral("one 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4")}
        << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";
    // The line holding only a blank changes nothing either, so the shared expectations still
    // apply.
    QTest::addRow("blank line at the end of paragraph 2")
        << "One.\n\nTwo.\n\n \n"
        << "" << twoparagraphs << twoparagraphtokens << twoparagraphcounts;
    QTest::addRow("<p> at the end") << "One.<p>"
                                    << "tags" << QStringList{QStringLiteral("1 60 One.")}
                                    << QStringList{QStringLiteral("one 0 1 1 3 0 4"), QStringLiteral(". 1 1 4 4 0 4")}
                                    << "tok=2 words=1 types=2 num=0 punct=1 len=3 letters=3:1 sent=1 para=1";

    QTest::addRow("single line space on")
        << "one\ntwo"
        << "" << QStringList{QStringLiteral("1 60 one two")}
        << QStringList{QStringLiteral("one 0 1 1 3 0 7"), QStringLiteral("two 0 1 5 7 0 7")}
        << "tok=2 words=2 types=2 num=0 punct=0 len=6 letters=3:2 sent=1 para=1";
    // The line break vanishes from the sentence but still separates the tokens, so two starts at 4
    // directly after one. With the option on, a blank takes its place and two starts at 5.
    QTest::addRow("single line space off")
        << "one\ntwo"
        << "nosingle" << QStringList{QStringLiteral("1 60 onetwo")}
        << QStringList{QStringLiteral("one 0 1 1 3 0 6"), QStringLiteral("two 0 1 4 6 0 6")}
        << "tok=2 words=2 types=2 num=0 punct=0 len=6 letters=3:2 sent=1 para=1";

    // Without any token there is no sentence, but the paragraph count is still 1. The no-break
    // space counts as a blank, and the letters part is left empty.
    QTest::addRow("blanks only") << u"  \t \u00a0\n\n\r\n  "_qs << "" << QStringList{} << QStringList{}
                                 << "tok=0 words=0 types=0 num=0 punct=0 len=0 letters= sent=0 para=1";

    QTest::addRow("case folding touches A to Z only")
        << u"\u00c9COLE \u00c9t\u00e9"_qs << "" << QStringList{u"1 60 \u00c9COLE \u00c9t\u00e9"_qs}
        << QStringList{u"\u00c9cole 0 1 1 5 0 9"_qs, u"\u00c9t\u00e9 0 1 7 9 0 9"_qs}
        << "tok=2 words=2 types=2 num=0 punct=0 len=8 letters=3:1,5:1 sent=1 para=1";
    // After "A." the accented small letter starts a sentence, but after "b." the plain c does not,
    // so the second sentence runs on to the end.
    QTest::addRow("lower case outside A to Z starts a sentence")
        << u"A. \u00e9t\u00e9 b. c"_qs << "" << QStringList{QStringLiteral("1 20 A."), u"1 44  \u00e9t\u00e9 b. c"_qs}
        << QStringList{QStringLiteral("a 0 1 1 1 0 2"), QStringLiteral(". 1 1 2 2 0 2"),
                       u"\u00e9t\u00e9 0 2 2 4 1 9"_qs, QStringLiteral("b 0 2 6 6 1 9"),
                       QStringLiteral(". 1 2 7 7 1 9"), QStringLiteral("c 0 2 9 9 1 9")}
        << "tok=6 words=4 types=5 num=0 punct=2 len=6 letters=1:3,3:1 sent=2 para=1";

    // Places count in the resolved text, where the first token is 4 long. AT typed as letters is
    // folded, but A and B made from number entities keep their case. An unknown name such as "&y;"
    // stays as text, and the single ampersand counts as a word.
    QTest::addRow("entities processed")
        << "AT&amp;T &#65;&#x42;c x&y; &;"
        << "entities" << QStringList{QStringLiteral("1 60 AT&T ABc x&y; &;")}
        << QStringList{QStringLiteral("at&t 0 1 1 4 0 15"),  QStringLiteral("ABc 0 1 6 8 0 16"),
                       QStringLiteral("x&y 0 1 10 12 0 16"), QStringLiteral("; 1 1 13 13 0 16"),
                       QStringLiteral("& 0 1 15 15 1 16"),   QStringLiteral("; 1 1 16 16 6 16")}
        << "tok=6 words=4 types=5 num=0 punct=2 len=11 letters=1:1,3:2,4:1 sent=1 para=1";
    // With the option off, the ampersand joins the token but the semicolon ends it, leaving t as a
    // word of its own. The first token keeps its capitals, while the t is folded.
    QTest::addRow("entities left alone") << "AT&amp;T"
                                         << "" << QStringList{QStringLiteral("1 60 AT&amp;T")}
                                         << QStringList{QStringLiteral("AT&amp 0 1 1 6 0 8"),
                                                        QStringLiteral("; 1 1 7 7 0 8"),
                                                        QStringLiteral("t 0 1 8 8 0 8")}
                                         << "tok=3 words=2 types=3 num=0 punct=1 len=7 letters=1:1,6:1 sent=1 para=1";
}

} // namespace diycases
