#pragma once

// Captions of the suggestion lists: a suggestion is shown with its frequency in brackets
// ("in spite of (23)"); what goes into a box is the words alone. Also the word a lookup asks
// about and the key that tells whether anything changed since the last lookup.

#include <QString>

namespace kv::search {

// The text without its last bracketed part, trimmed; a text whose only "(" is its first
// character (or that has none) is kept whole, trimmed.
QString stripfrequencysuffix(const QString &text);

// A caption without a frequency ("of course ()") reads "of course (>0)".
QString nofrequencycaption(const QString &caption);

struct WordAtCursor {
    QString word;           // empty when the character before the cursor is a blank
    int positioninword = 0; // characters of the word before the cursor
};

// The run of non-blank characters that holds the character before the cursor; p counts the
// characters before the cursor. With p = 0, the text's first word.
WordAtCursor wordatcursor(const QString &text, int p);

// A text with so many plain blanks that it is broken down rather than completed: the blanks
// outnumber its "_", "*" and "|" by five or more.
bool toolongforsuggestions(const QString &text);

// The key of a word lookup: prefix ("L:", "R:", "C:"), cursor, corpus, text, position in the
// word and the word, as one string.
QString wordlookupkey(const QString &prefix, int cursor, const QString &corpus, const QString &text, int positioninword,
                      const QString &word);

// The number of characters (code points) of a text.
int charactercount(QStringView text);

} // namespace kv::search
