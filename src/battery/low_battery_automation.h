#pragma once

#include "battery/battery_snapshot.h"
#include "foundation/advisor_notification_center.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace vantle {

class BatteryMonitor;

// Reacts to a draining battery: at 20 % and below on battery it dims the panel
// and mutes the stress tools, and posts a low banner at most hourly (11-20 %)
// and a critical one at most every 30 minutes (10 % and below). Four switches
// in the user defaults, on when never written, turn it and each action off.
class LowBatteryAutomation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLowPowerDim READ isLowPowerDim NOTIFY isLowPowerDimChanged)
    Q_PROPERTY(bool muteStressTools READ muteStressTools NOTIFY muteStressToolsChanged)
    Q_PROPERTY(bool automationEnabled READ automationEnabled WRITE setAutomationEnabled)
    Q_PROPERTY(bool notifyEnabled READ notifyEnabled WRITE setNotifyEnabled)
    Q_PROPERTY(bool dimEnabled READ dimEnabled WRITE setDimEnabled)
    Q_PROPERTY(bool muteStressEnabled READ muteStressEnabled WRITE setMuteStressEnabled)
public:
    static LowBatteryAutomation& shared();

    bool isLowPowerDim() const { return m_isLowPowerDim; }
    bool muteStressTools() const { return m_muteStressTools; }

    // Each read goes to the user defaults; absent reads as true.
    bool automationEnabled() const;
    bool notifyEnabled() const;
    bool dimEnabled() const;
    bool muteStressEnabled() const;
    void setAutomationEnabled(bool value);
    void setNotifyEnabled(bool value);
    void setDimEnabled(bool value);
    void setMuteStressEnabled(bool value);

    // Main thread. The flags change in a block queued on the main thread; the
    // banner, its time stamp and the log line happen before this returns.
    void evaluate(const BatteryMonitor& monitor);
    // Reads the presence, the charge state and the level; a level no source
    // read (0 from a phantom battery) dims, mutes and warns nothing. The
    // stored times of the last banners outlive the run, so they are wall
    // clock; one later than now (the clock went back) counts as now.
    // `monotonicNow` is the poster's.
    void evaluate(const BatterySnapshot& battery, double nowSecondsSince1970,
                  AdvisorNotificationCenter::Clock::time_point monotonicNow = AdvisorNotificationCenter::Clock::now());
    // The banner texts, handed to the advisor's poster.
    static void postNotification(
        int level, bool critical,
        AdvisorNotificationCenter::Clock::time_point now = AdvisorNotificationCenter::Clock::now(),
        const QDateTime& wallNow = QDateTime::currentDateTimeUtc());

Q_SIGNALS:
    void isLowPowerDimChanged();
    void muteStressToolsChanged();

private:
    LowBatteryAutomation() = default;
    void setFlags(bool dim, bool mute);

    bool m_isLowPowerDim = false;
    bool m_muteStressTools = false;
};

}  // namespace vantle
