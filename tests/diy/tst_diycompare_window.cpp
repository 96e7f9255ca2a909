// The DIY corpus's lines while the window is online, against the loopback server: "Compare" with
// and without a DIY compare corpus, what a line run leaves behind on the result pages, and the
// category of a DIY text that has none.

#include "checks.h"
#include "diytablechecks.h"
#include "onlinewindow.h"
#include "requestthread.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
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

// What "Compare" searches side B in.
enum class Reference { Online, CompareCorpus, Nothing };

// Two texts: the first without a category, the second in "Mine". "water" is a word of the
// server's corpus too.
QString firsttext()
{
    // Makes 13 paragraphs, split by blank lines, with "water" once in each and "river" in the
    // first 12. Tests that compare counts or line sets rest on both words being present here.
    QStringList s;
    for (int i = 0; i < 12; ++i)
        s << u"The water in the river was cold."_s;
    s << u"They drank clean water."_s;
    return s.join(u"\n\n"_s);
}

QString secondtext()
{
    // "water" appears here only with a capital, five times. Lines for it in category "Mine"
    // therefore depend on the corpus treating both spellings as one form.
    QStringList s;
    for (int i = 0; i < 5; ++i)
        s << u"Water ran over the stones."_s;
    return s.join(u"\n\n"_s);
}

// Reduces a lines table to the places of its nodes, so two tables can be compared whatever their
// row order. Repeated rows collapse into one key, and a closed table gives an empty set.
std::set<Key> linekeys(DataSet &lines)
{
    std::set<Key> out;
    if (!lines.isOpen())
        return out;
    // The three columns are read one after another and belong together by row index. They carry
    // the same places as textid, sentenceid and word_number in the instance table, which
    // diyinstances reads.
    const std::vector<qint32> text = ints(lines, "cb_corpus_text"), sent = ints(lines, "node_sent"),
                              word = ints(lines, "cb_word_number");
    for (std::size_t i = 0; i < text.size(); ++i)
        out.insert({text[i], sent[i], word[i]});
    return out;
}

// Reads the flag from the item model, since QComboBox itself has no getter for a single row. A
// missing row, or another kind of model, counts as not enabled.
bool itemenabled(QComboBox *box, int i)
{
    auto *m = qobject_cast<QStandardItemModel *>(box->model());
    return m && m->item(i) && m->item(i)->isEnabled();
}

} // namespace

// Makes Reference known to the metatype system through which QTest::addColumn and QFETCH pass
// their values. It stands at global scope because the macro specialises a template declared there.
Q_DECLARE_METATYPE(Reference)

class TestDiyCompareWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, and init and cleanup around every data row. Each row therefore
    // starts from a fresh window and freshly imported texts, not from the result tables of the row
    // before.
    void initTestCase();
    void init();
    void cleanup();
    void compareonline_data();
    void compareonline();
    void refusedwordsleavecompare_data();
    void refusedwordsleavecompare();
    void afterlinerun_data();
    void afterlinerun();
    void emptycategorystaysempty();
    void copywordlist_data();
    void copywordlist();
    void multicompareonline();

private:
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    kvtest::CorpusServer &server() const { return m_f->server(); }
    void loadcomparecorpus();
    void closecomparecorpus();
    void onlinesearch(const QString &text);
    std::set<Key> diyinstances(const QString &form);

    // Owns the window for the length of one test. The accessors w(), hub() and server()
    // dereference it, so they may be used only between init and the reset in cleanup.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestDiyCompareWindow::initTestCase()
{
    loopbackserver();
}

// Each test on a window of its own, which has just imported the two texts.
void TestDiyCompareWindow::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    // No message is announced to the script, as the two imports are meant to run without a
    // question; verifyprompts checks the script after both clicks.
    DialogScript script;
    // The category box is read for the text being imported, so it has to be set before each click.
    // Left empty here, it gives the first text no category; "Mine" is filled in before the second
    // text is added.
    w().DIYCategoryEdit1->setText(QString());
    w().PlainTextMemoForKeyWords->setPlainText(firsttext());
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    w().DIYCategoryEdit1->setText(u"Mine"_s);
    w().PlainTextMemoForKeyWords->setPlainText(secondtext());
    w().DIYAddMemotoWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 2);
    // The order matters as well as the values: the text without a category is the first record,
    // the one in "Mine" the second.
    QCOMPARE(strings(hub().DIYCorpusTextsClientDataSet1, "textcategory"), (QStringList{QString(), u"Mine"_s}));
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    // Drops the requests recorded while the window was set up, so that a test's call counts begin
    // at zero.
    server().clearCalls();
}

void TestDiyCompareWindow::cleanup()
{
    // closecomparecorpus reaches its tables through the fixture's hub, so it has to run before the
    // reset and only while the form still exists.
    if (m_f && Form2)
        closecomparecorpus();
    m_f.reset();
}

// The DIY corpus loaded again as the compare corpus, with its token count where its open leaves it.
void TestDiyCompareWindow::loadcomparecorpus()
{
    // All five tables are filled from the main corpus. Both corpora then hold the same places,
    // which is why compareonline may expect equal line keys on both sides.
    hub().DIYCompareCorpusTextsClientDataSet.setData(hub().DIYCorpusTextsClientDataSet1.data());
    hub().DIYCompareCorpusSentencesClientDataSet.setData(hub().DIYCorpusSentencesClientDataSet1.data());
    hub().DIYCompareCorpusWordsClientDataSet.setData(hub().DIYCorpusWordsClientDataSet1.data());
    hub().DIYCompareCorpusWordInstancesClientDataSet.setData(hub().DIYCorpusWordInstancesClientDataSet1.data());
    hub().DIYCompareCorpusPairsClientDataSet.setData(hub().DIYCorpusPairsClientDataSet1.data());
    // Takes over the count that the import left for the main corpus. The check at the end makes
    // sure it is above zero, the value that closecomparecorpus puts back.
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = w().DIYWordlistSummaryLabelTag;
    w().DIYothercategorynamelist = w().DIYCategoryNameList;
    QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27Tag > 0);
}

void TestDiyCompareWindow::closecomparecorpus()
{
    // Closes only what is open, so cleanup can call this after tests that never loaded a compare
    // corpus.
    for (DataSet *t : {&hub().DIYCompareCorpusTextsClientDataSet, &hub().DIYCompareCorpusSentencesClientDataSet,
                       &hub().DIYCompareCorpusWordsClientDataSet, &hub().DIYCompareCorpusWordInstancesClientDataSet,
                       &hub().DIYCompareCorpusPairsClientDataSet})
        if (t->isOpen())
            t->close();
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
}

// Brings the window into the state of a finished online search: lines on the left, no DIY side,
// and an empty call record. Whatever the server records afterwards comes from the step under test.
void TestDiyCompareWindow::onlinesearch(const QString &text)
{
    m_f->search(text);
    OnlineWindowFixture::waitatrest();
    QVERIFY(hub().LeftLinesClientDataSet1.recordCount() > 0);
    QCOMPARE(w().ResultSource, rsNeitherDIY);
    w().allowmaintabchanges = true;
    server().clearCalls();
}

// Works out the expected lines from the word and instance tables alone, without the search code,
// so it can serve as an independent measure for linekeys.
std::set<Key> TestDiyCompareWindow::diyinstances(const QString &form)
{
    // Looks the id up backwards, from form to key. A form that is not in the word table gives 0,
    // and then only rows with lex_id 0 could match.
    const qint32 id = qint32(formsById(hub().DIYCorpusWordsClientDataSet1).key(form, 0));
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    std::set<Key> out;
    for (std::size_t i = 0; i < lex.size(); ++i)
        if (lex[i] == id)
            out.insert({text[i], sent[i], word[i]});
    return out;
}

void TestDiyCompareWindow::compareonline_data()
{
    QTest::addColumn<bool>("comparecorpus"); // a DIY compare corpus is loaded
    QTest::addColumn<int>("answer");         // to the question which corpus to use
    QTest::addColumn<Reference>("reference");
    // Without a compare corpus no question is expected, so the answer 0 in this row is never
    // handed to the script.
    QTest::newRow("no compare corpus") << false << 0 << Reference::Online;
    QTest::newRow("compare corpus, Yes") << true << int(kv::ui::Yes) << Reference::Online;
    QTest::newRow("compare corpus, No") << true << int(kv::ui::No) << Reference::CompareCorpus;
    QTest::newRow("compare corpus, Cancel") << true << int(kv::ui::Cancel) << Reference::Nothing;
}

// Runs "Compare" for "water" on top of an online result for "river". The checks shared by all rows
// come first, then Cancel returns early, and the two remaining outcomes differ only in where side
// B comes from.
void TestDiyCompareWindow::compareonline()
{
    QFETCH(bool, comparecorpus);
    QFETCH(int, answer);
    QFETCH(Reference, reference);
    // Something on show first, so that a Cancel has something to leave alone.
    onlinesearch(u"river"_s);
    // The line count and the page are kept for the Cancel row, which has to find both unchanged at
    // the end.
    const int before = hub().LeftLinesClientDataSet1.recordCount();
    QWidget *const page = w().MainOfficePager->activePage();
    if (comparecorpus)
        KV_CALL(loadcomparecorpus());

    DialogScript script;
    // The answer must be registered before the click that brings up the question. The text given
    // here is only its middle part; the full wording is compared further down.
    if (comparecorpus)
        script.expectMessage(u"You are online but you also have a DIY Compare Corpus loaded."_s,
                             kv::ui::Button(answer));
    w().DIYSearchAdvEdit3->setText(u"water"_s);
    w().DIYCorpusConcordanceCompareButtonAdvGlowButton27->click();
    OnlineWindowFixture::waitatrest();
    // The tables are read only after diyrunning has dropped too, not just after the requests have
    // come to rest.
    KV_TRY_VERIFY(!w().diyrunning);
    KV_CALL(kvtest::verifyprompts(script));
    if (comparecorpus) {
        // Taken after verifyprompts has checked the script, so that the expected question is there
        // to be read. The corpus name in it comes from the current record of the available
        // corpora.
        const DialogScript::Prompt &q = script.prompts().front();
        const QString corpus = hub().CorporaAvailableClientDataSet.fieldByName(u"corpus_display_name"_s).asString();
        QCOMPARE(q.text, u"Use "_s + corpus +
                             u" as the reference corpus?\n\nYou are online but you also have a DIY Compare Corpus "
                             "loaded.\n\nDo you want to use the online corpus as the reference corpus for this "
                             "operation?"_s);
        QCOMPARE(q.buttons, kv::ui::Buttons(kv::ui::Yes | kv::ui::No | kv::ui::Cancel));
        // With Cancel as the default, confirming the question without choosing leaves the results
        // on show as they are.
        QCOMPARE(q.defaultButton, kv::ui::Cancel);
    }

    DataSet &left = hub().LeftLinesClientDataSet1, &right = hub().RightLinesClientDataSet1;
    // Holds for every outcome, Cancel included: "Compare" can be pressed again and there is no run
    // left to cancel.
    QVERIFY(w().DIYCorpusConcordanceCompareButtonAdvGlowButton27->isEnabled());
    QVERIFY(!w().CancelWordlistButton->isEnabled());
    if (reference == Reference::Nothing) {
        QVERIFY(server().calls().isEmpty());
        QCOMPARE(left.recordCount(), before);
        QCOMPARE(w().ResultSource, rsNeitherDIY);
        QCOMPARE(w().MainOfficePager->activePage(), page);
        return;
    }
    // Side A holds the DIY corpus's lines either way.
    QCOMPARE(linekeys(left), diyinstances(u"water"_s));
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    // isHidden looks at the panel's own state. isVisible would also depend on whether its parents
    // are shown.
    QVERIFY(!w().KWICViewRightPanel->isHidden());
    QVERIFY(!w().LeftDIYwasCompareDIYCorpus);
    if (reference == Reference::Online) {
        // Side B from the server: the box's word looked up and its lines fetched, once each.
        QCOMPARE(server().callCount(u"checklexiconforseveralwords4"_s), 1);
        // Exactly one request for lines is allowed, and it must name the schema of the corpus that
        // is current in the table, with "db:" in front.
        const QList<ConcCall> conc = conccalls(server());
        QCOMPARE(conc.size(), 1);
        QCOMPARE(conc[0].db, u"db:"_s + hub().CorporaAvailableClientDataSet.fieldByName(u"corpus_schema"_s).asString());
        // Has to come before the check of the nodes, because all_of is also true for an empty
        // list.
        QVERIFY(right.recordCount() > 0);
        const QStringList nodes = strings(right, "NodeString");
        QVERIFY(std::all_of(nodes.cbegin(), nodes.cend(), [](const QString &n) {
            return n.trimmed().compare(u"water"_s, Qt::CaseInsensitive) == 0;
        }));
        QCOMPARE(w().ResultSource, rsLeftDIY);
        QVERIFY(!w().RightDIYwasCompareDIYCorpus);
    } else {
        // Side B from the compare corpus, which holds the same texts; no request.
        QVERIFY(server().calls().isEmpty());
        // Equal keys are right here because loadcomparecorpus copied the main corpus; with other
        // texts in the compare corpus the two sides would differ.
        QCOMPARE(linekeys(right), linekeys(left));
        QCOMPARE(w().ResultSource, rsBothDIY);
        QVERIFY(w().RightDIYwasCompareDIYCorpus);
    }
}

void TestDiyCompareWindow::refusedwordsleavecompare_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Six words with no underscore, one more than the limit of five in the message.
    QTest::newRow("six words") << u"the water in the river ran"_s << u"Only queries with _ can have > 5 words"_s;
    // The underscores lift the limit of five words, so this row gets as far as the cluster limit.
    // The letters a to i are nine words, and fewer than nine are allowed.
    QTest::newRow("nine words joined") << u"a _ b _ c _ d _ e _ f _ g _ h _ i"_s << u"Clusters must have <9 words"_s;
}

// Words the split refuses end the online comparison with the box's message; "Compare" is
// there for the mended words straight away, with no other search in between.
void TestDiyCompareWindow::refusedwordsleavecompare()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QPushButton *compare = w().DIYCorpusConcordanceCompareButtonAdvGlowButton27;
    DialogScript script;
    w().DIYSearchAdvEdit3->setText(text);
    compare->click();
    OnlineWindowFixture::waitatrest();
    // The refusal appears in the label beside the box and not as a dialog, so the script has no
    // message to expect.
    QCOMPARE(w().DIYWordListSearchBoxLabel->text(), message);
    QVERIFY(server().calls().isEmpty());
    QVERIFY(compare->isEnabled());

    // The same window is used on purpose: a state left over from the refused run would show up in
    // this second click.
    w().DIYSearchAdvEdit3->setText(u"water"_s);
    compare->click();
    OnlineWindowFixture::waitatrest();
    KV_TRY_VERIFY(!w().diyrunning);
    KV_CALL(kvtest::verifyprompts(script));
    // The refused click sent nothing, so this one lookup belongs to the second click.
    QCOMPARE(server().callCount(u"checklexiconforseveralwords4"_s), 1);
    QCOMPARE(linekeys(hub().LeftLinesClientDataSet1), diyinstances(u"water"_s));
    QVERIFY(hub().RightLinesClientDataSet1.recordCount() > 0);
    QCOMPARE(w().ResultSource, rsLeftDIY);
    QVERIFY(compare->isEnabled());
}

void TestDiyCompareWindow::afterlinerun_data()
{
    QTest::addColumn<QString>("online"); // searched online first
    QTest::addColumn<bool>("compare");   // "Compare" with the compare corpus, else "Search"
    QTest::newRow("Search, one side") << u"water"_s << false;
    // OR makes the online search fill both sides, so that server tables are open on the right too
    // before the DIY run replaces them.
    QTest::newRow("Compare, both sides") << u"water OR river"_s << true;
}

// Fills the result pages from the server, runs a DIY search or comparison over them, and checks
// which tables, ranking orders and "load more" actions are left. No request may follow the online
// search.
void TestDiyCompareWindow::afterlinerun()
{
    QFETCH(QString, online);
    QFETCH(bool, compare);
    onlinesearch(online);
    // The server's result tables of a side, open after the online search.
    auto sidetables = [this](bool right) {
        TForm2 &h = hub();
        return right ? QList<DataSet *>{&h.MWUListClientDataSet2,
                                        &h.MiCollocationsClientDataSet2,
                                        &h.DeltapCollocationsClientDataSet2,
                                        &h.PrimingsClientDataSet2,
                                        &h.PrimingSummaryClientDataSet2,
                                        &h.KeyTagClientDataSet2,
                                        &h.SemanticTagsClientDataSet2,
                                        &h.KeyAssocClientDataSet2,
                                        &h.ClustersClientDataSet2}
                     : QList<DataSet *>{&h.MWUListClientDataSet1,
                                        &h.MiCollocationsClientDataSet1,
                                        &h.DeltapCollocationsClientDataSet1,
                                        &h.PrimingsClientDataSet1,
                                        &h.PrimingSummaryClientDataSet1,
                                        &h.KeyTagClientDataSet1,
                                        &h.SemanticTagsClientDataSet1,
                                        &h.KeyAssocClientDataSet1,
                                        &h.ClustersClientDataSet1};
    };
    // Returns the tables themselves, in the order given. Two results are thus equal only if they
    // name the same tables, and a list can be passed in again later to see which of its tables are
    // still open.
    auto opened = [](const QList<DataSet *> &tables) {
        QList<DataSet *> out;
        for (DataSet *t : tables)
            if (t->isOpen())
                out << t;
        return out;
    };
    // Must be noted before the DIY run, since that run closes tables and the later checks ask what
    // became of exactly these.
    const QList<DataSet *> leftopen = opened(sidetables(false)), rightopen = opened(sidetables(true));
    QVERIFY(!leftopen.isEmpty());
    // Confirms the starting point: tables on the right are open only after the search with OR.
    QCOMPARE(rightopen.isEmpty(), !compare);

    DialogScript script;
    w().DIYSearchAdvEdit3->setText(u"water"_s);
    if (compare) {
        KV_CALL(loadcomparecorpus());
        script.expectMessage(u"You are online but you also have a DIY Compare Corpus loaded."_s, kv::ui::No);
        w().DIYCorpusConcordanceCompareButtonAdvGlowButton27->click();
    } else {
        w().DIYCorpusConcordanceButtonAdvGlowButton27->click();
    }
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QCOMPARE(w().ResultSource, compare ? rsBothDIY : rsLeftDIY);
    // The other result tables of the DIY sides are closed; a server side keeps its own.
    QCOMPARE(opened(leftopen), QList<DataSet *>{});
    QCOMPARE(opened(rightopen), compare ? QList<DataSet *>{} : rightopen);
    QVERIFY(hub().CategorySummaryClientDataSet1.isOpen()); // the search term's row
    // The orders that need the server's links are not offered for DIY lines.
    QVERIFY(w().RightSideRankingAdvSmoothComboBox2->count() > 1);
    for (int i : {8, 9})
        QVERIFY(!itemenabled(w().RankingMethodAdvSmoothComboBox1, i));
    // In the "Search" row the right side is not a DIY side, so its two orders stay on offer. After
    // "Compare" they are switched off there as well.
    for (int i : {9, 10})
        QCOMPARE(itemenabled(w().RightSideRankingAdvSmoothComboBox2, i), !compare);
    // A neighbouring order stays enabled, which shows that the box was not disabled as a whole.
    QVERIFY(itemenabled(w().RankingMethodAdvSmoothComboBox1, 7));

    // Asking for more of the DIY sides reaches no server.
    const int leftlines = hub().LeftLinesClientDataSet1.recordCount();
    w().LeftCardsLoadMoreButtonClick();
    OnlineWindowFixture::waitatrest();
    if (compare) {
        w().RightCardsLoadMoreButtonClick();
        OnlineWindowFixture::waitatrest();
    }
    // startrequestmachine takes no argument; lastsearchbutton tells it which request is wanted, so
    // it has to be set just before the call.
    w().lastsearchbutton = lsm1CollocationsTabGetMoreCollocationsStep1Go31;
    w().startrequestmachine();
    OnlineWindowFixture::waitatrest();
    if (compare) {
        w().lastsearchbutton = lsm1AssocoatesTabGetMoreAssociatesStep1Go32;
        w().startrequestmachine();
    } else {
        // The one-sided row goes through the real button, the comparison through the request
        // machine, so both ways of asking for more are covered.
        w().LoadMoreAssociatesAdvGlowButton10->click();
    }
    OnlineWindowFixture::waitatrest();
    // Nothing has cleared the record since onlinesearch, so this covers the DIY run itself as well
    // as the requests for more.
    QVERIFY(server().calls().isEmpty());
    QCOMPARE(hub().LeftLinesClientDataSet1.recordCount(), leftlines);
    QCOMPARE(w().ResultSource, compare ? rsBothDIY : rsLeftDIY);
}

void TestDiyCompareWindow::emptycategorystaysempty()
{
    // The online search comes first so that the server's category names are loaded and could be
    // picked up by a DIY line by mistake.
    onlinesearch(u"water"_s);
    // The online corpus names its own categories; a DIY line takes none of them.
    QVERIFY(hub().CategoriesClientDataSet.isOpen() && hub().CategoriesClientDataSet.recordCount() > 0);
    w().DIYSearchAdvEdit3->setText(u"water"_s);
    w().DIYCorpusConcordanceButtonAdvGlowButton27->click();
    QCOMPARE(w().ResultSource, rsLeftDIY);

    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    // Maps each text id to the category stored with the text, which is what every line of that
    // text must show, the empty one included.
    std::map<qint32, QString> category;
    {
        const std::vector<qint32> ids = ints(texts, "idcorpustexts");
        const QStringList names = strings(texts, "textcategory");
        for (std::size_t i = 0; i < ids.size(); ++i)
            category[ids[i]] = names[qsizetype(i)];
    }
    DataSet &lines = hub().LeftLinesClientDataSet1;
    const std::vector<qint32> textids = ints(lines, "cb_corpus_text");
    const QStringList shown = strings(lines, "Category");
    int mine = 0, none = 0;
    for (std::size_t i = 0; i < textids.size(); ++i) {
        QCOMPARE(shown[qsizetype(i)], category.at(textids[i]));
        (shown[qsizetype(i)].isEmpty() ? none : mine) += 1;
    }
    // Both kinds must occur, or the comparison above would say nothing about one of them. "water"
    // stands in both texts, so both are expected.
    QVERIFY(mine > 0 && none > 0);
    // The grid's balloon shows the line's category as its title.
    for (int row = 0; row < int(textids.size()); ++row) {
        QString title, text;
        QVERIFY(w().DBAdvGrid1CellBalloon(w().DBAdvGrid1, 0, row, title, text));
        QVERIFY2(title.isEmpty() || title == u"Mine"_s, qPrintable(title));
    }
    // The search term's share in "Mine" counts the lines of "Mine" alone.
    const int slot = int(std::find(w().DIYCategoryNameList.cbegin(), w().DIYCategoryNameList.cend(), u"Mine"_s) -
                         w().DIYCategoryNameList.cbegin());
    QVERIFY(slot < 12);
    DataSet &summary = hub().CategorySummaryClientDataSet1;
    summary.first();
    // Worked through with the two texts: 5 lines in "Mine" and 13 without a category give 500 / 18
    // = 27.8, so 28. Lines without a category still count in the total.
    QCOMPARE(summary.fieldByName(u"category%1"_s.arg(slot + 1)).asInteger(),
             qRound(double(mine) * 100 / double(mine + none)));
}

// "Copy Wordlist for DIY Search": the boxes are cleared first; the server's list then stands in
// box 1 and is searched there. Busy, or without a list to copy, nothing more happens.
void TestDiyCompareWindow::copywordlist_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("copied") << u"copied"_s;
    QTest::newRow("another lookup running") << u"busy"_s;
    QTest::newRow("no word list row") << u"no list"_s;
}

void TestDiyCompareWindow::copywordlist()
{
    QFETCH(QString, situation);
    DataSet &lists = hub().WordListsClientDataSet;
    // Makes the list with id 2 the current record, as the button works on the current row. The "no
    // list" case then empties the table.
    QVERIFY(lists.locate(u"idword_lists"_s, QVariantList{2})); // "Weather and water"
    if (situation == u"no list")
        lists.emptyDataSet();
    kv::ui::AdvEdit *edits[] = {w().DIYMultiSearchAdvEdit1, w().DIYMultiSearchAdvEdit2, w().DIYMultiSearchAdvEdit3,
                                w().DIYMultiSearchAdvEdit4, w().DIYMultiSearchAdvEdit5};
    // The boxes, the check box and the slider are all moved away from their cleared state, so that
    // the checks after the click can tell that they were reset.
    for (kv::ui::AdvEdit *e : edits)
        e->setText(u"old"_s);
    w().DIYMultiOrderedListiCheckItem16->setChecked(false);
    w().DIYMultiSearchAdvTrackBar1->setValue(3);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().WordListsAdvOfficePage1);
    QWidget *const researchpage = w().ResearchToolsAdvOfficePager1->activePage();
    const bool busy = situation == u"busy";
    // Stands for a lookup by someone else. No real lookup is behind the flag, so nothing but the
    // test will lower it again.
    w().performinglookup = busy;
    {
        DialogScript script;
        w().CopyWordlistforDIYSearchAdvGlowButton33Click();
        // Nothing of the program's own may be running once the lookup stands for another one.
        if (busy) {
            QCOMPARE(RequestThread::count(), 0);
            w().performinglookup = false;
        }
        OnlineWindowFixture::waitatrest();
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Always: "Clear all".
    for (kv::ui::AdvEdit *e : edits)
        QVERIFY(e->text().isEmpty());
    QVERIFY(w().DIYMultiOrderedListiCheckItem16->isChecked());
    QCOMPARE(w().DIYMultiSearchAdvTrackBar1->value(), 1);
    // Both cases that copy nothing end in the same state: boxes cleared, no request, no saved list
    // on show, and the page not changed.
    if (situation != u"copied") {
        QVERIFY(server().calls().isEmpty());
        QVERIFY(w().SavedWordlistforDIYPanel->isHidden());
        QVERIFY(w().SavedWordlistLabel->text().isEmpty());
        QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), researchpage);
        return;
    }
    QCOMPARE(server().callCount(u"getawordlist"_s), 1);
    QVERIFY(!w().performinglookup);
    QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), w().DIYTextToolsOfficePage1);
    QCOMPARE(w().DIYTextToolsAdvOfficePager1->activePage(), w().DIYTextMultiSearchAdvOfficePage1);
    QCOMPARE(w().SavedWordlistforDIYPanel->parentWidget(), w().AdvSmoothPanel96);
    QVERIFY(!w().SavedWordlistforDIYPanel->isHidden());
    // The panel with the list's name takes the place of box 1, whose edit field is therefore
    // hidden.
    QVERIFY(edits[0]->isHidden());
    QCOMPARE(w().SavedWordlistLabel->text(), u"Weather and water"_s);
    // Its words searched as box 1.
    {
        DialogScript script;
        w().DIYMultiSendtoLeftAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(w().leftsidesearchdisplaying.startsWith(u"Multisearch [Weather and water]"_s));
    // The lines expected are those of "water" and "river" together, the words of this list that
    // the DIY corpus is expected to yield.
    std::set<Key> expected = diyinstances(u"water"_s);
    for (const Key &k : diyinstances(u"river"_s))
        expected.insert(k);
    QCOMPARE(linekeys(hub().LeftLinesClientDataSet1), expected);
}

// "Search and Compare (A&&B)" online without a compare corpus: side B from the server's multiple
// search, then side A from the DIY corpus; boxes over the server's word limit send nothing.
void TestDiyCompareWindow::multicompareonline()
{
    DataSet &left = hub().LeftLinesClientDataSet1, &right = hub().RightLinesClientDataSet1;
    // Three words against a limit that is lowered to one, so the run must be refused before
    // anything is sent.
    w().DIYMultiSearchAdvEdit1->setText(u"water river stones"_s);
    const int limit = w().serversetmaxallowedmultisearchterms;
    w().serversetmaxallowedmultisearchterms = 1;
    {
        DialogScript script;
        w().DIYMultiCompareAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Put back before the second part, which has to pass with its single word under the normal
    // limit.
    w().serversetmaxallowedmultisearchterms = limit;
    QCOMPARE(w().DIYMultiSearchHintLabel->text(), u"Too many words for online corpus in box 1"_s);
    QVERIFY(server().calls().isEmpty());
    // The refusal stops the DIY side too; the window does not end up with half a comparison.
    QCOMPARE(w().ResultSource, rsNeitherDIY);

    w().DIYMultiSearchAdvEdit1->setText(u"water"_s);
    {
        DialogScript script;
        w().DIYMultiCompareAdvGlowButton->click();
        OnlineWindowFixture::waitatrest();
        KV_TRY_VERIFY(!w().diyrunning);
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(!server().calls().isEmpty());
    QVERIFY(right.recordCount() > 0);
    QCOMPARE(linekeys(left), diyinstances(u"water"_s));
    QCOMPARE(w().ResultSource, rsLeftDIY);
    // Typed words are shown in braces, while a copied word list appears under its name in square
    // brackets, as copywordlist checks.
    QCOMPARE(w().leftsidesearchdisplaying, u"Multisearch {water}"_s);
    QVERIFY(w().DIYMultiCompareAdvGlowButton->isEnabled());
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here as
// well.
KV_WINDOW_TEST_MAIN(TestDiyCompareWindow)
#include "tst_diycompare_window.moc"
