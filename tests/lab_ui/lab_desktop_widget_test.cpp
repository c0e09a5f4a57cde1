/*
 * Checks the desktop widget's texts as plain values, then its controller's life with a real panel.
 * The controller makes the panel on the first show, keeps it through hiding and toggling, and runs
 * a timer only while the panel is visible. That timer posts the menu bar notification, so the
 * tests count posts to see it run and stop. Closing the panel directly has to leave the same state
 * as hide().
 */
#include "lab_ui/lab_desktop_widget_controller.h"
#include "lab_ui/lab_desktop_widget_view.h"
#include "platform/notification_center.h"
#include "settings/menu_bar_config.h"

#include "support/event_loop.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <limits>

namespace vantle {
namespace {

using Kind = ThermalWeatherKind;

TEST(DesktopWidget, TextsShowWholeNumbersAndTheWeather) {
    const struct {
        double temperature;
        double load;
        Kind weather;
        const char* weatherText;
        const char* reading;
    } cases[] = {
        {63.6, 37.4, Kind::heatwave, "◕ Heatwave", "64°C  ·  CPU 37%"},
        {40, 0, Kind::clear, "○ Clear", "40°C  ·  CPU 0%"},
        {std::numeric_limits<double>::quiet_NaN(), 99.5, Kind::storm, "● Storm", "—°C  ·  CPU 100%"},
    };
    // Readings are rounded to whole numbers, so 63.6 becomes 64 and 99.5 becomes 100. A NaN
    // temperature shows as a dash and leaves the load readable.
    for (const auto& c : cases) {
        const auto texts = LabDesktopWidgetView::textsFor(c.temperature, c.load, c.weather, QStringLiteral("CPU"));
        EXPECT_EQ(texts.weather, QString::fromUtf8(c.weatherText));
        EXPECT_EQ(texts.reading, QString::fromUtf8(c.reading));
        EXPECT_EQ(texts.processor, u"CPU");
    }
}

class DesktopWidgetPanel : public ::testing::Test {
protected:
    LabDesktopWidgetController widget;
};

TEST_F(DesktopWidgetPanel, HidingBeforeAnyShowLeavesNoPanelAndNoTimer) {
    widget.hide();
    EXPECT_FALSE(widget.panel());
    EXPECT_FALSE(widget.isTimerRunning());
    EXPECT_FALSE(widget.isVisible());
}

TEST_F(DesktopWidgetPanel, OnePanelCentredOnceThenWhereItWasWithOneTimerWhileShown) {
    widget.show();
    QWidget* panel = widget.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(panel->size(), QSize(200, 88));
    EXPECT_EQ(panel->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    widget.show();
    // The timers are counted as children of the controller, so a second show that created another
    // one would be found here.
    EXPECT_EQ(widget.findChildren<QTimer*>().size(), 1) << "two shows leave one timer";

    // Moved off centre, so that a panel centred again on the next show would fail the position
    // check.
    panel->move(panel->pos() + QPoint(30, 20));
    const QPoint moved = panel->pos();
    widget.toggle();
    EXPECT_FALSE(widget.isVisible());
    EXPECT_FALSE(widget.isTimerRunning());
    widget.toggle();
    EXPECT_EQ(widget.panel(), panel);
    EXPECT_EQ(panel->pos(), moved);
    EXPECT_TRUE(widget.isTimerRunning());
    widget.hide();
}

TEST_F(DesktopWidgetPanel, WhileShownTheStatusItemIsReRenderedEverySecondAndClosingStopsIt) {
    QObject observer;
    int posts = 0;
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &observer,
                                                       [&](const platform::Notification&) { ++posts; });
    widget.show();
    // Two posts are needed to show that the timer repeats; one could come from the show itself.
    ASSERT_TRUE(test::spinUntil([&] { return posts >= 2; }));
    EXPECT_TRUE(widget.panel()->close());
    EXPECT_FALSE(widget.isVisible());
    EXPECT_FALSE(widget.isTimerRunning());
    const int afterClose = posts;
    // The wait is longer than the one-second period, so a timer still running after the close
    // would post at least once.
    test::spinPastTimersDueWithin(1500);
    EXPECT_EQ(posts, afterClose);
    // A closed panel must count as hidden, or this toggle would hide it again instead of showing
    // it.
    widget.toggle();
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.isTimerRunning());
    widget.hide();
}

}  // namespace
}  // namespace vantle
