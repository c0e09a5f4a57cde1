#pragma once

#include "updater/bundle_manifest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle {

// The signed manifest that stands for a code signature: "Contents/Signature/
// manifest" lists the SHA-256 of every file of the bundle ("<hex>  <path>" a
// line, sorted by path: `BundleManifest`) and "manifest.sig" holds the Ed25519
// signature of its bytes. A bundle passes when the signature is valid under the
// pinned public key and every file, and nothing else, is listed with its hash
// and size. Links, special files and names with control characters fail it.
// `scripts/sign-bundle` writes both at the build.
class BundleSignature {
public:
    BundleSignature() = delete;

    static QString manifestPath(const QString& bundle);
    static QString signaturePath(const QString& bundle);

    // None when the bundle passes; else what failed, for the update log.
    static std::optional<QString> verify(const QString& bundle);
    static std::optional<QString> verify(const QString& bundle, const QByteArray& publicKey);
    // What the bundle's signature vouches for, read before any file is hashed
    // or copied: the failure, or the manifest's bytes and its entries.
    struct Signed {
        std::optional<QString> failure;
        QByteArray text;
        QList<BundleManifest::Entry> entries;
    };
    static Signed signedManifest(const QString& bundle, const QByteArray& publicKey);
    static constexpr qint64 kMaxManifestBytes = 4 << 20;
    static constexpr qint64 kSignatureBytes = 64;

    // The manifest the bundle's files give now; none when a file cannot be read,
    // is a link or a special file, or has a name a manifest cannot hold
    // (`problem` says which).
    static std::optional<QByteArray> manifestOf(const QString& bundle, QString* problem = nullptr);

    // The raw 32-byte public key updates must be signed with (a build setting);
    // empty when the build has none, and then nothing verifies.
    static QByteArray pinnedKey();
    // Tests: a key pair of their own.
    static void setPinnedKey(const QByteArray& publicKey);
};

}  // namespace vantle
