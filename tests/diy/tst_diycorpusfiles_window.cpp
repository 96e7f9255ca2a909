// The "Corpus Files" page in the real window, online against the loopback server, on a small DIY
// corpus: saving, opening, merging and the compare corpus through their buttons and dialogs,
// damaged files and failed saves, the swap and the close, the texts' walk and edits, and the
// text statistics with their options dialog, alone, against the compare corpus and online.

#include "checks.h"
#include "damagedrecord.h"
#include "diydamagedfiles.h"
#include "diytablechecks.h"
#include "failingsaves.h"
#include "onlinewindow.h"
#include "tempdir.h"
#include "waits.h"
#include "windowtestmain.h"

#include "diyconcordance.h"
#include "diystatisticsoptions.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <utility>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened gives an empty array, just as an empty file does, so callers compare
// the result with bytes that are not empty or build their damaged copies from a file that save()
// has just checked for.
QByteArray readfile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The QVERIFY and QCOMPARE here return from this helper only. A failed write marks the test as
// failed, but the caller goes on to its next line.
void writefile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The statistics dialog's answer: mode 1, 2 or 3 with or without the MTTR, or cancelled.
std::function<int(QDialog *)> statisticsanswer(int mode, bool mttr, QList<bool> *enabled = nullptr)
{
    // The answer copies its captures, and for enabled that means the pointer. The list it points
    // to must therefore outlive the dialog, as the local list in statistics() does.
    return [=](QDialog *d) {
        // The cast is unchecked, so this answer may be given only to a dialog that really is a
        // TForm11. The tests pair it with the name "Form11" for that reason.
        auto *f = static_cast<TForm11 *>(d);
        // The state is read before the answer touches a button, so the list holds what the dialog
        // offers and its defaults, not the choices made below.
        if (enabled)
            *enabled = {f->AdvOfficeRadioButton2->isEnabled(), f->AdvOfficeRadioButton3->isEnabled(),
                        f->AdvOfficeRadioButton1->isChecked(), f->AdvOfficeCheckBox1->isChecked()};
        if (mode == 0) {
            f->reject(); // the title bar's close
            return f->result();
        }
        (mode == 2   ? f->AdvOfficeRadioButton2
         : mode == 3 ? f->AdvOfficeRadioButton3
                     : f->AdvOfficeRadioButton1)
            ->setChecked(true);
        // Both choices are set before the click, because the handler behind the button reads them
        // then at the latest. The result is taken after the click, so the script returns whatever
        // code the dialog itself settled on.
        f->AdvOfficeCheckBox1->setChecked(mttr);
        f->AdvGlowButton2->click();
        return f->result();
    };
}

} // namespace

// Each test starts from init() with a new window, a new directory and the same corpus of three
// texts, two in "Rivers" and one in "Birds". Many expected numbers below, such as the ids 1 to 6
// or the 4 and 8 statistics rows, follow from those three texts and change with them.
class TestDiyCorpusFilesWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveopenandmerge();
    void failedsave();
    void damagedfiles_data();
    void damagedfiles();
    void olderlayouts();
    void swap_data();
    void swap();
    void closewithnothingopen();
    void browseandedit();
    void longeditshortened_data();
    void longeditshortened();
    void statistics_data();
    void statistics();
    void onlinestatistics();

private:
    TForm5 &w() const { return m_f->window(); }
    TForm2 &hub() const { return m_f->hub(); }
    // The returned struct holds pointers to the hub's own tables, not copies. It shows later
    // changes to them and must not be kept past the window that owns them.
    kv::diy::DIYCorpusTables maintables() const;
    kv::diy::DIYCorpusTables comparetables() const;
    std::vector<QByteArray> packets(const kv::diy::DIYCorpusTables &t) const;
    void importtexts(const QStringList &texts, const QStringList &categories);
    void save(const QString &path);
    // Opens the file through the button; the messages then expected come after the dialog.
    void open(QPushButton *button, const QString &path, DialogScript &script, const QStringList &messages = {});
    // The grid is that of the active history page, whichever page that is, so it is the latest
    // result only while a new result page becomes the active one. It is null when there is no page
    // or the page has no such grid, and tests check it before use.
    kv::ui::StringGrid *lastresultgrid() const;

    std::unique_ptr<OnlineWindowFixture> m_f;
    std::unique_ptr<kvtest::TempDir> m_dir;
};

kv::diy::DIYCorpusTables TestDiyCorpusFilesWindow::maintables() const
{
    // The tables stand in the same order as in comparetables(): texts, sentences, words, word
    // instances, pairs, pair instances, subtotals. The tests compare packets of one set with
    // packets of the other by position, so the two lists must be changed together.
    return {&hub().DIYCorpusTextsClientDataSet1,         &hub().DIYCorpusSentencesClientDataSet1,
            &hub().DIYCorpusWordsClientDataSet1,         &hub().DIYCorpusWordInstancesClientDataSet1,
            &hub().DIYCorpusPairsClientDataSet1,         &hub().DIYCorpusPairInstancesClientDataSet1,
            &hub().DIYCorpusSubTotalCountsClientDataSet1};
}

kv::diy::DIYCorpusTables TestDiyCorpusFilesWindow::comparetables() const
{
    return {&hub().DIYCompareCorpusTextsClientDataSet,         &hub().DIYCompareCorpusSentencesClientDataSet,
            &hub().DIYCompareCorpusWordsClientDataSet,         &hub().DIYCompareCorpusWordInstancesClientDataSet,
            &hub().DIYCompareCorpusPairsClientDataSet,         &hub().DIYCompareCorpusPairInstancesClientDataSet,
            &hub().DIYCompareCorpusSubTotalCountsClientDataSet};
}

// A closed table gives an empty array instead of being skipped, so the positions stay fixed and
// "closed" can itself be compared. In swap() a compare corpus that is gone equals seven empty
// arrays.
std::vector<QByteArray> TestDiyCorpusFilesWindow::packets(const kv::diy::DIYCorpusTables &t) const
{
    std::vector<QByteArray> out;
    for (DataSet *d : t.all())
        out.push_back(d->isOpen() ? d->data() : QByteArray());
    return out;
}

void TestDiyCorpusFilesWindow::initTestCase()
{
    // The server is asked for once, before the first window is made, because init() insists that
    // each window is online.
    loopbackserver();
}

void TestDiyCorpusFilesWindow::init()
{
    m_dir = std::make_unique<kvtest::TempDir>();
    m_f = std::make_unique<OnlineWindowFixture>();
    // When this fails, Qt Test skips the test function, so no test runs against a window without
    // its server.
    QVERIFY(OnlineWindowFixture::online());
    w().resize(1400, 900);
    importtexts({u"The water in the river was cold. It ran fast.\n\nA second paragraph."_s,
                 u"Water ran over the stones. Fish swam."_s, u"Birds sang above the water."_s},
                {u"Rivers"_s, u"Rivers"_s, u"Birds"_s});
}

void TestDiyCorpusFilesWindow::cleanup()
{
    // The window goes before the directory, so nothing in it can still be using a corpus file when
    // the directory is removed.
    m_f.reset();
    m_dir.reset();
}

// The first text goes through the button for a new word list and the later ones through the button
// that adds, so a second call replaces the corpus instead of extending it. The record count at the
// end proves this, as it must equal the number of texts given. A text without a category of its
// own gets "DIY".
void TestDiyCorpusFilesWindow::importtexts(const QStringList &texts, const QStringList &categories)
{
    DialogScript script;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        w().DIYCategoryEdit1->setText(categories.value(i, u"DIY"_s));
        w().PlainTextMemoForKeyWords->setPlainText(texts[i]);
        (i == 0 ? w().DIYMemotoNewWordlistAdvGlowButton : w().DIYAddMemotoWordlistAdvGlowButton)->click();
    }
    // The script has no expectations, so the import is meant to pass without a single box.
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), int(texts.size()));
}

// Saving also renames the corpus after the file: "rivers.KvoDIY" makes the display name "rivers".
// A test that needs another name has to set it after this call, as statistics() does.
void TestDiyCorpusFilesWindow::save(const QString &path)
{
    DialogScript script;
    script.expectDialog(u"SaveDialog4"_s, choosefile(path));
    w().SaveDIYCorpusAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(QFile::exists(path));
}

// The caller owns the script and verifies it, so it can add more expectations or look at the
// prompts afterwards. The file dialog is the first prompt, and the messages follow from index 1.
void TestDiyCorpusFilesWindow::open(QPushButton *button, const QString &path, DialogScript &script,
                                    const QStringList &messages)
{
    // The expectations are queued before the click, because the dialogs run inside it and the test
    // gets control back only when they have closed.
    script.expectDialog(u"OpenDialog4"_s, choosefile(path));
    for (const QString &m : messages)
        script.expectMessage(m, kv::ui::Ok);
    button->click();
}

kv::ui::StringGrid *TestDiyCorpusFilesWindow::lastresultgrid() const
{
    QWidget *page = w().SearchHistoryAdvOfficePager2->activePage();
    return page ? page->findChild<kv::ui::StringGrid *>(u"ResultsTableAdvStringGrid"_s) : nullptr;
}

// Saved, changed and opened again: the same tables and values; then the file merged into a
// corpus of its own texts, and opened as the compare corpus.
void TestDiyCorpusFilesWindow::saveopenandmerge()
{
    // Both values are set before saving so that the file carries them. They are reset before the
    // file is opened again, so finding them afterwards shows that they came from the file.
    w().diycorpusgreyoutlist = QStringList{u"grey"_s};
    w().diycorpusspokenmode = 1;
    const QString path = m_dir->filePath(u"rivers.KvoDIY"_s);
    save(path);
    QCOMPARE(w().DIYCorpusDisplayname, u"rivers"_s);
    // The packets are taken right after the save. They are the reference for the reopened tables
    // here and for the compare corpus at the end of the test.
    const std::vector<QByteArray> saved = packets(maintables());
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;

    // The corpus is replaced by a single text, so that opening the file has to change every value
    // checked below.
    importtexts({u"Something else."_s}, {});
    w().diycorpusgreyoutlist.clear();
    w().diycorpusspokenmode = 0;
    // The cache is filled on purpose and checked to exist. Without that, the later check that
    // opening a file drops it would pass even if nothing had been dropped.
    w().diycache(false).refresh(w().diycorpusview(false));
    QVERIFY(w().diycorpuscache);
    {
        DialogScript script;
        open(w().OpenDIYCorpusAdvGlowButton, path, script);
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Whole packets are compared, so a difference in any of the tables shows, not just one in the
    // counts.
    QCOMPARE(packets(maintables()), saved);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().diycorpusgreyoutlist, QStringList{u"grey"_s});
    QCOMPARE(w().diycorpusspokenmode, quint8(1));
    QCOMPARE(w().DIYCorpusDisplayname, u"rivers"_s);
    QVERIFY(!w().diycorpuscache); // nothing a search kept of the old tables
    QCOMPARE(w().DIYTextToolsAdvOfficePager1->activePage(), w().DIYTextToolWordListAdvOfficePage);
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QVERIFY(w().DIYWordlistSummaryLabel->text().startsWith(u"DIY Wordlist has %1 words"_s.arg(tokens)));

    // "Add to DIY Corpus..." doubles every count and numbers the file's texts from 4.
    const QMap<QString, int> freqs = formFrequencies(hub().DIYCorpusWordsClientDataSet1);
    {
        DialogScript script;
        open(w().AddtoDIYCorpusAdvGlowButton, path, script);
        KV_CALL(kvtest::verifyprompts(script));
    }
    // A merged corpus no longer matches one file, so the name goes back from "rivers" to the
    // general one.
    QCOMPARE(w().DIYCorpusDisplayname, u"DIY Corpus"_s);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, 2 * tokens);
    // The file's own text ids are 1 to 3 and would clash with those in the corpus, so the merge
    // moves them to 4, 5 and 6.
    QCOMPARE(ints(hub().DIYCorpusTextsClientDataSet1, "idcorpustexts"), (std::vector<qint32>{1, 2, 3, 4, 5, 6}));
    const QMap<QString, int> merged = formFrequencies(hub().DIYCorpusWordsClientDataSet1);
    // The same texts are merged into themselves, so a form counted twice before must now be
    // counted four times. A form that got lost gives 0 from value() and fails as well.
    for (auto it = freqs.cbegin(); it != freqs.cend(); ++it)
        QCOMPARE(merged.value(it.key()), 2 * it.value());
    checkInvariants(maintables(), w().DIYWordlistSummaryLabelTag);

    // As the compare corpus: its own tables, the buttons swapped.
    {
        DialogScript script;
        open(w().DIYOpenCompareCorpusAdvGlowButton27, path, script, {u"rivers corpus loaded."_s});
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().last().caption, u"Compare Corpus"_s);
    }
    // The compare tables must equal the file as saved, not the main corpus, which has held twice
    // as many texts since the merge.
    QCOMPARE(packets(comparetables()), saved);
    QCOMPARE(w().DIYOpenCompareCorpusAdvGlowButton27Tag, tokens);
    QCOMPARE(w().DIYCompareCorpusDisplayname, u"rivers"_s);
    // isHidden() tells whether the button itself was hidden. isVisible() would also depend on
    // whether the page around it is showing, which is not what is checked here.
    QVERIFY(w().DIYOpenCompareCorpusAdvGlowButton27->isHidden());
    QVERIFY(!w().DIYCloseCompareCorpusAdvGlowButton27->isHidden());
    QCOMPARE(w().DIYothercategorynamelist[0], u"Rivers"_s);
}

// A save that fails keeps the old file and the corpus's name.
void TestDiyCorpusFilesWindow::failedsave()
{
    const QString path = m_dir->filePath(u"kept.KvoDIY"_s);
    // The target exists already and holds known bytes, so a save that truncates it before failing
    // would be noticed.
    writefile(path, "the old file");
    // The name differs from the "kept" that a successful save to this path would have set.
    w().DIYCorpusDisplayname = u"Mine"_s;
    DialogScript script;
    script.expectDialog(u"SaveDialog4"_s, choosefile(path))
        .expectMessage(u"Unable to save the DIY Corpus file to this path.  Please choose another file location."_s,
                       kv::ui::Ok);
    {
        // The object lives only in this inner block, so the forced failure covers the click and is
        // over before the checks.
        FailingSaves failing(1);
        w().SaveDIYCorpusAdvGlowButton->click();
    }
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().last().caption, u"Invalid path"_s);
    QCOMPARE(readfile(path), QByteArray("the old file"));
    QCOMPARE(w().DIYCorpusDisplayname, u"Mine"_s);
}

void TestDiyCorpusFilesWindow::damagedfiles_data()
{
    QTest::addColumn<QString>("button");
    // 0 truncated, 1 a field name missing, 2 a table that is no packet, 3 no texts, 4 a lexicon
    // without frequencies, 5 no bytes at all; from 100 on, the damaged values of
    // damagedcorpusfiles()
    QTest::addColumn<int>("damage");
    // The expected messages and captions run in parallel, one caption for each message. An empty
    // caption means that damagedfiles() does not check it.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("captions");
    const QString invalid = u"Invalid DIY Corpus file:"_s, error = u"Error in corpus file; load cancelled."_s,
                  unable = u"Unable to open file: damaged; corpus not loaded."_s;
    const QString cannot = u"Cannot open DIY Corpus file"_s, compare = u"Compare Corpus"_s;
    // Opening and adding must answer the same damage in the same way, so both buttons get the same
    // rows. The compare button has a message and a caption of its own and is listed apart.
    for (const char *b : {"OpenDIYCorpusAdvGlowButton", "AddtoDIYCorpusAdvGlowButton"}) {
        QTest::addRow("%s, truncated", b) << b << 0 << QStringList{invalid} << QStringList{cannot};
        QTest::addRow("%s, no KvoSpokenMode", b) << b << 1 << QStringList{invalid} << QStringList{cannot};
        QTest::addRow("%s, a table that is no packet", b) << b << 2 << QStringList{error} << QStringList{QString()};
        QTest::addRow("%s, no texts", b) << b << 3 << QStringList{error} << QStringList{QString()};
    }
    QTest::addRow("OpenDIYCorpusAdvGlowButton, a lexicon without frequencies")
        << "OpenDIYCorpusAdvGlowButton" << 4 << QStringList{error} << QStringList{QString()};
    // The compare corpus says once that the file was not loaded.
    QTest::addRow("compare, truncated") << "DIYOpenCompareCorpusAdvGlowButton27" << 0 << QStringList{unable}
                                        << QStringList{compare};
    QTest::addRow("compare, no bytes") << "DIYOpenCompareCorpusAdvGlowButton27" << 5 << QStringList{unable}
                                       << QStringList{compare};
    QTest::addRow("OpenDIYCorpusAdvGlowButton, no bytes")
        << "OpenDIYCorpusAdvGlowButton" << 5 << QStringList{invalid} << QStringList{cannot};
    QTest::addRow("compare, a table that is no packet")
        << "DIYOpenCompareCorpusAdvGlowButton27" << 2 << QStringList{unable} << QStringList{compare};
    for (int damage : {3, 4})
        QTest::addRow("compare, %s", damage == 3 ? "no texts" : "a lexicon without frequencies")
            << "DIYOpenCompareCorpusAdvGlowButton27" << damage << QStringList{unable} << QStringList{compare};
    const std::vector<DamagedCorpusFile> files = damagedcorpusfiles();
    // The row carries just the index, as 100 + d, and damagedfiles() calls damagedcorpusfiles()
    // again to look it up. The third entry becomes 102 and is found at 102 - 100 = 2, so that
    // function has to return the same order on each call.
    for (std::size_t d = 0; d < files.size(); ++d) {
        for (const char *b : {"OpenDIYCorpusAdvGlowButton", "AddtoDIYCorpusAdvGlowButton"})
            QTest::addRow("%s, %s", b, files[d].name)
                << b << int(100 + d) << QStringList{error} << QStringList{QString()};
        QTest::addRow("compare, %s", files[d].name)
            << "DIYOpenCompareCorpusAdvGlowButton27" << int(100 + d) << QStringList{unable} << QStringList{compare};
    }
}

// Each damage has its own box; the corpus stays as it was and no compare corpus is left, and the
// window is back on the Search page.
void TestDiyCorpusFilesWindow::damagedfiles()
{
    QFETCH(QString, button);
    QFETCH(int, damage);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, captions);
    const QString good = m_dir->filePath(u"good.KvoDIY"_s), damaged = m_dir->filePath(u"damaged.KvoDIY"_s);
    // The damaged file starts from a good save, so the one damage is all that sets it apart from a
    // file that opens. The save also names the corpus "good", which is why the name is recorded
    // only later.
    save(good);
    const QByteArray bytes = readfile(good);
    // This range is tested first, since the branch for damage >= 3 below would take these codes
    // too.
    if (damage >= 100) {
        writefile(damaged, damagedcorpusfiles()[std::size_t(damage - 100)].make(bytes));
    } else if (damage == 0 || damage == 5) {
        // Damage 0 keeps the first half, for example 5000 of 10001 bytes, and damage 5 keeps none
        // at all.
        writefile(damaged, bytes.left(damage == 0 ? bytes.size() / 2 : 0));
    } else if (damage >= 3) {
        // Only 3 and 4 get this far, as 5 went to the branch above. The first names just the table
        // KvoTexts, the second the field lex_freq within KvoLexicon.
        writefile(damaged, damage == 3 ? kvtest::damagedrecord(bytes, u"KvoTexts"_s)
                                       : kvtest::damagedrecord(bytes, u"KvoLexicon"_s, u"lex_freq"_s));
    } else {
        // A corpus file is itself the packet of a small table, whose record holds the corpus
        // tables as nested packets in fields such as KvoSentences. It can therefore be loaded,
        // altered and written back like any other table.
        DataSet record;
        record.setData(bytes);
        record.first();
        // The table is built again from the definitions without KvoSpokenMode, and the other
        // values are copied by name. The result is a sound packet that lacks exactly one field, so
        // the check for missing fields is the one that has to reject it.
        if (damage == 1) {
            DataSet out;
            for (const kv::dataset::FieldDef &d : std::as_const(record).fieldDefs())
                if (d.name != u"KvoSpokenMode"_s)
                    out.fieldDefs() << kv::dataset::FieldDef(d.name, d.type, d.size);
            out.createDataSet();
            out.append();
            for (const kv::dataset::FieldDef &d : std::as_const(out).fieldDefs())
                out.fieldByName(d.name).setValue(record.fieldByName(d.name).value());
            out.post();
            writefile(damaged, out.data());
        } else {
            // The outer packet stays readable and has all its fields, and only the content of
            // KvoSentences is broken. The load therefore gets past the checks that stop damages 0
            // and 1, which is why opening and adding show a different message here.
            record.edit();
            record.fieldByName(u"KvoSentences"_s).setBytes("not a packet");
            record.post();
            writefile(damaged, record.data());
        }
    }
    // The state is recorded after the good save and right before the damaged file is opened, so
    // any difference found below comes from the failed load.
    const std::vector<QByteArray> before = packets(maintables());
    const QString name = w().DIYCorpusDisplayname;
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    DialogScript script;
    // The button is found by its object name, so the strings in the data rows must match those
    // names exactly.
    open(w().findChild<QPushButton *>(button), damaged, script, messages);
    KV_CALL(kvtest::verifyprompts(script));
    for (qsizetype i = 0; i < captions.size(); ++i)
        if (!captions[i].isEmpty())
            QCOMPARE(script.prompts()[i + 1].caption, captions[i]); // after the open dialog
    QCOMPARE(packets(maintables()), before);
    QCOMPARE(w().DIYCorpusDisplayname, name);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    // A load that fails halfway must not leave some of the compare tables open, so each one is
    // checked.
    for (DataSet *t : comparetables().all())
        QVERIFY(!t->isOpen());
    QCOMPARE(w().DIYOpenCompareCorpusAdvGlowButton27Tag, 0);
    QVERIFY(!w().DIYOpenCompareCorpusAdvGlowButton27->isHidden());
    QVERIFY(w().DIYCloseCompareCorpusAdvGlowButton27->isHidden());
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QVERIFY(w().allowmaintabchanges);
}

// A file of older layouts: word instances without a field of today, converted with the notice,
// and a counts table of two fields, whose statistics have four columns and the short caption.
void TestDiyCorpusFilesWindow::olderlayouts()
{
    const QString good = m_dir->filePath(u"good.KvoDIY"_s), older = m_dir->filePath(u"older.KvoDIY"_s);
    save(good);
    // The ids are compared as a sorted list, since the conversion may give the rows in another
    // order. They are read now because the import further down replaces these tables.
    std::vector<qint32> lexids = ints(hub().DIYCorpusWordInstancesClientDataSet1, "lex_id");
    std::sort(lexids.begin(), lexids.end());
    DataSet record;
    record.setData(readfile(good));
    record.first();
    DataSet instances, counts;
    // The definitions are copied without word_number_in_text, which gives the table the shape of
    // an older file.
    for (const kv::dataset::FieldDef &d : std::as_const(hub().DIYCorpusWordInstancesClientDataSet1).fieldDefs())
        if (d.name != u"word_number_in_text"_s)
            instances.fieldDefs() << kv::dataset::FieldDef(d.name, d.type, d.size);
    instances.createDataSet();
    DataSet &from = hub().DIYCorpusWordInstancesClientDataSet1;
    for (int v = 0; v < from.recordCount(); ++v) {
        QVariantList values;
        // The values are looked up by field name, not by position. Behind the dropped field each
        // column of the new table lies one place before its source column, so copying by index
        // would shift the values.
        for (const kv::dataset::FieldDef &d : std::as_const(instances).fieldDefs())
            values << from.valueAt(v, from.fieldNames().indexOf(d.name));
        instances.appendRecord(values);
    }
    counts.fieldDefs() << kv::dataset::FieldDef(u"textid"_s, kv::dataset::FieldType::Int32)
                       << kv::dataset::FieldDef(u"subtotal"_s, kv::dataset::FieldType::Int32);
    counts.createDataSet();
    // The older counts table is built from the real subtotals, with text ids numbered from 1:
    // index 0 becomes text 1. The list is kept for the check of the first grid row at the end.
    const std::vector<qint32> subtotals = ints(hub().DIYCorpusSubTotalCountsClientDataSet1, "subtotal");
    for (std::size_t i = 0; i < subtotals.size(); ++i)
        counts.appendRecord({int(i) + 1, subtotals[i]});
    record.edit();
    // Just these two nested tables are replaced. The rest of the record stays as saved, so the
    // file differs from a current one in these layouts alone.
    record.fieldByName(u"KvoWordInstances"_s).setBytes(instances.data());
    record.fieldByName(u"KvoSubTotals"_s).setBytes(counts.data());
    record.post();
    writefile(older, record.data());

    importtexts({u"Something else."_s}, {});
    DialogScript script;
    open(w().OpenDIYCorpusAdvGlowButton, older, script);
    // The same script goes on to answer the statistics dialog, so one check at the end covers both
    // clicks.
    script.expectDialog(u"Form11"_s, statisticsanswer(1, true));
    w().DIYCorpusFilesShowListAdvGlowButton26->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().ProgressTabLabel->text(), u"Loading Corpus File (importing; please wait)"_s);
    std::vector<qint32> opened = ints(hub().DIYCorpusWordInstancesClientDataSet1, "lex_id");
    std::sort(opened.begin(), opened.end());
    QCOMPARE(opened, lexids);
    QCOMPARE(hub().DIYCorpusWordInstancesClientDataSet1.fieldCount(), 11);
    // The counts table is not widened on opening: it keeps its two fields, and the list made from
    // it has 4 columns instead of the 33 that a corpus with full counts gives with the MTTR.
    QCOMPARE(hub().DIYCorpusSubTotalCountsClientDataSet1.fieldCount(), 2);
    kv::ui::StringGrid *grid = lastresultgrid();
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(w().SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(), u"older File List"_s);
    // Grid cells are addressed by column first and then row, so this is the token count, column 3,
    // of the first text.
    QCOMPARE(grid->cellValue(3, 0).toLongLong(), qint64(subtotals[0]));
}

void TestDiyCorpusFilesWindow::swap_data()
{
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("compare");
    QTest::addRow("both") << true << true;
    QTest::addRow("DIY only") << true << false;
    QTest::addRow("compare only") << false << true;
    QTest::addRow("neither") << false << false;
}

// The swap in its four cases, and swapping twice restores the start.
void TestDiyCorpusFilesWindow::swap()
{
    QFETCH(bool, main);
    QFETCH(bool, compare);
    const QString path = m_dir->filePath(u"second.KvoDIY"_s);
    // The second corpus is saved first and then replaced by the import below. Its one text in
    // "Sky" has nothing in common with the main corpus, so each check can tell which of the two it
    // is looking at.
    importtexts({u"A bird flew."_s}, {u"Sky"_s});
    save(path);
    importtexts({u"The water in the river was cold."_s, u"Fish swam."_s}, {u"Rivers"_s, u"Fish"_s});
    // The name, the grey list and the spoken mode are set after the import and differ from the
    // defaults, so that they can be followed through the swap.
    w().DIYCorpusDisplayname = u"Waters"_s;
    w().diycorpusgreyoutlist = QStringList{u"g1"_s};
    w().diycorpusspokenmode = 2;
    if (compare) {
        DialogScript script;
        open(w().DIYOpenCompareCorpusAdvGlowButton27, path, script, {u"second corpus loaded."_s});
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Without a main corpus the tables are emptied but stay open, and the name "Waters" is left in
    // place. That leftover name matters for the check of the names at the end.
    if (!main) {
        for (DataSet *t : maintables().all())
            t->emptyDataSet();
        w().DIYWordlistSummaryLabelTag = 0;
    }
    // This is the starting state for all later comparisons, so it is taken after the compare
    // corpus was opened and the main tables were emptied.
    const auto mainpackets = packets(maintables()), comparepackets = packets(comparetables());
    const qint32 maintokens = w().DIYWordlistSummaryLabelTag,
                 comparetokens = w().DIYOpenCompareCorpusAdvGlowButton27Tag;
    const QString mainname = w().DIYCorpusDisplayname, comparename = w().DIYCompareCorpusDisplayname;

    // Collocations of one corpus mean nothing for the other.
    DataSet &collocations = hub().DIYCollocationResultsClientDataSet1;
    // The result table may not have been opened yet. One field and one row are enough to see
    // whether the swap empties it.
    if (!collocations.isOpen()) {
        collocations.fieldDefs() = {kv::dataset::FieldDef(u"node_form"_s, kv::dataset::FieldType::String, 45)};
        collocations.createDataSet();
    }
    collocations.appendRecord({u"water"_s});

    DialogScript script;
    w().SwapDIYCorporaAdvGlowButton43->click();
    // As soon as one corpus exists the swap drops the old results. With neither there is nothing
    // to swap, and the row must still be there.
    QCOMPARE(collocations.recordCount(), main || compare ? 0 : 1);
    if (main || compare) {
        // Without a main corpus the compare side ends up closed, not open and empty, so its seven
        // packets are empty arrays. An empty main side stays open with no records, as the check of
        // the words table below shows.
        QCOMPARE(packets(comparetables()), main ? mainpackets : std::vector<QByteArray>(7));
        QCOMPARE(w().DIYOpenCompareCorpusAdvGlowButton27Tag, main ? maintokens : 0);
        QCOMPARE(w().DIYCompareCorpusDisplayname, main ? mainname : QString());
        QCOMPARE(w().DIYWordlistSummaryLabelTag, compare ? comparetokens : 0);
        QCOMPARE(w().DIYCorpusDisplayname, compare ? comparename : u"DIY Corpus"_s);
        if (compare)
            QCOMPARE(packets(maintables()), comparepackets);
        else
            QCOMPARE(hub().DIYCorpusWordsClientDataSet1.recordCount(), 0);
        // When main is false the value is compared with itself, so that case makes no demand on
        // it. The same pattern is used for the packets and the grey list after the second swap.
        QCOMPARE(w().diycomparecorpusspokenmode, main ? quint8(2) : w().diycomparecorpusspokenmode);
        QCOMPARE(!w().DIYCloseCompareCorpusAdvGlowButton27->isHidden(), main);
        QCOMPARE(w().DIYCategoryNameList[0], compare ? u"Sky"_s : QString());
        QCOMPARE(hub().DIYCorpusWordsClientDataSet1.indexName(), u"bylexform"_s);
        QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
        // The second swap belongs to this branch, so the checks below see two swaps when there was
        // a corpus to move and one swap when there was none.
        w().SwapDIYCorporaAdvGlowButton43->click();
    }
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(packets(maintables()), main ? mainpackets : packets(maintables()));
    QCOMPARE(packets(comparetables()), compare ? comparepackets : packets(comparetables()));
    QCOMPARE(w().DIYWordlistSummaryLabelTag, maintokens);
    QCOMPARE(w().DIYOpenCompareCorpusAdvGlowButton27Tag, comparetokens);
    // An empty main corpus does not carry its name along. With the compare corpus only, "Waters"
    // is replaced by "second" in the first swap, and the second swap gives the empty side the
    // general name. With a main corpus, "Waters" goes to the compare side and comes back.
    QCOMPARE(w().DIYCorpusDisplayname, main || !compare ? mainname : u"DIY Corpus"_s);
    QCOMPARE(w().DIYCompareCorpusDisplayname, comparename);
    QCOMPARE(w().diycorpusgreyoutlist, main ? QStringList{u"g1"_s} : w().diycorpusgreyoutlist);
    QCOMPARE(!w().DIYCloseCompareCorpusAdvGlowButton27->isHidden(), compare);
}

void TestDiyCorpusFilesWindow::closewithnothingopen()
{
    DialogScript script;
    // The buttons are put by hand into the state of a loaded compare corpus, though none is open.
    // Closing must then just turn them back, without a question or an error.
    w().DIYCloseCompareCorpusAdvGlowButton27->show();
    w().DIYOpenCompareCorpusAdvGlowButton27->hide();
    w().DIYCloseCompareCorpusAdvGlowButton27Click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(script.prompts().isEmpty());
    QVERIFY(w().DIYCloseCompareCorpusAdvGlowButton27->isHidden());
    QVERIFY(!w().DIYOpenCompareCorpusAdvGlowButton27->isHidden());
}

// ">>" and "<<" stop at the ends; the edits change the current text, Cancel keeps it, and a new
// category name reaches the category slots.
void TestDiyCorpusFilesWindow::browseandedit()
{
    w().DIYTextToolsAdvOfficePager1->setActivePage(w().SaveLoadDIYCorpusAdvOfficePage);
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    texts.first();
    QCOMPARE(w().DBText1->text(), u"Pasted Text"_s);
    QCOMPARE(w().DBText2->text(), u"Rivers"_s);
    // The first text is current, so stepping back has nowhere to go and the record number, which
    // counts from 1, stays at 1.
    w().AdvGlowButton15->click();
    QCOMPARE(texts.recNo(), 1);
    // Three steps forward from text 1 of 3 lead to 2, to 3 and then again to 3, so the last click
    // tests the upper end.
    for (int i = 0; i < 3; ++i)
        w().AdvGlowButton11->click();
    QCOMPARE(texts.recNo(), 3);
    QCOMPARE(w().DBText2->text(), u"Birds"_s);

    // Both input boxes have the same name, so the script tells them apart by order alone. The
    // clicks below must come in this order: first the category, which is accepted, then the file
    // name, which is cancelled.
    DialogScript script;
    script
        .expectDialog(u"InputQuery"_s,
                      [](QDialog *d) {
                          d->findChild<QLineEdit *>(u"InputQueryEdit"_s)->setText(u"Fish"_s);
                          return int(QDialog::Accepted);
                      })
        .expectDialog(u"InputQuery"_s, [](QDialog *d) {
            d->findChild<QLineEdit *>(u"InputQueryEdit"_s)->setText(u"ignored"_s);
            return int(QDialog::Rejected);
        });
    w().DIYCategoryEditAdvGlowButton33->click();
    w().DIYfilenameeditAdvGlowButton27->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts()[0].caption, u"DIY Text Category"_s);
    QCOMPARE(script.prompts()[1].caption, u"DIY Text Filename"_s);
    // The third text is still the current one from the walk above, so it is the one that was
    // edited. The cancelled box leaves its file name as it was, although "ignored" had been typed.
    QCOMPARE(texts.fieldByName(u"textcategory"_s).asString(), u"Fish"_s);
    QCOMPARE(texts.fieldByName(u"filename"_s).asString(), u"Pasted Text"_s);
    QCOMPARE(w().DBText2->text(), u"Fish"_s);
    // The first two texts are still in "Rivers", so the new category of the third comes second, at
    // index 1.
    QCOMPARE(w().DIYCategoryNameList[1], u"Fish"_s);

    w().DIYSearchAdvEdit3->setText(u"water"_s);
    w().AdvGlowButton26->click();
    QVERIFY(w().DIYSearchAdvEdit3->text().isEmpty());
}

void TestDiyCorpusFilesWindow::longeditshortened_data()
{
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("told"); // empty: no message
    // The category has 53 characters, and its first 45 end exactly at "hold", before the comma.
    const QString longcategory = u"A category far longer than its field can hold, by far"_s;
    const QString longname = QString(u'n').repeated(230);
    // Exactly 45 characters is the longest category that is kept whole, so this row must pass
    // without a message. One character more would have to be cut.
    QTest::addRow("a category that fits") << true << longcategory.left(45) << longcategory.left(45) << QString();
    QTest::addRow("a long category") << true << longcategory << longcategory.left(45)
                                     << u"The category \"%1\" is too long for the DIY corpus and has been shortened to "
                                        u"\"%2\"."_s.arg(longcategory, longcategory.left(45));
    // The file name has 230 characters, of which the first 200 are kept. The message quotes both
    // names in full, so the expected text is built from the same strings.
    QTest::addRow("a long file name") << false << longname << longname.left(200)
                                      << u"The file name \"%1\" is too long for the DIY corpus and has been shortened "
                                         u"to \"%2\"."_s.arg(longname, longname.left(200));
}

// An edited name longer than its field is kept in part, and the user is told so.
void TestDiyCorpusFilesWindow::longeditshortened()
{
    QFETCH(bool, category);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, told);
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    texts.first();
    DialogScript script;
    script.expectDialog(u"InputQuery"_s, [&](QDialog *d) {
        d->findChild<QLineEdit *>(u"InputQueryEdit"_s)->setText(typed);
        return int(QDialog::Accepted);
    });
    // The message is expected only where something was cut. For the name that fits, the script
    // holds just the input box.
    if (!told.isEmpty())
        script.expectMessage(told, kv::ui::Ok);
    (category ? w().DIYCategoryEditAdvGlowButton33 : w().DIYfilenameeditAdvGlowButton27)->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(texts.fieldByName(category ? u"textcategory"_s : u"filename"_s).asString(), kept);
}

void TestDiyCorpusFilesWindow::statistics_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("mttr");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("caption");
    // A cancelled dialog makes no page, and statistics() returns before it reads the zeros and the
    // empty caption.
    QTest::addRow("cancelled") << 0 << true << 0 << 0 << QString();
    // The 4 rows are the three texts and their total. With the compare corpus, which is the same
    // corpus saved and opened again, there are 2 * (3 + 1) = 8. The MTTR adds two columns, 31
    // becoming 33.
    QTest::addRow("alone") << 1 << false << 31 << 4 << u"DIY Corpus File List With Statistics"_s;
    QTest::addRow("alone, MTTR") << 1 << true << 33 << 4 << u"DIY Corpus File List With Statistics"_s;
    QTest::addRow("with the compare corpus")
        << 3 << true << 33 << 8 << u"DIY Corpus and cmp File Lists With Statistics"_s;
}

void TestDiyCorpusFilesWindow::statistics()
{
    QFETCH(int, mode);
    QFETCH(bool, mttr);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, caption);
    if (mode == 3) {
        const QString path = m_dir->filePath(u"cmp.KvoDIY"_s);
        save(path);
        // The save has just renamed the corpus to "cmp". The general name is put back so that the
        // caption can tell the two apart, as "DIY Corpus and cmp".
        w().DIYCorpusDisplayname = u"DIY Corpus"_s;
        DialogScript script;
        open(w().DIYOpenCompareCorpusAdvGlowButton27, path, script, {u"cmp corpus loaded."_s});
        KV_CALL(kvtest::verifyprompts(script));
    }
    const int pages = w().SearchHistoryAdvOfficePager2->pageCount();
    QList<bool> shown;
    DialogScript script;
    script.expectDialog(u"Form11"_s, statisticsanswer(mode, mttr, &shown));
    w().DIYCorpusFilesShowListAdvGlowButton26->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(shown, (QList<bool>{true, mode == 3, true, true})); // online; compare; the two defaults
    if (mode == 0) {
        QCOMPARE(w().SearchHistoryAdvOfficePager2->pageCount(), pages);
        return;
    }
    kv::ui::StringGrid *grid = lastresultgrid();
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(grid->rowCount(), rows);
    QCOMPARE(grid->property("Tag").toInt(), mttr ? 30 : 15);
    QCOMPARE(w().SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString(), caption);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().HistoryTab);
    QCOMPARE(grid->headerText(3), u"Token Count"_s);
    // Rows count from 0, so the three texts take rows 0 to 2 and the total is row 3. With the
    // compare corpus its texts follow in rows 4 to 6, and its total is row 7.
    QCOMPARE(grid->cellText(1, 3), mode == 3 ? u"DIY Corpus 1 Total"_s : u"Total"_s);
    QCOMPARE(grid->rowMarker(3), 1);
    QCOMPARE(grid->rowMarker(2), 0);
    QCOMPARE(grid->cellValue(3, 3).toLongLong(), qint64(w().DIYWordlistSummaryLabelTag));
    QCOMPARE(grid->cellValue(2, 0).toString(), u"Rivers"_s);
    if (mode == 3) {
        QCOMPARE(grid->cellText(1, 7), u"DIY Corpus 2 Total"_s);
        QCOMPARE(grid->rowMarker(7), 1);
        // The numbers in column 0 start again at 1 for the second corpus, whose first text is row
        // 4.
        QCOMPARE(grid->cellValue(0, 4).toLongLong(), 1);
    }
}

// Mode 2: the online corpus's rows from "Category" on, its total marked and named; a click while
// a lookup runs does nothing.
void TestDiyCorpusFilesWindow::onlinestatistics()
{
    const int pages = w().SearchHistoryAdvOfficePager2->pageCount();
    {
        DialogScript script;
        script.expectDialog(u"Form11"_s, statisticsanswer(2, false));
        // The flag is set by hand to stand for a running lookup. The options dialog is still
        // answered, but no request may follow and no page may be added.
        w().performinglookup = true;
        w().DIYCorpusFilesShowListAdvGlowButton26->click();
        w().performinglookup = false;
        KV_CALL(kvtest::verifyprompts(script));
        // The statistics can be asked for by either of two server calls, so the sum of both counts
        // has to be 0.
        QVERIFY(m_f->server().callCount(u"getcorpusstatistics"_s) +
                    m_f->server().callCount(u"getcorpusstatisticsL"_s) ==
                0);
        QCOMPARE(w().SearchHistoryAdvOfficePager2->pageCount(), pages);
    }
    DialogScript script;
    script.expectDialog(u"Form11"_s, statisticsanswer(2, true));
    w().DIYCorpusFilesShowListAdvGlowButton26->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The click can return before the server's answer has been handled, so the grid is read only
    // once the flag has gone back to false.
    KV_TRY_VERIFY(!w().performinglookup);
    kv::ui::StringGrid *grid = lastresultgrid();
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 33);
    DataSet &online = hub().KeyWordClientDataSet;
    QVERIFY(online.isOpen() && online.recordCount() > 0);
    // The first 4 rows are the three DIY texts and their total. The online total needs no row of
    // its own, because the last online record is the total and becomes the last row.
    QCOMPARE(grid->rowCount(), 4 + online.recordCount());
    QCOMPARE(grid->cellText(1, 3), u"DIY Corpus Total"_s);
    QCOMPARE(grid->cellText(1, grid->rowCount() - 1), u"Online Corpus Total"_s);
    QCOMPARE(grid->rowMarker(grid->rowCount() - 1), 1);
    online.first();
    QCOMPARE(grid->cellValue(0, 4).toLongLong(), 1);
    // An online field k stands in grid column k + 1: the category, field 1, in column 2 and the
    // token count, field 2, in column 3. Column 0 holds the row number, which starts again at 1.
    QCOMPARE(grid->cellText(2, 4), online.field(1).asString()); // the category under "Category"
    QCOMPARE(grid->cellValue(3, 4).toLongLong(), qint64(online.field(2).asInteger()));
    QVERIFY(w().SearchHistoryAdvOfficePager2->activePage()->property("Hint").toString().endsWith(
        u" File/Category List With Statistics"_s));

    // Rows with more fields than the table has columns fill the columns there are.
    DataSet wide;
    // The row has 40 fields, more than the grid's 31 columns. From the second field on, each holds
    // its own index, so a cell tells which field it came from.
    for (int k = 0; k < 40; ++k)
        wide.fieldDefs() << kv::dataset::FieldDef(u"f%1"_s.arg(k), kv::dataset::FieldType::Int32);
    wide.createDataSet();
    QVariantList values;
    for (int k = 0; k < 40; ++k)
        values << (k == 0 ? 100 : k);
    wide.appendRecord(values);
    online.setData(wide.data());
    // The rows are put straight into the online table and the statistics are called directly, so
    // neither the dialog nor the server has a part in this step.
    w().dodiystatistics(2, false);
    grid = lastresultgrid();
    QCOMPARE(grid->columnCount(), 31);
    // Column 30 is the last of the 31 and takes field 29, which holds 29. Fields 30 to 39 have no
    // column left and are dropped.
    QCOMPARE(grid->cellValue(30, grid->rowCount() - 1).toLongLong(), 29);
    // The single online row is also the last one, so it is marked as the total.
    QCOMPARE(grid->rowMarker(grid->rowCount() - 1), 1);
}

// The class with Q_OBJECT is defined in this source file, not in a header, so the generated moc
// code has to be included after it.
KV_WINDOW_TEST_MAIN(TestDiyCorpusFilesWindow)
#include "tst_diycorpusfiles_window.moc"
