// The Bitcoin price reply: a price read is always a positive number.
#include "sampling/btc_price_monitor.h"
#include "support/fuzz_input.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto quote = vantle::BTCPriceMonitor::parseAnswer(vantle::fuzz::bytes(data, size));
    if (quote && !(std::isfinite(quote->priceUSD) && quote->priceUSD > 0)) std::abort();
    return 0;
}
