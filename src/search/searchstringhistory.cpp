/*
 * Moves a position, held by the caller, through a list of earlier search strings and returns the
 * string to show, or nothing. The functions share no state: the list is only read, and the
 * position carries the place from one call to the next.
 */
#include "searchstringhistory.h"

namespace kv::search {

std::optional<QString> historyback(const QStringList &list, int &position, const QString &text)
{
    if (list.isEmpty() || position < 0 || position >= list.size())
        return std::nullopt;
    if (text != list[position])
        return list[position];
    if (position == 0)
        return std::nullopt;
    --position;
    return list[position];
}

std::optional<QString> boxhistoryback(const QStringList &list, int &position, const QString &text)
{
    if (position < 1) {
        if (position < 0 || list.isEmpty() || text == list[position])
            return std::nullopt;
        return list[position];
    }
    --position;
    // A position past the end still moves: with 3 strings, 5 becomes 4 and gives nothing.
    if (position < list.size())
        return list[position];
    return std::nullopt;
}

std::optional<QString> historyforward(const QStringList &list, int &position, bool historylist)
{
    if (list.isEmpty() || (historylist && position < 0))
        return std::nullopt;
    if (position >= list.size() - 1)
        return std::nullopt;
    ++position;
    if (position < 0)
        return std::nullopt; // a box list's position below its first string
    return list[position];
}

} // namespace kv::search
