// An icon theme's index.theme, and every folder it keeps measured against a
// few wanted sizes.
#include "platform/icon_theme_index.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantle::platform::IconThemeIndex;
    const auto index = IconThemeIndex::parse(vantle::fuzz::bytes(data, size));
    if (!index) return 0;
    for (const IconThemeIndex::Directory& directory : index->directories()) {
        for (const int wanted : {1, 28, 56, 4096}) {
            for (const int scale : {1, 2}) {
                directory.matches(wanted, scale);
                directory.distance(wanted, scale);
            }
        }
    }
    return 0;
}
