/*
 * Covers four Lab toys that share no state: a haiku composed from readings, a stored switch that
 * posts a notification, a pick of the busiest core and a short timed burn. The first two answer at
 * once. The other two stay busy for a while, so their tests start them, check the busy state, then
 * turn the event loop with spinUntil until it ends.
 */
#include "lab/chaos_blip.h"
#include "lab/core_roulette_store.h"
#include "lab/heat_haiku.h"
#include "lab/throttle_cosplay.h"
#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"
#include "support/defaults_sandbox.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;

// Halves round up here, not to even: 88.5 prints 89 and 80.5 prints 81. A NaN temperature prints a
// dash and still gets a closing line, and an empty process name becomes "the kernel".
TEST(HeatHaiku, LinesFromRoundedReadings) {
    const struct {
        double t;
        double c;
        Kind weather;
        const char* process;
        const char* haiku;
    } cases[] = {
        {64.2, 37.4, Kind::humid, "clang", "◑ Humid sky hums\n64° · 37% — clang dreams\nfans keep soft secrets"},
        {88.4, 10, Kind::storm, "a", "● Storm sky hums\n88° · 10% — a dreams\nfans keep soft secrets"},
        {88.5, 10, Kind::heatwave, "a", "◕ Heatwave sky hums\n89° · 10% — a dreams\nsilicon sings fire"},
        {60, 80.5, Kind::breezy, "a", "◔ Breezy sky hums\n60° · 81% — a dreams\ncores race the sunrise"},
        {49.4, 10, Kind::clear, "", "○ Clear sky hums\n49° · 10% — the kernel dreams\nquiet circuits rest"},
        {50, 10, Kind::clear, "a", "○ Clear sky hums\n50° · 10% — a dreams\nfans keep soft secrets"},
        {std::numeric_limits<double>::quiet_NaN(), 10, Kind::clear, "a",
         "○ Clear sky hums\n—° · 10% — a dreams\nfans keep soft secrets"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeatHaiku::compose(c.t, c.c, c.weather, QString::fromUtf8(c.process)), QString::fromUtf8(c.haiku))
            << c.t << " " << c.c;
    }
}

class ThrottleSwitch : public test::DefaultsSandbox {};

TEST_F(ThrottleSwitch, SettingItStoresAndReRendersTheStatusItemEvenUnchanged) {
    QObject observer;
    int posts = 0;
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &observer,
                                                       [&](const platform::Notification&) { ++posts; });
    ThrottleCosplay::setEnabled(true);
    EXPECT_TRUE(ThrottleCosplay::isEnabled());
    ThrottleCosplay::setEnabled(true);
    // Counted before the switch goes off, so these are the two calls that turn it on; the second
    // changed nothing and posted as well.
    EXPECT_EQ(posts, 2);
    ThrottleCosplay::setEnabled(false);
    EXPECT_FALSE(ThrottleCosplay::isEnabled());
    EXPECT_FALSE(ThrottleCosplay::menuBarBadge());
}

CoreInfo core(int id, double usage) {
    CoreInfo c;
    c.id = id;
    c.usage = usage;
    return c;
}

// A tie goes to the lowest index: of 20, 80, 80, 10 it picks 1, and of three equal cores 0.
TEST(CoreRoulette, LandsOnTheFirstBusiestCoreAndStopsSpinning) {
    const struct {
        QList<double> usages;
        int selected;
    } cases[] = {{{20, 80, 80, 10}, 1}, {{5, 5, 5}, 0}, {{1}, 0}, {{0, 0, 99.5}, 2}};
    for (const auto& c : cases) {
        CoreRouletteStore store;
        QList<CoreInfo> cores;
        for (int i = 0; i < c.usages.size(); ++i) cores.append(core(i, c.usages[i]));
        store.spin(cores);
        EXPECT_EQ(store.selectedIndex(), c.selected);
        // The pick is already readable while the wheel still spins; the spin does not decide it.
        EXPECT_TRUE(store.spinning());
        test::spinUntil([&] { return !store.spinning(); });
        EXPECT_FALSE(store.spinning());
    }
    CoreRouletteStore store;
    // With no cores nothing starts and nothing is selected, so there is no end to wait for.
    store.spin({});
    EXPECT_FALSE(store.spinning());
    EXPECT_FALSE(store.selectedIndex());
}

TEST(ChaosBlip, RunsOneClampedBurnAtATimeAndNotesItsEnd) {
    const struct {
        double asked;
        const char* start;
        const char* done;
    } cases[] = {
        {0.1, "Chaos blip 0.5s…", "Blip done (0.5s). Sensors should have twitched."},
        {std::numeric_limits<double>::quiet_NaN(), "Chaos blip 0.5s…",
         "Blip done (0.5s). Sensors should have twitched."},
    };
    for (const auto& c : cases) {
        ChaosBlip blip;
        const auto started = std::chrono::steady_clock::now();
        blip.run(c.asked);
        EXPECT_TRUE(blip.isRunning());
        EXPECT_EQ(blip.lastNote(), QString::fromUtf8(c.start));
        // A second run that took over would change the duration in the note, which is why the note
        // is compared again.
        blip.run(2);  // ignored while one runs
        EXPECT_EQ(blip.lastNote(), QString::fromUtf8(c.start));
        test::spinUntil([&] { return !blip.isRunning(); }, 30000);
        EXPECT_FALSE(blip.isRunning());
        EXPECT_EQ(blip.lastNote(), QString::fromUtf8(c.done));
        // The start time is read before run, so the whole burn lies inside the span. Just the
        // lower bound is held, since a busy machine may end it late.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    }
    // The range is 0.5 to 2 seconds, and values inside it pass unchanged.
    EXPECT_EQ(ChaosBlip::clampedSeconds(5), 2.0);
    EXPECT_EQ(ChaosBlip::clampedSeconds(1.5), 1.5);
    EXPECT_EQ(ChaosBlip::clampedSeconds(-std::numeric_limits<double>::infinity()), 0.5);
}

}  // namespace
}  // namespace vantle
