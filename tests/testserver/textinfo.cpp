/*
 * Builds the Text Info packets from the corpus: a text's details and metadata, and a sentence with
 * its neighbours. Requests are first checked against the listing and the corpus bounds, and one
 * that fails gets empty byte arrays instead of a table. Sentence and text ids count from 1 while
 * the corpus lists are indexed from 0, so ids are shifted by one at each access. Field definitions
 * and row values are put together in parallel and must keep the same order.
 */
#include "textinfo.h"
#include "tablepacket.h"

#include "linefeatures.h"
#include "multisearch.h"

#include "dataset/dataset.h"

#include <QDateTime>
#include <QSet>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace kvtest {

namespace {

QString twoPlaces(double v)
{
    return QString::number(v, 'f', 2);
}

// Six text-type scores the server can work out from the text itself: words per sentence,
// sentences per paragraph, distinct words per hundred, long words (seven letters or more) per
// hundred, paragraphs per thousand words, questions per hundred sentences.
QStringList dimensionsOf(const Corpus &corpus, const CorpusText &t)
{
    QSet<QString> distinct;
    int longWords = 0, questions = 0;
    // firstSentence is an index into the corpus-wide sentence list, where a text's sentences lie
    // side by side.
    for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
        const CorpusSentence &s = corpus.sentences()[i];
        for (const QString &w : s.words) {
            distinct.insert(w);
            if (w.size() >= 7)
                ++longWords;
        }
        if (s.string.trimmed().endsWith(u'?'))
            ++questions;
    }
    // At least 1, so an empty text gives zeros rather than a division by zero. As doubles they
    // also keep the divisions below from being cut to whole numbers. A one-sentence text of 7
    // words, one of them long, scores 7.00 words per sentence and 14.29 long words per hundred.
    const double words = qMax(1, t.tokenCount), sentences = qMax(1, t.sentenceCount);
    return {
        twoPlaces(t.tokenCount / sentences),          twoPlaces(t.sentenceCount / double(qMax(1, t.paragraphCount))),
        twoPlaces(distinct.size() * 100.0 / words),   twoPlaces(longWords * 100.0 / words),
        twoPlaces(t.paragraphCount * 1000.0 / words), twoPlaces(questions * 100.0 / sentences)};
}

const CorpusText *textOfSentence(const Corpus &corpus, const QList<bool> &inListing, int sentenceId)
{
    if (sentenceId < 1 || sentenceId > corpus.sentences().size())
        return nullptr;
    const int text = corpus.sentences()[sentenceId - 1].text;
    // value() is false for a text past the end of the listing, so such a text is treated as not
    // held.
    return inListing.value(text - 1) ? &corpus.texts()[text - 1] : nullptr;
}

} // namespace

QDateTime textAddedAt(int textId)
{
    const QDateTime first(QDate(2009, 3, 1), QTime(21, 7, 9));
    // The step is 25 hours, so text 3 falls 50 hours after the first, at 23:07:09 on 3 March.
    // Widening to qint64 before the multiplication matters: 90000 seconds per text would overflow
    // an int from text 23862 on.
    return first.addSecs(qint64(textId - 1) * (24 + 1) * 3600);
}

std::array<QByteArray, 2> textDetailsPackets(const Corpus &corpus, const QList<bool> &inListing, int sentenceId,
                                             const QString &url)
{
    const CorpusText *t = textOfSentence(corpus, inListing, sentenceId);
    // The empty initialiser gives two empty arrays, which differ from packets with fields and no
    // rows.
    if (!t)
        return {};
    const QString category = corpus.categories()[t->category - 1].name;
    // The row below follows this list position by position, so a field added here needs its value
    // at the same place there.
    QList<FieldDef> fields{{QStringLiteral("cb_text_name"), FieldType::String, 255},
                           {QStringLiteral("cb_datetime_added"), FieldType::DateTime},
                           {QStringLiteral("cb_text_length"), FieldType::Int32},
                           {QStringLiteral("cb_sentence_count"), FieldType::Int32},
                           {QStringLiteral("cb_paragraph_count"), FieldType::Int32},
                           {QStringLiteral("cb_sampling"), FieldType::String, 45},
                           {QStringLiteral("cb_text_url"), FieldType::String, 255},
                           {QStringLiteral("closest_text_type"), FieldType::String, 100}};
    // dimension1 to dimension6 take the scores in the order dimensionsOf returns them; changing
    // that order changes what each field means.
    for (int d = 1; d <= 6; ++d)
        fields.append({QStringLiteral("dimension%1").arg(d), FieldType::String, 20});
    fields.append({QStringLiteral("cb_header"), FieldType::Memo});
    // Only the part of the file name after the last slash is sent.
    QVariantList row{t->fileName.section(u'/', -1),
                     textAddedAt(t->id),
                     t->tokenCount,
                     t->sentenceCount,
                     t->paragraphCount,
                     QStringLiteral("Whole text"),
                     url.isEmpty() ? QString() : url + u'/' + t->title,
                     category};
    for (const QString &d : dimensionsOf(corpus, *t))
        row.append(d);
    row.append(QStringLiteral("<I>") + t->title + QStringLiteral("</I><BR>") + citationOf(corpus, t->id));
    const QByteArray details = packetOf(fields, {row});

    // Counts are turned into strings because every value shares the one String column.
    const QList<QVariantList> metadata{
        {QStringLiteral("Title"), t->title},
        {QStringLiteral("Category"), category},
        {QStringLiteral("Section"), t->section},
        {QStringLiteral("Words"), QString::number(t->tokenCount)},
        {QStringLiteral("Sentences"), QString::number(t->sentenceCount)},
        {QStringLiteral("Paragraphs"), QString::number(t->paragraphCount)},
    };
    return {details, packetOf({{QStringLiteral("metadata_field"), FieldType::String, 45},
                               {QStringLiteral("metadata_value"), FieldType::String, 255}},
                              metadata)};
}

QByteArray moreSourceTextPacket(const Corpus &corpus, const QList<bool> &inListing, int textId, int sentenceId)
{
    if (textId < 1 || textId > corpus.texts().size() || !inListing.value(textId - 1))
        return {};
    const CorpusText &t = corpus.texts()[textId - 1];
    // For a text with firstSentence 10 and three sentences, -1 gives index 10, the same as
    // sentence id 11.
    const int index = sentenceId == -1 ? t.firstSentence : sentenceId - 1;
    // Checked against the text's own range, so a sentence that exists in another text is refused;
    // id 0 gives index -1 and is refused as well.
    if (index < t.firstSentence || index >= t.firstSentence + t.sentenceCount)
        return {};
    QList<FieldDef> fields;
    QVariantList row;
    // Appends five fields and their five values together, which keeps fields and row in step.
    auto add = [&](const QString &prefix, int at) {
        // The test is against the text, not the whole corpus, so the first sentence has no m1 even
        // when another text precedes it. s may be null, and each value checks it before use.
        const bool present = at >= t.firstSentence && at < t.firstSentence + t.sentenceCount;
        const CorpusSentence *s = present ? &corpus.sentences()[at] : nullptr;
        fields.append({QStringLiteral("id") + prefix + QStringLiteral("_corpus_sentences"), FieldType::Int32});
        fields.append({prefix + QStringLiteral("_sentence_string"), FieldType::Memo});
        fields.append({prefix + QStringLiteral("_sentence_position_set"), FieldType::Int32});
        fields.append({prefix + QStringLiteral("_paragraph_number"), FieldType::Int32});
        fields.append({prefix + QStringLiteral("_speaker"), FieldType::String, 45});
        row << (s ? QVariant(at + 1) : QVariant()) << (s ? QVariant(sentenceStringAsSent(corpus, at)) : QVariant())
            << (s ? QVariant(sentencePositionSet(corpus, at)) : QVariant()) << (s ? QVariant(s->paragraph) : QVariant())
            << (s ? QVariant(QString()) : QVariant());
    };
    add(QStringLiteral("m1"), index - 1);
    add(QStringLiteral("cb"), index);
    add(QStringLiteral("p1"), index + 1);
    // Comes after all three groups and describes the middle sentence only.
    fields.append({QStringLiteral("cb_sentence_number"), FieldType::Int32});
    row << corpus.sentences()[index].number;
    return packetOf(fields, {row});
}

} // namespace kvtest
