#pragma once

#include "monitor_ui/monitor_tab_monitors.h"
#include "monitor_ui/stat_detail_kind.h"

#include <QWidget>

#include <functional>

namespace vantle {

class EstimatedTempBanner;
class MonitorBatterySectionView;
class MonitorCPUSectionView;
class MonitorDiskSectionView;
class MonitorGPUSectionView;
class MonitorMemorySectionView;
class MonitorModernHeaderView;
class MonitorNetworkSectionView;
class MonitorSection;
class MonitorSensorsSectionView;
class MonitorToolsSectionView;

// The modern style of the Monitor tab: the header, the estimated-temperature
// banner while the temperature is an estimate, and the collapsible sections
// battery, CPU, GPU, memory, disk, network, sensors and tools, each shown
// while its panel is visible (`MonitorPanel`; tools: the settings panel).
// Taps on readings toggle their detail popups.
class MonitorModernTabView : public QWidget {
    Q_OBJECT
public:
    // The network section follows "kelvas.showNetworkUI"; the sensors section
    // shows while fans or raw sensors are wanted.
    static bool showsNetwork();
    static bool showsSensors();

    MonitorModernTabView(const MonitorTabMonitors& monitors, std::function<void(StatDetailKind)> toggle,
                         QWidget* parent = nullptr);

    MonitorModernHeaderView* header() const { return m_header; }
    EstimatedTempBanner* banner() const { return m_banner; }
    MonitorBatterySectionView* batterySection() const { return m_battery; }
    MonitorCPUSectionView* cpuSection() const { return m_cpu; }
    MonitorGPUSectionView* gpuSection() const { return m_gpu; }
    MonitorMemorySectionView* memorySection() const { return m_memory; }
    MonitorDiskSectionView* diskSection() const { return m_disk; }
    MonitorNetworkSectionView* networkSection() const { return m_network; }
    MonitorSensorsSectionView* sensorsSection() const { return m_sensors; }
    MonitorToolsSectionView* toolsSection() const { return m_tools; }
    // The sections shown now, top to bottom.
    QList<MonitorSection*> visibleSections() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Scrolling moves the column; a larger window resizes it: sections that
    // came into view catch up.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySettings();
    void catchUpSections();

    MonitorTabMonitors m_monitors;
    MonitorModernHeaderView* m_header;
    EstimatedTempBanner* m_banner;
    MonitorBatterySectionView* m_battery;
    MonitorCPUSectionView* m_cpu;
    MonitorGPUSectionView* m_gpu;
    MonitorMemorySectionView* m_memory;
    MonitorDiskSectionView* m_disk;
    MonitorNetworkSectionView* m_network;
    MonitorSensorsSectionView* m_sensors;
    MonitorToolsSectionView* m_tools;
};

}  // namespace vantle
