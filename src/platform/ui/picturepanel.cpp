/*
 * Keeps a list of pictures and paints them in list order, so a later one covers an earlier one
 * where they overlap, and signals each resize to its owner.
 */
#include "picturepanel.h"

#include <QPainter>

namespace kv::ui {

PicturePanel::PicturePanel(QWidget *parent) : QWidget(parent) {}

void PicturePanel::setPictures(const QList<Picture> &pictures)
{
    m_pictures = pictures;
    update();
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Picture &picture : m_pictures)
        p.drawImage(picture.place, picture.image);
}

void PicturePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

} // namespace kv::ui
