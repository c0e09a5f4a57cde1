/*
 * Reads the release tags of a manifest body, going from the JSON object to the required tag and
 * then the optional ones. The first failure drops what was filled so far, so a caller gets a whole
 * VersionInfo or none.
 */
#include "updater/version_info.h"

#include "updater/manifest_json.h"

namespace vantle {

std::optional<VersionInfo> VersionInfo::decode(const QByteArray& body) {
    const std::optional<QJsonObject> root = manifest_json::object(body);
    if (!root) return std::nullopt;
    VersionInfo info;
    const std::optional<QString> latest = manifest_json::requiredString(*root, "latest");
    if (!latest) return std::nullopt;
    info.latest = *latest;
    if (!manifest_json::optionalString(*root, "beta", info.beta) ||
        !manifest_json::optionalString(*root, "experimental", info.experimental) ||
        !manifest_json::optionalString(*root, "windows", info.windows)) {
        return std::nullopt;
    }
    return info;
}

}  // namespace vantle
