#pragma once

// The mini-HTML dialect (minihtml.h) read as plain text, for what leaves the program as text:
// the clipboard, file names, sheet cells. Qt Core only, so that widget-free code links it.

#include <QString>
#include <QStringView>

#include <functional>

namespace kv::ui {

// Tags removed, <BR> and <HR> as CR LF, entities decoded (&amp; &lt; &gt; &quot; &apos;
// &nbsp; &#NNN; &#xHH;). A '<' that opens no complete tag and an '&' that starts no known
// entity stay as text; a line break of the source reads as one blank, as the label shows it.
QString miniHtmlToPlainText(const QString &miniHtml);

// The dialect's reader, shared by the renderer and the plain-text reader: text (entities
// decoded, a source line break as one blank) is added to text; each complete tag calls onTag
// with its lower-case name, whether it closes and the rest of the tag, a data tag with an
// empty name. A '<' that opens no complete tag is text.
using MiniHtmlTagHandler = std::function<void(const QString &name, bool closing, QStringView rest)>;
void scanMiniHtml(const QString &s, QString &text, const MiniHtmlTagHandler &onTag);

// Pieces of the reader that other parsers of the dialect use.
// Position of the '>' closing a tag opened before 'from', or -1 when another '<' or the end
// of the text comes first (then the '<' is plain text).
qsizetype miniHtmlTagEnd(const QString &s, qsizetype from);
// Decodes the entity starting at s[i] == '&' onto out; returns its length, 0 when there is none.
qsizetype decodeMiniHtmlEntity(const QString &s, qsizetype i, QString &out);

} // namespace kv::ui
