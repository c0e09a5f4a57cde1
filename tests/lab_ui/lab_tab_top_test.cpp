/*
 * Checks the upper part of the Lab page piece by piece: the words of the status strip, the table
 * of contents with its folding second row of chips, and the preset buttons. The strip is tested as
 * a plain mapping from inputs to lines, with no widget built. The table of contents is driven by
 * clicks and read back through its chips, its geometry and its jump signal. The presets write
 * process-wide settings and report to a host, here a recorder, so each preset test looks at both
 * sides.
 */
#include "lab_ui/lab_jump_chip.h"
#include "lab_ui/lab_presets.h"
#include "lab_ui/lab_status_strip.h"
#include "lab_ui/lab_tab_view.h"
#include "lab_ui/lab_table_of_contents.h"

#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/minimal_button.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/stepped_animation_clock.h"
#include "support/view_test_support.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantle {
namespace {

using Inputs = LabStatusStrip::Inputs;
using Kind = ThermalWeatherKind;

// What the cards and the presets asked of the tab.
class RecordingHost : public LabCardHost {
public:
    void showToast(const QString& text) override { toasts.append(text); }
    void refreshWhisperStatus() override { ++refreshes; }
    // Kept in order and with repeats, so comparing the whole list also catches a preset that
    // announces itself twice.
    QStringList toasts;
    int refreshes = 0;
};

class LabTop : public test::ViewTest {};

TEST_F(LabTop, TheSummaryRowsWords) {
    struct Case {
        Inputs in;
        QString whisper;
        QString farm;
        bool farmBuilding;
    };
    // The rows fix which input wins. The whisper switch comes before the status text, so a quiet
    // sentence still reads "Whisper off" when it is false. The search for "quiet" is
    // case-sensitive, so "Menubar: Quiet" reads live. Building comes before cooling down when both
    // are set.
    const Case cases[] = {
        {{.whisperOn = false, .whisperStatus = "Menubar: quiet (calm)"}, "Whisper off", "Farm idle", false},
        {{.whisperOn = true, .whisperStatus = "Menubar: quiet (calm)"}, "Whisper quiet", "Farm idle", false},
        // The cloak's sentence has no "quiet": the whisper reads live.
        {{.whisperOn = true, .whisperStatus = "Meeting cloak — menubar hushed"}, "Whisper live", "Farm idle", false},
        {{.whisperOn = true, .whisperStatus = "Menubar: Quiet"}, "Whisper live", "Farm idle", false},
        {{.building = true, .coolingDown = true}, "Whisper off", "Build", true},
        {{.coolingDown = true}, "Whisper off", "Cool", false},
    };
    for (const Case& c : cases) {
        const auto lines = LabStatusStrip::linesFor(c.in);
        EXPECT_EQ(lines.whisperWord, c.whisper) << c.in.whisperStatus.toStdString();
        EXPECT_EQ(lines.farmWord, c.farm);
        EXPECT_EQ(lines.farmBuilding, c.farmBuilding);
    }
    // Both figures round to the nearest whole number: 63.4 becomes 63 and 12.6 becomes 13, where
    // cutting off the fraction would give 12.
    const auto lines = LabStatusStrip::linesFor({.weather = Kind::breezy, .temperature = 63.4, .totalUsage = 12.6});
    EXPECT_EQ(lines.weather, "◔ Breezy");
    EXPECT_EQ(lines.readout, "63° · 13%");
    // A temperature that is not a number shows as a dash and keeps its degree sign; the usage left
    // out here reads as 0%.
    EXPECT_EQ(LabStatusStrip::linesFor({.temperature = test::nan}).readout, "—° · 0%");
}

TEST_F(LabTop, TheLinesThatShowOnlyWhileTheyHold) {
    // farmBoosting and uiVisible are left at their defaults, which must be false for the peer line
    // to appear at all.
    const Inputs easing{.peerEnabled = true, .peerActive = true, .peerName = "htop"};
    EXPECT_EQ(LabStatusStrip::linesFor(easing).peer, "Peer active — sampling eased (htop)");
    // Without a name the parentheses go too, rather than standing empty.
    Inputs unnamed = easing;
    unnamed.peerName.clear();
    EXPECT_EQ(LabStatusStrip::linesFor(unnamed).peer, "Peer active — sampling eased");
    // Each pass starts from a fresh copy and changes one flag through a member pointer, so every
    // condition is shown to hide the line by itself.
    for (auto blocked : {&Inputs::peerEnabled, &Inputs::peerActive}) {
        Inputs in = easing;
        in.*blocked = false;
        EXPECT_FALSE(LabStatusStrip::linesFor(in).peer);
    }
    for (auto blocked : {&Inputs::farmBoosting, &Inputs::uiVisible}) {
        Inputs in = easing;
        in.*blocked = true;
        EXPECT_FALSE(LabStatusStrip::linesFor(in).peer);
    }

    // A running build outranks the weather: storm alone would give the thermal sentence checked
    // next.
    EXPECT_EQ(LabStatusStrip::linesFor({.weather = Kind::storm, .building = true}).urgency,
              "Urgency: compile farm running");
    EXPECT_EQ(LabStatusStrip::linesFor({.weather = Kind::storm}).urgency, "Urgency: thermal weather elevated");
    EXPECT_EQ(LabStatusStrip::linesFor({.weather = Kind::heatwave}).urgency, "Urgency: thermal weather elevated");
    EXPECT_FALSE(LabStatusStrip::linesFor({.weather = Kind::humid}).urgency);
    EXPECT_FALSE(LabStatusStrip::linesFor({.weather = Kind::clear}).urgency);
    EXPECT_TRUE(LabStatusStrip::linesFor({.cloaked = true}).meetingHush);
    EXPECT_FALSE(LabStatusStrip::linesFor({}).meetingHush);
}

TEST_F(LabTop, TheToysButtonShowsAndHidesTheSecondRowOfChips) {
    LabTableOfContents toc;
    toc.resize(400, 200);
    toc.show();
    // These stop the test on a wrong count, because the code below indexes both lists up to these
    // sizes.
    ASSERT_EQ(toc.primaryChips().size(), 6);
    ASSERT_EQ(toc.toyChips().size(), 16);
    const QStringList primary{"weather", "scrub", "detective", "receipt", "whisper", "farm"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(toc.primaryChips()[i]->id(), primary[i]);
        EXPECT_EQ(toc.primaryChips()[i]->accent(), ThemePalette::orange());
        EXPECT_TRUE(toc.primaryChips()[i]->isVisible());
    }
    EXPECT_EQ(toc.primaryChips()[3]->text(), "Receipt");
    EXPECT_EQ(toc.toyChips()[3]->text(), "Share");
    EXPECT_EQ(toc.toysToggle()->text(), "Show experimental toys (16)");
    EXPECT_FALSE(toc.toyRow()->isVisible());

    toc.toysToggle()->click();
    EXPECT_TRUE(toc.toysExpanded());
    EXPECT_EQ(toc.toysToggle()->text(), "Hide experimental toys");
    // No frame is run between the click and this check, so the row has to open at once here, and
    // close at once below. The next test turns animations on to see the steps between.
    EXPECT_TRUE(toc.toyRow()->isVisible());
    for (LabJumpChip* chip : toc.toyChips()) EXPECT_EQ(chip->accent(), ThemePalette::purple());
    EXPECT_EQ(toc.toyChips()[0]->outlineColor(), test::withAlpha(ThemePalette::purple(), 0.55));

    toc.toysToggle()->click();
    EXPECT_FALSE(toc.toyRow()->isVisible());
    EXPECT_EQ(toc.toysToggle()->text(), "Show experimental toys (16)");
}

// The toy chips fold in and out on the ease frame by frame, the row keeping
// its size under the fold and what lies below (the presets, every card)
// following, until the fold rests with nothing running.
TEST_F(LabTop, TheToyChipsFoldOnTheEaseAndWhatLiesBelowFollows) {
    // The stepped clock moves one frame per step() call, so the heights seen below don't depend on
    // how fast the machine runs.
    VantleMotion::setAnimationsEnabled(true);
    test::SteppedAnimationClock clock;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // With no margins or spacing, whatever stands below begins exactly where the table of contents
    // ends. The stretch added last takes the spare height, which would otherwise be shared out
    // among the rows.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toc = new LabTableOfContents;
    column->addWidget(toc);
    auto* below = new QWidget;
    below->setFixedHeight(20);
    column->addWidget(below);
    column->addStretch(1);
    page.resize(400, 400);
    page.show();
    test::settleLayouts();
    const auto laidOut = [] {
        // Only layout requests are delivered, so nothing else queued can run between two frames.
        // Laying out a child can post a new request for its parent, hence more than one pass.
        for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    const int folded = toc->height();
    const int rowHeight = toc->toyRow()->height();
    // A row with no real height would leave nothing between folded and open to measure.
    ASSERT_GT(rowHeight, 10);
    const int open = folded + 8 + rowHeight;  // the row and the gap above it
    const VantleMotion::Animation& ease = VantleMotion::smooth();

    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening);
        toc->toysToggle()->click();
        // The state flips with the click, ahead of the movement it starts.
        EXPECT_EQ(toc->toysExpanded(), opening);
        ASSERT_TRUE(toc->toyFold()->isMoving());
        QList<int> heights;
        while (toc->toyFold()->isMoving()) {
            // Turns a fold that never ends into a failure instead of a hang.
            ASSERT_LT(heights.size(), 100) << "the fold never rests";
            ASSERT_TRUE(clock.step());
            laidOut();
            heights << toc->height();
            // The frame that brings the fold to rest may already have hidden the row, so the
            // checks for a moving fold no longer apply. Its height is recorded first and compared
            // after the loop.
            if (!toc->toyFold()->isMoving()) break;
            // The height just added counts this frame, so the third frame stands at three frame
            // times over the duration. The cap keeps a last frame that overshoots from going past
            // 1.
            const double progress = std::min(
                1.0, double(heights.size() * test::SteppedAnimationClock::kFrameMs) / ease.durationMs);
            const double shown = ease.curve.valueForProgress(progress);
            // Closing is the same curve turned over: where opening would show 0.25, closing has
            // 0.75 still open.
            EXPECT_NEAR(toc->toyFold()->openness(), opening ? shown : 1 - shown, 0.015) << heights.size();
            // No separate 8 is added here, so the fold's own height must take in the gap above the
            // row; otherwise the page would jump by the gap at one end.
            EXPECT_EQ(toc->height(), folded + toc->toyFold()->height());
            EXPECT_EQ(below->y(), toc->geometry().bottom() + 1);
            EXPECT_TRUE(toc->toyRow()->isVisible());
            EXPECT_EQ(toc->toyRow()->height(), rowHeight) << "the row keeps its size under the fold";
        }
        // A frame for every frame time of the ease, one short for rounding.
        EXPECT_GE(heights.size(), ease.durationMs / test::SteppedAnimationClock::kFrameMs - 1);
        EXPECT_EQ(heights.last(), opening ? open : folded);
        // Differences are taken in the direction of travel. Equal neighbours pass, since heights
        // are whole pixels and a slow part of the ease may not move one.
        for (qsizetype i = 1; i < heights.size(); ++i) {
            EXPECT_GE(opening ? heights[i] - heights[i - 1] : heights[i - 1] - heights[i], 0) << i;
        }
        // A third of the way through, the height must be clearly between both ends, which a fold
        // that jumps straight to its end would fail.
        const int early = heights[heights.size() / 3];
        EXPECT_GT(early, folded + 2);
        EXPECT_LT(early, open - 2);
        test::settleLayouts();
        EXPECT_EQ(below->y(), opening ? open : folded);
        EXPECT_EQ(toc->toyRow()->isVisible(), opening);
        EXPECT_TRUE(test::spinUntil([&] { return !clock.isRunning(); })) << "the frames stop at rest";
    }
}

TEST_F(LabTop, AChipAsksForItsCard) {
    LabTableOfContents toc;
    QStringList asked;
    QObject::connect(&toc, &LabTableOfContents::jumpRequested, [&asked](const QString& id) { asked.append(id); });
    toc.primaryChips()[3]->click();
    // The second click on the same chip must ask again, so a reader who has scrolled away can
    // return to the card.
    toc.primaryChips()[3]->click();
    toc.toyChips()[15]->click();
    EXPECT_EQ(asked, (QStringList{"receipt", "receipt", "chaos"}));
}

TEST_F(LabTop, PresetsSwitchWhatTheyName) {
    RecordingHost host;
    int posts = 0;
    QObject context;
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &context,
                                                       [&posts](const platform::Notification&) { ++posts; });
    auto& defaults = platform::UserDefaults::shared();
    MenuBarConfig::setSlots({MenuBarSlot::weather});
    SettingsKeys::compileFarmMode.set(false);
    // Counting starts here, so posts caused by the set-up above are left out.
    posts = 0;

    LabPresets::applyQuietDay(host);
    EXPECT_TRUE(SettingsKeys::whisperMode.value());
    EXPECT_EQ(defaults.stringValue(SettingsKeys::whisperSensitivity), "chill");
    // Quiet day takes the weather slot away. It was the one slot set, so the list would be empty
    // without the fallback.
    EXPECT_EQ(MenuBarConfig::slots(), QList<MenuBarSlot>{MenuBarSlot::cpu}) << "weather alone falls back to cpu";
    EXPECT_EQ(SettingsKeys::compileFarmMode.value(), false);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.toasts, QStringList{"Quiet day"});

    LabPresets::applyFullStats(host);
    EXPECT_FALSE(SettingsKeys::whisperMode.value());
    EXPECT_TRUE(MenuBarConfig::isEnabled(MenuBarSlot::weather));
    // Full stats turns the whisper off but leaves the sensitivity that Quiet day chose.
    EXPECT_EQ(defaults.stringValue(SettingsKeys::whisperSensitivity), "chill");
    EXPECT_EQ(SettingsKeys::compileFarmMode.value(), false);

    // Full stats has just left weather on and the whisper off, the very state Build day should
    // reach. Both are turned round first, or the checks would pass even if the preset did nothing.
    MenuBarConfig::setSlot(MenuBarSlot::weather, false);
    SettingsKeys::whisperMode.set(true);
    LabPresets::applyBuildDay(host);
    EXPECT_FALSE(SettingsKeys::whisperMode.value());
    EXPECT_EQ(SettingsKeys::compileFarmMode.value(), true);
    EXPECT_TRUE(MenuBarConfig::isEnabled(MenuBarSlot::weather));
    EXPECT_EQ(defaults.stringValue(SettingsKeys::whisperSensitivity), "chill");
    EXPECT_EQ(host.toasts, (QStringList{"Quiet day", "Full stats", "Build day"}));
    EXPECT_EQ(host.refreshes, 3);
}

TEST_F(LabTop, PresetButtonsRunTheirPresetsAndFollowTheAccent) {
    RecordingHost host;
    LabPresets presets(host);
    ASSERT_EQ(presets.buttons().size(), 3);
    EXPECT_EQ(presets.buttons()[0]->text(), "Quiet day");
    EXPECT_EQ(presets.buttons()[1]->text(), "Build day");
    EXPECT_EQ(presets.buttons()[2]->text(), "Full stats");
    for (MinimalButton* button : presets.buttons()) {
        EXPECT_EQ(button->tint(), UICustomizationStore::shared().accentColor());
    }
    // The last button is clicked before the first, so the toasts show that each button is tied to
    // its own preset and not to the order of clicks.
    presets.buttons()[2]->click();
    presets.buttons()[0]->click();
    EXPECT_EQ(host.toasts, (QStringList{"Full stats", "Quiet day"}));
}

}  // namespace
}  // namespace vantle
