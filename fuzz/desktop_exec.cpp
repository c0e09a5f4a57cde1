// An Exec line on its own: escapes, quoting and field codes.
#include "platform/desktop_entry.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::DesktopEntry;
    if (const auto words = DesktopEntry::splitExec(vantle::fuzz::text(data, size), QStringLiteral("Name %c"),
                                                   QStringLiteral("icon %i"), QStringLiteral("/path/%k.desktop"))) {
        // A command line always has its program.
        if (words->isEmpty() || words->first().isEmpty()) __builtin_trap();
    }
    return 0;
}
