/*
 * Drives a bounded list of samples and the fractional slider that points into it, with no real
 * clock: tickWith adds samples, setScrubIndex moves the slider. The cases check how the two move
 * together. At the live end the slider goes with the newest sample; elsewhere it stays with its
 * own, so in a full list its index falls by one a tick.
 */
#include "lab/lab_time_scrub_store.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

// The arguments start again at 0 on each call, but the store's sample ids run on: calls of 1 and
// 99 ticks give ids 0 to 99.
void tick(LabTimeScrubStore& store, int times) {
    for (int i = 0; i < times; ++i) store.tickWith(i, 40 + i, 5);
}

TEST(LabTimeScrub, AnEmptyStoreReadsNothingWithASliderOfOne) {
    LabTimeScrubStore store;
    EXPECT_FALSE(store.scrubbedSample());
    EXPECT_TRUE(store.isAtLatest());
    EXPECT_EQ(store.scrubUpperBound(), 1);
    store.setScrubIndex(3);
    store.jumpToLatest();
    EXPECT_EQ(store.scrubIndex(), 0);
}

TEST(LabTimeScrub, KeepsTheNewest90AndALiveSliderFollows) {
    LabTimeScrubStore store;
    tick(store, 1);
    ASSERT_EQ(store.samples().size(), 1);
    EXPECT_EQ(store.samples()[0].id, 0);
    EXPECT_EQ(store.scrubIndex(), 0);
    tick(store, 99);
    ASSERT_EQ(store.samples().size(), 90);
    EXPECT_EQ(store.samples().first().id, 10);
    EXPECT_EQ(store.samples().last().id, 99);
    EXPECT_EQ(store.scrubIndex(), 89);
    EXPECT_EQ(store.scrubUpperBound(), 89);
}

TEST(LabTimeScrub, AHeldSliderStaysOnItsMoment) {
    const struct {
        const char* what;
        int filled;
        double held;
        double after;
    } cases[] = {
        {"filling, well behind", 50, 30, 30},
        {"filling, one behind", 50, 48, 48},
        {"filling, at the live end", 50, 49, 50},
        {"full, at the live end", 90, 89, 89},
        {"full, one behind", 90, 88, 87},
        {"full, well behind", 90, 30, 29},
        {"full, the oldest moment drops out", 90, 0, 0},
    };
    for (const auto& c : cases) {
        LabTimeScrubStore store;
        tick(store, c.filled);
        store.setScrubIndex(c.held);
        const auto before = store.scrubbedSample();
        tick(store, 1);
        EXPECT_EQ(store.scrubIndex(), c.after) << c.what;
        // Skips the live end, where the slider moves on to the new sample, and index 0 of a full
        // list, whose sample is dropped.
        if (c.held >= 1 && c.after != store.samples().size() - 1) {
            EXPECT_EQ(store.scrubbedSample()->id, before->id) << c.what;
        }
    }
}

TEST(LabTimeScrub, ReadsTheNearestWholeSampleWithinTheList) {
    LabTimeScrubStore store;
    tick(store, 50);
    const struct {
        double index;
        qint64 id;
        bool latest;
    } cases[] = {{30.5, 31, false}, {30.49, 30, false}, {-4, 0, false}, {48.5, 49, true}, {400, 49, true}};
    for (const auto& c : cases) {
        store.setScrubIndex(c.index);
        EXPECT_EQ(store.scrubbedSample()->id, c.id) << c.index;
        EXPECT_EQ(store.isAtLatest(), c.latest) << c.index;
    }
    // NaN is ignored, so the 400 of the last row is still there: the index is kept as set, and
    // reading the sample is what limits it to 49.
    store.setScrubIndex(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(store.scrubIndex(), 400);
    store.jumpToLatest();
    EXPECT_EQ(store.scrubIndex(), 49);
}

}  // namespace
}  // namespace vantle
