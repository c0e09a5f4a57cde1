#include "sampling/cpu_snapshot.h"

#include "foundation/vantle_platform.h"
#include "sampling/cpu_monitor.h"

namespace vantle {

bool CPUSnapshot::isEstimatedTemperature(QStringView tempSource) {
    return VantlePlatform::isMacOS26OrLater() || CPUMonitor::isEstimateSource(tempSource);
}

}  // namespace vantle
