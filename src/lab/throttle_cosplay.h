#pragma once

#include <QStringView>

#include <optional>

namespace vantle {

// Menu-bar flair: a fire badge in the status title while the machine is hot or
// busy, when the user switched it on. It never changes how the machine runs.
class ThrottleCosplay {
public:
    ThrottleCosplay() = delete;

    // The stored switch; off when absent.
    static bool isEnabled();
    // Stores the switch and has the status item re-rendered, also when it
    // did not change.
    static void setEnabled(bool enabled);
    // The badge for the CPU monitor's readings; none while the switch is off.
    static std::optional<QStringView> menuBarBadge();
    // The badge for a temperature in °C and a load in percent. Static text.
    static std::optional<QStringView> badgeFor(double temperature, double cpuLoad);
};

}  // namespace vantle
