// A desktop entry file and the command line of its Exec key.
#include "platform/desktop_entry.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::DesktopEntry;
    const auto entry = DesktopEntry::parse(vantle::fuzz::bytes(data, size),
                                           QStringLiteral("/usr/share/applications/fuzz.desktop"),
                                           QStringLiteral("de_CH"));
    if (entry) entry->commandLine();
    return 0;
}
