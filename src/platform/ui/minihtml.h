#pragma once

// The mini-HTML dialect of captions, cards, tips and help texts, and a label that shows it.
// Tags: B, I, U, FONT (face, size in points, color, bgcolor), BR, HR, P align, UL/LI,
// IND x (a gap of x pixels), A href, and <#field> data tags in templates.

#include "minihtmltext.h"

#include <QLabel>
#include <QString>

#include <functional>

namespace kv::ui {

// Replaces every <#name> tag by fieldValue(name), in one pass (a value that holds a tag is
// not expanded again) and raw (values may carry mini-HTML of their own). The callback gets
// the name as written in the template; field names are compared without regard to case, so
// the callback must look them up case-insensitively. Other tags are left as they are.
QString expandTemplate(const QString &html, const std::function<QString(const QString &fieldName)> &fieldValue);

// Converts mini-HTML into the HTML subset that QTextDocument renders. Blanks are kept as
// written (thin and hair spaces included) and CR, LF or a CR LF pair read as one blank: the
// dialect breaks lines only with <BR>. Unknown tags and unexpanded data tags are dropped with
// their text kept; a '<' that opens no complete tag is text; unclosed tags end with the text.
QString miniHtmlToQtHtml(const QString &miniHtml);

// A word-wrapping label showing mini-HTML, either fixed text (setHtml) or a template whose
// data tags are filled from a field source (setTemplate, setFieldSource, refresh).
class MiniHtmlLabel : public QLabel {
    Q_OBJECT
public:
    using FieldSource = std::function<QString(const QString &fieldName)>;

    explicit MiniHtmlLabel(QWidget *parent = nullptr);

    void setHtml(const QString &miniHtml);
    void setTemplate(const QString &miniHtmlTemplate);
    // The mini-HTML as set, template tags unexpanded.
    QString html() const { return m_html; }
    bool isTemplate() const { return m_isTemplate; }
    // The mini-HTML as shown: a template with its data tags filled from the field source now.
    QString shownHtml() const;

    // Without a source the data tags of a template show nothing.
    void setFieldSource(FieldSource source);
    // Expands the template again, e.g. after the record changed.
    void refresh();

    // Keeps the label's height fitted to its text at the current width.
    void setAutoSizeHeight(bool on);
    bool autoSizeHeight() const { return m_autoSizeHeight; }

signals:
    void anchorClicked(const QString &href);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    QString m_html;
    bool m_isTemplate = false;
    FieldSource m_source;
    bool m_autoSizeHeight = false;
};

} // namespace kv::ui
