/*
 * Copies columns out of a table's store into plain vectors in natural row order, so index i means
 * the same row in every vector taken from one table. The maps and sorted fingerprints are built
 * from those vectors, and the invariant check joins the tables by using ids as vector indexes. The
 * readers cast a column to a fixed type without testing it, so the caller has to name a field
 * stored in that type. The checks use QtTest macros, which end the check at its first failure, so
 * a calling test goes on unless it looks at the result.
 */
#pragma once

// Reading a DIY corpus's tables straight from their rows, and the checks every corpus passes:
// shared by the builder's tests and the imports through the window.

#include "diycorpusbuilder.h"

#include "dataset/column.h"

#include <QMap>
#include <QtTest>
#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace diychecks {

using kv::dataset::DataSet;

// Makes the seven tables of a corpus empty, in the builder's order: texts, sentences, words,
// word instances, pairs, pair instances and counts.
inline void createtables(const std::array<DataSet *, 7> &tables)
{
    using kv::diy::DIYTable;
    // Table i gets layout i, so this order and the caller's array have to change together.
    const DIYTable kinds[] = {DIYTable::Texts,         DIYTable::Sentences, DIYTable::Words,
                              DIYTable::WordInstances, DIYTable::Pairs,     DIYTable::PairInstances,
                              DIYTable::SubTotalCounts};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The layout goes in first because createDataSet makes the table from the field
        // definitions.
        tables[i]->fieldDefs() = kv::diy::diytablelayout(kinds[i]);
        tables[i]->createDataSet();
        tables[i]->setLogChanges(false);
    }
}

// A column in natural order, read straight from the rows.
inline std::vector<qint32> ints(DataSet &t, const char *field)
{
    const kv::dataset::TableStore &s = *t.store();
    const int f = s.fieldIndex(QString::fromLatin1(field));
    // A misspelt field name gives a negative index, which stops a debug build here.
    Q_ASSERT(f >= 0);
    const auto &c = static_cast<const kv::dataset::NumericColumn<qint32> &>(*s.columns[std::size_t(f)]);
    std::vector<qint32> out;
    out.reserve(s.natural.size());
    // A null is kept as 0 rather than skipped; a missing entry would shift the later ones against
    // the table's other columns.
    for (kv::dataset::RowId r : s.natural)
        out.push_back(c.isNull(r) ? 0 : c.get(r));
    return out;
}

// Reads columns stored as quint8, such as col_position, which ints would cast to the wrong type.
// There is no null test here.
inline std::vector<quint8> bytes(DataSet &t, const char *field)
{
    const kv::dataset::TableStore &s = *t.store();
    const int f = s.fieldIndex(QString::fromLatin1(field));
    const auto &c = static_cast<const kv::dataset::NumericColumn<quint8> &>(*s.columns[std::size_t(f)]);
    std::vector<quint8> out;
    out.reserve(s.natural.size());
    for (kv::dataset::RowId r : s.natural)
        out.push_back(c.get(r));
    return out;
}

// Decodes each value into a string of its own. For big tables byteViews gives the same column
// without a copy for each row.
inline QStringList strings(DataSet &t, const char *field)
{
    const kv::dataset::TableStore &s = *t.store();
    const int f = s.fieldIndex(QString::fromLatin1(field));
    const auto &c = static_cast<const kv::dataset::BytesColumn &>(*s.columns[std::size_t(f)]);
    QStringList out;
    out.reserve(qsizetype(s.natural.size()));
    for (kv::dataset::RowId r : s.natural)
        out << QString::fromUtf8(c.get(r));
    return out;
}

// Joins two columns by row index. If a form is in two rows, the later row's frequency replaces the
// earlier one.
inline QMap<QString, int> formFrequencies(DataSet &words)
{
    const QStringList forms = strings(words, "lex_form");
    const std::vector<qint32> freq = ints(words, "lex_freq");
    QMap<QString, int> out;
    for (qsizetype i = 0; i < forms.size(); ++i)
        out.insert(forms[i], freq[std::size_t(i)]);
    return out;
}

// Iterates in id order, which checkLexIdsFollowForms depends on. A repeated lex_id keeps the last
// form, so the map is then shorter than the table.
inline QMap<int, QString> formsById(DataSet &words)
{
    const QStringList forms = strings(words, "lex_form");
    const std::vector<qint32> ids = ints(words, "lex_id");
    QMap<int, QString> out;
    for (qsizetype i = 0; i < forms.size(); ++i)
        out.insert(ids[std::size_t(i)], forms[i]);
    return out;
}

// Each pair's forms with its eight counts.
inline QMap<QPair<QString, QString>, QList<int>> pairCounts(DataSet &pairs)
{
    const QStringList f1 = strings(pairs, "lex_form1"), f2 = strings(pairs, "lex_form2");
    std::vector<std::vector<qint32>> freq;
    // The counts are held column first: freq[2][5] is freq3 of the sixth row. The temporary byte
    // array with the field name lives until ints returns.
    for (int k = 1; k <= 8; ++k)
        freq.push_back(ints(pairs, QStringLiteral("freq%1").arg(k).toLatin1().constData()));
    QMap<QPair<QString, QString>, QList<int>> out;
    for (qsizetype i = 0; i < f1.size(); ++i) {
        QList<int> f;
        for (int k = 0; k < 8; ++k)
            f << freq[std::size_t(k)][std::size_t(i)];
        // The key keeps the order of the forms, so (a, b) and (b, a) are different entries.
        out.insert({f1[i], f2[i]}, f);
    }
    return out;
}

// The views own no bytes: they hold only while the table lives and its rows stay unchanged.
inline std::vector<QByteArrayView> byteViews(DataSet &t, const char *field)
{
    const kv::dataset::TableStore &s = *t.store();
    const int f = s.fieldIndex(QString::fromLatin1(field));
    const auto &c = static_cast<const kv::dataset::BytesColumn &>(*s.columns[std::size_t(f)]);
    std::vector<QByteArrayView> out;
    out.reserve(s.natural.size());
    for (kv::dataset::RowId r : s.natural)
        out.push_back(c.get(r));
    return out;
}

// Big tables are compared by a sorted fingerprint of their rows' contents.
// Pairs: both forms and the eight counts.
inline std::vector<std::size_t> pairFingerprints(DataSet &pairs)
{
    const auto f1 = byteViews(pairs, "lex_form1"), f2 = byteViews(pairs, "lex_form2");
    std::vector<std::vector<qint32>> freq;
    for (int k = 1; k <= 8; ++k)
        freq.push_back(ints(pairs, QStringLiteral("freq%1").arg(k).toLatin1().constData()));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < f1.size(); ++i) {
        // pair_id is left out, so two corpora that number the same pairs differently still give
        // equal fingerprints. Each count is hashed onto the result so far, which makes its place
        // among the eight matter.
        std::size_t h = qHashMulti(0, f1[i], f2[i]);
        for (int k = 0; k < 8; ++k)
            h = qHashMulti(h, freq[std::size_t(k)][i]);
        out.push_back(h);
    }
    // Sorting takes the row order out of the comparison, while duplicate rows stay and still
    // count.
    std::sort(out.begin(), out.end());
    return out;
}

// Tokens: text, sentence, place in the sentence and form.
inline std::vector<std::size_t> tokenFingerprints(const kv::diy::DIYCorpusTables &c)
{
    const auto forms = byteViews(*c.words, "lex_form");
    const std::vector<qint32> ids = ints(*c.words, "lex_id");
    // Indexed by lex_id: ids 1, 2 and 5 need six slots, with 0, 3 and 4 left empty. The lexicon
    // must hold at least one word, since the largest id is read without a test.
    std::vector<QByteArrayView> formOf(std::size_t(*std::max_element(ids.begin(), ids.end())) + 1);
    for (std::size_t i = 0; i < ids.size(); ++i)
        formOf[std::size_t(ids[i])] = forms[i];
    const std::vector<qint32> lex = ints(*c.instances, "lex_id"), text = ints(*c.instances, "textid"),
                              sentence = ints(*c.instances, "sentenceid"), place = ints(*c.instances, "word_number");
    std::vector<std::size_t> out;
    out.reserve(lex.size());
    // The form stands in for lex_id, so differently numbered lexicons compare equal. Text and
    // sentence numbers are hashed as they are and have to agree.
    for (std::size_t i = 0; i < lex.size(); ++i)
        out.push_back(qHashMulti(0, text[i], sentence[i], place[i], formOf[std::size_t(lex[i])]));
    std::sort(out.begin(), out.end());
    return out;
}

// An empty table gives 0, the same as a table whose largest value is 0.
inline int maxOf(DataSet &t, const char *field)
{
    const std::vector<qint32> v = ints(t, field);
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Whether form1 <= form2 by UTF-16 code units. UTF-8 bytes order the same way except where a
// character beyond U+FFFF meets one from U+E000 (lead bytes from 0xEE); only then decode.
inline bool formsInOrder(QByteArrayView f1, QByteArrayView f2)
{
    // The cast matters where char is signed: 0xEE would then be -18 and never reach the limit. As
    // an example, U+1D400 starts with byte 0xF0 and U+E000 with 0xEE, but in UTF-16 the first
    // starts with 0xD835 and so sorts before 0xE000.
    const auto high = [](QByteArrayView v) {
        return std::any_of(v.begin(), v.end(), [](char b) { return quint8(b) >= 0xEE; });
    };
    // Equal forms count as in order, so a word paired with itself passes.
    if (!high(f1) && !high(f2))
        return f1.compare(f2) <= 0;
    return QString::fromUtf8(f1) <= QString::fromUtf8(f2);
}

// The invariants every writer keeps: lex_freq counts the instances of its lex_id, the token
// count is the number of instances, word_number runs 1 .. k in every sentence, and each pair's
// eight counts are its pair instances by position, its forms in order.
inline void checkInvariants(const kv::diy::DIYCorpusTables &c, qint64 tokens)
{
    const std::vector<qint32> lexId = ints(*c.words, "lex_id"), lexFreq = ints(*c.words, "lex_freq");
    const qint32 maxLexId = lexId.empty() ? 0 : *std::max_element(lexId.begin(), lexId.end());
    // -1 marks an id that no lexicon row has; it serves both to find duplicates here and to refuse
    // unknown ids among the instances.
    std::vector<qint64> freqById(std::size_t(maxLexId) + 1, -1), instancesById(std::size_t(maxLexId) + 1, 0);
    qint64 sumFreq = 0;
    for (std::size_t i = 0; i < lexId.size(); ++i) {
        QVERIFY2(lexId[i] > 0 && freqById[std::size_t(lexId[i])] < 0, "lex_id unique and above 0");
        freqById[std::size_t(lexId[i])] = lexFreq[i];
        sumFreq += lexFreq[i];
    }
    const std::vector<qint32> instLex = ints(*c.instances, "lex_id"), sentence = ints(*c.instances, "sentenceid"),
                              place = ints(*c.instances, "word_number");
    std::vector<std::pair<qint32, qint32>> places;
    places.reserve(instLex.size());
    for (std::size_t i = 0; i < instLex.size(); ++i) {
        // The range is tested before the lookup, because the id is used as an index here and in
        // the count below.
        QVERIFY2(instLex[i] > 0 && instLex[i] <= maxLexId && freqById[std::size_t(instLex[i])] >= 0,
                 "every instance's lex_id is in the lexicon");
        ++instancesById[std::size_t(instLex[i])];
        places.emplace_back(sentence[i], place[i]);
    }
    QCOMPARE(sumFreq, qint64(instLex.size()));
    // Which forms each text holds, for the pair instances' texts below.
    const std::vector<qint32> instText = ints(*c.instances, "textid");
    // Packs both ids into one key, text in the upper 32 bits: text 2 with lex_id 5 gives 2 *
    // 4294967296 + 5 = 8589934597. Going through quint32 keeps a negative id from spreading into
    // the other half.
    const auto textForm = [](qint32 text, qint32 lex) { return (quint64(quint32(text)) << 32) | quint32(lex); };
    std::unordered_set<quint64> formsOfTexts;
    for (std::size_t i = 0; i < instLex.size(); ++i)
        formsOfTexts.insert(textForm(instText[i], instLex[i]));
    // Equal totals can hide two errors that cancel out, so each id is compared as well. Gaps in
    // the numbering are passed over.
    for (std::size_t id = 1; id < freqById.size(); ++id)
        if (freqById[id] >= 0 && freqById[id] != instancesById[id])
            QFAIL(qPrintable(QStringLiteral("lex_id %1: lex_freq %2, %3 instances")
                                 .arg(id)
                                 .arg(freqById[id])
                                 .arg(instancesById[id])));
    QCOMPARE(tokens, qint64(instLex.size()));
    // Sorts by sentence and then by word_number, so each sentence becomes one run whatever the row
    // order.
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Places 1, 2, 4 fail at 4, where 3 is due, and 1, 2, 2 fail at the second 2. The sentence
        // number alone marks a run, so two texts may not share one.
        const bool first = i == 0 || places[i - 1].first != places[i].first;
        if (places[i].second != (first ? 1 : places[i - 1].second + 1))
            QFAIL(qPrintable(
                QStringLiteral("sentence %1: word_number %2 out of turn").arg(places[i].first).arg(places[i].second)));
    }

    const std::vector<qint32> pairId = ints(*c.pairs, "pair_id");
    const qint32 maxPairId = pairId.empty() ? 0 : *std::max_element(pairId.begin(), pairId.end());
    // Leads from pair_id to the row in the pairs table, as ids need not follow row order or be
    // without gaps.
    std::vector<qint32> rowOfPair(std::size_t(maxPairId) + 1, -1);
    for (std::size_t i = 0; i < pairId.size(); ++i) {
        QVERIFY2(pairId[i] > 0 && rowOfPair[std::size_t(pairId[i])] < 0, "pair_id unique and above 0");
        rowOfPair[std::size_t(pairId[i])] = qint32(i);
    }
    std::vector<std::array<qint32, 8>> byPosition(pairId.size(), std::array<qint32, 8>{});
    const std::vector<qint32> instPair = ints(*c.pairInstances, "pair_id");
    const std::vector<quint8> position = bytes(*c.pairInstances, "col_position");
    const std::vector<qint32> pairText = ints(*c.pairInstances, "textid"), lex1 = ints(*c.pairs, "lex_id1"),
                              lex2 = ints(*c.pairs, "lex_id2");
    for (std::size_t i = 0; i < instPair.size(); ++i) {
        QVERIFY2(instPair[i] > 0 && instPair[i] <= maxPairId && rowOfPair[std::size_t(instPair[i])] >= 0,
                 "every pair instance's pair_id is a pair");
        // Has to come before the count below, which uses position - 1 as an array index.
        QVERIFY(position[i] >= 1 && position[i] <= 8);
        const std::size_t row = std::size_t(rowOfPair[std::size_t(instPair[i])]);
        // Tests only that both forms occur somewhere in the text, not that they stand at the given
        // distance.
        if (!formsOfTexts.count(textForm(pairText[i], lex1[row])) ||
            !formsOfTexts.count(textForm(pairText[i], lex2[row])))
            QFAIL(qPrintable(QStringLiteral("pair %1: an instance in text %2, which lacks one of its forms")
                                 .arg(instPair[i])
                                 .arg(pairText[i])));
        ++byPosition[std::size_t(rowOfPair[std::size_t(instPair[i])])][position[i] - 1];
    }
    std::vector<std::vector<qint32>> freq;
    for (int k = 1; k <= 8; ++k)
        freq.push_back(ints(*c.pairs, QStringLiteral("freq%1").arg(k).toLatin1().constData()));
    const auto f1 = byteViews(*c.pairs, "lex_form1"), f2 = byteViews(*c.pairs, "lex_form2");
    // The counts are compared by row: three instances at col_position 2 require freq2 to be 3, and
    // a pair without instances must have eight zeros.
    for (std::size_t i = 0; i < pairId.size(); ++i) {
        for (std::size_t k = 0; k < 8; ++k)
            if (freq[k][i] != byPosition[i][k])
                QFAIL(qPrintable(QStringLiteral("pair %1: freq%2 is %3, %4 pair instances")
                                     .arg(pairId[i])
                                     .arg(k + 1)
                                     .arg(freq[k][i])
                                     .arg(byPosition[i][k])));
        if (!formsInOrder(f1[i], f2[i]))
            QFAIL(qPrintable(QStringLiteral("pair %1: forms out of order").arg(pairId[i])));
    }
}

// In a corpus built in one import, lex_id runs 1 .. n in the forms' code-unit order.
inline void checkLexIdsFollowForms(DataSet &words)
{
    const QMap<int, QString> forms = formsById(words);
    // Keys are unique, so a first key of 1 and a last key equal to the size leave no gap: ids 1,
    // 2, 4 fail because 4 is not 3. The lexicon must not be empty.
    QCOMPARE(forms.firstKey(), 1);
    QCOMPARE(forms.lastKey(), int(forms.size()));
    QString previous;
    for (const QString &f : forms) {
        // The null string marks the first round. The comparison is strict, so the same form under
        // two ids fails too.
        QVERIFY2(previous.isNull() || previous < f, qPrintable(previous + QStringLiteral(" / ") + f));
        previous = f;
    }
}

} // namespace diychecks
