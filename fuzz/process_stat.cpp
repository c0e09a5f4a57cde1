// /proc/PID/stat, and the command name from /proc/PID/cmdline. The input is
// the stat text, a NUL pair, then the command line.
#include "platform/process_table_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::ProcessTableReader;
    const std::string_view input = vantle::fuzz::view(data, size);
    const std::size_t split = input.find(std::string_view("\0\0", 2));
    const std::string_view stat = input.substr(0, split);
    const std::string_view cmdline = split == std::string_view::npos ? std::string_view() : input.substr(split + 2);
    vantle::platform::ProcessStat process;
    if (ProcessTableReader::parseStat(stat, process)) {
        // The name must lie inside the text it came from.
        if (process.name.data() < stat.data() ||
            process.name.data() + process.name.size() > stat.data() + stat.size()) {
            __builtin_trap();
        }
        const std::string_view shown = ProcessTableReader::displayName(process.name, cmdline);
        if (process.name.size() == 15 && shown.size() > 255) __builtin_trap();
    }
    ProcessTableReader::commandName(cmdline);
    return 0;
}
