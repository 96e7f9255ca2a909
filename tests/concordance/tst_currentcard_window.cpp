// "Show info..." and the scroll buttons of the expanded card in the real window against the
// loopback server: the card drawn from the line at once, the details asked for the line's side,
// and the requests refused offline, while busy, on DIY lines and at the ends of a text.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "linefields.h"
#include "popupmenurules.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QTest>

using kv::dataset::DataSet;

namespace {

QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

void waitdone()
{
    KV_TRY_VERIFY(RequestThread::count() == 0 && !Form5->performinglookup);
}

} // namespace

class TestCurrentCardWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showInfoOnSideB();
    void refused();
    void lineWithoutPreviousSentence();
    void lineWithoutItsSentence_data();
    void lineWithoutItsSentence();
    void scrollLimits();

private:
    std::unique_ptr<OnlineWindowFixture> m_f;
    TForm5 &w() { return m_f->window(); }
};

void TestCurrentCardWindow::initTestCase()
{
    KV_CALL(startsearched(m_f, QStringLiteral("water OR large")));
    // The wider context and the L methods are the home network's.
    w().islanport = true;
    QVERIFY(m_f->hub().RightLinesClientDataSet1.recordCount() > 1);
}

void TestCurrentCardWindow::showInfoOnSideB()
{
    DataSet &right = m_f->hub().RightLinesClientDataSet1;
    right.first();
    right.next();
    const auto text = [&right](const char *name) { return right.fieldByName(QString::fromLatin1(name)).asString(); };
    const int sentence = right.fieldByName(QStringLiteral("node_sent")).asInteger();
    const int bond = w().LeftMeaningSpinButton1->property("Tag").toInt();
    m_f->server().clearCalls();

    w().lastpopupsender = w().DBHTMLabel3;
    w().AdvStickyPopupMenu1ItemClick(kv::shell::piShowInfo);
    // The card is there before the server answers.
    const QString card = w().HTMLabel1->html();
    QVERIFY(card.startsWith(QStringLiteral("<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B>") +
                            kv::concordance::escapecardtext(text("CardCaption")) + QStringLiteral("</B></FONT></P>")));
    QVERIFY(card.contains(QStringLiteral("<FONT bgcolor=\"#80DFFF\">") +
                          kv::concordance::escapecardtext(text("cb_sentence_string")) + QStringLiteral("</FONT>")));
    QCOMPARE(w().CurrentCardDb, w().thelastrightdb);
    QCOMPARE(w().CurrentCardOriginalSentenceID, sentence);
    waitdone();

    const QList<kvtest::ServerCall> calls = callsof(m_f->server(), QStringLiteral("getinfofromsentenceidL"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].inputs.mid(1), (QVariantList{w().thelastrightdb, QString::number(sentence), bond}));
    QCOMPARE(w().MainOfficePager->activePage(), w().TextInfoTab);
    QVERIFY(w().CurrentCardTotalSentences > 0);
}

void TestCurrentCardWindow::refused()
{
    const QString before = w().HTMLabel1->html();
    w().HTMLabel1->setHtml(QString());
    m_f->server().clearCalls();
    auto showinfo = [this](QObject *on) {
        w().lastpopupsender = on;
        w().AdvStickyPopupMenu1MenuItems15Click();
    };

    w().performinglookup = true;
    showinfo(w().DBAdvGrid1);
    w().performinglookup = false;

    w().ConnectionStatus = 255;
    showinfo(w().DBAdvGrid1);
    w().ConnectionStatus = 2;

    // Side A shows DIY lines: its sentence ids mean nothing to the server.
    w().ResultSource = rsLeftDIY;
    showinfo(w().DBHTMLabel2);
    w().ResultSource = rsNeitherDIY;

    QVERIFY(!w().performinglookup);
    QCOMPARE(RequestThread::count(), 0);
    QCOMPARE(w().HTMLabel1->html(), QString());
    QVERIFY(m_f->server().calls().isEmpty());
    w().HTMLabel1->setHtml(before);
}

// The first sentence of a text has no previous one: its fields come empty, and the card then
// takes its lead from the middle sentence, with no stray "…". Corpus text is escaped once.
void TestCurrentCardWindow::lineWithoutPreviousSentence()
{
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    left.first();
    left.edit();
    for (const char *name : {"m1_sentence_string", "m1_sentence_position_set", "m1_paragraph_number", "m1_speaker"})
        left.fieldByName(QString::fromLatin1(name)).clear();
    left.fieldByName(QStringLiteral("cb_sentence_position_set")).setInteger(0x14); // first of the first paragraph
    left.fieldByName(QStringLiteral("cb_sentence_string")).setString(QStringLiteral("Fish & <chips> &amp; water."));
    left.post();
    w().lastpopupsender = w().DBAdvGrid1;
    w().AdvStickyPopupMenu1MenuItems15Click();
    QCOMPARE(w().CurrentCardTopLinePositionSet, -1);
    QCOMPARE(w().CurrentCardTopLine, QString());
    QCOMPARE(w().CurrentCardMiddleLine,
             QStringLiteral("<FONT bgcolor=\"#80DFFF\">Fish &amp; &lt;chips&gt; &amp;amp; water.</FONT>"));
    const QString card = w().HTMLabel1->html();
    QVERIFY2(card.contains(QStringLiteral("<BR><IND x=\"15\"><FONT bgcolor=")), qPrintable(card));
    QVERIFY(!card.contains(QStringLiteral("\u2026 <FONT")));
    waitdone();
}

// A line that does not say which sentence it comes from gets no card and no details: asked for
// sentence 0, the Text Info page would show the previous text's details as this line's.
void TestCurrentCardWindow::lineWithoutItsSentence_data()
{
    QTest::addColumn<bool>("empty"); // else 0
    QTest::addRow("no sentence") << true;
    QTest::addRow("sentence 0") << false;
}

void TestCurrentCardWindow::lineWithoutItsSentence()
{
    QFETCH(bool, empty);
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    left.first();
    const int was = left.fieldByName(QStringLiteral("node_sent")).asInteger();
    left.edit();
    if (empty)
        left.fieldByName(QStringLiteral("node_sent")).clear();
    else
        left.fieldByName(QStringLiteral("node_sent")).setInteger(0);
    left.post();
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().KWICTab);
    const QString card = w().HTMLabel1->html();
    const int cardsentence = w().CurrentCardOriginalSentenceID;
    m_f->server().clearCalls();

    {
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("does not say which sentence"), kv::ui::Ok);
        w().lastpopupsender = w().DBAdvGrid1;
        w().AdvStickyPopupMenu1MenuItems15Click();
        waitdone();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(m_f->server().calls().isEmpty());
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QCOMPARE(w().HTMLabel1->html(), card);
    QCOMPARE(w().CurrentCardOriginalSentenceID, cardsentence);

    left.first();
    left.edit();
    left.fieldByName(QStringLiteral("node_sent")).setInteger(was);
    left.post();
}

void TestCurrentCardWindow::scrollLimits()
{
    m_f->server().clearCalls();
    w().CurrentCardTotalSentences = 10;
    w().CurrentCardSentenceNumber = 2;
    w().ScrollCurrentCardUpButtonClick(w().ScrollCurrentCardUpButton);
    w().CurrentCardSentenceNumber = 9;
    w().ScrollCurrentCardUpButtonClick(w().ScrollCurrentCardDownButton);
    QVERIFY(!w().performinglookup);
    QVERIFY(m_f->server().calls().isEmpty());

    // From the eighth of ten sentences the card may still move down one.
    w().CurrentCardSentenceNumber = 8;
    const int id = w().CurrentCardSentenceID;
    w().ScrollCurrentCardUpButtonClick(w().ScrollCurrentCardDownButton);
    QVERIFY(w().performinglookup);
    waitdone();
    const QList<kvtest::ServerCall> calls = callsof(m_f->server(), QStringLiteral("getmoresourcetextL"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].inputs.mid(1), (QVariantList{w().CurrentCardDb, w().CurrentCardTextID, id + 1}));
}

KV_WINDOW_TEST_MAIN(TestCurrentCardWindow)
#include "tst_currentcard_window.moc"
