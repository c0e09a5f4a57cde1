#pragma once

#include <QString>

namespace vantle {

// One reading of the home volume's space, in GiB and percent.
struct DiskSpaceSample {
    double totalGB = 0;
    double usedGB = 0;
    double freeGB = 0;
    double usedPct = 0;
    QString volumeName;
};

}  // namespace vantle
