#pragma once

#include <optional>

namespace vantle {

// The price monitor's readings, as it publishes them: none until the first
// good answer.
struct BTCPriceSnapshot {
    std::optional<double> priceUSD;
    std::optional<double> change24h;
    // The price has outlived two polls that failed to renew it: it is shown,
    // marked, until the next good answer.
    bool isStale = false;

    bool operator==(const BTCPriceSnapshot&) const = default;
};

}  // namespace vantle
