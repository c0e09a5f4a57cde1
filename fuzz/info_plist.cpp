// The Info.plist of a downloaded bundle, read for its identifier.
#include "support/fuzz_input.h"
#include "updater/info_plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::InfoPlist::strings(vantle::fuzz::bytes(data, size));
    return 0;
}
