#include "lab/throttle_cosplay.h"

#include "platform/notification_center.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"

namespace vantle {

bool ThrottleCosplay::isEnabled() { return SettingsKeys::throttleCosplay.value(); }

void ThrottleCosplay::setEnabled(bool enabled) {
    SettingsKeys::throttleCosplay.set(enabled);
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
}

std::optional<QStringView> ThrottleCosplay::menuBarBadge() {
    if (!isEnabled()) return std::nullopt;
    const CPUMonitor& cpu = CPUMonitor::shared();
    return badgeFor(cpu.temperature(), cpu.totalUsage());
}

std::optional<QStringView> ThrottleCosplay::badgeFor(double temperature, double cpuLoad) {
    if (temperature >= 92 || cpuLoad >= 95) return QStringView(u"🔥THRTL");
    // The larger of the two against 85, said so that a reading that is not a
    // number never decides it.
    if (temperature >= 85 || cpuLoad >= 85) return QStringView(u"🔥");
    return std::nullopt;
}

}  // namespace vantle
