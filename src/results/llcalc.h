#pragma once

// The log-likelihood calculator's rules, without widgets: which cells the user types into, how
// a typed number is read, and the texts the controls choose.

#include <QString>

namespace kv::results {

// Column 0 of the data rows (the item's label), and columns 1 and 3 of the data rows and the
// total row; rows 0 and 1 are the headers, lastrow the total row.
bool llcalceditablecell(int column, int row, int lastrow);

struct LLCalcEntry {
    bool accepted = false;
    qint32 value = 0;
    QString text;    // the text the cell keeps when accepted ("1,500" becomes "1500")
    QString message; // why it was refused
};

// A typed frequency or total: a whole number up to 1,000,000,000; commas are dropped. A
// negative number is refused like any other invalid one.
LLCalcEntry readllcalcentry(const QString &text);

// The "Show" box: per thousand, per million or per cent.
double llcalcmultiplier(int showindex);
QString llcalcnormheader(int showindex);
// The "Significance" box: the header of the wording column.
QString llcalcwordingheader(int sigindex);

} // namespace kv::results
