// The DIY research tools without the window: the state and captions of each button and
// reference, the offline messages, the size limits, the texts a category selects, the packets,
// and the keywords and key keywords against a second DIY corpus.

#include "diykeynesscheck.h"
#include "diytestcorpus.h"

#include "diyresearchtools.h"

#include <QtTest>
#include <utility>

using namespace diychecks;
using namespace kv::diy;
using B = DIYResearchButton;
using namespace Qt::StringLiterals;

// The data tables carry these two types from addColumn to QFETCH through Qt's meta-type system,
// which is what these declarations are for. The macro has to stay at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(DIYResearchButton)
Q_DECLARE_METATYPE(DIYRequestSize)

namespace {

// The reference name has a colon before each blank, so "Ref: Corpus: B" must come out as "Ref
// Corpus  B" in the captions, with two blanks each time. Without the colons the caption rows would
// not test the replacement.
DIYResearchNames names()
{
    return {u"My Corpus"_s, u"Ref: Corpus: B"_s, u"text1"_s, u"Sport"_s, u"jury"_s};
}

// The result holds only the addresses of the tables in c, so c must outlive it. The order of the
// addresses is positional and has to follow the members of DIYCorpusTables.
DIYCorpusTables tablesof(Corpus &c)
{
    return {&c.texts, &c.sentences, &c.words, &c.instances, &c.pairs, &c.pairInstances, &c.counts};
}

// Reduces a table to a map from one named column to another, so that tests can compare contents
// without depending on row order. Because of the map, a key that occurs in two rows leaves only
// the later value: a check through this helper does not notice duplicate rows.
QMap<QString, int> rowsof(DataSet &t, const char *key, const char *value)
{
    QMap<QString, int> out;
    // The keys are gathered by row number first and paired with the values by the same number
    // below, so the table must not change in between.
    const QStringList keys = [&] {
        QStringList k;
        const int f = t.fieldByName(QString::fromLatin1(key)).index();
        for (int r = 0; r < t.recordCount(); ++r)
            k << t.valueAt(r, f).toString();
        return k;
    }();
    const int v = t.fieldByName(QString::fromLatin1(value)).index();
    for (int r = 0; r < t.recordCount(); ++r)
        out.insert(keys[r], t.valueAt(r, v).toInt());
    return out;
}

} // namespace

// Each test builds its own corpora and result tables, so no test depends on another having run.
// The first three run once per row of their data tables; the rest each work through a small corpus
// whose counts can be checked by hand. Expected values are written out, except in the keyword
// test, which compares with a second calculation.
class TestDiyResearchTools : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the data of a test by the suffix "_data" on its name, so the two slots of a
    // pair can only be renamed together.
    void states_data();
    void states();
    void offlinemessages_data();
    void offlinemessages();
    void sizelimits_data();
    void sizelimits();
    void categorywithapostrophe();
    void itemlists();
    void keykeywordlists();
    void textwords();
    void keywordsagainstcompare();
    void bicexactlytwo();
};

// Values are streamed in column order, so a new column needs a value at the same place in each
// row. A state of -1 means that the button has nothing to offer in that situation; the columns
// after it are then fillers that states() does not compare.
void TestDiyResearchTools::states_data()
{
    QTest::addColumn<DIYResearchButton>("button");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("tooltype");
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("caption2");
    const QString on = u" compared against Ref  Corpus  B"_s; // the reference name's ":" are blanks
    QTest::addRow("keywords online") << B::Keywords << true << 2 << 0 << 10 << 0 << u"Keywords for My Corpus"_s + on
                                     << QString();
    QTest::addRow("keywords compare") << B::Keywords << false << 1 << 0 << 10 << 0 << u"Keywords for My Corpus"_s + on
                                      << QString();
    QTest::addRow("key keywords") << B::KeyKeywords << true << 2 << 1 << 12 << 1 << u"Key Keywords for My Corpus"_s + on
                                  << QString();
    // Key keywords count the texts in which a word is key, and the tool asks for more than one
    // text: two texts give state 1 above, one text gives -1.
    QTest::addRow("key keywords, one text") << B::KeyKeywords << false << 1 << -1 << 0 << 0 << QString() << QString();
    QTest::addRow("associates") << B::KeyAssociates << false << 3 << 1 << 12 << 1
                                << u"Key Associates for jury in My Corpus"_s + on << QString();
    QTest::addRow("associates, one text") << B::KeyAssociates << true << 1 << -1 << 0 << 0 << QString() << QString();
    QTest::addRow("statistics online") << B::WordListStats << true << 1 << 2 << 9 << 2
                                       << u"Wordlist statistics for My Corpus"_s + on << QString();
    // The same button leads to another state, tool type and request when it works against an
    // opened corpus. It also gets a second caption, in which study and reference change places.
    QTest::addRow("statistics compare") << B::WordListStats << false << 1 << 8 << 77 << 8
                                        << u"Wordlist statistics for My Corpus"_s + on
                                        << u"Wordlist statistics for Ref  Corpus  B compared against My Corpus"_s;
    QTest::addRow("MI and LL") << B::MIScores << true << 1 << 3 << 14 << 3
                               << u"Average MI and LL scores for My Corpus"_s + on << QString();
    QTest::addRow("MI and LL, compare") << B::MIScores << false << 1 << -1 << 0 << 0 << QString() << QString();
    // States tell apart what is studied, while requests tell apart what is asked: corpus, text and
    // category statistics have states 2, 4 and 5 but share request 2. In the same way keywords
    // have states 0, 6 and 7 with request 0, and the statistics against an opened corpus have
    // states 8, 9 and 10 with request 8.
    QTest::addRow("text statistics online")
        << B::WordListStatsPerText << true << 1 << 4 << 9 << 2 << u"Wordlist statistics for text1"_s + on << QString();
    QTest::addRow("category statistics online") << B::WordListStatsPerCategory << true << 1 << 5 << 9 << 2
                                                << u"Wordlist statistics for Sport"_s + on << QString();
    QTest::addRow("text keywords") << B::KeywordsPerText << false << 1 << 6 << 10 << 0 << u"Keywords for text1"_s + on
                                   << QString();
    QTest::addRow("category keywords") << B::KeywordsPerCategory << true << 1 << 7 << 10 << 0
                                       << u"Keywords for Sport"_s + on << QString();
    QTest::addRow("text statistics compare")
        << B::WordListStatsPerText << false << 1 << 9 << 77 << 8 << u"Wordlist statistics for text1"_s + on
        << u"Wordlist statistics for Ref  Corpus  B compared against text1"_s;
    QTest::addRow("category statistics compare")
        << B::WordListStatsPerCategory << false << 1 << 10 << 77 << 8 << u"Wordlist statistics for Sport"_s + on
        << u"Wordlist statistics for Ref  Corpus  B compared against Sport"_s;
    QTest::addRow("MWUs") << B::HighlightMWUs << true << 1 << 11 << 99 << 11 << u"MWUs in text1"_s + on << QString();
    QTest::addRow("MWUs, compare") << B::HighlightMWUs << false << 1 << -1 << 0 << 0 << QString() << QString();
}

// Runs one button through diyresearchstate and compares every field the row describes. The last
// check matters most for offline rows: "statistics compare" has online false but request 8, so
// server() must be true, while "keywords compare" with request 0 must stay local.
void TestDiyResearchTools::states()
{
    QFETCH(DIYResearchButton, button);
    QFETCH(bool, online);
    QFETCH(int, texts);
    QFETCH(int, state);
    QFETCH(int, tooltype);
    QFETCH(int, request);
    QFETCH(QString, caption);
    QFETCH(QString, caption2);
    const DIYResearchState s = diyresearchstate(button, online, names(), texts);
    QCOMPARE(s.state, state);
    // An unavailable tool has no meaningful caption or request, so the test ends here for state
    // -1.
    if (state < 0)
        return;
    QCOMPARE(s.tooltype, tooltype);
    QCOMPARE(s.requesttype, request);
    QCOMPARE(s.caption, caption);
    QCOMPARE(s.caption2, caption2);
    // The server answers every online request and every word-list statistics request.
    QCOMPARE(s.server(online), online || request == 8 || request == 11);
}

void TestDiyResearchTools::offlinemessages_data()
{
    QTest::addColumn<DIYResearchButton>("button");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text"); // empty: the compare corpus serves
    const QString none = u"Connect to the Kvo Server or open a previously saved DIY corpus for comparing."_s;
    const QString these = u"These functions are only available when you are connected to the Kvo Server."_s;
    const QString one = u"This function is only available when you are connected to the Kvo Server."_s;
    const QString noref = u"No Reference Corpus"_s, cannot = u"Cannot perform request"_s;
    // The button's number goes into the row name to keep the names distinct, since the loop adds
    // two rows for each button.
    for (B b : {B::Keywords, B::KeyKeywords, B::KeyAssociates, B::KeywordsPerText, B::KeywordsPerCategory}) {
        QTest::addRow("keywords %d with compare", int(b)) << b << true << QString() << QString();
        QTest::addRow("keywords %d without", int(b)) << b << false << noref << none;
    }
    // Here an opened corpus does not make the message go away, it changes it: without one the
    // reference is missing, with one the function itself needs the server.
    for (B b : {B::WordListStats, B::MIScores, B::WordListStatsPerText, B::WordListStatsPerCategory}) {
        QTest::addRow("statistics %d with compare", int(b)) << b << true << cannot << these;
        QTest::addRow("statistics %d without", int(b)) << b << false << noref << none;
    }
    // The message for this button is the same with and without a compare corpus, and speaks of one
    // function rather than several.
    QTest::addRow("MWUs with compare") << B::HighlightMWUs << true << cannot << one;
    QTest::addRow("MWUs without") << B::HighlightMWUs << false << cannot << one;
}

void TestDiyResearchTools::offlinemessages()
{
    QFETCH(DIYResearchButton, button);
    QFETCH(bool, compare);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    const std::optional<DIYMessage> m = diyofflinemessage(button, compare);
    // An empty expected text stands for "no message", so the optional must be empty exactly then.
    // This comparison also makes sure that a missing message fails the test instead of skipping
    // the checks below.
    QCOMPARE(m.has_value(), !text.isEmpty());
    if (m) {
        QCOMPARE(m->caption, caption);
        QCOMPARE(m->text, text);
    }
}

// The sizes are filled by position: words of the first list, words of the second, texts,
// instances, pairs, tokens. Members left out at the end keep their defaults, so DIYRequestSize{1,
// 0, 11} is one word and 11 texts. Most rows exceed a single limit, so that a failure points to
// the check concerned.
void TestDiyResearchTools::sizelimits_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("defaults"); // else 10 files, 100 pairs or instances, 50 headwords
    QTest::addColumn<DIYRequestSize>("size");
    QTest::addColumn<int>("check");
    const int ok = int(DIYSizeCheck::Ok), much = int(DIYSizeCheck::TooMuch), ask = int(DIYSizeCheck::Confirm);
    // The limit itself is still allowed: with 50 headwords, 50 passes and 51 is too much.
    QTest::addRow("keywords, 50 words") << 0 << true << false << DIYRequestSize{50} << ok;
    QTest::addRow("keywords, 51 words") << 0 << true << false << DIYRequestSize{51} << much;
    // Work done locally is not free of limits in general: whole-corpus keywords (state 0) pass
    // with 51 words, but the next row refuses the same size for the keywords of a text (state 6).
    QTest::addRow("keywords here, 51 words") << 0 << false << false << DIYRequestSize{51} << ok;
    QTest::addRow("text keywords here, 51 words") << 6 << false << false << DIYRequestSize{51} << much;
    QTest::addRow("category keywords, 51 words") << 7 << true << false << DIYRequestSize{51} << much;
    QTest::addRow("statistics, 51 words") << 2 << true << false << DIYRequestSize{51} << much;
    QTest::addRow("text statistics, 51 words") << 4 << true << false << DIYRequestSize{51} << much;
    QTest::addRow("two lists, second too long") << 8 << true << false << DIYRequestSize{10, 51} << much;
    QTest::addRow("two lists within") << 10 << true << false << DIYRequestSize{50, 50} << ok;
    QTest::addRow("key keywords, 11 texts") << 1 << true << false << DIYRequestSize{1, 0, 11} << much;
    QTest::addRow("key keywords, 101 instances") << 1 << true << false << DIYRequestSize{1, 0, 2, 101} << much;
    QTest::addRow("key keywords, 51 words") << 1 << true << false << DIYRequestSize{51, 0, 2, 1} << much;
    QTest::addRow("key keywords here, beyond all") << 1 << false << false << DIYRequestSize{51, 0, 11, 101} << ok;
    QTest::addRow("pairs, 101") << 3 << true << false << DIYRequestSize{0, 0, 2, 0, 101} << much;
    QTest::addRow("pair instances, 101") << 3 << true << false << DIYRequestSize{0, 0, 2, 101, 1} << much;
    QTest::addRow("pairs, 11 texts") << 3 << true << false << DIYRequestSize{0, 0, 11, 1, 1} << much;
    QTest::addRow("MWUs, 25 tokens") << 11 << true << false << DIYRequestSize{0, 0, 0, 0, 0, 25} << ok;
    QTest::addRow("MWUs, 26 tokens") << 11 << true << false << DIYRequestSize{0, 0, 0, 0, 0, 26} << much;
    QTest::addRow("pairs, 100,000") << 3 << true << true << DIYRequestSize{0, 0, 2, 100000, 100000} << ok;
    // With the default limits there is a range between acceptance and refusal in which the user is
    // asked. Pairs and their instances are each taken past 100,000 while the other stays at 10, so
    // either one alone must lead to the question.
    QTest::addRow("pairs, 100,001") << 3 << true << true << DIYRequestSize{0, 0, 2, 10, 100001} << ask;
    QTest::addRow("pair instances, 100,001") << 3 << true << true << DIYRequestSize{0, 0, 2, 100001, 10} << ask;
    QTest::addRow("MWUs, 25,000 tokens") << 11 << true << true << DIYRequestSize{0, 0, 0, 0, 0, 25000} << ok;
    QTest::addRow("MWUs, 25,001 tokens") << 11 << true << true << DIYRequestSize{0, 0, 0, 0, 0, 25001} << ask;
    // The question has an upper end too: 25,001 tokens can be confirmed, 2,500,001 are refused
    // outright.
    QTest::addRow("MWUs beyond the limit") << 11 << true << true << DIYRequestSize{0, 0, 0, 0, 0, 2500001} << much;
}

void TestDiyResearchTools::sizelimits()
{
    QFETCH(int, state);
    QFETCH(bool, server);
    QFETCH(bool, defaults);
    QFETCH(DIYRequestSize, size);
    QFETCH(int, check);
    // The enum is compared as int, matching the column type, so a failure shows readable numbers.
    QCOMPARE(int(diychecksize(state, server, size, defaults ? DIYLimits{} : DIYLimits{10, 100, 50})), check);
}

// A category name goes into a quoted filter, so each apostrophe in it has to be doubled or the
// filter would end early. The test checks the filter text first and then the selections made for
// such names.
void TestDiyResearchTools::categorywithapostrophe()
{
    QCOMPARE(diycategoryfilter(u"O'Brien's"_s), u"textcategory='O''Brien''s'"_s);
    // The second category, "O", is what remains of "O'Brien's" when it is cut at its first
    // apostrophe, so a wrongly quoted name could pick text 2. The right answer is texts 1 and 3,
    // with 4 and 5 tokens.
    Corpus c({u"One two three."_s, u"Four five."_s, u"Six seven eight nine."_s},
             {u"O'Brien's"_s, u"O"_s, u"O'Brien's"_s});
    const DIYSelection s = diyselectcategory(c.texts, c.counts, u"O'Brien's"_s);
    QCOMPARE(s.texts, (QSet<qint32>{1, 3}));
    QCOMPARE(s.tokens, 4 + 5); // tokens with the full stops
    // The user's place in the texts stays.
    c.texts.last();
    diyselectcategory(c.texts, c.counts, u"O"_s);
    // The category "O" belongs to record 2, so a cursor left on the match would give 2 here
    // instead of the 3 set by last().
    QCOMPARE(c.texts.recNo(), 3);
    QCOMPARE(diyselectcategory(c.texts, c.counts, u"O"_s).texts, (QSet<qint32>{2}));
}

void TestDiyResearchTools::itemlists()
{
    // Over both texts this gives the 3, cat 3, 12 3, dog 2, a 2 and and 2, besides the
    // punctuation. In text 1 alone it is the 3, cat 2, 12 2, comma 2, dog 1 and full stop 1.
    Corpus c({u"the cat, the cat, 12 12 the dog."_s, u"a cat and a dog and 12."_s});
    DataSet out;
    // Whole corpus: at least twice, punctuation and numbers hidden.
    DIYItemListRule rule;
    rule.minimumfrequency = 2;
    rule.hidepunctuation = rule.hidenumbers = true;
    diyitemlist(out, tablesof(c), rule);
    QCOMPARE(rowsof(out, "lex_form", "lex_freq"),
             (QMap<QString, int>{{u"the"_s, 3}, {u"cat"_s, 3}, {u"dog"_s, 2}, {u"a"_s, 2}, {u"and"_s, 2}}));
    // Numbers shown.
    rule.hidenumbers = false;
    diyitemlist(out, tablesof(c), rule);
    QCOMPARE(rowsof(out, "lex_form", "lex_freq").value(u"12"_s), 3);
    // Text 1 alone, at least twice there: "dog" is there once.
    const DIYSelection one = diyselecttext(c.counts, 1);
    // The rule keeps only a pointer to the selection, so "one" must live as long as the rule is
    // used.
    rule.selection = &one;
    // This minimum counts within the selection, the other one within the whole corpus. "dog"
    // passes the corpus minimum with 2 but occurs once in text 1, so it drops out; "cat" stays and
    // is listed with its 2 in the text, not its 3 in the corpus.
    rule.minimumselected = 2;
    rule.hidenumbers = true;
    diyitemlist(out, tablesof(c), rule);
    QCOMPARE(rowsof(out, "lex_form", "lex_freq"), (QMap<QString, int>{{u"the"_s, 3}, {u"cat"_s, 2}}));
    // Every word of the text at least once, whatever its class.
    diyitemlist(out, tablesof(c), {&one, 0, 1, false, false});
    // With both filters off and a minimum of 1, the frequencies add up to all 11 tokens of text 1,
    // punctuation and numbers included.
    QCOMPARE(rowsof(out, "lex_form", "lex_freq"),
             (QMap<QString, int>{{u"the"_s, 3}, {u"cat"_s, 2}, {u","_s, 2}, {u"12"_s, 2}, {u"dog"_s, 1}, {u"."_s, 1}}));
    QCOMPARE(std::as_const(out).fieldDefs().at(0).type, kv::dataset::FieldType::WideString);
}

void TestDiyResearchTools::keykeywordlists()
{
    // Each text has exactly one visible word that occurs at least twice: red in text 1, blue three
    // times in text 2, green in text 3. That makes three words and three word-in-text instances.
    Corpus c({u"red red blue, green."_s, u"red blue blue blue."_s, u"green, green, red."_s});
    DataSet lexicon, instances, wordcounts;
    const DIYKeyKeywordCounts n = diykeykeywordlists(lexicon, instances, wordcounts, tablesof(c), true, true);
    QCOMPARE(n.texts, 3);
    // "," twice in text 3 is hidden; "red" is in every text but twice only in text 1.
    QCOMPARE(rowsof(lexicon, "lex_form", "lex_id").keys(), (QList<QString>{u"blue"_s, u"green"_s, u"red"_s}));
    QCOMPARE(n.lexicon, 3);
    QCOMPARE(n.instances, 3);
    // The instance rows hold word id, text id and frequency. Joining form and text number into one
    // key such as "red@1" lets one map check all three columns.
    QMap<QString, int> pairs;
    const QMap<int, QString> forms = formsById(c.words);
    for (int r = 0; r < instances.recordCount(); ++r)
        pairs.insert(forms.value(instances.valueAt(r, 0).toInt()) + u'@' + instances.valueAt(r, 1).toString(),
                     instances.valueAt(r, 2).toInt());
    QCOMPARE(pairs, (QMap<QString, int>{{u"red@1"_s, 2}, {u"blue@2"_s, 3}, {u"green@3"_s, 2}}));
    // The subtotals count every token, including punctuation hidden from the lists: text 1 has
    // four words, a comma and a full stop, so 6. They are the text sizes against which frequencies
    // are judged, so hiding must not shrink them.
    QCOMPARE(rowsof(wordcounts, "textid", "subtotal"), (QMap<QString, int>{{u"1"_s, 6}, {u"2"_s, 5}, {u"3"_s, 6}}));
}

void TestDiyResearchTools::textwords()
{
    // Text 1 is there so that sentence numbers running through the whole corpus would show: text 2
    // must still start at 1. The double blank must not produce a token of its own.
    Corpus c({u"Other text."_s, u"Big  MY dog. Run!"_s});
    DataSet out;
    QCOMPARE(diytextwords(out, tablesof(c), 2), 6);
    // Collected as a list, not a map, because here the order of the rows is part of the result.
    QStringList seen;
    for (int r = 0; r < out.recordCount(); ++r)
        seen << u"%1.%2 %3"_s.arg(out.valueAt(r, 0).toInt())
                    .arg(out.valueAt(r, 1).toInt())
                    .arg(out.valueAt(r, 2).toString());
    // As written, not as the lexicon folds them; sentences counted from 1 in the text.
    QCOMPARE(seen, (QStringList{u"1.1 Big"_s, u"1.2 MY"_s, u"1.3 dog"_s, u"1.4 ."_s, u"2.1 Run"_s, u"2.2 !"_s}));
}

void TestDiyResearchTools::keywordsagainstcompare()
{
    // A study corpus where "river" and "boat" stand out, and a reference that uses "the" more.
    QStringList study, reference;
    // Each sentence has 12 tokens with the full stop, of which "the" is 3 and "river" and "boat"
    // are 2 each.
    for (int i = 0; i < 30; ++i)
        study << u"The boat went down the river past the river boat bank."_s;
    study << u"A bank of the river."_s;
    // "the" makes up 4 of 12 tokens here against 3 of 12 in the study sentences, so it is frequent
    // in both but not a keyword of the study corpus.
    for (int i = 0; i < 40; ++i)
        reference << u"The man saw the house and the dog by the road."_s;
    // Gives "boat" and "bank" a reference frequency of 1, while "river" has none, so both cases go
    // through the calculation.
    reference << u"A boat on the bank."_s;
    // The study corpus gets 21 texts: 20 with one sentence each and one with all 31 sentences
    // joined. The key keyword checks below therefore meet very short texts and a longer one.
    Corpus s(study.mid(0, 20) << study.join(u" "_s)), r(reference);
    // Keywords of the whole corpus.
    DataSet items, out;
    DIYItemListRule rule;
    rule.minimumfrequency = 2;
    rule.hidepunctuation = rule.hidenumbers = true;
    diyitemlist(items, tablesof(s), rule);
    calculatediykeywords(out, items, r.words, s.tokens, r.tokens);
    const std::map<QString, KeyRow> expected = expectedKeywords(s.words, s.tokens, r.words, r.tokens);
    // Without this, two empty results would agree and the test would pass having compared nothing.
    QVERIFY(expected.size() >= 3);
    QCOMPARE(out.recordCount(), int(expected.size()));
    for (int row = 0; row < out.recordCount(); ++row) {
        const QString word = out.valueAt(row, 0).toString();
        // Has to come before expected.at(), which throws for a word that is not in the map.
        QVERIFY2(expected.count(word), qPrintable(word));
        const KeyRow &e = expected.at(word);
        QCOMPARE(out.valueAt(row, 1).toLongLong(), e.studyFreq);
        // Frequency per million tokens of the study corpus.
        QCOMPARE(out.valueAt(row, 2).toDouble(), double(e.studyFreq) / double(s.tokens) * 1e6);
        QCOMPARE(out.valueAt(row, 3).toLongLong(), e.refFreq);
        // The tolerance is relative for values above 1 and absolute below, so that a
        // log-likelihood near zero does not demand impossible precision.
        QVERIFY(qAbs(out.valueAt(row, 5).toDouble() - e.ll) < 1e-9 * std::max(1.0, e.ll));
        QVERIFY(out.valueAt(row, 6).toString().endsWith(u"in favour"_s));
    }
    QVERIFY(!expected.count(u"the"_s)); // relatively more frequent in the reference

    // Key keywords and the associates of "river" over the 21 texts.
    DataSet lexicon, instances, counts;
    diykeykeywordlists(lexicon, instances, counts, tablesof(s), true, true);
    // The last argument is the id of the node word; 0 asks for the key keywords themselves rather
    // than the associates of one word.
    calculatediykeykeywords(out, lexicon, instances, counts, r.words, r.tokens, 0);
    const std::map<QString, int> keys = expectedKeyKeywords(s.words, s.instances, s.counts, r.words, r.tokens);
    // Copied into a QMap so that it has the type rowsof returns.
    const QMap<QString, int> expectedcounts(keys);
    QCOMPARE(rowsof(out, "Keyword", "Text_Count"), expectedcounts);
    QVERIFY(!keys.empty());
    // The third column is the share of texts in percent, based on all 21 texts and not only on
    // those with key words: 21 texts would give 100.
    for (int row = 0; row < out.recordCount(); ++row)
        QCOMPARE(out.valueAt(row, 2).toDouble(), out.valueAt(row, 1).toDouble() / 21.0 * 100.0);
    calculatediykeykeywords(out, lexicon, instances, counts, r.words, r.tokens, s.idof(u"river"_s));
    const QMap<QString, int> associates(
        expectedKeyKeywords(s.words, s.instances, s.counts, r.words, r.tokens, u"river"_s));
    // "boat" stands beside "river" in the study sentences, so it has to be an associate; this also
    // keeps the comparison below from passing on two empty maps.
    QVERIFY(associates.contains(u"boat"_s));
    QCOMPARE(rowsof(out, "Keyword", "Text_Count"), associates);
    // A node key nowhere: an empty table, open.
    calculatediykeykeywords(out, lexicon, instances, counts, r.words, r.tokens, s.idof(u"a"_s));
    // "a" occurs once in the whole study corpus, in the last text, so it does not reach the two
    // occurrences that a word needs in a text. A search without results still leaves a table that
    // can be shown.
    QVERIFY(out.isOpen());
    QCOMPARE(out.recordCount(), 0);
    // No study tokens: no table.
    calculatediykeywords(out, items, r.words, 0, r.tokens);
    // The table was open after the previous call, so this shows that the calculation closes it
    // when there is nothing to divide by.
    QVERIFY(!out.isOpen());
}

// Corpus keywords and key keywords treat a BIC of exactly 2 differently: it is enough for the
// first and not enough for the second. A substitute keyness function is passed in, because real
// frequencies would hardly ever hit the boundary.
void TestDiyResearchTools::bicexactlytwo()
{
    // Every word gets the BIC of its study frequency, so the boundary is met exactly.
    const DIYKeyness keyness = [](qint64 o1, qint64, qint64, qint64) {
        kv::results::Keyness k;
        // The log-likelihood and the wording are the same for every word, so only the BIC can
        // decide.
        k.ll = 10;
        // nextafter gives the smallest double above 2, the closest value that can still be told
        // apart from the boundary. Frequencies other than 2 and 3 get 1.5 and fall below it.
        k.bic = o1 == 2 ? 2.0 : o1 == 3 ? std::nextafter(2.0, 3.0) : 1.5;
        k.wording = u"Some evidence in favour"_s;
        return k;
    };
    // Two equal texts make the corpus frequencies twice those in a text, so the same words land on
    // different BIC values: bb has 6 in the corpus (1.5) but 3 in each text (just above 2).
    Corpus s({u"aa aa bb bb bb cc."_s, u"aa aa bb bb bb cc."_s}), r({u"zz."_s});
    DataSet items, out;
    // No selection and a minimum of 2 in the corpus, which "cc" meets exactly; a higher minimum
    // would remove the word the next check is about.
    diyitemlist(items, tablesof(s), {nullptr, 2, 0, true, true});
    calculatediykeywords(out, items, r.words, s.tokens, r.tokens, keyness);
    // Study frequencies: aa 4, bb 6, cc 2: only cc has a BIC of 2, and it is a keyword.
    QCOMPARE(rowsof(out, "Word", "Study_Freq"), (QMap<QString, int>{{u"cc"_s, 2}}));
    // In each text aa occurs twice (BIC 2: not key there), bb three times (just above 2: key).
    DataSet lexicon, instances, counts;
    diykeykeywordlists(lexicon, instances, counts, tablesof(s), true, true);
    calculatediykeykeywords(out, lexicon, instances, counts, r.words, r.tokens, 0, keyness);
    // "bb" is key in both texts, hence 2. "cc" occurs once per text and does not appear, although
    // it was the only keyword of the whole corpus.
    QCOMPARE(rowsof(out, "Keyword", "Text_Count"), (QMap<QString, int>{{u"bb"_s, 2}}));
}

// Starts the tests with a core application only, so they run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDiyResearchTools)
#include "tst_diyresearchtools.moc"
