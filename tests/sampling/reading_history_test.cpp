/*
 * Checks a bounded history that holds appended values apart from the list it shows. Most cases
 * append values, publish, and compare the list with the newest values that should have survived.
 * Capacity changes, age cutoffs and thinning are observed through the same published list. The
 * last cases tie the capacity to a UI flag shared through MonitorActivity, so their fixture sets
 * that flag back after each test.
 */
#include "sampling/reading_history.h"
#include "sampling/monitor_activity.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using Order = ReadingHistory<double>::Order;
using WhenHidden = ReadingHistory<double>::WhenHidden;

// Publishing is a side effect on the caller's history, so a later list() in the same test sees
// this state.
QList<double> published(ReadingHistory<double>& history) {
    history.publish();
    return history.list();
}

ReadingHistory<double> appended(int capacity, const QList<double>& values, Order order = Order::oldestFirst) {
    ReadingHistory<double> history(capacity, order);
    for (double v : values) history.append(v);
    return history;
}

TEST(ReadingHistory, KeepsTheNewestValuesInItsOrderAcrossTheWrap) {
    struct Case {
        int capacity;
        QList<double> appended;
        Order order;
        QList<double> expected;
    };
    // With a capacity of 3, the values 1 to 7 leave 5, 6, 7, or 7, 6, 5 when the newest comes
    // first. Capacities of 0 and below hold nothing.
    const Case cases[] = {
        {3, {1, 2}, Order::oldestFirst, {1, 2}},
        {3, {1, 2, 3}, Order::oldestFirst, {1, 2, 3}},
        {3, {1, 2, 3, 4}, Order::oldestFirst, {2, 3, 4}},
        {3, {1, 2, 3, 4, 5, 6, 7}, Order::oldestFirst, {5, 6, 7}},
        {3, {1, 2, 3, 4, 5, 6, 7}, Order::newestFirst, {7, 6, 5}},
        {3, {1, 2}, Order::newestFirst, {2, 1}},
        {1, {1, 2}, Order::oldestFirst, {2}},
        {0, {1, 2}, Order::oldestFirst, {}},
        {-4, {1, 2}, Order::oldestFirst, {}},
    };
    for (const Case& c : cases) {
        ReadingHistory<double> history = appended(c.capacity, c.appended, c.order);
        EXPECT_EQ(published(history), c.expected)
            << "capacity " << c.capacity << ", " << c.appended.size() << " values";
    }
}

TEST(ReadingHistory, TheListMovesOnlyWhenPublishedAndAppendTellsWhatDropped) {
    ReadingHistory<double> history(2);
    // The result tells whether an older value had to go: false while there is room, true from the
    // third append on.
    EXPECT_FALSE(history.append(1));
    EXPECT_FALSE(history.append(2));
    EXPECT_TRUE(history.list().isEmpty());
    EXPECT_TRUE(history.append(3)) << "full: the oldest made room";
    EXPECT_EQ(published(history), QList<double>({2, 3}));
    // This pushes 2 out of the held values, yet the list still shows 2, 3 until the next publish.
    history.append(4);
    EXPECT_EQ(history.list(), QList<double>({2, 3}));
    // Shows a single value without touching the held ones, which are 3 and 4 here.
    history.publishOnly(9);
    EXPECT_EQ(history.list(), QList<double>({9}));
    EXPECT_EQ(published(history), QList<double>({3, 4})) << "the values stayed behind the one shown";
    history.clear();
    EXPECT_EQ(history.list(), QList<double>({3, 4}));
    EXPECT_TRUE(published(history).isEmpty());
    // With no room at all the new value itself is lost, which does not count as dropping an older
    // one.
    EXPECT_FALSE(ReadingHistory<double>(0).append(1));
}

TEST(ReadingHistory, ACapacityChangeKeepsTheNewest) {
    ReadingHistory<double> history = appended(4, {1, 2, 3, 4, 5, 6});  // wrapped
    history.setCapacity(2);
    EXPECT_EQ(published(history), QList<double>({5, 6}));
    history.setCapacity(5);
    // The values 5 and 6 survived the shrink, so four more make six for five places and 5 drops
    // out.
    for (double v : {7, 8, 9, 10}) history.append(v);
    EXPECT_EQ(published(history), QList<double>({6, 7, 8, 9, 10}));
    history.setCapacity(0);
    EXPECT_EQ(history.capacity(), 0);
    EXPECT_TRUE(published(history).isEmpty());
    history.setCapacity(3);
    EXPECT_TRUE(published(history).isEmpty()) << "nothing comes back from a capacity of 0";
    history.setCapacity(-1);
    EXPECT_EQ(history.capacity(), 0);
}

TEST(ReadingHistory, TimesDropTheOldestAndTheNewestCanBeReplaced) {
    using namespace std::chrono_literals;
    // Every time is an offset from this fixed point, so no case waits or depends on the real
    // clock.
    const ReadingHistory<double>::Clock::time_point t0{};
    ReadingHistory<double> history(4);
    history.append(1, t0 + 10s);
    history.append(2, t0 + 20s);
    history.append(3, t0 + 30s);
    // Swaps the time along with the value: 3 at 30s becomes 4 at 40s, which is why 4 outlives the
    // 35s cutoff below.
    history.replaceNewest(4, t0 + 40s);
    history.dropOlderThan(t0 + 20s);
    EXPECT_EQ(published(history), QList<double>({2, 4})) << "a value at the cutoff stays";
    history.dropOlderThan(t0 + 35s);
    EXPECT_EQ(published(history), QList<double>({4})) << "the replaced value counts from its new time";
    for (double v : {5, 6, 7, 8}) history.append(v, t0 + std::chrono::seconds(int(v) * 10));  // wraps over 4
    // The held times are 50s to 80s, so 5 and 6 fall before the cutoff and 7 becomes the oldest.
    history.dropOlderThan(t0 + 65s);
    EXPECT_EQ(published(history), QList<double>({7, 8}));
    EXPECT_EQ(history.oldest(), std::pair(7.0, t0 + 70s)) << "the oldest kept, after a wrap";
    history.dropOlderThan(t0 + 81s);
    EXPECT_TRUE(published(history).isEmpty());
    EXPECT_EQ(history.oldest(), std::nullopt);
    history.append(9, t0 + 90s);
    EXPECT_EQ(published(history), QList<double>({9}));
}

TEST(ReadingHistory, ThinningKeepsEveryStepFromTheOldestAndTheNewest) {
    struct Case {
        int count;
        int step;
        QList<double> expected;
    };
    // Eight values by 3 keep 0, 3, 6 and then 7, because the newest is kept even off the step.
    // Seven by 3 already end on 6, which is not repeated. A step of 0 keeps everything, as a step
    // of 1 does.
    const Case cases[] = {
        {7, 3, {0, 3, 6}},    {8, 3, {0, 3, 6, 7}}, {5, 2, {0, 2, 4}},
        {4, 1, {0, 1, 2, 3}}, {4, 0, {0, 1, 2, 3}}, {1, 2, {0}},
    };
    for (const Case& c : cases) {
        ReadingHistory<double> history(c.count);
        // Two values more than the capacity force a wrap, after which each held value equals its
        // position from the oldest.
        for (int i = -2; i < c.count; ++i) history.append(i);  // wrapped over -2 and -1
        history.thin(c.step);
        EXPECT_EQ(published(history), c.expected) << c.count << " by " << c.step;
        history.append(100);
        EXPECT_EQ(published(history).last(), 100) << "appends after the kept values";
    }
}

class ReadingHistoryVisibility : public ::testing::Test {
protected:
    // The flag is static and would otherwise leak into later tests.
    void TearDown() override { MonitorActivity::setIsUIVisible(false); }
};

TEST_F(ReadingHistoryVisibility, HiddenHoldsNothingAndVisiblePublishes) {
    for (const WhenHidden whenHidden : {WhenHidden::nothing, WhenHidden::whatItShowed}) {
        const bool keeps = whenHidden == WhenHidden::whatItShowed;
        MonitorActivity::setIsUIVisible(false);
        ReadingHistory<double> history = ReadingHistory<double>::whileVisible(3, whenHidden);
        // While hidden, true means the list was published empty; a history that keeps what it
        // showed leaves the list alone and returns false.
        EXPECT_EQ(history.applyVisibility(), !keeps);
        EXPECT_EQ(history.capacity(), 0);

        MonitorActivity::setIsUIVisible(true);
        EXPECT_EQ(ReadingHistory<double>::capacityWhileVisible(3), 3);
        EXPECT_TRUE(history.applyVisibility());
        EXPECT_EQ(history.capacity(), 3);
        for (double v : {1, 2, 3, 4}) history.append(v);
        EXPECT_TRUE(history.list().isEmpty());
        EXPECT_TRUE(history.applyVisibility()) << "visible again: the values go out unchanged";
        EXPECT_EQ(history.list(), QList<double>({2, 3, 4}));

        MonitorActivity::setIsUIVisible(false);
        EXPECT_EQ(ReadingHistory<double>::capacityWhileVisible(3), 0);
        EXPECT_EQ(history.applyVisibility(), !keeps);
        EXPECT_EQ(history.capacity(), 0);
        // Hiding drops the held values in both modes; only the list shown may survive.
        EXPECT_EQ(history.list(), keeps ? QList<double>({2, 3, 4}) : QList<double>());
        history.append(5);
        EXPECT_EQ(history.count(), 0);

        MonitorActivity::setIsUIVisible(true);
        // Becoming visible publishes the empty history, so even the kept 2, 3, 4 disappear from
        // the list.
        EXPECT_TRUE(history.applyVisibility());
        EXPECT_TRUE(history.list().isEmpty()) << "a hidden UI kept no values to come back to";
    }
}

}  // namespace
}  // namespace vantle
