#pragma once

#include "updater/update_alert.h"
#include "updater/update_candidates.h"
#include "updater/version_info.h"
#include "updater/version_manifest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vantle {

class PinnedSession;
class UpdatePresenter;

// The update check: where the update files live, how release tags are shown
// (their order: `ReleaseTagOrder`), the manifest and changelog fetches, the decision and its alerts.
// Everything but the pure functions runs on the main thread.
class UpdateChecker {
public:
    UpdateChecker() = delete;

    // The install buttons of the update alert, in this order.
    enum class Choice { experimental, beta, stable };
    static QString title(Choice choice);

    static QUrl primaryManifestURL();
    static QUrl secondaryManifestURL();
    static QUrl changelogURL();
    static QUrl productPageURL();
    // The repository's release downloads: + version + "/" + ZIP name.
    static QUrl releaseDownloadsURL();
    // The product page without scheme and trailing "/", as the alerts name it.
    static QString productPageText();
    // Another update host and session (a loopback server in tests); a null
    // session brings back the maker's host over the shared pinned session.
    static void useServer(PinnedSession* session, const QUrl& base = {}, const QUrl& releaseDownloads = {});
    static PinnedSession& session();
    static void setPresenter(UpdatePresenter* presenter);
    static UpdatePresenter* presenter();

    static QString prettyVersion(const QString& tag);
    static constexpr qsizetype kMaxShownTagChars = 64;

    // The notes of the changelog entry for a version (else the first of its
    // channel): up to three bullet lines, or none.
    static std::optional<QString> changelogNotes(const QJsonArray& entries, const QString& version,
                                                 const QString& channel);
    static std::optional<QString> changelogItemLine(const QJsonObject& item);

    // Tries each address in turn on the pinned session; the first answer of
    // 200 whose body decodes wins. The check time is stamped before `done` runs.
    static void fetchManifest(const QList<QUrl>& urls, std::function<void(std::optional<VersionInfo>)> done);
    // The same for the full manifest, without stamping the check time.
    static void fetchVersionManifest(const QList<QUrl>& urls, std::function<void(std::optional<VersionManifest>)> done);
    static void fetchChangelogNotes(const QString& version, const QString& channel,
                                    std::function<void(std::optional<QString>)> done);

    // 20 s after launch: the previous install's result, the login item, then a
    // silent check of the build's own channel that respects the snooze.
    static void checkOnLaunch();
    // The Settings button: every channel, no snooze, failures reported.
    static void checkNow();
    static void handleVersionInfo(const VersionInfo& info, bool manual);
    static void presentUpdate(const UpdateCandidates& candidates);

    struct UpdateOffer {
        UpdateAlert alert;  // its buttons: one per choice, then "Later"
        QList<Choice> choices;
    };
    static UpdateOffer updateOffer(const UpdateCandidates& candidates, const std::optional<QString>& notes);
    static QString tagOf(const UpdateCandidates& candidates, Choice choice);
    static void showUpdateAlert(const UpdateCandidates& candidates, const std::optional<QString>& notes);
    static void showUpToDateAlert();
    static void showCheckFailedAlert();
    static void showPreviousUpdateFailedAlert(const QString& message);

    // The user picked a build: logs it, opens the progress panel and starts
    // the install. A tag that is not newer than the running build is installed
    // only after the user confirms the step back.
    static void requestInstall(const QString& version);
};

}  // namespace vantle
