#pragma once

#include "monitor_ui/monitor_section.h"

#include <functional>

namespace vantle {

class CPUMonitor;
class DiskActivityMonitor;
class MiniGraphView;
class MonitorRow;
class UsageBarRow;

// The modern style's disk section: the start-up volume's bar (a tap toggles
// the storage detail), an activity graph and the read and write rates.
class MonitorDiskSectionView : public MonitorSection {
    Q_OBJECT
public:
    // The largest sample (1 without samples), at least 10.
    static double activityPeak(const QList<double>& history);

    MonitorDiskSectionView(CPUMonitor& monitor, DiskActivityMonitor& disk, std::function<void()> onStorageTap,
                           QWidget* parent = nullptr);

    UsageBarRow* bar() const { return m_bar; }
    MiniGraphView* graph() const { return m_graph; }
    MonitorRow* readRow() const { return m_read; }
    MonitorRow* writeRow() const { return m_write; }

private:
    void refresh() override;
    void applyTexts() override;

    CPUMonitor& m_monitor;
    DiskActivityMonitor& m_disk;
    UsageBarRow* m_bar;
    MiniGraphView* m_graph;
    MonitorRow* m_read;
    MonitorRow* m_write;
};

}  // namespace vantle
