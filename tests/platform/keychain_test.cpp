/*
 * Drives the keychain's read, write and remove through the states a secret service can be in:
 * running, restarted, locked, stopped, and present but not answering. The first tests call
 * Keychain directly and compare exact statuses, because callers must be able to tell a missing
 * item from one that can't be reached. The later ones queue calls with Keychain::later, spin the
 * event loop until the results arrive, and measure how long the main thread was held up. The last
 * one stops the queue with calls still waiting in it.
 */
#include "platform/keychain.h"

#include "platform/secret_service_probe.h"
#include "support/event_loop.h"
#include "support/main_thread_beat.h"
#include "support/own_process.h"
#include "support/stalled_secret_service.h"
#include "support/test_keyring.h"

#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vantle {
namespace {

using platform::Keychain;
using platform::SecretServiceProbe;
using Status = Keychain::Status;

const QString kService = QStringLiteral("app.vantle.test");

TEST(Keychain, StoresReplacesAndRemovesItemsThatOutliveTheDaemon) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    EXPECT_EQ(Keychain::read(kService, "a").status, Status::NotFound);
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end. It counts three escaped bytes, a space, six letters and a newline: 11.
    const QByteArray binary("\x00\x01\xff sealed\n", 11);
    ASSERT_EQ(Keychain::write(kService, "a", binary), Status::Ok);
    // A second write to the same account replaces the data, so the read below gives 12 bytes and
    // not the first 11.
    ASSERT_EQ(Keychain::write(kService, "a", binary + "2"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, "a").data, binary + "2");

    keyring.stop();
    ASSERT_TRUE(keyring.start());
    const Keychain::Item again = Keychain::read(kService, "a");
    EXPECT_EQ(again.status, Status::Ok);
    EXPECT_EQ(again.data, binary + "2");

    EXPECT_EQ(Keychain::remove(kService, "a"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, "a").status, Status::NotFound);
    // Removing an item that is already gone still counts as Ok, so a caller need not check first.
    EXPECT_EQ(Keychain::remove(kService, "a"), Status::Ok);
}

TEST(Keychain, ALockedKeyringIsNeverReportedAsMissingItems) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_EQ(Keychain::write(kService, "kept", "secret"), Status::Ok);
    ASSERT_TRUE(keyring.lock());
    EXPECT_EQ(Keychain::read(kService, "kept").status, Status::Locked);
    // Even an account that was never written answers Locked. NotFound here would tell a caller
    // that nothing is stored, when nobody could look.
    EXPECT_EQ(Keychain::read(kService, "never-written").status, Status::Locked);
    // The write just has to fail; which failure it reports is left open.
    EXPECT_NE(Keychain::write(kService, "new", "secret"), Status::Ok);
}

TEST(Keychain, WithoutASecretServiceNothingIsStored) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::TestKeyring keyring;
    ASSERT_TRUE(keyring.start());
    ASSERT_EQ(Keychain::write(kService, "kept", "secret"), Status::Ok);
    keyring.stop();
    EXPECT_EQ(Keychain::read(kService, "kept").status, Status::NoService);
    EXPECT_EQ(Keychain::write(kService, "kept", "other"), Status::NoService);
    EXPECT_EQ(Keychain::remove(kService, "kept"), Status::NoService);
    ASSERT_TRUE(keyring.start());
    // The original value is back, so neither the write of "other" nor the remove was kept and
    // carried out after the restart.
    EXPECT_EQ(Keychain::read(kService, "kept").data, QByteArray("secret"));
}

// scripts/with-test-services gives every test program a keyring on its
// session bus, so nothing there starts one on demand with a test's home.
TEST(Keychain, TheTestSessionHasAnOpenKeyring) {
    // The session's keyring is shared with other test programs, so a random account keeps this
    // item from meeting theirs, and the remove below leaves nothing behind.
    const QString account = "session-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_EQ(Keychain::write(kService, account, "session"), Status::Ok);
    EXPECT_EQ(Keychain::read(kService, account).data, QByteArray("session"));
    EXPECT_EQ(Keychain::remove(kService, account), Status::Ok);
}

using Behaviour = test::StalledSecretService::Behaviour;

// A service that holds the keyring's job, or every question before it: each
// call fails once its own limit has passed, one after the other, while the
// main thread, which only asked, goes on.
class KeychainOnAStalledService : public ::testing::TestWithParam<Behaviour> {};

TEST_P(KeychainOnAStalledService, EachCallFailsAtItsLimitWhileTheMainThreadGoesOn) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::StalledSecretService service(GetParam());
    ASSERT_TRUE(service.isRunning());
    const int limitMs = test::StalledSecretService::callLimitMs(GetParam());
    test::MainThreadBeat beat;
    QObject caller;
    // Each call's status and how long it took, timed where it runs.
    struct Answer {
        Status status;
        qint64 tookMs;
    };
    // Starts the clock when the wrapped call begins, not when it is queued. Calls run one after
    // the other, so timing from the request would charge the third with the waits of the first
    // two.
    const auto timed = [](std::function<Status()> call) {
        return [call] {
            QElapsedTimer clock;
            clock.start();
            const Status status = call();
            return Answer{status, clock.elapsed()};
        };
    };
    QList<Answer> answers;
    const auto note = [&answers](const Answer& answer) { answers.append(answer); };
    Keychain::later(&caller, timed([] { return Keychain::read(kService, "a").status; }), note);
    Keychain::later(&caller, timed([] { return Keychain::write(kService, "a", "secret"); }), note);
    Keychain::later(&caller, timed([] { return Keychain::remove(kService, "a"); }), note);
    const int givenUpWithinMs = test::StalledSecretService::kGivenUpWithinMs;
    // Room for three calls in a row, each at its upper bound, plus ten seconds of slack.
    ASSERT_TRUE(test::spinUntil([&] { return answers.size() == 3; }, 3 * givenUpWithinMs + 10'000))
        << "three calls not given up on in time";
    EXPECT_LT(beat.longestGapMs(), 1000) << "the main thread waited";
    for (const Answer& answer : answers) {
        EXPECT_EQ(answer.status, Status::Failed);
        // A coarse timer may fire up to 5 % early.
        EXPECT_GE(answer.tookMs, limitMs * 95 / 100);
        EXPECT_LT(answer.tookMs, givenUpWithinMs);
    }
    // At least one call did reach the service, so the failures come from its stalling and not from
    // there being nothing to ask.
    EXPECT_GE(service.heldCalls(), 1);
}

INSTANTIATE_TEST_SUITE_P(, KeychainOnAStalledService, ::testing::Values(Behaviour::halfAnswering, Behaviour::silent),
                         [](const ::testing::TestParamInfo<Behaviour>& info) { return test::nameOf(info.param); });

// At quit the queue stops after the call under way: those not begun never
// reach the service, and nothing waits for them.
TEST(Keychain, QuitDropsTheCallsNotBegun) {
    VANTLE_RUN_IN_OWN_PROCESS();
    test::StalledSecretService service(Behaviour::silent);
    ASSERT_TRUE(service.isRunning());
    QObject caller;
    for (int call = 0; call < 4; ++call) {
        Keychain::later(
            &caller, [] { return Keychain::read(kService, "a").status; }, [](const Status&) {});
    }
    // Waits until the first call is held by the service, with three more queued behind it.
    // Stopping earlier could find no call under way.
    ASSERT_TRUE(test::spinUntil([&] { return service.heldCalls() == 1; }));
    // Long enough for the one call under way to time out, with two seconds to spare.
    const auto limit = std::chrono::milliseconds(SecretServiceProbe::kCallTimeoutMs + 2000);
    EXPECT_TRUE(platform::stopLiveQueues(limit)) << "the queue went on with the calls not begun";
    EXPECT_EQ(service.heldCalls(), 1);
}

}  // namespace
}  // namespace vantle
