#pragma once

#include "settings/monitor_panel.h"
#include "settings_ui/settings_page.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vantle {

class SettingsSwitch;

// The Monitor page: which tools the Monitor tab shows, solo mode, the
// weather line, and which panels are visible.
class SettingsMonitorSection : public SettingsPage {
    Q_OBJECT
public:
    explicit SettingsMonitorSection(QWidget* parent = nullptr);

    // The panels the page lists: the Monitor tab's, without Cleaner.
    static QList<MonitorPanel> listedPanels();
    // Hands the current network's key and the weather switch to the weather service.
    static void refreshWeather();

    SettingsSwitch* stressSwitch() const { return m_stress; }
    SettingsSwitch* benchmarkSwitch() const { return m_benchmark; }
    SettingsSwitch* networkSwitch() const { return m_network; }
    SettingsSwitch* soloSwitch() const { return m_solo; }
    SettingsSwitch* weatherSwitch() const { return m_weather; }
    SettingsSwitch* panelSwitch(MonitorPanel panel) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsSwitch* m_stress;
    SettingsSwitch* m_benchmark;
    SettingsSwitch* m_network;
    SettingsSwitch* m_solo = nullptr;
    SettingsSwitch* m_weather = nullptr;
    QList<QPair<MonitorPanel, SettingsSwitch*>> m_panels;
};

}  // namespace vantle
