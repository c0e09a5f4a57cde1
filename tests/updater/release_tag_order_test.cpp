/*
 * Pins how release tags are ordered, using tables of tags and expected results. The first two
 * tests cover the parts of the comparison, the numbers in a tag and the rank of its channel word.
 * The last covers the whole order, where numbers decide first, then rank, then the text.
 */
#include "updater/release_tag_order.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(ReleaseTagOrder, NumericComponentsReadDigitRuns) {
    const struct {
        const char* tag;
        // Expected runs in order of appearance. A run too large for qint64 is dropped, not
        // clamped, so v99999999999999999999.1 leaves just 1, while the largest qint64 still fits.
        QList<qint64> components;
    } cases[] = {
        {"v1.5.8", {1, 5, 8}},
        {"1.6.0-beta2", {1, 6, 0, 2}},
        {"V2", {2}},
        {"beta", {}},
        {"", {}},
        {" \tv1.6 \t", {1, 6}},
        {"vv3", {3}},
        {"v99999999999999999999.1", {1}},
        {"v9223372036854775807", {9223372036854775807LL}},
        // Numeric characters that are not 0-9 keep their run together, then drop it.
        {"v1\u00BD2.4", {4}},
        {"v\u0661.2", {2}},
        {"v1\U0001D7D92.3", {3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseTagOrder::numericComponents(QString::fromUtf8(c.tag)), c.components) << c.tag;
    }
}

TEST(ReleaseTagOrder, ChannelRankTakesTheFirstMatchingWord) {
    const struct {
        const char* tag;
        // 3 for a word starting with exp, 2 for beta, 1 for final, reloaded or stable, 0 for none.
        // With several words the higher rank wins here: beta-final gives 2.
        int rank;
        // clang-format off
    } cases[] = {
        {"v2.0-Experimental", 3}, {"v2.0-exp1", 3},       {"v2.0-EXPERIMENTAL-beta", 3},
        {"v1.6.0-Beta", 2},       {"v1.6.0-beta-final", 2}, {"v1.6.0-Final", 1},
        {"v2.0-RELOADED", 1},     {"stable-1.0", 1},      {"v1.5.8", 0},
        {"v1.5.8-expo", 3},       {"", 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseTagOrder::channelRank(QString::fromUtf8(c.tag)), c.rank) << c.tag;
    }
}

TEST(ReleaseTagOrder, IsNewerOrdersByNumbersThenChannelThenText) {
    const struct {
        const char* a;
        const char* b;
        // Strictly newer, so equal tags give false both ways, as do V1.5.8 and v1.5.8. With
        // numbers and rank tied, v1.5.8 beats 1.5.8 because v sorts after 1.
        bool newer;
    } cases[] = {
        {"v1.5.9", "v1.5.8", true},
        {"v1.5.8", "v1.5.9", false},
        {"v1.5.10", "v1.5.9", true},
        {"v1.5.8", "v1.5.8", false},
        {"1.5.8", "v1.5.8", false},
        {"v1.5.8", "1.5.8", true},
        {" v1.6 ", "v1.5.8", true},
        {"v1.6.0-beta2", "v1.6.0", true},
        {"v1.6.0-experimental", "v1.6.0-beta", true},
        {"v1.6.0-beta", "v1.6.0-Final", true},
        {"v1.6.0-Final", "v1.6.0", true},
        {"v1.6.0-beta", "v1.6.0", true},
        {"v1.6.0", "v1.6.0-beta", false},
        {"v1.6.0", "v1.6", true},
        {"v1.6", "v1.6.0", false},
        {"", "v1.5.8", false},
        {"v1.5.8", "", true},
        {"V1.5.8", "v1.5.8", false},
        {"v1.5.8", "V1.5.8", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReleaseTagOrder::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer)
            << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

}  // namespace
}  // namespace vantle
