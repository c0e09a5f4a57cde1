#pragma once

#include "monitor_ui/monitor_section.h"

#include <functional>

namespace vantle {

class CPUMonitor;
class MonitorRow;
class ProcessMonitor;
class TopProcessesBlock;
class RoleLabel;
class UsageBarRow;

// The modern style's memory section: the RAM bar (a tap toggles the memory
// detail), pressure, wired, compressed and swap, and when enabled the top
// processes by memory.
class MonitorMemorySectionView : public MonitorSection {
    Q_OBJECT
public:
    // Red for "Critical", orange for "Warning", green for anything else.
    static QColor pressureColor(const QString& pressure);

    MonitorMemorySectionView(CPUMonitor& monitor, ProcessMonitor& processes, std::function<void()> onMemoryTap,
                             QWidget* parent = nullptr);

    UsageBarRow* bar() const { return m_bar; }
    MonitorRow* row(int index) const { return m_rows.at(index); }  // pressure, wired, compressed, swap
    TopProcessesBlock* processBlock() const { return m_processBlock; }

private:
    void refresh() override;
    void applyTexts() override;

    CPUMonitor& m_monitor;
    ProcessMonitor& m_processes;
    UsageBarRow* m_bar;
    QList<MonitorRow*> m_rows;
    TopProcessesBlock* m_processBlock;
};

}  // namespace vantle
