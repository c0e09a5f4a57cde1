#pragma once

#include "battery/battery_monitor.h"
#include "monitor_ui/monitor_tab_content.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/sensors_monitor.h"
#include "sampling/weather_service.h"
#include "support/defaults_sandbox.h"
#include "support/fixture_tree.h"
#include "support/loopback_https.h"
#include "support/private_bus.h"
#include "ui_kit/metrics_reader.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"

#include <QHash>

#include <atomic>
#include <memory>

namespace vantle::test {

// The monitors the Monitor tab reads, over fixture trees instead of this
// machine: the Intel laptop of tests/fixtures at work (a run of load samples
// with their history), its discharging battery, its Wi-Fi traffic, tools
// that run for real but never load the machine for long, and a Bitcoin price
// from a loopback server. Needs private system and session buses first, so
// that no daemon of this machine answers.
class FixtureMonitors {
public:
    FixtureMonitors();
    ~FixtureMonitors();

    MonitorTabMonitors monitors();

    // Per-core loads of one more sample, in percent; each core also gets its share of the history.
    void sampleLoad(const QList<double>& perCore);
    // `samples` more samples of a busy stretch, so the history has a shape.
    void sampleHistory(int samples);
    // Answers the next price request with `price` and waits for the monitor to publish it.
    bool publishPrice(double price);
    // Puts these processes in the machine's /proc, each `cpuSeconds` busier
    // than at the last pass one second ago, and publishes the pass.
    struct Process {
        int pid;
        QByteArray name;
        double cpuPercent;
        double residentMB;
        unsigned long long startTime = 100;
    };
    void sampleProcesses(const QList<Process>& processes);

    FixtureTree machine{QStringLiteral("linux/intel-laptop")};
    FixtureTree batteryTree{QStringLiteral("battery/sysfs/discharging")};
    CPUMonitor cpu;
    BatteryMonitor battery;
    NetworkMonitor network;
    std::atomic<bool> muted{false};
    StressTester stress;
    BenchmarkRunner bench;
    LoopbackHttps loopback;
    BTCPriceMonitor btc;
    GPUMonitor gpu{machine.root()};
    DiskActivityMonitor disk{machine.root()};
    ProcessMonitor processes{machine.root()};
    SensorsMonitor sensors;
    WeatherService weather;

private:
    QList<quint64> m_busy;
    QList<quint64> m_idle;
    ProcessMonitor::Clock::time_point m_processTime = ProcessMonitor::Clock::now();
    QHash<int, double> m_processSeconds;
};

// A test of views over fixture monitors: empty user defaults, animations off
// (every view shows its end state at once), private buses, and the monitors
// with a history of load. Views are to be gone before TearDown ends.
class FixtureMonitorsTest : public DefaultsSandbox {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Monitor tab over the fixture in a host of the layout's metrics, laid
    // out and on screen; its taps open and close `detail`.
    MonitorTabContent& showMonitorTab(ContentLayout layout, QSize size);
    std::unique_ptr<MetricsReader> host;
    std::optional<StatDetailKind> detail;

    PrivateBus systemBus{PrivateBus::Kind::System};
    PrivateBus sessionBus{PrivateBus::Kind::Session};
    std::unique_ptr<FixtureMonitors> fixture;
};

}  // namespace vantle::test
