#pragma once

#include "foundation/published_snapshot.h"
#include "platform/cpu_ticks_reader.h"
#include "platform/home_volume_reader.h"
#include "platform/load_average_reader.h"
#include "platform/low_power_mode_reader.h"
#include "platform/memory_info_reader.h"
#include "platform/memory_pressure_reader.h"
#include "platform/thermal_state.h"
#include "platform/thermal_state_reader.h"
#include "sampling/core_info.h"
#include "sampling/cpu_snapshot.h"
#include "sampling/disk_space_sample.h"
#include "sampling/memory_sample.h"
#include "sampling/reading_history.h"
#include "sampling/sampling_conditions.h"
#include "sampling/sampling_monitor.h"
#include "sampling/sampling_tier.h"
#include "sampling/sensor_sample.h"
#include "sampling/smc_reader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantle {

// The heart of system sampling: its pass (the tick) reads load, memory, disk
// space, load averages, temperature and power; the main thread builds the
// next `CPUSnapshot` from them and tells `snapshotChanged` when it differs
// from the one published.
class CPUMonitor : public SamplingMonitor {
    Q_OBJECT
    // Views that follow every published value (`PublishedChanges`) find the
    // snapshot and the histories here.
    Q_PROPERTY(CPUSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QList<double> usageHistory READ usageHistory NOTIFY usageHistoryChanged)
    Q_PROPERTY(QList<double> powerHistory READ powerHistory NOTIFY powerHistoryChanged)
    Q_PROPERTY(QList<double> memoryHistory READ memoryHistory NOTIFY memoryHistoryChanged)

public:
    static constexpr double kBytesPerGiB = 1024.0 * 1024.0 * 1024.0;

    // The total load and the per-core loads of one tick.
    struct PerCoreLoad {
        double total = 0;
        std::vector<double> perCore;
    };

    // One temperature chosen from the sensor readings, and how.
    struct TemperatureChoice {
        double celsius = 0;
        QString source;
    };

    // How `temperature` was obtained when no sensor was used.
    static inline const QString kEstimateSource = QStringLiteral("Linux thermal state + load estimate");
    static inline const QString kNewerSystemSource = QStringLiteral("Estimated (macOS 26 — SMC disabled)");

    static CPUMonitor& shared();
    // A monitor over another root folder and home folder (fixture trees in tests).
    explicit CPUMonitor(const QString& root = QStringLiteral("/"), const QString& homeFolder = QString());
    ~CPUMonitor() override;

    // Restarts only when the interval moved by more than 0.01 s; the policy,
    // not the argument, decides the new interval.
    void setPollInterval(double seconds);
    void applyVisibilityToHistories();
    double pollInterval() const { return m_pollInterval.load(); }

    // Interval policies, in seconds; each reads the sampling conditions afresh.
    static double desiredPollInterval();
    static double memorySampleInterval();
    static double diskSampleInterval();
    static double sensorSampleInterval();
    // The length of the histories for the visibility now.
    static int historyCapacity();
    static SamplingTier samplingTier();
    // The same policies as pure functions of their inputs.
    static double pollIntervalFor(const SamplingConditions& c);
    static double memorySampleIntervalFor(const SamplingConditions& c);
    static double diskSampleIntervalFor(const SamplingConditions& c);
    static double sensorSampleIntervalFor(const SamplingConditions& c);

    // One sampling pass; on the work queue only.
    void tick();
    std::optional<PerCoreLoad> samplePerCore();
    std::optional<MemorySample> sampleMemory();
    std::optional<DiskSpaceSample> sampleDiskSpace();
    SensorSample sampleTemperature();
    // Publishing, each step on its own; main thread only. A tick publishes its
    // steps together.
    void applyCPUUsage(double total, const std::vector<double>& perCore, bool uiVisible);
    void samplePower(const SensorSample& sample);

    // Whether anything on screen or in the menu bar shows a temperature.
    static bool shouldReadSensors();
    // The CPU's readings among the keyed ones: die keys first, else anything
    // that is not ambient, skin, drive, GPU or memory, else everything.
    static std::vector<double> cpuReadings(const std::vector<SMCReader::KeyedTemperature>& keyed);
    static TemperatureChoice selectTemperature(double cpuLoad, double gpuLoad, platform::ThermalState state,
                                               const std::vector<double>& readings);
    static double thermalEstimate(platform::ThermalState state, double cpuLoad, double gpuLoad);
    static QString thermalStateText(platform::ThermalState state);
    // The published temperature is an estimate (`CPUSnapshot::isEstimatedTemperature`).
    bool isTemperatureEstimated() const { return m_published.get().temperatureEstimated; }
    // The chip class's power in watts, from the processor name.
    static double referencePowerWatts(const QString& cpuName);
    // The package power model, before the cap.
    static double estimatePackageWatts(const QString& cpuName, platform::ThermalState state, bool lowPowerMode,
                                       double cpuLoad, double baseClock, double effectiveClock, double gpuLoad);

    // "—" for seconds that are no uptime (unknown, negative, past a century).
    static QString formatUptime(double seconds);
    static QString pressureText(int pressureLevel, double usedPct, double freeGB, double compressedGB, double totalGB);
    // The power-saving mode's source, and its publication when the shell hears
    // of a change between ticks (main thread).
    platform::LowPowerModeReader& lowPowerModeReader() { return m_lowPowerReader; }
    void publishLowPowerMode(bool enabled);
    // The histories whole (main thread).
    const ReadingHistory<double>& usageRing() const { return m_usageHistory; }
    const ReadingHistory<double>& memoryRing() const { return m_memoryHistory; }

    // The last tick's readings whole, and each on its own.
    const CPUSnapshot& snapshot() const { return m_published.get(); }
    double totalUsage() const { return m_published.get().totalUsage; }
    double temperature() const { return m_published.get().temperature; }
    platform::ThermalState thermalState() const { return m_published.get().thermalState; }
    double baseClock() const { return m_published.get().baseClock; }
    double boostClock() const { return m_published.get().boostClock; }
    const QList<CoreInfo>& cores() const { return m_published.get().cores; }
    const QList<double>& usageHistory() const { return m_usageHistory.list(); }
    const QString& cpuName() const { return m_published.get().cpuName; }
    int physicalCores() const { return m_published.get().physicalCores; }
    int logicalCores() const { return m_published.get().logicalCores; }
    double memoryUsedGB() const { return m_published.get().memoryUsedGB; }
    double memoryFreeGB() const { return m_published.get().memoryFreeGB; }
    double memoryTotalGB() const { return m_published.get().memoryTotalGB; }
    double memoryUsedPercent() const { return m_published.get().memoryUsedPercent; }
    double diskUsedGB() const { return m_published.get().diskUsedGB; }
    double diskFreeGB() const { return m_published.get().diskFreeGB; }
    double diskTotalGB() const { return m_published.get().diskTotalGB; }
    double diskUsedPercent() const { return m_published.get().diskUsedPercent; }
    const QString& diskVolumeName() const { return m_published.get().diskVolumeName; }
    const QString& tempSource() const { return m_published.get().tempSource; }
    int smcSensorCount() const { return m_published.get().smcSensorCount; }
    const QString& clockSource() const { return m_published.get().clockSource; }
    double packagePowerWatts() const { return m_published.get().packagePowerWatts; }
    double gpuPowerWatts() const { return m_published.get().gpuPowerWatts; }
    double anePowerWatts() const { return m_published.get().anePowerWatts; }
    double socPowerWatts() const { return m_published.get().socPowerWatts; }
    const QString& packagePowerSource() const { return m_published.get().packagePowerSource; }
    const QList<double>& powerHistory() const { return m_powerHistory.list(); }
    double loadAverage1() const { return m_published.get().loadAverage1; }
    double loadAverage5() const { return m_published.get().loadAverage5; }
    double loadAverage15() const { return m_published.get().loadAverage15; }
    double systemUptime() const { return m_published.get().systemUptime; }
    double memoryWiredGB() const { return m_published.get().memoryWiredGB; }
    double memoryCompressedGB() const { return m_published.get().memoryCompressedGB; }
    double memorySwapGB() const { return m_published.get().memorySwapGB; }
    const QString& memoryPressure() const { return m_published.get().memoryPressure; }
    const QList<double>& memoryHistory() const { return m_memoryHistory.list(); }
    int efficiencyCoreCount() const { return m_published.get().efficiencyCoreCount; }
    bool isLowPowerModeEnabled() const { return m_published.get().isLowPowerModeEnabled; }
    // A load has been measured (the second tick on, the temperature with it):
    // before, the load and the temperature read 0. Main thread.
    bool hasMeasuredLoad() const { return m_hasSmoothedSamples; }

Q_SIGNALS:
    // The published readings differ from those before.
    void snapshotChanged();
    // The histories move on their own: only while the UI is visible.
    void usageHistoryChanged();
    void powerHistoryChanged();
    void memoryHistoryChanged();

protected:
    double interval() const override { return m_pollInterval; }
    // Sampling most often and always running, its ticks carry every monitor's results.
    bool isClock() const override { return true; }
    void pass() override { tick(); }
    void starting() override;

private:
    struct TickResult;
    static constexpr int kHistoryLength = 90;
    static constexpr auto kHiddenHistory = ReadingHistory<double>::WhenHidden::whatItShowed;
    // Which histories a step appended to.
    enum MovedHistory { usageHistoryMoved = 1, powerHistoryMoved = 2, memoryHistoryMoved = 4 };
    // A load in percent as a fraction 0...1; anything not finite counts as idle.
    static double loadFraction(double percent);
    // The readings before the first tick: the processor as the system describes it.
    CPUSnapshot hardwareSnapshot();
    void publish(const TickResult& result);
    // The steps of publishing, each into the next snapshot; they return the histories they moved.
    int takeCPUUsage(CPUSnapshot& next, double total, const std::vector<double>& perCore, bool uiVisible);
    int takeMemorySample(CPUSnapshot& next, const MemorySample& sample);
    int takePower(CPUSnapshot& next, const SensorSample& sample);
    // Takes the snapshot, then tells the histories that moved and whether it changed.
    void publish(CPUSnapshot next, int movedHistories);

    // Published readings: main thread only.
    PublishedSnapshot<CPUSnapshot> m_published;
    // A hidden UI keeps the lists it was shown last.
    ReadingHistory<double> m_usageHistory = ReadingHistory<double>::whileVisible(kHistoryLength, kHiddenHistory);
    ReadingHistory<double> m_powerHistory = ReadingHistory<double>::whileVisible(kHistoryLength, kHiddenHistory);
    ReadingHistory<double> m_memoryHistory = ReadingHistory<double>::whileVisible(kHistoryLength, kHiddenHistory);

    // Main-thread state.
    double m_smoothedUsage = 0;
    double m_smoothedTemperature = 0;
    bool m_hasSmoothedSamples = false;
    std::atomic<double> m_pollInterval{0};

    // Work-queue state.
    const QString m_root;
    const QString m_homeFolder;
    platform::CpuTicksReader m_ticksReader;
    platform::MemoryInfoReader m_memoryReader;
    platform::MemoryPressureReader m_pressureReader;
    platform::LoadAverageReader m_loadReader;
    platform::HomeVolumeReader m_volumeReader;
    std::vector<platform::CoreTicks> m_prevTicks;
    std::vector<platform::CoreTicks> m_newTicks;
    double m_cachedMemsizeGB = 0;
    // Absent: the distant past, so the first tick takes every reading.
    std::optional<std::chrono::steady_clock::time_point> m_lastMemorySampleTime;
    std::optional<std::chrono::steady_clock::time_point> m_lastDiskSampleTime;
    std::optional<std::chrono::steady_clock::time_point> m_lastTempSampleTime;
    std::vector<double> m_cachedSensorReadings;
    std::unique_ptr<SMCReader> m_ownSmc;  // for a root other than "/"
    SMCReader& m_smc;
    platform::ThermalStateReader m_thermalReader;
    platform::LowPowerModeReader m_lowPowerReader;  // a main-thread object, read from the work queue
};

}  // namespace vantle
