#pragma once

#include "monitor_ui/monitor_tab_monitors.h"
#include "monitor_ui/stat_cell.h"
#include "monitor_ui/stat_detail_kind.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace vantle {

class BatteryCpuPowerRow;
class CoreRow;
class CoreRowStack;
class EstimatedTempBanner;
class GraphView;
class LegacyBenchmarkBlock;
class LegacyStressRow;
class LowPowerModeBadge;
class MonitorRow;
class NetworkMonitorRow;
class RoleLabel;
class UsageBarRow;

// The legacy style of the Monitor tab: one column of rows between hairlines,
// from the header down to the tool rows. Rows follow their monitors and the
// Monitor settings; every tap on a reading toggles its detail popup.
class LegacyMonitorColumn : public QWidget {
    Q_OBJECT
public:
    // "10P / 10L".
    static QString coreCountsText(int physicalCores, int logicalCores);
    // BASE, BOOST, TEMP and CORES, in this order.
    static std::array<StatCell::Content, 4> statCellsFor(double baseClock, double boostClock, double temperature,
                                                         int logicalCores);
    // "SSD · " and the volume's name.
    static QString diskLabel(const QString& volumeName);

    LegacyMonitorColumn(const MonitorTabMonitors& monitors, std::function<void(StatDetailKind)> toggle,
                        QWidget* parent = nullptr);

    // The rows, for whoever needs to find them (the tests).
    StatCell* statCell(int index) const { return m_cells.at(index); }
    BatteryCpuPowerRow* powerRow() const { return m_powerRow; }
    UsageBarRow* memoryBar() const { return m_memoryBar; }
    UsageBarRow* diskBar() const { return m_diskBar; }
    const QList<CoreRow*>& coreRows() const;
    RoleLabel* cpuUsageLabel() const { return m_cpuUsage; }
    GraphView* cpuGraph() const { return m_cpuGraph; }
    LowPowerModeBadge* lowPowerBadge() const { return m_lowPowerBadge; }
    EstimatedTempBanner* banner() const { return m_banner; }
    // The banner with its insets; hidden while the temperature is measured.
    QWidget* bannerSection() const { return m_bannerInset; }
    // Each with its own hairline; hidden while its condition does not hold.
    QWidget* networkSection() const { return m_networkSection; }
    QWidget* stressSection() const { return m_stressSection; }
    QWidget* benchmarkSection() const { return m_benchmarkSection; }
    QWidget* bitcoinSection() const { return m_bitcoinSection; }
    LegacyStressRow* stressRow() const { return m_stressRow; }
    LegacyBenchmarkBlock* benchmarkBlock() const { return m_benchmarkBlock; }
    MonitorRow* bitcoinRow() const { return m_bitcoinRow; }

protected:
    bool event(QEvent* event) override;

private:
    QWidget* header();
    QWidget* statGrid();
    QWidget* cpuGraphRow();
    QWidget* usageBars();
    QWidget* coresRow();
    // A hairline inset 16 points on each side.
    QWidget* divider();
    void rebuildPowerRow();
    void refresh();
    void applySettings();
    void applyInsets();

    MonitorTabMonitors m_monitors;
    std::function<void(StatDetailKind)> m_toggle;

    RoleLabel* m_cpuName = nullptr;
    LowPowerModeBadge* m_lowPowerBadge = nullptr;
    EstimatedTempBanner* m_banner = nullptr;
    QList<StatCell*> m_cells;
    QWidget* m_powerHolder = nullptr;
    BatteryCpuPowerRow* m_powerRow = nullptr;
    bool m_powerRowHasBattery = false;
    RoleLabel* m_cpuUsage = nullptr;
    GraphView* m_cpuGraph = nullptr;
    UsageBarRow* m_memoryBar = nullptr;
    UsageBarRow* m_diskBar = nullptr;
    RoleLabel* m_coreCounts = nullptr;
    CoreRowStack* m_coreList = nullptr;
    QWidget* m_networkSection = nullptr;
    QWidget* m_stressSection = nullptr;
    QWidget* m_benchmarkSection = nullptr;
    QWidget* m_bitcoinSection = nullptr;
    LegacyStressRow* m_stressRow = nullptr;
    LegacyBenchmarkBlock* m_benchmarkBlock = nullptr;
    MonitorRow* m_bitcoinRow = nullptr;
    // Insets that follow the metrics: the header's and the banner's hPad, then those that narrow when compact.
    QWidget* m_headerInset = nullptr;
    QWidget* m_bannerInset = nullptr;
    QWidget* m_gridInset = nullptr;
    QWidget* m_powerInset = nullptr;
    QWidget* m_networkInset = nullptr;
};

}  // namespace vantle
