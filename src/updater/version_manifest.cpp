/*
 * Decodes the manifest and then answers which ZIP and which hash belong to a release tag. decode()
 * is all or nothing: a bad type in a field it reads refuses the whole manifest. zipName() and
 * sha256() only look at the decoded fields, taking stable before beta before experimental.
 * decode() does not apply isSafeZipName(), so a caller tests a name before building a path from
 * it.
 */
#include "updater/version_manifest.h"

#include "updater/manifest_json.h"

#include <QJsonObject>

namespace vantle {
namespace {

std::optional<VersionManifest::Channel> channel(const QJsonValue& value) {
    // A missing key gives an undefined value, which is no object either, so an absent channel ends
    // here as well.
    if (!value.isObject()) return std::nullopt;
    const std::optional<QString> zip = manifest_json::requiredString(value.toObject(), "zip");
    if (!zip) return std::nullopt;
    return VersionManifest::Channel{*zip};
}

}  // namespace

std::optional<VersionManifest> VersionManifest::decode(const QByteArray& body) {
    const std::optional<QJsonObject> root = manifest_json::object(body);
    if (!root) return std::nullopt;
    VersionManifest manifest;
    const std::optional<QString> latest = manifest_json::requiredString(*root, "latest");
    if (!latest) return std::nullopt;
    manifest.latest = *latest;
    if (!manifest_json::optionalString(*root, "beta", manifest.beta) ||
        !manifest_json::optionalString(*root, "experimental", manifest.experimental)) {
        return std::nullopt;
    }

    const QJsonValue releases = root->value(QLatin1String("releases"));
    if (!releases.isObject()) return std::nullopt;
    const QJsonObject releaseMap = releases.toObject();
    const std::optional<Channel> stable = channel(releaseMap.value(QLatin1String("stable")));
    const std::optional<Channel> beta = channel(releaseMap.value(QLatin1String("beta")));
    if (!stable || !beta) return std::nullopt;
    manifest.releases.stable = *stable;
    manifest.releases.beta = *beta;
    const QJsonValue experimental = releaseMap.value(QLatin1String("experimental"));
    // Absent or null is accepted, but an experimental release that is present and malformed
    // refuses the manifest instead of being skipped.
    if (!experimental.isUndefined() && !experimental.isNull()) {
        manifest.releases.experimental = channel(experimental);
        if (!manifest.releases.experimental) return std::nullopt;
    }

    const QJsonValue hashes = root->value(QLatin1String("hashes"));
    if (!hashes.isUndefined() && !hashes.isNull()) {
        if (!hashes.isObject()) return std::nullopt;
        const QJsonObject hashMap = hashes.toObject();
        HashMap map;
        if (!manifest_json::optionalString(hashMap, "stable_zip", map.stable_zip) ||
            !manifest_json::optionalString(hashMap, "beta_zip", map.beta_zip) ||
            !manifest_json::optionalString(hashMap, "experimental_zip", map.experimental_zip)) {
            return std::nullopt;
        }
        // Set even for an empty "hashes" object; each hash inside may still be none.
        manifest.hashes = map;
    }
    return manifest;
}

QString VersionManifest::zipName(const QString& version) const {
    if (version == latest) return releases.stable.zip;
    if (beta && version == *beta) return releases.beta.zip;
    // An experimental tag without a release entry falls through to the built name: tag 2.0 gives
    // "Vantle-2.0.zip".
    if (experimental && version == *experimental && releases.experimental) return releases.experimental->zip;
    return QStringLiteral("Vantle-") + version + QStringLiteral(".zip");
}

std::optional<QString> VersionManifest::sha256(const QString& zip, const QString& version) const {
    const auto stableHash = [this] { return hashes ? hashes->stable_zip : std::nullopt; };
    const auto betaHash = [this] { return hashes ? hashes->beta_zip : std::nullopt; };
    const auto experimentalHash = [this] { return hashes ? hashes->experimental_zip : std::nullopt; };
    const QString experimentalZip = releases.experimental ? releases.experimental->zip : QString();

    // The ZIP name or the tag is enough to pick a channel, and the first match is final: if that
    // channel has no hash the answer is none, with no look at the next one.
    if (zip == releases.stable.zip || version == latest) return stableHash();
    if (beta && (zip == releases.beta.zip || version == *beta)) return betaHash();
    if (experimental && (zip == experimentalZip || version == *experimental)) return experimentalHash();
    // Matters when the manifest lists a beta release but no "beta" tag, since the test above needs
    // the tag. The next line does the same for experimental.
    if (zip == releases.beta.zip) return betaHash();
    if (releases.experimental && zip == experimentalZip) return experimentalHash();
    return std::nullopt;
}

bool VersionManifest::isSafeZipName(const QString& name) {
    // Five characters leave at least one before ".zip".
    if (name.size() < 5 || name.size() > 200 || name.startsWith(u'.') || !name.endsWith(QLatin1String(".zip")))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // ASCII only, so the limit of 200 characters is also one of 200 bytes in a file name.
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                             u == u'.' || u == u'_' || u == u'+' || u == u'-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace vantle
