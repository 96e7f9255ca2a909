// A handler that begins a wait and then fails leaves the window usable: each launcher below is
// made to raise after its wait began (a damaged table, or a save that raises), the guard reports
// it, and afterwards the cursor is the normal one, page changes are allowed, nothing is busy, the
// launcher is enabled, no Wait or Progress page shows, and the same step with sound tables works.

#include "KovarenClient_TextKeyWords_Thread.h"
#include "checks.h"
#include "damagedrecord.h"
#include "diytexts.h"
#include "onlinewindow.h"
#include "requestthread.h"
#include "researchtoolthreads.h"
#include "tempdir.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "popupmenurules.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "savefile.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <utility>

using kv::dataset::DataSet;
using namespace Qt::StringLiterals;

namespace {

enum class Launcher {
    KeyKeywords,
    Search,
    RightSearch,
    Compare,
    DIYKeywordsPerText,
    DIYHighlightMWUs,
    DIYSwap,
    DIYFileNoTexts,
    DIYFileNoFrequencies,
    DIYFileRestoreRaises, // a refused file, and putting the corpus back raises
    SaveAllCards,
    SaveSheet,
};

// The table without one of its columns, as a changed or faulty server may send it; its rows and
// current record are kept.
void dropcolumn(DataSet &t, const QString &name)
{
    QList<kv::dataset::FieldDef> defs = std::as_const(t).fieldDefs();
    const auto at = int(t.fieldNames().indexOf(name));
    QVERIFY2(at >= 0, qPrintable(name));
    QList<QVariantList> rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < defs.size(); ++f)
            if (f != at)
                row << t.valueAt(r, f);
        rows << row;
    }
    const int current = t.recNo();
    t.setIndexName(QString());
    t.setIndexFieldNames(QString());
    defs.removeAt(at);
    t.close();
    t.fieldDefs() = defs;
    t.createDataSet();
    for (const QVariantList &row : std::as_const(rows))
        t.appendRecord(row);
    if (current > 0 && current <= t.recordCount())
        t.setRecNo(current);
    else
        t.first();
}

// Lines in the delivered layout; a damaged table lacks the column that says whether a line was
// filtered out.
void filllines(DataSet &t, bool damaged)
{
    kv::dataset::loadBuiltinPacket(94, t);
    if (damaged)
        KV_CALL(dropcolumn(t, u"filteredout"_s));
    for (int id = 1; id <= 3; ++id) {
        t.append();
        for (int f = 0; f < t.fieldCount(); ++f)
            if (t.field(f).def().required)
                t.field(f).setInteger(0);
        t.fieldByName(u"idcb_corpus_words"_s).setInteger(id);
        t.post();
    }
    t.first();
}

const QStringList kTexts = {
    u"The jury said the jury was ready. The team won the match. The team played well. "_s.repeated(10),
    u"The river ran by the old mill. The jury heard the river. A mill stood there. "_s.repeated(10),
    u"The river was high. The mill wheel turned. A river boat passed the mill. "_s.repeated(10),
};

} // namespace

Q_DECLARE_METATYPE(Launcher)

class TestHandlerRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void failedHandlerLeavesWindowUsable_data();
    void failedHandlerLeavesWindowUsable();

private:
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    void importtexts();
    // Damages what the launcher reads after its wait began; restore() mends it.
    void damage(Launcher launcher);
    void restore(Launcher launcher);
    // The launcher's click, through its guard (folder: where a save goes).
    void launch(Launcher launcher, const QString &folder);
    // The DIY corpus saved in folder and opened again through its button, damaged or sound.
    void reopendiycorpus(Launcher launcher, const QString &folder);
    QList<QPushButton *> buttonsof(Launcher launcher) const;
    QPushButton *diybutton(Launcher launcher) const;
    // Key Keywords for the last category, as a user chooses it.
    void choosecategory();

    // The DIY corpus file the launcher opens is damaged.
    bool m_damagedfile = false;

    std::unique_ptr<OnlineWindowFixture> m_f;
    std::function<void()> m_restore;
};

void TestHandlerRecovery::initTestCase()
{
    loopbackserver();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    KV_CALL(importtexts());
}

void TestHandlerRecovery::cleanupTestCase()
{
    m_f.reset();
}

void TestHandlerRecovery::cleanup()
{
    kv::setSaveDeviceFactory({});
    m_damagedfile = false;
    if (m_restore)
        std::exchange(m_restore, nullptr)();
    for (DataSet *t : {&hub().LeftLinesClientDataSet1, &hub().RightLinesClientDataSet1})
        t->close();
    w().filtermode = lfsUnfiltered;
}

void TestHandlerRecovery::importtexts()
{
    kvtest::pastediytexts(w(), hub(), kTexts, {u"Sport"_s, u"Rivers"_s, u"Rivers"_s});
}

QPushButton *TestHandlerRecovery::diybutton(Launcher launcher) const
{
    switch (launcher) {
    case Launcher::DIYKeywordsPerText:
        return w().DIYWordListGetKeyWordsPerTextAdvGlowButton;
    case Launcher::DIYHighlightMWUs:
        return w().HighlightMWUinTextAdvglowbutton;
    case Launcher::DIYSwap:
        return w().SwapDIYCorporaAdvGlowButton43;
    case Launcher::DIYFileNoTexts:
    case Launcher::DIYFileNoFrequencies:
    case Launcher::DIYFileRestoreRaises:
        return w().OpenDIYCorpusAdvGlowButton;
    default:
        return nullptr;
    }
}

QList<QPushButton *> TestHandlerRecovery::buttonsof(Launcher launcher) const
{
    switch (launcher) {
    case Launcher::KeyKeywords:
        return {w().GetKeyKeyWordsAdvGlowButton};
    case Launcher::Search:
    case Launcher::RightSearch:
        return {w().LeftSideSearchBoxAdvGlowButton1, w().RightSideSearchBoxAdvGlowButton1};
    case Launcher::Compare:
        return {w().CompareCorpusAdvGlowButton16};
    case Launcher::SaveAllCards:
    case Launcher::SaveSheet:
        return {};
    default:
        return {diybutton(launcher)};
    }
}

void TestHandlerRecovery::choosecategory()
{
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().KeyWordToolsAdvOfficePage2);
    QComboBox *box = w().KeyKeyWordsCategoriesDBAdvSmoothComboBox;
    QVERIFY(box->count() > 0);
    box->setCurrentIndex(box->count() - 1);
    w().RadioItem23->setChecked(true); // collocations, which the sample corpus has
    w().CheckItem14->setChecked(false);
}

void TestHandlerRecovery::damage(Launcher launcher)
{
    // Nothing of the row before is still running.
    OnlineWindowFixture::waitatrest();
    KV_TRY_VERIFY(RequestThread::count() == 0);
    auto dropfrom = [this](DataSet &t, const QString &name) {
        const QByteArray sound = t.data();
        m_restore = [&t, sound, name = t.indexName(), fields = t.indexFieldNames()] {
            t.setData(sound);
            if (!fields.isEmpty())
                t.setIndexFieldNames(fields);
            else if (!name.isEmpty())
                t.setIndexName(name);
        };
        KV_CALL(dropcolumn(t, name));
    };
    switch (launcher) {
    case Launcher::KeyKeywords:
        KV_CALL(choosecategory()); // while its table is sound
        KV_CALL(dropfrom(hub().ClonedCategoriesClientDataSet1, u"idcb_text_categories"_s));
        break;
    case Launcher::Search:
    case Launcher::RightSearch:
    case Launcher::Compare:
        for (DataSet *t : {&hub().LeftLinesClientDataSet1, &hub().RightLinesClientDataSet1})
            KV_CALL(filllines(*t, true));
        w().filtermode = lfsBothfiltered;
        break;
    case Launcher::DIYKeywordsPerText:
    case Launcher::DIYHighlightMWUs:
        KV_CALL(dropfrom(hub().DIYCorpusTextsClientDataSet1, u"idcorpustexts"_s));
        break;
    case Launcher::DIYSwap:
        KV_CALL(dropfrom(hub().DIYCorpusTextsClientDataSet1, u"idcorpustexts"_s));
        break;
    case Launcher::DIYFileNoTexts:
    case Launcher::DIYFileNoFrequencies:
    case Launcher::DIYFileRestoreRaises:
        // A swap may have left the DIY corpus on the compare side.
        if (datasetrecordcount(hub().DIYCorpusWordsClientDataSet1) == 0)
            KV_CALL(importtexts());
        // The texts the refused file's open puts back cannot be ordered.
        if (launcher == Launcher::DIYFileRestoreRaises)
            KV_CALL(dropfrom(hub().DIYCorpusTextsClientDataSet1, u"idcorpustexts"_s));
        m_damagedfile = true;
        break;
    case Launcher::SaveAllCards:
    case Launcher::SaveSheet:
        KV_CALL(filllines(hub().LeftLinesClientDataSet1, false));
        hub().LeftLinesClientDataSet1.setRecNo(2);
        kv::setSaveDeviceFactory(
            [](QIODevice &) -> std::unique_ptr<QIODevice> { throw std::runtime_error("the disk was removed"); });
        break;
    }
}

void TestHandlerRecovery::restore(Launcher launcher)
{
    kv::setSaveDeviceFactory({});
    m_damagedfile = false;
    if (launcher == Launcher::DIYSwap) {
        // The failed swap may have moved the damaged texts: the DIY corpus is made again.
        m_restore = nullptr;
        w().DIYCloseCompareCorpusAdvGlowButton27Click();
        KV_CALL(importtexts());
    } else if (m_restore) {
        std::exchange(m_restore, nullptr)();
    }
    if (launcher == Launcher::KeyKeywords)
        KV_CALL(choosecategory());
    for (DataSet *t : {&hub().LeftLinesClientDataSet1, &hub().RightLinesClientDataSet1})
        t->close();
    w().filtermode = lfsUnfiltered;
}

void TestHandlerRecovery::launch(Launcher launcher, const QString &folder)
{
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    switch (launcher) {
    case Launcher::Search:
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
        w().LeftSideSearchBoxAdvEdit->setText(u"water"_s);
        break;
    case Launcher::RightSearch:
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchWordsOfficePage);
        w().LeftSideSearchBoxAdvEdit->setText(u"water"_s);
        w().RightSideSearchBoxAdvEdit->setText(u"sleep"_s);
        break;
    case Launcher::Compare:
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().SearchCompareCorpusOfficePage);
        w().CompareCorpusAdvEdit2->setText(u"water"_s);
        break;
    case Launcher::SaveAllCards: {
        // The card beside the lines, on show.
        if (!w().ViewOptionsItems[0]->isChecked())
            w().ViewOptionsItems[0]->trigger();
        w().MainOfficePager->setActivePage(w().KWICTab);
        QCoreApplication::processEvents();
        w().lastpopupsender = w().DBHTMLabel2;
        w().lastpopupstring = u"run"_s;
        kv::ui::DialogScript script;
        script.expectDialog(u"SaveDialog1"_s, choosefile(folder + u"/run.jpg"_s, 0));
        kv::system::guarded("AdvStickyPopupMenu1ItemClick",
                            [this] { w().AdvStickyPopupMenu1ItemClick(kv::shell::piSaveAllPictures); });
        KV_CALL(kvtest::verifyprompts(script));
        return;
    }
    case Launcher::DIYFileNoTexts:
    case Launcher::DIYFileNoFrequencies:
    case Launcher::DIYFileRestoreRaises:
        KV_CALL(reopendiycorpus(launcher, folder));
        return;
    case Launcher::SaveSheet: {
        w().MainOfficePager->setActivePage(w().KWICTab);
        w().lastpopupsender = w().DBAdvGrid1;
        w().lastpopupstring = u"lines"_s;
        kv::ui::DialogScript script;
        script.expectDialog(u"SaveDialog1"_s, choosefile(folder + u"/lines.xls"_s, 0));
        kv::system::guarded("AdvStickyPopupMenu1ItemClick", [this] { w().AdvStickyPopupMenu1MenuItems12Click(); });
        KV_CALL(kvtest::verifyprompts(script));
        return;
    }
    default:
        break;
    }
    const QList<QPushButton *> buttons = buttonsof(launcher);
    QPushButton *button = launcher == Launcher::RightSearch ? buttons.constLast() : buttons.constFirst();
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    kv::ui::DialogScript script;
    button->click();
    KV_CALL(kvtest::verifyprompts(script));
}

void TestHandlerRecovery::reopendiycorpus(Launcher launcher, const QString &folder)
{
    const QString path = folder + u"/corpus.KvoDIY"_s;
    {
        kv::ui::DialogScript script;
        script.expectDialog(u"SaveDialog4"_s, choosefile(path));
        w().SaveDIYCorpusAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    if (m_damagedfile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray sound = file.readAll();
        const QByteArray damaged = launcher == Launcher::DIYFileNoTexts
                                       ? kvtest::damagedrecord(sound, u"KvoTexts"_s)
                                       : kvtest::damagedrecord(sound, u"KvoLexicon"_s, u"lex_freq"_s);
        QVERIFY(file.resize(0) && file.seek(0) && file.write(damaged) == damaged.size());
    }
    QPushButton *button = diybutton(launcher);
    QVERIFY(button->isEnabled());
    kv::ui::DialogScript script;
    script.expectDialog(u"OpenDialog4"_s, choosefile(path));
    // A failure while the corpus is put back is the guard's to report.
    if (m_damagedfile && launcher != Launcher::DIYFileRestoreRaises)
        script.expectMessage(u"Error in corpus file; load cancelled."_s, kv::ui::Ok);
    button->click();
    KV_CALL(kvtest::verifyprompts(script));
}

void TestHandlerRecovery::failedHandlerLeavesWindowUsable_data()
{
    QTest::addColumn<Launcher>("launcher");
    QTest::addColumn<QString>("handler"); // the guard's report names it first (none: no report)
    QTest::addColumn<QString>("failure"); // and ends with what failed (no report: the message shown)
    QTest::addColumn<QString>("method");  // the server method a sound run calls, if any
    const QString missing = u": Field '%1' not found"_s;
    const QString diy = u"DIYWordListGetKeyWordsAdvGlowButtonClick"_s;
    const QString menu = u"AdvStickyPopupMenu1ItemClick"_s;
    const QString removed = u": the disk was removed"_s;
    QTest::addRow("Key Keywords") << Launcher::KeyKeywords << u"GetKeyKeyWordsAdvGlowButtonClick"_s
                                  << missing.arg(u"idcb_text_categories"_s) << u"getkeywords"_s;
    QTest::addRow("Search") << Launcher::Search << u"LeftSideSearchBoxAdvGlowButton1Click"_s
                            << missing.arg(u"filteredout"_s) << QString();
    QTest::addRow("right-hand Search") << Launcher::RightSearch << u"RightSideSearchBoxAdvGlowButton1Click"_s
                                       << missing.arg(u"filteredout"_s) << QString();
    QTest::addRow("Compare") << Launcher::Compare << u"CompareCorpusAdvGlowButton16Click"_s
                             << missing.arg(u"filteredout"_s) << QString();
    QTest::addRow("DIY keywords per text, Wait page")
        << Launcher::DIYKeywordsPerText << diy << missing.arg(u"idcorpustexts"_s) << u"getkeywordsforadataset"_s;
    QTest::addRow("DIY MWUs in a text, Progress page")
        << Launcher::DIYHighlightMWUs << diy << missing.arg(u"idcorpustexts"_s) << u"getcollocationscoreranges"_s;
    QTest::addRow("DIY corpus swap") << Launcher::DIYSwap << u"SwapDIYCorporaAdvGlowButton43Click"_s
                                     << u": Field 'idcorpustexts' of the sort order not found"_s << QString();
    const QString cancelled = u"Error in corpus file; load cancelled."_s;
    QTest::addRow("DIY corpus file without texts") << Launcher::DIYFileNoTexts << QString() << cancelled << QString();
    QTest::addRow("DIY corpus file without frequencies")
        << Launcher::DIYFileNoFrequencies << QString() << cancelled << QString();
    QTest::addRow("DIY corpus file refused, the corpus put back raises")
        << Launcher::DIYFileRestoreRaises << u"OpenDIYCorpusAdvGlowButtonClick"_s
        << u": Field 'idcorpustexts' of the sort order not found"_s << QString();
    QTest::addRow("Save all pictures") << Launcher::SaveAllCards << menu << removed << QString();
    QTest::addRow("Save lines as a sheet") << Launcher::SaveSheet << menu << removed << QString();
}

void TestHandlerRecovery::failedHandlerLeavesWindowUsable()
{
    QFETCH(Launcher, launcher);
    QFETCH(QString, handler);
    QFETCH(QString, failure);
    QFETCH(QString, method);
    kvtest::TempDir dir;
    KV_CALL(damage(launcher));
    const int line = hub().LeftLinesClientDataSet1.isOpen() ? hub().LeftLinesClientDataSet1.recNo() : 0;
    const QByteArray lexicon = hub().DIYCorpusWordsClientDataSet1.data();
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    {
        kvtest::ExpectedReports reports;
        KV_CALL(launch(launcher, dir.path())); // a failure's message is in the launch's script
        const QStringList said = reports.messages();
        if (handler.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        } else {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.constFirst().startsWith(handler + u": "_s) && said.constFirst().endsWith(failure),
                     qPrintable(said.constFirst()));
        }
    }

    // What a user needs to go on.
    QStringList left = waitleftovers(w()); // listed so that one run shows all of it
    if (thetagkeywordsthread || thetextkeywordsthread)
        left << u"unstarted request thread"_s;
    for (QPushButton *b : buttonsof(launcher))
        if (!b->isEnabled())
            left << b->objectName() + u" disabled"_s;
    if (w().LeftCardOutputProgressBar1 && w().LeftCardOutputProgressBar1->isVisible())
        left << u"card progress bar"_s;
    if (launcher == Launcher::SaveAllCards && hub().LeftLinesClientDataSet1.recNo() != line)
        left << u"another current line"_s;
    if (m_damagedfile && hub().DIYCorpusWordsClientDataSet1.data() != lexicon)
        left << u"another DIY lexicon"_s;
    if (m_damagedfile && w().DIYWordlistSummaryLabelTag != tokens)
        left << u"another DIY token count"_s;
    if (m_damagedfile && datasetrecordcount(hub().DIYWordsCloneClientDataSet1) == 0)
        left << u"an empty DIY word list"_s;
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));

    // The same step with sound tables works.
    KV_CALL(restore(launcher));
    m_f->server().clearCalls();
    const int pages = w().SearchHistoryAdvOfficePager2->pageCount();
    switch (launcher) {
    case Launcher::Search:
    case Launcher::RightSearch:
    case Launcher::Compare:
        KV_CALL(launch(launcher, dir.path()));
        OnlineWindowFixture::waitatrest();
        QVERIFY(datasetrecordcount(hub().LeftLinesClientDataSet1) > 0);
        if (launcher != Launcher::Search)
            QVERIFY(datasetrecordcount(hub().RightLinesClientDataSet1) > 0);
        QCOMPARE(w().MainOfficePager->activePageIndex(), w().defaultresultstab);
        break;
    case Launcher::DIYSwap:
        KV_CALL(launch(launcher, dir.path()));
        QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27Tag > 0);
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        break;
    case Launcher::DIYFileNoTexts:
    case Launcher::DIYFileNoFrequencies:
    case Launcher::DIYFileRestoreRaises:
        KV_CALL(launch(launcher, dir.path()));
        QCOMPARE(hub().DIYCorpusWordsClientDataSet1.data(), lexicon);
        QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
        QCOMPARE(w().DIYTextToolsAdvOfficePager1->activePage(), w().DIYTextToolWordListAdvOfficePage);
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        break;
    case Launcher::SaveAllCards:
        KV_CALL(launch(launcher, dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), hub().LeftLinesClientDataSet1.recordCount());
        break;
    case Launcher::SaveSheet:
        KV_CALL(launch(launcher, dir.path()));
        QVERIFY(QFileInfo::exists(dir.path() + u"/lines.xls"_s));
        break;
    default: {
        // The sample corpus has no key keywords for a category: the request's own answer.
        kv::ui::DialogScript script;
        if (launcher == Launcher::KeyKeywords)
            script.expectMessage(u"Your query returned no results"_s, kv::ui::Ok);
        KV_CALL(launch(launcher, dir.path()));
        KV_TRY_VERIFY(RequestThread::count() == 0 && !w().performinglookup);
        OnlineWindowFixture::waitatrest();
        KV_CALL(kvtest::verifyprompts(script));
        // The MWUs of a text are marked in the text, on no page of their own.
        if (launcher == Launcher::DIYKeywordsPerText)
            QVERIFY(w().SearchHistoryAdvOfficePager2->pageCount() > pages);
        break;
    }
    }
    if (!method.isEmpty()) {
        QStringList called;
        for (const kvtest::ServerCall &c : m_f->server().calls())
            called << c.method;
        QVERIFY2(called.contains(method), qPrintable(called.join(u' ')));
    }
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(w().allowmaintabchanges);
}

KV_WINDOW_TEST_MAIN(TestHandlerRecovery)
#include "tst_handlerrecovery.moc"
