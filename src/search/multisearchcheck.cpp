/*
 * Each box is tested on its own, and a failing box sets one bit of a mask, bit 0 for box 1, which
 * boxlisttext turns into text. The two length checks return a BoxCheck, and a default one means
 * the boxes pass. The symbol check returns its bare mask, which the caller can hand to
 * multisearchsymbolquestion.
 */
#include "multisearchcheck.h"

#include "querysyntax.h"
#include "researchrequest.h"

namespace kv::search {

int countspaces(const QString &text)
{
    // Blanks are compared with the limit, not words: with limit 3, "a b c d" has three blanks and
    // passes, and a doubled blank counts twice.
    return int(text.count(u' '));
}

BoxCheck multisearchboxcheck(const std::array<QString, 6> &boxes, int limit, bool wildcards, int node)
{
    unsigned mask = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (countspaces(boxes[i]) > limit)
            mask |= 1u << i;
    if (mask != 0)
        return {true, boxlisttext(QStringLiteral("Too many words in box"), mask)};
    if (!wildcards)
        return {};
    // The range test comes first and keeps the index within 0 to 4. Only an exact "*" is refused.
    if (node >= 1 && node <= 5 && boxes[size_t(node - 1)] == QLatin1String("*"))
        return {true, QStringLiteral("Node cannot be just *.  Use the slider to select a different box for the node.")};
    return {};
}

BoxCheck diymultisearchboxcheck(const std::array<QString, 5> &boxes, int limit)
{
    unsigned mask = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (countspaces(boxes[i]) > limit)
            mask |= 1u << i;
    if (mask == 0)
        return {};
    return {true, boxlisttext(QStringLiteral("Too many words for online corpus in box"), mask)};
}

unsigned multisearchsymbolmask(const std::array<QString, 6> &boxes, bool wildcards)
{
    unsigned mask = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const bool star = i < 5 && wildcards;
        if (checkquerydividers(boxes[i], false, star, true) > 0)
            mask |= 1u << i;
    }
    return mask;
}

QString multisearchsymbolquestion(unsigned mask, bool wildcards)
{
    const QString first =
        wildcards ? QStringLiteral("When using Multiple Search, you can't use .. _ or | like you can on the normal "
                                   "search tab.\n\r\n\r")
                  : QStringLiteral("When using Multiple Search, you can't use .. _ * or | like you can on the normal "
                                   "search tab.\n\rSelect \"Use wildcards\" if you want to use * for zero or more "
                                   "letters.\n\r\n\r");
    return first + boxlisttext(QStringLiteral("Check box"), mask) + QStringLiteral("\n\r\n\r") +
           QStringLiteral("Do you want to actually search for these symbols in the corpus?");
}

std::array<QString, 5> multisearchboxlabels(int node)
{
    std::array<QString, 5> labels;
    int cotext = 0;
    // Co-texts are numbered around the node: node 3 gives Co-text 1, Co-text 2, Node, Co-text 3,
    // Co-text 4.
    for (int box = 1; box <= 5; ++box)
        labels[size_t(box - 1)] =
            box == node ? QStringLiteral("Node word(s):") : QStringLiteral("Co-text %1:").arg(++cotext);
    return labels;
}

} // namespace kv::search
