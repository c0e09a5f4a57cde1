// pmset -g batt's output, and each of its lines as a remaining-time line.
#include "battery/battery_monitor.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::BatteryMonitor;
    const QString text = vantle::fuzz::text(data, size);
    BatteryMonitor::pmsetSnapshotFrom(text);
    for (const QString& line : text.split('\n')) BatteryMonitor::parseRemainingMinutes(line);
    return 0;
}
