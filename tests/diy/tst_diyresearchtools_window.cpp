// The ten DIY research-tool buttons in the real window, online against the loopback server and
// offline: each button in each situation (the question, the message, the request or the local
// table), a busy window, too few texts, a rare word, a category with an apostrophe, the MWU
// confirmation at 25,000 and 25,001 tokens, lowered server limits, and the DIY pager enabling the
// online-only controls exactly when online.

#include "checks.h"
#include "diytablechecks.h"
#include "diytexts.h"
#include "onlinewindow.h"
#include "tempdir.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClient_TextKeyWords_Thread.h"
#include "requestthread.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <utility>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// What the window is connected to and holds. Online has a server and no compare corpus. Yes, No
// and Cancel have both, and name the answer given when the tool asks which reference to use.
// OfflineCompare has the compare corpus alone, and Offline has neither.
enum class Situation { Online, Yes, No, Cancel, OfflineCompare, Offline };

// The colon is there on purpose: captions show it as a space, so this name must appear as
// "Compare", two spaces and "Two".
const QString kCompareName = u"Compare: Two"_s;

// Text 1 in "Sport", texts 2 and 3 in "O'Brien's".
const QStringList kTexts = {
    u"The jury said the jury was ready. The team won the match. The team played well. "_s.repeated(10) +
        u"Quietly ended."_s,
    u"The river ran by the old mill. The jury heard the river. A mill stood there. "_s.repeated(10),
    u"The river was high. The mill wheel turned. A river boat passed the mill. "_s.repeated(10),
};
// One category per text, matched by position. Two texts share the second one, so a category's
// figures can be told from a single text's.
const QStringList kCategories = {u"Sport"_s, u"O'Brien's"_s, u"O'Brien's"_s};
// The compare corpus: other words, and "the" more often.
const QStringList kCompareTexts = {
    u"The man walked to the shop. The woman read the book. The dog slept by the door. "_s.repeated(10),
    u"The man saw the dog. The book was on the table by the door. "_s.repeated(10),
};

// Turns carriage returns into line feeds, the form in which a prompt's text is recorded, so
// expected texts can be written with \r.
QString shown(QString text)
{
    return text.replace(u'\r', u'\n');
}

} // namespace

// QTest::addColumn and QFETCH need the enum known as a metatype. The macro must stand at global
// scope, after the enum is defined.
Q_DECLARE_METATYPE(Situation)

class TestDiyResearchToolsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void buttons_data();
    void buttons();
    void busydoesnothing();
    void progresscaption();
    void onetext();
    void rareword();
    void categorywithapostrophe();
    void mwuconfirmation();
    void loweredlimits();
    void emptycorpustools_data();
    void emptycorpustools();
    void pagerule_data();
    void pagerule();

private:
    // The window is reached through the global forms, since either fixture may be the one that
    // made it. These accessors need a live fixture.
    TForm5 &w() const { return *Form5; }
    TForm2 &hub() const { return *Form2; }
    // The window of a situation, with the three texts imported (and the compare corpus).
    void ensure(Situation situation);
    void startonline(const std::function<void(kvtest::CorpusServer &)> &prepare = {});
    void loadcomparecorpus();
    QPushButton *buttonnamed(const QString &name) const;
    // Presses the button (or, when it is disabled offline, runs its handler) and waits until no
    // request is left.
    void press(QPushButton *button);
    int pages() const { return w().SearchHistoryAdvOfficePager2->pageCount(); }
    QString pagecaption(int index) const { return w().SearchHistoryAdvOfficePager2->tabBar()->tabToolTip(index); }
    int pagetype(int index) const;
    QString onlinename() const;

    std::unique_ptr<OnlineWindowFixture> m_online;
    std::unique_ptr<MainWindowFixture> m_offline;
    // The situation the present window was built for. Empty means that no situation can be
    // assumed, so the next ensure() builds a new window.
    std::optional<Situation> m_situation;
};

void TestDiyResearchToolsWindow::initTestCase()
{
    loopbackserver();
}

void TestDiyResearchToolsWindow::cleanup()
{
    // busydoesnothing() ends with this flag still raised, and a window is reused by later tests.
    // The form may be gone already where a test dropped its own fixture.
    if (Form5)
        Form5->performinglookup = false;
}

void TestDiyResearchToolsWindow::cleanupTestCase()
{
    m_online.reset();
    m_offline.reset();
}

void TestDiyResearchToolsWindow::startonline(const std::function<void(kvtest::CorpusServer &)> &prepare)
{
    // The old window has to go first. Assigning a new fixture straight over the old one would
    // build the second window while the first still exists, and both would share the global forms.
    m_online.reset();
    m_offline.reset();
    m_situation.reset();
    // prepare gets the server before the window has read its limits, which is how loweredlimits()
    // makes the window start with lowered ones.
    m_online = std::make_unique<OnlineWindowFixture>(prepare);
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
}

// The DIY corpus again as the compare corpus, under a name with a colon.
void TestDiyResearchToolsWindow::loadcomparecorpus()
{
    // Copies the four tables and the total from the DIY side as they are now. The texts meant for
    // comparison must therefore be pasted before this call, and the study texts after it.
    hub().DIYCompareCorpusTextsClientDataSet.setData(hub().DIYCorpusTextsClientDataSet1.data());
    hub().DIYCompareCorpusWordsClientDataSet.setData(hub().DIYCorpusWordsClientDataSet1.data());
    hub().DIYCompareCorpusWordInstancesClientDataSet.setData(hub().DIYCorpusWordInstancesClientDataSet1.data());
    hub().DIYCompareCorpusSubTotalCountsClientDataSet.setData(hub().DIYCorpusSubTotalCountsClientDataSet1.data());
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = w().DIYWordlistSummaryLabelTag;
    w().DIYCompareCorpusDisplayname = kCompareName;
    QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27Tag > 0);
}

void TestDiyResearchToolsWindow::ensure(Situation situation)
{
    // An empty optional equals no situation, so a reset always leads to a new window. When the
    // situation matches, the window is kept with whatever the previous test left in it, which is
    // why tests put back the rows they move.
    if (m_situation == situation)
        return;
    const bool online = situation != Situation::OfflineCompare && situation != Situation::Offline;
    if (online) {
        KV_CALL(startonline());
    } else {
        m_online.reset();
        m_offline.reset();
        m_offline = std::make_unique<MainWindowFixture>();
        QCOMPARE(w().ConnectionStatus, quint8(255));
    }
    if (situation != Situation::Online && situation != Situation::Offline) {
        // The compare texts pass through the DIY side first, and the paste of kTexts below then
        // replaces them there. In the other order the study corpus would be compared with itself.
        KV_CALL(kvtest::pastediytexts(w(), hub(), kCompareTexts));
        KV_CALL(loadcomparecorpus());
    }
    KV_CALL(kvtest::pastediytexts(w(), hub(), kTexts, kCategories));
    // Recorded last, so that a setup that stopped half way is not taken for a finished one of this
    // situation.
    m_situation = situation;
}

QPushButton *TestDiyResearchToolsWindow::buttonnamed(const QString &name) const
{
    // Gives null when no button has the name, so callers check the result before using it.
    return w().findChild<QPushButton *>(name);
}

void TestDiyResearchToolsWindow::press(QPushButton *button)
{
    // click() does nothing on a disabled button. Calling the handler directly with the button as
    // its argument still reaches the message that an offline user would get.
    if (button->isEnabled())
        button->click();
    else
        w().DIYWordListGetKeyWordsAdvGlowButtonClick(button);
    // Both conditions are needed: the request threads must have ended and the window must have
    // dropped its busy flag. With a server, the fixture also waits until it is at rest.
    KV_TRY_VERIFY(RequestThread::count() == 0 && !w().performinglookup);
    if (m_online)
        OnlineWindowFixture::waitatrest();
}

int TestDiyResearchToolsWindow::pagetype(int index) const
{
    QWidget *page = w().SearchHistoryAdvOfficePager2->page(index);
    auto *grid = page ? page->findChild<kv::ui::StringGrid *>(u"ResultsTableAdvStringGrid"_s) : nullptr;
    // The grid's Tag tells which tool made the table. A page that is missing or has no results
    // grid gives -1, which matches no tool.
    return grid ? grid->property("Tag").toInt() : -1;
}

// The name in the current row of the corpora list, which is the corpus the tools use as the online
// reference.
QString TestDiyResearchToolsWindow::onlinename() const
{
    return hub().CorporaAvailableClientDataSet.fieldByName(u"corpus_display_name"_s).asString();
}

void TestDiyResearchToolsWindow::buttons_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("asks");       // the question which corpus to use
    QTest::addColumn<QString>("message"); // a message box that ends the click
    QTest::addColumn<QString>("method");  // the first server method called
    QTest::addColumn<bool>("local");      // the table computed here
    QTest::addColumn<int>("tooltype");    // of the result; 77 for the two tables
    QTest::addColumn<QString>("caption"); // %C corpus, %T text, %K category, %W word, %R reference

    // Each message is written as caption|text, and buttons() splits it at the bar.
    const QString noref = u"No Reference Corpus|Connect to the Kvo Server or open a previously saved DIY corpus for "
                          "comparing."_s;
    const QString these = u"Cannot perform request|These functions are only available when you are connected to "
                          "the Kvo Server."_s;
    const QString one = u"Cannot perform request|This function is only available when you are connected to the "
                        "Kvo Server."_s;
    // One tool, whatever the situation. The loops below derive the expected outcome of each
    // situation from these fields. An empty twolists goes with the tools whose table is computed
    // in the window when the compare corpus is chosen.
    struct Tool {
        const char *name;
        bool asks;
        QString method, twolists; // online; the word-list statistics against the compare corpus
        int tooltype;
        bool keywords; // the compare corpus serves offline
        QString caption;
    };
    const Tool tools[] = {
        {"DIYWordListGetKeyWordsAdvGlowButton",
         true,
         u"getkeywordsforadataset"_s,
         {},
         10,
         true,
         u"Keywords for %C compared against %R"_s},
        {"DIYWordListGetKeyKeyWordsAdvGlowButton",
         true,
         u"getkeykeywordsforadataset"_s,
         {},
         12,
         true,
         u"Key Keywords for %C compared against %R"_s},
        {"DIYKeyAssociatesAdvGlowButton",
         true,
         u"gettextlistwherewordiskeyinadataset"_s,
         {},
         12,
         true,
         u"Key Associates for %W in %C compared against %R"_s},
        {"DIYWordListGetWordListStatsAdvGlowButton", true, u"getwordliststatsforadataset"_s,
         u"getwordliststatsfortwodatasetstogether"_s, 9, false, u"Wordlist statistics for %C compared against %R"_s},
        {"DIYGetMIScoresAdvGlowButton",
         false,
         u"getaveragemwustatsforadataset2"_s,
         {},
         14,
         false,
         u"Average MI and LL scores for %C compared against %R"_s},
        {"DIYWordListGetKeyWordsPerTextAdvGlowButton",
         true,
         u"getkeywordsforadataset"_s,
         {},
         10,
         true,
         u"Keywords for %T compared against %R"_s},
        {"DIYWordListGetKeyWordsPerCategoryAdvGlowButton",
         true,
         u"getkeywordsforadataset"_s,
         {},
         10,
         true,
         u"Keywords for %K compared against %R"_s},
        {"DIYWordListGetWordListStatsPerTextAdvGlowButton", true, u"getwordliststatsforadataset"_s,
         u"getwordliststatsfortwodatasetstogether"_s, 9, false, u"Wordlist statistics for %T compared against %R"_s},
        {"DIYWordListGetWordListStatsPerCategoryAdvGlowButton", true, u"getwordliststatsforadataset"_s,
         u"getwordliststatsfortwodatasetstogether"_s, 9, false, u"Wordlist statistics for %K compared against %R"_s},
        {"HighlightMWUinTextAdvglowbutton",
         false,
         u"getcollocationscoreranges"_s,
         {},
         99,
         false,
         u"MWUs in %T compared against %R"_s},
    };
    const std::pair<Situation, const char *> situations[] = {
        {Situation::Online, "online"},
        {Situation::Yes, "Yes"},
        {Situation::No, "No"},
        {Situation::Cancel, "Cancel"},
        {Situation::OfflineCompare, "offline, compare corpus"},
        {Situation::Offline, "offline"},
    };
    // Situations form the outer loop so that rows needing the same window follow each other.
    // ensure() then builds a window six times instead of once for each of the 60 rows.
    for (const auto &[situation, label] : situations)
        for (const Tool &t : tools) {
            auto &row = QTest::addRow("%s: %s", label, t.name) << situation << QString::fromLatin1(t.name);
            // The two tools that never ask go to the server whatever the answer would have been.
            // DIYGetMIScoresAdvGlowButton under Cancel has asks false, so it skips the two
            // branches for answers and ends in the last one, expecting
            // getaveragemwustatsforadataset2.
            const bool asks =
                t.asks && (situation == Situation::Yes || situation == Situation::No || situation == Situation::Cancel);
            const bool mwu = t.tooltype == 99;
            if (situation == Situation::Offline || situation == Situation::OfflineCompare) {
                // Offline, the MWU tool gets its own message with or without a compare corpus. The
                // others say that there is no reference when none is loaded. With one loaded, the
                // keyword tools have no message and work locally, and the remaining tools need the
                // server.
                const QString message = mwu                                              ? one
                                        : t.keywords && situation == Situation::Offline  ? noref
                                        : !t.keywords && situation == Situation::Offline ? noref
                                        : t.keywords                                     ? QString()
                                                                                         : these;
                // An empty message means that the table is made locally, so the same test fills
                // both the local column and the caption. A row with a message has no caption and
                // must add no page.
                row << false << message << QString() << message.isEmpty() << t.tooltype
                    << (message.isEmpty() ? t.caption : QString());
            } else if (asks && situation == Situation::Cancel) {
                // Cancel expects the question and nothing after it: no call, no table and no page.
                row << true << QString() << QString() << false << 0 << QString();
            } else if (asks && situation == Situation::No) {
                // No selects the compare corpus. Keyword tools then compute locally without a
                // server call. Statistics tools send both word lists to the server and get two
                // tables back, marked here by 77, which is not a Tag found on a grid.
                if (t.keywords)
                    row << true << QString() << QString() << true << t.tooltype << t.caption;
                else
                    row << true << QString() << t.twolists << false << 77 << t.caption;
            } else {
                row << asks << QString() << t.method << false << t.tooltype << t.caption;
            }
        }
}

void TestDiyResearchToolsWindow::buttons()
{
    QFETCH(Situation, situation);
    QFETCH(QString, button);
    QFETCH(bool, asks);
    QFETCH(QString, message);
    QFETCH(QString, method);
    QFETCH(bool, local);
    QFETCH(int, tooltype);
    QFETCH(QString, caption);
    KV_CALL(ensure(situation));
    QPushButton *b = buttonnamed(button);
    QVERIFY(b);
    // Drops the calls made while the window was set up or by an earlier row, so that the first
    // call in the log belongs to this press.
    if (m_online)
        m_online->server().clearCalls();
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    // The per-text and per-category tools work on the current text. The first one is what makes
    // the captions say "Text 1" and "Sport".
    texts.first();
    // The associates of a word key in two texts.
    QVERIFY(hub().DIYWordsCloneClientDataSet1.locate(u"lex_form"_s, {u"river"_s}));
    // Closed beforehand, so that the field names checked for a local table can only come from this
    // press.
    hub().KeyWordClientDataSet.close();
    w().CloseotherresultstabsAdvGlowButton27Click(); // a full pager lets the oldest table go
    // Counted after the other tabs are closed. The new page then has this number as its index.
    const int before = pages();

    DialogScript script;
    if (asks) {
        const kv::ui::Button answer = situation == Situation::Yes  ? kv::ui::Yes
                                      : situation == Situation::No ? kv::ui::No
                                                                   : kv::ui::Cancel;
        script.expectMessage(u"You are online but you also have a DIY Compare Corpus loaded."_s, answer);
    }
    // Splitting an empty message gives a single empty part, so box[1] may be read only when there
    // is a message.
    const QStringList box = message.split(u'|');
    if (!message.isEmpty())
        script.expectMessage(box[1], kv::ui::Ok);
    KV_CALL(press(b));
    KV_CALL(kvtest::verifyprompts(script));
    // The script recognises the question by one sentence of it. The full text and the default
    // button are checked here.
    if (asks) {
        const DialogScript::Prompt &q = script.prompts().front();
        QCOMPARE(q.text, shown(u"Use "_s + onlinename() +
                               u" as the reference corpus?\r\rYou are online but you also have a DIY Compare Corpus "
                               "loaded.\r\rDo you want to use the online corpus as the reference corpus for this "
                               "operation?"_s));
        QCOMPARE(q.defaultButton, kv::ui::Cancel);
    }
    if (!message.isEmpty()) {
        QCOMPARE(script.prompts().back().caption, box[0]);
        QCOMPARE(script.prompts().back().text, box[1]);
    }
    // What a finished or refused press must leave behind: no busy flag, no thread object, and the
    // second words table closed with no index definitions.
    QVERIFY(!w().performinglookup);
    QVERIFY(!thetextkeywordsthread);
    QVERIFY(std::as_const(hub().DIYCorpusWordsClientDataSet2).indexDefs().isEmpty());
    QVERIFY(!hub().DIYCorpusWordsClientDataSet2.isOpen());
    if (m_online) {
        const QList<kvtest::ServerCall> calls = m_online->server().calls();
        // Local tables, refusals and Cancel must not touch the server at all. Otherwise only the
        // first call is compared, as a tool may make several.
        if (method.isEmpty())
            QVERIFY2(calls.isEmpty(), qPrintable(calls.isEmpty() ? QString() : calls.first().method));
        else
            QCOMPARE(calls.value(0).method, method);
        if (method == u"getwordliststatsfortwodatasetstogether"_s) {
            // The compare corpus's whole word list goes second, whatever the study part.
            DataSet second;
            // The word list travels as the bytes of a data set, so it is loaded into one to count
            // its rows. Input 3 is the compare corpus's total, which must match the tag kept in
            // the window.
            second.setData(calls[0].inputs.value(5).toByteArray());
            QCOMPARE(second.recordCount(), hub().DIYCompareCorpusWordsClientDataSet.recordCount());
            QCOMPARE(calls[0].inputs.value(3).toInt(), w().DIYOpenCompareCorpusAdvGlowButton27Tag);
        }
    }
    // Rows without a caption end here, once it is certain that no page was added.
    if (caption.isEmpty()) {
        QCOMPARE(pages(), before);
        return;
    }
    // A server call usually means the online corpus is the reference, but not for the two tables,
    // where the compare corpus was sent along. Local tables have an empty method and also name the
    // compare corpus.
    const bool onlinereference = !method.isEmpty() && tooltype != 77;
    const QString reference = QString(onlinereference ? onlinename() : kCompareName).replace(u':', u' ');
    QString expected = caption;
    expected.replace(u"%C"_s, w().DIYCorpusDisplayname)
        .replace(u"%T"_s, u"Text 1"_s)
        .replace(u"%K"_s, u"Sport"_s)
        .replace(u"%W"_s, hub().DIYWordsCloneClientDataSet1.fieldByName(u"lex_form"_s).asString())
        .replace(u"%R"_s, reference);
    const int made = tooltype == 77 ? 2 : 1;
    QCOMPARE(pages(), before + made);
    QCOMPARE(pagecaption(before), expected);
    QCOMPARE(pagetype(before), tooltype == 77 ? 9 : tooltype);
    if (tooltype == 77) {
        QCOMPARE(pagetype(before + 1), 9);
        // The second table has the two corpora the other way round. The study name is cut from the
        // first caption: "Wordlist statistics for Sport compared against ..." gives "Wordlist
        // statistics for Sport" before " compared", and mid(24) drops the 24 characters of
        // "Wordlist statistics for ", leaving "Sport".
        QCOMPARE(pagecaption(before + 1), u"Wordlist statistics for %1 compared against %2"_s.arg(
                                              reference, expected.section(u" compared"_s, 0, 0).mid(24)));
    }
    // The first field tells the two kinds of local table apart: words for the keyword tools, and
    // keywords with text counts for the others.
    if (local)
        QCOMPARE(hub().KeyWordClientDataSet.fieldNames().value(0), tooltype == 10 ? u"Word"_s : u"Keyword"_s);
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
}

// The Progress page's caption shows "&" as written: a plain label has no mnemonic to escape.
void TestDiyResearchToolsWindow::progresscaption()
{
    KV_CALL(ensure(Situation::Online));
    KV_CALL(press(w().DIYGetMIScoresAdvGlowButton));
    // The label keeps its last text after the request has ended, so it can be read once press()
    // returns.
    const QLabel *label = w().ProgressTabLabel;
    QVERIFY(!label->buddy() && !Qt::mightBeRichText(label->text())); // shown as it stands
    QCOMPARE(label->text(), u"Getting Average MI & LL Scores for DIY Corpus texts"_s);
}

// While another request holds the connection, none of the ten buttons does anything.
void TestDiyResearchToolsWindow::busydoesnothing()
{
    // With a compare corpus loaded, a tool that got past the busy check would raise its question,
    // and the empty script would catch it.
    KV_CALL(ensure(Situation::Yes));
    m_online->server().clearCalls();
    const int before = pages();
    DialogScript script;
    // The flag is raised by hand with no request running. The buttons are clicked directly because
    // press() would wait for this flag to drop.
    w().performinglookup = true;
    for (const char *name :
         {"DIYWordListGetKeyWordsAdvGlowButton", "DIYWordListGetKeyKeyWordsAdvGlowButton",
          "DIYKeyAssociatesAdvGlowButton", "DIYWordListGetWordListStatsAdvGlowButton", "DIYGetMIScoresAdvGlowButton",
          "DIYWordListGetKeyWordsPerTextAdvGlowButton", "DIYWordListGetKeyWordsPerCategoryAdvGlowButton",
          "DIYWordListGetWordListStatsPerTextAdvGlowButton", "DIYWordListGetWordListStatsPerCategoryAdvGlowButton",
          "HighlightMWUinTextAdvglowbutton"}) {
        QPushButton *b = buttonnamed(QString::fromLatin1(name));
        // The buttons must be enabled, otherwise a click would be ignored for that reason and
        // prove nothing about the busy check.
        QVERIFY(b && b->isEnabled());
        b->click();
        QVERIFY2(!thetextkeywordsthread, name);
    }
    // Lets queued events run, so that work a click had only scheduled would show up in the checks
    // below.
    QCoreApplication::processEvents();
    KV_CALL(kvtest::verifyprompts(script));
    // The refused clicks must not clear the flag either, since it belongs to the request that is
    // running.
    QVERIFY(w().performinglookup);
    QCOMPARE(RequestThread::count(), 0);
    QVERIFY(m_online->server().calls().isEmpty());
    QCOMPARE(pages(), before);
}

// Key keywords and associates need two texts.
void TestDiyResearchToolsWindow::onetext()
{
    // This test builds a window of its own, so the remembered situation no longer holds.
    m_situation.reset();
    m_online.reset();
    m_offline = std::make_unique<MainWindowFixture>();
    KV_CALL(kvtest::pastediytexts(w(), hub(), kCompareTexts));
    // A compare corpus is loaded so that the missing reference is not what stops the tools. The
    // study corpus is then replaced by a single text.
    KV_CALL(loadcomparecorpus());
    KV_CALL(kvtest::pastediytexts(w(), hub(), {kTexts[0]}));
    for (QPushButton *b : {w().DIYWordListGetKeyKeyWordsAdvGlowButton, w().DIYKeyAssociatesAdvGlowButton}) {
        DialogScript script;
        script.expectMessage(u"You need to load at least two texts to obtain Key Key Words or Key Associates."_s,
                             kv::ui::Ok);
        const int before = pages();
        KV_CALL(press(b));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().front().caption, u"Cannot perform request"_s);
        QCOMPARE(pages(), before);
    }
    m_offline.reset();
}

// The associates of a word seen once.
void TestDiyResearchToolsWindow::rareword()
{
    KV_CALL(ensure(Situation::OfflineCompare));
    DataSet &list = hub().DIYWordsCloneClientDataSet1;
    // "Quietly" stands outside the part of text 1 that is repeated ten times, so it occurs once in
    // the three texts. The list holds it in lower case.
    QVERIFY(list.locate(u"lex_form"_s, {u"quietly"_s}));
    QCOMPARE(list.fieldByName(u"lex_freq"_s).asInteger(), 1);
    DialogScript script;
    script.expectMessage(u"Key Associates can only be calculated for words with a frequency of 2 or more."_s,
                         kv::ui::Ok);
    const int before = pages();
    KV_CALL(press(w().DIYKeyAssociatesAdvGlowButton));
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().front().caption, u"Cannot perform request"_s);
    QCOMPARE(pages(), before);
    // The window is shared with other tests, so the list goes back to its first row.
    list.first();
}

// The texts of a category whose name has an apostrophe: what goes to the server, and the
// keywords here.
void TestDiyResearchToolsWindow::categorywithapostrophe()
{
    KV_CALL(ensure(Situation::Online));
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    // The last text selects the category, but the request must cover both texts in it, not just
    // this one.
    texts.last();
    QCOMPARE(texts.fieldByName(u"textcategory"_s).asString(), u"O'Brien's"_s);
    m_online->server().clearCalls();
    {
        DialogScript script;
        KV_CALL(press(w().DIYWordListGetWordListStatsPerCategoryAdvGlowButton));
        KV_CALL(kvtest::verifyprompts(script));
    }
    const QList<kvtest::ServerCall> calls = m_online->server().calls();
    QCOMPARE(calls.size(), 1);
    // Texts 2 and 3: their tokens, and each of their words with its count there.
    const std::vector<qint32> subtotal = ints(hub().DIYCorpusSubTotalCountsClientDataSet1, "subtotal");
    // Input 2 is the token total of the study part, here texts 2 and 3 without text 1.
    QCOMPARE(calls[0].inputs.value(2).toInt(), subtotal[1] + subtotal[2]);
    DataSet sent;
    sent.setData(calls[0].inputs.value(3).toByteArray());
    QMap<QString, int> got;
    for (int r = 0; r < sent.recordCount(); ++r)
        got.insert(sent.valueAt(r, 0).toString(), sent.valueAt(r, 1).toInt());
    // "river" and "mill" occur twice in each repeated passage of texts 2 and 3: 2 * 10 + 2 * 10 =
    // 40. "jury" occurs once per passage in text 2, which gives 10. The 20 occurrences in text 1
    // must not be counted, or it would be 30.
    QCOMPARE(got.value(u"river"_s), 40);
    QCOMPARE(got.value(u"mill"_s), 40);
    QCOMPARE(got.value(u"jury"_s), 10);
    QVERIFY(!got.contains(u"team"_s)); // text 1 only
    QCOMPARE(pagecaption(pages() - 1),
             u"Wordlist statistics for O'Brien's compared against "_s + onlinename().replace(u':', u' '));
    texts.first();
}

// Highlighting the MWUs of a text asks first when the text has more than 25,000 tokens.
void TestDiyResearchToolsWindow::mwuconfirmation()
{
    // A new window without a compare corpus. startonline() also clears the remembered situation,
    // so the large texts cannot leak into later tests.
    KV_CALL(startonline());
    // 1,000 sentences of 25 tokens, and the same with one word more.
    const QString sentence = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                             "fifteen sixteen seventeen eighteen nineteen twenty alpha beta gamma delta."_s;
    QString small, large;
    for (int i = 0; i < 1000; ++i)
        small += sentence + u'\n';
    large = small + u"extra"_s;
    KV_CALL(kvtest::pastediytexts(w(), hub(), {small, large}));
    // Confirms that the two texts really lie on either side of the limit before the question is
    // tested.
    QCOMPARE(ints(hub().DIYCorpusSubTotalCountsClientDataSet1, "subtotal"), (std::vector<qint32>{25000, 25001}));
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    texts.last();
    {
        DialogScript script;
        script.expectMessage(u"This function was designed for small DIY corpus texts."_s, kv::ui::No);
        m_online->server().clearCalls();
        KV_CALL(press(w().HighlightMWUinTextAdvglowbutton));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().front().text,
                 u"This function was designed for small DIY corpus texts.\nThis operation could take a long time."
                 "\n\nAre you sure you want to continue?"_s);
        QCOMPARE(script.prompts().front().defaultButton, kv::ui::No);
        // Answering No must stop the tool before its first request and return to the search page
        // with the Cancel button disabled again.
        QVERIFY(m_online->server().calls().isEmpty());
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        QVERIFY(!w().CancelWordlistButton->isEnabled());
    }
    // Exactly 25,000 tokens is still within the limit, so the empty script expects no question
    // here.
    texts.first();
    {
        DialogScript script;
        m_online->server().clearCalls();
        KV_CALL(press(w().HighlightMWUinTextAdvglowbutton));
        KV_CALL(kvtest::verifyprompts(script));
        // The score ranges are fetched first, and the text is then sent sentence by sentence.
        QCOMPARE(m_online->server().calls().value(0).method, u"getcollocationscoreranges"_s);
        QVERIFY(m_online->server().callCount(u"getmwuforasentence"_s) > 0);
    }
    m_online.reset();
}

// Limits the server lowered refuse a request that is too large, and nothing is left busy.
void TestDiyResearchToolsWindow::loweredlimits()
{
    // One headword answered is five off-site. The server is the process's: its limits go back.
    struct Restore {
        ~Restore() { loopbackserver().setLimits(10000, 10000000, 10000000, 20); }
    } restore;
    KV_CALL(startonline([](kvtest::CorpusServer &s) { s.setLimits(0, 0, 1, 0); }));
    QCOMPARE(w().serversetmaxallowedheadwords, 5);
    KV_CALL(kvtest::pastediytexts(w(), hub(), kTexts, kCategories));
    m_online->server().clearCalls();
    // One keyword tool and one statistics tool, as both send the corpus to the server. No compare
    // corpus is loaded, so no question comes before the refusal.
    for (QPushButton *b : {w().DIYWordListGetKeyWordsAdvGlowButton, w().DIYWordListGetWordListStatsAdvGlowButton}) {
        DialogScript script;
        script.expectMessage(u"Too many files or too much data."_s, kv::ui::Ok);
        const int before = pages();
        KV_CALL(press(b));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().front().caption, u"Cannot perform request"_s);
        QCOMPARE(script.prompts().front().text,
                 u"Too many files or too much data.\n\nThese functions are not designed for very large amounts of "
                 "text."_s);
        QCOMPARE(pages(), before);
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        // The traces of a running request must be gone after the refusal: the tip timer, the wait
        // cursor and the opened second words table.
        QVERIFY(!w().TipupdateTimer1->enabled());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!hub().DIYCorpusWordsClientDataSet2.isOpen());
    }
    // The window itself refuses, using the limits it was given at the start, so nothing was sent.
    QVERIFY(m_online->server().calls().isEmpty());
    m_online.reset();
}

// The tools that work on the DIY corpus's words (or on its current text) are disabled while it
// has none: in a new window (and the server's tools beside them, online), with a corpus imported,
// with the corpus swapped to the compare side and back, and with a corpus file opened into the
// empty side.
void TestDiyResearchToolsWindow::emptycorpustools_data()
{
    QTest::addColumn<bool>("online");
    QTest::addRow("offline") << false;
    QTest::addRow("online") << true;
}

void TestDiyResearchToolsWindow::emptycorpustools()
{
    QFETCH(bool, online);
    // ensure() is not used, since it would paste texts. This test needs a window into which no
    // corpus has been loaded yet.
    m_online.reset();
    m_offline.reset();
    m_situation.reset();
    if (online)
        KV_CALL(startonline());
    else
        m_offline = std::make_unique<MainWindowFixture>();
    // The pages are opened from the outside in while the corpus is still empty, so entering the
    // page is itself part of what must leave the tools disabled.
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
    w().DIYTextToolsAdvOfficePager1->setActivePage(w().DIYTextToolWordListAdvOfficePage);
    // The server's tools beside them act on the same words, online only.
    QPushButton *const tools[] = {w().DIYWordListGetKeyWordsAdvGlowButton,
                                  w().DIYWordListGetKeyKeyWordsAdvGlowButton,
                                  w().DIYKeyAssociatesAdvGlowButton,
                                  w().DIYMICollocationsAdvGlowButton27,
                                  w().DIYLLCollocationsAdvGlowButton26,
                                  w().DIYCalculateClustersAdvGlowButton,
                                  w().DIYWordListGetWordListStatsAdvGlowButton,
                                  w().DIYGetMIScoresAdvGlowButton,
                                  w().DIYWordListGetWordListStatsPerTextAdvGlowButton,
                                  w().DIYWordListGetWordListStatsPerCategoryAdvGlowButton,
                                  w().DIYWordListGetKeyWordsPerTextAdvGlowButton,
                                  w().DIYWordListGetKeyWordsPerCategoryAdvGlowButton,
                                  w().HighlightMWUinTextAdvglowbutton};
    // Returns names instead of a count, so that a failed comparison with the empty list tells
    // which button was enabled.
    const auto enabled = [&] {
        QStringList on;
        for (QPushButton *b : tools)
            if (b->isEnabled())
                on << b->objectName();
        return on;
    };
    // Offline, the four statistics buttons that pagerule() checks stay disabled even with a
    // corpus: 13 - 4 = 9.
    const qsizetype all = online ? 13 : 9;
    QCOMPARE(enabled(), QStringList());
    KV_CALL(kvtest::pastediytexts(w(), hub(), kTexts, kCategories));
    QCOMPARE(enabled().size(), all);
    w().SwapDIYCorporaAdvGlowButton43->click();
    // A total above 0 on the compare side shows that the corpus was moved there, not lost. The
    // tools must still be disabled, because they look at the DIY side.
    QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27Tag > 0);
    QCOMPARE(enabled(), QStringList());
    w().SwapDIYCorporaAdvGlowButton43->click();
    QCOMPARE(enabled().size(), all);

    kvtest::TempDir dir;
    const QString path = dir.filePath(u"corpus.KvoDIY"_s);
    kv::ui::DialogScript script;
    script.expectDialog(u"SaveDialog4"_s, choosefile(path));
    // Saved while the corpus is on the DIY side. The swap then empties that side, so the file is
    // opened into it with no words present.
    w().SaveDIYCorpusAdvGlowButton->click();
    w().SwapDIYCorporaAdvGlowButton43->click();
    QCOMPARE(enabled(), QStringList());
    // Added to the same script once the save is done, so a single verifyprompts() at the end
    // covers both dialogs in order.
    script.expectDialog(u"OpenDialog4"_s, choosefile(path));
    w().OpenDIYCorpusAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(w().DIYWordlistSummaryLabelTag > 0);
    QCOMPARE(enabled().size(), all);
}

void TestDiyResearchToolsWindow::pagerule_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

// Entering each page sets its online-only controls from the connection, whatever they were; the
// category item keeps its tick online and loses it offline.
void TestDiyResearchToolsWindow::pagerule()
{
    QFETCH(bool, online);
    KV_CALL(ensure(online ? Situation::Online : Situation::Offline));
    kv::ui::Pager *pager = w().DIYTextToolsAdvOfficePager1;
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
    QPushButton *const buttons[] = {w().DIYWordListGetWordListStatsAdvGlowButton, w().DIYGetMIScoresAdvGlowButton,
                                    w().DIYWordListGetWordListStatsPerTextAdvGlowButton,
                                    w().DIYWordListGetWordListStatsPerCategoryAdvGlowButton};
    // Counts the buttons seen on their own page, so the enabled checks cannot pass on buttons that
    // no page shows.
    int shown = 0;
    for (QWidget *page : {w().DIYTextToolWordListAdvOfficePage, w().SaveLoadDIYCorpusAdvOfficePage}) {
        // Going to another page first makes the next step a real page change. The buttons are then
        // set to the opposite of what is right, so a correct state afterwards can only come from
        // entering the page.
        pager->setActivePage(w().DIYToolImportTextAdvOfficePage);
        for (QPushButton *b : buttons)
            b->setEnabled(!online);
        QVERIFY(pager->setActivePage(page));
        for (QPushButton *b : buttons) {
            QVERIFY2(b->isEnabled() == online, qPrintable(b->objectName()));
            // A button is counted only while the page that contains it is open, so one that
            // belongs to the other page adds 0.
            shown += page->isAncestorOf(b) && b->isVisible();
        }
    }
    QCOMPARE(shown, 4); // each on one of the two pages
    QCheckBox *item = w().RefCorpusClusterMatchSingleCategoryCheckItem9;
    pager->setActivePage(w().DIYToolImportTextAdvOfficePage);
    // The item starts in the wrong enabled state and ticked. Online, entering the page must enable
    // it and keep the tick. Offline, it must disable it and clear the tick.
    item->setEnabled(!online);
    item->setChecked(true);
    QVERIFY(pager->setActivePage(w().DIYClustersAdvOfficePage));
    QVERIFY(item->isVisible());
    QCOMPARE(item->isEnabled(), online);
    QCOMPARE(item->isChecked(), online);
    // The window may be used again, so the tick set for this test is removed.
    item->setChecked(false);
}

KV_WINDOW_TEST_MAIN(TestDiyResearchToolsWindow)
#include "tst_diyresearchtools_window.moc"
