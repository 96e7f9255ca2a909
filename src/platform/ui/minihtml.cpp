/*
 * Turns mini-HTML into rich text and shows it in a label that can follow its text's height. For a
 * template, expandTemplate first puts in the field values; Converter then takes text and tags in
 * order from scanMiniHtml and writes its output in one pass. It keeps two stacks, one of open
 * inline tags, which only set the style of later text, and one of open blocks, which stand as
 * elements in the output. MiniHtmlLabel::refresh runs the whole chain and then refits the height.
 */
#include "minihtml.h"
#include "asciichars.h"
#include "minihtmltext.h"

#include <QHash>
#include <QResizeEvent>

namespace kv::ui {

namespace {

// One pair read from a tag; the value is empty both for an empty quoted value and for a name
// without an equals sign.
struct Attribute {
    QString name; // lower case
    QString value;
};

// Lenient on purpose: junk between attributes is skipped, so the hidden-node form
// <FONT" color="#FFFFFF"> still reads as a colour.
QList<Attribute> parseAttributes(QStringView s)
{
    // In the example above, the stray quote and the blank are skipped as junk, then color is read
    // as a name and #FFFFFF as its value, without the quotes.
    QList<Attribute> attrs;
    const qsizetype n = s.size();
    qsizetype p = 0;
    while (p < n) {
        if (!isAsciiLetter(s[p])) {
            ++p;
            continue;
        }
        const qsizetype nameStart = p;
        while (p < n && (isAsciiLetterOrDigit(s[p]) || s[p] == u'-' || s[p] == u'_'))
            ++p;
        Attribute a;
        a.name = s.mid(nameStart, p - nameStart).toString().toLower();
        while (p < n && s[p].isSpace())
            ++p;
        if (p < n && s[p] == u'=') {
            ++p;
            while (p < n && s[p].isSpace())
                ++p;
            if (p < n && (s[p] == u'"' || s[p] == u'\'')) {
                const QChar quote = s[p++];
                // A missing closing quote lets the value run to the end of the tag; p then lies
                // one past n, which still ends the loop.
                qsizetype end = s.indexOf(quote, p);
                if (end < 0)
                    end = n;
                a.value = s.mid(p, end - p).toString();
                p = end + 1;
            } else {
                // An unquoted value ends only at white space, so size=10;face=x gives size the
                // value 10;face=x.
                const qsizetype start = p;
                while (p < n && !s[p].isSpace())
                    ++p;
                a.value = s.mid(start, p - start).toString();
            }
        }
        attrs.append(a);
    }
    return attrs;
}

QString attribute(const QList<Attribute> &attrs, QLatin1StringView name)
{
    // The first of several attributes with the same name counts, and a missing one reads like an
    // empty one.
    for (const Attribute &a : attrs) {
        if (a.name == name)
            return a.value;
    }
    return {};
}

// "#RRGGBB" (HTML order) or a colour constant with or without its "cl" prefix; empty when
// the value names no colour.
QString colourValue(const QString &value)
{
    // The result is either #rrggbb in lower case or empty, so flushText can put it into the CSS
    // unescaped. Short forms such as #F00 count as no colour.
    const QString v = value.trimmed();
    if (v.startsWith(u'#')) {
        if (v.size() != 7)
            return {};
        for (qsizetype i = 1; i < 7; ++i) {
            const QChar c = v[i];
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return {};
        }
        return v.toLower();
    }
    static const QHash<QString, QString> names = {
        {QStringLiteral("black"), QStringLiteral("#000000")},  {QStringLiteral("maroon"), QStringLiteral("#800000")},
        {QStringLiteral("green"), QStringLiteral("#008000")},  {QStringLiteral("olive"), QStringLiteral("#808000")},
        {QStringLiteral("navy"), QStringLiteral("#000080")},   {QStringLiteral("purple"), QStringLiteral("#800080")},
        {QStringLiteral("teal"), QStringLiteral("#008080")},   {QStringLiteral("gray"), QStringLiteral("#808080")},
        {QStringLiteral("silver"), QStringLiteral("#c0c0c0")}, {QStringLiteral("red"), QStringLiteral("#ff0000")},
        {QStringLiteral("lime"), QStringLiteral("#00ff00")},   {QStringLiteral("yellow"), QStringLiteral("#ffff00")},
        {QStringLiteral("blue"), QStringLiteral("#0000ff")},   {QStringLiteral("fuchsia"), QStringLiteral("#ff00ff")},
        {QStringLiteral("aqua"), QStringLiteral("#00ffff")},   {QStringLiteral("white"), QStringLiteral("#ffffff")},
    };
    // clRed becomes clred, then red, and gives #ff0000; a name not in the table gives an empty
    // string.
    QString key = v.toLower();
    if (key.startsWith(QLatin1String("cl")))
        key = key.mid(2);
    return names.value(key);
}

// Nesting beyond these depths is ignored: no real text goes that deep, and damaged input
// must not make conversion or layout crawl.
constexpr qsizetype maxInlineDepth = 100;
constexpr int maxListDepth = 16;

// One object serves one run, as nothing resets the output or the stacks. m_blocks mirrors the
// block elements open in m_out, outermost first, so code that writes the start or end of one must
// change the stack with it.
class Converter {
public:
    QString run(const QString &in);

private:
    // An open inline tag and what it sets. An empty string or a size of 0 leaves the value of the
    // surrounding tags in force; link is separate from href because an anchor may carry an empty
    // address.
    struct Inline {
        QString tag;
        QString face;
        int sizePt = 0;
        QString color;
        QString background;
        bool link = false;
        QString href;
    };
    static Inline inlineTag(const QString &tag)
    {
        Inline e;
        e.tag = tag;
        return e;
    }
    struct Block {
        QString tag; // "p", "ul" or "li"
        QString align;
    };

    void handleTag(const QString &name, bool closing, QStringView rest);
    void flushText();
    void emitInline(const QString &html);
    void openParagraph(const QString &align);
    bool closeParagraph(QString *align = nullptr);
    void closeUntil(const QString &tag);
    void popInline(const QString &tag);
    int listDepth() const;

    QString m_out;
    QString m_text;
    QList<Inline> m_inline;
    QList<Block> m_blocks;
    bool m_reopenParagraph = false; // after an HR inside a paragraph, at the next content
    QString m_reopenAlign;
};

QString Converter::run(const QString &s)
{
    // Text gathered so far is flushed before the tag acts, so it gets the style in force where it
    // stood: text ahead of an opening B is written plain, text ahead of the closing B bold.
    scanMiniHtml(s, m_text, [this](const QString &name, bool closing, QStringView rest) {
        flushText();
        if (!name.isEmpty())
            handleTag(name, closing, rest);
    });
    flushText();
    while (!m_blocks.isEmpty())
        m_out += QLatin1String("</") + m_blocks.takeLast().tag + u'>';
    return m_out;
}

void Converter::emitInline(const QString &html)
{
    // The paragraph cut by an HR is opened again only when there is something to put in it, so an
    // HR at its end leaves no empty paragraph behind.
    if (m_reopenParagraph) {
        m_reopenParagraph = false;
        openParagraph(m_reopenAlign);
    }
    m_out += html;
}

void Converter::flushText()
{
    // Two tags with nothing between them produce no empty run, and a paragraph waiting to be
    // reopened keeps waiting.
    if (m_text.isEmpty())
        return;
    bool bold = false, italic = false, underline = false;
    QString face, color, background, href;
    bool link = false;
    int sizePt = 0;
    // Goes from the outermost tag to the innermost, so the nested value wins: size 14 inside size
    // 10 gives 14, while a nested FONT without a size leaves 10.
    for (const Inline &e : std::as_const(m_inline)) {
        if (e.tag == u"b")
            bold = true;
        else if (e.tag == u"i")
            italic = true;
        else if (e.tag == u"u")
            underline = true;
        if (e.link) {
            link = true;
            href = e.href;
        }
        if (!e.face.isEmpty())
            face = e.face;
        if (e.sizePt > 0)
            sizePt = e.sizePt;
        if (!e.color.isEmpty())
            color = e.color;
        if (!e.background.isEmpty())
            background = e.background;
    }
    // Every run carries its whole style, so block tags never cut through open inline tags.
    QString css = QStringLiteral("white-space:pre-wrap;");
    if (bold)
        css += QLatin1String("font-weight:700;");
    if (italic)
        css += QLatin1String("font-style:italic;");
    if (underline)
        css += QLatin1String("text-decoration:underline;");
    if (!face.isEmpty())
        css += QLatin1String("font-family:'") + face + QLatin1String("';");
    if (sizePt > 0)
        css += QStringLiteral("font-size:%1pt;").arg(sizePt);
    if (!color.isEmpty())
        css += QLatin1String("color:") + color + u';';
    if (!background.isEmpty())
        css += QLatin1String("background-color:") + background + u';';
    QString html = QLatin1String("<span style=\"") + css + QLatin1String("\">") + m_text.toHtmlEscaped() +
                   QLatin1String("</span>");
    if (link)
        html = QLatin1String("<a href=\"") + href.toHtmlEscaped() + QLatin1String("\">") + html + QLatin1String("</a>");
    m_text.clear();
    emitInline(html);
}

void Converter::openParagraph(const QString &align)
{
    // Paragraphs do not nest: a P directly inside an open P ends that one first.
    closeParagraph();
    m_out += QLatin1String("<p");
    if (!align.isEmpty())
        m_out += QLatin1String(" align=\"") + align + u'"';
    m_out += QLatin1String(" style=\"margin-top:0px;margin-bottom:0px;\">");
    m_blocks.append({QStringLiteral("p"), align});
}

bool Converter::closeParagraph(QString *align)
{
    // Cleared ahead of the early return, so a closing P after an HR cancels the reopening although
    // the HR has already taken the p off the stack.
    m_reopenParagraph = false;
    if (m_blocks.isEmpty() || m_blocks.last().tag != u"p")
        return false;
    if (align)
        *align = m_blocks.last().align;
    m_blocks.removeLast();
    m_out += QLatin1String("</p>");
    return true;
}

// Closes the innermost open 'tag' and everything opened inside it; nothing when none is open.
void Converter::closeUntil(const QString &tag)
{
    m_reopenParagraph = false;
    qsizetype at = m_blocks.size() - 1;
    while (at >= 0 && m_blocks[at].tag != tag)
        --at;
    if (at < 0)
        return;
    // The matching block goes too: with ul, li and p open, closing ul writes the ends of p, li and
    // ul in that order.
    while (m_blocks.size() > at)
        m_out += QLatin1String("</") + m_blocks.takeLast().tag + u'>';
}

int Converter::listDepth() const
{
    int depth = 0;
    for (const Block &b : m_blocks)
        depth += b.tag == u"ul";
    return depth;
}

// Removes the innermost open 'tag' only, so mis-nested tags end where they are closed.
void Converter::popInline(const QString &tag)
{
    for (qsizetype k = m_inline.size() - 1; k >= 0; --k) {
        if (m_inline[k].tag == tag) {
            m_inline.removeAt(k);
            return;
        }
    }
}

void Converter::handleTag(const QString &name, bool closing, QStringView rest)
{
    // flushText walks the whole inline stack for each run of text, so the stack's height is
    // limited. Closing tags still pass, since they can only shorten it.
    if (!closing && m_inline.size() >= maxInlineDepth &&
        (name == u"b" || name == u"i" || name == u"u" || name == u"font" || name == u"a"))
        return;
    if (name == u"b" || name == u"i" || name == u"u") {
        if (closing)
            popInline(name);
        else
            m_inline.append(inlineTag(name));
    } else if (name == u"font") {
        if (closing) {
            popInline(name);
            return;
        }
        const QList<Attribute> attrs = parseAttributes(rest);
        Inline e = inlineTag(name);
        e.face = attribute(attrs, QLatin1StringView("face"));
        // The face goes unescaped into a single-quoted CSS string inside a double-quoted
        // attribute, so characters that would end either one, or begin a tag or an entity, are
        // taken out.
        e.face.removeIf([](QChar c) {
            return c == u'"' || c == u'\'' || c == u';' || c == u'<' || c == u'>' || c == u'&' || c == u'\\';
        });
        bool ok = false;
        // Anything but a whole number from 1 to 400 leaves sizePt at 0 and so keeps the
        // surrounding size; 12pt, for instance, does not read as a number.
        const int size = attribute(attrs, QLatin1StringView("size")).trimmed().toInt(&ok);
        if (ok && size > 0 && size <= 400)
            e.sizePt = size;
        e.color = colourValue(attribute(attrs, QLatin1StringView("color")));
        e.background = colourValue(attribute(attrs, QLatin1StringView("bgcolor")));
        m_inline.append(e);
    } else if (name == u"a") {
        if (closing) {
            popInline(name);
            return;
        }
        Inline e = inlineTag(name);
        const QList<Attribute> attrs = parseAttributes(rest);
        // Looks for the attribute's presence, not its value: an empty href still makes a link, an
        // anchor without one does not. Of several, the last counts.
        for (const Attribute &a : attrs) {
            if (a.name == u"href") {
                e.link = true;
                e.href = a.value;
            }
        }
        m_inline.append(e);
    } else if (name == u"br") {
        if (!closing)
            emitInline(QStringLiteral("<br />"));
    } else if (name == u"ind") {
        if (closing)
            return;
        bool ok = false;
        const int x = attribute(parseAttributes(rest), QLatin1StringView("x")).trimmed().toInt(&ok);
        // A no-break space in a 1 px font, widened by letter spacing to x pixels.
        if (ok && x > 0 && x <= 2000)
            emitInline(QStringLiteral("<span style=\"white-space:pre-wrap;font-size:1px;"
                                      "letter-spacing:%1px;\">&nbsp;</span>")
                           .arg(x));
    } else if (name == u"hr") {
        if (closing)
            return;
        QString align;
        // closeParagraph clears the reopen flag, so the flag is set after it. Right-aligned text,
        // an HR and more text give a right-aligned paragraph, the rule and a second right-aligned
        // paragraph.
        const bool wasOpen = closeParagraph(&align);
        m_out += QLatin1String("<hr />");
        m_reopenParagraph = wasOpen;
        m_reopenAlign = align;
    } else if (name == u"p") {
        if (closing) {
            closeParagraph();
            return;
        }
        QString align = attribute(parseAttributes(rest), QLatin1StringView("align")).trimmed().toLower();
        // An unknown value is dropped here because openParagraph writes the alignment out
        // unescaped.
        if (align != u"left" && align != u"center" && align != u"right" && align != u"justify")
            align.clear();
        openParagraph(align);
    } else if (name == u"ul") {
        if (closing) {
            closeUntil(name);
            return;
        }
        if (listDepth() >= maxListDepth)
            return;
        // Only a paragraph is ended; an open li stays open, so the new list nests inside that
        // item.
        closeParagraph();
        m_out += QLatin1String("<ul>");
        m_blocks.append({name, {}});
    } else if (name == u"li") {
        closeParagraph();
        // The previous item ends only when it is the innermost block. Right after a nested list
        // opens, that ul is innermost, so the outer item stays open. Two LI outside any list end
        // up in one ul: the first opens it, the second finds it once the first item is closed.
        if (!m_blocks.isEmpty() && m_blocks.last().tag == u"li") {
            m_out += QLatin1String("</li>");
            m_blocks.removeLast();
        }
        if (closing)
            return;
        // An item outside any list opens one.
        if (m_blocks.isEmpty() || m_blocks.last().tag != u"ul") {
            m_out += QLatin1String("<ul>");
            m_blocks.append({QStringLiteral("ul"), {}});
        }
        m_out += QLatin1String("<li>");
        m_blocks.append({name, {}});
    }
    // Any other tag is dropped; the text around it stays.
}

} // namespace

QString expandTemplate(const QString &html, const std::function<QString(const QString &fieldName)> &fieldValue)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(QLatin1String("<#"), i);
        if (open < 0)
            break;
        // With the data tag opening at 3 and its end at 9, the name is the 4 characters from index
        // 5, and the scan goes on at 10.
        const qsizetype end = miniHtmlTagEnd(html, open + 2);
        out += QStringView(html).mid(i, open - i);
        if (end < 0 || end == open + 2) {
            // No complete data tag here: keep the '<' and look on after it.
            out += u'<';
            // Going on just one character further, not past the whole stretch, lets a complete
            // data tag later in it still be found.
            i = open + 1;
            continue;
        }
        if (fieldValue)
            out += fieldValue(html.mid(open + 2, end - open - 2));
        i = end + 1;
    }
    out += QStringView(html).mid(i);
    return out;
}

QString miniHtmlToQtHtml(const QString &miniHtml)
{
    return Converter().run(miniHtml);
}

MiniHtmlLabel::MiniHtmlLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    // QLabel does not open links itself, so a click comes out as linkActivated and is passed on as
    // anchorClicked for the owner to act on.
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(this, &QLabel::linkActivated, this, &MiniHtmlLabel::anchorClicked);
}

void MiniHtmlLabel::setHtml(const QString &miniHtml)
{
    m_html = miniHtml;
    m_isTemplate = false;
    refresh();
}

void MiniHtmlLabel::setTemplate(const QString &miniHtmlTemplate)
{
    m_html = miniHtmlTemplate;
    m_isTemplate = true;
    refresh();
}

void MiniHtmlLabel::setFieldSource(FieldSource source)
{
    m_source = std::move(source);
    // Fixed text does not depend on the source, so only a template has to be converted again.
    if (m_isTemplate)
        refresh();
}

QString MiniHtmlLabel::shownHtml() const
{
    // The field source is asked anew on each call, so the result can differ from what the label
    // shows until refresh runs.
    return m_isTemplate ? expandTemplate(m_html, m_source) : m_html;
}

void MiniHtmlLabel::refresh()
{
    // The text is set before the height is fitted, because the fit measures the new text.
    setText(miniHtmlToQtHtml(shownHtml()));
    fitHeight();
}

void MiniHtmlLabel::setAutoSizeHeight(bool on)
{
    m_autoSizeHeight = on;
    if (on) {
        fitHeight();
    } else {
        // Lifts the fixed height left by fitHeight, which would otherwise hold the label at its
        // last size.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void MiniHtmlLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // fitHeight changes the height and so can cause another resize event; reacting only to a new
    // width keeps the two from calling each other in a loop.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void MiniHtmlLabel::fitHeight()
{
    if (!m_autoSizeHeight)
        return;
    // QLabel clamps heightForWidth to the minimum size, which is the last fitted height.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const int h = heightForWidth(width());
    // Without a usable height the limits stay lifted, and the layout decides.
    if (h > 0)
        setFixedHeight(h);
}

} // namespace kv::ui
