#pragma once

// The seven tables of a DIY corpus for the benchmarks, made empty in their own layouts.

#include "benchsize.h"
#include "diyconcordance.h"
#include "diycorpusbuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <utility>

// The 500 Brown texts of folder (in a small run, the few it holds), by file name; false when the
// folder does not hold them all.
inline bool readBrown(const QString &folder, QStringList &names, QStringList &texts)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (!kvbench::enoughbrowntexts(files.size()))
        return false;
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        names << QFileInfo(f).completeBaseName();
        texts << QString::fromUtf8(file.readAll());
    }
    return true;
}

struct DIYBenchCorpus {
    kv::dataset::DataSet texts, sentences, words, instances, pairs, pairInstances, counts;
    qint64 tokens = 0;

    DIYBenchCorpus()
    {
        using kv::diy::DIYTable;
        const std::pair<kv::dataset::DataSet *, DIYTable> layouts[] = {
            {&texts, DIYTable::Texts},          {&sentences, DIYTable::Sentences},
            {&words, DIYTable::Words},          {&instances, DIYTable::WordInstances},
            {&pairs, DIYTable::Pairs},          {&pairInstances, DIYTable::PairInstances},
            {&counts, DIYTable::SubTotalCounts}};
        for (const auto &[t, kind] : layouts) {
            t->fieldDefs() = kv::diy::diytablelayout(kind);
            t->createDataSet();
            t->setLogChanges(false);
        }
    }
    kv::diy::DIYCorpusTables tables()
    {
        return {&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts};
    }
    kv::diy::DIYCorpusView view() { return {&texts, &sentences, &words, &instances, &pairs, tokens}; }
};
