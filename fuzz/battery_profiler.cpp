// system_profiler SPPowerDataType's output.
#include "battery/battery_monitor.h"
#include "support/fuzz_input.h"

// The result is dropped: a run tests that parsing arbitrary text returns at all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::BatteryMonitor::profilerBatteryFrom(vantle::fuzz::text(data, size));
    return 0;
}
