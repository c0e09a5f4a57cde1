#include "platform/low_power_mode_reader.h"

#include "platform/service_call.h"
#include "platform/service_signal_gate.h"
#include "sampling/cpu_monitor.h"

#include "support/event_loop.h"
#include "support/fake_power_profiles.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"
#include "support/private_bus.h"
#include "support/silent_bus.h"
#include "support/stall_watch.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::platform {
namespace {

using test::FakePowerProfiles;

// Every test stands up its own system bus, so a daemon of this machine never answers.
class LowPowerMode : public ::testing::Test {
protected:
    test::PrivateBus bus{test::PrivateBus::Kind::System};
    test::FixtureTree tree;
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(bus.isRunning());
    }
};

TEST_F(LowPowerMode, WithoutTheDaemonThePlatformProfileDecides) {
    LowPowerModeReader none(tree.root());
    EXPECT_FALSE(none.isEnabled());
    const std::pair<const char*, bool> cases[] = {
        {"low-power\n", true}, {"quiet\n", false}, {"balanced\n", false}, {"", false}, {"low-power-ish\n", false}};
    tree.write("sys/firmware/acpi/platform_profile", "balanced\n");
    LowPowerModeReader reader(tree.root());
    for (const auto& [profile, enabled] : cases) {
        tree.write("sys/firmware/acpi/platform_profile", profile);
        EXPECT_EQ(reader.isEnabled(), enabled) << profile;
    }
}

TEST_F(LowPowerMode, FollowsTheDaemonUnderEitherName) {
    for (const auto name : {FakePowerProfiles::Name::hadess, FakePowerProfiles::Name::upower}) {
        FakePowerProfiles daemon(bus.address(), name, "power-saver");
        ASSERT_TRUE(daemon.isRunning());
        // The daemon outranks the platform profile.
        tree.write("sys/firmware/acpi/platform_profile", "balanced\n");
        LowPowerModeReader reader(tree.root());
        EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
        daemon.setActiveProfile("balanced");
        EXPECT_TRUE(test::spinUntil([&] { return !reader.isEnabled(); }));
        daemon.setActiveProfile("power-saver");
        EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    }
}

TEST_F(LowPowerMode, ADaemonThatComesAndGoes) {
    tree.write("sys/firmware/acpi/platform_profile", "low-power\n");
    LowPowerModeReader reader(tree.root());
    EXPECT_TRUE(reader.isEnabled());
    {
        FakePowerProfiles daemon(bus.address(), FakePowerProfiles::Name::hadess, "performance");
        EXPECT_TRUE(test::spinUntil([&] { return !reader.isEnabled(); }));
    }
    // Gone: the platform profile speaks again.
    EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
}

TEST_F(LowPowerMode, TheNewerNameWinsWhenBothAnswer) {
    FakePowerProfiles older(bus.address(), FakePowerProfiles::Name::hadess, "power-saver");
    LowPowerModeReader reader(tree.root());
    ASSERT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    FakePowerProfiles newer(bus.address(), FakePowerProfiles::Name::upower, "balanced");
    EXPECT_TRUE(test::spinUntil([&] { return !reader.isEnabled(); }));
    newer.setActiveProfile("power-saver");
    older.setActiveProfile("balanced");
    EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
}

// A daemon flipping its profile thousands of times is heard a few times, and
// its last word still counts.
TEST_F(LowPowerMode, AFloodOfChangesIsHeardOncePerPauseAndTheLastOneHolds) {
    FakePowerProfiles daemon(bus.address(), FakePowerProfiles::Name::upower, "power-saver");
    ASSERT_TRUE(daemon.isRunning());
    LowPowerModeReader reader(tree.root());
    ASSERT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    QSignalSpy changes(&reader, &LowPowerModeReader::changed);
    constexpr int kFlood = 2000;
    for (int i = 0; i < kFlood; ++i) daemon.setActiveProfile(i % 2 == 0 ? "balanced" : "power-saver");
    // The flood ends on power saving; what is heard first says otherwise.
    EXPECT_TRUE(test::spinUntil([&] { return !changes.isEmpty(); }));
    EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    ASSERT_TRUE(test::spinPastTimersDueWithin(ServiceSignalGate::kPauseMs));
    EXPECT_LE(changes.count(), 4);
    EXPECT_TRUE(reader.isEnabled());
}

// Listening again lets the flood's backlog in: while it goes on, each pause is
// twice the last, from a second; once the daemon has been quiet for a pause, the next change
// gets the first pause again.
TEST_F(LowPowerMode, APauseDoublesWhileTheFloodGoesOnAndStartsOverAfterQuiet) {
    FakePowerProfiles daemon(bus.address(), FakePowerProfiles::Name::upower, "balanced");
    ASSERT_TRUE(daemon.isRunning());
    LowPowerModeReader reader(tree.root());
    EXPECT_EQ(reader.pauseMs(), 0);
    int sent = 0;
    QList<int> pauses;
    const bool doubled = test::spinUntil(
        [&] {
            daemon.setActiveProfile(++sent % 2 == 0 ? "balanced" : "power-saver");
            if (reader.pauseMs() != 0 && (pauses.isEmpty() || pauses.last() != reader.pauseMs())) {
                pauses.append(reader.pauseMs());
            }
            return pauses.size() == 3;
        },
        120000);
    ASSERT_TRUE(doubled) << "pauses seen: " << pauses.size();
    EXPECT_EQ(pauses, QList<int>({1000, 2000, 4000}));

    // The flood ends: the reader listens again, and hears nothing for a pause's length.
    ASSERT_TRUE(test::spinUntil([&] { return reader.pauseMs() == 0; }, 60000));
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(test::spinUntil([&] { return quiet.elapsed() > pauses.last(); }, 60000));
    daemon.setActiveProfile("power-saver");
    ASSERT_TRUE(test::spinUntil([&] { return reader.pauseMs() != 0; }));
    EXPECT_EQ(reader.pauseMs(), 1000);
    EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); })) << "the last word holds";
}

// power-profiles-daemon coming and going 100 times a second: each owner
// change no longer asks it again, the gate lets one through per pause.
TEST_F(LowPowerMode, ANameThatFlapsIsAskedAboutAFewTimesAndItsLastStateHolds) {
    FakePowerProfiles daemon(bus.address(), FakePowerProfiles::Name::upower, "power-saver");
    ASSERT_TRUE(daemon.isRunning());
    LowPowerModeReader reader(tree.root());
    ASSERT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    const int before = daemon.profileRequests();
    QElapsedTimer flapping;
    flapping.start();
    daemon.flapName(300, 100);
    ASSERT_TRUE(test::spinUntil([&] { return !daemon.isFlapping(); }, 60000));
    const qint64 seconds = flapping.elapsed() / 1000;
    // One on the first change and one after each pause (1 s, 2 s, 4 s, …).
    EXPECT_LE(daemon.profileRequests() - before, 2 + 2 * seconds) << "over " << seconds << " s";
    // It ends holding its name: the reader asks once more and follows it again.
    EXPECT_TRUE(test::spinUntil([&] { return daemon.profileRequests() > before && reader.pauseMs() == 0; }, 60000));
    EXPECT_TRUE(test::spinUntil([&] { return reader.isEnabled(); }));
    daemon.setActiveProfile("balanced");
    EXPECT_TRUE(test::spinUntil([&] { return !reader.isEnabled(); }));
}

// The pause a flood meets: doubled while it goes on, never past 32 s.
TEST(ServiceSignalGate, APauseDoublesUpToItsLongest) {
    const struct {
        int pauseMs;
        bool stillFlooding;
        int nextMs;
    } cases[] = {
        {1000, true, 2000},   {8000, true, 16000},  {16000, true, 32000},
        {32000, true, 32000}, {32000, false, 1000}, {1000, false, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceSignalGate::nextPauseMs(c.pauseMs, c.stillFlooding), c.nextMs)
            << c.pauseMs << (c.stillFlooding ? " flooding" : " quiet");
    }
}

// A bus that takes the connection and never finishes it, or never answers
// Hello, held the main thread in the reader's constructor (the CPU monitor
// makes one) for as long as it was watched.
class LowPowerModeOnASilentBus : public ::testing::TestWithParam<test::SilentBus::Silence> {};

TEST_P(LowPowerModeOnASilentBus, NothingWaitsAndThePlatformProfileDecides) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::SilentBus silent(GetParam());
    ASSERT_FALSE(silent.address().isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", silent.address().toUtf8());
    test::FixtureTree tree;
    tree.write("sys/firmware/acpi/platform_profile", "low-power\n");
    test::StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    LowPowerModeReader reader(tree.root());
    CPUMonitor monitor(tree.root());
    EXPECT_LT(clock.elapsed(), 500) << "made without waiting for the bus";
    EXPECT_TRUE(reader.isEnabled());
    // Past the bus's limit: the main thread ran all along.
    ASSERT_TRUE(test::spinPastTimersDueWithin(ServiceCall::kTimeoutMs));
    EXPECT_TRUE(reader.isEnabled());
    EXPECT_EQ(reader.pauseMs(), 0);
    EXPECT_LT(stalls.longestMs(), 500);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterAuthentication, LowPowerModeOnASilentBus,
                         ::testing::Values(test::SilentBus::Silence::beforeAuthentication,
                                           test::SilentBus::Silence::afterAuthentication));

}  // namespace
}  // namespace vantle::platform
