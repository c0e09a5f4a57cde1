/*
 * Stacks the header, the banner and the sections in one column and decides which sections show.
 * The setting, panel and store signals all end in applySettings(), which works out the visibility
 * of each section afresh from the current values, so no signal has to carry its value. Show, move
 * and resize events of the column end in catchUpSections(), which lets sections show the readings
 * they held back while out of view.
 */
#include "monitor_ui/monitor_modern_tab_view.h"

#include "monitor_ui/estimated_temp_banner.h"
#include "monitor_ui/monitor_battery_section_view.h"
#include "monitor_ui/monitor_cpu_section_view.h"
#include "monitor_ui/monitor_disk_section_view.h"
#include "monitor_ui/monitor_gpu_section_view.h"
#include "monitor_ui/monitor_memory_section_view.h"
#include "monitor_ui/monitor_modern_header_view.h"
#include "monitor_ui/monitor_network_section_view.h"
#include "monitor_ui/monitor_sensors_section_view.h"
#include "monitor_ui/monitor_tools_section_view.h"
#include "monitor_ui/panel_background.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "settings/monitor_panel.h"
#include "settings/section_expansion_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace vantle {

bool MonitorModernTabView::showsNetwork() { return SettingsKeys::showNetworkUI.value(); }

bool MonitorModernTabView::showsSensors() {
    return UICustomizationStore::shared().showFans() || DeveloperModeStore::shared().showRawSensors();
}

MonitorModernTabView::MonitorModernTabView(const MonitorTabMonitors& monitors,
                                           std::function<void(StatDetailKind)> toggle, QWidget* parent)
    : QWidget(parent), m_monitors(monitors) {
    // The sections read their switches as they are built: carry the old key over first.
    SectionExpansionStore::migrateLegacyKeys();
    // Both lambdas copy `toggle`, so each section owns its callback and can call it long after the
    // constructor's parameter is gone.
    const auto tap = [toggle](StatDetailKind kind) { return [toggle, kind] { toggle(kind); }; };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new MonitorModernHeaderView(m_monitors.cpu);
    m_banner = new EstimatedTempBanner;
    m_battery = new MonitorBatterySectionView(m_monitors.battery, m_monitors.cpu, m_monitors.processes,
                                              tap(StatDetailKind::battery), tap(StatDetailKind::cpuPower));
    m_cpu = new MonitorCPUSectionView(m_monitors.cpu, m_monitors.processes, tap(StatDetailKind::temperature));
    m_gpu = new MonitorGPUSectionView(m_monitors.gpu, m_monitors.cpu);
    m_memory = new MonitorMemorySectionView(m_monitors.cpu, m_monitors.processes, tap(StatDetailKind::memory));
    m_disk = new MonitorDiskSectionView(m_monitors.cpu, m_monitors.disk, tap(StatDetailKind::storage));
    m_network = new MonitorNetworkSectionView(m_monitors.network, m_monitors.weather,
                                              SettingsKeys::showWeather.value());
    m_sensors = new MonitorSensorsSectionView(m_monitors.sensors);
    m_tools = new MonitorToolsSectionView(m_monitors.btc, m_monitors.stress, m_monitors.bench);
    for (QWidget* piece : std::initializer_list<QWidget*>{m_header, m_banner, m_battery, m_cpu, m_gpu, m_memory, m_disk,
                                                          m_network, m_sensors, m_tools}) {
        // The pieces were made without a parent; the column belongs to this widget, so adding them
        // makes them its direct children. visibleSections() and catchUpSections() find the
        // sections that way.
        column->addWidget(piece);
    }
    // Takes the leftover height, so the pieces stay packed at the top when few sections are shown
    // or open.
    column->addStretch(1);

    PanelBackground::fillTree(this);
    PanelBackground::paintColumn(this);

    onAnySettingChange(
        this, [this] { applySettings(); }, SettingsKeys::showNetworkUI, SettingsKeys::showWeather);
    connect(&UICustomizationStore::shared(), &UICustomizationStore::showFansChanged, this, [this] { applySettings(); });
    connect(&DeveloperModeStore::shared(), &DeveloperModeStore::showRawSensorsChanged, this,
            [this] { applySettings(); });
    onPanelVisibilityChange(this, [this] { applySettings(); });
    EstimatedTempBanner::showWhileEstimated(m_banner, m_monitors.cpu);
    // The signals above report later changes only; this call sets the state the tab starts with.
    applySettings();
}

// Conditions are combined, not ranked: with the network panel visible but showNetworkUI off, the
// pair holds false and the section is hidden. A new condition needs both its term here and a
// connection in the constructor.
void MonitorModernTabView::applySettings() {
    // Each section is a panel: its switch on the Monitor page hides it, beside the section's own conditions.
    const std::pair<MonitorSection*, bool> sections[] = {
        {m_battery, isPanelVisible(MonitorPanel::battery)},
        {m_cpu, isPanelVisible(MonitorPanel::cpu)},
        {m_gpu, isPanelVisible(MonitorPanel::gpu)},
        {m_memory, isPanelVisible(MonitorPanel::memory)},
        {m_disk, isPanelVisible(MonitorPanel::disk)},
        {m_network, isPanelVisible(MonitorPanel::network) && showsNetwork()},
        {m_sensors, isPanelVisible(MonitorPanel::sensors) && showsSensors()},
        {m_tools, isPanelVisible(MonitorPanel::settings)},
    };
    for (const auto& [section, shown] : sections) section->setVisible(shown);
    // Weather is a part of the network section, not a panel. The setter ignores an unchanged
    // value, so running this after an unrelated switch starts no fetch.
    m_network->setShowWeather(SettingsKeys::showWeather.value());
}

// Children are listed in the order they were added, which is the column's order; raising or
// lowering a section would change it. isHidden() asks about the section's own switch, so sections
// still count while the whole tab is off screen, where isVisible() would be false for them.
QList<MonitorSection*> MonitorModernTabView::visibleSections() const {
    QList<MonitorSection*> out;
    for (MonitorSection* section : findChildren<MonitorSection*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!section->isHidden()) out.append(section);
    }
    return out;
}

void MonitorModernTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window; the keys are
    // carried over only when the program shows the tab.
    if (!event->spontaneous()) SectionExpansionStore::migrateLegacyKeys();
    catchUpSections();
}

void MonitorModernTabView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Qt sends a move event to the widget that moved and not to its children, so the sections
    // cannot notice scrolling themselves.
    catchUpSections();
}

void MonitorModernTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    catchUpSections();
}

// Visits hidden sections too. One without held-back readings returns at once, and a hidden one
// with some is not in view, so it keeps its mark for a later call.
void MonitorModernTabView::catchUpSections() {
    for (MonitorSection* section : findChildren<MonitorSection*>(QString(), Qt::FindDirectChildrenOnly)) {
        section->catchUp();
    }
}

}  // namespace vantle
