// The install pipeline: manifest, download with its checks, extraction,
// verification, and the hand-over to the installation.
#include "updater/update_installer.h"

#include "foundation/build_channel.h"
#include "foundation/pinned_session.h"
#include "platform/serial_queue.h"
#include "settings/developer_mode_store.h"
#include "settings/settings_keys.h"
#include "updater/bundle_installation.h"
#include "updater/file_checksum.h"
#include "updater/tree_removal.h"
#include "updater/update_checker.h"
#include "updater/update_presenter.h"
#include "updater/update_status_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace vantle {
namespace {

// A file of exactly this size passes, because checkDownloadedFile refuses only smaller ones.
constexpr qint64 kMinimumZipBytes = 1'400'000;
// 64 MiB, 67,108,864 bytes. It limits both the download and the later hash read, so the two must
// stay in step.
constexpr qint64 kMaximumZipBytes = qint64(64) << 20;
constexpr int kDownloadTimeoutMs = 15 * 60 * 1000;
// A download slower than this is stalled: a trickle would otherwise hold the
// panel for the whole timeout of each address in turn.
constexpr int kStallWindowMs = 20'000;
// With the 20 s window this asks for about 819 bytes a second.
constexpr qint64 kStallBytes = 16 * 1024;
// Variable so that a test can shorten it. Each attempt reads it as it starts, so a change reaches
// the next attempt, not one under way.
int stallWindowMs = kStallWindowMs;

QString page() { return UpdateChecker::productPageText(); }

// One install from the request to its end.
struct InstallRun {
    // The callbacks of each step share ownership of the run, which keeps these fields alive across
    // the hops between the main thread and the pool.
    QString version;
    // The package's name on the server, used in addresses, messages and the digest lookup. The
    // local file is zipPath, whose name does not depend on it.
    QString zip;
    QString zipPath;
    QString extractFolder;
    // None when no manifest could be fetched. The run then goes on with a ZIP name built from the
    // tag and without an expected digest.
    std::optional<VersionManifest> manifest;
    QList<QUrl> candidates;
    // Index into candidates. lastStatus and lastError describe the latest failed attempt only.
    qsizetype attempt = 0;
    int lastStatus = 0;
    QString lastError;
};
using Run = std::shared_ptr<InstallRun>;

// Asked for again at each use, as the slot may be null or may change while a step is running.
UpdatePresenter* presenter() { return UpdateChecker::presenter(); }

// Work for a pool thread, its result handed back to the main thread.
template <typename Result>
void offMain(std::function<Result()> work, std::function<void(Result)> then) {
    // The work must return a value, so steps with nothing to report use bool and ignore it.
    QThreadPool::globalInstance()->start([work = std::move(work), then = std::move(then)] {
        Result result = work();
        // The result is captured by copy, so Result must be copyable.
        platform::onMain([then, result] { then(result); });
    });
}

// The package being downloaded, if any: a quit meanwhile leaves none behind.
void noteDownloadUnderWay(const QString& path) {
    static QString underWay;
    // The static initializer makes the connection once, however many downloads follow. The first
    // call needs an existing QCoreApplication, since its instance is read here.
    static const bool removedAtQuit = [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                         [] {
                             // An empty path means no download is under way. Once a download has
                             // ended, the later steps remove the file themselves.
                             if (!underWay.isEmpty()) QFile::remove(underWay);
                         });
        return true;
    }();
    Q_UNUSED(removedAtQuit);
    underWay = path;
}

// Whatever a run wrote, gone; for pool threads, as a tree can be large.
void discard(const Run& run) {
    // Also used before a download, to clear leftovers, and after the ZIP is already gone: removing
    // a missing file merely returns false. Both paths must have been set by install().
    QFile::remove(run->zipPath);
    TreeRemoval::remove(run->extractFolder);
}

// No failure text means success. The panel closes in both cases before anything else is shown, and
// success raises no alert here because installBundle announces it afterwards.
void finish(const Run& run, const std::optional<QString>& failure) {
    if (UpdatePresenter* shown = presenter()) shown->closeProgressPanel();
    if (!failure) {
        DeveloperModeStore::shared().log(QStringLiteral("update install success ") + run->version,
                                         QStringLiteral("update"));
        return;
    }
    DeveloperModeStore::shared().log(QStringLiteral("update install failed: ") + *failure, QStringLiteral("error"));
    if (UpdatePresenter* shown = presenter()) {
        shown->showAlert({UpdateAlert::Style::warning,
                          QStringLiteral("Update Failed"),
                          *failure,
                          {QStringLiteral("Open Website"), QStringLiteral("Cancel")}},
                         [](int pressed) {
                             // The argument is the button's index: 0 is "Open Website", 1 is
                             // "Cancel". The presenter is looked up anew because the answer comes
                             // later than the alert.
                             if (pressed == 0 && presenter()) presenter()->openURL(UpdateChecker::productPageURL());
                         });
    }
}

// The text becomes a filled optional, so even an empty text would count as a failure in finish().
void fail(const Run& run, const QString& text) { finish(run, text); }

// The destination is chosen once here and handed to both callbacks, so the copy and the final
// announcement speak of the same path.
void installBundle(const Run& run, const QString& bundle) {
    const QString destination = UpdateInstaller::installDestination();
    if (!UpdateInstaller::isAllowedInstallDestination(destination)) {
        UpdateInstaller::appendUpdateLog(QStringLiteral("Refusing install destination: ") + destination);
        // The extracted tree is removed first and the alert follows, with the removal kept off the
        // main thread.
        return offMain<bool>(
            [run] {
                discard(run);
                return true;
            },
            [run](bool) { fail(run, BundleInstallation::refusedDestinationText()); });
    }
    UpdateInstaller::appendUpdateLog(QStringLiteral("Installing to ") + destination +
                                     QStringLiteral(" (running from ") +
                                     UpdateInstaller::runningBundlePath().value_or(QStringLiteral("no bundle")) + u')');
    offMain<BundleInstallation::Outcome>(
        [run, bundle, destination] {
            BundleInstallation::Outcome outcome = BundleInstallation::installStagedApp(bundle, destination);
            // The bundle lies inside extractFolder, so this has to wait until installStagedApp
            // returns, and nothing after it may read the bundle path. It runs on failure as well
            // as on success.
            discard(run);
            return outcome;
        },
        [run, destination](BundleInstallation::Outcome outcome) {
            if (outcome.failure) {
                UpdateInstaller::appendUpdateLog(QStringLiteral("Install failed: ") + *outcome.failure);
                return fail(run, *outcome.failure);
            }
            UpdateInstaller::appendUpdateLog(
                QStringLiteral("Install succeeded (mode=") +
                (outcome.installedNow ? QStringLiteral("admin-now") : QStringLiteral("quit-then-replace")) + u')');
            // Only an installation that is already in place is recorded as "ok" here. In the
            // quit-then-replace mode the replacement is still to come.
            if (outcome.installedNow) BundleInstallation::writeResult(QStringLiteral("ok"), QString());
            finish(run, std::nullopt);
            BundleInstallation::installed(run->version, outcome.installedNow, destination);
        });
}

void extractAndVerify(const Run& run) {
    if (UpdatePresenter* shown = presenter())
        shown->setIndeterminate(QStringLiteral("Verifying & installing ") + run->version + QStringLiteral("…"));
    // Either failure is set and bundle is empty, or failure is none and bundle is the verified
    // path.
    struct Checked {
        std::optional<QString> failure;
        QString bundle;
    };
    offMain<Checked>(
        [run]() -> Checked {
            const std::optional<QString> detail = UpdateInstaller::extractZip(run->zipPath, run->extractFolder);
            // The archive is not needed after extraction, whether that worked or not; the later
            // discard calls then mainly concern the tree.
            QFile::remove(run->zipPath);
            if (detail) {
                UpdateInstaller::appendUpdateLog(QStringLiteral("Extract failed: ") + *detail);
                discard(run);
                return {QStringLiteral("Could not extract ") + run->zip + QStringLiteral(": ") + *detail, {}};
            }
            const std::optional<QString> bundle = UpdateInstaller::findExtractedApp(run->extractFolder);
            if (!bundle) {
                UpdateInstaller::appendUpdateLog(QStringLiteral("Vantle.app missing after extract"));
                discard(run);
                return {QStringLiteral("Vantle.app not found inside ") + run->zip +
                            QStringLiteral(". Download manually from ") + page() + u'.',
                        {}};
            }
            // The last check before installation: the bundle path goes on to installBundle only
            // when this returns none.
            if (const std::optional<QString> failure = UpdateInstaller::verifyStagedApp(*bundle)) {
                discard(run);
                return {failure, {}};
            }
            return {std::nullopt, *bundle};
        },
        [run](Checked checked) {
            if (checked.failure) return fail(run, *checked.failure);
            installBundle(run, checked.bundle);
        });
}

// The digest is looked up on the main thread by ZIP name and version, then copied into the work,
// so the pool thread does not consult the manifest.
void checkDownload(const Run& run) {
    const std::optional<QString> expected = run->manifest ? run->manifest->sha256(run->zip, run->version)
                                                          : std::optional<QString>();
    offMain<std::optional<QString>>(
        [run, expected]() -> std::optional<QString> {
            // The cheap checks come first, so an HTML error page gets its own message rather than
            // a hash mismatch, and the whole file is read only when its start and size look right.
            std::optional<QString> failure = UpdateInstaller::checkDownloadedFile(run->zipPath, run->zip);
            if (!failure) failure = UpdateInstaller::verifyZipHash(run->zipPath, expected);
            if (failure) discard(run);
            return failure;
        },
        [run](std::optional<QString> failure) {
            if (failure) return fail(run, *failure);
            // Comes after the pool work, which may have stored a new digest in the settings.
            UpdateStatusStore::shared().refreshChecksums();
            extractAndVerify(run);
        });
}

// Makes one attempt and, on failure, calls itself from the callback for the next address. attempt
// must be a valid index on entry.
void attemptDownload(const Run& run) {
    const QUrl url = run->candidates.at(run->attempt);
    UpdateInstaller::appendUpdateLog(QStringLiteral("Downloading from ") + url.toString());
    // The progress callback needs only the tag, so it does not hold the run.
    const QString version = run->version;
    // Noted before the transfer starts, so that a quit at any point of it removes the partial
    // file.
    noteDownloadUnderWay(run->zipPath);
    UpdateChecker::session().download(
        url, run->zipPath, QCoreApplication::instance(),
        [version](qint64 done, qint64 total) {
            if (UpdatePresenter* shown = presenter())
                shown->setProgress(done, total, UpdateInstaller::progressDetail(done, total, version));
        },
        [run](const PinnedSession::Response& response) {
            // Cleared on success and failure alike; a further attempt notes the path again.
            noteDownloadUnderWay({});
            // Only a whole answer of 200 counts: no status (no answer) is a failure.
            if (response.failure == PinnedSession::Failure::none && response.httpStatus == 200)
                return checkDownload(run);
            run->lastStatus = response.httpStatus;
            // A transfer that ended without a failure but with another status leaves this empty,
            // which makes the final message name the HTTP status instead.
            run->lastError = response.failure == PinnedSession::Failure::none ? QString() : response.errorText;
            UpdateInstaller::appendUpdateLog(QStringLiteral("Download candidate failed status=") +
                                             QString::number(run->lastStatus) + QStringLiteral(" err=") +
                                             (run->lastError.isEmpty() ? QStringLiteral("none") : run->lastError));
            // With three candidates attempt goes 0, 1, 2, and the third failure makes it 3, which
            // ends the run. Only failed transfers get here: a 200 whose file fails its checks ends
            // the run without trying the next address.
            if (++run->attempt < run->candidates.size()) return attemptDownload(run);
            // Extraction has not begun and install() cleared the old tree, so the ZIP is all there
            // is to remove.
            QFile::remove(run->zipPath);
            if (!run->lastError.isEmpty()) {
                UpdateInstaller::appendUpdateLog(QStringLiteral("Download error: ") + run->lastError);
                return fail(run,
                            QStringLiteral("Could not download ") + run->zip + QStringLiteral(": ") + run->lastError);
            }
            UpdateInstaller::appendUpdateLog(QStringLiteral("HTTP ") + QString::number(run->lastStatus) +
                                             QStringLiteral(" for ") + run->zip);
            fail(run, QStringLiteral("Server returned HTTP ") + QString::number(run->lastStatus) +
                          QStringLiteral(" for ") + run->zip + QStringLiteral(". Download the App ZIP manually from ") +
                          page() + u'.');
        },
        PinnedSession::Limits{kDownloadTimeoutMs, kMaximumZipBytes, stallWindowMs, kStallBytes});
}

}  // namespace

void UpdateInstaller::setStallWindowForTesting(int milliseconds) {
    // Zero or a negative value restores the shipped window.
    stallWindowMs = milliseconds > 0 ? milliseconds : kStallWindowMs;
}

QList<QUrl> UpdateInstaller::downloadCandidates(const QString& zipName, const QString& version) {
    // Encoding also covers "/", so a name or tag stays a single path segment: "a/b" becomes
    // "a%2Fb".
    const QString zip = QString::fromUtf8(QUrl::toPercentEncoding(zipName));
    const QString tag = QString::fromUtf8(QUrl::toPercentEncoding(version));
    // Plain joining works because the product page's address ends in "/". This address is tried
    // first and once more at the end, after the release downloads; an empty tag leaves just those
    // two tries.
    const QUrl first(UpdateChecker::productPageURL().toString() + zip);
    QList<QUrl> candidates{first};
    if (!tag.isEmpty()) candidates << QUrl(UpdateChecker::releaseDownloadsURL().toString() + tag + u'/' + zip);
    candidates << first;
    return candidates;
}

QString UpdateInstaller::formatByteCount(qint64 bytes) {
    // 1,572,864 gives "1.5 M", while 1,048,575 is still below the limit and rounds to "1024 K".
    if (bytes >= 1'048'576) return QString::asprintf("%.1f M", double(bytes) / 1'048'576.0);
    if (bytes >= 1024) return QString::asprintf("%.0f K", double(bytes) / 1024.0);
    return QString::number(bytes) + QStringLiteral(" B");
}

QString UpdateInstaller::progressDetail(qint64 done, qint64 total, const QString& version) {
    // Without a known total there is no percentage, so the bytes so far and the tag are shown.
    if (total < 1) return formatByteCount(done) + QStringLiteral(" downloaded · ") + version;
    // The fraction is dropped, so 2 of 3 bytes shows 66%, and 100% appears only when everything
    // has arrived. The cap covers more bytes than were announced.
    const qint64 percent = std::min<qint64>(100, qint64(double(done) / double(total) * 100.0));
    return QString::number(percent) + QStringLiteral("% · ") + formatByteCount(done) + QStringLiteral(" of ") +
           formatByteCount(total);
}

std::optional<QString> UpdateInstaller::checkDownloadedFile(const QString& path, const QString& zipName) {
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("Download did not save ") + zipName + QStringLiteral(". Try again or use the website.");
    const qint64 size = info.size();
    appendUpdateLog(QStringLiteral("Downloaded ") + zipName + QStringLiteral(": ") + QString::number(size) +
                    QStringLiteral(" bytes"));
    QFile file(path);
    // A file that cannot be opened leaves this empty and ends in the "not a valid ZIP" message
    // below.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
    // Tested before the "PK" check, which such a page would also fail, but with a less helpful
    // text.
    if (head.size() >= 2 && head.startsWith("<!"))
        return QStringLiteral("Got an HTML error page instead of the App ZIP (missing file on server). Download ") +
               zipName + QStringLiteral(" manually from ") + page() + u'.';
    if (head.size() < 4 || !head.startsWith("PK"))
        return QStringLiteral("Downloaded file is not a valid ZIP archive. Try again or use the website.");
    // Comes after the content checks, so that a short error page is reported as one and not as a
    // small package.
    if (size < kMinimumZipBytes)
        return QStringLiteral("Downloaded package is too small (") + QString::number(size) +
               QStringLiteral(" bytes). Try again or use the website.");
    return std::nullopt;
}

// Accepts ASCII digits and letters only. Empty text has no wrong digit and returns false, so
// callers must check the length themselves.
bool UpdateInstaller::containsNonHexDigit(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))) return true;
    }
    return false;
}

std::optional<QString> UpdateInstaller::verifyZipHash(const QString& path, const std::optional<QString>& expected) {
    // None, empty and blank digests all end up as the empty string, and case or surrounding spaces
    // do not matter.
    const QString wanted = expected.value_or(QString()).trimmed().toLower();
    // Without a published digest the bundle's own signature still decides.
    if (wanted.isEmpty()) {
        appendUpdateLog(
            QStringLiteral("No published zip hash for this channel — relying on ZIP magic + signed manifest"));
        return std::nullopt;
    }
    // A SHA-256 digest is 32 bytes, so 64 hex digits. A malformed one stops the update rather than
    // counting as unpublished.
    if (wanted.size() != 64 || containsNonHexDigit(wanted))
        return QStringLiteral("Server published an invalid SHA-256 for the update package.");
    const std::optional<QString> actual = sha256HexOfFile(path, kMaximumZipBytes);
    if (!actual) return QStringLiteral("Could not hash the downloaded update package.");
    if (actual->toLower() != wanted) {
        appendUpdateLog(QStringLiteral("ZIP hash mismatch expected=") + wanted + QStringLiteral(" actual=") + *actual);
        return QStringLiteral(
                   "Update package failed integrity check (SHA-256 mismatch). Refusing to install. Re-download from ") +
               page() + u'.';
    }
    appendUpdateLog(QStringLiteral("ZIP SHA-256 OK (") + actual->left(16) + QStringLiteral("…)"));
    // Stored only after a match; when no digest is published the earlier value stays.
    SettingsKeys::updateRemoteZipSha.set(*actual);
    return std::nullopt;
}

// Each step starts the next from its main-thread callback: manifest, cleanup, attemptDownload,
// checkDownload, extractAndVerify, installBundle. Any of them may end the run through fail().
void UpdateInstaller::install(const QString& version) {
    auto run = std::make_shared<InstallRun>();
    run->version = version;
    UpdateChecker::fetchVersionManifest(
        {UpdateChecker::primaryManifestURL(), UpdateChecker::secondaryManifestURL()},
        [run](std::optional<VersionManifest> manifest) {
            run->manifest = std::move(manifest);
            // Without a manifest, tag "1.2" gives "Vantle-1.2.zip". That name passes through the
            // same check below as one from the server.
            run->zip = run->manifest ? run->manifest->zipName(run->version)
                                     : QStringLiteral("Vantle-") + run->version + QStringLiteral(".zip");
            // The name goes into addresses; the local file's name is our own.
            if (!VersionManifest::isSafeZipName(run->zip)) {
                appendUpdateLog(QStringLiteral("Refusing zip name: ") + run->zip);
                // Nothing has been written and the paths are still unset, so this ends without
                // discard().
                return fail(run,
                            QStringLiteral("The update server named an invalid update package. Refusing to install."));
            }
            const QString folder = downloadFolder();
            run->zipPath = folder + QStringLiteral("/Vantle-update.zip");
            run->extractFolder = folder + QStringLiteral("/Vantle-update-extract");
            appendUpdateLog(QStringLiteral("Resolved zip: ") + run->zip);
            run->candidates = downloadCandidates(run->zip, run->version);
            // What an ended program left, here or where earlier versions worked.
            const QString legacy = temporaryFolder();
            offMain<bool>(
                [run, legacy] {
                    // Must finish before the download starts, as the local paths are the same for
                    // each run and extractZip requires that its folder does not exist.
                    discard(run);
                    QFile::remove(legacy + QStringLiteral("/Vantle-update.zip"));
                    TreeRemoval::remove(legacy + QStringLiteral("/Vantle-update-extract"));
                    return true;
                },
                [run](bool) { attemptDownload(run); });
        });
}

}  // namespace vantle
