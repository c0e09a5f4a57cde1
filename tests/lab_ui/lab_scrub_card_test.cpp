/*
 * Checks how the scrub card turns stored samples into a readout, a strip of bars and a slider. The
 * static helpers are checked with plain numbers; the other tests feed samples into a store and
 * watch the card follow it. Control runs both ways: a new sample moves the slider and the readout,
 * and moving the slider or pressing the jump button changes the store's index. The last test
 * renders the strip and compares pixels.
 */
#include "lab_ui/lab_scrub_card.h"

#include "lab/lab_time_scrub_store.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "recording_card_host.h"
#include "support/view_test_support.h"

#include <QSlider>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class LabScrub : public test::ViewTest {};

TEST_F(LabScrub, TheReadoutOfASample) {
    const QDateTime now = QDateTime::currentDateTime();
    // The age is cut to whole seconds, so 2.9 s reads as 2. The other figures are rounded: 41.4 to
    // 41, 63.2 to 63 and 7.46 to 7.5.
    const LabMetricSample sample{.id = 4, .t = now.addMSecs(-2900), .cpu = 41.4, .temp = 63.2, .watts = 7.46};
    EXPECT_EQ(LabScrubCard::readout(sample, now), "t−2s · CPU 41% · 63°C · 7.5 W");
    LabMetricSample ahead = sample;
    ahead.t = now.addSecs(30);  // the clock was set back
    // A sample 30 s in the future has a negative age, which is shown as 0.
    EXPECT_EQ(LabScrubCard::readout(ahead, now), "t−0s · CPU 41% · 63°C · 7.5 W");
}

TEST_F(LabScrub, BarWidthsAndThePickedBar) {
    // Each bar gets an equal share of the strip less a gap of 1: 300 / 90 − 1 is about 2.33.
    EXPECT_NEAR(LabScrubCard::barWidth(300, 90), 300.0 / 90 - 1, 1e-9);
    // 150 / 90 − 1 is about 0.67, which is raised to the least width of 1.
    EXPECT_EQ(LabScrubCard::barWidth(150, 90), 1) << "narrower than 2n: every bar 1 wide";
    EXPECT_EQ(LabScrubCard::barWidth(0.2, 1), 1) << "a strip below 1 counts as 1";
    // A fractional position goes to the nearest bar, with a half going up: 2.5 picks 3 and 2.49
    // picks 2.
    EXPECT_EQ(LabScrubCard::highlightedIndex(2.5), 3);
    EXPECT_EQ(LabScrubCard::highlightedIndex(2.49), 2);
    EXPECT_EQ(LabScrubCard::highlightedIndex(0), 0);
}

TEST_F(LabScrub, TheRowsFollowTheNumberOfSamples) {
    test::RecordingCardHost host;
    LabTimeScrubStore store;
    LabScrubCard card(host, store);
    card.resize(320, 200);
    card.show();
    EXPECT_TRUE(card.collecting()->isVisible());
    EXPECT_EQ(card.collecting()->text(), "Collecting samples…");
    // The accessors return different widget types, and a braced list in a range-for needs a single
    // one, hence the casts.
    for (QWidget* row : {card.strip(), static_cast<QWidget*>(card.slider()), static_cast<QWidget*>(card.needMore()),
                         static_cast<QWidget*>(card.readoutLabel())}) {
        EXPECT_FALSE(row->isVisible());
    }

    const QDateTime start = QDateTime::currentDateTime();
    store.tickWith(20, 50, 5, start);
    EXPECT_FALSE(card.collecting()->isVisible());
    EXPECT_TRUE(card.strip()->isVisible());
    EXPECT_FALSE(card.slider()->isVisible());
    EXPECT_TRUE(card.needMore()->isVisible());
    // Only the end is compared, because the age at the front depends on how long the test has been
    // running.
    EXPECT_TRUE(card.readoutLabel()->text().endsWith("CPU 20% · 50°C · 5.0 W"));

    store.tickWith(80, 70, 12, start.addSecs(1));
    EXPECT_TRUE(card.slider()->isVisible());
    EXPECT_FALSE(card.needMore()->isVisible());
    // Two samples have the indexes 0 and 1, so the slider's maximum is one less than their number.
    EXPECT_EQ(card.slider()->maximum(), 1);
    EXPECT_EQ(card.slider()->value(), 1) << "at the live end";
    EXPECT_TRUE(card.readoutLabel()->text().endsWith("CPU 80% · 70°C · 12.0 W"));

    card.slider()->setValue(0);  // a drag back
    EXPECT_EQ(store.scrubIndex(), 0);
    EXPECT_TRUE(card.readoutLabel()->text().endsWith("CPU 20% · 50°C · 5.0 W"));
    card.jumpButton()->click();
    EXPECT_EQ(store.scrubIndex(), 1);
    EXPECT_EQ(card.slider()->value(), 1);
    EXPECT_EQ(card.jumpButton()->text(), "Jump to now");
}

TEST_F(LabScrub, ThePickedBarAtFullStrengthTheOthersDimmed) {
    test::RecordingCardHost host;
    LabTimeScrubStore store;
    const QDateTime start = QDateTime::currentDateTime();
    store.tickWith(10, 50, 5, start);
    store.tickWith(95, 90, 20, start.addSecs(1));
    // Picked before the card is built, so the card has to read the index from the store and not
    // just react to a change.
    store.setScrubIndex(0);
    LabScrubCard card(host, store);
    card.resize(200, 200);
    card.show();
    test::settleLayouts();
    QWidget* strip = card.strip();
    ASSERT_EQ(strip->height(), 28);
    const QImage image = test::render(*strip, Qt::white);
    const QColor picked = UICustomizationStore::cpuColor(10);
    const QColor other = UICustomizationStore::cpuColor(95);
    // Two bars share the strip, so a quarter and three quarters of its width fall well inside one
    // bar each, and 14 is half of its height of 28.
    EXPECT_TRUE(test::near(image.pixelColor(strip->width() / 4, 14), picked));
    // The other bar is expected at 0.55 opacity, blended over the white it is rendered on.
    EXPECT_TRUE(
        test::near(image.pixelColor(strip->width() * 3 / 4, 14), test::over(test::withAlpha(other, 0.55), Qt::white)));
}

}  // namespace
}  // namespace vantle
