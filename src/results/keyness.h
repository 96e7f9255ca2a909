#pragma once

// Keyness of an item in a study corpus against a reference corpus: the two-term
// log-likelihood, its Bayesian information criterion and wording, and the arrow that compares
// the two normalised frequencies.

#include <QString>

namespace kv::results {

// The evidence wording: the Bayes meaning, the BIC band, or the p-value thresholds.
enum class KeynessWording { Bayes = 0, BICBand = 1, PValue = 2 };

struct Keyness {
    bool ok = true;  // false when a logarithm term failed; that term then counts as 0
    double ll = 0;   // negative for under-use
    double bic = 0;  // LL - ln(N1 + N2) when positive, else 0; not set for p-value wording
    QString wording; // empty for equal proportions (Bayes and BIC wordings)
};

// O1, N1: the item's frequency and the size of the study corpus; O2, N2: of the reference
// corpus. N1 and N2 are at least 1. underuse chooses "against" over "in favour" and turns the
// LL negative; the wording is chosen on the positive value.
Keyness loglikelihoodandbayes(qint64 o1, qint64 o2, qint64 n1, qint64 n2, bool underuse, KeynessWording mode);

struct RatioArrow {
    bool underuse = false; // the reference value is larger
    QString text;
};

// S and R: the study and reference values on one scale (per million, say).
RatioArrow ratioarrow(double s, double r);
// The same from the counts: f1 of n1 tokens in the study corpus against f2 of n2 in the
// reference corpus, compared exactly, so a ratio of exactly k reaches k. Counts are 32-bit
// values; n1 and n2 are at least 1.
RatioArrow ratioarrow(qint64 f1, qint64 n1, qint64 f2, qint64 n2);

} // namespace kv::results
