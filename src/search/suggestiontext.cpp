/*
 * Prepares suggestion captions and finds the word a lookup is about. Cursor positions come in as
 * string indexes (UTF-16 units), while the position inside the word goes out in code points,
 * counted by charactercount.
 */
#include "suggestiontext.h"

namespace kv::search {

QString stripfrequencysuffix(const QString &text)
{
    // The last bracket is the one cut at, so "(to) go (12)" keeps its first pair and becomes "(to)
    // go".
    const qsizetype open = text.lastIndexOf(u'(');
    if (open > 0)
        return text.left(open).trimmed();
    return text.trimmed();
}

QString nofrequencycaption(const QString &caption)
{
    if (caption.endsWith(QLatin1String("()")))
        return caption.left(caption.size() - 1) + QLatin1String(">0)");
    return caption;
}

WordAtCursor wordatcursor(const QString &text, int p)
{
    p = std::clamp(p, 0, int(text.size()));
    if (p > 0 && text.at(p - 1) == u' ')
        return {};
    // For "in spite of" and p = 5 the word runs from 3 to 8: "spite", with 2 characters before the
    // cursor.
    const int from = p == 0 ? 0 : int(text.lastIndexOf(u' ', p - 1)) + 1;
    qsizetype to = text.indexOf(u' ', p == 0 ? 0 : p - 1);
    if (to < 0)
        to = text.size();
    const QString word = text.mid(from, to - from);
    return {word, charactercount(QStringView(text).mid(from, p - from))};
}

bool toolongforsuggestions(const QString &text)
{
    int blanks = 0, others = 0;
    for (QChar c : text) {
        if (c == u' ')
            ++blanks;
        else if (c == u'_' || c == u'*' || c == u'|')
            ++others;
    }
    // Six blanks and one "*" make 5, which is too long; a second "*" brings it back under.
    return blanks - others >= 5;
}

QString wordlookupkey(const QString &prefix, int cursor, const QString &corpus, const QString &text, int positioninword,
                      const QString &word)
{
    return prefix + QString::number(cursor) + corpus + u':' + text + u':' + QString::number(positioninword) + u':' +
           word;
}

int charactercount(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair is skipped; an unpaired half counts as one.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++n;
    }
    return n;
}

} // namespace kv::search
