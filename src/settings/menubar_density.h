#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// How tightly the menu-bar texts of the enabled slots sit together.
enum class MenubarDensity { compact, comfortable, spacious };

QString rawValue(MenubarDensity density);
std::optional<MenubarDensity> menubarDensityFromRawValue(const QString& raw);
QList<MenubarDensity> allMenubarDensities();
// The key of its title in the localisation tables: "density.<raw value>".
QString titleKey(MenubarDensity density);
// What the status text puts between two slots: " ", " · " or "  ·  ".
QString separator(MenubarDensity density);

}  // namespace vantle
