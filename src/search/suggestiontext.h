#pragma once

// Captions of the suggestion lists: a suggestion is shown with its frequency in brackets
// ("in spite of (23)"); what goes into a box is the words alone.

#include <QString>

namespace kv::search {

// The text without its last bracketed part, trimmed; a text whose only "(" is its first
// character (or that has none) is kept whole, trimmed.
QString stripfrequencysuffix(const QString &text);

} // namespace kv::search
