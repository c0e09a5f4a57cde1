/*
 * Checks that this build reports itself as an experimental prerelease, and pins which channel
 * names count as prereleases.
 */
#include "foundation/build_channel.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(BuildChannel, ThisBuildIsAnExperimentalPrerelease) {
    EXPECT_EQ(BuildChannel::current(), QStringLiteral("experimental"));
    EXPECT_TRUE(BuildChannel::isPrerelease());
}

// The match is exact: "beta" counts, while "Beta" in another letter case and an empty name give
// false.
TEST(BuildChannel, OnlyBetaAndExperimentalArePrereleaseChannels) {
    const struct {
        const char* channel;
        bool prerelease;
    } cases[] = {
        {"stable", false}, {"beta", true}, {"experimental", true}, {"Beta", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildChannel::isPrereleaseChannel(QString::fromUtf8(c.channel)), c.prerelease) << c.channel;
    }
}

}  // namespace
}  // namespace vantle
