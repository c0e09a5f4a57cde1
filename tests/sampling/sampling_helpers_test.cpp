/*
 * Checks the small decisions around sampling: whether a new value is worth writing, which idle
 * profile is set, and what the menu bar and the UI demand. The coalescing cases work on plain
 * local variables. The others write settings into a defaults sandbox or set static flags, then ask
 * MonitorActivity and SamplingDemand for the answer that should follow. Those flags are shared by
 * the whole process, so tests that set them finish by putting them back to false.
 */
#include "settings/idle_profile.h"
#include "sampling/monitor_activity.h"
#include "sampling/publish_coalesce.h"
#include "sampling/sampling_demand.h"
#include "settings/settings_keys.h"

#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantle {
namespace {

TEST(PublishCoalesce, WritesOnlyWhatMovedByTheEpsilon) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double stored, value, epsilon;
        bool writes;
    };
    // Steps such as 0.25 and 0.125 are exact in binary, so rounding cannot blur the case where the
    // difference equals the epsilon. A NaN on either side is written, although a comparison of its
    // difference with the epsilon would be false.
    const Case cases[] = {
        {10.0, 10.125, 0.25, false}, {10.0, 10.25, 0.25, true},  // a difference equal to the epsilon is written
        {10.0, 9.75, 0.25, true},    {50.0, 50.03, 0.04, false}, {10.0, 10.07, PublishCoalesce::defaultEpsilon, false},
        {10.0, nan, 0.04, true},     {nan, 10.0, 0.04, true},
    };
    for (const Case& c : cases) {
        // assign() changes its first argument in place, so it works on a copy and the case keeps
        // the starting value.
        double stored = c.stored;
        EXPECT_EQ(PublishCoalesce::assign(stored, c.value, c.epsilon), c.writes) << c.stored << " -> " << c.value;
        const double expected = c.writes ? c.value : c.stored;
        // NaN is unequal to itself, so two NaNs need their own check to count as a match.
        EXPECT_TRUE(stored == expected || (std::isnan(stored) && std::isnan(expected)));
    }
}

TEST(PublishCoalesce, IntegersAndTextsWriteOnlyWhenDifferent) {
    int number = 3;
    EXPECT_FALSE(PublishCoalesce::assign(number, 3));
    EXPECT_TRUE(PublishCoalesce::assign(number, 4));
    EXPECT_EQ(number, 4);

    QString text = "Normal";
    EXPECT_FALSE(PublishCoalesce::assign(text, QString("Normal")));
    EXPECT_TRUE(PublishCoalesce::assign(text, QString("Warning")));
    EXPECT_EQ(text, "Warning");
    // "é" precomposed and decomposed are the same text.
    QString composed = QString::fromUtf8("caf\u00e9");
    // The composed text has four UTF-16 units and the decomposed one five, so comparing unit by
    // unit would report a change.
    EXPECT_FALSE(PublishCoalesce::assign(composed, QString::fromUtf8("cafe\u0301")));
}

using IdleProfileSetting = test::DefaultsSandbox;

TEST_F(IdleProfileSetting, OnlyTheExactRawValueIsBalanced) {
    EXPECT_FALSE(MonitorActivity::isIdleProfileBalanced());  // absent
    defaults().setString(SettingsKeys::idleProfile, "balanced");
    EXPECT_TRUE(MonitorActivity::isIdleProfileBalanced());
    EXPECT_EQ(SettingsKeys::idleProfile.value(), IdleProfile::balanced);
    // Other capitals, an empty text and unknown names all count as not balanced; the match is
    // exact.
    for (const QString& other : {QString("Balanced"), QString(""), QString("aggressive"), QString("fast")}) {
        defaults().setString(SettingsKeys::idleProfile, other);
        EXPECT_FALSE(MonitorActivity::isIdleProfileBalanced()) << other.toStdString();
    }
    // A stored number is not a valid raw value either, and the typed key then falls back to
    // aggressive.
    defaults().setInteger(SettingsKeys::idleProfile, 1);
    EXPECT_EQ(SettingsKeys::idleProfile.value(), IdleProfile::aggressive);
    EXPECT_EQ(idle_profile::fromRawValue("balanced"), IdleProfile::balanced);
    EXPECT_FALSE(idle_profile::fromRawValue("BALANCED"));
}

using MonitorActivityPredicates = test::DefaultsSandbox;

TEST_F(MonitorActivityPredicates, FollowTheFlagAndTheMenuBarSlots) {
    MonitorActivity::setIsUIVisible(false);
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu", "temp"});
    // Network sampling is needed when the UI is visible or a network slot is set; here neither
    // holds.
    EXPECT_FALSE(MonitorActivity::needsNetworkSampling());
    EXPECT_FALSE(MonitorActivity::menuBarShowsBTC());
    EXPECT_EQ(MonitorActivity::intervalFactor(), 2.0);

    defaults().setStringList(SettingsKeys::menuBarSlots, {"network", "btc"});
    EXPECT_TRUE(MonitorActivity::needsNetworkSampling());
    EXPECT_TRUE(MonitorActivity::menuBarShowsBTC());

    MonitorActivity::setIsUIVisible(true);
    defaults().setStringList(SettingsKeys::menuBarSlots, {"cpu"});
    // Visibility alone is enough for the network, while the BTC answer follows only the slots.
    EXPECT_TRUE(MonitorActivity::needsNetworkSampling());
    EXPECT_FALSE(MonitorActivity::menuBarShowsBTC());
    EXPECT_EQ(MonitorActivity::intervalFactor(), 1.0);
    MonitorActivity::setIsUIVisible(false);
}

TEST_F(MonitorActivityPredicates, YieldToARunningPeerOnlyWhileHiddenAndNoBuildBoosts) {
    struct Case {
        bool peerRunning;
        bool boosting;
        bool visible;
        bool yields;
    };
    // The first row meets all the conditions for yielding, and each other row breaks exactly one
    // of them.
    const Case cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SamplingDemand::setPeerRunning(c.peerRunning);
        SamplingDemand::setBuildBoosting(c.boosting);
        MonitorActivity::setIsUIVisible(c.visible);
        EXPECT_EQ(MonitorActivity::shouldYieldToPeer(), c.yields) << c.peerRunning << c.boosting << c.visible;
    }
    // Static flags outlive the test, so later tests would inherit them.
    SamplingDemand::setPeerRunning(false);
    SamplingDemand::setBuildBoosting(false);
    MonitorActivity::setIsUIVisible(false);
}

TEST_F(MonitorActivityPredicates, DemandFollowsTheSettingsAsTheyAreWritten) {
    // The keys are spelled out here instead of taken from SettingsKeys, so renaming a stored key
    // makes this test fail. No reload is called between a write and the question after it:
    // SamplingDemand has to notice the change by itself.
    defaults().setStringList("kelvas.menuBarSlots", {"cpu"});
    EXPECT_TRUE(SamplingDemand::statusShowsCPUOnly());
    EXPECT_FALSE(SamplingDemand::statusShows(MenuBarSlot::ram));
    defaults().setStringList("kelvas.menuBarSlots", {"cpu", "ram"});
    EXPECT_FALSE(SamplingDemand::statusShowsCPUOnly());
    EXPECT_TRUE(SamplingDemand::statusShows(MenuBarSlot::ram));
    // No slot list: the older single-mode setting decides.
    defaults().remove("kelvas.menuBarSlots");
    defaults().setString("kelvas.menuBarMode", "cpuOnly");
    EXPECT_TRUE(SamplingDemand::statusShowsCPUOnly());

    defaults().setString("kelvas.idleProfile", "balanced");
    EXPECT_TRUE(SamplingDemand::balancedIdleProfile());
    defaults().setBool("kelvas.dev.showRawSensors", true);
    defaults().setBool("kelvas.dev.forceHighSample", true);
    EXPECT_TRUE(SamplingDemand::showRawSensors());
    EXPECT_TRUE(SamplingDemand::forceHighSampleRate());
    // Removing the settings must be noticed just as writing them is, and the answers return to the
    // defaults.
    clearDefaults();
    EXPECT_FALSE(SamplingDemand::balancedIdleProfile());
    EXPECT_FALSE(SamplingDemand::showRawSensors());
    EXPECT_FALSE(SamplingDemand::forceHighSampleRate());
    EXPECT_FALSE(SamplingDemand::statusShowsCPUOnly()) << "the default slots show more than the load";
}

}  // namespace
}  // namespace vantle
