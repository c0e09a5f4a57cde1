/*
 * Checks the monitor's stress button in two parts: a pure function that picks its role from three
 * flags, and the toggle that drives a real StressTester. The tester gets its surroundings as
 * callbacks, so the test can mute it midway and count its notices.
 */
#include "tools/monitor_tool_actions.h"

#include "tools/stress_tester.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantle {
namespace {

using ButtonRole = MonitorToolActions::StressButton::Role;

TEST(MonitorToolActions, StressButtonStaysStoppableWhileTheBenchmarkRuns) {
    struct Case {
        bool stress, bench, muted;
        ButtonRole role;
        bool disabled;
    };
    // The rows show an order of precedence: a running load gives Stop whatever else holds, then
    // muting gives a disabled Muted, and only then does a benchmark disable Start.
    for (const Case& c : std::vector<Case>{
             {true, false, false, ButtonRole::Stop, false},
             {true, true, false, ButtonRole::Stop, false},  // a running load can always be stopped
             {true, true, true, ButtonRole::Stop, false},
             {false, false, true, ButtonRole::Muted, true},
             {false, true, true, ButtonRole::Muted, true},
             {false, false, false, ButtonRole::Start, false},
             {false, true, false, ButtonRole::Start, true},  // no load added under a benchmark
         }) {
        SCOPED_TRACE(testing::Message() << "stress " << c.stress << " bench " << c.bench << " muted " << c.muted);
        const auto button = MonitorToolActions::stressButtonFor(c.stress, c.bench, c.muted);
        EXPECT_EQ(button.role, c.role);
        EXPECT_EQ(button.disabled, c.disabled);
    }
}

TEST(MonitorToolActions, StressToggleStartsAndStopsTheLoad) {
    bool muted = false;
    int notices = 0;
    // muted is captured by reference, so setting it later changes what this same tester sees.
    StressTester tester({[] { return 1; }, [&] { return muted; }, [] { return 15; }, [&](int, bool) { ++notices; }});
    MonitorToolActions::toggleStress(tester);
    EXPECT_TRUE(tester.isRunning());
    MonitorToolActions::toggleStress(tester);
    EXPECT_FALSE(tester.isRunning());

    // A refused start leaves the button where it was.
    muted = true;
    MonitorToolActions::toggleStress(tester);
    EXPECT_FALSE(tester.isRunning());
    // One notice in all: the refused start gave it, and the earlier start and stop gave none.
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace vantle
