#pragma once

// The bar chart of a priming-feature page on Qt Charts. Bars are flat with a gradient (the chart
// library has no 3-D bars); the legend, the corpus norm arrows and their values are graphics
// items of our own over the chart, placed again whenever the view or its plot area changes.

#include "primingchartrules.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>

#include <vector>

class QChartView;

namespace kv::primingcharts {

struct ChartStyle {
    QFont font;
    QList<QColor> colours; // the six chart colours
    QColor backgroundfrom = Qt::white, backgroundto = Qt::white;
};

struct PrimingChart {
    QStringList categories; // the page's check items
    std::vector<kv::results::PrimingBarSeries> bars;
    std::vector<kv::results::PrimingNormSeries> norms;
    kv::results::PrimingChartLayout layout;
    bool horizontal = false;
};

// A chart stands in the view (its pane) until clearchart.
bool haspane(QChartView *view);
void clearchart(QChartView *view);
void drawprimingchart(QChartView *view, const PrimingChart &chart, const ChartStyle &style);

// What a drawn chart shows, for whoever reads it: the legend texts in order, the norm series'
// formats, the texts shown beside the arrows, and the arrows' points as (category, value).
QStringList legendtexts(QChartView *view);
QStringList normformats(QChartView *view);
QStringList normvaluetexts(QChartView *view);
QList<QPointF> arrowpoints(QChartView *view, bool leftcorpus);

} // namespace kv::primingcharts
