/*
 * Checks mini-HTML from template to finished text: expandTemplate puts field values in place of
 * <#name> tags, miniHtmlToQtHtml turns the result into HTML for Qt, and a QTextDocument reads
 * that. The checks look at the document's text, formats, blocks and layout instead of the
 * generated markup, so the markup may change as long as the result does not. Tests with a _data
 * slot run once for each of its rows. The last ones cover the plain text conversion and the label,
 * which keeps a template, asks a field source for values and sizes itself. Tests share only
 * constants and helpers, each building its own record and document.
 */
#include "ui/minihtml.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <memory>

using namespace kv::ui;

namespace {

// <#category> differs in case from the record's Category, so the lookup has to ignore case.
// hiddenNodeTurnsWhite replaces the exact text ' bgcolor="#80DFFF"' in here, so a change to how
// that attribute is written must be made there as well.
const QString cardTemplateWithCitations =
    QStringLiteral("<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\">"
                   "<BR><B><#category></B><BR><#citationfield><HR><BR><FONT color=\"clNavy\"><B><#TopLineSpeaker>"
                   "</B></FONT><#TopLine><BR><FONT color=\"clNavy\"><B><#NodeSpeaker></B></FONT>"
                   "<#LineContainingNodeLeft><#LineContainingNode><#LineContainingNodeRight><BR>"
                   "<FONT color=\"clNavy\"><B><#BottomLineSpeaker></B></FONT><#BottomLine></P><BR>");

const QString tipTemplate =
    QStringLiteral("<BR><BR><FONT face=\"Tahoma\"><b><FONT size=\"16\"><#heading></FONT></b><BR><HR><BR>"
                   "<FONT size=\"12\"><#message></FONT></FONT>");

// The same colour as #80DFFF in the template and the record, read red first.
const QColor nodeHighlight(0x80, 0xDF, 0xFF);
const QColor navy(0, 0, 0x80);

// A card record as the line tables hold it; field names in their own case.
QHash<QString, QString> cardRecord()
{
    // Values carry their own blanks because the template joins them without any: "We had " +
    // "waited" + " for hours (or so)." LineContainingNode holds mini-HTML of its own, which must
    // still work as markup after expansion.
    return {
        {QStringLiteral("CardCaption"), QStringLiteral("Text K5M 1042")},
        {QStringLiteral("Category"), QStringLiteral("Written: fiction")},
        {QStringLiteral("citationfield"), QStringLiteral("Harbour Lights, 1991")},
        {QStringLiteral("TopLineSpeaker"), QStringLiteral("Ann: ")},
        {QStringLiteral("TopLine"), QStringLiteral("It was late.")},
        {QStringLiteral("NodeSpeaker"), QStringLiteral("Tom: ")},
        {QStringLiteral("LineContainingNodeLeft"), QStringLiteral("We had ")},
        {QStringLiteral("LineContainingNode"), QStringLiteral("<FONT bgcolor=\"#80DFFF\">waited</FONT>")},
        {QStringLiteral("LineContainingNodeRight"), QStringLiteral(" for hours (or so).")},
        {QStringLiteral("BottomLineSpeaker"), QStringLiteral("Ann: ")},
        {QStringLiteral("BottomLine"), QStringLiteral("Then we left.")},
    };
}

// Looks a field up as the tables do: without regard to case.
QString lookUp(const QHash<QString, QString> &record, const QString &name)
{
    // The keys are hashed with their case, so value(name) would miss Category when asked for
    // category; hence the walk over all entries. A name that is not there gives an empty string.
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// Takes the whole way from mini-HTML to a document, with Qt's own HTML reader at the end. The
// caller owns the document; blocks, lists and layouts taken from it are valid only while it lives.
std::unique_ptr<QTextDocument> render(const QString &miniHtml)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setHtml(miniHtmlToQtHtml(miniHtml));
    return doc;
}

// The format of the first character of the first occurrence of text.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // find ignores case unless told otherwise, so a probe must not occur earlier in the text in
    // another case either.
    QTextCursor c = doc.find(text);
    // Text that is not found gives an empty format, which passes any check that a property is not
    // set. Where only such checks follow, make sure first that the text is there, as styles does.
    if (c.isNull())
        return {};
    // charFormat describes the character before the cursor, so the cursor goes one past the start.
    // Left at the start of "waited", it would tell the format of the blank in front of it.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

// Gives -1 for text that is not there, which lies before any real position.
int positionOf(const QTextDocument &doc, const QString &text)
{
    const QTextCursor c = doc.find(text);
    return c.isNull() ? -1 : c.selectionStart();
}

QStringList plainLines(const QTextDocument &doc)
{
    // toPlainText gives a newline both for a new paragraph and for a line break inside one, so
    // lines count the same whichever of the two a <BR> turns into.
    return doc.toPlainText().split(u'\n');
}

bool hasFamily(const QTextCharFormat &f, const QString &family)
{
    // Asks whether the family is among those listed, so further fallback families would do no
    // harm.
    return f.fontFamilies().toStringList().contains(family);
}

} // namespace

class TestMiniHtml : public QObject {
    Q_OBJECT

private slots:
    void expandTemplate_data();
    void expandTemplate();
    void cardTemplate();
    void hiddenNodeTurnsWhite();
    void tipText_data();
    void tipText();
    void malformedKeepsText_data();
    void malformedKeepsText();
    void styles_data();
    void styles();
    void faceStaysAFontName();
    void colourNames_data();
    void colourNames();
    void blocks();
    void indentInPixels_data();
    void indentInPixels();
    void plainText_data();
    void plainText();
    void labelTemplate();
    void labelAnchorClick();
    void labelAutoSizeHeight();
};

void TestMiniHtml::expandTemplate_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The names the callback was asked for, in order. They show lookups that the output alone
    // would hide, such as one for a field whose value is empty.
    QTest::addColumn<QStringList>("namesAsked");

    QTest::addRow("fields next to each other")
        << "<#NodeSpeaker><#LineContainingNodeLeft>"
        << "Tom: We had " << QStringList{QStringLiteral("NodeSpeaker"), QStringLiteral("LineContainingNodeLeft")};
    // The callback gets the name in the template's own case; finding the field in spite of it is
    // the callback's task.
    QTest::addRow("name asked as written") << "<B><#CATEGORY></B><BR><#category>"
                                           << "<B>Written: fiction</B><BR>Written: fiction"
                                           << QStringList{QStringLiteral("CATEGORY"), QStringLiteral("category")};
    QTest::addRow("value keeps its mini-HTML")
        << "[<#LineContainingNode>]"
        << "[<FONT bgcolor=\"#80DFFF\">waited</FONT>]" << QStringList{QStringLiteral("LineContainingNode")};
    // Values are put in without being scanned. Trap's value is the text <#TopLine>, which must
    // come out as it is, and TopLine must not be asked for.
    QTest::addRow("value holding a data tag is not expanded again")
        << "<#Trap>!"
        << "<#TopLine>!" << QStringList{QStringLiteral("Trap")};
    QTest::addRow("unknown field gives nothing") << "a<#nosuch>b"
                                                 << "ab" << QStringList{QStringLiteral("nosuch")};
    QTest::addRow("unterminated data tag stays") << "x <#TopLine y"
                                                 << "x <#TopLine y" << QStringList{};
    // A second '<' before any '>' ends the first try at a tag: "<#Top" stays as text and reading
    // goes on at <#TopLine>.
    QTest::addRow("tag cut by another '<'") << "<#Top<#TopLine>"
                                            << "<#TopIt was late." << QStringList{QStringLiteral("TopLine")};
    // Without a name there is nothing to look up, so the callback is not called and the text
    // stays.
    QTest::addRow("empty name stays") << "<#>"
                                      << "<#>" << QStringList{};
    QTest::addRow("no tags") << "<P align=\"left\">plain</P>"
                             << "<P align=\"left\">plain</P>" << QStringList{};
}

void TestMiniHtml::expandTemplate()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(QStringList, namesAsked);

    QHash<QString, QString> record = cardRecord();
    // Added to this test's own copy, so the other tests' records do not hold it.
    record.insert(QStringLiteral("Trap"), QStringLiteral("<#TopLine>"));
    QStringList asked;
    const QString out = kv::ui::expandTemplate(html, [&](const QString &name) {
        asked << name;
        return lookUp(record, name);
    });
    QCOMPARE(out, expected);
    QCOMPARE(asked, namesAsked);
}

void TestMiniHtml::cardTemplate()
{
    const QHash<QString, QString> record = cardRecord();
    const QString expanded =
        kv::ui::expandTemplate(cardTemplateWithCitations, [&](const QString &name) { return lookUp(record, name); });
    const auto doc = render(expanded);

    // Each <BR> starts a line; blanks inside and between values stay as written.
    const QStringList lines = plainLines(*doc);
    // Looks for whole lines anywhere in the text, so the empty lines around <HR> and <BR> do not
    // matter. The line with the node is put together from four values, two of them with tags in or
    // around them, and has to come out without a break or a lost blank.
    for (const QString &line :
         {QStringLiteral("Text K5M 1042"), QStringLiteral("Written: fiction"), QStringLiteral("Harbour Lights, 1991"),
          QStringLiteral("Ann: It was late."), QStringLiteral("Tom: We had waited for hours (or so)."),
          QStringLiteral("Ann: Then we left.")})
        QVERIFY2(lines.contains(line),
                 qPrintable(line + QStringLiteral(" not a line of: ") + lines.join(QStringLiteral(" | "))));
    // All three lines were found above, so indexOf cannot give -1 here and let an order check pass
    // wrongly.
    QVERIFY(lines.indexOf(QStringLiteral("Written: fiction")) < lines.indexOf(QStringLiteral("Harbour Lights, 1991")));
    QVERIFY(lines.indexOf(QStringLiteral("Harbour Lights, 1991")) < lines.indexOf(QStringLiteral("Ann: It was late.")));

    const QTextCharFormat caption = formatOf(*doc, QStringLiteral("Text K5M"));
    QCOMPARE(caption.background().color(), nodeHighlight);
    QCOMPARE(caption.fontWeight(), int(QFont::Bold));
    QVERIFY(doc->find(QStringLiteral("Text K5M")).block().blockFormat().alignment() & Qt::AlignHCenter);
    QVERIFY(doc->find(QStringLiteral("Written")).block().blockFormat().alignment() & Qt::AlignLeft);

    QCOMPARE(formatOf(*doc, QStringLiteral("Written")).fontWeight(), int(QFont::Bold));
    // The citation stands right after a bold category, so its normal weight shows that </B> took
    // effect.
    QCOMPARE(formatOf(*doc, QStringLiteral("Harbour")).fontWeight(), int(QFont::Normal));

    const QTextCharFormat speaker = formatOf(*doc, QStringLiteral("Tom: "));
    QCOMPARE(speaker.foreground().color(), navy);
    QCOMPARE(speaker.fontWeight(), int(QFont::Bold));
    const QTextCharFormat line = formatOf(*doc, QStringLiteral("We had"));
    // Asks that no colour is set at all, not that it is black: plain text leaves the colour to
    // whatever shows it.
    QVERIFY(!line.hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(line.fontWeight(), int(QFont::Normal));
    QVERIFY(!line.hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(formatOf(*doc, QStringLiteral("waited")).background().color(), nodeHighlight);
    // The highlight comes from within a value and has to end with that value's own </FONT>.
    QVERIFY(!formatOf(*doc, QStringLiteral(" for hours")).hasProperty(QTextFormat::BackgroundBrush));

    // The rule sits between the citation and the context lines.
    int rulePosition = -1;
    // Qt keeps a horizontal rule as a property of a block and not as text, so the blocks must be
    // walked to find it. With no rule the position stays -1 and the check against the citation
    // fails.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            rulePosition = b.position();
    }
    QVERIFY(rulePosition > positionOf(*doc, QStringLiteral("Harbour")));
    QVERIFY(rulePosition < positionOf(*doc, QStringLiteral("It was late")));
    // Text after the rule is still in the left-aligned paragraph.
    QVERIFY(doc->find(QStringLiteral("It was late")).block().blockFormat().alignment() & Qt::AlignLeft);
}

void TestMiniHtml::hiddenNodeTurnsWhite()
{
    // Hiding node words rewrites ' bgcolor="#80DFFF"' to '" color="#FFFFFF"', leaving the
    // odd tag <FONT" color="#FFFFFF">; it must still read as white text.
    QHash<QString, QString> record = cardRecord();
    QString tmpl = cardTemplateWithCitations;
    tmpl.replace(QStringLiteral(" bgcolor=\"#80DFFF\""), QStringLiteral("\" color=\"#FFFFFF\""));
    // The caption's highlight is in the template but the node word's is in a value, so both need
    // the change. The loop goes over the values only and rewrites them in place.
    for (QString &v : record)
        v.replace(QStringLiteral(" bgcolor=\"#80DFFF\""), QStringLiteral("\" color=\"#FFFFFF\""));
    const auto doc = render(kv::ui::expandTemplate(tmpl, [&](const QString &name) { return lookUp(record, name); }));

    QVERIFY(doc->toPlainText().contains(QStringLiteral("We had waited for hours")));
    QCOMPARE(formatOf(*doc, QStringLiteral("Text K5M")).foreground().color(), QColor(Qt::white));
    QCOMPARE(formatOf(*doc, QStringLiteral("waited")).foreground().color(), QColor(Qt::white));
    QVERIFY(!formatOf(*doc, QStringLiteral("waited")).hasProperty(QTextFormat::BackgroundBrush));
    // The white must end with the node word; the text before it keeps no colour of its own.
    QVERIFY(!formatOf(*doc, QStringLiteral("We had")).hasProperty(QTextFormat::ForegroundBrush));
}

void TestMiniHtml::tipText_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("headingLine");
    QTest::addColumn<QStringList>("messageLines");
    QTest::addColumn<QString>("styledWord");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");

    // The CR LF inside the message becomes one blank and only <BR> starts a new line. The word is
    // italic by its own tag and bold by the template's <b> around the heading.
    QTest::addRow("italic in heading") << "What can I use <I>Kovaren</I> for?"
                                       << "Look up words,\r\nphrases and labels.<BR>Compare two corpora."
                                       << "What can I use Kovaren for?"
                                       << QStringList{QStringLiteral("Look up words, phrases and labels."),
                                                      QStringLiteral("Compare two corpora.")}
                                       << "Kovaren" << true << true;
    // Two <BR> in a row leave an empty line between the texts. find takes "Engin*" as plain text,
    // star and all, so it passes over the heading and hits the bold word in the message.
    QTest::addRow("lower-case tags") << "Engineering or Engin<i>eee</i> ring?"
                                     << "A search for <b>Engin*</b> finds both.<BR><BR>Try it."
                                     << "Engineering or Engineee ring?"
                                     << QStringList{QStringLiteral("A search for Engin* finds both."),
                                                    QStringLiteral(""), QStringLiteral("Try it.")}
                                     << "Engin*" << false << true;
    // Each CR LF pair gives one blank, so two pairs give two, and the message stays on a single
    // line.
    QTest::addRow("CR LF only") << "Search History"
                                << "Every search is kept.\r\n\r\nOpen it again later."
                                << "Search History"
                                << QStringList{QStringLiteral("Every search is kept.  Open it again later.")} << "kept"
                                << false << false;
}

void TestMiniHtml::tipText()
{
    QFETCH(QString, heading);
    QFETCH(QString, message);
    QFETCH(QString, headingLine);
    QFETCH(QStringList, messageLines);
    QFETCH(QString, styledWord);
    QFETCH(bool, italic);
    QFETCH(bool, bold);

    const QHash<QString, QString> tip{{QStringLiteral("heading"), heading}, {QStringLiteral("message"), message}};
    const auto doc =
        render(kv::ui::expandTemplate(tipTemplate, [&](const QString &name) { return lookUp(tip, name); }));

    const QStringList lines = plainLines(*doc);
    QCOMPARE(lines.value(2), headingLine);
    // indexOf gives -1 for a missing line, so "more than 2" rejects that as well as a message
    // above the heading.
    const qsizetype first = lines.indexOf(messageLines.first());
    QVERIFY2(first > 2, qPrintable(lines.join(QStringLiteral(" | "))));
    QCOMPARE(lines.mid(first, messageLines.size()), messageLines);

    const QTextCharFormat head = formatOf(*doc, headingLine.left(4));
    QVERIFY(hasFamily(head, QStringLiteral("Tahoma")));
    QCOMPARE(head.fontPointSize(), 16.0);
    QCOMPARE(head.fontWeight(), int(QFont::Bold));
    // The message's first four characters must not occur in the heading, as formatOf takes the
    // first hit, and must stand before any tag, as normal weight is expected of them.
    const QTextCharFormat body = formatOf(*doc, messageLines.first().left(4));
    QVERIFY(hasFamily(body, QStringLiteral("Tahoma")));
    QCOMPARE(body.fontPointSize(), 12.0);
    QCOMPARE(body.fontWeight(), int(QFont::Normal));

    const QTextCharFormat styled = formatOf(*doc, styledWord);
    QCOMPARE(styled.fontItalic(), italic);
    QCOMPARE(styled.fontWeight() == int(QFont::Bold), bold);

    // As in cardTemplate, -1 stands for no rule and fails the first check below.
    int rulePosition = -1;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            rulePosition = b.position();
    }
    QVERIFY(rulePosition > positionOf(*doc, headingLine));
    QVERIFY(rulePosition < positionOf(*doc, messageLines.first()));
}

void TestMiniHtml::malformedKeepsText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::addRow("unclosed tags") << "<P align=\"center\"><B>bold <FONT color=\"clRed\">and red"
                                   << "bold and red";
    // None of these '<' gets a '>' before the next '<' or the end of the text, so each is an
    // ordinary character.
    QTest::addRow("stray less-than") << "a < b, c<d and 3<4"
                                     << "a < b, c<d and 3<4";
    // "<y" is cut by the next '<' and stays as text, while the <B> after it is read as a tag and
    // disappears.
    QTest::addRow("less-than before a tag") << "x<y<B>z</B>"
                                            << "x<yz";
    QTest::addRow("less-than at the end") << "end <"
                                          << "end <";
    QTest::addRow("tag never closed") << "text <FONT color=\"clRed\""
                                      << "text <FONT color=\"clRed\"";
    // An unknown tag goes but its content stays, and XBR is not taken for BR. A '<' followed by
    // '!' starts no tag here, so the comment shows as text.
    QTest::addRow("unknown tags") << "<BLINK>keep</BLINK> <XBR>this<!-- -->"
                                  << "keep this<!-- -->";
    QTest::addRow("closing tags never opened") << "</B>te</FONT>xt</P></UL>"
                                               << "text";
    QTest::addRow("unexpanded data tag") << "a<#field>b"
                                         << "ab";
    // '>' ends a tag even inside an open quote; otherwise the text after it would be swallowed.
    QTest::addRow("quote never closed") << "<FONT color=\">text"
                                        << "text";
    // A '<' that comes from &lt; is text and must not start a tag, so &lt;B&gt; shows as <B>. The
    // numbers are code points: 233 is the same as hexadecimal E9, and x41 is A.
    QTest::addRow("entities") << "&amp; &lt;B&gt; &quot;q&quot; a&nbsp;b caf&#233; &#x41;"
                              << "& <B> \"q\" a\u00A0b caf\u00E9 A";
    // Qt's HTML reader knows &copy; and would show its sign, so an '&' that starts no known entity
    // has to reach it escaped.
    QTest::addRow("not entities") << "AT&T & co; &copy; &#xZZ; &"
                                  << "AT&T & co; &copy; &#xZZ; &";
    QTest::addRow("CR, LF and CR LF are blanks") << "one\r\ntwo\nthree\rfour"
                                                 << "one two three four";
    // HTML would fold the two blanks into one. Here they stay two, and the thin and hair spaces,
    // U+2009 and U+200A, stay what they are.
    QTest::addRow("blanks kept as written") << "a  b\u2009(c d\u200A-e"
                                            << "a  b\u2009(c d\u200A-e";
    QTest::addRow("empty") << ""
                           << "";
}

void TestMiniHtml::malformedKeepsText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    // toRawText leaves a no-break space as U+00A0, while toPlainText would turn it into a plain
    // blank and the entities row would fail.
    QCOMPARE(render(html)->toRawText(), text);
}

void TestMiniHtml::styles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");    // invalid: none set
    QTest::addColumn<double>("pointSize"); // 0: none set

    QTest::addRow("unclosed tags run to the end") << "<B>bold<I>both"
                                                  << "both" << true << true << false << QColor() << 0.0;
    // </B> ends bold alone, though <I> was opened later and is still open: x is bold and italic, y
    // italic only, z neither.
    QTest::addRow("mis-nested tags end where closed") << "<B><I>x</B>y</I>z"
                                                      << "y" << false << true << false << QColor() << 0.0;
    QTest::addRow("after both closed") << "<B><I>x</B>y</I>z"
                                       << "z" << false << false << false << QColor() << 0.0;
    QTest::addRow("underline") << "<U>under</U>"
                               << "under" << false << false << true << QColor() << 0.0;
    // Read blue first, the same digits would give navy, so the row tells the two orders apart.
    QTest::addRow("#RRGGBB is red first") << "<FONT color=\"#800000\">dark</FONT>"
                                          << "dark" << false << false << false << QColor(0x80, 0, 0) << 0.0;
    QTest::addRow("unknown colour ignored") << "<FONT color=\"clNoSuch\">x</FONT>"
                                            << "x" << false << false << false << QColor() << 0.0;
    // The inner FONT sets only a colour and must keep the outer size of 14. The next row checks
    // that closing it takes back the colour and not the size.
    QTest::addRow("inner font inherits outer") << "<FONT size=\"14\"><FONT color=\"clNavy\">in</FONT>out</FONT>"
                                               << "in" << false << false << false << navy << 14.0;
    QTest::addRow("inner font closed") << "<FONT size=\"14\"><FONT color=\"clNavy\">in</FONT>out</FONT>"
                                       << "out" << false << false << false << QColor() << 14.0;
    QTest::addRow("style crosses a paragraph") << "<B>one<P align=\"right\">two</P></B>"
                                               << "two" << true << false << false << QColor() << 0.0;
}

void TestMiniHtml::styles()
{
    QFETCH(QString, html);
    QFETCH(QString, probe);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    QFETCH(double, pointSize);

    const auto doc = render(html);
    // Must come before the checks below: for missing text formatOf gives an empty format, which a
    // row expecting no style would accept.
    QVERIFY(doc->toPlainText().contains(probe));
    const QTextCharFormat f = formatOf(*doc, probe);
    QCOMPARE(f.fontWeight() == int(QFont::Bold), bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    if (colour.isValid())
        QCOMPARE(f.foreground().color(), colour);
    else
        QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
    if (pointSize > 0)
        QCOMPARE(f.fontPointSize(), pointSize);
    else
        QVERIFY(!f.hasProperty(QTextFormat::FontPointSize));
}

// A face's quotes, semicolons, ampersands and backslashes are dropped: it names a font and
// nothing more.
void TestMiniHtml::faceStaysAFontName()
{
    // Without the dropped characters, Ari'al;color:red;\&x becomes the single name
    // Arialcolor:redx.
    const auto doc = render(QStringLiteral("<FONT face=\"Ari'al;color:red;\\&x\">text</FONT>"));
    const QTextCharFormat f = formatOf(*doc, QStringLiteral("text"));
    QVERIFY2(hasFamily(f, QStringLiteral("Arialcolor:redx")), qPrintable(f.fontFamilies().toStringList().join(u',')));
    // Had the first semicolon got through, color:red could have been read as a style of its own
    // and set a colour here.
    QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
}

void TestMiniHtml::colourNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

    // The sixteen standard colour constants.
    QTest::addRow("clBlack") << "clBlack" << QColor(0, 0, 0);
    QTest::addRow("clMaroon") << "clMaroon" << QColor(128, 0, 0);
    QTest::addRow("clGreen") << "clGreen" << QColor(0, 128, 0);
    QTest::addRow("clOlive") << "clOlive" << QColor(128, 128, 0);
    QTest::addRow("clNavy") << "clNavy" << QColor(0, 0, 128);
    QTest::addRow("clPurple") << "clPurple" << QColor(128, 0, 128);
    QTest::addRow("clTeal") << "clTeal" << QColor(0, 128, 128);
    QTest::addRow("clGray") << "clGray" << QColor(128, 128, 128);
    QTest::addRow("clSilver") << "clSilver" << QColor(192, 192, 192);
    QTest::addRow("clRed") << "clRed" << QColor(255, 0, 0);
    QTest::addRow("clLime") << "clLime" << QColor(0, 255, 0);
    QTest::addRow("clYellow") << "clYellow" << QColor(255, 255, 0);
    QTest::addRow("clBlue") << "clBlue" << QColor(0, 0, 255);
    QTest::addRow("clFuchsia") << "clFuchsia" << QColor(255, 0, 255);
    QTest::addRow("clAqua") << "clAqua" << QColor(0, 255, 255);
    QTest::addRow("clWhite") << "clWhite" << QColor(255, 255, 255);
    QTest::addRow("case ignored") << "CLNAVY" << QColor(0, 0, 128);
}

void TestMiniHtml::colourNames()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    // arg fills both places marked %1, so each name is tried as text colour and as background.
    const auto doc = render(QStringLiteral("<FONT color=\"%1\" bgcolor=\"%1\">x</FONT>").arg(name));
    QCOMPARE(formatOf(*doc, QStringLiteral("x")).foreground().color(), colour);
    QCOMPARE(formatOf(*doc, QStringLiteral("x")).background().color(), colour);
}

void TestMiniHtml::blocks()
{
    // The <LI> tags are left unclosed on purpose, and the last one stands outside any <UL>.
    const auto doc =
        render(QStringLiteral("<P align=\"right\">right</P><P align=\"center\">mid<HR>still mid</P><P>plain"
                              "<UL><LI>one<LI>two</UL>after<LI>lone item"));
    QVERIFY(doc->find(QStringLiteral("right")).block().blockFormat().alignment() & Qt::AlignRight);
    QVERIFY(doc->find(QStringLiteral("still mid")).block().blockFormat().alignment() & Qt::AlignHCenter);
    // A paragraph without align must not take over the centring of the one before it.
    QVERIFY(!(doc->find(QStringLiteral("plain")).block().blockFormat().alignment() & Qt::AlignHCenter));

    // "lone item" holds "one" as well; the probe works because the list's first item comes earlier
    // in the text.
    QTextList *list = doc->find(QStringLiteral("one")).block().textList();
    QVERIFY(list);
    // Both items must belong to the same list object: a list for each item would look much the
    // same but number its items anew.
    QCOMPARE(doc->find(QStringLiteral("two")).block().textList(), list);
    QCOMPARE(list->count(), 2);
    QVERIFY(!doc->find(QStringLiteral("after")).block().textList());
    // An item without a <UL> around it still becomes a list item.
    QVERIFY(doc->find(QStringLiteral("lone item")).block().textList());
}

void TestMiniHtml::indentInPixels_data()
{
    QTest::addColumn<int>("x");
    QTest::addRow("15") << 15;
    QTest::addRow("40") << 40;
}

void TestMiniHtml::indentInPixels()
{
    QFETCH(int, x);
    const auto doc = render(QStringLiteral("first<BR><IND x=\"%1\">Next").arg(x));
    // Wide enough to keep "Next" on the line of its indent, as a wrap there would spoil the
    // measurement.
    doc->setTextWidth(600);
    // Without a layout the block would have no lines to ask for below.
    doc->size(); // lays the document out

    const QTextCursor found = doc->find(QStringLiteral("Next"));
    QVERIFY(!found.isNull());
    const QTextBlock block = found.block();
    // A layout counts characters from the start of its block, while the cursor counts from the
    // start of the document.
    const int pos = found.selectionStart() - block.position();
    // The line is found by the position and not taken as the block's first, so it does not matter
    // whether <BR> starts a new block or only a new line within one.
    const QTextLine line = block.layout()->lineForTextPosition(pos);
    QVERIFY(line.isValid());
    // Measuring from the line's own start leaves the document's margin out, so what remains is the
    // indent. One pixel is allowed for fractions in the layout.
    const qreal lineStart = line.cursorToX(line.textStart());
    QVERIFY2(qAbs(line.cursorToX(pos) - lineStart - x) <= 1.0,
             qPrintable(QString::number(line.cursorToX(pos) - lineStart)));
}

void TestMiniHtml::plainText_data()
{
    QTest::addColumn<QString>("miniHtml");
    QTest::addColumn<QString>("text");
    QTest::newRow("styles") << QStringLiteral("<B>bold</B> and <FONT color=\"clNavy\" size=\"12\">blue</FONT>")
                            << QStringLiteral("bold and blue");
    // In plain text each break or rule is a CR LF pair. <br/> counts as a break, a closing </BR>
    // as nothing.
    QTest::newRow("breaks") << QStringLiteral("one<BR>two<br/>three<HR>four</BR>")
                            << QStringLiteral("one\r\ntwo\r\nthree\r\nfour");
    // Unlike a source line end, &nbsp; does not become an ordinary blank.
    QTest::newRow("named entities") << QStringLiteral("&amp;&lt;b&gt; &quot;q&quot;&nbsp;x")
                                    << QStringLiteral("&<b> \"q\"") + QChar(0x00A0) + QStringLiteral("x");
    // 955 and hexadecimal 3BB are the same letter, and the X may be a capital. U+1F600 does not
    // fit in one 16-bit QChar and needs a surrogate pair; the bytes are its UTF-8 form.
    QTest::newRow("numeric entities") << QStringLiteral("&#955;&#x3BB;&#X1F600;")
                                      << QStringLiteral("λλ") + QString::fromUtf8("\xF0\x9F\x98\x80");
    // D800 is half of a surrogate pair and no character by itself, so the reference stays as
    // written.
    QTest::newRow("not entities") << QStringLiteral("AT&T &#xD800; &bogus; &")
                                  << QStringLiteral("AT&T &#xD800; &bogus; &");
    // The three tags leave nothing behind, but the blanks between them do stay: one before "see"
    // and one after.
    QTest::newRow("data tags and links") << QStringLiteral("<#Node> <A href=\"x\">see</A> <IND x=\"8\">")
                                         << QStringLiteral(" see ");
    QTest::newRow("a '<' that opens no tag") << QStringLiteral("a < b <B>c</B> 1<2") << QStringLiteral("a < b c 1<2");
    QTest::newRow("source line ends") << QStringLiteral("one\r\ntwo\nthree") << QStringLiteral("one two three");
}

void TestMiniHtml::plainText()
{
    QFETCH(QString, miniHtml);
    QFETCH(QString, text);
    QCOMPARE(miniHtmlToPlainText(miniHtml), text);
}

void TestMiniHtml::labelTemplate()
{
    QHash<QString, QString> record = cardRecord();
    MiniHtmlLabel label;
    label.setTemplate(QStringLiteral("<P align=\"center\"><B><#CardCaption></B></P><#LineContainingNodeLeft>"
                                     "<#LineContainingNode><#LineContainingNodeRight>"));
    QVERIFY(label.wordWrap());

    // Reads the label's text the way Qt would show it. It is called anew for each check, because
    // the label's text changes in between.
    auto shown = [&label] {
        QTextDocument doc;
        doc.setHtml(label.text());
        return doc.toPlainText();
    };
    // Trimmed because the empty paragraph can still leave a line end or blanks.
    QCOMPARE(shown().trimmed(), QString()); // no source yet: the data tags show nothing

    label.setFieldSource([&record](const QString &name) { return lookUp(record, name); });
    // Setting the source is enough to fill the template; refresh is not needed for the first
    // showing.
    QCOMPARE(shown(), QStringLiteral("Text K5M 1042\nWe had waited for hours (or so)."));

    // The source holds a reference to this record, so it would give the new value at once, but the
    // label asks it again only on refresh.
    record[QStringLiteral("LineContainingNode")] = QStringLiteral("stayed");
    QVERIFY(shown().contains(QStringLiteral("waited"))); // until refreshed
    label.refresh();
    QVERIFY(shown().contains(QStringLiteral("We had stayed for hours")));

    label.setHtml(QStringLiteral("<B><#CardCaption></B> as text"));
    // setHtml ends the template: the field source is still set but no longer asked, so the data
    // tag shows nothing and only the text after it is left, with its leading blank.
    QCOMPARE(shown(), QStringLiteral(" as text"));
    QVERIFY(!label.isTemplate());
}

void TestMiniHtml::labelAnchorClick()
{
    MiniHtmlLabel label;
    label.setHtml(QStringLiteral("<A href=\"About\">About this software</A>"));
    label.resize(300, 40);
    label.show();
    // The click below goes by position, so the label must be on screen at its final size first.
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const auto doc = render(label.html());
    // Checks the link in the converted text by itself, so that a lost href is told apart from a
    // click that does not arrive.
    QCOMPARE(formatOf(*doc, QStringLiteral("About")).anchorHref(), QStringLiteral("About"));

    QSignalSpy spy(&label, &MiniHtmlLabel::anchorClicked);
    // A little way in from the left edge at half height, to land on the link's text and not on the
    // empty space around it.
    const QPoint onText(label.contentsRect().left() + 10, label.height() / 2);
    QTest::mouseClick(&label, Qt::LeftButton, {}, onText);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("About"));
}

void TestMiniHtml::labelAutoSizeHeight()
{
    MiniHtmlLabel label;
    label.setAutoSizeHeight(true);
    // The height of 10 is only a start value; setHtml has to replace it with the height the text
    // needs.
    label.resize(200, 10);
    label.setHtml(QStringLiteral("short"));
    const int oneLine = label.height();
    QCOMPARE(oneLine, label.heightForWidth(200));

    label.setHtml(QString(QStringLiteral("many words ")).repeated(30));
    // 30 times 11 characters cannot fit in three lines at a width of 200.
    QVERIFY(label.height() > 3 * oneLine);
    QCOMPARE(label.height(), label.heightForWidth(200));

    // Passes the old height along with the new width, so the label has to work the height out
    // again on a resize alone, without a new text.
    label.resize(400, label.height());
    QCOMPARE(label.height(), label.heightForWidth(400));
    label.setHtml(QStringLiteral("short"));
    // The height has to shrink again as well as grow. "short" fits one line at 400 as it did at
    // 200, so both heights are equal.
    QCOMPARE(label.height(), oneLine);
}

QTEST_MAIN(TestMiniHtml)
#include "tst_minihtml.moc"
