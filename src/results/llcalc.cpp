/*
 * Decides which calculator cells accept typing, checks what was typed and picks the multiplier and
 * headers for the two choice boxes. The functions keep no state, and a refused entry carries only
 * its message.
 */
#include "llcalc.h"

namespace kv::results {

bool llcalceditablecell(int column, int row, int lastrow)
{
    if (row < 2 || row > lastrow)
        return false;
    if (column == 0)
        return row < lastrow;
    return column == 1 || column == 3;
}

LLCalcEntry readllcalcentry(const QString &text)
{
    LLCalcEntry e;
    QString t = text;
    bool ok = false;
    qint32 v = t.toInt(&ok);
    // Commas are dropped only after a plain read fails, wherever they stand, so "1,500" gives 1500
    // and "1,5" gives 15.
    if (!ok && t.contains(u',')) {
        t.remove(u',');
        v = t.toInt(&ok);
    }
    if (!ok || v < 0) {
        // The message is chosen from the text as typed: "1.5" is told about whole numbers, "abc"
        // is not.
        e.message = text.contains(u'.') ? QStringLiteral("Only whole numbers allowed.")
                                        : QStringLiteral("Value too large or invalid number.");
        return e;
    }
    if (v > 1000000000) {
        e.message = QStringLiteral("Values should be less than 1 billion.");
        return e;
    }
    e.accepted = true;
    e.value = v;
    e.text = t;
    return e;
}

double llcalcmultiplier(int showindex)
{
    return showindex == 0 ? 1000.0 : showindex == 2 ? 100.0 : 1000000.0;
}

QString llcalcnormheader(int showindex)
{
    return showindex == 0   ? QStringLiteral("Per Thou.")
           : showindex == 1 ? QStringLiteral("Per Mil.")
                            : QStringLiteral("%");
}

QString llcalcwordingheader(int sigindex)
{
    return sigindex == 0   ? QStringLiteral("Bayes")
           : sigindex == 1 ? QStringLiteral("BIC Value")
                           : QStringLiteral("Significance");
}

} // namespace kv::results
