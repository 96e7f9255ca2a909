#pragma once

// A one-line edit with an error marker: at most one range of characters drawn as wrong
// (the search boxes mark an unknown word with it), plus the events the window's handlers use.

#include <QLineEdit>

namespace kv::ui {

class AdvEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit AdvEdit(QWidget *parent = nullptr);

    // Position is a zero-based character index; a length of 0 means no marker. Characters are
    // Unicode code points, so a character outside the Basic Multilingual Plane counts once.
    // The part of a marker that lies past the end of the text is not drawn.
    int errorMarkerPosition() const { return m_markerPosition; }
    int errorMarkerLength() const { return m_markerLength; }
    void setErrorMarker(int position, int length);
    void clearErrorMarker() { setErrorMarker(0, 0); }

    // The strings used in the box before (its auto-complete list), for stepping back through them.
    QStringList lookup;

signals:
    void keyDown(int key); // before the edit handles the key; Return and Enter arrive as 13
    void entered();        // the edit received the focus
    void mouseDown(Qt::MouseButton button);
    void clicked(); // the left button went down and up inside the edit
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_markerPosition = 0;
    int m_markerLength = 0;
    bool m_leftPressed = false;
};

} // namespace kv::ui
