// The search history as the result cache.

#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

using kv::dataset::DataSet;

bool Form5HistoryPart::searchcachehit(const QString &command, const QString &db, const QString &type, bool ignoretype,
                                      bool ignorelimit)
{
    if (!SearchCacheClientDataSet || !SearchCacheClientDataSet->isOpen())
        return false;
    DataSet &h = *SearchCacheClientDataSet;
    // Moving the cursor would post a record that a failed card build left half-written; it is
    // dropped instead, so that it can never be taken for a complete result.
    kv::dataset::dropUnfinishedRecord(h);
    const int limit = ignorelimit ? 0 : limitsetting();
    kv::dataset::Field searchcommand = h.fieldByName(QStringLiteral("SearchCommand"));
    kv::dataset::Field searchdb = h.fieldByName(QStringLiteral("SearchDb"));
    kv::dataset::Field searchtype = h.fieldByName(QStringLiteral("SearchType"));
    kv::dataset::Field searchlimit = h.fieldByName(QStringLiteral("SearchLimit"));
    kv::dataset::Field searchresults = h.fieldByName(QStringLiteral("SearchResults"));
    // Newest view first: the table's order is its descending index on LastViewDateTime.
    for (h.first(); !h.eof(); h.next()) {
        if (searchcommand.asString() != command || searchdb.asString() != db)
            continue;
        if (!ignoretype && searchtype.asString() != type)
            continue;
        if (!ignorelimit && searchlimit.asInteger() < limit)
            continue;
        if (searchresults.isNull())
            continue;
        return true;
    }
    return false;
}
