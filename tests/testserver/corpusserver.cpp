/*
 * Serves a corpus over loopback HTTP in the DataSnap REST form, working out answers from the
 * indexed texts and letting a test replace, spoil or delay them. CorpusServer keeps the settings
 * and Front, on a thread of its own, takes the requests; both reach the same State through a
 * shared pointer. A POST is parsed, checked against the declared parameters, recorded and
 * authorised, then passed by method name to the code that builds its tables and strings. The
 * corpora are fixed before the thread starts and are read without a lock, while the changeable
 * settings are copied out under the mutex. Opening a port is a blocking call into the server
 * thread, so that thread must already be running.
 */
#include "corpusserver.h"

#include "concordance.h"
#include "dataset/dataset.h"
#include "diycompare.h"
#include "multisearch.h"
#include "primingmodel.h"
#include "researchtools.h"
#include "suggestionmodel.h"
#include "tablepacket.h"
#include "textinfo.h"

#include <QAbstractHttpServer>
#include <QBuffer>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// What CorpusServer and Front share. The corpora and the icon are set before the server thread
// starts and stay unchanged, so they are read without the mutex; the members below the mutex are
// changed by the test's thread while requests run.
struct CorpusServer::State {
    std::shared_ptr<const Corpus> corpus;
    std::shared_ptr<const Corpus> brown; // null when not served
    QByteArray icon;                     // the corpora's display_icon, a small PNG

    mutable QMutex mutex; // guards everything below
    QString user = QStringLiteral("kvoread");
    QString password = QStringLiteral("kv301");
    QString version = QStringLiteral("3.30.1");
    // In the order of setLimits: files, pairs or instances, headwords, multi-search terms.
    // echoserver2 sends them in this order after the version.
    int limits[4] = {10000, 10000000, 10000000, 20};
    QString newsAlert = QStringLiteral("The test corpus was indexed when the server started.");
    QList<CorpusListing> listings;
    QList<WordList> wordLists;
    int plotLimit = 0;
    QHash<QString, MethodBehaviour> behaviours;
    QList<ServerCall> calls;
    // Keyed by port and method name, so the same method can act differently on two ports of one
    // server.
    QHash<QPair<quint16, QString>, MethodBehaviour> portBehaviours;

    // Under the mutex.
    MethodBehaviour behaviourFor(const QString &method, quint16 port) const
    {
        // A port's entry replaces the general one as a whole; the two are not merged field by
        // field. With neither, value() gives a default MethodBehaviour.
        const auto onPort = portBehaviours.constFind({port, method});
        return onPort != portBehaviours.constEnd() ? *onPort : behaviours.value(method);
    }
};

namespace {

constexpr int kFeatureCount = kPrimingFeatureCount;

// A failure the server reports to the client as {"error": message}.
struct ServerException {
    // Not derived from std::exception, so code that catches failures needs a handler for this type
    // as well as one for the standard exceptions.
    QString message;
};

// An empty category list means the whole corpus. Names are resolved by categoryId, which gives 0
// for an unknown name; category ids start at 1, so such a name matches no text.
bool inListing(const Corpus &corpus, const CorpusListing &listing, const CorpusText &text)
{
    if (listing.textCategories.isEmpty())
        return true;
    for (const QString &name : listing.textCategories) {
        if (corpus.categoryId(name) == text.category)
            return true;
    }
    return false;
}

// Builds one data packet. Each row must hold its values in the order of the field definitions, and
// the definitions have to be in place before createDataSet, which comes before the first record.
QByteArray packetOf(QList<FieldDef> fields, const QList<QVariantList> &rows)
{
    DataSet table;
    table.fieldDefs() = std::move(fields);
    table.createDataSet();
    for (const QVariantList &row : rows)
        table.appendRecord(row);
    return table.data();
}

QByteArray makeIcon()
{
    // The buffer writes into `png` through the pointer, so the array holds the encoded image once
    // save() returns.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 180));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The order matters: start-up data carries frequency tables for the last two corpora listed.
// Without an access code those are the sample and fiction corpora; with the academic code the list
// grows to three and they are the sample and academic ones.
QList<CorpusListing> defaultListings()
{
    CorpusListing fiction;
    fiction.schema = QStringLiteral("kvofiction");
    fiction.displayName = QStringLiteral("Kvo Fiction Sample");
    fiction.category = QStringLiteral("Sample corpora");
    fiction.details = QStringLiteral("<B>Kvo Fiction Sample</B><BR>Short stories written for the tests.");
    fiction.status = QStringLiteral("Available");
    fiction.textCategories = {QStringLiteral("Fiction")};
    // Not a web page: the client must refuse to open it.
    fiction.url = QStringLiteral("file:///srv/kvo/fiction");

    CorpusListing academic;
    academic.schema = QStringLiteral("kvoacademic");
    academic.displayName = QStringLiteral("Kvo Academic Sample");
    academic.category = QStringLiteral("Special access");
    academic.details = QStringLiteral("<B>Kvo Academic Sample</B><BR>Academic prose, by access code.");
    academic.status = QStringLiteral("Special");
    academic.textCategories = {QStringLiteral("Academic")};
    academic.accessCode = QStringLiteral("4711");

    CorpusListing sample;
    sample.schema = QStringLiteral("kvosample");
    sample.displayName = QStringLiteral("Kvo Sample Corpus");
    sample.category = QStringLiteral("Sample corpora");
    sample.details = QStringLiteral("<B>Kvo Sample Corpus</B><BR>News, fiction and academic prose.");
    sample.status = QStringLiteral("Allow Full Text");
    sample.url = QStringLiteral("https://corpora.example.org/kvosample");
    return {fiction, academic, sample};
}

// The source name sends corpusOf to the Brown corpus instead of the main one. No text categories
// are given, so the listing covers the whole of it.
CorpusListing brownListing()
{
    CorpusListing brown;
    brown.schema = QStringLiteral("brown");
    brown.displayName = QStringLiteral("Brown Corpus");
    brown.category = QStringLiteral("Reference corpora");
    brown.details = QStringLiteral("<B>Brown Corpus</B><BR>Edited American English of 1961: 500 texts in 15 genres.");
    brown.status = QStringLiteral("Allow Full Text");
    brown.source = QStringLiteral("brown");
    return brown;
}

// Clients ask for a list by its id, so ids must differ. The id -1 is taken: wordListData reads it
// as the word list of the corpus itself.
QList<WordList> defaultWordLists()
{
    return {
        {1,
         QStringLiteral("Everyday verbs"),
         QStringLiteral("Common verbs of everyday English."),
         QStringLiteral("public"),
         {QStringLiteral("walk"), QStringLiteral("open"), QStringLiteral("read"), QStringLiteral("find"),
          QStringLiteral("take"), QStringLiteral("bring"), QStringLiteral("keep")}},
        {2,
         QStringLiteral("Weather and water"),
         QStringLiteral("Words about rain, rivers and the sea."),
         QStringLiteral("public"),
         {QStringLiteral("rain"), QStringLiteral("river"), QStringLiteral("storm"), QStringLiteral("flood"),
          QStringLiteral("water"), QStringLiteral("drought"), QStringLiteral("sea")}},
    };
}

// Open listings are kept in any case; one with an access code is kept only when the
// comma-separated codes hold exactly that code. Spaces around a code do not count, so "a, b" gives
// "a" and "b". The order of the listings is kept, which the start-up answer depends on.
QList<CorpusListing> listingsForCodes(const QList<CorpusListing> &all, const QString &accessCodes)
{
    QStringList codes;
    for (const QString &code : accessCodes.split(u',', Qt::SkipEmptyParts))
        codes << code.trimmed();
    QList<CorpusListing> listed;
    for (const CorpusListing &l : all) {
        if (l.accessCode.isEmpty() || codes.contains(l.accessCode))
            listed << l;
    }
    return listed;
}

QByteArray corporaPacketOf(const QList<CorpusListing> &listings, const QByteArray &icon)
{
    // Ten values a row, in the order of the ten fields declared below; the same icon goes with
    // each corpus.
    QList<QVariantList> rows;
    for (const CorpusListing &l : listings) {
        rows.append(
            {l.schema, l.displayName, l.category, l.details, l.language, l.status, l.url, l.greyOutList, icon, 0});
    }
    return packetOf({{QStringLiteral("corpus_schema"), FieldType::String, 45},
                     {QStringLiteral("corpus_display_name"), FieldType::String, 100},
                     {QStringLiteral("corpus_category"), FieldType::String, 100},
                     {QStringLiteral("corpus_details"), FieldType::Memo},
                     {QStringLiteral("corpus_language"), FieldType::String, 45},
                     {QStringLiteral("corpus_status"), FieldType::String, 100},
                     {QStringLiteral("corpus_url"), FieldType::String, 255},
                     {QStringLiteral("grey_out_list"), FieldType::String, 255},
                     {QStringLiteral("display_icon"), FieldType::Blob},
                     {QStringLiteral("ds1"), FieldType::Int32}},
                    rows);
}

// Each word of the listing read as a one-word line; a listing may leave one feature's row out.
QByteArray primingPacketOf(const Corpus &corpus, const CorpusListing &listing)
{
    // One flag per text, at index text id - 1, since text ids run from 1 in the order of texts().
    QList<bool> texts;
    texts.reserve(corpus.texts().size());
    for (const CorpusText &text : corpus.texts())
        texts << inListing(corpus, listing, text);
    return primingNormPacket(primingNormOf(corpus, texts), listing.normWithoutFeature);
}

// Adds up tokens by category over the listing's texts only, so the shares are of the listing and
// not of the whole corpus. With 300 and 100 tokens the total is 400 and the rows say 75 and 25.
// Each share is rounded by itself, so the sum can miss 100: three equal categories give 33 each,
// 99 together.
QByteArray categoryPacketOf(const Corpus &corpus, const CorpusListing &listing)
{
    QHash<int, int> tokens;
    int total = 0;
    for (const CorpusText &text : corpus.texts()) {
        if (inListing(corpus, listing, text)) {
            tokens[text.category] += text.tokenCount;
            total += text.tokenCount;
        }
    }
    QList<QVariantList> rows;
    for (const CorpusCategory &c : corpus.categories()) {
        // A category with no text in the listing gets no row; the others keep their corpus ids, so
        // the ids sent can have gaps.
        if (!tokens.contains(c.id))
            continue;
        const int count = tokens.value(c.id);
        rows.append({c.id, c.name, count, wholePercent(count, total)});
    }
    return packetOf({{QStringLiteral("idcb_text_categories"), FieldType::Int32},
                     {QStringLiteral("cb_category"), FieldType::String, 45},
                     {QStringLiteral("cb_token_count"), FieldType::Int32},
                     {QStringLiteral("cb_overall_proportion"), FieldType::Int32}},
                    rows);
}

// The words themselves are not in this table; a client gets them by id through getawordlist.
QByteArray wordListsPacketOf(const QList<WordList> &lists)
{
    QList<QVariantList> rows;
    for (const WordList &w : lists)
        rows.append({w.id, w.displayName, w.details, w.status});
    return packetOf({{QStringLiteral("idword_lists"), FieldType::Int32},
                     {QStringLiteral("display_name"), FieldType::String, 100},
                     {QStringLiteral("details"), FieldType::Memo},
                     {QStringLiteral("status"), FieldType::String, 45}},
                    rows);
}

// Inputs checked against the declared list; raises with a message naming the parameter.
QVariantList decodeInputs(const ServerMethod &method, const QJsonArray &params)
{
    // The count is checked first, so that method.inputs[i] below stays in range. A request without
    // "_parameters" arrives here as an empty array and passes only for a method that takes none.
    if (params.size() != method.inputs.size()) {
        throw ServerException{QStringLiteral("TServerMethods1.%1 takes %2 parameters, got %3")
                                  .arg(method.name)
                                  .arg(method.inputs.size())
                                  .arg(params.size())};
    }
    // Ends up with one entry per declared parameter, in order; the answering methods rely on this
    // when they read inputs by fixed index.
    QVariantList inputs;
    for (int i = 0; i < params.size(); ++i) {
        const Param &p = method.inputs[i];
        const QJsonValue v = params[i];
        bool ok = false;
        switch (p.type) {
        case ParamType::Integer: {
            const double d = v.toDouble();
            ok = v.isDouble() && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX;
            if (ok)
                inputs << int(d);
            break;
        }
        case ParamType::String:
            ok = v.isString();
            if (ok)
                inputs << v.toString();
            break;
        case ParamType::Boolean:
            ok = v.isBool();
            if (ok)
                inputs << v.toBool();
            break;
        case ParamType::Packet: {
            // A value that is no string leaves `ok` false and fails below. Bad Base64 stops the
            // decoding instead of being skipped over, while an empty string is valid and gives an
            // empty packet.
            if (!v.isString())
                break;
            auto decoded =
                QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ok = bool(decoded);
            if (ok)
                inputs << *decoded;
            break;
        }
        }
        // The reported number counts from 0, the same index the answering methods use: the first
        // parameter is "parameter 0".
        if (!ok) {
            throw ServerException{QStringLiteral("TServerMethods1.%1: parameter %2 (%3) must be %4")
                                      .arg(method.name)
                                      .arg(i)
                                      .arg(p.name, paramTypeName(p.type))};
        }
    }
    return inputs;
}

// The variant's type decides the JSON form: a QByteArray is a packet and goes out as Base64, whole
// numbers and booleans stay such, and anything else becomes a string. An answer therefore has to
// use QByteArray even for an empty packet.
QJsonValue encodeOutput(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return v.toString();
    }
}

// Keeps the first half, so 101 bytes become 50. A packet of 0 or 1 bytes would be halved to
// nothing, which reads as an empty packet, so a fixed text takes its place.
QByteArray damaged(const QByteArray &packet)
{
    return packet.size() > 1 ? packet.left(packet.size() / 2) : QByteArrayLiteral("not a data packet");
}

// ---- The term check: are the query's words in a listing's texts, and how do they match?

const QString kCrLf = QStringLiteral("\r\n");

// Only words are looked up in the corpus; dividers and punctuation are passed through where the
// match lists the tokens.
enum class TokenKind { Word, Divider, Punctuation };

// A divider is a token that consists of the sign alone: "*" is a divider, but "wal*" holds letters
// and is a word. One letter or digit is enough for a word; anything else is punctuation.
TokenKind kindOf(const QString &token)
{
    if (token == u"|" || token == u"_" || token == u"*")
        return TokenKind::Divider;
    const bool word = std::any_of(token.cbegin(), token.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return word ? TokenKind::Word : TokenKind::Punctuation;
}

// The part of a corpus one listing shows.
class Scope {
public:
    // Tests each text against the listing once, so later look-ups only read a flag. The corpus is
    // kept by reference and has to outlive the Scope.
    Scope(const Corpus &corpus, const CorpusListing &listing) : m_corpus(corpus)
    {
        m_texts.reserve(corpus.texts().size());
        for (const CorpusText &text : corpus.texts())
            m_texts << inListing(corpus, listing, text);
    }
    const Corpus &corpus() const { return m_corpus; }
    // Filters the corpus's occurrences and keeps their text order; sentencesWithAll needs that
    // order to recognise a repeated sentence.
    QList<Occurrence> occurrences(const QString &word) const
    {
        QList<Occurrence> found;
        for (const Occurrence &o : m_corpus.occurrences(word)) {
            // value() gives false for an index outside the list, where operator[] would not be
            // allowed.
            if (m_texts.value(o.text - 1))
                found << o;
        }
        return found;
    }
    // The same answer as asking whether occurrences() is non-empty, but it stops at the first hit
    // and builds no filtered list.
    bool holds(const QString &word) const
    {
        const QList<Occurrence> all = m_corpus.occurrences(word);
        return std::any_of(all.cbegin(), all.cend(), [this](const Occurrence &o) { return m_texts.value(o.text - 1); });
    }

private:
    const Corpus &m_corpus;
    // True where the listing shows the text.
    QList<bool> m_texts; // by text id - 1
};

// Within one sentence only: a phrase never runs on into the next sentence.
bool occursAsPhrase(const Scope &scope, const QStringList &words)
{
    // Needs at least one word, folded as the index holds them. Only places where the first word
    // stands are tried, so the loop below starts from the second word.
    for (const Occurrence &o : scope.occurrences(words.first())) {
        const QStringList &sentence = scope.corpus().sentence(o.text, o.sentence)->words;
        // Positions count from 1, list indexes from 0. In a sentence of 5 words a phrase of 3 fits
        // from position 3 (2 + 3 = 5) but not from position 4 (3 + 3 = 6).
        const qsizetype start = o.position - 1;
        if (start + words.size() > sentence.size())
            continue;
        bool all = true;
        for (qsizetype k = 1; k < words.size() && all; ++k)
            all = sentence[start + k] == words[k];
        if (all)
            return true;
    }
    return false;
}

// The sentences holding every word of the query, a repeated word as often as the query has it.
QList<const CorpusSentence *> sentencesWithAll(const Scope &scope, const QStringList &words)
{
    QList<const CorpusSentence *> found;
    // Starting from the first word is enough, because a sentence without it cannot hold all the
    // words.
    for (const Occurrence &o : scope.occurrences(words.first())) {
        const CorpusSentence *s = scope.corpus().sentence(o.text, o.sentence);
        // Occurrences in one sentence follow each other, so comparing with the last sentence found
        // is enough to list it once.
        if (!found.isEmpty() && found.last() == s)
            continue;
        // Counts are compared, not mere presence: a query with "the" twice needs a sentence with
        // at least two.
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&](const QString &w) { return s->words.count(w) >= words.count(w); });
        if (all)
            found << s;
    }
    return found;
}

// The runs of as many words as the query has that contain its first word, from the sentences
// where the query's words meet: most frequent first, then in ordinal order, at most 10.
QByteArray phraseSuggestionsOf(const QList<const CorpusSentence *> &sentences, const QStringList &words)
{
    constexpr int kMaxSuggestions = 10;
    const qsizetype n = words.size();
    // Counts runs over the sentences. For the query "water cold", "the cold water ran" has the
    // two-word runs "the cold", "cold water" and "water ran"; the last two contain "water" and are
    // counted. A run standing twice in a sentence counts twice.
    QHash<QString, int> counts;
    for (const CorpusSentence *s : sentences) {
        for (qsizetype i = 0; i + n <= s->words.size(); ++i) {
            const QStringList run = s->words.mid(i, n);
            if (run.contains(words.first()))
                ++counts[run.join(u' ')];
        }
    }
    QList<std::pair<QString, int>> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ranked.append({it.key(), it.value()});
    // The second key settles ties. QHash has no fixed iteration order, so without it equal counts
    // could come in another order, and a different ten could be sent, from one run to the next.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < ranked.size() && i < kMaxSuggestions; ++i)
        rows.append({ranked[i].first, ranked[i].second});
    return packetOf({{QStringLiteral("phrase"), FieldType::String, 255}, {QStringLiteral("freq"), FieldType::Int32}},
                    rows);
}

// The result for one half of a query. A usable query sets node and match; unknown words set only
// the error; known words that meet in a sentence but not as a phrase set only the suggestions.
// With no words, or words that share no sentence, all four stay empty.
struct TermCheck {
    QString node;
    QString match;
    QString error;
    QByteArray suggestions;
};

// Checks one half of a query, its tokens separated by CR LF. The order of the tests matters:
// unknown words end the check before any match is built, modes 2 to 4 come next whatever the
// number of words, and only then are a single word, a phrase and words that merely share a
// sentence told apart. The caller has to keep the mode within 0 to 4.
TermCheck checkTerms(const Scope &scope, const QString &tokenText, int dividerMode)
{
    QStringList tokens;
    QStringList words;  // as sent
    QStringList folded; // as indexed
    QStringList unknown;
    for (const QString &token : tokenText.split(kCrLf, Qt::SkipEmptyParts)) {
        tokens << token;
        if (kindOf(token) != TokenKind::Word)
            continue;
        // Both forms are kept: the folded one is compared with the index, the one as sent goes
        // into the node and the error, so the user sees the spelling that was typed.
        words << token;
        folded << foldCase(token);
        if (!scope.holds(folded.last()))
            unknown << token;
    }
    TermCheck check;
    if (words.isEmpty())
        return check;
    // One unknown word is enough to refuse the whole half, and the error lists each of them on a
    // line of its own, a repeated one again.
    if (!unknown.isEmpty()) {
        check.error = unknown.join(kCrLf);
        return check;
    }
    const Corpus &corpus = scope.corpus();
    // wordId folds the word itself, so a token can be given as it was sent.
    auto idn = [&](const QString &word) { return QStringLiteral("idn:%1").arg(corpus.wordId(word)); };
    if (dividerMode >= 2) {
        // The program leaves the dividers out and sends the mode: then every gap between two
        // words is the mode's divider, so "water | sleep" stays two alternatives, not a phrase.
        const bool dividersSent = std::any_of(tokens.cbegin(), tokens.cend(),
                                              [](const QString &t) { return kindOf(t) == TokenKind::Divider; });
        // Indexed by mode - 2: mode 2 is "|", 3 is "_", 4 is "*".
        static const QStringList modeDividers{QStringLiteral("|"), QStringLiteral("_"), QStringLiteral("*")};
        QStringList lines;
        bool wordBefore = false;
        for (const QString &token : tokens) {
            const bool word = kindOf(token) == TokenKind::Word;
            // Puts the mode's divider before each word but the first, and only when the client
            // sent none. In mode 2, two words with ids 12 and 40 become the lines "idn:12", "|"
            // and "idn:40". If one divider was sent, the tokens are taken as they stand.
            if (word && wordBefore && !dividersSent)
                lines << modeDividers.at(dividerMode - 2);
            lines << (word ? idn(token) : token);
            if (word)
                wordBefore = true;
        }
        check.match = lines.join(kCrLf);
        // Joined from the tokens as sent, so dividers filled in above appear in the match but not
        // in the node.
        check.node = tokens.join(u' ');
        return check;
    }
    // Modes 0 and 1 are told apart by the words alone: "(word)" comes as mode 1 with one word.
    if (words.size() == 1) {
        check.match = idn(words.first());
        check.node = words.first();
        return check;
    }
    // Punctuation has no part in this test, because only word tokens were gathered: a comma
    // between two query words does not stop them from being found as a phrase.
    if (occursAsPhrase(scope, folded)) {
        // The number of words, a 0, then the word ids in query order: words with ids 5, 9 and 2
        // give "allinone:3,0,5,9,2".
        QStringList items{QString::number(words.size()), QStringLiteral("0")};
        for (const QString &word : folded)
            items << QString::number(corpus.wordId(word));
        check.match = QStringLiteral("allinone:") + items.join(u',');
        check.node = words.join(u' ');
        return check;
    }
    // Here each word is in the listing, but not side by side in this order. There is no match;
    // runs from the sentences they share are offered if such sentences exist.
    const QList<const CorpusSentence *> together = sentencesWithAll(scope, folded);
    if (!together.isEmpty())
        check.suggestions = phraseSuggestionsOf(together, folded);
    return check;
}

} // namespace

// The HTTP side; lives on the server's own thread.
class Front : public QAbstractHttpServer {
public:
    explicit Front(std::shared_ptr<CorpusServer::State> state) : m_state(std::move(state)) {}

protected:
    // Returning false means the request was not taken, and the base class then calls
    // missingHandler, which answers 404.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    bool authorised(const QHttpServerRequest &request) const;
    QVariantList answer(const ServerMethod &method, const QVariantList &inputs) const;
    // The reference points into State, which holds the corpora as long as Front holds its share of
    // it.
    const Corpus &corpusOf(const CorpusListing &listing) const;
    QVariantList checkLexicon(const ServerMethod &method, const QVariantList &inputs) const;
    QVariantList concordance(const QVariantList &inputs) const;
    QVariantList corpusFrequencies(const ServerMethod &method, const QVariantList &inputs) const;
    QVariantList multiSearch(const QVariantList &inputs, bool plots) const;
    QVariantList wordListData(const QVariantList &inputs, bool plots) const;
    QVariantList clusters(const QVariantList &inputs) const;
    QVariantList keywords(const QVariantList &inputs) const;
    QVariantList featureKeywords(const QVariantList &inputs) const;
    QVariantList diyComparison(const ServerMethod &method, const QVariantList &inputs) const;
    QVariantList suggestionLookup(const ServerMethod &method, const QVariantList &inputs) const;
    WordList wordListOf(int id) const; // raises for an unknown list
    // The listing `db` names ("db:" + schema); raises naming the parameter when there is none.
    CorpusListing listingOf(const QString &db, const QString &parameter) const;

    // Shared with CorpusServer. Settings in it are read under its mutex, also from the const
    // methods here.
    std::shared_ptr<CorpusServer::State> m_state;
};

namespace {

using Status = QHttpServerResponder::StatusCode;

// Failures go out as status 500 with the message in a JSON object, in place of the "result" of a
// good answer.
void writeError(QHttpServerResponder &responder, const QString &message)
{
    responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}), Status::InternalServerError);
}

// A 200 answer that stops halfway through its body: the connection closes as if the server
// had gone away while sending.
void writeCut(QTcpSocket &socket, const QByteArray &body)
{
    // The header promises the length of the whole body while only half of it follows, so the
    // client can tell that the answer is incomplete: of 200 bytes promised it gets 100.
    QByteArray head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ");
    head += QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n");
    // Written to the socket directly, past the responder, which must not also write for this
    // request. disconnectFromHost() sends what is still waiting before it closes.
    socket.write(head + body.left(body.size() / 2));
    socket.disconnectFromHost();
}

void writeUnauthorised(QHttpServerResponder &responder)
{
    responder.write(QByteArrayLiteral("Unauthorized"),
                    {{"Content-Type", "text/plain"}, {"WWW-Authenticate", "Basic realm=\"REST\""}},
                    Status::Unauthorized);
}

} // namespace

// Keeps the request open without an answer until the client gives up and goes away.
static void holdUnanswered(QTcpSocket *socket, std::shared_ptr<QHttpServerResponder> responder)
{
    // The slot does nothing; it is there for what it captures. The connection holds a share of the
    // responder until the socket object is destroyed, so the responder outlives the request
    // handler without being written to.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [responder] {});
}

// Compares the decoded Basic credentials with the current user and password, so a change through
// setCredentials counts from the next request on. A request without the header, or with another
// scheme, is refused.
bool Front::authorised(const QHttpServerRequest &request) const
{
    QByteArray header;
    for (const auto &h : request.headers()) {
        if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            header = h.second.trimmed();
    }
    // The scheme name may be in any case. These 6 characters, "basic" and its space, are what
    // mid(6) cuts off below.
    if (!header.left(6).toLower().startsWith("basic "))
        return false;
    const QByteArray given = QByteArray::fromBase64(header.mid(6).trimmed());
    QMutexLocker lock(&m_state->mutex);
    return given == (m_state->user + u':' + m_state->password).toUtf8();
}

// Takes POST requests under the DataSnap prefix and leaves others to the 404 handler. Early
// failures are only noted in `failure`, because the call is to be recorded and the credentials
// checked before an error goes out. Once the request is taken, true is returned whatever the
// outcome.
bool Front::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    static const QString prefix = QStringLiteral("/datasnap/rest/TServerMethods1/");
    const QString path = request.url().path();
    if (request.method() != QHttpServerRequest::Method::Post || !path.startsWith(prefix))
        return false;

    QString name = path.mid(prefix.size());
    // The method name may come in double quotes, which are not part of it. The size test keeps a
    // lone quote from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);

    QJsonParseError parseError;
    const QJsonDocument body = QJsonDocument::fromJson(request.body(), &parseError);
    // An empty body or one without "_parameters" gives an empty array here. An empty body is
    // therefore no error by itself; decodeInputs objects if the method wants parameters.
    const QJsonArray params = body.object().value(QStringLiteral("_parameters")).toArray();
    const ServerMethod *method = findServerMethod(name);

    // Holds the parameters as received. `inputs` is filled only after a successful decoding, so a
    // recorded call with an unknown method or bad parameters has none.
    ServerCall call{name, socket->localPort(), params.toVariantList()};
    QString failure;
    if (!method) {
        failure = QStringLiteral("Server method \"%1\" not found").arg(name);
    } else if (!request.body().isEmpty() && (parseError.error != QJsonParseError::NoError || !body.isObject())) {
        failure = QStringLiteral("TServerMethods1.%1: the request body is not a JSON object").arg(name);
    } else {
        try {
            call.inputs = decodeInputs(*method, params);
        } catch (const ServerException &e) {
            failure = e.message;
        }
    }

    MethodBehaviour behaviour;
    {
        // Recording comes before the credentials check, so refused and faulty requests are in the
        // call list too. The behaviour is copied in the same step; a later change to it does not
        // touch this request, even if its answer is delayed.
        QMutexLocker lock(&m_state->mutex);
        m_state->calls.append(call);
        behaviour = m_state->behaviourFor(name, call.port);
    }

    // Shared because `finish` may run after this function has returned, and a copy of it goes to
    // the timer; the responder itself cannot be copied.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // Credentials come before the noted failure: with a wrong password even an unknown method gets
    // 401. Neither of these two answers is subject to the method's behaviour.
    if (!authorised(request)) {
        writeUnauthorised(*responder);
        return true;
    }
    if (!failure.isEmpty()) {
        writeError(*responder, failure);
        return true;
    }

    // Becomes null when the socket is destroyed, which can happen while a delayed answer is
    // waiting.
    QPointer<QTcpSocket> guard(socket);
    // Sends the answer, now or after the delay. The inputs and the behaviour are captured by value
    // because the locals of handleRequest are gone by the time a timer fires.
    auto finish = [this, responder, guard, method, inputs = call.inputs, behaviour] {
        if (!guard)
            return; // the client went away while the answer was delayed
        // The first four behaviours exclude one another in this order: dropped connection,
        // silence, 401, error text. Each ends the request before an answer is worked out, so a
        // method set to drop the connection ignores an exception text given with it.
        if (behaviour.dropConnection) {
            guard->disconnectFromHost();
            return;
        }
        if (behaviour.silent) {
            holdUnanswered(guard, responder);
            return;
        }
        if (behaviour.unauthorised) {
            writeUnauthorised(*responder);
            return;
        }
        if (!behaviour.exceptionText.isEmpty()) {
            writeError(*responder, behaviour.exceptionText);
            return;
        }
        QVariantList outputs;
        try {
            // A canned answer replaces the computation altogether; alter() then works on whichever
            // of the two was taken. An exception from either is reported to the client like any
            // other failure.
            outputs = behaviour.answer ? *behaviour.answer : answer(*method, inputs);
            if (behaviour.alter)
                behaviour.alter(outputs);
        } catch (const ServerException &e) {
            writeError(*responder, e.message);
            return;
        } catch (const std::exception &e) {
            writeError(*responder, QString::fromUtf8(e.what()));
            return;
        }
        QJsonArray result;
        for (QVariant v : outputs) {
            // Decided from the original value. The column goes first, then the field, and the
            // damage comes last, because a packet cut in half could no longer be read to take a
            // column out. Columns count from 0, and a negative number drops none.
            const bool isPacket = v.typeId() == QMetaType::QByteArray;
            if (isPacket && behaviour.dropColumn >= 0)
                v = packetWithoutColumn(v.toByteArray(), behaviour.dropColumn);
            if (isPacket && !behaviour.dropField.isEmpty())
                v = packetWithoutField(v.toByteArray(), behaviour.dropField);
            result.append(encodeOutput(behaviour.damagePackets && isPacket ? QVariant(damaged(v.toByteArray())) : v));
        }
        const QJsonDocument document(QJsonObject{{QStringLiteral("result"), result}});
        if (behaviour.cutAnswer) {
            writeCut(*guard, document.toJson(QJsonDocument::Compact));
            return;
        }
        responder->write(document);
    };
    // Having Front as the timer's context runs the answer on the server thread and cancels it if
    // Front is deleted first. Without a delay the answer is written before this function returns.
    if (behaviour.delayMs > 0)
        QTimer::singleShot(behaviour.delayMs, this, finish);
    else
        finish();
    return true;
}

// Chooses the corpus behind a listing: no source means the main corpus, "brown" the Brown corpus
// when it was loaded. Any other source raises, so a listing naming Brown on a server without it
// gets an error and not the wrong texts.
const Corpus &Front::corpusOf(const CorpusListing &listing) const
{
    if (listing.source.isEmpty())
        return *m_state->corpus;
    if (listing.source == u"brown" && m_state->brown)
        return *m_state->brown;
    throw ServerException{QStringLiteral("The test server does not serve the corpus \"%1\" of listing %2")
                              .arg(listing.source, listing.schema)};
}

// Each half on its own, against its own listing; a half without words is not looked at.
QVariantList Front::checkLexicon(const ServerMethod &method, const QVariantList &inputs) const
{
    QList<CorpusListing> listings;
    {
        // The listings are copied and the lock released before any searching, so the test's thread
        // is not held up in a setter while the corpus is worked on.
        QMutexLocker lock(&m_state->mutex);
        listings = m_state->listings;
    }
    // The arguments are the positions of the half's corpus name, words and divider mode in
    // `inputs`. Words are looked at first: an empty half returns before its corpus name and mode
    // are checked, so these may then hold anything.
    auto half = [&](int dbAt, int wordsAt, int modeAt) {
        const QString words = inputs[wordsAt].toString();
        if (words.isEmpty())
            return TermCheck{};
        const QString db = inputs[dbAt].toString();
        const auto listing = std::find_if(listings.cbegin(), listings.cend(), [&](const CorpusListing &l) {
            return QStringLiteral("db:") + l.schema == db;
        });
        if (listing == listings.cend()) {
            throw ServerException{
                QStringLiteral("Unknown corpus database \"%1\" (%2)").arg(db, method.inputs[dbAt].name)};
        }
        const int mode = inputs[modeAt].toInt();
        // checkTerms uses mode - 2 as an index into three dividers, so a mode above 4 has to be
        // stopped here.
        if (mode < 0 || mode > 4) {
            throw ServerException{
                QStringLiteral("%1 %2 is not a divider mode (0 to 4)").arg(method.inputs[modeAt].name).arg(mode)};
        }
        return checkTerms(Scope(corpusOf(*listing), *listing), words, mode);
    };
    const TermCheck left = half(1, 5, 7);
    const TermCheck right = half(2, 6, 8);
    // The two halves alternate, left before right, for node, match, error and suggestions in turn:
    // eight values.
    return {left.node,  right.node,  left.match,       right.match,
            left.error, right.error, left.suggestions, right.suggestions};
}

// The same per-corpus tables as the start-up data, for any listing the server has; an empty
// argument asks for nothing of that corpus.
QVariantList Front::corpusFrequencies(const ServerMethod &method, const QVariantList &inputs) const
{
    QList<CorpusListing> listings;
    {
        QMutexLocker lock(&m_state->mutex);
        listings = m_state->listings;
    }
    QVariantList outputs;
    for (int at : {1, 2}) {
        const QString db = inputs[at].toString();
        if (db.isEmpty()) {
            // Two empty packets keep the places of this corpus, so the answer has four outputs
            // whichever arguments are blank.
            outputs << QByteArray() << QByteArray();
            continue;
        }
        const auto listing = std::find_if(listings.cbegin(), listings.cend(), [&](const CorpusListing &l) {
            return QStringLiteral("db:") + l.schema == db;
        });
        if (listing == listings.cend()) {
            throw ServerException{
                QStringLiteral("Unknown corpus database \"%1\" (%2)").arg(db, method.inputs[at].name)};
        }
        outputs << primingPacketOf(corpusOf(*listing), *listing) << categoryPacketOf(corpusOf(*listing), *listing);
    }
    return outputs;
}

// Inputs: version, getwhat, thedb, concinstructions, thenodeandcolids, thecoltype, thefeature,
// thelimit. The word ids, the search type and the feature are not needed: the instructions
// carry the term check's match.
QVariantList Front::concordance(const QVariantList &inputs) const
{
    QList<CorpusListing> listings;
    {
        QMutexLocker lock(&m_state->mutex);
        listings = m_state->listings;
    }
    const QString db = inputs[2].toString();
    const auto listing = std::find_if(listings.cbegin(), listings.cend(),
                                      [&](const CorpusListing &l) { return QStringLiteral("db:") + l.schema == db; });
    if (listing == listings.cend())
        throw ServerException{QStringLiteral("Unknown corpus database \"%1\" (thedb)").arg(db)};
    // The first output is a message, empty when the search ran; the packets follow it.
    QVariantList outputs{QString()};
    // A sleeping corpus is not searched. The client gets the message and eleven empty packets in
    // place of the tables.
    if (listing->sleeping) {
        outputs[0] = QStringLiteral("The corpus %1 is receiving a high volume of queries.").arg(listing->displayName);
        for (int i = 0; i < 11; ++i)
            outputs << QByteArray();
        return outputs;
    }
    const Corpus &corpus = corpusOf(*listing);
    QList<bool> texts;
    texts.reserve(corpus.texts().size());
    for (const CorpusText &text : corpus.texts())
        texts << inListing(corpus, *listing, text);
    ConcordanceRequest request;
    request.getwhat = inputs[1].toInt();
    request.instructions = inputs[3].toString();
    request.limitForOthers = inputs[7].toInt();
    // A special corpus: its schema has a lower-case "s" first or second.
    request.specialCorpus = listing->schema.left(2).contains(u's');
    for (const QByteArray &packet : concordancePackets(corpus, texts, request))
        outputs << packet;
    return outputs;
}

// Finds a listing by its full name, so "db:brown" means the schema "brown". It returns a copy
// because the list can be replaced as soon as the lock is released.
CorpusListing Front::listingOf(const QString &db, const QString &parameter) const
{
    QMutexLocker lock(&m_state->mutex);
    for (const CorpusListing &l : std::as_const(m_state->listings)) {
        if (QStringLiteral("db:") + l.schema == db)
            return l;
    }
    throw ServerException{QStringLiteral("Unknown corpus database \"%1\" (%2)").arg(db, parameter)};
}

namespace {

// The listing as one flag per text, at index text id - 1; the search and table functions take this
// together with the corpus.
QList<bool> textsOf(const Corpus &corpus, const CorpusListing &listing)
{
    QList<bool> texts;
    texts.reserve(corpus.texts().size());
    for (const CorpusText &text : corpus.texts())
        texts << inListing(corpus, listing, text);
    return texts;
}

} // namespace

// getmultisearchconcordancedata2 (plots false): version, getjustfrequencies, nodeiswordno, thedb,
// thecommandwithlimits, thenodes, thecol1s .. thecol4s, theexcludeids, seven filters, the
// quotation options, usewildcards, isorderedlist, nogapsallowed, getfamilies,
// overrideoptimization. getmultisearchplots: the same without getjustfrequencies. The filters,
// the quotation options and the families are not read.
QVariantList Front::multiSearch(const QVariantList &inputs, bool plots) const
{
    // The plots request lacks getjustfrequencies, so each later input stands one place lower.
    // Reading from this base serves both: thedb is input 3 or 2, the four collocate boxes are 6 to
    // 9 or 5 to 8, and usewildcards is 19 or 18.
    const int at = plots ? 1 : 2; // nodeiswordno
    const CorpusListing listing = listingOf(inputs[at + 1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    const QList<bool> texts = textsOf(corpus, listing);
    MultiSearchQuery query;
    query.nodeBox = inputs[at].toInt();
    query.commandWithLimits = inputs[at + 2].toString();
    query.nodes = inputs[at + 3].toString();
    for (int k = 0; k < 4; ++k)
        query.others[k] = inputs[at + 4 + k].toString();
    query.excluded = inputs[at + 8].toString();
    query.wildcards = inputs[at + 17].toBool();
    query.ordered = inputs[at + 18].toBool();
    query.noGaps = inputs[at + 19].toBool();
    query.overrideOptimisation = inputs[at + 21].toBool();
    const MultiSearchPlan plan = planMultiSearch(corpus, texts, query);
    // An empty command means the plan has nothing to search. The hits then stay empty, but the
    // plan's remarks about the boxes are still sent.
    const bool found = !plan.command.isEmpty();
    const QList<MultiHit> hits = found ? findMultiHits(corpus, texts, plan.search) : QList<MultiHit>{};
    if (plots) {
        int limit = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            limit = m_state->plotLimit;
        }
        std::array<QByteArray, 2> packets;
        if (found) {
            QList<PlotHit> places;
            places.reserve(hits.size());
            // A plot marks one place per hit, the first of its positions, however many words the
            // pattern has.
            for (const MultiHit &h : hits)
                places.append({h.sentence, h.positions.first()});
            packets = plotPackets(corpus, texts, places, limit);
        }
        // The limit used for the plots is sent along as the last value. Without a command the two
        // packets are the empty ones the array starts with.
        return {packets[0], packets[1], plan.problemBoxes, plan.wildcardBoxes, plan.changeNodeTo, limit};
    }
    const bool frequencies = inputs[1].toInt() == 1;
    // The frequency table is built only when it was asked for; otherwise an empty packet fills its
    // place, so there are five outputs either way.
    return {plan.command, found && frequencies ? patternFrequencyPacket(corpus, texts, hits) : QByteArray(),
            plan.problemBoxes, plan.wildcardBoxes, plan.changeNodeTo};
}

// Returns a copy, for the list of word lists can be replaced once the lock is released.
WordList Front::wordListOf(int id) const
{
    QMutexLocker lock(&m_state->mutex);
    for (const WordList &w : std::as_const(m_state->wordLists)) {
        if (w.id == id)
            return w;
    }
    throw ServerException{QStringLiteral("Unknown word list %1 (wordlistid)").arg(id)};
}

namespace {

// A whole number of at least 0, or empty (`none`); raises naming the parameter otherwise.
int numberOrNone(const QVariant &value, const QString &parameter, int none)
{
    const QString text = value.toString().trimmed();
    // Empty is tested before the conversion, since toInt would report it as a failure. The text
    // "12" gives 12, while "-1" and "x" raise.
    if (text.isEmpty())
        return none;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0)
        throw ServerException{QStringLiteral("%1 \"%2\" is not a whole number").arg(parameter, text)};
    return n;
}

} // namespace

// getwordlistdata: version, getjustfrequencies, wordlistid, thedb, concinstructions, thecatid.
// getwordlistplots: the same without getjustfrequencies. For the corpus word list (list -1)
// concinstructions holds the row limit and thecatid the minimum frequency.
QVariantList Front::wordListData(const QVariantList &inputs, bool plots) const
{
    // As in multiSearch, the base makes up for the input the plots request does not have: thedb is
    // input 3 or 2, thecatid 5 or 4.
    const int at = plots ? 1 : 2; // wordlistid
    const int listId = inputs[at].toInt();
    // The kinds here: 0 the search command for the list's words, 1 their frequencies, 2 a table
    // over the word lists, 5 plots. The plots request sends no number of its own and is given the
    // 5.
    const int kind = plots ? 5 : inputs[1].toInt();
    const CorpusListing listing = listingOf(inputs[at + 1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    const QList<bool> texts = textsOf(corpus, listing);
    const QString instructions = inputs[at + 2].toString();
    // Has to come before the general reading of thecatid below, because for the corpus word list
    // that input is a minimum frequency and not a category. A blank limit is passed on as -1, a
    // blank minimum as 0.
    if (kind == 1 && listId == -1) {
        const int limit = numberOrNone(inputs[at + 2], QStringLiteral("concinstructions"), -1);
        const int minimum = numberOrNone(inputs[at + 3], QStringLiteral("thecatid"), 0);
        return {QString(), corpusWordListPacket(corpus, texts, limit, minimum)};
    }
    const int category = numberOrNone(inputs[at + 3], QStringLiteral("thecatid"), 0);
    const QList<bool> inCategory = textsOfCategory(corpus, texts, category);
    // Covers the stored lists together and does not use wordlistid, so it returns before
    // wordListOf could raise for an unknown id.
    if (kind == 2) {
        QList<NamedList> lists;
        {
            // Names and words are copied under the lock; the counting that follows runs without
            // it.
            QMutexLocker lock(&m_state->mutex);
            for (const WordList &w : std::as_const(m_state->wordLists))
                lists.append({w.displayName, w.words});
        }
        return {QString(), listFrequencyPacket(corpus, inCategory, lists)};
    }
    if (kind != 0 && kind != 1 && kind != 5)
        throw ServerException{QStringLiteral("getjustfrequencies %1 is not a word-list request (0, 1 or 2)").arg(kind)};
    const WordList list = wordListOf(listId);
    if (kind == 5) {
        int limit = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            limit = m_state->plotLimit;
        }
        const std::array<QByteArray, 2> packets =
            plotPackets(corpus, inCategory, wordHits(corpus, inCategory, list.words), limit);
        return {packets[0], packets[1], limit};
    }
    if (kind == 1)
        return {QString(), wordFrequencyPacket(corpus, inCategory, list.words)};
    // Takes the listing's whole text selection and the category separately, unlike the tables
    // above, which get the selection already narrowed to the category.
    return {wordListCommand(corpus, texts, list.words, instructions, category), QByteArray()};
}

// Inputs: version, thedb, thecatids (ids with commas between, empty: all), getwhat (lengths 3
// to 8 words as bits 1 to 32, 64 merged results by frequency), thelimit, mergecategoryresults.
QVariantList Front::clusters(const QVariantList &inputs) const
{
    const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    QList<int> categories;
    // "3, 5" gives the ids 3 and 5, and a blank argument gives an empty list. One item that is no
    // number refuses the whole request, with the full text in the message.
    for (const QString &item : inputs[2].toString().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok)
            throw ServerException{
                QStringLiteral("thecatids \"%1\" is not a list of category ids").arg(inputs[2].toString())};
        categories << id;
    }
    // A set of bits. 69 is 64 + 4 + 1: `& 63` leaves 5, the lengths 3 and 5 words, and `& 64` asks
    // for the merged results by frequency.
    const int getwhat = inputs[3].toInt();
    return {clustersPacket(corpus, textsOf(corpus, listing), categories, getwhat & 63, inputs[4].toInt(),
                           inputs[5].toBool(), getwhat & 64)};
}

namespace {

// Unlike numberOrNone, this refuses an empty value and lets a negative one through. `what` ends
// the message, as in: tagidstring "x" is not a label id.
int wholeNumberOf(const QVariant &value, const QString &parameter, const QString &what)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw ServerException{QStringLiteral("%1 \"%2\" is not %3").arg(parameter, value.toString(), what)};
    return n;
}

} // namespace

// Inputs: version, thedb, theotherdb, tagidstring, getwhat (1 words, 2 units), thelimit,
// thetagtype, linklevel, catidforkeykeywords. A category id of 1 or more asks for the key
// keywords of that category; else a reference db for the cross-corpus keywords; else the
// keywords of the label tagidstring of kind thetagtype (0 a category; 1, the label list's text
// kind, or 2 a text). The link level
// is not read.
QVariantList Front::keywords(const QVariantList &inputs) const
{
    const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    const QList<bool> texts = textsOf(corpus, listing);
    const int getwhat = inputs[4].toInt();
    const int limit = inputs[5].toInt();
    const int category = inputs[8].toInt();
    // The order of the tests decides between the three uses: a category id wins over a reference
    // corpus, and tagidstring is read only when neither is given, so it may be blank in the first
    // two. Those fill only the first of the two packets.
    if (category >= 1)
        return {keyKeywordPacket(corpus, texts, category, limit), QByteArray()};
    const QString other = inputs[2].toString();
    if (!other.isEmpty()) {
        const CorpusListing reference = listingOf(other, QStringLiteral("theotherdb"));
        const Corpus &referenceCorpus = corpusOf(reference);
        return {crossCorpusKeywordPacket(corpus, texts, referenceCorpus, textsOf(referenceCorpus, reference), limit,
                                         getwhat & 1, getwhat & 2),
                QByteArray()};
    }
    const int kind = inputs[6].toInt();
    const int label = wholeNumberOf(inputs[3], QStringLiteral("tagidstring"), QStringLiteral("a label id"));
    // Flags by sentence index, not by text: true marks the sentences whose keywords are wanted. A
    // label that fits no sentence leaves them all false.
    QList<bool> inside(corpus.sentences().size(), false);
    if (kind >= 0 && kind <= 2) {
        for (qsizetype i = 0; i < inside.size(); ++i) {
            const int text = corpus.sentences()[i].text;
            // For kind 0 the label is compared with the category of the sentence's text, for kinds
            // 1 and 2 with the text id itself. Text ids start at 1, hence the - 1.
            inside[i] = kind == 0 ? corpus.texts()[text - 1].category == label : text == label;
        }
    } else {
        throw ServerException{
            QStringLiteral("thetagtype %1 is not a label kind the test server computes (0 to 2)").arg(kind)};
    }
    const std::array<QByteArray, 2> packets =
        insideKeywordPackets(corpus, texts, inside, limit, getwhat & 1, getwhat & 2);
    return {packets[0], packets[1]};
}

// Inputs: version, thedb, featureidstring (a priming feature, 1 to 51), getwhat (1 words, 2 units),
// thelimit.
QVariantList Front::featureKeywords(const QVariantList &inputs) const
{
    const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    const int feature = wholeNumberOf(inputs[2], QStringLiteral("featureidstring"), QStringLiteral("a feature id"));
    // Checked before the number is handed on; the upper bound is the number of features the
    // priming model has.
    if (feature < 1 || feature > kFeatureCount)
        throw ServerException{QStringLiteral("featureidstring %1 is not a feature the test server computes (1 to %2)")
                                  .arg(feature)
                                  .arg(kFeatureCount)};
    const int getwhat = inputs[3].toInt();
    const std::array<QByteArray, 2> packets =
        featureKeywordPackets(corpus, textsOf(corpus, listing), feature, inputs[4].toInt(), getwhat & 1, getwhat & 2);
    return {packets[0], packets[1]};
}

// The DIY corpus compared with a listing (diycompare.h): the inputs after version and thedb.
QVariantList Front::diyComparison(const ServerMethod &method, const QVariantList &inputs) const
{
    const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
    const Corpus &corpus = corpusOf(listing);
    const QList<bool> texts = textsOf(corpus, listing);
    // Variants of a method differ only in a final "L". With it removed, each comparison below
    // covers both names.
    QString name = method.name;
    if (name.endsWith(u'L'))
        name.chop(1);
    auto packet = [&](int at) { return inputs[at].toByteArray(); };
    // Both methods use the same inputs and the same function; the last argument tells it which of
    // the two was asked for.
    if (name == u"getkeywordsforadataset" || name == u"getwordliststatsforadataset")
        return {diyKeywordPacket(corpus, texts, inputs[2].toInt(), packet(3), name == u"getkeywordsforadataset")};
    if (name == u"getwordliststatsfortwodatasetstogether") {
        // The inputs hold two numbers and then two packets; they are regrouped here so that each
        // number goes with its own packet, 2 with 4 and 3 with 5.
        const std::array<QByteArray, 2> ways =
            diyTwoListPackets(inputs[2].toInt(), packet(4), inputs[3].toInt(), packet(5));
        return {ways[0], ways[1]};
    }
    if (name == u"getkeykeywordsforadataset")
        return {diyKeyKeywordPacket(corpus, texts, packet(2), packet(3), packet(4))};
    if (name == u"gettextlistwherewordiskeyinadataset")
        return {diyKeyTextsPacket(corpus, texts, packet(2), packet(3), packet(4))};
    if (name == u"getaveragemwustatsforadataset2")
        return {diyAverageScoresPacket(corpus, texts, packet(3), packet(4), packet(5))};
    if (name == u"getcollocationscoreranges")
        return {scoreRangesPacket(corpus, texts)};
    if (name == u"getmwuforasentence")
        return {sentencePairsPacket(corpus, texts, inputs[1].toString(), inputs[2].toInt(), inputs[3].toBool(),
                                    inputs[4].toBool(), inputs[5].toString())};
    if (name == u"getmatchingclustersforadataset")
        return {matchedClustersPacket(corpus, texts, inputs[2].toInt(), inputs[3].toInt(), packet(4))};
    // Reached when answer() sent a method here by a part of its name and no full name above
    // matches.
    throw ServerException{
        QStringLiteral("TServerMethods1.%1: the test server has no answer for this method").arg(method.name)};
}

// The typing-time and helper lookups (suggestionmodel.h); an empty list for any other method.
QVariantList Front::suggestionLookup(const ServerMethod &method, const QVariantList &inputs) const
{
    // Takes off a final "L" or "l". None of the names compared below ends in that letter, so no
    // name is cut short by mistake; a new one that does would never match.
    const QString name =
        method.name.endsWith(u'L') || method.name.endsWith(u'l') ? method.name.chopped(1) : method.name;
    // Resolves a corpus name to the corpus and its text flags. The corpus pointer leads into State
    // and stays valid after the local listing is gone; the flags are returned by value.
    auto selection = [&](const QString &db, const QString &parameter) {
        const CorpusListing listing = listingOf(db, parameter);
        return std::make_pair(&corpusOf(listing), textsOf(corpusOf(listing), listing));
    };
    // "schema=count" for each listed schema the server knows, CR LF after each line.
    auto countsPerCorpus = [&](const QString &dbs, const std::function<int(const Corpus &, const TextSelection &)> &n) {
        // A count of 12 in "brown" gives the line "brown=12". One schema the server does not know
        // raises, and no partial result is sent.
        QString answer;
        for (const QString &schema : dbs.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const auto [corpus, texts] = selection(QStringLiteral("db:") + schema, QStringLiteral("otherdblist"));
            answer += schema + u'=' + QString::number(n(*corpus, texts)) + QStringLiteral("\r\n");
        }
        return answer;
    };
    if (name == u"getallsuggestionsV3") {
        const auto [corpus, texts] = selection(inputs[1].toString(), QStringLiteral("thedb"));
        const int limit = inputs[6].toInt();
        if (limit < 0)
            throw ServerException{QStringLiteral("thelimit %1 is below 0").arg(limit)};
        const Suggestions s =
            allSuggestions(*corpus, texts, inputs[2].toString(), inputs[3].toString(), inputs[4].toInt(), limit);
        return {s.autocomplete, s.automwu, s.stems, s.meanings, s.partwordexists};
    }
    if (name == u"gettagsuggestions2") {
        const auto [corpus, texts] = selection(inputs[1].toString(), QStringLiteral("thedb"));
        return {labelSuggestions(*corpus, texts, inputs[2].toString())};
    }
    if (name == u"getsoundslikesuggestionsandotherdb") {
        const auto [corpus, texts] = selection(inputs[1].toString(), QStringLiteral("thedb"));
        const QString word = inputs[2].toString();
        return {soundsLikePacket(*corpus, texts, word),
                countsPerCorpus(inputs[3].toString(),
                                [&](const Corpus &c, const TextSelection &t) { return wordCount(c, t, word); })};
    }
    if (name == u"checkformwuindbs") {
        const QString phrase = inputs[2].toString();
        return {countsPerCorpus(inputs[1].toString(),
                                [&](const Corpus &c, const TextSelection &t) { return phraseCount(c, t, phrase); })};
    }
    if (name == u"getwordfamilysuggestions") {
        const auto [corpus, texts] = selection(inputs[1].toString(), QStringLiteral("thedb"));
        return {wordFamily(*corpus, texts, inputs[2].toString())};
    }
    if (name == u"getfreqsofwords3") {
        const auto [corpus, texts] = selection(inputs[1].toString(), QStringLiteral("thedb"));
        const WordFrequencies f = freqsOfWords(*corpus, texts, inputs[2].toString());
        return {f.wordsnotfound, f.wordsfound, f.patternsfound};
    }
    // Tells answer() to go on to its later branches. Each method handled above returns at least
    // one value, so an empty list cannot be mistaken for an answer.
    return {};
}

// Finds the code for a method by name; the first branch that fits answers. The number and order of
// the values returned are what the client receives as "result", so blank places are filled with
// empty packets instead of being left out.
QVariantList Front::answer(const ServerMethod &method, const QVariantList &inputs) const
{
    if (method.name == u"echoserver2") {
        // The pointer below leads into State, so the lock is held until the returned list has been
        // built from it.
        QMutexLocker lock(&m_state->mutex);
        const int *l = m_state->limits;
        return {m_state->version, l[0], l[1], l[2], l[3]};
    }
    if (method.name == u"getstartupdata2" || method.name == u"getstartupdata2L") {
        QList<CorpusListing> listed;
        QList<WordList> lists;
        QString news;
        {
            // Listings, word lists and news are taken under one lock, so they belong to the same
            // moment; the costly tables are made after it is released.
            QMutexLocker lock(&m_state->mutex);
            listed = listingsForCodes(m_state->listings, inputs[1].toString());
            lists = m_state->wordLists;
            news = m_state->newsAlert;
        }
        // Tables go out for the last corpus listed, then for the one before it. Of three listings
        // these are the third and the second; with one listing the second pair stays empty. There
        // are seven outputs in each case.
        const auto count = listed.size();
        const QByteArray none;
        auto priming = [&](const CorpusListing &l) { return primingPacketOf(corpusOf(l), l); };
        auto categories = [&](const CorpusListing &l) { return categoryPacketOf(corpusOf(l), l); };
        return {corporaPacketOf(listed, m_state->icon),
                count >= 1 ? priming(listed[count - 1]) : none,
                count >= 1 ? categories(listed[count - 1]) : none,
                count >= 2 ? priming(listed[count - 2]) : none,
                count >= 2 ? categories(listed[count - 2]) : none,
                inputs[2].toBool() ? wordListsPacketOf(lists) : none,
                news};
    }
    if (method.name == u"getcorpusfreqs2" || method.name == u"getcorpusfreqs2L")
        return corpusFrequencies(method, inputs);
    if (method.name == u"checklexiconforseveralwords4" || method.name == u"checklexiconforseveralwords4L")
        return checkLexicon(method, inputs);
    if (method.name == u"getallconcordancedata2" || method.name == u"getallconcordancedata2L")
        return concordance(inputs);
    if (method.name == u"getmultisearchconcordancedata2" || method.name == u"getmultisearchconcordancedata2L")
        return multiSearch(inputs, false);
    if (method.name == u"getmultisearchplots" || method.name == u"getmultisearchplotsL")
        return multiSearch(inputs, true);
    if (method.name == u"getcorpusstatistics" || method.name == u"getcorpusstatisticsL") {
        QList<QVariantList> rows;
        for (int at : {1, 2}) {
            const QString db = inputs[at].toString();
            // A blank corpus name adds no rows, so one corpus alone gives a shorter table. The
            // flag in inputs[3] goes to the rows and to the packet alike, as their columns must
            // agree.
            if (db.isEmpty())
                continue;
            const CorpusListing listing = listingOf(db, method.inputs[at].name);
            const Corpus &corpus = corpusOf(listing);
            rows << statisticsRows(corpus, textsOf(corpus, listing), listing.displayName, inputs[3].toBool());
        }
        return {statisticsPacket(rows, inputs[3].toBool())};
    }
    if (method.name == u"getcorpustextlist" || method.name == u"getcorpustextlistL") {
        const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
        const Corpus &corpus = corpusOf(listing);
        return {textListPacket(corpus, textsOf(corpus, listing), listing.url)};
    }
    if (method.name == u"getinfofromsentenceid" || method.name == u"getinfofromsentenceidL") {
        const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
        const Corpus &corpus = corpusOf(listing);
        const int sentence = wholeNumberOf(inputs[2], QStringLiteral("thesentenceid"), QStringLiteral("a sentence id"));
        const std::array<QByteArray, 2> packets =
            textDetailsPackets(corpus, textsOf(corpus, listing), sentence, listing.url);
        return {packets[0], packets[1]};
    }
    if (method.name == u"getmoresourcetextL") {
        const CorpusListing listing = listingOf(inputs[1].toString(), QStringLiteral("thedb"));
        const Corpus &corpus = corpusOf(listing);
        return {moreSourceTextPacket(corpus, textsOf(corpus, listing), inputs[2].toInt(), inputs[3].toInt())};
    }
    // Sorts the comparison methods out by parts of their names, which covers the variants with a
    // suffix; diyComparison then matches the full name and raises for one it does not know.
    if (method.name.contains(u"foradataset") || method.name.contains(u"inadataset") ||
        method.name.startsWith(u"getwordliststatsfortwodatasetstogether") ||
        method.name.startsWith(u"getcollocationscoreranges") || method.name.startsWith(u"getmwuforasentence"))
        return diyComparison(method, inputs);
    if (method.name == u"getkeywords" || method.name == u"getkeywordsL")
        return keywords(inputs);
    if (method.name == u"getprimingkeywords" || method.name == u"getprimingkeywordsL")
        return featureKeywords(inputs);
    if (method.name == u"getclusters" || method.name == u"getclustersL")
        return clusters(inputs);
    if (method.name == u"getawordlist" || method.name == u"getawordlistL") {
        // An id that is not in the list gives an empty string here, whereas the word-list tables
        // raise for it through wordListOf.
        QMutexLocker lock(&m_state->mutex);
        for (const WordList &w : std::as_const(m_state->wordLists)) {
            if (w.id == inputs[1].toInt())
                return {w.words.join(u' ')};
        }
        return {QString()};
    }
    if (method.name == u"getwordlistdata" || method.name == u"getwordlistdataL")
        return wordListData(inputs, false);
    // Tried for whatever has not matched so far. An empty list means the name is not one of its
    // methods, and the search goes on.
    if (QVariantList out = suggestionLookup(method, inputs); !out.isEmpty())
        return out;
    // The second name ends in a lower-case "l", unlike the variants above; both are compared as
    // they stand.
    if (method.name == u"getwordlistplots" || method.name == u"getwordlistplotsl")
        return wordListData(inputs, true);
    throw ServerException{
        QStringLiteral("TServerMethods1.%1: the test server has no answer for this method").arg(method.name)};
}

// ---- CorpusServer

CorpusServer::CorpusServer(const QString &corpusFolder, const QString &brownFolder)
    : CorpusServer(Corpus::loadFolder(corpusFolder), brownFolder)
{}

// Everything in State is filled in before the thread starts, which is why no lock is taken here.
// Loading Brown can raise, and at that point there is no thread to stop yet.
CorpusServer::CorpusServer(Corpus corpus, const QString &brownFolder) : m_state(std::make_shared<State>())
{
    m_state->corpus = std::make_shared<const Corpus>(std::move(corpus));
    m_state->icon = makeIcon();
    m_state->listings = defaultListings();
    if (!brownFolder.isEmpty()) {
        m_state->brown = std::make_shared<const Corpus>(Corpus::loadBrown(brownFolder));
        // Put first, so that with the default listings Brown is not among the last two, whose
        // tables go into the start-up data.
        m_state->listings.prepend(brownListing());
    }
    m_state->wordLists = defaultWordLists();

    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("kvtest-corpusserver"));
    // Created without a parent, as moveToThread refuses an object that has one. It is therefore
    // deleted through the finished signal below, on its own thread, and not by CorpusServer's
    // destructor.
    m_front = new Front(m_state);
    m_front->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_front, &QObject::deleteLater);
    // Must come before openAnotherPort, whose blocking call waits for the new thread's event loop
    // to run it.
    m_thread->start();
    try {
        m_port = openAnotherPort();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, and destroying a
        // QThread that is still running aborts the program, so the thread is ended here first.
        m_thread->quit();
        m_thread->wait();
        throw;
    }
}

// Brings the settings back to their defaults and forgets behaviours and recorded calls. The
// corpora, the icon and the open ports stay. A delayed answer already under way keeps the
// behaviour it copied.
void CorpusServer::reset()
{
    QMutexLocker lock(&m_state->mutex);
    // Supplies the defaults written in State, so they are stated once. They are copied one by one
    // because the mutex makes State unassignable; the listings and word lists have no default
    // there and come from their functions.
    State fresh;
    m_state->user = fresh.user;
    m_state->password = fresh.password;
    m_state->version = fresh.version;
    std::copy(std::begin(fresh.limits), std::end(fresh.limits), std::begin(m_state->limits));
    m_state->newsAlert = fresh.newsAlert;
    m_state->listings = defaultListings();
    if (m_state->brown)
        m_state->listings.prepend(brownListing());
    m_state->wordLists = defaultWordLists();
    m_state->plotLimit = fresh.plotLimit;
    m_state->behaviours.clear();
    m_state->portBehaviours.clear();
    m_state->calls.clear();
}

CorpusServer::~CorpusServer()
{
    // Ends the event loop and waits for the thread, during which Front is deleted. It must not be
    // called from the server thread, which would wait for itself.
    m_thread->quit();
    m_thread->wait();
}

// Adds a given loopback port to those already open. A failed listen gives 0, so a port that is in
// use makes this return false.
bool CorpusServer::openPort(quint16 port)
{
    quint16 opened = 0;
    // listen() has to run on the thread Front lives on. The blocking connection keeps this
    // function waiting, so the reference to `opened` stays valid; called from the server thread
    // itself it would deadlock.
    QMetaObject::invokeMethod(
        m_front, [this, &opened, port] { opened = m_front->listen(QHostAddress::LocalHost, port); },
        Qt::BlockingQueuedConnection);
    return opened == port;
}

// Port 0 lets the system pick a free one, and the number picked is returned. Ports opened before
// stay open, and all of them share the same State.
quint16 CorpusServer::openAnotherPort()
{
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_front, [this, &port] { port = m_front->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    if (port == 0)
        throw std::runtime_error("The test corpus server could not listen on 127.0.0.1");
    return port;
}

const Corpus &CorpusServer::corpus() const
{
    // No lock: the corpus is const and is not replaced after construction. The reference should
    // not be kept beyond the server's life.
    return *m_state->corpus;
}

const Corpus *CorpusServer::brownCorpus() const
{
    // Null when the server was made without a Brown folder, so callers have to test it.
    return m_state->brown.get();
}

// Both are set under one lock, so a request cannot be checked against the new user with the old
// password.
void CorpusServer::setCredentials(const QString &user, const QString &password)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->user = user;
    m_state->password = password;
}

void CorpusServer::setServerVersion(const QString &version)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->version = version;
}

void CorpusServer::setLimits(int files, int pairsOrInstances, int headwords, int multiSearchTerms)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->limits[0] = files;
    m_state->limits[1] = pairsOrInstances;
    m_state->limits[2] = headwords;
    m_state->limits[3] = multiSearchTerms;
}

void CorpusServer::setNewsAlert(const QString &text)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->newsAlert = text;
}

void CorpusServer::setWordLists(const QList<WordList> &lists)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->wordLists = lists;
}

// The limit goes into the making of the plots and is also sent to the client as the last value of
// a plots answer.
void CorpusServer::setPlotLimit(int texts)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->plotLimit = texts;
}

// Replaces the whole list, Brown's entry included. The order counts, as the last two corpora
// listed get the start-up tables, and a source the server has not loaded raises only when that
// listing is queried.
void CorpusServer::setListings(const QList<CorpusListing> &listings)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->listings = listings;
}

QList<CorpusListing> CorpusServer::listings() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->listings;
}

QList<WordList> CorpusServer::wordLists() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->wordLists;
}

// Replaces an earlier behaviour for the name and counts for requests that arrive from now on. The
// name must be exactly the one the client requests: an entry for "getclusters" does not cover
// "getclustersL".
void CorpusServer::setBehaviour(const QString &method, const MethodBehaviour &behaviour)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->behaviours.insert(method, behaviour);
}

// Leaves behaviours set for single ports as they are; clearBehaviours removes both kinds.
void CorpusServer::clearBehaviour(const QString &method)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->behaviours.remove(method);
}

void CorpusServer::clearBehaviours()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->behaviours.clear();
    m_state->portBehaviours.clear();
}

// Takes precedence over a behaviour set for the method in general, but only for requests that come
// in on this port.
void CorpusServer::setPortBehaviour(quint16 port, const QString &method, const MethodBehaviour &behaviour)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->portBehaviours.insert({port, method}, behaviour);
}

// A copy in order of arrival; requests recorded later do not appear in it.
QList<ServerCall> CorpusServer::calls() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->calls;
}

// Counts by exact name over all ports, refused and faulty requests included, since each is
// recorded before it is checked. Variants with a final "L" are counted apart.
int CorpusServer::callCount(const QString &method) const
{
    QMutexLocker lock(&m_state->mutex);
    return int(std::count_if(m_state->calls.cbegin(), m_state->calls.cend(),
                             [&](const ServerCall &c) { return c.method == method; }));
}

void CorpusServer::clearCalls()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->calls.clear();
}

} // namespace kvtest
