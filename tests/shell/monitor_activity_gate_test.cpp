// The gate between the UI and the monitors, driving the real monitors over a
// fixture tree, a private system bus and a loopback price service.
#include "advisor/advisor_thresholds.h"
#include "advisor/system_advisor_model.h"
#include "battery/battery_monitor.h"
#include "lab/build_ledger.h"
#include "lab/compile_farm_detector.h"
#include "lab/polite_peer.h"
#include "lab/process_name_snapshot.h"
#include "platform/notification_center.h"
#include "platform/process_table_reader.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/sensors_monitor.h"
#include "settings/developer_mode_store.h"
#include "settings/menu_bar_config.h"
#include "shell/monitor_activity_gate.h"

#include "settings/settings_keys.h"
#include "support/build_paths.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/fake_network_manager.h"
#include "support/fixture_tree.h"
#include "support/loopback_https.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantle {
namespace {

using test::HttpsTestServer;
using namespace std::chrono_literals;

// The names of this test's descendant processes, read from /proc as the
// detector reads every process: a build of other users of the machine never
// shows here.
QStringList descendantNames() {
    QStringList names;
    QList<qint64> pending{QCoreApplication::applicationPid()};
    platform::ProcessTableReader reader;
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeFirst();
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + "/children"));
            if (!children.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                if (child.trimmed().isEmpty()) continue;
                const int childPid = child.trimmed().toInt();
                pending.append(childPid);
                platform::ProcessStat process;
                if (reader.read(childPid, process))
                    names.append(QString::fromUtf8(process.name.data(), process.name.size()));
            }
        }
    }
    return names;
}

// A real C compiler on a generated translation unit, fed through its
// standard input, which stays open (and the compiler running) until finish().
class RealCompile {
public:
    RealCompile(const QString& folder, int index) : m_object(QStringLiteral("%1/unit%2.o").arg(folder).arg(index)) {
        m_cc.start(QStringLiteral("/usr/bin/cc"), {"-x", "c", "-O1", "-c", "-", "-o", m_object});
        QByteArray source;
        for (int f = 0; f < 200; ++f) {
            source += QStringLiteral("int f%1_%2(int x) { return x * %2 + %1; }\n").arg(index).arg(f).toUtf8();
        }
        m_cc.write(source);
    }
    bool started() { return m_cc.waitForStarted(); }
    // Ends the input: the compiler finishes the unit and exits.
    bool finish() {
        m_cc.closeWriteChannel();
        return m_cc.waitForFinished(60000) && m_cc.exitCode() == 0 && QFileInfo(m_object).size() > 0;
    }

private:
    QString m_object;
    QProcess m_cc;
};

class Gate : public test::DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
        ASSERT_TRUE(systemBus.isRunning());
        ASSERT_TRUE(networkManager.isRegistered());
        networkManager.setJoined("wlp0s20f3", "Home Net");
        https.server.setHandler([this](const HttpsTestServer::Request&) {
            ++priceRequests;
            return HttpsTestServer::Response::json(R"({"bitcoin":{"usd":67234.12,"usd_24h_change":-1.8}})");
        });
        BatteryMonitor::Sources sources;
        sources.sysfsRoot = test::fixturesDir() + "/battery/sysfs/absent";
        sources.toolRoot = noTools.path();
        battery = std::make_unique<BatteryMonitor>(sources);
        btc = std::make_unique<BTCPriceMonitor>(https.session, https.onServer(BTCPriceMonitor::defaultURL()));
        MonitorActivity::setMonitors(MonitorActivity::Monitors{&cpu, battery.get(), &network, &disk, &gpu, &processes,
                                                               &sensors, btc.get(), &advisor});
        // What the shell does at launch: the CPU and battery monitors run, the UI is hidden.
        cpu.start();
        battery->start();
        MonitorActivity::setUIVisible(false);
        // A list of processes on screen whenever the UI shows.
        processes.want(&processView, true);
        // Let the start's collections land (each may restart the timer once,
        // which collects again), so none re-times the battery mid-test.
        for (int i = 0; i < 3; ++i) {
            battery->queue().sync([] {});
            test::drainMainThread();
        }
    }
    void TearDown() override {
        MonitorActivity::setUIVisible(false);
        // A resume still pending finds the UI hidden; the advisor's step runs.
        test::spinFor(MonitorActivity::kResumeDelayMs + 100);
        test::drainMainThread();
        MonitorActivity::setMonitors(std::nullopt);
        DefaultsSandbox::TearDown();
    }

    // The UI opens, and the monitors come back once the delay has passed.
    void show() {
        MonitorActivity::setUIVisible(true);
        ASSERT_TRUE(test::spinUntil([&] { return processes.isRunning(); }));
        test::drainMainThread();
    }
    void hide() {
        MonitorActivity::setUIVisible(false);
        test::drainMainThread();
    }
    // The shell's observer of the menu-bar notification.
    void reconcileOnMenuBarChanges() {
        platform::NotificationCenter::shared().addObserver(
            kMenuBarModeChanged, &observerContext, [](const auto&) { MonitorActivity::reconcileBackgroundSampling(); });
    }

    bool uiOnlyMonitorsRunning() const {
        return gpu.isRunning() || disk.isRunning() || sensors.isRunning() || processes.isRunning();
    }
    void expectHiddenConfiguration() {
        EXPECT_FALSE(uiOnlyMonitorsRunning());
        EXPECT_DOUBLE_EQ(cpu.pollInterval(), 1.5);
        EXPECT_EQ(cpu.usageRing().capacity(), 0);
        EXPECT_DOUBLE_EQ(battery->timerInterval(), 8);
        EXPECT_TRUE(cpu.isRunning());
        EXPECT_TRUE(battery->isRunning());
    }

    test::PrivateBus systemBus{test::PrivateBus::Kind::System};
    test::FakeNetworkManager networkManager{systemBus.address()};
    test::FixtureTree tree{"linux/intel-laptop"};
    test::LoopbackHttps https;
    QTemporaryDir noTools;
    int priceRequests = 0;
    QObject observerContext;
    QObject processView;

    CPUMonitor cpu{tree.root()};
    std::unique_ptr<BatteryMonitor> battery;
    NetworkMonitor network{tree.root()};
    DiskActivityMonitor disk{tree.root()};
    GPUMonitor gpu{tree.root()};
    ProcessMonitor processes{tree.root()};
    SensorsMonitor sensors{std::make_shared<SMCReader>(tree.root())};
    std::unique_ptr<BTCPriceMonitor> btc;
    SystemAdvisorModel advisor;
};

TEST_F(Gate, TheLaunchCallWithFalseChangesNothing) {
    // Started by other parts while the UI is hidden.
    gpu.start();
    processes.start();
    advisor.startMonitoring();
    MonitorActivity::setUIVisible(false);
    test::drainMainThread();
    EXPECT_TRUE(gpu.isRunning());
    EXPECT_TRUE(processes.isRunning());
    EXPECT_TRUE(advisor.isMonitoring()) << "no reconciliation ran";
    EXPECT_FALSE(network.isRunning());
    gpu.stop();
    processes.stop();
}

TEST_F(Gate, ShowingRestoresTheVisibleConfigurationAfterTheDelay) {
    QElapsedTimer clock;
    clock.start();
    MonitorActivity::setUIVisible(true);
    EXPECT_TRUE(MonitorActivity::isUIVisible());
    // Until the delay has passed the monitors keep their hidden configuration.
    // Posted work runs here, timers do not: whatever the machine's load, the
    // resume cannot be due yet as far as the gate can tell.
    QCoreApplication::sendPostedEvents();
    expectHiddenConfiguration();

    ASSERT_TRUE(test::spinUntil([&] { return processes.isRunning(); }));
    EXPECT_GE(clock.elapsed(), MonitorActivity::kResumeDelayMs - 5);
    test::drainMainThread();

    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 0.5);
    EXPECT_EQ(cpu.usageRing().capacity(), 90);
    EXPECT_DOUBLE_EQ(battery->timerInterval(), 1.5);
    EXPECT_DOUBLE_EQ(gpu.timerInterval(), 1);
    EXPECT_DOUBLE_EQ(disk.timerInterval(), 1);
    EXPECT_DOUBLE_EQ(sensors.timerInterval(), 1.5);
    EXPECT_DOUBLE_EQ(processes.timerInterval(), 1.2);
    EXPECT_DOUBLE_EQ(network.timerInterval(), 1);
    EXPECT_FALSE(btc->isRunning()) << "no btc slot";
    EXPECT_TRUE(advisor.isMonitoring());
    EXPECT_EQ(advisor.evalTimer()->interval(), 4000);

    // The histories fill again: the GPU's ring was resized and is appended to.
    ASSERT_TRUE(test::spinUntil([&] { return !gpu.usageHistory().isEmpty(); }));
    ASSERT_TRUE(test::spinUntil([&] { return network.isAvailable(); }));
    EXPECT_EQ(network.wifiSSID(), "Home Net");
}

TEST_F(Gate, HidingStopsTheUIMonitorsAtOnceAndSlowsTheRest) {
    show();
    hide();
    expectHiddenConfiguration();
    EXPECT_FALSE(network.isRunning()) << "no network slot";
    EXPECT_FALSE(btc->isRunning());
    EXPECT_EQ(advisor.evalTimer(), nullptr);

    // Another part starts them while the UI is hidden; the next hiding stops them again.
    show();
    gpu.start();
    hide();
    EXPECT_FALSE(uiOnlyMonitorsRunning());
}

TEST_F(Gate, TheProcessTableIsWalkedOnlyWhileSomethingOnScreenShowsTheLists) {
    tree.write(QStringLiteral("proc/4242/stat"),
               "4242 (clang) R 1 1 1 0 -1 0 0 0 0 0 900 100 0 0 20 0 1 0 100 0 25600 0\n");
    processes.want(&processView, false);
    MonitorActivity::setUIVisible(true);
    ASSERT_TRUE(test::spinUntil([&] { return gpu.isRunning(); }));
    test::drainMainThread();
    EXPECT_FALSE(processes.isRunning()) << "the UI shows, but no list of processes";

    // A list that comes on screen starts the walk at once; its first pass lands the lists.
    processes.want(&processView, true);
    EXPECT_TRUE(processes.isRunning());
    // The start's own stop lands empty lists first.
    ASSERT_TRUE(test::spinUntil([&] { return processes.areListsCurrent(); }));
    ASSERT_EQ(processes.topByMemory().size(), 1);
    EXPECT_EQ(processes.topByMemory().first().name, "clang");
    {
        QObject secondList;
        processes.want(&secondList, true);
        processes.want(&processView, false);
        EXPECT_TRUE(processes.isRunning()) << "another list still shows";
    }
    EXPECT_FALSE(processes.isRunning()) << "the last list went with its view";

    // Wanted while hidden, the walk waits for the UI to show.
    hide();
    processes.want(&processView, true);
    EXPECT_FALSE(processes.isRunning());
    show();
    EXPECT_TRUE(processes.isRunning());
}

TEST_F(Gate, ShowingAndHidingWithinTheDelayLeavesTheHiddenConfiguration) {
    MonitorActivity::setUIVisible(true);
    MonitorActivity::setUIVisible(false);
    test::spinFor(MonitorActivity::kResumeDelayMs + 200);
    expectHiddenConfiguration();
    EXPECT_FALSE(network.isRunning());
    EXPECT_EQ(advisor.evalTimer(), nullptr);
}

TEST_F(Gate, ShowingAgainWithinTheDelayEndsVisible) {
    MonitorActivity::setUIVisible(true);
    MonitorActivity::setUIVisible(false);
    MonitorActivity::setUIVisible(true);
    ASSERT_TRUE(test::spinUntil([&] { return processes.isRunning(); }));
    test::spinFor(MonitorActivity::kResumeDelayMs);
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 0.5);
    EXPECT_TRUE(gpu.isRunning() && disk.isRunning() && sensors.isRunning() && processes.isRunning());
    EXPECT_DOUBLE_EQ(network.timerInterval(), 1);
}

TEST_F(Gate, ANetworkSlotKeepsTheNetworkMonitorRunningWhileHidden) {
    reconcileOnMenuBarChanges();
    MenuBarConfig::setSlots({MenuBarSlot::cpu, MenuBarSlot::network});
    EXPECT_DOUBLE_EQ(network.timerInterval(), 2) << "hidden, with the slot";
    show();
    EXPECT_DOUBLE_EQ(network.timerInterval(), 1);
    hide();
    EXPECT_TRUE(network.isRunning());
    EXPECT_DOUBLE_EQ(network.timerInterval(), 2);

    MenuBarConfig::setSlot(MenuBarSlot::network, false);
    EXPECT_FALSE(network.isRunning());
}

TEST_F(Gate, ThePriceMonitorFollowsTheBTCSlotAlone) {
    reconcileOnMenuBarChanges();
    btc->start();  // started by another part
    show();
    EXPECT_FALSE(btc->isRunning()) << "visible, but no btc slot";

    MenuBarConfig::setSlot(MenuBarSlot::btc, true);
    EXPECT_TRUE(btc->isRunning());
    ASSERT_TRUE(test::spinUntil([&] { return btc->priceUSD().has_value(); }));
    EXPECT_EQ(btc->priceUSD(), 67234.12);

    hide();
    EXPECT_TRUE(btc->isRunning()) << "hidden, with the slot";
    const int asked = priceRequests;
    MenuBarConfig::setSlot(MenuBarSlot::btc, true);
    EXPECT_EQ(priceRequests, asked) << "starting a running monitor asks nothing";

    MenuBarConfig::setSlot(MenuBarSlot::btc, false);
    EXPECT_FALSE(btc->isRunning());
}

TEST_F(Gate, TheAdvisorRunsOnlyWhileVisibleWithProactiveAlertsOn) {
    show();
    ASSERT_TRUE(advisor.isMonitoring());

    AdvisorThresholds off;
    off.proactiveEnabled = false;
    off.save();
    MonitorActivity::reconcileBackgroundSampling();
    EXPECT_TRUE(advisor.isMonitoring()) << "the advisor's step is posted, not run inline";
    test::drainMainThread();
    EXPECT_EQ(advisor.evalTimer(), nullptr);

    AdvisorThresholds{}.save();
    MonitorActivity::reconcileBackgroundSampling();
    test::drainMainThread();
    EXPECT_TRUE(advisor.isMonitoring());

    // Started by the settings while hidden: the next reconciliation stops it.
    hide();
    advisor.startMonitoring();
    MonitorActivity::reconcileBackgroundSampling();
    test::drainMainThread();
    EXPECT_EQ(advisor.evalTimer(), nullptr);
}

TEST_F(Gate, TheForcedRateSwitchABuildAndAPeerReplanTheMonitors) {
    MonitorActivity::followSamplingTriggers();
    MonitorActivity::followSamplingTriggers();  // idempotent
    const auto batteryRetimed = [] { return BatteryMonitor::lastAppliedInterval != 0.25; };
    ASSERT_DOUBLE_EQ(cpu.pollInterval(), 1.5);
    ASSERT_FALSE(network.isRunning());

    battery->stop();
    BatteryMonitor::lastAppliedInterval = 0.25;  // an interval the rule never gives
    DeveloperModeStore::shared().setForceHighSampleRate(true);
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 0.5);
    EXPECT_TRUE(battery->isRunning());
    EXPECT_TRUE(test::spinUntil(batteryRetimed));
    EXPECT_TRUE(network.isRunning()) << "the network timer is restarted, as asked";
    DeveloperModeStore::shared().setForceHighSampleRate(false);
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 1.5);

    network.stop();
    const auto replansAfter = [&](const std::function<void()>& request) {
        battery->stop();
        BatteryMonitor::lastAppliedInterval = 0.25;
        request();
        EXPECT_TRUE(battery->isRunning());
        EXPECT_TRUE(test::spinUntil(batteryRetimed));
        EXPECT_TRUE(network.isRunning());
        network.stop();
    };
    replansAfter([] { Q_EMIT CompileFarmDetector::shared().samplingReplanNeeded(); });
    replansAfter([] { Q_EMIT PolitePeer::shared().samplingReplanNeeded(); });
}

TEST_F(Gate, ARealBuildIsSeenWithinAScanBoostsTheCPUMonitorCoolsDownAndLandsInTheLedger) {
    if (!QFileInfo::exists("/usr/bin/cc")) GTEST_SKIP() << "no C compiler";
    MonitorActivity::followSamplingTriggers();
    CompileFarmDetector& detector = CompileFarmDetector::shared();
    ASSERT_TRUE(CompileFarmDetector::isEnabled());
    ASSERT_DOUBLE_EQ(cpu.pollInterval(), 1.5);
    BuildLedger::shared().clear();
    // Whatever earlier tests left: switching the mode off forgets it.
    defaults().setBool(SettingsKeys::compileFarmMode, false);
    detector.applyPreference();
    defaults().remove(SettingsKeys::compileFarmMode);

    detector.start();
    ASSERT_TRUE(detector.isStarted());
    QTemporaryDir objects;
    std::vector<std::unique_ptr<RealCompile>> build;
    for (int i = 0; i < 3; ++i) {
        build.push_back(std::make_unique<RealCompile>(objects.path(), i));
        ASSERT_TRUE(build.back()->started());
    }
    ASSERT_TRUE(test::spinUntil([] { return descendantNames().contains("cc1"); }));
    // The first walk to come in may have started before the compilers did;
    // the second started after it, so the detector's next scan reads them.
    int walks = 0;
    bool scannedSince = false;
    QObject watch;
    QObject::connect(&ProcessNameSnapshot::shared(), &ProcessNameSnapshot::namesChanged, &watch, [&] { ++walks; });
    QObject::connect(&detector, &CompileFarmDetector::scanned, &watch, [&] {
        if (walks >= 2) scannedSince = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return scannedSince; }, 120'000)) << "the detector's own timer scans";
    EXPECT_TRUE(detector.matchedNames().contains("cc1"))
        << "matched " << detector.matchedNames().join(' ').toStdString() << "; walked "
        << ProcessNameSnapshot::shared().names().value_or(QStringList()).size() << " processes, "
        << ProcessNameSnapshot::shared()
               .names()
               .value_or(QStringList())
               .filter(QRegularExpression("^cc"))
               .join(' ')
               .toStdString()
        << "; ours " << descendantNames().join(' ').toStdString();
    detector.stop();

    // The rest on the detector's own clock, over the build's own processes only.
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    const CompileFarmDetector::Clock::time_point m0 = CompileFarmDetector::Clock::now();
    const auto tickAt = [&](int second, const QStringList& names, double temperature) {
        detector.tickAt(m0 + std::chrono::seconds(second), t0.addSecs(second), names, temperature);
    };
    const QStringList compiling = descendantNames();
    tickAt(16, compiling, 64);
    EXPECT_TRUE(detector.isBuilding());
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 0.5) << "the CPU monitor samples every 0.5 s during a build";

    for (auto& compile : build) EXPECT_TRUE(compile->finish());
    const QStringList finished = descendantNames();
    EXPECT_FALSE(finished.contains("cc1"));
    tickAt(20, finished, 64);
    tickAt(50, finished, 64);
    EXPECT_FALSE(detector.isBuilding());
    EXPECT_TRUE(detector.isCoolingDown());
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 0.5) << "and through the cool-down";
    ASSERT_FALSE(BuildLedger::shared().entries().isEmpty());
    const BuildLedgerEntry entry = BuildLedger::shared().entries().first();
    EXPECT_TRUE(entry.tools.contains("cc1"));
    EXPECT_DOUBLE_EQ(entry.end, static_cast<double>(t0.addSecs(50).toMSecsSinceEpoch()) / 1000);
    EXPECT_LE(entry.start, static_cast<double>(t0.toMSecsSinceEpoch()) / 1000)
        << "the build started when the compilers were first seen";

    tickAt(50 + 180, finished, 50);
    EXPECT_FALSE(detector.isCoolingDown());
    EXPECT_DOUBLE_EQ(cpu.pollInterval(), 1.5);
}

}  // namespace
}  // namespace vantle
