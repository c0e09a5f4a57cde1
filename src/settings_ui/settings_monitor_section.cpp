#include "settings_ui/settings_monitor_section.h"

#include "foundation/build_channel.h"
#include "sampling/network_monitor.h"
#include "sampling/weather_service.h"
#include "settings/monitor_preferences.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"
#include "ui_kit/settings_switch.h"

#include <QShowEvent>

namespace vantle {
QStringList SettingsMonitorSection::listedPanels() {
    return {"cpu", "gpu", "memory", "disk", "network", "battery", "sensors", "settings"};
}

QString SettingsMonitorSection::panelTitle(const QString& panel) { return text(QStringLiteral("panel.") + panel); }

bool SettingsMonitorSection::isPanelVisible(const QString& panel) { return SettingsKeys::panelVisible(panel).value(); }

void SettingsMonitorSection::setPanelVisible(const QString& panel, bool visible) {
    SettingsKeys::panelVisible(panel).set(visible);
}

void SettingsMonitorSection::refreshWeather() {
    WeatherService::shared().fetchLocation(WeatherService::currentNetworkKey(),
                                           MonitorPreferences::showWeather.value());
}

SettingsMonitorSection::SettingsMonitorSection(QWidget* parent) : SettingsPage(parent) {
    addTitle(text("monitor.title"));
    addHint(text("monitor.subtitle"));
    m_stress = addSwitch(text("monitor.stress"), MonitorPreferences::showStressUI.value(), [](bool on) {
        MonitorPreferences::showStressUI.set(on);
        if (!on) StressTester::shared().stop();
    });
    m_benchmark = addSwitch(text("monitor.benchmark"), MonitorPreferences::showBenchmarkUI.value(),
                            [](bool on) { MonitorPreferences::showBenchmarkUI.set(on); });
    auto& bench = BenchmarkRunner::shared();
    m_benchmark->setEnabled(!bench.isRunning());
    connect(&bench, &BenchmarkRunner::isRunningChanged, m_benchmark,
            [this] { m_benchmark->setEnabled(!BenchmarkRunner::shared().isRunning()); });
    m_network = addSwitch(text("monitor.network"), MonitorPreferences::showNetworkUI.value(),
                          [](bool on) { MonitorPreferences::showNetworkUI.set(on); });
    if (BuildChannel::isPrerelease()) {
        m_solo = addSwitch(text("monitor.solo"), MonitorPreferences::soloMode.value(),
                           [](bool on) { MonitorPreferences::soloMode.set(on); });
        m_weather = addSwitch(text("monitor.weather"), MonitorPreferences::showWeather.value(), [](bool on) {
            MonitorPreferences::showWeather.set(on);
            refreshWeather();
        });
        addHeader(text("monitor.panels"), 4);
        for (const QString& panel : listedPanels()) {
            SettingsSwitch* toggle = addSwitch(panelTitle(panel), isPanelVisible(panel),
                                               [panel](bool on) { setPanelVisible(panel, on); });
            toggle->setLabelStyle(FontRole::caption, QFont::Normal);
            toggle->setObjectName(panel);
            m_panels.append(toggle);
        }
    }
    connect(&NetworkMonitor::shared(), &NetworkMonitor::wifiSSIDChanged, this, [] { refreshWeather(); });
}

void SettingsMonitorSection::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    if (!event->spontaneous()) refreshWeather();
}

SettingsSwitch* SettingsMonitorSection::panelSwitch(const QString& panel) const {
    for (SettingsSwitch* toggle : m_panels) {
        if (toggle->objectName() == panel) return toggle;
    }
    return nullptr;
}

}  // namespace vantle
