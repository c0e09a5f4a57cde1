// One network-monitor pass and one disk-activity pass against the bare reads
// of the files they read, and the read calls each pass makes: a pass reads
// each of its files once (one pread, plus one that sees the end).

#include "bench_report.h"

#include "platform/block_device_stats_reader.h"
#include "platform/network_route_reader.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/monitor_activity.h"
#include "sampling/network_monitor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>

using namespace vantle;

namespace {

struct State {
    NetworkMonitor* network = nullptr;
    DiskActivityMonitor* disk = nullptr;
    std::vector<QByteArray> networkFiles;
    std::vector<QByteArray> diskFiles;
    bench::Samples networkPass, networkRaw, diskPass, diskRaw;
};
State state;

// The hop to the main thread is drained outside the timed part.
void drainPublication() { QCoreApplication::sendPostedEvents(); }
void nothing() {}

void BM_NetworkPass(benchmark::State& s) {
    bench::timeIterations(
        s, state.networkPass, [] { state.network->sample(); }, drainPublication);
}

void BM_NetworkRawReads(benchmark::State& s) {
    bench::timeIterations(
        s, state.networkRaw,
        [] {
            for (const QByteArray& file : state.networkFiles) bench::readWhole(file.constData());
        },
        nothing);
}

void BM_DiskPass(benchmark::State& s) {
    bench::timeIterations(
        s, state.diskPass, [] { state.disk->sample(); }, drainPublication);
}

// The pass lists /sys/block too, so the bare version does as well.
void BM_DiskRawReads(benchmark::State& s) {
    bench::timeIterations(
        s, state.diskRaw,
        [] {
            if (DIR* dir = ::opendir("/sys/block")) {
                while (const dirent* entry = ::readdir(dir)) benchmark::DoNotOptimize(entry);
                ::closedir(dir);
            }
            for (const QByteArray& file : state.diskFiles) bench::readWhole(file.constData());
        },
        nothing);
}

BENCHMARK(BM_NetworkPass)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);
BENCHMARK(BM_NetworkRawReads)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);
BENCHMARK(BM_DiskPass)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);
BENCHMARK(BM_DiskRawReads)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(20);

// Read calls of one pass, with what the two snapshots cost on their own taken off.
template <typename Pass>
std::optional<unsigned long long> readCalls(Pass&& pass) {
    const auto emptyBefore = bench::ioCalls();
    const auto emptyAfter = bench::ioCalls();
    const auto before = bench::ioCalls();
    pass();
    const auto after = bench::ioCalls();
    QCoreApplication::sendPostedEvents();
    if (!emptyBefore || !emptyAfter || !before || !after) return std::nullopt;
    return (after->reads - before->reads) - (emptyAfter->reads - emptyBefore->reads);
}

}  // namespace

int main(int argc, char** argv) {
    // No user setting applies; the UI counts as visible, as while the popover is open.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    MonitorActivity::setIsUIVisible(true);

    const auto iface = platform::NetworkRouteReader("/").defaultInterface();
    if (!iface) {
        std::fprintf(stderr, "network_disk_pass: this machine has no default route\n");
        return 1;
    }
    for (const char* counter : {"rx_bytes", "tx_bytes"}) {
        state.networkFiles.push_back(QFile::encodeName("/sys/class/net/" + *iface + "/statistics/" + counter));
    }
    std::vector<platform::BlockDeviceCounters> disks;
    if (!platform::BlockDeviceStatsReader("/").read(disks) || disks.empty()) {
        std::fprintf(stderr, "network_disk_pass: this machine has no whole disk\n");
        return 1;
    }
    for (const auto& disk : disks) state.diskFiles.push_back(QByteArray("/sys/block/") + disk.name.c_str() + "/stat");

    NetworkMonitor network;
    DiskActivityMonitor disk;
    network.applyVisibilityToHistories();
    disk.applyVisibilityToHistories();
    state.network = &network;
    state.disk = &disk;
    // The first passes open the files and look the interface up, as a running monitor did long ago.
    network.sample();
    disk.sample();
    QCoreApplication::sendPostedEvents();

    bench::runInterleaved(argc, argv);
    if (state.networkPass.size() == 0 || state.diskPass.size() == 0) {
        std::fprintf(stderr, "network_disk_pass: nothing was measured\n");
        return 1;
    }

    // Eight network passes: seven read the counters, one also looks the interface up.
    std::vector<unsigned long long> networkCalls;
    for (int i = 0; i < NetworkMonitor::metadataRefreshEvery; ++i) {
        const auto calls = readCalls([&] { network.sample(); });
        if (!calls) {
            std::fprintf(stderr, "network_disk_pass: cannot count I/O calls (no /proc/self/io?)\n");
            return 1;
        }
        networkCalls.push_back(*calls);
    }
    std::sort(networkCalls.begin(), networkCalls.end());
    const auto diskCalls = readCalls([&] { disk.sample(); });
    if (!diskCalls) return 1;

    const double networkUs = state.networkPass.median() / 1000;
    const double networkRawUs = state.networkRaw.median() / 1000;
    const double diskUs = state.diskPass.median() / 1000;
    const double diskRawUs = state.diskRaw.median() / 1000;
    bench::printFigure("network_pass_median", networkUs, "us");
    bench::printFigure("network_raw_reads_median", networkRawUs, "us");
    bench::printRatio("network_pass_over_raw", networkUs / networkRawUs);
    bench::printFigure("network_pass_files", static_cast<double>(state.networkFiles.size()), "count", 0);
    bench::printFigure("network_pass_read_calls", static_cast<double>(networkCalls.front()), "count", 0);
    bench::printFigure("network_lookup_pass_read_calls", static_cast<double>(networkCalls.back()), "count", 0);
    bench::printFigure("disk_pass_median", diskUs, "us");
    bench::printFigure("disk_raw_reads_median", diskRawUs, "us");
    bench::printRatio("disk_pass_over_raw", diskUs / diskRawUs);
    bench::printFigure("disk_pass_files", static_cast<double>(state.diskFiles.size()), "count", 0);
    bench::printFigure("disk_pass_read_calls", static_cast<double>(*diskCalls), "count", 0);
    return 0;
}
