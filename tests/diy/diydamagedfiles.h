#pragma once

// DIY corpus files whose tables hold values no saved corpus has: each made from a sound file
// with one value or field changed, as an edit with the packet tool leaves it. Every one still
// has the tables and the fields a file is found by, so only a check of its values refuses it.

#include "damagedrecord.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>

namespace diychecks {

struct DamagedCorpusFile {
    const char *name;
    std::function<QByteArray(const QByteArray &)> make;
};

// The first row of the table in blob with field set to value.
inline QByteArray withvalue(const QByteArray &file, const QString &blob, const QString &field, const QVariant &value)
{
    return kvtest::changedrecord(file, blob, [&](kv::dataset::DataSet &t) {
        t.first();
        t.edit();
        t.fieldByName(field).setValue(value);
        t.post();
    });
}

// The largest value of an integer field of the table in blob, plus 100: an id no row has.
inline qint32 unknownid(const QByteArray &file, const QString &blob, const QString &field)
{
    kv::dataset::DataSet record;
    record.setData(file);
    record.first();
    kv::dataset::DataSet t;
    t.setData(record.fieldByName(blob).asBytes());
    qint32 largest = 0;
    for (t.first(); !t.eof(); t.next())
        largest = std::max(largest, qint32(t.fieldByName(field).asInteger()));
    return largest + 100;
}

inline std::vector<DamagedCorpusFile> damagedcorpusfiles()
{
    using kv::dataset::FieldType;
    const QString lexicon = QStringLiteral("KvoLexicon"), instances = QStringLiteral("KvoWordInstances"),
                  sentences = QStringLiteral("KvoSentences"), pairs = QStringLiteral("KvoPairs");
    return {
        {"a negative lex_freq",
         [=](const QByteArray &f) { return withvalue(f, lexicon, QStringLiteral("lex_freq"), -3); }},
        {"lex_freq stored as text",
         [=](const QByteArray &f) {
             return withvalue(kvtest::retypedrecord(f, lexicon, QStringLiteral("lex_freq"), FieldType::String), lexicon,
                              QStringLiteral("lex_freq"), QStringLiteral("9x"));
         }},
        {"a negative token count",
         [](const QByteArray &f) { return withvalue(f, {}, QStringLiteral("KvoTokenCount"), -12006); }},
        {"lex_freq 2147483647",
         [=](const QByteArray &f) { return withvalue(f, lexicon, QStringLiteral("lex_freq"), 2147483647); }},
        {"a word instance whose lex_id is in no lexicon row",
         [=](const QByteArray &f) {
             return withvalue(f, instances, QStringLiteral("lex_id"), unknownid(f, lexicon, QStringLiteral("lex_id")));
         }},
        {"a sentence whose idcorpustexts is in no text",
         [=](const QByteArray &f) {
             return withvalue(f, sentences, QStringLiteral("idcorpustexts"),
                              unknownid(f, QStringLiteral("KvoTexts"), QStringLiteral("idcorpustexts")));
         }},
        {"sentences without cb_string",
         [=](const QByteArray &f) { return kvtest::damagedrecord(f, sentences, QStringLiteral("cb_string")); }},
        {"word instances without sentenceid",
         [=](const QByteArray &f) { return kvtest::damagedrecord(f, instances, QStringLiteral("sentenceid")); }},
        {"pairs without lex_form1",
         [=](const QByteArray &f) { return kvtest::damagedrecord(f, pairs, QStringLiteral("lex_form1")); }},
        {"a pair instance at position 9",
         [](const QByteArray &f) {
             return withvalue(f, QStringLiteral("KvoPairInstances"), QStringLiteral("col_position"), 9);
         }},
        {"a counts row for no text",
         [](const QByteArray &f) {
             return withvalue(f, QStringLiteral("KvoSubTotals"), QStringLiteral("textid"),
                              unknownid(f, QStringLiteral("KvoTexts"), QStringLiteral("idcorpustexts")));
         }},
        {"a lexicon id twice",
         [=](const QByteArray &f) {
             return kvtest::changedrecord(f, lexicon, [](kv::dataset::DataSet &t) {
                 t.last();
                 const qint64 id = t.fieldByName(QStringLiteral("lex_id")).asInteger();
                 t.first();
                 t.edit();
                 t.fieldByName(QStringLiteral("lex_id")).setInteger(id);
                 t.post();
             });
         }},
    };
}

} // namespace diychecks
