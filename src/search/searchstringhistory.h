#pragma once

// Back and forward through the search strings used before: the rules of the history lists of
// the search boxes and of the multiple-search boxes' own lists. Each gives the text the box is
// to show, or nothing when the box stays as it is; the position is moved in place.

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::search {

// A history list (the side boxes, the compare-corpus box, the label box): first back to the
// string at the position when the box was edited since, then one string back at a time.
std::optional<QString> historyback(const QStringList &list, int &position, const QString &text);
// A multiple-search box's list: at the first string the box gets it back when edited; else one
// string back at a time.
std::optional<QString> boxhistoryback(const QStringList &list, int &position, const QString &text);
// One string forward, up to the last one. A history list with no position yet does nothing.
std::optional<QString> historyforward(const QStringList &list, int &position, bool historylist);

} // namespace kv::search
