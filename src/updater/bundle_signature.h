#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle {

// The signed manifest that stands for a code signature: "Contents/Signature/
// manifest" lists the SHA-256 of every file of the bundle ("<hex>  <path>" a
// line, sorted by path) and "manifest.sig" holds the Ed25519 signature of its
// bytes. A bundle passes when the signature is valid under the pinned public
// key and every file, and nothing else, is listed with its hash. Links and
// special files fail it. `scripts/sign-bundle` writes both at the build.
class BundleSignature {
public:
    BundleSignature() = delete;

    static QString manifestPath(const QString& bundle);
    static QString signaturePath(const QString& bundle);

    // None when the bundle passes; else what failed, for the update log.
    static std::optional<QString> verify(const QString& bundle);
    static std::optional<QString> verify(const QString& bundle, const QByteArray& publicKey);
    // The manifest the bundle's files give now; none when a file cannot be read
    // or is a link or a special file (`problem` says which).
    static std::optional<QByteArray> manifestOf(const QString& bundle, QString* problem = nullptr);

    // The raw 32-byte public key updates must be signed with (a build setting);
    // empty when the build has none, and then nothing verifies.
    static QByteArray pinnedKey();
    // Tests: a key pair of their own.
    static void setPinnedKey(const QByteArray& publicKey);
};

}  // namespace vantle
