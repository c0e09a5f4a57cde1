#pragma once

namespace vantle {

class BatteryMonitor;
class BenchmarkRunner;
class BTCPriceMonitor;
class CPUMonitor;
class DiskActivityMonitor;
class GPUMonitor;
class NetworkMonitor;
class ProcessMonitor;
class SensorsMonitor;
class StressTester;
class WeatherService;

// The monitors and tools the Monitor tab's styles read: the shared ones in
// the program, fixture instances in tests.
struct MonitorTabMonitors {
    CPUMonitor& cpu;
    BatteryMonitor& battery;
    NetworkMonitor& network;
    StressTester& stress;
    BenchmarkRunner& bench;
    BTCPriceMonitor& btc;
    GPUMonitor& gpu;
    DiskActivityMonitor& disk;
    ProcessMonitor& processes;
    SensorsMonitor& sensors;
    WeatherService& weather;
    static MonitorTabMonitors shared();
};

}  // namespace vantle
