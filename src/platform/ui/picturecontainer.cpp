/*
 * Looks up pictures by name or by index, turning an unknown name or an index out of range into a
 * null pixmap or an empty icon.
 */
#include "picturecontainer.h"

namespace kv::ui {

void PictureContainer::add(const QString &name, const QPixmap &picture)
{
    // Adding a name again replaces its picture but keeps its place in the order.
    if (!m_pictures.contains(name))
        m_order << name;
    m_pictures.insert(name, picture);
}

QIcon PictureContainer::icon(const QString &name) const
{
    const QPixmap p = picture(name);
    return p.isNull() ? QIcon() : QIcon(p);
}

QPixmap ImageList::image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return m_images[index];
}

QIcon ImageList::icon(int index) const
{
    const QPixmap p = image(index);
    return p.isNull() ? QIcon() : QIcon(p);
}

} // namespace kv::ui
