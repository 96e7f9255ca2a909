// The requests that run on their own and the Text Info tab's "Show details", through the real
// main window against the loopback server, when an answer cannot be read: the user is told what
// failed, and what the window showed or kept before stays (or, for the suggestions of a word
// typed, goes rather than stand under another word).

#include "checks.h"
#include "onlinewindow.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "requestthread.h"
#include "researchtoolthreads.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

using kv::dataset::DataSet;

namespace {

// How an answer is damaged.
enum class Damage { Cut, ColumnDropped };

void damage(kvtest::CorpusServer &server, const QString &method, Damage how)
{
    kvtest::MethodBehaviour b;
    if (how == Damage::Cut)
        b.damagePackets = true;
    else
        b.dropColumn = 0;
    server.setBehaviour(method, b);
    server.setBehaviour(method + u'L', b);
}

// A table's whole contents, or "closed".
QByteArray contents(const DataSet &table)
{
    return table.isOpen() ? table.data() : QByteArrayLiteral("closed");
}

// Raises whenever its table opens, closes or is reloaded.
class RefusingObserver : public kv::dataset::DataSetObserver {
public:
    explicit RefusingObserver(DataSet &table) : m_table(table) { m_table.addObserver(this); }
    ~RefusingObserver() override { m_table.removeObserver(this); }
    RefusingObserver(const RefusingObserver &) = delete;
    RefusingObserver &operator=(const RefusingObserver &) = delete;
    void dataSetReset(DataSet &) override { throw std::runtime_error("the table refuses to change"); }
    void recordChanged(DataSet &, int) override {}

private:
    DataSet &m_table;
};

// What the Text Info tab shows and the card's fields behind it.
struct TextInfoView {
    QString card, header;
    QStringList details;
    int textid = 0, sentenceid = 0, total = 0;
    QString carddb, cardheader;
    bool operator==(const TextInfoView &) const = default;
};

TextInfoView textinfoview(const TForm5 &w)
{
    TextInfoView v;
    v.card = w.HTMLabel1->html();
    v.header = w.CorpusTextHeaderHTMLabel->html();
    for (int row = 0; row < w.TextInfoAdvStringGrid1->rowCount(); ++row)
        v.details << w.TextInfoAdvStringGrid1->cellText(1, row);
    v.textid = w.CurrentCardTextID;
    v.sentenceid = w.CurrentCardSentenceID;
    v.total = w.CurrentCardTotalSentences;
    v.carddb = w.CurrentCardDb;
    v.cardheader = w.CurrentCardHeader;
    return v;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestBackgroundRequests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedSuggestionsLeaveNoneOfTheEarlierWord_data();
    void failedSuggestionsLeaveNoneOfTheEarlierWord();
    void failedLabelLookupSaysWhatFailed();
    void damagedCorpusFrequenciesKeepTheNorms_data();
    void damagedCorpusFrequenciesKeepTheNorms();
    void primingTablesThatRefuseLeaveNoRequestOut();
    void damagedTextDetailsKeepTheTextInfoTab_data();
    void damagedTextDetailsKeepTheTextInfoTab();

private:
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    kvtest::CorpusServer &server() const { return m_f->server(); }
    void type(kv::ui::AdvEdit *box, const QString &text);
    void waitforlookup();
    void home();
    void showdetails(int row);

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestBackgroundRequests::initTestCase()
{
    loopbackserver();
}

void TestBackgroundRequests::init()
{
    m_f.reset();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    server().clearBehaviours();
    KV_TRY_VERIFY(!w().performingthirdlookup);
    OnlineWindowFixture::waitatrest();
    server().clearCalls();
}

void TestBackgroundRequests::cleanup()
{
    if (m_f)
        server().clearBehaviours();
    m_f.reset();
}

void TestBackgroundRequests::type(kv::ui::AdvEdit *box, const QString &text)
{
    box->setFocus();
    KV_TRY_COMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, text);
}

void TestBackgroundRequests::waitforlookup()
{
    KV_TRY_VERIFY(!w().KeyPressTimer1->enabled() && !w().performingsecondarylookup && RequestThread::count() == 0);
}

void TestBackgroundRequests::home()
{
    const int before = server().callCount(QStringLiteral("getcorpusfreqs2"));
    w().AdvGlowButton18Click();
    KV_TRY_VERIFY(!w().performingthirdlookup && RequestThread::count() == 0);
    QCOMPARE(server().callCount(QStringLiteral("getcorpusfreqs2")), before + 1);
}

void TestBackgroundRequests::showdetails(int row)
{
    DataSet &texts = hub().CorpusTextListClientDataSet;
    texts.setRecNo(row);
    w().ShowTextDetailsButtonClick();
    KV_TRY_VERIFY(RequestThread::count() == 0 && !w().performinglookup);
}

void TestBackgroundRequests::failedSuggestionsLeaveNoneOfTheEarlierWord_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addRow("packets cut") << Damage::Cut;
    QTest::addRow("a column dropped") << Damage::ColumnDropped;
}

// A word's suggestions, then the next word's lookup fails: the user is told which word's
// suggestions could not be loaded, and none of the earlier word's stand under the new one. A
// later lookup that works fills the lists again, and the source counts as sound again.
void TestBackgroundRequests::failedSuggestionsLeaveNoneOfTheEarlierWord()
{
    QFETCH(Damage, how);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
    const QList<DataSet *> lists{&hub().AutoCompleteClientDataSet, &hub().AutoMWUClientDataSet,
                                 &hub().AutoCompleteClientDataSet2, &hub().SimilarMeaningClientDataSet};
    auto shown = [&lists] {
        int rows = 0;
        for (DataSet *t : lists)
            rows += t->isOpen() ? t->recordCount() : 0;
        return rows;
    };
    kv::ui::AdvEdit *box = w().LeftSideSearchBoxAdvEdit;
    KV_CALL(type(box, QStringLiteral("the ferry")));
    KV_CALL(waitforlookup());
    QVERIFY(hub().AutoCompleteClientDataSet.isOpen() && hub().AutoCompleteClientDataSet.recordCount() > 0);
    // The lists after the first, which a cut first answer used to leave standing.
    QVERIFY(shown() > hub().AutoCompleteClientDataSet.recordCount());
    QVERIFY(!kv::system::failing(QLatin1StringView("AutoCompleteThread")));

    damage(server(), QStringLiteral("getallsuggestionsV3"), how);
    {
        kvtest::ExpectedReports reports;
        KV_CALL(type(box, QStringLiteral(" fer")));
        KV_CALL(waitforlookup());
        const QStringList told = reports.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(
                     QStringLiteral("AutoCompleteThread: The suggestions for \"fer\" could not be loaded. ")),
                 qPrintable(told.first()));
        QCOMPARE(shown(), 0);
        QVERIFY(kv::system::failing(QLatin1StringView("AutoCompleteThread")));
    }

    server().clearBehaviours();
    box->clear();
    KV_CALL(type(box, QStringLiteral("the winte")));
    KV_CALL(waitforlookup());
    QVERIFY(hub().AutoCompleteClientDataSet.isOpen() && hub().AutoCompleteClientDataSet.recordCount() > 0);
    QVERIFY(!kv::system::failing(QLatin1StringView("AutoCompleteThread")));
}

// The labels' lookup while typing names the text whose labels could not be loaded.
void TestBackgroundRequests::failedLabelLookupSaysWhatFailed()
{
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);
    w().KeyWordToolsAdvOfficePager->setActivePage(w().LabelKeyWordsAdvOfficePager11);
    damage(server(), QStringLiteral("gettagsuggestions2"), Damage::Cut);
    kvtest::ExpectedReports reports;
    KV_CALL(type(w().AdvEdit1, QStringLiteral("fic")));
    KV_CALL(waitforlookup());
    QCOMPARE(server().callCount(QStringLiteral("gettagsuggestions2")), 1);
    const QStringList told = reports.messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(
        told.first().startsWith(QStringLiteral("AutoTagThread: The labels matching \"fic\" could not be loaded. ")),
        qPrintable(told.first()));
}

void TestBackgroundRequests::damagedCorpusFrequenciesKeepTheNorms_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addRow("packets cut") << Damage::Cut;
    QTest::addRow("a column dropped") << Damage::ColumnDropped;
}

// "Home" asks for the corpus-wide frequencies again; an answer that cannot be read leaves the
// tables the graphs' norms come from as they were, and says what failed.
void TestBackgroundRequests::damagedCorpusFrequenciesKeepTheNorms()
{
    QFETCH(Damage, how);
    DataSet &priming = hub().PrimingFreqsClientDataSet;
    DataSet &categories = hub().CategoriesClientDataSet;
    QVERIFY(priming.isOpen() && priming.recordCount() > 0);
    const QByteArray primingbefore = contents(priming);
    const QByteArray categoriesbefore = contents(categories);
    damage(server(), QStringLiteral("getcorpusfreqs2"), how);
    {
        kvtest::ExpectedReports reports;
        KV_CALL(home());
        const QStringList told = reports.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("PrimingFreqsThread: The corpus frequencies of \"")),
                 qPrintable(told.first()));
    }
    QCOMPARE(contents(priming), primingbefore);
    QCOMPARE(contents(categories), categoriesbefore);

    // A sound answer replaces them.
    server().clearBehaviours();
    KV_CALL(home());
    QVERIFY(priming.isOpen() && priming.recordCount() > 0);
}

// A priming table that raises as it is replaced fails the request, told once, and leaves no
// request marked as out: the next corpus change asks the server at once.
void TestBackgroundRequests::primingTablesThatRefuseLeaveNoRequestOut()
{
    {
        const RefusingObserver refusing(hub().PrimingFreqsClientDataSet);
        kvtest::ExpectedReports reports;
        w().AdvGlowButton18Click();
        KV_TRY_VERIFY(RequestThread::count() == 0);
        const QStringList told = reports.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().endsWith(QStringLiteral("the table refuses to change")), qPrintable(told.first()));
        QVERIFY(!w().performingthirdlookup);
    }
    KV_CALL(home());
    QVERIFY(hub().PrimingFreqsClientDataSet.isOpen());
}

void TestBackgroundRequests::damagedTextDetailsKeepTheTextInfoTab_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addRow("packets cut") << Damage::Cut;
    QTest::addRow("a column dropped") << Damage::ColumnDropped;
}

// "Show details" of one text, then of another whose details cannot be read: one message, and the
// Text Info tab still shows the first text's opening, details and header, with the card's fields
// (which the scroll buttons go by) the first text's too.
void TestBackgroundRequests::damagedTextDetailsKeepTheTextInfoTab()
{
    QFETCH(Damage, how);
    w().allowmaintabchanges = true;
    w().islanport = true; // a text's opening is the home network's
    w().performinglookup = true;
    GetTextListThread &list = createsuspended(thegettextlistthread);
    list.thedb = QStringLiteral("db:") + server().listings().last().schema;
    startfromholder(thegettextlistthread);
    KV_TRY_VERIFY(RequestThread::count() == 0 && !w().performinglookup);
    DataSet &texts = hub().CorpusTextListClientDataSet;
    QVERIFY(texts.recordCount() > 1);

    KV_CALL(showdetails(1));
    const TextInfoView first = textinfoview(w());
    QVERIFY(!first.details.first().isEmpty());
    QVERIFY(!first.card.isEmpty());
    QCOMPARE(first.textid, texts.fieldByName(QStringLiteral("idcb_corpus_texts")).asInteger());

    damage(server(), QStringLiteral("getinfofromsentenceid"), how);
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    {
        kvtest::ExpectedReports reports;
        KV_CALL(showdetails(texts.recordCount()));
        KV_CALL(kvtest::verifyprompts(script));
        const QStringList told = reports.messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("InfoforSentenceThread: ")), qPrintable(told.first()));
    }
    QCOMPARE(server().callCount(QStringLiteral("getinfofromsentenceidL")), 2);
    const TextInfoView after = textinfoview(w());
    QCOMPARE(after.card, first.card);
    QCOMPARE(after.details, first.details);
    QCOMPARE(after.header, first.header);
    QVERIFY(after == first);
    QVERIFY(!hub().TextConcClientDataSet1.isOpen());
}

KV_WINDOW_TEST_MAIN(TestBackgroundRequests)
#include "tst_backgroundrequests.moc"
