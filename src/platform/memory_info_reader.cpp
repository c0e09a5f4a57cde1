/*
 * Builds one memory snapshot from the kernel's text counters. The constructor fixes the list of
 * zram files; read then parses meminfo, and adds each device's memory to the zswap figure that
 * parse has already put in compressedBytes. The parsers are static and work on text alone, turning
 * missing optional figures into 0.
 */
#include "platform/memory_info_reader.h"

#include "platform/proc_file_group.h"

#include <QDir>

#include <algorithm>

namespace vantle::platform {

MemoryInfoReader::MemoryInfoReader(const QString& root) : m_meminfo(root + "/proc/meminfo") {
    // zram devices are set up at boot; looking them up once is enough.
    const QDir block(root + "/sys/block");
    const ProcFileGroup devices;
    for (const QString& name : block.entryList({"zram*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        m_zram.push_back(devices.file(block.filePath(name) + "/mm_stat"));
    }
}

std::optional<MemoryInfo> MemoryInfoReader::read() {
    auto info = parse(m_meminfo.read());
    if (!info) return std::nullopt;
    // Compressed pages live in memory, so never more than it: this also keeps
    // the sum over many devices from wrapping.
    for (ProcFile& device : m_zram) {
        info->compressedBytes = std::min(info->compressedBytes + zramMemoryUsed(device.read()), info->totalBytes);
    }
    return info;
}

std::optional<MemoryInfo> MemoryInfoReader::parse(std::string_view meminfoText) {
    struct Field {
        std::string_view name;
        std::uint64_t kib = 0;
        bool seen = false;
    };
    // The enumerators index the table below, so both must keep the same order; Count stays last to
    // give its size.
    enum { Total, Available, Unevictable, SUnreclaim, KernelStack, PageTables, Zswap, SwapTotal, SwapFree, Count };
    Field fields[Count] = {{"MemTotal"},   {"MemAvailable"}, {"Unevictable"}, {"SUnreclaim"}, {"KernelStack"},
                           {"PageTables"}, {"Zswap"},        {"SwapTotal"},   {"SwapFree"}};
    std::string_view rest = meminfoText;
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        for (Field& field : fields) {
            // The first usable line for a name wins. A figure that is malformed or too large
            // leaves seen false, so it counts as missing.
            if (field.seen || field.name != name) continue;
            std::string_view value = line.substr(colon + 1);
            unsigned long long kib = 0;
            if (text::parseUnsigned(value, kib) && kib <= kMaxKiB) {
                field.kib = kib;
                field.seen = true;
            }
            break;
        }
    }
    // A total of 0 is refused as well, since it would leave nothing to measure the other figures
    // against.
    if (!fields[Total].seen || !fields[Available].seen || fields[Total].kib == 0) return std::nullopt;
    // With kib at most 2^42 the product is at most 2^52, so the sum of four below stays within
    // 2^54.
    auto bytes = [&](int i) { return fields[i].kib * 1024; };
    MemoryInfo info;
    info.totalBytes = bytes(Total);
    // Keeps available within total, so the used figure derived from them is a true difference.
    info.availableBytes = std::min(bytes(Available), info.totalBytes);
    info.wiredBytes = bytes(Unevictable) + bytes(SUnreclaim) + bytes(KernelStack) + bytes(PageTables);
    info.compressedBytes = bytes(Zswap);
    info.swapTotalBytes = bytes(SwapTotal);
    info.swapFreeBytes = bytes(SwapFree);
    return info;
}

std::uint64_t MemoryInfoReader::zramMemoryUsed(std::string_view mmStatText) {
    unsigned long long value = 0;
    // Each pass overwrites value, so the third field remains: "8192 1000 4096 0" gives 4096, and a
    // line with only two fields gives 0.
    for (int field = 0; field < 3; ++field) {
        if (!text::parseUnsigned(mmStatText, value)) return 0;
    }
    return value <= kMaxKiB * 1024 ? value : 0;
}

}  // namespace vantle::platform
