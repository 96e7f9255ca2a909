// How the DIY batch requests cut a text into sentence batches, and when a pair batch is full.

#include "diybatches.h"

#include <QTest>

using namespace kv::search;

namespace {

// One batch as the table gives it: lines, more to follow, follow-on, first sentence.
struct Sent {
    int lines = 0;
    bool more = false;
    bool followon = false;
    int sentencenum = 0;
    bool operator==(const Sent &) const = default;
};

// Feeds the batcher a text given as word counts per sentence: sentences count from 1 and words run
// on as w1, w2 and so on, so a line tells its place in the text. With kept set, the whole batches
// are stored too.
QList<Sent> batchesof(const QList<int> &sentencewords, QList<SentenceBatch> *kept = nullptr)
{
    SentenceBatcher b;
    QList<Sent> out;
    auto take = [&](std::optional<SentenceBatch> batch) {
        if (!batch)
            return;
        out.append({int(batch->lines.size()), batch->moretofollow, batch->isfollowon, batch->sentencenum});
        if (kept)
            kept->append(*batch);
    };
    int word = 0;
    for (int s = 0; s < sentencewords.size(); ++s)
        for (int w = 0; w < sentencewords[s]; ++w)
            take(b.add(s + 1, QStringLiteral("w%1").arg(++word)));
    // finish() hands over the unfilled rest; for an empty text it gives no batch, as the "nothing"
    // row expects.
    take(b.finish());
    return out;
}

} // namespace

// Stands at global scope because the macro specialises a Qt template there; the table column
// holding QList<Sent> needs the type registered.
Q_DECLARE_METATYPE(Sent)

class TestDIYBatches : public QObject {
    Q_OBJECT

private slots:
    void sentenceBatches_data();
    void sentenceBatches();
    void overlapAndSeparators();
    void pairBatches();
};

void TestDIYBatches::sentenceBatches_data()
{
    QTest::addColumn<QList<int>>("sentencewords");
    QTest::addColumn<QList<Sent>>("batches");
    // A batch is cut at 500 lines and the next repeats 8 of them: 500, then 8 + 492 new, then 8 +
    // the last 208 = 216.
    QTest::addRow("one sentence of 1,200 words")
        << QList<int>{1200} << QList<Sent>{{500, true, false, 1}, {500, true, true, 1}, {216, false, true, 1}};
    // Parentheses make 30 entries of 20. Ten sentences give 200 words plus 9 blank separator
    // lines, 209 in all.
    QTest::addRow("30 sentences of 20 words")
        << QList<int>(30, 20) << QList<Sent>{{209, false, false, 1}, {209, false, false, 11}, {209, false, false, 21}};
    // 150 + 1 blank + 349 words reach 500 inside sentence 2. Its remaining 251 plus 8 repeated
    // make 259; then 30 + 1 + 30 + 1 + 5 = 67.
    QTest::addRow("150, 600, 30, 30, 5") << QList<int>{150, 600, 30, 30, 5}
                                         << QList<Sent>{
                                                {500, true, false, 1}, {259, false, true, 2}, {67, false, false, 3}};
    // A sentence ending at 199 leaves the batch open, so the next joins it after a blank line: 199
    // + 1 + 1 = 201.
    QTest::addRow("199, 1, 1") << QList<int>{199, 1, 1} << QList<Sent>{{201, false, false, 1}, {1, false, false, 3}};
    QTest::addRow("200, 1") << QList<int>{200, 1} << QList<Sent>{{200, false, false, 1}, {1, false, false, 2}};
    QTest::addRow("one word") << QList<int>{1} << QList<Sent>{{1, false, false, 1}};
    QTest::addRow("nothing") << QList<int>{} << QList<Sent>{};
}

void TestDIYBatches::sentenceBatches()
{
    QFETCH(QList<int>, sentencewords);
    QFETCH(QList<Sent>, batches);
    QCOMPARE(batchesof(sentencewords), batches);
}

void TestDIYBatches::overlapAndSeparators()
{
    QList<SentenceBatch> kept;
    batchesof({1200}, &kept);
    QCOMPARE(kept.size(), 3);
    // The last 8 lines of a cut batch open the next one.
    QCOMPARE(kept[1].lines.mid(0, 8), kept[0].lines.mid(492, 8));
    QCOMPARE(kept[1].lines[8], QStringLiteral("w501"));
    QCOMPARE(kept[2].lines.mid(0, 8), kept[1].lines.mid(492, 8));
    QCOMPARE(kept[2].lines.last(), QStringLiteral("w1200"));

    kept.clear();
    batchesof({2, 1}, &kept);
    QCOMPARE(kept.size(), 1);
    // Sentences are parted by an empty line, words by a single line break.
    QCOMPARE(kept[0].text(), QStringLiteral("w1\r\nw2\r\n\r\nw3"));
}

void TestDIYBatches::pairBatches()
{
    // Either bound alone fills a batch: 999 stays under 1000 and 4995 under 5000, while 1000 is
    // enough with just 3000.
    QVERIFY(!pairbatchfull(999, 4995));
    QVERIFY(pairbatchfull(1000, 3000));
    QVERIFY(pairbatchfull(715, 5005)); // the last pair took it past 5000
    QVERIFY(!pairbatchfull(714, 4998));
}

QTEST_APPLESS_MAIN(TestDIYBatches)
#include "tst_diybatches.moc"
