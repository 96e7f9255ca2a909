/*
 * Draws horizontal bar charts into a QChartView: one for words in a whole corpus, one for several
 * series by category and one for corpus figures. Each draw empties the view's chart first, then
 * adds the series and its axes. Value texts, annotations and share arrows are plain graphics items
 * parented to the chart, each carrying its chart value and a pixel offset as item data. A placing
 * step turns that data into positions after drawing and again whenever the plot area changes, so
 * the labels follow a resize. Items are listed first on top but bars are numbered from the bottom,
 * so lists are reversed on the way in.
 */
#include "frequencycharts.h"

#include "frequencyrules.h"
#include "ui/stringgrid.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kv::freqcharts {

namespace {

// Keys of the item data. Only a decoration has kKind, which is how it is told from the chart's
// other child items; kValue is in chart values, kOffset in pixels, and kSlot is set on share
// arrows alone.
constexpr int kKind = 0, kValue = 1, kOffset = 2, kAnchor = 3, kOrder = 4, kSlot = 5;
const QColor kGrey(0x80, 0x80, 0x80);

// LeftMiddle puts the item's left edge at the point, centred on it vertically; Point puts the
// item's own origin there.
enum Anchor { LeftMiddle, Point };

QList<QGraphicsItem *> decorations(QChart *chart)
{
    QList<QGraphicsItem *> items;
    for (QGraphicsItem *i : chart->childItems())
        if (i->data(kKind).isValid())
            items.append(i);
    // Restores the order in which the items were added. clearvalues needs it, because it finds an
    // arrow's share text as the very next item.
    std::sort(items.begin(), items.end(),
              [](QGraphicsItem *a, QGraphicsItem *b) { return a->data(kOrder).toInt() < b->data(kOrder).toInt(); });
    return items;
}

bool iskind(const QGraphicsItem *i, const char *kind)
{
    return i->data(kKind).toString() == QLatin1String(kind);
}

// How much of the rectangle the bar values cover.
qreal covered(const QRectF &r, const QList<QRectF> &values)
{
    qreal area = 0;
    for (const QRectF &v : values) {
        const QRectF both = r.intersected(v);
        area += both.width() * both.height();
    }
    return area;
}

// An arrow and its share move up or down within their category's row to the first place
// where no bar value lies under them (the least covered one when the row has none free): in
// a crowded row the lowest bar's value sits where the arrow would.
void clearvalues(QChart *chart, QAbstractSeries *series, const QList<QGraphicsItem *> &items)
{
    QList<QRectF> values;
    for (const QGraphicsItem *i : items)
        if (iskind(i, kValueText))
            values.append(i->mapRectToParent(i->boundingRect()));
    // An arrow and its share are recognised by adjacency, so the two must be added one right after
    // the other.
    for (qsizetype n = 0; n + 1 < items.size(); ++n) {
        QGraphicsItem *arrow = items[n], *share = items[n + 1];
        if (!iskind(arrow, kArrow) || !iskind(share, kArrowText) || !arrow->data(kSlot).isValid())
            continue;
        const QPointF slot = arrow->data(kSlot).toPointF(); // the row's bottom and top, in category units
        const qreal x = arrow->data(kValue).toPointF().x();
        // Pixel y grows downwards, so the row's bottom gives the larger number and low - high is
        // the row's height in pixels.
        const qreal low = chart->mapToPosition(QPointF(x, slot.x()), series).y();
        const qreal high = chart->mapToPosition(QPointF(x, slot.y()), series).y();
        const QRectF start =
            arrow->mapRectToParent(arrow->boundingRect()) | share->mapRectToParent(share->boundingRect());
        qreal best = 0, least = covered(start, values);
        // Tries 1 pixel down, 1 up, 2 down and so on, for at most the row's height; nothing moves
        // when the start is already free. With a row from 160 to 200 and the pair's middle at 192,
        // it can go 8 pixels down but 32 up.
        for (int step = 1; least > 0 && step <= int(low - high) + 1; ++step) {
            for (const qreal dy : {qreal(step), qreal(-step)}) {
                // It may reach into the gap between rows, but its middle stays in its row.
                const QRectF moved = start.translated(0, dy);
                if (moved.center().y() < high || moved.center().y() > low)
                    continue;
                const qreal c = covered(moved, values);
                // The strict comparison keeps the nearest of equally covered places, since smaller
                // steps are tried first.
                if (c < least) {
                    least = c;
                    best = dy;
                    if (c <= 0)
                        break;
                }
            }
        }
        // Both move by the same amount, so the share stays level with its arrow.
        arrow->moveBy(0, best);
        share->moveBy(0, best);
    }
}

// Sets every position afresh from the item data before clearvalues shifts the arrows, so shifts do
// not add up over repeated calls. Without a series there is nothing to map values through, and the
// items stay where they are.
void place(QChart *chart)
{
    if (chart->series().isEmpty())
        return;
    QAbstractSeries *series = chart->series().constFirst();
    const QList<QGraphicsItem *> items = decorations(chart);
    for (QGraphicsItem *i : items) {
        // A value mapped to (200, 50) with offset (6, 0) gives (206, 50); a LeftMiddle text 14
        // pixels high is then set at (206, 43).
        const QPointF at = chart->mapToPosition(i->data(kValue).toPointF(), series) + i->data(kOffset).toPointF();
        const QRectF r = i->boundingRect();
        switch (i->data(kAnchor).toInt()) {
        case LeftMiddle:
            i->setPos(at.x(), at.y() - r.height() / 2);
            break;
        default:
            i->setPos(at);
        }
    }
    clearvalues(chart, series, items);
}

// Hands the item to the chart, which owns it from here on. The item gets no position yet: place
// must run afterwards.
void adddecoration(QChart *chart, QGraphicsItem *item, const char *kind, QPointF value, QPointF offset, Anchor anchor)
{
    item->setParentItem(chart);
    item->setData(kKind, QString::fromLatin1(kind));
    item->setData(kValue, value);
    item->setData(kOffset, offset);
    item->setData(kAnchor, int(anchor));
    // The child count already includes this item, so it rises with each decoration added during a
    // drawing and serves as a sequence number.
    item->setData(kOrder, int(chart->childItems().size()));
    item->setZValue(20);
}

QGraphicsSimpleTextItem *text(const QString &s, const QFont &font, const QColor &colour)
{
    auto *t = new QGraphicsSimpleTextItem(s);
    t->setFont(font);
    t->setBrush(colour);
    return t;
}

// Fades from the colour at the top of each bar to grey at its bottom. The grey takes over the
// colour's alpha, so a translucent bar is equally translucent throughout.
QBrush gradient(const QColor &from)
{
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, from);
    g.setColorAt(1, QColor(kGrey.red(), kGrey.green(), kGrey.blue(), from.alpha()));
    return QBrush(g);
}

// A chart ready to draw on: empty, flat, the view's own background showing through.
QChart *begin(QChartView *view)
{
    clearchart(view);
    QChart *chart = view->chart();
    view->setInteractive(false);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    // The chart outlives its drawings, so the property makes sure the connection is made once;
    // otherwise each redraw would add another call of place per resize.
    if (!chart->property("kvplaced").toBool()) {
        chart->setProperty("kvplaced", true);
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart] { place(chart); });
    }
    return chart;
}

// Categories of an axis must differ; a repeated one gets a trailing space.
QStringList distinct(QStringList names)
{
    // QBarCategoryAxis ignores a category it already holds, which would shift the names against
    // the bars. "a", "b", "a" becomes "a", "b", "a "; the loop goes on adding spaces until no
    // earlier name matches.
    for (int i = 0; i < names.size(); ++i)
        while (names.indexOf(names[i]) < i)
            names[i] += QLatin1Char(' ');
    return names;
}

// The series must already be in the chart, or the axis cannot be attached to it. A zero, negative,
// infinite or NaN maximum falls back to a range of 0 to 1.
QValueAxis *valueaxis(QChart *chart, QAbstractSeries *series, const QString &title, double maximum, const QFont &font)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, maximum > 0 && std::isfinite(maximum) ? maximum : 1.0);
    axis->setTitleText(title);
    axis->setTitleFont(font);
    axis->setLabelsFont(font);
    axis->setLabelFormat(axis->max() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    return axis;
}

// The Frequencies page's value axis: at least the maximum asked for, ticked at round values.
QValueAxis *roundvalueaxis(QChart *chart, QAbstractSeries *series, const QString &title, double maximum,
                           const QFont &font)
{
    const kv::results::RoundAxis round = kv::results::roundaxis(maximum);
    QValueAxis *axis = valueaxis(chart, series, title, round.maximum, font);
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setTickCount(round.tickcount);
    // Replaces the label format that valueaxis chose from the size of the maximum.
    axis->setLabelFormat(round.labelformat);
    return axis;
}

// Bars run from the bottom up: the lists are given to the chart last first, so the first
// item stands on top.
template <typename T> QList<T> reversed(QList<T> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

QBarCategoryAxis *categoryaxis(QChart *chart, QAbstractSeries *series, const QStringList &names, const QFont &font)
{
    auto *axis = new QBarCategoryAxis;
    // Names are made distinct before the reversal, so of two equal names the upper one keeps its
    // plain form.
    axis->append(reversed(distinct(names)));
    axis->setLabelsFont(font);
    chart->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
    return axis;
}

// One unnamed white bar a value, grey-edged, the first value at the top.
QHorizontalBarSeries *addplainbars(QChart *chart, const QList<double> &values)
{
    auto *series = new QHorizontalBarSeries;
    series->setBarWidth(0.8);
    auto *set = new QBarSet(QString());
    set->setBrush(gradient(Qt::white));
    set->setPen(QPen(kGrey));
    for (double v : reversed(values))
        set->append(v);
    series->append(set);
    chart->addSeries(series);
    return series;
}

} // namespace

// Deletes the decorations by hand, as removing the series does not touch them.
void clearchart(QChartView *view)
{
    QChart *chart = view->chart();
    for (QGraphicsItem *i : decorations(chart))
        delete i;
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes()) {
        // removeAxis gives ownership back to the caller, hence the delete.
        chart->removeAxis(a);
        delete a;
    }
    chart->legend()->hide();
    chart->setTitle(QString());
}

void drawwholecorpus(QChartView *view, const QList<WholeCorpusBar> &bars, double maximum, const QString &valueformat,
                     const ChartStyle &style)
{
    QChart *chart = begin(view);
    QList<double> values;
    QStringList names;
    for (const WholeCorpusBar &b : bars) {
        // A bar without a value is drawn with length 0 to keep its row; it gets no value text,
        // though a search term's annotation still appears, starting at 0.
        values.append(b.value.value_or(0));
        names.append(b.item);
    }
    QHorizontalBarSeries *series = addplainbars(chart, values);
    roundvalueaxis(chart, series, QStringLiteral("Per million words"), maximum, style.font);
    categoryaxis(chart, series, names, style.font);
    chart->legend()->hide();
    QFont bold = style.font;
    bold.setBold(true);
    const int count = int(bars.size());
    for (int i = 0; i < count; ++i) {
        // Row i counts from the bottom: with three bars, row 0 shows bars[2].
        const WholeCorpusBar &b = bars[count - 1 - i];
        if (b.value)
            adddecoration(chart, text(kv::ui::formatNumber(valueformat, *b.value), style.font, Qt::black), kValueText,
                          QPointF(*b.value, i), QPointF(6, 0), LeftMiddle);
        if (b.searchterm)
            adddecoration(chart, text(b.annotation, style.font, Qt::black), kAnnotation,
                          QPointF(b.value.value_or(0), i), QPointF(6, QFontMetrics(style.font).height()), LeftMiddle);
    }
    // The axes may have settled the plot area before the texts were added, so no further signal is
    // certain to place them.
    place(chart);
}

void drawbycategory(QChartView *view, const CategoryChart &c, const ChartStyle &style)
{
    QChart *chart = begin(view);
    auto *series = new QHorizontalBarSeries;
    series->setBarWidth(0.8);
    for (const CategorySeries &s : c.series) {
        auto *set = new QBarSet(s.name);
        // Colour numbers start at 1; a number outside the palette, 0 included, gives grey.
        QColor colour = style.colours.value(s.colour - 1, kGrey);
        colour.setAlpha(160);
        set->setBrush(gradient(colour));
        set->setPen(QPen(kGrey));
        for (int v : reversed(s.values))
            set->append(v);
        series->append(set);
    }
    chart->addSeries(series);
    roundvalueaxis(chart, series, QStringLiteral("Per cent"), c.maximum, style.font);
    categoryaxis(chart, series, c.categories, style.font);
    chart->legend()->setVisible(!c.series.isEmpty());
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(style.font);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    // Bar j of a category sits in its share of the category's width.
    const int n = int(c.series.size());
    const double width = series->barWidth();
    for (int j = 0; j < n; ++j) {
        const QString format = j == n - 1 ? c.lastformat : QStringLiteral("%.n%%");
        // Centre of bar j relative to the category's middle. With width 0.8 and two series the
        // shifts are -0.2 and 0.2, so the first series lies lowest.
        const double shift = -width / 2 + (j + 0.5) * width / n;
        const int count = int(c.series[j].values.size());
        for (int k = 0; k < count; ++k) {
            const int v = c.series[j].values[count - 1 - k];
            adddecoration(chart, text(kv::ui::formatNumber(format, v), style.font, Qt::black), kValueText,
                          QPointF(v, k + shift), QPointF(4, 0), LeftMiddle);
        }
    }
    // The corpus shares: a grey arrow pointing at each share, its value after the tail, both in
    // the lower part of the category's row so that neither covers a bar's own value.
    QFont mark = style.font;
    mark.setBold(true);
    mark.setItalic(true);
    const int categories = int(c.wholecorpus.size());
    for (int k = 0; k < categories; ++k) {
        const double share = c.wholecorpus[categories - 1 - k];
        QPainterPath path;
        // The tip is the path's origin, so anchoring by Point makes the arrow touch the share's
        // exact value, with the tail 30 pixels to the right.
        path.moveTo(30, 0);
        path.lineTo(0, 0);
        path.moveTo(9, -6);
        path.lineTo(0, 0);
        path.lineTo(9, 6);
        auto *arrow = new QGraphicsPathItem(path);
        arrow->setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Row k reaches from k - 0.5 to k + 0.5; k - 0.3 lies in its lower part, and the slot set
        // below keeps clearvalues within those bounds.
        const QPointF at(share, k - 0.3);
        adddecoration(chart, arrow, kArrow, at, QPointF(0, 0), Point);
        arrow->setData(kSlot, QPointF(k - 0.5, k + 0.5));
        // Starts 4 pixels beyond the arrow's tail, and must directly follow the arrow so that
        // clearvalues moves them as a pair.
        adddecoration(chart, text(kv::ui::formatNumber(QStringLiteral("%.n%%"), share), mark, kGrey), kArrowText, at,
                      QPointF(34, 0), LeftMiddle);
    }
    place(chart);
}

// Adds no decorations, so it needs no call of place.
void drawcorpuschart(QChartView *view, const CorpusChart &c, const ChartStyle &style)
{
    QChart *chart = begin(view);
    QHorizontalBarSeries *series = addplainbars(chart, c.values);
    QValueAxis *axis = valueaxis(chart, series, c.title, c.maximum, style.font);
    axis->setTickType(QValueAxis::TicksDynamic);
    // Ticks are counted from 0 in steps of the major unit, whatever the maximum: a unit of 0.25
    // gives 0, 0.25, 0.50 and so on, shown with two decimals. A unit of zero or less is replaced
    // by 1.
    axis->setTickAnchor(0);
    axis->setTickInterval(c.majorunit > 0 ? c.majorunit : 1.0);
    axis->setMinorTickCount(4);
    axis->setLabelFormat(c.majorunit >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
    categoryaxis(chart, series, c.categories, style.font);
    chart->legend()->hide();
}

// Lists the decorations of one kind in the order they were added, which runs from the bottom row
// up within a series. An item that is not a text, such as an arrow, yields its x value: a share of
// 12.5 gives "12.5".
QStringList itemtexts(QChartView *view, const char *kind)
{
    QStringList texts;
    for (QGraphicsItem *i : decorations(view->chart()))
        if (i->data(kKind).toString() == QLatin1String(kind)) {
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(i))
                texts.append(t->text());
            else
                texts.append(QString::number(i->data(kValue).toPointF().x()));
        }
    return texts;
}

} // namespace kv::freqcharts
