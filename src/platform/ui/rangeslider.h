#pragma once

// A display-only slider over a range: a track from minimum to maximum with the span between
// two positions filled, and a track label made from a format with "%d" for each position.

#include <QWidget>

namespace kv::ui {

class RangeSlider : public QWidget {
    Q_OBJECT

public:
    explicit RangeSlider(QWidget *parent = nullptr);

    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    int leftPosition() const { return m_left; }
    int rightPosition() const { return m_right; }
    void setPositions(int left, int right); // each kept within 0 to the maximum

    // "%d" takes the left position, a second "%d" the right one; "%%" is a per cent sign.
    QString trackLabelFormat() const { return m_format; }
    void setTrackLabelFormat(const QString &format);
    QString trackLabel() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximum = 100;
    int m_left = 0, m_right = 0;
    QString m_format;
};

} // namespace kv::ui
