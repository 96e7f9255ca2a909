/*
 * Turns the state of the research-tool controls into request bits and captions. Each function
 * works from its arguments alone and keeps no state, so they may be called in any order. The
 * cluster bits and the length list in the caption come from one loop, so a result page names
 * exactly the lengths that were requested.
 */
#include "researchlaunch.h"

namespace kv::search {

QString captionname(const QString &displayname)
{
    QString name = displayname;
    name.replace(u':', u' ');
    return name;
}

ClusterRequest clusterrequest(const std::array<bool, 6> &lengths, ClusterGrouping grouping, const QString &corpusname,
                              const QString &category)
{
    ClusterRequest r;
    QString lengthstext;
    for (int i = 0; i < 6; ++i)
        if (lengths[size_t(i)]) {
            // Lengths 3 and 5 ticked give 1 + 4 = 5 and the text "3 5 ". The blank after each
            // number is what separates the list from the words that follow it in the captions.
            r.getwhat |= 1 << i;
            lengthstext += QString::number(i + 3) + u' ';
        }
    // 64 lies above the highest length bit, 32, so it can be combined with any choice of lengths.
    if (grouping == ClusterGrouping::MergeByFrequency)
        r.getwhat |= 64;
    const QString name = captionname(corpusname);
    switch (grouping) {
    case ClusterGrouping::MergeByCategoryCount:
    case ClusterGrouping::MergeByFrequency:
        r.mergecategoryresults = true;
        r.caption = QStringLiteral("Clusters ") + lengthstext + QStringLiteral("for ") + name;
        break;
    case ClusterGrouping::SingleCategory:
        r.caption = QStringLiteral("Clusters ") + lengthstext + QStringLiteral("for ") + name + u' ' + category;
        break;
    case ClusterGrouping::Separate:
        r.caption = QStringLiteral("Clusters ") + lengthstext + QStringLiteral("by Category for ") + name;
        break;
    }
    return r;
}

int keywordgetwhat(KeywordKind kind, bool excludepunctuation)
{
    const int base = kind == KeywordKind::Words ? 1 : kind == KeywordKind::Collocations ? 2 : 3;
    // The base needs only the two lowest bits, so adding 4 cannot disturb it: collocations without
    // punctuation give 2 + 4 = 6.
    return base + (excludepunctuation ? 4 : 0);
}

QString keywordcaption(KeywordKind kind, const QString &subject)
{
    switch (kind) {
    case KeywordKind::Words:
        return QStringLiteral("Keywords for ") + subject;
    case KeywordKind::Collocations:
        return QStringLiteral("Key Collocations for ") + subject;
    case KeywordKind::WordsAndCollocations:
        break;
    }
    return QStringLiteral("Keywords and Key Collocations for ") + subject;
}

QString labelkindprefix(int tagtype)
{
    switch (tagtype) {
    case 0:
        return QStringLiteral("Category: ");
    case 1:
        return QStringLiteral("Text: ");
    case 2:
        return QStringLiteral("Section: ");
    case 3:
        return QStringLiteral("Producer (text): ");
    case 4:
        return QStringLiteral("Producer (section): ");
    case 5:
        return QStringLiteral("Neighbourhood: ");
    default:
        return {};
    }
}

} // namespace kv::search
