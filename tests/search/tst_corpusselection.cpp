// The corpus choice through the real main window against the loopback server: the two corpus
// boxes, Swap, and the corpus-wide frequencies fetched after a change.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "corpusselection.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "system/waiter.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>

using kv::dataset::DataSet;

namespace {

const QString kFreqs = QStringLiteral("getcorpusfreqs2");
const QString kFiction = QStringLiteral("Kvo Fiction Sample");
const QString kAcademic = QStringLiteral("Kvo Academic Sample");
const QString kSample = QStringLiteral("Kvo Sample Corpus");

// The two corpus arguments of one frequency request. An empty side means that corpus was not asked
// for. The const char pointer constructor lets test rows write a call as a pair of plain literals.
struct FreqsCall {
    FreqsCall() = default;
    FreqsCall(const QString &m, const QString &s) : main(m), second(s) {}
    FreqsCall(const char *m, const char *s) : main(QString::fromLatin1(m)), second(QString::fromLatin1(s)) {}
    QString main, second;
    bool operator==(const FreqsCall &) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints both sides with it when
// lists of calls differ. The caller frees the returned buffer, so it must come from
// QTest::toString.
char *toString(const FreqsCall &c)
{
    return QTest::toString(c.main + QStringLiteral(" / ") + c.second);
}

QList<FreqsCall> freqscalls(const kvtest::CorpusServer &server)
{
    QList<FreqsCall> calls;
    // Keeps the order in which the server recorded the calls, so a comparison checks order as well
    // as content. An argument that was not sent reads as an empty string, because value()
    // tolerates a short list.
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == kFreqs)
            calls << FreqsCall{c.inputs.value(1).toString(), c.inputs.value(2).toString()};
    return calls;
}

// Three corpora, none behind an access code: main "Kvo Sample Corpus", compare "Kvo Academic Sample".
void threecorpora(kvtest::CorpusServer &server)
{
    // listings() is edited as a local copy, so the changes reach the server only through
    // setListings.
    QList<kvtest::CorpusListing> listings = server.listings();
    for (kvtest::CorpusListing &l : listings) {
        l.accessCode.clear();
        l.status = QStringLiteral("Available");
    }
    server.setListings(listings);
}

QStringList categorynames(DataSet &t)
{
    QStringList names;
    // A closed table gives an empty list instead of a failure. The walk uses the data set's own
    // cursor and leaves it at the end, so a caller must not count on the current record
    // afterwards.
    if (!t.isOpen())
        return names;
    for (t.first(); !t.eof(); t.next())
        names << currentFieldText(t, QStringLiteral("cb_category"));
    return names;
}

// A choice in a box's list, as the close-up sees it.
void choose(QComboBox *box, const QString &caption)
{
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the
    // signal is emitted by hand. It is sent even if the caption was already shown, which the rows
    // that expect no request rely on.
    const int index = box->findText(caption, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(caption));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

bool frequenciesdone()
{
    // Both conditions are needed: the window's flag must be down and no request thread may be
    // left. A missing window counts as not done.
    return Form5 && !Form5->performingthirdlookup && RequestThread::count() == 0;
}

// Closes the program during the wait at a given round; counts the rounds.
class ClosingWaiter : public kv::system::ImmediateWaiter {
public:
    // The count goes up before it is compared, so the first round is 1 and a closeat of 0 never
    // matches.
    explicit ClosingWaiter(int closeat) : m_closeat(closeat) {}
    void processEventsAndSleep(int ms) override
    {
        ImmediateWaiter::processEventsAndSleep(ms);
        if (++rounds == m_closeat && Form5)
            Form5->applicationisclosing = true;
    }
    int rounds = 0;

private:
    int m_closeat;
};

} // namespace

// Most tests follow one path: build a window on a prepared server, choose a corpus, wait for
// frequenciesdone, then compare the requests the server saw with the labels and category tables in
// the window. The tables show which answers were really stored, the calls show what was asked for.
class TestCorpusSelection : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void comparefilter_data();
    void comparefilter();
    void chooseCorpus_data();
    void chooseCorpus();
    void nextSearchHasTheNewCategories();
    void historyRecordChangesTheCorpus();
    void secondChangeWaitsForTheFirst();
    void waitEnds_data();
    void waitEnds();
    void failedRequest_data();
    void failedRequest();
    void oneCorpusAsksNoCompareCorpus();
    void endKeyDropsTheListDown();
    void swap_data();
    void swap();
    void swapOffline();

private:
    // Built inside the tests, because they prepare the server differently before the window opens,
    // and destroyed in cleanup.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestCorpusSelection::cleanup()
{
    // waitEnds installs a waiter that lives on its stack. If a check there returns early, the
    // pointer outlives the object, so it is cleared before the window is torn down and could still
    // wait.
    kv::system::setWaiter(nullptr);
    m_f.reset();
}

void TestCorpusSelection::comparefilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addRow("plain") << "Kvo Sample Corpus"
                           << "corpus_display_name<>'Kvo Sample Corpus'";
    QTest::addRow("a quote") << "Writers' Corpus"
                             << "corpus_display_name<>'Writers'' Corpus'";
    // Each quote in the name is doubled and the literal adds its own pair, so 'Quoted' has three
    // quotes at either end.
    QTest::addRow("quotes at the ends") << "'Quoted'"
                                        << "corpus_display_name<>'''Quoted'''";
}

void TestCorpusSelection::comparefilter()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QCOMPARE(kv::search::comparecorpusfilter(name), filter);
    // The list keeps every corpus but that one.
    DataSet list;
    list.fieldDefs() << kv::dataset::FieldDef(QStringLiteral("corpus_display_name"), kv::dataset::FieldType::String,
                                              255);
    list.createDataSet();
    // "Writers" is also the start of "Writers' Corpus", so a filter that broke at the quote would
    // not leave exactly these two neighbours.
    for (const QString &n : {QStringLiteral("Other"), name, QStringLiteral("Writers")})
        list.appendRecord({n});
    list.setFilter(filter);
    list.setFiltered(true);
    QStringList left;
    for (list.first(); !list.eof(); list.next())
        left << currentFieldText(list, QStringLiteral("corpus_display_name"));
    QCOMPARE(left, (QStringList{QStringLiteral("Other"), QStringLiteral("Writers")}));
}

void TestCorpusSelection::chooseCorpus_data()
{
    QTest::addColumn<int>("box"); // 1 the corpus box, 2 the compare-corpus box
    QTest::addColumn<QString>("caption");
    // The expected requests, main corpus first and compare corpus second, with an empty string for
    // a side that keeps its tables. A choice that changes nothing expects an empty list.
    QTest::addColumn<QList<FreqsCall>>("calls");
    QTest::addColumn<QString>("maincorpus");
    QTest::addColumn<QString>("comparecorpus");
    QTest::addColumn<bool>("comparepage"); // the compare-corpus page enabled
    QTest::addRow("another main corpus") << 1 << kFiction << QList<FreqsCall>{{"db:kvofiction", ""}} << kFiction
                                         << kAcademic << true;
    // A corpus cannot stand on both sides: Academic becomes the main corpus, so the compare side
    // moves to the sample corpus and both are asked for in one request.
    QTest::addRow("the compare corpus as main")
        << 1 << kAcademic << QList<FreqsCall>{{"db:kvoacademic", "db:kvosample"}} << kAcademic << kSample << true;
    QTest::addRow("the main corpus shown") << 1 << kSample << QList<FreqsCall>{} << kSample << kAcademic << true;
    // Fiction does not clash with Academic, yet the compare side still moves to the sample corpus.
    // With the page enabled, the first row makes the same choice and keeps Academic.
    QTest::addRow("compare page disabled: the compare corpus is chosen anew")
        << 1 << kFiction << QList<FreqsCall>{{"db:kvofiction", "db:kvosample"}} << kFiction << kSample << false;
    QTest::addRow("another compare corpus")
        << 2 << kFiction << QList<FreqsCall>{{"", "db:kvofiction"}} << kSample << kFiction << true;
    QTest::addRow("the compare corpus shown") << 2 << kAcademic << QList<FreqsCall>{} << kSample << kAcademic << true;
}

void TestCorpusSelection::chooseCorpus()
{
    QFETCH(int, box);
    QFETCH(QString, caption);
    QFETCH(QList<FreqsCall>, calls);
    QFETCH(QString, maincorpus);
    QFETCH(QString, comparecorpus);
    QFETCH(bool, comparepage);
    m_f = std::make_unique<OnlineWindowFixture>(threecorpora);
    TForm5 &w = m_f->window();
    TForm2 &hub = m_f->hub();
    QCOMPARE(w.CurrentCorpusNameLabel->text(), kSample);
    QCOMPARE(w.CurrentCompareCorpusNameLabel->text(), kAcademic);
    // Taken before the choice, so that the rows without a request can show that neither table was
    // touched.
    const QStringList maincategories = categorynames(hub.CategoriesClientDataSet);
    const QStringList comparecategories = categorynames(hub.CategoriesClientDataSet2);

    // Must come before the choice, since the page's state decides whether the compare corpus is
    // kept.
    w.SearchCompareCorpusOfficePage->setEnabled(comparepage);
    KV_CALL(choose(box == 1 ? w.DBAdvSmoothComboBox1 : w.DBAdvSmoothComboBox2, caption));
    KV_TRY_VERIFY(frequenciesdone());
    QCOMPARE(freqscalls(m_f->server()), calls);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), maincorpus);
    QCOMPARE(w.DBAdvSmoothComboBox2->currentText(), comparecorpus);
    QCOMPARE(w.CurrentCompareCorpusNameLabel->text(), comparecorpus);
    QCOMPARE(currentFieldText(hub.CorporaAvailableCloneClientDataSet2, QStringLiteral("corpus_display_name")),
             comparecorpus);
    QVERIFY(
        w.CurrentCorpusHTMLStaticText1->html().contains(QStringLiteral("<B>") + maincorpus + QStringLiteral("</B>")));
    QVERIFY(w.CurrentCompareCorpusHTMLStaticText1->html().contains(QStringLiteral("<B>") + comparecorpus +
                                                                   QStringLiteral("</B>")));
    QCOMPARE(w.CurrentCorpusLanguageLabel->text(), QStringLiteral("Language: English"));
    QCOMPARE(w.CurrentCompareCorpusLanguageLabel->text(), QStringLiteral("Language: English"));
    // Each corpus's tables hold its own categories; a corpus not asked keeps its tables.
    const QHash<QString, QStringList> categoriesof{
        {kFiction, {QStringLiteral("Fiction")}},
        {kAcademic, {QStringLiteral("Academic")}},
        {kSample, {QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}}};
    // The three corpora have different category sets, so a table filled from the wrong corpus, or
    // the two sides exchanged, shows up here. The clone has to follow the main table.
    QCOMPARE(categorynames(hub.CategoriesClientDataSet), categoriesof.value(maincorpus));
    QCOMPARE(categorynames(hub.ClonedCategoriesClientDataSet1), categoriesof.value(maincorpus));
    QCOMPARE(categorynames(hub.CategoriesClientDataSet2), categoriesof.value(comparecorpus));
    if (calls.isEmpty()) {
        QCOMPARE(categorynames(hub.CategoriesClientDataSet), maincategories);
        QCOMPARE(categorynames(hub.CategoriesClientDataSet2), comparecategories);
    }
    QVERIFY(hub.PrimingFreqsClientDataSet.isOpen());
    QVERIFY(hub.PrimingFreqsClientDataSet2.isOpen());
}

void TestCorpusSelection::nextSearchHasTheNewCategories()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    TForm5 &w = m_f->window();
    // Runs one search from the left box and waits until the search state is idle, no lookup is
    // running and no request thread is left. Without that wait the buttons could still show the
    // previous result.
    auto search = [&] {
        w.allowmaintabchanges = true;
        w.MainOfficePager->setActivePage(w.SearchTab);
        w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("said"));
        QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
        KV_TRY_VERIFY(w.lastsearchbutton == lsmDoingNothing0 && !w.performinglookup && RequestThread::count() == 0);
    };
    // "said" stands in fiction and news: on the whole sample both categories show.
    KV_CALL(search());
    // The two captions are joined because the test does not care which category ranks first, only
    // whether it appears at all.
    const QString before = w.LeftAssociates.TopCategoryButton->text() + w.LeftAssociates.SecondCategoryButton->text();
    QVERIFY2(before.contains(QLatin1String("News")), qPrintable(before));

    KV_CALL(choose(w.DBAdvSmoothComboBox1, kFiction));
    KV_TRY_VERIFY(frequenciesdone());
    KV_CALL(search());
    const QString after = w.LeftAssociates.TopCategoryButton->text() + w.LeftAssociates.SecondCategoryButton->text();
    QVERIFY2(after.contains(QLatin1String("Fiction")) && !after.contains(QLatin1String("News")), qPrintable(after));
    QCOMPARE(categorynames(m_f->hub().LeftCorpusCategoriesClientDataSet1), QStringList{QStringLiteral("Fiction")});
}

void TestCorpusSelection::historyRecordChangesTheCorpus()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    TForm5 &w = m_f->window();
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    KV_TRY_VERIFY(w.lastsearchbutton == lsmDoingNothing0 && RequestThread::count() == 0);
    KV_CALL(choose(w.DBAdvSmoothComboBox1, kFiction));
    KV_TRY_VERIFY(frequenciesdone());
    // Drops the requests made while setting up, so the comparison below sees just those the
    // history record causes.
    m_f->server().clearCalls();

    // The record of the sample corpus, sent to the left: the corpus and its frequencies follow.
    w.HistorySendtoLeftAdvGlowButtonClick(w.HistorySendtoLeftAdvGlowButton);
    KV_TRY_VERIFY(frequenciesdone() && w.lastsearchbutton == lsmDoingNothing0);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), kSample);
    QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), kSample);
    // The sample corpus returns as the main one and Fiction, the main corpus until now, is the
    // compare corpus, so both sides are asked for.
    QCOMPARE(freqscalls(m_f->server()), (QList<FreqsCall>{{"db:kvosample", "db:kvofiction"}}));
    QCOMPARE(categorynames(m_f->hub().CategoriesClientDataSet).size(), 3);
}

void TestCorpusSelection::secondChangeWaitsForTheFirst()
{
    m_f = std::make_unique<OnlineWindowFixture>(threecorpora);
    TForm5 &w = m_f->window();
    kvtest::CorpusServer &server = m_f->server();
    // Each answer notes how many requests had come by then.
    auto answeredat = std::make_shared<QList<int>>();
    auto mutex = std::make_shared<QMutex>();
    kvtest::MethodBehaviour slow;
    // Long enough for the second choice, made 100 ms after the first, to arrive while the first
    // request is still unanswered.
    slow.delayMs = 2000;
    slow.alter = [&server, answeredat, mutex](QVariantList &) {
        const int calls = server.callCount(kFreqs);
        QMutexLocker lock(mutex.get());
        answeredat->append(calls);
    };
    server.setBehaviour(kFreqs, slow);

    int ticks = 0, tickswhilewaiting = 0;
    bool waiting = false;
    QTimer timer;
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        tickswhilewaiting += waiting;
    });
    timer.start();

    KV_CALL(choose(w.DBAdvSmoothComboBox1, kFiction));
    QVERIFY(w.performingthirdlookup);
    // Runs from the event loop of the wait below. The second choice returns only after its own
    // wait for the first request, so ticks counted while waiting is true come from events
    // processed inside that call.
    QTimer::singleShot(100, this, [&] {
        waiting = true;
        choose(w.DBAdvSmoothComboBox1, kAcademic);
        waiting = false;
    });
    // The call count is needed too: frequenciesdone alone could hold for a moment between the end
    // of the first request and the start of the second.
    KV_TRY_VERIFY(server.callCount(kFreqs) == 2 && frequenciesdone());
    timer.stop();
    {
        QMutexLocker lock(mutex.get());
        // Had the requests overlapped, the first answer would already have counted 2 and the list
        // would not begin with 1.
        QCOMPARE(*answeredat, (QList<int>{1, 2})); // the second asked only after the first answer
    }
    QCOMPARE(freqscalls(server), (QList<FreqsCall>{{"db:kvofiction", ""}, {"db:kvoacademic", "db:kvosample"}}));
    // The event loop kept turning while the second change waited (how often depends on the load).
    QVERIFY2(tickswhilewaiting >= 2, qPrintable(QString::number(tickswhilewaiting)));
    QCOMPARE(categorynames(m_f->hub().CategoriesClientDataSet), QStringList{QStringLiteral("Academic")});
}

void TestCorpusSelection::waitEnds_data()
{
    QTest::addColumn<int>("closeat"); // the round at which the program starts closing; 0 never
    QTest::addColumn<int>("rounds");
    // That is 40 seconds by the program's reckoning, but the test waiter must get through all 80
    // rounds before the 1500 ms answer comes, or the wait would end early.
    QTest::addRow("after 80 rounds of 500 ms") << 0 << 80;
    QTest::addRow("at once when the program closes") << 3 << 3;
}

void TestCorpusSelection::waitEnds()
{
    QFETCH(int, closeat);
    QFETCH(int, rounds);
    m_f = std::make_unique<OnlineWindowFixture>(threecorpora);
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour slow;
    slow.delayMs = 1500;
    m_f->server().setBehaviour(kFreqs, slow);
    KV_CALL(choose(w.DBAdvSmoothComboBox1, kFiction));
    // The wait under test needs a request still in progress; without one there would be no rounds
    // to count.
    QVERIFY(w.performingthirdlookup);

    ClosingWaiter waiter(closeat);
    // Installed after the first choice, so the rounds belong to the second request's wait alone.
    kv::system::setWaiter(&waiter);
    if (closeat == 0) {
        // The change fetches nothing and leaves the corpus choice it made.
        KV_CALL(choose(w.DBAdvSmoothComboBox1, kAcademic));
        QCOMPARE(w.CurrentCorpusNameLabel->text(), kAcademic);
    } else {
        // Started directly, without a corpus change, so what ends this wait is the closing flag
        // set in round 3.
        w.startprimingfreqsthread(true, true);
    }
    // The waiter is a local and its count is compared below, so it is removed before the real wait
    // for the first request. The closing flag is lowered as well, because the window has to finish
    // that request normally.
    kv::system::setWaiter(nullptr);
    w.applicationisclosing = false;
    QCOMPARE(waiter.rounds, rounds);
    for (const auto &wait : waiter.waits())
        QCOMPARE(wait.ms, 500);
    KV_TRY_VERIFY(frequenciesdone());
    // Still the first request alone: the second was given up and not sent later, even once the
    // first had finished. In the first row the label therefore names Academic while the tables
    // hold Fiction.
    QCOMPARE(m_f->server().callCount(kFreqs), 1);
    // The tables keep the first request's answers.
    QCOMPARE(categorynames(m_f->hub().CategoriesClientDataSet), QStringList{QStringLiteral("Fiction")});
}

void TestCorpusSelection::failedRequest_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addRow("server exception") << false;
    QTest::addRow("dropped connection") << true;
}

void TestCorpusSelection::failedRequest()
{
    QFETCH(bool, drop);
    m_f = std::make_unique<OnlineWindowFixture>(threecorpora);
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("frequencies unavailable");
    fail.dropConnection = drop;
    m_f->server().setBehaviour(kFreqs, fail);
    {
        // The script must exist before the choice, because the failed request opens the connection
        // dialog and something has to answer it. Its block ends before the second choice, which is
        // expected to work without a dialog.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        KV_CALL(choose(w.DBAdvSmoothComboBox1, kFiction));
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        // Online comes a tick before the corpus box is filled again: the machine must rest first.
        KV_TRY_VERIFY(!w.AuthenticationTimer1->enabled());
        KV_TRY_VERIFY(frequenciesdone());
        QCOMPARE(script.prompts().size(), 1); // the connection dialog alone
    }
    m_f->server().clearBehaviour(kFreqs);
    // Reconnecting may have asked for frequencies itself, so the check below counts from here and
    // not from zero.
    const int before = m_f->server().callCount(kFreqs);
    // The test does not fix which corpus is shown after reconnecting. Choosing the shown one would
    // send no request, so the other is picked.
    const QString other = w.CurrentCorpusNameLabel->text() == kAcademic ? kFiction : kAcademic;
    KV_CALL(choose(w.DBAdvSmoothComboBox1, other));
    KV_TRY_VERIFY(frequenciesdone());
    QCOMPARE(m_f->server().callCount(kFreqs), before + 1);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), other);
}

void TestCorpusSelection::oneCorpusAsksNoCompareCorpus()
{
    m_f = std::make_unique<OnlineWindowFixture>(
        [](kvtest::CorpusServer &server) { server.setListings({server.listings().constLast()}); });
    TForm5 &w = m_f->window();
    QVERIFY(!w.SearchCompareCorpusOfficePage->isEnabled());
    w.corpuschanged(); // as the Home button runs it
    KV_TRY_VERIFY(frequenciesdone());
    // With a single listing there is nothing to compare with: the second argument stays empty and
    // the compare box has no entries.
    QCOMPARE(freqscalls(m_f->server()), (QList<FreqsCall>{{"db:kvosample", ""}}));
    QCOMPARE(w.DBAdvSmoothComboBox2->count(), 0);
}

void TestCorpusSelection::endKeyDropsTheListDown()
{
    m_f = std::make_unique<OnlineWindowFixture>(threecorpora);
    TForm5 &w = m_f->window();
    QComboBox *box = w.DBAdvSmoothComboBox1;
    QCOMPARE(box->currentText(), kSample);
    // Moves away from the last entry without emitting activated, so no request starts and the End
    // key has somewhere to go.
    box->setCurrentIndex(0);
    QTest::keyClick(box, Qt::Key_End);
    KV_TRY_VERIFY(box->view()->isVisible());
    QCOMPARE(box->view()->currentIndex().row(), box->count() - 1);
    QCOMPARE(m_f->server().callCount(kFreqs), 0); // the choice is made in the list
    // The keys go to the open list, not to the box. Up moves from the last row to the one before
    // it, with three corpora from row 2 to row 1, and Return makes the choice, which sends the one
    // request.
    QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Return);
    KV_TRY_VERIFY(!box->view()->isVisible());
    KV_TRY_VERIFY(frequenciesdone());
    QCOMPARE(w.CurrentCorpusNameLabel->text(), box->itemText(box->count() - 2));
    QCOMPARE(m_f->server().callCount(kFreqs), 1);
}

void TestCorpusSelection::swap_data()
{
    // Object names, looked up with findChild, so they must match the names set in the window.
    QTest::addColumn<QString>("subpage");
    QTest::addColumn<int>("corpora");
    QTest::addRow("words page") << "SearchWordsOfficePage" << 3;
    QTest::addRow("history page") << "HistoryTab" << 3;
    QTest::addRow("compare page") << "SearchCompareCorpusOfficePage" << 3;
    QTest::addRow("compare page, no compare corpus") << "SearchCompareCorpusOfficePage" << 1;
}

void TestCorpusSelection::swap()
{
    QFETCH(QString, subpage);
    QFETCH(int, corpora);
    m_f = std::make_unique<OnlineWindowFixture>([corpora](kvtest::CorpusServer &server) {
        threecorpora(server);
        if (corpora == 1)
            server.setListings({server.listings().constLast()});
    });
    TForm5 &w = m_f->window();
    QWidget *page = w.findChild<QWidget *>(subpage);
    QVERIFY(page);
    // Without a compare corpus the compare page cannot be entered; Swap is looked at there anyway.
    const bool enabled = page->isEnabled();
    page->setEnabled(true);
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(page);
    page->setEnabled(enabled);
    // Starts from another main tab, so that ending on the search tab is shown to be Swap's doing.
    w.MainOfficePager->setActivePage(w.OptionsTab);
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    w.RightSideSearchBoxAdvEdit->setText(QStringLiteral("said"));

    QTest::mouseClick(w.SwapButton, Qt::LeftButton);
    KV_TRY_VERIFY(frequenciesdone());
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    const bool comparepage = page == w.SearchCompareCorpusOfficePage;
    // On the compare page Swap exchanges the corpora and leaves the words alone, so "water" stays
    // on the left. On the other pages the words change sides and no corpus does.
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QString::fromLatin1(comparepage ? "water" : "said"));
    QCOMPARE(w.RightSideSearchBoxAdvEdit->text(), QString::fromLatin1(comparepage ? "said" : "water"));
    if (!comparepage) {
        QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.SearchWordsOfficePage);
        QCOMPARE(m_f->server().callCount(kFreqs), 0);
    } else if (corpora == 1) {
        // With no compare corpus there is nothing to exchange: page, words and main corpus all
        // stay, and the server is not asked.
        QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), page);
        QCOMPARE(w.CurrentCorpusNameLabel->text(), kSample);
        QCOMPARE(m_f->server().callCount(kFreqs), 0);
    } else {
        // The compare corpus becomes the main one; the last other corpus becomes the compare corpus.
        QCOMPARE(w.CurrentCorpusNameLabel->text(), kAcademic);
        QCOMPARE(w.DBAdvSmoothComboBox1->currentText(), kAcademic);
        QCOMPARE(w.CurrentCompareCorpusNameLabel->text(), kSample);
        QCOMPARE(w.DBAdvSmoothComboBox2->currentText(), kSample);
        // Both corpora have changed places, so one request fetches the frequencies for both sides.
        QCOMPARE(freqscalls(m_f->server()), (QList<FreqsCall>{{"db:kvoacademic", "db:kvosample"}}));
    }
}

void TestCorpusSelection::swapOffline()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    QWidget *shown = w.SearchWordsorTagsAdvOfficePager1->activePage();
    // Makes the later page check meaningful: had the words page been showing already, staying on
    // it would prove nothing.
    QVERIFY(shown != w.SearchWordsOfficePage);
    w.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    w.RightSideSearchBoxAdvEdit->setText(QStringLiteral("said"));
    QTest::mouseClick(w.SwapButton, Qt::LeftButton);
    QCOMPARE(w.LeftSideSearchBoxAdvEdit->text(), QStringLiteral("said"));
    QCOMPARE(w.RightSideSearchBoxAdvEdit->text(), QStringLiteral("water"));
    // Unlike the connected case, the words change sides but the subpage stays where it was, while
    // the main tab still goes to the search tab.
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), shown);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
}

KV_WINDOW_TEST_MAIN(TestCorpusSelection)
#include "tst_corpusselection.moc"
