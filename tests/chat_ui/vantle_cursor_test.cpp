/*
 * Pins down the chat's own palette, which is fixed and must not follow the user's appearance or
 * accent settings. One test takes all the colours before and after the shared stores are changed
 * and compares them. The other measures contrast on the chat's surfaces, so that a changed colour
 * or opacity fails when text becomes hard to read or two ranks of text come too close.
 */
#include "chat_ui/vantle_cursor.h"

#include "settings/accent_preset.h"
#include "settings/ui_customization_store.h"
#include "support/colour_contrast.h"
#include "support/view_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantle {
namespace {

using VantleCursorTest = test::ViewTest;

// Lists the colours in a fixed order, so two calls can be compared element by element. A colour
// left out here is not covered by the comparison.
std::vector<QColor> everyColour() {
    using C = VantleCursor;
    return {C::background(),    C::panel(),       C::field(),  C::chip(),  C::hairline(), C::stroke(), C::textMuted(),
            C::textSecondary(), C::textPrimary(), C::bubble(), C::white(), C::black(),    C::online(), C::accent()};
}

TEST_F(VantleCursorTest, FollowsNeitherTheAppearanceNorTheAccent) {
    // Starts from set values, so that the later switch to light and pink is a real change whatever
    // the stores held before.
    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::dark);
    UICustomizationStore::shared().setAccentPreset(AccentPreset::cyan);
    const std::vector<QColor> before = everyColour();

    DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
    UICustomizationStore::shared().setAccentPreset(AccentPreset::pink);
    UICustomizationStore::shared().setAccentOverride(AccentPreset::orange);
    EXPECT_EQ(everyColour(), before);
    EXPECT_EQ(VantleCursor::background(), QColor::fromRgbF(0.086f, 0.086f, 0.086f));
    EXPECT_EQ(VantleCursor::accent(), QColor::fromRgbF(0.102f, 0.451f, 0.91f));
    UICustomizationStore::shared().setAccentOverride(std::nullopt);
}

// The translucent whites rank the text on the chat's near-black surfaces;
// a slip in an opacity shows up as a rank that no longer reads or no longer
// stands apart from the next.
TEST_F(VantleCursorTest, TextRanksReadOnEverySurfaceAndStayApart) {
    for (const QColor& surface :
         {VantleCursor::background(), VantleCursor::panel(), VantleCursor::field(), VantleCursor::chip()}) {
        SCOPED_TRACE(surface.name().toStdString());
        const double primary = test::contrastRatio(test::over(VantleCursor::textPrimary(), surface), surface);
        // The text colours are translucent, so each is blended over the surface first; a contrast
        // ratio only makes sense between opaque colours.
        const double secondary = test::contrastRatio(test::over(VantleCursor::textSecondary(), surface), surface);
        const double muted = test::contrastRatio(test::over(VantleCursor::textMuted(), surface), surface);
        EXPECT_GE(primary, 12.0);
        EXPECT_GE(secondary, 6.0);
        EXPECT_GE(muted, 3.0);
        // The distance between ranks is relative. If muted text reaches 5.0, secondary must exceed
        // 7.5, and with secondary at 10.0 primary must exceed 13.0.
        EXPECT_GT(primary, secondary * 1.3);
        EXPECT_GT(secondary, muted * 1.5);
        EXPECT_GE(test::contrastRatio(VantleCursor::online(), surface), 4.5);
        EXPECT_GE(test::contrastRatio(VantleCursor::accent(), surface), 3.0);
    }
    // Lines are faint but there.
    const QColor hairline = test::over(VantleCursor::hairline(), VantleCursor::background());
    const QColor stroke = test::over(VantleCursor::stroke(), VantleCursor::background());
    EXPECT_GT(test::relativeLuminance(hairline), test::relativeLuminance(VantleCursor::background()));
    EXPECT_GT(test::relativeLuminance(stroke), test::relativeLuminance(hairline));
    // An upper limit as well, so that the stronger of the two lines stays faint.
    EXPECT_LT(test::contrastRatio(stroke, VantleCursor::background()), 1.6);
}

}  // namespace
}  // namespace vantle
