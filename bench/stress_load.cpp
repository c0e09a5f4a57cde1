// How fully the stress test loads the CPU, and how fast the load ends.
//
// The shared stress tester runs for a while; the program reads how much CPU
// time the process and each worker thread got (/proc/self/stat and each
// thread's /proc/self/task/TID/schedstat) and how busy every core was
// (/proc/stat). Then it stops the tester and reads the process's CPU time over
// the 100 ms that follow the stop call, the stop itself included.

#include "bench_report.h"

#include "platform/process_table_reader.h"
#include "sampling/cpu_monitor.h"
#include "tools/stress_tester.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

using namespace vantle;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime + stime of the whole process, every thread that ever ran included, in clock ticks.
long long processTicks() {
    const QByteArray stat = readFile("/proc/self/stat");
    platform::ProcessStat process;
    if (!platform::ProcessTableReader::parseStat(std::string_view(stat.constData(), stat.size()), process)) return 0;
    return static_cast<long long>(process.cpuTicks);
}

// The process's CPU clock: the kernel's run time of every thread, the ended ones included, in ns.
long long processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Run time in ns of each worker thread alive now (first field of its schedstat).
std::map<QString, long long> workerRunNs() {
    std::map<QString, long long> result;
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = "/proc/self/task/" + tid;
        if (readFile(task + "/comm").trimmed() != StressTester::kWorkerThreadName) continue;
        result[tid] = readFile(task + "/schedstat").split(' ').value(0).toLongLong();
    }
    return result;
}

// Busy and total ticks of each core, from /proc/stat.
struct CoreTicks {
    long long busy = 0, total = 0;
};
std::vector<CoreTicks> coreTicks() {
    std::vector<CoreTicks> cores;
    for (const QByteArray& line : readFile("/proc/stat").split('\n')) {
        if (!line.startsWith("cpu") || line.startsWith("cpu ")) continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        // user nice system idle iowait irq softirq steal
        CoreTicks t;
        for (int i = 1; i <= 8 && i < f.size(); ++i) t.total += f[i].toLongLong();
        t.busy = t.total - f.value(4).toLongLong() - f.value(5).toLongLong();
        cores.push_back(t);
    }
    return cores;
}

double secondsFromEnv(const char* name, double fallback) {
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = secondsFromEnv("VANTLE_STRESS_SECONDS", 3);
    const int cores = CPUMonitor::shared().logicalCores();
    const long long hz = platform::ProcessTableReader::ticksPerSecond();
    StressTester& tester = StressTester::shared();

    tester.start();
    if (!tester.isRunning()) {
        std::fprintf(stderr, "stress_load: the stress tester did not start (muted by the low-battery automation?)\n");
        return 1;
    }
    // Let every worker get onto a core before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto workersBefore = workerRunNs();
    const auto coresBefore = coreTicks();
    const long long ticksBefore = processTicks();
    const long long cpuBefore = processCpuNs();
    const bench::Clock::time_point t0 = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto workersAfter = workerRunNs();
    const auto coresAfter = coreTicks();
    const long long ticksAfter = processTicks();
    const long long cpuAfter = processCpuNs();
    const double wallNs = bench::nanosecondsBetween(t0, bench::Clock::now());

    double minWorkerShare = workersBefore.empty() ? 0 : 100;
    for (const auto& [tid, before] : workersBefore) {
        const auto after = workersAfter.find(tid);
        const double share = after == workersAfter.end() ? 0 : (after->second - before) / wallNs * 100;
        minWorkerShare = std::min(minWorkerShare, share);
    }
    double minCoreBusy = coresBefore.empty() ? 0 : 100;
    for (size_t i = 0; i < coresBefore.size() && i < coresAfter.size(); ++i) {
        const long long total = coresAfter[i].total - coresBefore[i].total;
        const long long busy = coresAfter[i].busy - coresBefore[i].busy;
        minCoreBusy = std::min(minCoreBusy, total > 0 ? 100.0 * static_cast<double>(busy) / total : 0.0);
    }
    const double capacityNs = wallNs * cores;
    const double shareTicks = (ticksAfter - ticksBefore) * 1e9 / hz / capacityNs * 100;
    const double shareClock = (cpuAfter - cpuBefore) / capacityNs * 100;

    // The stop, and the 100 ms from the call on.
    const long long stopCpuBefore = processCpuNs();
    const long long stopTicksBefore = processTicks();
    const bench::Clock::time_point stopCalled = bench::Clock::now();
    tester.stop();
    const double stopNs = bench::nanosecondsBetween(stopCalled, bench::Clock::now());
    const int workersLeft = static_cast<int>(workerRunNs().size());
    std::this_thread::sleep_until(stopCalled + std::chrono::milliseconds(100));
    const double windowNs = bench::nanosecondsBetween(stopCalled, bench::Clock::now());
    const double afterStopClock = (processCpuNs() - stopCpuBefore) / (windowNs * cores) * 100;
    const double afterStopTicks = (processTicks() - stopTicksBefore) * 1e9 / hz / (windowNs * cores) * 100;

    bench::printFigure("stress_logical_cores", cores, "count", 0);
    bench::printFigure("stress_workers", static_cast<double>(workersBefore.size()), "count", 0);
    bench::printFigure("stress_run_seconds", wallNs / 1e9, "s", 2);
    bench::printFigure("stress_process_cpu_share", shareTicks, "percent", 1);
    bench::printFigure("stress_process_cpu_share_clock", shareClock, "percent", 1);
    bench::printFigure("stress_min_worker_share", minWorkerShare, "percent", 1);
    bench::printFigure("stress_min_core_busy", minCoreBusy, "percent", 1);
    bench::printFigure("stress_stop_time", stopNs / 1e6, "ms", 3);
    bench::printFigure("stress_workers_after_stop", workersLeft, "count", 0);
    bench::printFigure("stress_after_stop_cpu_share", afterStopTicks, "percent", 2);
    bench::printFigure("stress_after_stop_cpu_share_clock", afterStopClock, "percent", 2);
    bench::printFigure("stress_after_stop_window", windowNs / 1e6, "ms", 1);

    bool ok = true;
    auto check = [&ok](bool passed, const char* what) {
        if (!passed) {
            std::fprintf(stderr, "stress_load: %s\n", what);
            ok = false;
        }
    };
    check(static_cast<int>(workersBefore.size()) == std::max(cores, 1), "not one worker per logical core");
    check(shareClock >= 90 && shareTicks >= 90, "the process used less than 90 % of all cores");
    check(minWorkerShare >= 90, "a worker had less than 90 % of a core");
    check(workersLeft == 0, "workers still alive after stop");
    check(afterStopClock < 5 && afterStopTicks < 5, "5 % or more in the 100 ms after stop");
    return ok ? 0 : 1;
}
