// One temperature pass of the SMC reader on the Intel laptop fixture
// (coretemp, Dell SMM, NVMe, Wi-Fi and ACPI sensors as SMC keys):
// - cold: a new reader opens the sensor source, finds its keys and reads them;
// - warm: the keys are known and the last reading has expired, so every key is
//   read again;
// - cached: within the reading's freshness, nothing is read.
// Read calls come from /proc/self/io; each snapshot's own cost is taken off.

#include "bench_report.h"

#include "platform/sysfs_smc_user_client.h"
#include "sampling/monitor_activity.h"
#include "sampling/smc_reader.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace vantle;

namespace {

const QString kRoot = QStringLiteral(VANTLE_FIXTURES_DIR "/linux/intel-laptop");
constexpr size_t kSensors = 12;  // the fixture's plausible temperature keys

struct Pass {
    double nanoseconds = 0;
    unsigned long long reads = 0;
    size_t readings = 0;
};

std::optional<Pass> timedPass(SMCReader& reader) {
    const auto emptyBefore = bench::ioCalls();
    const auto emptyAfter = bench::ioCalls();
    const auto before = bench::ioCalls();
    const auto start = bench::Clock::now();
    const auto readings = reader.keyedTemperatures();
    const auto end = bench::Clock::now();
    const auto after = bench::ioCalls();
    if (!emptyBefore || !emptyAfter || !before || !after) return std::nullopt;
    const unsigned long long snapshot = emptyAfter->reads - emptyBefore->reads;
    return Pass{bench::nanosecondsBetween(start, end), after->reads - before->reads - snapshot, readings.size()};
}

SMCReader::Opener countingOpener(int& opens) {
    return [&opens] {
        ++opens;
        return platform::SysfsSmcUserClient::open(kRoot);
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MonitorActivity::setIsUIVisible(true);  // readings stay fresh for 1.2 s

    constexpr int kColdPasses = 200;
    bench::Samples cold;
    unsigned long long coldReads = 0;
    for (int i = 0; i < kColdPasses; ++i) {
        int opens = 0;
        SMCReader reader(countingOpener(opens));
        const auto pass = timedPass(reader);
        if (!pass || pass->readings != kSensors) {
            std::fprintf(stderr, "temperature_pass: the cold pass did not read the fixture\n");
            return 1;
        }
        cold.add(pass->nanoseconds);
        coldReads += pass->reads;
    }

    // The warm passes wait out the reading's freshness: only then is the SMC read again.
    constexpr int kWarmPasses = 6;
    int opens = 0;
    SMCReader reader(countingOpener(opens));
    reader.keyedTemperatures();
    const std::uint32_t conn = reader.conn();
    bench::Samples warm;
    unsigned long long warmReadsMax = 0;
    bench::Samples cached;
    unsigned long long cachedReads = 0;
    const auto freshness = std::chrono::duration<double>(SMCReader::readingsFreshness() + 0.05);
    for (int i = 0; i < kWarmPasses; ++i) {
        std::this_thread::sleep_for(freshness);
        const auto pass = timedPass(reader);
        const auto again = timedPass(reader);
        if (!pass || !again || pass->readings != kSensors || again->readings != kSensors) {
            std::fprintf(stderr, "temperature_pass: the warm pass did not read the fixture\n");
            return 1;
        }
        warm.add(pass->nanoseconds);
        warmReadsMax = std::max(warmReadsMax, pass->reads);
        cached.add(again->nanoseconds);
        cachedReads += again->reads;
    }

    bench::printFigure("cold_pass_median", cold.median() / 1000, "us");
    bench::printFigure("cold_pass_read_calls", static_cast<double>(coldReads) / kColdPasses, "count", 1);
    bench::printFigure("warm_pass_median", warm.median() / 1000, "us");
    bench::printFigure("warm_pass_read_calls", static_cast<double>(warmReadsMax), "count", 0);
    bench::printFigure("warm_pass_sensor_files", static_cast<double>(kSensors), "count", 0);
    bench::printRatio("warm_reads_per_sensor_file", static_cast<double>(warmReadsMax) / kSensors);
    bench::printRatio("cold_over_warm", cold.median() / warm.median());
    bench::printFigure("cached_pass_median", cached.median() / 1000, "us", 3);
    bench::printFigure("cached_pass_read_calls", static_cast<double>(cachedReads), "count", 0);
    bench::printFigure("source_opens", opens, "count", 0);
    bench::printFigure("connection_changes", reader.conn() != conn ? 1 : 0, "count", 0);
    return warmReadsMax <= kSensors && opens == 1 && cachedReads == 0 && reader.conn() == conn ? 0 : 1;
}
