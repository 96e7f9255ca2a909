// The research-tool launchers through the real main window against the loopback server: what
// each button sends with the defaults and with its options changed, the Wait page and the
// result page, the busy question, the label list and the page-change rules.

#include "checks.h"
#include "mainwindowfixture.h"
#include "onlinewindow.h"
#include "ports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "requestthread.h"
#include "researchtoolthreads.h"

#include "dataset/dataset.h"
#include "system/waiter.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

// The two spaces before "Try again?" are part of the expected text.
const QString kBusy = QStringLiteral("Another lookup is currently being processed.  Try again?");

// Returns the recorded calls with exactly this method name, in the order in which the server
// listed them, or an empty list if there were none. The tests use it to count requests and to read
// their inputs.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

// The label table as the label search leaves it: meta_text, meta_freq, tag_type, idcb_metadata.
void setlabels(kv::dataset::DataSet &labels, const QList<std::tuple<QString, int, int, int>> &rows)
{
    using kv::dataset::FieldDef;
    using kv::dataset::FieldType;
    // The table is closed and its field definitions cleared before it is rebuilt, so a test can
    // call this again to stand for a second label search.
    labels.close();
    labels.fieldDefs().clear();
    const std::pair<const char *, FieldType> fields[] = {{"meta_text", FieldType::String},
                                                         {"meta_freq", FieldType::Int32},
                                                         {"tag_type", FieldType::Int32},
                                                         {"idcb_metadata", FieldType::Int32}};
    for (const auto &[name, type] : fields) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.size = type == FieldType::String ? 255 : 0;
        labels.fieldDefs().append(f);
    }
    labels.createDataSet();
    // The values go in by position, so their order must stay that of the field list above.
    for (const auto &[text, freq, kind, id] : rows)
        labels.appendRecord({text, freq, kind, id});
    // Leaves the first record current, whatever was appended last.
    labels.first();
}

// Installs a waiter for as long as a scope lasts. A failed check returns from the test at once,
// and the destructor still removes the pointer. Declare it after the waiter itself, so that it is
// destroyed first and the program never keeps a pointer to a waiter that is gone.
struct WaiterInstall {
    explicit WaiterInstall(kv::system::Waiter *w) { kv::system::setWaiter(w); }
    ~WaiterInstall() { kv::system::setWaiter(nullptr); }
};

} // namespace

class TestResearchLaunchers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clusters_data();
    void clusters();
    void clusterLengthsEnableTheButton();
    void labelListTextsAndChoice();
    void labelKeywords_data();
    void labelKeywords();
    void crossCorpusAndKeyKeywords();
    void featureKeywords();
    void busyQuestion();
    void yesAfterTheSearchEndedStartsAtOnce();
    void statisticsAndTextList();
    void serverErrorEndsTheWait();
    void unopenedConnectionEndsTheWait_data();
    void unopenedConnectionEndsTheWait();
    void labelListMovesWithThePage();
    void offlineResearchPages();

private:
    void waitdone();
    QString db() const;
    QPushButton *launch(const char *name);
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestResearchLaunchers::initTestCase()
{
    loopbackserver();
}

void TestResearchLaunchers::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    // Coming online makes calls of its own. They are removed here, so a test sees only what its
    // buttons send.
    m_f->server().clearCalls();
    m_f->window().allowmaintabchanges = true;
}

void TestResearchLaunchers::cleanup()
{
    // offlineResearchPages gives the fixture up itself, so there may be none left here.
    if (m_f)
        m_f->server().clearBehaviours();
    m_f.reset();
}

// The corpus as the requests name it: "db:" and the schema of the last listing.
QString TestResearchLaunchers::db() const
{
    return QStringLiteral("db:") + m_f->server().listings().last().schema;
}

void TestResearchLaunchers::waitdone()
{
    // Both conditions are needed: a worker can still be finishing when the busy flag has fallen,
    // and the next check may count threads or read calls.
    KV_TRY_VERIFY(RequestThread::count() == 0 && !Form5->performinglookup);
}

// Presses a button found by its object name and returns it, or null if there is none, so callers
// wrap it in QVERIFY. Qt ignores click() on a disabled button, and the button is still returned
// then. Only the checks on the recorded calls show whether a request went out.
QPushButton *TestResearchLaunchers::launch(const char *name)
{
    auto *b = m_f->window().findChild<QPushButton *>(QString::fromLatin1(name));
    if (b)
        b->click();
    return b;
}

void TestResearchLaunchers::clusters_data()
{
    // "change" is empty, the name of a radio button to tick, or the word "lengths", which the test
    // treats as a case of its own.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("catids");
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("empty"); // the small corpus has no such clusters
    const QString n = QStringLiteral("Kvo Sample Corpus");
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    QTest::addRow("defaults") << s("") << s("") << 60 << 500 << false << s("Clusters 5 6 7 8 by Category for ") + n
                              << false;
    // Merging by frequency raises getwhat by 64, from 60 to 124, and sets merge. Merging by
    // category count, in the next row, sets merge alone and leaves getwhat at 60. Both lose "by
    // Category" from the caption.
    QTest::addRow("merge by frequency") << s("RadioItem16") << s("") << 124 << 500 << true
                                        << s("Clusters 5 6 7 8 for ") + n << false;
    QTest::addRow("merge by category count")
        << s("RadioItem8") << s("") << 60 << 500 << true << s("Clusters 5 6 7 8 for ") + n << false;
    // Adding the length of 3 words raises getwhat by one, from 60 to 61, and puts the 3 in front
    // of the lengths in the caption. The limit of 700 comes from the track bar.
    QTest::addRow("3 words and a limit") << s("lengths") << s("") << 61 << 700 << false
                                         << s("Clusters 3 5 6 7 8 by Category for ") + n << false;
    // The word "category" is a placeholder in two columns. The test replaces it with the id and
    // the name of the category that it picks, which are known only once the window is up.
    QTest::addRow("single category") << s("RadioItem12") << s("category") << 60 << 500 << false
                                     << s("Clusters 5 6 7 8 for ") + n + s(" category") << true;
}

void TestResearchLaunchers::clusters()
{
    QFETCH(QString, change);
    QFETCH(QString, catids);
    QFETCH(int, getwhat);
    QFETCH(int, limit);
    QFETCH(bool, merge);
    QFETCH(QString, caption);
    QFETCH(bool, empty);
    TForm5 &w = m_f->window();
    if (change == QLatin1String("lengths")) {
        w.CheckItem1->setChecked(true);
        w.ClusterCountAdvSmoothTrackBar1->setValue(700);
    } else if (!change.isEmpty()) {
        w.findChild<QRadioButton *>(change)->setChecked(true);
    }
    if (catids == QLatin1String("category")) {
        QComboBox *box = w.ClustersCategoryFilterDBAdvSmoothComboBox3;
        // The second entry is picked below, so there must be at least two.
        QVERIFY(box->count() > 1);
        box->setCurrentIndex(1);
        // Read after the choice in the box, because the id is taken from the current record of the
        // cloned table, which has to follow that choice.
        catids = QString::number(
            m_f->hub().ClonedCategoriesClientDataSet1.fieldByName(QStringLiteral("idcb_text_categories")).asInteger());
        caption.replace(QStringLiteral("category"), box->currentText());
    }
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    // Counted before the launch, so that the page added by the result can be told from pages
    // already there.
    const int pages = results->pageCount();
    kv::ui::DialogScript script;
    if (empty)
        script.expectMessage(QStringLiteral("Your query returned no results"), kv::ui::Ok);
    QVERIFY(launch("GetClustersAdvGlowButton3"));
    // The Wait page with its tips until the answer has come.
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    // Checked straight after the click, before control returns to the event loop. The answer
    // cannot have been handled yet, so the wait is still on show.
    QVERIFY(!w.allowmaintabchanges);
    // isVisibleTo asks whether the label would show along with its page, so the check does not
    // depend on the window itself being on screen.
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isVisibleTo(w.PleaseWaitTab));
    QVERIFY(w.TipupdateTimer1->enabled());
    waitdone();
    KV_CALL(kvtest::verifyprompts(script));
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getclusters"));
    QCOMPARE(asked.size(), 1);
    // The first input is left out of the comparison; the rest must match in order: corpus,
    // category, getwhat, limit and merge.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), catids, getwhat, limit, merge}));
    // This holds for the row without results as well: the message is shown and the page is still
    // added.
    QCOMPARE(results->pageCount(), pages + 1);
    QCOMPARE(results->activePage()->property("Hint").toString(), caption);
    QVERIFY(w.allowmaintabchanges);
}

void TestResearchLaunchers::clusterLengthsEnableTheButton()
{
    TForm5 &w = m_f->window();
    QCheckBox *items[] = {w.CheckItem1, w.CheckItem2, w.CheckItem3, w.CheckItem4, w.CheckItem5, w.CheckItem6};
    // With no length ticked there is nothing to ask for, and the button goes off. One tick is
    // enough to bring it back.
    for (QCheckBox *c : items)
        c->setChecked(false);
    QVERIFY(!w.GetClustersAdvGlowButton3->isEnabled());
    w.CheckItem2->setChecked(true);
    QVERIFY(w.GetClustersAdvGlowButton3->isEnabled());
}

void TestResearchLaunchers::labelListTextsAndChoice()
{
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &labels = m_f->hub().AutoTagClientDataSet;
    // One row for each tag_type from 0 to 5, and one with 9. The first six get a prefix that
    // depends on the type and the count in brackets. Type 9 has no prefix of its own, so its text
    // stands as it is: "Other: kind (2)".
    setlabels(labels, {{QStringLiteral("Fiction"), 40, 0, 3},
                       {QStringLiteral("A winter ferry"), 12, 1, 8},
                       {QStringLiteral("Chapter 1"), 9, 2, 21},
                       {QStringLiteral("Ann Lee"), 7, 3, 30},
                       {QStringLiteral("Bob Ray"), 5, 4, 31},
                       {QStringLiteral("ferry"), 4, 5, 40},
                       {QStringLiteral("Other: kind"), 2, 9, 50}});
    kv::ui::DBListBox *list = w.DBAdvSmoothListBox7;
    const QStringList expected{QStringLiteral("Category: Fiction (40)"),
                               QStringLiteral("Text: A winter ferry (12)"),
                               QStringLiteral("Section: Chapter 1 (9)"),
                               QStringLiteral("Producer (text): Ann Lee (7)"),
                               QStringLiteral("Producer (section): Bob Ray (5)"),
                               QStringLiteral("Neighbourhood: ferry (4)"),
                               QStringLiteral("Other: kind (2)")};
    // Compared first, so that the loop cannot read past the end of the expected texts.
    QCOMPARE(list->itemCount(), int(expected.size()));
    for (int i = 0; i < list->itemCount(); ++i)
        QCOMPARE(list->itemText(i), expected[i]);

    QVERIFY(!w.AdvGlowButton14->isEnabled());
    // Item 2 is the third row. Choosing it has to move the table as well, because the keyword
    // request takes its label from there.
    list->setSelectedItem(2);
    QVERIFY(w.AdvGlowButton14->isEnabled());
    QCOMPARE(labels.fieldByName(QStringLiteral("meta_text")).asString(),
             QStringLiteral("Chapter 1")); // the record follows
    // A new label search empties the choice.
    setlabels(labels, {{QStringLiteral("Poems"), 3, 1, 9}});
    // Item 2 of the old list must not linger, since the new list has a single row. The button goes
    // off together with the choice.
    QCOMPARE(list->selectedItem(), -1);
    QVERIFY(!w.AdvGlowButton14->isEnabled());
    w.AdvGlowButton14->setEnabled(true); // pressed with nothing chosen: nothing happens
    w.AdvGlowButton14->click();
    QVERIFY(!w.performinglookup);
    QVERIFY(callsof(m_f->server(), QStringLiteral("getkeywords")).isEmpty());

    // Labels found by the label search: the buttons it enables act at once, on the label typed.
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.ResearchToolsOfficePage);
    // Goes down through the nested pagers to the label keywords page before anything is typed, as
    // a user would.
    w.ResearchToolsAdvOfficePager1->setActivePage(w.KeyWordToolsAdvOfficePage2);
    w.KeyWordToolsAdvOfficePager->setActivePage(w.LabelKeyWordsAdvOfficePager11);
    w.AdvEdit1->setText(QStringLiteral("fiction"));
    // Typing starts the lookup through a timer, so the arrival of the call is not enough. The test
    // also waits until the timer has stopped, the secondary lookup has ended and no request thread
    // is left; only then is the label table filled.
    KV_TRY_VERIFY(!callsof(m_f->server(), QStringLiteral("gettagsuggestions2")).isEmpty() &&
                  !w.KeyPressTimer1->enabled() && !w.performingsecondarylookup && RequestThread::count() == 0);
    QVERIFY(labels.isOpen() && labels.recordCount() > 0);
    // After a label search the button itself carries the id of the label in its "Tag" property.
    // This id is what the filter list and the keyword request must show below.
    const int id = w.AdvGlowButton14->property("Tag").toInt();
    QVERIFY(id > 0);
    QVERIFY(w.AdvGlowButton14->isEnabled());
    QVERIFY(w.AdvGlowButton17->isEnabled());
    kv::ui::SmoothListBox *filters = w.MultiSearchMetadataFilterAdvSmoothListBox1;
    const int filtered = filters->itemCount();
    w.AdvGlowButton17->click();
    // Exactly one filter is added, and the loop below looks for it by its Tag, so its place in the
    // list does not matter.
    QCOMPARE(filters->itemCount(), filtered + 1);
    bool added = false;
    for (int i = 0; i < filters->itemCount(); ++i)
        added = added || filters->itemTag(i) == id;
    QVERIFY(added);
    QCOMPARE(w.ResearchToolsAdvOfficePager1->activePage(), w.MetaDataFiltersAdvOfficePage1);
    // Adding the filter has moved the user to the filters page. The label found must survive that
    // change of page, or the keyword button could not be pressed next.
    QVERIFY(w.AdvGlowButton14->isEnabled());
    w.AdvGlowButton14->click();
    waitdone();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getkeywords"));
    QCOMPARE(asked.size(), 1);
    // The label's id is the fourth input, sent as text.
    QCOMPARE(asked[0].inputs.value(3).toString(), QString::number(id));
}

void TestResearchLaunchers::labelKeywords_data()
{
    // "kind" is the radio button to tick, and "punctuation" the state of CheckItem7. The row named
    // "with punctuation" has the box unticked. Ticked, keywords alone send 5 and both kinds
    // together 7; unticked, collocations send 2.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("punctuation");
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<QString>("caption");
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    QTest::addRow("defaults") << s("RadioItem9") << true << 5 << s("Keywords for Fiction");
    QTest::addRow("collocations with punctuation")
        << s("RadioItem10") << false << 2 << s("Key Collocations for Fiction");
    QTest::addRow("both") << s("RadioItem11") << true << 7 << s("Keywords and Key Collocations for Fiction");
}

void TestResearchLaunchers::labelKeywords()
{
    QFETCH(QString, kind);
    QFETCH(bool, punctuation);
    QFETCH(int, getwhat);
    QFETCH(QString, caption);
    TForm5 &w = m_f->window();
    w.findChild<QRadioButton *>(kind)->setChecked(true);
    w.CheckItem7->setChecked(punctuation);
    // The wanted label is the second row, so sending "2" rather than "9" shows that the choice
    // counts and not the first record.
    setlabels(m_f->hub().AutoTagClientDataSet,
              {{QStringLiteral("Poems"), 3, 2, 9}, {QStringLiteral("Fiction"), 40, 0, 2}});
    w.DBAdvSmoothListBox7->setSelectedItem(1);
    QVERIFY(launch("AdvGlowButton14"));
    waitdone();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getkeywords"));
    QCOMPARE(asked.size(), 1);
    // After the corpus come an empty text, where crossCorpusAndKeyKeywords sends the other corpus,
    // and the label's id. The last value is -1 because no category is involved; the key keywords
    // put a category id there.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), QString(), QStringLiteral("2"), getwhat, 200, 0, 2, -1}));
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(), caption);
}

void TestResearchLaunchers::crossCorpusAndKeyKeywords()
{
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &compare = m_f->hub().CorporaAvailableCloneClientDataSet2;
    // The name and the schema of the other corpus are read from the current record, so the table
    // must not be empty.
    QVERIFY(compare.isOpen() && !compare.isEmpty());
    const QString otherdb = QStringLiteral("db:") + compare.fieldByName(QStringLiteral("corpus_schema")).asString();
    const QString othername = compare.fieldByName(QStringLiteral("corpus_display_name")).asString();
    w.ResearchToolsAdvOfficePager1->setActivePage(w.KeyWordToolsAdvOfficePage2);
    w.KeyWordToolsAdvOfficePager->setActivePage(w.CrossCorpusKeywordsAdvOfficePage);
    QCOMPARE(w.CrossCorpusCompareLabel->text(), QStringLiteral("<b>%1</b>").arg(othername));
    w.RadioItem18->setChecked(true);
    w.KeyWordsAdvSmoothTrackBar2->setValue(300);
    // The small corpus holds the compare corpus's texts: nothing is key enough.
    kv::ui::DialogScript script;
    // Two messages, because the same script covers both launches of this test, the cross-corpus
    // keywords and the key keywords. It is checked once, at the very end.
    script.expectMessage(QStringLiteral("Your query returned no results"), kv::ui::Ok)
        .expectMessage(QStringLiteral("Your query returned no results"), kv::ui::Ok);
    QVERIFY(launch("CrossCorpusKeywordsAdvGlowButton3"));
    waitdone();
    QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getkeywords"));
    QCOMPARE(asked.size(), 1);
    // The other corpus is the second value, the label is empty, and 300 is the track bar's
    // setting.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), otherdb, QString(), 7, 300, 0, 2, -1}));
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Keywords for Kvo Sample Corpus compared against ") + othername);

    // Key keywords: the button waits for a category.
    w.ResearchToolsAdvOfficePager1->setActivePage(w.KeyWordToolsAdvOfficePage2);
    QComboBox *box = w.KeyKeyWordsCategoriesDBAdvSmoothComboBox;
    QVERIFY(box->count() > 0);
    // Choosing a category enables the button. It also moves the cloned table, from which the
    // expected id is read a few lines below.
    box->setCurrentIndex(box->count() - 1);
    QVERIFY(w.GetKeyKeyWordsAdvGlowButton->isEnabled());
    kv::dataset::DataSet &categories = m_f->hub().ClonedCategoriesClientDataSet1;
    const int catid = categories.fieldByName(QStringLiteral("idcb_text_categories")).asInteger();
    w.RadioItem23->setChecked(true);
    w.CheckItem14->setChecked(false);
    // The cross-corpus request used the same server method. Without this the count below would be
    // 2.
    m_f->server().clearCalls();
    QVERIFY(launch("GetKeyKeyWordsAdvGlowButton"));
    waitdone();
    asked = callsof(m_f->server(), QStringLiteral("getkeywords"));
    QCOMPARE(asked.size(), 1);
    // Neither another corpus nor a label is sent. The category id takes the last place, where the
    // other keyword requests send -1, and the limit is 100 because the slider was not touched.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), QString(), QString(), 2, 100, 0, 2, catid}));
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Key Keywords for ") + box->currentText());
    KV_CALL(kvtest::verifyprompts(script));
}

void TestResearchLaunchers::featureKeywords()
{
    TForm5 &w = m_f->window();
    kv::ui::SmoothListBox *features = w.PrimingFeatureKeywordAdvSmoothListBox1;
    // Item 3 is chosen below, so at least four are needed.
    QVERIFY(features->itemCount() > 3);
    QVERIFY(!w.AdvGlowButton21->isEnabled());
    features->setSelectedItem(3);
    QVERIFY(w.AdvGlowButton21->isEnabled());
    w.PrimingKeyWordsAdvSmoothTrackBar1->setValue(200);
    QVERIFY(launch("AdvGlowButton21"));
    waitdone();
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getprimingkeywords"));
    QCOMPARE(asked.size(), 1);
    // The feature is sent as the text of its Tag, not as its place in the list. The 200 comes from
    // the track bar.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), QString::number(features->itemTag(3)), 5, 200}));
    QCOMPARE(w.SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(),
             QStringLiteral("Keywords for ") + features->itemCaption(3));
    // Taking the choice away must switch the button off again, as it was before the first choice.
    features->setSelectedItem(-1);
    QVERIFY(!w.AdvGlowButton21->isEnabled());
}

void TestResearchLaunchers::busyQuestion()
{
    TForm5 &w = m_f->window();
    kv::system::ImmediateWaiter waiter;
    // Goes out of scope before the waiter declared above it, as WaiterInstall needs.
    WaiterInstall install(&waiter);
    w.performinglookup = true; // another request runs
    {
        kv::ui::DialogScript script;
        // The flag stays up throughout, so every Yes leads to another wait and another question.
        // Only the No ends the loop, which gives three waits and three questions.
        script.expectMessage(kBusy, kv::ui::Yes).expectMessage(kBusy, kv::ui::Yes).expectMessage(kBusy, kv::ui::No);
        QVERIFY(launch("GetClustersAdvGlowButton3"));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().size(), 3);
        QCOMPARE(script.prompts()[0].defaultButton, kv::ui::No);
    }
    // A second before each question.
    QCOMPARE(waiter.waits(), (QList<kv::system::ImmediateWaiter::Wait>(3, {1000, false})));
    // The flag belongs to the other request, so giving up must not lower it. The Wait page must
    // not have appeared either.
    QVERIFY(w.performinglookup);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    // No real request is running that would lower the flag, so the test does it itself.
    w.performinglookup = false;
    QVERIFY(callsof(m_f->server(), QStringLiteral("getclusters")).isEmpty());
}

void TestResearchLaunchers::yesAfterTheSearchEndedStartsAtOnce()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour slow;
    // The answer is held back for five seconds, so that the search is still running when the
    // clusters button is pressed.
    slow.delayMs = 5000;
    m_f->server().setBehaviour(QStringLiteral("getallconcordancedata2"), slow);
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("ferry"));
    w.LeftSideSearchBoxAdvGlowButton1->click();
    // Waits until the search has reached the server, so that the search is certainly under way
    // from here on.
    KV_TRY_VERIFY(!callsof(m_f->server(), QStringLiteral("getallconcordancedata2")).isEmpty());
    QVERIFY(w.performinglookup);
    // The search has locked the pages on the Wait page. The test unlocks them and goes back, as
    // the launch is to start from the Search tab.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);

    // The search ends during the second wait; the Yes that follows starts the clusters at once.
    kv::system::ImmediateWaiter waiter;
    // During the second wait the callback runs the search to its end, so the busy flag is down by
    // the time the second question is answered.
    waiter.atWait(2, [] { OnlineWindowFixture::waitatrest(); });
    WaiterInstall install(&waiter);
    {
        kv::ui::DialogScript script;
        script.expectMessage(kBusy, kv::ui::Yes).expectMessage(kBusy, kv::ui::Yes);
        QVERIFY(launch("GetClustersAdvGlowButton3"));
        KV_CALL(kvtest::verifyprompts(script));
    }
    // A third wait would mean that the launcher had waited again after the last Yes instead of
    // looking at the flag first.
    QCOMPARE(waiter.waits().size(), 2);
    waitdone();
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getclusters")).size(), 1);
}

void TestResearchLaunchers::statisticsAndTextList()
{
    TForm5 &w = m_f->window();
    // While another lookup runs: nothing, not even a question.
    w.performinglookup = true;
    // These two buttons do not share the busy question of the other launchers. No script is set
    // up, because no dialog is expected.
    QVERIFY(launch("GetCorpusStatisticsAdvGlowButton43"));
    QVERIFY(launch("GetCorpusTextListAdvGlowButton"));
    w.performinglookup = false;
    QCOMPARE(RequestThread::count(), 0); // no request was started
    QVERIFY(callsof(m_f->server(), QStringLiteral("getcorpusstatistics")).isEmpty());
    QVERIFY(callsof(m_f->server(), QStringLiteral("getcorpustextlist")).isEmpty());

    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    int pages = results->pageCount();
    QVERIFY(launch("GetCorpusStatisticsAdvGlowButton43"));
    waitdone();
    QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getcorpusstatistics"));
    QCOMPARE(asked.size(), 1);
    // The empty text is the place of the second corpus, which is filled in the next launch.
    QCOMPARE(asked[0].inputs.mid(1), (QVariantList{db(), QString(), true}));
    QCOMPARE(results->pageCount(), pages + 1);
    QCOMPARE(results->activePage()->property("Hint").toString(),
             QStringLiteral("Corpus Statistics for Kvo Sample Corpus"));

    // With the compare corpus's details on show: both corpora, type 94.
    w.CompareCorpusInfoAdvSmoothPanel18->setVisible(true);
    kv::dataset::DataSet &compare = m_f->hub().CorporaAvailableCloneClientDataSet2;
    QVERIFY(launch("GetCorpusStatisticsAdvGlowButton43"));
    waitdone();
    asked = callsof(m_f->server(), QStringLiteral("getcorpusstatistics"));
    // The calls are not cleared in between, so the new one is the second in the list.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].inputs.value(2).toString(),
             QStringLiteral("db:") + compare.fieldByName(QStringLiteral("corpus_schema")).asString());
    QCOMPARE(results->activePage()->property("Hint").toString(),
             QStringLiteral("Corpus Statistics for Kvo Sample Corpus and ") +
                 compare.fieldByName(QStringLiteral("corpus_display_name")).asString());
    w.CompareCorpusInfoAdvSmoothPanel18->setVisible(false);

    // The text list fills its own grid.
    pages = results->pageCount();
    QVERIFY(launch("GetCorpusTextListAdvGlowButton"));
    waitdone();
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getcorpustextlist")).size(), 1);
    QVERIFY(w.CorpusTextListDBAdvGrid->model()->rowCount() > 0);
    QCOMPARE(results->pageCount(), pages);
}

void TestResearchLaunchers::serverErrorEndsTheWait()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("query failed");
    m_f->server().setBehaviour(QStringLiteral("getclusters"), fail);
    {
        kv::ui::DialogScript script;
        // The server's error leads to the connection dialog. Here it is answered by connecting to
        // the loopback server again, whereas unopenedConnectionEndsTheWait goes on offline.
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        QVERIFY(launch("GetClustersAdvGlowButton3"));
        // The hourglass is set during the click itself. Seeing it here gives the check at the end
        // its meaning.
        QVERIFY(QApplication::overrideCursor());
        // The dialog opens during this wait, so the script has to stay alive until it is over.
        OnlineWindowFixture::waitatrest();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(!QApplication::overrideCursor()); // no hourglass left behind
    QVERIFY(w.allowmaintabchanges);
    // Only leaving the Wait page is required; the test does not fix which page comes next.
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
}

void TestResearchLaunchers::unopenedConnectionEndsTheWait_data()
{
    // Each launcher is paired with the server method that it would call, so the test can look for
    // exactly that call.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("method");
    QTest::newRow("clusters") << QStringLiteral("GetClustersAdvGlowButton3") << QStringLiteral("getclusters");
    QTest::newRow("feature keywords") << QStringLiteral("AdvGlowButton21") << QStringLiteral("getprimingkeywords");
    QTest::newRow("label keywords") << QStringLiteral("AdvGlowButton14") << QStringLiteral("getkeywords");
}

void TestResearchLaunchers::unopenedConnectionEndsTheWait()
{
    QFETCH(QString, button);
    QFETCH(QString, method);
    TForm5 &w = m_f->window();
    // The feature and the label button work only with something chosen in their lists. Both
    // choices are made for every row, so that one test body serves all three buttons.
    w.PrimingFeatureKeywordAdvSmoothListBox1->setSelectedItem(0);
    setlabels(m_f->hub().AutoTagClientDataSet, {{QStringLiteral("Fiction"), 40, 0, 2}});
    w.DBAdvSmoothListBox7->setSelectedItem(0);
    // Makes sure that no hourglass is left from before, so the one seen after the launch comes
    // from it.
    QVERIFY(!QApplication::overrideCursor());
    // The server has gone: the connection cannot be opened, so no call is made.
    m_f->hub().SQLConnection1.setParam(QStringLiteral("Port"), QString::number(closedPort()));
    kv::ui::DialogScript script;
    answerworkoffline(script);
    QVERIFY(launch(qPrintable(button)));
    QVERIFY(QApplication::overrideCursor());
    // The dialog comes up only when the connection attempt has failed, so the test waits for its
    // answer first and for the end of the request after that.
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    waitdone();
    KV_CALL(kvtest::verifyprompts(script));
    // The attempt must end before any call reaches the server; a recorded call would mean that the
    // connection had opened after all.
    QVERIFY(callsof(m_f->server(), method).isEmpty());
    QVERIFY(!QApplication::overrideCursor()); // no hourglass left behind
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
}

void TestResearchLaunchers::labelListMovesWithThePage()
{
    TForm5 &w = m_f->window();
    kv::ui::Pager *tools = w.ResearchToolsAdvOfficePager1;
    tools->setActivePage(w.MetaDataFiltersAdvOfficePage1);
    // There is one label list and one panel for two pages. They change parents when the page
    // changes, so code that uses them must not assume a fixed place in the window.
    QCOMPARE(w.DBAdvSmoothListBox7->parentWidget(), w.LabelFiltersAdvSmoothPanel);
    QCOMPARE(w.AdvSmoothPanel2->parentWidget(), w.LabelFiltersAdvSmoothPanel);
    // The list must have left the keyword page altogether, not just sit deeper inside its panel.
    QVERIFY(!w.KeyLabelsAdvSmoothPanel->isAncestorOf(w.DBAdvSmoothListBox7));
    tools->setActivePage(w.KeyWordToolsAdvOfficePage2);
    QCOMPARE(w.DBAdvSmoothListBox7->parentWidget(), w.KeyLabelsAdvSmoothPanel);
    QCOMPARE(w.AdvSmoothPanel2->parentWidget(), w.KeyLabelsAdvSmoothPanel);

    // Side B's buttons follow side A's lines.
    w.leftallfeatures[0] = 0;
    w.leftfilterfeatures[0] = 0;
    // Enabled by hand, so that the change of page has to switch it off. With a 0 in the first
    // place of both arrays, side B's button must not be available.
    w.MultiSearchAdvGlowButton3->setEnabled(true);
    tools->setActivePage(w.MultipleSearchesAdvOfficePager13);
    QVERIFY(!w.MultiSearchAdvGlowButton3->isEnabled());
    // Changing the number alone does nothing to the button: the page has to be left and entered
    // again before the new state shows. One value above 0 in the filter array is enough, although
    // leftallfeatures is still 0.
    w.leftfilterfeatures[0] = 4;
    tools->setActivePage(w.WordListsAdvOfficePage1);
    // Compared with side A's button instead of a fixed value, so the check holds whether or not
    // that button is enabled.
    QCOMPARE(w.WordListConclinesAdvGlowButton4->isEnabled(), w.WordListConclinesAdvGlowButtonLeft->isEnabled());
    tools->setActivePage(w.MultipleSearchesAdvOfficePager13);
    QVERIFY(w.MultiSearchAdvGlowButton3->isEnabled());
}

void TestResearchLaunchers::offlineResearchPages()
{
    // The online fixture must be gone before the offline window is created. It leaves m_f null,
    // which cleanup() allows for.
    m_f.reset();
    MainWindowFixture offline;
    TForm5 &w = offline.window();
    // The window starts without a connection: 255 is the status that the offline rules below apply
    // to.
    QCOMPARE(w.ConnectionStatus, 255);
    kv::ui::Pager *tools = w.ResearchToolsAdvOfficePager1;
    // The DIY tools and the calculator open at once, and count no attempt.
    QVERIFY(tools->setActivePage(w.DIYTextToolsOfficePage1));
    QVERIFY(tools->setActivePage(w.DIYLLCalcAdvOfficePage));
    // The pages that work offline leave the counter at 0. Each refused page in the loop below adds
    // one, which gives 2 before the question appears.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 0);
    // Any other page: twice the connection dialog at once, then the question first.
    for (QWidget *page : {w.MultipleSearchesAdvOfficePager13, w.KeyWordToolsAdvOfficePage2}) {
        kv::ui::DialogScript script;
        answerworkoffline(script);
        // Refused even after the dialog, because the user chose to go on offline.
        QVERIFY(!tools->setActivePage(page));
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 2);
    {
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("Only the Search History, DIY Text Tools and the LL Calculator are "
                                            "available when in offline mode."),
                             kv::ui::No);
        // The third attempt brings the question in place of the connection dialog. No refuses the
        // page as well, leaves the calculator open and sets the counter back to 0.
        QVERIFY(!tools->setActivePage(w.WordListsAdvOfficePage1));
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(tools->activePage(), w.DIYLLCalcAdvOfficePage);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1Tag, 0);
}

KV_WINDOW_TEST_MAIN(TestResearchLaunchers)
#include "tst_researchlaunchers.moc"
