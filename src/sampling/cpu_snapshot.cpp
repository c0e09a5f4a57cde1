#include "sampling/cpu_snapshot.h"

#include "foundation/vantle_platform.h"

namespace vantle {

bool CPUSnapshot::isEstimatedTemperature(QStringView tempSource) {
    return VantlePlatform::isMacOS26OrLater() || isEstimateSource(tempSource);
}

bool CPUSnapshot::isEstimateSource(QStringView tempSource) {
    // Every source text of an estimate says so ("Thermal Estimate", "… load
    // estimate", "Estimated (…)", "Load estimate (…)"); sensor sources never do.
    return tempSource.contains(u"estimate", Qt::CaseInsensitive);
}

}  // namespace vantle
