/*
 * Holds the build's channel and version as fixed strings and derives the prerelease flag from the
 * channel; with "experimental" it is true.
 */
#include "foundation/build_channel.h"

namespace vantle {

QString BuildChannel::current() { return QStringLiteral("experimental"); }

QString BuildChannel::appVersion() { return QStringLiteral("v1.5.8"); }

bool BuildChannel::isPrerelease() {
    static const bool prerelease = isPrereleaseChannel(current());
    return prerelease;
}

bool BuildChannel::isPrereleaseChannel(const QString& channel) {
    return channel == QLatin1String("beta") || channel == QLatin1String("experimental");
}

}  // namespace vantle
