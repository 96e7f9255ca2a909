// DIY searches on the Brown corpus, imported once through the window's own folder import: the
// single box and the multiple search's boxes through their real buttons, each run's lines
// checked against what the corpus's instance rows say. Skips without the Brown texts
// (bench/brown_to_text.py writes them into <build>/brown-text; KOVAREN_BROWN_TEXT_DIR names
// another folder). KV_SCREENSHOT_DIR keeps the sample dialog and the lines of "said".

#include "checks.h"
#include "diybondingcheck.h"
#include "diybrowntexts.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "checkdiyconcsamplesizeunit.h"
#include "diyquery.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>
#include <algorithm>
#include <set>
#include <tuple>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

using Key = std::tuple<int, int, int>; // text, sentence, word

// Records how the sample dialog was shown.
struct ShowWatch : QObject {
    // One entry per Show event, in order: false when the dialog came up modeless, true when modal.
    // An empty list means it was not shown since the last clear.
    QList<bool> modal;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The mode is read at the moment of showing, since it may have changed by the time the
        // search returns.
        if (e->type() == QEvent::Show)
            modal << Form10->isModal();
        // Returning false lets the event go on to the dialog; the watch observes and swallows
        // nothing.
        return false;
    }
};

// One token of the corpus, in text, sentence and word order.
struct Token {
    // lex is the word's id in the corpus word table, the same id that the result lines hold in
    // their colid and lexical item columns.
    qint32 text, sentence, word, lex;
    // The position alone, without lex: it orders m_tokens and is what shown and expected lines are
    // compared by.
    Key key() const { return {text, sentence, word}; }
};

using Answer = std::function<int(QDialog *)>;

} // namespace

// The slots share one window and one import, so boxes, check boxes and results carry over from one
// test to the next. Each test therefore sets what it depends on before it clicks. Expected lines
// come from m_tokens, read straight from the instance rows, so they do not pass through the search
// code being tested.
class TestDiySearchBrown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void singlebox_data();
    void singlebox();
    void sample();
    void nestedqueries();
    void multisearch_data();
    void multisearch();
    void multisearchrefused_data();
    void multisearchrefused();
    void phrasesbondasoneset();
    void saidaslinesandcards();
    void walkfrequencies();
    void walkplots();
    void saidheshenogaps();

private:
    // Valid only once initTestCase has made the fixture, and until cleanupTestCase resets it.
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // Clicks button; a sample question asked at the end gets answer, and none other may come.
    bool run(QPushButton *button, const Answer &answer = {});
    bool search(const QString &text, const Answer &answer = {});
    void setboxes(const QStringList &boxes, bool phrases);
    bool multisearch(const QStringList &boxes, bool phrases, const Answer &answer = {});
    // Answers the sample question once, while the walk runs: all lines, or a sample.
    QMetaObject::Connection answerduringwalk(bool all);
    // The left side's current lines as positions; a set, so order is lost and repeated positions
    // count once.
    std::set<Key> shownlines();
    // Instances of forms[0] with forms[1..] straight after it in its sentence.
    std::set<Key> bruteforce(const QStringList &forms) const;
    // An unknown form gives -1 and not QHash's default 0, so a misspelt word cannot pass for the
    // word with id 0.
    qint32 idof(const QString &form) const { return m_ids.value(form, -1); }

    std::unique_ptr<MainWindowFixture> m_fixture;
    ShowWatch m_watch;
    // Sorted by key; bruteforce depends on neighbours in the vector being neighbours in the text.
    std::vector<Token> m_tokens;
    QHash<QString, qint32> m_ids;
};

void TestDiySearchBrown::initTestCase()
{
    const QDir folder(brownFolder());
    // Exactly 500 files are required, since later checks count 500 texts. The test leaves before
    // the fixture is built, so a skipped run opens no window.
    if (folder.entryList({u"*.txt"_s}, QDir::Files).size() != 500)
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         "KOVAREN_BROWN_TEXT_DIR)"_s.arg(folder.absolutePath())));
    m_fixture = std::make_unique<MainWindowFixture>();
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    DialogScript script;
    // The script must stand before the click, because both dialogs open while the click is still
    // running. The folder is chosen first, then the second entry (row 1) of the pick list.
    script.expectDialog(u"FolderDialog1"_s, choosefolder(folder.absolutePath()))
        .expectDialog(u"PickDialog1"_s, [](QDialog *d) {
            d->findChild<QListWidget *>(u"PickDialog1List"_s)->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
    QElapsedTimer clock;
    clock.start();
    // The import runs inside this click, so the elapsed time and the record count below are those
    // of the finished import.
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    qInfo("Brown imported in %lld ms", clock.elapsed());
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 500);

    // Four columns read in the same record order, so index i is the same row in each of them.
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    m_tokens.reserve(lex.size());
    for (std::size_t i = 0; i < lex.size(); ++i)
        m_tokens.push_back({text[i], sent[i], word[i], lex[i]});
    // Records need not come in reading order, and bruteforce steps from token i to i + 1 expecting
    // the next word.
    std::sort(m_tokens.begin(), m_tokens.end(), [](const Token &a, const Token &b) { return a.key() < b.key(); });
    // Turns the id-to-form map round, so the tests can name words by spelling.
    const QMap<int, QString> forms = formsById(hub().DIYCorpusWordsClientDataSet1);
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        m_ids.insert(it.value(), it.key());

    QVERIFY(Form10);
    // Installed once for all tests; run() clears the list before each click, so the entries belong
    // to that click.
    Form10->installEventFilter(&m_watch);
    w().showNormal();
    w().resize(1280, 800);
}

void TestDiySearchBrown::cleanupTestCase()
{
    // The filter is taken off while the dialog can still be reached, before the fixture goes.
    if (Form10)
        Form10->removeEventFilter(&m_watch);
    m_fixture.reset();
}

// Returns a bool rather than using QVERIFY, which would leave just this helper; callers wrap it in
// QVERIFY so that the test itself stops.
bool TestDiySearchBrown::run(QPushButton *button, const Answer &answer)
{
    DialogScript script;
    // Without an answer nothing is expected, so a sample question that does come is an unexpected
    // prompt and fails the run. With one, a question that never comes fails it as an unmet
    // expectation.
    if (answer)
        script.expectDialog(u"Form10"_s, answer);
    m_watch.modal.clear();
    QElapsedTimer clock;
    clock.start();
    // The whole search happens inside click(); when it returns, the results can be read.
    button->click();
    // Data-driven tests are logged by row tag, the others by function name.
    qInfo("%s: %lld ms",
          qPrintable(QTest::currentDataTag() ? QString::fromLatin1(QTest::currentDataTag())
                                             : QString::fromLatin1(QTest::currentTestFunction())),
          clock.elapsed());
    const bool ok = script.unexpectedPrompts().isEmpty() && script.unmetExpectations().isEmpty();
    if (!ok)
        qWarning() << script.unexpectedPrompts() << script.unmetExpectations();
    return ok;
}

bool TestDiySearchBrown::search(const QString &text, const Answer &answer)
{
    w().DIYSearchAdvEdit3->setText(text);
    return run(w().DIYCorpusConcordanceButtonAdvGlowButton27, answer);
}

void TestDiySearchBrown::setboxes(const QStringList &boxes, bool phrases)
{
    // In box order, so that edits[0] is the box that the messages call "box 1".
    kv::ui::AdvEdit *edits[] = {w().DIYMultiSearchAdvEdit1, w().DIYMultiSearchAdvEdit2, w().DIYMultiSearchAdvEdit3,
                                w().DIYMultiSearchAdvEdit4, w().DIYMultiSearchAdvEdit5};
    // value(i) gives an empty string past the end of the list, so boxes left filled by an earlier
    // test are cleared. For example, {"jury", "", "zzzq"} fills boxes 1 and 3 and empties 2, 4 and
    // 5.
    for (qsizetype i = 0; i < 5; ++i)
        edits[i]->setText(boxes.value(i));
    w().DIYMultiSearchAdvTrackBar1->setValue(1);
    w().UsemixedphrasequeryCheckBox1->setChecked(phrases);
    // Cleared so that a hint found after the click was written by that click.
    w().DIYMultiSearchHintLabel->clear();
}

bool TestDiySearchBrown::multisearch(const QStringList &boxes, bool phrases, const Answer &answer)
{
    setboxes(boxes, phrases);
    return run(w().DIYMultiSendtoLeftAdvGlowButton, answer);
}

QMetaObject::Connection TestDiySearchBrown::answerduringwalk(bool all)
{
    // The bar's valueChanged arrives while the button's click is still running, which is how the
    // test can act in the middle of a search. The caller must disconnect the returned connection,
    // or it would answer later searches too.
    return connect(w().ProgressTabAdvSmoothProgressBar2, &QProgressBar::valueChanged, this, [all](int v) {
        // Acts only while the bar stands at 1 to 49 and the dialog is up with Tag 2. At 20 with
        // the dialog visible it answers; at 0, or from 50 on, it does nothing.
        if (v <= 0 || v >= 50 || !Form10->isVisible() || Form10->Tag != 2)
            return;
        (all ? static_cast<QRadioButton *>(Form10->NoSampleRadioButton2) : Form10->UseSampleRadioButton1)
            ->setChecked(true);
        // Called directly, as the dialog's own OK handler, after the choice has been set.
        Form10->Button1Click();
    });
}

std::set<Key> TestDiySearchBrown::shownlines()
{
    std::set<Key> out;
    DataSet &lines = hub().LeftLinesClientDataSet1;
    // A side without results may have its data set closed; that reads as no lines.
    if (!lines.isOpen())
        return out;
    const std::vector<qint32> text = ints(lines, "cb_corpus_text"), sent = ints(lines, "node_sent"),
                              word = ints(lines, "cb_word_number");
    for (std::size_t i = 0; i < text.size(); ++i)
        out.insert({text[i], sent[i], word[i]});
    return out;
}

// The reference answer: tries each token as the start and compares the following ones with the
// wanted ids. With {"the", "jury"}, "the" at text 3, sentence 7, word 4 matches if the next token
// is "jury" at 3, 7, 5, and the key kept is (3, 7, 4), the node's own position. An empty list of
// forms would match every token.
std::set<Key> TestDiySearchBrown::bruteforce(const QStringList &forms) const
{
    std::vector<qint32> ids;
    for (const QString &f : forms)
        ids.push_back(idof(f));
    std::set<Key> out;
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < ids.size() && match; ++k) {
            const std::size_t j = i + k;
            // The bounds test comes first and guards the reads after it. Text and sentence must
            // agree, so a match cannot run over a sentence end, and the word numbers must follow
            // on without a gap.
            match = j < m_tokens.size() && m_tokens[j].text == m_tokens[i].text &&
                    m_tokens[j].sentence == m_tokens[i].sentence && m_tokens[j].word == m_tokens[i].word + int(k) &&
                    m_tokens[j].lex == ids[k];
        }
        if (match)
            out.insert(m_tokens[i].key());
    }
    return out;
}

// ---- the single box

void TestDiySearchBrown::singlebox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("forms"); // what the lines are
    QTest::addColumn<bool>("offered");      // the dialog is shown without waiting during the walk
    QTest::addColumn<bool>("asked");        // and asked modally at the end
    QTest::newRow("jury") << u"jury"_s << QStringList{u"jury"_s} << false << false;
    // Typed with a capital but expected to find the lower-case form: the search ignores case.
    QTest::newRow("Jury") << u"Jury"_s << QStringList{u"jury"_s} << false << false;
    // Over 500 candidates, fewer than 500 lines: the unanswered dialog goes away by itself.
    QTest::newRow("the jury") << u"the jury"_s << QStringList{u"the"_s, u"jury"_s} << true << false;
    // Shown modeless during the walk and then asked at the end, yet with a single show event
    // expected, as the answer at the end comes through the script.
    QTest::newRow("said, all shown") << u"said"_s << QStringList{u"said"_s} << true << true;
}

void TestDiySearchBrown::singlebox()
{
    QFETCH(QString, text);
    QFETCH(QStringList, forms);
    QFETCH(bool, offered);
    QFETCH(bool, asked);
    const std::set<Key> expected = bruteforce(forms);
    // Two empty sets would compare equal and prove nothing.
    QVERIFY(!expected.empty());
    // Checks that the corpus still fits the row: above 500 lines the question comes, and up to
    // 3,000 the choice to show everything is open.
    if (forms.size() == 1 && asked)
        QVERIFY2(expected.size() > 500 && expected.size() <= 3000, "a sample is offered, all may be shown");
    // Read inside the answer, while the question is open. It stays false in rows where nothing is
    // asked, so one comparison with asked serves both kinds.
    bool noenabled = false;
    QVERIFY(search(text, asked ? Answer([&](QDialog *) {
                       noenabled = Form10->NoSampleRadioButton2->isEnabled();
                       Form10->NoSampleRadioButton2->setChecked(true);
                       Form10->Button1Click();
                       return int(QDialog::Accepted);
                   })
                               : Answer()));
    QCOMPARE(shownlines(), expected);
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QVERIFY(w().ResultSource == rsLeftDIY || w().ResultSource == rsBothDIY);
    QVERIFY(!Form10->isVisible());
    // One modeless show if the dialog was offered, no show at all otherwise; a modal show would
    // add true and fail.
    QCOMPARE(m_watch.modal, offered ? QList<bool>{false} : QList<bool>{});
    QCOMPARE(noenabled, asked);
    // The second word must stand in the first slot to the right of the node on each line.
    if (forms.size() == 2) {
        const std::vector<qint32> r1 = ints(hub().LeftLinesClientDataSet1, "r1colid");
        QVERIFY(std::all_of(r1.cbegin(), r1.cend(), [&](qint32 id) { return id == idof(forms[1]); }));
    }
}

void TestDiySearchBrown::sample()
{
    // Accumulates over the four runs below, so a single run with the choice enabled is enough to
    // fail the check.
    bool offered = false;
    auto sampleof = [&](bool fixed) {
        const bool ok = search(u"the"_s, [&](QDialog *) {
            offered = offered || Form10->NoSampleRadioButton2->isEnabled();
            Form10->UseSampleRadioButton1->setChecked(true);
            Form10->SpinEdit1->setValue(500);
            Form10->FixedRandomCheckBox1->setChecked(fixed);
            Form10->Button1Click();
            return int(QDialog::Accepted);
        });
        // A failed search gives an empty set, which the size checks below then report.
        return ok ? shownlines() : std::set<Key>{};
    };
    // With the fixed random box ticked, the same search must draw the same 500 lines twice.
    const std::set<Key> a = sampleof(true), b = sampleof(true);
    // More than 3,000 lines: "No.  Display all results." is not offered.
    QVERIFY(!offered);
    QCOMPARE(a.size(), std::size_t(500));
    QCOMPARE(a, b);
    const std::set<Key> c = sampleof(false), d = sampleof(false);
    QCOMPARE(c.size(), std::size_t(500));
    QCOMPARE(d.size(), std::size_t(500));
    // Two free draws of 500 from more than 3,000 lines could coincide, but the chance is
    // negligible.
    QVERIFY(c != d);
    // A sample must consist of real matches. std::includes needs sorted ranges, which std::set
    // provides; b is left out because it equals a.
    const std::set<Key> all = bruteforce({u"the"_s});
    for (const std::set<Key> *s : {&a, &c, &d})
        QVERIFY(std::includes(all.cbegin(), all.cend(), s->cbegin(), s->cend()));
}

// Three queries, each looser than the one before: the two words adjacent, then with "*" between
// them, then with "|". Each result must contain the previous one and be larger.
void TestDiySearchBrown::nestedqueries()
{
    std::set<Key> found[3];
    const QString texts[] = {u"said he"_s, u"said * he"_s, u"said | he"_s};
    for (int i = 0; i < 3; ++i) {
        const QMetaObject::Connection c = answerduringwalk(true);
        // No answer is passed, so the question has to be settled during the walk; one left for the
        // end would fail the run.
        const bool ok = search(texts[i]);
        // Disconnected before the check, since a failing QVERIFY2 returns at once and would leave
        // the connection in place.
        disconnect(c);
        QVERIFY2(ok, qPrintable(texts[i]));
        found[i] = shownlines();
    }
    QVERIFY(!found[0].empty());
    QCOMPARE(found[0], bruteforce({u"said"_s, u"he"_s}));
    // Size and inclusion together show a proper superset; size alone would accept a different set
    // of lines.
    QVERIFY(found[1].size() > found[0].size());
    QVERIFY(found[2].size() > found[1].size());
    QVERIFY(std::includes(found[1].cbegin(), found[1].cend(), found[0].cbegin(), found[0].cend()));
    QVERIFY(std::includes(found[2].cbegin(), found[2].cend(), found[1].cbegin(), found[1].cend()));
}

// ---- the multiple search

void TestDiySearchBrown::multisearch_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("phrases");
    // The two rows take different paths: a pattern with several node forms and no question, and a
    // single phrase that must be sampled.
    QTest::newRow("walk*") << QStringList{u"walk*"_s} << false;
    QTest::newRow("of_the as a phrase") << QStringList{u"of_the"_s} << true;
}

void TestDiySearchBrown::multisearch()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, phrases);
    std::set<Key> expected;
    std::set<qint32> forms;
    if (phrases) {
        // The underscore joins the words of a phrase: "of_the" becomes {"of", "the"}. The node is
        // the first word, so the lines' lexical item is "of" alone.
        expected = bruteforce(boxes.front().split(u'_'));
        forms = {idof(u"of"_s)};
    } else {
        // Every form the pattern takes, and all their instances.
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
            if (it.key().startsWith(u"walk"_s))
                forms.insert(it.value());
        for (const Token &t : m_tokens)
            if (forms.count(t.lex))
                expected.insert(t.key());
        // Makes sure the pattern really spreads over several forms, which the check for no summary
        // row below relies on.
        QVERIFY(forms.size() > 5);
        QVERIFY2(expected.size() <= 500, "no sample question");
    }
    // "of the" comes far more than 3,000 times: only a sample.
    bool noenabled = true;
    QVERIFY(multisearch(boxes, phrases,
                        phrases ? Answer([&](QDialog *) {
                            noenabled = Form10->NoSampleRadioButton2->isEnabled();
                            Form10->UseSampleRadioButton1->setChecked(true);
                            Form10->SpinEdit1->setValue(500);
                            Form10->Button1Click();
                            return int(QDialog::Accepted);
                        })
                                : Answer()));
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QVERIFY(w().DIYMultiSearchHintLabel->text().isEmpty());
    const std::set<Key> shown = shownlines();
    const std::vector<qint32> lexical = ints(hub().LeftLinesClientDataSet1, "cb_lexical_item");
    // Equality both ways: no line has a foreign node, and each expected form has at least one
    // line.
    QCOMPARE(std::set<qint32>(lexical.cbegin(), lexical.cend()), forms);
    const QString display = u"Multisearch {"_s + boxes.front() + u'}';
    QCOMPARE(w().leftsidesearchdisplaying, display);
    DataSet &summary = hub().CategorySummaryClientDataSet1;
    if (phrases) {
        QVERIFY(!noenabled);
        QCOMPARE(shown.size(), std::size_t(500));
        // Which 500 are drawn is not fixed here, so the lines are checked as a subset of the
        // matches.
        QVERIFY(std::includes(expected.cbegin(), expected.cend(), shown.cbegin(), shown.cend()));
        const std::vector<qint32> r1 = ints(hub().LeftLinesClientDataSet1, "r1colid");
        QVERIFY(std::all_of(r1.cbegin(), r1.cend(), [&](qint32 id) { return id == idof(u"the"_s); }));
        // One node entry: the summary counts every match, before the sample.
        QVERIFY(summary.isOpen());
        summary.first();
        QCOMPARE(summary.fieldByName(u"themwu"_s).asString(), display);
        QCOMPARE(summary.fieldByName(u"cb_freq"_s).asInteger(), int(expected.size()));
    } else {
        QCOMPARE(shown, expected);
        // Several forms: no summary row.
        QVERIFY(!summary.isOpen() || summary.isEmpty());
    }
}

void TestDiySearchBrown::multisearchrefused_data()
{
    // Each row fills either hint or message; the empty one states that this kind of notice must
    // not appear.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("hint");    // the page's message
    QTest::addColumn<QString>("message"); // or the message box's text
    QTest::newRow("t*") << QStringList{u"t*"_s} << u"DIY Corpus has too many wildcard matches - box 1"_s << QString();
    QTest::newRow("*ing") << QStringList{u"*ing"_s} << u"DIY Corpus has too many wildcard matches - box 1"_s
                          << QString();
    QTest::newRow("*ing as co-text") << QStringList{u"the"_s, u"*ing"_s}
                                     << u"DIY Corpus has too many wildcard matches - box 2"_s << QString();
    // The empty second box still counts: the message names the box's place on the page, 3, not its
    // rank among the filled ones.
    QTest::newRow("no matches") << QStringList{u"jury"_s, QString(), u"zzzq"_s}
                                << u"DIY Corpus has no matches for box 3"_s << QString();
    QTest::newRow("the of and") << QStringList{u"the of and"_s} << QString()
                                << kv::ui::messageText(kv::diy::diytoomanymatchestext());
}

// Refused before anything of the side changes.
void TestDiySearchBrown::multisearchrefused()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, hint);
    QFETCH(QString, message);
    // Gives the left side known contents, so that a change made by the refused search would show.
    QVERIFY(search(u"jury"_s));
    const std::set<Key> before = shownlines();
    const TResultSource source = w().ResultSource;
    const QString title = w().leftsidesearchdisplaying;
    setboxes(boxes, false);
    // This test clicks the button itself instead of going through run(), so it has to clear the
    // watch too.
    m_watch.modal.clear();
    DialogScript script;
    if (!message.isEmpty())
        script.expectMessage(u"There are too many matches for the node word."_s, kv::ui::Ok);
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The expectation above matches on a part of the text; here the complete message is compared.
    if (!message.isEmpty())
        QCOMPARE(script.prompts().front().text, message);
    QCOMPARE(w().DIYMultiSearchHintLabel->text(), hint);
    QCOMPARE(shownlines(), before);
    QCOMPARE(w().ResultSource, source);
    QCOMPARE(w().leftsidesearchdisplaying, title);
    // The refusal must come before the sample dialog is ever shown.
    QVERIFY(m_watch.modal.isEmpty());
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    // An enabled cancel button would mean the refused search had left the window in its running
    // state.
    QVERIFY(!w().CancelWordlistButton->isEnabled());
}

// "grand jury" and the other "grand"s: two entries of one form, whose lines bond as one set.
void TestDiySearchBrown::phrasesbondasoneset()
{
    // The space separates two entries and the underscore joins a phrase, so this asks for "grand
    // jury" and for "grand". Together they cover the instances of "grand", each expected once by
    // position.
    QVERIFY(multisearch({u"grand_jury grand"_s}, true));
    DataSet &lines = hub().LeftLinesClientDataSet1;
    QCOMPARE(shownlines(), bruteforce({u"grand"_s}));
    QVERIFY2(lines.recordCount() <= 500, "set bonding is computed");
    const std::vector<qint32> lexical = ints(lines, "cb_lexical_item"), both = ints(lines, "cb_conc_set_bonding"),
                              left = ints(lines, "cb_conc_set_bonding_left"),
                              right = ints(lines, "cb_conc_set_bonding_right");
    // The four places left of the node, then the four right of it, in reading order. Index 4 is
    // therefore R1, the word straight after the node.
    static const char *const slotnames[] = {"l4colid", "l3colid", "l2colid", "l1colid",
                                            "r1colid", "r2colid", "r3colid", "r4colid"};
    // Turns the columns into one window per line: windows[i][k] is slot k of line i, in record
    // order.
    std::vector<std::array<qint32, 8>> windows(lexical.size());
    for (std::size_t k = 0; k < 8; ++k) {
        const std::vector<qint32> v = ints(lines, slotnames[k]);
        for (std::size_t i = 0; i < v.size(); ++i)
            windows[i][k] = v[i];
    }
    QVERIFY(std::all_of(lexical.cbegin(), lexical.cend(), [&](qint32 id) { return id == idof(u"grand"_s); }));
    // Computed over all lines together, the result the program should have stored.
    const std::vector<kv::diy::DIYBonding> expected = bondingof(windows);
    // Bonded entry by entry ("grand jury" apart from the rest), lines would differ.
    std::vector<std::array<qint32, 8>> jury, rest;
    // "jury" at R1 tells the phrase's lines from the rest. Both parts keep the order of the lines.
    for (const auto &window : windows)
        (window[4] == idof(u"jury"_s) ? jury : rest).push_back(window);
    QVERIFY(!jury.empty() && !rest.empty());
    const std::vector<kv::diy::DIYBonding> a = bondingof(jury), b = bondingof(rest);
    // ja and rb count how far each part has been read. Since the parts kept their order, lines of
    // kind jury, rest, jury take a[0], b[0], a[1].
    std::size_t ja = 0, rb = 0, differ = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const kv::diy::DIYBonding apart = windows[i][4] == idof(u"jury"_s) ? a[ja++] : b[rb++];
        differ += !(apart == expected[i]);
    }
    qInfo("%zu of %zu lines bond otherwise entry by entry", differ, windows.size());
    // If both ways of grouping gave the same values, the comparison below could not tell them
    // apart.
    QVERIFY(differ > 0);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const kv::diy::DIYBonding got{both[i], left[i], right[i]};
        QVERIFY2(got == expected[i], qPrintable(u"line %1 of %2: %3 %4 %5, expected %6 %7 %8"_s.arg(i)
                                                    .arg(windows.size())
                                                    .arg(got.both)
                                                    .arg(got.left)
                                                    .arg(got.right)
                                                    .arg(expected[i].both)
                                                    .arg(expected[i].left)
                                                    .arg(expected[i].right)));
    }
}

// ---- the pictures

void TestDiySearchBrown::saidaslinesandcards()
{
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // Events are processed before the grab so that pending painting is done. Without a folder
    // nothing is saved, but the rest of the test still runs.
    auto shot = [&](QWidget *widget, const QString &name) {
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            QVERIFY(widget->grab().save(u"%1/diysearch_%2.png"_s.arg(shots, name)));
    };
    QVERIFY(search(u"said"_s, [&](QDialog *) {
        // As it stands on screen when asked.
        Form10->show();
        shot(Form10, u"sampledialog"_s);
        Form10->NoSampleRadioButton2->setChecked(true);
        Form10->Button1Click();
        return int(QDialog::Accepted);
    }));
    // Counts are enough here, as singlebox compares the lines of "said" themselves.
    QCOMPARE(shownlines().size(), bruteforce({u"said"_s}).size());
    QVERIFY(QTest::qWaitForWindowExposed(&w()));
    auto *grid = static_cast<kv::ui::DataGrid *>(w().DBAdvGrid1);
    // Remembers which of the first three view options is checked, to put it back at the end; one
    // of them is expected to be.
    QAction *before = *std::find_if(w().ViewOptionsItems.cbegin(), w().ViewOptionsItems.cbegin() + 3,
                                    [](const QAction *a) { return a->isChecked(); });
    w().ViewOptionsItems[1]->trigger();
    shot(&w(), u"said_lines"_s);
    w().ViewOptionsItems[2]->trigger();
    // The row heights are fitted some time after the switch, so the picture waits for the first
    // row.
    KV_TRY_VERIFY(grid->rowHeightFitted(0));
    shot(&w(), u"said_cards"_s);
    before->trigger();
}

// ---- the multiple search's tool tables

namespace {

// The Brown forms "walk*" takes: those that begin with "walk", as the lexicon spells them.
QStringList walkforms(const QHash<QString, qint32> &ids)
{
    QStringList forms;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (it.key().startsWith(u"walk"_s))
            forms << it.key();
    // QHash has no stable order; sorting makes the list the same from run to run.
    forms.sort();
    return forms;
}

// Looks on the page now in front, so it must be called straight after the run that opened it.
// Gives null when that page holds no such grid, which callers check.
kv::ui::StringGrid *shownresultgrid(TForm5 &w)
{
    return w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
}

} // namespace

void TestDiySearchBrown::walkfrequencies()
{
    setboxes({u"walk*"_s}, false);
    // setboxes leaves this box alone, so the test sets it itself.
    w().DIYMultiSearchNoGapsCheckBox1->setChecked(false);
    QVERIFY(run(w().DIYMultiSearchFrequenciesAdvGlowButton));
    const QStringList forms = walkforms(m_ids);
    QVERIFY(forms.size() > 3);
    // One row per form: its instances, and per million of the corpus's tokens.
    DataSet &rows = hub().KeyWordClientDataSet;
    QCOMPARE(rows.fieldNames(), (QStringList{u"Word"_s, u"Frequency"_s, u"Per_Million"_s}));
    QMap<QString, int> got;
    const double tokens = w().DIYWordlistSummaryLabelTag;
    // Also keeps the division below away from zero.
    QVERIFY(tokens > 1000000);
    for (rows.first(); !rows.eof(); rows.next()) {
        const int f = rows.fieldByName(u"Frequency"_s).asInteger();
        got.insert(rows.fieldByName(u"Word"_s).asString(), f);
        // For example, 50 instances in 1,250,000 tokens make 40 per million.
        QCOMPARE(rows.fieldByName(u"Per_Million"_s).asFloat(), f / tokens * 1000000.0);
    }
    QMap<QString, int> expected;
    for (const QString &f : forms)
        expected.insert(f, int(bruteforce({f}).size()));
    // Comparing the maps finds missing and extra words. A repeated word would only overwrite its
    // entry in got, which the grid's row count below would reveal.
    QCOMPARE(got, expected);
    QCOMPARE(hub().KeyMWUClientDataSet.recordCount(), 0);
    kv::ui::StringGrid *grid = shownresultgrid(w());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), int(forms.size()));
    QCOMPARE(grid->property("Tag").toInt(), 4);
    const int at = w().SearchHistoryAdvOfficePager2->activePageIndex();
    QCOMPARE(w().SearchHistoryAdvOfficePager2->tabBar()->tabToolTip(at), u"Frequencies for Multisearch {walk*}"_s);
    // Unlike a search for lines, a table leaves the search page in front.
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
}

void TestDiySearchBrown::walkplots()
{
    setboxes({u"walk*"_s}, false);
    QVERIFY(run(w().DIYMultiSearchPlotsAdvGlowButton));
    // One hit row per line "walk*" gives, and each text's length beside them.
    std::set<Key> lines;
    // Collected in one set over all the forms; the keys are positions, so two forms cannot share
    // one.
    for (const QString &f : walkforms(m_ids)) {
        const std::set<Key> one = bruteforce({f});
        lines.insert(one.cbegin(), one.cend());
    }
    // The texts with at least one hit; the plot has a row for each of these, not for all 500.
    QSet<int> texts;
    for (const Key &k : lines)
        texts << std::get<0>(k);
    // The plot drew from the hits and from every text's length (the 500 texts' counts).
    QCOMPARE(hub().DIYCorpusSubTotalCountsClientDataSet1.recordCount(), 500);
    kv::ui::StringGrid *grid = shownresultgrid(w());
    QVERIFY(grid);
    QCOMPARE(grid->property("Tag").toInt(), 20);
    // The last row holds the total, so the text rows are 0 to total - 1.
    const int total = grid->rowCount() - 1;
    QCOMPARE(total, int(texts.size()));
    int sum = 0;
    for (int r = 0; r < total; ++r)
        sum += grid->cellText(2, r).remove(u',').toInt();
    QCOMPARE(sum, int(lines.size()));
    QCOMPARE(grid->cellText(1, total), u"Total"_s);
    QCOMPARE(grid->cellText(2, total).remove(u',').toInt(), int(lines.size()));
    const int at = w().SearchHistoryAdvOfficePager2->activePageIndex();
    QCOMPARE(w().SearchHistoryAdvOfficePager2->tabBar()->tabToolTip(at), u"Plots for Multisearch {walk*}"_s);
}

// Node "said", "he she" in box 2, no gaps: each pattern counts the lines with that word at R1.
void TestDiySearchBrown::saidheshenogaps()
{
    setboxes({u"said"_s, u"he she"_s}, false);
    // Set after setboxes, which does not touch it, and cleared again after the run so that it does
    // not stay on.
    w().DIYMultiSearchNoGapsCheckBox1->setChecked(true);
    QVERIFY(run(w().DIYMultiSearchFrequenciesAdvGlowButton));
    w().DIYMultiSearchNoGapsCheckBox1->setChecked(false);
    QMap<QString, int> got;
    DataSet &rows = hub().KeyWordClientDataSet;
    for (rows.first(); !rows.eof(); rows.next())
        got.insert(rows.fieldByName(u"Word"_s).asString(), rows.fieldByName(u"Frequency"_s).asInteger());
    // Each word in box 2 makes a pattern of its own, named with " _ " between node and co-text.
    // Without gaps, its count is that of the adjacent pairs bruteforce finds.
    const QMap<QString, int> expected{{u"said _ he"_s, int(bruteforce({u"said"_s, u"he"_s}).size())},
                                      {u"said _ she"_s, int(bruteforce({u"said"_s, u"she"_s}).size())}};
    // Both counts must be above zero, or the "he" and "she" rows would not test anything.
    QVERIFY(expected.first() > 0 && expected.last() > 0);
    QCOMPARE(got, expected);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
KV_WINDOW_TEST_MAIN(TestDiySearchBrown)
#include "tst_diysearch_brown.moc"
