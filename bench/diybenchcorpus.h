#pragma once

// The seven tables of a DIY corpus for the benchmarks, made empty in their own layouts.

#include "diyconcordance.h"
#include "diycorpusbuilder.h"

#include <utility>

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
