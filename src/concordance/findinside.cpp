/*
 * Matches what the user typed against one text of a concordance line. findinsidetext selects that
 * text by range and side, preparefindinside turns the input into one pattern or a list of terms,
 * and findinsidematch tries these through wildcardwordmatch, where one hit is enough.
 * findtextaccepted and findtextmatchesall examine the raw input instead, to catch wildcard
 * patterns that could find nothing or would find everything.
 */
#include "findinside.h"

namespace kv::concordance {

namespace {

const QString kPunctuation = QStringLiteral(",<>.()[]}{/\\=+#%!?:;-\"");

// Tabs, line breaks and other control characters count as blanks; a no-break space does not.
bool isblank(QChar c)
{
    return c.unicode() <= 32;
}

// A glob over one word: "*" any run, every other character itself.
bool globmatch(QStringView pattern, QStringView word)
{
    // After a mismatch the latest "*" takes in one more character and matching resumes behind it;
    // earlier stars need no second try. With "*at" and "catat" the first "at" leaves text over, so
    // the star grows until it covers "cat" and the final "at" fits.
    qsizetype p = 0, w = 0, star = -1, resume = 0;
    while (w < word.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = w;
        } else if (p < pattern.size() && pattern[p] == word[w]) {
            ++p;
            ++w;
        } else if (star >= 0) {
            p = star + 1;
            w = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "cat*" finds "cat".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

QString findinsidetext(const FindInsideFields &line, int range, int leftright)
{
    switch (range) {
    case 0:
        return leftright == 0   ? line.leftkwic
               : leftright == 1 ? line.rightkwic
                                : line.leftkwic + QLatin1Char(' ') + line.rightkwic;
    case 1:
        return leftright == 0   ? line.leftfull
               : leftright == 1 ? line.rightfull
                                : line.leftfull + QLatin1Char(' ') + line.rightfull;
    case 2:
        return line.category;
    case 3:
        return line.citation;
    // An unknown range gives an empty text, which wildcardwordmatch never matches.
    default:
        return QString();
    }
}

QString lowerasciiletters(const QString &text)
{
    QString t = text;
    for (QChar &c : t)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return t;
}

FindInsideSearch preparefindinside(const QString &text, bool separate, bool casesensitive)
{
    const QString t = casesensitive ? text : lowerasciiletters(text);
    FindInsideSearch s;
    // Line breaks separate terms only when a ";" is there too. Blanks around a term are kept:
    // "dog; cat" gives "dog" and " cat", and the second needs a blank before it.
    if (separate && t.contains(u';')) {
        QString lines = t;
        lines.replace(u';', u'\n');
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        lines.replace(u'\r', u'\n');
        // "dog;;cat" looks for two things, not for every line.
        for (const QString &term : lines.split(u'\n', Qt::SkipEmptyParts))
            s.terms << term;
    } else {
        s.pattern = t;
    }
    return s;
}

bool findinsidematch(const FindInsideSearch &search, const QString &text, bool wildcards, bool casesensitive)
{
    // Only the text is lowered here, so the search must have been prepared with the same
    // casesensitive value; otherwise capitals in the pattern would never match.
    const QString t = casesensitive ? text : lowerasciiletters(text);
    if (!search.pattern.isEmpty())
        return wildcardwordmatch(search.pattern, t, wildcards);
    for (const QString &term : search.terms)
        if (wildcardwordmatch(term, t, wildcards))
            return true;
    return false;
}

QString stripquerypunctuation(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (!kPunctuation.contains(c))
            t += c;
    return t;
}

bool wildcardwordmatch(const QString &pattern, const QString &text, bool wildcards)
{
    if (text.isEmpty())
        return false;
    if (pattern.isEmpty())
        return true;
    // The added blanks let " dog " find a whole word at either end of the text. Punctuation still
    // counts on this path, so " dog " misses "dog, cat".
    if (!wildcards || !pattern.contains(u'*'))
        return (QLatin1Char(' ') + text + QLatin1Char(' ')).contains(pattern);
    const QString glob = stripquerypunctuation(pattern);
    // A word holds no blank, so a pattern with one finds none.
    for (QChar c : glob)
        if (isblank(c))
            return false;
    // Punctuation is removed without leaving a blank, so "well-known" becomes the one word
    // "wellknown": "well*" finds it and "known*" does not.
    const QString words = stripquerypunctuation(text);
    const QStringView all(words);
    qsizetype i = 0;
    while (i < all.size()) {
        while (i < all.size() && isblank(all[i]))
            ++i;
        qsizetype end = i;
        while (end < all.size() && !isblank(all[end]))
            ++end;
        if (end > i && globmatch(glob, all.sliced(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

bool findtextaccepted(const QString &text, bool wildcards, bool separate)
{
    if (!wildcards)
        return true;
    auto hasblank = [](QStringView t) {
        for (QChar c : t)
            if (c == u' ')
                return true;
        return false;
    };
    if (!hasblank(text) || !text.contains(u'*'))
        return true;
    if (!separate)
        return false;
    // Each term is judged alone: "big dog;cat*" passes, because the blank and the star are in
    // different terms, while "big d*;cat" is refused.
    for (const QString &term : text.split(u';'))
        if (hasblank(term) && term.contains(u'*'))
            return false;
    return true;
}

bool findtextmatchesall(const QString &text, bool wildcards, bool separate)
{
    if (!wildcards)
        return false;
    auto starsonly = [](const QString &term) {
        if (!term.contains(u'*'))
            return false;
        const QString glob = stripquerypunctuation(term);
        // Equal lengths mean that nothing was stripped, which lets a bare "*" through. "(.*)"
        // shrinks from four characters to one and is reported.
        if (glob.size() == term.size())
            return false;
        for (QChar c : glob)
            if (c != u'*')
                return false;
        return true;
    };
    if (!separate || !text.contains(u';'))
        return starsonly(text);
    for (const QString &term : text.split(u';'))
        if (starsonly(term))
            return true;
    return false;
}

} // namespace kv::concordance
