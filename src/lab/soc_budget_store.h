#pragma once

#include "platform/wake_sharing.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantle {

// The day's energy allowance for the processor package: the energy used
// today and the minutes spent hot today, counted every 10 s against a goal.
// The counters start from zero each new calendar day and survive relaunches
// within it. A date that goes back starts no day: the counters go on under
// it, and a step of the clock undone within a run gives the day it left its
// counters back. Time is counted on the monotonic clock: a step of the wall
// clock moves the day, never the counters. Main thread.
class SOCBudgetStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(double goalWh READ goalWh NOTIFY goalWhChanged)
    Q_PROPERTY(double usedWh READ usedWh NOTIFY usedWhChanged)
    Q_PROPERTY(double heatMinutes READ heatMinutes NOTIFY heatMinutesChanged)
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kDefaultGoalWh = 25;
    static constexpr double kMinGoalWh = 1;
    static constexpr double kMaxGoalWh = 200;
    static constexpr double kMaxFraction = 1.5;
    static constexpr std::chrono::milliseconds kTickInterval{10000};
    // A longer gap (a stall) adds nothing; a sleep the monotonic clock does not count.
    static constexpr double kMaxGapSeconds = 60;

    static SOCBudgetStore& shared();
    // Restores the goal and today's counters as of `wallNow` (local calendar),
    // counting from `now`.
    explicit SOCBudgetStore(const QDateTime& wallNow = QDateTime::currentDateTime(),
                            Clock::time_point now = Clock::now());

    double goalWh() const { return m_goalWh; }
    double usedWh() const { return m_usedWh; }
    double heatMinutes() const { return m_heatMinutes; }
    // Used over goal, at most 1.5.
    double fractionUsed() const;
    // Clamped to 1 to 200 Wh and stored; the counters stay.
    void setGoal(double wh);

    // Ticks every 10 s from now on; a second start does nothing.
    void start();
    bool isStarted() const { return m_timer != nullptr; }
    void tick();
    // One tick at `now` (the wall clock reading `wallNow`) with the package
    // power in watts and whether the weather is hot.
    void tickAt(Clock::time_point now, const QDateTime& wallNow, double packageWatts, bool hot);

    // "yyyy-MM-dd" of the local calendar day of `time`.
    static QString dayText(const QDateTime& time);

Q_SIGNALS:
    void goalWhChanged();
    void usedWhChanged();
    void heatMinutesChanged();
    // After every counted tick, beside the changes of the values themselves.
    void ticked();

private:
    struct Counters {
        double usedWh = 0;
        double heatMinutes = 0;
    };
    // The day the counters last turned away from, in this run, with its own
    // counters; none when they went along (the date went back).
    struct DayLeft {
        QString day;
        std::optional<Counters> own;
    };

    void rolloverIfNeeded(const QDateTime& now);
    void setCounters(const Counters& counters);
    void setUsed(double wh);
    void setHeat(double minutes);

    double m_goalWh = kDefaultGoalWh;
    double m_usedWh = 0;
    double m_heatMinutes = 0;
    Clock::time_point m_lastTick;
    std::optional<DayLeft> m_dayLeft;
    platform::SharedWakeTimer* m_timer = nullptr;
};

}  // namespace vantle
