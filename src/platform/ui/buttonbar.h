#pragma once

// A row of flat text buttons ("elements") on a transparent background.

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace kv::ui {

class ButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit ButtonBar(QWidget *parent = nullptr);

    // Returns the element's index.
    int addElement(const QString &text);
    int elementCount() const { return int(m_elements.size()); }
    QString elementText(int index) const;
    QToolButton *element(int index) const { return m_elements.value(index); }

signals:
    void elementClicked(int index);

private:
    QHBoxLayout *m_layout = nullptr;
    QList<QToolButton *> m_elements;
};

} // namespace kv::ui
