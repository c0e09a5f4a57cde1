/*
 * Words two critical alerts and hands each to post under its own fixed identifier, with the time
 * the caller gives. The body builders have no side effects, so the wording can be obtained without
 * posting anything.
 */
#include "advisor/advisor_banners.h"

#include "foundation/number_text.h"

namespace vantle::AdvisorNotificationCenter {

// The limit is rounded here ("%.0f"), where the transcript truncates it.
QString criticalTempBody(double temperature, double limit) {
    // The temperature keeps one decimal while the limit has none: a limit of 92.6 reads as 93°C.
    return QStringLiteral("CPU is ") + NumberText::fixed(temperature, 1) + QStringLiteral("°C — above your ") +
           NumberText::fixed(limit, 0) + QStringLiteral("°C critical limit. Ease load or improve cooling.");
}

QString thermalCriticalBody(const QString& stateName, double temperature) {
    return QStringLiteral("Linux reports ") + stateName + QStringLiteral(" thermal pressure. CPU at ") +
           NumberText::fixed(temperature, 1) + QStringLiteral("°C.");
}

// Does not compare the temperature with the limit; the caller must have found it crossed.
void notifyCriticalTemp(double temperature, double limit, Clock::time_point now) {
    post(kCriticalTempIdentifier, QStringLiteral("Vantle — Critical Temperature"), criticalTempBody(temperature, limit),
         now);
}

void notifyThermalCritical(const QString& stateName, double temperature, Clock::time_point now) {
    post(kThermalCriticalIdentifier, QStringLiteral("Vantle — Thermal Critical"),
         thermalCriticalBody(stateName, temperature), now);
}

}  // namespace vantle::AdvisorNotificationCenter
