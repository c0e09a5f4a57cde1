/*
 * Collects a machine's hardware figures from procfs and sysfs below a given root, so another
 * directory tree can take the place of the real one. Each source is read on its own: one that is
 * missing or garbled leaves its field as it was and does not stop the rest. The clock has several
 * sources, tried in order until one gives a plausible figure.
 */
#include "platform/hardware_info_reader.h"

#include "platform/memory_info_reader.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cmath>

namespace vantle::platform {

namespace {

std::optional<QString> readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Text that is not an unsigned decimal number, "-1" included, gives nothing.
std::optional<std::uint64_t> readNumber(const QString& path) {
    const auto text = readTrimmed(path);
    if (!text) return std::nullopt;
    bool ok = false;
    const qulonglong value = text->toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The keys repeat for each processor; the first one with a non-empty value wins.
std::optional<QString> cpuinfoValue(const QString& cpuinfo, const QString& name) {
    for (const QString& line : cpuinfo.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != name) continue;
        const QString value = line.mid(colon + 1).trimmed();
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

}  // namespace

// Expands the kernel's list format: "0-3,8" gives 0, 1, 2, 3, 8. One bad range empties the whole
// result, so callers take an empty list as unknown.
std::vector<int> HardwareInfoReader::parseCpuList(const QString& list) {
    // Tested before a range is expanded: "0-65535" just passes, as 65535 is below the limit, while
    // "0-65536" is refused.
    constexpr qint64 kMaxCpus = 65536;
    std::vector<int> cpus;
    for (const QString& range : list.trimmed().split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = range.split('-');
        bool okFirst = false;
        bool okLast = false;
        const int first = ends.value(0).trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].trimmed().toInt(&okLast) : first;
        if (ends.size() == 1) okLast = okFirst;
        // A garbled or absurd list is no list: more CPUs than any kernel counts
        // would be a huge allocation, and many huge ranges a long walk too.
        if (!okFirst || !okLast || ends.size() > 2 || last < first || first < 0 ||
            static_cast<qint64>(cpus.size()) + last - first >= kMaxCpus) {
            return {};
        }
        for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return cpus;
}

HardwareInfo HardwareInfoReader::read(const QString& root) {
    HardwareInfo info;
    QString cpuinfo;
    QFile cpuinfoFile(root + "/proc/cpuinfo");
    if (cpuinfoFile.open(QIODevice::ReadOnly)) {
        cpuinfo = QString::fromUtf8(cpuinfoFile.readAll());
        info.brandString = cpuinfoValue(cpuinfo, "model name");
    }
    info.model = readTrimmed(root + "/sys/class/dmi/id/product_name");

    const QString cpuDir = root + "/sys/devices/system/cpu";
    if (const auto online = readTrimmed(cpuDir + "/online")) {
        if (const auto cpus = parseCpuList(*online); !cpus.empty()) info.logicalCores = static_cast<int>(cpus.size());
    }
    // Hardware threads of one core share both ids, so the distinct pairs are the physical cores.
    // The package is part of the pair because core ids can repeat in another socket.
    QSet<QPair<quint64, quint64>> physical;
    // The digit in the pattern keeps out neighbours such as "cpufreq" and "cpuidle".
    const QStringList cpus = QDir(cpuDir).entryList({"cpu[0-9]*"}, QDir::Dirs);
    for (const QString& cpu : cpus) {
        const auto package = readNumber(cpuDir + "/" + cpu + "/topology/physical_package_id");
        const auto core = readNumber(cpuDir + "/" + cpu + "/topology/core_id");
        if (package && core) physical.insert({*package, *core});
    }
    if (!physical.isEmpty()) info.physicalCores = static_cast<int>(physical.size());
    if (const auto atoms = readTrimmed(root + "/sys/devices/cpu_atom/cpus")) {
        const std::vector<int> cpus = parseCpuList(*atoms);
        // Counts efficiency cores upward from the field's initial value, up to the first gap.
        // Starting at 0, "0-3" gives 4, but "8-15" gives 0 because CPU 0 is not among them.
        const QSet<int> efficiency(cpus.begin(), cpus.end());
        while (efficiency.contains(info.leadingEfficiencyCores)) ++info.leadingEfficiencyCores;
    }
    // cpufreq reports kHz.
    for (const QString& file : {QStringLiteral("base_frequency"), QStringLiteral("cpuinfo_max_freq")}) {
        const auto khz = readNumber(cpuDir + "/cpu0/cpufreq/" + file);
        // An implausible figure counts as missing, so the next file gets its turn.
        if (!khz || *khz == 0 || *khz > kMaxClockKHz) continue;
        info.baseClockHz = *khz * 1000;
        info.baseClockSource = "cpufreq " + file;
        break;
    }
    // Without cpufreq the kernel's own figure: on a virtual machine the host's
    // clock as the hypervisor tells it, constant.
    if (!info.baseClockHz) {
        bool ok = false;
        // A missing key becomes an empty string, which fails to convert and leaves the clock
        // unset.
        const double mhz = cpuinfoValue(cpuinfo, "cpu MHz").value_or(QString()).toDouble(&ok);
        if (ok && mhz >= 1 && mhz <= kMaxClockKHz / 1000) {
            // Rounded to whole kHz before scaling: 2495.998 MHz becomes 2495998 kHz, then
            // 2495998000 Hz.
            info.baseClockHz = static_cast<std::uint64_t>(std::llround(mhz * 1000)) * 1000;
            info.baseClockSource = QStringLiteral("/proc/cpuinfo cpu MHz");
        }
    }

    MemoryInfoReader memory(root);
    if (const auto mem = memory.read()) info.memoryBytes = mem->totalBytes;
    return info;
}

}  // namespace vantle::platform
