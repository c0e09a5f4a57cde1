#pragma once

#include <QDateTime>
#include <QString>

namespace vantle {

// Posts the program's notification banners (the advisor's and the low-battery
// notices), at most one per identifier every 120 s. Main thread only.
class AdvisorNotificationCenter {
public:
    // Drops the banner when the same identifier was accepted less than 120 s
    // before `now`; otherwise records `now` (whatever becomes of the banner)
    // and shows it 0.15 s later as a new notification with the default sound.
    static void post(const QString& identifier, const QString& title, const QString& body,
                     const QDateTime& now = QDateTime::currentDateTimeUtc());

    // "Vantle — Critical Temperature", posted as "kelvas.temp.critical".
    static void notifyCriticalTemp(double temperature, double limit,
                                   const QDateTime& now = QDateTime::currentDateTimeUtc());
    // "Vantle — Thermal Critical", posted as "kelvas.thermal.critical".
    static void notifyThermalCritical(const QString& stateName, double temperature,
                                      const QDateTime& now = QDateTime::currentDateTimeUtc());
    static QString criticalTempBody(double temperature, double limit);
    static QString thermalCriticalBody(const QString& stateName, double temperature);

    static inline const QString kCriticalTempIdentifier = QStringLiteral("kelvas.temp.critical");
    static inline const QString kThermalCriticalIdentifier = QStringLiteral("kelvas.thermal.critical");
    static constexpr double kMinimumSpacingSeconds = 120;
    static constexpr int kDeliveryDelayMs = 150;
};

}  // namespace vantle
