// The priming-feature line filter: the criteria the unticked check items give, and lines tested
// against them, with gap words and the complement items' alternatives.

#include "featurefilter.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

using kv::concordance::FeatureCheckItem;
using kv::concordance::FeatureFilter;
using kv::concordance::LineFeatureValues;

namespace {

struct Item {
    const char *caption;
    int list, kind, code;
};

// A few pages of the catalogue, in its order.
const Item kItems[] = {
    {"Text title", 1, 1, 1},
    {"Not a text title", 1, 0, 1},
    {"Paragraph heading", 2, 1, 2},
    {"Follows a heading", 2, 1, 3},
    {"Not a heading", 2, 0, 0},
    {"First fifth", 6, 1, 17},
    {"First third", 6, 1, 18},
    {"Last third", 6, 1, 20},
    {"Last fifth", 6, 1, 19},
    {"Not First or Last third", 6, 6, 0},
    {"Noun", 13, 1, 21},
    {"Verb", 13, 1, 24},
    {"Other/ Unknown", 13, 0, 0},
};

std::vector<FeatureCheckItem> itemsWithout(const QStringList &unticked)
{
    std::vector<FeatureCheckItem> items;
    for (const Item &i : kItems)
        items.push_back({i.kind << 8 | i.code, !unticked.contains(QLatin1String(i.caption)), i.list});
    return items;
}

FeatureFilter collect(const QStringList &unticked, int *count = nullptr)
{
    FeatureFilter f;
    const int n = kv::concordance::collectfeaturefilter(f, itemsWithout(unticked));
    if (count)
        *count = n;
    return f;
}

// "k=v" for every criterion set, "k=v*" when it is one of a complement's alternatives.
QString criteria(const FeatureFilter &f)
{
    QStringList out;
    for (int k = 1; k <= 51; ++k)
        if (f.values[std::size_t(k)] != 0)
            out << QStringLiteral("%1=%2%3")
                       .arg(k)
                       .arg(f.values[std::size_t(k)])
                       .arg(f.anyof[std::size_t(k)] ? QStringLiteral("*") : QString());
    return out.join(u' ');
}

// A one-word line in a plain sentence; every further word absent (-1 in all five fields).
LineFeatureValues line(int sentenceposition, int wordposition = 0, int partofspeech = 1)
{
    LineFeatureValues v{};
    v.fill(-1);
    v[0] = sentenceposition;
    v[1] = 0;
    v[2] = 0;
    v[3] = partofspeech;
    v[4] = 0;
    v[5] = wordposition;
    v[6] = 0;
    return v;
}

void setword(LineFeatureValues &v, int word, int partofspeech)
{
    int *w = v.data() + 2 + 5 * word;
    w[0] = 0;
    w[1] = partofspeech;
    w[2] = w[3] = w[4] = 0;
}

} // namespace

class TestFeatureFilter : public QObject {
    Q_OBJECT

private slots:
    void collect_data();
    void collect();
    void gapWords();
    void complementKeepsAnyOfItsFeatures();
};

void TestFeatureFilter::collect_data()
{
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<int>("count");
    QTest::newRow("all ticked") << QStringList() << QString() << 0;
    QTest::newRow("text title") << QStringList{u"Text title"_s} << u"1=1"_s << 1;
    QTest::newRow("not a text title") << QStringList{u"Not a text title"_s} << u"1=2"_s << 1;
    // The complement comes later in the list and wins; both count.
    QTest::newRow("both title items") << QStringList{u"Text title"_s, u"Not a text title"_s} << u"1=2"_s << 2;
    QTest::newRow("not a heading") << QStringList{u"Not a heading"_s} << u"2=2* 3=2*"_s << 2;
    QTest::newRow("not first or last third")
        << QStringList{u"Not First or Last third"_s} << u"17=2* 18=2* 19=2* 20=2*"_s << 4;
    // "Last third" drops 20, the complement keeps 17..19, and the last-fifth rule clears 20.
    QTest::newRow("last third and its complement")
        << QStringList{u"Last third"_s, u"Not First or Last third"_s} << u"17=2* 18=2* 19=2*"_s << 4;
    // The pair rule concerns only 19 and 20.
    QTest::newRow("first third and its complement")
        << QStringList{u"First third"_s, u"Not First or Last third"_s} << u"17=2* 18=1 19=2* 20=2*"_s << 4;
    QTest::newRow("last fifth kept, last third dropped")
        << QStringList{u"First fifth"_s, u"First third"_s, u"Last third"_s, u"Not First or Last third"_s}
        << u"17=1 18=1 19=2*"_s << 4;
    QTest::newRow("noun") << QStringList{u"Noun"_s} << u"21=1"_s << 1;
    // A complement with every sibling unticked adds nothing of its own.
    QTest::newRow("whole page") << QStringList{u"Noun"_s, u"Verb"_s, u"Other/ Unknown"_s} << u"21=1 24=1"_s << 2;
}

void TestFeatureFilter::collect()
{
    QFETCH(QStringList, unticked);
    QFETCH(QString, criteria);
    QFETCH(int, count);
    int n = -1;
    const FeatureFilter f = ::collect(unticked, &n);
    QCOMPARE(::criteria(f), criteria);
    QCOMPARE(n, count);
}

void TestFeatureFilter::gapWords()
{
    using kv::concordance::linepassesfeaturefilter;
    FeatureFilter dropnouns = ::collect({u"Noun"_s});
    FeatureFilter keepnouns;
    keepnouns.values[21] = 2;

    // Noun and verb: the line is not a "Noun" line, so unticking "Noun" keeps it.
    LineFeatureValues nounverb = line(0);
    setword(nounverb, 1, 4);
    QVERIFY(linepassesfeaturefilter(dropnouns, nounverb));
    QVERIFY(!linepassesfeaturefilter(keepnouns, nounverb));

    // A noun, a gap, then a verb: the verb after the gap is still tested.
    LineFeatureValues gap = line(0);
    setword(gap, 2, 4);
    QVERIFY(!linepassesfeaturefilter(keepnouns, gap));
    QVERIFY(kv::concordance::TestPrimingFeatureForNode(21, gap)); // the counts stop at the gap
    setword(gap, 2, 1);
    QVERIFY(linepassesfeaturefilter(keepnouns, gap));
    QVERIFY(!linepassesfeaturefilter(dropnouns, gap));

    // A word is absent for a test only when the field that test reads is negative: here its
    // part of speech is missing but its article field says "no article".
    LineFeatureValues partial = line(0);
    int *w1 = partial.data() + 2 + 5;
    w1[0] = 0x20; // definite article
    QVERIFY(linepassesfeaturefilter(keepnouns, partial));
    FeatureFilter noarticle;
    noarticle.values[28] = 2;
    QVERIFY(!linepassesfeaturefilter(noarticle, partial));

    // No criteria: every line passes; values other than 1 and 2 are none.
    QVERIFY(linepassesfeaturefilter(FeatureFilter{}, partial));
    FeatureFilter odd;
    odd.values.fill(7);
    QVERIFY(linepassesfeaturefilter(odd, partial));
}

void TestFeatureFilter::complementKeepsAnyOfItsFeatures()
{
    using kv::concordance::linepassesfeaturefilter;
    // Heading 0x02, follows a heading 0x40.
    const FeatureFilter noheading = ::collect({u"Not a heading"_s});
    QVERIFY(linepassesfeaturefilter(noheading, line(0x02)));
    QVERIFY(linepassesfeaturefilter(noheading, line(0x40)));
    QVERIFY(linepassesfeaturefilter(noheading, line(0x42)));
    QVERIFY(!linepassesfeaturefilter(noheading, line(0x10)));

    // Positions in the sentence: first fifth 0x01 + first third 0x02, last third 0x04 + last
    // fifth 0x08. No word lies at both ends, yet the lines at either end are kept.
    const FeatureFilter middle = ::collect({u"Not First or Last third"_s});
    QVERIFY(linepassesfeaturefilter(middle, line(0, 0x03)));
    QVERIFY(linepassesfeaturefilter(middle, line(0, 0x04)));
    QVERIFY(!linepassesfeaturefilter(middle, line(0, 0x00)));

    // Other criteria still hold at the same time: not a title, and a heading or after one.
    const FeatureFilter both = ::collect({u"Not a heading"_s, u"Text title"_s});
    QVERIFY(linepassesfeaturefilter(both, line(0x02)));
    QVERIFY(!linepassesfeaturefilter(both, line(0x01 | 0x40)));
    QVERIFY(!linepassesfeaturefilter(both, line(0x10)));

    // First third dropped, the rest of its page an alternative.
    const FeatureFilter notfirstthird = ::collect({u"First third"_s, u"Not First or Last third"_s});
    QVERIFY(linepassesfeaturefilter(notfirstthird, line(0, 0x04)));
    QVERIFY(!linepassesfeaturefilter(notfirstthird, line(0, 0x03)));
    QVERIFY(!linepassesfeaturefilter(notfirstthird, line(0, 0x00)));
}

QTEST_APPLESS_MAIN(TestFeatureFilter)
#include "tst_featurefilter.moc"
