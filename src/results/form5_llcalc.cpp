// The log-likelihood calculator's grid.

#include "KovarenMainSearchScreenUnit5.h"

#include "ui/stringgrid.h"

#include <QHeaderView>

void Form5ResultsPart::refreshllcalcgrid()
{
    // An empty calculator: the two header rows, one data row and the total row.
    kv::ui::StringGrid *g = LLCalcAdvStringGrid1;
    kv::ui::StringGridFill fill(g);
    g->setColumnCount(8);
    g->setRowCount(4);
    g->horizontalHeader()->setVisible(false);
    auto set = [g](int col, int row, const QString &text) { g->setCellText(col, row, text); };
    set(0, 0, QStringLiteral("Word"));
    set(1, 0, QStringLiteral("Study Corpus"));
    set(3, 0, QStringLiteral("Reference Corpus"));
    set(5, 0, QStringLiteral("Log-likelihood"));
    g->setSpan(0, 1, 1, 2);
    g->setSpan(0, 3, 1, 2);
    g->setSpan(0, 5, 1, 3);
    g->setSpan(0, 0, 2, 1);
    set(1, 1, QStringLiteral("Freq."));
    set(2, 1, QStringLiteral("Per Thou."));
    set(3, 1, QStringLiteral("Freq."));
    set(4, 1, QStringLiteral("Per Thou."));
    set(5, 1, QString());
    set(6, 1, QStringLiteral("LL"));
    set(7, 1, QStringLiteral("Bayes"));
    set(0, 3, QStringLiteral("Total"));
}
