/*
 * Reacts to a low battery by setting a dim flag and a mute flag and by posting a banner. Each
 * evaluation takes a snapshot and the current time, works out the flags from the user's settings,
 * and hands them to the main thread, where they are stored and signalled. Banners are limited by a
 * stored time for each of two levels, so the spacing is measured from saved settings and not from
 * this object's state. When the battery is not draining or its level is unknown, both flags are
 * cleared and no banner is posted.
 */
#include "battery/low_battery_automation.h"

#include "battery/battery_monitor.h"
#include "foundation/advisor_notification_center.h"
#include "platform/serial_queue.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"

#include <QDateTime>
#include <QPointer>

namespace vantle {

namespace {

double secondsSince1970() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

}  // namespace

// The instance is never deleted, so it stays usable while other static objects are destroyed at
// exit.
LowBatteryAutomation& LowBatteryAutomation::shared() {
    static LowBatteryAutomation* instance = new LowBatteryAutomation;
    return *instance;
}

bool LowBatteryAutomation::automationEnabled() const { return SettingsKeys::batteryLowAutomation.value(); }
bool LowBatteryAutomation::notifyEnabled() const { return SettingsKeys::batteryLowNotify.value(); }
bool LowBatteryAutomation::dimEnabled() const { return SettingsKeys::batteryLowDim.value(); }
bool LowBatteryAutomation::muteStressEnabled() const { return SettingsKeys::batteryLowMuteStress.value(); }
void LowBatteryAutomation::setAutomationEnabled(bool value) { SettingsKeys::batteryLowAutomation.set(value); }
void LowBatteryAutomation::setNotifyEnabled(bool value) { SettingsKeys::batteryLowNotify.set(value); }
void LowBatteryAutomation::setDimEnabled(bool value) { SettingsKeys::batteryLowDim.set(value); }
void LowBatteryAutomation::setMuteStressEnabled(bool value) { SettingsKeys::batteryLowMuteStress.set(value); }

void LowBatteryAutomation::evaluate(const BatteryMonitor& monitor) { evaluate(monitor.snapshot(), secondsSince1970()); }

void LowBatteryAutomation::evaluate(const BatterySnapshot& battery, double now,
                                    AdvisorNotificationCenter::Clock::time_point monotonicNow) {
    // levelKnown matters here: a level that no source read is 0, which would otherwise pass for a
    // critical battery.
    const bool active = automationEnabled() && battery.isPresent && !battery.isOnAC && !battery.isCharging &&
                        battery.levelKnown;
    QPointer<LowBatteryAutomation> weak(this);
    if (!active) {
        platform::onMain([weak] {
            if (!weak) return;
            // Evaluations repeat while on AC, so a signal goes out only if the flag was really
            // set.
            if (weak->m_isLowPowerDim) {
                weak->m_isLowPowerDim = false;
                Q_EMIT weak->isLowPowerDimChanged();
            }
            if (weak->m_muteStressTools) {
                weak->m_muteStressTools = false;
                Q_EMIT weak->muteStressToolsChanged();
            }
        });
        return;
    }
    const int level = battery.levelPercent;
    const bool low = level <= 20;
    const bool dim = dimEnabled() && low;
    const bool mute = muteStressEnabled() && low;
    platform::onMain([weak, dim, mute] {
        if (weak) weak->setFlags(dim, mute);
    });

    if (!notifyEnabled() || level > 20) return;
    // At 20 or below the battery is low, at 10 or below critical. Each band has its own stamp, so
    // a fall from 11 to 10 can post the critical banner minutes after the low one. The spacing is
    // 1800 s when critical and 3600 s otherwise.
    const bool critical = level <= 10;
    const Setting<double>& stamp = critical ? SettingsKeys::batteryLastNotify10 : SettingsKeys::batteryLastNotify20;
    const double spacing = critical ? 1800 : 3600;
    if (stamp.value() > now) {
        // Kept, it would hold every banner back for as long as the clock went back.
        stamp.set(now);
        return;
    }
    if (now - stamp.value() <= spacing) return;
    // Stored before the banner goes out: a banner the poster drops still counts as sent.
    stamp.set(now);
    postNotification(level, critical, monotonicNow, QDateTime::fromMSecsSinceEpoch(qint64(now * 1000), Qt::UTC));
    DeveloperModeStore::shared().log((critical ? QStringLiteral("low battery critical notify level=")
                                               : QStringLiteral("low battery notify level=")) +
                                         QString::number(level),
                                     QStringLiteral("battery"));
}

// Emits both signals even when a value stays the same, so listeners must cope with repeats. During
// the first signal the mute flag still holds its previous value.
void LowBatteryAutomation::setFlags(bool dim, bool mute) {
    m_isLowPowerDim = dim;
    Q_EMIT isLowPowerDimChanged();
    m_muteStressTools = mute;
    Q_EMIT muteStressToolsChanged();
}

void LowBatteryAutomation::postNotification(int level, bool critical, AdvisorNotificationCenter::Clock::time_point now,
                                            const QDateTime& wallNow) {
    const QString percent = QString::number(level) + '%';
    if (critical) {
        AdvisorNotificationCenter::post(
            QStringLiteral("kelvas.battery.10"), QStringLiteral("Vantle — Critical Battery"),
            QStringLiteral("Battery at ") + percent +
                QStringLiteral(". Plug in soon — stress tools muted and UI dimmed if enabled."),
            now, wallNow);
    } else {
        AdvisorNotificationCenter::post(
            QStringLiteral("kelvas.battery.20"), QStringLiteral("Vantle — Low Battery"),
            QStringLiteral("Battery at ") + percent + QStringLiteral(". Consider plugging in or enabling Power Saver."),
            now, wallNow);
    }
}

}  // namespace vantle
