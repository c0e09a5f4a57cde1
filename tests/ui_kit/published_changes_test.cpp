/*
 * Checks that `PublishedChanges` folds the changes of one sample into a single callback, which is
 * pending when `apply` returns and runs from the event loop.
 */
#include "ui_kit/published_changes.h"

#include "battery/battery_test_support.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// A battery monitor stands for any publisher: one sample sets several of its values.
using PublishedChangesTest = test::BatteryTest;

TEST_F(PublishedChangesTest, ViewsRefreshOnceForAllTheValuesOneSamplePublishes) {
    auto battery = monitorOn(test::sysfsFixture("absent"));
    QObject owner;
    int refreshes = 0;
    auto* changes = new PublishedChanges(&owner, [&] { ++refreshes; });
    changes->observe(battery.get());
    BatterySnapshot laptop;
    laptop.isPresent = true;
    laptop.levelPercent = 72;
    laptop.isOnAC = true;
    laptop.cycleCount = 12;
    battery->apply(laptop);
    EXPECT_EQ(refreshes, 0) << "after the publishing code has run";
    EXPECT_TRUE(changes->isPending());
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(refreshes, 1);
    // The same snapshot again still refreshes: a publication counts even when its values are equal
    // to the last ones, and the first refresh has not used up the observer.
    battery->apply(laptop);
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(refreshes, 2) << "a later publication refreshes again";
}

}  // namespace
}  // namespace vantle
