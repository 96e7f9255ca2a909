// The DIY corpus's own concordance through the real window: a pasted corpus made once for the
// class, the single box's "Search" with its sample question answered by script, and the lines
// compared with what the corpus's instance rows say.

#include "checks.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "checkdiyconcsamplesizeunit.h"
#include "diyconcordance.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>
#include <map>
#include <set>
#include <tuple>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

using Key = std::tuple<int, int, int>; // text, sentence, word

// "said" 657 times (a sample is offered, all may be shown), "the" over 3,000 times (only a
// sample), "jury" 10 times, "the jury" 8 times; "oak", "elm", "ash" and "yew" at the sample
// question's limits: 500, 501, 3,000 and 3,001 times.
QString corpustext()
{
    // The counts come from whole sentences: "the" is 650 × 3 + 600 × 2 + 7 + 1 = 3,158, "said" is
    // 650 + 7 = 657, and "jury" is 7 + 3 = 10. Changing a sentence or a loop bound moves these
    // totals, and with them the side of the 500 and 3,000 limits that the tests rely on.
    QStringList s;
    for (const auto &[word, times] :
         {std::pair{u"Oak."_s, 500}, {u"Elm."_s, 501}, {u"Ash."_s, 3000}, {u"Yew."_s, 3001}})
        for (int i = 0; i < times; ++i)
            s << word;
    for (int i = 0; i < 650; ++i)
        s << u"He said the man saw the dog by the river."_s;
    for (int i = 0; i < 600; ++i)
        s << u"The cat sat on the mat."_s;
    for (int i = 0; i < 7; ++i)
        s << u"The jury said he was out."_s;
    // Three different places for "jury": after "the", after "a" and at the start of a sentence.
    // Only the first adds to "the jury", which makes 7 + 1 = 8.
    s << u"The jury left."_s << u"A jury sat."_s << u"Jury duty."_s;
    // Blank lines keep the items apart as paragraphs, yet the import must still count the whole
    // paste as one text.
    return s.join(u"\n\n"_s);
}

// Records how the sample dialog was shown, and whether it offered all the lines.
struct ShowWatch : QObject {
    // One entry in each list per show event, in step with each other. search() empties both, so
    // they cover the latest search only.
    QList<bool> modal, all;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            modal << Form10->isModal();
            all << Form10->NoSampleRadioButton2->isEnabled();
        }
        // False lets the event go on to the dialog, so watching does not change how it is shown.
        return false;
    }
};

} // namespace

// All tests share one window, one imported corpus and one event filter, and a search's lines stay
// until something replaces them. Tests that check for unchanged lines therefore run their own
// search first and compare with that. Qt Test runs the slots in the order of declaration and calls
// a slot with a _data partner once per row.
class TestDiyConcordanceWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void singlebox_data();
    void singlebox();
    void fixedandfreesample();
    void nestedqueries();
    void errorsleavethelines_data();
    void errorsleavethelines();
    void stopendsthewalk();
    void wordlistfollowsthebox();
    void compareoffline();
    void requestswaitforthewalk();

private:
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // Runs "Search" on the box's text; the dialog, when it comes modally, gets answer.
    bool search(const QString &text, const std::function<int(QDialog *)> &answer = {});
    std::set<Key> shownlines();
    std::set<Key> bruteforce(const QStringList &forms); // instances of the first form followed by the others
    // Looks a word id up by its form, with 0 as the fallback. The forms are compared as stored, so
    // callers pass lower case: the "Jury" row searches with a capital but expects u"jury".
    qint32 idof(const QString &form) { return qint32(formsById(hub().DIYCorpusWordsClientDataSet1).key(form, 0)); }

    std::unique_ptr<MainWindowFixture> m_fixture;
    ShowWatch m_watch;
};

void TestDiyConcordanceWindow::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(corpustext());
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
    // The import leaves what the searches reuse made, so the first search does not make it.
    QVERIFY(w().diycorpuscache && w().diycorpuscache->stream().current(hub().DIYCorpusWordInstancesClientDataSet1));
    // The filter goes on after the import, so only shows caused by searches are recorded.
    QVERIFY(Form10);
    Form10->installEventFilter(&m_watch);
}

void TestDiyConcordanceWindow::cleanupTestCase()
{
    // Qt Test calls this even when initTestCase stopped early, so the dialog may not be there.
    if (Form10)
        Form10->removeEventFilter(&m_watch);
    m_fixture.reset();
}

bool TestDiyConcordanceWindow::search(const QString &text, const std::function<int(QDialog *)> &answer)
{
    // The script lives for the whole click. Without an answer it expects nothing, so a modal
    // question makes the search fail; with one, a question that never comes fails it too.
    DialogScript script;
    if (answer)
        script.expectDialog(u"Form10"_s, answer);
    m_watch.modal.clear();
    m_watch.all.clear();
    w().DIYSearchAdvEdit3->setText(text);
    w().DIYCorpusConcordanceButtonAdvGlowButton27->click();
    const bool ok = script.unexpectedPrompts().isEmpty() && script.unmetExpectations().isEmpty();
    if (!ok)
        qWarning() << script.unexpectedPrompts() << script.unmetExpectations();
    // The result is returned, not checked here, because QVERIFY would only leave this helper and
    // not the calling test. Callers wrap the call in QVERIFY.
    return ok;
}

std::set<Key> TestDiyConcordanceWindow::shownlines()
{
    // A set gives the sorted order that std::includes needs and makes comparisons independent of
    // row order. Equal positions fall together, so it compares places in the corpus, not numbers
    // of rows.
    std::set<Key> out;
    DataSet &lines = hub().LeftLinesClientDataSet1;
    // A closed table counts as no lines, which is what a stopped search may leave behind.
    if (!lines.isOpen())
        return out;
    const std::vector<qint32> text = ints(lines, "cb_corpus_text"), sent = ints(lines, "node_sent"),
                              word = ints(lines, "cb_word_number");
    for (std::size_t i = 0; i < text.size(); ++i)
        out.insert({text[i], sent[i], word[i]});
    return out;
}

std::set<Key> TestDiyConcordanceWindow::bruteforce(const QStringList &forms)
{
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    // Index from position to word id, so the words after a candidate can be looked up without
    // relying on the order of the instance rows.
    std::map<Key, qint32> at;
    for (std::size_t i = 0; i < lex.size(); ++i)
        at[{text[i], sent[i], word[i]}] = lex[i];
    std::set<Key> out;
    for (std::size_t i = 0; i < lex.size(); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < forms.size() && match; ++k) {
            // Form k must stand exactly k words after the candidate in the same sentence. For "the
            // jury", "The jury left." matches at "the" (k = 0) and finds "jury" one further on (k
            // = 1); "A jury sat." already fails at k = 0. A position past the sentence's end is
            // not in the map and ends the match.
            const auto it = at.find({text[i], sent[i], word[i] + int(k)});
            match = it != at.end() && it->second == idof(forms[k]);
        }
        if (match)
            out.insert({text[i], sent[i], word[i]});
    }
    return out;
}

void TestDiyConcordanceWindow::singlebox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("forms"); // what the lines are
    QTest::addColumn<bool>("offered");      // the dialog is shown without waiting during the walk
    QTest::addColumn<bool>("asked");        // and asked modally at the end
    // This is the state of the option in the dialog, not the outcome. "the jury" has false, since
    // its candidates pass 3,000, yet its 8 lines are all shown because the question is never
    // asked.
    QTest::addColumn<bool>("all");          // "No.  Display all results." offered (and chosen)
    QTest::newRow("jury") << u"jury"_s << QStringList{u"jury"_s} << false << false << true;
    QTest::newRow("Jury") << u"Jury"_s << QStringList{u"jury"_s} << false << false << true;
    // Over 3,000 candidates, fewer than 500 lines: the unanswered dialog goes away by itself.
    QTest::newRow("the jury") << u"the jury"_s << QStringList{u"the"_s, u"jury"_s} << true << false << false;
    QTest::newRow("said, all shown") << u"said"_s << QStringList{u"said"_s} << true << true << true;
    // This row and the next three stand on both sides of each limit: 500 asks nothing and 501
    // asks; 3,000 may still be shown whole and 3,001 may not.
    QTest::newRow("500 lines, no question") << u"oak"_s << QStringList{u"oak"_s} << false << false << true;
    QTest::newRow("501 lines, all shown") << u"elm"_s << QStringList{u"elm"_s} << true << true << true;
    QTest::newRow("3,000 lines, all shown") << u"ash"_s << QStringList{u"ash"_s} << true << true << true;
    QTest::newRow("3,001 lines, only a sample") << u"yew"_s << QStringList{u"yew"_s} << true << true << false;
}

void TestDiyConcordanceWindow::singlebox()
{
    QFETCH(QString, text);
    QFETCH(QStringList, forms);
    QFETCH(bool, offered);
    QFETCH(bool, asked);
    QFETCH(bool, all);
    bool noenabled = false;
    // Rows that are not asked pass an empty function, so search() then treats any modal dialog as
    // a failure. The answer takes all the lines where the option is enabled and a sample of 500
    // where it is not.
    const bool ok = search(text, asked ? std::function<int(QDialog *)>([&](QDialog *) {
                               noenabled = Form10->NoSampleRadioButton2->isEnabled();
                               if (noenabled) {
                                   Form10->NoSampleRadioButton2->setChecked(true);
                               } else {
                                   Form10->UseSampleRadioButton1->setChecked(true);
                                   Form10->SpinEdit1->setValue(500);
                               }
                               Form10->Button1Click();
                               return int(QDialog::Accepted);
                           })
                                       : std::function<int(QDialog *)>());
    QVERIFY(ok);
    const std::set<Key> expected = bruteforce(forms);
    QVERIFY(!expected.empty());
    const std::set<Key> shown = shownlines();
    // Whole results are expected when nothing was asked or when all could be chosen. Only "yew"
    // takes the other branch: 500 lines, each one of the 3,001 that bruteforce() finds.
    if (all || !asked) {
        QCOMPARE(shown, expected);
    } else {
        QCOMPARE(shown.size(), std::size_t(500));
        QVERIFY(std::includes(expected.cbegin(), expected.cend(), shown.cbegin(), shown.cend()));
    }
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QVERIFY(w().ResultSource == rsLeftDIY || w().ResultSource == rsBothDIY);
    QVERIFY(!w().CancelWordlistButton->isEnabled());
    QVERIFY(!Form10->isVisible());
    // At most one show, and not a modal one, even in rows that are asked at the end: the later
    // question must not add a second show event.
    QCOMPARE(m_watch.modal, offered ? QList<bool>{false} : QList<bool>{});
    QCOMPARE(m_watch.all, offered ? QList<bool>{all} : QList<bool>{});
    // The option must have the same state when the question is put as it had when the dialog first
    // appeared.
    if (asked)
        QCOMPARE(noenabled, all);
    // "the jury": the node is "the", "jury" at R1 of every line.
    if (forms.size() == 2) {
        const std::vector<qint32> r1 = ints(hub().LeftLinesClientDataSet1, "r1colid");
        QVERIFY(std::all_of(r1.cbegin(), r1.cend(), [&](qint32 id) { return id == idof(u"jury"_s); }));
    }
    // The summary row of a one-form query.
    DataSet &summary = hub().CategorySummaryClientDataSet1;
    QVERIFY(summary.isOpen());
    summary.first();
    // The frequency counts every match, not the lines kept: "yew" must give 3,001 here although
    // 500 lines are shown. The two-word row passes through this check as well and must give 8.
    QCOMPARE(summary.fieldByName(u"cb_freq"_s).asInteger(), int(expected.size()));
    // The text is kept as typed, so the "Jury" row expects its capital although the lookup ignores
    // case.
    QCOMPARE(summary.fieldByName(u"themwu"_s).asString(), text);
}

void TestDiyConcordanceWindow::fixedandfreesample()
{
    bool offered = false, answered = true;
    // Runs one sampled search and returns its lines. The && skips further searches once one has
    // failed, and offered stays true if the option was enabled in any of them.
    auto sample = [&](bool fixed) {
        answered = answered && search(u"the"_s, [&](QDialog *) {
                       offered = offered || Form10->NoSampleRadioButton2->isEnabled();
                       Form10->UseSampleRadioButton1->setChecked(true);
                       Form10->SpinEdit1->setValue(500);
                       Form10->FixedRandomCheckBox1->setChecked(fixed);
                       Form10->Button1Click();
                       return int(QDialog::Accepted);
                   });
        return shownlines();
    };
    const std::set<Key> a = sample(true), b = sample(true);
    QVERIFY(answered);
    // More than 3,000 lines: "No.  Display all results." is not offered.
    QVERIFY(!offered);
    QCOMPARE(a.size(), std::size_t(500));
    // With the box ticked, two runs must draw the very same 500 lines.
    QCOMPARE(a, b);
    const std::set<Key> c = sample(false), d = sample(false);
    QCOMPARE(c.size(), std::size_t(500));
    // Two free draws of 500 from 3,158 lines could be equal in principle, but the chance is far
    // too small to matter.
    QVERIFY(c != d);
    const std::set<Key> all = bruteforce({u"the"_s});
    QVERIFY(std::includes(all.cbegin(), all.cend(), c.cbegin(), c.cend()));
    QVERIFY(!Form10->NoSampleRadioButton2->isEnabled());
}

void TestDiyConcordanceWindow::nestedqueries()
{
    // Only "The jury said he was out." has "he" right after "said", so this gives 7 lines and no
    // question. In the 650 longer sentences "he" comes before "said".
    QVERIFY(search(u"said he"_s));
    const std::set<Key> plain = shownlines();
    QVERIFY(search(u"said * he"_s));
    const std::set<Key> gaps = shownlines();
    // Every "said" has a "he" in its sentence: more than 500 lines, all of them asked for.
    QVERIFY(search(u"said | he"_s, [](QDialog *) {
        Form10->NoSampleRadioButton2->setChecked(true);
        Form10->Button1Click();
        return int(QDialog::Accepted);
    }));
    const std::set<Key> anywhere = shownlines();
    // The queries grow looser step by step, so each result must contain the one before. An empty
    // first set would be contained in anything and prove nothing.
    QVERIFY(!plain.empty());
    QVERIFY(std::includes(gaps.cbegin(), gaps.cend(), plain.cbegin(), plain.cend()));
    QVERIFY(std::includes(anywhere.cbegin(), anywhere.cend(), gaps.cbegin(), gaps.cend()));
}

void TestDiyConcordanceWindow::errorsleavethelines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << u"  "_s << u"You need to enter at least one word."_s;
    QTest::newRow("dot dot") << u"jury .. said"_s << u"Dot dot (..) searches not permitted on DIY corpora"_s;
    QTest::newRow("not found") << u"zzz"_s << u"Word #1 not found in DIY corpus"_s;
    QTest::newRow("co-text not found") << u"jury zzz"_s << u"Not all words can be found in the DIY corpus"_s;
    // The six words do stand together in the corpus, so only their number can cause this message,
    // not a failed lookup.
    QTest::newRow("six words") << u"the jury said he was out"_s << u"No more than 5 words may be entered."_s;
}

void TestDiyConcordanceWindow::errorsleavethelines()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // A good search first, so there are lines and a result source that the failing one could
    // disturb.
    QVERIFY(search(u"jury"_s));
    const std::set<Key> before = shownlines();
    const TResultSource source = w().ResultSource;
    QVERIFY(search(text));
    QCOMPARE(w().DIYWordListSearchBoxLabel->text(), message);
    QCOMPARE(shownlines(), before);
    QCOMPARE(w().ResultSource, source);
    // The dialog must not appear at all, not even without waiting; search() emptied the list just
    // before the failing run.
    QVERIFY(m_watch.modal.isEmpty());
    // Typing clears the message.
    w().DIYSearchAdvEdit3->setText(u"jur"_s);
    // The cleared label holds a single space, not an empty string.
    QCOMPARE(w().DIYWordListSearchBoxLabel->text(), u" "_s);
}

void TestDiyConcordanceWindow::stopendsthewalk()
{
    // The same stop by two ways: first the window's cancel button, then the dialog's own
    // Button2Click.
    for (const bool cancel : {false, true}) {
        // -1 means not stopped yet. The first bar value from 1 to 49 sets it to 0 and stops the
        // walk; each later value in that range adds one. The final 0 thus proves both that the
        // stop was made and that no further step followed.
        int updates = -1;
        QMetaObject::Connection c =
            connect(w().ProgressTabAdvSmoothProgressBar2, &QProgressBar::valueChanged, this, [&](int v) {
                if (v > 0 && v < 50 && updates < 0) {
                    updates = 0;
                    if (cancel)
                        Form10->Button2Click();
                    else
                        w().CancelWordlistButton->click();
                } else if (updates >= 0 && v > 0 && v < 50) {
                    ++updates;
                }
            });
        // No answer is given: "the" has 3,158 lines and would normally lead to the question, so a
        // stop that still asked would fail here.
        const bool ok = search(u"the"_s);
        // The lambda refers to locals of this loop turn, so it must go before a failing QVERIFY
        // can return.
        disconnect(c);
        QVERIFY(ok);
        QVERIFY(updates >= 0);
        // The walk ended at the next check: the bar moved no further.
        QCOMPARE(updates, 0);
        QVERIFY(shownlines().empty());
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        QVERIFY(!w().CancelWordlistButton->isEnabled());
        QVERIFY(!Form10->isVisible());
    }
}

void TestDiyConcordanceWindow::wordlistfollowsthebox()
{
    DataSet &list = hub().DIYWordsCloneClientDataSet1;
    w().DIYSearchAdvEdit3->setText(u"JURY"_s);
    QCOMPARE(list.fieldByName(u"lex_form"_s).asString(), u"jury"_s);
    // "river" is the only form in the corpus that begins with "ri".
    w().DIYSearchAdvEdit3->setText(u"ri"_s);
    QCOMPARE(list.fieldByName(u"lex_form"_s).asString(), u"river"_s);
    // A prefix that matches nothing leaves the list where it was.
    w().DIYSearchAdvEdit3->setText(u"zzz"_s);
    QCOMPARE(list.fieldByName(u"lex_form"_s).asString(), u"river"_s);
    // An empty box is the prefix of every form: back to the top of the list.
    QVERIFY(list.recNo() > 1);
    w().DIYSearchAdvEdit3->clear();
    QCOMPARE(list.recNo(), 1);
    // Enter searches.
    w().DIYSearchAdvEdit3->setText(u"jury"_s);
    // This goes past search() and its script, which works because 10 lines raise no question.
    QTest::keyClick(w().DIYSearchAdvEdit3, Qt::Key_Return);
    QCOMPARE(shownlines(), bruteforce({u"jury"_s}));
}

void TestDiyConcordanceWindow::compareoffline()
{
    QCOMPARE(int(w().ConnectionStatus), 255);
    QVERIFY(search(u"jury"_s));
    const std::set<Key> before = shownlines();
    {
        // No compare corpus: nothing runs.
        DialogScript script;
        script.expectMessage(u"Connect to the Kvo Server or open a previously saved DIY corpus for comparing."_s,
                             kv::ui::Ok);
        w().DIYCorpusConcordanceCompareButtonAdvGlowButton27->click();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().front().caption, u"No Reference Corpus"_s);
        QCOMPARE(shownlines(), before);
    }
    // The DIY corpus loaded again as the compare corpus: side B is searched there.
    hub().DIYCompareCorpusTextsClientDataSet.setData(hub().DIYCorpusTextsClientDataSet1.data());
    hub().DIYCompareCorpusSentencesClientDataSet.setData(hub().DIYCorpusSentencesClientDataSet1.data());
    hub().DIYCompareCorpusWordsClientDataSet.setData(hub().DIYCorpusWordsClientDataSet1.data());
    hub().DIYCompareCorpusWordInstancesClientDataSet.setData(hub().DIYCorpusWordInstancesClientDataSet1.data());
    hub().DIYCompareCorpusPairsClientDataSet.setData(hub().DIYCorpusPairsClientDataSet1.data());
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = w().DIYWordlistSummaryLabelTag; // as its open leaves it
    // An empty script: with a compare corpus in place, the comparison must run without any prompt.
    DialogScript script;
    w().DIYSearchAdvEdit3->setText(u"jury"_s);
    w().DIYCorpusConcordanceCompareButtonAdvGlowButton27->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(shownlines(), before);
    DataSet &right = hub().RightLinesClientDataSet1;
    QCOMPARE(right.recordCount(), int(before.size()));
    QCOMPARE(w().ResultSource, rsBothDIY);
    QVERIFY(w().RightDIYwasCompareDIYCorpus);
    QVERIFY(!w().LeftDIYwasCompareDIYCorpus);
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    // Later tests should find no compare corpus, so its tables are closed and the tag set back.
    for (DataSet *t : {&hub().DIYCompareCorpusTextsClientDataSet, &hub().DIYCompareCorpusSentencesClientDataSet,
                       &hub().DIYCompareCorpusWordsClientDataSet, &hub().DIYCompareCorpusWordInstancesClientDataSet,
                       &hub().DIYCompareCorpusPairsClientDataSet})
        t->close();
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
}

void TestDiyConcordanceWindow::requestswaitforthewalk()
{
    // A tick of the request machine during the walk finds a flow ready to go on: it waits.
    QList<QPair<int, bool>> ticks;
    w().searchtickobserver = [&](TLastSearchMode state, bool busy) { ticks << qMakePair(int(state), busy); };
    TLastSearchMode during = lsmDoingNothing0;
    QMetaObject::Connection c =
        connect(w().ProgressTabAdvSmoothProgressBar2, &QProgressBar::valueChanged, this, [&](int v) {
            // Acts only in the walk's part of the bar, and only once: after the first recorded
            // tick the list is no longer empty.
            if (v <= 0 || v >= 50 || !ticks.isEmpty())
                return;
            // Plants a state that is ready to go on and runs the timer's handler by hand. A
            // handler that did not wait would change the state, so reading it back shows whether
            // it held. It is then reset, so later ticks find nothing to do.
            w().lastsearchbutton = lsmDIYCompareWithOnlineCorpusStep1Go;
            w().SearchrequestTimer1Timer();
            during = w().lastsearchbutton;
            w().lastsearchbutton = lsmDoingNothing0;
        });
    // "the jury" suits this test: over 3,000 candidates give a long walk, and 8 lines end it
    // without a question.
    const bool ok = search(u"the jury"_s);
    disconnect(c);
    // The observer writes to a local list, so it is removed before any check can leave the
    // function.
    w().searchtickobserver = nullptr;
    QVERIFY(ok);
    QCOMPARE(during, lsmDIYCompareWithOnlineCorpusStep1Go);
    QCOMPARE(ticks, (QList<QPair<int, bool>>{{int(lsmDIYCompareWithOnlineCorpusStep1Go), true}}));
    // The tick must not have harmed the search it interrupted: the lines are still complete.
    QCOMPARE(shownlines(), bruteforce({u"the"_s, u"jury"_s}));
}

KV_WINDOW_TEST_MAIN(TestDiyConcordanceWindow)
#include "tst_diyconcordance_window.moc"
