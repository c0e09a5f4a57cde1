/*
 * Builds the CPU section's widgets once and afterwards only pushes new readings into them. Each
 * refresh updates the header's accent, summary and sparkline, and goes on to the body only while
 * the section is expanded. Labels arrive separately through applyTexts, which is why the
 * constructor creates its rows with empty text. Rows are addressed by position, so the key table,
 * the row list and the indices used when values are set must keep one order.
 */
#include "monitor_ui/monitor_cpu_section_view.h"

#include "monitor_ui/process_list_demand.h"
#include "monitor_ui/core_row_stack.h"
#include "monitor_ui/graph_view.h"
#include "ui_kit/monitor_row.h"
#include "monitor_ui/top_processes_block.h"
#include "monitor_ui/pressable_container.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/pressable_view.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"
#include "ui_kit/ui_metrics.h"

#include <QVBoxLayout>

#include <iterator>

namespace vantle {
namespace {

// "row.temperature" has to stay at index 4, the row the constructor puts inside the button. Moving
// a key without moving its value in refreshBody would leave a label beside another row's reading.
const char* const kRowKeys[] = {"row.usage", "row.loadAvg", "row.uptime", "row.clock", "row.temperature"};

}  // namespace

MonitorCPUSectionView::MonitorCPUSectionView(CPUMonitor& monitor, ProcessMonitor& processes,
                                             std::function<void()> onTemperatureTap, QWidget* parent)
    : MonitorSection(QString(), QColor(), SettingsKeys::sectionExpandedCPU, parent),
      m_monitor(monitor),
      m_processes(processes) {
    m_graph = new GraphView;
    content()->addWidget(m_graph);
    for (int i = 0; i < int(std::size(kRowKeys)); ++i) m_rows.append(new MonitorRow(QString(), QString()));
    // Index 4 is left out here because it goes into the button's own layout below.
    for (int i = 0; i < 4; ++i) content()->addWidget(m_rows[i]);
    // The whole temperature row is the button.
    m_temperatureButton = new PressableContainer(std::move(onTemperatureTap));
    auto* pressBox = new QVBoxLayout(m_temperatureButton);
    pressBox->setContentsMargins(0, 0, 0, 0);
    pressBox->addWidget(m_rows[4]);
    // The row fills the button, so it would otherwise be the widget under the pointer. With this
    // attribute mouse events pass through it to the button.
    m_rows[4]->setAttribute(Qt::WA_TransparentForMouseEvents);
    content()->addWidget(m_temperatureButton);
    m_cores = new CoreRowStack(4);
    content()->addWidget(m_cores);

    m_processBlock = new TopProcessesBlock(QStringLiteral("processes.topCpu"), QStringLiteral("processes.col.cpu"),
                                           ProcessHighlight::cpu);
    content()->addWidget(m_processBlock);
    new ProcessListDemand(m_processes, m_processBlock);

    follow({&m_monitor, &m_processes});
}

// Looks up by text key, not by the translated label: "row.clock" gives m_rows[3]. An unknown key
// gives null, so the caller has to check.
MonitorRow* MonitorCPUSectionView::row(const QString& key) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (key == QLatin1String(kRowKeys[i])) return m_rows[i];
    }
    return nullptr;
}

void MonitorCPUSectionView::applyTexts() {
    m_processBlock->applyTexts();
    setTitle(DisplayPreferencesStore::localized("section.cpu"));
    for (int i = 0; i < m_rows.size(); ++i) m_rows[i]->setLabel(DisplayPreferencesStore::localized(kRowKeys[i]));
}

void MonitorCPUSectionView::refresh() {
    setAccent(UICustomizationStore::shared().accentColor());
    setSummary(ReadingText::format("%.0f%%", m_monitor.totalUsage()));
    // Usage is a percentage, so the scale is fixed at 100 and a quiet history stays low instead of
    // being stretched to its own peak.
    setSparkline(m_monitor.usageHistory(), 100);
    // A folded body is not kept current: it catches up when it opens.
    if (isExpanded()) refreshBody();
}

void MonitorCPUSectionView::refreshBody() {
    const CPUMonitor& m = m_monitor;
    // One colour, taken from the total usage, serves both the graph and the usage value, so the
    // two agree.
    const QColor load = UICustomizationStore::cpuColor(m.totalUsage());
    m_graph->setFixedHeight(int(UIMetrics::of(this).graphHeight));
    // A refresh may bring the same colour or history as before; the graph is then left alone.
    if (m_graph->color() != load) m_graph->setColor(load);
    if (m_graph->history() != m.usageHistory()) m_graph->setHistory(m.usageHistory());
    m_rows[0]->setValue(ReadingText::format("%.1f%%", m.totalUsage()));
    m_rows[0]->setValueColor(load);
    // Averages of 1.5, 1.25 and 0.9 read "1.50 · 1.25 · 0.90", shortest period first.
    m_rows[1]->setValue(ReadingText::format("%.2f", m.loadAverage1()) + QStringLiteral(" · ") +
                        ReadingText::format("%.2f", m.loadAverage5()) + QStringLiteral(" · ") +
                        ReadingText::format("%.2f", m.loadAverage15()));
    m_rows[2]->setValue(CPUMonitor::formatUptime(m.systemUptime()));
    m_rows[3]->setValue(ReadingText::format("%.0f / %.0f MHz", m.baseClock(), m.boostClock()));
    m_rows[4]->setValue(ReadingText::format("%.0f °C", m.temperature()));
    m_rows[4]->setValueColor(UICustomizationStore::temperatureColor(m.temperature()));
    m_cores->setCores(m.cores(), m.efficiencyCoreCount());

    const bool showProcesses = UICustomizationStore::shared().showProcesses();
    // Visibility is set before the early return so that switching the option off also hides a
    // block already on screen. While hidden, the block gets no new list.
    m_processBlock->setVisible(showProcesses);
    if (!showProcesses) return;
    m_processBlock->setProcesses(m_processes.topByCPU());
}

}  // namespace vantle
