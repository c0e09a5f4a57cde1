/*
 * Replaces an installed bundle folder by preparing the new one under a hidden sibling name and
 * then exchanging the two names. That sibling path holds the new copy before the exchange and the
 * old bundle after it, so what a removal there deletes depends on how far the run has come.
 * Signature, version and the kind of target are checked before the exchange; identity and
 * signature are checked after it, while the old bundle still exists to be put back.
 */
#include "updater/bundle_swap.h"

#include "platform/own_file.h"
#include "platform/system_error.h"
#include "updater/bundle_signature.h"
#include "updater/info_plist.h"
#include "updater/signed_bundle_copy.h"
#include "updater/staged_tree.h"
#include "updater/tree_removal.h"
#include "updater/release_tag_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantle {
namespace {

// Returns 0, or -1 with errno set, which install() turns into its message. The encoded names are
// temporaries that live until the call has returned.
int renameAt2(const QString& from, const QString& to, unsigned flags) {
    return int(::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                         QFile::encodeName(to).constData(), flags));
}

// What is at a path, never through a link; none when nothing is.
std::optional<struct stat> entryAt(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return info;
}

// Device and inode number identify a folder whatever its name, so the one now at the sibling path
// can be matched with the one seen earlier at the target. A missing entry matches nothing.
bool isSameFolder(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
    return a && b && S_ISDIR(a->st_mode) && S_ISDIR(b->st_mode) && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

void notify(const std::function<void(BundleSwap::Step)>& atStep, BundleSwap::Step step) {
    if (atStep) atStep(step);
}

// Read from the copy, which only root (or the user, for their own prefix) can change.
std::optional<QString> downgrade(const QString& copy, const QString& target) {
    const QString plist = QStringLiteral("/Contents/Info.plist");
    // A plist that cannot be read, a missing key and a blank value all end up as the empty string
    // refused below.
    const QString incoming = InfoPlist::bundleVersion(copy + plist).value_or(QString()).trimmed();
    if (incoming.isEmpty()) return QStringLiteral("the update names no version");
    // An installed bundle without one is broken: anything signed may mend it.
    const std::optional<QString> installed = InfoPlist::bundleVersion(target + plist);
    if (!installed || ReleaseTagOrder::isNewer(incoming, installed->trimmed())) return std::nullopt;
    return QStringLiteral("the update's version %1 is not newer than the installed %2")
        .arg(incoming, installed->trimmed());
}

}  // namespace

// "/opt/Vantle.app" gives "/opt/.Vantle.app.update". The shared parent folder matters because a
// rename cannot cross file systems.
QString BundleSwap::besidePath(const QString& target) {
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update");
}

bool BundleSwap::isAcceptableTarget(const QString& target, bool privileged) {
    const QString clean = QDir::cleanPath(target);
    // A path that cleaning would change is refused, not repaired: "/opt/x/../Vantle.app" and a
    // trailing slash both fail.
    if (clean != target || !QDir::isAbsolutePath(clean)) return false;
    if (privileged) return clean == QLatin1String("/opt/Vantle.app");
    // The leading slash makes "opt" a whole folder name: "/home/a/.local/opt/Vantle.app" passes,
    // "/home/a/myopt/Vantle.app" does not.
    return clean.endsWith(QLatin1String("/opt/Vantle.app"));
}

std::optional<QString> BundleSwap::install(const QString& staged, const QString& target, const Rules& rules,
                                           const std::function<void(Step)>& atStep) {
    const StagedTree tree(staged, rules.owner);
    if (!tree.problem().isEmpty()) return tree.problem();
    const QString beside = besidePath(target);
    notify(atStep, Step::copying);
    // A run that was stopped may have left its copy, or the old bundle, here.
    if (!TreeRemoval::remove(beside)) return QStringLiteral("cannot clear ") + beside;
    // A folder of programs: others run what it holds.
    if (const platform::OwnFile::Written folder = platform::OwnFile::makeMissingFolders(QFileInfo(target).path(), 0755);
        !folder)
        return folder.problem;
    if (std::optional<QString> failure = SignedBundleCopy::copy(tree.heldPath(), beside)) return failure;
    notify(atStep, Step::copied);
    // Checks the copy and not the staged tree, since the copy is what goes into place.
    if (std::optional<QString> failure = BundleSignature::verify(beside)) {
        TreeRemoval::remove(beside);
        return QStringLiteral("the copy failed its signature check: ") + *failure;
    }
    if (std::optional<QString> refused = rules.newerOnly ? downgrade(beside, target) : std::nullopt) {
        TreeRemoval::remove(beside);
        return refused;
    }

    // Remembers which folder is installed, for the comparison after the exchange. None means a
    // first install.
    const std::optional<struct stat> old = entryAt(target);
    if (old && !S_ISDIR(old->st_mode)) {
        TreeRemoval::remove(beside);
        return QStringLiteral("the installed bundle is a link or no folder: ") + target;
    }
    notify(atStep, Step::verified);
    // An exchange needs both names to exist, and NOREPLACE fails if the target exists. A target
    // that appeared or vanished since the look above therefore makes the call fail instead of
    // being overwritten.
    if (renameAt2(beside, target, old ? RENAME_EXCHANGE : RENAME_NOREPLACE) != 0)
        return QStringLiteral("cannot put the bundle in place: ") + platform::systemError();
    notify(atStep, Step::exchanged);

    // What came out must be the folder checked above, what went in must verify;
    // else the exchange is undone and nothing is removed.
    const std::optional<struct stat> out = entryAt(beside);
    // After an exchange the old folder must be at the sibling path; after a first install that
    // path must be empty, as the rename moved the copy away.
    const bool swappedOut = old ? isSameFolder(old, out) : !out;
    std::optional<QString> failure;
    if (!swappedOut) failure = QStringLiteral("the installed bundle changed during the exchange: ") + target;
    else if (std::optional<QString> check = BundleSignature::verify(target))
        failure = QStringLiteral("the installed bundle failed its signature check: ") + *check;
    if (failure) {
        // An exchange is its own inverse, so the same call brings the old bundle back. The
        // rejected one stays at the sibling path until the next run clears it.
        if (old) renameAt2(beside, target, RENAME_EXCHANGE);
        return failure;
    }
    // Here the sibling path holds the old bundle, or nothing after a first install. The result is
    // not checked: the new bundle is already in place, and the next run clears leftovers.
    TreeRemoval::remove(beside);
    notify(atStep, Step::done);
    return std::nullopt;
}

}  // namespace vantle
