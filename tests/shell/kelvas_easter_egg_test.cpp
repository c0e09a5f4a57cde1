// The hidden alert: its series of quick taps and clicks, its text, what its
// buttons do, the requests the views post, and the accent that passes after
// it while Developer Mode is on.
#include "shell/kelvas_easter_egg.h"

#include "foundation/build_channel.h"
#include "foundation/easter_egg_request.h"
#include "platform/user_defaults.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/accent_shuffle.h"

#include "support/event_loop.h"
#include "support/view_test_support.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using namespace std::chrono_literals;
using Egg = KElvasEasterEgg;

// Series::add() takes the time of an event and the count needed, and returns true only on the
// event that completes the series. A gap of up to 1.4 s continues a series and a longer one makes
// the event the first of a new one. After a completion the count starts from nothing.
TEST(EasterEggSeries, CompletesOnItsCountOfQuickEventsAndRestartsAfterAPauseOrACompletion) {
    struct Step {
        std::chrono::milliseconds after;  // since the previous event
        bool completes;
    };
    // All times are worked out from this one point and passed in, so pauses of over a second are
    // tested without waiting.
    const Egg::Clock::time_point start = Egg::Clock::now();
    struct Case {
        const char* what;
        int needed;
        QList<Step> steps;
    };
    // clang-format off
    const Case cases[] = {
        {"three clicks a second apart", 3, {{0ms, false}, {1000ms, false}, {1000ms, true}}},
        {"a pause of 1.5 s restarts", 3, {{0ms, false}, {1000ms, false}, {1500ms, false}, {100ms, false}, {100ms, true}}},
        {"exactly 1.4 s still counts", 3, {{0ms, false}, {1400ms, false}, {1400ms, true}}},
        {"after a completion five more", 5,
         {{0ms, false}, {200ms, false}, {200ms, false}, {200ms, false}, {200ms, true}, {200ms, false}, {200ms, false},
          {200ms, false}, {200ms, false}, {200ms, true}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh series for each case, so no count carries over from the one before.
        Egg::Series series;
        Egg::Clock::time_point now = start;
        for (int i = 0; i < c.steps.size(); ++i) {
            // The delays add up. In the second case the events fall at 0, 1000, 2500, 2600 and
            // 2700 ms: the 1500 ms gap makes the third event number one again, so the fifth
            // completes the three.
            now += c.steps[i].after;
            EXPECT_EQ(series.add(now, c.needed), c.steps[i].completes) << c.what << ", event " << i + 1;
        }
    }
}

// The alert, Developer Mode and the accent override are all shared between tests, so TearDown
// resets each of them.
class EasterEgg : public test::ViewTest {
protected:
    void TearDown() override {
        // Goes off before a leftover alert is removed, because closing one with Developer Mode on
        // starts a passing accent.
        DeveloperModeStore::shared().setIsEnabled(false);
        // Some tests end while their alert is still up, and only one can be shown at a time, so a
        // leftover would get in the way of the next test.
        if (QMessageBox* alert = Egg::shownAlert()) delete alert;
        UICustomizationStore::shared().setAccentOverride(std::nullopt);
        test::ViewTest::TearDown();
    }

    // Clicks the button with exactly this title. If no button matches, nothing is clicked and the
    // last check fails because the alert is still there. The ASSERT leaves only this helper, not
    // the test that called it.
    static void press(const QString& title) {
        QMessageBox* alert = Egg::shownAlert();
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == title) button->click();
        }
        test::drainMainThread();
        EXPECT_EQ(Egg::shownAlert(), nullptr) << "any button closes it";
    }
};

TEST_F(EasterEgg, TheThirdQuickStatusClickRevealsAndTapsCountApart) {
    // Well after any series of another test.
    const Egg::Clock::time_point start = Egg::Clock::now() + 1h;
    EXPECT_FALSE(Egg::registerStatusItemClick(start));
    Egg::registerTap(start + 100ms);
    Egg::registerTap(start + 200ms);
    // The second click, at 300 ms. If the two taps in between were counted with the clicks, this
    // would be the fourth event and the alert would be up already.
    EXPECT_FALSE(Egg::registerStatusItemClick(start + 300ms)) << "taps do not add to the clicks";
    EXPECT_EQ(Egg::shownAlert(), nullptr);
    EXPECT_TRUE(Egg::registerStatusItemClick(start + 400ms));
    ASSERT_NE(Egg::shownAlert(), nullptr);
    EXPECT_EQ(Egg::shownAlert()->text(), "You found it ✦");
    press("Nice");
    // Two taps were counted before; three more make five.
    Egg::registerTap(start + 500ms);
    Egg::registerTap(start + 600ms);
    EXPECT_EQ(Egg::shownAlert(), nullptr);
    // The fifth tap, after those at 100, 200, 500 and 600 ms. The longest gap is 300 ms, so the
    // tap series carries on even though the alert was opened and closed in between.
    Egg::registerTap(start + 700ms);
    EXPECT_NE(Egg::shownAlert(), nullptr);
}

TEST_F(EasterEgg, TheAlertShowsVersionChannelARemarkAndTheAddressAndCopiesExactlyThatText) {
    EXPECT_EQ(Egg::remarks().size(), 4);
    EXPECT_EQ(Egg::alertText("Hello."),
              "Vantle " + BuildChannel::appVersion() + "\nChannel: experimental\n\nHello.\n\nvantle.app/");

    Egg::reveal();
    QMessageBox* alert = Egg::shownAlert();
    ASSERT_NE(alert, nullptr);
    const QString text = alert->informativeText();
    // Which remark is shown is not fixed, so the text may match the one built from any of them.
    EXPECT_TRUE(std::any_of(Egg::remarks().begin(), Egg::remarks().end(), [&](const QString& remark) {
        return text == Egg::alertText(remark);
    })) << text.toStdString();
    QStringList titles;
    for (QAbstractButton* button : alert->buttons()) titles << button->text();
    // The order of buttons in a message box depends on the platform's style, so the titles are
    // compared sorted.
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Copy", "Nice", "Open site"}));
    Egg::reveal();
    // The same pointer as before: a second reveal keeps the open alert and its remark, so the text
    // read above is still the one to be copied.
    EXPECT_EQ(Egg::shownAlert(), alert) << "one alert at a time";

    // A known text goes in first, so the comparison cannot pass on something left in the clipboard
    // earlier.
    QGuiApplication::clipboard()->setText("before");
    press("Copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(EasterEgg, TheViewsRequestsReachTheCounterAndTheAlert) {
    QObject context;
    // Connects the posted requests to the counter and the alert. The views only post and never
    // call the alert themselves.
    Egg::listen(&context);
    postEasterEggReveal();
    // Waits up to two seconds, as the alert need not be up by the time the post returns.
    EXPECT_TRUE(test::spinUntil([] { return Egg::shownAlert() != nullptr; }, 2000));
    press("Nice");
    // Posted back to back, so the taps fall well within one series.
    for (int i = 0; i < Egg::kTapsNeeded; ++i) postEasterEggTap();
    EXPECT_TRUE(test::spinUntil([] { return Egg::shownAlert() != nullptr; }, 2000));
}

TEST_F(EasterEgg, WithDeveloperModeOnClosingItShowsAPassingAccentThatIsNeverStored) {
    UICustomizationStore& store = UICustomizationStore::shared();
    // A known choice to compare with. The first round, with Developer Mode off, must leave it as
    // it is and schedule nothing to restore.
    store.setAccentPreset(AccentPreset::orange);
    Egg::reveal();
    press("Nice");
    EXPECT_EQ(store.shownAccentPreset(), AccentPreset::orange) << "Developer Mode is off";
    EXPECT_FALSE(AccentShuffle::pendingRestore().has_value());

    DeveloperModeStore::shared().setIsEnabled(true);
    Egg::reveal();
    EXPECT_EQ(store.shownAccentPreset(), AccentPreset::orange) << "only once the alert closes";
    press("Nice");
    // Which accent appears is left open, but it must differ from the chosen one, or the change
    // could not be seen.
    EXPECT_NE(store.shownAccentPreset(), AccentPreset::orange);
    // The shown accent is only an override: the user's choice stays orange both in the store and
    // in the defaults.
    EXPECT_EQ(store.accentPreset(), AccentPreset::orange);
    EXPECT_EQ(platform::UserDefaults::shared().stringValue(SettingsKeys::uiAccent), "orange");
    // Waits for the restore delay itself plus two seconds of slack for a slow event loop.
    EXPECT_TRUE(test::spinUntil([&] { return store.shownAccentPreset() == AccentPreset::orange; },
                                AccentShuffle::kRestoreMs + 2000));
}

}  // namespace
}  // namespace vantle
