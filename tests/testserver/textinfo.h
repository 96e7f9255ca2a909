#pragma once

// The Text Info tab's answers: the details and metadata of the text a sentence belongs to, and
// a sentence of a text with its neighbours. Sentence ids are those of the concordance lines
// (`node_sent`: the sentence's index in Corpus::sentences() plus 1). docs/testserver.md lists
// the fields.

#include "corpus.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace kvtest {

// When every text was added: text 1 at 21:07:09 on 1 March 2009, each further text a day and
// an hour later.
QDateTime textAddedAt(int textId);

// The details (one row) and the metadata (field and value rows) of the text holding the
// sentence; two empty packets for a sentence the listing does not hold. `url` as the text list's.
std::array<QByteArray, 2> textDetailsPackets(const Corpus &corpus, const QList<bool> &inListing, int sentenceId,
                                             const QString &url);

// One row: the sentence (`cb`), the one before (`m1`) and the one after (`p1`) within the text,
// with their ids, strings, position sets, paragraph numbers and speakers; the absent neighbour's
// fields are null. Sentence -1 is the text's first. Empty for a text the listing does not hold
// or a sentence outside the text.
QByteArray moreSourceTextPacket(const Corpus &corpus, const QList<bool> &inListing, int textId, int sentenceId);

} // namespace kvtest
