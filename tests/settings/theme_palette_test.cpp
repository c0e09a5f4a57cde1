#include "platform/appearance.h"
#include "settings/app_appearance_mode.h"
#include "settings/theme_palette.h"

#include "support/colour_contrast.h"
#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/own_process.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vantle {
namespace {

using M = AppAppearanceMode;

const M kFixedModes[] = {M::light, M::dark, M::oled, M::ips, M::lcd, M::miniLED};

QList<QColor> signalColours() {
    return {ThemePalette::green(),  ThemePalette::orange(), ThemePalette::red(),
            ThemePalette::purple(), ThemePalette::blue(),   ThemePalette::pink()};
}

// Text in the palette the application uses in a mode, on that mode's own panels.
TEST(ThemePalette, TextIsReadableOnThePanelsOfEveryMode) {
    for (M mode : kFixedModes) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        const QPalette palette = ThemePalette::applicationPalette(mode != M::light);
        for (const QColor& panel : {ThemePalette::background(mode), ThemePalette::surface(mode)}) {
            SCOPED_TRACE(panel.name().toStdString());
            EXPECT_GE(test::contrastRatio(palette.color(QPalette::WindowText), panel), 7.0);
            EXPECT_GE(test::contrastRatio(palette.color(QPalette::Text), panel), 7.0);
            EXPECT_GE(test::contrastRatio(palette.color(QPalette::PlaceholderText), panel), 3.0) << "secondary text";
            EXPECT_GE(test::contrastRatio(palette.color(QPalette::Disabled, QPalette::WindowText), panel), 3.0);
        }
        // Borders show against the surface they frame, and cards against the window.
        EXPECT_GE(test::contrastRatio(ThemePalette::stroke(mode), ThemePalette::surface(mode)), 1.2);
        EXPECT_GE(test::contrastRatio(ThemePalette::stroke(mode), ThemePalette::background(mode)), 1.2);
        EXPECT_NE(ThemePalette::surface(mode), ThemePalette::background(mode));
    }
}

TEST(ThemePalette, LightIsLightAndTheDisplayModesAreDark) {
    EXPECT_GT(test::relativeLuminance(ThemePalette::background(M::light)), 0.8);
    for (M mode : kFixedModes) {
        if (mode == M::light) continue;
        SCOPED_TRACE(rawValue(mode).toStdString());
        EXPECT_LT(test::relativeLuminance(ThemePalette::background(mode)), 0.02);
        EXPECT_LT(test::relativeLuminance(ThemePalette::surface(mode)), 0.05);
    }
    EXPECT_EQ(ThemePalette::background(M::oled), QColor(Qt::black)) << "OLED pixels off";
}

// Load, pressure and accent colours are drawn on the dark panels: each stands
// out there, opaque, and no two are confused.
TEST(ThemePalette, SignalColoursStandOutAndApart) {
    const QList<QColor> colours = signalColours();
    for (int i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(colours[i].name().toStdString());
        EXPECT_EQ(colours[i].alphaF(), 1.0f);
        for (M mode : kFixedModes) {
            if (mode == M::light) continue;
            EXPECT_GE(test::contrastRatio(colours[i], ThemePalette::surface(mode)), 3.0)
                << rawValue(mode).toStdString();
        }
        for (int j = i + 1; j < colours.size(); ++j) {
            const int gap = std::abs(colours[i].hslHue() - colours[j].hslHue());
            EXPECT_GE(std::min(gap, 360 - gap), 25) << colours[j].name().toStdString();
        }
    }
}

TEST(ThemePalette, PressureColour) {
    EXPECT_EQ(ThemePalette::pressureColor("Critical"), ThemePalette::red());
    EXPECT_EQ(ThemePalette::pressureColor("Warning"), ThemePalette::orange());
    for (const char* other : {"Normal", "critical", "", "Warning "}) {
        EXPECT_EQ(ThemePalette::pressureColor(other), ThemePalette::green()) << other;
    }
}

// The application's appearance, against a desktop portal on the private session
// bus that prefers light at first. Each change waits until it is seen before
// the next: the default session connection holds early messages until the
// event loop runs, and may hand them over after later ones. A process of its
// own each: changes that follow each other closely make the appearance listen
// to the portal after ever longer pauses, as a flood does.
class ApplicationAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        VANTLE_RUN_IN_OWN_PROCESS();
        ASSERT_TRUE(test::processSessionBus().isRunning());
        ASSERT_TRUE(portal.isRunning());
        // The appearance is made here and listens to the portal only once the
        // bus is connected: a change said before is not heard. Dark, then
        // light, each said again until seen, leaves it light and following.
        ASSERT_TRUE(announce(1, platform::Appearance::Name::darkAqua));
        ASSERT_TRUE(announce(2, platform::Appearance::Name::aqua));
    }
    bool announce(uint scheme, platform::Appearance::Name expected) {
        const auto seen = [&] { return platform::Appearance::shared().systemAppearance() == expected; };
        for (int attempt = 0; attempt < 40 && !seen(); ++attempt) {
            portal.changeColorScheme(scheme);
            test::spinUntil(seen, 500);
        }
        return seen();
    }
    void TearDown() override { apply(AppAppearanceMode::system); }
    static QColor window() { return QApplication::palette().color(QPalette::Window); }

    test::FakePortal portal{test::processSessionBus().address(), uint(2)};
};

TEST_F(ApplicationAppearance, ModesSetLightOrDarkOnFusion) {
    const M dark[] = {M::dark, M::oled, M::ips, M::lcd, M::miniLED};
    for (M mode : dark) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        apply(M::light);
        apply(mode);
        EXPECT_TRUE(platform::Appearance::shared().isDark());
        EXPECT_EQ(window(), ThemePalette::background(M::dark));
    }
    EXPECT_EQ(QApplication::style()->name(), "fusion");

    // Light stays light on a dark desktop.
    portal.changeColorScheme(1);
    apply(M::light);
    ASSERT_TRUE(test::spinUntil(
        [] { return platform::Appearance::shared().systemAppearance() == platform::Appearance::Name::darkAqua; }));
    EXPECT_FALSE(platform::Appearance::shared().isDark());
    EXPECT_EQ(window(), ThemePalette::background(M::light));
}

TEST_F(ApplicationAppearance, SystemModeFollowsTheDesktopWhileRunning) {
    apply(M::system);
    EXPECT_EQ(ThemePalette::background(M::system), ThemePalette::background(M::light));
    EXPECT_EQ(window(), ThemePalette::background(M::light));

    portal.changeColorScheme(1);
    ASSERT_TRUE(
        test::spinUntil([] { return ThemePalette::background(M::system) == ThemePalette::background(M::dark); }));
    EXPECT_EQ(ThemePalette::surface(M::system), ThemePalette::surface(M::dark));
    EXPECT_EQ(ThemePalette::stroke(M::system), ThemePalette::stroke(M::dark));
    EXPECT_EQ(window(), ThemePalette::background(M::dark));

    // No preference stated: light.
    portal.changeColorScheme(0);
    ASSERT_TRUE(
        test::spinUntil([] { return ThemePalette::background(M::system) == ThemePalette::background(M::light); }));
    EXPECT_EQ(ThemePalette::surface(M::system), ThemePalette::surface(M::light));
    EXPECT_EQ(window(), ThemePalette::background(M::light));
}

}  // namespace
}  // namespace vantle
