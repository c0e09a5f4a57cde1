#pragma once

#include "advisor/advisor_thresholds.h"
#include "advisor/advisor_warning_kind.h"
#include "advisor/system_snapshot.h"

#include <QList>
#include <QString>

namespace vantle {

// What the advisor's evaluation compares and writes: which kinds hold for a
// snapshot against the thresholds, and each kind's transcript text and role.
class AdvisorWarningRules {
public:
    AdvisorWarningRules() = delete;

    // The kinds that hold, in case order; a comparison with a value that is
    // not a number does not hold.
    static QList<AdvisorWarningKind> holding(const SystemSnapshot& snapshot, const AdvisorThresholds& thresholds);
    static QString text(AdvisorWarningKind kind, const SystemSnapshot& snapshot, const AdvisorThresholds& thresholds);
    // Critical kinds are written with the role "critical" and the error flag.
    static bool isCritical(AdvisorWarningKind kind);
    static QString role(AdvisorWarningKind kind);
};

}  // namespace vantle
