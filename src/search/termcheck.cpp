/*
 * Parses a term answer into a TermMatch. The marker "allinone:" anywhere in the text decides the
 * form: its marked lines are all read into one result, a later line overwriting the values it
 * carries, while in the "idn:" form the first readable line ends the search.
 */
#include "termcheck.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv::search {

namespace {

const QLatin1String kAllInOne("allinone:");
const QLatin1String kIdn("idn:");

// On failure the value keeps what it had.
bool readinteger(const QString &item, int &value)
{
    bool ok = false;
    const int v = item.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// One "allinone:" line into m; false when it is malformed.
bool readallinone(const QString &line, TermMatch &m)
{
    const QStringList items = line.mid(kAllInOne.size()).split(u',');
    if (items.size() < 4)
        return false;
    const qsizetype n = items.size();
    if (!readinteger(items[0], m.table) || !readinteger(items[1], m.type) || !readinteger(items[2], m.ids[0]) ||
        !readinteger(items[3], m.ids[1]))
        return false;
    // Ids 3 to 5 only as far as both the table and the list reach.
    for (int i = 4; i < 7; ++i) {
        // Item i fills id i - 2, so table 3 with seven items reads the third id and stops.
        if (!(m.table > i - 2 && n > i))
            break;
        if (!readinteger(items[i], m.ids[i - 2]))
            return false;
    }
    return true;
}

} // namespace

QStringList textlines(const QString &text)
{
    // "\r\n" has to come first, or the pair would count as two breaks with an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Drops one empty line at the end, so a closing break adds no line and an empty text gives
    // none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TermMatch readtermmatch(const QString &match)
{
    TermMatch m;
    const QStringList lines = textlines(match);
    if (match.contains(kAllInOne)) {
        m.allinone = true;
        bool seen = false;
        for (const QString &line : lines) {
            if (!line.startsWith(kAllInOne))
                continue;
            seen = true;
            // One bad line discards what earlier lines gave; only the form is still reported.
            if (!readallinone(line, m))
                return TermMatch{false, true};
        }
        m.ok = seen;
        return m;
    }
    for (const QString &line : lines) {
        if (!line.startsWith(kIdn))
            continue;
        int id = 0;
        if (readinteger(line.mid(kIdn.size()), id)) {
            m.ids[0] = id;
            m.table = 1;
            m.type = -1;
            m.ok = true;
            return m;
        }
    }
    return m;
}

} // namespace kv::search
