#pragma once

// Reading the term check's answer for one half: the match text the server sent, in its
// "allinone:" or its "idn:" form.

#include <QString>

#include <array>

namespace kv::search {

struct TermMatch {
    bool ok = false;       // false: the answer was malformed (the check fails as a request)
    bool allinone = false; // the "allinone:" form
    int table = 0;
    int type = -1;
    std::array<int, 5> ids{};
};

// "allinone:" anywhere: every line that begins with it gives table, type and up to five word
// ids (fewer than four items, an item that is not a number, or no such line: not ok). Otherwise
// the first "idn:" line with a number gives word id 1, table 1 and no type.
TermMatch readtermmatch(const QString &match);

// The lines of a server text, whatever its line breaks.
QStringList textlines(const QString &text);

} // namespace kv::search
