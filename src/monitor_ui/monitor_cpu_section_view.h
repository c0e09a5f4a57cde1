#pragma once

#include "monitor_ui/monitor_section.h"

#include <functional>

namespace vantle {

class CoreRowStack;
class CPUMonitor;
class GraphView;
class MonitorRow;
class ProcessMonitor;
class TopProcessesBlock;
class PressableView;
class RoleLabel;

// The modern style's CPU section: load graph, usage, load averages, uptime,
// clocks, the temperature (a tap toggles its detail), one row per core and,
// when enabled, the top processes by CPU.
class MonitorCPUSectionView : public MonitorSection {
    Q_OBJECT
public:
    MonitorCPUSectionView(CPUMonitor& monitor, ProcessMonitor& processes, std::function<void()> onTemperatureTap,
                          QWidget* parent = nullptr);

    MonitorRow* row(const QString& key) const;
    PressableView* temperatureButton() const { return m_temperatureButton; }
    CoreRowStack* cores() const { return m_cores; }
    TopProcessesBlock* processBlock() const { return m_processBlock; }

private:
    void refresh() override;
    void refreshBody();
    void applyTexts() override;

    CPUMonitor& m_monitor;
    ProcessMonitor& m_processes;
    GraphView* m_graph;
    QList<MonitorRow*> m_rows;
    PressableView* m_temperatureButton;
    CoreRowStack* m_cores;
    TopProcessesBlock* m_processBlock;
};

}  // namespace vantle
