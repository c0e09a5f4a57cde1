#include "foundation/vantle_platform.h"

#include <atomic>

namespace vantle {

namespace {
std::atomic<bool>& flag() {
    // Computed once, at first use, from the running system.
    static std::atomic<bool> value{VantlePlatform::isMacOS26OrLater(QOperatingSystemVersion::current())};
    return value;
}
}  // namespace

bool VantlePlatform::isMacOS26OrLater() { return flag().load(); }

bool VantlePlatform::isMacOS26OrLater(const QOperatingSystemVersion& os) {
    return os.type() == QOperatingSystemVersion::MacOS && os.majorVersion() > 25;
}

void VantlePlatform::setIsMacOS26OrLater(bool value) { flag().store(value); }

}  // namespace vantle
