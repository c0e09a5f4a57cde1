/*
 * Shows memory use as a header percentage, a usage bar, four detail rows and an optional list of
 * the processes using the most memory. Memory figures come from the CPU monitor and the list from
 * the process monitor. A refresh stops after the header when the section is folded, and before the
 * list when processes are switched off. Labels are set by applyTexts, matched to the rows by
 * index.
 */
#include "monitor_ui/monitor_memory_section_view.h"

#include "monitor_ui/process_list_demand.h"
#include "monitor_ui/top_processes_block.h"
#include "monitor_ui/usage_bar_row.h"
#include "sampling/cpu_monitor.h"
#include "sampling/process_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/monitor_row.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"

#include <QVBoxLayout>

namespace vantle {
namespace {

// The order must match the fixed indices in refresh: pressure 0, wired 1, compressed 2, swap 3.
const QStringList kMemoryRowKeys{QStringLiteral("row.pressure"), QStringLiteral("row.wired"),
                                 QStringLiteral("row.compressed"), QStringLiteral("row.swap")};

}  // namespace

// The match is exact and case-sensitive. Any other text, including an empty one or "warning" in
// lower case, gets green.
QColor MonitorMemorySectionView::pressureColor(const QString& pressure) {
    if (pressure == u"Critical") return ThemePalette::red();
    if (pressure == u"Warning") return ThemePalette::orange();
    return ThemePalette::green();
}

MonitorMemorySectionView::MonitorMemorySectionView(CPUMonitor& monitor, ProcessMonitor& processes,
                                                   std::function<void()> onMemoryTap, QWidget* parent)
    : MonitorSection(QString(), ThemePalette::purple(), SettingsKeys::sectionExpandedMemory, parent),
      m_monitor(monitor),
      m_processes(processes) {
    m_bar = new UsageBarRow({}, std::move(onMemoryTap));
    content()->addWidget(m_bar);
    // One row is made per key, so a key added to the list gets a row and a label by itself, but
    // its value must still be set in refresh.
    for (int i = 0; i < kMemoryRowKeys.size(); ++i) {
        m_rows.append(new MonitorRow(QString(), QString()));
        content()->addWidget(m_rows.last());
    }
    m_processBlock = new TopProcessesBlock(QStringLiteral("processes.topRam"), QStringLiteral("processes.col.ram"),
                                           ProcessHighlight::memory);
    content()->addWidget(m_processBlock);
    new ProcessListDemand(m_processes, m_processBlock);

    follow({&m_monitor, &m_processes});
}

void MonitorMemorySectionView::applyTexts() {
    // The process block holds texts of its own, so it has to be told separately from the rows.
    m_processBlock->applyTexts();
    setTitle(DisplayPreferencesStore::localized(QStringLiteral("section.memory")));
    for (int i = 0; i < kMemoryRowKeys.size(); ++i)
        m_rows[i]->setLabel(DisplayPreferencesStore::localized(kMemoryRowKeys[i]));
}

void MonitorMemorySectionView::refresh() {
    const CPUMonitor& m = m_monitor;
    setSummary(ReadingText::format("%.0f%%", m.memoryUsedPercent()));
    setSparkline(m.memoryHistory(), 100);
    if (!isExpanded()) return;
    const UsageBarRow::Content bar{QStringLiteral("RAM"), m.memoryUsedGB(), m.memoryFreeGB(), m.memoryTotalGB(),
                                   m.memoryUsedPercent()};
    // The bar is touched only when its label or one of its figures differs from what it already
    // holds.
    if (!(m_bar->content() == bar)) m_bar->setContent(bar);
    // The monitor's pressure text is shown as delivered, not translated, and the same text picks
    // the colour. Changing the monitor's wording would therefore also change the colour.
    m_rows[0]->setValue(m.memoryPressure());
    m_rows[0]->setValueColor(pressureColor(m.memoryPressure()));
    m_rows[1]->setValue(ReadingText::format("%.1f GB", m.memoryWiredGB()));
    m_rows[2]->setValue(ReadingText::format("%.1f GB", m.memoryCompressedGB()));
    m_rows[3]->setValue(ReadingText::format("%.1f GB", m.memorySwapGB()));

    const bool showProcesses = UICustomizationStore::shared().showProcesses();
    // Set on each expanded refresh, before the return, so the block follows the option both ways.
    // The list is passed on only when it will be seen.
    m_processBlock->setVisible(showProcesses);
    if (!showProcesses) return;
    m_processBlock->setProcesses(m_processes.topByMemory());
}

}  // namespace vantle
