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
#include "status/whisper_sensitivity.h"

#include "support/cpu_monitor_sandbox.h"
#include "support/event_loop.h"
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
        CPUMonitorSandbox::SetUp();
        ASSERT_TRUE(sessionBus.isRunning());
    }

    // Rebuilds for the slots and waits out the render every rebuild brings.
    void rebuildFor(const QList<MenuBarSlot>& slots, bool whisper = false) {
        MenuBarConfig::setSlots(slots);
        defaults().setBool(SettingsKeys::whisperMode, whisper);
        renders.clear();
        pipeline.rebuildRefreshPipeline();
        ASSERT_TRUE(spinUntil([&] { return renders.size() == 1; }));
        renders.clear();
    }
    // Whether a change re-renders the item: once the pipeline has heard it, a
    // render is due within one debounce.
    bool renders_after(const std::function<void()>& change) {
        renders.clear();
        change();
        EXPECT_TRUE(test::drainMainThread());
        EXPECT_TRUE(test::spinPastTimersDueWithin(MenuBarRefreshPipeline::kDebounceMs));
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
        {{S::cpu}, false, 2},  // load and low-power flag, always
        {{S::temp}, false, 3},
        {{S::ram, S::power}, false, 4},
        {{S::network}, false, 3},
        {{S::battery}, false, 9},
        {{S::btc}, false, 3},
        {{S::weather}, false, 4},  // temperature and build flag
        {{S::temp, S::weather}, false, 5},  // the temperature twice
        {{S::cpu}, true, 4},  // whisper mode needs temperature and build flag too
        {{S::cpu, S::temp, S::ram, S::power, S::network, S::battery, S::btc, S::weather}, true, 16},
        {{S::ram, S::ram}, false, 3},  // a slot counts once, wherever it occurs
    };
    for (const auto& c : cases) {
        MenuBarConfig::setSlots(c.slots);
        defaults().setBool(SettingsKeys::whisperMode, c.whisper);
        pipeline.rebuildRefreshPipeline();
        EXPECT_EQ(pipeline.watchedValueCount(), c.watched) << c.slots.size() << " slots, whisper " << c.whisper;
    }
    pipeline.cancelSubscriptions();
    EXPECT_EQ(pipeline.watchedValueCount(), 0);
}

TEST_F(MenuBarRefreshPipelineTest, ValuesNoEnabledSlotShowsRenderNothing) {
    rebuildFor({S::cpu});
    CPUMonitor& cpu = CPUMonitor::shared();
    EXPECT_FALSE(renders_after([&] {
        Q_EMIT NetworkMonitor::shared().downloadMbpsChanged();
        Q_EMIT BatteryMonitor::shared().levelPercentChanged();
        Q_EMIT BTCPriceMonitor::shared().priceUSDChanged();
        Q_EMIT CompileFarmDetector::shared().isBuildingChanged();
        Q_EMIT cpu.temperatureChanged();
        Q_EMIT cpu.memoryUsedPercentChanged();
        Q_EMIT cpu.packagePowerWattsChanged();
    }));
    EXPECT_TRUE(renders_after([&] { Q_EMIT cpu.totalUsageChanged(); }));
    EXPECT_EQ(renders.size(), 1);
    EXPECT_TRUE(renders_after([&] { Q_EMIT cpu.isLowPowerModeEnabledChanged(); }));
    EXPECT_EQ(item.title(), MenuBarStatusFormatter::statusItemTitle());
}

TEST_F(MenuBarRefreshPipelineTest, EachSlotsValuesRenderOnceItIsEnabled) {
    rebuildFor({S::network, S::battery, S::btc});
    EXPECT_TRUE(renders_after([] { Q_EMIT NetworkMonitor::shared().downloadMbpsChanged(); }));
    EXPECT_TRUE(renders_after([] { Q_EMIT BatteryMonitor::shared().timeToFullMinutesChanged(); }));
    EXPECT_TRUE(renders_after([] { Q_EMIT BTCPriceMonitor::shared().priceUSDChanged(); }));
    EXPECT_FALSE(renders_after([] { Q_EMIT BatteryMonitor::shared().cycleCountChanged(); }));
}

TEST_F(MenuBarRefreshPipelineTest, WhisperModeIsReadWhenThePipelineIsRebuilt) {
    rebuildFor({S::cpu}, true);
    EXPECT_TRUE(renders_after([] { Q_EMIT CompileFarmDetector::shared().isBuildingChanged(); }));
    // Switched off without a rebuild: still watched until the next one.
    defaults().setBool(SettingsKeys::whisperMode, false);
    EXPECT_TRUE(renders_after([] { Q_EMIT CompileFarmDetector::shared().isBuildingChanged(); }));
    rebuildFor({S::cpu}, false);
    EXPECT_FALSE(renders_after([] { Q_EMIT CompileFarmDetector::shared().isBuildingChanged(); }));
}

TEST_F(MenuBarRefreshPipelineTest, CancellingDropsAPendingRender) {
    rebuildFor({S::cpu});
    Q_EMIT CPUMonitor::shared().totalUsageChanged();
    test::drainMainThread();  // heard: the render is pending
    pipeline.cancelSubscriptions();
    EXPECT_FALSE(renders_after([] { Q_EMIT CPUMonitor::shared().totalUsageChanged(); }));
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
