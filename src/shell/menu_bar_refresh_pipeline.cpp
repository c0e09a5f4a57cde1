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

namespace vantle {

MenuBarRefreshPipeline::MenuBarRefreshPipeline(platform::StatusItem* item, QObject* parent)
    : QObject(parent), m_statusItem(item) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    m_debounce.setTimerType(Qt::PreciseTimer);
    connect(&m_debounce, &QTimer::timeout, this, &MenuBarRefreshPipeline::refreshStatusItem);
}

template <typename Object, typename Signal>
void MenuBarRefreshPipeline::watch(Object& object, Signal changed) {
    // Delivered through the main loop, as the monitors' changes arrive there.
    m_subscriptions.append(connect(&object, changed, this, &MenuBarRefreshPipeline::trigger, Qt::QueuedConnection));
}

void MenuBarRefreshPipeline::cancelSubscriptions() {
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions)) disconnect(subscription);
    m_subscriptions.clear();
    m_debounce.stop();
}

void MenuBarRefreshPipeline::rebuildRefreshPipeline() {
    cancelSubscriptions();
    const QList<MenuBarSlot> slots = MenuBarConfig::slots();
    const auto enabled = [&slots](MenuBarSlot slot) { return slots.contains(slot); };

    CPUMonitor& cpu = CPUMonitor::shared();
    watch(cpu, &CPUMonitor::totalUsageChanged);
    watch(cpu, &CPUMonitor::isLowPowerModeEnabledChanged);
    if (enabled(MenuBarSlot::temp)) watch(cpu, &CPUMonitor::temperatureChanged);
    if (enabled(MenuBarSlot::power)) watch(cpu, &CPUMonitor::packagePowerWattsChanged);
    if (enabled(MenuBarSlot::ram)) watch(cpu, &CPUMonitor::memoryUsedPercentChanged);
    if (enabled(MenuBarSlot::network)) watch(NetworkMonitor::shared(), &NetworkMonitor::downloadMbpsChanged);
    if (enabled(MenuBarSlot::battery)) {
        BatteryMonitor& battery = BatteryMonitor::shared();
        watch(battery, &BatteryMonitor::levelPercentChanged);
        watch(battery, &BatteryMonitor::isChargingChanged);
        watch(battery, &BatteryMonitor::isOnACChanged);
        watch(battery, &BatteryMonitor::chargeWattsChanged);
        watch(battery, &BatteryMonitor::chargeRateTextChanged);
        watch(battery, &BatteryMonitor::timeRemainingMinutesChanged);
        watch(battery, &BatteryMonitor::timeToFullMinutesChanged);
    }
    if (enabled(MenuBarSlot::btc)) watch(BTCPriceMonitor::shared(), &BTCPriceMonitor::priceUSDChanged);
    // Read here only: a change of the whisper setting counts from the next rebuild.
    const bool whisperMode = SettingsKeys::whisperMode.value();
    if (enabled(MenuBarSlot::weather) || whisperMode) {
        watch(cpu, &CPUMonitor::temperatureChanged);
        watch(CompileFarmDetector::shared(), &CompileFarmDetector::isBuildingChanged);
    }
    // A subscription starts with the value it finds, so a rebuild re-renders once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_subscriptions.isEmpty()) trigger();
        },
        Qt::QueuedConnection);
}

void MenuBarRefreshPipeline::trigger() { m_debounce.start(); }

void MenuBarRefreshPipeline::refreshStatusItem() {
    if (!m_statusItem) return;
    MenuBarIconManager::shared().applyIcon(m_statusItem);
    m_statusItem->setTitle(MenuBarStatusFormatter::statusItemTitle());
    Q_EMIT statusItemRefreshed();
}

}  // namespace vantle
