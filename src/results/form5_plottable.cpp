// The dispersion plot (type 20): one row per text with hits, a strip of narrow cells per row that
// darken with every hit in their slice of the text, and a total row over the whole corpus.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "resulttablerules.h"

#include "dataset/dataset.h"
#include "ui/stringgrid.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

using kv::dataset::DataSet;
using kv::ui::StringGrid;

namespace {

// The narrowest the text column may become when the strip takes the grid's width.
constexpr int kMinTextWidth = 20;

} // namespace

// Merges two sorted sets in one forward pass, hits by text and word number, texts by id. Each run
// of hits with one text id becomes a row, and the lengths of the texts passed on the way add up to
// the offset that the total row needs. With either set closed or empty it returns before touching
// the grid; otherwise it empties both at the end, so they must be refilled before the next call.
void Form5ResultsPart::fillplottable(StringGrid *grid)
{
    TForm5 &w = form();
    DataSet &hits = Form2->KeyWordClientDataSet;
    DataSet &texts = Form2->KeyMWUClientDataSet;
    if (!hits.isOpen() || hits.isEmpty() || !texts.isOpen() || texts.isEmpty())
        return;
    const int s = w.BucketCountSpinEdit ? w.BucketCountSpinEdit->value() : 80;
    const int bucketwidth = w.PlotLineWidthSpinEdit ? w.PlotLineWidthSpinEdit->value() : 2;
    const bool blue = w.PlotColourBluesRadioItem26 && w.PlotColourBluesRadioItem26->isChecked();
    // The merge does not step back, so both orders must ascend by text id. Unsorted hits would
    // split one text over several rows, and unsorted lengths could be passed before their hits
    // came up.
    hits.setIndexFieldNames(QStringLiteral("cb_corpus_text;cb_word_number"));
    texts.setIndexFieldNames(QStringLiteral("idcb_corpus_texts"));

    kv::ui::StringGridFill fill(grid);
    // No grid lines: only the text columns get their silver borders.
    grid->setShowGrid(false);
    grid->cellBorder = [this](int column, int row) { return CollocationsAdvStringGrid1GetCellBorder(column, row); };
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setAlternatingRowColors(false);
    // Set before the widths, since the header holds a section to its minimum size and a strip cell
    // may be only a pixel or two wide.
    grid->horizontalHeader()->setMinimumSectionSize(1);

    const auto textid = hits.fieldByName(QStringLiteral("cb_corpus_text"));
    const auto wordnumber = hits.fieldByName(QStringLiteral("cb_word_number"));
    const auto citation = hits.fieldByName(QStringLiteral("citationfield"));
    const auto lengthid = texts.fieldByName(QStringLiteral("idcb_corpus_texts"));
    const auto maxword = texts.fieldByName(QStringLiteral("cb_max_word_number"));

    int q = 0;
    {
        int last = 0;
        // Lets the first hit count even if its id is 0, the starting value of last. Ids 3, 3, 7
        // give q = 2.
        bool any = false;
        for (hits.first(); !hits.eof(); hits.next())
            if (const int id = textid.asInteger(); !any || id != last) {
                ++q;
                last = id;
                any = true;
            }
    }
    grid->clearGrid();
    grid->setAutoNumberRows(false);
    // Columns 0 to 2 hold number, text and count, 3 and 4 lead into the strip, 5 to s + 4 are the
    // strip and s + 5 closes it. With s = 80 that is 86 columns, the strip in 5 to 84.
    const int columns = s + 6;
    grid->setColumnCount(columns);
    grid->setRowCount(q + 1);
    grid->horizontalHeader()->setDefaultSectionSize(5);
    for (int c = 0; c < columns; ++c)
        grid->setShownColumnWidth(c, 5);
    grid->setShownColumnWidth(0, 30);
    grid->setShownColumnWidth(1, 80);
    grid->setShownColumnWidth(2, 40);
    QStringList headers(columns);
    headers[1] = QStringLiteral("Text");
    headers[2] = QStringLiteral("Freq.");
    headers[5] = QStringLiteral("By Relative %");
    grid->setHeaders(headers);
    grid->setHeaderAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
    grid->setHeaderAlignment(5, Qt::AlignHCenter | Qt::AlignVCenter);
    grid->setHeaderSpan(5, s);

    const qint32 window = TForm5::colourvalue(grid->palette().color(QPalette::Base));
    const QBrush fixed = grid->palette().button();
    const QBrush silver(TForm5::colourfromvalue(kv::results::PlotSilver));
    QList<qint32> colours(s + 1);
    // One row's strip: each bucket's colour after its hits, written once.
    auto paintstrip = [&](int row) {
        for (int b = 0; b <= s; ++b)
            if (colours[b] != window)
                grid->setCellBrush(b + 5, row, QBrush(TForm5::colourfromvalue(colours[b])));
        grid->setCellBrush(3, row, fixed);
        grid->setCellBrush(4, row, silver);
        // Painted after the buckets, because bucket s falls on column s + 5 too and the silver
        // edge is to stay on top.
        grid->setCellBrush(s + 5, row, silver);
    };

    QList<qint64> positions;
    positions.reserve(hits.recordCount());
    qint64 offset = 0, total = 0;
    int row = 0;
    texts.first();
    hits.first();
    while (!hits.eof()) {
        const int id = textid.asInteger();
        // Texts without hits get no row but still push the offset on. The matched text itself is
        // passed only when a later id is sought, so offset counts just the words before it: after
        // texts of 1000 and 500 words, word 20 of the third is 1520.
        while (!texts.eof() && lengthid.asInteger() != id) {
            offset += maxword.asLargeInt();
            texts.next();
        }
        if (texts.eof())
            break; // a text the length table lacks: the rest get no cells
        const qint64 length = maxword.asLargeInt();
        colours.fill(window);
        int count = 0;
        for (; !hits.eof() && textid.asInteger() == id; hits.next(), ++count) {
            if (count == 0) {
                grid->setCell(0, row, row + 1);
                grid->setCell(1, row, citation.asString());
            }
            const qint64 position = wordnumber.asLargeInt();
            positions.append(position + offset);
            // The bucket's present colour is the only record of its earlier hits, so each hit
            // moves on from it.
            qint32 &c = colours[kv::results::plotbucket(position, length, s)];
            c = kv::results::nexthighlightcolour(c, blue, window);
        }
        paintstrip(row);
        grid->setCell(2, row, count);
        total += count;
        ++row;
    }
    // The rest of the texts still count in the corpus length.
    for (; !texts.eof(); texts.next())
        offset += maxword.asLargeInt();

    for (int b = 5; b <= s + 4; ++b)
        grid->setShownColumnWidth(b, bucketwidth);
    grid->setShownColumnWidth(4, 1);
    grid->setShownColumnWidth(s + 5, 1);
    grid->setShownColumnWidth(3, 20);
    // Cuts the rows to those filled, as the loop may have stopped early, and leaves one for the
    // total.
    grid->setRowCount(row + 1);
    grid->setCell(1, row, QStringLiteral("Total"));
    grid->setCell(2, row, total);
    colours.fill(window);
    // Has to wait until here, because offset is the full corpus length only after the last text.
    for (qint64 p : std::as_const(positions)) {
        qint32 &c = colours[kv::results::plotbucket(p, offset, s)];
        c = kv::results::nexthighlightcolour(c, blue, window);
    }
    paintstrip(row);

    grid->growColumn(0);
    grid->growColumn(2);
    // Sums the widths of all columns but the text column, which must fit in what is left. With a
    // grid 600 wide and 300 used, room is 270; at 320 wide it would be -10 and becomes 20.
    int others = grid->shownColumnWidth(0);
    for (int c = 2; c < columns; ++c)
        others += grid->shownColumnWidth(c);
    grid->growColumn(1);
    // The strip stays in sight: the text column gives way, down to a small minimum.
    const int room = std::max(kMinTextWidth, grid->width() - others - 30);
    if (grid->shownColumnWidth(1) > room)
        grid->setShownColumnWidth(1, room);

    hits.emptyDataSet();
    texts.emptyDataSet();
    hits.setIndexFieldNames(QString());
    texts.setIndexFieldNames(QString());
}
