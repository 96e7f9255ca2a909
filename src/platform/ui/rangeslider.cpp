/*
 * Paints a thin track with the span between two positions filled in and a label above it. The
 * setters clamp their values and request a repaint; paintEvent then works out the pixels and the
 * label text from the stored state.
 */
#include "rangeslider.h"

#include <QPainter>

#include <algorithm>

namespace kv::ui {

RangeSlider::RangeSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void RangeSlider::setMaximum(int maximum)
{
    // At least 1, because paintEvent divides by it. The positions are then clamped again to the
    // new maximum.
    m_maximum = std::max(1, maximum);
    setPositions(m_left, m_right);
}

void RangeSlider::setPositions(int left, int right)
{
    // Shares of overlapping hits can add up past the whole; the track ends at its maximum.
    m_left = std::clamp(left, 0, m_maximum);
    m_right = std::clamp(right, 0, m_maximum);
    update();
}

void RangeSlider::setTrackLabelFormat(const QString &format)
{
    m_format = format;
    update();
}

QString RangeSlider::trackLabel() const
{
    // Only "%d" and "%%" mean anything: the format is never handed to printf.
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < m_format.size(); ++i) {
        const QChar c = m_format[i];
        if (c == QLatin1Char('%') && i + 1 < m_format.size()) {
            const QChar next = m_format[i + 1];
            if (next == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (next == QLatin1Char('d')) {
                // The first "%d" takes the left position, later ones the right: with 20 and 50,
                // "%d-%d%%" gives "20-50%".
                out += QString::number(used++ == 0 ? m_left : m_right);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QSize RangeSlider::sizeHint() const
{
    return {200, 25};
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect track(4, height() - 8, width() - 8, 4);
    p.fillRect(track, QColor(0xDD, 0xE3, 0xEC));
    // For a widget 208 wide the track is 200 wide from x = 4, so 25 of 100 falls at 4 + 200 * 25 /
    // 100 = 54.
    auto at = [&](int v) { return track.left() + track.width() * std::clamp(v, 0, m_maximum) / m_maximum; };
    const int a = at(std::min(m_left, m_right)), b = at(std::max(m_left, m_right));
    // The positions may come in either order, and equal ones still show as a mark 2 pixels wide.
    p.fillRect(QRect(a, track.top() - 1, std::max(2, b - a), track.height() + 2), QColor(0x4A, 0x7E, 0xC2));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, 0, width(), height() - 9), Qt::AlignCenter, trackLabel());
}

} // namespace kv::ui
