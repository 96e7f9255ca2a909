#include "cardtemplates.h"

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

} // namespace kv::concordance
