/*
 * Keeps, for each root, a table of the descendants already found by name. A lookup never searches:
 * it returns null on a miss, and the caller then searches and stores the result.
 */
#include "namedchild.h"

#include <QHash>
#include <QPointer>

namespace kv::ui::detail {

namespace {

using Remembered = QHash<QString, QPointer<QObject>>;

QHash<const QObject *, Remembered> &caches()
{
    static QHash<const QObject *, Remembered> all;
    return all;
}

} // namespace

QObject *rememberedChild(const QObject *root, const QString &name)
{
    const auto cache = caches().constFind(root);
    if (cache == caches().cend())
        return nullptr;
    const auto hit = cache->constFind(name);
    if (hit == cache->cend())
        return nullptr;
    QObject *child = hit->data();
    // Renamed since: a fresh search decides.
    return child && child->objectName() == name ? child : nullptr;
}

void rememberChild(const QObject *root, const QString &name, QObject *child)
{
    auto cache = caches().find(root);
    if (cache == caches().end()) {
        cache = caches().insert(root, {});
        // Connected once per root, when its entry is created. Without it, a later object at the
        // same address could be answered from the old root's entries.
        QObject::connect(root, &QObject::destroyed, [root] { caches().remove(root); });
    }
    cache->insert(name, child);
}

} // namespace kv::ui::detail
