/*
 * Checks the divider marks of a search query, cuts the query into tokens and splits two-sided
 * queries in two. checkquerydividers yields a code that dividererrormessage turns into text.
 * splitquerywords doesn't run that check itself, so it copes with misplaced dividers in its own
 * way, and it sends every word through normalisewordcase. splitalternatives works on the uncut
 * text and returns two complete queries. Nothing is remembered from call to call; the counter
 * behind the tip is held by the caller.
 */
#include "querysyntax.h"

#include <QRegularExpression>

namespace kv::search {

namespace {

bool isasciiupper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isasciilower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// Adding 32 turns 'A' (65) into 'a' (97). Letters outside A-Z, such as "É", stay as typed,
// whatever the locale.
QString asciilower(const QString &word)
{
    QString result = word;
    for (QChar &c : result) {
        if (isasciiupper(c))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

// Blanks and control characters, as the classic Trim removes them.
bool istrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

// Each of these ends a word in splitquerywords, and all but the blank also become tokens of their
// own. A tab is not among them, so a tab inside a query stays part of the word.
bool isseparator(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '(':
    case ')':
    case '"':
    case ',':
    case '-':
    case ';':
    case '/':
        return true;
    default:
        return false;
    }
}

bool isdivider(const QString &word)
{
    return word == QLatin1String("|") || word == QLatin1String("_") || word == QLatin1String("*");
}

} // namespace

// The order of the tests decides the code. Text with ".." is settled by the dots alone; after that
// "|" is looked at before "_", and "_" before "*", so each later branch can rely on the earlier
// marks being absent.
int checkquerydividers(const QString &text, bool dotsnotallowed, bool starisawildcard, bool anydividerisanerror)
{
    if (text.isEmpty())
        return 0;

    if (text.contains(QLatin1String(".."))) {
        if (dotsnotallowed)
            return 1;
        // ".." is allowed once only, so just the first correct one is taken away.
        QString rest = text;
        // "a .. b" becomes "ab" and passes; "a .. b .. c" still holds the second pair and gives 1,
        // as does "a..b", where no blanks surround the dots.
        const qsizetype at = rest.indexOf(QLatin1String(" .. "));
        if (at >= 0)
            rest.remove(at, 4);
        return rest.contains(QLatin1String("..")) ? 1 : 0;
    }

    if (text.contains(QLatin1Char('|'))) {
        if (anydividerisanerror)
            return 2;
        QString rest = text;
        // Correctly spaced dividers vanish, so a "|" that remains is misplaced: "a | b" leaves
        // "ab", while "a | | b" leaves "a| b" because the two marks share one blank. A "_" or "*"
        // in any position then raises the code to 6, 10 or 14.
        rest.replace(QLatin1String(" | "), QString());
        int code = 0;
        if (rest.contains(QLatin1Char('|')))
            code = 2;
        if (rest.contains(QLatin1Char('_')))
            code = 6;
        if (rest.contains(QLatin1Char('*')))
            code = code == 6 ? 14 : 10;
        return code;
    }

    if (text.contains(QLatin1Char('_'))) {
        if (anydividerisanerror)
            return 4;
        QString rest = text;
        rest.replace(QLatin1String(" _ "), QString());
        int code = 0;
        if (rest.contains(QLatin1Char('_')))
            code = 4;
        if (rest.contains(QLatin1Char('*')))
            code = 12;
        return code;
    }

    if (!starisawildcard && text.contains(QLatin1Char('*'))) {
        if (anydividerisanerror)
            return 8;
        QString rest = text;
        rest.replace(QLatin1String(" * "), QString());
        return rest.contains(QLatin1Char('*')) ? 8 : 0;
    }

    return 0;
}

QString dividererrormessage(int code, const std::function<void()> &showwildcardtip)
{
    switch (code) {
    case 1:
        return QStringLiteral("Two dots (..) cannot be used in this way");
    case 2:
        return QStringLiteral("Divider (|) cannot be used in this way");
    case 4:
        return QStringLiteral("Divider (_) cannot be used in this way");
    case 6:
        return QStringLiteral("Dividers (| and _) cannot be used together");
    case 8:
        // Calling an empty std::function throws, and the parameter defaults to an empty one.
        if (showwildcardtip)
            showwildcardtip();
        return QStringLiteral("Divider (*) cannot be used in this way");
    case 10:
        return QStringLiteral("Dividers (| and *) cannot be used together");
    case 12:
        return QStringLiteral("Dividers (_ and *) cannot be used together");
    case 14:
        return QStringLiteral("Dividers (|, _ and *) cannot be used together");
    default:
        return QString();
    }
}

bool wildcardtipdue(int &counter)
{
    if (counter <= 0) {
        ++counter;
        return false;
    }
    counter = 0;
    return true;
}

QString wildcardtipcaption()
{
    return QStringLiteral("Tip: Use of the * symbol on this tab");
}

QString wildcardtiptext()
{
    return QStringLiteral("On this search tab, * represents one or more complete words and must be surrounded by "
                          "spaces.\n\r\n\rIf you want to use * as a wildcard to represent zero or more letters, you "
                          "need to use the search boxes on the Multiple Search Tabs.");
}

bool splitquerywords(const QString &text, QString &words, int &dividermode)
{
    words.clear();
    dividermode = 0;

    qsizetype begin = 0;
    qsizetype end = text.size();
    // Once trimmed, the text can't end in a blank, so a last word is still in pending when the
    // loop ends and is added after it.
    while (begin < end && istrimmed(text.at(begin)))
        ++begin;
    while (end > begin && istrimmed(text.at(end - 1)))
        --end;
    if (begin == end)
        return false;

    int count = 0;
    const auto addtoken = [&](const QString &token) {
        if (count > 0)
            words += QLatin1String("\r\n");
        words += token;
        ++count;
    };
    // Asked anew on each use, because a "_" met halfway raises the limit from 5 to 8.
    const auto limit = [&] { return dividermode == 3 ? 8 : 5; };

    QString pending;
    qsizetype i = begin;
    while (i < end && count < limit()) {
        const QChar c = text.at(i++);
        if (!isseparator(c)) {
            pending += c;
            continue;
        }
        if (!pending.isEmpty()) {
            // A divider counts only as a whole word: "a|b" stays one token. It sets the mode
            // without becoming a token, and the last one met wins. A plain word raises the mode
            // from 0 to 1 but never overrides a divider.
            if (pending == QLatin1String("|")) {
                dividermode = 2;
            } else if (pending == QLatin1String("_")) {
                dividermode = 3;
            } else if (pending == QLatin1String("*")) {
                dividermode = 4;
            } else if (pending != QLatin1String("..")) {
                if (dividermode == 0)
                    dividermode = 1;
                addtoken(normalisewordcase(pending));
            }
            pending.clear();
        }
        if (c != QLatin1Char(' '))
            addtoken(QString(c));
    }

    // Text left over means the limit was hit early. The count can also pass the limit at the very
    // end, since one separator may add two tokens: in "a b c d e," the comma adds "e" and itself,
    // making six.
    if (i < end || count > limit())
        return false;

    // A trailing divider has nothing to divide; a last word leaves the mode as it is.
    if (!pending.isEmpty() && pending != QLatin1String("..") && !isdivider(pending) && count < limit())
        addtoken(normalisewordcase(pending));
    return true;
}

QString normalisewordcase(const QString &word)
{
    if (word.size() < 2)
        return asciilower(word);
    bool haslower = false;
    bool hasupper = false;
    // The first letter is left out, so "Hello" and "NATO" are lower-cased while "iPhone" and
    // "McDonald" are kept.
    for (qsizetype i = 1; i < word.size(); ++i) {
        haslower = haslower || isasciilower(word.at(i));
        hasupper = hasupper || isasciiupper(word.at(i));
    }
    if (haslower && hasupper)
        return word;
    return asciilower(word);
}

bool splitalternatives(const QString &text, QString &left, QString &right)
{
    // The word stands between runs of blanks: "big  OR large" is "big OR large".
    static const QRegularExpression orword(QStringLiteral(" +OR +")), vsword(QStringLiteral(" +VS +"));
    // OR is tried first, so a text holding both words is split at OR and VS stays in one of the
    // sides.
    if (const QRegularExpressionMatch m = orword.match(text); m.hasMatch()) {
        const QString before = text.left(m.capturedStart());
        const QString after = text.mid(m.capturedEnd());
        // Side A: all of before, then the words after the alternative. Side B: before without
        // its last word (the alternative), then all of after.
        const qsizetype lastblank = before.lastIndexOf(u' ');
        QString shared = lastblank < 0 ? QString() : before.left(lastblank);
        while (shared.endsWith(u' '))
            shared.chop(1);
        const qsizetype afterblank = after.indexOf(u' ');
        QString u = afterblank < 0 ? QString() : after.mid(afterblank + 1);
        while (u.startsWith(u' '))
            u.remove(0, 1);
        // For "a big OR large house", shared is "a" and the words after the alternative are
        // "house", giving "a big house" and "a large house".
        left = u.isEmpty() ? before : before + u' ' + u;
        right = shared.isEmpty() ? after : shared + u' ' + after;
        return true;
    }
    if (const QRegularExpressionMatch m = vsword.match(text); m.hasMatch()) {
        left = text.left(m.capturedStart());
        right = text.mid(m.capturedEnd());
        return true;
    }
    return false;
}

} // namespace kv::search
