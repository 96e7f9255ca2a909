#pragma once

// The answers that list corpora with counts ("schema=count" lines) and the merge of a
// word-family answer into a box.

#include <QList>
#include <QString>

namespace kv::search {

struct CorpusCount {
    QString schema;
    qint64 count = 0;
};

// One entry per well-formed line: the schema before the first "=", a whole number after it.
// Empty lines, lines without "=" or starting with it, and counts that are not whole numbers
// are skipped.
QList<CorpusCount> parsecorpuscounts(const QString &answer);

// The box's words first, in their order, then each answer word not yet among them (compared
// with A to Z folded), joined by single blanks; an item holding a blank stands in quotes.
QString mergefamilywords(const QString &setofwords, const QString &answer);

} // namespace kv::search
