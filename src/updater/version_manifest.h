#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle {

// The update manifest with the App ZIP of each channel and its SHA-256: what
// the status store and the installer read.
struct VersionManifest {
    struct Channel {
        QString zip;
    };
    struct ReleaseMap {
        Channel stable;
        Channel beta;
        std::optional<Channel> experimental;
    };
    struct HashMap {
        std::optional<QString> stable_zip;
        std::optional<QString> beta_zip;
        std::optional<QString> experimental_zip;
    };

    QString latest;
    std::optional<QString> beta;
    std::optional<QString> experimental;
    ReleaseMap releases;
    std::optional<HashMap> hashes;

    static std::optional<VersionManifest> decode(const QByteArray& body);

    // The App ZIP to download for a release tag; "Vantle-" + tag + ".zip" for
    // a tag the manifest does not list.
    QString zipName(const QString& version) const;
    // The published SHA-256 of a ZIP, as the manifest writes it, or none.
    std::optional<QString> sha256(const QString& zip, const QString& version) const;

    // A name that may become a path component and a URL path segment: letters,
    // digits, ".", "_", "+", "-", not starting with ".", ending in ".zip".
    static bool isSafeZipName(const QString& name);
};

}  // namespace vantle
