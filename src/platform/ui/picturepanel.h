#pragma once

// A panel that paints a few pictures at given places over its background, as a canvas that
// its owner draws onto; the pictures stay until they are replaced.

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

namespace kv::ui {

class PicturePanel : public QWidget {
    Q_OBJECT
public:
    struct Picture {
        QRect place; // the picture is scaled to it
        QImage image;
    };

    explicit PicturePanel(QWidget *parent = nullptr);

    void setPictures(const QList<Picture> &pictures);
    const QList<Picture> &pictures() const { return m_pictures; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<Picture> m_pictures;
};

} // namespace kv::ui
