#include "advedit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionFrame>
#include <QTextLayout>

namespace kv::ui {

namespace {

// The UTF-16 offset of the character (code point) with the given index; the text's length
// for an index at or past its end.
qsizetype offsetOfCharacter(const QString &text, qint64 index)
{
    qsizetype offset = 0;
    for (qint64 i = 0; i < index && offset < text.size(); ++i)
        offset +=
            (text.at(offset).isHighSurrogate() && offset + 1 < text.size() && text.at(offset + 1).isLowSurrogate()) ? 2
                                                                                                                    : 1;
    return offset;
}

} // namespace

AdvEdit::AdvEdit(QWidget *parent) : QLineEdit(parent) {}

void AdvEdit::setErrorMarker(int position, int length)
{
    if (position == m_markerPosition && length == m_markerLength)
        return;
    m_markerPosition = position;
    m_markerLength = length;
    update();
}

void AdvEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_markerLength <= 0)
        return;
    const QString shown = displayText();
    const qint64 first = qMax<qint64>(m_markerPosition, 0);
    const qint64 last = qint64(m_markerPosition) + m_markerLength;
    if (last <= first)
        return;
    const qsizetype start = offsetOfCharacter(shown, first);
    const qsizetype end = offsetOfCharacter(shown, last);
    if (end <= start)
        return; // the marker lies past the end of the text

    // The edit lays its text out on one line in its own font; the cursor's rectangle, which is
    // centred on the cursor, ties that line to the edit's current scrolling.
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const QRectF cursor(cursorRect());
    const qreal origin = cursor.center().x() - line.cursorToX(cursorPosition());
    int left = qRound(origin + line.cursorToX(int(start)));
    int right = qRound(origin + line.cursorToX(int(end)));
    if (left > right)
        std::swap(left, right); // right-to-left text
    const int baseline = qRound(cursor.top()) + fontMetrics().ascent();

    QStyleOptionFrame frame;
    initStyleOption(&frame);
    const QRect textArea =
        style()->subElementRect(QStyle::SE_LineEditContents, &frame, this).marginsRemoved(textMargins());

    // A zigzag of whole pixels two pixels deep, just below the baseline.
    QPolygon wave;
    for (int x = left; x <= right; x += 2)
        wave << QPoint(x, baseline + 1 + ((x - left) / 2) % 2 * 2);
    if (wave.last().x() != right)
        wave << QPoint(right, baseline + 2);
    QPainter painter(this);
    painter.setClipRect(textArea);
    painter.setPen(QPen(QColor(Qt::red), 1));
    painter.drawPolyline(wave);
}

void AdvEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ? 13 : event->key();
    emit keyDown(key);
    QLineEdit::keyPressEvent(event);
}

void AdvEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit entered();
}

void AdvEdit::mousePressEvent(QMouseEvent *event)
{
    m_leftPressed = event->button() == Qt::LeftButton;
    emit mouseDown(event->button());
    QLineEdit::mousePressEvent(event);
}

void AdvEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click =
        m_leftPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    QLineEdit::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void AdvEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace kv::ui
