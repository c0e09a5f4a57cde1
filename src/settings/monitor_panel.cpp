#include "settings/monitor_panel.h"

#include "foundation/raw_value_cases.h"
#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

using P = MonitorPanel;

constexpr RawValueCases<P, 9> kCases{{
    {P::cpu, "cpu"},
    {P::gpu, "gpu"},
    {P::memory, "memory"},
    {P::disk, "disk"},
    {P::network, "network"},
    {P::battery, "battery"},
    {P::sensors, "sensors"},
    {P::settings, "settings"},
    {P::cleaner, "cleaner"},
}};

}  // namespace

QString rawValue(MonitorPanel panel) { return rawValueOf(kCases, panel); }

std::optional<MonitorPanel> monitorPanelFromRawValue(const QString& raw) { return caseForRawValue(kCases, raw); }

QList<MonitorPanel> allMonitorPanels() { return allCasesOf(kCases); }

QString title(MonitorPanel panel) {
    return DisplayPreferencesStore::localized(QStringLiteral("panel.") + rawValue(panel));
}

QString symbolName(MonitorPanel panel) {
    switch (panel) {
    case P::cpu: return QStringLiteral("cpu");
    case P::gpu: return QStringLiteral("display");
    case P::memory: return QStringLiteral("memorychip");
    case P::disk: return QStringLiteral("internaldrive");
    case P::network: return QStringLiteral("wifi");
    case P::battery: return QStringLiteral("battery.100");
    case P::sensors: return QStringLiteral("thermometer.medium");
    case P::settings: return QStringLiteral("gearshape");
    case P::cleaner: return QStringLiteral("trash");
    }
    return {};
}

QString expansionKey(MonitorPanel panel) { return SettingsKeys::sectionExpanded(rawValue(panel)).key(); }

QString visibilityKey(MonitorPanel panel) { return SettingsKeys::panelVisible(rawValue(panel)).key(); }

bool isPanelVisible(MonitorPanel panel) { return SettingsKeys::panelVisible(rawValue(panel)).value(); }

void setPanelVisible(MonitorPanel panel, bool visible) { SettingsKeys::panelVisible(rawValue(panel)).set(visible); }

QMetaObject::Connection onPanelVisibilityChange(const QObject* context, std::function<void()> onChange) {
    return QObject::connect(&platform::UserDefaults::shared(), &platform::UserDefaults::changed, context,
                            [onChange = std::move(onChange)](const QString& key) {
                                if (key.startsWith(SettingsKeys::panelVisible.prefix())) onChange();
                            });
}

QList<MonitorPanel> visibleMonitorPanels() {
    QStringList order;
    if (const auto stored = SettingsKeys::panelOrder.stored()) {
        order = *stored;
    } else {
        for (MonitorPanel panel : allMonitorPanels()) order.append(rawValue(panel));
    }
    QList<MonitorPanel> out;
    for (const QString& raw : order) {
        const auto panel = monitorPanelFromRawValue(raw);
        if (panel && isPanelVisible(*panel)) out.append(*panel);
    }
    return out;
}

}  // namespace vantle
