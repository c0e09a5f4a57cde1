#pragma once

#include "platform/smc_key_data.h"

#include <cstdint>

namespace vantle::platform {

// An open connection to the SMC: one structure method taking and returning an
// SMCKeyData. Not thread-safe; its owner serialises the calls.
class SmcUserClient {
public:
    virtual ~SmcUserClient() = default;
    // False when the call itself fails (an unknown selector); a failed command
    // is a call that succeeds with a non-zero result byte.
    virtual bool callStructMethod(std::uint32_t selector, const SMCKeyData& input, SMCKeyData& output) = 0;
};

}  // namespace vantle::platform
