#pragma once

// The bar charts of the Frequencies and Corpus Info. pages on Qt Charts. Bars are flat with a
// vertical gradient (the chart library has no 3-D offset); the bar values, the "Freq. "
// annotation and the "Whole corpus" arrows are graphics items of the chart, placed at the
// points of their values and placed again whenever the plot area moves.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QChartView;

namespace kv::freqcharts {

struct ChartStyle {
    QFont font;
    QList<QColor> colours; // the six chart colours
};

// Kinds of the chart's own items, for whoever reads a drawn chart.
inline constexpr const char *kValueText = "value", *kAnnotation = "annotation", *kArrow = "arrow",
                            *kArrowText = "arrowtext";

// Removes every series, axis and item: the chart shows nothing.
void clearchart(QChartView *view);

struct WholeCorpusBar {
    QString item;
    std::optional<double> value; // no bar without one
    bool searchterm = false;
    QString annotation; // shown on the search term's bar
};
void drawwholecorpus(QChartView *view, const QList<WholeCorpusBar> &bars, double maximum, const QString &valueformat,
                     const ChartStyle &style);

struct CategorySeries {
    QString name;
    int colour = 1;    // 1..6
    QList<int> values; // one per category
};
struct CategoryChart {
    QStringList categories;
    QList<int> wholecorpus; // the corpus share of each category
    QList<CategorySeries> series;
    double maximum = 0;
    QString lastformat; // the last series' value format
};
void drawbycategory(QChartView *view, const CategoryChart &chart, const ChartStyle &style);

struct CorpusChart {
    QStringList categories;
    QList<double> values;
    double maximum = 0, majorunit = 1;
    QString title;
};
void drawcorpuschart(QChartView *view, const CorpusChart &chart, const ChartStyle &style);

// The texts of the chart's items of one kind, in the order they were added.
QStringList itemtexts(QChartView *view, const char *kind);

} // namespace kv::freqcharts
