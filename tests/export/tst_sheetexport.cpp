// The sheet writers: the workbook read back by independent readers (olefile, xlrd, and a walk
// of its records), the CSV text byte for byte, and saves that fail.

#include "export/csvwriter.h"
#include "export/xlswriter.h"
#include "savefile.h"
#include "waits.h"

#include "failingdevice.h"
#include "tempdir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace kv::exporting;

namespace {

const QString greek = QStringLiteral("λέξη Ελληνικά");
const QString cyrillic = QStringLiteral("слово Кириллица");
// U+1F600, outside the basic plane: a surrogate pair in UTF-16.
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

SheetColumn column(const QString &header, int width, bool numeric = false, Alignment a = Alignment::Left)
{
    // Hidden and wrap keep the defaults of SheetColumn; the tests set them afterwards where they
    // matter.
    SheetColumn c;
    c.header = header;
    c.widthPixels = width;
    c.numeric = numeric;
    c.alignment = a;
    return c;
}

// What the readers found in a workbook, or a failed test.
struct ReadBack {
    // The whole answer of the reader script: the stream names, the length of the longest record
    // and the sheets.
    QJsonObject book;
    // The single entry of the book's sheets, with its name, size, cells, column widths and
    // formats.
    QJsonObject sheet;
};

bool readBack(const QString &path, ReadBack &out)
{
    QProcess p;
    p.start(QStringLiteral(KV_PYTHON3), {QStringLiteral(KV_XLSDUMP), path});
    if (!p.waitForStarted(kvtest::kEventWaitMs)) {
        qWarning("cannot run %s: %s", KV_PYTHON3, qPrintable(p.errorString()));
        return false;
    }
    // Nothing is sent to the script; closing its input keeps it from waiting for any.
    p.closeWriteChannel();
    if (!p.waitForFinished(kvtest::kEventWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("the readers failed on %s:\n%s", qPrintable(path), p.readAllStandardError().constData());
        return false;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &err);
    // A null document means that the output was not JSON, for instance because something else was
    // printed along with it.
    if (doc.isNull()) {
        qWarning("unreadable output: %s", qPrintable(err.errorString()));
        return false;
    }
    out.book = doc.object();
    const QJsonArray sheets = out.book.value(QLatin1String("sheets")).toArray();
    if (sheets.size() != 1) {
        qWarning("expected one sheet, found %d", int(sheets.size()));
        return false;
    }
    out.sheet = sheets.first().toObject();
    return true;
}

// The cell as the test expects it back: a number, a text or nothing.
QJsonValue expectedCell(const SheetColumn &col, const QString &text)
{
    // Tested before the number, so an empty cell in a numeric column is expected to be nothing,
    // not 0 and not an empty text.
    if (text.isEmpty())
        return QJsonValue::Null;
    bool ok = false;
    // The C locale reads "1,234" as 1234 and refuses "n/a". Both conditions below must hold for a
    // number, so digits in a column not marked numeric are expected back as text.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (col.numeric && ok)
        return v;
    // The expected text is cut by the program's own function, so this comparison cannot notice a
    // wrong cut; longCellsAreCut checks that function against fixed lengths.
    return QJsonObject{{QStringLiteral("text"), cutAtCharacter(text, kXlsMaxCellChars)}};
}

// Every shown cell of the sheet, header included, compared with what xlrd read.
void compareCells(const Sheet &sheet, const QJsonObject &read)
{
    // Position i in the file stands for column shown[i] of the sheet, so hidden columns leave no
    // gap: with column 3 of six hidden, file column 3 is sheet column 4. A failed check in here
    // returns from this helper alone; the calling test is marked as failed but runs on.
    const QList<qsizetype> shown = sheet.shownColumns();
    QCOMPARE(read.value(QLatin1String("nrows")).toInt(), sheet.rows.size() + 1);
    QCOMPARE(read.value(QLatin1String("ncols")).toInt(), shown.size());
    const QJsonArray cells = read.value(QLatin1String("cells")).toArray();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString h = sheet.columns.at(shown.at(i)).header;
        QCOMPARE(cells.at(0).toArray().at(i), QJsonValue(QJsonObject{{QStringLiteral("text"), h}}));
    }
    // The header takes row 0 of the file, so row r of the sheet is read back from row r + 1.
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QJsonArray row = cells.at(r + 1).toArray();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const qsizetype c = shown.at(i);
            const QJsonValue want = expectedCell(sheet.columns.at(c), sheet.cell(r, c));
            // The message is put together for a mismatch alone, as the large sheet brings 390,000
            // cells through here.
            if (row.at(i) != want)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2: got %3, want %4")
                                     .arg(r + 1)
                                     .arg(i)
                                     .arg(QString::fromUtf8(QJsonDocument(QJsonArray{row.at(i)}).toJson()),
                                          QString::fromUtf8(QJsonDocument(QJsonArray{want}).toJson()))));
        }
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // compare with content that is not empty or check the size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The workbook tests build a sheet in memory, save it to a folder of their own and hand the file
// to readBack, then to compareCells. The CSV tests need no reader, as they compare bytes.
class TestSheetExport : public QObject {
    Q_OBJECT
private slots:
    void xlsReadsBackAsTheSheet();
    void largeXlsStaysWithinRecordLimits();
    void xlsLimits_data();
    void xlsLimits();
    void longCellsAreCut_data();
    void longCellsAreCut();
    void csvFields_data();
    void csvFields();
    void csvFile();
    void failedSaveKeepsThePreviousFile_data();
    void failedSaveKeepsThePreviousFile();
};

void TestSheetExport::xlsReadsBackAsTheSheet()
{
    Sheet sheet;
    sheet.columns = {column(QStringLiteral("#"), 40, true, Alignment::Right),
                     column(QStringLiteral("Left"), 200, false, Alignment::Right),
                     column(QStringLiteral("Node"), 90, false, Alignment::Centre),
                     column(QStringLiteral("Card"), 300),
                     column(QStringLiteral("Citation"), 0),
                     column(QStringLiteral("Frequency"), 80, true)};
    // With this column hidden the file has five columns, and Frequency moves from 5 to 4, the
    // index used in the checks below.
    sheet.columns[3].hidden = true;
    sheet.columns[1].wrap = true;
    // The rows mix the awkward cases: a separator in a number, a surrogate pair, quotes, a word in
    // a numeric column, and a last row with three cells for six columns.
    sheet.rows = {
        {QStringLiteral("1"), greek, QStringLiteral("word"), QStringLiteral("hidden text"), QString(),
         QStringLiteral("1,234")},
        {QStringLiteral("2"), cyrillic, emoji + QStringLiteral(" smile"), QString(), QStringLiteral("BNC, 1991"),
         QStringLiteral("3.25")},
        {QStringLiteral("3"), QString(), QStringLiteral("a \"quoted\" one"), QString(), QString(),
         QStringLiteral("n/a")},
        {QStringLiteral("4"), QStringLiteral("same"), QStringLiteral("same")},
    };
    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xls"));
    QString error;
    QVERIFY2(saveXls(sheet, path, &error), qPrintable(error));

    ReadBack read;
    QVERIFY(readBack(path, read));
    QVERIFY(read.book.value(QLatin1String("streams")).toArray().contains(QStringLiteral("Workbook")));
    QCOMPARE(read.sheet.value(QLatin1String("name")).toString(), QStringLiteral("Sheet1"));
    compareCells(sheet, read.sheet);
    // Numbers as the program shows them, thousands separator included, are numbers.
    const QJsonArray cells = read.sheet.value(QLatin1String("cells")).toArray();
    // These values are spelled out because compareCells works out its expectations by a rule of
    // its own; fixed numbers show that the rule itself is right.
    QCOMPARE(cells.at(1).toArray().at(4), QJsonValue(1234.0));
    QCOMPARE(cells.at(2).toArray().at(4), QJsonValue(3.25));
    QCOMPARE(cells.at(3).toArray().at(4), QJsonValue(QJsonObject{{QStringLiteral("text"), QStringLiteral("n/a")}}));
    QCOMPARE(cells.at(1).toArray().at(0), QJsonValue(1.0));

    // Widths of the shown columns in order: the width-0 column is there with width 0.
    const QJsonObject widths = read.sheet.value(QLatin1String("widths")).toObject();
    // Workbook widths are in 1/256 of a character, here with 7 pixels to the character, rounded
    // down: 40 pixels give 10240 / 7 = 1462. The hidden column has no entry.
    const QList<int> wantWidths = {40 * 256 / 7, 200 * 256 / 7, 90 * 256 / 7, 0, 80 * 256 / 7};
    QCOMPARE(widths.size(), wantWidths.size());
    for (qsizetype i = 0; i < wantWidths.size(); ++i)
        QCOMPARE(widths.value(QString::number(i)).toInt(), wantWidths.at(i));
    QCOMPARE(xlsColumnWidth(64), 2340);

    // Header bold, cells not; alignment 1 left, 2 centre, 3 right; wrap where asked.
    const QJsonArray formats = read.sheet.value(QLatin1String("formats")).toArray();
    // In file order: the first two columns ask for right, the third for centre, and the last two
    // keep the default, left. The last is numeric, so being numeric does not by itself move a
    // column to the right.
    const QList<int> wantAlign = {3, 3, 2, 1, 1};
    for (qsizetype i = 0; i < wantAlign.size(); ++i) {
        const QJsonObject header = formats.at(0).toArray().at(i).toObject();
        const QJsonObject cell = formats.at(1).toArray().at(i).toObject();
        QVERIFY(header.value(QLatin1String("bold")).toBool());
        QVERIFY(!cell.value(QLatin1String("bold")).toBool());
        QCOMPARE(header.value(QLatin1String("align")).toInt(), wantAlign.at(i));
        QCOMPARE(cell.value(QLatin1String("align")).toInt(), wantAlign.at(i));
        // Column 1 is the one with wrap set; a flag that leaked into the format of its neighbours
        // would show here.
        QCOMPARE(cell.value(QLatin1String("wrap")).toBool(), i == 1);
    }
}

void TestSheetExport::largeXlsStaysWithinRecordLimits()
{
    // 65,000 x 6 with mostly distinct strings: a string table of many CONTINUE records with
    // non-Latin text and surrogate pairs across their ends, and a file that needs DIFAT sectors.
    Sheet sheet;
    for (int c = 0; c < 6; ++c)
        sheet.columns.append(column(QStringLiteral("Column %1").arg(c), 60 + 10 * c, c == 5));
    const QStringList words = {greek, cyrillic, emoji + emoji, QStringLiteral("plain")};
    sheet.rows.reserve(65000);
    for (int r = 0; r < 65000; ++r) {
        QStringList row;
        // The first column holds digits but is not marked numeric, so its 65,000 values are texts
        // and swell the string table. The emoji column has just seven different strings, so
        // repeated ones are covered too, and each fiftieth row has an empty fifth cell.
        row << QString::number(r) << words.at(r % 4) + QString::number(r) << emoji.repeated(r % 7 + 1)
            << QStringLiteral("left context of line %1").arg(r) << QString(r % 50 == 0 ? 0 : 3, QChar(u'x'))
            << QString::number(r * 0.5);
        sheet.rows.append(row);
    }
    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xls"));
    QString error;
    QVERIFY2(saveXls(sheet, path, &error), qPrintable(error));

    const QByteArray file = fileBytes(path);
    // The header lists 109 FAT sectors, each mapping 128 sectors of 512 bytes: 7,143,424 bytes in
    // all. A smaller file would never reach the code for the sectors beyond. The check also makes
    // the read at byte 72 below stay within the data.
    QVERIFY(file.size() > 109 * 128 * 512); // past what the header's FAT list can map
    // Byte 72 of the compound file header holds the number of DIFAT sectors.
    QVERIFY(qFromLittleEndian<quint32>(file.constData() + 72) > 0);

    ReadBack read;
    QVERIFY(readBack(path, read));
    const int longest = read.book.value(QLatin1String("longestRecord")).toInt();
    QVERIFY2(longest <= kBiffMaxRecordData, qPrintable(QString::number(longest)));
    // The upper limit alone would also be met by tiny records, or by an answer without this value,
    // which toInt() reads as 0.
    QVERIFY(longest > 8000); // the string table did fill its records
    compareCells(sheet, read.sheet);
}

void TestSheetExport::xlsLimits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("hiddenColumns");
    QTest::addColumn<bool>("fits");
    // The row count leaves out the header, which takes a row of its own: 65,535 + 1 just fills the
    // 65,536 rows of the format.
    QTest::newRow("65,536 rows with the header") << 65535 << 1 << 0 << true;
    QTest::newRow("65,537 rows with the header") << 65536 << 1 << 0 << false;
    QTest::newRow("256 columns") << 1 << 256 << 0 << true;
    QTest::newRow("257 columns") << 1 << 257 << 0 << false;
    // Hidden columns are not written and so do not count: 257 - 1 = 256 fits.
    QTest::newRow("257 columns, one hidden") << 1 << 257 << 1 << true;
}

void TestSheetExport::xlsLimits()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, hiddenColumns);
    QFETCH(bool, fits);
    Sheet sheet;
    for (int c = 0; c < columns; ++c)
        sheet.columns.append(column(QStringLiteral("c%1").arg(c), 50));
    for (int c = 0; c < hiddenColumns; ++c)
        sheet.columns[c].hidden = true;
    // All rows are copies of one list and share its data, so even 65,536 of them take little
    // memory.
    sheet.rows.fill(QStringList(columns, QStringLiteral("x")), rows);

    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.xls"));
    QString error;
    QCOMPARE(saveXls(sheet, path, &error), fits);
    QCOMPARE(QFile::exists(path), fits);
    if (!fits) {
        QVERIFY2(error.contains(QStringLiteral("at most")), qPrintable(error));
        // Hidden files are listed as well, so a temporary file left by the refused save would be
        // found.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

void TestSheetExport::longCellsAreCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keptChars");
    // The limit counts UTF-16 units, so a character outside the basic plane uses two of the
    // 32,767.
    QTest::newRow("40,000 letters") << QString(40000, QChar(u'a')) << 32767;
    // After 32,766 letters one unit is left, which would take half of a pair. The cut has to fall
    // before the pair, at 32,766.
    QTest::newRow("a pair across the limit") << QString(32766, QChar(u'ж')) + emoji.repeated(100) << 32766;
    // Here two units are left and the first pair fits whole: 32,765 + 2 = 32,767.
    QTest::newRow("a pair just inside") << QString(32765, QChar(u'ж')) + emoji.repeated(100) << 32767;
    QTest::newRow("exactly the limit") << QString(32767, QChar(u'λ')) << 32767;
}

void TestSheetExport::longCellsAreCut()
{
    QFETCH(QString, text);
    QFETCH(int, keptChars);
    Sheet sheet;
    sheet.columns = {column(QStringLiteral("Card"), 300), column(QStringLiteral("Next"), 50)};
    // Cells after the long one, in its row and in the next, show that reading finds its place
    // again behind it. The last 40 units of the emoji texts are 20 whole pairs.
    sheet.rows = {{text, QStringLiteral("after")}, {QStringLiteral("short"), text.right(40)}};

    // The fixed lengths come in here; compareCells below relies on the same function for what it
    // expects.
    QCOMPARE(cutAtCharacter(text, kXlsMaxCellChars), text.left(keptChars));
    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    QString error;
    QVERIFY2(saveXls(sheet, path, &error), qPrintable(error));
    ReadBack read;
    QVERIFY(readBack(path, read));
    // A text of this length does not fit into one record, so it must be continued over several,
    // none above the limit.
    QVERIFY(read.book.value(QLatin1String("longestRecord")).toInt() <= kBiffMaxRecordData);
    compareCells(sheet, read.sheet);
}

void TestSheetExport::csvFields_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QStringLiteral("word") << QByteArray("word");
    // An empty cell is written as a pair of quotes, while a blank is written as it is, so the two
    // stay distinct in the file.
    QTest::newRow("empty") << QString() << QByteArray("\"\"");
    QTest::newRow("blank is not empty") << QStringLiteral(" ") << QByteArray(" ");
    QTest::newRow("comma") << QStringLiteral("Smith, 1991") << QByteArray("\"Smith, 1991\"");
    // Quotes inside a field are doubled and the field is quoted: the three at the end are the
    // doubled one and the closing one.
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("line break") << QStringLiteral("one\r\ntwo") << QByteArray("\"one\r\ntwo\"");
    QTest::newRow("lone LF") << QStringLiteral("one\ntwo") << QByteArray("\"one\ntwo\"");
    // The comma is the separator, so a semicolon is ordinary text and needs no quotes.
    QTest::newRow("semicolon") << QStringLiteral("a;b") << QByteArray("a;b");
    QTest::newRow("greek") << greek << greek.toUtf8();
    QTest::newRow("outside the basic plane") << emoji << QByteArray("\xF0\x9F\x98\x80");
}

void TestSheetExport::csvFields()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, field);
    Sheet sheet;
    // The cell under test stands on both sides of a hidden column, so it is seen before a comma
    // and before the line end, and the hidden text must leave neither a field nor an extra comma.
    sheet.columns = {column(QStringLiteral("A"), 10), column(QStringLiteral("Hidden"), 10),
                     column(QStringLiteral("B"), 10)};
    sheet.columns[1].hidden = true;
    sheet.rows = {{cell, QStringLiteral("secret"), cell}};
    // The literal is in two pieces because a hex escape takes in all hex digits that follow:
    // joined, \xBF and the A of the header would be read as one escape.
    QCOMPARE(csvBytes(sheet), QByteArray("\xEF\xBB\xBF"
                                         "A,B\r\n") +
                                  field + ',' + field + "\r\n");
}

void TestSheetExport::csvFile()
{
    Sheet sheet;
    // The second column has width 0 but is not hidden, so it is still written. The comma in its
    // header shows that headers are quoted by the same rule as cells.
    sheet.columns = {column(QStringLiteral("#"), 30, true), column(QStringLiteral("Left, context"), 0),
                     column(QStringLiteral("Card"), 100), column(QStringLiteral("Node"), 60)};
    sheet.columns[2].hidden = true;
    // The second row has one cell; the two shown columns it lacks come out as empty fields, so the
    // lines keep the same number of fields.
    sheet.rows = {{QStringLiteral("1"), cyrillic, QStringLiteral("<B>card</B>"), QStringLiteral("x")},
                  {QStringLiteral("2")}};
    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.csv"));
    QString error;
    QVERIFY2(saveCsv(sheet, path, &error), qPrintable(error));
    QCOMPARE(fileBytes(path),
             QByteArray("\xEF\xBB\xBF#,\"Left, context\",Node\r\n1,") + cyrillic.toUtf8() + ",x\r\n2,\"\",\"\"\r\n");
}

void TestSheetExport::failedSaveKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("rows");
    // failAt is the number of the write that is to fail. The many rows of the "later write" cases
    // make the save long enough to get there, by which time part of the data has already been
    // written.
    QTest::newRow("xls, first write") << QStringLiteral("xls") << 1 << 10;
    QTest::newRow("xls, a later write") << QStringLiteral("xls") << 3 << 20000;
    // With 0 no write is meant to fail; the save has to be refused because 70,000 rows exceed the
    // format.
    QTest::newRow("xls, too many rows") << QStringLiteral("xls") << 0 << 70000;
    QTest::newRow("csv, first write") << QStringLiteral("csv") << 1 << 10;
    QTest::newRow("csv, a later write") << QStringLiteral("csv") << 2 << 20000;
}

void TestSheetExport::failedSaveKeepsThePreviousFile()
{
    QFETCH(QString, suffix);
    QFETCH(int, failAt);
    QFETCH(int, rows);
    Sheet sheet;
    sheet.columns = {column(QStringLiteral("Word"), 80), column(QStringLiteral("Line"), 200)};
    for (int r = 0; r < rows; ++r)
        sheet.rows.append({QStringLiteral("w%1").arg(r), QStringLiteral("a line of some length, number %1").arg(r)});
    const auto save = [&](const QString &path, QString *error) {
        return suffix == QLatin1String("xls") ? saveXls(sheet, path, error) : saveCsv(sheet, path, error);
    };

    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.") + suffix);
    const QByteArray good("a previous good file");
    QVERIFY(writeFile(path, good));

    // Kept outside the device and passed by pointer, so the count does not depend on the life of a
    // single device.
    int writes = 0;
    // The factory is a setting of the whole program and refers to local variables here, so it must
    // be taken away before this function returns.
    kv::setSaveDeviceFactory([&](QIODevice &file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<FailingDevice>(file, failAt, &writes);
    });
    QString error;
    const bool saved = save(path, &error);
    // Reset before the first check, not after: a failed QVERIFY returns at once and would leave
    // later saves with a factory whose variables are gone.
    kv::setSaveDeviceFactory({});
    QVERIFY(!saved);
    QVERIFY2(error.contains(path), qPrintable(error));
    // The device's own message is expected where the device failed; a refusal over too many rows
    // has another reason to give.
    if (failAt > 0)
        QVERIFY2(error.contains(FailingDevice::failure()), qPrintable(error));
    // The old content must be intact although the save had begun, so new data may not go into the
    // target itself before it is complete.
    QCOMPARE(fileBytes(path), good);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sheet.") + suffix});

    // A folder in the target's place cannot be replaced.
    const QString folder = dir.filePath(QStringLiteral("folder.") + suffix);
    // The factory is off again, so for the sheets of 10 and 20,000 rows the folder is the one
    // thing that can make the save fail.
    QVERIFY(QDir().mkpath(folder));
    error.clear();
    QVERIFY(!save(folder, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_GUILESS_MAIN(TestSheetExport)
#include "tst_sheetexport.moc"
