/*
 * Builds a word cloud from child labels on a panel that paints its own background, border and
 * hint. layOutCloud deletes the old labels before it creates a CloudLayout, because that
 * constructor records the panel's size and remaining children once, as fixed. For an item, place
 * gives PlaceCloudLabel a callback that makes and measures a real label, and the outcome decides
 * whether the label is shown or deleted. Shading comes last, when the labels are complete.
 */
#include "cloudpanel.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace kv::ui {

using namespace kv::results;

CloudPanel::CloudPanel(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(false);
}

void CloudPanel::setFillBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    update();
}

void CloudPanel::setPlaceholderText(const QString &text)
{
    m_placeholder = text;
    update();
}

QLabel *CloudPanel::makeWordLabel(const QString &caption, int points, const QFont &cloudFont)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("CloudWordLabel"));
    // Plain text with no buddy: "&" and "<" show as themselves.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->setIndent(0);
    // The face alone: the cloud font's style is not the labels'.
    QFont font(cloudFont.family());
    font.setPixelSize(cloudPixelSize(points));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(caption);
    label->adjustSize();
    label->installEventFilter(this);
    return label;
}

bool CloudPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && m_mouseHook) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->parentWidget() == this)
            m_mouseHook(label, static_cast<QMouseEvent *>(event));
    }
    // The hook only watches: the base filter returns false, so the label still gets the event
    // afterwards.
    return QFrame::eventFilter(watched, event);
}

void CloudPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_borderWidth > 0) {
        const int b = m_borderWidth;
        const QColor border(0xC5, 0xCE, 0xDB);
        p.fillRect(0, 0, width(), b, border);
        p.fillRect(0, height() - b, width(), b, border);
        p.fillRect(0, 0, b, height(), border);
        p.fillRect(width() - b, 0, b, height(), border);
    }
    if (!m_placeholder.isEmpty() && wordLabels(this).isEmpty()) {
        p.setPen(QColor(0x6B, 0x76, 0x86));
        p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
    }
}

// During an added event the child is still being constructed and cannot yet be recognised as a
// QLabel. update() only schedules painting, so paintEvent looks for labels later.
void CloudPanel::childEvent(QChildEvent *event)
{
    // The hint shows only while no words do: a word coming or going paints the panel afresh.
    if (!m_placeholder.isEmpty() && (event->added() || event->removed()))
        update();
    QFrame::childEvent(event);
}

int cloudPixelSize(int points)
{
    // points * 96 / 72, halves away from zero.
    const long long scaled = static_cast<long long>(points) * 96;
    // Adding half the divisor rounds the integer division: 11 points give 1056, then 1092 / 72 =
    // 15 pixels. Negatives are rounded as positives, so -11 gives -15.
    return int(scaled >= 0 ? (scaled + 36) / 72 : -((-scaled + 36) / 72));
}

int cloudFontPoints(const QFont &font)
{
    // pixelSize() is -1 for a font set in points, which takes the last return. For 18 pixels,
    // (1296 + 48) / 96 gives 14 points.
    if (font.pixelSize() > 0) {
        const long long scaled = static_cast<long long>(font.pixelSize()) * 72;
        return int((scaled + 48) / 96);
    }
    return font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF())) : 0;
}

QList<QWidget *> cloudChildren(const QWidget *panel)
{
    return panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

QList<QLabel *> wordLabels(const QWidget *panel)
{
    // Each direct QLabel child counts, hidden or not, and ClearCloudPanel deletes it, so a fixed
    // control must not be a QLabel.
    return panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
}

void ClearCloudPanel(QWidget *panel)
{
    if (!panel)
        return;
    const QList<QLabel *> labels = wordLabels(panel);
    // The list was filled beforehand, so deleting labels, which changes the panel's children, does
    // not disturb the loop.
    for (auto it = labels.crbegin(); it != labels.crend(); ++it)
        delete *it;
}

namespace {

CloudChildType childType(const QWidget *w)
{
    if (qobject_cast<const QLabel *>(w))
        return CloudChildType::WordLabel;
    if (qobject_cast<const QAbstractButton *>(w))
        return CloudChildType::GlowButton;
    // Panels are plain frames or widgets; anything more specific (a slider) only sits there.
    const QMetaObject *m = w->metaObject();
    if (m == &QFrame::staticMetaObject || m == &QWidget::staticMetaObject || m == &CloudPanel::staticMetaObject)
        return CloudChildType::SmoothPanel;
    return CloudChildType::Other;
}

CloudRect bounds(const QWidget *w)
{
    const QRect g = w->geometry();
    // Right and bottom are one past the last pixel: x 10 and width 30 give 40, where
    // QRect::right() would give 39.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

} // namespace

void ShadeCloudLabels(QWidget *panel)
{
    const QList<QWidget *> children = cloudChildren(panel);
    std::vector<CloudChildType> types;
    types.reserve(std::size_t(children.size()));
    for (const QWidget *w : children)
        types.push_back(childType(w));
    // The greys are read by child index, so there must be one per child; a negative one leaves
    // that child's palette alone.
    const std::vector<int> greys = kv::results::ShadeCloudLabels(types);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const int g = greys[std::size_t(i)];
        if (g < 0)
            continue;
        QPalette palette = children[i]->palette();
        palette.setColor(QPalette::WindowText, QColor(g, g, g));
        children[i]->setPalette(palette);
    }
}

namespace {

std::vector<CloudChild> fixedChildren(const QWidget *panel)
{
    std::vector<CloudChild> fixed;
    // isHidden() is tested because isVisible() is false for all children until the window is
    // shown, which would make each control count as hidden in a cloud built early.
    for (const QWidget *w : cloudChildren(panel))
        fixed.push_back({childType(w), bounds(w), !w->isHidden()});
    return fixed;
}

} // namespace

CloudLayout::CloudLayout(CloudPanel *panel, CloudKind kind, const QFont &cloudFont, int limit)
    : m_panel(panel), m_font(cloudFont), m_build(kind, panel->fillBorderWidth(), panel->width(), panel->height(),
                                                 cloudFontPoints(cloudFont), limit, fixedChildren(panel))
{}

CloudPlacement CloudLayout::place(const QString &text, int weight)
{
    // Carries the label out of the callback, so the widget that was measured is the one moved or
    // deleted. It stays null if nothing was measured, and deleting null does nothing.
    QLabel *current = nullptr;
    const CloudMeasure measure = [&](const QString &caption, int points) {
        current = m_panel->makeWordLabel(caption, points, m_font);
        // The first label is placed whatever its size: one wider than the cloud's box (a long
        // title or section name) wraps to the box, so it is not cut at the panel's edges.
        const int room = m_build.box.right - m_build.box.left;
        // Word wrap must be on before heightForWidth() is asked, or it would give the height of
        // the unwrapped text. With a room of 200, a label 260 wide becomes 200 wide and taller.
        if (m_build.n == 1 && room > 0 && current->width() > room) {
            current->setWordWrap(true);
            current->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            current->setFixedSize(room, current->heightForWidth(room));
        }
        return CloudSize{current->width(), current->height()};
    };
    const CloudPlacement p = PlaceCloudLabel(m_build, text, weight, measure);
    if (p.outcome == CloudPlacement::Placed) {
        current->move(p.bounds.left, p.bounds.top);
        // Showing a child makes the panel's layout (its header) lay the whole window out again
        // at once; the labels stand outside that layout, so it waits for the next event pass.
        QLayout *l = m_panel->layout();
        // A layout that was already disabled is left so, since only one switched off here is
        // switched on again.
        const bool enabled = l && l->isEnabled();
        if (enabled)
            l->setEnabled(false);
        current->show();
        if (enabled)
            l->setEnabled(true);
        ++m_made;
    } else {
        delete current;
    }
    return p;
}

int layOutCloud(CloudPanel *panel, CloudKind kind, const QList<CloudItem> &items, const QFont &cloudFont, int limit)
{
    ClearCloudPanel(panel);
    CloudLayout layout(panel, kind, cloudFont, limit);
    for (const CloudItem &item : items) {
        if (layout.finished())
            break;
        layout.place(item.text, item.weight);
    }
    ShadeCloudLabels(panel);
    return layout.made();
}

} // namespace kv::ui
