#pragma once

// Finding text inside concordance lines: the text a row offers by range and side, the search
// prepared from what the user typed, and the matchers with their "*" wildcards. Widget-free.

#include <QString>
#include <QStringList>

namespace kv::concordance {

// The fields of one line a search can look at.
struct FindInsideFields {
    QString leftkwic, rightkwic, leftfull, rightfull, category, citation;
};

// range: 0 Window, 1 Card, 2 Text Category, 3 Text Name; leftright: 0 Left, 1 Right, 2 Both.
QString findinsidetext(const FindInsideFields &line, int range, int leftright);

// The letters A to Z lowered; every other character stays.
QString lowerasciiletters(const QString &text);

// What is looked for: one pattern, or, when the text holds ";" and terms are separated, the
// non-empty terms (pattern empty). Lowered unless case-sensitive.
struct FindInsideSearch {
    QString pattern;
    QStringList terms;
};
FindInsideSearch preparefindinside(const QString &text, bool separate, bool casesensitive);

// Does a line's searched text match? A search with nothing to look for matches nothing.
bool findinsidematch(const FindInsideSearch &search, const QString &text, bool wildcards, bool casesensitive);

// The text without the 22 characters , < > . ( ) [ ] } { / \ = + # % ! ? : ; - and ".
QString stripquerypunctuation(const QString &text);

// Without wildcards, or without "*": the pattern anywhere in " " + text + " ". With "*": some
// word of the text (the listed punctuation removed from text and pattern alike) matches the
// pattern as a glob, "*" standing for any run of characters inside the word. An empty text
// matches nothing, an empty pattern any other text.
bool wildcardwordmatch(const QString &pattern, const QString &text, bool wildcards);

// Whether the dialog accepts a text: blanks and "*" together are refused under wildcards,
// unless every ";"-separated term keeps them apart.
bool findtextaccepted(const QString &text, bool wildcards, bool separate);

// Whether, under wildcards, the pattern or one of its ";"-separated terms is nothing but "*"
// once its punctuation is stripped, such as "(.*)": it would match every line. A "*" typed
// alone is taken as meant.
bool findtextmatchesall(const QString &text, bool wildcards, bool separate);

} // namespace kv::concordance
