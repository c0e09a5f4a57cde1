#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

namespace vantle {

// Posts the program's notification banners, at most one per identifier every
// 120 s; the texts belong to who posts them (the advisor's own banners:
// `advisor/advisor_banners.h`, the low-battery notices: the battery's
// automation). Main thread only.
namespace AdvisorNotificationCenter {

// The spacing is kept on the monotonic clock: a step of the wall clock
// neither mutes a banner for as long as the step nor lets one through early.
using Clock = std::chrono::steady_clock;

// Drops the banner when the same identifier was accepted less than 120 s
// before `now`; otherwise records `now` (whatever becomes of the banner)
// and shows it 0.15 s later as a new notification with the default sound,
// its request named after the whole seconds of `wallNow`.
void post(const QString& identifier, const QString& title, const QString& body, Clock::time_point now = Clock::now(),
          const QDateTime& wallNow = QDateTime::currentDateTimeUtc());

inline constexpr std::chrono::seconds kMinimumSpacing{120};
inline constexpr int kDeliveryDelayMs = 150;

}  // namespace AdvisorNotificationCenter

}  // namespace vantle
