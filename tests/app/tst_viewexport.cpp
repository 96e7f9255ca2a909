// Copy, save and export of views: file names, numbered names and the sheet plan without a
// window; then the commands on the real window's line grids and cards, read back with
// independent readers (xlrd for the workbook, emf2svg for the metafile).

#include "checks.h"
#include "failingdevice.h"
#include "onlinewindow.h"
#include "popupmenurules.h"
#include "requestthread.h"
#include "tempdir.h"
#include "viewexport.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "export/emfdevice.h"
#include "savefile.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>

using kv::dataset::DataSet;
using kv::viewexport::SheetFormat;

namespace {

// Saves, copies and exports views, then checks the results with readers that share no code with
// the writers. The first cases call the naming and planning rules directly; the later ones share
// one window, made in initTestCase and released in cleanupTestCase. Such a case chooses its view,
// sets lastpopupsender as the right-click would, scripts the save dialog and only then calls the
// menu handler. Since the window and its line table are shared, m_searched records whether the
// lines of a real search are loaded, and fillleft replaces them with lines of known count.
std::function<int(QDialog *)> cancelled()
{
    return [](QDialog *) { return int(QDialog::Rejected); };
}

// The workbook's one sheet as xlrd reads it: rows of texts (numbers as their text); the
// formats of its first three rows when asked.
bool readxls(const QString &path, QList<QStringList> &rows, QJsonObject &widths, QJsonArray *formats = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(KV_PYTHON3), {QStringLiteral(KV_XLSDUMP), path});
    // A reader that did not start, took too long, crashed or returned an error code counts as a
    // failure, and its error output goes to the test log.
    if (!p.waitForFinished(kvtest::kEventWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("the readers failed on %s:\n%s", qPrintable(path), p.readAllStandardError().constData());
        return false;
    }
    // Only the first sheet is read. Output of another shape gives no rows instead of false, so
    // callers must also check the number of rows.
    const QJsonObject sheet =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object().value(QLatin1String("sheets"))[0].toObject();
    for (const QJsonValue &row : sheet.value(QLatin1String("cells")).toArray()) {
        QStringList cells;
        // An object carries its text and a number is turned into text with six significant digits,
        // so a longer number would not come back digit for digit. Anything else becomes an empty
        // text.
        for (const QJsonValue &cell : row.toArray())
            cells << (cell.isObject()   ? cell[QLatin1String("text")].toString()
                      : cell.isDouble() ? QString::number(cell.toDouble())
                                        : QString());
        // Rows are added to the caller's list, which therefore has to be empty at the call.
        rows << cells;
    }
    widths = sheet.value(QLatin1String("widths")).toObject();
    if (formats)
        *formats = sheet.value(QLatin1String("formats")).toArray();
    return true;
}

// The CSV back as rows of fields: BOM, CR LF, quoting and doubled quotes checked on the way.
bool readcsv(const QString &path, QList<QStringList> &rows)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    // The line end at the very end matters to the loop below: a row is stored only when its CR LF
    // is met, so a last row without one would be lost.
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n")) {
        qWarning("no byte-order mark or no CR LF at the end");
        return false;
    }
    const QString text = QString::fromUtf8(bytes.mid(3));
    QStringList row;
    QString field;
    // True between an opening and a closing quote. Commas and line breaks met there belong to the
    // field, so "a,b" in quotes is one field.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tried before the closing one. In "a""b" the second and
            // third quotes together add one quote to the field, giving a"b; taken singly they
            // would end it after a.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            // The field has to be emptied here, or its text would run on into the next one.
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // The last field of a row has no comma after it, so the line end stores both the field
            // and the row.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // Steps over the LF, which would otherwise be reported as a bare line break on the
            // next turn.
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            qWarning("a bare line break outside quotes");
            return false;
        } else {
            field += c;
        }
    }
    return true;
}

// What a save may change in a grid for a time and has to put back. The defaulted comparison lets
// whole lists of columns be compared at once.
struct ColumnState {
    bool hidden;
    int width;
    bool operator==(const ColumnState &) const = default;
};

QList<ColumnState> columnstate(const QTableView *grid)
{
    QList<ColumnState> out;
    // A hidden column is recorded with width 0, so the comparison covers which columns are hidden
    // and how wide the shown ones are.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out.append({grid->isColumnHidden(c), grid->isColumnHidden(c) ? 0 : grid->columnWidth(c)});
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and each one with a partner
// ending in _data runs once per row of it. The first eight declarations need no window of the
// program.
class TestViewExport : public QObject {
    Q_OBJECT

private slots:
    void numberedNames_data();
    void numberedNames();
    void sheetFormat_data();
    void sheetFormat();
    void lineGridPlan_data();
    void lineGridPlan();
    void sheetFromModel();
    void sheetFromStringGrid();

    // Qt Test calls this before all the tests and cleanupTestCase after them, wherever they are
    // declared.
    void initTestCase();
    void cleanupTestCase();
    void sheetOfLineGrid_data();
    void sheetOfLineGrid();
    void failedSheetRestoresColumns();
    void metafileOfLineGrid();
    void narrowGridPicture();
    void cardPicture();
    void saveAllNumbered_data();
    void saveAllNumbered();
    void saveAllRestores_data();
    void saveAllRestores();
    void saveAllPastNumber999();
    void everyViewPictured_data();
    void everyViewPictured();
    void copyToClipboard();
    void sheetTooBigForTheWorkbook_data();
    void sheetTooBigForTheWorkbook();
    void resultTableDefaultName();
    void sheetWrapsWhatTheGridWraps_data();
    void sheetWrapsWhatTheGridWraps();
    void pictureLeavesSelectionOut_data();
    void pictureLeavesSelectionOut();
    void sheetHasTheTextTheReaderSees_data();
    void sheetHasTheTextTheReaderSees();

private:
    // Usable only between initTestCase and cleanupTestCase, since it goes through the pointer
    // without a test.
    TForm5 &w() { return m_f->window(); }
    void search(const QString &words);
    void showview(int item);
    kv::ui::StringGrid *resulttable(const QString &caption, int columns, int rows);
    std::unique_ptr<OnlineWindowFixture> m_f;
    // Cleared when a test replaces the line table, so that a later test which needs real lines
    // searches again.
    bool m_searched = false;
};

void TestViewExport::numberedNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("from");
    // The number expected from nextfreenumber; -1 says that none was found.
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("name");
    QTest::addRow("free") << QStringList() << 1 << 1 << QStringLiteral("/d/run 001.jpg");
    QTest::addRow("taken, next") << QStringList{QStringLiteral("/d/run 002.jpg")} << 2 << 3
                                 << QStringLiteral("/d/run 003.jpg");
    QTest::addRow("four digits") << QStringList() << 1000 << 1000 << QStringLiteral("/d/run 1000.jpg");
    // The upward search ends at 999: with that number taken the result is -1 and not 1000. A start
    // beyond 999 is tried once, as the rows with 1000 show.
    QTest::addRow("999 taken: none") << QStringList{QStringLiteral("/d/run 999.jpg")} << 999 << -1 << QString();
    QTest::addRow("1000 taken: none") << QStringList{QStringLiteral("/d/run 1000.jpg")} << 1000 << -1 << QString();
}

void TestViewExport::numberedNames()
{
    QFETCH(QStringList, existing);
    QFETCH(int, from);
    QFETCH(int, expected);
    QFETCH(QString, name);
    const QString chosen = QStringLiteral("/d/run.jpg");
    // The row's own list answers whether a name exists, so no file is touched.
    const int n = kv::viewexport::nextfreenumber(chosen, from, [&](const QString &f) { return existing.contains(f); });
    QCOMPARE(n, expected);
    if (n > 0)
        QCOMPARE(kv::viewexport::numberedfilename(chosen, n), name);
    // Only the last dot starts the extension, and the number is filled up to three digits: 7
    // becomes 007 before .emf.
    QCOMPARE(kv::viewexport::numberedfilename(QStringLiteral("/d/a.b.emf"), 7), QStringLiteral("/d/a.b 007.emf"));
}

void TestViewExport::sheetFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("withextension");
    // A known extension decides the format even against the chosen filter, whatever its case, and
    // the path is kept as typed.
    QTest::addRow("xls") << QStringLiteral("/d/a.xls") << 1 << int(SheetFormat::Xls) << QStringLiteral("/d/a.xls");
    QTest::addRow("upper-case XLS") << QStringLiteral("/d/a.XLS") << 1 << int(SheetFormat::Xls)
                                    << QStringLiteral("/d/a.XLS");
    QTest::addRow("Csv") << QStringLiteral("/d/a.Csv") << 0 << int(SheetFormat::Csv) << QStringLiteral("/d/a.Csv");
    QTest::addRow("txt, CSV filter") << QStringLiteral("/d/a.txt") << 1 << int(SheetFormat::Csv)
                                     << QStringLiteral("/d/a.txt");
    QTest::addRow("txt, workbook filter")
        << QStringLiteral("/d/a.txt") << 0 << int(SheetFormat::Xls) << QStringLiteral("/d/a.txt");
    // Without an extension the filter supplies one: /d/a with filter 1 becomes /d/a.csv, which is
    // then read as CSV.
    QTest::addRow("none, CSV filter") << QStringLiteral("/d/a") << 1 << int(SheetFormat::Csv)
                                      << QStringLiteral("/d/a.csv");
}

void TestViewExport::sheetFormat()
{
    QFETCH(QString, path);
    QFETCH(int, filter);
    QFETCH(int, format);
    QFETCH(QString, withextension);
    // The order is that of a save: the name is completed first, and the format is then taken from
    // the completed name.
    const QString full =
        kv::viewexport::withfilterextension(path, filter == 1 ? QStringLiteral("csv") : QStringLiteral("xls"));
    QCOMPARE(full, withextension);
    QCOMPARE(int(kv::viewexport::sheetformat(full, filter)), format);
}

void TestViewExport::lineGridPlan_data()
{
    QTest::addColumn<bool>("cards");
    QTest::addColumn<bool>("citations");
    QTest::addColumn<QList<int>>("shown");
    // The width of columns 5 and 6 in pixels. The card rows hold -1 as a filler, because the
    // widths are not compared for them.
    QTest::addColumn<int>("citationwidth");
    // Without citations, columns 5 and 6 are still written and only have width 0. Column 4 is in
    // neither view, and the card view keeps only the number and the card.
    QTest::addRow("KWIC") << false << false << QList<int>{0, 1, 2, 3, 5, 6} << 0;
    QTest::addRow("KWIC with citations") << false << true << QList<int>{0, 1, 2, 3, 5, 6} << 80;
    QTest::addRow("cards") << true << false << QList<int>{0, 7} << -1;
    QTest::addRow("cards with citations") << true << true << QList<int>{0, 7} << -1;
}

void TestViewExport::lineGridPlan()
{
    QFETCH(bool, cards);
    QFETCH(bool, citations);
    QFETCH(QList<int>, shown);
    QFETCH(int, citationwidth);
    const auto plan = kv::viewexport::linegridsheetplan(cards, citations);
    QCOMPARE(plan.size(), kv::viewexport::kLineGridColumns);
    QList<int> written;
    for (int c = 0; c < plan.size(); ++c) {
        if (!plan[c].hidden)
            written << c;
    }
    QCOMPARE(written, shown);
    // The card view hides columns 5 and 6, so their width has no meaning there.
    if (!cards) {
        QCOMPARE(plan[5].width, citationwidth);
        QCOMPARE(plan[6].width, citationwidth);
    }
}

void TestViewExport::sheetFromModel()
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Card"), QStringLiteral("Gone")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("<B>λόγος</B><BR>слово &amp; <HR>word")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("<I>plain</I>")));
    // Only the cell in the first row is aligned, and the whole sheet column is expected to follow
    // it.
    model.item(0, 0)->setTextAlignment(Qt::AlignRight);
    // One entry per model column, beginning with the width in pixels and whether the column is
    // hidden. The hidden third column stays in the sheet with its mark, so the column count
    // remains 3.
    const kv::exporting::Sheet sheet =
        kv::viewexport::sheetfrommodel(model, {{30, false, false}, {200, false, true}, {0, true, false}});
    QCOMPARE(sheet.columns.size(), 3);
    QCOMPARE(sheet.columns[1].header, QStringLiteral("Card"));
    QCOMPARE(sheet.columns[1].widthPixels, 200);
    QVERIFY(sheet.columns[2].hidden);
    QCOMPARE(sheet.columns[0].alignment, kv::exporting::Alignment::Right);
    // <BR> and <HR> each become CR LF, the other tags go, and &amp; becomes a plain character. The
    // blank before <HR> is kept.
    QCOMPARE(sheet.cell(0, 1), QStringLiteral("λόγος\r\nслово & \r\nword"));
    QCOMPARE(sheet.cell(1, 1), QStringLiteral("plain"));
    // The model has no item in this place, which gives an empty text.
    QCOMPARE(sheet.cell(1, 0), QString());

    kv::exporting::Sheet lines;
    lines.columns.resize(9);
    // The plan is applied to a sheet that already has its columns, so these have to be made first.
    kv::viewexport::applylineplan(lines, kv::viewexport::linegridsheetplan(false, false));
    QVERIFY(!lines.columns[5].hidden); // width 0, still written
    QCOMPARE(lines.columns[5].widthPixels, 0);
    QVERIFY(lines.columns[4].hidden);
}

void TestViewExport::initTestCase()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    // A failed check here makes Qt Test skip the test functions, so none of them runs against a
    // window without its server.
    QVERIFY(OnlineWindowFixture::online());
    // The program starts maximised, so the window is put back to normal before it gets a fixed
    // size.
    w().showNormal();
    w().resize(1280, 800);
}

void TestViewExport::cleanupTestCase()
{
    // Destroys the window here and not with the test object; w() must not be used afterwards.
    m_f.reset();
}

void TestViewExport::search(const QString &words)
{
    TForm5 &win = w();
    // The minimum goes down first, because a value below the minimum would be raised to it.
    win.LimitSetting->setMinimum(50);
    win.LimitSetting->setValue(50);
    // The page can then be changed whatever the test before has left behind.
    win.allowmaintabchanges = true;
    win.MainOfficePager->setActivePage(win.SearchTab);
    win.LeftSideSearchBoxAdvEdit->setText(words);
    QTest::mouseClick(win.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    // All three have to hold at once: no search button active, no lookup going on and no request
    // thread left. Otherwise a late answer could change the lines under the next step.
    KV_TRY_VERIFY(win.lastsearchbutton == lsmDoingNothing0 && !win.performinglookup && RequestThread::count() == 0);
}

void TestViewExport::showview(int item)
{
    // An option that is already on is not triggered again.
    if (!w().ViewOptionsItems[item]->isChecked())
        w().ViewOptionsItems[item]->trigger();
    // Lets the layout and repaints caused by the change happen before a caller reads widths or
    // takes a picture.
    QCoreApplication::processEvents();
}

void TestViewExport::sheetOfLineGrid_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("citations");
    // 0 is the workbook filter and 1 the CSV filter. The numbers in the last column are the grid
    // columns expected in the file.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("written");
    QTest::addRow("KWIC, xls") << 1 << false << 0 << QStringLiteral("jury.xls") << QList<int>{0, 1, 2, 3, 5, 6};
    QTest::addRow("KWIC with citations, upper-case XLS")
        << 1 << true << 0 << QStringLiteral("jury.XLS") << QList<int>{0, 1, 2, 3, 5, 6};
    QTest::addRow("KWIC, csv") << 1 << false << 1 << QStringLiteral("jury.csv") << QList<int>{0, 1, 2, 3, 5, 6};
    QTest::addRow("cards, xls") << 2 << false << 0 << QStringLiteral("cards.xls") << QList<int>{0, 7};
    QTest::addRow("cards, no extension, CSV filter") << 2 << false << 1 << QStringLiteral("cards") << QList<int>{0, 7};
}

void TestViewExport::sheetOfLineGrid()
{
    QFETCH(int, view);
    QFETCH(bool, citations);
    QFETCH(int, filter);
    QFETCH(QString, file);
    QFETCH(QList<int>, written);
    TForm5 &win = w();
    // The search runs once for all the rows and tests that need lines from the server.
    if (!m_searched) {
        KV_CALL(search(QStringLiteral("water")));
        m_searched = true;
    }
    // More than one line is needed for the row order to be tested at all.
    QVERIFY(Form2->LeftLinesClientDataSet1.recordCount() > 1);
    showview(view);
    win.ViewOptionsItems[citations ? 7 : 8]->trigger(); // "Show Citations" or "Hide Citations"
    QCOMPARE(win.citationsshown(), citations);
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();

    kvtest::TempDir dir;
    const QString path = dir.path() + u'/' + file;
    auto *grid = static_cast<kv::ui::DataGrid *>(win.DBAdvGrid1);
    // Taken after the view and the citations are set and before the save, because the save may
    // change the columns while it works and has to put back just this state.
    const QList<ColumnState> before = columnstate(grid);
    win.lastpopupsender = grid;
    win.lastpopupstring = QStringLiteral("jury: lines");
    kv::ui::DialogScript script;
    int offeredfilters = 0;
    QString offeredname;
    // The handler notes what the dialog offers before choosefile answers it, since choosing a file
    // replaces the offered name.
    script.expectDialog(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        offeredfilters = int(dialog->nameFilters().size());
        offeredname = dialog->selectedFiles().value(0);
        return choosefile(path, filter)(d);
    });
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveSheet); // through the menu's dispatch
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(offeredfilters, 2);
    // The colon cannot stay in a file name and becomes a blank. With the blank already there,
    // "jury: lines" gives two blanks.
    QVERIFY2(offeredname.endsWith(QStringLiteral("jury  lines")), qPrintable(offeredname));
    QCOMPARE(columnstate(grid), before);
    QVERIFY(grid->updatesEnabled());
    QCOMPARE(win.AdvGridExcelIO1Tag, 0);

    // What the grid shows, row by row, cards as plain text.
    const kv::ui::DataGridModel *m = grid->gridModel();
    // Built from the grid's model, not from the sheet made for the file, so an error in making the
    // sheet shows up as a difference.
    QList<QStringList> expected;
    QStringList header;
    for (int c : written)
        header << m->headerData(c, Qt::Horizontal).toString();
    expected << header;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c : written) {
            QString text = m->index(r, c).data().toString();
            text.remove(QChar(0x200B)); // drawn as nothing, so not read
            // Column 7 holds the card as HTML and the file is expected to hold plain text; the
            // other columns are compared as they are.
            row << (c == 7 ? kv::ui::miniHtmlToPlainText(text) : text);
        }
        expected << row;
    }
    QList<QStringList> got;
    const bool csv = filter == 1 && !file.endsWith(QLatin1String("xls"), Qt::CaseInsensitive);
    // A name chosen without an extension has got one from the filter, so "cards" is found as
    // "cards.csv".
    const QString written_ = QFileInfo::exists(path) ? path : path + (csv ? QStringLiteral(".csv") : QString());
    if (csv) {
        QVERIFY(readcsv(written_, got));
    } else {
        QJsonObject widths;
        QVERIFY(readxls(written_, got, widths));
        // Hidden columns are left out of the file, so grid column 5 is the sheet's column 4. The
        // width is in 1/256 of a character 7 pixels wide: 80 * 256 / 7 is 2925 in whole numbers.
        if (view == 1) // the citation columns: 80 pixels or a width of 0, still written
            QCOMPARE(widths.value(QString::number(written.indexOf(5))).toInt(), citations ? 80 * 256 / 7 : 0);
        // xlrd reads a number-looking text as text; the row numbers are texts here
    }
    // The sizes are compared first, so that the loop can index both lists.
    QCOMPARE(got.size(), expected.size());
    for (int r = 0; r < got.size(); ++r)
        QCOMPARE(got[r], expected[r]);
    // Row 0 is the header, so this is the first card. It shows that the equal rows above hold text
    // that was really found.
    if (view == 2)
        QVERIFY(expected[1][1].contains(QStringLiteral("water"), Qt::CaseInsensitive));
}

void TestViewExport::failedSheetRestoresColumns()
{
    TForm5 &win = w();
    if (!m_searched) {
        KV_CALL(search(QStringLiteral("water")));
        m_searched = true;
    }
    showview(1);
    w().ViewOptionsItems[7]->trigger(); // citations shown: the sheet sets their width
    QCoreApplication::processEvents();
    kvtest::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/jury.xls");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The content that has to survive: a failed save must leave the older file of the same name as
    // it was.
    old.write("good");
    old.close();
    QTableView *grid = win.DBAdvGrid1;
    const QList<ColumnState> before = columnstate(grid);
    win.lastpopupsender = grid;
    int writes = 0;
    // Puts a failing device around the file that the save opens, so the error comes from the write
    // and not from the dialog or the path.
    kv::setSaveDeviceFactory([&](QIODevice &file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<FailingDevice>(file, 1, &writes);
    });
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(path, 0));
    script.expectMessage(
        QStringLiteral("Unable to save file.  Check that a file with the same name is not open in another window."),
        kv::ui::Ok);
    win.AdvStickyPopupMenu1MenuItems12Click();
    // Reset before the first check that can leave the test. The factory refers to the local
    // counter, and later tests need to save normally.
    kv::setSaveDeviceFactory({});
    KV_CALL(kvtest::verifyprompts(script));
    // An error on the way must not skip the restoring of the columns, the repainting and the tag.
    QCOMPARE(columnstate(grid), before);
    QVERIFY(grid->updatesEnabled());
    QCOMPARE(win.AdvGridExcelIO1Tag, 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("good"));
}

void TestViewExport::metafileOfLineGrid()
{
    TForm5 &win = w();
    if (!m_searched) {
        KV_CALL(search(QStringLiteral("water")));
        m_searched = true;
    }
    showview(1);
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    kvtest::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/grid.emf");
    win.lastpopupsender = win.DBAdvGrid1;
    win.lastpopupstring = QStringLiteral("grid");
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(path, 0));
    win.AdvStickyPopupMenu1MenuItems7Click();
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(QFileInfo::exists(path));

    QProcess p;
    const QString svg = dir.path() + QStringLiteral("/grid.svg");
    // Converting the metafile to SVG turns its text records into text that can be searched.
    p.start(QStringLiteral(KV_EMF2SVG), {QStringLiteral("-i"), path, QStringLiteral("-o"), svg});
    QVERIFY(p.waitForFinished(kvtest::kEventWaitMs));
    // waitForFinished only says that the converter has ended, so its exit code is checked as well.
    QCOMPARE(p.exitCode(), 0);
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QString node = win.DBAdvGrid1->model()->index(0, 2).data().toString();
    // An empty text is contained in every text, so the next check would prove nothing without this
    // one.
    QVERIFY(!node.isEmpty());
    QVERIFY2(text.contains(node), qPrintable(node));
}

void TestViewExport::sheetFromStringGrid()
{
    // Shown with separators and a per-cent sign, written as the numbers they are.
    kv::ui::StringGrid grid;
    grid.setColumnCount(4);
    // The format depends on the column: column 1 gets thousands separators, and the other numbers
    // a per-cent sign as well.
    grid.floatFormat = [](int column, int, double) {
        return column == 1 ? QStringLiteral("%.n") : QStringLiteral("%.n%%");
    };
    grid.setCell(0, 0, QStringLiteral("<B>word</B>"));
    grid.setCellHtml(0, 1, QStringLiteral("<B>more</B> words"));
    // The grid takes the column first and the sheet the row first: the number set here at (1, 0)
    // is read back below as cell(0, 1).
    grid.setCell(1, 0, 1234567);
    grid.setCell(1, 1, 12);
    grid.setCell(2, 0, 35.25);
    grid.setCell(3, 0, QStringLiteral("1,234")); // a text, kept as typed
    QCOMPARE(grid.cellText(1, 0), QStringLiteral("1,234,567"));
    QCOMPARE(grid.cellText(2, 0), QStringLiteral("35%"));
    // An empty plan is allowed, and the columns then come from the model alone.
    const kv::exporting::Sheet sheet = kv::viewexport::sheetfrommodel(*grid.model(), {});
    QCOMPARE(sheet.cell(0, 0), QStringLiteral("<B>word</B>")); // a text cell stays as it is
    QCOMPARE(sheet.cell(1, 0), QStringLiteral("more words"));
    // The sheet has the value and not what is displayed: 1234567 without separators, and below it
    // 35.25, which the grid shows as 35%.
    QCOMPARE(sheet.cell(0, 1), QStringLiteral("1234567"));
    QCOMPARE(sheet.cell(0, 2), QStringLiteral("35.25"));
    QCOMPARE(sheet.cell(0, 3), QStringLiteral("1,234"));
    QVERIFY(sheet.columns[1].numeric && sheet.columns[2].numeric);
}

void TestViewExport::narrowGridPicture()
{
    TForm5 &win = w();
    QTableWidget grid(3, 2);
    grid.setObjectName(QStringLiteral("narrow"));
    grid.resize(600, 400);
    // The row header would otherwise take width of its own, and the sum below would no longer
    // hold.
    grid.verticalHeader()->hide();
    grid.setColumnWidth(0, 50);
    grid.setColumnWidth(1, 70);
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    const std::optional<QImage> picture = win.controltobitmap(&grid);
    QVERIFY(picture);
    // The picture is as wide as the columns plus 3 pixels, 123 in all, although the grid itself is
    // 600 pixels wide.
    QCOMPARE(picture->width(), 50 + 70 + 3);
    const std::optional<QByteArray> emf = win.controltometafile(&grid);
    QVERIFY(emf && !emf->isEmpty());
    // A label of this kind is neither a grid nor a card, so both functions return nothing instead
    // of an empty picture.
    QLabel other;
    QVERIFY(!win.controltobitmap(&other));
    QVERIFY(!win.controltometafile(&other));
}

void TestViewExport::cardPicture()
{
    TForm5 &win = w();
    if (!m_searched) {
        KV_CALL(search(QStringLiteral("water")));
        m_searched = true;
    }
    showview(0); // the card beside the lines
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    QWidget *card = win.DBHTMLabel2;
    const std::optional<QImage> image = win.controltobitmap(card);
    QVERIFY(image);
    // The picture is larger than the card by 5 pixels across and 10 down, which leaves room for
    // the margin and the frame.
    QCOMPARE(image->size(), QSize(card->width() + 5, card->height() + 10));
    // The first and the last pixel are both black, so the frame reaches the outer edge at opposite
    // corners.
    QCOMPARE(image->pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image->pixelColor(image->width() - 1, image->height() - 1), QColor(Qt::black));
    QCOMPARE(image->pixelColor(5, 5), QColor(Qt::white)); // the margin on a white ground
    // The JPEG at quality 80: its first luminance quantiser is 6.
    const std::optional<QByteArray> jpeg = win.controltojpeg(card);
    QVERIFY(jpeg);
    // FF DB marks a quantisation table. Two bytes of marker, two of length and one naming the
    // table come before its first value, hence the offset of 5. The usual first value, 16, scaled
    // to 40 % for quality 80, gives 6.4 and is stored as 6.
    const qsizetype dqt = jpeg->indexOf("\xFF\xDB");
    QVERIFY(dqt > 0);
    QCOMPARE(int(quint8(jpeg->at(dqt + 5))), 6);
}

namespace {

// n lines of side A written by hand, so that the count is known.
void fillleft(int n)
{
    DataSet &t = Form2->LeftLinesClientDataSet1;
    // The table may still hold the lines of a search or an earlier test, so it is closed before
    // the packet gives it its fields anew.
    t.close();
    kv::dataset::loadBuiltinPacket(94, t);
    for (int i = 0; i < n; ++i) {
        t.append();
        // Every required field gets a number first, -1 for names starting with "col" and 0 for the
        // others. The fields that matter to the tests are set after that, so they replace this
        // filler.
        for (const QString &name : t.fieldNames())
            if (t.fieldByName(name).def().required)
                t.fieldByName(name).setInteger(name.startsWith(QLatin1String("col")) ? -1 : 0);
        t.fieldByName(QStringLiteral("rowid")).setValue(i + 1);
        t.fieldByName(QStringLiteral("NodeString")).setValue(QStringLiteral("water"));
        t.fieldByName(QStringLiteral("CardCaption")).setValue(QStringLiteral("card %1").arg(i + 1));
        t.fieldByName(QStringLiteral("LineContainingNode")).setValue(QStringLiteral("the jury %1").arg(i + 1));
        t.post();
    }
    // The appends leave the table on its last line. Callers that need another position set it
    // afterwards.
    t.first();
}

} // namespace

void TestViewExport::saveAllNumbered_data()
{
    QTest::addColumn<QStringList>("present");
    // The complete content of the folder afterwards, with the files that were there before.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("pictures");
    QTest::addRow("empty folder") << QStringList()
                                  << QStringList{QStringLiteral("run 001.jpg"), QStringLiteral("run 002.jpg"),
                                                 QStringLiteral("run 003.jpg")}
                                  << true;
    // The number that is taken is passed over and its file kept, so the three cards get 001, 003
    // and 004.
    QTest::addRow("002 taken") << QStringList{QStringLiteral("run 002.jpg")}
                               << QStringList{QStringLiteral("run 001.jpg"), QStringLiteral("run 002.jpg"),
                                              QStringLiteral("run 003.jpg"), QStringLiteral("run 004.jpg")}
                               << true;
    QTest::addRow("metafiles") << QStringList()
                               << QStringList{QStringLiteral("run 001.emf"), QStringLiteral("run 002.emf"),
                                              QStringLiteral("run 003.emf")}
                               << false;
}

void TestViewExport::saveAllNumbered()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, expected);
    QFETCH(bool, pictures);
    TForm5 &win = w();
    // The lines of the search are replaced below, so a later test must not rely on them.
    m_searched = false;
    showview(0); // the card beside the lines
    win.MainOfficePager->setActivePage(win.KWICTab);
    fillleft(3);
    // Saving all cards has to move through the table, so it starts from a middle line and the
    // position is compared at the end.
    Form2->LeftLinesClientDataSet1.setRecNo(2);
    kvtest::TempDir dir;
    for (const QString &name : present) {
        QFile f(dir.path() + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A known content, read again below to show that no existing file was overwritten.
        f.write("taken");
    }
    win.lastpopupsender = win.DBHTMLabel2;
    win.lastpopupstring = QStringLiteral("run");
    kv::ui::DialogScript script;
    QString title;
    script.expectDialog(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
        title = d->windowTitle();
        // The user chooses one name without a number, and its extension matches the kind of
        // picture asked for.
        return choosefile(dir.path() + (pictures ? QStringLiteral("/run.jpg") : QStringLiteral("/run.emf")), 0)(d);
    });
    win.AdvStickyPopupMenu1ItemClick(pictures ? kv::shell::piSaveAllPictures : kv::shell::piSaveAllMetaObjects);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(title, QStringLiteral("Save all (+001)"));
    // The listing is sorted by name, so it can be compared with the expected list whatever order
    // the files were written in.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString &name : present) {
        QFile f(dir.path() + u'/' + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("taken"));
    }
    QCOMPARE(Form2->LeftLinesClientDataSet1.recNo(), 2);
    // The progress bar, the halted repainting and the wait cursor belong to the run and must all
    // be gone when it ends.
    QVERIFY(!win.LeftCardOutputProgressBar1->isVisible());
    QVERIFY(win.DBAdvGrid1->updatesEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestViewExport::saveAllRestores_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addRow("cancel") << true;
    QTest::addRow("failed write") << false;
}

void TestViewExport::saveAllRestores()
{
    QFETCH(bool, cancel);
    TForm5 &win = w();
    showview(0); // the card beside the lines
    fillleft(3);
    // The last line, so a run that put the table back on its first line would be noticed.
    Form2->LeftLinesClientDataSet1.setRecNo(3);
    kvtest::TempDir dir;
    win.lastpopupsender = win.DBAdvGrid1;
    win.lastpopupstring = QStringLiteral("run");
    // Counts the writes that reach the device, which tells a run that stopped from one that tried
    // the next card.
    int writes = 0;
    kv::setSaveDeviceFactory([&](QIODevice &file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<FailingDevice>(file, 1, &writes);
    });
    kv::ui::DialogScript script;
    if (cancel) {
        script.expectDialog(QStringLiteral("SaveDialog1"), cancelled());
    } else {
        // Only this branch gets as far as writing, so only here is a message expected.
        script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(dir.path() + QStringLiteral("/run.jpg"), 0));
        script.expectMessage(QStringLiteral("Unable to save file."), kv::ui::Ok);
    }
    win.AdvStickyPopupMenu1MenuItems11Click();
    kv::setSaveDeviceFactory({});
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(writes, cancel ? 0 : 1); // the first failed write stops the run
    // Neither a cancelled nor a failed run may leave a file behind, not even an empty one.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(Form2->LeftLinesClientDataSet1.recNo(), 3);
    if (win.LeftCardOutputProgressBar1)
        QVERIFY(!win.LeftCardOutputProgressBar1->isVisible());
    QVERIFY(win.DBAdvGrid1->updatesEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestViewExport::saveAllPastNumber999()
{
    // Every number up to 999 taken: the first card finds none, the second gets 1001; one message.
    TForm5 &win = w();
    showview(0);
    fillleft(2);
    kvtest::TempDir dir;
    for (int i = 1; i <= 999; ++i) {
        // Filled up to three digits as the program does it, so the names run from run 001.jpg to
        // run 999.jpg. Empty files are enough, because only their names count.
        QFile f(dir.path() + QStringLiteral("/run %1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    win.lastpopupsender = win.DBAdvGrid1;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(dir.path() + QStringLiteral("/run.jpg"), 0));
    script.expectMessage(QStringLiteral("1 card(s) were not saved"), kv::ui::Ok);
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveAllPictures);
    KV_CALL(kvtest::verifyprompts(script));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // 999 files made above and one saved card.
    QCOMPARE(files.size(), 1000);
    QVERIFY(files.contains(QStringLiteral("run 1001.jpg")));
    QVERIFY(!files.contains(QStringLiteral("run 1000.jpg")));
}

void TestViewExport::everyViewPictured_data()
{
    QTest::addColumn<QString>("control");
    // The list gives names and not widgets; the test looks each one up in its own table, and the
    // names appear in the log as row names.
    for (const char *name :
         {"DBAdvGrid1", "DBAdvGrid2", "DBHTMLabel2", "DBHTMLabel3", "DBAdvGrid3", "DIYWordListDBAdvGrid5",
          "LLCalcAdvStringGrid1", "priminggrid", "FreqTabLeftAdvGDIPChartView"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestViewExport::everyViewPictured()
{
    QFETCH(QString, control);
    TForm5 &win = w();
    const QHash<QString, QWidget *> controls = {
        {QStringLiteral("DBAdvGrid1"), win.DBAdvGrid1},
        {QStringLiteral("DBAdvGrid2"), win.DBAdvGrid2},
        {QStringLiteral("DBHTMLabel2"), win.DBHTMLabel2},
        {QStringLiteral("DBHTMLabel3"), win.DBHTMLabel3},
        {QStringLiteral("DBAdvGrid3"), win.DBAdvGrid3},
        {QStringLiteral("DIYWordListDBAdvGrid5"), win.DIYWordListDBAdvGrid5},
        {QStringLiteral("LLCalcAdvStringGrid1"), win.LLCalcAdvStringGrid1},
        {QStringLiteral("priminggrid"), win.priminggrid},
        {QStringLiteral("FreqTabLeftAdvGDIPChartView"), win.FreqTabLeftAdvGDIPChartView},
    };
    QWidget *widget = controls.value(control);
    // A name without an entry in the table gives a null pointer, so a row added only to the data
    // function fails here.
    QVERIFY(widget);
    win.rightallfeatures[0] = std::max(win.rightallfeatures[0], 1); // two sides need counted lines on B
    win.setcomparelayout(false);                                    // side B shown
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    const std::optional<QImage> bitmap = win.controltobitmap(widget);
    QVERIFY(bitmap && !bitmap->isNull());
    const std::optional<QByteArray> emf = win.controltometafile(widget);
    // The size check also makes sure that the four bytes at offset 40, read next, are there.
    QVERIFY(emf && emf->size() > 100);
    QCOMPARE(emf->mid(40, 4), QByteArray(" EMF")); // the header's signature
    // Puts the one-sided layout back for the tests that follow.
    win.setcomparelayout(true);
}

void TestViewExport::copyToClipboard()
{
    TForm5 &win = w();
    showview(0);
    fillleft(2);
    win.lastpopupsender = win.DBAdvGrid1;
    // Emptied before each command, so that what is found afterwards can only come from that
    // command.
    QGuiApplication::clipboard()->clear();
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piCopyMetaObject);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // Both forms are put on the clipboard together, so a program that cannot read a metafile can
    // still paste a picture.
    QVERIFY(data->hasFormat(kv::exporting::emfMimeType()));
    QVERIFY(data->hasImage());
    QGuiApplication::clipboard()->clear();
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piCopyPicture);
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
    // Nothing on offer for a control of another kind.
    QGuiApplication::clipboard()->clear();
    win.lastpopupsender = win.LeftLineCountLabel;
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piCopyMetaObject);
    const QMimeData *none = QGuiApplication::clipboard()->mimeData();
    // A clipboard without any data and one without a metafile are both right here.
    QVERIFY(!none || !none->hasFormat(kv::exporting::emfMimeType()));
}

// A result table on the search history pager, shown as a user finds it, its cells "r.c".
kv::ui::StringGrid *TestViewExport::resulttable(const QString &caption, int columns, int rows)
{
    TForm5 &win = w();
    // The outer page has to be chosen before the inner one, or the new table would sit on a page
    // that is not shown and could not be clicked.
    win.allowmaintabchanges = true;
    win.MainOfficePager->setActivePage(win.SearchTab);
    win.SearchWordsorTagsAdvOfficePager1->setActivePage(win.HistoryTab);
    kv::ui::StringGrid *grid = win.newresultstable(93, caption);
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    // At most three rows are filled, so a table of 65,536 rows is made without setting each cell.
    // The grid takes the column first, while the text names the row first: row 2, column 1 holds
    // "2.1".
    for (int r = 0; r < std::min(rows, 3); ++r)
        for (int c = 0; c < columns; ++c)
            grid->setCell(c, r, QStringLiteral("%1.%2").arg(r).arg(c));
    QCoreApplication::processEvents();
    return grid;
}

void TestViewExport::sheetTooBigForTheWorkbook_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");        // below the header
    QTest::addColumn<QString>("message"); // empty: the workbook is written
    QTest::addRow("256 columns fit") << 256 << 1 << QString();
    QTest::addRow("257 columns") << 257 << 1
                                 << QStringLiteral(
                                        "The sheet has 257 columns; an Excel 97-2003 workbook holds at most 256.");
    // The header takes one of the 65,536 rows, so 65,535 is the largest table that fits and one
    // row more is refused.
    QTest::addRow("65,535 rows and the header fit") << 1 << 65535 << QString();
    QTest::addRow("65,536 rows and the header")
        << 1 << 65536
        << QStringLiteral("The sheet has 65537 rows with its header; an Excel 97-2003 workbook holds at most 65536.");
}

void TestViewExport::sheetTooBigForTheWorkbook()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, message);
    TForm5 &win = w();
    kv::ui::StringGrid *grid = resulttable(QStringLiteral("wide"), columns, rows);
    kvtest::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/wide.xls");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Stands in the folder before the save, so both outcomes can be told apart: a new workbook
    // replaces it, and a refusal leaves it alone.
    old.write("good");
    old.close();
    win.lastpopupsender = grid;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(path, 0));
    if (!message.isEmpty())
        script.expectMessage(message, kv::ui::Ok); // the writer's reason, not a file in use
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveSheet);
    KV_CALL(kvtest::verifyprompts(script));
    // A refusal comes after the save has begun its work on the grid, so its state is checked for
    // the refused tables as well.
    QVERIFY(grid->updatesEnabled());
    QCOMPARE(win.AdvGridExcelIO1Tag, 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray bytes = old.readAll();
    if (message.isEmpty())
        QVERIFY(bytes.startsWith("\xD0\xCF\x11\xE0")); // a compound file
    else
        QCOMPARE(bytes, QByteArray("good"));
    // Closes the result page again, so that no large table stays in the shared window.
    win.CloseotherresultstabsAdvGlowButton27Click();
}

void TestViewExport::resultTableDefaultName()
{
    // The default file name of a "Table N" grid is the caption its page keeps, read at the
    // right-press that opens the menu.
    TForm5 &win = w();
    const QString caption = QStringLiteral("LL: water / wine");
    kv::ui::StringGrid *grid = resulttable(caption, 2, 2);
    QVERIFY(grid->isVisible());
    // The middle of the first cell in the viewport's own coordinates, which is where the mouse
    // events are sent.
    const QPoint spot = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, spot);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, spot);
    // The press alone has to set both members. Most other tests set them by hand, so this one
    // covers the way a user gets there.
    QCOMPARE(win.lastpopupsender, grid);
    QCOMPARE(win.lastpopupstring, caption);
    kvtest::TempDir dir;
    QString offered;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
        offered = QFileInfo(static_cast<QFileDialog *>(d)->selectedFiles().value(0)).fileName();
        // Only the offered name matters, so the dialog is refused and nothing is written.
        return int(QDialog::Rejected);
    });
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveSheet);
    KV_CALL(kvtest::verifyprompts(script));
    // The colon and the slash each become a blank, and the blanks beside them stay, hence two in
    // the first place and three in the second.
    QCOMPARE(offered, QStringLiteral("LL  water   wine"));
    win.CloseotherresultstabsAdvGlowButton27Click();
}

void TestViewExport::sheetWrapsWhatTheGridWraps_data()
{
    QTest::addColumn<QString>("grid");        // "lines" or "table"
    QTest::addColumn<int>("view");            // of the line grid: 1 Lines, 2 Cards
    QTest::addColumn<bool>("wordwrap");       // of the result table
    QTest::addColumn<QList<bool>>("wrapped"); // each written column
    // Six values, because the two citation columns are written even when their width is 0.
    QTest::addRow("lines: one line each") << "lines" << 1 << false << QList<bool>(6, false);
    QTest::addRow("cards: the card wrapped, its number not") << "lines" << 2 << false << QList<bool>{false, true};
    QTest::addRow("table with word wrap") << "table" << 0 << true << QList<bool>{true, true};
    QTest::addRow("table without") << "table" << 0 << false << QList<bool>{false, false};
}

void TestViewExport::sheetWrapsWhatTheGridWraps()
{
    QFETCH(QString, grid);
    QFETCH(int, view);
    QFETCH(bool, wordwrap);
    QFETCH(QList<bool>, wrapped);
    TForm5 &win = w();
    QTableView *target = nullptr;
    if (grid == u"lines") {
        showview(view);
        win.ViewOptionsItems[8]->trigger(); // "Hide Citations": the KWIC view writes four columns
        win.allowmaintabchanges = true;
        win.MainOfficePager->setActivePage(win.KWICTab);
        fillleft(3);
        QCoreApplication::processEvents();
        target = win.DBAdvGrid1;
        // The grid itself has to wrap only in the card view; the sheet is then compared with that.
        QCOMPARE(target->wordWrap(), view == 2);
    } else {
        kv::ui::StringGrid *table = resulttable(QStringLiteral("wrap"), 2, 3);
        table->setWordWrap(wordwrap);
        target = table;
    }
    kvtest::TempDir dir;
    const QString path = dir.path() + QStringLiteral("/wrap.xls");
    win.lastpopupsender = target;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(path, 0));
    win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveSheet);
    KV_CALL(kvtest::verifyprompts(script));
    QList<QStringList> rows;
    QJsonObject widths;
    QJsonArray formats;
    // The reader gives the formats of the first rows: entry 0 is the header and entry 1 the first
    // line of data.
    QVERIFY(readxls(path, rows, widths, &formats));
    QVERIFY(formats.size() >= 2);
    const QJsonArray header = formats[0].toArray(), first = formats[1].toArray();
    // One format for each written column, so the hidden columns have to be missing here too.
    QCOMPARE(first.size(), wrapped.size());
    for (int c = 0; c < wrapped.size(); ++c) {
        QVERIFY2(!header[c][QLatin1String("wrap")].toBool(), "the header row is not wrapped");
        QCOMPARE(first[c][QLatin1String("wrap")].toBool(), wrapped[c]);
    }
    if (grid == u"table")
        win.CloseotherresultstabsAdvGlowButton27Click();
}

void TestViewExport::pictureLeavesSelectionOut_data()
{
    QTest::addColumn<QString>("grid");
    QTest::newRow("line grid") << QStringLiteral("DBAdvGrid1");
    QTest::newRow("result table") << QStringLiteral("table");
    QTest::newRow("LL Calculator") << QStringLiteral("LLCalcAdvStringGrid1");
}

void TestViewExport::pictureLeavesSelectionOut()
{
    // A grid's picture with a row selected is the picture of the grid without the selection;
    // the selection is still there afterwards.
    QFETCH(QString, grid);
    TForm5 &win = w();
    QTableView *view = nullptr;
    if (grid == u"DBAdvGrid1") {
        showview(1);
        win.allowmaintabchanges = true;
        win.MainOfficePager->setActivePage(win.KWICTab);
        fillleft(3);
        view = win.DBAdvGrid1;
    } else if (grid == u"table") {
        view = resulttable(QStringLiteral("band"), 3, 3);
    } else {
        view = win.LLCalcAdvStringGrid1;
    }
    QCoreApplication::processEvents();
    // Row 1 is selected below, so there must be at least two rows.
    QVERIFY(view->model()->rowCount() >= 2);
    // Focus comes first, so that the selection is drawn the way it is in a grid being used.
    view->setFocus();
    view->selectRow(1);
    QCoreApplication::processEvents();
    QVERIFY(view->selectionModel()->isRowSelected(1, {}));
    const std::optional<QImage> selected = win.controltobitmap(view);
    QVERIFY(selected);
    QVERIFY(view->selectionModel()->isRowSelected(1, {}));
    // Kept to show later that the selection is visible on screen at all. If it were not, two equal
    // pictures would prove nothing.
    const QImage onscreen = view->grab().toImage();
    view->selectionModel()->clearSelection();
    // Lets the grid repaint without its selection before the second picture is taken.
    QCoreApplication::processEvents();
    const std::optional<QImage> plain = win.controltobitmap(view);
    QVERIFY(plain);
    QVERIFY2(view->grab().toImage() != onscreen, "the grid shows its selection on screen");
    QVERIFY2(*selected == *plain, "the picture shows no selection");
    if (grid == u"table")
        win.CloseotherresultstabsAdvGlowButton27Click();
}

void TestViewExport::sheetHasTheTextTheReaderSees_data()
{
    const QString zwsp(QChar(0x200B));
    QTest::addColumn<int>("context"); // view item: 4 wider context, 5 sentence only
    QTest::addColumn<QString>("leftfull");
    QTest::addColumn<QString>("rightfull");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // The line's contexts as its table holds them: the previous sentence joined at a zero-width
    // space, and a new paragraph marked by "/" beside the join.
    const QString leftfull = QStringLiteral("It rained. ") + zwsp + QStringLiteral("/We had");
    // In the wider context only the zero-width space goes, which gives " for hours./ Then we
    // left.". In "Sentence only" the text is cut at that space, which leaves " for hours./".
    const QString rightfull = QStringLiteral(" for hours./") + zwsp + QStringLiteral(" Then we left.");
    // The grid shows a blank after the left context, and in "Sentence only" the node's sentence.
    QTest::addRow("wider context") << 4 << leftfull << rightfull << QStringLiteral("It rained. /We had ")
                                   << QStringLiteral(" for hours./ Then we left.");
    QTest::addRow("sentence only") << 5 << leftfull << rightfull << QStringLiteral("/We had ")
                                   << QStringLiteral(" for hours./");
}

void TestViewExport::sheetHasTheTextTheReaderSees()
{
    QFETCH(int, context);
    QFETCH(QString, leftfull);
    QFETCH(QString, rightfull);
    QFETCH(QString, left);
    QFETCH(QString, right);
    TForm5 &win = w();
    // The view and its options are set before the lines are filled, because an earlier test may
    // have left others switched on.
    showview(1);
    win.ViewOptionsItems[8]->trigger();  // "Hide Citations"
    win.ViewOptionsItems[10]->trigger(); // "Extra spacing off"
    win.ViewOptionsItems[context]->trigger();
    win.allowmaintabchanges = true;
    win.MainOfficePager->setActivePage(win.KWICTab);
    fillleft(2);
    DataSet &t = Form2->LeftLinesClientDataSet1;
    t.first();
    // Only the first line gets the long contexts, and it is the one that becomes row 1 of the
    // file, below the header.
    t.edit();
    t.fieldByName(QStringLiteral("LeftFull")).setValue(leftfull);
    t.fieldByName(QStringLiteral("RightFull")).setValue(rightfull);
    t.post();
    QCoreApplication::processEvents();
    for (const QString &file : {QStringLiteral("lines.csv"), QStringLiteral("lines.xls")}) {
        // A new folder for each format, so neither file can be taken for the other.
        kvtest::TempDir dir;
        const QString path = dir.path() + u'/' + file;
        win.lastpopupsender = win.DBAdvGrid1;
        kv::ui::DialogScript script;
        // The comparison serves as the filter number: true is 1 for CSV and false 0 for the
        // workbook.
        script.expectDialog(QStringLiteral("SaveDialog1"), choosefile(path, file.endsWith(QLatin1String("csv"))));
        win.AdvStickyPopupMenu1ItemClick(kv::shell::piSaveSheet);
        KV_CALL(kvtest::verifyprompts(script));
        QList<QStringList> rows;
        QJsonObject widths;
        if (file.endsWith(QLatin1String("csv")))
            QVERIFY(readcsv(path, rows));
        else
            QVERIFY(readxls(path, rows, widths));
        QVERIFY(rows.size() >= 2);
        // Columns 1 and 3 are the contexts on either side of the node in column 2. With value() a
        // row that is too short gives an empty text, which fails the comparison instead of
        // stopping the program.
        QCOMPARE(rows[1].value(1), left);
        QCOMPARE(rows[1].value(3), right);
    }
    // Back to the wider context, so that no sentence-only view is left in the shared window.
    win.ViewOptionsItems[4]->trigger();
}

KV_WINDOW_TEST_MAIN(TestViewExport)
#include "tst_viewexport.moc"
