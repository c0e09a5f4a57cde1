#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantle {

// The three release tags of the update manifest, all the update check reads.
struct VersionInfo {
    QString latest;
    std::optional<QString> beta;
    std::optional<QString> experimental;
    std::optional<QString> windows;

    // None for malformed JSON, a missing "latest", or a listed key of the wrong
    // type (null counts as absent for the optional ones).
    static std::optional<VersionInfo> decode(const QByteArray& body);
};

}  // namespace vantle
