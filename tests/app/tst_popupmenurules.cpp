// The shared right-click menu's rules without a window: the items and buttons of each kind of
// press, the memo's texts, the default file names, and the texts paste and send make.

#include "popupmenurules.h"
#include "suggestiontext.h"
#include "ui/minihtmltext.h"

#include <QTest>

using namespace kv::shell;

namespace {

// The sentence mark in the full contexts, a zero-width space. QString's trimmed() does not count
// it as a blank, so text cut at a mark needs its own handling when it is sent to a box.
const QChar Z(0x200B);
// Frames the node in a card caption. Written as a code because it looks just like an ordinary
// blank.
const QChar NBSP(0x00A0);

// Reads the literals as UTF-8, so expected texts may hold letters beyond ASCII.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

// The items shown, as their numbers.
QList<int> shown(const PopupMenuState &m)
{
    // Numbers come out in rising order, so the expected lists in the data have to be written that
    // way too.
    QList<int> out;
    for (int i = 0; i < popupitemcount; ++i)
        if (m.items[i])
            out << i;
    return out;
}

// The enabled buttons, each as its number and image ("1:9").
QStringList enabledbuttons(const PopupMenuState &m)
{
    // Number and image are joined in one string, so that a failed comparison shows a wrong image
    // as plainly as a missing button.
    QStringList out;
    for (int b = 0; b < popupbuttoncount; ++b)
        if (m.buttons[b].enabled)
            out << QStringLiteral("%1:%2").arg(b).arg(m.buttons[b].image);
    return out;
}

PopupSwitches sw(const char *bits)
{
    // "tpsa.cr": text, picture, sheet, all, send, columns, probe; '-' for off.
    const QLatin1StringView b(bits);
    // The places count, not the letters: whatever is not '-' turns a switch on. "-ps-s-r" gives
    // off, on, on, off, on, off, on. The order has to match the members of PopupSwitches, and the
    // string needs at least seven characters, since b[6] is read.
    return {b[0] != u'-', b[1] != u'-', b[2] != u'-', b[3] != u'-', b[4] != u'-', b[5] != u'-', b[6] != u'-'};
}

// The defaults describe the common case: neither the history page nor the LL calculator, and a
// line whose info can be shown. A row names just what differs.
PopupContext at(MainPage page, bool history = false, bool llcalc = false, bool lineinfo = true)
{
    return {page, history, llcalc, lineinfo};
}

} // namespace

// The data columns hold these types in QVariant, so they are declared as metatypes, at global
// scope as the macro requires.
Q_DECLARE_METATYPE(PopupPress)
Q_DECLARE_METATYPE(PopupSwitches)
Q_DECLARE_METATYPE(PopupContext)
Q_DECLARE_METATYPE(NamedControl)

class TestPopupMenuRules : public QObject {
    Q_OBJECT

private slots:
    void switchesByKind_data();
    void switchesByKind();
    void itemsAndButtons_data();
    void itemsAndButtons();
    void searchBoxMenu_data();
    void searchBoxMenu();
    void kwicCells_data();
    void kwicCells();
    void suggestionLists_data();
    void suggestionLists();
    void cardAsPlainText();
    void miniHtmlToPlainText_data();
    void miniHtmlToPlainText();
    void defaultNames_data();
    void defaultNames();
    void safeFileName_data();
    void safeFileName();
    void pasteLines_data();
    void pasteLines();
    void sendToBox_data();
    void sendToBox();
};

void TestPopupMenuRules::switchesByKind_data()
{
    QTest::addColumn<PopupPress>("press");
    QTest::addColumn<PopupSwitches>("switches");
    // What the press does to the memo's Tag: 0 lets the text be expanded, 1 says there is no
    // longer text, and -1 leaves the Tag as it was. itemsAndButtons() shows the effect, where item
    // 1 needs a 0.
    QTest::addColumn<int>("memotag");
    using K = PopupKind;
    // This row and the next differ in the last member alone: the short list can be expanded, the
    // long one can't. suggestionLists() draws the line at ten items.
    QTest::addRow("short suggestion list")
        << PopupPress{K::SuggestionList, false, 0, false, true} << sw("t---s--") << 0;
    QTest::addRow("long suggestion list") << PopupPress{K::SuggestionList} << sw("t---s--") << 1;
    QTest::addRow("cloud panel keeps the memo's Tag") << PopupPress{K::SmoothPanel} << sw("-p-----") << -1;
    QTest::addRow("chart") << PopupPress{K::Chart} << sw("-p-----") << -1;
    QTest::addRow("card") << PopupPress{K::Card} << sw("tp-as--") << 0;
    QTest::addRow("text details label") << PopupPress{K::HtmlLabel} << sw("tp--s--") << 1;
    QTest::addRow("line grid in card view") << PopupPress{K::LineGridCards} << sw("tps-s-r") << 0;
    // As the row above but without text, since a closed table has no caption to offer. The send
    // switch stays on; itemsAndButtons() shows that it enables nothing by itself.
    QTest::addRow("closed side B in card view") << PopupPress{K::LineGridCardsClosedB} << sw("-ps-s-r") << 0;
    // The column decides between this row and the next: the citation has nothing longer to show,
    // the node has.
    QTest::addRow("KWIC column 0") << PopupPress{K::DBGrid, true, 0} << sw("tps-s-r") << 1;
    QTest::addRow("KWIC column 2") << PopupPress{K::DBGrid, true, 2} << sw("tps-s-r") << 0;
    QTest::addRow("history grid") << PopupPress{K::DBGrid, false, 2} << sw("tps-s--") << 1;
    QTest::addRow("string grid header") << PopupPress{K::StringGridHeader} << sw("-ps----") << 1;
    QTest::addRow("LL calculator") << PopupPress{K::LLCalcGrid} << sw("tps----") << 1;
    // With Tag 99 the sheet switch is off. The columns switch follows from the result-table flag,
    // here as in the row "result table".
    QTest::addRow("Tag 99 result table") << PopupPress{K::StringGridTag99, false, 0, true} << sw("tp--sc-") << 1;
    QTest::addRow("Tag 99 elsewhere") << PopupPress{K::StringGridTag99} << sw("tp--s--") << 1;
    QTest::addRow("result table") << PopupPress{K::StringGrid, false, 0, true} << sw("tps-sc-") << 1;
    QTest::addRow("collocations grid") << PopupPress{K::StringGrid} << sw("tps-s--") << 1;
}

void TestPopupMenuRules::switchesByKind()
{
    QFETCH(PopupPress, press);
    QFETCH(PopupSwitches, switches);
    QFETCH(int, memotag);
    const PopupSwitchSet set = popupswitches(press);
    // The seven switches are compared at once, so a failure does not say which one is wrong; the
    // row's name and its string are the place to look.
    QVERIFY(set.switches == switches);
    QCOMPARE(set.memotag, memotag);
}

void TestPopupMenuRules::itemsAndButtons_data()
{
    QTest::addColumn<PopupSwitches>("switches");
    QTest::addColumn<int>("memotag");
    QTest::addColumn<PopupContext>("context");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QStringList>("buttons");
    const QStringList sendall = L({"1:9", "2:10", "3:11", "4:12", "5:13"});
    // How the list comes about: text gives 0 and 2, Tag 0 adds 1, and picture gives 4 to 8, with 3
    // between the two groups. Sheet gives 12, probe 13 and 14, the history entry 15 and 16, and
    // the Lines page 17.
    QTest::addRow("KWIC cell on the Lines tab")
        << sw("tps-s-r") << 0 << at(MainPage::Lines) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17}
        << sendall;
    QTest::addRow("KWIC column 0: no expand") << sw("tps-s-r") << 1 << at(MainPage::Lines)
                                              << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17} << sendall;
    // The "all" switch brings 10 and 11, set off by 9. Sheet and probe are off, so 12, 13 and 14
    // are missing.
    QTest::addRow("card") << sw("tp-as--") << 0 << at(MainPage::Lines)
                          << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17} << sendall;
    // The same switches as in the first row; the last context flag alone takes item 17 away.
    QTest::addRow("KWIC cell without a card to fetch: no Show info")
        << sw("tps-s-r") << 0 << at(MainPage::Lines, false, false, false)
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16} << sendall;
    QTest::addRow("chart: pictures only, no copy")
        << sw("-p-----") << 1 << at(MainPage::Other) << QList<int>{4, 5, 6, 7, 8, 15, 16} << QStringList{};
    QTest::addRow("header row on Frequencies")
        << sw("-ps----") << 1 << at(MainPage::Other) << QList<int>{4, 5, 6, 7, 8, 12, 15, 16} << QStringList{};
    // Text without send leaves button 1 alone enabled. Items 15 and 16 are missing because of the
    // calculator flag in the context.
    QTest::addRow("LL calculator: text but no send") << sw("tps----") << 1 << at(MainPage::Search, false, true)
                                                     << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 12} << L({"1:9"});
    // On the history page itself the entry that leads there, 15, has no use. 16 stays all the
    // same, now in front of item 18, which the columns switch brings.
    QTest::addRow("result table on the history page") << sw("tps-sc-") << 1 << at(MainPage::Search, true)
                                                      << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 12, 16, 18} << sendall;
    QTest::addRow("Options tab hides View Search History")
        << sw("t---s--") << 1 << at(MainPage::Options) << QList<int>{0, 2} << sendall;
    QTest::addRow("Corpus Info. too") << sw("-p-----") << 1 << at(MainPage::CorpusInfo) << QList<int>{4, 5, 6, 7, 8}
                                      << QStringList{};
    QTest::addRow("Text Info. too") << sw("tp--s--") << 1 << at(MainPage::TextInfo)
                                    << QList<int>{0, 2, 3, 4, 5, 6, 7, 8} << sendall;
    // Text is off, so the Tag of 0 doesn't bring item 1 and the send switch doesn't enable a
    // button: both need text as well.
    QTest::addRow("send without text enables nothing")
        << sw("-ps-s-r") << 0 << at(MainPage::Lines) << QList<int>{4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17}
        << QStringList{};
    // Splitter 9 sets items 10 and 11 off from the text and picture items; with neither group
    // there it would divide nothing and stays hidden.
    QTest::addRow("all without text or picture: no splitter")
        << sw("---a---") << 1 << at(MainPage::Other) << QList<int>{10, 11, 15, 16} << QStringList{};
}

void TestPopupMenuRules::itemsAndButtons()
{
    QFETCH(PopupSwitches, switches);
    QFETCH(int, memotag);
    QFETCH(PopupContext, context);
    QFETCH(QList<int>, items);
    QFETCH(QStringList, buttons);
    const PopupMenuState m = setuppopupmenuitems(switches, memotag, context);
    QCOMPARE(shown(m), items);
    QCOMPARE(enabledbuttons(m), buttons);
    // A disabled button has to be bare, with image -1 and no caption, so nothing from an earlier
    // press shows through. A search box's menu makes one exception, tested in searchBoxMenu().
    for (const PopupButtonState &b : m.buttons)
        if (!b.enabled)
            QVERIFY(b.image == -1 && b.caption.isEmpty());
}

void TestPopupMenuRules::searchBoxMenu_data()
{
    QTest::addColumn<bool>("diybox");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("separatorsbefore");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QStringList>("buttons");
    const QStringList common = L({"1:9", "2:10", "3:11", "4:12", "5:13", "6:21"});
    QTest::addRow("multiple-search box") << false << false << true << QList<int>{0, 2, 14, 16} << common;
    // Differs from the row above in the earlier state of the separators alone, and the result
    // differs by just those two items.
    QTest::addRow("separators keep their state") << false << false << false << QList<int>{0, 2} << common;
    QTest::addRow("DIY box online: Families") << true << false << false << QList<int>{0, 2} << L({"0:27"}) + common;
    QTest::addRow("DIY box offline") << true << true << false << QList<int>{0, 2} << QStringList{} + common;
}

void TestPopupMenuRules::searchBoxMenu()
{
    QFETCH(bool, diybox);
    QFETCH(bool, offline);
    QFETCH(bool, separatorsbefore);
    QFETCH(QList<int>, items);
    QFETCH(QStringList, buttons);
    // The last showing had every item: only the separators may carry over.
    PopupMenuState last = setuppopupmenuitems(sw("tpsascr"), 0, at(MainPage::Lines));
    // Sets the state that may carry over before the call. The other items are on in this earlier
    // menu, so one that the function forgot to hide would turn up in the list.
    last.items[14] = last.items[16] = separatorsbefore;
    const PopupMenuState m = searchboxpopupmenu(last, diybox, offline);
    QCOMPARE(shown(m), items);
    QCOMPARE(enabledbuttons(m), buttons);
    // Offline the Families button shows what it would do, disabled.
    QCOMPARE(m.buttons[pbFamilies].caption, diybox ? QStringLiteral("Families") : QString());
    // Depends on the kind of box and not on the connection; offline shows only in the list of
    // enabled buttons.
    QCOMPARE(m.buttons[pbFamilies].image, diybox ? 27 : -1);
}

void TestPopupMenuRules::kwicCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("sentenceonly");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("longer");
    QTest::addRow("citation") << 0 << false << "Harbour Lights, 1991"
                              << "";
    // The longer text is the full field as it stands, with the mark inside and the blank at its
    // end.
    QTest::addRow("left context") << 1 << false << "On the day, the jury"
                                  << QStringLiteral("It rained.") + Z + QStringLiteral("On the day, the jury ");
    // What stands before the mark goes, while the mark itself stays in front.
    QTest::addRow("left, sentence only: from the mark")
        << 1 << true << "On the day, the jury" << Z + QStringLiteral("On the day, the jury ");
    // Joined from the KWIC texts and not from the full ones: the full right context in this test
    // lacks "Friday", so a join made from it would be noticed.
    QTest::addRow("node: one blank each side") << 2 << false << "said"
                                               << "On the day, the jury said Friday it was over.";
    QTest::addRow("node, sentence only too") << 2 << true << "said"
                                             << "On the day, the jury said Friday it was over.";
    QTest::addRow("right context") << 3 << false << "Friday it was over."
                                   << QStringLiteral(" it was over.") + Z + QStringLiteral("They left.");
    // The full field " it was over.|They left.", with | for the mark, is cut at the mark, and the
    // result ends in two marks.
    QTest::addRow("right, sentence only: up to the mark and one more")
        << 3 << true << "Friday it was over." << QStringLiteral(" it was over.") + Z + Z;
    // A column beyond the right context gives neither text, though the line has content.
    QTest::addRow("exact matches column") << 4 << false << ""
                                          << "";
}

void TestPopupMenuRules::kwicCells()
{
    QFETCH(int, column);
    QFETCH(bool, sentenceonly);
    QFETCH(QString, memo);
    QFETCH(QString, longer);
    LineTexts line;
    // The texts differ from field to field, so a mix-up between KWIC and full text or between the
    // sides changes the result.
    line.citation = QStringLiteral("Harbour Lights, 1991");
    line.leftkwic = QStringLiteral("On the day, the jury");
    line.leftfull = QStringLiteral("It rained.") + Z + QStringLiteral("On the day, the jury ");
    line.node = QStringLiteral("said");
    line.rightkwic = QStringLiteral("Friday it was over.");
    line.rightfull = QStringLiteral(" it was over.") + Z + QStringLiteral("They left.");
    const MemoTexts t = kwiccelltexts(column, line, sentenceonly);
    QCOMPARE(t.memo, memo);
    QCOMPARE(t.longer, longer);

    // Without a mark, "Sentence only" changes nothing.
    line.leftfull.remove(Z);
    // With the marks gone there is nowhere to cut, so the whole field has to come back even with
    // sentence only switched on. Just the two context columns are checked, since they alone use
    // the full fields.
    line.rightfull.remove(Z);
    if (column == 1 || column == 3)
        QCOMPARE(kwiccelltexts(column, line, true).longer, column == 1 ? line.leftfull : line.rightfull);
}

void TestPopupMenuRules::suggestionLists_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("longer");
    // Three shapes of caption: a count in brackets that is cut off, so "in spite of (23)" gives
    // "in spite of"; a bracket at the start, where cutting would leave nothing; and blanks around
    // the whole, which are trimmed.
    const QStringList three = L({"in spite of (23)", "(rare) usage", " despite (7) "});
    QTest::addRow("item under the mouse") << three << 2 << "despite"
                                          << "in spite of\r\n(rare) usage\r\ndespite\r\n";
    // An index of -1 falls back to the first item. The longer text lists the whole set either way,
    // with a line break after each item, the last included.
    QTest::addRow("no item under the mouse: the first") << three << -1 << "in spite of"
                                                        << "in spite of\r\n(rare) usage\r\ndespite\r\n";
    QTest::addRow("bracket first: kept whole") << three << 1 << "(rare) usage"
                                               << "in spite of\r\n(rare) usage\r\ndespite\r\n";
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("word%1 (%2)").arg(i).arg(i + 1);
    // Eleven items are one too many for the longer text, but the item under the mouse still gives
    // its word: index 10 is "word10 (11)", cut to "word10".
    QTest::addRow("eleven items: no longer text") << eleven << 10 << "word10"
                                                  << "";
    // Ten is the largest list that still gets a longer text.
    QTest::addRow("ten items") << eleven.mid(0, 10) << 0 << "word0"
                               << "word0\r\nword1\r\nword2\r\nword3\r\nword4\r\nword5\r\nword6\r\nword7\r\nword8\r\n"
                                  "word9\r\n";
    // Index 0 lies outside an empty list, so the fallback to the first item must not be tried
    // here; both texts stay empty.
    QTest::addRow("empty list") << QStringList{} << 0 << ""
                                << "";
}

void TestPopupMenuRules::suggestionLists()
{
    QFETCH(QStringList, captions);
    QFETCH(int, index);
    QFETCH(QString, memo);
    QFETCH(QString, longer);
    const MemoTexts t = suggestionlisttexts(captions, index);
    QCOMPARE(t.memo, memo);
    QCOMPARE(t.longer, longer);
}

void TestPopupMenuRules::cardAsPlainText()
{
    // A filled card as the line grid's template makes it.
    const QString card = QStringLiteral(
        "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B>&nbsp;said&nbsp;</B></FONT></P><P align=\"left\"><BR><B>"
        "News</B><BR>Harbour &amp; Bridge, 1991<HR><BR><FONT color=\"clNavy\"><B></B></FONT>The jury "
        "<FONT bgcolor=\"#80DFFF\">said</FONT> so.</P><BR>");
    const MemoTexts t = cardtexts(QString(NBSP) + QStringLiteral("said") + NBSP, card);
    QCOMPARE(t.memo, QString(NBSP) + QStringLiteral("said") + NBSP);
    // How the breaks arise: the P tags give none, a BR or HR gives one each. So the BR before
    // "News" starts a line, and HR with BR leaves an empty line before the sentence. The BR at the
    // very end is trimmed away, while the no-break space at the start stays.
    QCOMPARE(t.longer, QString(NBSP) + QStringLiteral("said") + NBSP +
                           QStringLiteral("\r\nNews\r\nHarbour & Bridge, 1991\r\n\r\nThe jury said so."));
}

void TestPopupMenuRules::miniHtmlToPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addRow("tags removed") << "<B>bold</B> and <FONT face=\"Tahoma\" size=\"12\">font</FONT>"
                                  << "bold and font";
    // Tag names are taken without regard to case, and a rule counts as one line break like BR.
    QTest::addRow("breaks and rules") << "one<BR>two<br>three<HR>four"
                                      << "one\r\ntwo\r\nthree\r\nfour";
    QTest::addRow("named entities") << "&amp; &lt;b&gt; &quot;q&quot; a&nbsp;b"
                                    << QStringLiteral("& <b> \"q\" a\u00A0b");
    // The same letter in decimal and in hexadecimal: E9 is 14 * 16 + 9 = 233.
    QTest::addRow("numeric entities") << "&#233;t&#xE9; &#8203;" << QStringLiteral("\u00E9t\u00E9 \u200B");
    // What an entity decodes to must not be read again as markup. If decoding came before the
    // removal of tags, this text would turn into a line break.
    QTest::addRow("a decoded < is not a tag") << "&lt;BR&gt;"
                                              << "<BR>";
    // Text that merely looks like an entity is kept letter for letter, so a name such as AT&T
    // survives.
    QTest::addRow("unknown or broken entities stay") << "AT&T &bogus; &#xZZ;"
                                                     << "AT&T &bogus; &#xZZ;";
    // Without a closing > nothing after the < may be taken for a tag, or the rest of the text
    // would be lost.
    QTest::addRow("a lone < is text") << "a < b and c <d"
                                      << "a < b and c <d";
    QTest::addRow("data tags removed") << "<#heading> text"
                                       << " text";
    QTest::addRow("closing BR is no break") << "a</BR>b"
                                            << "ab";
    // A CR LF pair gives one blank, not two; a line break in the source is not a line break in the
    // text.
    QTest::addRow("source line breaks read as blanks") << "a\r\nb\nc"
                                                       << "a b c";
}

void TestPopupMenuRules::miniHtmlToPlainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(kv::ui::miniHtmlToPlainText(html), text);
}

void TestPopupMenuRules::defaultNames_data()
{
    QTest::addColumn<NamedControl>("control");
    QTest::addColumn<bool>("hidedual");
    QTest::addColumn<QString>("statistic");
    QTest::addColumn<QString>("name");
    using C = NamedControl;
    // The usual pattern: the search, its corpus in brackets, then what the control shows. Side B's
    // controls use the right-hand names in the same way.
    QTest::addRow("KWIC A") << C::LinesA << true << ""
                            << "jury (Kovaren Mini) KWIC";
    QTest::addRow("KWIC B") << C::LinesB << false << ""
                            << "verdict (Other Mini) KWIC";
    QTest::addRow("cards B") << C::CardB << false << ""
                             << "verdict (Other Mini) Cards";
    QTest::addRow("graph, one side") << C::GraphsChart << true << ""
                                     << "jury (Kovaren Mini) Modality priming chart";
    // Controls that show both sides join the two with AND; in one-sided mode, as in the row
    // before, the second part falls away.
    QTest::addRow("graph, two sides") << C::GraphsChart << false << ""
                                      << "jury (Kovaren Mini) AND verdict (Other Mini) Modality priming chart";
    // The two blanks before "Frequency" are part of the expected name; tidying them to one breaks
    // the comparison.
    QTest::addRow("frequency chart: two blanks") << C::FrequencyChartA << false << ""
                                                 << "jury (Kovaren Mini)  Frequency Chart";
    QTest::addRow("priming summary, two sides") << C::PrimingGrid << false << ""
                                                << "jury (Kovaren Mini) AND verdict (Other Mini) Priming Summary";
    // The statistic's name goes into the file name, shortened to LL here. "Delta P" is taken as it
    // is, and "Clusters" replaces the word Collocations altogether.
    QTest::addRow("LL collocations") << C::CollocationsA << false << "Log-Likelihood"
                                     << "jury (Kovaren Mini) LL Collocations";
    QTest::addRow("Delta P collocations B") << C::CollocationsB << false << "Delta P"
                                            << "verdict (Other Mini) Delta P Collocations";
    QTest::addRow("clusters") << C::CollocationsA << false << "Clusters"
                              << "jury (Kovaren Mini) Clusters";
    QTest::addRow("MI3 uses the MI display") << C::CollocationsB << false << "T-Score"
                                             << "verdict+ (Other Mini) MI Collocations";
    QTest::addRow("history") << C::History << false << ""
                             << "Search History List";
    // Built from the card's text id and database instead of a search and its corpus.
    QTest::addRow("metadata") << C::Metadata << false << ""
                              << "T42 (db:mini) Metadata";
    QTest::addRow("text details") << C::TextDetails << false << ""
                                  << "T42 (db:mini) Text Details";
    // The name stays empty although a corpus name is filled in below, so that name alone is not
    // enough.
    QTest::addRow("DIY word list closed") << C::DIYWordList << false << ""
                                          << "";
    QTest::addRow("panel caption") << C::SmoothPanel << false << ""
                                   << "Top Category";
    QTest::addRow("result table") << C::ResultTable << false << ""
                                  << "Table 3: clusters";
    QTest::addRow("associates") << C::AssociatesA << false << ""
                                << "jury (Kovaren Mini) Associates";
    QTest::addRow("labels") << C::LabelsB << false << ""
                            << "verdict (Other Mini) Key Labels";
    QTest::addRow("frequency grid") << C::FrequencyA << false << ""
                                    << "jury (Kovaren Mini) Frequency";
    QTest::addRow("anything else") << C::Other << false << ""
                                   << "";
}

void TestPopupMenuRules::defaultNames()
{
    QFETCH(NamedControl, control);
    QFETCH(bool, hidedual);
    QFETCH(QString, statistic);
    QFETCH(QString, name);
    PopupNames n;
    // The two sides and the other sources have different values, so a name taken from the wrong
    // member shows up in the result.
    n.leftsearch = QStringLiteral("jury");
    n.leftcorpus = QStringLiteral("Kovaren Mini");
    n.rightsearch = QStringLiteral("verdict");
    n.rightcorpus = QStringLiteral("Other Mini");
    n.leftmicol = QStringLiteral("jury+");
    n.rightmicol = QStringLiteral("verdict+");
    n.hidedualmode = hidedual;
    n.featurecaption = QStringLiteral("Modality");
    n.panelcaption = QStringLiteral("Top Category");
    n.cardtextid = QStringLiteral("T42");
    n.carddb = QStringLiteral("db:mini");
    n.diycorpusname = QStringLiteral("user text");
    n.collocationstatistic = statistic;
    n.pagehint = QStringLiteral("Table 3: clusters");
    QCOMPARE(popupdefaultname(control, n), name);
}

void TestPopupMenuRules::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // Ten forbidden characters between eleven letters, each turned into one blank. The dot is
    // among them, so a file extension has to be added after this step.
    QTest::addRow("every forbidden character") << R"(a<b>c:d"e/f\g|h?i*j.k)"
                                               << "a b c d e f g h i j k";
    // The NUL is put in as a QChar, because a plain C string would end at it and the test would
    // see just "a".
    QTest::addRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "a b";
    // The dot after L becomes a blank beside the one already there, so two blanks follow; they are
    // not drawn together.
    QTest::addRow("a query with dividers") << "in spite of (L. 1.2) KWIC"
                                           << "in spite of (L  1 2) KWIC";
    QTest::addRow("letters beyond ASCII kept")
        << QStringLiteral("caf\u00E9 \u00A0x") << QStringLiteral("caf\u00E9 \u00A0x");
}

void TestPopupMenuRules::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safefilename(name), safe);
    // One character in, one character out: the length must not change, which also shows that
    // nothing is dropped or merged.
    QCOMPARE(safefilename(name).size(), name.size());
}

void TestPopupMenuRules::pasteLines_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("oneline");
    QTest::addRow("LF") << "alpha\nbeta\ngamma" << true << L({"alpha", "beta", "gamma"}) << "alpha beta gamma";
    // A line break at the end closes the last line and does not open an empty one.
    QTest::addRow("CR LF with one at the end") << "alpha\r\nbeta\r\n" << true << L({"alpha", "beta"}) << "alpha beta";
    QTest::addRow("CR alone") << "alpha\rbeta" << true << L({"alpha", "beta"}) << "alpha beta";
    // The empty line keeps its place, so the lines after it still go to their own boxes. Joined
    // into one line it leaves two blanks between a and b.
    QTest::addRow("an empty line in between counts") << "a\n\nb" << true << L({"a", "", "b"}) << "a  b";
    // The single lines keep their blanks, while the joined form loses those at its ends: "  a" and
    // "b  " make "  a b  ", trimmed to "a b".
    QTest::addRow("blanks at the ends go") << "  a\r\nb  " << true << L({"  a", "b  "}) << "a b";
    QTest::addRow("one line") << "in spite of" << false << L({"in spite of"}) << "in spite of";
}

void TestPopupMenuRules::pasteLines()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, multiline);
    QFETCH(QStringList, lines);
    QFETCH(QString, oneline);
    QCOMPARE(ismultiline(clipboard), multiline);
    QCOMPARE(pastelines(clipboard), lines);
    QCOMPARE(pasteasoneline(clipboard), oneline);
}

void TestPopupMenuRules::sendToBox_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("text");
    QTest::addRow("blanks") << "  the jury "
                            << "the jury";
    QTest::addRow("card caption with no-break spaces") << QString(NBSP + QStringLiteral("said") + NBSP) << "said";
    // Marks at the ends have to go like blanks do; plain trimming would leave them in the box,
    // where they can't be seen but would be part of the search.
    QTest::addRow("sentence marks") << QString(Z + QStringLiteral("They left.") + Z + Z) << "They left.";
    // Only the ends are cleaned: a no-break space between two words stays what it is.
    QTest::addRow("inner ones stay") << QString(QStringLiteral("in") + NBSP + QStringLiteral("spite"))
                                     << QString(QStringLiteral("in") + NBSP + QStringLiteral("spite"));
}

void TestPopupMenuRules::sendToBox()
{
    QFETCH(QString, selection);
    QFETCH(QString, text);
    QCOMPARE(sendtoboxtext(selection), text);
}

// No application object is made for these tests, so the rules tried here have to work without
// widgets, a clipboard or an event loop.
QTEST_APPLESS_MAIN(TestPopupMenuRules)
#include "tst_popupmenurules.moc"
