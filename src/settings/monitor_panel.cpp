/*
 * Names the monitor panels and works out which of them to show and in what order. The raw name
 * from the table is the common root: the title key, the expansion key, the visibility key and the
 * stored order are all built on it. Visibility and order are read from the settings on each call,
 * so a caller that wants to follow changes registers through onPanelVisibilityChange() and asks
 * again.
 */
#include "settings/monitor_panel.h"

#include "foundation/raw_value_cases.h"
#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"

namespace vantle {
namespace {

using Panel = MonitorPanel;

// Changing a raw name also detaches the panel from its stored switch and from its place in a
// stored order.
constexpr RawValueCases<Panel, 9> kPanelCases{{
    {Panel::cpu, "cpu"},
    {Panel::gpu, "gpu"},
    {Panel::memory, "memory"},
    {Panel::disk, "disk"},
    {Panel::network, "network"},
    {Panel::battery, "battery"},
    {Panel::sensors, "sensors"},
    {Panel::settings, "settings"},
    {Panel::cleaner, "cleaner"},
}};

}  // namespace

QString rawValue(MonitorPanel panel) { return rawValueOf(kPanelCases, panel); }

std::optional<MonitorPanel> monitorPanelFromRawValue(const QString& raw) { return caseForRawValue(kPanelCases, raw); }

QList<MonitorPanel> allMonitorPanels() { return allCasesOf(kPanelCases); }

// Goes through the display store for the language, so the first title asked for may create that
// store.
QString title(MonitorPanel panel) {
    return DisplayPreferencesStore::localized(QStringLiteral("panel.") + rawValue(panel));
}

// Symbol names are independent of the raw names, as with gpu and "display", so they can change
// without touching stored settings.
QString symbolName(MonitorPanel panel) {
    switch (panel) {
    case Panel::cpu: return QStringLiteral("cpu");
    case Panel::gpu: return QStringLiteral("display");
    case Panel::memory: return QStringLiteral("memorychip");
    case Panel::disk: return QStringLiteral("internaldrive");
    case Panel::network: return QStringLiteral("wifi");
    case Panel::battery: return QStringLiteral("battery.100");
    case Panel::sensors: return QStringLiteral("thermometer.medium");
    case Panel::settings: return QStringLiteral("gearshape");
    case Panel::cleaner: return QStringLiteral("trash");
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
                                // The signal reports a change to any setting, so the key prefix
                                // picks out the panel switches. The callback is not told which
                                // panel changed and has to read the state again.
                                if (key.startsWith(SettingsKeys::panelVisible.prefix())) onChange();
                            });
}

QList<MonitorPanel> visibleMonitorPanels() {
    QStringList order;
    // Tests for presence, not for content, because a stored empty list must stay empty and not
    // turn into all panels.
    if (const auto stored = SettingsKeys::panelOrder.stored()) {
        order = *stored;
    } else {
        for (MonitorPanel panel : allMonitorPanels()) order.append(rawValue(panel));
    }
    QList<MonitorPanel> out;
    for (const QString& raw : order) {
        const auto panel = monitorPanelFromRawValue(raw);
        // For example, a stored order of "disk", "foo", "cpu" with the cpu panel hidden leaves
        // disk alone.
        if (panel && isPanelVisible(*panel)) out.append(*panel);
    }
    return out;
}

}  // namespace vantle
