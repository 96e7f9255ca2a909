#pragma once

// Finds a descendant by name as QObject::findChild does, and remembers it for the next call.
// A name search walks every object under the root, which in the main window is thousands of
// widgets; the redraw of a result page looks up dozens of its panels by name each time.
// A remembered object is used while it lives and keeps its name; the cache of a root goes
// with the root.

#include <QObject>
#include <QString>

namespace kv::ui {

namespace detail {
QObject *rememberedChild(const QObject *root, const QString &name);
void rememberChild(const QObject *root, const QString &name, QObject *child);
} // namespace detail

template <typename T> T findNamedChild(const QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (T hit = qobject_cast<T>(detail::rememberedChild(root, name)))
        return hit;
    T found = root->findChild<T>(name);
    if (found)
        detail::rememberChild(root, name, found);
    return found;
}

} // namespace kv::ui
