#pragma once

// The checks a multiple search makes before it is sent: words per box against the server's
// limit, "*" alone as the node, and divider symbols that the multiple search takes literally.

#include <QString>

#include <array>

namespace kv::search {

// The blanks (code 32) in the text; nothing is trimmed.
int countspaces(const QString &text);

struct BoxCheck {
    bool invalid = false;
    QString message; // shown on the page when invalid
};

// The six boxes of the Multiple Searches page (box 6 the exclusions), node 1 to 5.
BoxCheck multisearchboxcheck(const std::array<QString, 6> &boxes, int limit, bool wildcards, int node);

// The five DIY boxes as counted (the saved word list's words in its box).
BoxCheck diymultisearchboxcheck(const std::array<QString, 5> &boxes, int limit);

// Boxes whose text holds a divider the multiple search cannot use (bit 0 box 1); "*" counts
// in box 6 always and in the others without wildcards.
unsigned multisearchsymbolmask(const std::array<QString, 6> &boxes, bool wildcards);

// The question asked about those boxes before they are searched as they are.
QString multisearchsymbolquestion(unsigned mask, bool wildcards);

// The captions of boxes 1 to 5 with box `node` the node.
std::array<QString, 5> multisearchboxlabels(int node);

} // namespace kv::search
