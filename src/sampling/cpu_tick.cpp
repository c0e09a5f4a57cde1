// The CPU monitor's sampling pass: what one tick reads on the work queue and
// how the main thread publishes it.
#include "sampling/cpu_monitor.h"

#include "foundation/vantle_platform.h"
#include "foundation/visible_text.h"
#include "sampling/monitor_activity.h"
#include "sampling/publish_coalesce.h"
#include "sampling/sampling_demand.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantle {

namespace {

// Without an earlier sample the answer is yes, so the first pass reads at once. The steady clock
// keeps changes of the wall clock from stretching or cutting an interval.
bool due(const std::optional<std::chrono::steady_clock::time_point>& last, std::chrono::steady_clock::time_point now,
         double intervalSeconds) {
    return !last || std::chrono::duration<double>(now - *last).count() >= intervalSeconds;
}

}  // namespace

// Carries one pass from the work queue to the main thread. An empty optional means publish leaves
// that part of the snapshot as it was.
struct CPUMonitor::TickResult {
    std::optional<PerCoreLoad> load;
    // Visibility when sampling ended; it decides whether the per-core loads enter the snapshot.
    bool uiVisible = false;
    std::optional<MemorySample> memory;
    std::optional<DiskSpaceSample> disk;
    // Absent when skipped by the tier or when the read failed: the last values stay.
    std::optional<std::array<double, 3>> loadAverages;
    std::optional<double> uptime;
    SensorSample sensors;
};

// The order matters: a visible UI or a build boost wins over a status item that shows CPU only.
// Full is the one tier that reads the disk, and minimal also skips load averages and uptime.
// Memory and sensors follow their own conditions.
SamplingTier CPUMonitor::samplingTier() {
    if (MonitorActivity::isUIVisible()) return SamplingTier::full;
    if (SamplingDemand::buildBoosting()) return SamplingTier::full;
    if (SamplingDemand::statusShowsCPUOnly()) return SamplingTier::minimal;
    return SamplingTier::slotAware;
}

// Gathers everything first and hands it over in one piece, so the main thread publishes the tick
// as a single snapshot.
void CPUMonitor::tick() {
    const SamplingTier tier = samplingTier();
    const auto now = std::chrono::steady_clock::now();
    TickResult result;
    result.load = samplePerCore();

    const bool memoryWanted = MonitorActivity::isUIVisible() || SamplingDemand::statusShows(MenuBarSlot::ram);
    if (memoryWanted && due(m_lastMemorySampleTime, now, memorySampleInterval())) {
        result.memory = sampleMemory();
        // Stamped even when the read failed, so a failure is retried after a full interval, not on
        // the next tick. The disk sample below does the same.
        m_lastMemorySampleTime = now;
    }
    if (tier == SamplingTier::full && due(m_lastDiskSampleTime, now, diskSampleInterval())) {
        result.disk = sampleDiskSpace();
        m_lastDiskSampleTime = now;
    }
    if (tier != SamplingTier::minimal) {
        result.loadAverages = m_loadReader.readLoadAverages();
        result.uptime = m_loadReader.readUptimeSeconds();
    }
    result.sensors = sampleTemperature();
    result.uiVisible = MonitorActivity::isUIVisible();

    // The result is moved into the closure, so the next tick on the queue works on its own
    // TickResult.
    toMain([this, result = std::move(result)] { publish(result); });
}

// Starts from a copy of the published snapshot, lays the parts that arrived over it, and publishes
// once at the end.
void CPUMonitor::publish(const TickResult& result) {
    CPUSnapshot next = m_published.get();
    int moved = 0;
    if (result.load) moved |= takeCPUUsage(next, result.load->total, result.load->perCore, result.uiVisible);
    if (result.memory) moved |= takeMemorySample(next, *result.memory);
    if (result.disk) {
        next.diskTotalGB = result.disk->totalGB;
        next.diskUsedGB = result.disk->usedGB;
        next.diskFreeGB = result.disk->freeGB;
        next.diskUsedPercent = result.disk->usedPct;
        next.diskVolumeName = result.disk->volumeName;
    }
    if (result.loadAverages) {
        next.loadAverage1 = (*result.loadAverages)[0];
        next.loadAverage5 = (*result.loadAverages)[1];
        next.loadAverage15 = (*result.loadAverages)[2];
    }
    if (result.uptime) next.systemUptime = *result.uptime;
    // Has to follow takeCPUUsage: it reads next.totalUsage for the temperature and power, and
    // would otherwise work with the previous tick's load.
    moved |= takePower(next, result.sensors);
    publish(std::move(next), moved);
}

// movedHistories is a bit mask of the histories that gained a point. Their signals go out even
// when no snapshot field changed, since a history can grow by an equal value.
void CPUMonitor::publish(CPUSnapshot next, int movedHistories) {
    // Taken before anything is told, so that a follower of a history finds the
    // readings of the same tick beside it.
    const bool changed = m_published.take(std::move(next));
    if (movedHistories & usageHistoryMoved) Q_EMIT usageHistoryChanged();
    if (movedHistories & powerHistoryMoved) Q_EMIT powerHistoryChanged();
    if (movedHistories & memoryHistoryMoved) Q_EMIT memoryHistoryChanged();
    if (changed) Q_EMIT snapshotChanged();
}

// Load is the difference between two readings of running counters, so a reading without a matching
// predecessor yields nothing and just becomes the baseline.
std::optional<CPUMonitor::PerCoreLoad> CPUMonitor::samplePerCore() {
    // A failed read leaves m_prevTicks alone, so the next good one measures over the longer gap.
    if (!m_ticksReader.read(m_newTicks)) return std::nullopt;
    // A core that came or went (hot-plug) makes the deltas meaningless: start over.
    const bool sameCores = m_prevTicks.size() == m_newTicks.size() &&
                           std::equal(m_prevTicks.begin(), m_prevTicks.end(), m_newTicks.begin(),
                                      [](const platform::CoreTicks& a, const platform::CoreTicks& b) {
                                          return a.index == b.index;
                                      });
    if (!sameCores) {
        std::swap(m_prevTicks, m_newTicks);
        return std::nullopt;
    }
    PerCoreLoad load;
    load.perCore.reserve(m_newTicks.size());
    double sum = 0;
    for (size_t i = 0; i < m_newTicks.size(); ++i) {
        // Counters that went backwards count as no progress, not as a huge jump.
        const auto delta = [](std::uint64_t now, std::uint64_t before) {
            return now >= before ? static_cast<double>(now - before) : 0.0;
        };
        const double busy = delta(m_newTicks[i].busy, m_prevTicks[i].busy);
        const double total = busy + delta(m_newTicks[i].idle, m_prevTicks[i].idle);
        // No progress at all gives 0 instead of dividing by zero. 30 busy ticks and 70 idle ones
        // give 30 %.
        const double value = total == 0 ? 0 : std::clamp(busy / total * 100.0, 0.0, 100.0);
        load.perCore.push_back(value);
        sum += value;
    }
    // The new counters become the baseline, and the old buffer is kept for the next read.
    std::swap(m_prevTicks, m_newTicks);
    // Two empty readings count as the same cores and get this far; without this check the mean
    // would divide by zero.
    if (load.perCore.empty()) return std::nullopt;
    // The plain mean of the core percentages, each core weighing the same: one at 100 and one at 0
    // give 50.
    load.total = std::clamp(sum / static_cast<double>(load.perCore.size()), 0.0, 100.0);
    return load;
}

std::optional<MemorySample> CPUMonitor::sampleMemory() {
    const auto info = m_memoryReader.read();
    if (!info) return std::nullopt;
    // Set by the first read that gives a positive total and kept from then on, so percentages and
    // caps share one fixed whole.
    if (m_cachedMemsizeGB <= 0) m_cachedMemsizeGB = static_cast<double>(info->totalBytes) / kBytesPerGiB;
    const double total = m_cachedMemsizeGB;
    if (!(total > 0)) return std::nullopt;

    // A part of memory is never more than the whole, whatever the file says
    // now (the total is the one read at start).
    const auto part = [total](std::uint64_t bytes) {
        return std::min(static_cast<double>(bytes) / kBytesPerGiB, total);
    };
    MemorySample sample;
    sample.totalGB = total;
    sample.usedGB = part(info->usedBytes());
    sample.freeGB = part(info->availableBytes);
    sample.usedPct = std::clamp(sample.usedGB / total * 100.0, 0.0, 100.0);
    sample.wiredGB = part(info->wiredBytes);
    sample.compressedGB = part(info->compressedBytes);
    // Not capped with part(), because swap lies outside physical memory and may exceed the total.
    sample.swapUsedGB = static_cast<double>(info->swapUsedBytes()) / kBytesPerGiB;
    sample.pressure = pressureText(m_pressureReader.readLevel(), sample.usedPct, sample.freeGB, sample.compressedGB,
                                   total);
    return sample;
}

// Chooses between no readings, cached readings and a fresh read. The thermal state and low power
// mode are read on every call, as the estimate needs them even without sensors.
SensorSample CPUMonitor::sampleTemperature() {
    const auto now = std::chrono::steady_clock::now();
    SensorSample sample;
    if (!shouldReadSensors()) {
        // Emptied so that readings from before a pause are not served as current once sensors are
        // wanted again.
        m_cachedSensorReadings.clear();
    } else if (!due(m_lastTempSampleTime, now, sensorSampleInterval())) {
        sample.readings = m_cachedSensorReadings;
    } else {
        const auto keyed = VantlePlatform::isMacOS26OrLater() ? std::vector<SMCReader::KeyedTemperature>()
                                                              : m_smc.keyedTemperatures();
        m_cachedSensorReadings = cpuReadings(keyed);
        sample.readings = m_cachedSensorReadings;
        m_lastTempSampleTime = now;
    }
    sample.isLowPowerModeEnabled = m_lowPowerReader.isEnabled();
    sample.thermalState = m_thermalReader.read();
    return sample;
}

// The first match wins, so the Critical tests must precede the Warning ones. With 16 GiB in total,
// more than 3.52 GiB compressed is a Warning; so is level 2 or 3 when no Critical test matched.
QString CPUMonitor::pressureText(int pressureLevel, double usedPct, double freeGB, double compressedGB,
                                 double totalGB) {
    if (pressureLevel > 3) return QStringLiteral("Critical");
    if (usedPct >= 94 || freeGB < 0.35) return QStringLiteral("Critical");
    if (usedPct >= 84 || pressureLevel > 1 || compressedGB > 0.22 * totalGB) return QStringLiteral("Warning");
    return QStringLiteral("Normal");
}

std::optional<DiskSpaceSample> CPUMonitor::sampleDiskSpace() {
    const auto volume = m_volumeReader.read(m_homeFolder);
    if (!volume) return std::nullopt;
    DiskSpaceSample sample;
    // df's figures: what is free to the user, and used of what the user may fill.
    sample.totalGB = static_cast<double>(volume->totalBytes) / kBytesPerGiB;
    sample.freeGB = static_cast<double>(volume->availableBytes) / kBytesPerGiB;
    sample.usedGB = static_cast<double>(volume->usedBytes()) / kBytesPerGiB;
    sample.usedPct = volume->usedPercent();
    // Whoever formatted the disk named it.
    sample.volumeName = volume->name.isEmpty() ? QStringLiteral("File System") : VisibleText::name(volume->name);
    return sample;
}

// Runs the usage step alone and publishes it; temperature, power and clocks keep their last
// values.
void CPUMonitor::applyCPUUsage(double total, const std::vector<double>& perCore, bool uiVisible) {
    CPUSnapshot next = m_published.get();
    const int moved = takeCPUUsage(next, total, perCore, uiVisible);
    publish(std::move(next), moved);
}

int CPUMonitor::takeCPUUsage(CPUSnapshot& next, double total, const std::vector<double>& perCore, bool uiVisible) {
    const bool visibleNow = MonitorActivity::isUIVisible();
    // The first total seeds the average, so the figure does not have to climb from its initial
    // value.
    if (!m_hasSmoothedSamples) {
        m_smoothedUsage = total;
        m_hasSmoothedSamples = true;
    } else {
        // A visible UI follows the load more closely: going from 20 to 60 gives 48.8 when visible
        // and 42 when hidden.
        const double alpha = visibleNow ? 0.72 : 0.55;
        m_smoothedUsage = total * alpha + m_smoothedUsage * (1 - alpha);
    }
    const double value = std::isnan(m_smoothedUsage) ? 0 : std::clamp(m_smoothedUsage, 0.0, 100.0);
    PublishCoalesce::assign(next.totalUsage, value, 0.04);
    if (uiVisible) {
        // The two lists may differ in length; cores without a matching sample keep their last
        // usage.
        const qsizetype count = std::min<qsizetype>(next.cores.size(), static_cast<qsizetype>(perCore.size()));
        for (qsizetype i = 0; i < count; ++i) next.cores[i].usage = perCore[static_cast<size_t>(i)];
    }
    // Checked on arrival, apart from the uiVisible taken with the sample, as the two can differ.
    // While hidden the history gets no point, and 0 keeps its signal from being sent.
    if (!visibleNow) return 0;
    m_usageHistory.append(value);
    m_usageHistory.publish();
    return usageHistoryMoved;
}

int CPUMonitor::takeMemorySample(CPUSnapshot& next, const MemorySample& sample) {
    PublishCoalesce::assign(next.memoryTotalGB.value(), sample.totalGB, 0.02);
    PublishCoalesce::assign(next.memoryUsedGB.value(), sample.usedGB, 0.02);
    PublishCoalesce::assign(next.memoryFreeGB.value(), sample.freeGB, 0.02);
    PublishCoalesce::assign(next.memoryUsedPercent.value(), sample.usedPct, 0.2);
    PublishCoalesce::assign(next.memoryWiredGB.value(), sample.wiredGB, 0.02);
    PublishCoalesce::assign(next.memoryCompressedGB.value(), sample.compressedGB, 0.02);
    PublishCoalesce::assign(next.memorySwapGB.value(), sample.swapUsedGB, 0.02);
    PublishCoalesce::assign(next.memoryPressure, sample.pressure);
    if (!MonitorActivity::isUIVisible()) return 0;
    // The history takes the sample's own percentage, not the snapshot field assigned above with a
    // tolerance of 0.2.
    m_memoryHistory.append(sample.usedPct);
    m_memoryHistory.publish();
    return memoryHistoryMoved;
}

}  // namespace vantle
