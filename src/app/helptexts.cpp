/*
 * Holds the help wording as compiled-in literals and hands it out as Qt strings. The four list
 * functions pass a braced table of caption and notes pairs to items(), which converts it into a
 * new QList at every call, so a caller may change its copy freely. pagehinttitle() takes another
 * path: it searches a static table by page object name and converts just the entry that matches.
 * No state changes between calls, so the functions can be called in any order.
 */
#include "helptexts.h"

namespace kv::shell {

namespace {

// One table entry. In the help lists the caption names the item; in pagehinttitle() it is the
// page's object name, used as the search key. Both fields are bare pointers that nothing here
// frees, so fill them from string literals.
struct Text {
    const char *caption;
    const char *notes;
};

// Taking an initializer_list lets a caller write its table in braces without a size. The entries
// behind it last until the call ends, which is long enough because the strings are copied out
// here.
QList<HelpItem> items(std::initializer_list<Text> texts)
{
    QList<HelpItem> out;
    // Table order is kept: the fourth entry of searchtabhelp(), ResearchToolsExplanation, ends up
    // at index 3. The bytes are decoded as UTF-8, so accented text in a literal works if the
    // source is saved in that encoding.
    for (const Text &t : texts)
        out.append({QString::fromUtf8(t.caption), QString::fromUtf8(t.notes)});
    return out;
}

} // namespace

// The link's target is the bare word About, not a web address, so the code that handles the click
// has to recognise that word. The empty left-aligned paragraph stands between the right-aligned
// link and the help text that follows.
QString helpprefix()
{
    return QStringLiteral("<P align=\"right\"><A href=\"About\">About this software</A></P><P align=\"left\"></P>");
}

// Five items, at 0 to 4. A new entry in the middle moves those after it, which matters to a caller
// that picks items by position.
QList<HelpItem> searchtabhelp()
{
    // Captions are passed on exactly as written. The first two end in a blank and the other three
    // do not, so a lookup by caption must include that blank or trim it.
    return items({
        {"searchwordsexplanation ",
         "<B>Words and phrases</B><BR>Type a word or phrase in the box of side A and press <B>Search</B> (or Enter). "
         "Fill the box of side B as well and press <B>Compare</B> to see two searches side by side; \"x OR y\" and "
         "\"x VS y\" in one box do the same. The corpus box above chooses the corpus every search works on. A word "
         "the corpus does not know is underlined in red before anything is sent."},
        {"searchcomparecorpusexplanation ",
         "<B>Compare with another corpus</B><BR>One search in two corpora: the query runs in the main corpus on side "
         "A and in the compare corpus, chosen in this page's box, on side B. <B>Swap</B> makes the compare corpus the "
         "main one. Corpus Info. shows the details of both."},
        {"SearchSentenceBreakdownExplanation",
         "<B>Sentence breakdown</B><BR>A longer string is broken down into the word combinations the corpus holds, "
         "so that you can search the part of it that has evidence."},
        {"ResearchToolsExplanation",
         "<B>DIY and Research tools</B><BR>Build a DIY corpus from your own text files, a folder, pasted text or the "
         "cards of a search, and get its word list and concordance lines. The research tools work over a whole "
         "corpus; the LL Calculator compares frequencies from two corpora and works offline too. Results open as "
         "numbered \"Table N\" pages beside the search history."},
        {"SearchHistoryExplanation",
         "<B>Search History</B><BR>Every search you complete is listed here with its corpus, date and hits; showing "
         "it again needs no server. Pin the searches you want to keep, send one to the left or right side, and "
         "save the list as a \".KvoList\" file with <B>Save all...</B> or <B>Save all selected</B>. <B>Load...</B> "
         "replaces the list with a file's searches, <B>Add...</B> adds those not listed yet."},
    });
}

// The notes repeat the caption as a bold heading, so a renamed item has to be changed in both
// strings.
QList<HelpItem> resultpagehelp()
{
    // The compiler joins neighbouring literals with nothing between them, so a piece that breaks
    // off inside a sentence carries its own trailing blank. Without it, "search term in " and "the
    // centre" would run together.
    return items({
        {"Lines and Cards",
         "<B>Lines and Cards</B><BR>Each match of your search in its context: one per row with the search term in "
         "the centre, or one card at a time with a wider context and its source. Sort the lines with the ranking "
         "box, tick lines and filter them with the filter button, and load more lines at the end. Right-click to "
         "copy, save or export."},
        {"Frequencies",
         "<B>Frequencies</B><BR>How often the search term occurs in the corpus, for the whole corpus or by text "
         "category, as a chart or a table. <B>Show components</B> adds the frequencies of the words of a "
         "phrase."},
        {"Collocations",
         "<B>Collocations</B><BR>The words that occur near your search term more often than chance would predict, "
         "as a cloud or a table. Choose the measure (Log-Likelihood, Delta P, MI3, T-Score, Dice or clusters) in "
         "the options; <B>More</B> loads a longer list."},
        {"Labels",
         "<B>Labels</B><BR>The text, section and producer labels and the neighbourhood labels for which your word "
         "is key, with the share of hits each covers. The button of each kind zooms it to the whole page."},
        {"Associates",
         "<B>Associates</B><BR>Words and phrases that are key in the same texts as your search word, grouped by the "
         "text categories where the word is most at home, beside each group's share of the corpus. The button of "
         "each group zooms it to the whole page."},
    });
}

// The caption Collocations also occurs in resultpagehelp() with different notes, so a caption
// identifies an item only within its own list.
QList<HelpItem> optionshelp()
{
    return items({
        {"Search suggestions",
         "<B>Search suggestions</B><BR>Which kinds of suggestion the search boxes offer as you type, such as words "
         "of similar meaning."},
        {"Ranking methods", "<B>Ranking methods</B><BR>How the lines are ordered after a search."},
        {"Results",
         "<B>Results</B><BR>How many lines a search fetches, whether duplicate sentences are hidden, the page a "
         "search ends on, and how lines and cards are shown."},
        {"Tables and Clouds",
         "<B>Tables and Clouds</B><BR>Whether result pages start as clouds or tables, the bands and arrows of the "
         "tables, and the fonts of tables and clouds."},
        {"Collocations", "<B>Collocations</B><BR>The measure that ranks the collocations of a search."},
        {"Charts", "<B>Charts</B><BR>The colours, fonts and units of the frequency charts."},
        {"Special Access",
         "<B>Special Access</B><BR>Access codes that list further corpora; type them or load them from a file."},
        {"Load and Save",
         "<B>Load and Save</B><BR>Save every option to a \".KvoConf\" file and load it again, go back to the "
         "defaults, and clear the settings the program keeps for this user: the file associations and the home "
         "network choice."},
    });
}

// Use the caption, not the bold heading, to tell these items apart: the sentence and paragraph
// variants of Text Position share one heading and differ only in their captions.
QList<HelpItem> primingshelp()
{
    return items({
        {"Title", "<B>Title</B><BR>How often the word occurs in the titles of texts, against running text."},
        {"Heading", "<B>Heading</B><BR>How often the word occurs in headings within texts, and in the sentence that "
                    "follows a heading."},
        {"Text Position (sentence)", "<B>Text Position</B><BR>Whether the word favours the first or the last "
                                     "sentences of a text."},
        {"Text Position (paragraph)", "<B>Text Position</B><BR>Whether the word favours the first or the last "
                                      "paragraph of a text."},
        {"Paragraph Position", "<B>Paragraph Position</B><BR>Whether the word favours the first or the last "
                               "sentence of a paragraph."},
        {"Sentence Position", "<B>Sentence Position</B><BR>Whether the word comes at the start or at the end of "
                              "its sentence."},
        {"Theme/Rheme", "<B>Theme/Rheme</B><BR>Whether the word is in the theme of its sentence, the part before "
                        "the main verb, or in the rheme that brings new information."},
        {"Quotations", "<B>Quotations</B><BR>Whether the word occurs inside, before, after or between quotation "
                       "marks."},
        {"Complexity", "<B>Complexity</B><BR>Whether the word's sentences are simple, complex or projecting."},
        {"Modality", "<B>Modality</B><BR>Whether the word's sentences carry a modal verb of possibility, "
                     "willingness or obligation."},
        {"Voice", "<B>Voice</B><BR>Whether the word's sentences are active or passive, or built on <I>be</I> or "
                  "<I>have</I>."},
        {"Polarity", "<B>Polarity</B><BR>Whether the word's sentences are negative."},
        {"Part of Speech", "<B>Part of Speech</B><BR>The word classes the word takes in the corpus."},
        {"Definite/Indefinite", "<B>Definite/Indefinite</B><BR>Whether the word follows <I>the</I>, <I>a</I>, a "
                                "possessive or no determiner."},
        {"Prepositions", "<B>Prepositions</B><BR>How often the word follows a preposition."},
        {"Meanings", "<B>Meanings</B><BR>Whether the word's sentences read as positive or negative."},
        {"Repetition", "<B>Repetition</B><BR>Whether the word recurs within the same text, and links texts."},
    });
}

// The match is exact and case-sensitive: "TagsTab" finds the Labels text, "tagstab" finds nothing.
// A null or empty name matches no entry.
QString pagehinttitle(const QString &pageName)
{
    // The keys have to equal the object names given where the pages are built, such as
    // CorpusInfoTab and TextInfoTab in the calls to panel(). If a page is renamed there but not
    // here, its hint disappears without any error. Being static and const, the table is shared by
    // all calls.
    static const Text titles[] = {
        {"SearchTab", "<B>Search</B><BR>Search a corpus for a word or phrase, compare two searches or two "
                      "corpora, use the research tools and DIY corpora, and find your earlier searches in the "
                      "search history."},
        {"KWICTab", "<B>Lines/Cards</B><BR>Each match of your search in its context, as lines or cards."},
        {"FrequenciesTab", "<B>Frequencies</B><BR>How often the search term occurs, in the whole corpus and by "
                           "text category."},
        {"GraphsTab", "<B>Graphs</B><BR>The priming features of your search: where it occurs in titles, texts, "
                      "paragraphs and sentences, and in which kinds of sentence, against the whole corpus. Choose "
                      "a group and a page on the left."},
        {"CollocationsTab", "<B>Collocations</B><BR>The words that keep company with your search term."},
        {"TagsTab", "<B>Labels</B><BR>The labels of the texts, sections and producers for which your word is "
                    "key."},
        {"AssociatesTab", "<B>Associates</B><BR>Words and phrases key in the same texts as your search word."},
        {"CorpusInfoTab", "<B>Corpus Info.</B><BR>The chosen corpus and the compare corpus: their details and "
                          "their size by text category. <B>Open website...</B> opens the corpus's web site."},
        {"PleaseWaitTab", "<B>Wait...</B><BR>The server is working on your request; the results appear as soon "
                          "as they arrive. Meanwhile the page shows a tip."},
        {"OptionsTab", "<B>Options</B><BR>Settings that take effect at once, listed by topic on the left."},
        {"TextInfoTab", "<B>Text Info.</B><BR>The details of a text of the corpus."},
        {"ProgressTabAdvOfficePage", "<B>Progress</B><BR>A long piece of local work, such as building a DIY "
                                     "corpus, and its progress; <B>Stop Process</B> ends it."},
    };
    // A plain scan is enough for a dozen entries. The key is compared as Latin-1 while the notes
    // are decoded as UTF-8, so keep the keys to ASCII.
    for (const Text &t : titles)
        if (pageName == QLatin1String(t.caption))
            return QString::fromUtf8(t.notes);
    // A default QString is both null and empty, so callers can test it with isEmpty(). The name
    // HistoryTab, for one, ends here.
    return {};
}

} // namespace kv::shell
