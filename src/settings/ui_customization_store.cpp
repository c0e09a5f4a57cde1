/*
 * Holds the interface's look choices in memory, seeded from SettingsKeys when the single instance
 * is built. Assignments to the stored choices share one path: the member changes, the choice's own
 * signal and then changed() fire, and the setting is written last. The resets run through the same
 * setters, so listeners hear of them and the defaults are written too. The two static colour
 * functions turn a reading into a colour with the limits of the shared instance. Menu-bar layout
 * and slots are not kept here; those calls go straight to MenuBarConfig.
 */
#include "settings/ui_customization_store.h"

#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"

namespace vantle {
// Built on the first call and never deleted, so references to it stay valid even while other
// static objects are destroyed at exit.
UICustomizationStore& UICustomizationStore::shared() {
    static UICustomizationStore* instance = new UICustomizationStore;
    return *instance;
}

// Anything unreadable (missing, another type, an unknown text) is the default.
UICustomizationStore::UICustomizationStore()
    : m_density(SettingsKeys::uiDensity.value()),
      m_accentPreset(SettingsKeys::uiAccent.value()),
      m_menubarClick(SettingsKeys::uiMenubarClick.value()),
      m_showPerCore(SettingsKeys::uiShowPerCore.value()),
      m_showFans(SettingsKeys::uiShowFans.value()),
      m_showProcesses(SettingsKeys::uiShowProcesses.value()),
      m_cpuGreenMax(SettingsKeys::uiCpuGreenMax.value()),
      m_cpuOrangeMax(SettingsKeys::uiCpuOrangeMax.value()),
      m_cpuRedMin(SettingsKeys::uiCpuRedMin.value()),
      m_tempGreenMax(SettingsKeys::uiTempGreenMax.value()),
      m_tempOrangeMax(SettingsKeys::uiTempOrangeMax.value()) {}

void UICustomizationStore::setDensity(MenubarDensity value) {
    // The member goes first so that a slot run directly by the signals reads the new density; the
    // setting still holds the old one at that moment.
    m_density = value;
    Q_EMIT densityChanged();
    Q_EMIT changed();
    SettingsKeys::uiDensity.set(value);
    // Posted last, when both the member and the setting already carry the new density.
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

void UICustomizationStore::setAccentPreset(AccentPreset value) {
    m_accentPreset = value;
    // Cleared before the signals, so shownAccentPreset() already returns the new choice inside a
    // slot. Clearing it through setAccentOverride() would announce the change a second time.
    m_accentOverride.reset();
    Q_EMIT accentPresetChanged();
    Q_EMIT changed();
    SettingsKeys::uiAccent.set(value);
}

void UICustomizationStore::setAccentOverride(std::optional<AccentPreset> value) {
    // Unlike the other setters, an unchanged value is silent here, so ending an override that is
    // not there notifies nobody.
    if (value == m_accentOverride) return;
    m_accentOverride = value;
    Q_EMIT accentPresetChanged();
    Q_EMIT changed();
}

void UICustomizationStore::setMenubarClick(MenubarClickBehavior value) {
    m_menubarClick = value;
    Q_EMIT menubarClickChanged();
    Q_EMIT changed();
    SettingsKeys::uiMenubarClick.set(value);
}

// The field must be a member of this store and notify the signal that belongs to it; the caller
// pairs them with the matching setting.
void UICustomizationStore::assignSwitch(bool& field, bool value, void (UICustomizationStore::*notify)(),
                                        const Setting<bool>& setting) {
    field = value;
    // Q_EMIT expands to nothing, so this is an ordinary call of the signal through its member
    // pointer.
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
    setting.set(value);
}

void UICustomizationStore::assignLimit(double& field, double value, void (UICustomizationStore::*notify)(),
                                       const Setting<double>& setting) {
    field = value;
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
    setting.set(value);
}

void UICustomizationStore::setShowPerCore(bool value) {
    assignSwitch(m_showPerCore, value, &UICustomizationStore::showPerCoreChanged, SettingsKeys::uiShowPerCore);
}
void UICustomizationStore::setShowFans(bool value) {
    assignSwitch(m_showFans, value, &UICustomizationStore::showFansChanged, SettingsKeys::uiShowFans);
}
void UICustomizationStore::setShowProcesses(bool value) {
    assignSwitch(m_showProcesses, value, &UICustomizationStore::showProcessesChanged, SettingsKeys::uiShowProcesses);
}
void UICustomizationStore::setCpuGreenMax(double value) {
    assignLimit(m_cpuGreenMax, value, &UICustomizationStore::cpuGreenMaxChanged, SettingsKeys::uiCpuGreenMax);
}
void UICustomizationStore::setCpuOrangeMax(double value) {
    assignLimit(m_cpuOrangeMax, value, &UICustomizationStore::cpuOrangeMaxChanged, SettingsKeys::uiCpuOrangeMax);
}
void UICustomizationStore::setCpuRedMin(double value) {
    assignLimit(m_cpuRedMin, value, &UICustomizationStore::cpuRedMinChanged, SettingsKeys::uiCpuRedMin);
}
void UICustomizationStore::setTempGreenMax(double value) {
    assignLimit(m_tempGreenMax, value, &UICustomizationStore::tempGreenMaxChanged, SettingsKeys::uiTempGreenMax);
}
void UICustomizationStore::setTempOrangeMax(double value) {
    assignLimit(m_tempOrangeMax, value, &UICustomizationStore::tempOrangeMaxChanged, SettingsKeys::uiTempOrangeMax);
}

// The tests run in order and the first match wins. With limits 50, 70 and 90, a load of 49.9 is
// green, 50 the accent, 70 orange and 90 red. If the green limit were 80 and the next 70, the
// accent band would be empty. NaN fails each comparison and so reaches the last return.
QColor UICustomizationStore::cpuColor(double percent) {
    const UICustomizationStore& store = shared();
    if (percent < store.m_cpuGreenMax) return ThemePalette::green();
    // This is the shown accent, so a passing override recolours this band as well.
    if (percent < store.m_cpuOrangeMax) return store.accentColor();
    if (percent < store.m_cpuRedMin) return ThemePalette::orange();
    return ThemePalette::red();
}

QColor UICustomizationStore::temperatureColor(double celsius) {
    const UICustomizationStore& store = shared();
    if (celsius < store.m_tempGreenMax) return ThemePalette::green();
    if (celsius < store.m_tempOrangeMax) return ThemePalette::orange();
    return ThemePalette::red();
}

void UICustomizationStore::resetMenubarSettings() {
    setDensity(SettingsKeys::uiDensity.defaultValue());
    MenuBarConfig::resetToDefaults();
}

void UICustomizationStore::resetMenuBarConfiguration() { MenuBarConfig::resetToDefaults(); }

void UICustomizationStore::resetAppearanceSettings() {
    setAccentPreset(SettingsKeys::uiAccent.defaultValue());
    setShowPerCore(SettingsKeys::uiShowPerCore.defaultValue());
    setShowFans(SettingsKeys::uiShowFans.defaultValue());
    setShowProcesses(SettingsKeys::uiShowProcesses.defaultValue());
}

// Each limit is announced on its own, so changed() fires five times and a slot may see new limits
// beside old ones until the last call.
void UICustomizationStore::resetColorThresholds() {
    setCpuGreenMax(SettingsKeys::uiCpuGreenMax.defaultValue());
    setCpuOrangeMax(SettingsKeys::uiCpuOrangeMax.defaultValue());
    setCpuRedMin(SettingsKeys::uiCpuRedMin.defaultValue());
    setTempGreenMax(SettingsKeys::uiTempGreenMax.defaultValue());
    setTempOrangeMax(SettingsKeys::uiTempOrangeMax.defaultValue());
}

MenuBarLayout UICustomizationStore::menuBarLayout() const { return MenuBarConfig::layout(); }

QList<MenuBarSlot> UICustomizationStore::menuBarSlots() const { return MenuBarConfig::slots(); }

void UICustomizationStore::setMenuBarLayout(MenuBarLayout layout) { MenuBarConfig::setLayout(layout); }

}  // namespace vantle
