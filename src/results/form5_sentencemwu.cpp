// The sentence MWU table (type 99) and the word-pair tables its links open (types 96 to 98).

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "sentencemwu.h"

#include "dataset/columnreader.h"
#include "dataset/dataset.h"
#include "dataset/tablestore.h"
#include "ui/stringgrid.h"

#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <bit>
#include <utility>

using kv::dataset::Column;
using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::dataset::FieldType;
using kv::dataset::NumericColumn;
using kv::dataset::RowId;
using kv::results::SentenceMWUScorer;
using kv::results::SentenceText;
using kv::ui::StringGrid;

namespace {

// Scores sentences by their word pairs and opens the pairs behind a score as a table.
// fillsentencemwugrid loads the thresholds here, slices 1 to 10 with a later duplicate replacing
// an earlier one, then feeds the sorted pairs through PairFields to a SentenceMWUScorer and shows
// its rows. Each link cell carries its pair data after the link, hidden by the display handler. A
// click cuts the data out and sends it through populateresearchtoolsresultsgrid to
// fillsentencepairtable, so the pair table itself can be closed after the fill.
void loadthresholds(DataSet &table, kv::results::SentenceThresholds &x)
{
    const auto slice = table.fieldByName(QStringLiteral("cb_slice"));
    const auto t = table.fieldByName(QStringLiteral("tscore"));
    const auto m = table.fieldByName(QStringLiteral("mi3score"));
    const auto d = table.fieldByName(QStringLiteral("dicescore"));
    const auto p = table.fieldByName(QStringLiteral("deltap"));
    const auto r = table.fieldByName(QStringLiteral("deltaplr"));
    const auto l = table.fieldByName(QStringLiteral("ll"));
    for (table.first(); !table.eof(); table.next()) {
        const int i = slice.asInteger();
        if (i < 1 || i > 10)
            continue;
        x.tscore[i] = float(t.asFloat());
        x.mi3score[i] = float(m.asFloat());
        x.dicescore[i] = float(d.asFloat());
        x.deltap[i] = float(p.asFloat());
        x.deltaplr[i] = float(r.asFloat());
        x.ll[i] = float(l.asFloat());
    }
}

// The fields of the pair table read at the rows of its view, without a variant per cell or a
// move of the cursor: straight from a column that holds what the field's reading gives (whole
// numbers, reals, texts as stored), through the field, on the cursor moved to the row, from any
// other. A real's text is made once per value: pairs of a long table share their scores.
class PairFields {
public:
    // Holds a reference to the table and, later, bare pointers to its columns: the table must stay
    // open and unchanged while fields are read.
    explicit PairFields(DataSet &table) : m_table(table) {}

    struct Whole {
        Field field;
        // Null means that the value is read through the field, which needs the cursor on the row.
        const Column *column = nullptr;
    };
    struct Real {
        Field field;
        const NumericColumn<double> *column = nullptr;
    };
    struct Text {
        Field field;
        const Column *column = nullptr;
    };
    Whole whole(const char *name)
    {
        Whole f{m_table.fieldByName(QLatin1String(name))};
        if (const Column *c = column(f.field); kv::dataset::isIntegerType(c->type()))
            f.column = c;
        else
            m_cursor = true;
        return f;
    }
    Real real(const char *name)
    {
        Real f{m_table.fieldByName(QLatin1String(name))};
        // This type test is what allows the static_cast: only a Float column is read as a column
        // of doubles.
        if (const Column *c = column(f.field); c->type() == FieldType::Float)
            f.column = static_cast<const NumericColumn<double> *>(c);
        else
            m_cursor = true;
        return f;
    }
    Text text(const char *name)
    {
        Text f{m_table.fieldByName(QLatin1String(name))};
        // Fixed-length text goes through the field, whose reading need not equal the text as
        // stored.
        if (const Column *c = column(f.field); kv::dataset::isTextType(c->type()) && !f.field.def().fixedChar)
            f.column = c;
        else
            m_cursor = true;
        return f;
    }

    int count() const { return m_table.recordCount(); }
    // Row `position` of the view made the one read.
    void moveTo(int position)
    {
        m_row = m_table.rowIdAt(position);
        // Record numbers start at 1, positions at 0. One field read through the cursor is enough
        // to move it for each row, so all fields must be asked for before the first moveTo.
        if (m_cursor)
            m_table.setRecNo(position + 1);
    }
    int at(const Whole &f) const
    {
        return f.column ? qint32(kv::dataset::IntColumnReader(f.column).at(m_row)) : f.field.asInteger();
    }
    double at(const Real &f) const
    {
        if (!f.column)
            return f.field.asFloat();
        // A null real counts as 0 here, while textOf gives an empty text for it, so a missing
        // score can be reckoned with but is not printed as 0.
        return f.column->isNull(m_row) ? 0 : f.column->get(m_row);
    }
    QString at(const Text &f) const
    {
        return f.column ? kv::dataset::TextColumnReader(f.column).at(m_row) : f.field.asString();
    }
    QString textOf(const Real &f)
    {
        if (!f.column)
            return f.field.asString();
        if (f.column->isNull(m_row))
            return {};
        const double v = f.column->get(m_row);
        // The bit pattern is the key, so 0.0 and -0.0 have separate entries, and a NaN finds its
        // own entry again, which comparing values would not do.
        const quint64 key = std::bit_cast<quint64>(v);
        auto it = m_realTexts.constFind(key);
        if (it == m_realTexts.constEnd()) {
            // At 4096 entries the whole cache is emptied and built up anew. Texts handed out
            // earlier are not touched, as they are returned by value.
            if (m_realTexts.size() >= 4096) // scores that hardly repeat: a bounded cache
                m_realTexts.clear();
            it = m_realTexts.insert(key, kv::dataset::numberText(v));
        }
        return *it;
    }

private:
    // No bounds check: the field must belong to this table and have a valid index.
    const Column *column(const Field &f) const { return m_table.store()->columns[size_t(f.index())].get(); }
    DataSet &m_table;
    bool m_cursor = false; // a field is read through the cursor
    RowId m_row = 0;
    QHash<quint64, QString> m_realTexts;
};

// The pair data follows straight after the closing tag: with percent 45, the link shows 45 and the
// rest of the cell is data for sentencelinkdata.
QString link(int href, int percent, const QString &pairdata)
{
    return QStringLiteral("<A href=\"%1\">%2</A>").arg(href).arg(percent) + pairdata;
}

} // namespace

void Form5ResultsPart::fillsentencemwugrid(StringGrid *grid)
{
    TForm2 &hub = *Form2;
    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setSortIndicatorShown(false);
    // Column 0 holds the sentence number, so the grid must not number its rows itself.
    grid->setAutoNumberRows(false);
    grid->setColumnCount(6);
    grid->setHeaders({QStringLiteral("Line"), QStringLiteral("Score"), QStringLiteral("MI"), QStringLiteral("DeltaP"),
                      QStringLiteral("LL"), QStringLiteral("Sentence")});
    // The grid passes the column first, the handler takes the row first. Both callbacks are set
    // before the early returns below.
    grid->anchorClicked = [this, grid](int column, int row, const QString &href) {
        SentenceMWUAdvGridAnchorClick(grid, row, column, href);
    };
    grid->displayText = [this](int column, int row, const QString &text) {
        return SentenceMWUAdvGridGetDisplText(column, row, text);
    };

    kv::results::SentenceThresholds thresholds;
    DataSet &limits = hub.KeyWordClientDataSet;
    if (!limits.isOpen())
        return;
    loadthresholds(limits, thresholds);

    DataSet &pairs = hub.KeyMWUClientDataSet;
    if (!pairs.isOpen() || pairs.isEmpty())
        return;
    pairs.clearIndexDefs();
    // The view order is what the loop below follows: pairs reach the scorer by sentence, then
    // first word, then second word, so those of one sentence come together.
    pairs.addIndex(QStringLiteral("bysentwordnums"), QStringLiteral("sentencenum;word1num;word2num"));
    pairs.setIndexName(QStringLiteral("bysentwordnums"));
    PairFields fields(pairs);
    const auto sentencenum = fields.whole("sentencenum"), word1num = fields.whole("word1num"),
               word2num = fields.whole("word2num");
    const auto word1str = fields.text("word1str"), word2str = fields.text("word2str");
    const auto tscore = fields.real("tscore"), dicescore = fields.real("dicescore"), mi3score = fields.real("mi3score"),
               deltap = fields.real("deltap"), deltaplr = fields.real("deltaplr"), ll = fields.real("ll");
    SentenceMWUScorer scorer(thresholds);
    kv::results::SentencePair p;
    // Texts are made only when asked for, and from the row last moved to. The scorer must
    // therefore ask while it handles the pair; after the next moveTo the same call answers for
    // another one.
    p.text = [&](SentenceText which) {
        switch (which) {
        case SentenceText::Word1:
            return fields.at(word1str);
        case SentenceText::Word2:
            return fields.at(word2str);
        case SentenceText::TScore:
            return fields.textOf(tscore);
        case SentenceText::DiceScore:
            return fields.textOf(dicescore);
        case SentenceText::MI3Score:
            return fields.textOf(mi3score);
        case SentenceText::DeltaPLR:
            return fields.textOf(deltaplr);
        case SentenceText::LL:
            return fields.textOf(ll);
        }
        return QString();
    };
    const int count = fields.count();
    for (int i = 0; i < count; ++i) {
        // Has to come before the reads, which all refer to the row set here.
        fields.moveTo(i);
        p.sentencenum = fields.at(sentencenum);
        p.word1num = fields.at(word1num);
        p.word2num = fields.at(word2num);
        p.tscore = fields.at(tscore);
        p.dicescore = fields.at(dicescore);
        p.mi3score = fields.at(mi3score);
        p.deltap = fields.at(deltap);
        p.deltaplr = fields.at(deltaplr);
        p.ll = fields.at(ll);
        scorer.add(p);
    }
    scorer.finish();

    // Read only after finish. The list is a reference, so the scorer has to outlive the loop.
    const QList<kv::results::SentenceScoreRow> &rows = scorer.rows();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const kv::results::SentenceScoreRow &row = rows[r];
        grid->setCell(0, r, row.sentencenum);
        grid->setCell(1, r, row.score);
        // The three links have targets 1 to 3 in columns 2 to 4, but the click handler goes by the
        // column and ignores the target.
        grid->setCellHtml(2, r, link(1, row.mipercent, row.midata));
        grid->setCellHtml(3, r, link(2, row.deltappercent, row.deltapdata));
        grid->setCellHtml(4, r, link(3, row.llpercent, row.lldata));
        grid->setCellHtml(5, r, row.shaded);
    }
    grid->setWordWrap(true);
    // Sums the fitted columns 0 to 4. In a viewport of 900, 300 used leaves 600 for the sentence;
    // 800 used would leave 100, and the minimum of 200 applies.
    int used = 0;
    for (int c = 0; c <= 4; ++c) {
        grid->fitColumn(c);
        used += grid->columnWidth(c);
    }
    // The sentence takes the rest of the width, but never so little that its words stack up.
    grid->setShownColumnWidth(5, std::max(200, grid->viewport()->width() - used));
    // Comes last, because the height of a wrapped sentence depends on word wrap being on and on
    // the final width of column 5.
    grid->fitRowHeights();

    // The index goes before the table is closed. The links do not need the table any more, as
    // their data is in the cells.
    pairs.setIndexName(QString());
    pairs.clearIndexDefs();
    pairs.close();
}

// Changes only what is painted; the cell value keeps the pair data, and the click handler reads it
// from there.
QString Form5ResultsPart::SentenceMWUAdvGridGetDisplText(int column, int, const QString &text) const
{
    // The pair data after the link is for the pair tables, not for the eye.
    if (column >= 2 && column <= 4)
        return kv::results::sentencelinkshown(text);
    return text;
}

void Form5ResultsPart::SentenceMWUAdvGridAnchorClick(StringGrid *grid, int row, int column, const QString &)
{
    // Takes the stored value, since the shown text lacks the pair data. A cell without a closing
    // link tag is no link and is ignored.
    const QString full = grid->cellValue(column, row).toString();
    if (!full.contains(QLatin1String("</A>")))
        return;
    QWidget *page = grid->parentWidget();
    const QString hint = page ? page->property("Hint").toString() : QString();
    // Column 2 opens type 98 and column 3 type 97; other columns count as LL, type 96.
    const int type = column == 2 ? 98 : column == 3 ? 97 : 96;
    const QString group = column == 2   ? QStringLiteral(" MI ")
                          : column == 3 ? QStringLiteral(" Delta P ")
                                        : QStringLiteral(" LL ");
    // The new page can push out the page at index 1, perhaps the very one clicked. What is needed
    // from the grid is read into strings before the call, and the grid is not touched after it.
    populateresearchtoolsresultsgrid(type, QStringLiteral("Sentence ") + grid->cellText(0, row) + group + hint,
                                     kv::results::sentencelinkdata(full));
}

void Form5ResultsPart::fillsentencepairtable(StringGrid *grid, int type, const QString &pairdata)
{
    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setAutoNumberRows(false);
    // Type 98 lines carry score, collocation and three measures, the other types one measure; one
    // more column holds the row number.
    const int fields = type == 98 ? 5 : 3;
    grid->setColumnCount(fields + 1);
    if (type == 96)
        grid->setHeaders(
            {QStringLiteral("#"), QStringLiteral("Score"), QStringLiteral("LL Collocation"), QStringLiteral("LL")});
    else if (type == 97)
        grid->setHeaders({QStringLiteral("#"), QStringLiteral("Score"), QStringLiteral("Delta P Collocation"),
                          QStringLiteral("Delta P LR")});
    else
        grid->setHeaders({QStringLiteral("#"), QStringLiteral("Score"), QStringLiteral("MI Collocation"),
                          QStringLiteral("T score"), QStringLiteral("Dice"), QStringLiteral("MI3")});
    // Empty data splits into a single empty line, which is removed below, so the table then shows
    // headers alone.
    QStringList lines = pairdata.split(QStringLiteral("\r\n"));
    // The data ends with a line break: no row after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int row = 0;
    for (const QString &line : std::as_const(lines)) {
        const QStringList parts = line.split(u'\t');
        grid->setCell(0, row, row + 1);
        // Bounded both ways: a short line leaves its last cells unset, and parts beyond the
        // expected fields are dropped.
        for (int i = 0; i < fields && i < parts.size(); ++i)
            grid->setCell(i + 1, row, parts[i]);
        ++row;
    }
    // Only the collocation column is fitted to its text; the others keep their widths.
    grid->growColumn(2);
}
