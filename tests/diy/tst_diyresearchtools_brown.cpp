// The DIY research tools on Brown, offline: the press texts (ca) as the DIY corpus against the
// learned texts (cj) as the DIY compare corpus, both imported through the window's folder import
// and the compare corpus opened from its saved file. Keywords, key keywords and the key
// associates of "jury" equal a computation made here from the corpus's own rows. Skips without
// the Brown texts (bench/brown_to_text.py writes them into <build>/brown-text;
// KOVAREN_BROWN_TEXT_DIR names another folder).

#include "checks.h"
#include "diybrowntexts.h"
#include "diykeynesscheck.h"
#include "mainwindowfixture.h"
#include "tempdir.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {} // namespace

// The slots share one window. initTestCase loads both corpora once and the three tools then run on
// them in turn, so no test may change the corpora. run() presses a button and reports the caption,
// the table stays behind in KeyWordClientDataSet, and each test compares it with figures worked
// out by the diychecks helpers.
class TestDiyResearchToolsBrown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keywords();
    void keykeywords();
    void keyassociates();

private:
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // The genre's texts (ca, cj, ...) imported as a new DIY corpus.
    void importgenre(const QString &prefix);
    // Presses the button; the table made and its caption.
    void run(QPushButton *button, QString &caption);
    // Maps the text of one column of the result table to the number in another, for comparing a
    // whole table at once.
    std::map<QString, int> rows(const char *key, const char *value);

    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<kvtest::TempDir> m_dir;
    QString m_brown;
};

void TestDiyResearchToolsBrown::initTestCase()
{
    m_brown = brownFolder();
    // The exact count is checked before the window is built, so a missing or partial folder skips
    // the test instead of giving wrong figures.
    if (QDir(m_brown).entryList({u"*.txt"_s}, QDir::Files).size() != 500)
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         "KOVAREN_BROWN_TEXT_DIR)"_s.arg(m_brown)));
    m_dir = std::make_unique<kvtest::TempDir>();
    m_fixture = std::make_unique<MainWindowFixture>();
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    KV_CALL(importgenre(u"cj"_s));
    // The learned texts are imported first and saved, because the next import replaces them as the
    // DIY corpus. The saved file is what brings them back on the compare side.
    const QString file = m_dir->path() + u"/learned.KvoDIY"_s;
    {
        DialogScript script;
        script.expectDialog(u"SaveDialog4"_s, choosefile(file));
        w().SaveDIYCorpusAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    KV_CALL(importgenre(u"ca"_s));
    {
        DialogScript script;
        script.expectDialog(u"OpenDialog4"_s, choosefile(file)).expectMessage(u"learned corpus loaded."_s, kv::ui::Ok);
        w().DIYOpenCompareCorpusAdvGlowButton27->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    // 44 and 80 show that each genre landed on its own side. The 44 is also the divisor of the
    // proportions in keyassociates().
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 44);
    QCOMPARE(hub().DIYCompareCorpusTextsClientDataSet.recordCount(), 80);
    QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27Tag > 0);
    QCOMPARE(w().DIYCompareCorpusDisplayname, u"learned"_s);
}

void TestDiyResearchToolsBrown::cleanupTestCase()
{
    // Members are destroyed in reverse order, which would remove the temporary folder before the
    // window. Resetting the fixture here makes the window go first. After a skip the pointer is
    // null and the reset does nothing.
    m_fixture.reset();
}

void TestDiyResearchToolsBrown::importgenre(const QString &prefix)
{
    const QString folder = m_dir->path() + u'/' + prefix;
    QVERIFY(QDir().mkpath(folder));
    // Links avoid copying the texts. QFile::link() does not replace an existing file, so a prefix
    // can be imported once per temporary folder.
    for (const QString &name : QDir(m_brown).entryList({prefix + u"*.txt"_s}, QDir::Files))
        QVERIFY(QFile::link(m_brown + u'/' + name, folder + u'/' + name));
    DialogScript script;
    // Two dialogs come in this order: the folder, then a list in which the second row is picked
    // and accepted.
    script.expectDialog(u"FolderDialog1"_s, choosefolder(folder)).expectDialog(u"PickDialog1"_s, [](QDialog *d) {
        d->findChild<QListWidget *>(u"PickDialog1List"_s)->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
}

void TestDiyResearchToolsBrown::run(QPushButton *button, QString &caption)
{
    // The script expects nothing, so any question or message the tool raises fails
    // verifyprompts().
    DialogScript script;
    kv::ui::Pager *pager = w().SearchHistoryAdvOfficePager2;
    // Closing the other result tabs leaves one page. That is why the new table must bring the
    // count to 2 and sit at index 1.
    w().CloseotherresultstabsAdvGlowButton27Click();
    QElapsedTimer clock;
    clock.start();
    button->click();
    qInfo("%s: %lld ms", qPrintable(button->text()), clock.elapsed());
    KV_CALL(kvtest::verifyprompts(script));
    // Nothing waits here: the tool has to be finished by the time click() returns.
    QVERIFY(!w().performinglookup);
    QCOMPARE(pager->pageCount(), 2);
    caption = pager->tabBar()->tabToolTip(1);
    QVERIFY(hub().KeyWordClientDataSet.isOpen());
}

std::map<QString, int> TestDiyResearchToolsBrown::rows(const char *key, const char *value)
{
    DataSet &t = hub().KeyWordClientDataSet;
    const int k = t.fieldByName(QString::fromLatin1(key)).index(),
              v = t.fieldByName(QString::fromLatin1(value)).index();
    std::map<QString, int> out;
    // A repeated key would keep its last value, so the map has one entry per distinct word.
    for (int r = 0; r < t.recordCount(); ++r)
        out[t.valueAt(r, k).toString()] = t.valueAt(r, v).toInt();
    return out;
}

void TestDiyResearchToolsBrown::keywords()
{
    QString caption;
    KV_CALL(run(w().DIYWordListGetKeyWordsAdvGlowButton, caption));
    QCOMPARE(caption, u"Keywords for "_s + w().DIYCorpusDisplayname + u" compared against learned"_s);
    const std::map<QString, KeyRow> expected =
        expectedKeywords(hub().DIYCorpusWordsClientDataSet1, w().DIYWordlistSummaryLabelTag,
                         hub().DIYCompareCorpusWordsClientDataSet, w().DIYOpenCompareCorpusAdvGlowButton27Tag);
    // Without a lower bound, an empty expectation would match an empty table. "jury" is a word the
    // press texts must yield.
    QVERIFY(expected.size() > 100);
    QVERIFY(expected.count(u"jury"_s));
    DataSet &t = hub().KeyWordClientDataSet;
    // Equal sizes plus a match for each row below mean that the table has no extra word.
    // Frequencies must be exact, while the log-likelihood may differ by rounding below 1e-6.
    QCOMPARE(t.recordCount(), int(expected.size()));
    for (int r = 0; r < t.recordCount(); ++r) {
        const QString word = t.valueAt(r, 0).toString();
        const auto found = expected.find(word);
        QVERIFY2(found != expected.end(), qPrintable(word));
        QCOMPARE(t.valueAt(r, 1).toLongLong(), found->second.studyFreq);
        QCOMPARE(t.valueAt(r, 3).toLongLong(), found->second.refFreq);
        QVERIFY2(qAbs(t.valueAt(r, 5).toDouble() - found->second.ll) < 1e-6, qPrintable(word));
    }
}

void TestDiyResearchToolsBrown::keykeywords()
{
    QString caption;
    KV_CALL(run(w().DIYWordListGetKeyKeyWordsAdvGlowButton, caption));
    QCOMPARE(caption, u"Key Keywords for "_s + w().DIYCorpusDisplayname + u" compared against learned"_s);
    const std::map<QString, int> expected =
        expectedKeyKeywords(hub().DIYCorpusWordsClientDataSet1, hub().DIYCorpusWordInstancesClientDataSet1,
                            hub().DIYCorpusSubTotalCountsClientDataSet1, hub().DIYCompareCorpusWordsClientDataSet,
                            w().DIYOpenCompareCorpusAdvGlowButton27Tag);
    QVERIFY(expected.size() > 50);
    QCOMPARE(rows("Keyword", "Text_Count"), expected);
}

void TestDiyResearchToolsBrown::keyassociates()
{
    DataSet &list = hub().DIYWordsCloneClientDataSet1;
    // The tool takes its word from the current row of this list, so the row is set before the
    // button is pressed.
    QVERIFY(list.locate(u"lex_form"_s, {u"jury"_s}));
    QString caption;
    KV_CALL(run(w().DIYKeyAssociatesAdvGlowButton, caption));
    QCOMPARE(caption, u"Key Associates for jury in "_s + w().DIYCorpusDisplayname + u" compared against learned"_s);
    const std::map<QString, int> expected =
        expectedKeyKeywords(hub().DIYCorpusWordsClientDataSet1, hub().DIYCorpusWordInstancesClientDataSet1,
                            hub().DIYCorpusSubTotalCountsClientDataSet1, hub().DIYCompareCorpusWordsClientDataSet,
                            w().DIYOpenCompareCorpusAdvGlowButton27Tag, u"jury"_s);
    QVERIFY(expected.size() > 5);
    // The word is its own associate, since it is key in each of the texts that are counted for it.
    QVERIFY(expected.count(u"jury"_s));
    QCOMPARE(rows("Keyword", "Text_Count"), expected);
    // Proportions of the press texts.
    DataSet &t = hub().KeyWordClientDataSet;
    // A word key in 11 of the 44 texts must show 11 / 44.0 * 100 = 25.
    for (int r = 0; r < t.recordCount(); ++r)
        QCOMPARE(t.valueAt(r, 2).toDouble(), t.valueAt(r, 1).toDouble() / 44.0 * 100.0);
}

KV_WINDOW_TEST_MAIN(TestDiyResearchToolsBrown)
#include "tst_diyresearchtools_brown.moc"
