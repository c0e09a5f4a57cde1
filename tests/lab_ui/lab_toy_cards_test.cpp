/*
 * Exercises three Lab cards as widgets: the haiku card, the core roulette card and the chaos card.
 * Each test builds a card over a recording host, clicks its buttons or moves its slider, and reads
 * back label texts, colours and visibility. The roulette and chaos cards also share a store or
 * blip object with the test, so its state can be checked beside what the card shows. Spins and
 * blips end on their own, so those tests run the event loop until the shared object reports that
 * it has stopped.
 */
#include "foundation/number_text.h"
#include "lab/chaos_blip.h"
#include "lab/core_roulette_store.h"
#include "lab/heat_haiku.h"
#include "lab_ui/lab_chaos_card.h"
#include "lab_ui/lab_haiku_card.h"
#include "lab_ui/lab_roulette_card.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "lab_ui/recording_card_host.h"
#include "support/event_loop.h"
#include "support/fixture_monitors.h"
#include "support/view_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSlider>

#include <gtest/gtest.h>

namespace vantle {
namespace {

class HaikuCardTest : public test::ViewTest {};

TEST_F(HaikuCardTest, ComposeShowsTheVerseAndOnlyThenOffersACopyThatToasts) {
    test::RecordingCardHost host;
    LabHaikuCard card(host);
    // A child of a window that was never shown reports isVisible() as false, so without this the
    // two checks below would pass whatever the card did.
    card.show();
    EXPECT_FALSE(card.verse()->isVisible());
    EXPECT_FALSE(card.copyButton()->isVisible()) << "nothing to copy yet";

    card.compose();
    // Composed a second time, apart from the card, so the comparison holds only while both calls
    // give the same verse.
    const QString verse = HeatHaiku::compose();
    EXPECT_EQ(card.haikuText(), verse);
    // Two line breaks make three lines.
    EXPECT_EQ(verse.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(card.verse()->isVisible());
    EXPECT_EQ(card.verse()->text(), verse);
    EXPECT_EQ(card.verse()->color(), ThemePalette::purple());
    ASSERT_TRUE(card.copyButton()->isVisible());

    card.copyButton()->click();
    card.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), verse);
    EXPECT_EQ(host.toasts, QStringList({"Haiku copied", "Haiku copied"})) << "through the tab's expiring toast";
}

TEST(RouletteCard, ResultLineReadsTheCoreFromZeroAndNothingPastTheList) {
    const QColor accent(10, 132, 255);
    // The readings carry fractions to show the rounding to whole numbers: 87.5 reads as 88% and
    // 3071.9 as 3072 MHz.
    const QList<CoreInfo> cores{{0, 12.4, 2400}, {1, 87.5, 3071.9}};
    // Index 2 is one past the two cores and -1 lies before them; both fall back to the prompt with
    // an invalid colour. The button title follows the spinning flag alone, so -1 while spinning
    // still reads "Spinning…".
    const struct {
        std::optional<int> index;
        bool spinning;
        const char* result;
        bool picked;
        QColor color;
        const char* button;
    } cases[] = {
        {std::nullopt, false, "Spin to pick a core", false, QColor(), "Spin"},
        {0, false, "Core 0 · 12% · 2400 MHz", true, accent, "Spin"},
        {1, true, "Core 1 · 88% · 3072 MHz", true, ThemePalette::purple(), "Spinning…"},
        {2, false, "Spin to pick a core", false, QColor(), "Spin"},
        {-1, true, "Spin to pick a core", false, QColor(), "Spinning…"},
    };
    for (const auto& c : cases) {
        const auto d = LabRouletteCard::displayFor(c.index, c.spinning, cores, accent);
        EXPECT_EQ(d.result, QString::fromUtf8(c.result));
        EXPECT_EQ(d.picked, c.picked) << c.result;
        EXPECT_EQ(d.color, c.color) << c.result;
        EXPECT_EQ(d.buttonTitle, QString::fromUtf8(c.button));
    }
    EXPECT_EQ(LabRouletteCard::displayFor(0, false, {}, accent).result, u"Spin to pick a core");
}

// Over the fixture laptop's eight cores, sampled as the test says.
class RouletteCardTest : public test::FixtureMonitorsTest {};

TEST_F(RouletteCardTest, SpinLandsOnTheFirstBusiestCoreAndFollowsItLive) {
    CoreRouletteStore roulette;
    test::RecordingCardHost host;
    LabRouletteCard card(host, roulette, fixture->cpu);
    EXPECT_EQ(card.resultLine()->text(), u"Spin to pick a core");

    fixture->sampleLoad({10, 20, 80, 30, 80, 0, 0, 5});
    card.spinButton()->click();
    ASSERT_EQ(roulette.selectedIndex(), 2) << "the first of the two at 80 %";
    EXPECT_EQ(card.spinButton()->text(), u"Spinning…");
    EXPECT_EQ(card.resultLine()->color(), ThemePalette::purple());
    // The expected line is built from the monitor's own reading, so the clock speed need not be
    // written out here.
    const CoreInfo picked = fixture->cpu.cores()[2];
    EXPECT_EQ(card.resultLine()->text(), QStringLiteral("Core 2 · ") + NumberText::fixed(picked.usage, 0) +
                                             QStringLiteral("% · ") + NumberText::fixed(picked.clockMHz, 0) +
                                             QStringLiteral(" MHz"));

    ASSERT_TRUE(test::spinUntil([&] { return !roulette.spinning(); }));
    EXPECT_EQ(card.spinButton()->text(), u"Spin");
    EXPECT_EQ(card.resultLine()->color(), UICustomizationStore::shared().accentColor());

    // Core 4 is now the busiest at 80 %, but with no new spin the card must stay on core 2 and
    // show its new 40 %.
    fixture->sampleLoad({10, 20, 40, 30, 80, 0, 0, 5});
    EXPECT_TRUE(card.resultLine()->text().startsWith(QStringLiteral("Core 2 · 40% · "))) << "the same core, read again";
}

// The blip and the host are fixture members, so they outlive the card that each test creates
// locally.
class ChaosCardTest : public test::ViewTest {
protected:
    ChaosBlip chaos;
    test::RecordingCardHost host;
};

TEST_F(ChaosCardTest, TheSliderStepsByQuarterSecondsShownWithOneDecimal) {
    LabChaosCard card(host, chaos);
    EXPECT_EQ(card.secondsLabel()->text(), u"1.0s");
    const struct {
        int steps;
        const char* text;
    } cases[] = {{2, "0.5s"}, {3, "0.8s"}, {4, "1.0s"}, {5, "1.2s"}, {7, "1.8s"}, {8, "2.0s"}};
    for (const auto& c : cases) {
        card.slider()->setValue(c.steps);
        EXPECT_DOUBLE_EQ(card.chaosSeconds(), c.steps * 0.25);
        EXPECT_EQ(card.secondsLabel()->text(), QString::fromUtf8(c.text));
    }
    card.slider()->setValue(100);
    EXPECT_DOUBLE_EQ(card.chaosSeconds(), 2.0) << "the slider ends at 2 s";
    // Below the range, so it is raised to the lowest setting: 0.5 s, which is step 2.
    card.setChaosSeconds(0.1);
    EXPECT_DOUBLE_EQ(card.chaosSeconds(), 0.5);
    EXPECT_EQ(card.slider()->value(), 2);
}

TEST_F(ChaosCardTest, FiringRunsOneBlipAtATimeAndLeavesItsNote) {
    LabChaosCard card(host, chaos);
    card.show();
    EXPECT_EQ(card.fireButton()->text(), u"Fire chaos blip");
    EXPECT_FALSE(card.noteLine()->isVisible());

    card.setChaosSeconds(0.5);
    card.fireButton()->click();
    EXPECT_TRUE(chaos.isRunning());
    EXPECT_EQ(card.fireButton()->text(), u"Running…");
    // The button stays enabled during a run, so the second click below does reach the card and has
    // to be ignored there.
    EXPECT_TRUE(card.fireButton()->isEnabled());
    EXPECT_EQ(card.noteLine()->text(), u"Chaos blip 0.5s…");
    EXPECT_TRUE(card.noteLine()->isVisible());

    // A different length makes a restart visible: a new blip would put 2.0s in the note.
    card.setChaosSeconds(2);
    card.fireButton()->click();
    EXPECT_EQ(card.noteLine()->text(), u"Chaos blip 0.5s…") << "a second click while one runs changes nothing";

    ASSERT_TRUE(test::spinUntil([&] { return !chaos.isRunning(); }));
    EXPECT_EQ(card.fireButton()->text(), u"Fire chaos blip");
    // The closing note keeps the length the blip was fired with, although the slider now stands at
    // 2 s.
    EXPECT_EQ(card.noteLine()->text(), u"Blip done (0.5s). Sensors should have twitched.");
}

}  // namespace
}  // namespace vantle
