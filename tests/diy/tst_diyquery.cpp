// DIY query resolution and the match decision on small corpora built by the corpus builder.
// Expected lines are found by brute force over the word-instance table: each sentence's forms
// by place, and a rule tried at every instance.

#include "diycorpusbuilder.h"
#include "diyquery.h"
#include "diytablechecks.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <functional>
#include <random>

using kv::dataset::DataSet;
using kv::diy::DIYCorpusBuilder;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// A sentence's forms by word number.
using Sentence = QMap<int, QString>;
using Key = kv::diy::DIYInstanceKey;

// Holds the test in a struct so that it can be a data column. The arguments are the sentence and
// the word number of the node within it. A default-built Rule has an empty function and throws
// std::bad_function_call when it is tried.
struct Rule {
    std::function<bool(const Sentence &, int)> test;
};

// Owns the seven tables of one small corpus and offers the slow, independent way to the expected
// hits: sentencemap() rebuilds the sentences from the rows, formsmatching() turns globs into
// forms, and bruteforce() tries a rule at every node. None of the three uses the lexicon, stream
// or matcher under test, so a mistake there cannot repeat itself in the expected values.
struct Corpus {
    DataSet texts{QStringLiteral("texts")}, sentences{QStringLiteral("sentences")}, words{QStringLiteral("words")},
        instances{QStringLiteral("instances")}, pairs{QStringLiteral("pairs")},
        pairInstances{QStringLiteral("pairInstances")}, counts{QStringLiteral("counts")};

    explicit Corpus(const QStringList &bodies)
    {
        // The tables must exist before the builder is given them, and index() comes only after the
        // last text has been added.
        diychecks::createtables({&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts});
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        DIYCorpusBuilder b({&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts}, nullptr, true,
                           settings, 0, 11);
        // Texts are titled t1, t2 and so on in the order of the bodies.
        for (qsizetype i = 0; i < bodies.size(); ++i)
            b.addtext(QStringLiteral("t%1").arg(i + 1), bodies[i], QStringLiteral("DIY"));
        b.index();
        b.finish();
    }

    // Every instance's sentence, straight from the rows.
    QMap<QPair<int, int>, Sentence> sentencemap()
    {
        const QMap<int, QString> forms = formsById(words);
        // Four columns read side by side: entry i of each vector belongs to the same row of the
        // instance table.
        const std::vector<qint32> lex = ints(instances, "lex_id"), text = ints(instances, "textid"),
                                  sent = ints(instances, "sentenceid"), place = ints(instances, "word_number");
        QMap<QPair<int, int>, Sentence> out;
        // The maps sort by their keys, so the result does not depend on the order of the rows,
        // which an index on the table may have changed. Two rows with the same text, sentence and
        // place would collapse into one.
        for (std::size_t i = 0; i < lex.size(); ++i)
            out[{text[i], sent[i]}].insert(place[i], forms.value(lex[i]));
        return out;
    }

    // Gives the forms in the order of the word table, each at most once. Each glob becomes an
    // anchored regular expression: "w*k" is cut into "w" and "k" and joined as "w.*k", so "walk"
    // passes and "walks" does not.
    QStringList formsmatching(const QStringList &globs)
    {
        QStringList out;
        for (const QString &form : strings(words, "lex_form"))
            for (const QString &g : globs) {
                QStringList pieces = g.split(u'*');
                // Escaped piece by piece before joining, so that only the stars become ".*": in
                // "*.*" the dot has to be a real dot.
                for (QString &p : pieces)
                    p = QRegularExpression::escape(p);
                if (QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))))
                        .match(form)
                        .hasMatch()) {
                    out << form;
                    // A form that fits two globs is still listed once.
                    break;
                }
            }
        return out;
    }

    // The instances of the node forms that pass the rule.
    QSet<Key> bruteforce(const QStringList &nodeforms, const Rule &rule)
    {
        // Takes finished forms, not globs, so wildcards go through formsmatching() first. The key
        // of a hit is text, sentence and place, which also works when token ids repeat.
        QSet<Key> out;
        const auto map = sentencemap();
        for (auto s = map.cbegin(); s != map.cend(); ++s)
            for (auto w = s->cbegin(); w != s->cend(); ++w)
                if (nodeforms.contains(w.value()) && rule.test(*s, w.key()))
                    out.insert({s.key().first, s.key().second, w.key()});
        return out;
    }
};

// A match only knows its position in the stream; the token there gives the key. Being a set, the
// result hides duplicates, so callers compare its size with the number of matches as well.
QSet<Key> keysof(const std::vector<kv::diy::DIYMatch> &matches, const kv::diy::DIYTokenStream &stream)
{
    QSet<Key> out;
    for (const auto &m : matches) {
        const auto &t = stream.at(m.pos);
        out.insert({t.textid, t.sentenceid, t.word_number});
    }
    return out;
}

// The sentences hold the cases the rows need: doubled words ("The the jury"), "he" before and
// after "said", a sentence of one word, capitals at the start, and one stretch "the jury said he
// would" for the four co-text rows. Expected lines are recomputed when the text changes, but the
// forms of "wa*" are listed by hand in lines_data(), and nestedSingleBoxQueries() needs hits that
// tell its three queries apart.
const QStringList kCourt = {
    QStringLiteral("The jury said he would walk. Jury members walked home. The jury walked and the jury talked. "
                   "Said he to the jury: of the people, of a kind. He said that he walks."),
    QStringLiteral("Walking is good. The walker said he said it. Of the jury, of the court, of a man. The the jury. "
                   "He is said to be walking the jury home. Said a very old man then he left."),
    QStringLiteral("Jury. The jury! Said. He said he. The old jury of the town said the the jury walked. Most of the "
                   "jury then said no.")};

// Brute-force rules. A list of forms that is empty stands for any token, or none.
bool formin(const Sentence &s, int place, const QStringList &forms)
{
    // A place outside the sentence gives a null string, which no list of real forms contains. A
    // named form therefore fails past either end, while the empty list passes there too.
    return forms.isEmpty() || forms.contains(s.value(place));
}

Rule anyrule()
{
    return {[](const Sentence &, int) { return true; }};
}

Rule contiguous(const QList<QPair<int, QStringList>> &at)
{
    // Each pair is an offset from the node and the forms allowed there, and all pairs must hold.
    // For {{-1, the}, {1, said}} a "jury" at place 2 needs "the" at 1 and "said" at 3. The list is
    // captured by value because the rule is kept in the data table long after this call.
    return {[at](const Sentence &s, int n) {
        return std::all_of(at.cbegin(), at.cend(), [&](const auto &p) { return formin(s, n + p.first, p.second); });
    }};
}

// Every way of giving each list an offset of its own from its allowed set.
Rule placed(const QList<QStringList> &lists, const QList<QList<int>> &allowed, bool increasingperside)
{
    return {[=](const Sentence &s, int n) {
        // Tries the lists in turn and backs out when a later one finds no place. It calls itself
        // through the std::function, so the inner lambda captures by reference while the outer one
        // holds copies.
        std::function<bool(int, QList<int>)> go = [&](int i, QList<int> taken) {
            if (i == lists.size())
                return true;
            for (int off : allowed[i]) {
                // No two lists may share a token: "jury | the | the" passes on "The the jury" with
                // -2 and -1, but a single "the" near the node is not enough.
                if (taken.contains(off) || !formin(s, n + off, lists[i]))
                    continue;
                // Ordered lists must run in typed order on each side of the node. Only offsets
                // with the same sign are compared: -3 followed by -2 is accepted, -1 followed by
                // -2 is refused, and a place on the right never conflicts with one on the left.
                if (increasingperside) {
                    bool order = true;
                    for (int t : taken)
                        if ((t < 0) == (off < 0) && t > off)
                            order = false;
                    if (!order)
                        continue;
                }
                // A fresh copy for each try, so a failed branch leaves the caller's taken places
                // as they were.
                QList<int> next = taken;
                next << off;
                if (go(i + 1, next))
                    return true;
            }
            return false;
        };
        return go(0, {});
    }};
}

// The reach of a gap search is four tokens to either side, without the node itself. kBoth is built
// from the two lists before it, so it must stay behind them in this order.
const QList<int> kLeft = {-4, -3, -2, -1}, kRight = {1, 2, 3, 4}, kBoth = kLeft + kRight;

// Writes the five boxes as one string: "jury//walked" fills boxes 1 and 3 and leaves box 2 empty.
// Boxes that are not given keep their default, parts after the fifth are dropped, and the node
// counts from 1. A word with a slash in it cannot be written this way.
kv::diy::DIYMultiSearchBoxes boxesof(const QString &slashed, int node)
{
    kv::diy::DIYMultiSearchBoxes b;
    const QStringList parts = slashed.split(u'/');
    for (qsizetype i = 0; i < 5 && i < parts.size(); ++i)
        b.boxes[std::size_t(i)] = parts[i];
    b.node = node;
    return b;
}

} // namespace

// Lets QTest keep a Rule in a data column and QFETCH read it back. The macro has to stand at
// global scope, after the struct is complete.
Q_DECLARE_METATYPE(Rule)

class TestDiyQuery : public QObject {
    Q_OBJECT
private slots:
    // The slots run in this order, but each one builds its own tables, so none relies on another
    // having run before it.
    void fuzzymatch_data();
    void fuzzymatch();
    void fuzzymatchIsAnchoredGlob();
    void lexiconIsInFormOrder();
    void closedTablesFindNothing();
    void instancesByFormInTextAndRowOrder_data();
    void instancesByFormInTextAndRowOrder();
    void singlebox_data();
    void singlebox();
    void lines_data();
    void lines();
    void nestedSingleBoxQueries();
    void boxerrors_data();
    void boxerrors();
    void wildcardOverflow_data();
    void wildcardOverflow();
    void duplicateWordIdsLoseNoLine();
    void windowIsTheSentence();
    void frequenciesPatterns();
    void texthelpers();
    void multisearchdisplay_data();
    void multisearchdisplay();
};

// The rows look for shortcuts in the matching. "x*x" must not use the one letter of "x" for both
// ends; "xxyx" must go on to its last x; "a*b*a" has to end in a, so "abab" fails. Case counts:
// "Jury" does not match "jury", and an empty pattern accepts nothing.
void TestDiyQuery::fuzzymatch_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("walk* walk") << u"walk"_s << u"walk*"_s << true;
    QTest::newRow("walk* walked") << u"walked"_s << u"walk*"_s << true;
    QTest::newRow("walk* talk") << u"talk"_s << u"walk*"_s << false;
    QTest::newRow("*ing walking") << u"walking"_s << u"*ing"_s << true;
    QTest::newRow("*ing ingot") << u"ingot"_s << u"*ing"_s << false;
    QTest::newRow("w*k walk") << u"walk"_s << u"w*k"_s << true;
    QTest::newRow("w*k walks") << u"walks"_s << u"w*k"_s << false;
    QTest::newRow("x*x xxyx") << u"xxyx"_s << u"x*x"_s << true;
    QTest::newRow("x*x x") << u"x"_s << u"x*x"_s << false;
    QTest::newRow("t* that") << u"that"_s << u"t*"_s << true;
    QTest::newRow("t* at") << u"at"_s << u"t*"_s << false;
    QTest::newRow("*a*b* xaxxb") << u"xaxxb"_s << u"*a*b*"_s << true;
    QTest::newRow("a*b*a abba") << u"abba"_s << u"a*b*a"_s << true;
    QTest::newRow("a*b*a abab") << u"abab"_s << u"a*b*a"_s << false;
    QTest::newRow("no star, equal") << u"jury"_s << u"jury"_s << true;
    QTest::newRow("no star, other case") << u"Jury"_s << u"jury"_s << false;
    QTest::newRow("star only") << u"jury"_s << u"*"_s << true;
    QTest::newRow("empty pattern") << u"jury"_s << u""_s << false;
}

void TestDiyQuery::fuzzymatch()
{
    QFETCH(QString, form);
    QFETCH(QString, pattern);
    QFETCH(bool, accepted);
    QCOMPARE(kv::diy::fuzzymatch(form, pattern), accepted);
}

// Checks the hand-written matcher against the regular expressions of formsmatching() on every form
// of the corpus. Both walk the word table in the same order, so the lists can be compared
// directly. "**" must behave as one star, and "*.*" must find only forms with a dot.
void TestDiyQuery::fuzzymatchIsAnchoredGlob()
{
    Corpus c(kCourt);
    const QStringList forms = strings(c.words, "lex_form");
    const QStringList patterns{u"*e*"_s, u"t*"_s,   u"*d"_s,  u"w*k*"_s, u"*a*a*"_s,
                               u"j*y"_s, u"th*e"_s, u"*.*"_s, u"**"_s};
    for (const QString &pattern : patterns) {
        const QStringList expected = c.formsmatching({pattern});
        QStringList got;
        for (const QString &f : forms)
            if (kv::diy::fuzzymatch(f, pattern))
                got << f;
        QCOMPARE(got, expected);
    }
}

void TestDiyQuery::lexiconIsInFormOrder()
{
    Corpus c(kCourt);
    // The index and its definition are removed first, so the lexicon cannot rely on the one left
    // by the builder and has to make its own.
    c.words.setIndexName(QString());
    c.words.clearIndexDefs();
    const kv::diy::DIYLexicon lexicon(c.words);
    // Building a lexicon changes the table it reads: it stays sorted by form afterwards.
    QCOMPARE(c.words.indexName(), u"bylexform"_s);
    QStringList forms;
    for (const auto &e : lexicon.entries())
        forms << e.form;
    QStringList sorted = strings(c.words, "lex_form");
    // Plain QString order, by code unit and not by language; the lexicon must be in the same order
    // as its lookup.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(forms, sorted);
    const QMap<QString, int> freq = formFrequencies(c.words);
    for (const QString &form : sorted) {
        QVERIFY(lexicon.find(form));
        QCOMPARE(lexicon.find(form)->lex_freq, freq.value(form));
    }
    // Forms are stored in lower case and find() does not fold, so a caller must lower the typed
    // word first.
    QVERIFY(!lexicon.find(u"Jury"_s));
}

// The two tables are never created. The lexicon and the stream must come out empty and the query
// must end in the usual "not found" text, here with the compare corpus wording because the last
// argument is true.
void TestDiyQuery::closedTablesFindNothing()
{
    DataSet words(u"words"_s), instances(u"instances"_s);
    const kv::diy::DIYLexicon lexicon(words);
    QVERIFY(lexicon.entries().empty());
    QCOMPARE(kv::diy::resolvesinglebox(lexicon, u"jury"_s, {}, true).errortext,
             u"Word #1 not found in DIY Compare corpus"_s);
    const kv::diy::DIYTokenStream stream(instances);
    QCOMPARE(stream.size(), std::size_t(0));
    QVERIFY(stream.instancesof(1).empty());
    // A stream read from a closed table does not count as current, so a caller that keeps one will
    // rebuild it.
    QVERIFY(!stream.current(instances));
}

// Rows in shuffled order, as a merged or reloaded table may hold them: each form's instances must
// come out complete and in (text, row) order, for dense ids and for ids too sparse to count.
void TestDiyQuery::instancesByFormInTextAndRowOrder_data()
{
    // The step spreads the ids: 40 ids run from 1 to 40, or from 1 to 390,000,001. The second
    // range still fits a qint32, but a table with one slot for each possible id would be far too
    // large.
    QTest::addColumn<qint32>("idstep");
    QTest::newRow("dense ids") << 1;
    QTest::newRow("sparse ids") << 10'000'000;
}

void TestDiyQuery::instancesByFormInTextAndRowOrder()
{
    QFETCH(qint32, idstep);
    DataSet instances(u"instances"_s);
    instances.fieldDefs() = kv::diy::diytablelayout(kv::diy::DIYTable::WordInstances);
    instances.createDataSet();
    // Switches off the change log, which these 3000 appended rows have no use for.
    instances.setLogChanges(false);
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(7);
    QMap<qint32, int> perform;
    for (int i = 0; i < 3000; ++i) {
        const qint32 lex = 1 + qint32(random() % 40) * idstep;
        // Counts the rows of each id as they are made, which is the expected number for
        // instancesof() below.
        ++perform[lex];
        instances.append();
        instances.fieldByName(u"lex_id"_s).setInteger(lex);
        instances.fieldByName(u"textid"_s).setInteger(1 + int(random() % 6));
        instances.fieldByName(u"sentenceid"_s).setInteger(int(random() % 20));
        instances.fieldByName(u"word_number"_s).setInteger(int(random() % 30));
        instances.fieldByName(u"wordid"_s).setInteger(i);
        instances.post();
    }
    const kv::diy::DIYTokenStream stream(instances);
    QCOMPARE(stream.size(), std::size_t(3000));
    for (auto it = perform.cbegin(); it != perform.cend(); ++it) {
        const auto positions = stream.instancesof(it.key());
        QCOMPARE(int(positions.size()), it.value());
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const auto &t = stream.at(positions[k]);
            QCOMPARE(t.lex_id, it.key());
            if (k > 0) {
                const auto &p = stream.at(positions[k - 1]);
                // Strictly smaller, so this checks the order and also that no row is listed twice
                // under a form.
                QVERIFY(std::tie(p.textid, p.row) < std::tie(t.textid, t.row));
            }
        }
    }
    // Ids on both sides of the used range: 0 lies below the first, and 1 + 40 * idstep is one step
    // past the highest that can occur, 1 + 39 * idstep.
    QVERIFY(stream.instancesof(0).empty());
    QVERIFY(stream.instancesof(1 + 40 * idstep).empty());
}

// Q is the place of the node among the typed words, and k counts the co-text words that were
// found. In "jury zzz said" k is 1, for "said", although the query as a whole fails.
void TestDiyQuery::singlebox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("nodeword");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("Q");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("divider");
    const int none = int(kv::diy::DIYDivider::None), bar = int(kv::diy::DIYDivider::Bar),
              under = int(kv::diy::DIYDivider::Underscore), star = int(kv::diy::DIYDivider::Star);
    const QString missing = QStringLiteral("Not all words can be found in the DIY corpus");
    QTest::newRow("empty") << u""_s << u""_s << false << u"You need to enter at least one word"_s << 1 << 0 << none;
    QTest::newRow("dividers only") << u"| *"_s << u""_s << false << u"You need to enter at least one word"_s << 1 << 0
                                   << star;
    QTest::newRow("six words") << u"the jury said he would walk"_s << u""_s << false
                               << u"No more than 5 words may be entered."_s << 1 << 0 << none;
    // Dividers standing alone do not count toward the limit of five: nine pieces, five of them
    // words, leave four co-text words.
    QTest::newRow("five words and dividers")
        << u"the * jury * said * he * would"_s << u""_s << false << u""_s << 1 << 4 << star;
    QTest::newRow("node not found") << u"zzz"_s << u""_s << false << u"Word #1 not found in DIY corpus"_s << 1 << 0
                                    << none;
    QTest::newRow("node not found, compare")
        << u"zzz"_s << u""_s << true << u"Word #1 not found in DIY Compare corpus"_s << 1 << 0 << none;
    // The node word is compared without regard to case, so "ZZZ" picks the second word and the
    // message speaks of word 2. If it is not among the typed words, as in the next row, the first
    // word stays the node.
    QTest::newRow("node word picks place 2")
        << u"the zzz"_s << u"ZZZ"_s << false << u"Word #2 not found in DIY corpus"_s << 2 << 0 << none;
    QTest::newRow("node word not among words") << u"the jury"_s << u"said"_s << false << u""_s << 1 << 1 << none;
    // The text is cut at each blank, so two blanks in a row leave an empty word between them,
    // which is in no corpus. A blank in front makes the node itself empty, while one at the end
    // does no harm.
    QTest::newRow("two blanks make an empty word") << u"jury  said"_s << u""_s << false << missing << 1 << 1 << none;
    QTest::newRow("co-text not found") << u"jury zzz said"_s << u""_s << false << missing << 1 << 1 << none;
    QTest::newRow("co-text not found, compare")
        << u"jury zzz"_s << u""_s << true << u"Not all words can be found in the DIY Compare corpus"_s << 1 << 0
        << none;
    QTest::newRow("leading blank is an empty node")
        << u" jury"_s << u""_s << false << u"Word #1 not found in DIY corpus"_s << 1 << 0 << none;
    QTest::newRow("trailing blank") << u"jury "_s << u""_s << false << u""_s << 1 << 0 << none;
    QTest::newRow("capital node") << u"Jury"_s << u""_s << false << u""_s << 1 << 0 << none;
    QTest::newRow("bar") << u"said | he"_s << u""_s << false << u""_s << 1 << 1 << bar;
    QTest::newRow("underscore") << u"said _ he"_s << u""_s << false << u""_s << 1 << 1 << under;
    // One divider holds for the whole query: "_" is read first, then "*" replaces it.
    QTest::newRow("last divider wins") << u"said _ he * to"_s << u""_s << false << u""_s << 1 << 2 << star;
    // A symbol is a divider only when it stands alone between blanks. Inside a word it is an
    // ordinary character, so "jur*" is looked up as typed and not as a pattern.
    QTest::newRow("star inside a word is text")
        << u"jur*"_s << u""_s << false << u"Word #1 not found in DIY corpus"_s << 1 << 0 << none;
    QTest::newRow("underscore inside a word is text")
        << u"of_the"_s << u""_s << false << u"Word #1 not found in DIY corpus"_s << 1 << 0 << none;
}

void TestDiyQuery::singlebox()
{
    QFETCH(QString, text);
    QFETCH(QString, nodeword);
    QFETCH(bool, compare);
    QFETCH(QString, error);
    QFETCH(int, Q);
    QFETCH(int, k);
    QFETCH(int, divider);
    Corpus c(kCourt);
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYQuery q = kv::diy::resolvesinglebox(lexicon, text, nodeword, compare);
    QCOMPARE(q.errortext, error);
    QCOMPARE(q.runnable(), error.isEmpty());
    // Compared before the early return, so the divider is checked for the rows with an error too.
    QCOMPARE(int(q.divider), divider);
    // Without a node entry Q and k are not compared, and their values in such rows are fillers.
    // For "the zzz" with node "ZZZ" the place is still proved, by the number in the message.
    if (q.nodeentries.empty())
        return;
    QCOMPARE(q.Q, Q);
    QCOMPARE(q.k, k);
    QCOMPARE(q.nodeentries.size(), std::size_t(1));
    // The node total is the node form's frequency.
    QCOMPARE(q.nodetotal, qint64(formFrequencies(c.words).value(q.nodeentries.front().lex_form)));
    // Single-box errors speak in their own label, never through the box report.
    QVERIFY(!kv::diy::diyboxerrorsreported(q));
}

// Each row gives a query and, separately, the forms its node may have and a rule for the co-text.
// The rule is written from the meaning of the query, with offsets counted from the node: "the
// jury" with node "jury" becomes "the" at -1.
void TestDiyQuery::lines_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("text"); // the single box, or the five boxes joined by "/"
    QTest::addColumn<QString>("nodeword");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("options"); // o: ordered list, g: no gaps, p: phrases, w: wildcards
    QTest::addColumn<QStringList>("nodeglobs");
    QTest::addColumn<Rule>("rule");
    // The empty list means any token or none, which is how an empty box between two filled ones is
    // written in the rules.
    const QStringList said{QStringLiteral("said")}, he{QStringLiteral("he")}, the{QStringLiteral("the")}, any{};

    QTest::newRow("jury") << true << u"jury"_s << u""_s << 1 << u""_s << QStringList{u"jury"_s} << anyrule();
    QTest::newRow("Jury") << true << u"Jury"_s << u""_s << 1 << u""_s << QStringList{u"jury"_s} << anyrule();
    QTest::newRow("the jury") << true << u"the jury"_s << u""_s << 1 << u""_s << QStringList{u"the"_s}
                              << contiguous({{1, {u"jury"_s}}});
    QTest::newRow("the jury, node jury") << true << u"the jury"_s << u"jury"_s << 1 << u""_s << QStringList{u"jury"_s}
                                         << contiguous({{-1, the}});
    QTest::newRow("said he") << true << u"said he"_s << u""_s << 1 << u""_s << QStringList{u"said"_s}
                             << contiguous({{1, he}});
    QTest::newRow("said _ he") << true << u"said _ he"_s << u""_s << 1 << u""_s << QStringList{u"said"_s}
                               << contiguous({{1, he}});
    // A star lets the words stand apart but keeps the typed side and order: "he" may be at +1 to
    // +4. With a bar it may be on either side.
    QTest::newRow("said * he") << true << u"said * he"_s << u""_s << 1 << u""_s << QStringList{u"said"_s}
                               << placed({he}, {kRight}, true);
    QTest::newRow("said | he") << true << u"said | he"_s << u""_s << 1 << u""_s << QStringList{u"said"_s}
                               << placed({he}, {kBoth}, false);
    QTest::newRow("he * said, node said")
        << true << u"he * said"_s << u"said"_s << 1 << u""_s << QStringList{u"said"_s} << placed({he}, {kLeft}, true);
    QTest::newRow("the * jury * said") << true << u"the * jury * said"_s << u""_s << 1 << u""_s << QStringList{u"the"_s}
                                       << placed({{u"jury"_s}, said}, {kRight, kRight}, true);
    // Four co-text words to the right must take four rising places out of +1 to +4, which leaves
    // only 1, 2, 3, 4. The star therefore allows no gap here, and the rule can be the contiguous
    // one.
    QTest::newRow("four co-text words with * stand together")
        << true << u"the * jury * said * he * would"_s << u""_s << 1 << u""_s << QStringList{u"the"_s}
        << contiguous({{1, {u"jury"_s}}, {2, said}, {3, he}, {4, {u"would"_s}}});
    QTest::newRow("jury | the | the") << true << u"jury | the | the"_s << u""_s << 1 << u""_s << QStringList{u"jury"_s}
                                      << placed({the, the}, {kBoth, kBoth}, false);

    QTest::newRow("multi walk*") << false << u"walk*"_s << u""_s << 1 << u"ow"_s << QStringList{u"walk*"_s}
                                 << anyrule();
    QTest::newRow("multi alternatives") << false << u"jury walked"_s << u""_s << 1 << u"o"_s
                                        << QStringList{u"jury"_s, u"walked"_s} << anyrule();
    // An empty box keeps its place. Without gaps "walked" must be at exactly +2, as in "Jury
    // members walked".
    QTest::newRow("multi empty box 2, no gaps") << false << u"jury//walked"_s << u""_s << 1 << u"og"_s
                                                << QStringList{u"jury"_s} << contiguous({{2, {u"walked"_s}}});
    // With gaps the empty box still uses up a place before "walked", so "walked" can be at +2 to
    // +4 but not directly after the node.
    QTest::newRow("multi empty box 2, gaps")
        << false << u"jury//walked"_s << u""_s << 1 << u"o"_s << QStringList{u"jury"_s}
        << placed({any, {u"walked"_s}}, {kRight, kRight}, true);
    QTest::newRow("multi node 2, no gaps") << false << u"the/jury/said"_s << u""_s << 2 << u"og"_s
                                           << QStringList{u"jury"_s} << contiguous({{-1, the}, {1, said}});
    // Boxes before the node look left, those after it look right. In "Most of the jury then said
    // no" the node "jury" has "of" at -2, "the" at -1 and "said" at +2.
    QTest::newRow("multi node 3, ordered gaps")
        << false << u"of/the/jury/said"_s << u""_s << 3 << u"o"_s << QStringList{u"jury"_s}
        << placed({{u"of"_s}, the, said}, {kLeft, kLeft, kRight}, true);
    // The node is the last box, so all three lists look left. In "The old jury of the town said"
    // they are found at -4, -3 and -2.
    QTest::newRow("multi node 4, ordered gaps")
        << false << u"jury/of/the/said"_s << u""_s << 4 << u"o"_s << QStringList{u"said"_s}
        << placed({{u"jury"_s}, {u"of"_s}, the}, {kLeft, kLeft, kLeft}, true);
    QTest::newRow("multi four lists stand together")
        << false << u"the/jury/said/he/would"_s << u""_s << 1 << u"o"_s << QStringList{u"the"_s}
        << contiguous({{1, {u"jury"_s}}, {2, said}, {3, he}, {4, {u"would"_s}}});
    QTest::newRow("multi any order, one list")
        << false << u"he/said"_s << u""_s << 1 << u""_s << QStringList{u"he"_s} << placed({said}, {kBoth}, false);
    QTest::newRow("multi any order, same word twice")
        << false << u"jury/the/the"_s << u""_s << 1 << u""_s << QStringList{u"jury"_s}
        << placed({the, the}, {kBoth, kBoth}, false);
    QTest::newRow("multi co-text alternatives")
        << false << u"jury/said talked walked"_s << u""_s << 1 << u"og"_s << QStringList{u"jury"_s}
        << contiguous({{1, {u"said"_s, u"talked"_s, u"walked"_s}}});
    // The forms are written out by hand, so a new word beginning with "wa" in the corpus has to be
    // added here too.
    QTest::newRow("multi co-text wildcard")
        << false << u"the/wa*"_s << u""_s << 1 << u"ogw"_s << QStringList{u"the"_s}
        << contiguous({{1, {u"walked"_s, u"walk"_s, u"walker"_s, u"walking"_s, u"walks"_s}}});
    QTest::newRow("multi wildcard list beyond the sentence")
        << false << u"jury/*"_s << u""_s << 1 << u"ogw"_s << QStringList{u"jury"_s} << anyrule();
    // A full stop has no token after it in its sentence, and the lone star must still accept it:
    // such a box asks for nothing, not for some token.
    QTest::newRow("multi wildcard list after the last token")
        << false << u"./*"_s << u""_s << 1 << u"ogw"_s << QStringList{u"."_s} << anyrule();
    QTest::newRow("phrase of_the") << false << u"of_the"_s << u""_s << 1 << u"op"_s << QStringList{u"of"_s}
                                   << contiguous({{1, the}});
    // Each phrase starts at its own node, so the rule is an "or": "of" followed by either "the" or
    // "a".
    QTest::newRow("phrase, two phrases") << false << u"of_the of_a"_s << u""_s << 1 << u"op"_s << QStringList{u"of"_s}
                                         << Rule{[](const Sentence &s, int n) {
                                                return s.value(n + 1) == u"the" || s.value(n + 1) == u"a";
                                            }};
    // The plain "of" already covers every hit of "of_the", and each "of" must still come out once.
    QTest::newRow("phrase after its word")
        << false << u"of of_the"_s << u""_s << 1 << u"op"_s << QStringList{u"of"_s} << anyrule();
    QTest::newRow("phrase twice") << false << u"of_the of_the"_s << u""_s << 1 << u"op"_s << QStringList{u"of"_s}
                                  << contiguous({{1, the}});
    QTest::newRow("phrase of three parts")
        << false << u"the_jury_walked"_s << u""_s << 1 << u"op"_s << QStringList{u"the"_s}
        << contiguous({{1, {u"jury"_s}}, {2, {u"walked"_s}}});
    // A phrase with a word the corpus lacks has no hits, but the query remains runnable. The empty
    // list of node forms makes the expected set empty.
    QTest::newRow("phrase with a missing part")
        << false << u"of_zzz"_s << u""_s << 1 << u"op"_s << QStringList{} << anyrule();
}

void TestDiyQuery::lines()
{
    QFETCH(bool, single);
    QFETCH(QString, text);
    QFETCH(QString, nodeword);
    QFETCH(int, node);
    QFETCH(QString, options);
    QFETCH(QStringList, nodeglobs);
    QFETCH(Rule, rule);
    Corpus c(kCourt);
    const kv::diy::DIYLexicon lexicon(c.words);
    // Options that a row does not name are set to false by these four lines, so the defaults of
    // the struct play no part here.
    kv::diy::DIYSearchOptions o;
    o.orderedlist = options.contains(u'o');
    o.nogaps = options.contains(u'g');
    o.usephrases = options.contains(u'p');
    o.usewildcards = options.contains(u'w');
    const kv::diy::DIYQuery q = single ? kv::diy::resolvesinglebox(lexicon, text, nodeword, false)
                                       : kv::diy::resolvemultisearch(lexicon, boxesof(text, node), o, false);
    QVERIFY2(q.runnable(), qPrintable(q.errortext));
    const kv::diy::DIYTokenStream stream(c.instances);
    const auto matches = kv::diy::diymatchinginstances(q, stream);
    const QSet<Key> got = keysof(matches, stream);
    QCOMPARE(std::size_t(got.size()), matches.size()); // every instance once
    const QSet<Key> expected = c.bruteforce(c.formsmatching(nodeglobs), rule);
    QCOMPARE(got, expected);
    // Two empty sets would agree without proving anything, so each row must have at least one hit,
    // except the one that gives no node forms.
    QVERIFY(!expected.isEmpty() || nodeglobs.isEmpty());
}

// Loosening the divider may only add hits: each hit of "said he" is one of "said * he", and each
// of those is one of "said | he". "He said that he walks" tells the first two apart; the second
// "said" in "The walker said he said it" has "he" only on its left and needs the bar.
void TestDiyQuery::nestedSingleBoxQueries()
{
    Corpus c(kCourt);
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYTokenStream stream(c.instances);
    auto run = [&](const QString &text) {
        return keysof(kv::diy::diymatchinginstances(kv::diy::resolvesinglebox(lexicon, text, {}, false), stream),
                      stream);
    };
    const QSet<Key> plain = run(QStringLiteral("said he")), gaps = run(QStringLiteral("said * he")),
                    anywhere = run(QStringLiteral("said | he"));
    QVERIFY(gaps.contains(plain));
    QVERIFY(anywhere.contains(gaps));
    // The corpus has instances that tell them apart.
    QVERIFY(plain.size() < gaps.size());
    QVERIFY(gaps.size() < anywhere.size());
}

// A lone star is refused for the node with wildcards on or off, and that text replaces the list of
// boxes. In a co-text box it is accepted.
void TestDiyQuery::boxerrors_data()
{
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("savedlist");
    QTest::addColumn<int>("savedlistbox");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<QString>("report"); // empty: the run goes on
    const QString justStar =
        QStringLiteral("Node cannot be just *.  Use the slider to select a different box for the node.");
    QTest::newRow("node is *") << u"*"_s << 1 << u""_s << 0 << true << false << justStar;
    QTest::newRow("node box 3 is *") << u"jury//*"_s << 3 << u""_s << 0 << true << false << justStar;
    QTest::newRow("node is * without wildcards") << u"*"_s << 1 << u""_s << 0 << false << false << justStar;
    QTest::newRow("node not found") << u"zzz"_s << 1 << u""_s << 0 << true << false
                                    << u"DIY Corpus has no matches for box 1"_s;
    QTest::newRow("node not found, compare")
        << u"zzz"_s << 1 << u""_s << 0 << true << true << u"Compare Corpus has no matches for box 1"_s;
    QTest::newRow("two co-text boxes") << u"jury/zzz//qqq"_s << 1 << u""_s << 0 << true << false
                                       << u"DIY Corpus has no matches for boxes 2 and 4"_s;
    QTest::newRow("three boxes") << u"zzz/qqq/jury/xxx"_s << 3 << u""_s << 0 << true << false
                                 << u"DIY Corpus has no matches for boxes 1, 2 and 4"_s;
    QTest::newRow("co-text pattern without match")
        << u"jury/q*"_s << 1 << u""_s << 0 << true << false << u"DIY Corpus has no matches for box 2"_s;
    // A saved list takes the place of what is typed in its box, so the "zzz" in box 3 is not
    // looked up.
    QTest::newRow("saved list in a box") << u"jury//zzz"_s << 1 << u"said he"_s << 3 << true << false << u""_s;
    // The list covers the typed star, so the complaint is that "zzz" has no match and not that the
    // node is just a star.
    QTest::newRow("saved list under a * edit")
        << u"*/jury"_s << 1 << u"zzz"_s << 1 << true << false << u"DIY Corpus has no matches for box 1"_s;
    // Words of a saved list are looked up as they stand, even with wildcards on, so "walk*" finds
    // nothing here.
    QTest::newRow("a * in the saved list is text")
        << u"jury"_s << 2 << u"walk*"_s << 2 << true << false << u"DIY Corpus has no matches for box 2"_s;
    QTest::newRow("lone * in a co-text box") << u"jury/*"_s << 1 << u""_s << 0 << true << false << u""_s;
    // Only a box without any text counts as empty; a single blank is looked up and not found.
    QTest::newRow("blank box is a word") << u"jury/ "_s << 1 << u""_s << 0 << true << false
                                         << u"DIY Corpus has no matches for box 2"_s;
}

void TestDiyQuery::boxerrors()
{
    QFETCH(QString, boxes);
    QFETCH(int, node);
    QFETCH(QString, savedlist);
    QFETCH(int, savedlistbox);
    QFETCH(bool, wildcards);
    QFETCH(bool, compare);
    QFETCH(QString, report);
    Corpus c(kCourt);
    const kv::diy::DIYLexicon lexicon(c.words);
    kv::diy::DIYMultiSearchBoxes b = boxesof(boxes, node);
    b.savedwords = savedlist;
    b.savedbox = savedlistbox;
    kv::diy::DIYSearchOptions o;
    o.usewildcards = wildcards;
    const kv::diy::DIYQuery q = kv::diy::resolvemultisearch(lexicon, b, o, compare);
    // No row here has too many matches, so a report can only come from a lone star or from words
    // that were not found.
    QCOMPARE(q.overflowmask, 0u);
    QCOMPARE(kv::diy::diyboxerrorsreported(q), !report.isEmpty());
    QCOMPARE(q.runnable(), report.isEmpty());
    if (!report.isEmpty())
        QCOMPARE(kv::diy::reportboxerrors(q, b), report);
}

// The fixed words add two forms to each pattern: "that" and "thing" for "t*", "thing" and
// "walking" for "*ing". So 48 generated words make 50 forms and 49 make 51.
void TestDiyQuery::wildcardOverflow_data()
{
    QTest::addColumn<int>("generated");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("50 forms of t*") << 48 << u"t*"_s << 1 << false << u"t*"_s;
    QTest::newRow("51 forms of t*") << 49 << u"t*"_s << 1 << false << u"t*"_s;
    QTest::newRow("51 forms of *ing, box 2 the node") << 49 << u"that/*ing"_s << 2 << false << u"*ing"_s;
    QTest::newRow("51 forms in co-text box 3") << 49 << u"that//*ing"_s << 1 << false << u"*ing"_s;
    QTest::newRow("51 forms, compare") << 49 << u"t*"_s << 1 << true << u"t*"_s;
    // Box 2 has no match either, but the report must speak only of the overflow in box 1.
    QTest::newRow("overflow wins over a missing box") << 49 << u"t*/zzz"_s << 1 << false << u"t*"_s;
}

void TestDiyQuery::wildcardOverflow()
{
    QFETCH(int, generated);
    QFETCH(QString, boxes);
    QFETCH(int, node);
    QFETCH(bool, compare);
    QFETCH(QString, pattern);
    // "that" and "thing" start with t, "thing" and "walking" end in ing.
    QStringList words{QStringLiteral("that"), QStringLiteral("thing"), QStringLiteral("walking")};
    // Two letters count in base 26: 0 gives "taaing", 25 gives "tazing", 26 gives "tbaing". Each
    // word is new and fits both patterns.
    for (int i = 0; i < generated; ++i)
        words << QStringLiteral("t%1%2ing").arg(QChar(u'a' + i / 26)).arg(QChar(u'a' + i % 26));
    Corpus c({words.join(u' ') + u'.'});
    const int count = int(c.formsmatching({pattern}).size());
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYMultiSearchBoxes b = boxesof(boxes, node);
    const kv::diy::DIYQuery q = kv::diy::resolvemultisearch(lexicon, b, {}, compare);
    const int patternbox = int(boxes.split(u'/').indexOf(pattern)) + 1;
    // The limit itself is still allowed. The branch follows the constant, so if the limit is
    // raised, the row numbers have to go up with it or the overflow checks below are never
    // reached.
    if (count <= kv::diy::kDIYWildcardLimit) {
        QCOMPARE(q.overflowmask, 0u);
        QVERIFY(q.runnable());
        return;
    }
    // One bit for each box, starting with bit 0 for box 1: an overflow in box 3 gives 4.
    QCOMPARE(q.overflowmask, 1u << (patternbox - 1));
    QVERIFY(!q.runnable());
    QVERIFY(kv::diy::diyboxerrorsreported(q));
    QCOMPARE(kv::diy::reportboxerrors(q, b),
             QStringLiteral("%1 has too many wildcard matches - box %2")
                 .arg(compare ? QStringLiteral("Compare Corpus") : QStringLiteral("DIY Corpus"))
                 .arg(patternbox));
}

void TestDiyQuery::duplicateWordIdsLoseNoLine()
{
    Corpus c(kCourt);
    // Older files and merges may repeat token ids; give every token the same one.
    const int wordid = c.instances.fieldByName(QStringLiteral("wordid")).index();
    // The rows are walked in their natural order while they are edited, so no active index can
    // move a row during the loop.
    c.instances.setIndexName(QString());
    for (c.instances.first(); !c.instances.eof(); c.instances.next()) {
        c.instances.edit();
        c.instances.field(wordid).setInteger(7);
        c.instances.post();
    }
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYTokenStream stream(c.instances);
    kv::diy::DIYSearchOptions o;
    o.usephrases = true;
    kv::diy::DIYMultiSearchBoxes b = boxesof(QStringLiteral("of_the of_a"), 1);
    // Both phrases begin with "of", so the matcher has to bring two sets of hits together. If it
    // told tokens apart by their id, all of them would look like one and lines would be lost.
    const auto matches = kv::diy::diymatchinginstances(kv::diy::resolvemultisearch(lexicon, b, o, false), stream);
    const QSet<Key> expected =
        c.bruteforce({QStringLiteral("of")},
                     Rule{[](const Sentence &s, int n) { return s.value(n + 1) == u"the" || s.value(n + 1) == u"a"; }});
    QCOMPARE(keysof(matches, stream), expected);
    // Compared with the plain number of matches as well, since the set above would hide a hit that
    // came out twice.
    QCOMPARE(matches.size(), std::size_t(expected.size()));
}

// Checks the eight neighbours of every token against the sentences rebuilt from the rows. The
// window must end where the sentence ends, even though the stream goes on with the tokens of the
// next one.
void TestDiyQuery::windowIsTheSentence()
{
    Corpus c(kCourt);
    const kv::diy::DIYTokenStream stream(c.instances);
    const QMap<int, QString> forms = formsById(c.words);
    const auto sentences = c.sentencemap();
    QCOMPARE(stream.size(), std::size_t(c.instances.recordCount()));
    int lastwords = 0;
    for (std::uint32_t p = 0; p < stream.size(); ++p) {
        const auto &t = stream.at(p);
        const Sentence &s = sentences.value({t.textid, t.sentenceid});
        // Slots 0 to 3 are the places -4 to -1 and slots 4 to 7 are +1 to +4. They hold word ids,
        // and 0 means that there is no token at that place.
        const std::array<qint32, 8> w = stream.window(p);
        const int offsets[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(w[std::size_t(i)] == 0 ? QString() : forms.value(w[std::size_t(i)]),
                     s.value(t.word_number + offsets[i]));
        // For the last token of a sentence the whole right half must be 0. Counting these tokens
        // and comparing with the sentence table shows that each sentence was reached once.
        if (t.word_number == s.lastKey()) {
            ++lastwords;
            QCOMPARE((std::array<qint32, 4>{w[4], w[5], w[6], w[7]}), (std::array<qint32, 4>{}));
        }
    }
    QCOMPARE(lastwords, c.sentences.recordCount());
    QVERIFY(stream.current(c.instances));
    // A single changed field must make the stream stale, although the number of rows is the same
    // as before.
    c.instances.first();
    c.instances.edit();
    c.instances.fieldByName(QStringLiteral("word_number")).setInteger(99);
    c.instances.post();
    QVERIFY(!stream.current(c.instances));
}

// With the frequencies option each match carries a pattern that names what was found. Its divider
// follows the options: "_" without gaps, "*" for an ordered list with gaps, "|" for any order.
void TestDiyQuery::frequenciesPatterns()
{
    Corpus c(kCourt);
    const kv::diy::DIYLexicon lexicon(c.words);
    const kv::diy::DIYTokenStream stream(c.instances);
    const QMap<int, QString> forms = formsById(c.words);
    const QStringList verbs{QStringLiteral("said"), QStringLiteral("walked"), QStringLiteral("talked")};
    for (const bool nogaps : {false, true}) {
        kv::diy::DIYSearchOptions o;
        o.frequencies = true;
        o.nogaps = nogaps;
        const kv::diy::DIYQuery q =
            kv::diy::resolvemultisearch(lexicon, boxesof(QStringLiteral("jury/said walked talked"), 1), o, false);
        const auto matches = kv::diy::diymatchinginstances(q, stream);
        QVERIFY(!matches.empty());
        for (const auto &m : matches) {
            // The co-text form is the one at the slot that satisfied the match: R1 without gaps,
            // else the first of R1 to R4 that holds one of the verbs.
            const std::array<qint32, 8> w = stream.window(m.pos);
            QString satisfied;
            // Slot 4 is the place right after the node and the only one allowed without gaps.
            // Otherwise the search stops at the first verb up to slot 7, so a second verb further
            // on must not replace it in the pattern.
            for (int slot = 4; slot < (nogaps ? 5 : 8) && satisfied.isEmpty(); ++slot)
                if (verbs.contains(forms.value(w[std::size_t(slot)])))
                    satisfied = forms.value(w[std::size_t(slot)]);
            QCOMPARE(m.pattern, u"jury"_s + (nogaps ? u" _ "_s : u" * "_s) + satisfied);
        }
    }
    {
        // Two verbs after the node: the pattern names the one the match used, not the last one.
        Corpus two({u"The jury said walked home."_s, u"The jury walked said home."_s});
        const kv::diy::DIYLexicon twolexicon(two.words);
        const kv::diy::DIYTokenStream twostream(two.instances);
        struct Case {
            bool ordered, nogaps;
            QStringList patterns;
        };
        // The box lists "walked" before "said", the reverse of the first sentence. A pattern taken
        // from the order in the box would be wrong there; the expected ones follow the order in
        // the text, one for each sentence.
        const Case cases[] = {
            {true, true, {u"jury _ said"_s, u"jury _ walked"_s}},
            {true, false, {u"jury * said"_s, u"jury * walked"_s}},
            // Any order takes the first slot from L4 on.
            {false, false, {u"jury | said"_s, u"jury | walked"_s}},
        };
        for (const Case &k : cases) {
            kv::diy::DIYSearchOptions o;
            o.frequencies = true;
            o.orderedlist = k.ordered;
            o.nogaps = k.nogaps;
            const kv::diy::DIYQuery q =
                kv::diy::resolvemultisearch(twolexicon, boxesof(QStringLiteral("jury/walked said"), 1), o, false);
            QStringList patterns;
            for (const auto &m : kv::diy::diymatchinginstances(q, twostream))
                patterns << m.pattern;
            QCOMPARE(patterns, k.patterns);
        }
    }
    // Without co-text every instance counts under its own form, a phrase under the phrase.
    kv::diy::DIYSearchOptions o;
    o.frequencies = true;
    o.usephrases = true;
    // Unlike in a search for lines, an "of" before "the" is counted twice here, once as "of" and
    // once as "of_the".
    const kv::diy::DIYQuery q = kv::diy::resolvemultisearch(lexicon, boxesof(QStringLiteral("of of_the"), 1), o, false);
    QMap<QString, int> perpattern;
    for (const auto &m : kv::diy::diymatchinginstances(q, stream))
        ++perpattern[m.pattern];
    const int ofs = formFrequencies(c.words).value(QStringLiteral("of"));
    const int ofthe = int(c.bruteforce({QStringLiteral("of")}, contiguous({{1, {QStringLiteral("the")}}})).size());
    // In this corpus "of" stands seven times and five of those are followed by "the", so the query
    // gives twelve matches under two patterns.
    QCOMPARE(perpattern, (QMap<QString, int>{{QStringLiteral("of"), ofs}, {QStringLiteral("of_the"), ofthe}}));
}

// The box list comes from a bit mask with bit 0 for box 1: 4 is box 3, 5 is boxes 1 and 3, and
// 0x2b has bits 0, 1, 3 and 5 set, so boxes 1, 2, 4 and 6. One box takes the label as given,
// several take its plural, and an empty mask gives no text at all.
void TestDiyQuery::texthelpers()
{
    QCOMPARE(kv::diy::boxlisttext(QStringLiteral("Check box"), 0), QString());
    QCOMPARE(kv::diy::boxlisttext(QStringLiteral("Check box"), 4), QStringLiteral("Check box 3"));
    QCOMPARE(kv::diy::boxlisttext(QStringLiteral("Check box"), 5), QStringLiteral("Check boxes 1 and 3"));
    QCOMPARE(kv::diy::boxlisttext(QStringLiteral("Check box"), 0x2b), QStringLiteral("Check boxes 1, 2, 4 and 6"));
    QCOMPARE(kv::diy::formatthousands(0), QStringLiteral("0"));
    QCOMPARE(kv::diy::formatthousands(999), QStringLiteral("999"));
    QCOMPARE(kv::diy::formatthousands(1000), QStringLiteral("1,000"));
    QCOMPARE(kv::diy::formatthousands(100000), QStringLiteral("100,000"));
    QCOMPARE(kv::diy::formatthousands(1234567), QStringLiteral("1,234,567"));
    QCOMPARE(kv::diy::diytoomanymatchestext(),
             QStringLiteral("There are too many matches for the node word.\r\rThe maximum number of matches permitted "
                            "is 100,000\r\rPlease try to specify your search more precisely.\r\r"));
}

// Typed text is shown in braces and a saved list in brackets under its name. Empty boxes are
// skipped, except box 1, which is named even when it is empty.
void TestDiyQuery::multisearchdisplay_data()
{
    QTest::addColumn<QString>("boxes"); // the five edits, "/" between them
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("savedbox");
    QTest::addColumn<bool>("phrases");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("searchedbox"); // where the saved list is searched
    QTest::newRow("one box") << u"walk*"_s << QString() << QString() << 0 << false << u"Multisearch {walk*}"_s << 0;
    QTest::newRow("empty boxes skipped") << u"the/jury//said"_s << QString() << QString() << 0 << false
                                         << u"Multisearch {the}+{jury}+{said}"_s << 0;
    QTest::newRow("box 1 is always named")
        << u"/jury"_s << QString() << QString() << 0 << false << u"Multisearch {}+{jury}"_s << 0;
    QTest::newRow("list in box 1") << u"hidden/jury"_s << u"Colours"_s << u"red green"_s << 1 << false
                                   << u"Multisearch [Colours]+{jury}"_s << 1;
    QTest::newRow("list in box 3") << u"the//hidden"_s << u"Colours"_s << u"red green"_s << 3 << false
                                   << u"Multisearch {the}+[Colours]"_s << 3;
    // A list counts only when it has both a name and words. If either is missing, the text typed
    // in that box is shown again and no box is given for the list.
    QTest::newRow("list without words") << u"the//box3"_s << u"Colours"_s << QString() << 3 << false
                                        << u"Multisearch {the}+{box3}"_s << 0;
    QTest::newRow("list without a name") << u"the//box3"_s << QString() << u"red"_s << 3 << false
                                         << u"Multisearch {the}+{box3}"_s << 0;
    QTest::newRow("phrases: box 1 alone")
        << u"of_the/jury"_s << QString() << QString() << 0 << true << u"Multisearch {of_the}"_s << 0;
    // Phrase mode names box 1 alone, but the list's box is still handed back, so the two results
    // have to be read separately.
    QTest::newRow("phrases, list elsewhere")
        << u"of_the/jury/x"_s << u"Colours"_s << u"red"_s << 3 << true << u"Multisearch {of_the}"_s << 3;
}

void TestDiyQuery::multisearchdisplay()
{
    QFETCH(QString, boxes);
    QFETCH(QString, caption);
    QFETCH(QString, words);
    QFETCH(int, savedbox);
    QFETCH(bool, phrases);
    QFETCH(QString, display);
    QFETCH(int, searchedbox);
    kv::diy::DIYMultiSearchBoxes b = boxesof(boxes, 1);
    b.savedcaption = caption;
    b.savedwords = words;
    b.savedbox = savedbox;
    const kv::diy::DIYMultiSearchDisplay d = kv::diy::multisearchdisplaytext(b, phrases);
    QCOMPARE(d.text, display);
    QCOMPARE(d.savedbox, searchedbox);
}

// Runs with a QCoreApplication and no window system, so nothing in these tests may create a
// widget.
QTEST_GUILESS_MAIN(TestDiyQuery)
#include "tst_diyquery.moc"
