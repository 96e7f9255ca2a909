/*
 * Builds a row of text buttons and reports a click by the button's index, which is its position
 * both in m_elements and in the layout.
 */
#include "buttonbar.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kv::ui {

ButtonBar::ButtonBar(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false); // the parent panel shows through
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

int ButtonBar::addElement(const QString &text)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A '&' in an element's text is shown, never taken as a mnemonic.
    button->setText(QString(text).replace(u'&', QLatin1String("&&")));
    const int index = int(m_elements.size());
    // The index equals the number of earlier buttons, so the new one lands after them and before
    // the stretch.
    m_layout->insertWidget(index, button);
    m_elements << button;
    connect(button, &QToolButton::clicked, this, [this, index] { emit elementClicked(index); });
    return index;
}

QString ButtonBar::elementText(int index) const
{
    // value() gives null for an index out of range, which becomes an empty string.
    const QToolButton *button = m_elements.value(index);
    return button ? button->text().replace(QLatin1String("&&"), QLatin1String("&")) : QString();
}

} // namespace kv::ui
