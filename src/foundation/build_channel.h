#pragma once

#include <QString>

namespace vantle {

// The release channel and version tag this build was made for.
class BuildChannel {
public:
    BuildChannel() = delete;

    static QString current();
    static QString appVersion();
    // True for beta and experimental builds; fixed for the life of the process.
    static bool isPrerelease();
    static bool isPrereleaseChannel(const QString& channel);
};

}  // namespace vantle
