#include "platform/cpu_ticks_reader.h"

namespace vantle::platform {

CpuTicksReader::CpuTicksReader(const QString& root) : m_file(root + "/proc/stat") {}

bool CpuTicksReader::read(std::vector<CoreTicks>& cores) {
    parse(m_file.read(), cores);
    return !cores.empty();
}

void CpuTicksReader::parse(std::string_view statText, std::vector<CoreTicks>& cores) {
    cores.clear();
    std::string_view rest = statText;
    while (!rest.empty()) {
        std::string_view line = text::nextLine(rest);
        // Only "cpuN" lines; the aggregate "cpu " line is not a core.
        if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') continue;
        line.remove_prefix(3);
        unsigned long long index = 0;
        unsigned long long field[8] = {};
        if (!text::parseUnsigned(line, index)) continue;
        // user nice system idle iowait irq softirq steal; older kernels stop after idle.
        int parsed = 0;
        while (parsed < 8 && text::parseUnsigned(line, field[parsed])) ++parsed;
        if (parsed < 4) continue;
        CoreTicks ticks;
        ticks.index = static_cast<int>(index);
        ticks.busy = field[0] + field[1] + field[2] + field[5] + field[6] + field[7];
        ticks.idle = field[3] + field[4];
        cores.push_back(ticks);
    }
}

}  // namespace vantle::platform
