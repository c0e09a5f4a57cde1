// Where the bundle lives, where an update may go, and the staged bundle's checks.
#include "updater/update_installer.h"

#include "platform/paths.h"
#include "updater/bundle_signature.h"
#include "updater/info_plist.h"
#include "updater/launch_at_login.h"
#include "updater/update_checker.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMutex>

#include <unistd.h>

namespace vantle {
namespace {

// Starts with a slash so that cutting it off leaves a bare bundle path:
// "/opt/Vantle.app/Contents/MacOS/Vantle" becomes "/opt/Vantle.app".
const QString kExecutable = QStringLiteral("/Contents/MacOS/Vantle");

// Guards both the system root and the running-bundle override. A QMutex is not recursive, so code
// that holds it must not call systemRoot().
QMutex& rootLock() {
    static QMutex lock;
    return lock;
}

// Prefix for the "/opt" and "/usr" paths, empty until setSystemRoot() is called.
QString& systemRootSlot() {
    static QString root;
    return root;
}

std::optional<QString>& runningOverride() {
    static std::optional<QString> bundle;
    return bundle;
}

// Returns a copy, so the lock is free again before the caller works with the path.
QString systemRoot() {
    QMutexLocker locker(&rootLock());
    return systemRootSlot();
}

// The path with its links resolved, also when its last part does not exist yet.
QString resolved(const QString& path) {
    // canonicalFilePath() is empty for a path that does not exist, so before a first install only
    // the parent is resolved and the name put back. If "/home/a/.local/opt" links to "/data/opt",
    // the result is "/data/opt/Vantle.app". With the parent missing too, the absolute path is
    // returned unresolved.
    const QFileInfo info(QDir::cleanPath(path));
    if (info.exists()) return info.canonicalFilePath();
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    return parent.isEmpty() ? info.absoluteFilePath() : parent + u'/' + info.fileName();
}

// Compares text only. The added slash keeps "/optional/x" from counting as under "/opt", and a
// folder is not under itself.
bool isUnder(const QString& path, const QString& folder) { return path.startsWith(folder + u'/'); }

// The places a program is opened from without being installed: the Downloads
// folder, and removable or mounted volumes.
bool isDownloadsPath(const QString& path) {
    return isUnder(path, platform::Paths::home() + QStringLiteral("/Downloads"));
}
bool isMountedVolumePath(const QString& path) {
    return isUnder(path, QStringLiteral("/media")) || isUnder(path, QStringLiteral("/run/media")) ||
           isUnder(path, QStringLiteral("/mnt"));
}

}  // namespace

void UpdateInstaller::setSystemRoot(const QString& root) {
    QMutexLocker locker(&rootLock());
    systemRootSlot() = root;
}

void UpdateInstaller::setRunningBundleForTesting(const std::optional<QString>& bundle) {
    QMutexLocker locker(&rootLock());
    runningOverride() = bundle;
}

std::optional<QString> UpdateInstaller::runningBundlePath() {
    {
        // The inner block ends the lock before the program's path is looked up.
        QMutexLocker locker(&rootLock());
        if (runningOverride()) return runningOverride();
    }
    const QString program = LaunchAtLogin::programPath();
    // A program started outside the bundle layout has no bundle; installDestinationFor() then
    // picks the user's folder.
    if (!program.endsWith(kExecutable)) return std::nullopt;
    const QString bundle = program.chopped(kExecutable.size());
    if (!bundle.endsWith(QLatin1String("/Vantle.app")) && !bundle.endsWith(QLatin1String("/kElvas.app")))
        return std::nullopt;
    return bundle;
}

QString UpdateInstaller::userInstallDestination() {
    return platform::Paths::home() + QStringLiteral("/.local/opt/Vantle.app");
}
QString UpdateInstaller::systemInstallDestination() { return systemRoot() + QStringLiteral("/opt/Vantle.app"); }

bool UpdateInstaller::isSystemApplicationsPath(const QString& path) {
    const QString root = systemRoot();
    if (isUnder(path, root + QStringLiteral("/opt")) || isUnder(path, root + QStringLiteral("/usr"))) return true;
    // Outside the two system folders, a path ending in "/opt/Vantle.app" still counts as a system
    // one unless it lies in the user's home: "/srv/opt/Vantle.app" does, the user's own
    // ".local/opt" copy does not.
    return path.endsWith(QLatin1String("/opt/Vantle.app")) && !isUnder(path, platform::Paths::home());
}

// Both sides are resolved, so a destination reached through a link still equals the one it leads
// to.
bool UpdateInstaller::isAllowedInstallDestination(const QString& path) {
    const QString target = resolved(path);
    return target == resolved(systemInstallDestination()) || target == resolved(userInstallDestination());
}

QString UpdateInstaller::installDestinationFor(const std::optional<QString>& running) {
    const QString user = userInstallDestination();
    if (!running) return user;
    const QString path = QDir::cleanPath(*running);
    // Must precede the system test: "/mnt/disk/opt/Vantle.app" would otherwise match its
    // "/opt/Vantle.app" ending and send the update to the system prefix.
    if (isDownloadsPath(path) || isMountedVolumePath(path)) return user;
    // The answer is the fixed system destination, not the running path: a bundle under "/usr" is
    // also updated into "/opt".
    if (isSystemApplicationsPath(path)) return systemInstallDestination();
    // Write access is asked of the parent folder because replacing a bundle renames entries there.
    // A destination that fails this falls through to the user's folder.
    if (isAllowedInstallDestination(path) &&
        ::access(QFile::encodeName(QFileInfo(path).path()).constData(), W_OK) == 0) {
        return path;
    }
    return user;
}

QString UpdateInstaller::installDestination() { return installDestinationFor(runningBundlePath()); }

QString UpdateInstaller::installLocationLabelFor(const QString& bundleOrProgram) {
    if (isDownloadsPath(bundleOrProgram)) return QStringLiteral("Downloads");
    if (isSystemApplicationsPath(bundleOrProgram)) {
        // System paths that are not below "/usr" are labelled "/opt", including those recognised
        // by their ending alone.
        return isUnder(bundleOrProgram, systemRoot() + QStringLiteral("/usr")) ? QStringLiteral("/usr")
                                                                               : QStringLiteral("/opt");
    }
    return bundleOrProgram;
}

QString UpdateInstaller::installLocationLabel() {
    // Outside a bundle the program's own path is used for the label.
    return installLocationLabelFor(runningBundlePath().value_or(LaunchAtLogin::programPath()));
}

// Runs from cheap to costly: the files' presence, the bundle id, then the signature, which hashes
// the whole bundle. The returned text is for the user; the signature failure's detail goes to the
// update log.
std::optional<QString> UpdateInstaller::verifyStagedApp(const QString& bundle) {
    const QFileInfo plist(bundle + QStringLiteral("/Contents/Info.plist"));
    // isFile() follows links, so a link needs its own test.
    if (plist.isSymLink() || !plist.isFile()) return QStringLiteral("Staged app is missing Info.plist.");
    const QFileInfo executable(bundle + kExecutable);
    if (executable.isSymLink() || !executable.isFile() || !executable.isExecutable())
        return QStringLiteral("Staged app is missing a runnable MacOS/Vantle binary.");
    const std::optional<QString> identifier = InfoPlist::bundleIdentifier(plist.filePath());
    const QString id = identifier.value_or(QString()).trimmed();
    // The id is compared in lower case and must contain this word. A plist that cannot be read
    // gives an empty id and is refused here as well.
    if (!id.toLower().contains(QLatin1String("kelvas"))) {
        appendUpdateLog(QStringLiteral("Unexpected bundle id: ") + id);
        return QStringLiteral("Staged app bundle id is not Vantle (") + id + QStringLiteral("). Refusing to install.");
    }
    if (const std::optional<QString> failure = BundleSignature::verify(bundle)) {
        appendUpdateLog(QStringLiteral("signature check failed: ") + *failure);
        return QStringLiteral("Staged app failed code signature verification. Refusing to install. Re-download from ") +
               UpdateChecker::productPageText() + u'.';
    }
    appendUpdateLog(QStringLiteral("signature OK for ") + QFileInfo(bundle).fileName() + QStringLiteral(" id=") + id);
    return std::nullopt;
}

}  // namespace vantle
