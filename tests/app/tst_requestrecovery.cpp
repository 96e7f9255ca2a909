// A request that fails after its launcher handed the wait over leaves the window usable: each
// request the window starts is made to fail on the server (an HTTP 500, a connection closed
// halfway through the answer) or with a damaged answer (every packet cut short, a field the
// window reads missing). A server error asks for the connection alone; a damaged answer is a
// failed request, told once in one message that names what could not be read and reported once
// by the guard. Whatever the request would have replaced (lines, a text list, suggestions, a
// text's details, the result pages) stays as it was. Afterwards the cursor is the normal one,
// page changes are allowed, nothing is busy, no Wait or Progress page shows, the tips and the
// request flow are stopped, the launch button is enabled, and the same request with a sound
// answer works. An answer without a field the window does not read is sound.
//
// Each row starts from rest or fails at once, and a failed row puts the window back at rest by
// force, so that a row left busy costs seconds and no later row.

#include "checks.h"
#include "onlinewindow.h"
#include "requestthread.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using kv::dataset::DataSet;
using namespace Qt::StringLiterals;

namespace {

enum class Request {
    CrossCorpusKeywords,
    FeatureKeywords,
    Clusters,
    CorpusStatistics,
    CorpusTextList,
    Breakdown,
    BreakdownHighlight,
    DIYKeywords,
    DIYKeyKeywords,
    DIYWordListStatistics,
    DIYCollocationScores,
    SoundsLike,
    WordFamilies,
    SavedWordList,
    SentenceInfo,
    TermCheck,
    Concordance,
    MultipleSearch,
    WordListFrequencies,
    MultipleSearchLines,
    WordListLines,
};

enum class Failure { Http500, ClosedMidAnswer, PacketCut, ColumnDropped };

// A server error ends in the reconnection dialog; a damaged answer in the request's error path.
bool servererror(Failure f)
{
    return f == Failure::Http500 || f == Failure::ClosedMidAnswer;
}

// field: the one a dropped column takes away.
kvtest::MethodBehaviour behaviourof(Failure f, const QString &field)
{
    kvtest::MethodBehaviour b;
    switch (f) {
    case Failure::Http500:
        b.exceptionText = u"query failed"_s;
        break;
    case Failure::ClosedMidAnswer:
        b.cutAnswer = true;
        break;
    case Failure::PacketCut:
        b.damagePackets = true;
        break;
    case Failure::ColumnDropped:
        b.dropField = field;
        break;
    }
    return b;
}

bool showslines(Request r)
{
    return r == Request::Concordance || r == Request::TermCheck || r == Request::MultipleSearchLines ||
           r == Request::WordListLines;
}

// Every value of a table, row by row; a closed table is one line.
QStringList tablevalues(kv::dataset::DataSet &table)
{
    if (!table.isOpen())
        return {u"closed"_s};
    QStringList rows;
    for (int r = 0; r < table.recordCount(); ++r) {
        QStringList row;
        for (int f = 0; f < table.fieldCount(); ++f)
            row << table.valueAt(r, f).toString();
        rows << row.join(u'|');
    }
    return rows;
}

const QStringList kTexts = {
    u"The jury said the jury was ready. The team won the match. The team played well. "_s.repeated(10),
    u"The river ran by the old mill. The jury heard the river. A mill stood there. "_s.repeated(10),
};

} // namespace

Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Failure)

class TestRequestRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void failedRequestLeavesWindowUsable_data();
    void failedRequestLeavesWindowUsable();

private:
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    void importtexts();
    // Lines on the left, for the requests that start from a line.
    void ensurelines();
    // What the request needs before it starts (not a request of its own).
    void prepare(Request r);
    // The request's launch, through its guard where it has a button.
    void launch(Request r);
    QPushButton *buttonof(Request r) const;
    // Returns when the request that calls method has ended, however it ended.
    void awaitrequest(const QString &method);
    // After a failed row: the window at rest by force, so that the next row starts clean.
    void forcerest();
    // What the request would replace on screen, and the pages showing.
    QStringList shown(Request r) const;
    // Lines once fetched come from the search history: a search starts without them.
    void forgetsearches();

    std::unique_ptr<OnlineWindowFixture> m_f;
    QString m_word; // a search's word, new in each row: a word searched before comes from the cache
    int m_searches = 0;
};

void TestRequestRecovery::initTestCase()
{
    loopbackserver();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    KV_CALL(importtexts());
    KV_CALL(ensurelines());
}

void TestRequestRecovery::cleanupTestCase()
{
    m_f.reset();
}

void TestRequestRecovery::cleanup()
{
    m_f->server().clearBehaviours();
    if (QTest::currentTestFailed())
        forcerest();
}

void TestRequestRecovery::forcerest()
{
    KV_TRY_VERIFY(RequestThread::count() == 0);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    w().performinglookup = false;
    w().endrequestonerror();
    w().endwait(false, 0);
    w().stopprocess();
    w().DBAdvGrid1->setUpdatesEnabled(true);
    for (Request r :
         {Request::CrossCorpusKeywords, Request::FeatureKeywords, Request::Clusters, Request::CorpusStatistics,
          Request::CorpusTextList, Request::Breakdown, Request::BreakdownHighlight, Request::DIYKeywords})
        if (QPushButton *b = buttonof(r))
            b->setEnabled(true);
}

void TestRequestRecovery::importtexts()
{
    kv::ui::DialogScript script;
    for (qsizetype i = 0; i < kTexts.size(); ++i) {
        w().DIYPastedTextFilenameEdit1->setText(u"Text %1"_s.arg(i + 1));
        w().DIYCategoryEdit1->setText(i == 0 ? u"Sport"_s : u"Rivers"_s);
        w().PlainTextMemoForKeyWords->setPlainText(kTexts[i]);
        (i == 0 ? w().DIYMemotoNewWordlistAdvGlowButton : w().DIYAddMemotoWordlistAdvGlowButton)->click();
    }
    KV_CALL(kvtest::verifyprompts(script));
    hub().DIYCorpusTextsClientDataSet1.first();
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
}

void TestRequestRecovery::ensurelines()
{
    if (hub().LeftLinesClientDataSet1.isOpen() && !hub().LeftLinesClientDataSet1.isEmpty())
        return;
    m_f->search(u"river"_s);
    OnlineWindowFixture::waitatrest();
    QVERIFY(hub().LeftLinesClientDataSet1.isOpen() && !hub().LeftLinesClientDataSet1.isEmpty());
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
}

QPushButton *TestRequestRecovery::buttonof(Request r) const
{
    switch (r) {
    case Request::CrossCorpusKeywords:
        return w().CrossCorpusKeywordsAdvGlowButton3;
    case Request::FeatureKeywords:
        return w().AdvGlowButton21;
    case Request::Clusters:
        return w().GetClustersAdvGlowButton3;
    case Request::CorpusStatistics:
        return w().GetCorpusStatisticsAdvGlowButton43;
    case Request::CorpusTextList:
        return w().GetCorpusTextListAdvGlowButton;
    case Request::Breakdown:
        return w().BreakDownButton;
    case Request::BreakdownHighlight:
        return w().HighlightMWUinsentenceButton;
    case Request::DIYKeywords:
        return w().DIYWordListGetKeyWordsAdvGlowButton;
    case Request::DIYKeyKeywords:
        return w().DIYWordListGetKeyKeyWordsAdvGlowButton;
    case Request::DIYWordListStatistics:
        return w().DIYWordListGetWordListStatsAdvGlowButton;
    case Request::DIYCollocationScores:
        return w().DIYGetMIScoresAdvGlowButton;
    case Request::TermCheck:
    case Request::Concordance:
        return w().LeftSideSearchBoxAdvGlowButton1;
    case Request::MultipleSearch:
        return w().MultiSearchFreqAdvGlowButton3;
    case Request::WordListFrequencies:
        return w().GetAllWordlistFreqsAdvGlowButton3;
    case Request::MultipleSearchLines:
        return w().MultiSearchAdvGlowButtonLeft;
    case Request::WordListLines:
        return w().WordListConclinesAdvGlowButtonLeft;
    default:
        return nullptr;
    }
}

void TestRequestRecovery::prepare(Request r)
{
    switch (r) {
    case Request::FeatureKeywords: {
        kv::ui::SmoothListBox *features = w().PrimingFeatureKeywordAdvSmoothListBox1;
        QVERIFY(features->itemCount() > 0);
        features->setSelectedItem(0);
        break;
    }
    case Request::Clusters:
        w().CheckItem1->setChecked(true);
        break;
    case Request::CorpusTextList:
        // On a corpus whose texts may be listed: a reconnection may leave the table on another.
        QVERIFY(hub().CorporaAvailableClientDataSet.locate(u"corpus_display_name"_s, {u"Kvo Sample Corpus"_s}));
        break;
    case Request::Breakdown:
    case Request::BreakdownHighlight:
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SentenceBreakdownTab);
        w().AdvEdit2->setText(u"the river ran by the old mill"_s);
        break;
    case Request::SentenceInfo:
        KV_CALL(ensurelines());
        w().lastpopupsender = w().DBAdvGrid1;
        break;
    case Request::TermCheck:
    case Request::Concordance:
        forgetsearches();
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
        w().LeftSideSearchBoxAdvEdit->setText(m_word);
        break;
    case Request::MultipleSearch:
        w().MultiSearchAdvEdit1->setText(m_word);
        w().MultiSearchAdvEdit2->setText(u"the"_s);
        break;
    case Request::MultipleSearchLines:
        KV_CALL(ensurelines());
        forgetsearches();
        w().MultiSearchAdvEdit1->setText(m_word);
        w().MultiSearchAdvEdit2->setText(u"the"_s);
        break;
    case Request::WordListLines: {
        KV_CALL(ensurelines());
        DataSet &lists = hub().WordListsClientDataSet;
        QVERIFY(lists.isOpen() && !lists.isEmpty());
        lists.first();
        forgetsearches();
        break;
    }
    default:
        break;
    }
}

void TestRequestRecovery::forgetsearches()
{
    if (w().SearchCacheClientDataSet && w().SearchCacheClientDataSet->isOpen())
        w().SearchCacheClientDataSet->emptyDataSet();
}

QStringList TestRequestRecovery::shown(Request r) const
{
    QStringList s;
    kv::ui::Pager *results = w().SearchHistoryAdvOfficePager2;
    s << u"page "_s + w().MainOfficePager->activePage()->objectName()
      << u"results %1 of %2"_s.arg(results->activePageIndex()).arg(results->pageCount());
    switch (r) {
    case Request::CorpusTextList:
        s << tablevalues(hub().CorpusTextListClientDataSet);
        break;
    case Request::SoundsLike:
        s << tablevalues(hub().AutoCompleteClientDataSet);
        break;
    case Request::SentenceInfo: {
        const kv::ui::StringGrid *details = w().TextInfoAdvStringGrid1;
        for (int row = 0; row < details->rowCount(); ++row)
            s << details->cellText(1, row);
        break;
    }
    default:
        if (showslines(r))
            s << tablevalues(hub().LeftLinesClientDataSet1);
        break;
    }
    return s;
}

void TestRequestRecovery::launch(Request r)
{
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    switch (r) {
    case Request::SoundsLike:
        kv::system::guarded("launchsoundslike", [this] { w().launchsoundslike(u"rivr"_s, 1, true); });
        return;
    case Request::WordFamilies:
        kv::system::guarded("launchfamilies", [this] { w().launchfamilies(u"river"_s, w().DIYMultiSearchAdvEdit1); });
        return;
    case Request::SavedWordList:
        kv::system::guarded("copywordlistfordiy", [this] { w().copywordlistfordiy(); });
        return;
    case Request::SentenceInfo:
        kv::system::guarded("AdvStickyPopupMenu1MenuItems15Click",
                            [this] { w().AdvStickyPopupMenu1MenuItems15Click(); });
        return;
    default:
        break;
    }
    QPushButton *button = buttonof(r);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    button->click();
}

void TestRequestRecovery::awaitrequest(const QString &method)
{
    // Ended: no request thread, no reconnection under way, and no flow that still ticks. A flow
    // left behind with its timer off ends the wait as well, to be reported at once.
    const auto ended = [this] {
        return RequestThread::count() == 0 && !w().AuthenticationTimer1->enabled() &&
               (w().lastsearchbutton == lsmDoingNothing0 || !w().SearchrequestTimer1->enabled());
    };
    KV_TRY_VERIFY(m_f->server().callCount(method) > 0 || ended());
    if (m_f->server().callCount(method) == 0) {
        QStringList called;
        for (const kvtest::ServerCall &c : m_f->server().calls())
            called << c.method;
        QFAIL(qPrintable(method + u" was not called; called: "_s + called.join(u' ')));
    }
    KV_TRY_VERIFY(ended());
    QCoreApplication::processEvents();
}

void TestRequestRecovery::failedRequestLeavesWindowUsable_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("method"); // the server method that fails
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("field");    // the field a dropped column takes away
    QTest::addColumn<QString>("expected"); // in the failure's message and report; empty: the answer is sound
    struct Kind {
        const char *name;
        Request request;
        const char *method;
        bool packets;       // its answer has packets to damage
        const char *cut;    // what the message names for a cut packet
        const char *field;  // a field the window reads, dropped; null: the answer has none
        const char *missed; // what the message names for it
    };
    const Kind kinds[] = {
        {"cross-corpus keywords", Request::CrossCorpusKeywords, "getkeywords", true,
         "The key words:", "Study_Per_Million", "The key words: Field 'Study_Per_Million' not found"},
        {"feature keywords", Request::FeatureKeywords, "getprimingkeywords", true, "The key ", "insidepermil",
         "Field 'insidepermil' not found"},
        {"clusters", Request::Clusters, "getclusters", true, "The clusters:", "cluster",
         "The clusters: Field 'cluster' not found"},
        {"corpus statistics", Request::CorpusStatistics, "getcorpusstatistics", true,
         "The corpus statistics:", "token_count", "The corpus statistics: Field 'token_count' not found"},
        {"corpus text list", Request::CorpusTextList, "getcorpustextlist", true, "The text list:", "idcb_corpus_texts",
         "The text list: Field 'idcb_corpus_texts' not found"},
        {"string breakdown", Request::Breakdown, "getfreqsofwords3", true, "The string's", "themwu",
         "The string's words: Field 'themwu' not found"},
        {"string MWUs, Progress page", Request::BreakdownHighlight, "getcollocationscoreranges", true,
         "The collocation score ranges:", "cb_slice", "The collocation score ranges: Field 'cb_slice' not found"},
        {"DIY keywords, Wait page", Request::DIYKeywords, "getkeywordsforadataset", true,
         "The key words:", "Study_Per_Million", "The key words: Field 'Study_Per_Million' not found"},
        {"DIY key keywords", Request::DIYKeyKeywords, "getkeykeywordsforadataset", true,
         "The key keywords:", "Text_Count", "The key keywords: Field 'Text_Count' not found"},
        {"DIY word-list statistics", Request::DIYWordListStatistics, "getwordliststatsforadataset", true,
         "The key words:", "Ref_Per_Million", "The key words: Field 'Ref_Per_Million' not found"},
        {"DIY collocation scores, Progress page", Request::DIYCollocationScores, "getaveragemwustatsforadataset2", true,
         "The texts' collocation scores:", "count_fullwindow",
         "The texts' collocation scores: Field 'count_fullwindow' not found"},
        {"sounds like", Request::SoundsLike, "getsoundslikesuggestionsandotherdb", true, "The suggestions:", "themwu",
         "The suggestions: Field 'themwu' not found"},
        {"word families", Request::WordFamilies, "getwordfamilysuggestions", false, nullptr, nullptr, nullptr},
        {"saved word list", Request::SavedWordList, "getawordlist", false, nullptr, nullptr, nullptr},
        {"sentence details", Request::SentenceInfo, "getinfofromsentenceid", true,
         "The text's details:", "cb_text_name", "The text's details: Field 'cb_text_name' not found"},
        // The word is found: the answer's suggestions are empty packets, with no field to drop.
        {"term check", Request::TermCheck, "checklexiconforseveralwords4", true,
         "The word check's suggestions:", nullptr, nullptr},
        {"concordance", Request::Concordance, "getallconcordancedata2", true, "The lines:", "NodeString",
         "The lines: Field 'NodeString' not found"},
        {"multiple search frequencies", Request::MultipleSearch, "getmultisearchconcordancedata2", true,
         "The frequencies:", "per_million", "The frequencies: Field 'per_million' not found"},
        {"word-list frequencies", Request::WordListFrequencies, "getwordlistdata", true, "The frequencies:", "freq",
         "The frequencies: Field 'freq' not found"},
        {"multiple search lines", Request::MultipleSearchLines, "getallconcordancedata2", true,
         "The lines:", "cb_sentence_string", "The lines: Field 'cb_sentence_string' not found"},
        {"word-list lines", Request::WordListLines, "getallconcordancedata2", true, "The lines:", "node_sent",
         "The lines: Field 'node_sent' not found"},
    };
    for (const Kind &k : kinds) {
        const QString method = QString::fromLatin1(k.method);
        for (Failure f : {Failure::Http500, Failure::ClosedMidAnswer})
            QTest::addRow("%s, %s", k.name, f == Failure::Http500 ? "HTTP 500" : "closed mid-answer")
                << k.request << method << f << QString() << u"reconnect"_s;
        if (!k.packets)
            continue;
        QTest::addRow("%s, packet cut", k.name)
            << k.request << method << Failure::PacketCut << QString() << QString::fromLatin1(k.cut);
        if (k.field)
            QTest::addRow("%s, column dropped", k.name)
                << k.request << method << Failure::ColumnDropped << QString::fromLatin1(k.field)
                << QString::fromLatin1(k.missed);
        else
            QTest::addRow("%s, column dropped: sound", k.name)
                << k.request << method << Failure::ColumnDropped << u"themwu"_s << QString();
    }
    // A field nothing reads.
    QTest::addRow("concordance, unread column dropped: sound")
        << Request::Concordance << u"getallconcordancedata2"_s << Failure::ColumnDropped << u"col5_word_feature_set"_s
        << QString();
}

void TestRequestRecovery::failedRequestLeavesWindowUsable()
{
    QFETCH(Request, request);
    QFETCH(QString, method);
    QFETCH(Failure, failure);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const bool sound = expected.isEmpty();

    // From rest, or at once no further.
    QVERIFY(RequestThread::count() == 0 && !w().AuthenticationTimer1->enabled());
    {
        const QStringList before = waitleftovers(w());
        QVERIFY2(before.isEmpty(), qPrintable(u"not at rest before the request: "_s + before.join(u", "_s)));
    }
    static const QStringList words = {u"water"_s,   u"language"_s, u"sleep"_s,    u"adults"_s, u"ferry"_s,
                                      u"winter"_s,  u"island"_s,   u"children"_s, u"school"_s, u"teacher"_s,
                                      u"bridge"_s,  u"market"_s,   u"garden"_s,   u"train"_s,  u"harbour"_s,
                                      u"morning"_s, u"weather"_s,  u"village"_s,  u"ice"_s,    u"boat"_s};
    if (request == Request::TermCheck || request == Request::Concordance || request == Request::MultipleSearch ||
        request == Request::MultipleSearchLines)
        m_word = words.value(m_searches++ % words.size());
    KV_CALL(prepare(request));
    m_f->server().clearCalls();
    m_f->server().setBehaviour(method, behaviourof(failure, field));
    // Launched from the Search page, where a failure leaves the user.
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    const QStringList before = shown(request);
    const QString lastcommand = w().thelastleftcommand;
    const QStringList lines = tablevalues(hub().LeftLinesClientDataSet1);
    {
        kvtest::ScriptsEndUnchecked unchecked; // looked at below
        kvtest::ExpectedReports reports;
        kv::ui::DialogScript script;
        if (servererror(failure))
            script.expectDialog(u"Form9"_s, connecttoloopback());
        else if (!sound)
            script.expectMessage(u"The request could not be completed."_s, kv::ui::Ok);
        KV_CALL(launch(request));
        KV_CALL(awaitrequest(method));
        QVERIFY2(script.unmetExpectations().isEmpty(), qPrintable(script.unmetExpectations().join(u", "_s)));
        QCOMPARE(w().ConnectionStatus, quint8(2));
        // Told once: no second box (no "Zero hits" after the failure).
        QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(u", "_s)));
        const QStringList said = reports.messages();
        if (servererror(failure) || sound) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u"\n"_s)));
        } else {
            QCOMPARE(script.prompts().size(), 1);
            QVERIFY2(script.prompts().constFirst().text.contains(expected),
                     qPrintable(script.prompts().constFirst().text));
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.constFirst().contains(expected), qPrintable(said.constFirst()));
        }
    }

    // What a user needs to go on.
    QStringList left = waitleftovers(w());
    // The launchers that disable their buttons for the wait.
    const bool disables = request == Request::Breakdown || request == Request::TermCheck ||
                          request == Request::Concordance || request == Request::MultipleSearch ||
                          request == Request::MultipleSearchLines;
    if (QPushButton *b = buttonof(request); disables && !b->isEnabled())
        left << b->objectName() + u" disabled"_s;
    if (w().CancelWordlistButton->isEnabled())
        left << u"Stop Process enabled"_s;
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
    // A damaged answer leaves what was on screen; a server error, whose reconnection loads the
    // corpus's tables again, the lines.
    if (!sound && !servererror(failure))
        QCOMPARE(shown(request), before);
    else if (servererror(failure) && showslines(request))
        QCOMPARE(tablevalues(hub().LeftLinesClientDataSet1), lines);
    // Nor is a search that brought no lines taken for the lines shown (a "more lines" would
    // extend them with its lines).
    if (!sound && showslines(request))
        QVERIFY2(w().thelastleftcommand.isEmpty() || w().thelastleftcommand == lastcommand,
                 qPrintable(w().thelastleftcommand));

    // The same request with a sound answer works.
    m_f->server().clearBehaviours();
    m_f->server().clearCalls();
    KV_CALL(prepare(request));
    {
        kvtest::ScriptsEndUnchecked unchecked;
        kv::ui::DialogScript script;
        KV_CALL(launch(request));
        KV_CALL(awaitrequest(method));
        // A sound run may answer that it found nothing; it fails on nothing.
        for (const QString &p : script.unexpectedPrompts())
            QVERIFY2(!p.contains(u"could not be completed"_s) && !p.contains(u"dialog"_s), qPrintable(p));
    }
    const QStringList after = waitleftovers(w());
    QVERIFY2(after.isEmpty(), qPrintable(u"after a sound run: "_s + after.join(u", "_s)));
}

KV_WINDOW_TEST_MAIN(TestRequestRecovery)
#include "tst_requestrecovery.moc"
