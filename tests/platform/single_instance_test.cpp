#include "platform/single_instance.h"

#include "support/event_loop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowItself) {
    SingleInstance first("vantle-test");
    ASSERT_TRUE(first.isPrimary());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second("vantle-test");
    EXPECT_FALSE(second.isPrimary());
    ASSERT_TRUE(second.notifyPrimary());
    EXPECT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstHasGone) {
    { SingleInstance first("vantle-test-gone"); ASSERT_TRUE(first.isPrimary()); }
    SingleInstance next("vantle-test-gone");
    EXPECT_TRUE(next.isPrimary());
}

}  // namespace
}  // namespace vantle::platform
