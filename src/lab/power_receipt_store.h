#pragma once

#include "lab/ghost_load_row.h"
#include "platform/wake_sharing.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>

#include <chrono>

namespace vantle {

// The power receipt: the package energy and the time on battery and on
// external power since the session began, counted every 5 s, and printed as
// Markdown. A session begins at launch and at each reset; its start is
// written to the user defaults. Time is counted on the monotonic clock, so a
// step of the wall clock adds nothing; only the session's start is a date.
// Main thread.
class PowerReceiptStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(double wattSeconds READ wattSeconds NOTIFY wattSecondsChanged)
    Q_PROPERTY(QDateTime sessionStart READ sessionStart NOTIFY sessionStartChanged)
    Q_PROPERTY(double onBatterySeconds READ onBatterySeconds NOTIFY onBatterySecondsChanged)
    Q_PROPERTY(double onACSeconds READ onACSeconds NOTIFY onACSecondsChanged)
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kTickInterval{5000};
    // A longer gap (a stall) adds nothing; a sleep the monotonic clock does not count.
    static constexpr double kMaxGapSeconds = 30;

    // What one tick reads of the monitors.
    struct Readings {
        double packageWatts = 0;
        bool batteryPresent = false;
        bool onAC = false;
        bool charging = false;
    };

    static PowerReceiptStore& shared();
    // Begins a session at `wallNow`, counted from `now`.
    explicit PowerReceiptStore(const QDateTime& wallNow = QDateTime::currentDateTimeUtc(),
                               Clock::time_point now = Clock::now());

    double wattSeconds() const { return m_wattSeconds; }
    const QDateTime& sessionStart() const { return m_sessionStart; }
    double onBatterySeconds() const { return m_onBatterySeconds; }
    double onACSeconds() const { return m_onACSeconds; }
    double sessionWh() const { return m_wattSeconds / 3600; }

    // Ticks every 5 s from now on; a second start does nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    void tick();
    void tickAt(Clock::time_point now, const Readings& readings);
    void reset(const QDateTime& wallNow = QDateTime::currentDateTimeUtc(), Clock::time_point now = Clock::now());
    // The receipt, with up to five of the ghost-load rows.
    QString markdown(const QList<GhostLoadRow>& ghostRows) const;
    // The locale's medium date and short time.
    static QString mediumDateTime(const QDateTime& time, const QLocale& locale);

Q_SIGNALS:
    void wattSecondsChanged();
    void sessionStartChanged();
    void onBatterySecondsChanged();
    void onACSecondsChanged();
    // After every counted tick, beside the changes of the values themselves.
    void ticked();

private:
    void beginSession(const QDateTime& wallNow, Clock::time_point now);

    double m_wattSeconds = 0;
    QDateTime m_sessionStart;
    double m_onBatterySeconds = 0;
    double m_onACSeconds = 0;
    Clock::time_point m_lastTick;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
