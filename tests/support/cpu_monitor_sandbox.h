#pragma once

#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/private_bus.h"

namespace vantle::test {

// A test of CPU monitors: empty user defaults, the UI hidden again afterwards,
// and a system bus of its own, so no daemon of this machine answers a monitor.
class CPUMonitorSandbox : public DefaultsSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        DefaultsSandbox::SetUp();
    }
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        DefaultsSandbox::TearDown();
    }
    // One tick on the work queue, then its main-thread half.
    static void tickAndPublish(CPUMonitor& monitor) {
        monitor.queue().sync([&] { monitor.tick(); });
        drainMainThread();
    }
    PrivateBus systemBus{PrivateBus::Kind::System};
};

}  // namespace vantle::test
