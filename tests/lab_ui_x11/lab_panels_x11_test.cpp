// The duel and speed-test panels in a window on the real X server, after a
// real duel on loopback and real speed-test runs against the loopback
// stand-in, with screenshots in both appearances.
#include "lab_ui/speed_test_panel.h"
#include "lab_ui/stress_duel_panel.h"

#include "settings/app_appearance_mode.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/vantle_motion.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/loopback_https.h"
#include "support/speed_test_server.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::pixelsOf;

// clang-format off
StressDuelService::Inputs machine(double temperature, double usage, QString name) {
    return {[temperature] { return temperature; }, [usage] { return usage; }, [] { return false; }, [] {}, [] {},
            [] { return false; }, [name](QObject*, const auto& answer) { answer(name); }, [] { return true; }};
}
// clang-format on

class LabPanelsOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        VantleMotion::setAnimationsEnabled(false);
    }
    void TearDown() override {
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
        VantleMotion::setAnimationsEnabled(true);
    }
};

TEST_F(LabPanelsOnX11, BothPanelsAfterRealRunsInLightAndDark) {
    // Five complete speed-test runs, then a sixth that fails in its download.
    test::TestCertificateAuthority authority;
    test::SpeedTestServer server(authority.issue({QStringLiteral("localhost")}));
    server.setBehaviour({.bytesPerSecond = 40'000'000, .latencyMs = 20});
    SpeedTestService speed(server.baseURL(), test::trustingOnly(authority));
    for (int run = 0; run < 5; ++run) {
        speed.start();
        ASSERT_TRUE(test::spinUntil([&] { return !speed.isRunning(); }, 60000));
        ASSERT_EQ(speed.phase(), SpeedTestService::Phase::done);
    }
    server.setBehaviour({.latencyMs = 20, .downloadStatus = 404});
    speed.start();
    ASSERT_TRUE(test::spinUntil([&] { return !speed.isRunning(); }, 60000));

    // A real duel on loopback: alpha (80 %, 50 °C) against beta (60 %, 60 °C).
    StressDuelService::Setup setup;
    setup.listenPort = 0;
    setup.discovery = false;
    setup.raceMs = 400;
    setup.sampleMs = 50;
    StressDuelService host(machine(50, 80, "alpha"), setup);
    host.host();
    ASSERT_TRUE(test::spinUntil([&] { return host.listeningPort() != 0; }));
    setup.peerPort = host.listeningPort();
    StressDuelService joiner(machine(60, 60, "beta"), setup);
    joiner.join(host.roomCode());
    ASSERT_TRUE(test::spinUntil([&] { return host.phase() == StressDuelService::Phase::done; }));

    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);
    auto* speedPanel = new SpeedTestPanel(speed);
    auto* duelPanel = new StressDuelPanel(host);
    column->addWidget(speedPanel);
    column->addWidget(duelPanel);
    column->addStretch(1);
    window.resize(420, 560);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.isVisible(); }));

    // What the panels say.
    const auto labelTexts = [&window] {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&window)) texts << label->text();
        }
        return texts;
    };
    const QStringList texts = labelTexts();
    EXPECT_TRUE(texts.contains("Download HTTP error"));
    EXPECT_TRUE(texts.contains("Recent"));
    EXPECT_EQ(texts.filter(QRegularExpression("^\\d\\d:\\d\\d  \\d+ ms · ↓\\d+\\.\\d · ↑\\d+\\.\\d Mbps$")).size(), 4);
    EXPECT_TRUE(texts.contains("Via Cloudflare · results stay on this computer"));
    EXPECT_TRUE(texts.contains("Stress duel (LAN)"));
    EXPECT_TRUE(texts.contains("You win · You stayed cooler (50° vs 60°)"));

    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        const bool dark = mode == AppAppearanceMode::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        ASSERT_TRUE(test::drainMainThread());
        test::settleLayouts();
        window.repaint();
        const QImage shot = window.grab().toImage();
        const QString name = QStringLiteral("lab-panels-") + (dark ? "dark" : "light") + ".png";
        EXPECT_TRUE(shot.save(test::artifactPath(name))) << name.toStdString();

        // The backdrop follows the appearance; the verdict line and the
        // failure are drawn in their colours, the panels are not empty.
        const QColor backdrop = test::backdropOf(shot, shot.rect());
        EXPECT_EQ(backdrop.lightnessF() < 0.5, dark);
        EXPECT_GT(pixelsOf(shot, ThemePalette::orange(), 40), 40) << "the verdict and the upload cell";
        // A few: a thin font (Noto Sans) draws the short line in 13 pixels of that red.
        EXPECT_GT(pixelsOf(shot, ThemePalette::red(), 40), 6) << "the failure line";
        EXPECT_GT(test::pixelsDrawnOn(shot, duelPanel->geometry()), 800);
        EXPECT_GT(test::pixelsDrawnOn(shot, speedPanel->geometry()), 800);
    }
}

}  // namespace
}  // namespace vantle
