/*
 * Tests the speed test panel against a local HTTPS server, and the stress duel panel and card
 * against a service with fixed inputs. The static displayFor functions read a service's state at
 * once, while the speed test's widgets catch up at their next refresh, so the two are checked
 * separately. The duel tests press the panel's buttons and follow the service's phase, which must
 * outlast the panel when the card folds. The last test records the card's height frame by frame
 * while the fold moves.
 */
#include "lab_ui/lab_duel_card.h"
#include "lab_ui/lab_duel_header.h"
#include "lab_ui/speed_test_panel.h"
#include "lab_ui/stress_duel_panel.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/fitted_text.h"
#include "ui_kit/fold_reveal.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/role_label.h"

#include "lab_ui/recording_card_host.h"
#include "support/event_loop.h"
#include "support/loopback_https.h"
#include "support/speed_test_server.h"
#include "support/view_test_support.h"

#include <QHostAddress>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantle {
namespace {

using DuelPhase = StressDuelService::Phase;

class LabPanels : public test::ViewTest {};

// Member order matters: members are built in the order declared, and the authority must exist
// before it issues the server's certificate, and the server before the service takes its URL. The
// service trusts that authority alone. The behaviour is set in the constructor's body, before a
// test can start a run.
struct SpeedStandIn {
    explicit SpeedStandIn(test::SpeedTestServer::Behaviour behaviour = {}) { server.setBehaviour(behaviour); }
    test::TestCertificateAuthority authority;
    test::SpeedTestServer server{authority.issue({QStringLiteral("localhost")})};
    SpeedTestService service{server.baseURL(), test::trustingOnly(authority)};
};

TEST_F(LabPanels, SpeedTestBeforeTheFirstRunShowsReadyAndDashes) {
    SpeedStandIn speed;
    const auto d = SpeedTestPanel::displayFor(speed.service);
    EXPECT_EQ(d.buttonTitle, "Start speed test");
    EXPECT_EQ(d.buttonTint, ThemePalette::purple());
    EXPECT_EQ(d.status, "Ready");
    EXPECT_FALSE(d.progress);
    ASSERT_EQ(d.cells.size(), 4);
    const QStringList labels{"Ping", "Jitter", "↓ Down", "↑ Up"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.cells[i].label, labels[i]);
        EXPECT_EQ(d.cells[i].value, "—");
    }
    EXPECT_EQ(d.cells[0].color, UICustomizationStore::shared().accentColor());
    // Jitter has no colour of its own, which an invalid QColor expresses.
    EXPECT_FALSE(d.cells[1].color.isValid());
    EXPECT_EQ(d.cells[2].color, ThemePalette::green());
    EXPECT_EQ(d.cells[3].color, ThemePalette::orange());
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.source, "Via Cloudflare · results stay on this computer");
    EXPECT_TRUE(d.recent.isEmpty());
}

TEST_F(LabPanels, SpeedTestRecentLineFormatsTheRun) {
    SpeedTestService::SpeedTestResult result;
    result.date = QDateTime(QDate(2026, 12, 15), QTime(9, 5));
    result.pingMs = 23.4;
    result.downloadMbps = 512.34;
    result.uploadMbps = 40.06;
    // Ping is rounded to a whole number and the speeds to one decimal: 23.4 gives 23, 512.34 gives
    // 512.3 and 40.06 gives 40.1.
    EXPECT_EQ(SpeedTestPanel::recentLine(result), "09:05  23 ms · ↓512.3 · ↑40.1 Mbps");
}

TEST_F(LabPanels, SpeedTestButtonCancelsWhileRunningAndAFailureKeepsWhatWasMeasured) {
    // The 404 applies to the download alone, so the run ends after ping has been measured and
    // before upload. That gives a failed run with one value to keep.
    SpeedStandIn speed({.bytesPerSecond = 2'000'000, .downloadStatus = 404});
    SpeedTestPanel panel(speed.service);
    auto* button = panel.findChild<MinimalButton*>();
    ASSERT_TRUE(button);
    button->click();
    EXPECT_TRUE(speed.service.isRunning());
    auto d = SpeedTestPanel::displayFor(speed.service);
    EXPECT_EQ(d.buttonTitle, "Cancel");
    EXPECT_EQ(d.buttonTint, ThemePalette::red());
    EXPECT_TRUE(d.progress);
    ASSERT_TRUE(test::spinUntil([&] { return button->text() == "Cancel"; }));

    // The panel shows the end at its next refresh, not when the service ends.
    ASSERT_TRUE(test::spinUntil(
        [&] { return !speed.service.isRunning() && button->text() == "Start speed test"; }, 60000));
    d = SpeedTestPanel::displayFor(speed.service);
    EXPECT_EQ(d.buttonTitle, "Start speed test");
    EXPECT_EQ(d.error, "Download HTTP error");
    EXPECT_NE(d.cells[0].value, "—");
    EXPECT_TRUE(d.cells[0].value.endsWith(" ms"));
    EXPECT_EQ(d.cells[2].value, "—");
    EXPECT_EQ(d.cells[3].value, "—");
    ASSERT_TRUE(d.progress);
    // A failed run keeps its progress at the point it reached, unlike a cancelled one, which has
    // none.
    EXPECT_GE(*d.progress, 0.25);

    // A value a little wider than its cell shrinks and stays whole; a much
    // wider one shrinks to 0.7 of its size and is cut.
    RoleLabel* ping = nullptr;
    for (auto* label : panel.findChildren<RoleLabel*>()) {
        if (label->text() == d.cells[0].value) ping = label;
    }
    ASSERT_TRUE(ping);
    // Both widths are taken from the text's natural width, so the check does not depend on the
    // font. At 0.85 the text can shrink to fit above the 0.7 floor; at 0.6 it cannot, so it stops
    // at the floor and ends in an ellipsis.
    const double natural = FittedText::advance(ping->font(), ping->text());
    ping->setFixedWidth(static_cast<int>(natural * 0.85));
    EXPECT_EQ(ping->shownText().text, d.cells[0].value);
    EXPECT_LT(ping->shownText().font.pointSizeF(), ping->font().pointSizeF());
    ping->setFixedWidth(static_cast<int>(natural * 0.6));
    EXPECT_DOUBLE_EQ(ping->shownText().font.pointSizeF(),
                     ping->font().pointSizeF() * SpeedTestPanel::kValueMinimumScale);
    EXPECT_TRUE(ping->shownText().text.endsWith(QChar(0x2026)));

    // Started again and cancelled from the button: no bar, "Cancelled".
    speed.server.setBehaviour({.bytesPerSecond = 500'000});
    button->click();
    ASSERT_TRUE(test::spinUntil([&] { return speed.service.phase() == SpeedTestService::Phase::download; }, 30000));
    button->click();
    d = SpeedTestPanel::displayFor(speed.service);
    EXPECT_EQ(d.status, "Cancelled");
    EXPECT_FALSE(d.progress);
}

StressDuelService::Setup loopbackDuel() {
    StressDuelService::Setup setup;
    // Port 0 lets the system choose a free port, so a duel here cannot collide with a port already
    // in use.
    setup.listenPort = 0;
    setup.discovery = false;
    return setup;
}

// clang-format off
StressDuelService::Inputs quietMachine() {
    // The callbacks are matched by position, so their order must follow the fields of Inputs. The
    // readings are constant, the actions do nothing, and the name is answered within the call,
    // which leaves no late reply to wait for.
    return {[] { return 50.0; }, [] { return 80.0; }, [] { return false; }, [] {}, [] {}, [] { return false; },
            [](QObject*, const auto& answer) { answer(QStringLiteral("alpha")); }, [] { return true; }};
}
// clang-format on

TEST_F(LabPanels, DuelPanelFollowsThePhase) {
    StressDuelService duel(quietMachine(), loopbackDuel());
    StressDuelPanel panel(duel);
    auto d = StressDuelPanel::displayFor(duel);
    EXPECT_EQ(d.status, "Idle");
    EXPECT_TRUE(d.hostEnabled && d.joinEnabled);
    EXPECT_TRUE(d.rows.isEmpty());
    EXPECT_TRUE(d.winner.isEmpty());
    EXPECT_EQ(panel.codeField()->placeholderText(), "Room code");

    duel.host();
    d = StressDuelPanel::displayFor(duel);
    EXPECT_FALSE(d.hostEnabled);
    // Hosting does not block joining; a user may still enter someone else's code.
    EXPECT_TRUE(d.joinEnabled);
    ASSERT_EQ(d.rows.size(), 1);
    EXPECT_EQ(d.rows[0], qMakePair(QStringLiteral("Room"), duel.roomCode()));
    EXPECT_FALSE(d.statusIsError);

    // The field's text goes to the join as typed; a short code only changes the status.
    panel.codeField()->setText("ab1");
    // Buttons are picked by position: 0 hosts, 1 joins and 2 brings the duel back to idle. The
    // size check catches a button added or removed, but not a change of order.
    const QList<MinimalButton*> buttons = panel.findChildren<MinimalButton*>();
    ASSERT_EQ(buttons.size(), 3);
    buttons[1]->click();
    EXPECT_EQ(duel.statusText(), "Enter the 6-character room code");
    // A code of the wrong length is turned down before the phase changes, so the room already
    // hosted stays open.
    EXPECT_EQ(duel.phase(), DuelPhase::hosting);
    buttons[2]->click();
    EXPECT_EQ(duel.phase(), DuelPhase::idle);
    EXPECT_EQ(panel.codeField()->text(), "ab1");

    // This socket holds its port for the rest of the test, so the second service cannot listen
    // there and host() has to fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    auto setup = loopbackDuel();
    setup.listenPort = taken.serverPort();
    StressDuelService failing(quietMachine(), setup);
    failing.host();
    ASSERT_TRUE(test::spinUntil([&] { return failing.phase() == DuelPhase::failed; }));
    d = StressDuelPanel::displayFor(failing);
    EXPECT_TRUE(d.statusIsError);
    EXPECT_TRUE(d.hostEnabled && d.joinEnabled);
}

TEST_F(LabPanels, DuelCardFoldsThePanelAwayWhileTheDuelRunsOn) {
    StressDuelService duel(quietMachine(), loopbackDuel());
    test::RecordingCardHost host;
    LabDuelCard card(host, duel);
    card.show();
    EXPECT_EQ(card.header()->text(), "Stress duel (LAN)");
    EXPECT_EQ(card.header()->symbolName(), "chevron.down");
    EXPECT_FALSE(card.panel());
    QWidget* hint = card.hintFold()->content();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(hint)->text(), LabDuelCard::kFoldedHint);

    card.header()->click();
    ASSERT_TRUE(card.panel());
    test::drainMainThread();  // a child added to a shown card shows on the next turn
    EXPECT_TRUE(card.panel()->isVisible());
    EXPECT_EQ(card.header()->symbolName(), "chevron.up");
    EXPECT_FALSE(hint->isVisible());
    card.panel()->findChildren<MinimalButton*>().first()->click();
    ASSERT_EQ(duel.phase(), DuelPhase::hosting);
    // Typed so that the check after the next unfolding can tell a new panel, with an empty field,
    // from the old one kept and shown again.
    card.panel()->codeField()->setText("ab1");

    card.header()->click();
    EXPECT_FALSE(card.panel());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(card.header()->symbolName(), "chevron.down");
    EXPECT_EQ(duel.phase(), DuelPhase::hosting) << "folding leaves the duel to the service";
    card.header()->click();
    ASSERT_TRUE(card.panel());
    EXPECT_TRUE(card.panel()->codeField()->text().isEmpty()) << "a new panel each time";
    EXPECT_EQ(duel.phase(), DuelPhase::hosting);
    EXPECT_TRUE(host.toasts.isEmpty());
    // Folding left the room open, so the test closes it itself.
    duel.reset();
}

// The card's height over the fold: the hint's at rest, the panel's open, and
// steps between them; the panel built once for the unfolding and dropped once
// the fold has closed over it.
TEST_F(LabPanels, DuelCardUnfoldsAndFoldsInSteps) {
    // The test needs the fold to move over several frames; without animation there would be no
    // heights between the two ends.
    VantleMotion::setAnimationsEnabled(true);
    StressDuelService duel(quietMachine(), loopbackDuel());
    test::RecordingCardHost host;
    LabDuelCard card(host, duel);
    card.resize(320, card.heightForWidth(320));
    card.show();
    ASSERT_TRUE(test::drainMainThread());
    // Pending layout work is finished before measuring, otherwise the height could be that of an
    // earlier state.
    const auto restingHeight = [&] {
        test::settleLayouts();
        return card.heightForWidth(card.width());
    };
    const int folded = restingHeight();
    // Heights the card asked for while it moved, one per frame.
    QList<int> heights;
    // Spins until the fold stops and adds a height when it differs from the last, so a frame
    // without change leaves no duplicate. The result is false if the fold never comes to rest in
    // time.
    const auto follow = [&](FoldReveal* fold) {
        return test::spinUntil([&] {
            const int now = card.heightForWidth(card.width());
            if (heights.isEmpty() || heights.last() != now) heights.append(now);
            return !fold->isMoving();
        });
    };

    card.header()->click();
    // A QPointer turns null when its object is deleted, which lets the test see the panel go
    // without touching freed memory.
    const QPointer<StressDuelPanel> panel = card.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(card.panelFold()->isMoving());
    ASSERT_TRUE(follow(card.panelFold()));
    EXPECT_EQ(card.panel(), panel) << "one panel for the whole unfolding";
    const int open = restingHeight();
    EXPECT_GT(open, folded + 40);
    // At least four different heights rule out a jump from closed to open. The checks that follow
    // ask that the card never shrinks on the way and that some height lies strictly between the
    // two ends.
    ASSERT_GE(heights.size(), 4);
    for (qsizetype i = 1; i < heights.size(); ++i) EXPECT_LE(heights[i - 1], heights[i]) << "step " << i;
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](int h) { return h > folded && h < open; }));

    // Emptied so that the falling heights of the closing are judged without the rising ones from
    // the opening.
    heights.clear();
    card.header()->click();
    EXPECT_EQ(card.panel(), panel) << "the panel folds away before it goes";
    ASSERT_TRUE(follow(card.panelFold()));
    EXPECT_TRUE(panel.isNull());
    // The card must return to exactly its first height, so the dropped panel leaves no gap behind.
    EXPECT_EQ(restingHeight(), folded);
    for (qsizetype i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i - 1], heights[i]) << "step " << i;
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](int h) { return h > folded && h < open; }));
}

}  // namespace
}  // namespace vantle
