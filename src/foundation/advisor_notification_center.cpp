/*
 * Filters banners through a table of the last accepted time per identifier, and passes the
 * accepted ones to the desktop's notifications with a short delay.
 */
#include "foundation/advisor_notification_center.h"

#include "platform/desktop_notifications.h"

#include <QHash>

namespace vantle::AdvisorNotificationCenter {

namespace {
// When each identifier was last accepted; this run only.
QHash<QString, Clock::time_point>& lastPosted() {
    static QHash<QString, Clock::time_point> table;
    return table;
}
}  // namespace

void post(const QString& identifier, const QString& title, const QString& body, Clock::time_point now,
          const QDateTime& wallNow) {
    auto& table = lastPosted();
    const auto last = table.constFind(identifier);
    // A dropped post leaves the stored time alone, so repeated tries do not prolong the silence:
    // after one accepted at 0 s, 119 s is dropped and 120 s passes.
    if (last != table.constEnd() && now - *last < kMinimumSpacing) return;
    table.insert(identifier, now);
    const QString requestIdentifier = identifier + '.' + QString::number(wallNow.toSecsSinceEpoch());
    platform::DesktopNotifications::show({title, body, requestIdentifier}, kDeliveryDelayMs);
}

}  // namespace vantle::AdvisorNotificationCenter
