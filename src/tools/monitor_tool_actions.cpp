/*
 * Flips the stress load and decides how its button stands: a running load wins over a mute, and a
 * mute over a running benchmark, which leaves Start in place but disabled.
 */
#include "tools/monitor_tool_actions.h"

#include "tools/stress_tester.h"

namespace vantle {

void MonitorToolActions::toggleStress(StressTester& tester) {
    if (tester.isRunning()) {
        tester.stop();
    } else {
        tester.start();
    }
}

void MonitorToolActions::toggleStress() { toggleStress(StressTester::shared()); }

MonitorToolActions::StressButton MonitorToolActions::stressButtonFor(bool stressRunning, bool benchmarkRunning,
                                                                     bool muted) {
    if (stressRunning) return {StressButton::Role::Stop, false};
    if (muted) return {StressButton::Role::Muted, true};
    return {StressButton::Role::Start, benchmarkRunning};
}

}  // namespace vantle
