#include "corpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace kvtest {

QString foldCase(QStringView word)
{
    QString folded = word.toString();
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return folded;
}

namespace {

bool isJoiner(QChar c)
{
    return c == u'\'' || c == u'\u2019' || c == u'-';
}

bool isClosing(QChar c)
{
    return c == u'"' || c == u'\'' || c == u'\u2019' || c == u'\u201D' || c == u')';
}

} // namespace

QStringList tokenise(QStringView s)
{
    QStringList words;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (!s[i].isLetter()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n) {
            if (s[i].isLetter())
                ++i;
            else if (isJoiner(s[i]) && i + 1 < n && s[i + 1].isLetter())
                i += 2;
            else
                break;
        }
        words << foldCase(s.mid(start, i - start));
    }
    return words;
}

QStringList splitSentences(QStringView paragraph)
{
    QStringList sentences;
    const qsizetype n = paragraph.size();
    qsizetype start = 0;
    qsizetype i = 0;
    auto take = [&](qsizetype end) {
        const QString sentence = paragraph.mid(start, end - start).trimmed().toString();
        if (!sentence.isEmpty())
            sentences << sentence;
        start = end;
    };
    while (i < n) {
        const QChar c = paragraph[i];
        if (c == u'.' || c == u'!' || c == u'?') {
            qsizetype end = i + 1;
            while (end < n && (paragraph[end] == u'.' || paragraph[end] == u'!' || paragraph[end] == u'?'))
                ++end;
            while (end < n && isClosing(paragraph[end]))
                ++end;
            if (end == n || paragraph[end].isSpace()) {
                take(end);
                i = end;
                continue;
            }
        }
        ++i;
    }
    take(n);
    return sentences;
}

QString Corpus::builtinFolder()
{
    return QStringLiteral(KV_TESTSERVER_CORPUS_DIR);
}

Corpus Corpus::loadFolder(const QString &folder)
{
    const QDir root(folder);
    if (!root.exists())
        throw CorpusError(QStringLiteral("Corpus folder not found: %1").arg(folder));

    Corpus corpus;
    const QStringList categoryNames = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    static const QRegularExpression blankLine(QStringLiteral("\\n[ \\t\\r]*\\n"));
    for (const QString &categoryName : categoryNames) {
        const QDir dir(root.filePath(categoryName));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            continue;
        const int categoryId = int(corpus.m_categories.size()) + 1;
        corpus.m_categories.append({categoryId, categoryName});

        for (const QString &fileName : files) {
            const QString path = dir.filePath(fileName);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw CorpusError(QStringLiteral("Cannot read corpus text %1: %2").arg(path, file.errorString()));
            QStringDecoder decoder(QStringDecoder::Utf8);
            QString content = decoder(file.readAll());
            if (decoder.hasError())
                throw CorpusError(QStringLiteral("Corpus text %1 is not valid UTF-8").arg(path));
            content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

            CorpusText text;
            text.id = int(corpus.m_texts.size()) + 1;
            text.category = categoryId;
            text.title = QFileInfo(fileName).completeBaseName();
            text.fileName = path;
            text.firstSentence = int(corpus.m_sentences.size());
            for (const QString &rawParagraph : content.split(blankLine)) {
                const QString paragraph = rawParagraph.simplified();
                if (paragraph.isEmpty())
                    continue;
                ++text.paragraphCount;
                for (const QString &string : splitSentences(paragraph)) {
                    CorpusSentence sentence;
                    sentence.text = text.id;
                    sentence.paragraph = text.paragraphCount;
                    sentence.number = ++text.sentenceCount;
                    sentence.string = string;
                    sentence.words = tokenise(string);
                    for (int w = 0; w < sentence.words.size(); ++w)
                        corpus.m_index[sentence.words[w]].append({text.id, sentence.number, w + 1});
                    text.tokenCount += int(sentence.words.size());
                    corpus.m_sentences.append(std::move(sentence));
                }
            }
            if (text.sentenceCount == 0)
                throw CorpusError(QStringLiteral("Corpus text %1 holds no sentence").arg(path));
            corpus.m_tokenCount += text.tokenCount;
            corpus.m_texts.append(text);
        }
    }
    if (corpus.m_texts.isEmpty())
        throw CorpusError(QStringLiteral("Corpus folder %1 holds no text (expected <Category>/<title>.txt)").arg(folder));
    return corpus;
}

int Corpus::categoryId(const QString &name) const
{
    for (const CorpusCategory &c : m_categories) {
        if (c.name == name)
            return c.id;
    }
    return 0;
}

const CorpusSentence *Corpus::sentence(int textId, int number) const
{
    if (textId < 1 || textId > m_texts.size())
        return nullptr;
    const CorpusText &text = m_texts[textId - 1];
    if (number < 1 || number > text.sentenceCount)
        return nullptr;
    return &m_sentences[text.firstSentence + number - 1];
}

QList<Occurrence> Corpus::occurrences(const QString &word) const
{
    return m_index.value(foldCase(word));
}

} // namespace kvtest
