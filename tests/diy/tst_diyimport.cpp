// The DIY import sources, the encoding check and the word list, through the real window:
// dialogs are answered by script, files come from a temporary folder per test.

#include "checks.h"
#include "mainwindowfixture.h"
#include "screenchecks.h"
#include "windowtestmain.h"

#include "KovarenClientCheckEncodingUnit4.h"
#include "diycorpusbuilder.h"
#include "tokenisercases.h"

#include "dataset/builtinpackets.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QTableView>

using kv::dataset::DataSet;
using kv::ui::DialogScript;

namespace {

// Writes the bytes as given: the file is opened without the text flag, so line ends, NUL
// characters and byte order marks reach the reader unchanged. The file is closed, and so flushed,
// when f leaves scope. An existing file of that name is overwritten.
void writefile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, because opening a file for writing does not create them. That
    // is what lets the folder tests pass paths such as "fiction/one.txt" straight away.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY2 returns from this helper alone. The test function that called it is marked as
    // failed but goes on to its next statement.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Builds the byte form by hand, one 16-bit unit at a time with the low byte first, so the result
// does not depend on the byte order of the machine. With bom set, the two mark bytes FF FE come
// first.
QByteArray utf16le(const QString &text, bool bom)
{
    QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        // Low byte, then high byte: U+00E9 becomes E9 00 and U+201C becomes 1C 20. Swapping the
        // two lines would give big-endian text, which the reader is not asked for here.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Answers the file dialog with these files, in this order, and the encoding index.
auto choosefiles(const QStringList &files, int encoding)
{
    // The list and the index are captured by value, since the answer runs later, when the button
    // click opens the dialog and this function has long returned. The list must not be empty, as
    // its first entry gives the folder.
    return [files, encoding](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        // The encoding box is a child added to the file dialog and is found by its object name.
        // The index counts as in the reader: 0 is UTF-16, 1 is UTF-8 and 2 is the system default.
        dialog->findChild<QComboBox *>(QStringLiteral("OpenTextFileDialog1Encoding"))->setCurrentIndex(encoding);
        QStringList quoted;
        for (const QString &f : files)
            quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
        // One folder serves the whole list, so the files of one call must lie side by side. The
        // names below carry no path and would mean nothing without it. Two files are passed on as
        // one string, "a.txt" "b.txt", each name in its own quotes.
        dialog->setDirectory(QFileInfo(files.first()).absolutePath());
        dialog->selectFile(quoted.join(u' '));
        return int(QDialog::Accepted);
    };
}

auto pickencoding(int index)
{
    // Answers the encoding list that follows the folder dialog. The row is selected before
    // Accepted is returned, because the import reads the choice after the dialog closes. The
    // callers here pass row 1, which reads their files as UTF-8.
    return [index](QDialog *d) {
        d->findChild<QListWidget *>(QStringLiteral("PickDialog1List"))->setCurrentRow(index);
        return int(QDialog::Accepted);
    };
}

// A plain function rather than a maker of lambdas, as there is nothing to capture. It can be
// handed to the script directly wherever a dialog is to be cancelled.
int rejectdialog(QDialog *)
{
    return QDialog::Rejected;
}

// Collects one field over the records in the order the table holds them, so comparing two lists
// checks the order and the number of rows as well as the values.
QStringList column(DataSet &t, const char *field)
{
    QStringList values;
    // A table that was never opened gives an empty list instead of a failed field lookup. A test
    // can therefore note the corpus before an import even when no earlier test has made one.
    if (!t.isOpen())
        return values;
    const int at = t.fieldByName(QString::fromLatin1(field)).index();
    for (int r = 0; r < t.recordCount(); ++r)
        values << t.valueAt(r, at).toString();
    return values;
}

// The seven tables of the DIY corpus as packets.
QList<QByteArray> corpuspackets(TForm2 &hub)
{
    QList<QByteArray> out;
    for (const DataSet *t :
         {&hub.DIYCorpusTextsClientDataSet1, &hub.DIYCorpusSentencesClientDataSet1, &hub.DIYCorpusWordsClientDataSet1,
          &hub.DIYCorpusWordInstancesClientDataSet1, &hub.DIYCorpusPairsClientDataSet1,
          &hub.DIYCorpusPairInstancesClientDataSet1, &hub.DIYCorpusSubTotalCountsClientDataSet1})
        out << t->data();
    return out;
}

} // namespace

// One window serves all the tests, so the corpus left by one test is still loaded when the next
// begins. The settings and the temporary folder are renewed by init(). A test that depends on a
// particular corpus makes it first with makepastedcorpus(). Most tests then queue the expected
// dialogs in a DialogScript, click a button, check that the prompts came as queued, and read the
// result from the tables of hub() and the widgets of w().
class TestDiyImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void probecardnumbers_data();
    void probecardnumbers();
    void importposition_data();
    void importposition();
    void probecardtexts_data();
    void probecardtexts();
    void readsencodings_data();
    void readsencodings();
    void refusesbadtext_data();
    void refusesbadtext();

    void wordlistfilters_data();
    void wordlistfilters();
    void wordlistcheckboxesrenumber();
    void emptywordlist();

    void pagesrenderwithoutsqueezing_data();
    void pagesrenderwithoutsqueezing();
    void pastedtextmakesnewcorpus();
    void tokenisercasesintables_data();
    void tokenisercasesintables();
    void importbuttonmodes_data();
    void importbuttonmodes();
    void foldernamesascategories_data();
    void foldernamesascategories();
    void encodingcheckedonce();
    void barfollowsthefiles();
    void encodingcheckeduntilasked();
    void wrongencodingpreviewed_data();
    void wrongencodingpreviewed();
    void skiptagsaskedonce_data();
    void skiptagsaskedonce();
    void retryrereadsthesamefile_data();
    void retryrereadsthesamefile();
    void cancelleddialogkeepscorpus_data();
    void cancelleddialogkeepscorpus();
    void nothingreadkeepscorpus_data();
    void nothingreadkeepscorpus();
    void notokenkeepscorpus_data();
    void notokenkeepscorpus();
    void longnamesshortened_data();
    void longnamesshortened();
    void probecorpusnamesthecards();
    void probecommandstops_data();
    void probecommandstops();

private:
    // Both accessors go through the fixture, so they can be used from initTestCase() until
    // cleanupTestCase() resets it, and not outside that span.
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // A corpus of one pasted text to start from.
    void makepastedcorpus(const QString &text);
    // Lives for the whole run, which is why state in the window carries over from one test to the
    // next.
    std::unique_ptr<MainWindowFixture> m_fixture;
    // Replaced for each data row, because Qt Test calls init() and cleanup() around every row and
    // not just around every test function.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Building the window is done once. If a check fails here, Qt Test skips the test functions, so
// none of them runs against forms that do not exist.
void TestDiyImport::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QVERIFY(Form5 && Form2);
}

// Puts back the settings that an import or a test can change: answering Yes to the tag question
// checks the skip item, and a choice in the encoding check is kept in diyencodingindex. The corpus
// tables are not cleared here.
void TestDiyImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w().DIYCategoryEdit1->setText(QStringLiteral("DIY"));
    w().DIYSkipTagsCheckItem->setChecked(false);
    w().ProcessEntitiesCheckItem9->setChecked(false);
    w().DIYSingleLineSpaceCheckItem15->setChecked(true);
    w().DIYParagraphRadioItem27->setChecked(true);
    // UTF-8. encodingcheckedonce and wrongencodingpreviewed compare this index after an import, so
    // a value left from an earlier row must not be able to satisfy them.
    w().diyencodingindex = 1;
}

// Destroying the folder object removes the folder with its files, so a folder import in the next
// row cannot pick up texts from this one.
void TestDiyImport::cleanup()
{
    m_dir.reset();
}

// The window is destroyed here, while the test run is still going on, and not later with the test
// object itself.
void TestDiyImport::cleanupTestCase()
{
    m_fixture.reset();
}

// Replaces whatever corpus is loaded, so the table holds exactly one text however many were there
// before. The text must contain a word, since a paste without one is turned away with messages
// that the empty script does not expect.
void TestDiyImport::makepastedcorpus(const QString &text)
{
    // Nothing is queued: pasting is expected to ask no questions, not even about the encoding. The
    // script has to exist before the click, because the click runs the whole import before it
    // returns.
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(text);
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
}

// ---- widget-free pieces

void TestDiyImport::probecardnumbers_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("expected");
    QTest::addRow("first of 120") << 1 << 120 << "001";
    QTest::addRow("tenth of 120") << 10 << 120 << "010";
    QTest::addRow("last of 120") << 120 << 120 << "120";
    QTest::addRow("one digit") << 7 << 9 << "7";
    QTest::addRow("first of 1000") << 1 << 1000 << "0001";
}

void TestDiyImport::probecardnumbers()
{
    QFETCH(int, n);
    QFETCH(int, lines);
    QFETCH(QString, expected);
    QCOMPARE(TForm5::probecardnumber(n, lines), expected);
}

// The expected value is 50 * (text + position / length) / texts, rounded. The text index counts
// from 0: for the fifth of five, half read, that is 50 * 4.5 / 5 = 45.
void TestDiyImport::importposition_data()
{
    QTest::addColumn<qint64>("text");
    QTest::addColumn<qint64>("texts");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("expected"); // of 50
    QTest::addRow("one text, start") << 0LL << 1LL << 0LL << 1000LL << 0;
    QTest::addRow("one text, half read") << 0LL << 1LL << 500LL << 1000LL << 25;
    QTest::addRow("one text, read") << 0LL << 1LL << 1000LL << 1000LL << 50;
    QTest::addRow("third of five, start") << 2LL << 5LL << 0LL << 1000LL << 20;
    QTest::addRow("fifth of five, half read") << 4LL << 5LL << 10000LL << 20000LL << 45;
    // An index equal to the number of texts stands for the finished import and gives the full 50,
    // although there is no text with that index.
    QTest::addRow("all five done") << 5LL << 5LL << 0LL << 0LL << 50;
    // 50 / 3 = 16.67 and 100 / 3 = 33.33
    QTest::addRow("second of three") << 1LL << 3LL << 0LL << 10LL << 17;
    QTest::addRow("third of three") << 2LL << 3LL << 0LL << 10LL << 33;
    // 12.5 and 37.5: halves to the even neighbour
    QTest::addRow("second of four") << 1LL << 4LL << 0LL << 10LL << 12;
    QTest::addRow("fourth of four") << 3LL << 4LL << 0LL << 10LL << 38;
    // A length of 0 must not be divided by. The empty text counts as nothing read yet, so the
    // second of two gives 50 * 1 / 2 = 25.
    QTest::addRow("an empty text") << 1LL << 2LL << 0LL << 0LL << 25;
    // 50 * 499.5 / 500 = 49.95, which rounds up to 50 before the last file is finished. At the
    // other end, the first of 500 files read almost to its end gives about 0.1 and stays at 0.
    QTest::addRow("500 files, the last half read") << 499LL << 500LL << 6000LL << 12000LL << 50;
    QTest::addRow("500 files, the first") << 0LL << 500LL << 11999LL << 12000LL << 0;
    // With no texts there is nothing to divide by, and the position is 0.
    QTest::addRow("no texts") << 0LL << 0LL << 0LL << 0LL << 0;
}

void TestDiyImport::importposition()
{
    QFETCH(qint64, text);
    QFETCH(qint64, texts);
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(int, expected);
    QCOMPARE(kv::diy::diyimportposition(text, texts, position, length), expected);
}

// U+200B marks a sentence border in the context strings, and a slash next to it marks a paragraph
// border. On the left of the node the slash follows the mark, on the right it comes before the
// mark, so each side needs its own rows.
void TestDiyImport::probecardtexts_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("sentenceonly");
    QTest::addColumn<QString>("joiner");
    QTest::addColumn<QString>("expected");
    const QString z(QChar(0x200B));
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    // The left side is cut after its last mark and the right side at its first, leaving " The cat
    // " and " on the mat.". The outer space is trimmed, and "It rained." and "Then" are dropped.
    QTest::addRow("sentence only keeps the node's sentence")
        << QStringLiteral("It rained.") + z + QStringLiteral(" The cat ")
        << QStringLiteral(" on the mat.") + z + QStringLiteral(" Then") << true << crlf2 << "The cat NODE on the mat.";
    // There is no space after the mark here. Cutting one character too many would turn "The cat"
    // into "he cat", which this row would show. The right side has no mark and is kept whole.
    QTest::addRow("sentence only keeps a first character")
        << QStringLiteral("Before.") + z + QStringLiteral("The cat ") << "." << true << crlf2 << "The cat NODE.";
    // The slash belongs to the border and not to the sentence, so it goes from both sides: "/New
    // paragraph " loses its first character and " ends./" its last.
    QTest::addRow("sentence only after a paragraph mark")
        << QStringLiteral("Before.") + z + QStringLiteral("/New paragraph ")
        << QStringLiteral(" ends./") + z + QStringLiteral("Next") << true << crlf2 << "New paragraph NODE ends.";
    // Without a mark neither side is cut. The spaces at both ends are trimmed, and the two spaces
    // before the node come out as one.
    QTest::addRow("sentence only, no marks: all of both")
        << "  whole left  "
        << " whole right" << true << crlf2 << "whole left NODE whole right";
    // A mark at the very first position of the right side leaves nothing to keep after the node.
    // The space of "left " stays between the words.
    QTest::addRow("sentence only, mark first on the right")
        << "left " << z + QStringLiteral("Next sentence") << true << crlf2 << "left NODE";
    // With the whole context kept, a bare mark simply disappears, as between "Two" and "three",
    // while a mark with its slash is replaced by the joiner on either side of the node.
    QTest::addRow("full context: paragraph marks become the joiner")
        << QStringLiteral("One.") + z + QStringLiteral("/Two ") + z + QStringLiteral("three ")
        << QStringLiteral(" four./") + z + QStringLiteral("Five.") + z + QStringLiteral(" Six") << false << crlf2
        << "One.\r\n\r\nTwo three NODE four.\r\n\r\nFive. Six";
    QTest::addRow("full context with <p> as the joiner")
        << QStringLiteral("One.") + z + QStringLiteral("/Two ")
        << QStringLiteral(" three./") + z + QStringLiteral("Four") << false << "<p>"
        << "One.<p>Two NODE three.<p>Four";
}

void TestDiyImport::probecardtexts()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, sentenceonly);
    QFETCH(QString, joiner);
    QFETCH(QString, expected);
    QCOMPARE(TForm5::probecardtext(left, QStringLiteral("NODE"), right, sentenceonly, joiner), expected);
}

// The encoding numbers are 0 for UTF-16, 1 for UTF-8 and 2 for the system default. The expected
// text never starts with U+FEFF: a byte order mark is skipped and not handed on as a character.
void TestDiyImport::readsencodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("expected");
    const QString text = QStringLiteral("Caf\u00E9 of the na\u00EFve \u201Cbear\u201D");
    QTest::addRow("UTF-8") << text.toUtf8() << 1 << text;
    QTest::addRow("UTF-8, its mark skipped") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << 1 << text;
    QTest::addRow("UTF-16") << utf16le(text, false) << 0 << text;
    QTest::addRow("UTF-16, its mark skipped") << utf16le(text, true) << 0 << text;
    // With the system default, a mark at the start of the file decides the encoding. Without one,
    // the bytes are read as single-byte text, as in the two rows further down.
    QTest::addRow("system default, UTF-16 by its mark") << utf16le(text, true) << 2 << text;
    QTest::addRow("system default, UTF-8 by its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << 2 << text;
    QTest::addRow("system default, Latin-1 without a mark")
        << QByteArray("Caf\xE9 of the na\xEFve bear") << 2 << QStringLiteral("Caf\u00E9 of the na\u00EFve bear");
    // The first literal ends right after \x93 because b, e and a are hexadecimal digits and would
    // be taken into the escape. In Windows-1252 the byte 80 is the euro sign and 85 the ellipsis.
    // 81 has no character there and comes back as U+0081 instead of failing the file.
    QTest::addRow("system default, Windows-1252 quotes and signs")
        << QByteArray("\x93"
                      "bear\x94 \x80 \x85 \x9F \x81")
        << 2 << QStringLiteral("\u201Cbear\u201D \u20AC \u2026 \u0178 \u0081");
    // An empty file is readable and gives an empty string. It differs from a missing file, which
    // raises an error in refusesbadtext().
    QTest::addRow("empty file") << QByteArray() << 1 << QString();
}

void TestDiyImport::readsencodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, expected);
    const QString path = m_dir->filePath(QStringLiteral("t.txt"));
    writefile(path, bytes);
    QCOMPARE(kv::diy::readdiytextfile(path, encoding), expected);
}

// An encoding of -1 is a signal to the test: the file is not written, and the read is tried as
// UTF-8 on a path that does not exist.
void TestDiyImport::refusesbadtext_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    // E9 opens a three-byte sequence in UTF-8, and the space after it cannot continue one, so the
    // bytes are not valid UTF-8.
    QTest::addRow("Latin-1 read as UTF-8") << QByteArray("caf\xE9 au lait") << 1;
    // Three bytes do not divide into 16-bit units, so the last byte would be left over.
    QTest::addRow("odd byte count read as UTF-16") << QByteArray("abc") << 0;
    // These bytes are valid UTF-8, as a zero byte is the character NUL: "T" becomes 54 00. The
    // reader has to look for NUL characters itself, since decoding alone raises no error.
    QTest::addRow("UTF-16 read as UTF-8 holds NUL characters") << utf16le(QStringLiteral("The end."), false) << 1;
    QTest::addRow("missing file") << QByteArray() << -1;
}

void TestDiyImport::refusesbadtext()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    const QString path = m_dir->filePath(QStringLiteral("bad.txt"));
    if (encoding >= 0)
        writefile(path, bytes);
    bool raised = false;
    // Only std::runtime_error is caught, so an exception of another type fails the test. The
    // message must contain the path, because the user sees it and has to know which file is meant.
    try {
        kv::diy::readdiytextfile(path, encoding < 0 ? 1 : encoding);
    } catch (const std::runtime_error &e) {
        raised = true;
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
    }
    // Without the flag, a read that quietly returned some text would pass, as the check inside the
    // handler would never run.
    QVERIFY(raised);
}

// ---- the word list over a lexicon written by hand

namespace {

// The forms with their frequencies and classes; rows in no particular order.
void filllexicon(DataSet &words)
{
    struct Row {
        const char *form;
        int freq, cls;
    };
    const Row rows[] = {{"cat", 3, 0}, {",", 9, 1},   {"2", 4, 2},    {"the", 7, 0}, {"a", 3, 0},
                        {".", 7, 1},   {"dog", 1, 0}, {"1990", 3, 2}, {"sat", 4, 0}};
    // The table is emptied first, since the tests before may have left a corpus in it. The ids
    // then run from 1 to 9 in the order of the rows above.
    words.emptyDataSet();
    int id = 0;
    for (const Row &r : rows)
        words.appendRecord({QVariant(), ++id, QString::fromLatin1(r.form), r.freq, r.cls});
}

// Joins the row number and the form as shown, for example "2 sat", so one comparison covers the
// filter, the sort order and the numbering. The rows are read in the clone's order.
QStringList shownlist(DataSet &clone)
{
    QStringList shown;
    const int number = clone.fieldByName(QStringLiteral("rownumber")).index();
    const int form = clone.fieldByName(QStringLiteral("lex_form")).index();
    for (int r = 0; r < clone.recordCount(); ++r)
        shown << clone.valueAt(r, number).toString() + u' ' + clone.valueAt(r, form).toString();
    return shown;
}

} // namespace

// Each row names the classes that stay visible. The numbers count the visible rows, so the same
// form has a different number from case to case: "sat" is 2, 3, 4 or 5.
void TestDiyImport::wordlistfilters_data()
{
    QTest::addColumn<bool>("hidepunctuation");
    QTest::addColumn<bool>("hidenumbers");
    QTest::addColumn<QStringList>("expected");
    // Falling frequency, ties in ascending form order, numbered as shown.
    QTest::addRow("words only") << true << true
                                << QStringList{QStringLiteral("1 the"), QStringLiteral("2 sat"), QStringLiteral("3 a"),
                                               QStringLiteral("4 cat"), QStringLiteral("5 dog")};
    // "2 2" is the form "2" in second place. It shares the frequency 4 with "sat" and comes first
    // because digits sort before letters. For the same reason "1990" stands ahead of "a" and "cat"
    // at frequency 3.
    QTest::addRow("words and numbers") << true << false
                                       << QStringList{QStringLiteral("1 the"), QStringLiteral("2 2"),
                                                      QStringLiteral("3 sat"), QStringLiteral("4 1990"),
                                                      QStringLiteral("5 a"),   QStringLiteral("6 cat"),
                                                      QStringLiteral("7 dog")};
    QTest::addRow("words and punctuation")
        << false << true
        << QStringList{QStringLiteral("1 ,"), QStringLiteral("2 ."),   QStringLiteral("3 the"), QStringLiteral("4 sat"),
                       QStringLiteral("5 a"), QStringLiteral("6 cat"), QStringLiteral("7 dog")};
    QTest::addRow("everything") << false << false
                                << QStringList{QStringLiteral("1 ,"), QStringLiteral("2 ."),   QStringLiteral("3 the"),
                                               QStringLiteral("4 2"), QStringLiteral("5 sat"), QStringLiteral("6 1990"),
                                               QStringLiteral("7 a"), QStringLiteral("8 cat"), QStringLiteral("9 dog")};
}

// Calls the sort and filter step directly on a lexicon without texts or instances behind it. The
// result is checked twice, in the clone table and in the row count of the grid that shows it.
void TestDiyImport::wordlistfilters()
{
    QFETCH(bool, hidepunctuation);
    QFETCH(bool, hidenumbers);
    QFETCH(QStringList, expected);
    filllexicon(hub().DIYCorpusWordsClientDataSet1);
    w().sortandfilterdiywordlist(hidepunctuation, hidenumbers);
    QCOMPARE(shownlist(hub().DIYWordsCloneClientDataSet1), expected);
    QCOMPARE(w().DIYWordListDBAdvGrid5->model()->rowCount(), expected.size());
    // The made-up lexicon matches no loaded text, so it is cleared before another test can take it
    // for part of a corpus.
    hub().DIYCorpusWordsClientDataSet1.emptyDataSet();
}

// The first call also sets the two check boxes to match its arguments. Each click after that has
// to filter and number the list again without a further call from the test.
void TestDiyImport::wordlistcheckboxesrenumber()
{
    filllexicon(hub().DIYCorpusWordsClientDataSet1);
    w().sortandfilterdiywordlist(true, true);
    QVERIFY(w().DIYWordListHidePunctuationCheckBox1->isChecked());
    QVERIFY(w().DIYWordListHideDigitsCheckBox1->isChecked());
    w().DIYWordListHideDigitsCheckBox1->click();
    QCOMPARE(
        shownlist(hub().DIYWordsCloneClientDataSet1),
        (QStringList{QStringLiteral("1 the"), QStringLiteral("2 2"), QStringLiteral("3 sat"), QStringLiteral("4 1990"),
                     QStringLiteral("5 a"), QStringLiteral("6 cat"), QStringLiteral("7 dog")}));
    w().DIYWordListHideDigitsCheckBox1->click();
    QCOMPARE(shownlist(hub().DIYWordsCloneClientDataSet1),
             (QStringList{QStringLiteral("1 the"), QStringLiteral("2 sat"), QStringLiteral("3 a"),
                          QStringLiteral("4 cat"), QStringLiteral("5 dog")}));
    // A number hidden again keeps the place it was last shown at.
    DataSet &words = hub().DIYCorpusWordsClientDataSet1;
    // Looks in the full lexicon and not in the clone, because the form is filtered out there at
    // this point. It was the fourth row while numbers were visible, and the second click, which
    // numbered the visible rows again, must not have touched it.
    QVERIFY(words.locate(QStringLiteral("lex_form"), {QStringLiteral("1990")}));
    QCOMPARE(words.fieldByName(QStringLiteral("rownumber")).asInteger(), 4);

    // The search box may be absent, and this part is then left out. Record 2 of the filtered list
    // is "sat". A click on row 0 of the grid does not move to another record, so it is that word
    // which lands in the box.
    if (w().DIYSearchAdvEdit3) {
        hub().DIYWordsCloneClientDataSet1.setRecNo(2);
        w().DIYWordListDBAdvGrid5ClickCell(0, 1); // a header cell: the current row's word
        QCOMPARE(w().DIYSearchAdvEdit3->text(), QStringLiteral("sat"));
    }
    words.emptyDataSet();
}

// With no records there is no current word. The click on the first data row has to return without
// one and must not add a row to the grid.
void TestDiyImport::emptywordlist()
{
    hub().DIYCorpusWordsClientDataSet1.emptyDataSet();
    w().sortandfilterdiywordlist(true, true);
    QCOMPARE(hub().DIYWordsCloneClientDataSet1.recordCount(), 0);
    w().DIYWordListDBAdvGrid5ClickCell(1, 1);
    QCOMPARE(w().DIYWordListDBAdvGrid5->model()->rowCount(), 0);
}

// ---- the pages as a person sees them (KV_SCREENSHOT_DIR keeps the pictures)

void TestDiyImport::pagesrenderwithoutsqueezing_data()
{
    QTest::addColumn<QString>("page");
    QTest::addRow("Wordlist Tools") << "DIYTextToolWordListAdvOfficePage";
    QTest::addRow("Import Text") << "DIYToolImportTextAdvOfficePage";
    QTest::addRow("Advanced Settings") << "DIYAdvancedSettingsAdvOfficePage1";
    QTest::addRow("Corpus Files") << "SaveLoadDIYCorpusAdvOfficePage";
    QTest::addRow("Progress") << "ProgressTabAdvOfficePage";
}

// Shows one page at a fixed window size and asks squeezedcontrol() for a control that gets less
// room than it needs. An empty answer means there is none, otherwise the text is used as the
// failure message.
void TestDiyImport::pagesrenderwithoutsqueezing()
{
    QFETCH(QString, page);
    // The normal window state comes first, since a maximised window would not take the size set on
    // the next line.
    w().setWindowState(Qt::WindowNoState);
    w().resize(984, 661);
    w().allowmaintabchanges = true;
    // This page is normally seen while an import runs. Here it is filled by hand with a long
    // label, a bar part of the way along and an enabled button, so the layout is measured with
    // realistic content.
    if (page == QLatin1String("ProgressTabAdvOfficePage")) {
        w().ProgressTabLabel->setText(QStringLiteral("Processing text file 12 of 500:"));
        w().ProgressTabAdvSmoothProgressBar2->setValue(20);
        w().CancelWordlistButton->setEnabled(true);
        w().MainOfficePager->setActivePage(w().ProgressTabAdvOfficePage);
    } else {
        // The pages sit in pagers inside one another. Each outer page has to be the active one, or
        // the page under test stays hidden and the visibility check further down fails.
        w().MainOfficePager->setActivePage(w().SearchTab);
        w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
        w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
        w().DIYTextToolsAdvOfficePager1->setActivePage(w().findChild<QWidget *>(page));
    }
    // Sizes mean little before the window is on screen. After it is exposed, the pending events
    // are handled so that the layouts have settled before anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&w()));
    QApplication::processEvents();
    QWidget *shown = w().findChild<QWidget *>(page);
    QVERIFY(shown && shown->isVisible());
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w().grab().save(QStringLiteral("%1/diy_%2.png").arg(dir, page));
    // Every visible, named control gets at least the room it asks for.
    const QString squeezed = kvtest::squeezedcontrol(shown);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
    // The button and the active page are put back, so the tests after this one do not start on the
    // progress page with a cancel button that has no import behind it.
    w().CancelWordlistButton->setEnabled(false);
    w().MainOfficePager->setActivePage(w().SearchTab);
}

// ---- the sources through the window

void TestDiyImport::pastedtextmakesnewcorpus()
{
    // 10 tokens: The cat sat . The dog sat 2 times . ; 7 forms: the cat sat . dog 2 times.
    makepastedcorpus(QStringLiteral("The cat sat. The dog sat 2 times."));
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    QCOMPARE(column(texts, "filename"), QStringList{QStringLiteral("Pasted Text")});
    QCOMPARE(column(texts, "textcategory"), QStringList{QStringLiteral("DIY")});
    QCOMPARE(w().DIYCorpusDisplayname, QStringLiteral("Pasted Text"));
    QCOMPARE(w().DIYWordlistSummaryLabelTag, 10);
    QCOMPARE(w().DIYWordlistSummaryLabel->text(), QStringLiteral("DIY Wordlist has 10 words and 7 types"));
    // Five of the seven types are listed: the full stop and "2" are hidden, as punctuation and
    // numbers are by default. "sat" and "the" both occur twice and stand in alphabetical order,
    // followed by the three words that occur once.
    QCOMPARE(shownlist(hub().DIYWordsCloneClientDataSet1),
             (QStringList{QStringLiteral("1 sat"), QStringLiteral("2 the"), QStringLiteral("3 cat"),
                          QStringLiteral("4 dog"), QStringLiteral("5 times")}));
    QCOMPARE(w().DIYTextToolsAdvOfficePager1->activePage(), w().DIYTextToolWordListAdvOfficePage);
    // The import moves to the progress page and locks the tabs while it works. Afterwards the
    // search tab must be back, the tabs free again and the cancel button off.
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QVERIFY(w().allowmaintabchanges);
    QVERIFY(!w().CancelWordlistButton->isEnabled());
}

// Each case of the tokeniser's table, as a file imported with "Create new corpus...": the
// sentences, the instances with their lexicon forms, the pairs and the counts as stored.
void TestDiyImport::tokenisercasesintables_data()
{
    diycases::addtokenisercases();
}

// Sends one case through the real file import and rebuilds the expected strings from the stored
// tables. The tables are checked in turn: sentences, lexicon and instances, pairs, then the counts
// of the text.
void TestDiyImport::tokenisercasesintables()
{
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(QStringList, sentences);
    QFETCH(QStringList, tokens);
    QFETCH(QString, counts);

    // The options are words separated by spaces. A word that is absent means the default: tags and
    // entities are left alone, single line breaks count as spaces, and paragraph mode 27 is
    // chosen.
    const QStringList set = options.split(u' ', Qt::SkipEmptyParts);
    w().DIYSkipTagsCheckItem->setChecked(set.contains(QStringLiteral("tags")));
    w().ProcessEntitiesCheckItem9->setChecked(set.contains(QStringLiteral("entities")));
    w().DIYSingleLineSpaceCheckItem15->setChecked(!set.contains(QStringLiteral("nosingle")));
    (set.contains(QStringLiteral("mode25"))   ? w().DIYParagraphRadioItem25
     : set.contains(QStringLiteral("mode26")) ? w().DIYParagraphRadioItem26
                                              : w().DIYParagraphRadioItem27)
        ->setChecked(true);
    const QString file = m_dir->filePath(QStringLiteral("case.txt"));
    writefile(file, text.toUtf8());

    // The import's own questions, answered so that the settings stay as chosen.
    DialogScript script;
    // The expected prompts are queued in the order the import raises them: file dialog, encoding
    // check, tag question, entity question. The conditions below work out from the text and the
    // options which of them will come.
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({file}, 1));
    // True if the text contains at least one of the parts. The search is case-sensitive, which is
    // why the tag check lists both "<p>" and "<P>".
    auto has = [&](std::initializer_list<const char *> parts) {
        return std::any_of(parts.begin(), parts.end(), [&](const char *p) { return text.contains(QLatin1String(p)); });
    };
    // A text without " the ", " of " or " a " does not look like English to the import and brings
    // up the encoding check. Accepting it unchanged keeps UTF-8.
    if (!has({" the ", " of ", " a "}))
        script.expectDialog(QStringLiteral("Form4"), [](QDialog *) { return int(QDialog::Accepted); });
    // The question comes when tags are present and the skip item is still off. No is the answer
    // that leaves the item as this case set it. The entity question below follows the same
    // pattern.
    if (!set.contains(QStringLiteral("tags")) && has({"<p>", "<P>", "<p/>", "<P/>"}))
        script.expectMessage(QStringLiteral("Do you want to skip tags?"), kv::ui::No);
    if (!set.contains(QStringLiteral("entities")) && has({"&#", "&amp;", "&gt;", "&lt;"}))
        script.expectMessage(QStringLiteral("Do you want to process entities?"), kv::ui::No);
    // A text without a token makes no corpus (notokenkeepscorpus): the one before stays.
    const QList<QByteArray> before = corpuspackets(hub());
    if (tokens.isEmpty())
        script.expectMessage(QStringLiteral("No words were found in the selected files."), kv::ui::Ok)
            .expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w().DIYCreateWordlistfromFileAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    if (tokens.isEmpty()) {
        QVERIFY(corpuspackets(hub()) == before);
        return;
    }

    TForm2 &h = hub();
    DataSet &sentenceTable = h.DIYCorpusSentencesClientDataSet1;
    QStringList storedSentences;
    for (int r = 0; r < sentenceTable.recordCount(); ++r) {
        auto value = [&](const char *f) {
            return sentenceTable.valueAt(r, sentenceTable.fieldByName(QString::fromLatin1(f)).index());
        };
        // There is a single text, so its id is 1 throughout. Sentences are numbered from 1 across
        // the whole text and do not start again with a new paragraph.
        QCOMPARE(value("idcorpustexts").toInt(), 1);
        QCOMPARE(value("sentenceno").toInt(), r + 1);
        // The sentence is filled in last. A chained arg() call searches the text inserted so far,
        // so a "%1" inside an earlier value could be replaced by a later one.
        storedSentences << QStringLiteral("%1 %2 %3")
                               .arg(value("paragraphno").toInt())
                               .arg(value("paragraphfeature").toInt())
                               .arg(value("cb_string").toString());
    }
    QCOMPARE(storedSentences, sentences);

    // The lexicon by id, then the instances in text order.
    DataSet &words = h.DIYCorpusWordsClientDataSet1;
    // Two views of the lexicon: by id, to turn the ids of the instances into forms, and by form,
    // to compare the stored frequencies with the instances counted below.
    QMap<int, QPair<QString, int>> lexicon;
    QMap<QString, int> frequency;
    for (int r = 0; r < words.recordCount(); ++r) {
        auto value = [&](const char *f) { return words.valueAt(r, words.fieldByName(QString::fromLatin1(f)).index()); };
        lexicon.insert(value("lex_id").toInt(), {value("lex_form").toString(), value("lex_class").toInt()});
        frequency.insert(value("lex_form").toString(), value("lex_freq").toInt());
    }
    DataSet &instances = h.DIYCorpusWordInstancesClientDataSet1;
    // Keyed by the position in the text. QMap keeps its keys sorted, so values() gives the tokens
    // in text order whatever the order of the rows in the table.
    QMap<int, QString> inText;
    QMap<QString, int> counted;
    for (int r = 0; r < instances.recordCount(); ++r) {
        auto value = [&](const char *f) {
            return instances.valueAt(r, instances.fieldByName(QString::fromLatin1(f)).index()).toInt();
        };
        const auto form = lexicon.value(value("lex_id"));
        ++counted[form.first];
        inText.insert(value("word_number_in_text"), QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                                        .arg(form.first)
                                                        .arg(form.second)
                                                        .arg(value("sentenceid"))
                                                        .arg(value("word_start"))
                                                        .arg(value("word_end"))
                                                        .arg(value("kwic_start"))
                                                        .arg(value("kwic_end")));
    }
    // The strings hold form, class, sentence and the four offsets. The last key must equal the
    // number of tokens as well: a skipped position would push it above that number.
    QCOMPARE(inText.values(), tokens);
    if (!tokens.isEmpty())
        QCOMPARE(inText.lastKey(), int(tokens.size()));
    // Each stored frequency has to equal the number of instances with that form. The maps must
    // also have the same keys, so a lexicon entry that no instance uses would show up here.
    QCOMPARE(frequency, counted);

    // Each pair row counted out by position.
    DataSet &pairs = h.DIYCorpusPairsClientDataSet1;
    // A row holds one pair of forms with eight counters, freq1 to freq8, one for each distance. It
    // is unrolled into single entries: freq3 = 2 gives the same line, ending in 3, twice.
    QStringList storedPairs;
    for (int r = 0; r < pairs.recordCount(); ++r) {
        auto value = [&](const QString &f) { return pairs.valueAt(r, pairs.fieldByName(f).index()); };
        for (int k = 1; k <= 8; ++k)
            for (int n = value(QStringLiteral("freq%1").arg(k)).toInt(); n > 0; --n)
                storedPairs << QStringLiteral("%1 %2 %3")
                                   .arg(value(QStringLiteral("lex_form1")).toString(),
                                        value(QStringLiteral("lex_form2")).toString())
                                   .arg(k);
    }
    // Sorted so that the order of the rows in the table does not matter. The number of unrolled
    // entries must also be the number of stored pair instances, one for each occurrence.
    storedPairs.sort();
    QCOMPARE(storedPairs, diycases::pairsof(tokens));
    QCOMPARE(h.DIYCorpusPairInstancesClientDataSet1.recordCount(), storedPairs.size());

    DataSet &countTable = h.DIYCorpusSubTotalCountsClientDataSet1;
    // The counts are kept as one row per text, so a single file gives a single row.
    QCOMPARE(countTable.recordCount(), 1);
    auto count = [&](const QString &f) { return countTable.valueAt(0, countTable.fieldByName(f).index()).toInt(); };
    kv::diy::DIYTextCounts stored;
    stored.subtotal = count(QStringLiteral("subtotal"));
    stored.subtotalwords = count(QStringLiteral("subtotalwords"));
    stored.typecount = count(QStringLiteral("typecount"));
    stored.numbersindigits = count(QStringLiteral("numbersindigits"));
    stored.otherpunctuation = count(QStringLiteral("otherpunctuation"));
    stored.totalwordlengths = count(QStringLiteral("totalwordlengths"));
    // The fields are numbered from 1 and the array from 0, so letterwordcount1 goes to index 0 and
    // letterwordcount14 to index 13. Longer words share one separate counter.
    for (int k = 1; k <= 14; ++k)
        stored.letterwordcount[std::size_t(k - 1)] = count(QStringLiteral("letterwordcount%1").arg(k));
    stored.letterwordcount15ormore = count(QStringLiteral("letterwordcount15ormore"));
    stored.sentencecount = count(QStringLiteral("sentencecount"));
    stored.paragraphcount = count(QStringLiteral("paragraphcount"));
    QCOMPARE(diycases::countstext(stored), counts);
    QCOMPARE(count(QStringLiteral("textid")), 1);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, int(tokens.size()));
}

// The create buttons replace the pasted text made at the start of the test, and the add buttons
// keep it in first place. A corpus of one text is displayed under the name of that text, one of
// several texts as "DIY Corpus".
void TestDiyImport::importbuttonmodes_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("displayname");
    QTest::addRow("Create new corpus...")
        << "DIYCreateWordlistfromFileAdvGlowButton" << QStringList{QStringLiteral("a")} << "a";
    QTest::addRow("Add to corpus...") << "DIYAddFilestoWordlistAdvGlowButton"
                                      << QStringList{QStringLiteral("Pasted Text"), QStringLiteral("a")}
                                      << "DIY Corpus";
    QTest::addRow("Create from folder...") << "DIYCreateWordlistfromFolderAdvGlowButton"
                                           << QStringList{QStringLiteral("a"), QStringLiteral("b")} << "DIY Corpus";
    QTest::addRow("Add from folder...") << "DIYAddFoldertoWordlistAdvGlowButton"
                                        << QStringList{QStringLiteral("Pasted Text"), QStringLiteral("a"),
                                                       QStringLiteral("b")}
                                        << "DIY Corpus";
    QTest::addRow("Make new corpus") << "DIYMemotoNewWordlistAdvGlowButton"
                                     << QStringList{QStringLiteral("Pasted Text")} << "Pasted Text";
    // The memo still holds the text it was filled with, so the same text is added a second time.
    // Equal names are not merged, and the corpus then has two texts.
    QTest::addRow("Add to corpus") << "DIYAddMemotoWordlistAdvGlowButton"
                                   << QStringList{QStringLiteral("Pasted Text"), QStringLiteral("Pasted Text")}
                                   << "DIY Corpus";
}

void TestDiyImport::importbuttonmodes()
{
    QFETCH(QString, buttonName);
    QFETCH(QStringList, texts);
    QFETCH(QString, displayname);
    makepastedcorpus(QStringLiteral("The first text of the corpus."));
    // The two text files contain " of ", so no encoding check comes up. A folder import takes
    // "b.TXT" in spite of its capitals and passes over "notes.md".
    writefile(m_dir->filePath(QStringLiteral("a.txt")), "A text of a kind.");
    writefile(m_dir->filePath(QStringLiteral("b.TXT")), "Another text of the same kind.");
    writefile(m_dir->filePath(QStringLiteral("notes.md")), "Not a text file of the corpus.");

    DialogScript script;
    // The name of the button tells which dialogs to expect. The file buttons open the file dialog,
    // the folder buttons open the folder dialog and then the encoding list, and the memo buttons
    // match neither condition and open none.
    if (buttonName.contains(QLatin1String("Files")) || buttonName.endsWith(QLatin1String("fromFileAdvGlowButton")))
        script.expectDialog(QStringLiteral("OpenTextFileDialog1"),
                            choosefiles({m_dir->filePath(QStringLiteral("a.txt"))}, 1));
    if (buttonName.contains(QLatin1String("Folder")))
        script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
            .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1));
    auto *button = w().findChild<QPushButton *>(buttonName);
    QVERIFY(button);
    button->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"), texts);
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "idcorpustexts").size(), texts.size());
    QCOMPARE(w().DIYCorpusDisplayname, displayname);
}

// With folder names in use, a text takes the name of the folder it lies in. Otherwise all of them
// get the category typed in the edit box.
void TestDiyImport::foldernamesascategories_data()
{
    QTest::addColumn<bool>("usefolders");
    QTest::addColumn<QStringList>("categories");
    QTest::addRow("folder names") << true
                                  << QStringList{QStringLiteral("fiction"), QStringLiteral("fiction"),
                                                 QStringLiteral("news")};
    QTest::addRow("the typed category") << false
                                        << QStringList{QStringLiteral("Mine"), QStringLiteral("Mine"),
                                                       QStringLiteral("Mine")};
}

void TestDiyImport::foldernamesascategories()
{
    QFETCH(bool, usefolders);
    QFETCH(QStringList, categories);
    writefile(m_dir->filePath(QStringLiteral("fiction/one.txt")), "The story of a cat.");
    writefile(m_dir->filePath(QStringLiteral("fiction/two.Txt")), "The story of a dog.");
    writefile(m_dir->filePath(QStringLiteral("news/three.txt")), "The news of the day.");
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(usefolders);
    w().DIYCategoryEdit1->setText(QStringLiteral("Mine"));

    DialogScript script;
    script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
        .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1));
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // Subfolders are searched too. The texts of "fiction" come before the one of "news", and the
    // names are stored without their extension, whatever its case.
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"),
             (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "textcategory"), categories);
}

// Two UTF-8 files are opened with UTF-16 chosen. The first brings up the encoding check, UTF-8 is
// picked there, and that choice must then hold for the second file without another question.
void TestDiyImport::encodingcheckedonce()
{
    // Even byte counts, so that read as UTF-16 they make a text of other characters.
    const QByteArray first = "It was the end of a day.";
    const QByteArray second = "Then came the rest of it";
    // An odd number of bytes would be refused as UTF-16 outright. With 24 bytes the first file
    // reads as 12 characters: "It", the bytes 49 74, turns into U+7449. The check then comes up
    // because the text does not look like English.
    QCOMPARE(first.size() % 2, 0);
    QCOMPARE(second.size() % 2, 0);
    const QString a = m_dir->filePath(QStringLiteral("a.txt")), b = m_dir->filePath(QStringLiteral("b.txt"));
    writefile(a, first);
    writefile(b, second);

    DialogScript script;
    QString previewbefore, previewafter;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({a, b}, 0))
        .expectDialog(QStringLiteral("Form4"), [&](QDialog *d) {
            auto *form = static_cast<TForm4 *>(d);
            previewbefore = form->Memo1->toPlainText();
            // Clicking the UTF-8 choice reads the preview again at once, so the memo is taken
            // before and after the click.
            form->findChild<QRadioButton *>(QStringLiteral("AdvOfficeRadioGroup1Item1"))->click();
            previewafter = form->Memo1->toPlainText();
            // The form is closed through its own button and not by a fixed return value, so the
            // result passed back is the one the button has set.
            form->AdvGlowButton2->click();
            return form->result();
        });
    w().DIYCreateWordlistfromFileAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(previewbefore != QString::fromUtf8(first));
    QCOMPARE(previewafter, QString::fromUtf8(first));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "corpustext"),
             (QStringList{QString::fromUtf8(first), QString::fromUtf8(second)}));
    QCOMPARE(w().diyencodingindex, 1);
    // After an import from files the memo shows the text read last, which is the second file here.
    QCOMPARE(w().PlainTextMemoForKeyWords->toPlainText(), QString::fromUtf8(second));
}

// Over the files of a folder the bar runs once from empty to full: each file moves it within its
// own fifth, and while a file is being read (its encoding asked about) it shows the files before.
void TestDiyImport::barfollowsthefiles()
{
    // The third body contains none of the common English words and raises the encoding check in
    // the middle of the run. The fourth is left empty here and gets 25,000 characters from the
    // loop below.
    QStringList bodies{QStringLiteral("The first of the texts."), QStringLiteral("The second of the texts."),
                       QStringLiteral("Zzz qqq xxx."), QString(), QStringLiteral("The last of the texts.")};
    // Long enough for the tokeniser to report within it.
    for (int i = 0; i < 1000; ++i)
        bodies[3] += QStringLiteral("The fourth text goes on. ");
    for (qsizetype k = 0; k < bodies.size(); ++k)
        writefile(m_dir->filePath(QStringLiteral("%1.txt").arg(k + 1)), bodies[k].toUtf8());
    QProgressBar *bar = w().ProgressTabAdvSmoothProgressBar2;
    QList<QPair<QString, int>> seen;
    // Values are recorded together with the label shown at that moment, and only while the label
    // is about files. Later stages may use the bar in their own way and are left out.
    const QMetaObject::Connection c = connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
        if (w().ProgressTabLabel->text().startsWith(QLatin1String("Processing text file")))
            seen << qMakePair(w().ProgressTabLabel->text(), v);
    });
    QPair<QString, int> whileread;
    DialogScript script;
    script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
        .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1))
        .expectDialog(QStringLiteral("Form4"), [&](QDialog *) {
            // At this moment file 3 is being read and two of five are finished, so the bar must
            // stand at 50 * 2 / 5 = 20.
            whileread = qMakePair(w().ProgressTabLabel->text(), bar->value());
            return int(QDialog::Accepted);
        });
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    // The lambda refers to local variables, while its context is the test object, which outlives
    // them. The connection has to end before this function does.
    disconnect(c);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 5);
    QCOMPARE(whileread, qMakePair(QStringLiteral("Processing text file 3 of 5:"), 20));
    QVERIFY(!seen.isEmpty());
    int last = 0;
    bool within = false;
    for (const auto &[label, value] : seen) {
        // Splitting "Processing text file 3 of 5:" at the spaces and counting from 0 gives the
        // file number as field 3.
        const int k = label.section(u' ', 3, 3).toInt();
        // File k may move the bar from (k - 1) * 10 to k * 10, so file 4 from 30 to 40, and the
        // bar may never fall back.
        QVERIFY2(value >= last && value >= (k - 1) * 10 && value <= k * 10,
                 qPrintable(QStringLiteral("%1 %2 after %3").arg(label).arg(value).arg(last)));
        // At least one value strictly between 30 and 40 shows that the bar also moves inside a
        // long file and not just from one file to the next.
        within = within || (k == 4 && value > 30 && value < 40);
        last = value;
    }
    QVERIFY(within);
    QCOMPARE(last, 50);
}

// The check goes on file after file until one of them raises it; once answered it rests.
void TestDiyImport::encodingcheckeduntilasked()
{
    QStringList files;
    // The first text reads like English. The second does not and raises the check. The third would
    // raise it as well, but by then the question has been answered, so the script queues a single
    // answer.
    for (const char *body : {"The first of the texts.", "Zzz qqq xxx.", "Yyy www vvv."}) {
        files << m_dir->filePath(QStringLiteral("%1.txt").arg(files.size() + 1));
        writefile(files.last(), body);
    }
    QString asked;
    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles(files, 1))
        .expectDialog(QStringLiteral("Form4"), [&](QDialog *d) {
            // The form keeps the name of the file it asks about. Noting it proves that the second
            // file was the cause and not the first or the third.
            asked = static_cast<TForm4 *>(d)->currentfilename;
            return int(QDialog::Accepted);
        });
    w().DIYCreateWordlistfromFileAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(asked, files.at(1));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 3);
}

void TestDiyImport::wrongencodingpreviewed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding"); // chosen in the file dialog
    QTest::addColumn<QString>("preview");
    QTest::addColumn<int>("chosen"); // in the encoding check; -1 cancels it
    QTest::addColumn<QString>("expected");
    const QString cafe = QStringLiteral("Caf\u00E9 of the day.");
    // The E9 byte is not valid UTF-8 in front of a space, so the preview shows U+FFFD in its
    // place. Reading the file again as Windows Default gives the accented letter.
    QTest::addRow("Latin-1 read as UTF-8, Windows Default chosen")
        << QByteArray("Caf\xE9 of the day.") << 1 << QStringLiteral("Caf\uFFFD of the day.") << 2 << cafe;
    // An empty preview means that the exact text is not compared, just that something was shown.
    // The literal is broken after \x93 because C, a and f are hexadecimal digits and would be
    // drawn into the escape.
    QTest::addRow("Windows-1252 read as UTF-16, Windows Default chosen")
        << QByteArray("\x93"
                      "Caf\xE9\x94 of the day.")
        << 0 << QString() << 2
        << QStringLiteral("\u201C"
                          "Caf\u00E9\u201D of the day.");
    QTest::addRow("UTF-16 read as UTF-8, Unicode chosen") << utf16le(cafe, false) << 1 << QString() << 0 << cafe;
    QTest::addRow("Latin-1 read as UTF-8, cancelled")
        << QByteArray("Caf\xE9 of the day.") << 1 << QStringLiteral("Caf\uFFFD of the day.") << -1 << QString();
}

// A file that is not valid in the chosen encoding brings the encoding check with a preview,
// whatever the text holds; another encoding chosen there reads it.
void TestDiyImport::wrongencodingpreviewed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, preview);
    QFETCH(int, chosen);
    QFETCH(QString, expected);
    const QString file = m_dir->filePath(QStringLiteral("cafe.txt"));
    writefile(file, bytes);

    // This can be an empty list if no corpus has been loaded yet. The cancelled row compares with
    // whatever is found here.
    const QStringList before = column(hub().DIYCorpusTextsClientDataSet1, "corpustext");
    QString shown, caption, reread;
    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({file}, encoding))
        .expectDialog(QStringLiteral("Form4"), [&](QDialog *d) {
            auto *form = static_cast<TForm4 *>(d);
            shown = form->Memo1->toPlainText();
            caption = form->findChild<QRadioButton *>(QStringLiteral("AdvOfficeRadioGroup1Item2"))->text();
            // Cancelling returns before a choice is clicked, so reread stays empty. It is compared
            // further down only when an encoding was chosen.
            if (chosen < 0)
                return int(QDialog::Rejected);
            // The radio buttons are named after the encoding numbers, so 2 picks
            // "AdvOfficeRadioGroup1Item2", the one whose caption was noted above.
            form->findChild<QRadioButton *>(QStringLiteral("AdvOfficeRadioGroup1Item%1").arg(chosen))->click();
            reread = form->Memo1->toPlainText();
            return int(QDialog::Accepted);
        });
    if (chosen < 0)
        script.expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w().DIYCreateWordlistfromFileAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(caption, QStringLiteral("Windows Default"));
    if (!preview.isEmpty())
        QCOMPARE(shown, preview);
    QVERIFY(!shown.isEmpty());
    // Cancelled, the corpus is as it was.
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "corpustext"),
             expected.isEmpty() ? before : QStringList{expected});
    if (chosen >= 0) {
        QCOMPARE(reread, expected); // the preview follows the choice
        QCOMPARE(w().diyencodingindex, chosen);
    }
}

// NoButton means that the question must not appear, because the skip item is checked already. Yes
// checks the item and No leaves it off.
void TestDiyImport::skiptagsaskedonce_data()
{
    QTest::addColumn<bool>("skipatstart");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("skipafter");
    QTest::addRow("off, answered Yes") << false << int(kv::ui::Yes) << true;
    QTest::addRow("off, answered No") << false << int(kv::ui::No) << false;
    QTest::addRow("on: never asked") << true << int(kv::ui::NoButton) << true;
}

void TestDiyImport::skiptagsaskedonce()
{
    QFETCH(bool, skipatstart);
    QFETCH(int, answer);
    QFETCH(bool, skipafter);
    const QString a = m_dir->filePath(QStringLiteral("a.txt")), b = m_dir->filePath(QStringLiteral("b.txt"));
    // Both files contain paragraph tags, one in small and one in capital letters, yet a single
    // answer is queued. After a No the second file must not ask again either.
    writefile(a, "<p>The first of the texts.</p>");
    writefile(b, "<P>The second of the texts.</P>");
    w().DIYSkipTagsCheckItem->setChecked(skipatstart);

    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({a, b}, 1));
    if (answer != kv::ui::NoButton)
        script.expectMessage(QStringLiteral("The text contains <p> tags.\n\nDo you want to skip tags?"),
                             kv::ui::Button(answer));
    w().DIYCreateWordlistfromFileAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().DIYSkipTagsCheckItem->isChecked(), skipafter);
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 2);
}

void TestDiyImport::retryrereadsthesamefile_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::addRow("not valid UTF-8") << false;
    QTest::addRow("cannot be opened") << true;
}

void TestDiyImport::retryrereadsthesamefile()
{
    QFETCH(bool, unreadable);
    const QString bad = m_dir->filePath(QStringLiteral("bad.txt")), good = m_dir->filePath(QStringLiteral("good.txt"));
    // A folder under a text file's name cannot be opened as one, not even by root.
    if (unreadable)
        QVERIFY(QDir().mkdir(bad));
    else
        writefile(bad, QByteArray("Caf\xE9 of the day."));
    writefile(good, "The good text of the two.");
    makepastedcorpus(QStringLiteral("The first text of the corpus."));

    // A file not valid in the encoding is previewed first; "Continue" keeps the encoding, so
    // the file is reported, and each Retry previews it again.
    auto keepencoding = [](QDialog *) { return int(QDialog::Accepted); };
    DialogScript script;
    script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({bad, good}, 1));
    // Two rounds on the same file: Retry has it read once more, and Ignore passes on to good.txt.
    // The preview comes up in both rounds if the bytes can be read but are not valid. A path that
    // cannot be opened has nothing to preview.
    for (kv::ui::Button answer : {kv::ui::Retry, kv::ui::Ignore}) {
        if (!unreadable)
            script.expectDialog(QStringLiteral("Form4"), keepencoding);
        script.expectMessage(QStringLiteral("Error opening file:\n") + bad, answer);
    }
    w().DIYAddFilestoWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The first error message is at position 1, right after the file dialog, or at position 2 when
    // the encoding check came in between.
    QCOMPARE(script.prompts().at(unreadable ? 1 : 2).caption, QStringLiteral("Cannot open file"));
    // The ignored file leaves no trace, and the good one is still added behind the text that was
    // there before.
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"),
             (QStringList{QStringLiteral("Pasted Text"), QStringLiteral("good")}));
}

void TestDiyImport::cancelleddialogkeepscorpus_data()
{
    QTest::addColumn<QString>("buttonName");
    // Of the folder source: 0 folder cancelled, 1 pick cancelled, 2 both answered on an empty folder.
    QTest::addColumn<int>("dialogsanswered");
    QTest::addRow("file dialog") << "DIYAddFilestoWordlistAdvGlowButton" << 0;
    QTest::addRow("file dialog of a new corpus") << "DIYCreateWordlistfromFileAdvGlowButton" << 0;
    QTest::addRow("folder dialog") << "DIYAddFoldertoWordlistAdvGlowButton" << 0;
    QTest::addRow("encoding pick") << "DIYCreateWordlistfromFolderAdvGlowButton" << 1;
    QTest::addRow("a folder without text files") << "DIYCreateWordlistfromFolderAdvGlowButton" << 2;
}

// Stops the import at different dialogs and compares the lexicon packet, the token count, the
// summary and the shown list with their values from before the click.
void TestDiyImport::cancelleddialogkeepscorpus()
{
    QFETCH(QString, buttonName);
    QFETCH(int, dialogsanswered);
    makepastedcorpus(QStringLiteral("The only text of the corpus."));
    const QByteArray before = hub().DIYCorpusWordsClientDataSet1.data();
    const QStringList wordsbefore = shownlist(hub().DIYWordsCloneClientDataSet1);
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    const QString summary = w().DIYWordlistSummaryLabel->text();

    DialogScript script;
    if (buttonName.contains(QLatin1String("Folder"))) {
        if (dialogsanswered == 0) {
            script.expectDialog(QStringLiteral("FolderDialog1"), rejectdialog);
        } else {
            // The Markdown file lies in a subfolder, so the folder is not empty, and the search
            // has to go down into it and still find no text file.
            writefile(m_dir->filePath(QStringLiteral("sub/notes.md")), "No text file of the corpus.");
            // The two answers have different types, a function and a lambda. The explicit
            // std::function gives both arms of the conditional a common type.
            script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
                .expectDialog(QStringLiteral("PickDialog1"),
                              dialogsanswered == 1 ? std::function<int(QDialog *)>(rejectdialog) : pickencoding(1));
            // Finding no files is explained first. The general message about the cancelled import
            // follows it, as it does after a cancelled dialog.
            if (dialogsanswered == 2)
                script.expectMessage(QStringLiteral("No TXT files were found in the folder"), kv::ui::Ok);
        }
    } else {
        script.expectDialog(QStringLiteral("OpenTextFileDialog1"), rejectdialog);
    }
    script.expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w().findChild<QPushButton *>(buttonName)->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"), QStringList{QStringLiteral("Pasted Text")});
    QCOMPARE(hub().DIYCorpusWordsClientDataSet1.data(), before);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().DIYWordlistSummaryLabel->text(), summary);
    QCOMPARE(shownlist(hub().DIYWordsCloneClientDataSet1), wordsbefore);
    // A stopped import must leave the tabs usable. If they stayed locked, the user could not get
    // to other pages any more.
    QVERIFY(w().allowmaintabchanges);
}

// Ignore goes on to the second file, which then fails as well. Abort ends the import at the first,
// so the second is never opened.
void TestDiyImport::nothingreadkeepscorpus_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<kv::ui::Button>("answer"); // to the first file's error
    QTest::addRow("a folder of binary files, each ignored") << true << kv::ui::Ignore;
    QTest::addRow("binary files, each ignored") << false << kv::ui::Ignore;
    QTest::addRow("binary files, the first aborted") << false << kv::ui::Abort;
}

// Files that all fail to read make no corpus: the user is told, and the corpus stays.
void TestDiyImport::nothingreadkeepscorpus()
{
    QFETCH(bool, folder);
    QFETCH(kv::ui::Button, answer);
    makepastedcorpus(QStringLiteral("The only text of the corpus."));
    const QByteArray before = hub().DIYCorpusWordsClientDataSet1.data();
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    const QString a = m_dir->filePath(QStringLiteral("a.txt")), b = m_dir->filePath(QStringLiteral("b.txt"));
    // The length is given because the literals contain zero bytes, at which a plain conversion
    // from a C string would stop. The first file is valid UTF-8 but holds a NUL character. The
    // second also has FE, a byte that UTF-8 never uses.
    writefile(a, QByteArray("\x00\x01\x02\x03", 4));
    writefile(b, QByteArray("\x7F\x00\xFE\x00", 4));

    auto keepencoding = [](QDialog *) { return int(QDialog::Accepted); };
    DialogScript script;
    if (folder)
        script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
            .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1));
    else
        script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles({a, b}, 1));
    // A file that cannot be read in the chosen encoding is previewed before the error is reported.
    // Keeping UTF-8 in the check therefore leads straight to the error message.
    script.expectDialog(QStringLiteral("Form4"), keepencoding)
        .expectMessage(QStringLiteral("Error opening file:\n") + a, answer);
    // The second file gets an encoding check of its own. Having answered the first one does not
    // switch off the preview for files that are not valid.
    if (answer == kv::ui::Ignore)
        script.expectDialog(QStringLiteral("Form4"), keepencoding)
            .expectMessage(QStringLiteral("Error opening file:\n") + b, kv::ui::Ignore);
    // The wording depends on the source: the folder is named by its path in the form usual on the
    // platform, while selected files are not listed.
    script.expectMessage(folder ? QStringLiteral("No text could be read from the TXT files in the folder:\n") +
                                      QDir::toNativeSeparators(m_dir->path())
                                : QStringLiteral("No text could be read from the selected files."),
                         kv::ui::Ok);
    script.expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    (folder ? w().DIYCreateWordlistfromFolderAdvGlowButton : w().DIYCreateWordlistfromFileAdvGlowButton)->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"), QStringList{QStringLiteral("Pasted Text")});
    QCOMPARE(hub().DIYCorpusWordsClientDataSet1.data(), before);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().DIYCorpusDisplayname, QStringLiteral("Pasted Text"));
}

void TestDiyImport::notokenkeepscorpus_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QStringList>("texts"); // a file each, or the pasted text
    // Spaces, a tab, a no-break space and line breaks: a file or a paste that is not empty but
    // gives no token.
    const QStringList blanks{QStringLiteral("  \t \u00a0\r\n\r\n  "), QStringLiteral("\n")};
    QTest::addRow("a folder of empty files")
        << "DIYCreateWordlistfromFolderAdvGlowButton" << QStringList{QString(), QString()};
    QTest::addRow("a folder of blank files, added") << "DIYAddFoldertoWordlistAdvGlowButton" << blanks;
    QTest::addRow("empty and blank files")
        << "DIYCreateWordlistfromFileAdvGlowButton" << QStringList{QString(), blanks.first()};
    QTest::addRow("an empty file, added") << "DIYAddFilestoWordlistAdvGlowButton" << QStringList{QString()};
    QTest::addRow("blank pasted text") << "DIYMemotoNewWordlistAdvGlowButton" << QStringList{blanks.first()};
    QTest::addRow("empty pasted text, added") << "DIYAddMemotoWordlistAdvGlowButton" << QStringList{QString()};
    // Tokens, every one of them punctuation: still no word to search for.
    const QString punctuation = QStringLiteral("... !!! ,,, -- ;; ?? () \"\"");
    QTest::addRow("punctuation pasted") << "DIYMemotoNewWordlistAdvGlowButton" << QStringList{punctuation};
    QTest::addRow("punctuation pasted, added") << "DIYAddMemotoWordlistAdvGlowButton" << QStringList{punctuation};
    QTest::addRow("a file of punctuation, added")
        << "DIYAddFilestoWordlistAdvGlowButton" << QStringList{punctuation + QStringLiteral("\n!")};
}

// Texts that hold no word (nothing, or punctuation only) make no corpus and add nothing: the
// user is told, and the corpus stays exactly as it was.
void TestDiyImport::notokenkeepscorpus()
{
    QFETCH(QString, buttonName);
    QFETCH(QStringList, texts);
    makepastedcorpus(QStringLiteral("The only text of the corpus."));
    const QList<QByteArray> before = corpuspackets(hub());
    const qint32 tokens = w().DIYWordlistSummaryLabelTag;
    const QString summary = w().DIYWordlistSummaryLabel->text();
    const QStringList wordsbefore = shownlist(hub().DIYWordsCloneClientDataSet1);

    // "Memo" occurs in the names of the two paste buttons and "Folder" in those of the two folder
    // buttons. What remains are the file buttons.
    const bool pasted = buttonName.contains(QLatin1String("Memo"));
    const bool folder = buttonName.contains(QLatin1String("Folder"));
    QStringList files;
    // For a paste the loop ends before its first round, so no files are written and the list stays
    // empty.
    for (qsizetype i = 0; i < texts.size() && !pasted; ++i) {
        files << m_dir->filePath(QStringLiteral("text%1.txt").arg(i));
        writefile(files.last(), texts.at(i).toUtf8());
    }
    DialogScript script;
    QString told;
    if (pasted) {
        w().PlainTextMemoForKeyWords->setPlainText(texts.first());
        told = QStringLiteral("No words were found in the pasted text.");
    } else {
        if (folder) {
            script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
                .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1));
            told = QStringLiteral("No words were found in the TXT files in the folder:\n") +
                   QDir::toNativeSeparators(m_dir->path());
        } else {
            script.expectDialog(QStringLiteral("OpenTextFileDialog1"), choosefiles(files, 1));
            told = QStringLiteral("No words were found in the selected files.");
        }
        // Nothing in the first file reads like English: the encoding check asks once.
        script.expectDialog(QStringLiteral("Form4"), [](QDialog *) { return int(QDialog::Accepted); });
    }
    // Noted after the paste has been put in, since a refused import must leave the user's text in
    // the memo and not clear or replace it.
    const QString memo = w().PlainTextMemoForKeyWords->toPlainText();
    script.expectMessage(told, kv::ui::Ok).expectMessage(QStringLiteral("Text import cancelled."), kv::ui::Ok);
    w().findChild<QPushButton *>(buttonName)->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The reason is the last message but one, ahead of "Text import cancelled.". Other tests queue
    // just a part of a message, so the full text is compared here on its own.
    QCOMPARE(script.prompts().at(script.prompts().size() - 2).text, kv::ui::messageText(told));
    // Compared with QVERIFY, so a difference is reported without printing the packets of seven
    // tables.
    QVERIFY(corpuspackets(hub()) == before);
    QCOMPARE(w().DIYWordlistSummaryLabelTag, tokens);
    QCOMPARE(w().DIYWordlistSummaryLabel->text(), summary);
    QCOMPARE(shownlist(hub().DIYWordsCloneClientDataSet1), wordsbefore);
    QCOMPARE(w().DIYCorpusDisplayname, QStringLiteral("Pasted Text"));
    QCOMPARE(w().PlainTextMemoForKeyWords->toPlainText(), memo);
    QVERIFY(w().allowmaintabchanges);
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
}

void TestDiyImport::longnamesshortened_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("category"); // as kept
    QTest::addColumn<QString>("filename"); // as kept
    QTest::addColumn<QStringList>("told"); // in the message, in order; none: no message
    const QString longfolder = QStringLiteral("A category far longer than its field can hold, by far");
    // The file name is 220 characters long and is kept up to 200. The category is kept up to 45
    // characters.
    const QString longfile = QString(QLatin1Char('f')).repeated(220);
    QTest::addRow("names that fit") << QStringLiteral("Fiction") << QStringLiteral("story") << QStringLiteral("Fiction")
                                    << QStringLiteral("story") << QStringList{};
    // A single shortened name is told in one sentence. Two or more get a heading with their number
    // and then an entry for each, with the file name ahead of its category.
    QTest::addRow("a long category") << longfolder << QStringLiteral("story") << longfolder.left(45)
                                     << QStringLiteral("story")
                                     << QStringList{QStringLiteral("The category \"%1\" is too long for the DIY corpus "
                                                                   "and has been shortened to \"%2\".")
                                                        .arg(longfolder, longfolder.left(45))};
    QTest::addRow("a long category and file name")
        << longfolder << longfile << longfolder.left(45) << longfile.left(200)
        << QStringList{QStringLiteral("2 names are too long for the DIY corpus and have been shortened:"),
                       QStringLiteral("File name \"%1\" is now \"%2\"").arg(longfile, longfile.left(200)),
                       QStringLiteral("Category \"%1\" is now \"%2\"").arg(longfolder, longfolder.left(45))};
}

// A file name or category longer than the texts table holds is kept in part, and the user is
// told so once per name.
void TestDiyImport::longnamesshortened()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, category);
    QFETCH(QString, filename);
    QFETCH(QStringList, told);
    // The second file's category is the first one's: it is told once.
    for (const QString &name : {file, QStringLiteral("zzz")})
        writefile(m_dir->filePath(folder + u'/' + name + QStringLiteral(".txt")), "The story of a cat and a dog.");
    // The long category comes from the name of the folder, so the option that uses folder names
    // has to be on.
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(true);

    DialogScript script;
    script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(m_dir->path()))
        .expectDialog(QStringLiteral("PickDialog1"), pickencoding(1));
    if (!told.isEmpty())
        script.expectMessage(told.first(), kv::ui::Ok);
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "textcategory"), (QStringList{category, category}));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"), (QStringList{filename, QStringLiteral("zzz")}));
    if (!told.isEmpty()) {
        // The script was given just the first part. The whole message is searched here, each
        // search starting where the part before was found, so the parts must appear in the given
        // order.
        const QString text = script.prompts().last().text;
        qsizetype at = 0;
        for (const QString &part : told) {
            at = text.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part));
        }
    }
}

// Makes a probe corpus from 120 concordance lines. Each line becomes a text of its own, named by
// its padded number and its citation, with the category typed in the input dialog.
void TestDiyImport::probecorpusnamesthecards()
{
    DataSet &lines = hub().LeftLinesClientDataSet1;
    kv::dataset::loadBuiltinPacket(94, lines);
    for (int i = 1; i <= 120; ++i) {
        lines.append();
        // Required fields get a 0 first, so that posting the record is not refused. The text
        // fields are set after this loop, because a value set earlier could be overwritten by it.
        for (const QString &name : lines.fieldNames())
            if (lines.fieldByName(name).def().required)
                lines.fieldByName(name).setInteger(0);
        lines.fieldByName(QStringLiteral("citationfield")).setValue(QStringLiteral("Book %1").arg(i));
        lines.fieldByName(QStringLiteral("LeftFull")).setValue(QStringLiteral("Some words before the "));
        lines.fieldByName(QStringLiteral("NodeString")).setValue(QStringLiteral("cat"));
        lines.fieldByName(QStringLiteral("RightFull")).setValue(QStringLiteral(" of line %1.").arg(i));
        lines.post();
    }
    lines.setRecNo(7);
    // The handler works out which side to use from the grid where the menu was opened: this grid
    // goes with the left lines. The string set next is the one offered as the category.
    w().lastpopupsender = w().DBAdvGrid1;
    w().lastpopupstring = QStringLiteral("cat");
    // Whether the merge question comes depends on the tests that ran before, so it is looked up
    // here. The test then works both on its own and in the full run.
    const bool hadcorpus = w().DIYWordlistSummaryLabelTag > 0;

    // As on the program's first probe corpus, whatever ran before.
    w().diyproberemembershown = false;

    DialogScript script;
    // No starts a new corpus. With Yes the old texts would stay, and the count of 120 would not
    // hold.
    if (hadcorpus)
        script.expectMessage(QStringLiteral("Do you want to merge the new probe corpus"), kv::ui::No);
    QString offered;
    script.expectDialog(QStringLiteral("InputQuery"), [&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("InputQueryEdit"));
        // The offered text is noted before it is replaced, so the default and the typed category
        // can be told apart in the checks.
        offered = edit->text();
        edit->setText(QStringLiteral("Probe cats"));
        return int(QDialog::Accepted);
    });
    script.expectMessage(QStringLiteral("The probe corpus has been created.  Remember a probe corpus"), kv::ui::Ok);
    w().AdvStickyPopupMenu1MenuItems13Click();
    lines.close();
    QCOMPARE(offered, QStringLiteral("cat"));

    const QStringList names = column(hub().DIYCorpusTextsClientDataSet1, "filename");
    QCOMPARE(names.size(), 120);
    QCOMPARE(names.first(), QStringLiteral("001: Book 1"));
    QCOMPARE(names.at(9), QStringLiteral("010: Book 10"));
    QCOMPARE(names.last(), QStringLiteral("120: Book 120"));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "textcategory").last(), QStringLiteral("Probe cats"));
    // The card is the left context, the node and the right context in one string. The spaces
    // between them come from the contexts themselves.
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "corpustext").first(),
             QStringLiteral("Some words before the cat of line 1."));
    QCOMPARE(w().DIYCorpusDisplayname, QStringLiteral("Probe Corpus"));
    // The cards are working data for the import and must be used up, or the next probe corpus
    // could take them in again.
    QVERIFY(w().diyprobecards.isEmpty());
}

void TestDiyImport::probecommandstops_data()
{
    QTest::addColumn<bool>("linesopen");
    QTest::addRow("the side shows no lines") << false;
    QTest::addRow("the category is cancelled") << true;
}

// Two ways for the command to end without a corpus. With no lines open it stops without a prompt,
// so the script stays empty. With a line open it asks about the loaded corpus, then for the
// category, and the second dialog is cancelled.
void TestDiyImport::probecommandstops()
{
    QFETCH(bool, linesopen);
    makepastedcorpus(QStringLiteral("The only text of the corpus."));
    DataSet &lines = hub().RightLinesClientDataSet1;
    if (linesopen) {
        kv::dataset::loadBuiltinPacket(94, lines);
        lines.append();
        for (const QString &name : lines.fieldNames())
            if (lines.fieldByName(name).def().required)
                lines.fieldByName(name).setInteger(0);
        // One record filled with zeros is enough here, as the command is stopped before any card
        // becomes a text.
        lines.post();
    } else {
        lines.close();
    }
    w().lastpopupsender = w().DBAdvGrid2;
    // A leftover card is put in beforehand. If a stopped command cleared the list or added to it,
    // the comparison at the end would fail.
    w().diyprobecards = QStringList{QStringLiteral("an earlier card")};

    DialogScript script;
    if (linesopen)
        script.expectMessage(QStringLiteral("You already have a DIY corpus loaded."), kv::ui::Yes)
            .expectDialog(QStringLiteral("InputQuery"), rejectdialog);
    w().AdvStickyPopupMenu1MenuItems13Click();
    lines.close();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(column(hub().DIYCorpusTextsClientDataSet1, "filename"), QStringList{QStringLiteral("Pasted Text")});
    QCOMPARE(w().diyprobecards, QStringList{QStringLiteral("an earlier card")});
    // The card was put there by this test and nothing has used it, so it is removed to keep it out
    // of a later probe corpus.
    w().diyprobecards.clear();
}

// The include below brings in the code that moc generates for this class. A class with Q_OBJECT
// that is declared in a .cpp file needs it there, after its declaration, or the program does not
// link.
KV_WINDOW_TEST_MAIN(TestDiyImport)
#include "tst_diyimport.moc"
