/*
 * Draws a priming chart into a QChartView: bars and axes come from Qt Charts, while the legend and
 * the norm arrows are graphics items added to the chart. Those items carry their kind, data point
 * and order as item data, so they can be found and placed again without the original input. A
 * ChartState object attached to the chart keeps the layout, orientation and font for the same
 * purpose. Each drawing clears the old content, fills the state, builds series and axes, adds the
 * items and then lays everything out. Later changes of size or plot area repeat only the placing.
 */
#include "primingcharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kv::primingcharts {

using kv::results::PrimingBarSeries;
using kv::results::PrimingChartLayout;
using kv::results::PrimingGradient;

namespace {

// The data our own items carry.
constexpr int kKind = 0, kPoint = 1, kOffset = 2, kLeft = 3, kOrder = 4;
// These names are stored under kKind and are what items() filters by. The meaning of kPoint
// depends on the kind: the uncut legend for a legend text, and (category, value) for an arrow or
// its text.
const char *const kLegendSwatch = "legendswatch", *const kLegendText = "legendtext", *const kArrow = "normarrow",
                  *const kArrowText = "normtext";
const QColor kGrey(0x80, 0x80, 0x80);
constexpr int kArrowHead = 15;

// A norm's value, on a pale ground of its own so that it stays readable over a bar.
class NormText : public QGraphicsSimpleTextItem {
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        // The ground is painted before the text, or it would cover it. Its alpha of 190 out of 255
        // lets the bar shine through a little.
        painter->fillRect(boundingRect(), QColor(255, 255, 255, 190));
        QGraphicsSimpleTextItem::paint(painter, option, widget);
    }
};

// What the chart keeps of its drawing so that its items can be placed again.
class ChartState : public QObject {
public:
    // The chart is the parent and deletes the state with itself. The class has no meta-object of
    // its own, so findChild cannot tell it from another QObject by type: the object name must stay
    // unique among the chart's children and match the one in state().
    explicit ChartState(QChart *chart) : QObject(chart) { setObjectName(QStringLiteral("kvprimingchart")); }
    PrimingChartLayout layout;
    bool horizontal = false;
    int categories = 0;
    QFont font;
    QStringList normformats;
    // Set while relayout runs, so that a geometry signal raised by its own changes does not start
    // it again.
    bool placing = false;
};

// Gives null until the chart has been drawn for the first time, so callers have to check.
ChartState *state(QChart *chart)
{
    return chart->findChild<ChartState *>(QStringLiteral("kvprimingchart"), Qt::FindDirectChildrenOnly);
}

// Finds the items added by additem, all of them when no kind is given. The chart's own children
// have no data under kKind and are passed over. Sorting by kOrder restores the order of adding, on
// which the pairing of swatches and texts relies.
QList<QGraphicsItem *> items(QChart *chart, const char *kind = nullptr)
{
    QList<QGraphicsItem *> found;
    for (QGraphicsItem *i : chart->childItems())
        if (i->data(kKind).isValid() && (!kind || i->data(kKind).toString() == QLatin1String(kind)))
            found.append(i);
    std::sort(found.begin(), found.end(),
              [](QGraphicsItem *a, QGraphicsItem *b) { return a->data(kOrder).toInt() < b->data(kOrder).toInt(); });
    return found;
}

void additem(QChart *chart, QGraphicsItem *item, const char *kind)
{
    item->setParentItem(chart);
    item->setData(kKind, QString::fromLatin1(kind));
    // The item is already a child when the children are counted, so each item added during a
    // drawing gets a higher number than the one before.
    item->setData(kOrder, int(chart->childItems().size()));
    item->setZValue(20);
}

QBrush barbrush(const QColor &base, PrimingGradient kind)
{
    QColor from = base;
    from.setAlpha(160);
    QColor to = kind == PrimingGradient::ToGrey ? kGrey : base.lighter(160);
    to.setAlpha(160);
    // In object bounding mode the coordinates run from 0 to 1 over each bar, so (0, 1) fades from
    // top to bottom and (1, 0) from left to right, whatever the bar's size.
    QLinearGradient g(0, 0, kind == PrimingGradient::LighterAcross ? 1 : 0,
                      kind == PrimingGradient::LighterAcross ? 0 : 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return QBrush(g);
}

// The arrow's path from its tail (the offset) to its point (the origin), the head at the point.
QPainterPath arrowpath(QPointF tail)
{
    QPainterPath path;
    path.moveTo(tail);
    path.lineTo(0, 0);
    const double length = std::hypot(tail.x(), tail.y());
    // A tail at (30, 0) gives along (15, 0) and across (0, 7.5), so the head's strokes run from
    // (15, 7.5) and (15, -7.5) to the origin. A tail of zero length has no direction and would
    // divide by zero, so it gets no head.
    if (length > 0) {
        const QPointF along = tail / length * kArrowHead;
        const QPointF across(-along.y() / 2, along.x() / 2);
        path.moveTo(along + across);
        path.lineTo(0, 0);
        path.lineTo(along - across);
    }
    return path;
}

// The chart holds one series object with all bar sets in it, so the first is the one to map
// positions by. It is null on a cleared chart.
QAbstractSeries *barseries(QChart *chart)
{
    return chart->series().isEmpty() ? nullptr : chart->series().constFirst();
}

// The arrows sit at their points, their values beside their tails.
void placearrows(QChart *chart)
{
    ChartState *s = state(chart);
    QAbstractSeries *series = barseries(chart);
    // The plot area can change while the chart has no series, and there is then nothing to map the
    // points to.
    if (!s || !series)
        return;
    for (QGraphicsItem *i : items(chart)) {
        const QString kind = i->data(kKind).toString();
        if (kind != QLatin1String(kArrow) && kind != QLatin1String(kArrowText))
            continue;
        const QPointF p = i->data(kPoint).toPointF(); // (category, value)
        // Horizontal categories are added in reverse, so the index has to be mirrored: with 5
        // categories, item 0 sits at position 4, the top row.
        const double category = s->horizontal ? s->categories - 1 - p.x() : p.x();
        const QPointF at =
            chart->mapToPosition(s->horizontal ? QPointF(p.y(), category) : QPointF(category, p.y()), series);
        const QPointF offset = i->data(kOffset).toPointF();
        if (kind == QLatin1String(kArrow)) {
            // The arrow's path has its head at the item's origin, so placing the item at the point
            // is enough.
            i->setPos(at);
        } else {
            const QRectF r = i->boundingRect();
            // The text stands 5 pixels beyond the tail: to its right and centred on the row in the
            // horizontal chart, above it and centred on the bar group in the vertical one.
            i->setPos(s->horizontal ? QPointF(at.x() + offset.x() + 5, at.y() - r.height() / 2)
                                    : QPointF(at.x() - r.width() / 2, at.y() + offset.y() - 5 - r.height()));
        }
    }
}

// Up to two rows of entries from the left edge, each a swatch and its text cut to its column.
void placelegend(QChart *chart)
{
    ChartState *s = state(chart);
    const QList<QGraphicsItem *> swatches = items(chart, kLegendSwatch), texts = items(chart, kLegendText);
    const int n = int(std::min(swatches.size(), texts.size()));
    if (!s || n == 0)
        return;
    // Rounding up fills the first row first: 5 entries make 3 columns, so entry 3 starts the
    // second row at column 0.
    const int columns = (n + 1) / 2;
    const double columnwidth = chart->size().width() / columns;
    const QFontMetrics metrics(s->font);
    const int rowheight = std::max(metrics.height(), 20) + 2;
    for (int k = 0; k < n; ++k) {
        const double x = (k % columns) * columnwidth, y = s->layout.legendtop + (k / columns) * rowheight;
        auto *swatch = static_cast<QGraphicsRectItem *>(swatches[k]);
        swatch->setRect(0, 0, s->layout.legendswatch, std::min(metrics.height(), 20));
        swatch->setPos(x + 2, y + (rowheight - swatch->rect().height()) / 2);
        auto *text = static_cast<QGraphicsSimpleTextItem *>(texts[k]);
        const double room = columnwidth - s->layout.legendswatch - s->layout.legendspacing - 8;
        // The text is cut afresh from the full legend kept under kPoint, not from what is shown,
        // so it grows back when the window widens. The floor of 20 pixels keeps the width positive
        // in very narrow columns.
        text->setText(metrics.elidedText(text->data(kPoint).toString(), Qt::ElideMiddle, int(std::max(room, 20.0))));
        text->setPos(x + 2 + s->layout.legendswatch + s->layout.legendspacing, y + (rowheight - metrics.height()) / 2);
    }
}

// The plot area by the layout's sizes, unless the category axis sizes itself to its labels.
void relayout(QChart *chart)
{
    ChartState *s = state(chart);
    if (!s || s->placing)
        return;
    s->placing = true;
    const PrimingChartLayout &l = s->layout;
    const QSizeF size = chart->size();
    if (l.autosized) {
        chart->setMargins(QMargins(4, l.titlearea, l.rightmargin, 4));
        // An empty rectangle hands the plot area back to the chart's automatic layout, which then
        // works within the margins just set. It also undoes a fixed area left by an earlier
        // drawing.
        chart->setPlotArea(QRectF());
    } else {
        // The value axis keeps room for its title beside its labels: under them in the horizontal
        // chart, left of them in the vertical one.
        const int titleroom = QFontMetrics(s->font).height();
        const double left = s->horizontal ? l.categoryaxis : l.valueaxis + titleroom;
        const double bottom = s->horizontal ? l.valueaxis + titleroom : l.categoryaxis;
        const double right = std::max(l.rightmargin, 10);
        const QRectF plot(left, l.titlearea, size.width() - left - right, size.height() - l.titlearea - bottom);
        // In a window too small for the fixed margins the previous plot area stays, since the
        // computed one could have a negative size.
        if (plot.width() > 10 && plot.height() > 10)
            chart->setPlotArea(plot);
    }
    // The arrows are mapped through the plot area, so they are placed after it has been set.
    placelegend(chart);
    placearrows(chart);
    s->placing = false;
}

// The end of the value axis: the fixed maximum if there is one, else 5 percent above the highest
// bar or norm, so a top value of 40 gives 42. Norms count too, or an arrow could point outside the
// plot. With no value above 0 the axis ends at 100.
double rangeend(const PrimingChart &c)
{
    if (c.layout.maximum)
        return *c.layout.maximum;
    double m = 0;
    for (const PrimingBarSeries &b : c.bars)
        for (const auto &v : b.values)
            m = std::max(m, v.value_or(0));
    for (const auto &n : c.norms)
        for (double v : n.values)
            m = std::max(m, v);
    return m > 0 ? m * 1.05 : 100;
}

} // namespace

// Axes are added by drawprimingchart and removed by clearchart, so their presence tells whether a
// chart is drawn. A null view counts as not drawn.
bool haspane(QChartView *view)
{
    return view && !view->chart()->axes().isEmpty();
}

// Empties the chart but keeps the ChartState and its signal connections for the next drawing.
// Unlike haspane, it needs a view that is not null.
void clearchart(QChartView *view)
{
    QChart *chart = view->chart();
    for (QGraphicsItem *i : items(chart))
        delete i;
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes()) {
        // removeAxis gives ownership of the axis back to the caller, so it has to be deleted here.
        // removeAllSeries deletes the series by itself.
        chart->removeAxis(a);
        delete a;
    }
    if (ChartState *s = state(chart))
        s->normformats.clear();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
}

void drawprimingchart(QChartView *view, const PrimingChart &c, const ChartStyle &style)
{
    // Painting is held back until the end, so that the half-built chart does not flicker on
    // screen.
    view->setUpdatesEnabled(false);
    clearchart(view);
    view->setInteractive(false);
    QChart *chart = view->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, style.backgroundfrom);
    background.setColorAt(1, style.backgroundto);
    chart->setBackgroundBrush(QBrush(background));
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundVisible(true);
    chart->legend()->hide();

    ChartState *s = state(chart);
    // The signals are connected only when the state is first made. Doing it on every drawing would
    // pile up connections and repeat the placing each time.
    if (!s) {
        s = new ChartState(chart);
        QObject::connect(chart, &QChart::geometryChanged, chart, [chart] { relayout(chart); });
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart] { placearrows(chart); });
    }
    // The state is filled before series and axes are added, because those can change the plot area
    // and so call placearrows, which reads it.
    s->layout = c.layout;
    s->horizontal = c.horizontal;
    s->categories = int(c.categories.size());
    s->font = style.font;

    // Horizontal bars run from the bottom up: the first item is given last, so it stands on top.
    auto ordered = [&c](auto list) {
        if (c.horizontal)
            std::reverse(list.begin(), list.end());
        return list;
    };
    QAbstractBarSeries *series = c.horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->setBarWidth(0.8);
    // Horizontal sets stack from the bottom up too: the first series is given last.
    std::vector<const PrimingBarSeries *> sets;
    for (const PrimingBarSeries &b : c.bars)
        sets.push_back(&b);
    if (c.horizontal)
        std::reverse(sets.begin(), sets.end());
    for (const PrimingBarSeries *b : sets) {
        auto *set = new QBarSet(b->legend);
        // Chart colours count from 1 and the list from 0, so colour 1 takes entry 0. A number
        // beyond the list falls back to grey.
        const QColor colour = style.colours.value(b->colour - 1, kGrey);
        set->setBrush(barbrush(colour, b->gradient));
        set->setPen(QPen(colour.darker(130)));
        // A missing value becomes a bar of height 0 instead of being dropped, as the values after
        // it would otherwise slide under the wrong category.
        QList<qreal> values;
        for (const auto &v : b->values)
            values.append(v.value_or(0));
        set->append(ordered(values));
        series->append(set);
    }
    // The series has to be in the chart before its axes are attached, and each axis has to be
    // added before attachAxis is called with it.
    chart->addSeries(series);

    auto *values = new QValueAxis;
    values->setRange(0, rangeend(c));
    if (c.layout.maximum) {
        // Ticks at round shares; the horizontal chart's room beyond 100 is for the arrows' values.
        values->setTickType(QValueAxis::TicksDynamic);
        values->setTickAnchor(0);
        // A maximum of 109 gives ticks at 0, 20 and so on to 100; a maximum of 100 gives steps of
        // 25.
        values->setTickInterval(*c.layout.maximum > 100 ? 20 : 25);
    } else {
        values->applyNiceNumbers();
    }
    values->setTitleText(QStringLiteral("%"));
    values->setTitleFont(style.font);
    values->setLabelsFont(style.font);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setGridLinePen(QPen(Qt::black, 1, Qt::DotLine));
    values->setMinorGridLineVisible(false);
    chart->addAxis(values, c.horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(values);

    auto *categories = new QBarCategoryAxis;
    QStringList names = c.categories;
    // Each repeat gets spaces until it differs from all names before it: of three equal names, the
    // second ends in one space and the third in two.
    for (int i = 0; i < names.size(); ++i) // categories of an axis must differ
        while (names.indexOf(names[i]) < i)
            names[i] += QLatin1Char(' ');
    categories->append(ordered(names));
    categories->setLabelsFont(style.font);
    categories->setLineVisible(false);
    categories->setGridLineVisible(false);
    categories->setLabelsAngle(c.layout.turnedlabels ? -90 : 0);
    chart->addAxis(categories, c.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(categories);

    // The legend follows the given order of the series even in the horizontal chart, where the bar
    // sets were reversed. One swatch and one text are added per series, so placelegend can pair
    // them by index.
    for (const PrimingBarSeries &b : c.bars) {
        auto *swatch = new QGraphicsRectItem;
        swatch->setBrush(barbrush(style.colours.value(b.colour - 1, kGrey), b.gradient));
        swatch->setPen(QPen(style.colours.value(b.colour - 1, kGrey).darker(130)));
        additem(chart, swatch, kLegendSwatch);
        auto *text = new QGraphicsSimpleTextItem(b.legend);
        text->setFont(style.font);
        text->setData(kPoint, b.legend);
        additem(chart, text, kLegendText);
    }

    QFont mark = style.font;
    mark.setBold(true);
    mark.setItalic(true);
    for (const auto &n : c.norms) {
        s->normformats.append(n.format);
        for (int i = 0; i < int(n.values.size()); ++i) {
            // The index of the value serves as the category, which holds because a norm series
            // starts at the first item and has no gaps. It is stored unmirrored; placearrows turns
            // it round for horizontal bars.
            const QPointF point(i, n.values[std::size_t(i)]);
            auto *arrow = new QGraphicsPathItem(arrowpath(n.offset));
            arrow->setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            arrow->setData(kPoint, point);
            arrow->setData(kOffset, n.offset);
            arrow->setData(kLeft, n.left);
            additem(chart, arrow, kArrow);
            if (n.showvalues) {
                auto *text = new NormText(kv::results::primingnormtext(n.format, point.y()));
                text->setFont(mark);
                text->setBrush(kGrey);
                text->setData(kPoint, point);
                text->setData(kOffset, n.offset);
                additem(chart, text, kArrowText);
            }
        }
    }
    // Called directly because a redraw at the same size need not raise a geometry signal, and the
    // new items have no position yet.
    relayout(chart);
    view->setUpdatesEnabled(true);
}

// Returns the full legends in series order, not the shortened texts on screen.
QStringList legendtexts(QChartView *view)
{
    QStringList texts;
    for (QGraphicsItem *i : items(view->chart(), kLegendText))
        texts.append(i->data(kPoint).toString());
    return texts;
}

// One format per norm series, listed even when its values are not written out. The list is empty
// before the first drawing and after clearing.
QStringList normformats(QChartView *view)
{
    ChartState *s = state(view->chart());
    return s ? s->normformats : QStringList();
}

QStringList normvaluetexts(QChartView *view)
{
    QStringList texts;
    for (QGraphicsItem *i : items(view->chart(), kArrowText))
        texts.append(static_cast<QGraphicsSimpleTextItem *>(i)->text());
    return texts;
}

// The points are (category, value) pairs as they were given, not pixel positions, and the category
// is not mirrored for horizontal charts.
QList<QPointF> arrowpoints(QChartView *view, bool leftcorpus)
{
    QList<QPointF> points;
    for (QGraphicsItem *i : items(view->chart(), kArrow))
        if (i->data(kLeft).toBool() == leftcorpus)
            points.append(i->data(kPoint).toPointF());
    return points;
}

} // namespace kv::primingcharts
