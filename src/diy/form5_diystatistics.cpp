// The DIY text statistics in the main window: the "Files && Statistics" button with its
// options dialog, the online request, and the "Table N" page of one or two corpora.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "diystatistics.h"
#include "diystatisticsoptions.h"
#include "researchtoolthreads.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "waitscope.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::FieldType;

namespace {

// Stops at the first closed table. It asks only whether tables are open, so one without rows still
// passes.
bool tablesopen(std::initializer_list<const DataSet *> tables)
{
    for (const DataSet *t : tables)
        if (!t->isOpen())
            return false;
    return true;
}

// Writes the rows of one corpus from grid row `first` on (the grid's header is its own, so the
// first text is row 0); the total row (the last) gets the bold marker.
void writerows(kv::ui::StringGrid *grid, int first, const std::vector<std::vector<QVariant>> &rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = first + int(r);
        // Values beyond the grid's last column are dropped, and an invalid value leaves its cell
        // untouched, so a row may be longer or sparser than the grid.
        for (std::size_t c = 0; c < rows[r].size() && int(c) < grid->columnCount(); ++c)
            if (rows[r][c].isValid())
                grid->setCell(int(c), row, rows[r][c]);
        grid->setRowMarker(row, r + 1 == rows.size() ? 1 : 0);
    }
}

} // namespace

void Form5DIYPart::DIYCorpusFilesShowListAdvGlowButton26Click()
{
    TForm2 &hub = *Form2;
    // The three tables of the main corpus are required before the dialog appears; the compare
    // corpus's tables only decide what the dialog is told is available.
    if (!tablesopen({&hub.DIYCorpusTextsClientDataSet1, &hub.DIYCorpusSubTotalCountsClientDataSet1,
                     &hub.DIYCorpusWordsClientDataSet1}))
        return;
    const bool compare =
        tablesopen({&hub.DIYCompareCorpusTextsClientDataSet, &hub.DIYCompareCorpusSubTotalCountsClientDataSet,
                    &hub.DIYCompareCorpusWordsClientDataSet});
    int mode = 0;
    bool mttr = false;
    {
        // The dialog lives in its own block, so its choices are copied out and it is gone before
        // the table is built or the request starts.
        TForm11 dialog(this, ConnectionStatus != 255, compare);
        if (kv::ui::execModal(&dialog) == TForm11::mrCancel)
            return;
        // 2 means with the online corpus, 3 with the DIY compare corpus, and 1 is left when
        // neither button is checked.
        mode = dialog.AdvOfficeRadioButton2->isChecked() ? 2 : dialog.AdvOfficeRadioButton3->isChecked() ? 3 : 1;
        mttr = dialog.AdvOfficeCheckBox1->isChecked();
    }
    // Modes 1 and 3 need only local tables. Mode 2 has to fetch the online figures first, so it
    // alone is held back by a running lookup.
    if (mode != 2) {
        dodiystatistics(mode, mttr);
        return;
    }
    if (performinglookup)
        return;
    WaitScope wait(form());
    wait.busy();
    OnlineCorpusstatisticsThread &t = wait.thread(theonlinecorpusstatisticsthread);
    t.thedb1 = QStringLiteral("db:") +
               kv::dataset::currentFieldText(hub.CorporaAvailableClientDataSet, QStringLiteral("corpus_schema"));
    t.thedb2.clear();
    t.thetooldisplay.clear();
    t.thetooltype = 0;
    t.showmttr = mttr;
    wait.start(theonlinecorpusstatisticsthread);
}

// Builds the table page for mode 1 (main corpus), 2 (online rows added) or 3 (compare corpus
// added). The main corpus's rows come first, and the second block is appended below them under the
// same headers. For mode 2 the online rows must already be in KeyWordClientDataSet; if it is
// closed, the page shows the main corpus only.
void Form5DIYPart::dodiystatistics(int comparemode, bool showmttr)
{
    if (comparemode <= 0 || !Form2)
        return;
    TForm2 &hub = *Form2;
    DataSet &texts = hub.DIYCorpusTextsClientDataSet1;
    const kv::diy::DIYStatisticsCorpus main{&texts, &hub.DIYCorpusSubTotalCountsClientDataSet1,
                                            &hub.DIYCorpusWordsClientDataSet1,
                                            &hub.DIYCorpusWordInstancesClientDataSet1};
    const kv::diy::DIYStatisticsCorpus other{
        &hub.DIYCompareCorpusTextsClientDataSet, &hub.DIYCompareCorpusSubTotalCountsClientDataSet,
        &hub.DIYCompareCorpusWordsClientDataSet, &hub.DIYCompareCorpusWordInstancesClientDataSet};
    if (!texts.isOpen())
        return;
    // Stays in force until the method returns, so it covers the reading of the rows.
    kv::dataset::ControlsDisabled textsoff(texts);
    // Both corpora share one set of columns, so in mode 3 the extended figures appear only if both
    // have them. In mode 2 the main corpus alone decides.
    const bool extended = kv::diy::diyhasextendedcounts(*main.counts) &&
                          (comparemode != 3 || kv::diy::diyhasextendedcounts(*other.counts));
    const QString statistics = extended ? QStringLiteral(" With Statistics") : QString();
    QString caption;
    switch (comparemode) {
    case 2:
        caption =
            DIYCorpusDisplayname + QStringLiteral(" and ") +
            kv::dataset::currentFieldText(hub.CorporaAvailableClientDataSet, QStringLiteral("corpus_display_name")) +
            QStringLiteral(" File/Category List") + statistics;
        break;
    case 3:
        caption = DIYCorpusDisplayname + QStringLiteral(" and ") + DIYCompareCorpusDisplayname +
                  QStringLiteral(" File Lists") + statistics;
        break;
    default:
        caption = DIYCorpusDisplayname + QStringLiteral(" File List") + statistics;
        break;
    }

    const auto rows = kv::diy::diystatisticsrows(main, extended, showmttr,
                                                 comparemode == 2   ? QStringLiteral("DIY Corpus Total")
                                                 : comparemode == 3 ? QStringLiteral("DIY Corpus 1 Total")
                                                                    : QStringLiteral("Total"));
    kv::ui::StringGrid *grid = newresultstable(15, caption);
    grid->beginFill();
    // This count must equal the number of headers built below: 4 in the short form, 31 with the
    // extended figures, 33 when MTTR and its increment are added.
    const int columns = kv::diy::diystatisticscolumns(extended, showmttr);
    grid->setColumnCount(columns);
    grid->setRowCount(int(rows.size()));
    QStringList headers{QStringLiteral("No."), QStringLiteral("Filename"), QStringLiteral("Category"),
                        QStringLiteral("Token Count")};
    if (extended) {
        headers << QStringLiteral("Types") << QStringLiteral("TTR") << QStringLiteral("Block Size")
                << QStringLiteral("STTR");
        if (showmttr)
            headers << QStringLiteral("MTTR") << QStringLiteral("Inc.");
        headers << QStringLiteral("Sentences") << QStringLiteral("Mean Sentence Length") << QStringLiteral("Paragraphs")
                << QStringLiteral("Mean Paragraph Length") << QStringLiteral("Numbers in Digits")
                << QStringLiteral("Punctuation") << QStringLiteral("Words");
        for (int k = 1; k <= 14; ++k)
            headers << (k == 1 ? QStringLiteral("1 Letter Words") : QStringLiteral("%1 Letter Words").arg(k));
        headers << QStringLiteral("15+ Letter Words") << QStringLiteral("Mean Word Length");
    }
    grid->setHeaders(headers);
    writerows(grid, 0, rows);

    if (comparemode == 2 && hub.KeyWordClientDataSet.isOpen()) {
        DataSet &online = hub.KeyWordClientDataSet;
        // The old row count is the first free row: after 10 rows of the main corpus the first
        // online row is row 10. Its number column starts again at 1.
        const int first = grid->rowCount();
        grid->setRowCount(first + online.recordCount());
        const int fields = online.fieldCount();
        for (int v = 0, n = online.recordCount(); v < n; ++v) {
            const int row = first + v;
            grid->setCell(0, row, qint64(v + 1));
            // Field 0 is not displayed; it only picks the row that gets the marker.
            grid->setRowMarker(row, online.valueAt(v, 0).toLongLong() == 100 ? 1 : 0);
            // Fields beyond the grid's columns have no place.
            for (int k = 1; k < fields && k + 1 < columns; ++k) {
                const QVariant value = online.valueAt(v, k);
                if (!value.isValid())
                    continue;
                const FieldType type = std::as_const(online).fieldDefs().at(k).type;
                // Each value is passed in its field's own kind, so counts reach the grid as whole
                // numbers and other figures as doubles, not as text.
                if (kv::dataset::isTextType(type))
                    grid->setCell(k + 1, row, value.toString());
                else if (kv::dataset::isIntegerType(type))
                    grid->setCell(k + 1, row, value.toLongLong());
                else
                    grid->setCell(k + 1, row, value.toDouble());
            }
        }
        // Without online rows the last grid row is the main corpus's total, and its label would be
        // overwritten.
        if (online.recordCount() > 0)
            grid->setCell(1, grid->rowCount() - 1, QStringLiteral("Online Corpus Total"));
    } else if (comparemode == 3) {
        // The compare corpus brings its own total row, so the table ends with a second total
        // beneath the first.
        const auto more = kv::diy::diystatisticsrows(other, extended, showmttr, QStringLiteral("DIY Corpus 2 Total"));
        const int first = grid->rowCount();
        grid->setRowCount(first + int(more.size()));
        writerows(grid, first, more);
    }

    // Every column grows to its header and cells: the long headers would be cut at 50 pixels.
    for (int c = 0; c < columns; ++c)
        grid->setShownColumnWidth(c, c == 0 ? 10 : 50);
    for (int c = 0; c < columns; ++c)
        grid->growColumn(c);
    grid->setProperty("Tag", showmttr ? 30 : 15);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setSortIndicatorShown(false);
    // Closes the beginFill above. There is no return between the two, and one added there would
    // have to end the fill itself.
    grid->endFill();
    if (SearchWordsorTagsAdvOfficePager1 && HistoryTab)
        SearchWordsorTagsAdvOfficePager1->setActivePage(HistoryTab);
}
