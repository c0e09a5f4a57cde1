/*
 * Loads the CPU with busy-looping threads and counts the seconds they run. start() checks the
 * mute, clears old state through stop(), then launches workers that all poll one atomic flag;
 * stop() raises that flag and joins them. A timer on the object's own thread drives the counter,
 * so ticks need a running event loop.
 */
#include "tools/stress_tester.h"

#include "battery/battery_monitor.h"
#include "battery/low_battery_automation.h"
#include "sampling/cpu_monitor.h"
#include "sampling/sampling_demand.h"
#include "settings/developer_mode_store.h"

#include <QCoreApplication>

#include <algorithm>
#include <pthread.h>
#include <system_error>

namespace vantle {

namespace {

// The load is the loop itself: no arithmetic, no other memory, no sleeping.
void spin(const std::atomic<bool>& stopFlag) {
    // Relaxed order is enough because the flag guards no other data; stop() synchronizes with the
    // workers by joining them.
    while (!stopFlag.load(std::memory_order_relaxed)) {}
}

}  // namespace

StressTester& StressTester::shared() {
    // Kept for the life of the process.
    static StressTester* instance = new StressTester({
        [] { return CPUMonitor::shared().logicalCores(); },
        [] { return LowBatteryAutomation::shared().muteStressTools(); },
        [] { return BatteryMonitor::shared().levelPercent(); },
        [](int level, bool critical) { LowBatteryAutomation::postNotification(level, critical); },
    });
    return *instance;
}

StressTester::StressTester(Inputs inputs) : m_inputs(std::move(inputs)) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { setElapsedSeconds(m_elapsedSeconds + 1); });
    // No spinning thread may outlive the event loop.
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &StressTester::stop);
    }
    // With no workers yet, this only publishes the stopped state, including to SamplingDemand.
    stop();
}

StressTester::~StressTester() { stop(); }

void StressTester::start() {
    if (m_isRunning) return;
    if (m_inputs.stressToolsMuted()) {
        const int level = m_inputs.batteryLevelPercent();
        // A level of 10 is reported as critical, 11 is not.
        m_inputs.postLowBatteryNotice(level, level < 11);
        return;
    }
    stop();
    setIsRunning(true);
    // Must come after stop(), which raises the flag, and before the first worker, which would
    // otherwise exit at once.
    m_stopFlag = false;
    setElapsedSeconds(0);
    const int workers = std::max(m_inputs.logicalCores(), 1);
    m_workers.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) {
        try {
            // std::thread copies its arguments and an atomic cannot be copied, hence std::cref;
            // the flag must outlive the workers.
            m_workers.emplace_back(spin, std::cref(m_stopFlag));
            pthread_setname_np(m_workers.back().native_handle(), kWorkerThreadName);
        } catch (const std::system_error& e) {
            // Out of threads: run with the workers there are.
            DeveloperModeStore::shared().log(
                QStringLiteral("stress worker %1 of %2 not started: %3").arg(i + 1).arg(workers).arg(e.what()),
                QStringLiteral("error"));
            break;
        }
    }
    // One worker is enough to go on; with none, stop() takes back the running state announced
    // above.
    if (m_workers.empty()) {
        stop();
        return;
    }
    m_timer.start();
}

void StressTester::stop() {
    // Raised before the joins below, which would otherwise never return.
    m_stopFlag = true;
    setIsRunning(false);
    m_timer.stop();
    setElapsedSeconds(0);
    // Each worker sees the flag on its next pass.
    for (std::thread& worker : m_workers) worker.join();
    m_workers.clear();
}

void StressTester::setIsRunning(bool value) {
    m_isRunning = value;
    // Updated before the signal, so directly connected slots find the sampling demand already
    // current.
    SamplingDemand::setStressTestRunning(value);
    Q_EMIT isRunningChanged();
}

void StressTester::setElapsedSeconds(int value) {
    m_elapsedSeconds = value;
    Q_EMIT elapsedSecondsChanged();
}

}  // namespace vantle
