/*
 * Collects the program's shared monitors and tools into one struct of references for the Monitor
 * tab.
 */
#include "monitor_ui/monitor_tab_monitors.h"

#include "battery/battery_monitor.h"
#include "sampling/btc_price_monitor.h"
#include "sampling/cpu_monitor.h"
#include "sampling/disk_activity_monitor.h"
#include "sampling/gpu_monitor.h"
#include "sampling/network_monitor.h"
#include "sampling/process_monitor.h"
#include "sampling/sensors_monitor.h"
#include "sampling/weather_service.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"

namespace vantle {

MonitorTabMonitors MonitorTabMonitors::shared() {
    // Filled by position, so this list must keep the order of the struct's fields. Copying the
    // result copies no monitor and keeps none alive.
    return {CPUMonitor::shared(),     BatteryMonitor::shared(),      NetworkMonitor::shared(),
            StressTester::shared(),   BenchmarkRunner::shared(),     BTCPriceMonitor::shared(),
            GPUMonitor::shared(),     DiskActivityMonitor::shared(), ProcessMonitor::shared(),
            SensorsMonitor::shared(), WeatherService::shared()};
}

}  // namespace vantle
