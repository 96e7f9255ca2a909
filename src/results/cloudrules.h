#pragma once

// The rules the six cloud builders share, without widgets: an item's weight, the stretch of
// small scores, which rows a label cloud keeps, the label slider's positions and text, and
// when more collocations can be loaded.

#include <QSet>
#include <QString>

namespace kv::results {

// round(sqrt(v)), halves to even; 0 for a value of 0 or less or no number, which then has no
// label (a negative score has no square root).
int cloudweight(double v);

// The stretch of a score cloud: round(20 / top) for a best score between 0 and 2, else 1, so
// that the best item of a small-valued measure weighs about sqrt(20).
int scoremultiplier(double top);

// A later cluster, associate or label is drawn only when its font would reach 7 points; the
// first label always is.
bool acceptsmalllabel(int labelnumber, int weight, double scale);

// The evidence words of a collocation's cb_class bits.
QString mwuevidence(int cbclass);

struct LabelRow {
    bool keep = false; // a new text with some evidence
    QString group;     // "Text", "Section", "Producer" or "Neighbourhood (k links)"
    QString evidence;
};

// One row of a label table: texts are told apart without regard to case (seen collects the
// upper-cased texts of this build); k = 0 reads the evidence from featurevalue, k >= 1 from
// the row's "Bayes" + k text.
LabelRow labelrow(QSet<QString> &seen, const QString &text, int featurevalue, int k, const QString &bayes);

struct LabelSlider {
    bool shown = false;
    int left = 0, right = 0;
    QString format;
};

// The slider of a label panel from the hits the largest label and all drawn labels cover.
// Labels overlap in the hits they cover, so both positions are capped at 100.
LabelSlider labelslider(qint64 sum, qint64 maximum, qint64 total, int k);

// More collocations can be loaded while a side holds a search's first collocations (a limit of
// 1 to 99): a limit of 0 is a side without a search, 100 one that has them all. A side shown
// alone counts the other as 100.
bool loadmorecollocations(int ownlimit, int otherlimit);

// The pattern a number cell of a collocation grid is shown with, by the measure box's index
// (0 log-likelihood, 1 Delta P, 2 MI3, 3 T-score, 4 Dice, 5 clusters) and the column; empty
// keeps the grid's default. Scores get the decimals their range needs: two for the open-ended
// ones (as the label tables show theirs; the log-likelihood, which runs into the thousands,
// with separators), four for the ones between -1 and 1.
QString collocationfloatformat(int measure, int column);

} // namespace kv::results
