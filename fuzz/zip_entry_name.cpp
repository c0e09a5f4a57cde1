// A name inside the downloaded update ZIP: what may be extracted never leaves
// the extraction folder.
#include "support/fuzz_input.h"
#include "updater/update_installer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name = vantle::fuzz::text(data, size);
    if (!vantle::UpdateInstaller::isSafeZipEntryName(name)) return 0;
    if (name.startsWith(u'/')) __builtin_trap();
    for (const QString& part : name.split(u'/')) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) __builtin_trap();
    }
    return 0;
}
