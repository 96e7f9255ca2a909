// The DIY tokeniser and sentence splitter.

#include "diytokeniser.h"

#include "querysyntax.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kv::diy {

using kv::search::normalisewordcase;

namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kTab = u'\t';
constexpr char16_t kApostrophe = u'\'';
constexpr char16_t kRightQuote = 0x2019;
constexpr qsizetype kMaxTokenLength = 45;
constexpr std::int32_t kBlockSize = 400;

// The ASCII separators as a table filled at compile time. The apostrophe and "&" are not in it, so
// "don't" reaches finishdiytoken whole and an entity gathers in the token until its ";" arrives.
struct AsciiSeparators {
    std::array<bool, 128> is{};
    constexpr AsciiSeparators()
    {
        for (char c : std::string_view(" ,<>.()[]}{/\\=+#*%!?:;-\"\r\n\t"))
            is[static_cast<unsigned char>(c)] = true;
    }
};
constexpr AsciiSeparators kAsciiSeparators;

// 0x2019 is not listed although 0x2018 is: the right quote may be the apostrophe inside a word and
// is dealt with in finishdiytoken, while the left quote ends the token before it.
bool isseparatorchar(char16_t c)
{
    if (c < 128)
        return kAsciiSeparators.is[c];
    switch (c) {
    case 0x058A:
    case 0x05BE:
    case 0x2018:
    case 0x201C:
    case 0x201D:
    case 0x2E3A:
    case 0x2E3B:
    case 0xFE58:
    case 0xFE63:
    case 0xFF0D:
        return true;
    default:
        return c >= 0x2010 && c <= 0x2015;
    }
}

// These characters are treated as a plain blank. The ordinary space is not among them, which is
// why callers test for kBlank as well.
bool isblankclass(char16_t c)
{
    if (c < 0x80)
        return c == 0x000C;
    switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isbreakwhitespace(char16_t c)
{
    return c == kBlank || c == kCR || c == kLF || c == kTab;
}

bool isdigit09(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isapostrophe(char16_t c)
{
    return c == kApostrophe || c == kRightQuote;
}

bool isstop(char16_t c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool isopeningbracket(char16_t c)
{
    return c == kBlank || c == u'(' || c == u'[' || c == u'{';
}

// Line and paragraph separators are read as line feeds; the stored text keeps them.
char16_t readable(char16_t c)
{
    return (c == 0x0085 || c == 0x2028 || c == 0x2029) ? kLF : c;
}

// Parses a decimal number, or a hexadecimal one after "$", into one character. Codes that
// cannot stand in well-formed text (0, lone surrogates, beyond Unicode) give nothing.
QString entitynumbertochar(QStringView number)
{
    int base = 10;
    if (number.startsWith(u'$')) {
        base = 16;
        number = number.mid(1);
    }
    if (number.isEmpty())
        return {};
    char32_t code = 0;
    for (QChar qc : number) {
        const char16_t c = qc.unicode();
        int digit;
        if (isdigit09(c))
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return {};
        // The check after each digit keeps the sum within 32 bits: the largest code that gets
        // through is 0x10FFFF, and 16 times that plus 15 still fits. A long run of digits is
        // therefore turned down instead of wrapping round to a valid code.
        code = code * base + digit;
        if (code > 0x10FFFF)
            return {};
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return QString::fromUcs4(&code, 1);
}

// Turns an entity's name, without "&" and ";", into what entitynumbertochar reads: "#65" becomes
// "65" and "#x41" becomes "$41", and both end as "A".
QString entitynumbertext(QStringView name)
{
    if (name.size() >= 2 && (name[1] == u'x' || name[1] == u'X'))
        return QLatin1Char('$') + name.mid(2).toString();
    return name.mid(1).toString();
}

// The five names are matched with their case. Anything else is tried as a number, so "nbsp" comes
// back empty and the caller goes on to treat the ";" as an ordinary separator.
QString entityreplacement(QStringView name)
{
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"apos")
        return QStringLiteral("'");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    return entitynumbertochar(entitynumbertext(name));
}

// The staging vectors of a large import reach hundreds of megabytes. Growing them ahead of a
// text, into memory marked for huge pages, saves most of the page faults that otherwise cost
// more than the tokenising itself.
template <typename V> void makeroom(V &rows, std::size_t extra)
{
    using T = typename V::value_type;
    if (rows.capacity() - rows.size() >= extra)
        return;
    // The new block has at least twice the old capacity, so the cost of copying the rows stays
    // spread over many texts.
    V grown;
    grown.reserve(std::max(rows.size() + extra, rows.capacity() * 2));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(grown.data());
    // The advice covers whole 2 MiB pages inside the block: the start is rounded up, the end down,
    // and a block that holds no such page is left alone. It is given before the insert, while the
    // new memory has not yet been written.
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (begin + grown.capacity() * sizeof(T)) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
    grown.insert(grown.end(), rows.begin(), rows.end());
    rows.swap(grown);
}

// Blocks from this size on are mapped; smaller ones come from the heap.
constexpr std::size_t kMappedStagingBytes = std::size_t(64) << 10;

// One step of the splitmix64 generator. It moves `state` on, so successive calls yield the
// successive round keys.
std::uint64_t splitmix64(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

// Failure throws std::bad_alloc on both paths. The size alone picks the path, and nothing in the
// block records which one it was.
void *diystagingallocate(std::size_t bytes)
{
#if defined(__linux__)
    if (bytes >= kMappedStagingBytes) {
        void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return block;
    }
#endif
    return ::operator new(bytes);
}

// `bytes` must be the size given to diystagingallocate, because the same threshold decides here
// between munmap and operator delete. A different figure could hand a mapped block to the heap.
// Null is ignored.
void diystagingfree(void *block, std::size_t bytes)
{
    if (!block)
        return;
#if defined(__linux__)
    if (bytes >= kMappedStagingBytes) {
        munmap(block, bytes);
        return;
    }
#endif
    ::operator delete(block);
}

// ---------------------------------------------------------------------------------------------
// Settings

QStringList DIYTokeniserSettings::defaultKeepPunctuation()
{
    // Matching is case-sensitive, hence both spellings. isdiytokenseparator looks up the token
    // plus the character just read, so an entry with an inner stop, such as "e.g.", would need
    // "e." in the set too to get past its first stop.
    return {QStringLiteral("dr."),   QStringLiteral("Dr."),   QStringLiteral("Hon."),  QStringLiteral("hon."),
            QStringLiteral("Mr."),   QStringLiteral("mr."),   QStringLiteral("Mrs."),  QStringLiteral("mrs."),
            QStringLiteral("Ms."),   QStringLiteral("ms."),   QStringLiteral("Prof."), QStringLiteral("prof."),
            QStringLiteral("op."),   QStringLiteral("cit."),  QStringLiteral("Op."),   QStringLiteral("Cit."),
            QStringLiteral("ibid."), QStringLiteral("Ibid."), QStringLiteral("et."),   QStringLiteral("al."),
            QStringLiteral("Et."),   QStringLiteral("Al.")};
}

QStringList DIYTokeniserSettings::defaultSentenceBreakTags()
{
    return {QStringLiteral("<p "),     QStringLiteral("<p>"),   QStringLiteral("</p>"),   QStringLiteral("<s "),
            QStringLiteral("<s>"),     QStringLiteral("</s>"),  QStringLiteral("<head "), QStringLiteral("<head>"),
            QStringLiteral("</head>"), QStringLiteral("<h1 "),  QStringLiteral("<h1>"),   QStringLiteral("</h1>"),
            QStringLiteral("<h2 "),    QStringLiteral("<h2>"),  QStringLiteral("</h2>"),  QStringLiteral("<h3 "),
            QStringLiteral("<h3>"),    QStringLiteral("</h3>"), QStringLiteral("<h4 "),   QStringLiteral("<h4>"),
            QStringLiteral("</h4>")};
}

DIYTokeniserSettings DIYTokeniserSettings::defaults()
{
    DIYTokeniserSettings s;
    s.keepPunctuation = setFromLines(defaultKeepPunctuation().join(u'\n'));
    s.sentenceBreakTags = setFromLines(defaultSentenceBreakTags().join(u'\n'));
    return s;
}

// Lines are taken as written, without trimming, so a blank at either end of a line is part of the
// entry.
QSet<QString> DIYTokeniserSettings::setFromLines(const QString &memoText)
{
    QSet<QString> set;
    set.reserve(30);
    // A memo's lines end in CR LF, LF or CR; an empty line can never match a token or a tag.
    qsizetype start = 0;
    const qsizetype n = memoText.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && memoText[end] != QLatin1Char('\r') && memoText[end] != QLatin1Char('\n'))
            ++end;
        if (end > start)
            set.insert(memoText.mid(start, end - start));
        if (end + 1 < n && memoText[end] == QLatin1Char('\r') && memoText[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return set;
}

// ---------------------------------------------------------------------------------------------
// Staging

std::uint32_t FormPool::intern(const QString &form)
{
    // An id is the form's index in m_forms, given in order of first sight. The map and the vector
    // must therefore grow together.
    if (const auto it = m_ids.constFind(form); it != m_ids.cend())
        return *it;
    const auto id = static_cast<std::uint32_t>(m_forms.size());
    m_ids.insert(form, id);
    m_forms.push_back(form);
    return id;
}

// Instances and pairs hold form ids from the pool, so the three are emptied together. Swapping
// with empty containers releases their memory, where clear() would keep the capacity.
void DIYStaging::clear()
{
    forms = FormPool();
    StagedInstances().swap(instances);
    StagedPairs().swap(pairs);
}

// ---------------------------------------------------------------------------------------------
// Word ids: a keyed Feistel permutation of a counter, walked into 0 .. 2147483646, so that ids
// are random-looking and still never repeat.

namespace {
constexpr std::uint32_t kWordIdRange = 2147483647u; // values 0 .. 2147483646
}

// The same seed gives the same keys, and so the same sequence of ids before exclusions.
WordIdSource::WordIdSource(std::uint64_t seed)
{
    std::uint64_t state = seed;
    for (auto &key : m_keys)
        key = static_cast<std::uint32_t>(splitmix64(state));
}

// Each round swaps the halves and XORs a mix of one into the other, which can be undone whatever
// the mix is. The mapping of 32-bit values is therefore one-to-one, and two counters cannot give
// the same value.
std::uint32_t WordIdSource::permute(std::uint32_t x) const
{
    std::uint32_t left = x >> 16;
    std::uint32_t right = x & 0xFFFFu;
    for (const std::uint32_t key : m_keys) {
        std::uint32_t f = (right ^ key) * 0x7FEB352Du;
        f ^= f >> 15;
        f *= 0x846CA68Bu;
        f ^= f >> 16;
        const std::uint32_t next = left ^ (f & 0xFFFFu);
        left = right;
        right = next;
    }
    return (left << 16) | right;
}

// Values from exclude() wait in m_pending until a lookup needs them, and are then sorted and
// merged into m_excluded in one go. That keeps exclude() cheap for long lists and m_excluded
// sorted and free of duplicates for the binary search.
bool WordIdSource::isexcluded(std::int32_t value)
{
    if (!m_pending.empty()) {
        std::sort(m_pending.begin(), m_pending.end());
        // The iterator has to come from insert itself, since growing the vector may move its
        // elements.
        const auto middle = m_excluded.insert(m_excluded.end(), m_pending.begin(), m_pending.end());
        std::inplace_merge(m_excluded.begin(), middle, m_excluded.end());
        m_excluded.erase(std::unique(m_excluded.begin(), m_excluded.end()), m_excluded.end());
        m_pending.clear();
    }
    return std::binary_search(m_excluded.begin(), m_excluded.end(), value);
}

// A source whose next() returns 0 on each call and leaves the counter untouched.
WordIdSource WordIdSource::placeholder()
{
    WordIdSource ids(0);
    ids.m_placeholder = true;
    return ids;
}

std::int32_t WordIdSource::next()
{
    if (m_placeholder)
        return 0;
    for (;;) {
        // The counter moves on for an excluded id as well, so skipped ids also use up the range.
        if (m_counter >= kWordIdRange)
            throw std::runtime_error("All word ids have been used.");
        // Cycle-walking keeps the permutation a bijection on the smaller range.
        std::uint32_t value = permute(static_cast<std::uint32_t>(m_counter++));
        // The range is just under half of the 32-bit values, so about every second value has to be
        // walked on. The walk must end, because the cycle leads back to the counter it started
        // from, and that lies in the range.
        while (value >= kWordIdRange)
            value = permute(value);
        const auto id = static_cast<std::int32_t>(value);
        if (m_excluded.empty() && m_pending.empty())
            return id;
        if (!isexcluded(id))
            return id;
    }
}

void WordIdSource::exclude(std::int32_t used)
{
    // Negative values are dropped because next() cannot produce them.
    if (used >= 0)
        m_pending.push_back(used);
}

// ---------------------------------------------------------------------------------------------
// The tokeniser

class DIYTokeniser::Impl {
public:
    // All three are held by reference, so the settings, the staging and the id source must outlive
    // the tokeniser.
    Impl(const DIYTokeniserSettings &settings, DIYStaging &staging, WordIdSource &ids)
        : m_settings(settings), m_staging(staging), m_ids(ids)
    {}

    DIYTextResult tokenisediytext(const QString &text, std::int32_t textid, std::int32_t &sentenceBase,
                                  std::int64_t &corpusTokenCount, const Progress &progress);

private:
    // One token of the window. Once used, start and end are 1-based positions in m_sentence, both
    // inclusive; lexclass is 1 for punctuation, 2 for a number in digits and 0 for other words.
    struct Slot {
        std::uint32_t form = 0;
        std::int32_t start = 0, end = 0;
        std::uint16_t lexclass = 0;
        bool used = false;
    };

    // The window is a ring: slot(0) is the oldest token, slot(8) the newest, and slot(4) the one
    // with room for four neighbours on either side. Moving m_head on by one turns the oldest slot
    // into slot(8) without copying the others.
    Slot &slot(int k) { return m_window[(m_head + k) % 9]; }
    void clearwindow(std::int32_t blanks);

    bool isdiytokenseparator(char16_t ch, bool blank);
    bool isdiysentencebreaktag() const { return !m_tag.isEmpty() && m_settings.sentenceBreakTags.contains(m_tag); }
    void finishdiytoken(const QString &token, bool punctuation, bool numberlike);
    void adddiytoken(const QString &form, const QString &raw, bool punctuation, bool numberlike);
    void writetempwordinstance(const Slot &s, std::int32_t kwicstart, std::int32_t kwicend);
    void writetemppair(std::uint32_t form1, std::uint32_t form2, int position);
    bool isdiysentenceend() const;
    bool ispagereference() const;
    void closediysentence(bool endoftext);
    qsizetype trailingspacecount() const;
    const QString &punctuationform(char16_t ch);

    // Five characters are as far back as isdiysentenceend and ispagereference look; index 0 is not
    // used.
    void shiftrecent(char16_t ch)
    {
        m_c[5] = m_c[4];
        m_c[4] = m_c[3];
        m_c[3] = m_c[2];
        m_c[2] = m_c[1];
        m_c[1] = ch;
    }

    const DIYTokeniserSettings &m_settings;
    DIYStaging &m_staging;
    WordIdSource &m_ids;

    // Buffers kept across texts so that their capacity is reused.
    QString m_token, m_sentence, m_tag, m_probe, m_single;
    std::vector<bool> m_keepfinal; // last characters of the keep-punctuation entries
    std::array<QString, 128> m_asciiforms;

    // Per text.
    DIYTextResult *m_result = nullptr;
    std::int32_t m_textid = 0, m_sentencebase = 0;
    // The caller's running total, raised by adddiytoken. Like m_result it points outside the
    // object and is valid during one tokenisediytext call.
    std::int64_t *m_corpustokens = nullptr;
    bool m_numberlike = true;
    std::array<char16_t, 6> m_c{}; // m_c[1] the last character read ... m_c[5]
    char16_t m_next = 0;
    bool m_intag = false, m_tagnameended = false, m_entityreplaced = false;
    std::int32_t m_paragraph = 1;
    // Set by a paragraph break and cleared by the next token, so that several breaks in a row
    // count as one.
    bool m_paragraphbreakdone = false;
    std::int32_t m_sentencecount = 0, m_tokencount = 0, m_wordnumber = 0, m_wordnumberintext = 0;
    QSet<std::uint32_t> m_texttypes, m_blocktypes;
    std::array<Slot, 9> m_window{};
    int m_head = 0;
};

// Empty slots still supply context bounds: a word with fewer than four words before it takes its
// kwicstart from an unused slot. They therefore hold the number of blanks that open the new
// sentence.
void DIYTokeniser::Impl::clearwindow(std::int32_t blanks)
{
    for (Slot &s : m_window)
        s = Slot{0, blanks, blanks, 0, false};
    m_head = 0;
}

// Beyond ASCII the result refers to m_single and holds until the next such call. Callers that pass
// it twice in one call use the same character both times.
const QString &DIYTokeniser::Impl::punctuationform(char16_t ch)
{
    if (ch < 128) {
        QString &form = m_asciiforms[ch];
        if (form.isEmpty())
            form = QString(QChar(ch));
        return form;
    }
    m_single = QString(QChar(ch));
    return m_single;
}

// Tells whether `ch` ends the current token. False means that it belongs to the token or has
// completed an entity. With an empty token a separator is never kept, so ".5" gives a stop and
// then "5".
bool DIYTokeniser::Impl::isdiytokenseparator(char16_t ch, bool blank)
{
    m_entityreplaced = false;
    if (!blank && !isseparatorchar(ch))
        return false;
    if (m_token.isEmpty())
        return true;
    if (m_settings.processEntities && ch == u'#' && m_c[1] == u'&')
        return false;
    // At the ";" the name after the last "&" is looked up and replaced inside the token: for
    // "AT&amp;T" the token "AT&amp" becomes "AT&", and the "T" then joins it. m_entityreplaced
    // tells the main loop to swallow the ";".
    if (m_settings.processEntities && ch == u';' && m_token.size() > 2) {
        const qsizetype amp = m_token.lastIndexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < m_token.size()) {
            const QString name = m_token.mid(amp + 1);
            const QString replacement = entityreplacement(name);
            if (!replacement.isEmpty()) {
                const qsizetype at = m_token.indexOf(QLatin1Char('&') + name);
                m_token.replace(at, name.size() + 1, replacement);
                m_entityreplaced = true;
                return false;
            }
        }
    } else if (isdigit09(m_next) && (ch == u',' || (ch == u'.' && m_numberlike))) {
        // Before a digit, a comma is kept in any token, but a stop just in one made of digits,
        // commas and stops so far: "3.14" stays whole, while "a.5" becomes three tokens.
        return false;
    }
    // m_keepfinal is either empty or has an entry for each of the 65536 code units, so after this
    // test any `ch` is a valid index.
    if (!m_keepfinal.empty() && m_keepfinal[ch]) {
        m_probe.resize(0);
        m_probe.append(m_token);
        m_probe.append(QChar(ch));
        if (m_settings.keepPunctuation.contains(m_probe))
            return false;
    }
    return true;
}

// Looks back over one to three white-space characters for a stop, or for a closing quote or
// bracket with a stop right before it, as in: He left." Runs of blanks reach m_c as a single one,
// so a wide gap does not hide the stop.
bool DIYTokeniser::Impl::isdiysentenceend() const
{
    if (!isbreakwhitespace(m_c[1]))
        return false;
    int at = 4;
    if (!isbreakwhitespace(m_c[2]))
        at = 2;
    else if (!isbreakwhitespace(m_c[3]))
        at = 3;
    const char16_t mark = m_c[at];
    const char16_t before = m_c[at + 1];
    if (isstop(mark))
        return true;
    switch (mark) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case u'}':
    case 0x2019:
    case 0x201D:
        return isstop(before);
    default:
        return false;
    }
}

// "p. 12" and "pp. 12" do not end a sentence.
bool DIYTokeniser::Impl::ispagereference() const
{
    // m_c runs backwards: after "(pp. " it holds the blank, ".", "p", "p" and "(" in m_c[1] to
    // m_c[5]. The bracket or blank is required so that a word that merely ends in "p" does not
    // match.
    if (m_c[2] != u'.' || m_c[3] != u'p')
        return false;
    return (m_c[4] == u'p' && isopeningbracket(m_c[5])) || isopeningbracket(m_c[4]);
}

// Splits a finished token into at most four: leading apostrophe, word, contracted ending, trailing
// apostrophe. They go to adddiytoken in text order, because that order sets their positions and
// neighbours.
void DIYTokeniser::Impl::finishdiytoken(const QString &token, bool punctuation, bool numberlike)
{
    m_paragraphbreakdone = false;

    qsizetype first = 0, last = token.size();
    char16_t leading = 0, trailing = 0;
    // A single apostrophe is left whole. Of two in a row both are taken off, and adddiytoken drops
    // the empty word between them.
    if (token.size() > 1) {
        if (isapostrophe(token[0].unicode()))
            leading = token[first++].unicode();
        if (last > first && isapostrophe(token[last - 1].unicode()))
            trailing = token[--last].unicode();
    }
    QString raw(token.constData() + first, last - first);
    QString form = normalisewordcase(raw);

    if (leading)
        adddiytoken(punctuationform(leading), punctuationform(leading), true, false);

    QString second, secondraw;
    const qsizetype n = form.size();
    // "it's" becomes "it" and "'s", "don't" becomes "do" and "n't". Endings with the curly
    // apostrophe get the same form as those with the straight one, so both spellings count as one
    // type. The length tests keep a bare "n't" from leaving an empty word.
    if (n > 2 && (form.contains(QChar(kApostrophe)) || form.contains(QChar(kRightQuote)))) {
        const char16_t z = form[n - 1].unicode();
        const char16_t y = form[n - 2].unicode();
        const QStringView tail3 = QStringView(form).right(3);
        qsizetype cut = 0;
        if (y == kApostrophe && (z == u's' || z == u'd' || z == u'm')) {
            second = form.right(2);
            cut = 2;
        } else if (y == kRightQuote && (z == u's' || z == u'd' || z == u'm')) {
            second = QLatin1Char('\'') + QChar(z);
            cut = 2;
        } else if (n > 3 && (tail3 == u"'ve" || tail3 == u"'re" || tail3 == u"'ll" || tail3 == u"n't")) {
            second = tail3.toString();
            cut = 3;
        } else if (n > 3 && (tail3 == u"\u2019ve" || tail3 == u"\u2019re" || tail3 == u"\u2019ll")) {
            second = QLatin1Char('\'') + tail3.mid(1).toString();
            cut = 3;
        } else if (n > 3 && tail3 == u"n\u2019t") {
            second = QStringLiteral("n't");
            cut = 3;
        }
        if (cut > 0) {
            // The sentence text keeps the apostrophe as written; only the form is folded.
            secondraw = raw.right(cut);
            // Both strings lose the same number of characters, which relies on normalisewordcase
            // keeping the length of the ending.
            form.chop(cut);
            raw.chop(cut);
        }
    }

    adddiytoken(form, raw, punctuation, numberlike);
    if (!second.isEmpty())
        adddiytoken(second, secondraw, false, false);
    if (trailing)
        adddiytoken(punctuationform(trailing), punctuationform(trailing), true, false);
}

void DIYTokeniser::Impl::adddiytoken(const QString &form, const QString &raw, bool punctuation, bool numberlike)
{
    if (form.isEmpty())
        return;
    const std::uint32_t id = m_staging.forms.intern(form);

    // Slots 5 to 8 hold the four tokens before this one. A pair is stored once, the smaller form
    // first, and the position places the second form relative to the first: 1 to 4 to its left, 5
    // to 8 to its right, with 4 and 5 adjacent. "a b" gives (a, b, 5) and "b a" gives (a, b, 4).
    // Equal forms take the left-hand numbers.
    for (int k = 5; k <= 8; ++k) {
        const Slot &s = slot(k);
        if (!s.used)
            continue;
        if (s.form != id && m_staging.forms.form(s.form) < form)
            writetemppair(s.form, id, 13 - k);
        else
            writetemppair(id, s.form, k - 4);
    }

    // The token in slot(4) now has its four followers, so its context is complete. It has to be
    // written before the ring turns, which moves it on to slot(3).
    writetempwordinstance(slot(4), slot(0).start, slot(8).end);

    m_head = (m_head + 1) % 9;
    std::uint16_t lexclass = punctuation ? 1 : (numberlike ? 2 : 0);
    Slot &newest = slot(8);
    newest.form = id;
    // Taken before `raw` is appended: with 10 characters in the sentence, "word" gets 11 to 14.
    // The end is reckoned from the form, so form and raw must be equally long.
    newest.start = static_cast<std::int32_t>(m_sentence.size()) + 1;
    newest.end = newest.start + static_cast<std::int32_t>(form.size()) - 1;
    newest.lexclass = lexclass;
    newest.used = true;

    m_sentence.append(raw);
    ++*m_corpustokens;
    ++m_tokencount;
    m_texttypes.insert(id);
    m_blocktypes.insert(id);

    DIYTextCounts &counts = m_result->counts;
    if (lexclass == 1) {
        ++counts.otherpunctuation;
    } else if (lexclass == 2) {
        ++counts.numbersindigits;
    } else {
        // The length is in UTF-16 units and at least 1, since empty forms have returned above. A
        // length of 14 goes to index 13, and 15 or more to the shared count.
        const auto length = static_cast<std::int32_t>(form.size());
        counts.totalwordlengths += length;
        if (length <= 14)
            ++counts.letterwordcount[length - 1];
        else
            ++counts.letterwordcount15ormore;
        ++counts.subtotalwords;
    }

    // STTRTotal sums the distinct forms of complete blocks, punctuation included. A text of 1000
    // tokens has two blocks, and its last 200 tokens add nothing.
    if (m_tokencount % kBlockSize == 0) {
        ++counts.STTRblocks;
        counts.STTRTotal += static_cast<std::int32_t>(m_blocktypes.size());
        m_blocktypes.clear();
        m_blocktypes.reserve(kBlockSize);
    }
}

void DIYTokeniser::Impl::writetempwordinstance(const Slot &s, std::int32_t kwicstart, std::int32_t kwicend)
{
    // slot(4) is still empty while the first five tokens of a sentence are added. Such a call must
    // not use up a word number or an id.
    if (!s.used)
        return;
    ++m_wordnumber;
    ++m_wordnumberintext;
    // The open sentence's number is one above the count, because m_sentencecount rises when the
    // sentence is closed.
    m_staging.instances.push_back(StagedInstance{s.form, m_textid, m_sentencebase + m_sentencecount + 1, m_wordnumber,
                                                 m_ids.next(), s.start, s.end, kwicstart, kwicend, s.lexclass,
                                                 m_wordnumberintext});
}

void DIYTokeniser::Impl::writetemppair(std::uint32_t form1, std::uint32_t form2, int position)
{
    m_staging.pairs.push_back(StagedPair{form1, form2, static_cast<std::uint8_t>(position)});
}

qsizetype DIYTokeniser::Impl::trailingspacecount() const
{
    qsizetype length = m_sentence.size();
    while (length > 0 && m_sentence[length - 1].unicode() <= 0x20)
        --length;
    // Never cut into the last token: a token of control characters would otherwise leave its
    // instances pointing into a sentence that is not written.
    if (const Slot &newest = m_window[(m_head + 8) % 9]; newest.used)
        length = std::max<qsizetype>(length, newest.end);
    return m_sentence.size() - length;
}

void DIYTokeniser::Impl::closediysentence(bool endoftext)
{
    // The last tokens, five at most, still wait in slots 4 to 8 for followers that will not come.
    // They are written before m_sentencecount rises, so that they carry the number of their own
    // sentence, and their context ends at its last token.
    int first = 4;
    while (first <= 8 && !slot(first).used)
        ++first;
    for (int k = first; k <= 8; ++k)
        writetempwordinstance(slot(k), slot(k - 4).start, slot(8).end);

    const qsizetype blanks = trailingspacecount();
    const qsizetype length = m_sentence.size() - blanks;
    std::vector<DIYSentenceRow> &rows = m_result->sentences;

    // With nothing but blanks since the last sentence no row is made. At the end of the text,
    // however, the previous row turns out to be the last one and gets the code for that.
    if (length == 0) {
        if (endoftext && m_sentencecount >= 1) {
            DIYSentenceRow &lastrow = rows.back();
            if (m_paragraph == 1)
                lastrow.paragraphfeature = m_sentencecount == 1 ? 60 : 44;
            else
                lastrow.paragraphfeature = lastrow.paragraphfeature == 48 ? 56 : 40;
        }
    } else {
        ++m_sentencecount;
        bool sameparagraph = false;
        if (!rows.empty() && rows.back().paragraphno == m_paragraph) {
            sameparagraph = true;
            // After the first paragraph, a sentence is entered as the last of its paragraph and
            // corrected when another follows: three sentences go from 48 to 16, 32 and then to 16,
            // 0, 32.
            std::uint8_t &feature = rows.back().paragraphfeature;
            if (feature == 48)
                feature = 16;
            else if (feature == 32)
                feature = 0;
        }
        // In the first paragraph the text's first sentence gets 20 and later ones 4, or 60 and 44
        // if they end the text. In later paragraphs the sentence that ends the text gets 56 if it
        // also opens its paragraph, otherwise 40.
        std::uint8_t feature;
        if (m_paragraph == 1)
            feature = m_sentencecount == 1 ? (endoftext ? 60 : 20) : (endoftext ? 44 : 4);
        else if (sameparagraph)
            feature = endoftext ? 40 : 32;
        else
            feature = endoftext ? 56 : 48;
        rows.push_back(DIYSentenceRow{m_textid, m_paragraph, m_sentencebase + m_sentencecount,
                                      QString(m_sentence.constData(), length), feature});
    }

    // The blanks cut from the row open the next sentence. In "Hello. World" one blank is carried
    // over, "World" starts at 2, and the empty slots get the matching 1.
    m_sentence.fill(QChar(kBlank), blanks);
    clearwindow(static_cast<std::int32_t>(blanks));
    m_wordnumber = 0;
}

// `sentenceBase` is the number of the last sentence before this text. Numbering goes on from it,
// and it is raised once at the end, so texts can be run one after another.
DIYTextResult DIYTokeniser::Impl::tokenisediytext(const QString &text, std::int32_t textid, std::int32_t &sentenceBase,
                                                  std::int64_t &corpusTokenCount, const Progress &progress)
{
    DIYTextResult result;
    m_result = &result;
    m_textid = textid;
    m_sentencebase = sentenceBase;
    m_corpustokens = &corpusTokenCount;

    m_token.resize(0);
    m_sentence.resize(0);
    m_tag.resize(0);
    m_numberlike = true;
    m_c.fill(0);
    m_next = 0;
    m_intag = m_tagnameended = m_entityreplaced = false;
    m_paragraph = 1;
    m_paragraphbreakdone = false;
    m_sentencecount = m_tokencount = m_wordnumber = m_wordnumberintext = 0;
    m_texttypes.clear();
    m_texttypes.reserve(1000);
    m_blocktypes.clear();
    m_blocktypes.reserve(kBlockSize);
    clearwindow(0);

    // Most tokens end without forming a keep-punctuation entry; a table of the entries' last
    // characters spares the set lookup for them.
    m_keepfinal.assign(m_settings.keepPunctuation.isEmpty() ? 0 : 0x10000, false);
    for (const QString &entry : m_settings.keepPunctuation) {
        if (!entry.isEmpty())
            m_keepfinal[entry.back().unicode()] = true;
    }

    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    // About one token in four characters in running text, each with up to four pairs.
    makeroom(m_staging.instances, std::size_t(length / 4 + 16));
    makeroom(m_staging.pairs, std::size_t(length + 64));
    for (qsizetype i = 1; i <= length; ++i) {
        // A stop requested by `progress` leaves the loop but not the method: the open sentence is
        // still closed and the counts are filled in, so the result covers the part that was read.
        if (i % 10000 == 0 && progress && !progress(i, length)) {
            result.stopped = true;
            break;
        }
        const char16_t ch = readable(chars[i - 1]);
        const bool blank = isblankclass(ch);
        m_next = i < length ? readable(chars[i]) : 0;

        // A full token takes nothing more: a separator character ends it whatever would have
        // kept it (a digit after "," or ".", an entity's ";", a listed word), and any other
        // character starts a new token. A character outside the BMP is never split.
        const bool full =
            m_token.size() >= kMaxTokenLength ||
            (m_token.size() == kMaxTokenLength - 1 && QChar::isHighSurrogate(ch) && QChar::isLowSurrogate(m_next));
        bool separator;
        if (full && (blank || isseparatorchar(ch))) {
            // isdiytokenseparator is not called on this path, so the flag is cleared by hand. Left
            // set from an entity, it would keep this separator out of m_c.
            m_entityreplaced = false;
            separator = true;
        } else {
            separator = isdiytokenseparator(ch, blank);
        }
        // A run of 100 letters becomes tokens of 45, 45 and 10.
        const bool capped = !separator && full;

        if (separator) {
            if (!m_token.isEmpty()) {
                finishdiytoken(m_token, false, m_numberlike);
            } else if (isdiysentenceend() &&
                       (ch == u'(' || ch == u'[' || ch == u'{' || ch == u'"' || ch == 0x201C || ch == 0x2018)) {
                // An opening bracket or quote after a sentence end belongs to the next sentence,
                // so the old one is closed before the character is added.
                closediysentence(false);
            }

            // The angle brackets read here do not become tokens. With skipTags off, the text
            // between them is tokenised like any other.
            if (ch == u'<') {
                m_intag = true;
                m_tagnameended = false;
                m_tag.resize(0);
                m_tag.append(QLatin1Char('<'));
            } else if (ch == u'>') {
                m_intag = false;
                m_tag.append(QLatin1Char('>'));
                // Comes before the paragraph number rises below, so that the sentence closed here
                // keeps the old paragraph in its row.
                if (m_settings.skipTags && isdiysentencebreaktag() && m_tokencount >= 1)
                    closediysentence(false);
                // Modes 26 and 27 start a paragraph at a p tag, modes 25 and 27 at an empty line,
                // which is tested further down.
                if (m_settings.skipTags && !m_paragraphbreakdone &&
                    (m_settings.paragraphMode == 26 || m_settings.paragraphMode == 27) && m_tag.size() > 2) {
                    if ((m_tag.compare(QLatin1String("<p/>"), Qt::CaseInsensitive) == 0 ||
                         m_tag.compare(QLatin1String("<p>"), Qt::CaseInsensitive) == 0) &&
                        m_tokencount >= 1) {
                        ++m_paragraph;
                        m_paragraphbreakdone = true;
                    }
                }
                m_tag.resize(0);
            } else if (!m_settings.skipTags || !m_intag) {
                // A punctuation character is a token of its own. Under singleLineSpace a line feed
                // adds a blank unless one of the two characters before it was a line feed, so an
                // empty line adds one blank, not two, with either LF or CR LF.
                if (!blank && !isbreakwhitespace(ch))
                    finishdiytoken(punctuationform(ch), true, false);
                else if (blank || ch == kBlank)
                    m_sentence.append(QChar(kBlank));
                else if (ch == kLF && m_settings.singleLineSpace && m_c[1] != kLF && m_c[2] != kLF)
                    m_sentence.append(QChar(kBlank));
            } else if (blank || ch == kBlank) {
                // The tag text stops at the first blank, so a p tag with attributes is looked up
                // as the bare p tag.
                m_tagnameended = true;
            } else if (!m_tagnameended) {
                m_tag.append(QChar(ch));
            }
            m_token.resize(0);
            m_numberlike = true;
        } else {
            if (capped) {
                finishdiytoken(m_token, false, m_numberlike);
                m_token.resize(0);
                m_numberlike = true;
            }
            // What follows decides whether a stop ended the sentence: "approx. five" runs on
            // because of the small letter, "It rained. Then" is split. A digit after a page
            // reference runs on too.
            if (m_token.isEmpty() && !m_entityreplaced && isdiysentenceend() && !(ch >= u'a' && ch <= u'z') &&
                !(isdigit09(ch) && ispagereference())) {
                closediysentence(false);
            }
            if (!m_entityreplaced) {
                if (!m_settings.skipTags || !m_intag) {
                    // One character other than a digit, comma or stop makes the whole token a
                    // word, and the flag stays down until the next token begins.
                    if (!(ch == u',' || ch == u'.' || isdigit09(ch)))
                        m_numberlike = false;
                    m_token.append(QChar(ch));
                } else if (!m_tagnameended) {
                    m_tag.append(QChar(ch));
                }
            }
        }

        // The ";" has been used up by the entity, so it must not appear among the recent
        // characters.
        if (m_entityreplaced)
            continue;
        if (m_c[1] == kBlank && (ch == kBlank || blank))
            continue;
        // The second line feed of LF LF or CR LF CR LF marks an empty line; a line that holds a
        // blank does not. The token test lets empty lines at the start of a text leave the
        // paragraph number at 1.
        if ((m_settings.paragraphMode == 25 || m_settings.paragraphMode == 27) && ch == kLF &&
            (m_c[1] == kLF || (m_c[1] == kCR && m_c[2] == kLF)) && !m_paragraphbreakdone && m_tokencount >= 1) {
            closediysentence(false);
            ++m_paragraph;
            m_paragraphbreakdone = true;
        }
        shiftrecent(blank ? kBlank : ch);
    }

    if (!m_token.isEmpty())
        finishdiytoken(m_token, false, m_numberlike);
    // A break with nothing after it starts no paragraph.
    if (m_paragraphbreakdone)
        --m_paragraph;
    // Needs the corrected paragraph number, since that number chooses the code of the text's last
    // row.
    closediysentence(true);
    sentenceBase += m_sentencecount;

    DIYTextCounts &counts = result.counts;
    counts.textid = textid;
    // Counts all tokens, punctuation and numbers included, as typecount does for the distinct
    // forms.
    counts.subtotal = m_tokencount;
    counts.typecount = static_cast<std::int32_t>(m_texttypes.size());
    counts.SBlockSize = kBlockSize;
    counts.sentencecount = m_sentencecount;
    counts.paragraphcount = m_paragraph;

    m_result = nullptr;
    m_corpustokens = nullptr;
    return result;
}

// ---------------------------------------------------------------------------------------------

DIYTokeniser::DIYTokeniser(const DIYTokeniserSettings &settings, DIYStaging &staging, WordIdSource &ids)
    : m_impl(std::make_unique<Impl>(settings, staging, ids))
{}

// Defined here because the unique_ptr can destroy Impl only where the class is complete.
DIYTokeniser::~DIYTokeniser() = default;

DIYTextResult DIYTokeniser::tokenisediytext(const QString &text, std::int32_t textid, std::int32_t &sentenceBase,
                                            std::int64_t &corpusTokenCount, const Progress &progress)
{
    return m_impl->tokenisediytext(text, textid, sentenceBase, corpusTokenCount, progress);
}

} // namespace kv::diy
