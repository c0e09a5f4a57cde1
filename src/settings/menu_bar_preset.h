#pragma once

#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_slot.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// A named slot list with its layout.
enum class MenuBarPreset { laptop, desktop, minimal };
// Every preset, in the order the pickers show them.
inline const QList<MenuBarPreset> kMenuBarPresets{MenuBarPreset::laptop, MenuBarPreset::desktop,
                                                  MenuBarPreset::minimal};

QString rawValue(MenuBarPreset preset);
std::optional<MenuBarPreset> menuBarPresetFromRawValue(const QString& raw);
QString titleKey(MenuBarPreset preset);
QList<MenuBarSlot> presetSlots(MenuBarPreset preset);
MenuBarLayout presetLayout(MenuBarPreset preset);

}  // namespace vantle
