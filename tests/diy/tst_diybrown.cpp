// The Brown corpus through the window's own import buttons: the invariants of the tables it
// gives, "Stop Process" while the word pairs are indexed, and the 500th text added to the other
// 499 against all 500 at once. Skips without the Brown texts (bench/brown_to_text.py writes them
// into <build>/brown-text; KOVAREN_BROWN_TEXT_DIR names another folder).

#include "checks.h"
#include "diybrowntexts.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "tempdir.h"
#include "windowtestmain.h"

#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;

namespace {

// Row 1 is the second entry, since rows count from 0. The choice goes by position, so reordering
// the dialog's list changes the answer without any error here.
auto pickutf8(QDialog *d)
{
    d->findChild<QListWidget *>(QStringLiteral("PickDialog1List"))->setCurrentRow(1);
    return int(QDialog::Accepted);
}

// Builds the answer to the file dialog. The lambda keeps its own copy of the list, so a temporary
// may be passed. The list must not be empty, and its files must share one folder: the directory
// comes from the first file and the others contribute only their bare names.
auto choosefiles(const QStringList &files)
{
    return [files](QDialog *d) {
        // The cast is unchecked, so this handler may only be scripted for a dialog that really is
        // a QFileDialog.
        auto *dialog = static_cast<QFileDialog *>(d);
        dialog->findChild<QComboBox *>(QStringLiteral("OpenTextFileDialog1Encoding"))->setCurrentIndex(1);
        // Several names go into one string, each in quotes, such as "a.txt" "b.txt", so a name
        // containing a space stays in one piece.
        QStringList quoted;
        for (const QString &f : files)
            quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
        dialog->setDirectory(QFileInfo(files.first()).absolutePath());
        dialog->selectFile(quoted.join(u' '));
        return int(QDialog::Accepted);
    };
}

// What one corpus holds, by form: compared between two ways of building it.
struct Content {
    QMap<QString, int> forms;
    // Compared as whole vectors, so the order and number of the fingerprints count as well as
    // their values.
    std::vector<std::size_t> pairs, tokens;
};

} // namespace

// The slots run in the order declared, and that order matters: fromfolder leaves the whole corpus
// loaded and fills m_all, and the two later tests skip while m_all is null. The stop test must
// hand the corpus back unchanged; the last test replaces it with its own.
class TestDiyBrown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromfolder();
    void stopduringpairsrestores_data();
    void stopduringpairsrestores();
    void addedtextmatchesoneimport();

private:
    // Valid only once initTestCase has made the fixture, as is hub().
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    kv::diy::DIYCorpusTables tables() const;
    QList<QByteArray> packets() const;
    void importfolder(const QString &folder);

    std::unique_ptr<MainWindowFixture> m_fixture;
    QStringList m_files; // the Brown texts in name order
    std::unique_ptr<Content> m_all;
};

kv::diy::DIYCorpusTables TestDiyBrown::tables() const
{
    TForm2 &h = hub();
    // All seven are DataSet pointers, so two entries swapped here would still compile and the
    // checks would read the wrong table.
    return {&h.DIYCorpusTextsClientDataSet1,         &h.DIYCorpusSentencesClientDataSet1,
            &h.DIYCorpusWordsClientDataSet1,         &h.DIYCorpusWordInstancesClientDataSet1,
            &h.DIYCorpusPairsClientDataSet1,         &h.DIYCorpusPairInstancesClientDataSet1,
            &h.DIYCorpusSubTotalCountsClientDataSet1};
}

// Snapshots follow the order of tables().all(), so an index into this list also finds the table's
// name there.
QList<QByteArray> TestDiyBrown::packets() const
{
    QList<QByteArray> out;
    for (DataSet *t : tables().all())
        out << t->data();
    return out;
}

void TestDiyBrown::initTestCase()
{
    const QDir folder(brownFolder());
    // Sorting by name fixes which text is last, and that is the one addedtextmatchesoneimport adds
    // separately.
    for (const QString &f : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        m_files << folder.filePath(f);
    // The count must be exact because later checks use 500 and 499 as literals. Skipping here also
    // comes before the window is built.
    if (m_files.size() != 500)
        QSKIP(qPrintable(QStringLiteral("The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                                        "KOVAREN_BROWN_TEXT_DIR)")
                             .arg(folder.absolutePath())));
    m_fixture = std::make_unique<MainWindowFixture>();
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w().DIYCategoryEdit1->setText(QStringLiteral("DIY"));
}

void TestDiyBrown::cleanupTestCase()
{
    // Resetting an empty pointer does nothing, so this also works when initTestCase skipped before
    // making the window.
    m_fixture.reset();
}

// The answers are scripted before the click because the dialogs open while click() is still
// running. A failed check returns from this helper only, so callers must test currentTestFailed()
// before they go on.
void TestDiyBrown::importfolder(const QString &folder)
{
    DialogScript script;
    script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(folder))
        .expectDialog(QStringLiteral("PickDialog1"), pickutf8);
    QElapsedTimer clock;
    clock.start();
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    qInfo("%s imported in %lld ms", qPrintable(folder), clock.elapsed());
    KV_CALL(kvtest::verifyprompts(script));
}

void TestDiyBrown::fromfolder()
{
    importfolder(brownFolder());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 500);
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    QVERIFY2(tokens > 1000000, qPrintable(QString::number(tokens)));
    // The English locale groups digits whatever the machine's own setting, so 1234567 is expected
    // as 1,234,567.
    const QString expected =
        QStringLiteral("DIY Wordlist has %1 words and %2 types")
            .arg(QLocale(QLocale::English).toString(tokens),
                 QLocale(QLocale::English).toString(hub().DIYCorpusWordsClientDataSet1.recordCount()));
    QCOMPARE(w().DIYWordlistSummaryLabel->text(), expected);

    checkInvariants(tables(), tokens);
    // Holds for a corpus built in one run. It is not repeated after a text is added, since new
    // forms then get ids above the old ones wherever they sort.
    checkLexIdsFollowForms(hub().DIYCorpusWordsClientDataSet1);
    const std::vector<qint32> subtotal = ints(hub().DIYCorpusSubTotalCountsClientDataSet1, "subtotal");
    // The qint64 start value makes the whole sum run in 64 bits.
    QCOMPARE(std::accumulate(subtotal.begin(), subtotal.end(), qint64(0)), qint64(tokens));

    // The word list: numbered 1..n down the list, frequencies never rising.
    DataSet &list = hub().DIYWordsCloneClientDataSet1;
    const int number = list.fieldByName(QStringLiteral("rownumber")).index();
    const int freq = list.fieldByName(QStringLiteral("lex_freq")).index();
    // Without this an empty list would pass the loop below with nothing checked.
    QVERIFY(list.recordCount() > 10000);
    for (int r = 0; r < list.recordCount(); ++r) {
        QCOMPARE(list.valueAt(r, number).toInt(), r + 1);
        // Ties are allowed: frequencies 7, 7, 5 pass, while 7, 8 fails.
        if (r > 0)
            QVERIFY(list.valueAt(r, freq).toInt() <= list.valueAt(r - 1, freq).toInt());
    }

    // Filled last, so a QCOMPARE or QVERIFY that fails in this function returns first and the
    // tests that depend on it skip.
    m_all = std::make_unique<Content>();
    m_all->forms = formFrequencies(hub().DIYCorpusWordsClientDataSet1);
    m_all->pairs = pairFingerprints(hub().DIYCorpusPairsClientDataSet1);
    m_all->tokens = tokenFingerprints(tables());
}

void TestDiyBrown::stopduringpairsrestores_data()
{
    // Holds the object name by which the test finds the button to press.
    QTest::addColumn<QString>("buttonName");
    QTest::addRow("texts added") << "DIYAddFilestoWordlistAdvGlowButton";
    QTest::addRow("a new corpus") << "DIYCreateWordlistfromFileAdvGlowButton";
}

// Pressed once the label reads "Indexing word pairs...": the seven tables come back byte for byte.
void TestDiyBrown::stopduringpairsrestores()
{
    QFETCH(QString, buttonName);
    if (!m_all)
        QSKIP("needs the Brown corpus of fromfolder");
    const QList<QByteArray> before = packets();
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    const QString caption = w().DIYWordlistSummaryLabel->text();
    const QString name = w().DIYCorpusDisplayname;

    QString stoppedDuring;
    QProgressBar *bar = w().ProgressTabAdvSmoothProgressBar2;
    // Runs inside the import's click(), each time the bar moves. A disabled button ignores
    // click(), so without the isEnabled() test a stop could be recorded that was never pressed.
    const QMetaObject::Connection watch = connect(bar, &QProgressBar::valueChanged, this, [&] {
        if (w().CancelWordlistButton->isEnabled() &&
            w().ProgressTabLabel->text() == QLatin1String("Indexing word pairs...")) {
            stoppedDuring = w().ProgressTabLabel->text();
            w().CancelWordlistButton->click();
        }
    });
    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles(m_files.mid(0, 3)))
        .expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w().findChild<QPushButton *>(buttonName)->click();
    // The lambda refers to a local variable, so it is disconnected before any check that could
    // return early.
    disconnect(watch);
    KV_CALL(kvtest::verifyprompts(script));
    // Still empty if the bar never moved under that caption, so a run that was not stopped among
    // the pairs fails here.
    QCOMPARE(stoppedDuring, QStringLiteral("Indexing word pairs..."));

    const QList<QByteArray> after = packets();
    for (qsizetype t = 0; t < before.size(); ++t)
        QVERIFY2(after[t] == before[t], qPrintable(tables().all()[std::size_t(t)]->name()));
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().DIYWordlistSummaryLabel->text(), caption);
    QCOMPARE(w().DIYCorpusDisplayname, name);
    QVERIFY(!w().CancelWordlistButton->isEnabled());
    QVERIFY(w().allowmaintabchanges);
    // The word list must show the restored lexicon's rows, not those of the abandoned run.
    QVERIFY(hub().DIYWordsCloneClientDataSet1.sharesRowsWith(hub().DIYCorpusWordsClientDataSet1));
}

// The 500th text added to a corpus of the other 499 gives what importing all 500 gives, by
// form; forms and pairs first met in it take ids above the 499's.
void TestDiyBrown::addedtextmatchesoneimport()
{
    if (!m_all)
        QSKIP("needs the Brown corpus of fromfolder");
    const kvtest::TempDir first499;
    // Links keep the original file names without copying the texts.
    for (const QString &f : m_files.mid(0, 499))
        QVERIFY(QFile::link(f, first499.filePath(QFileInfo(f).fileName())));
    importfolder(first499.path());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 499);
    // The largest ids before the addition are the thresholds below: if the largest is 1000, id
    // 1001 must be new.
    const int maxLexId = maxOf(hub().DIYCorpusWordsClientDataSet1, "lex_id");
    const int maxPairId = maxOf(hub().DIYCorpusPairsClientDataSet1, "pair_id");

    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({m_files.last()}));
    w().DIYAddFilestoWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));

    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    checkInvariants(tables(), tokens);
    // Compared by form because ids differ between the two ways of building: one import numbers all
    // forms in order, while an addition appends the new ones.
    QCOMPARE(formFrequencies(hub().DIYCorpusWordsClientDataSet1), m_all->forms);
    QVERIFY(pairFingerprints(hub().DIYCorpusPairsClientDataSet1) == m_all->pairs);
    QVERIFY(tokenFingerprints(tables()) == m_all->tokens);

    // Both columns come from the same table, so index i means the same row in each.
    const std::vector<qint32> lex = ints(hub().DIYCorpusWordInstancesClientDataSet1, "lex_id"),
                              text = ints(hub().DIYCorpusWordInstancesClientDataSet1, "textid");
    int newForms = 0;
    for (std::size_t i = 0; i < lex.size(); ++i) {
        if (lex[i] > maxLexId) {
            QCOMPARE(text[i], 500);
            ++newForms;
        }
    }
    // Shows that the loop met at least one new form and so checked something.
    QVERIFY(newForms > 0);
    QVERIFY(maxOf(hub().DIYCorpusPairsClientDataSet1, "pair_id") > maxPairId);
    const std::vector<qint32> pair = ints(hub().DIYCorpusPairInstancesClientDataSet1, "pair_id"),
                              pairText = ints(hub().DIYCorpusPairInstancesClientDataSet1, "textid");
    for (std::size_t i = 0; i < pair.size(); ++i)
        if (pair[i] > maxPairId)
            QCOMPARE(pairText[i], 500);
    // Token ids stay unique across the two runs.
    std::vector<qint32> wordids = ints(hub().DIYCorpusWordInstancesClientDataSet1, "wordid");
    // Sorting brings equal ids together: 3, 5, 5 would be caught at the second 5.
    std::sort(wordids.begin(), wordids.end());
    QVERIFY(std::adjacent_find(wordids.begin(), wordids.end()) == wordids.end());
}

KV_WINDOW_TEST_MAIN(TestDiyBrown)
#include "tst_diybrown.moc"
