/*
 * Reads and changes the menu-bar slots and layout directly in the settings keys, with no copy in
 * memory. Single edits read the effective list through slots(), change it and hand it to
 * setSlots(), which writes and posts the change. Presets first save the current slots and layout
 * as the previous pair, which restorePrevious() later exchanges with the current one. Observers
 * are told after the write, so they can read the new state back at once.
 */
#include "settings/menu_bar_config.h"

#include "platform/notification_center.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

void postChanged() { platform::NotificationCenter::shared().post(kMenuBarModeChanged); }

// Room for every slot once: a longer stored list only repeats, and one of
// thousands would push the status strip off the screen.
constexpr qsizetype kMaxSlots = static_cast<qsizetype>(MenuBarSlot::weather) + 1;

// Unknown names are skipped and repeats are kept: "cpu", "foo", "cpu" gives cpu twice. The limit
// of eight counts accepted slots, so unknown names take up no room.
QList<MenuBarSlot> parseSlots(const QStringList& names) {
    QList<MenuBarSlot> result;
    for (const QString& name : names) {
        if (result.size() == kMaxSlots) break;
        if (const auto slot = menuBarSlotFromRawValue(name)) result.append(*slot);
    }
    return result;
}

QStringList rawValues(const QList<MenuBarSlot>& slots) {
    QStringList names;
    for (MenuBarSlot slot : slots) names.append(rawValue(slot));
    return names;
}

// The single-mode setting of older versions, read only when no slot list is stored.
QList<MenuBarSlot> legacySlots() {
    using S = MenuBarSlot;
    // The result is only returned, not stored under the slot list key, so the old mode keeps
    // deciding until a setter writes a list.
    const QString mode = SettingsKeys::menuBarMode.value();
    if (mode == QLatin1String("full")) return {S::btc, S::cpu, S::temp};
    if (mode == QLatin1String("cpuTemp")) return {S::cpu, S::temp};
    if (mode == QLatin1String("cpuOnly") || mode == QLatin1String("minimal")) return {S::cpu};
    if (mode == QLatin1String("cpuPower")) return {S::cpu, S::power};
    if (mode == QLatin1String("battery")) return {S::battery};
    return MenuBarConfig::defaultSlots();
}

// Saves the effective list from slots(), which is never empty, so a previous configuration exists
// after the first save even if the user had never stored a list.
void saveCurrentAsPrevious() {
    SettingsKeys::menuBarPreviousSlots.set(rawValues(MenuBarConfig::slots()));
    SettingsKeys::menuBarPreviousLayout.set(MenuBarConfig::layout());
}

}  // namespace

// A stored list counts only if at least one name is known. An empty list, or one such as "foo"
// alone, falls through to the old single mode and from there to the defaults.
QList<MenuBarSlot> MenuBarConfig::slots() {
    if (const auto stored = SettingsKeys::menuBarSlots.stored()) {
        const QList<MenuBarSlot> parsed = parseSlots(*stored);
        if (!parsed.isEmpty()) return parsed;
    }
    return legacySlots();
}

bool MenuBarConfig::isEnabled(MenuBarSlot slot) { return slots().contains(slot); }

MenuBarLayout MenuBarConfig::layout() { return SettingsKeys::menuBarLayout.value(); }

std::optional<MenuBarPreset> MenuBarConfig::lastPreset() { return SettingsKeys::menuBarLastPreset.stored(); }

bool MenuBarConfig::hasPreviousSlots() { return !SettingsKeys::menuBarPreviousSlots.value().isEmpty(); }

QList<MenuBarSlot> MenuBarConfig::defaultSlots() { return {MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::battery}; }

void MenuBarConfig::setSlots(const QList<MenuBarSlot>& slots) {
    // The menu bar never goes blank: an empty list stands for cpu alone.
    SettingsKeys::menuBarSlots.set(slots.isEmpty() ? QStringList{rawValue(MenuBarSlot::cpu)} : rawValues(slots));
    postChanged();
}

// Disabling removes every copy of the slot. Disabling the last one leaves an empty list, which
// setSlots() turns into cpu, so cpu on its own cannot be switched off. Enabling a slot already
// present still writes and posts.
void MenuBarConfig::setSlot(MenuBarSlot slot, bool enabled) {
    QList<MenuBarSlot> list = slots();
    if (enabled) {
        if (!list.contains(slot)) list.append(slot);
    } else {
        list.removeAll(slot);
    }
    setSlots(list);
}

// This is a swap, not a shift: moving battery by -2 in cpu, temp, battery gives battery, temp,
// cpu. An absent slot or a target outside the list returns without a write or a post.
void MenuBarConfig::move(MenuBarSlot slot, int offset) {
    QList<MenuBarSlot> list = slots();
    const qsizetype from = list.indexOf(slot);
    if (from < 0) return;
    const qsizetype to = from + offset;
    if (to < 0 || to >= list.size()) return;
    list.swapItemsAt(from, to);
    setSlots(list);
}

void MenuBarConfig::setLayout(MenuBarLayout layout) {
    SettingsKeys::menuBarLayout.set(layout);
    postChanged();
}

// The save has to come first, because the next two calls overwrite the configuration it keeps.
void MenuBarConfig::apply(MenuBarPreset preset) {
    saveCurrentAsPrevious();
    setSlots(presetSlots(preset));
    setLayout(presetLayout(preset));
    SettingsKeys::menuBarLastPreset.set(preset);
}

void MenuBarConfig::restorePrevious() {
    // Both previous values must be read before saveCurrentAsPrevious() overwrites their keys;
    // otherwise the current configuration would be restored onto itself. Because the two trade
    // places, a second restore undoes the first.
    const QStringList previous = SettingsKeys::menuBarPreviousSlots.value();
    if (previous.isEmpty()) return;
    const QList<MenuBarSlot> previousSlots = parseSlots(previous);
    const MenuBarLayout previousLayout = SettingsKeys::menuBarPreviousLayout.value();

    saveCurrentAsPrevious();
    setSlots(previousSlots);
    setLayout(previousLayout);
    // The restored slots need not belong to a preset, so no preset name is kept.
    SettingsKeys::menuBarLastPreset.remove();
}

void MenuBarConfig::resetToDefaults() {
    // Writes the keys directly instead of calling setSlots() and setLayout(), so observers see
    // both defaults together at the first post. The previous pair is left as it was.
    SettingsKeys::menuBarSlots.set(rawValues(defaultSlots()));
    SettingsKeys::menuBarLayout.set(SettingsKeys::menuBarLayout.defaultValue());
    postChanged();
    // Observers of the first post see the defaults without the preset name.
    SettingsKeys::menuBarLastPreset.set(MenuBarPreset::laptop);
    postChanged();
}

}  // namespace vantle
