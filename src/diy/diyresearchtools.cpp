/*
 * Turns a research button pressed on a DIY corpus into a numbered state with captions, fills the
 * flat tables such a request works from, and calculates keywords and key keywords locally. The
 * number set by diyresearchstate is what server() and diychecksize branch on, so the three must be
 * changed together. The list builders recreate their output tables and then walk the corpus
 * stores, which leaves an open, empty table where a source is closed. Those of diyitemlist and
 * diykeykeywordlists carry the column names that calculatediykeywords and calculatediykeykeywords
 * look up, so they are filled before the calculations run.
 */
#include "diyresearchtools.h"

#include "storefields.h"

#include "dataset/dataset.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <vector>

namespace kv::diy {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::dataset::RowId;
using kv::dataset::TableStore;

const QString kDIYCannotPerform = QStringLiteral("Cannot perform request");
const QString kDIYTooMuchData = QStringLiteral(
    "Too many files or too much data.\r\rThese functions are not designed for very large amounts of text.");
const QString kDIYTwoTextsNeeded =
    QStringLiteral("You need to load at least two texts to obtain Key Key Words or Key Associates.");
const QString kDIYAssociatesFreq =
    QStringLiteral("Key Associates can only be calculated for words with a frequency of 2 or more.");
const QString kDIYMWUConfirmation = QStringLiteral("This function was designed for small DIY corpus texts.\rThis "
                                                   "operation could take a long time.\r\rAre you sure you want to "
                                                   "continue?");
const QString kDIYPairConfirmation = QStringLiteral("This function was designed for small DIY corpora.\rThis operation "
                                                    "could take a long time.\r\rAre you sure you want to continue?");

namespace {

// Forms go as wide strings of 45 characters.
constexpr int kWideForm = 90;
// Beyond this a request asks before it starts.
constexpr qint64 kConfirmAbove = 100000;
// Waiting messages run after this many rows.
constexpr int kTickEvery = 8;

// Colons become spaces, so "a:b" is displayed as "a b". Works on a copy; the caller's name keeps
// its colons.
QString shown(const QString &name)
{
    return QString(name).replace(u':', u' ');
}

// Gives a table a new layout and leaves it open for the appends that follow. Whatever rows and
// layout it had are given up, so callers must have finished with the old contents.
void recreate(DataSet &t, QList<FieldDef> fields)
{
    if (t.isOpen())
        t.close();
    // Index definitions and the chosen index go before the new fields come in, because they may
    // name columns the new layout lacks.
    t.clearIndexDefs();
    t.setIndexFieldNames(QString());
    t.fieldDefs() = std::move(fields);
    t.createDataSet();
    t.setLogChanges(false);
}

int fieldof(const TableStore &s, const char *name)
{
    return s.fieldIndex(QString::fromLatin1(name));
}

// Each word's occurrences in the selected texts, by lex_id.
QHash<qint32, qint32> selectedcounts(DataSet &instances, const DIYSelection &selection)
{
    QHash<qint32, qint32> out;
    // An empty result makes every later lookup return 0, so a closed table or an empty selection
    // reads as "no occurrences".
    if (!instances.isOpen() || selection.texts.isEmpty())
        return out;
    const TableStore &s = *instances.store();
    const int lex = fieldof(s, "lex_id"), text = fieldof(s, "textid");
    for (RowId r : s.natural)
        if (selection.texts.contains(int32at(s, text, r)))
            ++out[int32at(s, lex, r)];
    return out;
}

// Class 1 follows the punctuation switch and class 2 the numbers switch; a word of another class
// is kept whatever the switches say.
bool hidden(qint64 lexclass, bool hidepunctuation, bool hidenumbers)
{
    return (lexclass == 1 && hidepunctuation) || (lexclass == 2 && hidenumbers);
}

// The compare corpus's frequencies by form.
QHash<QString, qint64> formfrequencies(DataSet &words)
{
    // Frequencies are added up per form: two rows for the same form with 4 and 3 give 7, where a
    // plain insert would keep just one of them. A form that is absent, or a closed table, reads as
    // 0 through value().
    QHash<QString, qint64> out;
    if (!words.isOpen())
        return out;
    const TableStore &s = *words.store();
    const int form = fieldof(s, "lex_form"), freq = fieldof(s, "lex_freq");
    out.reserve(qsizetype(s.natural.size()));
    for (RowId r : s.natural)
        out[textat(s, form, r)] += integerat(s, freq, r);
    return out;
}

// The counter belongs to the caller, so the rhythm runs across one whole loop: the first call
// comes at the 8th row, the next at the 16th. With no tick function the counter stays put and
// nothing is called.
void tickevery(const DIYTick &tick, qint64 &counter)
{
    if (tick && ++counter % kTickEvery == 0)
        tick();
}

} // namespace

bool DIYResearchState::server(bool onlinereference) const
{
    // States 8 to 11 go to the server whatever the reference is; the others do so only with the
    // online reference corpus.
    return onlinereference || state == 8 || state == 9 || state == 10 || state == 11;
}

// The two buttons left out get a state from diyresearchstate only with the online reference, so
// for them there is no choice between two corpora to put to the user.
bool diyasksreference(DIYResearchButton button)
{
    return button != DIYResearchButton::MIScores && button != DIYResearchButton::HighlightMWUs;
}

// Returns no message when the button can go ahead offline, which is the case just for the five
// keyword buttons with a compare corpus loaded. Otherwise the text depends on what is lacking: the
// server connection or a reference corpus.
std::optional<DIYMessage> diyofflinemessage(DIYResearchButton button, bool compareloaded)
{
    using B = DIYResearchButton;
    switch (button) {
    case B::Keywords:
    case B::KeywordsPerText:
    case B::KeywordsPerCategory:
    case B::KeyKeywords:
    case B::KeyAssociates:
        // With a compare corpus these run offline; without one they fall through to the "No
        // Reference Corpus" message at the end.
        if (compareloaded)
            return std::nullopt;
        break;
    // Answered the same way with or without a compare corpus, since loading one would not make
    // this function available.
    case B::HighlightMWUs:
        return DIYMessage{kDIYCannotPerform,
                          QStringLiteral("This function is only available when you are connected to the Kvo Server.")};
    default:
        // The remaining buttons need the server even when a compare corpus is loaded, so the
        // message must not suggest opening one. Without a compare corpus they get the general
        // message below.
        if (compareloaded)
            return DIYMessage{
                kDIYCannotPerform,
                QStringLiteral("These functions are only available when you are connected to the Kvo Server.")};
        break;
    }
    // Reached only when no compare corpus is loaded.
    return DIYMessage{QStringLiteral("No Reference Corpus"),
                      QStringLiteral("Connect to the Kvo Server or open a previously saved DIY corpus for comparing.")};
}

QString diyreferencequestion(const QString &onlinename)
{
    return QStringLiteral("Use ") + onlinename + QStringLiteral(" as the reference corpus?") + QStringLiteral("\r\r") +
           QStringLiteral("You are online but you also have a DIY Compare Corpus loaded.") + QStringLiteral("\r\r") +
           QStringLiteral("Do you want to use the online corpus as the reference corpus for this operation?");
}

// Picks the state, tool type, request type and captions for a button. Where the button's condition
// fails (fewer than two texts, or no online reference for MIScores and HighlightMWUs) the state is
// returned as constructed, so a caller has to check for that before going on.
DIYResearchState diyresearchstate(DIYResearchButton button, bool onlinereference, const DIYResearchNames &names,
                                  int texts)
{
    using B = DIYResearchButton;
    const QString against = QStringLiteral(" compared against ") + shown(names.reference);
    const QString stats = QStringLiteral("Wordlist statistics for ");
    DIYResearchState s;
    // The one place where the four basic values are written, so a state cannot end up with the
    // caption or request type of another. caption2 is set by twoway alone.
    auto set = [&s](int state, int tooltype, int requesttype, QString caption) {
        s.state = state;
        s.tooltype = tooltype;
        s.requesttype = requesttype;
        s.caption = std::move(caption);
    };
    // Word-list statistics against the compare corpus: both ways, the second caption the other way.
    auto twoway = [&](int state, const QString &study) {
        set(state, 77, 8, stats + study + against);
        s.caption2 = stats + shown(names.reference) + QStringLiteral(" compared against ") + study;
    };
    switch (button) {
    case B::Keywords:
        set(0, 10, 0, QStringLiteral("Keywords for ") + names.corpus + against);
        break;
    case B::KeyKeywords:
        // A key keyword must be key in at least two texts (see the count in
        // calculatediykeykeywords), so a single text could not give a result.
        if (texts >= 2)
            set(1, 12, 1, QStringLiteral("Key Keywords for ") + names.corpus + against);
        break;
    case B::KeyAssociates:
        // Shares its state and types with KeyKeywords; only the caption tells the two apart here.
        // The calculation separates them by its node argument.
        if (texts >= 2)
            set(1, 12, 1,
                QStringLiteral("Key Associates for ") + names.word + QStringLiteral(" in ") + names.corpus + against);
        break;
    case B::WordListStats:
        // The online reference needs one comparison, state 2. A compare corpus is compared in both
        // directions under state 8, which is why diychecksize tests two item counts for it.
        if (onlinereference)
            set(2, 9, 2, stats + names.corpus + against);
        else
            twoway(8, names.corpus);
        break;
    case B::MIScores:
        if (onlinereference)
            set(3, 14, 3, QStringLiteral("Average MI and LL scores for ") + names.corpus + against);
        break;
    case B::WordListStatsPerText:
        if (onlinereference)
            set(4, 9, 2, stats + names.text + against);
        else
            twoway(9, names.text);
        break;
    case B::WordListStatsPerCategory:
        if (onlinereference)
            set(5, 9, 2, stats + names.category + against);
        else
            twoway(10, names.category);
        break;
    case B::KeywordsPerText:
        set(6, 10, 0, QStringLiteral("Keywords for ") + names.text + against);
        break;
    case B::KeywordsPerCategory:
        set(7, 10, 0, QStringLiteral("Keywords for ") + names.category + against);
        break;
    case B::HighlightMWUs:
        if (onlinereference)
            set(11, 99, 11, QStringLiteral("MWUs in ") + names.text + against);
        break;
    }
    return s;
}

// Doubles each quote in the name so that it stays inside the filter's string literal: Children's
// gives textcategory='Children''s'.
QString diycategoryfilter(const QString &category)
{
    return QStringLiteral("textcategory='") + QString(category).replace(u'\'', QStringLiteral("''")) +
           QStringLiteral("'");
}

namespace {

// Adds the subtotals of the selected texts to the token count. The set of texts must be complete
// before the call, because a text inserted afterwards would not be counted. With a closed counts
// table the token count stays as it was.
void addtokens(DIYSelection &selection, DataSet &counts)
{
    if (!counts.isOpen())
        return;
    const TableStore &s = *counts.store();
    const int text = fieldof(s, "textid"), subtotal = fieldof(s, "subtotal");
    for (RowId r : s.natural)
        if (selection.texts.contains(int32at(s, text, r)))
            selection.tokens += integerat(s, subtotal, r);
}

} // namespace

DIYSelection diyselecttext(DataSet &counts, qint32 textid)
{
    DIYSelection out;
    out.texts.insert(textid);
    addtokens(out, counts);
    return out;
}

// Collects the ids of a category's texts, then their token total. A closed texts table gives an
// empty selection.
DIYSelection diyselectcategory(DataSet &texts, DataSet &counts, const QString &category)
{
    DIYSelection out;
    if (!texts.isOpen())
        return out;
    // A cursor of its own: the user's place in the texts stays where it is.
    DataSet cursor;
    cursor.cloneCursor(texts);
    cursor.setFilter(diycategoryfilter(category));
    cursor.setFiltered(true);
    // The field is fetched once and read again at each step, giving the id of the row the cursor
    // stands on.
    const kv::dataset::Field id = cursor.fieldByName(QStringLiteral("idcorpustexts"));
    for (cursor.first(); !cursor.eof(); cursor.next())
        out.texts.insert(id.asInteger());
    cursor.close();
    addtokens(out, counts);
    return out;
}

// Writes the words that pass the rule with their frequency and returns the number of rows. Without
// a selection the frequency is that of the whole corpus; with one it is the number of occurrences
// in the selected texts.
int diyitemlist(DataSet &out, const DIYCorpusTables &corpus, const DIYItemListRule &rule)
{
    recreate(out, {{QStringLiteral("lex_form"), FieldType::WideString, kWideForm},
                   {QStringLiteral("lex_freq"), FieldType::Int32}});
    if (!corpus.words || !corpus.words->isOpen())
        return 0;
    // If a selection is given but there is no instances table, this map stays empty and the loop
    // below drops every word.
    QHash<qint32, qint32> selected;
    if (rule.selection && corpus.instances)
        selected = selectedcounts(*corpus.instances, *rule.selection);
    const TableStore &s = *corpus.words->store();
    const int id = fieldof(s, "lex_id"), form = fieldof(s, "lex_form"), freq = fieldof(s, "lex_freq"),
              lexclass = fieldof(s, "lex_class");
    for (RowId r : s.natural) {
        // The minimum frequency is tested against the whole corpus even when a selection is given;
        // the selection has its own minimum further down.
        const qint64 f = integerat(s, freq, r);
        if (f < rule.minimumfrequency || hidden(integerat(s, lexclass, r), rule.hidepunctuation, rule.hidenumbers))
            continue;
        qint64 value = f;
        if (rule.selection) {
            // A word with 10 occurrences in the corpus and 3 in the selected texts is written with
            // 3. The lower bound of 1 keeps out words that do not occur in the selection, even
            // when minimumselected is 0.
            value = selected.value(int32at(s, id, r));
            if (value < std::max(1, rule.minimumselected))
                continue;
        }
        out.appendRecord({textat(s, form, r), qint32(value)});
    }
    return out.recordCount();
}

// Fills three tables: the words, their counts per text, and the size of each text. A word appears
// in the first only if it has at least one row in the second, and each pair of word and text has
// at most one row there.
DIYKeyKeywordCounts diykeykeywordlists(DataSet &lexicon, DataSet &instances, DataSet &wordcounts,
                                       const DIYCorpusTables &corpus, bool hidepunctuation, bool hidenumbers,
                                       const DIYTick &tick)
{
    recreate(lexicon, {{QStringLiteral("lex_id"), FieldType::Int32},
                       {QStringLiteral("lex_form"), FieldType::WideString, kWideForm}});
    recreate(instances, {{QStringLiteral("lex_id"), FieldType::Int32},
                         {QStringLiteral("textid"), FieldType::Int32},
                         {QStringLiteral("lex_freq"), FieldType::Int32}});
    recreate(wordcounts,
             {{QStringLiteral("textid"), FieldType::Int32}, {QStringLiteral("subtotal"), FieldType::Int32}});
    DIYKeyKeywordCounts n;
    // All texts are copied, including those that turn out to have no qualifying word, because
    // calculatediykeykeywords takes its percentages from the number of rows in this table.
    if (corpus.counts && corpus.counts->isOpen()) {
        const TableStore &s = *corpus.counts->store();
        const int text = fieldof(s, "textid"), subtotal = fieldof(s, "subtotal");
        for (RowId r : s.natural)
            wordcounts.appendRecord({int32at(s, text, r), int32at(s, subtotal, r)});
    }
    n.texts = wordcounts.recordCount();
    // The text count is already set here, so a corpus lacking words or instances still reports its
    // texts.
    if (!corpus.words || !corpus.words->isOpen() || !corpus.instances || !corpus.instances->isOpen())
        return n;

    // Each qualifying word's count per text, from one pass over its instances.
    const TableStore &w = *corpus.words->store();
    const int wid = fieldof(w, "lex_id"), wform = fieldof(w, "lex_form"), wfreq = fieldof(w, "lex_freq"),
              wclass = fieldof(w, "lex_class");
    // A word found once in the corpus cannot occur twice in one text, which the grouping below
    // demands, so such words are left out before their instances are collected.
    QHash<qint32, QString> wanted;
    for (RowId r : w.natural)
        if (integerat(w, wfreq, r) >= 2 && !hidden(integerat(w, wclass, r), hidepunctuation, hidenumbers))
            wanted.insert(int32at(w, wid, r), textat(w, wform, r));
    const TableStore &s = *corpus.instances->store();
    const int lex = fieldof(s, "lex_id"), text = fieldof(s, "textid");
    std::vector<std::pair<qint32, qint32>> keys; // (lex_id, textid) of every wanted instance
    keys.reserve(s.natural.size());
    for (RowId r : s.natural) {
        const qint32 id = int32at(s, lex, r);
        if (wanted.contains(id))
            keys.emplace_back(id, int32at(s, text, r));
    }
    // Sorting brings equal pairs together and keeps all texts of a word next to each other. The
    // loop relies on both: the first to count a run, the second to write each word to the lexicon
    // once.
    std::sort(keys.begin(), keys.end());
    qint64 counter = 0;
    qint32 lastword = 0;
    // Tells "no word written yet" from a last word with id 0, so a word whose id is 0 would still
    // get its lexicon row.
    bool lastkept = false;
    // Each pass handles one run of equal pairs. For (5,1) (5,1) (5,2) (7,1) (7,1) the runs are 2,
    // 1 and 2 long: words 5 and 7 are kept with a count of 2 in text 1, and the single (5,2) is
    // dropped.
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        const auto [id, textid] = keys[i];
        if (j - i >= 2) {
            // The lexicon row is written on the word's first qualifying text only. Ticks therefore
            // count words, not texts or instances.
            if (!lastkept || lastword != id) {
                lexicon.appendRecord({id, wanted.value(id)});
                tickevery(tick, counter);
            }
            instances.appendRecord({id, textid, qint32(j - i)});
            lastword = id;
            lastkept = true;
        }
        // The inner loop has moved j at least one past i, so the outer loop always gets ahead.
        i = j;
    }
    n.lexicon = lexicon.recordCount();
    n.instances = instances.recordCount();
    return n;
}

// Copies the pairs and the list of texts. Pair instances are only counted, not copied; a missing
// or closed table counts as 0.
DIYPairCounts diypairlists(DataSet &pairs, DataSet &texts, const DIYCorpusTables &corpus)
{
    recreate(pairs, {{QStringLiteral("lex_form1"), FieldType::WideString, kWideForm},
                     {QStringLiteral("lex_form2"), FieldType::WideString, kWideForm},
                     {QStringLiteral("pair_id"), FieldType::Int32}});
    recreate(texts, {{QStringLiteral("idcorpustexts"), FieldType::Int32},
                     {QStringLiteral("filename"), FieldType::String, 200},
                     {QStringLiteral("sum_tscore"), FieldType::Float},
                     {QStringLiteral("sum_mi3score"), FieldType::Float},
                     {QStringLiteral("sum_dicescore"), FieldType::Float},
                     {QStringLiteral("sum_deltap"), FieldType::Float},
                     {QStringLiteral("sum_deltaplrrl"), FieldType::Float},
                     {QStringLiteral("sum_ll"), FieldType::Float},
                     {QStringLiteral("count_fullwindow"), FieldType::Int32}});
    DIYPairCounts n;
    if (corpus.pairs && corpus.pairs->isOpen()) {
        const TableStore &s = *corpus.pairs->store();
        const int form1 = fieldof(s, "lex_form1"), form2 = fieldof(s, "lex_form2"), id = fieldof(s, "pair_id");
        for (RowId r : s.natural)
            pairs.appendRecord({textat(s, form1, r), textat(s, form2, r), int32at(s, id, r)});
    }
    if (corpus.texts && corpus.texts->isOpen()) {
        const TableStore &s = *corpus.texts->store();
        const int id = fieldof(s, "idcorpustexts"), name = fieldof(s, "filename");
        // Each text starts with its scores and window count at zero; nothing in this function adds
        // to them.
        for (RowId r : s.natural)
            texts.appendRecord({int32at(s, id, r), textat(s, name, r), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
    }
    n.pairs = pairs.recordCount();
    n.texts = texts.recordCount();
    n.instances = corpus.pairInstances && corpus.pairInstances->isOpen() ? corpus.pairInstances->recordCount() : 0;
    return n;
}

// Writes one text's words as sentence number, word number and form, cut from the sentence strings.
// word_end is inclusive, so start 5 and end 7 become mid(4, 3). A length below zero is raised to
// 0, because mid() takes -1 to mean the rest of the string.
int diytextwords(DataSet &out, const DIYCorpusTables &corpus, qint32 textid)
{
    recreate(out, {{QStringLiteral("sentencenum"), FieldType::Int32},
                   {QStringLiteral("wordnum"), FieldType::Int32},
                   {QStringLiteral("lex_form"), FieldType::WideString, kWideForm}});
    if (!corpus.sentences || !corpus.sentences->isOpen() || !corpus.instances || !corpus.instances->isOpen())
        return 0;
    // The text's sentences by id: their place in the text and their text.
    QHash<qint32, std::pair<int, QString>> sentences;
    {
        const TableStore &s = *corpus.sentences->store();
        const int text = fieldof(s, "idcorpustexts"), id = fieldof(s, "sentenceno"), body = fieldof(s, "cb_string");
        std::vector<qint32> ids;
        for (RowId r : s.natural)
            if (int32at(s, text, r) == textid) {
                ids.push_back(int32at(s, id, r));
                // The place is entered as 0 for now; it is known only when all ids of the text
                // have been gathered and sorted.
                sentences.insert(ids.back(), {0, textat(s, body, r)});
            }
        std::sort(ids.begin(), ids.end());
        // Places follow the ascending ids: ids 17, 12 and 30 become sentences 2, 1 and 3.
        for (std::size_t i = 0; i < ids.size(); ++i)
            sentences[ids[i]].first = int(i) + 1;
    }
    struct Token {
        qint32 sentence, word, start, end;
    };
    std::vector<Token> tokens;
    {
        const TableStore &s = *corpus.instances->store();
        const int text = fieldof(s, "textid"), sentence = fieldof(s, "sentenceid"), word = fieldof(s, "word_number"),
                  start = fieldof(s, "word_start"), end = fieldof(s, "word_end");
        for (RowId r : s.natural)
            if (int32at(s, text, r) == textid)
                tokens.push_back(
                    {int32at(s, sentence, r), int32at(s, word, r), int32at(s, start, r), int32at(s, end, r)});
    }
    // Ordering by sentence id and word number also puts the output in order of sentence place,
    // since places were given out by ascending id.
    std::sort(tokens.begin(), tokens.end(), [](const Token &a, const Token &b) {
        return std::tie(a.sentence, a.word) < std::tie(b.sentence, b.word);
    });
    for (const Token &t : tokens) {
        const auto found = sentences.constFind(t.sentence);
        // A token whose sentence is not among the text's sentences has no string to be cut from
        // and is left out.
        if (found == sentences.cend())
            continue;
        // Positions count UTF-16 code units from 1.
        const QString form = found->second.mid(t.start - 1, std::max(0, t.end - t.start + 1));
        out.appendRecord({found->first, t.word, form});
    }
    return out.recordCount();
}

// Weighs a request against the limits for its state. Limits are inclusive: a size equal to the
// limit passes. Refusal is decided before confirmation, so the user is not asked about a request
// that would then be turned down.
DIYSizeCheck diychecksize(int state, bool server, const DIYRequestSize &size, const DIYLimits &limits)
{
    const bool over = [&] {
        switch (state) {
        case 0:
            // Keywords calculated locally have no upper limit; the same holds for state 1 below.
            return server && size.items > limits.headwords;
        case 6:
        case 7:
        case 2:
        case 4:
        case 5:
            return size.items > limits.headwords;
        case 8:
        case 9:
        case 10:
            // In the two-way comparison both word lists have to fit.
            return size.items > limits.headwords || size.items2 > limits.headwords;
        case 1:
            return server && (size.items > limits.headwords || size.texts > limits.files ||
                              size.instances > limits.pairsorinstances);
        case 3:
            return size.pairs > limits.pairsorinstances || size.texts > limits.files ||
                   size.instances > limits.pairsorinstances;
        case 11:
            // Counts four units per token, as the confirmation test below does: 25,000 tokens give
            // exactly 100,000 and need no confirmation, 25,001 give 100,004 and do, if the limit
            // allows them at all.
            return 4 * size.tokens > limits.pairsorinstances;
        // A state with no case of its own is not limited.
        default:
            return false;
        }
    }();
    if (over)
        return DIYSizeCheck::TooMuch;
    if (state == 3 && (size.pairs > kConfirmAbove || size.instances > kConfirmAbove))
        return DIYSizeCheck::Confirm;
    if (state == 11 && 4 * size.tokens > kConfirmAbove)
        return DIYSizeCheck::Confirm;
    return DIYSizeCheck::Ok;
}

// A ready-made scoring function for the keyness argument of both calculations. It captures
// nothing, so it can be kept and called at any time.
DIYKeyness diydefaultkeyness()
{
    return [](qint64 o1, qint64 o2, qint64 n1, qint64 n2) {
        return kv::results::loglikelihoodandbayes(o1, o2, n1, n2, false, kv::results::KeynessWording::Bayes);
    };
}

namespace {

// O2 / N2 > O1 / N1, exactly: relatively more frequent in the reference. The counts are 32-bit
// values, so the products fit.
bool morefrequentinreference(qint64 o1, qint64 n1, qint64 o2, qint64 n2)
{
    // Multiplying crosswise avoids the rounding of a division, but holds only for positive totals,
    // which both callers provide. With 3 in 1,000 against 5 in 1,000 it compares 5,000 with 3,000
    // and is true; equal rates give false, so such a word goes on to the keyness test.
    return o2 * n1 > o1 * n2;
}

} // namespace

// Scores each item against the compare corpus and writes those that are key in the study corpus,
// in the order of the item list.
void calculatediykeywords(DataSet &out, DataSet &items, DataSet &comparewords, qint64 studytokens, qint64 comparetokens,
                          const DIYKeyness &keyness, const DIYTick &tick)
{
    if (out.isOpen())
        out.close();
    // With no study tokens there are no rates to calculate, and the output is left closed. That
    // differs from a closed item list, which gives an open table without rows.
    if (studytokens <= 0)
        return;
    recreate(out, {{QStringLiteral("Word"), FieldType::WideString, kWideForm},
                   {QStringLiteral("Study_Freq"), FieldType::Int32},
                   {QStringLiteral("Study_Per_Million"), FieldType::Float},
                   {QStringLiteral("Ref_Freq"), FieldType::Int32},
                   {QStringLiteral("Ref_Per_Million"), FieldType::Float},
                   {QStringLiteral("LL"), FieldType::Float},
                   {QStringLiteral("Bayes"), FieldType::WideString, kWideForm}});
    if (!items.isOpen())
        return;
    const QHash<QString, qint64> reference = formfrequencies(comparewords);
    // At least 1, so that an empty compare corpus does not cause a division by zero in the
    // per-million figure.
    const qint64 n1 = studytokens, n2 = std::max<qint64>(1, comparetokens);
    const TableStore &s = *items.store();
    const int form = fieldof(s, "lex_form"), freq = fieldof(s, "lex_freq");
    qint64 counter = 0;
    for (RowId r : s.natural) {
        // Comes before the tests, so skipped words also move the waiting message on.
        tickevery(tick, counter);
        const QString word = textat(s, form, r);
        // A word the compare corpus lacks has a reference frequency of 0 and can still be key.
        const qint64 o1 = integerat(s, freq, r), o2 = reference.value(word);
        if (morefrequentinreference(o1, n1, o2, n2))
            continue;
        const kv::results::Keyness k = keyness(o1, o2, n1, n2);
        // A BIC of exactly 2 is enough here, while calculatediykeykeywords asks for more than 2.
        if (!k.ok || k.bic < 2)
            continue;
        // Rates are per million: 50 occurrences in 200,000 tokens give 250.
        out.appendRecord({word, qint32(o1), double(o1) / double(n1) * 1000000.0, qint32(o2),
                          double(o2) / double(n2) * 1000000.0, k.ll, k.wording});
    }
}

// Finds for each word the texts in which it is key, then counts them. With node 0 all those texts
// count, which gives key keywords; with a word's id only texts where that word is key as well
// count, which gives its associates.
void calculatediykeykeywords(DataSet &out, DataSet &lexicon, DataSet &instances, DataSet &wordcounts,
                             DataSet &comparewords, qint64 comparetokens, qint32 node, const DIYKeyness &keyness,
                             const DIYTick &tick)
{
    recreate(out, {{QStringLiteral("Keyword"), FieldType::WideString, kWideForm},
                   {QStringLiteral("Text_Count"), FieldType::Int32},
                   {QStringLiteral("Proportion"), FieldType::Float}});
    // An empty wordcounts table would make the number of texts, the divisor of the proportion,
    // zero.
    if (!lexicon.isOpen() || !instances.isOpen() || !wordcounts.isOpen() || wordcounts.isEmpty())
        return;
    const qint64 texts = wordcounts.recordCount(), n2 = std::max<qint64>(1, comparetokens);
    QHash<qint32, qint64> subtotals;
    {
        const TableStore &s = *wordcounts.store();
        const int text = fieldof(s, "textid"), subtotal = fieldof(s, "subtotal");
        for (RowId r : s.natural)
            subtotals.insert(int32at(s, text, r), integerat(s, subtotal, r));
    }
    QHash<qint32, QString> forms;
    // Kept beside the hash because a QHash has no dependable order, and the output follows the
    // lexicon's.
    std::vector<qint32> order; // the item list's order
    {
        const TableStore &s = *lexicon.store();
        const int id = fieldof(s, "lex_id"), form = fieldof(s, "lex_form");
        for (RowId r : s.natural) {
            order.push_back(int32at(s, id, r));
            forms.insert(order.back(), textat(s, form, r));
        }
    }
    const QHash<QString, qint64> reference = formfrequencies(comparewords);

    // The texts in which each word is key.
    QHash<qint32, std::vector<qint32>> keyin;
    {
        const TableStore &s = *instances.store();
        const int lex = fieldof(s, "lex_id"), text = fieldof(s, "textid"), freq = fieldof(s, "lex_freq");
        qint64 counter = 0;
        for (RowId r : s.natural) {
            tickevery(tick, counter);
            const qint32 id = int32at(s, lex, r), textid = int32at(s, text, r);
            // Rows for a word that is not in the lexicon are passed over, as there is no form to
            // look up in the reference.
            const auto formfound = forms.constFind(id);
            if (formfound == forms.cend())
                continue;
            // Here the text, not the corpus, is the study side, so the rate uses that text's own
            // subtotal. A text without one counts as 1 token, which keeps the total positive.
            const qint64 o1 = integerat(s, freq, r), t = std::max<qint64>(1, subtotals.value(textid));
            const qint64 o2 = reference.value(*formfound);
            if (morefrequentinreference(o1, t, o2, n2))
                continue;
            const kv::results::Keyness k = keyness(o1, o2, t, n2);
            // The text is noted once per instance row, so the later count is right only if each
            // word and text pair has a single row, as diykeykeywordlists writes them.
            if (k.ok && k.bic > 2)
                keyin[id].push_back(textid);
        }
    }
    QSet<qint32> nodetexts;
    if (node != 0) {
        const auto found = keyin.constFind(node);
        // A node that is key in no text has no associates; the output stays open and empty.
        if (found == keyin.cend())
            return;
        nodetexts = QSet<qint32>(found->begin(), found->end());
    }
    for (qint32 id : order) {
        const auto found = keyin.constFind(id);
        if (found == keyin.cend())
            continue;
        qint64 count = 0;
        for (qint32 t : *found)
            if (node == 0 || nodetexts.contains(t))
                ++count;
        // At least two texts are required. If the node is key in texts 1, 2 and 4 and a word in 2,
        // 4 and 5, the count is 2, which is 25 percent of 8 texts. The node itself is listed too
        // when it reaches two.
        if (count >= 2)
            out.appendRecord({forms.value(id), qint32(count), double(count) / double(texts) * 100.0});
    }
}

} // namespace kv::diy
