/*
 * Drives update checks from served manifest to alert, against a loopback server and a recording
 * presenter. A test sets the files to serve, starts a check, and runs the event loop until an
 * alert, signal, setting or callback shows that it got far enough. Only then does it read the
 * alerts, the shared status store and the stored settings. The offer test is the exception: it
 * builds the alert text and buttons directly from a decoded manifest, with no network.
 */
#include "updater/update_checker.h"

#include "settings/settings_keys.h"
#include "support/file_bytes.h"
#include "updater/update_host.h"
#include "updater/update_status_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantle {
namespace {

using test::HttpsTestServer;
using Choice = UpdateChecker::Choice;

// Adds nothing to the shared fixture and just gives these tests a suite name. Paths a test has not
// served answer 404, which is how the failure cases below are made.
class UpdateCheckTest : public test::UpdateHostTest {};

TEST(UpdateOffer, ListsEveryChannelAndOffersAtMostThreeBuilds) {
    const auto offer = [](const char* json) {
        // The decoded manifest is dereferenced unchecked, so each manifest passed in must decode.
        // The running version is fixed at v1.5.8, the line between an update and a switch of
        // channel.
        return UpdateChecker::updateOffer(UpdateCandidates::from(*VersionInfo::decode(json), "v1.5.8"), std::nullopt);
    };
    const struct {
        const char* manifest;
        // Builds newer than v1.5.8 come first, newest first; the rest follow with stable before
        // beta. So v1.5.0 stable precedes v1.5.1-beta in the last case, as neither is newer. A
        // channel missing from the manifest gets no button, and Later closes the list.
        QStringList buttons;
    } cases[] = {
        {R"({"latest":"v1.6.0"})", {"Install Stable", "Later"}},
        {R"({"latest":"v1.5.8","beta":"v1.5.0-beta","experimental":"v1.7.0-experimental"})",
         {"Install Experimental", "Install Stable", "Install Beta", "Later"}},
        {R"({"latest":"v1.6.0","beta":"v1.7.0-beta","experimental":"v1.8.0-experimental"})",
         {"Install Experimental", "Install Beta", "Install Stable", "Later"}},
        {R"({"latest":"v1.5.0","beta":"v1.5.1-beta"})", {"Install Stable", "Install Beta", "Later"}},
    };
    for (const auto& c : cases) EXPECT_EQ(offer(c.manifest).alert.buttons, c.buttons) << c.manifest;

    const auto mixed = UpdateChecker::updateOffer(
        UpdateCandidates::from(
            *VersionInfo::decode(
                R"({"latest":"v1.5.8","beta":"v1.5.0-beta","experimental":"v1.7.0-Experimental-arm64"})"),
            "v1.5.8"),
        QString("• faster"));
    EXPECT_EQ(mixed.alert.message, "Vantle Update Available");
    // The text lists channels in a fixed order, unlike the buttons. Stable equals the running
    // version and beta is older, so both read as a switch, and only the experimental build reads
    // as available. Its arm64 suffix is not shown.
    EXPECT_EQ(mixed.alert.informative,
              "You're running v1.5.8.\n"
              "• Stable: v1.5.8 (switch to stable channel).\n"
              "• Beta: v1.5.0 beta (switch to beta channel).\n"
              "• Experimental v1.7.0 Experimental is available (playground / toys).\n"
              "\nWhat's new:\n• faster\n"
              "\nPick which build to download and install. Vantle will restart when done.");
    // Runs parallel to the buttons without Later, so a button's index picks its channel.
    EXPECT_EQ(mixed.choices, QList<Choice>({Choice::experimental, Choice::stable, Choice::beta}));
}

TEST_F(UpdateCheckTest, TheLaunchCheckWeighsOnlyItsOwnChannelAndRespectsTheSnooze) {
    serve("/vantle/changelog.json", HttpsTestServer::Response::json(R"({"whats_new":[
        {"version":"v1.8.0-experimental","highlights":["exp note"]},{"channel":"stable","highlights":["stable note"]}]})"));

    // A newer stable alone: silent at launch, but stamped.
    serveManifest(R"({"latest":"v1.6.0"})");
    UpdateChecker::checkOnLaunch();
    // The stamp shows that the check got its answer. Without this wait, an empty alert list could
    // just mean that nothing had arrived yet.
    ASSERT_TRUE(test::spinUntil([&] { return defaults().contains(SettingsKeys::updateLastCheckAt); }));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_TRUE(presenter.alerts.isEmpty());

    // A newer experimental build: the alert, with that build's notes; "Later" snoozes all newer tags.
    serveManifest(R"({"latest":"v1.6.0","beta":"v1.7.0-beta","experimental":"v1.8.0-experimental"})");
    UpdateChecker::checkOnLaunch();
    ASSERT_TRUE(waitForAlerts(1));
    // The notes are those of the offered build: the changelog also holds a stable entry, which
    // must not be picked.
    EXPECT_TRUE(presenter.alerts[0].informative.contains("What's new:\n• exp note"));
    EXPECT_EQ(presenter.alerts[0].buttons.last(), "Later");
    ASSERT_TRUE(test::spinUntil([] {
        return UpdateStatusStore::isSnoozed({"v1.6.0", "v1.7.0-beta", "v1.8.0-experimental"});
    }));

    // Within the snooze: silent; a new experimental tag breaks it.
    const qsizetype served = https.server.requests().size();
    UpdateChecker::checkOnLaunch();
    // The time stamp exists already from the first check, so a growing request count is what shows
    // that this check reached the server.
    ASSERT_TRUE(test::spinUntil([&] { return https.server.requests().size() > served; }));
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(presenter.alerts.size(), 1);
    // Only the experimental tag changes, to one that was not among the three snoozed.
    serveManifest(R"({"latest":"v1.6.0","beta":"v1.7.0-beta","experimental":"v1.9.0-experimental"})");
    UpdateChecker::checkOnLaunch();
    ASSERT_TRUE(waitForAlerts(2));
}

TEST_F(UpdateCheckTest, TheManualCheckReportsEveryOutcome) {
    // The manifest names the running version itself, which is not newer than itself, so there is
    // nothing to offer.
    serveManifest(R"({"latest":"v1.5.8"})");
    UpdateChecker::checkNow();
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(presenter.alerts[0].message, "You're Up to Date");
    EXPECT_EQ(presenter.alerts[0].informative,
              "Vantle v1.5.8 is the newest build on your channel, or no newer release is available yet.");

    // A newer stable with "beta" null: the stable line only, no notes (no changelog).
    serveManifest(R"({"latest":"v1.6.0","beta":null})");
    UpdateChecker::checkNow();
    ASSERT_TRUE(waitForAlerts(2));
    EXPECT_EQ(presenter.alerts[1].buttons, QStringList({"Install Stable", "Later"}));
    EXPECT_FALSE(presenter.alerts[1].informative.contains("Beta"));
    EXPECT_FALSE(presenter.alerts[1].informative.contains("What's new"));

    // Every path now answers 404. The server does reply, but a reply without a usable manifest is
    // reported like an unreachable one.
    files.clear();
    UpdateChecker::checkNow();
    ASSERT_TRUE(waitForAlerts(3));
    EXPECT_EQ(presenter.alerts[2].message, "Could Not Check for Updates");
    EXPECT_EQ(presenter.alerts[2].informative, "Could not reach the update server (" +
                                                   UpdateChecker::productPageText() +
                                                   "). Check your internet connection and try again.");
}

// No network: the card said "Checked now" with nothing checked. A check that
// nothing answered keeps the last good one's time, stored too, and says it
// failed until one is answered.
TEST_F(UpdateCheckTest, AFailedCheckKeepsTheLastGoodTimeAndSaysItFailed) {
    UpdateStatusStore& status = UpdateStatusStore::shared();
    serveManifest(R"({"latest":"v1.5.8"})");
    UpdateChecker::checkNow();
    ASSERT_TRUE(waitForAlerts(1));
    ASSERT_TRUE(status.lastCheckAt());
    // Copied before the failures, so that later reads of the shared store are compared with a
    // fixed value.
    const QDateTime good = *status.lastCheckAt();
    // Read from the settings as well, since the time in memory and the stored one could drift
    // apart.
    const double stored = defaults().doubleValue(SettingsKeys::updateLastCheckAt).value_or(0);
    EXPECT_FALSE(status.lastCheckFailed());

    files.clear();
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "the button" : "the launch check");
        const qsizetype alerts = presenter.alerts.size();
        // Attached before the check starts, so the relabelling done by the button at once is
        // counted too.
        QSignalSpy relabelled(&status, &UpdateStatusStore::lastCheckLabelChanged);
        manual ? UpdateChecker::checkNow() : UpdateChecker::checkOnLaunch();
        // The button relabels first, with the time since the last check.
        ASSERT_TRUE(test::spinUntil([&] { return relabelled.size() >= (manual ? 2 : 1); }));
        // Gives a stray alert time to arrive; the launch check must add none, the button exactly
        // one.
        ASSERT_TRUE(waitForQuiet());
        EXPECT_EQ(presenter.alerts.size(), alerts + (manual ? 1 : 0));
        EXPECT_EQ(status.lastCheckAt(), good);
        EXPECT_EQ(defaults().doubleValue(SettingsKeys::updateLastCheckAt).value_or(0), stored);
        EXPECT_TRUE(status.lastCheckFailed());
        EXPECT_TRUE(status.lastCheckLabel().startsWith(QString::fromUtf8("Could not check for updates · Checked ")))
            << status.lastCheckLabel().toStdString();
    }

    serveManifest(R"({"latest":"v1.5.8"})");
    UpdateChecker::checkNow();
    ASSERT_TRUE(test::spinUntil([&] { return !status.lastCheckFailed(); }));
    EXPECT_EQ(status.lastCheckLabel(), "Checked now");
    // Not strictly greater, because both good checks can fall within the same clock tick.
    EXPECT_GE(*status.lastCheckAt(), good);
}

// Fails closed: an error page, even one whose body would decode, moves on to the
// next address, on the pinned session only, and a redirect off the list is refused.
TEST_F(UpdateCheckTest, OnlyAnAnswerOf200FromAnAllowedHostCounts) {
    // The body is a valid manifest for v9.0, so the 500 status alone must cause its rejection.
    serve("/vantle/version.json", HttpsTestServer::Response::json(R"({"latest":"v9.0"})", 500));
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // manifest. A plain optional could not tell a failure from no answer yet.
    std::optional<std::optional<VersionInfo>> result;
    qsizetype requestsWhenDone = 0;
    // Counted as the answer arrives: a finished check also refreshes the published
    // hashes, whose requests may reach the server before the loop gets back here.
    UpdateChecker::fetchManifest({UpdateChecker::primaryManifestURL(), UpdateChecker::secondaryManifestURL()},
                                 [&](std::optional<VersionInfo> info) {
                                     result = info;
                                     requestsWhenDone = https.server.requests().size();
                                 });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(requestsWhenDone, 2) << "one request per address, no second session";

    // Emptied so that the next wait cannot end on the previous answer.
    result.reset();
    serve("/vantle/version.json", HttpsTestServer::Response::redirect(QUrl("https://elsewhere.invalid/version.json")));
    UpdateChecker::fetchManifest({UpdateChecker::primaryManifestURL()},
                                 [&](std::optional<VersionInfo> info) { result = info; });
    ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
}

TEST_F(UpdateCheckTest, AManifestOfKilobytesIsNotRead) {
    for (const auto& [padding, read] : {std::pair{0, true}, {64 * 1024, false}}) {
        // Trailing spaces are valid JSON, so size is the only difference between the cases. The
        // manifest is 19 bytes, read as it is and refused at 65555; the test does not pin where
        // between them the limit lies.
        serveManifest(R"({"latest":"v1.6.0"})" + QByteArray(padding, ' '));
        std::optional<std::optional<VersionInfo>> result;
        UpdateChecker::fetchManifest({UpdateChecker::primaryManifestURL()},
                                     [&](std::optional<VersionInfo> info) { result = info; });
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->has_value(), read) << padding;
    }
}

// Every release's notes fit in well under a mebibyte; past it none is read.
TEST_F(UpdateCheckTest, AChangelogPastAMebibyteIsNotRead) {
    for (const auto& [padding, read] : {std::pair{1024, true}, {1 << 20, false}}) {
        // The padding sits inside a string member, so the document stays valid at both sizes. The
        // larger padding alone is 1048576 bytes, which the rest of the JSON pushes past a
        // mebibyte.
        serve("/vantle/changelog.json",
              HttpsTestServer::Response::json(R"({"whats_new":[{"version":"v1.6.0","highlights":["note"]}],"pad":")" +
                                              QByteArray(padding, ' ') + R"("})"));
        std::optional<std::optional<QString>> result;
        UpdateChecker::fetchChangelogNotes("v1.6.0", "stable", [&](std::optional<QString> notes) { result = notes; });
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->has_value(), read) << padding;
    }
}

TEST_F(UpdateCheckTest, PickingABuildStartsItsInstallAndAStepBackNeedsAConfirmation) {
    // The install itself is the pipeline's test; here no manifest is served, so it fails at the download.
    presenter.answer = [](const UpdateAlert& alert) { return alert.message == "Install an Older Build?" ? 1 : -1; };
    // Older than the running v1.5.8, so a confirmation comes first. The presenter answers it with
    // 1, which declines.
    UpdateChecker::requestInstall("v1.5.0");
    ASSERT_TRUE(waitForAlerts(1));
    // Without this wait, an install that started despite the refusal might not have reached the
    // panel yet.
    ASSERT_TRUE(waitForQuiet());
    EXPECT_EQ(presenter.alerts.size(), 1);
    EXPECT_TRUE(presenter.panelEvents.isEmpty()) << "nothing starts without the confirmation";

    // Newer than v1.5.8, so no confirmation is asked: the second alert is already the failed
    // download.
    UpdateChecker::requestInstall("v1.9.0-arm64");
    ASSERT_TRUE(waitForAlerts(2));
    // The panel opens before the download is tried, so it is recorded even though the update
    // fails.
    EXPECT_EQ(presenter.panelEvents.first(), "show v1.9.0-arm64");
    EXPECT_EQ(presenter.alerts[1].message, "Update Failed");
    const QString text = QString::fromUtf8(test::readFile(UpdateInstaller::updateLogPath()));
    EXPECT_TRUE(text.contains("] Update requested for v1.9.0-arm64 from v1.5.8\n"));
    // The zip name is built from the whole tag, arm64 suffix included, unlike the shortened form
    // shown in alerts.
    EXPECT_TRUE(text.contains("Resolved zip: Vantle-v1.9.0-arm64.zip"));
}

}  // namespace
}  // namespace vantle
