// The research requests of the loopback server: multiple searches and their plots. Expected
// figures come from the fixture text as written here, or from the corpus files read with a
// regular expression, never from the server's own index.

#include "corpusserver.h"
#include "dataset/dataset.h"
#include "waits.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using kv::dataset::DataSet;
using namespace kvtest;

namespace {

// A word is a run of letters that may be joined by single apostrophes or hyphens: "don't" and
// "well-known" are one word each, while the apostrophe at the end of "dogs'" stays outside. Digits
// never belong to a word. The counting helpers below share this pattern, so word positions and
// totals from different helpers can be compared with each other.
const QRegularExpression kWord(QStringLiteral("\\p{L}+(?:['\\x{2019}-]\\p{L}+)*"));

// Two texts, numbered here by sentence (1-7) and word (from 0):
// 1 the big red fox ran past the old red barn
// 2 a fox met a big dog
// 3 the dog was one two three four big
// 4 red fox and big fox went home
// 5 the fox saw no big bird
// 6 a bold fox and a brave fox met
// 7 (second text) one big fox
const char kTextA[] = "The big red fox ran past the old red barn. A fox met a big dog. "
                      "The dog was one two three four big. Red fox and big fox went home. "
                      "The fox saw no big bird. A bold fox and a brave fox met.\n";
// The second text starts its word numbers again at 0, so its fox is word 2. Its 3 words with the
// 45 of the first text (10 + 6 + 8 + 7 + 6 + 8) make the 48 that the per-million figures divide
// by. Changing either text shifts the expected lines, plot positions and totals in the multiple
// search tests.
const char kTextB[] = "One big fox.\n";

// Keeps the expected lists in the data tables short. An empty literal gives an empty string, which
// the problem tests use for a box left blank.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The answer's "result" is a positional array in which tables travel as Base64 text. An index
// beyond the array, or an answer without "result", also comes out as an empty packet, so emptiness
// alone does not prove that the request succeeded; the status has to be compared for that.
QByteArray packetAt(const QJsonObject &json, int i)
{
    return QByteArray::fromBase64(json.value(QStringLiteral("result")).toArray().at(i).toString().toLatin1());
}

// Reads a packet into one map per record, keyed by field name, with the records in the order sent.
// Tests compare lists built from these rows, so the server's sort order is tested along with the
// values. A map does not keep the column order; fieldsOf is there for that.
QList<QVariantMap> rowsOf(const QByteArray &packet)
{
    QList<QVariantMap> rows;
    // Several requests answer with an empty packet when there is no table to send. It counts as no
    // rows and is not handed to DataSet at all.
    if (packet.isEmpty())
        return rows;
    DataSet table;
    table.setData(packet);
    const QStringList names = table.fieldNames();
    for (table.first(); !table.eof(); table.next()) {
        QVariantMap row;
        for (const QString &name : names)
            row.insert(name, table.fieldByName(name).value());
        rows << row;
    }
    return rows;
}

// Gives the column names in the packet's own order. Callers compare the whole list, so a renamed,
// added or moved column fails the test even when the values are right. Unlike rowsOf it has no
// early return for an empty packet.
QStringList fieldsOf(const QByteArray &packet)
{
    DataSet table;
    table.setData(packet);
    return table.fieldNames();
}

// A line as "sentence:node@word[+further words]", the node's word number read off its
// character position in the sentence string.
QString lineText(const QVariantMap &line)
{
    const QString sentence = line.value(QStringLiteral("cb_sentence_string")).toString();
    // The server counts characters from 1 and the regular expression from 0. In "The big red fox
    // ran ..." fox begins at offset 12, so its cb_word_start is 13.
    const int start = line.value(QStringLiteral("cb_word_start")).toInt() - 1;
    // The loop counts the words that end before the node begins, which gives a word number from 0.
    // When no word begins exactly at the stated character, node stays empty and word ends as the
    // sentence's word count, so a wrong position shows up in the comparison as text like "1:@10+0"
    // and does not pass unseen.
    int word = 0;
    QString node;
    for (auto it = kWord.globalMatch(sentence); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() == start) {
            node = m.captured().toLower();
            break;
        }
        ++word;
    }
    int further = 0;
    // One field per box, where -1 stands for a box that gave no word to this line. A field the
    // packet lacks would read as 0 and be counted, so a missing column also changes the number
    // after the plus sign.
    for (int c = 1; c <= 5; ++c)
        further += line.value(QStringLiteral("col%1_word_feature_set").arg(c)).toInt() != -1 ? 1 : 0;
    return QStringLiteral("%1:%2@%3+%4")
        .arg(line.value(QStringLiteral("node_sent")).toInt())
        .arg(node)
        .arg(word)
        .arg(further);
}

// Words of the corpus files (the built-in corpus when no folder is given), lower-cased.
QStringList corpusWords(const QString &folder = Corpus::builtinFolder())
{
    // Repeats are kept, because callers count words in this list and use its size as the corpus
    // total. The files come in whatever order the directory iterator yields, so nothing may depend
    // on the order of the words; builtinTexts is the helper for that.
    QStringList words;
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = kWord.globalMatch(text); m.hasNext();)
            words << m.next().captured().toLower();
    }
    return words;
}

// The built-in corpus's texts in id order (categories, then files, by name), their words
// lower-cased.
struct TextWords {
    // The number the server is expected to give the text, counted from 1 through all categories
    // without starting again in each one.
    int id = 0;
    QString category;
    QStringList words;
};
// Walks exactly one level of category folders and numbers the texts as it goes. The plot, range
// and text list tests compare these numbers with the server's text ids, so the sorting by name at
// both levels is what makes them agree.
QList<TextWords> builtinTexts()
{
    QList<TextWords> texts;
    QDir root(Corpus::builtinFolder());
    for (const QString &category : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(root.filePath(category));
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // The id comes from the texts read so far, so a file that cannot be opened uses up no
            // number and later ids move down by one. corpusTextList compares this list's size with
            // the number of file names, which would reveal such a gap.
            TextWords t{int(texts.size()) + 1, category, {}};
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = kWord.globalMatch(text); m.hasNext();)
                t.words << m.next().captured().toLower();
            texts << t;
        }
    }
    return texts;
}

// Two categories for the clusters, sentence by sentence:
// Fiction: the big red fox ran / the big red fox sat / a big red fox ran
// News: the big red fox ran home / big red fox ran
const char kClusterFiction[] = "The big red fox ran. The big red fox sat. A big red fox ran.\n";
// Over both categories "big red fox" occurs 5 times, "big red fox ran" and "red fox ran" 4 times,
// "the big red" and "the big red fox" 3 times. "the big red fox ran" occurs once in each category,
// so it reaches the minimum of two only when the categories are merged.
const char kClusterNews[] = "The big red fox ran home. Big red fox ran.\n";

// Texts and categories are sets, so a run that repeats within one file raises freq but not the
// number of texts. Files are told apart by bare name, so the names in the list given to countRuns
// must differ even between categories.
struct ClusterCount {
    int freq = 0;
    QSet<QString> texts;
    QSet<QString> categories;
};

// Runs of n words inside a sentence, counted here from the text (file -> text), per category.
QHash<QString, ClusterCount> countRuns(const QList<std::tuple<QString, QString, QString>> &files, int lengthBits,
                                       const QString &onlyCategory)
{
    // A sentence ends at a mark followed by white space or the end of the text, so the point
    // inside "3.5" does not split. Each sentence is then handled alone, which keeps a run from
    // crossing into the next one.
    const QRegularExpression end(QStringLiteral("[.!?](?=\\s|$)"));
    QHash<QString, ClusterCount> counts;
    for (const auto &[category, name, text] : files) {
        // An empty category name means all files together, as the merged table needs.
        if (!onlyCategory.isEmpty() && category != onlyCategory)
            continue;
        for (const QString &sentence : text.split(end, Qt::SkipEmptyParts)) {
            QStringList words;
            for (auto m = kWord.globalMatch(sentence); m.hasNext();)
                words << m.next().captured().toLower();
            // Bit 0 of lengthBits asks for runs of 3 words and bit 5 for runs of 8. So 1 is three
            // words only, 4 is five words only, 3 is three and four words, and 63 is every length
            // from 3 to 8.
            for (int n = 3; n <= 8; ++n) {
                if (!(lengthBits & (1 << (n - 3))))
                    continue;
                // A sentence of 5 words gives three runs of 3 words and one of 5. For a length
                // beyond the sentence the condition fails at once and nothing is counted.
                for (qsizetype i = 0; i + n <= words.size(); ++i) {
                    ClusterCount &c = counts[words.mid(i, n).join(u' ')];
                    ++c.freq;
                    c.texts.insert(name);
                    c.categories.insert(category);
                }
            }
        }
    }
    // Runs seen once are dropped after all chosen files have been counted, so the minimum of two
    // applies to the whole selection and not to each file.
    counts.removeIf([](const auto &it) { return it.value().freq < 2; });
    return counts;
}

// The log-likelihood calculator's figure, written out here: E1 = A(a + b)/(A + B),
// E2 = B(a + b)/(A + B), ll = 2(a ln(a/E1) + b ln(b/E2)).
double logLikelihood(double a, double A, double b, double B)
{
    // A and B are the sizes of the two sides, a and b the occurrences in them. With a = 5, A = 20,
    // b = 5 and B = 240 the expected counts are 0.77 and 9.23, and the result is about 12.6. A
    // zero count adds nothing, which also keeps the logarithm of 0 out of the sum. The figure says
    // nothing of direction: over-use and under-use both give positive values, so callers compare
    // the shares themselves.
    const double e1 = A * (a + b) / (A + B);
    const double e2 = B * (a + b) / (A + B);
    return 2 * ((a > 0 ? a * std::log(a / e1) : 0) + (b > 0 ? b * std::log(b / e2) : 0));
}

// Words of the built-in texts with their runs of two (never across a sentence end or a
// paragraph break).
struct TextCounts {
    // Pairs are keyed as two lower-cased words with one blank between them. The number of tokens
    // serves as the size of the text for words and for pairs alike.
    QHash<QString, int> words;
    QHash<QString, int> pairs;
    qint64 tokens = 0;
};
// Adds to the counts it is given, so several files can be collected in one TextCounts by repeated
// calls.
void countText(const QString &text, TextCounts &c)
{
    // Looked for only in the stretch between two neighbouring words. In "barn. A fox" the stretch
    // ". " matches, so "barn a" is no pair, while the comma in "red, big" does not match and the
    // pair counts. A blank line parts two words even without a closing mark, which keeps a heading
    // away from the text below it.
    const QRegularExpression end(QStringLiteral("[.!?]+[\"')]*(?=\\s|$)|\\n\\s*\\n"));
    // Starts empty in each call, so the last word of one file never pairs with the first word of
    // the next.
    QString last;
    qsizetype lastEnd = 0;
    for (auto it = kWord.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString w = m.captured().toLower();
        ++c.words[w];
        ++c.tokens;
        if (!last.isEmpty() && !end.match(text.mid(lastEnd, m.capturedStart() - lastEnd)).hasMatch())
            ++c.pairs[last + u' ' + w];
        last = w;
        lastEnd = m.capturedEnd();
    }
}

// One expected row of a keyword table. In keyWordsOf, whole is the count in the entire corpus
// including the inside part; crossCorpusKeywords stores the count in the reference corpus there.
// level is 0, 1 or 2 for a BIC from 2, from 6 and from 10 on, and each test translates it into the
// form its own table uses.
struct KeyWord {
    QString form;
    int inside;
    int whole;
    double ll;
    int level;
};
// Over-use with BIC = ll - ln(A + B) of 2 or more, highest ll first.
QList<KeyWord> keyWordsOf(const QHash<QString, int> &inside, const QHash<QString, int> &whole, double A, double B,
                          int minimum)
{
    QList<KeyWord> rows;
    for (auto it = inside.cbegin(); it != inside.cend(); ++it) {
        const int a = it.value();
        const int b = whole.value(it.key()) - a;
        // The log-likelihood alone cannot tell over-use from under-use, so a word whose share
        // inside is not larger than its share outside is dropped before the figure is worked out.
        if (a < minimum || a / A <= b / B)
            continue;
        const double ll = logLikelihood(a, A, b, B);
        const double bic = ll - std::log(A + B);
        // BIC lowers the log-likelihood by the logarithm of the total size, so the same ll counts
        // for less in a larger corpus. An ll of 12.6 over 260 words gives 12.6 - 5.6 = 7.0, which
        // is level 1.
        if (bic >= 2)
            rows.append({it.key(), a, a + b, ll, bic >= 10 ? 2 : bic >= 6 ? 1 : 0});
    }
    // QHash yields its entries in no fixed order, so equal figures need the second key, the form,
    // to give a repeatable list.
    std::sort(rows.begin(), rows.end(),
              [](const KeyWord &x, const KeyWord &y) { return x.ll != y.ll ? x.ll > y.ll : x.form < y.form; });
    return rows;
}

// An unreadable file gives an empty text, which adds nothing to the counts made from it.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The figures of a statistics row, counted here from the text.
struct TextFigures {
    // Repeats and order are kept, since the type-token figures are taken over blocks and windows
    // of consecutive words.
    QList<QString> words; // lower-cased, in text order
    qint64 numbers = 0;
    qint64 punctuation = 0;
    qint64 sentences = 0;
    qint64 paragraphs = 0;
};
// Adds one file to the figures, so categories and the whole corpus are built up by repeated calls.
// Sentences and paragraphs are counted on the original text. Words, numbers and punctuation are
// then taken in that order from a copy in which whatever has been counted is blanked out, so no
// character is counted twice.
void addText(const QString &text, TextFigures &f)
{
    const QRegularExpression end(QStringLiteral("[.!?]+[\"')]*(?=\\s|$)"));
    for (const QString &paragraph : text.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")), Qt::SkipEmptyParts)) {
        // A stretch between blank lines that holds no word, such as a row of asterisks, is neither
        // a paragraph nor a sentence.
        if (!kWord.match(paragraph).hasMatch())
            continue;
        ++f.paragraphs;
        // Remembers where the last complete sentence ended. If words follow it, they make one more
        // sentence: "One. Two" has one end mark but counts as two, and a heading without any mark
        // counts as one.
        qsizetype after = 0;
        for (auto it = end.globalMatch(paragraph); it.hasNext();) {
            after = it.next().capturedEnd();
            ++f.sentences;
        }
        if (kWord.match(paragraph.mid(after)).hasMatch())
            ++f.sentences; // a heading, or a last sentence without its point
    }
    // The matches come from text while the blanks go into rest. Each word is replaced by as many
    // blanks as it has characters, so positions found in one string stay valid in the other.
    // Blanking also takes the apostrophe of "don't" out of the punctuation count.
    QString rest = text;
    for (auto it = kWord.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        f.words << m.captured().toLower();
        rest.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    }
    // Points and commas between digits belong to the number, so "1,250.5" is one number and adds
    // no punctuation. The iterator works on the string as it was when matching began, and the
    // replacement keeps the length, so changing rest inside the loop does not disturb the
    // positions.
    const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)*"));
    for (auto it = number.globalMatch(rest); it.hasNext();) {
        const auto m = it.next();
        ++f.numbers;
        rest.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
    }
    // By now only marks, symbols and white space are of interest. Each character counts singly, so
    // "..." adds 3.
    for (QChar c : std::as_const(rest))
        f.punctuation += c.isPunct() || c.isSymbol() ? 1 : 0;
}

// Distinct words as a percentage of all words. The first fixture sentence has 8 different words
// among 10, which gives 80. An empty list gives 0 and avoids a division by zero.
double ttrOf(const QList<QString> &words)
{
    return words.isEmpty() ? 0 : 100.0 * QSet<QString>(words.cbegin(), words.cend()).size() / words.size();
}

// The row as the server should send it: the marker, the name, then the figures.
QVariantList statisticsRow(int marker, const QString &name, const TextFigures &f, bool mttr)
{
    // The counts of sentences, paragraphs and words become divisors further down, so the figures
    // passed in must come from text with at least one word.
    const auto n = f.words.size();
    const double ttr = ttrOf(f.words);
    // With fewer than 1000 words there is no full block to measure, and the standardised figure is
    // simply that of the whole text.
    double sttr = ttr;
    if (n >= 1000) {
        double sum = 0;
        // Only full blocks of 1000 count. With 2500 words the average is over two blocks and the
        // last 500 words are left out.
        for (qsizetype b = 0; b < n / 1000; ++b)
            sum += ttrOf(f.words.mid(b * 1000, 1000));
        sttr = sum / double(n / 1000);
    }
    // The token figure adds numbers and punctuation marks to the words, while the distinct forms
    // and the ratios are taken from the words alone.
    QVariantList row{marker,
                     name,
                     f.words.size() + f.numbers + f.punctuation,
                     QSet<QString>(f.words.cbegin(), f.words.cend()).size(),
                     ttr,
                     1000,
                     sttr};
    if (mttr) {
        // The moving figure averages every window of 1000 consecutive words, each one word further
        // on than the last. There are n - 999 of them: one for exactly 1000 words, three for 1002.
        // Shorter texts again use the ratio of the whole text.
        double moving = ttr;
        if (n >= 1000) {
            double sum = 0;
            for (qsizetype i = 0; i + 1000 <= n; ++i)
                sum += ttrOf(f.words.mid(i, 1000));
            moving = sum / double(n - 999);
        }
        // These two values are what makes the row 32 columns wide instead of 30. They stand before
        // the sentence figures, so every later column moves by two.
        row << moving << 1;
    }
    qint64 letters = 0;
    // Index 0 stays unused because a word has at least one letter. The last slot, 15, takes every
    // word of 15 characters or more. Apostrophes and hyphens inside a word count towards its
    // length.
    QList<qint64> byLength(16, 0);
    for (const QString &w : f.words) {
        letters += w.size();
        ++byLength[qMin<qsizetype>(w.size(), 15)];
    }
    row << f.sentences << double(n) / f.sentences << f.paragraphs << double(n) / f.paragraphs << f.numbers
        << f.punctuation << n;
    // The fifteen length columns follow the seven leading and seven middle figures, and the mean
    // word length closes the row: 7 + 7 + 15 + 1 = 30.
    for (int k = 1; k <= 15; ++k)
        row << byLength[k];
    row << double(letters) / n;
    return row;
}

// The settings of one multiple search. Boxes are numbered from 1 to 5 as in the requests, while
// the list is indexed from 0, so the node's words are boxes[node - 1].
struct Search {
    int node = 1;
    QStringList boxes{QString(), QString(), QString(), QString(), QString()}; // by box, blanks between words
    QString excluded;
    bool wildcards = false;
    bool ordered = false;
    bool noGaps = false;
    bool overrideNode = false;
};

// The 24 inputs of getmultisearchconcordancedata2 (23 without getjustfrequencies for the plots).
QJsonArray multiSearchParams(const Search &s, int getjustfrequencies, const QString &db)
{
    // The tests write the words of a box with blanks between them, and the request wants one word
    // per line. Empty parts are skipped, so a blank box stays an empty string.
    auto boxText = [](const QString &spaced) {
        return spaced.split(u' ', Qt::SkipEmptyParts).join(QStringLiteral("\r\n"));
    };
    QJsonArray p{3301};
    // A negative value leaves the argument out altogether, which moves all later ones one place
    // forward. That is the shape the plots requests take.
    if (getjustfrequencies >= 0)
        p << getjustfrequencies;
    // The node's box goes first and the other four follow in box order. For node 3 the boxes are
    // sent as 3, 1, 2, 4, 5. The positions in the node advice test refer to this order and not to
    // the box numbers.
    p << s.node << db << QStringLiteral("r:5") << boxText(s.boxes[s.node - 1]);
    for (int b = 1; b <= 5; ++b) {
        if (b != s.node)
            p << boxText(s.boxes[b - 1]);
    }
    p << boxText(s.excluded);
    for (int k = 0; k < 8; ++k)
        p << QString(); // the filters and the quotation options
    // Five flags, of which the fourth is false in every request built here. With them the list has
    // 1 + 1 + 4 + 4 + 1 + 8 + 5 = 24 entries.
    p << s.wildcards << s.ordered << s.noGaps << false << s.overrideNode;
    return p;
}

} // namespace

// Lets Search be a column type in the data tables. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace that holds the struct.
Q_DECLARE_METATYPE(Search)

class TestResearchServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after every row of a data table, not just after each test function.
    void cleanup();

    void multiSearchLines_data();
    void multiSearchLines();
    void multiSearchFrequencies();
    void multiSearchProblems_data();
    void multiSearchProblems();
    void multiSearchNodeAdvice_data();
    void multiSearchNodeAdvice();
    void multiSearchPlots_data();
    void multiSearchPlots();
    void multiSearchUnknownCorpus();
    void multiSearchCommandErrors_data();
    void multiSearchCommandErrors();

    void wordListText();
    void wordListFrequencies_data();
    void wordListFrequencies();
    void allWordListFrequencies();
    void corpusWordList_data();
    void corpusWordList();
    void wordListLines_data();
    void wordListLines();
    void wordListPlots();
    void wordListErrors_data();
    void wordListErrors();
    void brownWordList();

    void clusters_data();
    void clusters();

    void labelKeywords_data();
    void labelKeywords();
    void crossCorpusKeywords();
    void keyKeywords();
    void featureKeywords_data();
    void featureKeywords();
    void keywordErrors_data();
    void keywordErrors();

    void corpusStatistics_data();
    void corpusStatistics();
    void corpusTextList();

private:
    // What is left of a reply once it has been read. A status of 0 means that no HTTP answer came
    // before the time limit; the object is empty when the body was not a JSON object.
    struct Answer {
        int status = 0;
        QJsonObject json;
    };
    Answer call(CorpusServer &server, const QString &method, const QJsonArray &params);
    // An error answer has no "result" and gives an empty array, so size checks fail on it without
    // reading past the end.
    QJsonArray result(const Answer &a) const { return a.json.value(QStringLiteral("result")).toArray(); }

    // Declared before the servers. Members are destroyed in reverse order, so the fixture server
    // goes before the folder it was given is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<CorpusServer> m_fixture; // the two texts above
    std::unique_ptr<CorpusServer> m_builtin; // the tests' own corpus
    QNetworkAccessManager m_net;
};

// Runs once, before the first test. The fixture has a single category, News, and its files are
// named so that a.txt becomes text 1 and b.txt text 2.
void TestResearchServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("News")));
    for (const auto &[name, text] : {std::pair{"News/a.txt", kTextA}, std::pair{"News/b.txt", kTextB}}) {
        // The file object lives for one pass of the loop and closes at its end, so both texts are
        // written out before the server below is given the folder.
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    m_fixture = std::make_unique<CorpusServer>(m_dir.path());
    m_builtin = std::make_unique<CorpusServer>();
}

// Both servers are shared by all tests, and some tests set a plot limit, word lists or listings on
// them. The reset after each row keeps those settings from reaching the next one.
void TestResearchServer::cleanup()
{
    m_fixture->reset();
    m_builtin->reset();
}

// Sends one request and waits for its answer in a local event loop, so tests read as plain
// sequential code. The parameters are positional: their order in the array is what gives them
// meaning.
TestResearchServer::Answer TestResearchServer::call(CorpusServer &server, const QString &method,
                                                    const QJsonArray &params)
{
    // The method name is part of the path and stands in encoded double quotes. The port is filled
    // in from the server object, since each server listens on its own.
    QUrl url(QStringLiteral("http://127.0.0.1/datasnap/rest/TServerMethods1/%22") + method + QStringLiteral("%22"));
    url.setPort(server.port());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Basic " + QByteArray("kvoread:kv301").toBase64());
    QNetworkReply *reply =
        m_net.post(request, QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), params}}).toJson());
    QEventLoop loop;
    // The loop ends with the reply or with the timer, whichever comes first, so a silent server
    // fails a test and does not hang the run. The timer uses the loop as its context object, so it
    // cannot fire into a loop that has already been destroyed.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kvtest::kEventWaitMs, &loop, &QEventLoop::quit);
    // A reply that is already finished would not emit its signal again, and waiting for it would
    // last until the timer.
    if (!reply->isFinished())
        loop.exec();
    Answer a;
    // Without an HTTP answer the attribute is unset and reads as 0, so the comparison with 200 or
    // 500 fails in the test itself.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.json = QJsonDocument::fromJson(reply->readAll()).object();
    // Ends a request that ran into the time limit; on a finished reply it changes nothing. The
    // object is then left to the event loop to delete, as Qt asks for network replies.
    reply->abort();
    reply->deleteLater();
    return a;
}

void TestResearchServer::multiSearchLines_data()
{
    QTest::addColumn<Search>("search");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("lines");

    // Box 2 is the node, so each line is a fox with a big within four words on either side.
    // Sentence 1 has them two apart and sentence 2 three apart. Sentence 4 gives two lines, as
    // both foxes have the same big in reach. Sentence 3 has no fox and sentence 6 no big. The
    // searches copied from this one each change a single setting.
    Search foxBig;
    foxBig.node = 2;
    foxBig.boxes[0] = QStringLiteral("big");
    foxBig.boxes[1] = QStringLiteral("fox");
    const QStringList foxBigLines =
        strings({"1:fox@3+1", "2:fox@1+1", "4:fox@1+1", "4:fox@4+1", "5:fox@1+1", "7:fox@2+1"});
    QTest::addRow("within four words either side")
        << foxBig << QStringLiteral("getmultisearchconcordancedata2") << foxBigLines;
    QTest::addRow("L form") << foxBig << QStringLiteral("getmultisearchconcordancedata2L") << foxBigLines;

    // Box 1 comes before the node box, so big must stand before fox. This keeps sentences 1 and 7
    // and the second fox of sentence 4.
    Search ordered = foxBig;
    ordered.ordered = true;
    QTest::addRow("ordered: an earlier box stands left") << ordered << QStringLiteral("getmultisearchconcordancedata2")
                                                         << strings({"1:fox@3+1", "4:fox@4+1", "7:fox@2+1"});

    // The same words with big in box 3, after the node box, so it must follow fox. The three lines
    // here and the three of the row before add up to the six of the unordered search.
    Search later;
    later.node = 2;
    later.boxes[1] = QStringLiteral("fox");
    later.boxes[2] = QStringLiteral("big");
    later.ordered = true;
    QTest::addRow("ordered: a later box stands right") << later << QStringLiteral("getmultisearchconcordancedata2")
                                                       << strings({"2:fox@1+1", "4:fox@1+1", "5:fox@1+1"});

    // Only direct neighbours remain. The first fox of sentence 4 drops out because "and" stands
    // between it and big.
    Search noGaps = foxBig;
    noGaps.noGaps = true;
    QTest::addRow("no gaps: side by side")
        << noGaps << QStringLiteral("getmultisearchconcordancedata2") << strings({"4:fox@4+1", "7:fox@2+1"});

    // With order and no gaps the boxes act as a phrase. "big red fox" occurs as such only in
    // sentence 1, where the node red is word 2 and both other boxes add a word, hence +2.
    Search three;
    three.node = 2;
    three.boxes[0] = QStringLiteral("big");
    three.boxes[1] = QStringLiteral("red");
    three.boxes[2] = QStringLiteral("fox");
    three.ordered = true;
    three.noGaps = true;
    QTest::addRow("three boxes in a row")
        << three << QStringLiteral("getmultisearchconcordancedata2") << strings({"1:red@2+2"});

    // Only sentence 5 holds "no", so its line is the one that disappears from the basic list.
    Search excluded = foxBig;
    excluded.excluded = QStringLiteral("no");
    QTest::addRow("an exclusion word drops its sentence")
        << excluded << QStringLiteral("getmultisearchconcordancedata2")
        << strings({"1:fox@3+1", "2:fox@1+1", "4:fox@1+1", "4:fox@4+1", "7:fox@2+1"});

    // In sentence 3 dog is word 1 and big word 7, six apart, so there is no line. In sentence 2
    // big is word 4 and dog word 5.
    Search far;
    far.node = 1;
    far.boxes[0] = QStringLiteral("dog");
    far.boxes[1] = QStringLiteral("big");
    QTest::addRow("six words apart is out of reach")
        << far << QStringLiteral("getmultisearchconcordancedata2") << strings({"2:dog@5+1"});

    // b* also finds bold and brave, which brings in both foxes of sentence 6. The barn of sentence
    // 1 is six words from its fox and adds nothing, as the line already has big.
    Search wild = foxBig;
    wild.boxes[0] = QStringLiteral("b*");
    wild.wildcards = true;
    QTest::addRow("a wildcard matches letters") << wild << QStringLiteral("getmultisearchconcordancedata2")
                                                << strings({"1:fox@3+1", "2:fox@1+1", "4:fox@1+1", "4:fox@4+1",
                                                            "5:fox@1+1", "6:fox@2+1", "6:fox@6+1", "7:fox@2+1"});

    // Words in one box are alternatives, so this finds every big and every red. With the other
    // boxes blank no line has a further word, hence +0 throughout.
    Search nodes;
    nodes.node = 3;
    nodes.boxes[2] = QStringLiteral("big red");
    QTest::addRow("a node box of two words, no other box")
        << nodes << QStringLiteral("getmultisearchconcordancedata2")
        << strings({"1:big@1+0", "1:red@2+0", "1:red@8+0", "2:big@4+0", "3:big@7+0", "4:red@0+0", "4:big@3+0",
                    "5:big@4+0", "7:big@1+0"});
}

// The formulated command, read back by the concordance request, gives exactly the hits.
void TestResearchServer::multiSearchLines()
{
    QFETCH(Search, search);
    QFETCH(QString, method);
    QFETCH(QStringList, lines);

    // The search is tested in two steps. This request asks for no frequencies and so returns a
    // command text; the concordance request below runs that command. Comparing only the command
    // would fix its wording without showing that it finds the right lines.
    const Answer a = call(*m_fixture, method, multiSearchParams(search, 0, QStringLiteral("db:kvosample")));
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QJsonArray out = result(a);
    // The five items are the command, a table, the problem boxes, the wildcard problems and the
    // position advised for the node.
    QCOMPARE(out.size(), 5);
    QCOMPARE(out[2].toInt(), 0); // no problem box
    QCOMPARE(out[3].toInt(), 0); // no wildcard problem
    QCOMPARE(out[4].toInt(), 1); // the node stays
    const QString command = out[0].toString();
    QVERIFY(command.startsWith(QStringLiteral("r:5")));

    // The L form of the search is paired with the L form of the concordance request, so each row
    // stays with one family of methods.
    const QString concMethod =
        method.endsWith(u'L') ? QStringLiteral("getallconcordancedata2L") : QStringLiteral("getallconcordancedata2");
    // Instructions are separate lines joined by a line feed and a carriage return, in that order.
    // The limit of 500 lies far above the nine lines of the largest row, so it cannot hide surplus
    // hits.
    const Answer c = call(*m_fixture, concMethod,
                          {3301, 1, QStringLiteral("db:kvosample"), command + QStringLiteral("\n\rl:500"), QString(),
                           QString(), QString(), 20});
    QVERIFY2(c.status == 200, qPrintable(c.json.value(QStringLiteral("error")).toString()));
    QStringList got;
    for (const QVariantMap &line : rowsOf(packetAt(c.json, 1)))
        got << lineText(line);
    // Compared as a list, so the lines must also come in text order and without duplicates.
    QCOMPARE(got, lines);

    // The line limit of the request caps them.
    const Answer capped = call(*m_fixture, concMethod,
                               {3301, 1, QStringLiteral("db:kvosample"), command + QStringLiteral("\n\rl:1"), QString(),
                                QString(), QString(), 20});
    QCOMPARE(rowsOf(packetAt(capped.json, 1)).size(), qMin<qsizetype>(1, lines.size()));
}

void TestResearchServer::multiSearchFrequencies()
{
    Search s;
    s.node = 2;
    s.boxes[0] = QStringLiteral("big");
    s.boxes[1] = QStringLiteral("fox");
    const Answer a = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"),
                          multiSearchParams(s, 1, QStringLiteral("db:kvosample")));
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QByteArray packet = packetAt(a.json, 1);
    QCOMPARE(fieldsOf(packet),
             (QStringList{QStringLiteral("pattern"), QStringLiteral("freq"), QStringLiteral("per_million")}));
    // The rate is taken over all words of the corpus and not over the hits: 3 hits in 48 words
    // make 62500 per million. The fixed 48 guards the helper itself, since an error in counting
    // words would otherwise pass into the expected rate.
    const double words = corpusWords(m_dir.path()).size();
    QCOMPARE(words, 48.0);
    // Sentences 1, 4 (second fox) and 7 give "big fox"; 2, 4 (first fox) and 5 "fox big".
    const QList<QVariantMap> rows = rowsOf(packet);
    // A pattern is written in the order in which its words stand in the text, so one search gives
    // two rows. Both have a frequency of 3, and the equal rows come in alphabetical order.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("pattern")).toString(), QStringLiteral("big fox"));
    QCOMPARE(rows[1].value(QStringLiteral("pattern")).toString(), QStringLiteral("fox big"));
    for (const QVariantMap &r : rows) {
        QCOMPARE(r.value(QStringLiteral("freq")).toInt(), 3);
        QCOMPARE(r.value(QStringLiteral("per_million")).toDouble(), 3e6 / words);
    }

    // The nearest word of a box; on equal distance the left one.
    Search near;
    // In sentence 6 "and" is word 3, with bold at word 1 and brave at word 5, both two away. One
    // row must come out, with the left word.
    near.node = 2;
    near.boxes[0] = QStringLiteral("bold brave");
    near.boxes[1] = QStringLiteral("and");
    const Answer b = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"),
                          multiSearchParams(near, 1, QStringLiteral("db:kvosample")));
    const QList<QVariantMap> nearRows = rowsOf(packetAt(b.json, 1));
    QCOMPARE(nearRows.size(), 1);
    QCOMPARE(nearRows[0].value(QStringLiteral("pattern")).toString(), QStringLiteral("bold and"));

    // A line request brings no frequency table.
    const Answer lines = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"),
                              multiSearchParams(s, 0, QStringLiteral("db:kvosample")));
    QVERIFY(packetAt(lines.json, 1).isEmpty());
}

void TestResearchServer::multiSearchProblems_data()
{
    // Both problem figures are bit sets in which box b has the value 1 << (b - 1), so 0b00010
    // stands for box 2. Box numbers count here, not the order in which the boxes are sent.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("wildcardProblems");
    QTest::addColumn<bool>("wildcards");
    // Node box 3 holds "the" throughout.
    QTest::addRow("a box without a word of the corpus") << strings({"", "zzqx", "the", "", ""}) << 0b00010 << 0 << true;
    // A box is reported only if none of its words occurs in the corpus; unknown words beside a
    // known one are passed over.
    QTest::addRow("one known word is enough") << strings({"", "zzqx harbour", "the", "", ""}) << 0 << 0 << true;
    QTest::addRow("too many wildcard forms") << strings({"", "", "the", "*", ""}) << 0 << 0b01000 << true;
    // The unknown words stand in boxes 1 and 5 and the wide patterns in boxes 2 and 4, so each
    // figure has two bits set and none is shared.
    QTest::addRow("both, in box order") << strings({"zzqx", "t*", "the", "*", "yyqx"}) << 0b10001 << 0b01010 << true;
    // With wildcards off, h* is an ordinary word that the corpus does not hold. It therefore
    // counts as a box without a known word and not as a wildcard problem.
    QTest::addRow("a star without wildcards matches nothing")
        << strings({"", "", "the", "", "h*"}) << 0b10000 << 0 << false;
}

void TestResearchServer::multiSearchProblems()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, problems);
    QFETCH(int, wildcardProblems);
    QFETCH(bool, wildcards);

    // Premise, from the corpus files: "t" opens more than 50 word forms.
    QSet<QString> tForms;
    for (const QString &w : corpusWords()) {
        if (w.startsWith(u't'))
            tForms.insert(w);
    }
    // The row with t* expects a wildcard problem, which rests on this number of forms. If the
    // built-in corpus changes, the failure appears here with its cause and not later as a wrong
    // bit.
    QVERIFY(tForms.size() > 50);

    Search s;
    s.node = 3;
    s.boxes = boxes;
    s.wildcards = wildcards;
    for (const QString &method :
         {QStringLiteral("getmultisearchconcordancedata2"), QStringLiteral("getmultisearchplots")}) {
        // The plots request has no getjustfrequencies argument, which -1 leaves out. Both requests
        // are checked against the same two figures.
        const bool plots = method.endsWith(QStringLiteral("plots"));
        const Answer a = call(*m_builtin, method, multiSearchParams(s, plots ? -1 : 1, QStringLiteral("db:kvosample")));
        QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
        const QJsonArray out = result(a);
        // problemlists follows two packets, or the command and a packet
        QCOMPARE(out[2].toInt(), problems);
        QCOMPARE(out[3].toInt(), wildcardProblems);
        // Any problem stops the whole search, so the table must be empty, and for the concordance
        // form the command too.
        if (problems || wildcardProblems) {
            QVERIFY(packetAt(a.json, plots ? 0 : 1).isEmpty());
            if (!plots)
                QVERIFY(out[0].toString().isEmpty());
        }
    }
}

void TestResearchServer::multiSearchNodeAdvice_data()
{
    QTest::addColumn<int>("rareBox"); // 0: none
    QTest::addColumn<bool>("overrideNode");
    QTest::addColumn<int>("advice");
    // Positions count the boxes as they are sent, with the node first. For node 3 the order is 3,
    // 1, 2, 4, 5, so box 1 is position 2 and box 2 position 3, while boxes 4 and 5 keep their own
    // numbers. Position 1 means that the node stays.
    QTest::addRow("box 1 is position 2") << 1 << false << 2;
    QTest::addRow("box 2 is position 3") << 2 << false << 3;
    QTest::addRow("box 4 is position 4") << 4 << false << 4;
    QTest::addRow("box 5 is position 5") << 5 << false << 5;
    QTest::addRow("no box rare enough") << 0 << false << 1;
    QTest::addRow("the override keeps the node") << 4 << true << 1;
}

void TestResearchServer::multiSearchNodeAdvice()
{
    QFETCH(int, rareBox);
    QFETCH(bool, overrideNode);
    QFETCH(int, advice);

    // Premises, from the corpus files: "choir" under a tenth of "the", "and" not.
    const QStringList words = corpusWords();
    const auto the = words.count(QStringLiteral("the"));
    const auto choir = words.count(QStringLiteral("choir"));
    const auto andCount = words.count(QStringLiteral("and"));
    // Advice is expected when another box is less than a tenth as frequent as the node. Both sides
    // of that limit are checked on the files first, so a change to the corpus cannot turn a row
    // into a test of nothing.
    QVERIFY(choir > 0 && choir * 10 < the);
    QVERIFY(andCount * 10 >= the);

    Search s;
    s.node = 3;
    s.overrideNode = overrideNode;
    // The node box holds "the", the box under test "choir" and the others "and". A rareBox of 0
    // matches no box, so that row has only words too frequent to be advised.
    for (int b = 1; b <= 5; ++b)
        s.boxes[b - 1] = b == 3         ? QStringLiteral("the")
                         : b == rareBox ? QStringLiteral("choir")
                                        : QStringLiteral("and");
    const Answer a = call(*m_builtin, QStringLiteral("getmultisearchconcordancedata2"),
                          multiSearchParams(s, 0, QStringLiteral("db:kvosample")));
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QJsonArray out = result(a);
    QCOMPARE(out[4].toInt(), advice);
    // The server sends a command only when the node stays. With advice for another box the command
    // is empty.
    QCOMPARE(out[0].toString().isEmpty(), advice != 1);
}

void TestResearchServer::multiSearchPlots_data()
{
    QTest::addColumn<int>("plotLimit");
    QTest::addColumn<QList<int>>("texts");
    // The limit is the number of texts in the sample. 0 means no limit, and a limit above the size
    // of the corpus also gives every text. A sample of one is expected to hold the first text.
    QTest::addRow("every text") << 0 << QList<int>{1, 2};
    QTest::addRow("a sample larger than the corpus") << 12345 << QList<int>{1, 2};
    QTest::addRow("a sample of one text") << 1 << QList<int>{1};
}

void TestResearchServer::multiSearchPlots()
{
    QFETCH(int, plotLimit);
    QFETCH(QList<int>, texts);

    // The limit is set on the server and not sent with the request. The answer reports it as its
    // last item, which is checked below.
    m_fixture->setPlotLimit(plotLimit);
    Search s;
    s.node = 2;
    s.boxes[0] = QStringLiteral("big");
    s.boxes[1] = QStringLiteral("fox");
    for (const QString &method : {QStringLiteral("getmultisearchplots"), QStringLiteral("getmultisearchplotsL")}) {
        const Answer a = call(*m_fixture, method, multiSearchParams(s, -1, QStringLiteral("db:kvosample")));
        QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
        const QJsonArray out = result(a);
        // Two tables come first, the hits and the texts of the sample. The two problem figures,
        // the node advice and the plot limit follow.
        QCOMPARE(out.size(), 6);
        QCOMPARE(out[2].toInt(), 0);
        QCOMPARE(out[3].toInt(), 0);
        QCOMPARE(out[4].toInt(), 1);
        QCOMPARE(out[5].toInt(), plotLimit);

        // Hits as word numbers from 0 in their text, counted here over the fixture's words.
        QStringList hits;
        for (const QVariantMap &r : rowsOf(packetAt(a.json, 0))) {
            hits << QStringLiteral("%1:%2 %3")
                        .arg(r.value(QStringLiteral("cb_corpus_text")).toInt())
                        .arg(r.value(QStringLiteral("cb_word_number")).toInt())
                        .arg(r.value(QStringLiteral("citationfield")).toString());
        }
        // Word numbers run through the whole text. The sentences of the first text begin at words
        // 0, 10, 16, 24, 31 and 37, so the foxes next to a big are 3, 10 + 1, 24 + 1, 24 + 4 and
        // 31 + 1.
        QStringList expected =
            strings({"1:3 a (News)", "1:11 a (News)", "1:25 a (News)", "1:28 a (News)", "1:32 a (News)"});
        if (texts.contains(2))
            expected << QStringLiteral("2:2 b (News)");
        QCOMPARE(hits, expected);

        // Every text of the sample, with or without hits, and its length in words.
        QStringList lengths;
        for (const QVariantMap &r : rowsOf(packetAt(a.json, 1))) {
            lengths << QStringLiteral("%1:%2")
                           .arg(r.value(QStringLiteral("idcb_corpus_texts")).toInt())
                           .arg(r.value(QStringLiteral("cb_max_word_number")).toInt());
        }
        // The lengths are 45 and 3 words. A plot needs them to place a hit within its text, so
        // they are counts and not the highest word number, which would be 44.
        QStringList expectedLengths{QStringLiteral("1:45")};
        if (texts.contains(2))
            expectedLengths << QStringLiteral("2:3");
        QCOMPARE(lengths, expectedLengths);
    }
}

void TestResearchServer::multiSearchUnknownCorpus()
{
    Search s;
    s.boxes[0] = QStringLiteral("fox");
    const Answer a = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"),
                          multiSearchParams(s, 0, QStringLiteral("db:xyz")));
    // A request the server refuses is answered with status 500 and a message that names the
    // offending value and the parameter it came in.
    QCOMPARE(a.status, 500);
    QCOMPARE(a.json.value(QStringLiteral("error")).toString(),
             QStringLiteral("Unknown corpus database \"db:xyz\" (thedb)"));

    QJsonArray params = multiSearchParams(s, 0, QStringLiteral("db:kvosample"));
    // Entry 2 is the node: the first entry and getjustfrequencies come before it. It is replaced
    // after the list is built because multiSearchParams uses the node as an index into five boxes.
    params[2] = 6;
    const Answer b = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"), params);
    QCOMPARE(b.status, 500);
    QCOMPARE(b.json.value(QStringLiteral("error")).toString(), QStringLiteral("nodeiswordno 6 is not a box (1 to 5)"));

    // An empty node box: no command, no problem, no advice.
    const Answer c = call(*m_fixture, QStringLiteral("getmultisearchconcordancedata2"),
                          multiSearchParams(Search{}, 0, QStringLiteral("db:kvosample")));
    // A blank search is a valid request. It returns the same figures as a search without problems,
    // and only the empty command shows that there is nothing to look up.
    QCOMPARE(c.status, 200);
    const QJsonArray out = result(c);
    QVERIFY(out[0].toString().isEmpty());
    QCOMPARE(out[2].toInt(), 0);
    QCOMPARE(out[3].toInt(), 0);
    QCOMPARE(out[4].toInt(), 1);
}

void TestResearchServer::wordListText()
{
    for (const QString &method : {QStringLiteral("getawordlist"), QStringLiteral("getawordlistL")}) {
        const Answer a = call(*m_builtin, method, {3301, 1});
        QCOMPARE(a.status, 200);
        QCOMPARE(result(a).at(0).toString(), QStringLiteral("walk open read find take bring keep"));
        // For this request an unknown list is an empty text with status 200. The frequency and
        // plot requests answer the same number with an error, as the error tests below show.
        QCOMPARE(result(call(*m_builtin, method, {3301, 99})).at(0).toString(), QString());
    }
    m_builtin->setWordLists({{7, QStringLiteral("Empty"), QString(), QString(), {}}});
    QCOMPARE(result(call(*m_builtin, QStringLiteral("getawordlist"), {3301, 7})).at(0).toString(), QString());
}

void TestResearchServer::wordListFrequencies_data()
{
    QTest::addColumn<QString>("category"); // a category folder, or empty for all
    QTest::addColumn<int>("categoryId");
    // Category numbers follow the folder names in order: Academic 1, Fiction 2, News 3. An id of 0
    // is sent as an empty string, which stands for the whole corpus.
    QTest::addRow("the whole corpus") << QString() << 0;
    QTest::addRow("one category") << QStringLiteral("News") << 3;
}

// One row per word of the list that the corpus holds, most frequent first.
void TestResearchServer::wordListFrequencies()
{
    QFETCH(QString, category);
    QFETCH(int, categoryId);

    // The last entry is not in the corpus, so no row may come back for it.
    const QStringList list{QStringLiteral("rain"), QStringLiteral("river"), QStringLiteral("storm"),
                           QStringLiteral("the"), QStringLiteral("zzqx")};
    m_builtin->setWordLists({{4, QStringLiteral("Test list"), QString(), QString(), list}});
    QStringList words;
    for (const TextWords &t : builtinTexts()) {
        if (category.isEmpty() || t.category == category)
            words << t.words;
    }
    QList<std::pair<QString, int>> expected;
    for (const QString &w : list) {
        if (const auto n = int(words.count(w)))
            expected.append({w, n});
    }
    // The stable sort leaves words of equal frequency in the order of the list, which is the order
    // the server has to follow too.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    // With fewer than two rows the order would not be tested.
    QVERIFY(expected.size() >= 2);

    // The second argument picks the kind of answer: 0 a command, 1 the frequencies of single
    // words, 2 one total per list. The third is the list's id, and the last one the category.
    const Answer a = call(*m_builtin, QStringLiteral("getwordlistdataL"),
                          {3301, 1, 4, QStringLiteral("db:kvosample"), QStringLiteral("r:5"),
                           categoryId ? QString::number(categoryId) : QString()});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    QVERIFY(result(a).at(0).toString().isEmpty());
    const QByteArray packet = packetAt(a.json, 1);
    QCOMPARE(fieldsOf(packet), strings({"lex_form", "freq", "per_million"}));
    const QList<QVariantMap> rows = rowsOf(packet);
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].value(QStringLiteral("lex_form")).toString(), expected[i].first);
        QCOMPARE(rows[i].value(QStringLiteral("freq")).toInt(), expected[i].second);
        // words holds only the chosen category, so the rate of a category row is taken over that
        // category's words and not over the corpus.
        QCOMPARE(rows[i].value(QStringLiteral("per_million")).toDouble(), 1e6 * expected[i].second / words.size());
    }
}

void TestResearchServer::allWordListFrequencies()
{
    const QStringList words = corpusWords();
    const Answer a = call(*m_builtin, QStringLiteral("getwordlistdata"),
                          {3301, 2, 0, QStringLiteral("db:kvosample"), QStringLiteral("r:5"), QString()});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QByteArray packet = packetAt(a.json, 1);
    QCOMPARE(fieldsOf(packet), strings({"display_name", "freq", "per_million"}));
    const QList<QVariantMap> rows = rowsOf(packet);
    // The expected lists are read from the server, but the frequencies come from the files. The
    // rows must follow the lists' own order and not their frequency.
    const QList<WordList> lists = m_builtin->wordLists();
    QCOMPARE(rows.size(), lists.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        int freq = 0;
        for (const QString &w : lists[i].words)
            freq += int(words.count(w));
        // Every list must occur in the corpus, so that no row agrees merely because both sides are
        // 0.
        QVERIFY(freq > 0);
        QCOMPARE(rows[i].value(QStringLiteral("display_name")).toString(), lists[i].displayName);
        QCOMPARE(rows[i].value(QStringLiteral("freq")).toInt(), freq);
        QCOMPARE(rows[i].value(QStringLiteral("per_million")).toDouble(), 1e6 * freq / words.size());
    }
}

void TestResearchServer::corpusWordList_data()
{
    // For the list of all corpus words, asked for with list id -1, the two places that otherwise
    // hold the instructions and the category carry a row limit and a minimum frequency. Blank
    // means no bound, while a limit of "0" is a real bound and gives no rows.
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("minimum");
    QTest::addRow("no limit, no minimum") << QString() << QString();
    QTest::addRow("limit 20") << QStringLiteral("20") << QString();
    QTest::addRow("minimum 3") << QString() << QStringLiteral("3");
    QTest::addRow("limit 2000, minimum 2") << QStringLiteral("2000") << QStringLiteral("2");
    QTest::addRow("limit 0") << QStringLiteral("0") << QString();
}

void TestResearchServer::corpusWordList()
{
    QFETCH(QString, limit);
    QFETCH(QString, minimum);

    const QList<TextWords> texts = builtinTexts();
    // Three views from one pass: the total of each word, the ids of the texts that hold it, and
    // its count per category. The ids are a set, so a word repeated in one text widens the range
    // only once.
    QHash<QString, int> freq;
    QHash<QString, QSet<int>> holding;
    QHash<QString, QHash<QString, int>> byCategory;
    qsizetype total = 0;
    for (const TextWords &t : texts) {
        total += t.words.size();
        for (const QString &w : t.words) {
            ++freq[w];
            holding[w].insert(t.id);
            ++byCategory[w][t.category];
        }
    }
    QStringList expected = freq.keys();
    // Most frequent first, with equal frequencies in alphabetical order. A limit can cut through a
    // group of equals, so this second key decides which of them are kept.
    std::sort(expected.begin(), expected.end(),
              [&](const QString &a, const QString &b) { return freq[a] != freq[b] ? freq[a] > freq[b] : a < b; });
    if (!minimum.isEmpty())
        expected.removeIf([&](const QString &w) { return freq[w] < minimum.toInt(); });
    if (!limit.isEmpty() && expected.size() > limit.toInt())
        expected.resize(limit.toInt());

    const Answer a = call(*m_builtin, QStringLiteral("getwordlistdata"),
                          {3301, 1, -1, QStringLiteral("db:kvosample"), limit, minimum});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QByteArray packet = packetAt(a.json, 1);
    QStringList fields = strings({"lex_form", "lex_freq", "per_million"});
    // The table has twelve category columns whatever the corpus holds. This one has three
    // categories, and the columns beyond them are expected to be 0, as the check of the fourth
    // shows.
    for (int c = 1; c <= 12; ++c)
        fields << QStringLiteral("category%1").arg(c);
    fields << QStringLiteral("text_range") << QStringLiteral("text_range_note");
    QCOMPARE(fieldsOf(packet), fields);
    const QList<QVariantMap> rows = rowsOf(packet);
    QStringList got;
    for (const QVariantMap &r : rows)
        got << r.value(QStringLiteral("lex_form")).toString();
    QCOMPARE(got, expected);
    // Academic, Fiction and News are categories 1 to 3.
    const QStringList categories{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")};
    // The order is compared for the whole list above, the figures only for the first 30 rows.
    for (const QVariantMap &r : rows.mid(0, 30)) {
        const QString w = r.value(QStringLiteral("lex_form")).toString();
        QCOMPARE(r.value(QStringLiteral("lex_freq")).toInt(), freq[w]);
        QCOMPARE(r.value(QStringLiteral("per_million")).toDouble(), 1e6 * freq[w] / double(total));
        for (int c = 1; c <= 3; ++c) {
            // The share is a percentage of the word's own occurrences: 3 of 12 in News gives 25.
            // The server sends a whole number, so anything within half a point is accepted and the
            // direction of rounding at .5 is left open.
            const double share = 100.0 * byCategory[w].value(categories[c - 1]) / freq[w];
            QVERIFY2(std::abs(r.value(QStringLiteral("category%1").arg(c)).toInt() - share) <= 0.5, qPrintable(w));
        }
        QCOMPARE(r.value(QStringLiteral("category4")).toInt(), 0);
        const auto range = holding[w].size();
        // The range is the percentage of texts that hold the word at least once, again as a whole
        // number. The note beside it carries the exact counts.
        QVERIFY(std::abs(r.value(QStringLiteral("text_range")).toInt() - 100.0 * range / texts.size()) <= 0.5);
        QCOMPARE(r.value(QStringLiteral("text_range_note")).toString(),
                 QStringLiteral("in %1 of %2 texts").arg(range).arg(texts.size()));
    }
}

void TestResearchServer::wordListLines_data()
{
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("categoryId");
    QTest::addRow("every occurrence") << QStringLiteral("r:5\n\rincdup:y") << QString() << 0;
    QTest::addRow("one category") << QStringLiteral("r:5\n\rincdup:y") << QStringLiteral("Fiction") << 2;
}

// The formulated command, read back by the concordance request, finds every word of the list.
void TestResearchServer::wordListLines()
{
    QFETCH(QString, instructions);
    QFETCH(QString, category);
    QFETCH(int, categoryId);

    // The last word is missing from the corpus on purpose: the command has to be built from the
    // other three without an error.
    const QStringList list{QStringLiteral("rain"), QStringLiteral("river"), QStringLiteral("night"),
                           QStringLiteral("zzqx")};
    m_builtin->setWordLists({{4, QStringLiteral("Test list"), QString(), QString(), list}});
    QHash<QString, int> expected;
    for (const TextWords &t : builtinTexts()) {
        if (category.isEmpty() || t.category == category) {
            for (const QString &w : list)
                expected[w] += int(t.words.count(w));
        }
    }
    // The loop above also creates entries for words with no occurrence. They must go, because got
    // only has entries for words that were found.
    expected.removeIf([](const auto &it) { return it.value() == 0; });
    QVERIFY(!expected.isEmpty());

    const Answer a = call(*m_builtin, QStringLiteral("getwordlistdata"),
                          {3301, 0, 4, QStringLiteral("db:kvosample"), instructions,
                           categoryId ? QString::number(categoryId) : QString()});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QString command = result(a).at(0).toString();
    // The caller's instructions must stand unchanged at the start of the command, since they go on
    // to steer the concordance request.
    QVERIFY(command.startsWith(instructions));
    QVERIFY(packetAt(a.json, 1).isEmpty());
    // The limit has to exceed the number of hits, because the comparison is of full counts and a
    // capped list would look like missing words.
    const Answer c = call(*m_builtin, QStringLiteral("getallconcordancedata2"),
                          {3301, 1, QStringLiteral("db:kvosample"), command + QStringLiteral("\n\rl:5000"), QString(),
                           QString(), QString(), 20});
    QVERIFY2(c.status == 200, qPrintable(c.json.value(QStringLiteral("error")).toString()));
    QHash<QString, int> got;
    for (const QVariantMap &line : rowsOf(packetAt(c.json, 1))) {
        const QString sentence = line.value(QStringLiteral("cb_sentence_string")).toString();
        const int start = line.value(QStringLiteral("cb_word_start")).toInt();
        const int end = line.value(QStringLiteral("cb_word_end")).toInt();
        // Both character positions count from 1 and the end is included. A word from 13 to 15 is
        // read with mid(12, 3).
        ++got[sentence.mid(start - 1, end - start + 1).toLower()];
        // Checked on each line, so a hit from another category fails even if the totals happen to
        // agree.
        if (categoryId)
            QCOMPARE(line.value(QStringLiteral("cb_categoryid")).toInt(), categoryId);
    }
    QCOMPARE(got, expected);

    // A list of which the corpus holds nothing gives no command.
    m_builtin->setWordLists({{4, QStringLiteral("Test list"), QString(), QString(), {QStringLiteral("zzqx")}}});
    const Answer none = call(*m_builtin, QStringLiteral("getwordlistdata"),
                             {3301, 0, 4, QStringLiteral("db:kvosample"), instructions, QString()});
    QCOMPARE(none.status, 200);
    QVERIFY(result(none).at(0).toString().isEmpty());
}

void TestResearchServer::wordListPlots()
{
    const QStringList list{QStringLiteral("rain"), QStringLiteral("river")};
    m_builtin->setWordLists({{4, QStringLiteral("Test list"), QString(), QString(), list}});
    // The limit lies above the number of texts, so the sample is the whole corpus and the expected
    // lists need no choice of texts.
    m_builtin->setPlotLimit(12345);
    const QList<TextWords> texts = builtinTexts();
    QStringList expectedHits;
    QStringList expectedTexts;
    for (const TextWords &t : texts) {
        // The index is the word's place in its text, counted from 0, which is what the server
        // sends as cb_word_number.
        for (qsizetype i = 0; i < t.words.size(); ++i) {
            if (list.contains(t.words[i]))
                expectedHits << QStringLiteral("%1:%2").arg(t.id).arg(i);
        }
        // A text without any hit still gets its entry here, as the second table lists every text
        // of the sample.
        expectedTexts << QStringLiteral("%1:%2").arg(t.id).arg(t.words.size());
    }
    QVERIFY(!expectedHits.isEmpty());
    // The long form of this method ends in a small l, unlike the other L forms in these tests.
    for (const QString &method : {QStringLiteral("getwordlistplots"), QStringLiteral("getwordlistplotsl")}) {
        const Answer a =
            call(*m_builtin, method, {3301, 4, QStringLiteral("db:kvosample"), QStringLiteral("r:5"), QString()});
        QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
        // A word list has no boxes, so the problem figures and the node advice are missing and the
        // plot limit follows the two tables directly.
        QCOMPARE(result(a).size(), 3);
        QCOMPARE(result(a).at(2).toInt(), 12345);
        QStringList hits;
        for (const QVariantMap &r : rowsOf(packetAt(a.json, 0))) {
            hits << QStringLiteral("%1:%2")
                        .arg(r.value(QStringLiteral("cb_corpus_text")).toInt())
                        .arg(r.value(QStringLiteral("cb_word_number")).toInt());
        }
        QCOMPARE(hits, expectedHits);
        QStringList lengths;
        for (const QVariantMap &r : rowsOf(packetAt(a.json, 1))) {
            lengths << QStringLiteral("%1:%2")
                           .arg(r.value(QStringLiteral("idcb_corpus_texts")).toInt())
                           .arg(r.value(QStringLiteral("cb_max_word_number")).toInt());
        }
        QCOMPARE(lengths, expectedTexts);
    }
}

void TestResearchServer::wordListErrors_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("error");
    QTest::addRow("unknown list") << QStringLiteral("getwordlistdata")
                                  << QJsonArray{3301,     1, 99, QStringLiteral("db:kvosample"), QStringLiteral("r:5"),
                                                QString()}
                                  << QStringLiteral("Unknown word list 99 (wordlistid)");
    QTest::addRow("unknown list, plots") << QStringLiteral("getwordlistplots")
                                         << QJsonArray{3301, 99, QStringLiteral("db:kvosample"), QStringLiteral("r:5"),
                                                       QString()}
                                         << QStringLiteral("Unknown word list 99 (wordlistid)");
    QTest::addRow("unknown corpus") << QStringLiteral("getwordlistdata")
                                    << QJsonArray{3301,     1, 1, QStringLiteral("db:xyz"), QStringLiteral("r:5"),
                                                  QString()}
                                    << QStringLiteral("Unknown corpus database \"db:xyz\" (thedb)");
    // The list id is -1, so the fifth argument is read as a row limit and must be a number. The
    // message still names it by the parameter's usual role, concinstructions. With an ordinary
    // list id the same place holds "r:5" and is accepted.
    QTest::addRow("a limit that is no number")
        << QStringLiteral("getwordlistdata")
        << QJsonArray{3301, 1, -1, QStringLiteral("db:kvosample"), QStringLiteral("many"), QString()}
        << QStringLiteral("concinstructions \"many\" is not a whole number");
    QTest::addRow("a category that is no number")
        << QStringLiteral("getwordlistdata")
        << QJsonArray{3301, 1, 1, QStringLiteral("db:kvosample"), QStringLiteral("r:5"), QStringLiteral("News")}
        << QStringLiteral("thecatid \"News\" is not a whole number");
}

void TestResearchServer::wordListErrors()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(QString, error);
    const Answer a = call(*m_builtin, method, params);
    QCOMPARE(a.status, 500);
    QCOMPARE(a.json.value(QStringLiteral("error")).toString(), error);
}

void TestResearchServer::multiSearchCommandErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error");
    // A multiple search command has an "msnode:" line naming the node box and an "msbox:" line per
    // box, with the box number followed by word ids. Each row here breaks one rule of that form,
    // and the message quotes the line at fault.
    QTest::addRow("a node box outside 1 to 5")
        << QStringLiteral("msnode:7\n\rmsbox:1,2")
        << QStringLiteral("concinstructions: \"msnode:7\" is not \"msnode:1\" to 5");
    // The line itself is well formed, but it describes box 1 while the node is box 2, so there is
    // nothing to search for.
    QTest::addRow("the node box without words")
        << QStringLiteral("msnode:2\n\rmsbox:1,2")
        << QStringLiteral("concinstructions: the node box 2 has no \"msbox:\" line");
    QTest::addRow("a box without ids") << QStringLiteral("msnode:1\n\rmsbox:1")
                                       << QStringLiteral("concinstructions: \"msbox:1\" is not \"msbox:BOX,ID,...\"");
    QTest::addRow("an id that is no number")
        << QStringLiteral("msnode:1\n\rmsbox:1,fox")
        << QStringLiteral("concinstructions: \"msbox:1,fox\" needs whole numbers from 1");
}

// A command the concordance request cannot read is refused, naming the line.
void TestResearchServer::multiSearchCommandErrors()
{
    QFETCH(QString, command);
    QFETCH(QString, error);
    const Answer a = call(*m_fixture, QStringLiteral("getallconcordancedata2"),
                          {3301, 1, QStringLiteral("db:kvosample"), command, QString(), QString(), QString(), 20});
    QCOMPARE(a.status, 500);
    QCOMPARE(a.json.value(QStringLiteral("error")).toString(), error);
}

// Brown: the plots of a list holding "said" have a row per occurrence and one per text; so do
// those of a multiple search for "said" alone.
void TestResearchServer::brownWordList()
{
    const QString folder = Corpus::brownFolder();
    if (folder.isEmpty())
        QSKIP("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    int said = 0;
    QDir dir(folder);
    // The pattern takes only the corpus's own text files, from ca01 on, and leaves out anything
    // else kept in the folder.
    for (const QString &name : dir.entryList({QStringLiteral("c[a-r][0-9][0-9]")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        for (const QString &token :
             QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            // A token is a word with its tag after a slash. Cutting at the last slash keeps words
            // that contain a slash themselves: "said/vbd" gives "said".
            if (token.left(token.lastIndexOf(u'/')).toLower() == u"said")
                ++said;
        }
    }
    // Guards against a folder that is found but holds something else, where both sides might agree
    // on a small number or on 0.
    QVERIFY(said > 1000);

    // This server is given both folders. It belongs to this test alone, so its word lists need no
    // reset.
    CorpusServer server(Corpus::builtinFolder(), folder);
    server.setWordLists({{5, QStringLiteral("Reporting"), QString(), QString(), {QStringLiteral("said")}}});
    const Answer plots = call(server, QStringLiteral("getwordlistplots"),
                              {3301, 5, QStringLiteral("db:brown"), QStringLiteral("r:5"), QString()});
    QVERIFY2(plots.status == 200, qPrintable(plots.json.value(QStringLiteral("error")).toString()));
    QCOMPARE(rowsOf(packetAt(plots.json, 0)).size(), said);
    // The corpus has 500 texts, and all of them must be listed, including those without a hit.
    QCOMPARE(rowsOf(packetAt(plots.json, 1)).size(), 500);
    const Answer freqs = call(server, QStringLiteral("getwordlistdata"),
                              {3301, 1, 5, QStringLiteral("db:brown"), QStringLiteral("r:5"), QString()});
    const QList<QVariantMap> rows = rowsOf(packetAt(freqs.json, 1));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("freq")).toInt(), said);

    // A search with only its node box filled finds every occurrence of the word, so it must give
    // the same number of hits as the word list with that single word.
    Search s;
    s.node = 1;
    s.boxes[0] = QStringLiteral("said");
    const Answer multi =
        call(server, QStringLiteral("getmultisearchplotsL"), multiSearchParams(s, -1, QStringLiteral("db:brown")));
    QVERIFY2(multi.status == 200, qPrintable(multi.json.value(QStringLiteral("error")).toString()));
    QCOMPARE(rowsOf(packetAt(multi.json, 0)).size(), said);
    QCOMPARE(rowsOf(packetAt(multi.json, 1)).size(), 500);
}

void TestResearchServer::clusters_data()
{
    // The lowest six bits of getwhat choose the lengths from 3 to 8 words. The bit worth 64 makes
    // frequency the first sort key of the merged table. So 63 asks for all lengths, and 3 + 64 for
    // three and four words by frequency.
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<QString>("catids");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<int>("limit");
    QTest::addRow("3 words, by category") << 1 << QString() << false << 500;
    QTest::addRow("3 to 8 words, by category") << 63 << QString() << false << 500;
    QTest::addRow("4 words, one category") << 2 << QStringLiteral("2") << false << 500;
    QTest::addRow("merged by categories") << 3 << QString() << true << 500;
    QTest::addRow("merged by frequency") << 3 + 64 << QString() << true << 500;
    QTest::addRow("a limit of 2") << 63 << QString() << true << 2;
    // The only run of five words seen twice is "the big red fox ran", once in each category. It
    // reaches the minimum because the categories are merged.
    QTest::addRow("5 words: one run twice") << 4 << QString() << true << 500;
}

void TestResearchServer::clusters()
{
    QFETCH(int, getwhat);
    QFETCH(QString, catids);
    QFETCH(bool, merged);
    QFETCH(int, limit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<std::tuple<QString, QString, QString>> files{
        {QStringLiteral("Fiction"), QStringLiteral("a"), QString::fromLatin1(kClusterFiction)},
        {QStringLiteral("News"), QStringLiteral("b"), QString::fromLatin1(kClusterNews)}};
    // The files the server reads and the list given to countRuns come from the same data, so both
    // sides see the same text. Each file closes at the end of its pass, before the server is made.
    for (const auto &[category, name, text] : files) {
        QVERIFY(QDir(dir.path()).mkpath(category));
        QFile f(dir.filePath(category + u'/' + name + QStringLiteral(".txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    CorpusServer server(dir.path());

    // Fiction is category 1, News 2.
    const QStringList categoryNames{QStringLiteral("Fiction"), QStringLiteral("News")};
    QStringList expected;
    if (merged) {
        const QHash<QString, ClusterCount> counts = countRuns(files, getwhat & 63, QString());
        QStringList keys = counts.keys();
        std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
            const ClusterCount &x = counts[a];
            const ClusterCount &y = counts[b];
            // The blanks in a run are one fewer than its words, which makes no difference when two
            // lengths are compared.
            const auto xLength = a.count(u' ');
            const auto yLength = b.count(u' ');
            // Sort keys of the merged table, all descending: categories, frequency, length, or
            // with the bit worth 64 frequency first. The conversions give both tuples the same
            // type, which the conditional operator needs. Runs equal in all three come in
            // alphabetical order.
            auto key = [&](const ClusterCount &c, qsizetype length) {
                return getwhat & 64 ? std::tuple(c.freq, c.categories.size(), length)
                                    : std::tuple(int(c.categories.size()), qsizetype(c.freq), length);
            };
            if (key(x, xLength) != key(y, yLength))
                return key(x, xLength) > key(y, yLength);
            return a < b;
        });
        // In the merged table the limit counts all rows together. In the table by category below
        // it applies to each category separately.
        for (const QString &k : keys.mid(0, limit)) {
            expected << QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(k)
                            .arg(k.count(u' ') + 1)
                            .arg(counts[k].freq)
                            .arg(counts[k].texts.size())
                            .arg(counts[k].categories.size());
        }
    } else {
        // Categories come in order of their numbers, each with its runs by frequency, then length,
        // then alphabet. For four words in category 2 this leaves the single row "News|big red fox
        // ran|4|2|1": twice in one text.
        for (int c = 1; c <= 2; ++c) {
            if (!catids.isEmpty() && catids.toInt() != c)
                continue;
            const QHash<QString, ClusterCount> counts = countRuns(files, getwhat & 63, categoryNames[c - 1]);
            QStringList keys = counts.keys();
            std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
                const auto x = std::pair(counts[a].freq, a.count(u' '));
                const auto y = std::pair(counts[b].freq, b.count(u' '));
                return x != y ? x > y : a < b;
            });
            for (const QString &k : keys.mid(0, limit)) {
                expected << QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(categoryNames[c - 1], k)
                                .arg(k.count(u' ') + 1)
                                .arg(counts[k].freq)
                                .arg(counts[k].texts.size());
            }
        }
    }
    // Comparing two empty tables would prove nothing, so each row of the data must lead to at
    // least one cluster.
    QVERIFY(!expected.isEmpty());

    for (const QString &method : {QStringLiteral("getclusters"), QStringLiteral("getclustersL")}) {
        const Answer a = call(server, method, {3301, QStringLiteral("db:kvosample"), catids, getwhat, limit, merged});
        QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
        const QByteArray packet = packetAt(a.json, 0);
        QCOMPARE(fieldsOf(packet), merged ? strings({"cluster", "length", "freq", "texts", "categories"})
                                          : strings({"category", "cluster", "length", "freq", "texts"}));
        QStringList got;
        for (const QVariantMap &r : rowsOf(packet)) {
            QStringList cells;
            // The cells are joined in the order of the columns, so one comparison covers the
            // values, the column order and the row order.
            for (const QString &field : fieldsOf(packet))
                cells << r.value(field).toString();
            got << cells.join(u'|');
        }
        QCOMPARE(got, expected);
    }
    // Worked by hand: "big red fox" stands in all five sentences.
    if (merged && (getwhat & 1))
        QVERIFY(expected.contains(QStringLiteral("big red fox|3|5|2|2")));
}

void TestResearchServer::labelKeywords_data()
{
    // Kind 0 takes the label as a category number, and kinds 1 and 2 as a text number counted
    // through all categories. In getwhat, 1 asks for key words, 2 for units of two words, and 3
    // for both.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("getwhat");
    // Categories: Academic 1, Fiction 2, News 3; texts in category and name order.
    QTest::addRow("a category, words") << 0 << 3 << 1;
    QTest::addRow("a category, units") << 0 << 2 << 2;
    QTest::addRow("a text, words and units") << 2 << 9 << 3;
    QTest::addRow("a text of the label list's kind") << 1 << 4 << 1;
}

void TestResearchServer::labelKeywords()
{
    QFETCH(int, kind);
    QFETCH(int, label);
    QFETCH(int, getwhat);

    TextCounts inside;
    TextCounts all;
    QDir root(Corpus::builtinFolder());
    // Counts texts across the category folders without starting again, as the server's text ids
    // do. Category numbers are the folder's index plus 1.
    int id = 0;
    const QStringList categories = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (qsizetype c = 0; c < categories.size(); ++c) {
        QDir dir(root.filePath(categories[c]));
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            const QString text = fileText(dir.filePath(name));
            ++id;
            // Every text goes into the total and the labelled ones into inside as well. The
            // outside size is therefore a difference, and it must not be 0.
            countText(text, all);
            if ((kind == 0 && c + 1 == label) || (kind != 0 && id == label))
                countText(text, inside);
        }
    }
    const double a = double(inside.tokens);
    const double b = double(all.tokens - inside.tokens);
    QVERIFY(a > 0 && b > 0);
    const int limit = 15;

    const Answer answer =
        call(*m_builtin, QStringLiteral("getkeywordsL"),
             {3301, QStringLiteral("db:kvosample"), QString(), QString::number(label), getwhat, limit, kind, 2, -1});
    QVERIFY2(answer.status == 200, qPrintable(answer.json.value(QStringLiteral("error")).toString()));
    // The answer has a fixed place for each table, words at 0 and units at 1. A table that was not
    // asked for leaves its place empty and does not move the other one.
    for (int part : {0, 1}) {
        const QByteArray packet = packetAt(answer.json, part);
        if (!(getwhat & (1 << part))) {
            QVERIFY(packet.isEmpty());
            continue;
        }
        // The minimum is part + 1: a word may be key from one occurrence on, a unit only from two.
        const QList<KeyWord> expected =
            keyWordsOf(part == 0 ? inside.words : inside.pairs, part == 0 ? all.words : all.pairs, a, b, part + 1)
                .mid(0, limit);
        QVERIFY(!expected.isEmpty());
        const QString form = part == 0 ? QStringLiteral("lex_form") : QStringLiteral("themwu");
        const QString whole = part == 0 ? QStringLiteral("lex_freq") : QStringLiteral("cb_freq");
        QCOMPARE(fieldsOf(packet),
                 (QStringList{form, QStringLiteral("freq"), whole, QStringLiteral("insidepermil"),
                              QStringLiteral("outsidepermil"), QStringLiteral("ll"), QStringLiteral("feature_value")}));
        const QList<QVariantMap> rows = rowsOf(packet);
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const KeyWord &k = expected[i];
            QCOMPARE(rows[i].value(form).toString(), k.form);
            QCOMPARE(rows[i].value(QStringLiteral("freq")).toInt(), k.inside);
            QCOMPARE(rows[i].value(whole).toInt(), k.whole);
            QVERIFY(qFuzzyCompare(rows[i].value(QStringLiteral("ll")).toDouble(), k.ll));
            QVERIFY(qFuzzyCompare(rows[i].value(QStringLiteral("insidepermil")).toDouble(), 1e6 * k.inside / a));
            // qFuzzyCompare works on relative differences and is of no use near 0. A word that
            // never occurs outside has a rate of 0 there, so 1 is added to both sides.
            QVERIFY(qFuzzyCompare(1 + rows[i].value(QStringLiteral("outsidepermil")).toDouble(),
                                  1 + 1e6 * (k.whole - k.inside) / b));
            // The server expresses the level of evidence as a value: 2 from a BIC of 2, 4 from 6
            // and 8 from 10 on.
            QCOMPARE(rows[i].value(QStringLiteral("feature_value")).toInt(), k.level == 2 ? 8 : k.level == 1 ? 4 : 2);
        }
    }
}

void TestResearchServer::crossCorpusKeywords()
{
    // Fiction (kvofiction) against Academic (kvoacademic), words and units together.
    TextCounts study;
    // Here the two sides are separate corpora and not a part and its whole, so the reference
    // counts are used as they are, without subtraction.
    TextCounts reference;
    QDir root(Corpus::builtinFolder());
    for (const auto &[folder, counts] :
         {std::pair{QStringLiteral("Fiction"), &study}, std::pair{QStringLiteral("Academic"), &reference}}) {
        QDir dir(root.filePath(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            countText(fileText(dir.filePath(name)), *counts);
    }
    const double n1 = double(study.tokens);
    const double n2 = double(reference.tokens);
    QList<KeyWord> expected;
    // Words from one occurrence and units from two go into the same list, which is then sorted and
    // cut as a whole. The 40 rows can therefore mix both kinds in any proportion.
    for (const auto &[mine, theirs, minimum] :
         {std::tuple{&study.words, &reference.words, 1}, std::tuple{&study.pairs, &reference.pairs, 2}}) {
        for (auto it = mine->cbegin(); it != mine->cend(); ++it) {
            const int o1 = it.value();
            // A word the reference lacks reads as 0. It stays in the running, since logLikelihood
            // leaves out the zero term.
            const int o2 = theirs->value(it.key());
            if (o1 < minimum || o2 / n2 > o1 / n1)
                continue;
            const double ll = logLikelihood(o1, n1, o2, n2);
            const double bic = ll - std::log(n1 + n2);
            if (bic >= 2)
                expected.append({it.key(), o1, o2, ll, bic >= 10 ? 2 : bic >= 6 ? 1 : 0});
        }
    }
    std::sort(expected.begin(), expected.end(),
              [](const KeyWord &x, const KeyWord &y) { return x.ll != y.ll ? x.ll > y.ll : x.form < y.form; });
    expected = expected.mid(0, 40);
    QVERIFY(expected.size() > 5);

    const Answer a =
        call(*m_builtin, QStringLiteral("getkeywords"),
             {3301, QStringLiteral("db:kvofiction"), QStringLiteral("db:kvoacademic"), QString(), 3, 40, 0, 2, -1});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    // Both kinds were asked for, but in a comparison of two corpora they share the first table, so
    // the second place stays empty.
    QVERIFY(packetAt(a.json, 1).isEmpty());
    const QByteArray packet = packetAt(a.json, 0);
    QCOMPARE(fieldsOf(packet),
             strings({"Word", "Study_Freq", "Study_Per_Million", "Ref_Freq", "Ref_Per_Million", "LL", "Bayes"}));
    const QList<QVariantMap> rows = rowsOf(packet);
    QCOMPARE(rows.size(), expected.size());
    // The wording is indexed by KeyWord's level, from 0 to 2.
    const QStringList wording{QStringLiteral("Some evidence in favour"), QStringLiteral("Strong evidence in favour"),
                              QStringLiteral("Very strong evidence in favour")};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const KeyWord &k = expected[i];
        QCOMPARE(rows[i].value(QStringLiteral("Word")).toString(), k.form);
        QCOMPARE(rows[i].value(QStringLiteral("Study_Freq")).toInt(), k.inside);
        // whole holds the frequency in the reference corpus alone in this test, not a sum of both
        // sides.
        QCOMPARE(rows[i].value(QStringLiteral("Ref_Freq")).toInt(), k.whole);
        QVERIFY(qFuzzyCompare(rows[i].value(QStringLiteral("Study_Per_Million")).toDouble(), 1e6 * k.inside / n1));
        QVERIFY(qFuzzyCompare(1 + rows[i].value(QStringLiteral("Ref_Per_Million")).toDouble(), 1 + 1e6 * k.whole / n2));
        QVERIFY(qFuzzyCompare(rows[i].value(QStringLiteral("LL")).toDouble(), k.ll));
        QCOMPARE(rows[i].value(QStringLiteral("Bayes")).toString(), wording[k.level]);
    }
}

void TestResearchServer::keyKeywords()
{
    // News (category 2 here): a word is key in a text when its share there is not below the
    // rest's and BIC is above 2; rows for words key in two texts or more. "ferry" stands five
    // times in two of the three news texts: ll 12.6, BIC 7.0 in each.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Each sentence has four words, so the news texts have 20 words each and the academic text
    // 200, together 260. For "ferry" in a.txt that means 5 in 20 against 5 in 240. The large
    // fourth text is what makes 5 occurrences strong enough evidence.
    const QList<std::tuple<QString, QString, int>> files{
        {QStringLiteral("News/a.txt"), QStringLiteral("The ferry left port. "), 5},
        {QStringLiteral("News/b.txt"), QStringLiteral("A ferry came back. "), 5},
        {QStringLiteral("News/c.txt"), QStringLiteral("Rain fell all day. "), 5},
        {QStringLiteral("Academic/d.txt"), QStringLiteral("Trees grow in cities. "), 50}};
    // The folder is created from each path, and mkpath accepts one that is already there, so the
    // three news files can share theirs.
    for (const auto &[path, sentence, times] : files) {
        QVERIFY(QDir(tmp.path()).mkpath(QFileInfo(path).path()));
        QFile f(tmp.filePath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sentence.repeated(times).toUtf8());
    }
    CorpusServer server(tmp.path());

    TextCounts all;
    QList<TextCounts> news;
    QDir root(tmp.path());
    for (const QString &category : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(root.filePath(category));
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            const QString text = fileText(dir.filePath(name));
            countText(text, all);
            if (category == u"News") {
                news.append(TextCounts{});
                countText(text, news.last());
            }
        }
    }
    // For each word, the number of news texts in which it is key, not the number of its
    // occurrences.
    QHash<QString, int> keyIn;
    for (const TextCounts &t : news) {
        const double n1 = double(t.tokens);
        // The other side is everything outside this one text, the other news texts included. That
        // is why "ferry" in a.txt is set against its 5 occurrences in b.txt.
        const double n2 = double(all.tokens) - n1;
        for (auto it = t.words.cbegin(); it != t.words.cend(); ++it) {
            const double o1 = it.value();
            const double o2 = all.words.value(it.key()) - o1;
            if (o2 / n2 > o1 / n1)
                continue;
            if (logLikelihood(o1, n1, o2, n2) - std::log(n1 + n2) > 2)
                ++keyIn[it.key()];
        }
    }
    QList<std::pair<QString, int>> expected;
    for (auto it = keyIn.cbegin(); it != keyIn.cend(); ++it) {
        if (it.value() >= 2)
            expected.append({it.key(), it.value()});
    }
    std::sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) {
        return x.second != y.second ? x.second > y.second : x.first < y.first;
    });
    // Checks the calculation above against the result worked by hand before the server is asked.
    // Words such as "rain" are key too, but in one text only, and so are left out.
    QCOMPARE(expected, (QList<std::pair<QString, int>>{{QStringLiteral("ferry"), 2}}));

    const Answer a = call(server, QStringLiteral("getkeywords"),
                          {3301, QStringLiteral("db:kvosample"), QString(), QString(), 1, 100, 0, 2, 2});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QByteArray packet = packetAt(a.json, 0);
    QCOMPARE(fieldsOf(packet), strings({"Keyword", "Text_Count", "Proportion"}));
    QStringList got;
    for (const QVariantMap &r : rowsOf(packet)) {
        got << QStringLiteral("%1 %2 %3")
                   .arg(r.value(QStringLiteral("Keyword")).toString())
                   .arg(r.value(QStringLiteral("Text_Count")).toInt())
                   .arg(r.value(QStringLiteral("Proportion")).toDouble());
    }
    QStringList want;
    // The proportion is taken over the news texts alone: 2 of 3 gives about 66.7 percent.
    for (const auto &[word, count] : expected.mid(0, 100))
        want << QStringLiteral("%1 %2 %3").arg(word).arg(count).arg(100.0 * count / news.size());
    QCOMPARE(got, want);
}

void TestResearchServer::featureKeywords_data()
{
    // Feature k of a one-word line: (its field & mask) == value. A two-word line has a word
    // feature when both its words' lines have it, a sentence feature when its sentence has it.
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("field");
    // The pair of mask and value can ask for a bit that is absent as well as for one that is set.
    // Features 10 and 11 look at the same bit, once with value 1 and once with 0.
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ofSentence");
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("someKey");
    const QString type = QStringLiteral("sentence_feature_set"), place = QStringLiteral("word_position_set");
    QTest::addRow("negated sentences") << 10 << type << 0x01 << 0x01 << true << 3 << 100 << true;
    // The same feature with room for two rows only, so the strongest must come first and the cut
    // must follow the sort.
    QTest::addRow("cut at the limit") << 10 << type << 0x01 << 0x01 << true << 3 << 2 << true;
    // "the" is in every one, but so are most words: too little evidence.
    QTest::addRow("sentences not negated") << 11 << type << 0x01 << 0 << true << 3 << 100 << false;
    // Units are not asked for here, so their place in the answer must stay empty.
    QTest::addRow("first third of the sentence, words only")
        << 18 << place << 0x02 << 0x02 << false << 1 << 100 << true;
    // "the dogs": "dogs" stands beyond the first third, so the unit never has the feature.
    QTest::addRow("first third of the sentence") << 18 << place << 0x02 << 0x02 << false << 3 << 100 << true;
}

// The key words of a feature: words whose occurrences, read as one-word lines, have it more often
// than the corpus's words do, with the log-likelihood and evidence a priming table gives (levels
// from 6.63, 10.83 and 15.13 on); the units likewise as two-word lines, seen twice with it.
// Counted here from the feature sets of every line of the corpus the server sends.
void TestResearchServer::featureKeywords()
{
    QFETCH(int, feature);
    QFETCH(QString, field);
    QFETCH(int, mask);
    QFETCH(int, value);
    QFETCH(bool, ofSentence);
    QFETCH(int, getwhat);
    QFETCH(int, limit);
    QFETCH(bool, someKey);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("News")));
    QString text;
    // Three sentence types with known sizes: 20 x 5 + 30 x 6 + 10 x 4 = 320 words, the figure
    // checked below. "Dogs" occurs in two of them, so a word that has the feature only in part of
    // its uses is covered too.
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("Dogs never bark at night. ");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("The old man walked home slowly. ");
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("The dogs walked home. ");
    QFile f(dir.filePath(QStringLiteral("News/a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    CorpusServer server(dir.path());

    QStringList ids;
    // Word ids run from 1 without a gap up to the first one with no form, so this collects the
    // whole vocabulary of the corpus.
    for (int id = 1; !server.corpus().wordForm(id).isEmpty(); ++id)
        ids << QStringLiteral("idn:%1").arg(id);
    // Joining all ids as alternatives makes a search that matches every word. Duplicates are
    // switched on and the limit set far above 320, so each word of the text comes back as a line
    // of its own.
    const QString instructions = QStringList{QStringLiteral("r:5"), ids.join(QStringLiteral("\n\r|\n\r")),
                                             QStringLiteral("incdup:y"), QStringLiteral("l:1000000")}
                                     .join(QStringLiteral("\n\r"));
    const Answer all = call(server, QStringLiteral("getallconcordancedata2"),
                            {3301, 1, QStringLiteral("db:kvosample"), instructions, QStringLiteral("\r\n\r\n\r\n\r\n"),
                             QString(), QString(), 20});
    QCOMPARE(all.status, 200);
    struct Token {
        QString form;
        int sentence;
        bool has;
    };
    // Keyed by the word's number in the corpus, so the loop below meets the words in text order
    // whatever order the lines came in. Two lines for the same word would fall together and fail
    // the count.
    QMap<int, Token> tokens;
    for (const QVariantMap &line : rowsOf(packetAt(all.json, 1))) {
        // The feature set is read as a floating-point value and rounded to a whole number before
        // its bits are tested.
        const int set = int(std::lround(line.value(QStringLiteral("cb_") + field).toDouble()));
        tokens.insert(line.value(QStringLiteral("idcb_corpus_words")).toInt(),
                      {server.corpus().wordForm(line.value(QStringLiteral("cb_lexical_item")).toInt()),
                       line.value(QStringLiteral("node_sent")).toInt(), (set & mask) == value});
    }
    // Every word of the text must have arrived exactly once; a missing line would distort every
    // figure taken from here on.
    QCOMPARE(tokens.size(), 320);

    struct Count {
        int with = 0;
        int all = 0;
    };
    QHash<QString, Count> words;
    QHash<QString, Count> units;
    qint64 withFeature = 0;
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
        withFeature += it->has ? 1 : 0;
        Count &w = words[it->form];
        ++w.all;
        w.with += it->has ? 1 : 0;
        const auto next = std::next(it);
        // Two entries form a unit only if their numbers follow each other and they share a
        // sentence. The check against the end comes first, as next may not be read there.
        if (next != tokens.cend() && next.key() == it.key() + 1 && next->sentence == it->sentence) {
            Count &u = units[it->form + u' ' + next->form];
            ++u.all;
            // For a feature of the sentence the first word's value speaks for both, since both
            // stand in the same sentence. A feature of the word must be present on each of them.
            u.with += it->has && (ofSentence || next->has) ? 1 : 0;
        }
    }
    const auto n = double(tokens.size()), k = double(withFeature);
    // Both k and n - k are divisors below, so the feature must be present on some words and absent
    // on others.
    QVERIFY(withFeature > 0 && withFeature < tokens.size());

    // Builds the expected rows for words or units, already formatted. A row needs a share of the
    // feature above that of all words, k / n, and an ll of at least 6.63.
    auto expected = [&](const QHash<QString, Count> &counts, int minimum) {
        struct Row {
            QString form;
            Count c;
            double ll;
        };
        QList<Row> rows;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const Count &c = it.value();
            if (c.with < minimum || c.with / double(c.all) <= k / n)
                continue;
            // The comparison is with the whole corpus, the word's own occurrences included, and
            // not with the rest. If exactly the "never" sentences have the feature, k is 100.
            // "bark" with 20 of 20 then gives about 17.3, very strong evidence, and "dogs" with 20
            // of 30 about 8.1, some evidence.
            const double ll = logLikelihood(c.with, c.all, k, n);
            if (ll >= 6.63)
                rows.append({it.key(), c, ll});
        }
        std::sort(rows.begin(), rows.end(),
                  [](const Row &x, const Row &y) { return x.ll != y.ll ? x.ll > y.ll : x.form < y.form; });
        QStringList out;
        for (const Row &r : rows.mid(0, limit)) {
            // Both sides are written as text with a fixed number of decimals, which takes the
            // place of a tolerance: rates agree to 3 places and ll to 6.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(r.form)
                       .arg(r.c.with)
                       .arg(r.c.all)
                       .arg(1e6 * r.c.with / k, 0, 'f', 3)
                       .arg(1e6 * (r.c.all - r.c.with) / (n - k), 0, 'f', 3)
                       .arg(r.ll, 0, 'f', 6)
                       .arg(r.ll >= 15.13   ? QStringLiteral("Very strong evidence")
                            : r.ll >= 10.83 ? QStringLiteral("Strong evidence")
                                            : QStringLiteral("Some evidence"));
        }
        return out;
    };
    // Writes the server's rows in the same pattern as the expected ones. The names of the first
    // and third columns are passed in because they differ between the word table and the unit
    // table.
    auto got = [](const QByteArray &packet, const QString &label, const QString &whole) {
        QStringList out;
        for (const QVariantMap &r : rowsOf(packet)) {
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(r.value(label).toString())
                       .arg(r.value(QStringLiteral("freq")).toInt())
                       .arg(r.value(whole).toInt())
                       .arg(r.value(QStringLiteral("insidepermil")).toDouble(), 0, 'f', 3)
                       .arg(r.value(QStringLiteral("outsidepermil")).toDouble(), 0, 'f', 3)
                       .arg(r.value(QStringLiteral("ll")).toDouble(), 0, 'f', 6)
                       .arg(r.value(QStringLiteral("bayes")).toString());
        }
        return out;
    };

    const Answer a = call(server, QStringLiteral("getprimingkeywordsL"),
                          {3301, QStringLiteral("db:kvosample"), QString::number(feature), getwhat, limit});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QStringList keyWords = expected(words, 1);
    // Tells the rows apart that expect key words from the one that expects none, so an empty table
    // cannot pass where words should be found.
    QCOMPARE(keyWords.isEmpty(), !someKey);
    QCOMPARE(got(packetAt(a.json, 0), QStringLiteral("lex_form"), QStringLiteral("lex_freq")), keyWords);
    // Units need two occurrences with the feature, words only one.
    const QStringList keyUnits = expected(units, 2);
    if (getwhat & 2) {
        QCOMPARE(keyUnits.isEmpty(), !someKey);
        QCOMPARE(got(packetAt(a.json, 1), QStringLiteral("themwu"), QStringLiteral("cb_freq")), keyUnits);
    } else {
        QVERIFY(packetAt(a.json, 1).isEmpty());
    }
}

void TestResearchServer::keywordErrors_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QString>("error");
    // The second corpus has a parameter name of its own, and the message has to name that one, so
    // a caller can see which of the two was wrong.
    QTest::addRow("unknown reference")
        << QStringLiteral("getkeywords")
        << QJsonArray{3301, QStringLiteral("db:kvosample"), QStringLiteral("db:xyz"), QString(), 1, 10, 0, 2, -1}
        << QStringLiteral("Unknown corpus database \"db:xyz\" (theotherdb)");
    QTest::addRow("a producer label")
        << QStringLiteral("getkeywords")
        << QJsonArray{3301, QStringLiteral("db:kvosample"), QString(), QStringLiteral("4"), 1, 10, 3, 2, -1}
        << QStringLiteral("thetagtype 3 is not a label kind the test server computes (0 to 2)");
    QTest::addRow("a label that is no number")
        << QStringLiteral("getkeywords")
        << QJsonArray{3301, QStringLiteral("db:kvosample"), QString(), QStringLiteral("x"), 1, 10, 0, 2, -1}
        << QStringLiteral("tagidstring \"x\" is not a label id");
    QTest::addRow("a feature it does not have")
        << QStringLiteral("getprimingkeywords")
        << QJsonArray{3301, QStringLiteral("db:kvosample"), QStringLiteral("52"), 1, 10}
        << QStringLiteral("featureidstring 52 is not a feature the test server computes (1 to 51)");
}

void TestResearchServer::keywordErrors()
{
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    QFETCH(QString, error);
    const Answer a = call(*m_builtin, method, params);
    QCOMPARE(a.status, 500);
    QCOMPARE(a.json.value(QStringLiteral("error")).toString(), error);
}

void TestResearchServer::corpusStatistics_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("mttr");
    // Each row sets the second corpus and the moving figure independently, and both spellings of
    // the method are covered.
    QTest::addRow("one corpus, with MTTR") << QStringLiteral("getcorpusstatistics") << QString() << true;
    QTest::addRow("two corpora") << QStringLiteral("getcorpusstatisticsL") << QStringLiteral("db:kvofiction") << false;
    QTest::addRow("two corpora, with MTTR")
        << QStringLiteral("getcorpusstatistics") << QStringLiteral("db:kvofiction") << true;
}

void TestResearchServer::corpusStatistics()
{
    QFETCH(QString, method);
    QFETCH(QString, second);
    QFETCH(bool, mttr);

    QDir root(Corpus::builtinFolder());
    QList<QVariantList> expected;
    TextFigures total;
    TextFigures fiction;
    for (const QString &category : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(root.filePath(category));
        TextFigures f;
        for (const QString &name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            const QString text = fileText(dir.filePath(name));
            addText(text, f);
            // The corpus row cannot be added up from the category rows: distinct words, ratios and
            // blocks of 1000 have to be worked out over the joined text. So each text is added to
            // both figures.
            addText(text, total);
        }
        if (category == u"Fiction")
            fiction = f;
        expected << statisticsRow(0, category, f, mttr);
    }
    // Category rows carry the marker 0, and the row for the whole corpus follows them with 100 and
    // the corpus's title.
    expected << statisticsRow(100, QStringLiteral("Kvo Sample Corpus"), total, mttr);
    // The second corpus consists of one category, so the same figures appear twice, once as the
    // category and once as the whole.
    if (!second.isEmpty()) {
        expected << statisticsRow(0, QStringLiteral("Fiction"), fiction, mttr);
        expected << statisticsRow(100, QStringLiteral("Kvo Fiction Sample"), fiction, mttr);
    }
    QVERIFY(total.words.size() >= 1000); // so that blocks and windows are measured

    const Answer a = call(*m_builtin, method, {3301, QStringLiteral("db:kvosample"), second, mttr});
    QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
    const QByteArray packet = packetAt(a.json, 0);
    const QStringList fields = fieldsOf(packet);
    // The moving figure and the value beside it account for the difference of two columns.
    QCOMPARE(fields.size(), mttr ? 32 : 30);
    const QList<QVariantMap> rows = rowsOf(packet);
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QVariant got = rows[r].value(fields[i]);
            // Expected cells are matched to columns by position, so the order built in
            // statisticsRow has to stay the server's column order.
            const QVariant want = expected[r][i];
            const QString where =
                QStringLiteral("row %1, %2: %3 against %4").arg(r).arg(fields[i], got.toString(), want.toString());
            // Measured figures are compared with a small relative tolerance, with 1 added because
            // some may be 0. All other cells are compared as text, so the integer type on either
            // side does not matter.
            if (want.typeId() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(1 + got.toDouble(), 1 + want.toDouble()), qPrintable(where));
            else
                QVERIFY2(got.toString() == want.toString(), qPrintable(where));
        }
    }
}

void TestResearchServer::corpusTextList()
{
    const QList<TextWords> texts = builtinTexts();
    QStringList expected;
    QDir root(Corpus::builtinFolder());
    int id = 0;
    for (const QString &category : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QString &name :
             QDir(root.filePath(category)).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            // Counts the texts of every category although only Fiction is expected in the list.
            // The smaller corpus keeps the ids its texts have in the full one.
            ++id;
            if (category == u"Fiction") {
                const QString title = QFileInfo(name).completeBaseName();
                expected << QStringLiteral("file:///srv/kvo/fiction/%3|%1|%2|%3 (%2)").arg(id).arg(category, title);
            }
        }
    }
    // builtinTexts numbers only files it could open, and this loop numbers file names. Equal
    // totals show that both run in step.
    QCOMPARE(id, texts.size());
    for (const QString &method : {QStringLiteral("getcorpustextlist"), QStringLiteral("getcorpustextlistL")}) {
        const Answer a = call(*m_builtin, method, {3301, QStringLiteral("db:kvofiction")});
        QVERIFY2(a.status == 200, qPrintable(a.json.value(QStringLiteral("error")).toString()));
        const QByteArray packet = packetAt(a.json, 0);
        QCOMPARE(fieldsOf(packet), strings({"cb_text_url", "idcb_corpus_texts", "cb_category", "cb_citation"}));
        QStringList got;
        for (const QVariantMap &r : rowsOf(packet)) {
            got << QStringLiteral("%1|%2|%3|%4")
                       .arg(r.value(QStringLiteral("cb_text_url")).toString())
                       .arg(r.value(QStringLiteral("idcb_corpus_texts")).toInt())
                       .arg(r.value(QStringLiteral("cb_category")).toString(),
                            r.value(QStringLiteral("cb_citation")).toString());
        }
        QCOMPARE(got, expected);
    }
    // A listing with a url gives each text's address under it.
    QList<CorpusListing> listings = m_builtin->listings();
    listings.last().url = QStringLiteral("https://texts.invalid/sample");
    m_builtin->setListings(listings);
    const Answer withUrl =
        call(*m_builtin, QStringLiteral("getcorpustextlist"), {3301, QStringLiteral("db:") + listings.last().schema});
    const QList<QVariantMap> rows = rowsOf(packetAt(withUrl.json, 0));
    QCOMPARE(rows.size(), texts.size());
    const QString firstTitle = QFileInfo(QDir(root.filePath(QStringLiteral("Academic")))
                                             .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)
                                             .first())
                                   .completeBaseName();
    // The address is the listing's url, a slash and the file name without its extension. The first
    // row belongs to Academic, the first folder by name.
    QCOMPARE(rows.first().value(QStringLiteral("cb_text_url")).toString(),
             QStringLiteral("https://texts.invalid/sample/") + firstTitle);
    QCOMPARE(call(*m_builtin, QStringLiteral("getcorpustextlist"), {3301, QStringLiteral("db:xyz")}).status, 500);
}

// Runs the tests with a core application and no display. That is enough here, as the network
// classes need only an event loop.
QTEST_GUILESS_MAIN(TestResearchServer)
#include "tst_researchserver.moc"
