/*
 * Fixes the rules that turn visibility, forced sampling, build boosts, a yielding state and the
 * idle profile into sampling intervals, tiers and history size. The first test passes the
 * conditions straight to the pure interval functions, and the others go through the stored
 * settings and shared objects to show that a change takes effect at the next call. Those shared
 * objects outlive a test, so the fixture resets them.
 */
#include "lab/compile_farm_detector.h"
#include "sampling/cpu_monitor.h"
#include "sampling/monitor_activity.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"

#include "support/defaults_sandbox.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

struct PolicyCase {
    const char* name;
    SamplingConditions conditions;
    double poll, memory, disk, sensor;
};

// Five bools in a row are easy to swap: the order is visible, force, boosting, yielding, balanced.
SamplingConditions make(bool visible, bool force, bool boosting, bool yielding, bool balanced) {
    return SamplingConditions{visible, force, boosting, yielding, balanced};
}

TEST(CPUIntervalPolicies, FollowVisibilityBoostPeerAndProfile) {
    // Forcing and boosting shorten the poll alone. Forced while yielding polls at 0.5 s but keeps
    // the yielding 6 and 8 s for memory and disk. The sensor interval ignores yielding and, while
    // hidden, depends on the profile: 3 s or 2 s.
    const PolicyCase cases[] = {
        {"hidden, aggressive", make(false, false, false, false, false), 1.5, 4, 4, 3},
        {"hidden, balanced", make(false, false, false, false, true), 1.0, 2, 4, 2},
        {"visible, aggressive", make(true, false, false, false, false), 0.5, 1, 1, 1},
        {"visible, balanced", make(true, false, false, false, true), 0.5, 1, 1, 1},
        {"yielding, aggressive", make(false, false, false, true, false), 2.0, 6, 8, 3},
        {"yielding, balanced", make(false, false, false, true, true), 1.5, 6, 8, 2},
        {"forced while yielding", make(false, true, false, true, false), 0.5, 6, 8, 3},
        {"build boosting, hidden", make(false, false, true, false, false), 0.5, 4, 4, 3},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPUMonitor::pollIntervalFor(c.conditions), c.poll);
        EXPECT_EQ(CPUMonitor::memorySampleIntervalFor(c.conditions), c.memory);
        EXPECT_EQ(CPUMonitor::diskSampleIntervalFor(c.conditions), c.disk);
        EXPECT_EQ(CPUMonitor::sensorSampleIntervalFor(c.conditions), c.sensor);
    }
}

class CPUPoliciesFromSettings : public test::DefaultsSandbox {
protected:
    // The reset goes before the base teardown because the force switch writes through to the
    // settings, and that write should land in the sandbox.
    void TearDown() override {
        MonitorActivity::setIsUIVisible(false);
        DeveloperModeStore::shared().setForceHighSampleRate(false);
        DefaultsSandbox::TearDown();
    }
};

TEST_F(CPUPoliciesFromSettings, ReadTheLiveSettings) {
    MonitorActivity::setIsUIVisible(false);
    // With no profile stored, the hidden intervals are those of the aggressive one.
    EXPECT_EQ(CPUMonitor::desiredPollInterval(), 1.5);  // nothing stored
    EXPECT_EQ(CPUMonitor::memorySampleInterval(), 4);
    EXPECT_EQ(CPUMonitor::diskSampleInterval(), 4);
    EXPECT_EQ(CPUMonitor::sensorSampleInterval(), 3);
    EXPECT_EQ(CPUMonitor::historyCapacity(), 0);

    defaults().setString(SettingsKeys::idleProfile, "balanced");
    EXPECT_EQ(CPUMonitor::desiredPollInterval(), 1.0);
    MonitorActivity::setIsUIVisible(true);
    EXPECT_EQ(CPUMonitor::desiredPollInterval(), 0.5);
    EXPECT_EQ(CPUMonitor::historyCapacity(), 90);

    MonitorActivity::setIsUIVisible(false);
    // Hidden and balanced would poll every 1.0 s; forcing brings it to 0.5 s and is also saved in
    // the settings.
    DeveloperModeStore::shared().setForceHighSampleRate(true);
    EXPECT_EQ(defaults().boolValue(SettingsKeys::devForceHighSample), true);
    EXPECT_EQ(CPUMonitor::desiredPollInterval(), 0.5);
}

TEST_F(CPUPoliciesFromSettings, TierFollowsVisibilityAndSlots) {
    struct Case {
        bool visible;
        QStringList slots;
        SamplingTier tier;
    };
    // Minimal needs a hidden UI and a list of exactly one cpu entry, so even cpu twice falls to
    // slotAware. A visible UI gives full with that same single entry.
    const Case cases[] = {
        {false, {"cpu"}, SamplingTier::minimal},
        {false, {"cpu", "ram"}, SamplingTier::slotAware},
        {false, {"temp"}, SamplingTier::slotAware},
        {false, {"cpu", "cpu"}, SamplingTier::slotAware},
        {true, {"cpu"}, SamplingTier::full},
        {false, {}, SamplingTier::slotAware},  // nothing stored: cpu, temp, battery
    };
    for (const Case& c : cases) {
        MonitorActivity::setIsUIVisible(c.visible);
        // An empty list stands for a missing key. It has to be removed, since the slots of the row
        // before are still stored.
        if (c.slots.isEmpty()) {
            defaults().remove(SettingsKeys::menuBarSlots);
        } else {
            defaults().setStringList(SettingsKeys::menuBarSlots, c.slots);
        }
        EXPECT_EQ(CPUMonitor::samplingTier(), c.tier) << c.slots.join(',').toStdString() << " visible " << c.visible;
    }
}

TEST_F(CPUPoliciesFromSettings, CompileFarmSwitchIsReadAfresh) {
    EXPECT_TRUE(CompileFarmDetector::isEnabled());  // absent counts as on in this build
    defaults().setBool(SettingsKeys::compileFarmMode, false);
    EXPECT_FALSE(CompileFarmDetector::isEnabled());
    // With the switch off, the shared detector must not report a boost either.
    EXPECT_FALSE(CompileFarmDetector::shared().isBoosting());
}

}  // namespace
}  // namespace vantle
