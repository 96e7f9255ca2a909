#pragma once

// The DIY corpus file: one record of eleven fields whose blobs hold the seven corpus tables as
// whole packets. Written from a corpus; read back to replace the corpus, merged into it with
// the file's ids following the current ones, or loaded as the compare corpus. A replace or merge
// either completes or leaves the corpus exactly as it was (DIYCorpusSnapshot).

#include "diycorpusbuilder.h"

#include "dataset/dataset.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kv::diy {

// What travels with a corpus besides its tables.
struct DIYCorpusValues {
    qint32 tokenCount = 0;
    QStringList greyouts;
    quint8 spokenMode = 0;
};

// The file is not a data packet or lacks one of the eleven fields; or, found as it loads, it holds
// a corpus without one of the tables it is read by, or such a table without a field its rows are
// found by.
class DIYCorpusFileInvalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The eleven field names in their order.
QStringList diycorpusfilefields();

// Fills the wrapper with the file's one record (the empty record given, then the corpus's tables
// as packets and its values) and returns the file's bytes; the wrapper is closed again.
QByteArray diycorpusfilebytes(kv::dataset::DataSet &wrapper, const QByteArray &emptyRecord,
                              const DIYCorpusTables &tables, const DIYCorpusValues &values);

// Loads the file's bytes into the wrapper and checks the eleven names; raises
// DIYCorpusFileInvalid (the wrapper then closed).
void readdiycorpusfile(kv::dataset::DataSet &wrapper, const QByteArray &bytes);

// How a load reports: the bar's position (of 8) and, once, that a table is being converted.
struct DIYLoadProgress {
    std::function<void(int)> bar;
    std::function<void()> converting;
    void at(int position) const
    {
        if (bar)
            bar(position);
    }
};

// Loads one table from the wrapper's blob into the target. With a layout, the table is brought
// to it unless it already has every one of its names: fields copied by position where name and
// type agree, the others left null. An empty blob gives an empty table in the target's current
// layout (emptyLayout when the target is closed).
void loaddiydataset(kv::dataset::DataSet &wrapper, const QString &field, kv::dataset::DataSet &target,
                    const QList<kv::dataset::FieldDef> *layout, const QList<kv::dataset::FieldDef> &emptyLayout,
                    const DIYLoadProgress &progress);

// The corpus as it was before a replace or merge; restore() puts the tables and values back
// exactly, with the standard index set.
class DIYCorpusSnapshot {
public:
    // packets: keep each table as a packet (its rows will be changed in place); otherwise the
    // rows themselves are kept, which a replace never changes.
    DIYCorpusSnapshot(const DIYCorpusTables &tables, const DIYCorpusValues &values, bool packets);
    void restore(const DIYCorpusTables &tables, DIYCorpusValues &values, kv::dataset::DataSet *wordsClone) const;

private:
    DIYCorpusValues m_values;
    std::vector<std::shared_ptr<kv::dataset::TableStore>> m_stores;
    std::vector<QByteArray> m_packets;
    std::vector<bool> m_open;
};

// The three ways of reading the file's record (already in the wrapper). Each raises on any
// failure and leaves the tables for the caller to restore (replace, merge) or close (compare).
// A file holds all of the texts, sentences, lexicon, word instances and counts or none of them
// (an empty corpus); the pair tables may be left out.
// The caller gives the tables the standard index set afterwards.
void diyreplacecorpus(kv::dataset::DataSet &wrapper, const DIYCorpusTables &tables, DIYCorpusValues &values,
                      const DIYLoadProgress &progress);
// scratch: the tables the file's rows are read into (closed afterwards).
void diymergecorpus(kv::dataset::DataSet &wrapper, const DIYCorpusTables &tables, const DIYCorpusTables &scratch,
                    DIYCorpusValues &values, const DIYLoadProgress &progress);
// instanceLayout: the DIY corpus's word-instance layout, which the compare corpus's takes.
void diyloadcomparecorpus(kv::dataset::DataSet &wrapper, const DIYCorpusTables &compare, DIYCorpusValues &values,
                          const QList<kv::dataset::FieldDef> &instanceLayout, const DIYLoadProgress &progress);

// The swap's exchange of the two corpora's tables, when either exists: both, each takes the
// other's rows; only the DIY corpus, the compare tables take its rows and it is left empty in
// its layout; only the compare corpus, the DIY tables take its rows and it is closed. The bar
// counts 1 .. 6; both sets get the standard index set, the DIY corpus a fresh clone.
void diyexchangecorpora(const DIYCorpusTables &diy, const DIYCorpusTables &compare, bool diyexists, bool compareexists,
                        kv::dataset::DataSet *wordsClone, const DIYLoadProgress &progress);

} // namespace kv::diy
