#include "settings/ui_customization_store.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/theme_palette.h"

namespace vantle {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

constexpr double kCpuGreenMax = 40;
constexpr double kCpuOrangeMax = 70;
constexpr double kCpuRedMin = 90;
constexpr double kTempGreenMax = 60;
constexpr double kTempOrangeMax = 80;

template <typename Enum>
Enum storedCase(const QString& key, std::optional<Enum> (*fromRaw)(const QString&), Enum fallback) {
    const auto raw = defaults().stringValue(key);
    return raw ? fromRaw(*raw).value_or(fallback) : fallback;
}

}  // namespace

UICustomizationStore& UICustomizationStore::shared() {
    static UICustomizationStore* instance = new UICustomizationStore;
    return *instance;
}

// Anything unreadable (missing, another type, an unknown text) is the default.
UICustomizationStore::UICustomizationStore()
    : m_density(storedCase(densityKey, menubarDensityFromRawValue, MenubarDensity::comfortable)),
      m_accentPreset(storedCase(accentKey, accentPresetFromRawValue, AccentPreset::cyan)),
      m_menubarClick(storedCase(clickKey, menubarClickBehaviorFromRawValue, MenubarClickBehavior::popover)),
      m_showPerCore(defaults().boolValue(showPerCoreKey).value_or(true)),
      m_showFans(defaults().boolValue(showFansKey).value_or(true)),
      m_showProcesses(defaults().boolValue(showProcessesKey).value_or(true)),
      m_cpuGreenMax(defaults().doubleValue(cpuGreenKey).value_or(kCpuGreenMax)),
      m_cpuOrangeMax(defaults().doubleValue(cpuOrangeKey).value_or(kCpuOrangeMax)),
      m_cpuRedMin(defaults().doubleValue(cpuRedKey).value_or(kCpuRedMin)),
      m_tempGreenMax(defaults().doubleValue(tempGreenKey).value_or(kTempGreenMax)),
      m_tempOrangeMax(defaults().doubleValue(tempOrangeKey).value_or(kTempOrangeMax)) {}

void UICustomizationStore::setDensity(MenubarDensity value) {
    m_density = value;
    Q_EMIT densityChanged();
    Q_EMIT changed();
    defaults().setString(densityKey, rawValue(value));
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

void UICustomizationStore::setAccentPreset(AccentPreset value) {
    m_accentPreset = value;
    Q_EMIT accentPresetChanged();
    Q_EMIT changed();
    defaults().setString(accentKey, rawValue(value));
    Q_EMIT changed();
}

void UICustomizationStore::setMenubarClick(MenubarClickBehavior value) {
    m_menubarClick = value;
    Q_EMIT menubarClickChanged();
    Q_EMIT changed();
    defaults().setString(clickKey, rawValue(value));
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
    assignSwitch(m_showPerCore, value, &UICustomizationStore::showPerCoreChanged, showPerCoreKey);
}
void UICustomizationStore::setShowFans(bool value) {
    assignSwitch(m_showFans, value, &UICustomizationStore::showFansChanged, showFansKey);
}
void UICustomizationStore::setShowProcesses(bool value) {
    assignSwitch(m_showProcesses, value, &UICustomizationStore::showProcessesChanged, showProcessesKey);
}
void UICustomizationStore::setCpuGreenMax(double value) {
    assignLimit(m_cpuGreenMax, value, &UICustomizationStore::cpuGreenMaxChanged, cpuGreenKey);
}
void UICustomizationStore::setCpuOrangeMax(double value) {
    assignLimit(m_cpuOrangeMax, value, &UICustomizationStore::cpuOrangeMaxChanged, cpuOrangeKey);
}
void UICustomizationStore::setCpuRedMin(double value) {
    assignLimit(m_cpuRedMin, value, &UICustomizationStore::cpuRedMinChanged, cpuRedKey);
}
void UICustomizationStore::setTempGreenMax(double value) {
    assignLimit(m_tempGreenMax, value, &UICustomizationStore::tempGreenMaxChanged, tempGreenKey);
}
void UICustomizationStore::setTempOrangeMax(double value) {
    assignLimit(m_tempOrangeMax, value, &UICustomizationStore::tempOrangeMaxChanged, tempOrangeKey);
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
    setDensity(MenubarDensity::comfortable);
    MenuBarConfig::resetToDefaults();
}

void UICustomizationStore::resetMenuBarConfiguration() { MenuBarConfig::resetToDefaults(); }

void UICustomizationStore::resetAppearanceSettings() {
    setAccentPreset(AccentPreset::cyan);
    setShowPerCore(true);
    setShowFans(true);
    setShowProcesses(true);
}

void UICustomizationStore::resetColorThresholds() {
    setCpuGreenMax(kCpuGreenMax);
    setCpuOrangeMax(kCpuOrangeMax);
    setCpuRedMin(kCpuRedMin);
    setTempGreenMax(kTempGreenMax);
    setTempOrangeMax(kTempOrangeMax);
}

MenuBarLayout UICustomizationStore::menuBarLayout() const { return MenuBarConfig::layout(); }

QList<MenuBarSlot> UICustomizationStore::menuBarSlots() const { return MenuBarConfig::slots(); }

void UICustomizationStore::setMenuBarLayout(MenuBarLayout layout) { MenuBarConfig::setLayout(layout); }

}  // namespace vantle
