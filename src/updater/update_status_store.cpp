/*
 * Turns the outcome of update checks into the label, checksum and what's-new values a view binds
 * to, and keeps in the settings what must outlive the process: check time, published hash, snooze
 * and note cache. An answered check enters through markChecked(), which stamps the time, rebuilds
 * the label, stores the manifest's hash and then refreshes both checksums. A failed check changes
 * the flag and the label alone. The program's hash and a fetched note arrive later through
 * callbacks that hold a QPointer, so they do nothing once the store is gone.
 */
#include "updater/update_status_store.h"

#include "foundation/build_channel.h"
#include "foundation/relative_date_text.h"
#include "settings/settings_keys.h"
#include "updater/launch_at_login.h"
#include "updater/program_checksum.h"
#include "updater/update_checker.h"
#include "updater/version_manifest.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMutex>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vantle {
namespace {

QMutex& executableLock() {
    static QMutex lock;
    return lock;
}

// Hands out a bare reference, so a caller must hold executableLock() for as long as it uses it. An
// empty path means no override.
QString& executableOverride() {
    static QString path;
    return path;
}

QString executablePath() {
    // The path is copied out before the lock is released. programPath() runs under the lock too,
    // so it must not lead back to setExecutablePath(): this mutex is not recursive.
    QMutexLocker locker(&executableLock());
    return executableOverride().isEmpty() ? LaunchAtLogin::programPath() : executableOverride();
}

}  // namespace

UpdateStatusStore& UpdateStatusStore::shared() {
    // Built once by whichever thread asks first, then moved to the application's thread. Without
    // an application object it stays on the thread that made it. It is not deleted at exit.
    static UpdateStatusStore* instance = [] {
        auto* store = new UpdateStatusStore;
        if (auto* app = QCoreApplication::instance()) store->moveToThread(app->thread());
        return store;
    }();
    return *instance;
}

UpdateStatusStore::UpdateStatusStore(QObject* parent) : QObject(parent) {
    const double stored = SettingsKeys::updateLastCheckAt.value();
    // Zero, negative, NaN and infinite settings all leave "Never checked"; the finite test also
    // keeps infinity out of the integer conversion. The setting is in seconds: 1700000000.5
    // becomes 1700000000500 ms.
    if (stored > 0 && std::isfinite(stored)) {
        m_lastCheckAt = QDateTime::fromMSecsSinceEpoch(qint64(stored * 1000.0), Qt::UTC);
        refreshLastCheckLabel();
    }
}

void UpdateStatusStore::setShowWhatsNewBanner(bool show) {
    m_showWhatsNewBanner = show;
    Q_EMIT showWhatsNewBannerChanged();
}

QString UpdateStatusStore::lastCheckText(const std::optional<QDateTime>& at, const QDateTime& now, bool failed) {
    const QString last = at ? QStringLiteral("Checked ") + RelativeDateText::shortText(std::min(*at, now), now)
                            : QStringLiteral("Never checked");
    return failed ? QStringLiteral("Could not check for updates \u00b7 ") + last : last;
}

void UpdateStatusStore::refreshLastCheckLabel() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The corrected time is also written to the settings, so the label ages from here instead of
    // reading as just checked until the clock catches up.
    if (m_lastCheckAt && *m_lastCheckAt > now) stampCheck(now);
    m_lastCheckLabel = lastCheckText(m_lastCheckAt, now, m_lastCheckFailed);
    Q_EMIT lastCheckLabelChanged();
}

void UpdateStatusStore::markChecked(const std::optional<QByteArray>& manifest) {
    // Cleared before the label is rebuilt, because lastCheckText() is given this flag.
    m_lastCheckFailed = false;
    stampCheck(QDateTime::currentDateTimeUtc());
    refreshLastCheckLabel();
    // One refresh for both checksums: a second would ask for the program's hash again.
    if (manifest) keepPublishedZipSha(*manifest);
    // Has to follow keepPublishedZipSha(), since it reads the published hash back from the
    // settings. It runs without a manifest as well.
    refreshChecksums();
}

void UpdateStatusStore::markCheckFailed() {
    m_lastCheckFailed = true;
    refreshLastCheckLabel();
}

void UpdateStatusStore::stampCheck(const QDateTime& at) {
    m_lastCheckAt = at;
    SettingsKeys::updateLastCheckAt.set(double(at.toMSecsSinceEpoch()) / 1000.0);
}

QString UpdateStatusStore::shortHash(const QString& hash) {
    if (hash.isEmpty()) return QStringLiteral("—");
    if (hash.size() >= 16) return hash.left(16) + QStringLiteral("…");
    return hash;
}

void UpdateStatusStore::setExecutablePath(const QString& path) {
    QMutexLocker locker(&executableLock());
    executableOverride() = path;
}

void UpdateStatusStore::refreshChecksums() {
    // Hashing the program is a good part of a second of CPU: only for a view that shows it. The
    // checksum block refreshes whenever it is shown, so one hidden now is not left behind.
    if (isSignalConnected(QMetaMethod::fromSignal(&UpdateStatusStore::installedBinaryShaChanged))) {
        // Numbers the request so that only the newest answer counts: if round 1 is still hashing
        // when round 2 starts, the answer to round 1 finds m_checksumRound at 2 and is dropped.
        const quint64 round = ++m_checksumRound;
        QPointer<UpdateStatusStore> self(this);
        ProgramChecksum::shared().request(executablePath(), [self, round](const std::optional<QString>& sha) {
            if (!self || self->m_checksumRound != round) return;
            self->setInstalledBinarySha(sha ? sha->left(16) + QStringLiteral("…") : QStringLiteral("—"));
        });
    }

    m_remoteZipSha = SettingsKeys::updateRemoteZipSha.value();
    Q_EMIT remoteZipShaChanged();
    m_remoteZipShaShort = shortHash(m_remoteZipSha);
    Q_EMIT remoteZipShaShortChanged();
}

void UpdateStatusStore::setInstalledBinarySha(const QString& sha) {
    m_installedBinarySha = sha;
    Q_EMIT installedBinaryShaChanged();
}

std::optional<QString> UpdateStatusStore::publishedHash(const std::optional<QString>& listed) {
    if (!listed) return std::nullopt;
    const QString hash = listed->trimmed().toLower();
    if (hash.size() != 64) return std::nullopt;
    return hash;
}

void UpdateStatusStore::keepPublishedZipSha(const QByteArray& manifest) {
    const std::optional<VersionManifest> decoded = VersionManifest::decode(manifest);
    // Each early return in this method leaves the hash stored by an earlier check in place.
    if (!decoded || !decoded->hashes) return;
    const QString channel = BuildChannel::current();
    const auto& hashes = *decoded->hashes;
    // Whatever is neither "stable" nor "beta" takes the experimental hash.
    const std::optional<QString> listed = channel == QLatin1String("stable") ? hashes.stable_zip
                                          : channel == QLatin1String("beta") ? hashes.beta_zip
                                                                             : hashes.experimental_zip;
    const std::optional<QString> hash = publishedHash(listed);
    if (!hash) return;
    SettingsKeys::updateRemoteZipSha.set(*hash);
}

// Replaces the earlier snooze, versions and end alike. Callers should keep `hours` within
// kSnoozeHours, because isSnoozed() ignores an end further off than that.
void UpdateStatusStore::snooze(const QStringList& versions, double hours) {
    QStringList kept;
    for (const QString& version : versions)
        if (!version.isEmpty()) kept << version;
    SettingsKeys::updateSnoozeVersions.set(kept);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    SettingsKeys::updateSnoozeUntil.set(now + hours * 3600.0);
}

bool UpdateStatusStore::isSnoozed(const QStringList& versions) {
    return isSnoozed(versions, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

bool UpdateStatusStore::isSnoozed(const QStringList& versions, double now) {
    const double until = SettingsKeys::updateSnoozeUntil.value();
    // With now at 1000, an end counts above 1000 and up to 87400. The test is negated as a whole
    // so that a NaN end also means no snooze.
    if (!(now < until && until <= now + kSnoozeHours * 3600.0)) return false;
    const QStringList stored = SettingsKeys::updateSnoozeVersions.value();
    bool any = false;
    for (const QString& version : versions) {
        if (version.isEmpty()) continue;
        any = true;
        // One version that was not snoozed brings the alert back: with 1.2 and 1.3 stored, an
        // offer of 1.2 is held, but 1.2 with 1.4 is not.
        if (!stored.contains(version)) return false;
    }
    // Still false when the list was empty or held only empty tags, so such an offer does not count
    // as snoozed.
    return any;
}

void UpdateStatusStore::loadWhatsNew() {
    const QString running = BuildChannel::appVersion();
    if (SettingsKeys::updateLastSeenVersion.value() != running) SettingsKeys::updateLastSeenVersion.set(running);

    const QString cached = SettingsKeys::updateWhatsNewCache.value();
    // The bar belongs to the marker so that version 1.4 does not match a cache written for 1.40:
    // "1.4|" is no prefix of "1.40|text".
    const QString marker = running + u'|';
    if (cached.startsWith(marker)) {
        m_whatsNewText = cached.mid(marker.size());
        Q_EMIT whatsNewTextChanged();
        setShowWhatsNewBanner(true);
        return;
    }
    QPointer<UpdateStatusStore> self(this);
    UpdateChecker::fetchChangelogNotes(running, BuildChannel::current(), [self](std::optional<QString> note) {
        if (self) self->applyWhatsNew(note);
    });
}

void UpdateStatusStore::applyWhatsNew(const std::optional<QString>& note) {
    m_whatsNewText = note.value_or(QString());
    Q_EMIT whatsNewTextChanged();
    // An empty note is not cached: the banner stays hidden and a later loadWhatsNew() does not
    // take it for a cached answer.
    if (!m_whatsNewText.isEmpty())
        SettingsKeys::updateWhatsNewCache.set(BuildChannel::appVersion() + u'|' + m_whatsNewText);
    setShowWhatsNewBanner(!m_whatsNewText.isEmpty());
}

}  // namespace vantle
