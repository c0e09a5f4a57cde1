// One full CPU-monitor tick against the bare reads of the files it reads.
//
// A real tick takes memory and disk readings at most once a second, so calling
// tick() in a loop would mostly measure the CPU-only tick. This program runs
// the tick's own steps instead, all of them every time: the tier and interval
// policies, samplePerCore(), sampleMemory() (meminfo, zram, pressure),
// sampleDiskSpace() (statvfs + stat of $HOME), the load-average and uptime
// reads, the sensor sample (sensors, thermal state, low-power mode), and the
// hop of the result to the main thread. The publish half (what
// the main thread runs on that hop) is timed on its own.

#include "bench_report.h"

#include "platform/load_average_reader.h"
#include "platform/paths.h"
#include "platform/serial_queue.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace vantle;

namespace {

// What one tick hands to the main thread (the monitor's own result type is private).
struct Result {
    std::optional<CPUMonitor::PerCoreLoad> load;
    bool uiVisible = false;
    std::optional<MemorySample> memory;
    std::optional<DiskSpaceSample> disk;
    std::optional<std::array<double, 3>> loadAverages;
    std::optional<double> uptime;
    SensorSample sensors;
};

struct State {
    CPUMonitor* monitor = nullptr;
    platform::LoadAverageReader* loadReader = nullptr;
    QByteArray home;
    bench::Samples tick;
    bench::Samples publish;
    bench::Samples raw;
    int published = 0;
};
State state;

// The main thread's half: the monitor's two publishing steps that stand alone,
// each taking its readings into a snapshot, assigning it and announcing what
// changed (the tick itself does this once for all, with the memory, disk, load
// and uptime fields).
void publish(CPUMonitor& monitor, const Result& result) {
    if (result.load) monitor.applyCPUUsage(result.load->total, result.load->perCore, result.uiVisible);
    monitor.samplePower(result.sensors);
    ++state.published;
}

// The work-queue half: every step of a tick whose readings are all due, up to the hop.
void tickWork(CPUMonitor& monitor) {
    Result result;
    const SamplingTier tier = CPUMonitor::samplingTier();
    // The due checks of a tick ask both interval policies.
    benchmark::DoNotOptimize(CPUMonitor::memorySampleInterval());
    benchmark::DoNotOptimize(CPUMonitor::diskSampleInterval());
    result.load = monitor.samplePerCore();
    result.memory = monitor.sampleMemory();
    if (tier == SamplingTier::full) result.disk = monitor.sampleDiskSpace();
    result.loadAverages = state.loadReader->readLoadAverages();
    result.uptime = state.loadReader->readUptimeSeconds();
    result.sensors = monitor.sampleTemperature();
    result.uiVisible = MonitorActivity::isUIVisible();
    CPUMonitor* target = &monitor;
    platform::onMain([target, result = std::move(result)] { publish(*target, result); });
}

void BM_FullTick(benchmark::State& s) {
    CPUMonitor& monitor = *state.monitor;
    for (auto _ : s) {
        const auto start = bench::Clock::now();
        tickWork(monitor);
        const auto workDone = bench::Clock::now();
        // Drained here, as the main loop would: the dispatch and publish are the other half.
        QCoreApplication::sendPostedEvents();
        const auto published = bench::Clock::now();
        const double tickNs = bench::nanosecondsBetween(start, workDone);
        state.tick.add(tickNs);
        state.publish.add(bench::nanosecondsBetween(workDone, published));
        s.SetIterationTime(tickNs / 1e9);
    }
}

using bench::IoCalls;
using bench::ioCalls;

struct HalfIoCalls {
    IoCalls work;
    IoCalls publish;
};

// Read and write calls made by each half over `rounds` ticks; each count has
// what its two snapshots cost on their own taken off.
std::optional<HalfIoCalls> halfIoCalls(CPUMonitor& monitor, int rounds) {
    HalfIoCalls total;
    const auto add = [](IoCalls& sum, const IoCalls& from, const IoCalls& to, const IoCalls& empty) {
        sum.reads += (to.reads - from.reads) - empty.reads;
        sum.writes += (to.writes - from.writes) - empty.writes;
    };
    for (int i = 0; i < rounds; ++i) {
        const auto emptyBefore = ioCalls();
        const auto emptyAfter = ioCalls();
        const auto start = ioCalls();
        tickWork(monitor);
        const auto workDone = ioCalls();
        QCoreApplication::sendPostedEvents();
        const auto published = ioCalls();
        if (!emptyBefore || !emptyAfter || !start || !workDone || !published) return std::nullopt;
        const IoCalls empty{emptyAfter->reads - emptyBefore->reads, emptyAfter->writes - emptyBefore->writes};
        add(total.work, *start, *workDone, empty);
        add(total.publish, *workDone, *published, empty);
    }
    return total;
}

using bench::readWhole;

void BM_RawReads(benchmark::State& s) {
    for (auto _ : s) {
        const auto start = bench::Clock::now();
        readWhole("/proc/stat");
        readWhole("/proc/meminfo");
        readWhole("/proc/pressure/memory");
        readWhole("/proc/loadavg");
        readWhole("/proc/uptime");
        struct statvfs fs {};
        benchmark::DoNotOptimize(::statvfs(state.home.constData(), &fs));
        const double ns = bench::nanosecondsBetween(start, bench::Clock::now());
        state.raw.add(ns);
        s.SetIterationTime(ns / 1e9);
    }
}

// Short repetitions run in shuffled order (see main), so a change in machine load hits both alike.
BENCHMARK(BM_FullTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);
BENCHMARK(BM_RawReads)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);

}  // namespace

int main(int argc, char** argv) {
    // Settings come from an empty temp config, so the user's own choices cannot change the tier.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);

    MonitorActivity::setIsUIVisible(true);
    const QString home = platform::Paths::home();
    CPUMonitor monitor(QStringLiteral("/"), home);
    monitor.applyVisibilityToHistories();
    platform::LoadAverageReader loadReader("/");
    state.monitor = &monitor;
    state.loadReader = &loadReader;
    state.home = QFile::encodeName(home);

    if (CPUMonitor::samplingTier() != SamplingTier::full) {
        std::fprintf(stderr, "cpu_tick: the tier is not full with the UI visible\n");
        return 1;
    }
    // The first pass opens the files and names the volume; a running monitor did that long ago.
    monitor.samplePerCore();
    monitor.sampleMemory();
    if (!monitor.sampleDiskSpace() || !loadReader.readLoadAverages() || !loadReader.readUptimeSeconds()) {
        std::fprintf(stderr, "cpu_tick: a reading failed on this machine\n");
        return 1;
    }

    bench::runInterleaved(argc, argv);
    if (state.tick.size() == 0 || state.raw.size() == 0 || state.published == 0) {
        std::fprintf(stderr, "cpu_tick: nothing was measured\n");
        return 1;
    }

    const double tickUs = state.tick.median() / 1000;
    const double rawUs = state.raw.median() / 1000;
    bench::printFigure("tick_median", tickUs, "us");
    bench::printFigure("raw_reads_median", rawUs, "us");
    bench::printRatio("tick_over_raw", tickUs / rawUs);
    bench::printFigure("publish_median", state.publish.median() / 1000, "us");
    constexpr int kIoRounds = 200;
    const int publishedBefore = state.published;
    const auto io = halfIoCalls(monitor, kIoRounds);
    if (!io || state.published - publishedBefore != kIoRounds) {
        std::fprintf(stderr, "cpu_tick: cannot count I/O calls (no /proc/self/io?)\n");
        return 1;
    }
    // The tick's own count shows the counter sees the readers' calls.
    bench::printFigure("tick_read_calls", static_cast<double>(io->work.reads) / kIoRounds, "count", 1);
    bench::printFigure("publish_read_calls", static_cast<double>(io->publish.reads), "count", 0);
    bench::printFigure("publish_write_calls", static_cast<double>(io->publish.writes), "count", 0);
    return 0;
}
