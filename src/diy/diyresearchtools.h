#pragma once

// The DIY research tools without the window: which request a button makes against which
// reference corpus, the packets each request sends (built in tables the caller owns), the size
// limits, and the keywords and key keywords computed against the DIY compare corpus.

#include "diycorpusbuilder.h"
#include "keyness.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kv::diy {

enum class DIYResearchButton {
    Keywords,                 // "Get Keywords"
    KeyKeywords,              // "Get Key Keywords"
    KeyAssociates,            // "Calculate Associates"
    WordListStats,            // "Get Wordlist Statistics"
    MIScores,                 // "Get MI && LL Scores"
    KeywordsPerText,          // "Keywords for this Text"
    KeywordsPerCategory,      // "Keywords for Category"
    WordListStatsPerText,     // "Wordlist Stats for this Text"
    WordListStatsPerCategory, // "Wordlist Stats for Category"
    HighlightMWUs,            // "Highlight MWUs in Current Text"
};

// Online with a DIY compare corpus loaded, these buttons ask which corpus to compare against.
bool diyasksreference(DIYResearchButton button);

struct DIYMessage {
    QString caption, text;
};

extern const QString kDIYCannotPerform;    // "Cannot perform request"
extern const QString kDIYTooMuchData;      // the size-limit message
extern const QString kDIYTwoTextsNeeded;   // key keywords and associates of fewer than two texts
extern const QString kDIYAssociatesFreq;   // key associates of a word seen once
extern const QString kDIYMWUConfirmation;  // state 11 over 100,000
extern const QString kDIYPairConfirmation; // state 3 over 100,000

// Offline: the message that ends the click, or nothing when the DIY compare corpus can serve.
std::optional<DIYMessage> diyofflinemessage(DIYResearchButton button, bool compareloaded);

// The question asked online when a DIY compare corpus is loaded too.
QString diyreferencequestion(const QString &onlinename);

struct DIYResearchNames {
    QString corpus;    // DIYCorpusDisplayname
    QString reference; // the online corpus's or the compare corpus's display name, as stored
    QString text;      // the current text's name
    QString category;  // the current text's category
    QString word;      // the word selected in the word list
};

struct DIYResearchState {
    int state = -1; // -1: nothing to do
    int tooltype = 0;
    int requesttype = 0;
    QString caption, caption2;
    bool valid() const { return state >= 0; }
    // The result comes from the server: the online reference, and word-list statistics always.
    bool server(bool onlinereference) const;
    bool selection() const { return (state >= 4 && state <= 7) || state == 9 || state == 10; }
    bool category() const { return state == 5 || state == 7 || state == 10; }
};

// The state of a click; texts is the number of rows of the counts table (key keywords and key
// associates need two). A button that has no state for the reference gives an invalid state.
DIYResearchState diyresearchstate(DIYResearchButton button, bool onlinereference, const DIYResearchNames &names,
                                  int texts);

// ---- the texts a per-text or per-category request reads

struct DIYSelection {
    QSet<qint32> texts;
    qint64 tokens = 0; // the sum of their subtotal values
};

// The filter that picks a category's texts: its name in single quotes, an inner quote doubled.
QString diycategoryfilter(const QString &category);
// The texts of one text id, or of the category (through its filter on a cursor of its own).
DIYSelection diyselecttext(kv::dataset::DataSet &counts, qint32 textid);
DIYSelection diyselectcategory(kv::dataset::DataSet &texts, kv::dataset::DataSet &counts, const QString &category);

// ---- packets (each builder re-creates `out` with its fields and fills it)

// Called every few rows so that the caller can let waiting messages run.
using DIYTick = std::function<void()>;

struct DIYItemListRule {
    const DIYSelection *selection = nullptr; // null: the whole corpus's lex_freq
    int minimumfrequency = 0;                // on the lexicon's lex_freq
    int minimumselected = 0;                 // on the occurrences in the selection
    bool hidepunctuation = false, hidenumbers = false;
};

// lex_form, lex_freq: the item list of states 0, 2, 4 to 10, and the second list of 8 to 10.
int diyitemlist(kv::dataset::DataSet &out, const DIYCorpusTables &corpus, const DIYItemListRule &rule);

struct DIYKeyKeywordCounts {
    int lexicon = 0, instances = 0, texts = 0;
};
// State 1: the lexicon (lex_id, lex_form), the instances (lex_id, textid, lex_freq) of words
// seen at least twice in a text, and the word counts (textid, subtotal).
DIYKeyKeywordCounts diykeykeywordlists(kv::dataset::DataSet &lexicon, kv::dataset::DataSet &instances,
                                       kv::dataset::DataSet &wordcounts, const DIYCorpusTables &corpus,
                                       bool hidepunctuation, bool hidenumbers, const DIYTick &tick = {});

struct DIYPairCounts {
    int pairs = 0, instances = 0, texts = 0;
};
// State 3: the pairs (lex_form1, lex_form2, pair_id) and the texts with their score sums at 0;
// the pair instances go as they are.
DIYPairCounts diypairlists(kv::dataset::DataSet &pairs, kv::dataset::DataSet &texts, const DIYCorpusTables &corpus);

// State 11: every token of one text as written, sentence by sentence (sentencenum, wordnum,
// lex_form). Returns the number of tokens.
int diytextwords(kv::dataset::DataSet &out, const DIYCorpusTables &corpus, qint32 textid);

// ---- limits

struct DIYLimits {
    qint64 files = 10000, pairsorinstances = 10000000, headwords = 10000000;
};

// What a request's packets come to.
struct DIYRequestSize {
    qint64 items = 0, items2 = 0, texts = 0, instances = 0, pairs = 0, tokens = 0;
};

enum class DIYSizeCheck { Ok, TooMuch, Confirm };

// server: the packets go to the server (the online reference, or word-list statistics).
DIYSizeCheck diychecksize(int state, bool server, const DIYRequestSize &size, const DIYLimits &limits);

// ---- local results against the DIY compare corpus

// The keyness of O1 of N1 against O2 of N2; the local routines pass loglikelihoodandbayes with
// the underuse flag off and the Bayes wording.
using DIYKeyness = std::function<kv::results::Keyness(qint64 o1, qint64 o2, qint64 n1, qint64 n2)>;
DIYKeyness diydefaultkeyness();

// Keywords of the item list (lex_form, lex_freq) against the compare corpus's lexicon: `out`
// gets Word, Study_Freq, Study_Per_Million, Ref_Freq, Ref_Per_Million, LL, Bayes. With a study
// token count of 0 or less `out` stays closed.
void calculatediykeywords(kv::dataset::DataSet &out, kv::dataset::DataSet &items, kv::dataset::DataSet &comparewords,
                          qint64 studytokens, qint64 comparetokens, const DIYKeyness &keyness = diydefaultkeyness(),
                          const DIYTick &tick = {});

// Key keywords (node 0) or the key associates of the node's lex_id from the lists of state 1:
// `out` gets Keyword, Text_Count, Proportion.
void calculatediykeykeywords(kv::dataset::DataSet &out, kv::dataset::DataSet &lexicon, kv::dataset::DataSet &instances,
                             kv::dataset::DataSet &wordcounts, kv::dataset::DataSet &comparewords, qint64 comparetokens,
                             qint32 node, const DIYKeyness &keyness = diydefaultkeyness(), const DIYTick &tick = {});

} // namespace kv::diy
