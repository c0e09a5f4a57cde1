#pragma once

#include "foundation/advisor_notification_center.h"

#include <QString>

namespace vantle {

// The advisor's own banners, posted through the rate-limited poster.
namespace AdvisorNotificationCenter {

// "Vantle — Critical Temperature", posted as "kelvas.temp.critical".
void notifyCriticalTemp(double temperature, double limit, Clock::time_point now = Clock::now());
// "Vantle — Thermal Critical", posted as "kelvas.thermal.critical".
void notifyThermalCritical(const QString& stateName, double temperature, Clock::time_point now = Clock::now());
QString criticalTempBody(double temperature, double limit);
QString thermalCriticalBody(const QString& stateName, double temperature);

inline const QString kCriticalTempIdentifier = QStringLiteral("kelvas.temp.critical");
inline const QString kThermalCriticalIdentifier = QStringLiteral("kelvas.thermal.critical");

}  // namespace AdvisorNotificationCenter

}  // namespace vantle
