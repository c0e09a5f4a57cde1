// An update bundle's signed manifest: every name read back is one a bundle may
// hold, and writes back to the same line.
#include "support/fuzz_input.h"
#include "updater/bundle_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray text = vantle::fuzz::bytes(data, size);
    const auto entries = vantle::BundleManifest::parse(text);
    if (!entries) return 0;
    QByteArray written;
    for (const auto& entry : *entries) {
        if (!vantle::BundleManifest::isAcceptablePath(entry.path) || entry.path.contains(u'\n')) __builtin_trap();
        written += vantle::BundleManifest::lineOf(entry);
    }
    if (written != text) __builtin_trap();
    return 0;
}
