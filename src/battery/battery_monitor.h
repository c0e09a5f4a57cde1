#pragma once

#include "battery/battery_parity_report.h"
#include "battery/battery_snapshot.h"
#include "foundation/published_snapshot.h"
#include "platform/serial_queue.h"
#include "platform/smart_battery_reader.h"
#include "sampling/reading_history.h"
#include "sampling/sampling_monitor.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantle {

// The internal battery and the power source. Each pass on the
// "kelvas.battery" queue is one collection: the power-source API (UPower),
// pmset, the smart-battery registry entry (sysfs) and ioreg are merged into
// one snapshot, completed, smoothed and published on the main thread, which
// keeps the histories, runs the low-battery automation and re-times the timer.
// Collections run one at a time on that queue, so they never share the
// collection state and are applied in the order they started.
class BatteryMonitor : public SamplingMonitor {
    Q_OBJECT
    Q_PROPERTY(std::optional<BatteryParityReport> parityReport READ parityReport NOTIFY parityReportChanged)
    Q_PROPERTY(bool parityRunning READ parityRunning NOTIFY parityRunningChanged)
    Q_PROPERTY(QList<double> history12h READ history12h NOTIFY history12hChanged)
    Q_PROPERTY(QList<double> powerHistory1h READ powerHistory1h NOTIFY powerHistory1hChanged)
    Q_PROPERTY(QDateTime powerStateSince READ powerStateSince NOTIFY powerStateSinceChanged)
    Q_PROPERTY(BatterySnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    using Snapshot = BatterySnapshot;
    using ParityReport = BatteryParityReport;
    // Every interval the monitor keeps (drain windows, histories, the power
    // state's age, tool caches) is on the monotonic clock: a step of the wall
    // clock neither empties nor freezes them.
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // Where the readings come from; tests point these at fixture trees and fake tools.
    struct Sources {
        QString sysfsRoot = QStringLiteral("/");
        // Prefixed to the tools' absolute paths.
        QString toolRoot = QStringLiteral("/");
        // A hung tool is cut off after this, so it cannot stall the battery queue.
        int toolTimeoutMs = 10000;
    };

    // The inputs of the refresh-interval rule.
    struct PollConditions {
        bool uiVisible = false;
        bool isPresent = false;
        bool levelKnown = false;
        bool isOnAC = false;
        bool isCharging = false;
        int levelPercent = 0;
        double cpuLoad = 0;
        bool balancedProfile = false;
    };

    // What system_profiler says: state of charge and maximum capacity, in percent.
    struct ProfilerBattery {
        std::optional<int> stateOfCharge;
        std::optional<int> maximumCapacity;
    };

    static inline const QString kPmsetPath = QStringLiteral("/usr/bin/pmset");
    static inline const QString kProfilerPath = QStringLiteral("/usr/sbin/system_profiler");
    static inline const QString kIoregPath = QStringLiteral("/usr/sbin/ioreg");

    // The interval the last application applied; 0 makes the next one re-time. Main thread.
    static double lastAppliedInterval;

    static BatteryMonitor& shared();
    BatteryMonitor();
    explicit BatteryMonitor(Sources sources);
    ~BatteryMonitor() override;

    // A restart at the policy's interval, with two collections at once: `start`.
    void startTimer() { start(); }
    // Schedules one collection; returns at once. Any thread.
    void refresh();

    static void seedSectionExpandedDefault();
    double pollInterval() const;
    static double pollIntervalFor(const PollConditions& c);

    // One collection (work queue): read, smooth, hand to the main thread.
    void collectSnapshot();
    // The smoothing and drain-rate steps on a collected snapshot; updates the collection state.
    Snapshot smoothCollected(const Snapshot& collected, TimePoint now);

    // The sources, merged (work queue, or the parity check's queue where said).
    Snapshot readSnapshot(std::optional<int> prevLevel, std::optional<TimePoint> prevSampleTime,
                          std::optional<double> smoothedDrainPctPerHour, TimePoint now);
    // Also called by the parity check.
    static std::optional<Snapshot> readPowerSourceSnapshot();
    static std::optional<Snapshot> powerSourceSnapshot(const std::optional<QList<QVariantMap>>& descriptions);
    static void mergePmset(Snapshot& record, const std::optional<Snapshot>& pmset, bool powerSourceHadLevel);
    std::optional<Snapshot> readRegistrySnapshot(TimePoint now);
    std::optional<Snapshot> registrySnapshot(const QVariantMap& entry, TimePoint now);
    // Without the power-source API and pmset, nothing else knows the charge
    // state: the registry's flags fill in then.
    static void mergeRegistry(Snapshot& record, const Snapshot& registry, bool chargeStateKnown);
    std::optional<int> healthPercent(const QVariantMap& entry, std::optional<int> designMah,
                                     std::optional<int> rawMaxMah, TimePoint now);
    static std::optional<bool> registryBool(const QVariant& value);
    static std::optional<qint64> registryInt(const QVariant& value);
    static std::optional<qint64> dictionaryInt(const QVariant& value, const QString& key);

    // The command-line tools. Thread-safe: the parity check runs them too.
    std::optional<QString> runTool(const QString& path, const QStringList& arguments) const;
    std::optional<Snapshot> readPmsetSnapshot() const;
    static std::optional<Snapshot> pmsetSnapshotFrom(const QString& text);
    static std::optional<int> parseRemainingMinutes(const QString& line);
    ProfilerBattery readProfilerBattery() const;
    static ProfilerBattery profilerBatteryFrom(const QString& text);
    static std::optional<int> firstCapturedInt(const QString& pattern, const QString& text);
    void applyIoregFallback(Snapshot& record, TimePoint now);
    // Fills the record's gaps from ioreg's text; false when the text shows no battery.
    static bool mergeIoregText(Snapshot& record, const QString& text);

    // The completion step and the live estimate.
    static void finishSnapshot(Snapshot& record, std::optional<int> prevLevel, std::optional<TimePoint> prevSampleTime,
                               std::optional<double> smoothedDrainPctPerHour, TimePoint now);
    static std::optional<int> estimateRemainingMinutes(const Snapshot& record, std::optional<int> prevLevel,
                                                       std::optional<TimePoint> prevSampleTime,
                                                       std::optional<double> smoothedDrainPctPerHour, TimePoint now);

    // Publishing (main thread).
    void apply(const Snapshot& snapshot);
    void apply(const Snapshot& snapshot, TimePoint now);

    // Texts of the published readings (main thread).
    std::optional<QString> timeRemainingShortText() const;
    QString timeEstimateText() const;
    QString powerStateDurationText(TimePoint now = Clock::now()) const;
    QString statusText() const;
    QString levelText() const;
    std::optional<QString> gaugeText() const;
    QString summaryLine() const;

    // Parity check and diagnostics (main thread).
    QString diagnosticsText() const;
    void copyDiagnostics() const;
    void runParityCheck();
    void copyParityReport() const;
    static ParityReport makeParityReport(int level, std::optional<int> remaining, const QString& source,
                                         const std::optional<Snapshot>& powerSource,
                                         const std::optional<Snapshot>& pmset, const ProfilerBattery& profiler,
                                         const QDateTime& checkedAt);

    // The last application's readings whole, as they are published: "—" for
    // no remaining source, no level known without a battery.
    const Snapshot& snapshot() const { return m_published.get(); }
    bool isPresent() const { return m_published.get().isPresent; }
    int levelPercent() const { return m_published.get().levelPercent; }
    bool isCharging() const { return m_published.get().isCharging; }
    bool isOnAC() const { return m_published.get().isOnAC; }
    bool isFullyCharged() const { return m_published.get().isFullyCharged; }
    double chargeWatts() const { return m_published.get().chargeWatts; }
    const QString& chargeRateText() const { return m_published.get().chargeRateText; }
    const QString& powerSource() const { return m_published.get().powerSource; }
    std::optional<int> timeToFullMinutes() const { return m_published.get().timeToFullMinutes; }
    std::optional<int> timeRemainingMinutes() const { return m_published.get().timeRemainingMinutes; }
    std::optional<int> liveEstimateMinutes() const { return m_published.get().liveEstimateMinutes; }
    const QString& remainingSource() const { return m_published.get().remainingSource; }
    const std::optional<ParityReport>& parityReport() const { return m_parityReport; }
    bool parityRunning() const { return m_parityRunning; }
    std::optional<int> cycleCount() const { return m_published.get().cycleCount; }
    std::optional<double> temperatureCelsius() const { return m_published.get().temperatureCelsius; }
    std::optional<int> healthPercent() const { return m_published.get().healthPercent; }
    const QList<double>& history12h() const { return m_history12h.list(); }
    const QList<double>& powerHistory1h() const { return m_powerHistory1h.list(); }
    // The wall-clock date the power state's age reaches back to.
    QDateTime powerStateSince() const;
    std::optional<int> chemicalSoC() const { return m_published.get().chemicalSoC; }
    std::optional<int> rawMahLevelPercent() const { return m_published.get().rawMahLevelPercent; }
    std::optional<int> rawCurrentMah() const { return m_published.get().rawCurrentMah; }
    std::optional<int> rawMaxMah() const { return m_published.get().rawMaxMah; }
    std::optional<int> designMah() const { return m_published.get().designMah; }
    std::optional<int> amperageMa() const { return m_published.get().amperageMa; }
    std::optional<int> voltageMv() const { return m_published.get().voltageMv; }
    double packWattsSigned() const { return m_published.get().packWattsSigned; }
    std::optional<int> diagPmsetPercent() const { return m_published.get().diagPmsetPercent; }
    std::optional<int> diagIOPSPercent() const { return m_published.get().diagIOPSPercent; }
    std::optional<int> diagIOKitCurrentCapacity() const { return m_published.get().diagIOKitCurrentCapacity; }
    const QString& diagSourceLabel() const { return m_published.get().diagSourceLabel; }
    bool isLevelKnown() const { return m_published.get().levelKnown; }

Q_SIGNALS:
    // The published readings differ from the last application's.
    void snapshotChanged();
    // Once per application, after its snapshot is taken, whether or not it
    // changed anything: what integrates over the collections follows this.
    void passed();
    void parityReportChanged();
    void parityRunningChanged();
    void history12hChanged();
    void powerHistory1hChanged();
    void powerStateSinceChanged();

protected:
    double interval() const override { return pollInterval(); }
    void pass() override { collectSnapshot(); }
    // Every start (the lifecycle's and each re-timing) seeds the section's
    // default and collects once besides the start's own pass: two at once.
    void starting() override;

private:
    void publish(const Snapshot& snapshot);
    void recordLevelHistory(const Snapshot& snapshot, TimePoint now);
    void recordPowerHistory(const Snapshot& snapshot, TimePoint now);
    void retime();
    void finishParityCheck(const ParityReport& report);

    // Published readings: main thread only. The snapshot holds every one
    // but the parity check's and the histories.
    PublishedSnapshot<Snapshot> m_published;
    std::optional<ParityReport> m_parityReport;
    bool m_parityRunning = false;
    // A point per five minutes over twelve hours, both ends counted: an
    // append that finds it full drops a point already past twelve hours.
    ReadingHistory<double> m_history12h{12 * 12 + 1};
    // Past 120 points it is thinned by a step of a 90th of their number,
    // which keeps all of them up to 179.
    ReadingHistory<double> m_powerHistory1h{180};
    TimePoint m_powerStateSince = Clock::now();

    // Application state: main thread only.
    std::optional<TimePoint> m_lastHistorySample;
    QString m_lastModeKey;

    // Collection state: the work queue only, but for the drain pair, which the
    // diagnostics read under the lock.
    std::optional<int> m_prevLevel;
    std::optional<TimePoint> m_prevSampleTime;
    double m_smoothedPackWatts = 0;
    bool m_hasSmoothedPackWatts = false;
    mutable QMutex m_drainMutex;
    double m_smoothedDrainPctPerHour = 0;
    bool m_hasSmoothedDrain = false;
    // The levels of the last 20 minutes on battery: room for one a second, more than the fastest poll takes.
    static constexpr std::chrono::seconds kLevelWindow{1200};
    ReadingHistory<int> m_recentLevelSamples{static_cast<int>(kLevelWindow.count())};
    // The system_profiler health figure and when it was read; the last ioreg run that found a battery.
    std::optional<std::pair<int, TimePoint>> m_profilerHealthCache;
    std::optional<TimePoint> m_lastIoregRun;
    platform::SmartBatteryReader m_registryReader;

    const Sources m_sources;
    // Tools found missing once are not looked for again.
    mutable QMutex m_toolMutex;
    mutable QSet<QString> m_missingTools;

    std::unique_ptr<platform::SerialQueue> m_parityQueue;
};

}  // namespace vantle
