#pragma once

// The concordance data request answered from the server's own index: the lines of a query
// and the result tables the request's bit set asks for. docs/testserver.md describes the
// instructions read, the matching rules and every table's layout.

#include "corpus.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace kvtest {

// A request the server cannot read; the message names the part at fault.
class ConcordanceError : public std::runtime_error {
public:
    explicit ConcordanceError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct ConcordanceRequest {
    int getwhat = 0;
    QString instructions;       // "r:5", the term check's match text, "incdup:y", "s:N", "l:N"
    int limitForOthers = 0;     // rows of every table but the lines
    bool specialCorpus = false; // never more than 200 lines
};

// The getwhat bits.
enum ConcordanceParts {
    cpLines = 1,
    cpPrimings = 2,
    cpCollocations = 4,
    cpKeyTags = 8,
    cpSemanticTags = 16,
    cpCategorySummary = 32,
    cpKeyAssociates = 64,
    cpFurtherLines = 128,
    cpClusters = 256,
};

// The eleven packets in answer order: textconc, primings, primingsummaries, mwulist, keytags,
// semantictags, categorysummary, keyassoc, micollocations, deltapcollocations, clusters. A part
// not asked for is an empty packet. `inListing` holds, by text id - 1, whether the text is part
// of the listed corpus. Raises ConcordanceError for instructions it cannot read and
// kv::dataset::DataSetError when the line layout cannot be read.
QList<QByteArray> concordancePackets(const Corpus &corpus, const QList<bool> &inListing,
                                     const ConcordanceRequest &request);

// The client's line table layout (its built-in packet 94), read from the program's packet text.
QByteArray lineLayoutPacket();

} // namespace kvtest
