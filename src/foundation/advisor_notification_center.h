#pragma once

#include <QDateTime>
#include <QString>

namespace vantle {

// Posts the program's notification banners, at most one per identifier every
// 120 s; the texts belong to who posts them (the advisor's own banners:
// `advisor/advisor_banners.h`, the low-battery notices: the battery's
// automation). Main thread only.
namespace AdvisorNotificationCenter {

// Drops the banner when the same identifier was accepted less than 120 s
// before `now`; otherwise records `now` (whatever becomes of the banner)
// and shows it 0.15 s later as a new notification with the default sound.
void post(const QString& identifier, const QString& title, const QString& body,
          const QDateTime& now = QDateTime::currentDateTimeUtc());

inline constexpr double kMinimumSpacingSeconds = 120;
inline constexpr int kDeliveryDelayMs = 150;

}  // namespace AdvisorNotificationCenter

}  // namespace vantle
