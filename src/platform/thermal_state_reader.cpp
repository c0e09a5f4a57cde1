/*
 * Judges how hot the machine is from sysfs temperatures and throttle counters. The first read()
 * discovers zones, trip points and counters; later ones fetch only the changing numbers, so zones
 * that appear afterwards are not noticed. Each read() refreshes the temperatures, compares the
 * counter sum with the previous one and hands both results to classify(), which keeps no state.
 * Growth is measured between two reads, so the first one cannot report throttling.
 */
#include "platform/thermal_state_reader.h"

#include "platform/proc_file_group.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <charconv>

namespace vantle::platform {

namespace {

// The whole text must be a number: from_chars stops at the first foreign character without an
// error, so the end is checked too. Trimming comes first because sysfs ends a value with a
// newline; 45000 and a newline give 45000.
std::optional<long long> parseInteger(std::string_view text) {
    text = text::trimmed(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<long long> readInteger(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.read(64);
    return parseInteger(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

// Empty stands for a missing file as well as a blank one; discover() relies on that to end its
// list of trip points.
QString readWord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(64)).trimmed();
}

// Both bounds are exclusive, which also rejects the -1 that read() stores for an unreadable zone.
bool plausible(double celsius) { return celsius > 0 && celsius < 150; }

// Sorted by the number after the prefix, so thermal_zone10 follows thermal_zone9.
QStringList numbered(const QString& dir, const QString& prefix) {
    QStringList names = QDir(dir).entryList({prefix + "[0-9]*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [&prefix](const QString& a, const QString& b) {
        return a.mid(prefix.size()).toInt() < b.mid(prefix.size()).toInt();
    });
    return names;
}

}  // namespace

ThermalStateReader::ThermalStateReader(const QString& root) : m_root(root) {}

void ThermalStateReader::discover() {
    // Set even if nothing is found, so a machine without sensors is not searched again at each
    // read.
    m_discovered = true;
    // Storage servers list a thousand zones: past a few, each is opened when due.
    const ProcFileGroup files;
    const QString thermal = m_root + "/sys/class/thermal";
    for (const QString& name : numbered(thermal, "thermal_zone")) {
        const QString dir = thermal + "/" + name;
        if (!QFile::exists(dir + "/temp")) continue;
        Zone zone;
        // Counts up until a type is missing. A trip whose temperature is unusable is left out but
        // does not end the list.
        for (int n = 0;; ++n) {
            const QString prefix = QString("%1/trip_point_%2_").arg(dir).arg(n);
            const QString type = readWord(prefix + "type");
            if (type.isEmpty()) break;
            // Trips at 0 or below are switched off.
            if (const auto milli = readInteger(prefix + "temp"); milli && plausible(*milli / 1000.0)) {
                zone.trips.push_back({type, *milli / 1000.0});
            }
        }
        // The two vectors must grow together: read() pairs them by index.
        m_zoneTemps.push_back(files.file(dir + "/temp"));
        m_zones.push_back(std::move(zone));
    }
    const QString cpus = m_root + "/sys/devices/system/cpu";
    QSet<QString> cores;
    QSet<QString> packages;
    for (const QString& name : numbered(cpus, "cpu")) {
        const QString dir = cpus + "/" + name;
        const QString package = readWord(dir + "/topology/physical_package_id");
        // Core ids can repeat between packages, so the package is part of the key. Hardware
        // threads of one core share a key such as 0/3, and the core's counter is taken once
        // instead of once per thread.
        const QString core = package + "/" + readWord(dir + "/topology/core_id");
        const QString throttle = dir + "/thermal_throttle/";
        if (!cores.contains(core) && QFile::exists(throttle + "core_throttle_count")) {
            cores.insert(core);
            m_throttleCounters.push_back(files.file(throttle + "core_throttle_count"));
        }
        if (!packages.contains(package) && QFile::exists(throttle + "package_throttle_count")) {
            packages.insert(package);
            m_throttleCounters.push_back(files.file(throttle + "package_throttle_count"));
        }
    }
}

std::optional<unsigned long long> ThermalStateReader::throttleTotal() {
    unsigned long long total = 0;
    for (ProcFile& counter : m_throttleCounters) {
        const auto value = parseInteger(counter.readAttribute());
        // One unreadable counter voids the whole sum. With counters at 5 and 7, a partial sum of 5
        // followed by 12 would look like growth although neither had moved.
        if (!value || *value < 0) return std::nullopt;
        total += static_cast<unsigned long long>(*value);
    }
    return total;
}

ThermalState ThermalStateReader::read() {
    if (!m_discovered) discover();
    for (size_t i = 0; i < m_zones.size(); ++i) {
        const auto milli = parseInteger(m_zoneTemps[i].readAttribute());
        // An unreadable zone is left out, as an implausible one is.
        m_zones[i].celsius = milli ? *milli / 1000.0 : -1;
    }
    const auto total = m_throttleCounters.empty() ? std::nullopt : throttleTotal();
    // A counter that could not be read starts a new baseline, so its return is no growth.
    const bool throttled = total && m_lastThrottleTotal && *total > *m_lastThrottleTotal;
    m_lastThrottleTotal = total;
    return classify(m_zones, throttled);
}

ThermalState ThermalStateReader::classify(const std::vector<Zone>& zones, bool throttled) {
    ThermalState state = throttled ? ThermalState::Serious : ThermalState::Nominal;
    const auto raise = [&state](ThermalState to) { state = std::max(state, to); };
    for (const Zone& zone : zones) {
        const double t = zone.celsius;
        if (!plausible(t)) continue;
        bool hasPassive = false;
        // This needs a pass of its own: the critical branch below must know of a usable passive
        // trip wherever it stands in the list.
        for (const TripPoint& trip : zone.trips) {
            hasPassive = hasPassive || (trip.type == QLatin1String("passive") && plausible(trip.celsius));
        }
        for (const TripPoint& trip : zone.trips) {
            if (!plausible(trip.celsius)) continue;
            // Without a passive trip the critical one also gives the early warnings: at a critical
            // trip of 100, a zone is Fair from 75, Serious from 85 and Critical from 95.
            if (trip.type == QLatin1String("critical")) {
                if (t >= trip.celsius - 5) raise(ThermalState::Critical);
                if (!hasPassive && t >= trip.celsius - 15) raise(ThermalState::Serious);
                if (!hasPassive && t >= trip.celsius - 25) raise(ThermalState::Fair);
            } else if (trip.type == QLatin1String("hot")) {
                if (t >= trip.celsius) raise(ThermalState::Critical);
            } else if (trip.type == QLatin1String("passive")) {
                if (t >= trip.celsius) raise(ThermalState::Serious);
                if (t >= trip.celsius - 10) raise(ThermalState::Fair);
            }
        }
    }
    return state;
}

}  // namespace vantle::platform
