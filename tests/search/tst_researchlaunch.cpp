// Multiple searches and word lists launched through the real main window against the loopback
// server: the fields their request threads get from the research pages, the Wait page and the
// flow's end, and the display fields the card build gets for their results.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientCardViewBuilderUnit1.h"
#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "KovarenClientWordlistGetConcDataThread.h"
#include "researchrequest.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

// launchEndsAtRest_data declares columns of this type, and Qt Test can only store a column type
// that is known to the meta-type system.
Q_DECLARE_METATYPE(TLastSearchMode)

namespace {

// The items of the label filter list that the multiple search reads.
void setlabels(kv::ui::SmoothListBox &list)
{
    // Each item has a caption, a kind, a Tag and a tick. The tests below show how the kinds are
    // sent: kind 0 goes to catids without its minus sign (-7 becomes "7"), and kind 1 goes to
    // textmetaids ("12,15").
    list.addItem(QStringLiteral("Fiction"), {}, 0, -7, true);
    list.addItem(QStringLiteral("Poems"), {}, 1, 12, true);
    list.addItem(QStringLiteral("Letters"), {}, 1, 15, true);
    // Left unticked on purpose: sectionmetaids must stay empty and the recorded filters must not
    // name it.
    list.addItem(QStringLiteral("Chapter"), {}, 2, 30, false);
}

// The first group of at least three priming filters whose Tags all name one feature.
QList<int> primingsgroup(const kv::ui::SmoothListBox &list)
{
    // Walks the list in runs of neighbouring items with the same category. The inner loop takes at
    // least the item at start, so end moves on and the outer loop finishes.
    for (int start = 0; start < list.itemCount();) {
        int end = start;
        bool plain = true;
        while (end < list.itemCount() && list.itemCategory(end) == list.itemCategory(start)) {
            // One Tag outside 1 to 511 rules out the whole run, but the scan still goes on to the
            // run's end so that the next one starts at the right item.
            plain = plain && list.itemTag(end) >= 1 && list.itemTag(end) <= 511;
            ++end;
        }
        // Three items are needed so that unticking one leaves two Tags, enough to see them joined
        // by a comma.
        if (plain && end - start >= 3) {
            QList<int> items;
            for (int i = start; i < end; ++i)
                items << i;
            return items;
        }
        start = end;
    }
    // No suitable run was found. The caller checks the size before it uses an index.
    return {};
}

} // namespace

class TestResearchLaunch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void multiSearchFields();
    void diyMultiSearchFields();
    void wordlistFields();
    void lineLimit();
    void launchEndsAtRest_data();
    void launchEndsAtRest();
    void cardDisplayFields();
    void recordFillsThePage();

private:
    // The Wait page and busy flag a prepared launch left, released.
    void release();
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestResearchLaunch::initTestCase()
{
    loopbackserver();
}

void TestResearchLaunch::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
}

void TestResearchLaunch::cleanup()
{
    // A failed check returns from a test before its release(), so an unstarted request can still
    // sit in one of the global holders. They are emptied here while the window still exists.
    m_f->server().clearBehaviours();
    discardholder(thegetmultisearchconcdatathread);
    discardholder(thegetwordlistconcdatathread);
    m_f.reset();
}

void TestResearchLaunch::release()
{
    TForm5 &w = m_f->window();
    // The prepare functions called directly by these tests leave their request in the holder,
    // unstarted. It is dropped first, then the flag is lowered, and the window ends the wait the
    // way it does after an error.
    discardholder(thegetmultisearchconcdatathread);
    discardholder(thegetwordlistconcdatathread);
    w.performinglookup = false;
    w.endrequestonerror();
}

void TestResearchLaunch::multiSearchFields()
{
    TForm5 &w = m_f->window();
    // Box 3 is the only one with two words, and the track bar below is set to 3, so it becomes the
    // node. It arrives as "big" and "red" on separate lines, and the four other boxes close up: a,
    // b, d and e fill thecol1s to thecol4s.
    const QStringList boxes{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("big red"), QStringLiteral("d"),
                            QStringLiteral("e")};
    kv::ui::AdvEdit *edits[] = {w.MultiSearchAdvEdit1, w.MultiSearchAdvEdit2, w.MultiSearchAdvEdit3,
                                w.MultiSearchAdvEdit4, w.MultisearchAdvEdit5};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(boxes[i]);
    w.MultiSearchAdvEdit6->setText(QStringLiteral("not this"));
    w.MultiSearchNodeSelectorAdvTrackBar1->setValue(3);
    w.MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    setlabels(*w.MultiSearchMetadataFilterAdvSmoothListBox1);
    // Disabled by hand, so that finding them enabled after the launch shows that the launch did
    // it.
    w.MultiSearchFreqAdvGlowButton3->setEnabled(false);
    w.MultiSearchPlotsAdvGlowButton27->setEnabled(false);

    // Every priming filter ticked: no priming filter is sent.
    w.preparemultisearch(lsmResearchToolsMultiSearchLeftStep1Go51);
    QVERIFY(thegetmultisearchconcdatathread);
    // The request has not been started, so its fields can be read here without a race against a
    // running thread.
    GetMultiSearchConcDataThread *t = thegetmultisearchconcdatathread;
    QCOMPARE(t->thenodes, QStringLiteral("big\r\nred"));
    QCOMPARE((QStringList{t->thecol1s, t->thecol2s, t->thecol3s, t->thecol4s}),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    QCOMPARE(t->nodeiswordno, quint8(3));
    QCOMPARE(t->theexclusions, QStringLiteral("not\r\nthis"));
    // The ticked category has the Tag -7 and is sent as 7. The ticked texts keep their Tags, and
    // the unticked section adds nothing.
    QCOMPARE(t->catids, QStringLiteral("7"));
    QCOMPARE(t->textmetaids, QStringLiteral("12,15"));
    QVERIFY(t->sectionmetaids.isEmpty());
    QVERIFY(t->primingfilterids.isEmpty());
    QCOMPARE(t->thedb, QStringLiteral("db:") + m_f->server().listings().last().schema);
    QVERIFY(t->usewildcards && t->isorderedlist && !t->nogapsallowed && !t->getfamilies);
    QVERIFY(!t->overrideoptimization);
    // The launch shows the Wait page and gives the buttons back.
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    QVERIFY(w.performinglookup);
    QVERIFY(w.MultiSearchFreqAdvGlowButton3->isEnabled() && w.MultiSearchPlotsAdvGlowButton27->isEnabled());
    release();

    // One filter of a group of three unticked: the group's two other Tags as one line.
    kv::ui::SmoothListBox &primings = *w.MultiSearchPrimingsFilterAdvSmoothListBox1;
    const QList<int> group = primingsgroup(primings);
    QVERIFY2(group.size() >= 3, "the priming filters have a group of three");
    // Unticks the middle one of the run. For a run of three items the expected text is the Tags of
    // the first and the third, joined by a comma.
    primings.setItemChecked(group[1], false);
    QStringList others;
    for (int i : group)
        if (i != group[1])
            others << QString::number(primings.itemTag(i));
    w.preparemultisearch(lsmResearchToolsMultiSearchFrequencies53);
    QCOMPARE(thegetmultisearchconcdatathread->primingfilterids, others.join(u','));
    // A multiple search for frequencies sends 1 here, while the launch for all word lists in
    // wordlistFields sends 2.
    QCOMPARE(thegetmultisearchconcdatathread->getjustfrequencies, quint8(1));
    release();
}

void TestResearchLaunch::diyMultiSearchFields()
{
    TForm5 &w = m_f->window();
    w.DIYMultiSearchAdvEdit1->setText(QStringLiteral("one two"));
    w.DIYMultiSearchAdvEdit2->setText(QStringLiteral("three"));
    // This exclusion and the label filters below belong to the ordinary multiple search. They are
    // filled in to show that the DIY launch sends neither.
    w.MultiSearchAdvEdit6->setText(QStringLiteral("not sent"));
    w.MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    setlabels(*w.MultiSearchMetadataFilterAdvSmoothListBox1);
    // The saved word list stands in box 2.
    w.SavedWordlistLabel->setText(QStringLiteral("Everyday verbs"));
    w.SavedWordlistLabel->setToolTip(QStringLiteral("walk open"));
    // Names the box that the saved list takes over. The tooltip's words "walk open" replace
    // "three" from box 2, and since the track bar is also at 2 they become the node. Box 1 is then
    // left as the first column.
    w.SavedWordlistLabelTag = 2;
    w.DIYMultiSearchAdvTrackBar1->setValue(2);
    w.DIYUseWildCardsCheckItem9->setChecked(false);
    w.DIYMultiCompareAdvGlowButton->setEnabled(false);

    w.preparemultisearch(lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go);
    GetMultiSearchConcDataThread *t = thegetmultisearchconcdatathread;
    QVERIFY(t);
    QCOMPARE(t->thenodes, QStringLiteral("walk\r\nopen"));
    QCOMPARE(t->thecol1s, QStringLiteral("one\r\ntwo"));
    QCOMPARE(t->nodeiswordno, quint8(2));
    QVERIFY(t->catids.isEmpty() && t->textmetaids.isEmpty() && t->theexclusions.isEmpty());
    QVERIFY(!t->usewildcards);
    QVERIFY(w.DIYMultiCompareAdvGlowButton->isEnabled());
    release();
}

void TestResearchLaunch::wordlistFields()
{
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &lists = m_f->hub().WordListsClientDataSet;
    // The launches further down read the list's name from the current record, so the table must be
    // open and hold at least one.
    QVERIFY(lists.isOpen() && !lists.isEmpty());

    w.preparewordlist(lsmResearchToolsWordlistFrequenciesAllGo59);
    QVERIFY(thegetwordlistconcdatathread);
    // All lists at once: no single list is named, so wordlistid is 0, and the tool type is 11
    // instead of the 5 that one list gets.
    QCOMPARE(thegetwordlistconcdatathread->getjustfrequencies, quint8(2));
    QCOMPARE(thegetwordlistconcdatathread->wordlistid, 0);
    QCOMPARE(thegetwordlistconcdatathread->thetooltype, quint8(11));
    QCOMPARE(thegetwordlistconcdatathread->thetooldisplay, QStringLiteral("Frequencies for all wordlists"));
    release();

    // The corpus word list sends its settings, ticked, in place of the line instructions.
    w.CheckItem12->setChecked(true);
    // The two ticked settings travel in fields that other launches use differently: the track
    // bar's 2500 goes into concinstructions and the spin box's 5 into catids.
    w.WordlistLimitAdvSmoothTrackBar->setValue(2500);
    w.CheckItem13->setChecked(true);
    w.SpinEdit1->setValue(5);
    w.preparewordlist(lsmResearchToolsWordlistFrequenciesforCorpusOneGo577);
    QCOMPARE(thegetwordlistconcdatathread->concinstructions, QStringLiteral("2500"));
    QCOMPARE(thegetwordlistconcdatathread->catids, QStringLiteral("5"));
    QCOMPARE(thegetwordlistconcdatathread->thetooltype, quint8(8));
    QCOMPARE(thegetwordlistconcdatathread->wordlistid, -1);
    release();

    // One list's frequencies: the list shown, and the corpus word list's type for list -1.
    lists.first();
    w.preparewordlist(lsmResearchToolsWordlistFrequenciesOneGo57);
    QCOMPARE(thegetwordlistconcdatathread->thetooltype, quint8(5));
    QCOMPARE(thegetwordlistconcdatathread->thetooldisplay, QStringLiteral("Frequencies for Everyday verbs"));
    release();
    // The appended record becomes the current one, so the same launch now works on list -1. Its
    // tool type changes from 5 to 8, the type the corpus word list had above.
    lists.appendRecord({-1, QStringLiteral("Whole corpus"), QString(), QStringLiteral("public")});
    w.preparewordlist(lsmResearchToolsWordlistFrequenciesOneGo57);
    QCOMPARE(thegetwordlistconcdatathread->wordlistid, -1);
    QCOMPARE(thegetwordlistconcdatathread->thetooltype, quint8(8));
    release();
}

void TestResearchLaunch::lineLimit()
{
    // The limit is sent as text with a prefix: 500 becomes "l:500".
    m_f->window().LimitSetting->setValue(500);
    m_f->window().preparemultisearch(lsmResearchToolsMultiSearchRightStep1Go81);
    QCOMPARE(thegetmultisearchconcdatathread->thelimitforconcs, QStringLiteral("l:500"));
    release();

    // A main corpus whose status says "Special" takes no limit, and the user is told.
    m_f.reset();
    // The fixture is built anew because the extra listing has to be on the server before the
    // window comes up. The function passed in adds it after the existing listings.
    m_f = std::make_unique<OnlineWindowFixture>([](kvtest::CorpusServer &server) {
        kvtest::CorpusListing l;
        l.schema = QStringLiteral("kvospecial");
        l.displayName = QStringLiteral("Special sample");
        l.category = QStringLiteral("Test");
        l.status = QStringLiteral("Open, Special");
        server.setListings(server.listings() << l);
    });
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_f->window();
    w.LimitSetting->setValue(500);
    {
        kv::ui::DialogScript script;
        // One message for each of the two launches below, the multiple search and the word list.
        script.expectMessage(QStringLiteral("Only 200 lines will be requested."), kv::ui::Ok)
            .expectMessage(QStringLiteral("Only 200 lines will be requested."), kv::ui::Ok);
        w.preparemultisearch(lsmResearchToolsMultiSearchRightStep1Go81);
        QVERIFY(thegetmultisearchconcdatathread->thelimitforconcs.isEmpty());
        release();
        w.preparewordlist(lsmResearchToolsWordlistSearchLeftStep1Go55);
        QVERIFY(thegetwordlistconcdatathread->thelimitforconcs.isEmpty());
        release();
        // Checked inside the block, so that this script is finished with before the quiet one
        // below takes its place.
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Frequencies fetch no lines: nothing to say.
    kv::ui::DialogScript quiet;
    // The limit is still 500 and the corpus still "Special"; only the kind of launch differs. The
    // script has no expectations, so it stands for a launch without a message.
    w.preparewordlist(lsmResearchToolsWordlistFrequenciesAllGo59);
    release();
    KV_CALL(kvtest::verifyprompts(quiet));
}

void TestResearchLaunch::launchEndsAtRest_data()
{
    // "state" is the mode that the flow is started with, "waiting" the mode it must have reached
    // when startrequestmachine returns. Several launches share a waiting mode: the four word-list
    // rows have one in common, and so do the left search, frequencies and plots of the multiple
    // search.
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<TLastSearchMode>("waiting");

    QTest::newRow("36") << lsmResearchToolsMultiSearchLeftStep1Go51 << lsmResearchToolsMultiSearchLeftStep2Request52;
    QTest::newRow("37") << lsmResearchToolsMultiSearchRightStep1Go81 << lsmResearchToolsMultiSearchRightStep2Request82;
    QTest::newRow("57") << lsmResearchToolsMultiSearchFrequencies53 << lsmResearchToolsMultiSearchLeftStep2Request52;
    QTest::newRow("58") << lsmResearchToolsMultiSearchPlots << lsmResearchToolsMultiSearchLeftStep2Request52;
    QTest::newRow("68") << lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go
                        << lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect;
    QTest::newRow("40") << lsmResearchToolsWordlistFrequenciesAllGo59
                        << lsmResearchToolsWordlistSearchLeftStep2Collect56;
    QTest::newRow("41") << lsmResearchToolsWordlistFrequenciesOneGo57
                        << lsmResearchToolsWordlistSearchLeftStep2Collect56;
    QTest::newRow("42") << lsmResearchToolsWordlistFrequenciesforCorpusOneGo577
                        << lsmResearchToolsWordlistSearchLeftStep2Collect56;
    QTest::newRow("43") << lsmResearchToolsWordlistPlotsGo << lsmResearchToolsWordlistSearchLeftStep2Collect56;
}

void TestResearchLaunch::launchEndsAtRest()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(TLastSearchMode, waiting);
    TForm5 &w = m_f->window();
    // The last loop of the test looks at every recorded call, so calls made while the window came
    // up are removed first.
    m_f->server().clearCalls();
    // A multiple search the server refuses (box 1 has no match) ends at rest as well.
    kvtest::MethodBehaviour refused;
    // The two methods answer in different shapes: five values starting with a text here, six
    // starting with bytes for the plots below. A change to one list must keep to the shape of its
    // own method.
    refused.answer = QVariantList{QString(), QByteArray(), 1, 0, 1};
    m_f->server().setBehaviour(QStringLiteral("getmultisearchconcordancedata2"), refused);
    refused.answer = QVariantList{QByteArray(), QByteArray(), 1, 0, 1, 0};
    m_f->server().setBehaviour(QStringLiteral("getmultisearchplots"), refused);
    // Word-list frequencies and plots end on their result page, the window at rest behind it.
    kvtest::MethodBehaviour empty;
    // An answer without data: an empty text and empty bytes here, and for the plots two empty byte
    // arrays and a 0.
    empty.answer = QVariantList{QString(), QByteArray()};
    m_f->server().setBehaviour(QStringLiteral("getwordlistdata"), empty);
    empty.answer = QVariantList{QByteArray(), QByteArray(), 0};
    m_f->server().setBehaviour(QStringLiteral("getwordlistplots"), empty);
    // The flow starts from the Search tab, so the check at the end shows a return to the page the
    // user came from. Page changes must be allowed for this move to work.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);

    w.lastsearchbutton = state;
    w.startrequestmachine();
    // Checked before control goes back to the event loop, so the window still stands in the wait.
    // Both holders are already empty, which shows that the request was really started.
    QCOMPARE(w.lastsearchbutton, waiting);
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    QVERIFY(w.performinglookup);
    QVERIFY(!thegetmultisearchconcdatathread && !thegetwordlistconcdatathread);

    // The flow ends at rest, quietly, with no lines asked for.
    KV_TRY_COMPARE(w.lastsearchbutton, lsmDoingNothing0);
    // The mode can reach rest before the busy flag falls, so the two are waited for one after the
    // other.
    KV_TRY_VERIFY(!w.performinglookup);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden());
    QVERIFY(!w.SearchrequestTimer1->enabled() && !w.TipupdateTimer1->enabled());
    // Matches by the start of the name, so it also covers numbered forms such as
    // getallconcordancedata2.
    for (const kvtest::ServerCall &c : m_f->server().calls())
        QVERIFY2(!c.method.startsWith(QLatin1String("getallconcordancedata")), qPrintable(c.method));
}

void TestResearchLaunch::cardDisplayFields()
{
    TForm5 &w = m_f->window();
    w.MultiSearchAdvEdit1->setText(QStringLiteral("water"));
    w.MultiSearchAdvEdit2->setText(QStringLiteral("the"));
    w.MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    setlabels(*w.MultiSearchMetadataFilterAdvSmoothListBox1);

    KovarenClientCardViewBuilder b;
    w.setresearchcarddisplay(b, kv::Side::Right, lsmHistoryTabMultiSearchSendToRightStep1Go83);
    // Only the filled boxes appear in the caption, each in braces and joined by a plus sign.
    QCOMPARE(b.thedisplay, QStringLiteral("Multisearch {water}+{the}"));
    QCOMPARE(w.rightsidesearchdisplaying, b.thedisplay);
    // Ten values, one to a line. The first five are the boxes, empty ones included, so "water" and
    // "the" are followed by three empty lines. The eighth is the exclusion, empty here. Empty
    // lines must be kept, or the later values would move up.
    QCOMPARE(b.theparams, QStringLiteral("water\r\nthe\r\n\r\n\r\n\r\n1\r\n1\r\n\r\n0\r\n1"));
    QCOMPARE(b.thecats, -1);
    // Each ticked label is written as Tag, kind and caption. Unlike in catids, the category keeps
    // its minus sign here, and the unticked "Chapter" is left out.
    QCOMPARE(b.theadvancedfilters, QStringLiteral("-7|0>Fiction\r\n12|1>Poems\r\n15|1>Letters\r\n"));
    QVERIFY(b.theprimingfilters.isEmpty());

    // The DIY multiple search: its own boxes, no category, no filters.
    w.DIYMultiSearchAdvEdit1->setText(QStringLiteral("said"));
    KovarenClientCardViewBuilder diy;
    w.setresearchcarddisplay(diy, kv::Side::Right, lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected);
    QCOMPARE(diy.thedisplay, QStringLiteral("Multisearch {said}"));
    QCOMPARE(diy.thecats, -1);
    QVERIFY(diy.theadvancedfilters.isEmpty() && diy.theprimingfilters.isEmpty());

    // A word list's lines on side A: the list's name.
    m_f->hub().WordListsClientDataSet.first();
    KovarenClientCardViewBuilder list;
    w.setresearchcarddisplay(list, kv::Side::Left, lsmResearchToolsWordlistSearchLeftStep2Collected588);
    QCOMPARE(list.thedisplay, QStringLiteral("Wordlist [Everyday verbs]"));
    QCOMPARE(w.leftsidesearchdisplaying, list.thedisplay);
    QCOMPARE(list.theparams, QStringLiteral("Everyday verbs"));
}

void TestResearchLaunch::recordFillsThePage()
{
    TForm5 &w = m_f->window();
    kv::ui::SmoothListBox &primings = *w.MultiSearchPrimingsFilterAdvSmoothListBox1;
    // Item 1 will be unticked and item 0 must stay ticked, so at least two are needed.
    QVERIFY(primings.itemCount() > 1);
    // The page starts with labels that the record does not name. They must be gone afterwards:
    // only "Letters" and "Harbour" are expected back.
    setlabels(*w.MultiSearchMetadataFilterAdvSmoothListBox1);
    const QString params = QStringLiteral("a\r\nb c\r\n\r\nd\r\n\r\n2\r\n4\r\nx\r\n1\r\n0");
    // Taken from the list itself, so the test does not depend on which filters the window is built
    // with.
    const int untick = primings.itemTag(1);
    // Fills the page from a recorded search. The -1 stands for no category, the next text lists
    // the filters to untick, and the last one the labels. "bad line" is not in the form of Tag,
    // kind and caption and is dropped, while "Harbour" is added although the page did not have it.
    w.fillmultisearchpage(params, -1, QString::number(untick) + QStringLiteral("\r\n"),
                          QStringLiteral("15|1>Letters\r\n21|5>Harbour\r\nbad line\r\n"));

    // The page gives back the same search and filters it was filled with.
    w.buildmultisearchdisplay(false, false, true);
    // The text must come back exactly, including the empty third and fifth boxes. The caption
    // below skips those two and shows a, b c and d, with the exclusion x after a minus sign.
    QCOMPARE(w.lastmultisearchorwordlistparams, params);
    QCOMPARE(w.leftsidesearchdisplaying, QStringLiteral("Multisearch {FAMILY:a}+{FAMILY:b c}+{FAMILY:d}-{x}"));
    QVERIFY(w.MultiSearchAdvancedfiltersRadioItem15->isChecked());
    QVERIFY(!primings.itemChecked(1));
    QVERIFY(primings.itemChecked(0));
    KovarenClientCardViewBuilder b;
    w.setresearchcarddisplay(b, kv::Side::Left, lsmHistoryTabMultiSearchSendtoLeftStep1Go54);
    QCOMPARE(b.theadvancedfilters, QStringLiteral("15|1>Letters\r\n21|5>Harbour\r\n"));
    // Checks each Tag instead of the number of entries, so the test still holds if several filters
    // share the Tag that was unticked.
    const QStringList unticked = b.theprimingfilters.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(!unticked.isEmpty());
    for (const QString &tag : unticked)
        QCOMPARE(tag, QString::number(untick));

    // No filters recorded: "No filters"; a category: "Single category:".
    w.fillmultisearchpage(params, -1, QString(), QString());
    QVERIFY(w.MultiSearchNofiltersRadioItem13->isChecked());
    // The same search again with a category of 3 in place of -1. That value alone moves the choice
    // from no filters to a single category.
    w.fillmultisearchpage(params, 3, QString(), QString());
    QVERIFY(w.MultiSearchSingleCatfilterRadioItem14->isChecked());
}

KV_WINDOW_TEST_MAIN(TestResearchLaunch)
#include "tst_researchlaunch.moc"
