// The DIY clusters on small corpora built by the corpus builder: the clusters around one word
// and those of the whole corpus, as their display tables list them, in order.

#include "diyclusters.h"
#include "diytestcorpus.h"

#include <QtTest>

using kv::diy::DIYClusterMode;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// "text|length|freq|category|texts|categories" per row of a display table, in its order.
QStringList rowsof(DataSet &display)
{
    QStringList out;
    // Only the whole-corpus table has a textcategory field, so its presence tells the two display
    // tables apart. A word table gets "-" in that place, which keeps every row at six parts.
    const bool corpus = display.findField(u"textcategory"_s).isValid();
    for (display.first(); !display.eof(); display.next())
        out << QStringList{display.fieldByName(u"clusterstring"_s).asString(),
                           QString::number(display.fieldByName(u"cluster_length"_s).asInteger()),
                           QString::number(display.fieldByName(u"cluster_freq"_s).asInteger()),
                           corpus ? display.fieldByName(u"textcategory"_s).asString() : u"-"_s,
                           QString::number(display.fieldByName(u"text_count"_s).asInteger()),
                           QString::number(display.fieldByName(u"category_count"_s).asInteger())}
                   .join(u'|');
    return out;
}

// The blank line between copies makes each one a sentence of its own inside a single text. So
// times("a b c.", 5) raises a cluster's frequency to 5 while its text count stays 1.
QString times(const QString &sentence, int n)
{
    QStringList s;
    for (int i = 0; i < n; ++i)
        s << sentence;
    return s.join(u"\n\n"_s);
}

struct Tool {
    QString node;                  // the selected word; empty: the whole corpus
    // Index i stands for length i + 3. Only the whole-corpus branch of display() reads this array,
    // the minimum and the mode.
    std::array<bool, 6> lengths{}; // 3 .. 8
    int minimum = 5;
    DIYClusterMode mode = DIYClusterMode::SeparateCategories;
    bool hidepunctuation = false, hidenumbers = false;
};

// Leaves lengths, minimum and mode at their defaults, because display() passes none of them to
// countwordclusters().
Tool word(const QString &node, bool hidepunctuation = false)
{
    Tool t;
    t.node = node;
    t.hidepunctuation = hidepunctuation;
    return t;
}

Tool corpus(std::array<bool, 6> lengths, int minimum, DIYClusterMode mode = DIYClusterMode::SeparateCategories)
{
    Tool t;
    t.lengths = lengths;
    t.minimum = minimum;
    t.mode = mode;
    return t;
}

} // namespace

// QTest::addColumn and QFETCH carry a Tool inside a QVariant, which needs the metatype. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Tool)

class TestDiyClusters : public QObject {
    Q_OBJECT
private slots:
    void display_data();
    void display();
    void stops();
    void lengthstext();
};

void TestDiyClusters::display_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QStringList>("rows");

    constexpr std::array<bool, 6> all{true, true, true, true, true, true};
    constexpr std::array<bool, 6> three{true, false, false, false, false, false};

    // "a b" is met 5 + 4 = 9 times and "a b c" 5 times. "a b d" is met 4 times and drops out.
    // Longer clusters come first, whatever their frequency.
    QTest::addRow("word: seen 5 times shows, 4 times does not")
        << QStringList{times(u"a b c."_s, 5) + u"\n\n"_s + times(u"a b d."_s, 4)} << QStringList{} << word(u"a"_s)
        << QStringList{u"a b c .|4|5|-|1|1"_s, u"a b c|3|5|-|1|1"_s, u"a b|2|9|-|1|1"_s};
    // "x x" holds the node at both positions, yet its frequency is 5 and not 10. "y ." is met as
    // often but has no row, since it does not hold the node.
    QTest::addRow("word: the node twice in a cluster counts it once")
        << QStringList{times(u"x x y."_s, 5)} << QStringList{} << word(u"x"_s)
        << QStringList{u"x x y .|4|5|-|1|1"_s, u"x x y|3|5|-|1|1"_s, u"x y .|3|5|-|1|1"_s, u"x x|2|5|-|1|1"_s,
                       u"x y|2|5|-|1|1"_s};
    // Met three times, though it holds the node twice: below the minimum of 5.
    QTest::addRow("word: the minimum applies to occurrences")
        << QStringList{times(u"x z x y."_s, 3) + u"\n\n"_s + times(u"x y."_s, 2)} << QStringList{} << word(u"x"_s)
        << QStringList{u"x y .|3|5|-|1|1"_s, u"x y|2|5|-|1|1"_s};
    QTest::addRow("word: hidden punctuation drops every cluster holding some")
        << QStringList{times(u"x x y."_s, 5)} << QStringList{} << word(u"x"_s, true)
        << QStringList{u"x x y|3|5|-|1|1"_s, u"x x|2|5|-|1|1"_s, u"x y|2|5|-|1|1"_s};
    // Any cluster around "." holds punctuation by definition, so hiding punctuation leaves no row.
    QTest::addRow("word: punctuation as the node, hidden, shows nothing")
        << QStringList{times(u"x x y."_s, 5)} << QStringList{} << word(u"."_s, true) << QStringList{};
    // The three texts give 3 + 2 + 1 = 6. "News" and "news" count as two categories here, making
    // three with "Fiction", while the whole-corpus tool further down folds them into one.
    QTest::addRow("word: texts and categories, exact names")
        << QStringList{times(u"k l m."_s, 3), times(u"k l m."_s, 2), times(u"k l m."_s, 1)}
        << QStringList{u"News"_s, u"Fiction"_s, u"news"_s} << word(u"k"_s)
        << QStringList{u"k l m .|4|6|-|3|3"_s, u"k l m|3|6|-|3|3"_s, u"k l|2|6|-|3|3"_s};
    // "r" follows "q ." in the text but belongs to the next sentence, so no "q . r" is expected.
    QTest::addRow("word: clusters stay in their sentence")
        << QStringList{times(u"p q.\n\nr s."_s, 5)} << QStringList{} << word(u"q"_s)
        << QStringList{u"p q .|3|5|-|1|1"_s, u"p q|2|5|-|1|1"_s, u"q .|2|5|-|1|1"_s};

    // "p q ." has three tokens, so of the lengths 3 to 8 only one window fits. The category count
    // is 0 in this mode, as each row already belongs to one category.
    QTest::addRow("corpus: a three-token sentence is one cluster")
        << QStringList{times(u"p q."_s, 2)} << QStringList{} << corpus(all, 2) << QStringList{u"p q .|3|2|DIY|1|0"_s};
    QStringList ten;
    // Builds each window of the ten tokens, longest first: 3 windows of eight, 4 of seven and so
    // on to 8 of three, 33 rows in all.
    for (int n = 8; n >= 3; --n)
        for (int start = 0; start + n <= 10; ++start) {
            QStringList w{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s, u"i"_s, u"."_s};
            ten << w.mid(start, n).join(u' ') + u"|%1|2|DIY|1|0"_s.arg(n);
        }
    // Ties in length and frequency list in text order.
    for (qsizetype from = 0; from < ten.size();) {
        // Section 1 of a row is its length, so [from, to) covers one run of equal length. Sorting
        // run by run keeps the longest-first order between the runs.
        qsizetype to = from;
        while (to < ten.size() && ten[to].section(u'|', 1, 1) == ten[from].section(u'|', 1, 1))
            ++to;
        std::sort(ten.begin() + from, ten.begin() + to);
        from = to;
    }
    QTest::addRow("corpus: a ten-token sentence, every length")
        << QStringList{times(u"a b c d e f g h i."_s, 2)} << QStringList{} << corpus(all, 2) << ten;
    QTest::addRow("corpus: the minimum is inclusive")
        << QStringList{times(u"a b c."_s, 5) + u"\n\n"_s + times(u"d e f."_s, 4)} << QStringList{} << corpus(three, 5)
        << QStringList{u"a b c|3|5|DIY|1|0"_s, u"b c .|3|5|DIY|1|0"_s};
    QTest::addRow("corpus: no length ticked")
        << QStringList{times(u"a b c."_s, 5)} << QStringList{} << corpus({}, 2) << QStringList{};
    QTest::addRow("corpus: clusters stay in their sentence")
        << QStringList{times(u"a b.\n\nc d."_s, 3)} << QStringList{} << corpus(three, 2)
        << QStringList{u"a b .|3|3|DIY|1|0"_s, u"c d .|3|3|DIY|1|0"_s};
    // "one two three" in three categories five times, "x y z" fifty times in one.
    const QStringList texts{times(u"one two three x y z."_s, 2) + u"\n\n"_s + times(u"x y z."_s, 48),
                            times(u"one two three."_s, 2), u"one two three."_s};
    const QStringList categories{u"A"_s, u"B"_s, u"C"_s};
    // "one two three" is met 2, 2 and 1 times in A, B and C. The minimum of 2 applies within each
    // category, so C has no row at all.
    QTest::addRow("corpus: separate categories, a row each")
        << texts << categories << corpus(three, 2)
        << QStringList{u"x y z|3|50|A|1|0"_s,     u"y z .|3|50|A|1|0"_s,      u"one two three|3|2|A|1|0"_s,
                       u"three x y|3|2|A|1|0"_s,  u"two three x|3|2|A|1|0"_s, u"one two three|3|2|B|1|0"_s,
                       u"two three .|3|2|B|1|0"_s};
    // Merged, "one two three" reaches 2 + 2 + 1 = 5 and just passes, while "two three ." stops at
    // 2 + 1 = 3. Three categories outrank one, so it comes before the clusters met 50 times.
    QTest::addRow("corpus: merged by category count")
        << texts << categories << corpus(three, 5, DIYClusterMode::MergedByCategoryCount)
        << QStringList{u"one two three|3|5|A|3|3"_s, u"x y z|3|50|A|1|1"_s, u"y z .|3|50|A|1|1"_s};
    QTest::addRow("corpus: merged by frequency")
        << texts << categories << corpus(three, 5, DIYClusterMode::MergedByFrequency)
        << QStringList{u"x y z|3|50|A|1|1"_s, u"y z .|3|50|A|1|1"_s, u"one two three|3|5|A|3|3"_s};
    // "News" and "news" add up to 2 + 2 = 4 under the first spelling. The text without a category
    // holds each cluster once, below the minimum of 2, so it adds no row.
    QTest::addRow("corpus: categories told apart regardless of case, named as first met")
        << QStringList{times(u"a b c."_s, 2), times(u"a b c."_s, 2), times(u"a b c."_s, 1)}
        << QStringList{u"News"_s, u"news"_s, QString()} << corpus(three, 2)
        << QStringList{u"a b c|3|4|News|2|0"_s, u"b c .|3|4|News|2|0"_s};
    // The same texts merged give 2 + 2 + 1 = 5 in three texts. The two spellings of "News" make
    // one category and the empty name makes the second.
    QTest::addRow("corpus: merged, a text without a category counts as one")
        << QStringList{times(u"a b c."_s, 2), times(u"a b c."_s, 2), times(u"a b c."_s, 1)}
        << QStringList{u"News"_s, u"news"_s, QString()} << corpus(three, 2, DIYClusterMode::MergedByFrequency)
        << QStringList{u"a b c|3|5|News|3|2"_s, u"b c .|3|5|News|3|2"_s};
}

// Takes one data row through the whole chain: corpus, token stream, count, display table, text
// rows. Both tools end in the same DataSet, so one comparison serves both.
void TestDiyClusters::display()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, categories);
    QFETCH(Tool, tool);
    QFETCH(QStringList, rows);
    Corpus c(texts, categories);
    kv::diy::DIYCorpusCache cache;
    cache.refreshstream(c.view());
    const kv::diy::DIYClusterLexicon lexicon(c.words);
    DataSet display;
    if (!tool.node.isEmpty()) {
        const qint32 node = c.idof(tool.node);
        // Without this check a node missing from the lexicon could leave an empty table, and the
        // row that expects nothing for a hidden "." would pass for the wrong reason.
        QVERIFY(node > 0);
        QHash<qint32, QString> category;
        // The word counter asks for a text's category through a callback, so the names are
        // collected by text id beforehand. They are passed on as written, which is why their case
        // matters there.
        for (c.texts.first(); !c.texts.eof(); c.texts.next())
            category.insert(c.texts.fieldByName(u"idcorpustexts"_s).asInteger(),
                            c.texts.fieldByName(u"textcategory"_s).asString());
        const kv::diy::DIYWordClusterRun run =
            kv::diy::countwordclusters(cache.stream(), node, [&](qint32 t) { return category.value(t); });
        QVERIFY(!run.stopped);
        kv::diy::writewordclusterdisplay(display, run, lexicon, lexicon.lexclass(node), tool.hidepunctuation,
                                         tool.hidenumbers);
    } else {
        // The corpus and the options are kept in locals because the display writer needs the same
        // ones the clusters were counted with.
        const kv::diy::DIYClusterCorpus corpus = kv::diy::diyclustercorpus(cache.stream(), c.texts);
        kv::diy::DIYCorpusClusterOptions options{tool.lengths, tool.minimum, tool.mode};
        const kv::diy::DIYCorpusClusterRun run = kv::diy::countcorpusclusters(corpus, options);
        QVERIFY(!run.stopped);
        kv::diy::writecorpusclusterdisplay(display, run, corpus, options, lexicon, tool.hidepunctuation,
                                           tool.hidenumbers);
    }
    QCOMPARE(rowsof(display), rows);
}

// Both counters must report a stop when their progress callback answers false.
void TestDiyClusters::stops()
{
    Corpus c({times(u"a b c d e f g h i."_s, 40)});
    kv::diy::DIYCorpusCache cache;
    cache.refreshstream(c.view());
    const kv::diy::DIYClusterCorpus corpus = kv::diy::diyclustercorpus(cache.stream(), c.texts);
    kv::diy::DIYCorpusClusterOptions options{{true, true, true, true, true, true}, 2};
    // Stops the count in step 1, then in step 2. Reports of the other step are let through. In the
    // chosen step the first report is answered with true and the second with false, so each step
    // has to report at least twice.
    for (const int step : {1, 2}) {
        int asked = 0;
        const auto run = kv::diy::countcorpusclusters(corpus, options,
                                                      [&](int s, qint64, qint64) { return s != step || ++asked < 2; });
        QVERIFY(run.stopped);
    }
    int calls = 0;
    const auto run = kv::diy::countwordclusters(cache.stream(), c.idof(u"e"_s), {},
                                                [&](int, qint64, qint64) { return ++calls < 2; });
    QVERIFY(run.stopped);
}

void TestDiyClusters::lengthstext()
{
    // Index 2 stands for length 5, so the last four flags read "5, 6, 7, 8". No flag gives an
    // empty string.
    QCOMPARE(kv::diy::diyclusterlengthstext({false, false, true, true, true, true}), u"5, 6, 7, 8"_s);
    QCOMPARE(kv::diy::diyclusterlengthstext({}), QString());
}

// No application object is created, so nothing tested here may depend on an event loop or on
// widgets.
QTEST_APPLESS_MAIN(TestDiyClusters)
#include "tst_diyclusters.moc"
