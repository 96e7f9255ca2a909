// "Match Clusters with Online Corpus" against the loopback server: the DIY corpus's clusters go
// to the server as their display table, with the per-million values and the category chosen, and
// the "Table N" page shows the server's counts of the same clusters in its corpus.

#include "checks.h"
#include "diycompare.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/buttonbar.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using kv::ui::StringGrid;
using namespace Qt::StringLiterals;

// The slots share one window and one imported corpus, made in initTestCase(). matching() therefore
// puts the length preset back when it is done.
class TestDiyClustersOnline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void matching_data();
    void matching();
    void busyconnection();

private:
    // Valid only between initTestCase() and cleanupTestCase(), which create and destroy the
    // fixture.
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestDiyClustersOnline::initTestCase()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    // Sentences of the server's own corpus, each five times: their clusters are there too.
    QStringList text;
    const QList<kvtest::CorpusSentence> &sentences = m_f->server().corpus().sentences();
    // At most 40 sentences are taken, fewer if the server has fewer. Five copies of each give
    // every cluster in them a frequency of at least 5.
    for (qsizetype i = 0; i < std::min<qsizetype>(40, sentences.size()); ++i)
        for (int k = 0; k < 5; ++k)
            text << sentences[i].string;
    DialogScript script;
    // Set before the import, so that the texts get this category. matching() relies on the name
    // when a table has no category column.
    w().DIYCategoryEdit1->setText(u"Mine"_s);
    w().PlainTextMemoForKeyWords->setPlainText(text.join(u"\n\n"_s));
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(w().DIYWordlistSummaryLabelTag > 100);
}

void TestDiyClustersOnline::cleanupTestCase()
{
    m_f.reset();
}

void TestDiyClustersOnline::matching_data()
{
    QTest::addColumn<int>("mode"); // the radio item 25, 26 or 27
    QTest::addColumn<bool>("onecategory");
    // The grid's expected Tag. 21 is the layout with a category column, 22 and 23 are the merged
    // ones without it.
    QTest::addColumn<int>("tooltype");
    QTest::addRow("kept separate, the whole corpus") << 25 << false << 21;
    QTest::addRow("merged by frequency, one category") << 27 << true << 22;
    QTest::addRow("merged by category count, the whole corpus") << 26 << false << 23;
}

void TestDiyClustersOnline::matching()
{
    QFETCH(int, mode);
    QFETCH(bool, onecategory);
    QFETCH(int, tooltype);
    w().DIYWordListHidePunctuationCheckBox1->setChecked(true);
    // Element 0 ticks all six lengths, which the page title checked below spells out.
    w().AdvPolyList22->element(0)->click();
    (mode == 25   ? w().DIYClustersRadioItem25
     : mode == 26 ? w().DIYClustersRadioItem26
                  : w().DIYClustersRadioItem27)
        ->setChecked(true);
    w().PermillionRadioItem26->setChecked(true);
    QVERIFY(w().RefCorpusClusterMatchSingleCategoryCheckItem9->isEnabled());
    QComboBox *box = w().RefCorpusCategoriesDBAdvSmoothComboBox3;
    QVERIFY(box->count() > 1);
    w().RefCorpusClusterMatchSingleCategoryCheckItem9->setChecked(onecategory);
    // The category of the sentences the DIY corpus was made of.
    const kvtest::Corpus &served = m_f->server().corpus();
    // The sentence's text number counts from 1 and the list from 0, hence the - 1. findData()
    // gives -1 for a category not in the box, which would leave nothing selected, so the index is
    // checked next.
    box->setCurrentIndex(box->findData(served.texts().value(served.sentences().front().text - 1).category));
    QVERIFY(box->currentIndex() >= 0);
    const int category = onecategory ? box->currentData().toInt() : -1;
    // Cleared right before the click, so that the single call expected below can only be the
    // matching.
    m_f->server().clearCalls();
    kv::ui::Pager *results = w().SearchHistoryAdvOfficePager2;
    const int tag = results->property("Tag").toInt();

    DialogScript script;
    w().DIYTextClustersMatchOnlineAdvGlowButton43->click();
    // The answer arrives through the event loop after the click returns. A changed Tag shows that
    // the results page is there, and the calls are read only once the connection is at rest.
    KV_TRY_VERIFY(results->property("Tag").toInt() != tag);
    OnlineWindowFixture::waitatrest();
    KV_CALL(kvtest::verifyprompts(script));

    const QList<kvtest::ServerCall> calls = m_f->server().calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].method, u"getmatchingclustersforadataset"_s);
    // Input 2 is the category, -1 when none is singled out. Input 3 is the DIY corpus's token
    // total and input 4 the packed cluster table.
    QCOMPARE(calls[0].inputs.value(2).toInt(), category);
    QCOMPARE(calls[0].inputs.value(3).toInt(), w().DIYWordlistSummaryLabelTag);
    // The list sent: the display table with its per-million values.
    DataSet sent;
    sent.setData(calls[0].inputs.value(4).toByteArray());
    QVERIFY(sent.recordCount() > 10);
    // Every text is in the one category "Mine", so the corpus total is the divisor in all three
    // modes. A cluster met 5 times in 20,000 tokens has 250 per million.
    for (sent.first(); !sent.eof(); sent.next())
        QCOMPARE(sent.fieldByName(u"study_per_million"_s).asFloat(),
                 sent.fieldByName(u"cluster_freq"_s).asInteger() * 1e6 / w().DIYWordlistSummaryLabelTag);

    StringGrid *grid = results->activePage()->findChild<StringGrid *>(u"ResultsTableAdvStringGrid"_s);
    QVERIFY(grid);
    QCOMPARE(grid->property("Tag").toInt(), tooltype);
    DataSet &corpora = hub().CorporaAvailableClientDataSet;
    QCOMPARE(results->activePage()->property("Hint").toString(),
             u"3, 4, 5, 6, 7, 8 clusters  ("_s + w().DIYCorpusDisplayname + u") with matches in "_s +
                 corpora.fieldByName(u"corpus_display_name"_s).asString().replace(u':', u' '));
    // Each cluster sent has its row, also one the server's corpus does not hold.
    QCOMPARE(grid->rowCount(), sent.recordCount());

    // The server's counts of the same clusters, one by one.
    const kvtest::Corpus &corpus = m_f->server().corpus();
    DataSet answer;
    // The expected counts are worked out from the very bytes that were sent, with all texts of the
    // served corpus switched on and the same category.
    answer.setData(kvtest::matchedClustersPacket(corpus, QList<bool>(corpus.texts().size(), true), category,
                                                 w().DIYWordlistSummaryLabelTag,
                                                 calls[0].inputs.value(4).toByteArray()));
    QHash<QString, std::array<qint64, 2>> reference; // by cluster and category
    for (answer.first(); !answer.eof(); answer.next())
        reference.insert(
            answer.fieldByName(u"clusterstring"_s).asString() + u'|' + answer.fieldByName(u"textcategory"_s).asString(),
            {answer.fieldByName(u"ref_freq"_s).asInteger(), answer.fieldByName(u"ref_text_count"_s).asInteger()});
    // The per-million values shown are those sent.
    QHash<QString, double> study;
    for (sent.first(); !sent.eof(); sent.next())
        study.insert(sent.fieldByName(u"clusterstring"_s).asString() + u'|' +
                         sent.fieldByName(u"textcategory"_s).asString(),
                     sent.fieldByName(u"study_per_million"_s).asFloat());
    int found = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Only layout 21 shows the category, in column 2. In the merged layouts that column is
        // something else, so the one category of this corpus completes the key.
        const QString key =
            grid->cellValue(1, r).toString() + u'|' + (tooltype == 21 ? grid->cellValue(2, r).toString() : u"Mine"_s);
        QVERIFY2(reference.contains(key), qPrintable(key));
        // The category column moves the per-million value from 4 to 5. The reference counts stand
        // in columns 7 and 9 in each layout.
        QCOMPARE(grid->cellValue(tooltype == 21 ? 5 : 4, r).toDouble(), study.value(key));
        QCOMPARE(grid->cellValue(7, r).toLongLong(), reference.value(key)[0]);
        QCOMPARE(grid->cellValue(9, r).toLongLong(), reference.value(key)[1]);
        // Adds 1 for each cluster with a match. Without the check after the loop, a table full of
        // zeros would agree with an equally empty answer.
        found += reference.value(key)[0] > 0;
    }
    QVERIFY(found > 10);
    // Puts the ticks back to 5 to 8 words.
    w().AdvPolyList22->element(3)->click();
}

// While a request holds the connection, the matching does nothing: a second request on it would
// fail both.
void TestDiyClustersOnline::busyconnection()
{
    m_f->server().clearCalls();
    const int tag = w().SearchHistoryAdvOfficePager2->property("Tag").toInt();
    QWidget *page = w().MainOfficePager->activePage();
    // Plays the part of a request under way. It is cleared before the first check, because a
    // failed check leaves the function at once and would leave the window blocked.
    w().performinglookup = true;
    DialogScript script;
    w().DIYTextClustersMatchOnlineAdvGlowButton43->click();
    // Lets work queued by the click run while the flag is still set, so that a delayed request
    // would show up in the calls.
    QCoreApplication::processEvents();
    w().performinglookup = false;
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().MainOfficePager->activePage(), page);
    QCOMPARE(w().SearchHistoryAdvOfficePager2->property("Tag").toInt(), tag);
    OnlineWindowFixture::waitatrest();
    QCOMPARE(m_f->server().calls().size(), 0);
}

KV_WINDOW_TEST_MAIN(TestDiyClustersOnline)
#include "tst_diyclusters_online.moc"
