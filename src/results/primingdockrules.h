#pragma once

// Which picture a priming-dock icon shows for the search word's evidence on its feature page.
// Widget-free: the window looks the name up in its picture container.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace kv::results {

inline constexpr int kPrimingDockIcons = 17;

// `evidence` holds the level per feature code (1..51); any non-zero level counts. An empty name
// means the icon is hidden: no evidence on the page, or a combination that has no picture.
QString primingdockpicture(int icon, const std::array<std::int32_t, 52> &evidence);

// Every name primingdockpicture can give, each once.
QStringList primingdockpicturenames();

} // namespace kv::results
