/*
 * Copies a bundle in two passes, after its signed manifest has been accepted. The first pass walks
 * the source, holds each file against the signed sizes and builds an ordered list; nothing is
 * written until the whole tree has passed. The second creates the target folder and works through
 * that list, reading each file under its size limit. A failure during the second pass removes the
 * target before the reason is returned.
 */
#include "updater/signed_bundle_copy.h"

#include "platform/own_file.h"
#include "platform/untrusted_file.h"
#include "updater/bundle_signature.h"
#include "updater/tree_removal.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace vantle {
namespace {

struct CopyItem {
    QString relative;
    bool folder = false;
    mode_t mode = 0;
    qint64 size = 0;
};

// `sizes` is filled before the walk and only read by it; `items` and `files` are what the walk
// produces.
struct CopyPlan {
    QHash<QString, qint64> sizes;  // what the signature vouches for, by relative path
    QList<CopyItem> items;         // folders before what they hold
    qsizetype files = 0;
};

// Returns the first reason to refuse, or none once everything under `relative` is in the plan.
// `root` stays the same through the recursion, so child paths keep the manifest's form, such as
// Contents/Signature/manifest.
std::optional<QString> planCopy(const QString& root, const QString& relative, CopyPlan& plan) {
    const QString path = relative.isEmpty() ? root : root + u'/' + relative;
    // Hidden and System bring in dot files, broken links and special files; left out, they would
    // be skipped instead of refused.
    const QStringList names = QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString child = relative.isEmpty() ? name : relative + u'/' + name;
        struct stat info {};
        // lstat describes a link itself. With stat the link test below would never match.
        if (::lstat(QFile::encodeName(root + u'/' + child).constData(), &info) != 0)
            return QStringLiteral("cannot read ") + child;
        if (S_ISDIR(info.st_mode)) {
            // Added before the recursion, so the copy creates a folder ahead of its contents.
            // Folders are not looked up in the manifest, so an empty one is copied too.
            plan.items.append({child, true, info.st_mode, 0});
            if (std::optional<QString> failure = planCopy(root, child, plan)) return failure;
            continue;
        }
        if (S_ISLNK(info.st_mode)) return QStringLiteral("link in bundle: ") + child;
        if (!S_ISREG(info.st_mode)) return QStringLiteral("special file in bundle: ") + child;
        const auto listed = plan.sizes.constFind(child);
        if (listed == plan.sizes.constEnd())
            return QStringLiteral("not in the signed manifest: ") + child.toUtf8().toPercentEncoding("/");
        if (*listed != info.st_size) return QStringLiteral("size differs from the signed manifest: ") + child;
        plan.items.append({child, false, info.st_mode, *listed});
        ++plan.files;
    }
    return std::nullopt;
}

// Copies a regular file of exactly `size` bytes (one that grew or shrank
// fails), on the disk before it takes its name; why not otherwise.
std::optional<QString> copyWithinSize(const QString& from, const QString& to, mode_t mode, qint64 size) {
    using platform::UntrustedFile;
    const UntrustedFile::Contents contents = UntrustedFile::read(from, size, UntrustedFile::Links::refuse);
    if (contents.error == UntrustedFile::Error::tooLarge || (contents.ok() && contents.bytes.size() != size))
        return QStringLiteral("size differs from the signed manifest");
    if (!contents.ok()) return contents.problem(size);
    // The mask keeps at most rwxr-xr-x: 0775 becomes 0755, 0600 stays, and set-user-ID bits are
    // dropped.
    const platform::OwnFile::Written written = platform::OwnFile::write(to, contents.bytes, mode & 0755);
    if (!written) return written.problem;
    return std::nullopt;
}

}  // namespace

std::optional<QString> SignedBundleCopy::copy(const QString& from, const QString& to) {
    const BundleSignature::Signed vouched = BundleSignature::signedManifest(from, BundleSignature::pinnedKey());
    if (vouched.failure) return vouched.failure;
    struct stat root {};
    if (::lstat(QFile::encodeName(from).constData(), &root) != 0 || !S_ISDIR(root.st_mode))
        return QStringLiteral("not a folder: ") + from;
    CopyPlan plan;
    for (const auto& entry : vouched.entries) plan.sizes.insert(entry.path, entry.size);
    plan.sizes.insert(QStringLiteral("Contents/Signature/manifest"), vouched.text.size());
    plan.sizes.insert(QStringLiteral("Contents/Signature/manifest.sig"), BundleSignature::kSignatureBytes);
    // Both inserts must have added a new key: 10 entries have to give 12 sizes. An entry that
    // names one of these two paths, or a path listed twice, overwrites a key and leaves the count
    // short.
    if (plan.sizes.size() != vouched.entries.size() + 2) return QStringLiteral("the signed manifest lists itself");
    if (std::optional<QString> failure = planCopy(from, {}, plan)) return failure;
    // Each file counted was found in `sizes` under its own path, so equal counts mean that no
    // listed file is missing.
    if (plan.files != plan.sizes.size()) return QStringLiteral("files missing from the bundle");

    // Fresh: whatever is at `to` was not made by this copy.
    if (::mkdir(QFile::encodeName(to).constData(), 0755) != 0)
        return QStringLiteral("cannot create ") + to + QStringLiteral(": ") + qt_error_string(errno);
    for (const CopyItem& item : plan.items) {
        const QString source = from + u'/' + item.relative;
        const QString copy = to + u'/' + item.relative;
        const std::optional<QString> problem = item.folder ? (::mkdir(QFile::encodeName(copy).constData(), 0755) != 0
                                                                  ? std::optional(qt_error_string(errno))
                                                                  : std::nullopt)
                                                           : copyWithinSize(source, copy, item.mode, item.size);
        if (problem) {
            // The folder at `to` was created by this call, so nothing older is lost with it.
            TreeRemoval::remove(to);
            return QStringLiteral("cannot copy ") + item.relative + QStringLiteral(": ") + *problem;
        }
    }
    return std::nullopt;
}

}  // namespace vantle
