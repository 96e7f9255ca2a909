#pragma once

// Keywords and key keywords of a DIY corpus against a second one, computed here from the
// corpus's own rows with a log-likelihood of the test's own, to check the program's results.

#include "diytablechecks.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace diychecks {

struct KeyRow {
    qint64 studyFreq = 0, refFreq = 0;
    double ll = 0;
};

// 2 * sum O ln(O / E), and the BIC: LL - ln(N1 + N2), never below 0.
inline std::pair<double, double> logLikelihood(qint64 o1, qint64 o2, qint64 n1, qint64 n2)
{
    const double n = double(n1) + double(n2), o = double(o1) + double(o2);
    const double e1 = double(n1) * o / n, e2 = double(n2) * o / n;
    double ll = 0;
    if (o1 > 0)
        ll += double(o1) * std::log(double(o1) / e1);
    if (o2 > 0)
        ll += double(o2) * std::log(double(o2) / e2);
    ll *= 2;
    return {ll, std::max(0.0, ll - std::log(n))};
}

// What a lexicon holds, by form: frequency and class.
struct LexiconRow {
    qint32 id = 0;
    qint64 freq = 0;
    int lexClass = 0;
};

inline QHash<QString, LexiconRow> lexiconByForm(DataSet &words)
{
    const QStringList forms = strings(words, "lex_form");
    const std::vector<qint32> ids = ints(words, "lex_id"), freq = ints(words, "lex_freq");
    const kv::dataset::TableStore &s = *words.store();
    const int c = s.fieldIndex(u"lex_class");
    const auto &classes = static_cast<const kv::dataset::NumericColumn<quint16> &>(*s.columns[std::size_t(c)]);
    QHash<QString, LexiconRow> out;
    std::size_t i = 0;
    for (kv::dataset::RowId r : s.natural) {
        out.insert(forms[qsizetype(i)], {ids[i], freq[i], int(classes.get(r))});
        ++i;
    }
    return out;
}

// Keywords of the whole study corpus (hidden: punctuation and numbers left out).
inline std::map<QString, KeyRow> expectedKeywords(DataSet &studyWords, qint64 n1, DataSet &refWords, qint64 n2)
{
    const QHash<QString, LexiconRow> ref = lexiconByForm(refWords);
    std::map<QString, KeyRow> out;
    const QHash<QString, LexiconRow> study = lexiconByForm(studyWords);
    for (auto it = study.cbegin(); it != study.cend(); ++it) {
        const LexiconRow &w = it.value();
        if (w.freq < 2 || w.lexClass != 0)
            continue;
        const qint64 o1 = w.freq, o2 = ref.value(it.key()).freq;
        if (double(o2) / double(n2) > double(o1) / double(n1))
            continue;
        const auto [ll, bic] = logLikelihood(o1, o2, n1, n2);
        if (bic >= 2)
            out[it.key()] = {o1, o2, ll};
    }
    return out;
}

// Key keywords (node empty) or the key associates of node: the number of texts in which each
// word is key.
inline std::map<QString, int> expectedKeyKeywords(DataSet &studyWords, DataSet &instances, DataSet &counts,
                                                  DataSet &refWords, qint64 n2, const QString &node = {})
{
    const QHash<QString, LexiconRow> study = lexiconByForm(studyWords), ref = lexiconByForm(refWords);
    QHash<qint32, QString> formOf;
    for (auto it = study.cbegin(); it != study.cend(); ++it)
        formOf.insert(it.value().id, it.key());
    QHash<qint32, qint64> subtotal;
    {
        const std::vector<qint32> t = ints(counts, "textid"), s = ints(counts, "subtotal");
        for (std::size_t i = 0; i < t.size(); ++i)
            subtotal.insert(t[i], s[i]);
    }
    std::map<std::pair<qint32, qint32>, qint64> inText; // (lex_id, text) -> occurrences
    {
        const std::vector<qint32> lex = ints(instances, "lex_id"), text = ints(instances, "textid");
        for (std::size_t i = 0; i < lex.size(); ++i)
            ++inText[{lex[i], text[i]}];
    }
    std::map<QString, QSet<qint32>> keyIn;
    for (const auto &[key, o1] : inText) {
        const QString form = formOf.value(key.first);
        const LexiconRow w = study.value(form);
        if (o1 < 2 || w.freq < 2 || w.lexClass != 0)
            continue;
        const qint64 t = std::max<qint64>(1, subtotal.value(key.second)), o2 = ref.value(form).freq;
        if (double(o2) / double(n2) > double(o1) / double(t))
            continue;
        if (logLikelihood(o1, o2, t, n2).second > 2)
            keyIn[form].insert(key.second);
    }
    const QSet<qint32> nodeTexts = node.isEmpty() ? QSet<qint32>() : keyIn[node];
    std::map<QString, int> out;
    for (const auto &[form, texts] : keyIn) {
        const int n = int(node.isEmpty() ? texts.size() : QSet<qint32>(texts).intersect(nodeTexts).size());
        if (n >= 2)
            out[form] = n;
    }
    return out;
}

} // namespace diychecks
