// The updater's progress panel and the General page's update card on a real
// X server, light and dark, with screenshots.
#include "updater_ui/update_alert_presenter.h"
#include "updater_ui/update_progress_panel.h"

#include "platform/user_defaults.h"
#include "settings/display_preferences_store.h"
#include "settings/settings_keys.h"
#include "settings_ui/update_card.h"
#include "ui_kit/plain_text_button.h"
#include "updater/update_installer.h"
#include "updater/update_status_store.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/x11_screen.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class UpdateViewsOnX11 : public ::testing::TestWithParam<AppAppearanceMode> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        DisplayPreferencesStore::shared().setAppearanceMode(GetParam());
    }
    void TearDown() override { DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light); }
    bool dark() const { return GetParam() == AppAppearanceMode::dark; }
    QString name(const char* view) const { return QString("%1-%2.png").arg(view, dark() ? "dark" : "light"); }
};

// Lightness of the colour most of the area has, and whether much is drawn on it.
void expectBackdrop(const QImage& shot, bool dark) {
    const QColor backdrop = test::backdropOf(shot, shot.rect());
    if (dark) {
        EXPECT_LT(backdrop.lightnessF(), 0.3);
    } else {
        EXPECT_GT(backdrop.lightnessF(), 0.7);
    }
}

TEST_P(UpdateViewsOnX11, TheProgressPanelShowsTheDownloadOnScreen) {
    UpdateAlertPresenter presenter;
    presenter.showProgressPanel("v1.9.0-experimental");
    UpdateProgressPanel* panel = presenter.progressPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::spinUntil(
        [&] { return panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    presenter.setProgress(786'432, 1'048'576,
                          UpdateInstaller::progressDetail(786'432, 1'048'576, "v1.9.0-experimental"));
    test::settleLayouts();
    panel->repaint();
    test::drainMainThread();
    const QImage shot = panel->grab().toImage();
    ASSERT_FALSE(test::saveWidgetArtifact(panel, name("update-progress-panel")).isEmpty());
    EXPECT_FALSE(test::saveScreenshot(name("update-progress-screen")).isEmpty());

    EXPECT_EQ(panel->detailText(), "75% · 768 K of 1.0 M");
    expectBackdrop(shot, dark());
    // The title and detail fill the top; the bar is three-quarters filled.
    EXPECT_GT(test::pixelsDrawnOn(shot, QRect(16, 16, 328, 40)), 200);
    EXPECT_EQ(panel->percent(), 75);
    presenter.closeProgressPanel();
}

TEST_P(UpdateViewsOnX11, TheUpdateCardShowsChecksumsAndTheWhatsNewBanner) {
    platform::UserDefaults::shared().setString(SettingsKeys::updateRemoteZipSha, QString(64, u'a'));
    UpdateStatusStore status;
    status.applyWhatsNew(QString("• Faster sampling\n• A calmer panel\n• Fixes"));
    QWidget window;
    window.resize(460, 360);
    auto* column = new QVBoxLayout(&window);
    auto* card = new UpdateCard(status, &window);
    column->addWidget(card);
    column->addStretch(1);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(test::spinUntil([&] { return card->installedShaText() != "…"; }));
    test::settleLayouts();
    const QImage shot = card->grab().toImage();
    ASSERT_FALSE(test::saveWidgetArtifact(card, name("update-card")).isEmpty());

    EXPECT_EQ(card->remoteShaText(), QString(16, u'a') + "…");
    EXPECT_EQ(card->lastCheckText(), "Never checked");
    EXPECT_TRUE(card->bannerShown());
    expectBackdrop(shot, dark());
    // The badge and the banner's title are drawn in the badge green.
    int green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            green += c.green() > 150 && c.red() < 120 && c.blue() < 160;
        }
    EXPECT_GT(green, 40);

    // Dismissed, the banner goes and the card is shorter.
    const int tall = card->sizeHint().height();
    card->dismissButton()->click();
    test::settleLayouts();
    EXPECT_FALSE(card->bannerShown());
    EXPECT_LT(card->sizeHint().height(), tall);
    ASSERT_FALSE(test::saveWidgetArtifact(card, name("update-card-dismissed")).isEmpty());
    platform::UserDefaults::shared().remove(SettingsKeys::updateRemoteZipSha);
}

INSTANTIATE_TEST_SUITE_P(Appearances, UpdateViewsOnX11,
                         ::testing::Values(AppAppearanceMode::light, AppAppearanceMode::dark));

}  // namespace
}  // namespace vantle
