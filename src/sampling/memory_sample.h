#pragma once

#include <QString>

namespace vantle {

// One memory reading, in GiB and percent; no part of memory (swap aside) above totalGB.
struct MemorySample {
    double totalGB = 0;
    double usedGB = 0;
    double freeGB = 0;
    double usedPct = 0;
    double wiredGB = 0;
    double compressedGB = 0;
    double swapUsedGB = 0;
    QString pressure;  // "Normal", "Warning" or "Critical"
};

}  // namespace vantle
