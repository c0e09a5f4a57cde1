#include "foundation/advisor_notification_center.h"

#include "platform/desktop_notifications.h"

#include <QHash>

namespace vantle::AdvisorNotificationCenter {

namespace {
// When each identifier was last accepted; this run only.
QHash<QString, QDateTime>& lastPosted() {
    static QHash<QString, QDateTime> table;
    return table;
}
}  // namespace

void post(const QString& identifier, const QString& title, const QString& body, const QDateTime& now) {
    auto& table = lastPosted();
    const auto last = table.constFind(identifier);
    if (last != table.constEnd() && last->msecsTo(now) < kMinimumSpacingSeconds * 1000) return;
    table.insert(identifier, now);
    const QString requestIdentifier = identifier + '.' + QString::number(now.toSecsSinceEpoch());
    platform::DesktopNotifications::show({title, body, requestIdentifier}, kDeliveryDelayMs);
}

}  // namespace vantle::AdvisorNotificationCenter
