#pragma once

// A small DIY corpus built by the corpus builder from texts given in the test, with the lookups
// the plain tests share.

#include "diyconcordance.h"
#include "diycorpusbuilder.h"
#include "diytablechecks.h"

namespace diychecks {

struct Corpus {
    DataSet texts{QStringLiteral("texts")}, sentences{QStringLiteral("sentences")}, words{QStringLiteral("words")},
        instances{QStringLiteral("instances")}, pairs{QStringLiteral("pairs")},
        pairInstances{QStringLiteral("pairInstances")}, counts{QStringLiteral("counts")};
    qint64 tokens = 0;

    // Text i gets categories[i], or "DIY".
    explicit Corpus(const QStringList &bodies, const QStringList &categories = {})
    {
        createtables({&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts});
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        kv::diy::DIYCorpusBuilder b({&texts, &sentences, &words, &instances, &pairs, &pairInstances, &counts}, nullptr,
                                    true, settings, 0, 7);
        for (qsizetype i = 0; i < bodies.size(); ++i)
            b.addtext(QStringLiteral("t%1").arg(i + 1), bodies[i], categories.value(i, QStringLiteral("DIY")));
        b.index();
        b.finish();
        tokens = b.tokencount();
    }

    qint32 idof(const QString &form)
    {
        const QMap<int, QString> f = formsById(words);
        return qint32(f.key(form, 0));
    }
    qint32 freqof(const QString &form) { return formFrequencies(words).value(form); }
    kv::diy::DIYCorpusView view() { return {&texts, &sentences, &words, &instances, &pairs, tokens}; }
};

} // namespace diychecks
