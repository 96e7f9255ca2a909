/*
 * Reads mini-HTML in one pass from left to right and sends text and tags to different places.
 * scanMiniHtml appends decoded text to the caller's string and reports each complete tag through
 * the callback, using miniHtmlTagEnd to find where a tag stops and decodeMiniHtmlEntity for each
 * '&'. miniHtmlToPlainText lets its callback write to that same string, so line breaks land
 * exactly between the pieces of text around them.
 */
#include "minihtmltext.h"
#include "asciichars.h"

#include <QHash>

namespace kv::ui {

qsizetype miniHtmlTagEnd(const QString &s, qsizetype from)
{
    for (qsizetype k = from; k < s.size(); ++k) {
        // The first '>' ends the tag, even one inside a quoted attribute value.
        if (s[k] == u'>')
            return k;
        if (s[k] == u'<')
            return -1;
    }
    return -1;
}

qsizetype decodeMiniHtmlEntity(const QString &s, qsizetype i, QString &out)
{
    const qsizetype semi = s.indexOf(u';', i + 1);
    // A ';' further away belongs to later text. The longest numeric form in range, "&#1114111;",
    // has its ';' 9 places on and still passes.
    if (semi < 0 || semi - i > 10)
        return 0;
    const QString name = s.mid(i + 1, semi - i - 1);
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},    {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'}, {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0x00A0)},
    };
    if (const auto it = named.constFind(name.toLower()); it != named.cend()) {
        out += *it;
        return semi - i + 1;
    }
    if (name.startsWith(u'#') && name.size() > 1) {
        bool ok = false;
        const uint code =
            (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // toUInt reports bad digits and overflow through ok. Zero, surrogate halves and values
        // past the Unicode range are refused too, with out left untouched, so the caller can keep
        // the '&' as text.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        return semi - i + 1;
    }
    return 0;
}

void scanMiniHtml(const QString &s, QString &text, const MiniHtmlTagHandler &onTag)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'<') {
            qsizetype j = i + 1;
            const bool closing = j < n && s[j] == u'/';
            if (closing)
                ++j;
            const bool dataTag = !closing && j < n && s[j] == u'#';
            if (j < n && (dataTag || isAsciiLetter(s[j]))) {
                const qsizetype end = miniHtmlTagEnd(s, j);
                if (end >= 0) {
                    if (dataTag) {
                        onTag(QString(), false, QStringView());
                    } else {
                        // The name is the leading run of letters and digits: "<font color=red>"
                        // gives "font", and " color=red" goes on as the rest.
                        qsizetype k = j;
                        while (k < end && isAsciiLetterOrDigit(s[k]))
                            ++k;
                        onTag(s.mid(j, k - j).toLower(), closing, QStringView(s).mid(k, end - k));
                    }
                    i = end;
                    continue;
                }
            }
            text += c;
        } else if (c == u'\r' || c == u'\n') {
            // The dialect breaks lines only with <BR>: a CR LF (or LF CR) pair is one blank.
            if (i + 1 < n && (s[i + 1] == u'\r' || s[i + 1] == u'\n') && s[i + 1] != c)
                ++i;
            text += u' ';
        } else if (c == u'&') {
            const qsizetype len = decodeMiniHtmlEntity(s, i, text);
            // The loop adds the last step itself: "&lt;" has length 4, so i moves 3 here and 1
            // there, just past the ';'.
            if (len > 0)
                i += len - 1;
            else
                text += c;
        } else {
            text += c;
        }
    }
}

QString miniHtmlToPlainText(const QString &s)
{
    QString out;
    out.reserve(s.size());
    scanMiniHtml(s, out, [&out](const QString &name, bool closing, QStringView) {
        if (!closing && (name == u"br" || name == u"hr"))
            out += QLatin1String("\r\n");
    });
    return out;
}

} // namespace kv::ui
