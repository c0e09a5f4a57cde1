#include "tools/monitor_tool_actions.h"

#include "tools/stress_tester.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantle {
namespace {

using Role = MonitorToolActions::StressButton::Role;

TEST(MonitorToolActions, StressButtonStaysStoppableWhileTheBenchmarkRuns) {
    struct Case {
        bool stress, bench, muted;
        Role role;
        bool disabled;
    };
    for (const Case& c : std::vector<Case>{
             {true, false, false, Role::Stop, false},
             {true, true, false, Role::Stop, false},  // a running load can always be stopped
             {true, true, true, Role::Stop, false},
             {false, false, true, Role::Muted, true},
             {false, true, true, Role::Muted, true},
             {false, false, false, Role::Start, false},
             {false, true, false, Role::Start, true},  // no load added under a benchmark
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
    StressTester tester({[] { return 1; }, [&] { return muted; }, [] { return 15; },
                         [&](int, bool) { ++notices; }});
    MonitorToolActions::toggleStress(tester);
    EXPECT_TRUE(tester.isRunning());
    MonitorToolActions::toggleStress(tester);
    EXPECT_FALSE(tester.isRunning());

    // A refused start leaves the button where it was.
    muted = true;
    MonitorToolActions::toggleStress(tester);
    EXPECT_FALSE(tester.isRunning());
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace vantle
