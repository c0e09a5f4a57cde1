#include "shell/menu_bar_refresh_pipeline.h"

#include "battery/battery_monitor.h"
#include "lab/compile_farm_detector.h"
#include "platform/status_item.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/network_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "shell/menu_bar_icon_manager.h"
#include "status/menu_bar_status_formatter.h"
#include "settings/whisper_sensitivity.h"

#include "support/cpu_monitor_sandbox.h"
#include "support/event_loop.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace vantle {
namespace {

using S = MenuBarSlot;
using test::spinUntil;

class MenuBarRefreshPipelineTest : public test::CPUMonitorSandbox {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        CPUMonitorSandbox::SetUp();
        ASSERT_TRUE(sessionBus.isRunning());
    }

    // Rebuilds for the slots and waits out the render every rebuild brings,
    // whether or not the item's face moved.
    void rebuildFor(const QList<MenuBarSlot>& slots, bool whisper = false) {
        MenuBarConfig::setSlots(slots);
        defaults().setBool(SettingsKeys::whisperMode, whisper);
        renders.clear();
        pipeline.rebuildRefreshPipeline();
        ASSERT_TRUE(spinUntil([&] { return renders.size() == 1; }));
        renders.clear();
    }
    // Whether a change re-renders the item: once the pipeline has heard it, a
    // render is due in the same wake-up, before the main thread sleeps again.
    bool renders_after(const std::function<void()>& change) {
        renders.clear();
        change();
        // The change's trigger, then the render it queued.
        EXPECT_TRUE(test::drainMainThread());
        EXPECT_TRUE(test::drainMainThread());
        return !renders.isEmpty();
    }

    test::PrivateBus sessionBus{test::PrivateBus::Kind::Session};
    platform::StatusItem item;  // our own strip: this bus has no watcher
    MenuBarRefreshPipeline pipeline{&item};
    QSignalSpy renders{&pipeline, &MenuBarRefreshPipeline::statusItemRefreshed};
};

TEST_F(MenuBarRefreshPipelineTest, WatchesWhatTheEnabledSlotsShow) {
    const struct {
        QList<MenuBarSlot> slots;
        bool whisper;
        int watched;
    } cases[] = {
        {{S::cpu}, false, 1},  // the CPU's snapshot, always
        {{S::temp}, false, 1},
        {{S::ram, S::power}, false, 1},
        {{S::network}, false, 2},
        {{S::battery}, false, 2},
        {{S::btc}, false, 2},
        {{S::weather}, false, 2},  // and the build flag
        {{S::cpu}, true, 2},       // whisper mode needs the build flag too
        {{S::cpu, S::temp, S::ram, S::power, S::network, S::battery, S::btc, S::weather}, true, 5},
        {{S::network, S::network}, false, 2},  // a slot counts once, wherever it occurs
    };
    for (const auto& c : cases) {
        MenuBarConfig::setSlots(c.slots);
        defaults().setBool(SettingsKeys::whisperMode, c.whisper);
        pipeline.rebuildRefreshPipeline();
        EXPECT_EQ(pipeline.watchedSignalCount(), c.watched) << c.slots.size() << " slots, whisper " << c.whisper;
    }
    pipeline.cancelSubscriptions();
    EXPECT_EQ(pipeline.watchedSignalCount(), 0);
}

// The item shows a stale title: whatever the pipeline hears, it renders anew.
TEST_F(MenuBarRefreshPipelineTest, OnlyTheMonitorsTheEnabledSlotsShowAreHeard) {
    NetworkMonitor& network = NetworkMonitor::shared();
    BatteryMonitor& battery = BatteryMonitor::shared();
    BTCPriceMonitor& btc = BTCPriceMonitor::shared();
    CompileFarmDetector& builds = CompileFarmDetector::shared();
    const struct {
        const char* name;
        QList<MenuBarSlot> slots;
        bool whisper;
        // Whisper mode switched off after the rebuild, without another one.
        bool whisperOffLater;
        std::function<void()> heard;
        bool renders;
        // clang-format off
    } rows[] = {
        {"cpu slot, a CPU pass", {S::cpu}, false, false, [] { Q_EMIT CPUMonitor::shared().snapshotChanged(); }, true},
        {"cpu slot, a network pass", {S::cpu}, false, false, [&] { Q_EMIT network.snapshotChanged(); }, false},
        {"cpu slot, a battery pass", {S::cpu}, false, false, [&] { Q_EMIT battery.snapshotChanged(); }, false},
        {"cpu slot, price", {S::cpu}, false, false, [&] { Q_EMIT btc.snapshotChanged(); }, false},
        {"cpu slot, build flag", {S::cpu}, false, false, [&] { Q_EMIT builds.isBuildingChanged(); }, false},
        {"network slot, a network pass", {S::network, S::battery, S::btc}, false, false,
         [&] { Q_EMIT network.snapshotChanged(); }, true},
        {"battery slot, a battery pass", {S::network, S::battery, S::btc}, false, false,
         [&] { Q_EMIT battery.snapshotChanged(); }, true},
        {"btc slot, price", {S::network, S::battery, S::btc}, false, false, [&] { Q_EMIT btc.snapshotChanged(); }, true},
        {"whisper mode, build flag", {S::cpu}, true, false, [&] { Q_EMIT builds.isBuildingChanged(); }, true},
        // Whisper mode is read when the pipeline is rebuilt.
        {"whisper mode off since the rebuild, build flag", {S::cpu}, true, true,
         [&] { Q_EMIT builds.isBuildingChanged(); }, true},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rebuildFor(row.slots, row.whisper);
        if (row.whisperOffLater) defaults().setBool(SettingsKeys::whisperMode, false);
        item.setTitle(QStringLiteral("stale"));
        EXPECT_EQ(renders_after(row.heard), row.renders);
        EXPECT_LE(renders.size(), 1) << "one change, one render";
    }
    EXPECT_EQ(item.title(), MenuBarStatusFormatter::statusItemTitle());
}

// A pass re-renders the item when it moved what the item shows, never for a
// reading no slot shows or for a pass that moved nothing.
TEST_F(MenuBarRefreshPipelineTest, OnlyAMoveOfWhatTheItemShowsRenders) {
    CPUMonitor& cpu = CPUMonitor::shared();
    const auto moveLoad = [&] { cpu.applyCPUUsage(cpu.totalUsage() < 50 ? 100 : 0, {}, false); };
    const auto moveTemperature = [&] {
        const double celsius = cpu.temperature() < 65 ? 95 : 35;
        cpu.samplePower({cpu.isLowPowerModeEnabled(), cpu.thermalState(), {celsius, celsius, celsius}});
    };
    const struct {
        const char* name;
        QList<MenuBarSlot> slots;
        std::function<void()> change;
        bool renders;
        // clang-format off
    } rows[] = {
        {"cpu slot, a pass that moved nothing", {S::cpu}, [&] { Q_EMIT cpu.snapshotChanged(); }, false},
        {"cpu slot, the load moves", {S::cpu}, moveLoad, true},
        {"cpu slot, the low-power flag moves", {S::cpu},
         [&] { cpu.publishLowPowerMode(!cpu.isLowPowerModeEnabled()); }, false},
        {"cpu slot, the temperature moves", {S::cpu}, moveTemperature, false},
        {"temp slot, the temperature moves", {S::temp}, moveTemperature, true},
        {"network slot, a network pass that moved nothing", {S::network},
         [] { Q_EMIT NetworkMonitor::shared().snapshotChanged(); }, false},
        {"cpu slot, the item shows another icon than the panel's", {S::cpu},
         [&] { item.setIcon(QIcon()); Q_EMIT cpu.snapshotChanged(); }, true},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rebuildFor(row.slots);
        EXPECT_EQ(renders_after(row.change), row.renders);
        EXPECT_LE(renders.size(), 1) << "one change, one render";
        EXPECT_EQ(item.title(), MenuBarStatusFormatter::statusItemTitle());
        EXPECT_EQ(item.icon().cacheKey(), MenuBarIconManager::shared().currentIcon(item).cacheKey());
    }
}

TEST_F(MenuBarRefreshPipelineTest, CancellingDropsAPendingRender) {
    rebuildFor({S::cpu});
    item.setTitle(QStringLiteral("stale"));
    Q_EMIT CPUMonitor::shared().snapshotChanged();
    test::drainMainThread();  // heard: the render is pending
    pipeline.cancelSubscriptions();
    EXPECT_FALSE(renders_after([] { Q_EMIT CPUMonitor::shared().snapshotChanged(); }));
}

TEST_F(MenuBarRefreshPipelineTest, ARenderPutsTheIconForThePanelAndTheTitleOnTheItem) {
    item.setIcon(QIcon());
    item.setTitle("stale");
    pipeline.refreshStatusItem();
    EXPECT_EQ(item.icon().cacheKey(), MenuBarIconManager::shared().currentIcon(item).cacheKey());
    EXPECT_FALSE(item.icon().isNull());
    EXPECT_EQ(item.title(), MenuBarStatusFormatter::statusItemTitle());
    EXPECT_EQ(renders.size(), 1);
}

}  // namespace
}  // namespace vantle
