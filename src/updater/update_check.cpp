// The check itself: fetches, the decision, the alerts and the install request.
#include "updater/update_checker.h"

#include "foundation/build_channel.h"
#include "foundation/pinned_session.h"
#include "settings/developer_mode_store.h"
#include "updater/launch_at_login.h"
#include "updater/release_tag_order.h"
#include "updater/update_installer.h"
#include "updater/update_presenter.h"
#include "updater/update_status_store.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vantle {
namespace {

// Applies to each address anew, so two addresses that do not answer can hold a check for about 24
// seconds.
constexpr int kManifestTimeoutMs = 12'000;
constexpr int kChangelogTimeoutMs = 8'000;
// The manifest names a few builds and their hashes, about a kilobyte; the
// changelog holds every release's notes.
constexpr qint64 kMaxManifestBytes = 64 * 1024;
constexpr qint64 kMaxChangelogBytes = 1 << 20;

// Tries each address in turn on the pinned session; the first answer of 200
// whose body `accepts` takes ends it. Nothing falls back to a session without
// the allow-list, and a status other than 200 (an error page) never counts.
void fetchFirst(QList<QUrl> urls, PinnedSession::Limits limits, std::function<bool(const QByteArray&)> accepts,
                std::function<void(std::optional<QByteArray>)> done) {
    // Ends the recursion: the addresses are used up, or none were given.
    if (urls.isEmpty()) {
        done(std::nullopt);
        return;
    }
    // `urls` is this call's own copy, so the callback captures what is left of it: from A and B, A
    // is asked now and a list of just B goes on to the next call.
    const QUrl url = urls.takeFirst();
    UpdateChecker::session().get(
        url, QCoreApplication::instance(),
        [urls, limits, accepts, done](const PinnedSession::Response& response) {
            if (response.failure == PinnedSession::Failure::none && response.httpStatus == 200 && response.body &&
                accepts(*response.body)) {
                done(*response.body);
                return;
            }
            fetchFirst(urls, limits, accepts, done);
        },
        limits);
}

// All or nothing: one entry that is no object makes the whole body unusable. fetchChangelogNotes
// uses this both to accept a body and to read it, so the two cannot disagree.
std::optional<QJsonArray> changelogEntries(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue entries = document.object().value(QLatin1String("whats_new"));
    if (!entries.isArray()) return std::nullopt;
    for (const QJsonValue& entry : entries.toArray())
        if (!entry.isObject()) return std::nullopt;
    return entries.toArray();
}

// Without a presenter the answer is -1, which is no button's index. Callbacks have to take it as
// "nothing chosen": the update offer snoozes and the question about an older build cancels.
void show(
    const UpdateAlert& alert, std::function<void(int)> answered = [](int) {}) {
    if (UpdatePresenter* presenter = UpdateChecker::presenter()) {
        presenter->showAlert(alert, std::move(answered));
    } else {
        answered(-1);
    }
}

void openProductPage() {
    if (UpdatePresenter* presenter = UpdateChecker::presenter()) presenter->openURL(UpdateChecker::productPageURL());
}

// The panel is asked for before the install begins. Without a presenter the install still runs,
// only without a panel.
void startInstall(const QString& version) {
    if (UpdatePresenter* presenter = UpdateChecker::presenter()) presenter->showProgressPanel(version);
    UpdateInstaller::install(version);
}

}  // namespace

// The body is decoded once to decide whether to accept it or try the next address, and once more
// to hand it on. UpdateStatusStore is told before `done` runs, so an alert raised from there comes
// after the store has the outcome.
void UpdateChecker::fetchManifest(const QList<QUrl>& urls, std::function<void(std::optional<VersionInfo>)> done) {
    fetchFirst(
        urls, {kManifestTimeoutMs, kMaxManifestBytes},
        [](const QByteArray& body) { return VersionInfo::decode(body).has_value(); },
        [done](std::optional<QByteArray> body) {
            // Nothing that answered is no check: the last good one's time stays.
            if (body) {
                UpdateStatusStore::shared().markChecked(body);
            } else {
                UpdateStatusStore::shared().markCheckFailed();
            }
            done(body ? VersionInfo::decode(*body) : std::nullopt);
        });
}

// Takes the same route as fetchManifest but leaves UpdateStatusStore alone, so it does not count
// as a check.
void UpdateChecker::fetchVersionManifest(const QList<QUrl>& urls,
                                         std::function<void(std::optional<VersionManifest>)> done) {
    fetchFirst(
        urls, {kManifestTimeoutMs, kMaxManifestBytes},
        [](const QByteArray& body) { return VersionManifest::decode(body).has_value(); },
        [done](std::optional<QByteArray> body) { done(body ? VersionManifest::decode(*body) : std::nullopt); });
}

// The same address is listed twice, which gives a failed fetch one more try. `done` gets none both
// when nothing usable arrived and when no entry fits.
void UpdateChecker::fetchChangelogNotes(const QString& version, const QString& channel,
                                        std::function<void(std::optional<QString>)> done) {
    fetchFirst(
        {changelogURL(), changelogURL()}, {kChangelogTimeoutMs, kMaxChangelogBytes},
        [](const QByteArray& body) { return changelogEntries(body).has_value(); },
        [version, channel, done](std::optional<QByteArray> body) {
            if (!body) return done(std::nullopt);
            // changelogEntries cannot be empty here: the same bytes already passed it as the
            // acceptance test.
            done(changelogNotes(*changelogEntries(*body), version, channel));
        });
}

// Looks at the outcome of the previous update before it asks for a new manifest. This check is
// silent when the fetch fails; checkNow shows an alert for that.
void UpdateChecker::checkOnLaunch() {
    UpdateInstaller::checkPreviousUpdateResult();
    // Registered again with the program's path now, in case it moved.
    if (LaunchAtLogin::isEnabled()) LaunchAtLogin::setLaunchAtLogin(true);
    // The second address is asked only when the first gives no manifest that decodes.
    fetchManifest({primaryManifestURL(), secondaryManifestURL()}, [](std::optional<VersionInfo> info) {
        if (info) handleVersionInfo(*info, false);
    });
}

// The user pressed for an answer, so each outcome leads to one: an offer, "up to date" or a
// failure alert. The label and the checksums are refreshed first, without waiting for the network.
void UpdateChecker::checkNow() {
    auto& store = UpdateStatusStore::shared();
    store.refreshLastCheckLabel();
    store.refreshChecksums();
    fetchManifest({primaryManifestURL(), secondaryManifestURL()}, [](std::optional<VersionInfo> info) {
        if (info) {
            handleVersionInfo(*info, true);
        } else {
            showCheckFailedAlert();
        }
    });
}

// The launch check and the manual check part here. With only a newer stable build, the launch
// check stays silent while the manual one offers it; the manual one also ignores a snooze.
void UpdateChecker::handleVersionInfo(const VersionInfo& info, bool manual) {
    const UpdateCandidates candidates = UpdateCandidates::from(info, BuildChannel::appVersion());
    if (!manual) {
        // The build's own channel decides at launch; other channels wait for the button.
        if (!candidates.experimentalNewer) return;
        // Asked with the list of newer tags that showUpdateAlert passes to snooze. Both have to
        // come from UpdateCandidates in the same order and form.
        if (UpdateStatusStore::isSnoozed(candidates.newer)) return;
        presentUpdate(candidates);
        return;
    }
    if (!candidates.anyNewer()) {
        showUpToDateAlert();
        return;
    }
    presentUpdate(candidates);
}

// Picks the one build whose notes are shown; updateOffer chooses the buttons separately. Newer
// builds come first, with beta considered only on a prerelease build. From handleVersionInfo, the
// last three branches are reached when beta alone is newer and the running build is no prerelease.
void UpdateChecker::presentUpdate(const UpdateCandidates& candidates) {
    QString tag;
    QString channel;
    if (candidates.experimentalNewer) {
        tag = candidates.experimental, channel = QStringLiteral("experimental");
    } else if (BuildChannel::isPrerelease() && candidates.betaNewer) {
        tag = candidates.beta, channel = QStringLiteral("beta");
    } else if (candidates.stableNewer) {
        tag = candidates.latest, channel = QStringLiteral("stable");
    } else if (!candidates.experimental.isEmpty()) {
        tag = candidates.experimental, channel = QStringLiteral("experimental");
    } else if (!candidates.beta.isEmpty()) {
        tag = candidates.beta, channel = QStringLiteral("beta");
    } else {
        tag = candidates.latest, channel = QStringLiteral("stable");
    }
    // The alert waits for this fetch but does not depend on it: without notes it is shown with
    // that part left out.
    fetchChangelogNotes(tag, channel,
                        [candidates](std::optional<QString> notes) { showUpdateAlert(candidates, notes); });
}

// The switch has no default, so a compiler can warn when a new Choice is not handled. The last
// return covers a value outside the enum.
QString UpdateChecker::tagOf(const UpdateCandidates& candidates, Choice choice) {
    switch (choice) {
    case Choice::experimental: return candidates.experimental;
    case Choice::beta: return candidates.beta;
    case Choice::stable: return candidates.latest;
    }
    return {};
}

// Builds the words and buttons without showing anything. `choices` and the buttons run in
// parallel: button i stands for choices[i], and "Later" comes after them at index choices.size().
UpdateChecker::UpdateOffer UpdateChecker::updateOffer(const UpdateCandidates& c, const std::optional<QString>& notes) {
    QStringList lines;
    lines << QStringLiteral("You're running ") + prettyVersion(BuildChannel::appVersion()) + u'.';
    // Stable has a line and a button even when it is not newer; the wording then offers a switch
    // of channel. Beta and experimental appear only when the manifest names them.
    lines << (c.stableNewer ? QStringLiteral("• Stable ") + prettyVersion(c.latest) +
                                  QStringLiteral(" is available (production-ready).")
                            : QStringLiteral("• Stable: ") + prettyVersion(c.latest) +
                                  QStringLiteral(" (switch to stable channel)."));
    if (!c.beta.isEmpty()) {
        lines << (c.betaNewer ? QStringLiteral("• Beta ") + prettyVersion(c.beta) +
                                    QStringLiteral(" is available (power-user Lab + AI providers).")
                              : QStringLiteral("• Beta: ") + prettyVersion(c.beta) +
                                    QStringLiteral(" (switch to beta channel)."));
    }
    if (!c.experimental.isEmpty()) {
        lines << (c.experimentalNewer ? QStringLiteral("• Experimental ") + prettyVersion(c.experimental) +
                                            QStringLiteral(" is available (playground / toys).")
                                      : QStringLiteral("• Experimental: ") + prettyVersion(c.experimental) +
                                            QStringLiteral(" (switch to experimental)."));
    }
    if (notes && !notes->isEmpty()) lines << QStringLiteral("\nWhat's new:") << *notes;
    lines << QStringLiteral("\nPick which build to download and install. Vantle will restart when done.");

    UpdateOffer offer;
    QList<Choice>& choices = offer.choices;
    // The order matters because the first button is the default. Newer experimental leads, then
    // newer beta on a prerelease build, then stable; channels not yet added follow. A prerelease
    // build with a newer beta and an experimental build that is not newer gets beta, stable,
    // experimental.
    if (c.experimentalNewer && !c.experimental.isEmpty()) choices << Choice::experimental;
    if (!c.beta.isEmpty() && BuildChannel::isPrerelease() && c.betaNewer) choices << Choice::beta;
    choices << Choice::stable;
    if (!choices.contains(Choice::beta) && !c.beta.isEmpty()) choices << Choice::beta;
    if (!choices.contains(Choice::experimental) && !c.experimental.isEmpty()) choices << Choice::experimental;
    choices = choices.mid(0, 3);

    offer.alert.style = UpdateAlert::Style::informational;
    offer.alert.message = QStringLiteral("Vantle Update Available");
    offer.alert.informative = lines.join(u'\n');
    // Has to keep the order of `choices`, since the answer comes back as a button index.
    for (Choice choice : choices) offer.alert.buttons << title(choice);
    offer.alert.buttons << QStringLiteral("Later");
    return offer;
}

void UpdateChecker::showUpdateAlert(const UpdateCandidates& candidates, const std::optional<QString>& notes) {
    const UpdateOffer offer = updateOffer(candidates, notes);
    // Captures copies, as the answer may come after this function has returned and `offer` is
    // gone.
    show(offer.alert, [candidates, choices = offer.choices](int pressed) {
        // With two choices, 0 and 1 install, 2 is "Later" and -1 means no alert could be shown;
        // the last two both snooze.
        if (pressed >= 0 && pressed < choices.size()) {
            requestInstall(tagOf(candidates, choices.at(pressed)));
        } else {
            // Snoozes all the newer tags of this offer, not just the one whose notes were shown.
            UpdateStatusStore::shared().snooze(candidates.newer, UpdateStatusStore::kSnoozeHours);
        }
    });
}

// With no buttons of its own the alert needs no answer, so the default callback of show() is
// enough. The text covers both a current build and a channel without a newer release.
void UpdateChecker::showUpToDateAlert() {
    show({UpdateAlert::Style::informational,
          QStringLiteral("You're Up to Date"),
          QStringLiteral("Vantle ") + prettyVersion(BuildChannel::appVersion()) +
              QStringLiteral(" is the newest build on your channel, or no newer release is available yet."),
          {}});
}

void UpdateChecker::showCheckFailedAlert() {
    show({UpdateAlert::Style::warning,
          QStringLiteral("Could Not Check for Updates"),
          QStringLiteral("Could not reach the update server (") + productPageText() +
              QStringLiteral("). Check your internet connection and try again."),
          {}});
}

// Only button 0 acts; "OK" and the -1 given without a presenter leave things as they are.
void UpdateChecker::showPreviousUpdateFailedAlert(const QString& message) {
    show({UpdateAlert::Style::warning,
          QStringLiteral("Previous Update Did Not Complete"),
          message + QStringLiteral("\n\nCheck ") + UpdateInstaller::updateLogDisplayPath() +
              QStringLiteral(" or download the App ZIP from ") + productPageText() + u'.',
          {QStringLiteral("Open Website"), QStringLiteral("OK")}},
         [](int pressed) {
             if (pressed == 0) openProductPage();
         });
}

// The request is logged before anything is decided, so a cancelled install leaves two lines in the
// update log: the request and the cancellation. A newer build starts at once, anything else only
// after the user confirms.
void UpdateChecker::requestInstall(const QString& version) {
    const QString running = BuildChannel::appVersion();
    UpdateInstaller::appendUpdateLog(QStringLiteral("Update requested for ") + version + QStringLiteral(" from ") +
                                     running);
    DeveloperModeStore::shared().log(QStringLiteral("update install requested → ") + version, QStringLiteral("update"));
    // Running 1.3.0-beta and choosing stable 1.2.0 does not pass here and leads to the question
    // below; so does choosing the running version itself.
    if (ReleaseTagOrder::isNewer(version, running)) {
        startInstall(version);
        return;
    }
    // Going back to an older (or the same) build is the user's call, made knowingly.
    show({UpdateAlert::Style::warning,
          QStringLiteral("Install an Older Build?"),
          QStringLiteral("Vantle ") + prettyVersion(version) + QStringLiteral(" is not newer than the running ") +
              prettyVersion(running) + QStringLiteral(". Install it anyway?"),
          {QStringLiteral("Install"), QStringLiteral("Cancel")}},
         [version](int pressed) {
             // Installing needs an explicit press of the first button; "Cancel" and a missing
             // presenter both end in the log line.
             if (pressed == 0) {
                 startInstall(version);
             } else {
                 UpdateInstaller::appendUpdateLog(QStringLiteral("Install of ") + version +
                                                  QStringLiteral(" cancelled: not newer"));
             }
         });
}

}  // namespace vantle
