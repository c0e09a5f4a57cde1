#include "lab/repeating_timer.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using namespace std::chrono_literals;

TEST(RepeatingTimer, WaitsForTheNextMultipleOfItsPeriod) {
    const struct {
        std::chrono::milliseconds now;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds wait;
    } cases[] = {
        {0ms, 4000ms, 4000ms},       // on a multiple: the next one
        {4003ms, 4000ms, 3997ms},    // fired a little late
        {3900ms, 4000ms, 4100ms},    // fired a little early: not again at once
        {12'000ms, 6000ms, 6000ms},  // 4 s and 6 s timers meet every 12 s
        {12'000ms, 4000ms, 4000ms},
        {2001ms, 4000ms, 1999ms},    // started between two: at most a period
        {3801ms, 4000ms, 4199ms},
    };
    for (const auto& c : cases) {
        const std::chrono::steady_clock::time_point now(c.now);
        EXPECT_EQ(untilNextMultiple(c.interval, now), c.wait) << c.now.count() << " ms, every " << c.interval.count();
    }
}

TEST(RepeatingTimer, FiresAgainAfterEachStep) {
    QObject store;
    int fired = 0;
    startRepeatingTimer(&store, 20ms, [&fired] { ++fired; });
    EXPECT_TRUE(test::spinUntil([&] { return fired >= 3; }));
}

}  // namespace
}  // namespace vantle
