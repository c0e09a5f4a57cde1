#pragma once

#include "monitor_ui/monitor_section.h"

#include <functional>
#include <optional>

namespace vantle {

class BatteryCpuPowerRow;
class BatteryMonitor;
class BatteryParityPanel;
class CPUMonitor;
class MonitorRow;
class PlainTextButton;
class PowerGraphView;
class PressableContainer;
class ProcessListDemand;
class ProcessMonitor;
class RoleLabel;

// The modern style's first section, "Battery & Power": the battery and CPU
// power panels, the menu bar's charge line, Power Saver, the battery's
// estimates and health, the top CPU users as an energy proxy, the charge
// comparison and diagnostics, the sibling app's link, and the pack and CPU
// power graphs.
class MonitorBatterySectionView : public MonitorSection {
    Q_OBJECT
public:
    static inline const QString kChargeLineHelp = QStringLiteral(
        "Primary charge % and remaining time from local UPower + pmset (menu bar).");
    static inline const QString kCompareTitle = QStringLiteral("Compare with Linux");
    static inline const QString kComparingTitle = QStringLiteral("Comparing…");
    static inline const QString kCompareHelp = QStringLiteral(
        "One-shot UPower + pmset + system_profiler vs Vantle UI.");

    // "84%" with a battery, else the package power, "7.3W".
    static QString summaryFor(bool isPresent, int levelPercent, double packageWatts);
    // The largest sample (1 without samples), at least the chip's reference power.
    static double sparkMaximum(const QList<double>& powerHistory, double referenceWatts);
    // "2h 10m" or "45 min" when the live estimate is plausible and 8 minutes
    // or more from the remaining time; none otherwise.
    static std::optional<QString> atCurrentDrawText(std::optional<int> liveMinutes,
                                                    std::optional<int> remainingMinutes);
    static std::optional<QString> chemicalGaugeText(std::optional<int> chemicalSoC, int levelPercent);
    // "91% max · 212 cycles", either part alone, or none.
    static std::optional<QString> healthText(std::optional<int> healthPercent, std::optional<int> cycleCount);
    // On battery, or charging: on AC without charging (full) there is no drain to explain.
    static bool showsTopEnergy(bool hasProcesses, bool isOnAC, bool isCharging);
    // Pack power: at least 4 W. CPU power: at least 8 W and 1.2 × the reference.
    static double packMaxWatts(const QList<double>& history);
    static double cpuGraphMaxWatts(const QList<double>& history, double referenceWatts);

    MonitorBatterySectionView(BatteryMonitor& bat, CPUMonitor& monitor, ProcessMonitor& processes,
                              std::function<void()> onBatteryTap, std::function<void()> onCpuPowerTap,
                              QWidget* parent = nullptr);

    BatteryCpuPowerRow* powerRow() const { return m_powerRow; }
    RoleLabel* chargeLine() const { return m_chargeLine; }
    MonitorRow* lowPowerRow() const { return m_lowPower; }
    QWidget* batteryBlock() const { return m_batteryBlock; }
    MonitorRow* row(const QString& label) const;
    QWidget* topEnergyBlock() const { return m_topEnergy; }
    // The names of the top-energy rows shown.
    QStringList topEnergyNames() const;
    PlainTextButton* compareButton() const { return m_compare; }
    PlainTextButton* copyDiagnosticsButton() const { return m_copyDiagnostics; }
    BatteryParityPanel* parityPanel() const { return m_parity; }
    PressableContainer* siblingAppButton() const { return m_sibling; }
    QString siblingAppText() const;
    QWidget* packBlock() const { return m_packBlock; }
    PowerGraphView* packGraph() const { return m_packGraph; }
    PowerGraphView* cpuGraph() const { return m_cpuGraph; }

private:
    void rebuildPowerRow();
    void refresh() override;
    void refreshBatteryBlock();
    void applyTexts() override;

    BatteryMonitor& m_bat;
    CPUMonitor& m_monitor;
    ProcessMonitor& m_processes;
    std::function<void()> m_onBatteryTap;
    std::function<void()> m_onCpuPowerTap;

    QWidget* m_powerHolder;
    BatteryCpuPowerRow* m_powerRow = nullptr;
    bool m_powerRowHasBattery = false;
    RoleLabel* m_chargeLine;
    MonitorRow* m_lowPower;
    QWidget* m_batteryBlock;
    ProcessListDemand* m_energyDemand;
    QList<MonitorRow*> m_rows;  // remaining source, at current draw, chemical gauge, health
    QWidget* m_topEnergy;
    RoleLabel* m_topEnergyCaption;
    QList<QWidget*> m_topEnergyRows;
    QList<RoleLabel*> m_topEnergyNames;
    QList<RoleLabel*> m_topEnergyLoads;
    RoleLabel* m_topEnergyHint;
    PlainTextButton* m_compare;
    PlainTextButton* m_copyDiagnostics;
    BatteryParityPanel* m_parity;
    PressableContainer* m_sibling;
    RoleLabel* m_siblingText;
    QWidget* m_packBlock;
    RoleLabel* m_packCaption;
    PowerGraphView* m_packGraph;
    PowerGraphView* m_cpuGraph;
};

}  // namespace vantle
