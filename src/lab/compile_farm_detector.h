#pragma once

#include "platform/wake_sharing.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <optional>

namespace vantle {

// Notices that the machine is compiling: build tools seen for 15 s make a
// build, 30 s without them end it, and a 180 s cool-down follows. A build and
// its cool-down boost sampling; each finished build goes to the build ledger.
// Those spans are on the monotonic clock, so a step of the wall clock neither
// hides a build nor keeps a boost for as long as the step; only the ledger's
// dates are wall clock. Main thread, but the flags are safe to read from any
// thread.
class CompileFarmDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)
    Q_PROPERTY(bool isCoolingDown READ isCoolingDown NOTIFY isCoolingDownChanged)
    Q_PROPERTY(QStringList matchedNames READ matchedNames NOTIFY matchedNamesChanged)
    Q_PROPERTY(bool forceSpeaking READ forceSpeaking NOTIFY forceSpeakingChanged)
    Q_PROPERTY(double peakTempThisBuild READ peakTempThisBuild NOTIFY peakTempThisBuildChanged)
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kTickInterval{4000};
    static constexpr std::chrono::seconds kConfirmAfter{15};
    static constexpr std::chrono::seconds kEndAfter{30};
    static constexpr std::chrono::seconds kCoolDown{180};
    // How long a build whose start is unknown is taken to have run.
    static constexpr std::chrono::seconds kAssumedLength{45};

    static CompileFarmDetector& shared();
    // Prerelease builds only, and the mode not switched off (absent counts as on).
    static bool isEnabled();
    // The build tools' process names that count.
    static const QSet<QString>& buildNames();
    // The build tools among the process names: each one's last path
    // component, unique and sorted.
    static QStringList buildToolNames(const QStringList& processNames);

    bool isBuilding() const { return m_isBuilding.load(); }
    bool isCoolingDown() const { return m_isCoolingDown.load(); }
    const QStringList& matchedNames() const { return m_matchedNames; }
    // Asks whisper mode to speak; always equal to `isBuilding`.
    bool forceSpeaking() const { return m_forceSpeaking.load(); }
    // The highest CPU temperature of the current or the last build, °C.
    double peakTempThisBuild() const { return m_peakTempThisBuild; }
    // A build or its cool-down runs and the mode is on.
    bool isBoosting() const;

    // Replaces the 4 s timer and ticks at once; with the mode off only stops it.
    void start();
    void stop();
    bool isStarted() const { return m_timer != nullptr; }
    // One detection step on the process table and the CPU temperature of now.
    void tick();
    // One detection step at `now` (the wall clock reading `wallNow`) over these
    // process names and temperature.
    void tickAt(Clock::time_point now, const QDateTime& wallNow, const QStringList& processNames, double temperature);
    // After the user switched the mode: starts, or clears the build and its
    // session at once (no ledger entry, no log line).
    void applyPreference();
    // The user's switch as the General page and the Lab show it: on while
    // nothing is stored, off for a value of another type.
    static bool isModeOn();
    // Stores the switch and applies it.
    void setModeOn(bool on);

Q_SIGNALS:
    void isBuildingChanged();
    void isCoolingDownChanged();
    void matchedNamesChanged();
    void forceSpeakingChanged();
    void peakTempThisBuildChanged();
    // A build was confirmed or ended, its cool-down ended, or the mode went
    // off: the monitors are to be re-timed (the boost is already published).
    void samplingReplanNeeded();
    // A tick of the timer has taken in the process table it asked for.
    void scanned();

private:
    CompileFarmDetector();
    // Tells sampling whether a build boosts it.
    void publishBoost();
    void requestReplan();
    void noToolsAt(Clock::time_point now, const QDateTime& wallNow);
    void toolsAt(Clock::time_point now, const QStringList& names, double temperature);
    void setBuilding(bool building);
    void setCoolingDown(bool coolingDown);
    void setMatchedNames(const QStringList& names);
    void setPeakTemp(double celsius);
    void resetSession();

    std::atomic<bool> m_isBuilding{false};
    std::atomic<bool> m_isCoolingDown{false};
    std::atomic<bool> m_forceSpeaking{false};
    QStringList m_matchedNames;
    double m_peakTempThisBuild = 0;

    platform::SharedWakeTimer* m_timer = nullptr;
    std::optional<Clock::time_point> m_buildSince;
    std::optional<Clock::time_point> m_clearSince;
    std::optional<Clock::time_point> m_coolUntil;  // none: the distant past
    std::optional<Clock::time_point> m_sessionStart;
    QStringList m_sessionNames;
};

}  // namespace vantle
