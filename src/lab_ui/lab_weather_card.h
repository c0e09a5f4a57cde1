#pragma once

#include "platform/thermal_state.h"
#include "sampling/thermal_weather_kind.h"

#include <QColor>
#include <QWidget>

namespace vantle {

class CPUMonitor;
class LabCardHost;
class RoleLabel;
class SettingsSwitch;

// The thermal weather now, with the temperature, load and the system's
// thermal state behind it, and the switch that adds the weather to the
// status item.
class LabWeatherCard : public QWidget {
    Q_OBJECT
public:
    // "◔ Breezy".
    static QString headline(ThermalWeatherKind kind);
    // Orange for heatwave and storm; invalid (the primary text colour) otherwise.
    static QColor headlineColor(ThermalWeatherKind kind);
    // "63°C · CPU 41% · NOMINAL".
    static QString detail(double temperature, double totalUsage, platform::ThermalState state);

    LabWeatherCard(LabCardHost& host, CPUMonitor& cpu, QWidget* parent = nullptr);

    RoleLabel* headlineLabel() const { return m_headline; }
    RoleLabel* detailLabel() const { return m_detail; }
    SettingsSwitch* menuBarSwitch() const { return m_switch; }

private:
    void sync();
    void syncSwitch();
    void applyLanguage();

    CPUMonitor& m_cpu;
    RoleLabel* m_title;
    RoleLabel* m_headline;
    RoleLabel* m_detail;
    RoleLabel* m_hint;
    SettingsSwitch* m_switch;
};

}  // namespace vantle
