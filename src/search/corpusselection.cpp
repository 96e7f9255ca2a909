/*
 * Builds the filter text that leaves one corpus out by its name, and the database name made from a
 * schema.
 */
#include "corpusselection.h"

namespace kv::search {

QString comparecorpusfilter(const QString &maincorpusname)
{
    QString quoted = maincorpusname;
    quoted.replace(u'\'', QLatin1String("''"));
    return QStringLiteral("corpus_display_name<>'") + quoted + u'\'';
}

QString corpusdbname(const QString &schema)
{
    return schema.isEmpty() ? QString() : QStringLiteral("db:") + schema;
}

} // namespace kv::search
