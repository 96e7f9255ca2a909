// The DIY research tools in the main window: ten buttons that compare the DIY corpus, one of
// its texts or one of its categories with the online corpus or the DIY compare corpus, through
// the server or, for keywords and key keywords against the compare corpus, here.

#include "KovarenClient_TextKeyWords_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "diyresearchtools.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"
#include "waitscope.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using kv::dataset::currentFieldText;
using kv::dataset::DataSet;
using namespace kv::diy;

namespace {

// The scratch tables of one request: closed, with their index settings cleared, however the
// click ends.
class ScratchTables {
public:
    // Only stores the addresses of the hub's tables and opens nothing, so the hub must outlive
    // this object.
    explicit ScratchTables(TForm2 &hub)
        : m_tables{&hub.DIYCorpusWordsClientDataSet2, &hub.DIYCorpusWordInstancesClientDataSet2,
                   &hub.DIYCorpusSubTotalCountsClientDataSet2, &hub.DIYCorpusPairsClientDataSet2,
                   &hub.DIYCorpusTextsClientDataSet2}
    {}
    // Runs on each way out of the click, including the early returns after a refused size check.
    // Index settings are cleared even on a table that was never opened, so the next request does
    // not inherit them.
    ~ScratchTables()
    {
        for (DataSet *t : m_tables) {
            if (t->isOpen())
                t->close();
            t->setIndexFieldNames(QString());
            t->setIndexName(QString());
            t->clearIndexDefs();
        }
    }
    // A copy would close and reset the shared tables when it ended, while the first object's
    // request might still be reading them.
    ScratchTables(const ScratchTables &) = delete;
    ScratchTables &operator=(const ScratchTables &) = delete;

private:
    std::array<DataSet *, 5> m_tables;
};

// A closed table gives an empty packet instead of being asked for its data.
QByteArray packetof(DataSet &t)
{
    return t.isOpen() ? t.data() : QByteArray();
}

} // namespace

std::optional<DIYResearchButton> Form5DIYPart::diyresearchbutton(QObject *Sender) const
{
    using B = DIYResearchButton;
    const std::pair<QObject *, B> buttons[] = {
        {DIYWordListGetKeyWordsAdvGlowButton, B::Keywords},
        {DIYWordListGetKeyKeyWordsAdvGlowButton, B::KeyKeywords},
        {DIYKeyAssociatesAdvGlowButton, B::KeyAssociates},
        {DIYWordListGetWordListStatsAdvGlowButton, B::WordListStats},
        {DIYGetMIScoresAdvGlowButton, B::MIScores},
        {DIYWordListGetKeyWordsPerTextAdvGlowButton, B::KeywordsPerText},
        {DIYWordListGetKeyWordsPerCategoryAdvGlowButton, B::KeywordsPerCategory},
        {DIYWordListGetWordListStatsPerTextAdvGlowButton, B::WordListStatsPerText},
        {DIYWordListGetWordListStatsPerCategoryAdvGlowButton, B::WordListStatsPerCategory},
        {HighlightMWUinTextAdvglowbutton, B::HighlightMWUs},
    };
    // The null test comes first because a null Sender would otherwise match a button pointer that
    // is null too.
    for (const auto &[button, which] : buttons)
        if (button && button == Sender)
            return which;
    return std::nullopt;
}

// The braces fill the result by position: texts, sentences, words, word instances, pairs, pair
// instances, subtotals. Both branches must keep this order, or the list builders read the wrong
// table.
DIYCorpusTables Form5DIYPart::diytables(bool comparecorpus) const
{
    TForm2 &hub = *Form2;
    if (comparecorpus)
        return {&hub.DIYCompareCorpusTextsClientDataSet,         &hub.DIYCompareCorpusSentencesClientDataSet,
                &hub.DIYCompareCorpusWordsClientDataSet,         &hub.DIYCompareCorpusWordInstancesClientDataSet,
                &hub.DIYCompareCorpusPairsClientDataSet,         &hub.DIYCompareCorpusPairInstancesClientDataSet,
                &hub.DIYCompareCorpusSubTotalCountsClientDataSet};
    return {&hub.DIYCorpusTextsClientDataSet1,         &hub.DIYCorpusSentencesClientDataSet1,
            &hub.DIYCorpusWordsClientDataSet1,         &hub.DIYCorpusWordInstancesClientDataSet1,
            &hub.DIYCorpusPairsClientDataSet1,         &hub.DIYCorpusPairInstancesClientDataSet1,
            &hub.DIYCorpusSubTotalCountsClientDataSet1};
}

// Writes the compare corpus's words into the same scratch table that holds the study list. Whoever
// still needs the study list must pack it before this call.
void Form5DIYPart::builddiywordfreqtable()
{
    diyitemlist(Form2->DIYCorpusWordsClientDataSet2, diytables(true), {});
}

// Serves all ten buttons. It settles the button and the reference corpus, turns them into a
// numbered state, builds that state's lists in the scratch tables and checks their size. Then it
// either hands the packed lists to the server thread or calculates the result here and shows it.
void Form5DIYPart::DIYWordListGetKeyWordsAdvGlowButtonClick(QObject *Sender)
{
    // One request at a time on the connection.
    if (performinglookup || !Form2)
        return;
    const std::optional<DIYResearchButton> button = diyresearchbutton(Sender);
    if (!button)
        return;
    TForm2 &hub = *Form2;
    DataSet &lexicon = hub.DIYCorpusWordsClientDataSet1;
    // The tag is used below as the corpus's token total, so zero or less leaves nothing to
    // compare.
    if (!lexicon.isOpen() || lexicon.isEmpty() || DIYWordlistSummaryLabelTag <= 0)
        return;

    qint32 node = 0;
    QString word;
    // This button works on the current row of the displayed word list. A word with a frequency
    // below 2 is refused before any list is built.
    if (*button == DIYResearchButton::KeyAssociates) {
        DataSet &list = hub.DIYWordsCloneClientDataSet1;
        if (!list.isOpen() || list.isEmpty())
            return;
        if (list.fieldByName(QStringLiteral("lex_freq")).asInteger() < 2) {
            kv::ui::messageBox(kDIYAssociatesFreq, kv::ui::MsgType::Information, kv::ui::Ok, kDIYCannotPerform);
            return;
        }
        node = list.fieldByName(QStringLiteral("lex_id")).asInteger();
        word = list.fieldByName(QStringLiteral("lex_form")).asString();
    }

    // The reference corpus.
    DataSet &comparewords = hub.DIYCompareCorpusWordsClientDataSet;
    // Rows alone are not enough: the tag gives the reference token total for the calculation, so
    // it must be positive too.
    const bool compareloaded =
        comparewords.isOpen() && !comparewords.isEmpty() && DIYOpenCompareCorpusAdvGlowButton27Tag > 0;
    DataSet &corpora = hub.CorporaAvailableClientDataSet;
    const QString onlinename = currentFieldText(corpora, QStringLiteral("corpus_display_name"));
    bool onlinereference = ConnectionStatus != 255;
    if (onlinereference) {
        // Asked only when both references are at hand and the button allows a choice. With no
        // compare corpus loaded, an online click goes straight to the online corpus.
        if (compareloaded && diyasksreference(*button)) {
            const int answer = kv::ui::messageBox(diyreferencequestion(onlinename), kv::ui::MsgType::Information,
                                                  kv::ui::Yes | kv::ui::No | kv::ui::Cancel, {}, kv::ui::Cancel);
            // Cancel, or anything else that is not Yes or No, ends the click before the wait
            // begins.
            if (answer != kv::ui::Yes && answer != kv::ui::No)
                return;
            onlinereference = answer == kv::ui::Yes;
        }
    } else if (const std::optional<DIYMessage> m = diyofflinemessage(*button, compareloaded)) {
        kv::ui::messageBox(m->text, kv::ui::MsgType::Information, kv::ui::Ok, m->caption);
        return;
    }

    DataSet &texts = hub.DIYCorpusTextsClientDataSet1;
    const bool hastext = texts.isOpen() && !texts.isEmpty();
    DIYResearchNames names;
    names.corpus = DIYCorpusDisplayname;
    names.reference = onlinereference ? onlinename : DIYCompareCorpusDisplayname;
    names.text = hastext ? currentFieldText(texts, QStringLiteral("filename")) : QStringLiteral("DIY text");
    names.category = hastext ? currentFieldText(texts, QStringLiteral("textcategory")) : QStringLiteral("DIY category");
    names.word = word;
    DataSet &counts = hub.DIYCorpusSubTotalCountsClientDataSet1;
    const int textcount = counts.isOpen() ? counts.recordCount() : 0;
    const DIYResearchState state = diyresearchstate(*button, onlinereference, names, textcount);
    // Only the two buttons that work across texts explain the refusal; the others end silently.
    if (!state.valid()) {
        if (*button == DIYResearchButton::KeyKeywords || *button == DIYResearchButton::KeyAssociates)
            kv::ui::messageBox(kDIYTwoTextsNeeded, kv::ui::MsgType::Information, kv::ui::Ok, kDIYCannotPerform);
        return;
    }

    // Busy from here on, on the Progress page for the batch requests, else on the Wait page;
    // the wait ends with this click unless the request starts or the result is shown.
    WaitScope wait(form());
    if (state.state == 3 || state.state == 11) {
        wait.busy();
        wait.progresspage(state.state == 3 ? QStringLiteral("Getting Average MI & LL Scores for DIY Corpus texts")
                                           : QStringLiteral("Getting MWU Scores for Sentences in DIY Corpus Text"));
    } else {
        wait.researchwait();
    }
    // The thread's fields are filled in stages from here on, but it runs only if wait.start is
    // reached.
    TextKeyWordsThread &thread = wait.thread(thetextkeywordsthread);

    const bool server = state.server(onlinereference);
    const DIYCorpusTables corpus = diytables(false);
    const bool hidepunctuation = DIYWordListHidePunctuationCheckBox1->isChecked();
    const bool hidenumbers = DIYWordListHideDigitsCheckBox1->isChecked();
    // Handed to the long list builders and calculations so that they can let the window handle its
    // events.
    const DIYTick tick = [] { QCoreApplication::processEvents(); };
    const DIYLimits limits{serversetmaxallowedfiles, serversetmaxallowedpairsorinstances, serversetmaxallowedheadwords};
    // Declared after the wait, so it is destroyed first: the scratch tables are closed before the
    // wait scope ends.
    ScratchTables scratch(hub);
    DataSet &items = hub.DIYCorpusWordsClientDataSet2;
    // Starts as the whole corpus's total. For a single text or category the selection's own total
    // replaces it, since frequencies within the selection must be weighed against its size.
    qint64 studytokens = DIYWordlistSummaryLabelTag;
    DIYRequestSize size;
    DIYSelection selection;
    if (state.selection()) {
        const qint32 textid = hastext ? texts.fieldByName(QStringLiteral("idcorpustexts")).asInteger() : -1;
        selection = state.category() ? diyselectcategory(texts, counts, names.category) : diyselecttext(counts, textid);
        studytokens = selection.tokens;
    }

    switch (state.state) {
    case 0:
    case 6:
    case 7: {
        // Words occurring once in the corpus are left out. For states 6 and 7 the word must also
        // occur twice in the selection: one with 5 in the corpus but 1 in the chosen text is
        // dropped.
        DIYItemListRule rule;
        rule.minimumfrequency = 2;
        rule.hidepunctuation = hidepunctuation;
        rule.hidenumbers = hidenumbers;
        if (state.state != 0) {
            rule.selection = &selection;
            rule.minimumselected = 2;
        }
        size.items = diyitemlist(items, corpus, rule);
        break;
    }
    case 2:
    case 8:
        // An empty rule: the hide-punctuation and hide-digits ticks are not passed on for these
        // states.
        size.items = diyitemlist(items, corpus, {});
        break;
    case 4:
    case 5:
    case 9:
    case 10: {
        DIYItemListRule rule;
        rule.selection = &selection;
        // One occurrence in the selection is enough here, unlike the minimum of 2 in states 6 and
        // 7. The two hide ticks are not passed on either.
        rule.minimumselected = 1;
        size.items = diyitemlist(items, corpus, rule);
        break;
    }
    case 1: {
        // Fills three scratch tables in one call: words, their instances and the counts per text.
        // Each has its own size, so all three counts go to the check.
        const DIYKeyKeywordCounts n =
            diykeykeywordlists(items, hub.DIYCorpusWordInstancesClientDataSet2,
                               hub.DIYCorpusSubTotalCountsClientDataSet2, corpus, hidepunctuation, hidenumbers, tick);
        size.items = n.lexicon;
        size.instances = n.instances;
        size.texts = n.texts;
        break;
    }
    case 3: {
        // Works on pairs, so the word scratch table stays unused and the packet below comes from
        // the pair table.
        const DIYPairCounts n =
            diypairlists(hub.DIYCorpusPairsClientDataSet2, hub.DIYCorpusTextsClientDataSet2, corpus);
        size.pairs = n.pairs;
        size.instances = n.instances;
        size.texts = n.texts;
        break;
    }
    case 11:
        // Measured in tokens, not list items, because the words of one text are sent. Without a
        // current text the id is -1.
        size.tokens =
            diytextwords(items, corpus, hastext ? texts.fieldByName(QStringLiteral("idcorpustexts")).asInteger() : -1);
        break;
    default:
        break;
    }
    // Packed now because states 8 to 10 refill the same table just below.
    thread.theitemlist = state.state == 3 ? packetof(hub.DIYCorpusPairsClientDataSet2) : packetof(items);
    if (state.state >= 8 && state.state <= 10) {
        // Replaces the study list in items with the reference list. Done before the packing above,
        // it would send the reference list twice.
        builddiywordfreqtable();
        size.items2 = items.recordCount();
        thread.theitemlist2 = packetof(items);
    }

    // Checked before anything is sent or calculated. TooMuch ends the click with a message, and
    // Confirm leaves the choice to the user, with only Yes going on.
    const DIYSizeCheck check = diychecksize(state.state, server, size, limits);
    bool goon = check == DIYSizeCheck::Ok;
    if (check == DIYSizeCheck::TooMuch)
        kv::ui::messageBox(kDIYTooMuchData, kv::ui::MsgType::Information, kv::ui::Ok, kDIYCannotPerform);
    else if (check == DIYSizeCheck::Confirm)
        goon =
            kv::ui::messageBox(state.state == 3 ? kDIYPairConfirmation : kDIYMWUConfirmation,
                               kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No, {}, kv::ui::No) == kv::ui::Yes;
    if (!goon)
        return;

    if (server) {
        thread.diyrequesttype = state.requesttype;
        thread.thetooltype = quint8(state.tooltype);
        thread.thetooldisplay = state.caption;
        thread.thetooldisplay2 = state.caption2;
        thread.thedb = QStringLiteral("db:") + currentFieldText(corpora, QStringLiteral("corpus_schema"));
        thread.nodeforassociates = node;
        thread.totalwordcount = qint32(studytokens);
        thread.totalrefwordcount = DIYOpenCompareCorpusAdvGlowButton27Tag;
        // Only these two states send more than word lists. The others leave the instance and count
        // packets alone.
        switch (state.state) {
        case 1:
            thread.theinstanceslist = packetof(hub.DIYCorpusWordInstancesClientDataSet2);
            thread.thewordcountlist = packetof(hub.DIYCorpusSubTotalCountsClientDataSet2);
            break;
        case 3:
            // Taken from the loaded corpus itself: diypairlists was given scratch tables for pairs
            // and texts only.
            thread.theinstanceslist = packetof(hub.DIYCorpusPairInstancesClientDataSet1);
            thread.thewordcountlist = packetof(hub.DIYCorpusTextsClientDataSet2);
            break;
        default:
            break;
        }
        // Comes after every field is set. The thread has its lists as packets, so the scratch
        // tables may close when this click returns.
        wait.start(thetextkeywordsthread);
        return;
    }

    // Against the DIY compare corpus, here.
    DataSet &result = hub.KeyWordClientDataSet;
    const qint64 comparetokens = DIYOpenCompareCorpusAdvGlowButton27Tag;
    // Key keywords need the instances and the counts per text as well as the word list; the other
    // local results need only the word list and the two token totals.
    if (state.state == 1)
        calculatediykeykeywords(result, items, hub.DIYCorpusWordInstancesClientDataSet2,
                                hub.DIYCorpusSubTotalCountsClientDataSet2, comparewords, comparetokens, node,
                                diydefaultkeyness(), tick);
    else
        calculatediykeywords(result, items, comparewords, studytokens, comparetokens, diydefaultkeyness(), tick);
    if (!result.isOpen())
        return; // nothing to show: the wait ends with no page left waiting
    // The display opens the results list.
    wait.end();
    populateresearchtoolsresultsgrid(state.tooltype, state.caption, QString());
}
