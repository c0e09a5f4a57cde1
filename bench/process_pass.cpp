// One process-monitor pass over this machine's process table against
// `ps -e -o pid,comm,time,rss` over the same table, in the same run.

#include "bench_report.h"

#include "sampling/monitor_activity.h"
#include "sampling/process_monitor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace vantle;

namespace {

constexpr const char* kPs = "/usr/bin/ps";

struct State {
    ProcessMonitor* monitor = nullptr;
    bench::Samples pass;
    bench::Samples ps;
    bench::Samples psCpu;
    size_t kept = 0;
};
State state;

void BM_ProcessPass(benchmark::State& s) {
    // The hop to the main thread is drained outside the timed part.
    bench::timeIterations(
        s, state.pass, [] { state.monitor->sample(); }, [] { QCoreApplication::sendPostedEvents(); });
}

// Runs ps with its output to /dev/null; the wall time from spawn to exit, and
// the CPU time the child used. False when it could not run.
bool runPs(double& wallNs, double& cpuNs) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("ps"), const_cast<char*>("-e"), const_cast<char*>("-o"),
                          const_cast<char*>("pid,comm,time,rss"), nullptr};
    const auto start = bench::Clock::now();
    pid_t child = 0;
    const int error = ::posix_spawn(&child, kPs, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    wallNs = bench::nanosecondsBetween(start, bench::Clock::now());
    cpuNs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e9 +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e3);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Ps(benchmark::State& s) {
    for (auto _ : s) {
        double wallNs = 0;
        double cpuNs = 0;
        if (!runPs(wallNs, cpuNs)) {
            s.SkipWithError("ps failed");
            return;
        }
        state.ps.add(wallNs);
        state.psCpu.add(cpuNs);
        s.SetIterationTime(wallNs / 1e9);
    }
}

BENCHMARK(BM_ProcessPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(10);
BENCHMARK(BM_Ps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    MonitorActivity::setIsUIVisible(true);

    ProcessMonitor monitor;
    state.monitor = &monitor;
    // A running monitor always has a baseline; the first pass makes it.
    monitor.sample();
    QCoreApplication::sendPostedEvents();
    double wall = 0;
    double cpu = 0;
    if (!runPs(wall, cpu)) {
        std::fprintf(stderr, "process_pass: %s does not run here\n", kPs);
        return 1;
    }

    bench::runInterleaved(argc, argv);
    if (state.pass.size() == 0 || state.ps.size() == 0) {
        std::fprintf(stderr, "process_pass: nothing was measured\n");
        return 1;
    }

    int processes = 0;
    platform::ProcessTableReader reader;
    platform::ProcessStat process;
    if (reader.begin()) {
        while (reader.next(process)) ++processes;
    }
    const double passMs = state.pass.median() / 1e6;
    const double psMs = state.ps.median() / 1e6;
    bench::printFigure("processes", processes, "count", 0);
    bench::printFigure("process_pass_median", passMs, "ms", 3);
    bench::printFigure("ps_median", psMs, "ms", 3);
    bench::printFigure("ps_cpu_median", state.psCpu.median() / 1e6, "ms", 3);
    bench::printRatio("process_pass_over_ps", passMs / psMs);
    return 0;
}
