/*
 * Cuts a string into words and separators, and builds the word combinations that start with a
 * chosen word. In the cutting, each word has its case normalised before its end punctuation is
 * taken off. The combinations come from a fixed pattern table and do not use the splitter.
 */
#include "sentencebreakdown.h"

#include "querysyntax.h"

namespace kv::search {

QString striptrailingpunctuation(const QString &text)
{
    // Only one character goes, so "what?!" becomes "what?", and a lone "?" stays an item.
    if (text.size() >= 2 && (text.endsWith(u'?') || text.endsWith(u'!') || text.endsWith(u'.')))
        return text.left(text.size() - 1);
    return text;
}

QStringList splitbreakdownitems(const QString &text, int limit)
{
    static const QString separators = QStringLiteral(" ()\",-;/");
    QStringList items;
    QString token;
    // Tested again between a word and its separator, because one character can add both: with
    // limit 1, "a,b" gives only the word.
    auto full = [&] { return limit >= 0 && items.size() >= limit; };
    auto addtoken = [&] { items.append(striptrailingpunctuation(normalisewordcase(token))); };
    for (QChar c : text) {
        if (full())
            return items;
        if (!separators.contains(c)) {
            token += c;
            continue;
        }
        if (!token.isEmpty() && token != QLatin1String(".."))
            addtoken();
        token.clear();
        if (c != u' ' && !full())
            items.append(QString(c));
    }
    if (!token.isEmpty() && !full())
        addtoken();
    return items;
}

QList<BreakdownCandidate> breakdowncandidates(const std::array<QString, 5> &w)
{
    // Each pattern names the words it uses (1-based); a 0 stands for a gap.
    struct Pattern {
        // Not unique: two patterns share 7, so five filled words give 15 candidates numbered 1 to
        // 14.
        int order;
        std::initializer_list<int> parts;
    };
    static const Pattern patterns[] = {
        {1, {1}},           {2, {1, 2}},           {3, {1, 0, 3}},        {4, {1, 0, 4}},        {5, {1, 0, 5}},
        {6, {1, 2, 3}},     {7, {1, 2, 0, 4}},     {7, {1, 2, 0, 5}},     {8, {1, 0, 3, 4}},     {9, {1, 0, 4, 5}},
        {10, {1, 2, 3, 4}}, {11, {1, 2, 3, 0, 5}}, {12, {1, 0, 3, 4, 5}}, {13, {1, 2, 0, 4, 5}}, {14, {1, 2, 3, 4, 5}},
    };
    QList<BreakdownCandidate> out;
    for (const Pattern &p : patterns) {
        QString text;
        bool complete = true;
        bool aftergap = false;
        for (int part : p.parts) {
            if (part == 0) {
                aftergap = true;
                continue;
            }
            const QString &word = w[part - 1];
            if (word.isEmpty()) {
                complete = false;
                break;
            }
            // Pattern {1, 2, 0, 4} on a, b, c, d gives "a b .. d". The skipped word is not looked
            // at, so it may be empty.
            if (!text.isEmpty())
                text += aftergap ? QStringLiteral(" .. ") : QStringLiteral(" ");
            text += word;
            aftergap = false;
        }
        if (complete)
            out.append({text, p.order != 1, p.order});
    }
    return out;
}

} // namespace kv::search
