/*
 * Runs every monitor of the Monitor tab over fixture files and paces them by hand. For the CPU,
 * network and process monitors, new counters are written into the `machine` tree, one sample is
 * taken synchronously on the monitor's own queue, and drainMainThread() follows before the caller
 * looks at results. Those counters are cumulative, so running totals are kept between calls and
 * only ever grow. FixtureMonitorsTest builds the fixture in SetUp, puts the tab over it in
 * showMonitorTab() and takes both down in TearDown.
 */
#include "support/fixture_monitors.h"

#include "sampling/monitor_activity.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "ui_kit/vantle_motion.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace vantle::test {
namespace {

BatteryMonitor::Sources batterySources(const QString& root) {
    BatteryMonitor::Sources sources;
    sources.sysfsRoot = root;
    sources.toolRoot = root + QStringLiteral("/no-tools");
    sources.toolTimeoutMs = 2000;
    return sources;
}

// Length of m_busy and m_idle; sampleLoad() indexes both up to it.
constexpr int kCores = 8;

}  // namespace

// Members are built in the order the header declares them, so the trees, `muted` and `loopback`
// must stay declared ahead of the monitors that use them here.
FixtureMonitors::FixtureMonitors()
    : cpu(machine.root(), machine.root()),
      battery(batterySources(batteryTree.root())),
      network(machine.root()),
      stress({[] { return 2; }, [this] { return muted.load(); }, [] { return 80; }, [](int, bool) {}}),
      bench([] { return 2; }, BenchmarkRunner::Timing{0.05, 0.2, 0.05}),
      btc(loopback.session, loopback.onServer(BTCPriceMonitor::defaultURL())),
      sensors(std::make_shared<SMCReader>(machine.root())),
      weather(loopback.session, {loopback.onServer(WeatherService::defaultEndpoints().location),
                                 loopback.onServer(WeatherService::defaultEndpoints().forecast)}) {
    MonitorActivity::setIsUIVisible(true);
    cpu.applyVisibilityToHistories();
    network.applyVisibilityToHistories();
    // sampleLoad() adds to these totals in place, so each core needs its entry before the first
    // call.
    for (int i = 0; i < kCores; ++i) {
        m_busy.append(100000);
        m_idle.append(100000);
    }
    sampleLoad(QList<double>(kCores, 0));  // the first tick only sets the baseline

    battery.queue().sync([this] { battery.collectSnapshot(); });
    drainMainThread();

    using namespace std::chrono_literals;
    // The sample times are passed in, so the second between the two samples costs no waiting. The
    // byte counters have to change between them to give the second sample a difference to measure.
    const auto start = NetworkMonitor::Clock::now();
    network.queue().sync([&] { network.sampleAt(start); });
    machine.write(QStringLiteral("sys/class/net/wlp0s20f3/statistics/rx_bytes"), "1837228000\n");
    machine.write(QStringLiteral("sys/class/net/wlp0s20f3/statistics/tx_bytes"), "204956120\n");
    network.queue().sync([&] { network.sampleAt(start + 1s); });
    drainMainThread();
}

// Both tools are halted while every member still exists.
FixtureMonitors::~FixtureMonitors() {
    stress.stop();
    bench.cancel();
    MonitorActivity::setIsUIVisible(false);
}

MonitorTabMonitors FixtureMonitors::monitors() {
    return {cpu, battery, network, stress, bench, btc, gpu, disk, processes, sensors, weather};
}

// Each pass rewrites the stat file of every listed process. At 100 ticks per second, a new process
// at 50 percent has 0 ticks in the first pass and 50 in the second. Nothing is removed, so
// processes of earlier lists stay in the tree.
void FixtureMonitors::sampleProcesses(const QList<Process>& list) {
    // A list on screen runs the monitor on the real clock; these passes keep time of their own.
    processes.stop();
    const long ticksPerSecond = platform::ProcessTableReader::ticksPerSecond();
    const double pageMB = double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    // Two passes one second apart: the first sets the baseline of a new process.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Process& p : list) {
            // A pid not seen before starts at 0 seconds; a known one goes on from its last total,
            // so its counter never runs backwards.
            double& seconds = m_processSeconds[p.pid];
            if (pass == 1) seconds += p.cpuPercent / 100.0;
            // Adding 0.5 before the cast rounds to the nearest whole number. The total itself
            // stays fractional, so rounding errors do not add up. With pages of 4096 bytes, 200 MB
            // becomes 51200 pages.
            const auto ticks = (unsigned long long)(seconds * double(ticksPerSecond) + 0.5);
            const auto pages = (unsigned long long)(p.residentMB / pageMB + 0.5);
            // Field positions follow proc(5): all CPU time goes into utime (14), with stime left
            // at 0, then the start time (22) and the resident pages (24).
            machine.write(QStringLiteral("proc/%1/stat").arg(p.pid),
                          QByteArray::number(p.pid) + " (" + p.name + ") S 1 1 1 0 -1 0 0 0 0 0 " +
                              QByteArray::number(ticks) + " 0 0 0 20 0 1 0 " + QByteArray::number(p.startTime) + " 0 " +
                              QByteArray::number(pages) + " 0\n");
        }
        m_processTime += std::chrono::seconds(1);
        processes.queue().sync([this] { processes.sampleAt(m_processTime); });
    }
    drainMainThread();
}

// A load of 45 adds 450 busy and 550 idle ticks. Cores missing from the list count as 0, and loads
// must stay within 0 to 100 because the idle share is an unsigned subtraction.
void FixtureMonitors::sampleLoad(const QList<double>& perCore) {
    QByteArray text = "cpu  1 2 3 4 5 6 7 8 0 0\n";
    for (int i = 0; i < kCores; ++i) {
        // Each sample covers 1000 ticks per core, split by its load.
        const auto busy = quint64(10 * perCore.value(i));
        m_busy[i] += busy;
        m_idle[i] += 1000 - busy;
        text += QStringLiteral("cpu%1 %2 0 0 %3 0 0 0 0 0 0\n").arg(i).arg(m_busy[i]).arg(m_idle[i]).toUtf8();
    }
    text += "intr 1 2 3\nctxt 10\n";
    machine.write(QStringLiteral("proc/stat"), text);
    cpu.queue().sync([this] { cpu.tick(); });
    drainMainThread();
}

void FixtureMonitors::sampleHistory(int samples) {
    for (int n = 0; n < samples; ++n) {
        QList<double> loads;
        for (int i = 0; i < kCores; ++i) {
            // Performance cores busier than the others, a slow swell with a quicker ripple.
            const double base = i < 4 ? 45 : 15;
            // The first four cores swing between 10 and 80. The others could reach -20, so the
            // clamp is needed before sampleLoad() makes the value unsigned.
            loads.append(std::clamp(base + 25 * std::sin(n / 4.0 + i) + 10 * std::sin(n * 1.7 + i * 0.5), 0.0, 100.0));
        }
        sampleLoad(loads);
    }
}

bool FixtureMonitors::publishPrice(double price) {
    const QByteArray answer =
        QStringLiteral(R"({"bitcoin":{"usd":%1,"usd_24h_change":1.5}})").arg(price, 0, 'f', 2).toUtf8();
    loopback.server.setHandler(
        [answer](const HttpsTestServer::Request&) { return HttpsTestServer::Response::json(answer); });
    btc.fetch();
    // The comparison is exact while the answer carries two decimals, so a price with more decimals
    // would not match.
    return spinUntil([&] { return btc.priceUSD() == price; }, 10000);
}

void FixtureMonitorsTest::SetUp() {
    VANTLE_RUN_IN_OWN_PROCESS();
    DefaultsSandbox::SetUp();
    VantleMotion::setAnimationsEnabled(false);
    // A failed assertion leaves SetUp here, before any monitor exists; TearDown copes with the
    // null pointers.
    ASSERT_TRUE(systemBus.isRunning());
    ASSERT_TRUE(sessionBus.isRunning());
    fixture = std::make_unique<FixtureMonitors>();
    fixture->sampleHistory(40);
}

// The tab's callbacks read and write `detail` of this object, so a test can check it or set it
// directly.
MonitorTabContent& FixtureMonitorsTest::showMonitorTab(ContentLayout layout, QSize size) {
    host = std::make_unique<MetricsReader>(layout);
    auto* tab = new MonitorTabContent(
        layout, {[this] { return detail; }, [this](std::optional<StatDetailKind> kind) { detail = kind; }},
        fixture->monitors());
    host->setContent(tab);
    host->resize(size);
    host->show();
    drainMainThread();
    return *tab;
}

void FixtureMonitorsTest::TearDown() {
    // The views go before the monitors they follow.
    host.reset();
    fixture.reset();
    VantleMotion::setAnimationsEnabled(true);
    DefaultsSandbox::TearDown();
}

}  // namespace vantle::test
