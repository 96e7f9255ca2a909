// The local concordance's walk on small corpora built by the corpus builder: each line's values
// are checked against the rows of the instance, sentence and text tables; stopping, the sample
// and the summary from their rules.

#include "diybondingcheck.h"
#include "diyconcordance.h"
#include "diytestcorpus.h"

#include <QSet>
#include <QtTest>
#include <map>
#include <tuple>

using kv::diy::DIYLine;
using kv::diy::DIYRunKind;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// Three texts in two categories; "jury" 7 times, "verdict" twice, "the" often.
QStringList courttexts()
{
    // "jury" occurs 3, 2 and 2 times in the three texts. Blank lines separate paragraphs, and some
    // paragraphs hold two sentences, so neighbouring sentences occur within and across paragraphs.
    return {u"The jury heard the case.\n\nThe jury went out. The verdict came late.\n\nThe jury said no."_s,
            u"A jury of twelve sat.\n\nThe judge thanked the jury. The verdict stood."_s,
            u"Nobody asked the jury. The jury left."_s};
}
// Matched to the texts by position. Together with the counts per text this puts 5 "jury" lines in
// Press and 2 in Fiction, the numbers that summary() relies on.
const QStringList kCategories{u"Press"_s, u"Fiction"_s, u"Press"_s};

// Identifies one token. The defaulted comparison goes by text, then sentence, then word, which
// gives std::map its key order and also provides the == used when samples are compared.
struct Place {
    int text, sentence, word;
    auto operator<=>(const Place &) const = default;
};

// The instance rows of a form, with their windows and sentences, straight from the tables.
struct Expected {
    QString sentence, before, after, category, filename;
    // Slots 0 to 3 hold the words four to one before the node, slots 4 to 7 those one to four
    // after it. A slot stays 0 where the sentence has no such word.
    std::array<qint32, 8> window{};
    qint32 wordid = 0, word_start = 0, kwic_end = 0;
};

// Builds the expected lines by joining the instance, sentence and text tables by hand, without the
// walk or its cache, so that a mistake there cannot slip into both sides of the comparison.
std::map<Place, Expected> expectedlines(Corpus &c, const QString &form)
{
    const qint32 node = c.idof(form);
    const std::vector<qint32> lex = ints(c.instances, "lex_id"), text = ints(c.instances, "textid"),
                              sent = ints(c.instances, "sentenceid"), num = ints(c.instances, "word_number"),
                              wid = ints(c.instances, "wordid"), start = ints(c.instances, "word_start"),
                              kend = ints(c.instances, "kwic_end");
    // Holds every token and not just the node's, since the windows need the neighbours. The
    // sentence is part of the key, so a window never reaches into the next sentence.
    std::map<Place, qint32> at;
    for (std::size_t i = 0; i < lex.size(); ++i)
        at[{text[i], sent[i], num[i]}] = lex[i];
    const std::vector<qint32> stext = ints(c.sentences, "idcorpustexts"), sno = ints(c.sentences, "sentenceno");
    const QStringList sstring = strings(c.sentences, "cb_string");
    // A sentence number that does not exist in the text gives an empty string. The sentence before
    // the first one and after the last one of a text rely on that.
    auto sentenceof = [&](int t, int s) {
        for (std::size_t i = 0; i < stext.size(); ++i)
            if (stext[i] == t && sno[i] == s)
                return sstring[qsizetype(i)];
        return QString();
    };
    const std::vector<qint32> tid = ints(c.texts, "idcorpustexts");
    const QStringList tcat = strings(c.texts, "textcategory"), tname = strings(c.texts, "filename");
    std::map<Place, Expected> out;
    for (std::size_t i = 0; i < lex.size(); ++i) {
        if (lex[i] != node)
            continue;
        Expected e;
        // The offset skips the node itself: d = -4 goes to slot 0 and -1 to slot 3, then 1 goes to
        // slot 4 and 4 to slot 7.
        for (int d = -4; d <= 4; ++d)
            if (d != 0)
                if (const auto it = at.find({text[i], sent[i], num[i] + d}); it != at.end())
                    e.window[std::size_t(d < 0 ? 4 + d : 3 + d)] = it->second;
        e.sentence = sentenceof(text[i], sent[i]);
        e.before = sentenceof(text[i], sent[i] - 1);
        e.after = sentenceof(text[i], sent[i] + 1);
        // Turns the text id into a row index, as ids need not match positions. If the id is not
        // found the index is past the end, and value() then returns an empty string.
        const qsizetype t = qsizetype(std::find(tid.cbegin(), tid.cend(), text[i]) - tid.cbegin());
        e.category = tcat.value(t);
        e.filename = tname.value(t);
        e.wordid = wid[i];
        e.word_start = start[i];
        e.kwic_end = kend[i];
        out[{text[i], sent[i], num[i]}] = e;
    }
    return out;
}

Place placeof(const DIYLine &l)
{
    return {l.textid, l.sentenceid, l.word_number};
}

// "grand" eight times, three of them before "jury"; its neighbours shared by some lines only.
QStringList grandtexts()
{
    return {u"The grand jury met at noon.\n\nThe grand jury sat late.\n\nA grand hotel stood there."_s,
            u"A grand jury of men met.\n\nThe grand old duke sat.\n\nThe grand hotel stood empty."_s,
            u"It was grand.\n\nA grand day at noon."_s};
}

// A corpus where "the" has more than 500 instances.
QStringList bigtexts()
{
    QStringList paragraphs;
    // Each paragraph has "the" twice, so there are 1240 instances, well over 500. The remainder by
    // 37 varies the word that follows, from w0 to w36.
    for (int i = 0; i < 620; ++i)
        paragraphs << u"the w%1 sat by the river."_s.arg(i % 37);
    return {paragraphs.join(u"\n\n"_s)};
}

} // namespace

class TestDiyConcordance : public QObject {
    Q_OBJECT
private slots:
    void lines();
    void scoresfollowthecollocations();
    void bondingspansentriesofoneform();
    void stopping_data();
    void stopping();
    void sample();
    void sampletieskeepeveryline();
    void toolrun();
    void summary();
    void progressposition();
    void cachefollowsthetables();
};

void TestDiyConcordance::lines()
{
    Corpus c(courttexts(), kCategories);
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYQuery q = kv::diy::resolvesinglebox(lexicon, u"jury"_s, {}, false);
    QVERIFY(q.runnable());
    const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Lines);
    QVERIFY(!walk.stopped);
    // Keyed by place, so each line of the walk can be looked up directly; equal sizes then show
    // that the walk produced neither too few nor too many lines.
    const std::map<Place, Expected> expected = expectedlines(c, u"jury"_s);
    QCOMPARE(walk.lines.size(), expected.size());
    QCOMPARE(walk.walked, qint64(expected.size()));
    QSet<QString> categories;
    // Record whether the texts really contain the two edge cases, a node near the end of its
    // sentence and a node in the first sentence of a text.
    bool lastinsentence = false, firstintext = false;
    for (const DIYLine &l : walk.lines) {
        const auto it = expected.find(placeof(l));
        QVERIFY(it != expected.end());
        const Expected &e = it->second;
        QCOMPARE(l.window, e.window);
        QCOMPARE(l.sentence, e.sentence);
        QCOMPARE(l.m1_sentence, e.before);
        QCOMPARE(l.p1_sentence, e.after);
        QCOMPARE(l.category, e.category);
        QCOMPARE(l.filename, e.filename);
        QCOMPARE(l.wordid, e.wordid);
        QCOMPARE(l.word_start, e.word_start);
        QCOMPARE(l.kwic_end, e.kwic_end);
        QCOMPARE(l.lex_id, c.idof(u"jury"_s));
        // Up to 500 candidates: every line has set bonding.
        QVERIFY(l.bonding.has_value());
        categories << l.category;
        // Slot 5 is the second word after the node. It is 0 when the sentence ends earlier, as in
        // "Nobody asked the jury."
        lastinsentence = lastinsentence || e.window[5] == 0;
        firstintext = firstintext || e.before.isEmpty();
    }
    QCOMPARE(categories, (QSet<QString>{u"Press"_s, u"Fiction"_s}));
    QVERIFY(lastinsentence);
    QVERIFY(firstintext);
    // Lines come in text order.
    QVERIFY(std::is_sorted(walk.lines.cbegin(), walk.lines.cend(),
                           [](const DIYLine &a, const DIYLine &b) { return a.textid < b.textid; }));
}

// Computes the collocations of the node separately and scores each line's window with them. The
// walk has to arrive at the same total and mask for every line.
void TestDiyConcordance::scoresfollowthecollocations()
{
    Corpus c(courttexts(), kCategories);
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    // One node on each side of the limit: "jury" with 7 instances gets collocations, "verdict"
    // with 2 gets none.
    for (const QString &node : {u"jury"_s, u"verdict"_s}) {
        const kv::diy::DIYQuery q = kv::diy::resolvesinglebox(lexicon, node, {}, false);
        const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Lines);
        QVERIFY(!walk.lines.empty());
        const qint32 f1 = c.freqof(node);
        const kv::diy::DIYPairIndex index(c.pairs, c.words);
        const auto rows = kv::diy::computediycollocations(index, c.idof(node), f1, c.tokens, true);
        const kv::diy::DIYCollocationScores scores(rows);
        for (const DIYLine &l : walk.lines) {
            const kv::diy::DIYLineScore s = scores.linescore(l.window);
            if (f1 <= 2) {
                // No collocations for a node seen once or twice.
                QCOMPARE(l.score.mask, 0);
                QCOMPARE(l.score.total, 0);
            } else {
                QCOMPARE(l.score.total, s.total);
                QCOMPARE(l.score.mask, s.mask);
            }
        }
    }
}

// Two phrases on the same first word: their lines are bonded as one set, as the working table
// holds them by that word, not entry by entry.
void TestDiyConcordance::bondingspansentriesofoneform()
{
    Corpus c(grandtexts());
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    kv::diy::DIYMultiSearchBoxes boxes;
    // The underscore joins a phrase and the space separates entries, so with usephrases set this
    // box gives two entries, "grand jury" and "grand".
    boxes.boxes[0] = u"grand_jury grand"_s;
    kv::diy::DIYSearchOptions o;
    o.usephrases = true;
    const kv::diy::DIYQuery q = kv::diy::resolvemultisearch(lexicon, boxes, o, false);
    QVERIFY(q.runnable());
    QCOMPARE(q.nodeentries.size(), std::size_t(2));
    const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Lines);
    QVERIFY(!walk.stopped);
    // "grand jury" three times, then every other "grand": each instance once.
    QCOMPARE(walk.lines.size(), std::size_t(c.freqof(u"grand"_s)));
    // Collects the windows twice: all together in line order, and apart by the entry that found
    // them. The query has exactly two entries, so l.entry fits the array of two.
    std::vector<std::array<qint32, 8>> all, byentry[2];
    for (const DIYLine &l : walk.lines) {
        QCOMPARE(l.lex_id, c.idof(u"grand"_s));
        all.push_back(l.window);
        byentry[l.entry].push_back(l.window);
    }
    // Three of the eight instances belong to the phrase. The plain entry gets the other five,
    // since no instance is listed twice.
    QCOMPARE(byentry[0].size(), std::size_t(3));
    const std::vector<kv::diy::DIYBonding> expected = bondingof(all);
    // The fixture tells the two apart: bonded entry by entry, some line would differ.
    std::vector<kv::diy::DIYBonding> perentry = bondingof(byentry[0]);
    for (const kv::diy::DIYBonding &b : bondingof(byentry[1]))
        perentry.push_back(b);
    // Guards the fixture: if both ways of bonding gave the same values, the comparison below could
    // not tell them apart.
    QVERIFY(perentry != expected);
    for (std::size_t i = 0; i < walk.lines.size(); ++i) {
        const DIYLine &l = walk.lines[i];
        QVERIFY(l.bonding.has_value());
        const kv::diy::DIYBonding got{*l.bonding, l.bonding_left, l.bonding_right};
        QVERIFY2(got == expected[i], qPrintable(u"line %1: %2 %3 %4, expected %5 %6 %7"_s.arg(i)
                                                    .arg(got.both)
                                                    .arg(got.left)
                                                    .arg(got.right)
                                                    .arg(expected[i].both)
                                                    .arg(expected[i].left)
                                                    .arg(expected[i].right)));
    }
}

void TestDiyConcordance::stopping_data()
{
    QTest::addColumn<bool>("cancelsample");
    QTest::newRow("Stop Process") << false;
    QTest::newRow("Cancel in the sample question") << true;
}

// Ends a run over "the" in two ways, by the progress callback and by the answer to the sample
// question, and checks how far the walk had got.
void TestDiyConcordance::stopping()
{
    QFETCH(bool, cancelsample);
    Corpus c(bigtexts());
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYQuery q = kv::diy::resolvesinglebox(lexicon, u"the"_s, {}, false);
    QVERIFY(q.nodetotal > 500);
    int asked = 0;
    kv::diy::DIYRunCallbacks cb;
    // Returning false stops the walk. For "Stop Process" the first call lets it go on and the
    // second, with asked at 2, ends it; for the Cancel row progress never objects, so only
    // sampleanswered can stop the run.
    cb.progress = [&](qint64) { return cancelsample || ++asked < 2; };
    cb.sampleanswered = [&] { return !cancelsample; };
    const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Lines, cb);
    QVERIFY(walk.stopped);
    // The answer to the sample question takes effect at 50 walked instances, while the second
    // progress call comes at 100.
    QCOMPARE(walk.walked, cancelsample ? 50 : 100);
    QVERIFY(walk.lines.size() < std::size_t(walk.walked));
    // Over 500 candidates: no set bonding.
    QVERIFY(!walk.lines.front().bonding.has_value());
    QCOMPARE(walk.lines.front().bonding_left, 0);
}

void TestDiyConcordance::sample()
{
    Corpus c(bigtexts());
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYQuery q = kv::diy::resolvesinglebox(lexicon, u"the"_s, {}, false);
    // Without callbacks nothing interrupts the walk, so it delivers all 1240 lines although that
    // is over 500.
    const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Lines);
    QCOMPARE(walk.lines.size(), std::size_t(c.freqof(u"the"_s)));
    auto draw = [&](bool fixed, quint64 seed) {
        // diydrawsample shortens and reorders the vector it is given, so each draw works on a copy
        // and the full set stays available for the next one.
        std::vector<DIYLine> lines = walk.lines;
        kv::diy::diydrawsample(lines, 500, fixed, seed);
        return lines;
    };
    auto places = [](const std::vector<DIYLine> &lines) {
        std::vector<Place> p;
        for (const DIYLine &l : lines)
            p.push_back(placeof(l));
        return p;
    };
    // Different seeds on purpose: a fixed sample must not depend on the seed, whereas the free
    // draws below must change with it.
    const auto fixed1 = draw(true, 1), fixed2 = draw(true, 2);
    QCOMPARE(fixed1.size(), std::size_t(500));
    QVERIFY(places(fixed1) == places(fixed2));
    // The fixed sample is the 500 smallest token ids.
    std::vector<qint32> ids;
    for (const DIYLine &l : walk.lines)
        ids.push_back(l.wordid);
    std::sort(ids.begin(), ids.end());
    // ids is sorted, so ids[499] is the 500th smallest. The fixed sample comes back in that order,
    // with this id as its last line.
    QCOMPARE(fixed1.back().wordid, ids[499]);
    const auto free1 = draw(false, 1), free2 = draw(false, 2);
    QCOMPARE(free1.size(), std::size_t(500));
    QVERIFY(places(free1) != places(free2));
    // A free sample is returned in ascending order of user_rating.
    QVERIFY(std::is_sorted(free1.cbegin(), free1.cend(),
                           [](const DIYLine &a, const DIYLine &b) { return a.user_rating < b.user_rating; }));
    // Fewer lines than asked for: all stay.
    std::vector<DIYLine> few(walk.lines.begin(), walk.lines.begin() + 10);
    kv::diy::diydrawsample(few, 500, true, 0);
    QCOMPARE(few.size(), std::size_t(10));
}

void TestDiyConcordance::sampletieskeepeveryline()
{
    // Older files and merges may repeat token ids: the order falls back on the place.
    std::vector<DIYLine> lines(6);
    for (int i = 0; i < 6; ++i) {
        lines[std::size_t(i)].textid = 3 - i / 2;
        lines[std::size_t(i)].word_number = i;
        lines[std::size_t(i)].wordid = 7;
    }
    kv::diy::diydrawsample(lines, 4, true, 0);
    QCOMPARE(lines.size(), std::size_t(4));
    QCOMPARE(lines[0].textid, 1);
    QCOMPARE(lines[0].word_number, 4);
    QCOMPARE(lines[1].word_number, 5);
    QCOMPARE(lines[2].textid, 2);
    QCOMPARE(lines[3].textid, 2);
}

// A Frequencies run gives one line per instance like a line run, but fills in the node string and
// leaves the sentence empty.
void TestDiyConcordance::toolrun()
{
    Corpus c(courttexts(), kCategories);
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    kv::diy::DIYMultiSearchBoxes boxes;
    boxes.boxes[0] = u"jury"_s;
    kv::diy::DIYSearchOptions o;
    o.frequencies = true;
    const kv::diy::DIYQuery q = kv::diy::resolvemultisearch(lexicon, boxes, o, false);
    QVERIFY(q.runnable());
    const kv::diy::DIYWalk walk = kv::diy::diywalk(q, c.view(), cache, DIYRunKind::Frequencies);
    QCOMPARE(walk.lines.size(), std::size_t(c.freqof(u"jury"_s)));
    // In this kind of run a line's word_number holds the position within the whole text, not
    // within the sentence, so it is compared with word_number_in_text.
    const std::vector<qint32> lex = ints(c.instances, "lex_id"), intext = ints(c.instances, "word_number_in_text");
    QSet<qint32> expected;
    for (std::size_t i = 0; i < lex.size(); ++i)
        if (lex[i] == c.idof(u"jury"_s))
            expected << intext[i];
    QSet<qint32> got;
    for (const DIYLine &l : walk.lines) {
        QCOMPARE(l.nodestring, u"jury"_s);
        QVERIFY(l.sentence.isEmpty());
        got << l.word_number;
    }
    QCOMPARE(got, expected);
}

void TestDiyConcordance::summary()
{
    Corpus c(courttexts(), kCategories);
    kv::diy::DIYCorpusCache cache;
    const kv::diy::DIYLexicon lexicon(c.words);
    // The walk has to come before the summary, because it is what fills the cache from which
    // textcount() is read below.
    const kv::diy::DIYWalk walk =
        kv::diy::diywalk(kv::diy::resolvesinglebox(lexicon, u"jury"_s, {}, false), c.view(), cache, DIYRunKind::Lines);
    // The position of a name decides its slot in the result: Fiction is category[0] and Press
    // category[1]. The other ten names stay empty.
    std::array<QString, 12> names{u"Fiction"_s, u"Press"_s};
    const kv::diy::DIYSearchTermSummary s = kv::diy::diylinesummary(walk.lines, names, cache.textcount());
    // 5 of the 7 lines come from the two Press texts, 2 from the Fiction text.
    QCOMPARE(s.cb_freq, 7);
    // 200 / 7 is 28.6 and rounds to 29; 500 / 7 is 71.4 and rounds to 71.
    QCOMPARE(s.category[0], qint32(kv::diy::roundhalfeven(200.0 / 7)));
    QCOMPARE(s.category[1], qint32(kv::diy::roundhalfeven(500.0 / 7)));
    // All three texts contain "jury", which makes 100 per cent, and a count of three falls in the
    // "3-5 texts" band.
    QCOMPARE(s.text_range, 100);
    QCOMPARE(s.text_range_note, u"3-5 texts"_s);
}

void TestDiyConcordance::progressposition()
{
    // The position runs from 0 to 50: walked * 50 / total, here 25 * 50 / 50. The cases below
    // cover rounding, the cap at 50, and a total of zero, which gives 0.
    QCOMPARE(kv::diy::diyprogressposition(25, 50), 25);
    QCOMPARE(kv::diy::diyprogressposition(1, 100), 0);  // 0.5: halves to even
    QCOMPARE(kv::diy::diyprogressposition(3, 100), 2);  // 1.5
    QCOMPARE(kv::diy::diyprogressposition(90, 50), 50); // phrases may walk more than the total
    QCOMPARE(kv::diy::diyprogressposition(5, 0), 0);
}

void TestDiyConcordance::cachefollowsthetables()
{
    Corpus c(courttexts(), kCategories);
    kv::diy::DIYCorpusCache cache;
    cache.refresh(c.view());
    // The addresses are kept to see whether the second refresh builds anything anew. With
    // unchanged tables it must leave both objects where they are.
    const kv::diy::DIYTokenStream *stream = &cache.stream();
    const kv::diy::DIYPairIndex *pairs = &cache.pairs();
    cache.refresh(c.view());
    QCOMPARE(&cache.stream(), stream);
    QCOMPARE(&cache.pairs(), pairs);
    QCOMPARE(cache.textcount(), 3);
    // Removes only the row of the third text. Its instances, sentences and words remain in their
    // tables, so the walk still meets them and has to skip them.
    c.texts.last();
    c.texts.deleteRecord();
    cache.refresh(c.view());
    QCOMPARE(cache.textcount(), 2);
    // A text that is gone drops its lines.
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYWalk walk =
        kv::diy::diywalk(kv::diy::resolvesinglebox(lexicon, u"jury"_s, {}, false), c.view(), cache, DIYRunKind::Lines);
    // Of the 7 "jury" instances, the 2 in the deleted third text are gone.
    QCOMPARE(walk.lines.size(), std::size_t(5));
}

// Needs no GUI application, since the tests work on tables and plain values without any widget.
QTEST_GUILESS_MAIN(TestDiyConcordance)
#include "tst_diyconcordance.moc"
