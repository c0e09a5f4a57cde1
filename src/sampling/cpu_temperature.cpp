// How the CPU monitor turns sensor readings, load and the thermal state into
// one temperature.
#include "sampling/cpu_monitor.h"

#include "foundation/vantle_platform.h"
#include "sampling/monitor_activity.h"
#include "sampling/sampling_demand.h"

#include <algorithm>
#include <cmath>

namespace vantle {

using platform::ThermalState;

namespace {

// Both bounds count as valid. NaN fails both comparisons, so it is dropped too and never reaches
// the sort in selectTemperature.
bool withinDieRange(double celsius) { return celsius >= 15 && celsius <= 115; }

}  // namespace

// Turns a percentage into 0..1. 250 becomes 1, while NaN and either infinity count as no load, so
// the power formulas built on this stay finite.
double CPUMonitor::loadFraction(double percent) {
    return std::isfinite(percent) ? std::clamp(percent / 100.0, 0.0, 1.0) : 0.0;
}

// A false answer makes sampleTemperature drop its cached readings, and selectTemperature then
// falls back to the load estimate.
bool CPUMonitor::shouldReadSensors() {
    if (VantlePlatform::isMacOS26OrLater()) return false;
    if (MonitorActivity::isUIVisible()) return true;
    if (SamplingDemand::statusShows(MenuBarSlot::temp) || SamplingDemand::statusShows(MenuBarSlot::weather))
        return true;
    if (SamplingDemand::buildBoosting()) return true;
    return SamplingDemand::showRawSensors();
}

std::vector<double> CPUMonitor::cpuReadings(const std::vector<SMCReader::KeyedTemperature>& keyed) {
    static const char* const kNotCpu[] = {"TA", "Ta", "TW", "Ts", "TS", "TH", "Th", "Tf", "TF", "Tg", "TG", "Tm", "TM"};
    // Pass 0: CPU die keys; pass 1: whatever is not ambient, skin, drive, GPU or
    // memory; pass 2: everything. The first pass that keeps anything wins.
    const auto inPass = [](int pass, const QString& key) {
        if (pass == 2) return true;
        // Must come before the prefix test below, since this key also starts with "TC" and would
        // pass as a CPU die key. It can be kept in the last pass alone.
        if (key == QLatin1String("TCGC")) return false;
        if (pass == 0) {
            return key.startsWith(QLatin1String("Tp")) || key.startsWith(QLatin1String("Te")) ||
                   key.startsWith(QLatin1String("TC"));
        }
        // Prefixes are matched with case, which is why both "TA" and "Ta" are listed.
        return std::none_of(std::begin(kNotCpu), std::end(kNotCpu),
                            [&key](const char* prefix) { return key.startsWith(QLatin1String(prefix)); });
    };
    std::vector<double> kept;
    for (int pass = 0; pass < 3 && kept.empty(); ++pass) {
        for (const auto& reading : keyed) {
            // The range test is part of what a pass keeps: if every matching die key reads 0, the
            // pass stays empty and the next, looser one runs.
            if (inPass(pass, reading.key) && withinDieRange(reading.celsius)) kept.push_back(reading.celsius);
        }
    }
    return kept;
}

// Load weighs 78 % CPU and 22 % GPU, and the exponent below 1 makes the curve climb fastest at low
// load. Nominal at 50 % CPU and no GPU load gives x = 0.39, so 38 + 52 * 0.51, about 64 °C.
// Nominal spans 38 to 90, Critical 82 to 108.
double CPUMonitor::thermalEstimate(ThermalState state, double cpuLoad, double gpuLoad) {
    const double x = std::min(0.78 * loadFraction(cpuLoad) + 0.22 * loadFraction(gpuLoad), 1.0);
    double offset = 38;
    double span = 52;
    switch (state) {
    case ThermalState::Fair: offset = 52, span = 42; break;
    case ThermalState::Serious: offset = 68, span = 32; break;
    case ThermalState::Critical: offset = 82, span = 26; break;
    case ThermalState::Nominal: break;
    }
    return offset + span * std::pow(x, 0.72);
}

CPUMonitor::TemperatureChoice CPUMonitor::selectTemperature(double cpuLoad, double gpuLoad, ThermalState state,
                                                            const std::vector<double>& readings) {
    const double est = thermalEstimate(state, cpuLoad, gpuLoad);
    std::vector<double> s;
    s.reserve(readings.size());
    for (const double reading : readings) {
        if (withinDieRange(reading)) s.push_back(reading);
    }
    std::sort(s.begin(), s.end());
    if (s.size() > 2) {
        const double hottest = s.back();
        // Drops cool stragglers that would pull the blends down: of 60, 90 and 95, the 60 goes
        // because it is below 77. The hottest always stays, so this cannot empty the list. Two
        // readings are both kept, however far apart.
        s.erase(std::remove_if(s.begin(), s.end(), [hottest](double v) { return v < hottest - 18; }), s.end());
    }
    if (s.empty()) return {est, kEstimateSource};

    const size_t n = s.size();
    const double max = s[n - 1];
    // Up to ten readings this index is the last one, so p90 equals max; with eleven it is the
    // second highest.
    const double p90 = s[std::min(9 * n / 10, n - 1)];
    const double median = s[n / 2];
    const size_t top = std::min<size_t>(n, 3);
    double topAvg = 0;
    for (size_t i = n - top; i < n; ++i) topAvg += s[i];
    topAvg /= static_cast<double>(top);
    const bool nominal = state == ThermalState::Nominal;
    const QString count = QString::number(n);

    // Sensors claiming a hot idle machine are taken to be wrong.
    if (median >= 100 && cpuLoad < 10 && nominal) {
        return {est, "Load estimate (sensor " + QString::number(std::llround(median)) + "°C ignored — idle)"};
    }
    if (max >= 112 && cpuLoad < 15 && nominal) {
        // Uses the second highest reading in place of the doubtful peak: 98, 99 and 114 give 99. A
        // lone reading has no neighbour and is just limited to 110.
        return {std::clamp(n == 1 ? s[0] : s[n - 2], 15.0, 110.0), "Die sensors (" + count + ", clipped peak)"};
    }
    double raw = 0;
    QString source;
    if (cpuLoad >= 40 || state == ThermalState::Serious || state == ThermalState::Critical) {
        // The weights add up to 1 in each of the three blends, so raw stays between the lowest and
        // highest kept reading. The busier the machine, the more the peak counts.
        raw = 0.72 * max + 0.28 * topAvg;
        source = "Die peak (" + count + " sensors)";
        // Under heavy load, sensors far below the estimate are nudged towards it: raw 60 against
        // an estimate of 81.5 gives 51 + 12.2, about 63 °C. A single sensor is left as it is.
        if (n > 1 && raw + 18 < est && cpuLoad > 70) {
            return {std::min(0.85 * raw + 0.15 * est, 112.0), source + " + light thermal"};
        }
    } else if (cpuLoad >= 18 || state == ThermalState::Fair) {
        raw = 0.45 * max + 0.4 * topAvg + 0.15 * p90;
        source = "Die sensors (" + count + ")";
    } else {
        raw = 0.55 * topAvg + 0.3 * p90 + 0.15 * median;
        source = "Die idle (" + count + ")";
    }
    return {std::clamp(raw, 15.0, 112.0), source};
}

QString CPUMonitor::thermalStateText(ThermalState state) {
    switch (state) {
    case ThermalState::Nominal: return QStringLiteral("NOMINAL");
    case ThermalState::Fair: return QStringLiteral("FAIR");
    case ThermalState::Serious: return QStringLiteral("SERIOUS");
    case ThermalState::Critical: return QStringLiteral("CRITICAL");
    }
    // Reached just for a value outside the four enumerators; the switch has no default.
    return QStringLiteral("UNKNOWN");
}

}  // namespace vantle
