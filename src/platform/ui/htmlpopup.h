#pragma once

// A pop-up that shows a mini-HTML text beside the control that opened it; a click elsewhere
// closes it, a link in it is handed on.

#include <QFrame>

class QScrollArea;

namespace kv::ui {

class MiniHtmlLabel;

class HtmlPopup : public QFrame {
    Q_OBJECT
public:
    explicit HtmlPopup(QWidget *parent = nullptr);

    void setHtml(const QString &miniHtml);
    QString html() const;
    MiniHtmlLabel *label() const { return m_label; }

    // Shows it with its top-right corner at topRight (screen coordinates), as high as its text
    // needs and at most maxHeight.
    void showAt(const QPoint &topRight, int maxHeight);

signals:
    void anchorClicked(const QString &href);

private:
    MiniHtmlLabel *m_label = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace kv::ui
