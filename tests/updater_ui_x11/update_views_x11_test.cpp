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
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include <gtest/gtest.h>

namespace vantle {
namespace {

// Runs each test once per appearance. The mode is set in a store shared by the process, so it is
// changed before a test and set back to light after it.
class UpdateViewsOnX11 : public ::testing::TestWithParam<AppAppearanceMode> {
protected:
    // On another platform plugin, such as an offscreen one, the test is skipped before anything is
    // changed, since there is no X screen to capture.
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs the X server of with-test-services";
        DisplayPreferencesStore::shared().setAppearanceMode(GetParam());
    }
    void TearDown() override { DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light); }
    bool dark() const { return GetParam() == AppAppearanceMode::dark; }
    // For example, "update-card" gives update-card-dark.png in the dark run, so the two runs do
    // not overwrite each other's pictures.
    QString name(const char* view) const { return QString("%1-%2.png").arg(view, dark() ? "dark" : "light"); }
};

// Lightness of the colour most of the area has, and whether much is drawn on it.
void expectBackdrop(const QImage& shot, bool dark) {
    // The limits leave a gap: a mid-grey backdrop between 0.3 and 0.7 fails in both appearances.
    const QColor backdrop = test::backdropOf(shot, shot.rect());
    if (dark) {
        EXPECT_LT(backdrop.lightnessF(), 0.3);
    } else {
        EXPECT_GT(backdrop.lightnessF(), 0.7);
    }
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 between black and
// white.
double colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The share of the bar's width drawn in the fill's colour, along its middle
// row, with the fill's and the groove's colours read at the two ends.
struct DrawnBar {
    double filled = 0;
    QColor fill;
    QColor groove;
};
// Needs a bar that is partly filled from the left. When empty or full, both ends have the same
// colour, no pixel is nearer to the fill, and the share comes out as 0.
DrawnBar drawnBar(const QImage& shot, QRect bar) {
    const qreal ratio = shot.devicePixelRatio();
    // The geometry is in widget units but the picture is in device pixels. At a ratio of 2, a bar
    // at 16,60 sized 328 by 8 is looked up at 32,120 sized 656 by 16.
    bar = QRect((QRectF(bar).topLeft() * ratio).toPoint(), (QSizeF(bar.size()) * ratio).toSize());
    const int y = bar.center().y();
    // Two pixels in from each end, so that the outermost edge is not taken for the fill or the
    // groove.
    DrawnBar drawn{0, shot.pixelColor(bar.left() + 2, y), shot.pixelColor(bar.right() - 2, y)};
    int filled = 0;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // Blended pixels at the boundary go to the nearer colour, and a tie counts as groove.
        if (colourDistance(c, drawn.fill) < colourDistance(c, drawn.groove)) ++filled;
    }
    drawn.filled = double(filled) / bar.width();
    return drawn;
}

// Takes pictures at a quarter and at three quarters, so a bar drawn with a fixed share could not
// pass both.
TEST_P(UpdateViewsOnX11, TheProgressPanelShowsTheDownloadOnScreen) {
    UpdateAlertPresenter presenter;
    presenter.showProgressPanel("v1.9.0-experimental");
    UpdateProgressPanel* panel = presenter.progressPanel();
    ASSERT_NE(panel, nullptr);
    // The native window may not exist at first, so its pointer is tested before it is asked
    // whether it is on screen.
    ASSERT_TRUE(test::spinUntil(
        [&] { return panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    const QProgressBar* bar = panel->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // The order matters: the new values go in, the layout settles, the panel repaints and pending
    // events run, and only then is the picture taken.
    const auto shotAt = [&](qint64 done) {
        presenter.setProgress(done, 1'048'576, UpdateInstaller::progressDetail(done, 1'048'576, "v1.9.0-experimental"));
        test::settleLayouts();
        panel->repaint();
        test::drainMainThread();
        return panel->grab().toImage();
    };
    // 262,144 of 1,048,576 bytes is exactly 25%. The drawn share may differ by 0.05, for rounding
    // and the bar's edges.
    const QImage quarter = shotAt(262'144);
    EXPECT_EQ(panel->percent(), 25);
    // The bar's geometry is relative to its parent, so it fits this picture only while the bar
    // sits directly in the panel.
    const DrawnBar quarterBar = drawnBar(quarter, bar->geometry());
    EXPECT_NEAR(quarterBar.filled, 0.25, 0.05);

    const QImage shot = shotAt(786'432);
    // Saved before the checks on its content, so a failing run leaves the picture to look at.
    ASSERT_FALSE(test::saveWidgetArtifact(panel, name("update-progress-panel")).isEmpty());
    EXPECT_FALSE(test::saveScreenshot(name("update-progress-screen")).isEmpty());
    EXPECT_EQ(panel->detailText(), "75% · 768 K of 1.0 M");
    EXPECT_EQ(panel->percent(), 75);
    expectBackdrop(shot, dark());
    // The title and detail fill the top; the bar is drawn three-quarters
    // filled, in the highlight's hue on a groove that stands apart from it.
    EXPECT_GT(test::pixelsDrawnOn(shot, QRect(16, 16, 328, 40)), 200);
    const DrawnBar drawn = drawnBar(shot, bar->geometry());
    EXPECT_NEAR(drawn.filled, 0.75, 0.05);
    EXPECT_GT(colourDistance(drawn.fill, drawn.groove), 120);
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    // Only the hue is compared, so a style may still draw the fill lighter or darker than the
    // palette's highlight.
    EXPECT_LT(std::abs(drawn.fill.hslHue() - highlight.hslHue()), 20)
        << drawn.fill.name().toStdString() << " " << highlight.name().toStdString();
    presenter.closeProgressPanel();
}

TEST_P(UpdateViewsOnX11, TheUpdateCardShowsChecksumsAndTheWhatsNewBanner) {
    // Written before the store and the card exist, so both find the published hash from the start.
    platform::UserDefaults::shared().setString(SettingsKeys::updateRemoteZipSha, QString(64, u'a'));
    UpdateStatusStore status;
    // Gives the notes to the store directly, so the banner appears without a changelog being
    // fetched.
    status.applyWhatsNew(QString("• Faster sampling\n• A calmer panel\n• Fixes"));
    // Declared after the store, so the window and the card in it are destroyed while the store
    // they show still exists.
    QWidget window;
    window.resize(460, 360);
    auto* column = new QVBoxLayout(&window);
    auto* card = new UpdateCard(status, &window);
    column->addWidget(card);
    column->addStretch(1);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // The program is hashed in the background. Waiting for the placeholder to go keeps the picture
    // from showing a half-filled card.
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
            // The comparison adds 1 or 0. A pixel of 40,180,90 counts, while white fails on its
            // red and blue, so a light backdrop adds nothing.
            green += c.green() > 150 && c.red() < 120 && c.blue() < 160;
        }
    EXPECT_GT(green, 40);

    // Dismissed, the banner goes and the card is shorter.
    const int tall = card->sizeHint().height();
    card->dismissButton()->click();
    test::settleLayouts();
    EXPECT_FALSE(card->bannerShown());
    // The size hint is compared, not the actual height, because it states what the card asks for
    // whatever room the window gives it.
    EXPECT_LT(card->sizeHint().height(), tall);
    ASSERT_FALSE(test::saveWidgetArtifact(card, name("update-card-dismissed")).isEmpty());
    // The settings are shared by the process, so the made-up hash is removed before the next test
    // reads them.
    platform::UserDefaults::shared().remove(SettingsKeys::updateRemoteZipSha);
}

// Two appearances for two tests make four runs.
INSTANTIATE_TEST_SUITE_P(Appearances, UpdateViewsOnX11,
                         ::testing::Values(AppAppearanceMode::light, AppAppearanceMode::dark));

}  // namespace
}  // namespace vantle
