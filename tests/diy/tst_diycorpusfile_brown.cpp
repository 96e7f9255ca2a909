// DIY corpus files and statistics on the Brown corpus, through the real window: Brown in its 15
// genre folders imported with "Use folder names" (the category slots), its statistics against
// a count over its tables (the MTTR brute-forced window by window), saved and opened again at
// start-up as the program's argument, and its two halves saved and merged against the whole.
// Skips without the Brown texts (bench/brown_to_text.py writes them into <build>/brown-text;
// KOVAREN_BROWN_TEXT_DIR names another folder).

#include "checks.h"
#include "diybrowntexts.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "tempdir.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <numeric>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// The MTTR of one text counted window by window.
std::optional<double> bruteforcemttr(const std::vector<qint32> &ids, std::vector<qint64> &stamp, qint64 &clock)
{
    // 399 ids give no window and so no value, 400 give one window and 401 give two. The check also
    // keeps the division at the end from dividing by zero.
    if (ids.size() < 400)
        return std::nullopt;
    double sum = 0;
    qint64 windows = 0;
    for (std::size_t start = 0; start + 400 <= ids.size(); ++start, ++windows) {
        // A new clock value marks all stamps of the window before as old, so the array is not
        // cleared between windows. The caller passes the same stamp and clock for text after text.
        // Setting the clock back without clearing the stamps would make forms of an earlier text
        // look already counted. The stamps start at 0 and the first window uses 1, so nothing
        // counts as seen at the outset.
        ++clock;
        int distinct = 0;
        for (std::size_t i = start; i < start + 400; ++i)
            if (stamp[std::size_t(ids[i])] != clock) {
                // The id itself is the index, so stamp has to be longer than the largest id in
                // ids. Of the ids 5, 9, 5 in one window, the second 5 finds the current clock and
                // is skipped, which leaves 2 distinct.
                stamp[std::size_t(ids[i])] = clock;
                ++distinct;
            }
        sum += double(distinct) / 400.0;
    }
    return sum / double(windows);
}

// What the import of all 500 texts gave. initTestCase fills it once and mergehalves compares
// against it, long after the tables it was taken from have been replaced.
struct Reference {
    std::vector<std::size_t> pairs, tokens;
    QMap<QString, int> forms;
    int texts = 0, sentences = 0;
    qint32 tokencount = 0;
};

} // namespace

// The slots share one window and one corpus, and Qt Test runs them in the order declared here.
// categoryslots, statistics and saveandreopen need the whole corpus that initTestCase imported.
// mergehalves replaces it with the two halves, so it has to stay last.
class TestDiyCorpusFileBrown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void categoryslots();
    void statistics();
    void saveandreopen();
    void mergehalves();

private:
    // Both accessors go through m_fixture on each call, so they follow the new window after
    // saveandreopen restarts it. A reference, or a result of tables(), kept from before the
    // restart would dangle.
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    kv::diy::DIYCorpusTables tables() const;
    void importfolder(const QString &folder);
    void save(const QString &path);
    QString genrefolder(const QString &name, int from, int to);

    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<kvtest::TempDir> m_dir;
    QStringList m_files;
    Reference m_whole;
};

kv::diy::DIYCorpusTables TestDiyCorpusFileBrown::tables() const
{
    // The order is that of the struct's members: texts, sentences, words, word instances, pairs,
    // pair instances, counts. They are filled by position and all point to data sets, so two
    // swapped lines would still compile.
    return {&hub().DIYCorpusTextsClientDataSet1,         &hub().DIYCorpusSentencesClientDataSet1,
            &hub().DIYCorpusWordsClientDataSet1,         &hub().DIYCorpusWordInstancesClientDataSet1,
            &hub().DIYCorpusPairsClientDataSet1,         &hub().DIYCorpusPairInstancesClientDataSet1,
            &hub().DIYCorpusSubTotalCountsClientDataSet1};
}

// Texts from..to (of the 500 in order) under name/<genre letter>/.
QString TestDiyCorpusFileBrown::genrefolder(const QString &name, int from, int to)
{
    // The range takes from and leaves out to, so 0, 250 and 250, 500 split the 500 texts without
    // an overlap. An empty result means that a copy failed, and the callers check for it.
    const QString root = m_dir->filePath(name);
    for (int i = from; i < to; ++i) {
        const QString file = m_files[i];
        // The second character of the name is the genre letter: ca01.txt goes into the subfolder
        // a.
        const QString genre = file.mid(1, 1);
        QDir().mkpath(root + u'/' + genre);
        // QFile::copy does not overwrite, so a second call with the same name and an overlapping
        // range would fail here. The callers use a different name for each folder.
        if (!QFile::copy(QDir(brownFolder()).filePath(file), root + u'/' + genre + u'/' + file))
            return {};
    }
    return root;
}

void TestDiyCorpusFileBrown::importfolder(const QString &folder)
{
    // Set before the click, because the genre subfolders have to become the categories that
    // categoryslots and the third column of the statistics are checked against.
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(true);
    DialogScript script;
    // The answers are set up before the click, since the dialogs open while the click is being
    // handled. The folder is asked for first and the pick list second.
    script.expectDialog(u"FolderDialog1"_s, choosefolder(folder)).expectDialog(u"PickDialog1"_s, [](QDialog *d) {
        d->findChild<QListWidget *>(u"PickDialog1List"_s)->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    QElapsedTimer clock;
    clock.start();
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    // The times here and in the other slots are only printed. No check depends on them, so a slow
    // machine does not fail the test.
    qInfo("%s imported in %lld ms", qPrintable(QFileInfo(folder).fileName()), clock.elapsed());
    KV_CALL(kvtest::verifyprompts(script));
}

void TestDiyCorpusFileBrown::save(const QString &path)
{
    // As in importfolder, the file name is scripted before the click that opens the dialog.
    DialogScript script;
    script.expectDialog(u"SaveDialog4"_s, choosefile(path));
    w().SaveDIYCorpusAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
}

void TestDiyCorpusFileBrown::initTestCase()
{
    // Sorted by name, so an index into m_files always means the same text: 0 is ca01.txt and 249
    // is cg61.txt. The halves in mergehalves and the row numbers in statistics depend on this
    // order.
    m_files = QDir(brownFolder()).entryList({u"c*.txt"_s}, QDir::Files, QDir::Name);
    // Skipping in initTestCase skips the test slots too, so none of them runs without a window or
    // a corpus.
    if (m_files.size() != 500)
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         "KOVAREN_BROWN_TEXT_DIR)"_s.arg(brownFolder())));
    m_dir = std::make_unique<kvtest::TempDir>();
    const QString whole = genrefolder(u"brown"_s, 0, 500);
    QVERIFY(!whole.isEmpty());
    m_fixture = std::make_unique<MainWindowFixture>();
    w().resize(1280, 800);
    KV_CALL(importfolder(whole));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 500);
    // Copied out now, because the imports in mergehalves overwrite these tables.
    m_whole.pairs = pairFingerprints(hub().DIYCorpusPairsClientDataSet1);
    m_whole.tokens = tokenFingerprints(tables());
    m_whole.forms = formFrequencies(hub().DIYCorpusWordsClientDataSet1);
    m_whole.texts = hub().DIYCorpusTextsClientDataSet1.recordCount();
    m_whole.sentences = hub().DIYCorpusSentencesClientDataSet1.recordCount();
    m_whole.tokencount = w().DIYWordlistSummaryLabelTag;
}

void TestDiyCorpusFileBrown::cleanupTestCase()
{
    // The window goes before the folder holding the files it worked with. Left to the destructor
    // the order would be the reverse, as m_dir is declared after m_fixture. After a skip both are
    // still null and the resets do nothing.
    m_fixture.reset();
    m_dir.reset();
}

// Fifteen genres: the first eleven keep their slots, slot 12 is "Other" with the rest.
void TestDiyCorpusFileBrown::categoryslots()
{
    // Row i of the texts and row i of the counts are taken as the same text, so both tables have
    // to be in text order.
    const QStringList categories = strings(hub().DIYCorpusTextsClientDataSet1, "textcategory");
    const std::vector<qint32> subtotal = ints(hub().DIYCorpusSubTotalCountsClientDataSet1, "subtotal");
    QStringList order;
    QMap<QString, qint64> tokens;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        // The genres are listed in the order they first appear in the texts, which is the order
        // the window's slots are compared in.
        if (!order.contains(categories[i]))
            order << categories[i];
        tokens[categories[i]] += subtotal[std::size_t(i)];
    }
    QCOMPARE(order.size(), 15);
    for (int k = 0; k < 11; ++k) {
        QCOMPARE(w().DIYCategoryNameList[std::size_t(k)], order[k]);
        QCOMPARE(qint64(w().DIYCategoryProportions[std::size_t(k)]), tokens[order[k]]);
    }
    // Indexes 11 to 14 are the four genres left over from 15 after eleven slots. Their tokens
    // together have to be the share of the slot at index 11.
    qint64 other = 0;
    for (int k = 11; k < 15; ++k)
        other += tokens[order[k]];
    QCOMPARE(w().DIYCategoryNameList[11], u"Other"_s);
    QCOMPARE(qint64(w().DIYCategoryProportions[11]), other);
}

// Every cell of ca01 and of the total row against the tables; 31 columns and type 15 without
// the MTTR, 33 and type 30 with it.
void TestDiyCorpusFileBrown::statistics()
{
    DataSet &counts = hub().DIYCorpusSubTotalCountsClientDataSet1;
    std::vector<std::vector<qint32>> c;
    const QStringList names = counts.fieldNames();
    for (const QString &n : names)
        c.push_back(ints(counts, n.toLatin1().constData()));
    // Gives a copy of one column of the counts, in row order. The name has to be a field of the
    // table, as an unknown one has no entry in c.
    auto col = [&](const char *n) { return c[std::size_t(names.indexOf(QString::fromLatin1(n)))]; };

    // Each text's forms in order, and the MTTR of every text brute-forced.
    const std::vector<qint32> lex = ints(hub().DIYCorpusWordInstancesClientDataSet1, "lex_id"),
                              text = ints(hub().DIYCorpusWordInstancesClientDataSet1, "textid"),
                              sent = ints(hub().DIYCorpusWordInstancesClientDataSet1, "sentenceid"),
                              word = ints(hub().DIYCorpusWordInstancesClientDataSet1, "word_number");
    // Sorts row numbers instead of the four columns, so lex, text, sent and word stay parallel.
    // The windows need the tokens in reading order, by text, sentence and word, whatever order the
    // table's rows come in. In form order, for example, equal forms would stand together and the
    // windows would hold far fewer distinct ones.
    std::vector<std::size_t> order(lex.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(text[a], sent[a], word[a]) < std::tie(text[b], sent[b], word[b]);
    });
    QMap<qint32, std::vector<qint32>> forms;
    for (std::size_t i : order)
        forms[text[i]].push_back(lex[i]);
    // One entry more than the largest lex_id, so that this id is a valid index: a largest id of 9
    // needs 10 entries.
    std::vector<qint64> stamp(std::size_t(*std::max_element(lex.begin(), lex.end())) + 1, 0);
    qint64 clock = 0;
    double mttrsum = 0;
    int mttrtexts = 0;
    std::optional<double> ca01;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        const std::optional<double> m = bruteforcemttr(it.value(), stamp, clock);
        // ca01 is the first text imported and has the text id 1. Its own value is kept for the
        // check of row 0.
        if (it.key() == 1)
            ca01 = m;
        // Texts under 400 tokens have no value and are left out of both the sum and the count. The
        // total is thus the plain mean over the texts that have one: 0.4 and 0.6 give 0.5, however
        // long the two texts are.
        if (m) {
            mttrsum += *m;
            ++mttrtexts;
        }
    }

    for (bool mttr : {false, true}) {
        DialogScript script;
        // The button's click closes the dialog with a result, and the script hands that same
        // result back instead of choosing one.
        script.expectDialog(u"Form11"_s, [mttr](QDialog *d) {
            d->findChild<QCheckBox *>(u"AdvOfficeCheckBox1"_s)->setChecked(mttr);
            d->findChild<QPushButton *>(u"AdvGlowButton2"_s)->click();
            return static_cast<QDialog *>(d)->result();
        });
        QElapsedTimer timer;
        timer.start();
        w().DIYCorpusFilesShowListAdvGlowButton26->click();
        qInfo("statistics %s the MTTR in %lld ms", mttr ? "with" : "without", timer.elapsed());
        KV_CALL(kvtest::verifyprompts(script));
        // Searched for under the active page only, so that a grid of the same name on another page
        // is not taken for the list just made.
        auto *grid = w().SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>(
            u"ResultsTableAdvStringGrid"_s);
        QVERIFY(grid);
        // The MTTR and its number of texts take columns 8 and 9 and push the later ones two to the
        // right. The sentences are in column 8 without it and in column 10 with it.
        const int s = mttr ? 2 : 0;
        QCOMPARE(grid->columnCount(), 31 + s);
        QCOMPARE(grid->property("Tag").toInt(), mttr ? 30 : 15);
        QCOMPARE(grid->rowCount(), 501);
        // 500 texts fill the rows 0 to 499, so the total is row 500, the last of 501.
        const int t = 500;
        QCOMPARE(grid->rowMarker(t), 1);
        QCOMPARE(grid->cellText(1, 0), u"ca01"_s);
        QCOMPARE(grid->rowMarker(0), 0);
        QCOMPARE(grid->cellText(1, t), u"Total"_s);

        // ca01 (row 0), its counts row the first.
        auto num = [&](int column, int row) { return grid->cellValue(column, row); };
        const qint64 sub = col("subtotal")[0], types = col("typecount")[0], sentences = col("sentencecount")[0],
                     paragraphs = col("paragraphcount")[0], words = col("subtotalwords")[0];
        QCOMPARE(num(0, 0).toLongLong(), 1);
        QCOMPARE(num(2, 0).toString(), u"a"_s);
        QCOMPARE(num(3, 0).toLongLong(), sub);
        QCOMPARE(num(4, 0).toLongLong(), types);
        QCOMPARE(num(5, 0).toDouble(), double(types) / double(sub));
        QCOMPARE(num(6, 0).toLongLong(), 400);
        // The total is divided by the tokens in complete blocks, not by the tokens of the text. A
        // total of 440 from 2 blocks gives 440 / 800 = 0.55.
        QCOMPARE(num(7, 0).toDouble(), double(col("STTRTotal")[0]) / (400.0 * col("STTRblocks")[0]));
        if (mttr) {
            QVERIFY(ca01);
            // Both values come from long sums of fractions, so they are compared with a relative
            // tolerance and not bit by bit.
            QVERIFY(qFuzzyCompare(num(8, 0).toDouble(), *ca01));
            QCOMPARE(num(9, 0).toLongLong(), 1);
        }
        QCOMPARE(num(s + 8, 0).toLongLong(), sentences);
        QCOMPARE(num(s + 9, 0).toDouble(), double(sub) / double(sentences));
        QCOMPARE(num(s + 10, 0).toLongLong(), paragraphs);
        QCOMPARE(num(s + 11, 0).toDouble(), double(sub) / double(paragraphs));
        QCOMPARE(num(s + 12, 0).toLongLong(), col("numbersindigits")[0]);
        QCOMPARE(num(s + 13, 0).toLongLong(), col("otherpunctuation")[0]);
        QCOMPARE(num(s + 14, 0).toLongLong(), words);
        // k = 1 to 14 covers columns s + 15 to s + 28. The words of 15 or more letters follow in s
        // + 29, and the mean word length in s + 30 is the last column.
        for (int k = 1; k <= 14; ++k)
            QCOMPARE(num(s + 14 + k, 0).toLongLong(), col(qPrintable(u"letterwordcount%1"_s.arg(k)))[0]);
        QCOMPARE(num(s + 29, 0).toLongLong(), col("letterwordcount15ormore")[0]);
        // Divided by the words and not by the tokens in sub, which the sentence and paragraph
        // means above use.
        QCOMPARE(num(s + 30, 0).toDouble(), double(col("totalwordlengths")[0]) / double(words));

        // The total row.
        auto sum = [&](const char *n) {
            // The copy is named so that begin and end belong to the same vector, as two calls of
            // col would give two. The start value qint64(0) makes the addition run in 64 bits,
            // where a plain 0 would add up in int.
            const auto v = col(n);
            return std::accumulate(v.begin(), v.end(), qint64(0));
        };
        // The total's types are the rows of the word list, not the sum of the texts' type counts.
        // A form found in 300 texts counts once here but 300 times in that sum.
        const qint64 lexicon = hub().DIYCorpusWordsClientDataSet1.recordCount();
        QCOMPARE(num(3, t).toLongLong(), sum("subtotal"));
        QCOMPARE(num(4, t).toLongLong(), lexicon);
        QCOMPARE(num(5, t).toDouble(), double(lexicon) / double(sum("subtotal")));
        QCOMPARE(num(6, t).toLongLong(), 400);
        // The STTR of the total pools the blocks of the texts, so a long text weighs more. The
        // MTTR below is a mean of the texts' values, in which they weigh the same.
        QCOMPARE(num(7, t).toDouble(), double(sum("STTRTotal")) / (400.0 * double(sum("STTRblocks"))));
        if (mttr) {
            QVERIFY(qFuzzyCompare(num(8, t).toDouble(), mttrsum / mttrtexts));
            // In a text's row this column is 1 if it has an MTTR. In the total it is the number of
            // texts that went into the mean.
            QCOMPARE(num(9, t).toLongLong(), mttrtexts);
        }
        // The total is shown only if there are more sentences than texts, so 500 texts need at
        // least 501. With one sentence in each text the cell would be empty.
        QCOMPARE(num(s + 8, t).isValid(), sum("sentencecount") >= 501);
        QCOMPARE(num(s + 8, t).toLongLong(), sum("sentencecount"));
        QCOMPARE(num(s + 9, t).toDouble(), double(sum("subtotal")) / double(sum("sentencecount")));
        // The same condition for paragraphs. The mean is compared only if the total is there,
        // because otherwise its cell has no value to check.
        const bool paragraphtotal = sum("paragraphcount") >= 501;
        QCOMPARE(num(s + 10, t).isValid(), paragraphtotal);
        if (paragraphtotal)
            QCOMPARE(num(s + 11, t).toDouble(), double(sum("subtotal")) / double(sum("paragraphcount")));
        for (int k = 1; k <= 14; ++k)
            QCOMPARE(num(s + 14 + k, t).toLongLong(), sum(qPrintable(u"letterwordcount%1"_s.arg(k))));
        QCOMPARE(num(s + 30, t).toDouble(), double(sum("totalwordlengths")) / double(sum("subtotalwords")));
    }
}

// Saved, then the program started again with the file as its argument: offline, on "Wordlist
// Tools", the same tables and values under the file's name.
void TestDiyCorpusFileBrown::saveandreopen()
{
    const QString path = m_dir->filePath(u"Brown Corpus.KvoDIY"_s);
    // Set before saving, so that the file carries them. The window started below can then get them
    // only from the file.
    w().diycorpusgreyoutlist = QStringList{u"tag1"_s, u"tag2"_s};
    w().diycorpusspokenmode = 1;
    QElapsedTimer timer;
    timer.start();
    KV_CALL(save(path));
    qInfo("saved in %lld ms", timer.elapsed());
    // The bytes are copied out because the data sets go away with the window. The loop after the
    // restart compares them in the same order of all().
    std::vector<QByteArray> saved;
    for (DataSet *t : tables().all())
        saved.push_back(t->data());
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    {
        DataSet record;
        record.loadFromFile(path);
        QCOMPARE(record.recordCount(), 1);
        QCOMPARE(record.fieldCount(), 11);
    }
    // The old window is destroyed first. Assigning the new fixture directly would build the second
    // window while the first still existed, and both would share the global Form5.
    m_fixture.reset();
    m_fixture = std::make_unique<MainWindowFixture>(QStringList{path}, MainWindowFixture::Start::Scripted);
    // Waits for the window, since the scripted start may not have shown it yet when the
    // constructor returns.
    KV_TRY_VERIFY(Form5 && Form5->isVisible());
    QCOMPARE(w().ConnectionStatus, quint8(255));
    QCOMPARE(w().DIYCorpusDisplayname, u"Brown Corpus"_s);
    QCOMPARE(w().DIYTextToolsAdvOfficePager1->activePage(), w().DIYTextToolWordListAdvOfficePage);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().ResearchToolsOfficePage);
    QCOMPARE(w().ResearchToolsAdvOfficePager1->activePage(), w().DIYTextToolsOfficePage1);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().diycorpusgreyoutlist, (QStringList{u"tag1"_s, u"tag2"_s}));
    QCOMPARE(w().diycorpusspokenmode, quint8(1));
    const auto all = tables().all();
    for (std::size_t i = 0; i < all.size(); ++i)
        QVERIFY2(all[i]->data() == saved[i], qPrintable(all[i]->name()));
    // The new window does not have the size set in initTestCase, and mergehalves goes on working
    // with it.
    w().resize(1280, 800);
}

// The first 250 texts saved as one file and the rest as another; the first opened and the second
// added: the same as importing all 500.
void TestDiyCorpusFileBrown::mergehalves()
{
    const QString first = genrefolder(u"first"_s, 0, 250), second = genrefolder(u"second"_s, 250, 500);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Pins the place of the split, which falls inside genre g. That category is then in both
    // files, and row 250 of the merged texts has to be cg62.
    QCOMPARE(m_files[249], u"cg61.txt"_s);
    const QString firstfile = m_dir->filePath(u"first.KvoDIY"_s), secondfile = m_dir->filePath(u"second.KvoDIY"_s);
    KV_CALL(importfolder(first));
    KV_CALL(save(firstfile));
    // The largest ids and the forms of the first half are read here, before the import of the
    // second half replaces the tables.
    const int firstsentences = maxOf(hub().DIYCorpusSentencesClientDataSet1, "sentenceno");
    const int firstforms = maxOf(hub().DIYCorpusWordsClientDataSet1, "lex_id");
    const int firstpairs = maxOf(hub().DIYCorpusPairsClientDataSet1, "pair_id");
    const QMap<QString, int> firstfreqs = formFrequencies(hub().DIYCorpusWordsClientDataSet1);
    KV_CALL(importfolder(second));
    KV_CALL(save(secondfile));

    // "Add" with no corpus loaded acts as "Open".
    for (DataSet *t : tables().all())
        t->emptyDataSet();
    {
        DialogScript script;
        script.expectDialog(u"OpenDialog4"_s, choosefile(firstfile));
        // The name and the 250 texts checked below show that the file was opened and not added to
        // something.
        w().AddtoDIYCorpusAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w().DIYCorpusDisplayname, u"first"_s);
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 250);
    QElapsedTimer timer;
    timer.start();
    {
        DialogScript script;
        script.expectDialog(u"OpenDialog4"_s, choosefile(secondfile));
        // The same button now finds a corpus loaded, so the second file is merged into it.
        w().AddtoDIYCorpusAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    qInfo("merged in %lld ms", timer.elapsed());
    QCOMPARE(w().DIYCorpusDisplayname, u"DIY Corpus"_s);
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), m_whole.texts);
    QCOMPARE(hub().DIYCorpusSentencesClientDataSet1.recordCount(), m_whole.sentences);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, m_whole.tokencount);
    QCOMPARE(formFrequencies(hub().DIYCorpusWordsClientDataSet1), m_whole.forms);
    QCOMPARE(pairFingerprints(hub().DIYCorpusPairsClientDataSet1), m_whole.pairs);
    QCOMPARE(tokenFingerprints(tables()), m_whole.tokens);

    const std::vector<qint32> ids = ints(hub().DIYCorpusTextsClientDataSet1, "idcorpustexts");
    QCOMPARE(ids.front(), 1);
    // The file's own text ids start again at 1, so the merge has to shift them: its first text
    // becomes 251, after the 250 already there.
    QCOMPARE(ids[250], 251);
    QCOMPARE(ids.back(), 500);
    QCOMPARE(strings(hub().DIYCorpusTextsClientDataSet1, "filename")[250], u"cg62"_s);
    const std::vector<qint32> sentences = ints(hub().DIYCorpusSentencesClientDataSet1, "sentenceno");
    // The index counts from 0 and the numbers from 1, so this is the first sentence of the added
    // file. If the first half ended at sentence 100, row 100 would have to hold 101.
    QCOMPARE(sentences[std::size_t(firstsentences)], firstsentences + 1);
    const QMap<int, QString> forms = formsById(hub().DIYCorpusWordsClientDataSet1);
    // Only forms the first half lacked are checked. Their ids have to lie above its largest, so
    // that none takes the id of a form already there.
    for (auto it = forms.cbegin(); it != forms.cend(); ++it)
        if (!firstfreqs.contains(it.value()))
            QVERIFY2(it.key() > firstforms, qPrintable(it.value()));
    QVERIFY(maxOf(hub().DIYCorpusPairsClientDataSet1, "pair_id") > firstpairs);
    checkInvariants(tables(), w().DIYWordlistSummaryLabelTag);
}

KV_WINDOW_TEST_MAIN(TestDiyCorpusFileBrown)
#include "tst_diycorpusfile_brown.moc"
