/*
 * Resets one side's search request to "no request" and turns its word ids into the positional text
 * the server reads, writing a 0 as an empty line.
 */
#include "Tsearchboxwords2.h"

namespace kv::search {

void Tsearchboxwords2::clearsearchrequest()
{
    searchboxwordids.fill(0);
    searchboxdb.clear();
    searchstring.clear();
    searchcommand.clear();
    searchnode.clear();
    searchdivider = 0;
    searchtable = 0;
    searchtype = -1;
}

QString Tsearchboxwords2::givelistofids() const
{
    // The first id decides for all five: {0, 7, 0, 0, 0} gives an empty text.
    if (searchboxwordids[0] <= 0)
        return QString();
    // Always five lines: the server reads the ids by position.
    QString result = idtotext(searchboxwordids[0]);
    for (std::size_t i = 1; i < searchboxwordids.size(); ++i)
        result += QLatin1String("\r\n") + idtotext(searchboxwordids[i]);
    return result;
}

QString idtotext(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

} // namespace kv::search
