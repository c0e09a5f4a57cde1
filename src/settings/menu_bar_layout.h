#pragma once

#include <QString>

#include <optional>

namespace vantle {

// How the status text is composed. `inline` is a keyword here, hence `inline_`.
enum class MenuBarLayout { combined, inline_, minimal };

QString rawValue(MenuBarLayout layout);
std::optional<MenuBarLayout> menuBarLayoutFromRawValue(const QString& raw);
QString titleKey(MenuBarLayout layout);

}  // namespace vantle
