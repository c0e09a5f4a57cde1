#pragma once

#include "monitor_ui/monitor_section.h"

namespace vantle {

class CPUMonitor;
class GPUMonitor;
class GraphView;
class MonitorRow;

// The modern style's GPU section: load graph, usage and the estimated GPU power.
class MonitorGPUSectionView : public MonitorSection {
    Q_OBJECT
public:
    MonitorGPUSectionView(GPUMonitor& gpu, CPUMonitor& monitor, QWidget* parent = nullptr);

    MonitorRow* usageRow() const { return m_usage; }
    MonitorRow* powerRow() const { return m_power; }
    GraphView* graph() const { return m_graph; }

private:
    void refresh() override;
    void applyTexts() override;

    GPUMonitor& m_gpu;
    CPUMonitor& m_monitor;
    GraphView* m_graph;
    MonitorRow* m_usage;
    MonitorRow* m_power;
};

}  // namespace vantle
