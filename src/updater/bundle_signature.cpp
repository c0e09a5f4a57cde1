/*
 * Checks a bundle folder against an Ed25519-signed list of its files. Verification reads the
 * stored list and its signature, checks the signature over the raw bytes and only then parses
 * them; after that it walks the folder, builds the same kind of list from what is on disk and
 * compares the two texts. The key is the build's own or an override that a mutex guards, and one
 * of the wrong length ends verification before a file is read.
 */
#include "updater/bundle_signature.h"

#include "platform/untrusted_file.h"
#include "updater/file_checksum.h"
#include "updater/update_installer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#ifndef VANTLE_UPDATE_PUBLIC_KEY
#define VANTLE_UPDATE_PUBLIC_KEY ""
#endif

namespace vantle {
namespace {

const QString kSignatureFolder = QStringLiteral("Contents/Signature");
// Length of a raw Ed25519 public key; the build setting spells it as 64 hex digits.
constexpr int kKeyBytes = 32;

QMutex& keyLock() {
    static QMutex lock;
    return lock;
}

// Touch this only with keyLock() held. Empty means that no override is set.
QByteArray& keyOverride() {
    static QByteArray key;
    return key;
}

// These deleters let the early returns of signedManifest() free the OpenSSL objects; unique_ptr
// does not call them for null.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Every file below `folder`, as paths relative to `root`; false at the first
// link or special file.
bool collectFiles(const QString& root, const QString& folder, QStringList& files, QString& problem) {
    // Hidden and System bring in dot files, sockets, devices and broken links. Without them such
    // an entry would go unnoticed instead of failing the bundle or showing up as a difference.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString relative = QDir(root).relativeFilePath(entry.absoluteFilePath());
        // Must come before isDir() and isFile(), which follow links: a link to a folder would
        // otherwise be walked and lead out of the bundle.
        if (entry.isSymLink()) {
            problem = QStringLiteral("link in bundle: ") + relative;
            return false;
        }
        if (!BundleManifest::isAcceptablePath(relative)) {
            // Percent-encoding keeps control characters out of the message: a line break in a name
            // shows as %0A, while slashes stay readable.
            problem = QStringLiteral("file name a manifest cannot hold: ") + relative.toUtf8().toPercentEncoding("/");
            return false;
        }
        if (entry.isDir()) {
            if (!collectFiles(root, entry.absoluteFilePath(), files, problem)) return false;
        } else if (entry.isFile()) {
            files << relative;
        } else {
            problem = QStringLiteral("special file in bundle: ") + relative;
            return false;
        }
    }
    return true;
}

}  // namespace

QString BundleSignature::manifestPath(const QString& bundle) {
    return bundle + u'/' + kSignatureFolder + QStringLiteral("/manifest");
}

QString BundleSignature::signaturePath(const QString& bundle) {
    return bundle + u'/' + kSignatureFolder + QStringLiteral("/manifest.sig");
}

QByteArray BundleSignature::pinnedKey() {
    QMutexLocker locker(&keyLock());
    if (!keyOverride().isEmpty()) return keyOverride();
    // fromHex() skips characters that are not hex digits, so a mistyped setting shows only in the
    // length: 62 digits give 31 bytes, and the result is then an empty key.
    const QByteArray built = QByteArray::fromHex(QByteArrayLiteral(VANTLE_UPDATE_PUBLIC_KEY));
    return built.size() == kKeyBytes ? built : QByteArray();
}

// An empty key drops the override, and pinnedKey() goes back to the build's. The length is not
// checked here but in signedManifest().
void BundleSignature::setPinnedKey(const QByteArray& publicKey) {
    QMutexLocker locker(&keyLock());
    keyOverride() = publicKey;
}

// `why` holds the first failure and doubles as the flag that skips the later stages; an empty one
// at the end means success.
std::optional<QByteArray> BundleSignature::manifestOf(const QString& bundle, QString* problem) {
    QStringList files;
    QString why;
    const QFileInfo root(bundle);
    if (root.isSymLink() || !root.isDir()) why = QStringLiteral("not a folder: ") + bundle;
    if (why.isEmpty() && !collectFiles(root.absoluteFilePath(), root.absoluteFilePath(), files, why)) files.clear();
    QByteArray manifest;
    if (why.isEmpty()) {
        const QString ownFiles[] = {kSignatureFolder + QStringLiteral("/manifest"),
                                    kSignatureFolder + QStringLiteral("/manifest.sig")};
        // The manifest cannot hold its own hash, and the signature is made from the finished
        // manifest. Just these two exact paths are dropped; another file in the signature folder
        // is still listed.
        files.removeIf([&ownFiles](const QString& file) { return file == ownFiles[0] || file == ownFiles[1]; });
        // Sorts by UTF-8 bytes because QString's own order differs above U+FFFF: U+1F600 starts
        // with the unit D83D and sorts before U+FF01, but its UTF-8 starts with F0 and sorts after
        // EF. The order matters since verify() compares whole texts.
        std::sort(files.begin(), files.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        for (const QString& file : files) {
            // No file of a bundle is larger than what an extraction writes in all.
            const std::optional<QString> sha = sha256HexOfFile(root.absoluteFilePath() + u'/' + file,
                                                               UpdateInstaller::ZipLimits().bytes);
            if (!sha) {
                why = QStringLiteral("cannot read ") + file;
                break;
            }
            manifest += BundleManifest::lineOf({sha->toLatin1(), QFileInfo(root.absoluteFilePath() + u'/' + file).size(), file});
        }
    }
    if (!why.isEmpty()) {
        if (problem) *problem = why;
        return std::nullopt;
    }
    return manifest;
}

std::optional<QString> BundleSignature::verify(const QString& bundle) { return verify(bundle, pinnedKey()); }

BundleSignature::Signed BundleSignature::signedManifest(const QString& bundle, const QByteArray& publicKey) {
    // The length has to be settled here: OpenSSL is told below to read kKeyBytes bytes from this
    // array, whatever its size.
    if (publicKey.size() != kKeyBytes) return {QStringLiteral("this build has no update signing key"), {}, {}};
    using platform::UntrustedFile;
    const UntrustedFile::Contents listed = UntrustedFile::read(manifestPath(bundle), kMaxManifestBytes,
                                                               UntrustedFile::Links::refuse);
    if (!listed.ok()) return {QStringLiteral("no signed manifest"), {}, {}};
    const UntrustedFile::Contents signature = UntrustedFile::read(signaturePath(bundle), kSignatureBytes,
                                                                  UntrustedFile::Links::refuse);
    // The read is capped at the signature's size, and the comparison turns away a shorter file.
    if (!signature.ok() || signature.bytes.size() != kSignatureBytes) return {QStringLiteral("no signature"), {}, {}};

    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), kKeyBytes));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest argument must be null and the message is passed
    // in one call, not in pieces.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {QStringLiteral("cannot check signatures"), {}, {}};
    // Only 1 means a match. OpenSSL may return a negative value on an error, which a plain truth
    // test would take for success.
    if (EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.bytes.constData()),
                         size_t(signature.bytes.size()),
                         reinterpret_cast<const unsigned char*>(listed.bytes.constData()),
                         size_t(listed.bytes.size())) != 1) {
        return {QStringLiteral("signature does not match the pinned key"), {}, {}};
    }
    std::optional<QList<BundleManifest::Entry>> entries = BundleManifest::parse(listed.bytes);
    if (!entries) return {QStringLiteral("the signed manifest is malformed"), {}, {}};
    // Hands back the very bytes that were checked, so verify() need not read the manifest file a
    // second time.
    return {std::nullopt, listed.bytes, std::move(*entries)};
}

std::optional<QString> BundleSignature::verify(const QString& bundle, const QByteArray& publicKey) {
    const Signed vouched = signedManifest(bundle, publicKey);
    if (vouched.failure) return vouched.failure;
    // The signature vouches for the list; the files must be exactly what it lists.
    QString problem;
    const std::optional<QByteArray> actual = manifestOf(bundle, &problem);
    if (!actual) return problem;
    // One comparison finds added, missing, renamed and changed files alike, as each of them alters
    // a line.
    if (*actual != vouched.text) return QStringLiteral("files differ from the signed manifest");
    return std::nullopt;
}

}  // namespace vantle
