#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The accent colour of the views.
enum class AccentPreset { cyan, green, orange, purple, pink, blue };

QString rawValue(AccentPreset preset);
std::optional<AccentPreset> accentPresetFromRawValue(const QString& raw);
QList<AccentPreset> allAccentPresets();
// The key of its title in the localisation tables: "accent.<raw value>".
QString titleKey(AccentPreset preset);
// sRGB; every preset but cyan is the theme's signal colour of that name.
QColor color(AccentPreset preset);

}  // namespace vantle
