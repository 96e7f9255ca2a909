#pragma once

// ASCII-only character classes for the mini-HTML readers: tag and attribute names are ASCII,
// so a letter of another script must not start or continue one (QChar::isLetter would).

#include <QChar>

namespace kv::ui {

inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

} // namespace kv::ui
