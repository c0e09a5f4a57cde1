#pragma once

#include "updater/version_info.h"

#include <QString>
#include <QStringList>

namespace vantle {

// What the manifest offers against the running build.
struct UpdateCandidates {
    QString latest;
    QString beta;
    QString experimental;
    bool stableNewer = false;
    bool betaNewer = false;
    bool experimentalNewer = false;
    // The newer tags, in the order stable, beta, experimental.
    QStringList newer;

    static UpdateCandidates from(const VersionInfo& info, const QString& running);
    bool anyNewer() const { return stableNewer || betaNewer || experimentalNewer; }
};

}  // namespace vantle
