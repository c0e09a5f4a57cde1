#pragma once

#include "battery/battery_snapshot.h"
#include "monitor_ui/expanded_stat_panel.h"
#include "sampling/cpu_snapshot.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;

namespace vantle {

class BatteryMonitor;
class CPUMonitor;

// Three panels side by side: battery level, charge rate and CPU package
// power, each with a subtitle telling the power situation. Follows both
// monitors.
class BatteryCpuPowerRow : public QWidget {
    Q_OBJECT
public:
    struct Readings {
        BatterySnapshot battery;
        std::optional<QString> compactRemainingText;
        std::optional<QString> gaugeText;
        CPUSnapshot cpu;
    };
    static Readings readingsOf(const BatteryMonitor& bat, const CPUMonitor& monitor);
    // BATTERY, CHARGE and CPU, in this order.
    static std::array<ExpandedStatPanel::Content, 3> panelsFor(const Readings& readings);
    static double spacing(bool compact);

    BatteryCpuPowerRow(BatteryMonitor& bat, CPUMonitor& monitor, std::function<void()> onBatteryTap = {},
                       std::function<void()> onCpuPowerTap = {}, QWidget* parent = nullptr);

    ExpandedStatPanel* panel(int index) const { return m_panels.at(index); }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    BatteryMonitor& m_bat;
    CPUMonitor& m_monitor;
    QHBoxLayout* m_layout;
    std::array<ExpandedStatPanel*, 3> m_panels{};
};

}  // namespace vantle
