#pragma once

// The DIY tokeniser and sentence splitter: one pass over a text's characters, writing its
// sentences, its per-text counts and every token and word pair into the staging area that the
// builder indexes afterwards. Tokens carry interned form numbers, so indexing sorts numbers,
// not strings.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv::diy {

// The tokeniser's settings, read from the DIY settings controls once per import.
struct DIYTokeniserSettings {
    bool skipTags = false;           // "Skip XML/HTML tags"
    bool processEntities = false;    // "Process entities"
    int paragraphMode = 27;          // 25 blank lines, 26 <p> tags, 27 either
    bool singleLineSpace = true;     // "Treat single line space as space"
    QSet<QString> keepPunctuation;   // lines of "List of words keeping any punctuation"
    QSet<QString> sentenceBreakTags; // lines of "XML/HTML tags for sentence breaks"

    static QStringList defaultKeepPunctuation();                // the 22 default lines
    static QStringList defaultSentenceBreakTags();              // the 21 default lines
    static QSet<QString> setFromLines(const QString &memoText); // repeated lines once
    static DIYTokeniserSettings defaults();                     // as a new installation has them
};

// Distinct forms of one import, numbered in the order first met.
class FormPool {
public:
    std::uint32_t intern(const QString &form);
    const QString &form(std::uint32_t id) const { return m_forms[id]; }
    std::size_t size() const { return m_forms.size(); }

private:
    QHash<QString, std::uint32_t> m_ids;
    std::vector<QString> m_forms;
};

// One token occurrence waiting to be indexed; meanings as in the word-instance table.
struct StagedInstance {
    std::uint32_t form; // FormPool number of lex_form
    std::int32_t textid, sentenceid, word_number, wordid, word_start, word_end, kwic_start, kwic_end;
    std::uint16_t lex_class;
    std::int32_t word_number_in_text;
};

// One co-occurrence within four tokens; form1 <= form2 by code units. Its text is the one the
// staging holds. Packed: a large corpus stages tens of millions of them.
#pragma pack(push, 1)
struct StagedPair {
    std::uint32_t form1, form2;
    std::uint8_t col_position; // 1..8
};
#pragma pack(pop)

// The staging's memory: a large block is mapped from the system and unmapped when freed, so
// that a worker's staging goes straight back once indexed, without a trim of every heap (which
// can take seconds and cannot be stopped).
void *diystagingallocate(std::size_t bytes);
void diystagingfree(void *block, std::size_t bytes);
template <typename T> struct DIYStagingAllocator {
    using value_type = T;
    DIYStagingAllocator() = default;
    template <typename U> DIYStagingAllocator(const DIYStagingAllocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(diystagingallocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { diystagingfree(p, n * sizeof(T)); }
    template <typename U> bool operator==(const DIYStagingAllocator<U> &) const { return true; }
};
using StagedInstances = std::vector<StagedInstance, DIYStagingAllocator<StagedInstance>>;
using StagedPairs = std::vector<StagedPair, DIYStagingAllocator<StagedPair>>;

struct DIYStaging {
    FormPool forms;
    StagedInstances instances;
    StagedPairs pairs;
    void clear();
};

struct DIYSentenceRow {
    std::int32_t idcorpustexts = 0, paragraphno = 0, sentenceno = 0;
    QString cb_string;
    std::uint8_t paragraphfeature = 0;
};

// The per-text counts row.
struct DIYTextCounts {
    std::int32_t textid = 0, subtotal = 0, subtotalwords = 0, typecount = 0, SBlockSize = 400, STTRblocks = 0,
                 STTRTotal = 0, sentencecount = 0, paragraphcount = 1;
    std::array<std::int32_t, 14> letterwordcount{}; // 1..14 letters
    std::int32_t letterwordcount15ormore = 0, numbersindigits = 0, otherpunctuation = 0, totalwordlengths = 0;
};

struct DIYTextResult {
    std::vector<DIYSentenceRow> sentences;
    DIYTextCounts counts;
    bool stopped = false; // the progress callback asked to stop; the text ends with what was read
};

// Draws the wordid of each token: distinct values in 0 .. 2147483646 in random order.
class WordIdSource {
public:
    explicit WordIdSource(std::uint64_t seed);
    // Gives 0 for every token, for tokens whose ids are drawn later in corpus order.
    static WordIdSource placeholder();
    std::int32_t next();
    // Values already used by the corpus being added to are never drawn again.
    void exclude(std::int32_t used);

private:
    std::uint32_t permute(std::uint32_t x) const;
    bool isexcluded(std::int32_t value);

    std::array<std::uint32_t, 6> m_keys{};
    std::uint64_t m_counter = 0;
    bool m_placeholder = false;
    std::vector<std::int32_t> m_excluded; // sorted
    std::vector<std::int32_t> m_pending;  // excluded since the last draw, unsorted
};

class DIYTokeniser {
public:
    DIYTokeniser(const DIYTokeniserSettings &settings, DIYStaging &staging, WordIdSource &ids);

    // Called every 10,000 characters with the position and the text's length; returning false
    // stops reading the text, which is then finished with what was read.
    using Progress = std::function<bool(qsizetype position, qsizetype length)>;

    // Tokenises one text. sentenceBase is the largest sentenceno before this text and grows by
    // the text's sentences; corpusTokenCount grows by its tokens.
    DIYTextResult tokenisediytext(const QString &text, std::int32_t textid, std::int32_t &sentenceBase,
                                  std::int64_t &corpusTokenCount, const Progress &progress = {});

    ~DIYTokeniser();
    DIYTokeniser(const DIYTokeniser &) = delete;
    DIYTokeniser &operator=(const DIYTokeniser &) = delete;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kv::diy
