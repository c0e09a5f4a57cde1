/*
 * Feeds battery readings to the low battery automation and checks what comes out: the dim and mute
 * flags, the stored time of the last banner of each kind, the banners themselves and their log
 * lines. Most tests build a reading by hand and evaluate it at a time they choose, while the two
 * at the end start from sysfs files and let a monitor's refresh drive the automation. The flags
 * live in one shared object and the switches and times in the defaults, so clearing the defaults
 * does not reset the flags. Banners arrive asynchronously at a fake server on the test's own
 * session bus, so tests wait for them.
 */
#include "battery/low_battery_automation.h"

#include "battery/battery_test_support.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "support/event_loop.h"
#include "support/fake_notification_server.h"
#include "support/fixture_tree.h"
#include "support/own_process.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using Reading = BatterySnapshot;

// Charging and AC keep their defaults, which the automation treats as running on battery. The
// level must be marked as known, or a low value would be ignored.
Reading onBattery(int level) {
    Reading r;
    r.isPresent = true;
    r.levelPercent = level;
    r.levelKnown = true;
    return r;
}

// Adds a notification server to the private buses of the base class and gives the tests a way to
// evaluate at a chosen time.
class Automation : public BatteryTest {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        BatteryTest::SetUp();
        // Needs the address of the session bus, which exists only after the base SetUp. It must be
        // registered before the first evaluation, so that each banner finds a receiver.
        server = std::make_unique<FakeNotificationServer>(sessionBus().address());
        ASSERT_TRUE(server->isRegistered());
    }
    LowBatteryAutomation& automation() { return LowBatteryAutomation::shared(); }
    // Evaluates and lets the queued flag change land; the poster's monotonic
    // clock moves with `now`.
    void evaluate(const Reading& reading, double now) {
        using Clock = AdvisorNotificationCenter::Clock;
        automation().evaluate(reading, now, Clock::time_point(std::chrono::milliseconds(qint64(now * 1000))));
        ASSERT_TRUE(test::drainMainThread());
    }
    // Empty when the key was never written, which lets a test tell "no banner yet" from a banner
    // at time 0.
    std::optional<double> stamp(const QString& key) { return defaults().doubleValue(key); }
    std::unique_ptr<FakeNotificationServer> server;
};

// Filled by position: the reading, the four switches, then the expected flags and banner. A null
// banner means that neither of the two times may be written.
struct AutomationCase {
    const char* name;
    Reading reading;
    bool automationOn = true, notifyOn = true, dimOn = true, muteOn = true;
    bool dim, mute;
    const char* banner;  // the stamp written, if any
};

Reading charging(int level) {
    Reading r = onBattery(level);
    r.isCharging = true;
    r.isOnAC = true;
    return r;
}

// On the charger without charging, for instance when held at a limit. AC alone has to be enough to
// keep the automation quiet.
Reading pluggedIn(int level) {
    Reading r = onBattery(level);
    r.isOnAC = true;
    return r;
}

// Differs from onBattery(0) only in the known mark, so the two rows at 0 % in the table show that
// this mark alone decides between a critical banner and silence.
Reading unknownLevel() {
    Reading r = onBattery(0);
    r.levelKnown = false;
    return r;
}

// The rows cover both sides of the limits: 21 does nothing, 20 and 11 are low, 10 and 0 are
// critical. A critical level writes only the critical time, not the low one as well.
TEST_F(Automation, Table) {
    const QString low = SettingsKeys::batteryLastNotify20;
    const QString critical = SettingsKeys::batteryLastNotify10;
    const std::vector<AutomationCase> cases{
        {"20 on battery", onBattery(20), true, true, true, true, true, true, "20"},
        {"21 on battery", onBattery(21), true, true, true, true, false, false, nullptr},
        {"11 on battery", onBattery(11), true, true, true, true, true, true, "20"},
        {"10 on battery", onBattery(10), true, true, true, true, true, true, "10"},
        {"0 on battery", onBattery(0), true, true, true, true, true, true, "10"},
        {"0 never read", unknownLevel(), true, true, true, true, false, false, nullptr},
        {"charging at 5", charging(5), true, true, true, true, false, false, nullptr},
        {"on the charger at 5", pluggedIn(5), true, true, true, true, false, false, nullptr},
        {"no battery", Reading{}, true, true, true, true, false, false, nullptr},
        {"banners off at 8", onBattery(8), true, false, true, true, true, true, nullptr},
        {"master off", onBattery(8), false, true, true, true, false, false, nullptr},
        {"dimming off at 12", onBattery(12), true, true, false, true, false, true, "20"},
    };
    double now = 1'000'000;
    for (const AutomationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the switches back to on, since the previous row may have turned some off and the
        // evaluation that prepares the flags needs them.
        clearDefaults();
        // Start from the opposite flags, so a clear or a set must happen.
        evaluate(onBattery(c.dim ? 50 : 5), now);
        // The preparing evaluation at 5 % has stored a critical time of its own. It must go, or it
        // would be mistaken for the row's result or hold back the row's banner.
        clearDefaults();
        automation().setAutomationEnabled(c.automationOn);
        automation().setNotifyEnabled(c.notifyOn);
        automation().setDimEnabled(c.dimOn);
        automation().setMuteStressEnabled(c.muteOn);
        // Longer than either hold time (3600 s and 1800 s), so nothing posted earlier can suppress
        // this row's banner.
        now += 10'000;
        evaluate(c.reading, now);
        EXPECT_EQ(automation().isLowPowerDim(), c.dim);
        EXPECT_EQ(automation().muteStressTools(), c.mute);
        // Both keys are checked for every row, so a banner of the wrong kind fails as surely as a
        // missing one.
        EXPECT_EQ(stamp(low), c.banner && QString(c.banner) == "20" ? std::optional<double>(now) : std::nullopt);
        EXPECT_EQ(stamp(critical), c.banner && QString(c.banner) == "10" ? std::optional<double>(now) : std::nullopt);
    }
}

TEST_F(Automation, SwitchesAreOnUntilWritten) {
    EXPECT_TRUE(automation().automationEnabled());
    EXPECT_TRUE(automation().notifyEnabled());
    EXPECT_TRUE(automation().dimEnabled());
    EXPECT_TRUE(automation().muteStressEnabled());
    automation().setDimEnabled(false);
    // The setter writes through to the defaults, and the getter then reports the stored value
    // instead of the built-in one.
    EXPECT_EQ(defaults().boolValue(SettingsKeys::batteryLowDim), false);
    EXPECT_FALSE(automation().dimEnabled());
}

// Every active evaluation assigns both flags, so observers hear each time.
TEST_F(Automation, ActiveEvaluationsAlwaysNotify) {
    // The flag is false throughout at 50 %, so two signals can only stem from the assignments and
    // not from a change of value.
    QSignalSpy dim(&automation(), &LowBatteryAutomation::isLowPowerDimChanged);
    evaluate(onBattery(50), 0);
    evaluate(onBattery(50), 1);
    EXPECT_EQ(dim.count(), 2);
    // Being on AC takes the inactive path, which touches the flag only if it has to be cleared.
    evaluate(pluggedIn(50), 2);
    EXPECT_EQ(dim.count(), 2);  // already false: not written
}

// The banners reach the desktop's notification server once per hold time:
// hourly between 11 and 20 %, every half hour at 10 % and below, each kind on its own.
TEST_F(Automation, BannersReachTheServerOncePerHoldTime) {
    // Four of these eight evaluations post. The one at +2 posts although a low banner came 2 s
    // before, because the kinds are timed apart. The one at +1802 is exactly 1800 s after it and
    // still held; +1803 posts. In the same way +3600 is held and +3601 posts.
    const double t0 = 1'700'000'000;
    evaluate(onBattery(20), t0);
    evaluate(onBattery(15), t0 + 1);
    evaluate(onBattery(10), t0 + 2);
    evaluate(onBattery(9), t0 + 1000);
    evaluate(onBattery(9), t0 + 1802);  // exactly 1800 s after the critical one
    evaluate(onBattery(8), t0 + 1803);
    evaluate(onBattery(14), t0 + 3600);  // exactly 3600 s after the low one
    evaluate(onBattery(12), t0 + 3601);
    ASSERT_TRUE(spinUntil([&] { return server->received().size() == 4; }));
    // Leaves time for a banner too many to arrive; without this pause the count could be checked
    // before a fifth one came in.
    spinFor(300);
    const auto received = server->received();
    ASSERT_EQ(received.size(), 4);
    // Each id joins the kind of banner with the second it was posted, so 1700001803 is t0 + 1803.
    // The list therefore pins down which evaluations posted and in what order.
    const QStringList ids{"kelvas.battery.20.1700000000", "kelvas.battery.10.1700000002",
                          "kelvas.battery.10.1700001803", "kelvas.battery.20.1700003601"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(received[i].hints.value("x-vantle-request-id").toString(), ids[i]);

    const auto& first = received[0];
    EXPECT_EQ(first.appName, "Vantle");
    // In the desktop notification protocol 0 means a new notification, not the replacement of an
    // earlier one.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, "Vantle — Low Battery");
    EXPECT_EQ(first.body, "Battery at 20%. Consider plugging in or enabling Power Saver.");
    EXPECT_EQ(first.hints.value("sound-name").toString(), "message-new-instant");
    // In the same protocol -1 leaves it to the server how long the banner stays.
    EXPECT_EQ(first.expireTimeout, -1);
    EXPECT_EQ(received[1].summary, "Vantle — Critical Battery");
    EXPECT_EQ(received[1].body, "Battery at 10%. Plug in soon — stress tools muted and UI dimmed if enabled.");
    EXPECT_EQ(received[2].body, "Battery at 8%. Plug in soon — stress tools muted and UI dimmed if enabled.");
}

// A stored time later than now (the wall clock went back since) counts as now:
// the banner comes a whole spacing later, not after the clock caught up.
TEST_F(Automation, AStoredTimeAheadOfTheClockCountsAsNow) {
    const double now = 1'700'000'000;
    const struct {
        int level;
        const char* key;
        double spacing, ahead;
    } cases[] = {{15, "kelvas.battery.lastNotify20", 3600, 86'400},
                 {8, "kelvas.battery.lastNotify10", 1800, 365 * 86'400.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        clearDefaults();
        defaults().setDouble(c.key, now + c.ahead);
        // Pulls the stored time back to now, so at 15 % a time one day ahead becomes now and the
        // next banner is due after 3600 s instead of after more than a day.
        evaluate(onBattery(c.level), now);
        EXPECT_EQ(stamp(c.key), now);
        // Exactly one spacing later is still too early; the next evaluation, one second on, is the
        // first to move the stored time.
        evaluate(onBattery(c.level), now + c.spacing);
        EXPECT_EQ(stamp(c.key), now) << "within the spacing";
        evaluate(onBattery(c.level), now + c.spacing + 1);
        EXPECT_EQ(stamp(c.key), now + c.spacing + 1) << "posted";
    }
}

TEST_F(Automation, EachBannerIsLogged) {
    DeveloperModeStore::shared().setVerboseLogging(true);
    evaluate(onBattery(15), 1'000'000);
    evaluate(onBattery(7), 1'000'001);
    // Has to come before the file is opened, so that lines still waiting to be written are in it.
    DeveloperModeStore::shared().flushLog();
    QFile log(DeveloperModeStore::logFileURL());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The newline closes the number, so "level=15" can't be satisfied by a longer one.
    EXPECT_TRUE(text.contains("[battery] low battery notify level=15\n"));
    EXPECT_TRUE(text.contains("[battery] low battery critical notify level=7\n"));
}

// From the driver's files to the desktop: a low battery on a fixture machine.
TEST_F(Automation, ALowFixtureBatteryPostsItsBanner) {
    FixtureTree tree("battery/sysfs/discharging");
    // 18 % lies in the low range of 11 to 20, so the low banner is expected and not the critical
    // one.
    tree.write("sys/class/power_supply/BAT0/capacity", "18\n");
    auto m = monitorOn(tree.root());
    // No evaluate call here: the refresh itself has to hand its reading to the shared automation.
    m->refresh();
    ASSERT_TRUE(spinUntil([&] { return server->received().size() == 1; }));
    EXPECT_EQ(server->received().first().body, "Battery at 18%. Consider plugging in or enabling Power Saver.");
    EXPECT_TRUE(automation().isLowPowerDim());
    EXPECT_TRUE(automation().muteStressTools());
}

// A battery that says 0 % without ever having been read warns nobody.
TEST_F(Automation, APhantomBatteryPostsNothing) {
    auto m = monitorOn(sysfsFixture("phantom"));
    QSignalSpy applied(m.get(), &BatteryMonitor::passed);
    m->refresh();
    ASSERT_TRUE(spinUntil([&] { return applied.count() == 1; }));
    // The refresh is over, but a banner would travel over the bus and could still be on its way.
    spinFor(400);
    // Shows that the silence comes from the unread level and not from a missing battery.
    EXPECT_TRUE(m->isPresent());
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_FALSE(automation().isLowPowerDim());
    // A level of 0 taken at its word would be critical, so this is the key it would have written.
    EXPECT_FALSE(defaults().contains(SettingsKeys::batteryLastNotify10));
}

}  // namespace
}  // namespace vantle::test
