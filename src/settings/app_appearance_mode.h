#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// The user's appearance choice. The four panel types are dark appearances
// with panel colours of their own.
enum class AppAppearanceMode { system, light, dark, oled, ips, lcd, miniLED };

QString rawValue(AppAppearanceMode mode);
std::optional<AppAppearanceMode> appAppearanceModeFromRawValue(const QString& raw);
QList<AppAppearanceMode> allAppAppearanceModes();

// Sets the application-wide appearance: system follows the desktop, light is
// light, every other mode is dark. Main thread, once the application exists.
// The widgets follow it through `ApplicationStyle` (ui_kit).
void apply(AppAppearanceMode mode);

}  // namespace vantle
