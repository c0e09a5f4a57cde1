/*
 * Describes the menu-bar presets: a table holds their stored names and title keys, and two
 * functions give the slots and layout that MenuBarConfig::apply() writes.
 */
#include "settings/menu_bar_preset.h"

namespace vantle {
namespace {

struct PresetInfo {
    MenuBarPreset preset;
    const char* raw;
    const char* titleKey;
};

// Row order must match the enum, because info() indexes by the enum value; a row out of place
// would give a preset another one's name.
constexpr PresetInfo kPresetInfos[] = {
    {MenuBarPreset::laptop, "laptop", "menubar.preset.laptop"},
    {MenuBarPreset::desktop, "desktop", "menubar.preset.desktop"},
    {MenuBarPreset::minimal, "minimal", "menubar.preset.minimal"},
};

const PresetInfo& info(MenuBarPreset preset) { return kPresetInfos[static_cast<int>(preset)]; }

}  // namespace

QString rawValue(MenuBarPreset preset) { return QString::fromLatin1(info(preset).raw); }

// Compares exactly and returns nullopt for an unknown name.
std::optional<MenuBarPreset> menuBarPresetFromRawValue(const QString& raw) {
    for (const PresetInfo& entry : kPresetInfos) {
        if (raw == QLatin1String(entry.raw)) return entry.preset;
    }
    return std::nullopt;
}

QString titleKey(MenuBarPreset preset) { return QString::fromLatin1(info(preset).titleKey); }

// The laptop list equals MenuBarConfig::defaultSlots(), though each is written out separately.
// resetToDefaults() stores those defaults under the laptop name, so a change to one list needs the
// same change in the other.
QList<MenuBarSlot> presetSlots(MenuBarPreset preset) {
    switch (preset) {
    case MenuBarPreset::laptop: return {MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::battery};
    case MenuBarPreset::desktop: return {MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::ram, MenuBarSlot::network};
    case MenuBarPreset::minimal: return {MenuBarSlot::cpu};
    }
    return {MenuBarSlot::cpu};
}

// Laptop and desktop both use the inline layout, as would a new preset without a case of its own.
MenuBarLayout presetLayout(MenuBarPreset preset) {
    return preset == MenuBarPreset::minimal ? MenuBarLayout::minimal : MenuBarLayout::inline_;
}

}  // namespace vantle
