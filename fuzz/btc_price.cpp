// The Bitcoin price reply.
#include "sampling/btc_price_monitor.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantle::BTCPriceMonitor::parseAnswer(vantle::fuzz::bytes(data, size));
    return 0;
}
