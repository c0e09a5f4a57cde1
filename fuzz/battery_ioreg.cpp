// ioreg -rn AppleSmartBattery's output, merged into an empty record.
#include "battery/battery_monitor.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::BatteryMonitor::Snapshot record;
    vantle::BatteryMonitor::mergeIoregText(record, vantle::fuzz::text(data, size));
    return 0;
}
