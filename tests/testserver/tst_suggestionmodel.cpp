// The loopback server's typing-time lookups, on its own small corpus, against counts made here
// by a plain walk over the sentences.

#include "suggestionmodel.h"

#include "dataset/dataset.h"

#include <QTest>

using namespace kvtest;
using kv::dataset::DataSet;

namespace {

// The static is loaded on the first call and the same read-only object serves every later one, so
// the cost of reading the folder falls on whichever test asks first.
const Corpus &corpus()
{
    static const Corpus c = Corpus::loadFolder(Corpus::builtinFolder());
    return c;
}

// One flag per text, all set, so the list must be as long as the corpus has texts. phraseCounts()
// passes the opposite, all false, to see the count fall to 0.
TextSelection alltexts()
{
    return TextSelection(corpus().texts().size(), true);
}

// Occurrences of the words side by side in one sentence, by a plain walk.
int plaincount(const QStringList &words)
{
    int n = 0;
    // The start moves on by one word, so overlapping runs count separately: "a a a" holds "a a"
    // twice. The comparison is exact, so callers pass words already in lower case.
    for (const CorpusSentence &s : corpus().sentences())
        for (qsizetype i = 0; i + words.size() <= s.words.size(); ++i)
            if (s.words.mid(i, words.size()) == words)
                ++n;
    return n;
}

// Gives the rows as text and frequency in packet order. A packet that opens no table yields the
// same empty list as one with zero rows, so a test that must tell the two apart loads a DataSet
// itself.
QList<std::pair<QString, int>> rowsof(const QByteArray &packet)
{
    DataSet t;
    t.setData(packet);
    QList<std::pair<QString, int>> rows;
    if (!t.isOpen())
        return rows;
    for (t.first(); !t.eof(); t.next())
        rows.append({t.fieldByName(QStringLiteral("themwu")).value().toString(),
                     t.fieldByName(QStringLiteral("cb_freq")).value().toInt()});
    return rows;
}

} // namespace

class TestSuggestionModel : public QObject {
    Q_OBJECT

private slots:
    void completionsByFrequency();
    void noCompletionIsAZeroRowPacket();
    void unitsHoldTheWord();
    void soundsLike();
    void phraseCounts();
    void familyBySuffix();
    void wordsAndPatterns();
    void labels();
};

void TestSuggestionModel::completionsByFrequency()
{
    // The prefix is typed with a capital while the rows are expected in lower case, so the lookup
    // has to fold it. The last argument caps the rows at 5.
    const Suggestions s = allSuggestions(corpus(), alltexts(), QStringLiteral("Th"), QStringLiteral("Th"), 1, 5);
    const auto rows = rowsof(s.autocomplete);
    QCOMPARE(rows.size(), 5);
    QVERIFY(s.partwordexists);
    QCOMPARE(rows.first().first, QStringLiteral("the"));
    QCOMPARE(rows.first().second, plaincount({QStringLiteral("the")}));
    for (qsizetype i = 1; i < rows.size(); ++i) {
        QVERIFY(rows[i].first.startsWith(u"th"));
        // Equal neighbours are allowed; the frequencies may not rise from one row to the next.
        QVERIFY(rows[i - 1].second >= rows[i].second);
        QCOMPARE(rows[i].second, plaincount({rows[i].first}));
    }
}

void TestSuggestionModel::noCompletionIsAZeroRowPacket()
{
    const Suggestions s = allSuggestions(corpus(), alltexts(), QStringLiteral("qqz"), QStringLiteral("qqz"), 1, 5);
    QVERIFY(!s.partwordexists);
    DataSet t;
    t.setData(s.autocomplete);
    // The table must be open although it has no rows: an empty byte array would not pass here.
    QVERIFY(t.isOpen());
    QCOMPARE(t.recordCount(), 0);
}

void TestSuggestionModel::unitsHoldTheWord()
{
    const Suggestions s =
        allSuggestions(corpus(), alltexts(), QStringLiteral("garden"), QStringLiteral("garden"), 1, 50);
    const auto units = rowsof(s.automwu);
    QVERIFY(!units.isEmpty());
    for (const auto &[text, n] : units) {
        QVERIFY(text.split(u' ').contains(QStringLiteral("garden")));
        QCOMPARE(n, plaincount(text.split(u' ')));
    }
}

void TestSuggestionModel::soundsLike()
{
    const auto rows = rowsof(soundsLikePacket(corpus(), alltexts(), QStringLiteral("gardan")));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first().first, QStringLiteral("garden")); // one letter off comes first
    QVERIFY(rows.size() <= 10);
}

void TestSuggestionModel::phraseCounts()
{
    QCOMPARE(phraseCount(corpus(), alltexts(), QStringLiteral("the garden wall")),
             plaincount({QStringLiteral("the"), QStringLiteral("garden"), QStringLiteral("wall")}));
    // Keeps the comparison above from passing as 0 against 0.
    QVERIFY(phraseCount(corpus(), alltexts(), QStringLiteral("the garden wall")) > 0);
    // A gap takes one to three words.
    QVERIFY(phraseCount(corpus(), alltexts(), QStringLiteral("the .. wall")) >=
            plaincount({QStringLiteral("the"), QStringLiteral("garden"), QStringLiteral("wall")}));
    QCOMPARE(phraseCount(corpus(), alltexts(), QStringLiteral("wall garden the")), 0);
    // With no text switched on, a phrase that is in the corpus counts 0.
    TextSelection none(corpus().texts().size(), false);
    QCOMPARE(phraseCount(corpus(), none, QStringLiteral("the garden wall")), 0);
}

void TestSuggestionModel::familyBySuffix()
{
    QCOMPARE(familyStem(QStringLiteral("Walked")), QStringLiteral("walk"));
    QCOMPARE(familyStem(QStringLiteral("runs")), QStringLiteral("run"));
    QCOMPARE(familyStem(QStringLiteral("is")), QStringLiteral("is")); // too short to lose a letter
    const QStringList family = wordFamily(corpus(), alltexts(), QStringLiteral("WALK")).split(QStringLiteral("\r\n"));
    QVERIFY(!family.isEmpty());
    for (const QString &w : family)
        QCOMPARE(familyStem(w), QStringLiteral("walk"));
}

void TestSuggestionModel::wordsAndPatterns()
{
    // Four words are asked for and one of them is unknown, so three rows come back and "wall"
    // keeps place 4, not 3.
    const WordFrequencies f = freqsOfWords(corpus(), alltexts(), QStringLiteral("the\r\ngarden\r\nqqz\r\nwall\r\n"));
    QCOMPARE(f.wordsnotfound, QStringLiteral("qqz"));
    DataSet words;
    words.setData(f.wordsfound);
    QCOMPARE(words.recordCount(), 3);
    words.last();
    QCOMPARE(words.fieldByName(QStringLiteral("word_order")).value().toInt(), 4); // its place in the list
    const auto patterns = rowsof(f.patternsfound);
    QStringList texts;
    for (const auto &[text, n] : patterns) {
        texts << text;
        QVERIFY(n > 0);
    }
    QVERIFY(texts.contains(QStringLiteral("the garden")));
    // qqz stands between garden and wall: a gap.
    QVERIFY(texts.contains(QStringLiteral("garden .. wall")) ||
            phraseCount(corpus(), alltexts(), QStringLiteral("garden .. wall")) == 0);
    // The unknown word still takes up a place, so its neighbours may not be offered as if they
    // stood together.
    QVERIFY(!texts.contains(QStringLiteral("garden wall")));
}

void TestSuggestionModel::labels()
{
    DataSet t;
    t.setData(labelSuggestions(corpus(), alltexts(), QStringLiteral("FICT")));
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.fieldByName(QStringLiteral("meta_text")).value().toString(), QStringLiteral("Fiction"));
    QCOMPARE(t.fieldByName(QStringLiteral("tag_type")).value().toInt(), 0);
    t.setData(labelSuggestions(corpus(), alltexts(), QStringLiteral("garden")));
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.fieldByName(QStringLiteral("tag_type")).value().toInt(), 2);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included at
// the end for the test to link.
QTEST_GUILESS_MAIN(TestSuggestionModel)
#include "tst_suggestionmodel.moc"
