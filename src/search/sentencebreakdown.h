#pragma once

// The string breakdown: a long string taken apart into the items sent to the server, and the
// word combinations offered for a chosen word.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace kv::search {

// A text of two or more characters ending in "?", "!" or "." loses that character.
QString striptrailingpunctuation(const QString &text);

// The items of a string: words (case folded, trailing punctuation dropped, ".." dropped except
// at the very end) and every separator but the blank as an item of its own. At most limit
// items (below 0: no limit).
QStringList splitbreakdownitems(const QString &text, int limit);

// The most items one breakdown request sends.
constexpr int kBreakdownItemLimit = 199;

struct BreakdownCandidate {
    QString text;
    bool ismwu = false;
    int order = 0;
};

// The combinations of W1 with the words after it (W2 .. W5, empty where there is none), in
// the order offered; a gap is written " .. ". A combination that needs an empty word is left out.
QList<BreakdownCandidate> breakdowncandidates(const std::array<QString, 5> &w);

} // namespace kv::search
