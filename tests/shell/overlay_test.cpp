#include "shell/overlay_hud_view.h"
#include "shell/overlay_window_controller.h"

#include "sampling/gpu_monitor.h"

#include "support/own_process.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantle {
namespace {

TEST(OverlayHUDViewTest, ValueTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double cpu, gpu, temperature, used, free;
        std::array<const char*, 4> expected;
    } cases[] = {
        {42.4, 7.6, 47.4, 10.2, 5.8, {"42%", "8%", "47°", "10.2/5.8GB"}},
        {130, 100.4, 104.6, 0, 16, {"100%", "100%", "105°", "0.0/16.0GB"}},  // loads capped, heat not
        {nan, std::numeric_limits<double>::infinity(), nan, nan, 3, {"—", "—", "—", "—"}},
    };
    for (const auto& c : cases) {
        const auto texts = OverlayHUDView::valueTexts(c.cpu, c.gpu, c.temperature, c.used, c.free);
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], QString::fromUtf8(c.expected[i])) << c.cpu;
    }
}

// The panel is made on the first show of the process and kept.
TEST(OverlayWindowControllerTest, ToggleShowsAndHidesOnePanelAtTheTopRightThatTakesNoInput) {
    VANTLE_RUN_IN_OWN_PROCESS();
    OverlayWindowController& overlay = OverlayWindowController::shared();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_EQ(overlay.panel(), nullptr);
    overlay.toggle();
    ASSERT_TRUE(overlay.isVisible());
    QWidget* panel = overlay.panel();
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // 16 points from the free area's right and top edges.
    EXPECT_EQ(panel->geometry(), QRect(free.right() + 1 - 16 - 280, free.top() + 16, 280, 64));
    EXPECT_EQ(OverlayWindowController::originFor(QRect(0, 30, 1000, 700)), QPoint(704, 46));
    const Qt::WindowFlags flags = panel->windowFlags();
    for (Qt::WindowType flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnTopHint,
                                Qt::FramelessWindowHint, Qt::Tool}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_FALSE(panel->isActiveWindow());
    // The overlay samples the GPU while the rest of the UI is closed.
    EXPECT_TRUE(GPUMonitor::shared().isRunning());

    overlay.toggle();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(GPUMonitor::shared().isRunning());
    panel->move(10, 10);  // a later show does not place it again
    overlay.toggle();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.panel(), panel);
    EXPECT_EQ(panel->pos(), QPoint(10, 10));
    overlay.hide();
    GPUMonitor::shared().stop();
}

}  // namespace
}  // namespace vantle
