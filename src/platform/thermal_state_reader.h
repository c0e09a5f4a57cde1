#pragma once

#include "platform/proc_file.h"
#include "platform/thermal_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantle::platform {

// The system's thermal state from the thermal zones' temperatures against
// their trip points and from the CPUs' thermal-throttle counters:
// - a zone within 5 °C of its critical trip, or at its hot trip: critical;
// - a zone at a passive trip (the kernel slows the CPU there), or a throttle
//   counter that grew since the last read: serious;
// - a zone within 10 °C of a passive trip: fair;
// - a zone with a critical trip but no passive one: serious from 15 °C below
//   the critical trip, fair from 25 °C below;
// - otherwise, and when nothing is readable: nominal.
// Readings outside 0...150 °C and trips at 0 or below are ignored.
class ThermalStateReader {
public:
    struct TripPoint {
        QString type;  // "passive", "hot", "critical", "active"
        double celsius = 0;
    };
    struct Zone {
        double celsius = 0;
        std::vector<TripPoint> trips;
    };

    explicit ThermalStateReader(const QString& root = QStringLiteral("/"));
    // Not thread-safe: one sampling queue reads it.
    ThermalState read();

    static ThermalState classify(const std::vector<Zone>& zones, bool throttled);

private:
    void discover();
    std::optional<unsigned long long> throttleTotal();

    const QString m_root;
    bool m_discovered = false;
    std::vector<ProcFile> m_zoneTemps;
    std::vector<Zone> m_zones;  // trips fixed at discovery, temperatures of the last read
    // One core counter per physical core, one package counter per package.
    std::vector<ProcFile> m_throttleCounters;
    std::optional<unsigned long long> m_lastThrottleTotal;
};

}  // namespace vantle::platform
