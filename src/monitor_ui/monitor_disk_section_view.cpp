/*
 * Shows disk usage and throughput from two sources: the CPU monitor supplies the volume's capacity
 * figures, the disk activity monitor the rates and their history. Each refresh updates the header
 * first and returns there when the section is folded. The header's sparkline and the body's graph
 * draw the same history against the same computed peak, so their shapes match.
 */
#include "monitor_ui/monitor_disk_section_view.h"

#include "monitor_ui/mini_graph_view.h"
#include "monitor_ui/usage_bar_row.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"

#include <algorithm>

#include <QVBoxLayout>

namespace vantle {

double MonitorDiskSectionView::activityPeak(const QList<double>& history) {
    // The empty case is handled first because max_element would return end(), which must not be
    // dereferenced.
    const double largest = history.isEmpty() ? 1 : *std::max_element(history.begin(), history.end());
    // The floor keeps slight activity from filling the graph. A largest sample of 3 gives a peak
    // of 10, one of 42.5 gives 42.5, and an empty history also ends at 10.
    return std::max(largest, 10.0);
}

MonitorDiskSectionView::MonitorDiskSectionView(CPUMonitor& monitor, DiskActivityMonitor& disk,
                                               std::function<void()> onStorageTap, QWidget* parent)
    : MonitorSection(QString(), ThemePalette::orange(), SettingsKeys::sectionExpandedDisk, parent),
      m_monitor(monitor),
      m_disk(disk) {
    m_bar = new UsageBarRow({}, std::move(onStorageTap));
    m_graph = new MiniGraphView({}, ThemePalette::orange());
    m_graph->setFixedHeight(28);
    m_read = new MonitorRow(QString(), QString());
    m_write = new MonitorRow(QString(), QString());
    content()->addWidget(m_bar);
    content()->addWidget(m_graph);
    content()->addWidget(m_read);
    content()->addWidget(m_write);

    follow({&m_monitor, &m_disk});
}

void MonitorDiskSectionView::applyTexts() {
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.disk")));
    m_read->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.read")));
    m_write->setLabel(DisplayPreferencesStore::localized(QStringLiteral("row.write")));
}

void MonitorDiskSectionView::refresh() {
    const CPUMonitor& m = m_monitor;
    // Computed before the folded check because the sparkline needs it as well as the graph.
    const double peak = activityPeak(m_disk.activityHistory());
    setSummary(ReadingText::format("%.0f%%", m.diskUsedPercent()));
    setSparkline(m_disk.activityHistory(), peak);
    if (!isExpanded()) return;
    // The bar's name and figures are gathered into one value, so a single comparison decides
    // whether the bar has to be updated.
    const UsageBarRow::Content bar{QStringLiteral("SSD · ") + m.diskVolumeName(), m.diskUsedGB(), m.diskFreeGB(),
                                   m.diskTotalGB(), m.diskUsedPercent()};
    if (!(m_bar->content() == bar)) m_bar->setContent(bar);
    if (m_graph->maxValue() != peak) m_graph->setMaxValue(peak);
    if (m_graph->history() != m_disk.activityHistory()) m_graph->setHistory(m_disk.activityHistory());
    m_read->setValue(ReadingText::format("%.1f MB/s", m_disk.readMBps()));
    m_write->setValue(ReadingText::format("%.1f MB/s", m_disk.writeMBps()));
}

}  // namespace vantle
