/*
 * Wraps a mini-HTML label in a scroll area inside a pop-up frame and sizes the frame to the text
 * when it is shown. The width is taken as it stands, so it has to be set before showAt.
 */
#include "htmlpopup.h"

#include "minihtml.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kv::ui {

namespace {
constexpr int kMargin = 10;
}

HtmlPopup::HtmlPopup(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("kv--ui--HtmlPopup { background: #FFFFF0; border: 1px solid #8A96A3; }"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_label = new MiniHtmlLabel;
    m_label->setObjectName(QStringLiteral("HTMLPopupLabel"));
    m_label->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_label->setStyleSheet(QStringLiteral("background: #FFFFF0;"));
    m_scroll->setWidget(m_label);
    l->addWidget(m_scroll);
    connect(m_label, &MiniHtmlLabel::anchorClicked, this, &HtmlPopup::anchorClicked);
}

void HtmlPopup::setHtml(const QString &miniHtml)
{
    m_label->setHtml(miniHtml);
}

QString HtmlPopup::html() const
{
    return m_label->html();
}

void HtmlPopup::showAt(const QPoint &topRight, int maxHeight)
{
    // Leaves out the layout's one-pixel margins and always the scroll bar, so the text is measured
    // at its narrowest.
    const int inner = width() - 2 - m_scroll->verticalScrollBar()->sizeHint().width();
    const int textHeight = m_label->heightForWidth(inner);
    // The upper bound is raised to at least 60 because std::clamp needs its bounds in order. With
    // maxHeight 400, a text of 30 gives 60, one of 100 gives 104 and one of 500 gives 400.
    resize(width(), std::clamp(textHeight + 4, 60, std::max(60, maxHeight)));
    move(topRight.x() - width() + 1, topRight.y());
    show();
    raise();
}

} // namespace kv::ui
