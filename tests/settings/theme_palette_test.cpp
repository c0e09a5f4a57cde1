#include "platform/appearance.h"
#include "settings/app_appearance_mode.h"
#include "settings/theme_palette.h"

#include "support/event_loop.h"
#include "support/fake_portal.h"
#include "support/private_bus.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

namespace vantle {
namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

TEST(ThemePalette, SignalColours) {
    EXPECT_EQ(ThemePalette::green(), rgb(0.1, 1.0, 0.5));
    EXPECT_EQ(ThemePalette::orange(), rgb(1.0, 0.55, 0.1));
    EXPECT_EQ(ThemePalette::red(), rgb(1.0, 0.25, 0.25));
    EXPECT_EQ(ThemePalette::purple(), rgb(0.72, 0.45, 1.0));
    EXPECT_EQ(ThemePalette::blue(), rgb(0.35, 0.55, 1.0));
    EXPECT_EQ(ThemePalette::pink(), rgb(0.96, 0.45, 0.71));
    EXPECT_EQ(ThemePalette::green().alphaF(), 1.0f);
}

TEST(ThemePalette, PanelColoursOfTheFixedModes) {
    using M = AppAppearanceMode;
    struct Case {
        M mode;
        QColor background, surface, stroke;
    };
    const Case cases[] = {
        {M::light, rgb(0.96, 0.96, 0.98), rgb(1, 1, 1), rgb(0.82, 0.84, 0.9)},
        {M::dark, rgb(0.05, 0.05, 0.08), rgb(0.1, 0.1, 0.14), rgb(0.2, 0.2, 0.28)},
        {M::oled, rgb(0, 0, 0), rgb(0.04, 0.04, 0.05), rgb(0.14, 0.14, 0.16)},
        {M::ips, rgb(0.05, 0.06, 0.09), rgb(0.09, 0.1, 0.15), rgb(0.18, 0.22, 0.32)},
        {M::lcd, rgb(0.11, 0.11, 0.13), rgb(0.15, 0.15, 0.18), rgb(0.26, 0.26, 0.3)},
        {M::miniLED, rgb(0.02, 0.02, 0.04), rgb(0.07, 0.07, 0.11), rgb(0.16, 0.2, 0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.mode).toStdString());
        EXPECT_EQ(ThemePalette::background(c.mode), c.background);
        EXPECT_EQ(ThemePalette::surface(c.mode), c.surface);
        EXPECT_EQ(ThemePalette::stroke(c.mode), c.stroke);
    }
}

TEST(ThemePalette, PressureColour) {
    EXPECT_EQ(ThemePalette::pressureColor("Critical"), ThemePalette::red());
    EXPECT_EQ(ThemePalette::pressureColor("Warning"), ThemePalette::orange());
    for (const char* other : {"Normal", "critical", "", "Warning "}) {
        EXPECT_EQ(ThemePalette::pressureColor(other), ThemePalette::green()) << other;
    }
}

TEST(AppAppearanceModes, RawValues) {
    QStringList raws;
    for (AppAppearanceMode mode : allAppAppearanceModes()) {
        raws << rawValue(mode);
        EXPECT_EQ(appAppearanceModeFromRawValue(rawValue(mode)), mode);
    }
    EXPECT_EQ(raws, QStringList({"system", "light", "dark", "oled", "ips", "lcd", "miniLED"}));
    EXPECT_EQ(appAppearanceModeFromRawValue("miniled"), std::nullopt);
    EXPECT_EQ(appAppearanceModeFromRawValue(""), std::nullopt);
}

// The application's appearance, against a desktop portal on the private session
// bus that prefers light at first. Each change waits until it is seen before
// the next: the default session connection holds early messages until the
// event loop runs, and may hand them over after later ones.
class ApplicationAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::processSessionBus().isRunning());
        ASSERT_TRUE(portal.isRunning());
        // An appearance created by an earlier test may still hold that test's desktop.
        auto& appearance = platform::Appearance::shared();
        if (appearance.systemAppearance() != platform::Appearance::Name::aqua) {
            portal.changeColorScheme(2);
            ASSERT_TRUE(test::spinUntil([&] { return appearance.systemAppearance() == platform::Appearance::Name::aqua; }));
        }
    }
    void TearDown() override { apply(AppAppearanceMode::system); }
    static QColor window() { return QApplication::palette().color(QPalette::Window); }

    test::FakePortal portal{test::processSessionBus().address(), uint(2)};
};

TEST_F(ApplicationAppearance, ModesSetLightOrDarkOnFusion) {
    using M = AppAppearanceMode;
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
    ASSERT_TRUE(test::spinUntil([] { return platform::Appearance::shared().systemAppearance() ==
                                           platform::Appearance::Name::darkAqua; }));
    EXPECT_FALSE(platform::Appearance::shared().isDark());
    EXPECT_EQ(window(), ThemePalette::background(M::light));
}

TEST_F(ApplicationAppearance, SystemModeFollowsTheDesktopWhileRunning) {
    using M = AppAppearanceMode;
    apply(M::system);
    EXPECT_EQ(ThemePalette::background(M::system), ThemePalette::background(M::light));
    EXPECT_EQ(window(), ThemePalette::background(M::light));

    portal.changeColorScheme(1);
    ASSERT_TRUE(test::spinUntil([] { return ThemePalette::background(M::system) == ThemePalette::background(M::dark); }));
    EXPECT_EQ(ThemePalette::surface(M::system), ThemePalette::surface(M::dark));
    EXPECT_EQ(ThemePalette::stroke(M::system), ThemePalette::stroke(M::dark));
    EXPECT_EQ(window(), ThemePalette::background(M::dark));

    // No preference stated: light.
    portal.changeColorScheme(0);
    ASSERT_TRUE(test::spinUntil([] { return ThemePalette::background(M::system) == ThemePalette::background(M::light); }));
    EXPECT_EQ(ThemePalette::surface(M::system), ThemePalette::surface(M::light));
    EXPECT_EQ(window(), ThemePalette::background(M::light));
}

}  // namespace
}  // namespace vantle
