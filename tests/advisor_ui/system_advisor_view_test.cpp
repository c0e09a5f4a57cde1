// The Advisor tab over fixture monitors, offscreen: what it shows for the
// model's state, what its controls ask, and its look in light and dark.
#include "advisor_ui/system_advisor_view.h"

#include "advisor/system_advisor_model.h"
#include "advisor_ui/advisor_message_bubble.h"
#include "foundation/open_main_window_request.h"
#include "platform/notification_center.h"
#include "sampling/gpu_monitor.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/low_power_mode_badge.h"
#include "ui_kit/metrics_reader.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/view_theme.h"
#include "ui_kit/vantle_motion.h"

#include "support/artifacts.h"
#include "support/event_loop.h"
#include "support/fixture_monitors.h"
#include "support/own_process.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantle {
namespace {

// Raises load, temperature and thermal state on a copy, leaving the base as it was. Evaluated
// against a calm transcript, it adds three messages.
SystemSnapshot hotSnapshot(const SystemSnapshot& base) {
    SystemSnapshot s = base;
    s.cpu.totalUsage = 97;
    s.cpu.temperature = 95;
    s.cpu.thermalState = platform::ThermalState::Serious;
    return s;
}

// Builds a model over the fixture's monitors and shows the view in a MetricsReader. Automatic
// evaluation is off, so the transcript changes only through what a test does.
class AdvisorView : public test::FixtureMonitorsTest {
protected:
    void SetUp() override {
        // Comes first because the lines below change settings through a shared store and save
        // thresholds, which would otherwise carry over into other tests.
        VANTLE_RUN_IN_OWN_PROCESS();
        FixtureMonitorsTest::SetUp();
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
        AdvisorThresholds quiet;
        quiet.proactiveEnabled = false;  // evaluations come from the test
        quiet.criticalTempBannersEnabled = false;
        // Saved before the model is built: its constructor gets only the monitors, so the
        // thresholds are not handed over directly.
        quiet.save();
        gpu = std::make_unique<GPUMonitor>(fixture->machine.root());
        // The model gets plain pointers, so the monitors have to outlive it.
        model = std::make_unique<SystemAdvisorModel>(
            SystemAdvisorModel::Monitors{&fixture->cpu, gpu.get(), &fixture->battery, &fixture->network});
    }
    void TearDown() override {
        // Users go before what they use: the reader with its view, then the model the view refers
        // to, then the GPU monitor the model points to. The fixture with the other monitors goes
        // last. Left to the member destructors, these would outlive the base TearDown.
        reader.reset();
        model.reset();
        gpu.reset();
        FixtureMonitorsTest::TearDown();
    }
    // Replaces the reader of an earlier call, so a view returned before must not be used after
    // calling this again.
    SystemAdvisorView* show(bool compact, ContentLayout layout = ContentLayout::window, QSize size = {520, 620}) {
        reader = std::make_unique<MetricsReader>(layout);
        auto* view = new SystemAdvisorView(*model, fixture->cpu, compact);
        reader->setContent(view);
        reader->resize(size);
        reader->show();
        // Layouts settle before the view is returned, so callers can read visibility and geometry
        // at once.
        test::settleLayouts();
        return view;
    }
    // The model's evaluation with the proactive switch on for this one call.
    void evaluate(const SystemSnapshot& snapshot, qint64 second) {
        // Starts from the model's current thresholds, so only the proactive switch differs during
        // the call and the other limits stay.
        AdvisorThresholds on = model->thresholds();
        on.proactiveEnabled = true;
        model->setThresholds(on);
        // The time is passed in as seconds on the model's clock, so tests step through a cooldown
        // with 0, 30 and 60 instead of waiting.
        model->evaluate(snapshot, SystemAdvisorModel::Clock::time_point(std::chrono::seconds(second)));
        on.proactiveEnabled = false;
        model->setThresholds(on);
    }
    std::unique_ptr<GPUMonitor> gpu;
    std::unique_ptr<SystemAdvisorModel> model;
    std::unique_ptr<MetricsReader> reader;
};

TEST_F(AdvisorView, GreetsWhenShownAndFollowsTheTranscript) {
    SystemAdvisorView* view = show(false);
    ASSERT_EQ(view->bubbles().size(), 1) << "the greeting";
    EXPECT_TRUE(view->bubbles().first()->text().startsWith(SystemAdvisorModel::kWelcomeIntro));
    EXPECT_TRUE(view->clearButton()->isVisible());
    EXPECT_FALSE(view->warningDot()->isVisible());

    evaluate(hotSnapshot(model->snapshot()), 0);
    test::settleLayouts();
    EXPECT_TRUE(view->warningDot()->isVisible());
    // The greeting and three alerts for the hot snapshot.
    ASSERT_EQ(view->bubbles().size(), 4);
    // Sixteen more lines make the transcript taller than the view, so that there is something to
    // scroll.
    for (int i = 0; i < 8; ++i) model->appendMessage("advisor", QString("line %1\nsecond line").arg(i));
    QScrollBar* bar = view->transcriptArea()->verticalScrollBar();
    // Scrolling catches up in the event loop, hence the wait. Without maximum() > 0 a bar with no
    // range would pass as 0 == 0.
    EXPECT_TRUE(test::spinUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
        << "the newest line is in view";

    // The dot stays while the kinds hold, also in their cooldown, and goes with them.
    evaluate(hotSnapshot(model->snapshot()), 30);
    EXPECT_TRUE(view->warningDot()->isVisible());
    // The model's own snapshot is the calm one, so no alert kind holds any more.
    evaluate(model->snapshot(), 60);
    EXPECT_FALSE(view->warningDot()->isVisible());

    // Clear leaves one greeting; rows that stay are not built again.
    const AdvisorMessageBubble* before = view->bubbles().first();
    view->clearButton()->click();
    ASSERT_EQ(view->bubbles().size(), 1);
    // The greeting after a clear is a new bubble. The old pointer is only compared, never
    // followed, as its bubble may be gone.
    EXPECT_NE(view->bubbles().first(), before);
    model->appendMessage("user", "hi");
    EXPECT_EQ(view->bubbles().size(), 2);
    EXPECT_EQ(view->bubbles().first()->message().id, model->messages().first().id);
}

TEST_F(AdvisorView, TheComposerAsksOnlyRealQuestions) {
    // Whitespace alone is refused, including tabs and line breaks, while a single visible
    // character is enough.
    for (const auto& [input, allowed] : std::initializer_list<std::pair<QString, bool>>{
             {"", false}, {"   \n\t", false}, {" cpu ", true}, {"?", true}}) {
        EXPECT_EQ(SystemAdvisorView::canSend(input), allowed) << input.toStdString();
    }
    SystemAdvisorView* view = show(false);
    EXPECT_TRUE(view->sendButton()->isDisabled());
    view->inputField()->setFocus();
    QTest::keyClicks(view->inputField(), "   ");
    EXPECT_TRUE(view->sendButton()->isDisabled());
    // Return must obey the same rule as the button; the one message left is the greeting.
    QTest::keyClick(view->inputField(), Qt::Key_Return);
    EXPECT_EQ(model->messages().size(), 1) << "spaces are no question";
    QTest::keyClicks(view->inputField(), "memory?");
    // The model holds the text as typed, with the three spaces from before; they are dropped only
    // in the sent message below.
    EXPECT_EQ(model->inputText(), "   memory?");
    EXPECT_FALSE(view->sendButton()->isDisabled());
    QTest::keyClick(view->inputField(), Qt::Key_Return);
    // Greeting, question and answer. The answer is there right after the key press, with no event
    // loop run in between.
    ASSERT_EQ(model->messages().size(), 3);
    EXPECT_EQ(model->messages()[1].text, "memory?");
    EXPECT_TRUE(model->messages()[2].text.startsWith("Memory: "));
    EXPECT_TRUE(view->inputField()->text().isEmpty());
    EXPECT_TRUE(view->sendButton()->isDisabled());
}

TEST_F(AdvisorView, HeaderButtonsAndInsetsFollowTheCompactFlag) {
    EXPECT_EQ(SystemAdvisorView::insetsFor(false), (SystemAdvisorView::Insets{14, 8, 14, 12}));
    EXPECT_EQ(SystemAdvisorView::insetsFor(true), (SystemAdvisorView::Insets{10, 6, 10, 8}));
    SystemAdvisorView* compact = show(true, ContentLayout::popover, {312, 560});
    // The compact view does not create this button at all, so the accessor returns null rather
    // than a hidden button.
    EXPECT_EQ(compact->alertSettingsButton(), nullptr);
    ASSERT_NE(compact->openLabButton(), nullptr) << "a prerelease build";
    EXPECT_EQ(compact->openLabButton()->titleColor(), ThemePalette::orange());
    EXPECT_FALSE(compact->lowPowerBadge()->isVisible());

    // This replaces the reader, so the compact view is not touched from here on.
    SystemAdvisorView* regular = show(false);
    ASSERT_NE(regular->alertSettingsButton(), nullptr);
    EXPECT_EQ(regular->alertSettingsButton()->titleColor(), ViewTheme::accent());
    QList<QVariantMap> requests;
    // The buttons open nothing themselves: they post a notification whose userInfo names the tab.
    // The observer collects these, and they arrive during the click.
    platform::NotificationCenter::shared().addObserver(
        kOpenMainWindow, regular, [&](const platform::Notification& n) { requests.append(n.userInfo); });
    regular->alertSettingsButton()->click();
    regular->openLabButton()->click();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], (QVariantMap{{"tab", "Settings"}, {"settingsSection", "alerts"}}));
    EXPECT_EQ(requests[1], (QVariantMap{{"tab", "Lab"}}));
}

TEST_F(AdvisorView, BubblesAreColouredByRole) {
    const QColor accent(0, 200, 255);
    // Only role and error flag vary; the accent passed in is a fixed colour, so the result does
    // not depend on the user's theme.
    const auto style = [&](const char* role, bool isError) {
        return AdvisorMessageBubble::styleFor({QUuid::createUuid(), role, "x", isError}, AppAppearanceMode::dark,
                                              accent);
    };
    using Tone = RoleLabel::Tone;
    EXPECT_EQ(style("critical", true), (AdvisorMessageBubble::Style{ViewTheme::withOpacity(ThemePalette::red(), 0.18),
                                                                    Tone::custom, ThemePalette::red()}));
    // The error flag outranks the role: the same user line without it has the primary tone.
    EXPECT_EQ(style("user", true).text, ThemePalette::red()) << "a failed line is red, whoever wrote it";
    EXPECT_EQ(style("warning", false),
              (AdvisorMessageBubble::Style{ViewTheme::withOpacity(ThemePalette::orange(), 0.15), Tone::custom,
                                           ThemePalette::orange()}));
    // A text colour is given only with Tone::custom; the other tones leave it empty.
    EXPECT_EQ(style("user", false),
              (AdvisorMessageBubble::Style{ViewTheme::withOpacity(accent, 0.15), Tone::primary, {}}));
    EXPECT_EQ(style("advisor", false),
              (AdvisorMessageBubble::Style{ThemePalette::surface(AppAppearanceMode::dark), Tone::secondary, {}}));
}

TEST_F(AdvisorView, LooksRightInLightAndDark) {
    SystemAdvisorView* view = show(false);
    evaluate(hotSnapshot(model->snapshot()), 0);
    model->setInputText("is my temp ok?");
    model->send();
    // Typed but not sent, so the pictures also show a filled composer.
    model->setInputText("how much RAM is free");
    // The same view goes through both modes, so an appearance change has to reach widgets that
    // already exist.
    for (AppAppearanceMode mode : {AppAppearanceMode::light, AppAppearanceMode::dark}) {
        DisplayPreferencesStore::shared().setAppearanceMode(mode);
        ASSERT_TRUE(test::drainMainThread());
        test::settleLayouts();
        // The user's question sits at the right, the advisor's lines at the left.
        const auto bubbles = view->bubbles();
        // The answer is the last bubble, so the question is the one before it.
        const AdvisorMessageBubble* question = bubbles[bubbles.size() - 2];
        EXPECT_EQ(question->message().role, "user");
        const QRect questionFrame(question->mapTo(reader.get(), QPoint()), question->size());
        EXPECT_GT(questionFrame.left(), reader->width() / 3);
        // At a width of 520 the margin of 14 puts the edge at 506. QRect::right() is one less than
        // left plus width, so a flush bubble reads 505, inside the tolerance of 3.
        EXPECT_NEAR(questionFrame.right(), reader->width() - 14, 3);
        EXPECT_FALSE(test::saveWidgetArtifact(reader.get(), "advisor-view-" + rawValue(mode) + ".png").isEmpty());
    }
}

}  // namespace
}  // namespace vantle
