/*
 * Supplies the mini-HTML layouts of a concordance card and picks one by two flags, context first
 * and then citations. Each layout is a function-local static, built on its first call and handed
 * out by reference from then on. Data tags such as #TopLine mark where a line field's text goes,
 * and cardfieldmarkup decides by field name whether that text is escaped or passed through as
 * markup.
 */
#include "cardtemplates.h"

#include "linefields.h"

namespace kv::concordance {

const QString &cardTemplateT1()
{
    static const QString t = QStringLiteral(
        "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR><B>"
        "<#category></B><BR><#citationfield><HR><BR><FONT color=\"clNavy\"><B><#TopLineSpeaker></B></FONT>"
        "<#TopLine><BR><FONT color=\"clNavy\"><B><#NodeSpeaker></B></FONT><#LineContainingNodeLeft>"
        "<#LineContainingNode><#LineContainingNodeRight><BR><FONT color=\"clNavy\"><B><#BottomLineSpeaker></B>"
        "</FONT><#BottomLine></P><BR>");
    return t;
}

const QString &cardTemplateT2()
{
    static const QString t = QStringLiteral(
        "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR>"
        "<FONT color=\"clNavy\"><B><#TopLineSpeaker></B></FONT><#TopLine><BR><FONT color=\"clNavy\"><B>"
        "<#NodeSpeaker></B></FONT><#LineContainingNodeLeft><#LineContainingNode><#LineContainingNodeRight><BR>"
        "<FONT color=\"clNavy\"><B><#BottomLineSpeaker></B></FONT><#BottomLine></P><BR>");
    return t;
}

const QString &cardTemplateT3()
{
    // The sentence-only layouts take the speaker from NodeAloneSpeaker, not NodeSpeaker, and place
    // LineContainingNode without its Left and Right parts.
    static const QString t = QStringLiteral(
        "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR><B>"
        "<#category></B><BR><#citationfield><HR><BR><FONT color=\"clNavy\"><B><#NodeAloneSpeaker></B></FONT>"
        "<#LineContainingNode></P><BR>");
    return t;
}

const QString &cardTemplateT4()
{
    static const QString t = QStringLiteral(
        "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR>"
        "<FONT color=\"clNavy\"><B><#NodeAloneSpeaker></B></FONT><#LineContainingNode></P><BR>");
    return t;
}

const QString &cardtemplate(bool widercontext, bool citations)
{
    if (widercontext)
        return citations ? cardTemplateT1() : cardTemplateT2();
    return citations ? cardTemplateT3() : cardTemplateT4();
}

QString cardfieldmarkup(const QString &fieldName, const QString &text)
{
    // Names are compared without regard to case, so a tag written cardcaption is escaped like
    // CardCaption. Escaping the remaining fields would show their own tags as literal text.
    for (QLatin1String plain :
         {QLatin1String("CardCaption"), QLatin1String("category"), QLatin1String("citationfield")})
        if (fieldName.compare(plain, Qt::CaseInsensitive) == 0)
            return escapecardtext(text);
    return text;
}

} // namespace kv::concordance
