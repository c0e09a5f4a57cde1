/*
 * Checks the switch cards for the meeting cloak, the polite peer and the throttle prefix: how each
 * status line is worded, and how the switch, the stored setting and the object behind the card
 * keep in step. Status wording is checked through static functions, then live cards are driven by
 * clicks, by settings changed elsewhere and by process names or loads put in by hand. The cloak
 * and the peer are shared objects that outlive a test, so the fixture stops them before and after
 * each one. Labels that follow a scan are awaited, while those that follow a setting are read at
 * once.
 */
#include "lab_ui/lab_cloak_card.h"
#include "lab_ui/lab_cosplay_card.h"
#include "lab_ui/lab_peer_card.h"
#include "lab_ui/lab_status_strip.h"

#include "foundation/visible_text.h"
#include "lab/meeting_cloak.h"
#include "lab/polite_peer.h"
#include "lab/process_name_snapshot.h"
#include "lab/throttle_cosplay.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "sampling/cpu_monitor.h"
#include "settings/menu_bar_config.h"
#include "settings/settings_keys.h"
#include "settings/theme_palette.h"
#include "ui_kit/role_label.h"
#include "ui_kit/settings_switch.h"

#include "recording_card_host.h"
#include "support/build_paths.h"
#include "support/event_loop.h"
#include "support/hostile_names.h"
#include "support/view_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace vantle {
namespace {

using Status = LabCardRows::Status;

// The cards over the shared cloak and peer, each left stopped and clear.
class LabSwitchCards : public test::ViewTest {
protected:
    void SetUp() override {
        test::ViewTest::SetUp();
        // Done here as well as afterwards, because the shared objects may have been left running
        // by something other than a test of this fixture.
        quiet();
    }
    void TearDown() override {
        quiet();
        test::ViewTest::TearDown();
    }
    static void quiet() {
        // The order matters. With the setting stored as false, start() leaves the object stopped.
        // The keys are removed only afterwards, so that a test finds them absent; an absent peer
        // setting counts as on, so calling start() after the removal would set the peer running.
        SettingsKeys::meetingCloak.set(false);
        MeetingCloak::shared().start();
        SettingsKeys::politePeer.set(false);
        PolitePeer::shared().start();
        SettingsKeys::meetingCloak.remove();
        SettingsKeys::politePeer.remove();
    }
    // The status label once the card has caught up with its stores.
    static bool shows(RoleLabel* label, const QString& text) {
        // Gives false when 5 s pass without the text, so callers assert on the result and do not
        // go on with an old label.
        return test::spinUntil([&] { return label->text() == text; }, 5000);
    }

    test::RecordingCardHost host;
};

TEST_F(LabSwitchCards, CloakStatusLines) {
    struct Case {
        bool on;
        bool meeting;
        QString app;
        Status status;
    };
    // The flag in each expected status marks the active line, which the live card shows in orange
    // and semi-bold.
    const Case cases[] = {
        {false, false, "", {"Off", false}},
        {true, false, "", {"No meeting app detected", false}},
        {true, true, "zoom.us", {"Active: zoom.us — menubar hushed", true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabCloakCard::statusFor(c.on, c.meeting, c.app), c.status) << c.app.toStdString();
}

TEST_F(LabSwitchCards, CloakFollowsTheSettingAndTheMeetingFound) {
    LabCloakCard card(host, MeetingCloak::shared());
    EXPECT_FALSE(card.toggle()->isChecked()) << "off when absent";
    EXPECT_EQ(card.statusLabel()->text(), "Off");
    EXPECT_EQ(card.statusLabel()->font().weight(), QFont::Normal);

    // Switched on elsewhere (a preset, another window): the card follows.
    SettingsKeys::meetingCloak.set(true);
    EXPECT_TRUE(card.toggle()->isChecked());
    // Read without waiting: the change of the setting reaches the card before set() returns.
    EXPECT_EQ(card.statusLabel()->text(), "No meeting app detected");

    // The names are handed in directly, so the outcome of this scan does not depend on the
    // programs that happen to run on the machine.
    MeetingCloak::shared().scanNames(QStringList{"bash", "zoom.us"});
    ASSERT_TRUE(shows(card.statusLabel(), "Active: zoom.us — menubar hushed"));
    EXPECT_EQ(card.statusLabel()->color(), ThemePalette::orange());
    EXPECT_EQ(card.statusLabel()->font().weight(), QFont::DemiBold);

    // The same list without the meeting app must clear the status again, colour included.
    MeetingCloak::shared().scanNames(QStringList{"bash"});
    ASSERT_TRUE(shows(card.statusLabel(), "No meeting app detected"));
    EXPECT_NE(card.statusLabel()->color(), ThemePalette::orange());
}

TEST_F(LabSwitchCards, CloakSwitchStoresRestartsAndRebuildsTheStatusItemAfterTheRestart) {
    LabCloakCard card(host, MeetingCloak::shared());
    // One entry for each post, holding whether the cloak was running at that moment. Looking only
    // after the click would show the final state but not which of the two came first.
    QList<bool> startedAtPost;
    platform::NotificationCenter::shared().addObserver(
        kMenuBarModeChanged, &card, [&](const auto&) { startedAtPost.append(MeetingCloak::shared().isStarted()); });
    card.toggle()->click();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::meetingCloak), true);
    EXPECT_TRUE(MeetingCloak::shared().isStarted());
    // Asserted, since first() on an empty list is not allowed.
    ASSERT_FALSE(startedAtPost.isEmpty());
    EXPECT_TRUE(startedAtPost.first()) << "posted once the cloak had restarted";
    // The cloak's own first scan of this machine's processes posts too: let it end here.
    ASSERT_TRUE(test::spinUntil([&] { return startedAtPost.size() >= 2; }, 20000));

    card.toggle()->click();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::meetingCloak), false);
    // Switching off goes through the same path, and with the setting now false the cloak ends up
    // stopped.
    EXPECT_FALSE(MeetingCloak::shared().isStarted());
    EXPECT_EQ(card.statusLabel()->text(), "Off");
}

TEST_F(LabSwitchCards, PeerStatusLines) {
    // A name counts only while a peer is active: the second case has one and still reads as none
    // detected. An active peer without a name leaves out the dash as well.
    const std::pair<std::pair<bool, QString>, Status> cases[] = {
        {{false, ""}, {"No peer profilers detected", false}},
        {{false, "perf"}, {"No peer profilers detected", false}},
        {{true, ""}, {"Peer active — sampling eased", true}},
        {{true, "perf"}, {"Peer active — sampling eased — perf", true}},
    };
    for (const auto& [in, status] : cases) EXPECT_EQ(LabPeerCard::statusFor(in.first, in.second), status);
}

TEST_F(LabSwitchCards, PeerSwitchIsOnWhenAbsentAndAppliesAtOnce) {
    LabPeerCard card(host, PolitePeer::shared());
    EXPECT_TRUE(card.toggle()->isChecked()) << "on when absent";
    // Puts the switch in its off position, so that the click below turns it on and stores a true
    // value in place of an absent one.
    SettingsKeys::politePeer.set(false);
    EXPECT_FALSE(card.toggle()->isChecked());

    // Connected before the click, because the signal is expected while the click is being handled.
    QSignalSpy replans(&PolitePeer::shared(), &PolitePeer::samplingReplanNeeded);
    card.toggle()->click();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::politePeer), true);
    EXPECT_TRUE(PolitePeer::shared().isStarted());
    EXPECT_GE(replans.count(), 1) << "the monitors are re-timed at once";

    // A profiler found: the status names it, in orange. After the walk the
    // switch started, whose real names would otherwise land on top.
    ASSERT_TRUE(test::spinUntil([] { return !ProcessNameSnapshot::shared().isWalking(); }));
    // The second argument is a lookup that finds nothing, so the name on the card can only come
    // from the list.
    PolitePeer::shared().scanNames(QStringList{"bash", "perf"}, [] { return std::optional<QString>(); });
    ASSERT_TRUE(shows(card.statusLabel(), "Peer active — sampling eased — perf"));
    EXPECT_EQ(card.statusLabel()->color(), ThemePalette::orange());

    card.toggle()->click();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::politePeer), false);
    EXPECT_FALSE(PolitePeer::shared().isStarted());
    // Stopping the peer must also clear the name it had found, and the label follows a little
    // later.
    ASSERT_TRUE(shows(card.statusLabel(), "No peer profilers detected"));
}

// A process named to mislead: the card and the strip each say its name on
// one line, nothing turned, at a name's length.
TEST_F(LabSwitchCards, APeerNamedToMisleadShowsAsItIsStoredOnTheCardAndTheStrip) {
    PolitePeer& peer = PolitePeer::shared();
    LabPeerCard card(host, peer);
    // Each adds " — name" or " (name)" to its sentence.
    const qsizetype cardSentence = LabPeerCard::statusFor(true, QString()).text.size();
    // Only the two peer fields are set, with no name, so the line gives the length of the bare
    // sentence for the limit below.
    const LabStatusStrip::Inputs easing{.peerEnabled = true, .peerActive = true};
    const qsizetype stripSentence = LabStatusStrip::linesFor(easing).peer->size();
    // After any walk still running, whose real names would otherwise land on top.
    ASSERT_TRUE(test::spinUntil([] { return !ProcessNameSnapshot::shared().isWalking(); }));
    // Each name is built around "memcheck-", which is enough for the scan to count it as a peer
    // and is the part that must still be readable in both places.
    for (const QString& name : test::hostileNames("memcheck-")) {
        // Adds the name to the message of a failing check, since the loop runs the same checks for
        // each one.
        SCOPED_TRACE(name.toStdString());
        peer.scanNames(QStringList{"bash", name}, [] { return std::optional<QString>(); });
        ASSERT_TRUE(peer.isPeerActive());
        // Read before the event loop turns: a scan of its own (a peer started
        // by an earlier test scans every few seconds) would put the real names back.
        const std::optional<QString> onStrip = LabStatusStrip::linesFor(LabStatusStrip::currentInputs(QString())).peer;
        // The expected text is built from the name the peer itself holds, so the wait ends once
        // the card shows this round's name and not the one before.
        ASSERT_TRUE(shows(card.statusLabel(), LabPeerCard::statusFor(true, peer.peerName()).text));
        const QString onCard = card.statusLabel()->text();
        EXPECT_TRUE(onCard.contains("memcheck-"));
        EXPECT_FALSE(test::turnsOrBreaks(onCard));
        // The limit is the bare sentence, 3 characters for the dash with its two spaces, and at
        // most 120 for the name.
        EXPECT_LE(onCard.size(), cardSentence + 3 + 120);

        // Must hold a value before the checks below look inside it.
        ASSERT_TRUE(onStrip);
        EXPECT_TRUE(onStrip->contains("memcheck-"));
        EXPECT_FALSE(test::turnsOrBreaks(*onStrip));
        // The 3 here are the space and the two brackets around the name.
        EXPECT_LE(onStrip->size(), stripSentence + 3 + 120);
    }
}

TEST_F(LabSwitchCards, CosplayStatusLines) {
    EXPECT_EQ(LabCosplayCard::statusFor(QStringView(u"🔥THRTL")), (Status{"Active prefix: 🔥THRTL", true}));
    EXPECT_EQ(LabCosplayCard::statusFor(QStringView(u"🔥")), (Status{"Active prefix: 🔥", true}));
    // No prefix at all is passed as an empty optional, and only that gives the idle line.
    EXPECT_EQ(LabCosplayCard::statusFor(std::nullopt), (Status{"Idle — fires when temp/CPU get spicy", false}));
}

TEST_F(LabSwitchCards, CosplayShowsThePrefixOfTheLiveLoadOnlyWhileOn) {
    CPUMonitor cpu(test::fixturesDir() + "/linux/minimal-vm", test::fixturesDir() + "/linux/minimal-vm");
    LabCosplayCard card(host, cpu);
    EXPECT_FALSE(card.toggle()->isChecked());
    // A load applied by hand, high enough for the longer prefix. The idle line after it shows that
    // the switch alone holds the prefix back.
    cpu.applyCPUUsage(97, {97, 97}, true);
    EXPECT_EQ(card.statusLabel()->text(), "Idle — fires when temp/CPU get spicy") << "off: never a prefix";
    // Kept as the size of the idle line, against which the larger prefix and the return to idle
    // are measured.
    const double microSize = card.statusLabel()->font().pointSizeF();

    int posts = 0;
    platform::NotificationCenter::shared().addObserver(kMenuBarModeChanged, &card, [&](const auto&) { ++posts; });
    card.toggle()->click();
    EXPECT_EQ(defaults().boolValue(SettingsKeys::throttleCosplay), true);
    // A single click must post once, so that one change does not rebuild the status item twice.
    EXPECT_EQ(posts, 1);
    // The prefix comes from the load applied while the switch was off; no new sample is needed
    // after the click.
    EXPECT_EQ(card.statusLabel()->text(), "Active prefix: 🔥THRTL");
    EXPECT_EQ(card.statusLabel()->color(), ThemePalette::orange());
    EXPECT_GT(card.statusLabel()->font().pointSizeF(), microSize) << "the prefix is caption size";

    // The load steps down through the three states: 97% gives the flame with its text, 88% the
    // flame alone and 20% nothing.
    cpu.applyCPUUsage(88, {88, 88}, true);
    EXPECT_EQ(card.statusLabel()->text(), "Active prefix: 🔥");
    cpu.applyCPUUsage(20, {20, 20}, true);
    EXPECT_EQ(card.statusLabel()->text(), "Idle — fires when temp/CPU get spicy");
    // The font must shrink back along with the text, or the idle line would keep the size of the
    // prefix.
    EXPECT_DOUBLE_EQ(card.statusLabel()->font().pointSizeF(), microSize);
}

}  // namespace
}  // namespace vantle
