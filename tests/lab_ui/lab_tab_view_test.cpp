#include "lab_ui/lab_alibi_card.h"
#include "lab_ui/lab_card_frame.h"
#include "lab_ui/lab_detective_card.h"
#include "lab_ui/lab_overnight_card.h"
#include "lab_ui/lab_presets.h"
#include "lab_ui/lab_status_strip.h"
#include "lab_ui/lab_tab_view.h"
#include "lab_ui/lab_toast.h"
#include "lab_ui/lab_whisper_card.h"

#include "foundation/build_channel.h"
#include "lab/compile_farm_detector.h"
#include "lab/ghost_load_tracker.h"
#include "lab/lab_time_scrub_store.h"
#include "lab/overnight_watch_store.h"
#include "lab/thermal_forecast_store.h"
#include "platform/user_defaults.h"
#include "sampling/process_monitor.h"
#include "settings/theme_palette.h"
#include "status/whisper_engine.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using namespace std::chrono_literals;

class LabTab : public test::ViewTest {
protected:
    void TearDown() override {
        // What coming on screen started, for the next test.
        LabTimeScrubStore::shared().stop();
        // Hiding a tab stops the scrub store and this tracker but leaves the forecast and
        // overnight stores running, so closing the tab would not be enough to keep a test's timers
        // out of the next one.
        GhostLoadTracker::shared().stop();
        ThermalForecastStore::shared().stop();
        OvernightWatchStore::shared().stop();
        CompileFarmDetector::shared().stop();
        ProcessMonitor::shared().stop();
        // The base fixture's own clean-up runs last, once the stores are stopped.
        test::ViewTest::TearDown();
    }
};

// A card of a given height with a title, standing in for the real ones.
LabCardEntry tallCard(const QString& id, int height) {
    // The factory captures height and id by value because the tab calls it after this function has
    // returned. The height is a minimum, so the layout may make the card taller but not squeeze
    // it.
    return {id, QStringLiteral("lab.") + id, LabCardEntry::Row::toys, QStringLiteral("lab.toc.") + id,
            [height, id](LabCardHost&) -> QWidget* {
                auto* card = new QWidget;
                card->setMinimumHeight(height);
                auto* rows = new QVBoxLayout(card);
                rows->addWidget(new RoleLabel(id, FontRole::label, QFont::DemiBold));
                rows->addStretch(1);
                return card;
            }};
}

TEST(LabToastExpiry, AToastClearsItselfAfterItsLifetime) {
    LabToast toast;
    toast.show("Copied");
    EXPECT_EQ(toast.text(), "Copied");
    ASSERT_TRUE(test::spinPastTimersDueWithin(int(LabToast::kLifetime.count())));
    EXPECT_EQ(toast.text(), "");
}

TEST(LabToastExpiry, AnOlderExpiryLeavesANewerTextAndTheSameTextClearsAtTheFirstExpiry) {
    LabToast toast(1h);  // expiries run only when called here
    toast.show("Copied");
    toast.show("Session reset");
    // An expiry names the text it was meant for and clears the toast only if that text is still
    // showing. "Copied" doesn't match "Session reset", so the newer toast stays.
    toast.expire("Copied");
    EXPECT_EQ(toast.text(), "Session reset");
    toast.expire("Session reset");
    EXPECT_EQ(toast.text(), "");

    // Matching by text can't tell two equal toasts apart, so the second "Copied" goes when the
    // first one's time is up.
    toast.show("Copied");
    toast.show("Copied");
    toast.expire("Copied");  // the first copy's expiry
    EXPECT_EQ(toast.text(), "");
}

TEST(LabWhisperStatus, TheSentenceForEachState) {
    struct Case {
        bool cloaked;
        bool whisperOn;
        WhisperState state;
        QString expected;
    };
    // The cloak outranks the whisper switch, and the switch outranks the state: with the whisper
    // off, even a speaking state gives the "off" sentence. The status strip looks for lower-case
    // "quiet" in these words, so rewording the calm sentence can change what the strip says.
    const Case cases[] = {
        {true, false, WhisperState::silent(), "Meeting cloak — menubar hushed"},
        {true, true, WhisperState::speaking("build"), "Meeting cloak — menubar hushed"},
        {false, false, WhisperState::speaking("CPU"), "Whisper off — menubar always shows stats"},
        {false, true, WhisperState::speaking(WhisperEngine::kReasonBuild), "Menubar: speaking (build)"},
        {false, true, WhisperState::silent(), "Menubar: quiet (calm)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabTabView::whisperStatusText(c.cloaked, c.whisperOn, c.state), c.expected)
            << c.expected.toStdString();
    }
}

TEST(LabWhisperStatus, LowBatteryIsAPresentDischargingBatteryBelow25) {
    // The arguments are present, charging and percent. The limit itself is not low: 24 counts and
    // 25 doesn't. A charging battery at 10 isn't low, and neither is an absent one reporting 0.
    EXPECT_TRUE(LabTabView::isLowBattery(true, false, 24));
    EXPECT_FALSE(LabTabView::isLowBattery(true, false, 25));
    EXPECT_FALSE(LabTabView::isLowBattery(true, true, 10));
    EXPECT_FALSE(LabTabView::isLowBattery(false, false, 0));
}

TEST_F(LabTab, TheWhisperStatusIsADashUntilTheTabComesOnScreen) {
    // An explicit empty list gives a tab with no cards; the constructor without arguments builds
    // the full set.
    LabTabView tab(QList<LabCardEntry>{});
    EXPECT_EQ(tab.whisperStatus(), "—");
    tab.resize(400, 600);
    tab.show();
    EXPECT_TRUE(tab.isOnScreen());
    // No events are processed between show() and this check, so the sentence must be set while the
    // tab is being shown.
    EXPECT_EQ(tab.whisperStatus(), "Whisper off — menubar always shows stats");
}

TEST_F(LabTab, HidingTheTabStopsOnlyWhatTheTabDrives) {
    if (!BuildChannel::isPrerelease()) GTEST_SKIP() << "the Lab stores start only in prerelease builds";
    LabTabView tab(QList<LabCardEntry>{});
    tab.resize(400, 600);
    tab.show();
    EXPECT_TRUE(LabTimeScrubStore::shared().isStarted());
    EXPECT_TRUE(GhostLoadTracker::shared().isStarted());
    EXPECT_TRUE(ThermalForecastStore::shared().isStarted());
    EXPECT_TRUE(OvernightWatchStore::shared().isStarted());
    const qsizetype samples = LabTimeScrubStore::shared().samples().size();
    EXPECT_GE(samples, 1);  // a first sample at once

    tab.hide();
    EXPECT_FALSE(tab.isOnScreen());
    // The scrub store and the ghost tracker follow the tab's visibility. The forecast and
    // overnight stores, checked next, go on while it is hidden.
    EXPECT_FALSE(LabTimeScrubStore::shared().isStarted());
    EXPECT_FALSE(GhostLoadTracker::shared().isStarted());
    EXPECT_TRUE(ThermalForecastStore::shared().isStarted());
    EXPECT_TRUE(OvernightWatchStore::shared().isStarted());
    // The detector follows its own setting, whether or not the tab is on screen.
    EXPECT_EQ(CompileFarmDetector::shared().isStarted(), CompileFarmDetector::isEnabled());
    // Waits past a whole tick, so a timer still running would have added a sample by the
    // comparison below.
    ASSERT_TRUE(test::spinPastTimersDueWithin(int(LabTimeScrubStore::kTickInterval.count())));
    EXPECT_EQ(LabTimeScrubStore::shared().samples().size(), samples) << "no history grows while the Lab is closed";

    tab.show();  // and back on screen, again
    EXPECT_TRUE(LabTimeScrubStore::shared().isStarted());
    EXPECT_TRUE(GhostLoadTracker::shared().isStarted());
}

// The ghost radar integrates over the time between the process lists: every
// landing reaches it, also lists equal to the last.
TEST_F(LabTab, EveryLandingOfTheProcessListsReachesTheGhostRadar) {
    LabTabView tab(QList<LabCardEntry>{});
    tab.resize(400, 600);
    tab.show();
    ProcessMonitor& processes = ProcessMonitor::shared();
    // The first stop brings the lists to empty, so that the second one lands lists equal to those
    // already there.
    processes.stop();
    // An empty block run in sync on the queue returns after the work queued before it, and
    // draining the main thread then delivers what that work posted. Without both, a late result
    // could be counted by the spy.
    processes.queue().sync([] {});
    ASSERT_TRUE(test::drainMainThread());
    // Attached after the drain, so it sees the second stop alone.
    QSignalSpy ingested(&GhostLoadTracker::shared(), &GhostLoadTracker::rowsChanged);
    processes.stop();
    ASSERT_TRUE(test::drainMainThread());
    EXPECT_EQ(ingested.count(), 1) << "the stop's empty lists, as empty as the last";
}

TEST_F(LabTab, ThePageHoldsEveryCardInOrderAndPassesOnWhatTheCardsShare) {
    LabTabView tab;
    QStringList ids;
    for (const LabCardFrame* frame : tab.cardFrames()) ids.append(frame->id());
    // These are the six primary and sixteen toy ids of the table of contents, but in page order,
    // where the two groups are mixed: "receipt" comes sixth here and fourth among the primary
    // chips.
    EXPECT_EQ(ids,
              (QStringList{"weather",  "scrub",  "detective", "speedtest", "ghost",    "receipt", "budget", "snapshot",
                           "confess",  "widget", "whisper",   "cloak",     "peer",     "farm",    "alibi",  "duel",
                           "forecast", "haiku",  "cosplay",   "overnight", "roulette", "chaos"}));

    // The alibi's fresh report is the one the detective card shows.
    DetectiveReport report;
    report.headline = QStringLiteral("A build is running");
    report.bullets = {QStringLiteral("cc1plus at 380%")};
    // Emitting the alibi card's signal stands in for a refresh; the tab has to carry the report
    // across, since the cards are not connected here.
    Q_EMIT tab.card<LabAlibiCard>("alibi")->reportRefreshed(report);
    auto* detective = tab.card<LabDetectiveCard>("detective");
    // The id shows it is the same report, not another one with equal words.
    EXPECT_EQ(detective->report().id, report.id);
    EXPECT_EQ(detective->headlineLabel()->text(), "A build is running");

    // The whisper card's status line is the tab's.
    auto* whisper = tab.card<LabWhisperCard>("whisper");
    // The card starts with the same dash as the tab and must change along with it when the tab is
    // shown.
    EXPECT_EQ(whisper->statusLabel()->text(), "—");
    tab.resize(400, 600);
    tab.show();
    EXPECT_EQ(whisper->statusLabel()->text(), "Whisper off — menubar always shows stats");
}

TEST_F(LabTab, TheToastIsTheLastRowWhileItHasATextAndNoRowOnceCleared) {
    LabTabView tab({tallCard("receipt", 120)});
    tab.resize(400, 600);
    tab.show();
    QLayout* column = tab.page()->layout();
    EXPECT_FALSE(tab.toastLabel()->isVisible());
    tab.showToast("Copied");
    EXPECT_EQ(tab.toast(), "Copied");
    EXPECT_TRUE(tab.toastLabel()->isVisible());
    EXPECT_EQ(tab.toastLabel()->text(), "Copied");
    EXPECT_EQ(tab.toastLabel()->color(), ThemePalette::orange());
    const int toastRow = column->indexOf(tab.toastLabel());
    EXPECT_EQ(toastRow, column->indexOf(tab.cardFrame("receipt")) + 1);
    // Items after the toast may be spacers, which have no widget; a null widget on each means that
    // no card or label follows.
    for (int i = toastRow + 1; i < column->count(); ++i) EXPECT_EQ(column->itemAt(i)->widget(), nullptr);

    ASSERT_TRUE(test::spinPastTimersDueWithin(int(LabToast::kLifetime.count())));
    EXPECT_EQ(tab.toast(), "");
    // The label must be hidden as well as emptied, because a layout gives a hidden widget no room
    // but would keep a row for an empty label.
    EXPECT_FALSE(tab.toastLabel()->isVisible());
}

// The presets stand right below the strip: a strip that grew would move them
// from under a pointer about to click them.
TEST_F(LabTab, NoLineOfTheStripNorAPresetMovesThePresets) {
    LabTabView tab(QList<LabCardEntry>{});
    tab.resize(400, 600);
    tab.show();
    test::settleLayouts();
    LabStatusStrip* strip = tab.statusStrip();
    // Measured within the page, not the window, so a change in scroll position doesn't count as
    // movement.
    const auto presetsAt = [&] { return tab.presets()->mapTo(tab.page(), QPoint(0, 0)); };
    const QPoint at = presetsAt();
    const int height = strip->height();

    // A preset changes settings the strip reports on and raises a toast, so a click could move the
    // buttons through either one.
    for (MinimalButton* button : tab.presets()->buttons()) {
        button->click();
        test::settleLayouts();
        EXPECT_EQ(presetsAt(), at) << button->text().toStdString();
    }

    using Strip = LabStatusStrip;
    // Switches on every optional line at once. farmBoosting and uiVisible are left out because
    // either would hide the peer line, and the name of 80 wide letters tries the width as well.
    const Strip::Lines every = Strip::linesFor({.weather = ThermalWeatherKind::storm,
                                                .whisperOn = true,
                                                .building = true,
                                                .cloaked = true,
                                                .peerEnabled = true,
                                                .peerActive = true,
                                                .peerName = QString(80, QLatin1Char('w'))});
    // If one of these lines were absent, the fullest case would no longer be the fullest and the
    // height check would prove less.
    ASSERT_TRUE(every.meetingHush && every.peer && every.urgency);
    const Strip::Lines cases[] = {Strip::linesFor({}), every, Strip::linesFor({.weather = ThermalWeatherKind::heatwave})};
    for (const Strip::Lines& lines : cases) {
        strip->setLines(lines);
        test::settleLayouts();
        // Makes sure the strip still holds the case under test, and that no update from the tab
        // replaced it while the layout settled.
        ASSERT_EQ(strip->lines(), lines);
        EXPECT_EQ(strip->height(), height) << lines.urgency.value_or("no urgency").toStdString();
        EXPECT_EQ(presetsAt(), at);
    }
    // Every line it can show fits on its plate.
    const QRect inside = strip->layout()->contentsRect();
    // Direct children only: a widget's geometry is relative to its parent, so deeper ones couldn't
    // be compared with the strip's own rectangle.
    for (QWidget* line : strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(inside.contains(line->geometry())) << line->geometry().y() << "+" << line->height();
    }
}

// A figure as a stored value or a peer's duel result may bring it: 309 digits.
TEST_F(LabTab, AFigureHundredsOfDigitsLongNeverWidensThePage) {
    const QString day = OvernightWatchStore::dayKeyOf(QDateTime::currentDateTime());
    // Written out in full, 1e308 is a 1 followed by 308 zeros, 309 digits. It has to be stored
    // before load(), which reads it into the store.
    platform::UserDefaults::shared().setDouble(OvernightWatchStore::key(day, "maxTemp"), 1e308);
    OvernightWatchStore::shared().load();
    const QString figure = QString(309, QLatin1Char('9'));
    const LabCardEntry peerResult{"duel", "lab.duel", LabCardEntry::Row::toys, "lab.toc.duel",
                                  [figure](LabCardHost&) -> QWidget* {
                                      return new RoleLabel("score " + figure, FontRole::body);
                                  }};
    LabTabView withStored;
    LabTabView withPeers({peerResult});
    for (LabTabView* tab : {&withStored, &withPeers}) {
        tab->resize(400, 600);
        tab->show();
        test::settleLayouts();
        const QWidget* viewport = tab->scrollArea()->viewport();
        EXPECT_EQ(tab->page()->width(), viewport->width());
        // The page can have the right width while a card sticks out of it, so each frame's right
        // edge is checked too.
        for (const LabCardFrame* frame : tab->cardFrames()) {
            EXPECT_LE(frame->geometry().right(), viewport->width()) << frame->id().toStdString();
        }
    }
    const auto* overnight = withStored.card<LabOvernightCard>("overnight");
    ASSERT_NE(overnight, nullptr);
    // Without this, the test would also pass if the figure had never been loaded. More than 309
    // characters means all its digits and something besides.
    EXPECT_GT(overnight->shown().peaks.size(), 309) << "the stored figure reached the card";
    // The settings and the store outlive this test, so the value is removed and the store reads
    // again.
    platform::UserDefaults::shared().remove(OvernightWatchStore::key(day, "maxTemp"));
    OvernightWatchStore::shared().load();  // for the tests after this one
}

TEST_F(LabTab, AJumpScrollsTheCardsTopToTheTopAndCanRepeat) {
    // The sizes decide which card can reach the top. Below the start of "receipt" lie two cards of
    // at least 300, more than the 500 of the window, so it can scroll all the way up; "whisper"
    // has just itself and the margins below it, so the bar stops at its maximum.
    LabTabView tab(
        {tallCard("weather", 300), tallCard("scrub", 300), tallCard("receipt", 300), tallCard("whisper", 300)});
    tab.resize(400, 500);
    tab.show();
    test::settleLayouts();
    QScrollBar* bar = tab.scrollArea()->verticalScrollBar();
    LabCardFrame* receipt = tab.cardFrame("receipt");
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->id(), "receipt");
    EXPECT_EQ(receipt->accessibleName(), "Power receipt");

    tab.jumpTo("receipt");
    // The target is used up by the jump. That lets the same card be asked for again further down.
    EXPECT_FALSE(tab.jumpTarget());
    EXPECT_EQ(bar->value(), receipt->y());
    EXPECT_EQ(receipt->mapTo(tab.scrollArea()->viewport(), QPoint(0, 0)).y(), 0);

    bar->setValue(0);
    tab.jumpTo("receipt");  // the same chip again scrolls again
    EXPECT_EQ(bar->value(), receipt->y());

    tab.jumpTo("whisper");  // the last card: as far as the page goes
    EXPECT_EQ(bar->value(), bar->maximum());
    // An unknown id leaves the page where it is and no target waiting.
    tab.jumpTo("no-such-card");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(tab.jumpTarget());
}

TEST_F(LabTab, TheFrameIsTheSurfacePlateOfTheAppearance) {
    for (const AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        // Set before the frame is built, so each pass looks at a frame made under its own
        // appearance.
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        auto* card = new QWidget;
        card->setFixedSize(200, 60);
        LabCardFrame frame("weather", card);
        frame.resize(frame.sizeHint());
        frame.show();
        test::settleLayouts();
        // 200 plus 12 on both sides is 224, and 60 plus 12 above and below is 84.
        EXPECT_EQ(frame.size(), QSize(224, 84)) << "the card inset 12 on every side";
        EXPECT_EQ(card->geometry(), QRect(12, 12, 200, 60));
        // Magenta is a backdrop the plate doesn't use, so a pixel that keeps it was never painted.
        // The corner must keep it, while the point inside the card shows the plate through the
        // card, which paints nothing itself.
        const QImage image = test::render(frame, Qt::magenta);
        EXPECT_TRUE(test::near(image.pixelColor(100, 40), ThemePalette::surface(mode)));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::magenta)) << "rounded corners";
        EXPECT_EQ(frame.outlineColor(), test::withAlpha(ThemePalette::stroke(mode), 0.5));
    }
}

}  // namespace
}  // namespace vantle
