#pragma once

// DIY query resolution and the match decision. What the user typed (the single search box, or
// the five boxes of the multiple search) becomes node entries, whose instances are the
// candidate lines, and up to four co-text lists of lexicon ids; each candidate's eight-slot
// window then decides whether it becomes a line. Plain code over the DIY corpus tables: the
// window reads the boxes and options into these records and writes the texts it is given.

#include "dataset/dataset.h"
#include "researchrequest.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kv::diy {

// One node entry. For a "_" phrase, r1..r4 are the ids of its second to fifth parts (0 for a
// part not in the lexicon, -1 where the phrase has no such part); -1 for a plain entry.
struct Tlexentry {
    QString lex_form;
    qint32 lex_id = 0;
    qint32 lex_freq = 0;
    qint32 r1 = -1, r2 = -1, r3 = -1, r4 = -1;
    QString phrase_form; // the phrase as typed and case-folded; empty for a plain entry
};

// The single box's divider mode.
enum class DIYDivider { None, Bar, Underscore, Star };

// The multiple search's options; the single box reads none of them but usephrases.
struct DIYSearchOptions {
    bool usewildcards = true; // "Use  *  wildcards"
    bool orderedlist = true;  // "Ordered list"
    bool nogaps = false;      // "No gaps"
    bool usephrases = false;  // "Use _ phrases"
    bool frequencies = false; // a Frequencies run: forms are kept and every pattern counts
};

// The five boxes of the multiple search, shared with the online comparison's request.
using kv::search::DIYMultiSearchBoxes;
using kv::search::multisearchboxtext;

// A resolved query, for one run.
struct DIYQuery {
    bool singlebox = true;
    bool comparecorpus = false;
    bool wildcardmode = false;
    DIYSearchOptions options;
    DIYDivider divider = DIYDivider::None;
    int Q = 1; // the node's position, 1..5
    int k = 0; // co-text lists in use

    std::vector<Tlexentry> nodeentries;
    QHash<qint32, bool> nodekeys; // ids of the plain entries, kept unique
    qint64 nodetotal = 0;

    std::array<std::vector<qint32>, 4> cotext;
    std::array<QStringList, 4> cotextforms; // Frequencies only
    std::array<int, 4> cotextbox{};         // the box each list came from

    unsigned errormask = 0;    // boxes that found nothing (bit 0 = box 1)
    unsigned overflowmask = 0; // boxes whose wildcard expansion went over the limit
    QString errortext;         // the single box's message; empty when it resolved

    // A run may walk instances: no error, no overflow, and at least one node entry.
    bool runnable() const;
};

// More forms than this from one box's wildcards stop the run.
constexpr int kDIYWildcardLimit = 50;

// The lexicon of one corpus for lookups: the words table is put on "bylexform" (the index is
// added when the table lacks it) and its forms read once, in that order. A closed table has none.
class DIYLexicon {
public:
    struct Entry {
        QString form;
        qint32 lex_id = 0;
        qint32 lex_freq = 0;
    };
    explicit DIYLexicon(kv::dataset::DataSet &words);

    const Entry *find(const QString &form) const; // exact, after the caller's case folding
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byForm;
};

// A pattern with "*" standing for any run of characters, anchored at both ends and compared
// case-sensitively; an empty pattern accepts nothing.
bool fuzzymatch(const QString &form, const QString &pattern);

// The wildcard mode of a multiple-search run: "*" somewhere in the five edits, wildcards on,
// phrases off. The saved list is not looked at.
bool diywildcardmode(const DIYMultiSearchBoxes &boxes, const DIYSearchOptions &options);

// A multiple-search run's display text and the box its saved list is searched in.
using kv::search::DIYMultiSearchDisplay;
using kv::search::multisearchdisplaytext;

// The single box. nodeword, when given, picks the node among the typed words.
DIYQuery resolvesinglebox(const DIYLexicon &lexicon, const QString &text, const QString &nodeword, bool comparecorpus);

// The multiple search.
DIYQuery resolvemultisearch(const DIYLexicon &lexicon, const DIYMultiSearchBoxes &boxes,
                            const DIYSearchOptions &options, bool comparecorpus);

// The two box resolvers the multiple search is made of; query carries the mode, the masks and
// the node entries.
bool resolveboxwords(const DIYLexicon &lexicon, DIYQuery &query, const QStringList &words, unsigned boxbit);
bool resolveboxlexids(const DIYLexicon &lexicon, DIYQuery &query, const QString &boxtext, unsigned boxbit,
                      std::vector<qint32> &list, QStringList *forms);

// Whether a run's end reports box errors, and the text to show.
bool diyboxerrorsreported(const DIYQuery &query);
QString reportboxerrors(const DIYQuery &query, const DIYMultiSearchBoxes &boxes);

// "Check box" with mask 5 gives "Check boxes 1 and 3".
using kv::search::boxlisttext;
// 1234567 gives "1,234,567".
QString formatthousands(qint64 value);
// The refusal of a node total above the limit.
constexpr qint64 kDIYMaxNodeTotal = 100000;
QString diytoomanymatchestext();

// The tokens of a corpus in text, sentence and word order, read once from the word instances,
// so that a candidate's window is a few neighbours in one array. Keep it while current(); a
// closed table gives an empty stream.
class DIYTokenStream {
public:
    struct Token {
        qint32 lex_id, textid, sentenceid, word_number, wordid;
        std::uint32_t row; // the instance's row in the table
    };
    explicit DIYTokenStream(kv::dataset::DataSet &instances);

    // The table still holds the rows and values this stream was read from.
    bool current(const kv::dataset::DataSet &instances) const;

    const Token &at(std::uint32_t pos) const { return m_tokens[pos]; }
    std::size_t size() const { return m_tokens.size(); }
    // The positions of one form's instances, in textid order.
    std::span<const std::uint32_t> instancesof(qint32 lexid) const;
    // L4 .. R4: the ids of the tokens up to four places away in the same sentence, 0 where the
    // sentence has none.
    std::array<qint32, 8> window(std::uint32_t pos) const;

private:
    void indexbyform();

    std::vector<Token> m_tokens;
    std::vector<std::uint32_t> m_byLex;
    const kv::dataset::TableStore *m_store = nullptr;
    std::uint64_t m_rowsVersion = 0;
    std::vector<std::uint64_t> m_columnVersions;
};

// A candidate told apart from every other: duplicate wordid values must not merge lines.
struct DIYInstanceKey {
    qint32 textid, sentenceid, word_number;
    bool operator==(const DIYInstanceKey &) const = default;
};
size_t qHash(const DIYInstanceKey &key, size_t seed = 0) noexcept;

// The match decision of one run: which candidates become lines, and for Frequencies the
// pattern text of the last match, naming each co-text word at the slot that satisfied it.
class DIYMatcher {
public:
    explicit DIYMatcher(const DIYQuery &query);
    bool matches(const Tlexentry &entry, const std::array<qint32, 8> &window, const DIYInstanceKey &key);
    const QString &patterntext() const { return m_pattern; }

    // The parts of the decision, for a filled match table.
    bool contiguousmatch() const;
    bool orderedmatch() const;
    bool matchcotextboxes() const;

private:
    enum class Mode { Contiguous, OrderedGaps, AnyOrder };
    void fillmatchtable(const std::array<qint32, 8> &window);
    QString boxpatterntext(int list) const;
    QString querydisplaystring(const Tlexentry &entry) const;

    const DIYQuery &m_query;
    Mode m_mode = Mode::Contiguous;
    std::array<bool, 4> m_wildcard{};
    std::array<std::array<bool, 4>, 8> m_table{};  // [slot][list]
    std::array<QHash<qint32, int>, 4> m_positions; // each list's ids and their first place
    std::array<qint32, 8> m_window{};
    // The slot (0 = L4 .. 7 = R4) that satisfied each list in the last decision; -1 none.
    mutable std::array<int, 4> m_matchslot{};
    QHash<DIYInstanceKey, bool> m_taken;
    QString m_pattern;
};

struct DIYMatch {
    std::uint32_t pos; // in the token stream
    int entry;         // the node entry it was found for
    QString pattern;   // Frequencies only
};
// Walks every node entry's instances in order and applies the decision; progress is called
// every 50 instances with the number read so far and stops the walk when it returns false.
std::vector<DIYMatch> diymatchinginstances(const DIYQuery &query, const DIYTokenStream &stream,
                                           const std::function<bool(qint64 read)> &progress = {});

} // namespace kv::diy
