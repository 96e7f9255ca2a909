// The fillers of the "Table N" pages: keywords merged from words and multi-word units, the
// study/reference comparison, any table field by field, the corpus word list and the DIY texts'
// average collocation scores.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "keyness.h"
#include "resulttablerules.h"

#include "dataset/dataset.h"
#include "ui/dialogs.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <initializer_list>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::ui::StringGrid;

namespace {

// Fills result grids from data sets. Each filler empties its grid through startfill, walks its
// table from the first record, writes one grid row per record, and then sets widths and the sort
// arrow. Column 0 is kept for the row number or id, so table field i lands in column i + 1 or
// further right. An empty table brings up the zero-hits message, but the filler still runs on and
// leaves a grid with headers. The comparison and field-by-field fillers share finishbytag, which
// picks the columns to widen by the grid's Tag property.
const QString kZeroHits = QStringLiteral("Your query returned no results\r\n\r\nZero hits.");

void zerohits()
{
    kv::ui::messageBox(kZeroHits, kv::ui::MsgType::Information, kv::ui::Ok);
}

// A grid without the property counts as tag 0, for which finishbytag has no width rule.
int gridtag(const StringGrid *grid)
{
    return grid->property("Tag").toInt();
}

// The steps every filler starts with: an empty grid of that many columns with a header row.
void startfill(StringGrid *grid, int columns, const QStringList &headers, bool numbered)
{
    // The old content goes before the new column count and headers come in. The header list is
    // padded with blanks up to the column count, so callers may pass fewer titles than columns.
    grid->clearGrid();
    grid->setSortIndicatorShown(false);
    grid->setRowCount(0);
    grid->setColumnCount(columns);
    QStringList all = headers;
    while (all.size() < columns)
        all << QString();
    grid->setHeaders(all);
    grid->setAutoNumberRows(numbered);
    grid->horizontalScrollBar()->setValue(0);
}

// Columns grow in the order listed. Numbers beyond the grid are skipped, so one list also serves a
// table with fewer fields.
void grow(StringGrid *grid, std::initializer_list<int> columns)
{
    for (int c : columns)
        if (c < grid->columnCount())
            grid->growColumn(c);
}

// Both ends are included, and the range is cut off at the last column.
void growrange(StringGrid *grid, int from, int to)
{
    for (int c = from; c <= to && c < grid->columnCount(); ++c)
        grid->growColumn(c);
}

bool isinteger(const Field &f)
{
    return kv::dataset::isIntegerType(f.type());
}

bool istext(const Field &f)
{
    return kv::dataset::isTextType(f.type());
}

// startfill has hidden the sort arrow, so it is switched on again here.
void sortdescending(StringGrid *grid, int column)
{
    grid->sortByColumn(column, Qt::DescendingOrder);
    grid->setSortIndicatorShown(true);
}

// The comparison and field-by-field tables' common ending: the sort, then the widths by Tag.
// A table filled unsorted still shows the arrow of a header click's sort.
void finishbytag(StringGrid *grid, int sortcolumn, bool comparison, bool arrows)
{
    // Column 0 holds the row numbers, so a sortcolumn of 0 or less means that the table's own
    // order stays.
    if (sortcolumn > 0)
        sortdescending(grid, sortcolumn);
    else
        grid->setSortIndicatorShown(true);
    grid->setShownColumnWidth(0, kv::results::numbercolumnwidth(grid->rowCount() + 1));
    grid->growColumn(1);
    const int tag = gridtag(grid);
    const int columns = grid->columnCount();
    if (tag == 3) {
        grow(grid, {1, 3, 2});
        growrange(grid, 4, 10);
    } else if (tag == 2 || tag == 9 || tag == 10) {
        // The comparison has an extra arrows column at 6, which moves the last two fields from
        // columns 6 and 7 to 7 and 8.
        if (!comparison) {
            grow(grid, {6, 7, 2, 3, 4, 5});
        } else if (arrows) {
            if (columns > 6)
                grid->setShownColumnWidth(6, 30);
            grow(grid, {7, 8, 2, 6, 4, 3, 5});
        } else {
            // The arrows were written into the cells all the same; width 0 merely takes their room
            // away, and column 6 is left out of the growing below.
            if (columns > 6)
                grid->setShownColumnWidth(6, 0);
            grow(grid, {7, 8, 2, 3, 4, 5});
        }
    } else if (tag == 4 || tag == 5 || tag == 11 || tag == 12) {
        grow(grid, {2, 3});
        if (columns > 4)
            grid->growColumn(4);
    }
}

} // namespace

// ---------------------------------------------------------------------------- keywords

void Form5ResultsPart::FillKeyWordsGrid(DataSet *words, DataSet *units, int rowlimit, const QString &numberformat,
                                        StringGrid *grid, int wordingkind, int growcolumn)
{
    // Merges two tables into one list by log-likelihood. Each round compares the current record of
    // both, so each table has to arrive in descending ll order; otherwise the row limit would cut
    // off strong keywords that the final sort can no longer bring back.
    if (!grid)
        return;
    TForm5 &w = form();
    const bool thousand = w.PerthousandRadioItem25 && w.PerthousandRadioItem25->isChecked();
    const bool arrows = w.ShowArrowIndicatorsCheckItem10 && w.ShowArrowIndicatorsCheckItem10->isChecked();
    // The stored rates are per million, so 250 per million is shown as 0.25 per thousand.
    const double divisor = thousand ? 1000 : 1;
    kv::ui::StringGridFill fill(grid);
    grid->setDefaultFloatFormat(numberformat);
    startfill(grid, 9,
              {QString(), QStringLiteral("Key Word/Collocation"), QStringLiteral("Freq. Inside"),
               QStringLiteral("Freq. Outside"),
               thousand ? QStringLiteral("Inside per Thou.") : QStringLiteral("Inside per Mil."),
               thousand ? QStringLiteral("Outside per Thou.") : QStringLiteral("Outside per Mil."),
               QStringLiteral("Arrows"), QStringLiteral("Log-likelihood"), QStringLiteral("Bayes Factor")},
              true);

    // A closed table counts as an empty one.
    DataSet *tables[2] = {words && words->isOpen() ? words : nullptr, units && units->isOpen() ? units : nullptr};
    // Both cursors must stand on the first record before left() is asked, because left() only
    // looks for the end of the table.
    for (DataSet *t : tables)
        if (t)
            t->first();
    auto left = [&](int i) { return tables[i] && !tables[i]->eof(); };
    if (!left(0) && !left(1))
        zerohits();

    int row = 0;
    // The limit counts merged rows, not rows per table. A limit of 0 or less gives no rows.
    while (row < rowlimit && (left(0) || left(1))) {
        // A table that has run out takes part with -1 and a false flag.
        const double wordll = left(0) ? tables[0]->fieldByName(QStringLiteral("ll")).asFloat() : -1;
        const double unitll = left(1) ? tables[1]->fieldByName(QStringLiteral("ll")).asFloat() : -1;
        const bool word = kv::results::takekeyword(wordll, left(0), unitll, left(1));
        // The choice has to fall on a table with a record left, since an absent table is a null
        // pointer here.
        DataSet &t = *tables[word ? 0 : 1];
        // Both tables share most field names; only the corpus frequency and the wording are named
        // differently in each.
        auto field = [&t](const char *name) { return t.fieldByName(QLatin1String(name)); };
        const qint64 freq = field("freq").asLargeInt();
        // The hits inside are taken off the corpus frequency: 30 in the corpus with 12 inside
        // leaves 18 outside. If the inside count is the larger one, the result is held at 0
        // instead of going negative.
        const qint64 outside = std::max<qint64>(0, field(word ? "lex_freq" : "cb_freq").asLargeInt() - freq);
        // The arrow is chosen from the same divided and rounded values that go into the cells.
        const float inside = float(field("insidepermil").asFloat() / divisor);
        const float outsideper = float(field("outsidepermil").asFloat() / divisor);
        grid->setCell(1, row, field(word ? "lex_form" : "themwu").asString());
        grid->setCell(2, row, freq);
        grid->setCell(3, row, outside);
        grid->setCell(4, row, double(inside));
        grid->setCell(5, row, double(outsideper));
        grid->setCell(6, row, kv::results::ratioarrow(inside, outsideper).text);
        grid->setCell(7, row, field("ll").asFloat());
        // With wordingkind 1 the table already carries the evidence as text; otherwise a number is
        // turned into words.
        grid->setCell(8, row,
                      wordingkind == 1 ? field("bayes").asString()
                                       : kv::results::keywordevidence(field("feature_value").asInteger()));
        // Only the table just used moves on. The other one's record competes again in the next
        // round.
        t.next();
        ++row;
    }

    grid->setShownColumnWidth(0, kv::results::keywordnumbercolumnwidth(grid->rowCount() + 1));
    // These are starting widths; the growing below works from them.
    grid->setShownColumnWidth(1, 50);
    for (int c : {2, 3, 4, 5, 7, 8})
        grid->setShownColumnWidth(c, 30);
    grid->setShownColumnWidth(6, arrows ? 30 : 0);
    // With arrows off, column 6 is passed over so that its width of 0 stands.
    for (int c = 1; c <= 8; ++c)
        if (c != 6 || arrows)
            grid->growColumn(c);
    // A negative growcolumn stands for the last column, which is 8 here.
    grid->growColumn(growcolumn < 0 ? grid->columnCount() - 1 : growcolumn);
    sortdescending(grid, 7);
}

// ---------------------------------------------------------------------------- comparison

void Form5ResultsPart::FillKeyWordComparisonGrid(DataSet *table, int rowlimit, int sortcolumn, StringGrid *grid,
                                                 const QString &numberformat, bool blankzeros)
{
    // A missing or closed table leaves the grid as it was, unlike in the keywords filler, where it
    // counts as empty.
    if (!grid || !table || !table->isOpen())
        return;
    TForm5 &w = form();
    const bool thousand = w.PerthousandRadioItem25 && w.PerthousandRadioItem25->isChecked();
    const bool arrows = w.ShowArrowIndicatorsCheckItem10 && w.ShowArrowIndicatorsCheckItem10->isChecked();
    const double divisor = thousand ? 1000 : 1;
    const int fields = table->fieldCount();
    const QStringList names = table->fieldNames();
    kv::ui::StringGridFill fill(grid);
    grid->setDefaultFloatFormat(numberformat);
    // Fields up to the third last, the arrows, then the last two fields.
    QStringList headers{QString()};
    // With 7 fields, fields 0 to 4 head columns 1 to 5, the arrows take column 6, and fields 5 and
    // 6 head columns 7 and 8.
    for (int i = 0; i <= fields - 3; ++i)
        headers << names[i];
    headers << QStringLiteral("Arrows");
    for (int i = std::max(0, fields - 2); i < fields; ++i)
        headers << names[i];
    // Headers 3 and 5 belong to fields 2 and 4, the two rates that are divided in the loop below.
    if (thousand) {
        if (headers.size() > 3)
            headers[3] = QStringLiteral("Study Per Thousand");
        if (headers.size() > 5)
            headers[5] = QStringLiteral("Ref. Per Thousand");
    }
    // Two columns more than fields: the row number and the arrows.
    startfill(grid, fields + 2, headers, true);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setShownColumnWidth(c, 30);
    if (table->isEmpty())
        zerohits();

    // A format containing "0n" makes integer fields go into the grid as doubles instead of whole
    // numbers.
    const bool wholenumbers = !numberformat.contains(QLatin1String("0n"));
    const int arrowcolumn = fields - 1;
    int row = 0;
    for (table->first(); !table->eof() && row < rowlimit; table->next(), ++row) {
        double study = 0, reference = 0;
        for (int i = 0; i < fields; ++i) {
            const Field f = table->field(i);
            // Must match the header layout above: the last two fields step over the arrows column.
            const int column = i <= fields - 3 ? i + 1 : i + 2;
            // Kept for the arrow, whatever type of cell the field goes into. Both rates are
            // divided alike, so their ratio does not depend on the unit.
            if (i == 2)
                study = f.asFloat() / divisor;
            if (i == 4)
                reference = f.asFloat() / divisor;
            // The type tests come first, so division and blanking reach only fields that are
            // neither text nor integer. Blanking applies to field 5 when it is one of the last
            // two, that is, in tables of 6 or 7 fields.
            if (istext(f))
                grid->setCell(column, row, f.asString());
            else if (isinteger(f))
                grid->setCell(column, row, wholenumbers ? QVariant(f.asLargeInt()) : QVariant(double(f.asLargeInt())));
            else if (i == 2 || i == 4)
                grid->setCell(column, row, f.asFloat() / divisor);
            else if (i == 5 && i >= fields - 2 && blankzeros && f.asFloat() == 0)
                grid->setCell(column, row, QString());
            else
                grid->setCell(column, row, f.asFloat());
        }
        // Written after the field loop, because it needs both rates.
        grid->setCell(arrowcolumn, row, kv::results::ratioarrow(study, reference).text);
    }
    finishbytag(grid, sortcolumn, true, arrows);
}

// ---------------------------------------------------------------------------- field by field

void Form5ResultsPart::FillDataSetGrid(DataSet *table, int rowlimit, int sortcolumn, const QString &numberformat,
                                       StringGrid *grid)
{
    // Copies a table field by field, without an arrows column, so field i goes to column i + 1.
    if (!grid || !table || !table->isOpen())
        return;
    const int tag = gridtag(grid);
    // Only the grids with these tags show field 2 per thousand. Tag 12 shares their width rule in
    // finishbytag but keeps the table's own figures.
    const bool thousand = form().PerthousandRadioItem25 && form().PerthousandRadioItem25->isChecked() &&
                          (tag == 4 || tag == 5 || tag == 11);
    const double divisor = thousand ? 1000 : 1;
    const int fields = table->fieldCount();
    kv::ui::StringGridFill fill(grid);
    grid->setDefaultFloatFormat(numberformat);
    QStringList headers{QString()};
    headers << table->fieldNames();
    // Header 3 is field 2, because the row number's blank header comes first.
    if (thousand && headers.size() > 3)
        headers[3] = QStringLiteral("Per Thousand");
    startfill(grid, fields + 1, headers, true);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setShownColumnWidth(c, 30);
    if (table->isEmpty())
        zerohits();

    const bool wholenumbers = !numberformat.contains(QLatin1String("0n"));
    int row = 0;
    for (table->first(); !table->eof() && row < rowlimit; table->next(), ++row)
        for (int i = 0; i < fields; ++i) {
            const Field f = table->field(i);
            // With a "0n" format an integer field falls through to the float branches, where field
            // 2 is divided even if its type is integer.
            if (istext(f))
                grid->setCell(i + 1, row, f.asString());
            else if (isinteger(f) && wholenumbers)
                grid->setCell(i + 1, row, f.asLargeInt());
            else if (i == 2)
                grid->setCell(i + 1, row, f.asFloat() / divisor);
            else
                grid->setCell(i + 1, row, f.asFloat());
        }
    finishbytag(grid, sortcolumn, false, false);
}

// ---------------------------------------------------------------------------- word list

void Form5ResultsPart::FillWordListGrid(DataSet *table, int rowlimit, int growcolumn, const QString &numberformat,
                                        StringGrid *grid)
{
    if (!grid || !table || !table->isOpen())
        return;
    const bool thousand = form().PerthousandRadioItem25 && form().PerthousandRadioItem25->isChecked();
    const double divisor = thousand ? 1000 : 1;
    // The column count follows the table, while the layout below is fixed at up to 18 columns.
    // That is why the writes to column 4 and beyond are guarded by a comparison with columns.
    const int columns = table->fieldCount() + 1;
    QStringList headers(columns);
    auto header = [&](int c, const QString &text) {
        if (c < columns)
            headers[c] = text;
    };
    header(1, QStringLiteral("Word"));
    header(2, QStringLiteral("Frequency"));
    header(3, thousand ? QStringLiteral("Per Thousand") : QStringLiteral("Per Million"));
    header(16, QStringLiteral("Text Range"));
    header(17, QStringLiteral("Note"));
    // Indexed by category id from 1 to 12; element 0 stays unused.
    bool named[13] = {};
    DataSet &categories = Form2->CategoriesClientDataSet;
    if (categories.isOpen()) {
        const Field id = categories.fieldByName(QStringLiteral("idcb_text_categories"));
        const Field name = categories.fieldByName(QStringLiteral("cb_category"));
        // Category id 1 is column 4 and id 12 is column 15. Other ids are passed over. The walk
        // leaves the shared categories table at its end.
        for (categories.first(); !categories.eof(); categories.next())
            if (const int c = id.asInteger(); c >= 1 && c <= 12) {
                header(c + 3, name.asString());
                named[c] = true;
            }
    }

    kv::ui::StringGridFill fill(grid);
    grid->setDefaultFloatFormat(numberformat);
    startfill(grid, columns, headers, true);
    if (table->isEmpty())
        zerohits();

    // Looked up once before the loop; each handle then reads whatever record is current.
    const Field lexform = table->fieldByName(QStringLiteral("lex_form"));
    const Field freq = table->fieldByName(QStringLiteral("lex_freq"));
    const Field permillion = table->fieldByName(QStringLiteral("per_million"));
    const Field range = table->fieldByName(QStringLiteral("text_range"));
    const Field note = table->fieldByName(QStringLiteral("text_range_note"));
    QList<Field> category;
    for (int i = 1; i <= 12; ++i)
        category << table->fieldByName(QStringLiteral("category%1").arg(i));
    const int records = table->recordCount();
    // A negative limit means all records. A limit of 500 on a table of 120 records gives 120 rows.
    const int count = rowlimit < 0 ? records : std::min(rowlimit, records);
    // All rows are made in advance, so the loop is bounded by count as well as by the end of the
    // table.
    grid->setRowCount(count);
    int row = 0;
    for (table->first(); !table->eof() && row < count; table->next(), ++row) {
        grid->setCell(1, row, lexform.asString());
        grid->setCell(2, row, freq.asLargeInt());
        grid->setCell(3, row, permillion.asFloat() / divisor);
        for (int i = 0; i < 12; ++i)
            if (i + 4 < columns)
                grid->setCell(i + 4, row, category[i].asLargeInt());
        if (16 < columns)
            grid->setCell(16, row, range.asLargeInt());
        if (17 < columns)
            grid->setCell(17, row, note.asString());
    }

    grid->setShownColumnWidth(0, kv::results::numbercolumnwidth(grid->rowCount() + 1));
    grid->setShownColumnWidth(2, 40);
    grid->setShownColumnWidth(3, 40);
    // The numbering column keeps its width by rows; the others fit their content.
    for (int c = 1; c < columns; ++c)
        if (c < 4 || c > 15)
            grid->fitColumn(c);
    // A category without a name in the categories table gets width 0, though its counts are in the
    // cells.
    for (int i = 1; i <= 12 && i + 3 < columns; ++i)
        grid->setShownColumnWidth(i + 3, named[i] ? 40 : 0);
    // Columns 1, 2, 3 and the last are fitted already; a category column named to grow grows.
    if (growcolumn >= 4 && growcolumn <= 15)
        grid->growColumn(growcolumn);
    grid->setSortIndicatorShown(true); // for a header click's sort
}

// ---------------------------------------------------------------------------- text scores

void Form5ResultsPart::FillCorpusTextScoresGrid(DataSet *table, StringGrid *grid)
{
    // Lists one row per text with its average scores, then a closing row for the whole corpus.
    // Numbering is off because column 0 holds the text's id.
    if (!grid || !table || !table->isOpen())
        return;
    kv::ui::StringGridFill fill(grid);
    startfill(grid, 8,
              {QString(), QStringLiteral("Filename"), QStringLiteral("T Score"), QStringLiteral("MI3 Score"),
               QStringLiteral("Dice Score"), QStringLiteral("Delta P"), QStringLiteral("Delta P \u2194"),
               QStringLiteral("LL")},
              false);
    if (table->isEmpty())
        zerohits();

    // The order is that of columns 2 to 7: sum i goes to column i + 2.
    static const char *const sums[] = {"sum_tscore", "sum_mi3score",   "sum_dicescore",
                                       "sum_deltap", "sum_deltaplrrl", "sum_ll"};
    double running[6] = {};
    qint64 windows = 0;
    int row = 0;
    for (table->first(); !table->eof(); table->next(), ++row) {
        grid->setCell(0, row, table->fieldByName(QStringLiteral("idcorpustexts")).asInteger());
        grid->setCell(1, row, table->fieldByName(QStringLiteral("filename")).asString());
        const qint64 count = table->fieldByName(QStringLiteral("count_fullwindow")).asLargeInt();
        // A text without windows keeps its id and filename but has blank scores. Skipping it
        // avoids a division by zero, and the loop header still moves on to the next record and
        // row.
        if (count <= 0)
            continue;
        windows += count;
        for (int i = 0; i < 6; ++i) {
            const double sum = table->fieldByName(QLatin1String(sums[i])).asFloat();
            running[i] += sum;
            grid->setCell(i + 2, row, sum / double(count));
        }
    }
    // The corpus row: the averages over every window of every text, not over the texts.
    grid->setCell(1, row, form().DIYCorpusDisplayname);
    // Two texts with sums of 10 over 2 windows and 90 over 8 average 5 and 11.25, but the corpus
    // row shows 100 / 10 = 10. Without any windows the scores stay blank. After the loop, row is
    // the number of texts, so this row comes last.
    if (windows > 0)
        for (int i = 0; i < 6; ++i)
            grid->setCell(i + 2, row, running[i] / double(windows));

    grid->setShownColumnWidth(0, kv::results::numbercolumnwidth(grid->rowCount() + 1));
    grid->setShownColumnWidth(1, 80);
    for (int c = 2; c <= 7; ++c)
        grid->setShownColumnWidth(c, 40);
    // The fitting follows the preset widths, and the growing comes after it.
    for (int c = 1; c < 8; ++c)
        grid->fitColumn(c);
    growrange(grid, 1, 7);
    grid->setSortIndicatorShown(true); // for a header click's sort
}
