// The sentence MWU table (type 99) and the word-pair tables its links open (types 96 to 98).

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "sentencemwu.h"

#include "dataset/dataset.h"
#include "ui/stringgrid.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>

using kv::dataset::DataSet;
using kv::results::SentenceMWUScorer;
using kv::ui::StringGrid;

namespace {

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
    grid->setAutoNumberRows(false);
    grid->setColumnCount(6);
    grid->setHeaders({QStringLiteral("Line"), QStringLiteral("Score"), QStringLiteral("MI"), QStringLiteral("DeltaP"),
                      QStringLiteral("LL"), QStringLiteral("Sentence")});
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
    pairs.addIndex(QStringLiteral("bysentwordnums"), QStringLiteral("sentencenum;word1num;word2num"));
    pairs.setIndexName(QStringLiteral("bysentwordnums"));
    auto field = [&pairs](const char *name) { return pairs.fieldByName(QLatin1String(name)); };
    const auto sentencenum = field("sentencenum"), word1num = field("word1num"), word2num = field("word2num"),
               word1str = field("word1str"), word2str = field("word2str"), tscore = field("tscore"),
               dicescore = field("dicescore"), mi3score = field("mi3score"), deltap = field("deltap"),
               deltaplr = field("deltaplr"), ll = field("ll");
    SentenceMWUScorer scorer(thresholds);
    for (pairs.first(); !pairs.eof(); pairs.next()) {
        kv::results::SentencePair p;
        p.sentencenum = sentencenum.asInteger();
        p.word1num = word1num.asInteger();
        p.word2num = word2num.asInteger();
        p.word1str = word1str.asString();
        p.word2str = word2str.asString();
        p.tscore = tscore.asFloat();
        p.dicescore = dicescore.asFloat();
        p.mi3score = mi3score.asFloat();
        p.deltap = deltap.asFloat();
        p.deltaplr = deltaplr.asFloat();
        p.ll = ll.asFloat();
        p.tscoretext = tscore.asString();
        p.dicescoretext = dicescore.asString();
        p.mi3scoretext = mi3score.asString();
        p.deltaplrtext = deltaplr.asString();
        p.lltext = ll.asString();
        scorer.add(p);
    }
    scorer.finish();

    const QList<kv::results::SentenceScoreRow> &rows = scorer.rows();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const kv::results::SentenceScoreRow &row = rows[r];
        grid->setCell(0, r, row.sentencenum);
        grid->setCell(1, r, row.score);
        grid->setCellHtml(2, r, link(1, row.mipercent, row.midata));
        grid->setCellHtml(3, r, link(2, row.deltappercent, row.deltapdata));
        grid->setCellHtml(4, r, link(3, row.llpercent, row.lldata));
        grid->setCellHtml(5, r, row.shaded);
    }
    grid->setWordWrap(true);
    int used = 0;
    for (int c = 0; c <= 4; ++c) {
        grid->fitColumn(c);
        used += grid->columnWidth(c);
    }
    // The sentence takes the rest of the width, but never so little that its words stack up.
    grid->setShownColumnWidth(5, std::max(200, grid->viewport()->width() - used));
    grid->fitRowHeights();

    pairs.setIndexName(QString());
    pairs.clearIndexDefs();
    pairs.close();
}

QString Form5ResultsPart::SentenceMWUAdvGridGetDisplText(int column, int, const QString &text) const
{
    // The pair data after the link is for the pair tables, not for the eye.
    if (column >= 2 && column <= 4)
        return kv::results::sentencelinkshown(text);
    return text;
}

void Form5ResultsPart::SentenceMWUAdvGridAnchorClick(StringGrid *grid, int row, int column, const QString &)
{
    const QString full = grid->cellValue(column, row).toString();
    if (!full.contains(QLatin1String("</A>")))
        return;
    QWidget *page = grid->parentWidget();
    const QString hint = page ? page->property("Hint").toString() : QString();
    const int type = column == 2 ? 98 : column == 3 ? 97 : 96;
    const QString group = column == 2   ? QStringLiteral(" MI ")
                          : column == 3 ? QStringLiteral(" Delta P ")
                                        : QStringLiteral(" LL ");
    populateresearchtoolsresultsgrid(type, QStringLiteral("Sentence ") + grid->cellText(0, row) + group + hint,
                                     kv::results::sentencelinkdata(full));
}

void Form5ResultsPart::fillsentencepairtable(StringGrid *grid, int type, const QString &pairdata)
{
    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setAutoNumberRows(false);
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
    QStringList lines = pairdata.split(QStringLiteral("\r\n"));
    // The data ends with a line break: no row after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int row = 0;
    for (const QString &line : std::as_const(lines)) {
        const QStringList parts = line.split(u'\t');
        grid->setCell(0, row, row + 1);
        for (int i = 0; i < fields && i < parts.size(); ++i)
            grid->setCell(i + 1, row, parts[i]);
        ++row;
    }
    grid->growColumn(2);
}
