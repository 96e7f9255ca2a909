#pragma once

// The mini-HTML dialect (minihtml.h) read as plain text, for what leaves the program as text:
// the clipboard, file names, sheet cells. Qt Core only, so that widget-free code links it.

#include <QString>

namespace kv::ui {

// Tags removed, <BR> and <HR> as CR LF, entities decoded (&amp; &lt; &gt; &quot; &apos;
// &nbsp; &#NNN; &#xHH;). A '<' that opens no complete tag and an '&' that starts no known
// entity stay as text; a line break of the source reads as one blank, as the label shows it.
QString miniHtmlToPlainText(const QString &miniHtml);

// The pieces of the dialect's reader that the renderer shares.
// Position of the '>' closing a tag opened before 'from', or -1 when another '<' or the end
// of the text comes first (then the '<' is plain text).
qsizetype miniHtmlTagEnd(const QString &s, qsizetype from);
// Decodes the entity starting at s[i] == '&' onto out; returns its length, 0 when there is none.
qsizetype decodeMiniHtmlEntity(const QString &s, qsizetype i, QString &out);

} // namespace kv::ui
