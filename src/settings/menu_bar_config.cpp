#include "settings/menu_bar_config.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

void postChanged() { platform::NotificationCenter::shared().post(kMenuBarModeChanged); }

// Room for every slot once: a longer stored list only repeats, and one of
// thousands would push the status strip off the screen.
constexpr qsizetype kMaxSlots = static_cast<qsizetype>(MenuBarSlot::weather) + 1;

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
    const QString mode = defaults().stringValue(SettingsKeys::menuBarMode).value_or(QString());
    if (mode == QLatin1String("full")) return {S::btc, S::cpu, S::temp};
    if (mode == QLatin1String("cpuTemp")) return {S::cpu, S::temp};
    if (mode == QLatin1String("cpuOnly") || mode == QLatin1String("minimal")) return {S::cpu};
    if (mode == QLatin1String("cpuPower")) return {S::cpu, S::power};
    if (mode == QLatin1String("battery")) return {S::battery};
    return MenuBarConfig::defaultSlots();
}

void saveCurrentAsPrevious() {
    defaults().setStringList(SettingsKeys::menuBarPreviousSlots, rawValues(MenuBarConfig::slots()));
    defaults().setString(SettingsKeys::menuBarPreviousLayout, rawValue(MenuBarConfig::layout()));
}

}  // namespace

QList<MenuBarSlot> MenuBarConfig::slots() {
    if (const auto stored = defaults().stringListValue(SettingsKeys::menuBarSlots)) {
        const QList<MenuBarSlot> parsed = parseSlots(*stored);
        if (!parsed.isEmpty()) return parsed;
    }
    return legacySlots();
}

bool MenuBarConfig::isEnabled(MenuBarSlot slot) { return slots().contains(slot); }

MenuBarLayout MenuBarConfig::layout() {
    const QString raw = defaults().stringValue(SettingsKeys::menuBarLayout).value_or(QString());
    return menuBarLayoutFromRawValue(raw).value_or(SettingsKeys::menuBarLayoutDefault);
}

std::optional<MenuBarPreset> MenuBarConfig::lastPreset() {
    const auto raw = defaults().stringValue(SettingsKeys::menuBarLastPreset);
    return raw ? menuBarPresetFromRawValue(*raw) : std::nullopt;
}

bool MenuBarConfig::hasPreviousSlots() {
    const auto previous = defaults().stringListValue(SettingsKeys::menuBarPreviousSlots);
    return previous && !previous->isEmpty();
}

QList<MenuBarSlot> MenuBarConfig::defaultSlots() {
    return {MenuBarSlot::cpu, MenuBarSlot::temp, MenuBarSlot::battery};
}

void MenuBarConfig::setSlots(const QList<MenuBarSlot>& slots) {
    // The menu bar never goes blank: an empty list stands for cpu alone.
    defaults().setStringList(SettingsKeys::menuBarSlots,
                             slots.isEmpty() ? QStringList{rawValue(MenuBarSlot::cpu)} : rawValues(slots));
    postChanged();
}

void MenuBarConfig::setSlot(MenuBarSlot slot, bool enabled) {
    QList<MenuBarSlot> list = slots();
    if (enabled) {
        if (!list.contains(slot)) list.append(slot);
    } else {
        list.removeAll(slot);
    }
    setSlots(list);
}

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
    defaults().setString(SettingsKeys::menuBarLayout, rawValue(layout));
    postChanged();
}

void MenuBarConfig::apply(MenuBarPreset preset) {
    saveCurrentAsPrevious();
    setSlots(presetSlots(preset));
    setLayout(presetLayout(preset));
    defaults().setString(SettingsKeys::menuBarLastPreset, rawValue(preset));
}

void MenuBarConfig::restorePrevious() {
    const auto previous = defaults().stringListValue(SettingsKeys::menuBarPreviousSlots);
    if (!previous || previous->isEmpty()) return;
    const QList<MenuBarSlot> previousSlots = parseSlots(*previous);
    const QString previousLayout = defaults().stringValue(SettingsKeys::menuBarPreviousLayout).value_or(QString());

    saveCurrentAsPrevious();
    setSlots(previousSlots);
    setLayout(menuBarLayoutFromRawValue(previousLayout).value_or(SettingsKeys::menuBarLayoutDefault));
    defaults().remove(SettingsKeys::menuBarLastPreset);
}

void MenuBarConfig::resetToDefaults() {
    defaults().setStringList(SettingsKeys::menuBarSlots, rawValues(defaultSlots()));
    defaults().setString(SettingsKeys::menuBarLayout, rawValue(SettingsKeys::menuBarLayoutDefault));
    postChanged();
    // Observers of the first post see the defaults without the preset name.
    defaults().setString(SettingsKeys::menuBarLastPreset, rawValue(MenuBarPreset::laptop));
    postChanged();
}

}  // namespace vantle
