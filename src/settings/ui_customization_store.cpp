#include "settings/ui_customization_store.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"

namespace vantle {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

template <typename Enum>
Enum storedCase(const QString& key, std::optional<Enum> (*fromRaw)(const QString&), Enum fallback) {
    const auto raw = defaults().stringValue(key);
    return raw ? fromRaw(*raw).value_or(fallback) : fallback;
}

bool storedSwitch(const QString& key, bool fallback) { return defaults().boolValue(key).value_or(fallback); }

double storedLimit(const QString& key, double fallback) { return defaults().doubleValue(key).value_or(fallback); }

}  // namespace

UICustomizationStore& UICustomizationStore::shared() {
    static UICustomizationStore* instance = new UICustomizationStore;
    return *instance;
}

// Anything unreadable (missing, another type, an unknown text) is the default.
UICustomizationStore::UICustomizationStore()
    : m_density(storedCase(SettingsKeys::uiDensity, menubarDensityFromRawValue, SettingsKeys::uiDensityDefault)),
      m_accentPreset(storedCase(SettingsKeys::uiAccent, accentPresetFromRawValue, SettingsKeys::uiAccentDefault)),
      m_menubarClick(storedCase(SettingsKeys::uiMenubarClick, menubarClickBehaviorFromRawValue,
                                SettingsKeys::uiMenubarClickDefault)),
      m_showPerCore(storedSwitch(SettingsKeys::uiShowPerCore, SettingsKeys::uiShowPerCoreDefault)),
      m_showFans(storedSwitch(SettingsKeys::uiShowFans, SettingsKeys::uiShowFansDefault)),
      m_showProcesses(storedSwitch(SettingsKeys::uiShowProcesses, SettingsKeys::uiShowProcessesDefault)),
      m_cpuGreenMax(storedLimit(SettingsKeys::uiCpuGreenMax, SettingsKeys::uiCpuGreenMaxDefault)),
      m_cpuOrangeMax(storedLimit(SettingsKeys::uiCpuOrangeMax, SettingsKeys::uiCpuOrangeMaxDefault)),
      m_cpuRedMin(storedLimit(SettingsKeys::uiCpuRedMin, SettingsKeys::uiCpuRedMinDefault)),
      m_tempGreenMax(storedLimit(SettingsKeys::uiTempGreenMax, SettingsKeys::uiTempGreenMaxDefault)),
      m_tempOrangeMax(storedLimit(SettingsKeys::uiTempOrangeMax, SettingsKeys::uiTempOrangeMaxDefault)) {}

void UICustomizationStore::setDensity(MenubarDensity value) {
    m_density = value;
    Q_EMIT densityChanged();
    Q_EMIT changed();
    defaults().setString(SettingsKeys::uiDensity, rawValue(value));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

void UICustomizationStore::setAccentPreset(AccentPreset value) {
    m_accentPreset = value;
    m_accentOverride.reset();
    Q_EMIT accentPresetChanged();
    Q_EMIT changed();
    defaults().setString(SettingsKeys::uiAccent, rawValue(value));
    Q_EMIT changed();
}

void UICustomizationStore::setAccentOverride(std::optional<AccentPreset> value) {
    if (value == m_accentOverride) return;
    m_accentOverride = value;
    Q_EMIT accentPresetChanged();
    Q_EMIT changed();
}

void UICustomizationStore::setMenubarClick(MenubarClickBehavior value) {
    m_menubarClick = value;
    Q_EMIT menubarClickChanged();
    Q_EMIT changed();
    defaults().setString(SettingsKeys::uiMenubarClick, rawValue(value));
}

void UICustomizationStore::assignSwitch(bool& field, bool value, void (UICustomizationStore::*notify)(),
                                        const QString& key) {
    field = value;
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
    defaults().setBool(key, value);
}

void UICustomizationStore::assignLimit(double& field, double value, void (UICustomizationStore::*notify)(),
                                       const QString& key) {
    field = value;
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
    defaults().setDouble(key, value);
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

QColor UICustomizationStore::cpuColor(double percent) {
    const UICustomizationStore& store = shared();
    if (percent < store.m_cpuGreenMax) return ThemePalette::green();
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
    setDensity(SettingsKeys::uiDensityDefault);
    MenuBarConfig::resetToDefaults();
}

void UICustomizationStore::resetMenuBarConfiguration() { MenuBarConfig::resetToDefaults(); }

void UICustomizationStore::resetAppearanceSettings() {
    setAccentPreset(SettingsKeys::uiAccentDefault);
    setShowPerCore(SettingsKeys::uiShowPerCoreDefault);
    setShowFans(SettingsKeys::uiShowFansDefault);
    setShowProcesses(SettingsKeys::uiShowProcessesDefault);
}

void UICustomizationStore::resetColorThresholds() {
    setCpuGreenMax(SettingsKeys::uiCpuGreenMaxDefault);
    setCpuOrangeMax(SettingsKeys::uiCpuOrangeMaxDefault);
    setCpuRedMin(SettingsKeys::uiCpuRedMinDefault);
    setTempGreenMax(SettingsKeys::uiTempGreenMaxDefault);
    setTempOrangeMax(SettingsKeys::uiTempOrangeMaxDefault);
}

MenuBarLayout UICustomizationStore::menuBarLayout() const { return MenuBarConfig::layout(); }

QList<MenuBarSlot> UICustomizationStore::menuBarSlots() const { return MenuBarConfig::slots(); }

void UICustomizationStore::setMenuBarLayout(MenuBarLayout layout) { MenuBarConfig::setLayout(layout); }

}  // namespace vantle
