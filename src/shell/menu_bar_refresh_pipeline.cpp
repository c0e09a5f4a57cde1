#include "shell/menu_bar_refresh_pipeline.h"

#include "battery/battery_monitor.h"
#include "lab/compile_farm_detector.h"
#include "platform/status_item.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "shell/menu_bar_icon_manager.h"
#include "status/menu_bar_status_formatter.h"
#include "settings/whisper_sensitivity.h"

#include <utility>

namespace vantle {

MenuBarRefreshPipeline::MenuBarRefreshPipeline(platform::StatusItem* item, QObject* parent)
    : QObject(parent), m_statusItem(item) {}

template <typename Object, typename Signal>
void MenuBarRefreshPipeline::watch(Object& object, Signal changed) {
    // Delivered through the main loop, as the monitors' changes arrive there.
    m_subscriptions.append(connect(&object, changed, this, &MenuBarRefreshPipeline::trigger, Qt::QueuedConnection));
}

void MenuBarRefreshPipeline::cancelSubscriptions() {
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions)) disconnect(subscription);
    m_subscriptions.clear();
    m_renderDue = false;
    m_rebuilt = false;
}

void MenuBarRefreshPipeline::rebuildRefreshPipeline() {
    cancelSubscriptions();
    const QList<MenuBarSlot> slots = MenuBarConfig::slots();
    const auto enabled = [&slots](MenuBarSlot slot) { return slots.contains(slot); };

    // The load is always shown; the temperature, power and memory slots show the same snapshot.
    watch(CPUMonitor::shared(), &CPUMonitor::snapshotChanged);
    if (enabled(MenuBarSlot::network)) watch(NetworkMonitor::shared(), &NetworkMonitor::snapshotChanged);
    if (enabled(MenuBarSlot::battery)) watch(BatteryMonitor::shared(), &BatteryMonitor::snapshotChanged);
    if (enabled(MenuBarSlot::btc)) watch(BTCPriceMonitor::shared(), &BTCPriceMonitor::snapshotChanged);
    // Read here only: a change of the whisper setting counts from the next rebuild.
    const bool whisperMode = SettingsKeys::whisperMode.value();
    if (enabled(MenuBarSlot::weather) || whisperMode) {
        watch(CompileFarmDetector::shared(), &CompileFarmDetector::isBuildingChanged);
    }
    // A subscription starts with the value it finds, so a rebuild re-renders once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_subscriptions.isEmpty()) return;
            m_rebuilt = true;
            trigger();
        },
        Qt::QueuedConnection);
}

void MenuBarRefreshPipeline::trigger() {
    // Every change of this turn (one hand-over's) is in by the time this runs.
    if (std::exchange(m_renderDue, true)) return;
    QMetaObject::invokeMethod(this, &MenuBarRefreshPipeline::refreshIfShownMoved, Qt::QueuedConnection);
}

void MenuBarRefreshPipeline::refreshStatusItem() {
    if (!m_statusItem) return;
    render(MenuBarIconManager::shared().currentIcon(*m_statusItem), MenuBarStatusFormatter::statusItemTitle());
}

void MenuBarRefreshPipeline::refreshIfShownMoved() {
    if (!std::exchange(m_renderDue, false) || !m_statusItem) return;
    const QIcon& icon = MenuBarIconManager::shared().currentIcon(*m_statusItem);
    const QString title = MenuBarStatusFormatter::statusItemTitle();
    const bool rebuilt = std::exchange(m_rebuilt, false);
    if (!rebuilt && icon.cacheKey() == m_statusItem->icon().cacheKey() && title == m_statusItem->title()) return;
    render(icon, title);
}

void MenuBarRefreshPipeline::render(const QIcon& icon, const QString& title) {
    m_statusItem->setIcon(icon);
    m_statusItem->setTitle(title);
    Q_EMIT statusItemRefreshed();
}

}  // namespace vantle
