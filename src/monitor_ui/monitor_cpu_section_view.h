#pragma once

#include "monitor_ui/monitor_section.h"

#include <functional>

namespace vantle {

class CoreRowStack;
class CPUMonitor;
class GraphView;
class MonitorRow;
class ProcessMonitor;
class ProcessRowStack;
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
    ProcessRowStack* processRows() const { return m_processRows; }
    MonitorRow* processPlaceholder() const { return m_processPlaceholder; }
    QWidget* processBlock() const { return m_processBlock; }

private:
    void refresh();
    void refreshBody();
    void applyTexts();

    CPUMonitor& m_monitor;
    ProcessMonitor& m_processes;
    GraphView* m_graph;
    QList<MonitorRow*> m_rows;
    PressableView* m_temperatureButton;
    CoreRowStack* m_cores;
    QWidget* m_processBlock;
    RoleLabel* m_processCaption;
    MonitorRow* m_processPlaceholder;
    ProcessRowStack* m_processRows;
};

}  // namespace vantle
