#include "foundation/advisor_notification_center.h"

#include "foundation/number_text.h"
#include "platform/desktop_notifications.h"

#include <QHash>

namespace vantle {

namespace {
// When each identifier was last accepted; this run only.
QHash<QString, QDateTime>& lastPosted() {
    static QHash<QString, QDateTime> table;
    return table;
}
}  // namespace

void AdvisorNotificationCenter::post(const QString& identifier, const QString& title, const QString& body,
                                     const QDateTime& now) {
    auto& table = lastPosted();
    const auto last = table.constFind(identifier);
    if (last != table.constEnd() && last->msecsTo(now) < kMinimumSpacingSeconds * 1000) return;
    table.insert(identifier, now);
    const QString requestIdentifier = identifier + '.' + QString::number(now.toSecsSinceEpoch());
    platform::DesktopNotifications::show({title, body, requestIdentifier}, kDeliveryDelayMs);
}

// The limit is rounded here ("%.0f"), where the transcript truncates it.
QString AdvisorNotificationCenter::criticalTempBody(double temperature, double limit) {
    return QStringLiteral("CPU is ") + NumberText::fixed(temperature, 1) + QStringLiteral("°C — above your ") +
           NumberText::fixed(limit, 0) + QStringLiteral("°C critical limit. Ease load or improve cooling.");
}

QString AdvisorNotificationCenter::thermalCriticalBody(const QString& stateName, double temperature) {
    return QStringLiteral("Linux reports ") + stateName + QStringLiteral(" thermal pressure. CPU at ") +
           NumberText::fixed(temperature, 1) + QStringLiteral("°C.");
}

void AdvisorNotificationCenter::notifyCriticalTemp(double temperature, double limit, const QDateTime& now) {
    post(kCriticalTempIdentifier, QStringLiteral("Vantle — Critical Temperature"), criticalTempBody(temperature, limit),
         now);
}

void AdvisorNotificationCenter::notifyThermalCritical(const QString& stateName, double temperature,
                                                      const QDateTime& now) {
    post(kThermalCriticalIdentifier, QStringLiteral("Vantle — Thermal Critical"),
         thermalCriticalBody(stateName, temperature), now);
}

}  // namespace vantle
