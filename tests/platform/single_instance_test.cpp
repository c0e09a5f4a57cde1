#include "platform/single_instance.h"

#include "support/event_loop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace vantle::platform {
namespace {

using Claim = SingleInstance::Claim;

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowItselfAndWaitsForItsAnswer) {
    SingleInstance first("vantle-test");
    ASSERT_EQ(first.claim(), Claim::primary);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The later launch blocks while it waits; the first answers from this thread's loop.
    std::atomic<std::optional<Claim>> claimed;
    std::thread later([&] {
        SingleInstance second("vantle-test");
        claimed = second.claim();
    });
    EXPECT_TRUE(test::spinUntil([&] { return claimed.load().has_value(); }, 15000));
    later.join();
    EXPECT_EQ(claimed.load(), Claim::handedOver);
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstance, TheNameIsFreeAgainOnceTheFirstHasGone) {
    {
        SingleInstance first("vantle-test-gone");
        ASSERT_EQ(first.claim(), Claim::primary);
    }
    SingleInstance next("vantle-test-gone");
    EXPECT_EQ(next.claim(), Claim::primary);
}

}  // namespace
}  // namespace vantle::platform
