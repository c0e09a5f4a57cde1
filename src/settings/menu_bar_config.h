#pragma once

#include "settings/menu_bar_layout.h"
#include "settings/menu_bar_preset.h"
#include "settings/menu_bar_slot.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantle {

// Posted after every write of the slot list or the layout; the shell rebuilds
// its refresh pipeline on it.
inline const QString kMenuBarModeChanged = QStringLiteral("kelvas.menuBarModeChanged");

// The menu-bar configuration lives only in the user defaults and is read
// afresh on every call, so every reader sees the same settings.
class MenuBarConfig {
public:
    MenuBarConfig() = delete;

    // Never empty. Safe from any thread (the CPU monitor reads it on its queue).
    static QList<MenuBarSlot> slots();
    static bool isEnabled(MenuBarSlot slot);
    static MenuBarLayout layout();
    static std::optional<MenuBarPreset> lastPreset();
    static bool hasPreviousSlots();
    static QList<MenuBarSlot> defaultSlots();

    static void setSlots(const QList<MenuBarSlot>& slots);
    static void setSlot(MenuBarSlot slot, bool enabled);
    // Swaps the slot's first occurrence with the one `offset` places away.
    static void move(MenuBarSlot slot, int offset);
    static void setLayout(MenuBarLayout layout);
    static void apply(MenuBarPreset preset);
    // Swaps the configuration saved by the last apply or restore with the current one.
    static void restorePrevious();
    static void resetToDefaults();
};

}  // namespace vantle
