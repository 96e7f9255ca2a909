#pragma once

// Checking and cutting of search-box queries. Every search box, online and DIY, goes through
// these before anything is looked up; the server interprets the dividers.

#include <QString>

#include <functional>

namespace kv::search {

// 0 when the dividers of the query are used in an allowed way, otherwise an error code for
// dividererrormessage (1, 2, 4, 6, 8, 10, 12 or 14).
int checkquerydividers(const QString &text, bool dotsnotallowed, bool starisawildcard, bool anydividerisanerror);

// The message of a divider error code; empty for any other value. For code 8 the "*" tip hook
// runs first (the window passes its showwildcardtip).
QString dividererrormessage(int code, const std::function<void()> &showwildcardtip = {});

// The counting half of showwildcardtip: true on every second call. The counter belongs to the
// caller and starts at 0.
bool wildcardtipdue(int &counter);

// Caption and text of the "*" tip.
QString wildcardtipcaption();
QString wildcardtiptext();

// Cuts a query into at most five tokens (eight in the "_" mode), joined by CR LF, and reports its
// divider mode: 0 one word, 1 plain words, 2 "|", 3 "_", 4 "*". False when the text is empty
// (words empty) or holds more tokens than the limit (words holds those produced so far).
bool splitquerywords(const QString &text, QString &words, int &dividermode);

// The one case-folding rule for query words and DIY word forms: mixed case after the first
// letter is kept ("iPhone"), anything else is lower-cased. Only A-Z is folded.
QString normalisewordcase(const QString &word);

// The Search button's two-sided queries: "x OR y" (the alternatives are the last word before
// " OR " and the first after it; every other word is shared) and "x VS y". False when
// the text holds neither (upper case, one or more blanks on each side); the first occurrence
// counts.
bool splitalternatives(const QString &text, QString &left, QString &right);

} // namespace kv::search
