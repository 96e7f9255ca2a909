#include "suggestiontext.h"

namespace kv::search {

QString stripfrequencysuffix(const QString &text)
{
    const qsizetype open = text.lastIndexOf(u'(');
    if (open > 0)
        return text.left(open).trimmed();
    return text.trimmed();
}

} // namespace kv::search
