/*
 * Shows GPU load from the GPU monitor and GPU power from the CPU monitor's snapshot. The two
 * sources are followed in different ways: one as a whole, the other through a single selected
 * field. Each refresh sets the header, then fills the graph and rows only when the section is
 * expanded.
 */
#include "monitor_ui/monitor_gpu_section_view.h"

#include "foundation/snapshot_part.h"
#include "monitor_ui/graph_view.h"
#include "sampling/cpu_monitor.h"
#include "sampling/gpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/ui_metrics.h"

#include <QVBoxLayout>

namespace vantle {

MonitorGPUSectionView::MonitorGPUSectionView(GPUMonitor& gpu, CPUMonitor& monitor, QWidget* parent)
    : MonitorSection(QString(), ThemePalette::green(), SettingsKeys::sectionExpandedGPU, parent),
      m_gpu(gpu),
      m_monitor(monitor) {
    m_graph = new GraphView;
    m_usage = new MonitorRow(QString(), QString());
    m_power = new MonitorRow(QString(), QString());
    content()->addWidget(m_graph);
    content()->addWidget(m_usage);
    content()->addWidget(m_power);

    // Only the GPU power of the CPU monitor is shown here.
    SnapshotPart::follow(
        m_monitor, this, [](const CPUSnapshot& s) { return s.gpuPowerWatts; }, [this] { refresh(); });
    // The GPU monitor is followed as a whole, since refresh reads both its usage and its history.
    follow({&m_gpu});
}

void MonitorGPUSectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.gpu")));
    m_usage->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.usage")));
    m_power->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.power")));
}

void MonitorGPUSectionView::refresh() {
    setSummary(ReadingText::format("%.0f%%", m_gpu.usage()));
    // Load is a percentage, so the sparkline keeps a fixed top of 100 whatever the history holds.
    setSparkline(m_gpu.usageHistory(), 100);
    if (!isExpanded()) return;
    // The CPU's limits serve for GPU load too.
    const QColor load = UICustomizationStore::cpuColor(m_gpu.usage());
    // The height is read again on each expanded refresh, so a changed metric takes effect without
    // rebuilding the graph. The cast drops any fraction.
    m_graph->setFixedHeight(int(UIMetrics::of(this).graphHeight));
    if (m_graph->color() != load) m_graph->setColor(load);
    if (m_graph->history() != m_gpu.usageHistory()) m_graph->setHistory(m_gpu.usageHistory());
    m_usage->setValue(ReadingText::format("%.1f%%", m_gpu.usage()));
    m_usage->setValueColor(load);
    // The watts come from the CPU monitor, which is why this section needs it beside the GPU
    // monitor.
    m_power->setValue(ReadingText::format("%.1f W", m_monitor.gpuPowerWatts()));
}

}  // namespace vantle
