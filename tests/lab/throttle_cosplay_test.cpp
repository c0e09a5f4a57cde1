/*
 * Runs pairs of temperature and load through ThrottleCosplay::badgeFor and compares the badge that
 * comes back, or its absence, with a table.
 */
#include "lab/throttle_cosplay.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

TEST(ThrottleCosplay, BadgeForReadings) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Either reading is enough by itself: 92 degrees or a load of 95 gives the longer badge, 85 in
    // either gives the plain flame. NaN reaches no threshold, so {nan, 90} is decided by the load.
    const struct {
        double temperature;
        double load;
        const char16_t* badge;
    } cases[] = {
        {92.0, 10, u"🔥THRTL"}, {50, 95.0, u"🔥THRTL"}, {91.9, 94.9, u"🔥"}, {85, 10, u"🔥"},  {40, 85, u"🔥"},
        {84.9, 84.9, nullptr}, {nan, 10, nullptr},    {nan, 90, u"🔥"},    {90, nan, u"🔥"}, {nan, nan, nullptr},
    };
    for (const auto& c : cases) {
        const auto badge = ThrottleCosplay::badgeFor(c.temperature, c.load);
        if (c.badge) {
            ASSERT_TRUE(badge) << c.temperature << " " << c.load;
            EXPECT_EQ(*badge, QStringView(c.badge));
        } else {
            EXPECT_FALSE(badge) << c.temperature << " " << c.load;
        }
    }
}

}  // namespace
}  // namespace vantle
