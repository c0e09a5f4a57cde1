// /etc/os-release: the distribution's name for itself.
#include "platform/system_identity_reader.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::platform::SystemIdentityReader::osVersionFrom(vantle::fuzz::bytes(data, size));
    return 0;
}
