/*
 * Checks a button's colours, presses and size against the sources they come from: the
 * customization store, the theme palette and the metrics of the container it sits in. Expected
 * sizes are worked out from the font those metrics give, not written as fixed pixels, so they hold
 * whatever font the machine has. The last checks render the button and read single pixels along
 * its middle line.
 */
#include "ui_kit/minimal_button.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "support/view_test_support.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/ui_metrics.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace vantle {
namespace {

using test::withAlpha;

using MinimalButtonTest = test::ViewTest;

TEST_F(MinimalButtonTest, ADisabledButtonIsGreyAndIgnoresPresses) {
    int presses = 0;
    MinimalButton enabled("Run", [&] { ++presses; });
    // Same callback and counter as the enabled button, so a press let through here would make the
    // count 2.
    MinimalButton disabled(
        "Run", [&] { ++presses; }, QColor(), true);
    for (MinimalButton* button : {&enabled, &disabled}) {
        button->resize(button->sizeHint());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(enabled.titleColor(), UICustomizationStore::shared().accentColor());
    EXPECT_EQ(enabled.outlineColor(), withAlpha(UICustomizationStore::shared().accentColor(), 0.5));
    EXPECT_EQ(disabled.titleColor(), disabled.palette().color(QPalette::PlaceholderText));
    EXPECT_EQ(disabled.outlineColor(), withAlpha(ThemePalette::stroke(AppAppearanceMode::light), 0.4));

    // Changed after the button was built: without a tint of its own it follows the store, until
    // setTint gives it one that wins over the accent.
    UICustomizationStore::shared().setAccentPreset(AccentPreset::pink);
    EXPECT_EQ(enabled.tint(), color(AccentPreset::pink));
    enabled.setTint(ThemePalette::red());
    EXPECT_EQ(enabled.titleColor(), ThemePalette::red());
}

TEST_F(MinimalButtonTest, AButtonIsPaddedLessWhenCompactAndDrawsItsOutlineAtTheEdge) {
    MetricsReader reader(ContentLayout::window);
    reader.resize(600, 100);
    auto* regular = new MinimalButton(
        "Benchmark", [] {}, ThemePalette::red());
    reader.setContent(regular);
    const QSize regularSize = regular->sizeHint();
    const QFont regularFont = UIMetrics::of(regular).font(FontRole::body, QFont::Medium);
    // The padding is 24 across and 12 down in total, against 20 and 10 in the popover. Text widths
    // are fractional, hence the rounding up.
    EXPECT_EQ(regularSize.width(), int(std::ceil(FittedText::advance(regularFont, "Benchmark") + 24)));
    EXPECT_EQ(regularSize.height(), int(std::ceil(QFontMetricsF(regularFont).height() + 12)));

    MetricsReader popover(ContentLayout::popover);
    auto* compact = new MinimalButton(
        "Benchmark", [] {}, ThemePalette::red());
    popover.setContent(compact);
    // Read only once the button is in the popover, since the metrics are looked up through the
    // widget.
    const QFont compactFont = UIMetrics::of(compact).font(FontRole::body, QFont::Medium);
    EXPECT_EQ(compact->sizeHint().width(), int(std::ceil(FittedText::advance(compactFont, "Benchmark") + 20)));
    EXPECT_EQ(compact->sizeHint().height(), int(std::ceil(QFontMetricsF(compactFont).height() + 10)));

    regular->resize(regularSize);
    const QImage image = test::render(*regular);
    const int middle = regular->height() / 2;
    // The half-point outline on the leading edge, clear space inside it.
    EXPECT_NE(image.pixelColor(0, middle), QColor(Qt::white));
    // Column 5 lies between the outline and the title, within the padding.
    EXPECT_EQ(image.pixelColor(5, middle), QColor(Qt::white));
    // More red than green shows that the line carries the tint and is not a neutral grey.
    EXPECT_GT(image.pixelColor(0, middle).red(), image.pixelColor(0, middle).green());
}

}  // namespace
}  // namespace vantle
