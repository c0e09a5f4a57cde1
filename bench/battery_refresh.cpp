// One battery refresh on the laptop fixture (a discharging, charge-based
// battery and a mains supply): the collection against the bare reads of the
// files it reads, its main-thread application, and its file opens and read
// calls. No UPower (the system bus address leads nowhere) and no
// command-line tools, as on a Linux laptop without UPower.

#include "bench_report.h"

#include "battery/battery_monitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>

using namespace vantle;

namespace {

const QString kLaptop = QStringLiteral(VANTLE_FIXTURES_DIR "/battery/sysfs/discharging");

struct State {
    BatteryMonitor* monitor = nullptr;
    std::vector<QByteArray> files;
    QByteArray classDir;
    BatteryMonitor::Snapshot applied;
    double seconds = 0;
    bench::Samples refresh, raw, apply;
};
State state;

BatteryMonitor::TimePoint nextTime() {
    state.seconds += 2;
    return BatteryMonitor::TimePoint(std::chrono::milliseconds(1'700'000'000'000LL) +
                                     std::chrono::milliseconds(qint64(state.seconds * 1000)));
}

void nothing() {}

// What collectSnapshot does on the battery queue.
void BM_Refresh(benchmark::State& s) {
    bench::timeIterations(
        s, state.refresh,
        [] {
            const auto now = nextTime();
            const auto collected = state.monitor->readSnapshot(std::nullopt, std::nullopt, std::nullopt, now);
            state.applied = state.monitor->smoothCollected(collected, now);
        },
        nothing);
}

void BM_RawReads(benchmark::State& s) {
    bench::timeIterations(
        s, state.raw,
        [] {
            if (DIR* dir = ::opendir(state.classDir.constData())) {
                while (const dirent* entry = ::readdir(dir)) benchmark::DoNotOptimize(entry);
                ::closedir(dir);
            }
            for (const QByteArray& file : state.files) bench::readWhole(file.constData());
        },
        nothing);
}

void BM_Apply(benchmark::State& s) {
    bench::timeIterations(
        s, state.apply, [] { state.monitor->apply(state.applied, nextTime()); },
        [] { QCoreApplication::sendPostedEvents(); });
}

BENCHMARK(BM_Refresh)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(20);
BENCHMARK(BM_RawReads)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(20);
BENCHMARK(BM_Apply)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(20);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    QTemporaryDir noTools;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + "/state"));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QFile::encodeName("unix:path=" + home.path() + "/no-bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + home.path() + "/no-bus"));
    QCoreApplication app(argc, argv);

    // The files the refresh reads: every supply's type, the mains' online, the battery's attributes.
    state.classDir = QFile::encodeName(kLaptop + "/sys/class/power_supply");
    const QString batteryDir = kLaptop + "/sys/class/power_supply/BAT0/";
    for (const QString& name : QDir(batteryDir).entryList(QDir::Files)) {
        if (name != QLatin1String("model_name") && name != QLatin1String("technology")) {
            state.files.push_back(QFile::encodeName(batteryDir + name));
        }
    }
    for (const char* name : {"type", "online"}) {
        state.files.push_back(QFile::encodeName(kLaptop + "/sys/class/power_supply/AC/" + name));
    }

    BatteryMonitor::Sources sources;
    sources.sysfsRoot = kLaptop;
    sources.toolRoot = noTools.path();
    BatteryMonitor monitor(sources);
    state.monitor = &monitor;
    // The first refresh finds the tools missing once, as a running monitor did long ago.
    const auto first = monitor.readSnapshot(std::nullopt, std::nullopt, std::nullopt, nextTime());
    if (!first.isPresent || first.levelPercent != 76) {
        std::fprintf(stderr, "battery_refresh: the laptop fixture did not read as expected\n");
        return 1;
    }

    bench::runInterleaved(argc, argv);
    if (state.refresh.size() == 0 || state.apply.size() == 0) {
        std::fprintf(stderr, "battery_refresh: nothing was measured\n");
        return 1;
    }

    const auto readCalls = bench::readCallsOf(
        [&] { monitor.readSnapshot(std::nullopt, std::nullopt, std::nullopt, nextTime()); });
    if (!readCalls) {
        std::fprintf(stderr, "battery_refresh: cannot count I/O calls (no /proc/self/io?)\n");
        return 1;
    }
    // The monitor's reader is its own; another over the same tree counts the same opens.
    platform::SmartBatteryReader reader(kLaptop);
    reader.read();

    const double refreshUs = state.refresh.median() / 1000;
    const double rawUs = state.raw.median() / 1000;
    bench::printFigure("battery_refresh_median", refreshUs, "us");
    bench::printFigure("battery_raw_reads_median", rawUs, "us");
    bench::printRatio("battery_refresh_over_raw", refreshUs / rawUs);
    bench::printFigure("battery_apply_median", state.apply.median() / 1000, "us");
    bench::printFigure("battery_refresh_files", static_cast<double>(state.files.size()), "count", 0);
    bench::printFigure("battery_refresh_read_calls", static_cast<double>(*readCalls), "count", 0);
    bench::printFigure("battery_refresh_open_attempts", reader.filesReadLastTime(), "count", 0);
    return 0;
}
