#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStringList>

namespace kv::ui {

// Named pictures shared by the views; a name it does not hold gives a null pixmap.
class PictureContainer {
public:
    void add(const QString &name, const QPixmap &picture);
    bool contains(const QString &name) const { return m_pictures.contains(name); }
    QPixmap picture(const QString &name) const { return m_pictures.value(name); }
    QIcon icon(const QString &name) const;
    QStringList names() const { return m_order; }
    int count() const { return int(m_order.size()); }

private:
    QHash<QString, QPixmap> m_pictures;
    QStringList m_order;
};

// Pictures addressed by index, as the tab images and menu images are.
class ImageList {
public:
    explicit ImageList(int size = 16) : m_size(size) {}
    int size() const { return m_size; }
    void add(const QPixmap &image) { m_images << image; }
    int count() const { return int(m_images.size()); }
    QPixmap image(int index) const;
    QIcon icon(int index) const;

private:
    int m_size;
    QList<QPixmap> m_images;
};

} // namespace kv::ui
