/*
 * Builds the Monitor settings page, where each switch starts from a stored preference and writes
 * the user's change straight back to it. The solo, weather and panel switches are made in
 * prerelease builds alone; elsewhere their pointers stay null and the panel list stays empty. The
 * weather service is asked again when the page is shown, when the weather switch is clicked and
 * when the network key changes.
 */
#include "settings_ui/settings_monitor_section.h"

#include "foundation/build_channel.h"
#include "foundation/snapshot_part.h"
#include "sampling/network_monitor.h"
#include "sampling/weather_service.h"
#include "settings/monitor_preferences.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"
#include "ui_kit/settings_switch.h"

#include <QShowEvent>

namespace vantle {
QList<MonitorPanel> SettingsMonitorSection::listedPanels() {
    QList<MonitorPanel> listed = allMonitorPanels();
    listed.removeAll(MonitorPanel::cleaner);
    return listed;
}

// Reads the stored preference instead of taking an argument, so a caller that changes it must
// store it first.
void SettingsMonitorSection::refreshWeather() {
    WeatherService::shared().fetchLocation(WeatherService::currentNetworkKey(),
                                           MonitorPreferences::showWeather.value());
}

SettingsMonitorSection::SettingsMonitorSection(QWidget* parent) : SettingsPage(parent) {
    addTitle(text("monitor.title"));
    addHint(text("monitor.subtitle"));
    m_stress = addSwitch(text("monitor.stress"), MonitorPreferences::showStressUI.value(), [](bool on) {
        MonitorPreferences::showStressUI.set(on);
        // Switching the tool off also stops the stress tester; switching it on starts nothing
        // here.
        if (!on) StressTester::shared().stop();
    });
    m_benchmark = addSwitch(text("monitor.benchmark"), MonitorPreferences::showBenchmarkUI.value(),
                            [](bool on) { MonitorPreferences::showBenchmarkUI.set(on); });
    auto& bench = BenchmarkRunner::shared();
    // The signal below reports changes only, so a benchmark already running when the page is built
    // needs this first reading.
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
        for (const MonitorPanel panel : listedPanels()) {
            SettingsSwitch* toggle = addSwitch(vantle::title(panel), isPanelVisible(panel),
                                               [panel](bool on) { setPanelVisible(panel, on); });
            toggle->setLabelStyle(FontRole::caption, QFont::Normal);
            m_panels.append({panel, toggle});
        }
    }
    // Another network, named or wired, has its weather looked up; a pass on the same one is no new network.
    SnapshotPart::follow(
        NetworkMonitor::shared(), this,
        [](const NetworkSnapshot& s) { return WeatherService::networkKey(s.wifiSSID, s.interfaceName); },
        [] {
            // An empty key is ignored here, though showing the page or clicking the weather switch
            // passes even that on.
            if (!WeatherService::currentNetworkKey().isEmpty()) refreshWeather();
        });
}

void SettingsMonitorSection::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and ask for no refresh.
    if (!event->spontaneous()) refreshWeather();
}

SettingsSwitch* SettingsMonitorSection::panelSwitch(MonitorPanel panel) const {
    for (const auto& [listed, toggle] : m_panels) {
        if (listed == panel) return toggle;
    }
    // Null for Cleaner, and for every panel outside prerelease builds.
    return nullptr;
}

}  // namespace vantle
