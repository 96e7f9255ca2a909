/*
 * Plain-text answers are split into pieces, and pieces that do not fit are dropped without an
 * error. Counts become a list in line order; family words are appended to the words a box already
 * holds.
 */
#include "othercorpora.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace kv::search {

QList<CorpusCount> parsecorpuscounts(const QString &answer)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QList<CorpusCount> counts;
    for (const QString &line : answer.split(lineBreak, Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        bool ok = false;
        // Blanks around the number are trimmed, those in the name are kept: "a= 12 " gives "a" and
        // 12.
        const qint64 n = line.mid(eq + 1).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        counts.append({line.left(eq), n});
    }
    return counts;
}

QString mergefamilywords(const QString &setofwords, const QString &answer)
{
    static const QRegularExpression separators(QStringLiteral("[ \r\n]+"));
    QStringList items = setofwords.split(separators, Qt::SkipEmptyParts);
    // Without regard to case: full case folding, so mixed and non-ASCII spellings meet too.
    QSet<QString> seen;
    for (const QString &w : std::as_const(items))
        seen.insert(w.toCaseFolded());
    for (const QString &w : answer.split(separators, Qt::SkipEmptyParts)) {
        const QString key = w.toCaseFolded();
        if (seen.contains(key))
            continue;
        // Recording the key also drops repeats within the answer: box "Go" with answer "go went
        // Went" gives "Go went".
        seen.insert(key);
        items.append(w);
    }
    for (QString &item : items)
        if (item.contains(u' '))
            item = u'"' + item + u'"';
    return items.join(u' ');
}

} // namespace kv::search
